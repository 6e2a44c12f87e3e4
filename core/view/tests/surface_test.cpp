/*
 * Checks who makes a view's surface, then draws through surfaces on small in-memory canvases and
 * reads the pixels back. The drawing tests share one fixture that maps a world millimetre to one
 * pixel, with y upwards, so that expected pixels can be written as world millimetres; a derived
 * fixture adds a text scale. A typical test sets pen, brush, font or transform first, draws, then
 * compares pixels or the surface's own counters, such as the arc's point count or the number of
 * copies. The later tests cover text spacing, masked bitmaps, the choice of a raster's scale set,
 * and what a surface puts back on its context.
 */
#include "core/view/SURFACE.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/view/COREVIEW.h"

// Installing a maker returns the one before it, and that value is kept to be put back at the end.
// The maker here returns an empty pointer, so the test learns of the call from what the lambda
// stores in `asked`.
TEST(ViewSurface, MadeByTheInstalledMakerForAViewOnly) {
    clsCoreView view;
    EXPECT_EQ(NewViewSurface(&view), nullptr);
    clsCoreView* asked = nullptr;
    const ViewSurfaceMaker previous = SetViewSurfaceMaker([&asked](clsCoreView* v) {
        asked = v;
        return std::unique_ptr<clsViewSurface>();
    });
    EXPECT_EQ(NewViewSurface(nullptr), nullptr);
    // Still null: a null view is turned down before the maker is called.
    EXPECT_EQ(asked, nullptr);
    NewViewSurface(&view);
    EXPECT_EQ(asked, &view);
    // Putting the former maker back matters because the lambda holds a reference to the local
    // `asked`, which ends with this test. The call returns the lambda's maker, hence a non-empty
    // value.
    EXPECT_TRUE(static_cast<bool>(SetViewSurfaceMaker(previous)));
}

// ---- The GDI surface on memory device contexts ----

#include <cstdint>
#include <string>
#include <vector>

#include "core/view/BMPFILE.h"
#include "core/view/FMAP.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/tests/gdi_testing.h"

namespace {

namespace gdi = platform::gdi;
using gdi_testing::Canvas;

// World millimetres onto a 200 x 200 canvas: one pixel a millimetre, y upwards from the
// bottom edge.
struct SurfaceOnCanvas {
    // The canvas must be declared before the surface: the surface is built on its handle, and as
    // members go in reverse order, the surface can still put the context's objects back while the
    // canvas exists.
    Canvas canvas{200, 200};
    clsGdiSurface surface{canvas->handle()};
    // Device x is x / 1000 and device y is 200 - y / 1000. World (50 mm, 30 mm) is 50000, 30000 in
    // world units and lands on pixel (50, 170).
    SurfaceOnCanvas() { surface.SetCoefficients(1e-3, 0, 0, -1e-3, 0, 200); }
    static clsDPoint Mm(double x, double y) { return clsDPoint(x * 1000, y * 1000); }
    // The pixel at world millimetres (x, y).
    gdi::Colour At(int x, int y) const { return canvas->GetPixel(x, 200 - y); }
    // Goes over raw canvas rows without the y flip, as the count doesn't depend on direction.
    int Count(gdi::Colour colour) const {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) n += canvas->GetPixel(x, y) == colour;
        return n;
    }
};

}  // namespace

TEST(GdiSurface, PenWidthsInMillimetresAndPixels) {
    SurfaceOnCanvas s;
    const double pixel = s.surface.GetPixelSizeX();
    ASSERT_GT(pixel, 0.0);
    struct Case {
        const char* what;
        double scale;  // device units per micro-unit
        bool pixelMode;
        std::int32_t width;
        std::int32_t device;
    };
    // f = text scale x world scale x pixel size: the device's pixels per "pixel" asked for.
    const double fHalf = 0.5 / (1250.0 * pixel);
    const double fTwo = 2.0 / (1250.0 * pixel);
    const double fOne = 1.0 / (1250.0 * pixel);
    // Positive widths are millimetres: 3 mm is 3000 units, times 2.5e-3 gives 7.5, cut to 7.
    // Negative widths are pixels, scaled down by f but not up: -3 at f 0.5 is 1.5, cut to 1, while
    // at f 2 it stays 3. In pixel mode f has no say, so -3 gives 3 even at f 0.5. A result of 0 is
    // allowed.
    const Case cases[] = {
        {"2 mm at 1 px/mm", 1e-3, false, 2, 2},
        {"3 mm at 2.5 px/mm", 2.5e-3, false, 3, 7},
        {"1 mm at 0.5 px/mm", 5e-4, false, 1, 0},
        {"-3 px, pixel mode", fHalf, true, -3, 3},
        {"-3 px, f 2", fTwo, false, -3, 3},
        {"-3 px, f 0.5", fHalf, false, -3, 1},
        {"-1 px, f 0.5", fHalf, false, -1, 0},
        {"-1 px, f 1", fOne, false, -1, 1},
        {"0", 1e-3, false, 0, 0},
    };
    for (const Case& c : cases) {
        s.surface.SetCoefficients(c.scale, 0, 0, -c.scale, 0, 200);
        s.surface.SetPixelWidthMode(c.pixelMode);
        // The -3 cases pass the same width and colour in a row, so the last of them can reach 1
        // only if the pen follows the new coefficients and mode and not just these arguments.
        s.surface.SetPen(SURFACE_PEN_SOLID, c.width, 0x123456 + c.width);
        EXPECT_EQ(s.surface.GetPenWidth(), c.device) << c.what;
    }
}

