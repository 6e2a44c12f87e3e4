// MapCircularArc, the faces of a circular arc's wrapper (OAWRAP): IMapCircularArc, IMapObject's
// members then the radius in interface units and the start and sweep angles in degrees; and
// IMapTransferArc, which import modules ask for when they make an arc through the import sink.
// Both are inner faces that follow the wrapper to whatever it holds; a wrapper that holds no
// arc answers E_FAIL from every member of IMapCircularArc and changes nothing.
//
// Angles are stored as binary angles, so they read back in [-180, 180): a sweep of 360 is a
// full circle and reads 0, one of 270 reads -90. A radius of 0 is ignored.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "core/view/MAPOBJ.h"
#include "orbel/DPOINT.h"
#include "platform/com/com.h"

class clsObjectWrapper;

inline constexpr IID IID_IMapCircularArc{0xF062D9AC, 0xB693, 0x2D2A, {0x5B, 0x7F, 0x71, 0xBE, 0x76, 0x08, 0x41, 0xFE}};

// IMapObject's members, then these (dispatch identifiers 27 to 29).
struct IMapCircularArc : IMapObject {
    virtual HRESULT get_Radius(double* pVal) = 0;
    virtual HRESULT put_Radius(double value) = 0;
    virtual HRESULT get_StartAngle(double* pVal) = 0;
    virtual HRESULT put_StartAngle(double value) = 0;
    virtual HRESULT get_SweepAngle(double* pVal) = 0;
    virtual HRESULT put_SweepAngle(double value) = 0;
};

// The import modules' contract for an arc (a custom vtable): the slots and the sizes of their
// parameters are fixed (a 32-byte point record by value, then 4, 8, 4, 8 and 8 bytes), their
// use is not; none is implemented, so each answers E_NOTIMPL and changes nothing. What counts
// is that a new arc answers the interface.
struct IMapTransferArc : IUnknown {
    virtual HRESULT Reserved1(clsDPoint point) = 0;
    virtual HRESULT Reserved2(std::int32_t value) = 0;
    virtual HRESULT Reserved3(double value) = 0;
    virtual HRESULT Reserved4(std::int32_t value) = 0;
    virtual HRESULT Reserved5(double value) = 0;
    virtual HRESULT Reserved6(double value) = 0;
};
static_assert(sizeof(clsDPoint) == 32, "the point record crosses by value at 32 bytes");

extern template class clsMapObjectMembers<IMapCircularArc>;

// The inner faces of an arc's wrapper, aggregated by outer (the wrapper's identity); each
// answers its own IUnknown with one reference. The first answers IMapCircularArc, IMapObject
// and IDispatch, the second IMapTransferArc.
ORBEL_API IUnknown* NewMapCircularArcFace(IUnknown* outer, const clsObjectWrapper* wrapper);
ORBEL_API IUnknown* NewMapArcTransferFace(IUnknown* outer, const clsObjectWrapper* wrapper);
