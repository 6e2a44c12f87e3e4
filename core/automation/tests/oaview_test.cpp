// MapView driven late-bound as scripts drive it, on the control's View in the offscreen host,
// where view pixel (x, y) is the map point (x mm, (100 - y) mm).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAVIEW.h"
#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_SNAP.h"
#include "core/document/SELECTN.h"
#include "core/view/COREVIEW.h"
#include "core/view/tests/ocx_testing.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/testing/com_testing.h"

namespace oaviewtest {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;
using namespace std::string_view_literals;

// An error variant holding DISP_E_PARAMNOTFOUND is how automation marks an optional argument that
// was left out.
Variant Missing() {
    Variant v;
    v.vt = com::VT_ERROR;
    v.scode = com::DISP_E_PARAMNOTFOUND;
    return v;
}

// The variant releases its object when it is destroyed, so a reference is added for it. A null
// pointer is allowed and makes the script's Nothing.
Variant Object(IDispatch* object) {
    Variant v;
    v.vt = com::VT_DISPATCH;
    v.pdispVal = object;
    if (object) object->AddRef();
    return v;
}

// Answers the document's interface identifier but is no document of this engine.
struct ForeignDocument final : com::fakes::StackDispatch {
    HRESULT QueryInterface(REFIID iid, void** out) override {
        // Claims the document's identifier but hands back a bare IDispatch. Code that took the
        // answer at its word and called IMapDocument methods on it would run past the interface,
        // so the engine has to recognise its own documents by some other means.
        if (out && iid == IID_IMapDocument) {
            *out = static_cast<IDispatch*>(this);
            // The caller releases what it is given. The document test checks at the end that the
            // count is back to 1.
            AddRef();
            return S_OK;
        }
        return StackDispatch::QueryInterface(iid, out);
    }
};

// Scripts go through script, and the tests check the results against view and doc from the base
// fixture. Face is the same view as a typed pointer, for the calls that need the interface itself.
class ViewMembers : public ocxtest::MillimetreControl {
protected:
    // A second property set beside the view's own, in which a line can be hidden although the view
    // shows it. The UseFlagsPS argument chooses whether hits are limited to it.
    static constexpr std::int32_t FLAGS_SET = 2;

    void SetUp() override {
        MillimetreControl::SetUp();
        // The set must be known to the document before AddShownLine asks for its current sequence.
        doc->RegisterPropertySet(FLAGS_SET);
        IMapView* made = nullptr;
        ASSERT_EQ(control->get_View(&made), S_OK);
        face = Ptr<IMapView>::adopt(made);
        script = Late(static_cast<IDispatch*>(face.get()));
    }
    void TearDown() override {
        // The script's hold and the typed pointer both go before the base class takes the control
        // down.
        script = Late();
        face = {};
        MillimetreControl::TearDown();
    }
    // A line shown and hitable in the view's set, and in the flags set as asked.
    clsPolyline* AddShownLine(const std::vector<clsDPoint>& points, bool inFlagsSet) {
        clsPolyline* line = NewLine(points);
        const std::int32_t sets[] = {FLAGS_SET, VIEW_SET};
        // Gives the line records for both sets, so that the loop can switch them separately.
        line->GetPropertyRef()->SetSize(2, sets);
        for (const std::int32_t set : sets) {
            clsProperty* property = line->GetProperties(set, doc->GetCurrentSequence(set));
            // On in the view's set whatever the caller asks; in the flags set it follows
            // inFlagsSet. Visible and hitable change together, so a line off in the flags set is
            // neither seen nor hit there.
            const bool on = set == VIEW_SET || inFlagsSet;
            property->SetVisible(on);
            property->SetHitable(on);
        }
        EXPECT_EQ(AddToDoc(*doc, *world, line), 0);
        return line;
    }
    // Reads the double straight from the variant without converting, so it is for properties that
    // answer a double; Long does the same for 32-bit results.
    double Get(const char* name) const { return script.get(name).dblVal; }
    std::int32_t Long(const char* name, std::initializer_list<Variant> args) const {
        return script.call(name, args).lVal;
    }
    // A document may have no active selection at all, which counts as nothing selected.
    std::int32_t Selected() const {
        const clsSelection* selection = doc->GetActiveSelection();
        return selection ? selection->GetCount() : 0;
    }
    std::int32_t Count(const Variant& features) const { return Late(features).get("Count").lVal; }

