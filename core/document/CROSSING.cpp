#include "core/document/CROSSING.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Events the buffer holds at first, and the spare it grows by at least.
constexpr std::size_t INITIAL_EVENTS = 512;
constexpr std::size_t SPARE_EVENTS = 200;
constexpr std::size_t INITIAL_ACTIVE = 100;

// The coarsest reach of point equality and containment for points of the default precision.
constexpr double MEETING_STEP = PrecisionStep[DEFAULT_PRECISION];

bool IsFinite(const clsDPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The segments' boxes lie further apart than the margin, so no test can find a meeting:
// the pair costs no intersection.
bool BoxesApart(const clsSweepEvent& s, const clsSweepEvent& t, double margin) {
    return t.minX - s.maxX > margin || s.minX - t.maxX > margin || t.minY - s.maxY > margin ||
           s.minY - t.maxY > margin;
}

bool InBox(const clsSweepEvent& s, const clsDPoint& p) {
    return s.minX <= p.x && p.x <= s.maxX && s.minY <= p.y && p.y <= s.maxY;
}

// Twice the signed area of (a, b, p): positive when p lies left of a -> b. The same three
// points always give the same value, so a vertex shared by two segments is judged alike
// from both.
double Orient(const clsDPoint& a, const clsDPoint& b, const clsDPoint& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

bool Apart(double a, double b) { return (a > 0 && b < 0) || (a < 0 && b > 0); }

bool SameXY(const clsDPoint& a, const clsDPoint& b) { return a.x == b.x && a.y == b.y; }

bool Opposite(double a, double b) { return a * b < 0.0; }

// p lies behind the segment's start: the direction from the start to p is against the
// segment's; where either direction runs (almost) along an axis, the other ordinate decides.
bool Behind(const clsSegment& s, const clsDPoint& p) {
    const clsDPoint a = s.GetStart();
    const clsDPoint b = s.GetEnd();
    const double px = p.x - a.x, py = p.y - a.y;
    const double sx = b.x - a.x, sy = b.y - a.y;
    if (std::fabs(px) < 1e-06 || std::fabs(sx) < 1e-06) return Opposite(py, sy);
    if (std::fabs(py) < 1e-06 || std::fabs(sy) < 1e-06) return Opposite(px, sx);
    return Opposite(px, sx) && Opposite(py, sy);
}

bool SameRecord(CrossingOrder order, const clsSweepSegment& a, const clsSweepSegment& b) {
    return !order(a, b) && !order(b, a);
}

}  // namespace

bool CompareOwnerPositions(const clsSweepSegment& a, const clsSweepSegment& b) {
    const auto oa = static_cast<std::uint32_t>(a.owner);
    const auto ob = static_cast<std::uint32_t>(b.owner);
    if (oa != ob) return oa < ob;
    return a.position < b.position;
}

bool CompareCrossingPoints(const clsSweepSegment& a, const clsSweepSegment& b) {
    if (a.point.y != b.point.y) return a.point.y > b.point.y;
    if (a.point.x != b.point.x) return a.point.x > b.point.x;
    if (a.owner != b.owner) return a.owner > b.owner;
    return a.position > b.position;
}

bool CompareAlongRuns(const clsSweepSegment& a, const clsSweepSegment& b) {
    if (a.polyline != b.polyline) return a.polyline < b.polyline;
    if (a.position != b.position) return a.position < b.position;
    if (a.otherPolyline != b.otherPolyline) return a.otherPolyline < b.otherPolyline;
    return a.otherPosition < b.otherPosition;
}

clsCrossingFinder::clsCrossingFinder(CrossingOrder order)
    : m_Order(order != nullptr ? order : CompareOwnerPositions) {
    m_Events.reserve(INITIAL_EVENTS);
}

clsCrossingFinder::~clsCrossingFinder() = default;

void clsCrossingFinder::BeginBatch() {
    if (m_nDepth++ > 0) return;
    m_Events.clear();
    m_Crossings.clear();
    m_nNextPolyline = 1;
    m_nNextSegment = 1;
    m_bSorted = false;
}

std::int32_t clsCrossingFinder::AddPolyline(const clsDPoint* points, std::int32_t count, std::int32_t firstIndex,
                                            bool closed, bool active, std::int32_t owner) {
    if (m_nDepth <= 0 || count < 0 || (points == nullptr && count > 0)) return -1;
    const std::int32_t polyline = m_nNextPolyline++;
    const std::int32_t n = count;
    const std::int32_t m = closed ? n + 1 : n;
    // Segment i runs from point i - 1 to point i mod n. Those that make events: ends apart
    // and finite (an ordinate that is no number would spoil the order of the keys).
    auto usable = [&](std::int32_t i) {
        const clsDPoint& a = points[i - 1];
        const clsDPoint& b = points[i % n];
        return IsFinite(a) && IsFinite(b) && a != b;
    };
    std::int32_t first = 0, last = 0;
    for (std::int32_t i = 1; i < m && first == 0; ++i)
        if (usable(i)) first = i;
    if (first == 0) return 0;
    for (std::int32_t i = m - 1; i >= first && last == 0; --i)
        if (usable(i)) last = i;

    std::int32_t segments = 0;
    for (std::int32_t i = first; i <= last; ++i) segments += usable(i) ? 1 : 0;
    const std::size_t needed = m_Events.size() + 2 * static_cast<std::size_t>(segments);
    if (needed >= m_Events.capacity()) m_Events.reserve(std::max(needed + SPARE_EVENTS, 2 * m_Events.capacity()));

    const std::int32_t base = firstIndex - 1;
    for (std::int32_t i = first; i <= last; ++i) {
        if (!usable(i)) continue;
        clsSweepEvent e;
        const clsDPoint& from = points[i - 1];
        const clsDPoint& to = points[i % n];
        e.segment.Set(from, to);
        e.minX = std::min(from.x, to.x);
        e.maxX = std::max(from.x, to.x);
        e.minY = std::min(from.y, to.y);
        e.maxY = std::max(from.y, to.y);
        e.reach = std::max(MEETING_STEP, std::max(from.GetPrecisionStep(), to.GetPrecisionStep()));
        e.owner = owner;
        e.vertexIndex = i + base;
        // The segment that follows, when it starts where this one ends.
        std::int32_t next = 0;
        for (std::int32_t j = i + 1; j <= last && next == 0; ++j)
            if (usable(j)) next = j;
        if (next == 0 && closed) next = first;
        if (next != 0 && points[next - 1] == to) e.nextVertexIndex = next + base;
        e.polyline = polyline;
        e.segmentNumber = m_nNextSegment++;
        e.flags = static_cast<std::uint16_t>((active ? 0 : SWEEP_PASSIVE) | (i == first ? SWEEP_FIRST : 0) |
                                             (i == last ? SWEEP_LAST : 0) | (closed ? SWEEP_CLOSED : 0));
        double k1 = from.y, k2 = to.y;
        if (m_dKeyTolerance > 0) {
            const double half = m_dKeyTolerance / 2;
            if (k2 >= k1) {
                k1 -= half;
                k2 += half;
            } else {
                k1 += half;
                k2 -= half;
            }
        }
        e.key = k1;
        m_Events.push_back(e);
        e.key = k2;
        m_Events.push_back(e);
        i = next > i ? next - 1 : last;
    }
    return 0;
}

void clsCrossingFinder::EndBatch() {
    if (m_nDepth <= 0) return;
    if (--m_nDepth > 0) return;
    std::sort(m_Events.begin(), m_Events.end(), [](const clsSweepEvent& a, const clsSweepEvent& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.segmentNumber < b.segmentNumber;
    });
    m_bSorted = true;
}

bool clsCrossingFinder::ResolveCrossings(bool findAll) {
    if (m_nDepth > 0 || !m_bSorted) return !m_Crossings.empty();
    m_bSorted = false;
    Sweep(findAll);
    // The crossings set: in the finder's order, one record of those the order cannot tell
    // apart (the first filed).
    std::stable_sort(m_Crossings.begin(), m_Crossings.end(), m_Order);
    const CrossingOrder order = m_Order;
    m_Crossings.erase(std::unique(m_Crossings.begin(), m_Crossings.end(),
                                  [order](const clsSweepSegment& a, const clsSweepSegment& b) {
                                      return SameRecord(order, a, b);
                                  }),
                      m_Crossings.end());
    return !m_Crossings.empty();
}

void clsCrossingFinder::Sweep(bool findAll) {
    m_Active.clear();
    m_Active.reserve(INITIAL_ACTIVE);
    m_nActiveCount = 0;
    m_FreeSlots.clear();
    m_SlotOf.assign(static_cast<std::size_t>(m_nNextSegment), -1);
    // Beyond the precision steps, only the near-end test reaches further.
    const double slack = m_bUseEndRules ? std::fabs(m_dIntersectTolerance) : 0.0;
    const std::size_t count = m_Events.size();
    for (std::size_t i = 0; i < count;) {
        std::size_t end = i + 1;
        while (end < count && m_Events[end].key == m_Events[i].key) ++end;
        // Each segment that starts in this run meets every segment active here, those
        // ending here included: they go only after the run's starts.
        for (std::size_t k = i; k < end; ++k) {
            clsSweepEvent& e = m_Events[k];
            if (m_SlotOf[static_cast<std::size_t>(e.segmentNumber)] >= 0) continue;
            for (std::int32_t s = m_nActiveCount - 1; s >= 0; --s) {
                const clsSweepEvent& a = m_Active[static_cast<std::size_t>(s)];
                if (a.segmentNumber == SWEEP_CONSUMED || BoxesApart(e, a, 2 * (std::max(e.reach, a.reach) + slack)))
                    continue;
                if (Meets(e, a)) TestPair(e, a);
            }
            Insert(e);
            e.segmentNumber = SWEEP_CONSUMED;
        }
        if (!findAll && !m_Crossings.empty()) break;
        for (std::size_t k = i; k < end; ++k)
            if (m_Events[k].segmentNumber != SWEEP_CONSUMED) Remove(m_Events[k].segmentNumber);
        i = end;
    }
    std::vector<clsSweepEvent>().swap(m_Active);
    m_nActiveCount = 0;
    m_FreeSlots.clear();
}

bool clsCrossingFinder::Meets(const clsSweepEvent& event, const clsSweepEvent& active) const {
    if (event.IsPassive() && active.IsPassive()) return false;
    if (event.polyline != active.polyline) return m_bActiveMeet || event.IsPassive() || active.IsPassive();
    if (!m_bCheckSelfCrossings) return false;
    if (std::abs(event.segmentNumber - active.segmentNumber) == 1) return false;
    // The last and the first segment of a closed polyline follow one another too.
    const std::uint16_t ends = SWEEP_FIRST | SWEEP_LAST;
    return !((event.flags & SWEEP_CLOSED) != 0 && (event.flags & ends) != 0 && (active.flags & ends) != 0);
}

void clsCrossingFinder::TestPair(const clsSweepEvent& event, const clsSweepEvent& active) {
    if (m_bTestParallel && event.segment.IsParallel(active.segment)) {
        TestOverlap(event, active);
    } else if (m_bUseEndRules && (event.IsOpenEnd() || active.IsOpenEnd())) {
        TestNearEnds(event, active);
    } else {
        TestSegments(event, active);
    }
}

std::int32_t clsCrossingFinder::Insert(const clsSweepEvent& event) {
    std::int32_t slot;
    if (!m_FreeSlots.empty()) {
        std::pop_heap(m_FreeSlots.begin(), m_FreeSlots.end());
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
        m_Active[static_cast<std::size_t>(slot)] = event;
    } else {
        slot = m_nActiveCount++;
        if (static_cast<std::size_t>(slot) < m_Active.size()) m_Active[static_cast<std::size_t>(slot)] = event;
        else m_Active.push_back(event);
    }
    m_SlotOf[static_cast<std::size_t>(event.segmentNumber)] = slot;
    return slot;
}

void clsCrossingFinder::Remove(std::int32_t segmentNumber) {
    if (segmentNumber <= 0 || static_cast<std::size_t>(segmentNumber) >= m_SlotOf.size()) return;
    const std::int32_t slot = m_SlotOf[static_cast<std::size_t>(segmentNumber)];
    if (slot < 0) return;
    m_SlotOf[static_cast<std::size_t>(segmentNumber)] = -1;
    m_Active[static_cast<std::size_t>(slot)].segmentNumber = SWEEP_CONSUMED;
    if (slot == m_nActiveCount - 1) {
        --m_nActiveCount;
    } else {
        m_FreeSlots.push_back(slot);
        std::push_heap(m_FreeSlots.begin(), m_FreeSlots.end());
    }
}

double clsCrossingFinder::PositionAt(const clsSweepEvent& event, double fraction) {
    if (fraction >= 1.0 && event.nextVertexIndex >= 0) return event.nextVertexIndex;
    return event.vertexIndex + std::clamp(fraction, 0.0, 1.0);
}

double clsCrossingFinder::PositionOn(const clsSweepEvent& event, const clsDPoint& p) {
    const clsDPoint start = event.segment.GetStart();
    const clsDPoint end = event.segment.GetEnd();
    if (SameXY(p, start)) return event.vertexIndex;
    if (SameXY(p, end)) return PositionAt(event, 1.0);
    return PositionAt(event, start.Distance(p) / event.segment.Length());
}

void clsCrossingFinder::Record(const clsSweepEvent& a, double positionA, const clsSweepEvent& b, double positionB,
                               const clsDPoint& p, bool touching, std::int32_t mask) {
    // Coordinates near the limits of a double can overflow on the way.
    if (!IsFinite(p) || !std::isfinite(positionA) || !std::isfinite(positionB)) return;
    // The record on one side of the meeting, the other side named in it.
    auto add = [&](const clsSweepEvent& on, double position, const clsSweepEvent& other, double otherPosition) {
        clsSweepSegment r;
        r.point = clsDPoint(p.x, p.y);
        r.touching = touching;
        r.segment = on.segment;
        r.owner = on.owner;
        r.position = position;
        r.polyline = on.polyline;
        r.otherOwner = other.owner;
        r.otherPolyline = other.polyline;
        r.otherPosition = otherPosition;
        AddCrossing(r);
    };
    if ((mask & 1) != 0) add(a, positionA, b, positionB);
    if ((mask & 2) != 0) add(b, positionB, a, positionA);
}

namespace {

// Where two segments meet exactly: a crossing strictly inside both (with its fractions
// along each), or an end of one lying on the other (touch). Lines along one another meet at
// no single point.
struct Meeting {
    bool met = false;
    bool touch = false;
    clsDPoint point;
    double fs = 0.0, ft = 0.0;  // of a crossing
};

Meeting MeetExactly(const clsSweepEvent& s, const clsSweepEvent& t) {
    Meeting m;
    const clsDPoint sa = s.segment.GetStart(), sb = s.segment.GetEnd();
    const clsDPoint ta = t.segment.GetStart(), tb = t.segment.GetEnd();
    const double o1 = Orient(ta, tb, sa), o2 = Orient(ta, tb, sb);
    if (o1 == 0 && o2 == 0) return m;
    const double o3 = Orient(sa, sb, ta), o4 = Orient(sa, sb, tb);
    if (Apart(o1, o2) && Apart(o3, o4)) {
        // Rounding must not move a crossing onto an end.
        m.fs = std::clamp(o1 / (o1 - o2), std::nextafter(0.0, 1.0), std::nextafter(1.0, 0.0));
        m.ft = std::clamp(o3 / (o3 - o4), std::nextafter(0.0, 1.0), std::nextafter(1.0, 0.0));
        m.point = clsDPoint(sa.x + m.fs * (sb.x - sa.x), sa.y + m.fs * (sb.y - sa.y));
        m.met = IsFinite(m.point);
        return m;
    }
    const clsDPoint* at = nullptr;
    if (o1 == 0 && InBox(t, sa)) at = &sa;
    else if (o2 == 0 && InBox(t, sb)) at = &sb;
    else if (o3 == 0 && InBox(s, ta)) at = &ta;
    else if (o4 == 0 && InBox(s, tb)) at = &tb;
    if (!at) return m;
    m.met = m.touch = true;
    m.point = clsDPoint(at->x, at->y);
    return m;
}

// The meeting of the near-end test: equal starts or equal ends (within precision) meet
// there; else the exact meeting; else where the lines cross, when that lies on each segment
// or within the tolerance of one of its ends.
bool MeetNear(const clsSweepEvent& s, const clsSweepEvent& t, double tolerance, clsDPoint* p) {
    const clsDPoint sa = s.segment.GetStart(), sb = s.segment.GetEnd();
    const clsDPoint ta = t.segment.GetStart(), tb = t.segment.GetEnd();
    if (sa == ta || sb == tb) {
        *p = sa == ta ? sa : sb;
        return true;
    }
    const Meeting exact = MeetExactly(s, t);
    if (exact.met) {
        *p = exact.point;
        return true;
    }
    if (tolerance == 0) return false;
    const double o1 = Orient(ta, tb, sa), o2 = Orient(ta, tb, sb);
    const double o3 = Orient(sa, sb, ta), o4 = Orient(sa, sb, tb);
    if (o1 == o2 || o3 == o4) return false;  // parallel
    const double fs = o1 / (o1 - o2), ft = o3 / (o3 - o4);
    // Taken along the segment it lies on, if either, so that it stays on that one's line.
    *p = ft >= 0 && ft <= 1 ? clsDPoint(ta.x + ft * (tb.x - ta.x), ta.y + ft * (tb.y - ta.y))
                            : clsDPoint(sa.x + fs * (sb.x - sa.x), sa.y + fs * (sb.y - sa.y));
    if (!IsFinite(*p)) return false;
    const double reach = tolerance * tolerance;
    auto near = [&](double f, const clsDPoint& a, const clsDPoint& b) {
        return (f >= 0 && f <= 1) || a.DistanceSquared(*p) < reach || b.DistanceSquared(*p) < reach;
    };
    return near(fs, sa, sb) && near(ft, ta, tb);
}

}  // namespace

void clsCrossingFinder::TestSegments(const clsSweepEvent& event, const clsSweepEvent& active) {
    const Meeting m = MeetExactly(event, active);
    if (!m.met) return;
    const std::int32_t mask = Classify(event, active);
    if (mask == 0) return;
    if (m.touch) {
        Record(event, PositionOn(event, m.point), active, PositionOn(active, m.point), m.point, true, mask);
    } else {
        Record(event, PositionAt(event, m.fs), active, PositionAt(active, m.ft), m.point, false, mask);
    }
}

void clsCrossingFinder::TestNearEnds(const clsSweepEvent& event, const clsSweepEvent& active) {
    clsDPoint p;
    if (!MeetNear(event, active, std::fabs(m_dIntersectTolerance), &p)) return;
    const std::int32_t mask = Classify(event, active);
    if (mask == 0) return;
    p.RoundToPrecision();
    const bool inEvent = InBox(event, p);
    const bool inActive = InBox(active, p);
    if (!inEvent && !inActive) return;
    // Outside its segment the meeting counts only beyond an open end: behind a first
    // segment's start, or past a last segment's end (after every place on that segment).
    auto position = [&p](const clsSweepEvent& e, bool inside, double* out) {
        if (inside) {
            *out = PositionOn(e, p);
            return true;
        }
        if (!e.IsOpenEnd()) return false;
        const double along = e.segment.GetStart().Distance(p) / e.segment.Length();
        const bool behind = Behind(e.segment, p);
        if ((e.flags & SWEEP_FIRST) != 0 && behind) {
            *out = e.vertexIndex - along;
            return true;
        }
        if ((e.flags & SWEEP_LAST) != 0 && !behind) {
            *out = e.vertexIndex + 1.0 + along;
            return true;
        }
        return false;
    };
    double at = 0.0, atActive = 0.0;
    if (!position(event, inEvent, &at) || !position(active, inActive, &atActive)) return;
    const clsSegment& s = event.segment;
    const clsSegment& t = active.segment;
    const bool touching = !inEvent || !inActive || p == s.GetStart() || p == s.GetEnd() || p == t.GetStart() ||
                          p == t.GetEnd();
    Record(event, at, active, atActive, p, touching, mask);
}

void clsCrossingFinder::TestOverlap(const clsSweepEvent& event, const clsSweepEvent& active) {
    clsDPoint counted[4];
    std::int32_t n = 0;
    // Each end of the first that lies on the second, once per place.
    auto round = [&](const clsSweepEvent& first, const clsSweepEvent& second) {
        const clsSegment& on = second.segment;
        for (const clsDPoint& e : {first.segment.GetStart(), first.segment.GetEnd()}) {
            if (e != on.GetStart() && e != on.GetEnd() && !on.Contains(e)) continue;
            if (std::any_of(counted, counted + n, [&e](const clsDPoint& c) { return c == e; })) continue;
            counted[n++] = e;
            const std::int32_t mask = Classify(first, second);
            if (mask == 0) continue;
            const clsDPoint p(e.x, e.y);
            double onSecond = PositionOn(second, p);
            if (e == on.GetStart()) onSecond = second.vertexIndex;
            else if (e == on.GetEnd()) onSecond = PositionAt(second, 1.0);
            Record(first, PositionOn(first, p), second, onSecond, p, true, mask);
        }
    };
    round(event, active);
    round(active, event);
}

std::int32_t clsCrossingFinder::Classify(const clsSweepEvent&, const clsSweepEvent&) { return 3; }

void clsCrossingFinder::AddCrossing(const clsSweepSegment& crossing) { m_Crossings.push_back(crossing); }
