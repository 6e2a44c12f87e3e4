// BMP, PNG and JPEG through Qt's image readers and writers. The depth a read answers comes
// from the file's own headers, which are read here field by field before Qt sees the file:
// they also tell when a file is cut short or claims a size no decode should attempt. PNG
// and BMP are decoded whole once and kept (run-length coded BMP rows by our own decoder);
// JPEG windows are decoded one by one through the reader's clip rectangle and scaled size.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/gdi/image_qt.h"
#include "platform/gdi/imagefile_reader.h"

namespace platform::gdi::detail {

namespace {

namespace fs = std::filesystem;

// A whole decode beyond this is refused, as the front refuses outputs beyond it.
constexpr std::uint64_t MAX_DECODE_BYTES = std::uint64_t{1} << 30;
// Qt's own limit, in megabytes, a little above ours so that our check speaks first.
constexpr int QT_ALLOCATION_LIMIT_MB = 1100;

// Gives back false so that a failing check can refuse and return in one statement. A null error
// pointer means the caller wants no reason; the text is then dropped.
bool refuse(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// The bytes are put together one by one, so the answer depends neither on the machine's byte order
// nor on the alignment of p. Two readable bytes are needed at p; the callers read them into a
// buffer first.
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
// Each byte is widened to unsigned before its shift: as a plain int, a top byte of 0x80 or more
// shifted by 24 would run into the sign bit.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// PNG and JPEG store numbers high byte first, BMP low byte first, hence the two pairs of helpers.
// The bytes 01 00 are 256 here and 1 in le16.
std::uint16_t be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Bytes of a file at given offsets; a read that runs past the end fails.
class FileBytes {
public:
    // A constructor cannot return a failure, so the errno is kept in error_, which the users of
    // this class test before they trust the size. After a failed open fd_ stays negative and size_
    // stays 0, so a read of one byte or more fails.
    explicit FileBytes(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        // The size is taken once, here. Later range checks go by this figure even if the file
        // changes meanwhile.
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end < 0)
            error_ = errno;
        else
            size_ = static_cast<std::uint64_t>(end);
    }
    ~FileBytes() {
        if (fd_ >= 0) ::close(fd_);
    }
    // The object owns the descriptor and closes it at its end; a copy would close the same number
    // twice.
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    int error() const { return error_; }
    std::uint64_t size() const { return size_; }
    // Fills all n bytes or answers false; after a failure the buffer may be partly written. It
    // keeps no position, so callers may read in any order, as the JPEG search from the end does.
    bool read(std::uint64_t offset, std::size_t n, std::uint8_t* into) const {
        // Compared by subtraction because offset + n could wrap round for a large offset taken
        // from a file. The first test keeps size_ - offset from going below zero.
        if (offset > size_ || n > size_ - offset) return false;
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd_, into + got, n - got, static_cast<off_t>(offset + got));
            // A signal may interrupt the call before any byte came; that is no failure, so it is
            // tried again.
            if (r < 0 && errno == EINTR) continue;
            // A result of 0 means the file became shorter than size_ after it was opened. Without
            // this case the loop would never end.
            if (r <= 0) return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }

private:
    int fd_ = -1;
    int error_ = 0;
    std::uint64_t size_ = 0;
};

// An even ramp from black to white, then black up to the table length of bitCount. Four levels at
// four bits give 0, 85, 170, 255 and black for the rest; 256 levels at 8 bits give entry i the
// grey i, on which toNatural and writeQtImage rely.
std::vector<Colour> greyColours(int levels, int bitCount) {
    std::vector<Colour> colours;
    for (int i = 0; i < levels; ++i) {
        const int v = levels > 1 ? i * 255 / (levels - 1) : 0;
        colours.push_back(RGB(v, v, v));
    }
    colours.resize(static_cast<std::size_t>(dibColourCount(bitCount)), RGB(0, 0, 0));
    return colours;
}

// What the headers say, and for BMP where its rows start and whether they are run-length
// coded (the bits a pixel then, else 0).
struct Header {
    // Filled by one of the header functions below and then moved into the reader; all later reads
    // go by it, not by what Qt says of the file.
    ImageFileInfo info;
    // Only BMP sets this and runBits; PNG and JPEG leave both at 0, and a runBits of 0 sends the
    // decode to Qt.
    std::uint64_t rowsAt = 0;
    int runBits = 0;
};

// Checks the fields in an order where each may rely on the ones before: header size, dimensions,
// planes, depth, compression, then table and rows. On false h may be partly filled, and the caller
// drops it.
bool bmpHeader(const FileBytes& file, Header& h, std::string* error) {
    std::array<std::uint8_t, 14 + 40> head{};
    // 18 bytes are the 14 of the file header and the 4 that tell the size of the info header,
    // which decides how much more to read.
    if (!file.read(0, 18, head.data())) return refuse(error, "the BMP file is cut short in its header");
    const std::uint32_t offBits = le32(head.data() + 10);
    const std::uint32_t infoSize = le32(head.data() + 14);
    static constexpr std::array<std::uint32_t, 7> known = {12, 40, 52, 56, 64, 108, 124};
    if (std::find(known.begin(), known.end(), infoSize) == known.end())
        return refuse(error, "the BMP info header of " + std::to_string(infoSize) + " bytes is of no known kind");
    // The 12-byte header has its own layout. The longer kinds share the layout of the first 40
    // bytes, and nothing beyond those is needed here.
    const std::size_t fields = infoSize == 12 ? 12 : 40;
    if (!file.read(14, fields, head.data() + 14)) return refuse(error, "the BMP file is cut short in its header");
    const std::uint8_t* p = head.data() + 14;
    std::int64_t width = 0, height = 0;
    int planes = 0, bits = 0;
    std::uint32_t compression = 0, used = 0;
    if (infoSize == 12) {
        width = le16(p + 4);
        height = le16(p + 6);
        planes = le16(p + 8);
        bits = le16(p + 10);
    } else {
        // Both are signed 32-bit values in the file, held in 64 bits here. A height of -2147483648
        // can thus be negated without overflow and is then refused as larger than INT32_MAX.
        width = static_cast<std::int32_t>(le32(p + 4));
        height = static_cast<std::int32_t>(le32(p + 8));
        planes = le16(p + 12);
        bits = le16(p + 14);
        compression = le32(p + 16);
        used = le32(p + 32);
    }
    // A negative height marks rows stored from the top. The size reported is positive either way.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return refuse(error, "the BMP header gives a size of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels");
    if (planes != 1) return refuse(error, "the BMP header gives " + std::to_string(planes) + " planes, not 1");
    // Compression 3 stores colour masks and goes with 16 or 32 bits a pixel; 1 and 2 are the
    // run-length codings for 8 and 4 bits. Any other pairing is refused below.
    const bool plain = compression == 0 || (compression == 3 && (bits == 16 || bits == 32));
    const bool runs = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return refuse(error, "BMP files of " + std::to_string(bits) + " bits a pixel are not taken");
    if (!plain && !runs)
        return refuse(error, "BMP compression " + std::to_string(compression) + " at " + std::to_string(bits) +
                                 " bits a pixel is not taken");
    if (runs && topDown) return refuse(error, "the BMP file is run-length coded but stored top-down");
    h.info.format = ImageFormat::Bmp;
    h.info.width = static_cast<int>(width);
    h.info.height = static_cast<int>(height);
    // 16 and 32 bits a pixel have no table to keep, so they are answered as 24.
    h.info.bitCount = bits <= 8 ? bits : 24;
    std::uint64_t tableAt = 14 + std::uint64_t{infoSize};
    // The longer headers hold the masks inside themselves, so only the 40-byte one moves the table
    // on.
    if (infoSize == 40 && compression == 3) tableAt += 12;  // the three masks follow the header
    if (bits <= 8) {
        const std::uint32_t full = 1u << bits;
        // A count of 0 means a full table, and one above the depth's limit is cut to it. At 4 bits
        // a count of 10 reads 10 entries and a count of 0 or 300 reads 16.
        const std::uint32_t count = used > 0 && used < full ? used : full;
        const std::size_t entry = infoSize == 12 ? 3 : 4;
        std::vector<std::uint8_t> table(count * entry);
        if (!file.read(tableAt, table.size(), table.data()))
            return refuse(error, "the BMP file is cut short in its colour table");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* e = table.data() + i * entry;
            // Entries are stored blue, green, red, with a fourth unused byte except after the
            // 12-byte header.
            h.info.colours.push_back(RGB(e[2], e[1], e[0]));
        }
        // Padded to the full table so that an index beyond the stored entries still finds a
        // colour, black.
        h.info.colours.resize(full, RGB(0, 0, 0));
        tableAt += table.size();
    }
    // The rows cannot start inside the header or table, so an offset that points there, or 0,
    // gives way to the end of the table. With a 40-byte header and 10 entries of 4 bytes that end
    // is 14 + 40 + 40 = 94.
    h.rowsAt = offBits >= tableAt ? offBits : tableAt;
    const std::uint64_t held = file.size() > h.rowsAt ? file.size() - h.rowsAt : 0;
    // The length of coded rows cannot be told from the size of the image, so decodeRuns finds out
    // whether they are complete. What is limited here is the amount it will load into memory in
    // one go.
    if (runs) {
        h.runBits = bits;
        if (held > MAX_DECODE_BYTES) return refuse(error, "the run-length coded BMP rows take more than 1 GB");
        return true;
    }
    // Qt's decoder leaves rows missing from a cut-short file as it found the memory.
    const std::uint64_t need = dibRowBytes(width, bits) * static_cast<std::uint64_t>(height);
    if (need > held)
        return refuse(error, "the BMP file is cut short: its rows need " + std::to_string(need) + " bytes, it holds " +
                                 std::to_string(held));
    return true;
}

