// MapView's display members on the control's View in the offscreen host, driven late-bound as
// a script drives them: the magnifier and the transformation point, the pen mode, pictures,
// shape rendering, the display records, raster markup, the objects and ink the control's
// events lend, client data, refresh and the busy cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAFEATURES.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OARENDER.h"
#include "core/automation/OAVIEW.h"
#include "core/document/COREDOC.h"
#include "core/exchange/INK.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/view/BUSY.h"
#include "core/view/COREVIEW.h"
#include "core/view/RENDERER.h"
#include "core/view/SURFACE.h"
#include "core/view/tests/ocx_testing.h"
#include "core/view/tests/renderer_draw_testing.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/com/late.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/ini/ini.h"
#include "platform/window/host.h"
#include "platform/window/window.h"

namespace oaview_display_test {
namespace {

namespace com = platform::com;
namespace gdi = platform::gdi;
using com::Late;
using com::Ptr;
using com::Variant;
using viewtest::At;
using viewtest::Pixel;

// Event identifiers the sink handlers compare with, so that a handler passes over other events the
// control fires while it is installed.
constexpr com::DISPID NEW_UNDO = 8, SCRIBBLE = 20;
// The low byte of a GDI colour is red, so 0x0000FF is pure red and not blue.
constexpr gdi::Colour RED = 0x0000FF, WHITE = 0xFFFFFF;

// An object argument as a script passes it (VT_DISPATCH for a dual face, else VT_UNKNOWN).
Variant Object(IDispatch* object) {
    // adopt takes a reference over without adding one. The count is raised first, so the caller
    // keeps its own reference and the variant has one to release.
    object->AddRef();
    return Variant::adopt(object);
}
// The static type of the argument picks the overload, so callers cast to choose the variant type:
// RenderShape gets its property as IUnknown, MarkupRaster its features as IDispatch.
Variant Object(IUnknown* object) {
    object->AddRef();
    return Variant::adopt(object);
}

// The control's View, late-bound, on the millimetre control: pixel (x, y) is the map point
// (x, 100 - y) in interface units (millimetres).
class ViewDisplay : public ocxtest::AdvisedMillimetreControl {
protected:
    // The base goes first because the view is asked of the control it makes. The reference
    // get_View returns passes to mapView.
    void SetUp() override {
        ocxtest::AdvisedMillimetreControl::SetUp();
        IMapView* made = nullptr;
        ASSERT_EQ(control->get_View(&made), S_OK);
        mapView = Ptr<IMapView>::adopt(made);
        late = Late(static_cast<IDispatch*>(made));
    }
    // The busy depth is global state, not the fixture's, so what a test leaves open is unwound
    // here. The StartBusyManager test ends at depth 2, and without the loop a later test expecting
    // depth 1 would count from there.
    void TearDown() override {
        while (GetBusyState().busyDepth > 0) EndBusy();
        // Both holders of the view's face let go before the base class takes the control down.
        late = Late();
        mapView = {};
        ocxtest::AdvisedMillimetreControl::TearDown();
    }
    // Turns a late call into its HRESULT, S_OK when it succeeds, so that a refusal can be compared
    // instead of ending the test as an exception.
    HRESULT Failure(std::string_view name, std::initializer_list<Variant> args) const {
        return com::failure_of([&] { late.call(name, args); });
    }
    // An object variant with a null pointer counts, an empty variant does not: a member that
    // answered VT_EMPTY would fail the check.
    static bool IsNothing(const Variant& v) { return v.vt == com::VT_DISPATCH && !v.pdispVal; }
    // What a script passes for Nothing.
    static Variant Nothing() { return Variant::adopt(static_cast<IDispatch*>(nullptr)); }
    // Reads dblVal without looking at the variant's type, so it suits points whose coordinates
    // come back as doubles.
    static double X(const Variant& point) { return Late(point).get("X").dblVal; }
    static double Y(const Variant& point) { return Late(point).get("Y").dblVal; }

