// The MapMarkerProperty a view hands out for one of its marker groups: what each put stores
// in the view's record, which puts redraw the view, how scales map to the steps of the scale
// table, and what is left once the view is gone.
#include "core/automation/OAMARKPROP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>

#include "core/automation/OABASE.h"
#include "core/automation/OARENDER.h"
#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/storage/MARKSTG.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace oamarkprop_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

// The group a test uses when it names none. It starts out visible, unlike 255, and the tests that
// need a second group take 6 or 7.
constexpr std::int16_t GROUP = 5;

std::string Text(const Variant& v) { return com::bstr_to_utf8(v.bstrVal); }

// A view on a window over the current document, whose marker shapes are "Pin" (4 x 2 mm)
// and "Flag" (1 x 5 mm); the view's marker redraws are counted.
class MarkerGroups : public ::testing::Test {
protected:
    // The counter is hooked up only once window and document are set. Tests still compare redraws
    // with a value read just before each put, so earlier notifications do not matter.
    void SetUp() override {
        viewtest::QtApp();
        doc = new clsCoreDoc;
        previous = GetCoreApp()->SetDoc(doc);
        for (const auto& [name, w, h] : {std::tuple{"Pin", 4000.0, 2000.0}, std::tuple{"Flag", 1000.0, 5000.0}}) {
            auto* shape = new clsShape(name);
            shape->SetBounds(Rectangle(0, 0, w, h));
            ASSERT_EQ(doc->GetShapeDictionary(2)->Add(shape), 0);
        }
        view = std::make_unique<clsCoreView>();
        view->SetWindow(viewtest::BareWindow(200, 100));
        view->SetDocument(doc);
        view->AddHandler(&redraws, [](std::int32_t code, void*, void*, void* context, bool*) {
            if (code == NOTIFY_MARKERS_CHANGED) ++*static_cast<int*>(context);
        });
        mapView = Ptr<IMapView>::adopt(NewMapView(view.get()));
        viewtest::Drain();
    }
    void TearDown() override {
        DestroyView();
        GetCoreApp()->SetDoc(previous);
        viewtest::Drain();
    }
    // The document goes with its last view.
    void DestroyView() {
        // A test may have destroyed the view itself, and TearDown also runs when SetUp stopped at
        // an assertion before making one.
        if (!view) return;
        view->RemoveHandler(&redraws);
        view.reset();
    }

    // Fetches the property late-bound, with a new call each time. The type check alone also passes
    // for a group out of range, which answers VT_DISPATCH with a null pointer.
    Late Group(std::int16_t group = GROUP) const {
        const Variant object = Late(mapView.get()).get("MarkerGroupProperty", {Variant(group)});
        EXPECT_EQ(object.vt, com::VT_DISPATCH);
        return Late(object);
    }
    // Goes past the automation object to the view's own record, to check what a put stored. Needs
    // a live view and a group that has a record.
    clsMarkerProperty& Record(std::int16_t group = GROUP) const { return *view->GetMarkerGroupRecord(group); }
    std::string RecordShape() const { return Record().Shape ? Record().Shape->GetNameRef() : "(none)"; }

    // Not owned by the fixture: once the view has it, the view's end takes it along, so it must
    // not be deleted here.
    clsCoreDoc* doc = nullptr;
    clsCoreDoc* previous = nullptr;
    std::unique_ptr<clsCoreView> view;
    Ptr<IMapView> mapView;
    int redraws = 0;
};

TEST_F(MarkerGroups, ShapePutsLookTheNameUpAndRedrawOnlyAVisibleGroupThatChanged) {
    // The rows share one record, so each starts from the shape the row before left. The second Pin
    // finds Pin already there, and the empty name finds no shape left to drop after Nothing;
    // neither redraws.
    const struct Case {
        const char* put;
        bool visible;
        const char* stored;
        bool redraws;
    } cases[] = {
        {"Pin", true, "Pin", true},
        {"Pin", true, "Pin", false},
        {"Flag", true, "Flag", true},
        {"Nothing", true, "(none)", true},  // an unknown name drops the old shape
        {"", true, "(none)", false},
        {"Pin", false, "Pin", false},
        {"Nothing", false, "(none)", false},
    };
    Late group = Group();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.put) + (c.visible ? " visible" : " hidden"));
        Record().SetVisible(c.visible);
        const int before = redraws;
        group.put("Shape", Variant::from_utf8(c.put));
        EXPECT_EQ(RecordShape(), c.stored);
        EXPECT_EQ(Text(group.get("Shape")), Record().Shape ? c.stored : "");
        EXPECT_EQ(redraws - before, c.redraws ? 1 : 0);
    }
    // The largest marker follows the visible groups' shapes.
    Record().SetVisible(true);
    group.put("Shape", Variant::from_utf8("Flag"));
    Group(7).put("Shape", Variant::from_utf8("Pin"));
    // Width and height are maximised separately: Flag is 1000 x 5000 and Pin 4000 x 2000, so 4000
    // x 5000 matches neither shape.
    EXPECT_EQ(view->GetMaxMarkerSize().Width(), 4000);
    EXPECT_EQ(view->GetMaxMarkerSize().Height(), 5000);
}

