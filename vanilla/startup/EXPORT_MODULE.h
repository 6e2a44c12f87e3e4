// The export of areas: the formats the map engine writes go through a feature-identifier list
// (the FID file) and a temporary output renamed into place on success; every other format
// goes, area by area, to the extension host's export hook.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace EXPORT_MODULE {

// Each area to a file of its own (true) or the selected areas into one file (false).
extern bool ExportOneFilePerArea;
// When the main window was loaded, as a date; 0 until then. The changes-only export counts
// changes from it.
extern double RunStartTime;
// The export dialog's filter, a 1-based pair position of the export filters; 1 at start.
extern std::int16_t ExportFilterIndex;

// The names an export to `target` uses beside it: the temporary output ("$$SAVE$$" and the
// upper-cased extension) and its FID file.
struct TemporaryNames {
    std::string output;
    std::string fidFile;
};
TemporaryNames TemporaryNamesFor(std::string_view target);

// Exports the area and, unless ExportOneFilePerArea, every further selected area into the
// target; afterwards the id holds the selected area after the last one exported (2147483647
// when none is left). True when the file was written; false when the engine's export or every
// writer of the hook refused it, and then the target and the areas' exported marks are as
// they were.
bool ExportAreas(std::int32_t& areaID, std::string_view target);

// The upper-cased extension is one a registered export module writes.
bool IsModuleExportFormat(std::string_view extension);

}  // namespace EXPORT_MODULE
