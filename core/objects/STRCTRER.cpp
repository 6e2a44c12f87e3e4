/*
 * Cuts lines and polygons where they cross, and splits a polygon in two along a drawn line.
 * Structure numbers the features by key, feeds their points to the crossing finder that the class
 * derives from, and hands each feature's crossings to Rebuild. There polygons gain vertices,
 * closed lines are opened at a crossing, and open lines lose short ends before SplitOpen makes
 * separate features of them. SplitPolygonWithLine works without the class: it collects the line's
 * crossings with the rings, checks their pattern and builds both boundaries before it changes
 * anything. Both paths edit inside an undo transaction, so a refusal can be taken back.
 */
#include "core/objects/STRCTRER.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PREGION.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/LINE.h"

namespace {

bool IsPolygon(const clsDrawnObject* object) { return object->IsKindOf(CLASSID_NT_POLYGON); }

// Copies the points out, so callers can go on reading the old shape while they edit the object. A
// negative count gives an empty list, and a short read from GetPoints shortens the list to what
// was delivered.
std::vector<clsDPoint> PointsOf(const clsDrawnObject* object) {
    const std::int32_t n = object->GetCount();
    std::vector<clsDPoint> points(static_cast<std::size_t>(std::max(n, 0)));
    if (n > 0) points.resize(static_cast<std::size_t>(std::clamp(object->GetPoints(points.data(), 0, n), 0, n)));
    return points;
}

// The result of GetPoint is not looked at, so the caller must pass an index that exists.
clsDPoint PointAt(const clsDrawnObject* object, std::int32_t index) {
    clsDPoint p;
    object->GetPoint(index, &p);
    return p;
}

// Rounds down for negative positions too: -0.05 gives -1, where a plain cast would give 0.
// SideBoundary relies on this for a line whose start stops short of the ring.
std::int32_t Floor(double position) { return static_cast<std::int32_t>(std::floor(position)); }

// Crossings sorted by owning feature (run ID: the items are numbered in key order), then
// ring, then position along it.
bool CompareByOwner(const clsSweepSegment& a, const clsSweepSegment& b) {
    // The owner must be compared first: Structure takes each item's crossings as one unbroken
    // stretch of the sorted list.
    if (a.owner != b.owner) return a.owner < b.owner;
    return CompareAlongRuns(a, b);
}

}  // namespace

clsStructurer::clsStructurer(clsCoreDoc* doc, double cleanTolerance)
    : clsCrossingFinder(CompareByOwner), m_pDoc(doc), m_dCleanTolerance(cleanTolerance), m_Question(4, 0) {
    // New features (active) meet one another, themselves and the existing ones; lines that
    // run together are cut where they part.
    SetCheckSelfCrossings(true);
    SetTestParallel(true);
}

clsStructurer::~clsStructurer() = default;

bool clsStructurer::Takes(const clsDrawnObject* object) {
    return object && (object->IsKindOf(CLASSID_POLYLINE) || IsPolygon(object));
}

std::int32_t clsStructurer::Classify(const clsSweepEvent& a, const clsSweepEvent& b) {
    // The pair is asked about in the order its segments were added, whichever the sweep
    // meets first.
    if (b.segmentNumber < a.segmentNumber) {
        // Decide answers for (b, a), so its two low bits trade places to fit (a, b): 1 becomes 2,
        // 2 becomes 1, and 0 and 3 stay as they are.
        const std::int32_t d = Decide(b.owner, a.owner);
        return ((d & 1) << 1) | ((d & 2) >> 1);
    }
    return Decide(a.owner, b.owner);
}

// Puts each pair of features to the document once and remembers the answer, however many times the
// two cross. The owners are ranks into m_Items, so that table must be filled before crossings are
// resolved.
std::int32_t clsStructurer::Decide(std::int32_t firstOwner, std::int32_t secondOwner) {
    const clsDrawnObject* a = m_Items[static_cast<std::size_t>(firstOwner)];
    const clsDrawnObject* b = m_Items[static_cast<std::size_t>(secondOwner)];
    auto found = m_Answers.find({a, b});
    if (found != m_Answers.end()) return StructureDecision(found->second);
    // The pair may have been asked about the other way round; its stored answer is then turned
    // about instead of asking again.
    found = m_Answers.find({b, a});
    if (found != m_Answers.end()) return StructureDecision(SwapPairAnswer(found->second));

    m_Question = {a->GetAreaID(), a->GetID(), b->GetAreaID(), b->GetID()};
    // Splitting both is the preset answer; it stands when there is no document or when the
    // notification leaves the operation alone.
    clsDocumentRequest ask{STRUCTURE_SPLIT_BOTH, nullptr, &m_Question};
    if (m_pDoc) m_pDoc->Notify(NOTIFY_DOCUMENT_REQUEST, &ask);
    // The low four bits are kept, and the raw answer is what gets stored; StructureDecision turns
    // it into a decision at each use.
    const auto answer = static_cast<std::uint8_t>(ask.operation & 15);
    m_Answers[{a, b}] = answer;
    return StructureDecision(answer);
}

