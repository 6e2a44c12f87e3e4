// MapLine: an infinite straight line a client creates for its own construction geometry, set
// from two points or from a point and a direction, intersected with another line. Nothing in
// the object model takes or hands out a line. The value stays in core units, like MapPoint's.
#pragma once

#include "core/automation/OAPOINT.h"
#include "core/export.h"
#include "orbel/LINE.h"
#include "platform/com/dispatch.h"

inline constexpr IID IID_IMapLine{0xD4D29BAB, 0x8E29, 0x15C6, {0xE7, 0xBB, 0x7E, 0x75, 0x49, 0x73, 0x49, 0xF3}};
inline constexpr CLSID CLSID_MapLine{0xD4D29BAC, 0x8E29, 0x15C6, {0xE7, 0xBB, 0x7E, 0x75, 0x49, 0x73, 0x49, 0xF3}};

// Coordinates in interface units (1e308 passes unscaled), angles in degrees counter-clockwise
// from east. Every member answers S_OK but Intersection with a missing or foreign line.
struct IMapLine : IDispatch {
    // Base (X1, Y1), unit direction towards (X2, Y2); (0, 0) for two equal points.
    virtual HRESULT Set(double X1, double Y1, double X2, double Y2) = 0;
    // Base (X, Y), direction of the angle taken as a binary angle (whole turns drop out).
    virtual HRESULT SetPolar(double X, double Y, double Angle) = 0;
    // A new MapPoint at the crossing; null (Nothing) with S_OK for parallel lines or a line
    // without direction. E_FAIL, nothing written, for a missing or foreign line.
    virtual HRESULT Intersection(IMapLine* Line, IMapPoint** pVal) = 0;
    // The direction's angle in [-180, 180); 0 for no direction.
    virtual HRESULT get_Angle(double* pVal) = 0;
};

// The core line (core units) of a MapLine of this engine, found by its class identifier;
// false, the output untouched, for null or any other object. No reference is taken or left.
ORBEL_API bool MapLineToLine(IMapLine* line, clsLine* out);

namespace platform::com {
struct ModuleClass;
}
// MapLine in the engine's class table: made from the released lines first and reset to the
// zero line, registered as "MapLine.MapLine" (version 1), apartment-threaded.
ORBEL_API const platform::com::ModuleClass& MapLineModuleClass();
