/*
 * Answers the ASCII exchange calls with fixed results: an import is reported as an error and
 * returns -1, and an export takes no file.
 */
#include "vanilla/cliff/ASCII_MODULE.h"

#include <string>

#include "platform/com/variant.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace ASCII_MODULE {

std::int32_t importASCIIFile(std::string_view filePath) {
    // Reported before returning, because -1 alone does not tell the caller the reason. The last
    // argument is an empty Variant.
    TREVAST_MODULE::ReportImportError(platform::com::Variant::from_utf8(std::string(filePath)),
                                      platform::com::Variant::from_utf8(STDFMT_MODULE::StdFmtMsg(
                                          "No ASCII definition is registered for this kind of file.")),
                                      platform::com::Variant());
    return -1;
}

bool exportASCIIFile(std::int32_t, std::string_view) { return false; }

void RegisterASCIIFilters() {}

bool AsciiFormForFeature(std::int32_t, std::int32_t) { return true; }

}  // namespace ASCII_MODULE
