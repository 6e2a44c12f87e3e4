// The plot template file: its Define tables, the writer and the reader.
#include "pagecomposer/TEMRW.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

#include "modules/structread/STRUCTREAD.h"
#include "orbel/BASEKITS.h"
#include "orbel/COREVAR.h"
#include "pagecomposer/ELLIPSE.h"
#include "pagecomposer/GRAPHIC.h"
#include "pagecomposer/LINEGRAPH.h"
#include "pagecomposer/METATEXT.h"
#include "pagecomposer/NARROW.h"
#include "pagecomposer/PAGE.h"
#include "pagecomposer/PICTURE.h"
#include "pagecomposer/PLOTGRID.h"
#include "pagecomposer/RECTGR.h"
#include "pagecomposer/SCALEBAR.h"
#include "pagecomposer/TEXTGR.h"
#include "pagecomposer/VIEWFRAME.h"
#include "platform/com/oledate.h"
#include "platform/sys/file.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"
#include "platform/sys/tempfolder.h"
#include "platform/vb/datetime.h"

namespace pagecomposer {
namespace {

// One row serves two uses: WriteHeader writes it as a Define line, and Lookup turns a value back
// into the name. The value is 64 bits wide so that 0xFF000000 stays positive.
struct NamedValue {
    const char* name;
    std::int64_t value;
};

// Red sits in the low byte and blue in the third, so Red is 0xFF and Blue 0xFF0000. Transparent
// has its top byte set and so cannot equal a 24-bit colour.
constexpr NamedValue kColours[] = {
    {"Transparent", 0xFF000000}, {"Black", 0x0},          {"White", 0xFFFFFF},      {"Grey", 0xC0C0C0},
    {"DarkGrey", 0x808080},      {"Red", 0xFF},           {"DarkRed", 0x80},        {"Blue", 0xFF0000},
    {"DarkBlue", 0x800000},      {"Green", 0xFF00},       {"DarkGreen", 0x8000},    {"Magenta", 0xFF00FF},
    {"DarkMagenta", 0x800080},   {"Cyan", 0xFFFF00},      {"DarkCyan", 0x808000},   {"Yellow", 0xFFFF},
    {"DarkYellow", 0x8080},
};
constexpr NamedValue kLineStyles[] = {{"lsTransparent", 0}, {"lsDash", 1},         {"lsDot", 2},
                                      {"lsDashDot", 3},     {"lsDashDotDot", 4},   {"lsSolid", 100}};
constexpr NamedValue kFillStyles[] = {{"fsTransparent", 0},          {"fsSolid", 1},
                                      {"fsHorizontalHatch", 2},      {"fsVerticalHatch", 3},
                                      {"fsForwardDiagonalHatch", 4}, {"fsBackwardDiagonalHatch", 5},
                                      {"fsGridHatch", 6},            {"fsCrossHatch", 7}};
constexpr NamedValue kAligns[] = {{"taLeft", 0}, {"taRight", 2}, {"taCentre", 1}};
constexpr NamedValue kScalebarTypes[] = {{"sbText", 2}, {"sbBar", 1}, {"sbTextAndBar", 0}};
constexpr NamedValue kUnits[] = {{"unMillimeters", 0}, {"unInches", 1}, {"unMetres", 2},       {"unKilometres", 3},
                                 {"unFeet", 4},        {"unMiles", 5},  {"unNauticalMiles", 6}};
constexpr NamedValue kGridStyles[] = {{"gsHidden", 0}, {"gsLine", 1}, {"gsHeavy", 2}, {"gsDot", 3}, {"gsPoint", 4}};
constexpr NamedValue kScalingModes[] = {{"smClip", 0}, {"smIsotropic", 1}, {"smAnisotropic", 2}};

// The array is taken by reference so that N follows the table's size. The first row with the value
// wins; null means no row has it, and the callers choose their own fallback.
template <std::size_t N>
const char* Lookup(const NamedValue (&table)[N], std::int64_t value) {
    for (const NamedValue& row : table)
        if (row.value == value) return row.name;
    return nullptr;
}

std::string Hex(std::uint32_t value) {
    // Eight digits are the most a 32-bit value needs, so 16 characters cannot run out.
    char buffer[16];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
    return "0x" + std::string(buffer, end);
}

// "%.3f" with a point whatever the locale; a value that is no finite number is written as 0
// so that the file stays readable (the reader would stop at "-nan").
std::string Fixed(double value) {
    if (!std::isfinite(value)) value = 0.0;
    // The largest double has 309 digits before the point; with a sign, the point and three
    // decimals that is 314 characters, so the conversion always fits.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
}

std::string Point(const clsDPoint& p) { return Fixed(p.x) + "," + Fixed(p.y); }

std::string Quoted(std::string_view text) {
    std::string out(1, '\'');
    out += EscapeText(text);
    out += '\'';
    return out;
}

constexpr const char* kMore = " \\";  // the continuation mark
constexpr std::size_t kTextPiece = 56;
// 28 bytes make 56 hex digits, the same length as a full text piece.
constexpr std::size_t kBytesPerLine = 28;

// The text cut into pieces of at most 56 characters, never between an escape and what it
// escapes.
std::vector<std::string_view> TextPieces(std::string_view escaped) {
    // The pieces are views into the caller's string, which must outlive them; WriteTextLines keeps
    // the escaped text in a local for that reason.
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < escaped.size()) {
        std::size_t end = std::min(at + kTextPiece, escaped.size());
        if (end < escaped.size()) {
            // Count the escapes that stand just before the cut: an odd run ends in a lone one.
            std::size_t run = 0;
            while (end - run > at && escaped[end - run - 1] == '\\') ++run;
            // If the 56th character is a lone backslash, the piece ends after 55 and the next one
            // starts with the backslash. Two backslashes before the cut are a complete escape, so
            // the cut stays. A piece never becomes empty, because at most one character is given
            // back, so the loop moves on.
            if (run % 2 == 1) --end;
        }
        out.push_back(escaped.substr(at, end - at));
        at = end;
    }
    return out;
}

}  // namespace

// ---- names ----

std::string ColourName(std::uint32_t colour) {
    // The lookup sees the full 32 bits, so Transparent is found before the mask would turn it into
    // black. An unnamed colour loses its top byte: 0x01123456 is written as 0x123456.
    if (const char* name = Lookup(kColours, colour)) return name;
    return Hex(colour & 0xFFFFFFu);
}