// Needs the image header alone for grey and true colour files; for a paletted file it also walks
// the chunks up to the palette. The bytes read are the 8 of the signature, 8 of chunk length and
// type, and the 13 of IHDR.
bool pngHeader(const FileBytes& file, Header& h, std::string* error) {
    std::array<std::uint8_t, 8 + 8 + 13> head{};
    if (!file.read(0, head.size(), head.data())) return refuse(error, "the PNG file is cut short in its header");
    if (be32(head.data() + 8) != 13 || std::memcmp(head.data() + 12, "IHDR", 4) != 0)
        return refuse(error, "the PNG file does not start with its image header");
    const std::uint32_t width = be32(head.data() + 16);
    const std::uint32_t height = be32(head.data() + 20);
    const int depth = head[24];
    const int type = head[25];
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX)
        return refuse(error, "the PNG header gives a size of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels");
    // True if the file's depth is in the list; the line below pairs each colour type with the
    // depths PNG permits for it.
    const auto allowed = [&](std::initializer_list<int> depths) {
        return std::find(depths.begin(), depths.end(), depth) != depths.end();
    };
    const bool valid = (type == 0 && allowed({1, 2, 4, 8, 16})) || (type == 3 && allowed({1, 2, 4, 8})) ||
                       ((type == 2 || type == 4 || type == 6) && allowed({8, 16}));
    if (!valid)
        return refuse(
            error, "PNG colour type " + std::to_string(type) + " at " + std::to_string(depth) + " bits is not valid");
    h.info.format = ImageFormat::Png;
    h.info.width = static_cast<int>(width);
    h.info.height = static_cast<int>(height);
    // Two-bit files widen to four bits, keeping their table.
    const int natural = depth == 1 ? 1 : depth <= 4 ? 4 : 8;
    // A two-bit grey file gets 4 greys in a 16-entry table. Grey of 16 bits does not come in here:
    // it falls to the next case and is answered as 24 bits.
    if (type == 0 && depth <= 8) {
        h.info.bitCount = natural;
        h.info.colours = greyColours(1 << depth, natural);
        return true;
    }
    if (type != 3) {
        h.info.bitCount = 24;
        return true;
    }
    // The palette comes before the first data chunk.
    std::uint64_t at = 8 + 8 + 13 + 4;
    // Each pass moves on by at least 12 bytes, even for an empty chunk, so the walk ends at the
    // palette, at a refusal or at the end of the file.
    for (;;) {
        std::array<std::uint8_t, 8> chunk{};
        if (!file.read(at, chunk.size(), chunk.data()))
            return refuse(error, "the PNG file is cut short before its pixels");
        const std::uint32_t length = be32(chunk.data());
        // PNG limits a chunk length to 2^31 - 1; a larger one means the walk has met something
        // that is no chunk.
        if (length > INT32_MAX) return refuse(error, "a PNG chunk claims " + std::to_string(length) + " bytes");
        if (std::memcmp(chunk.data() + 4, "IDAT", 4) == 0 || std::memcmp(chunk.data() + 4, "IEND", 4) == 0)
            return refuse(error, "the paletted PNG file has no palette");
        if (std::memcmp(chunk.data() + 4, "PLTE", 4) == 0) {
            // An entry is three bytes and there may be no more of them than the depth can index:
            // at 2 bits a pixel 12 bytes pass, 15 do not.
            if (length == 0 || length % 3 != 0 || length / 3 > (1u << depth))
                return refuse(error, "the PNG palette of " + std::to_string(length) + " bytes does not fit " +
                                         std::to_string(depth) + " bits a pixel");
            std::vector<std::uint8_t> table(length);
            if (!file.read(at + 8, length, table.data()))
                return refuse(error, "the PNG file is cut short in its palette");
            for (std::size_t i = 0; i + 2 < table.size(); i += 3)
                h.info.colours.push_back(RGB(table[i], table[i + 1], table[i + 2]));
            h.info.colours.resize(static_cast<std::size_t>(dibColourCount(natural)), RGB(0, 0, 0));
            h.info.bitCount = natural;
            return true;
        }
        // The 12 bytes round the data are length, type and checksum, 4 each. A chunk at byte 33
        // with 4 bytes of data puts the next one at 49.
        at += 12 + std::uint64_t{length};
    }
}

