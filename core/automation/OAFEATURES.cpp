#include "core/automation/OAFEATURES.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAENUM.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPLYRGN.h"
#include "core/automation/OASINK.h"
#include "core/automation/OAWRAP.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/PREGION.h"
#include "core/view/COREAPP.h"
#include "core/view/MAPOBJ.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"

namespace oafeatures {

using namespace platform::com;

namespace {

// The end mark of NextIDs and the precision the searches' probe point carries.
constexpr std::int32_t kNoID = 0x7fffffff;
constexpr int kProbePrecision = 3;

class MapFeatures final : public clsAutomationObject<MapFeatures, IMapFeatures, IID_IMapFeatures, CLSID_MapFeatures> {
public:
    static const MemberTable& member_table();

    ~MapFeatures() override {
        clsMemberFrame frame;
        m_Cursor.SetList(nullptr);
        if (m_pFeatures && m_pFeatures != m_pSource) delete m_pFeatures;
        if (m_bOwns && m_pSource) {
            // Without a document the objects may be gone already: let go of them untouched.
            if (!GetCurrentDoc())
                if (auto* list = dynamic_cast<clsFeatureList*>(m_pSource)) list->Clear();
            delete m_pSource;
        }
    }

    void Init(clsFeatureList* list, bool owns, std::int32_t mode) {
        Take(list, owns, mode);
        m_pFeatures = list;
        m_Query.UseResultList(list);
    }
    void InitDeferred(clsList* list, bool owns, std::int32_t mode) { Take(list, owns, mode); }

    void EnsureFeatureList() {
        if (m_pFeatures) return;
        clsList* source = Source();
        m_pFeatures = new clsFeatureList;
        m_Query.UseResultList(m_pFeatures);
        clsDrawnObject* object = nullptr;
        for (std::int32_t i = 0; source && source->GetAt(i, &object) == LIST_DONE; ++i)
            if (object) m_pFeatures->Add(object);
    }
    clsFeatureList* GetFeatureList() {
        if (!Source()) return nullptr;
        EnsureFeatureList();
        return m_pFeatures;
    }
    void WriteBackToSource() {
        clsList* source = Source();
        if (!source || !m_pFeatures || m_pFeatures == source) return;
        source->RemoveAll();
        clsDrawnObject* object = nullptr;
        for (std::int32_t i = 0; m_pFeatures->GetAt(i, &object) == LIST_DONE; ++i) source->Add(&object);
    }

    // ---- IMapFeatures ----

