/*
 * Checks that pictures recorded through gdi::CreateEnhMetaFile survive a trip through their bytes
 * and draw the same pixels as direct drawing, and that malformed bytes are refused. A Scene is a
 * drawing callable run against a plain canvas or a recording context; recordThroughBytes turns it
 * into a parsed handle, which a test plays into a Canvas and compares as a text grid, an image or
 * both. Hand-built byte vectors supply records no scene draws. Later tests also bound
 * raster().asked, so that huge figures stay cheap. Two printer tests check device capabilities and
 * the default printer.
 */
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/printer.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/syscolours.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/ini/ini.h"
#include "platform/win/display.h"

namespace gdi = platform::gdi;
using namespace gdi_testing;

namespace {

// The literal coordinates in scenes() are written for this size. Playback at 1:1 needs the
// recorded frame, the canvas and the target rectangle to agree on it; another ratio would scale
// the picture.
constexpr int kW = 64;
constexpr int kH = 48;

// The frame in 0.01 mm of the screen that covers width x height pixels from the origin.
gdi::RectL screenFrame(int width, int height) {
    auto screen = gdi::DeviceContext::display();
    // Multiplying by 100.0 turns millimetres into hundredths and makes the division floating
    // point, so the result is rounded once and not truncated. On a screen of 1000 pixels across
    // 100 mm, 16 pixels give 16 * 100 * 100 / 1000 = 160.
    const auto mm = [](int px, int size, int res) {
        return static_cast<int>(std::lround(px * size * 100.0 / res));
    };
    return {0, 0, mm(width, screen->GetDeviceCaps(gdi::HORZSIZE), screen->GetDeviceCaps(gdi::HORZRES)),
            mm(height, screen->GetDeviceCaps(gdi::VERTSIZE), screen->GetDeviceCaps(gdi::VERTRES))};
}

using Scene = std::function<void(gdi::DeviceContext&)>;

// Records a scene, takes it through its bytes and back, and answers the parsed handle.
gdi::Handle recordThroughBytes(const Scene& scene, int width = kW, int height = kH) {
    // Width and height set the frame and do not clip the scene: a recording's clip box is the
    // whole reference device. The caller owns the returned handle and frees it with
    // DeleteEnhMetaFile.
    const gdi::RectL frame = screenFrame(width, height);
    auto rec = gdi::CreateEnhMetaFile(nullptr, &frame, "Test\0Scene\0\0");
    scene(*rec);
    const gdi::Handle recorded = gdi::CloseEnhMetaFile(std::move(rec));
    // A null buffer asks for the size alone; the second call must then report that same size for a
    // full copy.
    const std::uint32_t size = gdi::GetEnhMetaFileBits(recorded, 0, nullptr);
    std::vector<std::uint8_t> bytes(size);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a handle.
    EXPECT_EQ(gdi::GetEnhMetaFileBits(recorded, size, bytes.data()), size);
    // The recording is deleted before its bytes are parsed, so whatever is played later can come
    // from the bytes alone.
    gdi::DeleteEnhMetaFile(recorded);
    return gdi::SetEnhMetaFileBits(size, bytes.data());
}

// Pixels are written straight into the bitmap's image, past any device context, so no mapping,
// clip or raster operation touches them. The mono callers here answer only kBlack or kWhite. The
// caller owns the bitmap.
gdi::Handle makeBitmap(int w, int h, bool mono, const std::function<gdi::Colour(int, int)>& colour) {
    const gdi::Handle b = mono ? gdi::CreateBitmap(w, h, 1, 1, nullptr) : gdi::CreateCompatibleBitmap(nullptr, w, h);
    auto o = gdi::objectAs<gdi::BitmapObject>(b, gdi::OBJ_BITMAP);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const gdi::Colour c = colour(x, y);
            qimage(o->image).setPixel(x, y, qRgb(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)));
        }
    return b;
}

gdi::Handle checkerPatternBrush() {
    // Gives diagonal bands two pixels wide: x + y of 0 or 1 is black, 2 or 3 is white, 4 or 5
    // black again. The period of 4 divides the 8 pixel tile, so the bands join across tile edges.
    const gdi::Handle bits = makeBitmap(8, 8, true, [](int x, int y) { return ((x + y) & 2) ? kWhite : kBlack; });
    const gdi::Handle brush = gdi::CreatePatternBrush(bits);
    // The brush is drawn with after its bitmap is gone, so it has to keep the pixels itself.
    gdi::DeleteObject(bits);
    return brush;
}

// Objects made for a scene, freed after it.
struct Objects {
    // Handles are deleted in the order they were added when the scope ends. A scene therefore
    // selects stock objects back, or drops the context that holds a bitmap, before its Objects
    // goes.
    std::vector<gdi::Handle> handles;
    gdi::Handle add(gdi::Handle h) {
        handles.push_back(h);
        return h;
    }
    ~Objects() {
        for (gdi::Handle h : handles) gdi::DeleteObject(h);
    }
};

struct SceneCase {
    const char* name;
    Scene draw;
};

