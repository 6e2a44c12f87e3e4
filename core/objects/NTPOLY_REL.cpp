// The NT polygon's relations with other objects and its region booleans.
#include <cmath>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/CROSSING.h"
#include "core/objects/AREA.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/NTPOLY_internal.h"
#include "core/objects/PREGION.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS_LIST.h"

namespace {

// Run IDs of the boundary test: crossings on the other's line are the ones read.
constexpr std::int32_t RUN_THIS = 1;
constexpr std::int32_t RUN_OTHER = 0;
// Owner tags of the touch sweep.
constexpr std::int32_t OWNER_THIS = 0;
constexpr std::int32_t OWNER_OTHER = 1;
// Bounds further apart than this never touch: ten metres in map units.
constexpr double TOUCH_MARGIN = 10000000.0;

// The object's points, copied out once.
class PointsOf {
public:
    explicit PointsOf(const clsDrawnObject* object) { m_nCount = object->CopyPointsOut(&m_pPoints, &m_nCapacity); }
    ~PointsOf() { FreePointArray(m_pPoints); }
    PointsOf(const PointsOf&) = delete;
    PointsOf& operator=(const PointsOf&) = delete;
    const clsDPoint* Data() const { return m_pPoints; }
    std::int32_t Count() const { return m_pPoints ? m_nCount : 0; }

private:
    clsDPoint* m_pPoints = nullptr;
    std::int32_t m_nCapacity = 0;
    std::int32_t m_nCount = 0;
};

bool IsSymbol(const clsDrawnObject* object) { return object->IsKindOf(CLASSID_SYMBOL); }

const clsNTPolygon* AsNTPolygon(const clsDrawnObject* object) {
    return object && object->IsKindOf(CLASSID_NT_POLYGON) ? static_cast<const clsNTPolygon*>(object) : nullptr;
}

Rectangle BoundsOf(const clsDrawnObject* object) {
    Rectangle r;
    object->GetBounds(&r);
    return r;
}

clsDPoint FirstVertex(const clsDrawnObject* object) {
    clsDPoint p;
    object->GetFirstPoint(&p);
    return p;
}

clsNTPolygon* PieceAt(const clsList* pieces, std::int32_t i) {
    clsFeature* piece = nullptr;
    pieces->GetAt(i, &piece);
    return static_cast<clsNTPolygon*>(piece);
}

// Every point of the run passes the test; false for a run of no points.
template <typename Test>
bool AllPoints(const PointRun& run, Test test) {
    for (std::int32_t k = 0; k < run.count; ++k)
        if (!test(run.points[k])) return false;
    return run.count > 0;
}

// Deletes the pieces and the list.
void DeletePieces(clsList* pieces) {
    if (!pieces) return;
    for (std::int32_t i = 0; i < pieces->GetCount(); ++i) delete PieceAt(pieces, i);
    delete pieces;
}

// Hands the list to the caller, or disposes of it when the caller wants none: pieces the
// document took stay the document's.
void HandOver(clsList* list, clsList** pieces, bool documentOwns) {
    if (pieces) {
        *pieces = list;
    } else if (documentOwns) {
        delete list;
    } else {
        DeletePieces(list);
    }
}

enum class RegionOp { Subtract, Intersect, XOR };

// Subtract, intersect and exclusive or share their course: the largest piece of non-zero
// area becomes this polygon, the others go to the document as new features.
NTPolygonMergeResults RunRegionOperation(clsNTPolygon* polygon, const clsPolyRegion* region, clsList** pieces,
                                         RegionOp op) {
    if (pieces) *pieces = nullptr;
    if (!region) return pmrInvalidOther;
    std::unique_ptr<clsPolyRegion> work(polygon->AsPolyRegion());
    if (!work) return pmrInvalidThis;
    bool done = false;
    std::int32_t code = pboSubtract;
    switch (op) {
    case RegionOp::Subtract: done = work->Subtract(*region); break;
    case RegionOp::Intersect:
        done = work->Intersect(*region);
        code = pboIntersect;
        break;
    case RegionOp::XOR:
        done = work->XOR(*region);
        code = pboXOR;
        break;
    }
    if (!done) return pmrInvalidThis;
    if (work->IsEmpty()) return pmrEmptyResult;
    clsList* list = work->AsFeatures();
    work.reset();
    if (!list) return pmrInvalidThis;
    clsNTPolygon* kept = clsNTPolygon::TakeLargestPiece(list);
    if (!kept) {
        // Nothing of any area is left: the polygon stays as it was.
        DeletePieces(list);
        return pmrEmptyResult;
    }
    polygon->AssignGeometry(kept);
    clsNTPolygon::AddPiecesAsFeatures(list, polygon);
    clsNTPolygonMergeRecord record{polygon, code, list};
    polygon->Notify(NOTIFY_NTPOLYGON_MERGED, &record);
    delete kept;
    HandOver(list, pieces, GetCurrentDoc() != nullptr);
    return pmrIntersection;
}

}  // namespace

