#include "core/storage/QUERY.h"

#include <vector>

#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "orbel/STRLIST.h"

clsQuery::clsQuery() = default;

clsQuery::~clsQuery() {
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
    m_Context.ResetCache();
    m_bNoFinish = false;
}

void clsQuery::End() {
    if (!m_bNoFinish) Finish();
    EmptyCollections();
}

bool clsQuery::Examine(clsDrawnObject*) { return true; }

bool clsQuery::Deliver(clsDrawnObject*) { return true; }

void clsQuery::Finish() {
    if (m_pResults && m_pResults->GetCount() > 0) {
        // A second look may hold an object back again: walk a copy, then empty the list.
        if (m_nPropertySet != 0x7fffffff) {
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
    if (m_nDirect != 0) return Deliver(object);
    if (priority < 0 || priority >= DRAWING_PRIORITIES) return false;
    if (!m_pOrdered)
        m_pOrdered = std::make_unique<clsBucketArray>(DRAWING_PRIORITIES,
                                                      static_cast<std::int16_t>(sizeof(clsDrawnObject*)));
    if (m_pOrdered->Add(priority, &object)) object->AddRef();
    return false;
}

std::int32_t clsQuery::GetCollectedCount() const {
    return (m_pResults ? m_pResults->GetCount() : 0) + (m_pOrdered ? m_pOrdered->GetTotalCount() : 0);
}
