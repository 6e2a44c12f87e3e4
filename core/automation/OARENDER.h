// What the renderer hands to a user object that draws itself: the two self-render faces the
// object implements, and the service objects it is given for the call: MapTransform (map to
// device coordinates and the view scale), MapProperty (the display property, read and
// written in place) and MapView (the view being drawn, OAVIEW). The services point at the
// drawing's own objects, which live only for the call: the renderer detaches them afterwards;
// a detached MapTransform answers E_FAIL to every member, a detached MapProperty or MapView
// "Invalid object".
#pragma once

#include <cstdint>

#include "core/automation/OAVIEW.h"
#include "core/export.h"
#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsCoreDoc;
class clsCoreView;
class clsDatasource;
class clsDrawnObject;
class clsFeatureList;
class clsProperty;
class clsTransform;

inline constexpr IID IID_IMapTransform{0xAFDA8966, 0xC99A, 0xBA1D, {0x05, 0xA1, 0x88, 0x21, 0x37, 0xB2, 0x3C, 0x82}};
inline constexpr IID IID_IMapProperty{0xC389C663, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr IID CLSID_MapProperty{0xC389C664, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr IID IID_IMapSelfRender{0x9E939A72, 0x6C75, 0xC06B, {0xDB, 0x11, 0x9B, 0xA7, 0x5E, 0xD9, 0x80, 0xEF}};
inline constexpr IID IID_IMapSelfRender2{0x44F248C4, 0xFC23, 0x31B5, {0x44, 0x04, 0x30, 0xD0, 0x76, 0xFE, 0x60, 0x0E}};

// Map points in interface units to device coordinates of the drawing, and its view scale.
struct IMapTransform : IUnknown {
    // (X, Y) in and out: the point times the unit factor through the transform, unrounded.
    virtual HRESULT Transform(double* x, double* y) = 0;
    virtual HRESULT get_Scale(double* value) = 0;
};

// A display property, read and written in place: every member goes straight to the record
// inside its owner, so objects over one record see each other's changes at once. Colours are
// 0x00BBGGRR; a non-zero high byte is the transparent bit. While the record is a reference
// property its line colour and thickness hold the reference tag, and their puts change
// nothing. Dual, in the type library's order; without a record (or once its owner is gone)
// every member answers "Invalid object".
struct IMapProperty : platform::com::IDispatch {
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
    // Scales are kept as steps of the shared scale table: a read gives the step chosen (the
    // lower limit at or below the value, the upper at or above it; 0 is no limit).
    virtual HRESULT get_MinScale(double* value) = 0;
    virtual HRESULT put_MinScale(double value) = 0;
    virtual HRESULT get_MaxScale(double* value) = 0;
    virtual HRESULT put_MaxScale(double value) = 0;
    // 0 (highest) to 255; a put is clamped.
    virtual HRESULT get_Priority(std::int16_t* value) = 0;
    virtual HRESULT put_Priority(std::int16_t value) = 0;
    // Bitmap numbers 0 to 3; a put keeps two bits.
    virtual HRESULT get_NodeBitmapNumber(std::int16_t* value) = 0;
    virtual HRESULT put_NodeBitmapNumber(std::int16_t value) = 0;
    virtual HRESULT get_NearNodeBitmapNumber(std::int16_t* value) = 0;
    virtual HRESULT put_NearNodeBitmapNumber(std::int16_t value) = 0;
    virtual HRESULT get_FarNodeBitmapNumber(std::int16_t* value) = 0;
    virtual HRESULT put_FarNodeBitmapNumber(std::int16_t value) = 0;
    // Marks are 0 to 3 (a put keeps two bits); an index not below the size reads 0 and
    // writes nothing.
    virtual HRESULT get_NodeMark(std::int32_t Index, std::int16_t* value) = 0;
    virtual HRESULT put_NodeMark(std::int32_t Index, std::int16_t value) = 0;
    // 16 while the marks are held in place (any size up to 16 puts them there).
    virtual HRESULT get_NodeMarkArraySize(std::int32_t* value) = 0;
    virtual HRESULT put_NodeMarkArraySize(std::int32_t value) = 0;
    // Every mark := newVal as a short (missing: 0); E_FAIL, nothing changed, when it does
    // not convert.
    virtual HRESULT ResetNodeMarks(VARIANT newVal) = 0;
    // The puts named, in this order, leaving the null flag alone.
    virtual HRESULT SetProperties(std::uint32_t Color, std::int16_t LineStyle, std::int16_t LineThickness,
                                  VARIANT_BOOL Visible) = 0;
    virtual HRESULT SetVisuals(std::uint32_t LineColor, std::int32_t ls, std::int16_t LineThickness, std::int32_t fs,
                               std::uint32_t FillForeColor, std::uint32_t FillBackColor, VARIANT_BOOL Visible) = 0;
    virtual HRESULT SetScales(double MinScale, double MaxScale) = 0;
    virtual HRESULT SetFlags(VARIANT_BOOL Selectable, VARIANT_BOOL Hitable, VARIANT_BOOL Locked,
                             VARIANT_BOOL SnapRequired) = 0;
    virtual HRESULT SetBitmaps(std::int16_t NearBitmapNumber, std::int16_t FarBitmapNumber,
                               std::int16_t NodeBitmapNumber) = 0;
    // Marks the record null; a reference property becomes a literal one, marked changed.
    virtual HRESULT Null() = 0;
    // The reference tag, 0 for a literal property; a put of 0 makes the record literal.
    virtual HRESULT get_Reference(std::int32_t* value) = 0;
    virtual HRESULT put_Reference(std::int32_t value) = 0;
    // The current document's property of the tag as a new MapProperty; null when the record
    // is literal or the document has none.
    virtual HRESULT GetReferenced(IMapProperty** value) = 0;
    // Turns a reference property into a literal one; the node marks stay when keepNodeMarks
    // (as a short) is non-zero.
    virtual HRESULT Dereference(VARIANT keepNodeMarks) = 0;
    virtual HRESULT get_Style(std::int32_t* value) = 0;
    virtual HRESULT put_Style(std::int32_t value) = 0;
    // 1 while the style is set; a put of 0 clears it, any other changes nothing.
    virtual HRESULT get_RenderingAttrType(std::int32_t* value) = 0;
    virtual HRESULT put_RenderingAttrType(std::int32_t value) = 0;
    virtual HRESULT get_Sequence(std::int32_t* value) = 0;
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
// With an owner (the document that holds the property) its members answer "Invalid object"
// once the owner is deleted.
ORBEL_API IMapProperty* NewMapProperty(clsProperty* property, clsCoreDoc* owner = nullptr);
// The same for a property of a data source record's override table: "Invalid object" also
// once the record is gone (its source disconnected).
ORBEL_API IMapProperty* NewMapProperty(clsProperty* property, clsCoreDoc* owner, clsDatasource* source);
// A MapProperty over the drawn object's entry for the property set, found afresh at each
// call (a rebuilt list moves it), one reference; over no record while the object has no entry
// for the set, and once the object is gone. Null for a null object.
ORBEL_API IMapProperty* NewMapPropertyOfObject(clsDrawnObject* object, std::int32_t set);
// A MapProperty over a property a feature list keeps for its own (a selection's override
// tables): "Invalid object" once the list is gone; over no property, from the start.
ORBEL_API IMapProperty* NewMapPropertyOfList(clsProperty* property, clsFeatureList* holder);
// A MapProperty over a property inside another automation object (the MapGrid's copies):
// it holds a reference on the holder, so the property lives as long as the client's object.
ORBEL_API IMapProperty* NewHeldMapProperty(clsProperty* property, IUnknown* holder);
// The property behind a MapProperty made here (found by CLSID_MapProperty); null for a
// detached one, one whose owner is gone, or any other object.
ORBEL_API clsProperty* MapPropertyTarget(IUnknown* property);
// Cuts a service object made here (a MapView too) off what it points at; objects not made
// here are left alone.
ORBEL_API void DetachRenderService(IUnknown* service);
