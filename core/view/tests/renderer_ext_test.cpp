// The external renderers: the collection's members, the calls a renderer receives while a
// view draws, and the records it is given, all through the test renderer module.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OARENDER.h"
#include "core/automation/OAWRAP.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/ANNOT.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/TEXT.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/FMAP.h"
#include "core/view/RENDERER.h"
#include "core/view/RENDERER_EXT.h"
#include "core/view/tests/image_module.h"
#include "core/view/tests/renderer_draw_testing.h"
#include "core/view/tests/renderer_module.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/gdi/gdi.h"

// A named namespace: the test files are compiled together.
namespace renderer_ext_test {

namespace com = platform::com;
namespace gdi = platform::gdi;
using render_test::CLSID_TestRenderer;
using render_test::DrawCall;
using renderdraw::LoggingRenderer;
using renderdraw::Px;
using renderdraw::RecordingSurface;

// The set given both to the renderer's property filter and to the objects' own properties. The two
// must agree, or a drawing would not look up the style that a test gave its object.
constexpr std::int32_t SET = 2;
// Put into a count before Add is called. No row of the table expects Add to write it, so finding
// it afterwards shows that the call left the count alone.
constexpr std::int32_t UNTOUCHED = -99;
const gdi::Colour kGreen = gdi::RGB(0, 255, 0);

// The object's own property of set 2.
clsProperty* OwnProperty(clsDrawnObject& object, std::uint32_t colour, std::uint32_t style) {
    const std::int32_t ids[] = {SET};
    // One property record for one set, so index 0 below is the object's only property in that set.
    object.GetPropertyRef()->SetSize(1, ids);
    clsProperty* own = object.GetProperties(SET, 0);
    *own = renderdraw::Prop(colour);
    // Must follow the assignment, which replaces the whole record, its style included.
    own->SetStyle(style);
    return own;
}

// Drives a renderer, a recording surface and the test module's log together. Tests add renderers
// with Add, make styled lines with Line, draw them with Draw, then compare the log with what
// reached the surface. The members depend on their order of declaration.
class ExternalRenderers : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and skips the test body, so no test runs without its
        // module. TearDown runs all the same.
        ASSERT_TRUE(module.Open(RENDERER_TEST_MODULE)) << module.error();
        // Its class that offers nothing but IUnknown cannot be a renderer.
        ASSERT_TRUE(images.Open(IMAGE_TEST_MODULE)) << images.error();
        clsModuleManager* manager = GetModuleManager();
        // Same server and class as Test.Renderer below, but under another category, so a refusal
        // of this name can only come from the category.
        manager->AddModule("Image", 1, "TESTRENDER", 0, "Test.ImageOnly", CLSID_TestRenderer);
        manager->AddModule("Renderer", 1, "TESTRENDER", 0, "Test.Renderer", CLSID_TestRenderer);
        // The category is in lower case on purpose. Adding this class is expected to fail at
        // creation and not as an unknown class, which shows that the category is matched without
        // regard to case.
        manager->AddModule("renderer", 2, "TESTRENDER", 0, "Test.NoRenderer", image_test::CLSID_TestBlank);
        renderdraw::SetUpView(view);
        // Takes the transform as it is now, so it has to follow SetUpView.
        surface.Set(view.GetTransform());
        renderer.SetSurface(&surface);
        renderer.SetRect(Rectangle(0, 0, renderdraw::kWidth * 1000.0, renderdraw::kHeight * 1000.0));
        // Matches OwnProperty, which fills index 0 of the same set.
        renderer.SetPropertyFilter(SET, 0);
        RendererObjectCounter = 1;  // no interrupt poll in these short drawings
    }
    // The module manager is shared by the whole process, so these registrations would otherwise
    // still be there for the next test.
    void TearDown() override { GetModuleManager()->RemoveAll(); }

    // Renderers are numbered from 1 in order of creation, and each noted call starts with that
    // number: "2 Draw 20" is the second renderer made, drawing style 20. Removing an entry does
    // not renumber the others.
    render_test::Log& log() { return module.log(); }
    clsRendererCollection& collection() { return *renderer.GetRendererCollection(); }
    HRESULT Add(const char* className, const char* source, std::int32_t first, std::int32_t last,
                std::int32_t* count = nullptr) {
        return AddTo(collection(), className, source, first, last, count);
    }
    // Static and given its collection, so that tests can also fill one that does not belong to the
    // fixture's renderer.
    static HRESULT AddTo(clsRendererCollection& to, const char* className, const char* source, std::int32_t first,
                         std::int32_t last, std::int32_t* count = nullptr) {
        // Stands in when the caller wants no count, so the collection is handed a real address
        // either way.
        std::int32_t ignored = 0;
        // The temporary strings live until the end of this full expression, which covers the call.
        return to.Add(com::BStr::from_utf8(className).get(), com::BStr::from_utf8(source).get(), first, last,
                      count ? count : &ignored);
    }
    // A polyline of the test with its own property's colour and style.
    clsPolyline* Line(std::int32_t id, std::vector<clsDPoint> points, std::uint32_t style, bool closed = false,
                      std::uint32_t colour = 0x0000FF) {
        // The fixture owns the line and the caller gets a plain pointer. It stays good for the
        // whole test, since growth of the vector moves the owning pointers and not the objects.
        auto line = std::make_unique<clsPolyline>(id, static_cast<std::int32_t>(points.size()), points.data(), closed);
        OwnProperty(*line, colour, style);
        objects.push_back(std::move(line));
        return static_cast<clsPolyline*>(objects.back().get());
    }
    // One drawing of the objects, in order.
    void Draw(const std::vector<clsDrawnObject*>& drawn) {
        // Begin and End bracket one drawing. Renderers are given the device context and transform
        // afresh in the next one, so objects meant to share a drawing must go in one call.
        renderer.Begin();
        for (clsDrawnObject* object : drawn) renderer.DrawObject(object);
        renderer.End();
    }

    // Declared first, so destroyed last: the collection inside the renderer member still holds
    // objects that this module made, and they must go before it does.
    render_test::LoadedModule module;
    image_test::LoadedModule images;
    // The surface is built from the canvas's handle and the renderer from the view's address, so
    // both of these must come before them.
    gdi_testing::Canvas canvas{renderdraw::kWidth, renderdraw::kHeight};
    clsViewTransform view;
    RecordingSurface surface{canvas->handle()};
    LoggingRenderer renderer{nullptr, &view};
    std::vector<std::unique_ptr<clsDrawnObject>> objects;
};

