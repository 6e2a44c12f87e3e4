// The definitions of IMapObject's shared members (clsMapObjectMembers, MAPOBJ.h), for a unit
// that instantiates them for a face of its own that begins with IMapObject's members:
//
//     #include "core/view/MAPOBJ_MEMBERS.h"
//     template class clsMapObjectMembers<IMapText>;
//
// Include it in that one unit only; everyone else uses the instantiation through MAPOBJ.h.
#pragma once

#include <ctime>
#include <string>

#include "core/automation/OABASE.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/exchange/IMPSINK.h"
#include "core/objects/ANNOT.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/view/COREAPP.h"
#include "core/view/MAPOBJ.h"
#include "orbel/BASEKITS_AUTOLINK.h"
#include "orbel/COMUTIL.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"

namespace mapobject {

// The coclass a script knows the object by; null for classes without one of their own.
inline const CLSID* CoclassOf(std::int32_t classID) {
    // A class that is not listed gives null, which GetType turns into E_FAIL; a new coclass for
    // drawn objects needs its case here.
    switch (classID) {
        case CLASSID_TEXT: return &CLSID_MapText;
        case CLASSID_CIRCULAR_ARC: return &CLSID_MapCircularArc;
        case CLASSID_SYMBOL: return &CLSID_MapSymbol;
        case CLASSID_POLYLINE: return &CLSID_MapPolyline;
        default: return nullptr;
    }
}

}  // namespace mapobject

// The object is tested before the result pointer, here and in the other members that pass pVal to
// OnObject: a detached face called with a null pVal answers E_FAIL, not E_POINTER, and writes
// nothing.
template <class Face>
HRESULT clsMapObjectMembers<Face>::get_ID(std::int32_t* pVal) {
    return mapobject::OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
        *pVal = object.GetID();
        return S_OK;
    });
}

// The field only: the document's index keeps the object under its old key.
template <class Face>
HRESULT clsMapObjectMembers<Face>::put_ID(std::int32_t value) {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        object.SetID(value);
        return S_OK;
    });
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_AreaID(std::int32_t* pVal) {
    return mapobject::OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
        *pVal = object.GetAreaID();
        return S_OK;
    });
}

// Sets the area number alone, as put_ID sets the feature number alone. ChangeID differs from both:
// it takes the two numbers in one call and gives the core the face's listener.
template <class Face>
HRESULT clsMapObjectMembers<Face>::put_AreaID(std::int32_t value) {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        object.SetAreaID(value);
        return S_OK;
    });
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::Reassign() {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        // The core answers 0 for success; each other value becomes E_FAIL, so its particular code
        // is lost to the caller.
        return object.Reassign(0) == 0 ? S_OK : E_FAIL;
    });
}

// The core's answer is not passed on: scripts are written against S_OK.
template <class Face>
HRESULT clsMapObjectMembers<Face>::ChangeID(std::int32_t NewAreaID, std::int32_t NewFeatureID) {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        // The core wants the address of a pointer to the object. It gets that of a local, so
        // anything it stores there ends with this call and does not reach the wrapper; the object
        // is not used again afterwards for the same reason.
        clsDrawnObject* slot = &object;
        clsDrawnObject::ChangeID(&slot, ChangeListener(), NewAreaID, NewFeatureID);
        return S_OK;
    });
}

// The stamp counts seconds and the result counts days, in local time. Where local time is UTC, a
// stamp of 86400 (2 January 1970) comes out as 25570.0.
template <class Face>
HRESULT clsMapObjectMembers<Face>::get_Timestamp(double* pVal) {
    return mapobject::OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
        *pVal = TimeToOleDate(static_cast<std::time_t>(object.GetTimestamp().GetValue()));
        return S_OK;
    });
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::put_Timestamp(double value) {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        // A date the stamp cannot hold is refused and the stamp kept.
        std::uint32_t seconds = 0;
        // The conversion comes before the setter, so a refused date leaves by this line with the
        // object untouched.
        if (!OleDateToStampSeconds(value, &seconds)) return platform::com::E_INVALIDARG;
        object.SetTimestamp(clsTimestamp(seconds));
        return S_OK;
    });
}