TEST_F(MarkerGroups, VisibleRedrawsOnlyOnAChangeAndHitableNever) {
    Late group = Group();
    ASSERT_EQ(group.get("Visible").boolVal, -1) << "a new record shows";
    ASSERT_EQ(group.get("Hitable").boolVal, 0);
    // VARIANT_BOOL's true is -1; 5 stands for another nonzero value a client may pass, which has
    // to set the flag and read back as -1.
    Variant odd(true);
    odd.boolVal = 5;
    // The flags column is the whole FlagWord after each put, so the rows build on one another:
    // Hitable is set while the group is hidden, survives Visible coming back, and is then cleared,
    // leaving MARKER_VISIBLE alone.
    const struct Case {
        const char* member;
        Variant put;
        std::uint16_t flags;
        int redraws;
    } cases[] = {
        {"Visible", Variant(true), MARKER_VISIBLE, 0},
        {"Visible", odd, MARKER_VISIBLE, 0},
        {"Visible", Variant(false), 0, 1},
        {"Visible", Variant(false), 0, 0},
        {"Hitable", odd, MARKER_HITABLE, 0},
        {"Hitable", Variant(true), MARKER_HITABLE, 0},
        {"Visible", Variant(true), MARKER_VISIBLE | MARKER_HITABLE, 1},
        {"Hitable", Variant(false), MARKER_VISIBLE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const int before = redraws;
        group.put(c.member, c.put);
        EXPECT_EQ(Record().FlagWord, c.flags);
        EXPECT_EQ(group.get(c.member).boolVal, c.put.boolVal ? -1 : 0);
        EXPECT_EQ(redraws - before, c.redraws);
    }
}

TEST_F(MarkerGroups, ScalesAreStoredAsStepsOfTheScaleTable) {
    // 1250 is a step; 1275 lies between 1250 and 1300; 0.0004 is 1:2500.
    const std::int32_t between = GetVisScale(GetVisScaleIndex(1275));
    // 1275 is equally far from both neighbours, so the test takes whichever step the table
    // functions choose and then holds the property to the same one.
    ASSERT_TRUE(between == 1250 || between == 1300) << between;
    const double largest = GetVisScale(255);
    // The sign is dropped, a value below one is read as a ratio (1 / 0.0004 = 2500), and zero, NaN
    // and 1e-12 come back as 0.
    const struct Case {
        double put, read;
    } cases[] = {
        {1250, 1250},    {1275, static_cast<double>(between)},
        {-1250, 1250},   {0.0004, 2500},
        {0, 0},          {1e-12, 0},
        {1e12, largest}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    Late group = Group();
    for (const char* member : {"MinScale", "MaxScale"}) {
        const bool low = std::string(member) == "MinScale";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(member) + " " + std::to_string(c.put));
            // ScaleWord packs two table indexes, MinScale in the low byte and MaxScale in the high
            // one. Filling only the neighbour's byte with 0xAB shows whether a put spills over
            // into it.
            Record().ScaleWord = low ? 0xAB00 : 0x00AB;  // the other byte stays
            const int before = redraws;
            group.put(member, Variant(c.put));
            EXPECT_EQ(group.get(member).dblVal, c.read);
            const std::uint16_t word = Record().ScaleWord;
            EXPECT_EQ(low ? word >> 8 : word & 0xFF, 0xAB);
            EXPECT_EQ(GetVisScale(low ? word & 0xFF : word >> 8), c.read);
            // Unlike Shape and Visible, a scale put on a visible group redraws each time here,
            // including the puts that read back as 0.
            EXPECT_EQ(redraws - before, 1);
        }
    }
    // A hidden group takes its scales without a redraw.
    Record().SetVisible(false);
    const int before = redraws;
    group.put("MinScale", Variant(5000.0));
    group.put("MaxScale", Variant(50000.0));
    EXPECT_EQ(group.get("MinScale").dblVal, 5000);
    EXPECT_EQ(group.get("MaxScale").dblVal, 50000);
    EXPECT_EQ(redraws, before);
}

// EncodeScale gives the rounded scale from one upwards and the rounded reciprocal below one, so
// 0.25 and 4 would both be stored as 4. Values too large are held at 0x7FFFFFFF; 1e-9 is small
// enough to give 0, while 2e-9 still gives 500000000.
TEST(ScaleEncoding, WholeNumbersAndReciprocals) {
    const struct {
        double scale;
        std::int32_t stored;
    } encodings[] = {
        {2500, 2500},        {-2500, 2500},  {2500.5, 2501}, {2499.4, 2499}, {1, 1},
        {0.5, 2},            {1 / 3.0, 3},       {-0.25, 4},     {1e-9, 0},      {2e-9, 500000000},
        {0, 0},              {1e300, 0x7FFFFFFF}, {std::numeric_limits<double>::infinity(), 0x7FFFFFFF},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : encodings) EXPECT_EQ(EncodeScale(c.scale), c.stored) << c.scale;
    EXPECT_EQ(DecodeScale(2500), 2500.0);
    EXPECT_EQ(DecodeScale(0), 0.0);
    // A negative stored value is the reciprocal form: -4 is 1/4. EncodeScale gives 4, not -4, for
    // -0.25 above, so the two do not undo each other below one.
    EXPECT_EQ(DecodeScale(-4), 0.25);
}