// ---- Relations ----

bool clsNTPolygon::ContainsAllPointsOf(const clsDrawnObject* other) const {
    if (!other) return false;
    if (IsSymbol(other)) return ContainsPoint(FirstVertex(other));
    if (!BoundsOf(this).Encloses(BoundsOf(other))) return false;
    const PointsOf points(other);
    if (points.Count() == 0) return false;  // nothing is not held
    for (std::int32_t i = 0; i < points.Count(); ++i)
        if (!ContainsPointMode(points.Data()[i], EDGE_BOUNDARY_INSIDE)) return false;
    return true;
}

bool clsNTPolygon::BoundariesCross(const clsDrawnObject* other) const {
    if (!other || IsSymbol(other)) return false;
    // Closed touching, so that a line lying along an edge of the bounds is still tested.
    if (!BoundsOf(this).Touches(BoundsOf(other))) return false;
    const std::vector<clsDPoint> own = CopyPoints();
    const auto ownRing = [&](std::int32_t r) {
        return RingRunOf(own.data(), static_cast<std::int32_t>(own.size()), m_pRings[r]);
    };
    const clsNTPolygon* otherPolygon = AsNTPolygon(other);
    const PointsOf theirs(other);
    const auto theirRing = [&](std::int32_t r) { return RingRunOf(theirs.Data(), theirs.Count(), otherPolygon->GetRing(r)); };
    const bool thisMarked = GetCount() < other->GetCount();

    clsCrossingFinder finder;
    finder.BeginBatch();
    for (std::int32_t r = 0; r < m_nRingCount; ++r) {
        const PointRun run = ownRing(r);
        finder.AddRing(run.points, run.count, true, thisMarked, RUN_THIS);
    }
    if (otherPolygon) {
        for (std::int32_t r = 0; r < otherPolygon->GetRingCount(); ++r) {
            const PointRun run = theirRing(r);
            finder.AddRing(run.points, run.count, true, !thisMarked, RUN_OTHER);
        }
    } else {
        finder.AddRing(theirs.Data(), theirs.Count(), other->IsClosed(), !thisMarked, RUN_OTHER);
    }
    finder.EndBatch();
    finder.ResolveCrossings(1);

    const clsCrossingRecord* previous = nullptr;
    for (std::int32_t i = 0; i < finder.GetResultCount(); ++i) {
        const clsCrossingRecord& current = finder.GetResult(i);
        if (current.runID != RUN_OTHER) continue;
        // A proper crossing takes the other's line from one side of this boundary to the
        // other: inside this polygon and outside it.
        if (!current.touching) return true;
        if (previous) {
            const double wholePrevious = std::floor(previous->position);
            const double wholeCurrent = std::floor(current.position);
            const bool insideSegment = previous->position != wholePrevious || current.position != wholeCurrent;
            if (insideSegment && wholePrevious != wholeCurrent) return true;
            const clsDPoint middle = previous->point.Interpolate(current.point, 0.5);
            if (ContainsPointMode(middle, EDGE_BOUNDARY_OUTSIDE)) return true;
        }
        previous = &current;
    }

    if (!otherPolygon || m_nRingCount == 0 || otherPolygon->GetRingCount() == 0) return false;
    // No crossing, but one may cover a hole of the other. A hole inside the other counts only
    // when its own exterior is not: every hole of a polygon lying wholly inside another is
    // inside that one too, and the inner polygon is still held.
    const auto insideOther = [&](const clsDPoint& p) { return otherPolygon->ContainsPointBoundaryOutside(p); };
    const auto onOrInOther = [&](const clsDPoint& p) { return otherPolygon->ContainsPointBoundaryInside(p); };
    if (m_nRingCount > 1 && !AllPoints(ownRing(0), onOrInOther)) {
        for (std::int32_t r = 1; r < m_nRingCount; ++r)
            if (AllPoints(ownRing(r), insideOther)) return true;
    }
    const auto insideThis = [&](const clsDPoint& p) { return ContainsPointMode(p, EDGE_BOUNDARY_OUTSIDE); };
    const auto onOrInThis = [&](const clsDPoint& p) { return ContainsPointMode(p, EDGE_BOUNDARY_INSIDE); };
    if (otherPolygon->GetRingCount() > 1 && !AllPoints(theirRing(0), onOrInThis)) {
        for (std::int32_t r = 1; r < otherPolygon->GetRingCount(); ++r)
            if (AllPoints(theirRing(r), insideThis)) return true;
    }
    return false;
}