std::string LineStyleName(std::int32_t style) {
    // The table is searched with the low 16 bits, matching the reader, which also cuts a style to
    // 16 bits: 65537 is looked up as 1 and written as lsDash. A value without a row is written as
    // its whole number.
    if (const char* name = Lookup(kLineStyles, static_cast<std::uint16_t>(style))) return name;
    return std::to_string(style);
}

std::string FillStyleName(std::int32_t style) {
    if (const char* name = Lookup(kFillStyles, static_cast<std::uint16_t>(style))) return name;
    return std::to_string(style);
}

std::string ScalebarTypeName(std::int32_t style) {
    // The table has just the three plain types. With the labels-above bit set, a bar-only style is
    // 5, has no row and is written as the number, which the reader accepts too.
    if (const char* name = Lookup(kScalebarTypes, style)) return name;
    return std::to_string(style);
}

const char* AlignName(std::int32_t align) {
    // Here a value without a row becomes a default name and not a number, so the caller always
    // gets a string it can append. The units, grid style and scaling mode names below work the
    // same way, each with its own default.
    const char* name = Lookup(kAligns, align);
    return name ? name : "taLeft";
}

const char* UnitsName(std::int32_t units) {
    const char* name = Lookup(kUnits, units);
    return name ? name : "unMillimeters";
}

const char* GridStyleName(std::int32_t style) {
    const char* name = Lookup(kGridStyles, style);
    return name ? name : "gsLine";
}

const char* ScalingModeName(std::int32_t mode) {
    const char* name = Lookup(kScalingModes, mode);
    return name ? name : "smAnisotropic";
}

std::string EscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        // The cast matters where char is signed: bytes from 128 up would be negative and fail the
        // test against 32. As it is they pass through unchanged.
        const auto code = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\'' || c == '\\') {
            out += '\\';
            out += c;
        } else if (code >= 32 && code != 127) {
            // Other control characters and 127 are dropped, not escaped: a tab vanishes, and a
            // carriage return before a newline leaves just the escaped newline. The text read back
            // can therefore be shorter than the one written.
            out += c;
        }
    }
    return out;
}

bool IsPlainFileName(std::string_view name) {
    // The reader joins such a name to its own temporary folder. Refusing both kinds of slash and a
    // leading point keeps out paths and the names "." and "..".
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// ---- the writer ----

clsTemplateWriter::clsTemplateWriter(platform::sys::File& file) : m_File(file) {}

clsTemplateWriter::~clsTemplateWriter() {
    // A destructor is noexcept by default, so an exception leaving it would end the process.
    try {
        m_File.Flush();
    } catch (const platform::sys::FileException&) {
        // The caller learns of it when it closes the file.
    }
}

void clsTemplateWriter::Line(std::string_view text) {
    // Four spaces for each level of depth. The member string is reused as a buffer from line to
    // line; its content has no meaning between calls.
    m_strLine.assign(4u * m_nDepth, ' ');
    m_strLine.append(text);
    m_strLine += "\r\n";
    try {
        m_File.Write(m_strLine.data(), static_cast<std::uint32_t>(m_strLine.size()));
    } catch (const platform::sys::FileException&) {
        // A failed write is remembered here and not thrown on. Nothing in the writer sets the flag
        // back to true, so callers may write several lines and test it once afterwards.
        m_bOk = false;
    }
    m_strLine.clear();
}

// The Define lines must come before the sections, which use their names. Where such a name stands,
// the reader's code takes only an integer, so the names have to be resolved on the way in.
void clsTemplateWriter::WriteHeader() {
    Line("# Orbel GIS Printing Template File");
    Line("# Generated by Sheetdesigner V2.0.21");
    // A date that cannot be converted falls back to a default CivilTime, so the header line is
    // still written.
    const auto now = platform::com::civil_from_ole_date(platform::vb::Now()).value_or(platform::com::CivilTime{});
    char date[64];
    // The order is day, month, two-digit year: 5 March 2024 at 09:07 gives "# 05/03/24 09:07".
    std::snprintf(date, sizeof date, "# %02d/%02d/%02d %02d:%02d", now.day, now.month, now.year % 100, now.hour,
                  now.minute);
    Line(date);
    Blank();

    // The lambda is generic because the tables differ in length and so in type. Colours go out in
    // hexadecimal and the rest in decimal.
    auto table = [this](const auto& rows, bool colours) {
        for (const NamedValue& row : rows)
            Line(std::string("Define ") + row.name + " " +
                 (colours ? Hex(static_cast<std::uint32_t>(row.value)) : std::to_string(row.value)));
    };
    Line("# Colour definitions");
    table(kColours, true);
    Blank();
    Line("# Line and fill styles");
    table(kLineStyles, false);
    table(kFillStyles, false);
    Blank();
    Line("# Text alignment");
    table(kAligns, false);
    Blank();
    Line("# Scalebar types");
    table(kScalebarTypes, false);
    Blank();
    Line("# Units");
    table(kUnits, false);
    Blank();
    Line("# Grid styles");
    table(kGridStyles, false);
    Blank();
    Line("# Scaling modes");
    table(kScalingModes, false);
    Blank();
}

void clsTemplateWriter::WritePage(const clsPage& page) {
    Line("Begin PageNew");
    ++m_nDepth;
    const std::string colour = ColourName(page.GetPaperColour());
    // With the margins from the continued line, a user page has nine tokens and a standard one
    // eight. ApplyPageLine tests for at least these counts, so the two must change together.
    if (page.GetPaperType() == kUserPaper)
        Line("Page 256 " + Fixed(page.GetPaperWidth()) + " " + Fixed(page.GetPaperHeight()) + " " + colour + " " +
             kMore);
    else
        Line("Page " + std::to_string(page.GetPaperType()) + " " + (page.IsPortrait() ? "1" : "0") + " " + colour +
             " " + kMore);
    ++m_nDepth;
    Line(Fixed(page.GetLeftMargin()) + " " + Fixed(page.GetRightMargin()) + " " + Fixed(page.GetTopMargin()) + " " +
         Fixed(page.GetBottomMargin()));
    // Undoes both increments, so that End lines up with Begin.
    m_nDepth -= 2;
    Line("End");
    Blank();
}

void clsTemplateWriter::WriteGridLine(const clsPlotGrid& grid) {
    // The line and its continuation hold seven tokens: the word, colour, units, two styles,
    // interval and major count. ApplyGridLine ignores a line with any other count.
    Line(std::string("Grid ") + ColourName(grid.GetColour()) + " " + UnitsName(grid.GetUnits()) + " " +
         GridStyleName(grid.GetStyle()) + " " + GridStyleName(grid.GetMajorStyle()) + kMore);
    ++m_nDepth;
    // The grid keeps its interval in millimetres, the file in the grid's units: 2000 mm with
    // metres is written as 2.000. ApplyGridLine multiplies it back.
    Line(Fixed(grid.GetInterval() / MillimetresPerUnit(grid.GetUnits())) + " " +
         std::to_string(grid.GetMajorCount()));
    --m_nDepth;
}

void clsTemplateWriter::WriteStyle(const clsGraphic& graphic) {
    const GraphicStyle& style = graphic.GetStyle();
    // What is switched off is left out. ReadGraphic starts from a style with no colours and zero
    // styles, so a missing line reads as none. The text colour is not written here but in the
    // Textstyle line.
    if (style.LineColour != kNoColour && style.LineStyle != 0)
        Line("Linestyle " + ColourName(style.LineColour) + " " + LineStyleName(style.LineStyle));
    if (style.FillStyle != 0 && !(style.ForeColour == kNoColour && style.BackColour == kNoColour) &&
        !(style.FillStyle == fsSolid && style.BackColour == kNoColour))
        Line("Fillstyle " + ColourName(style.ForeColour) + " " + ColourName(style.BackColour) + " " +
             FillStyleName(style.FillStyle));
    if (style.ShadowColour != kNoColour) Line("Shadow " + ColourName(style.ShadowColour));
}

void clsTemplateWriter::WriteCorners(const clsGraphic& graphic) {
    const auto* rect = dynamic_cast<const clsRectGraphic*>(&graphic);
    // Graphics derived from the rectangle pass this test too, so text, view, scale bar and picture
    // sections all hold a Rectangle line.
    if (!rect || !graphic.IsKindOf(cidRect)) return;
    clsDPoint corners[4];
    rect->GetNormalisedCorners(corners);
    // Four points and the word make nine tokens once the continued lines are joined, the count
    // ApplyAttribute asks for.
    Line("Rectangle " + Point(corners[0]) + kMore);
    ++m_nDepth;
    Line(Point(corners[1]) + kMore);
    Line(Point(corners[2]) + kMore);
    Line(Point(corners[3]));
    --m_nDepth;
}

void clsTemplateWriter::WriteTextLines(const clsGraphic& graphic) {
    const auto* text = dynamic_cast<const clsTextGraphic*>(&graphic);
    // A scale bar counts as text as well, so its alignment, colour and font are saved through this
    // method.
    if (!text || !graphic.IsKindOf(cidText)) return;
    Line(std::string("Textstyle ") + AlignName(text->GetTextAlign()) + " " +
         ColourName(graphic.GetStyle().TextColour) + " " + Quoted(text->GetFontSpec()));
    const std::string escaped = EscapeText(text->GetText());
    // Empty text gets no Text line. The return also comes before the depth is touched, and from
    // here on there is at least one piece, so the increment and the decrement below balance.
    if (escaped.empty()) return;
    const std::vector<std::string_view> pieces = TextPieces(escaped);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // A long text becomes several quoted strings joined by continuation marks. ApplyAttribute
        // takes a Text line with exactly two tokens, so the pieces have to come back as a single
        // string.
        std::string line = i == 0 ? "Text '" : "'";
        line.append(pieces[i]);
        line += '\'';
        if (i + 1 < pieces.size()) line += kMore;
        Line(line);
        if (i == 0) ++m_nDepth;
    }
    --m_nDepth;
}

