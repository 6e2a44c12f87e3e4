// The plot template file (.LPT): the writer that puts a template's page, grid and graphics
// into one, the reader that takes them back through the structured file reader, the names of
// its Define tables, and the seam the template calls them through. A writer writes the lines
// of the whole file into a file the caller opened and reports whether every line was
// written; the template writes into a temporary beside the old file and puts it in the old
// one's place only then, so a failed write never touches the file already there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace structread {
class IStructuredFileReader;
}
namespace platform::sys {
class File;
}

namespace pagecomposer {

class clsPage;
class clsPlotGrid;
class clsGraphic;
class clsGraphicList;

// ---- the Define tables' names ----

// A colour of the table by its name; any other as "0x%lx" of its low 24 bits.
std::string ColourName(std::uint32_t colour);
// Compared on the low 16 bits; any other style in decimal.
std::string LineStyleName(std::int32_t style);
std::string FillStyleName(std::int32_t style);
// A scale-bar style the table lacks (labels above: 4 to 6) in decimal, as line styles are.
std::string ScalebarTypeName(std::int32_t style);
// The others fall back to one of their names: "taLeft", "unMillimeters", "gsLine",
// "smAnisotropic".
const char* AlignName(std::int32_t align);
const char* UnitsName(std::int32_t units);
const char* GridStyleName(std::int32_t style);
const char* ScalingModeName(std::int32_t mode);

// A text for a quoted string of the file: line feed, apostrophe and backslash escaped,
// other control characters dropped, everything else as it is.
std::string EscapeText(std::string_view text);

// Whether a name of an embedded file may be used in the read's folder: not empty, no folder
// separator, not starting with a dot (so neither "." nor "..").
bool IsPlainFileName(std::string_view name);

// ---- the writer ----

class clsTemplateWriter {
public:
    // On a file open for writing; the caller closes it.
    explicit clsTemplateWriter(platform::sys::File& file);
    // Flushes the file.
    ~clsTemplateWriter();
    clsTemplateWriter(const clsTemplateWriter&) = delete;
    clsTemplateWriter& operator=(const clsTemplateWriter&) = delete;

    // The whole file, the graphics in list order (the topmost first); true when every line
    // was written. After a failed line the writing stops at the next checkpoint.
    bool Write(const clsPage& page, const clsPlotGrid& grid, const clsGraphicList& graphics);

private:
    void Line(std::string_view text);
    void Blank() { Line(std::string_view()); }
    void WriteHeader();
    void WritePage(const clsPage& page);
    void WriteGridLine(const clsPlotGrid& grid);
    void WriteGraphic(const clsGraphic& graphic);
    void WriteStyle(const clsGraphic& graphic);
    void WriteCorners(const clsGraphic& graphic);
    void WriteTextLines(const clsGraphic& graphic);
    void WriteEmbeddedFile(const std::string& name, const std::vector<std::uint8_t>& bytes);

    platform::sys::File& m_File;
    std::string m_strLine;
    std::uint16_t m_nDepth = 0;
    std::uint32_t m_nEmbedded = 0;  // embedded files so far: their names count 1, 2, 3...
    bool m_bOk = true;
};

// ---- the reader ----

class clsTemplateReader {
public:
    // On a reader that has opened the file (one reference taken).
    explicit clsTemplateReader(structread::IStructuredFileReader* reader);
    // Releases the reader; removes the read's folder of embedded files with what it holds.
    ~clsTemplateReader();
    clsTemplateReader(const clsTemplateReader&) = delete;
    clsTemplateReader& operator=(const clsTemplateReader&) = delete;

    // What was read stays in the three objects either way; true when nothing failed.
    bool Read(clsPage* page, clsPlotGrid* grid, clsGraphicList* graphics);

    // The read's private folder of embedded files (empty until the first one is written).
    const std::filesystem::path& GetFileFolder() const { return m_FileFolder; }

private:
    struct Pending {
        std::string name;
        clsGraphic* graphic;
    };
    bool Fail(std::int32_t status);
    bool Check(std::int32_t status) { return status >= 0 || Fail(status); }
    bool ReadEmbeddedFile();
    bool ReadGraphic(const std::string& kind, const std::string& name, clsGraphicList* graphics);
    void ApplyAttribute(clsGraphic* graphic, std::vector<Pending>* pending);
    void BindTargets(clsGraphicList* graphics);

    structread::IStructuredFileReader* m_pReader;
    std::vector<Pending> m_Pending;
    std::filesystem::path m_FileFolder;
    bool m_bOk = true;
};

// ---- the seam the template calls ----

// Fills the page, the grid and the (empty) list from an opened reader; true on success.
using TemplateReader = bool (*)(structread::IStructuredFileReader* reader, clsPage* page, clsPlotGrid* grid,
                                clsGraphicList* graphics);
// Writes the template's file into an open file; true when every line was written.
using TemplateWriter = bool (*)(platform::sys::File& file, const clsPage* page, const clsPlotGrid* grid,
                                const clsGraphicList* graphics);

bool ReadTemplate(structread::IStructuredFileReader* reader, clsPage* page, clsPlotGrid* grid,
                  clsGraphicList* graphics);
bool WriteTemplate(platform::sys::File& file, const clsPage* page, const clsPlotGrid* grid,
                   const clsGraphicList* graphics);

// Tests stand a reader or a writer in for the file format; each answers the one it replaces.
// A null one puts the file format's own back.
TemplateReader SetTemplateReader(TemplateReader reader);
TemplateWriter SetTemplateWriter(TemplateWriter writer);

}  // namespace pagecomposer
