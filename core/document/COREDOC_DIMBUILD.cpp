// The dimension builders: the feature nearest a tap, a dimension between two taps, along one
// feature and along a route through the network, and whether an equal dimension stands
// already. They insert the vertices their references attach to, outside any operation or
// undo step, and only once every check has passed.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/GRAF.h"
#include "core/document/SELECTN.h"
#include "core/objects/DIM.h"
#include "core/objects/DIM_NET.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/OBJKEY.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

namespace {

// The square searched for a dimension equal to a new one, centred on its start.
constexpr double DUPLICATE_SEARCH_SIDE = 200.0;

// Point, key and vertex all equal.
bool SameReference(const clsFeaturePointRef& a, const clsFeaturePointRef& b) {
    return a.GetPoint() == b.GetPoint() && a.GetKey() == b.GetKey() && a.GetVertexIndex() == b.GetVertexIndex();
}

// A 1 x 1 rectangle centred on the point.
Rectangle UnitSquareAt(const clsDPoint& point) { return Rectangle(point.x - 0.5, point.y - 0.5, 1.0, 1.0); }

// The edit check of a vertex to go in at the feature's point nearest p, over one unit round it.
bool MayInsertVertexNear(clsCoreDoc* doc, clsDrawnObject* object, const clsDPoint& p) {
    const auto* feature = dynamic_cast<const clsFeature*>(object);
    if (!feature) return false;
    clsDPoint nearest = p;
    if (feature->SegmentNearest(p, &nearest, nullptr, false) < 0) nearest = p;
    return doc->CheckFeatureEditable(object, UnitSquareAt(nearest), false);
}

// Puts a vertex into the feature at its point nearest p (or finds the vertex already there),
// whose point goes to *at. False when the point list refused it.
bool InsertVertexAt(clsDrawnObject* object, const clsDPoint& p, clsDPoint* at) {
    auto* feature = dynamic_cast<clsFeature*>(object);
    if (!feature) return false;
    std::int32_t index = UNASSIGNED_LONG;
    const std::int32_t result = feature->InsertVertexNear(p, at, &index, nullptr, false, false);
    return result == 0 || result == FEATURE_ON_VERTEX;
}

// A reference at the point on the feature (or free), at the first vertex that holds the
// point. The key is set without a lookup: a lookup would take "no vertex" for the last one.
clsFeaturePointRef ReferenceAt(const clsDPoint& point, clsDrawnObject* object) {
    clsFeaturePointRef ref;
    const auto* feature = dynamic_cast<const clsFeature*>(object);
    if (!feature) {
        ref.Set(point, nullptr, UNASSIGNED_LONG);
        return ref;
    }
    ref.Set(point, feature->GetAreaID(), feature->GetID(), UNASSIGNED_LONG);
    feature->IndexOf(&ref, POINT_INDEX_START);
    return ref;
}

}  // namespace

clsDrawnObject* clsCoreDoc::FeatureNearestTap(const clsTap& tap, clsPointPair* nearest) {
    clsFeatureList results;
    clsTapHitQuery query(&results);
    query.SetDocument(this);
    query.SetRect(tap.GetHitRectangle());
    RunQuery(&query, -1);

    const clsSelection* selection = GetActiveSelection();
    const clsDrawnObject* modObject = GetModObject();
    clsDrawnObject* chosen = nullptr;
    bool chosenSelected = false;
    clsPointPair best;
    best.distance = 2 * tap.GetHitWidth();
    for (std::int32_t i = 0; i < results.GetCount(); ++i) {
        clsDrawnObject* object = nullptr;
        results.GetAt(i, &object);
        const auto* feature = dynamic_cast<const clsFeature*>(object);
        if (!feature) continue;
        clsPointPair pair;
        pair.target = tap.GetPoint();
        feature->IndexOfNearest(&pair, UNASSIGNED_LONG);
        if (pair.index == UNASSIGNED_LONG) continue;
        const bool selected = selection && selection->ContainsKey(object->GetID(), object->GetAreaID());
        bool take = false;
        if (selected) {
            // The first selected feature wins over every unselected one; among selected ones
            // the nearest, the modification object keeping its place on a tie.
            const bool modObjectHolds =
                chosen && modObject && chosen->GetKey() == modObject->GetKey() && pair.distance == best.distance;
            take = !chosenSelected || (pair.distance <= best.distance && !modObjectHolds);
        } else {
            take = !chosenSelected && pair.distance <= best.distance;
        }
        if (!take) continue;
        chosen = object;
        chosenSelected = selected;
        best = pair;
    }
    if (chosen && nearest) *nearest = best;
    return chosen;
}

