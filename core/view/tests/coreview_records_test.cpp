// The view's display records of data sources and areas, its marker groups' largest marker
// size and its client data list: the tables themselves, and what they do to the pixels a
// drawing run leaves and to the features a search finds. Also the overlay passes that read
// the view's state.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/AREAITER.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/WORLDDS.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/tests/renderer_draw_testing.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

namespace {

namespace gdi = platform::gdi;
namespace win = platform::win;
namespace ui = platform::ui;
using renderdraw::kHeight;
using renderdraw::kWidth;
using renderdraw::Px;

constexpr std::int32_t SET = 1;
constexpr std::int32_t AREA_2 = 2;                  // source 0
constexpr std::int32_t AREA_3 = 3;                  // source 0
// The data source sits in the upper 16 bits and the area in the lower ones, so this is area 1 of
// source 1, 65537. AREA_2 and AREA_3 have an upper half of 0 and belong to source 0.
constexpr std::int32_t SOURCE_1_AREA = (1 << 16) | 1;

// A one-dimensional array of 32-bit words.
struct Words {
    SAFEARRAY* array = nullptr;
    explicit Words(const std::vector<std::int32_t>& values) {
        // On failure the array stays null and the values are dropped; the destructor can still
        // run, since SafeArrayDestroy takes a null pointer.
        if (SafeArrayAllocDescriptor(1, &array) != S_OK) return;
        // Element size and bounds have to be in the descriptor before SafeArrayAllocData, which
        // works out the block's size from them.
        array->cbElements = sizeof(std::int32_t);
        array->rgsabound[0].lLbound = 0;
        array->rgsabound[0].cElements = static_cast<ULONG>(values.size());
        SafeArrayAllocData(array);
        for (std::size_t i = 0; i < values.size(); ++i) static_cast<std::int32_t*>(array->pvData)[i] = values[i];
    }
    ~Words() { SafeArrayDestroy(array); }
    // The destructor frees the descriptor and its data, so a copy would free the same array a
    // second time.
    Words(const Words&) = delete;
    Words& operator=(const Words&) = delete;
};

// Reads the list through GetAt from index 0 until it answers something other than LIST_DONE. The
// values come out in the list's own order, and an empty list gives an empty vector.
std::vector<std::int32_t> Listed(const clsSortedList& list) {
    std::vector<std::int32_t> out;
    std::int32_t value = 0;
    for (std::int32_t i = 0; list.GetAt(i, &value) == LIST_DONE; ++i) out.push_back(value);
    return out;
}

// A view of 400 x 300 pixels at a pixel a millimetre, on a window, over a document with
// data sources 0 (areas 2 and 3) and 1 (one area), each with a data-source record.
class ViewRecords : public ::testing::Test {
protected:
    void SetUp() override {
        viewtest::QtApp();
        doc = new clsCoreDoc;
        for (const std::uint16_t source : {0, 1}) renderdraw::AttachDrawingSource(*doc, source);
        // The world brings area 2 itself as its default area; the other two areas have to be made
        // here before lines can be added to them.
        memory = std::make_unique<memworld::MemoryWorld>(*doc);
        memory->MakeArea(AREA_3);
        memory->MakeArea(SOURCE_1_AREA);
        // SetDoc returns the application's former document, kept so that TearDown can put it back.
        previous = GetCoreApp()->SetDoc(doc);
        view = std::make_unique<clsCoreView>();
        view->SetWindow(viewtest::BareWindow(kWidth, kHeight));
        view->ShowScrollBars(false, false);
        view->UpdateScrollBars();
        view->SetDocument(doc);
        view->SetPropertySet(SET);
        // Zoom divided by the transform's unit is the map distance under one pixel, here 1000 map
        // units or a millimetre. The pixel figures in the tests rest on this: a size of 4000 is 4
        // pixels.
        view->SetZoom(1000.0 * view->GetTransform().GetUnitX());
        // Map y grows upwards while rows grow downwards. With the top left at y = 300 * 1000, row
        // 0 lies at 300000 and the bottom edge at 0.
        view->SetOrigin(clsDPoint(0, kHeight * 1000.0), true);
        viewtest::Drain();
    }
    void TearDown() override {
        // The world was built on the document, so it goes before the view takes the document away.
        // The shapes' own references are given back last, when nothing of the document can still
        // use them.
        memory.reset();
        view.reset();  // the document goes with its last view
        GetCoreApp()->SetDoc(previous);
        for (clsShape* shape : shapes) clsShape::ReleaseAndDestroy(shape);
        viewtest::Drain();
    }
    // A horizontal line across the view at row y, three pixels wide, in the area.
    clsPolyline* AddLine(double y, gdi::Colour colour, std::int32_t area, std::int32_t clientData = UNASSIGNED_LONG) {
        // Three pixels of width cover rows y - 1 to y + 1, so a pixel read on row y between
        // columns 20 and 380 lands inside the line.
        clsPolyline* line = NewLine({Px(20, y), Px(380, y)});
        clsProperty property = renderdraw::Prop(colour, PROPERTY_NO_FILL, -3);
        property.SetSequence(PROPERTY_ANY_SEQUENCE);
        clsPropertyList list;
        // The property is filed under SET, the set SetUp gave the view. Under another key the view
        // would not find the line's colour there.
        list.SetSize(1, &SET);
        list.Set(SET, &property);
        line->SetProperties(list);
        line->SetAreaID(area);
        line->SetClientData(clientData);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot
        // stand in a function that returns the line.
        EXPECT_EQ(AddToDoc(*doc, *memory, line), 0);
        return line;
    }
    clsShape* Dot(gdi::Colour colour) {
        auto* shape = new clsBitmapShape("dot", renderdraw::Solid(colour), "");
        // The fixture's own reference keeps the shape alive after the marker or group using it has
        // gone; TearDown gives it back through the shapes list.
        shape->CoreAddRef();
        shapes.push_back(shape);
        return shape;
    }
    // The drawing run's picture of the whole view.
    std::unique_ptr<gdi_testing::Canvas> Draw() {
        auto canvas = std::make_unique<gdi_testing::Canvas>(kWidth, kHeight);
        clsGdiSurface surface((*canvas)->handle());
        view->DrawMap(&surface, nullptr, 0);
        return canvas;
    }
    // The window's invalid rectangle, empty when all is valid.
    win::RECT Invalid() const {
        win::RECT r{};
        // GetUpdateRect answers false when nothing is invalid. The rectangle is then zeroed, which
        // lets the tests read right == 0 as a window with nothing left to paint.
        if (!win::GetUpdateRect(view->GetWindow(), &r, false)) r = win::RECT{};
        return r;
    }