    Ptr<IMapView> mapView;
    Late late;
};

TEST_F(ViewDisplay, PenModeKeepsZeroToThreeAndStoresAnythingElseAsThree) {
    // A value outside 0 to 3 is not an error but becomes 3. The put of 1 stands just before 7, so
    // the 3 read after 7 must come from that put and cannot be left over from the {3, 3} case.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0}, {2, 2}, {3, 3}, {1, 1}, {7, 3}, {-1, 3}, {4, 3}};
    for (const auto& [put, stored] : cases) {
        late.put("PenMode", Variant(put));
        EXPECT_EQ(late.get("PenMode").lVal, stored) << put;
        EXPECT_EQ(view->GetPenMode(), stored) << put;
    }
}

TEST_F(ViewDisplay, TheMagnifierIsPlacedInMapUnitsAndTestedAtViewPoints) {
    late.put("Magnification", Variant(2.0));
    EXPECT_EQ(late.get("Magnification").dblVal, 2.0);
    // Map y runs upward while pixel y runs downward: map (40, 60) is pixel (40, 100 - 60) = (40,
    // 40), the place At(40, 40) gives in core units.
    late.call("MagnifyAt", {Variant(40.0), Variant(60.0)});
    EXPECT_EQ(late.get("MagnifierX").dblVal, 40.0);
    EXPECT_EQ(late.get("MagnifierY").dblVal, 60.0);
    EXPECT_EQ(view->GetMagnifierCentre().x, At(40, 40).x);
    EXPECT_EQ(view->GetMagnifierCentre().y, At(40, 40).y);
    // The magnifier is 150 pixels square round its centre, pixel (40, 40).
    const auto inside = [&](std::int32_t x, std::int32_t y) {
        return late.call("IsPointInMagnifier", {Variant(x), Variant(y)}).boolVal;
    };
    EXPECT_EQ(inside(40, 40), com::VARIANT_TRUE);
    // Half of 150 is 75, so the square covers -35 to 115 on both axes. (110, 90) is 70 and 50
    // pixels from the centre and lies inside; (180, 50) is 140 pixels across and lies outside.
    EXPECT_EQ(inside(110, 90), com::VARIANT_TRUE);
    EXPECT_EQ(inside(180, 50), com::VARIANT_FALSE);

    // At the pointer, which the magnifier then follows.
    const platform::win::POINT before = platform::win::cursorPos();
    platform::win::POINT screen{150, 20};
    // The injected position is in screen coordinates, while the test reasons in the control's
    // client pixels.
    platform::win::ClientToScreen(control->window(), &screen);
    platform::win::setInjectedCursorPos(screen);
    late.call("MagnifyAtPointer");
    platform::win::setInjectedCursorPos(before);
    // Client pixel (150, 20) is map (150, 100 - 20) = (150, 80).
    EXPECT_EQ(late.get("MagnifierX").dblVal, 150.0);
    EXPECT_EQ(late.get("MagnifierY").dblVal, 80.0);
    EXPECT_TRUE(view->GetMagnifierFollowsPointer());

    late.put("Magnification", Variant(0.0));
    // The point asked about is the magnifier's own centre, so False can come from nothing but the
    // magnification of 0.
    EXPECT_EQ(inside(150, 20), com::VARIANT_FALSE) << "switched off";
}

TEST_F(ViewDisplay, TheTransformationPointGoesWhereTheViewPointShowsAndStaysWithTheDocument) {
    // These arguments are view pixels, unlike those of MagnifyAt: pixel (30, 40) becomes map (30,
    // 60).
    late.call("SetTransformationPoint", {Variant(30), Variant(40)});
    clsDPoint held;
    // The result says whether the point is shown and the argument receives its place. After
    // HideTransformationPoint the result is false, though the script can still read the place.
    ASSERT_TRUE(doc->GetTransformationPoint(&held));
    EXPECT_EQ(held.x, At(30, 40).x);
    EXPECT_EQ(held.y, At(30, 40).y);
    Variant point = late.call("GetTransformationPoint");
    EXPECT_EQ(X(point), 30);
    EXPECT_EQ(Y(point), 60);

    // Shown with no point: the middle of the view's extent.
    late.call("ShowTransformationPoint");
    point = late.call("GetTransformationPoint");
    // The earlier point (30, 60) gives way to the middle of the 200 by 100 mm extent, which is
    // (100, 50).
    EXPECT_EQ(X(point), 100);
    EXPECT_EQ(Y(point), 50);
    // Hidden, the document keeps the point.
    late.call("HideTransformationPoint");
    EXPECT_FALSE(doc->GetTransformationPoint(nullptr));
    point = late.call("GetTransformationPoint");
    EXPECT_EQ(X(point), 100);
    EXPECT_EQ(Y(point), 50);

    // Inside the magnifier the point is where the magnifier shows it.
    late.put("Magnification", Variant(2.0));
    late.call("MagnifyAt", {Variant(100.0), Variant(50.0)});
    late.call("SetTransformationPoint", {Variant(120), Variant(50)});
    point = late.call("GetTransformationPoint");
    // ToMapAt goes through the magnifier and answers in core units, a thousand to the millimetre,
    // hence the division. Pixel (120, 50) is 20 pixels from the centre, well within the
    // magnifier's half width of 75.
    EXPECT_DOUBLE_EQ(X(point), view->ToMapAt(Pixel(120, 50)).x / 1000);
    // Rules out the plain view transform, by which pixel 120 would be 120 mm.
    EXPECT_NE(X(point), 120);
}

TEST_F(ViewDisplay, PictureBoundsSizesAndTheRenderSizeAreKeptByTheView) {
    late.call("SetPictureBounds", {Variant(10.0), Variant(20.0), Variant(30.0), Variant(-40.0)});
    const Rectangle& bounds = view->GetPictureBounds();
    // Interface millimetres are stored as core units, times 1000: 10.0 becomes 10000, and the
    // height of -40.0 becomes -40000 with its sign kept.
    EXPECT_EQ(bounds.MinX(), 10000);
    EXPECT_EQ(bounds.Width(), 30000);
    EXPECT_EQ(bounds.Height(), -40000) << "as given, not normalised";
    late.call("SetPictureSize", {Variant(40), Variant(24)});
    // The picture size shows in the bitmap the view makes from it. The handle belongs to the
    // caller, so the test deletes it after reading its dimensions.
    const gdi::Handle bitmap = view->MakeMapBitmap();
    gdi::BitmapInfo made;
    ASSERT_TRUE(gdi::GetObject(bitmap, made));
    EXPECT_EQ(made.bmWidth, 40);
    EXPECT_EQ(made.bmHeight, 24);
    gdi::DeleteObject(bitmap);
    late.put("MinRenderSize", Variant(7.25));
    EXPECT_EQ(late.get("MinRenderSize").dblVal, 7.25);
    EXPECT_EQ(view->GetMinRenderSize(), 7.25);

    auto* pin = new clsShape("Pin");
    pin->SetBounds(Rectangle(0, 0, 4000, 2000));
    // The shape goes into dictionary 2 alone, so that the lookups below can tell a wrong name from
    // a wrong dictionary.
    ASSERT_EQ(doc->GetShapeDictionary(2)->Add(pin), 0);
    // A lookup that finds nothing raises no error: the call succeeds and the view holds a null
    // shape, so the lambda returns the shape and not an HRESULT.
    const auto info = [&](const char* name, std::int32_t dictionary) {
        late.call("SetShapePictureInfo", {Variant(40), Variant(20), Variant(std::int16_t{2}), Variant(0x00FF00),
                                          Variant::from_utf8(name), Variant(dictionary)});
        return view->GetShapePictureShape();
    };
    EXPECT_EQ(info("Pin", 2), pin);
    // Runs after a lookup that succeeded, so null also shows that the previous shape is dropped
    // and not kept.
    EXPECT_EQ(info("Flag", 2), nullptr);
    EXPECT_EQ(info("Pin", 1), nullptr) << "looked up in the dictionary named";
}

TEST_F(ViewDisplay, RenderShapeDrawsInMapUnitsOnlyAndTakesOnlyThisEnginesProperties) {
    auto* dot = new clsBitmapShape("dot", renderdraw::Solid(RED, 3, 3), "");
    ASSERT_EQ(doc->GetShapeDictionary()->Add(dot), 0);
    gdi_testing::Canvas canvas(200, 100, WHITE);
    clsGdiSurface surface(canvas->handle());
    // With the view's own transform the canvas lines up with the view: map (60, 70), where the
    // shape is drawn, falls on pixel (60, 30).
    surface.Set(view->GetTransform().GetTransform());
    view->GetRenderer()->SetSurface(&surface);
    // Counts red pixels in the 20 by 20 window from (50, 20) to (69, 39), which surrounds pixel
    // (60, 30).
    const auto reds = [&] {
        int n = 0;
        for (int y = 20; y < 40; ++y)
            for (int x = 50; x < 70; ++x) n += canvas->GetPixel(x, y) == RED;
        return n;
    };
    const auto render = [&](bool mapUnits, const Variant& property) {
        return com::failure_of([&] {
            late.call("RenderShape", {Variant::from_utf8("dot"), Variant(60.0), Variant(70.0), Variant(1.0),
                                      Variant(0.0), Variant(mapUnits), property});
        });
    };
    clsProperty record;
    const Ptr<IMapProperty> property = Ptr<IMapProperty>::adopt(NewMapProperty(&record));
    const Ptr<IMapPoint> foreign = Ptr<IMapPoint>::adopt(NewMapPoint(clsDPoint(0, 0)));

    // The canvas is not cleared between calls, so the renders that must leave it white come before
    // the first one that may draw.
    EXPECT_EQ(render(false, Nothing()), S_OK);
    EXPECT_EQ(reds(), 0) << "MapUnits False draws nothing";
    // A point is an object of this engine but no property, so it is refused where Nothing and a
    // missing argument are accepted.
    EXPECT_EQ(render(true, Object(static_cast<IUnknown*>(foreign.get()))), E_FAIL);
    EXPECT_EQ(reds(), 0);
    EXPECT_EQ(render(true, Object(static_cast<IUnknown*>(property.get()))), S_OK);
    EXPECT_EQ(render(true, Variant::missing()), S_OK) << "Property left out";
    // Parts the wrapper from its record. The pointer accepted two calls earlier still names a
    // property object, yet it is now refused.
    DetachRenderService(property.get());
    EXPECT_EQ(render(true, Object(static_cast<IUnknown*>(property.get()))), E_FAIL) << "its record is gone";
    EXPECT_GT(reds(), 0) << "drawn round pixel (60, 30)";
    EXPECT_EQ(canvas->GetPixel(10, 10), WHITE);
    // The surface is a local, so the renderer must let go of it before this scope ends.
    view->GetRenderer()->SetSurface(nullptr);
}

TEST_F(ViewDisplay, RecordsOfNoSourceAreNothingAndTheDefaultAreaRecordIsArea2147483647) {
    const Ptr<IMapPoint> point = Ptr<IMapPoint>::adopt(NewMapPoint(clsDPoint(0, 0)));
    // Three ways to name no source: an unknown name, a number, and an object of the wrong kind.
    // The answer is Nothing and not an error.
    const Variant sources[] = {Variant::from_utf8("no such source"), Variant(1.5),
                               Object(static_cast<IDispatch*>(point.get()))};
    for (const Variant& source : sources) {
        SCOPED_TRACE(source.vt);
        EXPECT_TRUE(IsNothing(late.get("DatasourceProperty", {source})));
    }
    // AreaProperty below makes a record for a number it has not seen. A source that does not
    // resolve must leave the table as it was.
    EXPECT_EQ(view->GetDatasourcePropertyTable().GetCount(), 0) << "no record made";

    // Written under the number and read through DefaultAreaProperty, so both must reach one
    // record: a separate fresh record would read True.
    Late(late.get("AreaProperty", {Variant(std::int32_t{2147483647})})).put("Visible", Variant(false));
    EXPECT_EQ(Late(late.get("DefaultAreaProperty")).get("Visible").boolVal, com::VARIANT_FALSE);
    Late(late.get("AreaProperty", {Variant(std::int32_t{7})})).put("Visible", Variant(false));
    // The two records are 2147483647 and 7; reading the default added no third.
    EXPECT_EQ(view->GetAreaPropertyTable().GetCount(), 2);
    late.call("ClearAreaProperties");
    EXPECT_EQ(view->GetAreaPropertyTable().GetCount(), 0);
    EXPECT_EQ(Late(late.get("DefaultAreaProperty")).get("Visible").boolVal, com::VARIANT_TRUE) << "made afresh";
}

TEST_F(ViewDisplay, MarkupRasterTakesOnlyThisEnginesCollectionsAndRasters) {
    clsPolyline* line = AddLine({At(10, 10), At(50, 50)});
    auto* list = new clsFeatureList;
    list->Add(line);
    const Ptr<IMapFeatures> features = Ptr<IMapFeatures>::adopt(NewMapFeatures(list, true, MAPFEATURES_BY_REFERENCE));
    const Ptr<IMapPoint> point = Ptr<IMapPoint>::adopt(NewMapPoint(clsDPoint(0, 0)));
    // The line's face is a genuine feature of this engine, so it is refused further down for its
    // kind and not for being foreign.
    Ptr<IMapFeature> lineFace;
    ASSERT_EQ(HandOutMapFeature(line, lineFace.put()), S_OK);
    const auto markup = [&](const Variant& on, const Variant& raster) {
        return Failure("MarkupRaster", {on, Nothing(), raster});
    };
    const Variant collection = Object(static_cast<IDispatch*>(features.get()));
    EXPECT_EQ(markup(Object(static_cast<IDispatch*>(point.get())), Nothing()), E_FAIL);
    // Nothing is refused as the collection but accepted as the raster: the features are required,
    // the raster is optional.
    EXPECT_EQ(markup(Nothing(), Nothing()), E_FAIL);
    EXPECT_EQ(markup(collection, Object(static_cast<IDispatch*>(lineFace.get()))), E_FAIL) << "a line is no raster";
    EXPECT_EQ(markup(collection, Nothing()), S_OK) << "no raster under the features: nothing marked";
}

TEST_F(ViewDisplay, LongToObjectResolvesOnlyWhatTheRunningEventLent) {
    std::int32_t lent = 0;
    Variant during;
    // Runs inside FireNewUndo, while the number is on loan. That is why LongToObject is called
    // here and only its result is carried out.
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
        if (id != NEW_UNDO) return;
        lent = *ocxtest::Arg(params, 1).plVal;
        during = late.call("LongToObject", {Variant(lent)});
    };
    std::int32_t code = 0;
    control->FireNewUndo(code, &view->GetUndoManager());
    // The handler captures locals of this test by reference, so it is removed once the event has
    // been fired.
    sink.onEvent = nullptr;
    ASSERT_NE(lent, 0);
    ASSERT_EQ(during.vt, com::VT_DISPATCH);
    ASSERT_NE(during.pdispVal, nullptr);
    // The object outlasts the loan: it still answers after the event, when its number no longer
    // resolves.
    EXPECT_NO_THROW(Late(during).get("StackSize")) << "the undo manager the event handed out";

