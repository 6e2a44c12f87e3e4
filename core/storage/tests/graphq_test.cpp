/*
 * Runs point queries against one small document and checks which line each finds, at what place,
 * and whether the query accepts it. A run has three steps in a fixed order: SetPoint lays a square
 * around the point, the document's RunQuery gathers the lines that meet it, and Search picks a
 * place on them and judges it by the mode bits. The tests read the results, the candidates and the
 * square back from the query between those steps. Coordinates are written in metres and compared
 * in document units, a million to the metre.
 */
#include "core/storage/GRAPHQ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/FQUERY.h"
#include "core/objects/DIM.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/storage/tests/storage_testing.h"
#include "platform/testing/testing.h"

using stgtest::M;

namespace {

// Feature IDs of the four lines. The text and the dimension take 10 and 11, so the ID in a result
// is enough to tell what was found.
constexpr std::int32_t OPEN = 1, CLOSED = 2, RING = 3, SHORT = 4;

// A document of area 2 holding, far apart:
//   OPEN   (0, 0) - (10, 0) - (10, 10)
//   CLOSED (20, 0) - (30, 0) - (30, 10) - (20, 10), closed
//   RING   (40, 0) - (45, 0) - (45, 5) - (40, 0), open with both ends alike
//   SHORT  (50, 0) - (50.4, 0)
// and a text and a dimension lying on OPEN's first end.
struct GraphDoc {
    // The lines stand at least ten metres apart, far more than the tolerance of half a metre, so a
    // square around a point never reaches two of them.
    GraphDoc() {
        Line(OPEN, {M(0, 0), M(10, 0), M(10, 10)}, false);
        Line(CLOSED, {M(20, 0), M(30, 0), M(30, 10), M(20, 10)}, true);
        Line(RING, {M(40, 0), M(45, 0), M(45, 5), M(40, 0)}, false);
        Line(SHORT, {M(50, 0), M(50.4, 0)}, false);
        text = new clsText(10, "Node", M(0, 0));
        Add(text);
        dimension = new clsDimension(11, clsFeaturePointRef(M(0, 0), nullptr), clsFeaturePointRef(M(0, 5), nullptr));
        Add(dimension);
    }
    void Line(std::int32_t id, std::vector<clsDPoint> points, bool closed) {
        Add(new clsPolyline(id, static_cast<std::int32_t>(points.size()), points.data(), closed));
    }
    // Into area 2 under its own ID.
    void Add(clsDrawnObject* feature) {
        feature->SetAreaID(memworld::MemoryWorld::DEFAULT_AREA);
        // AddFeature answers 0 for success. A feature that failed to go in would otherwise show up
        // later as a puzzling "not found".
        EXPECT_EQ(doc.AddFeature(feature), 0);
    }
    // SetPoint, a run over the document, Search.
    bool Run(clsGraphPointQuery& query, const clsDPoint& point, double tolerance) {
        // The order matters: SetPoint sets the square that the run gathers by and drops the
        // candidates of the point before, and Search looks at nothing but what the run gathered.
        query.SetPoint(point, tolerance);
        doc.RunQuery(&query, -1);
        return query.Search();
    }
    // Must stay declared before world, which is built on a reference to it: members are
    // constructed in this order and destroyed in reverse.
    clsCoreDoc doc;
    memworld::MemoryWorld world{doc};
    // Plain pointers to features added to doc, kept so that tests can ask for them by identity.
    // They are not deleted here.
    clsText* text = nullptr;
    clsDimension* dimension = nullptr;
};

// One expected result. vertex is the start of the segment the place lies on, or the vertex itself.
// position is the fraction along that segment and is filled by segment hits alone: (10, 2.5) on
// OPEN's second segment gives vertex 1 and 0.25, while a nearest point found in the middle of a
// segment keeps 0.
struct Place {
    std::int32_t id;
    double x, y;  // metres
    std::uint32_t vertex;
    double position;
};

// In document units, like the points M() makes.
constexpr double TOL = 0.5e6;  // half a metre

}  // namespace

