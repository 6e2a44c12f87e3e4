// Deleting the part of a line between two points, between two vertex indexes, and under taps:
// an end stretch shortens an open line, a middle one cuts it in two, a closed line opens.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_internal.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "orbel/BASEKITS.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/GEORECT_ARC.h"

namespace {

// Where a point would go on the line: the rounded foot on its nearest segment, the index of
// the vertex it equals or the one it would take, and which of the two. Index -1: no segment.
struct clsPlacedPoint {
    clsDPoint point;
    std::int32_t index = -1;
    bool onVertex = false;
};

clsPlacedPoint PlaceOnLine(clsFeature* line, const clsDPoint& p) {
    clsPlacedPoint placed;
    placed.onVertex = line->InsertVertexNear(p, &placed.point, &placed.index, nullptr, false, true) == FEATURE_ON_VERTEX;
    return placed;
}

// What the deletion touches, for the edit check: the two places and the vertices between
// them, counted before anything is inserted.
Rectangle AffectedByDeletion(const clsFeature* line, const clsPlacedPoint& a, const clsPlacedPoint& b) {
    std::int32_t ia = a.index;
    std::int32_t ib = b.index;
    // A place still to be inserted takes the index of the vertex after it; that vertex stays.
    const bool lowerA = !a.onVertex && ib < ia;
    const bool lowerB = !b.onVertex && ib > ia;
    if (lowerA) --ia;
    if (lowerB) --ib;
    std::vector<clsDPoint> corners = {a.point, b.point};
    if (ia != ib) {
        // A closed line's range wraps past its last vertex.
        const bool forward = line->IsClosed() || ib > ia;
        Rectangle between;
        line->GetRangeBounds(&between, forward ? ia : ib, forward ? ib : ia);
        corners.push_back(between.BottomLeft());
        corners.push_back(between.TopRight());
    }
    // The box of the points, not a union of rectangles: a union drops an empty one at the origin.
    return Rectangle(corners.data(), static_cast<std::int32_t>(corners.size()));
}

void AddIndexes(std::vector<std::int32_t>* words, std::int32_t from, std::int32_t to) {
    for (std::int32_t k = from; k <= to; ++k) words->push_back(k);
}

// An empty range removes nothing, and then the line need not tell of a change.
void RemoveRange(clsDrawnObject* line, std::int32_t from, std::int32_t to) {
    if (from <= to) line->RemovePoints(from, to);
}

// The host's say on the vertices about to go (area ID, ID, then their indexes); a list of no
// vertex is accepted unasked.
bool HostAllowsRemoval(clsCoreDoc* doc, const std::vector<std::int32_t>& words) {
    if (words.size() <= 2) return true;
    // The host's edits of the words change nothing here: only its answer counts.
    std::vector<std::int32_t> asked = words;
    clsValidationRequest request{VALIDATE_DELETE_PART, nullptr, &asked};
    doc->Notify(NOTIFY_DOCUMENT_REQUEST, &request);
    return request.operation != 0;
}

// Where the point lies along the line: k on vertex k, else its nearest segment s and the
// fraction of that segment up to its foot.
double PositionAlong(const clsDrawnObject* feature, const clsDPoint& point) {
    const auto* line = dynamic_cast<const clsFeature*>(feature);
    if (!line) return 0;
    const std::int32_t k = coredtap::FirstVertexAt(line, point);
    if (k >= 0) return k;
    clsDPoint foot;
    const std::int32_t s = line->SegmentNearest(point, &foot, nullptr, false);
    if (s < 0) return 0;
    const std::int32_t c = line->GetCount();
    clsDPoint from, to;
    line->GetVertex(s, &from);
    line->GetVertex((s + 1) % c, &to);
    const double length = from.Distance(to);
    return length > 0 ? s + from.Distance(foot) / length : s;
}

// How well the line fits the taps: one, and one more for each of the two newest taps on one of
// its vertices.
std::int32_t CandidateScore(const clsDrawnObject* feature, const clsDPoint& tap0, const clsDPoint& tap1) {
    const auto* line = dynamic_cast<const clsFeature*>(feature);
    if (!line) return 0;
    return 1 + (coredtap::FirstVertexAt(line, tap0) >= 0 ? 1 : 0) + (coredtap::FirstVertexAt(line, tap1) >= 0 ? 1 : 0);
}

}  // namespace

