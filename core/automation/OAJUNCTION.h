// MapJunction: one junction of a traversal's network graph with a cursor over the paths
// leaving it, published to clients. A traversal's CurrentJunction and RootJunction hand these
// out, and so does PathNextJunction.
//
// The object is a window on the graph, which it neither owns nor keeps alive: it holds the
// graph weakly and finds its junction (and its cursor's path) by ID at each call, so once the
// traversal, its document, or (after going back) the junction itself is gone, every member
// answers "Invalid object".
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsGraph;
class clsGraphJunction;
struct IMapFeature;
struct IMapPoint;

// MapJunction has no identifiers in the type library: these are our own.
inline constexpr IID IID_IMapJunction{0x3C0B7E61, 0x52A9, 0x4D1E, {0x9F, 0x21, 0x6A, 0x84, 0x0D, 0x17, 0xB5, 0x01}};
inline constexpr CLSID CLSID_MapJunction{0x3C0B7E62, 0x52A9, 0x4D1E, {0x9F, 0x21, 0x6A, 0x84, 0x0D, 0x17, 0xB5, 0x01}};

// In the published slot order. The Path members read the cursor's path; with no cursor they
// answer the neutral value each gives.
struct IMapJunction : IDispatch {
    virtual HRESULT get_ID(std::int32_t* pVal) = 0;
    virtual HRESULT get_Node(IMapPoint** pVal) = 0;
    // Always false: clients compare ID values themselves.
    virtual HRESULT IsEqualTo(std::int32_t JunctionID, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT IsTerminal(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_PathCount(std::int16_t* pVal) = 0;
    virtual HRESULT get_UntraversedPathCount(std::int16_t* pVal) = 0;
    virtual HRESULT get_StubPathCount(std::int16_t* pVal) = 0;
    virtual HRESULT IncludesPath(std::int32_t PathID, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT FirstPath(VARIANT_BOOL* pVal) = 0;
    // After the last path the cursor is cleared, so the next call starts at the first again.
    virtual HRESULT NextPath(VARIANT_BOOL* pVal) = 0;
    // 0 with no cursor; a put of an ID the junction lacks clears the cursor.
    virtual HRESULT get_CurrentPath(std::int32_t* pVal) = 0;
    virtual HRESULT put_CurrentPath(std::int32_t value) = 0;
    // S_FALSE and null with no cursor.
    virtual HRESULT get_PathFeature(IMapFeature** pVal) = 0;
    virtual HRESULT get_PathID(std::int32_t* pVal) = 0;
    virtual HRESULT get_PathIsStub(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_PathIsTraced(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT PathIsKindOf(std::int32_t FeatureClassID, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_PathIsTraversed(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_PathIsTraversed(VARIANT_BOOL value) = 0;
    // Internal units, unconverted.
    virtual HRESULT get_PathLength(double* pVal) = 0;
    // Degrees.
    virtual HRESULT get_PathStartDirection(double* pVal) = 0;
    virtual HRESULT get_PathEndDirection(double* pVal) = 0;
    // Null while the path is untraced.
    virtual HRESULT get_PathNextJunction(IMapJunction** pVal) = 0;
    virtual HRESULT get_PathStart(IMapPoint** pVal) = 0;
    virtual HRESULT get_PathEnd(IMapPoint** pVal) = 0;
    // Vertex index plus fraction; 1e308 with no cursor.
    virtual HRESULT get_PathStartIndex(double* pVal) = 0;
    virtual HRESULT get_PathEndIndex(double* pVal) = 0;
    virtual HRESULT get_PathData(std::int32_t* pVal) = 0;
    virtual HRESULT put_PathData(std::int32_t value) = 0;
};

// A new MapJunction over the junction of the graph (its cursor clear); one reference for the
// caller, null for no junction or when none can be made.
ORBEL_API IMapJunction* NewMapJunction(clsGraph* graph, const clsGraphJunction* junction);
