// The MapDocument members that find features and areas: keys, rectangles, regions and points
// in interface units reach the core's searches scaled, argument objects of other makers are
// refused, and results come back wrapped.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPLYRGN.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/collections_testing.h"
#include "core/automation/tests/points_testing.h"
#include "core/automation/tests/tap_members_testing.h"
#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PREGION.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/FTRINDEX.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/testing/testing.h"

namespace oadocfind_test {
namespace {

namespace com = platform::com;
using com::Ptr;
using collectionstest::ValuesOf;
using tapmembers::Omitted;

// The property set that SetUp registers, Styled gives its features and the searches are asked
// about, so the tests work in one set throughout.
constexpr std::int32_t SET = 2;
constexpr std::int16_t SEQUENCE = 3;
// An area whose dataset reports a miss of its look-up, as the native feature index does.
constexpr std::int32_t REPORTING_AREA = (3 << 16) | 1;

// The result is returned as a plain VARIANT. A VT_I4 value owns no memory, so no caller has to
// clear it.
com::VARIANT Long(std::int32_t value) {
    com::VARIANT v;
    com::VariantInit(&v);
    v.vt = com::VT_I4;
    v.lVal = value;
    return v;
}

// The IDs of a collection's features, in its order; nullopt for no collection.
std::optional<std::vector<std::int32_t>> IDsOf(IMapFeatures* features) {
    // No collection and an empty collection are kept apart, since the tests expect the first from
    // a refused call and the second from a search that met nothing.
    if (!features) return std::nullopt;
    // With -1 as the start, a get_Count that fails without writing leaves the loop unentered, and
    // the failure shows through the expectation.
    std::int32_t count = -1;
    EXPECT_EQ(features->get_Count(&count), S_OK);
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < count; ++i) {
        IMapFeature* feature = nullptr;
        EXPECT_EQ(features->ItemByIndex(i, &feature), S_OK);
        // ItemByIndex hands over a reference with each item; adopting it releases the item at the
        // end of its round, even when an expectation has failed.
        const Ptr<IMapFeature> held = Ptr<IMapFeature>::adopt(feature);
        const clsDrawnObject* object = FeatureBehind(feature);
        // An item with no engine object behind it still takes a place as -1, so the list keeps its
        // length and cannot pass for one of the expected ID lists.
        ids.push_back(object ? object->GetID() : -1);
    }
    return ids;
}

// The memory dataset of source 3, which reports a miss while the feature index's report is
// on, and keeps the place each look-up was given.
class ReportingDataset : public memworld::MemoryDataset {
public:
    // The 3 matches the upper 16 bits of REPORTING_AREA, (3 << 16) | 1 = 196609, which is how
    // look-ups in that area come to this dataset.
    ReportingDataset() : MemoryDataset(3) {}
    clsDrawnObject* FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override {
        // The rectangle is copied because the pointer need not outlive the call. A null hint is
        // stored as nullopt, so the list has one entry per look-up and its last entry belongs to
        // the latest call.
        hints.push_back(hint ? std::optional<Rectangle>(*hint) : std::nullopt);
        clsDrawnObject* found = MemoryDataset::FindFeature(id, areaID, hint);
        // The switch is read by setting it: the call returns the former state, and the next line
        // puts that state back. Without the second call, every look-up would leave the report on
        // and hide a member that forgot to restore it.
        const bool report = SetFeatureLookupReport(true);
        SetFeatureLookupReport(report);
        // The report needs both a miss and the switch being on, so a silent look-up returns null
        // with no box. The test's prompter waits for the words "not found" of this text.
        if (!found && report) CORE_REPORT(CORE_ERROR, "Feature %ld not found in indexes.", static_cast<long>(id));
        return found;
    }
    std::vector<std::optional<Rectangle>> hints;
};

// A client's region: it answers the face, and nothing of it is the engine's.
struct ForeignRegion final : IMapPolyRegion {
    // Only the two base interfaces and the region's own are answered. Any other IID gets null and
    // E_NOINTERFACE, so a query for something private to the engine fails here.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == com::IID_IUnknown || iid == com::IID_IDispatch || iid == IID_IMapPolyRegion) {
            *out = static_cast<IMapPolyRegion*>(this);
            return S_OK;
        }
        *out = nullptr;
        return com::E_NOINTERFACE;
    }
    // The counts are constants and nothing is ever deleted, because the object lives on the test's
    // stack. QueryInterface can therefore hand out the pointer without counting.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return com::E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, com::ITypeInfo**) override { return com::E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return com::E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, com::WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return com::E_NOTIMPL;
    }
    // The region says it is not empty, so a search that refuses it cannot be doing so because the
    // region claims to hold nothing.
    HRESULT get_IsEmpty(VARIANT_BOOL* pVal) override {
        *pVal = 0;
        return S_OK;
    }
    HRESULT ContainsPoint(double, double, VARIANT_BOOL*) override { return com::E_NOTIMPL; }
    HRESULT ContainsPointInclusive(double, double, VARIANT_BOOL*) override { return com::E_NOTIMPL; }
    HRESULT IsPointOnEdge(double, double, VARIANT_BOOL*) override { return com::E_NOTIMPL; }
    HRESULT ContainsPoints(std::intptr_t, std::int32_t, VARIANT_BOOL*) override { return com::E_NOTIMPL; }
    HRESULT Union(IMapPolyRegion*) override { return com::E_NOTIMPL; }
    HRESULT Subtract(IMapPolyRegion*) override { return com::E_NOTIMPL; }
    HRESULT Intersect(IMapPolyRegion*) override { return com::E_NOTIMPL; }
    HRESULT XOR(IMapPolyRegion*) override { return com::E_NOTIMPL; }
    HRESULT UnionRect(IMapRectangle*) override { return com::E_NOTIMPL; }
    HRESULT UnionRectImplicit(double, double, double, double) override { return com::E_NOTIMPL; }
    HRESULT UnionCircleImplicit(double, double, double) override { return com::E_NOTIMPL; }
    HRESULT SubtractRect(IMapRectangle*) override { return com::E_NOTIMPL; }
    HRESULT SubtractRectImplicit(double, double, double, double) override { return com::E_NOTIMPL; }
    HRESULT SubtractCircleImplicit(double, double, double) override { return com::E_NOTIMPL; }
    HRESULT Empty() override { return com::E_NOTIMPL; }
    HRESULT GrowBy(double) override { return com::E_NOTIMPL; }
    HRESULT get_Bounds(IMapRectangle**) override { return com::E_NOTIMPL; }
    HRESULT get_AsString(BSTR*) override { return com::E_NOTIMPL; }
    HRESULT get_AsFeatures(IMapFeatures**) override { return com::E_NOTIMPL; }
};