    Ptr<IMapView> face;
    Late script;
};

using viewtest::At;
using viewtest::Pixel;

TEST_F(ViewMembers, MapToViewTruncatesTowardZeroAndFromMapKeepsTheDoubles) {
    // Map millimetres that land on these view pixels.
    struct Case {
        double pixel;
        std::int32_t truncated;
    } cases[] = {{12.7, 12}, {-12.7, -12}, {3.9, 3}, {-3.9, -3}, {0.4, 0}, {-0.4, 0}, {199.99, 199}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel);
        // At turns the pixel into a core map point and ToInterfaceUnits turns that into
        // millimetres. Pixel 12.7 gives x = 12.7 but y = 100 - 12.7 = 87.3, and both must come
        // back as 12.
        const double x = ToInterfaceUnits(At(c.pixel, 0).x);
        const double y = ToInterfaceUnits(At(0, c.pixel).y);
        // Negative cases tell truncation from rounding down: -12.7 gives -12, not -13. The case
        // 199.99 tells it from rounding to nearest: 199, not 200.
        EXPECT_EQ(Long("FromMapX", {Variant(x)}), c.truncated);
        EXPECT_EQ(Long("FromMapY", {Variant(y)}), c.truncated);
        const Late point(script.call("FromMap", {Variant(x), Variant(y)}));
        // FromMap answers a point of doubles, so the fraction that FromMapX drops is still there.
        EXPECT_NEAR(point.get("X").dblVal, c.pixel, 1e-9);
        EXPECT_NEAR(point.get("Y").dblVal, c.pixel, 1e-9);
        // Sizes keep no sign.
        EXPECT_EQ(Long("FromMapW", {Variant(c.pixel)}), c.truncated < 0 ? -c.truncated : c.truncated);
        EXPECT_EQ(Long("FromMapH", {Variant(c.pixel)}), c.truncated < 0 ? -c.truncated : c.truncated);
    }
    // A position no Long holds is refused, not wrapped.
    EXPECT_EQ(com::failure_of([&] { script.call("FromMapX", {Variant(1e12)}); }), com::DISP_E_OVERFLOW);

    // View to map, in millimetres.
    EXPECT_DOUBLE_EQ(script.call("ToMapX", {Variant(std::int32_t{30})}).dblVal, 30);
    // Pixel y counts down from the top of the 100 mm view, so 30 is 100 - 30 = 70 mm.
    EXPECT_DOUBLE_EQ(script.call("ToMapY", {Variant(std::int32_t{30})}).dblVal, 70);
    // Sizes lose their sign in this direction as well: -7 pixels are 7 mm.
    EXPECT_DOUBLE_EQ(script.call("ToMapW", {Variant(std::int32_t{-7})}).dblVal, 7);
    EXPECT_DOUBLE_EQ(script.call("ToMapH", {Variant(std::int32_t{7})}).dblVal, 7);
    EXPECT_DOUBLE_EQ(script.call("HitWidthAtViewPt", {Variant(std::int32_t{5}), Variant(std::int32_t{5})}).dblVal,
                     ToInterfaceUnits(view->HitWidthAtViewPt(Pixel(5, 5)).Width()));
}