    EXPECT_EQ(Failure("LongToObject", {Variant(lent)}), E_INVALIDARG) << "withdrawn with the event";
    // A number that was never lent, even one that reads as a live object's address.
    const auto address = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(mapView.get()));
    // Where pointers are wider than 32 bits the address is cut to its low half. Whole or cut, it
    // was not lent, and the answer is an error code, not a lookup in memory.
    for (const std::int32_t forged : {0x12345, -1, address})
        EXPECT_EQ(Failure("LongToObject", {Variant(forged)}), E_INVALIDARG) << forged;
    // Zero is no error: it stands for Nothing and comes back as a null object.
    const Variant none = late.call("LongToObject", {Variant(std::int32_t{0})});
    EXPECT_TRUE(IsNothing(none));
}

// n screen pixels round a circle: an ink whose ring is a region.
void DrawLoop(clsStrokeInk& ink, int n) {
    // The circle has radius 30 round pixel (100, 50). With n = 24 the points are 15 degrees apart:
    // i = 0 gives (130, 50) and i = 6 gives (100, 80). The loop stops one step short of repeating
    // the first point.
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.141592653589793 * i / n;
        ink.AddPoint(100 + static_cast<int>(std::lround(30 * std::cos(a))),
                     50 + static_cast<int>(std::lround(30 * std::sin(a))));
    }
}

