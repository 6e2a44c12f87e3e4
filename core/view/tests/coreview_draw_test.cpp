// The view's drawing run on a memory device context: the query it runs, the area passes,
// the scale it draws at, an interrupted run, and the magnifier of a paint.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/FLIST.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/INTERRUPT.h"
#include "core/view/RENDERER.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/win/keystate.h"
#include "platform/win/metrics.h"

namespace {

namespace gdi = platform::gdi;
namespace win = platform::win;
using gdi_testing::Canvas;

// A world whose areas the test adds, which records the flags of every query it is given,
// answers a code of the test's choice, and counts its locks.
class SpyWorld : public memworld::AreaWorld {
public:
    // The flags are recorded before anything else, so a query that is stopped early still counts
    // as a run; tests count runs by the size of flags_. The offered objects are examined ahead of
    // the base world's own, and a true from Examine ends the query with DS_STOP, whatever answer
    // holds.
    std::int32_t AcceptQuery(clsQuery* query, std::int16_t flags) override {
        // Going through the unsigned 16-bit type keeps a flag in the top bit positive: 0x8000 is
        // stored as 32768, not as -32768.
        flags_.push_back(static_cast<std::uint16_t>(flags));
        for (clsDrawnObject* object : offered)
            if (query->Examine(object)) return DS_STOP;
        const std::int32_t result = AreaWorld::AcceptQuery(query, flags);
        // Zero in answer means that the base's result stands. The base query has run by then, so a
        // code of the test's choice replaces the result and not the work.
        return answer ? answer : result;
    }
    void Lock() override { ++locks; }
    void Unlock() override { ++unlocks; }

    std::vector<std::int32_t> flags_;
    std::vector<clsDrawnObject*> offered;  // handed to every query, not owned
    std::int32_t answer = 0;
    int locks = 0, unlocks = 0;
};

// A view that records the passes of its drawing runs.
class SpyView : public clsCoreView {
public:
    // The base pass does the work and its result goes back to the caller, so the run goes on as it
    // would without the spy. One entry is added per pass: an empty vector means that the pass was
    // not run, which differs from a pass that returned 0.
    std::int32_t ShadeReadOnlyAreas(clsAreaIterator* areas, std::uint32_t colour) override {
        shaded.push_back(clsCoreView::ShadeReadOnlyAreas(areas, colour));
        return shaded.back();
    }
    std::int32_t DrawAreaFrames(clsAreaIterator* areas, const clsGrid& grid) override {
        framed.push_back(clsCoreView::DrawAreaFrames(areas, grid));
        return framed.back();
    }
    void DrawTapOverlay(clsTapStack* taps) override {
        ++overlays;
        clsCoreView::DrawTapOverlay(taps);
    }
    void DrawMarkerOverlay(clsMarkStore* store) override {
        ++overlays;
        clsCoreView::DrawMarkerOverlay(store);
    }
    // SetUp calls this after SetDocument, so that passes run while the view is being set up are
    // not counted against a test.
    void Forget() {
        shaded.clear();
        framed.clear();
        overlays = 0;
    }