// The order matters: sampleBytes() takes the bitmap scene by its index, 3. Each draw creates and
// frees its own objects, because the same callable runs once against a canvas and once more
// against a recording.
std::vector<SceneCase> scenes() {
    return {
        {"lines and figures",
         [](gdi::DeviceContext& dc) {
             Objects o;
             dc.SelectObject(o.add(gdi::CreatePen(gdi::PS_DASH, 1, kRed)));
             // With an opaque background the gaps of the dashed line are painted in the background
             // colour, so both the pen and the background colour have to survive the recording.
             dc.SetBkMode(gdi::OPAQUE);
             dc.SetBkColor(gdi::RGB(0, 200, 0));
             dc.MoveToEx(2, 2, nullptr);
             dc.LineTo(60, 40);
             dc.SelectObject(o.add(gdi::CreatePen(gdi::PS_SOLID, 3, gdi::RGB(0, 0, 255))));
             dc.SelectObject(o.add(gdi::CreateHatchBrush(gdi::HS_DIAGCROSS, kBlack)));
             dc.Rectangle(5, 5, 30, 25);
             dc.SetBkMode(gdi::TRANSPARENT);
             dc.Ellipse(20, 10, 58, 44);
             // XOR makes the star's pixels depend on what is already there, so a figure missing or
             // out of order beneath it shows up in the comparison.
             dc.SetROP2(gdi::R2_XORPEN);
             const gdi::PointL star[] = {{32, 2}, {44, 40}, {10, 16}, {54, 16}, {20, 40}};
             // The five points make a star whose edges cross. Winding fill also fills the pentagon
             // in its middle, which alternate fill would leave empty, so a lost fill mode is
             // visible.
             dc.SetPolyFillMode(gdi::WINDING);
             dc.Polygon(star, 5);
             dc.SetROP2(gdi::R2_COPYPEN);
             dc.SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
             const gdi::PointL zig[] = {{1, 46}, {10, 30}, {20, 46}, {30, 30}};
             dc.Polyline(zig, 4);
             // The box is centred on (46, 16) and the two points lie due east and due west of it.
             // Arcs run counterclockwise, so this draws the upper half.
             dc.Arc(30, 2, 62, 30, 62, 16, 30, 16);
             dc.SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
             dc.SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
             dc.SetPixel(63, 0, kRed);
             dc.DrawFocusRect({40, 30, 60, 46});
         }},
        {"state, mapping and clips",
         [](gdi::DeviceContext& dc) {
             Objects o;
             dc.SelectObject(o.add(gdi::CreateSolidBrush(kGrey)));
             // The grey brush is selected before the save and stays selected after the restore;
             // the mapping and both clip changes made in between are undone.
             const int saved = dc.SaveDC();
             dc.SetMapMode(gdi::MM_ANISOTROPIC);
             dc.SetWindowExtEx(100, 100, nullptr);
             // The negative height and the origin at the bottom make y grow upwards: logical (0,
             // 0) lands at device (0, 48), and (100, 100) at 100 * 64 / 100 = 64 across and 48 -
             // 48 = 0 down.
             dc.SetViewportExtEx(kW, -kH, nullptr);
             dc.SetViewportOrgEx(0, kH, nullptr);
             dc.IntersectClipRect(10, 10, 90, 90);
             dc.ExcludeClipRect(40, 40, 60, 60);
             dc.Rectangle(0, 0, 100, 100);
             dc.RestoreDC(saved);
             // The region is in device pixels while the ellipse below is in logical units. They
             // agree here because RestoreDC has brought the 1:1 mapping back.
             const gdi::Handle region = o.add(gdi::CreateRectRgn(50, 0, 64, 20));
             dc.SelectClipRgn(region);
             dc.SelectObject(o.add(gdi::CreatePen(gdi::PS_SOLID, 5, kRed)));
             dc.Ellipse(40, -10, 70, 30);
             dc.SelectClipRgn(0);
             dc.SetBrushOrgEx(3, 5, nullptr);
             dc.SelectObject(o.add(checkerPatternBrush()));
             // A monochrome pattern brush paints its black bits in the text colour and its white
             // bits in the background colour, so this has to come before PatBlt.
             dc.SetTextColor(gdi::RGB(0, 0, 255));
             dc.PatBlt(0, 30, 30, 18, gdi::PATCOPY);
             // A system colour index plus one stands in for a brush handle, so the recording has
             // to carry a brush that no Create call made.
             dc.FillRect({30, 36, 50, 46}, gdi::COLOR_HIGHLIGHT + 1);
             dc.FrameRect({2, 2, 20, 20}, o.add(gdi::CreateSolidBrush(kRed)));
             gdi::RectL edge{44, 22, 62, 34};
             dc.DrawEdge(&edge, gdi::EDGE_RAISED, gdi::BF_RECT);
             dc.SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
             dc.SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
         }},
        {"text",
         [](gdi::DeviceContext& dc) {
             Objects o;
             gdi::LogFont lf;
             lf.lfHeight = -12;
             lf.lfFaceName = "Arial";
             const gdi::Handle font = o.add(gdi::CreateFontIndirect(lf));
             // Escapement is in tenths of a degree, so 900 turns the text by 90 degrees and "up"
             // climbs from its starting point. The negative height above asks for a character
             // height, the positive one here for a cell height.
             lf.lfEscapement = 900;
             lf.lfHeight = 11;
             lf.lfWeight = 700;
             const gdi::Handle turned = o.add(gdi::CreateFontIndirect(lf));
             dc.SelectObject(font);
             dc.SetTextColor(kRed);
             dc.SetBkColor(kGrey);
             dc.TextOut(1, 1, "Map é");
             // With this alignment TextOut ignores its own coordinates and writes from the current
             // position, then moves it. "cd" therefore lands directly after "ab", and playback has
             // to keep that position between records.
             dc.SetTextAlign(gdi::TA_UPDATECP);
             dc.MoveToEx(2, 16, nullptr);
             dc.TextOut(0, 0, "ab");
             dc.TextOut(0, 0, "cd");
             dc.SetTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
             dc.SetBkMode(gdi::TRANSPARENT);
             // Spreads 6 extra pixels over 1 break character. "a b" holds a single space, which
             // takes all 6.
             dc.SetTextJustification(6, 1);
             dc.TextOut(2, 30, "a b");
             // Explicit advances replace the font's own: the characters start at 30, 39 and 42,
             // and the last advance ends at 49, just inside the box that ends at 50.
             const int dx[] = {9, 3, 7};
             const gdi::RectL box{30, 28, 50, 40};
             dc.ExtTextOut(30, 28, gdi::ETO_OPAQUE | gdi::ETO_CLIPPED, &box, "xyz", dx);
             dc.SelectObject(turned);
             dc.TextOut(52, 46, "up");
             dc.SelectObject(font);
             const gdi::RectL r{30, 0, 64, 20};
             // The ampersand is a prefix that underlines the G, and the newline starts a second
             // line, centred on its own.
             dc.DrawText("&Go\nOn", &r, gdi::DT_CENTER);
             dc.DrawState("Off", 0, 2, 36, 0, 0, gdi::DST_TEXT | gdi::DSS_DISABLED);
             dc.SelectObject(gdi::GetStockObject(gdi::SYSTEM_FONT));
         }},
        {"bitmaps and the two idioms",
         [](gdi::DeviceContext& dc) {
             Objects o;
             auto src = gdi::DeviceContext::memory();
             const gdi::Handle colours = o.add(makeBitmap(20, 12, false, [](int x, int y) {
                 return gdi::RGB(x * 12, y * 20, (x * y) & 0xFF);
             }));
             src->SelectObject(colours);
             dc.BitBlt(2, 2, 20, 12, src.get(), 0, 0, gdi::SRCCOPY);
             // Reaching beyond the source reads nothing there.
             dc.BitBlt(40, 2, 20, 12, src.get(), 8, 4, gdi::SRCCOPY);
             // The negative height mirrors the picture: it is drawn upside down, reaching upwards
             // from row 44 over 20 rows, and combined by XOR with what is there.
             dc.StretchBlt(2, 44, 30, -20, src.get(), 0, 0, 20, 12, gdi::SRCINVERT);
             src->SelectObject(gdi::GetStockObject(gdi::DEFAULT_PALETTE));  // no effect
             auto mono = gdi::DeviceContext::memory();
             const gdi::Handle bits = o.add(makeBitmap(10, 10, true, [](int x, int y) {
                 return ((x ^ y) & 1) ? kWhite : kBlack;
             }));
             mono->SelectObject(bits);
             dc.SetTextColor(gdi::RGB(0, 0, 255));
             // In a blit from a monochrome source, black pixels take the destination's text colour
             // and white ones its background colour. Both are set before the blit, or it would use
             // the colours left from earlier.
             dc.SetBkColor(gdi::RGB(255, 255, 0));
             dc.BitBlt(34, 20, 10, 10, mono.get(), 0, 0, gdi::SRCAND);
             // Black marks where the picture shows, so only the triangle with x + y below 10 is
             // drawn. Mask (10 x 10), picture (20 x 12) and target (16 x 22) differ in size, so
             // both sources are stretched.
             const gdi::Handle mask = o.add(makeBitmap(10, 10, true, [](int x, int y) {
                 return x + y < 10 ? kBlack : kWhite;
             }));
             dc.drawMaskedBitmap({46, 24, 62, 46}, colours, mask);
             const gdi::Handle pattern = o.add(checkerPatternBrush());
             const gdi::PointL tri[] = {{30, 30}, {60, 47}, {20, 47}};
             // One entry per polygon, giving its number of points; the entries together have to
             // account for the points passed.
             const int counts[] = {3};
             dc.fillTransparentPattern(tri, counts, 1, pattern, kRed);
             // The contexts are dropped while the bitmaps selected into them still exist; the
             // Objects destructor deletes those bitmaps afterwards.
             src.reset();
             mono.reset();
         }},
    };
}

