/*
 * Holds the options the area pickers share and answers the shapefile exchange calls: an import
 * reports its path through ReportImportError and returns -1, an export returns false and writes
 * nothing.
 */
#include "vanilla/shapefile/ARCVIEW_MODULE.h"

#include "vanilla/startup/TREVAST_MODULE.h"

namespace ARCVIEW_MODULE {

namespace com = platform::com;

std::string AreaPickerCaption;
com::Variant AreaPickerCapabilities{std::int32_t{0}};
bool AreaPickerSingleSelection = false;
bool AreaPickerCancelled = false;

std::int32_t aiImportFile(std::string_view path, std::string_view) {
    TREVAST_MODULE::ReportImportError(com::Variant::from_utf8(std::string(path)),
                                      com::Variant::from_utf8("Shapefiles cannot be imported yet."), com::Variant());
    return -1;
}

bool aiExportFile(std::int32_t, std::string_view) { return false; }

}  // namespace ARCVIEW_MODULE