    std::vector<std::int32_t> shaded, framed;
    int overlays = 0;
};

constexpr gdi::Colour GREY = gdi_testing::kGrey;

// A view of 200 x 100 pixels over a document whose world is a SpyWorld, drawing into a
// grey canvas of that size.
class DrawMapTest : public ::testing::Test {
protected:
    // The document owns the world and the view takes the document, so doc and world are plain
    // pointers that are good until TearDown resets the view. The world goes into the document
    // before the view sees it.
    void SetUp() override {
        viewtest::QtApp();
        doc = new clsCoreDoc;
        world = new SpyWorld;
        doc->SetWorldDataSource(std::unique_ptr<clsDataset, clsDatasetDeleter>(world));
        view = std::make_unique<SpyView>();
        view->SetClientSize(200, 100);
        view->SetDocument(doc);
        view->Forget();
    }
    // The view's going takes the document with it.
    void TearDown() override {
        view.reset();
        // The test's own references go last, after the view, the document and the world that lists
        // the areas.
        for (clsArea* a : areas) a->Release();
    }
    // The areas share the same bounds, so the passes can tell them apart by id, read-only flag and
    // tile kind but not by position. The name given to SetFileName, such as "file2", is the one
    // that AreaListText shows.
    clsArea* AddArea(std::int32_t id, bool readOnly, std::int32_t kind = AREA_TILE_ORDINARY) {
        auto* area = new clsArea(("area" + std::to_string(id) + ".dat").c_str(), id, false);
        area->SetFileName("file" + std::to_string(id));
        area->SetSheetBounds(memworld::Plane());
        area->SetReadOnly(readOnly);
        area->SetTileKind(kind);
        world->AddArea(area);
        areas.push_back(area);
        return area;
    }
    gdi::Colour At(int x, int y) const { return canvas->GetPixel(x, y); }

    // The canvas is declared ahead of the surface because members are built in that order and the
    // surface takes the canvas's handle.
    Canvas canvas{200, 100, GREY};
    clsGdiSurface surface{canvas->handle()};
    clsCoreDoc* doc = nullptr;
    SpyWorld* world = nullptr;
    std::unique_ptr<SpyView> view;
    std::vector<clsArea*> areas;
};

}  // namespace

TEST_F(DrawMapTest, TheFeatureQueryRunsWithItsFlagsUnderTheWorldsLock) {
    view->DrawMap(&surface, nullptr, 0);
    view->SetOutputInProgress(true);
    view->DrawMap(&surface, nullptr, 0);
    view->SetOutputInProgress(false);
    // The second run, with output in progress, lacks the flag 0x40: 0xC1 less 0x40 is 0x81.
    EXPECT_EQ(world->flags_, (std::vector<std::int32_t>{0xC1, 0x81}));
    EXPECT_EQ(world->locks, 2);
    EXPECT_EQ(world->unlocks, 2);

    // A list runs the renderer over itself: the document's query is not run.
    clsFeatureList none;
    view->DrawMap(&surface, &none, 0);
    EXPECT_EQ(world->flags_.size(), 2u);
}