std::unique_ptr<clsDimension> clsCoreDoc::BuildTwoTapDimension(std::int32_t mode) {
    SetErrorStatus(NO_DIMENSION);
    struct TapEnd {
        clsDrawnObject* feature = nullptr;
        clsDPoint point;
        bool atVertex = false;
    };
    TapEnd ends[2];
    for (std::int32_t i = 0; i < 2; ++i) {
        clsTap tap;
        if (m_Taps.GetAt(i, &tap) != 0) return nullptr;
        clsPointPair nearest;
        ends[i].feature = FeatureNearestTap(tap, &nearest);
        ends[i].point = tap.GetPoint();
        if (ends[i].feature && nearest.distance == 0) {
            ends[i].point = nearest.found;
            ends[i].atVertex = true;
        }
    }
    for (const TapEnd& end : ends) {
        if (!end.feature) {
            if (mode & DIM_MODE_FEATURE_REQUIRED) return nullptr;
            continue;
        }
        if (end.atVertex) continue;
        if (!(mode & DIM_MODE_INSERT_VERTICES)) return nullptr;
        if (!MayInsertVertexNear(this, end.feature, end.point)) {
            SetErrorStatus(DOC_REFUSED);
            return nullptr;
        }
    }
    // The reference takes the vertex put in, not the tap, which may lie beside the line.
    for (TapEnd& end : ends)
        if (end.feature && !end.atVertex && !InsertVertexAt(end.feature, end.point, &end.point)) return nullptr;

    // Found again after both insertions: one into the same feature moves the other's index.
    const clsFeaturePointRef newer = ReferenceAt(ends[0].point, ends[0].feature);
    const clsFeaturePointRef older = ReferenceAt(ends[1].point, ends[1].feature);
    if (SameReference(newer, older)) return nullptr;
    auto dimension = std::make_unique<clsDimension>(NextFeatureID(SYSTEM_AREA_ID), older, newer);
    SetErrorStatus(DOC_DONE);
    return dimension;
}

std::unique_ptr<clsDimension> clsCoreDoc::BuildFeatureDimension(const clsGraphRoute& route, std::int32_t mode) {
    SetErrorStatus(NO_DIMENSION);
    if (route.empty() || !route.front() || !route.back()) return nullptr;
    const clsGraphPath& first = *route.front();
    const clsGraphPath& last = *route.back();
    clsDrawnObject* feature = first.GetFeature();
    if (!dynamic_cast<clsFeature*>(feature)) return nullptr;
    clsPathPosition at[3] = {first.GetStartPosition(), first.GetEndPosition(), last.GetEndPosition()};
    clsDPoint points[3] = {first.GetStartPoint(), first.GetEndPoint(), last.GetEndPoint()};
    if (mode & DIM_MODE_TO_FEATURE_END) {
        const clsPartRange part = first.GetPartRange();
        if (part.IsClosed())
            at[2] = at[1];
        else if (at[0] < at[1])
            at[2] = clsPathPosition(part.GetLast(), 0.0);
        else if (at[0] > at[1])
            at[2] = clsPathPosition(part.GetFirst(), 0.0);
        else
            at[2] = at[0];
        feature->GetPoint(part.Normalize(at[2].Floor()), &points[2]);
    }
    for (const clsPathPosition& p : at)
        if (p.HasFraction() && !(mode & DIM_MODE_INSERT_VERTICES)) return nullptr;
    if (at[0].Equal(at[1]) && at[1].Equal(at[2])) return nullptr;
    for (std::int32_t i = 0; i < 3; ++i)
        if (at[i].HasFraction() && !MayInsertVertexNear(this, feature, points[i])) {
            SetErrorStatus(DOC_REFUSED);
            return nullptr;
        }
    // The far end too when it lies between vertices: without a vertex there the reference
    // would hold no vertex and the dimension no path.
    for (std::int32_t i = 0; i < 3; ++i)
        if (at[i].HasFraction() && !InsertVertexAt(feature, points[i], &points[i])) return nullptr;

    const clsFeaturePointRef refs[3] = {ReferenceAt(points[0], feature), ReferenceAt(points[1], feature),
                                        ReferenceAt(points[2], feature)};
    const bool firstTwoEqual = SameReference(refs[0], refs[1]);
    std::int32_t distinct = 3;
    if (firstTwoEqual) --distinct;
    if (SameReference(refs[1], refs[2])) --distinct;
    std::unique_ptr<clsDimension> dimension;
    if (distinct == 3)
        dimension = std::make_unique<clsNetworkDimensionBase>(NextFeatureID(SYSTEM_AREA_ID), refs[0], refs[1], refs[2]);
    else if (distinct == 2)
        dimension = std::make_unique<clsDimension>(NextFeatureID(SYSTEM_AREA_ID), refs[0], firstTwoEqual ? refs[2] : refs[1]);
    if (dimension) SetErrorStatus(DOC_DONE);
    return dimension;
}