// A client's rectangle (interface units); one that is unreadable fails its getters.
struct ForeignRectangle final : pointstest::RectangleFace {
    // The four numbers are left, bottom, width and height in interface units, so 20000 means 20 m
    // at a factor of 1000. The flag decides whether the getters deliver them.
    ForeignRectangle(double l, double b, double w, double h, bool readable)
        : left(l), bottom(b), width(w), height(h), ok(readable) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == com::IID_IUnknown || iid == IID_IMapRectangle) {
            *out = static_cast<IMapRectangle*>(this);
            return S_OK;
        }
        *out = nullptr;
        return com::E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    // All four getters go through here, so an unreadable rectangle fails each of them alike and
    // leaves the caller's variable as it was.
    HRESULT Get(double value, double* out) const {
        if (!ok) return com::E_NOTIMPL;
        *out = value;
        return S_OK;
    }
    HRESULT get_Left(double* v) override { return Get(left, v); }
    HRESULT put_Left(double) override { return com::E_NOTIMPL; }
    HRESULT get_Bottom(double* v) override { return Get(bottom, v); }
    HRESULT put_Bottom(double) override { return com::E_NOTIMPL; }
    HRESULT get_Width(double* v) override { return Get(width, v); }
    HRESULT put_Width(double) override { return com::E_NOTIMPL; }
    HRESULT get_Height(double* v) override { return Get(height, v); }
    HRESULT put_Height(double) override { return com::E_NOTIMPL; }
    double left, bottom, width, height;
    bool ok;
};