bool clsNTPolygon::Contains(const clsDrawnObject* other) const {
    return ContainsAllPointsOf(other) && !BoundariesCross(other);
}

bool clsNTPolygon::Intersects(const clsDrawnObject* other) const { return BoundariesCross(other); }

bool clsNTPolygon::ContainsOrIntersects(const clsDrawnObject* other) const {
    if (!other) return false;
    const PointsOf points(other);
    for (std::int32_t i = 0; i < points.Count(); ++i)
        if (ContainsPointMode(points.Data()[i], EDGE_BOUNDARY_OUTSIDE)) return true;
    return ContainsAllPointsOf(other) || BoundariesCross(other);
}

bool clsNTPolygon::Overlaps(const clsDrawnObject* other) const {
    if (!other) return false;
    return ContainsAllPointsOf(other) || BoundariesCross(other) || ContainedBy(other);
}

bool clsNTPolygon::Touches(const clsDrawnObject* other) const {
    if (!other) return false;
    if (IsSymbol(other)) {
        const clsDPoint p = FirstVertex(other);
        return !ContainsPoint(p) && ContainsPointMode(p, EDGE_BOUNDARY_INSIDE);
    }
    Rectangle grown = BoundsOf(this);
    grown.Inflate(TOUCH_MARGIN, TOUCH_MARGIN);
    if (!grown.Overlaps(BoundsOf(other))) return false;
    const std::vector<clsDPoint> own = CopyPoints();
    const PointsOf theirs(other);
    clsCoverageSweep sweep;
    sweep.BeginBatch();
    for (std::int32_t r = 0; r < m_nRingCount; ++r)
        sweep.AddRing(RingRunOf(own.data(), static_cast<std::int32_t>(own.size()), m_pRings[r]), true, true, OWNER_THIS);
    if (const clsNTPolygon* otherPolygon = AsNTPolygon(other)) {
        for (std::int32_t r = 0; r < otherPolygon->GetRingCount(); ++r)
            sweep.AddRing(RingRunOf(theirs.Data(), theirs.Count(), otherPolygon->GetRing(r)), true, false, OWNER_OTHER);
    } else {
        sweep.AddRing(PointRun{const_cast<clsDPoint*>(theirs.Data()), theirs.Count()}, other->IsClosed(), false,
                      OWNER_OTHER);
    }
    sweep.EndBatch();
    sweep.ResolveCrossings(1);
    for (const clsOwnedSegment& result : sweep.GetOwnedResults())
        if (result.owner != OWNER_THIS) return true;
    return false;
}

// ---- Region operations ----

NTPolygonMergeResults clsNTPolygon::Union(clsDrawnObject* other, clsList** pieces) {
    if (pieces) *pieces = nullptr;
    if (!AsNTPolygon(other) || Relationship(other) == REL_DISJOINT) return pmrNoIntersection;
    std::unique_ptr<clsPolyRegion> region(other->AsPolyRegion());
    return UnionRegion(region.get(), pieces);
}

NTPolygonMergeResults clsNTPolygon::Subtract(clsDrawnObject* other, clsList** pieces) {
    if (pieces) *pieces = nullptr;
    if (!AsNTPolygon(other)) return pmrNoIntersection;
    const std::int32_t relation = Relationship(other);
    if (relation == REL_DISJOINT || relation == REL_TOUCHES) return pmrNoIntersection;
    std::unique_ptr<clsPolyRegion> region(other->AsPolyRegion());
    return SubtractRegion(region.get(), pieces);
}

NTPolygonMergeResults clsNTPolygon::Intersect(clsDrawnObject* other, clsList** pieces) {
    if (pieces) *pieces = nullptr;
    if (!AsNTPolygon(other)) return pmrNoIntersection;
    const std::int32_t relation = Relationship(other);
    if (relation == REL_DISJOINT || relation == REL_TOUCHES) return pmrNoIntersection;
    std::unique_ptr<clsPolyRegion> region(other->AsPolyRegion());
    return IntersectRegion(region.get(), pieces);
}

