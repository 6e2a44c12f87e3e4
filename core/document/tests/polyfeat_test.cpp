/*
 * Turns rings into point sequences through PolylineToFeatures and checks how holes are joined to
 * the ring around them by a bridge. Convert flattens the rings, calls the function on pre-filled
 * buffers and copies what was reported into a Conversion, which the tests then compare. Ring
 * positions come in pairs: the first and last index of a ring in the output points. Convert also
 * checks the unwritten buffers, so a failure is tested for leaving no trace.
 */
#include "core/document/POLYFEAT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/objects/tests/objects_testing.h"
#include "platform/ui/prompter.h"

namespace {

using Pts = std::vector<std::pair<double, double>>;

// Points and positions stay empty unless result is 0, so assert the result before indexing into
// them.
struct Conversion {
    std::int32_t result = 0;
    Pts points;
    std::vector<std::int16_t> positions;
};

// Runs the conversion over rings given one after another, with room to spare.
Conversion Convert(const std::vector<Pts>& rings, const std::vector<RingLink>& links = {},
                   std::int32_t pointRoom = 40000, std::int32_t ringRoom = 20000) {
    std::vector<double> input;
    std::vector<std::int16_t> starts;
    for (const Pts& ring : rings) {
        // Starts count points, not doubles: after the five points of kOuter, the hole starts at 5.
        starts.push_back(static_cast<std::int16_t>(input.size() / 2));
        for (const auto& p : ring) {
            input.push_back(p.first);
            input.push_back(p.second);
        }
    }
    // The -1 fill marks what was not written, so a coordinate of -1 in the output could hide a
    // stray write. The two spare doubles keep the check at pointsWritten inside the buffer when
    // the room is full.
    std::vector<double> out(static_cast<std::size_t>(pointRoom) * 2 + 2, -1.0);
    std::vector<std::int16_t> pos(static_cast<std::size_t>(ringRoom) * 2 + 2, -1);
    PolylineFeatureOutput output;
    output.points = out.data();
    output.pointRoom = pointRoom;
    output.ringPositions = pos.data();
    output.ringRoom = ringRoom;
    Conversion c;
    c.result = PolylineToFeatures(input.data(), static_cast<std::int32_t>(input.size() / 2),
                                  static_cast<std::int16_t>(input.size() / 2), starts.data(),
                                  static_cast<std::int16_t>(starts.size()), &output, links.data(),
                                  static_cast<std::int16_t>(links.size()));
    if (c.result == 0) {
        for (std::int32_t i = 0; i < output.pointsWritten; ++i) c.points.emplace_back(out[2 * i], out[2 * i + 1]);
        c.positions.assign(pos.begin(), pos.begin() + 2 * output.ringsWritten);
    }
    // Nothing is written past what was reported, and nothing at all on failure.
    if (c.result == 0) {
        EXPECT_EQ(out[2 * output.pointsWritten], -1.0);
    } else {
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return v == -1.0; }));
        EXPECT_TRUE(std::all_of(pos.begin(), pos.end(), [](std::int16_t v) { return v == -1; }));
    }
    return c;
}

const Pts kOuter = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
// Counter-clockwise, opposite to kOuter, so neither ring is reversed in the expected points.
const Pts kHole = {{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}};

}  // namespace

