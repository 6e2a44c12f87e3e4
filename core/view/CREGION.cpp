#include "core/view/CREGION.h"

#include <algorithm>
#include <cmath>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/PREGION.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"

namespace {

constexpr std::int32_t INITIAL_BUFFER_CAPACITY = 250;
constexpr std::int32_t RING_GROWTH = 100;
constexpr double LB_INFINITY = 1e30;

// The feature tests' point buffer, freed at library end. Plain and constant-initialised, so
// that the library's end, itself run from a static's destruction, finds it whatever the order.
struct SharedBuffer {
    clsDPoint* points = nullptr;
    std::int32_t capacity = 0;
    void Free() {
        FreePointArray(points);
        points = nullptr;
        capacity = 0;
    }
};
constinit SharedBuffer g_SharedBuffer;

SharedBuffer& Buffer() { return g_SharedBuffer; }

bool IsTextOrSymbol(const clsDrawnObject* f) { return f->IsKindOf(CLASSID_TEXT) || f->IsKindOf(CLASSID_SYMBOL); }

Rectangle Normalized(const Rectangle& r) {
    Rectangle n = r;
    n.Normalize();
    return n;
}

// Bottom-left, top-left, top-right, bottom-right.
void CornersOf(const Rectangle& r, clsDPoint out[4]) {
    out[0] = r.BottomLeft();
    out[1] = r.TopLeft();
    out[2] = r.TopRight();
    out[3] = r.BottomRight();
}

std::vector<clsDPoint> PointsOf(const clsDrawnObject* f) {
    std::vector<clsDPoint> points(static_cast<std::size_t>(std::max(f->GetCount(), 0)));
    for (std::size_t i = 0; i < points.size(); ++i) f->GetPoint(static_cast<std::int32_t>(i), &points[i]);
    return points;
}

// The point at a position (segment index + fraction) along a run of n points.
clsDPoint PointAt(const clsDPoint* points, std::int32_t n, double position) {
    const double whole = std::floor(position);
    const auto k = static_cast<std::int32_t>(whole) % n;
    return points[k].Interpolate(points[(k + 1) % n], position - whole);
}

// The middle of the longest stretch (the part of one segment) between two positions along
// the run: what the stretch between two meetings is judged by. A short first stretch may
// end within the precision of the boundary, where inside and outside cannot be told.
clsDPoint MiddleOf(const clsDPoint* points, std::int32_t n, double from, double to) {
    double best = -1.0;
    clsDPoint middle = PointAt(points, n, from);
    for (double k = std::floor(from); k < to; k += 1.0) {
        const double a = std::max(from, k);
        const double b = std::min(to, k + 1.0);
        const clsDPoint pa = PointAt(points, n, a);
        const clsDPoint pb = PointAt(points, n, b);
        const double length = std::hypot(pb.x - pa.x, pb.y - pa.y);
        if (length > best && length > 0) {
            best = length;
            middle = PointAt(points, n, (a + b) / 2);
        }
    }
    return middle;
}

// Keeps only vertices first..last; true when any went.
bool KeepVertices(clsDrawnObject* g, std::int32_t first, std::int32_t last) {
    bool trimmed = false;
    const std::int32_t count = g->GetCount();
    if (last < count - 1) {
        g->RemovePoints(last + 1, count - 1);
        trimmed = true;
    }
    if (first > 0) {
        g->RemovePoints(0, first - 1);
        trimmed = true;
    }
    return trimmed;
}

// Whether the vertices first..last are all one point (within precision).
bool OnePoint(const std::vector<clsDPoint>& points, std::int32_t first, std::int32_t last) {
    for (std::int32_t i = first + 1; i <= last; ++i)
        if (points[static_cast<std::size_t>(i)] != points[static_cast<std::size_t>(first)]) return false;
    return true;
}

struct Crossing {
    double position;
    clsDPoint point;
};

}  // namespace

// ---- The region sweep ----

clsRegionSweep::clsRegionSweep() {
    SetFlagA(true);
    SetFlagB(false);
}

