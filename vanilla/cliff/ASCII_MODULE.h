// The ASCII exchange: plain text files read and written through the definitions the
// installation registers by extension. The reader is not here yet: the import refuses every
// file through the import's error report.
#pragma once

#include <cstdint>
#include <string_view>

namespace ASCII_MODULE {

// Reads the file into a new area named after it: 0 read to its end, -39 an area of its name
// exists already, -1 no definition for its extension or an error ended it (reported through
// ReportImportError). For now every file is refused so.
std::int32_t importASCIIFile(std::string_view filePath);

// Writes the area through the definition registered for the file's extension; true when one
// took the file. The writer is not here yet: it takes none and writes nothing.
bool exportASCIIFile(std::int32_t areaID, std::string_view filePath);

// Enters the filters of the ASCII definitions in the file dialogs' lists. The definitions come
// with the reader: until then there are none to enter.
void RegisterASCIIFilters();

// False when the feature's recorded form (its own, else its layer's) is one of the ASCII
// import definitions' forms; true otherwise. The definitions come with the reader: until then
// no form is theirs.
bool AsciiFormForFeature(std::int32_t areaID, std::int32_t featureID);

}  // namespace ASCII_MODULE