// A document with property set 2 whose features are visible and hitable in it, reached
// through its MapDocument.
class FindMembers : public DocumentTest {
protected:
    // The base class runs first because it provides m_pDoc. The set is registered before its
    // current sequence is chosen, and both are done before the MapDocument is made over the
    // document.
    void SetUp() override {
        DocumentTest::SetUp();
        m_pDoc->RegisterPropertySet(SET);
        m_pDoc->SetCurrentSequence(SET, SEQUENCE);
        face = Ptr<IMapDocument>::adopt(NewMapDocument(m_pDoc));
        ASSERT_TRUE(face);
    }
    // The unit factor is shared beyond the fixture and some tests leave it at 1e6, so it goes back
    // to 1000 for the next one. The face is released while the document still exists, before the
    // base class takes it down.
    void TearDown() override {
        SetUnitFactor(1000.0);
        face.reset();
        DocumentTest::TearDown();
    }
    template <class T>
    T* Styled(T* object) {
        // The feature's property reference is sized to this single set first, and then the
        // properties for SET and SEQUENCE are fetched and switched on. This happens before Held
        // receives the object, so it is already visible and hitable once the searches can meet it.
        const std::int32_t ids[] = {SET};
        object->GetPropertyRef()->SetSize(1, ids);
        clsProperty* property = object->GetProperties(SET, SEQUENCE);
        property->SetVisible(true);
        property->SetHitable(true);
        return Held(object);
    }
    // The dataset of source 3 with its one area.
    ReportingDataset& Reporting() {
        // The dataset is made on the first call and the same one is returned afterwards, so the
        // hints collected during a test can be read at its end. It is attached and mapped to
        // source 3 before the area is made, because the area's ID belongs to that source.
        if (!m_pReporting) {
            m_pReporting = new ReportingDataset;
            m_pWorld->World()->AttachDataset(m_pReporting);
            m_pWorld->World()->SetSourceDataset(3, m_pReporting);
            m_pWorld->MakeArea(REPORTING_AREA);
        }
        return *m_pReporting;
    }

    // This is the test's own reference to the MapDocument; TearDown gives it up explicitly instead
    // of leaving it to the destructor.
    Ptr<IMapDocument> face;
    ReportingDataset* m_pReporting = nullptr;  // the world's
};

