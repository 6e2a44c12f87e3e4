// The dimension measurement and chainage members of the feature face, on the face's object.
// The face's frame has already found the object and checked the result pointer; these refuse
// anything that is no dimension (E_NOTIMPL, nothing written) except Length get, which answers
// for any object. Lengths and positions cross in interface units, bearings in radians,
// ChainAndOffset's angle in degrees. None opens an operation: the core records what it moves.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/automation/OAPOINT.h"
#include "core/objects/DIM.h"
#include "platform/com/automation.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsDrawnObject;

namespace ftrdim {

// The member's body on the dimension (the network dimensions are dimensions too); E_NOTIMPL,
// nothing written, for any other object. A body that answers nothing answers S_OK. Shared by
// every dimension member of the face.
template <class F>
HRESULT OnDimension(clsDrawnObject& object, F&& body) {
    if (!object.IsKindOf(CLASSID_DIMENSION)) return platform::com::E_NOTIMPL;
    auto& dimension = static_cast<clsDimension&>(object);
    if constexpr (std::is_void_v<decltype(body(dimension))>) {
        body(dimension);
        return S_OK;
    } else {
        return body(dimension);
    }
}

// A MapConstrainer over the dimension, owning its core constrainer.
HRESULT CreateConstrainer(clsDrawnObject& object, IDispatch** pVal);

HRESULT GetLength(clsDrawnObject& object, double* pVal);
// Beyond 2e9 core units the core ignores the length.
HRESULT PutLength(clsDrawnObject& object, double newVal);
HRESULT GetBearing(clsDrawnObject& object, double* pVal);
HRESULT PutBearing(clsDrawnObject& object, double newVal);
HRESULT GetEffect(clsDrawnObject& object, std::int32_t* pVal);
// The core may store another effect than asked; S_OK either way.
HRESULT PutEffect(clsDrawnObject& object, std::int32_t newVal);
// -1 (none) crosses unscaled both ways; a value put at or below 0 means none.
HRESULT GetGroundMeasurement(clsDrawnObject& object, double* pVal);
HRESULT PutGroundMeasurement(clsDrawnObject& object, double newVal);
HRESULT GetMadeReferenceMeasurement(clsDrawnObject& object, VARIANT_BOOL* pVal);
HRESULT IsFeatureInternal(clsDrawnObject& object, VARIANT_BOOL* pVal);

// Angle in degrees, 90 (square off the line on Side) when missing; E_FAIL when it is no
// number. ShapeName is not used.
HRESULT ChainAndOffset(clsDrawnObject& object, double Chain, double Offset, std::int32_t Side, std::int32_t StartAt,
                       BSTR ShapeName, const VARIANT& Angle, IMapPoint** pVal);
HRESULT ChainageToPoint(clsDrawnObject& object, double X, double Y, std::int16_t StartAt, double* pVal);
HRESULT OffsetToPoint(clsDrawnObject& object, double X, double Y, std::int16_t StartAt, double* pVal);
// 0 left, 1 right, 2 on the line.
HRESULT SideOfPoint(clsDrawnObject& object, double X, double Y, std::int32_t* pVal);
// The vertex index is clamped by the core; heights are not kept.
HRESULT VertexOffset(clsDrawnObject& object, std::int32_t Index, double Offset, std::int32_t Side, IMapPoint** pVal);

}  // namespace ftrdim
