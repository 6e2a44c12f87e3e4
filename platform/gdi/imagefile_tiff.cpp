// The TIFF reader and writer, straight on libtiff. Map sheets are large, so a window reads
// only the strips or tiles it covers, each checked against the file before libtiff sees it,
// and keeps the decoded blocks in a small cache for the next windows. libtiff's messages are
// caught per file and become the reason a refusal gives; none reach the terminal.
#include "platform/gdi/imagefile_reader.h"

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::gdi::detail {

namespace tiffimage {
namespace {

namespace fs = std::filesystem;

// Decoded blocks kept per open file.
constexpr std::uint64_t CACHE_BYTES = std::uint64_t{64} << 20;
// One decoded strip or tile beyond this is refused: it would be decoded whole for every
// window that touches it, and a forged header cannot make us allocate the machine.
constexpr std::uint64_t MAX_BLOCK_BYTES = std::uint64_t{256} << 20;
// The strips the writer cuts, uncompressed.
constexpr std::uint64_t WRITE_STRIP_BYTES = 64 * 1024;
// Messages kept for one refusal.
constexpr std::size_t MAX_MESSAGES = 4;

// Returns false so that a failing step can end with "return refuse(...)". A null error means the
// caller doesn't want the reason, and the text is dropped.
bool refuse(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// What libtiff said about one file. The handlers answer 1 so that libtiff's process-wide
// handlers, which print, never run for our files.
struct Messages {
    // The file's name, which libtiff repeats and the reason already begins with.
    std::string name;
    // Holds at most MAX_MESSAGES entries. Later ones are dropped, so the first complaints, closest
    // to the cause, are those that stay.
    std::vector<std::string> errors;

    // Keeps the name, which onError still needs for later messages. open() clears at its end and
    // decode() before each read, so that a reason carries only what libtiff said about the step
    // that failed.
    void clear() { errors.clear(); }
    // "libtiff says: ..." or empty.
    std::string said() const {
        std::string text;
        for (const std::string& e : errors) text += (text.empty() ? "" : "; ") + e;
        return text.empty() ? text : "libtiff says: " + text;
    }
    // Puts libtiff's words in brackets behind our own, as in "strip 3 cannot be decoded (libtiff
    // says: ...)". With no message caught it is our sentence alone.
    std::string reason(const std::string& what) const {
        const std::string s = said();
        return s.empty() ? what : what + " (" + s + ")";
    }

    // self is the address openTiff gave libtiff, so the Messages object must stay where it was
    // when the file was opened. The answer is 1 even when the list is full, or the process-wide
    // handler would print the rest.
    static int onError(TIFF*, void* self, const char* module, const char* format, va_list args) {
        auto* messages = static_cast<Messages*>(self);
        if (messages->errors.size() >= MAX_MESSAGES) return 1;
        std::array<char, 512> text{};
        // A longer message is cut at 511 characters and still ends in a zero.
        std::vsnprintf(text.data(), text.size(), format, args);
        std::string line = text.data();
        // With an empty name the loop would look for a bare ": " and strip the separators out of
        // the message.
        if (!messages->name.empty())
            for (std::size_t at; (at = line.find(messages->name + ": ")) != std::string::npos;)
                line.erase(at, messages->name.size() + 2);
        // A module holding a slash is taken for a path and left out; other modules go in front of
        // the message.
        if (module && *module && std::strchr(module, '/') == nullptr) line = std::string(module) + ": " + line;
        messages->errors.push_back(std::move(line));
        return 1;
    }
    // Warnings are dropped, not collected: writeTiff refuses when errors holds anything, and a
    // mere warning must not make it do so.
    static int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }
};

// unique_ptr calls this only for a handle that isn't null. On a file being written TIFFClose still
// flushes what is pending and can report errors, so the Messages must be alive at that moment too.
struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens with the handlers of messages, which must outlive the handle. No memory mapping:
// a file cut short while open would fault instead of failing a read.
TiffHandle openTiff(const fs::path& path, const char* mode, Messages& messages) {
    // Set before opening, since opening can already report errors that repeat the name.
    messages.name = path.string();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, &Messages::onError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &Messages::onWarning, &messages);
    // The limit is 256 MB plus 16 MB, so a block of the largest size open() accepts still fits,
    // with some room over for one allocation.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(MAX_BLOCK_BYTES + (std::uint64_t{16} << 20)));
    TiffHandle tif(TIFFOpenExt(path.c_str(), mode, options));
    // The options can go at once: the handle has its own copy of the handlers and the limit. What
    // it keeps of messages is only the pointer.
    TIFFOpenOptionsFree(options);
    return tif;
}

// A scheme libtiff knows gives name and number, such as "LZW (5)"; one it doesn't know gives the
// number alone.
std::string compressionName(std::uint16_t scheme) {
    const TIFFCodec* codec = TIFFFindCODEC(scheme);
    const std::string number = std::to_string(scheme);
    return codec && codec->name ? std::string(codec->name) + " (" + number + ")" : number;
}

// Serves the default case of the switch in open(), so grey, palette and RGB have no text here.
std::string photometricName(std::uint16_t photometric) {
    switch (photometric) {
    case PHOTOMETRIC_MASK: return "a transparency mask";
    case PHOTOMETRIC_SEPARATED: return "separated inks (CMYK)";
    case PHOTOMETRIC_YCBCR: return "YCbCr";
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB: return "CIE L*a*b*";
    default: return "photometric interpretation " + std::to_string(photometric);
    }
}

// The first bytes say classic (42) or big (43) TIFF.
bool isBigTiff(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, 4> head{};
    // A file that can't be opened or has fewer than four bytes counts as not big; the later steps
    // of open() then find the reason to refuse it.
    if (!in.read(head.data(), head.size())) return false;
    const auto byte = [&](int i) { return static_cast<unsigned char>(head[static_cast<std::size_t>(i)]); };
    // The first byte gives the byte order, and with it where the 43 sits: "I" is little-endian,
    // low byte first, and "M" is big-endian, low byte last.
    return (byte(0) == 'I' && byte(2) == 43 && byte(3) == 0) || (byte(0) == 'M' && byte(2) == 0 && byte(3) == 43);
}

// Spreads the 2, 16 or 256 values evenly over 0 to 255. With 4 bits, value 5 gives 5 * 255 / 15 =
// 85, or 170 when the smallest value is white. The writer compares palettes with this table
// through isGreyRamp, so a change in the rounding also changes which images are written as grey.
std::vector<Colour> greyTable(int bits, bool minIsWhite) {
    const int n = 1 << bits;
    std::vector<Colour> table(static_cast<std::size_t>(n));
    for (int v = 0; v < n; ++v) {
        int level = v * 255 / (n - 1);
        if (minIsWhite) level = 255 - level;
        table[static_cast<std::size_t>(v)] = RGB(level, level, level);
    }
    return table;
}

// The colour map's 16-bit levels. Some writers store 8-bit levels there; a map whose
// levels all fit in a byte is taken as such, else it would read nearly black.
std::vector<Colour> paletteTable(int bits, const std::uint16_t* red, const std::uint16_t* green,
                                 const std::uint16_t* blue) {
    // bits must be the file's own bits per sample, because libtiff's three arrays have 1 << bits
    // entries each.
    const std::size_t n = std::size_t{1} << bits;
    bool narrow = true;
    for (std::size_t i = 0; i < n; ++i)
        if (red[i] > 255 || green[i] > 255 || blue[i] > 255) narrow = false;
    // 65535 / 257 is 255, and 257 undoes exactly the factor writeTiff uses. A level written there
    // is 0 or at least 257, so such a map counts as narrow only when it is all black, where both
    // divisors give the same.
    const int divisor = narrow ? 1 : 257;
    std::vector<Colour> table(n);
    for (std::size_t i = 0; i < n; ++i) table[i] = RGB(red[i] / divisor, green[i] / divisor, blue[i] / divisor);
    return table;
}

// open() must succeed before readRegion() is called; it settles the geometry and the pixel layout,
// which stay fixed afterwards. readRegion() asks block() for each strip or tile it touches, and
// block() calls decode() when the cache has none. Even a cache hit reorders the list, so two
// threads can't use one reader at the same time.
class TiffReader final : public ImageReader {
public:
    bool open(const fs::path& path, std::string* error);
    const ImageFileInfo& info() const override { return info_; }
    bool readRegion(const ImageWindow& window, Dib& out, std::string* error) override;

private:
    // Carries its own index so that, when the oldest entry of the list is dropped, its key in
    // cached_ is at hand.
    struct Block {
        std::uint32_t index = 0;
        std::vector<std::uint8_t> bytes;
    };

    // The decoded block, from the cache or the file; null, with the reason, when it cannot
    // be read. Stays valid until the next call.
    const std::uint8_t* block(std::uint32_t index, std::string* error);
    // Fills bytes with one whole block straight from the file and leaves the cache alone. After a
    // false answer the contents of bytes mean nothing, and block() throws them away.
    bool decode(std::uint32_t index, std::vector<std::uint8_t>& bytes, std::string* error);
    std::string blockName(std::uint32_t index) const {
        return (info_.tiled ? "tile " : "strip ") + std::to_string(index);
    }

    // Declared before the handle, so it outlives it.
    Messages messages_;
    TiffHandle tif_;
    ImageFileInfo info_;
    // Taken once in open(); decode() holds the place and length of each block against it.
    std::uint64_t fileSize_ = 0;
    // Bits per sample in the file: 1, 4 or 8. For RGB this is 8 while info_.bitCount, the depth
    // handed out, is 24.
    int bits_ = 0;
    // Samples per pixel in the file, the extra ones included. It is 1 whenever bits_ is below 8,
    // so for 8-bit data it is also the step in bytes from pixel to pixel.
    int samples_ = 0;
    bool rgb_ = false;
    // Is 1 for strips. The index of a block is its row of blocks times this, plus its column.
    std::uint32_t blocksAcross_ = 0;
    // Bytes from one row to the next inside a decoded block. open() makes sure that it covers the
    // pixels of a whole block row.
    std::uint64_t blockRowBytes_ = 0;

    // Most recently used first. A list, because moving or adding entries leaves the iterators in
    // cached_ valid.
    std::list<Block> cache_;
    std::unordered_map<std::uint32_t, std::list<Block>::iterator> cached_;
    // The sum of the sizes of the blocks in cache_; it must change together with the list.
    std::uint64_t cachedBytes_ = 0;
};

bool TiffReader::open(const fs::path& path, std::string* error) {
    if (isBigTiff(path)) return refuse(error, "a BigTIFF file; only classic TIFF files are read");
    std::error_code ec;
    fileSize_ = fs::file_size(path, ec);
    if (ec) return refuse(error, "cannot read the file: " + ec.message());
    // The "m" in the mode is what turns memory mapping off.
    tif_ = openTiff(path, "rm", messages_);
    if (!tif_) return refuse(error, messages_.reason("not a TIFF file that can be read"));
    TIFF* tif = tif_.get();

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) ||
        width == 0 || height == 0)
        return refuse(error, messages_.reason("the TIFF file gives no image size"));
    // Width and height go into int fields, and this limit keeps those casts exact.
    if (width > INT32_MAX || height > INT32_MAX)
        return refuse(error, "an image of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels is too large");

    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t bits = 1;
    std::uint16_t samples = 1;
    std::uint16_t photometric = 0;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    // The photometric tag has no default in TIFF, unlike the fields above, and without it the same
    // bits could mean black or white.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        return refuse(error, "the TIFF file does not say how its pixels are coloured");

    // Known here, before a block is touched, so that a missing codec gives a clear reason instead
    // of a failed decode later.
    if (!TIFFIsCODECConfigured(compression))
        return refuse(error, "the compression scheme " + compressionName(compression) + " is not supported");
    if (sampleFormat != SAMPLEFORMAT_UINT && sampleFormat != SAMPLEFORMAT_VOID)
        return refuse(error, "only unsigned integer samples are read, not sample format " +
                                 std::to_string(sampleFormat));
    // With one sample a pixel both layouts are the same, so the tag counts only above that.
    // Separate planes would need a block index per plane, which the row and column arithmetic of
    // readRegion() doesn't have.
    if (samples > 1 && planar != PLANARCONFIG_CONTIG)
        return refuse(error, "images with their colour planes stored separately are not read");

    info_.format = ImageFormat::Tiff;
    info_.width = static_cast<int>(width);
    info_.height = static_cast<int>(height);
    // Chooses between two reasons. RGB of 16 bits fails on the bits alone; RGB of 4 bits has a
    // depth that is read for grey, so the text names the samples as well.
    const auto badDepth = [&] {
        const std::string kind = photometric == PHOTOMETRIC_RGB       ? "RGB"
                                 : photometric == PHOTOMETRIC_PALETTE ? "palette"
                                                                      : "grey";
        if (bits != 1 && bits != 4 && bits != 8)
            return refuse(error, kind + " images of " + std::to_string(bits) + " bits a sample are not read");
        return refuse(error, kind + " images of " + std::to_string(bits) + " bits a sample with " +
                                 std::to_string(samples) + " samples a pixel are not read");
    };
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_PALETTE:
        if (bits != 1 && bits != 4 && bits != 8) return badDepth();
        // Extra samples (alpha) are dropped, which is simple only for whole bytes.
        if (samples != 1 && (bits != 8 || photometric == PHOTOMETRIC_PALETTE)) return badDepth();
        info_.bitCount = bits;
        if (photometric == PHOTOMETRIC_PALETTE) {
            std::uint16_t* red = nullptr;
            std::uint16_t* green = nullptr;
            std::uint16_t* blue = nullptr;
            // The three pointers lead to arrays that belong to the handle; paletteTable copies the
            // colours out of them.
            if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
                return refuse(error, "the palette image has no colour map");
            info_.colours = paletteTable(bits, red, green, blue);
        } else {
            info_.colours = greyTable(bits, photometric == PHOTOMETRIC_MINISWHITE);
        }
        break;
    case PHOTOMETRIC_RGB:
        if (bits != 8 || samples < 3) return badDepth();
        // The result is 24 bits whatever the number of samples: a file with a fourth one is
        // stepped over by samples_ bytes a pixel, and only the first three are used.
        info_.bitCount = 24;
        rgb_ = true;
        break;
    default: return refuse(error, "images in " + photometricName(photometric) + " are not read");
    }
    bits_ = bits;
    samples_ = samples;

    std::uint64_t blockBytes = 0;
    if (TIFFIsTiled(tif)) {
        // Starting from zero lets the test below catch a missing tag as well as a zero one.
        std::uint32_t tileWidth = 0;
        std::uint32_t tileHeight = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
        if (tileWidth == 0 || tileHeight == 0 || tileWidth > INT32_MAX || tileHeight > INT32_MAX)
            return refuse(error, "the tiles' size " + std::to_string(tileWidth) + " x " + std::to_string(tileHeight) +
                                     " is not usable");
        info_.tiled = true;
        info_.blockWidth = static_cast<int>(tileWidth);
        info_.blockHeight = static_cast<int>(tileHeight);
        // Rounded up, so a partly covered tile counts: 1000 pixels with tiles of 256 need (1000 +
        // 255) / 256 = 4. The sum is done in 64 bits because two 32-bit sizes could overflow.
        blocksAcross_ = static_cast<std::uint32_t>((std::uint64_t{width} + tileWidth - 1) / tileWidth);
        const std::uint64_t down = (std::uint64_t{height} + tileHeight - 1) / tileHeight;
        // Every index readRegion() works out lies below blocksAcross_ * down, so this test keeps
        // it inside the file's own table of tiles.
        if (blocksAcross_ * down > TIFFNumberOfTiles(tif))
            return refuse(error, messages_.reason("the file lists fewer tiles than the image needs"));
        blockRowBytes_ = TIFFTileRowSize64(tif);
        blockBytes = TIFFTileSize64(tif);
    } else {
        std::uint32_t rowsPerStrip = height;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        // The default for a missing tag is the largest 32-bit number, meaning one strip for the
        // whole image; it becomes the height. A zero becomes 1, so the division below has a
        // divisor.
        rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
        info_.blockWidth = info_.width;
        info_.blockHeight = static_cast<int>(rowsPerStrip);
        blocksAcross_ = 1;
        const std::uint64_t down = (std::uint64_t{height} + rowsPerStrip - 1) / rowsPerStrip;
        if (down > TIFFNumberOfStrips(tif))
            return refuse(error, messages_.reason("the file lists fewer strips than the image needs"));
        blockRowBytes_ = TIFFScanlineSize64(tif);
        blockBytes = blockRowBytes_ * rowsPerStrip;
    }
    const std::string blocks = info_.tiled ? "tiles" : "strips";
    // The bytes the pixels of one block row take, rounded up: 10 pixels of 1 bit need (10 + 7) / 8
    // = 2, and 10 of RGB need 30. readRegion() indexes into rows without a bounds test of its own
    // and relies on this check.
    const std::uint64_t rowNeeds = (static_cast<std::uint64_t>(info_.blockWidth) * bits_ * samples_ + 7) / 8;
    if (blockRowBytes_ < rowNeeds || blockBytes == 0)
        return refuse(error, messages_.reason("the size of the file's " + blocks + " cannot be worked out"));
    if (blockBytes > MAX_BLOCK_BYTES)
        return refuse(error, "its " + blocks + " of " + std::to_string(blockBytes) +
                                 " bytes each are larger than 256 MB");
    // Drops what libtiff said during a successful opening, so that a later refusal doesn't blame
    // it.
    messages_.clear();
    return true;
}

