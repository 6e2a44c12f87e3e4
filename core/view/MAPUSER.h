// MapUserObject: the engine's automation object behind a user object (clsUserObject). A
// component aggregates it (its own IUnknown is what the component keeps; the faces pass
// QueryInterface, AddRef and Release to the component, and what the engine hands out for
// the user object is the component's) or a client uses it alone. It is the
// user object's wrapper, and serves IMapUserObject: IMapObject's members, then those that
// let the component reach the object's own points and placement.
//
// Lifetime: the user object holds its outer object counted, the outer object holds this
// object, and this object points at the user object without a core reference. Whoever holds
// the drawn object (the document, or the content-file reader's caller) breaks the cycle by
// deleting it; its destructor detaches this object before it lets the outer object go.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/export.h"
#include "core/view/MAPOBJ.h"
#include "orbel/BASEKITS_AUTOLINK.h"
#include "orbel/DPOINT.h"
#include "platform/com/automation.h"
#include "platform/com/factory.h"

class clsUserObject;

// The point records (32 bytes each, internal units) a caller hands over by address, copied out
// (they may be unaligned, or the receiver's own buffer): E_INVALIDARG, nothing written, for a
// negative count, a null address with a positive count, or a record whose precision index is
// not one of the engine's; E_OUTOFMEMORY when the copy cannot be made; S_OK and no points
// for 0.
ORBEL_API HRESULT CopyPointRecords(const void* records, std::int32_t count, std::vector<clsDPoint>* out);

namespace mapuser_detail {

// The faces' IUnknown: every call goes to the controlling unknown.
class ORBEL_API clsDelegatingFace : public clsMapObjectMembers<IMapUserObject> {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override { return m_pFaceOuter->QueryInterface(iid, out); }
    ULONG AddRef() override { return m_pFaceOuter->AddRef(); }
    ULONG Release() override { return m_pFaceOuter->Release(); }

protected:
    ~clsDelegatingFace() = default;
    IUnknown* m_pFaceOuter = nullptr;
};

}  // namespace mapuser_detail

// The user-object face on the user object's wrapper (clsUserObjectWrapper, whose IUnknown is
// the one the user object keeps). The face comes first: late-bound invokers are handed this
// object's address and read it as the class their member belongs to. IDispatch asked of the
// wrapper is the feature face; IMapUserObject's own members are reached through that face.
class ORBEL_API clsMapUserObject final : public mapuser_detail::clsDelegatingFace, public clsUserObjectWrapper {
public:
    // A new object whose first reference made a new, empty user object: its own IUnknown
    // with one reference in *object. `outer` is the aggregating object (null: used alone).
    // E_OUTOFMEMORY when either cannot be made.
    static HRESULT Create(IUnknown* outer, IUnknown** object);
    // A wrapper for an existing user object (its CreateWrapper): count 0, unattached, alone.
    clsMapUserObject();
    ~clsMapUserObject() override;

    // IDispatch from the member table.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, platform::com::ITypeInfo** out) override;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, platform::com::WORD flags, platform::com::DISPPARAMS* params,
                   VARIANT* result, platform::com::EXCEPINFO* exception, UINT* argError) override;

    HRESULT get_Outer(IUnknown** pVal) override;
    HRESULT put_Outer(IUnknown* value) override;
    HRESULT get_PointCount(std::int32_t* pVal) override;
    HRESULT get_Points(std::int32_t Index, IMapPoint** pVal) override;
    HRESULT get_Closed(VARIANT_BOOL* pVal) override;
    HRESULT put_Closed(VARIANT_BOOL value) override;
    HRESULT AppendPoints(IMapObject* pMapObj, std::int32_t* pVal) override;
    HRESULT AppendPointsReversed(IMapObject* pMapObj, std::int32_t* pVal) override;
    HRESULT PointsArray(platform::com::SAFEARRAY** pVal) override;
    HRESULT RemovePoints() override;
    // E_INVALIDARG, nothing appended, for a negative count, a null address with a positive
    // count, or a record whose precision index is not one of the engine's; S_OK for 0.
    HRESULT AppendPointsCArray(std::intptr_t lppoints, std::int32_t Count) override;
    // The same records as a span (internal units).
    HRESULT AppendPointsCArray(std::span<const clsDPoint> points);
    HRESULT InternalMoveTo(double X, double Y) override;
    HRESULT get_InternalPosition(IMapPoint** pVal) override;
    HRESULT put_InternalPosition(IMapPoint* value) override;
    HRESULT get_InternalBounds(IMapRectangle** pVal) override;
    HRESULT get_InternalSpanBounds(std::int32_t start, std::int32_t len, IMapRectangle** pVal) override;
    HRESULT get_InternalArea(double* pVal) override;
    HRESULT get_InternalPoint(std::int32_t idx, IMapPoint** pVal) override;
    HRESULT AddLock() override;
    HRESULT ReleaseLock() override;

    // MapObjectMemberEntries, then the members above.
    static const platform::com::MemberTable& member_table();
    // The class-table entry through which components create the class (aggregatable).
    static const platform::com::ModuleClass& module_class();
    // IMapUserObject and IMapObject (this face), MapUserObject, then the MapFeature and
    // MapObject sets.
    static platform::com::InterfaceMap interface_map();

    // The attached user object; null when detached.
    clsUserObject* GetUserObject() const;

protected:
    clsDrawnObject* MemberObject() const override;
    HRESULT OwnQuery(REFIID iid, void** out) override;

private:
    // Aggregated, the object's own IUnknown, which only the aggregating object holds: its
    // queries answer this object's faces, its count is the wrapper's.
    class clsInnerUnknown final : public IUnknown {
    public:
        explicit clsInnerUnknown(clsMapUserObject& owner) : m_Owner(owner) {}
        HRESULT QueryInterface(REFIID iid, void** out) override { return m_Owner.OwnQuery(iid, out); }
        ULONG AddRef() override { return m_Owner.clsUserObjectWrapper::AddRef(); }
        ULONG Release() override { return m_Owner.clsUserObjectWrapper::Release(); }

    private:
        clsMapUserObject& m_Owner;
    };

    explicit clsMapUserObject(IUnknown* outer);
    // The object's own IUnknown: the inner one when aggregated, else the wrapper's.
    IUnknown* Own();
    HRESULT Append(IMapObject* other, std::int32_t* pVal, bool reversed);

    platform::com::ModuleLock m_Lock;
    clsInnerUnknown m_Inner{*this};
};

// The wrapper clsUserObject::CreateWrapper makes.
ORBEL_API clsWrapperBase* NewMapUserObjectWrapper();