// Walks the marker segments to the first scan, taking size and component count from the frame
// header on the way, then looks for the end marker.
bool jpegHeader(const FileBytes& file, Header& h, std::string* error) {
    // The first two bytes are the start marker, so the walk begins behind them.
    std::uint64_t at = 2;
    bool frame = false;
    for (;;) {
        std::array<std::uint8_t, 2> mark{};
        if (!file.read(at, 2, mark.data())) return refuse(error, "the JPEG file is cut short before its pixels");
        if (mark[0] != 0xFF) return refuse(error, "the JPEG file has no marker at byte " + std::to_string(at));
        // A marker may be preceded by any number of 0xFF bytes. Moving on by one keeps the last of
        // them as the marker's first byte.
        if (mark[1] == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        at += 2;
        const int m = mark[1];
        // These markers stand alone with no length after them; reading one would take the next
        // marker for a length.
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;
        if (m == 0xD9) return refuse(error, "the JPEG file ends before its pixels");
        std::array<std::uint8_t, 8> seg{};
        if (!file.read(at, 2, seg.data())) return refuse(error, "the JPEG file is cut short in a marker segment");
        // The length counts its own two bytes, so less than 2 is impossible. That also ensures
        // that the step at the end of the loop moves forward.
        const std::uint16_t length = be16(seg.data());
        if (length < 2) return refuse(error, "a JPEG marker segment claims " + std::to_string(length) + " bytes");
        // The frame markers lie in C0 to CF, but C4, C8 and CC in that range are other segments
        // (Huffman tables, a reserved code, arithmetic coding conditions).
        const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof) {
            // The 8 bytes are length (2), sample precision (1), height (2), width (2) and
            // component count (1). Height comes before width.
            if (length < 8 || !file.read(at, 8, seg.data())) return refuse(error, "the JPEG frame header is cut short");
            if (seg[2] != 8)
                return refuse(error, "JPEG files of " + std::to_string(seg[2]) + " bits a sample are not taken");
            const int height = be16(seg.data() + 3);
            const int width = be16(seg.data() + 5);
            const int components = seg[7];
            if (width == 0 || height == 0)
                return refuse(error, "the JPEG frame gives a size of " + std::to_string(width) + " x " +
                                         std::to_string(height) + " pixels");
            if (components != 1 && components != 3 && components != 4)
                return refuse(error, "JPEG files of " + std::to_string(components) + " components are not taken");
            h.info.format = ImageFormat::Jpeg;
            h.info.width = width;
            h.info.height = height;
            // One component is grey and gets the 256-step ramp as its table; three or four come
            // out as 24-bit colour.
            h.info.bitCount = components == 1 ? 8 : 24;
            if (components == 1) h.info.colours = greyColours(256, 8);
            frame = true;
        }
        if (m == 0xDA) {
            if (!frame) return refuse(error, "the JPEG file has no frame header before its pixels");
            // Leaves at on the scan's length field, which is the lower bound of the search below.
            // An end marker in an earlier segment, such as an embedded thumbnail, therefore does
            // not count.
            break;
        }
        at += length;
    }
    // The decoder fills what a cut-short file lacks with grey and calls it success; the end
    // marker must follow the first scan. Coded data never holds it (0xFF is stuffed there),
    // so the search from the end stops at once for a whole file.
    std::array<std::uint8_t, 65536> buffer{};
    std::uint64_t end = file.size();
    while (end > at) {
        // Takes the last 64 KB not yet searched, but nothing before at. With at 600 and a file of
        // 100000 bytes the pieces are 34464 to 100000 and then 600 to 34465.
        const std::uint64_t from = std::max<std::uint64_t>(at, end >= buffer.size() ? end - buffer.size() : 0);
        const std::size_t n = static_cast<std::size_t>(end - from);
        if (!file.read(from, n, buffer.data())) break;
        // Looks at pairs from the back, so i stops at 1 and a piece of a single byte has nothing
        // to compare.
        for (std::size_t i = n; i-- > 1;)
            if (buffer[i - 1] == 0xFF && buffer[i] == 0xD9) return true;
        end = from + 1;  // a marker may straddle two pieces
        // The piece that begins at at is the last; with the one-byte overlap end would stay above
        // at and the loop would repeat.
        if (from == at) break;
    }
    return refuse(error, "the JPEG file is cut short: it has no end marker");
}

