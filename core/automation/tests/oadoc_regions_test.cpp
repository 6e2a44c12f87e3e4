// The region, shape and operation members of MapDocument, reached late-bound as a script
// does: the writeable regions of source 0 and the views of a source's regions, point arrays,
// region objects, shape dictionaries and variables, sinks, progress and the operation bracket.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPLYRGN.h"
#include "core/automation/OASHAPES.h"
#include "core/automation/OASINK.h"
#include "core/automation/tests/hosted_document_testing.h"
#include "core/automation/tests/tap_members_testing.h"
#include "core/document/COREDOC.h"
#include "core/objects/PREGION.h"
#include "core/objects/PROXYSHP.h"
#include "core/objects/tests/memory_world.h"
#include "core/view/OCX.h"
#include "core/view/tests/ocx_testing.h"
#include "orbel/COREVAR.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/safearray.h"

namespace oadocregions_test {
namespace {

namespace com = platform::com;
using namespace tapmembers;

// An HRESULT is signed and this value has the top bit set, hence the cast from an unsigned
// literal.
constexpr HRESULT kInvalidObject = static_cast<HRESULT>(0x80040200u);

// A VARIANT of the given type holding MapPoints at the points (interface units).
com::Variant PointArray(const std::vector<XY>& points, com::VARTYPE vt = com::VT_ARRAY | com::VT_DISPATCH) {
    // The elements are dispatch pointers whatever vt says; vt only labels the variant. Passing
    // another label is how a test offers an array whose declared type is not accepted.
    SAFEARRAY* array = com::SafeArrayCreateVector(com::VT_DISPATCH, 0, static_cast<com::ULONG>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Callers write interface units while a MapPoint is built from core units. With a factor
        // of 1000, as the region tests below expect, x = 15 becomes 15000.
        const double f = GetUnitFactor();
        IMapPoint* point = NewMapPoint(clsDPoint(points[i].x * f, points[i].y * f));
        com::LONG at = static_cast<com::LONG>(i);
        com::SafeArrayPutElement(array, &at, point);
        // SafeArrayPutElement adds a reference of its own for an interface pointer, so the
        // creation reference is dropped here and the array is left holding the point.
        point->Release();
    }
    com::Variant v;
    // The fields are filled by hand, which hands the array over to the variant; the function must
    // not destroy it as well.
    v.vt = vt;
    v.parray = array;
    return v;
}

// The region behind a region object a call answered; null for none.
clsPolyRegion* RegionIn(const com::Variant& v) {
    // The type is checked before the union is read. What comes back is a bare pointer with no
    // reference, so a test that reads through it keeps the variant in a local.
    return v.vt == com::VT_DISPATCH ? GetRegionOfMapPolyRegion(v.pdispVal) : nullptr;
}

// A sink that counts its references.
class CountedSink : public IMapNotificationSink {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        // Answers to the sink interface and IUnknown alone; any other request leaves the out
        // pointer null.
        if (iid != com::IID_IUnknown && iid != IID_IMapNotificationSink) return com::E_NOINTERFACE;
        *out = static_cast<IMapNotificationSink*>(this);
        // A successful query hands out a counted reference, as COM requires; without it the count
        // would run below zero on release.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    HRESULT FeatureAdded(IMapObject*) override { return S_OK; }
    HRESULT FeatureRemoved(IMapObject*) override { return S_OK; }
    HRESULT FeaturePointsAdded(IMapObject*) override { return S_OK; }
    HRESULT FeaturePointsDeleted(IMapObject*) override { return S_OK; }
    HRESULT FeaturePointsMoved(IMapObject*) override { return S_OK; }
    HRESULT FeaturePointsReversed(IMapObject*) override { return S_OK; }
    HRESULT FeaturePointsCycled(IMapObject*) override { return S_OK; }
    HRESULT FeatureClosedFlagChanged(IMapObject*) override { return S_OK; }
    HRESULT FeatureChanged(IMapObject*) override { return S_OK; }
    ULONG count = 0;
};

// An object that refuses every interface, for registering something that is no sink. The fixed
// reference counts are enough for a stack object that nothing deletes.
class NoSink : public IUnknown {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return com::E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

class RegionMembers : public TapMembers {
protected:
    // The method has the name of the type it returns, so the tests write com::Late when they mean
    // the type.
    com::Late Late() const { return com::Late(face.get()); }
    // Gives the dataset's own region, so a test can compare addresses with it and see what a
    // script call changed.
    clsPolyRegion& FeatureRegion() { return world.Dataset(0).WriteableRegion(); }
    clsPolyRegion& TextRegion() { return world.Dataset(0).TextAndSymbolRegion(); }
};

}  // namespace

TEST_F(RegionMembers, RectanglesGrowTheRegionsOfSourceZero) {
    const com::Late late = Late();
    late.call("ClearUpdateRegion");
    EXPECT_TRUE(FeatureRegion().IsEmpty());
    EXPECT_TRUE(TextRegion().IsEmpty());
    // Taking a flag also resets it. Both are taken here so that the checks below see only what the
    // later calls mark.
    FeatureRegion().TakeDirtyFlag();
    TextRegion().TakeDirtyFlag();

    // An empty rectangle: the feature region is not touched, the text one takes the ring.
    const com::Variant zero(0.0);
    late.call("AddToUpdateRegion", {zero, zero, zero, zero});
    EXPECT_FALSE(FeatureRegion().TakeDirtyFlag());
    late.call("AddToUpdateRegionTextAndSymbols", {zero, zero, zero, zero});
    EXPECT_TRUE(TextRegion().TakeDirtyFlag());

    // The arguments are x, y, width and height, not two corners: 10 + 30 gives 40 and 20 + 40
    // gives 60, and the factor of 1000 makes the bounds 10000 to 40000 by 20000 to 60000.
    late.call("AddToUpdateRegion", {com::Variant(10.0), com::Variant(20.0), com::Variant(30.0), com::Variant(40.0)});
    const Rectangle bounds = FeatureRegion().GetBounds();
    EXPECT_DOUBLE_EQ(bounds.MinX(), 10000.0);
    EXPECT_DOUBLE_EQ(bounds.MinY(), 20000.0);
    EXPECT_DOUBLE_EQ(bounds.MaxX(), 40000.0);
    EXPECT_DOUBLE_EQ(bounds.MaxY(), 60000.0);

    // The region spans x 10 to 40 and y 20 to 60, and a line counts as inside when all of it is:
    // the crossing row ends at x = 50 and fails. The fourth row has its third point at (90, 90),
    // outside, but a count of 2 keeps it from being looked at.
    struct Case {
        const char* what;
        std::vector<XY> points;
        std::int32_t count;
        bool closed;
        bool inside;
    } const cases[] = {
        {"inside", {{15, 25}, {35, 25}, {35, 55}}, 3, false, true},
        {"closed inside", {{15, 25}, {35, 25}, {35, 55}}, 3, true, true},
        {"crossing", {{15, 25}, {50, 25}}, 2, false, false},
        {"only the first points count", {{15, 25}, {35, 25}, {90, 90}}, 2, false, true},
        {"outside", {{100, 100}, {110, 100}}, 2, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const com::Variant in = late.call("PolylineInUpdateRegion", {PointArray(k.points), com::Variant(k.count),
                                                                      com::Variant(k.closed)});
        // Asserted first, since boolVal means something only in a VT_BOOL variant.
        ASSERT_EQ(in.vt, com::VT_BOOL);
        EXPECT_EQ(in.boolVal, k.inside ? com::VARIANT_TRUE : com::VARIANT_FALSE);
    }
}

TEST_F(RegionMembers, PointArraysOfAnyOtherShapeFail) {
    const com::Late late = Late();
    IMapPoint* one = NewMapPoint(clsDPoint(0, 0));
    // adopt takes over the creation reference, so this point needs no Release, unlike the object
    // below.
    const com::Variant single = com::Variant::adopt(static_cast<IDispatch*>(one));
    IMapPolyRegion* notAPoint = NewMapPolyRegion(nullptr, false);
    // Correctly typed as an array of dispatch pointers, so it can be turned down only for what its
    // elements are.
    SAFEARRAY* mixed = com::SafeArrayCreateVector(com::VT_DISPATCH, 0, 3);
    for (com::LONG i = 0; i < 3; ++i) com::SafeArrayPutElement(mixed, &i, notAPoint);
    // The array took a reference for each of its three slots; this drops the test's own.
    notAPoint->Release();
    com::Variant mixedArray;
    mixedArray.vt = com::VT_ARRAY | com::VT_DISPATCH;
    mixedArray.parray = mixed;

    struct Case {
        const char* what;
        com::Variant points;
    } const cases[] = {
        {"a single point", single},
        {"an array of variants", PointArray({{0, 0}, {1, 0}, {1, 1}}, com::VT_ARRAY | com::VT_VARIANT)},
        {"elements that are no points", mixedArray},
        {"a number", com::Variant(3)},
    };
    // Both members that take a point array must refuse each row. The polyline call asks for one
    // point, so a count that is too large cannot be what fails it.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(com::failure_of([&] { late.call("PointsToRegion", {k.points}); }), com::E_FAIL);
        EXPECT_EQ(com::failure_of([&] {
                      late.call("PolylineInUpdateRegion", {k.points, com::Variant(1), com::Variant(false)});
                  }),
                  com::E_FAIL);
    }
    // Fewer elements than the count asked for.
    EXPECT_EQ(com::failure_of([&] {
                  // The array itself is good here: two points are offered and three are asked for,
                  // and the call fails instead of using the two it has.
                  late.call("PolylineInUpdateRegion",
                            {PointArray({{0, 0}, {1, 0}}), com::Variant(3), com::Variant(false)});
              }),
              com::E_FAIL);
}

TEST_F(RegionMembers, RegionsOfPointsTapsAndTextNeedThreePoints) {
    const com::Late late = Late();
    // Two points enclose nothing. The call succeeds and answers no region, in contrast to the
    // malformed arrays above, which fail.
    EXPECT_EQ(RegionIn(late.call("PointsToRegion", {PointArray({{0, 0}, {10, 0}})})), nullptr);
    EXPECT_EQ(RegionIn(late.call("TapsToRegion")), nullptr);

    // A right triangle below the diagonal: (8, 2) lies inside and (2, 8) on the other side, which
    // would tell it from the full square. The region is asked in core units, hence the thousands.
    const com::Variant made = late.call("PointsToRegion", {PointArray({{0, 0}, {10, 0}, {10, 10}})});
    const clsPolyRegion* fromPoints = RegionIn(made);
    ASSERT_NE(fromPoints, nullptr);
    EXPECT_EQ(fromPoints->GetRingCount(), 1);
    EXPECT_TRUE(fromPoints->ContainsPoint(clsDPoint(8000, 2000)));
    EXPECT_FALSE(fromPoints->ContainsPoint(clsDPoint(2000, 8000)));

    // The same three points as above, this time as taps, so the two regions can be compared.
    Tap({{0, 0}, {10, 0}, {10, 10}});
    const com::Variant tapped = late.call("TapsToRegion");
    const clsPolyRegion* fromTaps = RegionIn(tapped);
    ASSERT_NE(fromTaps, nullptr);
    EXPECT_EQ(fromTaps->GetRingCount(), 1);
    EXPECT_TRUE(fromTaps->ContainsPoint(clsDPoint(8000, 2000)));
    EXPECT_FALSE(fromTaps->ContainsPoint(clsDPoint(2000, 8000)));
    EXPECT_EQ(Count(), 3);  // the taps stay
    // The ring runs from the newest tap back.
    const com::Variant newestFirst = late.call("PointsToRegion", {PointArray({{10, 10}, {10, 0}, {0, 0}})});
    ASSERT_NE(RegionIn(newestFirst), nullptr);
    EXPECT_EQ(fromTaps->AsString(), RegionIn(newestFirst)->AsString());
    // Both cover the same triangle, yet the text form differs because it keeps the order of the
    // ring's points. That is what makes it usable for checking the direction.
    EXPECT_NE(fromTaps->AsString(), fromPoints->AsString());

    // The region's own text form reads back as the same region.
    const com::Variant read = late.call("StringToRegion", {com::Variant::from_utf8(fromPoints->AsString())});
    ASSERT_NE(RegionIn(read), nullptr);
    EXPECT_EQ(RegionIn(read)->AsString(), fromPoints->AsString());
    // Empty text is no failure; it answers no region.
    EXPECT_EQ(RegionIn(late.call("StringToRegion", {com::Variant::from_utf8("")})), nullptr);

    const com::Variant emptyMade = late.call("NewPolyRegion");
    // Here an object does come back, with an empty region in it, whereas too few points answer no
    // region at all.
    const clsPolyRegion* fresh = RegionIn(emptyMade);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsEmpty());
}

// Operations behave as a stack of codes: Begin pushes, End pops the newest, and the outer and
// inner codes are its two ends, both 0 when it is empty.
TEST_F(RegionMembers, OperationsNestAndAnswerTheirCodes) {
    const com::Late late = Late();
    // Code 0 asks whether any operation is open; another code asks whether that one is open at any
    // depth.
    const auto in = [&](std::int32_t code) { return late.call("InOperation", {com::Variant(code)}).boolVal != 0; };
    const auto outer = [&] { return late.get("OuterOperation").lVal; };
    const auto inner = [&] { return late.get("InnerOperation").lVal; };

    EXPECT_FALSE(in(0));
    EXPECT_EQ(outer(), 0);
    EXPECT_EQ(inner(), 0);
    late.call("BeginOperation", {com::Variant(5)});
    EXPECT_TRUE(in(0));
    EXPECT_TRUE(in(5));
    EXPECT_EQ(inner(), 5);
    late.call("BeginOperation", {com::Variant(9)});
    EXPECT_EQ(outer(), 5);
    EXPECT_EQ(inner(), 9);
    // 5 is still found while 9 is the innermost, so the whole stack is searched and not just its
    // top.
    EXPECT_TRUE(in(5));
    EXPECT_FALSE(in(6));
    late.call("EndOperation");
    // Ending takes no code: it closes 9 and brings 5 back as the innermost.
    EXPECT_EQ(inner(), 5);
    late.call("EndOperation");
    EXPECT_FALSE(in(0));
    EXPECT_EQ(outer(), 0);

    // The lists are the operation's.
    EXPECT_EQ(com::Late(late.get("NewFeatures")).get("Count").lVal, doc.GetNewFeatures().GetCount());
    EXPECT_EQ(com::Late(late.get("ChangedFeatures")).get("Count").lVal, doc.GetChangedFeatures().GetCount());
    late.call("ResetOperationLists");
    EXPECT_EQ(doc.GetNewFeatures().GetCount(), 0);
}

TEST_F(RegionMembers, ASinkIsRegisteredOnce) {
    const com::Late late = Late();
    CountedSink sink;
    NoSink none;
    // The variant drops a reference when it goes, so one is added by hand to match. Each temporary
    // thus leaves the sink's count as it found it, and what remains is the document's.
    const auto unknown = [](IUnknown* object) {
        com::Variant v;
        v.vt = com::VT_UNKNOWN;
        v.punkVal = object;
        object->AddRef();
        return v;
    };
    late.call("DeregisterNotificationSinks", {unknown(&sink)});  // never registered: no failure
    EXPECT_EQ(sink.count, 0u);
    late.call("RegisterNotificationSinks", {unknown(&sink)});
    late.call("RegisterNotificationSinks", {unknown(&sink)});
    // This object has no sink interface, so it does not enter the list and the count below stays
    // at 1.
    late.call("RegisterNotificationSinks", {unknown(&none)});
    EXPECT_EQ(doc.GetNotificationSinkCount(), 1);
    EXPECT_EQ(sink.count, 1u);  // the list's one reference
    // The sink is a local while the document belongs to the fixture, so it has to leave the list
    // before the test returns.
    late.call("DeregisterNotificationSinks", {unknown(&sink)});
    EXPECT_EQ(doc.GetNotificationSinkCount(), 0);
    EXPECT_EQ(sink.count, 0u);
}

TEST_F(RegionMembers, ShapeDictionariesBySelection) {
    const com::Late late = Late();
    struct Case {
        std::int32_t select;
        std::int32_t kind;
    } const cases[] = {{2, 2}, {3, 3}, {7, 0}, {0, 0}, {-1, 0}};
    // 2 and 3 select their own dictionaries; any other number tried, negative or too large, falls
    // back to kind 0.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.select);
        const com::Variant shapes = late.get("ShapeDictionary", {com::Variant(k.select)});
        ASSERT_EQ(shapes.vt, com::VT_DISPATCH);
        // Compares addresses: the object handed out is a view of the document's dictionary, not a
        // copy.
        EXPECT_EQ(GetShapeDictionaryOfMapShapes(shapes.pdispVal), doc.GetShapeDictionary(k.kind));
    }
    const com::Variant shapes = late.get("Shapes");
    EXPECT_EQ(GetShapeDictionaryOfMapShapes(shapes.pdispVal), doc.GetShapeDictionary());
    const com::Late all(shapes);
    EXPECT_EQ(all.get("Count").lVal, doc.GetShapeDictionary()->GetCount());
    EXPECT_EQ(all.call("Next").vt, com::VT_BSTR);
}

