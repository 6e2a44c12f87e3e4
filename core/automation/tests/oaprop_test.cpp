// The objects over a view's display records of areas and data sources, and the MapView
// members that hand them out: what a put stores in the view, which puts redraw the view, how
// objects over one record agree, and what is left once the view is gone.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OAAREAPROP.h"
#include "core/automation/OABASE.h"
#include "core/automation/OARENDER.h"
#include "core/automation/OASRCPROP.h"
#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/storage/DATASRC.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/ui/prompter.h"

namespace {

namespace com = platform::com;
namespace win = platform::win;
namespace ui = platform::ui;
using com::Late;
using com::Ptr;
using com::Variant;

constexpr std::uint16_t ROADS = 3;

template <class T>
Ptr<T> Adopt(T* object) {
    return Ptr<T>::adopt(object);
}

// A VT_BOOL holding a value other than the two canonical ones, as a careless client sends.
Variant OddBool(VARIANT_BOOL value) {
    // The bool constructor sets the type tag, and writing boolVal afterwards leaves VT_BOOL in
    // place, so 5 or 2 arrives as a boolean that is neither 0 nor -1.
    Variant v(true);
    v.boolVal = value;
    return v;
}

// Flattens a record so that one EXPECT_EQ compares the listed fields together and prints them all
// on a mismatch. The expected lists in the tests must follow this order.
std::vector<int> Fields(const clsAreaProperty& r) { return {r.MinScale, r.MaxScale, r.Visible, r.Active}; }
std::vector<int> Fields(const clsDatasourceProperty& r) {
    return {r.MinScale, r.MaxScale, r.Reserved, r.Priority, r.Visible, r.Active, static_cast<int>(r.OverrideMask)};
}

// A view on a window over the current document, which has the data source "Roads" (ID 3),
// and the view's MapView.
class ViewRecordObjects : public ::testing::Test {
protected:
    // The document is made current before the source and the view are created, and SetDoc returns
    // the one it displaced for TearDown to put back. A failed ASSERT in here skips the test body
    // but not TearDown, which then finds no view.
    void SetUp() override {
        viewtest::QtApp();
        doc = new clsCoreDoc;
        previous = GetCoreApp()->SetDoc(doc);
        clsDatasource* roads = doc->CreateDatasource("Roads");
        ASSERT_TRUE(roads->SetSourceID(ROADS));
        view = std::make_unique<clsCoreView>();
        view->SetWindow(viewtest::BareWindow(200, 100));
        view->SetDocument(doc);
        mapView = Adopt(NewMapView(view.get()));
        viewtest::Drain();
    }
    // Also runs after tests that have already destroyed the view, which DestroyView allows.
    // Nothing here touches doc, since it may be gone by then.
    void TearDown() override {
        DestroyView();
        GetCoreApp()->SetDoc(previous);
        viewtest::Drain();
    }
    // The document goes with its last view; it reports the source record it still lists.
    void DestroyView() {
        if (!view) return;
        // The prompter has to be in place before the reset, because the report comes up while the
        // view and its document are being destroyed.
        ui::ScopedScriptedPrompter prompter;
        prompter->expect(ui::IDOK, "Registered connections");
        view.reset();
    }

    // retain_raw takes a reference of its own for the Late, so its release leaves the one held by
    // mapView intact. Calls through it go by member name, as a script's do.
    Late ViewLate() const { return Late(Ptr<IDispatch>::retain_raw(mapView.get())); }
    Late AreaRecord(std::int32_t areaID) const { return Late(ViewLate().get("AreaProperty", {Variant(areaID)})); }
    Late RoadsRecord() const { return Late(ViewLate().get("DatasourceProperty", {Variant::from_utf8("Roads")})); }

    // Whether anything of the window waits to be painted; the loop is drained first by Settle.
    bool Invalid() const {
        win::RECT r{};
        return win::GetUpdateRect(view->GetWindow(), &r, false);
    }
    // An ASSERT in a helper leaves just the helper: a window that stays dirty is reported, but the
    // calling test goes on.
    void Settle() {
        viewtest::Drain();
        ASSERT_FALSE(Invalid());
    }

    clsCoreDoc* doc = nullptr;
    clsCoreDoc* previous = nullptr;
    std::unique_ptr<clsCoreView> view;
    Ptr<IMapView> mapView;
};

}  // namespace

