// MapTraverse: a walk through the document's line network (a core network trace over its
// junction graph) published to clients. The document's tracing members hand these out; the
// object owns its trace.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/dispatch.h"

class clsNetworkTrace;
struct IMapFeature;
struct IMapJunction;
struct IMapPaths;
struct IMapPoints;

inline constexpr IID IID_IMapTraverse{0xC389C66D, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_MapTraverse{0xC389C66E, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

// In the published slot order.
struct IMapTraverse : IDispatch {
    // Delays in milliseconds: after each segment drawn, after the junction reached.
    virtual HRESULT SetVisualFeedback(VARIANT_BOOL Show, std::int32_t StepDelay, std::int32_t JuncDelay) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Traverse(std::int32_t* pVal) = 0;
    virtual HRESULT TraversePath(std::int32_t PathID, std::int32_t* pVal) = 0;
    virtual HRESULT TraverseLeftRelative(double Direction, std::int32_t* pVal) = 0;
    virtual HRESULT TraverseRightRelative(double Direction, std::int32_t* pVal) = 0;
    virtual HRESULT TraverseLeft(std::int32_t* pVal) = 0;
    virtual HRESULT TraverseRight(std::int32_t* pVal) = 0;
    virtual HRESULT Backtrack(std::int32_t* pVal) = 0;
    virtual HRESULT get_CurrentJunction(IMapJunction** pVal) = 0;
    virtual HRESULT get_RootJunction(IMapJunction** pVal) = 0;
    virtual HRESULT RouteFrom(std::int32_t JunctionID, IMapPoints** pVal) = 0;
    virtual HRESULT Route(IMapPoints** pVal) = 0;
    virtual HRESULT RouteFromToPolyline(std::int32_t JunctionID, VARIANT_BOOL Closed, IMapFeature** pVal) = 0;
    virtual HRESULT RouteToPolyline(VARIANT_BOOL Closed, IMapFeature** pVal) = 0;
    virtual HRESULT BuildRouteFromTaps(std::int16_t RFlags, std::int32_t* pVal) = 0;
    virtual HRESULT GetRouteAsMapPaths(IMapPaths** pVal) = 0;
    virtual HRESULT get_TraceRules(std::int16_t* pVal) = 0;
    virtual HRESULT put_TraceRules(std::int16_t value) = 0;
};

// A new MapTraverse that takes over the trace; one reference for the caller, null (the trace
// destroyed) when none can be made.
ORBEL_API IMapTraverse* NewMapTraverse(clsNetworkTrace* trace);
// The trace behind a MapTraverse of this engine (uncounted, owned by the object); null for
// null, a foreign object, or a traversal whose document went.
ORBEL_API clsNetworkTrace* GetTraceOfMapTraverse(IUnknown* object);