std::int32_t clsRegionSweep::Run(const clsPolyRegion& region, const clsDPoint* points, std::int32_t count,
                                 bool closed) {
    m_Records.clear();
    BeginBatch();
    // Only ring segments within reach of the test run can meet it; the sweep takes the
    // stretches of ring made of those, so a short line costs little against a long ring.
    // The region's segment index names the few worth testing; a box beyond its range has
    // every segment tested.
    NearBox near;
    for (std::int32_t i = 0; points && i < count; ++i) near.Take(points[i]);
    std::vector<clsPolyRegion::SegmentRef> candidates;
    const bool indexed = region.FindSegmentsNear(near.minX, near.maxX, near.minY, near.maxY, near.reach, &candidates);
    std::vector<std::int32_t> reaching;
    std::size_t next = 0;
    for (std::int32_t i = 0; i < region.GetRingCount(); ++i) {
        PointRun ring;
        if (!region.GetRing(&ring, i) || !ring.points || ring.count <= 0) continue;
        reaching.clear();
        const std::int32_t n = ring.count;
        auto take = [&](std::int32_t j) {
            if (near.Reaches(ring.points[j], ring.points[(j + 1) % n])) reaching.push_back(j);
        };
        if (indexed) {
            while (next < candidates.size() && candidates[next].ring < i) ++next;
            for (; next < candidates.size() && candidates[next].ring == i; ++next) take(candidates[next].segment);
        } else {
            for (std::int32_t j = 0; j < n; ++j) take(j);
        }
        AddNear(ring, reaching);
    }
    AddPolyline(points, count, 0, closed, true, TEST_RUN);
    EndBatch();
    ResolveCrossings();
    for (std::int32_t i = 0; i < GetCrossingCount(); ++i) m_Records.push_back(GetCrossing(i));
    return static_cast<std::int32_t>(m_Records.size());
}

void clsRegionSweep::AddNear(const PointRun& ring, const std::vector<std::int32_t>& reaching) {
    const std::int32_t n = ring.count;
    const auto within = static_cast<std::int32_t>(reaching.size());
    if (within == 0) return;
    if (within == n) {
        AddRing(ring, true, false, REGION_RUN);
        return;
    }
    // Each stretch of segments within reach, walked on from the last segment out of reach
    // so that none is split where the ring starts: the segments after it, then those before.
    std::int32_t far = n - 1, split = within;
    while (split > 0 && reaching[static_cast<std::size_t>(split) - 1] == far) {
        --split;
        --far;
    }
    std::vector<clsDPoint> stretch;
    std::int32_t last = -1;
    auto flush = [&]() {
        if (!stretch.empty())
            AddPolyline(stretch.data(), static_cast<std::int32_t>(stretch.size()), 0, false, false, REGION_RUN);
        stretch.clear();
    };
    for (std::int32_t k = 0; k < within; ++k) {
        const std::int32_t j = reaching[static_cast<std::size_t>((split + k) % within)];
        if (stretch.empty() || j != (last + 1) % n) {
            flush();
            stretch.push_back(ring.points[j]);
        }
        stretch.push_back(ring.points[(j + 1) % n]);
        last = j;
    }
    flush();
}

void clsRegionSweep::NearBox::Take(const clsDPoint& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
    reach = std::max(reach, p.GetPrecisionStep());
}

bool clsRegionSweep::NearBox::Reaches(const clsDPoint& a, const clsDPoint& b) const {
    // As far as the sweep looks for a meeting: twice the coarser step of the two segments.
    const double margin = 2 * std::max({reach, a.GetPrecisionStep(), b.GetPrecisionStep()});
    return !(std::min(a.x, b.x) - maxX > margin || minX - std::max(a.x, b.x) > margin ||
             std::min(a.y, b.y) - maxY > margin || minY - std::max(a.y, b.y) > margin);
}

std::int32_t clsRegionSweep::Classify(const clsSweepEvent& a, const clsSweepEvent& b) {
    // Two ring segments never count; of a meeting with the test run, its record is kept.
    if (a.owner == TEST_RUN && b.owner == REGION_RUN) return 1;
    if (a.owner == REGION_RUN && b.owner == TEST_RUN) return 2;
    return 0;
}

// ---- The clip region ----

std::int32_t GetClipRegionBufferCapacity() { return Buffer().capacity; }

void FreeClipRegionBuffer() { Buffer().Free(); }

clsClipRegion::clsClipRegion(const clsPolyRegion* region) : m_pRegion(region) {
    SharedBuffer& buffer = Buffer();
    if (!buffer.points) {
        buffer.points = AllocPointArray(INITIAL_BUFFER_CAPACITY);
        buffer.capacity = buffer.points ? INITIAL_BUFFER_CAPACITY : 0;
    }
}