TEST_F(ViewDisplay, InkAndGesturesGoToTheControlThatOwnsTheView) {
    clsStrokeInk ink;
    DrawLoop(ink, 24);
    std::int32_t lent = 0;
    Variant region;
    // Starts as a failure, so the S_OK expected below proves that the handler ran.
    HRESULT polylines = E_UNEXPECTED;
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
        if (id != SCRIBBLE) return;
        lent = *ocxtest::Arg(params, 0).plVal;
        // The ink number is good for the length of the event, so both conversions are made inside
        // the handler.
        region = late.call("InkToRegion", {Variant(lent)});
        polylines = Failure("InkToPolylines", {Variant(lent), Variant(false)});
    };
    control->FireScribble(&ink);
    sink.onEvent = nullptr;
    ASSERT_EQ(region.vt, com::VT_DISPATCH);
    ASSERT_NE(region.pdispVal, nullptr);
    EXPECT_EQ(Late(region).get("IsEmpty").boolVal, com::VARIANT_FALSE);
    EXPECT_EQ(polylines, S_OK);

    // After the event the control refuses the number, and the view passes its answer on.
    EXPECT_EQ(Failure("InkToRegion", {Variant(lent)}), E_INVALIDARG);
    EXPECT_EQ(Failure("InkToPolylines", {Variant(lent), Variant(true)}), E_INVALIDARG);
    EXPECT_EQ(Failure("InkToSelectionLasso", {Variant(lent)}), E_INVALIDARG);
    // Gesture coordinates are 16-bit, hence iVal, and -1 means there is none.
    EXPECT_EQ(late.get("GestureX").iVal, -1) << "no gesture yet";
    EXPECT_EQ(late.get("GestureY").iVal, -1);
}