// The path's own bytes go through Qt's file name decoding, the counterpart of the encoding QFile
// applies when it opens the name.
QString qtName(const fs::path& path) {
    return QFile::decodeName(QByteArray(path.c_str()));
}

// Any format but BMP and PNG gets the JPEG name, so TIFF or Unknown must not be passed. The same
// holds for formatName, which serves the messages.
const char* qtFormat(ImageFormat format) {
    switch (format) {
    case ImageFormat::Bmp: return "bmp";
    case ImageFormat::Png: return "png";
    default: return "jpeg";
    }
}

const char* formatName(ImageFormat format) {
    switch (format) {
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Png: return "PNG";
    default: return "JPEG";
    }
}

// Must run before the reader is asked for anything. Detection is off so that Qt decodes the format
// whose headers were checked and not another one it recognises in the content.
void prepare(QImageReader& reader) {
    reader.setAutoDetectImageFormat(false);
    // This is a static setting in Qt: it applies to all image readers of the process, not just to
    // this one.
    reader.setAllocationLimit(QT_ALLOCATION_LIMIT_MB);
    // Pixels as stored, as other raster tools read them.
    reader.setAutoTransform(false);
}

std::string qtReason(const QImageReader& reader) {
    const std::string why = reader.errorString().toStdString();
    return why.empty() ? std::string("the decoder failed") : why;
}