// The rows share one collection and build on each other: entries is the running total, and the
// numbers in the noted calls go on counting from row to row.
TEST_F(ExternalRenderers, AddAnswersItsCodesAndTheCountTheRendererLeft) {
    struct Case {
        const char* className;
        const char* source;
        std::int32_t first, last;
        HRESULT result;
        // Add can fail and still write it: with load=fail the renderer had already set 3 when it
        // refused, while refusals before any renderer is loaded leave it untouched.
        std::int32_t count;    // as Add leaves it
        std::int32_t entries;  // after the call
        // Number, source, first style and how many styles are asked for. The last is last - first
        // + 1, so 10 to 19 gives "10 10" and 30 to 30 gives "30 1".
        const char* loaded;    // the LoadStyles call noted, if any
    };
    const Case cases[] = {
        {"Test.Renderer", "", 10, 9, E_INVALIDARG, UNTOUCHED, 0, nullptr},
        {"No.Such", "", 1, 5, E_RENDERER_CLASS_UNKNOWN, UNTOUCHED, 0, nullptr},
        {"Test.ImageOnly", "", 1, 5, E_RENDERER_CLASS_UNKNOWN, UNTOUCHED, 0, nullptr},  // another category
        {"Test.NoRenderer", "", 1, 5, E_RENDERER_NOT_CREATED, UNTOUCHED, 0, nullptr},
        {"Test.Renderer", "count=3;load=fail", 1, 5, E_FAIL, 3, 0, "1 LoadStyles count=3;load=fail 1 5"},
        {"tEST.rENDERER", "", 10, 19, S_OK, 10, 1, "2 LoadStyles  10 10"},
        {"TEST.RENDERER", "load=false;count=2", 30, 30, S_FALSE, 2, 2, "3 LoadStyles load=false;count=2 30 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + c.source);
        log().calls.clear();
        // Reset for each row, so that a value left by the row before cannot pass for one written
        // by this call.
        std::int32_t count = UNTOUCHED;
        // S_FALSE is a success code: the renderer that answers it is kept like one that answers
        // S_OK, and only a failure code drops it.
        EXPECT_EQ(Add(c.className, c.source, c.first, c.last, &count), c.result);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(collection().GetCount(), c.entries);
        if (c.loaded) {
            ASSERT_FALSE(log().calls.empty());
            EXPECT_EQ(log().calls.front(), c.loaded);
        } else {
            EXPECT_TRUE(log().calls.empty());
        }
    }
    // The refused renderer went at once; the two kept are alive.
    EXPECT_EQ(log().made, 3);
    // Three reached LoadStyles. The one that failed is gone and the S_OK and S_FALSE ones remain.
    EXPECT_EQ(log().live, 2);
    const clsRendererEntry* entry = collection().GetEntry(0);
    // Nothing has been drawn yet; a drawing stamps the entry with its own generation.
    EXPECT_EQ(entry->generation, 0);
    EXPECT_EQ(entry->firstStyleID, 10);
    // The last style as asked for. The claim itself goes by the first style and the count, as the
    // next test shows.
    EXPECT_EQ(entry->lastStyleID, 19);
    EXPECT_EQ(entry->styleCount, 10);
}

TEST_F(ExternalRenderers, ClaimsFollowTheLoadedCountAndTheFirstAddedWins) {
    ASSERT_EQ(Add("Test.Renderer", "count=3", 10, 19), S_OK);  // fewer: 10..12
    ASSERT_EQ(Add("Test.Renderer", "count=5", 20, 21), S_OK);  // more: 20..24
    // Added last and overlapping both, so it gets only what they leave: 11 and 12 stay with the
    // first entry, 13 to 19 and 25 to 30 fall to this one.
    ASSERT_EQ(Add("Test.Renderer", "", 11, 30), S_OK);         // under both
    const clsRendererEntry* fewer = collection().GetEntry(0);
    const clsRendererEntry* more = collection().GetEntry(1);
    const clsRendererEntry* wide = collection().GetEntry(2);
    struct Case {
        std::int32_t style;
        const clsRendererEntry* entry;
    };
    const Case cases[] = {{9, nullptr}, {10, fewer}, {12, fewer}, {13, wide}, {19, wide}, {20, more},
                          {24, more},   {25, wide},  {30, wide},  {31, nullptr}};
    // Both sides of each border are tried: 12 and 13, 19 and 20, 24 and 25, and the unclaimed 9
    // and 31 just outside.
    for (const Case& c : cases) EXPECT_EQ(collection().FindEntry(c.style), c.entry) << c.style;

    // A count reaching past the long range neither wraps nor claims what lies below.
    auto far = com::make_object<clsRendererCollection>();
    // The claim would end at 0x7FFFFFF0 + 99, which is 84 past the largest 32-bit value. Wrapped
    // round, it would reach from the smallest value up to -2147483565 and so take in -0x7FFFFFFF,
    // the style tried below.
    ASSERT_EQ(AddTo(*far, "Test.Renderer", "count=100", 0x7FFFFFF0, 0x7FFFFFFF), S_OK);
    EXPECT_NE(far->FindEntry(0x7FFFFFFF), nullptr);
    EXPECT_EQ(far->FindEntry(-0x7FFFFFFF), nullptr);
}

TEST_F(ExternalRenderers, ItemRemoveCountAndEnumeration) {
    // Three entries may claim the same style; here only their places in the collection matter.
    for (const char* source : {"a", "b", "c"}) ASSERT_EQ(Add("Test.Renderer", source, 1, 1), S_OK);
    std::int32_t count = 0;
    ASSERT_EQ(collection().get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);

    auto dispatchOf = [](const clsRendererEntry* entry) {
        // Item answers an IDispatch, so the entry's renderer is asked for the same interface to
        // make the pointers comparable.
        return com::Ptr<com::IDispatch>::query(entry->renderer.get(), com::IID_IDispatch);
    };
    auto second = dispatchOf(collection().GetEntry(1));
    com::IDispatch* item = nullptr;
    ASSERT_EQ(collection().Item(1, &item), S_OK);
    EXPECT_EQ(item, second.get());
    // Item hands its caller a reference of its own, which has to be given back.
    item->Release();

    // Removing shifts the later entries down; the removed renderer is let go.
    log().calls.clear();
    ASSERT_EQ(collection().Remove(0), S_OK);
    EXPECT_EQ(log().calls, std::vector<std::string>{"1 Release"});
    EXPECT_EQ(collection().GetCount(), 2);
    EXPECT_EQ(dispatchOf(collection().GetEntry(0)), second);

    // With two entries left the valid indexes are 0 and 1, so these are the nearest on either
    // side.
    for (std::int32_t index : {-1, 2}) {
        // Any address that is not null will do. It is never followed, and shows that a failing
        // Item clears its result.
        item = reinterpret_cast<com::IDispatch*>(&count);
        EXPECT_EQ(collection().Item(index, &item), E_RENDERER_BAD_INDEX) << index;
        EXPECT_EQ(item, nullptr);
        EXPECT_EQ(collection().Remove(index), E_RENDERER_BAD_INDEX) << index;
    }
    EXPECT_EQ(collection().GetCount(), 2);
    IUnknown* enumerator = reinterpret_cast<IUnknown*>(&count);
    EXPECT_EQ(collection().NewEnum(&enumerator), E_FAIL);
    EXPECT_EQ(enumerator, nullptr);
}

// Style 11 belongs to the first renderer again, after the second has drawn, and it must not be
// given the context and transform a second time. The second pass shows that the next drawing
// starts afresh.
TEST_F(ExternalRenderers, EachRendererGetsContextAndTransformOncePerDrawingThenEveryDraw) {
    ASSERT_EQ(Add("Test.Renderer", "", 10, 19), S_OK);
    ASSERT_EQ(Add("Test.Renderer", "", 20, 29), S_OK);
    clsPolyline* first = Line(1, {Px(10, 10), Px(100, 10)}, 10);
    clsPolyline* second = Line(2, {Px(10, 20), Px(100, 20)}, 20);
    clsPolyline* third = Line(3, {Px(10, 30), Px(100, 30)}, 11);
    // Style 0 marks the object as unstyled.
    clsPolyline* plain = Line(4, {Px(10, 40), Px(100, 40)}, 0, false, 0x00FF00);
    const std::vector<std::string> drawing = {"1 hDC", "1 Transform", "1 Draw 10", "2 hDC",
                                              "2 Transform", "2 Draw 20", "1 Draw 11"};
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        log().calls.clear();
        // The surface's record grows across drawings, so it is emptied for each pass along with
        // the log.
        surface.pens.clear();
        Draw({first, second, third, plain});
        EXPECT_EQ(log().calls, drawing);
        // The stamp tells a renderer already prepared in this drawing from one that still needs
        // its context and transform.
        EXPECT_EQ(collection().GetEntry(0)->generation, RendererDrawGeneration);
        // Only the unstyled line is drawn by the engine.
        EXPECT_EQ(surface.pens, std::vector<std::uint32_t>{plain->GetOwnProperty(SET)->GetColor()});
    }
    EXPECT_EQ(log().lastDC, surface.GetDC());

    // The transform copies the surface's; its core face is its own and counts nothing.
    IUnknown* transform = log().lastTransform;
    ASSERT_NE(transform, nullptr);
    // AddRef answers the count after adding, so one less is the count before; the Release that
    // follows restores it.
    const ULONG held = transform->AddRef() - 1;
    transform->Release();
    void* core = nullptr;
    // Unlike an ordinary QueryInterface, this one adds no reference for the core face. That is why
    // neither pointer is released here, while the marker interface further down is.
    ASSERT_EQ(transform->QueryInterface(IID_IMapCoreObject, &core), S_OK);
    void* again = nullptr;
    ASSERT_EQ(transform->QueryInterface(IID_IMapCoreObject, &again), S_OK);
    EXPECT_EQ(core, again);
    EXPECT_EQ(transform->AddRef() - 1, held);
    transform->Release();
    const clsDPoint at = Px(123, 45);
    const clsDPoint device = static_cast<IMapCoreObject*>(core)->GetRenderTransform().TransformPoint(at);
    EXPECT_DOUBLE_EQ(device.x, surface.TransformPoint(at).x);
    EXPECT_DOUBLE_EQ(device.y, surface.TransformPoint(at).y);
    void* marker = nullptr;
    EXPECT_EQ(transform->QueryInterface(IID_IMapRenderTransform, &marker), S_OK);
    static_cast<IUnknown*>(marker)->Release();
}

