// Image files: the only code that calls the decoders. An ImageFile opens a BMP, PNG, JPEG
// or TIFF file (found by its first bytes, not its name), tells its size and natural depth,
// and reads a window of pixels, rows counted from the top, at the size asked for into a
// device-independent bitmap of 1, 4, 8 or 24 bits. writeImageFile writes a bitmap as BMP,
// PNG, JPEG or TIFF by the name's extension. Files are outside input: anything that does not
// hold together is refused with a sentence saying why, never read past.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/gdi/export.h"
#include "platform/gdi/gdi.h"

namespace platform::gdi {

enum class ImageFormat { Unknown, Bmp, Png, Jpeg, Tiff };

// By the extension, case ignored: .bmp .dib, .png, .jpg .jpeg, .tif .tiff.
PLATFORM_GDI_API ImageFormat imageFormatOfName(const std::filesystem::path& path);

struct ImageFileInfo {
    ImageFormat format = ImageFormat::Unknown;
    int width = 0;
    int height = 0;
    // The depth a read answers: 1, 4 or 8 with the file's own table (greys for a grey file),
    // 24 for colour without a table. Alpha is dropped.
    int bitCount = 0;
    std::vector<Colour> colours;
    // TIFF only: tiles rather than strips, and the block size (tile, or width x rows a strip).
    bool tiled = false;
    int blockWidth = 0;
    int blockHeight = 0;
};

// A window to read: pixels [left, right) x [top, bottom), rows from the top, scaled to
// outWidth x |outHeight| by the nearest pixel; a negative outHeight gives a top-down bitmap,
// a positive one a bottom-up bitmap.
struct ImageWindow {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int outWidth = 0;
    int outHeight = 0;
};

// Output pixel i of n over a source span [start, start + span) takes source pixel
// start + floor((i + 1/2) x span / n), the nearest-pixel rule of the usual raster tools.
inline int nearestSourcePixel(int start, int span, int n, int i) {
    return start + static_cast<int>((static_cast<std::int64_t>(2 * i + 1) * span) / (2 * static_cast<std::int64_t>(n)));
}

// The source pixels nearestSourcePixel picks for output pixels 0, 1, 2, ... in turn, by
// exact integer steps: no table as wide as the output, no division a pixel.
class NearestPixelWalk {
public:
    NearestPixelWalk(int start, int span, int n)
        : den_(2 * std::int64_t{n}), step_((2 * std::int64_t{span}) / den_), stepRest_((2 * std::int64_t{span}) % den_),
          at_(start + std::int64_t{span} / den_), rest_(std::int64_t{span} % den_) {}
    std::int64_t at() const { return at_; }
    void next() {
        at_ += step_;
        rest_ += stepRest_;
        if (rest_ >= den_) {
            rest_ -= den_;
            ++at_;
        }
    }
    void skip(std::int64_t count) {
        at_ += count * step_;
        rest_ += count * stepRest_;
        at_ += rest_ / den_;
        rest_ %= den_;
    }

private:
    std::int64_t den_, step_, stepRest_, at_, rest_;
};

// The window of a bitmap held whole (rows from the top, as in an ImageWindow) at the window's
// output size, each output pixel the nearest source pixel, at the bitmap's depth and table.
// The window must lie inside the bitmap.
PLATFORM_GDI_API Dib cutDibWindow(const Dib& whole, const ImageWindow& window);

namespace detail {
class ImageReader;
}

class PLATFORM_GDI_API ImageFile {
public:
    ImageFile();
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // Closes what was open first. False, with the reason, for a file that cannot be read,
    // is no image of the four formats, or has a layout the readers do not take.
    bool open(const std::filesystem::path& path, std::string* error = nullptr);
    void close();
    bool isOpen() const;
    // Valid while open.
    const ImageFileInfo& info() const;
    // The window read into out at the file's depth (info().bitCount) and table. False, with
    // the reason, for a window that is empty or leaves the image, a size of 0, or pixels the
    // file does not hold (cut short, broken blocks).
    bool readRegion(const ImageWindow& window, Dib& out, std::string* error = nullptr);
    // The whole image at full size, top-down.
    bool readAll(Dib& out, std::string* error = nullptr);

private:
    std::unique_ptr<detail::ImageReader> reader_;
};

// The size of an image file without reading its pixels.
PLATFORM_GDI_API bool imageFileSize(const std::filesystem::path& path, int* width, int* height,
                                    std::string* error = nullptr);

// Writes the bitmap by the name's extension (BMP, PNG, JPEG at quality 90, TIFF with LZW;
// one-bit TIFF with CCITT group 4). JPEG takes 8 bits of greys or 24 bits; a paletted
// bitmap is written in its colours. Replaces the file whole. False, with the reason, for an
// unknown extension or a bitmap that is not valid.
PLATFORM_GDI_API bool writeImageFile(const std::filesystem::path& path, const Dib& dib, std::string* error = nullptr);

// What a writer may be asked beyond the defaults above.
struct ImageWriteOptions {
    // The format to write whatever the name's extension (Unknown: by the extension).
    ImageFormat format = ImageFormat::Unknown;
    // TIFF rows stored as they are, without LZW (1 bit included).
    bool tiffUncompressed = false;
    // Written into the file's resolution fields (BMP and TIFF); 0 leaves them as the
    // defaults above (none).
    int dotsPerInch = 0;
};
PLATFORM_GDI_API bool writeImageFile(const std::filesystem::path& path, const Dib& dib, const ImageWriteOptions& options,
                                     std::string* error = nullptr);

// The bytes of an image file held in memory (a clipboard's PNG) read whole, top-down, by the
// same readers and checks as a file.
PLATFORM_GDI_API bool readImageBytes(std::span<const std::uint8_t> bytes, Dib& out, std::string* error = nullptr);

}  // namespace platform::gdi