// The decoded image at the file's depth and table. Indices are kept where Qt kept them (its
// table agreeing with the file's); anything else takes the entry of its colour.
bool toNatural(const QImage& image, const ImageFileInfo& info, Dib& out, std::string* error) {
    const int bits = info.bitCount;
    // Without a table there are no indices to preserve, so the pixels are converted directly.
    if (bits == 24) return imageToDib(image, 24, out, nullptr, error);
    const bool indexed = image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB ||
                         image.format() == QImage::Format_Indexed8;
    // The bound on the colour count keeps the comparison below inside info.colours, which the
    // header functions filled to the full table of the depth.
    if (indexed && image.colorCount() > 0 && image.colorCount() <= dibColourCount(bits)) {
        const QList<QRgb> table = image.colorTable();
        bool same = true;
        // Qt blanks the colour of an entry the file makes transparent; its index still holds.
        for (qsizetype i = 0; i < table.size() && same; ++i)
            same = qAlpha(table[i]) == 0 ||
                   RGB(qRed(table[i]), qGreen(table[i]), qBlue(table[i])) == info.colours[static_cast<std::size_t>(i)];
        if (same) {
            if (!imageToDib(image, bits, out, nullptr, error)) return false;
            // The file's table replaces Qt's, which brings back the colours of transparent entries
            // and the padding up to full length.
            out.colours = info.colours;
            return true;
        }
    }
    // In this table entry i is the grey i, so a grey sample is its own index and no search for a
    // colour is needed.
    if (bits == 8 && info.colours == greyColours(256, 8)) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        Dib dib = blankDib(grey.width(), grey.height(), 8, info.colours);
        for (int y = 0; y < grey.height(); ++y)
            std::memcpy(dib.row(y), grey.constScanLine(y), static_cast<std::size_t>(grey.width()));
        out = std::move(dib);
        return true;
    }
    return imageToDib(image, bits, out, &info.colours, error);
}