TEST(GdiSurface, PenStylesFillStylesAndVanishingColours) {
    for (std::int32_t code = 0; code < 16; ++code) {
        const std::uint32_t expected[16] = {0, 1, 2, 3, 4, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                            0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, gdi::PS_NULL};
        // The bits of 0x30 lie above the low four and must not change the result. Codes 0 to 4
        // stand for themselves, 15 is the null pen, and 5 to 14 give 0xFFFF, which SetPen below
        // treats as no change.
        EXPECT_EQ(clsGdiSurface::PenStyleOf(code | 0x30), expected[code]) << code;
        const std::int32_t fills[16] = {0, 3, 2, 5, 0, 1, 4, 0x8000, 0x8001, 0x8002, 0x8003, 0x8004, 0x8005, 0x8006, 0x8007, 0};
        // The fill code sits in bits 4 to 7; the 7 in the low bits must be ignored. Codes 1 to 6
        // map to the values 0 to 5 in a shuffled order, 7 to 14 to 0x8000 plus the code less 7
        // (code 9 gives 0x8002), and both 0 and 15 to 0.
        EXPECT_EQ(clsGdiSurface::FillStyleOf(code << 4 | 7), fills[code]) << code;
    }
    struct Case {
        std::uint32_t colour, background;
        bool inverted;
    };
    // A colour vanishes when all three channels are close to the background's: 0xF0 against 0xFF,
    // 15 apart, still vanishes, but 0xEF, 16 apart, does not. One distant channel is enough to
    // keep it visible, as in 0xF0F0E0. A non-zero top byte on either side, as in 0xFF000000, also
    // rules it out.
    const Case cases[] = {
        {0xFFFFFF, 0xFFFFFF, true},  {0xF0F0F0, 0xFFFFFF, true},  {0xEFEFEF, 0xFFFFFF, false},
        {0x000000, 0x0F0F0F, true},  {0x000000, 0xFFFFFF, false}, {0xFFFFFF, 0xFF000000, false},
        {0x01FFFFFF, 0xFFFFFF, false}, {0xF0F0E0, 0xFFFFFF, false},
    };
    for (const Case& c : cases) EXPECT_EQ(clsGdiSurface::VanishesOn(c.colour, c.background), c.inverted) << std::hex << c.colour;

    // A white pen on white draws black; codes 5-14 leave the pen as it was.
    SurfaceOnCanvas s;
    s.surface.SetPen(SURFACE_PEN_SOLID, 0, 0xFFFFFF);
    EXPECT_EQ(s.surface.GetPenColour(), 0x000000u);
    const clsDPoint line[] = {s.Mm(10, 50), s.Mm(190, 50)};
    s.surface.DrawPolyline(line, 2, false);
    EXPECT_EQ(s.At(100, 50), gdi_testing::kBlack);
    for (std::int16_t code = 5; code <= 14; ++code) {
        s.surface.SetPen(code, 0, 0x0000FF);
        EXPECT_EQ(s.surface.GetPenColour(), 0x000000u) << code;
        EXPECT_EQ(s.surface.GetPenStyle(), gdi::PS_SOLID) << code;
    }
}

TEST(GdiSurface, DrawModesAndTheOneTheTableLacks) {
    SurfaceOnCanvas s;
    for (std::int32_t mode = 0; mode <= 10; ++mode) {
        s.surface.SetDrawMode(mode);
        EXPECT_EQ(s.surface.GetDrawMode(), mode);
    }
    s.canvas->SetROP2(gdi::R2_NOP);
    // The mode is read back from the context, so one set behind the surface's back shows here;
    // R2_NOP has no number in the surface's table and gives -1.
    EXPECT_EQ(s.surface.GetDrawMode(), -1);
    // XOR twice puts the pixels back.
    s.surface.SetDrawMode(3);
    // XOR with black changes nothing, so the outline leaves no mark and what shows is the red
    // brush, which turns white into another colour.
    s.surface.SetPen(SURFACE_PEN_SOLID, 0, 0x000000);
    s.surface.SetBrush(0x0000FF, 0, nullptr, 0xFF000000, 0xFF000000);
    const clsDPoint box[] = {s.Mm(20, 20), s.Mm(20, 80), s.Mm(80, 80), s.Mm(80, 20)};
    s.surface.FillPolygon(box, 4, false);
    EXPECT_NE(s.At(50, 50), gdi_testing::kWhite);
    s.surface.FillPolygon(box, 4, false);
    // Counts the whole canvas and not just the box, so a stray edge pixel left by the second fill
    // would show too.
    EXPECT_EQ(s.Count(gdi_testing::kWhite), 200 * 200);
}

