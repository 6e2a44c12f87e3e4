/*
 * Checks reading and writing of TIFF images through ImageFile and writeImageFile against two
 * outside witnesses, libtiff and GDAL. Fixtures come from one set of pixel formulas, written
 * either by libtiff in a chosen layout or byte by byte by HandTiff when a test needs a field it
 * can forge. Each test writes its files under the test home, opens them with ImageFile, cuts
 * windows into a Dib, and compares pixels, colour tables or error texts. Dibs are flattened by
 * dibPixels into the same byte order that GDAL's output has, so the two compare directly. Broken
 * files are opened with standard error captured, which shows that libtiff's messages end up in the
 * returned reason.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/imagefile.h"
#include "platform/gdi/tests/gdal_reference.h"
#include "platform/sys/bytes.h"
#include "platform/testing/testing.h"

using namespace platform::gdi;
namespace fs = std::filesystem;

namespace {

// Neither side is a multiple of 8 or 16, so the edges are exercised: a 1-bit row of 61 pixels
// takes 8 bytes with 3 spare bits, and four 16-pixel tiles reach 64 columns, 3 beyond the image.
constexpr int kTiffW = 61;
constexpr int kTiffH = 43;

// The fixtures' pixels: an index of `levels`, or a sample of an RGB pixel.
int tiffIndex(int x, int y, int levels) {
    // The product of the two divisions breaks the regular slope, so neighbouring blocks differ and
    // a misplaced one shows up. At (8, 4) the sum is 24 + 20 + 1 * 1 = 45, which gives index 13 of
    // 16, or 1 of 2.
    return (x * 3 + y * 5 + (x / 7) * (y / 3)) % levels;
}
// Each channel follows its own formula, so swapped channels or swapped axes change the result. At
// (10, 2) red is 92, green 34 and blue 33.
int tiffSample(int x, int y, int s) {
    switch (s) {
    case 0: return (x * 9 + y) & 255;
    case 1: return (y * 7 + x * 2) & 255;
    case 2: return (x * y + 13) & 255;
    default: return 200;  // alpha
    }
}
// Blue falls by one for each index, so no two of the 256 entries are equal and a wrong index
// cannot hide behind a repeated colour. Entry 3 is (111, 17, 252), as 3 * 91 = 273 wraps to 17.
Colour tiffPaletteColour(int i) {
    return RGB((i * 37) & 255, (i * 91) & 255, 255 - i);
}

// One way of storing the fixture pixels. Either tile or rowsPerStrip describes the blocks: tile is
// the side of a square tile, and with tile at 0 rowsPerStrip has to be positive, since the writer
// steps through the rows by it.
struct TiffLayout {
    const char* name;
    std::uint16_t photometric;
    int bits;
    // The total count, colour samples included: 2 for grey with alpha, 4 for RGB with alpha.
    int samples;  // beyond the colour ones: alpha, dropped
    std::uint16_t compression;
    int tile;  // 0: strips
    int rowsPerStrip;
    // The compression decides which tag receives this value; 0 sets neither tag.
    std::uint16_t option = 0;  // predictor, or the group 3 options
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    const char* mode = "w";  // "wb": big-endian
};

std::string tiffPath(const std::string& name) {
    return (platform::testing::testHome() / name).string();
}

// Writes the fixture pixels in the layout with libtiff itself.
void writeTiffFixture(const std::string& path, const TiffLayout& l, int w = kTiffW, int h = kTiffH) {
    TIFF* tif = TIFFOpen(path.c_str(), l.mode);
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(l.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(l.samples));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar);
    // Compression is set before the predictor and the group 3 options because libtiff knows those
    // tags only once the codec that owns them has been chosen. The result is checked since a
    // libtiff built without a codec refuses it here.
    ASSERT_EQ(TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression), 1) << l.name;
    const int colours = l.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    // Samples beyond the colour ones have to be declared as extra, here as one unassociated alpha.
    // The code covers a single extra sample.
    if (l.samples > colours) {
        const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // The two tags take different argument widths through a variadic call, where nothing converts
    // them: 32 bits for the group 3 options, 16 for the predictor.
    if (l.option && l.compression == COMPRESSION_CCITTFAX3)
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, std::uint32_t{l.option});
    else if (l.option)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, l.option);
    std::vector<std::uint16_t> red, green, blue;
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        // libtiff reads 1 << bits entries from each of the three arrays, so the bit depth must be
        // set before the colour map, and the arrays must be that long.
        for (int i = 0; i < (1 << l.bits); ++i) {
            // Colour map levels are 16-bit. Multiplying by 257 repeats the byte in both halves, so
            // 255 becomes 65535 and 111 (0x6F) becomes 0x6F6F, and the high byte gives back the
            // exact level.
            red.push_back(static_cast<std::uint16_t>(GetRValue(tiffPaletteColour(i)) * 257));
            green.push_back(static_cast<std::uint16_t>(GetGValue(tiffPaletteColour(i)) * 257));
            blue.push_back(static_cast<std::uint16_t>(GetBValue(tiffPaletteColour(i)) * 257));
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    if (l.tile == 0) {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(l.rowsPerStrip));
    } else {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, static_cast<std::uint32_t>(l.tile));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, static_cast<std::uint32_t>(l.tile));
    }
    // Interleaved data is one plane holding all the samples; separate planes hold one sample each.
    // RGB gives 1 plane of 3 samples in the first case and 3 planes of 1 in the second.
    const int perPlane = l.planar == PLANARCONFIG_CONTIG ? l.samples : 1;
    const int planes = l.samples / perPlane;
    // Rows are padded to whole bytes: 61 pixels of 1 bit give (61 + 7) / 8 = 8 bytes, and 61 of 4
    // bits give 31.
    const std::size_t rowBytes = (static_cast<std::size_t>(w) * l.bits * perPlane + 7) / 8;
    for (int plane = 0; plane < planes; ++plane) {
        // The buffer must start at zero because the samples are ORed into it. Depths above 8 bits
        // skip the loop below and are written as zeros, which is enough for a file whose bit depth
        // is what gets it refused.
        std::vector<std::uint8_t> image(rowBytes * static_cast<std::size_t>(h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int s = 0; s < perPlane && l.bits <= 8; ++s) {
                    // With separate planes s stays 0 and the plane number picks the channel;
                    // interleaved, the plane is 0 and s picks it. Sample 3 of an RGB pixel and
                    // sample 1 of a grey one both come out as 200.
                    const int v = colours == 3 ? tiffSample(x, y, plane + s)
                                  : s > 0        ? 200
                                                 : tiffIndex(x, y, 1 << l.bits);
                    std::uint8_t* row = image.data() + rowBytes * static_cast<std::size_t>(y);
                    const std::size_t bit = (static_cast<std::size_t>(x) * perPlane + s) * l.bits;
                    // Samples are packed from the high bit down. For 4 bits, pixel 4 starts at bit
                    // 16 and goes to the upper half of byte 2 with a shift of 4; pixel 5 starts at
                    // bit 20 and goes to the lower half with a shift of 0.
                    row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (v << (8 - l.bits - bit % 8)));
                }
        if (l.tile == 0) {
            for (int y = 0, s = 0; y < h; y += l.rowsPerStrip, ++s) {
                // The last strip may be short: 43 rows in strips of 8 make five full strips and
                // one of 3 rows.
                const int rows = std::min(l.rowsPerStrip, h - y);
                // The plane takes part in the strip number, because separate planes each have
                // their own run of strips.
                const std::uint32_t strip =
                    TIFFComputeStrip(tif, static_cast<std::uint32_t>(y), static_cast<std::uint16_t>(plane));
                ASSERT_GE(TIFFWriteEncodedStrip(tif, strip, image.data() + rowBytes * static_cast<std::size_t>(y),
                                                static_cast<tmsize_t>(rowBytes * static_cast<std::size_t>(rows))),
                          0)
                    << l.name;
            }
        } else {
            // Divides without rounding up, which is exact because the tile sides used are
            // multiples of 16: 16 pixels of 1 bit are 2 bytes. For the same reason each tile
            // starts on a byte boundary of the row.
            const std::size_t tileRow = static_cast<std::size_t>(l.tile) * l.bits * perPlane / 8;
            for (int ty = 0; ty < h; ty += l.tile)
                for (int tx = 0; tx < w; tx += l.tile) {
                    // A tile is stored at full size even where it hangs over the image, so the
                    // part outside stays zero. At column 48 of an 8-bit row, 61 - 48 = 13 bytes
                    // are copied and 3 are left as padding; rows below the image are not copied at
                    // all.
                    std::vector<std::uint8_t> buffer(tileRow * static_cast<std::size_t>(l.tile), 0);
                    const std::size_t start = static_cast<std::size_t>(tx) * l.bits * perPlane / 8;
                    for (int r = 0; r < l.tile && ty + r < h; ++r)
                        std::copy_n(image.data() + rowBytes * static_cast<std::size_t>(ty + r) + start,
                                    std::min(tileRow, rowBytes - start),
                                    buffer.data() + tileRow * static_cast<std::size_t>(r));
                    const std::uint32_t index = TIFFComputeTile(tif, static_cast<std::uint32_t>(tx),
                                                                static_cast<std::uint32_t>(ty), 0,
                                                                static_cast<std::uint16_t>(plane));
                    const auto size = static_cast<tmsize_t>(buffer.size());
                    ASSERT_GE(TIFFWriteEncodedTile(tif, index, buffer.data(), size), 0) << l.name;
                }
        }
    }
    TIFFClose(tif);
}

// The pixels of a bitmap from the top row down: an index a pixel, or red, green and blue.
std::vector<std::uint8_t> dibPixels(const Dib& dib) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < dib.height(); ++y) {
        const std::uint8_t* row = dib.row(y);
        for (int x = 0; x < dib.width(); ++x) {
            switch (dib.header.biBitCount) {
            // A 24-bit Dib stores blue, green, red; the order is turned round to match GDAL's
            // bands.
            case 24: out.insert(out.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]}); break;
            case 8: out.push_back(row[x]); break;
            // The first pixel of a byte is in its upper half: x = 5 reads byte 2 unshifted, x = 4
            // reads the same byte shifted by 4.
            case 4: out.push_back(static_cast<std::uint8_t>((row[x / 2] >> (x % 2 ? 0 : 4)) & 15)); break;
            default: out.push_back(static_cast<std::uint8_t>((row[x / 8] >> (7 - x % 8)) & 1)); break;
            }
        }
    }
    return out;
}

// The window as GDAL cuts it, nearest pixel, as bytes interleaved by pixel; a failure
// fails the test with GDAL's message and answers nothing.
std::vector<std::uint8_t> gdalWindow(const std::string& path, const ImageWindow& w, int bands) {
    gdaltest::GdalPixels cut;
    // EXPECT rather than ASSERT, because the fatal macros need a function that returns void.
    EXPECT_TRUE(gdaltest::gdalTranslate(path, gdaltest::windowOptions(w, bands), cut));
    return cut.bytes;
}

// Binary mode and stream buffer iterators keep every byte, including zeros and line ends. A file
// that cannot be opened yields an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void putFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the caller opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What the code run writes to the standard error, which libtiff would print on.
std::string stderrOf(const std::function<void()>& run) {
    const std::string path = tiffPath("stderr.txt");
    // Text buffered earlier has to go to the real standard error before the switch, or it would be
    // counted as output of the code run.
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 2);
    ::close(fd);
    run();
    // Flushed while descriptor 2 still points at the file; later, the text would go to the
    // terminal and be missing from the answer.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    return fileBytes(path);
}

// A classic little-endian TIFF by hand: 8-bit grey, uncompressed strips of rowsPerStrip
// rows placed after the directory and its arrays, pixel (x, y) = x + 2y.
struct HandTiff {
    std::string bytes;
    std::size_t compressionAt = 0;  // the value of the compression entry
    // Like compressionAt, the position of a 2-byte value, so it is patched with put16.
    std::size_t photometricAt = 0;
    std::size_t countsAt = 0;  // the strips' byte counts, 4 bytes each
    // Where each strip's pixels start in bytes. Set by the constructor, and not updated when bytes
    // is patched or cut.
    std::vector<std::uint32_t> offsets;

    HandTiff(std::uint32_t w, std::uint32_t h, std::uint32_t rowsPerStrip) {
        // Rounded up so that a short last strip counts: 12 rows by 3 give 4 strips, 100000 rows by
        // 100000 give 1.
        const std::uint32_t strips = (h + rowsPerStrip - 1) / rowsPerStrip;
        const std::size_t entries = 9;
        // Header 8, entry count 2, nine entries of 12 and the 4-byte link to a next directory:
        // 122. The link stays zero, which ends the chain of directories. With 4 strips the two
        // arrays add 32 bytes and the pixels start at 154.
        const std::size_t arrays = 8 + 2 + entries * 12 + 4;
        // One strip's offset and count sit in their entries; more go in arrays after the directory.
        const bool one = strips == 1;
        const std::size_t data = one ? arrays : arrays + 8 * std::size_t{strips};
        std::vector<std::uint8_t> b(data, 0);
        b[0] = b[1] = 'I';
        platform::sys::putLE16(&b[2], 42);
        platform::sys::putLE32(&b[4], 8);
        platform::sys::putLE16(&b[8], static_cast<std::uint16_t>(entries));
        std::size_t at = 10;
        // Places the entry and answers where its value lies.
        const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
            platform::sys::putLE16(&b[at], tag);
            platform::sys::putLE16(&b[at + 2], type);
            platform::sys::putLE32(&b[at + 4], count);
            if (type == 3) platform::sys::putLE16(&b[at + 8], static_cast<std::uint16_t>(value));
            else platform::sys::putLE32(&b[at + 8], value);
            at += 12;
            // The position has already moved on by 12, and the value field is the last 4 bytes of
            // the entry: the first entry starts at 10 and its value lies at 18.
            return at - 4;
        };
        entry(256, 4, 1, w);
        entry(257, 4, 1, h);
        entry(258, 3, 1, 8);
        compressionAt = entry(259, 3, 1, 1);
        photometricAt = entry(262, 3, 1, 1);
        const std::size_t offsetsEntry = entry(273, 4, strips, static_cast<std::uint32_t>(arrays));
        entry(277, 3, 1, 1);
        entry(278, 4, 1, rowsPerStrip);
        const std::size_t countsEntry = entry(279, 4, strips, static_cast<std::uint32_t>(arrays + 4 * strips));
        // With a single strip the loop below overwrites the value fields of the two entries, which
        // held array positions until then. With more strips it fills the arrays those entries
        // point to.
        const std::size_t offsetsAt = one ? offsetsEntry : arrays;
        countsAt = one ? countsEntry : arrays + 4 * std::size_t{strips};
        for (std::uint32_t s = 0; s < strips; ++s) {
            const std::uint64_t rows = std::min(rowsPerStrip, h - s * rowsPerStrip);
            // For 20 x 12 pixels in strips of 3 rows each strip has 60 bytes, so the offsets are
            // 154, 214, 274 and 334. The product is formed in 64 bits before it is narrowed.
            offsets.push_back(static_cast<std::uint32_t>(data + std::uint64_t{s} * rowsPerStrip * w));
            platform::sys::putLE32(&b[offsetsAt + 4 * s], offsets.back());
            // Capped because the field has 32 bits: 100000 x 100000 pixels in one strip would be
            // 10000000000 bytes.
            const std::uint64_t count = std::min<std::uint64_t>(rows * w, UINT32_MAX);
            platform::sys::putLE32(&b[countsAt + 4 * s], static_cast<std::uint32_t>(count));
        }
        // Above 1048576 pixels none are stored, so a huge claimed size yields a file of directory
        // only. Values wrap at 256, which 20 x 12 images never reach: their largest is 19 + 22 =
        // 41.
        for (std::uint32_t y = 0; std::uint64_t{w} * h <= 1u << 20 && y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) b.push_back(static_cast<std::uint8_t>(x + 2 * y));
        bytes.assign(b.begin(), b.end());
    }
    void put32(std::size_t at, std::uint32_t v) {
        platform::sys::putLE32(reinterpret_cast<std::uint8_t*>(bytes.data() + at), v);
    }
    void put16(std::size_t at, std::uint16_t v) {
        platform::sys::putLE16(reinterpret_cast<std::uint8_t*>(bytes.data() + at), v);
    }
    std::string file(const std::string& name) const {
        const std::string path = tiffPath(name);
        putFile(path, bytes);
        return path;
    }
};

// Reads into a fresh Dib, so nothing of an earlier window can be mistaken for a result. The
// caller's Dib is replaced on failure too.
bool readWindow(ImageFile& file, const ImageWindow& w, std::string* error, Dib* out = nullptr) {
    Dib dib;
    const bool ok = file.readRegion(w, dib, error);
    if (out) *out = dib;
    return ok;
}

// Covers depths 1, 4 and 8 as well as RGB, in strips and in tiles, over the codecs and both
// polarities of black and white. The name also becomes the file name, so it has to be unique
// within the list.
const std::vector<TiffLayout>& tiffLayouts() {
    static const std::vector<TiffLayout> layouts = {
        {"bw-none-strips", PHOTOMETRIC_MINISBLACK, 1, 1, COMPRESSION_NONE, 0, 8},
        {"bw-white-packbits-strips", PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_PACKBITS, 0, 5},
        {"bw-white-g4-strip", PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4, 0, kTiffH},
        {"bw-white-g3-2d-tiles", PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX3, 16, 0, GROUP3OPT_2DENCODING},
        {"bw-black-g3-strips", PHOTOMETRIC_MINISBLACK, 1, 1, COMPRESSION_CCITTFAX3, 0, 9},
        {"palette1-deflate-strips", PHOTOMETRIC_PALETTE, 1, 1, COMPRESSION_ADOBE_DEFLATE, 0, 11},
        {"grey4-lzw-tiles", PHOTOMETRIC_MINISBLACK, 4, 1, COMPRESSION_LZW, 32, 0},
        {"palette4-packbits-strips", PHOTOMETRIC_PALETTE, 4, 1, COMPRESSION_PACKBITS, 0, 7},
        {"grey8-deflate-predictor-tiles", PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_ADOBE_DEFLATE, 16, 0,
         PREDICTOR_HORIZONTAL},
        {"grey8-white-lzw-strips", PHOTOMETRIC_MINISWHITE, 8, 1, COMPRESSION_LZW, 0, 4},
        {"grey8-alpha-none-tiles", PHOTOMETRIC_MINISBLACK, 8, 2, COMPRESSION_NONE, 32, 0},
        {"palette8-lzw-strips", PHOTOMETRIC_PALETTE, 8, 1, COMPRESSION_LZW, 0, 10},
        {"palette8-none-tiles", PHOTOMETRIC_PALETTE, 8, 1, COMPRESSION_NONE, 32, 0},
        {"rgb-lzw-predictor-strips", PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW, 0, 6, PREDICTOR_HORIZONTAL},
        {"rgb-deflate-tiles", PHOTOMETRIC_RGB, 8, 3, COMPRESSION_ADOBE_DEFLATE, 16, 0},
        {"rgba-packbits-strips", PHOTOMETRIC_RGB, 8, 4, COMPRESSION_PACKBITS, 0, 13},
        {"palette4-bigendian-lzw-tiles", PHOTOMETRIC_PALETTE, 4, 1, COMPRESSION_LZW, 16, 0, 0, PLANARCONFIG_CONTIG, "wb"},
    };
    return layouts;
}

}  // namespace

TEST(TiffImageFile, LayoutsReadLikeGdal) {
    // Fields are left, top, right, bottom, output width and output height, with right and bottom
    // exclusive: the second window spans 40 - 5 = 35 columns and 30 - 3 = 27 rows. A negative
    // output height asks for a top-down Dib.
    const std::vector<ImageWindow> windows = {
        {0, 0, kTiffW, kTiffH, kTiffW, -kTiffH},  // whole
        {5, 3, 40, 30, 35, -27},                  // a region at full size
        {3, 2, 60, 41, 20, -13},                  // scaled down
        {10, 10, 17, 15, 19, 11},                 // scaled up, bottom-up
    };
    for (const TiffLayout& l : tiffLayouts()) {
        SCOPED_TRACE(l.name);
        const std::string path = tiffPath(std::string(l.name) + ".tif");
        writeTiffFixture(path, l);
        ImageFile file;
        std::string error;
        ASSERT_TRUE(file.open(path, &error)) << error;
        const ImageFileInfo& info = file.info();
        const bool rgb = l.photometric == PHOTOMETRIC_RGB;
        EXPECT_EQ(info.format, ImageFormat::Tiff);
        EXPECT_EQ(info.width, kTiffW);
        EXPECT_EQ(info.height, kTiffH);
        // Alpha is not counted: RGBA is reported as 24 bits, grey with alpha as 8.
        EXPECT_EQ(info.bitCount, rgb ? 24 : l.bits);
        EXPECT_EQ(info.tiled, l.tile != 0);
        // A strip counts as a block as wide as the image.
        EXPECT_EQ(info.blockWidth, l.tile ? l.tile : kTiffW);
        EXPECT_EQ(info.blockHeight, l.tile ? l.tile : l.rowsPerStrip);
        std::vector<Colour> table;
        for (int i = 0; !rgb && i < (1 << l.bits); ++i) {
            // Grey levels are spread over 0 to 255: index 5 of 16 gives 5 * 255 / 15 = 85, and
            // 1-bit images get 0 and 255. White-is-zero files are expected to have this table
            // reversed. RGB leaves it empty.
            const int level = i * 255 / ((1 << l.bits) - 1);
            table.push_back(l.photometric == PHOTOMETRIC_PALETTE     ? tiffPaletteColour(i)
                            : l.photometric == PHOTOMETRIC_MINISWHITE ? RGB(255 - level, 255 - level, 255 - level)
                                                                     : RGB(level, level, level));
        }
        EXPECT_EQ(info.colours, table);
        for (const ImageWindow& w : windows) {
            Dib dib;
            ASSERT_TRUE(file.readRegion(w, dib, &error)) << error;
            EXPECT_EQ(dib.width(), w.outWidth);
            EXPECT_EQ(dib.header.biHeight, w.outHeight);
            EXPECT_EQ(dib.colours, table);
            EXPECT_TRUE(validDib(dib));
            // One band is compared as raw indices, three as colours; the meaning of the indices
            // was checked with the table above.
            EXPECT_EQ(dibPixels(dib), gdalWindow(path, w, rgb ? 3 : 1))
                << "window " << w.left << "," << w.top << " to " << w.outWidth << "x" << w.outHeight;
        }
    }
}

TEST(TiffImageFile, StripsAndTilesOfTheSamePixelsGiveTheSameWindows) {
    const std::vector<std::pair<TiffLayout, TiffLayout>> pairs = {
        {{"rgb-strips", PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW, 0, 5},
         {"rgb-tiles", PHOTOMETRIC_RGB, 8, 3, COMPRESSION_ADOBE_DEFLATE, 16, 0}},
        {{"bw-strips", PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4, 0, 3},
         {"bw-tiles", PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_PACKBITS, 32, 0}},
        {{"grey4-strips", PHOTOMETRIC_MINISBLACK, 4, 1, COMPRESSION_NONE, 0, 1},
         {"grey4-tiles", PHOTOMETRIC_MINISBLACK, 4, 1, COMPRESSION_LZW, 16, 0}},
    };
    // Both files are rewritten for each pair; the two ImageFile objects belong to one iteration
    // and are gone by then.
    for (const auto& [strips, tiles] : pairs) {
        SCOPED_TRACE(strips.name);
        writeTiffFixture(tiffPath("strips.tif"), strips);
        writeTiffFixture(tiffPath("tiles.tif"), tiles);
        ImageFile a, b;
        std::string error;
        ASSERT_TRUE(a.open(tiffPath("strips.tif"), &error)) << error;
        ASSERT_TRUE(b.open(tiffPath("tiles.tif"), &error)) << error;
        // Windows across tile edges, inside one tile, at the far edges, scaled both ways;
        // blocks read earlier come back from the cache.
        for (int left : {0, 15, 16, 31, 47})
            for (int top : {0, 7, 16, 40})
                for (const auto& [spanX, outW] :
                     std::vector<std::pair<int, int>>{{1, 1}, {14, 14}, {kTiffW - 47, 9}, {13, 29}}) {
                    // Three source rows go to five output rows, so the height is scaled up
                    // throughout, while the width is kept, reduced from 14 to 9 or enlarged from
                    // 13 to 29. From left 47 a span of 14 ends exactly at column 61, and from top
                    // 40 the window ends at row 43.
                    const ImageWindow w{left, top, std::min(kTiffW, left + spanX), std::min(kTiffH, top + 3), outW, -5};
                    Dib fromStrips, fromTiles;
                    ASSERT_TRUE(a.readRegion(w, fromStrips, &error)) << error;
                    ASSERT_TRUE(b.readRegion(w, fromTiles, &error)) << error;
                    // Compares whole Dibs, so the headers and colour tables have to agree as well
                    // as the pixels.
                    EXPECT_EQ(fromStrips, fromTiles) << left << "," << top << " " << spanX << " -> " << outW;
                }
    }
}

TEST(TiffImageFile, FilesThatCannotBeReadAreRefusedWithAReason) {
    HandTiff hand(20, 12, 3);
    HandTiff unknownCodec = hand;
    unknownCodec.put16(unknownCodec.compressionAt, 60000);
    HandTiff cmyk = hand;
    cmyk.put16(cmyk.photometricAt, PHOTOMETRIC_SEPARATED);
    // The length is given because the text contains zero bytes and would otherwise end at the
    // first of them. The 64 zeros that follow make the file longer than its header.
    std::string bigTiff("II\x2B\0\x08\0\0\0\x10\0\0\0\0\0\0\0", 16);
    bigTiff += std::string(64, '\0');
    writeTiffFixture(tiffPath("planes.tif"),
                     {"planes", PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW, 0, 8, 0, PLANARCONFIG_SEPARATE});
    // These two are well-formed files that libtiff can open, so the refusal has to come from
    // ImageFile's own check of the bit depth.
    writeTiffFixture(tiffPath("sixteen.tif"), {"sixteen", PHOTOMETRIC_MINISBLACK, 16, 1, COMPRESSION_LZW, 0, 8});
    writeTiffFixture(tiffPath("two.tif"), {"two", PHOTOMETRIC_MINISBLACK, 2, 1, COMPRESSION_NONE, 0, 8});
    std::string aTiff = fileBytes(tiffPath("two.tif"));  // its directory is at the end
    putFile(tiffPath("cut.tif"), aTiff.substr(0, aTiff.size() / 2));

    // Building this list already writes three files through file(). The one for half-directory.tif
    // is written whole at this point, so the cut version has to be put in place after the list, as
    // is done below.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {tiffPath("header.tif"), "libtiff says"},
        {tiffPath("nodir.tif"), "libtiff says"},
        {tiffPath("cut.tif"), "libtiff says"},
        {hand.file("half-directory.tif"), "libtiff says"},
        {tiffPath("big.tif"), "BigTIFF"},
        {unknownCodec.file("codec.tif"), "compression scheme 60000 is not supported"},
        {cmyk.file("cmyk.tif"), "separated inks (CMYK) are not read"},
        {tiffPath("planes.tif"), "colour planes stored separately"},
        {tiffPath("sixteen.tif"), "16 bits a sample"},
        {tiffPath("two.tif"), "2 bits a sample"},
    };
    putFile(tiffPath("header.tif"), std::string("II\x2A\0", 4));
    // The directory offset is 0xF0 = 240, far beyond the 8 bytes of the file.
    putFile(tiffPath("nodir.tif"), std::string("II\x2A\0\xF0\0\0\0", 8));
    // 60 bytes hold the header, the count of nine and four complete entries (10 + 4 * 12 = 58), so
    // the directory breaks off inside the fifth.
    putFile(tiffPath("half-directory.tif"), hand.bytes.substr(0, 60));
    putFile(tiffPath("big.tif"), bigTiff);
    const std::string printed = stderrOf([&] {
        for (const auto& [path, reason] : cases) {
            ImageFile file;
            std::string error;
            EXPECT_FALSE(file.open(path, &error)) << path;
            EXPECT_NE(error.find(reason), std::string::npos) << path << ": " << error;
            // The reason must name the file as well as the fault.
            EXPECT_NE(error.find(path), std::string::npos) << error;
        }
    });
    EXPECT_EQ(printed, "") << "libtiff's messages go into the reasons, not the terminal";
}

TEST(TiffImageFile, ABrokenBlockRefusesOnlyTheWindowsThatTouchIt) {
    // Strip 2 of four (rows 6 to 8) claims far more bytes than the file has, or none, or
    // the file ends inside strip 3.
    HandTiff forged(20, 12, 3);
    // Counts are 4 bytes each, so + 8 is the one for strip 2. 0xFFFFFF00 is the 4294967040
    // expected in the message.
    forged.put32(forged.countsAt + 8, 0xFFFFFF00u);
    HandTiff empty(20, 12, 3);
    empty.put32(empty.countsAt + 8, 0);
    HandTiff cut(20, 12, 3);
    // Strip 3 starts at 334 and needs 60 bytes; the file now ends at 364, halfway through it.
    cut.bytes.resize(cut.offsets[3] + 30);
    // A Deflate strip, and a tile, overwritten with bytes no inflater takes.
    const TiffLayout deflateStrips{"deflate", PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_ADOBE_DEFLATE, 0, 3};
    const TiffLayout deflateTiles{"deflate", PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_ADOBE_DEFLATE, 16, 0};
    // Keeps the offset and length of the block, so the directory stays valid and only decoding can
    // fail. The strile calls accept a strip or a tile number alike. The first byte becomes 0xA5,
    // whose low four bits are 5, where a zlib header has 8 for Deflate.
    const auto spoil = [](const std::string& path, std::uint32_t block) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        const std::uint64_t at = TIFFGetStrileOffset(tif, block);
        const std::uint64_t count = TIFFGetStrileByteCount(tif, block);
        TIFFClose(tif);
        std::string bytes = fileBytes(path);
        for (std::uint64_t i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(0xA5 ^ i);
        putFile(path, bytes);
    };
    writeTiffFixture(tiffPath("strip.tif"), deflateStrips, 20, 12);
    spoil(tiffPath("strip.tif"), 2);
    // 40 columns need three 16-pixel tiles, so tiles 0 to 2 cover rows 0 to 15 and tile 3 starts
    // at (0, 16).
    writeTiffFixture(tiffPath("tile.tif"), deflateTiles, 40, 20);
    spoil(tiffPath("tile.tif"), 3);  // the second row's right tile

    // good is a window that avoids the broken block, bad one that needs it, even if only for a
    // single pixel. handMade marks the files whose pixels follow x + 2y.
    struct Case {
        std::string path;
        ImageWindow good, bad;
        std::string reason;
        bool handMade = false;
    };
    const std::vector<Case> cases = {
        {forged.file("forged.tif"), {0, 0, 20, 6, 20, -6}, {0, 5, 20, 7, 20, -2}, "strip 2 claims 4294967040 bytes",
         true},
        {empty.file("empty.tif"), {0, 9, 20, 12, 20, -3}, {3, 8, 4, 9, 1, -1}, "strip 2 holds no data", true},
        {cut.file("cut.tif"), {0, 0, 20, 9, 10, -9}, {0, 11, 1, 12, 1, -1}, "past the end of the file", true},
        {tiffPath("strip.tif"), {0, 0, 20, 6, 20, -6}, {0, 0, 20, 12, 5, -5},
         "strip 2 cannot be decoded (libtiff says"},
        {tiffPath("tile.tif"), {0, 0, 40, 16, 40, -16}, {15, 15, 17, 17, 2, -2},
         "tile 3 cannot be decoded (libtiff says"},
    };
    const std::string printed = stderrOf([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            ImageFile file;
            std::string error;
            // Opening must succeed: the damage is in one block and is reported when a window needs
            // it.
            ASSERT_TRUE(file.open(c.path, &error)) << error;
            Dib dib;
            EXPECT_FALSE(readWindow(file, c.bad, &error));
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_FALSE(file.readAll(dib, &error));
            // Read last, from the same ImageFile, to show that two failed reads do not spoil later
            // windows.
            ASSERT_TRUE(readWindow(file, c.good, &error, &dib)) << error;
            if (c.handMade) {
                // x + 2y at one pixel of the window.
                const std::vector<std::uint8_t> px = dibPixels(dib);
                const int sx = nearestSourcePixel(c.good.left, c.good.right - c.good.left, c.good.outWidth, 3);
                const int sy = nearestSourcePixel(c.good.top, c.good.bottom - c.good.top, -c.good.outHeight, 2);
                // Looks at output column 3 of row 2, so a good window needs at least 4 columns and
                // 3 rows; for a width of 20 the index is 43. The output height is negated above
                // because it is negative for top-down windows.
                EXPECT_EQ(px[static_cast<std::size_t>(2 * c.good.outWidth + 3)], sx + 2 * sy);
            }
        }
    });
    EXPECT_EQ(printed, "");
}

TEST(TiffImageFile, AHugeClaimedImageIsRefusedNotAllocated) {
    // 100000 x 100000 pixels in one strip of 64 bytes. Uncompressed, libtiff cuts the strip
    // into rows, which the file does not hold; compressed, the strip would be decoded whole.
    HandTiff huge(100000, 100000, 100000);
    // With one strip countsAt points into the directory entry itself. The claimed count now
    // matches the 64 bytes appended next, so the count alone gives no ground for refusal.
    huge.put32(huge.countsAt, 64);
    huge.bytes += std::string(64, '\x11');
    const std::string plain = huge.file("plain.tif");
    // Changes the object after plain.tif was written, so the two files differ in the compression
    // field only.
    huge.put16(huge.compressionAt, COMPRESSION_ADOBE_DEFLATE);
    const std::string packed = huge.file("packed.tif");
    ImageFile file;
    std::string error;
    ASSERT_TRUE(file.open(plain, &error)) << error;
    // One small window at the top and one across the full width of the last ten rows: even row 0
    // needs 100000 bytes, and the file has 64 for pixels.
    for (const ImageWindow& w : {ImageWindow{0, 0, 10, 10, 10, -10}, ImageWindow{0, 99990, 100000, 100000, 10, -10}}) {
        Dib dib;
        EXPECT_FALSE(file.readRegion(w, dib, &error));
        EXPECT_NE(error.find("past the end of the file"), std::string::npos) << error;
    }
    // Refused at open, before any window is asked for: decoded, the strip would take 10000000000
    // bytes.
    EXPECT_FALSE(file.open(packed, &error));
    EXPECT_NE(error.find("larger than 256 MB"), std::string::npos) << error;
}

TEST(TiffImageFile, WrittenFilesReadBackAndAreReadByOthers) {
    // Builds a 37 x 23 Dib from the fixture formulas. The header is filled in first, because the
    // row size depends on it, and the bits start at zero because small indices are ORed in.
    const auto dibOf = [](int bits, std::vector<Colour> table, bool topDown) {
        Dib dib;
        dib.header.biWidth = 37;
        dib.header.biHeight = topDown ? -23 : 23;
        dib.header.biBitCount = static_cast<std::uint16_t>(bits);
        dib.colours = std::move(table);
        dib.bits.assign(dib.rowBytes() * 23, 0);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) {
                std::uint8_t* row = dib.row(y);
                if (bits == 24) {
                    // Sample 0 is red and goes to the third byte of the pixel, as a Dib stores
                    // blue first.
                    for (int s = 0; s < 3; ++s) row[3 * x + 2 - s] = static_cast<std::uint8_t>(tiffSample(x, y, s));
                } else {
                    const int v = tiffIndex(x, y, 1 << bits);
                    // Same packing as in the fixtures: with 1 bit, x = 10 lands in byte 1 with a
                    // shift of 8 - 1 - 2 = 5.
                    row[x * bits / 8] = static_cast<std::uint8_t>(row[x * bits / 8] | (v << (8 - bits - x * bits % 8)));
                }
            }
        return dib;
    };
    std::vector<Colour> palette16, palette256;
    for (int i = 0; i < 16; ++i) palette16.push_back(tiffPaletteColour(i));
    for (int i = 0; i < 256; ++i) palette256.push_back(tiffPaletteColour(i));
    struct Case {
        const char* name;
        Dib dib;
        std::uint16_t compression, photometric;
    };
    // The colour table decides the photometric: black then white, or an even grey ramp, is stored
    // as black-is-zero, white then black as white-is-zero, and other tables as a palette. Depth
    // decides the codec: Group 4 for 1 bit, LZW for the rest. Both row orders appear among the
    // cases.
    const std::vector<Case> cases = {
        {"black-white", dibOf(1, {RGB(0, 0, 0), RGB(255, 255, 255)}, true), COMPRESSION_CCITTFAX4,
         PHOTOMETRIC_MINISBLACK},
        {"white-black", dibOf(1, {RGB(255, 255, 255), RGB(0, 0, 0)}, false), COMPRESSION_CCITTFAX4,
         PHOTOMETRIC_MINISWHITE},
        {"red-blue", dibOf(1, {RGB(255, 0, 0), RGB(0, 0, 255)}, true), COMPRESSION_CCITTFAX4, PHOTOMETRIC_PALETTE},
        {"grey4", dibOf(4, defaultDibColours(4), true), COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK},
        {"palette4", dibOf(4, palette16, false), COMPRESSION_LZW, PHOTOMETRIC_PALETTE},
        {"grey8", dibOf(8, defaultDibColours(8), false), COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK},
        {"palette8", dibOf(8, palette256, true), COMPRESSION_LZW, PHOTOMETRIC_PALETTE},
        {"rgb", dibOf(24, {}, false), COMPRESSION_LZW, PHOTOMETRIC_RGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tiffPath(std::string(c.name) + ".tif");
        std::string error;
        ASSERT_TRUE(writeImageFile(path, c.dib, &error)) << error;
        ImageFile file;
        Dib back;
        ASSERT_TRUE(file.open(path, &error)) << error;
        ASSERT_TRUE(file.readAll(back, &error)) << error;
        EXPECT_EQ(back.colours, c.dib.colours);
        // Compared through dibPixels, so the file may come back with another row order than the
        // Dib written.
        EXPECT_EQ(dibPixels(back), dibPixels(c.dib));
        EXPECT_EQ(gdalWindow(path, {0, 0, 37, 23, 37, -23}, c.dib.header.biBitCount == 24 ? 3 : 1), dibPixels(c.dib));
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        std::uint16_t compression = 0, photometric = 0, predictor = PREDICTOR_NONE;
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        // The predictor tag belongs to codecs such as LZW, so it is not asked for with Group 4,
        // where the variable keeps its starting value.
        if (compression == COMPRESSION_LZW) TIFFGetField(tif, TIFFTAG_PREDICTOR, &predictor);
        EXPECT_EQ(compression, c.compression);
        EXPECT_EQ(photometric, c.photometric);
        EXPECT_EQ(predictor, PREDICTOR_NONE);
        EXPECT_FALSE(TIFFIsTiled(tif));
        TIFFClose(tif);
    }
}

TEST(TiffImageFile, WrittenStripsHoldAbout64KB) {
    Dib dib;
    dib.header.biWidth = 400;  // 1200 bytes a row: 54 rows a strip
    dib.header.biHeight = -200;
    dib.header.biBitCount = 24;
    // A single fill value makes the raw bits independent of row order, and 1200 is a multiple of
    // 4, so rows have no padding. That allows the plain comparison of bits at the end.
    dib.bits.assign(dib.rowBytes() * 200, 0x5C);
    const std::string path = tiffPath("strips.tif");
    std::string error;
    ASSERT_TRUE(writeImageFile(path, dib, &error)) << error;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    std::uint32_t rows = 0;
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rows);
    // 65536 / 1200 rounds down to 54 rows, 64800 bytes. 200 rows then need four strips, the last
    // with 200 - 162 = 38 rows.
    EXPECT_EQ(rows, 65536u / 1200u);
    EXPECT_EQ(TIFFNumberOfStrips(tif), 4u);
    TIFFClose(tif);
    ImageFile file;
    Dib back;
    ASSERT_TRUE(file.open(path, &error) && file.readAll(back, &error)) << error;
    EXPECT_EQ(back.bits, dib.bits);
}

TEST(TiffImageFile, ScaledColumnsAreTheNearestSourcePixels) {
    // Row 0 of the hand-made grey holds x itself.
    const std::string path = HandTiff(256, 4, 1).file("ruler.tif");
    ImageFile file;
    std::string error;
    ASSERT_TRUE(file.open(path, &error)) << error;
    for (const auto& [left, right] : std::vector<std::pair<int, int>>{{0, 256}, {3, 250}, {100, 101}, {17, 40}})
        for (int n : {1, 2, 3, 7, 23, 24, 25, 255, 256, 513}) {
            Dib dib;
            ASSERT_TRUE(file.readRegion({left, 0, right, 1, n, -1}, dib, &error)) << error;
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(dib.row(0)[i], nearestSourcePixel(left, right - left, n, i))
                    << left << "-" << right << " to " << n << " at " << i;
        }
}

TEST(TiffImageFile, AColourMapOfByteLevelsIsTakenAsBytes) {
    // Some writers put 8-bit levels in the 16-bit colour map; read as 16-bit it is all black.
    const std::string path = tiffPath("bytemap.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 4);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    std::vector<std::uint16_t> red, green, blue;
    std::vector<Colour> expected;
    for (int i = 0; i < 16; ++i) {
        // All levels stay at 255 or below: red reaches 240, green 255 and blue 15. Taken as 16-bit
        // values, their high bytes would all be zero.
        red.push_back(static_cast<std::uint16_t>(i * 16));
        green.push_back(static_cast<std::uint16_t>(255 - i * 16));
        blue.push_back(static_cast<std::uint16_t>(i));
        expected.push_back(RGB(i * 16, 255 - i * 16, i));
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    // Four 4-bit pixels, indices 0 to 3. They make the file complete; the check is on the colour
    // table alone.
    std::uint8_t row[2] = {0x01, 0x23};
    TIFFWriteScanline(tif, row, 0, 0);
    TIFFClose(tif);
    ImageFile file;
    std::string error;
    ASSERT_TRUE(file.open(path, &error)) << error;
    EXPECT_EQ(file.info().colours, expected);
}
