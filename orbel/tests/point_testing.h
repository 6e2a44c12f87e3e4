// Small helpers shared by the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "orbel/DPOINT.h"

inline constexpr double NUL = UNASSIGNED_DOUBLE;

// Exact field-by-field comparison (operator== is the precision rule, not this).
inline void ExpectSamePoint(const clsDPoint& got, double x, double y, double z, int p, const std::string& what = {}) {
    EXPECT_EQ(got.x, x) << what;
    EXPECT_EQ(got.y, y) << what;
    EXPECT_EQ(got.z, z) << what;
    EXPECT_EQ(got.Precision(), p) << what;
}