TEST_F(ExternalRenderers, NodeBitmapsAndMarksGoOverARenderedLineAndItsAnnotationIsNotDrawn) {
    ASSERT_EQ(Add("Test.Renderer", "", 10, 19), S_OK);
    auto* mark = new clsBitmapShape("mark", renderdraw::Solid(kGreen), "");
    // The test holds its own reference to the mark, given back by ReleaseAndDestroy at the end.
    mark->CoreAddRef();
    clsShape* shapes[2] = {nullptr, mark};
    renderer.SetNodeMarkShapes(shapes, 2);
    const gdi::Colour kBlue = gdi::RGB(0, 0, 255);
    std::unique_ptr<clsBitmapTriple> far(renderdraw::Solid(kBlue));
    // Index 0 is left null, and the far node bitmap below picks index 1. The array holds plain
    // pointers, so the bitmap has to live until the drawing is over.
    const clsBitmapTriple* bitmaps[2] = {nullptr, far.get()};
    renderer.SetSystemBitmaps(bitmaps, 2);
    clsPolyline* line = Line(1, {Px(50, 50), Px(100, 50), Px(150, 50)}, 10);
    line->GetOwnProperty(SET)->SetNodeMark(1, 1);
    line->GetOwnProperty(SET)->SetFarNodeBitmap(1);
    clsAnnotation note(11, line, "A", "Arial", 8000, ANNOTATION_DEFAULT_FLAGS, clsDPoint(0, 0));
    line->SetAnnotationID(note.GetID());
    // The ID alone is not enough: the line finds its annotation through its handlers, as the check
    // below confirms.
    line->AddHandler(&note, &clsDrawnObject::NotifyCallback);
    ASSERT_EQ(line->GetAnnotation(), &note);

    Draw({line});
    // The log would also hold 11 if the annotation had been drawn.
    EXPECT_EQ(renderer.drawn, std::vector<std::int32_t>{1});
    EXPECT_EQ(log().draws.size(), 1u);
    EXPECT_EQ(canvas->GetPixel(101, 51), kGreen);
    EXPECT_EQ(canvas->GetPixel(151, 51), kBlue);  // the far end's bitmap
    EXPECT_TRUE(surface.pens.empty());  // no built-in line
    // The note is a local that dies with the test body, while the line lives on in the fixture, so
    // the line has to forget it first.
    line->RemoveHandler(&note);
    clsShape::ReleaseAndDestroy(mark);
}

