/*
 * Tests reading and writing of image files against three kinds of truth: the bitmap a file was
 * made from, the cut GDAL makes of the same file, and the reason given when a file is refused.
 * Fixtures come from the writers under test or, for layouts those do not make, from helpers that
 * put PNG and BMP files together byte by byte. The files go to the test home directory and are
 * then opened through ImageFile, read by window or whole, and compared sample by sample or colour
 * by colour. Some tests count the files in that directory, so they need it to hold nothing else.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/imagefile.h"
#include "platform/gdi/tests/gdal_reference.h"
#include "platform/sys/faults.h"
#include "platform/testing/testing.h"

using namespace platform::gdi;
namespace fs = std::filesystem;

namespace {

// Writes the bytes as they are and answers the path. The stream is a temporary that closes at the
// end of its statement, so the file is complete on return; an older file of the same name is
// replaced.
fs::path bytesFile(const std::string& name, const std::string& bytes) {
    const fs::path path = platform::testing::testHome() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A small bitmap of varied pixels at the given depth, its table the default one.
Dib patternDib(int width, int height, int bitCount) {
    Dib dib;
    dib.header.biWidth = width;
    dib.header.biHeight = height;
    dib.header.biBitCount = static_cast<std::uint16_t>(bitCount);
    dib.colours = defaultDibColours(bitCount);
    // rowBytes() follows from the width and depth, so the header has to be filled in before the
    // buffer is sized.
    dib.bits.assign(dib.rowBytes() * static_cast<std::size_t>(height), 0);
    // Fills whole rows, padding bytes included. The cast wraps at 256: byte 3 of row 2 is 2 * 31 +
    // 3 * 7 = 83.
    for (int y = 0; y < height; ++y)
        for (std::size_t i = 0; i < dib.rowBytes(); ++i) dib.row(y)[i] = static_cast<std::uint8_t>(y * 31 + i * 7);
    return dib;
}

}  // namespace

TEST(ImageFileFront, FormatOfNameIgnoresCase) {
    // The part after the dot decides, so a bare "png" has no format, while the letters may be in
    // either case.
    const std::vector<std::pair<const char*, ImageFormat>> cases = {
        {"a.bmp", ImageFormat::Bmp},   {"a.DIB", ImageFormat::Bmp},     {"a.Png", ImageFormat::Png},
        {"a.jpg", ImageFormat::Jpeg},  {"a.JPEG", ImageFormat::Jpeg},   {"a.tif", ImageFormat::Tiff},
        {"b.TIFF", ImageFormat::Tiff}, {"a.gif", ImageFormat::Unknown}, {"png", ImageFormat::Unknown},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(imageFormatOfName(name), format) << name;
}

TEST(ImageFileFront, OpenRefusesWhatIsNoImage) {
    const fs::path home = platform::testing::testHome();
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {home / "missing.png", "No such file"},
        {home, "not a file"},
        {bytesFile("empty.png", ""), "empty"},
        {bytesFile("garbage.png", "this is no picture at all"), "not a BMP, PNG, JPEG or TIFF file"},
    };
    for (const auto& [path, reason] : cases) {
        ImageFile file;
        std::string error;
        EXPECT_FALSE(file.open(path, &error)) << path;
        // Looked at before readAll below, which is given the same string and may replace the
        // reason.
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.info().width, 0);
        Dib dib;
        // A file that did not open also refuses to be read.
        EXPECT_FALSE(file.readAll(dib, &error));
        int w = -1;
        EXPECT_FALSE(imageFileSize(path, &w, nullptr));
    }
}

TEST(ImageFileFront, WriteRefusesUnknownExtensionAndInvalidBitmap) {
    const fs::path home = platform::testing::testHome();
    std::string error;
    EXPECT_FALSE(writeImageFile(home / "out.gif", patternDib(5, 3, 8), &error));
    EXPECT_NE(error.find("\".gif\""), std::string::npos) << error;
    Dib bad = patternDib(5, 3, 8);
    // Leaves 255 colours where 8 bits a pixel need 256, so the bitmap contradicts its own header.
    bad.colours.pop_back();
    EXPECT_FALSE(writeImageFile(home / "out.png", bad, &error));
    EXPECT_NE(error.find("colour table"), std::string::npos) << error;
    // Covers both refusals at once: neither the output nor a temporary file may remain in the
    // directory.
    EXPECT_TRUE(fs::is_empty(home)) << "nothing is left behind";
}

namespace {

// Colours unlike the default tables, so that a reader answering its own table shows.
std::vector<Colour> oddColours(int bitCount) {
    std::vector<Colour> colours;
    const int n = dibColourCount(bitCount);
    // The masks keep each channel within 0 to 255, also where 255 - i * 29 turns negative: from i
    // = 9 on, -6 becomes 250. Entry 0 is (13, 200, 255) and entry 1 is (110, 253, 226).
    for (int i = 0; i < n; ++i)
        colours.push_back(RGB((i * 97 + 13) & 0xFF, (i * 53 + 200) & 0xFF, (255 - i * 29) & 0xFF));
    return colours;
}

// Takes the bitmap by value, so the caller's stays as it was. The table is not checked against the
// depth; callers pass one of the right length.
Dib withColours(Dib dib, std::vector<Colour> colours) {
    dib.colours = std::move(colours);
    return dib;
}

// The value of channel c (0 red, 1 green, 2 blue) of a 24-bit pixel, or the index of a
// paletted one, image row y counted from the top.
int sample(const Dib& dib, int x, int y, int c) {
    const std::uint8_t* row = dib.row(y);
    switch (dib.header.biBitCount) {
    // The leftmost pixel is the highest bit: x = 10 is in byte 1, bit 7 - 2 = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // Two pixels share a byte, the even one in the high half.
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8: return row[x];
    // Stored as blue, green, red, so channel 0 is at offset 2 of the pixel. The paletted cases
    // above take no notice of c.
    default: return row[3 * x + 2 - c];
    }
}

// Resolves a pixel to its colour, so that bitmaps of different depths can be compared. An index
// past the end of the table throws through at() instead of reading beyond it.
Colour colourAt(const Dib& dib, int x, int y) {
    if (dib.header.biBitCount == 24) return RGB(sample(dib, x, y, 0), sample(dib, x, y, 1), sample(dib, x, y, 2));
    return dib.colours.at(static_cast<std::size_t>(sample(dib, x, y, 0)));
}

// Whether the bitmap holds the reference's values, within tolerance; the first difference.
::testing::AssertionResult matchesReference(const Dib& dib, const gdaltest::GdalPixels& ref, int tolerance = 0) {
    // Sizes come first, since the loops below index both buffers by the reference's dimensions and
    // would run past a smaller one.
    if (ref.width != dib.width() || ref.height != dib.height() ||
        ref.bytes.size() < std::size_t(ref.width) * ref.height * ref.bands)
        return ::testing::AssertionFailure() << "reference of " << ref.width << " x " << ref.height << ", bitmap of "
                                             << dib.width() << " x " << dib.height();
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x)
            for (int c = 0; c < ref.bands; ++c) {
                // The reference is packed from the top row down, its bands interleaved and its
                // rows without padding. With one band the comparison covers channel 0 alone, which
                // for a paletted bitmap is the index.
                const int want = ref.bytes[(std::size_t(y) * ref.width + x) * ref.bands + c];
                const int got = sample(dib, x, y, c);
                if (std::abs(want - got) > tolerance)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") channel " << c << ": " << got << ", gdal " << want;
            }
    return ::testing::AssertionSuccess();
}

// The CRC-32 that ends each PNG chunk, worked out bit by bit: it starts with all bits set and is
// inverted at the end.
std::uint32_t pngCrc(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    // Unsigned, because a negative char would be sign-extended and flip the upper bits of the CRC
    // too.
    for (unsigned char b : bytes) {
        crc ^= b;
        // 0u - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied just for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Highest byte first, as PNG stores its numbers: 5 becomes 0, 0, 0, 5. The braces build a string
// of four chars, so zero bytes are kept.
std::string be32Bytes(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The length counts the data alone, while the checksum covers the type and the data but not the
// length.
std::string pngChunk(const std::string& type, const std::string& data) {
    return be32Bytes(static_cast<std::uint32_t>(data.size())) + type + data + be32Bytes(pngCrc(type + data));
}

// A PNG made by hand: the header, a palette when one is given, the rows (each a filter byte
// and packed samples) compressed, the end.
std::string handPng(std::uint32_t width, std::uint32_t height, int depth, int type, const std::vector<Colour>& palette,
                    const std::string& rows, const std::string& chunks = "") {
    std::string png = "\x89PNG\r\n\x1a\n";
    // After the two sizes come the depth and colour type, then zeros for compression, filter
    // method and no interlacing. Nothing is validated, so tests can also ask for headers no
    // decoder should accept.
    png += pngChunk("IHDR", be32Bytes(width) + be32Bytes(height) + std::string{char(depth), char(type), 0, 0, 0});
    if (!palette.empty()) {
        std::string plte;
        for (Colour c : palette) plte += std::string{char(GetRValue(c)), char(GetGValue(c)), char(GetBValue(c))};
        png += pngChunk("PLTE", plte);
    }
    // Extra chunks stand after the palette and before the pixel data, which is where a tRNS chunk
    // belongs.
    png += chunks;
    const QByteArray packed = qCompress(QByteArray(rows.data(), static_cast<qsizetype>(rows.size())));
    // qCompress puts a four-byte length before the zlib stream. IDAT holds the bare stream, so
    // those bytes are dropped.
    png += pngChunk("IDAT", std::string(packed.constData() + 4, static_cast<std::size_t>(packed.size() - 4)));
    return png + pngChunk("IEND", "");
}

// Lowest byte first, as BMP stores its numbers; a negative value cast to unsigned keeps its two's
// complement bytes.
std::string le32Bytes(std::uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// Sets one palette index at 4 or 8 bits a pixel, with y counted from the top. At 4 bits the value
// must be 0 to 15, and the other pixel of the byte is kept: x = 3 changes the low half of byte 1.
void putSample(Dib& dib, int x, int y, int bits, int value) {
    std::uint8_t* row = dib.row(y);
    if (bits == 8)
        row[x] = static_cast<std::uint8_t>(value);
    else
        row[x >> 1] =
            static_cast<std::uint8_t>((x & 1) ? (row[x >> 1] & 0xF0) | value : (row[x >> 1] & 0x0F) | value << 4);
}

// Declared ahead because runBmp uses it before its definition.
std::string bmpWithRuns(int width, int height, int bits, const std::string& data);

// A BMP of 32 bits a pixel (blue, green, red, unused), which our writer never makes.
std::string bmp32(int width, int height) {
    std::string rows;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows += std::string{char(x * 30 + y), char(x * 7 + y * 50), char(200 - x * 9), char(x * y)};
    const auto size = static_cast<std::uint32_t>(rows.size());
    // 54 is the file header of 14 bytes plus the info header of 40. The pixels follow directly, as
    // this depth has no colour table, and rows of four-byte pixels need no padding.
    std::string bmp = "BM" + le32Bytes(54 + size) + le32Bytes(0) + le32Bytes(54);
    bmp += le32Bytes(40) + le32Bytes(static_cast<std::uint32_t>(width)) + le32Bytes(static_cast<std::uint32_t>(height));
    // One plane and 32 bits, each in two bytes, then compression 0 and the size of the rows.
    bmp += std::string{1, 0, 32, 0} + le32Bytes(0) + le32Bytes(size) + le32Bytes(0) + le32Bytes(0) + le32Bytes(0) +
           le32Bytes(0);
    return bmp + rows;
}

// A BMP of 4 or 8 bits a pixel, run-length coded, made by hand with its table oddColours;
// expected gets its pixels. Each row from the bottom: a run, a literal stretch, a run to
// the end of the row.
std::string runBmp(int width, int height, int bits, Dib* expected = nullptr) {
    std::string data;
    // Each code of the format is two bytes. A first byte above zero is a run length with its
    // value; a zero makes the second byte a marker or the length of a literal stretch.
    const auto pair = [&](int a, int b) { data += std::string{char(a), char(b)}; };
    Dib dib = withColours(patternDib(width, height, bits), oddColours(bits));
    // Clears the pattern, row padding included, so that expected holds nothing but what the codes
    // below paint.
    std::fill(dib.bits.begin(), dib.bits.end(), 0);
    for (int r = 0; r < height; ++r) {
        // r counts rows as they are stored, from the bottom, and y is the same row counted from
        // the top.
        const int y = height - 1 - r;
        const int first = r % 5 + 1;
        // At 4 bits the byte holds two indexes that alternate along the run: for r = 3 it is 0x39,
        // giving pixels 3, 9, 3 and so on.
        const int pairValue = bits == 8 ? r * 7 : (r & 15) << 4 | (r * 3 & 15);
        pair(first, pairValue);
        for (int x = 0; x < first; ++x)
            putSample(dib, x, y, bits, bits == 8 ? pairValue : (x & 1) ? pairValue & 15 : pairValue >> 4);
        std::string literal;
        // Five or six pixels. A literal stretch needs at least three, because a zero followed by
        // 0, 1 or 2 is a marker instead.
        const int count = 5 + r % 2;
        // At 4 bits two pixels share a byte, rounded up: five pixels take three bytes.
        for (int k = 0; k < (bits == 8 ? count : (count + 1) / 2); ++k) literal += char(r * 11 + k * 37);
        for (int k = 0; k < count; ++k) {
            // Goes through an unsigned byte because char may be signed, which would give a
            // negative index.
            const int byte = static_cast<std::uint8_t>(literal[static_cast<std::size_t>(bits == 8 ? k : k / 2)]);
            putSample(dib, first + k, y, bits, bits == 8 ? byte : (k & 1) ? byte & 15 : byte >> 4);
        }
        // Literal stretches are filled up to an even number of bytes. The filler is not part of
        // count, so a reader has to step over it.
        if (literal.size() & 1) literal += '\0';
        pair(0, count);
        data += literal;
        const int restValue = bits == 8 ? 200 - r : 0x5A;
        // At 4 bits the alternation starts anew with the run, not at even columns, hence the
        // offset taken from x.
        for (int x = first + count; x < width; ++x)
            putSample(dib, x, y, bits,
                      bits == 8                   ? restValue
                      : ((x - first - count) & 1) ? restValue & 15
                                                  : restValue >> 4);
        // The length must stay between 1 and 255. first + count can reach 11 (at r = 9), so a
        // picture of ten or more rows has to be at least 12 wide; a length of zero would be read
        // as a marker.
        pair(width - first - count, restValue);
        // Ends the row; the pair after the loop ends the whole bitmap.
        pair(0, 0);
    }
    pair(0, 1);
    if (expected) *expected = dib;
    return bmpWithRuns(width, height, bits, data);
}

// A BMP file around run-length coded rows, its table oddColours.
std::string bmpWithRuns(int width, int height, int bits, const std::string& data) {
    std::string table;
    // Table entries are blue, green, red and a zero byte.
    for (Colour c : oddColours(bits))
        table += std::string{char(GetBValue(c)), char(GetGValue(c)), char(GetRValue(c)), 0};
    // Where the coded rows begin: 54 + 16 * 4 = 118 at 4 bits, 54 + 256 * 4 = 1078 at 8 bits.
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(table.size());
    std::string bmp =
        "BM" + le32Bytes(offset + static_cast<std::uint32_t>(data.size())) + le32Bytes(0) + le32Bytes(offset);
    bmp += le32Bytes(40) + le32Bytes(static_cast<std::uint32_t>(width)) + le32Bytes(static_cast<std::uint32_t>(height));
    // Compression 1 marks runs at 8 bits a pixel and 2 marks runs at 4. The size of the coded data
    // has to be given, since it does not follow from the dimensions.
    bmp += std::string{1, 0, char(bits), 0} + le32Bytes(bits == 8 ? 1 : 2) +
           le32Bytes(static_cast<std::uint32_t>(data.size()));
    bmp += le32Bytes(2835) + le32Bytes(2835) + le32Bytes(0) + le32Bytes(0);
    return bmp + table + data;
}

// Rows of varied samples of the given depth for handPng, channels samples a pixel.
std::string handRows(int width, int height, int depth, int channels) {
    std::string rows;
    // Rounds up to whole bytes: 37 samples of 2 bits are 74 bits and take 10 bytes.
    const int bytes = (width * depth * channels + 7) / 8;
    for (int y = 0; y < height; ++y) {
        // Each row starts with filter type 0, which stores the samples unchanged, so what follows
        // is the pixel data itself.
        rows += '\0';
        for (int i = 0; i < bytes; ++i) rows += char((y * 71 + i * 13 + (i * i) % 7) & 0xFF);
    }
    return rows;
}

// Reads the whole file without translating line ends. A file that cannot be opened gives an empty
// string.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// Each format and depth, read whole, by a window at full size, by a window scaled down and
// up, bottom-up and top-down, gives what GDAL cuts from the same file.
TEST(ImageFileQt, ReadsEqualGdalCrops) {
    const fs::path home = platform::testing::testHome();
    // A width that is no multiple of 8 or 4, so rows end inside a byte at 1 and 4 bits and need
    // padding at other depths.
    const int W = 37, H = 23;
    struct Case {
        const char* name;
        // The depth the reader reports, which may differ from the file's: 32-bit and RGBA files
        // come as 24 bits, 2-bit PNG files as 4.
        int bitCount;
        // How many bands GDAL is asked for. The 16-bit grey file reads as 24 bits but is compared
        // in one band, so just its red channel is checked.
        int bands;
        int tolerance;  // decoders of lossy files differ a little; sixteen bits round
        bool lossy = false;
        std::vector<std::string> gdalOptions = {};
    };
    // Makes GDAL scale 0..65535 down to 0..255, because the reference holds bytes. The two sides
    // may round differently, hence the tolerance of 1 in those cases.
    const std::vector<std::string> narrow = {"-ot", "Byte", "-scale", "0", "65535", "0", "255"};
    const std::vector<Case> cases = {
        {"bmp1.bmp", 1, 1, 0},
        {"bmp4.bmp", 4, 1, 0},
        {"bmp8.bmp", 8, 1, 0},
        {"bmp24.bmp", 24, 3, 0},
        {"bmp32.bmp", 24, 3, 0},
        {"run8.bmp", 8, 1, 0},
        {"png1.png", 1, 1, 0},
        {"png8.png", 8, 1, 0},
        {"grey8.png", 8, 1, 0},
        {"png24.png", 24, 3, 0},
        {"pal2.png", 4, 1, 0},
        {"grey4.png", 4, 1, 0},
        {"clear2.png", 4, 1, 0},
        {"clear8.png", 8, 1, 0},
        {"rgba.png", 24, 3, 0},
        {"grey16.png", 24, 1, 1, false, narrow},
        {"rgb16.png", 24, 3, 1, false, narrow},
        {"grey.jpg", 8, 1, 3, true},
        {"colour.jpg", 24, 3, 3, true},
    };
    // The writers make most fixtures; the PNG layouts Qt does not write are made by hand.
    ASSERT_TRUE(writeImageFile(home / "bmp1.bmp", withColours(patternDib(W, H, 1), oddColours(1))));
    ASSERT_TRUE(writeImageFile(home / "bmp4.bmp", withColours(patternDib(W, H, 4), oddColours(4))));
    ASSERT_TRUE(writeImageFile(home / "bmp8.bmp", withColours(patternDib(W, H, 8), oddColours(8))));
    ASSERT_TRUE(writeImageFile(home / "bmp24.bmp", patternDib(W, H, 24)));
    ASSERT_TRUE(writeImageFile(home / "png1.png", withColours(patternDib(W, H, 1), oddColours(1))));
    ASSERT_TRUE(writeImageFile(home / "png8.png", withColours(patternDib(W, H, 8), oddColours(8))));
    ASSERT_TRUE(writeImageFile(home / "grey8.png", patternDib(W, H, 8)));
    ASSERT_TRUE(writeImageFile(home / "png24.png", patternDib(W, H, 24)));
    const std::vector<Colour> four = {RGB(200, 10, 10), RGB(10, 200, 10), RGB(10, 10, 200), RGB(250, 250, 0)};
    bytesFile("pal2.png", handPng(W, H, 2, 3, four, handRows(W, H, 2, 1)));
    bytesFile("grey4.png", handPng(W, H, 4, 0, {}, handRows(W, H, 4, 1)));
    bytesFile("rgba.png", handPng(W, H, 8, 6, {}, handRows(W, H, 8, 4)));
    // Grey files with a transparent level, which Qt blanks in its table.
    bytesFile("clear2.png", handPng(W, H, 2, 0, {}, handRows(W, H, 2, 1), pngChunk("tRNS", std::string("\0\1", 2))));
    // The level is two bytes, highest first: 0x47 is 71, the first sample handRows puts in row 1,
    // so the transparent level does occur. The explicit length keeps the leading zero byte from
    // ending the string.
    bytesFile("clear8.png", handPng(W, H, 8, 0, {}, handRows(W, H, 8, 1), pngChunk("tRNS", std::string("\0\x47", 2))));
    bytesFile("grey16.png", handPng(W, H, 16, 0, {}, handRows(W, H, 16, 1)));
    bytesFile("rgb16.png", handPng(W, H, 16, 2, {}, handRows(W, H, 16, 3)));
    bytesFile("run8.bmp", runBmp(W, H, 8));
    bytesFile("bmp32.bmp", bmp32(W, H));
    // Smooth fixtures for JPEG, where the coder's losses stay small.
    Dib smooth = patternDib(W, H, 24);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // No ramp may wrap at 256, as that would make a hard edge: blue reaches 216, green
            // 220, and red stays between 62 and 200.
            smooth.row(y)[3 * x] = static_cast<std::uint8_t>(x * 6);
            smooth.row(y)[3 * x + 1] = static_cast<std::uint8_t>(y * 10);
            smooth.row(y)[3 * x + 2] = static_cast<std::uint8_t>(128 + x * 2 - y * 3);
        }
    ASSERT_TRUE(writeImageFile(home / "colour.jpg", smooth));
    Dib smoothGrey = patternDib(W, H, 8);
    // The same care as above: the largest value is 36 * 5 + 22 * 3 = 246.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) smoothGrey.row(y)[x] = static_cast<std::uint8_t>(x * 5 + y * 3);
    ASSERT_TRUE(writeImageFile(home / "grey.jpg", smoothGrey));

    // Left, top, right and bottom of the source, right and bottom exclusive, then the size to
    // deliver. A negative height asks for rows stored top-down.
    const std::vector<ImageWindow> windows = {
        {0, 0, W, H, W, -H},      // whole, top-down
        {0, 0, W, H, W, H},       // whole, bottom-up
        {3, 2, 20, 17, 17, -15},  // a window at full size
        {1, 4, 36, 23, 9, -7},    // scaled down
        {5, 5, 10, 9, 13, 11},    // scaled up, bottom-up
        {36, 22, 37, 23, 1, -1},  // the last pixel
    };
    for (const Case& c : cases) {
        const fs::path path = home / c.name;
        // One open file serves all the windows below, so a read must not spoil the reads after it.
        ImageFile file;
        std::string error;
        ASSERT_TRUE(file.open(path, &error)) << c.name << ": " << error;
        EXPECT_EQ(file.info().width, W) << c.name;
        EXPECT_EQ(file.info().height, H) << c.name;
        EXPECT_EQ(file.info().bitCount, c.bitCount) << c.name;
        if (c.bitCount <= 8) {
            // The table has the full length for the reported depth, also when the file's own
            // palette is shorter: 16 entries for the four colours of pal2.png.
            EXPECT_EQ(file.info().colours.size(), std::size_t(dibColourCount(c.bitCount))) << c.name;
        }
        for (const ImageWindow& w : windows) {
            // JPEG windows scaled down are smoothed by the decoder, not picked: they are only
            // held to be near.
            const bool reduced = w.right - w.left > w.outWidth || w.bottom - w.top > std::abs(w.outHeight);
            // A colour JPEG cut from 35 x 19 down to 9 x 7 may be off by 12 instead of 3.
            const int tolerance = c.lossy && reduced ? 4 * c.tolerance : c.tolerance;
            const std::string where = std::string(c.name) + " window (" + std::to_string(w.left) + ", " +
                                      std::to_string(w.top) + ") -> " + std::to_string(w.outWidth) + " x " +
                                      std::to_string(w.outHeight);
            Dib dib;
            ASSERT_TRUE(file.readRegion(w, dib, &error)) << where << ": " << error;
            EXPECT_TRUE(validDib(dib)) << where;
            // The sign asked for is kept in the header. The samples are compared by image row, so
            // the same check fits both row orders.
            EXPECT_EQ(dib.header.biHeight, w.outHeight) << where;
            EXPECT_EQ(dib.header.biBitCount, c.bitCount) << where;
            EXPECT_EQ(dib.colours, file.info().colours) << where;
            std::vector<std::string> options = gdaltest::windowOptions(w, c.bands);
            options.insert(options.end(), c.gdalOptions.begin(), c.gdalOptions.end());
            gdaltest::GdalPixels reference;
            // Both sides get the same window of the same file. A failure here stops the test, as
            // there would be nothing to compare with.
            ASSERT_TRUE(gdaltest::gdalTranslate(path.string(), options, reference)) << where;
            EXPECT_TRUE(matchesReference(dib, reference, tolerance)) << where;
        }
    }
}

// What GDAL cannot cut fails the comparing test with GDAL's own words, nothing cut.
TEST(ImageFileQt, GdalReferenceFailuresCarryGdalsMessage) {
    const fs::path home = platform::testing::testHome();
    const std::string png = (home / "small.png").string();
    ASSERT_TRUE(writeImageFile(png, patternDib(5, 3, 8)));
    // Sixteen bits without the scaling options, which the reference helper must refuse, since its
    // samples are bytes.
    bytesFile("grey16.png", handPng(5, 3, 16, 0, {}, handRows(5, 3, 16, 1)));
    const std::vector<std::string> whole = gdaltest::windowOptions({0, 0, 5, 3, 5, -3});
    struct Case {
        std::string source;
        std::vector<std::string> options;
        const char* message;
    };
    const std::vector<Case> cases = {
        {(home / "missing.png").string(), whole, "No such file"},
        {png, {"-nosuchoption"}, "nosuchoption"},
        {png, gdaltest::windowOptions({3, 1, 7, 3, 4, 2}), "partially outside"},
        {png, gdaltest::windowOptions({10, 10, 12, 12, 2, 2}), "completely outside"},
        {(home / "grey16.png").string(), whole, "UInt16, not bytes"},
    };
    for (const Case& c : cases) {
        gdaltest::GdalPixels cut;
        // Kept as a value rather than asserted, so that the failure and its message can be
        // examined without failing this test.
        const ::testing::AssertionResult result = gdaltest::gdalTranslate(c.source, c.options, cut);
        EXPECT_FALSE(result) << c.message;
        EXPECT_NE(std::string(result.message()).find(c.message), std::string::npos) << result.message();
        EXPECT_TRUE(cut.bytes.empty()) << c.message;
    }
    std::vector<std::string> toNowhere = whole;
    toNowhere.insert(toNowhere.end(), {"-of", "NOSUCHFORMAT"});
    // This form writes a file at the given path instead of filling pixels, so its failure path is
    // tried separately.
    const ::testing::AssertionResult result = gdaltest::gdalTranslate(png, (home / "cut.x").string(), toNowhere);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("NOSUCHFORMAT"), std::string::npos) << result.message();
}

TEST(ImageFileQt, TablesComeFromTheFile) {
    const fs::path home = platform::testing::testHome();
    const std::vector<Colour> four = {RGB(200, 10, 10), RGB(10, 200, 10), RGB(10, 10, 200), RGB(250, 250, 0)};
    bytesFile("pal2.png", handPng(5, 3, 2, 3, four, handRows(5, 3, 2, 1)));
    bytesFile("grey2.png", handPng(5, 3, 2, 0, {}, handRows(5, 3, 2, 1)));
    ASSERT_TRUE(writeImageFile(home / "pal8.bmp", withColours(patternDib(5, 3, 8), oddColours(8))));
    std::vector<Colour> fourWide = four;
    // Two-bit files are read at 4 bits, so the table grows from 4 to 16 entries, the rest black.
    fourWide.resize(16, RGB(0, 0, 0));
    // The four levels of two bits spread evenly over 0..255, in steps of 255 / 3 = 85.
    std::vector<Colour> greys = {RGB(0, 0, 0), RGB(85, 85, 85), RGB(170, 170, 170), RGB(255, 255, 255)};
    greys.resize(16, RGB(0, 0, 0));
    const std::vector<std::pair<const char*, std::vector<Colour>>> cases = {
        {"pal2.png", fourWide}, {"grey2.png", greys}, {"pal8.bmp", oddColours(8)}};
    for (const auto& [name, colours] : cases) {
        ImageFile file;
        ASSERT_TRUE(file.open(home / name)) << name;
        EXPECT_EQ(file.info().colours, colours) << name;
    }
}

// Run-length coded BMP rows are decoded whole and refused when they stop short. (The
// 8-bit kind is also compared with gdal above.)
TEST(ImageFileQt, RunLengthCodedBmp) {
    const fs::path home = platform::testing::testHome();
    for (int bits : {4, 8}) {
        Dib expected;
        const std::string bytes = runBmp(15, 6, bits, &expected);
        ImageFile file;
        std::string error;
        ASSERT_TRUE(file.open(bytesFile("runs.bmp", bytes), &error)) << error;
        Dib dib;
        ASSERT_TRUE(file.readRegion({0, 0, 15, 6, 15, 6}, dib, &error)) << bits << ": " << error;
        // Compares the raw buffers, which works because a positive height gives the same bottom-up
        // order as expected. Padding counts too: the reader has to leave it zero.
        EXPECT_EQ(dib.bits, expected.bits) << bits;
        EXPECT_EQ(dib.colours, expected.colours) << bits;
        // Cut inside the last row: Qt's decoder would answer the rest as it found memory.
        ASSERT_TRUE(file.open(bytesFile("short.bmp", bytes.substr(0, bytes.size() - 6)), &error)) << error;
        // The six bytes removed are the last run, the end of its row and the end of the bitmap.
        // The header is intact, so opening succeeds and the missing pixels are noticed at the
        // read.
        EXPECT_FALSE(file.readAll(dib, &error)) << bits;
        EXPECT_NE(error.find("cut short"), std::string::npos) << error;
    }
    // A skip moves on without painting; the end of the rows may come without its marker.
    const std::string skip = bmpWithRuns(4, 2, 8, std::string("\0\2\2\0\2\x09\0\0\4\5\0\0", 12));
    ImageFile file;
    std::string error;
    ASSERT_TRUE(file.open(bytesFile("skip.bmp", skip), &error)) << error;
    Dib dib;
    ASSERT_TRUE(file.readAll(dib, &error)) << error;
    // The codes skip two pixels, paint two of index 9 and end the bottom row, then paint four of
    // index 5 above it. So the top row is 5, 5, 5, 5 and the bottom row 0, 0, 9, 9: skipped pixels
    // come out as index 0.
    EXPECT_EQ(
        std::vector<int>({sample(dib, 0, 0, 0), sample(dib, 3, 0, 0), sample(dib, 0, 1, 0), sample(dib, 2, 1, 0)}),
        std::vector<int>({5, 5, 0, 9}));
    // Run-length coded rows run bottom-up only.
    std::string downward = runBmp(15, 6, 8);
    // Byte 22 is the height, 8 bytes into the info header that follows the 14-byte file header. A
    // negative value means rows from the top down.
    downward.replace(22, 4, le32Bytes(static_cast<std::uint32_t>(-6)));
    EXPECT_FALSE(file.open(bytesFile("down.bmp", downward), &error));
    EXPECT_NE(error.find("top-down"), std::string::npos) << error;
}

// PNG and BMP are decoded once: later windows come from what was decoded, even when the
// file has gone. JPEG decodes each window anew.
TEST(ImageFileQt, WholeDecodeIsKept) {
    const fs::path home = platform::testing::testHome();
    const Dib dib = withColours(patternDib(16, 8, 8), oddColours(8));
    for (const char* name : {"kept.png", "kept.bmp"}) {
        ASSERT_TRUE(writeImageFile(home / name, dib));
        ImageFile file;
        ASSERT_TRUE(file.open(home / name));
        Dib first, second;
        ASSERT_TRUE(file.readRegion({0, 0, 4, 4, 4, -4}, first));
        // From here on the pixels can come just from memory.
        fs::remove(home / name);
        std::string error;
        // This window shares no pixel with the first one, so keeping the first cut alone would not
        // be enough; the whole picture must have been kept.
        ASSERT_TRUE(file.readRegion({8, 4, 16, 8, 8, -4}, second, &error)) << name << ": " << error;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(colourAt(second, x, y), colourAt(dib, 8 + x, 4 + y)) << name;
    }
}

// Files that do not hold together are refused with a reason, at open or at the read.
TEST(ImageFileQt, RefusesHostileAndCutShortFiles) {
    const fs::path home = platform::testing::testHome();
    ASSERT_TRUE(writeImageFile(home / "whole.bmp", patternDib(40, 30, 24)));
    ASSERT_TRUE(writeImageFile(home / "whole.png", patternDib(40, 30, 24)));
    ASSERT_TRUE(writeImageFile(home / "whole.jpg", patternDib(40, 30, 24)));
    const auto half = [&](const char* name) {
        const std::string bytes = fileBytes(home / name);
        return bytes.substr(0, bytes.size() / 2);
    };
    // A BMP header for 100000 x 100000 pixels of 24 bits and a few bytes of rows.
    std::string bigBmp = fileBytes(home / "whole.bmp").substr(0, 54 + 64);
    // Writes the width at offset 18 and then the height at 22, lowest byte first. The header stays
    // well formed otherwise, so the missing rows are what gives the file away.
    for (int i = 0; i < 2; ++i) {
        const std::uint32_t v = 100000;
        for (int k = 0; k < 4; ++k) bigBmp[18 + 4 * i + k] = char(v >> (8 * k));
    }
    // A JPEG whose frame claims 65535 x 65535 pixels and whose coded data stops short.
    std::string bigJpeg = fileBytes(home / "whole.jpg");
    const std::size_t sof = bigJpeg.find("\xFF\xC0");
    // Stops here when the marker is missing, as the offsets below would then be meaningless.
    ASSERT_NE(sof, std::string::npos);
    // After the marker's two bytes come the length (two) and the precision (one), so height and
    // width fill the four bytes from offset 5.
    bigJpeg.replace(sof + 5, 4, "\xFF\xFF\xFF\xFF");
    bigJpeg.resize(bigJpeg.size() - 40);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"big.bmp", bigBmp, "cut short"},
        {"big.png", handPng(100000, 100000, 8, 2, {}, handRows(4, 1, 8, 3)), "too large to decode whole"},
        {"big.jpg", bigJpeg, "cut short"},
        {"half.bmp", half("whole.bmp"), "cut short"},
        {"half.png", half("whole.png"), "cannot be decoded"},
        {"half.jpg", half("whole.jpg"), "cut short"},
        {"junk.bmp", "BM this is no bitmap at all, only words", "no known kind"},
        {"junk.png", "\x89PNG\r\n\x1a\n and then no header follows here", "image header"},
        {"junk.jpg", std::string("\xFF\xD8\xFF", 3) + "no markers", "JPEG"},
        {"nopal.png", handPng(4, 4, 8, 3, {}, handRows(4, 4, 8, 1)), "no palette"},
        {"zero.png", handPng(0, 4, 8, 0, {}, ""), "0 x 4"},
        {"depth.png", handPng(4, 4, 3, 0, {}, handRows(4, 4, 3, 1)), "not valid"},
    };
    for (const Case& c : cases) {
        const fs::path path = bytesFile(c.name, c.bytes);
        ImageFile file;
        std::string error;
        Dib dib;
        const bool opened = file.open(path, &error);
        // Reading is tried just when opening worked, so error holds the reason from whichever step
        // refused.
        if (opened) {
            EXPECT_FALSE(file.readAll(dib, &error)) << c.name;
        }
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// What the writers write reads back in the same colours: exactly for BMP and PNG, nearly
// for JPEG, which keeps greys grey and writes a paletted bitmap in its colours.
TEST(ImageFileQt, WritersRoundTrip) {
    const fs::path home = platform::testing::testHome();
    struct Case {
        const char* name;
        Dib dib;
        // The depth the file reads back at, which need not be the one written: the 4-bit bitmap
        // comes back as 8 bits from PNG and as 24 from JPEG.
        int readBits;
        int tolerance;
    };
    Dib topDown = patternDib(9, 5, 24);
    // Changes the meaning of the rows, not the buffer: the same bytes now count from the top, and
    // the writers have to honour that.
    topDown.header.biHeight = -5;
    std::vector<Case> cases = {
        {"w1.bmp", withColours(patternDib(13, 7, 1), oddColours(1)), 1, 0},
        {"w4.bmp", withColours(patternDib(13, 7, 4), oddColours(4)), 4, 0},
        {"w8.bmp", withColours(patternDib(13, 7, 8), oddColours(8)), 8, 0},
        {"w24.bmp", patternDib(13, 7, 24), 24, 0},
        {"down.bmp", topDown, 24, 0},
        {"w1.png", withColours(patternDib(13, 7, 1), oddColours(1)), 1, 0},
        {"bw.png", patternDib(13, 7, 1), 1, 0},
        {"w4.png", withColours(patternDib(13, 7, 4), oddColours(4)), 8, 0},
        {"w8.png", withColours(patternDib(13, 7, 8), oddColours(8)), 8, 0},
        {"g8.png", patternDib(13, 7, 8), 8, 0},
        {"w24.png", patternDib(13, 7, 24), 24, 0},
        {"down.png", topDown, 24, 0},
    };
    // Flat blocks, which JPEG keeps nearly as they are.
    Dib flatGrey = patternDib(16, 16, 8);
    Dib flatColour = withColours(patternDib(16, 16, 4), oddColours(4));
    // The step at x = 8 falls between two of JPEG's 8 x 8 blocks, so no block has to hold both
    // greys.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) flatGrey.row(y)[x] = static_cast<std::uint8_t>(x < 8 ? 40 : 200);
    // Sixteen pixels of 4 bits fill eight bytes; 0x33 puts index 3 in both halves and 0x99 puts
    // index 9.
    for (int y = 0; y < 16; ++y)
        for (int i = 0; i < 8; ++i) flatColour.row(y)[i] = y < 8 ? 0x33 : 0x99;
    cases.push_back({"g8.jpg", flatGrey, 8, 3});
    cases.push_back({"c4.jpg", flatColour, 24, 6});
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(writeImageFile(home / c.name, c.dib, &error)) << c.name << ": " << error;
        ImageFile file;
        ASSERT_TRUE(file.open(home / c.name, &error)) << c.name << ": " << error;
        EXPECT_EQ(file.info().bitCount, c.readBits) << c.name;
        Dib back;
        ASSERT_TRUE(file.readAll(back, &error)) << c.name << ": " << error;
        // The sizes must agree before the loop, which indexes the original by the dimensions read
        // back.
        ASSERT_EQ(back.width(), c.dib.width());
        ASSERT_EQ(back.height(), c.dib.height());
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x) {
                // Compared as colours rather than indexes, because depth and table may change on
                // the way through the file.
                const Colour want = colourAt(c.dib, x, y), got = colourAt(back, x, y);
                // The largest difference among the three channels, so the tolerance holds for each
                // of them.
                const int d =
                    std::max({std::abs(GetRValue(want) - GetRValue(got)), std::abs(GetGValue(want) - GetGValue(got)),
                              std::abs(GetBValue(want) - GetBValue(got))});
                ASSERT_LE(d, c.tolerance) << c.name << " pixel (" << x << ", " << y << ")";
            }
    }
}

// A write that fails, in the encoder or when the new file takes the old one's place, leaves
// the file as it was and nothing beside it.
TEST(ImageFileQt, FailedWriteKeepsTheOldFile) {
    const fs::path home = platform::testing::testHome();
    const fs::path path = home / "kept.jpg";
    ASSERT_TRUE(writeImageFile(path, patternDib(8, 8, 24)));
    const std::string before = fileBytes(path);
    std::string error;
    // Wider than JPEG can hold.
    EXPECT_FALSE(writeImageFile(path, patternDib(70000, 1, 8), &error));
    // The reason names the file the caller asked for, here and after the failed rename below.
    EXPECT_NE(error.find("kept.jpg"), std::string::npos) << error;
    EXPECT_EQ(fileBytes(path), before);
    // Exactly one entry, the old file: a temporary left behind would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1);
    {
        platform::sys::FaultPlan plan;
        plan.failAt = 1;
        // Limits the fault to renames, so writing the new file succeeds and the failure comes as
        // it replaces the old one.
        plan.kinds = platform::sys::fileCallBit(platform::sys::FileCall::rename);
        plan.crash = false;
        // Lives until the closing brace, so the checks after the block work on the files without
        // faults.
        platform::sys::ScopedFaults faults(plan);
        EXPECT_FALSE(writeImageFile(path, patternDib(16, 16, 24), &error));
        // Shows that the planned fault was really met; otherwise the write could have failed for
        // another reason.
        EXPECT_TRUE(faults.plan.faulted);
    }
    EXPECT_NE(error.find("kept.jpg"), std::string::npos) << error;
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1);
}

// The format named in the options wins over the extension; TIFF without compression and a
// resolution, BMP with its pixels a metre; bytes in memory read as the file would.
TEST(ImageFileFront, WriteOptionsAndBytesInMemory) {
    const fs::path home = platform::testing::testHome();
    const Dib dib = patternDib(7, 5, 24);
    std::string error;
    ImageWriteOptions tiff{.format = ImageFormat::Tiff, .tiffUncompressed = true, .dotsPerInch = 200};
    // The extension .tmp names no image format, so this can succeed just through the format in the
    // options.
    ASSERT_TRUE(writeImageFile(home / "page.tmp", dib, tiff, &error)) << error;
    const std::string tiffBytes = fileBytes(home / "page.tmp");
    ImageFile file;
    ASSERT_TRUE(file.open(home / "page.tmp", &error)) << error;
    EXPECT_EQ(file.info().format, ImageFormat::Tiff);
    // A flat page: LZW makes it small, uncompressed strips hold all 100 x 100 x 3 samples.
    Dib flat = patternDib(100, 100, 24);
    std::fill(flat.bits.begin(), flat.bits.end(), std::uint8_t{255});
    ASSERT_TRUE(writeImageFile(home / "lzw.tif", flat, &error)) << error;
    ASSERT_TRUE(writeImageFile(home / "flat.tif", flat, tiff, &error)) << error;
    EXPECT_LT(fs::file_size(home / "lzw.tif"), 10000u);
    EXPECT_GE(fs::file_size(home / "flat.tif"), 30000u);
    // No format is named here, so the extension decides.
    ASSERT_TRUE(writeImageFile(home / "page.bmp", dib, ImageWriteOptions{.dotsPerInch = 200}, &error)) << error;
    Dib bmp;
    ASSERT_TRUE(readBmpFile(home / "page.bmp", bmp, &error)) << error;
    // 200 dots an inch are 200 / 0.0254 = 7874.02 pixels a metre, stored as 7874.
    EXPECT_EQ(bmp.header.biXPelsPerMeter, 7874);
    EXPECT_EQ(bmp.header.biYPelsPerMeter, 7874);

    ASSERT_TRUE(writeImageFile(home / "page.png", dib, &error)) << error;
    const std::string png = fileBytes(home / "page.png");
    Dib fromFile, fromBytes;
    ASSERT_TRUE(file.open(home / "page.png", &error) && file.readAll(fromFile, &error)) << error;
    // A view of the string's bytes without a copy, so the string has to outlive its use.
    auto span = [](const std::string& b) { return std::span(reinterpret_cast<const std::uint8_t*>(b.data()), b.size()); };
    ASSERT_TRUE(readImageBytes(span(png), fromBytes, &error)) << error;
    EXPECT_EQ(fromBytes, fromFile);
    ASSERT_TRUE(readImageBytes(span(tiffBytes), fromBytes, &error)) << error;
    EXPECT_EQ(fromBytes.width(), 7);
    // An empty buffer, plain words, half a PNG and the first 40 bytes of a TIFF: each has to be
    // refused instead of giving a partial picture.
    for (const std::string& bad : {std::string(), std::string("no picture"), png.substr(0, png.size() / 2),
                                   tiffBytes.substr(0, 40)}) {
        Dib out;
        EXPECT_FALSE(readImageBytes(span(bad), out, &error)) << bad.size();
    }
}
