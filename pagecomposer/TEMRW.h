// The plot template file's reader and writer as the template calls them. The .LPT format
// comes with the file's own work; until then both answer failure. A writer fills the bytes
// of the whole file and reports whether every line was written; the template alone puts
// them on disk, so a failed write never touches the file already there.
#pragma once

#include <string>

namespace structread {
class IStructuredFileReader;
}

namespace pagecomposer {

class clsPage;
class clsPlotGrid;
class clsGraphicList;

// Fills the page, the grid and the (empty) list from an opened reader; true on success.
using TemplateReader = bool (*)(structread::IStructuredFileReader* reader, clsPage* page, clsPlotGrid* grid,
                                clsGraphicList* graphics);
// Writes the template's file into out; true when every line was written.
using TemplateWriter = bool (*)(std::string& out, const clsPage* page, const clsPlotGrid* grid,
                                const clsGraphicList* graphics);

bool ReadTemplate(structread::IStructuredFileReader* reader, clsPage* page, clsPlotGrid* grid,
                  clsGraphicList* graphics);
bool WriteTemplate(std::string& out, const clsPage* page, const clsPlotGrid* grid, const clsGraphicList* graphics);

// Tests stand a reader or a writer in for the file format; each answers the one it replaces.
TemplateReader SetTemplateReader(TemplateReader reader);
TemplateWriter SetTemplateWriter(TemplateWriter writer);

}  // namespace pagecomposer
