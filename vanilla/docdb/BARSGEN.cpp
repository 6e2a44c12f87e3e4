/*
 * Builds the text of BARS.INI and paints the button strip it refers to, both from the same static
 * tables. DefaultBarsIni walks the sets, then the bars, then the functions, and turns each table
 * row into a line of text. WriteDefaultToolbars saves that text first, then paints each glyph on a
 * fresh canvas and copies it into one wide bitmap. The two outputs are tied by position: a glyph's
 * place in its table is both its image number in the text and its column in the strip. Bars, sets
 * and functions refer to each other by exact name, so a renamed function has to change in every
 * table that mentions it.
 */
#include "vanilla/docdb/BARSGEN.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/sys/atomicfile.h"

namespace BARSGEN {

namespace {

namespace gdi = platform::gdi;

// Colours as the bitmap keeps them (blue | green << 8 | red << 16); magenta is the toolbars'
// mask colour, so it is the glyphs' background.
constexpr std::uint32_t kMask = 0xFF00FF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlue = 0x0000C0;
constexpr std::uint32_t kRed = 0xC00000;
constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kYellow = 0xE0E000;

// One glyph's canvas: 16 x 15 pixels, row 0 at the top.
class Canvas {
public:
    // A new canvas is all mask colour, so a painter draws just its foreground, and can erase by
    // filling with kMask again, as the UNDO glyph does.
    Canvas() : pixels_(static_cast<std::size_t>(kGlyphWidth * kGlyphHeight), kMask) {}
    // Dots outside the canvas are dropped, so line, fill and ellipse need no clipping of their
    // own. Without the test, x = 16 in row 2 would land at 2 * 16 + 16 = 48, the first pixel of
    // row 3.
    void dot(int x, int y, std::uint32_t c) {
        if (x >= 0 && x < kGlyphWidth && y >= 0 && y < kGlyphHeight)
            pixels_[static_cast<std::size_t>(y * kGlyphWidth + x)] = c;
    }
    // Unlike dot this has no range test; the caller keeps x in 0..15 and y in 0..14.
    std::uint32_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * kGlyphWidth + x)]; }
    // Integer line stepping with both ends drawn. From (0,0) to (4,2) it visits (0,0), (1,1),
    // (2,1), (3,2), (4,2). With a dash of 2, steps 0 and 1 are drawn, 2 and 3 skipped, and so on;
    // 0 means a solid line.
    void line(int x0, int y0, int x1, int y1, std::uint32_t c, int dash = 0) {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (int step = 0;; ++step) {
            if (dash == 0 || (step / dash) % 2 == 0) dot(x0, y0, c);
            if (x0 == x1 && y0 == y1) break;
            // Both tests below use the value from before either step, so one pass can move in x
            // and y together, which makes a diagonal step.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // The sides run round the rectangle, each starting at the corner where the last one ended. The
    // dash count restarts on each side, so all four corners are drawn even in a dashed frame.
    void frame(int x0, int y0, int x1, int y1, std::uint32_t c, int dash = 0) {
        line(x0, y0, x1, y0, c, dash);
        line(x1, y0, x1, y1, c, dash);
        line(x1, y1, x0, y1, c, dash);
        line(x0, y1, x0, y0, c, dash);
    }
    // Both corners are included: fill(6, 6, 8, 8) paints nine pixels.
    void fill(int x0, int y0, int x1, int y1, std::uint32_t c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) dot(x, y, c);
    }
    // An ellipse's outline one pixel wide, round its centre.
    void ellipse(int cx, int cy, int rx, int ry, std::uint32_t c) {
        for (int x = -rx; x <= rx; ++x)
            for (int y = -ry; y <= ry; ++y) {
                // At most 1 inside or on the outer ellipse. A zero radius gives 0 / 0 here, which
                // fails the test below, so nothing is drawn.
                const double d = static_cast<double>(x * x) / (rx * rx) + static_cast<double>(y * y) / (ry * ry);
                // The same measure for an ellipse one pixel smaller; the 0.01 keeps a radius of 1
                // from dividing by zero. With both radii 5, the point (5,0) gives 25 / 16.01,
                // above 1, and is drawn, while (4,0) gives 16 / 16.01 and is left out.
                const double inner = static_cast<double>(x * x) / ((rx - 1) * (rx - 1) + 0.01) +
                                     static_cast<double>(y * y) / ((ry - 1) * (ry - 1) + 0.01);
                if (d <= 1.0 && inner > 1.0) dot(cx + x, cy + y, c);
            }
    }

private:
    std::vector<std::uint32_t> pixels_;
};