TEST_F(MarkerGroups, ObjectsOverOneGroupAgreeAndGroupsAreApart) {
    Late first = Group(), second = Group(), other = Group(6);
    first.put("Shape", Variant::from_utf8("Pin"));
    second.put("MinScale", Variant(1250.0));
    other.put("Hitable", Variant(true));
    EXPECT_EQ(Text(second.get("Shape")), "Pin");
    EXPECT_EQ(first.get("MinScale").dblVal, 1250);
    EXPECT_EQ(first.get("Hitable").boolVal, 0);
    EXPECT_EQ(Text(other.get("Shape")), "");

    // A group outside the 256 is Nothing; the last one is there.
    for (const std::int16_t group : {std::int16_t{-1}, std::int16_t{256}, std::int16_t{32767}, std::int16_t{-32768}}) {
        SCOPED_TRACE(group);
        // Cut down to a byte, these numbers would land on real groups: -1 and 32767 on 255, 256
        // and -32768 on 0. The range therefore has to be tested on the full 16 bits.
        const Variant none = Late(mapView.get()).get("MarkerGroupProperty", {Variant(group)});
        EXPECT_EQ(none.vt, com::VT_DISPATCH);
        EXPECT_EQ(none.pdispVal, nullptr);
    }
    EXPECT_EQ(Group(255).get("Visible").boolVal, 0) << "the points of interest, hidden";
}

TEST_F(MarkerGroups, AGroupsShapeOutlivesTheDictionaryItCameFrom) {
    Late group = Group();
    group.put("Shape", Variant::from_utf8("Pin"));
    // The view moves to another document; the first goes with its last view, and its marker
    // shapes with it, but not the one the group holds.
    auto* next = new clsCoreDoc;
    GetCoreApp()->SetDoc(next);
    view->SetDocument(next);
    // The first document is gone once the view has let go of it, so the fixture's pointer must
    // move on.
    doc = next;
    EXPECT_EQ(Text(group.get("Shape")), "Pin");
    view->SetMarkerGroupProperty();
    EXPECT_EQ(view->GetMaxMarkerSize().Width(), 4000);
    // Let go of, it goes: nothing else holds it.
    group.put("Shape", Variant::from_utf8("Nothing"));
    EXPECT_EQ(Record().Shape, nullptr);
}

TEST_F(MarkerGroups, ObjectsKeptPastTheirViewAreInvalid) {
    Ptr<IMapMarkerProperty> group;
    ASSERT_EQ(mapView->get_MarkerGroupProperty(GROUP, group.put()), S_OK);
    // retain_raw takes a reference of its own, so group and late each release one; adopting here
    // would release the same reference twice.
    const Late late(Ptr<IDispatch>::retain_raw(group.get()));
    DestroyView();

    BSTR name = nullptr;
    VARIANT_BOOL flag = 0;
    double scale = 0;
    EXPECT_EQ(group->get_Shape(&name), E_INVALID_OBJECT);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(group->put_Shape(nullptr), E_INVALID_OBJECT);
    EXPECT_EQ(group->put_Visible(0), E_INVALID_OBJECT);
    EXPECT_EQ(group->get_Hitable(&flag), E_INVALID_OBJECT);
    EXPECT_EQ(group->put_MaxScale(1250), E_INVALID_OBJECT);
    EXPECT_EQ(group->get_MinScale(&scale), E_INVALID_OBJECT);
    try {
        late.get("Visible");
        ADD_FAILURE() << "no failure";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.hr(), E_INVALID_OBJECT);
        EXPECT_EQ(e.description(), "Invalid object");
    }
    // The MapView a host kept answers as detached.
    Ptr<IMapMarkerProperty> none;
    EXPECT_EQ(mapView->get_MarkerGroupProperty(GROUP, none.put()), E_INVALID_OBJECT);

    // Starts false, so a class missing from the type library fails the test just as a creatable
    // one does.
    bool described = false;
    for (const com::CoClassDesc& coclass : OrbelCoreTypeLib().coclasses)
        if (std::string(coclass.name) == "MapMarkerProperty") described = !coclass.creatable;
    EXPECT_TRUE(described);
    EXPECT_NE(FindOrbelCoreInterface(IID_IMapMarkerProperty), nullptr);
}

}  // namespace
}  // namespace oamarkprop_test
