// Points of interest and their collection, driven late-bound: the cursor and For Each, the
// serial's group byte, puts seen through every object, objects kept past their point of
// interest or their list, and the collection a markup band's event lends its host.
#include "core/automation/OAPOI.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/tests/hosted_document_testing.h"
#include "core/document/COREDOC.h"
#include "core/storage/MARKSTG.h"
#include "core/view/COREVIEW.h"
#include "core/view/RENDERER.h"
#include "core/view/tests/ocx_testing.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace oapoi_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

// The shift binds tighter than the or, so the group lands above the number: with group 255 in the
// top byte, number 5 gives 0xFF000005. A number that needs more than 24 bits would run into the
// group.
constexpr std::uint32_t Poi(std::uint32_t number) { return POI_GROUP << MARKER_GROUP_SHIFT | number; }

// Adopts the reference the factory hands over, without adding one, so the object goes when the
// last Late or Ptr on it does. A null result fails the test but does not stop it.
Late Over(IDispatch* made) {
    EXPECT_NE(made, nullptr);
    return Late(Ptr<IDispatch>::adopt(made));
}

// The serials a Next walk gives until Nothing (at most limit steps).
std::vector<std::uint32_t> SerialsByNext(const Late& points, int limit = 10) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < limit; ++i) {
        const Variant next = points.call("Next");
        EXPECT_EQ(next.vt, com::VT_DISPATCH);
        // The end comes as a VT_DISPATCH holding a null pointer, never as an empty VARIANT, which
        // is why the type is checked before the pointer. The limit stops a cursor that never ends,
        // and a limit of 1 takes a single step.
        if (!next.pdispVal) break;
        out.push_back(static_cast<std::uint32_t>(Late(next).get("Serial").lVal));
    }
    return out;
}

// Unlike the Next walk this has no limit, so it relies on the enumeration coming to an end.
std::vector<std::uint32_t> SerialsByForEach(const Late& points) {
    std::vector<std::uint32_t> out;
    points.for_each([&](const Variant& item) {
        EXPECT_EQ(item.vt, com::VT_DISPATCH);
        out.push_back(static_cast<std::uint32_t>(Late(item).get("Serial").lVal));
    });
    return out;
}

// Three points of interest 1, 2, 3 in a store of their own and a list of them.
class PointsOfInterestTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::uint32_t n : {1u, 2u, 3u}) {
            ASSERT_EQ(store.CreatePointOfInterest(n, clsDPoint(n * 1000.0, 0.0), 0x21, static_cast<std::int32_t>(n)),
                      Poi(n));
            // Add takes the address of a list element, and an element is itself a pointer, so the
            // pointer needs a named variable.
            clsPointOfInterest* point = At(n);
            list.Add(&point);
        }
    }
    // The cast is unchecked: use it only for numbers created as points of interest.
    clsPointOfInterest* At(std::uint32_t number) {
        return static_cast<clsPointOfInterest*>(store.FindMarker(Poi(number)));
    }
    // A failed ASSERT here leaves only this helper, not the calling test. Pointers taken from At
    // for this number must not be used afterwards.
    void Remove(std::uint32_t number) { ASSERT_EQ(store.RemoveMarker(At(number)), 1); }

    clsMarkStore store;
    clsPointOfInterestList list;  // after the store: it goes first
};

TEST_F(PointsOfInterestTest, NextWalksOnceThenGivesNothingUntilFirst) {
    // False leaves the list with its owner. It has to be false here because the list is a fixture
    // member, not a heap object the collection could delete.
    const Late points = Over(NewMapPointsOfInterest(&list, false));
    EXPECT_EQ(points.get("Count").lVal, 3);
    EXPECT_EQ(SerialsByNext(points), (std::vector<std::uint32_t>{Poi(1), Poi(2), Poi(3)}));
    EXPECT_TRUE(SerialsByNext(points).empty()) << "past the end it keeps giving Nothing";
    points.call("First");
    EXPECT_EQ(SerialsByNext(points, 1), std::vector<std::uint32_t>{Poi(1)});

    // For Each has a cursor of its own and leaves this one where it was.
    EXPECT_EQ(SerialsByForEach(points), (std::vector<std::uint32_t>{Poi(1), Poi(2), Poi(3)}));
    // The single step after First left the cursor behind point 1. A For Each sharing that cursor
    // would have run it to the end, and this step would give nothing instead of point 2.
    EXPECT_EQ(SerialsByNext(points, 1), std::vector<std::uint32_t>{Poi(2)});
}