TEST(GdiSurface, APatternWithoutBackgroundLetsThePictureShowThrough) {
    SurfaceOnCanvas s;
    const gdi::Handle grey = gdi::CreateSolidBrush(gdi_testing::kGrey);
    s.canvas->FillRect({0, 0, 200, 200}, grey);
    gdi::DeleteObject(grey);
    // Columns alternately set and clear.
    const std::uint8_t bits[16] = {0xAA, 0, 0xAA, 0, 0xAA, 0, 0xAA, 0, 0xAA, 0, 0xAA, 0, 0xAA, 0, 0xAA, 0};
    // The bitmap's rows are padded to 16 bits, which is why each row above is 0xAA followed by a
    // zero byte: 8 rows of 2 bytes.
    clsBitmapTriple pattern;
    pattern.Attach(gdi::CreateBitmap(8, 8, 1, 1, bits));
    const clsBitmapTriple* table[16] = {};
    table[3] = &pattern;
    s.surface.SetPen(15, 0, 0);  // no outline
    // Fill 3 picks table[3]. The pattern's ink is the fourth argument, black, and a top byte of
    // 0xFF in the last means no background. The red first argument is not used with a bitmap, and
    // would be counted under `other` if it were.
    s.surface.SetBrush(0x0000FF, 3, table, 0x000000, 0xFF000000);
    const clsDPoint box[] = {s.Mm(40, 40), s.Mm(40, 120), s.Mm(120, 120), s.Mm(120, 40)};
    s.surface.FillPolygon(box, 4, true);
    int black = 0, shown = 0, other = 0;
    // Stays 10 pixels inside the box to keep clear of its edges. The 60 columns hold 30 of each
    // kind, so an exact match means 1800 black and 1800 grey pixels.
    for (int y = 50; y < 110; ++y)
        for (int x = 50; x < 110; ++x) {
            const gdi::Colour c = s.At(x, y);
            (c == gdi_testing::kBlack ? black : c == gdi_testing::kGrey ? shown : other)++;
        }
    EXPECT_EQ(other, 0);
    EXPECT_EQ(black, shown);  // half the pattern inked, half the picture behind
    EXPECT_EQ(s.At(10, 10), gdi_testing::kGrey);
    // A background colour makes it opaque: one pass, no picture behind.
    s.surface.SetBrush(0x0000FF, 3, table, 0x000000, 0xFFFFFF);
    s.surface.FillPolygon(box, 4, false);
    // Two neighbouring columns are read because one of them must be a clear column of the pattern,
    // whichever way it is aligned.
    EXPECT_EQ(s.At(60, 60) == gdi_testing::kGrey || s.At(61, 60) == gdi_testing::kGrey, false);
    // A missing bitmap gives a solid brush.
    table[3] = nullptr;
    s.surface.SetBrush(0x000000, 3, table, 0xFF000000, 0xFF000000);
    s.surface.FillPolygon(box, 4, false);
    // Both neighbouring columns black tells a solid brush from the striped one.
    EXPECT_EQ(s.At(60, 60), gdi_testing::kBlack);
    EXPECT_EQ(s.At(61, 60), gdi_testing::kBlack);
}

TEST(GdiSurface, ARingWithAHoleAndCircles) {
    SurfaceOnCanvas s;
    s.surface.SetPen(15, 0, 0);
    s.surface.SetBrush(0x000000, 0, nullptr, 0xFF000000, 0xFF000000);
    // Both rings run the same way round. The winding rule would count the inner square twice and
    // fill it, so the hole depends on the surface switching to the alternate rule for this call.
    const clsDPoint rings[] = {s.Mm(20, 20), s.Mm(20, 180), s.Mm(180, 180), s.Mm(180, 20),
                               s.Mm(80, 80), s.Mm(80, 120), s.Mm(120, 120), s.Mm(120, 80)};
    const std::int32_t counts[] = {4, 4};
    s.surface.FillPolyPolygon(rings, counts, 2);
    EXPECT_EQ(s.At(50, 50), gdi_testing::kBlack);
    EXPECT_EQ(s.At(100, 100), gdi_testing::kWhite);  // the hole
    EXPECT_EQ(s.At(10, 10), gdi_testing::kWhite);
    // Winding is the mode the surface sets on its context when it is made; leaving the other one
    // behind would change later fills of self-crossing polygons.
    EXPECT_EQ(s.canvas->GetPolyFillMode(), gdi::WINDING);  // put back after the fill

    SurfaceOnCanvas c;
    c.surface.SetPen(15, 0, 0);
    c.surface.SetBrush(0x000000, 0, nullptr, 0xFF000000, 0xFF000000);
    // The centre is at device 100, so the right edge would be at 100 + 39900 = 40000, beyond the
    // 16-bit limit of 32767. Drawn properly it would blacken the canvas, so an all-white canvas
    // proves the skip.
    c.surface.FillCircle(c.Mm(100, 100), 39900e3);  // reaches 40000: skipped
    EXPECT_EQ(c.Count(gdi_testing::kWhite), 200 * 200);
    c.surface.FillCircle(c.Mm(100, 100), 30e3);
    EXPECT_EQ(c.At(100, 100), gdi_testing::kBlack);
    EXPECT_EQ(c.At(100, 125), gdi_testing::kBlack);
    // The point (125, 125) is about 35.4 from the centre and so outside the radius of 30, though
    // inside the circle's bounding square.
    EXPECT_EQ(c.At(125, 125), gdi_testing::kWhite);
    EXPECT_EQ(c.At(100, 135), gdi_testing::kWhite);
}