// Lines 1 and 2 and text 3 inside 10 m, line 4 across the right edge, line 5 far off;
// searches in millimetres, then in metres.
TEST_F(FindMembers, RectangleSearchesScaleTheirRectangleAndFilterByClass) {
    Styled(NewLine({M(1, 1), M(2, 2)}, false, 1));
    Styled(NewLine({M(3, 3), M(4, 4)}, false, 2));
    Styled(new clsText(3, "in", M(5, 5)));
    Styled(NewLine({M(8, 5), M(15, 5)}, false, 4));
    Styled(NewLine({M(50, 50), M(51, 51)}, false, 5));
    using Search = HRESULT (IMapDocument::*)(double, double, double, double, std::int32_t, VARIANT, IMapFeatures**);
    // A string as class filter is not a number, and its row expects the same four features as an
    // omitted filter. The variant is declared ahead of the table because the row holds a plain
    // VARIANT made from it.
    const com::Variant noNumber(std::u16string_view(u"lines"));
    struct Case {
        const char* name;
        Search search;
        double factor;
        VARIANT cid;
        std::vector<std::int32_t> found;
    };
    const Case cases[] = {
        {"in, cid omitted", &IMapDocument::FeaturesIn, 1000, Omitted(), {1, 2, 3, 4}},
        {"in, polylines", &IMapDocument::FeaturesIn, 1000, Long(CLASSID_POLYLINE), {1, 2, 4}},
        {"in, texts", &IMapDocument::FeaturesIn, 1000, Long(CLASSID_TEXT), {3}},
        {"in, cid no number", &IMapDocument::FeaturesIn, 1000, noNumber, {1, 2, 3, 4}},
        {"in, metres", &IMapDocument::FeaturesIn, 1e6, Omitted(), {1, 2, 3, 4}},
        {"intersecting", &IMapDocument::FeaturesIntersecting, 1000, Long(CLASSID_POLYLINE), {1, 2, 4}},
        {"contained", &IMapDocument::FeaturesContained, 1000, Omitted(), {1, 2, 3}},
        {"contained, metres", &IMapDocument::FeaturesContained, 1e6, Long(CLASSID_POLYLINE), {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUnitFactor(c.factor);
        // The core's unit is a millionth of a metre: 10e6 / 1000 gives 10000 for millimetres and
        // 10e6 / 1e6 gives 10 for metres. The factor is set first because the member scales with
        // the one in force when it is called.
        const double side = 10e6 / c.factor;  // 10 m
        IMapFeatures* found = nullptr;
        ASSERT_EQ(((*face).*c.search)(0, 0, side, side, SET, c.cid, &found), S_OK);
        const Ptr<IMapFeatures> held = Ptr<IMapFeatures>::adopt(found);
        // The lists are compared in order, so the rows also fix the order in which the collection
        // yields its features.
        EXPECT_EQ(IDsOf(found), c.found);
    }
    // Nothing there: an empty collection, not none.
    IMapFeatures* none = nullptr;
    // The last row left the factor at 1e6. Back at 1000, the call below asks for a square of 1 cm
    // whose corner lies at (-9, -9) m, far from every line.
    SetUnitFactor(1000);
    ASSERT_EQ(face->FeaturesIn(-9000, -9000, 10, 10, SET, Omitted(), &none), S_OK);
    const Ptr<IMapFeatures> heldNone = Ptr<IMapFeatures>::adopt(none);
    EXPECT_EQ(IDsOf(none), std::vector<std::int32_t>{});
}

// A feature of area 2 and one of the reporting area, each found by key; a feature waiting
// in the import batch only by Feature.
TEST_F(FindMembers, KeyLookupsFindHeldFeaturesAndOnlyFeatureLetsTheMissBeReported) {
    Reporting();
    clsDrawnObject* line = Held(NewLine({M(1, 1), M(2, 2)}, false, 7));
    clsDrawnObject* far = NewLine({M(30, 30), M(31, 31)}, false, 8);
    // The area is set before Held is called, so the line is filed under source 3 and not under the
    // default area.
    far->SetAreaID(REPORTING_AREA);
    Held(far);
    clsDrawnObject* waiting = NewLine({M(5, 5), M(6, 6)}, false, 9);
    waiting->SetAreaID(memworld::MemoryWorld::DEFAULT_AREA);
    // This line goes to the import list and never through Held, so only a member that also looks
    // through the batch can find it.
    ASSERT_GE(m_pDoc->AddToImportList(waiting), 0);
    enum Member { FEATURE, TRY, NEAR };
    struct Case {
        const char* name;
        Member member;
        std::int32_t areaID, id;
        clsDrawnObject* found;
        // True where the miss must raise one box; the loop scripts that box and counts it.
        bool reported;
    };
    const std::int32_t area = memworld::MemoryWorld::DEFAULT_AREA;
    // ID 99 is missing from the reporting area for all three members, but only Feature lets the
    // report through. Area 77 has zero in its upper 16 bits, so it does not lead to source 3, and
    // that miss is expected to stay silent. The FeatureNear rows stand last because the checks
    // after the loop read the final look-up.
    const Case cases[] = {
        {"Feature, held", FEATURE, area, 7, line, false},
        {"Feature, other source", FEATURE, REPORTING_AREA, 8, far, false},
        {"Feature, import batch", FEATURE, area, 9, waiting, false},
        {"Feature, missing", FEATURE, REPORTING_AREA, 99, nullptr, true},
        {"Feature, no area", FEATURE, 77, 7, nullptr, false},
        {"TryFindFeature, held", TRY, REPORTING_AREA, 8, far, false},
        {"TryFindFeature, import batch", TRY, area, 9, nullptr, false},
        {"TryFindFeature, missing", TRY, REPORTING_AREA, 99, nullptr, false},
        {"FeatureNear, held", NEAR, REPORTING_AREA, 8, far, false},
        {"FeatureNear, missing", NEAR, REPORTING_AREA, 99, nullptr, false},
    };
    platform::ui::ScriptedPrompter& prompter = platform::testing::scriptedPrompter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompter keeps its boxes from row to row, so each row compares with the number
        // present before its call.
        const std::size_t boxes = prompter.boxes().size();
        if (c.reported) prompter.expect(platform::ui::IDOK, "not found");
        // The start value is a pointer that cannot be valid. On a miss the member has to overwrite
        // it with null, and a member that merely left it alone would not pass.
        IUnknown* got = reinterpret_cast<IUnknown*>(1);
        HRESULT hr = E_FAIL;
        if (c.member == FEATURE) hr = face->Feature(c.areaID, c.id, &got);
        if (c.member == TRY) hr = face->TryFindFeature(c.areaID, c.id, &got);
        if (c.member == NEAR) hr = face->FeatureNear(c.areaID, c.id, 30000, 29000, 2000, &got);
        const Ptr<IUnknown> held = Ptr<IUnknown>::adopt(got);
        // A miss is S_FALSE, which counts as success in COM, so callers must look at the pointer
        // or the exact code and not only test for failure.
        EXPECT_EQ(hr, c.found ? S_OK : S_FALSE);
        EXPECT_EQ(FeatureBehind(got), c.found);
        // FeatureBehind may give null for an object that is no feature as well, so the returned
        // pointer itself is checked too.
        if (!c.found) {
            EXPECT_EQ(got, nullptr);
        }
        EXPECT_EQ(prompter.boxes().size(), boxes + (c.reported ? 1 : 0));
    }
    // FeatureNear hands the square at (X, Y) of side Width, in core units, as the place.
    ASSERT_FALSE(Reporting().hints.empty());
    // The last look-up came from the row "FeatureNear, missing", so a place is passed on even when
    // nothing is found. The values follow from the factor: 30000 * 1000 = 30e6, 29000 * 1000 =
    // 29e6 and 2000 * 1000 = 2e6.
    const std::optional<Rectangle> around = Reporting().hints.back();
    ASSERT_TRUE(around.has_value());
    EXPECT_EQ(around->MinX(), 30e6);
    EXPECT_EQ(around->MinY(), 29e6);
    EXPECT_EQ(around->Width(), 2e6);
    EXPECT_EQ(around->Height(), 2e6);
    // The report is switched back on after a silent look-up.
    EXPECT_TRUE(SetFeatureLookupReport(true));
}

// An L of 10 m; a line in its notch falls outside, one in its foot inside.
TEST_F(FindMembers, FeaturesInRegionTakesOnlyTheEnginesRegions) {
    Styled(NewLine({M(6, 6), M(8, 8)}, false, 1));
    Styled(NewLine({M(1, 1), M(2, 8)}, false, 2));
    const std::vector<clsDPoint> l = {M(0, 0), M(10, 0), M(10, 4), M(4, 4), M(4, 10), M(0, 10)};
    auto* region = new clsPolyRegion(PointRun{const_cast<clsDPoint*>(l.data()), static_cast<std::int32_t>(l.size())});
    // With true the wrapper takes over the region made by new; with false, below, it only refers
    // to one that stays the test's. The region on the stack is declared before its wrapper, so the
    // wrapper goes first.
    const Ptr<IMapPolyRegion> owned = Ptr<IMapPolyRegion>::adopt(NewMapPolyRegion(region, true));
    clsPolyRegion nothingThere;
    const Ptr<IMapPolyRegion> shown = Ptr<IMapPolyRegion>::adopt(NewMapPolyRegion(&nothingThere, false));
    const Ptr<IMapPolyRegion> empty = Ptr<IMapPolyRegion>::adopt(NewMapPolyRegion(nullptr, false));
    ForeignRegion foreign;
    struct Case {
        const char* name;
        IMapPolyRegion* region;
        HRESULT hr;
        std::optional<std::vector<std::int32_t>> found;
    };
    // A region without rings is a valid question with an empty answer, S_OK and a collection of
    // none. A wrapper holding no region, a client's object and null are refused with E_FAIL, and
    // no collection comes back.
    const Case cases[] = {
        {"the engine's, owned", owned.get(), S_OK, std::vector<std::int32_t>{2}},
        {"the engine's, a region without rings", shown.get(), S_OK, std::vector<std::int32_t>{}},
        {"the engine's, holding no region", empty.get(), E_FAIL, std::nullopt},
        {"a client's", &foreign, E_FAIL, std::nullopt},
        {"none", nullptr, E_FAIL, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMapFeatures* found = nullptr;
        EXPECT_EQ(face->FeaturesInRegion(c.region, SET, Omitted(), &found), c.hr);
        const Ptr<IMapFeatures> held = Ptr<IMapFeatures>::adopt(found);
        EXPECT_EQ(IDsOf(found), c.found);
    }
}

// Area 2 covers the plane; area 5 has a sheet of (0, 0)..(10, 10) m and a coverage of its
// lower half. Points and rectangles in millimetres.
TEST_F(FindMembers, AreaSearchesScaleTheirPlaceAndTakeOnlyTheEnginesRectangle) {
    // The sheet reaches to y = 10 m but the coverage only to y = 5 m. A point at y = 7 m therefore
    // lies in the area's sheet and outside its coverage, which tells the two point searches apart.
    clsArea* five = m_pWorld->MakeArea(5);
    five->SetSheetBounds(Rectangle(0, 0, 10e6, 10e6));
    memworld::SetRectangleRegion(five->GetCoverage(), Rectangle(0, 0, 10e6, 5e6));
    const Ptr<IMapRectangle> engineRect = Ptr<IMapRectangle>::adopt(NewMapRectangle(Rectangle(1e6, 1e6, 2e6, 2e6)));
    // Each getter of this one works, so its refusal can rest only on whose object it is, not on a
    // failed read. The other one covers a client's object whose getters fail.
    ForeignRectangle readable(20000, 20000, 1000, 1000, true);
    ForeignRectangle unreadable(1000, 1000, 1000, 1000, false);
    using Values = std::optional<std::vector<std::int32_t>>;
    struct Case {
        const char* name;
        // The members take different arguments, so each row wraps its call. The lambdas hold the
        // rectangles by reference, which is sound because those are declared before the table and
        // outlive it.
        std::function<HRESULT(IIntegers**)> call;
        HRESULT hr;
        Values found;
    };
    // Area 5 comes and goes with the place: (2, 7) m is in its sheet, (20, 7) m is beyond it, and
    // of the two coverage points only (2, 3) m is low enough. Areas 2 and 1 are in each successful
    // answer, with 5 between them when it is present.
    const Case cases[] = {
        {"containing (2, 7) m",
         [&](IIntegers** out) { return face->AreasContaining(2000, 7000, out); }, S_OK,
         std::vector<std::int32_t>{2, 5, 1}},
        {"containing (20, 7) m", [&](IIntegers** out) { return face->AreasContaining(20000, 7000, out); }, S_OK,
         std::vector<std::int32_t>{2, 1}},
        {"coverage at (2, 7) m",
         [&](IIntegers** out) { return face->AreaCoveragesContaining(2000, 7000, out); }, S_OK,
         std::vector<std::int32_t>{2, 1}},
        {"coverage at (2, 3) m",
         [&](IIntegers** out) { return face->AreaCoveragesContaining(2000, 3000, out); }, S_OK,
         std::vector<std::int32_t>{2, 5, 1}},
        {"intersecting the engine's rectangle",
         [&](IIntegers** out) { return face->AreasIntersecting(engineRect.get(), out); }, S_OK,
         std::vector<std::int32_t>{2, 5, 1}},
        {"a client's rectangle, readable as it is",
         [&](IIntegers** out) { return face->AreasIntersecting(&readable, out); }, E_FAIL, std::nullopt},
        {"a client's rectangle that cannot be read",
         [&](IIntegers** out) { return face->AreasIntersecting(&unreadable, out); }, E_FAIL, std::nullopt},
        {"no rectangle", [&](IIntegers** out) { return face->AreasIntersecting(nullptr, out); }, E_FAIL,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IIntegers* found = nullptr;
        // The pointer starts as null, and for a refused call it must still be null, which ValuesOf
        // turns into nullopt.
        EXPECT_EQ(c.call(&found), c.hr);
        const Ptr<IIntegers> held = Ptr<IIntegers>::adopt(found);
        EXPECT_EQ(ValuesOf(found), c.found);
    }
}

// SelectIn finds nothing even with a feature in the rectangle, after the box.
TEST_F(FindMembers, SelectInWarnsAndAnswersNothing) {
    // The line lies well within the rectangle asked for below, so the missing result cannot be put
    // down to an empty place.
    Styled(NewLine({M(1, 1), M(2, 2)}, false, 1));
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "Doc.SelectIn() is obsolete");
    // An invalid start value shows that the member itself writes null. It still returns S_OK, so a
    // caller learns of the empty answer only from the pointer.
    IMapFeatures* found = reinterpret_cast<IMapFeatures*>(1);
    EXPECT_EQ(face->SelectIn(0, 0, 10000, 10000, SET, &found), S_OK);
    EXPECT_EQ(found, nullptr);
}

// Two lines meet at (20, 20) m; the point goes in millimetres, then in metres.
TEST_F(FindMembers, CoincidentDataPointsScalesThePoint) {
    Styled(NewLine({M(10, 20), M(20, 20)}, false, 1));
    Styled(NewLine({M(20, 20), M(20, 30)}, false, 2));
    std::int32_t count = -1;
    EXPECT_EQ(face->CoincidentDataPoints(20000, 20000, &count), S_OK);
    EXPECT_EQ(count, 2);
    // The second call has the same kind of place in metres: 10 * 1e6 = 10e6 core units. Scaled by
    // the old 1000 it would lie at 1 cm, where neither line has a point.
    SetUnitFactor(1e6);
    EXPECT_EQ(face->CoincidentDataPoints(10, 20, &count), S_OK);
    EXPECT_EQ(count, 1);
}

// Scripts reach the members by name; object arguments come as the faces scripts hold.
TEST_F(FindMembers, ScriptsReachTheMembersByName) {
    clsDrawnObject* line = Styled(NewLine({M(1, 1), M(2, 2)}, false, 1));
    // The fixture's face keeps its own reference, so the late-bound holder must add one. Adopting
    // the raw pointer instead would release it once too often.
    const com::Late late(Ptr<com::IDispatch>::retain_raw(face.get()));
    // Five arguments are passed and the class filter is left out, so this also shows that a script
    // may omit it.
    const com::Variant found = late.call("FeaturesIn", {com::Variant(0.0), com::Variant(0.0), com::Variant(10000.0),
                                                        com::Variant(10000.0), com::Variant(SET)});
    ASSERT_EQ(found.vt, com::VT_DISPATCH);
    EXPECT_EQ(com::Late(found).get("Count").lVal, 1);
    const com::Variant feature = late.call("Feature", {com::Variant(line->GetAreaID()), com::Variant(1)});
    // Feature gives its result as IUnknown, so it arrives as VT_UNKNOWN, whereas the collections
    // arrive as VT_DISPATCH.
    ASSERT_EQ(feature.vt, com::VT_UNKNOWN);
    EXPECT_EQ(FeatureBehind(feature.punkVal), line);

    const std::vector<clsDPoint> square = {M(0, 0), M(10, 0), M(10, 10), M(0, 10)};
    auto* region = new clsPolyRegion(PointRun{const_cast<clsDPoint*>(square.data()), 4});
    com::VARIANT regionArg;
    com::VariantInit(&regionArg);
    regionArg.vt = com::VT_DISPATCH;
    // The raw variant owns the reference of the new wrapper. The Variant made from it holds one of
    // its own, so clearing the raw one leaves the wrapper alive for the call.
    regionArg.pdispVal = NewMapPolyRegion(region, true);
    const com::Variant regionValue(regionArg);
    com::VariantClear(&regionArg);
    const com::Variant inRegion = late.call("FeaturesInRegion", {regionValue, com::Variant(SET)});
    ASSERT_EQ(inRegion.vt, com::VT_DISPATCH);
    EXPECT_EQ(com::Late(inRegion).get("Count").lVal, 1);
    // The region is asked again after the search and is still not empty: the member has neither
    // consumed nor emptied the caller's object.
    EXPECT_EQ(com::Late(regionValue).get("IsEmpty").boolVal, 0);

    com::VARIANT rectArg;
    com::VariantInit(&rectArg);
    // The rectangle travels as VT_UNKNOWN and not as VT_DISPATCH like the region, so the member
    // must accept an object argument in that form as well.
    rectArg.vt = com::VT_UNKNOWN;
    rectArg.punkVal = NewMapRectangle(Rectangle(1e6, 1e6, 1e6, 1e6));
    const com::Variant rectValue(rectArg);
    com::VariantClear(&rectArg);
    const com::Variant areas = late.call("AreasIntersecting", {rectValue});
    ASSERT_EQ(areas.vt, com::VT_DISPATCH);
    // This test makes no area of its own, so the count covers only the two areas the world already
    // has.
    EXPECT_EQ(com::Late(areas).get("Count").lVal, 2);
    // With the factor at 1000 the point is (1, 1) m, the start of the only line, hence a single
    // data point.
    EXPECT_EQ(late.call("CoincidentDataPoints", {com::Variant(1000.0), com::Variant(1000.0)}).lVal, 1);
}

// Without its document every member answers "Invalid object" and runs nothing.
TEST_F(FindMembers, MembersOfADocumentThatIsGoneAreInvalid) {
    // A null document still yields a working wrapper, and each member has to check for the
    // document before using it.
    const Ptr<IMapDocument> orphan = Ptr<IMapDocument>::adopt(NewMapDocument(nullptr));
    IUnknown* feature = nullptr;
    IMapFeatures* features = nullptr;
    IIntegers* areas = nullptr;
    std::int32_t count = -1;
    EXPECT_EQ(orphan->Feature(2, 1, &feature), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->FeaturesIn(0, 0, 1, 1, SET, Omitted(), &features), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->AreasContaining(0, 0, &areas), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->CoincidentDataPoints(0, 0, &count), E_INVALID_OBJECT);
    // No box is scripted here, so SelectIn has to refuse before it comes to its warning.
    EXPECT_EQ(orphan->SelectIn(0, 0, 1, 1, SET, &features), E_INVALID_OBJECT);
    // The refused call has left the caller's variable alone, so its value must not be read without
    // checking the result code.
    EXPECT_EQ(count, -1);
}

}  // namespace
}  // namespace oadocfind_test