bool clsClipRegion::InsideOrOn(const clsDPoint& p) const { return m_pRegion->ContainsPointInclusive(p); }

bool clsClipRegion::BoundsMiss(const Rectangle& bounds) const {
    // Closed, so that a line along an edge of the region's bounds is still looked at.
    return !Normalized(bounds).Touches(m_pRegion->GetBounds());
}

bool clsClipRegion::RegionInside(const Rectangle& r) const {
    for (std::int32_t i = 0; i < m_pRegion->GetRingCount(); ++i) {
        PointRun ring;
        if (m_pRegion->GetRing(&ring, i) && ring.count > 0 && r.ContainsStrictly(ring.points[0])) return true;
    }
    return false;
}

std::int32_t clsClipRegion::Classify(const clsDPoint* points, std::int32_t count, bool closed) const {
    if (!points || count <= 0) return CLIP_OUTSIDE;
    clsRegionSweep sweep;
    sweep.Run(*m_pRegion, points, count, closed);
    bool in = false, out = false;
    Stretches(points, count, closed, sweep.GetRecords(), &in, &out);
    if (in && !out) return CLIP_INSIDE;
    // A run that only touches the boundary from outside meets the region.
    return !sweep.GetRecords().empty() || in ? CLIP_CROSSES : CLIP_OUTSIDE;
}

void clsClipRegion::Stretches(const clsDPoint* points, std::int32_t count, bool closed,
                              const std::vector<clsSweepSegment>& records, bool* in, bool* out) const {
    *in = *out = false;
    if (!points || count <= 0) return;
    if (records.empty()) {
        (InsideOrOn(points[0]) ? *in : *out) = true;
        return;
    }
    // The meetings cut the run into stretches; each is judged by its middle, so a run that
    // only touches the boundary from inside lies inside.
    const bool wraps = closed && count > 2;
    const double end = wraps ? count : count - 1;
    std::vector<double> cuts;
    if (!wraps) cuts.push_back(0.0);
    for (const clsSweepSegment& r : records)
        if (cuts.empty() || r.position > cuts.back()) cuts.push_back(r.position);
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const double to = i + 1 < cuts.size() ? cuts[i + 1] : (wraps ? cuts[0] + end : end);
        if (to <= cuts[i]) continue;
        (InsideOrOn(MiddleOf(points, count, cuts[i], to)) ? *in : *out) = true;
    }
}

std::int32_t clsClipRegion::PolylineInUpdateRegion(const PointRun& points, std::uint8_t closed) const {
    if (!m_pRegion) return CLIP_NO_REGION;
    if (m_pRegion->IsEmpty() || !points.points || points.count <= 0) return CLIP_OUTSIDE;
    if (BoundsMiss(Rectangle(points.points, points.count))) return CLIP_OUTSIDE;
    return Classify(points.points, points.count, closed != 0);
}

std::int32_t clsClipRegion::RectInUpdateRegion(const Rectangle& rect) const {
    if (!m_pRegion) return CLIP_NO_REGION;
    if (m_pRegion->IsEmpty()) return CLIP_OUTSIDE;
    const Rectangle r = Normalized(rect);
    if (BoundsMiss(r)) return CLIP_OUTSIDE;
    clsDPoint corners[4];
    CornersOf(r, corners);
    const std::int32_t result = Classify(corners, 4, true);
    // A rectangle lying in the region round one of its holes holds ground the region leaves
    // out. One round the whole region stays outside: no corner lies in it, no edge meets it.
    if (result == CLIP_INSIDE && RegionInside(r)) return CLIP_CROSSES;
    return result;
}

