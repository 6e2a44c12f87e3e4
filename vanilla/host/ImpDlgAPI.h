// ImpDlgAPI: the import dialog's settings and results (the one record of the main module,
// kept between calls, so a setting one extension makes is seen by the next) and the call that
// shows the dialog, for extensions. Its dual interface _ImpDlgAPI: ImportDialog, then the ten
// gets, then the ten lets in the same order; the text lets take their value by reference.
#pragma once

#include <cstdint>

#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

inline constexpr platform::com::IID IID__ImpDlgAPI{
    0x2BE37D94, 0x3521, 0x437D, {0xBF, 0xDA, 0x8B, 0x8A, 0xC1, 0x8C, 0x98, 0x09}};
inline constexpr platform::com::CLSID CLSID_ImpDlgAPI{
    0x22195095, 0xD611, 0x4734, {0xBF, 0x55, 0xF9, 0xB4, 0xD0, 0x22, 0x5B, 0x90}};

// Extensions call these through the vtable: the order below is what they were built against.
struct _ImpDlgAPI : IDispatch {
    // Shows the dialog; -1 chosen, 0 cancelled, 1 failed. With OnError a result other
    // than -1 is raised instead (32755 cancelled, 20476 failed).
    virtual HRESULT ImportDialog(VARIANT_BOOL& OnError, std::int32_t* result) = 0;
    // The settings and results, read.
    virtual HRESULT get_IDDialogTitle(BSTR* v) = 0;
    virtual HRESULT get_IDFlags(std::int32_t* v) = 0;
    virtual HRESULT get_IDFilters(BSTR* v) = 0;
    virtual HRESULT get_IDFilterIndex(std::int16_t* v) = 0;
    virtual HRESULT get_IDSource(BSTR* v) = 0;
    virtual HRESULT get_IDSources(BSTR* v) = 0;
    virtual HRESULT get_IDSourceIndex(std::int32_t* v) = 0;
    virtual HRESULT get_IDInitDir(BSTR* v) = 0;
    virtual HRESULT get_IDFileName(BSTR* v) = 0;
    virtual HRESULT get_IDFileTitle(BSTR* v) = 0;
    // The settings, written.
    virtual HRESULT put_IDDialogTitle(BSTR& v) = 0;
    virtual HRESULT put_IDFlags(std::int32_t v) = 0;
    virtual HRESULT put_IDFilters(BSTR& v) = 0;
    virtual HRESULT put_IDFilterIndex(std::int16_t v) = 0;
    virtual HRESULT put_IDSource(BSTR& v) = 0;
    virtual HRESULT put_IDSources(BSTR& v) = 0;
    virtual HRESULT put_IDSourceIndex(std::int32_t v) = 0;
    virtual HRESULT put_IDInitDir(BSTR& v) = 0;
    virtual HRESULT put_IDFileName(BSTR& v) = 0;
    virtual HRESULT put_IDFileTitle(BSTR& v) = 0;
};

class ImpDlgAPI final : public platform::com::ObjectBase<ImpDlgAPI, platform::com::DispatchImpl<ImpDlgAPI, _ImpDlgAPI>> {
public:
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();
    static const platform::com::InterfaceDesc& interface_desc();

    HRESULT ImportDialog(VARIANT_BOOL& OnError, std::int32_t* result) override;
    HRESULT get_IDDialogTitle(BSTR* v) override;
    HRESULT get_IDFlags(std::int32_t* v) override;
    HRESULT get_IDFilters(BSTR* v) override;
    HRESULT get_IDFilterIndex(std::int16_t* v) override;
    HRESULT get_IDSource(BSTR* v) override;
    HRESULT get_IDSources(BSTR* v) override;
    HRESULT get_IDSourceIndex(std::int32_t* v) override;
    HRESULT get_IDInitDir(BSTR* v) override;
    HRESULT get_IDFileName(BSTR* v) override;
    HRESULT get_IDFileTitle(BSTR* v) override;
    HRESULT put_IDDialogTitle(BSTR& v) override;
    HRESULT put_IDFlags(std::int32_t v) override;
    HRESULT put_IDFilters(BSTR& v) override;
    HRESULT put_IDFilterIndex(std::int16_t v) override;
    HRESULT put_IDSource(BSTR& v) override;
    HRESULT put_IDSources(BSTR& v) override;
    HRESULT put_IDSourceIndex(std::int32_t v) override;
    HRESULT put_IDInitDir(BSTR& v) override;
    HRESULT put_IDFileName(BSTR& v) override;
    HRESULT put_IDFileTitle(BSTR& v) override;
};