// Runs in two phases: all crossings are found on the unchanged features, then each feature is
// rebuilt from its own crossings. Positions refer to a feature's own points, so rebuilding one
// does not shift the positions recorded for another.
void clsStructurer::Structure(const std::vector<clsDrawnObject*>& existing,
                              const std::vector<clsDrawnObject*>& features) {
    std::vector<clsDrawnObject*> order;
    std::vector<bool> fresh;
    std::unordered_set<const clsDrawnObject*> seen;
    const std::unordered_set<const clsDrawnObject*> given(features.begin(), features.end());
    auto take = [&](clsDrawnObject* object, bool isNew) {
        // Null, unsupported and repeated objects drop out here; a feature entered twice would be
        // found to run along itself.
        if (!Takes(object) || !seen.insert(object).second) return;
        order.push_back(object);
        fresh.push_back(isNew);
    };
    // An object in both lists counts as new, so it is left out here and taken with the features
    // below.
    for (clsDrawnObject* object : existing)
        if (!given.count(object)) take(object, false);
    const std::size_t firstNew = order.size();
    for (clsDrawnObject* object : features) take(object, true);
    // With no new feature there is nothing to structure, and without a document the edits could be
    // neither recorded nor undone.
    if (order.size() == firstNew || !m_pDoc) return;

    // Run IDs number the items in key order, which the compare function sorts by.
    std::vector<std::size_t> byKey(order.size());
    std::iota(byKey.begin(), byKey.end(), std::size_t{0});
    // Sorts indexes and leaves the order list itself alone, since that order decides how segments
    // are numbered. Features with equal keys keep the order they were given in.
    std::stable_sort(byKey.begin(), byKey.end(), [&](std::size_t x, std::size_t y) {
        const clsDrawnObject* a = order[x];
        const clsDrawnObject* b = order[y];
        if (a->GetAreaID() != b->GetAreaID()) return a->GetAreaID() < b->GetAreaID();
        return a->GetID() < b->GetID();
    });
    // The inverse of byKey, from place in order to run ID. IDs 7, 3, 5 in one area give byKey 1,
    // 2, 0 and rank 2, 0, 1, so m_Items holds 3, 5, 7.
    std::vector<std::int32_t> rank(order.size());
    m_Items.assign(order.size(), nullptr);
    for (std::size_t r = 0; r < byKey.size(); ++r) {
        rank[byKey[r]] = static_cast<std::int32_t>(r);
        m_Items[r] = order[byKey[r]];
    }
    m_Runs.clear();

    BeginBatch();
    clsDPoint* buffer = nullptr;
    std::int32_t capacity = 0;
    // Existing features go in before new ones. As Classify asks in the order of segment numbers,
    // the existing feature is the first of a mixed pair.
    for (std::size_t i = 0; i < order.size(); ++i) {
        clsDrawnObject* object = order[i];
        if (IsPolygon(object)) {
            auto* polygon = static_cast<clsNTPolygon*>(object);
            for (std::int32_t r = 0; r < polygon->GetRingCount(); ++r) {
                const std::int32_t n = polygon->GetRingPoints(r, buffer, capacity);
                // An entry is added just when the finder took the polyline, so entry i belongs to
                // polyline number i + 1. Rebuild looks the ring up by that number; an entry for a
                // rejected ring would shift all later ones.
                if (AddPolyline(buffer, n, 0, true, fresh[i], rank[i]) == 0) m_Runs.push_back({rank[i], r});
            }
        } else {
            const std::vector<clsDPoint> points = PointsOf(object);
            if (AddPolyline(points.data(), static_cast<std::int32_t>(points.size()), 0, object->IsClosed(), fresh[i],
                            rank[i]) == 0)
                m_Runs.push_back({rank[i], 0});
        }
    }
    // One buffer serves all the rings and is released once after the last of them.
    clsPointRing::FreePoints(buffer);
    EndBatch();
    // Leaving here is still free of effects, since no transaction has been opened yet.
    if (!ResolveCrossings(true)) return;

    clsUndoManager& undo = m_pDoc->GetUndoManager();
    m_pDoc->BeginOperation(OPERATION_STRUCTURE);
    undo.Begin(UNDO_STRUCTURE);
    // The serial identifies this transaction, so that after a failure the code can tell whether it
    // is still the current one.
    const std::int32_t transaction = undo.GetSerial();
    for (std::int32_t first = 0; first < GetCrossingCount();) {
        // Gathers the crossings of one owner, from first up to but not including end.
        std::int32_t end = first + 1;
        while (end < GetCrossingCount() && GetCrossing(end).owner == GetCrossing(first).owner) ++end;
        if (!Rebuild(GetCrossing(first).owner, first, end - first)) {
            // A refused piece aborts the open transaction, whose records would be dropped
            // without being undone: the edit so far is undone now (unless the document
            // already did), so nothing is left half-done.
            if (undo.GetSerial() == transaction) undo.Undo();
            break;
        }
        first = end;
    }
    undo.End();
    m_pDoc->EndOperation();
}