// A SAFEARRAY of Longs with lower bound 0, destroyed with the fixture.
struct LongArray {
    explicit LongArray(std::initializer_list<std::int32_t> values, com::VARTYPE vt = com::VT_I4)
        : array(com::SafeArrayCreateVector(vt, 0, static_cast<com::ULONG>(values.size()))) {
        com::LONG i = 0;
        for (std::int32_t v : values) {
            const double d = v;
            // SafeArrayPutElement copies as many bytes as the array's element type has. An array
            // of doubles therefore needs a pointer to a double; &v would offer 4 bytes where 8 are
            // read.
            com::SafeArrayPutElement(array, &i, vt == com::VT_R8 ? static_cast<const void*>(&d) : &v);
            ++i;
        }
    }
    ~LongArray() { com::SafeArrayDestroy(array); }
    // The handle as a script passes it: the descriptor's address as a number.
    Variant Handle() const { return Variant(static_cast<double>(reinterpret_cast<std::intptr_t>(array))); }
    SAFEARRAY* array;
};

TEST_F(ViewDisplay, ClientDataTakesTheCountedElementsOfAValidArrayAndEmptiesOtherwise) {
    const LongArray longs({5, 6, 7});
    const LongArray doubles({5, 6, 7}, com::VT_R8);
    // Reads the list back out of the view, since the member itself returns nothing to compare.
    const auto listed = [&] {
        std::vector<std::int32_t> out;
        const clsSortedList& list = view->GetClientDataList();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            std::int32_t value = 0;
            list.GetAt(i, &value);
            out.push_back(value);
        }
        return out;
    };
    struct Case {
        // A pointer, because a copied LongArray would destroy the same SAFEARRAY a second time.
        const LongArray* array;
        std::int16_t count;
        std::vector<std::int32_t> listed;
    };
    // The cases expected to empty the list come straight after one that fills it, so an empty
    // result shows that old data is dropped. A count of 10 over three elements is cut to three.
    const Case cases[] = {
        {&longs, 2, {5, 6}},  {&longs, 3, {5, 6, 7}}, {&longs, 10, {5, 6, 7}}, {&longs, 0, {}},
        {&longs, 1, {5}},     {&longs, 3, {5, 6, 7}}, {&longs, -1, {}},        {&longs, 3, {5, 6, 7}},
        {&doubles, 3, {}},  // 8-byte elements: not an array of Longs
    };
    for (const Case& c : cases) {
        // The address travels as a double, which holds whole numbers exactly up to 2^53.
        late.call("SetClientDataArray", {c.array->Handle(), Variant(c.count)});
        EXPECT_EQ(listed(), c.listed) << c.count;
    }
    // The last case left the list empty, so it is filled again before the null handle is tried.
    late.call("SetClientDataArray", {longs.Handle(), Variant(std::int16_t{3})});
    late.call("SetClientDataArray", {Variant(0.0), Variant(std::int16_t{3})});
    EXPECT_TRUE(listed().empty()) << "no array";
    // A handle of 0 means no array and empties the list. A negative or fractional number cannot be
    // an address and is an error.
    EXPECT_EQ(Failure("SetClientDataArray", {Variant(-8.0), Variant(std::int16_t{3})}), E_INVALIDARG);
    EXPECT_EQ(Failure("SetClientDataArray", {Variant(0.5), Variant(std::int16_t{3})}), E_INVALIDARG);
}

