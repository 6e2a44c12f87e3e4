#include <gtest/gtest.h>

#include "platform/gdi/objects.h"

namespace gdi = platform::gdi;

TEST(GdiObjects, StockObjectsAreShared) {
    EXPECT_NE(gdi::GetStockObject(gdi::BLACK_PEN), 0);
    EXPECT_EQ(gdi::GetStockObject(gdi::BLACK_PEN), gdi::GetStockObject(gdi::BLACK_PEN));
}
