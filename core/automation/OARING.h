// MapNTPolygonRing: one ring of an NT polygon published as a value object. Two classes share
// the face: the creatable ring, which has a point list of its own that a client fills and
// hands to IMapFeature.AddRing, and the ring a feature hands out, a view onto ring n of its
// polygon whose reads and writes reach the polygon's vertices.
//
// Points cross in core units (no unit factor). No member fails: every one answers S_OK. A
// ring of a polygon lets go of it when the polygon is replaced or removed, or destroyed;
// from then on every member answers S_OK, writes no result and changes nothing.
#pragma once

#include <cstdint>

#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "core/export.h"
#include "platform/com/dispatch.h"

class clsNTPolygon;

inline constexpr IID IID_IMapNTPolygonRing{0x5240E6D3, 0xFD57, 0xF03C, {0x51, 0xBF, 0xCC, 0xDB, 0x13, 0x2A, 0x19, 0x4C}};
inline constexpr CLSID CLSID_MapNTPolygonRing{0x65A2B223, 0x9980, 0x77A4, {0x51, 0xBF, 0xCC, 0xDB, 0x13, 0x2A, 0x19, 0x4C}};

// The members in the published order. A missing or foreign point argument is the empty point
// (0, 0, no z, a millimetre's precision).
struct IMapNTPolygonRing : IDispatch {
    // A new MapRectangle over the ring's points.
    virtual HRESULT get_Bounds(IMapRectangle** pVal) = 0;
    // The index of the ring's first point in the polygon (0 for a ring of its own).
    virtual HRESULT get_StartIndex(std::int32_t* pVal) = 0;
    virtual HRESULT get_Count(std::int32_t* pVal) = 0;
    // A ring of its own: a free copy of point Index (the empty point outside the list), and a
    // put replaces it (appends at or past the end). A polygon's ring: the vertex StartIndex +
    // Index of the polygon, bound to it, and a put moves that vertex; Index is not checked.
    virtual HRESULT get_Points(std::int32_t Index, IMapPoint** pVal) = 0;
    virtual HRESULT put_Points(std::int32_t Index, IMapPoint* newVal) = 0;
    // A new MapPoints owning a copy of the ring's points: changing it changes neither the
    // ring nor the polygon.
    virtual HRESULT get_PointsList(IMapPoints** pVal) = 0;
    // A polygon's ring grows by the point inside the polygon; later rings move up by one.
    virtual HRESULT Append(IMapPoint* p) = 0;
};

// A new ring bound to ring `ring` of the polygon (not checked), listening to the polygon; one
// reference for the caller. Null for a null polygon or when no object can be made.
ORBEL_API IMapNTPolygonRing* NewMapNTPolygonRing(clsNTPolygon* polygon, std::int32_t ring);

namespace platform::com {
struct ModuleClass;
}
// MapNTPolygonRing in the engine's class table: a new empty ring of its own, registered as
// "MapNTPolygonRing.MapNTPolygonRing" (version 1), apartment-threaded.
ORBEL_API const platform::com::ModuleClass& MapNTPolygonRingModuleClass();
