// Area frames and read-only shading drawn by the renderer onto a 120 x 90 canvas at a pixel a
// metre: the grid's lines and references, the tiled annotation, the outline, the tint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/PREGION.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/RASTER.h"
#include "core/view/COREAPP.h"
#include "core/view/RENDERER.h"
#include "core/view/tests/view_window_testing.h"
#include "orbel/BASEKITS_SORTED.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/testing/golden.h"

namespace {

namespace gdi = platform::gdi;

constexpr int kCanvasWidth = 120;
constexpr int kCanvasHeight = 90;
constexpr double kMetre = 1e6;

constexpr gdi::Colour kBlank = gdi::RGB(255, 255, 255);
constexpr gdi::Colour kInk = gdi::RGB(0, 0, 0);
constexpr gdi::Colour kMajor = gdi::RGB(255, 0, 0);
constexpr gdi::Colour kMinor = gdi::RGB(0, 0, 255);
constexpr gdi::Colour kOutline = gdi::RGB(0, 255, 0);
constexpr gdi::Colour kLabel = gdi::RGB(120, 0, 120);
constexpr gdi::Colour kTint = gdi::RGB(255, 255, 0);

// The map point shown at device pixel (x, y).
clsDPoint MapAt(double x, double y) { return clsDPoint(x * kMetre, (kCanvasHeight - y) * kMetre); }
// The map rectangle shown at the device pixels [x0, x1] x [y0, y1].
Rectangle MapRect(double x0, double y0, double x1, double y1) { return Rectangle(MapAt(x0, y1), MapAt(x1, y0)); }

clsProperty Pen(gdi::Colour colour, bool visible = true) {
    clsPropertyFlags flags;
    flags.visible = visible;
    return clsProperty(colour, 0, 0, PROPERTY_NO_FILL, 0, 0, 0, flags);
}

// The coverage as one ring through the device points.
void SetCoverage(clsArea* area, const std::vector<clsDPoint>& devicePoints) {
    std::vector<clsDPoint> ring;
    for (const clsDPoint& p : devicePoints) ring.push_back(MapAt(p.x, p.y));
    PointRun run;
    run.points = ring.data();
    run.count = static_cast<std::int32_t>(ring.size());
    area->GetCoverage().Empty();
    area->GetCoverage().UnionRing(run);
}

// The sheet (10, 10) - (110, 80) less its top-right quarter: the coverage holds the centres
// of three of its 2 x 2 tiles.
void SetLShapedCoverage(clsArea* area) {
    SetCoverage(area, {clsDPoint(10, 80), clsDPoint(110, 80), clsDPoint(110, 45), clsDPoint(60, 45), clsDPoint(60, 10),
                       clsDPoint(10, 10)});
}

// Records the rectangles it outlines.
class RecordingSurface : public clsGdiSurface {
public:
    using clsGdiSurface::clsGdiSurface;
    void DrawRectangle(const Rectangle& rect) override {
        rectangles.push_back(rect);
        clsGdiSurface::DrawRectangle(rect);
    }
    std::vector<Rectangle> rectangles;
};

// A renderer over the canvas with a current document and one area whose sheet lies inside
// the window, with nothing of the grid shown until a test asks.
struct Frame {
    gdi_testing::Canvas canvas{kCanvasWidth, kCanvasHeight};
    clsViewTransform view;
    std::unique_ptr<RecordingSurface> surface;
    std::unique_ptr<clsMapRenderer> renderer;
    clsCoreDoc* doc = nullptr;
    clsCoreDoc* previous = nullptr;
    clsArea* area = nullptr;
    clsGrid grid;