TEST(GdiSurface, ArcsByTheirSweep) {
    struct Case {
        const char* what;
        double radiusMm;
        std::uint32_t start, end;
        std::int32_t points;  // -1: the context's own arc; 0: nothing drawn
        bool inked;
    };
    // Angles are binary, with 2^32 for a full turn: 0x40000000 is 90 degrees and 0x071C71C7 is 10.
    // A full turn is written 0xFFFFFFFF because 2^32 does not fit and would wrap to 0, making
    // equal angles, which draw nothing. Small arcs are left to the context; large ones are drawn
    // as a polyline, whose points are counted.
    const Case cases[] = {
        {"90 degrees, large", 5000, 0, 0x40000000u, 18, true},
        {"10 degrees, large", 5000, 0, 0x071C71C7u, 3, false},  // far right of the canvas
        {"equal angles", 50, 0x1000, 0x1000, 0, false},
        {"full turn, small", 50, 0, 0xFFFFFFFFu, -1, true},
        {"full turn, large", 5000, 0, 0xFFFFFFFFu, 72, false},
        {"half turn, small", 50, 0, 0x80000000u, -1, true},
    };
    for (const Case& c : cases) {
        SurfaceOnCanvas s;
        s.surface.SetPen(SURFACE_PEN_SOLID, 0, 0x000000);
        // Large arcs are centred below the canvas so that their top crosses it.
        const double cy = c.radiusMm > 1000 ? 100 - c.radiusMm + 50 : 100;
        // With radius 5000 the centre is at 100 - 5000 + 50 = -4850, so the top of the arc is at y
        // = 150, on the canvas. The sweep from 0 to 90 degrees ends there; the one to 10 degrees
        // stays about 5000 to the right.
        s.surface.DrawArc(s.Mm(100, cy), c.radiusMm * 1000, c.start, c.end);
        EXPECT_EQ(s.surface.GetArcPointCount(), c.points) << c.what;
        // For the large full turn the point count is the whole check, and its `inked` value is not
        // read.
        if (c.points != 72) {
            EXPECT_EQ(s.Count(gdi_testing::kBlack) > 0, c.inked) << c.what;
        }
    }
}

TEST(GdiSurface, DevicePointsSaturateInsteadOfWrapping) {
    SurfaceOnCanvas s;
    struct Case {
        double x;
        std::int32_t device;
    };
    // Device coordinates are held to the signed 16-bit range. Wrapped, 40000 would become -25536
    // and 70000 would become 4464. Fractions are cut towards zero, so -0.5 gives 0 and not -1.
    const Case cases[] = {{100, 100}, {40000, 32767}, {-40000, -32768}, {32767, 32767}, {70000, 32767}, {-0.5, 0}};
    for (const Case& c : cases) EXPECT_EQ(s.surface.ToDevicePoint(s.Mm(c.x, 0)).x, c.device) << c.x;
    s.surface.SetPen(SURFACE_PEN_SOLID, 0, 0x000000);
    const clsDPoint line[] = {s.Mm(100, 100), s.Mm(40000, 100)};
    s.surface.DrawPolyline(line, 2, false);
    EXPECT_EQ(s.At(150, 100), gdi_testing::kBlack);
    EXPECT_EQ(s.At(199, 100), gdi_testing::kBlack);
    EXPECT_EQ(s.At(50, 100), gdi_testing::kWhite);  // a wrap would have drawn to the left
}

TEST(GdiSurface, LongPolylinesGoInPiecesThroughOneBuffer) {
    SurfaceOnCanvas s;
    s.surface.SetPen(SURFACE_PEN_SOLID, 0, 0x000000);
    std::vector<clsDPoint> zigzag;
    // The 450 points run from x = 10 to 189.6, and each two neighbours lie on either side of y =
    // 25, the height at which the joins are read below.
    for (int i = 0; i < 450; ++i) zigzag.push_back(s.Mm(10 + i * 0.4, i % 2 ? 30 : 20));
    s.surface.DrawPolyline(zigzag.data(), static_cast<std::int32_t>(zigzag.size()), true);
    // A polyline can be cut into pieces that share an end point, so its buffer stays at the fixed
    // size. A polygon's points have to go in one call, which is why the fill below grows the
    // buffer to 450.
    EXPECT_EQ(s.surface.GetBufferCapacity(), SURFACE_BUFFER_POINTS);
    // The joins between pieces (points 199 and 398) are drawn, and so is the closing segment.
    for (int i : {198, 199, 200, 397, 398, 399}) {
        const int x = static_cast<int>(10 + i * 0.4);
        EXPECT_EQ(s.At(x, 25), gdi_testing::kBlack) << i;
    }
    // A polygon longer than the buffer grows it.
    s.surface.FillPolygon(zigzag.data(), static_cast<std::int32_t>(zigzag.size()), false);
    EXPECT_EQ(s.surface.GetBufferCapacity(), 450);
}

