// IMapObject, the common face of every drawn object of a map document, and IMapUserObject,
// which adds the members an outside component needs for an object whose drawing and geometry
// it supplies. One implementation of IMapObject's members (clsMapObjectMembers) serves every
// face that begins with them: the inner IMapObject face of the drawn-object wrappers
// (core/automation/OAWRAP) and MapUserObject (MAPUSER).
//
// Every member first takes the face's core object and answers E_FAIL, without error
// information, when there is none (a detached wrapper). Coordinates and lengths cross in
// interface units (the unit factor of core/automation/OAPOINT).
#pragma once

#include <cstdint>
#include <span>

#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OASINK.h"
#include "core/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"

class clsDrawnObject;
class clsChangeObserver;
struct clsTrevastObjectState;
struct IMapProperty;

inline constexpr IID IID_IMapUserObject{0x954F6212, 0x9C85, 0x9463, {0xDB, 0x11, 0x9B, 0xA7, 0x5E, 0xD9, 0x80, 0xEF}};

// The members in slot order. DATE is an automation date (days since 30 Dec 1899, local time).
struct IMapObject : IDispatch {
    virtual HRESULT get_ID(std::int32_t* pVal) = 0;
    virtual HRESULT put_ID(std::int32_t value) = 0;
    virtual HRESULT get_AreaID(std::int32_t* pVal) = 0;
    virtual HRESULT put_AreaID(std::int32_t value) = 0;
    virtual HRESULT Reassign() = 0;
    virtual HRESULT ChangeID(std::int32_t NewAreaID, std::int32_t NewFeatureID) = 0;
    virtual HRESULT get_Timestamp(double* pVal) = 0;
    virtual HRESULT put_Timestamp(double value) = 0;
    virtual HRESULT Touch(VARIANT notify) = 0;
    virtual HRESULT BeginChange() = 0;
    virtual HRESULT EndChange() = 0;
    virtual HRESULT Changed() = 0;
    virtual HRESULT Properties(std::int32_t PropertySet, std::int16_t Sequence, IMapProperty** pVal) = 0;
    virtual HRESULT PropertyChanged(std::int32_t PropertySet) = 0;
    virtual HRESULT get_IsLocked(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_IsUpdatable(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT Annotate(BSTR Text, BSTR FontName, double FontSize, std::int16_t PositionFlags, double OffsetX,
                             double OffsetY, IMapObject** pVal) = 0;
    virtual HRESULT Unannotate() = 0;
    virtual HRESULT get_Annotation(IMapObject** pVal) = 0;
    virtual HRESULT get_IsAnnotated(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_MarkupFilter(std::int32_t* pVal) = 0;
    virtual HRESULT put_MarkupFilter(std::int32_t value) = 0;
    virtual HRESULT DestroyTrackingMarks(std::int16_t MarkerGroup) = 0;
    virtual HRESULT get_Is3D(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT MoveTo(double X, double Y) = 0;
    virtual HRESULT get_Position(IMapPoint** pVal) = 0;
    virtual HRESULT put_Position(IMapPoint* value) = 0;
    virtual HRESULT get_Bounds(IMapRectangle** pVal) = 0;
    // Writes the object's coclass identifier (16 bytes) to clsid.
    virtual HRESULT GetType(GUID* clsid) = 0;
    virtual HRESULT GetState(clsTrevastObjectState** ppState, const GUID* pGUID) = 0;
    virtual HRESULT FreeState(clsTrevastObjectState* pState) = 0;
};

// IMapObject's members, then these.
struct IMapUserObject : IMapObject {
    virtual HRESULT get_Outer(IUnknown** pVal) = 0;
    virtual HRESULT put_Outer(IUnknown* value) = 0;
    virtual HRESULT get_PointCount(std::int32_t* pVal) = 0;
    virtual HRESULT get_Points(std::int32_t Index, IMapPoint** pVal) = 0;
    virtual HRESULT get_Closed(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Closed(VARIANT_BOOL value) = 0;
    virtual HRESULT AppendPoints(IMapObject* pMapObj, std::int32_t* pVal) = 0;
    virtual HRESULT AppendPointsReversed(IMapObject* pMapObj, std::int32_t* pVal) = 0;
    virtual HRESULT PointsArray(platform::com::SAFEARRAY** pVal) = 0;
    virtual HRESULT RemovePoints() = 0;
    // lppoints: the address of Count 32-byte point records (internal units) in the caller's
    // memory.
    virtual HRESULT AppendPointsCArray(std::intptr_t lppoints, std::int32_t Count) = 0;
    virtual HRESULT InternalMoveTo(double X, double Y) = 0;
    virtual HRESULT get_InternalPosition(IMapPoint** pVal) = 0;
    virtual HRESULT put_InternalPosition(IMapPoint* value) = 0;
    virtual HRESULT get_InternalBounds(IMapRectangle** pVal) = 0;
    virtual HRESULT get_InternalSpanBounds(std::int32_t start, std::int32_t len, IMapRectangle** pVal) = 0;
    virtual HRESULT get_InternalArea(double* pVal) = 0;
    virtual HRESULT get_InternalPoint(std::int32_t idx, IMapPoint** pVal) = 0;
    virtual HRESULT AddLock() = 0;
    virtual HRESULT ReleaseLock() = 0;
};

// IMapObject's members over the core object that MemberObject() gives, for a face that
// begins with them (IMapObject or IMapUserObject). The deriving class supplies IUnknown,
// IDispatch and MemberObject; ChangeListener is the listener ChangeID, BeginChange and
// EndChange tell (none by default).
template <class Face>
class ORBEL_API clsMapObjectMembers : public Face {
public:
    HRESULT get_ID(std::int32_t* pVal) override;
    HRESULT put_ID(std::int32_t value) override;
    HRESULT get_AreaID(std::int32_t* pVal) override;
    HRESULT put_AreaID(std::int32_t value) override;
    HRESULT Reassign() override;
    HRESULT ChangeID(std::int32_t NewAreaID, std::int32_t NewFeatureID) override;
    HRESULT get_Timestamp(double* pVal) override;
    HRESULT put_Timestamp(double value) override;
    HRESULT Touch(VARIANT notify) override;
    HRESULT BeginChange() override;
    HRESULT EndChange() override;
    HRESULT Changed() override;
    HRESULT Properties(std::int32_t PropertySet, std::int16_t Sequence, IMapProperty** pVal) override;
    HRESULT PropertyChanged(std::int32_t PropertySet) override;
    HRESULT get_IsLocked(VARIANT_BOOL* pVal) override;
    HRESULT get_IsUpdatable(VARIANT_BOOL* pVal) override;
    HRESULT Annotate(BSTR Text, BSTR FontName, double FontSize, std::int16_t PositionFlags, double OffsetX,
                     double OffsetY, IMapObject** pVal) override;
    HRESULT Unannotate() override;
    HRESULT get_Annotation(IMapObject** pVal) override;
    HRESULT get_IsAnnotated(VARIANT_BOOL* pVal) override;
    HRESULT get_MarkupFilter(std::int32_t* pVal) override;
    HRESULT put_MarkupFilter(std::int32_t value) override;
    HRESULT DestroyTrackingMarks(std::int16_t MarkerGroup) override;
    HRESULT get_Is3D(VARIANT_BOOL* pVal) override;
    HRESULT MoveTo(double X, double Y) override;
    HRESULT get_Position(IMapPoint** pVal) override;
    HRESULT put_Position(IMapPoint* value) override;
    HRESULT get_Bounds(IMapRectangle** pVal) override;
    HRESULT GetType(GUID* clsid) override;
    HRESULT GetState(clsTrevastObjectState** ppState, const GUID* pGUID) override;
    HRESULT FreeState(clsTrevastObjectState* pState) override;

protected:
    ~clsMapObjectMembers() = default;
    // The core object the members act on; null when detached.
    virtual clsDrawnObject* MemberObject() const = 0;
    virtual clsChangeObserver* ChangeListener() const { return nullptr; }
};

extern template class clsMapObjectMembers<IMapObject>;
extern template class clsMapObjectMembers<IMapUserObject>;

// The late-bound entries of IMapObject's members for a class D that derives from
// clsMapObjectMembers, in slot order; a table of D's own face begins with them.
template <class D>
std::span<const platform::com::Member> MapObjectMemberEntries() {
    return {};
}