bool TiffReader::decode(std::uint32_t index, std::vector<std::uint8_t>& bytes, std::string* error) {
    TIFF* tif = tif_.get();
    int err = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tif, index, &err);
    const std::uint64_t count = err ? 0 : TIFFGetStrileByteCountWithErr(tif, index, &err);
    if (err) return refuse(error, messages_.reason("the place of " + blockName(index) + " cannot be read"));
    // A TIFF may list a block without data. It is refused rather than shown as blank pixels.
    if (count == 0) return refuse(error, blockName(index) + " holds no data");
    // Written as a subtraction because offset + count could wrap round. In a file of 1000 bytes,
    // 200 bytes at offset 900 fail, since only 100 are left.
    if (offset > fileSize_ || count > fileSize_ - offset)
        return refuse(error, blockName(index) + " claims " + std::to_string(count) + " bytes at offset " +
                                 std::to_string(offset) + ", past the end of the file of " + std::to_string(fileSize_) +
                                 " bytes");
    std::uint64_t size = 0;
    if (info_.tiled) {
        size = blockRowBytes_ * static_cast<std::uint64_t>(info_.blockHeight);
    } else {
        // The last strip holds only the rows that remain. With a height of 100 and 32 rows a
        // strip, strip 3 starts at row 96 and has 4 rows. The index must be that of a strip inside
        // the image, or the subtraction would wrap.
        const std::uint64_t first = std::uint64_t{index} * static_cast<std::uint64_t>(info_.blockHeight);
        const std::uint64_t rows = std::min<std::uint64_t>(static_cast<std::uint64_t>(info_.blockHeight),
                                                           static_cast<std::uint64_t>(info_.height) - first);
        size = blockRowBytes_ * rows;
    }
    bytes.assign(size, 0);
    messages_.clear();
    const tmsize_t want = static_cast<tmsize_t>(size);
    const tmsize_t got = info_.tiled ? TIFFReadEncodedTile(tif, index, bytes.data(), want)
                                     : TIFFReadEncodedStrip(tif, index, bytes.data(), want);
    // libtiff answers -1 for a failure and otherwise the bytes it decoded. Too few is refused too,
    // since the rest of the buffer would show as zeros that aren't in the file.
    if (got != want)
        return refuse(error, messages_.reason(blockName(index) + " cannot be decoded" +
                                              (got >= 0 ? ": it holds " + std::to_string(got) + " of " +
                                                              std::to_string(size) + " bytes"
                                                        : std::string())));
    return true;
}