TEST(Metafile, PlaysBackThroughItsBytesAsDrawnDirectly) {
    for (const auto& scene : scenes()) {
        SCOPED_TRACE(scene.name);
        Canvas direct(kW, kH);
        // Both canvases start from the same varied background. Raster operations that read the
        // destination then give telling results, and pixels the scene should leave alone are
        // compared too.
        paintVaried(*direct.dc);
        scene.draw(*direct.dc);

        const gdi::Handle mf = recordThroughBytes(scene.draw);
        ASSERT_NE(mf, 0);
        Canvas played(kW, kH);
        paintVaried(*played.dc);
        const gdi::RectL rect{0, 0, kW, kH};
        ASSERT_TRUE(played->PlayEnhMetaFile(mf, &rect));
        // The grid gives a readable difference on failure; the image comparison after it is exact,
        // pixel by pixel.
        EXPECT_EQ(grid(*played.dc), grid(*direct.dc));
        EXPECT_TRUE(qimage(played->surface()) == qimage(direct->surface()));

        // Played into another recording, it records the same drawing again.
        const gdi::Handle again = recordThroughBytes([&](gdi::DeviceContext& dc) { dc.PlayEnhMetaFile(mf, &rect); });
        ASSERT_NE(again, 0);
        Canvas replayed(kW, kH);
        paintVaried(*replayed.dc);
        ASSERT_TRUE(replayed->PlayEnhMetaFile(again, &rect));
        EXPECT_TRUE(qimage(replayed->surface()) == qimage(direct->surface()));
        // This handle came from playing mf into a recording, so mf had to live until that
        // recording was closed. Its own playback works from its own bytes.
        gdi::DeleteEnhMetaFile(again);
        gdi::DeleteEnhMetaFile(mf);
    }
}

// Played into a rectangle twice the frame, a figure is drawn as at twice the scale: the
// geometry and the pen's width both double.
TEST(Metafile, StretchedPlaybackScalesGeometryAndPens) {
    const Scene scene = [](gdi::DeviceContext& dc) {
        const gdi::Handle pen = gdi::CreatePen(gdi::PS_SOLID, 2, kBlack);
        dc.SelectObject(pen);
        dc.SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
        dc.Rectangle(2, 2, 14, 10);
        dc.MoveToEx(0, 11, nullptr);
        dc.LineTo(16, 11);
        dc.SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
        // The pen is deleted before the recording is closed, so the pen's description has to
        // travel inside the recording.
        gdi::DeleteObject(pen);
    };
    // A screen of 0.1 mm pixels, so the frame is exactly 16 x 12 pixels.
    auto previous = platform::win::installDisplaySource(
        std::make_unique<platform::win::FixedDisplay>(platform::win::DisplayProfile{1000, 1000, 254, 254, 0}));
    const gdi::Handle mf = recordThroughBytes(scene, 16, 12);
    // The earlier display source goes back as soon as the frame is recorded. Playback then works
    // from the frame held in the bytes, not from the screen it was measured on.
    platform::win::installDisplaySource(std::move(previous));
    for (const int factor : {2, 3}) {
        SCOPED_TRACE(factor);
        Canvas direct(16 * factor, 12 * factor);
        // One logical unit becomes factor device pixels on both axes, which is the scaling the
        // target rectangle asks of the playback. At factor 2 the rectangle's corner (2, 2) goes to
        // (4, 4).
        direct->SetMapMode(gdi::MM_ANISOTROPIC);
        direct->SetWindowExtEx(1, 1, nullptr);
        direct->SetViewportExtEx(factor, factor, nullptr);
        scene(*direct.dc);
        Canvas played(16 * factor, 12 * factor);
        const gdi::RectL rect{0, 0, 16 * factor, 12 * factor};
        ASSERT_TRUE(played->PlayEnhMetaFile(mf, &rect));
        EXPECT_EQ(grid(*played.dc), grid(*direct.dc));
    }
    // The wide line is 2 pixels thick at 1:1, so 4 at 2:1.
    Canvas twice(32, 24);
    const gdi::RectL rect{0, 0, 32, 24};
    twice->PlayEnhMetaFile(mf, &rect);
    int thick = 0;
    // Column 1 crosses only the horizontal line. The rectangle's left edge lies at 2 * 2 = 4 with
    // a pen 4 wide, so it starts at column 2. The line is centred on 11 * 2 = 22, which leaves
    // room for its 4 rows within 24.
    for (int y = 0; y < 24; ++y) thick += twice->GetPixel(1, y) == kBlack;
    EXPECT_EQ(thick, 4);
    gdi::DeleteEnhMetaFile(mf);
}

// Whatever the recording does with its clip, playback stays inside the caller's clip, and a
// recorded clip narrows it further. The caller's state is as it was afterwards.
TEST(Metafile, PlaybackNeverLeavesTheCallersClip) {
    const Scene scene = [](gdi::DeviceContext& dc) {
        const gdi::Handle red = gdi::CreateSolidBrush(kRed);
        // Removing the clip, and then selecting one far larger than the picture, are the two ways
        // a recording might widen its clip. Each is followed by a red fill that would show outside
        // the caller's clip.
        dc.SelectClipRgn(0);
        dc.FillRect({0, 0, 20, 20}, red);
        const gdi::Handle wide = gdi::CreateRectRgn(-100, -100, 100, 100);
        dc.SelectClipRgn(wide);
        dc.FillRect({0, 0, 20, 20}, red);
        dc.IntersectClipRect(15, 0, 20, 20);  // narrows: the black fill only right of 15
        dc.FillRect({0, 0, 20, 20}, gdi::COLOR_WINDOWTEXT + 1);
        gdi::DeleteObject(wide);
        gdi::DeleteObject(red);
    };
    const gdi::Handle mf = recordThroughBytes(scene, 20, 20);
    Canvas c(20, 20);
    c->IntersectClipRect(5, 5, 18, 15);
    // No figure uses this grey pen. It is a marker, checked after playback to show that the
    // caller's selection came back.
    const gdi::Handle pen = gdi::CreatePen(gdi::PS_SOLID, 1, kGrey);
    c->SelectObject(pen);
    const gdi::RectL rect{0, 0, 20, 20};
    ASSERT_TRUE(c->PlayEnhMetaFile(mf, &rect));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The caller's clip is 5 to 18 across and 5 to 15 down, with right and bottom
            // excluded. The recorded clip starts at 15, so black is expected in columns 15 to 17
            // only, and red in 5 to 14.
            const gdi::Colour want = x < 5 || x >= 18 || y < 5 || y >= 15 ? kWhite : x >= 15 ? kBlack : kRed;
            const QRgb v = qimage(c->surface()).pixel(x, y);
            ASSERT_EQ(gdi::RGB(qRed(v), qGreen(v), qBlue(v)), want) << x << "," << y;
        }
    gdi::RectL box;
    c->GetClipBox(&box);
    EXPECT_EQ(box, (gdi::RectL{5, 5, 18, 15}));
    EXPECT_EQ(c->GetCurrentObject(gdi::OBJ_PEN), pen);
    EXPECT_EQ(c->GetMapMode(), gdi::MM_TEXT);
    c->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
    gdi::DeleteObject(pen);
    gdi::DeleteEnhMetaFile(mf);
}

