#include "core/view/MAPUSER.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/automation/OABAG.h"
#include "core/automation/OABASE.h"
#include "core/automation/OAWRAP.h"
#include "core/objects/USEROBJ.h"
#include "core/view/COREAPP.h"
#include "orbel/COMUTIL.h"
#include "platform/com/typelib.h"
#include "platform/com/regscript.h"

namespace com = platform::com;
using mapobject::OnObject;
using mapuser_detail::clsDelegatingFace;

static_assert(sizeof(clsDPoint) == 32, "point records cross the interface as 32 bytes");

HRESULT CopyPointRecords(const void* records, std::int32_t count, std::vector<clsDPoint>* out) {
    if (!out) return com::E_POINTER;
    if (count < 0 || (count > 0 && !records)) return E_INVALIDARG;
    std::vector<clsDPoint> copy;
    try {
        copy.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (count > 0) std::memcpy(static_cast<void*>(copy.data()), records, copy.size() * sizeof(clsDPoint));
    for (const clsDPoint& p : copy)
        if (p.precision < 0 || p.precision >= PRECISION_COUNT) return E_INVALIDARG;
    *out = std::move(copy);
    return S_OK;
}

// ---- Making and identity ----

clsMapUserObject::clsMapUserObject() : clsMapUserObject(nullptr) {}

clsMapUserObject::clsMapUserObject(IUnknown* outer) : clsUserObjectWrapper(outer), m_Lock(GetCoreModuleState()) {
    m_pFaceOuter = Controlling();
}

clsMapUserObject::~clsMapUserObject() { clsMemberFrame frame; }

HRESULT clsMapUserObject::Create(IUnknown* outer, IUnknown** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    auto* made = new (std::nothrow) clsMapUserObject(outer);
    if (!made) return E_OUTOFMEMORY;
    // The first reference makes the core user object and counts one more for the link (the
    // user object takes no core reference for its wrapper); the other is the caller's.
    made->clsUserObjectWrapper::AddRef();
    if (!made->GetUserObject()) {
        made->clsUserObjectWrapper::Release();
        return E_OUTOFMEMORY;
    }
    *object = made->Own();
    return S_OK;
}

clsWrapperBase* NewMapUserObjectWrapper() { return new (std::nothrow) clsMapUserObject(); }

IUnknown* clsMapUserObject::Own() {
    if (IsAggregated()) return &m_Inner;
    return static_cast<clsWrapperBase*>(this);
}

namespace {

void* UserObjectOf(clsMapUserObject& self) { return self.GetUserObject(); }

}  // namespace

com::InterfaceMap clsMapUserObject::interface_map() {
    static const com::InterfaceEntry map[] = {
        com::own<clsMapUserObject, IMapUserObject>(IID_IMapUserObject),
        com::own<clsMapUserObject, IMapObject>(IID_IMapObject),
        com::raw_identity<clsMapUserObject, &UserObjectOf>(CLSID_MapUserObject),
        com::chain<clsMapUserObject, clsFeatureWrapper>(),
    };
    return map;
}

HRESULT clsMapUserObject::OwnQuery(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown) {
        *out = Own();
        clsUserObjectWrapper::AddRef();
        return S_OK;
    }
    // The inner faces are made with the controlling unknown as their outer object.
    return com::query_interface_map(this, interface_map(), Controlling(), iid, out);
}

clsUserObject* clsMapUserObject::GetUserObject() const {
    auto* object = static_cast<clsDrawnObject*>(clsUserObjectWrapper::GetObject());
    if (!object || !object->IsKindOf(CLASSID_USER_OBJECT)) return nullptr;
    return static_cast<clsUserObject*>(object);
}

clsDrawnObject* clsMapUserObject::MemberObject() const { return GetUserObject(); }

// ---- IDispatch ----

HRESULT clsMapUserObject::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = member_table().interface_desc() ? 1 : 0;
    return S_OK;
}

HRESULT clsMapUserObject::GetTypeInfo(UINT index, LCID, com::ITypeInfo** out) {
    if (out) *out = nullptr;
    const com::InterfaceDesc* itf = member_table().interface_desc();
    if (index != 0 || !itf) return com::DISP_E_BADINDEX;
    return com::make_type_info(itf, out);
}

HRESULT clsMapUserObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (iid != com::IID_NULL) return com::DISP_E_UNKNOWNINTERFACE;
    return member_table().ids_of_names(names, count, ids);
}

