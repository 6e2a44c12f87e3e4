// MapShapes: one of the document's shape dictionaries published to clients. The dictionary
// stays the document's; the object only walks and reads it.
#pragma once

#include <cstdint>
#include <functional>

#include "core/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsShapeDictionary;
struct IMapRectangle;
struct IMapPoint;

inline constexpr IID IID_IMapShapes{0xC389C667, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_MapShapes{0xC389C668, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

// The members in interface order. Names are looked up exactly as stored; a name not found
// answers False, the empty rectangle, the point (0, 0) or nothing, all with S_OK. An object
// over no dictionary fails every member with the invalid-object error.
struct IMapShapes : IDispatch {
    virtual HRESULT Next(BSTR* pVal) = 0;
    virtual HRESULT get_Count(std::int32_t* pVal) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT IsBitmap(BSTR ShapeName, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT IsOutline(BSTR ShapeName, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT IsTemplate(BSTR ShapeName, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT IncludesShape(BSTR ShapeName, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT ShapeBounds(BSTR ShapeName, IMapRectangle** pVal) = 0;
    virtual HRESULT ShapeAnchor(BSTR ShapeName, std::int16_t EndPoint, IMapPoint** pVal) = 0;
    virtual HRESULT ExplodeShape(BSTR ShapeName, double X0, double Y0, double X1, double Y1, VARIANT_BOOL Mirror) = 0;
    virtual HRESULT ExplodeShapeToSelection(BSTR ShapeName, double X0, double Y0, double X1, double Y1,
                                            VARIANT_BOOL Mirror) = 0;
};

// A new object over the dictionary (not owned: the document's), one reference for the
// caller; null when none can be made.
ORBEL_API IMapShapes* NewMapShapes(clsShapeDictionary* dictionary);
// A new object over a dictionary whose owner may go while a client holds the object: `find`
// answers it afresh on every member, null once the owner has gone (the members then answer
// the invalid-object error).
ORBEL_API IMapShapes* NewMapShapesOf(std::function<clsShapeDictionary*()> find);

// The dictionary behind an object made here, uncounted; null for any other object.
ORBEL_API clsShapeDictionary* GetShapeDictionaryOfMapShapes(IUnknown* object);