TEST_F(RegionMembers, ShapeVariablesProgressAndSuppression) {
    const com::Late late = Late();
    clsVariant size(CV_DOUBLE);
    size.Value.Double = 1.5;
    // Stored under an owner, yet the script members find the variable by its name alone.
    doc.GetShapeVariables()->Add("Owner", new clsNamedVariant("Size", std::move(size)));

    // Asked for in lower case, though it was added as Size: the lookup ignores case.
    EXPECT_DOUBLE_EQ(late.get("ShapeVariable", {com::Variant::from_utf8("size")}).dblVal, 1.5);
    // The index of a property put travels as an argument array beside the value; the puts below
    // reuse it.
    const com::Variant name[] = {com::Variant::from_utf8("Size")};
    late.put("ShapeVariable", com::Variant(4), name);
    const com::Variant now = late.get("ShapeVariable", {com::Variant::from_utf8("Size")});
    EXPECT_EQ(now.vt, com::VT_R8);  // a long is stored as a double
    EXPECT_DOUBLE_EQ(now.dblVal, 4.0);
    // An unknown name reads as an empty variant and does not fail.
    EXPECT_EQ(late.get("ShapeVariable", {com::Variant::from_utf8("None")}).vt, com::VT_EMPTY);

    // Every number reads back as a real; an empty value empties the variable.
    const auto of = [](com::VARTYPE vt, auto set) {
        com::Variant v;
        v.vt = vt;
        set(v);
        return v;
    };
    // The real field matters only in rows that read back as VT_R8; the text and empty rows carry a
    // filler 0. True becomes -1 because VARIANT_TRUE is -1.
    struct Put {
        const char* what;
        com::Variant value;
        com::VARTYPE reads;
        double real;
    } const puts[] = {
        {"short", com::Variant(std::int16_t{-3}), com::VT_R8, -3.0},
        {"double", com::Variant(2.25), com::VT_R8, 2.25},
        {"float", of(com::VT_R4, [](VARIANT& v) { v.fltVal = 0.5f; }), com::VT_R8, 0.5},
        {"byte", of(com::VT_UI1, [](VARIANT& v) { v.bVal = 7; }), com::VT_R8, 7.0},
        {"true", com::Variant(true), com::VT_R8, -1.0},
        {"text", com::Variant::from_utf8("wide"), com::VT_BSTR, 0},
        {"empty", com::Variant(), com::VT_EMPTY, 0},
    };
    // Every row writes the same variable, so it also changes type from row to row, from real to
    // text and then to empty.
    for (const Put& k : puts) {
        SCOPED_TRACE(k.what);
        late.put("ShapeVariable", k.value, name);
        const com::Variant read = late.get("ShapeVariable", {com::Variant::from_utf8("Size")});
        ASSERT_EQ(read.vt, k.reads);
        if (k.reads == com::VT_R8) {
            EXPECT_DOUBLE_EQ(read.dblVal, k.real);
        }
        if (k.reads == com::VT_BSTR) {
            EXPECT_EQ(com::bstr_to_utf8(read.bstrVal), "wide");
        }
    }
    // A value the engine cannot hold is refused and the variable kept.
    late.put("ShapeVariable", com::Variant(1.0), name);
    // The loop left the variable empty, so the put before this gives it a known 1.0. The object is
    // then refused with a type mismatch, and the read after it shows that the 1.0 survived.
    EXPECT_EQ(com::failure_of([&] { late.put("ShapeVariable", com::Variant::adopt(static_cast<IDispatch*>(NewMapPoint(clsDPoint()))), name); }),
              com::DISP_E_TYPEMISMATCH);
    EXPECT_DOUBLE_EQ(late.get("ShapeVariable", {com::Variant::from_utf8("Size")}).dblVal, 1.0);

    // The handler gets every notice the document sends; the parameter may be cast to a progress
    // notice only after the code has been checked.
    struct Heard {
        static void On(std::int32_t code, void* parameter, void*, void* context, bool*) {
            if (code == NOTIFY_DOCUMENT_PROGRESS)
                static_cast<std::vector<int>*>(context)->push_back(static_cast<clsProgressNotice*>(parameter)->percent);
        }
    };
    std::vector<int> progress;
    doc.AddHandler(&progress, &Heard::On);
    late.call("Progress", {com::Variant(std::int16_t{42})});
    // Removed by the same address it was added with, and before the vector goes out of scope,
    // since the document would otherwise keep a pointer to it.
    doc.RemoveHandler(&progress);
    EXPECT_EQ(progress, std::vector<int>{42});

    // The property can be put but not read, so the effect of the two puts below is checked on the
    // document.
    EXPECT_EQ(com::failure_of([&] { late.get("SuppressUpdateRegionTextAndSymbol"); }), com::E_NOTIMPL);
    late.put("SuppressUpdateRegionTextAndSymbol", com::Variant(true));
    EXPECT_TRUE(doc.GetSuppressUpdateRegion());
    late.put("SuppressUpdateRegionTextAndSymbol", com::Variant(false));
    EXPECT_FALSE(doc.GetSuppressUpdateRegion());
}