// An empty list is still a valid one: Count answers 0 and the walks end at once, whereas a
// collection without a list fails with Invalid object.
TEST_F(PointsOfInterestTest, AnEmptyListHasNothingToGive) {
    clsPointOfInterestList empty;
    const Late points = Over(NewMapPointsOfInterest(&empty, false));
    EXPECT_EQ(points.get("Count").lVal, 0);
    EXPECT_TRUE(SerialsByNext(points).empty());
    EXPECT_TRUE(SerialsByForEach(points).empty());
}

TEST_F(PointsOfInterestTest, TheSerialCarriesGroup255AndPutsReachTheStoredMarker) {
    ASSERT_EQ(store.CreatePointOfInterest(5, clsDPoint(0.0, 0.0), 0, 0), Poi(5));
    // Two separate automation objects over one stored marker, so a value put through one and read
    // through the other must have gone through the marker and not a copy inside the object.
    const Late one = Over(NewMapPointOfInterest(At(5)));
    const Late other = Over(NewMapPointOfInterest(At(5)));
    const std::int32_t serial = one.get("Serial").lVal;
    // Group 255 sets the top bit, so a script sees a negative Long: 0xFF000005 reads as -16777211.
    // The checks below go back to unsigned before they shift and mask.
    EXPECT_LT(serial, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(serial) >> 24, 255u);
    EXPECT_EQ(static_cast<std::uint32_t>(serial) & 0xFFFFFF, 5u);

    one.put("Tag", Variant(std::int32_t{-77}));
    one.put("MarkupFilter", Variant(std::int32_t{0x1F}));
    EXPECT_EQ(other.get("Tag").lVal, -77);
    EXPECT_EQ(other.get("MarkupFilter").lVal, 0x1F);
    EXPECT_EQ(At(5)->GetTag(), -77);
    EXPECT_EQ(At(5)->GetMarkupFilter(), 0x1F);
}

// Kept past its point of interest, or past its list, an object answers Invalid object.
TEST_F(PointsOfInterestTest, ObjectsKeptPastWhatTheyShowAreInvalid) {
    const Late point = Over(NewMapPointOfInterest(At(2)));
    Remove(2);
    for (const char* name : {"Serial", "MarkupFilter", "Tag"})
        EXPECT_EQ(com::failure_of([&] { point.get(name); }), E_INVALID_OBJECT) << name;
    EXPECT_EQ(com::failure_of([&] { point.put("Tag", Variant(std::int32_t{1})); }), E_INVALID_OBJECT);
    // failure_of yields just the result code, so the description needs a catch of its own.
    // ADD_FAILURE is reached only if the read does not throw.
    try {
        point.get("Serial");
        ADD_FAILURE() << "no failure";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.description(), "Invalid object");
    }

    auto shortLived = std::make_unique<clsPointOfInterestList>();
    const Late kept = Over(NewMapPointsOfInterest(shortLived.get(), false));
    // A collection can be made over no list at all; the failure comes when a member is used, just
    // as it does for a list that has died.
    const Late none = Over(NewMapPointsOfInterest(nullptr, false));
    shortLived.reset();
    for (const Late* points : {&kept, &none}) {
        EXPECT_EQ(com::failure_of([&] { points->get("Count"); }), E_INVALID_OBJECT);
        EXPECT_EQ(com::failure_of([&] { points->call("Next"); }), E_INVALID_OBJECT);
        EXPECT_EQ(com::failure_of([&] { points->call("First"); }), E_INVALID_OBJECT);
        EXPECT_EQ(com::failure_of([&] { points->call("_NewEnum"); }), E_INVALID_OBJECT);
    }
}

// A point of interest removed while a list holds it leaves the list, so neither the cursor
// nor a running enumeration reaches it (clean under the address sanitizer).
TEST_F(PointsOfInterestTest, APointRemovedFromItsStoreLeavesTheLists) {
    const Late points = Over(NewMapPointsOfInterest(&list, false));
    EXPECT_EQ(SerialsByNext(points, 1), std::vector<std::uint32_t>{Poi(1)});
    Remove(2);
    EXPECT_EQ(points.get("Count").lVal, 2);
    // The cursor stood between points 1 and 2 when 2 went. It must neither stop there nor skip 3.
    EXPECT_EQ(SerialsByNext(points), std::vector<std::uint32_t>{Poi(3)});

    ASSERT_EQ(store.CreatePointOfInterest(4, clsDPoint(0.0, 0.0), 0, 0), Poi(4));
    clsPointOfInterest* four = At(4);
    list.Add(&four);
    std::vector<std::uint32_t> walked;
    points.for_each([&](const Variant& item) {
        walked.push_back(static_cast<std::uint32_t>(Late(item).get("Serial").lVal));
        // Removes point 3 from inside the enumeration, once, while the callback still holds point
        // 1. The list was 1, 3, 4 at that moment, so a correct walk goes on to 4.
        if (walked.size() == 1) Remove(3);  // the next one, not yet reached
    });
    EXPECT_EQ(walked, (std::vector<std::uint32_t>{Poi(1), Poi(4)}));
}