TEST(PolylineToFeatures, SquareWithHoleInEitherOrder) {
    // The first outer point is repeated after the hole to return over the bridge: 5 + 5 + 1 = 11
    // points.
    const Pts expected = {{0, 0}, {4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    for (const auto& rings : {std::vector<Pts>{kOuter, kHole}, std::vector<Pts>{kHole, kOuter}}) {
        Conversion c = Convert(rings);
        ASSERT_EQ(c.result, 0);
        EXPECT_EQ(c.points, expected);
        // The outer ring spans 0 to 10 and the hole 1 to 5 within it, whichever was given first.
        EXPECT_EQ(c.positions, (std::vector<std::int16_t>{0, 10, 1, 5}));
    }
}

TEST(PolylineToFeatures, SingleRingAndDisjointRingsComeOutSeparatelyAndClockwise) {
    Conversion one = Convert({kOuter});
    ASSERT_EQ(one.result, 0);
    EXPECT_EQ(one.points, kOuter);
    EXPECT_EQ(one.positions, (std::vector<std::int16_t>{0, 4}));

    // The second ring is given counter-clockwise and comes out reversed.
    Conversion two = Convert({kOuter, {{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}}});
    ASSERT_EQ(two.result, 0);
    EXPECT_EQ(two.positions, (std::vector<std::int16_t>{0, 4, 5, 9}));
    // The second ring starts at index 5, so index 6 is its second point: (20,10) instead of the
    // given (30,0).
    EXPECT_EQ(two.points[6], std::make_pair(20.0, 10.0));
}

TEST(PolylineToFeatures, ThreeDeepNestingIsOneSequenceInDepthOrder) {
    // Given innermost first: each later ring takes the earlier ones below it.
    Conversion c = Convert({ClosedBox(4, 4, 6, 6), ClosedBox(2, 2, 8, 8), ClosedBox(0, 0, 10, 10)});
    ASSERT_EQ(c.result, 0);
    ASSERT_EQ(c.positions.size(), 6u);
    // Outer 5 + hole 5 + island 5 + one repeat per bridge.
    EXPECT_EQ(c.points.size(), 17u);
    EXPECT_EQ(c.points.front(), std::make_pair(0.0, 0.0));
    EXPECT_EQ(c.points[c.positions[1]], std::make_pair(0.0, 0.0));
    EXPECT_EQ(c.points[static_cast<std::size_t>(c.positions[2])], std::make_pair(2.0, 2.0));
    EXPECT_EQ(c.points[static_cast<std::size_t>(c.positions[4])], std::make_pair(4.0, 4.0));
    // The next three checks say that the ranges nest: the island lies within the hole and the hole
    // within the outer ring.
    EXPECT_LT(c.positions[2], c.positions[4]);
    EXPECT_LT(c.positions[5], c.positions[3]);
    EXPECT_LT(c.positions[3], c.positions[1]);
    // The island (clockwise again) is written (4,4),(4,6),...
    EXPECT_EQ(c.points[static_cast<std::size_t>(c.positions[4]) + 1], std::make_pair(4.0, 6.0));
}

TEST(PolylineToFeatures, OpenRingIsClosedSoNoVertexIsLost) {
    Conversion c = Convert({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}});
    ASSERT_EQ(c.result, 0);
    EXPECT_EQ(c.points, kOuter);
}

TEST(PolylineToFeatures, LinkChoosesTheBridge) {
    // Outer vertex 2 (10,10) to hole vertex 2 (6,6).
    Conversion c = Convert({kOuter, kHole}, {{0, 1, 2, 2}});
    ASSERT_EQ(c.result, 0);
    // The path leaves the outer ring at (10,10), goes round the hole from (6,6) back to (6,6) and
    // repeats (10,10). The link thus also moves the hole's starting point away from (4,4).
    const Pts expected = {{0, 0}, {0, 10}, {10, 10}, {6, 6}, {4, 6}, {4, 4}, {6, 4}, {6, 6}, {10, 10}, {10, 0}, {0, 0}};
    EXPECT_EQ(c.points, expected);
    EXPECT_EQ(c.positions, (std::vector<std::int16_t>{0, 10, 3, 7}));
}

TEST(PolylineToFeatures, FailuresAnswerMinusOneAndWriteNothing) {
    struct Case {
        const char* what;
        std::vector<Pts> rings;
        std::vector<RingLink> links;
        std::int32_t pointRoom;
    };
    // The rings have five points, so link vertex 5 is the first one outside. The square with its
    // hole needs 11 points, one more than the room of 10.
    const std::vector<Case> cases = {
        {"link vertex outside its ring", {kOuter, kHole}, {{0, 1, 5, 0}}, 40000},
        {"negative link vertex", {kOuter, kHole}, {{0, 1, 0, -1}}, 40000},
        {"output room too small", {kOuter, kHole}, {}, 10},
        // Two holes meeting at their common leftmost vertex: every bridge from it touches the
        // other hole, and neither gets one to join the other to.
        {"no bridge for any hole", {kOuter, {{2, 5}, {5, 8}, {5, 6}, {2, 5}}, {{2, 5}, {5, 4}, {5, 2}, {2, 5}}}, {}, 40000},
    };
    for (const Case& c : cases) EXPECT_EQ(Convert(c.rings, c.links, c.pointRoom).result, -1) << c.what;
}

TEST(PolylineToFeatures, OutputPastSixteenBitLimitsFails) {
    // Points: a square with n extra vertices along its bottom, and two holes, each adding
    // its five points and one repeat of its bridge vertex.
    auto framed = [](int n) {
        Pts ring;
        for (int i = 0; i <= n + 1; ++i) ring.emplace_back(100.0 * i / (n + 1), 0.0);
        ring.emplace_back(100, 100);
        ring.emplace_back(0, 100);
        ring.emplace_back(0, 0);
        return std::vector<Pts>{ring, ClosedBox(20, 20, 30, 30), ClosedBox(20, 60, 30, 70)};
    };
    // The framed ring has n + 5 points, here 32,756, and the holes add 2 * 6, which makes 32,768.
    // The last index, 32,767, is the largest a signed 16-bit position can hold; one more vertex
    // passes it, though the room of 40,000 would do.
    Conversion atLimit = Convert(framed(32751));
    ASSERT_EQ(atLimit.result, 0);
    EXPECT_EQ(atLimit.points.size(), 32768u);
    EXPECT_EQ(atLimit.positions[1], 32767);
    EXPECT_EQ(Convert(framed(32752)).result, -1);

    // Rings: every ring is written, so 16,385 one-point rings are refused.
    std::vector<Pts> dots;
    // At two positions per ring this makes 32,770, past 32,767, while the default ring room of
    // 20,000 would still hold them.
    for (int i = 0; i < 16385; ++i) dots.push_back({{static_cast<double>(i), 0.0}});
    EXPECT_EQ(Convert(dots).result, -1);
}

TEST(PolylineToFeatures, BadRingStartsAreReported) {
    const double pts[] = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
    PolylineFeatureOutput out;
    platform::ui::ScopedScriptedPrompter prompter;
    prompter->expect(1, "PolylineToFeatures: Array access error!").expect(1, "Array access").expect(1, "Array access");
    const std::int16_t descending[] = {3, 1};
    const std::int16_t beyond[] = {0, 7};
    // Starts 3 and 1 run backwards; in the next call start 7 lies past the five points.
    EXPECT_EQ(PolylineToFeatures(pts, 5, 5, descending, 2, &out, nullptr, 0), -1);
    EXPECT_EQ(PolylineToFeatures(pts, 5, 5, beyond, 2, &out, nullptr, 0), -1);
    EXPECT_EQ(PolylineToFeatures(pts, 4, 5, beyond, 1, &out, nullptr, 0), -1);  // count past the array
    EXPECT_EQ(out.pointsWritten, 0);
    EXPECT_EQ(prompter->pending(), 0u);
}