std::int32_t clsCoreDoc::DeletePart(const clsDPoint& a, const clsDPoint& b, clsDrawnObject* feature,
                                    clsDrawnObject** made) {
    if (made) *made = nullptr;
    auto* line = feature && feature->GetClassID() == CLASSID_POLYLINE ? dynamic_cast<clsFeature*>(feature) : nullptr;
    if (!line) return DOC_FAILED;
    const clsPlacedPoint placedA = PlaceOnLine(line, a);
    const clsPlacedPoint placedB = PlaceOnLine(line, b);
    // Two points that land on one place mark no stretch.
    if (placedA.index < 0 || placedB.index < 0 || placedA.point == placedB.point) return DOC_FAILED;
    const bool closed = line->IsClosed();
    const std::int32_t count = line->GetCount();
    if (!closed && placedA.onVertex && placedB.onVertex &&
        std::min(placedA.index, placedB.index) == 0 && std::max(placedA.index, placedB.index) == count - 1)
        return DOC_FAILED;
    if (!CheckFeatureEditable(line, AffectedByDeletion(line, placedA, placedB), false)) return DOC_REFUSED;
    std::vector<std::int32_t> words = {line->GetAreaID(), line->GetID()};

    BeginOperation(OPERATION_DELETE_PART);
    const bool joined = m_pUndo->IsTransactionOpen();
    m_pUndo->Begin(UNDO_DELETE_PART);
    const std::int32_t mark = m_pUndo->GetOpenMark();
    m_pUndo->Add(new clsFeatureChangeUndo(this, line, 1));
    AddToChangedFeatures(line);
    line->Notify(NOTIFY_GEOMETRY_CHANGING, line);
    // Whatever fails from here takes the step back, the inserted vertices and a piece with it.
    const auto fail = [&]() {
        coredtap::TakeBack(*m_pUndo, joined, mark);
        EndOperation();
        return DOC_FAILED;
    };

    clsDPoint atA, atB;
    if (line->InsertVertexNear(a, &atA, nullptr, nullptr, false, false) == FEATURE_NOT_INSERTED ||
        line->InsertVertexNear(b, &atB, nullptr, nullptr, false, false) == FEATURE_NOT_INSERTED)
        return fail();
    std::int32_t ja = coredtap::FirstVertexAt(line, atA);
    std::int32_t jb = coredtap::FirstVertexAt(line, atB);
    if (ja < 0 || jb < 0 || ja == jb) return fail();
    const std::int32_t c = line->GetCount();
    clsDrawnObject* piece = nullptr;
    if (closed) {
        if (ja > jb) {
            AddIndexes(&words, ja + 1, c - 1);
            AddIndexes(&words, 0, jb - 1);
            if (!HostAllowsRemoval(this, words)) return fail();
            RemoveRange(line, ja + 1, c - 1);
            RemoveRange(line, 0, jb - 1);
        } else {
            // B's vertex first; A's now sits at ja - jb + c, and what follows it goes.
            line->RotatePoints(-jb);
            const std::int32_t from = ja - jb + c + 1;
            AddIndexes(&words, from, c - 1);
            if (!HostAllowsRemoval(this, words)) return fail();
            RemoveRange(line, from, c - 1);
        }
        // The line now runs from B forward to A.
        line->SetClosed(false);
    } else {
        if (ja > jb) std::swap(ja, jb);
        if (ja == 0) {
            AddIndexes(&words, 0, jb - 1);
            if (!HostAllowsRemoval(this, words)) return fail();
            RemoveRange(line, 0, jb - 1);
        } else if (jb == c - 1) {
            AddIndexes(&words, ja + 1, jb);
            if (!HostAllowsRemoval(this, words)) return fail();
            RemoveRange(line, ja + 1, jb);
        } else {
            AddIndexes(&words, ja + 1, jb - 1);
            if (!HostAllowsRemoval(this, words)) return fail();
            piece = coredtap::AddPieceOf(this, line);
            if (!piece) {
                // Without its far piece the line must not be cut: it stays as it was.
                CORE_REPORT(CORE_ERROR, "Unexpected failure to add new feature.");
                return fail();
            }
            RemoveRange(line, ja + 1, c - 1);
            RemoveRange(piece, 0, jb - 1);
        }
    }
    if (line->GetCount() < 2) {
        CORE_REPORT(CORE_ERROR, "DeletePart: Created zero or 1 point feature!!");
        return fail();
    }
    m_pUndo->End();
    EndOperation();
    if (made) *made = piece;
    return DOC_DONE;
}