TEST(GraphPointQuery, ModesFindThePlaceAtEndsVerticesAndAlongSegments) {
    constexpr std::uint16_t ALONG = GRAPHQ_ALONG_LINE, NEAR = GRAPHQ_WITHIN_TOLERANCE, AT = GRAPHQ_AT_VERTEX,
                            SEG = GRAPHQ_SEGMENT_HITS;
    // answer and found are checked apart because they can differ: with no acceptance bit set,
    // Search still leaves the place it found in the results but answers false.
    struct Case {
        const char* name;
        std::uint16_t mode;
        double x, y;
        bool answer;
        std::vector<Place> found;
    };
    // Without SEG a line becomes a candidate by having a vertex in the square, so at (5, 0.2),
    // where the square spans 4.5 to 5.5, OPEN is not even looked at. Without ALONG the ends alone
    // are judged, and at (10, 0) both are 10 m away. Distances are straight lines: (-0.3, 0.2) is
    // about 0.36 m from the first end and passes, while (5, 0.7) is 0.7 m from the line and fails.
    const Case cases[] = {
        // Open line, its first end.
        {"end, ends within tolerance", NEAR, 0, 0, true, {{OPEN, 0, 0, 0, 0}}},
        {"end, ends coinciding", AT, 0, 0, true, {{OPEN, 0, 0, 0, 0}}},
        {"end, no acceptance bit: found but false", 0, 0, 0, false, {{OPEN, 0, 0, 0, 0}}},
        {"end, along the line", ALONG | NEAR, 0, 0, true, {{OPEN, 0, 0, 0, 0}}},
        {"end, any vertex coinciding", ALONG | AT, 0, 0, true, {{OPEN, 0, 0, 0, 0}}},
        {"off the end, outside the line's bounds, within tolerance", NEAR, -0.3, 0.2, true, {{OPEN, 0, 0, 0, 0}}},
        {"off the end, coinciding wanted", AT, -0.3, 0.2, false, {}},
        {"last end coinciding", AT, 10, 10, true, {{OPEN, 10, 10, 2, 0}}},
        // Open line, its inner vertex.
        {"inner vertex, ends coinciding", AT, 10, 0, false, {}},
        {"inner vertex, both ends beyond tolerance", NEAR, 10, 0, false, {}},
        {"inner vertex, any vertex coinciding", ALONG | AT, 10, 0, true, {{OPEN, 10, 0, 1, 0}}},
        {"inner vertex, nearest point is that vertex", ALONG | NEAR, 10, 0, true, {{OPEN, 10, 0, 1, 0}}},
        {"inner vertex, segment hits do not replace the end found", SEG | NEAR, 10, 0, false, {}},
        // Open line, along a segment.
        {"mid-segment, no vertex in the square: no candidate", ALONG | NEAR, 5, 0.2, false, {}},
        {"mid-segment, nearest point on the line", SEG | ALONG | NEAR, 5, 0.2, true, {{OPEN, 5, 0, 0, 0}}},
        {"mid-segment, nearest point beyond tolerance", SEG | ALONG | NEAR, 5, 0.7, false, {}},
        {"mid-segment, segment hit when no end coincides", SEG | AT, 5, 0, true, {{OPEN, 5, 0, 0, 0.5}}},
        {"mid-segment, segment hit when no vertex coincides", SEG | ALONG | AT, 10, 2.5, true, {{OPEN, 10, 2.5, 1, 0.25}}},
        {"mid-segment, the nearer end is the place and lies too far", SEG | NEAR, 5, 0, false, {}},
        {"mid-segment, no acceptance bit", SEG, 5, 0, false, {}},
        // Closed line: never by its ends; its vertices and closing segment count.
        {"closed, ends within tolerance", NEAR, 20, 0, false, {}},
        {"closed, ends coinciding", AT, 20, 0, false, {}},
        {"closed, nearest end without tolerance", 0, 20, 0, false, {}},
        {"closed, any vertex coinciding", ALONG | AT, 20, 0, true, {{CLOSED, 20, 0, 0, 0}}},
        {"closed, last vertex coinciding", ALONG | AT, 20, 10, true, {{CLOSED, 20, 10, 3, 0}}},
        {"closed, segment hit at its first vertex", SEG | AT, 20, 0, true, {{CLOSED, 20, 0, 0, 0}}},
        {"closed, segment hit on the closing segment", SEG | AT, 20, 5, true, {{CLOSED, 20, 5, 3, 0.5}}},
        {"closed, nearest point on the closing segment", SEG | ALONG | NEAR, 20.3, 5, true, {{CLOSED, 20, 5, 3, 0}}},
        {"closed, nearest point ending at the first vertex", SEG | ALONG | NEAR, 19.8, -0.2, true,
         {{CLOSED, 20, 0, 0, 0}}},
        // Open line whose two ends are alike: vertex 0.
        {"ring ends, ends coinciding", AT, 40, 0, true, {{RING, 40, 0, 0, 0}}},
        {"ring ends, any vertex coinciding", ALONG | AT, 40, 0, true, {{RING, 40, 0, 0, 0}}},
        // Equal distances to both ends: the last.
        {"equal distances to both ends", NEAR, 50.2, 0, true, {{SHORT, 50.4, 0, 1, 0}}},
        {"nearer first end", NEAR, 50.1, 0, true, {{SHORT, 50, 0, 0, 0}}},
        {"far from everything", NEAR | AT | ALONG | SEG, 70, 70, false, {}},
    };
    // Shared by the cases, since queries leave the document unchanged. The query is built anew for
    // each case because its mode is given at construction.
    GraphDoc scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsGraphPointQuery query(&scene.doc, c.mode);
        EXPECT_EQ(scene.Run(query, M(c.x, c.y), TOL), c.answer);
        const auto& results = query.GetResults();
        // Has to stop the test on a mismatch, because the loop below indexes c.found by the
        // results' count.
        ASSERT_EQ(results.size(), c.found.size());
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i].feature->GetID(), c.found[i].id);
            // The table is in metres and the place in document units, so this allows a thousandth
            // of a unit for rounding.
            EXPECT_NEAR(results[i].place.x, c.found[i].x * 1e6, 1e-3);
            EXPECT_NEAR(results[i].place.y, c.found[i].y * 1e6, 1e-3);
            EXPECT_EQ(results[i].vertex, c.found[i].vertex);
            EXPECT_NEAR(results[i].position, c.found[i].position, 1e-12);
        }
    }
}