TEST(GdiSurface, ClipRectangleAndRectangles) {
    SurfaceOnCanvas s;
    s.surface.SetClipRect(Rectangle(s.Mm(50, 50), s.Mm(150, 150)));
    Rectangle clip;
    s.surface.GetClipRect(&clip);
    // The clip comes back in device pixels, not world units: world y from 50 to 150 mm is rows 200
    // - 150 = 50 to 150.
    EXPECT_EQ(clip.MinX(), 50);
    EXPECT_EQ(clip.MinY(), 50);
    EXPECT_EQ(clip.Width(), 100);
    EXPECT_EQ(clip.Height(), 100);
    s.surface.FillRectColour(Rectangle(s.Mm(0, 0), s.Mm(200, 200)), 0x000000);
    // The black fill comes before the exclusion and the red one after it, so the excluded square
    // keeps its black while the rest of the clip turns red.
    s.surface.ExcludeClipRect(Rectangle(s.Mm(90, 90), s.Mm(110, 110)));
    s.surface.FillRectangle(Rectangle(s.Mm(0, 0), s.Mm(200, 200)), 0x0000FF);
    s.canvas->SelectClipRgn(0);  // the pixels outside the clip are read too
    EXPECT_EQ(s.At(60, 60), gdi_testing::kRed);
    EXPECT_EQ(s.At(100, 100), gdi_testing::kBlack);
    EXPECT_EQ(s.At(20, 20), gdi_testing::kWhite);
    s.surface.SetPen(SURFACE_PEN_SOLID, 0, 0x000000);
    s.surface.DrawRectangle(Rectangle(s.Mm(60, 60), s.Mm(80, 80)));
    EXPECT_EQ(s.At(70, 60), gdi_testing::kBlack);
    // The inside is still red: DrawRectangle draws the outline and does not fill.
    EXPECT_EQ(s.At(70, 70), gdi_testing::kRed);
}

TEST(GdiSurface, TheDeviceContextIsPutBack) {
    Canvas canvas(20, 20);
    // Set to the mode the surface does not use, so that a missing restore would be seen.
    canvas->SetPolyFillMode(gdi::ALTERNATE);
    const gdi::Handle pen = canvas->GetCurrentObject(gdi::OBJ_PEN);
    const gdi::Handle brush = canvas->GetCurrentObject(gdi::OBJ_BRUSH);
    {
        // The surface lives in its own block because its destructor does the restoring that is
        // checked after it.
        clsGdiSurface surface(canvas->handle());
        EXPECT_EQ(canvas->GetPolyFillMode(), gdi::WINDING);
        // Several pens and brushes replace one another here. What must come back at the end is the
        // context's first pen and brush, not the ones before the last change.
        for (int i = 0; i < 5; ++i) {
            surface.SetPen(SURFACE_PEN_SOLID, 0, 0x000010u * i);
            surface.SetBrush(0x000100u * i, 0, nullptr, 0xFF000000, 0xFF000000);
        }
        surface.SetBrush(0, 15, nullptr, 0, 0);
    }
    EXPECT_EQ(canvas->GetPolyFillMode(), gdi::ALTERNATE);
    EXPECT_EQ(canvas->GetCurrentObject(gdi::OBJ_PEN), pen);
    EXPECT_EQ(canvas->GetCurrentObject(gdi::OBJ_BRUSH), brush);
    EXPECT_EQ(clsGdiSurface::BinaryAngleOfVector(clsTransform()), 0);
    clsTransform quarter(0, -1, 1, 0, 0, 0);  // b = -1: the x axis turned up on the device
    // A quarter of 2^32, in the same binary angles as the arcs use.
    EXPECT_EQ(clsGdiSurface::BinaryAngleOfVector(quarter), 0x40000000);
}

// ---- Text and bitmaps ----

namespace {

// A surface whose font height is its device height: text scale set against the pixel size.
struct TextOnCanvas : SurfaceOnCanvas {
    TextOnCanvas() {
        // Text scale, pixel size and world scale now multiply to 1. The extra 1e-7 is more than
        // the rounding to float can take away (about 6e-8), so the product cannot fall just below
        // 1 and push a height of exactly 50 under the drawing limit tested below.
        surface.SetTextScale(static_cast<float>(1.0000001 / (surface.GetPixelSizeY() * surface.WorldScale())));
        surface.SetTextAlignment(1, 0);
    }
    void Font(std::int32_t height, double angle = 0) {
        SurfaceFontDescription font;
        font.height = height;
        font.angle = angle;
        surface.SetFont(font);
    }
};

}  // namespace

