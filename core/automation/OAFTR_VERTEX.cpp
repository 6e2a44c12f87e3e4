#include "core/automation/OAFTR_VERTEX.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/document/TAPSTACK.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/POLYLINE.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/COMUTIL.h"
#include "orbel/DXFORM.h"
#include "platform/com/com.h"

namespace com = platform::com;

namespace ftrvertex {
namespace {

// Every vertex index below 0 is refused: 0x7FFFFFFF, the last point, is the only marker.
bool BadIndex(std::int32_t index) { return index < 0; }

clsDPoint CorePointFromXYZ(double x, double y, double z) {
    clsDPoint point = CorePointFromXY(x, y);
    point.z = ToCoreUnits(z);
    return point;
}

// The feature operations need a feature: every other object is refused.
template <class F>
HRESULT OnFeature(clsDrawnObject& object, F&& body) {
    if (!object.IsKindOf(CLASSID_FEATURE)) return com::E_NOTIMPL;
    return body(static_cast<clsFeature&>(object));
}

// A dimension's points come from its targets: the point-list edits refuse it.
template <class F>
HRESULT NoDimension(clsDrawnObject& object, F&& body) {
    if (object.IsKindOf(CLASSID_DIMENSION)) return com::E_NOTIMPL;
    return body();
}

// The optional distance out: written when the caller gave somewhere to write it, as a
// script's variable by reference or a caller's own VARIANT; a missing argument is left alone.
void WriteDistance(VARIANT* dist, double value) {
    if (!dist) return;
    if (dist->vt == (com::VT_BYREF | com::VT_R8)) {
        if (dist->pdblVal) *dist->pdblVal = value;
        return;
    }
    VARIANT* target = dist;
    if (dist->vt == (com::VT_BYREF | com::VT_VARIANT)) target = dist->pvarVal;
    else if (VariantIsMissing(*dist) || (dist->vt & com::VT_BYREF)) return;
    if (!target) return;
    com::VariantClear(target);
    target->vt = com::VT_R8;
    target->dblVal = value;
}

}  // namespace

HRESULT Count(clsDrawnObject& object, std::int32_t* pVal) {
    *pVal = object.GetCount();
    return S_OK;
}

// Searched from vertex 0; equal means equal x and y at the coarser precision of the two.
HRESULT IndexOf(clsDrawnObject& object, double X, double Y, std::int32_t* pVal) {
    return OnFeature(object, [&](clsFeature& feature) {
        clsFeaturePointRef ref;
        ref.Set(CorePointFromXY(X, Y), UNASSIGNED_LONG, UNASSIGNED_LONG, UNASSIGNED_LONG);
        feature.IndexOf(&ref, POINT_INDEX_START);
        *pVal = ref.GetVertexIndex();
        return S_OK;
    });
}

// Without points the record keeps its start: no index and the largest distance.
HRESULT IndexOfNearest(clsDrawnObject& object, double X, double Y, VARIANT* dist, std::int32_t* pVal) {
    return OnFeature(object, [&](clsFeature& feature) {
        clsPointPair query;
        query.target = CorePointFromXY(X, Y);
        feature.IndexOfNearest(&query, UNASSIGNED_LONG);
        WriteDistance(dist, query.distance / GetUnitFactor());
        *pVal = query.index;
        return S_OK;
    });
}

HRESULT SegmentNearest(clsDrawnObject& object, double X, double Y, VARIANT* dist, std::int32_t* pVal) {
    return OnFeature(object, [&](clsFeature& feature) {
        double distance = LARGEST_DOUBLE;
        *pVal = feature.SegmentNearest(CorePointFromXY(X, Y), nullptr, &distance, false);
        WriteDistance(dist, distance / GetUnitFactor());
        return S_OK;
    });
}

HRESULT DistanceTo(clsDrawnObject& object, double X, double Y, double* pVal) {
    return OnFeature(object, [&](clsFeature& feature) {
        *pVal = feature.DistanceTo(CorePointFromXY(X, Y)) / GetUnitFactor();
        return S_OK;
    });
}

HRESULT SpanLength(clsDrawnObject& object, std::int32_t StartIndex, std::int32_t EndIndex, double* pVal) {
    return OnFeature(object, [&](clsFeature& feature) {
        if (BadIndex(StartIndex) || BadIndex(EndIndex)) return com::E_INVALIDARG;
        *pVal = feature.GetLengthBetween(StartIndex, EndIndex) / GetUnitFactor();
        return S_OK;
    });
}

HRESULT ContainsPoint(clsDrawnObject& object, double X, double Y, VARIANT_BOOL* pVal) {
    *pVal = ToVariantBool(object.ContainsPoint(CorePointFromXY(X, Y)));
    return S_OK;
}

HRESULT OccurancesOf(clsDrawnObject& object, double X, double Y, double Z, std::int32_t* pVal) {
    return NoDimension(object, [&] {
        *pVal = object.OccurancesOf(CorePointFromXYZ(X, Y, Z));
        return S_OK;
    });
}

// The crossings in the order of the polyline's segments; any other object has none.
HRESULT GetIntersections(clsDrawnObject& object, IMapPoint* LineEnd1, IMapPoint* LineEnd2, IMapPoints** pVal) {
    std::vector<clsDPoint> crossings;
    if (object.IsKindOf(CLASSID_POLYLINE)) {
        clsSegmentProbe probe;
        // An end that is no engine point stays the empty point.
        MapPointToPoint(LineEnd1, &probe.start);
        MapPointToPoint(LineEnd2, &probe.end);
        const clsDPoint ends[] = {probe.start, probe.end};
        probe.rect = Rectangle(ends, 2);
        const std::unique_ptr<clsList> collector(NewIntersectionCollector());
        probe.collector = collector.get();
        if (object.IntersectSegment(&probe) == 0) {
            for (std::int32_t i = 0; i < collector->GetCount(); ++i) {
                clsIntersectionEntry entry;
                if (collector->GetAt(i, &entry) == 0) crossings.push_back(entry.point);
            }
        }
    }
    *pVal = NewOwnedMapPoints(crossings);
    return *pVal ? S_OK : com::E_OUTOFMEMORY;
}

// The new point is bound to the vertex just appended.
HRESULT Add(clsDrawnObject& object, double X, double Y, double Z, IMapPoint** pVal) {
    return NoDimension(object, [&] {
        object.AddPoint(CorePointFromXYZ(X, Y, Z));
        *pVal = NewMapPointOfFeature(&object, object.GetCount() - 1);
        return *pVal ? S_OK : E_FAIL;
    });
}

HRESULT AppendPoint(clsDrawnObject& object, double X, double Y, double Z) {
    return NoDimension(object, [&] {
        object.AddPoint(CorePointFromXYZ(X, Y, Z));
        return S_OK;
    });
}

// Before vertex Index; Index equal to Count appends.
HRESULT InsertPointAt(clsDrawnObject& object, double X, double Y, double Z, std::int32_t Index) {
    return OnFeature(object, [&](clsFeature& feature) {
        if (BadIndex(Index)) return com::E_INVALIDARG;
        const clsDPoint point = CorePointFromXYZ(X, Y, Z);
        feature.InsertPoints(Index, &point, 1, 1);
        return S_OK;
    });
}

HRESULT Remove(clsDrawnObject& object, std::int32_t Index) {
    return NoDimension(object, [&] {
        if (BadIndex(Index)) return com::E_INVALIDARG;
        object.RemovePoint(Index);
        return S_OK;
    });
}

// The core's answer is not passed on: an index past the end appends, as the list does.
HRESULT MovePointTo(clsDrawnObject& object, double X, double Y, double Z, std::int32_t Index) {
    return OnFeature(object, [&](clsFeature& feature) {
        if (BadIndex(Index)) return com::E_INVALIDARG;
        clsFeaturePointRef ref;
        ref.Set(CorePointFromXYZ(X, Y, Z), UNASSIGNED_LONG, UNASSIGNED_LONG, Index);
        feature.MovePointTo(ref);
        return S_OK;
    });
}

HRESULT TranslateBy(clsDrawnObject& object, double X, double Y) {
    return OnFeature(object, [&](clsFeature& feature) {
        feature.TranslateBy(CorePointFromXY(X, Y));
        return S_OK;
    });
}

HRESULT Transform(clsDrawnObject& object, const clsTransform* transform) {
    return OnFeature(object, [&](clsFeature& feature) {
        if (!transform) return com::E_INVALIDARG;
        feature.Transform(*transform, NOTIFY_TRANSFORMED);
        return S_OK;
    });
}

// Lines, dimensions and polygons have no one position to move to.
HRESULT MoveToTap(clsDrawnObject& object) {
    if (object.IsKindOf(CLASSID_POLYLINE) || object.IsKindOf(CLASSID_DIMENSION) || object.IsKindOf(CLASSID_NT_POLYGON))
        return com::E_NOTIMPL;
    clsCoreApp* app = GetCoreApp();
    clsCoreDoc* doc = app ? app->GetDoc() : nullptr;
    clsTap tap;
    if (!doc || doc->GetTapStack()->GetAt(0, &tap) != 0) return E_FAIL;
    object.MoveTo(tap.GetPoint());
    return S_OK;
}

}  // namespace ftrvertex

