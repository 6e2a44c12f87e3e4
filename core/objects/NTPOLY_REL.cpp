// The NT polygon's relations with other objects and its region booleans.
#include <cmath>
#include <limits>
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

// ---- Where two boundaries lie against each other ----

// The runs of the boundary test, as the finder gets them: this polygon's rings, then the
// other's rings or its points as one run.
struct Boundary {
    PointRun run;
    bool closed = true;
    // A polygon's ring: its polygon's inside lies on its left (else on its right).
    bool polygonRing = false;
    bool insideOnLeft = false;
};

// What the pieces of each boundary, cut where the two meet, tell. A piece is judged by its
// middle against the other polygon: in its inside, outside it, or on its boundary, where
// the two insides lie on one side of the shared stretch or on either side.
struct Contact {
    bool crossing = false;  // a proper crossing
    bool otherIn = false, otherOut = false;  // pieces of the other's boundary against this
    bool thisIn = false, thisOut = false;    // pieces of this boundary against the other
    bool sameSide = false;
    bool oppositeSides = false;
};

bool InteriorsMeet(const Contact& c) { return c.crossing || c.otherIn || c.thisIn || c.sameSide; }

// This polygon holds the other (every point of it), and their insides meet. A line is held
// when none of it lies outside and some of it inside: one along the boundary only touches.
bool HoldsOther(const Contact& c, bool otherIsPolygon) {
    if (c.crossing || c.otherOut) return false;
    if (!otherIsPolygon) return c.otherIn;
    return !c.oppositeSides && !c.thisIn && InteriorsMeet(c);
}

bool HeldByOther(const Contact& c) {
    return !c.crossing && !c.thisOut && !c.oppositeSides && !c.otherIn && InteriorsMeet(c);
}

Boundary RingBoundary(const PointRun& run, std::int32_t ring) {
    // An exterior taken counter-clockwise, or a hole taken clockwise, has the inside on its left.
    const bool counterClockwise = run.count > 0 && !IsRingClockwise(&run);
    return Boundary{run, true, true, (ring == 0) == counterClockwise};
}

// The point at a position along the run (segment index + fraction), beyond the last point
// round again for a closed run.
clsDPoint PointAt(const PointRun& run, double position) {
    const std::int32_t n = run.count;
    const double whole = std::floor(position);
    const double f = position - whole;
    const std::int32_t k = static_cast<std::int32_t>(whole) % n;
    const clsDPoint& a = run.points[k];
    if (f == 0.0) return a;
    const clsDPoint& b = run.points[(k + 1) % n];
    return clsDPoint(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, UNASSIGNED_DOUBLE, a.Precision());
}

// Direction of the run's segment from point k, passing on to the next segment of some length.
bool DirectionFrom(const Boundary& b, std::int32_t k, double* dx, double* dy) {
    const std::int32_t n = b.run.count;
    for (std::int32_t step = 0; step < n; ++step) {
        const std::int32_t i = (k + step) % n;
        if (!b.closed && i == n - 1) continue;
        const clsDPoint& p = b.run.points[i];
        const clsDPoint& q = b.run.points[(i + 1) % n];
        if (p.x != q.x || p.y != q.y) {
            *dx = q.x - p.x;
            *dy = q.y - p.y;
            return true;
        }
    }
    return false;
}

// Distance from p to the segment a-b, its ends included, relative to a.
double SegmentDistance(const clsDPoint& p, const clsDPoint& a, const clsDPoint& b) {
    const double ex = b.x - a.x, ey = b.y - a.y, dx = p.x - a.x, dy = p.y - a.y;
    const double length2 = ex * ex + ey * ey;
    const double along = dx * ex + dy * ey;
    if (along <= 0.0 || length2 == 0.0) return std::sqrt(dx * dx + dy * dy);
    if (along >= length2) return std::sqrt((p.x - b.x) * (p.x - b.x) + (p.y - b.y) * (p.y - b.y));
    return std::fabs(dx * ey - dy * ex) / std::sqrt(length2);
}

// The judging polygon's segment nearest a point on its boundary.
struct NearestSegment {
    const Boundary* ring = nullptr;
    std::int32_t segment = -1;
    double distance = std::numeric_limits<double>::infinity();

    void Offer(const Boundary& b, std::int32_t k, const clsDPoint& p) {
        const std::int32_t n = b.run.count;
        if (n < 2 || k < 0) return;
        k %= n;
        const double d = SegmentDistance(p, b.run.points[k], b.run.points[(k + 1) % n]);
        if (d < distance) {
            ring = &b;
            segment = k;
            distance = d;
        }
    }
};