// Each row works on an area of its own, 101 to 106, so the expected record is the defaults {0, 0,
// 1, 1} with one field changed: -5000 put to MinScale gives {-5000, 0, 1, 1}. A boolean is
// normalized on the way in and out: 5 is stored as 1 and read back as -1.
TEST_F(ViewRecordObjects, AreaPutsStoreOneFieldOverTheDefaultsAndOnlyVisibleRedraws) {
    struct Case {
        const char* member;
        Variant value;
        std::int32_t read;
        std::vector<int> record;  // min, max, visible, active
        bool redraws;
    } cases[] = {
        {"Visible", OddBool(5), -1, {0, 0, 1, 1}, true},
        {"Visible", Variant(false), 0, {0, 0, 0, 1}, true},
        {"Active", Variant(false), 0, {0, 0, 1, 0}, false},
        {"Active", OddBool(2), -1, {0, 0, 1, 1}, false},
        {"MinScale", Variant(std::int32_t{-5000}), -5000, {-5000, 0, 1, 1}, false},
        {"MaxScale", Variant(std::int32_t{0x7FFFFFFF}), 0x7FFFFFFF, {0, 0x7FFFFFFF, 1, 1}, false},
    };
    std::int32_t areaID = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " of area " + std::to_string(areaID));
        // The object is fetched before the window settles, so any painting the fetch may cause is
        // not counted against the put.
        Late record = AreaRecord(++areaID);
        Settle();
        record.put(c.member, c.value);
        EXPECT_EQ(Invalid(), c.redraws);
        EXPECT_EQ(record.get(c.member).vt, c.value.vt);
        EXPECT_EQ(c.value.vt == com::VT_BOOL ? record.get(c.member).boolVal : record.get(c.member).lVal, c.read);
        clsAreaProperty stored;
        // Sevens fill the fallback so that a lookup which merely echoed its argument would show 7
        // where the record holds 0 or 1.
        stored.Visible = stored.Active = 7;
        EXPECT_EQ(Fields(*view->FindAreaProperty(&stored, areaID)), c.record);
    }
    // A minimum above the maximum is stored as given.
    Late record = AreaRecord(7);
    record.put("MinScale", Variant(std::int32_t{9000}));
    record.put("MaxScale", Variant(std::int32_t{10}));
    clsAreaProperty stored;
    EXPECT_EQ(Fields(*view->FindAreaProperty(&stored, 7)), (std::vector<int>{9000, 10, 1, 1}));
}

// Every row starts from a record of zeros with Reserved at 77, and the put must change its own
// field and leave the 77 alone. OverrideMask is cut to the bits in 0x60380: all ones come back as
// 0x60380, and 0x80 | 0x2 | 0x400 comes back as 0x80 because the other two lie outside it.
TEST_F(ViewRecordObjects, SourcePutsStoreOneFieldAndKeepOnlyTheSourceOverrideBits) {
    struct Case {
        const char* member;
        Variant value;
        std::int32_t read;
        std::vector<int> record;  // min, max, untouched word, priority, visible, active, mask
        bool redraws;
    } cases[] = {
        {"Visible", OddBool(5), -1, {0, 0, 77, 0, 1, 0, 0}, true},
        {"Visible", Variant(false), 0, {0, 0, 77, 0, 0, 0, 0}, true},
        {"Active", Variant(true), -1, {0, 0, 77, 0, 0, 1, 0}, false},
        {"MinScale", Variant(std::int32_t{2500}), 2500, {2500, 0, 77, 0, 0, 0, 0}, false},
        {"MaxScale", Variant(std::int32_t{-1}), -1, {0, -1, 77, 0, 0, 0, 0}, false},
        {"Priority", Variant(std::int16_t{-300}), -300, {0, 0, 77, -300, 0, 0, 0}, false},
        {"OverrideMask", Variant(static_cast<std::int32_t>(0xFFFFFFFFu)), 0x60380, {0, 0, 77, 0, 0, 0, 0x60380}, false},
        {"OverrideMask", Variant(std::int32_t{0x80 | 0x2 | 0x400}), 0x80, {0, 0, 77, 0, 0, 0, 0x80}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        clsDatasourceProperty start;
        start.Reserved = 77;  // a word the object never touches
        // Overwrites what the row before stored; without it the 2500 in MinScale would still be
        // there when MaxScale is tested.
        view->SetDatasourceProperty(ROADS, start);
        Late record = RoadsRecord();
        Settle();
        record.put(c.member, c.value);
        EXPECT_EQ(Invalid(), c.redraws);
        const Variant read = record.get(c.member);
        EXPECT_EQ(read.vt, c.value.vt);
        // Priority is a 16-bit value, so it is read through iVal; lVal would take in bytes that a
        // VT_I2 does not define.
        EXPECT_EQ(read.vt == com::VT_BOOL ? read.boolVal : read.vt == com::VT_I2 ? read.iVal : read.lVal, c.read);
        clsDatasourceProperty stored;
        EXPECT_EQ(Fields(*view->FindDatasourceProperty(&stored, ROADS)), c.record);
    }
}

TEST_F(ViewRecordObjects, ASourceWithoutARecordGetsOneWithTheViewsDefaults) {
    ASSERT_TRUE(view->GetDatasourcePropertyTable().IsEmpty());
    Ptr<IMapDatasourceProperty> record;
    ASSERT_EQ(mapView->get_DatasourceProperty(Variant(std::int32_t{ROADS}), record.put()), S_OK);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->put_MinScale(1234), S_OK);
    EXPECT_EQ(view->GetDatasourcePropertyTable().GetCount(), 1);
    clsDatasourceProperty stored;
    // A source's record starts invisible and inactive, unlike an area's. Presetting 1 here shows
    // that the 0 comes from the view and not from the fallback.
    stored.Visible = 1;
    EXPECT_EQ(Fields(*view->FindDatasourceProperty(&stored, ROADS)), (std::vector<int>{1234, 0, 0, 0, 0, 0, 0}));
}