// Applies one item's crossings, which must be sorted by ring and then position. True also covers a
// feature left as it is; false means that a new piece was not accepted, and makes Structure undo
// everything.
bool clsStructurer::Rebuild(std::int32_t item, std::int32_t first, std::int32_t count) {
    clsDrawnObject* object = m_Items[static_cast<std::size_t>(item)];
    // Only the document's features change (its undo finds them by key), and only where
    // their area lets them; others still cut the features they cross.
    if (!m_pDoc->HoldsFeature(object)) return true;
    if (object->GetAreaID() != SYSTEM_AREA_ID) {
        Rectangle bounds;
        object->GetBounds(&bounds);
        if (m_pDoc->CheckEditRegion(object, bounds, 0, 0) != DOC_DONE) return true;
    }
    // The change record has to go in before the first edit below, because undo is to bring back
    // the shape from before it.
    m_pDoc->GetUndoManager().Add(new clsFeatureChangeUndo(m_pDoc, object, 1));
    m_pDoc->AddToChangedFeatures(object);

    if (IsPolygon(object)) {
        // Records come ring by ring.
        for (std::int32_t k = first; k < first + count;) {
            const std::int32_t run = GetCrossing(k).polyline;
            std::vector<Cut> cuts;
            for (; k < first + count && GetCrossing(k).polyline == run; ++k)
                cuts.push_back({GetCrossing(k).position, GetCrossing(k).point});
            // Polyline numbers start at 1 and m_Runs at 0, hence the step down by one.
            InsertIntoPolygon(static_cast<clsNTPolygon*>(object), m_Runs[static_cast<std::size_t>(run - 1)].ring, cuts);
        }
        return true;
    }
    std::vector<Cut> cuts;
    for (std::int32_t k = first; k < first + count; ++k) cuts.push_back({GetCrossing(k).position, GetCrossing(k).point});
    // A closed line has no loose ends, so the trimming below is skipped for it.
    if (object->IsClosed()) return SplitClosed(object, cuts);
    // The order matters: CleanStart renumbers the remaining cuts to the shortened line, and
    // CleanEnd then reads both the points and the cuts afresh.
    CleanStart(object, cuts);
    if (object->GetCount() < 2) CORE_REPORT(CORE_ERROR, "clean_start produced single point poly!");
    CleanEnd(object, cuts);
    if (object->GetCount() < 2) CORE_REPORT(CORE_ERROR, "clean_end produced single point poly!");
    return cuts.empty() || SplitOpen(object, cuts);
}

void clsStructurer::InsertIntoPolygon(clsNTPolygon* polygon, std::int32_t ring, const std::vector<Cut>& cuts) {
    std::int32_t inserted = 0;
    for (const Cut& cut : cuts) {
        // Read again on each pass, since every insertion makes the ring longer.
        const clsRingRange range = polygon->GetRing(ring);
        if (range.count <= 0) return;
        std::int32_t v = std::max(Floor(cut.position), 0) + inserted;
        // A position equal to the ring's count means the first vertex again.
        if (v >= range.count) v %= range.count;
        if (PointAt(polygon, range.first + v) == cut.point) continue;
        polygon->InsertPoint(range.first + v + 1, cut.point);
        ++inserted;
    }
}

