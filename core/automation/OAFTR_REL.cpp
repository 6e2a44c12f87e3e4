/*
 * Answers spatial relation tests between a drawn object and another feature or a rectangle, and
 * positions symbols and texts relative to a target feature. The feature tests hand a lambda to
 * Against, which resolves the interface to the engine object first. The rectangle tests go through
 * AgainstRectangle, which loads the corners into one shared scratch polygon and tests the object
 * against that. In both, an argument that does not resolve ends the call before the lambda runs.
 */
#include "core/automation/OAFTR_REL.h"

#include "core/automation/OABASE.h"
#include "core/automation/OAWRAP.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/NTPOLY.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "orbel/COMUTIL.h"
#include "orbel/COREVAR.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

namespace ftrrel {
namespace {

// The relationship codes as the type library publishes them.
constexpr com::EnumValue kGeometryRelationshipValues[] = {
    {"relDisjoint", REL_DISJOINT}, {"relIntersects", REL_INTERSECTS}, {"relContains", REL_CONTAINS},
    {"relContainedBy", REL_CONTAINED_BY}, {"relTouches", REL_TOUCHES},
};
constexpr com::EnumDesc kGeometryRelationships{"GeometryRelationships", kGeometryRelationshipValues};
// Nothing else here refers to this object: it is there for what its constructor does with the
// description. That runs during static initialization, and the constexpr tables it takes are ready
// by then.
const clsOrbelCoreEntry kGeometryRelationshipsEntry(kGeometryRelationships);

// A feature test against the engine feature behind Ftr.
template <class T, class F>
HRESULT Against(IMapFeature* Ftr, T* out, F&& test) {
    const clsDrawnObject* other = FeatureBehind(Ftr);
    if (!other) return E_FAIL;
    *out = test(other);
    return S_OK;
}

// A test against the rectangle behind Rect, as the scratch polygon.
template <class T, class F>
HRESULT AgainstRectangle(IMapRectangle* Rect, T* out, F&& test) {
    Rectangle rectangle;
    if (!MapRectangleToRectangle(Rect, &rectangle)) return E_FAIL;
    *out = test(RectangleAsScratchPolygon(rectangle));
    return S_OK;
}

// An offset argument as the engine's value. The engine takes no text for a number, and says
// so; the text then converts to no number.
clsVariant OffsetValue(const VARIANT& value) {
    // The type is compared whole, so a string passed by reference (VT_BYREF with VT_BSTR) is
    // converted without this report.
    if (value.vt == com::VT_BSTR) CORE_REPORT(CORE_ERROR, "BSTR -> clsVariant not supported");
    return VariantToClsVariant(value);
}

}  // namespace

clsNTPolygon* RectangleAsScratchPolygon(const Rectangle& rectangle) {
    clsNTPolygon* polygon = GetScratchNTPolygon();
    // Left 0, bottom 0, right 10 and top 5 give (0,0), (0,5), (10,5), (10,0); the first corner is
    // not repeated at the end.
    const clsDPoint corners[] = {rectangle.BottomLeft(), rectangle.TopLeft(), rectangle.TopRight(),
                                 rectangle.BottomRight()};
    const clsRingRange ring = polygon->GetRing(0);
    // After the first call the polygon normally has this shape, so later calls only overwrite its
    // four points in place.
    if (polygon->GetRingCount() != 1 || polygon->GetCount() != 4 || ring.first != 0 || ring.count != 4) {
        // New (or not as this unit left it): made the one ring of four points.
        polygon->RemoveAllPoints();
        // The ring table is emptied along with the points, so that the ring added next is ring 0
        // and passes the test above on the next call.
        polygon->SetRings(0, nullptr);
        polygon->AddRingPoints(corners, 4);
        return polygon;
    }
    for (std::int32_t i = 0; i < 4; ++i) polygon->ReplacePoint(corners[i], i);
    return polygon;
}

// ---- Features ----

HRESULT Contains(clsDrawnObject& object, IMapFeature* Ftr, VARIANT_BOOL* pVal) {
    return Against(Ftr, pVal, [&](const clsDrawnObject* other) { return ToVariantBool(object.Contains(other)); });
}

HRESULT ContainedBy(clsDrawnObject& object, IMapFeature* Ftr, VARIANT_BOOL* pVal) {
    return Against(Ftr, pVal, [&](const clsDrawnObject* other) { return ToVariantBool(object.ContainedBy(other)); });
}

HRESULT Intersects(clsDrawnObject& object, IMapFeature* Ftr, VARIANT_BOOL* pVal) {
    return Against(Ftr, pVal, [&](const clsDrawnObject* other) { return ToVariantBool(object.Intersects(other)); });
}

HRESULT Touches(clsDrawnObject& object, IMapFeature* Ftr, VARIANT_BOOL* pVal) {
    return Against(Ftr, pVal, [&](const clsDrawnObject* other) { return ToVariantBool(object.Touches(other)); });
}

HRESULT Relationship(clsDrawnObject& object, IMapFeature* Ftr, std::int32_t* pVal) {
    return Against(Ftr, pVal, [&](const clsDrawnObject* other) { return object.Relationship(other); });
}

// Answers yes or no for the one code in rel, where Relationship hands back the code itself.
HRESULT RelationshipHolds(clsDrawnObject& object, IMapFeature* Ftr, std::int32_t rel, VARIANT_BOOL* pVal) {
    return Against(Ftr, pVal,
                   [&](const clsDrawnObject* other) { return ToVariantBool(object.RelationshipHolds(other, rel)); });
}

// ---- Rectangles ----

HRESULT RectRelationship(clsDrawnObject& object, IMapRectangle* Rect, std::int32_t* pVal) {
    return AgainstRectangle(Rect, pVal, [&](const clsNTPolygon* scratch) { return object.Relationship(scratch); });
}

HRESULT RectRelationshipHolds(clsDrawnObject& object, IMapRectangle* Rect, std::int32_t rel, VARIANT_BOOL* pVal) {
    return AgainstRectangle(Rect, pVal, [&](const clsNTPolygon* scratch) {
        return ToVariantBool(object.RelationshipHolds(scratch, rel));
    });
}

// ---- Auto-positioning ----

HRESULT AutoPosition(clsDrawnObject& object, IMapFeature* Target, std::int32_t Flags, const VARIANT& Ox,
                     const VARIANT& Oy) {
    // Resolved before the receiver's kind is looked at, so a missing target fails even for an
    // object that would be left alone.
    clsDrawnObject* target = FeatureBehind(Target);
    if (!target) return E_FAIL;
    if (!object.IsKindOf(CLASSID_SYMBOL) && !object.IsKindOf(CLASSID_TEXT)) return S_OK;
    auto* feature = dynamic_cast<clsFeature*>(&object);
    if (!feature) return S_OK;
    clsDPoint offset(0.0, 0.0, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    if (!VariantIsMissing(Ox) && !VariantIsMissing(Oy)) {
        // Both offsets are converted before either is tested, so two text offsets give two
        // reports.
        clsVariant x = OffsetValue(Ox);
        clsVariant y = OffsetValue(Oy);
        if (x.ToDouble() && y.ToDouble())
            offset = clsDPoint(ToCoreUnits(x.Value.Double), ToCoreUnits(y.Value.Double), UNASSIGNED_DOUBLE,
                               DEFAULT_PRECISION);
    }
    feature->AutoPosition(target, Flags, offset);
    return S_OK;
}

}  // namespace ftrrel
