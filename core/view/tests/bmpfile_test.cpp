// Bitmap resources of the engine and screen copies of bitmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/view/BMPFILE.h"
#include "core/view/CORESTR.h"
#include "platform/gdi/objects.h"
#include "platform/testing/testing.h"

namespace gdi = platform::gdi;

TEST(BitmapResources, EachPatternLoadsAsItsMonochromeBitsAndAnUnknownOneLeavesTheHolder) {
    for (const EnginePattern& pattern : EngineFillPatterns()) {
        clsBitmapTriple holder;
        ASSERT_EQ(clsBmpFile::LoadBitmapResource(&holder, pattern.id), 0) << pattern.id;
        gdi::BitmapInfo info;
        ASSERT_TRUE(gdi::GetObject(holder.GetBitmap(), info));
        EXPECT_EQ(info.bmBitsPixel, 1);
        EXPECT_EQ(holder.GetRect().Width(), 8);
        EXPECT_EQ(holder.GetRect().Height(), 8);
        std::uint8_t bits[16] = {};
        ASSERT_EQ(gdi::GetBitmapBits(holder.GetBitmap(), 16, bits), 16);
        for (int y = 0; y < 8; ++y) EXPECT_EQ(bits[2 * y], static_cast<std::uint8_t>(~pattern.ink[y])) << pattern.id;
    }
    clsBitmapTriple holder;
    ASSERT_EQ(clsBmpFile::LoadBitmapResource(&holder, 177), 0);
    const std::intptr_t before = holder.GetBitmap();
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "bitmap resource 139");
    EXPECT_EQ(clsBmpFile::LoadBitmapResource(&holder, 139), -1);
    EXPECT_EQ(holder.GetBitmap(), before);
    EXPECT_EQ(clsBmpFile::LoadBitmapResource(nullptr, 177), -1);
}

TEST(BitmapResources, ScreenCopiesKeepPixelsAndMonochrome) {
    const std::uint8_t colour[2 * 4] = {1, 2, 3, 0, 4, 5, 6, 0};
    const std::uint8_t mono[4] = {0x80, 0, 0x40, 0};
    for (const auto& [source, bytes] : {std::pair{gdi::CreateBitmap(2, 1, 1, 32, colour), 8L},
                                        std::pair{gdi::CreateBitmap(2, 2, 1, 1, mono), 4L}}) {
        const std::intptr_t copy = clsBitmapTriple::CopyForScreen(source);
        ASSERT_NE(copy, 0);
        EXPECT_NE(copy, source);
        gdi::BitmapInfo a, b;
        ASSERT_TRUE(gdi::GetObject(source, a));
        ASSERT_TRUE(gdi::GetObject(copy, b));
        EXPECT_EQ(b.bmBitsPixel, a.bmBitsPixel);
        std::vector<std::uint8_t> x(bytes), y(bytes);
        gdi::GetBitmapBits(source, bytes, x.data());
        gdi::GetBitmapBits(copy, bytes, y.data());
        EXPECT_EQ(x, y);
        gdi::DeleteObject(source);
        gdi::DeleteObject(copy);
    }
    EXPECT_EQ(clsBitmapTriple::CopyForScreen(0), 0);
}