std::int32_t clsClipRegion::FeatureInUpdateRegion(const clsDrawnObject* feature) const {
    if (!m_pRegion) return CLIP_NO_REGION;
    if (!feature) return CLIP_UNSUPPORTED;
    if (m_pRegion->IsEmpty()) return CLIP_OUTSIDE;
    Rectangle bounds;
    feature->GetBounds(&bounds);
    if (BoundsMiss(bounds)) return CLIP_OUTSIDE;
    if (IsTextOrSymbol(feature)) {
        clsDPoint position;
        feature->GetFirstPoint(&position);
        return InsideOrOn(position) ? CLIP_INSIDE : CLIP_OUTSIDE;
    }
    if (feature->IsKindOf(CLASSID_POLYLINE)) {
        SharedBuffer& buffer = Buffer();
        const std::int32_t n = feature->CopyPointsOut(&buffer.points, &buffer.capacity);
        return Classify(buffer.points, n, feature->IsClosed());
    }
    CORE_REPORT(CORE_ERROR, "clsClipRegion::Contains called for non-implemented type");
    return CLIP_UNSUPPORTED;
}

bool clsClipRegion::RectTouchesRegion(const Rectangle& rect) const {
    if (!m_pRegion || m_pRegion->IsEmpty()) return false;
    const Rectangle r = Normalized(rect);
    if (BoundsMiss(r)) return false;
    clsDPoint corners[4];
    CornersOf(r, corners);
    for (const clsDPoint& corner : corners)
        if (InsideOrOn(corner)) return true;
    return Classify(corners, 4, true) > 0;
}

bool clsClipRegion::FeatureTouchesRegion(const clsDrawnObject* feature) const {
    if (!m_pRegion || !feature || m_pRegion->IsEmpty()) return false;
    Rectangle bounds;
    feature->GetBounds(&bounds);
    if (BoundsMiss(bounds)) return false;
    if (IsTextOrSymbol(feature) || feature->IsKindOf(CLASSID_POLYLINE)) {
        clsDPoint first;
        feature->GetFirstPoint(&first);
        if (feature->GetCount() > 0 && InsideOrOn(first)) return true;
        return !IsTextOrSymbol(feature) && FeatureInUpdateRegion(feature) > 0;
    }
    CORE_REPORT(CORE_ERROR, "clsClipRegion::Contains called for non-implemented type");
    return false;
}

