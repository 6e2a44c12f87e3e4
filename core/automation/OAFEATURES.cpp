/*
 * Implements the feature collections handed to automation hosts, one template serving both the
 * plain collection and the selection face. A collection has a source list, read live by the count,
 * the cursor and the enumerator, and a feature list, used by the key lookups, searches, filters
 * and removals. The two are one list after Init; after InitDeferred the feature list is a separate
 * one, built on first need, and changes to it must be carried back to the source. Published
 * members run inside Member, which refuses the call once the source is gone. Changes that can
 * shift positions end with a cursor reset. The makers at the end create the plain collection and
 * tie it to a document.
 */
#include "core/automation/OAFEATURES.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAENUM.h"
#include "core/automation/OAFEATURES_internal.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPLYRGN.h"
#include "core/automation/OASEL.h"
#include "core/automation/OASINK.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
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

// The distance goes out only through a by-reference VARIANT, either a direct double or a nested
// VARIANT. A null pointer or another type is left untouched, and the search still answers its
// feature.
void WriteDistance(VARIANT* dist, double value) {
    if (!dist) return;
    if (dist->vt == (VT_BYREF | VT_R8) && dist->pdblVal) {
        *dist->pdblVal = value;
    } else if (dist->vt == (VT_BYREF | VT_VARIANT) && dist->pvarVal) {
        // The host's nested VARIANT may own a string or an object, so its old content is released
        // before the type and value are overwritten.
        VariantClear(dist->pvarVal);
        dist->pvarVal->vt = VT_R8;
        dist->pvarVal->dblVal = value;
    }
}

}  // namespace

// ---- Life ----

template <class Face>
clsFeatureCollection<Face>::~clsFeatureCollection() {
    clsMemberFrame frame;
    // Untied and without a document the objects may be gone already: let go of them
    // untouched. A tied collection's document is alive here (its end withdraws).
    if (m_bOwns && !m_Document.Get() && !GetCurrentDoc())
        if (auto* list = dynamic_cast<clsFeatureList*>(m_pSource)) list->Clear();
    // Withdraw leaves null pointers behind, so it does no harm here when the document's end has
    // already run it.
    Withdraw();
}

// Here the given list is source and feature list in one, so WriteBackToSource has nothing to do
// and the query works on the live list at once.
template <class Face>
void clsFeatureCollection<Face>::Init(clsFeatureList* list, bool owns, std::int32_t mode, clsCoreDoc* document) {
    Take(list, owns, mode, document);
    m_pFeatures = list;
    m_Query.UseResultList(list);
}

// Leaves m_pFeatures null. Counting, walking and enumerating then need no second list; the first
// lookup, search or change builds it in EnsureFeatureList.
template <class Face>
void clsFeatureCollection<Face>::InitDeferred(clsList* list, bool owns, std::int32_t mode, clsCoreDoc* document) {
    Take(list, owns, mode, document);
}

// Expects a fresh collection, since pointers from an earlier call are overwritten and not freed.
// With owns false the list must outlive the collection unless it is a clsFeatureList, whose end
// the weak link reports.
template <class Face>
void clsFeatureCollection<Face>::Take(clsList* list, bool owns, std::int32_t mode, clsCoreDoc* document) {
    m_pSource = list;
    m_bOwns = owns;
    m_nMode = mode;
    // A list someone else keeps may go first; one that can tell is linked weakly.
    m_pLinked = owns ? nullptr : dynamic_cast<clsFeatureList*>(list);
    m_Link.Reset(m_pLinked);
    m_Cursor.SetList(list);
    Reset();
    // A collection over nothing has no objects to let go of at the document's end, so it is not
    // tied to one.
    if (list) m_Document.Reset(document);
}

