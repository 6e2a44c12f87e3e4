#include "core/automation/OARING.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAINVOKE.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PLHOLDER.h"
#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/regscript.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oaring {
namespace {

// A point argument: the empty point for a missing or foreign one.
clsDPoint PointOrEmpty(IMapPoint* point) {
    clsDPoint p;
    MapPointToPoint(point, &p);
    return p;
}

// A vertex index past a ring's first point. The index is the caller's and is not checked:
// the sum wraps in 32 bits as the polygon's indexes do, rather than overflowing.
std::int32_t VertexOf(std::int32_t first, std::int32_t index) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(first) + static_cast<std::uint32_t>(index));
}

// A new owned MapPoints over copies of `count` points from `first` of a list or object,
// read by `read(buffer, first, count)`, which answers how many it copied.
template <class Read>
IMapPoints* CopiedPoints(std::int32_t first, std::int32_t count, std::int32_t available, Read&& read) {
    // The buffer is what can be copied: a ring table out of step with its points names more.
    const std::int32_t room = first >= 0 && first < available ? std::min(count, available - first) : 0;
    std::vector<clsDPoint> buffer(static_cast<std::size_t>(std::max(room, 0)));
    const std::int32_t copied = buffer.empty() ? 0 : read(buffer.data(), first, room);
    buffer.resize(static_cast<std::size_t>(std::clamp(copied, 0, room)));
    return NewOwnedMapPoints(buffer);
}

// The two rings share the face, its member table and the class identifier.
class clsMapNTPolygonRingBase
    : public clsAutomationObject<clsMapNTPolygonRingBase, IMapNTPolygonRing, IID_IMapNTPolygonRing,
                                 CLSID_MapNTPolygonRing> {
public:
    static const com::MemberTable& member_table();
};

// A ring with a point list of its own, filled by a client.
class clsMapNTPolygonRing final : public clsMapNTPolygonRingBase {
public:
    clsMapNTPolygonRing() { m_Holder.Create(0, nullptr); }
    ~clsMapNTPolygonRing() override { clsMemberFrame frame; }

    // A new empty ring answering `iid`, the caller's only reference.
    static HRESULT Make(REFIID iid, void** out) {
        *out = nullptr;
        auto* made = new (std::nothrow) clsMapNTPolygonRing();
        if (!made) return E_OUTOFMEMORY;
        if (!made->m_Holder.GetList()) {
            delete made;
            return E_OUTOFMEMORY;
        }
        const HRESULT hr = made->QueryInterface(iid, out);
        if (FAILED(hr)) delete made;
        return hr;
    }

    HRESULT get_Bounds(IMapRectangle** pVal) override {
        return Out(pVal, [&](clsPointList& list) { *pVal = NewMapRectangle(list.GetBounds()); });
    }
    HRESULT get_StartIndex(std::int32_t* pVal) override {
        return Out(pVal, [&](clsPointList&) { *pVal = 0; });
    }
    HRESULT get_Count(std::int32_t* pVal) override {
        return Out(pVal, [&](clsPointList& list) { *pVal = list.GetCount(); });
    }
    HRESULT get_Points(std::int32_t Index, IMapPoint** pVal) override {
        return Out(pVal, [&](clsPointList& list) {
            clsDPoint point;
            list.GetPoint(Index, &point);  // outside the list the point stays empty
            *pVal = NewMapPoint(point);
        });
    }
    HRESULT put_Points(std::int32_t Index, IMapPoint* newVal) override {
        clsMemberFrame frame;
        List().SetPoint(Index, PointOrEmpty(newVal));
        return S_OK;
    }
    HRESULT get_PointsList(IMapPoints** pVal) override {
        return Out(pVal, [&](clsPointList& list) {
            *pVal = CopiedPoints(0, list.GetCount(), list.GetCount(), [&](clsDPoint* out, std::int32_t first,
                                                                          std::int32_t n) {
                return list.GetPoints(out, first, n);
            });
        });
    }
    HRESULT Append(IMapPoint* p) override {
        clsMemberFrame frame;
        List().Append(PointOrEmpty(p));
        return S_OK;
    }

private:
    // The list now in the holder: a list replaces itself through it as it grows.
    clsPointList& List() { return *m_Holder.GetMutableList(); }

    template <class T, class F>
    HRESULT Out(T* out, F&& body) {
        clsMemberFrame frame;
        if (!out) return com::E_POINTER;
        body(List());
        return S_OK;
    }

    clsPointListHolder m_Holder;
};