std::int32_t clsClipRegion::ClipFeature(clsDrawnObject* f, clsFeatureList* list) const {
    if (!m_pRegion) return CLIP_NO_REGION;
    if (!f || !f->IsKindOf(CLASSID_POLYLINE)) return CLIP_UNSUPPORTED;
    if (list) list->RemoveAll();
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) {
        CORE_REPORT(CORE_ERROR, "Region clipping needs a current document.");
        return CLIP_NO_DOCUMENT;
    }

    const std::vector<clsDPoint> original = PointsOf(f);
    const auto count = static_cast<std::int32_t>(original.size());
    const bool closed = f->IsClosed();
    clsRegionSweep sweep;
    if (count > 0) sweep.Run(*m_pRegion, original.data(), count, closed);
    std::vector<Crossing> crossings;
    for (const clsSweepSegment& r : sweep.GetRecords()) {
        if (!crossings.empty() && r.position <= crossings.back().position) continue;
        clsDPoint at = PointAt(original.data(), count, r.position);  // z along the segment
        at.x = r.point.x;
        at.y = r.point.y;
        crossings.push_back(Crossing{r.position, at});
    }

    // Kept whole when it lies inside (touching the boundary from inside changes nothing),
    // deleted when nothing of it is inside (touching it from outside keeps nothing).
    bool in = false, out = false;
    if (!m_pRegion->IsEmpty()) Stretches(original.data(), count, closed, sweep.GetRecords(), &in, &out);
    if (!in) {
        doc->DeleteFeature(f);
        return CLIP_OUTSIDE;
    }
    if (!out || crossings.empty()) {
        if (list) list->Add(f);
        return CLIP_INSIDE;
    }

    // The cut is planned on the points first and the line changed only when something of it
    // stays, so that a line left with nothing inside goes as one lying outside does.
    std::vector<clsDPoint> p = original;
    if (closed) {
        // Opened at the first crossing: the ring runs from it round to it.
        const Crossing c = crossings.front();
        const std::int32_t k = std::clamp(static_cast<std::int32_t>(std::floor(c.position)), 0, count - 1);
        p.clear();
        if (original[static_cast<std::size_t>(k)] == c.point) {
            p.assign(original.begin() + k, original.end());
            p.insert(p.end(), original.begin(), original.begin() + k);
        } else {
            p.push_back(c.point);
            p.insert(p.end(), original.begin() + k + 1, original.end());
            p.insert(p.end(), original.begin(), original.begin() + k + 1);
        }
        p.push_back(p.front());
        // The crossings rise along the ring (as gathered above), so the rest all lie after c.
        crossings.erase(crossings.begin());
        for (Crossing& r : crossings) r.position -= k;
    }

    // Every crossing becomes a vertex (an existing one where it lies on it) that ends one
    // piece and starts the next.
    struct Insertion {
        std::int32_t index;
        clsDPoint point;
    };
    std::vector<Insertion> insertions;
    auto n = static_cast<std::int32_t>(p.size());
    std::vector<std::int32_t> cuts{0};
    for (const Crossing& c : crossings) {
        const auto inserted = static_cast<std::int32_t>(insertions.size());
        std::int32_t v = std::clamp(static_cast<std::int32_t>(std::floor(c.position)) + inserted, 0, n - 1);
        if (p[static_cast<std::size_t>(v)] == c.point) {
            // on vertex v
        } else if (v + 1 < n && p[static_cast<std::size_t>(v) + 1] == c.point) {
            ++v;
        } else {
            ++v;
            insertions.push_back(Insertion{v, c.point});
            p.insert(p.begin() + v, c.point);
            ++n;
        }
        if (v > cuts.back() && v < n - 1) cuts.push_back(v);
    }
    if (n - 1 > cuts.back()) cuts.push_back(n - 1);

    // Each piece judged by the middle of its first segment; neighbours alike merge. A piece
    // whose points are all one (the line only touches the region there) keeps nothing.
    struct Piece {
        std::int32_t first, last;
        bool inside;
    };
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        bool inside = InsideOrOn(MiddleOf(p.data(), n, cuts[i], cuts[i + 1]));
        if (inside && OnePoint(p, cuts[i], cuts[i + 1])) {
            CORE_REPORT(CORE_ERROR, "Region clipping created single point poly!");
            inside = false;
        }
        if (!pieces.empty() && pieces.back().inside == inside) pieces.back().last = cuts[i + 1];
        else pieces.push_back(Piece{cuts[i], cuts[i + 1], inside});
    }
    const auto lastInside = std::find_if(pieces.rbegin(), pieces.rend(), [](const Piece& piece) { return piece.inside; });
    if (lastInside == pieces.rend()) {
        doc->DeleteFeature(f);
        return CLIP_OUTSIDE;
    }

    // One undo step for the whole clip: the feature's old shape and the pieces added.
    clsUndoManager& undo = doc->GetUndoManager();
    undo.Begin(UNDO_CLIP_FEATURE);
    undo.Add(new clsFeatureChangeUndo(doc, f, 1));
    if (closed) {
        // Every point moves: the opened ring, crossings inserted, replaces the old.
        f->RemovePoints(0, count - 1);
        f->AddPoints(n, p.data());
        f->SetClosed(false);
    } else {
        for (const Insertion& insertion : insertions) f->InsertPoint(insertion.index, insertion.point);
    }

    std::int32_t result = CLIP_INSIDE;
    for (auto piece = pieces.begin(); piece != lastInside.base() - 1; ++piece) {
        if (!piece->inside) continue;
        clsDrawnObject* copy = f->Clone(nullptr);
        if (!copy) continue;
        if (clsPropertyList* map = doc->GetPropertyMap()) copy->SetProperties(*map);
        copy->SetID(0);
        if (doc->AddFeature(copy, 0) != DOC_DONE) {
            // The piece waits, unassigned, with the document rather than being lost.
            CORE_REPORT(CORE_ERROR, "Region clipping could not add a piece to the document.");
            copy->SetID(UNASSIGNED_LONG);
            if (doc->AddPending(copy)) delete copy;
            continue;
        }
        undo.Add(new clsAddUndo(doc, copy));
        clsFeatureHandOverRecord record{};
        record.object = static_cast<clsFeature*>(f);
        record.first = piece->first;
        record.count = piece->last - piece->first + 1;
        record.closed = f->IsClosed() ? 1 : 0;
        record.second = static_cast<clsFeature*>(copy);
        f->Notify(NOTIFY_POINTS_HANDED_OVER, &record);
        if (KeepVertices(copy, piece->first, piece->last)) result = CLIP_CROSSES;
        if (list) list->Add(copy);
    }
    if (KeepVertices(f, lastInside->first, lastInside->last)) result = CLIP_CROSSES;
    if (list) list->Add(f);
    undo.End();
    return result;
}