    clsCoreDoc* doc = nullptr;
    std::unique_ptr<memworld::MemoryWorld> memory;
    std::unique_ptr<clsCoreView> view;
    clsCoreDoc* previous = nullptr;
    std::vector<clsShape*> shapes;
};

}  // namespace

TEST_F(ViewRecords, LookUpsMakeDefaultRecordsAndSetsKeepOneEntryPerKeyInUnsignedOrder) {
    clsAreaProperty area;
    // Cleared first, so that the ones expected below must have been written by the look-up and
    // cannot be left over from the constructor.
    area.Visible = area.Active = 0;
    view->FindAreaProperty(&area, 77);
    EXPECT_EQ((std::vector<int>{area.MinScale, area.MaxScale, area.Visible, area.Active}),
              (std::vector<int>{0, 0, 1, 1}));
    view->FindAreaProperty(&area, 77);
    EXPECT_EQ(view->GetAreaPropertyTable().GetCount(), 1) << "the first look-up made the record";

    clsDatasourceProperty source;
    // Again the opposite of what is expected: a new source record comes back with Visible 0 and an
    // empty mask. With no omVisible in the mask that 0 hides nothing, as the drawing test below
    // shows.
    source.Visible = 1;
    source.OverrideMask = omVisible;
    view->FindDatasourceProperty(&source, 0xFFFE);
    EXPECT_EQ(source.Visible, 0);
    EXPECT_EQ(source.OverrideMask, 0u);
    EXPECT_EQ(view->GetDatasourcePropertyTable().GetCount(), 1);

    // Keys compare unsigned: a negative area ID goes last; a second set replaces.
    clsAreaProperty hidden;
    hidden.SetVisible(false);
    hidden.MaxScale = 5000;
    // As a signed number this key is -2147483647 and would sort first; compared unsigned it is
    // 2147483649 and sorts last. The keys are set out of order, so the table has to do the
    // sorting.
    view->SetAreaProperty(static_cast<std::int32_t>(0x80000001u), hidden);
    view->SetAreaProperty(5, hidden);
    // Area 77 already has the record its look-up made. This set must overwrite it, which leaves
    // three entries rather than four.
    view->SetAreaProperty(77, hidden);
    std::vector<std::int32_t> keys;
    // Walks the table by index, so the keys are collected in stored order and show the sorting as
    // well as the count.
    for (std::int32_t i = 0; i < view->GetAreaPropertyTable().GetCount(); ++i) {
        clsAreaPropertyEntry entry;
        view->GetAreaPropertyTable().GetAt(i, &entry);
        keys.push_back(entry.AreaID);
    }
    EXPECT_EQ(keys, (std::vector<std::int32_t>{5, 77, static_cast<std::int32_t>(0x80000001u)}));
    view->FindAreaProperty(&area, 77);
    EXPECT_EQ(area.Visible, 0);
    EXPECT_EQ(area.MaxScale, 5000);

    clsDatasourceProperty shown;
    shown.Visible = 1;
    shown.Priority = -4;
    shown.OverrideMask = omVisible | omPriority;
    // Source 0xFFFE has its default record from the look-up above, so the count must stay at 1
    // while the priority changes to -4.
    view->SetDatasourceProperty(0xFFFE, shown);
    view->FindDatasourceProperty(&source, 0xFFFE);
    EXPECT_EQ(source.Priority, -4);
    EXPECT_EQ(view->GetDatasourcePropertyTable().GetCount(), 1);

    // Clearing takes the default record too; it comes back with its defaults.
    view->SetAreaProperty(clsCoreView::DEFAULT_AREA_PROPERTY, hidden);
    view->ClearAreaProperties();
    EXPECT_TRUE(view->GetAreaPropertyTable().IsEmpty());
    view->FindAreaProperty(&area, clsCoreView::DEFAULT_AREA_PROPERTY);
    EXPECT_EQ(area.Visible, 1);
    EXPECT_EQ(area.Active, 1);
}