TEST(GdiSurfaceText, SpacingSpreadsOverCharactersAndBlanks) {
    struct Case {
        const char* text;
        double spacing;  // device units
        std::int32_t extra, justify;
    } cases[] = {
        {"abc", 10, 3, 0},  // remainder 1, no blank to take it
        {"a c", 10, 3, 1},
        {"a  b", 10, 2, 2},  // (10 + 1) / 4, remainder 2 over two blanks
        {"abc", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextOnCanvas s;
        s.Font(4000);
        clsDPoint end;
        // DrawText takes its spacing in world units, so 10 device units are passed as 10 / 1e-3 =
        // 10000.
        s.surface.DrawText(&end, c.text, SurfaceOnCanvas::Mm(10, 100), c.spacing / s.surface.WorldScale());
        EXPECT_EQ(s.surface.GetLastCharacterExtra(), c.extra);
        EXPECT_EQ(s.surface.GetLastJustification(), c.justify);
    }
}

TEST(GdiSurfaceText, GreekingAndDirection) {
    // A height of 49 falls under the limit for readable text: nothing is drawn and the end point
    // stays at the start, which is how the two cases are told apart.
    for (const auto& [height, drawn] : {std::pair{49, false}, std::pair{50, true}}) {
        SCOPED_TRACE(height);
        TextOnCanvas s;
        s.Font(height);
        const clsDPoint at = SurfaceOnCanvas::Mm(10, 100);
        clsDPoint end;
        s.surface.DrawText(&end, "MMM", at, 0);
        EXPECT_EQ(end.x != at.x, drawn);
    }
    // 90 degrees on an unrotated map: the text runs up the page.
    TextOnCanvas s;
    // The scale is raised 300 times so that the same height of 50 gives glyphs large enough to
    // measure on the canvas.
    s.surface.SetTextScale(s.surface.GetTextScale() * 300);
    s.Font(50, 90);
    const clsDPoint at = SurfaceOnCanvas::Mm(100, 20);
    clsDPoint end;
    s.surface.DrawText(&end, "MMMM", at, 0);
    // World y runs upwards: the end must be more than 10 mm above the start and within 2 mm of its
    // x.
    EXPECT_GT(end.y, at.y + 10000);
    EXPECT_NEAR(end.x, at.x, 2000);
    int inkAbove = 0, inkRight = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (s.At(x, y) != gdi::RGB(255, 255, 255)) (y > 25 ? inkAbove : inkRight) += x > 80 && x < 120;
    EXPECT_GT(inkAbove, 0);
}

TEST(GdiSurfaceText, MeasureTextDoesNotFollowTheMapScale) {
    TextOnCanvas s;
    s.Font(400);
    const SurfaceTextSize near = s.surface.MeasureText("Label");
    EXPECT_GT(near.cx, 0);
    s.surface.SetCoefficients(5e-3, 0, 0, -5e-3, 0, 200);
    // The font is set again after the change of coefficients, since a new transform can put the
    // context's own font back, as a later test shows for SetTransform.
    s.Font(400);
    const SurfaceTextSize far = s.surface.MeasureText("Label");
    // The world scale is now five times larger and the text scale unchanged, yet the size must be
    // the same: label sizes may not depend on the zoom at which they were measured.
    EXPECT_DOUBLE_EQ(far.cx, near.cx);
    EXPECT_DOUBLE_EQ(far.cy, near.cy);
    const clsFontMetrics metrics = s.surface.GetTextMetrics();
    EXPECT_GT(metrics.ascent, 0);
    EXPECT_NEAR(metrics.ascent + metrics.descent, metrics.height, 1e-6);
    // The character range includes both ends, so 'a' to 'c' needs room for three widths.
    std::int16_t widths[3] = {};
    double factor = 0;
    s.surface.GetCharWidths(widths, 'a', 'c', &factor);
    EXPECT_DOUBLE_EQ(factor, s.surface.GetTextScale() / 100.0 * 1000.0);
    EXPECT_GT(widths[0], 0);
}

TEST(GdiSurfaceBitmaps, OpaqueIsOneCopyTransparentThree) {
    // 4 x 4 red, its top-left pixel white (transparent) or not.
    for (const bool hole : {false, true}) {
        SCOPED_TRACE(hole);
        SurfaceOnCanvas s;
        std::vector<std::uint8_t> bits(4 * 4 * 4, 0);
        // Pixels are stored as blue, green, red and a spare byte, so setting byte 2 makes them
        // red. Setting bytes 0 and 1 of the first pixel as well turns it white, the transparent
        // colour.
        for (std::size_t i = 0; i < 16; ++i) bits[i * 4 + 2] = 0xFF;
        if (hole) bits[0] = bits[1] = 0xFF;
        clsBitmapTriple bitmap;
        bitmap.Attach(gdi::CreateBitmap(4, 4, 1, 32, bits.data()));
        ASSERT_EQ(bitmap.IsOpaque(), !hole);
        // A blue pixel under the bitmap's top-left corner: it shows through the hole, or is
        // covered when the bitmap is opaque.
        s.canvas->SetPixel(50, 50, gdi::RGB(0, 0, 255));
        s.surface.DrawMaskedBitmap(bitmap, clsLPoint(50, 50, 0), 1);
        EXPECT_EQ(s.surface.GetBlitCount(), hole ? 3 : 1);
        EXPECT_EQ(s.canvas->GetPixel(50, 50), hole ? gdi::RGB(0, 0, 255) : gdi::RGB(255, 0, 0));
        EXPECT_EQ(s.canvas->GetPixel(53, 53), gdi::RGB(255, 0, 0));
        // Magnified 3 times about the same centre: 12 pixels from 46 to 57.
        s.surface.DrawBitmap(bitmap, clsLPoint(100, 100, 0), 3);
        // At size 1 the bitmap would cover 100 to 103, with its centre at 102; three times larger
        // it covers 96 to 107. Pixel 99 belongs to the second bitmap column and row, so it is red
        // with or without the hole, and 95 is just outside.
        EXPECT_EQ(s.canvas->GetPixel(99, 99), gdi::RGB(255, 0, 0));
        EXPECT_EQ(s.canvas->GetPixel(107, 107), gdi::RGB(255, 0, 0));
        EXPECT_EQ(s.canvas->GetPixel(95, 95), gdi::RGB(255, 255, 255));
        const SurfaceDevicePoint points[] = {{10, 10}, {20, 10}};
        s.surface.DrawBitmapAtPoints(bitmap, points, 2);
        // The last pixel of the copy at the second point, which covers 20 to 23 by 10 to 13, so
        // the whole array was gone through.
        EXPECT_EQ(s.canvas->GetPixel(23, 13), gdi::RGB(255, 0, 0));
    }
}

// ---- Rasters ----

#include "core/storage/RASTER.h"

namespace {

// A raster asks for its tile cache by a notice, with `parameter` pointing to the cache pointer to
// be filled in. `context` is the cache given to AddHandler; other notices are ignored.
void AnswerTileCache(std::int32_t code, void* parameter, void*, void* context, bool*) {
    if (code == NOTIFY_RASTER_GET_TILE_CACHE)
        *static_cast<clsRasterTileCache**>(parameter) = static_cast<clsRasterTileCache*>(context);
}

}  // namespace

TEST(GdiSurfaceRasters, TheScaleSetFollowsTheZoomAndOneBitTilesTakeTheTint) {
    // A raster 100 device pixels tall at (20, 20) with one black 1-bit tile per scale set.
    struct Case {
        std::int32_t imageHeight;
        std::vector<std::int32_t> sets;
        std::int32_t drawn;
    };
    // The chosen set is the coarsest one that still has at least one tile pixel per device pixel.
    // With 400 image pixels on 100 device pixels, set 4 has exactly 100, while set 8 has 50 and is
    // too coarse, so without set 4 the choice falls to 2. An image of 50 is too coarse even at set
    // 1, which is then used anyway.
    const Case cases[] = {
        {400, {1, 2, 4, 8}, 4},  // a pixel a pixel at 4
        {400, {1, 2, 8}, 2},     // 8 would be coarser than the device
        {800, {1, 2, 4}, 4},     // every set finer than the device: the coarsest
        {50, {1, 2}, 1},         // none fits: full resolution
    };
    const gdi::Colour tint = gdi::RGB(0, 128, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imageHeight);
        SurfaceOnCanvas s;
        // Declared before the raster, whose handler keeps the cache's address, so the cache
        // outlives it.
        clsRasterTileCache cache(nullptr);
        const clsDPoint corners[4] = {SurfaceOnCanvas::Mm(20, 20), SurfaceOnCanvas::Mm(120, 20),
                                      SurfaceOnCanvas::Mm(120, 120), SurfaceOnCanvas::Mm(20, 120)};
        clsRaster raster(1, 4, corners, "source.bmp");
        raster.AddHandler(&cache, &AnswerTileCache);
        raster.SetImageSize(c.imageHeight, c.imageHeight);
        // The tile is as large as the image, so every scale set has a single tile and the number
        // drawn must be 1.
        raster.SetTileSize(c.imageHeight, c.imageHeight);
        raster.GetScaleList() = c.sets;
        clsRasterTile* drawnTile = nullptr;
        for (const std::int32_t set : c.sets) {
            // A tile of set n holds the image shrunk n times: 400 at set 4 is 100 pixels a side.
            const std::int32_t side = c.imageHeight / set;
            auto* tile = new clsRasterTile(side, side, 0, 0, set, 1, static_cast<std::int16_t>(set));
            ASSERT_EQ(tile->Create(side, side, 1, nullptr, nullptr), 0);
            raster.AddTile(tile);
            if (set == c.drawn) drawnTile = tile;
        }
        ASSERT_NE(drawnTile, nullptr);
        Rectangle unread;
        // A query beside the raster draws nothing.
        s.surface.DrawRaster(raster, unread, Rectangle(SurfaceOnCanvas::Mm(150, 150), 10000, 10000), tint);
        EXPECT_EQ(s.surface.GetLastRasterTiles(), 0);
        EXPECT_EQ(s.Count(tint), 0);
        s.surface.DrawRaster(raster, unread, Rectangle(SurfaceOnCanvas::Mm(0, 0), 200000, 200000), tint);
        EXPECT_EQ(s.surface.GetLastRasterScale(), c.drawn);
        EXPECT_EQ(s.surface.GetLastRasterTiles(), 1);
        EXPECT_EQ(s.At(25, 25), tint);
        EXPECT_EQ(s.At(115, 115), tint);
        EXPECT_EQ(s.At(10, 10), gdi::RGB(255, 255, 255));
        EXPECT_EQ(s.At(130, 130), gdi::RGB(255, 255, 255));
        // The tile keeps its own black.
        const std::uint8_t* table = drawnTile->GetColourTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table[0] | table[1] | table[2], 0);
    }
}

