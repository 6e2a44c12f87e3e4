/*
 * These tests drive clsDIB through the ways an image gets in and out of it: Create, Attach and
 * Detach on packed memory, Read and Write on a file, and ToDDB and SetFromDDB on device bitmaps. A
 * packed image is a 40-byte header, a colour table and bottom-up rows padded to four bytes. The
 * file form puts a 4-byte count n in front of it. AsBmp gives the same bytes to Qt's BMP reader,
 * an independent check of layout and colours. Written and U32 serve the tests that look at the
 * file form byte by byte.
 */
#include "core/view/DIB.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <cstring>
#include <iterator>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/sys/memfile.h"
#include "platform/testing/testing.h"

namespace {

// A BMP file: the 14-byte file header in front of the packed image.
QImage AsBmp(const std::vector<std::uint8_t>& packed, std::int32_t colours) {
    std::vector<std::uint8_t> file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    const std::uint32_t size = static_cast<std::uint32_t>(14 + packed.size());
    // Offset of the rows from the start of the file. With 256 colours it is 14 + 40 + 1024 = 1078,
    // with none 54. The count must be that of the table really present, or the reader starts
    // inside the table or past the first row.
    const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(colours);
    std::memcpy(&file[2], &size, 4);
    std::memcpy(&file[10], &offset, 4);
    file.insert(file.end(), packed.begin(), packed.end());
    return QImage::fromData(QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size())),
                            "BMP");
}

}  // namespace

TEST(DIB, CreatedImagesReadAsBmp) {
    struct Case {
        std::int32_t bits;
        std::uint8_t fill;   // every pixel byte
        QRgb expected;       // the colour of each pixel
    };
    const Case cases[] = {
        {1, 0xFF, qRgb(255, 255, 255)},
        {1, 0x00, qRgb(0, 0, 0)},
        {8, 0x80, qRgb(128, 128, 128)},
        {24, 0x40, qRgb(0x40, 0x40, 0x40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        clsDIB dib;
        // Rows are padded to four bytes, so seven pixels take 4 bytes at 1 bit, 8 at 8 bits and 24
        // at 24 bits. The buffer holds three such rows.
        std::vector<std::uint8_t> pixels(clsDIB::RowBytes(7, c.bits) * 3, c.fill);
        ASSERT_EQ(dib.Create(7, 3, c.bits, nullptr, pixels.data()), 0);
        // A second Create is refused while an image is held. The pixel check below then shows that
        // the refused call, which passed no pixels, left the first image as it was.
        EXPECT_EQ(dib.Create(7, 3, c.bits, nullptr, nullptr), DIB_HOLDS_IMAGE);
        const QImage image = AsBmp(dib.GetPackedImage(), clsDIB::ColoursFor(c.bits));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), 7);
        EXPECT_EQ(image.height(), 3);
        // The last pixel of the bottom row, which is the first row in memory. No colour table was
        // passed, so the 1-bit and 8-bit cases also need the default table to hold black, white
        // and, at index 128, the middle grey.
        EXPECT_EQ(image.pixel(6, 2), c.expected);
    }
}

TEST(DIB, AttachRefusesImagesThatAreNotWhole) {
    clsDIB source;
    ASSERT_EQ(source.Create(5, 4, 8, nullptr, nullptr), 0);
    const std::vector<std::uint8_t> good = source.GetPackedImage();
    std::vector<std::vector<std::uint8_t>> bad;
    bad.push_back({});
    // Cut from GetPackedSize, 40 + 1024 + 4 * 8 = 1096 here, and not from the vector's size.
    // Create's block has 8 more bytes behind the rows, so dropping just its last byte would leave
    // every row whole.
    bad.push_back(std::vector<std::uint8_t>(good.begin(), good.begin() + source.GetPackedSize() - 1));  // a row cut short
    auto patched = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> b = good;
        // One byte is enough, because the header fields are little-endian and hold small values:
        // clearing byte 4 turns width 5 into 0.
        b[at] = value;
        return b;
    };
    bad.push_back(patched(0, 41));  // header size
    bad.push_back(patched(14, 5));  // bit count
    bad.push_back(patched(16, 1));  // compressed
    bad.push_back(patched(4, 0));   // width 0
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        clsDIB dib;
        EXPECT_EQ(dib.Attach(bad[i]), DIB_ERROR);
        EXPECT_FALSE(dib.HasImage());
    }
    clsDIB dib;
    EXPECT_EQ(dib.Attach(good), 0);
    EXPECT_EQ(dib.GetBitCount(), 8);
    // Detach hands back the whole block, spare bytes included, and leaves the object empty.
    EXPECT_EQ(dib.Detach(), good);
    EXPECT_FALSE(dib.HasImage());
}