// Called inside the document's end while its features all live, and by the destructor:
// afterwards the collection is one over nothing.
template <class Face>
void clsFeatureCollection<Face>::Withdraw() {
    // The cursor and the query are detached first, so that neither is left pointing into a list
    // deleted below.
    m_Cursor.SetList(nullptr);
    m_pCursorObject = nullptr;
    m_Query.UseResultList(nullptr);
    // After Init both pointers name the same list, which the next line deletes if it is owned.
    // Only a separate list from EnsureFeatureList is always the collection's own; without this
    // comparison an owned list would be deleted twice, and a borrowed one deleted at all.
    if (m_pFeatures != m_pSource) delete m_pFeatures;
    if (m_bOwns) delete m_pSource;
    m_pFeatures = nullptr;
    m_pSource = nullptr;
    m_pLinked = nullptr;
    m_Link.Reset();
    m_bOwns = false;
}

// The list as it lives now. For a linked list m_pLinked serves only as a flag and the weak link
// gives the answer, null once the owner has deleted it. Use this and not m_pSource wherever the
// list is to be read or changed.
template <class Face>
clsList* clsFeatureCollection<Face>::Source() const {
    if (m_pLinked) return m_Link.Get();
    return m_pSource;
}

// The lookup takes the feature id first and the area second, the reverse of the published order.
// It searches the current document, which need not be the one in m_Document.
template <class Face>
clsDrawnObject* clsFeatureCollection<Face>::FindToAdd(std::int32_t AID, std::int32_t FID) {
    return TryFindFeatureInCurrentDoc(FID, AID);
}

// Copies the source's objects once, skipping null entries. Later calls return at once, so objects
// that others add to a separate source afterwards show in the count and the cursor but not in the
// searches. With the source gone the new list stays empty, which lets Features() dereference it in
// every case.
template <class Face>
void clsFeatureCollection<Face>::EnsureFeatureList() {
    if (m_pFeatures) return;
    clsList* source = Source();
    m_pFeatures = new clsFeatureList;
    // The query must be pointed at the new list before any filter or search runs, because it works
    // on its result list and not on m_pFeatures.
    m_Query.UseResultList(m_pFeatures);
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; source && source->GetAt(i, &object) == LIST_DONE; ++i)
        if (object) m_pFeatures->Add(object);
}

// For engine callers: null when the source is gone. The collection keeps the list, so the caller
// must not delete it.
template <class Face>
clsFeatureList* clsFeatureCollection<Face>::GetFeatureList() {
    if (!Source()) return nullptr;
    EnsureFeatureList();
    return m_pFeatures;
}

// Makes a separate source equal to the feature list by emptying and refilling it. Without the test
// for the same list, RemoveAll would wipe the very members about to be copied.
template <class Face>
void clsFeatureCollection<Face>::WriteBackToSource() {
    clsList* source = Source();
    if (!source || !m_pFeatures || m_pFeatures == source) return;
    source->RemoveAll();
    clsDrawnObject* object = nullptr;
    // A plain clsList takes its elements by address, hence &object, where a feature list takes the
    // pointer itself.
    for (std::int32_t i = 0; m_pFeatures->GetAt(i, &object) == LIST_DONE; ++i) source->Add(&object);
}

template <class Face>
clsFeatureList& clsFeatureCollection<Face>::Features() {
    EnsureFeatureList();
    return *m_pFeatures;
}

// The common frame: the invalid-object error without a list, else the body over it.
template <class Face>
template <class F>
HRESULT clsFeatureCollection<Face>::Member(F&& body) {
    clsMemberFrame frame;
    clsList* source = Source();
    if (!source) return InvalidCollection();
    return body(*source);
}

// The filter works on the query's result list, so the feature list must exist first. The cursor is
// reset last because the members left over have moved to new positions.
template <class Face>
template <class F>
HRESULT clsFeatureCollection<Face>::Narrow(F&& filter) {
    return Member([&](clsList&) {
        EnsureFeatureList();
        filter();
        WriteBackToSource();
        Reset();
        return S_OK;
    });
}

