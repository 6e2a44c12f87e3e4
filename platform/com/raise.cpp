// raise_com_error lives with the runtime: the source of the record is the class's program
// name from the registry store.
#include "platform/com/errorinfo.h"
#include "platform/com/runtime.h"

namespace platform::com {

HRESULT raise_com_error(unsigned id, std::string_view text, const CLSID* coclass) {
    ErrorRecord record;
    record.description = text.empty() ? std::string("Unknown Error") : std::string(text);
    if (coclass) {
        std::string progid;
        if (SUCCEEDED(Runtime::progid_from_clsid(*coclass, progid))) record.source = std::move(progid);
    }
    set_error_info(make_error_info(record));
    return make_hresult(0x80040000u | (id & 0xFFFFu));
}

}  // namespace platform::com