// A magnifier whose lens is left for the caller's sign.
void magnifier(Canvas& g) {
    // The lens covers columns and rows 1 to 11, which leaves 4 to 8 free for the plus or minus
    // sign.
    g.ellipse(6, 6, 5, 5, kBlack);
    // The handle goes down to the right in four steps, each two pixels wide with one more below,
    // so it looks thicker than a plain diagonal.
    for (int i = 0; i < 4; ++i) {
        g.line(9 + i, 10 + i, 10 + i, 10 + i, kBlack);
        g.dot(10 + i, 11 + i, kBlack);
    }
}

// A mouse pointer with its tip at (x, y). The rows are 1, 1, 2, 2, 4, 4 and 5 pixels wide, and the
// last line is the tail, which reaches nine rows below the tip.
void arrow(Canvas& g, int x, int y) {
    for (int i = 0; i < 7; ++i) g.line(x, y + i, x + i / 2 + (i > 3 ? 1 : 0), y + i, kBlack);
    g.line(x + 2, y + 6, x + 4, y + 9, kBlack);
}

using Painter = std::function<void(Canvas&)>;

// The glyphs in the strip's order; each function's image index in BARS.INI is its place here.
const std::vector<std::pair<const char*, Painter>>& Glyphs() {
    // Built once, on the first call. Inserting or moving an entry renumbers those after it; text
    // and strip both follow, but a BARS.INI written earlier no longer fits a new strip.
    static const std::vector<std::pair<const char*, Painter>> glyphs = {
        {"ZOOMIN",
         [](Canvas& g) {
             magnifier(g);
             g.line(4, 6, 8, 6, kBlue);
             g.line(6, 4, 6, 8, kBlue);
         }},
        {"ZOOMOUT",
         [](Canvas& g) {
             magnifier(g);
             g.line(4, 6, 8, 6, kBlue);
         }},
        {"MarqueeZoom",
         [](Canvas& g) {
             g.frame(0, 0, 11, 9, kBlack, 2);
             g.ellipse(9, 9, 3, 3, kBlue);
             g.line(11, 11, 14, 14, kBlack);
         }},
        {"CopyView",
         [](Canvas& g) {
             g.fill(1, 1, 9, 8, kWhite);
             g.frame(1, 1, 9, 8, kBlack);
             g.fill(6, 5, 14, 13, kWhite);
             g.frame(6, 5, 14, 13, kBlue);
         }},
        {"Print",
         [](Canvas& g) {
             g.fill(4, 1, 11, 5, kWhite);
             g.frame(4, 1, 11, 5, kBlack);
             // The body is painted over the foot of the upper sheet, and the lower sheet over the
             // body, so the order of these fills decides what appears in front.
             g.fill(1, 6, 14, 11, kGrey);
             g.frame(1, 6, 14, 11, kBlack);
             g.fill(4, 10, 11, 14, kWhite);
             g.frame(4, 10, 11, 14, kBlack);
             g.dot(12, 8, kGreen);
         }},
        {"MarqueeSelect",
         [](Canvas& g) {
             g.frame(0, 0, 13, 10, kBlack, 2);
             arrow(g, 6, 4);
         }},
        {"LassoSelect",
         [](Canvas& g) {
             g.ellipse(8, 5, 7, 4, kBlack);
             g.line(4, 9, 3, 13, kBlack);
             g.line(3, 13, 6, 14, kBlack);
         }},
        {"Annotate",
         [](Canvas& g) {
             g.line(3, 12, 12, 3, kBlack);
             g.line(4, 13, 13, 4, kYellow);
             g.line(5, 13, 13, 5, kBlack);
             g.dot(2, 14, kBlack);
             g.line(0, 14, 6, 14, kRed);
         }},
        {"UNDO",
         [](Canvas& g) {
             g.ellipse(8, 8, 5, 4, kBlue);
             // Wipes rows 9 to 13 of the ellipse just drawn, leaving its upper arch. It must come
             // after the ellipse and before anything that is to stay in those rows.
             g.fill(3, 9, 13, 13, kMask);
             g.line(1, 5, 5, 5, kBlue);
             g.line(3, 3, 3, 8, kBlue);
             g.line(2, 4, 4, 6, kBlue);
         }},
        {"TAPSCLEARLAST",
         [](Canvas& g) {
             g.fill(6, 6, 8, 8, kBlack);
             g.line(2, 3, 12, 13, kRed);
             g.line(12, 3, 2, 13, kRed);
         }},
        {"TAPSTRAIL",
         [](Canvas& g) {
             // A dash of 1 draws every second pixel, which gives a dotted trail.
             g.line(1, 12, 7, 4, kGrey, 1);
             g.line(7, 4, 14, 10, kGrey, 1);
             for (const auto& [x, y] : {std::pair{1, 12}, std::pair{7, 4}, std::pair{14, 10}}) g.fill(x - 1, y - 1, x + 1, y + 1, kBlack);
         }},
        {"SKB",
         [](Canvas& g) {
             g.fill(0, 4, 15, 12, kGrey);
             g.frame(0, 4, 15, 12, kBlack);
             // Key dots in rows 6 and 8 at columns 2, 5, 8 and 11; the line below them is the
             // space bar.
             for (int y = 6; y <= 8; y += 2)
                 for (int x = 2; x <= 13; x += 3) g.dot(x, y, kWhite);
             g.line(4, 10, 11, 10, kWhite);
         }},
        {"ImpDLD",
         [](Canvas& g) {
             g.frame(1, 8, 14, 14, kBlack);
             g.line(7, 0, 7, 10, kGreen);
             g.line(8, 0, 8, 10, kGreen);
             g.line(4, 7, 7, 10, kGreen);
             g.line(11, 7, 8, 10, kGreen);
         }},
        {"USEGPS",
         [](Canvas& g) {
             g.ellipse(7, 7, 6, 6, kBlack);
             g.line(7, 0, 7, 14, kGrey);
             g.line(0, 7, 14, 7, kGrey);
             g.fill(6, 6, 8, 8, kRed);
         }},
        {"DISTANCEMEASURE",
         [](Canvas& g) {
             g.fill(0, 5, 15, 10, kYellow);
             g.frame(0, 5, 15, 10, kBlack);
             // Ruler ticks at every second column: those at 4, 8 and 12 reach row 8, the others
             // stop at row 7.
             for (int x = 2; x <= 14; x += 2) g.line(x, 5, x, x % 4 == 0 ? 8 : 7, kBlack);
         }},
    };
    return glyphs;
}

