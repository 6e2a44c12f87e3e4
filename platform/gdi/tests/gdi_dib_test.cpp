/*
 * Checks packed bitmaps, BMP files and the system colours against bytes worked out by hand,
 * against Qt's own reader and by round trips. packed() lays out its input without the library's
 * bitmap writers, so a reader is not tested only against its own counterpart. pixels() flattens an
 * image into colours, so that pictures stored in different formats and row orders can be compared.
 * The tests get a Dib from readPackedDib, readBmp, imageToDib or blankDib and compare its fields,
 * its bytes or the image made from it. Those that need files write them under the test home.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QImage>

#include "platform/gdi/dib.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/imagefile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"
#include "platform/sys/bytes.h"
#include "platform/testing/testing.h"

using namespace platform::gdi;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A packed bitmap written by hand, field by field, with the given table and rows.
Bytes packed(std::int32_t width, std::int32_t height, std::uint16_t bitCount, const std::vector<Colour>& table,
             const Bytes& rows) {
    // The vector starts zeroed, so compression (offset 16), image size (20), colour count (32) and
    // the fourth byte of each table entry stay 0 unless a test patches them.
    Bytes out(40 + 4 * table.size());
    platform::sys::putLE32(out.data(), 40);
    platform::sys::putLE32(out.data() + 4, static_cast<std::uint32_t>(width));
    // A negative height, meaning rows stored top-down, goes in as two's complement: -2 becomes
    // 0xFFFFFFFE.
    platform::sys::putLE32(out.data() + 8, static_cast<std::uint32_t>(height));
    platform::sys::putLE16(out.data() + 12, 1);
    platform::sys::putLE16(out.data() + 14, bitCount);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // A table entry is stored blue, green, red and a reserved byte.
        out[40 + 4 * i] = static_cast<std::uint8_t>(GetBValue(table[i]));
        out[41 + 4 * i] = static_cast<std::uint8_t>(GetGValue(table[i]));
        out[42 + 4 * i] = static_cast<std::uint8_t>(GetRValue(table[i]));
    }
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// Colours of an image's pixels, top row first.
std::vector<Colour> pixels(const QImage& image) {
    std::vector<Colour> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // pixel() resolves an index through the colour table, so indexed and RGB images give
            // comparable lists.
            const QRgb c = image.pixel(x, y);
            out.push_back(RGB(qRed(c), qGreen(c), qBlue(c)));
        }
    return out;
}

const Colour RED = RGB(255, 0, 0), GREEN = RGB(0, 255, 0), BLUE = RGB(0, 0, 255), WHITE = RGB(255, 255, 255),
             BLACK = RGB(0, 0, 0);

}  // namespace

TEST(Dib, HandWrittenLayoutsReadPixelForPixel) {
    // Rows bottom-up, padded to 4 bytes; most significant bits are the left pixels.
    struct Case {
        const char* what;
        std::int32_t width, height;
        std::uint16_t bitCount;
        std::vector<Colour> table;
        Bytes rows;
        std::vector<Colour> expected;  // top row first
    };
    // In the 1-bit case 0xA0 is 1010 0000, whose first three bits give BLUE, RED, BLUE; being
    // stored first, that is the bottom row. 0x40 gives RED, BLUE, RED for the top. The two 24-bit
    // cases share the same bytes and differ in the sign of the height, which swaps the expected
    // rows.
    const Case cases[] = {
        {"1 bit, 3 x 2", 3, 2, 1, {RED, BLUE}, {0xA0, 0, 0, 0, 0x40, 0xFF, 0xFF, 0xFF},  // padding bits ignored
         {RED, BLUE, RED, BLUE, RED, BLUE}},
        {"4 bits, 3 x 2", 3, 2, 4, {BLACK, RED, GREEN, BLUE, WHITE, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK,
                                    BLACK, BLACK, BLACK, BLACK},
         {0x12, 0x30, 0, 0, 0x44, 0x00, 0, 0}, {WHITE, WHITE, BLACK, RED, GREEN, BLUE}},
        {"24 bits, 2 x 2", 2, 2, 24, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0},
         {BLUE, WHITE, RED, GREEN}},
        {"24 bits top-down, 2 x 2", 2, -2, 24, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0},
         {RED, GREEN, BLUE, WHITE}},
    };
    for (const Case& c : cases) {
        Dib dib;
        std::string error;
        ASSERT_TRUE(readPackedDib(packed(c.width, c.height, c.bitCount, c.table, c.rows), dib, &error)) << c.what << error;
        // packed() leaves the image size 0, so the reader has to work it out: 8 bytes for two rows
        // of 4.
        EXPECT_EQ(dib.header.biSizeImage, c.rows.size()) << c.what;
        EXPECT_EQ(pixels(dibToQImage(dib)), c.expected) << c.what;
    }

    // An 8-bit bitmap with a 256-entry table: index 200 is its own colour.
    std::vector<Colour> table(256, BLACK);
    // All other entries are black, so a wrongly read index shows up as a wrong colour.
    table[200] = RGB(10, 20, 30);
    Dib dib;
    ASSERT_TRUE(readPackedDib(packed(1, 1, 8, table, {200, 0, 0, 0}), dib));
    EXPECT_EQ(pixels(dibToQImage(dib)), std::vector<Colour>{RGB(10, 20, 30)});
}

TEST(Dib, RoundTripsAtEveryDepthAndPadding) {
    for (int bitCount : {1, 4, 8, 24}) {
        // None of these widths fills a row exactly at any of the four depths, so there are padding
        // bits to check in each case: 33 pixels at 1 bit take 8 bytes and leave 31 bits over.
        for (int width : {1, 3, 7, 9, 33}) {
            SCOPED_TRACE("bits " + std::to_string(bitCount) + " width " + std::to_string(width));
            const int height = 3;
            const int colours = bitCount == 24 ? 0 : 1 << bitCount;
            QImage image;
            if (bitCount == 24) {
                image = QImage(width, height, QImage::Format_RGB32);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 7, y * 50, (x * y) & 0xFF));
            } else {
                image = QImage(width, height, QImage::Format_Indexed8);
                QList<QRgb> table;
                // Red equals the index, so no two entries share a colour and a shifted index
                // cannot go unnoticed.
                for (int i = 0; i < colours; ++i) table.push_back(qRgb(i, 255 - i, (i * 37) & 0xFF));
                image.setColorTable(table);
                // The modulo keeps the index within the table of the depth under test.
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) image.setPixel(x, y, static_cast<uint>((x * 5 + y * 3) % colours));
            }

            Dib dib;
            ASSERT_TRUE(imageToDib(image, bitCount, dib));
            // Rows round up to whole 32-bit units: 9 pixels at 4 bits are 36 bits, (36 + 31) / 32
            // = 2 units, 8 bytes.
            const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
            EXPECT_EQ(dib.rowBytes(), rowBytes);
            const Bytes bytes = packedDib(dib);
            ASSERT_EQ(bytes.size(), 40 + 4u * colours + rowBytes * height);
            // The bits past the last pixel of each row are zero.
            const std::size_t usedBits = static_cast<std::size_t>(width) * bitCount;
            // Bits count from the most significant one of each byte: 3 pixels at 1 bit use bits 0
            // to 2, and bits 3 to 31 must be zero.
            for (int r = 0; r < height; ++r)
                for (std::size_t bit = usedBits; bit < rowBytes * 8; ++bit)
                    EXPECT_EQ(bytes[40 + 4 * colours + r * rowBytes + bit / 8] & (0x80 >> (bit % 8)), 0) << r << " " << bit;

            Dib back;
            ASSERT_TRUE(readPackedDib(bytes, back));
            EXPECT_EQ(back, dib);
            EXPECT_EQ(pixels(dibToQImage(back)), pixels(image));
            if (bitCount != 24) {  // indices and table survive, not just colours
                const QImage again = dibToQImage(back);
                EXPECT_EQ(again.colorTable(), image.colorTable());
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) ASSERT_EQ(again.pixelIndex(x, y), image.pixelIndex(x, y));
            }
        }
    }
}

TEST(Dib, ColoursGoToTheirTableEntryElseTheNearest) {
    // Write-back into a paletted bitmap: drawn colours go to the bitmap's own table.
    std::vector<Colour> table(256, BLACK);
    table[7] = RGB(200, 0, 0);
    table[9] = RGB(0, 0, 200);
    table[255] = WHITE;
    // Only the first pixel has an exact entry. (10, 10, 190) is 10 away from entry 9 in each
    // channel, and (250, 250, 240) is nearest to the white at 255.
    QImage drawn(3, 1, QImage::Format_RGB32);
    drawn.setPixel(0, 0, qRgb(200, 0, 0));
    drawn.setPixel(1, 0, qRgb(10, 10, 190));
    drawn.setPixel(2, 0, qRgb(250, 250, 240));
    Dib dib;
    ASSERT_TRUE(imageToDib(drawn, 8, dib, &table));
    EXPECT_EQ(dib.colours, table);
    // Just the three pixels are compared, since the row is padded to 4 bytes.
    EXPECT_EQ((Bytes(dib.bits.begin(), dib.bits.begin() + 3)), (Bytes{7, 9, 255}));

    // Without a table, colour images go to the default ones.
    EXPECT_EQ(defaultDibColours(1), (std::vector<Colour>{BLACK, WHITE}));
    // Sixteen greys from 0 to 255 lie 255 / 15 = 17 apart.
    EXPECT_EQ(defaultDibColours(4)[1], RGB(17, 17, 17));
    EXPECT_EQ(defaultDibColours(8)[255], WHITE);
    ASSERT_TRUE(imageToDib(drawn, 1, dib));
    // 0x20 is 0010 0000: the first two pixels take entry 0, black, and the third entry 1, white.
    EXPECT_EQ(dib.bits[0], 0x20);  // dark red and dark blue are nearer black

    std::string error;
    // One entry more than the two that 1 bit can address. The calls after it try an unsupported
    // depth and a null image.
    const std::vector<Colour> tooLong(3, BLACK);
    EXPECT_FALSE(imageToDib(drawn, 1, dib, &tooLong, &error));
    EXPECT_FALSE(imageToDib(drawn, 16, dib, nullptr, &error));
    EXPECT_NE(error.find("16 bits"), std::string::npos);
    EXPECT_FALSE(imageToDib(QImage(), 8, dib, nullptr, &error));
}

TEST(Dib, MonochromeBitmapFromWordRowsMatchesTheDib) {
    // The same 10 x 2 picture as 16-bit aligned rows top-down (bitmap bits) and as 32-bit
    // aligned rows bottom-up (DIB), both most significant bit left, 1 = white.
    const Bytes wordRows = {0xC1, 0x40, 0x00, 0xC0};
    // Ten pixels take 2 bytes here and 4 in the DIB. The top row 0xC1 0x40 is 1100 0001 01 and the
    // bottom row 0x00 0xC0 is 0000 0000 11; the DIB below holds the same two rows in the opposite
    // order, each with two more bytes of padding.
    const Handle bitmap = CreateBitmap(10, 2, 1, 1, wordRows.data());
    ASSERT_NE(bitmap, 0);
    auto object = objectAs<BitmapObject>(bitmap, OBJ_BITMAP);
    Dib dib;
    ASSERT_TRUE(readPackedDib(packed(10, 2, 1, {BLACK, WHITE}, {0x00, 0xC0, 0, 0, 0xC1, 0x40, 0, 0}), dib));
    EXPECT_EQ(pixels(dibToQImage(dib)), pixels(qimage(object->image)));

    // The other direction: the bitmap's image has to come out as the 32-bit aligned, bottom-up
    // rows written by hand above.
    Dib fromBitmap;
    ASSERT_TRUE(imageToDib(qimage(object->image), 1, fromBitmap));
    EXPECT_EQ(fromBitmap.bits, dib.bits);
    DeleteObject(bitmap);
}

TEST(Dib, DamagedHeadersTablesAndRowsAreRefused) {
    const std::vector<Colour> two = {BLACK, WHITE};
    // Nine pixels at 1 bit need 2 bytes, padded to 4, so two rows take 8 bytes and the whole
    // bitmap 40 + 8 + 8 = 56.
    const Bytes good = packed(9, 2, 1, two, Bytes(8, 0x55));
    struct Case {
        const char* what;
        Bytes bytes;
        const char* says;
    };
    // Copies the good bitmap and overwrites one header field; here width is the size of that field
    // in bytes. Planes (offset 12) and bit count (14) are 2 bytes each, and a 4-byte write to the
    // planes would clear the bit count too, so the case would no longer test a single fault.
    auto with = [&](std::size_t at, std::uint32_t value, int width = 4) {
        Bytes b = good;
        if (width == 4)
            platform::sys::putLE32(b.data() + at, value);
        else
            platform::sys::putLE16(b.data() + at, static_cast<std::uint16_t>(value));
        return b;
    };
    // Each case pairs the input with a fragment the error must contain. The most negative height
    // has no positive counterpart in 32 bits, so it cannot be negated into a row count. A width of
    // 0x7FFFFFFF at 1 bit gives (2147483647 + 31) / 32 * 4 = 268435456 bytes a row, and at 24 bits
    // the row's bit count alone exceeds 32 bits. The table cut at 45 bytes has 5 of its 8 bytes.
    const Case cases[] = {
        {"empty", {}, "info header needs 40"},
        {"short header", Bytes(good.begin(), good.begin() + 39), "info header needs 40"},
        {"version 4 header", with(0, 108), "108 bytes, not 40"},
        {"header size 0", with(0, 0), "0 bytes, not 40"},
        {"two planes", with(12, 2, 2), "2 planes"},
        {"run-length compression", with(16, 1), "compression 1"},
        {"16 bits", with(14, 16, 2), "16 bits a pixel"},
        {"0 bits", with(14, 0, 2), "0 bits a pixel"},
        {"width 0", with(4, 0), "width 0"},
        {"negative width", with(4, 0xFFFFFFFF), "width -1"},
        {"height 0", with(8, 0), "height 0"},
        {"most negative height", with(8, 0x80000000u), "height -2147483648"},
        {"table cut short", Bytes(good.begin(), good.begin() + 45), "colour table of 2 entries"},
        {"last row cut short", Bytes(good.begin(), good.end() - 1), "rows need 8 bytes, 7 are there"},
        {"huge size, few bytes", packed(0x7FFFFFFF, 1, 1, two, Bytes(8)), "rows need 268435456 bytes, 8 are there"},
        {"rows beyond 4 GB", packed(0x7FFFFFFF, 0x7FFFFFFF, 24, {}, Bytes(8)), "more than 4 GB"},
    };
    for (const Case& c : cases) {
        Dib dib;
        dib.header.biWidth = 77;  // a refused read leaves the output as it was
        std::string error;
        EXPECT_FALSE(readPackedDib(c.bytes, dib, &error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(dib.header.biWidth, 77) << c.what;
    }
    // Every shorter prefix of a good bitmap is refused; bytes after the rows are ignored.
    for (std::size_t n = 0; n < good.size(); ++n) {
        Dib dib;
        EXPECT_FALSE(readPackedDib(std::span(good.data(), n), dib)) << n;
    }
    Bytes longer = good;
    longer.push_back(0xEE);
    Dib dib;
    EXPECT_TRUE(readPackedDib(longer, dib));
    // The extra 0xEE is gone, and offset 20, which was 0 in the input, now holds two rows of 4
    // bytes.
    EXPECT_EQ(packedDib(dib), with(20, 8));  // the image size filled in
}

TEST(Dib, InconsistentBitmapsAreNeitherDrawnNorWritten) {
    Dib dib;
    ASSERT_TRUE(imageToDib(QImage(5, 5, QImage::Format_RGB32), 8, dib));
    Dib shortRows = dib;
    // Five pixels at 8 bits pad to 8 bytes, so the five rows need 40 bytes and this copy has 39.
    shortRows.bits.resize(shortRows.bits.size() - 1);
    Dib shortTable = dib;
    // Leaves 255 entries where 8 bits need 256; the rows stay whole, so each copy is wrong in one
    // way only.
    shortTable.colours.pop_back();
    for (const Dib* bad : {&shortRows, &shortTable}) {
        std::string error;
        EXPECT_FALSE(validDib(*bad, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(dibToQImage(*bad).isNull());
        EXPECT_TRUE(packedDib(*bad).empty());
        EXPECT_TRUE(bmpBytes(*bad).empty());
        // A refused write must not leave a file behind either, not even an empty one.
        EXPECT_FALSE(writeBmpFile(platform::testing::testHome() / "bad.bmp", *bad, &error));
        EXPECT_FALSE(std::filesystem::exists(platform::testing::testHome() / "bad.bmp"));
    }
}

TEST(Dib, BmpFilesWrittenAndReadBack) {
    QImage image(10, 10, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i) table.push_back(qRgb(i, i / 2, 255 - i));
    image.setColorTable(table);
    image.fill(3);
    Dib dib;
    ASSERT_TRUE(imageToDib(image, 8, dib));

    const auto path = platform::testing::testHome() / "picture.bmp";
    std::string error;
    ASSERT_TRUE(writeBmpFile(path, dib, &error)) << error;
    const Bytes bytes = bmpBytes(dib);
    ASSERT_EQ(std::filesystem::file_size(path), bytes.size());
    // 14 + 40 + 1024 + 10 rows of 12 bytes.
    EXPECT_EQ(bytes.size(), 14u + 40 + 1024 + 120);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // The 14-byte file header holds the file size at 2, a reserved field at 6 and the offset of
    // the bits at 10. The info header follows it, so its image size field, at 20, lies at 34 in
    // the file.
    EXPECT_EQ(platform::sys::getLE32(bytes.data() + 2), bytes.size());
    EXPECT_EQ(platform::sys::getLE32(bytes.data() + 6), 0u);
    EXPECT_EQ(platform::sys::getLE32(bytes.data() + 10), 14u + 40 + 1024);
    EXPECT_EQ(platform::sys::getLE32(bytes.data() + 14 + 20), 120u);  // image size

    Dib back;
    ASSERT_TRUE(readBmpFile(path, back, &error)) << error;
    EXPECT_EQ(back, dib);
    // Qt's own reader sees the same picture.
    QImage byQt(QString::fromStdString(path.string()));
    ASSERT_FALSE(byQt.isNull());
    // Compares colours rather than indices, since Qt may choose its own format for the image.
    EXPECT_EQ(pixels(byQt), pixels(image));

    Bytes notBmp = bytes;
    notBmp[0] = 'X';
    EXPECT_FALSE(readBmp(notBmp, back, &error));
    EXPECT_NE(error.find("not a BMP"), std::string::npos);
    // One byte short of the 14-byte file header; the next call instead loses the last byte of the
    // last row.
    EXPECT_FALSE(readBmp(std::span(bytes.data(), 13), back, &error));
    EXPECT_FALSE(readBmp(std::span(bytes.data(), bytes.size() - 1), back, &error));
    EXPECT_FALSE(readBmpFile(platform::testing::testHome() / "missing.bmp", back, &error));
    // The message has to name the file that could not be read.
    EXPECT_NE(error.find("missing.bmp"), std::string::npos);
    EXPECT_FALSE(readBmpFile(platform::testing::testHome(), back, &error));  // a folder
}

TEST(SysColours, ClassicFixedScheme) {
    // COLOR_INFOBK, 24, is the last valid index, so -1 and 25 are the nearest ones outside the
    // table at either end; these and INT_MAX give 0.
    const std::pair<int, Colour> fixed[] = {
        {COLOR_INACTIVECAPTION, RGB(128, 128, 128)}, {COLOR_WINDOW, WHITE}, {COLOR_WINDOWTEXT, BLACK},
        {COLOR_HIGHLIGHT, RGB(0, 0, 128)}, {COLOR_HIGHLIGHTTEXT, WHITE}, {COLOR_BTNFACE, RGB(192, 192, 192)},
        {COLOR_BTNSHADOW, RGB(128, 128, 128)}, {COLOR_GRAYTEXT, RGB(128, 128, 128)}, {COLOR_BTNTEXT, BLACK},
        {COLOR_BTNHIGHLIGHT, WHITE}, {-1, 0}, {25, 0}, {INT_MAX, 0},
    };
    for (const auto& [index, colour] : fixed) EXPECT_EQ(GetSysColor(index), colour) << index;
}

TEST(Dib, BmpFilesWithAShortTableOrAGapBeforeTheBits) {
    // 8 bits, 3 x 2: rows of 4 bytes; the top row indexes 15, 1, 0.
    std::vector<Colour> table(16);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = RGB(static_cast<int>(i) * 16, 7, 200);
    // The bottom row is stored first: three pixels of index 0 and a padding byte, then 15, 1, 0
    // and padding for the top.
    const Bytes rows = {0, 0, 0, 0, 15, 1, 0, 0};
    // Puts a 14-byte file header before a packed bitmap whose colour count and bits offset the
    // case chooses, with gap bytes of 0xEE between table and rows. Gap bytes taken for pixels
    // would then differ from the expected rows. The file size field at 2 stays 0, and the good
    // cases must read all the same.
    const auto file = [&](std::uint32_t colourCount, std::size_t gap, std::uint32_t offset) {
        Bytes p = packed(3, 2, 8, table, rows);
        platform::sys::putLE32(p.data() + 32, colourCount);
        p.insert(p.begin() + 40 + 4 * static_cast<std::ptrdiff_t>(table.size()), gap, 0xEE);
        Bytes out(14, 0);
        out[0] = 'B';
        out[1] = 'M';
        platform::sys::putLE32(out.data() + 10, offset);
        out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // File header, info header and 16 entries of 4 bytes: the bits start at 118 when there is no
    // gap.
    const std::uint32_t bitsAt = 14 + 40 + 64;
    struct Case {
        const char* what;
        Bytes bytes;
        bool good;
    };
    // Offsets 20 and 4000 cannot be where the rows start, so the reader has to fall back to the
    // end of the table at 118. In the last case a count of 0 stands for all 256 entries, 1024
    // bytes, but only 64 + 8 = 72 follow the headers.
    const Case cases[] = {
        {"16 colours, bits after them", file(16, 0, bitsAt), true},
        {"16 colours, offset past the file: bits after the table", file(16, 0, 4000), true},
        {"16 colours, 6 bytes of gap", file(16, 6, bitsAt + 6), true},
        {"offset inside the table: bits after the table", file(16, 0, 20), true},
        {"a short table read as a full one runs out of file", file(0, 0, bitsAt), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dib dib;
        std::string error;
        ASSERT_EQ(readBmp(c.bytes, dib, &error), c.good) << error;
        if (!c.good) {
            EXPECT_NE(error.find("truncated"), std::string::npos) << error;
            continue;
        }
        // The table is filled up to the 256 entries of the depth: 15 is the last from the file,
        // and black follows from 16 on.
        ASSERT_EQ(dib.colours.size(), 256u);
        EXPECT_EQ(dib.colours[15], table[15]);
        EXPECT_EQ(dib.colours[16], RGB(0, 0, 0));
        EXPECT_EQ(dib.bits, rows);
        const QImage image = dibToQImage(dib);
        // Index 15 has red 15 * 16 = 240 and index 1 has 16, which shows that the second stored
        // row became the top one.
        EXPECT_EQ(image.pixel(0, 0), qRgb(240, 7, 200));
        EXPECT_EQ(image.pixel(1, 0), qRgb(16, 7, 200));
        // Whatever place the bits were found at, the last row must still be there in full.
        Bytes cut = c.bytes;
        cut.pop_back();
        EXPECT_FALSE(readBmp(cut, dib, &error));
    }
}

// A bitmap whose colour count is smaller than its table (or any other count) writes the
// whole table with the count of the entries written, so every writer's file reads back, by
// our readers and Qt's, with every colour where it was.
TEST(Dib, EveryColourRoundTripsWhateverTheColourCount) {
    struct Case {
        std::uint16_t bitCount;
        std::uint32_t colourCount;
    };
    // For each depth the counts include 0, one below the table size and the size itself; 9 at 1
    // bit and 0xFFFFFFFF at 8 bits go beyond it.
    const Case cases[] = {{1, 0}, {1, 1}, {1, 2},     {1, 9},           {4, 0}, {4, 3},
                          {4, 16}, {8, 0}, {8, 2},    {8, 255},         {8, 256}, {8, 0xFFFFFFFF}};
    const auto& home = platform::testing::testHome();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bitCount) + " bits, colour count " + std::to_string(c.colourCount));
        const int entries = dibColourCount(c.bitCount);
        std::vector<Colour> table;
        // Red falls by one with each entry, so all the colours differ and a moved or lost entry is
        // noticed.
        for (int i = 0; i < entries; ++i) table.push_back(RGB(255 - i, 40 + i / 2, 1 + (i * 7) % 250));
        // 4 x 2: the top row takes the last entries, the bottom row the first.
        Dib dib = blankDib(4, 2, c.bitCount, table);
        // At 8 bits the top row is 255, 254, 255, 254 and the bottom row 0, 1, 0, 1. The high
        // indices matter: a table cut to a colour count of 2 would lose their colours.
        for (int x = 0; x < 4; ++x) {
            putDibPixel(dib.row(0), x, c.bitCount, static_cast<std::uint32_t>(entries - 1 - x % 2));
            putDibPixel(dib.row(1), x, c.bitCount, static_cast<std::uint32_t>(x % 2));
        }
        Bytes bytes = packedDib(dib);
        // Patched into the packed bytes, at the header's colour count field, so that the odd count
        // comes in through the reader.
        platform::sys::putLE32(bytes.data() + 32, c.colourCount);
        ASSERT_TRUE(readPackedDib(bytes, dib));  // as a caller hands it over
        // A count of 0 is written back as 0, and any other becomes the full table size: 3 at 4
        // bits turns into 16.
        const std::uint32_t written = c.colourCount == 0 ? 0 : static_cast<std::uint32_t>(entries);
        // The picture before any writing, against which the files are compared below.
        const std::vector<Colour> shown = pixels(dibToQImage(dib));

        const Bytes again = packedDib(dib);
        EXPECT_EQ(platform::sys::getLE32(again.data() + 32), written);
        const Bytes bmp = bmpBytes(dib);
        EXPECT_EQ(platform::sys::getLE32(bmp.data() + 14 + 32), written);
        ASSERT_TRUE(writeBmpFile(home / "bmp.bmp", dib));
        ASSERT_TRUE(writeImageFile(home / "image.bmp", dib));

        Dib back;
        ASSERT_TRUE(readPackedDib(again, back));
        EXPECT_EQ(back.colours, table);
        ASSERT_TRUE(readBmp(bmp, back));
        EXPECT_EQ(back.colours, table);
        EXPECT_EQ(back.bits, dib.bits);
        // Two writers made these files, writeBmpFile and writeImageFile; each file goes through
        // readBmpFile, ImageFile and Qt.
        for (const char* name : {"bmp.bmp", "image.bmp"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(readBmpFile(home / name, back));
            EXPECT_EQ(back.colours, table);
            ImageFile file;
            ASSERT_TRUE(file.open(home / name));
            EXPECT_EQ(file.info().colours, table);
            ASSERT_TRUE(file.readAll(back));
            EXPECT_EQ(pixels(dibToQImage(back)), shown);
            EXPECT_EQ(pixels(QImage(QString::fromStdString((home / name).string()))), shown);
        }
    }
}