// Checks the filter from three sides: what a run collects, what Examine answers when handed such a
// feature, and what an ordinary query over the same square collects.
TEST(GraphPointQuery, TextsAndDimensionsAreNeverCandidates) {
    GraphDoc scene;
    // Both inner queries, at a point where the text and the dimension lie with OPEN's end.
    for (const std::uint16_t mode : {std::uint16_t{GRAPHQ_WITHIN_TOLERANCE}, std::uint16_t{GRAPHQ_SEGMENT_HITS | 0x7}}) {
        SCOPED_TRACE(mode);
        clsGraphPointQuery query(&scene.doc, mode);
        EXPECT_TRUE(scene.Run(query, M(0, 0), TOL));
        ASSERT_NE(query.GetCandidates(), nullptr);
        // OPEN alone, although three features touch this point.
        EXPECT_EQ(query.GetCandidates()->GetCount(), 1);
        EXPECT_FALSE(query.GetCandidates()->Contains(scene.text));
        EXPECT_FALSE(query.GetCandidates()->Contains(scene.dimension));
        ASSERT_EQ(query.GetResults().size(), 1u);
        EXPECT_EQ(query.GetResults()[0].feature->GetID(), OPEN);
        // Offered directly, they are passed over without stopping the run.
        EXPECT_FALSE(query.Examine(scene.text));
        EXPECT_FALSE(query.Examine(scene.dimension));
    }
    // Without the graph query's filter the same square collects both.
    for (const std::int16_t mode : {FQ_VERTEX_INSIDE, FQ_BOUNDS_MEET}) {
        clsFeatureQuery plain(nullptr, mode);
        // Takes a corner and a size, not two corners. This is the square that SetPoint(M(0, 0),
        // TOL) lays down, from -0.5 to 0.5 m both ways.
        plain.SetRect(Rectangle(-TOL, -TOL, 2 * TOL, 2 * TOL));
        scene.doc.RunQuery(&plain, -1);
        EXPECT_TRUE(plain.GetResults()->Contains(scene.text)) << mode;
        EXPECT_TRUE(plain.GetResults()->Contains(scene.dimension)) << mode;
    }
}

// Uses one query for several points in turn, so anything left over from an earlier point would
// show in the counts.
TEST(GraphPointQuery, EachPointStartsFromItsOwnCandidatesAndSquare) {
    GraphDoc scene;
    clsGraphPointQuery query(&scene.doc, GRAPHQ_WITHIN_TOLERANCE);
    EXPECT_TRUE(scene.Run(query, M(0, 0), TOL));
    const Rectangle square = query.GetRect();
    // Compared exactly: 0 plus or minus 500000 has no rounding in a double.
    EXPECT_EQ(square.MinX(), -TOL);
    EXPECT_EQ(square.MinY(), -TOL);
    EXPECT_EQ(square.Width(), 2 * TOL);
    EXPECT_EQ(square.Height(), 2 * TOL);

    // The next point finds only SHORT: OPEN left the candidates and holds no reference.
    clsFeature* open = query.GetResults()[0].feature;
    // The square runs from 49.6 to 50.6 and holds both ends of SHORT, yet the line is counted once
    // among the candidates.
    EXPECT_TRUE(scene.Run(query, M(50.1, 0), TOL));
    EXPECT_EQ(query.GetCandidates()->GetCount(), 1);
    ASSERT_EQ(query.GetResults().size(), 1u);
    EXPECT_EQ(query.GetResults()[0].feature->GetID(), SHORT);
    EXPECT_EQ(open->GetRefCount(), 1);  // the document's own

    // Nothing near: no results, false.
    EXPECT_FALSE(scene.Run(query, M(-100, -100), TOL));
    EXPECT_TRUE(query.GetResults().empty());

    // A tolerance that is not a distance is reported and taken as 0: a point square.
    for (const double bad : {-1.0, std::nan("")}) {
        // The prompt has to be expected before SetPoint, which raises it. That none is pending
        // afterwards proves it was shown. NaN is tried beside -1 because it compares false with
        // everything, so a plain "less than 0" check would let it through.
        platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "is not a distance");
        query.SetPoint(M(1, 1), bad);
        EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u);
        EXPECT_EQ(query.GetTolerance(), 0.0);
        EXPECT_EQ(query.GetRect().Width(), 0.0);
        // With no width the square's corner is the point itself, 1 m or 1e6 units.
        EXPECT_EQ(query.GetRect().MinX(), 1e6);
    }
}