namespace {

// The file form of an image as bytes. EXPECT rather than ASSERT, because ASSERT returns without a
// value and cannot stand in a function that has a result.
std::vector<std::uint8_t> Written(clsDIB& dib) {
    platform::sys::MemoryFile file;
    EXPECT_TRUE(dib.Write(&file));
    return std::vector<std::uint8_t>(file.data.begin(), file.data.end());
}

// Reads four bytes in the machine's own order; memcpy does not care about alignment. The caller
// must make sure that at + 4 lies within the vector.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

}  // namespace

// The header keeps just the low 16 bits of the width, and the block is sized from that cut value.
// 70000 becomes 70000 - 65536 = 4464; at 1 bit this is 558 bytes a row, padded to 560. The block
// is 8 bytes larger than header, table and rows together, and those 8 are not in n.
TEST(DIB, CreateSizesTheBlockFromTheHeaderItWrites) {
    struct Case {
        std::int32_t width, height, bits;
        std::size_t block;          // bytes Create takes
        std::uint32_t headerWidth;  // as the header holds it
        std::uint32_t n;            // the byte count of the file form
    };
    const Case cases[] = {
        {1, 1, 24, 52, 1, 44},
        {10, 10, 8, 40 + 1024 + 120 + 8, 10, 1184},
        {70000, 1, 1, 40 + 8 + 8 + 560, 4464, 40 + 8 + 560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        clsDIB dib;
        ASSERT_EQ(dib.Create(c.width, c.height, c.bits, nullptr, nullptr), 0);
        EXPECT_EQ(dib.GetPackedImage().size(), c.block);
        EXPECT_EQ(U32(dib.GetPackedImage(), 4), c.headerWidth);
        // Zero colours used stands for the full table of the bit depth, 256 entries at 8 bits.
        EXPECT_EQ(U32(dib.GetPackedImage(), 32), 0u);  // colours used
        EXPECT_EQ(dib.GetPackedSize(), c.n);
        const std::vector<std::uint8_t> file = Written(dib);
        // n counts neither itself nor the spare bytes: the 10 x 10 image gives n = 40 + 1024 + 120
        // = 1184 and a file of 1188 bytes.
        ASSERT_EQ(file.size(), 4 + c.n);
        EXPECT_EQ(U32(file, 0), c.n);
    }
    clsDIB none;
    EXPECT_EQ(none.Create(65536, 1, 8, nullptr, nullptr), DIB_ERROR);  // cut to 0
    platform::sys::MemoryFile file;
    EXPECT_FALSE(none.Write(&file));
}

TEST(DIB, TheFileFormRoundTripsAndOpensAsABmp) {
    std::vector<std::uint32_t> colours(256);
    // Red, green and blue run differently, so swapped channels show: entry 10 is red 10, green
    // 245, blue 5.
    for (std::uint32_t i = 0; i < 256; ++i) colours[i] = (i << 16) | ((255 - i) << 8) | (i / 2);
    // Ten pixels and two padding bytes a row. The factor 7 below is odd, so the 120 bytes all
    // differ modulo 256 and a shifted row cannot pass unnoticed.
    std::vector<std::uint8_t> pixels(12 * 10);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    clsDIB dib;
    ASSERT_EQ(dib.Create(10, 10, 8, colours.data(), pixels.data()), 0);
    const std::vector<std::uint8_t> file = Written(dib);
    ASSERT_EQ(U32(file, 0), 1184u);

    platform::sys::MemoryFile in;
    in.data.assign(file.begin(), file.end());
    clsDIB back;
    ASSERT_TRUE(back.Read(&in));
    EXPECT_EQ(Written(back), file);

    // The same bytes behind a 14-byte file header in place of n.
    std::vector<std::uint8_t> bmp(file.begin() + 4, file.end());
    const QImage image = AsBmp(bmp, 256);
    ASSERT_EQ(image.width(), 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Qt counts rows from the top, the buffer from the bottom: y = 0 reads from byte 9 *
            // 12 = 108.
            const std::uint32_t c = colours[pixels[static_cast<std::size_t>(9 - y) * 12 + x]];
            ASSERT_EQ(image.pixel(x, y), qRgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)) << x << "," << y;
        }
}

