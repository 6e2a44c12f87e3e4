#include "core/automation/OAPLYRGN.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/automation/OABASE.h"
#include "core/automation/OAFEATURES.h"
#include "core/automation/OAHAD.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/PREGION.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oaplyrgn {
namespace {

// A point test answers false for an ordinate without a value: no ring holds it.
bool HasValue(const clsDPoint& p) { return !IsNullOrdinate(p.x) && !IsNullOrdinate(p.y); }

// One record of ContainsPoints as the client lays it out (packed, 20 bytes).
constexpr std::size_t kPointInfoSize = 20;
constexpr std::size_t kInsideOffset = 16;

// The ring of an implicit rectangle, scaled.
Rectangle CoreRect(double x, double y, double w, double h) {
    return Rectangle(ToCoreUnits(x), ToCoreUnits(y), ToCoreUnits(w), ToCoreUnits(h));
}

class clsMapPolyRegion final
    : public clsAutomationObject<clsMapPolyRegion, IMapPolyRegion, IID_IMapPolyRegion, CLSID_MapPolyRegion> {
public:
    clsMapPolyRegion(clsPolyRegion* region, bool owns) : m_pRegion(region), m_bOwns(owns) {}
    explicit clsMapPolyRegion(std::function<clsPolyRegion*()> find)
        : m_pRegion(nullptr), m_bOwns(false), m_Find(std::move(find)) {}
    ~clsMapPolyRegion() override {
        clsMemberFrame frame;
        if (m_bOwns) delete m_pRegion;
    }
    static const com::MemberTable& member_table();
    clsPolyRegion* GetRegion() const { return m_Find ? m_Find() : m_pRegion; }

    HRESULT ContainsPoint(double X, double Y, VARIANT_BOOL* pVal) override {
        return TestPoint(X, Y, pVal, &clsPolyRegion::ContainsPoint);
    }
    HRESULT ContainsPointInclusive(double X, double Y, VARIANT_BOOL* pVal) override {
        return TestPoint(X, Y, pVal, &clsPolyRegion::ContainsPointInclusive);
    }
    HRESULT IsPointOnEdge(double X, double Y, VARIANT_BOOL* pVal) override {
        return TestPoint(X, Y, pVal, &clsPolyRegion::IsPointOnEdge);
    }

    HRESULT ContainsPoints(std::intptr_t pPointInfo, std::int32_t Count, VARIANT_BOOL* pVal) override {
        return Member(pVal, [&](clsPolyRegion& region) {
            *pVal = VARIANT_FALSE;
            auto* array = reinterpret_cast<SAFEARRAY*>(pPointInfo);
            std::int32_t lower = -1, upper = -1;
            if (ValidateHAD(array, kPointInfoSize, 1, &lower, &upper) != HAD_OK) return S_OK;
            // In 64 bits: lower + Count - 1 must not wrap for a large Count.
            const std::int64_t last = std::min<std::int64_t>(upper, std::int64_t{lower} + Count - 1);
            for (std::int64_t i = lower; i <= last; ++i) {
                auto* record = static_cast<unsigned char*>(HADElementPtr(array, static_cast<std::int32_t>(i)));
                if (!record) {
                    CORE_REPORT(CORE_ERROR, "ContainsPoints: Array access error!");
                    return S_OK;
                }
                double x = 0, y = 0;
                std::memcpy(&x, record, sizeof x);
                std::memcpy(&y, record + sizeof x, sizeof y);
                const clsDPoint p = CorePointFromXY(x, y);
                const std::int32_t inside = HasValue(p) && region.ContainsPoint(p) ? -1 : 0;
                std::memcpy(record + kInsideOffset, &inside, sizeof inside);
            }
            *pVal = VARIANT_TRUE;
            return S_OK;
        });
    }

    HRESULT Union(IMapPolyRegion* r) override { return WithRegion(r, &clsPolyRegion::Union); }
    HRESULT Subtract(IMapPolyRegion* r) override { return WithRegion(r, &clsPolyRegion::Subtract); }
    HRESULT Intersect(IMapPolyRegion* r) override { return WithRegion(r, &clsPolyRegion::Intersect); }
    HRESULT XOR(IMapPolyRegion* r) override { return WithRegion(r, &clsPolyRegion::XOR); }

    HRESULT UnionRect(IMapRectangle* r) override { return WithRectangle(r, &clsPolyRegion::UnionRing); }
    HRESULT UnionRectImplicit(double X, double Y, double W, double H) override {
        return WithRing(clsPointRing(CoreRect(X, Y, W, H)), &clsPolyRegion::UnionRing);
    }
    HRESULT UnionCircleImplicit(double cx, double cy, double r) override {
        return WithRing(clsPointRing(CorePointFromXY(cx, cy), ToCoreUnits(r)), &clsPolyRegion::UnionRing);
    }
    HRESULT SubtractRect(IMapRectangle* r) override { return WithRectangle(r, &clsPolyRegion::SubtractRing); }
    HRESULT SubtractRectImplicit(double X, double Y, double W, double H) override {
        return WithRing(clsPointRing(CoreRect(X, Y, W, H)), &clsPolyRegion::SubtractRing);
    }
    HRESULT SubtractCircleImplicit(double cx, double cy, double r) override {
        return WithRing(clsPointRing(CorePointFromXY(cx, cy), ToCoreUnits(r)), &clsPolyRegion::SubtractRing);
    }

    HRESULT Empty() override {
        return Edit([](clsPolyRegion& region) {
            region.Empty();
            return S_OK;
        });
    }
    HRESULT get_IsEmpty(VARIANT_BOOL* pVal) override {
        return Member(pVal, [&](clsPolyRegion& region) {
            *pVal = ToVariantBool(region.IsEmpty());
            return S_OK;
        });
    }
    HRESULT GrowBy(double d) override {
        return Edit([&](clsPolyRegion& region) {
            // A distance the region cannot take leaves it as it was, which the core reports.
            region.GrowBy(ToCoreUnits(d));
            return S_OK;
        });
    }
    HRESULT get_Bounds(IMapRectangle** pVal) override {
        return Member(pVal, [&](clsPolyRegion& region) {
            *pVal = NewMapRectangle(region.GetBounds());
            return *pVal ? S_OK : com::E_OUTOFMEMORY;
        });
    }
    HRESULT get_AsString(BSTR* pVal) override {
        return Member(pVal, [&](clsPolyRegion& region) {
            *pVal = AnsiToBSTR(region.AsString());
            return *pVal ? S_OK : com::E_OUTOFMEMORY;
        });
    }
    HRESULT get_AsFeatures(IMapFeatures** pVal) override {
        return Member(pVal, [&](clsPolyRegion& region) {
            *pVal = nullptr;
            std::unique_ptr<clsList> features(region.AsFeatures());
            if (!features) return com::E_OUTOFMEMORY;
            AddToCurrentDocument(*features);
            // The collection owns the list from here, and frees it itself when it cannot be made;
            // the features the document took stay its own.
            *pVal = NewMapFeaturesDeferred(features.release(), true, 0);
            if (!*pVal) return com::E_OUTOFMEMORY;
            // Built now, the collection's list holds its features: an undo of their steps
            // before its first use would otherwise leave it pointing at deleted ones.
            MapFeaturesList(*pVal);
            return S_OK;
        });
    }

private:
    // Every member's frame: without a region "Invalid object", nothing run; E_POINTER for a
    // null result.
    template <class T, class F>
    HRESULT Member(T* out, F&& body) {
        clsMemberFrame frame;
        clsPolyRegion* region = GetRegion();
        if (!region) return InvalidObject();
        if (!out) return com::E_POINTER;
        return body(*region);
    }
    // The frame of a member without a result.
    template <class F>
    HRESULT Edit(F&& body) {
        clsMemberFrame frame;
        clsPolyRegion* region = GetRegion();
        if (!region) return InvalidObject();
        return body(*region);
    }

    using PointTest = bool (clsPolyRegion::*)(const clsDPoint&) const;
    HRESULT TestPoint(double x, double y, VARIANT_BOOL* pVal, PointTest test) {
        return Member(pVal, [&](clsPolyRegion& region) {
            const clsDPoint p = CorePointFromXY(x, y);
            *pVal = ToVariantBool(HasValue(p) && (region.*test)(p));
            return S_OK;
        });
    }

    // The core answers false only when the clipper ran out of memory; the region kept its rings.
    static HRESULT Outcome(bool done) { return done ? S_OK : com::E_OUTOFMEMORY; }

    using RegionOp = bool (clsPolyRegion::*)(const clsPolyRegion&);
    HRESULT WithRegion(IMapPolyRegion* r, RegionOp op) {
        return Edit([&](clsPolyRegion& region) {
            const clsPolyRegion* other = GetRegionOfMapPolyRegion(r);
            if (!other) return E_FAIL;
            return Outcome((region.*op)(*other));
        });
    }

    using RingOp = bool (clsPolyRegion::*)(const PointRun&);
    HRESULT WithRing(const clsPointRing& ring, RingOp op) {
        return Edit([&](clsPolyRegion& region) {
            if (!ring.points) return com::E_OUTOFMEMORY;
            return Outcome((region.*op)(ring));
        });
    }
    HRESULT WithRectangle(IMapRectangle* r, RingOp op) {
        return Edit([&](clsPolyRegion& region) {
            Rectangle rect;
            if (!MapRectangleToRectangle(r, &rect)) return E_FAIL;
            const clsPointRing ring(rect);
            if (!ring.points) return com::E_OUTOFMEMORY;
            return Outcome((region.*op)(ring));
        });
    }

    // Each feature goes into the current document as its own "Create Feature" step; one the
    // document did not take leaves the list, and is deleted unless the document keeps it
    // pending. Without a document none is taken.
    static void AddToCurrentDocument(clsList& features) {
        clsCoreDoc* doc = GetCurrentDoc();
        for (std::int32_t i = 0; i < features.GetCount();) {
            clsFeature* feature = nullptr;
            features.GetAt(i, &feature);
            if (doc && doc->AssignFeatureUndoable(feature, nullptr, UNDO_CREATE_FEATURE, 0) == DOC_DONE) {
                ++i;
                continue;
            }
            features.RemoveAt(i);
            if (!doc || (!doc->IsPending(feature) && !doc->HoldsFeature(feature))) delete feature;
        }
    }

    clsPolyRegion* m_pRegion;
    bool m_bOwns;
    std::function<clsPolyRegion*()> m_Find;  // set for a region its owner may drop
};

using D = clsMapPolyRegion;
using namespace oainvoke::kinds;
using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Gives;
constexpr auto R8 = com::VT_R8;

constexpr com::ParamDesc kRetBool[] = {{"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRetObject[] = {{"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRetText[] = {{"pVal", com::VT_BSTR, com::PARAM_RETVAL}};
constexpr com::ParamDesc kXYRetBool[] = {{"X", R8}, {"Y", R8}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
// Array handles are addresses: late-bound they cross as doubles, which hold every address a
// process has exactly.
constexpr com::ParamDesc kPoints[] = {
    {"pPointInfo", R8}, {"Count", com::VT_I4}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRegion[] = {{"r", com::VT_DISPATCH}};
constexpr com::ParamDesc kRect[] = {{"r", com::VT_DISPATCH}};
constexpr com::ParamDesc kXYWH[] = {{"X", R8}, {"Y", R8}, {"W", R8}, {"H", R8}};
constexpr com::ParamDesc kCircle[] = {{"cx", R8}, {"cy", R8}, {"r", R8}};
constexpr com::ParamDesc kDistance[] = {{"d", R8}};

// A handle that is no whole number in address range is refused with E_INVALIDARG.
HRESULT ContainsPointsCall(void* s, const com::Call& c) {
    const double handle = c.r8(0);
    if (!(handle >= 0.0 && handle < 9007199254740992.0) || std::trunc(handle) != handle) return com::E_INVALIDARG;
    VARIANT_BOOL value = VARIANT_FALSE;
    const HRESULT hr = static_cast<D*>(s)->ContainsPoints(static_cast<std::intptr_t>(handle), c.i4(1), &value);
    if (SUCCEEDED(hr)) c.return_bool(value != VARIANT_FALSE);
    return hr;
}

// Object arguments as a script passes them, asked for the face the member takes (null when
// they have none); the member then reads only this engine's objects.
template <class I, HRESULT (D::*Method)(I*)>
HRESULT WithFace(void* s, const com::Call& c) {
    const IID& iid = std::is_same_v<I, IMapPolyRegion> ? IID_IMapPolyRegion : IID_IMapRectangle;
    com::Ptr<I> face;
    SafeQueryInterface(c.dispatch(0), iid, face.put_void());
    return (static_cast<D*>(s)->*Method)(face.get());
}

constexpr com::Member kMembers[] = {
    {"ContainsPoint", AUTO, FUNC, kXYRetBool, &Calls<&D::ContainsPoint, VARIANT_BOOL, com::VT_BOOL, R8, R8>},
    {"ContainsPointInclusive", AUTO, FUNC, kXYRetBool,
     &Calls<&D::ContainsPointInclusive, VARIANT_BOOL, com::VT_BOOL, R8, R8>},
    {"IsPointOnEdge", AUTO, FUNC, kXYRetBool, &Calls<&D::IsPointOnEdge, VARIANT_BOOL, com::VT_BOOL, R8, R8>},
    {"ContainsPoints", AUTO, FUNC, kPoints, &ContainsPointsCall},
    {"Union", AUTO, FUNC, kRegion, &WithFace<IMapPolyRegion, &D::Union>},
    {"Subtract", AUTO, FUNC, kRegion, &WithFace<IMapPolyRegion, &D::Subtract>},
    {"Intersect", AUTO, FUNC, kRegion, &WithFace<IMapPolyRegion, &D::Intersect>},
    {"XOR", AUTO, FUNC, kRegion, &WithFace<IMapPolyRegion, &D::XOR>},
    {"UnionRect", AUTO, FUNC, kRect, &WithFace<IMapRectangle, &D::UnionRect>},
    {"UnionRectImplicit", AUTO, FUNC, kXYWH, &Does<&D::UnionRectImplicit, R8, R8, R8, R8>},
    {"UnionCircleImplicit", AUTO, FUNC, kCircle, &Does<&D::UnionCircleImplicit, R8, R8, R8>},
    {"SubtractRect", AUTO, FUNC, kRect, &WithFace<IMapRectangle, &D::SubtractRect>},
    {"SubtractRectImplicit", AUTO, FUNC, kXYWH, &Does<&D::SubtractRectImplicit, R8, R8, R8, R8>},
    {"SubtractCircleImplicit", AUTO, FUNC, kCircle, &Does<&D::SubtractCircleImplicit, R8, R8, R8>},
    {"Empty", AUTO, FUNC, {}, &Does<&D::Empty>},
    {"IsEmpty", AUTO, GET, kRetBool, &Gives<&D::get_IsEmpty, com::VT_BOOL>},
    {"GrowBy", AUTO, FUNC, kDistance, &Does<&D::GrowBy, R8>},
    {"Bounds", AUTO, GET, kRetObject, &Gives<&D::get_Bounds, com::VT_DISPATCH>},
    {"AsString", AUTO, GET, kRetText, &Gives<&D::get_AsString, com::VT_BSTR>},
    {"AsFeatures", AUTO, GET, kRetObject, &Gives<&D::get_AsFeatures, com::VT_DISPATCH>},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapPolyRegionDesc{"IMapPolyRegion", IID_IMapPolyRegion, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapPolyRegionFaces[] = {{&kIMapPolyRegionDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: regions come from the engine only.
const com::CoClassDesc kMapPolyRegionClassDesc{"MapPolyRegion", CLSID_MapPolyRegion, false, kMapPolyRegionFaces};

const clsOrbelCoreEntry kIMapPolyRegionEntry(kIMapPolyRegionDesc, &clsMapPolyRegion::member_table);
const clsOrbelCoreEntry kMapPolyRegionClassEntry(kMapPolyRegionClassDesc);

const com::MemberTable& clsMapPolyRegion::member_table() {
    static const com::MemberTable table(kMembers, &kIMapPolyRegionDesc);
    return table;
}

}  // namespace
}  // namespace oaplyrgn

IMapPolyRegion* NewMapPolyRegion(clsPolyRegion* region, bool ownsRegion) {
    return com::make_object<oaplyrgn::clsMapPolyRegion>(region, ownsRegion).detach();
}

IMapPolyRegion* NewMapPolyRegionOf(std::function<clsPolyRegion*()> find) {
    return com::make_object<oaplyrgn::clsMapPolyRegion>(std::move(find)).detach();
}

clsPolyRegion* GetRegionOfMapPolyRegion(IUnknown* object) {
    const oaplyrgn::clsMapPolyRegion* found = ObjectOfClass<oaplyrgn::clsMapPolyRegion>(object);
    return found ? found->GetRegion() : nullptr;
}