// Ring n of a polygon, which it borrows: it listens to the polygon while it has one, and
// links to it weakly, so a polygon destroyed without telling leaves it detached too.
class clsMapNTPolygonRingRef final : public clsMapNTPolygonRingBase {
public:
    clsMapNTPolygonRingRef(clsNTPolygon* polygon, std::int32_t ring) : m_nRing(ring) {
        m_Polygon.Reset(polygon);
        polygon->AddHandler(this, &Heard);
    }
    ~clsMapNTPolygonRingRef() override {
        clsMemberFrame frame;
        LetGo();
    }

    HRESULT get_Bounds(IMapRectangle** pVal) override {
        return Out(pVal, [&](clsNTPolygon& polygon, const clsRingRange&) {
            ::Rectangle bounds;
            polygon.GetRingBounds(m_nRing, &bounds);
            *pVal = NewMapRectangle(bounds);
        });
    }
    HRESULT get_StartIndex(std::int32_t* pVal) override {
        return Out(pVal, [&](clsNTPolygon&, const clsRingRange& ring) { *pVal = ring.first; });
    }
    HRESULT get_Count(std::int32_t* pVal) override {
        return Out(pVal, [&](clsNTPolygon&, const clsRingRange& ring) { *pVal = ring.count; });
    }
    HRESULT get_Points(std::int32_t Index, IMapPoint** pVal) override {
        return Out(pVal, [&](clsNTPolygon& polygon, const clsRingRange& ring) {
            *pVal = NewMapPointOfFeature(&polygon, VertexOf(ring.first, Index));
        });
    }
    // Through the polygon, which tells its listeners and redraws.
    HRESULT put_Points(std::int32_t Index, IMapPoint* newVal) override {
        return On([&](clsNTPolygon& polygon, const clsRingRange& ring) {
            polygon.SetPoint(VertexOf(ring.first, Index), PointOrEmpty(newVal));
        });
    }
    HRESULT get_PointsList(IMapPoints** pVal) override {
        return Out(pVal, [&](clsNTPolygon& polygon, const clsRingRange& ring) {
            *pVal = CopiedPoints(ring.first, ring.count, polygon.GetCount(),
                                 [&](clsDPoint* out, std::int32_t first, std::int32_t n) {
                                     return polygon.GetPoints(out, first, n);
                                 });
        });
    }
    // Inserted just past the ring's last point: the polygon gives it to this ring and moves
    // the later rings up. A ring number the table does not have would read as ring 0's start
    // and put the point into the exterior ring: nothing is inserted then.
    HRESULT Append(IMapPoint* p) override {
        return On([&](clsNTPolygon& polygon, const clsRingRange& ring) {
            if (m_nRing < 0 || m_nRing >= polygon.GetRingCount()) return;
            polygon.InsertPoint(VertexOf(ring.first, ring.count), PointOrEmpty(p));
        });
    }

private:
    // Every member's frame: a detached ring does nothing and still succeeds.
    template <class F>
    HRESULT On(F&& body) {
        clsMemberFrame frame;
        if (clsNTPolygon* polygon = m_Polygon.Get()) body(*polygon, polygon->GetRing(m_nRing));
        return S_OK;
    }
    template <class T, class F>
    HRESULT Out(T* out, F&& body) {
        if (!out) return com::E_POINTER;
        return On(std::forward<F>(body));
    }

    // The polygon replaced (its wrapper moves to the replacement) or removed: the ring is
    // done with it. Every other notification leaves it as it is.
    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<clsMapNTPolygonRingRef*>(context);
        clsNTPolygon* polygon = self->m_Polygon.Get();
        if (!polygon || !parameter) return;
        clsDrawnObject* object = polygon;
        const bool replaced =
            code == NOTIFY_WRAPPER_REATTACH && static_cast<clsObjectReplacement*>(parameter)->oldObject == object;
        const bool removed = code == NOTIFY_REMOVED && parameter == static_cast<void*>(object);
        if (replaced || removed) self->LetGo();
    }
    void LetGo() {
        if (clsNTPolygon* polygon = m_Polygon.Get()) polygon->RemoveHandler(this);
        m_Polygon.Reset();
        m_nRing = -1;
    }

    clsWeakLink<clsNTPolygon> m_Polygon;
    std::int32_t m_nRing;
};

using namespace oainvoke;
using namespace oainvoke::kinds;
using namespace oainvoke::params;
using B = clsMapNTPolygonRingBase;

