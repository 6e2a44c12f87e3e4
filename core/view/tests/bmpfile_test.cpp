// Bitmap resources of the engine and screen copies of bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "core/view/BMPFILE.h"
#include "core/view/CORESTR.h"
#include "core/view/DIB.h"
#include "platform/gdi/objects.h"
#include "platform/testing/testing.h"

namespace gdi = platform::gdi;

// EngineFillPatterns supplies the ids, so a new pattern is covered without touching this test. The
// second half checks the failure contract: an unknown id returns -1 and the holder keeps the
// handle it already had.
TEST(BitmapResources, EachPatternLoadsAsItsMonochromeBitsAndAnUnknownOneLeavesTheHolder) {
    for (const EnginePattern& pattern : EngineFillPatterns()) {
        clsBitmapTriple holder;
        ASSERT_EQ(clsBmpFile::LoadBitmapResource(&holder, pattern.id), 0) << pattern.id;
        gdi::BitmapInfo info;
        ASSERT_TRUE(gdi::GetObject(holder.GetBitmap(), info));
        EXPECT_EQ(info.bmBitsPixel, 1);
        EXPECT_EQ(holder.GetRect().Width(), 8);
        EXPECT_EQ(holder.GetRect().Height(), 8);
        // A monochrome row is padded to two bytes, so eight rows take 16 bytes and the pattern
        // sits in each even byte. Ink is stored inverted: an ink byte of 0x0F must come back as
        // 0xF0.
        std::uint8_t bits[16] = {};
        ASSERT_EQ(gdi::GetBitmapBits(holder.GetBitmap(), 16, bits), 16);
        for (int y = 0; y < 8; ++y) EXPECT_EQ(bits[2 * y], static_cast<std::uint8_t>(~pattern.ink[y])) << pattern.id;
    }
    clsBitmapTriple holder;
    ASSERT_EQ(clsBmpFile::LoadBitmapResource(&holder, 177), 0);
    const std::intptr_t before = holder.GetBitmap();
    // The failing load shows a message box, so its answer has to be scripted before the call.
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "bitmap resource 139");
    EXPECT_EQ(clsBmpFile::LoadBitmapResource(&holder, 139), -1);
    EXPECT_EQ(holder.GetBitmap(), before);
    EXPECT_EQ(clsBmpFile::LoadBitmapResource(nullptr, 177), -1);
}

TEST(BitmapResources, ScreenCopiesKeepPixelsAndMonochrome) {
    // Four bytes a pixel in the order blue, green, red, unused: two pixels make the 8 bytes
    // compared below.
    const std::uint8_t colour[2 * 4] = {1, 2, 3, 0, 4, 5, 6, 0};
    // Two rows of two bytes each: 0x80 sets the left pixel of the first row, 0x40 the right pixel
    // of the second.
    const std::uint8_t mono[4] = {0x80, 0, 0x40, 0};
    for (const auto& [source, bytes] : {std::pair{gdi::CreateBitmap(2, 1, 1, 32, colour), 8L},
                                        std::pair{gdi::CreateBitmap(2, 2, 1, 1, mono), 4L}}) {
        const std::intptr_t copy = clsBitmapTriple::CopyForScreen(source);
        ASSERT_NE(copy, 0);
        // The copy is a bitmap of its own, which is why both handles are deleted at the end of the
        // round.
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

TEST(BitmapTriple, TheOpaqueFlagSkipsTheLastRowAndColumn) {
    // 3 x 3 true-colour bitmaps, black but for one white (transparent) pixel, or none.
    struct Case {
        int x, y;  // the white pixel; -1 for none
        int width;
        bool opaque;
    };
    // Of 3 x 3 pixels only the 2 x 2 at the top left decide: white at (1,1) makes the bitmap not
    // opaque, white at (2,0) or (0,2) goes unnoticed.
    const Case cases[] = {
        {-1, -1, 3, true}, {0, 0, 3, false}, {1, 1, 3, false}, {2, 0, 3, true},
        {0, 2, 3, true},   {2, 2, 3, true},  {0, 0, 1, true},  // one pixel wide: nothing examined
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " w" << c.width);
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(c.width) * 3 * 4, 0);
        // Pixel (1,1) of a bitmap three wide starts at byte (1 * 3 + 1) * 4 = 16; three bytes of
        // 0xFF make it white.
        if (c.x >= 0) std::fill_n(&bits[(static_cast<std::size_t>(c.y) * c.width + c.x) * 4], 3, 0xFF);
        if (c.width == 1) std::fill(bits.begin(), bits.end(), 0xFF);  // all transparent
        clsBitmapTriple triple;
        triple.Attach(gdi::CreateBitmap(c.width, 3, 1, 32, bits.data()));
        EXPECT_EQ(triple.IsOpaque(), c.opaque);
        EXPECT_FALSE(triple.IsMonochrome());
    }
    clsBitmapTriple mono;
    const std::uint8_t ink[4] = {0, 0, 0, 0};
    mono.Attach(gdi::CreateBitmap(2, 2, 1, 1, ink));
    EXPECT_TRUE(mono.IsMonochrome());
    EXPECT_TRUE(mono.IsOpaque());
    // The zero bits are black pixels, so the same bitmap stops being opaque once black is the
    // transparent colour.
    mono.SetTransparentColour(0);
    EXPECT_FALSE(mono.IsOpaque());
}

TEST(BmpFile, ReadDibGivesHeaderTableAndRowsApart) {
    // 8 bits, 2 x 1, a 16-entry table: index 3 is red.
    std::vector<std::uint8_t> file(14 + 40 + 64 + 4, 0);
    file[0] = 'B';
    file[1] = 'M';
    // The offset of the pixel rows, 118, which still fits the lowest byte of its field.
    file[10] = 14 + 40 + 64;
    std::uint8_t* h = &file[14];
    h[0] = 40;
    h[4] = 2;
    h[8] = 1;
    h[12] = 1;
    h[14] = 8;
    h[32] = 16;
    // Table entries are blue, green, red, reserved, so offset 2 within entry 3 is its red byte.
    h[40 + 4 * 3 + 2] = 0xFF;
    file[14 + 40 + 64] = 3;
    const auto path = platform::testing::testHome() / "short-table.bmp";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    clsBmpFile bmp(path.string());
    std::uint8_t* bits = nullptr;
    std::vector<std::uint8_t> header;
    ASSERT_EQ(bmp.ReadDIB(&bits, &header), 0);
    // The table is handed out at its full 256 entries (1024 bytes) although the file holds only
    // 16.
    ASSERT_EQ(header.size(), 40u + 1024);
    EXPECT_EQ(header[40 + 4 * 3 + 2], 0xFF);
    EXPECT_EQ(bits[0], 3);
    clsBitmapTriple triple;
    EXPECT_EQ(triple.CreateFromDIB(header, bits), 0);
    // The caller owns the rows ReadDIB hands out. The bitmap is read after this, so it cannot
    // depend on that buffer.
    FreeGlobalMemory(bits);
    std::uint8_t pixel[8] = {};
    ASSERT_EQ(gdi::GetBitmapBits(triple.GetBitmap(), 8, pixel), 8);
    EXPECT_EQ(pixel[2], 0xFF);  // red
    EXPECT_EQ(pixel[4] | pixel[5] | pixel[6], 0);

    // Without its row: refused, nothing handed out.
    file.resize(file.size() - 4);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    // The pointer still has the freed address; cleared, it shows whether the refused read assigned
    // anything.
    bits = nullptr;
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "short-table.bmp");
    EXPECT_EQ(bmp.ReadDIB(&bits, &header), -1);
    EXPECT_EQ(bits, nullptr);
}