clsDrawnObject* clsCoreDoc::DeleteBetweenIndices(std::int32_t i, std::int32_t j, clsDrawnObject* feature) {
    if (!feature || feature->GetClassID() != CLASSID_POLYLINE) return nullptr;
    const std::int32_t c = feature->GetCount();
    if (i < 0 || j < 0 || i >= c || j >= c || i == j || (i == 0 && j == c - 1)) return nullptr;

    const bool joined = m_pUndo->IsTransactionOpen();
    m_pUndo->Begin(UNDO_DELETE_PART);
    const std::int32_t mark = m_pUndo->GetOpenMark();
    m_pUndo->Add(new clsFeatureChangeUndo(this, feature, 1));
    feature->Notify(NOTIFY_GEOMETRY_CHANGING, feature);
    if (i > j) std::swap(i, j);
    clsDrawnObject* piece = nullptr;
    if (i == 0) {
        RemoveRange(feature, 0, j - 1);
    } else if (j == c - 1) {
        RemoveRange(feature, i + 1, j);
    } else {
        piece = coredtap::AddPieceOf(this, feature);
        if (!piece) {
            coredtap::TakeBack(*m_pUndo, joined, mark);
            return nullptr;
        }
        RemoveRange(feature, i + 1, c - 1);
        RemoveRange(piece, 0, j - 1);
    }
    if (feature->GetCount() < 2) {
        coredtap::TakeBack(*m_pUndo, joined, mark);
        return nullptr;
    }
    m_pUndo->End();
    return piece;
}

clsDrawnObject* clsCoreDoc::DeleteBetweenIndices(std::int32_t areaID, std::int32_t id, std::int32_t i,
                                                 std::int32_t j) {
    return DeleteBetweenIndices(i, j, TryFindFeature(id, areaID, nullptr));
}

std::int32_t clsCoreDoc::TapsDeletePart(clsDrawnObject* feature, clsDrawnObject** made) {
    if (made) *made = nullptr;
    const std::int32_t taps = TapCount();
    if (taps < 2) return CAPTURE_TOO_FEW;
    const std::int32_t t = taps > 2 ? 3 : 2;
    // Tap 0 is the last tapped; with three, tap 1 is the middle one and tap 2 the first.
    const clsDPoint last = TapsRetrieve(0);
    const clsDPoint middle = TapsRetrieve(1);
    const clsDPoint first = TapsRetrieve(t - 1);

    clsDrawnObject* line = feature;
    if (!line) {
        clsFeatureList found[3];
        for (std::int32_t k = 0; k < t; ++k) {
            clsTapHitQuery query(&found[k]);
            coredtap::FindLinesUnderTap(this, &query, k);
            if (found[k].GetCount() == 0) return LINE_NOT_FOUND;
        }
        // In key order; a better score wins, an equal best one makes the choice ambiguous.
        std::int32_t best = 0;
        std::int32_t atBest = 0;
        clsDrawnObject* candidate = nullptr;
        for (std::int32_t i = 0; found[0].GetAt(i, &candidate) == 0; ++i) {
            if (!candidate || !found[1].ContainsKey(candidate->GetID(), candidate->GetAreaID())) continue;
            if (t == 3 && !found[2].ContainsKey(candidate->GetID(), candidate->GetAreaID())) continue;
            const std::int32_t score = CandidateScore(candidate, last, middle);
            if (score > best) {
                best = score;
                atBest = 1;
                line = candidate;
            } else if (score == best) {
                ++atBest;
            }
        }
        if (!line || atBest != 1) return LINE_NOT_FOUND;
    }

    if (t == 2) {
        if (last == middle) return TapsSplit(1, made);
        return DeletePart(first, last, line, made);
    }
    if (first == middle && middle == last) return TapsSplit(1, made);
    if (first == middle) return DeletePart(middle, last, line, made);
    if (first == last) return DeletePart(first, middle, line, made);
    if (middle == last) return DeletePart(first, last, line, made);
    // On a closed line the stretch that goes is the one that holds the middle tap.
    const double c = line->GetCount();
    const double pLast = PositionAlong(line, last);
    const double pFirst = PositionAlong(line, first);
    const double pMiddle = PositionAlong(line, middle);
    if (ValueInPeriodicRange(pLast, pFirst, pMiddle, c, 0) == 1) return DeletePart(last, first, line, made);
    return DeletePart(first, last, line, made);
}

clsDrawnObject* clsCoreDoc::TapsDeletePart2(std::int32_t areaID, std::int32_t id) {
    clsDrawnObject* feature = TryFindFeature(id, areaID, nullptr);
    if (!feature || !feature->IsKindOf(CLASSID_FEATURE)) return nullptr;
    clsDrawnObject* made = nullptr;
    TapsDeletePart(feature, &made);
    return made;
}
