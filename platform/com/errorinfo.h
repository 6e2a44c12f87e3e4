// Error information: the record of the last failure on a thread (GUID, source, description,
// help), set by the object that failed and taken by its caller. Taking clears it, so a stale
// record never decorates a later failure; a caller uses it only when the object says that the
// interface it called supports error information (ISupportErrorInfo).
#pragma once

#include <string>
#include <string_view>

#include "platform/com/bstr.h"
#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/com/export.h"
#include "platform/com/object.h"
#include "platform/com/runtime_export.h"

namespace platform::com {

inline constexpr IID IID_IErrorInfo{0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_ISupportErrorInfo{0xDF0B3D60, 0x548F, 0x101B,
                                           {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

class PLATFORM_COM_API IErrorInfo : public IUnknown {
public:
    virtual HRESULT GetGUID(GUID* out) = 0;
    // Each text is a new BSTR for the caller (null when unset).
    virtual HRESULT GetSource(BSTR* out) = 0;
    virtual HRESULT GetDescription(BSTR* out) = 0;
    virtual HRESULT GetHelpFile(BSTR* out) = 0;
    virtual HRESULT GetHelpContext(DWORD* out) = 0;

protected:
    ~IErrorInfo() = default;
};

class PLATFORM_COM_API ISupportErrorInfo : public IUnknown {
public:
    // S_OK when failures of that interface set error information, else S_FALSE.
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

// The content of an error record, as UTF-8 texts.
struct ErrorRecord {
    GUID guid{};
    std::string source;
    std::string description;
    std::string help_file;
    DWORD help_context = 0;
};

PLATFORM_COM_API Ptr<IErrorInfo> make_error_info(const ErrorRecord& record);
PLATFORM_COM_API ErrorRecord read_error_info(IErrorInfo* info);

// This thread's record: set replaces it (null clears), take hands it over and clears it.
PLATFORM_COM_API void set_error_info(Ptr<IErrorInfo> info);
PLATFORM_COM_API Ptr<IErrorInfo> take_error_info();
// Takes this thread's record and gives it only when `object` supports error information for
// `iid`; otherwise the record is dropped and null comes back.
PLATFORM_COM_API Ptr<IErrorInfo> take_error_info_for(IUnknown* object, REFIID iid);

// The same under the names the components call. GetErrorInfo answers S_FALSE and null when
// there is no record.
PLATFORM_COM_API HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
PLATFORM_COM_API HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** out);

// An interface-specific failure 0x80040000 | id with its record: the text given ("Unknown
// Error" when there is none), GUID_NULL, the source the program name of `coclass` (unset
// when it has none or no class is given). Answers the HRESULT. In platform_com_runtime,
// which knows the registered program names.
PLATFORM_COM_RUNTIME_API HRESULT raise_com_error(unsigned id, std::string_view text, const CLSID* coclass);

// ISupportErrorInfo for D, which lists its interfaces in `static std::span<const IID* const>
// error_info_iids()`.
template <class D>
class SupportErrorInfoImpl : public ISupportErrorInfo {
public:
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
        for (const IID* supported : D::error_info_iids())
            if (*supported == iid) return S_OK;
        return S_FALSE;
    }
};

}  // namespace platform::com

using platform::com::GetErrorInfo;
using platform::com::IErrorInfo;
using platform::com::IID_IErrorInfo;
using platform::com::IID_ISupportErrorInfo;
using platform::com::ISupportErrorInfo;
using platform::com::SetErrorInfo;