// The probe record of the searches, in core units, over the feature list.
template <class Face>
void clsFeatureCollection<Face>::Probe(double x, double y, clsDrawnObject* skip) {
    EnsureFeatureList();
    // Hosts speak in their own units and the engine in core units. With a factor of 2, a host
    // point (5, 3) is probed at (10, 6), and distances found must be divided by 2 on the way back.
    const double factor = GetUnitFactor();
    m_Probe = clsFeaturePoint(clsDPoint(x * factor, y * factor, UNASSIGNED_DOUBLE, kProbePrecision));
    m_Probe.exclude = skip;
    // Cleared so that a search that finds nothing hands out null.
    m_Probe.feature = nullptr;
}

// With skipCursor the object last delivered or sought is left out, so a host standing on a feature
// can ask for its neighbour and not get the same feature back.
template <class Face>
template <class F>
HRESULT clsFeatureCollection<Face>::Search(double x, double y, bool skipCursor, IMapFeature** out, F&& run) {
    return Member([&](clsList&) {
        if (!out) return E_POINTER;
        Probe(x, y, skipCursor ? m_pCursorObject : nullptr);
        run();
        return HandOutMapFeature(m_Probe.feature, out);
    });
}

// ---- IMapFeatures ----

template <class Face>
HRESULT clsFeatureCollection<Face>::Item(std::int32_t AID, std::int32_t FID, IMapFeature** pVal) {
    return Member([&](clsList&) { return HandOutMapFeature(Features().FindObject(FID, AID), pVal); });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::ItemByIndex(std::int32_t Index, IMapFeature** pVal) {
    return Member([&](clsList&) {
        clsDrawnObject* object = nullptr;
        // The index counts in the feature list, not in the source: null entries skipped while
        // building it take no number. An index GetAt cannot fill leaves object null.
        Features().GetAt(Index, &object);
        return HandOutMapFeature(object, pVal);
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::get_Count(std::int32_t* pVal) {
    return Member([&](clsList& source) {
        if (!pVal) return E_POINTER;
        *pVal = source.GetCount();
        return S_OK;
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::Remove(std::int32_t AID, std::int32_t FID) {
    return Member([&](clsList&) { return RemoveKey(AID, FID); });
}

// Removal goes by key, not by identity: whatever member has the same area and id as the given
// feature leaves the list.
template <class Face>
HRESULT clsFeatureCollection<Face>::RemoveFeature(IMapFeature* Feature) {
    return Member([&](clsList&) {
        clsDrawnObject* object = FeatureBehind(Feature);
        return object ? RemoveKey(object->GetAreaID(), object->GetID()) : E_FAIL;
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::RemoveAll() {
    return Member([&](clsList& source) {
        // Both lists are emptied when they are separate. A deferred feature list not built yet is
        // skipped, since building it only to empty it would gain nothing.
        if (m_pFeatures) m_pFeatures->RemoveAll();
        if (&source != m_pFeatures) source.RemoveAll();
        // The cursor stays, but its object has left the list.
        m_pCursorObject = nullptr;
        return S_OK;
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::Add(std::int32_t AID, std::int32_t FID) {
    return Member([&](clsList&) -> HRESULT {
        if (m_nMode == MAPFEATURES_READ_ONLY) return E_FAIL;
        EnsureFeatureList();
        if (clsDrawnObject* object = FindToAdd(AID, FID)) {
            // toSource is false because the next line rewrites the whole source from the feature
            // list. An id not found in the document is no error: the member answers S_OK and
            // changes nothing.
            TakeIn(object, false);
            WriteBackToSource();
            Reset();
        }
        return S_OK;
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::Next(IMapFeature** pVal) {
    return Member([&](clsList& source) { return Deliver(Step(source, true), pVal); });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::NextIDs(std::int32_t* AID, std::int32_t* FID) {
    return Member([&](clsList& source) {
        if (!AID || !FID) return E_POINTER;
        *AID = *FID = kNoID;
        // Moves the same cursor as Next but leaves m_pCursorObject alone, so the searches go on
        // excluding the object they excluded before.
        if (clsDrawnObject* object = Step(source, true)) {
            *AID = object->GetAreaID();
            *FID = object->GetID();
        }
        return S_OK;
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::Previous(IMapFeature** pVal) {
    return Member([&](clsList& source) { return Deliver(Step(source, false), pVal); });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::get_Bookmark(std::int32_t* pVal) {
    return Member([&](clsList& source) {
        if (!pVal) return E_POINTER;
        // -1 stands for before the first element, and is also the answer when there is no
        // iterator.
        const clsListIterator* it = Cursor(source);
        *pVal = it ? it->GetIndex() : -1;
        return S_OK;
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::put_Bookmark(std::int32_t newVal) {
    return Member([&](clsList& source) {
        // Only the position moves; m_pCursorObject keeps the object delivered last. In a list of
        // three, 10 becomes 2 and -7 becomes -1.
        Place(source, newVal);
        return S_OK;
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::First() {
    return Member([&](clsList&) {
        Reset();
        return S_OK;
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::Last() {
    return Member([&](clsList& source) {
        // Steps to the end, which leaves the cursor on the last element so that Next answers null.
        // Nothing has been delivered, so a search that follows excludes no object.
        Reset();
        while (Step(source, true)) {
        }
        m_pCursorObject = nullptr;
        return S_OK;
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::MoveTo(std::int32_t AID, std::int32_t FID, IMapFeature** pVal) {
    return Member([&](clsList& source) { return HandOutMapFeature(Seek(source, AID, FID), pVal); });
}

// Looks with the collection's own cursor, so asking moves a walk in progress: onto the object when
// it is there, back to the start when it is not.
template <class Face>
HRESULT clsFeatureCollection<Face>::IncludesFeature(std::int32_t AID, std::int32_t FID, VARIANT_BOOL* pVal) {
    return Member([&](clsList& source) {
        if (!pVal) return E_POINTER;
        *pVal = variant_bool(Seek(source, AID, FID) != nullptr);
        return S_OK;
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::RejectByClass(std::int32_t ClassID) {
    return Narrow([&] { m_Query.DropResultsOfClass(ClassID); });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::SelectByClass(std::int32_t ClassID) {
    return Narrow([&] { m_Query.KeepResultsOfClass(ClassID); });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::RejectByAreaID(std::int32_t AreaID) {
    return Narrow([&] { m_Query.DropResultsOfArea(AreaID); });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::SelectByAreaID(std::int32_t AreaID) {
    return Narrow([&] { m_Query.KeepResultsOfArea(AreaID); });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::FindNearestVertex(double X, double Y, IMapFeature** pVal) {
    return Search(X, Y, true, pVal, [&] { m_Query.FindNearestVertex(&m_Probe); });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::FindCoincidentVertex(double X, double Y, IMapFeature** pVal) {
    return Search(X, Y, true, pVal, [&] { m_Query.FindCoincidentVertex(&m_Probe, false); });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::FindCoincidentVertices(double X, double Y, IMapFeatures** pVal) {
    // The answer owns the list found but holds the members by reference, and is tied to the same
    // document as this collection.
    return Member([&](clsList&) {
        if (!pVal) return E_POINTER;
        Probe(X, Y, m_pCursorObject);
        // An empty collection makes no list: the answer is a collection over nothing.
        *pVal = NewMapFeatures(m_Query.FindCoincidentVertices(&m_Probe, nullptr), true, MAPFEATURES_BY_REFERENCE,
                               m_Document.Get());
        return S_OK;
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::FindCoincidentEndVertex(double X, double Y, IMapFeature** pVal) {
    return Search(X, Y, true, pVal, [&] { m_Query.FindCoincidentEndVertex(&m_Probe); });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::FindNearCoincidentVertices(double X, double Y, double tol, IMapFeatures** pVal) {
    return Member([&](clsList&) {
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        // No object is excluded here, unlike in the other vertex searches. Probe has also built
        // the feature list, so m_pFeatures can be used directly below.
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
            // The comparison is strict: with a unit factor of 2 and tol 5, the limit is 10 core
            // units and a vertex exactly 10 away is left out. A tolerance of 0 therefore finds
            // nothing, not even a vertex on the point.
            if (pair.index == UNASSIGNED_LONG || !(pair.distance < tolerance)) continue;
            if (!found) found = new clsFeatureList;
            found->Add(object);
        }
        // With nothing within the tolerance the host gets null and S_OK, not an empty collection.
        if (found) *pVal = NewMapFeatures(found, true, MAPFEATURES_BY_REFERENCE, m_Document.Get());
        return S_OK;
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::FindNearestSegment(double X, double Y, VARIANT* dist, IMapFeature** pVal) {
    return Search(X, Y, false, pVal, [&] {
        m_Query.FindNearestSegment(&m_Probe, false);
        // Converted back to host units, and written only on a hit, so the host's variable keeps
        // its old value when no segment is found.
        if (m_Probe.feature) WriteDistance(dist, m_Probe.distance / GetUnitFactor());
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::AddObject(IMapObject* mapObj) {
    return AddBehind(mapObj, &DrawnObjectBehind);
}

template <class Face>
HRESULT clsFeatureCollection<Face>::AddFeature(IMapFeature* mapFtr) {
    return AddBehind(mapFtr, &FeatureBehind);
}

// Enumerates the source, so For Each does not make a deferred collection build its feature list,
// and m_Cursor is not handed over.
template <class Face>
HRESULT clsFeatureCollection<Face>::get__NewEnum(IUnknown** pVal) {
    return Member([&](clsList& source) -> HRESULT {
        if (!pVal) return E_POINTER;
        *pVal = NewEnumerator(&source, &DrawnObjectToVariant, CollectionIdentity());
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::SelectFrom(IMapFeatures* mapFtrs) {
    return Member([&](clsList& source) -> HRESULT {
        // Only this engine's collections answer the keys as this walk expects.
        if (!mapFtrs || !IsEngineCollection(mapFtrs)) return E_FAIL;
        // All keys are gathered before the first question: mapFtrs may be this very collection,
        // and its IncludesFeature would move the cursor in the middle of the walk. With keys
        // (1,10), (1,11), (2,10) here and only (1,11) there, the first and last are dropped.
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
        // This runs after a failed question too, so keys dropped before the failure stay dropped
        // and both lists still agree. The error is returned afterwards.
        if (removed) {
            WriteBackToSource();
            Reset();
        }
        return FAILED(hr) ? hr : S_OK;
    });
}

template <class Face>
HRESULT clsFeatureCollection<Face>::AsPolyRegion(IMapPolyRegion** pVal) {
    return Member([&](clsList&) -> HRESULT {
        if (!pVal) return E_POINTER;
        // The first region found becomes the accumulator; each later one is united into it and
        // deleted, as the regions answered by AsPolyRegion belong to this method. Objects that
        // give no region are skipped.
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

// ---- The cursor ----

template <class Face>
void clsFeatureCollection<Face>::Reset() {
    m_Cursor.Reset();
    m_pCursorObject = nullptr;
}

// The iterator's range follows the list as it is now: a list that grew from empty or shrank
// under the cursor leaves it at a position of the list.
template <class Face>
clsListIterator* clsFeatureCollection<Face>::Cursor(clsList& source) {
    clsListIterator* it = m_Cursor.GetIterator();
    if (!it) return nullptr;
    // An iterator left on another list is attached to the live one and starts over, since its old
    // index means nothing there.
    if (it->GetList() != &source) {
        it->Attach(&source);
        it->Reset();
    }
    const std::int32_t last = source.GetCount() - 1;
    // If the cursor stood at 4 and the list has shrunk to three elements, last is 2 and the cursor
    // moves to 2, within 0 to 2. For an empty list last is -1, so both the index and the range
    // become -1.
    it->SetState(std::clamp(it->GetIndex(), -1, std::max(-1, last)), last >= 0 ? 0 : -1, last, 1);
    return it;
}

// The next (or previous) object; null, the cursor unmoved, at the end.
template <class Face>
clsDrawnObject* clsFeatureCollection<Face>::Step(clsList& source, bool forward) {
    clsListIterator* it = Cursor(source);
    clsDrawnObject* object = nullptr;
    // Fetching the iterator through Cursor on every step is what lets a walk go on when the list
    // changes between two calls from the host.
    if (!it || (forward ? it->Next(&object) : it->Prev(&object)) != LIST_DONE) return nullptr;
    return object;
}

// Below -1: before the first; past the end: on the last, so that Next answers null.
template <class Face>
void clsFeatureCollection<Face>::Place(clsList& source, std::int32_t index) {
    if (clsListIterator* it = Cursor(source)) {
        const std::int32_t last = source.GetCount() - 1;
        it->SetCurrent(std::clamp(index, -1, std::max(-1, last)));
    }
}

template <class Face>
HRESULT clsFeatureCollection<Face>::Deliver(clsDrawnObject* object, IMapFeature** out) {
    // At the end object is null and the previous cursor object is kept, so a search after a
    // finished walk still excludes the feature delivered last.
    if (object) m_pCursorObject = object;
    return HandOutMapFeature(object, out);
}

// From the start to the object of the key, which becomes the cursor object; not there: null
// and the cursor reset.
template <class Face>
clsDrawnObject* clsFeatureCollection<Face>::Seek(clsList& source, std::int32_t area, std::int32_t id) {
    Reset();
    while (clsDrawnObject* object = Step(source, true)) {
        if (object->GetAreaID() == area && object->GetID() == id) {
            m_pCursorObject = object;
            return object;
        }
    }
    // The failed walk has left the cursor on the last element; without this reset the next call to
    // Next would answer null.
    Reset();
    return nullptr;
}

// ---- Changes ----

template <class Face>
HRESULT clsFeatureCollection<Face>::RemoveKey(std::int32_t area, std::int32_t id) {
    DropKey(area, id);
    WriteBackToSource();
    Reset();
    return S_OK;
}

// From the feature list only, dropping its core reference (through the list's own removal,
// so a selection lets go of its member); absent keys are ignored.
template <class Face>
void clsFeatureCollection<Face>::DropKey(std::int32_t area, std::int32_t id) {
    clsDrawnObject* removed = nullptr;
    Features().RemoveByKey(id, area, &removed);
}

// Into the feature list (a copy in mode 2); true when it went in. With toSource the same
// member goes into a separate source list too.
template <class Face>
bool clsFeatureCollection<Face>::TakeIn(clsDrawnObject* object, bool toSource) {
    clsDrawnObject* member = object;
    if (m_nMode == MAPFEATURES_COPIES) {
        // In this mode the collection holds a clone and the caller's object stays out of it. A
        // failed clone adds nothing.
        member = object->Clone(nullptr);
        if (!member) return false;
    }
    if (Features().Add(member) != 0) {
        // A key already held: a copy nobody takes would be lost.
        if (member != object) delete member;
        return false;
    }
    clsList* source = Source();
    // When both lists are one the member is already in, and a second Add would offer it twice.
    if (toSource && source && source != m_pFeatures) source->Add(&member);
    return true;
}

template <class Face>
HRESULT clsFeatureCollection<Face>::AddBehind(IUnknown* face, clsDrawnObject* (*behind)(IUnknown*)) {
    return Member([&](clsList&) -> HRESULT {
        if (m_nMode == MAPFEATURES_READ_ONLY) return E_FAIL;
        clsDrawnObject* object = behind(face);
        if (!object) return E_FAIL;
        // The result is dropped, so adding a key already held answers S_OK as well. The cursor is
        // not reset here, unlike in Add by ids; the next step takes in the longer list through
        // Cursor.
        TakeIn(object, true);
        return S_OK;
    });
}

// The member bodies are visible only here, so both faces are instantiated here for the classes
// built on them elsewhere. A further face needs its own line.
template class clsFeatureCollection<IMapFeatures>;
template class clsFeatureCollection<IMapSelection>;

namespace {

// The plain collection over the shared template. It supplies the two answers the template cannot
// give itself, the invalid-object error and the object's own identity, and makes the initialisers
// public for Make.
class MapFeatures final
    : public clsAutomationObject<MapFeatures, clsFeatureCollection<IMapFeatures>, IID_IMapFeatures, CLSID_MapFeatures> {
public:
    static const MemberTable& member_table();

    using clsFeatureCollection::Init;
    using clsFeatureCollection::InitDeferred;

protected:
    HRESULT InvalidCollection() override { return InvalidObject(); }
    IUnknown* CollectionIdentity() override { return identity(); }
};

// The type library's description of the face is its member table's own.
constexpr auto kFuncs = describe_members(Entries<MapFeatures>());
const InterfaceDesc kInterface{"IMapFeatures", IID_IMapFeatures, InterfaceKind::Dual, kFuncs};

// Must stay below kInterface: namespace-scope objects of one source are constructed in order of
// definition, and this entry refers to the description.
const clsOrbelCoreEntry kEntry(kInterface, &MapFeatures::member_table);

// A list handed over with its ownership goes when no collection can take it.
template <class List, class Init>
IMapFeatures* Make(List* list, bool owns, Init&& init) {
    auto* object = new (std::nothrow) MapFeatures;
    if (!object) {
        if (owns) delete list;
        return nullptr;
    }
    // The caller's reference is taken before init runs, so a reference taken and released during
    // the set-up cannot be the last one.
    object->AddRef();
    init(*object);
    return object;
}

const MemberTable& MapFeatures::member_table() {
    static const MemberTable table(FeaturesMemberEntries<MapFeatures>(), &kInterface);
    return table;
}

}  // namespace

std::span<const FuncDesc> FeaturesFuncDescs() { return kFuncs; }

bool IsEngineCollection(IUnknown* object) {
    return ObjectOfClass<MapFeatures>(object) || MapSelectionTarget(object);
}

}  // namespace oafeatures

using oafeatures::MapFeatures;

IMapFeatures* NewMapFeatures(clsFeatureList* list, bool ownsList, std::int32_t mode, clsCoreDoc* document) {
    return oafeatures::Make(list, ownsList,
                            [&](MapFeatures& object) { object.Init(list, ownsList, mode, document); });
}

// Ties the collection to the document current at the time of the call, which may be none. The
// destructor then has no link to rely on for the lifetime of the objects.
IMapFeatures* NewMapFeatures(clsFeatureList* list, bool ownsList, std::int32_t mode) {
    return NewMapFeatures(list, ownsList, mode, GetCurrentDoc());
}

// For a plain list whose elements are pointers to drawn objects. Both lists must hold that element
// type, because the collection reads and writes them through clsDrawnObject pointers.
IMapFeatures* NewMapFeaturesDeferred(clsList* list, bool ownsList, std::int32_t mode, clsCoreDoc* document) {
    return oafeatures::Make(list, ownsList,
                            [&](MapFeatures& object) { object.InitDeferred(list, ownsList, mode, document); });
}

IMapFeatures* NewMapFeaturesDeferred(clsList* list, bool ownsList, std::int32_t mode) {
    return NewMapFeaturesDeferred(list, ownsList, mode, GetCurrentDoc());
}

// Answers null for any object that is not a plain collection, and for one whose list is gone. The
// call builds a deferred feature list, which stays the collection's property.
clsFeatureList* MapFeaturesList(IUnknown* collection) {
    MapFeatures* features = ObjectOfClass<MapFeatures>(collection);
    return features ? features->GetFeatureList() : nullptr;
}