// Removes the short stub before a crossing near the line's start. With a tolerance of 1 and cuts
// 0.5, 0.8 and 5 units along, the line begins at the 0.8 cut afterwards and just the cut at 5
// remains.
void clsStructurer::CleanStart(clsDrawnObject* line, std::vector<Cut>& cuts) {
    const std::vector<clsDPoint> p = PointsOf(line);
    const auto n = static_cast<std::int32_t>(p.size());
    if (n < 2) return;
    std::vector<double> lengthTo(p.size(), 0.0);
    for (std::size_t i = 1; i < p.size(); ++i) lengthTo[i] = lengthTo[i - 1] + p[i - 1].Distance(p[i]);
    std::int32_t passed = -1;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const Cut& cut = cuts[i];
        // A cut on the last point is not used, since trimming up to it would leave a single point.
        if (!(cut.position < n - 1)) break;
        const std::int32_t k = std::max(Floor(cut.position), 0);
        // The distance is measured along the line, not straight across, so a long line that curls
        // back to its start is not mistaken for a stub. For position 2.5 it is the length up to
        // vertex 2 plus the way from there to the cut.
        const double distance = cut.position <= 1.0 ? p[0].Distance(cut.point)
                                                    : lengthTo[static_cast<std::size_t>(k)] + p[static_cast<std::size_t>(k)].Distance(cut.point);
        if (!(distance < m_dCleanTolerance)) break;
        passed = static_cast<std::int32_t>(i);
        // A crossing exactly on the start already holds that end in place, so the search for a
        // stub ends there.
        if (cut.point == p[0]) break;
    }
    if (passed < 0) return;
    const Cut start = cuts[static_cast<std::size_t>(passed)];
    // For a cut at 2.3, vertices 0 and 1 go and old vertex 2, now the first, moves onto the cut.
    const std::int32_t k = start.position >= 1.0 ? Floor(start.position) : 0;
    if (k > 0) line->RemovePoints(0, k - 1);
    if (!(PointAt(line, 0) == start.point)) line->SetPoint(0, start.point);
    cuts.erase(cuts.begin(), cuts.begin() + passed + 1);
    // A later cut at 3.6 becomes 1.6. Fractions on the shortened first segment are not rescaled;
    // the steps that follow need the segment and the order, not the exact fraction.
    for (Cut& cut : cuts) cut.position -= k;
}

// The mirror of CleanStart, searching from the last cut backwards. Cuts that stay need no
// renumbering, because points are removed behind them.
void clsStructurer::CleanEnd(clsDrawnObject* line, std::vector<Cut>& cuts) {
    const std::vector<clsDPoint> p = PointsOf(line);
    const auto n = static_cast<std::int32_t>(p.size());
    if (n < 2 || cuts.empty()) return;
    const std::int32_t last = n - 1;
    std::vector<double> lengthFrom(p.size(), 0.0);
    for (std::int32_t i = last - 1; i >= 0; --i)
        lengthFrom[static_cast<std::size_t>(i)] =
            lengthFrom[static_cast<std::size_t>(i + 1)] + p[static_cast<std::size_t>(i)].Distance(p[static_cast<std::size_t>(i + 1)]);
    std::int32_t passed = -1;
    for (auto i = static_cast<std::int32_t>(cuts.size()) - 1; i >= 0; --i) {
        const Cut& cut = cuts[static_cast<std::size_t>(i)];
        if (!(cut.position > 0.0)) break;
        double distance;
        // On the last segment the way to the end is straight; further back it runs from the cut to
        // the next vertex and on along the line.
        if (cut.position >= last - 1) {
            distance = p[static_cast<std::size_t>(last)].Distance(cut.point);
        } else {
            const auto next = static_cast<std::size_t>(Floor(cut.position) + 1);
            distance = lengthFrom[next] + p[next].Distance(cut.point);
        }
        if (!(distance < m_dCleanTolerance)) break;
        passed = i;
        if (cut.point == p[static_cast<std::size_t>(last)]) break;
    }
    if (passed < 0) return;
    const Cut end = cuts[static_cast<std::size_t>(passed)];
    // The vertex at or after the cut becomes the new end. With five points and a cut at 2.5, e is
    // 3: vertex 4 goes and vertex 3 moves onto the cut. A cut at exactly 3 needs no move.
    const std::int32_t e = std::min(static_cast<std::int32_t>(std::ceil(end.position)), last);
    if (e < last) line->RemovePoints(e + 1, last);
    if (!(PointAt(line, e) == end.point)) line->SetPoint(e, end.point);
    cuts.erase(cuts.begin() + passed, cuts.end());
}

