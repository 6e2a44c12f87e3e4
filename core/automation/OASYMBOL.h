// MapSymbol, the faces of a drawn symbol's wrapper (OAWRAP): IMapSymbol, IMapObject's members
// then the shape name, the two scale factors and Explode, in interface terms; and
// IMapTransferSymbol, through which an import module places a symbol it made through the
// import sink, in core units and binary angles, unconverted. Both are inner faces that follow
// the wrapper to whatever it holds; a wrapper that holds no symbol answers E_FAIL from every
// member of both and changes nothing.
//
// ShapeName put takes the named shape of the current document's dictionary, or none: an
// unknown name leaves the symbol without a shape of its own (the core reports it) and the
// default shape stands in. Explode places the shape's features through the current document
// and answers S_OK whatever they came to (the document's ErrorStatus tells); E_FAIL when no
// document is current.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "core/view/MAPOBJ.h"
#include "orbel/DPOINT.h"
#include "platform/com/com.h"

class clsObjectWrapper;
struct IMapTransferShape;

inline constexpr IID IID_IMapSymbol{0x8A070343, 0xED1A, 0xF64F, {0xC2, 0x81, 0x78, 0x0C, 0x48, 0xE0, 0xEC, 0xE8}};

// IMapObject's members, then these (dispatch identifiers 27 to 30).
struct IMapSymbol : IMapObject {
    virtual HRESULT get_ShapeName(BSTR* pVal) = 0;
    virtual HRESULT put_ShapeName(BSTR value) = 0;
    virtual HRESULT get_ScaleX(double* pVal) = 0;
    virtual HRESULT put_ScaleX(double value) = 0;
    virtual HRESULT get_ScaleY(double* pVal) = 0;
    virtual HRESULT put_ScaleY(double value) = 0;
    virtual HRESULT Explode() = 0;
};

// The import modules' contract (a custom vtable). Points are 32-byte records in core units,
// angles 32-bit binary angles (2^31 is 180 degrees).
struct IMapTransferSymbol : IUnknown {
    virtual HRESULT MoveTo(clsDPoint point) = 0;
    virtual HRESULT GetPosition(clsDPoint* point) = 0;
    // Only this engine's shapes are taken (E_FAIL, shape kept, for anything else).
    virtual HRESULT SetShape(IUnknown* shape) = 0;
    // The shape's transfer face, counted, the default shape's when the symbol has none;
    // E_FAIL and null when there is none.
    virtual HRESULT GetShape(IMapTransferShape** shape) = 0;
    // Both factors.
    virtual HRESULT SetScale(double scale) = 0;
    // The x factor.
    virtual HRESULT GetScale(double* scale) = 0;
    virtual HRESULT SetAngle(BinaryAngle angle) = 0;
    virtual HRESULT GetAngle(BinaryAngle* angle) = 0;
};
static_assert(sizeof(clsDPoint) == 32, "the point record crosses by value at 32 bytes");

extern template class clsMapObjectMembers<IMapSymbol>;

// The inner faces of a symbol's wrapper, aggregated by outer (the wrapper's identity); each
// answers its own IUnknown with one reference. The first answers IMapSymbol, IMapObject and
// IDispatch, the second IMapTransferSymbol.
ORBEL_API IUnknown* NewMapSymbolFace(IUnknown* outer, const clsObjectWrapper* wrapper);
ORBEL_API IUnknown* NewMapSymbolTransferFace(IUnknown* outer, const clsObjectWrapper* wrapper);
