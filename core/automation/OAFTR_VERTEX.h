// The vertex queries and edits of the feature face, on the face's object. The face's frame
// has already found the object and checked the result pointer; these make the kind checks,
// convert units and run the core operation. None records undo or opens an operation.
#pragma once

#include <cstdint>

#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "platform/com/variant.h"

class clsDrawnObject;
class clsTransform;

namespace ftrvertex {

HRESULT Count(clsDrawnObject& object, std::int32_t* pVal);
HRESULT IndexOf(clsDrawnObject& object, double X, double Y, std::int32_t* pVal);
HRESULT IndexOfNearest(clsDrawnObject& object, double X, double Y, VARIANT* dist, std::int32_t* pVal);
HRESULT SegmentNearest(clsDrawnObject& object, double X, double Y, VARIANT* dist, std::int32_t* pVal);
HRESULT DistanceTo(clsDrawnObject& object, double X, double Y, double* pVal);
HRESULT SpanLength(clsDrawnObject& object, std::int32_t StartIndex, std::int32_t EndIndex, double* pVal);
HRESULT ContainsPoint(clsDrawnObject& object, double X, double Y, VARIANT_BOOL* pVal);
HRESULT OccurancesOf(clsDrawnObject& object, double X, double Y, double Z, std::int32_t* pVal);
HRESULT GetIntersections(clsDrawnObject& object, IMapPoint* LineEnd1, IMapPoint* LineEnd2, IMapPoints** pVal);
// Add and Add3D: the point in interface units, z unassigned for Add.
HRESULT Add(clsDrawnObject& object, double X, double Y, double Z, IMapPoint** pVal);
HRESULT AppendPoint(clsDrawnObject& object, double X, double Y, double Z);
HRESULT InsertPointAt(clsDrawnObject& object, double X, double Y, double Z, std::int32_t Index);
HRESULT Remove(clsDrawnObject& object, std::int32_t Index);
HRESULT MovePointTo(clsDrawnObject& object, double X, double Y, double Z, std::int32_t Index);
HRESULT TranslateBy(clsDrawnObject& object, double X, double Y);
// Null: a number that named no live transform.
HRESULT Transform(clsDrawnObject& object, const clsTransform* transform);
HRESULT MoveToTap(clsDrawnObject& object);

}  // namespace ftrvertex