    Frame() {
        viewtest::QtApp();
        view.SetUnitSizes(0.001, -0.001);
        view.SetScale(1000.0);
        view.SetOrigin(clsDPoint(0, kCanvasHeight * kMetre));
        surface = std::make_unique<RecordingSurface>(canvas->handle());
        surface->Set(view.GetTransform());
        renderer = std::make_unique<clsMapRenderer>(nullptr, &view);
        renderer->SetSurface(surface.get());
        renderer->SetRect(Rectangle(0, 0, kCanvasWidth * kMetre, kCanvasHeight * kMetre));
        doc = new clsCoreDoc;
        previous = GetCoreApp()->SetDoc(doc);
        renderer->SetDocument(doc);
        area = new clsArea("frame.dat", 2, false);
        area->SetSheetBounds(MapRect(10, 10, 110, 80));
        grid.outline = Pen(kOutline, false);
        grid.major = Pen(kMajor, false);
        grid.minor = Pen(kMinor, false);
        grid.spacing = 10 * kMetre;
        grid.majorSpacing = 3;
    }
    ~Frame() {
        renderer.reset();
        surface.reset();
        area->Release();
        GetCoreApp()->SetDoc(previous);
        delete doc;
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    void ShowReferences(double spacing) {
        grid.labelSpacing = spacing;
        grid.labelFont = "Arial";
        grid.labelSize = 9 * kMetre;
        grid.labelColour = kLabel;
    }
    void Annotate(const std::string& text, std::int16_t tilesX, std::int16_t tilesY, double maxHeight,
                  double fraction) {
        area->SetAnnotation(text, tilesX, tilesY, maxHeight, fraction);
        doc->GetAreaAnnotationProperty()->SetColor(kInk);
    }
    bool Draw() { return renderer->DrawAreaFrame(area, &grid); }

    gdi::Colour At(int x, int y) const { return canvas->GetPixel(x, y); }
    // Pixels inside [x0, x1) x [y0, y1) that pass the test.
    template <class Test>
    int CountIf(Test test, int x0 = 0, int y0 = 0, int x1 = kCanvasWidth, int y1 = kCanvasHeight) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    int Count(gdi::Colour colour, int x0 = 0, int y0 = 0, int x1 = kCanvasWidth, int y1 = kCanvasHeight) const {
        return CountIf([&](gdi::Colour c) { return c == colour; }, x0, y0, x1, y1);
    }
    // Text is smoothed: whatever is neither the background nor a pen's colour.
    int TextPixels(int x0 = 0, int y0 = 0, int x1 = kCanvasWidth, int y1 = kCanvasHeight) const {
        return CountIf(
            [](gdi::Colour c) { return c != kBlank && c != kMajor && c != kMinor && c != kOutline && c != kTint; }, x0,
            y0, x1, y1);
    }
    // The box [x0, x1) x [y0, y1) of the pixels that are not white inside the device rectangle.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int Width() const { return x1 - x0; }
        int Height() const { return y1 - y0; }
    };
    Box InkBox(int left, int top, int right, int bottom) const {
        Box box{right, bottom, left, top};
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (At(x, y) != kBlank) {
                    box.x0 = std::min(box.x0, x);
                    box.y0 = std::min(box.y0, y);
                    box.x1 = std::max(box.x1, x + 1);
                    box.y1 = std::max(box.y1, y + 1);
                }
        return box;
    }
};

// A view's area table that hides every area, for as long as it lives.
struct HiddenAreas {
    clsSortedList table{static_cast<std::int16_t>(sizeof(clsAreaPropertyEntry)), &CompareAreaPropertyEntries};
    clsQueryContext& context;
    explicit HiddenAreas(clsMapRenderer& renderer) : context(renderer.GetContext()) {
        clsAreaPropertyEntry hidden{0x7FFFFFFF, clsAreaProperty{}};
        hidden.Property.Visible = 0;
        table.Add(&hidden);
        context.SetVisibleFilter(1);
        context.SetAreaPropertyList(&table);
        context.ResetCache();
    }
    ~HiddenAreas() { context.SetAreaPropertyList(nullptr); }
    HiddenAreas(const HiddenAreas&) = delete;
    HiddenAreas& operator=(const HiddenAreas&) = delete;
};

}  // namespace