const std::uint8_t* TiffReader::block(std::uint32_t index, std::string* error) {
    if (const auto found = cached_.find(index); found != cached_.end()) {
        // splice moves the entry to the front without copying it, and the iterator in cached_
        // still points to it.
        cache_.splice(cache_.begin(), cache_, found->second);
        return found->second->bytes.data();
    }
    Block fresh{index, {}};
    // Decoding comes before any change to the cache, so a bad block leaves list, map and byte
    // count as they were.
    if (!decode(index, fresh.bytes, error)) return nullptr;
    cachedBytes_ += fresh.bytes.size();
    cache_.push_front(std::move(fresh));
    cached_[index] = cache_.begin();
    // The newest block stays even when it alone passes the budget.
    while (cachedBytes_ > CACHE_BYTES && cache_.size() > 1) {
        // Size and index are read from the oldest entry before it is dropped. With blocks of 30 MB
        // the third makes 90, over the budget of 64, and one goes, leaving 60.
        cachedBytes_ -= cache_.back().bytes.size();
        cached_.erase(cache_.back().index);
        cache_.pop_back();
    }
    return cache_.front().bytes.data();
}

// Builds the window in a local Dib, row by row, and splits each row into runs that lie in one
// block. out changes only at the very end, so a block that can't be read leaves the caller's image
// as it was.
bool TiffReader::readRegion(const ImageWindow& window, Dib& out, std::string* error) {
    const int outWidth = window.outWidth;
    // The sign of outHeight goes on to blankDib; here only the number of rows counts.
    const int outRows = window.outHeight < 0 ? -window.outHeight : window.outHeight;
    Dib dib = blankDib(outWidth, window.outHeight, info_.bitCount, info_.colours);

    const auto blockWidth = static_cast<std::int64_t>(info_.blockWidth);
    const auto blockHeight = static_cast<std::int64_t>(info_.blockHeight);
    // Means bytes only in the 8-bit branches, where each sample is one byte.
    const std::size_t pixelBytes = static_cast<std::size_t>(samples_);
    const int span = window.right - window.left;
    const bool fullWidth = span == outWidth;
    for (int j = 0; j < outRows; ++j) {
        const std::int64_t y = nearestSourcePixel(window.top, window.bottom - window.top, outRows, j);
        const auto blockRow = static_cast<std::uint32_t>(y / blockHeight);
        // With blocks of 32 rows, source row 70 lies in block row 2, and this is the offset of row
        // 70 % 32 = 6 within it.
        const std::size_t rowOffset = static_cast<std::size_t>(y % blockHeight) * blockRowBytes_;
        std::uint8_t* dst = dib.row(j);
        NearestPixelWalk walk(window.left, span, outWidth);
        std::size_t i = 0;
        const auto end = static_cast<std::size_t>(outWidth);
        while (i < end) {
            // The output columns whose source lies in one block.
            const std::int64_t column = walk.at() / blockWidth;
            const std::int64_t first = column * blockWidth;
            const std::int64_t last = first + blockWidth;
            // The pointer holds only until the next call of block(), so each run fetches its own.
            // Rows in the same strip or tile mostly find it in the cache.
            const std::uint8_t* bytes = block(blockRow * blocksAcross_ + static_cast<std::uint32_t>(column), error);
            if (!bytes) return false;
            const std::uint8_t* src = bytes + rowOffset;
            if (fullWidth && bits_ == 8) {
                // At full width a run is a copy.
                const std::uint8_t* p = src + static_cast<std::size_t>(walk.at() - first) * pixelBytes;
                // A run ends at the end of the row or of the block. With tiles 256 wide, the walk
                // at column 250 and 100 columns to go, 6 come from this tile and the next run
                // starts in the one after.
                const auto count = std::min<std::size_t>(end - i, static_cast<std::size_t>(last - walk.at()));
                std::uint8_t* q = dst + i * (rgb_ ? 3 : 1);
                if (rgb_) {
                    for (std::size_t k = 0; k < count; ++k, p += pixelBytes, q += 3) {
                        // The file holds red, green, blue; a DIB holds blue, green, red.
                        q[0] = p[2];
                        q[1] = p[1];
                        q[2] = p[0];
                    }
                } else if (pixelBytes == 1) {
                    std::memcpy(q, p, count);
                } else {
                    for (std::size_t k = 0; k < count; ++k) q[k] = p[k * pixelBytes];
                }
                i += count;
                // The walk must move as far as i did, or the next run would look up the wrong
                // block.
                walk.skip(static_cast<std::int64_t>(count));
            } else if (rgb_) {
                // The block was chosen from walk.at(), so at least one column is taken here and
                // the outer loop moves on.
                for (; i < end && walk.at() < last; ++i, walk.next()) {
                    const std::uint8_t* p = src + static_cast<std::size_t>(walk.at() - first) * pixelBytes;
                    dst[3 * i] = p[2];
                    dst[3 * i + 1] = p[1];
                    dst[3 * i + 2] = p[0];
                }
            } else if (bits_ == 8) {
                for (; i < end && walk.at() < last; ++i, walk.next())
                    dst[i] = src[static_cast<std::size_t>(walk.at() - first) * pixelBytes];
            } else if (bits_ == 4) {
                for (; i < end && walk.at() < last; ++i, walk.next()) {
                    const auto x = static_cast<std::size_t>(walk.at() - first);
                    // Two pixels a byte, the left one in the high half: x = 5 is the low half of
                    // byte 2.
                    const unsigned v = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
                    // The value is joined to what the byte holds, so the row must start out as
                    // zeros.
                    dst[i >> 1] = static_cast<std::uint8_t>(dst[i >> 1] | (v << ((i & 1) ? 0 : 4)));
                }
            } else {
                for (; i < end && walk.at() < last; ++i, walk.next()) {
                    const auto x = static_cast<std::size_t>(walk.at() - first);
                    // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by
                    // 5.
                    const unsigned v = (src[x >> 3] >> (7 - (x & 7))) & 1;
                    dst[i >> 3] = static_cast<std::uint8_t>(dst[i >> 3] | (v << (7 - (i & 7))));
                }
            }
        }
    }
    out = std::move(dib);
    return true;
}

