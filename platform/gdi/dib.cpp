/*
 * Converts uncompressed bitmaps of 1, 4, 8 and 24 bits a pixel between packed bytes (info header,
 * colour table, rows), the Dib structure, images and BMP files. Every reader ends in readPackedDib
 * and every writer of bytes goes through packedDib, so one header check guards both directions.
 * That check runs before sizes taken from the header are used to allocate or copy. Functions with
 * an out parameter build their result aside and move it in as the last step, so a failed call
 * leaves the caller's Dib as it was. Dib rows are addressed from the top of the picture, whichever
 * way they are stored.
 */
#include "platform/gdi/dib.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/gdi/image_qt.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/bytes.h"

namespace platform::gdi {

namespace {

using sys::getLE16;
using sys::getLE32;
using sys::putLE16;
using sys::putLE32;

// Answers false so that a check can set its message and leave in one return statement; a null
// error drops the message.
bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// The two types keep red and blue at opposite ends of the word, so values must pass through the
// channel accessors and cannot be cast. The result is opaque.
QRgb toQRgb(Colour c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Alpha is dropped, as a colour table entry has no place for it.
Colour fromQRgb(QRgb c) {
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// The height is widened to 64 bits before it is negated, so even INT32_MIN has a magnitude here.
// The product cannot wrap for the supported depths: the widest 24-bit row is about 6.4 GB, and
// 2^31 of them stay below 2^64.
std::uint64_t rowsSize(const BitmapInfoHeader& h) {
    const std::int64_t rows = h.biHeight < 0 ? -std::int64_t{h.biHeight} : h.biHeight;
    return dibRowBytes(h.biWidth, h.biBitCount) * static_cast<std::uint64_t>(rows);
}

// Everything the header alone can say is wrong.
bool checkHeader(const BitmapInfoHeader& h, std::string* error) {
    if (h.biSize != DIB_INFO_HEADER_SIZE)
        return fail(error, "the bitmap's info header is " + std::to_string(h.biSize) + " bytes, not 40");
    if (h.biPlanes != 1) return fail(error, "the bitmap has " + std::to_string(h.biPlanes) + " planes, not 1");
    if (h.biCompression != BI_RGB)
        return fail(error, "compressed bitmaps (compression " + std::to_string(h.biCompression) + ") are not supported");
    // A count of 0 passes, being 24 bits with no table; only -1 marks a depth without support.
    if (dibColourCount(h.biBitCount) < 0)
        return fail(error, "bitmaps of " + std::to_string(h.biBitCount) + " bits a pixel are not supported");
    if (h.biWidth <= 0) return fail(error, "the bitmap's width " + std::to_string(h.biWidth) + " is not positive");
    // A negative height means rows stored from the top down and is accepted. INT32_MIN is refused
    // because its magnitude does not fit the 32-bit height the rest of the code works with.
    if (h.biHeight == 0 || h.biHeight == INT32_MIN)
        return fail(error, "the bitmap's height " + std::to_string(h.biHeight) + " is not usable");
    // Comes last because it needs a usable width, height and depth. The limit is what lets callers
    // narrow the size to the 32-bit biSizeImage without loss.
    if (rowsSize(h) > UINT32_MAX) return fail(error, "the bitmap's rows need more than 4 GB");
    return true;
}

// Reads field by field at fixed offsets, so neither alignment nor the structure's layout in memory
// matters. The caller must have made sure that 40 bytes are there; the values are not checked
// here.
BitmapInfoHeader parseHeader(const std::uint8_t* at) {
    BitmapInfoHeader h;
    h.biSize = getLE32(at);
    h.biWidth = static_cast<std::int32_t>(getLE32(at + 4));
    h.biHeight = static_cast<std::int32_t>(getLE32(at + 8));
    h.biPlanes = getLE16(at + 12);
    h.biBitCount = getLE16(at + 14);
    h.biCompression = getLE32(at + 16);
    h.biSizeImage = getLE32(at + 20);
    h.biXPelsPerMeter = static_cast<std::int32_t>(getLE32(at + 24));
    h.biYPelsPerMeter = static_cast<std::int32_t>(getLE32(at + 28));
    h.biClrUsed = getLE32(at + 32);
    h.biClrImportant = getLE32(at + 36);
    return h;
}

// The colour count written is that of the entries written (0 stays 0, the whole table), so
// a reader that takes the count's entries finds the table as it is.
void writeHeader(std::uint8_t* at, const BitmapInfoHeader& h, std::uint32_t sizeImage, std::uint32_t entries) {
    putLE32(at, h.biSize);
    putLE32(at + 4, static_cast<std::uint32_t>(h.biWidth));
    putLE32(at + 8, static_cast<std::uint32_t>(h.biHeight));
    putLE16(at + 12, h.biPlanes);
    putLE16(at + 14, h.biBitCount);
    putLE32(at + 16, h.biCompression);
    putLE32(at + 20, sizeImage);
    putLE32(at + 24, static_cast<std::uint32_t>(h.biXPelsPerMeter));
    putLE32(at + 28, static_cast<std::uint32_t>(h.biYPelsPerMeter));
    putLE32(at + 32, h.biClrUsed == 0 ? 0 : entries);
    putLE32(at + 36, h.biClrImportant);
}

// Table indices of an image's pixels for a paletted bitmap: nearest entry by RGB distance,
// the first of equals, so a colour in the table gets its own entry.
class NearestEntry {
public:
    // Keeps a reference, so the table must outlive this object, and it must not change once a
    // colour has been looked up, since answers are cached.
    explicit NearestEntry(const std::vector<Colour>& table) : table_(table) {}
    int operator()(QRgb pixel) {
        // Without alpha, pixels that differ only there share one cache entry.
        const QRgb key = pixel & 0xFFFFFF;
        auto found = cache_.find(key);
        if (found != cache_.end()) return found->second;
        int best = 0;
        long bestDistance = LONG_MAX;
        for (std::size_t i = 0; i < table_.size(); ++i) {
            const long dr = qRed(key) - GetRValue(table_[i]);
            const long dg = qGreen(key) - GetGValue(table_[i]);
            const long db = qBlue(key) - GetBValue(table_[i]);
            const long d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        // The table is searched once for each distinct colour, not once for each pixel.
        cache_.emplace(key, best);
        return best;
    }

private:
    const std::vector<Colour>& table_;
    std::unordered_map<QRgb, int> cache_;
};

}  // namespace

// The number of rows without the direction. INT32_MIN, which cannot be negated in 32 bits, counts
// as no rows.
int Dib::height() const {
    if (header.biHeight == INT32_MIN) return 0;
    return header.biHeight < 0 ? -header.biHeight : header.biHeight;
}

// Zero bits mean entry 0 of the table everywhere, or black at 24 bits. Nothing is checked here: a
// table of the wrong length is kept as given and is refused later by validDib. A negative height
// stays in the header while the bits are sized by its magnitude.
Dib blankDib(int width, int height, int bitCount, std::vector<Colour> colours) {
    Dib out;
    out.header.biWidth = width;
    out.header.biHeight = height;
    out.header.biBitCount = static_cast<std::uint16_t>(bitCount);
    out.colours = std::move(colours);
    out.bits.assign(out.rowBytes() * static_cast<std::size_t>(out.height()), 0);
    out.header.biSizeImage = static_cast<std::uint32_t>(out.bits.size());
    return out;
}

std::size_t Dib::rowBytes() const {
    return static_cast<std::size_t>(dibRowBytes(header.biWidth, header.biBitCount));
}

const std::uint8_t* Dib::row(int y) const {
    // In a bottom-up bitmap of 3 rows, y = 0 is stored row 2, the last in memory. y is not checked
    // against the height.
    const int stored = topDown() ? y : height() - 1 - y;
    return bits.data() + static_cast<std::size_t>(stored) * rowBytes();
}

std::uint8_t* Dib::row(int y) {
    // Casting const away is allowed because this overload runs only on a Dib that is not const;
    // as_const keeps it from calling itself.
    return const_cast<std::uint8_t*>(std::as_const(*this).row(y));
}

// 0 is a supported depth without a table and -1 an unsupported one, so callers must test for below
// 0 before using the count as a size.
int dibColourCount(int bitCount) {
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 24: return 0;
    default: return -1;
    }
}

std::uint64_t dibRowBytes(std::int64_t width, int bitCount) {
    if (width <= 0 || bitCount <= 0) return 0;
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 words, so 32 bytes for 30 bytes of pixels.
    return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}

std::vector<Colour> defaultDibColours(int bitCount) {
    switch (bitCount) {
    case 1: return {RGB(0, 0, 0), RGB(255, 255, 255)};
    case 4:
    case 8: {
        const int n = 1 << bitCount;
        // Divides exactly for both depths, 255 / 15 = 17 and 255 / 255 = 1, so the last grey is
        // full white.
        const int step = 255 / (n - 1);
        std::vector<Colour> greys;
        for (int i = 0; i < n; ++i) greys.push_back(RGB(i * step, i * step, i * step));
        return greys;
    }
    default: return {};
    }
}

bool validDib(const Dib& dib, std::string* error) {
    if (!checkHeader(dib.header, error)) return false;
    const int count = dibColourCount(dib.header.biBitCount);
    // The table must be complete, since a pixel may hold any index its depth can express.
    if (dib.colours.size() != static_cast<std::size_t>(count))
        return fail(error, "the bitmap's colour table has " + std::to_string(dib.colours.size()) + " entries, not " +
                               std::to_string(count));
    // Surplus bytes are accepted; packedDib writes just the bytes the rows need.
    if (dib.bits.size() < rowsSize(dib.header))
        return fail(error, "the bitmap's rows need " + std::to_string(rowsSize(dib.header)) + " bytes, it holds " +
                               std::to_string(dib.bits.size()));
    return true;
}

bool readPackedDib(std::span<const std::uint8_t> bytes, Dib& out, std::string* error) {
    if (bytes.size() < DIB_INFO_HEADER_SIZE)
        return fail(error, "truncated bitmap: " + std::to_string(bytes.size()) + " bytes, the info header needs 40");
    BitmapInfoHeader h = parseHeader(bytes.data());
    if (!checkHeader(h, error)) return false;
    // The cast is sound only after checkHeader, which has refused the depths that give -1.
    const std::size_t count = static_cast<std::size_t>(dibColourCount(h.biBitCount));
    // A full table is expected whatever biClrUsed says; readBmp fills up shorter ones before
    // calling here.
    const std::size_t tableEnd = DIB_INFO_HEADER_SIZE + 4 * count;
    if (bytes.size() < tableEnd)
        return fail(error, "truncated bitmap: the colour table of " + std::to_string(count) + " entries is cut short");
    const std::uint64_t rows = rowsSize(h);
    // Subtracting is possible without wrapping because the check above ensures that the table
    // fits. Bytes after the rows are ignored.
    if (bytes.size() - tableEnd < rows)
        return fail(error, "truncated bitmap: the rows need " + std::to_string(rows) + " bytes, " +
                               std::to_string(bytes.size() - tableEnd) + " are there");
    // The stored size is replaced by the computed one, as uncompressed bitmaps may carry 0 there.
    h.biSizeImage = static_cast<std::uint32_t>(rows);
    Dib dib;
    dib.header = h;
    dib.colours.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* q = bytes.data() + DIB_INFO_HEADER_SIZE + 4 * i;
        // A table entry is stored as blue, green, red and an unused byte.
        dib.colours.push_back(RGB(q[2], q[1], q[0]));
    }
    dib.bits.assign(bytes.begin() + static_cast<std::ptrdiff_t>(tableEnd),
                    bytes.begin() + static_cast<std::ptrdiff_t>(tableEnd + rows));
    out = std::move(dib);
    return true;
}

// An empty result means that the Dib is not valid; a valid one gives at least the header and one
// row.
std::vector<std::uint8_t> packedDib(const Dib& dib) {
    if (!validDib(dib)) return {};
    // Taken from the header and not from bits.size(), which may be larger.
    const std::size_t rows = static_cast<std::size_t>(rowsSize(dib.header));
    std::vector<std::uint8_t> out(DIB_INFO_HEADER_SIZE + 4 * dib.colours.size() + rows);
    writeHeader(out.data(), dib.header, static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(dib.colours.size()));
    std::uint8_t* q = out.data() + DIB_INFO_HEADER_SIZE;
    for (Colour c : dib.colours) {
        q[0] = static_cast<std::uint8_t>(GetBValue(c));
        q[1] = static_cast<std::uint8_t>(GetGValue(c));
        q[2] = static_cast<std::uint8_t>(GetRValue(c));
        q[3] = 0;
        q += 4;
    }
    std::memcpy(q, dib.bits.data(), rows);
    return out;
}

std::vector<std::uint8_t> packedPatternDib(const std::array<std::uint8_t, 8>& ink) {
    Dib dib;
    dib.header.biWidth = 8;
    dib.header.biHeight = 8;
    dib.header.biBitCount = 1;
    dib.colours = {RGB(0, 0, 0), RGB(255, 255, 255)};
    dib.bits.assign(dib.rowBytes() * 8, 0);
    // A set ink bit must select entry 0, black, hence the inversion: ink 0xF0 is stored as 0x0F
    // and makes the left four pixels black. The other three bytes of each row are padding and stay
    // 0.
    for (int y = 0; y < 8; ++y) dib.row(y)[0] = static_cast<std::uint8_t>(~ink[static_cast<std::size_t>(y)]);
    return packedDib(dib);
}

// Gives a null image for an invalid Dib, and also when Qt cannot allocate one.
QImage dibToQImage(const Dib& dib) {
    if (!validDib(dib)) return {};
    const int w = dib.width();
    const int h = dib.height();
    const int bitCount = dib.header.biBitCount;
    // Qt has no format of 4 bits a pixel, so those bitmaps are widened to one index a byte.
    QImage image(w, h, bitCount == 1 ? QImage::Format_Mono : bitCount == 24 ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (image.isNull()) return {};
    if (bitCount != 24) {
        QList<QRgb> table;
        for (Colour c : dib.colours) table.push_back(toQRgb(c));
        image.setColorTable(table);
    }
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = dib.row(y);
        uchar* dst = image.scanLine(y);
        switch (bitCount) {
        case 1:  // the same bit order; padding bits beyond the width are never read
            std::memcpy(dst, src, std::min<std::size_t>(dib.rowBytes(), static_cast<std::size_t>(image.bytesPerLine())));
            break;
        case 4:
            // The left pixel of each pair is in the high half: byte 0x3A gives index 3, then 10.
            for (int x = 0; x < w; ++x) dst[x] = (x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4;
            break;
        case 8:
            std::memcpy(dst, src, static_cast<std::size_t>(w));
            break;
        default: {
            auto* line = reinterpret_cast<QRgb*>(dst);
            // Pixels are stored blue, green, red, so red is the third byte.
            for (int x = 0; x < w; ++x) line[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
        }
        }
    }
    return image;
}

// Takes one of three ways: 24 bits copies the colours; an indexed image whose table fits keeps its
// indices, if the caller gave no table; anything else is matched to the nearest entry of the given
// or default table.
bool imageToDib(const QImage& image, int bitCount, Dib& out, const std::vector<Colour>* table, std::string* error) {
    if (image.isNull()) return fail(error, "the image is empty");
    const int count = dibColourCount(bitCount);
    if (count < 0) return fail(error, "bitmaps of " + std::to_string(bitCount) + " bits a pixel are not supported");
    // A shorter table is fine and is filled up with black below. At 24 bits only an empty one
    // passes.
    if (table && table->size() > static_cast<std::size_t>(count))
        return fail(error, "a colour table of " + std::to_string(table->size()) + " entries does not fit " +
                               std::to_string(bitCount) + " bits a pixel");
    Dib dib;
    dib.header.biWidth = image.width();
    dib.header.biHeight = image.height();
    dib.header.biBitCount = static_cast<std::uint16_t>(bitCount);
    if (!checkHeader(dib.header, error)) return false;
    dib.header.biSizeImage = static_cast<std::uint32_t>(rowsSize(dib.header));
    // Starting from zeros also leaves the padding at the row ends at 0.
    dib.bits.assign(dib.header.biSizeImage, 0);
    const int w = image.width();
    const int h = image.height();

    if (bitCount == 24) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            std::uint8_t* dst = dib.row(y);
            for (int x = 0; x < w; ++x) {
                dst[3 * x] = static_cast<std::uint8_t>(qBlue(line[x]));
                dst[3 * x + 1] = static_cast<std::uint8_t>(qGreen(line[x]));
                dst[3 * x + 2] = static_cast<std::uint8_t>(qRed(line[x]));
            }
        }
        out = std::move(dib);
        return true;
    }

    const bool indexed = image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB ||
                         image.format() == QImage::Format_Indexed8;
    // Copying indices keeps the order of the table and any duplicate colours, which matching by
    // colour would merge. An image with 20 colours going to 4 bits fails the count test and is
    // matched to the default greys instead.
    if (!table && indexed && image.colorCount() > 0 && image.colorCount() <= count) {
        for (QRgb c : image.colorTable()) dib.colours.push_back(fromQRgb(c));
        dib.colours.resize(static_cast<std::size_t>(count), RGB(0, 0, 0));
        for (int y = 0; y < h; ++y) {
            std::uint8_t* dst = dib.row(y);
            for (int x = 0; x < w; ++x) putDibPixel(dst, x, bitCount, static_cast<std::uint32_t>(image.pixelIndex(x, y)));
        }
        out = std::move(dib);
        return true;
    }

    dib.colours = table ? *table : defaultDibColours(bitCount);
    dib.colours.resize(static_cast<std::size_t>(count), RGB(0, 0, 0));
    // Made after the table has its final size, because it refers to dib.colours itself.
    NearestEntry nearest(dib.colours);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        std::uint8_t* dst = dib.row(y);
        for (int x = 0; x < w; ++x) putDibPixel(dst, x, bitCount, static_cast<std::uint32_t>(nearest(line[x])));
    }
    out = std::move(dib);
    return true;
}

bool readBmp(std::span<const std::uint8_t> bytes, Dib& out, std::string* error) {
    if (bytes.size() < BMP_FILE_HEADER_SIZE)
        return fail(error, "truncated BMP file: " + std::to_string(bytes.size()) + " bytes, the file header needs 14");
    if (bytes[0] != 'B' || bytes[1] != 'M') return fail(error, "not a BMP file: it does not start with \"BM\"");
    const std::span<const std::uint8_t> info = bytes.subspan(BMP_FILE_HEADER_SIZE);
    // Too short for an info header: readPackedDib is called for its error message. The same is
    // done further down for a table that is cut short.
    if (info.size() < DIB_INFO_HEADER_SIZE) return readPackedDib(info, out, error);
    // Writers may store fewer colours than the bit count allows (the header's colour count)
    // and leave a gap before the bits (the file header's offset); both are honoured when
    // they lie inside the file, and the table is filled up with black.
    const std::size_t full = static_cast<std::size_t>(std::max(0, dibColourCount(getLE16(info.data() + 14))));
    std::size_t count = full;
    const std::uint32_t used = getLE32(info.data() + 32);
    // 0 stands for a full table, and a count above the full one is ignored.
    if (used > 0 && used < count) count = used;
    const std::size_t tableEnd = DIB_INFO_HEADER_SIZE + 4 * count;
    if (info.size() < tableEnd) return readPackedDib(info, out, error);
    std::size_t bitsAt = tableEnd;
    const std::uint32_t offset = getLE32(bytes.data() + 10);
    // The file's offset counts from the start of the file, bitsAt from the info header. An offset
    // that points into the headers or table, or past the end, is ignored and the bits are taken
    // from right after the table.
    if (offset >= BMP_FILE_HEADER_SIZE + tableEnd && offset < bytes.size()) bitsAt = offset - BMP_FILE_HEADER_SIZE;
    if (count == full && bitsAt == tableEnd) return readPackedDib(info, out, error);
    // Rebuilds the layout readPackedDib expects. For 4 bits with 3 colours used, the header and
    // table end at 40 + 12 = 52, are extended with zeros to 40 + 64 = 104, and the bits follow
    // there without the gap.
    std::vector<std::uint8_t> packed(info.begin(), info.begin() + static_cast<std::ptrdiff_t>(tableEnd));
    packed.resize(DIB_INFO_HEADER_SIZE + 4 * full, 0);
    packed.insert(packed.end(), info.begin() + static_cast<std::ptrdiff_t>(bitsAt), info.end());
    return readPackedDib(packed, out, error);
}

std::vector<std::uint8_t> bmpBytes(const Dib& dib) {
    const std::vector<std::uint8_t> packed = packedDib(dib);
    // The file header holds the total size in 32 bits, so header and contents together must fit.
    if (packed.empty() || packed.size() > UINT32_MAX - BMP_FILE_HEADER_SIZE) return {};
    std::vector<std::uint8_t> out(BMP_FILE_HEADER_SIZE);
    out[0] = 'B';
    out[1] = 'M';
    putLE32(out.data() + 2, static_cast<std::uint32_t>(BMP_FILE_HEADER_SIZE + packed.size()));
    // Where the bits start from the beginning of the file: 14 + 40 + 8 = 62 for 1 bit, 54 for 24
    // bits. The four reserved bytes before this field stay 0.
    putLE32(out.data() + 10, static_cast<std::uint32_t>(BMP_FILE_HEADER_SIZE + DIB_INFO_HEADER_SIZE + 4 * dib.colours.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

bool readBmpFile(const std::filesystem::path& path, Dib& out, std::string* error) {
    std::string bytes;
    if (const int e = sys::readWholeFile(path, bytes); e != 0)
        return fail(error, "cannot read " + path.string() + ": " + std::strerror(e));
    // The reason is collected apart so that the path can be put in front of it.
    std::string why;
    if (!readBmp(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), out, &why))
        return fail(error, path.string() + ": " + why);
    return true;
}

bool writeBmpFile(const std::filesystem::path& path, const Dib& dib, std::string* error) {
    std::string why;
    // Checked here for the detailed reason, as bmpBytes answers only with an empty result. Once
    // this has passed, empty can only mean too large.
    if (!validDib(dib, &why)) return fail(error, "cannot write " + path.string() + ": " + why);
    const std::vector<std::uint8_t> bytes = bmpBytes(dib);
    if (bytes.empty()) return fail(error, "cannot write " + path.string() + ": the bitmap is too large for a BMP file");
    return sys::replaceFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                      error) == 0;
}

// An invalid Dib reaches toImage as a null QImage.
Image dibToImage(const Dib& dib) { return toImage(dibToQImage(dib)); }

bool imageToDib(const Image& image, int bitCount, Dib& out, const std::vector<Colour>* table, std::string* error) {
    return imageToDib(qimage(image), bitCount, out, table, error);
}

}  // namespace platform::gdi
