// The template file's reader and writer, answering failure until the file format lands.
#include "pagecomposer/TEMRW.h"

#include <utility>

namespace pagecomposer {
namespace {

bool NoReader(structread::IStructuredFileReader*, clsPage*, clsPlotGrid*, clsGraphicList*) { return false; }
bool NoWriter(std::string&, const clsPage*, const clsPlotGrid*, const clsGraphicList*) { return false; }

TemplateReader g_Reader = &NoReader;
TemplateWriter g_Writer = &NoWriter;

}  // namespace

bool ReadTemplate(structread::IStructuredFileReader* reader, clsPage* page, clsPlotGrid* grid,
                  clsGraphicList* graphics) {
    return g_Reader(reader, page, grid, graphics);
}

bool WriteTemplate(std::string& out, const clsPage* page, const clsPlotGrid* grid, const clsGraphicList* graphics) {
    return g_Writer(out, page, grid, graphics);
}

TemplateReader SetTemplateReader(TemplateReader reader) { return std::exchange(g_Reader, reader ? reader : &NoReader); }
TemplateWriter SetTemplateWriter(TemplateWriter writer) { return std::exchange(g_Writer, writer ? writer : &NoWriter); }

}  // namespace pagecomposer