// An attached image whose colour count is smaller than its table goes out with the table's
// count, so a reader that takes the count (as BMP readers do) sees every colour.
TEST(DIB, TheFileFormCountsTheColoursItWrites) {
    std::vector<std::uint32_t> colours(16);
    for (std::uint32_t i = 0; i < 16; ++i) colours[i] = 0x0A1B2Cu * (i + 1);
    // The high half of a byte is the left pixel. The first four bytes are the bottom row, indices
    // 14, 15, 1, 0, and the next four the top row, 15, 14, 0, 1; two bytes of each are padding.
    const std::uint8_t pixels[] = {0xEF, 0x10, 0, 0, 0xFE, 0x01, 0, 0};  // 4 x 2 at 4 bits
    for (const std::uint32_t count : {0u, 2u, 16u, 300u}) {
        SCOPED_TRACE(count);
        clsDIB made;
        ASSERT_EQ(made.Create(4, 2, 4, colours.data(), pixels), 0);
        std::vector<std::uint8_t> packed = made.Detach();
        // Puts the count straight into the header's colours-used field, since Create itself leaves
        // it 0. The values cover zero, fewer than the 16 entries, exactly 16 and more than 16.
        std::memcpy(&packed[32], &count, 4);
        clsDIB dib;
        ASSERT_EQ(dib.Attach(packed), 0);
        const std::vector<std::uint8_t> file = Written(dib);
        // The field sits 4 bytes further on than in the packed image because n comes first. Zero
        // stays zero, as it already means all 16.
        EXPECT_EQ(U32(file, 4 + 32), count == 0 ? 0u : 16u);
        const QImage image = AsBmp(std::vector<std::uint8_t>(file.begin() + 4, file.end()), 16);
        ASSERT_EQ(image.width(), 4);
        const int indices[2][4] = {{15, 14, 0, 1}, {14, 15, 1, 0}};  // top row first
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const std::uint32_t c = colours[static_cast<std::size_t>(indices[y][x])];
                EXPECT_EQ(image.pixel(x, y), qRgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)) << x << "," << y;
            }
    }
}

TEST(DIB, ReadRefusesWhatIsNotAWholeImage) {
    clsDIB source;
    ASSERT_EQ(source.Create(3, 2, 24, nullptr, nullptr), 0);
    const std::vector<std::uint8_t> good = Written(source);
    // Overwrites four bytes of the good file, which is 68 bytes long: n = 40 + 2 * 12 = 64 and the
    // 4 bytes of n itself.
    const auto with = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> b = good;
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // A V4 header: 108 bytes before the rows, n counting them.
    std::vector<std::uint8_t> v4 = with(4, 108);
    // 108 - 40 = 68 bytes go in where the 40-byte header ends. With n raised to 132 the lengths
    // agree, so the header size is what is left to refuse.
    v4.insert(v4.begin() + 44, 68, 0);
    const std::uint32_t v4n = U32(good, 0) + 68;
    std::memcpy(&v4[0], &v4n, 4);
    const Case cases[] = {
        {"empty", {}},
        {"n alone", std::vector<std::uint8_t>(good.begin(), good.begin() + 4)},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"n larger than the file", with(0, 0x7FFFFFFF)},
        {"n smaller than the rows need", with(0, U32(good, 0) - 1)},
        {"n below a header", with(0, 39)},
        {"a 108-byte header", v4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::sys::MemoryFile in;
        in.data.assign(c.bytes.begin(), c.bytes.end());
        clsDIB dib;
        EXPECT_FALSE(dib.Read(&in));
        // A failed Read must leave no half-filled image behind.
        EXPECT_FALSE(dib.HasImage());
    }
}