// ---- Transforms handed to clients ----

namespace ftrvertex {
namespace {

struct HandedOutTransform {
    const clsTransform* transform;
    std::int32_t number;
};

std::vector<HandedOutTransform>& HandedOut() {
    static std::vector<HandedOutTransform> live;
    return live;
}

}  // namespace
}  // namespace ftrvertex

clsTransformHandout::clsTransformHandout(const clsTransform& transform)
    : m_pTransform(new clsTransform(transform)), m_nNumber(0) {
    static std::int32_t last = 0;
    auto& live = ftrvertex::HandedOut();
    const auto inUse = [&](std::int32_t number) {
        return std::any_of(live.begin(), live.end(), [number](const auto& entry) { return entry.number == number; });
    };
    do {
        last = last == std::numeric_limits<std::int32_t>::max() ? 1 : last + 1;
    } while (inUse(last));
    m_nNumber = last;
    live.push_back({m_pTransform, m_nNumber});
}

clsTransformHandout::~clsTransformHandout() {
    std::erase_if(ftrvertex::HandedOut(), [this](const auto& entry) { return entry.number == m_nNumber; });
    delete m_pTransform;
}

const clsTransform* FindHandedOutTransform(std::int32_t number) {
    for (const auto& entry : ftrvertex::HandedOut())
        if (entry.number == number) return entry.transform;
    return nullptr;
}

HRESULT Transform(IMapFeature* feature, const clsTransform& xyt) {
    clsMemberFrame frame;
    clsDrawnObject* object = FeatureBehind(feature);
    if (!object) return E_FAIL;
    return ftrvertex::Transform(*object, &xyt);
}
