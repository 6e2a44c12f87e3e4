#include "core/view/CORESTR.h"

#include <array>
#include <utility>

#include "platform/gdi/dib.h"
#include "platform/win/resources.h"

namespace win = platform::win;

namespace {

namespace gdi = platform::gdi;

void AddFillPatterns(win::ResourceTable& table) {
    for (const EnginePattern& pattern : EngineFillPatterns()) table.bitmaps[pattern.id] = gdi::packedPatternDib(pattern.ink);
}

// ---- The tap cursors: 16 x 16 black figures with a white rim ----

constexpr int CURSOR_SIZE = 16;

struct CursorCanvas {
    bool ink[CURSOR_SIZE][CURSOR_SIZE]{};
    void Set(int x, int y) {
        if (x >= 0 && y >= 0 && x < CURSOR_SIZE && y < CURSOR_SIZE) ink[y][x] = true;
    }
    // A cross of lines through (cx, cy), reaching r each way, with a gap round the middle.
    void Cross(int cx, int cy, int r, int gap) {
        for (int d = gap + 1; d <= r; ++d) Set(cx - d, cy), Set(cx + d, cy), Set(cx, cy - d), Set(cx, cy + d);
    }
    void Box(int left, int top, int right, int bottom) {
        for (int x = left; x <= right; ++x) Set(x, top), Set(x, bottom);
        for (int y = top; y <= bottom; ++y) Set(left, y), Set(right, y);
    }
    void Ring(int cx, int cy, int r) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                const int d = x * x + y * y;
                if (d >= r * r - r && d <= r * r + r) Set(cx + x, cy + y);
            }
    }
};

// A one-bit picture (black and white) of the cells for which pick holds, white where it
// holds when white is set.
template <class Pick>
std::vector<std::uint8_t> CursorPlane(Pick pick) {
    gdi::Dib dib;
    dib.header.biWidth = CURSOR_SIZE;
    dib.header.biHeight = -CURSOR_SIZE;
    dib.header.biBitCount = 1;
    dib.colours = {gdi::RGB(0, 0, 0), gdi::RGB(255, 255, 255)};
    dib.bits.assign(dib.rowBytes() * CURSOR_SIZE, 0);
    for (int y = 0; y < CURSOR_SIZE; ++y)
        for (int x = 0; x < CURSOR_SIZE; ++x)
            if (pick(x, y)) dib.row(y)[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return gdi::packedDib(dib);
}

win::CursorResource TapCursor(const CursorCanvas& c, int hotX, int hotY) {
    auto inked = [&](int x, int y) { return x >= 0 && y >= 0 && x < CURSOR_SIZE && y < CURSOR_SIZE && c.ink[y][x]; };
    auto rim = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (inked(x + dx, y + dy)) return true;
        return false;
    };
    win::CursorResource cursor;
    cursor.hotX = hotX;
    cursor.hotY = hotY;
    // Ink black on its white rim; the mask lets through everything off the rim.
    cursor.picture = CursorPlane([&](int x, int y) { return !inked(x, y); });
    cursor.mask = CursorPlane([&](int x, int y) { return !rim(x, y); });
    return cursor;
}

