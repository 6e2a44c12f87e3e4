/*
 * Runs a rectangle search over drawn objects and gathers the hits in a feature list. In a run,
 * Begin prepares the list and the context filters, Examine checks area, bounds and property and
 * queues an object by priority, Deliver applies the mode's test, and End then gathers vertices in
 * mode 2. The result filters work on the same list afterwards and use the query's context, which
 * they put back if they change it. The end-point query is simpler: its Examine adds a match
 * straight to its list.
 */
#include "core/document/FQUERY.h"

#include "core/document/ACTX.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "orbel/BASEKITS_LIST.h"

clsFeatureQuery::clsFeatureQuery(clsFeatureList* results, std::int16_t mode) : m_pResults(results), m_nMode(mode) {}

clsFeatureQuery::~clsFeatureQuery() {
    if (m_bOwnsResults) delete m_pResults;
}

void clsFeatureQuery::UseResultList(clsFeatureList* list) {
    // Its own list handed back stays its own: deleting it would leave the query on a
    // deleted list, and nobody else would delete it.
    if (list == m_pResults) return;
    if (m_bOwnsResults) delete m_pResults;
    m_pResults = list;
    m_bOwnsResults = false;
}

void clsFeatureQuery::Begin() {
    clsQuery::Begin();
    // Made once and kept, so a later run finds it in place. Nothing here empties the list: results
    // it already holds stay, and those of this run join them.
    if (!m_pResults) {
        m_pResults = new clsFeatureList;
        m_bOwnsResults = true;
    }
    // Every mode: a subclass may collect vertices outside mode 2, and a run describes itself.
    m_FoundVertices.clear();
    m_bCoincide = true;
    TakeDefaultPropertyFilter();
    GetContext().SetVisibleFilter(1);
    GetContext().SetHitableFilter(1);
    // The verdict of the areas without a record of their own was worked out under the
    // filters before these.
    GetContext().ResetCache();
}