TEST_F(ViewMembers, OnlyTheAtFormsAndFromMapGoThroughTheMagnifier) {
    // Ten times finer round (100, 50): inside, a pixel is 0.1 mm.
    view->MagnifyAt(At(100, 50));
    view->SetMagnification(10);
    struct Case {
        std::int32_t x, y;
        double atX, atY;  // through the magnifier where the point lies in it
    } cases[] = {{110, 50, 101, 50}, {100, 40, 100, 51}, {20, 50, 20, 50}, {190, 90, 190, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const Variant x(c.x), y(c.y);
        // Pixel 110 is 10 from the centre, and 10 / 10 = 1 mm, so x is 101. Pixel y 40 is 10 above
        // the centre and gives 51. The points (20, 50) and (190, 90) are 80 and 90 pixels away,
        // beyond the magnifier's edge, and follow the plain transform.
        EXPECT_NEAR(script.call("ToMapXAt", {x, y}).dblVal, c.atX, 1e-9);
        EXPECT_NEAR(script.call("ToMapYAt", {x, y}).dblVal, c.atY, 1e-9);
        // These forms get one coordinate, which cannot tell whether a point lies in the magnifier,
        // so they use the view transform throughout.
        EXPECT_NEAR(script.call("ToMapX", {x}).dblVal, c.x, 1e-9);
        EXPECT_NEAR(script.call("ToMapY", {y}).dblVal, 100 - c.y, 1e-9);
    }
    // Map (101 mm, 50 mm) is shown at pixel 110 in the magnifier, 101 by the view transform.
    const Late inside(script.call("FromMap", {Variant(101.0), Variant(50.0)}));
    EXPECT_NEAR(inside.get("X").dblVal, 110, 1e-6);
    // Cut from 101.5. Through the magnifier it would have been 100 + 1.5 * 10 = 115.
    EXPECT_EQ(Long("FromMapX", {Variant(101.5)}), 101);
    const Late outside(script.call("FromMap", {Variant(30.5), Variant(80.0)}));
    // Map (30.5, 80) lies outside the magnifier, so FromMap falls back to the view transform:
    // pixel (30.5, 100 - 80).
    EXPECT_NEAR(outside.get("X").dblVal, 30.5, 1e-9);
    EXPECT_NEAR(outside.get("Y").dblVal, 20, 1e-9);
}

TEST_F(ViewMembers, IdentityIsOneNumberPerLiveView) {
    // The view is asked for a second time to show that the number belongs to the view and not to
    // the call that handed out its face.
    IMapView* second = nullptr;
    ASSERT_EQ(control->get_View(&second), S_OK);
    const Late again(Ptr<IDispatch>::adopt(second));
    const std::int32_t id = script.get("ID").lVal;
    EXPECT_NE(id, 0);
    EXPECT_EQ(again.get("ID").lVal, id);

    // Held by pointer so that the view can be destroyed while its wrapper is still in the script's
    // hands.
    auto other = std::make_unique<clsCoreView>();
    const Late otherScript(Ptr<IDispatch>::adopt(NewMapView(other.get())));
    const std::int32_t otherId = otherScript.get("ID").lVal;
    EXPECT_NE(otherId, id);
    // Gone with the view: its wrapper is an invalid object, and the number is not reused.
    other.reset();
    EXPECT_EQ(com::failure_of([&] { otherScript.get("ID"); }), E_INVALID_OBJECT);
    // The new view may land on memory the old one gave back, so a number made from the address
    // could repeat. This one must not.
    clsCoreView next;
    const std::int32_t nextId = LiveViewID(&next);
    EXPECT_NE(nextId, otherId);
    EXPECT_NE(nextId, id);

    // Error information for IMapView alone; the class identifier finds the object itself.
    Ptr<com::ISupportErrorInfo> info;
    ASSERT_EQ(face->QueryInterface(com::IID_ISupportErrorInfo, reinterpret_cast<void**>(info.put())), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IMapView), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(com::IID_IDispatch), S_FALSE);
}