void clsTemplateWriter::WriteEmbeddedFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The digits must be upper case: HexDigit refuses a to f, and ReadEmbeddedFile drops a line
    // holding a character it refuses.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The size is the third token. ReadEmbeddedFile requires the token to be there but makes no
    // use of its value.
    Line("Begin File '" + name + "' " + std::to_string(bytes.size()));
    ++m_nDepth;
    std::string line;
    // The test of the flag ends a large image at the first failed write. The last line may be
    // shorter: 60 bytes give lines of 28, 28 and 4.
    for (std::size_t at = 0; at < bytes.size() && m_bOk; at += kBytesPerLine) {
        const std::size_t end = std::min(at + kBytesPerLine, bytes.size());
        line.assign(1, '\'');
        for (std::size_t i = at; i < end; ++i) {
            line += kDigits[bytes[i] >> 4];
            line += kDigits[bytes[i] & 15];
        }
        line += '\'';
        Line(line);
    }
    --m_nDepth;
    Line("End");
    Blank();
}

void clsTemplateWriter::WriteGraphic(const clsGraphic& graphic) {
    const std::int32_t cid = graphic.ClassID();
    const char* kind = nullptr;
    switch (cid) {
        case cidRect: kind = "Rectangle"; break;
        case cidText: kind = "Text"; break;
        case cidMetaText: kind = "MetaText"; break;
        case cidViewFrame: kind = "View"; break;
        case cidPicture: kind = "Picture"; break;
        case cidEllipse: kind = "Ellipse"; break;
        case cidLine: kind = "Polyline"; break;
        case cidScalebar: kind = "Scalebar"; break;
        case cidNorthArrow: kind = "NorthArrow"; break;
        default:
            // An unknown kind is reported and left out without marking the write as failed, so the
            // remaining graphics are still written.
            CORE_REPORT(CORE_ERROR, "Unknown type of graphic!");
            return;
    }

    // A picture's image goes before it as an embedded file, which its Picture line names.
    std::string embedded;
    const auto* picture = cid == cidPicture ? dynamic_cast<const clsPictureGraphic*>(&graphic) : nullptr;
    if (picture && picture->GetImage() && picture->GetImage()->IsValid()) {
        char name[32];
        // The counter rises before use and is written in hexadecimal: the first image is
        // 00000001.WMF and the tenth 0000000A.WMF. Write sets it back to zero, so names are unique
        // within one file.
        std::snprintf(name, sizeof name, "%08lX.WMF", static_cast<unsigned long>(++m_nEmbedded));
        embedded = name;
        const std::vector<std::uint8_t> bytes = picture->GetImage()->GetBits();
        if (!bytes.empty()) WriteEmbeddedFile(embedded, bytes);
    }

    // An embedded file has to be finished before this point. The reader fails on a section inside
    // a graphic's section, and it must have the image on disk when it meets the Picture line.
    Line(std::string("Begin ") + kind + " " + Quoted(graphic.GetName()));
    ++m_nDepth;
    if (graphic.IsKindOf(cidGraphic)) WriteStyle(graphic);
    switch (cid) {
        case cidRect: WriteCorners(graphic); break;
        case cidText: WriteCorners(graphic), WriteTextLines(graphic); break;
        case cidMetaText:
            WriteCorners(graphic), WriteTextLines(graphic);
            if (const auto* meta = dynamic_cast<const clsMetaTextGraphic*>(&graphic);
                meta && !meta->GetMetaTextServer().empty()) {
                ++m_nDepth;
                Line("MetaText " + Quoted(meta->GetMetaTextServer()));
                --m_nDepth;
            }
            break;
        case cidViewFrame:
            WriteCorners(graphic);
            if (const auto* view = dynamic_cast<const clsViewFrameGraphic*>(&graphic)) {
                Line("View " + std::to_string(view->GetViewScale()) + " " + std::to_string(view->GetViewBinding()));
                const clsViewGrid& grid = view->GetViewGrid();
                const clsDPoint& origin = grid.GetMapOrigin();
                // Flags and the two masks end the line in both forms below. An unassigned origin
                // is written as two strings, so the line keeps its six tokens and the reader tells
                // the forms apart by the type of the first value.
                const std::string rest = " " + std::to_string(grid.GetAnnotationFlags()) + " " +
                                         Quoted(grid.GetAnnotationMask()) + ", " + Quoted(grid.GetAbbreviationMask());
                if (origin.x == UNASSIGNED_DOUBLE)
                    Line("ViewGrid 'none', 'none'" + rest);
                else
                    Line("ViewGrid " + Fixed(origin.x) + ", " + Fixed(origin.y) + rest);
                ++m_nDepth;
                // A view's own grid uses the same line as the page grid but stands inside the View
                // section, where ApplyAttribute hands it to the same ApplyGridLine.
                WriteGridLine(grid);
                --m_nDepth;
            }
            break;
        case cidScalebar:
            WriteCorners(graphic), WriteTextLines(graphic);
            if (const auto* bar = dynamic_cast<const clsScalebarGraphic*>(&graphic)) {
                // The target is saved by name, an empty string when there is none. BindTargets
                // finds it again by that name, and where several view frames share it the first in
                // draw order is taken.
                const clsViewFrameGraphic* target = bar->GetTarget();
                Line("Scalebar " + ScalebarTypeName(bar->GetScalebarStyle()) + " " +
                     Fixed(bar->GetScalebarDivisions()) + " " + UnitsName(bar->GetScalebarUnits()) + " " +
                     Quoted(target ? target->GetName() : std::string()));
            }
            break;
        case cidNorthArrow:
            WriteCorners(graphic);
            if (const auto* arrow = dynamic_cast<const clsNorthArrowGraphic*>(&graphic)) {
                const clsViewFrameGraphic* target = arrow->GetTarget();
                Line("NorthArrow " + Quoted(arrow->GetNorthArrowLetter()) + " " +
                     (arrow->GetNorthArrowOutline() ? "1 " : "0 ") +
                     Quoted(target ? target->GetName() : std::string()));
            }
            break;
        case cidPicture:
            WriteCorners(graphic);
            if (picture) {
                const std::string mode = ScalingModeName(picture->GetScaleMode());
                // Without an embedded image the line holds just the mode; the reader accepts both
                // two and three tokens.
                Line(embedded.empty() ? "Picture " + mode : "Picture " + mode + " '" + embedded + "'");
            }
            break;
        case cidEllipse:
            // The angle is kept as a binary angle and written in degrees with three decimals; the
            // reader converts it back.
            if (const auto* ellipse = dynamic_cast<const clsEllipseGraphic*>(&graphic))
                Line("Ellipse " + Point(ellipse->GetCentre()) + " " + Fixed(ellipse->GetRadiusA()) + " " +
                     Fixed(ellipse->GetRadiusB()) + " " + Fixed(BinaryAngleToDegrees(ellipse->GetAngle())));
            break;
        case cidLine:
            // A line with fewer than two points leaves its section without coordinates. The reader
            // likewise needs five tokens, the word and two points.
            if (const auto* line = dynamic_cast<const clsLineGraphic*>(&graphic); line && line->GetPointCount() >= 2) {
                const clsDPoint* points = line->GetPoints();
                const std::int32_t n = line->GetPointCount();
                // The section's kind is Polyline in both cases; it is this attribute word that
                // makes the reader close the line.
                Line(std::string(line->IsClosed() ? "Polygon " : "Polyline ") + Point(points[0]) + kMore);
                ++m_nDepth;
                for (std::int32_t i = 1; i < n; ++i) Line(i + 1 < n ? Point(points[i]) + kMore : Point(points[i]));
                --m_nDepth;
            }
            break;
        default: break;
    }
    --m_nDepth;
    Line("End");
    Blank();
}