TEST_F(RegionMembers, ASourceRegionKeptPastItsSourceIsInvalid) {
    const com::Late late = Late();
    // Called for its effect alone: source 1 has to be there before its regions are asked for.
    world.Dataset(1);
    const com::Variant kept = late.get("WriteableRegion", {com::Variant(1)});
    const com::Variant keptText = late.get("WriteableRegionTextAndSymbols", {com::Variant(1)});
    // The objects refer to the dataset's own regions, which is why removing the source below
    // matters to them.
    EXPECT_EQ(RegionIn(kept), &world.Dataset(1).WriteableRegion());
    EXPECT_EQ(RegionIn(keptText), &world.Dataset(1).TextAndSymbolRegion());
    // Shows that the object works before the removal, so the failure further down can be put down
    // to the lost source.
    EXPECT_EQ(com::Late(kept).get("IsEmpty").boolVal, com::VARIANT_FALSE);
    // Source 0 when none is given.
    EXPECT_EQ(RegionIn(late.get("WriteableRegion")), &FeatureRegion());

    world.World()->RemoveSourceDataset(1);
    // The kept objects notice that their source is gone and fail with a code; they do not read the
    // region that went with it.
    EXPECT_EQ(com::failure_of([&] { com::Late(kept).get("IsEmpty"); }), kInvalidObject);
    EXPECT_EQ(com::failure_of([&] { com::Late(keptText).get("IsEmpty"); }), kInvalidObject);
}