TEST(DIB, RequiredBitCountAndDeviceBitmaps) {
    clsDIB tile;
    tile.SetRequiredBitCount(8);
    EXPECT_EQ(tile.Create(2, 2, 24, nullptr, nullptr), DIB_ERROR);
    clsDIB other;
    ASSERT_EQ(other.Create(2, 2, 24, nullptr, nullptr), 0);
    // Attach reports the wrong depth in a box, so the answer has to be scripted before the call.
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "biBitCount = 24");
    EXPECT_EQ(tile.Attach(other.GetPackedImage()), DIB_ERROR);
    EXPECT_FALSE(tile.HasImage());
    ASSERT_EQ(tile.Create(2, 2, 8, nullptr, nullptr), 0);
    // A held image is the reason given here, although the depth is wrong as well.
    EXPECT_EQ(tile.Attach(other.GetPackedImage()), DIB_HOLDS_IMAGE);
    EXPECT_EQ(tile.CreateDibPalette(), 0);

    // 24 bits: blue, green, red; rows bottom-up padded to 4.
    const std::uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    clsDIB colour;
    ASSERT_EQ(colour.Create(2, 2, 24, nullptr, pixels), 0);
    // The caller owns the returned bitmap and deletes it below, after its last use.
    const std::intptr_t bitmap = colour.ToDDB(nullptr);
    ASSERT_NE(bitmap, 0);
    std::uint8_t bits[16] = {};
    // The device bitmap takes four bytes a pixel: 2 * 2 * 4 = 16. Byte 6 is therefore the red of
    // the second pixel in the top row.
    ASSERT_EQ(platform::gdi::GetBitmapBits(bitmap, 16, bits), 16);
    EXPECT_EQ(bits[0], 7);  // the top row first
    EXPECT_EQ(bits[6], 12);
    clsDIB back;
    ASSERT_TRUE(back.SetFromDDB(nullptr, bitmap));
    EXPECT_EQ(back.GetBitCount(), 24);
    // Coming back, the rows are bottom-up with zero padding again, and nothing follows them,
    // unlike in a block made by Create.
    EXPECT_EQ(std::vector<std::uint8_t>(back.GetPackedImage().begin() + 40, back.GetPackedImage().end()),
              std::vector<std::uint8_t>(std::begin(pixels), std::end(pixels)));
    EXPECT_FALSE(tile.SetFromDDB(nullptr, bitmap));  // a 24-bit bitmap for an 8-bit tile
    EXPECT_EQ(tile.GetBitCount(), 8);
    platform::gdi::DeleteObject(bitmap);
    clsDIB none;
    EXPECT_EQ(none.ToDDB(nullptr), 0);
    EXPECT_FALSE(none.SetFromDDB(nullptr, 0));
}

TEST(DIB, RowAddressesFollowTheColourTableOneRowLengthApart) {
    clsDIB dib;
    EXPECT_EQ(dib.GetRowAddress(0), nullptr);
    ASSERT_EQ(dib.Create(3, 2, 8, nullptr, nullptr), 0);
    // The pointers compare equal only if GetPackedImage gives access to the object's own block,
    // not to a copy.
    const std::uint8_t* bits = dib.GetPackedImage().data() + 40 + 256 * 4;
    EXPECT_EQ(dib.GetRowAddress(0), bits);
    // Three pixels are padded to a row of 4 bytes. Row 0 is the first in memory, and a row outside
    // 0 to 1 has no address.
    EXPECT_EQ(dib.GetRowAddress(1), bits + 4);
    EXPECT_EQ(dib.GetRowAddress(2), nullptr);
    EXPECT_EQ(dib.GetRowAddress(-1), nullptr);
}