// Three ways to end up in magenta: a claimed style on an object without the render interface, a
// renderer whose Draw fails, and a style nobody claims. The text, which its renderer does draw,
// must leave nothing on the surface.
TEST_F(ExternalRenderers, WhatNoRendererDrawsShowsInMagenta) {
    ASSERT_EQ(Add("Test.Renderer", "", 10, 19), S_OK);
    ASSERT_EQ(Add("Test.Renderer", "draw=fail", 20, 29), S_OK);
    const clsDPoint box[5] = {Px(20, 100), Px(20, 100), Px(80, 100), Px(80, 80), Px(20, 80)};
    clsTextStyle style;
    style.fontSize = FONT_SIZE_SCALE;
    clsText text(0, 5, 5, box, Rectangle(box, 5), "Claimed", "", 0, style, 0.0, 0);
    OwnProperty(text, 0x00FF00, 10);
    const clsDPoint points[2] = {Px(10, 150), Px(100, 150)};
    // A bare drawn object. Its style is claimed, but it does not offer the interface from which a
    // renderer gets its record.
    clsDrawnObject plain(6, 2, points);
    OwnProperty(plain, 0x00FF00, 10);
    clsPolyline* refused = Line(7, {Px(10, 200), Px(100, 200)}, 20);
    clsPolyline* unclaimed = Line(8, {Px(10, 250), Px(100, 250)}, 50);

    Draw({&text, &plain, refused, unclaimed});
    // The text went to its renderer; the polyline of the failing renderer reached a Draw.
    EXPECT_EQ(log().calls.back(), "2 Draw 20");
    // Only the text and the refused line reached a Draw; the bare object and the unclaimed style
    // never did.
    ASSERT_EQ(log().draws.size(), 2u);
    EXPECT_EQ(log().draws[0].renderer, 1);
    EXPECT_EQ(log().draws[0].header.stateType, CLSID_MapText);
    EXPECT_EQ(log().draws[1].renderer, 2);
    EXPECT_TRUE(surface.textColours.empty());
    ASSERT_FALSE(surface.pens.empty());
    // The objects' own colours are green and red, so a pen of either would show here.
    for (std::uint32_t pen : surface.pens) EXPECT_EQ(pen, UNCLAIMED_STYLE_COLOUR);
    EXPECT_EQ(canvas->GetPixel(60, 200), gdi::RGB(255, 0, 255));
}