// The match is exact, including case: "Print" gives 4, "PRINT" gives -1.
int GlyphIndex(std::string_view function) {
    const auto& glyphs = Glyphs();
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        if (function == glyphs[i].first) return static_cast<int>(i);
    return -1;
}

// A bar of the configuration: its entries and its place in a set.
struct BarDef {
    const char* name;
    // Function names, or layout marks that begin with "!". Each name needs a row in Glyphs or
    // OtherFunctions, otherwise the button has no line under [Functions].
    std::vector<const char*> entries;
};

// A bar is described once here, however many sets list it.
const std::vector<BarDef>& Bars() {
    static const std::vector<BarDef> bars = {
        {"Navigate",
         {"ZOOMIN", "ZOOMOUT", "MarqueeZoom", "CopyView", "DISTANCEMEASURE", "!SEPARATOR", "Print", "ImpDLD"}},
        {"Select", {"MarqueeSelect", "LassoSelect", "Annotate"}},
        {"Edit", {"UNDO", "!SEPARATOR", "CurrentLayer", "!SEPARATOR", "TAPSCLEARLAST", "TAPSTRAIL", "!SEPARATOR", "SKB"}},
        {"GPSStatus", {"USEGPS", "GPSFix"}},
        {"Status", {"Msg", "Activity", "Scale", "TapsDistance"}},
        // The symbol palette: its edit button until its set-up adds symbols; each opening of a
        // document rewrites it.
        {"Symbols", {"EditSymbolPalette", "!SOFTBREAK"}},
    };
    return bars;
}