// Of the four areas, one is shaded, area 3: the system area is passed over, area 2 is not
// read-only and area 4 is a raster. Areas 2, 3 and 4 are framed, which gives the 3.
TEST_F(DrawMapTest, TheAreaPassesSkipTheNoColourAndAList) {
    AddArea(SYSTEM_AREA_ID, true);  // the system area gets neither
    AddArea(2, false);
    AddArea(3, true);
    AddArea(4, true, AREA_TILE_RASTER);  // read-only rasters are framed, not shaded
    struct Case {
        const char* name;
        std::int32_t readOnlyColour;
        bool withList;
        bool atFront;
        std::vector<std::int32_t> shaded, framed;
    } cases[] = {
        {"shaded and framed", 0x808080, false, false, {1}, {3}},
        {"no read-only colour", -1, false, false, {}, {3}},
        {"frames at the front", 0x808080, false, true, {1}, {3}},
        {"a feature list", 0x808080, true, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->SetReadOnlyColor(c.readOnlyColour);
        // The spies record results and not their order, so this case shows that the frames are
        // still drawn once, with the same count, when they go in front.
        doc->GetGrid().drawAtFront = c.atFront;
        clsFeatureList none;
        view->DrawMap(&surface, c.withList ? &none : nullptr, 0);
        EXPECT_EQ(view->shaded, c.shaded);
        EXPECT_EQ(view->framed, c.framed);
        view->Forget();
    }
    // The area list leaves nothing out: the system area appears although both passes skip it. The
    // raster area ends in R, the others in V.
    EXPECT_EQ(view->AreaListText(memworld::Plane()), "file1;1;V|file2;2;V|file3;3;V|file4;4;R");
}

// A given scale wins; a given 0 falls back to the paint scale, and a paint scale of -1 to the
// zoom. The fraction is cut off, not rounded: 700.8 gives 700 and 2000.9 gives 2000.
TEST_F(DrawMapTest, TheVisibilityScaleIsTheGivenOneThenThePaintScaleThenTheZoom) {
    view->SetZoom(2000.9);
    struct Case {
        double given;
        double paintScale;
        std::int32_t expected;
    } cases[] = {{1234.5, 700, 1234}, {0, 700.8, 700}, {0, -1, 2000}};
    for (const Case& c : cases) {
        view->SetPaintScale(c.paintScale);
        view->DrawMap(&surface, nullptr, c.given);
        EXPECT_EQ(view->GetRenderer()->GetContext().GetScale(), c.expected) << c.given << " " << c.paintScale;
    }
    view->SetPaintScale(-1);
}

TEST_F(DrawMapTest, TheMinimumRenderSizeIsHalfAPixelWithSuppressRedrawDropout) {
    // SuppressRedrawDropout is shared by the whole program, so its value is kept and put back for
    // the tests that follow.
    const bool saved = SuppressRedrawDropout;
    // The height of one pixel in map units. Dividing the renderer's minimum size by it turns the
    // expectation into pixels, 3 or 0.5, whatever the zoom.
    const double pixel = view->ToMapSize(clsDSize(1, 1)).Height();
    for (const bool suppress : {false, true}) {
        SuppressRedrawDropout = suppress;
        view->DrawMap(&surface, nullptr, 0);
        EXPECT_NEAR(view->GetRenderer()->GetMinRenderSize() / pixel, suppress ? 0.5 : 3.0, 1e-9) << suppress;
    }
    SuppressRedrawDropout = saved;
}

TEST_F(DrawMapTest, EscapeHeldMidRunShowsInterruptedAtTheTopLeftAndBeeps) {
    // The interrupt keys and the key state source are global. Both are saved here and restored
    // straight after the run, ahead of the checks.
    const std::vector<std::int16_t> keys = GetInterruptKeycodes();
    ParseInterruptKeycodes("27");
    auto table = std::make_unique<win::KeyStateTable>();
    table->press(win::VK_ESCAPE);
    auto previous = win::installKeyStateSource(std::move(table));

    // Lines far outside the view: offered and polled, never drawn.
    std::vector<std::unique_ptr<clsPolyline>> lines;
    clsFeatureList list;
    // Twice the poll interval, so that a poll falls within the run wherever its count starts.
    for (int i = 0; i < 2 * INTERRUPT_POLL_INTERVAL; ++i) {
        lines.push_back(Line({M(-1000, i), M(-999, i)}, false, i + 1));
        list.Add(lines.back().get());
    }
    const std::int32_t beeps = win::beepCount();
    view->DrawMap(&surface, &list, 0);

    win::installKeyStateSource(std::move(previous));
    // The codes go back in the text form the parser takes, each followed by a comma: 27 becomes
    // "27,".
    std::string restore;
    for (const std::int16_t k : keys) restore += std::to_string(k) + ",";
    ParseInterruptKeycodes(restore.c_str());

    EXPECT_EQ(view->overlays, 0) << "no overlays";
    EXPECT_EQ(win::beepCount(), beeps + 1);
    EXPECT_EQ(win::lastBeepType(), 0xFFFFFFFFu);
    // Black text on opaque white from (0, 0), 16 pixels high; the rest untouched.
    int black = 0, white = 0, other = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const gdi::Colour c = At(x, y);
            // The text must lie in this 100 by 16 box. The counts expected inside are loose lower
            // bounds, as they depend on the glyphs, but outside it a single pixel that is not grey
            // fails the test.
            if (y < 16 && x < 100) {
                black += c == gdi_testing::kBlack;
                white += c == gdi_testing::kWhite;
            } else {
                other += c != GREY;
            }
        }
    EXPECT_GT(black, 20);
    EXPECT_GT(white, 200);
    EXPECT_EQ(At(0, 0), gdi_testing::kWhite);
    EXPECT_EQ(other, 0);
    list.RemoveAll();
}