constexpr com::ParamDesc kIndexRetPoint[] = {{"Index", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr com::ParamDesc kIndexPoint[] = {{"Index", com::VT_I4}, {"newVal", com::VT_DISPATCH}};
constexpr com::ParamDesc kPoint[] = {{"p", com::VT_DISPATCH}};

// Point arguments as a script passes them: any object, asked for the point's face.
com::Ptr<IMapPoint> PointArgument(const com::Call& c, UINT i) {
    return com::Ptr<IMapPoint>::query(c.arg(i).punkVal, IID_IMapPoint);
}
HRESULT PutPointsInvoke(void* self, const com::Call& c) {
    return static_cast<B*>(self)->put_Points(c.i4(0), PointArgument(c, 1).get());
}
HRESULT AppendInvoke(void* self, const com::Call& c) {
    return static_cast<B*>(self)->Append(PointArgument(c, 0).get());
}

constexpr com::Member kMembers[] = {
    {"Bounds", AUTO, GET, kRetDispatch, &Gives<&B::get_Bounds, com::VT_DISPATCH>},
    {"StartIndex", AUTO, GET, kRetLong, &Gives<&B::get_StartIndex, com::VT_I4>},
    {"Count", AUTO, GET, kRetLong, &Gives<&B::get_Count, com::VT_I4>},
    {"Points", AUTO, GET, kIndexRetPoint, &Calls<&B::get_Points, IMapPoint*, com::VT_DISPATCH, com::VT_I4>},
    {"Points", AUTO, PUT, kIndexPoint, &PutPointsInvoke},
    {"PointsList", AUTO, GET, kRetDispatch, &Gives<&B::get_PointsList, com::VT_DISPATCH>},
    {"Append", AUTO, FUNC, kPoint, &AppendInvoke},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapNTPolygonRingDesc{"IMapNTPolygonRing", IID_IMapNTPolygonRing, com::InterfaceKind::Dual,
                                                kFuncs};
const com::ImplDesc kMapNTPolygonRingFaces[] = {{&kIMapNTPolygonRingDesc, com::IMPLTYPEFLAG_FDEFAULT}};
const com::CoClassDesc kMapNTPolygonRingClassDesc{"MapNTPolygonRing", CLSID_MapNTPolygonRing, true,
                                                  kMapNTPolygonRingFaces, "MapNTPolygonRing Class"};

const com::MemberTable& clsMapNTPolygonRingBase::member_table() {
    static const com::MemberTable table(kMembers, &kIMapNTPolygonRingDesc);
    return table;
}

const clsOrbelCoreEntry kIMapNTPolygonRingEntry(kIMapNTPolygonRingDesc, &clsMapNTPolygonRingBase::member_table);
const clsOrbelCoreEntry kMapNTPolygonRingClassEntry(kMapNTPolygonRingClassDesc);

// The results of the polygon combinations, as the type library publishes them.
constexpr com::EnumValue kMergeResultValues[] = {
    {"pmrNoIntersection", pmrNoIntersection}, {"pmrIntersection", pmrIntersection},
    {"pmrInvalidOther", pmrInvalidOther},     {"pmrInvalidThis", pmrInvalidThis},
    {"pmrEmptyResult", pmrEmptyResult},
};
constexpr com::EnumDesc kNTPolygonMergeResults{"NTPolygonMergeResults", kMergeResultValues};
const clsOrbelCoreEntry kNTPolygonMergeResultsEntry(kNTPolygonMergeResults);

}  // namespace
}  // namespace oaring

IMapNTPolygonRing* NewMapNTPolygonRing(clsNTPolygon* polygon, std::int32_t ring) {
    if (!polygon) return nullptr;
    auto* made = new (std::nothrow) oaring::clsMapNTPolygonRingRef(polygon, ring);
    if (!made) return nullptr;
    void* face = nullptr;
    if (FAILED(made->QueryInterface(IID_IMapNTPolygonRing, &face))) {
        delete made;
        return nullptr;
    }
    return static_cast<IMapNTPolygonRing*>(face);
}

const com::ModuleClass& MapNTPolygonRingModuleClass() {
    static const std::string script = [] {
        com::ClassScript c;
        c.clsid = CLSID_MapNTPolygonRing.to_string();
        c.progId = "MapNTPolygonRing.MapNTPolygonRing";
        c.title = "MapNTPolygonRing Class";
        c.typeLib = LIBID_OrbelCore.to_string();
        return com::class_registry_script(c);
    }();
    static const com::ModuleClass entry{CLSID_MapNTPolygonRing,
                                        [](com::ModuleState&, IUnknown* outer, IUnknown** object) -> HRESULT {
                                            if (!object) return com::E_POINTER;
                                            *object = nullptr;
                                            if (outer) return com::CLASS_E_NOAGGREGATION;
                                            void* made = nullptr;
                                            const HRESULT hr = oaring::clsMapNTPolygonRing::Make(IID_IUnknown, &made);
                                            *object = static_cast<IUnknown*>(made);
                                            return hr;
                                        },
                                        false, script.c_str()};
    return entry;
}