TEST_F(ViewDisplay, RefreshInvalidatesTheWholeViewAndUpdateNowPaintsItAtOnce) {
    // With a null rectangle GetUpdateRect just tells whether anything awaits painting; the false
    // leaves the background unerased.
    const auto pending = [&] { return platform::win::GetUpdateRect(view->GetWindow(), nullptr, false); };
    // Paints left over from set-up are worked off first, otherwise the area found later could not
    // be put down to Refresh.
    viewtest::Drain();
    ASSERT_FALSE(pending());
    late.call("Refresh");
    platform::win::RECT invalid{};
    ASSERT_TRUE(platform::win::GetUpdateRect(view->GetWindow(), &invalid, false));
    EXPECT_EQ(invalid.right - invalid.left, 200);
    EXPECT_EQ(invalid.bottom - invalid.top, 100);
    late.call("UpdateNow");
    EXPECT_FALSE(pending()) << "painted before the member returned";
}

TEST_F(ViewDisplay, StartBusyManagerReadsTheSettingsOfWinIniAndDeepensOnASecondCall) {
    late.call("StartBusyManager");
    EXPECT_EQ(GetBusyState().busyDepth, 1);
    EXPECT_EQ(GetBusyState().cursorTick, BUSY_DEFAULT_HOURGLASS_TIMER) << "the defaults";
    // Brings the depth back to 0, so the next call starts a new busy period and reads the changed
    // setting instead of nesting.
    EndBusy();

    WritePrivateProfileString("Trevast", "Hourglass", "0", nullptr);
    late.call("StartBusyManager");
    EXPECT_EQ(GetBusyState().busyDepth, 1);
    // The setting of 0 takes away the cursor's delay value and nothing more: the depth still rises
    // to 1 and the watcher still runs.
    EXPECT_EQ(GetBusyState().cursorTick, 0) << "the wait cursor switched off";
    EXPECT_TRUE(GetBusyState().watcherRunning);
    late.call("StartBusyManager");
    EXPECT_EQ(GetBusyState().busyDepth, 2);
}

