/*
 * Pins down, pixel by pixel, what the GDI-style device context draws, and checks the state it
 * reports. Many tests draw on a small Canvas, turn its surface into text with grid() and compare
 * that with rows of characters: '#' black, '.' white, 'o' grey, 'r' red. Others compare two
 * surfaces, count pixels or read single ones. Pens and brushes made for a test are gathered in
 * Objects and freed at the end of its scope, so they should be deselected by then. Two tests swap
 * the shared display source and have to put the former one back.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/win/display.h"

namespace gdi = platform::gdi;
using namespace gdi_testing;

namespace {

// A pen and a brush made for one test and freed after it.
struct Objects {
    std::vector<gdi::Handle> made;
    // Records the handle and gives it back, so that a creation can be wrapped inside a
    // SelectObject call.
    gdi::Handle operator()(gdi::Handle h) {
        made.push_back(h);
        return h;
    }
    // DeleteObject refuses an object that is still selected. Where made is declared after a Canvas
    // it is destroyed before it, so the tests select stock objects again before the scope ends.
    ~Objects() {
        for (gdi::Handle h : made) gdi::DeleteObject(h);
    }
};

}  // namespace

// --- coverage: the exact pixel sets on 10 x 10 images (black pen '#', grey brush 'o') ---

struct CoverageCase {
    const char* name;
    // When set, the figure is drawn with NULL_PEN and shows the brush's pixels alone; otherwise
    // the stock black pen draws the outline.
    bool nullPen;
    std::function<void(gdi::DeviceContext&)> draw;
    // The whole 10 x 10 surface, so that a stray pixel outside the figure fails too.
    std::string expected;
};

// Rectangle(1, 1, 8, 6) shows the rule: right and bottom are excluded, so the pen frames columns 1
// to 7 and rows 1 to 5. With the null pen the fill covers columns 1 to 6 and rows 1 to 4, one less
// each way. FillRect has no such loss: (2, 3, 5, 7) fills columns 2 to 4 and rows 3 to 6.
TEST(GdiSurface, FiguresCoverGdisPixels) {
    const gdi::PointL triangle[] = {{1, 1}, {8, 1}, {1, 8}};
    const CoverageCase cases[] = {
        {"Rectangle leaves out right and bottom", false,
         [](auto& dc) { dc.Rectangle(1, 1, 8, 6); },
         rows("..........", ".#######..", ".#ooooo#..", ".#ooooo#..", ".#ooooo#..",
              ".#######..", "..........", "..........", "..........", "..........")},
        {"Rectangle with the null pen is one pixel smaller", true,
         [](auto& dc) { dc.Rectangle(1, 1, 8, 6); },
         rows("..........", ".oooooo...", ".oooooo...", ".oooooo...", ".oooooo...",
              "..........", "..........", "..........", "..........", "..........")},
        {"FillRect includes left and top only", true,
         [](auto& dc) {
             const gdi::Handle brush = gdi::CreateSolidBrush(kGrey);
             dc.FillRect({2, 3, 5, 7}, brush);
             gdi::DeleteObject(brush);
         },
         rows("..........", "..........", "..........", "..ooo.....", "..ooo.....",
              "..ooo.....", "..ooo.....", "..........", "..........", "..........")},
        {"LineTo leaves out its last pixel", false,
         [](auto& dc) {
             // From (1, 1) to (8, 1) columns 1 to 7 are drawn; likewise the diagonal towards (8,
             // 8) ends at (7, 7).
             dc.MoveToEx(1, 1);
             dc.LineTo(8, 1);
             dc.MoveToEx(1, 3);
             dc.LineTo(1, 9);
             dc.MoveToEx(3, 3);
             dc.LineTo(8, 8);
             dc.MoveToEx(8, 8);  // a line of no length draws nothing
             dc.LineTo(8, 8);
         },
         rows("..........", ".#######..", "..........", ".#.#......", ".#..#.....",
              ".#...#....", ".#....#...", ".#.....#..", ".#........", "..........")},
        {"Polygon outline passes through every vertex", false,
         [&](auto& dc) { dc.Polygon(triangle, 3); },
         rows("..........", ".########.", ".#ooooo#..", ".#oooo#...", ".#ooo#....",
              ".#oo#.....", ".#o#......", ".##.......", ".#........", "..........")},
        {"Polygon fill leaves out right and bottom edges", true,
         [&](auto& dc) { dc.Polygon(triangle, 3); },
         rows("..........", ".ooooooo..", ".oooooo...", ".ooooo....", ".oooo.....",
              ".ooo......", ".oo.......", ".o........", "..........", "..........")},
        {"Ellipse within left..right-1", false,
         [](auto& dc) { dc.Ellipse(0, 0, 10, 10); },
         rows("...####...", ".##oooo##.", ".#oooooo#.", "#oooooooo#", "#oooooooo#",
              "#oooooooo#", "#oooooooo#", ".#oooooo#.", ".##oooo##.", "...####...")},
        {"Ellipse with the null pen is one pixel smaller", true,
         [](auto& dc) { dc.Ellipse(0, 0, 10, 10); },
         rows("..ooooo...", ".ooooooo..", "ooooooooo.", "ooooooooo.", "ooooooooo.",
              "ooooooooo.", "ooooooooo.", ".ooooooo..", "..ooooo...", "..........")},
    };
    for (const auto& c : cases) {
        Canvas canvas(10, 10);
        Objects made;
        canvas->SelectObject(made(gdi::CreateSolidBrush(kGrey)));
        canvas->SelectObject(c.nullPen ? gdi::GetStockObject(gdi::NULL_PEN)
                                       : gdi::GetStockObject(gdi::BLACK_PEN));
        c.draw(*canvas.dc);
        EXPECT_EQ(grid(*canvas.dc), c.expected) << c.name;
        // Takes the brush out of the context so that made can delete it. The pens here are stock
        // objects and need no such step.
        canvas->SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
    }
}

// A ray from inside the hole crosses two edges of the ring, an even number, so ALTERNATE leaves
// the hole empty. WINDING adds up directions: two clockwise squares give 2, which fills, while a
// reversed hole gives 1 - 1 = 0 and stays empty.
TEST(GdiSurface, RingWithHoleByFillMode) {
    // The outer square and the hole both clockwise; the hole reversed for the last case.
    const gdi::PointL same[] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {3, 3}, {7, 3}, {7, 7}, {3, 7}};
    const gdi::PointL reversed[] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {3, 3}, {3, 7}, {7, 7}, {7, 3}};
    const std::string withHole = rows("..........", ".oooooooo.", ".oooooooo.", ".oo....oo.",
                                      ".oo....oo.", ".oo....oo.", ".oo....oo.", ".oooooooo.",
                                      ".oooooooo.", "..........");
    const std::string solid = rows("..........", ".oooooooo.", ".oooooooo.", ".oooooooo.",
                                   ".oooooooo.", ".oooooooo.", ".oooooooo.", ".oooooooo.",
                                   ".oooooooo.", "..........");
    const struct {
        int mode;
        const gdi::PointL* points;
        // Refers to one of the two strings above, which therefore have to outlive the table.
        const std::string& expected;
    } cases[] = {{gdi::ALTERNATE, same, withHole},
                 {gdi::WINDING, same, solid},
                 {gdi::WINDING, reversed, withHole}};
    // Splits the eight points into two closed squares of four.
    const int counts[] = {4, 4};
    for (const auto& c : cases) {
        Canvas canvas(10, 10);
        Objects made;
        canvas->SelectObject(made(gdi::CreateSolidBrush(kGrey)));
        canvas->SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
        canvas->SetPolyFillMode(c.mode);
        canvas->PolyPolygon(c.points, counts, 2);
        EXPECT_EQ(grid(*canvas.dc), c.expected) << "mode " << c.mode;
        canvas->SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
    }
}

// --- mixing ---

TEST(GdiSurface, EveryRop2ModeOnFourPairs) {
    // Truth tables written from each mode's definition, for the pairs (pen, destination)
    // black/black, black/white, white/black, white/white; '#' black, '.' white.
    const struct {
        int mode;
        const char* expected;
    } modes[] = {
        {gdi::R2_BLACK, "####"},       {gdi::R2_NOTMERGEPEN, ".###"}, {gdi::R2_MASKNOTPEN, "#.##"},
        {gdi::R2_NOTCOPYPEN, "..##"},  {gdi::R2_MASKPENNOT, "##.#"},  {gdi::R2_NOT, ".#.#"},
        {gdi::R2_XORPEN, "#..#"},      {gdi::R2_NOTMASKPEN, "...#"},  {gdi::R2_MASKPEN, "###."},
        {gdi::R2_NOTXORPEN, ".##."},   {gdi::R2_NOP, "#.#."},         {gdi::R2_MERGENOTPEN, "..#."},
        {gdi::R2_COPYPEN, "##.."},     {gdi::R2_MERGEPENNOT, ".#.."}, {gdi::R2_MERGEPEN, "#..."},
        {gdi::R2_WHITE, "...."},
    };
    // Each row is checked through a line and through a fill.
    const gdi::Colour pens[] = {kBlack, kBlack, kWhite, kWhite};
    const gdi::Colour dests[] = {kBlack, kWhite, kBlack, kWhite};
    for (const auto& m : modes) {
        for (int figure = 0; figure < 2; ++figure) {
            std::string got;
            // pens[i] and dests[i] form the i-th pair, in the order of the characters in the
            // expected strings.
            for (int i = 0; i < 4; ++i) {
                Canvas canvas(3, 1, dests[i]);
                Objects made;
                canvas->SetROP2(m.mode);
                if (figure == 0) {
                    canvas->SelectObject(made(gdi::CreatePen(gdi::PS_SOLID, 0, pens[i])));
                    canvas->MoveToEx(0, 0);
                    canvas->LineTo(3, 0);
                } else {
                    canvas->SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
                    canvas->SelectObject(made(gdi::CreateSolidBrush(pens[i])));
                    // With the null pen a rectangle loses one more pixel at right and bottom, so
                    // it takes 4 x 2 to fill the 3 x 1 surface.
                    canvas->Rectangle(0, 0, 4, 2);
                }
                // Index 1 is the middle pixel of the single row, covered by the line as well as
                // the fill. For R2_MASKPEN, an AND, the four pairs give black, black, black,
                // white, hence "###.".
                got += grid(*canvas.dc)[1] == '#' ? '#' : '.';
                canvas->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
                canvas->SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
            }
            EXPECT_EQ(got, m.expected) << "mode " << m.mode << (figure ? " fill" : " line");
        }
    }
}

TEST(GdiSurface, Rop2MixesEachColourBit) {
    Canvas canvas(4, 1, gdi::RGB(0x12, 0x34, 0x56));
    Objects made;
    canvas->SelectObject(made(gdi::CreatePen(gdi::PS_SOLID, 0, gdi::RGB(0xFF, 0x0F, 0xF0))));
    canvas->SetROP2(gdi::R2_XORPEN);
    canvas->MoveToEx(0, 0);
    canvas->LineTo(2, 0);
    canvas->SetROP2(gdi::R2_MASKPENNOT);
    // Goes on from the current position (2, 0), so the second mode reaches pixels 2 and 3 and
    // leaves the XOR result in 0 and 1 alone.
    canvas->LineTo(4, 0);
    // XOR by channel: 0x12 ^ 0xFF = 0xED, 0x34 ^ 0x0F = 0x3B, 0x56 ^ 0xF0 = 0xA6.
    EXPECT_EQ(canvas->GetPixel(0, 0), gdi::RGB(0xED, 0x3B, 0xA6));
    // Pen AND NOT destination: 0xFF & ~0x12 = 0xED, 0x0F & ~0x34 = 0x0B, 0xF0 & ~0x56 = 0xA0.
    EXPECT_EQ(canvas->GetPixel(2, 0), gdi::RGB(0xED, 0x0B, 0xA0));
    canvas->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
}

// XOR undoes itself if both passes touch the same pixels with unblended colours, so smoothed edges
// or a shape that depends on leftover state would leave a trace. A pixel hit twice within one pass
// would still cancel out here; XorOutlineTouchesEachPixelOnce looks for that.
TEST(GdiSurface, XorDrawnTwiceLeavesNoTrace) {
    const gdi::PointL path[] = {{2, 2}, {30, 4}, {20, 25}, {2, 20}, {2, 2}};
    const gdi::PointL star[] = {{20, 2}, {26, 30}, {8, 12}, {32, 12}, {14, 30}};
    const std::function<void(gdi::DeviceContext&)> figures[] = {
        [&](auto& dc) { dc.Polyline(path, 5); },
        [&](auto& dc) { dc.Polygon(star, 5); },
        [](auto& dc) { dc.Rectangle(3, 4, 30, 20); },
        [](auto& dc) { dc.Ellipse(1, 2, 33, 27); },
        [](auto& dc) { dc.Arc(1, 2, 33, 27, 30, 0, 0, 30); },
        [](auto& dc) {
            dc.MoveToEx(0, 0);
            dc.LineTo(33, 17);
            dc.LineTo(5, 30);
            dc.LineTo(0, 0);
        },
        [](auto& dc) { dc.DrawFocusRect({2, 3, 31, 29}); },
    };
    for (std::size_t i = 0; i < std::size(figures); ++i) {
        for (const bool wide : {false, true}) {
            Canvas canvas(34, 32);
            paintVaried(*canvas.dc);
            // A deep copy is needed, because qimage() gives the live surface, which the drawing
            // below changes.
            const QImage before = qimage(canvas->surface()).copy();
            Objects made;
            canvas->SetROP2(gdi::R2_XORPEN);
            canvas->SelectObject(made(gdi::CreatePen(gdi::PS_SOLID, wide ? 3 : 0, kWhite)));
            canvas->SelectObject(made(gdi::CreateHatchBrush(gdi::HS_DIAGCROSS, kRed)));
            figures[i](*canvas.dc);
            // Without this check a figure that draws nothing would pass the comparison that
            // follows.
            EXPECT_NE(qimage(canvas->surface()), before) << "figure " << i;
            figures[i](*canvas.dc);
            EXPECT_EQ(qimage(canvas->surface()), before) << "figure " << i << (wide ? " wide" : "");
            canvas->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
            canvas->SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
        }
    }
}

TEST(GdiSurface, XorOutlineTouchesEachPixelOnce) {
    // On black with a white XOR pen every pixel of the path must come out white: a corner
    // drawn by two segments would be black again.
    const gdi::PointL square[] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}, {1, 1}};
    Canvas canvas(8, 8, kBlack);
    Objects made;
    canvas->SelectObject(made(gdi::CreatePen(gdi::PS_SOLID, 0, kWhite)));
    canvas->SetROP2(gdi::R2_XORPEN);
    // Each of the four segments draws its start and leaves out its end: 4 x 5 pixels make up the
    // 20 of a 6 x 6 frame, and the closing point (1, 1) is not drawn a second time.
    canvas->Polyline(square, 5);
    EXPECT_EQ(grid(*canvas.dc), rows("########", "#......#", "#.####.#", "#.####.#", "#.####.#",
                                     "#.####.#", "#......#", "########"));
    canvas->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
}

// --- block transfers ---

TEST(GdiSurface, SixRop3Codes) {
    // Source and destination pairs black/black, black/white, white/black, white/white.
    const struct {
        std::uint32_t rop;
        const char* expected;
    } codes[] = {
        {gdi::SRCCOPY, "##.."},   {gdi::SRCAND, "###."},     {gdi::SRCPAINT, "#..."},
        {gdi::SRCINVERT, "#..#"}, {gdi::NOTSRCCOPY, "..##"}, {gdi::DSTINVERT, ".#.#"},
    };
    for (const auto& c : codes) {
        // Source pixels 0 and 1 and destination pixels 0 and 2 are black, so the columns run
        // through the four pairs in order. SRCINVERT gives black, white, white, black, hence
        // "#..#"; DSTINVERT ignores the source and flips the destination's "#.#.".
        Canvas source(4, 1, kWhite);
        source->SetPixel(0, 0, kBlack);
        source->SetPixel(1, 0, kBlack);
        Canvas dest(4, 1, kWhite);
        dest->SetPixel(0, 0, kBlack);
        dest->SetPixel(2, 0, kBlack);
        ASSERT_TRUE(dest->BitBlt(0, 0, 4, 1, source.dc.get(), 0, 0, c.rop));
        EXPECT_EQ(grid(*dest.dc), std::string(c.expected) + "\n") << std::hex << c.rop;
    }
}

TEST(GdiSurface, BlitsConvertBetweenColourAndMonochrome) {
    // Colour to monochrome: the source's background colour is white, the rest black.
    Canvas colour(3, 1, kRed);
    colour->SetPixel(1, 0, kGrey);
    // The colour is taken from the source's context, not the destination's: red, grey, red against
    // a grey background becomes black, white, black.
    colour->SetBkColor(kGrey);
    Canvas mono(3, 1, kBlack, true);
    mono->BitBlt(0, 0, 3, 1, colour.dc.get(), 0, 0, gdi::SRCCOPY);
    EXPECT_EQ(grid(*mono.dc), "#.#\n");
    // Monochrome to colour: black takes the text colour, white the background colour.
    Canvas back(3, 1, kWhite);
    back->SetTextColor(kRed);
    back->SetBkColor(kGrey);
    // Here the destination's colours count, so they have to be set before the blit: "#.#" becomes
    // text red, background grey, text red.
    back->BitBlt(0, 0, 3, 1, mono.dc.get(), 0, 0, gdi::SRCCOPY);
    EXPECT_EQ(grid(*back.dc), "ror\n");
    // Drawing on a monochrome surface makes colours black or white.
    Objects made;
    // A light colour that is neither black nor white, so the surface has to settle for one of its
    // two values, here white.
    mono->SelectObject(made(gdi::CreatePen(gdi::PS_SOLID, 0, gdi::RGB(200, 220, 180))));
    mono->MoveToEx(0, 0);
    mono->LineTo(3, 0);
    EXPECT_EQ(grid(*mono.dc), "...\n");
    mono->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
}

TEST(GdiSurface, StretchBltMagnifiesAndMirrors) {
    Canvas source(2, 2, kWhite);
    source->SetPixel(0, 0, kBlack);
    source->SetPixel(1, 1, kGrey);
    Canvas dest(6, 4, kWhite);
    // Each source pixel becomes a 2 x 2 block. Columns 4 and 5 lie outside the target rectangle
    // and stay white.
    dest->StretchBlt(0, 0, 4, 4, source.dc.get(), 0, 0, 2, 2, gdi::SRCCOPY);
    EXPECT_EQ(grid(*dest.dc), rows("##....", "##....", "..oo..", "..oo.."));
    Canvas mirrored(2, 2, kWhite);
    // Starts at the source's right edge, x = 2, with width -2, so source column 1 lands in column
    // 0 and source column 0 in column 1.
    mirrored->StretchBlt(0, 0, 2, 2, source.dc.get(), 2, 0, -2, 2, gdi::SRCCOPY);
    EXPECT_EQ(grid(*mirrored.dc), rows(".#", "o."));
}

TEST(GdiSurface, MaskedBitmapEqualsTheThreeBlits) {
    // A picture of several colours and a mask black where the picture shows.
    Canvas picture(12, 9, kRed);
    paintVaried(*picture.dc);
    Canvas mask(12, 9, kWhite, true);
    Objects made;
    mask->SelectObject(made(gdi::CreateSolidBrush(kBlack)));
    mask->SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
    // With the null pen the ellipse keeps within columns 1 to 10 and rows 1 to 8, so the mask's
    // edge pixels, (0, 0) among them, stay white.
    mask->Ellipse(1, 1, 12, 10);
    mask->SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
    mask->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));

    Canvas byBlits(20, 15, kGrey);
    // Where the mask is white, all ones, the AND keeps destination ^ picture and the second XOR
    // brings the destination back. Where it is black the AND gives 0, and 0 ^ picture is the
    // picture. The monochrome mask takes the destination's text and background colours during the
    // AND, so these have to be black and white for the trick to work.
    byBlits->BitBlt(3, 4, 12, 9, picture.dc.get(), 0, 0, gdi::SRCINVERT);
    byBlits->BitBlt(3, 4, 12, 9, mask.dc.get(), 0, 0, gdi::SRCAND);
    byBlits->BitBlt(3, 4, 12, 9, picture.dc.get(), 0, 0, gdi::SRCINVERT);

    // The bitmaps leave their device contexts so that the idiom can take them by handle.
    const gdi::Handle pictureBitmap = picture.bitmap, maskBitmap = mask.bitmap;
    // A bitmap can be selected into one device context at a time, so a 1 x 1 placeholder takes its
    // place in both contexts.
    picture->SelectObject(gdi::CreateBitmap(1, 1, 1, 1, nullptr));
    mask->SelectObject(gdi::CreateBitmap(1, 1, 1, 1, nullptr));
    Canvas byIdiom(20, 15, kGrey);
    // The rectangle spans 12 x 9, the bitmaps' own size, and starts at (3, 4) like the blits, so
    // the two surfaces can be compared whole.
    ASSERT_TRUE(byIdiom->drawMaskedBitmap({3, 4, 15, 13}, pictureBitmap, maskBitmap));
    EXPECT_EQ(qimage(byIdiom->surface()), qimage(byBlits->surface()));
    EXPECT_EQ(byIdiom->GetPixel(3, 4), kGrey);  // mask white: the destination stays
    // Destination (9, 8) less the corner (3, 4) is picture pixel (6, 4), inside the ellipse. The
    // sums 266, 314 and 319 cut to a byte give the colour 10, 58, 63.
    EXPECT_EQ(byIdiom->GetPixel(9, 8), gdi::RGB((6 * 37 + 4 * 11) & 0xFF, (6 * 5 + 4 * 71) & 0xFF,
                                               (6 * 4 * 13 + 7) & 0xFF));
    // SelectObject puts the canvas's own bitmap back and returns the placeholder, which is then
    // deleted.
    for (auto* c : {&picture, &mask}) gdi::DeleteObject((*c)->SelectObject(c->bitmap));
}

// --- pens and brushes against the background mode ---

TEST(GdiSurface, PatternBitsIgnoreTheBackgroundMode) {
    // 8 x 8 pattern, rows of 16 bits: a black (0) column at the left, the rest white.
    std::uint8_t bits[16];
    for (int y = 0; y < 8; ++y) {
        // 0x7F is a zero followed by seven ones, with the leftmost pixel in the high bit. The
        // second byte just fills the row up to 16 bits.
        bits[2 * y] = 0x7F;
        bits[2 * y + 1] = 0;
    }
    const gdi::Handle pattern = gdi::CreateBitmap(8, 8, 1, 1, bits);
    Objects made;
    const gdi::Handle brush = made(gdi::CreatePatternBrush(pattern));
    gdi::DeleteObject(pattern);  // the brush keeps its own copy
    for (const int mode : {gdi::OPAQUE, gdi::TRANSPARENT}) {
        Canvas canvas(10, 1, kWhite);
        canvas->SetTextColor(kRed);
        canvas->SetBkColor(kGrey);
        canvas->SetBkMode(mode);
        // The black column falls on x = 0 and x = 8. Black bits take the text colour and white
        // bits the background colour, in TRANSPARENT mode too.
        canvas->FillRect({0, 0, 10, 1}, brush);
        EXPECT_EQ(grid(*canvas.dc), "roooooooro\n") << "mode " << mode;
    }
    // The brush origin moves the pattern once the brush is selected again.
    Canvas canvas(10, 1, kWhite);
    canvas->SetTextColor(kRed);
    canvas->SetBkColor(kGrey);
    canvas->SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
    // The origin has to be set before the SelectObject below to take effect. With origin 3 the
    // black column lands on x = 3 and next on 11, outside the surface.
    canvas->SetBrushOrgEx(3, 0);
    canvas->SelectObject(brush);
    // One pixel larger each way than the 10 x 1 surface, to make up for what the null pen leaves
    // out.
    canvas->Rectangle(0, 0, 11, 2);
    EXPECT_EQ(grid(*canvas.dc), "oooroooooo\n");
    canvas->SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
}

// Hatch lines repeat after 8 pixels, at x = 0 and 8, and the dotted pen alternates 3 pixels on and
// 3 off. The gaps take the background colour in OPAQUE mode and keep the surface in TRANSPARENT
// mode, which sets them apart from the white bits of a pattern brush.
TEST(GdiSurface, HatchAndDashGapsOnlyWhenOpaque) {
    // Declared before the canvases, so the handles are freed after the canvases are gone.
    Objects made;
    const gdi::Handle hatch = made(gdi::CreateHatchBrush(gdi::HS_VERTICAL, kBlack));
    const gdi::Handle dashed = made(gdi::CreatePen(gdi::PS_DOT, 0, kBlack));
    const struct {
        int mode;
        const char* hatch;
        const char* dots;
    } cases[] = {{gdi::OPAQUE, "#ooooooo#o\n", "###ooo###o\n"},
                 {gdi::TRANSPARENT, "#.......#.\n", "###...###.\n"}};
    for (const auto& c : cases) {
        Canvas canvas(10, 1, kWhite);
        canvas->SetBkColor(kGrey);
        canvas->SetBkMode(c.mode);
        // FillRect takes the brush by handle, so the hatch is not selected here and needs no
        // deselecting.
        canvas->FillRect({0, 0, 10, 1}, hatch);
        EXPECT_EQ(grid(*canvas.dc), c.hatch) << "mode " << c.mode;
        Canvas line(10, 1, kWhite);
        line->SetBkColor(kGrey);
        line->SetBkMode(c.mode);
        line->SelectObject(dashed);
        line->MoveToEx(0, 0);
        line->LineTo(10, 0);
        EXPECT_EQ(grid(*line.dc), c.dots) << "mode " << c.mode;
        line->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
    }
}

TEST(GdiSurface, WidePensAndInsideFrame) {
    Objects made;
    // Draws along row 2, the middle of five, so a pen 3 wide covers rows 1 to 3, and rows 0 and 4
    // have to stay empty.
    const auto draw = [](gdi::DeviceContext& dc, int x0, int x1) {
        dc.MoveToEx(x0, 2);
        dc.LineTo(x1, 2);
    };
    // A styled pen from CreatePen wider than a pixel draws solid, with round caps.
    Canvas dashed(12, 5, kWhite);
    dashed->SelectObject(made(gdi::CreatePen(gdi::PS_DASH, 3, kBlack)));
    draw(*dashed.dc, 2, 9);
    const std::string round = grid(*dashed.dc);
    // A row takes 13 characters, 12 pixels and the newline, so row n starts at 13 * n.
    EXPECT_EQ(round.substr(0, 13), "............\n");
    // The line itself covers columns 2 to 8, as the flat pen below shows; the round caps carry it
    // out to columns 1 and 10.
    EXPECT_EQ(round.substr(13 * 2, 13), ".##########.\n");
    EXPECT_EQ(round.substr(13 * 4, 13), "............\n");
    // A geometric pen with flat caps ends where the line does, its last point left out.
    Canvas flat(12, 5, kWhite);
    flat->SelectObject(made(gdi::ExtCreatePen(gdi::PS_GEOMETRIC | gdi::PS_ENDCAP_FLAT, 3,
                                              gdi::LogBrush{gdi::BS_SOLID, kBlack, 0})));
    draw(*flat.dc, 2, 9);
    EXPECT_EQ(grid(*flat.dc), rows("............", "..#######...", "..#######...",
                                   "..#######...", "............"));
    // A geometric dashed pen keeps its dashes at any width.
    Canvas geometric(60, 5, kWhite);
    geometric->SelectObject(made(gdi::ExtCreatePen(gdi::PS_GEOMETRIC | gdi::PS_DASH, 2,
                                                   gdi::LogBrush{gdi::BS_SOLID, kBlack, 0})));
    draw(*geometric.dc, 0, 60);
    // A row is 60 pixels and a newline, hence 61; taking 60 characters leaves the newline out. The
    // checks ask for some dash and some gap, not for their exact lengths.
    const std::string middle = grid(*geometric.dc).substr(61 * 2, 60);
    EXPECT_NE(middle.find('#'), std::string::npos);
    EXPECT_NE(middle.find('.'), std::string::npos);
    // An inside-frame pen keeps a wide frame inside the rectangle; an ordinary one does not.
    const struct {
        unsigned style;
        const char* row4;
    } frames[] = {{gdi::PS_INSIDEFRAME, ".##....##.\n"}, {gdi::PS_SOLID, "##.....##.\n"}};
    for (const auto& f : frames) {
        Canvas frame(10, 10, kWhite);
        frame->SelectObject(made(gdi::CreatePen(f.style, 2, kBlack)));
        frame->SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
        // The frame's outermost pixels are 1 and 8. The ordinary pen, 2 wide, covers columns 0, 1,
        // 7 and 8 and so spills over at the left; the inside-frame pen covers 1, 2, 7 and 8.
        frame->Rectangle(1, 1, 9, 9);
        const std::string g = grid(*frame.dc);
        EXPECT_EQ(g.substr(11 * 4, 11), f.row4) << "style " << f.style;
        // The ordinary pen may reach beyond the rectangle, so the empty first and last rows are
        // asked of the inside-frame pen alone.
        if (f.style == gdi::PS_INSIDEFRAME) {
            EXPECT_EQ(g.substr(0, 11), "..........\n");
            EXPECT_EQ(g.substr(11 * 9, 11), "..........\n");
        }
        frame->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
    }
    for (auto* c : {&dashed, &flat, &geometric}) (*c)->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
}

TEST(GdiSurface, TransparentPatternKeepsTheWhiteBits) {
    std::uint8_t bits[16] = {};
    for (int y = 0; y < 8; ++y) bits[2 * y] = y % 2 ? 0xFF : 0x00;  // black rows on even lines
    const gdi::Handle pattern = gdi::CreateBitmap(8, 8, 1, 1, bits);
    Objects made;
    const gdi::Handle brush = made(gdi::CreatePatternBrush(pattern));
    gdi::DeleteObject(pattern);
    Canvas canvas(6, 6, kWhite);
    paintVaried(*canvas.dc);
    const QImage before = qimage(canvas->surface()).copy();
    const gdi::PointL square[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}};
    const int count = 4;
    const int rop = canvas->GetROP2();
    // Black pattern bits get the colour passed in, red, and white bits leave what lay below. The
    // count says that the single polygon has four points.
    ASSERT_TRUE(canvas->fillTransparentPattern(square, &count, 1, brush, kRed));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(qimage(canvas->surface()).pixel(x, y), y % 2 ? before.pixel(x, y) : qRgb(255, 0, 0))
                << x << "," << y;
    // The call has to leave the mix mode and the selected brush as it found them, whatever it
    // selects while it works.
    EXPECT_EQ(canvas->GetROP2(), rop);
    EXPECT_EQ(canvas->GetCurrentObject(gdi::OBJ_BRUSH), gdi::GetStockObject(gdi::WHITE_BRUSH));
}

// --- mapping, saved states, clipping ---

TEST(GdiSurface, MappingModes) {
    // The expected values hold at 96 dots an inch: 254 tenths of a millimetre and 1440 twips are
    // both one inch, thus 96 pixels, and with y up a negative y gives a positive device y. The way
    // back can be checked for equality because these numbers divide evenly.
    const struct {
        const char* name;
        std::function<void(gdi::DeviceContext&)> set;
        gdi::PointL logical;
        gdi::PointL device;
    } cases[] = {
        {"window origin at a paint rectangle's corner",
         [](auto& dc) { dc.SetWindowOrgEx(100, 50); }, {103, 54}, {3, 4}},
        {"low metric: 254 units an inch, y up",
         [](auto& dc) { dc.SetMapMode(gdi::MM_LOMETRIC); }, {254, -127}, {96, 48}},
        {"twips", [](auto& dc) { dc.SetMapMode(gdi::MM_TWIPS); }, {1440, -720}, {96, 48}},
        {"anisotropic keeps both extents",
         [](auto& dc) {
             dc.SetMapMode(gdi::MM_ANISOTROPIC);
             dc.SetWindowExtEx(100, 100);
             // Device = logical * viewport extent / window extent + viewport origin: x is 10 * 200
             // / 100 + 10 = 30 and y is 10 * -50 / 100 + 60 = 55. The negative extent turns the y
             // axis round.
             dc.SetViewportExtEx(200, -50);
             dc.SetViewportOrgEx(10, 60);
         },
         {10, 10}, {30, 55}},
        {"isotropic shrinks the viewport extent of the larger scale",
         [](auto& dc) {
             dc.SetMapMode(gdi::MM_ISOTROPIC);
             // Set before the viewport extent, which is fitted to it. 50 / 4000 is the smaller
             // scale, so it is used for both axes, and the y extent shrinks from 50 to 2000 * 50 /
             // 4000 = 25.
             dc.SetWindowExtEx(4000, 2000);
             dc.SetViewportExtEx(50, 50);
         },
         {4000, 2000}, {50, 25}},
    };
    for (const auto& c : cases) {
        Canvas canvas(4, 4);
        c.set(*canvas.dc);
        gdi::PointL p = c.logical;
        canvas->LPtoDP(&p, 1);
        EXPECT_EQ(p, c.device) << c.name;
        canvas->DPtoLP(&p, 1);
        EXPECT_EQ(p, c.logical) << c.name;
    }
    Canvas canvas(4, 4);
    canvas->SetMapMode(gdi::MM_ISOTROPIC);
    canvas->SetWindowExtEx(4000, 2000);
    canvas->SetViewportExtEx(50, 50);
    gdi::Size ext;
    // Reads back the fitted extent, not the 50 x 50 that was set.
    canvas->GetViewportExtEx(&ext);
    EXPECT_EQ(ext, (gdi::Size{50, 25}));
    // Outside the two free modes the extents do not change.
    canvas->SetMapMode(gdi::MM_TEXT);
    canvas->SetWindowExtEx(7, 7);
    // MM_TEXT has fixed extents of 1 x 1, so neither the earlier 4000 x 2000 nor the 7 x 7 may
    // show.
    canvas->GetWindowExtEx(&ext);
    EXPECT_EQ(ext, (gdi::Size{1, 1}));
}

TEST(GdiSurface, DrawingFollowsTheWindowOrigin) {
    Canvas canvas(6, 4);
    canvas->SetWindowOrgEx(100, 50);
    canvas->SelectObject(gdi::GetStockObject(gdi::BLACK_BRUSH));
    // Less the origin (100, 50) this is (1, 1, 5, 3), thus columns 1 to 4 and rows 1 to 2. Black
    // outline and black fill merge into one block.
    canvas->Rectangle(101, 51, 105, 53);
    EXPECT_EQ(grid(*canvas.dc), rows("......", ".####.", ".####.", "......"));
    canvas->SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
}

TEST(GdiSurface, SaveAndRestoreTheWholeState) {
    Canvas canvas(8, 8);
    Objects made;
    const gdi::Handle pen = made(gdi::CreatePen(gdi::PS_DASH, 0, kRed));
    // SaveDC returns the depth of the stack, counted from 1. Level 1 holds the untouched defaults
    // that the end of the test compares with.
    EXPECT_EQ(canvas->SaveDC(), 1);
    canvas->SelectObject(pen);
    canvas->SetROP2(gdi::R2_XORPEN);
    canvas->SetBkMode(gdi::TRANSPARENT);
    canvas->SetMapMode(gdi::MM_LOMETRIC);
    canvas->SetPolyFillMode(gdi::WINDING);
    canvas->MoveToEx(3, 3);
    // Clip rectangles are given in logical units, so the map mode set above matters: y runs up,
    // and the rectangle reaches down to -50. 50 units are about 19 pixels, more than the surface
    // has.
    canvas->IntersectClipRect(0, 0, 50, -50);
    EXPECT_EQ(canvas->SaveDC(), 2);
    canvas->SetROP2(gdi::R2_NOT);
    canvas->SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
    EXPECT_EQ(canvas->SaveDC(), 3);

    EXPECT_TRUE(canvas->RestoreDC(-1));  // back to the second
    EXPECT_EQ(canvas->GetROP2(), gdi::R2_NOT);
    // Takes off level 2, which was saved before R2_NOT and the null pen were set.
    EXPECT_TRUE(canvas->RestoreDC(-1));
    EXPECT_EQ(canvas->GetROP2(), gdi::R2_XORPEN);
    EXPECT_EQ(canvas->GetCurrentObject(gdi::OBJ_PEN), pen);
    gdi::RectL box;
    EXPECT_EQ(canvas->GetClipBox(&box), gdi::SIMPLEREGION);
    // 8 pixels are 8 * 254 / 96 = 21.2 units, rounded to 21. The surface, not the larger clip
    // rectangle, sets the limit.
    EXPECT_EQ(box, (gdi::RectL{0, -21, 21, 0}));  // within the 8-pixel surface
    EXPECT_FALSE(gdi::DeleteObject(pen));  // still selected
    EXPECT_FALSE(canvas->RestoreDC(2));  // no longer that deep
    EXPECT_FALSE(canvas->RestoreDC(0));
    // A positive argument names a level, not a number of steps: 1 goes back to the first save and
    // empties the stack. It also lets go of the pen, so that made can delete it.
    EXPECT_TRUE(canvas->RestoreDC(1));
    EXPECT_EQ(canvas->GetROP2(), gdi::R2_COPYPEN);
    EXPECT_EQ(canvas->GetBkMode(), gdi::OPAQUE);
    EXPECT_EQ(canvas->GetMapMode(), gdi::MM_TEXT);
    EXPECT_EQ(canvas->GetPolyFillMode(), gdi::ALTERNATE);
    EXPECT_EQ(canvas->GetCurrentObject(gdi::OBJ_PEN), gdi::GetStockObject(gdi::BLACK_PEN));
    EXPECT_EQ(canvas->GetClipBox(&box), gdi::SIMPLEREGION);
    EXPECT_EQ(box, (gdi::RectL{0, 0, 8, 8}));
    gdi::PointL at;
    canvas->GetCurrentPositionEx(&at);
    EXPECT_EQ(at, (gdi::PointL{0, 0}));
    EXPECT_FALSE(canvas->RestoreDC(-1));  // nothing saved any more
}

TEST(GdiSurface, ClippingLimitsEveryDrawing) {
    Canvas canvas(8, 6);
    Objects made;
    const gdi::Handle black = made(gdi::CreateSolidBrush(kBlack));
    const gdi::Handle region = made(gdi::CreateRectRgn(1, 1, 7, 5));
    EXPECT_EQ(canvas->SelectClipRgn(region), gdi::SIMPLEREGION);
    // Takes columns 3 and 4 of rows 2 and 3 out of the clip, which is then no longer one
    // rectangle.
    EXPECT_EQ(canvas->ExcludeClipRect(3, 2, 5, 4), gdi::COMPLEXREGION);
    canvas->FillRect({0, 0, 8, 6}, black);
    canvas->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
    canvas->SetPixel(0, 0, kBlack);  // outside: not drawn
    EXPECT_EQ(grid(*canvas.dc), rows("........", ".######.", ".##..##.", ".##..##.",
                                     ".######.", "........"));
    // A clipped pixel can be neither read nor set. Both calls answer CLR_INVALID although (3, 2)
    // lies on the surface.
    EXPECT_EQ(canvas->GetPixel(3, 2), gdi::CLR_INVALID);
    EXPECT_EQ(canvas->SetPixel(3, 2, kBlack), gdi::CLR_INVALID);
    gdi::RectL box;
    EXPECT_EQ(canvas->GetClipBox(&box), gdi::COMPLEXREGION);
    // The box encloses the region and does not show the hole.
    EXPECT_EQ(box, (gdi::RectL{1, 1, 7, 5}));
    // Everything excluded leaves nothing to draw on.
    EXPECT_EQ(canvas->IntersectClipRect(3, 2, 5, 4), gdi::NULLREGION);
    // A region of 0 removes the clip. The pixel in the hole can be read again and is still white,
    // since no drawing reached it.
    EXPECT_EQ(canvas->SelectClipRgn(0), gdi::SIMPLEREGION);
    EXPECT_EQ(canvas->GetPixel(3, 2), kWhite);
}

TEST(GdiSurface, DeviceCapsComeFromTheDisplayProfile) {
    namespace win = platform::win;
    // The display source is shared state: installing one hands back the former, which has to be
    // kept for the end of the test.
    auto previous = win::installDisplaySource(
        std::make_unique<win::FixedDisplay>(win::DisplayProfile{960, 600, 96, 120, 0}));
    auto dc = gdi::DeviceContext::display();
    EXPECT_EQ(dc->GetDeviceCaps(gdi::HORZRES), 960);
    EXPECT_EQ(dc->GetDeviceCaps(gdi::VERTRES), 600);
    // 960 pixels at 96 an inch are 10 inches or 254 mm; 600 at 120 are 5 inches or 127 mm. As the
    // two resolutions differ, an exchange of the axes would show.
    EXPECT_EQ(dc->GetDeviceCaps(gdi::HORZSIZE), 254);
    EXPECT_EQ(dc->GetDeviceCaps(gdi::VERTSIZE), 127);
    EXPECT_EQ(dc->GetDeviceCaps(gdi::LOGPIXELSX), 96);
    EXPECT_EQ(dc->GetDeviceCaps(gdi::LOGPIXELSY), 120);
    EXPECT_EQ(dc->GetDeviceCaps(gdi::BITSPIXEL) * dc->GetDeviceCaps(gdi::PLANES), 32);
    EXPECT_EQ(dc->GetDeviceCaps(gdi::RASTERCAPS) & gdi::RC_PALETTE, 0);
    EXPECT_NE(dc->GetDeviceCaps(gdi::RASTERCAPS) & gdi::RC_STRETCHBLT, 0);
    EXPECT_EQ(qimage(dc->surface()).size(), QSize(960, 600));
    // Later tests would see the fixed display without this line. The checks above are EXPECTs,
    // which carry on after a failure; an ASSERT would return early and skip it.
    win::installDisplaySource(std::move(previous));
}

// --- styled outlines of ellipses and arcs, against the same pen along a line ---

namespace {

int countOf(const gdi::DeviceContext& dc, gdi::Colour c) {
    const QImage& img = qimage(dc.surface());
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb v = img.pixel(x, y);
            // A QRgb carries alpha and has its own channel order, so the pixel is rebuilt with
            // gdi::RGB before comparing. Near misses do not count.
            n += gdi::RGB(qRed(v), qGreen(v), qBlue(v)) == c;
        }
    return n;
}

}  // namespace

// A styled outline has to spend its dashes as a straight line of equally many pixels does. The
// solid ellipse has 28 outline pixels. With PS_DOT, 3 on and 3 off, a line of 28 holds four full
// periods with 12 black pixels and then 3 more: 15 black and 13 in gaps.
TEST(GdiSurface, StyledPensFollowEllipsesAndArcsAsLines) {
    Objects made;
    // Arcs run counter-clockwise from the start point to the end point, so exchanging the two
    // points gives the other half.
    const std::function<void(gdi::DeviceContext&)> figures[] = {
        [](gdi::DeviceContext& dc) { dc.Ellipse(0, 0, 10, 10); },
        [](gdi::DeviceContext& dc) { dc.Arc(0, 0, 10, 10, 10, 5, 0, 5); },  // the upper half
        [](gdi::DeviceContext& dc) { dc.Arc(0, 0, 10, 10, 0, 5, 10, 5); },  // the lower half
    };
    for (unsigned style : {gdi::PS_DASH, gdi::PS_DOT, gdi::PS_DASHDOT}) {
        const gdi::Handle pen = made(gdi::CreatePen(style, 0, kBlack));
        for (std::size_t f = 0; f < std::size(figures); ++f) {
            SCOPED_TRACE(testing::Message() << "style " << style << " figure " << f);
            // Every pixel of the outline, from the solid pen.
            Canvas solid(10, 10, kWhite);
            // Without a fill, the black pixels are those of the outline, drawn by the context's
            // default black pen.
            solid->SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
            figures[f](*solid.dc);
            const int outline = countOf(*solid.dc, kBlack);
            // The same number of pixels along a line with the styled pen.
            Canvas line(64, 1, kWhite);
            line->SelectObject(pen);
            line->MoveToEx(0, 0);
            line->LineTo(outline, 0);
            // The gaps do not come out black, so this counts the dashes alone.
            const int on = countOf(*line.dc, kBlack);
            if (f == 0) {
                EXPECT_LT(on, outline);  // a half arc may fit in one dash
            }
            line->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
            for (int mode : {gdi::OPAQUE, gdi::TRANSPARENT}) {
                Canvas c(10, 10, kWhite);
                c->SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
                c->SelectObject(pen);
                c->SetBkColor(kGrey);
                c->SetBkMode(mode);
                figures[f](*c.dc);
                EXPECT_EQ(countOf(*c.dc, kBlack), on) << "mode " << mode;
                // In OPAQUE mode dashes and gaps together must make up the whole outline, with no
                // pixel drawn twice or missed; in TRANSPARENT mode no grey may appear.
                EXPECT_EQ(countOf(*c.dc, kGrey), mode == gdi::OPAQUE ? outline - on : 0) << "mode " << mode;
                // Only outline pixels are touched.
                for (int y = 0; y < 10; ++y)
                    for (int x = 0; x < 10; ++x)
                        if (solid->GetPixel(x, y) == kWhite) {
                            EXPECT_EQ(c->GetPixel(x, y), kWhite) << x << "," << y;
                        }
                c->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
            }
        }
    }
}

TEST(GdiSurface, FourAndEightBitBitmapsBlitToColour) {
    // 4 bits: indices high nibble first, rows of 16 bits; 8 bits: a 3-pixel row padded to 4.
    const std::uint8_t four[] = {0x0F, 0x85, 0xF0, 0x00};     // 2 rows of 4 pixels
    // The 0xEE bytes are padding; read as a pixel, one would appear as grey 238 and fail the
    // comparison.
    const std::uint8_t eight[] = {0, 128, 255, 0xEE, 1, 2, 3, 0xEE};  // 2 rows of 3
    const struct {
        unsigned bits;
        int width;
        const std::uint8_t* data;
        // A 4-bit index n stands for the grey n * 17, so 8 gives 136 and 5 gives 85; an 8-bit
        // index is the grey itself.
        std::vector<int> greys;  // row by row
    } cases[] = {{4, 4, four, {0, 255, 136, 85, 255, 0, 0, 0}},
                 {8, 3, eight, {0, 128, 255, 1, 2, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits");
        gdi::BitmapInfo info;
        info.bmWidth = c.width;
        info.bmHeight = 2;
        info.bmBitsPixel = static_cast<std::uint16_t>(c.bits);
        info.bmBits = c.data;
        const gdi::Handle direct = gdi::CreateBitmap(c.width, 2, 1, c.bits, c.data);
        const gdi::Handle indirect = gdi::CreateBitmapIndirect(info);
        // Both ways of creating the bitmap get the same bits and have to give the same pixels.
        for (gdi::Handle h : {direct, indirect}) {
            ASSERT_NE(h, 0);
            auto src = gdi::DeviceContext::memory();
            const gdi::Handle old = src->SelectObject(h);
            // Red is not a grey, so a pixel that the blit missed cannot match.
            Canvas dst(c.width, 2, kRed);
            ASSERT_TRUE(dst->BitBlt(0, 0, c.width, 2, src.get(), 0, 0, gdi::SRCCOPY));
            // Counts through the pixels row by row: at width 3, i = 4 is column 1 of row 1.
            for (int i = 0; i < c.width * 2; ++i) {
                const int g = c.greys[static_cast<std::size_t>(i)];
                EXPECT_EQ(dst->GetPixel(i % c.width, i / c.width), gdi::RGB(g, g, g)) << i;
            }
            src->SelectObject(old);
            gdi::DeleteObject(h);
        }
    }
}

TEST(GdiSurface, FillRectTakesASystemColourPlusOne) {
    Canvas c(4, 1, kBlack);
    // A small brush value stands for a system colour index plus one; the one added keeps index 0
    // apart from a null handle.
    EXPECT_TRUE(c->FillRect({0, 0, 2, 1}, 5 + 1));   // COLOR_WINDOW: white
    EXPECT_TRUE(c->FillRect({2, 0, 3, 1}, 16 + 1));  // COLOR_BTNSHADOW: grey
    EXPECT_EQ(grid(*c.dc), "..o#\n");
    // 0 is no brush at all, and 32 would mean index 31, one past the last system colour,
    // COLOR_MENUBAR (30). Both have to be refused.
    EXPECT_FALSE(c->FillRect({3, 0, 4, 1}, 0));
    EXPECT_FALSE(c->FillRect({3, 0, 4, 1}, 32));
}

TEST(GdiSurface, MemoryDcAnswersTheCapsOfItsReference) {
    namespace win = platform::win;
    auto previous = win::installDisplaySource(
        std::make_unique<win::FixedDisplay>(win::DisplayProfile{800, 600, 120, 120, 0}));
    auto display = gdi::DeviceContext::display();
    auto memory = gdi::DeviceContext::memory(display.get());
    // Its reference is itself a memory context, so the display's answers have to pass through two
    // steps. The one below has no reference and must still answer like the display.
    auto second = gdi::DeviceContext::memory(memory.get());
    auto loose = gdi::DeviceContext::memory();
    for (int index : {gdi::HORZSIZE, gdi::VERTSIZE, gdi::HORZRES, gdi::VERTRES, gdi::BITSPIXEL,
                      gdi::PLANES, gdi::RASTERCAPS, gdi::LOGPIXELSX, gdi::LOGPIXELSY,
                      gdi::SIZEPALETTE, gdi::TECHNOLOGY}) {
        EXPECT_EQ(memory->GetDeviceCaps(index), display->GetDeviceCaps(index)) << index;
        EXPECT_EQ(second->GetDeviceCaps(index), display->GetDeviceCaps(index)) << index;
        EXPECT_EQ(loose->GetDeviceCaps(index), display->GetDeviceCaps(index)) << index;
    }
    // The device's depth, not the monochrome bitmap it holds at first.
    EXPECT_EQ(memory->GetDeviceCaps(gdi::BITSPIXEL), 32);
    // 120 comes from the installed profile; a built-in 96 would show here.
    EXPECT_EQ(memory->GetDeviceCaps(gdi::LOGPIXELSX), 120);
    win::installDisplaySource(std::move(previous));
}

TEST(GdiSurface, StretchBltStaysNearestInEveryMode) {
    Canvas src(2, 1, kWhite);
    src->SetPixel(0, 0, kBlack);
    // HALFTONE in particular might be expected to average neighbours and bring in greys. The
    // expected row has two plain copies of each source pixel in all four modes.
    for (int mode : {gdi::BLACKONWHITE, gdi::WHITEONBLACK, gdi::COLORONCOLOR, gdi::HALFTONE}) {
        Canvas dst(4, 1, kRed);
        dst->SetStretchBltMode(mode);
        EXPECT_EQ(dst->GetStretchBltMode(), mode);
        dst->StretchBlt(0, 0, 4, 1, src.dc.get(), 0, 0, 2, 1, gdi::SRCCOPY);
        EXPECT_EQ(grid(*dst.dc), "##..\n") << "mode " << mode;
    }
}

TEST(GdiSurface, PlainCopiesAndThinLinesKeepToTheClipAndTheSource) {
    // A clip with a hole in column 2: whole-row copies and unclipped line walks must still
    // leave it, and a copy takes nothing from beyond its source's edges.
    Canvas source(3, 2);
    source->SetPixel(0, 0, kRed), source->SetPixel(1, 0, kBlack), source->SetPixel(2, 0, kRed);
    source->SetPixel(0, 1, kBlack), source->SetPixel(1, 1, kRed), source->SetPixel(2, 1, kBlack);
    Canvas copy(6, 4);
    copy->ExcludeClipRect(2, 0, 3, 4);
    // Destination column x reads source column x - 1. Column 0 has no source pixel and stays
    // white, column 1 takes pixel 0, column 2 is clipped, and column 3 takes pixel 2. Columns 4
    // and 5 and rows 2 and 3 lie beyond the source.
    ASSERT_TRUE(copy->BitBlt(0, 0, 6, 4, source.dc.get(), -1, 0, gdi::SRCCOPY));
    EXPECT_EQ(grid(*copy.dc, {{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}}),
              rows(".r.r..", ".#.#..", "......", "......"));

    Canvas lines(6, 3);
    lines->ExcludeClipRect(2, 0, 3, 3);
    lines->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
    lines->MoveToEx(0, 0, nullptr);
    lines->LineTo(2, 0);  // wholly inside the clip's left part
    lines->MoveToEx(0, 1, nullptr);
    // The hole swallows column 2, and the line has to go on at column 3.
    lines->LineTo(6, 1);  // across the hole
    lines->MoveToEx(5, 2, nullptr);
    // The end point 3 is left out, so columns 5 and 4 are drawn. Treating the line as one from
    // left to right would draw 3 and 4 instead.
    lines->LineTo(3, 2);  // leftwards, inside the right part
    EXPECT_EQ(grid(*lines.dc), rows("##....", "##.###", "....##"));
}

namespace {

// The pixels of a window of a surface, as grid() writes them.
std::string windowOf(const gdi::DeviceContext& dc, int left, int top, int width, int height) {
    // QImage::copy fills whatever lies outside the image with transparent pixels, so a window
    // should lie wholly on the surface. Those used below do: the furthest ends at 1376 + 24 =
    // 1400.
    const QImage part = qimage(dc.surface()).copy(left, top, width, height);
    Canvas copy(width, height);
    // Assigning through qimage() swaps the canvas's picture for the cut-out of the same size, so
    // that grid() can read it.
    qimage(copy->surface()) = part;
    return grid(*copy.dc, {{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}, {kGrey, 'o'}});
}

}  // namespace

// A thin line or polyline that runs far beyond a small surface walks only the steps that can
// show, yet lands there the pixels (and the dashes) of the whole walk: compared with the same
// figure drawn whole on a surface large enough to hold it.
TEST(GdiSurface, ThinLinesFarBeyondTheSurfaceLandTheWholeWalksPixels) {
    constexpr int kBig = 1400, kSmall = 24;
    // Slope one half is the delicate case: 699 rows over 1398 columns put alternate steps exactly
    // between two rows, and a walk that starts midway has to break those ties as the whole walk
    // does. The styled entries also need the dash phase that the skipped steps would have left.
    const struct {
        const char* name;
        unsigned style;
        int bkMode;
        std::vector<gdi::PointL> points;  // on the large surface
    } lines[] = {
        {"shallow, rightwards", gdi::PS_SOLID, gdi::OPAQUE, {{0, 300}, {1399, 911}}},
        {"slope one half (error ties)", gdi::PS_DASH, gdi::OPAQUE, {{0, 100}, {1398, 799}}},
        {"steep, upwards", gdi::PS_SOLID, gdi::OPAQUE, {{705, 1399}, {388, 2}}},
        {"diagonal, leftwards", gdi::PS_DASH, gdi::OPAQUE, {{1390, 10}, {10, 1390}}},
        {"nearly flat, dotted", gdi::PS_DOT, gdi::TRANSPARENT, {{3, 700}, {1396, 697}}},
        {"polyline, dash-dot-dot", gdi::PS_DASHDOTDOT, gdi::OPAQUE,
         {{1, 1}, {1398, 517}, {699, 1398}, {2, 620}, {1100, 603}}},
        {"vertical, dash-dot", gdi::PS_DASHDOT, gdi::OPAQUE, {{701, 0}, {701, 1399}}},
    };
    // Some windows miss some of the lines, as (0, 300) misses the vertical one at x = 701. There
    // the small surface has to stay blank, like the same part of the large one.
    const gdi::PointL windows[] = {{0, 300}, {500, 480}, {690, 690}, {1376, 600}, {380, 30}, {690, 1200}, {601, 390}};
    for (const auto& l : lines) {
        SCOPED_TRACE(l.name);
        Objects made;
        const gdi::Handle pen = made(gdi::CreatePen(l.style, 0, kBlack));
        const auto draw = [&](gdi::DeviceContext& dc, int dx, int dy) {
            dc.SelectObject(pen);
            dc.SetBkMode(l.bkMode);
            // Red tells an opaque gap from untouched white, so a shifted dash phase shows even
            // between dashes.
            dc.SetBkColor(kRed);
            std::vector<gdi::PointL> p = l.points;
            // All points move by the same whole numbers, so slopes and rounding stay as they were,
            // and the small surface must show what the large one has at (dx, dy).
            for (auto& q : p) q = {q.x - dx, q.y - dy};
            dc.Polyline(p.data(), static_cast<int>(p.size()));
            dc.SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
        };
        Canvas whole(kBig, kBig);
        draw(*whole.dc, 0, 0);
        for (const gdi::PointL& w : windows) {
            SCOPED_TRACE(testing::Message() << "window at " << w.x << ", " << w.y);
            Canvas part(kSmall, kSmall);
            // The counter is read before and after, so that the bound applies to this drawing
            // alone.
            const auto before = part->raster().asked;
            draw(*part.dc, w.x, w.y);
            EXPECT_EQ(grid(*part.dc, {{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}, {kGrey, 'o'}}),
                      windowOf(*whole.dc, w.x, w.y, kSmall, kSmall));
            // At most the window's width or height of pixels a segment.
            EXPECT_LE(part->raster().asked - before, l.points.size() * kSmall);
        }
    }
}