TEST_F(ExternalRenderers, ARendererRemovedDuringItsDrawFinishesItAndClaimsNoMore) {
    ASSERT_EQ(Add("Test.Renderer", "", 10, 19), S_OK);
    log().calls.clear();
    log().onDraw = [this] {
        log().onDraw = nullptr;
        ASSERT_EQ(collection().Remove(0), S_OK);
    };
    // Both lines have the same style, so the removal during the first decides what happens to the
    // second.
    clsPolyline* first = Line(1, {Px(10, 10), Px(100, 10)}, 10);
    clsPolyline* second = Line(2, {Px(10, 30), Px(100, 30)}, 10);
    Draw({first, second});
    // Held by the engine until its Draw returned; the next line has no renderer left.
    EXPECT_EQ(log().calls, (std::vector<std::string>{"1 hDC", "1 Transform", "1 Draw 10", "1 Release"}));
    EXPECT_EQ(collection().GetCount(), 0);
    // One pen only, from the second line: the removed renderer completed the first.
    EXPECT_EQ(surface.pens, std::vector<std::uint32_t>{UNCLAIMED_STYLE_COLOUR});
}

TEST_F(ExternalRenderers, TheRenderRecordAndTheAttributes) {
    ASSERT_EQ(Add("Test.Renderer", "", 1, 9), S_OK);
    renderer.SetDefaultLineWidth(3);
    // Device points beyond the 16-bit range are brought inside it as every device conversion
    // of the core does: halved until inside, the direction kept.
    clsPolyline* ring = Line(42, {Px(10, 10), Px(50000, 20), Px(-40000, 40000)}, 1, true);
    ring->SetAreaID(7);
    clsPolyline* open = Line(43, {Px(1, 2), Px(3, 4)}, 1);
    Draw({ring, open});
    ASSERT_EQ(log().draws.size(), 2u);
    const DrawCall& first = log().draws[0];
    EXPECT_EQ(first.dataResult, S_OK);
    EXPECT_EQ(first.header.version, 256);
    EXPECT_EQ(first.header.size, static_cast<std::int32_t>(sizeof(clsRenderData)));
    EXPECT_EQ(first.header.stateType, CLSID_MapPolyline);
    EXPECT_EQ(first.header.areaID, 7);
    EXPECT_EQ(first.header.id, 42);
    EXPECT_EQ(first.header.timestamp, 0u);
    EXPECT_EQ(first.header.charSize, 32767);
    EXPECT_EQ(first.points, (std::vector<std::int32_t>{10, 10, 25000, 10, -20000, 20000}));
    EXPECT_EQ(first.closed, 1);
    const DrawCall& second = log().draws[1];
    EXPECT_EQ(second.header.id, 43);
    EXPECT_EQ(second.points, (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(second.closed, 0);

    // The left columns go into the property and the right ones are what the renderer receives.
    // Style codes are translated, for instance fill 1 to 3 and fill 3 to 5, while a thickness
    // passes through with its sign unless it is the solid hairline's 0.
    struct Case {
        std::uint16_t lineStyle, fillStyle;
        std::int16_t thickness;
        std::int32_t pen, fill, width;
    };
    const Case cases[] = {
        {0, PROPERTY_NO_FILL, 0, gdi::PS_SOLID, 0, 3},  // a solid hairline takes the default width
        {2, 1, 0, gdi::PS_DOT, 3, 0},
        {15, 7, -2, gdi::PS_NULL, 0x8000, -2},
        {6, 3, 4, 0xFFFF, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineStyle);
        // Prop takes the fill before the thickness and the line style last, which is not the order
        // of the struct.
        clsProperty property = renderdraw::Prop(0x123456, c.fillStyle, c.thickness, c.lineStyle);
        property.SetFillForeColor(0x00FF00);
        property.SetFillBackColor(0x808080);
        *open->GetOwnProperty(SET) = property;
        // The assignment has just overwritten the style; without it the line would not go to the
        // renderer and nothing would be noted.
        open->GetOwnProperty(SET)->SetStyle(1);
        // The references first and second point into this vector and must not be used from here
        // on.
        log().draws.clear();
        Draw({open});
        ASSERT_EQ(log().draws.size(), 1u);
        const clsRenderAttributes& a = log().draws[0].attributes;
        EXPECT_EQ(a.lineColour, property.GetColor());
        EXPECT_EQ(a.fillForeColour, property.GetFillForeColor());
        EXPECT_EQ(a.fillBackColour, property.GetFillBackColor());
        EXPECT_EQ(a.penStyle, c.pen);
        EXPECT_EQ(a.fillStyle, c.fill);
        EXPECT_EQ(a.lineThickness, c.width);
    }
}

TEST_F(ExternalRenderers, PolylinesAndTextsAnswerTheRenderFaceAndItsRefusals) {
    const clsDPoint points[2] = {Px(1, 1), Px(2, 2)};
    clsDrawnObject plain(6, 2, points);
    void* none = nullptr;
    EXPECT_EQ(GetObjectInterface(&plain, IID_IMapRenderObject, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    auto line = std::make_unique<clsPolyline>(1, 2, points, false);
    com::Ptr<IMapRenderObject> face;
    ASSERT_EQ(GetObjectInterface(line.get(), IID_IMapRenderObject, face.put_void()), S_OK);
    auto transform = com::make_object<clsRenderTransform>(clsTransform(1, 0, 0, 1, 0, 0));
    // A non-null start value that is never followed, so the null below must have been written by
    // the refused call.
    clsTrevastObjectState* record = reinterpret_cast<clsTrevastObjectState*>(&plain);
    EXPECT_EQ(face->GetRenderData(nullptr, &record), E_INVALIDARG);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(face->GetRenderData(transform.get(), nullptr), E_INVALIDARG);
    // Anything without the core face is refused.
    com::Ptr<IUnknown> foreign = com::Ptr<IUnknown>::query(renderer.GetRendererCollection(), IID_IUnknown);
    EXPECT_EQ(face->GetRenderData(foreign.get(), &record), E_FAIL);
    // The polyline lets go of the core face it asked for: the transform's count stays.
    const ULONG before = transform->ref_count();
    ASSERT_EQ(face->GetRenderData(transform.get(), &record), S_OK);
    EXPECT_EQ(transform->ref_count(), before);
    // The record starts with the common state header, so the cast reaches the polyline's own
    // fields behind it.
    EXPECT_EQ(reinterpret_cast<clsRenderData*>(record)->count, 2);

    // Once the polyline is removed its wrapper answers nothing.
    static_cast<clsPolylineWrapper*>(face.get())->OnNotify(NOTIFY_REMOVED, line.get(), nullptr);
    record = reinterpret_cast<clsTrevastObjectState*>(&plain);
    EXPECT_EQ(face->GetRenderData(transform.get(), &record), E_FAIL);
    EXPECT_EQ(record, nullptr);
}

TEST_F(ExternalRenderers, ATextsRenderRecordHoldsItsTextPositionAndDeviceFont) {
    ASSERT_EQ(Add("Test.Renderer", "", 1, 9), S_OK);
    struct Case {
        const char* name;
        // The box gives the device font its height and angle. The level one spans y 100 to 80,
        // hence height 20; the upright one spans x 50 to 35, hence 15, and its baseline runs from
        // y 150 up to 90, hence 900 tenths of a degree.
        std::vector<clsDPoint> box;  // insertion, then the corners bottom left, right, top right, left
        // A code and not a font weight: 0, 2 and 3 arrive as 400, 700 and 800.
        std::int32_t weight;
        std::uint8_t flags;
        std::int32_t x, y, height, escapement, lfWeight;
    };
    const Case cases[] = {
        {"level", {Px(20, 100), Px(20, 100), Px(80, 100), Px(80, 80), Px(20, 80)}, 0, 0, 20, 100, 20, 0, 400},
        // Turned a quarter anticlockwise on the screen: the baseline runs upwards.
        {"upwards", {Px(50, 150), Px(50, 150), Px(50, 90), Px(35, 90), Px(35, 150)}, 2, TEXT_ITALIC, 50, 150, 15,
         900, 700},
        {"bold weight code 3, underlined", {Px(5, 40), Px(5, 40), Px(45, 40), Px(45, 30), Px(5, 30)}, 3,
         TEXT_UNDERLINE | TEXT_STRIKEOUT, 5, 40, 10, 0, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsTextStyle style;
        style.fontSize = FONT_SIZE_SCALE;
        style.fontWeight = c.weight;
        // Held as 0 or 1, the form in which the font record is compared with them below.
        style.italic = (c.flags & TEXT_ITALIC) ? 1 : 0;
        style.underline = (c.flags & TEXT_UNDERLINE) ? 1 : 0;
        style.strikeout = (c.flags & TEXT_STRIKEOUT) ? 1 : 0;
        clsText text(3, 11, 5, c.box.data(), Rectangle(c.box.data(), 5), "Label", "", 0, style, 0.0, 0);
        OwnProperty(text, 0x00FF00, 2);
        log().draws.clear();
        Draw({&text});
        ASSERT_EQ(log().draws.size(), 1u);
        const DrawCall& call = log().draws[0];
        EXPECT_EQ(call.dataResult, S_OK);
        EXPECT_EQ(call.header.stateType, CLSID_MapText);
        EXPECT_EQ(call.header.size, static_cast<std::int32_t>(sizeof(clsTextRenderState)));
        EXPECT_EQ(call.header.areaID, 3);
        EXPECT_EQ(call.header.id, 11);
        EXPECT_EQ(call.text, "Label");
        EXPECT_EQ(call.x, c.x);
        EXPECT_EQ(call.y, c.y);
        EXPECT_EQ(call.font.lfHeight, c.height);
        EXPECT_EQ(call.font.lfEscapement, c.escapement);
        EXPECT_EQ(call.font.lfWeight, c.lfWeight);
        EXPECT_EQ(call.font.lfItalic, style.italic);
        EXPECT_EQ(call.font.lfUnderline, style.underline);
        EXPECT_EQ(call.font.lfStrikeOut, style.strikeout);
        EXPECT_STREQ(call.font.lfFaceName, text.GetFontName());
    }
    // The text's face answers the same refusals as the polyline's.
    clsText text(5, "T", Px(20, 100));
    com::Ptr<IMapRenderObject> face;
    ASSERT_EQ(GetObjectInterface(&text, IID_IMapRenderObject, face.put_void()), S_OK);
    clsTrevastObjectState* record = nullptr;
    EXPECT_EQ(face->GetRenderData(nullptr, &record), E_INVALIDARG);
    com::Ptr<IUnknown> foreign = com::Ptr<IUnknown>::query(renderer.GetRendererCollection(), IID_IUnknown);
    EXPECT_EQ(face->GetRenderData(foreign.get(), &record), E_FAIL);
    EXPECT_EQ(record, nullptr);
}

TEST_F(ExternalRenderers, TheMapViewHandsOutItsRenderersLateBound) {
    clsCoreView coreView;
    // NewMapView hands over a reference, so it is adopted and not counted again. The core view is
    // declared first and so outlives its map view.
    auto mapView = com::Ptr<IMapView>::adopt(NewMapView(&coreView));
    com::IDispatch* raw = nullptr;
    ASSERT_EQ(mapView->get_Renderers(&raw), S_OK);
    auto renderers = com::Ptr<com::IDispatch>::adopt(raw);
    ASSERT_EQ(mapView->get_Renderers(&raw), S_OK);
    // A second request gives the same object and not a new collection; it carries one more
    // reference, released next.
    EXPECT_EQ(raw, renderers.get());
    raw->Release();
    EXPECT_EQ(static_cast<void*>(renderers.get()),
              static_cast<com::IDispatch*>(coreView.GetRenderer()->GetRendererCollection()));

    com::Late script(mapView.get());
    com::Late list(script.get("Renderers"));
    using namespace std::string_view_literals;
    // Called by name, as a script would. The count that Add writes through its last argument comes
    // back as the result: 4, as the source says, and not the 9 styles asked for.
    EXPECT_EQ(list.call("Add", {com::Variant(u"test.renderer"sv), com::Variant(u"count=4"sv), com::Variant(1),
                                com::Variant(9)})
                  .lVal,
              4);
    EXPECT_EQ(list.get("Count").lVal, 1);
    EXPECT_TRUE(com::Late(list.call("Item", {com::Variant(0)})));
    // The E_FAIL of NewEnum reaches a late-bound caller as an exception.
    EXPECT_THROW(list.call("_NewEnum"), com::ComError);
    const platform::com::InterfaceDesc* desc = FindOrbelCoreInterface(IID_IDRenderers);
    ASSERT_NE(desc, nullptr);
    // An empty list of differences means that the collection's late-bound members agree with the
    // interface's description.
    EXPECT_TRUE(com::member_table_differences(clsRendererCollection::member_table(), *desc).empty());

    // Cuts the map view off from its view; the wrapper lives on and has to refuse instead of
    // reaching for it.
    SetMapViewTarget(mapView.get(), nullptr);
    EXPECT_EQ(mapView->get_Renderers(&raw), E_INVALID_OBJECT);
}

TEST_F(ExternalRenderers, ACollectionHeldByAClientOutlivesItsRendererAndLetsItsRenderersGo) {
    com::Ptr<IDRenderers> held;
    {
        clsMapRenderer owner(nullptr, nullptr);
        for (const char* source : {"a", "b"})
            ASSERT_EQ(AddTo(*owner.GetRendererCollection(), "Test.Renderer", source, 1, 2), S_OK);
        // Takes a reference of its own, and must do so before the block ends and the renderer
        // gives up its hold.
        held = com::Ptr<IDRenderers>::retain_raw(owner.GetRendererCollection());
    }
    std::int32_t count = 0;
    ASSERT_EQ(held->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    // Destroying the owner released no renderer, because the collection still holds both.
    EXPECT_EQ(log().live, 2);
    log().calls.clear();
    // The last reference to the collection; the renderers go with it, in the order they were
    // added.
    held.reset();
    EXPECT_EQ(log().live, 0);
    EXPECT_EQ(log().calls, (std::vector<std::string>{"1 Release", "2 Release"}));
}

}  // namespace renderer_ext_test
