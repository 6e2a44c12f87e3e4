// What the renderer hands to a user object that draws itself: the two self-render faces the
// object implements, and the service objects it is given for the call: MapTransform (map to
// device coordinates and the view scale), MapProperty (the display property, read and
// written in place) and MapView (the view being drawn). The services point at the drawing's
// own objects, which live only for the call: the renderer detaches them afterwards, and a
// detached service answers E_FAIL to every member.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsCoreDoc;
class clsCoreView;
class clsDatasource;
class clsDrawnObject;
class clsProperty;
class clsTransform;

inline constexpr IID IID_IMapTransform{0xAFDA8966, 0xC99A, 0xBA1D, {0x05, 0xA1, 0x88, 0x21, 0x37, 0xB2, 0x3C, 0x82}};
inline constexpr IID IID_IMapProperty{0xC389C663, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr IID CLSID_MapProperty{0xC389C664, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr IID IID_IMapView{0x06B79891, 0x22D2, 0x9179, {0x69, 0xF5, 0xCA, 0x7F, 0x4B, 0x1A, 0x89, 0x67}};
inline constexpr IID CLSID_MapView{0x453A8A00, 0xA256, 0x4F94, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr IID IID_IMapSelfRender{0x9E939A72, 0x6C75, 0xC06B, {0xDB, 0x11, 0x9B, 0xA7, 0x5E, 0xD9, 0x80, 0xEF}};
inline constexpr IID IID_IMapSelfRender2{0x44F248C4, 0xFC23, 0x31B5, {0x44, 0x04, 0x30, 0xD0, 0x76, 0xFE, 0x60, 0x0E}};

// Map points in interface units to device coordinates of the drawing, and its view scale.
struct IMapTransform : IUnknown {
    // (X, Y) in and out: the point times the unit factor through the transform, unrounded.
    virtual HRESULT Transform(double* x, double* y) = 0;
    virtual HRESULT get_Scale(double* value) = 0;
};

// A display property, read and written in place. Colours are 0x00BBGGRR; a non-zero high
// byte is the transparent bit. The members so far, in the type library's order.
struct IMapProperty : IUnknown {
    virtual HRESULT get_Color(std::uint32_t* value) = 0;
    virtual HRESULT put_Color(std::uint32_t value) = 0;
    virtual HRESULT get_UseForSymbols(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_UseForSymbols(VARIANT_BOOL value) = 0;
    virtual HRESULT get_FillBackColor(std::uint32_t* value) = 0;
    virtual HRESULT put_FillBackColor(std::uint32_t value) = 0;
    virtual HRESULT get_FillBackColorTransparent(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_FillBackColorTransparent(VARIANT_BOOL value) = 0;
    virtual HRESULT get_FillForeColor(std::uint32_t* value) = 0;
    virtual HRESULT put_FillForeColor(std::uint32_t value) = 0;
    virtual HRESULT get_FillForeColorTransparent(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_FillForeColorTransparent(VARIANT_BOOL value) = 0;
    // Line style in bits 0-3, fill style in bits 4-8.
    virtual HRESULT get_LineStyle(std::int16_t* value) = 0;
    virtual HRESULT put_LineStyle(std::int16_t value) = 0;
    virtual HRESULT get_FillStyle(std::int32_t* value) = 0;
    virtual HRESULT put_FillStyle(std::int32_t value) = 0;
    virtual HRESULT get_LineStyleOnly(std::int32_t* value) = 0;
    virtual HRESULT put_LineStyleOnly(std::int32_t value) = 0;
    virtual HRESULT get_LineThickness(std::int16_t* value) = 0;
    virtual HRESULT put_LineThickness(std::int16_t value) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL value) = 0;
};

struct IMapDocument;

// The published face of a core view; the members so far. Dual: hosts reach it late-bound.
struct IMapView : platform::com::IDispatch {
    // The view's identity: the same number for every MapView of that view.
    virtual HRESULT get_ID(std::int32_t* value) = 0;
    // A new MapDocument over the view's document on each read; null and S_OK without one.
    virtual HRESULT get_Document(IMapDocument** value) = 0;
    // The view's external renderer collection (IDRenderers) through its IDispatch.
    virtual HRESULT get_Renderers(IDispatch** value) = 0;
    // The view's display record of a data source named as the document's members name one,
    // in the current document; null and S_OK when none resolves.
    virtual HRESULT get_DatasourceProperty(VARIANT SourceNameOrID, struct IMapDatasourceProperty** value) = 0;
    // The view's display record of the area (0x7FFFFFFF: the default one).
    virtual HRESULT get_AreaProperty(std::int32_t AreaID, struct IMapAreaProperty** value) = 0;
    // The record that serves every area without one of its own.
    virtual HRESULT get_DefaultAreaProperty(struct IMapAreaProperty** value) = 0;
    // ---- Marker groups ----
    // The view's record of the marker group, changed in place; a group outside 0..255 gives
    // an object over no record, which answers "Invalid object".
    virtual HRESULT get_MarkerGroupProperty(std::int16_t Group, struct IMapMarkerProperty** value) = 0;
};

// Implemented by user objects. Device contexts and point arrays pass as handles: the
// context is the drawing's, valid for the call only.
struct IMapSelfRender : IUnknown {
    virtual HRESULT Draw(std::intptr_t hDC, IMapTransform* transform, std::intptr_t points, std::int32_t pointCount,
                         std::int32_t viewID) = 0;
};
struct IMapSelfRender2 : IUnknown {
    virtual HRESULT Draw(std::intptr_t hDC, IMapTransform* transform, IMapView* view, IMapProperty* property) = 0;
};

// A MapTransform over the transform (not owned) and the scale, one reference for the caller;
// null for a null transform.
ORBEL_API IMapTransform* NewMapTransform(const clsTransform* transform, double scale);
// A MapProperty over the property (not owned), one reference; null for a null property.
// With an owner (the document that holds the property) its members answer E_FAIL once the
// owner is deleted.
ORBEL_API IMapProperty* NewMapProperty(clsProperty* property, clsCoreDoc* owner = nullptr);
// The same for a property of a data source record's override table: E_FAIL also once the
// record is gone (its source disconnected).
ORBEL_API IMapProperty* NewMapProperty(clsProperty* property, clsCoreDoc* owner, clsDatasource* source);
// A MapProperty over the drawn object's entry for the property set, found afresh at each
// call (a rebuilt list moves it), one reference; over no record while the object has no entry
// for the set, and once the object is gone. Null for a null object.
ORBEL_API IMapProperty* NewMapPropertyOfObject(clsDrawnObject* object, std::int32_t set);
// A MapProperty over a property inside another automation object (the MapGrid's copies):
// it holds a reference on the holder, so the property lives as long as the client's object.
ORBEL_API IMapProperty* NewHeldMapProperty(clsProperty* property, IUnknown* holder);
// A MapView over the core view (not owned; null until set), one reference.
ORBEL_API IMapView* NewMapView(clsCoreView* view = nullptr);
// Binds a MapView made here to the view; false for any other object.
ORBEL_API bool SetMapViewTarget(IUnknown* view, clsCoreView* target);
// The core view of a MapView made here; null for a detached one or any other object.
ORBEL_API clsCoreView* MapViewTarget(IUnknown* view);
// Cuts a service object made here off what it points at; objects not made here are left alone.
ORBEL_API void DetachRenderService(IUnknown* service);