TEST_F(ViewMembers, DocumentTakesOnlyALiveDocumentOfThisEngine) {
    const std::int32_t docId = Late(script.get("Document")).get("ID").lVal;
    auto point = Ptr<IMapPoint>::adopt(NewMapPoint(clsDPoint(1, 2)));
    ForeignDocument foreign;
    // The wrapper is made first and the document deleted after it, which leaves a genuine wrapper
    // with nothing behind it.
    clsCoreDoc* gone = new clsCoreDoc;
    auto goneFace = Ptr<IMapDocument>::adopt(NewMapDocument(gone));
    delete gone;
    struct Case {
        const char* what;
        IDispatch* object;
    } cases[] = {{"Nothing", nullptr},
                 {"a point", point.get()},
                 {"a foreign document", &foreign},
                 {"a document that is gone", goneFace.get()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refusal has to leave the view on its old document, so both are checked for each
        // object.
        EXPECT_EQ(com::failure_of([&] { script.put("Document", Object(c.object)); }), E_FAIL);
        EXPECT_EQ(view->GetDocument(), doc);
    }
    // The references taken while the object was being questioned have all been given back, on the
    // failing path too.
    EXPECT_EQ(foreign.refs, 1u);

    // Its own document again: kept, though the view is its only one.
    auto own = Ptr<IMapDocument>::adopt(NewMapDocument(doc));
    script.put("Document", Object(own.get()));
    EXPECT_EQ(view->GetDocument(), doc);
    // The same document number as at the start: assigning the view its own document did not
    // replace it.
    EXPECT_EQ(Late(script.get("Document")).get("ID").lVal, docId);
    EXPECT_TRUE(view->IsPrimaryView());

    // Another document is shown; a view of its own keeps each alive meanwhile.
    clsCoreView keepsFirst;
    // Without this second view the document would lose its only view when the script switches to
    // the other one.
    keepsFirst.SetDocument(doc);
    auto keepsSecond = std::make_unique<clsCoreView>();
    clsCoreDoc* second = new clsCoreDoc;
    keepsSecond->SetDocument(second);
    auto secondFace = Ptr<IMapDocument>::adopt(NewMapDocument(second));
    script.put("Document", Object(secondFace.get()));
    EXPECT_EQ(view->GetDocument(), second);
    script.put("Document", Object(own.get()));
    EXPECT_EQ(view->GetDocument(), doc);
    // The control's view is back on its first document, so this view can go and take its hold on
    // the second with it.
    keepsSecond.reset();
    // Lets go while the control's view still shows the document, which therefore stays for
    // TearDown.
    keepsFirst.SetDocument(nullptr);
}

TEST_F(ViewMembers, ExtentScaleAndCentre) {
    EXPECT_DOUBLE_EQ(Get("Left"), 0);
    EXPECT_DOUBLE_EQ(Get("Bottom"), 0);
    EXPECT_DOUBLE_EQ(Get("Width"), 200);
    EXPECT_DOUBLE_EQ(Get("Height"), 100);
    EXPECT_EQ(script.get("PropertySet").lVal, VIEW_SET);
    // Changed through the script and read from the view, then put back, since the rest of the test
    // is about the view's ordinary set.
    script.put("PropertySet", Variant(FLAGS_SET));
    EXPECT_EQ(view->GetPropertySet(), FLAGS_SET);
    script.put("PropertySet", Variant(VIEW_SET));

    // A zoom the core refuses still succeeds and changes nothing.
    const double zoom = Get("Zoom");
    // Zero, a value too small, and one too large in either sign. The put raises no error, so
    // reading Zoom back is the way to learn that nothing changed.
    for (const double refused : {0.0, 1e-31, -1e31, 1e31}) {
        SCOPED_TRACE(refused);
        script.put("Zoom", Variant(refused));
        EXPECT_EQ(Get("Zoom"), zoom);
    }
    script.put("Zoom", Variant(zoom * 2));
    EXPECT_DOUBLE_EQ(Get("Zoom"), zoom * 2);
    // A larger zoom shows more map: twice the value widens the extent from 200 to 400 mm.
    EXPECT_DOUBLE_EQ(Get("Width"), 400);
    script.put("Zoom", Variant(zoom));

    // PanTo goes through the view's undo manager, PanToWithoutUndo does not.
    const Late undo(script.get("Undo"));
    const std::int32_t serial = undo.get("Serial").lVal;
    script.call("PanToWithoutUndo", {Variant(50.0), Variant(50.0)});
    // The centre goes to x = 50 and the extent is 200 wide, so the left edge is 50 - 100 = -50.
    EXPECT_DOUBLE_EQ(Get("Left"), -50);
    EXPECT_EQ(undo.get("Serial").lVal, serial);
    script.call("PanTo", {Variant(150.0), Variant(50.0)});
    EXPECT_DOUBLE_EQ(Get("Left"), 50);
    // PanTo to x = 150 puts the left edge at 150 - 100 = 50 and adds a record, which moves the
    // serial; the pan before it left the serial alone.
    EXPECT_NE(undo.get("Serial").lVal, serial);
    EXPECT_EQ(undo.get("Tag").lVal, UNDO_PAN);
    undo.call("Undo");
    // Undo goes back to the place just before PanTo and not to 0, because the unrecorded pan
    // cannot be undone.
    EXPECT_DOUBLE_EQ(Get("Left"), -50);

    // The new centre to the whole pixel, a quarter millimetre.
    script.call("ZoomTo", {Variant(zoom / 4), Variant(100.0), Variant(50.0)});
    EXPECT_DOUBLE_EQ(Get("Zoom"), zoom / 4);
    // A quarter of the zoom shows 200 / 4 = 50 mm across 200 pixels, so one pixel is 0.25 mm,
    // which sets the tolerance.
    EXPECT_NEAR(Get("Left") + Get("Width") / 2, 100, 0.25);
    EXPECT_NEAR(Get("Bottom") + Get("Height") / 2, 50, 0.25);
    EXPECT_EQ(undo.get("Tag").lVal, UNDO_ZOOM);
}

TEST_F(ViewMembers, DrawingFlags) {
    // Double-buffering requests nest: it stays on until each True has its False.
    script.put("DoubleBuffer", Variant(true));
    script.put("DoubleBuffer", Variant(true));
    script.put("DoubleBuffer", Variant(false));
    // One False against two Trues leaves one request open.
    EXPECT_TRUE(script.get("DoubleBuffer").boolVal);
    script.put("DoubleBuffer", Variant(false));
    EXPECT_FALSE(script.get("DoubleBuffer").boolVal);

    // On comes first, so the test ends with the three flags off.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        script.put("ByteAlign", Variant(on));
        EXPECT_EQ(view->GetByteAlign(), on);
        // Compared through variant_bool because a true VARIANT_BOOL is -1, not 1.
        EXPECT_EQ(script.get("ByteAlign").boolVal, com::variant_bool(on));
        script.put("SelectionOnly", Variant(on));
        EXPECT_EQ(view->GetSelectionOnly(), on);
        EXPECT_EQ(script.get("SelectionOnly").boolVal, com::variant_bool(on));
        script.put("Backdrop", Variant(on));
        // The view keeps this flag as a number, and anything but 0 counts as on.
        EXPECT_EQ(view->GetOffscreen() != 0, on);
        EXPECT_EQ(script.get("Backdrop").boolVal, com::variant_bool(on));
    }

    // Paint takes any timeout, and answers S_OK even once the view is gone.
    for (const std::int32_t timeout : {-1, 0, 500}) EXPECT_NO_THROW(script.call("Paint", {Variant(timeout)}));
    auto unbound = Ptr<IMapView>::adopt(NewMapView());
    // Paint is the exception among members of a wrapper without a view: the ones in the last test
    // answer E_INVALID_OBJECT.
    EXPECT_EQ(unbound->Paint(0), S_OK);
}