// ---- Rectangle clips for drawing ----

std::int32_t ClipRectToRect(const Rectangle& clipRect, const Rectangle& rect, Rectangle* out) {
    const Rectangle clip = Normalized(clipRect);
    const Rectangle r = Normalized(rect);
    if (out) *out = r;
    if (clip.Encloses(r)) return 1;
    const double minX = std::max(clip.MinX(), r.MinX()), maxX = std::min(clip.MaxX(), r.MaxX());
    const double minY = std::max(clip.MinY(), r.MinY()), maxY = std::min(clip.MaxY(), r.MaxY());
    if (!(minX <= maxX && minY <= maxY) || (minX == maxX && minY == maxY)) {
        if (out) *out = Rectangle(0, 0, 0, 0);
        return 0;
    }
    if (out) *out = Rectangle(minX, minY, maxX - minX, maxY - minY);
    return 2;
}

std::int32_t ClipRingToRect(const Rectangle& clipRect, const PointRun& ring, PointRun* out) {
    if (!out) return 2;
    std::int32_t capacity = out->points ? std::max(out->count, 0) : 0;
    out->count = 0;
    std::int32_t n = ring.points ? ring.count : 0;
    if (n > 1 && ring.points[n - 1] == ring.points[0]) --n;
    if (n <= 0) return 2;

    const Rectangle clip = Normalized(clipRect);
    const double xmin = clip.MinX(), xmax = clip.MaxX(), ymin = clip.MinY(), ymax = clip.MaxY();
    const int precision = ring.points[0].precision;
    bool failed = false;
    auto emit = [&](double x, double y) {
        if (failed) return;
        if (out->count == capacity) {
            clsDPoint* grown = AllocPointArray(capacity + RING_GROWTH);
            if (!grown) {
                CORE_REPORT(CORE_ERROR, "Not enough memory to clip a ring.");
                failed = true;
                return;
            }
            std::copy(out->points, out->points + out->count, grown);
            FreePointArray(out->points);
            out->points = grown;
            capacity += RING_GROWTH;
        }
        out->points[out->count++] = clsDPoint(x, y, UNASSIGNED_DOUBLE, precision);
    };

    for (std::int32_t i = 0; i < n; ++i) {
        const clsDPoint& a = ring.points[i];
        const clsDPoint& b = ring.points[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y;
        // Which window edges the edge enters and leaves by.
        const bool rightwards = dx > 0 || (dx == 0 && a.x > xmax);
        const bool upwards = dy > 0 || (dy == 0 && a.y > ymax);
        const double xin = rightwards ? xmin : xmax, xout = rightwards ? xmax : xmin;
        const double yin = upwards ? ymin : ymax, yout = upwards ? ymax : ymin;
        const double toutX = dx != 0 ? (xout - a.x) / dx : (a.x <= xmax && xmin <= a.x ? LB_INFINITY : -LB_INFINITY);
        const double toutY = dy != 0 ? (yout - a.y) / dy : (a.y <= ymax && ymin <= a.y ? LB_INFINITY : -LB_INFINITY);
        const double tout1 = std::min(toutX, toutY), tout2 = std::max(toutX, toutY);
        if (tout2 > 0) {
            const double tinX = dx != 0 ? (xin - a.x) / dx : -LB_INFINITY;
            const double tinY = dy != 0 ? (yin - a.y) / dy : -LB_INFINITY;
            const double tin2 = std::max(tinX, tinY);
            if (tout1 < tin2) {
                // No visible part: a corner when the edge passes its corner region.
                if (0 < tout1 && tout1 <= 1) {
                    if (tinX < tinY) emit(xout, yin);
                    else emit(xin, yout);
                }
            } else if (0 < tout1 && tin2 <= 1) {
                if (0 < tin2) {
                    if (tinX > tinY) emit(xin, a.y + tinX * dy);
                    else emit(a.x + tinY * dx, yin);
                }
                if (1 > tout1) {
                    if (toutX < toutY) emit(xout, a.y + toutX * dy);
                    else emit(a.x + toutY * dx, yout);
                } else {
                    emit(b.x, b.y);
                }
            }
            if (0 < tout2 && tout2 <= 1) emit(xout, yout);
        }
    }
    return 2;
}