// A view no control owns (the renderer's, say), and a MapView over no view.
TEST(ViewDisplayAlone, InkGesturesAndTheBusyCursorNeedAControlAndEveryMemberAView) {
    // A plain TEST has no fixture to prepare the application, so it is set up here before the view
    // is made.
    viewtest::QtApp();
    clsCoreView core;
    const Ptr<IMapView> own = Ptr<IMapView>::adopt(NewMapView(&core));
    const Late alone(static_cast<IDispatch*>(own.get()));
    const auto failure = [](const Late& on, std::string_view name, std::initializer_list<Variant> args) {
        return com::failure_of([&] { on.call(name, args); });
    };
    // The wrapper has a view but the view has no control, which gives E_FAIL; a wrapper without a
    // view gives E_INVALID_OBJECT further down.
    EXPECT_EQ(failure(alone, "InkToPolylines", {Variant(1), Variant(false)}), E_FAIL);
    EXPECT_EQ(failure(alone, "InkToSelectionLasso", {Variant(1)}), E_FAIL);
    EXPECT_EQ(failure(alone, "InkToRegion", {Variant(1)}), E_FAIL);
    EXPECT_EQ(com::failure_of([&] { alone.get("GestureX"); }), E_FAIL);
    EXPECT_EQ(com::failure_of([&] { alone.get("GestureY"); }), E_FAIL);
    EXPECT_EQ(failure(alone, "StartBusyManager", {}), E_FAIL);
    EXPECT_EQ(GetBusyState().busyDepth, 0) << "nothing started";

    const Ptr<IMapView> unbound = Ptr<IMapView>::adopt(NewMapView());
    const Late none(static_cast<IDispatch*>(unbound.get()));
    // StartBusyManager answers E_FAIL here too, unlike the calls in the table below, so it is
    // checked apart from them.
    EXPECT_EQ(failure(none, "StartBusyManager", {}), E_FAIL);
    EXPECT_EQ(GetBusyState().busyDepth, 0);
    struct Call {
        const char* name;
        std::vector<Variant> args;
    };
    // The arguments are ones a live view would take, such as 0 for LongToObject and a null array
    // handle, so the refusal is due to the absent view.
    const Call calls[] = {
        {"MagnifyAt", {Variant(1.0), Variant(2.0)}},
        {"IsPointInMagnifier", {Variant(1), Variant(2)}},
        {"SetTransformationPoint", {Variant(1), Variant(2)}},
        {"GetTransformationPoint", {}},
        {"SetPictureBounds", {Variant(1.0), Variant(2.0), Variant(3.0), Variant(4.0)}},
        {"ClearAreaProperties", {}},
        {"LongToObject", {Variant(std::int32_t{0})}},
        {"InkToRegion", {Variant(1)}},
        {"SetClientDataArray", {Variant(0.0), Variant(std::int16_t{1})}},
        {"Refresh", {}},
        {"UpdateNow", {}},
    };
    for (const Call& c : calls)
        EXPECT_EQ(com::failure_of([&] { none.call(c.name, c.args); }), E_INVALID_OBJECT) << c.name;
    // GestureX gave E_FAIL on the view without a control and gives E_INVALID_OBJECT here: the view
    // is checked before its control.
    for (const char* name : {"Magnification", "MagnifierX", "PenMode", "MinRenderSize", "GestureX", "Renderers"})
        EXPECT_EQ(com::failure_of([&] { none.get(name); }), E_INVALID_OBJECT) << name;
}

}  // namespace
}  // namespace oaview_display_test
