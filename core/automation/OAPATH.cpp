/*
 * Publishes the paths of a route as copies that no longer depend on the graph. NewMapPaths turns
 * each graph path into a clsPathRecord and stores it in the collection's list; Item and the
 * enumerator copy a record out again and wrap it in a new MapPath through NewMapPath. The path
 * objects are recycled through clsSpares, while the collection is made afresh for each route.
 */
#include "core/automation/OAPATH.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "core/automation/OABASE.h"
#include "core/automation/OAENUM.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/document/GRAF.h"
#include "core/objects/DRAWNOBJ.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/automation.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// The collection keeps its records as list elements, copied as bytes.
static_assert(std::is_trivially_copyable_v<clsPathRecord>);

// Takes everything a client can ask for at once, since the graph path may be gone by the time it
// is read. A path without a feature leaves both IDs at the record's defaults.
clsPathRecord clsPathRecord::Of(const clsGraphPath& path) {
    clsPathRecord record;
    if (const clsDrawnObject* feature = path.GetFeature()) {
        record.featureID = feature->GetID();
        record.areaID = feature->GetAreaID();
    }
    // Index and fraction are kept apart here and joined only when a client reads them.
    record.startIndex = path.GetStartPosition().GetIndex();
    record.startFraction = path.GetStartPosition().GetFraction();
    record.endIndex = path.GetEndPosition().GetIndex();
    record.endFraction = path.GetEndPosition().GetFraction();
    record.startPoint = path.GetStartPoint();
    record.endPoint = path.GetEndPoint();
    return record;
}

namespace oapath {
namespace {

// A position as vertex index plus fraction.
double IndexValue(std::int32_t index, double fraction) { return index + fraction; }

class clsMapPath final : public clsAutomationObject<clsMapPath, IMapPath, IID_IMapPath, CLSID_MapPath> {
public:
    static const com::MemberTable& member_table();

    // Replaces the whole record, so a recycled object carries nothing over from its last use.
    void SetRecord(const clsPathRecord& record) { m_Record = record; }