TEST(RegionMembersDocument, RegionsAndShapesKeptPastTheirDocumentAreInvalid) {
    // Builds its own document and world instead of using the fixture, because both have to be
    // destroyed in the middle of the test.
    auto doc = std::make_unique<clsCoreDoc>();
    auto world = std::make_unique<memworld::MemoryWorld>(*doc);
    com::Variant region, shapes;
    {
        // The block lets go of the MapDocument early. The region and shapes objects are left on
        // their own, so they cannot lean on it to learn whether the document still lives.
        const com::Ptr<IMapDocument> face = com::Ptr<IMapDocument>::adopt(NewMapDocument(doc.get()));
        region = com::Late(face.get()).get("WriteableRegion", {com::Variant(0)});
        shapes = com::Late(face.get()).get("ShapeDictionary", {com::Variant(2)});
    }
    ASSERT_EQ(region.vt, com::VT_DISPATCH);
    ASSERT_EQ(shapes.vt, com::VT_DISPATCH);
    // Still answers with the MapDocument released, so it is the end of the document and not of its
    // wrapper that makes the objects invalid.
    EXPECT_EQ(com::Late(shapes).get("Count").vt, com::VT_I4);
    // The world was built over the document and refers to it, so it goes first.
    world.reset();
    doc.reset();
    EXPECT_EQ(com::failure_of([&] { com::Late(region).get("IsEmpty"); }), kInvalidObject);
    EXPECT_EQ(com::failure_of([&] { com::Late(shapes).get("Count"); }), kInvalidObject);
    // A method is tried as well as the property reads, since both have to check for the document.
    EXPECT_EQ(com::failure_of([&] { com::Late(shapes).call("Reset"); }), kInvalidObject);
}

// ---- Through a hosted control ----

namespace {

using RegionMembersHosted = hosteddoc::HostedDocumentTest;

}  // namespace

TEST_F(RegionMembersHosted, TheControlTellsOfTheOutermostBracketOnly) {
    const com::Late late(face.get());
    // Drops whatever was heard while the control was set up, so the lists below hold this test's
    // events alone.
    sink.events.clear();
    late.call("BeginOperation", {com::Variant(5)});
    late.call("BeginOperation", {com::Variant(6)});
    // The second Begin adds a level but no event; the control has told of code 5 and not of 6.
    EXPECT_EQ(Operations(), (std::vector<std::pair<com::DISPID, std::int32_t>>{{OPERATION_START, 5}}));
    late.call("EndOperation");
    late.call("EndOperation");
    // The first End closes 6 silently, the second closes the bracket. The end event carries 5, the
    // code the bracket was opened with, although EndOperation is given none.
    EXPECT_EQ(Operations(), (std::vector<std::pair<com::DISPID, std::int32_t>>{{OPERATION_START, 5},
                                                                                {OPERATION_END, 5}}));
}

}  // namespace oadocregions_test
