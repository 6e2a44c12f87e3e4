// Helpers shared by the orbel tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/GEORECT.h"

inline constexpr double NUL = UNASSIGNED_DOUBLE;

// Map units (microns) per metre and per millimetre.
inline constexpr double M = 1e6;
inline constexpr double MM = 1e3;

inline constexpr BinaryAngle QUARTER = 0x40000000;
inline constexpr BinaryAngle EIGHTH = 0x20000000;

// ---- points and rectangles ----

// Exact field-by-field comparison (operator== is the precision rule, not this).
inline void ExpectSamePoint(const clsDPoint& got, double x, double y, double z, int p, const std::string& what = {}) {
    EXPECT_EQ(got.x, x) << what;
    EXPECT_EQ(got.y, y) << what;
    EXPECT_EQ(got.z, z) << what;
    EXPECT_EQ(got.Precision(), p) << what;
}

inline void ExpectNearPoint(const clsDPoint& got, double x, double y, double tolerance, const std::string& what = {}) {
    EXPECT_NEAR(got.x, x, tolerance) << what;
    EXPECT_NEAR(got.y, y, tolerance) << what;
}

inline void ExpectRect(const Rectangle& r, double x, double y, double w, double h, const std::string& what = {}) {
    EXPECT_EQ(r.MinX(), x) << what;
    EXPECT_EQ(r.MinY(), y) << what;
    EXPECT_EQ(r.Width(), w) << what;
    EXPECT_EQ(r.Height(), h) << what;
}

inline PointRun RunOf(std::vector<clsDPoint>& points) {
    return PointRun{points.data(), static_cast<std::int32_t>(points.size())};
}

inline double RadiansOf(BinaryAngle a) { return a * (PI / 2147483648.0); }

// Difference of two binary angles, the short way round, in units.
inline std::int64_t AngleApart(BinaryAngle a, BinaryAngle b) {
    const auto d = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    return std::llabs(static_cast<std::int64_t>(d));
}

// ---- containers of ints ----

inline int CompareInts(const void* a, const void* b, std::intptr_t) {
    int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

inline int CompareIntsDescending(const void* a, const void* b, std::intptr_t c) { return CompareInts(b, a, c); }

// An element ordered by key alone, so that equal keys can be told apart by tag.
struct Tagged {
    int key;
    int tag;
};

inline int CompareTaggedKeys(const void* a, const void* b, std::intptr_t) {
    return CompareInts(&static_cast<const Tagged*>(a)->key, &static_cast<const Tagged*>(b)->key, 0);
}

inline std::vector<int> Items(const clsList& list) {
    std::vector<int> out;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        int v = 0;
        EXPECT_EQ(list.GetAt(i, &v), 0);
        out.push_back(v);
    }
    return out;
}

inline void AddAll(clsList& list, std::initializer_list<int> values) {
    for (int v : values) list.Add(&v);
}
