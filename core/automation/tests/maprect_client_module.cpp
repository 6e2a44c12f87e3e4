// A client module for the MapRectangle tests: it knows the engine only by the registry,
// creates a rectangle by its program name and drives it late-bound, as a script does.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/sys/library.h"

namespace com = platform::com;

// Creates `progid` and writes "<ToString as made>|<ToString after Set 1, 2, 3, 4>|<IsEmpty>"
// into `out`, and the object's IUnknown address into `identity`. 0 when every step
// succeeded, else the failing HRESULT.
PLATFORM_MODULE_ENTRY int module_drive_maprect(const char* progid, char* out, int size, std::uintptr_t* identity) {
    CLSID clsid{};
    const std::string name(progid);
    const std::u16string wide(name.begin(), name.end());
    HRESULT hr = com::CLSIDFromProgID(wide.c_str(), &clsid);
    if (FAILED(hr)) return hr;
    com::Ptr<com::IUnknown> made;
    hr = com::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, com::IID_IUnknown, made.put_void());
    if (FAILED(hr)) return hr;
    *identity = reinterpret_cast<std::uintptr_t>(made.get());
    auto dispatch = com::Ptr<com::IDispatch>::query(made.get(), com::IID_IDispatch);
    if (!dispatch) return com::E_NOINTERFACE;
    std::string text;
    hr = com::failure_of([&] {
        const com::Late rectangle(dispatch);
        const com::Variant before = rectangle.call("ToString");
        rectangle.call("Set", {com::Variant(1.0), com::Variant(2.0), com::Variant(3.0), com::Variant(4.0)});
        const com::Variant after = rectangle.call("ToString");
        const com::Variant empty = rectangle.call("IsEmpty");
        text = com::bstr_to_utf8(before.bstrVal) + "|" + com::bstr_to_utf8(after.bstrVal) + "|" +
               (empty.boolVal ? "empty" : "not empty");
    });
    if (FAILED(hr)) return hr;
    if (static_cast<int>(text.size()) >= size) return com::E_INVALIDARG;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}