// ---- The magnifier of a paint ----

TEST_F(DrawMapTest, AClipInsideTheMagnifierSkipsTheMainMapAndTheFrameIsDrawn) {
    // The magnifier is centred on the view's middle pixel. The first clip covers 60 to 100 across,
    // within 25 to 175, so the magnifier's query is the one run; the second starts at 0 and
    // crosses the edge at 25, so the main map is queried as well.
    view->MagnifyAt(view->ToMapAt(clsDPoint(100, 50)));
    view->SetMagnification(2);
    const Rectangle magnifier = view->GetMagnifierRect();  // 25..175 across
    struct Case {
        const char* name;
        Rectangle clip;
        std::int32_t runs;
    } cases[] = {
        {"inside", Rectangle(60, 20, 40, 40), 1},
        {"across its edge", Rectangle(0, 20, 60, 40), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The identity comes first so that the clip's numbers are taken as pixels, whatever
        // transform the paint before left on the surface.
        surface.SetIdentity();
        surface.SetClipRect(c.clip);
        const std::size_t before = world->flags_.size();
        view->PaintRegion(&surface, nullptr);
        EXPECT_EQ(static_cast<std::int32_t>(world->flags_.size() - before), c.runs);
        // With no paint scale set, GetPaintScale gives the zoom, so equality here shows that the
        // magnifier's own scale did not outlast the paint.
        EXPECT_DOUBLE_EQ(view->GetPaintScale(), view->GetZoom()) << "the paint scale is none again";
    }
    surface.SetIdentity();
    surface.SetClipRect(Rectangle(0, 0, 200, 100));
    view->PaintRegion(&surface, nullptr);
    surface.SetIdentity();
    surface.SetClipRect(Rectangle(0, 0, 200, 100));
    EXPECT_EQ(At(static_cast<int>(magnifier.MinX()), 50), gdi::RGB(0, 128, 128));
    EXPECT_EQ(At(100, 50), gdi_testing::kWhite) << "the inside filled with the background";
    EXPECT_EQ(At(10, 50), GREY);
}

// The renderer's context keeps the scale of its last run. With the mode on, the magnification
// divides the zoom, 3000 / 2 = 1500; with it off the zoom of 3000 is used unchanged.
TEST_F(DrawMapTest, MagScaleModeZeroKeepsTheMainScaleInTheMagnifier) {
    view->SetZoom(3000);
    view->MagnifyAt(view->ToMapAt(clsDPoint(100, 50)));
    view->SetMagnification(2);
    const bool saved = MagScaleMode;
    for (const bool mode : {false, true}) {
        MagScaleMode = mode;
        surface.SetIdentity();
        surface.SetClipRect(Rectangle(60, 20, 40, 40));  // the magnifier's run alone
        view->PaintRegion(&surface, nullptr);
        EXPECT_EQ(view->GetRenderer()->GetContext().GetScale(), mode ? 1500 : 3000) << mode;
    }
    MagScaleMode = saved;
}

TEST_F(DrawMapTest, AnOutputRotationTurnsTheSurfaceAndQueriesTheTurnedClip) {
    // A line across the left of the view at mid-height.
    std::unique_ptr<clsPolyline> line(
        NewLine({view->ToMapAt(clsDPoint(20, 50)), view->ToMapAt(clsDPoint(60, 50))}, false, 1));
    clsFeatureList list;
    list.Add(line.get());
    const clsDPoint centre = view->ToMapAt(clsDPoint(100, 50));
    // Counts the pixels that are no longer grey in rows 47 to 53, from x0 up to but not including
    // x1. The seven rows leave room for the pen's width around row 50.
    const auto inkIn = [&](int x0, int x1) {
        int n = 0;
        for (int y = 47; y <= 53; ++y)
            for (int x = x0; x < x1; ++x) n += At(x, y) != GREY;
        return n;
    };

    // Angles are binary: the full 32-bit range is one turn. A half turn about x = 100 takes the
    // line from 20..60 to 140..180, and the windows checked add five pixels at either end.
    clsCoreView::SetOutputRotation(INT32_MIN, centre);  // a half turn
    view->DrawMap(&surface, &list, 0);
    EXPECT_EQ(inkIn(15, 65), 0);
    EXPECT_GT(inkIn(135, 185), 30) << "the line shows turned about the centre";

    // A quarter turn: the query is the turned clip's bounds, 100 pixels across, 200 down.
    clsCoreView::SetOutputRotation(0x40000000, centre);
    view->DrawMap(&surface, &list, 0);
    // The rotation is static, shared by all views, so it is set back to 0 before the checks;
    // otherwise it would turn the runs of later tests too.
    clsCoreView::SetOutputRotation(0, clsDPoint());
    const Rectangle query = view->GetRenderer()->GetRect();
    const double pixel = view->ToMapSize(clsDSize(1, 1)).Width();
    EXPECT_NEAR(query.Width() / pixel, 100, 1e-6);
    EXPECT_NEAR(query.Height() / pixel, 200, 1e-6);
    view->DrawMap(&surface, &list, 0);
    EXPECT_NEAR(view->GetRenderer()->GetRect().Width() / pixel, 200, 1e-6) << "no rotation: the clip";
    list.RemoveAll();
}

TEST_F(DrawMapTest, APaintReportsEachMarkupBandThatFoundFeatures) {
    // Band 0 of the line asks for the report in every run (31, not the document's 2).
    std::unique_ptr<clsPolyline> marked(
        NewLine({view->ToMapAt(clsDPoint(20, 50)), view->ToMapAt(clsDPoint(60, 50))}, false, 1));
    // The mask clears the low five bits of the default filter and the 31 sets them all; the higher
    // bits keep their default values.
    marked->SetMarkupFilter(static_cast<std::int32_t>(DEFAULT_MARKUP_VALUE & ~0x1F) | 31);
    std::unique_ptr<clsPolyline> plain(
        NewLine({view->ToMapAt(clsDPoint(20, 60)), view->ToMapAt(clsDPoint(60, 60))}, false, 2));
    plain->SetMarkupFilter(DEFAULT_MARKUP_VALUE);
    struct Heard {
        std::vector<clsMarkupBand*> bands;
        static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
            if (code == NOTIFY_MARKUP_BAND_PAINTED) static_cast<Heard*>(context)->bands.push_back(static_cast<clsMarkupBand*>(parameter));
        }
    } heard;
    // The document outlives the local heard and is given its address, so the handler has to be
    // removed before the test returns.
    doc->AddHandler(&heard, &Heard::Hear);
    for (const bool withMarked : {false, true}) {
        SCOPED_TRACE(withMarked);
        heard.bands.clear();
        // PaintDC takes no feature list, so the lines reach the renderer through the world's
        // query. The plain line goes alone first, to show that a band without features is not
        // reported.
        world->offered = {plain.get()};
        if (withMarked) world->offered.push_back(marked.get());
        view->PaintDC(canvas->handle());
        if (!withMarked) {
            EXPECT_TRUE(heard.bands.empty());
            continue;
        }
        ASSERT_EQ(heard.bands.size(), 1u);
        // The notice carries the address of the renderer's own band, not of a copy, and the band's
        // objects can still be read once the paint is over.
        EXPECT_EQ(heard.bands[0], &view->GetRenderer()->GetMarkupBands()[0]);
        EXPECT_TRUE(heard.bands[0]->objects->Contains(marked.get()));
        EXPECT_FALSE(heard.bands[0]->objects->Contains(plain.get()));
    }
    doc->RemoveHandler(&heard);
    world->offered.clear();
    // The band still lists the marked line, which is destroyed when the test returns while the
    // view lives on until TearDown, so the bands are emptied first.
    view->GetRenderer()->ClearMarkupBands();
}