// Reports a change of the object with one of two codes. A missing argument, a zero, or a variant
// of a type other than the three below reports NOTIFY_GEOMETRY_CHANGED; a nonzero number or True
// reports NOTIFY_COMMITTED. So a VT_I4 of 2 commits, while a VT_R8 of 1.0 does not, because no
// conversion is tried.
template <class Face>
HRESULT clsMapObjectMembers<Face>::Touch(VARIANT notify) {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        bool committed = false;
        if (!VariantIsMissing(notify)) {
            switch (notify.vt) {
                case platform::com::VT_I2: committed = notify.iVal != 0; break;
                // Compared with 0 and not with 1, since automation's True is -1.
                case platform::com::VT_BOOL: committed = notify.boolVal != 0; break;
                case platform::com::VT_I4: committed = notify.lVal != 0; break;
                default: break;
            }
        }
        object.NotifyChange(committed ? NOTIFY_COMMITTED : NOTIFY_GEOMETRY_CHANGED, nullptr);
        return S_OK;
    });
}

// Opens a change that EndChange closes; both pass the core the same face's listener, which is null
// unless the face overrides ChangeListener. S_OK says only that there was an object, as the core's
// own answer is not looked at.
template <class Face>
HRESULT clsMapObjectMembers<Face>::BeginChange() {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        clsDrawnObject* slot = &object;
        clsDrawnObject::BeginChange(&slot, ChangeListener(), true);
        return S_OK;
    });
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::EndChange() {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        clsDrawnObject* slot = &object;
        clsDrawnObject::EndChange(&slot, ChangeListener(), nullptr);
        return S_OK;
    });
}

// Unlike Touch, this leaves the kind of notice to the core object, and unlike BeginChange and
// EndChange it does not hand over the face's listener.
template <class Face>
HRESULT clsMapObjectMembers<Face>::Changed() {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        object.Changed();
        return S_OK;
    });
}

// Finds the core property by set and sequence number and wraps it for the caller together with the
// current document. The result is cleared first, so the one test at the end covers both a property
// that is not found and a wrapper that is not made: null and E_FAIL.
template <class Face>
HRESULT clsMapObjectMembers<Face>::Properties(std::int32_t PropertySet, std::int16_t Sequence, IMapProperty** pVal) {
    return mapobject::OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
        *pVal = nullptr;
        if (clsProperty* property = object.GetProperties(PropertySet, Sequence))
            *pVal = NewMapProperty(property, GetCurrentDoc());
        return *pVal ? S_OK : E_FAIL;
    });
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::PropertyChanged(std::int32_t PropertySet) {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        object.PropertyChanged(PropertySet);
        return S_OK;
    });
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_IsLocked(VARIANT_BOOL* pVal) {
    // Automation's True is -1 with all 16 bits set, so a C++ bool, which would give 1, goes
    // through ToVariantBool here and in the other yes-or-no members.
    return mapobject::OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
        *pVal = ToVariantBool(object.IsLocked());
        return S_OK;
    });
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_IsUpdatable(VARIANT_BOOL* pVal) {
    return mapobject::OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
        *pVal = ToVariantBool(object.IsUpdatable());
        return S_OK;
    });
}

// Size and offset are in the document's font units, not in interface units.
template <class Face>
HRESULT clsMapObjectMembers<Face>::Annotate(BSTR Text, BSTR FontName, double FontSize, std::int16_t PositionFlags,
                                            double OffsetX, double OffsetY, IMapObject** pVal) {
    return mapobject::OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
        const clsCoreDoc* doc = GetCurrentDoc();
        // Without a current document the factor is 1 and the numbers pass unchanged. With a factor
        // of 20, a FontSize of 12 reaches the core as 240 and an OffsetX of 3 as 60.
        const double units = doc ? doc->GetFontUnits() : 1.0;
        // Both strings are named locals because the core receives bare pointers into them, which
        // must stay valid until its call returns.
        const std::string text = platform::com::bstr_to_utf8(Text);
        const std::string font = platform::com::bstr_to_utf8(FontName);
        const clsDPoint offset = clsDPoint(OffsetX, OffsetY, UNASSIGNED_DOUBLE, DEFAULT_PRECISION) * units;
        clsAnnotation* annotation = object.Annotate(text.c_str(), font.c_str(), FontSize * units, PositionFlags, offset);
        // The cast to the base class must come first, as GetObjectInterface works on drawn
        // objects. When the core gives no annotation the pointer stays null, and the answer is the
        // one get_Annotation gives for an object without one.
        return GetObjectInterface(static_cast<clsDrawnObject*>(annotation), IID_IMapObject,
                                  reinterpret_cast<void**>(pVal));
    });
}

