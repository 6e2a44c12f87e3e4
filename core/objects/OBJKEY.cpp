/*
 * Ties a point to a vertex of a drawn object by key, index and coordinates, and keeps the three in
 * step as that object changes. Attaching checks the stored index first and searches by position
 * only when it does not hold the point. The change handlers compare the record's object with the
 * stored key, then follow either the index or the position, and their result tells the owner what
 * to do. No object pointer is kept, so the object is looked up by key whenever it is asked for.
 */
#include "core/objects/OBJKEY.h"

#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/view/COREAPP.h"

clsFeaturePointRef::clsFeaturePointRef()
    : m_Point(UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, DEFAULT_PRECISION) {
    Attach(nullptr);
}

clsFeaturePointRef::clsFeaturePointRef(const clsDPoint& point, clsDrawnObject* object) : m_Point(point) {
    Attach(object);
}

void clsFeaturePointRef::Set(const clsDPoint& point, clsDrawnObject* object, std::int32_t vertexIndex) {
    m_Point = point;
    m_nVertexIndex = vertexIndex;
    // Comes last, since it tests the new index against the new point.
    Attach(object);
}

void clsFeaturePointRef::Set(const clsDPoint& point, std::int32_t areaID, std::int32_t id, std::int32_t vertexIndex) {
    m_Point = point;
    m_Key.Set(areaID, id);
    m_nVertexIndex = vertexIndex;
}

// The vertex of the object that holds the stored point, searched from the start; no vertex
// (UNASSIGNED_LONG) when none does.
void clsFeaturePointRef::FindVertexIn(const clsDrawnObject* object) {
    m_nVertexIndex = UNASSIGNED_LONG;
    if (object->IsKindOf(CLASSID_FEATURE)) {
        // The feature gets this reference itself and reports the vertex through it, so no index is
        // copied here.
        static_cast<const clsFeature*>(object)->IndexOf(this, POINT_INDEX_START);
        return;
    }
    std::int32_t index = UNASSIGNED_LONG;
    if (object->GetGeometry()->GetList()->FindPoint(m_Point, &index, POINT_INDEX_START) != PL_NOT_FOUND)
        m_nVertexIndex = index;
}

void clsFeaturePointRef::Attach(clsDrawnObject* object) {
    if (!object || object->IsKindOf(CLASSID_DIMENSION)) {
        m_nVertexIndex = UNASSIGNED_LONG;
        m_Key = clsObjectKey();
        return;
    }
    m_Key = object->GetKey();
    clsDPoint vertex;
    // An index that already fits is kept, so where two vertices share a position the caller's
    // choice stands instead of the first match.
    if (object->GetPoint(m_nVertexIndex, &vertex) != PL_DONE || vertex != m_Point) FindVertexIn(object);
}

clsDrawnObject* clsFeaturePointRef::GetObject() const {
    if (IsUnattached()) return nullptr;
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return nullptr;
    const Rectangle hint(m_Point, 1.0, 1.0);
    return doc->TryFindFeature(m_Key.GetID(), m_Key.GetAreaID(), &hint);
}

bool clsFeaturePointRef::InRange(const clsFeatureChangeRecord& record) const {
    // The sum is taken in 64 bits so that first + count cannot overflow; first 2 and count 3 cover
    // vertices 2, 3 and 4.
    return m_nVertexIndex >= record.first &&
           static_cast<std::int64_t>(m_nVertexIndex) < static_cast<std::int64_t>(record.first) + record.count;
}

std::int32_t clsFeaturePointRef::RebindToNearest(const clsFeatureChangeRecord& record) {
    const clsFeature* object = record.object;
    if (!object || object->GetKey() != m_Key) return POINTREF_UNCHANGED;
    if (object->GetCount() == 0) return POINTREF_LOST;
    clsPointPair query;
    query.target = m_Point;
    object->IndexOfNearest(&query, -1);
    // The same index with other coordinates still counts as a change.
    if (query.index == m_nVertexIndex && query.found == m_Point) return POINTREF_UNCHANGED;
    m_nVertexIndex = query.index;
    m_Point = query.found;
    return POINTREF_CHANGED;
}

std::int32_t clsFeaturePointRef::OnPointsRemoved(const clsFeatureChangeRecord& record) {
    if (record.count == 0) return POINTREF_LOST;
    return RebindToNearest(record);
}

std::int32_t clsFeaturePointRef::OnPointsMoved(const clsFeatureChangeRecord& record) {
    // A count of 0 skips the range test, so the vertex is reread wherever it lies.
    if (record.count != 0 && !InRange(record)) return POINTREF_UNCHANGED;
    return Refresh(record.object);
}

std::int32_t clsFeaturePointRef::OnPointsHandedOver(const clsFeatureHandOverRecord& record) {
    const clsFeature* object = record.object;
    if (!object || object->GetKey() != m_Key || !InRange(record)) return POINTREF_UNCHANGED;
    if (!record.second) return POINTREF_LOST;
    m_Key = record.second->GetKey();
    // Indices of the old object mean nothing in the new one, so the vertex is found again by
    // position.
    FindVertexIn(record.second);
    return POINTREF_CHANGED;
}

std::int32_t clsFeaturePointRef::OnPointsTakenOver(const clsFeatureHandOverRecord& record) {
    if (!record.second || record.second->GetKey() != m_Key) return POINTREF_UNCHANGED;
    if (!record.object) return POINTREF_LOST;
    m_Key = record.object->GetKey();
    FindVertexIn(record.object);
    return POINTREF_CHANGED;
}

// Here the index is trusted and the point follows it, the reverse of RebindToNearest, which starts
// from the position.
std::int32_t clsFeaturePointRef::Refresh(clsDrawnObject* object) {
    if (!object || object->GetKey() != m_Key) return POINTREF_UNCHANGED;
    clsDPoint vertex;
    if (object->GetPoint(m_nVertexIndex, &vertex) != PL_DONE) return POINTREF_LOST;
    if (vertex == m_Point) return POINTREF_UNCHANGED;
    m_Point = vertex;
    return POINTREF_CHANGED;
}
