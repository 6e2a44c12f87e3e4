/*
 * Takes a query through its phases: Begin empties the collections, Examine is offered candidates,
 * and End runs Finish and empties the collections again. Undecided objects wait in a result list
 * for a second look once their properties are refreshed, while accepted ones wait in priority
 * buckets until Finish delivers them. The view query wraps a target query, passes on only
 * candidates that survive its window and property tests, and drives the target's Begin and End
 * from its own.
 */
#include "core/storage/QUERY.h"

#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/FQUERY.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/DATASET.h"
#include "orbel/STRLIST.h"

clsQuery::clsQuery() = default;

clsQuery::~clsQuery() {
    // The buckets hold bare pointers whose references were taken in AddByPriority, so they must be
    // given back before the array goes.
    if (m_pOrdered) ReleaseAllInBuckets(m_pOrdered.get());
}

void clsQuery::EmptyCollections() {
    if (m_pResults) m_pResults->RemoveAll();
    if (m_pOrdered) {
        ReleaseAllInBuckets(m_pOrdered.get());
        m_pOrdered->EmptyAll();
    }
}

void clsQuery::Begin() {
    if (!m_pResults) m_pResults = std::make_unique<clsFeatureList>();
    if (!m_pOrdered)
        m_pOrdered = std::make_unique<clsBucketArray>(DRAWING_PRIORITIES,
                                                      static_cast<std::int16_t>(sizeof(clsDrawnObject*)));
    EmptyCollections();
    m_Context.ClearCache();
    // Cleared so that a run that skipped Finish does not make the next one skip it too.
    m_bNoFinish = false;
}

void clsQuery::TakeDefaultPropertyFilter() {
    // A filter that is already set or kept wins over the document's current sequence.
    if (m_bFilterKept || m_nPropertySet != UNASSIGNED_LONG || !m_pDocument) return;
    const std::int16_t sequence = m_pDocument->GetCurrentSequence(2);
    if (sequence != UNKNOWN_SEQUENCE) SetPropertyFilter(2, sequence);
}

void clsQuery::End() {
    if (!m_bNoFinish) Finish();
    EmptyCollections();
}

std::int32_t clsQuery::RunOn(clsDataset* dataset, std::int16_t flags) {
    if (!dataset) return DS_FAILED;
    // Only the first datasource is tested; a non-zero answer ends the run with 0, as a success
    // that found nothing. A dataset without a datasource still runs.
    if (clsDatasource* source = dataset->GetNextDatasource(nullptr); source && TestDatasource(source) != 0) return 0;
    return dataset->RunQuery(this, flags);
}

// True stops a quadrant's walk, so this default ends it at the first object offered.
bool clsQuery::Examine(clsDrawnObject*) { return true; }

std::int32_t clsQuery::GetCandidateWindow(Rectangle*) const { return CANDIDATES_ALL; }

bool clsQuery::Deliver(clsDrawnObject*) { return true; }

void clsQuery::Finish() {
    if (m_pResults && m_pResults->GetCount() > 0) {
        // A second look may hold an object back again: walk a copy, then empty the list.
        if (m_nPropertySet != 0x7fffffff) {
            if (m_pDocument) m_pDocument->RefreshProperties(m_nPropertySet, m_pResults.get());
            // These pointers carry no references: the result list keeps the objects alive, so it
            // may be emptied only after the loop.
            std::vector<clsDrawnObject*> held;
            clsDrawnObject* object = nullptr;
            for (std::int32_t i = 0; m_pResults->GetAt(i, &object) == 0; ++i) held.push_back(object);
            for (clsDrawnObject* again : held)
                if (ExamineAgain(again)) break;
        }
        m_pResults->RemoveAll();
    }
    if (m_pOrdered) {
        clsBucketArrayCursor cursor(m_pOrdered.get());
        clsDrawnObject* object = nullptr;
        while (cursor.Next(&object) == 0)
            if (Deliver(object)) break;
        // Objects left undelivered after an early stop are released here as well.
        ReleaseAllInBuckets(m_pOrdered.get());
        m_pOrdered->EmptyAll();
    }
}

void clsQuery::AddUnmatched(clsDrawnObject* object) {
    if (!object) return;
    if (!m_pResults) m_pResults = std::make_unique<clsFeatureList>();
    m_pResults->Add(object);
}