bool clsTemplateWriter::Write(const clsPage& page, const clsPlotGrid& grid, const clsGraphicList& graphics) {
    // Depth and image counter start afresh, but an earlier write failure is not cleared, so a
    // writer that has failed stops again after the header.
    m_nDepth = 0;
    m_nEmbedded = 0;
    WriteHeader();
    if (!m_bOk) return false;
    Line("# Page & grid state");
    WritePage(page);
    if (!m_bOk) return false;
    Line("Begin Grid");
    ++m_nDepth;
    WriteGridLine(grid);
    --m_nDepth;
    Line("End");
    Blank();
    if (!m_bOk) return false;
    Line("# Object descriptions (in draw order)");
    // List order is draw order, and the reader appends in file order, so the stacking of the
    // graphics survives a round trip.
    for (std::int32_t i = 0; i < graphics.GetCount() && m_bOk; ++i) WriteGraphic(*graphics.At(i));
    return m_bOk;
}

// ---- the reader ----

namespace {

using structread::etEndSection;
using structread::etEOF;
using structread::etKeyValArray;
using structread::etSubSection;

// Folds the letters a to z alone and does not depend on the locale; other bytes compare as they
// are.
char FoldLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameKeyword(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldLetter(a[i]) != FoldLetter(b[i])) return false;
    return true;
}

// The tokens of the reader's current line. A word is a token with a name (the reader gives
// it the value after it too, which is not its own); the others are values.
class LineTokens {
public:
    explicit LineTokens(structread::IStructuredFileReader* reader) : m_pReader(reader) {}

