// A client module for the MapPoint tests: it knows the engine only by the registry, creates a
// point by its program name and drives it late-bound, as a script does.
#include <cstring>
#include <string>

#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/sys/library.h"

namespace com = platform::com;

// Creates `progid`, sets it to (1.5, -2) without Z, moves it by (1, 1) and writes
// "<ToString> <Z>" into `out`. 0 when every step succeeded, else the failing HRESULT.
PLATFORM_MODULE_ENTRY int module_drive_mappoint(const char* progid, char* out, int size) {
    CLSID clsid{};
    const std::string name(progid);
    const std::u16string wide(name.begin(), name.end());
    HRESULT hr = com::CLSIDFromProgID(wide.c_str(), &clsid);
    if (FAILED(hr)) return hr;
    com::Ptr<com::IDispatch> made;
    hr = com::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, com::IID_IDispatch, made.put_void());
    if (FAILED(hr)) return hr;
    std::string text;
    hr = com::failure_of([&] {
        const com::Late point(made);
        point.call("Set", {com::Variant(1.5), com::Variant(-2.0)});
        point.call("Offset", {com::Variant(1.0), com::Variant(1.0)});
        const com::Variant shown = point.call("ToString");
        com::Variant z = point.get("Z");
        z.change_type(com::VT_BSTR);
        text = com::bstr_to_utf8(shown.bstrVal) + " " + com::bstr_to_utf8(z.bstrVal);
    });
    if (FAILED(hr)) return hr;
    if (static_cast<int>(text.size()) >= size) return com::E_INVALIDARG;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}
