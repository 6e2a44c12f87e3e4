// MapPath and MapPaths: a route through the line network as a collection of paths, each a
// copy of where it runs (feature, positions along it, end points), so that both outlive the
// traversal that found them. A traversal's GetRouteAsMapPaths hands the collection out.
//
// MapPath objects are recycled: a path whose last reference goes is parked in a process-wide
// pool and handed out again with the next path's values; the pool is freed at module end.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/export.h"
#include "orbel/DPOINT.h"
#include "platform/com/dispatch.h"

class clsGraphPath;
struct IMapPoint;

// MapPath and MapPaths have no identifiers in the type library: these are our own.
inline constexpr IID IID_IMapPath{0x3C0B7E63, 0x52A9, 0x4D1E, {0x9F, 0x21, 0x6A, 0x84, 0x0D, 0x17, 0xB5, 0x01}};
inline constexpr CLSID CLSID_MapPath{0x3C0B7E64, 0x52A9, 0x4D1E, {0x9F, 0x21, 0x6A, 0x84, 0x0D, 0x17, 0xB5, 0x01}};
inline constexpr IID IID_IMapPaths{0x3C0B7E65, 0x52A9, 0x4D1E, {0x9F, 0x21, 0x6A, 0x84, 0x0D, 0x17, 0xB5, 0x01}};
inline constexpr CLSID CLSID_MapPaths{0x3C0B7E66, 0x52A9, 0x4D1E, {0x9F, 0x21, 0x6A, 0x84, 0x0D, 0x17, 0xB5, 0x01}};

// One path of a route, held by value. A new record has unset positions (index unassigned,
// fraction 0) and empty points.
struct clsPathRecord {
    std::int32_t featureID = 0;
    std::int32_t areaID = 0;
    std::int32_t startIndex = 0x7FFFFFFF;
    double startFraction = 0.0;
    std::int32_t endIndex = 0x7FFFFFFF;
    double endFraction = 0.0;
    clsDPoint startPoint{3};
    clsDPoint endPoint{3};

    // The path's feature, positions and end points.
    static clsPathRecord Of(const clsGraphPath& path);
};

// In the published slot order.
struct IMapPath : IDispatch {
    virtual HRESULT get_featureID(std::int32_t* pVal) = 0;
    virtual HRESULT get_AreaID(std::int32_t* pVal) = 0;
    // Vertex index plus fraction.
    virtual HRESULT get_StartIdx(double* pVal) = 0;
    virtual HRESULT get_EndIdx(double* pVal) = 0;
    virtual HRESULT get_StartPoint(IMapPoint** pVal) = 0;
    virtual HRESULT get_EndPoint(IMapPoint** pVal) = 0;
};

struct IMapPaths : IDispatch {
    virtual HRESULT get_Count(std::int32_t* pVal) = 0;
    // Each path as VT_DISPATCH, a new MapPath.
    virtual HRESULT get__NewEnum(IUnknown** pVal) = 0;
    // From 1; null (S_OK) out of range.
    virtual HRESULT Item(std::int32_t Index, IMapPath** pVal) = 0;
};

// A MapPath holding a copy of the record, from the pool when it has one; one reference for
// the caller, null when none can be made.
ORBEL_API IMapPath* NewMapPath(const clsPathRecord& record);
// A new MapPaths over the route's paths in order; one reference for the caller, null when
// none can be made.
ORBEL_API IMapPaths* NewMapPaths(const std::vector<std::unique_ptr<clsGraphPath>>& route);
// The spare MapPath objects waiting in the pool (for tests).
ORBEL_API std::size_t SpareMapPathCount();