void clsCoreDoc::MergeRoutePaths(const clsGraphRoute& route, clsGraphRoute* out) {
    if (!out) return;
    std::unique_ptr<clsGraphPath> current;
    for (const std::unique_ptr<clsGraphPath>& path : route) {
        if (!path) continue;
        if (current) {
            const clsPathPosition end = current->GetEndPosition();
            // A joint inside a segment of the same part is no junction of the network.
            if (path->GetFeature() == current->GetFeature() && path->GetPartRange() == current->GetPartRange() &&
                end.HasFraction() && path->GetStartPosition().Equal(end)) {
                current->SetEndPosition(path->GetEndPosition());
                continue;
            }
            out->push_back(std::move(current));
        }
        current = path->Copy();
    }
    if (current) out->push_back(std::move(current));
}

std::unique_ptr<clsDimension> clsCoreDoc::BuildNetworkDimension(const clsGraphRoute& route, std::int32_t mode) {
    SetErrorStatus(NO_DIMENSION);
    const bool insert = (mode & DIM_MODE_INSERT_VERTICES) != 0;
    clsGraphRoute merged;
    if (!insert) MergeRoutePaths(route, &merged);
    const clsGraphRoute& paths = insert ? route : merged;

    struct Entry {
        clsDrawnObject* feature;
        clsDPoint point;
        bool between;
    };
    // Taken before any vertex goes in: an insertion moves the positions after it.
    std::vector<Entry> entries;
    for (const std::unique_ptr<clsGraphPath>& path : paths) {
        if (!path || !dynamic_cast<clsFeature*>(path->GetFeature())) return nullptr;
        entries.push_back({path->GetFeature(), path->GetStartPoint(), path->GetStartPosition().HasFraction()});
        entries.push_back({path->GetFeature(), path->GetEndPoint(), path->GetEndPosition().HasFraction()});
    }
    if (entries.empty()) return nullptr;
    for (const Entry& entry : entries) {
        if (!entry.between) continue;
        if (!insert) return nullptr;
        if (!MayInsertVertexNear(this, entry.feature, entry.point)) {
            SetErrorStatus(DOC_REFUSED);
            return nullptr;
        }
    }
    // Every end between vertices: where a path ends inside a segment of its feature and the
    // next starts on another feature, the first needs the vertex as much as the second.
    for (Entry& entry : entries)
        if (entry.between && !InsertVertexAt(entry.feature, entry.point, &entry.point)) return nullptr;

    std::vector<clsFeaturePointRef> refs;
    for (const Entry& entry : entries) {
        clsPointPair nearest;
        nearest.target = entry.point;
        static_cast<const clsFeature*>(entry.feature)->IndexOfNearest(&nearest, UNASSIGNED_LONG);
        clsFeaturePointRef ref;
        ref.Set(nearest.found, entry.feature, nearest.index);
        refs.push_back(ref);
    }
    auto dimension = std::make_unique<clsNetworkDimension>(NextFeatureID(SYSTEM_AREA_ID), refs);
    SetErrorStatus(DOC_DONE);
    return dimension;
}

bool clsCoreDoc::DimensionExists(const clsDimension* dimension) {
    if (!dimension) return false;
    const clsFeaturePointRef start = dimension->GetStartRef();
    const clsFeaturePointRef end = dimension->GetEndRef();
    const clsDPoint centre = start.GetPoint();
    clsFeatureList results;
    clsDimensionHitQuery query(&results);
    query.SetDocument(this);
    query.SetRect(Rectangle(centre.x - DUPLICATE_SEARCH_SIDE / 2, centre.y - DUPLICATE_SEARCH_SIDE / 2,
                            DUPLICATE_SEARCH_SIDE, DUPLICATE_SEARCH_SIDE));
    RunQuery(&query, -1);
    for (std::int32_t i = 0; i < results.GetCount(); ++i) {
        clsDrawnObject* object = nullptr;
        results.GetAt(i, &object);
        const auto* other = dynamic_cast<const clsDimension*>(object);
        // One undone and waiting to go is no longer there.
        if (!other || other == dimension || other->IsMarkedDeleted()) continue;
        if (other->GetClassID() != dimension->GetClassID()) continue;
        const clsFeaturePointRef otherStart = other->GetStartRef();
        const clsFeaturePointRef otherEnd = other->GetEndRef();
        if (!SameReference(start, otherStart) && !SameReference(start, otherEnd)) continue;
        if (!SameReference(end, otherEnd) && !SameReference(end, otherStart)) continue;
        if (other->GetMeasurement() == dimension->GetMeasurement()) return true;
    }
    return false;
}