// The sets and their bars in order; the status bar is listed hidden, since the window's
// status row shows the status texts.
struct SetDef {
    const char* name;
    // These names must match those in Bars, because a set's text carries just the name and the
    // bar's own section holds the buttons.
    std::vector<const char*> bars;
};

const std::vector<SetDef>& Sets() {
    static const std::vector<SetDef> sets = {
        {"View.MainView", {"Navigate", "GPSStatus", "Status"}},
        {"Redline.MainView", {"Navigate", "Select", "Edit", "GPSStatus", "Status"}},
        {"Query.MainView", {"Navigate", "Select", "GPSStatus", "Status"}},
        {"Capture.MainView", {"Navigate", "Select", "Edit", "GPSStatus", "Status", "Symbols"}},
        {"SubView", {"Navigate", "Select"}},
    };
    return sets;
}

// The functions that are no glyph: the layer list and the status panels.
const std::vector<std::pair<const char*, const char*>>& OtherFunctions() {
    // The second text is written unchanged after "name=", so it must already be in the form the
    // [Functions] section uses.
    static const std::vector<std::pair<const char*, const char*>> functions = {
        {"CurrentLayer", "COMBO,XXXXXXXXXXXXXXXXXXXXXXXX,Current layer"},
        {"GPSFix", "DIP,/No GPS fix,GPS position"},
        {"Msg", "DIP,/!XXXXXXXXXXXXXXXXXXXXXXXX,Messages"},
        {"Activity", "DIP,/XX,Paging"},
        {"Scale", "DIP,/1:10000000,Scale"},
        {"TapsDistance", "DIP,/Dist: 100000.00,Distance of the taps"},
        // The palette's own icon set, whose first picture the application object gives.
        {"EditSymbolPalette", "PUSH,1/0,Edit symbol palette"},
    };
    return functions;
}

// A function without a tip gives an empty text, and its line then ends at the comma.
const char* Tip(std::string_view function) {
    static const std::pair<const char*, const char*> tips[] = {
        {"ZOOMIN", "Zoom in"},
        {"ZOOMOUT", "Zoom out"},
        {"MarqueeZoom", "Zoom to a rectangle"},
        {"CopyView", "Copy a rectangle of the view"},
        {"Print", "Print"},
        {"MarqueeSelect", "Select in a rectangle"},
        {"LassoSelect", "Select in a lasso"},
        {"Annotate", "Annotate"},
        {"UNDO", "Undo"},
        {"TAPSCLEARLAST", "Clear the last tap"},
        {"TAPSTRAIL", "Show the taps' trail"},
        {"SKB", "Soft keyboard"},
        {"ImpDLD", "Load the files under the view"},
        {"USEGPS", "Use GPS"},
        {"DISTANCEMEASURE", "Measure distances"},
    };
    for (const auto& [name, tip] : tips)
        if (function == name) return tip;
    return "";
}

// Push buttons act once; the others stay down while their mode lasts.
bool IsToggle(std::string_view function) {
    for (const char* toggle : {"MarqueeZoom", "CopyView", "MarqueeSelect", "LassoSelect", "Annotate", "TAPSTRAIL",
                               "USEGPS", "DISTANCEMEASURE"})
        if (function == toggle) return true;
    return false;
}

}  // namespace

