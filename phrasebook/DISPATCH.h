// What the dispatch faces of the phrasebook, string and units libraries share: member
// invokers that turn the run time's errors into automation failures with their error
// record, and the reading of by-reference Variant arguments.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/vb/error.h"

namespace phrasebook {

// The automation status of a run-time error number.
inline platform::com::HRESULT vbHresult(std::int32_t number) {
    // An object error (0x80040000 and the like) is a status already; cut to 16 bits it would
    // read as another error.
    if (number < 0) return platform::com::make_hresult(static_cast<std::uint32_t>(number));
    return platform::com::make_hresult(0x800A0000u + static_cast<std::uint32_t>(number & 0xFFFF));
}

// Runs a member's body; a VbError or a late-bound failure becomes the call's error result.
template <class F>
platform::com::HRESULT guarded(std::string_view source, F&& body) {
    using namespace platform::com;
    try {
        body();
        return S_OK;
    } catch (const platform::vb::VbError& e) {
        set_error_info(make_error_info({GUID_NULL, e.source().empty() ? std::string(source) : e.source(),
                                        e.description(), {}, 0}));
        return vbHresult(e.number());
    } catch (const ComError& e) {
        set_error_info(make_error_info({GUID_NULL, e.source(), e.description(), {}, 0}));
        return e.hr();
    }
}

// Runs a late-bound statement; its failure is raised as the run time numbers it (438 for a
// member the object lacks).
template <class F>
void runLate(F&& statement) {
    if (!platform::vb::resumeNext(std::forward<F>(statement))) {
        const platform::vb::ErrObject& e = platform::vb::Err();
        throw platform::vb::VbError(e.Number(), e.Source, e.Description);
    }
}

// A Double argument, by value or by reference.
inline double r8Arg(const platform::com::VARIANT& v) {
    using namespace platform::com;
    return v.vt == (VT_BYREF | VT_R8) ? *v.pdblVal : v.dblVal;
}

// The value a Variant argument stands for (through one level of reference).
inline const platform::com::VARIANT& valueOf(const platform::com::VARIANT& v) {
    using namespace platform::com;
    if (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal) return *v.pvarVal;
    return v;
}

// A text argument (by value or by reference) as UTF-8.
inline std::string textArg(const platform::com::VARIANT& v) {
    using namespace platform::com;
    if (v.vt == (VT_BYREF | VT_BSTR)) return v.pbstrVal ? bstr_to_utf8(*v.pbstrVal) : std::string();
    if (v.vt == VT_BSTR) return bstr_to_utf8(v.bstrVal);
    return {};
}

// Writes a by-reference text argument back.
inline void setTextArg(platform::com::VARIANT& v, std::string_view text) {
    using namespace platform::com;
    if (v.vt != (VT_BYREF | VT_BSTR) || !v.pbstrVal) return;
    SysFreeString(*v.pbstrVal);
    *v.pbstrVal = bstr_from_utf8(text);
}

// Whole-number arguments, by value or by reference.
inline std::int16_t i2Arg(const platform::com::VARIANT& v) {
    using namespace platform::com;
    return v.vt == (VT_BYREF | VT_I2) ? *v.piVal : v.iVal;
}
inline std::int32_t i4Arg(const platform::com::VARIANT& v) {
    using namespace platform::com;
    return v.vt == (VT_BYREF | VT_I4) ? *v.plVal : v.lVal;
}

inline void returnText(const platform::com::Call& c, std::string_view text) {
    c.result->vt = platform::com::VT_BSTR;
    c.result->bstrVal = platform::com::bstr_from_utf8(text);
}

// The base of the libraries' automation classes: one dual interface `Iid`, served through
// the member table of D, and the module lock an object holds while it lives.
template <class D, const platform::com::IID& Iid>
class DualObject : public platform::com::ObjectBase<D, platform::com::DispatchImpl<D, platform::com::IDispatch>> {
public:
    explicit DualObject(platform::com::ModuleState& module) : lock_(module) {}
    static platform::com::InterfaceMap interface_map() {
        using namespace platform::com;
        static const InterfaceEntry map[] = {own<D, IDispatch>(Iid), own<D, IDispatch>(IID_IDispatch)};
        return map;
    }

private:
    platform::com::ModuleLock lock_;
};

// A module's creator of T; a run-time error while T is made becomes the failure.
template <class T>
platform::com::HRESULT makeObject(platform::com::ModuleState& module, platform::com::IUnknown*,
                                  platform::com::IUnknown** object) {
    return guarded("", [&] {
        *object = (new T(module))->identity();
        (*object)->AddRef();
    });
}

}  // namespace phrasebook

// The registry script of a library's class: the ProgID LIB.NAME, the class key with its
// in-process server and type library.
#define PHRASEBOOK_CLASS_SCRIPT(LIB, NAME, CLSID, LIBID)             \
    "HKCR\n"                                                         \
    "{\n"                                                            \
    "    ForceRemove " LIB "." NAME " = s '" NAME "'\n"              \
    "    {\n"                                                        \
    "        CLSID = s '" CLSID "'\n"                                \
    "    }\n"                                                        \
    "    NoRemove CLSID\n"                                           \
    "    {\n"                                                        \
    "        ForceRemove " CLSID " = s '" LIB "." NAME "'\n"         \
    "        {\n"                                                    \
    "            ProgID = s '" LIB "." NAME "'\n"                    \
    "            InprocServer32 = s '%MODULE%'\n"                    \
    "            {\n"                                                \
    "                val ThreadingModel = s 'Apartment'\n"           \
    "            }\n"                                                \
    "            TypeLib = s '" LIBID "'\n"                          \
    "        }\n"                                                    \
    "    }\n"                                                        \
    "}\n"