// Makes a new feature of each stretch up to a cut, while the original object keeps the last
// stretch. The line holds all its points until the end, so indexes stay valid. With three points
// and cuts at 0.5 and 1.5 the pieces are vertices 0 to 1 and 1 to 3, and the line keeps 3 to 4.
bool clsStructurer::SplitOpen(clsDrawnObject* line, const std::vector<Cut>& cuts) {
    std::int32_t inserted = 0;
    std::int32_t previous = 0;
    for (const Cut& cut : cuts) {
        std::int32_t n = line->GetCount();
        // The cut positions predate the insertions, so the number of points inserted so far is
        // added.
        std::int32_t v = std::clamp(Floor(cut.position) + inserted, 0, std::max(n - 1, 0));
        if (!(PointAt(line, v) == cut.point)) {
            line->InsertPoint(v + 1, cut.point);
            if (line->GetCount() == n) break;  // the list took no point
            ++v;
            ++inserted;
            ++n;
        }
        // A cut at the start, at the end or where the last cut was would leave a piece of
        // one point.
        if (v <= previous || v >= n - 1) continue;

        clsDrawnObject* copy = line->Clone(nullptr);
        // The clone must not keep the key of the original; cleared, it is given one of its own on
        // assignment.
        copy->SetID(0);
        copy->SetAreaID(UNASSIGNED_LONG);
        const std::int32_t assigned = m_pDoc->AssignFeatureUndoable(copy, line, UNDO_CREATE_FEATURE, 0);
        if (assigned != DOC_DONE) {
            // A refused piece is the document's (pending).
            if (assigned != DOC_REFUSED) delete copy;
            return false;
        }
        // Added after the assignment, as it needs the key that the copy has by then.
        m_pDoc->GetUndoManager().Add(new clsAddUndo(m_pDoc, copy->GetAreaID(), copy->GetID()));
        clsFeatureHandOverRecord record{};
        record.object = static_cast<clsFeature*>(line);
        record.first = previous;
        // Vertex v is shared by both pieces and is not counted. The indexes refer to the line
        // before it is trimmed.
        record.count = v - previous;
        record.closed = line->IsClosed() ? 1 : 0;
        record.second = static_cast<clsFeature*>(copy);
        line->Notify(NOTIFY_POINTS_HANDED_OVER, &record);
        const std::int32_t copyCount = copy->GetCount();
        // The tail goes first: removing the front first would shift v.
        if (v + 1 <= copyCount - 1) copy->RemovePoints(v + 1, copyCount - 1);
        if (previous > 0) copy->RemovePoints(0, previous - 1);
        if (copy->GetCount() < 2) CORE_REPORT(CORE_ERROR, "structure created single point poly!");
        previous = v;
    }
    if (previous > 0) line->RemovePoints(0, previous - 1);
    if (line->GetCount() < 2) CORE_REPORT(CORE_ERROR, "structure produced single point poly!");
    return true;
}