// Whether the two insides lie on one side of a shared stretch, from the piece's direction
// at its middle and the judge's segment there. The records at the piece's ends name the
// judge's segments they lie on; only when none of those is at the middle are all searched.
bool InsidesOnOneSide(const Boundary& piece, double middle, const clsDPoint& at,
                      const std::vector<const clsSweepSegment*>& ends, const std::vector<Boundary>& runs,
                      std::int32_t judgeFirst, std::int32_t judgeEnd) {
    double px = 0, py = 0;
    if (!DirectionFrom(piece, static_cast<std::int32_t>(std::floor(middle)) % piece.run.count, &px, &py))
        return false;
    NearestSegment nearest;
    for (const clsSweepSegment* r : ends) {
        const std::int32_t other = r->otherPolyline - 1;  // polylines are numbered from 1
        if (other < judgeFirst || other >= judgeEnd) continue;
        const Boundary& ring = runs[static_cast<std::size_t>(other)];
        const auto k = static_cast<std::int32_t>(std::floor(r->otherPosition));
        nearest.Offer(ring, k, at);
        // At a vertex the stretch may run along the segment that ends there.
        if (r->otherPosition == k) nearest.Offer(ring, k - 1 + ring.run.count, at);
    }
    if (!(nearest.distance < at.GetPrecisionStep())) {
        for (std::int32_t j = judgeFirst; j < judgeEnd; ++j)
            for (std::int32_t k = 0; k < runs[static_cast<std::size_t>(j)].run.count; ++k)
                nearest.Offer(runs[static_cast<std::size_t>(j)], k, at);
    }
    if (!nearest.ring) return false;
    double jx = 0, jy = 0;
    if (!DirectionFrom(*nearest.ring, nearest.segment, &jx, &jy)) return false;
    // The insides' normals point the same way when both lie left (or both right) of
    // directions that agree.
    const double along = px * jx + py * jy;
    return piece.insideOnLeft == nearest.ring->insideOnLeft ? along > 0.0 : along < 0.0;
}

// Cuts run i where the records lie on it and judges each piece's middle against the judge
// polygon (runs judgeFirst .. judgeEnd - 1 are its rings). otherSide: run i is the other's.
void JudgePieces(const std::vector<Boundary>& runs, std::int32_t i,
                 const std::vector<const clsSweepSegment*>& records, const clsNTPolygon& judge,
                 std::int32_t judgeFirst, std::int32_t judgeEnd, bool otherSide, Contact& contact) {
    const Boundary& b = runs[static_cast<std::size_t>(i)];
    const std::int32_t n = b.run.count;
    if (n <= 0) return;
    // The pieces run between consecutive records; a closed run's last piece runs round to its
    // first record, an open run's first and last pieces to its ends.
    struct Piece {
        double from, to;
        std::int32_t start, end;  // indexes of the records at its ends, -1 at a run's end
    };
    std::vector<Piece> pieces;
    const double length = b.closed ? n : n - 1;
    const auto k = static_cast<std::int32_t>(records.size());
    const auto at = [&](std::int32_t r) { return records[static_cast<std::size_t>(r)]->position; };
    if (k == 0) {
        pieces.push_back({0.0, length, -1, -1});
    } else {
        if (!b.closed) pieces.push_back({0.0, at(0), -1, 0});
        for (std::int32_t r = 0; r + 1 < k; ++r) pieces.push_back({at(r), at(r + 1), r, r + 1});
        if (b.closed) pieces.push_back({at(k - 1), at(0) + n, k - 1, 0});
        else pieces.push_back({at(k - 1), length, k - 1, -1});
    }
    std::vector<const clsSweepSegment*> ends;
    for (const Piece& piece : pieces) {
        // A piece of no length, unless the run is a single point.
        if (!(piece.to > piece.from) && length > 0) continue;
        const double middle = (piece.from + piece.to) / 2;
        const clsDPoint point = PointAt(b.run, middle);
        bool& in = otherSide ? contact.otherIn : contact.thisIn;
        bool& out = otherSide ? contact.otherOut : contact.thisOut;
        if (judge.ContainsPointMode(point, EDGE_BOUNDARY_OUTSIDE)) {
            in = true;
        } else if (!judge.ContainsPointMode(point, EDGE_BOUNDARY_INSIDE)) {
            out = true;
        } else if (b.polygonRing) {
            // Every record at either end: where both boundaries meet at a vertex there are several.
            ends.clear();
            for (std::int32_t r = piece.start; r >= 0 && at(r) == at(piece.start); r = r > 0 ? r - 1 : -1)
                ends.push_back(records[static_cast<std::size_t>(r)]);
            for (std::int32_t r = piece.end; r >= 0 && r < k && at(r) == at(piece.end); ++r)
                ends.push_back(records[static_cast<std::size_t>(r)]);
            const bool same = InsidesOnOneSide(b, middle, point, ends, runs, judgeFirst, judgeEnd);
            (same ? contact.sameSide : contact.oppositeSides) = true;
        }
    }
}