HRESULT clsMapUserObject::Invoke(DISPID id, REFIID iid, LCID, com::WORD flags, com::DISPPARAMS* params, VARIANT* result,
                                 com::EXCEPINFO* exception, UINT* argError) {
    if (iid != com::IID_NULL) return com::DISP_E_UNKNOWNINTERFACE;
    return member_table().invoke(this, id, flags, params, result, exception, argError);
}

// ---- The outer object ----

HRESULT clsMapUserObject::get_Outer(IUnknown** pVal) {
    if (pVal) *pVal = nullptr;
    // Without an outer object the query answers E_FAIL and null.
    return OnObject(GetUserObject(), pVal, [&](clsUserObject& user) {
        return user.QueryOuter(IID_IUnknown, reinterpret_cast<void**>(pVal));
    });
}

HRESULT clsMapUserObject::put_Outer(IUnknown* value) {
    return OnObject(GetUserObject(), [&](clsUserObject& user) {
        user.SetOuter(value);
        return S_OK;
    });
}

// ---- Points ----

HRESULT clsMapUserObject::get_PointCount(std::int32_t* pVal) {
    return OnObject(GetUserObject(), pVal, [&](clsUserObject& user) {
        *pVal = user.GetCount();
        return S_OK;
    });
}

HRESULT clsMapUserObject::get_Points(std::int32_t Index, IMapPoint** pVal) {
    return OnObject(GetUserObject(), pVal, [&](clsUserObject& user) {
        *pVal = NewMapPointOfFeature(&user, Index);
        return S_OK;
    });
}

HRESULT clsMapUserObject::get_Closed(VARIANT_BOOL* pVal) {
    return OnObject(GetUserObject(), pVal, [&](clsUserObject& user) {
        *pVal = ToVariantBool(user.IsClosed());
        return S_OK;
    });
}

HRESULT clsMapUserObject::put_Closed(VARIANT_BOOL value) {
    return OnObject(GetUserObject(), [&](clsUserObject& user) {
        user.SetClosed(FromVariantBool(value));  // brackets only a change
        return S_OK;
    });
}

HRESULT clsMapUserObject::Append(IMapObject* other, std::int32_t* pVal, bool reversed) {
    return OnObject(GetUserObject(), [&](clsUserObject& user) {
        if (pVal) *pVal = 0;
        clsDrawnObject* source = DrawnObjectBehind(other);
        if (!source) return S_OK;
        const std::int32_t count = source->GetCount();
        if (source == &user) {
            // The list would grow under its own reading: append a copy.
            std::vector<clsDPoint> copy(static_cast<std::size_t>(count));
            user.GetPoints(copy.data(), 0, count);
            if (reversed) std::reverse(copy.begin(), copy.end());
            user.AddPoints(count, copy.data());
        } else if (reversed) {
            user.AddPointsOfReversed(source);
        } else {
            user.AddPointsOf(source);
        }
        if (pVal) *pVal = count;
        return S_OK;
    });
}

HRESULT clsMapUserObject::AppendPoints(IMapObject* pMapObj, std::int32_t* pVal) { return Append(pMapObj, pVal, false); }

HRESULT clsMapUserObject::AppendPointsReversed(IMapObject* pMapObj, std::int32_t* pVal) {
    return Append(pMapObj, pVal, true);
}

HRESULT clsMapUserObject::PointsArray(com::SAFEARRAY** pVal) {
    return OnObject(GetUserObject(), pVal, [&](clsUserObject& user) {
        *pVal = nullptr;
        com::SAFEARRAY* array = nullptr;
        if (FAILED(com::SafeArrayAllocDescriptor(1, &array)) || !array) return E_FAIL;
        const std::int32_t count = user.GetCount();
        array->cbElements = sizeof(clsDPoint);
        array->fFeatures = 0;
        array->rgsabound[0].lLbound = 0;
        array->rgsabound[0].cElements = static_cast<ULONG>(count);
        if (FAILED(com::SafeArrayAllocData(array))) {
            com::SafeArrayDestroyDescriptor(array);
            return E_FAIL;
        }
        if (count > 0) {
            void* data = nullptr;
            if (FAILED(com::SafeArrayAccessData(array, &data))) {
                com::SafeArrayDestroy(array);
                return E_FAIL;
            }
            auto* records = static_cast<clsDPoint*>(data);
            user.GetPoints(records, 0, count);
            // The padding after each precision byte is the record's, not whatever memory held.
            constexpr std::size_t kUsed = offsetof(clsDPoint, precision) + sizeof(std::int8_t);
            for (std::int32_t i = 0; i < count; ++i)
                std::memset(reinterpret_cast<unsigned char*>(records + i) + kUsed, 0, sizeof(clsDPoint) - kUsed);
            com::SafeArrayUnaccessData(array);
        }
        *pVal = array;
        return S_OK;
    });
}