TEST_F(ViewMembers, UseFlagsPSIsOneWhenMissingAndMustBeANumber) {
    // Only the first line is in the flags set.
    AddShownLine({At(40, 50), At(60, 50)}, true);
    // The two lines cross at pixel (50, 50) and both show in the view's set. A search limited to
    // the flags set finds 1, an unlimited one finds 2.
    AddShownLine({At(50, 40), At(50, 60)}, false);
    const Variant x(std::int32_t{50}), y(std::int32_t{50});
    // The rectangle runs from 30 to 70 on both axes and holds both lines whole, as they span 40 to
    // 60. The searches by touching and by containing must therefore agree.
    const Variant left(std::int32_t{30}), top(std::int32_t{30}), size(std::int32_t{40});
    struct Case {
        const char* what;
        // Kept as a variant because the type is part of the case: text that reads as a number
        // works, and any tested value other than zero means yes.
        Variant flag;
        std::int32_t found;
    } cases[] = {{"missing", Missing(), 1},
                 {"1", Variant(std::int32_t{1}), 1},
                 {"-1 as text", Variant(u"-1"sv), 1},
                 {"0", Variant(std::int16_t{0}), 2},
                 {"0.0", Variant(0.0), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Count(script.call("FeaturesAt", {x, y, c.flag})), c.found);
        EXPECT_EQ(Count(script.call("FeaturesIn", {left, top, size, size, c.flag})), c.found);
        EXPECT_EQ(Count(script.call("FeaturesIntersecting", {left, top, size, size, c.flag})), c.found);
        EXPECT_EQ(Count(script.call("FeaturesContained", {left, top, size, size, c.flag})), c.found);
        EXPECT_EQ(Long("SelectIn", {left, top, size, size, c.flag}), c.found);
        // SelectIn and SelectAt are compared by the number selected, so the selection is emptied
        // between them.
        script.call("DeselectAll");
        EXPECT_EQ(Long("SelectAt", {x, y, c.flag}), c.found);
        script.call("DeselectAll");
    }
    // An omitted argument reads as missing too.
    EXPECT_EQ(Count(script.call("FeaturesAt", {x, y})), 1);

    // A value that is no 16-bit number is refused by every member that reads it.
    for (const Variant& bad : {Variant(u"yes"sv), Variant(std::int32_t{70000})}) {
        const std::vector<std::pair<const char*, std::vector<Variant>>> calls = {
            {"TapAt", {x, y, bad}},
            {"SelectAt", {x, y, bad}},
            {"SelectIn", {left, top, size, size, bad}},
            {"FeaturesIn", {left, top, size, size, bad}},
            {"FeaturesContained", {left, top, size, size, bad}},
            {"FeaturesIntersecting", {left, top, size, size, bad}},
            {"FeaturesAt", {x, y, bad}},
            {"FeaturesNearTap", {Variant(std::int32_t{0}), bad}},
            {"SelectModObjAt", {x, y, bad}}};
        for (const auto& [name, args] : calls) {
            SCOPED_TRACE(name);
            EXPECT_EQ(com::failure_of([&] { script.call(name, args); }), E_FAIL);
        }
    }
    // The flag is read before anything is done: the refused TapAt left no tap, and the refused
    // selections selected nothing.
    EXPECT_EQ(doc->TapCount(), 0);
    EXPECT_EQ(Selected(), 0);
}