// Run-length coded BMP rows (4 or 8 bits a pixel), decoded here: Qt's decoder calls a
// stream that stops early a success and leaves the rest of the image as it found the
// memory. Pixels the commands skip are index 0; pixels past the width are dropped.
bool decodeRuns(const FileBytes& file, std::uint64_t at, const ImageFileInfo& info, int bits, Dib& out,
                std::string* error) {
    // If the rows would start beyond the end of the file the buffer is empty and the read below
    // refuses the offset; if they start exactly at the end, the first command is found missing.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(file.size() > at ? file.size() - at : 0));
    if (!file.read(at, data.size(), data.data())) return refuse(error, "the BMP file cannot be read");
    Dib dib = blankDib(info.width, info.height, bits, info.colours);
    // Rows from the bottom, as the commands run.
    std::int64_t x = 0, line = 0;
    // Writes one pixel and moves right. x advances even past the width, so the commands stay in
    // step, and is held in 64 bits because a long stream without a line end could carry it beyond
    // 32.
    const auto put = [&](int index) {
        if (x < info.width && line < info.height)
            putDibPixel(dib.row(static_cast<int>(info.height - 1 - line)), static_cast<int>(x), bits, index);
        ++x;
    };
    std::size_t i = 0;
    const std::size_t n = data.size();
    // Ends at the end-of-bitmap command or when the last row is finished, so a stream without that
    // command is accepted if its rows are complete.
    while (line < info.height) {
        // i never passes n, so the unsigned difference cannot wrap. The steps below keep to that.
        if (n - i < 2) return refuse(error, "the BMP file is cut short in its run-length coded rows");
        const int count = data[i], value = data[i + 1];
        i += 2;
        if (count > 0) {
            // A run repeats one byte. At 8 bits it is the index; at 4 bits its two halves
            // alternate, high half first: count 5 with value 0x2A gives 2, A, 2, A, 2.
            for (int k = 0; k < count; ++k) put(bits == 8 ? value : (k & 1) ? value & 0x0F : value >> 4);
        } else if (value == 0) {
            // Zero followed by 0 ends the row; what was not written in it keeps index 0.
            x = 0;
            ++line;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (n - i < 2) return refuse(error, "the BMP file is cut short in its run-length coded rows");
            // Zero followed by 2 moves the position right and up by the next two bytes. A move
            // past the top row ends the loop.
            x += data[i];
            line += data[i + 1];
            i += 2;
        } else {
            // Zero followed by 3 or more gives that many literal pixels, padded to an even number
            // of bytes. Five pixels at 4 bits take 3 bytes and are padded to 4.
            const std::size_t bytes =
                bits == 8 ? static_cast<std::size_t>(value) : static_cast<std::size_t>(value + 1) / 2;
            const std::size_t padded = bytes + (bytes & 1);
            if (n - i < bytes) return refuse(error, "the BMP file is cut short in its run-length coded rows");
            for (int k = 0; k < value; ++k)
                put(bits == 8 ? data[i + k] : (k & 1) ? data[i + k / 2] & 0x0F : data[i + k / 2] >> 4);
            // The padding byte may be absent at the very end of the file, since only the pixel
            // bytes were required above; the minimum keeps i from passing n.
            i += std::min(padded, n - i);
        }
    }
    out = std::move(dib);
    return true;
}

