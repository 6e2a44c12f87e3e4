#include "core/automation/OAFTR_ANNOT.h"

#include <string>
#include <utility>

#include "core/automation/OABASE.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/objects/ANNOT.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PREGION.h"
#include "core/view/COREAPP.h"
#include "core/view/FMAP.h"
#include "orbel/COMUTIL.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "platform/com/bstr.h"
#include "platform/com/com.h"

namespace com = platform::com;

namespace ftrannot {
namespace {

// The position members test the class exactly: a class derived from the annotation keeps
// its own placement rules.
clsAnnotation* AnnotationOf(clsDrawnObject& object) {
    return object.GetClassID() == CLASSID_ANNOTATION ? static_cast<clsAnnotation*>(&object) : nullptr;
}

clsCircularArc* ArcOf(clsDrawnObject& object) {
    return object.IsKindOf(CLASSID_CIRCULAR_ARC) ? static_cast<clsCircularArc*>(&object) : nullptr;
}

// x = y = 0, z unassigned, a millimetre's precision.
clsDPoint EmptyPoint() { return clsDPoint(DEFAULT_PRECISION); }

// A new value object, or the out-of-memory answer when none can be made.
template <class T>
HRESULT GiveOut(T* made, T** out) {
    if (!made) return E_OUTOFMEMORY;
    *out = made;
    return S_OK;
}

// The binary angles of an arc in degrees: the sweep's 32 bits read as signed, as the start's.
double Degrees(std::uint32_t angle) { return BinaryAngleToDegrees(static_cast<BinaryAngle>(angle)); }

// The arc's start and sweep.
std::pair<BinaryAngle, std::uint32_t> AnglesOf(const clsCircularArc& arc) {
    BinaryAngle start = 0;
    std::uint32_t sweep = 0;
    arc.GetAngles(&start, &sweep);
    return {start, sweep};
}

}  // namespace

// ---- Annotation ----

HRESULT Annotate(clsDrawnObject& object, BSTR Text, BSTR FontName, double FontSize, std::int16_t PositionFlags,
                 double OffsetX, double OffsetY, IMapFeature** pVal) {
    *pVal = nullptr;
    // Font units, not interface units: the annotation is sized and set off as a text is.
    clsCoreDoc* doc = GetCurrentDoc();
    const double f = doc ? doc->GetFontUnits() : FONT_SIZE_SCALE;
    const std::string text = com::bstr_to_utf8(Text);
    const std::string font = com::bstr_to_utf8(FontName);
    const clsDPoint offset(OffsetX * f, OffsetY * f, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    clsAnnotation* annotation = object.Annotate(text.c_str(), font.c_str(), FontSize * f, PositionFlags, offset);
    return HandOutMapFeature(annotation, pVal);
}

HRESULT Unannotate(clsDrawnObject& object) {
    object.Unannotate();
    return S_OK;
}

HRESULT Annotation(clsDrawnObject& object, IMapFeature** pVal) {
    return HandOutMapFeature(object.GetAnnotation(), pVal);
}

HRESULT IsAnnotated(clsDrawnObject& object, VARIANT_BOOL* pVal) {
    *pVal = ToVariantBool(object.IsAnnotated());
    return S_OK;
}

HRESULT GetPositionFlags(clsDrawnObject& object, std::int16_t* pVal) {
    const clsAnnotation* annotation = AnnotationOf(object);
    *pVal = annotation ? static_cast<std::int16_t>(annotation->GetPositionFlags(nullptr)) : 0;
    return S_OK;
}

// The offset kept; without a target the core changes nothing.
HRESULT SetPositionFlags(clsDrawnObject& object, std::int16_t newVal) {
    if (clsAnnotation* annotation = AnnotationOf(object)) {
        clsDPoint offset = EmptyPoint();
        annotation->GetPositionFlags(&offset);
        annotation->SetPosition(static_cast<std::uint32_t>(static_cast<std::int32_t>(newVal)), offset);
    }
    return S_OK;
}

HRESULT Delta(clsDrawnObject& object, IMapPoint** pVal) {
    clsDPoint offset = EmptyPoint();
    if (const clsAnnotation* annotation = AnnotationOf(object)) annotation->GetPositionFlags(&offset);
    return GiveOut(NewMapPoint(offset), pVal);
}

// The flags kept; without a target the core changes nothing.
HRESULT SetDelta(clsDrawnObject& object, double OffsetX, double OffsetY) {
    if (clsAnnotation* annotation = AnnotationOf(object)) {
        const std::uint32_t flags = annotation->GetPositionFlags(nullptr);
        annotation->SetPosition(flags, CorePointFromXY(OffsetX, OffsetY));
    }
    return S_OK;
}

// Found by key, near the text first; the annotation is not placed again.
HRESULT Target(clsDrawnObject& object, IMapFeature** pVal) {
    const clsAnnotation* annotation = AnnotationOf(object);
    return HandOutMapFeature(annotation ? annotation->GetTarget(false) : nullptr, pVal);
}

// ---- Circular arcs ----

HRESULT GetRadius(clsDrawnObject& object, double* pVal) {
    const clsCircularArc* arc = ArcOf(object);
    *pVal = arc ? arc->GetRadius() / GetUnitFactor() : 0.0;
    return S_OK;
}

// A radius of 0 the core ignores.
HRESULT SetRadius(clsDrawnObject& object, double newVal) {
    if (clsCircularArc* arc = ArcOf(object)) arc->SetRadius(newVal * GetUnitFactor());
    return S_OK;
}

HRESULT GetStartAngle(clsDrawnObject& object, double* pVal) {
    const clsCircularArc* arc = ArcOf(object);
    *pVal = arc ? BinaryAngleToDegrees(AnglesOf(*arc).first) : 0.0;
    return S_OK;
}

HRESULT SetStartAngle(clsDrawnObject& object, double newVal) {
    if (clsCircularArc* arc = ArcOf(object)) arc->SetAngles(DegreesToBinaryAngle(newVal), AnglesOf(*arc).second);
    return S_OK;
}

HRESULT GetSweepAngle(clsDrawnObject& object, double* pVal) {
    const clsCircularArc* arc = ArcOf(object);
    *pVal = arc ? Degrees(AnglesOf(*arc).second) : 0.0;
    return S_OK;
}

HRESULT SetSweepAngle(clsDrawnObject& object, double newVal) {
    if (clsCircularArc* arc = ArcOf(object))
        arc->SetAngles(AnglesOf(*arc).first, static_cast<std::uint32_t>(DegreesToBinaryAngle(newVal)));
    return S_OK;
}

// Start, a point on the arc, end.
HRESULT FitToPoints(clsDrawnObject& object, IMapPoint* pt1, IMapPoint* pt2, IMapPoint* pt3, VARIANT_BOOL* pVal) {
    clsCircularArc* arc = ArcOf(object);
    if (!arc) return E_FAIL;
    clsDPoint p1 = EmptyPoint(), p2 = EmptyPoint(), p3 = EmptyPoint();
    if (!MapPointToPoint(pt1, &p1)) p1 = EmptyPoint();
    if (!MapPointToPoint(pt2, &p2)) p2 = EmptyPoint();
    if (!MapPointToPoint(pt3, &p3)) p3 = EmptyPoint();
    *pVal = ToVariantBool(arc->FitToPoints(p1, p2, p3));
    return S_OK;
}

HRESULT Centre(clsDrawnObject& object, IMapPoint** pVal) {
    const clsCircularArc* arc = ArcOf(object);
    if (!arc) return com::E_NOTIMPL;
    return GiveOut(NewMapPoint(arc->GetCentre()), pVal);
}

// ---- Measures ----

HRESULT Bounds(clsDrawnObject& object, IMapRectangle** pVal) {
    ::Rectangle bounds;
    object.GetBounds(&bounds);
    return GiveOut(NewMapRectangle(bounds), pVal);
}

HRESULT Centroid(clsDrawnObject& object, IMapPoint** pVal) {
    clsDPoint centroid = EmptyPoint();
    object.Centroid(&centroid);
    return GiveOut(NewMapPoint(centroid), pVal);
}

// Open figures count no area.
HRESULT Area(clsDrawnObject& object, double* pVal) {
    *pVal = object.Area(0);
    return S_OK;
}

HRESULT Area2(clsDrawnObject& object, double* pVal) {
    *pVal = ToInterfaceArea(object.Area(0));
    return S_OK;
}

HRESULT AsPolyRegion(clsDrawnObject& object, IMapPolyRegion** pVal) {
    clsPolyRegion* region = object.AsPolyRegion();
    if (!region) return S_OK;
    IMapPolyRegion* made = NewMapPolyRegion(region, true);
    if (!made) {
        delete region;
        return E_OUTOFMEMORY;
    }
    *pVal = made;
    return S_OK;
}

}  // namespace ftrannot