TEST_F(ViewMembers, SelectionAndHitsAtViewPoints) {
    // In the flags set as well, because calls below leave UseFlagsPS out, and it then counts as 1.
    AddShownLine({At(40, 50), At(60, 50)}, true);
    // Used for both coordinates: pixel (150, 150) is far from the line, which lies at y = 50.
    const Variant x(std::int32_t{50}), y(std::int32_t{50}), empty(std::int32_t{150});
    EXPECT_EQ(Long("SelectModObjAt", {empty, empty}), 0);
    EXPECT_EQ(Long("SelectAt", {x, y}), 1);
    EXPECT_NE(Long("IsSelectionHitAt", {x, y}), 0);
    EXPECT_EQ(Long("IsSelectionHitAt", {empty, empty}), 0);
    EXPECT_FALSE(script.call("IsTransformationPointHitAt", {x, y}).boolVal);
    EXPECT_EQ(Long("IsMarkerHitAt", {x, y}), 0);
    script.call("DeselectAll");
    EXPECT_EQ(Selected(), 0);

    // A tap by the line's end snaps to it; the line is found near the newest tap.
    doc->SetTapSnappingModes(snapVertex);
    // The tap is one pixel to the right of the line's end at 40, near enough to snap.
    EXPECT_EQ(script.call("TapAt", {Variant(std::int32_t{41}), y}).dblVal, 0.0);
    ASSERT_EQ(doc->TapCount(), 1);
    // Compared exactly, because a snapped tap takes the vertex itself: x is that of pixel 40, not
    // 41.
    EXPECT_EQ(doc->TapsRetrieve(0).x, At(40, 50).x);
    // Index 0 is the newest tap. The search depends on the tap placed above, so the order of these
    // steps matters.
    EXPECT_EQ(Count(script.call("FeaturesNearTap", {Variant(std::int32_t{0})})), 1);

    // A press on empty map drags nothing until it ends.
    EXPECT_EQ(Long("DragAt", {empty, empty}), clsCoreView::DRAG_NOTHING);
    script.call("EndDrag");
    EXPECT_FALSE(view->IsDragging());
}