// The cursors a host asks for by answering a Tap; their numbers are what hosts send.
void AddTapCursors(win::ResourceTable& table) {
    auto add = [&](std::uint16_t id, int hot, auto draw) {
        CursorCanvas c;
        draw(c);
        table.cursors[id] = TapCursor(c, hot, hot);
    };
    add(110, 7, [](CursorCanvas& c) { c.Cross(7, 7, 7, 1); });
    add(105, 7, [](CursorCanvas& c) {
        c.Cross(7, 7, 7, 2);
        c.Box(5, 5, 9, 9);
    });
    add(106, 7, [](CursorCanvas& c) {
        c.Cross(7, 7, 7, 0);
        c.Ring(7, 7, 4);
    });
    add(108, 7, [](CursorCanvas& c) {
        c.Cross(7, 7, 7, -1);
        for (int d = 1; d <= 2; ++d)
            c.Set(7 - d, d), c.Set(7 + d, d), c.Set(7 - d, 14 - d), c.Set(7 + d, 14 - d),
                c.Set(d, 7 - d), c.Set(d, 7 + d), c.Set(14 - d, 7 - d), c.Set(14 - d, 7 + d);
    });
    add(109, 7, [](CursorCanvas& c) {
        for (int d = 1; d <= 6; ++d) c.Set(7 - d, 7 - d), c.Set(7 + d, 7 - d), c.Set(7 - d, 7 + d), c.Set(7 + d, 7 + d);
    });
    add(120, 7, [](CursorCanvas& c) {
        c.Box(2, 2, 12, 12);
        c.Set(7, 7);
    });
    add(111, 7, [](CursorCanvas& c) {
        for (int d = 0; d <= 6; ++d) c.Set(7 - d, 1 + d), c.Set(7 + d, 1 + d), c.Set(7 - d, 13 - d), c.Set(7 + d, 13 - d);
    });
    add(104, 5, [](CursorCanvas& c) {
        c.Cross(5, 5, 5, 1);
        for (int d = -2; d <= 2; ++d) c.Set(12 + d, 12), c.Set(12, 12 + d);
    });
    add(126, 5, [](CursorCanvas& c) {
        c.Cross(5, 5, 5, 1);
        for (int d = -2; d <= 2; ++d) c.Set(12 + d, 12);
    });
    add(128, 7, [](CursorCanvas& c) { c.Ring(7, 7, 6); });
    add(129, 7, [](CursorCanvas& c) {
        c.Ring(7, 7, 6);
        c.Box(6, 6, 8, 8);
    });
}

win::ResourceTable EngineTable() {
    win::ResourceTable table;
    table.strings = {
        {512, "Invalid object"},
        {513, "Interrupted"},
        {10000, "These are human-readable names for actions, typically for the undo managers use"},
        {10001, "Unnamed Action"},
        {10002, "Freehand Drawing"},
        {10003, "Load File"},
        {10004, "Structure"},
        {10100, "Zoom"},
        {10101, "Pan"},
        {10102, "Move Node"},
        {10103, "Move Feature"},
        {10104, "Rotate Feature"},
        {10200, "Create Feature"},
        {10201, "Delete Feature"},
        {10202, "Delete Features"},
        {10203, "Reassign Feature"},
        {10204, "Feature Change"},
        {10205, "Copy Feature"},
        {10206, "Copy Features"},
        {10207, "Scale Features"},
        {10208, "Rotate Features"},
        {10209, "Scale/Rotate Features"},
        {10210, "Open Features"},
        {10211, "Close Features"},
        {10212, "V. Flip Features"},
        {10213, "H. Flip Features"},
        {10214, "Reflect Features"},
        {10215, "Move Features"},
        {10216, "Filter Features"},
        {10217, "Convert To Open Rects."},
        {10218, "Convert To Closed Rects."},
        {10219, "Convert To Circles"},
        {10220, "Convert To Arcs"},
        {10221, "Convert To Polylines"},
        {10222, "Reverse Feature"},
        {10223, "Transform Features"},
        {10224, "Insert Template"},
        {10225, "Convert to Polygons"},
        {10300, "Create Tap"},
        {10301, "Delete Tap"},
        {10302, "Join Taps"},
        {10303, "Create Curve"},
        {10304, "Create Circle"},
        {10305, "Create Arc"},
        {10306, "Split Line"},
        {10307, "Merge Lines"},
        {10308, "Create Symbol"},
        {10309, "Join/Merge"},
        {10310, "Curve/Merge"},
        {10311, "Delete Part"},
        {10312, "Square Feature"},
        {10313, "Part Square"},
        {10314, "Insert Point(s)"},
        {10315, "Join/Insert"},
        {10316, "Curve/Insert"},
        {10317, "Jut/Recess Insert"},
        {10318, "Jut/Recess Add"},
        {10319, "Create Circular Arc"},
        {10320, "Delete Point(s)"},
        {10321, "Align Raster"},
        {10400, "Create Text"},
        {10401, "Create Rectangle"},
        {10402, "Create Parallel"},
        {10403, "Plus Measurement"},
        {10404, "Chain/Offset"},
        {10405, "Divide Line"},
        {10406, "Extend/Cutback"},
        {10407, "Add Grid Parallel"},
        {10408, "Add Grid Perpendicular"},
        {10409, "Clear Grid"},
        {10410, "Change Grid Extent"},
        {10411, "Create dimension"},
        {10412, "Delete dimension"},
        {10413, "Delete all dimensions"},
        {10414, "Set dimension target"},
        {10415, "Temporary Transaction"},
        {10416, "Data Object 1.0"},
        {10417, "Split Polygon"},
        {10418, "Create Polygon"},
        {10419, "Add Polygon Hole"},
        {10420, "Delete Polygon Hole"},
        {10421, "NTPolygon Union"},
        {10422, "NTPolygon Subtract"},
        {10423, "NTPolygon Intersect"},
        {10424, "NTPolygon XOR"},
        {10425, "Convert Feature to NT Polygon"},
        {10426, "Rationalise Polygons"},
    };
    AddFillPatterns(table);
    AddTapCursors(table);
    return table;
}

