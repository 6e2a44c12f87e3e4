#include "core/document/CROSSING.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Twice the signed area of (a, b, p): positive when p lies left of a -> b. The same three
// points always give the same value, which keeps the end-point rules below consistent
// between the two segments that share a vertex.
double Orient(const clsDPoint& a, const clsDPoint& b, const clsDPoint& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Fraction of p along a -> b, measured on the axis along which the segment runs furthest.
double FractionOf(const clsDPoint& a, const clsDPoint& b, double px, double py) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (std::fabs(dx) >= std::fabs(dy)) return (px - a.x) / dx;
    return (py - a.y) / dy;
}

bool InBox(double minX, double maxX, double minY, double maxY, const clsDPoint& p) {
    return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
}

}  // namespace

bool CompareCrossingPoints(const clsCrossingRecord& a, const clsCrossingRecord& b) {
    if (a.point.y != b.point.y) return a.point.y > b.point.y;
    if (a.point.x != b.point.x) return a.point.x > b.point.x;
    if (a.runID != b.runID) return a.runID > b.runID;
    return a.position > b.position;
}

bool CompareAlongRuns(const clsCrossingRecord& a, const clsCrossingRecord& b) {
    if (a.run != b.run) return a.run < b.run;
    if (a.position != b.position) return a.position < b.position;
    if (a.otherRun != b.otherRun) return a.otherRun < b.otherRun;
    return a.otherPosition < b.otherPosition;
}

clsCrossingFinder::clsCrossingFinder(CrossingOrder order)
    : m_order(order != nullptr ? order : CompareAlongRuns) {}

clsCrossingFinder::~clsCrossingFinder() = default;

void clsCrossingFinder::BeginBatch() {
    if (m_depth++ == 0) {
        m_runs.clear();
        m_segments.clear();
        m_records.clear();
        m_results.clear();
    }
}

std::int32_t clsCrossingFinder::AddRing(const clsDPoint* points, std::int32_t count, bool closed,
                                        bool marked, std::int32_t runID) {
    if (m_depth <= 0 || count < 0 || (points == nullptr && count > 0)) return -1;
    const auto run = static_cast<std::int32_t>(m_runs.size());
    const bool wraps = closed && count > 2;
    const std::int32_t segments = count < 2 ? 0 : (wraps ? count : count - 1);
    std::int32_t last = -1;
    std::int32_t ordinal = 0;
    for (std::int32_t k = 0; k < segments; ++k) {
        const clsDPoint& a = points[k];
        const clsDPoint& b = points[(k + 1) % count];
        if (a.x == b.x && a.y == b.y) continue;
        // Coordinates that are no numbers would break the sweep's order: such a segment
        // meets nothing.
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
        m_segments.push_back(Segment{a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                                     std::max(a.y, b.y), run, k, ordinal++});
        last = k;
    }
    m_runs.push_back(Run{runID, last, ordinal, wraps, marked});
    return 0;
}

void clsCrossingFinder::EndBatch() {
    if (m_depth <= 0) return;
    if (--m_depth > 0) return;
    FindCrossings();
    std::stable_sort(m_records.begin(), m_records.end(), m_order);
}

std::int32_t clsCrossingFinder::ResolveCrossings(std::int32_t mode) {
    m_results.clear();
    // Each meeting's decision, asked once at its first record in order; -1 not yet asked.
    std::vector<std::int8_t> decisions(m_records.size() / 2, -1);
    std::int32_t delivered = 0;
    for (const clsCrossingRecord& r : m_records) {
        if (mode == 0 && r.touching) continue;
        std::int8_t& decision = decisions[static_cast<std::size_t>(r.pair)];
        if (decision < 0)
            decision = static_cast<std::int8_t>(
                (r.first ? DecidePair(r.runID, r.otherRunID) : DecidePair(r.otherRunID, r.runID)) & 3);
        if ((decision & (r.first ? 1 : 2)) == 0) continue;
        Deliver(r);
        ++delivered;
    }
    return delivered;
}

void clsCrossingFinder::Deliver(const clsCrossingRecord& record) { m_results.push_back(record); }

