// A client module for the MapLine tests: it knows the engine only by the registry and
// creates lines by their program names, as a script does.
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/runtime.h"
#include "platform/sys/library.h"

namespace com = platform::com;

// A new line of the class `progid`, its IDispatch in `out` with the caller's reference. 0 when
// it was made, else the failing HRESULT.
PLATFORM_MODULE_ENTRY int module_new_line(const char* progid, com::IDispatch** out) {
    *out = nullptr;
    CLSID clsid{};
    const std::string name(progid);
    const std::u16string wide(name.begin(), name.end());
    const HRESULT hr = com::CLSIDFromProgID(wide.c_str(), &clsid);
    if (FAILED(hr)) return hr;
    return com::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, com::IID_IDispatch,
                                 reinterpret_cast<void**>(out));
}
