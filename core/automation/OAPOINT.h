// The value objects that carry points and rectangles across the published object model
// (MapPoint, MapRectangle): the two interfaces, the makers that wrap a core value or bind a
// point to a list entry or a vertex, the readers that take a value back out, and the
// interface unit factor they convert with.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

inline constexpr IID IID_IMapPoint{0xC389C661, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_MapPoint{0xC389C662, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr IID IID_IMapRectangle{0xC389C665, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_MapRectangle{0xC389C666, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

// A point in interface units; 1e308 in an ordinate means unassigned and is never scaled.
// Every member answers E_FAIL, with no effect, while the point is bound to nothing (its
// feature gone, its vertex missing). A Z left out is unassigned and a DZ left out is 0; an
// optional argument that does not convert to a number answers E_FAIL. A missing or foreign
// point argument counts as the empty point (0, 0).
struct IMapPoint : IDispatch {
    virtual HRESULT get_X(double* value) = 0;
    virtual HRESULT put_X(double value) = 0;
    virtual HRESULT get_Y(double* value) = 0;
    virtual HRESULT put_Y(double value) = 0;
    virtual HRESULT get_Z(double* value) = 0;
    virtual HRESULT put_Z(double value) = 0;
    // Stores (X, Y, Z) at the default precision.
    virtual HRESULT Set(double X, double Y, VARIANT Z) = 0;
    // Stores the other point's core point, precision included.
    virtual HRESULT SetFrom(IMapPoint* SourcePoint) = 0;
    virtual HRESULT Offset(double DX, double DY, VARIANT DZ) = 0;
    // Angle in degrees counter-clockwise from east.
    virtual HRESULT OffsetPolar(double Angle, double Distance) = 0;
    // Within the coarser precision of the two; with Z also z (unassigned matches unassigned).
    virtual HRESULT IsCoincident(double X, double Y, VARIANT Z, VARIANT_BOOL* pVal) = 0;
    // In the plane, or in space when Z is given.
    virtual HRESULT DistanceTo(double X, double Y, VARIANT Z, double* pVal) = 0;
    // Degrees in [-180, 180), counter-clockwise from east; 0 to a coincident point.
    virtual HRESULT BearingTo(double X, double Y, double* pVal) = 0;
    virtual HRESULT DistanceToPoint(IMapPoint* Other, double* pVal) = 0;
    virtual HRESULT BearingToPoint(IMapPoint* Other, double* pVal) = 0;
    // New free-standing points between this one and the other (Fraction 0.5 when left out).
    virtual HRESULT MidPoint(double X, double Y, VARIANT Z, IMapPoint** pVal) = 0;
    virtual HRESULT MidPointBetween(IMapPoint* Other, VARIANT Fraction, IMapPoint** pVal) = 0;
    // Each assigned core ordinate to a whole core unit: half away from zero, or toward zero.
    virtual HRESULT Round() = 0;
    virtual HRESULT Truncate() = 0;
    // "(x,y)", each number in its shortest form that reads back to the same double.
    virtual HRESULT ToString(BSTR* pVal) = 0;
};

// A rectangle in interface units: origin (Left, Bottom) and size. The single values pass
// 1e308 (unassigned) unscaled both ways; the other members scale every number. Rectangle
// and point arguments are read only when they are this engine's objects: anything else (or
// none) answers E_FAIL with the rectangle unchanged.
struct IMapRectangle : IDispatch {
    virtual HRESULT get_Left(double* value) = 0;
    virtual HRESULT put_Left(double value) = 0;
    virtual HRESULT get_Bottom(double* value) = 0;
    virtual HRESULT put_Bottom(double value) = 0;
    virtual HRESULT get_Width(double* value) = 0;
    virtual HRESULT put_Width(double value) = 0;
    virtual HRESULT get_Height(double* value) = 0;
    virtual HRESULT put_Height(double value) = 0;
    // Origin ordinates of 1e308 stay unassigned; the size is always scaled.
    virtual HRESULT Set(double Left, double Bottom, double Width, double Height) = 0;
    // The bounds of an array of MapPoints (VT_ARRAY | VT_DISPATCH, not by reference, at least
    // one element, bounds within 0..32767); E_FAIL, unchanged, for anything else or for an
    // element that is not one of this engine's points.
    virtual HRESULT SetToEnclose(VARIANT PointsArray) = 0;
    virtual HRESULT SetOrigin(double Left, double Bottom) = 0;
    virtual HRESULT SetSize(double Width, double Height) = 0;
    // Origin (-1e307, -1e307), size 1e307 x 1e307 in core units.
    virtual HRESULT SetInfinite() = 0;
    // Width or height at least 1e307 core units.
    virtual HRESULT IsInfinite(VARIANT_BOOL* pVal) = 0;
    // Size 0 x 0, the origin kept.
    virtual HRESULT SetEmpty() = 0;
    virtual HRESULT IsEmpty(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT SetCentreAndSize(double X, double Y, double Width, double Height) = 0;
    virtual HRESULT CentreX(double* pVal) = 0;
    virtual HRESULT CentreY(double* pVal) = 0;
    // Grows to cover the other; the all-zero rectangle counts as none on either side.
    virtual HRESULT Union(IMapRectangle* Rectangle) = 0;
    // The overlap; the all-zero rectangle when there is none of positive area.
    virtual HRESULT Intersection(IMapRectangle* Rectangle) = 0;
    // Exclusive: touching edges do not count. Inclusive: they do.
    virtual HRESULT IntersectsExclusive(IMapRectangle* Rectangle, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT IntersectsInclusive(IMapRectangle* Rectangle, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT ContainsExclusive(IMapRectangle* Rectangle, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT ContainsInclusive(IMapRectangle* Rectangle, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT ContainsPointExclusive(IMapPoint* Point, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT ContainsPointInclusive(IMapPoint* Point, VARIANT_BOOL* pVal) = 0;
    // Whether the segment crosses or lies in the rectangle, edges included.
    virtual HRESULT ClipsLineInclusive(IMapPoint* Point1, IMapPoint* Point2, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT OffsetBy(double DX, double DY) = 0;
    // Width and height grow (negative values shrink); the origin stays.
    virtual HRESULT GrowBy(double DW, double DH) = 0;
    virtual HRESULT GrowByAboutCentre(double DW, double DH) = 0;
    // Origin and size times the factor (origin ordinates of 1e308 stay).
    virtual HRESULT ScaleBy(double Factor) = 0;
    virtual HRESULT ScaleByAboutCentre(double Factor) = 0;
    // Left, Bottom, Width and Height again.
    virtual HRESULT get_X(double* pVal) = 0;
    virtual HRESULT get_Y(double* pVal) = 0;
    virtual HRESULT get_W(double* pVal) = 0;
    virtual HRESULT get_H(double* pVal) = 0;
    // "(left,bottom)-(widthxheight)", each number divided by the unit factor and written as
    // IMapPoint.ToString writes it: (1,2)-(3x4).
    virtual HRESULT ToString(BSTR* pVal) = 0;
};

// Internal micro-units per interface unit; 1000 at start.
ORBEL_API double GetUnitFactor();
ORBEL_API void SetUnitFactor(double factor);

// A new free-standing MapPoint holding the point (core units, precision kept), one reference
// for the caller; taken from the spare points when there is one. Null when none can be made.
ORBEL_API IMapPoint* NewMapPoint(const clsDPoint& point);
// A MapRectangle holding the rectangle unchanged (core units), one reference for the caller;
// taken from the released rectangles when there is one. Null when none can be made.
ORBEL_API IMapRectangle* NewMapRectangle(const Rectangle& rectangle);

class clsDrawnObject;
// A MapPoint bound to point `index` of a drawn object (0x7FFFFFFF: its last point): its
// members read and write that point, through the object's wrapper (which it holds), so
// they answer E_FAIL once the object is gone or has no such point. Writes go through the
// object, which sends its change notifications. One reference; null for a null object or
// one that gives no wrapper.
ORBEL_API IMapPoint* NewMapPointOfFeature(clsDrawnObject* object, std::int32_t index);

class clsPointListHolder;
// A MapPoint bound to entry `index` of the holder's list (borrowed, not owned): reads give
// the empty point outside the list; a write replaces the entry, or appends at or past the
// end, and at a negative index changes nothing and answers E_INVALIDARG. `owner`, when
// given, is the object that keeps the holder alive (its collection): the point holds a
// reference on it. One reference; null on failure.
ORBEL_API IMapPoint* NewMapListPoint(clsPointListHolder* holder, std::int32_t index, IUnknown* owner = nullptr);

// The core point (core units, precision kept) of a MapPoint of this engine, found by its
// class identifier; false, the output untouched, for null, another origin or a point bound
// to nothing. No reference is taken or left.
ORBEL_API bool MapPointToPoint(IMapPoint* point, clsDPoint* out);

namespace platform::com {
struct ModuleClass;
}
// MapPoint in the engine's class table: created through the spare points, registered as
// "MapPoint.MapPoint" (version 1), apartment-threaded.
ORBEL_API const platform::com::ModuleClass& MapPointModuleClass();

// MapRectangle in the engine's class table: created through the released rectangles,
// registered as "MapRectangle.MapRectangle" (version 1), apartment-threaded.
ORBEL_API const platform::com::ModuleClass& MapRectangleModuleClass();

// The core rectangle (core units, no conversion) of a MapRectangle of this engine, found by
// its class identifier; false, the output untouched, for null or any other object. No
// reference is taken or left.
ORBEL_API bool MapRectangleToRectangle(IMapRectangle* rectangle, Rectangle* out);
// The same for an object held by any of its faces.
ORBEL_API bool EngineRectangleOf(IUnknown* rectangle, Rectangle* out);
