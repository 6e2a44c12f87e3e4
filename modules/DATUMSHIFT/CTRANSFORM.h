// The coordinate transformation object for client programs: a named transform opened from
// the configuration file, points converted with it, a fit to one point pair and the fitted
// transform saved under a new name. Its custom face takes UTF-8 texts, its dual face BSTRs.
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

namespace datumshift {

using platform::com::BSTR;
using platform::com::CLSID;
using platform::com::GUID;
using platform::com::IDispatch;
using platform::com::IID;
using platform::com::IUnknown;
using platform::com::VARIANT_BOOL;

inline constexpr GUID LIBID_DATUMSHIFT{0xD0922560, 0xB0E4, 0x6C11, {0xCF, 0x3F, 0xE3, 0x06, 0x18, 0x97, 0xDC, 0x4C}};
inline constexpr CLSID CLSID_CTransform{0xB4B92257, 0x45D3, 0x6DBA, {0x1C, 0xE7, 0xA9, 0x57, 0xD1, 0x42, 0xD4, 0x94}};
inline constexpr IID IID_ICTransform{0x484594C6, 0x508B, 0x04DC, {0x1C, 0xE7, 0xA9, 0x57, 0xD1, 0x42, 0xD4, 0x94}};
// Ours: distinct from every other interface of the system.
inline constexpr IID IID_IDCTransform{0x6E1F3A92, 0x7C4D, 0x4B8E, {0x9A, 0x15, 0x3D, 0x27, 0xC8, 0xF0, 0x4B, 0x61}};
inline constexpr IID IID_IDMPTPosition{0x1D0E8F4E, 0x554F, 0xD342, {0xB1, 0x60, 0xA7, 0x86, 0x93, 0x3D, 0xE3, 0x64}};

class ICTransform : public IUnknown {
public:
    // A new position object holding the converted point (the input without a transform).
    virtual HRESULT Do(double input1, double input2, IDispatch** result) = 0;
    // *built: 1 when the transform of that name was built, else 0 (after a message).
    virtual HRESULT Open(const char* name, std::int32_t* built) = 0;
    // E_FAIL when the configuration file cannot be opened for appending.
    virtual HRESULT SaveAs(const char* name) = 0;
    // input3 and output3 are not used.
    virtual HRESULT Calibrate(double input1, double input2, double input3, double output1, double output2,
                              double output3) = 0;

protected:
    ~ICTransform() = default;
};

class IDCTransform : public IDispatch {
public:
    virtual HRESULT Do(double input1, double input2, IDispatch** result) = 0;
    virtual HRESULT Open(BSTR name, VARIANT_BOOL* built) = 0;
    virtual HRESULT SaveAs(BSTR name) = 0;
    virtual HRESULT Calibrate(double input1, double input2, double input3, double output1, double output2,
                              double output3) = 0;
    virtual HRESULT get_ConfigFilename(BSTR* path) = 0;

protected:
    ~IDCTransform() = default;
};

class IDMPTPosition : public IDispatch {
public:
    virtual HRESULT get_X(double* value) = 0;
    virtual HRESULT put_X(double value) = 0;
    virtual HRESULT get_Y(double* value) = 0;
    virtual HRESULT put_Y(double value) = 0;

protected:
    ~IDMPTPosition() = default;
};

}  // namespace datumshift