// Index 3 is the bitmap scene, so the sample holds image data as well as drawing records. The
// tests below cut it short or damage it.
std::vector<std::uint8_t> sampleBytes() {
    const gdi::Handle mf = recordThroughBytes(scenes()[3].draw);
    std::vector<std::uint8_t> bytes(gdi::GetEnhMetaFileBits(mf, 0, nullptr));
    gdi::GetEnhMetaFileBits(mf, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    gdi::DeleteEnhMetaFile(mf);
    return bytes;
}

TEST(Metafile, TruncatedBytesAreRefused) {
    const auto bytes = sampleBytes();
    // The whole sample has to parse first; otherwise the refusals in the loop would prove nothing
    // about length.
    ASSERT_TRUE(gdi::Metafile::parse(bytes));
    // Tries each strict prefix, the empty one included, so a cut inside a count, a value or an
    // image has to be noticed as well as one between records.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        ASSERT_FALSE(gdi::Metafile::parse({bytes.data(), n})) << n;
}

void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    // Lowest byte first, the order metafileByHand writes. It overwrites in place, so at + 4 must
    // not pass the end of b.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A metafile of one record, written by hand: op, the values, then no text, object or image.
// A metafile's bytes written by hand: the signature, the twelve header fields (frame,
// bounds and the reference device's sizes), the records and no description.
using HandRecords = std::vector<std::pair<std::uint16_t, std::vector<std::int32_t>>>;
std::vector<std::uint8_t> metafileByHand(const std::array<std::uint32_t, 12>& header, const HandRecords& records) {
    // The signature takes 8 bytes, the header 12 * 4 = 48, the description length 4 and the record
    // count 4. The records therefore begin at byte 64, and the count sits at byte 60.
    std::vector<std::uint8_t> b = {'O', 'R', 'B', 'M', 'E', 'T', 'A', '1'};
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (std::uint32_t v : header) u32(v);
    u32(0);  // description
    u32(static_cast<std::uint32_t>(records.size()));
    for (const auto& [op, values] : records) {
        // A record is a two-byte op, low byte first, then the number of values, the values, a zero
        // text length and one zero byte each for no object and no image.
        b.push_back(op & 0xFF);
        b.push_back(op >> 8);
        u32(static_cast<std::uint32_t>(values.size()));
        for (std::int32_t v : values) u32(static_cast<std::uint32_t>(v));
        u32(0);
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

std::vector<std::uint8_t> oneRecord(std::uint16_t op, const std::vector<std::int32_t>& values) {
    // The frame is 1000 hundredths of a millimetre square and the device 100 pixels over 10 mm, so
    // the picture covers the device exactly, at 10 hundredths a pixel.
    return metafileByHand({0, 0, 1000, 1000, 0, 0, 0, 0, 100, 100, 10, 10}, {{op, values}});
}

TEST(Metafile, HostileBytesAreRefused) {
    std::vector<std::int32_t> state(21, 1);  // every field 1 is a valid state
    auto badRop = state;
    // Raster operation codes run from 1 to 16, so 17 is the first value past the end.
    badRop[0] = 17;
    auto zeroExtent = state;
    // An extent is divided by when coordinates are mapped, so zero has to be refused while
    // parsing.
    zeroExtent[14] = 0;
    auto hugeCount = oneRecord(13, {0, 0, 4, 4});
    // The offset adds up to 60: after 8 bytes of signature, 32 + 16 of header and 4 of description
    // length comes the record count. It has to follow any change to the layout in metafileByHand.
    putU32(hugeCount, 8 + 32 + 16 + 4, 0xFFFFFFFFu);
    auto badMagic = oneRecord(13, {0, 0, 4, 4});
    badMagic[0] = 'X';
    // The two accepted cases show that the hand-written layout is right, so the refusals come from
    // the one thing wrong in each. Among the counts, 0x40000000 clip rectangles of 4 values make
    // 2^32, which would wrap to 0 in 32-bit arithmetic and so must be compared without overflow.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"a rectangle", oneRecord(13, {0, 0, 4, 4}), true},
        {"a valid state", oneRecord(1, state), true},
        {"bad magic", badMagic, false},
        {"record count beyond the bytes", hugeCount, false},
        {"unknown record", oneRecord(999, {}), false},
        {"rectangle short of a value", oneRecord(13, {0, 0, 4}), false},
        {"polyline count above its points", oneRecord(11, {3, 0, 0, 1, 1}), false},
        {"polyline of one point", oneRecord(11, {1, 0, 0}), false},
        {"polygon count negative", oneRecord(12, {1, -2, 0, 0}), false},
        {"polygons overflowing", oneRecord(12, {0x7FFFFFFF, 2}), false},
        {"mixing mode out of range", oneRecord(1, badRop), false},
        {"zero extent", oneRecord(1, zeroExtent), false},
        {"clip count beyond the values", oneRecord(5, {1, 0x40000000, 0, 0, 1, 1}), false},
        {"blit claiming an image it lacks", oneRecord(22, {0, 0, 1, 1, 0, 0, 1, 1, 0xCC0020, 1, 0}), false},
        {"fill without its brush", oneRecord(16, {0, 0, 4, 4, 0}), false},
        {"text with more advances than characters", oneRecord(25, {0, 0, 0, 0, 0, 0, 0, 0, 2, 5, 5}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gdi::Metafile::parse(c.bytes).has_value(), c.ok);
        // The handle interface has to agree with parse() on each case. A refusal gives handle 0,
        // for which DeleteEnhMetaFile just answers false, so the cleanup needs no test.
        const gdi::Handle h = gdi::SetEnhMetaFileBits(static_cast<std::uint32_t>(c.bytes.size()), c.bytes.data());
        EXPECT_EQ(h != 0, c.ok);
        gdi::DeleteEnhMetaFile(h);
    }
}

// Damaged bytes are refused or play harmlessly; whatever parses writes the same bytes back.
TEST(Metafile, DamagedBytesNeverCrash) {
    const auto bytes = sampleBytes();
    // The seed is constant and mt19937's sequence is set by the standard, so a failing round fails
    // again on the next run.
    std::mt19937 random(72);
    Canvas c(32, 32);
    for (int round = 0; round < 200; ++round) {
        auto damaged = bytes;
        // Writes 1 to 4 random bytes, depending on the round. Two may hit the same place, and a
        // random byte may equal the one it replaces, so some rounds can parse.
        for (int k = 0; k < 1 + round % 4; ++k)
            damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        const auto m = gdi::Metafile::parse(damaged);
        if (!m) continue;
        // The writing is compared with its own rereading, not with the damaged input: whatever was
        // accepted has to reach a form that parses again and is written identically.
        const auto again = m->serialise();
        const auto reread = gdi::Metafile::parse(again);
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->serialise(), again);
        // Nothing is checked about the pixels; getting through the call is the test. The one
        // canvas serves all the rounds, so playback has to leave it usable.
        c->playMetafile(*m, {0, 0, 32, 32});
    }
}

TEST(Metafile, HandlesHeaderAndCopies) {
    const gdi::RectL frame{100, 200, 2100, 1200};
    // Kept as an array because sizeof counts past the embedded zeros, which a char pointer would
    // stop at. Leaving out the terminator the language adds, 8 + 1 + 4 + 2 = 15 characters are
    // expected back, both closing zeros included.
    const char description[] = "OrbelGIS\0View\0\0";
    auto rec = gdi::CreateEnhMetaFile(nullptr, &frame, "OrbelGIS\0View\0\0");
    ASSERT_TRUE(rec->isRecording());
    auto screen = gdi::DeviceContext::display();
    // A null reference context means the screen, so the recording has to answer the screen's
    // capabilities while nothing is drawn there.
    for (int cap : {gdi::HORZRES, gdi::VERTSIZE, gdi::LOGPIXELSY, gdi::TECHNOLOGY})
        EXPECT_EQ(rec->GetDeviceCaps(cap), screen->GetDeviceCaps(cap)) << cap;
    // The clip box is the whole reference device, although the frame given is only 20 x 10 mm.
    gdi::RectL box;
    rec->GetClipBox(&box);
    EXPECT_EQ(box, (gdi::RectL{0, 0, screen->GetDeviceCaps(gdi::HORZRES), screen->GetDeviceCaps(gdi::VERTRES)}));
    rec->Rectangle(10, 10, 20, 20);
    // Calls that fail leave nothing the bytes could not carry.
    EXPECT_FALSE(rec->FillRect({0, 0, 4, 4}, gdi::Handle{0x12345}));
    EXPECT_FALSE(rec->FrameRect({0, 0, 4, 4}, 0));
    const gdi::Handle mf = gdi::CloseEnhMetaFile(std::move(rec));
    ASSERT_NE(mf, 0);
    EXPECT_EQ(gdi::GetObjectType(mf), gdi::OBJ_ENHMETAFILE);

    gdi::EnhMetaHeader h;
    ASSERT_TRUE(gdi::GetEnhMetaFileHeader(mf, h));
    EXPECT_EQ(h.rclFrame, frame);
    EXPECT_EQ(h.description, std::string(description, sizeof description - 1));
    // Bounds are checked as enclosing the rectangle, not as equal to it, since the pen may widen
    // them.
    EXPECT_LE(h.rclBounds.left, 10);
    EXPECT_GE(h.rclBounds.right, 20);
    EXPECT_EQ(h.szlDevice.cx, screen->GetDeviceCaps(gdi::HORZRES));

    std::vector<std::uint8_t> bytes(gdi::GetEnhMetaFileBits(mf, 0, nullptr));
    gdi::GetEnhMetaFileBits(mf, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    EXPECT_TRUE(gdi::Metafile::parse(bytes));
    // Buffer too small: nothing copied.
    std::vector<std::uint8_t> small(8);
    // The return value tells a refusal from a copy: 0 bytes, even though 8 would have fitted.
    EXPECT_EQ(gdi::GetEnhMetaFileBits(mf, 8, small.data()), 0u);

    const gdi::Handle copy = gdi::CopyEnhMetaFile(mf);
    ASSERT_NE(copy, 0);
    EXPECT_NE(copy, mf);
    EXPECT_TRUE(gdi::DeleteEnhMetaFile(mf));
    // The first delete makes the handle stale, so a second must fail. The copy has to go on
    // working without the original.
    EXPECT_FALSE(gdi::DeleteEnhMetaFile(mf));
    ASSERT_TRUE(gdi::GetEnhMetaFileHeader(copy, h));
    EXPECT_EQ(h.rclFrame, frame);

    // Stale, forged and other kinds of handle find nothing.
    Canvas c(4, 4);
    const gdi::RectL r{0, 0, 4, 4};
    const gdi::Handle pen = gdi::CreatePen(gdi::PS_SOLID, 1, 0);
    // Covers null, a deleted metafile, a number never handed out and a live handle of another
    // type. The pen has to survive its attempted deletion as a metafile, as it is freed properly
    // after the loop.
    for (gdi::Handle bad : {gdi::Handle{0}, mf, gdi::Handle{0x12345}, pen}) {
        EXPECT_FALSE(c->PlayEnhMetaFile(bad, &r));
        EXPECT_FALSE(gdi::GetEnhMetaFileHeader(bad, h));
        EXPECT_EQ(gdi::CopyEnhMetaFile(bad), 0);
        EXPECT_EQ(gdi::GetEnhMetaFileBits(bad, 0, nullptr), 0u);
        EXPECT_FALSE(gdi::DeleteEnhMetaFile(bad));
    }
    gdi::DeleteObject(pen);
    EXPECT_EQ(gdi::CloseEnhMetaFile(nullptr), 0);
    // A memory context is not recording, so closing it yields no metafile, just as closing null
    // does.
    EXPECT_EQ(gdi::CloseEnhMetaFile(gdi::DeviceContext::memory()), 0);
    EXPECT_TRUE(gdi::DeleteEnhMetaFile(copy));
}

// Without a frame the picture is framed around what was drawn.
TEST(Metafile, FrameMadeFromWhatIsDrawn) {
    auto printer = gdi::DeviceContext::printerInfo("");
    auto rec = gdi::CreateEnhMetaFile(printer.get(), nullptr, "x\0\0");
    EXPECT_EQ(rec->GetDeviceCaps(gdi::LOGPIXELSX), 600);
    // Without a pen the frame follows the filled area, with no outline width added to it.
    rec->SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
    rec->Rectangle(600, 1200, 1800, 2400);  // 1 x 1 inch from (1, 2) inches
    const gdi::Handle mf = gdi::CloseEnhMetaFile(std::move(rec));
    gdi::EnhMetaHeader h;
    ASSERT_TRUE(gdi::GetEnhMetaFileHeader(mf, h));
    EXPECT_EQ(h.szlDevice.cx, printer->GetDeviceCaps(gdi::HORZRES));
    // Within the pen's margin of 2540 x 5080 .. 7620 x 10160 (0.01 mm).
    EXPECT_NEAR(h.rclFrame.left, 2540, 10);
    // At 600 pixels to the inch, 600 and 1800 across are 1 and 3 inches, 2540 and 7620; 1200 and
    // 2400 down are 2 and 4 inches, 5080 and 10160. Worked through 4961 pixels over 210 mm, 600
    // comes to 2539.8, and the tolerance of 10 takes up such differences.
    EXPECT_NEAR(h.rclFrame.top, 5080, 10);
    EXPECT_NEAR(h.rclFrame.right, 7620, 10);
    EXPECT_NEAR(h.rclFrame.bottom, 10160, 10);
    gdi::DeleteEnhMetaFile(mf);
}

TEST(PrinterInfo, AnswersTheBuiltInPrintersCaps) {
    auto ic = gdi::DeviceContext::printerInfo("");
    ASSERT_TRUE(ic);
    // The sizes belong together: 210 mm at 600 pixels per inch is 210 / 25.4 * 600 = 4960.6,
    // rounded to 4961, and 297 mm gives 7016. The last two rows ask for indices that mean nothing
    // and expect 0.
    const struct {
        int index;
        int value;
    } caps[] = {
        {gdi::TECHNOLOGY, gdi::DT_RASPRINTER}, {gdi::HORZSIZE, 210}, {gdi::VERTSIZE, 297},
        {gdi::HORZRES, 4961}, {gdi::VERTRES, 7016}, {gdi::LOGPIXELSX, 600}, {gdi::LOGPIXELSY, 600},
        {gdi::PHYSICALWIDTH, 4961}, {gdi::PHYSICALHEIGHT, 7016}, {gdi::PHYSICALOFFSETX, 0},
        {gdi::PHYSICALOFFSETY, 0}, {gdi::SCALINGFACTORX, 0}, {gdi::PLANES, 1},
        {-1, 0}, {4096, 0},
    };
    for (const auto& c : caps) EXPECT_EQ(ic->GetDeviceCaps(c.index), c.value) << c.index;
    // Metric mapping uses the printer's resolution: 1 inch = 600 pixels.
    ic->SetMapMode(gdi::MM_LOENGLISH);
    // This mode counts hundredths of an inch with y growing upwards, so -100 lies one inch below
    // the origin and becomes a positive device coordinate.
    gdi::PointL p{100, -100};
    ic->LPtoDP(&p, 1);
    EXPECT_EQ(p, (gdi::PointL{600, 600}));
}

TEST(PrinterInfo, DefaultPrinterFromWinIni) {
    EXPECT_EQ(gdi::defaultPrinterName(), gdi::kBuiltInPrinter);  // no WIN.INI: still a printer
    EXPECT_TRUE(gdi::CreateIC("", gdi::kBuiltInPrinter));
    // Before the device entry is written this name is unknown and gets no context. The same name
    // is accepted further down, so these checks have to come before the write.
    EXPECT_FALSE(gdi::CreateIC("", "Office Laser"));
    ASSERT_TRUE(platform::ini::WritePrivateProfileString("windows", "device", "Office Laser,winspool,LPT1:", nullptr));
    // Only the part before the first comma is the printer's name; the driver and port after it are
    // dropped.
    EXPECT_EQ(gdi::defaultPrinterName(), "Office Laser");
    // An empty name asks for the default, and the lower-case spelling shows that letter case is
    // ignored. Each accepted name answers 600 pixels per inch.
    const char* names[] = {"", "Office Laser", "office laser", "Orbel PDF"};
    for (const char* name : names) {
        auto ic = gdi::CreateIC("winspool", name);
        ASSERT_TRUE(ic) << name;
        EXPECT_EQ(ic->GetDeviceCaps(gdi::LOGPIXELSX), 600);
    }
    EXPECT_FALSE(gdi::DeviceContext::printerInfo("Elsewhere"));
}

}  // namespace

namespace {

// A destination far larger than the surface maps only the pixels that show, so it neither
// exhausts memory nor takes long; what shows is the source's first pixel stretched.
TEST(Metafile, HugeStretchedBlitsCostOnlyWhatShows) {
    Canvas c(8, 8);
    auto src = gdi::DeviceContext::memory();
    const gdi::Handle bits = makeBitmap(2, 2, false, [](int x, int) { return x ? kBlack : kRed; });
    src->SelectObject(bits);
    const gdi::Handle mask = makeBitmap(2, 2, true, [](int, int) { return kBlack; });
    // Each of the 2 source pixels covers 1 << 29 target pixels, so the 8 visible columns all fall
    // in the first, red one. Walking the whole target would mean 2^60 pixels.
    ASSERT_TRUE(c->StretchBlt(0, 0, 1 << 30, 1 << 30, src.get(), 0, 0, 2, 2, gdi::SRCCOPY));
    EXPECT_EQ(c->GetPixel(7, 7), kRed);
    src->SelectObject(gdi::GetStockObject(gdi::DEFAULT_PALETTE));
    // The target runs from -(1 << 29) to 1 << 29, so its middle is at column 0 and the visible
    // columns show the source's second, black column. The mask is black throughout, which lets the
    // whole picture through.
    ASSERT_TRUE(c->drawMaskedBitmap({-(1 << 29), 0, 1 << 29, 1 << 29}, bits, mask));
    EXPECT_EQ(c->GetPixel(7, 7), kBlack);  // right half of the picture
    // The context goes first because the bitmap is still selected into it.
    src.reset();
    gdi::DeleteObject(bits);
    gdi::DeleteObject(mask);
}

// A figure far larger than the surface (drawn directly or played from hostile bytes) visits
// only the rows the clip shows, yet lands the same pixels there.
TEST(Metafile, HugeFiguresCostOnlyTheRowsThatShow) {
    // Being constexpr, it can be used by the lambdas below without a capture.
    constexpr int kFar = 1 << 22;
    // pen chooses between a thin black pen and none, and at44 is the colour expected at (4, 4).
    // That point lies inside the filled figures and on the drawn edge of the others, such as the
    // frame whose left side is column 4.
    const struct {
        const char* name;
        bool pen;
        std::function<void(gdi::DeviceContext&, gdi::Handle)> draw;
        gdi::Colour at44;
    } cases[] = {
        {"FillRect", false, [](gdi::DeviceContext& dc, gdi::Handle b) { dc.FillRect({-kFar, -kFar, kFar, kFar}, b); }, kRed},
        {"FrameRect", false, [](gdi::DeviceContext& dc, gdi::Handle b) { dc.FrameRect({4, -kFar, kFar, kFar}, b); }, kRed},
        {"Rectangle, no pen", false, [](gdi::DeviceContext& dc, gdi::Handle) { dc.Rectangle(-kFar, -kFar, kFar, kFar); }, kRed},
        {"Ellipse, no pen", false, [](gdi::DeviceContext& dc, gdi::Handle) { dc.Ellipse(-kFar, -kFar, kFar, kFar); }, kRed},
        // Its width does not fit in 32 bits.
        {"Ellipse to the ends of int", false, [](gdi::DeviceContext& dc, gdi::Handle) { dc.Ellipse(-INT32_MAX, -INT32_MAX, INT32_MAX, INT32_MAX); }, kRed},
        {"Ellipse, thin pen", true, [](gdi::DeviceContext& dc, gdi::Handle) { dc.Ellipse(-kFar, -kFar, kFar, kFar); }, kRed},
        // The arc's top row is row 4, its run wide and centred on column 4.
        {"DrawFocusRect", false, [](gdi::DeviceContext& dc, gdi::Handle) { dc.DrawFocusRect({4, -kFar, kFar, kFar}); }, kBlack},
        {"Arc, thin pen", true, [](gdi::DeviceContext& dc, gdi::Handle) { dc.Arc(4 - kFar, 4, 4 + kFar, 4 + 2 * kFar, 0, 0, 0, 0); }, kBlack},
    };
    for (const auto& k : cases) {
        Canvas c(8, 8);
        const gdi::Handle brush = gdi::CreateSolidBrush(kRed);
        const gdi::Handle pen = gdi::CreatePen(gdi::PS_SOLID, 1, kBlack);
        c->SelectObject(brush);
        c->SelectObject(k.pen ? pen : gdi::GetStockObject(gdi::NULL_PEN));
        // The counter only grows, so the cost of one figure is the difference across its draw
        // call.
        const auto before = c->raster().asked;
        k.draw(*c.dc, brush);
        EXPECT_LE(c->raster().asked - before, 8u * 8u) << k.name;  // the surface has 64 pixels
        EXPECT_EQ(c->GetPixel(4, 4), k.at44) << k.name;
        c->SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
        c->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
        gdi::DeleteObject(brush);
        gdi::DeleteObject(pen);
    }
}

}  // namespace

namespace {

constexpr int kView = 24;
// Twice this is 2^31, one more than a 32-bit int can hold, so the width of a figure from -kFar to
// kFar has to be computed in a wider type.
constexpr int kFar = 1 << 30;

// A picture of kView x kView pixels recorded, taken through its bytes and played into a
// surface of that size: its pixels, and the spans and pixels the playing asked for.
struct Played {
    QImage image;
    std::uint64_t asked = 0;
};

Played playThroughBytes(const Scene& scene) {
    const gdi::Handle mf = recordThroughBytes(scene, kView, kView);
    EXPECT_NE(mf, 0);
    Canvas c(kView, kView);
    // Taken after recording and just before playing, so only the playback is counted.
    const auto before = c->raster().asked;
    const gdi::RectL rect{0, 0, kView, kView};
    EXPECT_TRUE(c->PlayEnhMetaFile(mf, &rect));
    gdi::DeleteEnhMetaFile(mf);
    return {qimage(c->surface()), c->raster().asked - before};
}

std::string gridOf(const QImage& image) {
    Canvas c(image.width(), image.height());
    // Puts the image into a canvas of its own size, because grid() reads from a device context.
    // The letters cover the colours used by the far-reaching scenes, green being the background
    // behind dashes.
    qimage(c->surface()) = image;
    return grid(*c.dc, {{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}, {kGrey, 'o'}, {gdi::RGB(0, 160, 0), 'g'}});
}

// Leaves the stock objects selected, so a scene's own can be freed.
void deselect(gdi::DeviceContext& dc) {
    dc.SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
    dc.SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
    dc.SelectObject(gdi::GetStockObject(gdi::SYSTEM_FONT));
}

gdi::Handle arial12() {
    gdi::LogFont lf;
    lf.lfHeight = -12;
    lf.lfFaceName = "Arial";
    return gdi::CreateFontIndirect(lf);
}

// Records that ask for work far beyond what a small surface shows (lines, outlines and
// dashes across the whole coordinate range, a pen far wider than the surface, many-edged
// polygons, a pattern larger than the surface, long texts): played from their bytes, each
// draws what the same drawing kept near the surface draws, asking the surface for no more
// than a few spans or pixels a row.
TEST(Metafile, FarReachingRecordsPlayWhatShowsForTheCostOfWhatShows) {
    // The inner lambda captures style by value, since it is used after the outer call has
    // returned. A pen width of 0 stays one pixel wide under any mapping.
    const auto thin = [](unsigned style) {
        return [style](gdi::DeviceContext& dc, int from, int to) {
            Objects o;
            dc.SelectObject(o.add(gdi::CreatePen(style, 0, kRed)));
            dc.SetBkColor(gdi::RGB(0, 160, 0));
            dc.MoveToEx(from, 5, nullptr);
            dc.LineTo(to, 5);
            deselect(dc);
        };
    };
    const auto geometricDash = [](gdi::DeviceContext& dc, int from, int to) {
        Objects o;
        dc.SelectObject(o.add(gdi::ExtCreatePen(gdi::PS_GEOMETRIC | gdi::PS_DASH | gdi::PS_ENDCAP_FLAT, 2,
                                                gdi::LogBrush{gdi::BS_SOLID, kBlack, 0})));
        dc.MoveToEx(from, 9, nullptr);
        dc.LineTo(to, 9);
        deselect(dc);
    };
    // Teeth one pixel wide at every other column, from far left to far right, on a base.
    const auto comb = [](gdi::DeviceContext& dc, int teeth) {
        Objects o;
        dc.SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
        dc.SelectObject(o.add(gdi::CreateSolidBrush(kBlack)));
        std::vector<gdi::PointL> p;
        for (int i = 0; i < teeth; ++i) {
            // With an even number of teeth x is even, so the teeth stand on the even columns that
            // the near drawing fills. For 1000 teeth x runs from -1000 to 998.
            const int x = 2 * i - teeth;
            p.insert(p.end(), {{x, 20}, {x, 2}, {x + 1, 2}, {x + 1, 20}});
        }
        // Closes the outline below the teeth, forming the base in rows 20 and 21. With 1000 teeth
        // the polygon has 4002 points.
        p.insert(p.end(), {{teeth, 22}, {-teeth, 22}});
        dc.Polygon(p.data(), static_cast<int>(p.size()));
        deselect(dc);
    };
    // A pattern of 40 x 30 colours, all different, from a brush origin inside it.
    const auto pattern = [](gdi::DeviceContext& dc) {
        Objects o;
        const gdi::Handle bits =
            o.add(makeBitmap(40, 30, false, [](int x, int y) { return gdi::RGB(x * 6, y * 8, 255 - x - y); }));
        dc.SetBrushOrgEx(13, 7);
        dc.SelectObject(o.add(gdi::CreatePatternBrush(bits)));
        dc.SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
        // Without a pen the filled area ends one pixel short of the right and bottom, so the extra
        // 1 is needed to cover the whole surface.
        dc.Rectangle(0, 0, kView + 1, kView + 1);
        deselect(dc);
    };
    const auto patternByHand = [](gdi::DeviceContext& dc) {
        for (int y = 0; y < kView; ++y)
            for (int x = 0; x < kView; ++x) {
                // The remainder of a negative number is negative in C++, so 40 is added before the
                // second remainder. For x = 0, -13 becomes 27, and for y = 0, -7 becomes 23, so
                // the corner pixel is RGB(162, 184, 205).
                const int px = ((x - 13) % 40 + 40) % 40, py = ((y - 7) % 30 + 30) % 30;
                dc.SetPixel(x, y, gdi::RGB(px * 6, py * 8, 255 - px - py));
            }
    };
    // Many characters ending just past the surface: the last eight reach across it.
    const auto text = [](gdi::DeviceContext& dc, int count) {
        Objects o;
        dc.SelectObject(o.add(arial12()));
        dc.SetBkMode(gdi::TRANSPARENT);
        const int w = dc.GetTextExtentPoint("W").cx;
        // The right end lies at column kView + 4 = 28 whatever the count, so the same last
        // characters fall on the surface with 8 as with 20000. Only the part off to the left
        // grows.
        dc.TextOut(kView + 4 - w * count, 4, std::string(static_cast<std::size_t>(count), 'W'));
        deselect(dc);
    };
    const auto tabbed = [](gdi::DeviceContext& dc, int pieces) {
        Objects o;
        dc.SelectObject(o.add(arial12()));
        const gdi::RectL r{0, 0, kView, kView};
        std::string s;
        // Each piece is an underlined letter and a tab. Only the first is visible, which is why
        // one piece is enough for the near drawing.
        for (int i = 0; i < pieces; ++i) s += "&a\t";
        dc.DrawText(s, &r, gdi::DT_EXPANDTABS);
        deselect(dc);
    };
    // far is recorded and played through bytes, near is drawn directly with modest coordinates,
    // and both must give the same pixels. A dashed near line has to start a whole number of dash
    // periods from the clamped far start, -(kFar - 1): with a period of 24, (2^30 - 1) % 24 = 15,
    // so it starts at -15; a period of 16 gives -15 too.
    const struct {
        const char* name;
        Scene far;
        Scene near;
        std::uint64_t alsoAsked = 0;  // beyond a few spans a row
    } cases[] = {
        {"a thin line across the whole range", [&](gdi::DeviceContext& dc) { thin(gdi::PS_SOLID)(dc, -kFar, kFar); },
         [&](gdi::DeviceContext& dc) { thin(gdi::PS_SOLID)(dc, -3, 30); }},
        // Its dashes keep their place: they start as far to the left as the clamped start.
        {"a dashed thin line across the whole range",
         [&](gdi::DeviceContext& dc) { thin(gdi::PS_DASH)(dc, -kFar, kFar); },
         [&](gdi::DeviceContext& dc) { thin(gdi::PS_DASH)(dc, -((kFar - 1) % 24), 30); }},
        {"a thin-pen rectangle across the whole range",
         [](gdi::DeviceContext& dc) { dc.Rectangle(-kFar, 3, kFar, kFar); },
         [](gdi::DeviceContext& dc) { dc.Rectangle(-5, 3, 40, 40); }},
        {"a geometric dashed line across the whole range", [&](gdi::DeviceContext& dc) { geometricDash(dc, -kFar, kFar); },
         [&](gdi::DeviceContext& dc) { geometricDash(dc, -((kFar - 1) % 16), 40); }},
        {"a pen some 10^10 pixels wide",
         [](gdi::DeviceContext& dc) {
             Objects o;
             dc.SetMapMode(gdi::MM_ANISOTROPIC);
             dc.SetWindowExtEx(1, 1);
             dc.SetViewportExtEx(1 << 20, 1 << 20);
             // In device pixels this width is 32767 * 2^20, about 3.4 * 10^10 and past 32 bits.
             // The line is so thick that it covers the surface, so the near drawing is simply a
             // red fill.
             dc.SelectObject(o.add(gdi::CreatePen(gdi::PS_SOLID, 32767, kRed)));
             dc.MoveToEx(0, 0, nullptr);
             dc.LineTo(1, 0);
             deselect(dc);
         },
         [](gdi::DeviceContext& dc) {
             Objects o;
             dc.FillRect({0, 0, kView, kView}, o.add(gdi::CreateSolidBrush(kRed)));
         }},
        {"a polygon of a thousand teeth", [&](gdi::DeviceContext& dc) { comb(dc, 1000); },
         [](gdi::DeviceContext& dc) {
             Objects o;
             const gdi::Handle black = o.add(gdi::CreateSolidBrush(kBlack));
             for (int x = 0; x < kView; x += 2) dc.FillRect({x, 2, x + 1, 20}, black);
             dc.FillRect({0, 20, kView, 22}, black);
         }},
        {"a pattern larger than the surface", pattern, patternByHand},
        {"a text of 20000 characters", [&](gdi::DeviceContext& dc) { text(dc, 20000); },
         [&](gdi::DeviceContext& dc) { text(dc, 8); }},
        // Each underline past the surface still asks for its one row.
        {"a line of 2000 tabbed and prefixed pieces", [&](gdi::DeviceContext& dc) { tabbed(dc, 2000); },
         [&](gdi::DeviceContext& dc) { tabbed(dc, 1); }, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Played played = playThroughBytes(c.far);
        Canvas near(kView, kView);
        c.near(*near.dc);
        EXPECT_EQ(gridOf(played.image), gridOf(qimage(near->surface())));
        EXPECT_TRUE(played.image == qimage(near->surface()));
        // Allows 16 requests a row, 384 in all, plus the case's own allowance. A cost that grew
        // with the coordinates would pass this by many orders of magnitude.
        EXPECT_LE(played.asked, 16u * kView + c.alsoAsked) << "spans and pixels asked";
    }
}

// Records written by hand (op and values, no text, object or image) in a picture of
// kView x kView pixels, a pixel a hundredth of a millimetre.
std::vector<std::uint8_t> recordsByHand(const HandRecords& records) {
    // The device is 2400 pixels over 24 mm, which is 2400 hundredths, so one pixel is one unit of
    // the frame. Coordinates in the records then equal surface pixels when played into kView x
    // kView.
    return metafileByHand({0, 0, kView, kView, 0, 0, kView, kView, 2400, 2400, 24, 24}, records);
}

// A clip of thousands of crossing strips (a region of millions of rectangles were they joined
// whole) is joined only where the surface lies, and draws the grid it makes there.
TEST(Metafile, ClipsOfManyRectanglesAreJoinedWhereTheSurfaceIs) {
    // The second value is the number of rectangles, 2000 pairs, and four values for each must
    // follow: left, top, right, bottom.
    std::vector<std::int32_t> clip{1, 4000};
    for (int i = 0; i < 2000; ++i) {
        // A column and a row one pixel wide at each multiple of 3. Only i below 8 reaches the 24
        // pixel surface; the rest lies beyond it and must add no surface requests.
        clip.insert(clip.end(), {3 * i, -kFar, 3 * i + 1, kFar});
        clip.insert(clip.end(), {-kFar, 3 * i, kFar, 3 * i + 1});
    }
    const auto bytes = recordsByHand({{5, clip}, {13, {0, 0, kView + 1, kView + 1}}});
    const auto m = gdi::Metafile::parse(bytes);
    ASSERT_TRUE(m);
    Objects o;
    Canvas c(kView, kView);
    // The records select no pen or brush, so the rectangle is drawn with what the canvas holds.
    // These selections have to be made before playing.
    c->SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
    c->SelectObject(o.add(gdi::CreateSolidBrush(kRed)));
    const auto before = c->raster().asked;
    ASSERT_TRUE(c->playMetafile(*m, {0, 0, kView, kView}));
    EXPECT_LE(c->raster().asked - before, 16u * kView);
    std::string expected;
    for (int y = 0; y < kView; ++y) {
        // The clip is the union of the strips, so a pixel is red when either coordinate is a
        // multiple of 3: row 0 is solid red, and row 1 begins "r..r..".
        for (int x = 0; x < kView; ++x) expected += x % 3 == 0 || y % 3 == 0 ? 'r' : '.';
        expected += '\n';
    }
    EXPECT_EQ(grid(*c.dc), expected);
    deselect(*c.dc);
}

// A styled outline of an ellipse far larger than the surface visits only the border the
// surface shows: its dashes (pen) and gaps (background, opaque) are the solid border's
// pixels, both there, and the surface is asked for no more than a few per row.
TEST(Metafile, DashedOutlinesOfHugeEllipsesShowTheirBorderDashed) {
    // The border crosses the surface's diagonal; the first is past the size walked whole.
    const struct {
        const char* name;
        std::function<void(gdi::DeviceContext&)> figure;
    } figures[] = {
        {"ellipse, radius 2100", [](gdi::DeviceContext& dc) { dc.Ellipse(-3573, -3573, 627, 627); }},
        {"ellipse to the ends of the range", [](gdi::DeviceContext& dc) { dc.Ellipse(-kFar, -kFar, 12, kFar); }},
        // From below the centre round to its east.
        {"arc, radius 2100", [](gdi::DeviceContext& dc) { dc.Arc(-3573, -3573, 627, 627, -1473, 1000, 1000, -1473); }},
        {"arc to the ends of the range", [](gdi::DeviceContext& dc) { dc.Arc(-kFar, -kFar, 12, kFar, 12, kFar, 12, -kFar); }},
    };
    for (const auto& f : figures) {
        SCOPED_TRACE(f.name);
        const auto draw = [&](unsigned style) {
            return [&, style](gdi::DeviceContext& dc) {
                Objects o;
                dc.SelectObject(o.add(gdi::CreatePen(style, 0, kRed)));
                // The interior stays unpainted, so any pixel that is not white belongs to the
                // border.
                dc.SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
                dc.SetBkColor(gdi::RGB(0, 160, 0));
                f.figure(dc);
                deselect(dc);
            };
        };
        const Played dashed = playThroughBytes(draw(gdi::PS_DASH));
        const Played solid = playThroughBytes(draw(gdi::PS_SOLID));
        int pen = 0, gap = 0;
        for (int y = 0; y < kView; ++y)
            for (int x = 0; x < kView; ++x) {
                // The mask drops the alpha byte, leaving plain RGB to compare with red, white and
                // the green background 0x00A000.
                const QRgb d = dashed.image.pixel(x, y) & 0xFFFFFF;
                const bool border = (solid.image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
                // Checks both ways: a border pixel must be coloured in the dashed picture, and a
                // coloured pixel must belong to the solid border.
                EXPECT_EQ(border, d != 0xFFFFFF) << x << ", " << y;
                pen += d == 0xFF0000;
                gap += d == 0x00A000;
            }
        // Without these two counts an outline drawn solid, or entirely as gap, would pass the
        // comparison above.
        EXPECT_GT(pen, 0);
        EXPECT_GT(gap, 0);
        EXPECT_LE(dashed.asked, 4u * kView);
    }
}

}  // namespace