// The lengths are compared too, so a palette with fewer entries than 1 << bits isn't a ramp and is
// written as a palette.
bool isGreyRamp(const std::vector<Colour>& colours, int bits) {
    return colours == greyTable(bits, false);
}

// Expects a Dib of 1, 4, 8 or 24 bits, at least one pixel wide and high, since the strip size is
// found by dividing by the bytes of a row. messages is declared before the handle so that it is
// still there when the handle closes.
bool writeTiff(const fs::path& path, const Dib& dib, const ImageWriteOptions& options, std::string* error) {
    const int bitCount = dib.header.biBitCount;
    const int width = dib.width();
    const int height = dib.height();
    Messages messages;
    TiffHandle tif = openTiff(path, "w", messages);
    if (!tif) return refuse(error, messages.reason("libtiff cannot create the file"));
    TIFF* t = tif.get();

    const bool rgb = bitCount == 24;
    const int bits = rgb ? 8 : bitCount;
    const int samples = rgb ? 3 : 1;
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    if (!rgb) {
        // A palette of white then black fits the TIFF meaning of "0 is white", so the bits go out
        // unchanged and no colour map is needed.
        if (bitCount == 1 && dib.colours == std::vector<Colour>{RGB(255, 255, 255), RGB(0, 0, 0)})
            photometric = PHOTOMETRIC_MINISWHITE;
        else if (isGreyRamp(dib.colours, bitCount))
            photometric = PHOTOMETRIC_MINISBLACK;
        else
            photometric = PHOTOMETRIC_PALETTE;
    }
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * static_cast<unsigned>(bits * samples) + 7) / 8;
    // As many rows as fit in 64 KB, but at least one. A 1-bit image 10000 wide has rows of 1250
    // bytes, so 65536 / 1250 gives 52 rows a strip.
    const auto rowsPerStrip = static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(WRITE_STRIP_BYTES / rowBytes, 1, static_cast<std::uint64_t>(height)));
    // The tags must be set before the first row is written, and the chain stops at the first one
    // libtiff refuses. CCITT fax compression works on 1-bit images only, so the deeper ones get
    // LZW.
    bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width)) &&
              TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height)) &&
              TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(bits)) &&
              TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(samples)) &&
              TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric) &&
              TIFFSetField(t, TIFFTAG_COMPRESSION,
                           options.tiffUncompressed ? COMPRESSION_NONE
                           : bitCount == 1          ? COMPRESSION_CCITTFAX4
                                                    : COMPRESSION_LZW) &&
              TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    // Without a positive resolution the three tags are left out, so the file makes no claim about
    // its printed size.
    if (ok && options.dotsPerInch > 0)
        ok = TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(options.dotsPerInch)) &&
             TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(options.dotsPerInch)) &&
             TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (ok && photometric == PHOTOMETRIC_PALETTE) {
        const std::size_t n = std::size_t{1} << bits;
        // libtiff reads 1 << bits entries from each array whatever the palette's length. Missing
        // colours stay black.
        std::vector<std::uint16_t> red(n), green(n), blue(n);
        for (std::size_t i = 0; i < n && i < dib.colours.size(); ++i) {
            // Stretches 8 bits to 16 exactly: 255 * 257 = 65535.
            red[i] = static_cast<std::uint16_t>(GetRValue(dib.colours[i]) * 257);
            green[i] = static_cast<std::uint16_t>(GetGValue(dib.colours[i]) * 257);
            blue[i] = static_cast<std::uint16_t>(GetBValue(dib.colours[i]) * 257);
        }
        ok = TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    // One row as TIFF packs it, without the padding of a DIB row to four bytes: 5 RGB pixels take
    // 15 bytes here and 16 there.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(rowBytes));
    for (int y = 0; ok && y < height; ++y) {
        const std::uint8_t* src = dib.row(y);
        if (rgb) {
            for (int x = 0; x < width; ++x) {
                const auto i = static_cast<std::size_t>(x) * 3;
                line[i] = src[i + 2];
                line[i + 1] = src[i + 1];
                line[i + 2] = src[i];
            }
        } else {
            std::memcpy(line.data(), src, line.size());
        }
        ok = TIFFWriteScanline(t, line.data(), static_cast<std::uint32_t>(y), 0) == 1;
    }
    ok = ok && TIFFWriteDirectory(t) == 1;
    // Closing can still write and fail, and TIFFClose returns nothing. So the handle goes first,
    // and the test below looks at the messages as well as at ok.
    tif.reset();
    if (!ok || !messages.errors.empty()) return refuse(error, messages.reason("libtiff cannot write the image"));
    return true;
}

}  // namespace
}  // namespace tiffimage

std::unique_ptr<ImageReader> openTiffImage(const std::filesystem::path& path, std::string* error) {
    // Made on the heap before opening, because libtiff keeps the address of messages_ from then
    // on. A reader moved after open() would leave it with a stale pointer.
    auto reader = std::make_unique<tiffimage::TiffReader>();
    if (!reader->open(path, error)) return nullptr;
    return reader;
}

bool writeTiffImage(const std::filesystem::path& path, const Dib& dib, const ImageWriteOptions& options,
                    std::string* error) {
    return tiffimage::writeTiff(path, dib, options, error);
}

}  // namespace platform::gdi::detail
