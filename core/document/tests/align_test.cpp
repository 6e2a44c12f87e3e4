// A raster moved, and scaled along x and y, by pairs of taps: image point, then its place.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/document/tests/notice_recorder.h"
#include "core/objects/AREA.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/RASTER.h"

namespace aligntest {
namespace {

constexpr double TAP_HIT = 100000;  // a tap's hit rectangle: 10 cm square

// Positions in these tests are written in metres through M, while the document's coordinates run
// at 1,000,000 to the metre, the factor Corners divides by. Rasters reach the document through
// Held, and the taps go straight onto its tap stack.
class AlignRaster : public DocumentTest {
protected:
    // The raster's corners, anticlockwise from the bottom left, in metres.
    clsRaster* Raster(double x0, double y0, double x1, double y1, std::int32_t areaID = UNASSIGNED_LONG) {
        const clsDPoint corners[4] = {M(x0, y0), M(x1, y0), M(x1, y1), M(x0, y1)};
        auto* raster = new clsRaster(0, 4, corners, "aerial.tif");
        raster->SetAreaID(areaID);
        return Held(raster);
    }
    // Taps in tapping order, metres.
    void Taps(const std::vector<clsDPoint>& taps) {
        // AlignRaster leaves the taps on the stack, so without this a second case would run on its
        // own taps behind those of the first: after the one-pair case, 2 + 4 = 6.
        m_pDoc->ClearTaps();
        for (const clsDPoint& p : taps) m_pDoc->GetTapStack()->Push(clsTap(p, TAP_HIT, TAP_HIT));
    }
    // One "x,y" text in metres for each vertex, in vertex order, so a comparison also fails when
    // the right corners come back in another order.
    static std::vector<std::string> Corners(const clsDrawnObject* raster) {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < raster->GetCount(); ++i) {
            clsDPoint p;
            raster->GetVertex(i, &p);
            char text[64];
            // Adding 0.0 turns a negative zero into plain zero, which would otherwise print as
            // "-0". The six significant digits of %g hide rounding left by the scaling.
            std::snprintf(text, sizeof text, "%g,%g", p.x / 1e6 + 0.0, p.y / 1e6 + 0.0);
            out.push_back(text);
        }
        return out;
    }
    using Texts = std::vector<std::string>;
};

TEST_F(AlignRaster, CornersFollowTheTapPairs) {
    struct Case {
        const char* what;
        std::vector<clsDPoint> taps;
        Texts corners;
    };
    // The first pair fixes the shift: (10, 10) to (15, 12) adds (5, 2) to every corner. A second
    // pair adds a scale for each axis, the absolute ratio of the distances between places and
    // between image points. In the third case the image points share x = 5, so x keeps scale 1
    // while y gets 30 / 10 = 3 and 20 becomes 60. In the last, |-5 / 10| = 0.5 and |-20 / 10| = 2
    // take (20, 20) to (10, 40).
    const Case cases[] = {
        {"one pair shifts", {M(10, 10), M(15, 12)},
         {"5,2", "25,2", "25,22", "5,22"}},
        // sx = |20 / -10| = 2, sy = |40 / -20| = 2: the corner at (10, 0) goes to (120, 100).
        {"two pairs scale", {M(0, 0), M(100, 100), M(10, 20), M(120, 140)},
         {"100,100", "140,100", "140,140", "100,140"}},
        {"image points on one vertical keep the x scale", {M(5, 0), M(5, 0), M(5, 10), M(5, 30)},
         {"0,0", "20,0", "20,60", "0,60"}},
        {"a pair pointing back does not mirror", {M(0, 0), M(0, 0), M(10, 10), M(-5, -20)},
         {"0,0", "10,0", "10,40", "0,40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsRaster* raster = Raster(0, 0, 20, 20);
        Taps(c.taps);
        EXPECT_EQ(m_pDoc->AlignRaster(), DOC_DONE);
        EXPECT_EQ(Corners(raster), c.corners);
        EXPECT_EQ(m_pDoc->TapCount(), static_cast<std::int32_t>(c.taps.size()));  // the taps stay
        // The raster under the first tap is the one aligned, so one left behind could be picked in
        // a later case.
        m_pDoc->DestroyFeature(raster->GetAreaID(), raster->GetID());
    }
}

// Every refusal has to come before the first redraw notice, the undo step and the move, so the
// three are checked after each case.
TEST_F(AlignRaster, WrongTapCountsAndEmptyGroundChangeNothing) {
    clsRaster* raster = Raster(0, 0, 20, 20);
    noticetest::Recorder heard;
    m_pDoc->AddHandler(&heard, &noticetest::Recorder::Hear);
    struct Case {
        const char* what;
        std::vector<clsDPoint> taps;
        std::int32_t result;
    };
    // Only one or two whole pairs are accepted, so 0, 1, 3 and 5 taps fail on the count even where
    // the first tap lies on the raster. With a right count the first tap alone decides: the later
    // taps at (5, 5) do lie on the raster and still do not help.
    const Case cases[] = {
        {"no tap", {}, ALIGN_TAP_COUNT},
        {"one tap", {M(5, 5)}, ALIGN_TAP_COUNT},
        {"three taps", {M(5, 5), M(6, 6), M(7, 7)}, ALIGN_TAP_COUNT},
        {"five taps", {M(5, 5), M(6, 6), M(7, 7), M(8, 8), M(9, 9)}, ALIGN_TAP_COUNT},
        {"the first tap off the raster", {M(50, 50), M(5, 5)}, ALIGN_NO_RASTER},
        {"only a line under the first tap", {M(30, 0), M(5, 5), M(6, 6), M(7, 7)}, ALIGN_NO_RASTER},
    };
    // The line stands at x = 30, ten metres right of the raster, so the tap at (30, 0) finds a
    // feature, but no raster.
    Held(NewLine({M(30, -5), M(30, 5)}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Taps(c.taps);
        EXPECT_EQ(m_pDoc->AlignRaster(), c.result);
        EXPECT_EQ(Corners(raster), (Texts{"0,0", "20,0", "20,20", "0,20"}));
        EXPECT_EQ(m_pDoc->GetUndoManager().GetCount(), 0);
        EXPECT_EQ(heard.Count(NOTIFY_REDRAW), 0);
    }
    m_pDoc->RemoveHandler(&heard);
}

// No edit check: a raster of a read-only area moves; one undo step puts every corner back,
// while the area's sheet bounds keep what they grew by.
TEST_F(AlignRaster, AReadOnlyRasterMovesAndOneUndoPutsItBack) {
    clsArea* area = m_pWorld->MakeArea(memworld::MemoryWorld::READ_ONLY_AREA);
    clsRaster* raster = Raster(0, 0, 20, 20, memworld::MemoryWorld::READ_ONLY_AREA);
    ASSERT_EQ(raster->GetAreaID(), memworld::MemoryWorld::READ_ONLY_AREA);
    // Shows that the ordinary edit check refuses this raster; the success further down then proves
    // that aligning does not depend on that check.
    ASSERT_FALSE(m_pDoc->CheckFeatureEditable(raster, Rectangle(M(0, 0), M(20, 20)), false));
    area->SetSheetBounds(Rectangle(M(0, 0), M(20, 20)));
    noticetest::Recorder heard;
    m_pDoc->AddHandler(&heard, &noticetest::Recorder::Hear);

    // Both scales are 2: (140 - 100) / 20 along x and (90 - 50) / 20 along y, so the corner (20,
    // 20) lands on (140, 90).
    Taps({M(0, 0), M(100, 50), M(20, 20), M(140, 90)});
    ASSERT_EQ(m_pDoc->AlignRaster(), DOC_DONE);
    m_pDoc->RemoveHandler(&heard);
    EXPECT_EQ(Corners(raster), (Texts{"100,50", "140,50", "140,90", "100,90"}));
    EXPECT_EQ(heard.Count(NOTIFY_REDRAW), 2);  // before and after
    // The sheet grows to cover old and new ground together: its left edge stays at 0 although the
    // raster now begins at 100.
    const Rectangle grown = area->GetSheetBounds();
    EXPECT_EQ(grown.MinX(), M(0, 0).x);
    EXPECT_EQ(grown.MaxX(), M(140, 0).x);
    EXPECT_EQ(grown.MaxY(), M(0, 90).y);

    ASSERT_EQ(m_pDoc->GetUndoManager().GetCount(), 1);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetNewest()->GetLabel(), UNDO_ALIGN_RASTER);
    EXPECT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
    EXPECT_EQ(Corners(raster), (Texts{"0,0", "20,0", "20,20", "0,20"}));
    // The undo works on the same raster object, so pointers held to it before the alignment still
    // find it.
    EXPECT_EQ(m_pDoc->TryFindFeature(raster->GetID(), raster->GetAreaID(), nullptr), raster);
    EXPECT_EQ(area->GetSheetBounds().MaxX(), grown.MaxX());
}

}  // namespace
}  // namespace aligntest