// Opens the ring at its first cut, so that the line starts and ends there, and leaves further cuts
// to SplitOpen. One cut alone yields one open line.
bool clsStructurer::SplitClosed(clsDrawnObject* line, std::vector<Cut>& cuts) {
    std::vector<clsDPoint> p = PointsOf(line);
    const auto n = static_cast<std::int32_t>(p.size());
    if (n < 2 || cuts.empty()) return true;
    const Cut opening = cuts.front();
    const std::int32_t k = std::clamp(Floor(opening.position), 0, n - 1);
    std::int32_t start = k;
    if (!(p[static_cast<std::size_t>(k)] == opening.point)) {
        p.insert(p.begin() + k + 1, opening.point);
        start = k + 1;
    }
    // The opening point is brought to the front and repeated at the end, because an open line has
    // no implied closing edge.
    std::rotate(p.begin(), p.begin() + start, p.end());
    p.push_back(p.front());
    line->RemovePoints(0, n - 1);
    line->AddPoints(static_cast<std::int32_t>(p.size()), p.data());
    line->SetClosed(false);
    // Positions measured from the opening crossing; those before it come round the end.
    std::vector<Cut> rest(cuts.begin() + 1, cuts.end());
    // On a ring of four opened at 1.5, a cut at 2.5 becomes 1.5: the line now runs cut, vertex 2,
    // vertex 3, vertex 0, vertex 1, cut. Here n is the count before the opening point was
    // inserted.
    for (Cut& cut : rest) cut.position = cut.position - k + (cut.position < opening.position ? n : 0);
    return rest.empty() || SplitOpen(line, rest);
}

// ---- Polygon split ----

namespace {

// Positions are an index plus a fraction: 2.25 is a quarter of the way from point 2 to point 3.
// The line position may fall below 0 or beyond the last index where an end was extended to the
// outer ring.
struct SplitCrossing {
    clsDPoint point;
    double linePosition;
    double ringPosition;
    std::int32_t ring;
};

// Signed fraction of p's projection along a -> b.
double FractionAlong(const clsDPoint& a, const clsDPoint& b, const clsDPoint& p) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    return length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
}

// Collects the crossings in order along the line, which the pattern check and SideBoundary both
// depend on. Segments and edges of no length are passed over, as they have no direction.
std::vector<SplitCrossing> FindSplitCrossings(const std::vector<std::vector<clsDPoint>>& rings, const clsDPoint* points,
                                              std::int32_t count) {
    std::vector<SplitCrossing> found;
    const double reach2 = SPLIT_LINE_REACH * SPLIT_LINE_REACH;
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        const clsDPoint& from = points[i];
        const clsDPoint& to = points[i + 1];
        if (from == to) continue;
        const clsSegment segment(from, to);
        const bool firstSegment = i == 0;
        const bool lastSegment = i + 2 == count;
        for (std::size_t r = 0; r < rings.size(); ++r) {
            const std::vector<clsDPoint>& ring = rings[r];
            const auto m = static_cast<std::int32_t>(ring.size());
            for (std::int32_t j = 0; j < m && m > 1; ++j) {
                const clsDPoint& a = ring[static_cast<std::size_t>(j)];
                const clsDPoint& b = ring[static_cast<std::size_t>((j + 1) % m)];
                if (a == b) continue;
                const clsSegment edge(a, b);
                clsDPoint meet;
                bool hit;
                if (r == 0 && (firstSegment || lastSegment)) {
                    // The line's ends may stop short of the outer ring; the edge is met
                    // within its own ends.
                    hit = segment.clsLine::Intersect(edge, &meet) && edge.Contains(meet) &&
                          (segment.Contains(meet) || segment.ContainsNear(meet, reach2));
                } else {
                    hit = segment.Intersect(edge, &meet);
                }
                if (!hit) continue;
                // One place on a ring counts once (a vertex lies on two edges).
                const bool seen = std::any_of(found.begin(), found.end(), [&](const SplitCrossing& c) {
                    return c.ring == static_cast<std::int32_t>(r) && c.point == meet;
                });
                if (seen) continue;
                // The fraction stays unclamped at the line's two outer ends: a start that stops
                // short gives a small negative position, which sorts first and tells SideBoundary
                // that point 0 lies inside.
                double f = FractionAlong(from, to, meet);
                if (!firstSegment) f = std::max(f, 0.0);
                if (!lastSegment) f = std::min(f, 1.0);
                const double g = std::clamp(FractionAlong(a, b, meet), 0.0, 1.0);
                found.push_back({meet, i + f, j + g, static_cast<std::int32_t>(r)});
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const SplitCrossing& x, const SplitCrossing& y) { return x.linePosition < y.linePosition; });
    return found;
}

// The first and last crossing on the outer ring, those between in pairs on one hole each.
bool SplitPatternHolds(const std::vector<SplitCrossing>& c) {
    // Rings 0, 1, 1, 0 pass. Rings 0, 1, 2, 0 fail, and so do 0, 0, 0, 0, where the line leaves
    // the outer ring and enters it again.
    const std::size_t m = c.size();
    if (m < 2 || m % 2 != 0 || c.front().ring != 0 || c.back().ring != 0) return false;
    for (std::size_t e = 1; e + 1 < m; e += 2)
        if (c[e].ring == 0 || c[e].ring != c[e + 1].ring) return false;
    return true;
}