TEST_F(PointsOfInterestTest, AnOwnedListGoesWithTheCollectionAndThePointsStay) {
    auto* owned = new clsPointOfInterestList();
    clsPointOfInterest* one = At(1);
    owned->Add(&one);
    // The link watches the list without keeping it alive and reads null once the list is deleted,
    // so the test can ask about it after the collection has gone.
    const clsWeakLink<clsPointOfInterestList> watch(owned);
    {
        // True hands the list to the collection, so the test must not delete it. Both objects are
        // released at the closing brace, and the marker itself stays in the store.
        const Late points = Over(NewMapPointsOfInterest(owned, true));
        const Late kept(points.call("Next"));
        ASSERT_TRUE(kept);
        EXPECT_NE(watch.Get(), nullptr);
    }
    EXPECT_EQ(watch.Get(), nullptr) << "the last reference deleted the list";
    EXPECT_EQ(store.FindMarker(Poi(1)), one);
}

TEST(PointOfInterestToVariant, RefusesWhatIsNoPointOfInterest) {
    clsMarkStore store;
    ASSERT_EQ(store.CreatePointOfInterest(7, clsDPoint(0.0, 0.0), 0, 0), Poi(7));
    clsPointOfInterest* point = static_cast<clsPointOfInterest*>(store.FindMarker(Poi(7)));
    clsPointOfInterest* null = nullptr;
    // An element is the address of a pointer, so there are two ways to have no point: no address,
    // or an address holding null. Both are refused, and so is a missing destination.
    const struct {
        const char* name;
        const void* element;
        bool out;
    } cases[] = {{"no element", nullptr, true}, {"no point", &null, true}, {"no destination", &point, false}};
    for (const auto& c : cases) {
        // Starts as an integer so that a refused conversion that still wrote or cleared the
        // destination would show in the type.
        Variant out(std::int32_t{9});
        EXPECT_EQ(PointOfInterestToVariant(c.element, c.out ? &out : nullptr), E_INVALIDARG) << c.name;
        EXPECT_EQ(out.vt, com::VT_I4) << c.name << ": nothing written";
    }
    Variant out;
    ASSERT_EQ(PointOfInterestToVariant(&point, &out), S_OK);
    ASSERT_EQ(out.vt, com::VT_DISPATCH);
    EXPECT_EQ(Late(out).get("Serial").lVal, static_cast<std::int32_t>(Poi(7)));
}

// ---- Through a hosted control ----

// A markup band's event lends the host a collection of the band's points of interest; the
// collection outlives the event only as an invalid object.
class MarkupEvent : public hosteddoc::HostedDocumentTest {
protected:
    static constexpr com::DISPID MARKUP = 36;
};

TEST_F(MarkupEvent, TheHostWalksTheBandsPointsOfInterest) {
    clsCoreDoc* doc = advised->control->GetCoreView()->GetDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetMarkStore(), nullptr);
    clsMarkStore& marks = *doc->GetMarkStore();
    clsMarkupBand band;
    band.mask = 0x3E0;
    for (std::uint32_t n : {3u, 8u}) {
        ASSERT_EQ(marks.CreatePointOfInterest(n, clsDPoint(0.0, 0.0), 0, 0), Poi(n));
        band.points.push_back(static_cast<clsPointOfInterest*>(marks.FindMarker(Poi(n))));
    }
    std::vector<std::uint32_t> walked;
    std::int32_t event = 0;
    Ptr<IDispatch> kept;
    // Runs inside Notify. The walk has to happen here, while the band is still lent; the reference
    // kept in the outer variable serves to test the object afterwards.
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
        if (id != MARKUP) return;
        event = *ocxtest::Arg(params, 2).plVal;
        kept = Ptr<IDispatch>::query(LongToObject(*ocxtest::Arg(params, 1).plVal), com::IID_IDispatch);
        if (kept) walked = SerialsByForEach(Late(kept));
    };
    doc->Notify(NOTIFY_MARKUP_BAND_PAINTED, &band);
    // The handler captures locals of this test by reference, so it is taken off before they go out
    // of scope.
    sink.onEvent = nullptr;

    EXPECT_EQ(sink.count(MARKUP), 1u);
    EXPECT_EQ(event, 0x3E0);
    EXPECT_EQ(walked, (std::vector<std::uint32_t>{Poi(3), Poi(8)}));
    ASSERT_TRUE(kept);
    // The reference keeps the object alive but not what it shows, so it fails with an error
    // instead of reading the band.
    EXPECT_EQ(com::failure_of([&] { Late(kept).get("Count"); }), E_INVALID_OBJECT);
}

}  // namespace
}  // namespace oapoi_test
