/*
 * Stores or reads strokes of screen points and measures the box round them. Both kinds of ink
 * answer the same indexed questions, so the bounds are computed once, in the base class, through
 * the virtual calls. Freehand ink keeps its points in vectors filled by BeginStroke and AddPoint.
 * Pen ink keeps only a handle and asks the pen link afresh at each call, so its answers can change
 * when pen services go away.
 */
#include "core/exchange/INK.h"

#include <algorithm>
#include <cstddef>

clsLRect clsInk::GetBounds() const {
    bool any = false;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    clsLPoint p;
    for (std::int32_t s = 0; s < GetStrokeCount(); ++s) {
        // GetPoint ends the inner loop by returning false past the last point, so no point count
        // is asked for here and a stroke without points adds nothing.
        for (std::int32_t i = 0; GetPoint(s, i, &p); ++i) {
            if (!any) {
                left = right = p.x;
                top = bottom = p.y;
                any = true;
            }
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    }
    if (!any) return clsLRect();
    // One past the last pixel, in 64 bits: screen points never come near the limits, but a
    // stroke added by a caller could.
    auto extent = [](std::int32_t low, std::int32_t high) {
        // Pixels 10 to 12 give 12 - 10 + 1 = 3. From -2000000000 to 2000000000 the sum is
        // 4000000001, which is cut to INT32_MAX instead of wrapping to a negative size.
        return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{high} - low + 1, INT32_MAX));
    };
    return clsLRect(clsLPoint(left, top, 0), clsLSize(extent(left, right), extent(top, bottom)));
}

// ---- Freehand ink ----

void clsStrokeInk::BeginStroke() { m_Strokes.emplace_back(); }

void clsStrokeInk::AddPoint(std::int32_t x, std::int32_t y) {
    if (m_Strokes.empty()) m_Strokes.emplace_back();
    m_Strokes.back().emplace_back(x, y, 0);
}

bool clsStrokeInk::IsPenDownStroke(std::int32_t stroke) const { return stroke >= 0 && stroke < GetStrokeCount(); }

std::int32_t clsStrokeInk::GetPointCount(std::int32_t stroke) const {
    if (stroke < 0 || stroke >= GetStrokeCount()) return 0;
    return static_cast<std::int32_t>(m_Strokes[static_cast<std::size_t>(stroke)].size());
}

bool clsStrokeInk::GetPoint(std::int32_t stroke, std::int32_t index, clsLPoint* out) const {
    // GetPointCount gives 0 for a stroke out of range, so this one test covers both indexes and
    // the casts below never see a negative number.
    if (!out || index < 0 || index >= GetPointCount(stroke)) return false;
    *out = m_Strokes[static_cast<std::size_t>(stroke)][static_cast<std::size_t>(index)];
    return true;
}

// ---- Pen ink ----

clsPenInk::clsPenInk(HPENDATA penData) : m_hPenData(penData) {}

clsPenInk::~clsPenInk() { SetPenData(0); }

void clsPenInk::SetPenData(HPENDATA penData) {
    // Setting the handle already held must do nothing: going on would destroy it and then keep it.
    if (penData == m_hPenData) return;
    if (m_hPenData && PenAvailable) PenLinkTable.DestroyPenData(m_hPenData);
    m_hPenData = penData;
}

// The strokes are read from the pen data through the link, only while pen services are there.
std::int32_t clsPenInk::GetStrokeCount() const {
    std::uint32_t strokes = 0;
    if (!m_hPenData || !PenAvailable) return 0;
    if (PenLinkTable.GetPenDataAttributes(m_hPenData, &strokes, GPA_STROKES) != 1) return 0;
    // A count above INT32_MAX would turn negative in the cast.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(strokes, INT32_MAX));
}

bool clsPenInk::IsPenDownStroke(std::int32_t stroke) const {
    std::uint32_t down = 0;
    // GetStrokeCount is 0 without a handle or without pen services, so passing this test also
    // means that the link may be called.
    if (stroke < 0 || stroke >= GetStrokeCount()) return false;
    return PenLinkTable.GetStrokeAttributes(m_hPenData, static_cast<std::uint32_t>(stroke), &down, GSA_DOWN) == 1 &&
           down != 0;
}

std::int32_t clsPenInk::GetPointCount(std::int32_t stroke) const {
    std::uint32_t points = 0;
    if (stroke < 0 || stroke >= GetStrokeCount()) return 0;
    if (PenLinkTable.GetStrokeAttributes(m_hPenData, static_cast<std::uint32_t>(stroke), &points, GSA_POINTS) != 1)
        return 0;
    return static_cast<std::int32_t>(std::min<std::uint32_t>(points, INT32_MAX));
}

bool clsPenInk::GetPoint(std::int32_t stroke, std::int32_t index, clsLPoint* out) const {
    if (!out || index < 0 || index >= GetPointCount(stroke)) return false;
    PenPoint p;
    // One point is asked for, so any answer but 1 is a failure; reading into a local leaves the
    // caller's point untouched then.
    if (PenLinkTable.GetPointsFromPenData(m_hPenData, static_cast<std::uint32_t>(stroke),
                                          static_cast<std::uint32_t>(index), 1, &p) != 1)
        return false;
    *out = clsLPoint(p.x, p.y, 0);
    return true;
}