// Builds one part's outline by alternating stretches of ring and line. With crossings 0 to 3 it
// follows the hole from 1 to 2, the line to 3, the outer ring back to 0, and the line to 1. It
// expects a pattern that SplitPatternHolds accepted.
std::vector<clsDPoint> SideBoundary(const std::vector<std::vector<clsDPoint>>& rings, const std::vector<SplitCrossing>& c,
                                    const clsDPoint* points, std::int32_t count, std::int32_t side) {
    std::vector<clsDPoint> out;
    // A crossing on a vertex would otherwise put the same point in twice.
    auto push = [&out](const clsDPoint& p) {
        if (out.empty() || !(out.back() == p)) out.push_back(p);
    };
    const std::size_t m = c.size();
    for (std::size_t e = 1; e < m; e += 2) {
        const SplitCrossing& a = c[e];
        const SplitCrossing& b = c[(e + 1) % m];
        const std::vector<clsDPoint>& ring = rings[static_cast<std::size_t>(a.ring)];
        const auto ringCount = static_cast<std::int32_t>(ring.size());
        auto at = [&](std::int32_t k) { return ring[static_cast<std::size_t>(((k % ringCount) + ringCount) % ringCount)]; };
        // The chord runs in the line's direction for the outer ring and for holes alike, so a side
        // number means the same side throughout.
        const clsSegment chord = a.ring == 0 ? clsSegment(b.point, a.point) : clsSegment(a.point, b.point);
        const std::int32_t fa = Floor(a.ringPosition) % ringCount;
        const std::int32_t fb = Floor(b.ringPosition) % ringCount;
        // The side of the ring after a's edge; a point on the chord's line tells nothing, so
        // the next one is taken.
        std::int32_t where = 2;
        for (std::int32_t t = 1; t <= ringCount && where == 2; ++t) where = chord.SideOf(at(fa + t));
        // If following the ring forwards leads to the other side, this part's stretch is the one
        // going backwards.
        const bool backwards = (where == 0 && side == 1) || (where == 1 && side == 0);
        push(a.point);
        if (backwards) {
            // On a ring of four from 3.5 back to 1.5, steps is 2 and vertices 3 and 2 are added;
            // forwards it would be vertices 0 and 1.
            std::int32_t steps = ((fa - fb) % ringCount + ringCount) % ringCount;
            // Both crossings lie on one edge, with b on the far side of the walk, so the way leads
            // round the whole ring.
            if (steps == 0 && a.ringPosition < b.ringPosition) steps = ringCount;
            for (std::int32_t t = 0; t < steps; ++t) push(at(fa - t));
        } else {
            std::int32_t steps = ((fb - fa) % ringCount + ringCount) % ringCount;
            if (steps == 0 && b.ringPosition < a.ringPosition) steps = ringCount;
            for (std::int32_t t = 1; t <= steps; ++t) push(at(fa + t));
        }
        push(b.point);
        const SplitCrossing& next = c[(e + 2) % m];
        // Adds the line's own points between the two crossings: from 0.5 to 2.3 these are points 1
        // and 2. A start at -0.05 brings in point 0, while a start outside the ring at 0.3 leaves
        // it out.
        const std::int32_t from = std::max(Floor(b.linePosition) + 1, 0);
        const std::int32_t to = std::min(Floor(next.linePosition), count - 1);
        for (std::int32_t k = from; k <= to; ++k) push(points[k]);
    }
    if (out.size() > 1 && out.front() == out.back()) out.pop_back();
    return out;
}

}  // namespace