// Cuts both boundaries where they meet and judges the pieces: the other's against this
// polygon and, when the other is an NT polygon, this polygon's against the other. Stops at
// the first proper crossing, which settles every relation.
Contact GatherContact(const clsNTPolygon& self, const clsDrawnObject* other) {
    Contact contact;
    const PointsOf own(&self);
    const PointsOf theirs(other);
    const clsNTPolygon* otherPolygon = AsNTPolygon(other);
    std::vector<Boundary> runs;
    for (std::int32_t r = 0; r < self.GetRingCount(); ++r)
        runs.push_back(RingBoundary(RingRunOf(own.Data(), own.Count(), self.GetRing(r)), r));
    const auto thisRuns = static_cast<std::int32_t>(runs.size());
    if (otherPolygon) {
        for (std::int32_t r = 0; r < otherPolygon->GetRingCount(); ++r)
            runs.push_back(RingBoundary(RingRunOf(theirs.Data(), theirs.Count(), otherPolygon->GetRing(r)), r));
    } else {
        runs.push_back(Boundary{PointRun{const_cast<clsDPoint*>(theirs.Data()), theirs.Count()}, other->IsClosed()});
    }
    const auto allRuns = static_cast<std::int32_t>(runs.size());
    const bool thisMarked = self.GetCount() < other->GetCount();

    // Parallel edges meet where they run together; the rings of one side never meet.
    clsCrossingFinder finder(CompareAlongRuns);
    finder.SetTestParallel(true);
    finder.SetActiveMeetEachOther(false);
    finder.BeginBatch();
    for (std::int32_t i = 0; i < allRuns; ++i) {
        const Boundary& b = runs[static_cast<std::size_t>(i)];
        const bool own = i < thisRuns;
        finder.AddPolyline(b.run.points, b.run.count, 0, b.closed, own ? thisMarked : !thisMarked,
                           own ? RUN_THIS : RUN_OTHER);
    }
    finder.EndBatch();
    finder.ResolveCrossings(true);

    // The records of each run, in the finder's order: along the run.
    std::vector<std::vector<const clsSweepSegment*>> onRun(static_cast<std::size_t>(allRuns));
    for (std::int32_t i = 0; i < finder.GetCrossingCount(); ++i) {
        const clsSweepSegment& record = finder.GetCrossing(i);
        if (!record.touching) {
            contact.crossing = true;
            return contact;
        }
        const std::int32_t run = record.polyline - 1;
        if (run >= 0 && run < allRuns) onRun[static_cast<std::size_t>(run)].push_back(&record);
    }
    for (std::int32_t i = thisRuns; i < allRuns; ++i)
        JudgePieces(runs, i, onRun[static_cast<std::size_t>(i)], self, 0, thisRuns, true, contact);
    if (otherPolygon) {
        for (std::int32_t i = 0; i < thisRuns; ++i)
            JudgePieces(runs, i, onRun[static_cast<std::size_t>(i)], *otherPolygon, thisRuns, allRuns, false, contact);
    }
    return contact;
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
    const Contact contact = GatherContact(*this, other);
    if (contact.crossing) return true;
    if (!AsNTPolygon(other)) return contact.otherIn && contact.otherOut;
    return InteriorsMeet(contact) && !HoldsOther(contact, true) && !HeldByOther(contact);
}

bool clsNTPolygon::Contains(const clsDrawnObject* other) const {
    if (!ContainsAllPointsOf(other)) return false;
    if (IsSymbol(other)) return true;
    return HoldsOther(GatherContact(*this, other), AsNTPolygon(other) != nullptr);
}

bool clsNTPolygon::Intersects(const clsDrawnObject* other) const { return BoundariesCross(other); }

bool clsNTPolygon::ContainsOrIntersects(const clsDrawnObject* other) const {
    if (!other) return false;
    const PointsOf points(other);
    for (std::int32_t i = 0; i < points.Count(); ++i)
        if (ContainsPointMode(points.Data()[i], EDGE_BOUNDARY_OUTSIDE)) return true;
    return Contains(other) || BoundariesCross(other);
}

bool clsNTPolygon::Overlaps(const clsDrawnObject* other) const {
    if (!other) return false;
    return Contains(other) || BoundariesCross(other) || ContainedBy(other);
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
    sweep.ResolveCrossings();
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
    for (std::int32_t i = 0; i < pieces->GetCount();) {
        clsNTPolygon* piece = PieceAt(pieces, i);
        if (doc->AssignFeatureUndoable(piece, source, UNDO_CREATE_FEATURE, 0) == DOC_DONE) {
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
