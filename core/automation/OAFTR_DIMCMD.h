// The dimension's construction commands on the feature face: parallels, plus measurements,
// rectangles, division, checks, squaring and deletion. Each converts its lengths into core
// units and calls one command of the core dimension, which makes its own operations and undo
// steps; the command's status goes back in *pVal with S_OK. The face's frame has already found
// the object and checked the result pointer; every member but Delete refuses what is not a
// dimension (E_NOTIMPL).
#pragma once

#include <cstdint>

#include "core/automation/OAPOINT.h"
#include "platform/com/object.h"

class clsDrawnObject;

namespace ftrdimcmd {

// Offsets, distances and measurements in interface units; Side 0 left, otherwise right.
HRESULT CreateParallel(clsDrawnObject& object, double Offset, std::int32_t Side, bool keepHeights, std::int32_t* pVal);
HRESULT CreateParallelBetween(clsDrawnObject& object, double Offset, std::int32_t Side, double start, double end,
                              std::int32_t* pVal);
// The core's status is not handed back.
HRESULT Plus(clsDrawnObject& object, double Measurement, std::int32_t Side);
// The sequence moves on; no feature is made.
HRESULT PlusPoint(clsDrawnObject& object, double Measurement, std::int32_t Side, IMapPoint** pVal);
HRESULT GetPlusCount(clsDrawnObject& object, std::int32_t* pVal);
HRESULT GetPlusTotalMeasurement(clsDrawnObject& object, double* pVal);
HRESULT ResetPlusInfo(clsDrawnObject& object);
HRESULT Rectangle(clsDrawnObject& object, double Offset, std::int32_t Side, std::int32_t* pVal);
// On the side and at the distance of the current document's latest tap; -15 without one.
HRESULT RectangleTap(clsDrawnObject& object, std::int32_t* pVal);
HRESULT Divide(clsDrawnObject& object, std::int32_t NumberOfUnits, std::int32_t DivideType, BSTR ShapeName,
               std::int32_t* pVal);
HRESULT Check(clsDrawnObject& object, std::int16_t CheckType, std::int32_t* pVal);
// SquareType 0 squares part of the feature, any other value the whole of it.
HRESULT SquareToSelf(clsDrawnObject& object, std::int16_t SquareType, std::int32_t* pVal);
HRESULT SquareToAlignment(clsDrawnObject& object, std::int16_t SquareType, std::int32_t* pVal);
// Towards the direction from (X1, Y1) to (X2, Y2), interface units.
HRESULT SquareToReference(clsDrawnObject& object, std::int16_t SquareType, double X1, double Y1, double X2, double Y2,
                          std::int32_t* pVal);
// Deleting from the current document (E_FAIL without one); S_OK whatever the document did.
HRESULT Del(clsDrawnObject& object);
// Any feature: a dimension as Del, anything else as one "Delete Features" step.
HRESULT Delete(clsDrawnObject& object);
HRESULT MoveEnd(clsDrawnObject& object, std::int32_t* pVal);

}  // namespace ftrdimcmd
