#include "core/document/FQUERY.h"

#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"

clsFeatureQuery::clsFeatureQuery(clsFeatureList* results, std::int16_t mode) : m_pResults(results), m_nMode(mode) {}

clsFeatureQuery::~clsFeatureQuery() {
    if (m_bOwnsResults) delete m_pResults;
}

void clsFeatureQuery::UseResultList(clsFeatureList* list) {
    if (m_bOwnsResults) delete m_pResults;
    m_pResults = list;
    m_bOwnsResults = false;
}

void clsFeatureQuery::Begin() {
    clsQuery::Begin();
    if (!m_pResults) {
        m_pResults = new clsFeatureList;
        m_bOwnsResults = true;
    }
    if (m_nMode == FQ_VERTEX_INSIDE) m_FoundVertices.clear();
    m_bCoincide = true;
    TakeDefaultPropertyFilter();
    GetContext().SetVisibleFilter(1);
    GetContext().SetHitableFilter(1);
}

void clsFeatureQuery::End() {
    clsQuery::End();
    if (m_nMode != FQ_VERTEX_INSIDE || !m_pResults) return;
    const Rectangle rect = GetRect();
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; m_pResults->GetAt(i, &object) == 0; ++i) FindVerticesInRect(object, rect, true);
}

// A bitmap symbol keeps its pixel size whatever the zoom: with a view its extent is where
// its bitmap lands on screen, as hit detection tests it.
Rectangle clsFeatureQuery::GetTestBounds(clsDrawnObject* object) const {
    Rectangle bounds;
    if (!object) return bounds;
    if (m_pViewTransform && object->IsKindOf(CLASSID_SYMBOL)) {
        const auto* symbol = static_cast<const clsSymbol*>(object);
        const clsShape* shape = symbol->GetShape();
        if (shape && shape->IsKindOf(CLASSID_BITMAP_SHAPE)) {
            clsDPoint position;
            symbol->GetPosition(&position);
            return GetBitmapScreenExtent(shape, position, *m_pViewTransform);
        }
    }
    object->GetBounds(&bounds);
    return bounds;
}

bool clsFeatureQuery::Examine(clsDrawnObject* object) {
    if (!object) return false;
    const Rectangle rect = GetRect();
    const Rectangle bounds = GetTestBounds(object);
    if (TestArea(object->GetAreaID()) == qryNoMatch) return false;
    if (!rect.Overlaps(bounds)) return false;
    const std::int32_t verdict = TestProperty(object);
    if (verdict == qryNoMatch) return false;
    if (verdict == qryOtherSequence) {
        AddUnmatched(object);
        return false;
    }
    AddByPriority(object->GetEffectiveProperty(GetPropertyFilter())->GetPriority(), object);
    return false;
}

bool clsFeatureQuery::Deliver(clsDrawnObject* object) {
    if (!object || !m_pResults) return false;
    const Rectangle rect = GetRect();
    bool passes = true;
    if (m_nMode == FQ_BOUNDS_ENCLOSED) {
        Rectangle bounds;
        object->GetBounds(&bounds);
        passes = rect.Contains(bounds.TopLeft()) && rect.Contains(bounds.BottomRight());
    } else if (m_nMode == FQ_VERTEX_INSIDE) {
        passes = FindVerticesInRect(object, rect, false);
    }
    if (passes) m_pResults->Add(object);
    return false;
}

bool clsFeatureQuery::FindVerticesInRect(clsDrawnObject* object, const Rectangle& rect, bool collect) {
    if (!object) return false;
    const std::int32_t first = object->GetClassID() == CLASSID_CIRCULAR_ARC ? -1 : 0;
    const std::int32_t count = object->GetCount();
    clsDPoint vertex;
    for (std::int32_t i = first; i < count; ++i) {
        if (object->GetPoint(i, &vertex) != 0 || !rect.Contains(vertex)) continue;
        if (!collect) return true;
        if (m_FoundVertices.empty()) m_FirstFound = vertex;
        m_FoundVertices.push_back(vertex);
        m_bCoincide = m_bCoincide && vertex == m_FirstFound;
    }
    return collect && !m_FoundVertices.empty();
}

namespace {
template <class Match>
std::int32_t FilterResults(clsFeatureList* results, Match remove) {
    if (!results || results->GetCount() == 0) return -4;
    clsFeatureList leaving;
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; results->GetAt(i, &object) == 0; ++i)
        if (remove(object)) leaving.Add(object);
    results->RemoveList(&leaving);
    return results->GetCount() > 0 ? 0 : -4;
}
}  // namespace

std::int32_t clsFeatureQuery::KeepResultsOfClass(std::int32_t classID) {
    return FilterResults(m_pResults, [classID](clsDrawnObject* o) { return !o->IsKindOf(classID); });
}

std::int32_t clsFeatureQuery::DropResultsOfClass(std::int32_t classID) {
    return FilterResults(m_pResults, [classID](clsDrawnObject* o) { return o->IsKindOf(classID); });
}

std::int32_t clsFeatureQuery::KeepResultsOfArea(std::int32_t areaID) {
    return FilterResults(m_pResults, [areaID](clsDrawnObject* o) { return o->GetAreaID() != areaID; });
}

std::int32_t clsFeatureQuery::DropResultsOfArea(std::int32_t areaID) {
    return FilterResults(m_pResults, [areaID](clsDrawnObject* o) { return o->GetAreaID() == areaID; });
}
