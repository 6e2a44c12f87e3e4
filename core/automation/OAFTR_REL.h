// The relation and auto-positioning members of the feature face, on the face's object. The
// face's frame has already found the object and checked the result pointer; none of these
// tests the receiver's class: every drawn object answers the core's relation tests in its own
// way. A rectangle is tested as the process's scratch polygon. The type library's
// GeometryRelationships is published here.
#pragma once

#include <cstdint>

#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

class clsDrawnObject;
class clsNTPolygon;
class Rectangle;

namespace ftrrel {

// The process's one scratch polygon (core/view/COREAPP), its single ring the rectangle's
// corners in the order bottom-left, top-left, top-right, bottom-right. It belongs to no
// document and is overwritten by the next call: fill and use it within one call.
clsNTPolygon* RectangleAsScratchPolygon(const Rectangle& rectangle);

// The other object is the engine feature behind Ftr: E_FAIL, nothing written, for none.
HRESULT Contains(clsDrawnObject& object, IMapFeature* Ftr, VARIANT_BOOL* pVal);
HRESULT ContainedBy(clsDrawnObject& object, IMapFeature* Ftr, VARIANT_BOOL* pVal);
HRESULT Intersects(clsDrawnObject& object, IMapFeature* Ftr, VARIANT_BOOL* pVal);
HRESULT Touches(clsDrawnObject& object, IMapFeature* Ftr, VARIANT_BOOL* pVal);
HRESULT Relationship(clsDrawnObject& object, IMapFeature* Ftr, std::int32_t* pVal);
HRESULT RelationshipHolds(clsDrawnObject& object, IMapFeature* Ftr, std::int32_t rel, VARIANT_BOOL* pVal);
// Against the rectangle as the scratch polygon: E_FAIL, nothing written, for anything but a
// MapRectangle of this engine.
HRESULT RectRelationship(clsDrawnObject& object, IMapRectangle* Rect, std::int32_t* pVal);
HRESULT RectRelationshipHolds(clsDrawnObject& object, IMapRectangle* Rect, std::int32_t rel, VARIANT_BOOL* pVal);
// Texts, annotations and symbols only (S_OK and no change for other kinds); the offset in
// interface units, (0, 0) unless both are given as numbers.
HRESULT AutoPosition(clsDrawnObject& object, IMapFeature* Target, std::int32_t Flags, const VARIANT& Ox,
                     const VARIANT& Oy);

// ---- Late binding: object arguments as a script passes them ----

// Any object, asked for the feature face; null for none or one without it.
inline platform::com::Ptr<IMapFeature> FeatureArgument(const platform::com::Call& c, UINT i) {
    return platform::com::Ptr<IMapFeature>::query(c.dispatch(i), IID_IMapFeature);
}
inline platform::com::Ptr<IMapRectangle> RectangleArgument(const platform::com::Call& c, UINT i) {
    return platform::com::Ptr<IMapRectangle>::query(c.arg(i).punkVal, IID_IMapRectangle);
}

// Contains, ContainedBy, Intersects, Touches: (Ftr) -> Boolean.
template <class D, HRESULT (D::*Method)(IMapFeature*, VARIANT_BOOL*)>
HRESULT TestCall(void* self, const platform::com::Call& c) {
    const auto other = FeatureArgument(c, 0);
    VARIANT_BOOL answer = platform::com::VARIANT_FALSE;
    const HRESULT hr = (static_cast<D*>(self)->*Method)(other.get(), &answer);
    if (SUCCEEDED(hr)) c.return_bool(answer != 0);
    return hr;
}

template <class D>
HRESULT RelationshipCall(void* self, const platform::com::Call& c) {
    const auto other = FeatureArgument(c, 0);
    std::int32_t answer = 0;
    const HRESULT hr = static_cast<D*>(self)->Relationship(other.get(), &answer);
    if (SUCCEEDED(hr)) c.return_i4(answer);
    return hr;
}

template <class D>
HRESULT RelationshipHoldsCall(void* self, const platform::com::Call& c) {
    const auto other = FeatureArgument(c, 0);
    VARIANT_BOOL answer = platform::com::VARIANT_FALSE;
    const HRESULT hr = static_cast<D*>(self)->RelationshipHolds(other.get(), c.i4(1), &answer);
    if (SUCCEEDED(hr)) c.return_bool(answer != 0);
    return hr;
}

template <class D>
HRESULT RectRelationshipCall(void* self, const platform::com::Call& c) {
    const auto rect = RectangleArgument(c, 0);
    std::int32_t answer = 0;
    const HRESULT hr = static_cast<D*>(self)->RectRelationship(rect.get(), &answer);
    if (SUCCEEDED(hr)) c.return_i4(answer);
    return hr;
}

template <class D>
HRESULT RectRelationshipHoldsCall(void* self, const platform::com::Call& c) {
    const auto rect = RectangleArgument(c, 0);
    VARIANT_BOOL answer = platform::com::VARIANT_FALSE;
    const HRESULT hr = static_cast<D*>(self)->RectRelationshipHolds(rect.get(), c.i4(1), &answer);
    if (SUCCEEDED(hr)) c.return_bool(answer != 0);
    return hr;
}

// Omitted offsets reach the member as missing arguments.
template <class D>
HRESULT AutoPositionCall(void* self, const platform::com::Call& c) {
    const auto target = FeatureArgument(c, 0);
    return static_cast<D*>(self)->AutoPosition(target.get(), c.i4(1), c.arg(2), c.arg(3));
}

}  // namespace ftrrel