    HRESULT Item(std::int32_t AID, std::int32_t FID, IMapFeature** pVal) override {
        return Member([&](clsList&) { return HandOutMapFeature(Features().FindObject(FID, AID), pVal); });
    }
    HRESULT ItemByIndex(std::int32_t Index, IMapFeature** pVal) override {
        return Member([&](clsList&) {
            clsDrawnObject* object = nullptr;
            Features().GetAt(Index, &object);
            return HandOutMapFeature(object, pVal);
        });
    }
    HRESULT get_Count(std::int32_t* pVal) override {
        return Member([&](clsList& source) {
            if (!pVal) return E_POINTER;
            *pVal = source.GetCount();
            return S_OK;
        });
    }
    HRESULT Remove(std::int32_t AID, std::int32_t FID) override {
        return Member([&](clsList&) { return RemoveKey(AID, FID); });
    }
    HRESULT RemoveFeature(IMapFeature* Feature) override {
        return Member([&](clsList&) {
            clsDrawnObject* object = FeatureBehind(Feature);
            return object ? RemoveKey(object->GetAreaID(), object->GetID()) : E_FAIL;
        });
    }
    HRESULT RemoveAll() override {
        return Member([&](clsList& source) {
            if (m_pFeatures) m_pFeatures->RemoveAll();
            if (&source != m_pFeatures) source.RemoveAll();
            // The cursor stays, but its object has left the list.
            m_pCursorObject = nullptr;
            return S_OK;
        });
    }
    HRESULT Add(std::int32_t AID, std::int32_t FID) override {
        return Member([&](clsList&) -> HRESULT {
            if (m_nMode == MAPFEATURES_READ_ONLY) return E_FAIL;
            EnsureFeatureList();
            if (clsDrawnObject* object = TryFindFeatureInCurrentDoc(FID, AID)) {
                TakeIn(object, false);
                WriteBackToSource();
                Reset();
            }
            return S_OK;
        });
    }
    HRESULT Next(IMapFeature** pVal) override {
        return Member([&](clsList& source) { return Deliver(Step(source, true), pVal); });
    }
    HRESULT NextIDs(std::int32_t* AID, std::int32_t* FID) override {
        return Member([&](clsList& source) {
            if (!AID || !FID) return E_POINTER;
            *AID = *FID = kNoID;
            if (clsDrawnObject* object = Step(source, true)) {
                *AID = object->GetAreaID();
                *FID = object->GetID();
            }
            return S_OK;
        });
    }
    HRESULT Previous(IMapFeature** pVal) override {
        return Member([&](clsList& source) { return Deliver(Step(source, false), pVal); });
    }
    HRESULT get_Bookmark(std::int32_t* pVal) override {
        return Member([&](clsList& source) {
            if (!pVal) return E_POINTER;
            const clsListIterator* it = Cursor(source);
            *pVal = it ? it->GetIndex() : -1;
            return S_OK;
        });
    }
    HRESULT put_Bookmark(std::int32_t newVal) override {
        return Member([&](clsList& source) {
            Place(source, newVal);
            return S_OK;
        });
    }
    HRESULT First() override {
        return Member([&](clsList&) {
            Reset();
            return S_OK;
        });
    }
    HRESULT Last() override {
        return Member([&](clsList& source) {
            Reset();
            while (Step(source, true)) {
            }
            m_pCursorObject = nullptr;
            return S_OK;
        });
    }
    HRESULT MoveTo(std::int32_t AID, std::int32_t FID, IMapFeature** pVal) override {
        return Member([&](clsList& source) { return HandOutMapFeature(Seek(source, AID, FID), pVal); });
    }
    HRESULT IncludesFeature(std::int32_t AID, std::int32_t FID, VARIANT_BOOL* pVal) override {
        return Member([&](clsList& source) {
            if (!pVal) return E_POINTER;
            *pVal = variant_bool(Seek(source, AID, FID) != nullptr);
            return S_OK;
        });
    }
    HRESULT RejectByClass(std::int32_t ClassID) override {
        return Narrow([&] { m_Query.DropResultsOfClass(ClassID); });
    }
    HRESULT SelectByClass(std::int32_t ClassID) override {
        return Narrow([&] { m_Query.KeepResultsOfClass(ClassID); });
    }
    HRESULT RejectByAreaID(std::int32_t AreaID) override {
        return Narrow([&] { m_Query.DropResultsOfArea(AreaID); });
    }
    HRESULT SelectByAreaID(std::int32_t AreaID) override {
        return Narrow([&] { m_Query.KeepResultsOfArea(AreaID); });
    }
    HRESULT FindNearestVertex(double X, double Y, IMapFeature** pVal) override {
        return Search(X, Y, true, pVal, [&] { m_Query.FindNearestVertex(&m_Probe); });
    }
    HRESULT FindCoincidentVertex(double X, double Y, IMapFeature** pVal) override {
        return Search(X, Y, true, pVal, [&] { m_Query.FindCoincidentVertex(&m_Probe, false); });
    }
    HRESULT FindCoincidentVertices(double X, double Y, IMapFeatures** pVal) override {
        return Member([&](clsList&) {
            if (!pVal) return E_POINTER;
            Probe(X, Y, m_pCursorObject);
            // An empty collection makes no list: the answer is a collection over nothing.
            *pVal = NewMapFeatures(m_Query.FindCoincidentVertices(&m_Probe, nullptr), true, MAPFEATURES_BY_REFERENCE);
            return S_OK;
        });
    }
    HRESULT FindCoincidentEndVertex(double X, double Y, IMapFeature** pVal) override {
        return Search(X, Y, true, pVal, [&] { m_Query.FindCoincidentEndVertex(&m_Probe); });
    }
    HRESULT FindNearCoincidentVertices(double X, double Y, double tol, IMapFeatures** pVal) override {
        return Member([&](clsList&) {
            if (!pVal) return E_POINTER;
            *pVal = nullptr;
            Probe(X, Y, nullptr);
            const double tolerance = tol * GetUnitFactor();
            clsFeatureList* found = nullptr;
            clsDrawnObject* object = nullptr;
            for (std::int32_t i = 0; m_pFeatures->GetAt(i, &object) == LIST_DONE; ++i) {
                // Only features have vertices to measure.
                if (!object || !object->IsKindOf(CLASSID_FEATURE)) continue;
                clsPointPair pair;
                pair.target = m_Probe.point;
                static_cast<const clsFeature*>(object)->IndexOfNearest(&pair, UNASSIGNED_LONG);
                if (pair.index == UNASSIGNED_LONG || !(pair.distance < tolerance)) continue;
                if (!found) found = new clsFeatureList;
                found->Add(object);
            }
            if (found) *pVal = NewMapFeatures(found, true, MAPFEATURES_BY_REFERENCE);
            return S_OK;
        });
    }
    HRESULT FindNearestSegment(double X, double Y, VARIANT* dist, IMapFeature** pVal) override {
        return Search(X, Y, false, pVal, [&] {
            m_Query.FindNearestSegment(&m_Probe, false);
            if (m_Probe.feature) WriteDistance(dist, m_Probe.distance / GetUnitFactor());
        });
    }
    HRESULT AddObject(IMapObject* mapObj) override { return AddBehind(mapObj, &DrawnObjectBehind); }
    HRESULT AddFeature(IMapFeature* mapFtr) override { return AddBehind(mapFtr, &FeatureBehind); }
    HRESULT get__NewEnum(IUnknown** pVal) override {
        return Member([&](clsList& source) -> HRESULT {
            if (!pVal) return E_POINTER;
            *pVal = NewEnumerator(&source, &DrawnObjectToVariant, identity());
            return *pVal ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT SelectFrom(IMapFeatures* mapFtrs) override {
        return Member([&](clsList& source) -> HRESULT {
            // Only this engine's collections answer the keys as this walk expects.
            if (!mapFtrs || !ObjectOfClass<MapFeatures>(mapFtrs)) return E_FAIL;
            std::vector<std::pair<std::int32_t, std::int32_t>> keys;
            Reset();
            while (clsDrawnObject* object = Step(source, true)) keys.emplace_back(object->GetAreaID(), object->GetID());
            // Removed from the feature list key by key, written back once: a separate source
            // list is not rewritten for every key.
            bool removed = false;
            HRESULT hr = S_OK;
            for (const auto& [area, id] : keys) {
                VARIANT_BOOL included = VARIANT_FALSE;
                hr = mapFtrs->IncludesFeature(area, id, &included);
                if (FAILED(hr)) break;
                if (included) continue;
                DropKey(area, id);
                removed = true;
            }
            if (removed) {
                WriteBackToSource();
                Reset();
            }
            return FAILED(hr) ? hr : S_OK;
        });
    }
    HRESULT AsPolyRegion(IMapPolyRegion** pVal) override {
        return Member([&](clsList&) -> HRESULT {
            if (!pVal) return E_POINTER;
            clsPolyRegion* united = nullptr;
            clsDrawnObject* object = nullptr;
            for (std::int32_t i = 0; Features().GetAt(i, &object) == LIST_DONE; ++i) {
                clsPolyRegion* region = object ? object->AsPolyRegion() : nullptr;
                if (!region) continue;
                if (!united) {
                    united = region;
                    continue;
                }
                united->Union(*region);
                delete region;
            }
            *pVal = NewMapPolyRegion(united, true);
            if (!*pVal) {
                delete united;
                return E_OUTOFMEMORY;
            }
            return S_OK;
        });
    }

private:
    void Take(clsList* list, bool owns, std::int32_t mode) {
        m_pSource = list;
        m_bOwns = owns;
        m_nMode = mode;
        // A list someone else keeps may go first; one that can tell is linked weakly.
        m_pLinked = owns ? nullptr : dynamic_cast<clsFeatureList*>(list);
        m_Link.Reset(m_pLinked);
        m_Cursor.SetList(list);
        Reset();
    }
    // The source list while it lives; null for a collection over nothing.
    clsList* Source() const {
        if (m_pLinked) return m_Link.Get();
        return m_pSource;
    }
    clsFeatureList& Features() {
        EnsureFeatureList();
        return *m_pFeatures;
    }

    // The common frame: the invalid-object error without a list, else the body over it.
    template <class F>
    HRESULT Member(F&& body) {
        clsMemberFrame frame;
        clsList* source = Source();
        if (!source) return InvalidObject();
        return body(*source);
    }
    template <class F>
    HRESULT Narrow(F&& filter) {
        return Member([&](clsList&) {
            EnsureFeatureList();
            filter();
            WriteBackToSource();
            Reset();
            return S_OK;
        });
    }
    // The probe record of the searches, in core units, over the feature list.
    void Probe(double x, double y, clsDrawnObject* skip) {
        EnsureFeatureList();
        const double factor = GetUnitFactor();
        m_Probe = clsFeaturePoint(clsDPoint(x * factor, y * factor, UNASSIGNED_DOUBLE, kProbePrecision));
        m_Probe.exclude = skip;
        m_Probe.feature = nullptr;
    }
    template <class F>
    HRESULT Search(double x, double y, bool skipCursor, IMapFeature** out, F&& run) {
        return Member([&](clsList&) {
            if (!out) return E_POINTER;
            Probe(x, y, skipCursor ? m_pCursorObject : nullptr);
            run();
            return HandOutMapFeature(m_Probe.feature, out);
        });
    }
    static void WriteDistance(VARIANT* dist, double value) {
        if (!dist) return;
        if (dist->vt == (VT_BYREF | VT_R8) && dist->pdblVal) {
            *dist->pdblVal = value;
        } else if (dist->vt == (VT_BYREF | VT_VARIANT) && dist->pvarVal) {
            VariantClear(dist->pvarVal);
            dist->pvarVal->vt = VT_R8;
            dist->pvarVal->dblVal = value;
        }
    }

    // ---- The cursor ----
    void Reset() {
        m_Cursor.Reset();
        m_pCursorObject = nullptr;
    }
    // The iterator's range follows the list as it is now: a list that grew from empty or
    // shrank under the cursor leaves it at a position of the list.
    clsListIterator* Cursor(clsList& source) {
        clsListIterator* it = m_Cursor.GetIterator();
        if (!it) return nullptr;
        if (it->GetList() != &source) {
            it->Attach(&source);
            it->Reset();
        }
        const std::int32_t last = source.GetCount() - 1;
        it->SetState(std::clamp(it->GetIndex(), -1, std::max(-1, last)), last >= 0 ? 0 : -1, last, 1);
        return it;
    }
    // The next (or previous) object; null, the cursor unmoved, at the end.
    clsDrawnObject* Step(clsList& source, bool forward) {
        clsListIterator* it = Cursor(source);
        clsDrawnObject* object = nullptr;
        if (!it || (forward ? it->Next(&object) : it->Prev(&object)) != LIST_DONE) return nullptr;
        return object;
    }
    void Place(clsList& source, std::int32_t index) {
        if (clsListIterator* it = Cursor(source)) {
            const std::int32_t last = source.GetCount() - 1;
            it->SetCurrent(std::clamp(index, -1, std::max(-1, last)));
        }
    }
    HRESULT Deliver(clsDrawnObject* object, IMapFeature** out) {
        if (object) m_pCursorObject = object;
        return HandOutMapFeature(object, out);
    }
    // From the start to the object of the key, which becomes the cursor object; not there:
    // null and the cursor reset.
    clsDrawnObject* Seek(clsList& source, std::int32_t area, std::int32_t id) {
        Reset();
        while (clsDrawnObject* object = Step(source, true)) {
            if (object->GetAreaID() == area && object->GetID() == id) {
                m_pCursorObject = object;
                return object;
            }
        }
        Reset();
        return nullptr;
    }

    // ---- Changes ----
    HRESULT RemoveKey(std::int32_t area, std::int32_t id) {
        DropKey(area, id);
        WriteBackToSource();
        Reset();
        return S_OK;
    }
    // From the feature list only, dropping its core reference; absent keys are ignored.
    void DropKey(std::int32_t area, std::int32_t id) {
        clsDrawnObject* removed = nullptr;
        Features().RemoveByKey(id, area, &removed);
    }
    // Into the feature list (a copy in mode 2); true when it went in. With toSource the same
    // member goes into a separate source list too.
    bool TakeIn(clsDrawnObject* object, bool toSource) {
        clsDrawnObject* member = object;
        if (m_nMode == MAPFEATURES_COPIES) {
            member = object->Clone(nullptr);
            if (!member) return false;
        }
        if (Features().Add(member) != 0) {
            // A key already held: a copy nobody takes would be lost.
            if (member != object) delete member;
            return false;
        }
        clsList* source = Source();
        if (toSource && source && source != m_pFeatures) source->Add(&member);
        return true;
    }
    template <class Face>
    HRESULT AddBehind(Face* face, clsDrawnObject* (*behind)(IUnknown*)) {
        return Member([&](clsList&) -> HRESULT {
            if (m_nMode == MAPFEATURES_READ_ONLY) return E_FAIL;
            clsDrawnObject* object = behind(face);
            if (!object) return E_FAIL;
            TakeIn(object, true);
            return S_OK;
        });
    }

    clsList* m_pSource = nullptr;
    clsFeatureList* m_pLinked = nullptr;
    clsWeakLink<clsFeatureList> m_Link;
    bool m_bOwns = false;
    std::int32_t m_nMode = MAPFEATURES_BY_REFERENCE;
    clsIteratorHolder m_Cursor{nullptr};
    clsDrawnObject* m_pCursorObject = nullptr;
    clsFeatureList* m_pFeatures = nullptr;
    clsHitQuery m_Query;
    clsFeaturePoint m_Probe;
};

// ---- The member table ----

using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::Takes;
namespace params = oainvoke::params;
using D = MapFeatures;

// An object argument as the face the member takes; null when it has none. Objects come as
// variants, so that null and objects of any face reach the member, which refuses them.
template <class Face, const IID& Iid, auto Method>
HRESULT TakesFace(void* s, const Call& c) {
    IUnknown* given = ObjectInVariant(c.arg(0));
    Ptr<Face> face = Ptr<Face>::query(given, Iid);
    return (static_cast<D*>(s)->*Method)(face.get());
}

constexpr ParamDesc kKey[] = {{"AID", VT_I4}, {"FID", VT_I4}};
constexpr ParamDesc kKeyRet[] = {{"AID", VT_I4}, {"FID", VT_I4}, {"pVal", VT_DISPATCH, PARAM_RETVAL}};
constexpr ParamDesc kKeyBool[] = {{"AID", VT_I4}, {"FID", VT_I4}, {"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc kKeyOut[] = {{"AID", VT_I4, PARAM_BYREF}, {"FID", VT_I4, PARAM_BYREF}};
constexpr ParamDesc kIndexRet[] = {{"Index", VT_I4}, {"pVal", VT_DISPATCH, PARAM_RETVAL}};
constexpr ParamDesc kFeature[] = {{"Feature", VT_VARIANT}};
constexpr ParamDesc kMapObject[] = {{"mapObj", VT_VARIANT}};
constexpr ParamDesc kMapFeature[] = {{"mapFtr", VT_VARIANT}};
constexpr ParamDesc kMapFeatures[] = {{"mapFtrs", VT_VARIANT}};
constexpr ParamDesc kClass[] = {{"ClassID", VT_I4}};
constexpr ParamDesc kArea[] = {{"AreaID", VT_I4}};
constexpr ParamDesc kXYRet[] = {{"X", VT_R8}, {"Y", VT_R8}, {"pVal", VT_DISPATCH, PARAM_RETVAL}};
constexpr ParamDesc kXYTolRet[] = {{"X", VT_R8}, {"Y", VT_R8}, {"tol", VT_R8}, {"pVal", VT_DISPATCH, PARAM_RETVAL}};
constexpr ParamDesc kXYDistRet[] = {{"X", VT_R8},
                                    {"Y", VT_R8},
                                    {"dist", VT_R8, PARAM_BYREF | PARAM_OPTIONAL},
                                    {"pVal", VT_DISPATCH, PARAM_RETVAL}};

constexpr Member kMembers[] = {
    {"Item", DISPID_AUTO, INVOKE_FUNC, kKeyRet, &Calls<&D::Item, IMapFeature*, VT_DISPATCH, VT_I4, VT_I4>},
    {"ItemByIndex", DISPID_AUTO, INVOKE_FUNC, kIndexRet, &Calls<&D::ItemByIndex, IMapFeature*, VT_DISPATCH, VT_I4>},
    {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, params::kRetLong, &Gives<&D::get_Count, VT_I4>},
    {"Remove", DISPID_AUTO, INVOKE_FUNC, kKey, &Does<&D::Remove, VT_I4, VT_I4>},
    {"RemoveFeature", DISPID_AUTO, INVOKE_FUNC, kFeature, &TakesFace<IMapFeature, IID_IMapFeature, &D::RemoveFeature>},
    {"RemoveAll", DISPID_AUTO, INVOKE_FUNC, {}, &Does<&D::RemoveAll>},
    {"Add", DISPID_AUTO, INVOKE_FUNC, kKey, &Does<&D::Add, VT_I4, VT_I4>},
    {"Next", DISPID_AUTO, INVOKE_FUNC, params::kRetDispatch, &Gives<&D::Next, VT_DISPATCH>},
    {"NextIDs", DISPID_AUTO, INVOKE_FUNC, kKeyOut,
     [](void* s, const Call& c) {
         if (!c.arg(0).plVal || !c.arg(1).plVal) return E_POINTER;
         return static_cast<D*>(s)->NextIDs(c.arg(0).plVal, c.arg(1).plVal);
     }},
    {"Previous", DISPID_AUTO, INVOKE_FUNC, params::kRetDispatch, &Gives<&D::Previous, VT_DISPATCH>},
    {"Bookmark", DISPID_AUTO, INVOKE_PROPERTYGET, params::kRetLong, &Gives<&D::get_Bookmark, VT_I4>},
    {"Bookmark", DISPID_AUTO, INVOKE_PROPERTYPUT, params::kLong, &Takes<&D::put_Bookmark, VT_I4>},
    {"First", DISPID_AUTO, INVOKE_FUNC, {}, &Does<&D::First>},
    {"Last", DISPID_AUTO, INVOKE_FUNC, {}, &Does<&D::Last>},
    {"MoveTo", DISPID_AUTO, INVOKE_FUNC, kKeyRet, &Calls<&D::MoveTo, IMapFeature*, VT_DISPATCH, VT_I4, VT_I4>},
    {"IncludesFeature", DISPID_AUTO, INVOKE_FUNC, kKeyBool,
     &Calls<&D::IncludesFeature, VARIANT_BOOL, VT_BOOL, VT_I4, VT_I4>},
    {"RejectByClass", DISPID_AUTO, INVOKE_FUNC, kClass, &Takes<&D::RejectByClass, VT_I4>},
    {"SelectByClass", DISPID_AUTO, INVOKE_FUNC, kClass, &Takes<&D::SelectByClass, VT_I4>},
    {"RejectByAreaID", DISPID_AUTO, INVOKE_FUNC, kArea, &Takes<&D::RejectByAreaID, VT_I4>},
    {"SelectByAreaID", DISPID_AUTO, INVOKE_FUNC, kArea, &Takes<&D::SelectByAreaID, VT_I4>},
    {"FindNearestVertex", DISPID_AUTO, INVOKE_FUNC, kXYRet,
     &Calls<&D::FindNearestVertex, IMapFeature*, VT_DISPATCH, VT_R8, VT_R8>},
    {"FindCoincidentVertex", DISPID_AUTO, INVOKE_FUNC, kXYRet,
     &Calls<&D::FindCoincidentVertex, IMapFeature*, VT_DISPATCH, VT_R8, VT_R8>},
    {"FindCoincidentVertices", DISPID_AUTO, INVOKE_FUNC, kXYRet,
     &Calls<&D::FindCoincidentVertices, IMapFeatures*, VT_DISPATCH, VT_R8, VT_R8>},
    {"FindCoincidentEndVertex", DISPID_AUTO, INVOKE_FUNC, kXYRet,
     &Calls<&D::FindCoincidentEndVertex, IMapFeature*, VT_DISPATCH, VT_R8, VT_R8>},
    {"FindNearCoincidentVertices", DISPID_AUTO, INVOKE_FUNC, kXYTolRet,
     &Calls<&D::FindNearCoincidentVertices, IMapFeatures*, VT_DISPATCH, VT_R8, VT_R8, VT_R8>},
    {"FindNearestSegment", DISPID_AUTO, INVOKE_FUNC, kXYDistRet,
     [](void* s, const Call& c) {
         IMapFeature* found = nullptr;
         const HRESULT hr = static_cast<D*>(s)->FindNearestSegment(c.r8(0), c.r8(1), &c.arg(2), &found);
         if (SUCCEEDED(hr)) oainvoke::Store<VT_DISPATCH>(c, static_cast<IDispatch*>(found));
         else if (found) found->Release();
         return hr;
     }},
    {"AddObject", DISPID_AUTO, INVOKE_FUNC, kMapObject, &TakesFace<IMapObject, IID_IMapObject, &D::AddObject>},
    {"AddFeature", DISPID_AUTO, INVOKE_FUNC, kMapFeature, &TakesFace<IMapFeature, IID_IMapFeature, &D::AddFeature>},
    {"_NewEnum", DISPID_NEWENUM, INVOKE_FUNC, params::kRetUnknown, &Gives<&D::get__NewEnum, VT_UNKNOWN>},
    {"SelectFrom", DISPID_AUTO, INVOKE_FUNC, kMapFeatures, &TakesFace<IMapFeatures, IID_IMapFeatures, &D::SelectFrom>},
    {"AsPolyRegion", DISPID_AUTO, INVOKE_FUNC, params::kRetDispatch, &Gives<&D::AsPolyRegion, VT_DISPATCH>},
};
// The type library's description of the face is its member table's own.
constexpr auto kFuncs = describe_members(kMembers);
const InterfaceDesc kInterface{"IMapFeatures", IID_IMapFeatures, InterfaceKind::Dual, kFuncs};

const MemberTable& MapFeatures::member_table() {
    static const MemberTable table(kMembers, &kInterface);
    return table;
}

const clsOrbelCoreEntry kEntry(kInterface, &MapFeatures::member_table);

// A list handed over with its ownership goes when no collection can take it.
template <class List, class Init>
IMapFeatures* Make(List* list, bool owns, Init&& init) {
    auto* object = new (std::nothrow) MapFeatures;
    if (!object) {
        if (owns) delete list;
        return nullptr;
    }
    object->AddRef();
    init(*object);
    return object;
}

}  // namespace
}  // namespace oafeatures

using oafeatures::MapFeatures;

IMapFeatures* NewMapFeatures(clsFeatureList* list, bool ownsList, std::int32_t mode) {
    return oafeatures::Make(list, ownsList, [&](MapFeatures& object) { object.Init(list, ownsList, mode); });
}

IMapFeatures* NewMapFeaturesDeferred(clsList* list, bool ownsList, std::int32_t mode) {
    return oafeatures::Make(list, ownsList, [&](MapFeatures& object) { object.InitDeferred(list, ownsList, mode); });
}

clsFeatureList* MapFeaturesList(IUnknown* collection) {
    MapFeatures* features = ObjectOfClass<MapFeatures>(collection);
    return features ? features->GetFeatureList() : nullptr;
}