TEST_F(ViewRecords, RecordsAndClientDataDecideWhatIsDrawnAndFound) {
    const gdi::Colour red = gdi::RGB(255, 0, 0), green = gdi::RGB(0, 160, 0), blue = gdi::RGB(0, 0, 255),
                      olive = gdi::RGB(128, 128, 0), purple = gdi::RGB(128, 0, 128);
    // The two lines with client data lie in area 2 beside one without any, which tells hiding by
    // area from hiding by client data. A line without client data passes the filter: a list of {5,
    // 9} hides just the line with 7.
    struct Line {
        const char* name;
        double y;
        gdi::Colour colour;
        clsPolyline* feature;
    } lines[] = {
        {"area 2", 30, red, AddLine(30, red, AREA_2)},
        {"area 3", 80, green, AddLine(80, green, AREA_3)},
        {"source 1", 130, blue, AddLine(130, blue, SOURCE_1_AREA)},
        {"client data 5", 180, olive, AddLine(180, olive, AREA_2, 5)},
        {"client data 7", 230, purple, AddLine(230, purple, AREA_2, 7)},
    };
    // The cast drops the fraction, so scale + 1 is above the view's real paint scale. A range of
    // scale + 1 to scale + 100 therefore leaves the view just outside it.
    const std::int32_t scale = static_cast<std::int32_t>(view->GetPaintScale());
    const auto source = [&](std::uint32_t mask, std::uint8_t visible, std::int32_t low, std::int32_t high) {
        clsDatasourceProperty record;
        record.OverrideMask = mask;
        record.Visible = visible;
        record.Active = 1;
        record.MinScale = low;
        record.MaxScale = high;
        view->SetDatasourceProperty(1, record);
    };
    const auto area = [&](std::int32_t id, bool visible) {
        clsAreaProperty record;
        record.SetVisible(visible);
        view->SetAreaProperty(id, record);
    };
    // The order of tenWords matters. Its first three values, 5, 9 and 1, leave out 7, so a count
    // of 3 hides the line with 7; the whole ten hold both 5 and 7, so a count of 20 cut to the
    // array's length hides neither.
    Words fiveNine({5, 9}), tenWords({5, 9, 1, 7, 2, 3, 4, 6, 8, 10});
    struct Case {
        const char* name;
        // A function rather than ready values, so that a case changes the view just before its own
        // drawing and not while the table is being built.
        std::function<void()> set;
        std::vector<const char*> hidden;
        bool searched;  // the searches leave out what the drawing does (they ask no scale range)
    } cases[] = {
        {"no records", [] {}, {}, true},
        {"a hidden area", [&] { area(AREA_3, false); }, {"area 3"}, true},
        {"the default record hides the areas without one",
         [&] {
             // Area 3 and the area of source 1 have no record of their own and follow the default
             // one. Area 2 gets a visible record, which keeps its three lines in the picture.
             area(clsCoreView::DEFAULT_AREA_PROPERTY, false);
             area(AREA_2, true);
         },
         {"area 3", "source 1"}, true},
        {"a source hidden without omVisible", [&] { source(0, 0, 0, 0); }, {}, true},
        {"a source hidden with omVisible", [&] { source(omVisible, 0, 0, 0); }, {"source 1"}, true},
        {"every override bit: the record's scale range", [&] { source(0x60380 | 2, 1, scale + 1, scale + 100); },
         {"source 1"}, false},
        {"other bits than the five count for nothing", [&] { source(2 | 0x400, 0, scale + 1, scale + 100); }, {},
         true},
        {"client data {5, 9}", [&] { view->SetClientDataArray(fiveNine.array, 2); }, {"client data 7"}, true},
        {"count 3 of 10 elements", [&] { view->SetClientDataArray(tenWords.array, 3); }, {"client data 7"}, true},
        {"count 20 of 10 elements", [&] { view->SetClientDataArray(tenWords.array, 20); }, {}, true},
        {"an invalid handle turns the filter off",
         [&] {
             // A working filter is set first, so that the null array has something to turn off.
             // With the filter still on, the line with client data 7 would be missing.
             view->SetClientDataArray(fiveNine.array, 2);
             view->SetClientDataArray(nullptr, 2);
         },
         {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        const auto canvas = Draw();
        const std::unique_ptr<clsFeatureList> found = view->FeaturesIn(Rectangle(0, 0, kWidth, kHeight), false);
        for (const Line& line : lines) {
            SCOPED_TRACE(line.name);
            bool hidden = false;
            // The names are compared as strings; comparing the two const char pointers would
            // compare addresses.
            for (const char* name : c.hidden) hidden = hidden || std::string(name) == line.name;
            // Column 200 is the middle of the lines. Comparing the colour match with !hidden
            // checks both ways: a hidden line must be missing and the others must be there.
            EXPECT_EQ((*canvas)->GetPixel(200, static_cast<int>(line.y)) == line.colour, !hidden);
            // The case that hides by scale range is left out here, since a search would still find
            // the line that the drawing skips.
            if (c.searched) {
                EXPECT_EQ(found->Contains(line.feature), !hidden);
            }
        }
        // Puts back a neutral state for the next case. The source's record is replaced by a
        // default one rather than removed, and a null array ends the client data filter.
        view->ClearAreaProperties();
        view->SetDatasourceProperty(1, clsDatasourceProperty{});
        view->SetClientDataArray(nullptr, 0);
    }
}

TEST_F(ViewRecords, ClientDataArraysAreTakenSortedUpToTheCountAndRedrawTheView) {
    // Unsorted and with 9 twice on purpose. The count is applied before the sorting: the first
    // three, 9, 5 and -1, become -1, 5, 9, whereas sorting first would give -1, 5, 7.
    Words words({9, 5, -1, 9, 7});
    ui::ScopedScriptedPrompter prompter;  // no box expected
    struct Case {
        const char* name;
        SAFEARRAY* array;
        std::int16_t count;
        std::vector<std::int32_t> list;
        // A count of 0 with a real array empties the list and still redraws; a null array empties
        // it without a redraw.
        bool redrawn;
    } cases[] = {
        {"all, sorted, duplicates kept", words.array, 5, {-1, 5, 7, 9, 9}, true},
        {"the first three", words.array, 3, {-1, 5, 9}, true},
        {"a count of 0", words.array, 0, {}, true},
        {"no array", nullptr, 5, {}, false},
    };
    Words wide({1, 2});
    // Two 4-byte words are relabelled as one 8-byte element, so the descriptor still covers
    // exactly the allocated block while the element size is one the view must refuse.
    wide.array->cbElements = 8;  // elements must be 32-bit
    wide.array->rgsabound[0].cElements = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the view a list of 5 and 9 first, so that the cases ending empty have something to
        // clear. Draining paints the redraw this causes; what is invalid afterwards comes from the
        // call under test.
        view->SetClientDataArray(words.array, 2);
        viewtest::Drain();
        ASSERT_EQ(Invalid().right, 0);
        view->SetClientDataArray(c.array, c.count);
        EXPECT_EQ(Listed(view->GetClientDataList()), c.list);
        EXPECT_EQ(Invalid().right == kWidth && Invalid().bottom == kHeight, c.redrawn);
    }
    view->SetClientDataArray(wide.array, 1);
    EXPECT_TRUE(view->GetClientDataList().IsEmpty());
    EXPECT_TRUE(prompter->boxes().empty());
}

TEST_F(ViewRecords, TheLargestMarkerSizeCountsVisibleGroupsWithAShapeAndGrowsAMarkerRedraw) {
    const auto sized = [&](double w, double h) {
        clsShape* shape = Dot(gdi::RGB(0, 0, 0));
        shape->SetBounds(Rectangle(0, 0, w, h));
        return shape;
    };
    // The maximum is taken for width and height separately: 4000 comes from group 1 and 3000 from
    // group 2, a size that neither shape has.
    view->GetMarkerGroupRecord(1)->SetShape(sized(4000, 1000));
    view->GetMarkerGroupRecord(2)->SetShape(sized(2000, 3000));
    // By far the largest shape, but in a hidden group. If it counted, both maxima would be 50000.
    view->GetMarkerGroupRecord(3)->SetShape(sized(50000, 50000));
    view->GetMarkerGroupRecord(3)->SetVisible(false);
    view->GetMarkerGroupRecord(4)->SetVisible(true);  // no shape
    std::vector<Rectangle> heard;
    // The vector's address is both the key for removing the handler and the context handed back to
    // it, which is how a lambda without captures reaches the vector. The rectangle is copied
    // during the call.
    view->AddHandler(&heard, [](std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code == NOTIFY_MARKERS_CHANGED) static_cast<std::vector<Rectangle>*>(context)->push_back(
            *static_cast<Rectangle*>(parameter));
    });
    viewtest::Drain();
    view->SetMarkerGroupProperty();
    EXPECT_EQ(view->GetMaxMarkerSize().Width(), 4000);
    EXPECT_EQ(view->GetMaxMarkerSize().Height(), 3000);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].Width(), view->GetViewExtent().Width()) << "the whole view";
    // The vector ends with this test body while the view lives until TearDown, so the handler must
    // not stay registered with its address.
    view->RemoveHandler(&heard);

    // A marker change of a 10 mm square grows by the largest size each side, then by the margin.
    viewtest::Drain();
    ASSERT_EQ(Invalid().right, 0);
    // The corner is at column 100, row 110, and 10000 units reach 10 pixels right and up. The
    // square covers columns 100 to 110 and rows 100 to 110.
    Rectangle square(Px(100, 110), 10000, 10000);
    bool stop = false;
    view->OnNotify(NOTIFY_MARKERS_CHANGED, &square, doc, &stop);
    const win::RECT r = Invalid();
    const int margin = doc->GetRepaintMargin();
    // At 1000 units a pixel the largest marker, 4000 by 3000, adds 4 pixels left and right and 3
    // above and below. Without a margin the rectangle would run from 96 to 114 and from 97 to 113.
    EXPECT_EQ(r.left, 100 - 4 - margin);
    EXPECT_EQ(r.right, 110 + 4 + margin);
    EXPECT_EQ(r.top, 100 - 3 - margin);
    EXPECT_EQ(r.bottom, 110 + 3 + margin);
}