NTPolygonMergeResults clsNTPolygon::XOR(clsDrawnObject* other, clsList** pieces) {
    if (pieces) *pieces = nullptr;
    if (!AsNTPolygon(other) || Relationship(other) == REL_DISJOINT) return pmrNoIntersection;
    std::unique_ptr<clsPolyRegion> region(other->AsPolyRegion());
    return XorRegion(region.get(), pieces);
}

NTPolygonMergeResults clsNTPolygon::UnionRegion(const clsPolyRegion* region, clsList** pieces) {
    if (pieces) *pieces = nullptr;
    if (!region) return pmrInvalidOther;
    std::unique_ptr<clsPolyRegion> work(AsPolyRegion());
    // No rings, or the clipper refused (it reports why): nothing changes.
    if (!work || !work->Union(*region)) return pmrInvalidThis;
    clsList* list = work->AsFeatures();
    work.reset();
    if (!list) return pmrInvalidThis;
    clsNTPolygon* kept = FindPieceWithVertex(list);
    if (!kept) {
        DeletePieces(list);
        return pmrNoIntersection;
    }
    AssignGeometry(kept);
    delete kept;
    clsNTPolygonMergeRecord record{this, pboUnion, nullptr};
    Notify(NOTIFY_NTPOLYGON_MERGED, &record);
    HandOver(list, pieces, false);
    return pmrIntersection;
}

NTPolygonMergeResults clsNTPolygon::SubtractRegion(const clsPolyRegion* region, clsList** pieces) {
    return RunRegionOperation(this, region, pieces, RegionOp::Subtract);
}

NTPolygonMergeResults clsNTPolygon::IntersectRegion(const clsPolyRegion* region, clsList** pieces) {
    return RunRegionOperation(this, region, pieces, RegionOp::Intersect);
}

NTPolygonMergeResults clsNTPolygon::XorRegion(const clsPolyRegion* region, clsList** pieces) {
    return RunRegionOperation(this, region, pieces, RegionOp::XOR);
}

void clsNTPolygon::AddPiecesAsFeatures(clsList* pieces, clsDrawnObject* source) {
    clsCoreDoc* doc = GetCurrentDoc();
    // Without a document the pieces stay in the list, the caller's.
    if (!pieces || !doc) return;
    const std::int32_t area = source ? source->GetAreaID() : UNASSIGNED_LONG;
    for (std::int32_t i = 0; i < pieces->GetCount();) {
        clsNTPolygon* piece = PieceAt(pieces, i);
        if (doc->AssignFeatureUndoable(piece, area, UNDO_CREATE_FEATURE, 0) == DOC_DONE) {
            ++i;
            continue;
        }
        pieces->RemoveAt(i);
        // A refused piece the document keeps as pending is its own to delete.
        if (!doc->IsPending(piece) && !doc->HoldsFeature(piece)) delete piece;
    }
}

clsNTPolygon* clsNTPolygon::FindPieceWithVertex(clsList* pieces) const {
    if (!pieces || GetCount() == 0) return nullptr;
    const clsDPoint first = FirstVertex(this);
    for (std::int32_t i = 0; i < pieces->GetCount(); ++i) {
        clsNTPolygon* piece = PieceAt(pieces, i);
        if (piece->OccurancesOf(first) > 0 || piece->ContainsPointBoundaryInside(first)) {
            pieces->RemoveAt(i);
            return piece;
        }
    }
    return nullptr;
}

clsNTPolygon* clsNTPolygon::TakeLargestPiece(clsList* pieces) {
    if (!pieces) return nullptr;
    std::int32_t best = -1;
    double bestArea = 0.0;
    for (std::int32_t i = 0; i < pieces->GetCount();) {
        clsNTPolygon* piece = PieceAt(pieces, i);
        const double area = piece->Area(0);
        if (area == 0.0) {
            pieces->RemoveAt(i);
            delete piece;
            continue;
        }
        if (best < 0 || area > bestArea) {
            best = i;
            bestArea = area;
        }
        ++i;
    }
    if (best < 0) return nullptr;
    clsNTPolygon* largest = PieceAt(pieces, best);
    pieces->RemoveAt(best);
    return largest;
}