// The two objects of a pair write different fields in turn, then each is read for what the other
// wrote. An object that wrote back a whole record kept from earlier would lose the other's field.
// Both objects exist before the first put.
TEST_F(ViewRecordObjects, ObjectsOverOneRecordSeeEachOthersPutsAtOnce) {
    // Pairs of ways of naming one record.
    const auto area = [&](std::int32_t id) { return AreaRecord(id); };
    const auto source = [&](const Variant& name) { return Late(ViewLate().get("DatasourceProperty", {name})); };
    const Variant byRef = [] {
        // Static because the variant keeps this address after the lambda has returned.
        static std::int16_t id = ROADS;
        Variant v;
        v.vt = com::VT_BYREF | com::VT_I2;
        v.piVal = &id;
        return v;
    }();
    struct Case {
        const char* name;
        Late first, second;
    } cases[] = {
        {"one area twice", area(12), area(12)},
        {"the default record by both members", Late(ViewLate().get("DefaultAreaProperty")), area(2147483647)},
        {"a source by name in another case and by ID", source(Variant::from_utf8("rOADS")),
         source(Variant(std::int32_t{ROADS}))},
        {"a source by a 16-bit ID by reference and by name", source(byRef), source(Variant::from_utf8("Roads"))},
    };
    std::int32_t scale = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.first);
        ASSERT_TRUE(c.second);
        // The scale grows with each row, 11, 12, 13, 14, and MaxScale is a hundred times that. The
        // default record is the second row, hence the 12 and 1200 checked after the loop.
        c.first.put("MinScale", Variant(++scale));
        c.second.put("MaxScale", Variant(scale * 100));
        c.second.put("Active", Variant(false));
        EXPECT_EQ(c.first.get("MaxScale").lVal, scale * 100);
        EXPECT_EQ(c.first.get("Active").boolVal, 0);
        EXPECT_EQ(c.second.get("MinScale").lVal, scale) << "the second put did not undo the first";
    }
    clsAreaProperty fallback;
    EXPECT_EQ(Fields(*view->FindAreaProperty(&fallback, clsCoreView::DEFAULT_AREA_PROPERTY)),
              (std::vector<int>{12, 1200, 1, 0}));
    EXPECT_EQ(view->GetDatasourcePropertyTable().GetCount(), 1);

    // A held object reads the view, not a copy of its own: cleared records come back anew.
    view->ClearAreaProperties();
    // The row left Active false and MinScale 12; after clearing, the two objects read the
    // defaults, true and 0.
    EXPECT_EQ(cases[1].first.get("Active").boolVal, -1);
    EXPECT_EQ(cases[1].second.get("MinScale").lVal, 0);
}

