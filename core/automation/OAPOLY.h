// The published faces of polylines and rasters: IMapPolyline and IMapRaster, each beginning
// with IMapObject's shared members (core/view/MAPOBJ), and the polyline's face of the import
// contract, IMapTransferPolyline, through which an import module fills a new polyline with
// its points. They are inner faces of the kind wrappers (core/automation/OAWRAP): every member
// acts on the object the wrapper holds at the call and answers E_FAIL, writing nothing, while
// it holds none.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "core/view/MAPOBJ.h"
#include "orbel/DPOINT.h"
#include "platform/com/com.h"
#include "platform/com/variant.h"

class clsObjectWrapper;

inline constexpr IID IID_IMapPolyline{0x484C71FD, 0x2FD7, 0x98D1, {0x78, 0x15, 0x5B, 0x48, 0xE1, 0x05, 0x4D, 0xBF}};
inline constexpr IID IID_IMapRaster{0x0B21210D, 0x3BE8, 0x4EDC, {0x8D, 0x43, 0xAA, 0x35, 0x7D, 0x18, 0xA1, 0x10}};

// IMapObject's members, then these, in slot order.
struct IMapPolyline : IMapObject {
    virtual HRESULT get_PointCount(std::int32_t* pVal) = 0;
    // A point bound to that index of the polyline's own list.
    virtual HRESULT get_Points(std::int32_t Index, IMapPoint** pVal) = 0;
    virtual HRESULT put_Points(std::int32_t Index, IMapPoint* newVal) = 0;
    // In whole turns, left turns positive: a quarter turn to the left is 0.25.
    virtual HRESULT get_TurningAngle(double* pVal) = 0;
    // Kept for old scripts: E_FAIL whatever it is given, the polyline unchanged.
    virtual HRESULT SetPoint(double X, double Y, VARIANT Z) = 0;
    virtual HRESULT get_Closed(VARIANT_BOOL* pVal) = 0;
    // Neither a change bracket nor an undo record: the object's own notices only.
    virtual HRESULT put_Closed(VARIANT_BOOL newVal) = 0;
    // In core units squared, as IMapFeature.Area gives it.
    virtual HRESULT Area(double* pVal) = 0;
};

// IMapObject's members, then Export.
struct IMapRaster : IMapObject {
    // The base-resolution tiles as one image file, its format chosen by the image module from
    // the name's extension. 0xFFFFFFFF when the export fails.
    virtual HRESULT Export(BSTR FileName) = 0;
};

// What Export answers when the image is not written.
inline constexpr HRESULT RASTER_EXPORT_FAILED = static_cast<HRESULT>(0xFFFFFFFFu);

// The polyline's face of the import contract: a custom interface in this slot order, records
// by value (32-byte point records in core units). Only AppendPoints does anything; the rest
// answer E_NOTIMPL.
struct IMapTransferPolyline : IUnknown {
    virtual HRESULT Reserved1() = 0;
    virtual HRESULT Reserved2() = 0;
    // Fills an empty polyline with count records from the buffer. start must be 0 and the
    // polyline pointless, else E_NOTIMPL and nothing added. A negative count, a null buffer
    // with a positive count or a record of an unknown precision: E_INVALIDARG, nothing added.
    // A count of 0 adds nothing.
    virtual HRESULT AppendPoints(const clsDPoint* points, std::int32_t start, std::int32_t count) = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;

protected:
    ~IMapTransferPolyline() = default;
};

extern template class clsMapObjectMembers<IMapPolyline>;
extern template class clsMapObjectMembers<IMapRaster>;

// The inner faces a wrapper aggregates (outer: the wrapper's identity), each made on the
// wrapper's first request and kept: its own IUnknown with one reference. IMapPolyline,
// IMapObject and IDispatch share the first; IMapRaster, IMapObject and IDispatch the second.
ORBEL_API IUnknown* NewMapPolylineFace(IUnknown* outer, const clsObjectWrapper* wrapper);
ORBEL_API IUnknown* NewMapTransferPolylineFace(IUnknown* outer, const clsObjectWrapper* wrapper);
ORBEL_API IUnknown* NewMapRasterFace(IUnknown* outer, const clsObjectWrapper* wrapper);
