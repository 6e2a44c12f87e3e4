// The shapefile exchange: the import of one shapefile into a new area, and the options the
// area pickers share (the areas dialog sets them, the area-saving dialog reads them). The
// reader itself is not here yet: the import refuses every file through the import's error
// report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/variant.h"

namespace ARCVIEW_MODULE {

// Imports the shapefile into a new area of the data source: 0 imported, -39 the area exists
// already, -1 any other failure, which it reports itself (ReportImportError). For now every
// file fails so.
std::int32_t aiImportFile(std::string_view path, std::string_view datasourceName);
// Writes the area as a shapefile or as ArcInfo GENERATE text when the file's extension is one
// of theirs; true when it took the file. The writer is not here yet: it takes none and writes
// nothing.
bool aiExportFile(std::int32_t areaID, std::string_view path);

// The area pickers' options: the window's caption, the capability bits a data source must
// share for its areas to be offered (0: any), a single selection only, and whether the picker
// ended without OK.
extern std::string AreaPickerCaption;
extern platform::com::Variant AreaPickerCapabilities;
extern bool AreaPickerSingleSelection;
extern bool AreaPickerCancelled;

}  // namespace ARCVIEW_MODULE