TEST_F(ViewRecordObjects, ASourceThatDoesNotResolveGivesNothingAndSucceeds) {
    // A live object that is no data source, to be passed as the argument; detach hands its
    // reference to the variant, which releases it.
    Ptr<IUnknown> object = Ptr<IUnknown>::adopt(NewMapView());
    const Variant cases[] = {
        Variant::from_utf8("Rivers"),
        Variant(3.0),
        Variant(std::int32_t{4}),
        Variant(std::int32_t{0x10003}),  // must not wrap onto source 3
        Variant(std::int32_t{-1}),
        Variant(),
        Variant::adopt(object.detach()),
    };
    for (const Variant& c : cases) {
        SCOPED_TRACE(c.vt);
        // A non-null marker, not to be dereferenced: it turns null if the method writes its result
        // even when nothing is found.
        IMapDatasourceProperty* record = reinterpret_cast<IMapDatasourceProperty*>(0x1);
        EXPECT_EQ(mapView->get_DatasourceProperty(c, &record), S_OK);
        EXPECT_EQ(record, nullptr);
        // Late-bound, the empty answer is an object variant holding null, a script's Nothing, and
        // not an empty variant.
        const Variant late = ViewLate().get("DatasourceProperty", {c});
        EXPECT_TRUE(late.vt == com::VT_DISPATCH && late.pdispVal == nullptr) << late.vt;
    }
    EXPECT_TRUE(view->GetDatasourcePropertyTable().IsEmpty()) << "no record made for a source that is not there";
}

TEST_F(ViewRecordObjects, ObjectsKeptPastTheirViewAreInvalidAndTheMapViewDetached) {
    Ptr<IMapAreaProperty> area;
    ASSERT_EQ(mapView->get_AreaProperty(5, area.put()), S_OK);
    Ptr<IMapDatasourceProperty> source;
    ASSERT_EQ(mapView->get_DatasourceProperty(Variant::from_utf8("Roads"), source.put()), S_OK);
    const Late areaLate(Ptr<IDispatch>::retain_raw(area.get()));
    const Late sourceLate(Ptr<IDispatch>::retain_raw(source.get()));
    DestroyView();

    VARIANT_BOOL flag = 0;
    std::int32_t number = 0;
    std::int16_t priority = 0;
    EXPECT_EQ(area->get_Visible(&flag), E_INVALID_OBJECT);
    EXPECT_EQ(area->put_Visible(0), E_INVALID_OBJECT);
    EXPECT_EQ(area->put_MinScale(1), E_INVALID_OBJECT);
    EXPECT_EQ(source->get_OverrideMask(&number), E_INVALID_OBJECT);
    EXPECT_EQ(source->put_Visible(0), E_INVALID_OBJECT);
    EXPECT_EQ(source->put_Priority(1), E_INVALID_OBJECT);
    EXPECT_EQ(source->get_Priority(&priority), E_INVALID_OBJECT);
    try {
        areaLate.get("MaxScale");
        ADD_FAILURE() << "no failure";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.hr(), E_INVALID_OBJECT);
        EXPECT_EQ(e.description(), "Invalid object");
    }
    EXPECT_EQ(com::failure_of([&] { sourceLate.put("Active", Variant(true)); }), E_INVALID_OBJECT);

    // The MapView a host kept answers as detached.
    Ptr<IMapAreaProperty> none;
    // mapView still holds its reference, so these calls reach a live object whose view has gone.
    EXPECT_EQ(mapView->get_AreaProperty(5, none.put()), E_INVALID_OBJECT);
    EXPECT_EQ(mapView->get_DefaultAreaProperty(none.put()), E_INVALID_OBJECT);
    Ptr<IMapDatasourceProperty> noSource;
    EXPECT_EQ(mapView->get_DatasourceProperty(Variant(std::int32_t{ROADS}), noSource.put()), E_INVALID_OBJECT);
}

TEST(ViewRecordClasses, AreDescribedInTheLibraryAndMadeOnlyByTheView) {
    const com::TypeLibDesc& library = OrbelCoreTypeLib();
    for (const char* name : {"MapAreaProperty", "Integers"}) {
        SCOPED_TRACE(name);
        const com::CoClassDesc* found = nullptr;
        // Walks the whole list and would keep the last match; a name that is absent leaves found
        // null and stops at the ASSERT.
        for (const com::CoClassDesc& coclass : library.coclasses)
            if (std::string(coclass.name) == name) found = &coclass;
        ASSERT_NE(found, nullptr);
        EXPECT_FALSE(found->creatable);
    }
    EXPECT_NE(FindOrbelCoreInterface(IID_IMapAreaProperty), nullptr);
    EXPECT_NE(FindOrbelCoreInterface(IID_IMapDatasourceProperty), nullptr);
}
