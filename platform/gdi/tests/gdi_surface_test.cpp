#include <gtest/gtest.h>

#include "platform/gdi/dc.h"

namespace gdi = platform::gdi;

TEST(GdiSurface, MemoryContextStartsWithTheOnePixelBitmap) {
    auto dc = gdi::DeviceContext::memory();
    EXPECT_EQ(dc->surface().size(), QSize(1, 1));
}