void clsFeatureQuery::End() {
    // The waiting objects reach the results during the base's End, so the vertex walk has to come
    // after it. The walk takes the whole list, so objects that a caller's list held before the run
    // contribute vertices too.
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
    // This applies in every mode, so Deliver sees only objects whose test bounds meet the
    // rectangle.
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

std::int32_t clsFeatureQuery::GetCandidateWindow(Rectangle* window) const {
    if (window) *window = GetRect();
    // With a view, a bitmap symbol's screen extent can meet the rectangle while its own bounds do
    // not. Choosing candidates by bounds alone would then drop the symbol before GetTestBounds
    // could judge it.
    return m_pViewTransform ? CANDIDATES_MEETING_AND_SYMBOLS : CANDIDATES_MEETING;
}

bool clsFeatureQuery::Deliver(clsDrawnObject* object) {
    if (!object || !m_pResults) return false;
    const Rectangle rect = GetRect();
    bool passes = true;
    // Two opposite corners inside an upright rectangle put the whole box inside. The object's own
    // bounds count here, even for a bitmap symbol that passed Examine by its screen extent. Mode 0
    // needs no further test, since Examine has already made it.
    if (m_nMode == FQ_BOUNDS_ENCLOSED) {
        Rectangle bounds;
        object->GetBounds(&bounds);
        passes = rect.Contains(bounds.TopLeft()) && rect.Contains(bounds.BottomRight());
    } else if (m_nMode == FQ_VERTEX_INSIDE) {
        // Without collect the search stops at the first vertex inside and records nothing; End
        // makes the second, collecting pass.
        passes = FindVerticesInRect(object, rect, false);
    }
    if (passes) m_pResults->Add(object);
    return false;
}

bool clsFeatureQuery::FindVerticesInRect(clsDrawnObject* object, const Rectangle& rect, bool collect) {
    if (!object) return false;
    // True when the walk can stop: the first vertex inside without collect.
    auto take = [&](const clsDPoint& vertex) {
        if (!rect.Contains(vertex)) return false;
        if (!collect) return true;
        // The first vertex found is the yardstick for the rest. For finds A, A, B the flag stays
        // true through the second and turns false at the third; the && then keeps it false until
        // the next Begin.
        if (m_FoundVertices.empty()) m_FirstFound = vertex;
        m_FoundVertices.push_back(vertex);
        m_bCoincide = m_bCoincide && vertex == m_FirstFound;
        return false;
    };
    // Index -1 asks a circular arc for its centre. The class ID is compared exactly, so other
    // classes start at 0.
    const std::int32_t first = object->GetClassID() == CLASSID_CIRCULAR_ARC ? -1 : 0;
    const std::int32_t count = object->GetCount();
    clsDPoint vertex;
    for (std::int32_t i = first; i < count; ++i)
        if (object->GetPoint(i, &vertex) == 0 && take(vertex)) return true;
    // An object may call itself a dimension without being one: only a real one has a grid.
    if (object->IsKindOf(CLASSID_DIMENSION)) {
        auto* dimension = dynamic_cast<clsDimension*>(object);
        if (dimension && dimension->HasGrid()) {
            dimension->GetGridLines();  // the grid brought up to date for the dimension's segment
            clsDimensionGrid& grid = dimension->GetGrid();
            grid.BuildCrossings();
            if (const clsList* crossings = grid.GetCrossings()) {
                for (std::int32_t i = crossings->GetCount() - 1; i >= 0; --i) {
                    clsDPoint crossing;
                    if (crossings->GetAt(i, &crossing) != 0) continue;
                    // Rounding comes before the test, so the rounded place decides whether a
                    // crossing near the rectangle's edge counts, and that is the point recorded.
                    crossing.RoundToPrecision();
                    if (take(crossing)) return true;
                }
            }
        }
    }
    // Without collect, arriving here means no vertex was inside. With it, the answer also covers
    // vertices recorded from earlier objects of the run.
    return collect && !m_FoundVertices.empty();
}

namespace {
// Removes the results for which the predicate answers true, asking it once for each. They are
// noted first and removed together afterwards, because removing during the walk would shift the
// indexes and skip objects. With five results and two refused, three stay and the answer is 0;
// with all five refused it is -4.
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

std::int32_t clsFeatureQuery::KeepResultsOfClasses(const clsList* classIDs) {
    std::vector<std::int32_t> ids;
    // GetAt fills a 32-bit variable, so a list with elements of another size must not be read into
    // it. The class list then stays empty, every result is removed and the answer is -4.
    if (classIDs && classIDs->GetElementSize() == static_cast<std::int32_t>(sizeof(std::int32_t))) {
        std::int32_t id = 0;
        for (std::int32_t i = 0; classIDs->GetAt(i, &id) == 0; ++i) ids.push_back(id);
    }
    return FilterResults(m_pResults, [&ids](clsDrawnObject* o) {
        for (const std::int32_t id : ids)
            if (o->IsKindOf(id)) return false;
        return true;
    });
}

std::int32_t clsFeatureQuery::KeepResultsInList(const clsFeatureList* other) {
    return FilterResults(m_pResults, [other](clsDrawnObject* o) { return !other || !other->Contains(o); });
}

std::int32_t clsFeatureQuery::RefilterResults() {
    if (!m_pResults || m_pResults->GetCount() == 0) return -4;
    const std::int32_t visible = GetContext().GetVisibleFilter();
    GetContext().SetVisibleFilter(1);
    // In place: the results that stay are not let go and taken again.
    const std::int32_t answer = FilterResults(m_pResults, [this](clsDrawnObject* object) {
        const std::int32_t test = TestProperty(object);
        // The object goes to the held-back list while it is still among the results; FilterResults
        // removes it only after the walk.
        if (test == qryOtherSequence) AddUnmatched(object);
        return test == qryOtherSequence || test == qryNoMatch;
    });
    GetContext().SetVisibleFilter(visible);
    return answer;
}

std::int32_t clsFeatureQuery::ApplyPropertyFilterToResults() {
    if (!m_pResults || m_pResults->GetCount() == 0) return -4;
    // Taken after the early return, so every path that changes the context also reaches the
    // assignment that restores it.
    const clsQueryContext saved(GetContext());
    GetContext().ResetFilters();
    GetContext().SetVisibleFilter(1);
    clsFeatureList kept;
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; m_pResults->GetAt(i, &object) == 0; ++i)
        if (TestProperty(object) != qryNoMatch) kept.Add(object);
    // Assignment leaves the area cache alone: the area lists did not change.
    GetContext() = saved;
    // The survivors are already in the second list, so emptying the results does not lose track of
    // them, and AddList puts them back in the order they were found.
    m_pResults->RemoveAll();
    m_pResults->AddList(&kept);
    return m_pResults->GetCount() > 0 ? 0 : -4;
}

clsEndPointQuery::clsEndPointQuery(clsFeatureList* results, const clsDPoint& point)
    : m_pResults(results), m_EndPoint(point.x, point.y, point.z, DEFAULT_PRECISION) {}

clsEndPointQuery::~clsEndPointQuery() = default;

void clsEndPointQuery::Begin() {
    if (m_pResults) m_pResults->RemoveAll();
    // Examine tests this copy, so the rectangle has to be set before Begin; one set later in the
    // run does not move the bounds test.
    m_KeptRect = GetRect();
    clsQuery::Begin();
}

bool clsEndPointQuery::Examine(clsDrawnObject* object) {
    if (!object || !m_pResults || !object->IsKindOf(CLASSID_POLYLINE) || object->IsClosed()) return false;
    Rectangle bounds;
    object->GetBounds(&bounds);
    if (!m_KeptRect.Overlaps(bounds)) return false;
    // The property set given to the query has to count: the base tests nothing itself.
    const std::int32_t verdict = TestProperty(object);
    if (verdict == qryNoMatch) return false;
    if (verdict == qryOtherSequence) {
        AddUnmatched(object);
        return false;
    }
    const std::int32_t count = object->GetCount();
    clsDPoint first, last;
    // The count is checked first because an empty line would ask for point -1. A point that cannot
    // be read counts as no match, and a line with both ends at the point is still added once.
    const bool ends = count > 0 && ((object->GetPoint(0, &first) == 0 && first == m_EndPoint) ||
                                    (object->GetPoint(count - 1, &last) == 0 && last == m_EndPoint));
    if (ends) m_pResults->Add(object);
    return false;
}
