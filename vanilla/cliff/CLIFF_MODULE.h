// The CLIFF exchange: the host system's record files read into the document and written
// from it. The import is not here yet: it refuses every file through the import's error
// report.
#pragma once

#include <cstdint>
#include <string_view>

namespace CLIFF_MODULE {

// Imports the CLIFF file into an area of the import source (noMapping: without the mapping
// tables): 0 imported, -1 failed or abandoned (reported through ReportImportError). For now
// every file is refused so.
std::int16_t ImportCLIFF(std::string_view path, bool noMapping, std::string_view importSource);

// Writes the area (with changesOnly only its changed features) to the CLIFF file; true when
// it took the file. The writer is not here yet: it takes none and writes nothing.
bool ExportCLIFF(std::int32_t areaID, std::string_view path, bool changesOnly);

}  // namespace CLIFF_MODULE