HRESULT clsMapUserObject::RemovePoints() {
    return OnObject(GetUserObject(), [&](clsUserObject& user) {
        if (user.GetCount() > 0) user.RemovePoints(0, user.GetCount() - 1);
        return S_OK;
    });
}

HRESULT clsMapUserObject::AppendPointsCArray(std::intptr_t lppoints, std::int32_t Count) {
    return OnObject(GetUserObject(), [&](clsUserObject& user) {
        std::vector<clsDPoint> copy;
        const HRESULT hr = CopyPointRecords(reinterpret_cast<const void*>(lppoints), Count, &copy);
        if (hr == S_OK && !copy.empty()) user.AddPoints(static_cast<std::int32_t>(copy.size()), copy.data());
        return hr;
    });
}

HRESULT clsMapUserObject::AppendPointsCArray(std::span<const clsDPoint> points) {
    return OnObject(GetUserObject(), [&](clsUserObject& user) {
        if (points.size() > static_cast<std::size_t>(INT32_MAX)) return E_INVALIDARG;
        std::vector<clsDPoint> copy;
        const HRESULT hr = CopyPointRecords(points.data(), static_cast<std::int32_t>(points.size()), &copy);
        if (hr == S_OK && !copy.empty()) user.AddPoints(static_cast<std::int32_t>(copy.size()), copy.data());
        return hr;
    });
}

// ---- The drawn object's own placement, past the component's IMapPosition ----

HRESULT clsMapUserObject::InternalMoveTo(double X, double Y) {
    return OnObject(GetUserObject(), [&](clsUserObject& user) {
        user.clsDrawnObject::MoveTo(CorePointFromXY(X, Y));
        return S_OK;
    });
}

HRESULT clsMapUserObject::get_InternalPosition(IMapPoint** pVal) {
    return OnObject(GetUserObject(), pVal, [&](clsUserObject& user) {
        clsDPoint position;
        user.clsDrawnObject::GetPosition(&position);
        *pVal = NewMapPoint(position);
        return S_OK;
    });
}

HRESULT clsMapUserObject::put_InternalPosition(IMapPoint* value) {
    return OnObject(GetUserObject(), [&](clsUserObject& user) {
        clsDPoint point;
        if (!MapPointToPoint(value, &point)) return E_FAIL;
        user.clsDrawnObject::MoveTo(point);
        return S_OK;
    });
}

HRESULT clsMapUserObject::get_InternalBounds(IMapRectangle** pVal) {
    return OnObject(GetUserObject(), pVal, [&](clsUserObject& user) {
        Rectangle bounds;
        user.clsDrawnObject::GetBounds(&bounds);
        *pVal = NewMapRectangle(bounds);
        return S_OK;
    });
}

HRESULT clsMapUserObject::get_InternalSpanBounds(std::int32_t start, std::int32_t len, IMapRectangle** pVal) {
    return OnObject(GetUserObject(), pVal, [&](clsUserObject& user) {
        Rectangle bounds;
        // The lists wrap the indices into their range.
        user.GetRangeBounds(&bounds, start, static_cast<std::int32_t>(static_cast<std::int64_t>(start) + len - 1));
        *pVal = NewMapRectangle(bounds);
        return S_OK;
    });
}

HRESULT clsMapUserObject::get_InternalArea(double* pVal) {
    return OnObject(GetUserObject(), pVal, [&](clsUserObject& user) {
        const std::int32_t count = user.GetCount();
        double sum = 0.0;
        if (count > 0) {
            std::vector<clsDPoint> points(static_cast<std::size_t>(count));
            user.GetPoints(points.data(), 0, count);
            const clsDPoint* previous = &points.back();
            for (const clsDPoint& current : points) {
                sum += previous->x * current.y - previous->y * current.x;
                previous = &current;
            }
        }
        *pVal = ToInterfaceArea(std::fabs(sum) / 2.0);
        return S_OK;
    });
}

