/*
 * Runs the map renderer over small datasets built in memory and checks what it draws, in which
 * order and with which pens, texts and pixels. A test makes objects, wraps them in an
 * OfferingDataset and calls Run, which frames the datasets with Begin and End; the dataset hands
 * its objects to the renderer's Examine. LoggingRenderer keeps the IDs drawn and RecordingSurface
 * the pens, fonts, texts and rectangles, while a real canvas lies beneath for pixel checks. Some
 * switches are process-wide, so the fixture or the test puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OARENDER.h"
#include "core/objects/ANNOT.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/USEROBJ.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/storage/MARKSTG.h"
#include "core/view/COREAPP.h"
#include "core/view/FMAP.h"
#include "core/view/INTERRUPT.h"
#include "core/view/RENDERER.h"
#include "core/view/tests/renderer_draw_testing.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/callfilter.h"
#include "platform/com/object.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/win/keystate.h"

namespace {

namespace gdi = platform::gdi;
using gdi_testing::Canvas;

// With the fixture's surface coefficients one millimetre is also one pixel, so the tests can give
// sizes in pixels as multiples of MM.
constexpr double MM = 1000.0;  // map units
constexpr std::int32_t SET = 2;

using renderdraw::LoggingRenderer;
using renderdraw::RecordingSurface;

// One data source's objects (the test's), offered in their order.
class OfferingDataset : public clsDataset {
public:
    // depthOrdered decides whether the renderer sorts this source's objects by priority or draws
    // them as they come.
    explicit OfferingDataset(std::vector<clsDrawnObject*> objects, bool depthOrdered = true)
        : objects(std::move(objects)) {
        source.SetDepthOrdered(depthOrdered);
        source.SetAttributes(dsrcAttrEditable);
    }
    ~OfferingDataset() override { areas.RemoveAll(); }

    clsDrawnObject* FindFeature(std::int32_t, std::int32_t, const Rectangle*) override { return nullptr; }
    std::int32_t ForEachFeature(DatasetFeatureFunc, void*, const Rectangle&, std::int16_t) override { return DS_OK; }
    // Hands the objects over in vector order, looking for a cancel before each one. A cancelled
    // query or a nonzero answer from Examine ends the run with DS_STOP, and the remaining objects
    // are not offered.
    std::int32_t RunQuery(clsQuery* query, std::int16_t) override {
        for (clsDrawnObject* object : objects)
            if (query->IsCancelled() || query->Examine(object)) return DS_STOP;
        return DS_OK;
    }
    // The set of objects is fixed by the test, so all changes through the dataset interface are
    // refused.
    std::int32_t AddFeature(clsDrawnObject*) override { return DS_FAILED; }
    std::int32_t AddFeatures(clsFeatureList*) override { return DS_FAILED; }
    std::int32_t RemoveFeature(clsDrawnObject*) override { return DS_FAILED; }
    std::int32_t RemoveFeatureByID(std::int32_t, std::int32_t, const Rectangle*) override { return DS_FAILED; }
    std::int32_t RemoveFeatures(clsFeatureList*) override { return DS_FAILED; }
    clsDatasetCursor* NewAreaCursor(const Rectangle* rect) override {
        return new clsAreaListCursor(this, &areas, rect);
    }
    // The walk over the sources starts with null and gets the single source; asking for the one
    // after it gets null, which ends the walk.
    clsDatasource* GetNextDatasource(clsDatasource* after) override { return after ? nullptr : &source; }
    std::int32_t ReleaseDatasource(clsDatasource*) override { return DS_OK; }

    std::vector<clsDrawnObject*> objects;
    clsDatasource source;
    // Elements are clsArea pointers, so Add is given the address of a pointer. The test that adds
    // the areas releases them itself.
    clsList areas{static_cast<std::int16_t>(sizeof(clsArea*)), nullptr};
};

// Gives the object its own property of set 2, answered.
clsProperty* Own(clsDrawnObject* object, const clsProperty& property) {
    const std::int32_t ids[] = {SET};
    // The list must have an entry for the set before GetProperties can hand one out to be
    // overwritten.
    object->GetPropertyRef()->SetSize(1, ids);
    clsProperty* own = object->GetProperties(SET, 0);
    *own = property;
    return own;
}

// A line of two points with its own property of set 2: colour and priority.
std::unique_ptr<clsDrawnObject> Line(std::int32_t id, double x, double y, double width, double height,
                                     std::uint32_t colour = 0, std::uint8_t priority = 0) {
    // Position and size are given in millimetres: x 10, y 10, width 50, height 0 becomes a line
    // from (10000, 10000) to (60000, 10000) in map units.
    const clsDPoint points[2] = {clsDPoint(x * MM, y * MM), clsDPoint((x + width) * MM, (y + height) * MM)};
    auto line = std::make_unique<clsDrawnObject>(id, 2, points);
    clsProperty property(colour, 0, 0, PROPERTY_NO_FILL, 0, 0, 0, clsPropertyFlags{});
    property.SetPriority(priority);
    Own(line.get(), property);
    return line;
}

// A 200 x 200 canvas of one pixel a millimetre (y upwards) and a renderer over it, the
// query rectangle the whole canvas.
class RendererRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Device x is x / 1000 and device y is 200 - y / 1000, so the map point (10 mm, 20 mm)
        // falls on pixel (10, 180). Pixel checks in the tests must turn y round in this way.
        surface.SetCoefficients(1e-3, 0, 0, -1e-3, 0, 200);
        renderer.SetSurface(&surface);
        renderer.SetRect(Rectangle(0, 0, 200 * MM, 200 * MM));
        // The renderer looks for properties of this set and sequence 0. Own gives the objects
        // their property under the same set; with another set they would not be drawn as the tests
        // expect.
        renderer.SetPropertyFilter(SET, 0);
        RendererObjectCounter = 1;  // no poll in the runs of a few objects
    }
    void TearDown() override {
        // These switches are global to the process and would otherwise carry over into the next
        // test.
        GlobalDrawOrder = false;
        RendererDebugBounds = false;
    }
    // One run over the datasets, in order.
    void Run(std::vector<clsDataset*> datasets) {
        // Just the renderer's list is emptied here. What the surface recorded is not, so pens and
        // rectangles of a second Run in the same test come after those of the first.
        renderer.drawn.clear();
        // One Begin and one End enclose all the datasets, which lets GlobalDrawOrder sort the
        // objects of several sources together.
        renderer.Begin();
        for (clsDataset* dataset : datasets) renderer.RunOn(dataset, 0);
        renderer.End();
    }
    // A line for the test, kept until its end.
    clsDrawnObject* Add(std::unique_ptr<clsDrawnObject> object) {
        // The vector may move its unique_ptrs as it grows, but the objects stay where they are, so
        // pointers returned earlier remain good.
        objects.push_back(std::move(object));
        return objects.back().get();
    }

    // The surface is built from the canvas's handle, so the canvas must be declared before it.
    // Members go in reverse order: the objects are destroyed first, then the renderer, the surface
    // and the canvas.
    Canvas canvas{200, 200};
    RecordingSurface surface{canvas->handle()};
    LoggingRenderer renderer;
    std::vector<std::unique_ptr<clsDrawnObject>> objects;
};

}  // namespace

TEST_F(RendererRun, HigherPrioritiesDrawFirstAndTiesInArrivalOrder) {
    // IDs are the index plus one, so objects 2 and 4 have 255, object 3 has 7, and objects 1 and 5
    // have 0. Sorting downwards and keeping arrival order among equals gives 2, 4, 3, 1, 5.
    const std::uint8_t priorities[] = {0, 255, 7, 255, 0};
    std::vector<clsDrawnObject*> offered;
    for (std::int32_t i = 0; i < 5; ++i) offered.push_back(Add(Line(i + 1, 10, 10 + i * 10, 50, 0, 0, priorities[i])));
    OfferingDataset ordered(offered);
    Run({&ordered});
    EXPECT_EQ(renderer.drawn, (std::vector<std::int32_t>{2, 4, 3, 1, 5}));

    // A source that is not depth-ordered draws as its objects come.
    OfferingDataset asTheyCome(offered, false);
    Run({&asTheyCome});
    EXPECT_EQ(renderer.drawn, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(RendererRun, GlobalDrawOrderInterleavesDataSources) {
    // The priorities are 0 and 9 in the first source, 5 and 9 in the second. Sorted source by
    // source this is 2, 1 and then 4, 3; sorted as one it is 2, 4, 3, 1, where the tie at 9 goes
    // to the source that ran first.
    OfferingDataset first({Add(Line(1, 10, 10, 50, 0, 0, 0)), Add(Line(2, 10, 20, 50, 0, 0, 9))});
    OfferingDataset second({Add(Line(3, 10, 30, 50, 0, 0, 5)), Add(Line(4, 10, 40, 50, 0, 0, 9))});
    Run({&first, &second});
    EXPECT_EQ(renderer.drawn, (std::vector<std::int32_t>{2, 1, 4, 3}));
    GlobalDrawOrder = true;
    Run({&first, &second});
    EXPECT_EQ(renderer.drawn, (std::vector<std::int32_t>{2, 4, 3, 1}));
}

TEST_F(RendererRun, AnnotationsDrawRightAfterTheirTargetsOnly) {
    clsDrawnObject* kept = Add(Line(1, 10, 10, 50, 0));
    // Half a pixel wide against the minimum of 3 pixels set below, so this line is dropped, and
    // its annotation must go with it.
    clsDrawnObject* culled = Add(Line(2, 10, 20, 0.5, 0));
    clsDrawnObject* plain = Add(Line(3, 10, 30, 50, 0));
    renderer.SetMinRenderSize(3 * MM);
    auto keptNote = std::make_unique<clsAnnotation>(11, kept, "A", "Arial", 2 * MM, ANNOTATION_DEFAULT_FLAGS,
                                                    clsDPoint(0, 0));
    auto culledNote = std::make_unique<clsAnnotation>(12, culled, "B", "Arial", 2 * MM, ANNOTATION_DEFAULT_FLAGS,
                                                      clsDPoint(0, 0));
    // Joined as the document joins an annotation it finds to its target.
    for (auto [target, note] : {std::pair{kept, keptNote.get()}, std::pair{culled, culledNote.get()}}) {
        // The target needs both the annotation's ID and the annotation as a handler; the check on
        // GetAnnotation makes sure the join worked before anything is drawn.
        target->SetAnnotationID(note->GetID());
        target->AddHandler(note, &clsDrawnObject::NotifyCallback);
        ASSERT_EQ(target->GetAnnotation(), note);
    }
    // The annotations are offered too, as a dataset holding them would.
    OfferingDataset dataset({keptNote.get(), kept, culledNote.get(), culled, plain}, false);
    Run({&dataset});
    // Annotation 11 was offered before its target but is drawn once, straight after it. Annotation
    // 12 was offered too and does not appear, because its target was culled.
    EXPECT_EQ(renderer.drawn, (std::vector<std::int32_t>{1, 11, 3}));
    // The annotations are locals and go at the end of this test, while the targets live on in the
    // fixture. Without this the targets would keep handlers that no longer exist.
    kept->RemoveHandler(keptNote.get());
    culled->RemoveHandler(culledNote.get());
}

TEST_F(RendererRun, SmallObjectsAreCulledUnlessSymbolsThatKeepTheirSize) {
    // Sizes in pixels (millimetres here); symbols of a vector shape 1 px across.
    auto* vector = new clsVectorShape("V");
    // 1000 map units across, which is 1 pixel at the symbols' scale of 1.0: below the 3 pixel
    // minimum and above the half pixel one.
    vector->SetBounds(Rectangle(-500, -500, 1000, 1000));
    // The test's own reference, which keeps the shape alive until ReleaseAndDestroy, whatever the
    // symbols do with theirs.
    vector->CoreAddRef();
    auto* bitmap = new clsBitmapShape("B");
    bitmap->SetBounds(Rectangle(-1, -1, 2, 2));
    bitmap->CoreAddRef();
    struct Case {
        const char* what;
        std::unique_ptr<clsDrawnObject> object;
        bool atThree, atHalf;  // drawn with a minimum render size of 3 px, of 0.5 px
    };
    auto symbol = [&](std::int32_t id, clsShape* shape, std::int8_t charSize) {
        auto made = std::make_unique<clsSymbol>(id, clsDPoint(100 * MM, 100 * MM), shape, 1.0, 1.0);
        made->SetCharSize(charSize);
        Own(made.get(), clsProperty());
        return made;
    };
    // A line of 4 by 0 pixels passes the 3 pixel minimum, so a zero height alone does not cull.
    // The dot has no extent and fails both minimums. The vector symbol is measured by its shape
    // with char size -1, but with char size 0 it is drawn at both minimums, as the bitmap symbol
    // is.
    Case cases[] = {
        {"4 px across", Line(1, 10, 10, 4, 0), true, true},
        {"2 px across", Line(2, 10, 20, 2, 0), false, true},
        {"2 px high", Line(3, 10, 30, 0, 2), false, true},
        {"2 x 2 px", Line(4, 10, 40, 2, 2), false, true},
        {"a dot", Line(5, 10, 50, 0, 0), false, false},
        {"vector symbol, char size -1", symbol(6, vector, -1), false, true},
        {"vector symbol, char size 0", symbol(7, vector, 0), true, true},
        {"bitmap symbol", symbol(8, bitmap, -1), true, true},
    };
    for (const double pixels : {3.0, 0.5}) {
        renderer.SetMinRenderSize(pixels * MM);
        for (Case& c : cases) {
            OfferingDataset dataset({c.object.get()});
            Run({&dataset});
            const bool drawn = pixels == 3.0 ? c.atThree : c.atHalf;
            EXPECT_EQ(renderer.drawn.size(), drawn ? 1u : 0u) << c.what << " at " << pixels << " px";
        }
    }
    // The symbols use the shapes, so they are destroyed before the shapes lose their last
    // reference from the test.
    for (Case& c : cases) c.object.reset();
    clsShape::ReleaseAndDestroy(vector);
    clsShape::ReleaseAndDestroy(bitmap);
}

TEST_F(RendererRun, MarkupBandsReportChangedValuesAndKeep31) {
    // Band 0 under the mask, band 1 outside it; the renderer's value is 2 in every band.
    renderer.SetMarkupMask(0x1F);
    struct Case {
        std::int32_t markup;
        bool reported;
        std::int32_t after;  // the object's markup word after a run
    };
    // A band 0 value of 31 is reported and left alone, 5 is reported and replaced by the
    // renderer's 2, and 2 or 0 is neither reported nor changed. A value in band 1 stays as it is,
    // because the mask leaves that band out.
    const Case cases[] = {
        {31, true, 31}, {5, true, 2}, {2, false, 2}, {0, false, 0}, {5 << 5, false, 5 << 5},
        {31 | (5 << 5), true, 31 | (5 << 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        // The fixture keeps the lines of earlier cases, so its size gives a new ID for each case.
        clsDrawnObject* line = Add(Line(static_cast<std::int32_t>(objects.size()) + 1, 10, 10, 50, 0));
        line->SetMarkupFilter(c.markup);
        OfferingDataset dataset({line});
        // The second run shows what lasts. An object with 31 is reported again, since its word did
        // not change; one with 5 became 2 in the first run and is now equal to the renderer's
        // value.
        for (int run = 0; run < 2; ++run) {
            // Emptied before each run, so that Contains answers for this run and not for the one
            // before.
            renderer.ClearMarkupBands();
            Run({&dataset});
            const bool reported = renderer.GetMarkupBands()[0].objects->Contains(line);
            // A value put back to the renderer's is not reported again.
            EXPECT_EQ(reported, c.reported && (run == 0 || c.after == c.markup));
            EXPECT_EQ(renderer.GetMarkupBands()[1].objects->GetCount(), 0);
            EXPECT_EQ(line->GetMarkupFilter(), c.after);
        }
    }
    // The bands refer to lines that the fixture destroys before the renderer, so they are emptied
    // while the lines still exist.
    renderer.ClearMarkupBands();
}

TEST_F(RendererRun, AStyleNothingClaimsDrawsInMagenta) {
    clsDrawnObject* styled = Add(Line(1, 10, 100, 100, 0, 0x00FF00));
    clsDrawnObject* plain = Add(Line(2, 10, 50, 100, 0, 0x00FF00));
    // Style 77 belongs to no renderer here. Both lines have the same green, so a difference in pen
    // can come from the style alone.
    styled->GetOwnProperty(SET)->SetStyle(77);
    OfferingDataset dataset({styled, plain});
    Run({&dataset});
    EXPECT_EQ(renderer.drawn, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(surface.pens, (std::vector<std::uint32_t>{UNCLAIMED_STYLE_COLOUR, 0x00FF00}));
    // The lines run from x 10 to 110, so pixel 60 is in the middle of them. Heights of 100 and 50
    // mm are device rows 100 and 150.
    EXPECT_EQ(canvas->GetPixel(60, 100), gdi::RGB(255, 0, 255));
    EXPECT_EQ(canvas->GetPixel(60, 150), gdi::RGB(0, 255, 0));
    EXPECT_EQ(styled->GetOwnProperty(SET)->GetStyle(), 77u);  // the object's own property stays
}

TEST_F(RendererRun, ClientDataAndDebugOutlines) {
    // The list holds 4-byte values, and Add takes the address of the value.
    clsSortedList wanted(4, nullptr);
    const std::int32_t seven = 7;
    wanted.Add(&seven);
    renderer.SetClientDataSet(&wanted);
    clsDrawnObject* matching = Add(Line(1, 10, 10, 50, 0));
    clsDrawnObject* other = Add(Line(2, 10, 20, 50, 0));
    clsDrawnObject* none = Add(Line(3, 10, 30, 50, 0));
    matching->SetClientData(7);
    other->SetClientData(8);
    OfferingDataset dataset({matching, other, none}, false);
    RendererDebugBounds = true;
    Run({&dataset});
    // Object 1 carries a wanted value and object 2 an unwanted one. Object 3 was given no client
    // data and is drawn as well, so the set filters just the objects that have some.
    EXPECT_EQ(renderer.drawn, (std::vector<std::int32_t>{1, 3}));
    // Every object accepted so far is outlined in blue, client data or not.
    ASSERT_EQ(surface.rectangles.size(), 3u);
    // The second rectangle belongs to object 2, which has an outline although it is not drawn.
    EXPECT_DOUBLE_EQ(surface.rectangles[1].MinY(), 20 * MM);
    // Colours have blue in the high byte, so this is pure blue. It is the first pen recorded, so
    // an outline came before any line.
    EXPECT_EQ(surface.pens.front(), 0xFF0000u);
}

TEST_F(RendererRun, AnInterruptKeyStopsTheRunAndNothingQueuedIsDrawn) {
    auto table = std::make_unique<platform::win::KeyStateTable>();
    // Ownership of the table passes to installKeyStateSource, so the test keeps a plain pointer
    // for pressing and releasing keys. It must not be used once the previous source is put back.
    platform::win::KeyStateTable* keys = table.get();
    auto previous = platform::win::installKeyStateSource(std::move(table));
    ParseInterruptKeycodes("27");
    std::vector<clsDrawnObject*> offered;
    // Enough objects for the renderer to poll the keys during the run; the fixture otherwise
    // avoids polling.
    for (std::int32_t i = 0; i < 120; ++i) offered.push_back(Add(Line(i + 1, 10, 10, 50, 0)));
    OfferingDataset dataset(offered);
    // Undoes the 1 set by the fixture, so that this run does poll.
    RendererObjectCounter = 0;
    keys->press(27);
    Run({&dataset});
    EXPECT_TRUE(renderer.IsStopped());
    // Objects of a depth-ordered source are queued before they are drawn, so a stop during the
    // query leaves nothing on the canvas, not even the objects accepted before it.
    EXPECT_TRUE(renderer.drawn.empty());
    keys->release(27);
    Run({&dataset});  // a new run starts again
    EXPECT_FALSE(renderer.IsStopped());
    EXPECT_EQ(renderer.drawn.size(), 120u);
    // The source is process-wide, so the previous one goes back for the tests that follow.
    platform::win::installKeyStateSource(std::move(previous));
    ParseInterruptKeycodes("");
}

TEST_F(RendererRun, AnOverviewSourceShowsOnlyItsSheetNames) {
    OfferingDataset dataset({Add(Line(1, 10, 10, 50, 0))});
    // The metrics must be accepted first, since the scale of 5000 set on the context below is
    // judged against them.
    ASSERT_TRUE(dataset.source.SetRenderMetrics(1, 100000, 1000, 0));
    auto* inside = new clsArea("", 0x10001, false);
    inside->SetSheetName("NE12");
    // The bounds are x, y, width and height, so the middle is at 20 + 50 = 70 and 40 + 30 = 70 mm,
    // where the name is expected.
    inside->SetSheetBounds(Rectangle(20 * MM, 40 * MM, 100 * MM, 60 * MM));
    auto* outside = new clsArea("", 0x10002, false);
    outside->SetSheetName("FAR");
    // Starts at 500 mm, well outside the 200 mm query rectangle, so its name must not be drawn.
    outside->SetSheetBounds(Rectangle(500 * MM, 0, 10 * MM, 10 * MM));
    dataset.areas.Add(&inside);
    dataset.areas.Add(&outside);
    renderer.GetContext().SetScaleFilter(1);
    renderer.GetContext().SetScale(5000);
    renderer.Begin();
    // Calls QueryDataset directly to see its answer: the sheet names are drawn, yet the object in
    // the dataset is not examined as a match.
    EXPECT_EQ(renderer.QueryDataset(&dataset, 0), qryNoMatch);
    renderer.End();
    renderer.GetContext().SetScale(-1);
    renderer.GetContext().SetScaleFilter(-1);
    EXPECT_TRUE(renderer.drawn.empty());
    ASSERT_EQ(surface.texts, (std::vector<std::string>{"NE12"}));
    EXPECT_DOUBLE_EQ(surface.textPoints[0].x, 70 * MM);
    EXPECT_DOUBLE_EQ(surface.textPoints[0].y, 70 * MM);
    ASSERT_EQ(surface.fonts.size(), 1u);
    EXPECT_EQ(surface.fonts[0].face, "Courier New");
    EXPECT_EQ(surface.fonts[0].height, static_cast<std::int32_t>(90e6 / FONT_SIZE_SCALE));
    EXPECT_EQ(surface.fonts[0].weight, 2);
    EXPECT_EQ(surface.alignments[0], (std::pair<std::int32_t, std::int32_t>{1, 2}));
    EXPECT_EQ(surface.textColours[0], 0x0000FFu);
    inside->Release();
    outside->Release();
}

TEST(MapRenderer, SetUpAndTheDeviceCoordinateLimit) {
    clsMapRenderer renderer(nullptr, nullptr);
    EXPECT_EQ(renderer.GetClassID(), 0x2B0000);
    EXPECT_EQ(renderer.GetType(), DRAW_QUERY_TYPE);
    // The value 2 repeated in five groups of 5 bits: 2 + 64 + 2048 + 65536 + 2097152.
    EXPECT_EQ(renderer.GetMarkupValue(), 0x210842);
    for (std::int32_t i = 0; i < MARKUP_BANDS; ++i) EXPECT_EQ(renderer.GetMarkupBands()[i].mask, 31 << (5 * i));
    EXPECT_NE(renderer.GetRendererCollection(), nullptr);
    EXPECT_EQ(renderer.GetSymbolSizeFactor(), 1);
    EXPECT_EQ(renderer.GetBitmapFactor(), 1);
    EXPECT_EQ(renderer.GetGreekingThreshold(), 7);
    renderer.SetMinRenderSize(3000);
    double first = 0, second = 0;
    renderer.GetSizeLimits(&first, &second);
    // Twelve times the minimum render size given just above.
    EXPECT_DOUBLE_EQ(second, 36000);

    Canvas canvas{50, 50};
    clsGdiSurface surface(canvas->handle());
    renderer.SetSurface(&surface);
    const std::int32_t n = std::max(canvas->GetDeviceCaps(gdi::HORZRES), canvas->GetDeviceCaps(gdi::VERTRES));
    ASSERT_GT(n, 0);
    // The limit is 32 times the larger device dimension, capped at 24576 but never below that
    // dimension. For 500 this gives 16000, for 1000 it gives 24576, and for 30000 it gives 30000.
    EXPECT_EQ(renderer.GetCoordinateLimit(), std::max(n, std::min(32 * n, 24576)));
    EXPECT_EQ(renderer.GetSurface(), &surface);
    // Without a device nothing narrows the surface's own range.
    renderer.SetSurface(nullptr);
    EXPECT_EQ(renderer.GetCoordinateLimit(), SURFACE_DEVICE_MAX);
}

// ---- Self-drawing user objects ----

namespace {

// What a self-drawing object saw during its call, and the services it kept.
struct SelfDrawCall {
    // The record is a local of the test and outlives the call, so the interface pointers kept in
    // it can be tried again after the renderer has finished.
    int calls = 0;
    std::intptr_t hDC = 0;
    bool liveDC = false;
    bool underRendererFilter = false;
    double x = 0, y = 0, scale = 0;
    std::uint32_t colour = 0;
    std::int32_t viewID = 0, count = 0;
    std::vector<std::int32_t> devicePoints;
    platform::com::Ptr<IMapTransform> transform;
    platform::com::Ptr<IMapProperty> property;
    platform::com::Ptr<IMapView> view;

    void Saw(std::intptr_t dc, IMapTransform* t) {
        ++calls;
        hDC = dc;
        // Must be looked up during the call, as it shows that the handle names a device context at
        // that moment.
        liveDC = gdi::DeviceContext::fromHandle(dc) != nullptr;
        // Compares the filter in force during the call with the renderer's own; after the call the
        // answer would be different.
        underRendererFilter = platform::com::current_message_filter().get() == GetRendererMessageFilter();
        x = 10;
        y = 20;
        // Transform works in place: the point goes in as interface units and comes back as device
        // coordinates.
        t->Transform(&x, &y);
        t->get_Scale(&scale);
        // Takes a reference of its own, so the transform object still exists after the call, even
        // though it no longer works.
        transform = platform::com::Ptr<IMapTransform>::retain_raw(t);
    }
};

class SelfDrawing2 final : public platform::com::ObjectBase<SelfDrawing2, IMapSelfRender2> {
public:
    explicit SelfDrawing2(SelfDrawCall* log) : m_pLog(log) {}
    HRESULT Draw(std::intptr_t hDC, IMapTransform* transform, IMapView* view, IMapProperty* property) override {
        m_pLog->Saw(hDC, transform);
        property->get_Color(&m_pLog->colour);
        view->get_ID(&m_pLog->viewID);
        m_pLog->property = platform::com::Ptr<IMapProperty>::retain_raw(property);
        m_pLog->view = platform::com::Ptr<IMapView>::retain_raw(view);
        return S_OK;
    }
    static platform::com::InterfaceMap interface_map() {
        // Offers the second self-render interface alone, so the way the renderer calls this object
        // is settled by its query.
        static constexpr platform::com::InterfaceEntry entries[] = {
            platform::com::own<SelfDrawing2, IMapSelfRender2>(IID_IMapSelfRender2)};
        return entries;
    }

private:
    // Borrowed from the test, which must keep the record alive longer than this object.
    SelfDrawCall* m_pLog;
};

class SelfDrawing final : public platform::com::ObjectBase<SelfDrawing, IMapSelfRender> {
public:
    explicit SelfDrawing(SelfDrawCall* log) : m_pLog(log) {}
    HRESULT Draw(std::intptr_t hDC, IMapTransform* transform, std::intptr_t points, std::int32_t count,
                 std::int32_t viewID) override {
        m_pLog->Saw(hDC, transform);
        m_pLog->viewID = viewID;
        m_pLog->count = count;
        // The points arrive as an address in an integer. They are read as pairs of 32-bit values
        // with memcpy, which needs no alignment, so a count of 2 gives four numbers.
        const auto* pairs = reinterpret_cast<const unsigned char*>(points);
        for (std::int32_t i = 0; i < 2 * count; ++i) {
            std::int32_t v = 0;
            std::memcpy(&v, pairs + 4 * i, 4);
            m_pLog->devicePoints.push_back(v);
        }
        return S_OK;
    }
    static platform::com::InterfaceMap interface_map() {
        static constexpr platform::com::InterfaceEntry entries[] = {
            platform::com::own<SelfDrawing, IMapSelfRender>(IID_IMapSelfRender)};
        return entries;
    }

private:
    SelfDrawCall* m_pLog;
};

std::unique_ptr<clsUserObject> UserObject(IUnknown* outer) {
    auto object = std::make_unique<clsUserObject>();
    object->AddPoint(clsDPoint(10 * MM, 20 * MM));
    object->AddPoint(clsDPoint(60 * MM, 20 * MM));
    clsProperty property(0xC08040, 0, 0, PROPERTY_NO_FILL, 0, 0, 0, clsPropertyFlags{});
    Own(object.get(), property);
    // The outer object is what the renderer asks for a self-render interface. The tests take it
    // off again before the user object goes.
    object->SetOuter(outer);
    return object;
}

}  // namespace

TEST_F(RendererRun, ASelfDrawingObjectGetsTheLiveContextUnderTheFilterForTheCallOnly) {
    SelfDrawCall log;
    auto outer = platform::com::make_object<SelfDrawing2>(&log);
    std::unique_ptr<clsUserObject> object = UserObject(outer.get());
    // An unusual value, so that the scale read through the transform can be recognised as the
    // renderer's zoom.
    renderer.SetZoom(2500);
    OfferingDataset dataset({object.get()});
    // Checked before the run, so that finding the filter during the call proves that the renderer
    // installed it.
    ASSERT_EQ(platform::com::current_message_filter().get(), nullptr);
    Run({&dataset});
    ASSERT_EQ(log.calls, 1);
    EXPECT_EQ(log.hDC, surface.GetDC());
    EXPECT_TRUE(log.liveDC);
    EXPECT_TRUE(log.underRendererFilter);
    EXPECT_EQ(platform::com::current_message_filter().get(), nullptr);  // revoked after the call
    // (10, 20) in interface units is (10, 180) on the canvas.
    EXPECT_DOUBLE_EQ(log.x, 10);
    EXPECT_DOUBLE_EQ(log.y, 180);
    EXPECT_DOUBLE_EQ(log.scale, 2500);
    EXPECT_EQ(log.colour, 0xC08040u);
    EXPECT_TRUE(surface.pens.size() == 1 && surface.pens[0] == 0xC08040u);  // its pen, no default line
    // What the object kept points at nothing now.
    double x = 0, y = 0;
    std::uint32_t colour = 0;
    std::int32_t id = 0;
    // The kept references are still valid pointers, so the calls are legal, but the renderer has
    // cut the objects off from its own data and they answer with errors.
    EXPECT_EQ(log.transform->Transform(&x, &y), E_FAIL);
    EXPECT_EQ(log.property->get_Color(&colour), E_INVALID_OBJECT);
    EXPECT_EQ(log.view->get_ID(&id), E_INVALID_OBJECT);
    object->SetOuter(nullptr);
}

TEST_F(RendererRun, TheFirstSelfRenderFaceGetsDevicePointsAndTheViewIDWithoutTheFilter) {
    SelfDrawCall log;
    auto outer = platform::com::make_object<SelfDrawing>(&log);
    std::unique_ptr<clsUserObject> object = UserObject(outer.get());
    renderer.SetViewID(42);
    OfferingDataset dataset({object.get()});
    Run({&dataset});
    ASSERT_EQ(log.calls, 1);
    EXPECT_TRUE(log.liveDC);
    EXPECT_FALSE(log.underRendererFilter);
    EXPECT_EQ(log.viewID, 42);
    EXPECT_EQ(log.count, 2);
    // The map points (10, 20) and (60, 20) mm in device coordinates, with y turned round: 200 - 20
    // = 180.
    EXPECT_EQ(log.devicePoints, (std::vector<std::int32_t>{10, 180, 60, 180}));
    object->SetOuter(nullptr);

    // An outer object that draws nothing itself leaves the default line.
    auto faceless = platform::com::Ptr<IMapRectangle>::adopt(NewMapRectangle(Rectangle()));
    std::unique_ptr<clsUserObject> plain = UserObject(faceless.get());
    OfferingDataset other({plain.get()});
    Run({&other});
    // A pixel on the default line between x 10 and 60. The property's colour 0xC08040 has blue in
    // the high byte, hence the reversed order here.
    EXPECT_EQ(canvas->GetPixel(30, 180), gdi::RGB(0x40, 0x80, 0xC0));
    plain->SetOuter(nullptr);
}

TEST_F(RendererRun, DatasetOverridesHoldForTheirOwnDatasetOnly) {
    // A dataset that lends the renderer its overrides for its run, as a selection does.
    class OverridingDataset : public OfferingDataset {
    public:
        using OfferingDataset::OfferingDataset;
        std::int32_t RunQuery(clsQuery* query, std::int16_t flags) override {
            // The cast holds because this dataset is run by a map renderer alone. The overrides
            // are lent from inside the run, after the renderer has turned to this dataset, and are
            // not taken back here.
            static_cast<clsMapRenderer*>(query)->SetPropertyOverrides(overrides.get());
            return OfferingDataset::RunQuery(query, flags);
        }
        std::unique_ptr<clsPropertyOverrides> overrides;
    };
    clsPropertyList list;
    const std::int32_t ids[] = {SET};
    // The overrides are built from this list, so it needs an entry for the set before GetProperty
    // can return one to colour.
    list.SetSize(1, ids);
    OverridingDataset lending({Add(Line(1, 10, 10, 50, 0, 0x00FF00))});
    lending.overrides = std::make_unique<clsPropertyOverrides>(&list);
    lending.overrides->GetProperty(SET)->SetColor(0x0000F0);
    // The mask names the fields that replace the object's own; here the colour and nothing else.
    ASSERT_TRUE(lending.overrides->SetMask(SET, omColor));
    OfferingDataset plain({Add(Line(2, 10, 20, 50, 0, 0x00FF00))});
    Run({&lending, &plain});
    // The second line keeps its green, so the renderer did not carry the overrides over to the
    // next dataset.
    EXPECT_EQ(surface.pens, (std::vector<std::uint32_t>{0x0000F0, 0x00FF00}));
    EXPECT_EQ(objects[0]->GetEffectiveProperty(SET)->GetColor(), 0x00FF00u);  // the object's own stays
}

TEST(RendererMessageFilter, KeepsMessagesQueuedAndCancelsACallThatStopsAnswering) {
    clsRendererMessageFilter* filter = GetRendererMessageFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter, GetRendererMessageFilter());  // one for the module
    EXPECT_FALSE(filter->OnMessagePending());
    EXPECT_FALSE(filter->IsSignificantMessage());
    EXPECT_EQ(filter->OnNotRespondingDialog(), -1);
    // The second argument is the time waited in milliseconds. After 100 the call goes on waiting
    // with its messages left queued, after 60000 it is cancelled.
    EXPECT_EQ(filter->MessagePending(nullptr, 100, 0), platform::com::PENDINGMSG_WAITNOPROCESS);
    EXPECT_EQ(filter->MessagePending(nullptr, 60000, 0), platform::com::PENDINGMSG_CANCELCALL);
    EXPECT_EQ(filter->HandleInComingCall(0, nullptr, 0, nullptr), platform::com::SERVERCALL_ISHANDLED);
    // A busy callee: the platform's answers, a retry soon and a cancel in the end.
    EXPECT_LT(filter->RetryRejectedCall(nullptr, 100, 0), 1000u);
    // RETRY_CANCEL is -1, the largest value when unsigned, so the comparison with 1000 above also
    // rules out a cancel after a short wait.
    EXPECT_EQ(filter->RetryRejectedCall(nullptr, 60000, 0), platform::com::RETRY_CANCEL);
}

TEST_F(RendererRun, AcceptedObjectsPlaceTheirMarkersAndOtherSequencesWaitForASecondLook) {
    // A second look after the document brought the property to the renderer's sequence.
    class Refreshing : public LoggingRenderer {
    public:
        bool ExamineAgain(clsDrawnObject* object) override {
            again.push_back(object->GetID());
            // Brings the property to the renderer's sequence before the base class looks again;
            // without this the object would still not match.
            object->GetOwnProperty(SET)->SetSequence(0);
            return LoggingRenderer::ExamineAgain(object);
        }
        std::vector<std::int32_t> again;
    } refreshing;
    // This is a second renderer beside the fixture's, so it needs the same surface, rectangle and
    // property filter before it can run.
    refreshing.SetSurface(&surface);
    refreshing.SetRect(renderer.GetRect());
    refreshing.SetPropertyFilter(SET, 0);
    clsDrawnObject* line = Add(Line(1, 10, 10, 50, 0));
    clsDrawnObject* later = Add(Line(2, 10, 20, 50, 0));
    clsDrawnObject* next = Add(Line(3, 10, 30, 50, 0));
    for (clsDrawnObject* object : {line, later, next}) object->SetAreaID(5);
    later->GetOwnProperty(SET)->SetSequence(4);  // not the renderer's sequence 0
    clsMarkStore store;
    clsMarker* marker = nullptr;
    // The mark is tied to the line by its key and has no useful position yet; the renderer moves
    // it when it accepts that line.
    ASSERT_NE(store.CreateTrackingMark(0, line->GetKey(), 1, 0, nullptr, &marker), 0u);
    refreshing.SetMarkerStore(&store);
    OfferingDataset dataset({line, later, next}, false);
    refreshing.Begin();
    refreshing.RunOn(&dataset, 0);
    refreshing.End();
    // The line starts at 10 mm and is 50 mm wide, so its second point is at 60 mm.
    EXPECT_DOUBLE_EQ(marker->GetPosition().x, 60 * MM);  // on the line's second point
    EXPECT_DOUBLE_EQ(marker->GetPosition().y, 10 * MM);
    EXPECT_EQ(refreshing.again, (std::vector<std::int32_t>{2}));
    // The source is not depth-ordered, so 2 comes last purely because it waited for its second
    // look, not because of a priority.
    EXPECT_EQ(refreshing.drawn, (std::vector<std::int32_t>{1, 3, 2}));
    // The store is declared after the renderer and so is destroyed first; the renderer must let go
    // of it before that.
    refreshing.SetMarkerStore(nullptr);
}