    // The tokens of the current line; a failed status when the reader fails.
    HRESULT Load() {
        std::int32_t count = 0;
        HRESULT hr = m_pReader->Count(&count);
        if (FAILED(hr)) return hr;
        // Clearing before the resize gives fresh items, so nothing of the previous line is left
        // when the object is loaded again. A negative count is treated as an empty line.
        m_Items.clear();
        m_Items.resize(static_cast<std::size_t>(std::max(count, 0)));
        for (std::int32_t i = 0; i < count; ++i) {
            hr = m_pReader->GetElement(i, &m_Items[static_cast<std::size_t>(i)]);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }

    std::int32_t Count() const { return static_cast<std::int32_t>(m_Items.size()); }
    // The text of a word token; empty for a value.
    std::string Word(std::int32_t i) const {
        const clsNamedValue* item = At(i);
        return item && item->Name ? item->Name : std::string();
    }
    bool IsInteger(std::int32_t i) const {
        const clsNamedValue* item = At(i);
        return item && !item->Name && (item->Type == CV_LONG || item->Type == CV_SHORT);
    }
    bool IsString(std::int32_t i) const {
        const clsNamedValue* item = At(i);
        return item && !item->Name && item->IsText();
    }
    // A token that is no integer gives 0, which looks like a real 0. Callers test IsInteger first
    // where the old value must stay.
    std::int32_t Long(std::int32_t i) const { return IsInteger(i) ? At(i)->AsLong() : 0; }
    // Keeps the low 16 bits: 65537 becomes 1.
    std::int16_t Short(std::int32_t i) const { return static_cast<std::int16_t>(Long(i)); }
    std::string String(std::int32_t i) const { return IsString(i) && At(i)->GetText() ? At(i)->GetText() : ""; }
    // An integer or a double; false for anything else.
    bool Double(std::int32_t i, double* out) const {
        const clsNamedValue* item = At(i);
        if (!item || item->Name) return false;
        // The conversion works on a copy, so the stored token keeps its type and can still be
        // asked for as an integer.
        clsVariant value(*item);
        if (!value.ToDouble()) return false;
        *out = value.Value.Double;
        return true;
    }
    // Several doubles from first on; false when one is no number.
    bool Doubles(std::int32_t first, std::int32_t n, double* out) const {
        // When this returns false, the numbers before the bad one are already in out, so the array
        // must not be used then.
        for (std::int32_t k = 0; k < n; ++k)
            if (!Double(first + k, &out[k])) return false;
        return true;
    }

private:
    const clsNamedValue* At(std::int32_t i) const {
        // An index outside the line gives null, which the accessors above turn into an empty
        // string, 0 or false. ApplyMargins and the others can therefore ask for a token without
        // checking the count for it.
        return i >= 0 && i < Count() ? &m_Items[static_cast<std::size_t>(i)] : nullptr;
    }
    structread::IStructuredFileReader* m_pReader;
    std::vector<clsNamedValue> m_Items;
};

clsDPoint PaperPoint(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

// Both range tests need the values to be without gaps. The units and grid styles of the Define
// tables run from 0 to 6 and from 0 to 4.
bool IsUnit(std::int32_t units) { return units >= unMm && units <= unNautical; }
bool IsGridStyle(std::int32_t style) { return style >= glsHidden && style <= glsPoint; }

// A grid line of seven tokens; any other count leaves the grid as it is. A unit or style that
// is none of the tables' leaves its field as it is.
void ApplyGridLine(const LineTokens& t, clsPlotGrid* grid) {
    if (t.Count() != 7) return;
    if (t.IsInteger(1)) grid->SetColour(static_cast<std::uint32_t>(t.Long(1)));
    // The units must be set before the interval, which is converted with the units the grid has by
    // then: 2 with unMetres is stored as 2000 mm. If the unit is refused, the grid's earlier unit
    // is used.
    if (t.IsInteger(2) && IsUnit(t.Short(2))) grid->SetUnits(static_cast<UnitConstants>(t.Short(2)));
    if (t.IsInteger(3) && IsGridStyle(t.Short(3))) grid->SetStyle(static_cast<GridLineStyleConstants>(t.Short(3)));
    if (t.IsInteger(4) && IsGridStyle(t.Short(4)))
        grid->SetMajorStyle(static_cast<GridLineStyleConstants>(t.Short(4)));
    double interval = 0;
    if (t.Double(5, &interval)) grid->SetInterval(interval * MillimetresPerUnit(grid->GetUnits()));
    // The count is widened before abs is taken; -5 is stored as 5.
    if (t.IsInteger(6)) grid->SetMajorCount(static_cast<std::int16_t>(std::abs(static_cast<std::int32_t>(t.Short(6)))));
}

void ApplyMargins(const LineTokens& t, std::int32_t at, clsPage* page) {
    // The four margins stand or fall one by one: a token that is no number leaves that margin
    // alone and the next is still read.
    double margin = 0;
    if (t.Double(at, &margin)) page->SetLeftMargin(margin);
    if (t.Double(at + 1, &margin)) page->SetRightMargin(margin);
    if (t.Double(at + 2, &margin)) page->SetTopMargin(margin);
    if (t.Double(at + 3, &margin)) page->SetBottomMargin(margin);
}

void ApplyPageLine(const LineTokens& t, clsPage* page) {
    if (t.Count() < 2) return;
    if (t.IsInteger(1)) page->SetPaperType(t.Long(1));
    std::int32_t next = 0;
    // The layout follows the type the page now has, not the token, so a type that is no integer
    // leaves the page's old type to decide. User paper has width and height at 2 and 3, other
    // paper has the orientation at 2.
    if (page->GetPaperType() == kUserPaper) {
        if (t.Count() < 9) return;
        double size[2];
        if (t.Doubles(2, 2, size)) page->SetPaperExtent(size[0], size[1]);
        next = 4;
    } else {
        if (t.Count() < 8) return;
        if (t.IsInteger(2)) page->SetPortrait(t.Long(2) != 0);
        next = 3;
    }
    // next is the index of the colour, 4 for user paper and 3 otherwise; the margins follow it
    // directly, from 5 or from 4.
    if (t.IsInteger(next)) page->SetPaperColour(static_cast<std::uint32_t>(t.Long(next)));
    ApplyMargins(t, next + 1, page);
}

void ApplyOldPageLine(const LineTokens& t, clsPage* page) {
    // The line of a PAGE section has no paper type: the word, colour, width, height and four
    // margins, eight tokens in all. The writer makes PageNew sections, so this layout is only
    // read.
    if (t.Count() != 8) return;
    if (t.IsInteger(1)) page->SetPaperColour(static_cast<std::uint32_t>(t.Long(1)));
    double size[2];
    if (t.Doubles(2, 2, size)) page->SetPaperExtent(size[0], size[1]);
    ApplyMargins(t, 4, page);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The graphic a section's kind makes; none for a kind the file does not know.
std::unique_ptr<clsGraphic> MakeGraphic(const std::string& kind, const std::string& name) {
    // A section without a name gets the default for its kind, so the graphic never starts with an
    // empty name.
    auto named = [&](const char* fallback) { return name.empty() ? std::string(fallback) : name; };
    // The kinds must match those WriteGraphic puts after Begin, apart from case. A kind missing
    // here is skipped by the reader without an error.
    if (SameKeyword(kind, "RECTANGLE")) return std::make_unique<clsRectGraphic>(named("Rect"));
    if (SameKeyword(kind, "POLYLINE")) return std::make_unique<clsLineGraphic>(named("Line"));
    if (SameKeyword(kind, "ELLIPSE")) return std::make_unique<clsEllipseGraphic>(named("Ellipse"));
    if (SameKeyword(kind, "TEXT")) return std::make_unique<clsTextGraphic>(named("Text"));
    if (SameKeyword(kind, "METATEXT")) return std::make_unique<clsMetaTextGraphic>(named("Meta"));
    if (SameKeyword(kind, "VIEW")) return std::make_unique<clsViewFrameGraphic>(named("View"));
    if (SameKeyword(kind, "SCALEBAR")) return std::make_unique<clsScalebarGraphic>(named("Scalebar"));
    if (SameKeyword(kind, "NORTHARROW")) return std::make_unique<clsNorthArrowGraphic>(named("NorthArrow"));
    if (SameKeyword(kind, "PICTURE")) return std::make_unique<clsPictureGraphic>(named("Pic"));
    return nullptr;
}

}  // namespace

clsTemplateReader::clsTemplateReader(structread::IStructuredFileReader* reader) : m_pReader(reader) {
    // The reader object holds its own reference for as long as it lives; the destructor gives it
    // back.
    if (m_pReader) m_pReader->AddRef();
}

clsTemplateReader::~clsTemplateReader() {
    if (m_pReader) m_pReader->Release();
    // An empty path means no embedded file needed a folder. Otherwise the files go first, one by
    // one, because a folder has to be empty to be removed.
    if (m_FileFolder.empty()) return;
    // Pictures keep their bytes in memory: the files they were read from go with the read.
    std::vector<platform::sys::FolderEntry> entries;
    platform::sys::listFolder(m_FileFolder, entries);
    for (const auto& entry : entries) platform::sys::removeFile(m_FileFolder / entry.name);
    platform::sys::removeFolder(m_FileFolder);
}

bool clsTemplateReader::Fail(HRESULT status) {
    (void)status;
    // The failure is remembered for the whole read, and the false result lets a caller fail and
    // return in one statement. The status itself is not kept.
    m_bOk = false;
    return false;
}

bool clsTemplateReader::ReadEmbeddedFile() {
    LineTokens header(m_pReader);
    if (!Check(header.Load())) return false;
    // A header that does not fit, or a name that is more than a plain name, skips the section.
    if (header.Count() != 3 || !header.IsString(1)) return true;
    const std::string name = header.String(1);
    if (!IsPlainFileName(name)) return true;
    // The folder is made for the first embedded file and shared by the later ones. If it cannot be
    // made, the file is skipped and the read continues, since an empty path also keeps
    // ApplyAttribute from loading pictures.
    if (m_FileFolder.empty() && platform::sys::makePrivateFolder(platform::sys::tempFolder(), "lpt", m_FileFolder) != 0) {
        m_FileFolder.clear();
        return true;
    }
    platform::sys::File file;
    if (!file.Open((m_FileFolder / name).string(), platform::sys::File::modeCreate | platform::sys::File::modeWrite |
                                                       platform::sys::File::modeNoFollow))
        return true;
    bool ok = Check(m_pReader->EnterSection());
    std::string bytes;
    LineTokens line(m_pReader);
    // Runs until the section ends, the input ends or something fails. A section nested in the file
    // data is a failure, while a line that is not exactly one string is passed over.
    while (ok) {
        std::int32_t type = etEOF;
        if (!Check(m_pReader->MoveNext(&type))) ok = false;
        else if (type == etEOF) break;
        else if (type == etEndSection) {
            ok = Check(m_pReader->LeaveSection());
            break;
        } else if (type == etSubSection) ok = Fail(E_FAIL);
        else if (!Check(line.Load())) ok = false;
        else if (line.Count() == 1 && line.IsString(0)) {
            const std::string data = line.String(0);
            // Two digits make one byte, so a line of odd length is ignored and reading goes on
            // with the next.
            if (data.size() % 2 != 0) continue;
            bytes.clear();
            for (std::size_t i = 0; i < data.size(); i += 2) {
                const int high = HexDigit(data[i]), low = HexDigit(data[i + 1]);
                if (high < 0 || low < 0) {
                    // One bad digit drops the whole line, including the bytes already decoded from
                    // it, so half a line is never written.
                    bytes.clear();
                    break;
                }
                // The pair '1F' gives 1 * 16 + 15 = 31.
                bytes += static_cast<char>(high * 16 + low);
            }
            try {
                if (!bytes.empty()) file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            } catch (const platform::sys::FileException&) {
                // A failed write ends the whole read, unlike a file that could not be opened,
                // which is only skipped.
                ok = Fail(E_FAIL);
            }
        }
    }
    file.Abort();
    return ok;
}

// An attribute is applied when its keyword, its token count and the graphic's kind all fit;
// otherwise the line is ignored and the read goes on. Only a failure of the reader itself stops
// it, through m_bOk.
void clsTemplateReader::ApplyAttribute(clsGraphic* graphic, std::vector<Pending>* pending) {
    LineTokens t(m_pReader);
    if (!Check(t.Load())) return;
    const std::string keyword = t.Word(0);
    const std::int32_t n = t.Count();
    GraphicStyle& style = graphic->GetStyle();
    // These two pointers are also set for derived kinds, so the text and corner lines work on a
    // scale bar or a view. The branches that compare cid want that exact kind.
    auto* text = graphic->IsKindOf(cidText) ? dynamic_cast<clsTextGraphic*>(graphic) : nullptr;
    auto* rect = graphic->IsKindOf(cidRect) ? dynamic_cast<clsRectGraphic*>(graphic) : nullptr;
    const std::int32_t cid = graphic->ClassID();

    if (SameKeyword(keyword, "LINESTYLE") && n == 3) {
        // The fields are taken one by one: a value of the wrong type leaves its field as it was
        // and does not affect the others.
        if (t.IsInteger(1)) style.LineColour = static_cast<std::uint32_t>(t.Long(1));
        if (t.IsInteger(2)) style.LineStyle = t.Short(2);
    } else if (SameKeyword(keyword, "FILLSTYLE") && n == 4) {
        if (t.IsInteger(1)) style.ForeColour = static_cast<std::uint32_t>(t.Long(1));
        if (t.IsInteger(2)) style.BackColour = static_cast<std::uint32_t>(t.Long(2));
        if (t.IsInteger(3)) style.FillStyle = t.Short(3);
    } else if (SameKeyword(keyword, "SHADOW") && n == 2) {
        if (t.IsInteger(1)) style.ShadowColour = static_cast<std::uint32_t>(t.Long(1));
    } else if (SameKeyword(keyword, "TEXTSTYLE") && n == 4 && text) {
        if (t.IsInteger(1)) text->SetTextAlign(t.Short(1));
        if (t.IsInteger(2)) style.TextColour = static_cast<std::uint32_t>(t.Long(2));
        if (t.IsString(3)) text->SetFontSpec(t.String(3));
    } else if (SameKeyword(keyword, "RECTANGLE") && n == 9 && rect) {
        double v[8];
        // The eight numbers are read before the corners are touched, so a bad one leaves the frame
        // as it was.
        if (!t.Doubles(1, 8, v)) return;
        const clsDPoint corners[4] = {PaperPoint(v[0], v[1]), PaperPoint(v[2], v[3]), PaperPoint(v[4], v[5]),
                                      PaperPoint(v[6], v[7])};
        rect->SetCorners(corners);
    } else if ((SameKeyword(keyword, "POLYLINE") || SameKeyword(keyword, "POLYGON")) && n >= 5 && cid == cidLine) {
        auto* line = dynamic_cast<clsLineGraphic*>(graphic);
        if (!line) return;
        // Seven tokens give (7 - 1) / 2 = 3 points. With eight, the division drops the odd
        // coordinate at the end.
        std::vector<clsDPoint> points(static_cast<std::size_t>((n - 1) / 2));
        for (std::size_t k = 0; k < points.size(); ++k) {
            double xy[2];
            if (!t.Doubles(1 + 2 * static_cast<std::int32_t>(k), 2, xy)) return;
            points[k] = PaperPoint(xy[0], xy[1]);
        }
        line->SetPoints(points.data(), static_cast<std::int32_t>(points.size()));
        if (SameKeyword(keyword, "POLYGON")) line->Close();
    } else if (SameKeyword(keyword, "ELLIPSE") && n == 6 && cid == cidEllipse) {
        auto* ellipse = dynamic_cast<clsEllipseGraphic*>(graphic);
        double v[5];
        if (!ellipse || !t.Doubles(1, 5, v)) return;
        ellipse->SetGeometry(PaperPoint(v[0], v[1]), v[2], v[3], DegreesToBinaryAngle(v[4]));
    } else if (SameKeyword(keyword, "TEXT") && n == 2 && text) {
        if (t.IsString(1)) text->SetText(t.String(1));
    } else if (SameKeyword(keyword, "METATEXT") && n == 2 && cid == cidMetaText) {
        auto* meta = dynamic_cast<clsMetaTextGraphic*>(graphic);
        if (meta && t.IsString(1)) meta->SetMetaTextServer(t.String(1));
    } else if (SameKeyword(keyword, "VIEW") && (n == 2 || n == 3) && cid == cidViewFrame) {
        auto* view = dynamic_cast<clsViewFrameGraphic*>(graphic);
        if (!view) return;
        if (t.IsInteger(1)) view->SetViewScale(t.Long(1));
        if (n == 3 && t.IsInteger(2)) view->SetViewBinding(t.Long(2));
    } else if (SameKeyword(keyword, "VIEWGRID") && n == 6 && cid == cidViewFrame) {
        auto* view = dynamic_cast<clsViewFrameGraphic*>(graphic);
        if (!view) return;
        clsViewGrid& grid = view->GetViewGrid();
        double origin[2];
        // The writer puts 'none' here, but the word is not compared: a string of whatever content
        // clears the origin.
        if (t.IsString(1))
            grid.SetMapOrigin(UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE);
        else if (t.Doubles(1, 2, origin))
            grid.SetMapOrigin(origin[0], origin[1]);
        if (t.IsInteger(3)) grid.SetAnnotationFlags(t.Short(3));
        if (t.IsString(4)) grid.SetAnnotationMask(t.String(4));
        if (t.IsString(5)) grid.SetAbbreviationMask(t.String(5));
    } else if (SameKeyword(keyword, "GRID") && n == 7 && cid == cidViewFrame) {
        if (auto* view = dynamic_cast<clsViewFrameGraphic*>(graphic)) ApplyGridLine(t, &view->GetViewGrid());
    } else if (SameKeyword(keyword, "SCALEBAR") && n == 5 && cid == cidScalebar) {
        auto* bar = dynamic_cast<clsScalebarGraphic*>(graphic);
        if (!bar) return;
        if (t.IsInteger(1)) bar->SetScalebarStyle(t.Short(1));
        double divisions = 0;
        if (t.Double(2, &divisions)) bar->SetDivisions(divisions);
        if (t.IsInteger(3) && IsUnit(t.Short(3))) bar->SetUnits(t.Short(3));
        // The name is kept for later because the view frame may stand further down the file. The
        // entry holds a plain pointer, so it may be used only while the graphic lives.
        if (t.IsString(4)) pending->push_back({t.String(4), graphic});
    } else if (SameKeyword(keyword, "NORTHARROW") && n == 4 && cid == cidNorthArrow) {
        auto* arrow = dynamic_cast<clsNorthArrowGraphic*>(graphic);
        if (!arrow) return;
        // Set without a type test: a token that is no string makes the letter empty.
        arrow->SetNorthArrowLetter(t.String(1));
        double outline = 0;
        if (t.Double(2, &outline)) arrow->SetNorthArrowOutline(outline != 0);
        if (t.IsString(3)) pending->push_back({t.String(3), graphic});
    } else if (SameKeyword(keyword, "PICTURE") && (n == 2 || n == 3) && cid == cidPicture) {
        auto* picture = dynamic_cast<clsPictureGraphic*>(graphic);
        if (!picture) return;
        if (t.IsInteger(1)) picture->SetScaleMode(t.Short(1));
        // Only what this file embedded is found: a plain name in the read's own folder.
        if (n == 3 && t.IsString(2) && IsPlainFileName(t.String(2)) && !m_FileFolder.empty())
            picture->LoadImage((m_FileFolder / t.String(2)).string());
    }
}

bool clsTemplateReader::ReadGraphic(const std::string& kind, const std::string& name, clsGraphicList* graphics) {
    std::unique_ptr<clsGraphic> graphic = MakeGraphic(kind, name);
    if (!graphic) return true;  // not entered: the reader skips it whole
    // Replaces the constructor's defaults, because the file leaves out what is switched off.
    // Without this a graphic saved with no outline could come back with the default one.
    graphic->GetStyle() = GraphicStyle{kNoColour, kNoColour, kNoColour, kNoColour, kNoColour, 0, 0};
    // Collected locally and joined to m_Pending after the section has been read. If the read
    // fails, the graphic is destroyed here and its entries go with it, so no pointer to it
    // remains.
    std::vector<Pending> pending;
    bool ok = Check(m_pReader->EnterSection());
    while (ok) {
        std::int32_t type = etEOF;
        if (!Check(m_pReader->MoveNext(&type))) ok = false;
        else if (type == etEOF) break;
        else if (type == etEndSection) {
            ok = Check(m_pReader->LeaveSection());
            break;
        } else if (type == etSubSection) ok = Fail(E_FAIL);
        else {
            ApplyAttribute(graphic.get(), &pending);
            ok = m_bOk;
        }
    }
    if (!ok || !m_bOk) return false;
    m_Pending.insert(m_Pending.end(), pending.begin(), pending.end());
    // The list takes over the graphic. Its address does not change, so the pointers stored in
    // m_Pending stay good.
    graphics->Append(graphic.release());
    return true;
}

void clsTemplateReader::BindTargets(clsGraphicList* graphics) {
    // Runs after the whole file so that a target can stand before or after the graphic that
    // follows it. The first view frame whose name matches, without regard to case, is taken; an
    // empty or unknown name leaves the graphic without a target.
    for (const Pending& p : m_Pending) {
        clsViewFrameGraphic* frame = nullptr;
        for (std::int32_t i = 0; i < graphics->GetCount() && !frame && !p.name.empty(); ++i) {
            clsGraphic* g = graphics->At(i);
            if (g->IsKindOf(cidViewFrame) && SameKeyword(g->GetName(), p.name))
                frame = dynamic_cast<clsViewFrameGraphic*>(g);
        }
        if (!frame) continue;
        if (p.graphic->ClassID() == cidScalebar) {
            if (auto* bar = dynamic_cast<clsScalebarGraphic*>(p.graphic)) bar->SetTarget(frame);
        } else if (auto* arrow = dynamic_cast<clsNorthArrowGraphic*>(p.graphic)) {
            arrow->SetTarget(frame);
        }
    }
    m_Pending.clear();
}

bool clsTemplateReader::Read(clsPage* page, clsPlotGrid* grid, clsGraphicList* graphics) {
    if (!m_pReader || !page || !grid || !graphics) return false;
    LineTokens header(m_pReader);
    while (m_bOk) {
        std::int32_t type = etEOF;
        if (!Check(m_pReader->MoveNext(&type)) || type == etEOF) break;
        // At the top level the file may hold only sections; a line outside one is a failure.
        if (type != etSubSection) {
            Fail(E_FAIL);
            break;
        }
        if (!Check(header.Load())) break;
        const std::string kind = header.Word(0);
        const std::string name = header.String(1);
        if (SameKeyword(kind, "GRID") || SameKeyword(kind, "PAGE") || SameKeyword(kind, "PAGENEW")) {
            // Page and grid sections are read for their first entry only. It is applied if it is a
            // line of values, and LeaveSection then passes over whatever follows.
            if (!Check(m_pReader->EnterSection()) || !Check(m_pReader->MoveNext(&type))) break;
            if (type == etKeyValArray) {
                LineTokens line(m_pReader);
                if (!Check(line.Load())) break;
                if (SameKeyword(kind, "GRID")) ApplyGridLine(line, grid);
                else if (SameKeyword(kind, "PAGE")) ApplyOldPageLine(line, page);
                else ApplyPageLine(line, page);
            }
            if (!Check(m_pReader->LeaveSection())) break;
        } else if (SameKeyword(kind, "FILE")) {
            if (!ReadEmbeddedFile()) break;
        } else if (!ReadGraphic(kind, name, graphics)) {
            break;
        }
    }
    // Done after a failure as well: the graphics read before it stay in the list and get their
    // targets, while the result is false.
    BindTargets(graphics);
    return m_bOk;
}

// ---- the seam ----

namespace {

bool ReadTemplateFile(structread::IStructuredFileReader* reader, clsPage* page, clsPlotGrid* grid,
                      clsGraphicList* graphics) {
    // The reader lives for this call only, so its temporary folder is gone again when the function
    // returns, after the targets have been bound.
    clsTemplateReader read(reader);
    return read.Read(page, grid, graphics);
}

bool WriteTemplateFile(platform::sys::File& file, const clsPage* page, const clsPlotGrid* grid,
                       const clsGraphicList* graphics) {
    if (!page || !grid || !graphics) return false;
    clsTemplateWriter writer(file);
    return writer.Write(*page, *grid, *graphics);
}

// ReadTemplate and WriteTemplate call through these two pointers, which the whole process shares.
// They are never null, because the setters put the built-in function in place of a null argument.
TemplateReader g_Reader = &ReadTemplateFile;
TemplateWriter g_Writer = &WriteTemplateFile;

}  // namespace

bool ReadTemplate(structread::IStructuredFileReader* reader, clsPage* page, clsPlotGrid* grid,
                  clsGraphicList* graphics) {
    return g_Reader(reader, page, grid, graphics);
}

bool WriteTemplate(platform::sys::File& file, const clsPage* page, const clsPlotGrid* grid,
                   const clsGraphicList* graphics) {
    return g_Writer(file, page, grid, graphics);
}

TemplateReader SetTemplateReader(TemplateReader reader) {
    // The previous function is returned, so a caller that replaces it for a while can put it back.
    return std::exchange(g_Reader, reader ? reader : &ReadTemplateFile);
}
TemplateWriter SetTemplateWriter(TemplateWriter writer) {
    return std::exchange(g_Writer, writer ? writer : &WriteTemplateFile);
}

}  // namespace pagecomposer