TEST_F(ViewMembers, AViewThatIsGoneAnswersInvalidObject) {
    const Late unbound(Ptr<IDispatch>::adopt(NewMapView()));
    // Well-formed arguments, so that the error comes from the absent view and not from the values
    // passed.
    const Variant one(std::int32_t{1}), half(0.5);
    const std::vector<std::pair<const char*, std::vector<Variant>>> calls = {
        {"HitWidthAtViewPt", {one, one}}, {"ToMapX", {one}},         {"ToMapYAt", {one, one}},
        {"FromMapX", {half}},             {"FromMap", {half, half}}, {"FromMapH", {half}},
        {"ZoomTo", {half, half, half}},   {"PanTo", {half, half}},   {"PanToWithoutUndo", {half, half}},
        {"BlinkFeature", {one, one, one, one}}, {"TapAt", {one, one}}, {"SelectIn", {one, one, one, one}},
        {"FeaturesAt", {one, one}},       {"FeaturesNearTap", {one}}, {"IsSelectionHandlesHitAt", {one, one}},
        {"DeselectAll", {}},              {"DragAt", {one, one}},    {"EndDrag", {}}};
    for (const auto& [name, args] : calls) {
        SCOPED_TRACE(name);
        EXPECT_EQ(com::failure_of([&] { unbound.call(name, args); }), E_INVALID_OBJECT);
    }
    // Property reads go through get and not call, hence a list of their own.
    for (const char* name : {"ID", "Document", "Left", "Height", "PropertySet", "Zoom", "SelectionOnly", "Undo",
                             "DoubleBuffer", "ByteAlign", "Backdrop"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(com::failure_of([&] { unbound.get(name); }), E_INVALID_OBJECT);
    }
    // A live document of this engine, which a bound view accepts. E_INVALID_OBJECT instead of
    // E_FAIL shows that the fault lies with the view and not with the argument.
    auto own = Ptr<IMapDocument>::adopt(NewMapDocument(doc));
    EXPECT_EQ(com::failure_of([&] { unbound.put("Document", Object(own.get())); }), E_INVALID_OBJECT);
    // On a live view a put of Zoom succeeds even when the value is refused; without a view it is
    // an error.
    EXPECT_EQ(com::failure_of([&] { unbound.put("Zoom", Variant(2.0)); }), E_INVALID_OBJECT);
}

}  // namespace
}  // namespace oaviewtest