TEST_F(ViewRecords, ASelectionOnlyRunDrawsTheMarkersKeptApartFromTheGrid) {
    clsPolyline* line = AddLine(50, gdi::RGB(0, 0, 0), AREA_2);
    clsMarkStore& store = *doc->GetMarkStore();
    const gdi::Colour kept = gdi::RGB(0, 200, 0), apart = gdi::RGB(0, 0, 200);
    // The group number goes above MARKER_GROUP_SHIFT and the marker's own number below it, so both
    // markers are in group 1, as numbers 1 and 2.
    store.CreateMarker((1u << MARKER_GROUP_SHIFT) | 1, Px(300, 200), Dot(kept));
    ASSERT_NE(store.CreateTrackingMark((1u << MARKER_GROUP_SHIFT) | 2,
                                       clsObjectKey(line->GetAreaID(), line->GetID()), 0, 0, Dot(apart)),
              0u);
    clsFeatureList dragged;
    dragged.Add(line);
    // Takes the marker tied to the line out of the grid and keeps it apart, while the free marker
    // at (300, 200) stays in. The two runs below tell the markers by their colours.
    store.DetachMarkersOf(dragged);
    const auto shows = [](const gdi_testing::Canvas& canvas, gdi::Colour colour, int x, int y) {
        // Looks for the colour in the 13 by 13 pixels around the point, so the marker's exact size
        // and placing do not matter. The black line running through that square is not counted.
        int n = 0;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) n += canvas->GetPixel(x + dx, y + dy) == colour;
        return n > 0;
    };
    for (const bool selectionOnly : {false, true}) {
        SCOPED_TRACE(selectionOnly);
        view->SetSelectionOnly(selectionOnly);
        const auto canvas = Draw();
        EXPECT_EQ(shows(*canvas, kept, 300, 200), !selectionOnly);
        EXPECT_EQ(shows(*canvas, apart, 20, 50), selectionOnly);
    }
    view->SetSelectionOnly(false);
    store.ReattachMarkers();
}

