// The annotation, circular-arc and measure members of the feature face, on the face's
// object. The face's frame has already found the object and checked the result pointer (and
// refused a dimension for AsPolyRegion); these make the class checks, convert units and
// angles and call the core object. None records undo or opens an operation.
#pragma once

#include <cstdint>

#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPLYRGN.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

class clsDrawnObject;

namespace ftrannot {

// ---- Annotation (position members: exactly an annotation, neutral otherwise) ----
// Size and offset in font units (the current document's factor).
HRESULT Annotate(clsDrawnObject& object, BSTR Text, BSTR FontName, double FontSize, std::int16_t PositionFlags,
                 double OffsetX, double OffsetY, IMapFeature** pVal);
HRESULT Unannotate(clsDrawnObject& object);
HRESULT Annotation(clsDrawnObject& object, IMapFeature** pVal);
HRESULT IsAnnotated(clsDrawnObject& object, VARIANT_BOOL* pVal);
HRESULT GetPositionFlags(clsDrawnObject& object, std::int16_t* pVal);
HRESULT SetPositionFlags(clsDrawnObject& object, std::int16_t newVal);
HRESULT Delta(clsDrawnObject& object, IMapPoint** pVal);
// The offset in interface units.
HRESULT SetDelta(clsDrawnObject& object, double OffsetX, double OffsetY);
HRESULT Target(clsDrawnObject& object, IMapFeature** pVal);

// ---- Circular arcs (the arc kind; getters 0, setters nothing on other objects) ----
HRESULT GetRadius(clsDrawnObject& object, double* pVal);
HRESULT SetRadius(clsDrawnObject& object, double newVal);
HRESULT GetStartAngle(clsDrawnObject& object, double* pVal);
HRESULT SetStartAngle(clsDrawnObject& object, double newVal);
HRESULT GetSweepAngle(clsDrawnObject& object, double* pVal);
HRESULT SetSweepAngle(clsDrawnObject& object, double newVal);
HRESULT FitToPoints(clsDrawnObject& object, IMapPoint* pt1, IMapPoint* pt2, IMapPoint* pt3, VARIANT_BOOL* pVal);
HRESULT Centre(clsDrawnObject& object, IMapPoint** pVal);

// ---- Measures of any object ----
HRESULT Bounds(clsDrawnObject& object, IMapRectangle** pVal);
HRESULT Centroid(clsDrawnObject& object, IMapPoint** pVal);
HRESULT Area(clsDrawnObject& object, double* pVal);
HRESULT Area2(clsDrawnObject& object, double* pVal);
// Without a region *pVal is left as the caller set it.
HRESULT AsPolyRegion(clsDrawnObject& object, IMapPolyRegion** pVal);

// The late-bound FitToPoints: the three points as a script passes them, any objects, each
// asked for the point's face (a null or foreign one reads as the empty point).
template <class D>
HRESULT FitToPointsCall(void* self, const platform::com::Call& c) {
    namespace com = platform::com;
    auto p1 = com::Ptr<IMapPoint>::query(c.arg(0).punkVal, IID_IMapPoint);
    auto p2 = com::Ptr<IMapPoint>::query(c.arg(1).punkVal, IID_IMapPoint);
    auto p3 = com::Ptr<IMapPoint>::query(c.arg(2).punkVal, IID_IMapPoint);
    VARIANT_BOOL fitted = com::VARIANT_FALSE;
    const HRESULT hr = static_cast<D*>(self)->FitToPoints(p1.get(), p2.get(), p3.get(), &fitted);
    if (SUCCEEDED(hr)) c.return_bool(fitted != 0);
    return hr;
}

}  // namespace ftrannot