std::int32_t clsCrossingFinder::DecidePair(std::int32_t, std::int32_t) { return 3; }

bool clsCrossingFinder::AreNeighbours(const Segment& s, const Segment& t) const {
    if (s.run != t.run) return false;
    const std::int32_t d = std::abs(s.ordinal - t.ordinal);
    const Run& r = m_runs[static_cast<std::size_t>(s.run)];
    return d == 1 || (r.wraps && d == r.segments - 1);
}

void clsCrossingFinder::FindCrossings() {
    // Sweep in x over each side's segments: a segment meets only those of the other side that
    // start within its x span. Each pair is taken once: from the side whose segment starts
    // first, the marked side on ties.
    std::vector<std::int32_t> marked;
    std::vector<std::int32_t> unmarked;
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const bool m = m_runs[static_cast<std::size_t>(m_segments[i].run)].marked;
        (m ? marked : unmarked).push_back(static_cast<std::int32_t>(i));
    }
    auto byMinX = [this](std::int32_t a, std::int32_t b) {
        const double xa = m_segments[static_cast<std::size_t>(a)].minX;
        const double xb = m_segments[static_cast<std::size_t>(b)].minX;
        return xa != xb ? xa < xb : a < b;
    };
    std::sort(marked.begin(), marked.end(), byMinX);
    std::sort(unmarked.begin(), unmarked.end(), byMinX);

    auto pass = [this](const std::vector<std::int32_t>& from, const std::vector<std::int32_t>& to,
                       bool strictlyAfter) {
        std::size_t first = 0;
        for (std::int32_t si : from) {
            const Segment& s = m_segments[static_cast<std::size_t>(si)];
            while (first < to.size()) {
                const double x = m_segments[static_cast<std::size_t>(to[first])].minX;
                if (x > s.minX || (!strictlyAfter && x == s.minX)) break;
                ++first;
            }
            for (std::size_t j = first; j < to.size(); ++j) {
                const Segment& t = m_segments[static_cast<std::size_t>(to[j])];
                if (t.minX > s.maxX) break;
                if (t.minY > s.maxY || t.maxY < s.minY) continue;
                // The segment added first goes first, so that the records do not depend on
                // the sweep.
                if (si < to[j]) AddPair(s, t);
                else AddPair(t, s);
            }
        }
    };
    pass(marked, unmarked, false);
    pass(unmarked, marked, true);
    if (!m_bMarkedMeet) return;
    // Marked against marked: each pair once, from the one that comes first in the sweep.
    for (std::size_t i = 0; i < marked.size(); ++i) {
        const Segment& s = m_segments[static_cast<std::size_t>(marked[i])];
        for (std::size_t j = i + 1; j < marked.size(); ++j) {
            const Segment& t = m_segments[static_cast<std::size_t>(marked[j])];
            if (t.minX > s.maxX) break;
            if (t.minY > s.maxY || t.maxY < s.minY) continue;
            if (s.run == t.run && (!m_bSelfCrossings || AreNeighbours(s, t))) continue;
            if (marked[i] < marked[j]) AddPair(s, t);
            else AddPair(t, s);
        }
    }
}