TEST_F(ViewRecords, TheAreaListNamesTheRecordedAreasWhoseFeaturesMeetTheQuery) {
    for (const std::int32_t id : {AREA_2, AREA_3}) {
        clsArea* area = doc->GetArea(id);
        ASSERT_NE(area, nullptr);
        area->SetFileName("a" + std::to_string(id));
        // The two feature rectangles lie in opposite corners of the view, and the query used below
        // is exactly that of area 2, so area 3 never meets it.
        area->SetFeatureBounds(id == AREA_2 ? Rectangle(Px(0, 100), Px(100, 0)) : Rectangle(Px(300, 300), Px(400, 200)));
    }
    // With no area records area 3 is listed too, although its features lie away from the query.
    // Once the records are set below, the same query leaves it out.
    const std::string all = view->AreaListText(Rectangle(Px(0, 100), Px(100, 0)));
    EXPECT_NE(all.find("a3;3;V"), std::string::npos) << "without records, every area met: " << all;
    // The default record is in the table along with the two areas' own, but it names no area and
    // must not show up in the text.
    view->SetAreaProperty(clsCoreView::DEFAULT_AREA_PROPERTY, clsAreaProperty{});
    view->SetAreaProperty(AREA_3, clsAreaProperty{});
    view->SetAreaProperty(AREA_2, clsAreaProperty{});
    EXPECT_EQ(view->AreaListText(Rectangle(Px(0, 100), Px(100, 0))), "a2;2;V");
}