// The polygon keeps one part and the returned new feature is the other. Null means that no split
// was made; the geometric checks are all done before the transaction starts.
clsNTPolygon* SplitPolygonWithLine(clsNTPolygon* polygon, const clsDPoint* points, std::int32_t count) {
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc || !polygon || !points || count < 2 || polygon->GetRingCount() < 1) return nullptr;
    // The two end points are exempt, as they may lie on or beyond the outer ring.
    for (std::int32_t i = 1; i + 1 < count; ++i)
        if (!polygon->RingContainsPoint(0, points[i])) return nullptr;

    // The rings are copied because the polygon's own are deleted below and the holes are put back
    // from these copies.
    std::vector<std::vector<clsDPoint>> rings(static_cast<std::size_t>(polygon->GetRingCount()));
    clsDPoint* buffer = nullptr;
    std::int32_t capacity = 0;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const std::int32_t n = polygon->GetRingPoints(static_cast<std::int32_t>(r), buffer, capacity);
        rings[r].assign(buffer, buffer + std::max(n, 0));
    }
    clsPointRing::FreePoints(buffer);

    const std::vector<SplitCrossing> crossings = FindSplitCrossings(rings, points, count);
    if (!SplitPatternHolds(crossings)) return nullptr;
    std::vector<bool> crossed(rings.size(), false);
    for (const SplitCrossing& c : crossings) crossed[static_cast<std::size_t>(c.ring)] = true;
    const std::vector<clsDPoint> boundary0 = SideBoundary(rings, crossings, points, count, 0);
    const std::vector<clsDPoint> boundary1 = SideBoundary(rings, crossings, points, count, 1);
    if (boundary0.size() < 3 || boundary1.size() < 3) return nullptr;

    clsUndoManager& undo = doc->GetUndoManager();
    const bool ownTransaction = !undo.IsTransactionOpen();
    doc->BeginOperation(OPERATION_SPLIT_POLYGON);
    undo.Begin(UNDO_SPLIT_POLYGON);
    // Kept to put the polygon back should the document refuse the new one.
    clsDrawnObject* before = polygon->Clone(nullptr);
    undo.Add(new clsFeatureChangeUndo(doc, polygon, 1));
    doc->AddToChangedFeatures(polygon);

    std::vector<bool> taken(rings.size(), false);
    // Crossed holes have become part of the two boundaries and are left out. For the others one
    // point decides the part, and taken keeps a hole from going into both.
    auto addUncrossedHoles = [&](clsNTPolygon* target) {
        for (std::size_t h = 1; h < rings.size(); ++h) {
            if (crossed[h] || taken[h] || rings[h].empty()) continue;
            if (!target->RingContainsPoint(0, rings[h].front())) continue;
            target->AddRingPoints(rings[h].data(), static_cast<std::int32_t>(rings[h].size()));
            taken[h] = true;
        }
    };

    // Notifications are held back while the polygon has no rings or half of them, and resume when
    // its shape is complete or restored.
    polygon->SuspendNotifications();
    // Deleting from the last ring down keeps the remaining indexes valid.
    for (std::int32_t r = polygon->GetRingCount() - 1; r >= 0; --r) polygon->DeleteRing(r);
    polygon->AddRingPoints(boundary0.data(), static_cast<std::int32_t>(boundary0.size()));
    addUncrossedHoles(polygon);

    auto* piece = new clsNTPolygon();
    piece->SuspendNotifications();
    // A part of the polygon looks like it.
    piece->SetProperties(*polygon->GetPropertyRef());
    piece->SetAreaID(polygon->GetAreaID());
    piece->AddRingPoints(boundary1.data(), static_cast<std::int32_t>(boundary1.size()));
    addUncrossedHoles(piece);

    const std::int32_t added = doc->AddFeature(piece, 0);
    if (added != DOC_DONE) {
        // Clones the saved state back into the existing object, so pointers to the polygon held
        // elsewhere remain good.
        before->Clone(polygon);
        polygon->ResumeNotifications();
        delete piece;
        delete before;
        // A caller's transaction keeps its records: the record added here puts back what
        // is there already.
        if (ownTransaction) undo.Abort();
        undo.End();
        doc->EndOperation();
        return nullptr;
    }
    delete before;
    undo.Add(new clsAddUndo(doc, piece->GetAreaID(), piece->GetID()));
    polygon->ResumeNotifications();
    piece->ResumeNotifications();
    // The list and the record live on the stack, so a receiver must not keep pointers to them
    // after the notification returns.
    clsList pieces(static_cast<std::int16_t>(sizeof(clsFeature*)), nullptr);
    clsFeature* entry = piece;
    pieces.Add(&entry);
    clsNTPolygonMergeRecord record{polygon, POLYGON_SPLIT, &pieces};
    polygon->Notify(NOTIFY_NTPOLYGON_MERGED, &record);
    undo.End();
    doc->EndOperation();
    return piece;
}