// Holds the path and the checked header, not an open file, so each decode opens the file again. It
// takes windows as already checked against info().
class QtImageReader final : public ImageReader {
public:
    QtImageReader(fs::path path, Header header)
        : path_(std::move(path)), info_(std::move(header.info)), rowsAt_(header.rowsAt), runBits_(header.runBits) {}

    const ImageFileInfo& info() const override { return info_; }

    bool readRegion(const ImageWindow& window, Dib& out, std::string* error) override {
        if (info_.format == ImageFormat::Jpeg) return readJpeg(window, out, error);
        // The first window of a BMP or PNG pays for the whole decode and later ones are cut from
        // memory. A failed decode leaves whole_ empty, so the next call tries again.
        if (!whole_ && !decodeWhole(error)) return false;
        out = cutDibWindow(*whole_, window);
        return true;
    }

private:
    bool decodeWhole(std::string* error) {
        if (runBits_ != 0) {
            FileBytes file(path_);
            if (file.error() != 0)
                return refuse(error, std::string("cannot read the file: ") + std::strerror(file.error()));
            Dib dib;
            if (!decodeRuns(file, rowsAt_, info_, runBits_, dib, error)) return false;
            whole_ = std::move(dib);
            return true;
        }
        QImageReader reader(qtName(path_), qtFormat(info_.format));
        prepare(reader);
        const QImage image = reader.read();
        if (image.isNull())
            return refuse(
                error, std::string("the ") + formatName(info_.format) + " file cannot be decoded: " + qtReason(reader));
        // Windows are checked against the header's size and then cut from this image, so a
        // different size would let a cut reach outside it.
        if (image.width() != info_.width || image.height() != info_.height)
            return refuse(
                error, std::string("the ") + formatName(info_.format) + " decoder gave another size than the header");
        Dib dib;
        if (!toNatural(image, info_, dib, error)) return false;
        // Stored last, so whole_ never holds an image that failed on the way.
        whole_ = std::move(dib);
        return true;
    }

    bool readJpeg(const ImageWindow& window, Dib& out, std::string* error) {
        const int spanX = window.right - window.left;
        const int spanY = window.bottom - window.top;
        // The sign of outHeight tells only the row order; the decoder is asked for the plain
        // count.
        const int rows = window.outHeight < 0 ? -window.outHeight : window.outHeight;
        QImageReader reader(qtName(path_), "jpeg");
        prepare(reader);
        // The clip rectangle is in the file's pixels, and the scaled size below applies to what is
        // clipped. A 1000 x 800 window asked for at 2000 x 400 is decoded at 1000 x 400, and the
        // cut then widens it.
        reader.setClipRect(QRect(window.left, window.top, spanX, spanY));
        // Only ever smaller: the nearest-pixel cut below enlarges.
        const QSize scaled(std::min(spanX, window.outWidth), std::min(spanY, rows));
        if (scaled != QSize(spanX, spanY)) reader.setScaledSize(scaled);
        const QImage image = reader.read();
        if (image.isNull()) return refuse(error, "the JPEG window cannot be decoded: " + qtReason(reader));
        if (image.size() != scaled) return refuse(error, "the JPEG decoder gave another window than asked");
        Dib part;
        if (!toNatural(image, info_, part, error)) return false;
        // Also runs when the size already fits, because it puts the rows in the order the sign of
        // outHeight asks for.
        out = cutDibWindow(part, {0, 0, part.width(), part.height(), window.outWidth, window.outHeight});
        return true;
    }

    fs::path path_;
    ImageFileInfo info_;
    std::uint64_t rowsAt_ = 0;
    int runBits_ = 0;
    // Empty until the first window is read from a BMP or PNG; JPEG never fills it.
    std::optional<Dib> whole_;
};

bool writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    QFile file(qtName(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return refuse(error, file.errorString().toStdString());
    const qint64 n = file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // Flushed before closing because QFile buffers writes and its close ignores a failing flush; a
    // full disk may show only here.
    if (n != static_cast<qint64>(bytes.size()) || !file.flush()) return refuse(error, file.errorString().toStdString());
    file.close();
    if (file.error() != QFileDevice::NoError) return refuse(error, file.errorString().toStdString());
    return true;
}

// True for greys in any order, and for an empty table. Being grey is thus a weaker condition than
// equalling the ramp of greyColours.
bool allGrey(const std::vector<Colour>& colours) {
    return std::all_of(colours.begin(), colours.end(),
                       [](Colour c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); });
}

}  // namespace