TEST_F(ViewRecords, ShadingWithNoColourReadsNoAreaAndThePaintScaleFallsBackToTheZoom) {
    clsAreaIterator areas;
    CreateAreaIterator(doc, &areas, memworld::Plane(), 0);
    EXPECT_EQ(view->ShadeReadOnlyAreas(&areas, 0xFFFFFFFFu), 0);
    clsArea* first = nullptr;
    // Next still hands out an area, so the shading returned before touching the iterator.
    EXPECT_EQ(areas.Next(&first), 0) << "the iterator was not read";

    clsCoreView fresh;
    // Until one is set, the paint scale is the zoom. A value that was set stays through a change
    // of zoom, and a negative one gives it up again, so the last reading is the new zoom of 50.
    EXPECT_EQ(fresh.GetPaintScale(), fresh.GetZoom());
    fresh.SetPaintScale(1234.5);
    fresh.SetZoom(50);
    EXPECT_EQ(fresh.GetPaintScale(), 1234.5);
    fresh.SetPaintScale(-1.0);
    EXPECT_EQ(fresh.GetPaintScale(), 50);
}

TEST_F(ViewRecords, ASelectionRedrawInvalidatesTheSelectionsBounds) {
    view->RedrawSelection();  // nothing selected yet: nothing to do
    clsPolyline* line = AddLine(50, gdi::RGB(0, 0, 0), AREA_2);
    clsFeatureList chosen;
    chosen.Add(line);
    doc->AddToActiveSelection(&chosen);
    // Selecting may itself leave something to repaint; that is worked off here, so the rectangle
    // measured below belongs to RedrawSelection.
    viewtest::Drain();
    ASSERT_EQ(Invalid().right, 0);
    view->RedrawSelection();
    const win::RECT r = Invalid();
    const int margin = doc->GetRepaintMargin();
    // The line's bounds run from column 20 to 380 and have no height. The three-pixel pen adds
    // nothing of its own; the document's margin is all that widens the rectangle.
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int>{20 - margin, 50 - margin, 380 + margin, 50 + margin}));
}