TEST(AreaFrame, AGridLineIsMajorAtOrJustPastAMultipleOfTheMajorStep) {
    struct Case {
        double k, s;    // every k-th line of spacing s is major
        double steps;   // the position in major steps
        bool major;
    } const cases[] = {
        {5, 100 * kMetre, 0, true},
        {5, 100 * kMetre, 3, true},
        {5, 100 * kMetre, 3.00001, true},
        {5, 100 * kMetre, 2.99999, false},
        {5, 100 * kMetre, 2.5, false},
        {5, 100 * kMetre, -0.00001, false},
        // Whole multiples whose step's reciprocal rounds them just below a whole number:
        // 10 km lines, every tenth major; 1 m lines, every seventh.
        {10, 10000 * kMetre, 1, true},
        {10, 10000 * kMetre, 2, true},
        {10, 10000 * kMetre, 4, true},
        {7, kMetre, 1, true},
        {7, kMetre, 13, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << " x " << c.k << " x " << c.s);
        EXPECT_EQ(clsMapRenderer::IsMajorGridPosition(c.steps * c.k * c.s, c.k * c.s), c.major);
    }
}

TEST(AreaFrame, GridLinesTakeTheMajorOrMinorPenAndReferencesTheirSpacing) {
    // Lines every 10 px, every third one major; references every 50 px. Columns 30 and 20
    // and rows 60 (map y 30) and 50 (map y 40) show which pen drew there, away from the
    // references.
    struct Case {
        const char* name;
        bool major, minor;
        double labelSpacing, spacing;
        gdi::Colour column30, column20, row60, row50;
        bool references;
    } const cases[] = {
        {"both pens", true, true, 50, 10, kMajor, kMinor, kMajor, kMinor, true},
        {"major hidden: every line minor", false, true, 50, 10, kMinor, kMinor, kMinor, kMinor, true},
        {"minor hidden: only the major lines", true, false, 50, 10, kMajor, kBlank, kMajor, kBlank, true},
        {"both hidden: references still", false, false, 50, 10, kBlank, kBlank, kBlank, kBlank, true},
        {"label spacing 0: no references", true, true, 0, 10, kMajor, kMinor, kMajor, kMinor, false},
        {"negative label spacing: none", true, true, -50, 10, kMajor, kMinor, kMajor, kMinor, false},
        {"negative spacing: no lines", true, true, 50, -10, kBlank, kBlank, kBlank, kBlank, true},
        // A line every micrometre would be millions of lines painting the window solid.
        {"spacing finer than the device: no lines", true, true, 50, 1e-6, kBlank, kBlank, kBlank, kBlank, true},
        {"references finer than the device: none", true, true, 1e-6, 10, kMajor, kMinor, kMajor, kMinor, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        f.grid.major = Pen(kMajor, c.major);
        f.grid.minor = Pen(kMinor, c.minor);
        f.grid.outline = Pen(kOutline);
        f.grid.spacing = c.spacing * kMetre;
        f.ShowReferences(c.labelSpacing * kMetre);
        EXPECT_FALSE(f.Draw());
        EXPECT_EQ(f.At(30, 45), c.column30);
        EXPECT_EQ(f.At(20, 45), c.column20);
        EXPECT_EQ(f.At(45, 60), c.row60);
        EXPECT_EQ(f.At(45, 50), c.row50);
        // Lines run across the sheet only.
        EXPECT_EQ(f.At(30, 5), kBlank);
        EXPECT_EQ(f.At(5, 60), kBlank);
        if (!c.major) {
            EXPECT_EQ(f.Count(kMajor), 0);
        }
        // The outline whatever the lines: the sheet, inside the window.
        EXPECT_EQ(f.At(10, 45), kOutline);
        EXPECT_EQ(f.At(60, 80), kOutline);
        // References at the middles of the cells (25, 65), (75, 65), (25, 15) and (75, 15).
        if (c.references) {
            for (const auto& [x, y] : {std::pair{25, 65}, {75, 65}, {25, 15}, {75, 15}})
                EXPECT_GT(f.TextPixels(x - 12, y - 5, x + 12, y + 5), 0) << x << ", " << y;
        } else {
            EXPECT_EQ(f.TextPixels(), 0);
        }
        if (c.major && c.minor && c.references && c.spacing == 10) {
            EXPECT_TRUE(platform::testing::matchesGolden(qimage(f.canvas->surface()), "area_frame_grid"));
        }
    }
}

TEST(AreaFrame, ReferencePropertiesDrawAsTheStylesTheyName) {
    // A reference's own colour is its style ID: the pens' colours show that it was resolved,
    // and a hidden annotation style hides the annotation.
    Frame f;
    const clsProperty major = Pen(kMajor), minor = Pen(kMinor), outline = Pen(kOutline), hidden = Pen(kInk, false);
    f.doc->GetReferenceProperties()->Set(41, &major);
    f.doc->GetReferenceProperties()->Set(42, &minor);
    f.doc->GetReferenceProperties()->Set(43, &outline);
    f.doc->GetReferenceProperties()->Set(44, &hidden);
    f.grid.major = clsProperty(41u);
    f.grid.minor = clsProperty(42u);
    f.grid.outline = clsProperty(43u);
    f.Annotate("A", 1, 1, 12 * kMetre, 1.0);
    *f.doc->GetAreaAnnotationProperty() = clsProperty(44u);
    f.Draw();
    EXPECT_EQ(f.At(30, 45), kMajor);
    EXPECT_EQ(f.At(20, 45), kMinor);
    EXPECT_EQ(f.At(10, 45), kOutline);
    EXPECT_EQ(f.TextPixels(), 0);
}

TEST(AreaFrame, ReferencesNameTheCellCornerToTheSpacingsDigits) {
    // Big enough to read: one cell of 100 m over a sheet of 100 m, corner (0, 0).
    Frame f;
    f.area->SetSheetBounds(Rectangle(0, 0, 100 * kMetre, 100 * kMetre));
    f.ShowReferences(100 * kMetre);
    f.Draw();
    const int drawn = f.TextPixels();
    EXPECT_GT(drawn, 0);
    // The same text drawn by hand at the cell's middle makes the same picture.
    Frame g;
    g.surface->SetFont(SurfaceFontDescription{"Arial", static_cast<std::int32_t>(9 * kMetre / 22048.6111111)});
    g.surface->SetTextAlignment(2, 1);
    g.surface->SetTextColour(kLabel);
    g.surface->DrawText(nullptr, "SV000000", clsDPoint(50 * kMetre, 50 * kMetre), 0.0);
    EXPECT_EQ(g.TextPixels(), drawn);
    for (int y = 0; y < kCanvasHeight; ++y)
        for (int x = 0; x < kCanvasWidth; ++x) ASSERT_EQ(f.At(x, y), g.At(x, y)) << x << ", " << y;
}

TEST(AreaFrame, TheAnnotationFillsTheTilesTheCoverageHoldsAndShrinksToItsWidth) {
    // The sheet (10, 10) - (110, 80) in 2 x 2 tiles of 50 x 35 px.
    struct Case {
        const char* name;
        const char* text;
        double maxHeight, fraction;
        bool lShaped;
    } const cases[] = {
        {"a short text keeps its height", "A", 12, 1.0, false},
        {"a long text shrinks to its width", "NORTH SHEET", 12, 0.5, true},
        {"no wider than the tile", "NORTH SHEET", 30, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        f.Annotate(c.text, 2, 2, c.maxHeight * kMetre, c.fraction);
        if (c.lShaped) SetLShapedCoverage(f.area);
        f.Draw();
        // The tiles top-left, top-right, bottom-left, bottom-right; the top-right one's
        // centre lies outside the L.
        const int tiles[4][4] = {{10, 10, 60, 45}, {60, 10, 110, 45}, {10, 45, 60, 80}, {60, 45, 110, 80}};
        for (int i = 0; i < 4; ++i) {
            const auto [x0, y0, x1, y1] = tiles[i];
            const int ink = f.TextPixels(x0, y0, x1, y1);
            if (c.lShaped && i == 1) {
                EXPECT_EQ(ink, 0) << "tile " << i;
                continue;
            }
            EXPECT_GT(ink, 0) << "tile " << i;
            const Frame::Box box = f.InkBox(x0, y0, x1, y1);
            // Centred on the tile, never taller than the largest height, never wider than
            // its share of the tile; a text that fits keeps its largest height.
            EXPECT_NEAR((box.x0 + box.x1) / 2.0, (x0 + x1) / 2.0, 2.0) << "tile " << i;
            EXPECT_NEAR((box.y0 + box.y1) / 2.0, (y0 + y1) / 2.0, 3.0) << "tile " << i;
            EXPECT_LE(box.Height(), c.maxHeight) << "tile " << i;
            EXPECT_LE(box.Width(), 50 * c.fraction + 1) << "tile " << i;
            if (c.fraction == 1.0 && c.maxHeight == 12) {
                EXPECT_GE(box.Height(), 6) << "tile " << i;
            }
            if (c.fraction < 1.0) {
                EXPECT_GE(box.Width(), 50 * c.fraction * 0.75) << "tile " << i;
            }
        }
    }
}

TEST(AreaFrame, NoAnnotationWhenItsPropertyIsHiddenOrThereAreNoTiles) {
    for (const std::int16_t tilesX : {std::int16_t{0}, std::int16_t{2}}) {
        Frame f;
        f.Annotate("A", tilesX, 2, 12 * kMetre, 1.0);
        if (tilesX != 0) f.doc->GetAreaAnnotationProperty()->SetVisible(false);
        f.Draw();
        EXPECT_EQ(f.TextPixels(), 0) << tilesX;
    }
    // More tiles than a 16-bit count reaches: they are all visited and the call ends.
    Frame f;
    f.Annotate("A", 200, 200, 12 * kMetre, 1.0);
    f.area->SetSheetBounds(MapRect(-2000, -2000, 2000, 2000));
    f.Draw();
    EXPECT_GT(f.TextPixels(), 0);
}

TEST(AreaFrame, AReadOnlyAreaDrawsAgainstTheReadOnlyColour) {
    // Black text on a near-black background is drawn in its complement: white on the
    // white canvas.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        Frame f;
        f.doc->SetReadOnlyColor(0x050505);
        f.area->SetReadOnly(readOnly);
        f.Annotate("A", 1, 1, 20 * kMetre, 1.0);
        f.surface->SetBackgroundColour(kBlank);
        f.Draw();
        EXPECT_EQ(f.TextPixels() > 0, !readOnly);
        EXPECT_EQ(f.surface->GetBackgroundColour(), kBlank);
    }
}

TEST(AreaFrame, AnEmptyCoverageIsOutlinedByItsSheetCutTenDeviceUnitsBeyondTheWindow) {
    {
        SCOPED_TRACE("a sheet beyond the window every way");
        Frame f;
        f.grid.outline = Pen(kOutline);
        f.area->SetSheetBounds(MapRect(-1000, -1000, 1000, 1000));
        f.Draw();
        ASSERT_EQ(f.surface->rectangles.size(), 1u);
        const Rectangle r = f.surface->rectangles[0];
        EXPECT_DOUBLE_EQ(r.MinX(), -10 * kMetre);
        EXPECT_DOUBLE_EQ(r.MinY(), -10 * kMetre);
        EXPECT_DOUBLE_EQ(r.MaxX(), (kCanvasWidth + 10) * kMetre);
        EXPECT_DOUBLE_EQ(r.MaxY(), (kCanvasHeight + 10) * kMetre);
        EXPECT_EQ(f.Count(kOutline), 0);
    }
    {
        SCOPED_TRACE("a sheet whose left edge shows");
        Frame f;
        f.grid.outline = Pen(kOutline);
        f.area->SetSheetBounds(MapRect(30, -1000, 1000, 1000));
        f.Draw();
        ASSERT_EQ(f.surface->rectangles.size(), 1u);
        EXPECT_DOUBLE_EQ(f.surface->rectangles[0].MinX(), 30 * kMetre);
        EXPECT_EQ(f.Count(kOutline), kCanvasHeight);
        EXPECT_EQ(f.Count(kOutline, 30, 0, 31, kCanvasHeight), kCanvasHeight);
    }
    {
        SCOPED_TRACE("a coverage is outlined itself");
        Frame f;
        f.grid.outline = Pen(kOutline);
        SetLShapedCoverage(f.area);
        f.Draw();
        EXPECT_TRUE(f.surface->rectangles.empty());
        EXPECT_EQ(f.At(60, 30), kOutline);  // the inner corner's edge
        EXPECT_EQ(f.At(85, 45), kOutline);
        EXPECT_EQ(f.At(85, 10), kBlank);  // the sheet's edge over the missing quarter
    }
    {
        SCOPED_TRACE("a hidden outline");
        Frame f;
        f.Draw();
        EXPECT_TRUE(f.surface->rectangles.empty());
        EXPECT_EQ(f.Count(kBlank), kCanvasWidth * kCanvasHeight);
    }
}

TEST(AreaFrame, NothingForAnAreaTheViewHidesOrASheetOutsideTheWindow) {
    for (const bool hidden : {true, false}) {
        Frame f;
        f.grid.outline = Pen(kOutline);
        f.grid.minor = Pen(kMinor);
        f.Annotate("A", 1, 1, 12 * kMetre, 1.0);
        std::unique_ptr<HiddenAreas> table;
        if (hidden)
            table = std::make_unique<HiddenAreas>(*f.renderer);
        else
            f.area->SetSheetBounds(MapRect(200, 10, 300, 80));
        EXPECT_FALSE(f.Draw());
        EXPECT_EQ(f.Count(kBlank), kCanvasWidth * kCanvasHeight) << hidden;
    }
}

TEST(AreaShade, TintsTheSheetOrTheCoverageButNotWhileARasterIsExcluded) {
    const clsDPoint corners[4] = {MapAt(0, 0), MapAt(10, 0), MapAt(10, 10), MapAt(0, 10)};
    struct Case {
        const char* name;
        bool lShaped, beyond, excluded, hidden;
        int tinted;
    } const cases[] = {
        {"an empty coverage: the sheet", false, false, false, false, 100 * 70},
        {"a sheet beyond the window: the window", false, true, false, false, kCanvasWidth * kCanvasHeight},
        {"a coverage: the coverage", true, false, false, false, 100 * 70 - 50 * 35},
        {"a raster excluded: none", false, false, true, false, 0},
        {"a coverage, a raster excluded: none", true, false, true, false, 0},
        {"an area the view hides: none", false, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        if (c.lShaped) SetLShapedCoverage(f.area);
        if (c.beyond) f.area->SetSheetBounds(MapRect(-1000, -1000, 1000, 1000));
        const auto raster = std::make_unique<clsRaster>(0, 4, corners, "excluded.bmp");
        if (c.excluded) f.renderer->SetExcludedRaster(raster.get());
        std::unique_ptr<HiddenAreas> table;
        if (c.hidden) table = std::make_unique<HiddenAreas>(*f.renderer);
        EXPECT_FALSE(f.renderer->DrawAreaShade(f.area, kTint));
        EXPECT_EQ(f.Count(kTint), c.tinted);
        EXPECT_EQ(f.Count(kTint) + f.Count(kBlank), kCanvasWidth * kCanvasHeight);
    }
}

TEST(AreaShade, AReadOnlyAreaAsTheViewDrawsItTintedAnnotatedAndOutlined) {
    Frame f;
    f.area->SetReadOnly(true);
    f.doc->SetReadOnlyColor(static_cast<std::int32_t>(kTint));
    SetLShapedCoverage(f.area);
    f.Annotate("SHEET 7", 2, 2, 12 * kMetre, 0.8);
    f.grid.outline = Pen(kInk);
    f.renderer->DrawAreaShade(f.area, kTint);
    f.Draw();
    EXPECT_TRUE(platform::testing::matchesGolden(qimage(f.canvas->surface()), "area_frame_read_only"));
}
