// The dimension grid, floating-end and target members of the feature face, on the face's
// object. The face's frame has already found the object and checked the result pointer;
// these refuse anything but a dimension (E_NOTIMPL, nothing written), convert interface
// units and call the dimension, which sends the change notifications and records the undo
// steps itself.
#pragma once

#include <cstdint>

#include "core/automation/OAFEATURES.h"
#include "platform/com/variant.h"

class clsDrawnObject;

namespace ftrdimgrid {

HRESULT IsGridded(clsDrawnObject& object, VARIANT_BOOL* pVal);
// Side 0 puts the line on the left, at minus the offset.
HRESULT GridParallel(clsDrawnObject& object, double Offset, std::int16_t Side, VARIANT_BOOL* pVal);
HRESULT GridParallelThrough(clsDrawnObject& object, double X, double Y, VARIANT_BOOL* pVal);
HRESULT GridPerpendicular(clsDrawnObject& object, double Offset, VARIANT_BOOL* pVal);
HRESULT GridPerpendicularThrough(clsDrawnObject& object, double X, double Y, VARIANT_BOOL* pVal);
HRESULT ClearGrid(clsDrawnObject& object);
HRESULT SetGridExtent(clsDrawnObject& object, double X1, double Y1, double X2, double Y2);
HRESULT ResetGridExtent(clsDrawnObject& object, double perpMin, double perpMax, double parMin, double parMax);
HRESULT SetGridLimit(clsDrawnObject& object, double perpMin, double perpMax, double parMin, double parMax);
HRESULT GetGridExtentVisible(clsDrawnObject& object, std::int16_t* pVal);
HRESULT PutGridExtentVisible(clsDrawnObject& object, std::int16_t newVal);

HRESULT IsStartFloating(clsDrawnObject& object, VARIANT_BOOL* pVal);
HRESULT IsEndFloating(clsDrawnObject& object, VARIANT_BOOL* pVal);
// The target is looked up in the current document; the status is -1 when it is not there
// or the dimension refused it, 0 when the end moved to it.
HRESULT SetStartTarget(clsDrawnObject& object, std::int32_t AID, std::int32_t FID, std::int32_t PointIndex,
                       std::int32_t* pVal);
HRESULT SetEndTarget(clsDrawnObject& object, std::int32_t AID, std::int32_t FID, std::int32_t PointIndex,
                     std::int32_t* pVal);
// A new collection (by reference) that owns the list of the attached ends' features.
HRESULT Targets(clsDrawnObject& object, IMapFeatures** pVal);

}  // namespace ftrdimgrid