// Answers null with the reason when the file cannot be opened, its header is refused or the decode
// would be too large. Any format other than BMP or PNG is read as JPEG, so the caller must have
// settled the format.
std::unique_ptr<ImageReader> openQtImage(const fs::path& path, ImageFormat format, std::string* error) {
    FileBytes file(path);
    if (file.error() != 0) {
        refuse(error, std::string("cannot read the file: ") + std::strerror(file.error()));
        return nullptr;
    }
    Header header;
    const bool read = format == ImageFormat::Bmp   ? bmpHeader(file, header, error)
                      : format == ImageFormat::Png ? pngHeader(file, header, error)
                                                   : jpegHeader(file, header, error);
    if (!read) return nullptr;
    // JPEG is left out because its windows are decoded one at a time.
    if (format != ImageFormat::Jpeg) {
        // The whole image is decoded at once: refuse what that would make too large.
        QImageReader reader(qtName(path), qtFormat(format));
        prepare(reader);
        // Asks Qt for the format it would decode to, without decoding, since that may take more
        // bits than the file's own depth. If Qt cannot tell, 32 bits are assumed: 20000 x 20000
        // pixels then need 1.6 billion bytes and are refused, while at 8 bits they need 400
        // million and pass.
        const QImage::Format decoded = reader.imageFormat();
        const int bpp = decoded == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(decoded).bitsPerPixel();
        const std::uint64_t bytes =
            dibRowBytes(header.info.width, bpp) * static_cast<std::uint64_t>(header.info.height);
        if (bytes > MAX_DECODE_BYTES) {
            refuse(error, std::string("the ") + formatName(format) + " image of " + std::to_string(header.info.width) +
                              " x " + std::to_string(header.info.height) +
                              " pixels is too large to decode whole (more than 1 GB)");
            return nullptr;
        }
    }
    return std::make_unique<QtImageReader>(path, std::move(header));
}

bool writeQtImage(const fs::path& path, const Dib& dib, ImageFormat format, std::string* error) {
    std::string why;
    // Comes first because the code below takes sizes, rows and table from the bitmap as they
    // stand.
    if (!validDib(dib, &why)) return refuse(error, why);
    const int bits = dib.header.biBitCount;
    if (format == ImageFormat::Bmp) {
        // Bottom-up, the order every reader takes, at the bitmap's own depth.
        Dib upright = dib;
        if (dib.topDown()) {
            // The height turns positive before the copy so that row() of the new bitmap already
            // answers for bottom-up storage. Row y is the same picture row in both, so the copy
            // reverses the order in memory.
            upright.header.biHeight = dib.height();
            for (int y = 0; y < dib.height(); ++y) std::memcpy(upright.row(y), dib.row(y), dib.rowBytes());
        }
        const std::vector<std::uint8_t> bytes = bmpBytes(upright);
        if (bytes.empty()) return refuse(error, "the bitmap is too large for a BMP file");
        return writeBytes(path, bytes, error);
    }
    QImage image = dibToQImage(dib);
    if (image.isNull()) return refuse(error, "the bitmap is too large to write");
    // Grey tables in any order may become a grey JPEG, because the conversion goes by colour and
    // not by index. For PNG only the exact 256-step ramp is turned into a grey file; another 8-bit
    // table remains a palette with its indices.
    const bool grey = bits <= 8 && allGrey(dib.colours);
    if (format == ImageFormat::Jpeg)
        image = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    else if (bits == 8 && dib.colours == greyColours(256, 8))
        image = image.convertToFormat(QImage::Format_Grayscale8);
    // Anything but PNG is written as JPEG here, BMP having returned above.
    QImageWriter writer(qtName(path), format == ImageFormat::Png ? "png" : "jpeg");
    if (format == ImageFormat::Jpeg) writer.setQuality(90);
    if (!writer.write(image)) {
        const std::string reason = writer.errorString().toStdString();
        return refuse(error, reason.empty() ? std::string("the encoder failed") : reason);
    }
    return true;
}

}  // namespace platform::gdi::detail