TEST(GdiSurfaceText, ANewTransformPutsTheContextsFontBackAndTheDeviceIsMeasured) {
    TextOnCanvas s;
    // Read before the first text is drawn, since drawing selects the surface's font into the
    // context.
    const gdi::Handle original = s.canvas->GetCurrentObject(gdi::OBJ_FONT);
    s.Font(4000);
    clsDPoint end;
    s.surface.DrawText(&end, "abc", SurfaceOnCanvas::Mm(10, 100), 0);
    ASSERT_NE(s.canvas->GetCurrentObject(gdi::OBJ_FONT), original);
    const clsTransform half(5e-4, 0, 0, -5e-4, 0, 200);
    s.surface.SetTransform(half);
    EXPECT_EQ(s.canvas->GetCurrentObject(gdi::OBJ_FONT), original);
    EXPECT_DOUBLE_EQ(s.surface.WorldScale(), 5e-4);

    s.surface.SetBackgroundColour(0x123456u);
    EXPECT_EQ(s.surface.GetCurrentBackgroundColour(), 0x123456u);
    double mm = 0, pixels = 0;
    // Sizes that are not wanted may be passed as null.
    s.surface.GetDeviceSizes(&mm, nullptr, &pixels, nullptr);
    const double expected = static_cast<double>(s.canvas->GetDeviceCaps(gdi::HORZRES));
    EXPECT_EQ(pixels, expected);
    EXPECT_GT(mm, 0);
    clsGdiSurface none;
    none.GetDeviceSizes(&mm, nullptr, nullptr, nullptr);
    // `mm` still held the positive size from above, so 0 shows that a surface without a context
    // writes its result and does not leave the variable alone.
    EXPECT_EQ(mm, 0);
}