void clsCrossingFinder::AddPair(const Segment& s, const Segment& t) {
    const double o1 = Orient(t.a, t.b, s.a);
    const double o2 = Orient(t.a, t.b, s.b);
    const double o3 = Orient(s.a, s.b, t.a);
    const double o4 = Orient(s.a, s.b, t.b);

    if ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) {
        if ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)) {
            // A proper crossing: inside both segments. Rounding must not move it onto an end.
            double fs = o1 / (o1 - o2);
            double ft = o3 / (o3 - o4);
            fs = std::clamp(fs, std::nextafter(0.0, 1.0), std::nextafter(1.0, 0.0));
            ft = std::clamp(ft, std::nextafter(0.0, 1.0), std::nextafter(1.0, 0.0));
            const double x = s.a.x + fs * (s.b.x - s.a.x);
            const double y = s.a.y + fs * (s.b.y - s.a.y);
            AddRecordPair(s, fs, t, ft, x, y, false);
        }
        if (o3 != 0 && o4 != 0) return;
    }
    if (o1 != 0 && o2 != 0 && o3 != 0 && o4 != 0) return;

    // Touches: an end of one segment on the other (collinear overlaps give their ends). Each
    // place once: a shared end is found from both sides.
    struct Touch {
        double x, y, fs, ft;
    };
    Touch touches[4];
    int n = 0;
    auto add = [&](const clsDPoint& p, double fs, double ft) {
        for (int k = 0; k < n; ++k)
            if (touches[k].x == p.x && touches[k].y == p.y) return;
        touches[n++] = Touch{p.x, p.y, fs, ft};
    };
    const bool collinear = o1 == 0 && o2 == 0;
    if (o1 == 0 && InBox(t.minX, t.maxX, t.minY, t.maxY, s.a)) add(s.a, 0.0, FractionOf(t.a, t.b, s.a.x, s.a.y));
    if (o2 == 0 && InBox(t.minX, t.maxX, t.minY, t.maxY, s.b)) add(s.b, 1.0, FractionOf(t.a, t.b, s.b.x, s.b.y));
    if ((collinear || o3 == 0) && InBox(s.minX, s.maxX, s.minY, s.maxY, t.a))
        add(t.a, FractionOf(s.a, s.b, t.a.x, t.a.y), 0.0);
    if ((collinear || o4 == 0) && InBox(s.minX, s.maxX, s.minY, s.maxY, t.b))
        add(t.b, FractionOf(s.a, s.b, t.b.x, t.b.y), 1.0);
    for (int k = 0; k < n; ++k) {
        // A point at an exact end is given that end's fraction, so that the vertex rule in
        // AddRecordPair sees it.
        double fs = touches[k].fs;
        double ft = touches[k].ft;
        if (touches[k].x == s.a.x && touches[k].y == s.a.y) fs = 0.0;
        if (touches[k].x == s.b.x && touches[k].y == s.b.y) fs = 1.0;
        if (touches[k].x == t.a.x && touches[k].y == t.a.y) ft = 0.0;
        if (touches[k].x == t.b.x && touches[k].y == t.b.y) ft = 1.0;
        AddRecordPair(s, std::clamp(fs, 0.0, 1.0), t, std::clamp(ft, 0.0, 1.0), touches[k].x, touches[k].y,
                      true);
    }
}

void clsCrossingFinder::AddRecordPair(const Segment& s, double fs, const Segment& t, double ft, double x,
                                      double y, bool touching) {
    // A vertex between two segments of a run is met by both; it counts once, on the segment
    // that starts there. The end of an open run's last segment has no such successor.
    auto endShared = [this](const Segment& seg, double f) {
        if (f < 1.0) return false;
        const Run& r = m_runs[static_cast<std::size_t>(seg.run)];
        return r.wraps || seg.index < r.lastSegment;
    };
    if (endShared(s, fs) || endShared(t, ft)) return;
    // Coordinates near the limits of a double can overflow on the way.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(fs) || !std::isfinite(ft)) return;

    const Run& rs = m_runs[static_cast<std::size_t>(s.run)];
    const Run& rt = m_runs[static_cast<std::size_t>(t.run)];
    clsCrossingRecord a;
    a.point = clsDPoint(x, y);
    a.touching = touching;
    clsCrossingRecord b = a;

    a.position = s.index + fs;
    a.otherPosition = t.index + ft;
    a.segmentStart = s.a;
    a.segmentEnd = s.b;
    a.runID = rs.runID;
    a.otherRunID = rt.runID;
    a.run = s.run;
    a.otherRun = t.run;
    a.marked = rs.marked;

    b.position = a.otherPosition;
    b.otherPosition = a.position;
    b.segmentStart = t.a;
    b.segmentEnd = t.b;
    b.runID = rt.runID;
    b.otherRunID = rs.runID;
    b.run = t.run;
    b.otherRun = s.run;
    b.marked = rt.marked;
    a.first = true;
    a.pair = b.pair = static_cast<std::int32_t>(m_records.size() / 2);

    m_records.push_back(a);
    m_records.push_back(b);
}