// Registered while the module is loaded. A second copy of the engine in the process (a
// plug-in linking it statically) finds the name taken and reads the first one's table.
const win::ModuleResources s_Resources(CORE_MODULE_NAME, EngineTable());

}  // namespace

const std::vector<EnginePattern>& EngineFillPatterns() {
    // Rows top to bottom, a set bit inked.
    static const std::vector<EnginePattern> patterns = {
        {133, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},  // diagonal down
        {134, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},  // diagonal cross
        {135, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},  // diagonal up
        {136, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},  // vertical
        {137, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // solid
        {138, {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},  // cross
        {140, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},  // horizontal
        {151, {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}},  // sparse dots
        {152, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},  // dots
        {153, {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33}},  // coarse checks
        {154, {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}},  // bricks
        {155, {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81}},  // wide diagonal up
        {156, {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81}},  // wide diagonal down
        {157, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},  // thick horizontal
        {158, {0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0}},  // thick vertical
        {160, {0xF0, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00}},  // dashed horizontal
        {161, {0x80, 0x80, 0x80, 0x80, 0x08, 0x08, 0x08, 0x08}},  // dashed vertical
        {162, {0x10, 0x28, 0x44, 0x82, 0x44, 0x28, 0x10, 0x00}},  // diamonds
        {163, {0x81, 0x42, 0x24, 0x18, 0x00, 0x00, 0x00, 0x00}},  // zigzag
        {164, {0x10, 0x10, 0x7C, 0x10, 0x10, 0x00, 0x00, 0x00}},  // plus signs
        {165, {0xF0, 0x90, 0x90, 0xF0, 0x00, 0x00, 0x00, 0x00}},  // small squares
        {166, {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},  // fine grid
        {167, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}},  // fine horizontal
        {168, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},  // fine vertical
        {169, {0xAA, 0x00, 0x55, 0x00, 0xAA, 0x00, 0x55, 0x00}},  // quarter stipple
        {170, {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}},  // three-quarter stipple
        {171, {0x3C, 0x42, 0x81, 0x81, 0x81, 0x81, 0x42, 0x3C}},  // rings
        {172, {0x80, 0xC0, 0xA0, 0x90, 0x88, 0x84, 0x82, 0xFF}},  // triangles
        {173, {0x0C, 0x12, 0x21, 0xC0, 0x00, 0x00, 0x00, 0x00}},  // waves
        {174, {0x88, 0x50, 0x20, 0x50, 0x88, 0x00, 0x00, 0x00}},  // small crosses
        {175, {0x80, 0x80, 0x41, 0x3E, 0x08, 0x08, 0x14, 0xE3}},  // scales
        {177, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},  // half stipple
    };
    return patterns;
}

std::uint32_t GetCoreResources() {
    const win::HINSTANCE own = s_Resources.handle();
    return own ? own : win::GetModuleHandle(CORE_MODULE_NAME);
}

std::string LoadCoreString(std::int32_t id) {
    if (id <= 0) return {};
    char buffer[CORE_STRING_BUFFER];
    const int length = win::LoadString(GetCoreResources(), static_cast<unsigned>(id), buffer, CORE_STRING_BUFFER);
    if (length <= 0 || length >= CORE_STRING_BUFFER - 1) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}
