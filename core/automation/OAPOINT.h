// The value objects that carry points and rectangles across the published object model
// (MapPoint, MapRectangle), as far as the engine's own calls into components need them:
// the two interfaces, the makers that wrap a core value, the readers that take a value out
// of any object answering the interface, and the interface unit factor they convert with.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "platform/com/com.h"

inline constexpr IID IID_IMapPoint{0xC389C661, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr IID IID_IMapRectangle{0xC389C665, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_MapRectangle{0xC389C666, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

// A point in interface units; 1e308 in an ordinate means unassigned and is never scaled.
struct IMapPoint : IUnknown {
    virtual HRESULT get_X(double* value) = 0;
    virtual HRESULT put_X(double value) = 0;
    virtual HRESULT get_Y(double* value) = 0;
    virtual HRESULT put_Y(double value) = 0;
    virtual HRESULT get_Z(double* value) = 0;
    virtual HRESULT put_Z(double value) = 0;
};

// A rectangle in interface units: origin (Left, Bottom) and size.
struct IMapRectangle : IUnknown {
    virtual HRESULT get_Left(double* value) = 0;
    virtual HRESULT put_Left(double value) = 0;
    virtual HRESULT get_Bottom(double* value) = 0;
    virtual HRESULT put_Bottom(double value) = 0;
    virtual HRESULT get_Width(double* value) = 0;
    virtual HRESULT put_Width(double value) = 0;
    virtual HRESULT get_Height(double* value) = 0;
    virtual HRESULT put_Height(double value) = 0;
};

// Internal micro-units per interface unit; 1000 at start.
ORBEL_API double GetUnitFactor();
ORBEL_API void SetUnitFactor(double factor);

// A new MapPoint holding a copy of the point (core units), one reference for the caller;
// its members answer interface units.
ORBEL_API IMapPoint* NewMapPoint(const clsDPoint& point);
// A new MapRectangle holding a copy of the rectangle (core units), one reference.
ORBEL_API IMapRectangle* NewMapRectangle(const Rectangle& rectangle);

class clsDrawnObject;
// A MapPoint bound to point `index` of a drawn object (0x7FFFFFFF: its last point): its
// members read and write that point, through the object's wrapper, so they answer E_FAIL
// once the object is gone or has no such point. One reference; null for a null object or
// one that gives no wrapper.
ORBEL_API IMapPoint* NewMapPointOfFeature(clsDrawnObject* object, std::int32_t index);

class clsPointListHolder;
// A MapPoint bound to entry `index` of the holder's list (borrowed, neither owned nor
// counted): reads and writes go to that entry. One reference; null on failure.
ORBEL_API IMapPoint* NewMapListPoint(clsPointListHolder* holder, std::int32_t index);

// X, Y and Z as the object answers them (interface units, not scaled), precision index 3;
// false, the output untouched, for a null object or a failed read.
ORBEL_API bool MapPointToPoint(IMapPoint* point, clsDPoint* out);
// Left, Bottom, Width and Height as the object answers them (interface units); false, the
// output untouched, for a null object or a failed read.
ORBEL_API bool MapRectangleToRectangle(IMapRectangle* rectangle, Rectangle* out);
// The rectangle a MapRectangle of this engine holds (core units, found by its class
// identifier); false, the output untouched, for null or any other object.
ORBEL_API bool EngineRectangleOf(IUnknown* rectangle, Rectangle* out);
