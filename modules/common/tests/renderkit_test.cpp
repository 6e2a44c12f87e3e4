// The renderers' kit on its own: the sideways offset of device polylines and its buffer rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "modules/common/RENDERKIT.h"

namespace renderkit_test {

using renderkit::clsOffsetPoint;

std::vector<std::int32_t> Offset(const std::vector<std::int32_t>& xy, double distance) {
    std::int32_t* buffer = nullptr;
    std::int32_t capacity = 0;
    const auto n = static_cast<std::int32_t>(xy.size() / 2);
    renderkit::OffsetDevicePolyline(xy.data(), n, &buffer, &capacity, distance);
    std::vector<std::int32_t> out;
    if (buffer) out.assign(buffer, buffer + 2 * n);
    renderkit::FreePoints(buffer);
    return out;
}

TEST(PolylineOffset, MovesEachVertexSidewaysToItsMitredCorner) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> points;
        double distance;
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        {"a straight run: the middle vertex moves from its incoming edge", {0, 0, 10, 0, 20, 0}, 3,
         {0, -3, 10, -3, 20, -3}},
        {"a right angle, to the left of travel", {0, 0, 10, 0, 10, 10}, 2, {0, -2, 12, -2, 12, 10}},
        {"a right angle, to the right", {0, 0, 10, 0, 10, 10}, -2, {0, 2, 8, 2, 8, 10}},
        {"a repeated vertex: both copies go to the one corner", {0, 0, 10, 0, 10, 0, 10, 10}, 2,
         {0, -2, 12, -2, 12, -2, 12, 10}},
        // (0, 0)-(10, 4) moved by 3 to the left: (1.11.., -2.78..) truncates to (1, -2).
        {"fractions go toward zero", {0, 0, 10, 4}, 3, {1, -2, 11, 1}},
        {"a reversal is a parallel case", {0, 0, 10, 0, 0, 0}, 2, {0, -2, 10, -2, 0, 2}},
        {"a single point is its own offset", {5, 7}, 4, {5, 7}},
        {"an end edge of no length moves nothing", {5, 5, 5, 5}, 4, {5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Offset(c.points, c.distance), c.expected);
    }
}

TEST(PolylineOffset, AMitreAtASharpCornerIsHeldWithinFourTimesTheDistance) {
    // Back at 10 degrees from the incoming edge: the plain mitre would reach 2 / sin(5 deg) = 22.9.
    const double turn = 170.0 * M_PI / 180.0;
    const std::vector<clsOffsetPoint> list = {{0, 0}, {100, 0}, {100 + 100 * std::cos(turn), -100 * std::sin(turn)}};
    const clsOffsetPoint corner = renderkit::OffsetVertex(list, 1, 2.0);
    // On the bisector between the two edges, inside the turn, 4 x 2 from the vertex.
    const double bx = -1.0 + std::cos(turn);
    const double by = -std::sin(turn);
    const double b = std::hypot(bx, by);
    EXPECT_NEAR(corner.x, 100 + 8 * bx / b, 1e-9);
    EXPECT_NEAR(corner.y, 8 * by / b, 1e-9);
    // A right angle is well inside the cap.
    const clsOffsetPoint square = renderkit::OffsetVertex({{0, 0}, {10, 0}, {10, 10}}, 1, 2.0);
    EXPECT_DOUBLE_EQ(square.x, 12.0);
    EXPECT_DOUBLE_EQ(square.y, -2.0);
}

TEST(PolylineOffset, TheBufferIsGrownUpTo2047PointsAndReusedWhenLargeEnough) {
    const auto line = [](std::int32_t n) {
        std::vector<clsOffsetPoint> list(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) list[static_cast<std::size_t>(i)] = {i * 1.0, 0.0};
        return list;
    };
    std::int32_t* buffer = nullptr;
    std::int32_t capacity = 0;
    EXPECT_FALSE(renderkit::PointListToPoints(line(2048), &buffer, &capacity));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(capacity, 0);
    ASSERT_TRUE(renderkit::PointListToPoints(line(2047), &buffer, &capacity));
    EXPECT_EQ(capacity, 2047);
    EXPECT_EQ(buffer[2 * 2046], 2046);
    // Large enough already: any length is written into it as it is.
    std::int32_t* kept = buffer;
    ASSERT_TRUE(renderkit::PointListToPoints(line(3), &buffer, &capacity));
    EXPECT_EQ(buffer, kept);
    EXPECT_EQ(capacity, 2047);
    EXPECT_FALSE(renderkit::PointListToPoints(line(3), nullptr, &capacity));
    EXPECT_FALSE(renderkit::PointListToPoints(line(3), &buffer, nullptr));
    renderkit::FreePoints(buffer);
}

}  // namespace renderkit_test
