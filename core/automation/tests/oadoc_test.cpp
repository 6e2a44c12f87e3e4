#include "core/automation/OADOC.h"

#include <gtest/gtest.h>

TEST(AutomationDocument, PolygonInteriorModeStartsIfSolid) {
    EXPECT_EQ(PolygonInteriorMode, piIfSolid);
    EXPECT_EQ(piNever, 1);
    EXPECT_EQ(piAlways, 2);
}
