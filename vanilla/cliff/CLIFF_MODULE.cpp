/*
 * Refuses each import with a reported error and -1, and each export with false; no file is opened
 * on either path.
 */
#include "vanilla/cliff/CLIFF_MODULE.h"

#include <string>

#include "platform/com/variant.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace CLIFF_MODULE {

std::int16_t ImportCLIFF(std::string_view path, bool, std::string_view) {
    // The report carries the path and the reason, which the result -1 cannot.
    TREVAST_MODULE::ReportImportError(
        platform::com::Variant::from_utf8(std::string(path)),
        platform::com::Variant::from_utf8(STDFMT_MODULE::StdFmtMsg("CLIFF files cannot be imported yet.")),
        platform::com::Variant());
    return -1;
}

bool ExportCLIFF(std::int32_t, std::string_view, bool) { return false; }

}  // namespace CLIFF_MODULE