// Answers S_OK whether or not there was an annotation to remove; a caller who needs to know asks
// get_IsAnnotated before.
template <class Face>
HRESULT clsMapObjectMembers<Face>::Unannotate() {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        object.Unannotate();
        return S_OK;
    });
}

// S_FALSE and null without an annotation.
template <class Face>
HRESULT clsMapObjectMembers<Face>::get_Annotation(IMapObject** pVal) {
    return mapobject::OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
        // The void** cast is right only while the identifier asked for matches the type of pVal,
        // so the two must be changed together.
        return GetObjectInterface(object.GetAnnotation(), IID_IMapObject, reinterpret_cast<void**>(pVal));
    });
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_IsAnnotated(VARIANT_BOOL* pVal) {
    return mapobject::OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
        *pVal = ToVariantBool(object.IsAnnotated());
        return S_OK;
    });
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_MarkupFilter(std::int32_t* pVal) {
    return mapobject::OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
        *pVal = object.GetMarkupFilter();
        return S_OK;
    });
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::put_MarkupFilter(std::int32_t value) {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        object.SetMarkupFilter(value);
        return S_OK;
    });
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::DestroyTrackingMarks(std::int16_t MarkerGroup) {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        object.DestroyTrackingMarks(MarkerGroup);
        return S_OK;
    });
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::get_Is3D(VARIANT_BOOL* pVal) {
    return mapobject::OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
        *pVal = ToVariantBool(object.Is3D());
        return S_OK;
    });
}

// X and Y are interface units and are converted to a core point here, whereas the offsets of
// Annotate are scaled by the document's font units.
template <class Face>
HRESULT clsMapObjectMembers<Face>::MoveTo(double X, double Y) {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        object.MoveTo(CorePointFromXY(X, Y));
        return S_OK;
    });
}

// The position is read into a local and the MapPoint is made from that, so it shows where the
// object was at the time of the call. Moving the object takes put_Position or MoveTo.
template <class Face>
HRESULT clsMapObjectMembers<Face>::get_Position(IMapPoint** pVal) {
    return mapobject::OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
        clsDPoint position;
        object.GetPosition(&position);
        *pVal = NewMapPoint(position);
        return S_OK;
    });
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::put_Position(IMapPoint* value) {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) {
        clsDPoint point;
        // The late-bound entry passes null here when the script's argument has no MapPoint face. A
        // value that gives no point ends in E_FAIL before the move, so the object stays where it
        // was.
        if (!MapPointToPoint(value, &point)) return E_FAIL;
        object.MoveTo(point);
        return S_OK;
    });
}

// Like get_Position, it works from a rectangle filled during the call; a later move of the object
// needs a new call.
template <class Face>
HRESULT clsMapObjectMembers<Face>::get_Bounds(IMapRectangle** pVal) {
    return mapobject::OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
        Rectangle bounds;
        object.GetBounds(&bounds);
        *pVal = NewMapRectangle(bounds);
        return S_OK;
    });
}

template <class Face>
HRESULT clsMapObjectMembers<Face>::GetType(GUID* clsid) {
    return mapobject::OnObject(MemberObject(), clsid, [&](clsDrawnObject& object) {
        // A class without a coclass gets an all-zero identifier along with E_FAIL, so the caller's
        // buffer holds no stale value. A detached face fails earlier and leaves the buffer as it
        // was.
        const CLSID* coclass = mapobject::CoclassOf(object.GetClassID());
        *clsid = coclass ? *coclass : GUID{};
        return coclass ? S_OK : E_FAIL;
    });
}

// Uses the OnObject form without a result pointer, so both addresses go to the core as they came
// and its HRESULT is returned unchanged.
template <class Face>
HRESULT clsMapObjectMembers<Face>::GetState(clsTrevastObjectState** ppState, const GUID* pGUID) {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) { return object.GetState(ppState, pGUID); });
}

// The record is freed through the core object, so the face must still have one: once the wrapper
// is detached this answers E_FAIL and the record is not freed. Call it before letting the object
// go.
template <class Face>
HRESULT clsMapObjectMembers<Face>::FreeState(clsTrevastObjectState* pState) {
    return mapobject::OnObject(MemberObject(), [&](clsDrawnObject& object) { return object.FreeState(pState); });
}