TEST(GdiSurface, AClipBoxSurfaceKeepsTruncatedSidesAndAMemorySurfaceOwnsItsContext) {
    Canvas canvas(60, 40);
    clsClipBoxSurface surface(canvas->handle());
    const auto sides = [&surface] {
        Rectangle clip;
        surface.GetClipRect(&clip);
        EXPECT_EQ(clip.Origin().Precision(), 3);
        return std::vector<double>{clip.MinX(), clip.MinY(), clip.Width(), clip.Height()};
    };
    EXPECT_EQ(sides(), (std::vector<double>{0, 40, 60, -40})) << "the context's clip box, (left, bottom) to (right, top)";
    // The sides are cut, not the sizes: left -0.5 to 0, right -0.5 + 20.9 = 20.4 to 20, bottom
    // 30.7 to 30, top 30.7 - 20.2 = 10.5 to 10. The height is 10 - 30 = -20, negative because the
    // rectangle runs from bottom to top while device y grows downwards.
    surface.SetClipRect(Rectangle(-0.5, 30.7, 20.9, -20.2));
    EXPECT_EQ(sides(), (std::vector<double>{0, 30, 20, -20})) << "left -0.5 becomes 0, top 10.5 becomes 10";

    // Drawn at the device point of a world point, through the memory surface's own context.
    std::unique_ptr<clsGdiSurface> memory = surface.NewMemorySurface();
    ASSERT_NE(memory, nullptr);
    ASSERT_NE(memory->GetDC(), 0);
    EXPECT_NE(memory->GetDC(), canvas->handle());
    clsBitmapTriple* red = nullptr;
    {
        std::vector<std::uint8_t> bits(4 * 4 * 4, 0);
        for (int i = 0; i < 16; ++i) bits[i * 4 + 2] = 0xFF;
        red = new clsBitmapTriple;
        red->Attach(gdi::CreateBitmap(4, 4, 1, 32, bits.data()));
    }
    clsGdiSurface plain(canvas->handle());
    plain.SetCoefficients(1e-3, 0, 0, -1e-3, 0, 40);  // a pixel a millimetre, y up
    // Device x is 10.999 and y is 40 - 29.999 = 10.001. Both are cut to 10; rounding would put x
    // at 11 and leave pixel (10, 10) white.
    plain.DrawMaskedBitmapAt(*red, clsDPoint(10999, 29999), 1);
    EXPECT_EQ(canvas->GetPixel(10, 10), gdi_testing::kRed) << "at (10, 10.001) truncated";
    EXPECT_EQ(canvas->GetPixel(9, 10), gdi_testing::kWhite);
    delete red;
}
