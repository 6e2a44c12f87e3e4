// A client module for the polygon ring tests: it knows the engine only by the registry,
// creates a ring and its points by their program names, fills the ring and hands it to a
// feature's AddRing, all late-bound, as a script does.
#include <cstring>
#include <string>

#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/sys/library.h"

namespace com = platform::com;

namespace {

HRESULT Create(const char* progid, com::Ptr<com::IDispatch>* made) {
    CLSID clsid{};
    const std::string name(progid);
    const std::u16string wide(name.begin(), name.end());
    const HRESULT hr = com::CLSIDFromProgID(wide.c_str(), &clsid);
    if (FAILED(hr)) return hr;
    return com::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, com::IID_IDispatch, made->put_void());
}

}  // namespace

// Creates the ring `progid`, appends a MapPoint at each of the `count` pairs of `xy`
// (interface units), calls the feature's AddRing with it and writes "<Count when made>
// <StartIndex> <Count when filled>" into `out`. 0 when every step succeeded, else the
// failing HRESULT.
PLATFORM_MODULE_ENTRY int module_add_ring(const char* progid, com::IDispatch* feature, const double* xy, int count,
                                          char* out, int size) {
    com::Ptr<com::IDispatch> made;
    HRESULT hr = Create(progid, &made);
    if (FAILED(hr)) return hr;
    std::string text;
    hr = com::failure_of([&] { text = std::to_string(com::Late(made).get("Count").lVal) + " "; });
    for (int i = 0; i < count && SUCCEEDED(hr); ++i) {
        com::Ptr<com::IDispatch> point;
        hr = Create("MapPoint.MapPoint", &point);
        if (FAILED(hr)) break;
        hr = com::failure_of([&] {
            com::Late(point).call("Set", {com::Variant(xy[2 * i]), com::Variant(xy[2 * i + 1])});
            com::Late(made).call("Append", {com::Variant::adopt(point.detach())});
        });
    }
    if (FAILED(hr)) return hr;
    hr = com::failure_of([&] {
        const com::Late ring(made);
        text += std::to_string(ring.get("StartIndex").lVal) + " " + std::to_string(ring.get("Count").lVal);
        made->AddRef();
        com::Late(feature).call("AddRing", {com::Variant::adopt(made.get())});
    });
    if (FAILED(hr)) return hr;
    if (static_cast<int>(text.size()) >= size) return com::E_INVALIDARG;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}
