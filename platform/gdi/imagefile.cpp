/*
 * Opens image files by their leading bytes, reads scaled windows of them into DIBs and writes DIBs
 * back as files. ImageFile::open picks a reader for the format found and keeps it in reader_ until
 * close; readRegion checks the window and output size before that reader sees them, and readAll
 * and readImageBytes both end up there. Writing goes the other way: the format comes from the
 * options or the extension, a temporary file is filled, flushed and then put in the target's
 * place, so a failed write does not leave a half-written target.
 */
#include "platform/gdi/imagefile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/gdi/imagefile_reader.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/folder.h"

namespace platform::gdi {

namespace {

namespace fs = std::filesystem;

// A window's bitmap is refused beyond this: a map sheet read at full size stays far below,
// and a hostile header cannot make us allocate the machine.
constexpr std::uint64_t MAX_OUTPUT_BYTES = std::uint64_t{1} << 30;

// Returns false in every case, so a failing check can report and leave in one statement. The text
// is dropped when the caller passed no error string.
bool refuse(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 would be with a signed char. "Map.TIF" gives ".tif", a name without an extension gives
// an empty string.
std::string lowerExtension(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// A static object, so that info() can return a reference even while no reader exists.
const ImageFileInfo& noInfo() {
    static const ImageFileInfo none;
    return none;
}

// A new, empty file beside target that nobody else has: the writers fill it, then it is
// renamed over the target.
bool makeTemporary(const fs::path& target, fs::path& temp, std::string* error) {
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = sys::temporaryBeside(target);
        // O_EXCL makes the open fail if the name already exists, so another writer's file is not
        // reused. Only that case (EEXIST) earns another name, up to 100 times; a missing folder or
        // a lack of rights would fail the same way again.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if ((err = errno) != EEXIST) break;
    }
    return refuse(error, "cannot write " + temp.string() + ": " + std::strerror(err));
}

// Returns 0 or an errno value. fsync works on the file, not on the descriptor's own writes, so
// opening it again after the writer has finished still flushes what the writer left.
int flushToDisk(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    // errno is saved before close, which may overwrite it.
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

}  // namespace

// Goes by the name alone and serves writing, where there are no bytes to look at yet. Reading uses
// sniffImageFormat and ignores the extension, so a PNG named .jpg still opens as PNG.
ImageFormat imageFormatOfName(const fs::path& path) {
    const std::string ext = lowerExtension(path);
    if (ext == ".bmp" || ext == ".dib") return ImageFormat::Bmp;
    if (ext == ".png") return ImageFormat::Png;
    if (ext == ".jpg" || ext == ".jpeg") return ImageFormat::Jpeg;
    if (ext == ".tif" || ext == ".tiff") return ImageFormat::Tiff;
    return ImageFormat::Unknown;
}

namespace detail {

ImageFormat sniffImageFormat(const fs::path& path) {
    sys::EntryStatus status;
    // Tested before the open, since opening a named pipe for reading would wait for a writer.
    if (sys::entryStatus(path, status) != 0 || !status.isRegular) return ImageFormat::Unknown;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ImageFormat::Unknown;
    std::array<unsigned char, 8> head{};
    std::size_t got = 0;
    // read may return fewer bytes than asked for or be interrupted by a signal, hence the loop.
    // End of file or an error ends it, and the tests below then look only at the got bytes that
    // arrived.
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // The signatures differ in their first byte, so the order of the tests does not decide the
    // answer.
    static constexpr std::array<unsigned char, 8> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got >= 8 && std::equal(png.begin(), png.end(), head.begin())) return ImageFormat::Png;
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return ImageFormat::Jpeg;
    // Classic and big TIFF alike go to the TIFF reader, which says why it refuses the latter.
    if (got >= 4 && head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0)
        return ImageFormat::Tiff;
    // The big-endian mark: the 16-bit version number has its high byte first, so 42 stands in
    // head[3] here and in head[2] after "II".
    if (got >= 4 && head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43))
        return ImageFormat::Tiff;
    if (got >= 2 && head[0] == 'B' && head[1] == 'M') return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

}  // namespace detail

ImageFile::ImageFile() = default;
ImageFile::~ImageFile() = default;

// The previous image is closed first and reader_ is set only at the very end, so a failed open
// leaves the object closed rather than on the old file.
bool ImageFile::open(const fs::path& path, std::string* error) {
    close();
    sys::EntryStatus status;
    if (const int e = sys::entryStatus(path, status); e != 0)
        return refuse(error, "cannot open " + path.string() + ": " + std::strerror(e));
    if (!status.isRegular) return refuse(error, "cannot open " + path.string() + ": it is not a file");
    if (status.size == 0) return refuse(error, path.string() + ": the file is empty");
    const ImageFormat format = detail::sniffImageFormat(path);
    std::string why;
    std::unique_ptr<detail::ImageReader> reader;
    switch (format) {
    case ImageFormat::Bmp:
    case ImageFormat::Png:
    case ImageFormat::Jpeg: reader = detail::openQtImage(path, format, &why); break;
    case ImageFormat::Tiff: reader = detail::openTiffImage(path, &why); break;
    case ImageFormat::Unknown:
        return refuse(error, path.string() + ": not a BMP, PNG, JPEG or TIFF file");
    }
    if (!reader) return refuse(error, path.string() + ": " + (why.empty() ? std::string("the image cannot be read") : why));
    const ImageFileInfo& info = reader->info();
    // Checked once here for all readers, so that readRegion can rely on a positive size and a
    // depth that dibColourCount accepts.
    if (info.width <= 0 || info.height <= 0 || dibColourCount(info.bitCount) < 0)
        return refuse(error, path.string() + ": the image has no usable size or depth");
    reader_ = std::move(reader);
    return true;
}

void ImageFile::close() {
    reader_.reset();
}

bool ImageFile::isOpen() const {
    return reader_ != nullptr;
}

const ImageFileInfo& ImageFile::info() const {
    // The reference may belong to the reader, so do not keep it across close() or another open().
    return reader_ ? reader_->info() : noInfo();
}

// The window's right and bottom lie outside it, as in RectL, so right may equal the image width.
// The sign of outHeight gives the row order and its magnitude the number of rows. Every refusal
// here comes before out is touched.
bool ImageFile::readRegion(const ImageWindow& window, Dib& out, std::string* error) {
    if (!reader_) return refuse(error, "no image file is open");
    const ImageFileInfo& info = reader_->info();
    const auto text = [](const ImageWindow& w) {
        return "(" + std::to_string(w.left) + ", " + std::to_string(w.top) + ") - (" + std::to_string(w.right) + ", " +
               std::to_string(w.bottom) + ")";
    };
    if (window.left >= window.right || window.top >= window.bottom)
        return refuse(error, "the window " + text(window) + " is empty");
    if (window.left < 0 || window.top < 0 || window.right > info.width || window.bottom > info.height)
        return refuse(error, "the window " + text(window) + " leaves the image of " + std::to_string(info.width) + " x " +
                               std::to_string(info.height) + " pixels");
    if (window.outWidth <= 0)
        return refuse(error, "the output width " + std::to_string(window.outWidth) + " is not positive");
    // INT_MIN has no positive counterpart in an int, so negating it, as cutDibWindow does, would
    // overflow.
    if (window.outHeight == 0 || window.outHeight == INT_MIN)
        return refuse(error, "the output height " + std::to_string(window.outHeight) + " is not usable");
    const std::uint64_t rows = static_cast<std::uint64_t>(window.outHeight < 0 ? -std::int64_t{window.outHeight}
                                                                              : std::int64_t{window.outHeight});
    // Limits the output, not the source: a huge image can still be read shrunk. At 24 bits, 20000
    // x 20000 needs 60000 * 20000 = 1.2 billion bytes and is refused; at 8 bits it needs 400
    // million and passes.
    if (dibRowBytes(window.outWidth, info.bitCount) * rows > MAX_OUTPUT_BYTES)
        return refuse(error, "an output of " + std::to_string(window.outWidth) + " x " + std::to_string(rows) +
                               " pixels is larger than 1 GB");
    return reader_->readRegion(window, out, error);
}

bool ImageFile::readAll(Dib& out, std::string* error) {
    if (!reader_) return refuse(error, "no image file is open");
    const ImageFileInfo& info = reader_->info();
    // One output pixel for each source pixel; the negative height asks for a top-down bitmap. The
    // size limit of readRegion applies, so an image that opened may still be refused here.
    return readRegion({0, 0, info.width, info.height, info.width, -info.height}, out, error);
}

// Either pointer may be null, and neither target is written when the open fails.
bool imageFileSize(const fs::path& path, int* width, int* height, std::string* error) {
    ImageFile file;
    if (!file.open(path, error)) return false;
    if (width) *width = file.info().width;
    if (height) *height = file.info().height;
    return true;
}

bool writeImageFile(const fs::path& path, const Dib& dib, std::string* error) {
    return writeImageFile(path, dib, ImageWriteOptions{}, error);
}

bool writeImageFile(const fs::path& path, const Dib& dib, const ImageWriteOptions& options, std::string* error) {
    // A format set in the options wins over the extension, so any file name can be used with it.
    const ImageFormat format = options.format != ImageFormat::Unknown ? options.format : imageFormatOfName(path);
    if (format == ImageFormat::Unknown)
        return refuse(error, "cannot write " + path.string() + ": the extension \"" + path.extension().string() +
                               "\" is none of BMP, PNG, JPEG or TIFF");
    std::string why;
    // Done before anything is created on disk, so a bad bitmap leaves no temporary file to remove.
    if (!validDib(dib, &why)) return refuse(error, "cannot write " + path.string() + ": " + why);
    // Through a symbolic link the file it names is replaced, so the link stays.
    const fs::path target = sys::linkedFile(path);
    sys::EntryStatus status;
    // A target that does not exist yet fails entryStatus and passes this test, as it should for a
    // new file.
    if (sys::entryStatus(target, status) == 0 && status.isDirectory)
        return refuse(error, "cannot write " + path.string() + ": it is a folder");
    fs::path temp;
    if (!makeTemporary(target, temp, error)) return false;
    bool written = false;
    if (format == ImageFormat::Tiff) {
        written = detail::writeTiffImage(temp, dib, options, &why);
    } else if (options.dotsPerInch > 0 && format == ImageFormat::Bmp) {
        // writeQtImage takes no options, so the resolution travels in the header of a copy and the
        // caller's bitmap stays unchanged. BMP counts pixels per metre: 300 dots per inch / 0.0254
        // rounds to 11811.
        Dib withResolution = dib;
        const auto perMetre = static_cast<std::int32_t>(std::lround(options.dotsPerInch / 0.0254));
        withResolution.header.biXPelsPerMeter = perMetre;
        withResolution.header.biYPelsPerMeter = perMetre;
        written = detail::writeQtImage(temp, withResolution, format, &why);
    } else {
        written = detail::writeQtImage(temp, dib, format, &why);
    }
    if (!written) {
        sys::removeFile(temp);
        return refuse(error, "cannot write " + path.string() + ": " + (why.empty() ? std::string("the writer failed") : why));
    }
    // The data must reach the disk before the replacement; otherwise a crash could leave the
    // target's name on a file with missing contents.
    int e = flushToDisk(temp);
    if (e == 0) e = sys::replaceFileWith(target, temp);
    if (e != 0) {
        sys::removeFile(temp);
        return refuse(error, "cannot write " + path.string() + ": " + std::strerror(e));
    }
    return true;
}

// Scales by picking the nearest source pixel without blending, so palette indexes stay meaningful
// with the copied colour table. Relies on a window that meets readRegion's checks: inside the
// image, outWidth positive, outHeight neither 0 nor INT_MIN.
Dib cutDibWindow(const Dib& whole, const ImageWindow& w) {
    const int bits = whole.header.biBitCount;
    const int rows = w.outHeight < 0 ? -w.outHeight : w.outHeight;
    Dib out = blankDib(w.outWidth, w.outHeight, bits, whole.colours);
    NearestPixelWalk down(w.top, w.bottom - w.top, rows);
    for (int j = 0; j < rows; ++j, down.next()) {
        const std::uint8_t* src = whole.row(static_cast<int>(down.at()));
        std::uint8_t* dst = out.row(j);
        // Starts afresh for each output row, while down moves on once per row.
        NearestPixelWalk across(w.left, w.right - w.left, w.outWidth);
        if (bits == 24) {
            for (int i = 0; i < w.outWidth; ++i, across.next())
                std::memcpy(dst + 3 * static_cast<std::size_t>(i), src + 3 * static_cast<std::size_t>(across.at()), 3);
        } else if (bits == 8) {
            for (int i = 0; i < w.outWidth; ++i, across.next()) dst[i] = src[across.at()];
        } else {
            // At depths below 8 bits several pixels share a byte, so they cannot be copied as
            // whole bytes like those above.
            for (int i = 0; i < w.outWidth; ++i, across.next())
                putDibPixel(dst, i, bits, dibPixel(src, static_cast<int>(across.at()), bits));
        }
    }
    return out;
}

// The bytes go into an anonymous memory file, so the readers see them exactly as a file on
// disk: the same header checks, the same limits, no second path through the decoders.
bool readImageBytes(std::span<const std::uint8_t> bytes, Dib& out, std::string* error) {
    const int fd = ::memfd_create("orbel-image", MFD_CLOEXEC);
    if (fd < 0) return refuse(error, std::string("cannot hold the image: ") + std::strerror(errno));
    std::size_t done = 0;
    // write may take only part of the data, so it goes on from done. Empty input skips the loop,
    // and open then refuses the file as empty.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return refuse(error, std::string("cannot hold the image: ") + std::strerror(e));
        }
        done += static_cast<std::size_t>(n);
    }
    ImageFile file;
    // Opening the /proc path gives a new file description that starts at offset 0, so fd need not
    // be rewound after the writes. fd must stay open until the reading is over, as the memory file
    // has no other name.
    const bool ok = file.open("/proc/self/fd/" + std::to_string(fd), error) && file.readAll(out, error);
    file.close();
    ::close(fd);
    return ok;
}

}  // namespace platform::gdi