    HRESULT get_featureID(std::int32_t* pVal) override { return Get(pVal, m_Record.featureID); }
    HRESULT get_AreaID(std::int32_t* pVal) override { return Get(pVal, m_Record.areaID); }
    // Vertex index 3 with fraction 0.25 reads as 3.25, a quarter of the way from vertex 3 to the
    // next.
    HRESULT get_StartIdx(double* pVal) override {
        return Get(pVal, IndexValue(m_Record.startIndex, m_Record.startFraction));
    }
    HRESULT get_EndIdx(double* pVal) override { return Get(pVal, IndexValue(m_Record.endIndex, m_Record.endFraction)); }
    HRESULT get_StartPoint(IMapPoint** pVal) override { return Point(pVal, m_Record.startPoint); }
    HRESULT get_EndPoint(IMapPoint** pVal) override { return Point(pVal, m_Record.endPoint); }

private:
    // Called at the last release: the object is parked for NewMapPath if the spares take it,
    // otherwise the base class finishes the release.
    ULONG on_final_release() override {
        if (!clsSpares<clsMapPath>::Park(this)) return clsAutomationObject::on_final_release();
        return park();
    }
    // T is deduced from both arguments, so a record field must have exactly the type the interface
    // hands out, or the call does not compile.
    template <class T>
    static HRESULT Get(T* out, T value) {
        clsMemberFrame frame;
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    // Makes a new point at each read, so two reads give two objects. A null from NewMapPoint is
    // reported as lack of memory.
    static HRESULT Point(IMapPoint** out, const clsDPoint& point) {
        clsMemberFrame frame;
        if (!out) return E_POINTER;
        *out = NewMapPoint(point);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    clsPathRecord m_Record;
};

// An element of the collection's list as a new MapPath.
int RecordToVariant(const void* element, VARIANT* out) {
    // Checked before VariantInit, so on E_INVALIDARG the caller's variant is untouched.
    if (!element || !out) return E_INVALIDARG;
    clsPathRecord record;
    // The list hands over untyped bytes, so they are copied into a real record instead of being
    // read through a cast. That is valid only while the record stays trivially copyable, which the
    // assertion at the top enforces.
    std::memcpy(&record, element, sizeof record);
    VariantInit(out);
    out->vt = com::VT_DISPATCH;
    // The new object's reference passes to the variant, and whoever clears the variant releases
    // it. On failure the variant holds a null VT_DISPATCH, which VariantClear accepts.
    out->pdispVal = NewMapPath(record);
    return out->pdispVal ? S_OK : E_OUTOFMEMORY;
}

class clsMapPaths final : public clsAutomationObject<clsMapPaths, IMapPaths, IID_IMapPaths, CLSID_MapPaths> {
public:
    static const com::MemberTable& member_table();

    // Meant for filling the collection at creation: IMapPaths offers clients no way to add.
    void Add(const clsPathRecord& record) { m_List.Add(&record); }

    HRESULT get_Count(std::int32_t* pVal) override {
        clsMemberFrame frame;
        if (!pVal) return E_POINTER;
        *pVal = m_List.GetCount();
        return S_OK;
    }
    HRESULT get__NewEnum(IUnknown** pVal) override {
        clsMemberFrame frame;
        if (!pVal) return E_POINTER;
        *pVal = NewEnumerator(&m_List, &RecordToVariant, identity());
        return *pVal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Item(std::int32_t Index, IMapPath** pVal) override {
        clsMemberFrame frame;
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        clsPathRecord record;
        // Clients count from 1 and the list from 0: with three paths, Index 1 to 3 reads elements
        // 0 to 2, while 0 or 4 gives null with S_OK. The range is tested first, so Index - 1
        // cannot overflow and GetAt is not asked for a place outside the list.
        if (Index < 1 || Index > m_List.GetCount() || m_List.GetAt(Index - 1, &record) != LIST_DONE) return S_OK;
        *pVal = NewMapPath(record);
        return *pVal ? S_OK : E_OUTOFMEMORY;
    }

private:
    // The element size is passed as a 16-bit number, so the record must stay below 32768 bytes.
    clsList m_List{static_cast<std::int16_t>(sizeof(clsPathRecord)), nullptr};
};

using oainvoke::params::kRetDispatch;
using oainvoke::params::kRetDouble;
using oainvoke::params::kRetLong;
using oainvoke::params::kRetUnknown;
using oainvoke::Calls;
using oainvoke::Gives;
using namespace oainvoke::kinds;

constexpr com::Member kPathMembers[] = {
    {"featureID", AUTO, GET, kRetLong, &Gives<&clsMapPath::get_featureID, com::VT_I4>},
    {"AreaID", AUTO, GET, kRetLong, &Gives<&clsMapPath::get_AreaID, com::VT_I4>},
    {"StartIdx", AUTO, GET, kRetDouble, &Gives<&clsMapPath::get_StartIdx, com::VT_R8>},
    {"EndIdx", AUTO, GET, kRetDouble, &Gives<&clsMapPath::get_EndIdx, com::VT_R8>},
    {"StartPoint", AUTO, GET, kRetDispatch, &Gives<&clsMapPath::get_StartPoint, com::VT_DISPATCH>},
    {"EndPoint", AUTO, GET, kRetDispatch, &Gives<&clsMapPath::get_EndPoint, com::VT_DISPATCH>},
};

constexpr com::ParamDesc kIndexRet[] = {{"Index", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};

// _NewEnum needs the fixed DISPID_NEWENUM, because For Each in automation clients looks the
// enumerator up by that number and not by name.
constexpr com::Member kPathsMembers[] = {
    {"Count", AUTO, GET, kRetLong, &Gives<&clsMapPaths::get_Count, com::VT_I4>},
    {"_NewEnum", com::DISPID_NEWENUM, FUNC, kRetUnknown, &Gives<&clsMapPaths::get__NewEnum, com::VT_UNKNOWN>},
    {"Item", AUTO, FUNC, kIndexRet, &Calls<&clsMapPaths::Item, IMapPath*, com::VT_DISPATCH, com::VT_I4>},
};

constexpr auto kPathFuncs = com::describe_members(kPathMembers);
constexpr auto kPathsFuncs = com::describe_members(kPathsMembers);
const com::InterfaceDesc kIMapPathDesc{"IMapPath", IID_IMapPath, com::InterfaceKind::Dual, kPathFuncs};
const com::InterfaceDesc kIMapPathsDesc{"IMapPaths", IID_IMapPaths, com::InterfaceKind::Dual, kPathsFuncs};
const com::ImplDesc kMapPathFaces[] = {{&kIMapPathDesc, com::IMPLTYPEFLAG_FDEFAULT}};
const com::ImplDesc kMapPathsFaces[] = {{&kIMapPathsDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: traversals hand these out.
const com::CoClassDesc kMapPathClassDesc{"MapPath", CLSID_MapPath, false, kMapPathFaces};
const com::CoClassDesc kMapPathsClassDesc{"MapPaths", CLSID_MapPaths, false, kMapPathsFaces};

const clsOrbelCoreEntry kIMapPathEntry(kIMapPathDesc, &clsMapPath::member_table);
const clsOrbelCoreEntry kMapPathClassEntry(kMapPathClassDesc);
const clsOrbelCoreEntry kIMapPathsEntry(kIMapPathsDesc, &clsMapPaths::member_table);
const clsOrbelCoreEntry kMapPathsClassEntry(kMapPathsClassDesc);

const com::MemberTable& clsMapPath::member_table() {
    // Built at the first call and shared by all MapPath objects.
    static const com::MemberTable table(kPathMembers, &kIMapPathDesc);
    return table;
}
const com::MemberTable& clsMapPaths::member_table() {
    static const com::MemberTable table(kPathsMembers, &kIMapPathsDesc);
    return table;
}

}  // namespace
}  // namespace oapath

IMapPath* NewMapPath(const clsPathRecord& record) {
    // A spare brings one count: the query raises it to two and Release leaves the caller's one. If
    // the query fails, that Release drops the last count and the caller gets null.
    if (oapath::clsMapPath* spare = clsSpares<oapath::clsMapPath>::Take()) {
        spare->SetRecord(record);
        void* face = nullptr;
        const HRESULT hr = spare->QueryInterface(IID_IMapPath, &face);
        spare->Release();  // the parked count; the caller holds the one just added
        return SUCCEEDED(hr) ? static_cast<IMapPath*>(face) : nullptr;
    }
    return NewAutomationObject<oapath::clsMapPath>(
        [&](oapath::clsMapPath& object) { object.SetRecord(record); });
}

// Null entries of the route are skipped and the rest close up: for {a, null, b}, Count is 2 and
// Item(2) is b. An empty route gives an empty collection, not null.
IMapPaths* NewMapPaths(const std::vector<std::unique_ptr<clsGraphPath>>& route) {
    return NewAutomationObject<oapath::clsMapPaths>([&](oapath::clsMapPaths& object) {
        for (const std::unique_ptr<clsGraphPath>& path : route)
            if (path) object.Add(clsPathRecord::Of(*path));
    });
}

// Counts the parked MapPath objects that NewMapPath would use before allocating.
std::size_t SpareMapPathCount() { return clsSpares<oapath::clsMapPath>::Count(); }