bool clsQuery::AddByPriority(std::int32_t priority, clsDrawnObject* object) {
    if (!object) return false;
    // In direct mode nothing is stored, the priority is not checked, and Deliver's answer goes
    // back to the caller.
    if (m_nDirect != 0) return Deliver(object);
    if (priority < 0 || priority >= DRAWING_PRIORITIES) return false;
    if (!m_pOrdered)
        m_pOrdered = std::make_unique<clsBucketArray>(DRAWING_PRIORITIES,
                                                      static_cast<std::int16_t>(sizeof(clsDrawnObject*)));
    // The reference is taken only when the bucket accepted the pointer, which keeps it in balance
    // with ReleaseAllInBuckets.
    if (m_pOrdered->Add(priority, &object)) object->AddRef();
    return false;
}

std::int32_t clsQuery::GetCollectedCount() const {
    return (m_pResults ? m_pResults->GetCount() : 0) + (m_pOrdered ? m_pOrdered->GetTotalCount() : 0);
}

// ---- The view query ----

clsViewQuery::clsViewQuery(clsQuery* target) : m_pTarget(target) {}

// The target is not deleted here; it belongs to the caller and must live until End has run.
clsViewQuery::~clsViewQuery() = default;

void clsViewQuery::Begin() {
    clsQuery::Begin();
    TakeDefaultPropertyFilter();
    GetContext().SetViewFlag(1);
    if (!m_pTarget) return;
    std::int16_t sequence = 0;
    // Read after the default was taken, so the target gets the filter in force here, and gets it
    // before its own Begin.
    const std::int32_t set = GetPropertyFilter(&sequence);
    m_pTarget->SetDocument(GetDocument());
    m_pTarget->SetPropertyFilter(set, sequence);
    m_pTarget->SetRect(GetRect());
    m_pTarget->Begin();
}

bool clsViewQuery::Examine(clsDrawnObject* object) {
    if (!object || !m_pTarget) return false;
    Rectangle bounds;
    object->GetBounds(&bounds);
    if (!GetRect().Overlaps(bounds)) return false;
    // Only a definite mismatch is dropped; an undecided object goes on to the target and is
    // settled in End.
    if (TestProperty(object) == qryNoMatch) return false;
    return m_pTarget->Examine(object);
}

std::int32_t clsViewQuery::GetCandidateWindow(Rectangle* window) const {
    if (window) *window = GetRect();
    // Lets a quadrant skip features whose bounds miss the window, which Examine would refuse
    // anyway. Examine still needs its own test, because loose features are offered whatever their
    // kept box says.
    return CANDIDATES_MEETING;
}

void clsViewQuery::End() {
    if (m_pTarget) {
        // The target's held-back objects, before its End empties them; the list keeps them
        // alive through the target's second look.
        clsFeatureList held;
        if (clsFeatureList* own = m_pTarget->GetResultList()) held.AddList(own);
        m_pTarget->End();
        auto* target = dynamic_cast<clsFeatureQuery*>(m_pTarget);
        clsFeatureList* results = target ? target->GetResults() : nullptr;
        clsDrawnObject* object = nullptr;
        // The test is stricter than in Examine: a held-back object that is still undecided after
        // the target's second look is removed too.
        for (std::int32_t i = 0; results && held.GetAt(i, &object) == 0; ++i)
            if (TestProperty(object) != qryMatch) results->Remove(object);
    }
    clsQuery::End();
}

std::int32_t clsViewQuery::DropHitsBelowFilledPolygon() {
    if (!m_pTarget) return 0;
    const std::int32_t type = m_pTarget->GetType();
    if (type != HIT_QUERY_TYPE && type != TAP_HIT_QUERY_TYPE) return 0;
    auto* target = dynamic_cast<clsHitQuery*>(m_pTarget);
    const std::int32_t set = GetPropertyFilter();
    if (!target || set == UNASSIGNED_LONG || !target->GetResults()) return 0;
    clsList* hits = target->GetObjectList();
    clsDrawnObject* object = nullptr;
    std::int32_t found = 0;
    for (; hits->GetAt(found, &object) == 0; ++found)
        if (object->GetClassID() == CLASSID_NT_POLYGON && object->GetEffectiveProperty(set)->IsFilled()) break;
    if (found == hits->GetCount()) return 0;
    std::int32_t removed = 0;
    // Removal starts at the filled polygon itself unless it is the first hit. With the polygon at
    // index 2, hits 0 and 1 stay and the rest go from 2 on; at index 0 it stays and removal starts
    // at 1.
    for (std::int32_t k = found == 0 ? 1 : found; hits->GetAt(k, &object) == 0; ++k)
        if (target->GetResults()->Remove(object) == 0) ++removed;
    return removed;
}