HRESULT clsMapUserObject::get_InternalPoint(std::int32_t idx, IMapPoint** pVal) {
    return OnObject(GetUserObject(), pVal, [&](clsUserObject& user) {
        clsDPoint point;
        user.GetPoint(idx, &point);
        *pVal = NewMapPoint(point);
        return S_OK;
    });
}

HRESULT clsMapUserObject::AddLock() {
    return OnObject(GetUserObject(), [&](clsUserObject& user) {
        user.AddRef();
        return S_OK;
    });
}

HRESULT clsMapUserObject::ReleaseLock() {
    return OnObject(GetUserObject(), [&](clsUserObject& user) {
        user.Release();
        return S_OK;
    });
}

// ---- Late binding, the type library and the class table ----

namespace {

using com::Call;
using com::Member;
using com::ParamDesc;
using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::Takes;
using mapobject::kRetBool;
using mapobject::kRetLong;
using mapobject::kRetUnknown;
using mapobject::kXY;
using D = clsMapUserObject;

using namespace oainvoke::kinds;

constexpr ParamDesc kUnknown[] = {{"value", com::VT_UNKNOWN}};
constexpr ParamDesc kBool[] = {{"value", com::VT_BOOL}};
constexpr ParamDesc kRetDouble[] = {{"pVal", com::VT_R8, com::PARAM_RETVAL}};
constexpr ParamDesc kIndex[] = {{"Index", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
constexpr ParamDesc kIdx[] = {{"idx", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
constexpr ParamDesc kObject[] = {{"pMapObj", com::VT_UNKNOWN}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kRetArray[] = {{"pVal", com::VT_ARRAY | com::VT_UI1, com::PARAM_RETVAL}};
// Late-bound callers hand the address as a number; a double holds every user-space address.
constexpr ParamDesc kCArray[] = {{"lppoints", com::VT_R8}, {"Count", com::VT_I4}};
constexpr ParamDesc kSpan[] = {
    {"start", com::VT_I4}, {"len", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};

D& Self(void* self) { return *static_cast<D*>(self); }

// An argument that does not answer the face reaches the member as none.
template <class I>
I* FaceOf(const Call& c, UINT i, const IID& iid, com::Ptr<I>& holder) {
    holder = com::Ptr<I>::query(c.arg(i).punkVal, iid);
    return holder.get();
}

template <bool Reversed>
HRESULT AppendInvoker(void* s, const Call& c) {
    com::Ptr<IMapObject> other;
    std::int32_t count = 0;
    IMapObject* face = FaceOf(c, 0, IID_IMapObject, other);
    const HRESULT hr = Reversed ? Self(s).AppendPointsReversed(face, &count) : Self(s).AppendPoints(face, &count);
    if (SUCCEEDED(hr)) c.return_i4(count);
    return hr;
}

constexpr Member kOwnMembers[] = {
    {"Outer", AUTO, GET, kRetUnknown, &Gives<&D::get_Outer, com::VT_UNKNOWN>},
    {"Outer", AUTO, PUT, kUnknown, [](void* s, const Call& c) { return Self(s).put_Outer(c.arg(0).punkVal); }},
    {"PointCount", AUTO, GET, kRetLong, &Gives<&D::get_PointCount, com::VT_I4>},
    {"Points", AUTO, GET, kIndex, &Calls<&D::get_Points, IMapPoint*, com::VT_UNKNOWN, com::VT_I4>},
    {"Closed", AUTO, GET, kRetBool, &Gives<&D::get_Closed, com::VT_BOOL>},
    {"Closed", AUTO, PUT, kBool, &Takes<&D::put_Closed, com::VT_BOOL>},
    {"AppendPoints", AUTO, FUNC, kObject, &AppendInvoker<false>},
    {"AppendPointsReversed", AUTO, FUNC, kObject, &AppendInvoker<true>},
    {"PointsArray", AUTO, FUNC, kRetArray,
     [](void* s, const Call& c) {
         // A VARIANT holds no typeless array: late-bound callers get the records' bytes.
         com::SAFEARRAY* array = nullptr;
         const HRESULT hr = Self(s).PointsArray(&array);
         if (FAILED(hr)) return hr;
         const ULONG size = array->rgsabound[0].cElements * array->cbElements;
         com::SAFEARRAY* bytes = com::SafeArrayCreateVector(com::VT_UI1, 0, size);
         void* from = nullptr;
         void* to = nullptr;
         const bool copied = bytes && SUCCEEDED(com::SafeArrayAccessData(bytes, &to));
         if (copied) {
             if (size > 0 && SUCCEEDED(com::SafeArrayAccessData(array, &from))) {
                 std::memcpy(to, from, size);
                 com::SafeArrayUnaccessData(array);
             }
             com::SafeArrayUnaccessData(bytes);
         }
         com::SafeArrayDestroy(array);
         if (!copied) {
             if (bytes) com::SafeArrayDestroy(bytes);
             return E_FAIL;
         }
         c.result->vt = com::VT_ARRAY | com::VT_UI1;
         c.result->parray = bytes;
         return S_OK;
     }},
    {"RemovePoints", AUTO, FUNC, {}, &Does<&D::RemovePoints>},
    {"AppendPointsCArray", AUTO, FUNC, kCArray,
     [](void* s, const Call& c) {
         const double address = c.r8(0);
         if (!(address >= 0.0 && address < 9007199254740992.0) || std::trunc(address) != address)
             return E_INVALIDARG;
         return Self(s).AppendPointsCArray(static_cast<std::intptr_t>(address), c.i4(1));
     }},
    {"InternalMoveTo", AUTO, FUNC, kXY, &Does<&D::InternalMoveTo, com::VT_R8, com::VT_R8>},
    {"InternalPosition", AUTO, GET, kRetUnknown, &Gives<&D::get_InternalPosition, com::VT_UNKNOWN>},
    {"InternalPosition", AUTO, PUT, kUnknown,
     [](void* s, const Call& c) {
         com::Ptr<IMapPoint> point;
         return Self(s).put_InternalPosition(FaceOf(c, 0, IID_IMapPoint, point));
     }},
    {"InternalBounds", AUTO, GET, kRetUnknown, &Gives<&D::get_InternalBounds, com::VT_UNKNOWN>},
    {"InternalSpanBounds", AUTO, GET, kSpan,
     &Calls<&D::get_InternalSpanBounds, IMapRectangle*, com::VT_UNKNOWN, com::VT_I4, com::VT_I4>},
    {"InternalArea", AUTO, GET, kRetDouble, &Gives<&D::get_InternalArea, com::VT_R8>},
    {"InternalPoint", AUTO, GET, kIdx, &Calls<&D::get_InternalPoint, IMapPoint*, com::VT_UNKNOWN, com::VT_I4>},
    {"AddLock", AUTO, FUNC, {}, &Does<&D::AddLock>},
    {"ReleaseLock", AUTO, FUNC, {}, &Does<&D::ReleaseLock>},
};

constexpr auto kEntries = AfterMapObjectMembers<clsMapUserObject>(std::to_array(kOwnMembers));
// The type-library description is the member table's own names, kinds and parameters.
constexpr auto kFuncs = DescribeMembers(kEntries);

const com::InterfaceDesc kIMapUserObjectDesc{"IMapUserObject", IID_IMapUserObject, com::InterfaceKind::Dual,
                                             kFuncs};
const com::ImplDesc kMapUserObjectFaces[] = {{&kIMapUserObjectDesc, com::IMPLTYPEFLAG_FDEFAULT}};
const com::CoClassDesc kMapUserObjectClassDesc{"MapUserObject", CLSID_MapUserObject, true, kMapUserObjectFaces,
                                               "MapUserObject Class"};
const clsOrbelCoreEntry kIMapUserObjectEntry(kIMapUserObjectDesc, &clsMapUserObject::member_table);
const clsOrbelCoreEntry kMapUserObjectClassEntry(kMapUserObjectClassDesc);

std::string MakeScript() {
    com::ClassScript script;
    script.clsid = CLSID_MapUserObject.to_string();
    script.progId = "MapUserObject.MapUserObject";
    script.title = "MapUserObject Class";
    script.typeLib = LIBID_OrbelCore.to_string();
    return com::class_registry_script(script);
}

}  // namespace

const com::MemberTable& clsMapUserObject::member_table() {
    static const com::MemberTable table(kEntries, &kIMapUserObjectDesc);
    return table;
}

const com::ModuleClass& clsMapUserObject::module_class() {
    static const std::string script = MakeScript();
    static const com::ModuleClass entry{CLSID_MapUserObject,
                                        [](com::ModuleState&, IUnknown* outer, IUnknown** object) {
                                            return clsMapUserObject::Create(outer, object);
                                        },
                                        true, script.c_str()};
    return entry;
}