int GlyphCount() { return static_cast<int>(Glyphs().size()); }

// The counts come from the tables' sizes, so they cannot drift from the lines that follow them.
// Typical results are "Bar0=Name=Navigate;Home=Top;Visible=Yes" and "MarqueeZoom=TOGGLE,0/2/,Zoom
// to a rectangle".
std::string DefaultBarsIni() {
    std::string text;
    const auto line = [&](const std::string& s) { text += s + "\r\n"; };
    for (const SetDef& set : Sets()) {
        line("[" + std::string(set.name) + ".Toolbars]");
        line("BarCount=" + std::to_string(set.bars.size()));
        for (std::size_t i = 0; i < set.bars.size(); ++i) {
            const std::string name = set.bars[i];
            const bool status = name == "Status";
            line("Bar" + std::to_string(i) + "=Name=" + name + ";Home=" + (status ? "Bottom" : "Top") +
                 ";Visible=" + (status ? "No" : "Yes"));
        }
    }
    for (const BarDef& bar : Bars()) {
        line("[Toolbar." + std::string(bar.name) + "]");
        // Separators and breaks count as buttons too: Edit has eight entries, three of them
        // separators.
        line("ButtonCount=" + std::to_string(bar.entries.size()));
        line("ButtonSize=24");
        line("BitmapWidth=" + std::to_string(kGlyphWidth));
        line("BitmapHeight=" + std::to_string(kGlyphHeight));
        for (std::size_t i = 0; i < bar.entries.size(); ++i) line("Button" + std::to_string(i) + "=" + bar.entries[i]);
    }
    line("[Functions]");
    line("IconSetCount=1");
    line("IconSet0=" + std::string(kBitmapFile) + "," + std::to_string(kGlyphWidth) + "," +
         std::to_string(kGlyphHeight));
    line("IconSet1=!SYMBOL_PALETTE");
    for (const auto& [name, painter] : Glyphs()) {
        (void)painter;
        line(std::string(name) + "=" + (IsToggle(name) ? "TOGGLE" : "PUSH") + ",0/" +
             std::to_string(GlyphIndex(name)) + "/," + Tip(name));
    }
    for (const auto& [name, definition] : OtherFunctions()) line(std::string(name) + "=" + definition);
    return text;
}

// The text goes first, so if the bitmap then fails, the new BARS.INI stays in the folder and the
// call still returns false. The error pointer may be null.
bool WriteDefaultToolbars(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path dir(folder);
    std::string reason;
    // Zero is success here, while writeBmpFile below returns true for success.
    if (platform::sys::replaceFileAtomically(dir / "BARS.INI", DefaultBarsIni(), &reason) != 0) {
        if (error) *error = "cannot write " + (dir / "BARS.INI").string() + ": " + reason;
        return false;
    }
    const int count = GlyphCount();
    // One row of glyphs side by side at 24 bits a pixel: 15 glyphs make a strip 240 pixels wide
    // and 15 high.
    gdi::Dib strip = gdi::blankDib(kGlyphWidth * count, kGlyphHeight, 24, {});
    for (int i = 0; i < count; ++i) {
        Canvas canvas;
        Glyphs()[static_cast<std::size_t>(i)].second(canvas);
        // Glyph i fills the columns from i * 16 to i * 16 + 15, so index 4 starts at column 64.
        for (int y = 0; y < kGlyphHeight; ++y)
            for (int x = 0; x < kGlyphWidth; ++x)
                gdi::putDibPixel(strip.row(y), i * kGlyphWidth + x, 24, canvas.at(x, y));
    }
    if (!gdi::writeBmpFile(dir / kBitmapFile, strip, &reason)) {
        if (error) *error = "cannot write " + (dir / kBitmapFile).string() + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace BARSGEN
