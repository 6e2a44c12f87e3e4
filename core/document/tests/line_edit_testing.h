// Shared by the tests of edits of lines by taps: the operations the document opened, a line's
// state to show that an undo or a refusal left it exactly as it was, and a document fixture
// that taps and keeps every undo step.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/TAPSTACK.h"
#include "core/document/UNDO.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/tests/objects_testing.h"

namespace line_edit_testing {

// What the document did: the outermost operations begun, and every operation open at any
// notice (outer * 1000 + inner). Register with the document's AddHandler and Hear.
struct OperationsHeard {
    std::vector<std::int32_t> begun;
    std::vector<std::int32_t> open;
    clsCoreDoc* doc = nullptr;
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<OperationsHeard*>(context);
        if (code == NOTIFY_OPERATION_BEGUN) self->begun.push_back(*static_cast<std::int32_t*>(parameter));
        std::int32_t outer = 0;
        std::int32_t inner = 0;
        self->doc->GetOperations(&outer, &inner);
        const std::int32_t both = outer * 1000 + inner;
        if (outer && (self->open.empty() || self->open.back() != both)) self->open.push_back(both);
    }
};

// A line's points, closed flag and time stamp.
struct Snapshot {
    explicit Snapshot(const clsDrawnObject* line)
        : points(PointsOf(line)), closed(line->IsClosed()), stamp(line->GetTimestamp().GetValue()) {}
    std::vector<clsDPoint> points;
    bool closed;
    std::uint32_t stamp;
};

// The line is exactly as it was: points (x and y to the unit), closed flag and time stamp.
inline ::testing::AssertionResult Unchanged(const clsDrawnObject* line, const Snapshot& before) {
    const Snapshot now(line);
    if (now.points.size() != before.points.size())
        return ::testing::AssertionFailure() << now.points.size() << " points";
    for (std::size_t i = 0; i < now.points.size(); ++i)
        if (now.points[i].x != before.points[i].x || now.points[i].y != before.points[i].y)
            return ::testing::AssertionFailure() << "point " << i << " moved";
    if (now.closed != before.closed) return ::testing::AssertionFailure() << "closed flag changed";
    if (now.stamp != before.stamp) return ::testing::AssertionFailure() << "time stamp changed";
    return ::testing::AssertionSuccess();
}

// The document of the selection tests, heard for its operations, with an undo stack that
// keeps every step.
class LineEditTest : public SelectionTest {
protected:
    // A tap's hit rectangle: 10 cm square.
    static constexpr double TAP_SIZE = 100000;

    void SetUp() override {
        SelectionTest::SetUp();
        m_pDoc->GetUndoManager().SetStackSize(0);
        heard.doc = m_pDoc;
        m_pDoc->AddHandler(&heard, &OperationsHeard::Hear);
    }
    void TearDown() override {
        m_pDoc->RemoveHandler(&heard);
        SelectionTest::TearDown();
    }
    // Taps at the points, in place of those there, each at the height given.
    void Tap(const std::vector<clsDPoint>& taps, double z = UNASSIGNED_DOUBLE) {
        m_pDoc->ClearTaps();
        for (const clsDPoint& p : taps)
            m_pDoc->GetTapStack()->Push(clsTap(clsDPoint(p.x, p.y, z), TAP_SIZE, TAP_SIZE));
    }
    clsUndoManager& Undo() { return m_pDoc->GetUndoManager(); }

    OperationsHeard heard;
};

}  // namespace line_edit_testing
