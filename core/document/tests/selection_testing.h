// Shared by the selection tests: a log of what a selection or the document tells, a line's
// state to compare with after an undo, and a document fixture with property sets 2 and 3 in
// its property list.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/objects/tests/objects_testing.h"
#include "orbel/DRECT.h"

// What one notifier said: the code, and for the selection codes their parameter read out.
struct SelectionHeard {
    std::int32_t code;
    Rectangle region;                  // 0x570001, 0x20001, 0x2000B
    clsSelectionCounts counts{0, 0};   // 0x570002
    clsSelectionPhase phase{nullptr, 0};  // 0x20004
};

class SelectionLog {
public:
    std::vector<SelectionHeard> heard;
    std::vector<std::int32_t> Codes(std::int32_t only = 0) const {
        std::vector<std::int32_t> codes;
        for (const SelectionHeard& h : heard)
            if (!only || h.code == only) codes.push_back(h.code);
        return codes;
    }
    std::vector<SelectionHeard> Of(std::int32_t code) const {
        std::vector<SelectionHeard> out;
        for (const SelectionHeard& h : heard)
            if (h.code == code) out.push_back(h);
        return out;
    }
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        SelectionHeard h{code, Rectangle()};
        if (parameter) {
            if (code == NOTIFY_SELECTION_REGION || code == NOTIFY_REDRAW || code == NOTIFY_SELECTION_HANDLES)
                h.region = *static_cast<Rectangle*>(parameter);
            if (code == NOTIFY_SELECTION_COUNT) h.counts = *static_cast<clsSelectionCounts*>(parameter);
            if (code == NOTIFY_SELECTION_PHASE) h.phase = *static_cast<clsSelectionPhase*>(parameter);
        }
        static_cast<SelectionLog*>(context)->heard.push_back(h);
    }
};

inline bool SameRegion(const Rectangle& a, const Rectangle& b) {
    return a.MinX() == b.MinX() && a.MinY() == b.MinY() && a.Width() == b.Width() && a.Height() == b.Height();
}

inline Rectangle RegionOf(const clsDrawnObject* object) {
    Rectangle r;
    object->GetBounds(&r);
    return r;
}

// A line as it stands: its key, every ordinate (z to the bit) and precision, the closed flag
// and the timestamp.
struct LineState {
    clsObjectKey key;
    std::vector<clsDPoint> points;
    bool closed = false;
    std::uint32_t stamp = 0;
};

inline LineState LineStateOf(const clsDrawnObject* f) {
    return {f->GetKey(), PointsOf(f), f->IsClosed(), f->GetTimestamp().GetValue()};
}

inline ::testing::AssertionResult RestoredLine(const LineState& before, const clsDrawnObject* f) {
    if (!f) return ::testing::AssertionFailure() << "not held";
    const LineState now = LineStateOf(f);
    if (!(now.key == before.key)) return ::testing::AssertionFailure() << "key changed";
    if (now.closed != before.closed) return ::testing::AssertionFailure() << "closed flag changed";
    if (now.stamp != before.stamp) return ::testing::AssertionFailure() << "timestamp " << now.stamp;
    if (now.points.size() != before.points.size())
        return ::testing::AssertionFailure() << now.points.size() << " points, not " << before.points.size();
    for (std::size_t i = 0; i < now.points.size(); ++i) {
        const clsDPoint &a = now.points[i], &b = before.points[i];
        // x and y by value: a line's compressed copy gives a 0 ordinate back as -0.
        if (a.x != b.x || a.y != b.y || std::memcmp(&a.z, &b.z, sizeof a.z) != 0 || a.precision != b.precision)
            return ::testing::AssertionFailure() << "point " << i << " is (" << a.x << ", " << a.y << ")";
    }
    return ::testing::AssertionSuccess();
}

// The current document with property sets 2 and 3 in its property list, listened to.
class SelectionTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        const std::int32_t sets[] = {2, 3};
        m_pDoc->GetPropertyMap()->SetSize(2, sets);
        m_pDoc->AddHandler(&docLog, &SelectionLog::Callback);
    }
    void TearDown() override {
        m_pDoc->RemoveHandler(&docLog);
        DocumentTest::TearDown();
    }
    // A held line from (x, y) to (x + 10, y) metres.
    clsDrawnObject* HeldLine(double x, double y) { return Held(NewLine({M(x, y), M(x + 10, y)})); }

    SelectionLog docLog;
};
