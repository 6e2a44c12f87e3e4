// The polygon algebra of the feature face: an NT polygon combined in place with another
// feature (union, subtract, intersect, exclusive or), split along a route of points, or asked
// for a point inside it. The face's frame has already found the object and checked the
// result pointer; these make the class check (E_NOTIMPL for anything but an NT polygon).
//
// A combination is one document operation and one undo step: the receiver's copy, the pieces
// the core adds to the document, and the removal of what the combination consumed. The
// result is an NTPolygonMergeResults value; an unusable other feature answers
// pmrInvalidOther with nothing opened. Without a current document there is no stack to
// record on: E_FAIL, nothing changed.
#pragma once

#include <cstdint>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

class clsDrawnObject;

namespace ftrmerge {

// The union keeps the piece at the receiver's first vertex; further pieces become features
// of the document in the same step. The caller's Result argument is never written.
HRESULT Union(clsDrawnObject& object, IMapFeature* Ftr, std::int32_t* pVal);
// The receiver keeps the largest piece; the further pieces, which the core gave to the
// document, are handed out in MinorFragments (when given) as a read-only collection, or
// null when the core made no list.
HRESULT Subtract(clsDrawnObject& object, IMapFeature* Ftr, VARIANT* MinorFragments, std::int32_t* pVal);
HRESULT Intersect(clsDrawnObject& object, IMapFeature* Ftr, VARIANT* MinorFragments, std::int32_t* pVal);
HRESULT XOR(clsDrawnObject& object, IMapFeature* Ftr, VARIANT* MinorFragments, std::int32_t* pVal);

// The other part of the receiver cut along the points (core units); S_FALSE and null when
// nothing was cut (fewer than two points among them). E_FAIL for no MapPoints of this engine.
HRESULT SplitWith(clsDrawnObject& object, IMapPoints* pts, IMapFeature** pVal);
HRESULT SeedPoint(clsDrawnObject& object, IMapPoint** pVal);

// The late-bound combinations: the other feature as a script passes it (any object, asked
// for the feature face) and the optional out argument by reference as given.
template <auto Method>
HRESULT CombineCall(void* self, const platform::com::Call& c) {
    namespace com = platform::com;
    const auto other = com::Ptr<IMapFeature>::query(ObjectInVariant(c.arg(0)), IID_IMapFeature);
    std::int32_t result = 0;
    const HRESULT hr = (oainvoke::Self<Method>(self).*Method)(other.get(), &c.arg(1), &result);
    if (SUCCEEDED(hr)) c.return_i4(result);
    return hr;
}

// The late-bound SplitWith: any object, asked for the point collection's face.
template <class D>
HRESULT SplitWithCall(void* self, const platform::com::Call& c) {
    namespace com = platform::com;
    const auto points = com::Ptr<IMapPoints>::query(ObjectInVariant(c.arg(0)), IID_IMapPoints);
    IMapFeature* part = nullptr;
    const HRESULT hr = static_cast<D*>(self)->SplitWith(points.get(), &part);
    if (SUCCEEDED(hr)) oainvoke::Store<com::VT_DISPATCH>(c, static_cast<IDispatch*>(part));
    else if (part) part->Release();
    return hr;
}

}  // namespace ftrmerge
