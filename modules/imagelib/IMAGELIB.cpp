// The image module: its class object (IImageModule, IImageExport), the library object
// (IImageLibrary first, IImageSource, IImageRegionReader) over an open image file or a
// bitmap handed to it, and the registry script. Every member answers an HRESULT; nothing
// thrown inside gets out.
#include "modules/imagelib/IMAGELIB.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/storage/RASTER.h"
#include "core/view/IMAGEIO.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/imagefile.h"
#include "platform/sys/sys.h"

using namespace platform::com;
using platform::gdi::Dib;
using platform::gdi::ImageFile;
using platform::gdi::ImageWindow;

namespace imagelib {
namespace {

// Runs a member's body; whatever it throws becomes a failure code.
template <class Body>
HRESULT Guarded(Body body) noexcept {
    // The body runs inside the try, so its own return value passes through unchanged. The members
    // are called through COM interfaces, where a C++ exception must not cross; and as this
    // function is noexcept, one that escaped would end the process.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// The file a name stands for: either separator, any case. The engine hands over an image's
// stored name, which may carry a suffix after a "," (else a "|"); when the whole name is no
// file, the part before the suffix is.
std::filesystem::path FileOfName(const char* name) {
    // With "grid.bmp,1" the whole name is tried first and, when there is no such file, "grid.bmp"
    // is looked up instead. A file whose real name holds a comma is therefore still found.
    const std::string text(name);
    std::filesystem::path whole = platform::sys::findPath(platform::sys::fromText(text));
    // The error_code form of exists does not throw for a path that cannot be examined; such a path
    // counts as missing and the suffix is tried.
    std::error_code ec;
    if (std::filesystem::exists(whole, ec)) return whole;
    // The first comma wins, and a bar counts only when there is no comma: "a|b,1" gives "a|b".
    std::size_t cut = text.find(',');
    if (cut == std::string::npos) cut = text.find('|');
    // With no suffix, or nothing before it, the whole path goes back although it does not exist;
    // the caller's own open then fails.
    if (cut == std::string::npos || cut == 0) return whole;
    return platform::sys::findPath(platform::sys::fromText(text.substr(0, cut)));
}

// The bytes of the rows of a bitmap (no 32-bit size overflows 64 bits).
std::uint64_t RowsBytes(std::int32_t width, std::int32_t height, int bitCount) {
    // A size that is not positive counts as 0 bytes and so passes any limit; callers refuse such
    // sizes themselves. For 1000 x 500 at 24 bits the answer is 3000 * 500 = 1,500,000.
    if (width <= 0 || height <= 0) return 0;
    return platform::gdi::dibRowBytes(width, bitCount) * static_cast<std::uint64_t>(height);
}


// The packed bitmap in a block of CoTaskMemAlloc.
HRESULT HandOut(const Dib& dib, ImagePackedDIB* out) {
    const std::vector<std::uint8_t> packed = platform::gdi::packedDib(dib);
    // The size field handed out has 32 bits, so a larger block is refused rather than its length
    // cut short.
    if (packed.empty() || packed.size() > UINT32_MAX) return E_FAIL;
    // The block passes to the caller, who frees it with CoTaskMemFree. The out record is filled
    // only once the copy is made, so a failure leaves it as it was.
    auto* block = static_cast<std::uint8_t*>(CoTaskMemAlloc(packed.size()));
    if (!block) return E_OUTOFMEMORY;
    std::memcpy(block, packed.data(), packed.size());
    out->bits = block;
    out->size = static_cast<std::uint32_t>(packed.size());
    return S_OK;
}

// ---- the library object ----

class Library final : public ObjectBase<Library, IImageLibrary, IImageSource, IImageRegionReader> {
public:
    explicit Library(ModuleState& module) : lock_(module) {}

    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {
            own<Library, IImageSource>(IID_IImageSource),
            own<Library, IImageRegionReader>(IID_IImageRegionReader),
        };
        return map;
    }

    // IImageLibrary
    HRESULT Reserved1() override { return E_NOTIMPL; }
    // Succeeds with nothing open too. Until the next Open or SetImage, GetInfo and ReadRegion then
    // fail.
    HRESULT Close() override {
        file_.reset();
        image_.reset();
        return S_OK;
    }
    HRESULT GetInfo(ImageInfo* info) override {
        if (!info) return E_POINTER;
        int width = 0, height = 0;
        if (!Size(&width, &height)) return E_FAIL;
        // Fields not set below read as zero. A 1000 x 500 image gives 1000 in fields 0, 4 and 8,
        // and 500 in 1, 5 and 9.
        std::memset(info, 0, sizeof *info);
        info->field[0] = info->field[4] = width;
        info->field[1] = info->field[5] = height;
        // The window is the whole image, so no tile ever asks for the image to be opened again.
        info->field[8] = width;
        info->field[9] = height;
        return S_OK;
    }

    // IImageSource
    HRESULT GetImageSize(const char* fileName, ImageSize* size) override {
        if (!fileName || !size) return E_POINTER;
        // Asks the named file directly and leaves whatever this object has open alone; the size is
        // written only on success.
        return Guarded([&]() -> HRESULT {
            int width = 0, height = 0;
            if (!platform::gdi::imageFileSize(FileOfName(fileName), &width, &height)) return E_FAIL;
            size->width = width;
            size->height = height;
            return S_OK;
        });
    }
    // The record's values mean nothing to this module.
    HRESULT Open(const char* fileName, const ImageOpenRecord*) override {
        if (!fileName) return E_POINTER;
        return Guarded([&]() -> HRESULT {
            // What was open stays when the new file cannot be.
            auto file = std::make_unique<ImageFile>();
            if (!file->open(FileOfName(fileName))) return E_FAIL;
            file_ = std::move(file);
            // Size and SaveImage look at the bitmap first, so one left here would answer in place
            // of the file just opened.
            image_.reset();
            return S_OK;
        });
    }
    HRESULT SaveImage(const char* fileName) override {
        if (!fileName) return E_POINTER;
        return Guarded([&]() -> HRESULT {
            // Unlike Open, the name is taken whole, with no suffix cut off. Its format is checked
            // before any pixels are read.
            const std::filesystem::path path = platform::sys::findPath(platform::sys::fromText(fileName));
            if (platform::gdi::imageFormatOfName(path) == platform::gdi::ImageFormat::Unknown) return E_INVALIDARG;
            // A bitmap from SetImage is written as it stands; an open file is first read whole
            // into memory and then written in the format of the new name.
            if (image_) return platform::gdi::writeImageFile(path, *image_) ? S_OK : E_FAIL;
            if (!file_) return E_FAIL;
            Dib whole;
            if (!file_->readAll(whole)) return E_FAIL;
            return platform::gdi::writeImageFile(path, whole) ? S_OK : E_FAIL;
        });
    }

    // IImageRegionReader
    HRESULT SetImage(const std::uint8_t* packed, std::uint32_t size) override {
        if (!packed) return E_POINTER;
        return Guarded([&]() -> HRESULT {
            // Parsed into a local first, so a malformed block leaves the current file or bitmap in
            // place.
            Dib dib;
            if (!platform::gdi::readPackedDib(std::span<const std::uint8_t>(packed, size), dib)) return E_INVALIDARG;
            image_ = std::move(dib);
            file_.reset();
            return S_OK;
        });
    }
    HRESULT ReadRegion(const ImageRegion* region, const ImageOutputSize* size, ImagePackedDIB* dib) override {
        if (!dib) return E_POINTER;
        // Cleared before any other check, so every later failure leaves the caller a null block of
        // size 0 and nothing to free.
        dib->bits = nullptr;
        dib->size = 0;
        if (!size) return E_POINTER;
        return Guarded([&]() -> HRESULT {
            int width = 0, height = 0;
            if (!Size(&width, &height)) return E_FAIL;
            // Without a region the window is the whole image. The output size is separate from the
            // window: 640 x 400 pixels asked for as 320 x 200 come out at half scale.
            ImageWindow w{0, 0, width, height, size->width, size->height};
            if (region) w = {region->left, region->top, region->right, region->bottom, size->width, size->height};
            // Right and bottom are exclusive, so in a 1000 x 500 image a right of 1000 is allowed
            // and an empty window is not. The output height may be negative; INT_MIN is refused
            // because negating it below would overflow.
            if (w.left < 0 || w.top < 0 || w.right > width || w.bottom > height || w.left >= w.right ||
                w.top >= w.bottom || w.outWidth <= 0 || w.outHeight == 0 || w.outHeight == INT_MIN)
                return E_INVALIDARG;
            // Size has succeeded, so when there is no file there is a bitmap to ask.
            const int bits = file_ ? file_->info().bitCount : image_->header.biBitCount;
            // The limit applies to the output, not to the source: 30000 x 30000 at 24 bits needs
            // 2,700,000,000 bytes and is refused, while a small tile of a huge image passes.
            if (RowsBytes(w.outWidth, w.outHeight < 0 ? -w.outHeight : w.outHeight, bits) > MAX_IMAGE_BYTES)
                return E_INVALIDARG;
            if (image_) return HandOut(platform::gdi::cutDibWindow(*image_, w), dib);
            Dib out;
            if (!file_->readRegion(w, out)) return E_FAIL;
            return HandOut(out, dib);
        });
    }

private:
    // Tells whether anything is open as well as how large it is; on false the outputs are not
    // written, so callers must stop there.
    bool Size(int* width, int* height) const {
        if (image_) {
            *width = image_->width();
            *height = image_->height();
            return true;
        }
        if (!file_) return false;
        *width = file_->info().width;
        *height = file_->info().height;
        return true;
    }

    // Declared before the file and the bitmap, so it is destroyed after both.
    ModuleLock lock_;
    // One or the other, never both.
    std::unique_ptr<ImageFile> file_;
    std::optional<Dib> image_;
};

// ---- the raster export ----

// Unlocks the tile it locked.
class TileLock {
public:
    // Locking can fail, so the result is kept: the caller must ask held() before using the tile's
    // image, and the destructor unlocks only what was really locked.
    TileLock(clsRaster* raster, clsRasterTile* tile) : raster_(raster), tile_(tile), held_(raster->LockTile(tile)) {}
    ~TileLock() {
        if (held_) raster_->UnlockTile(tile_);
    }
    // A copy would unlock the same tile a second time.
    TileLock(const TileLock&) = delete;
    TileLock& operator=(const TileLock&) = delete;
    bool held() const { return held_; }

private:
    clsRaster* raster_;
    clsRasterTile* tile_;
    bool held_;
};

// The one depth and colour table of the assembled image. Each tile must have the same depth, since
// pixels are copied without conversion.
struct ExportFormat {
    int bitCount = 0;
    std::vector<platform::gdi::Colour> colours;
};

// The depth and table of the export header the engine holds while it exports.
bool FormatOfHeader(const std::vector<std::uint8_t>& header, ExportFormat* format) {
    if (header.size() < DIB_HEADER_SIZE) return false;
    // The bit count sits at bytes 14 and 15 of the bitmap header, low byte first: 24, 0 reads as
    // 24.
    const int bits = header[14] | (header[15] << 8);
    const int count = platform::gdi::dibColourCount(bits);
    // A negative count refuses the depth. Otherwise the table must be there in full, four bytes an
    // entry: 256 colours need 1024 bytes after the header.
    if (count < 0 || header.size() < DIB_HEADER_SIZE + 4u * static_cast<std::size_t>(count)) return false;
    format->bitCount = bits;
    format->colours.clear();
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* q = header.data() + DIB_HEADER_SIZE + 4 * i;
        // Table entries are stored blue, green, red and a spare byte, hence the reversed order.
        format->colours.push_back(platform::gdi::RGB(q[2], q[1], q[0]));
    }
    return true;
}

// The first tile's depth and table.
bool FormatOfFirstTile(clsRaster* raster, ExportFormat* format) {
    // The list must not be empty; ExportRaster has checked that before calling.
    clsRasterTile* first = raster->GetTileList().front();
    // A lazily tiled raster has no image in a tile until the tile is locked, so the lock comes
    // before the packed image is read and stays until the format is copied.
    TileLock lock(raster, first);
    if (!lock.held()) return false;
    Dib dib;
    if (!platform::gdi::readPackedDib(first->GetPackedImage(), dib)) return false;
    format->bitCount = dib.header.biBitCount;
    format->colours = dib.colours;
    return true;
}

// Copies the tile's pixels into the image with its top-left pixel at (x, y).
void PlaceTile(const Dib& tile, Dib& image, int x, int y) {
    // Both bitmaps must have the same depth and the tile must fit at (x, y); nothing is checked
    // here, so ExportRaster does it first.
    const int bits = image.header.biBitCount;
    const int w = tile.width();
    for (int j = 0; j < tile.height(); ++j) {
        const std::uint8_t* from = tile.row(j);
        std::uint8_t* to = image.row(y + j);
        if (bits >= 8) {
            const std::size_t bytes = static_cast<std::size_t>(bits / 8);
            // Pixels of whole bytes are copied a row at a time: at 24 bits, x = 320 starts at byte
            // 960.
            std::memcpy(to + bytes * static_cast<std::size_t>(x), from, bytes * static_cast<std::size_t>(w));
        } else {
            // Below 8 bits several pixels share a byte and the tile may start inside one, so they
            // are moved singly.
            for (int i = 0; i < w; ++i) platform::gdi::putDibPixel(to, x + i, bits, platform::gdi::dibPixel(from, i, bits));
        }
    }
}

// Checks the name, sizes, format and number of tiles before allocating the image, then pastes the
// full-resolution tiles into it. The file is written only when the whole grid is filled, so an
// incomplete raster never reaches the writer.
HRESULT ExportRaster(const char* fileName, clsRaster* raster) {
    const std::filesystem::path path = platform::sys::findPath(platform::sys::fromText(fileName));
    if (platform::gdi::imageFormatOfName(path) == platform::gdi::ImageFormat::Unknown) return E_INVALIDARG;
    // Held in 64 bits so that the roundings and products below, such as (r + 1) * th, do not
    // overflow; the limit of INT_MAX makes the later casts to int exact.
    const std::int64_t W = raster->GetImageWidth();
    const std::int64_t H = raster->GetImageHeight();
    const std::int64_t tw = raster->GetTileWidth();
    const std::int64_t th = raster->GetTileHeight();
    if (W <= 0 || H <= 0 || tw <= 0 || th <= 0 || W > INT_MAX || H > INT_MAX) return E_INVALIDARG;
    if (raster->GetTileList().empty()) return E_FAIL;

    ExportFormat format;
    // The header the engine holds decides the format when there is one; only without it is the
    // first tile asked.
    const std::vector<std::uint8_t>* header = GetRasterExportHeader();
    if (!(header ? FormatOfHeader(*header, &format) : FormatOfFirstTile(raster, &format))) return E_FAIL;
    if (RowsBytes(static_cast<std::int32_t>(W), static_cast<std::int32_t>(H), format.bitCount) > MAX_IMAGE_BYTES)
        return E_OUTOFMEMORY;

    // Tile row 0 is the bottom band of the image; the top row may be shorter.
    const std::int64_t columns = (W + tw - 1) / tw;
    // Rounded up, so a partial tile counts: 1000 x 500 in tiles of 320 x 200 makes 4 columns and 3
    // rows.
    const std::int64_t rows = (H + th - 1) / th;
    std::vector<clsRasterTile*> full;
    for (clsRasterTile* tile : raster->GetTileList())
        if (tile && tile->GetScaleFactor() == 1) full.push_back(tile);
    // Fewer tiles than cells can never cover the image, so this stops before the large allocation.
    // It also keeps the placed table no longer than the tile list.
    if (static_cast<std::uint64_t>(columns) * static_cast<std::uint64_t>(rows) > full.size()) return E_FAIL;

    Dib image = platform::gdi::blankDib(static_cast<int>(W), static_cast<int>(H), format.bitCount, format.colours);
    std::vector<bool> placed(static_cast<std::size_t>(columns * rows), false);
    for (clsRasterTile* tile : full) {
        const std::int64_t c = tile->GetColumn();
        const std::int64_t r = tile->GetRow();
        if (c < 0 || c >= columns || r < 0 || r >= rows) return E_FAIL;
        const std::size_t at = static_cast<std::size_t>(r * columns + c);
        // When two tiles claim one cell the first is kept, and the later one is not even locked.
        if (placed[at]) continue;
        const std::int64_t x = c * tw;
        const std::int64_t width = std::min(tw, W - x);
        // Turns rows counted from the bottom into pixels from the top. For 500 pixels in tiles of
        // 200, row 0 starts at 300 and row 2 at max(0, -100) = 0, with a height of min(200, 100) =
        // 100.
        const std::int64_t y = std::max<std::int64_t>(0, H - (r + 1) * th);
        const std::int64_t height = std::min(th, H - r * th);
        // Released at the end of each pass, so the export holds one tile locked at a time.
        TileLock lock(raster, tile);
        if (!lock.held()) return E_FAIL;
        Dib pixels;
        if (!platform::gdi::readPackedDib(tile->GetPackedImage(), pixels)) return E_FAIL;
        // The edge tiles must already be cut to the image: with 1000 pixels in tiles of 320,
        // column 3 must be exactly 40 wide. PlaceTile relies on this to stay inside the rows.
        if (pixels.width() != width || pixels.height() != height || pixels.header.biBitCount != format.bitCount)
            return E_FAIL;
        PlaceTile(pixels, image, static_cast<int>(x), static_cast<int>(y));
        placed[at] = true;
    }
    // The count alone does not prove coverage: 12 tiles for 12 cells with one cell given twice
    // leave another empty.
    if (std::find(placed.begin(), placed.end(), false) != placed.end()) return E_FAIL;
    return platform::gdi::writeImageFile(path, image) ? S_OK : E_FAIL;
}

// ---- the class object ----

class ImageModule final : public ObjectBase<ImageModule, IImageModule, IImageExport> {
public:
    // The module state is kept by reference because each library object made later needs it for
    // its own lock.
    explicit ImageModule(ModuleState& module) : module_(module), lock_(module) {}

    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {
            own<ImageModule, IImageModule>(IID_IImageModule),
            own<ImageModule, IImageExport>(IID_IImageExport),
        };
        return map;
    }

    // One Reserved1 and one Reserved2 serve both faces.
    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT CreateImageLibrary(IUnknown** library) override {
        if (!library) return E_POINTER;
        *library = nullptr;
        return Guarded([&]() -> HRESULT {
            *library = (new Library(module_))->identity();
            (*library)->AddRef();
            // The AddRef above is the caller's reference, to be given up with Release. Had the
            // construction thrown, the caller would hold the null set at the start.
            return S_OK;
        });
    }
    HRESULT Export(const char* fileName, clsRaster* raster) override {
        if (!fileName || !raster) return E_POINTER;
        // Needs no library object: everything comes from the raster, and a file already open
        // elsewhere plays no part.
        return Guarded([&] { return ExportRaster(fileName, raster); });
    }

private:
    ModuleState& module_;
    ModuleLock lock_;
};

HRESULT MakeImageModule(ModuleState& module, IUnknown*, IUnknown** object) {
    return Guarded([&]() -> HRESULT {
        *object = (new ImageModule(module))->identity();
        (*object)->AddRef();
        return S_OK;
    });
}

// Registration replaces the class and ProgID keys; unregistration leaves the product's
// SOFTWARE, Orbel, Modules and Categories keys in place.
#define IMAGELIB_CLSID "{68E10D79-2892-4D00-BC71-99C3035E3AC3}"
// The class ID is pasted in by literal concatenation, so every key here carries the same text; it
// must stay equal to CLSID_IMAGELIB in the header, under which the class is made.
constexpr const char* kScript =
    "HKCR\n"
    "{\n"
    "    ForceRemove IMAGELIB.1 = s 'IMAGELIB Class'\n"
    "    {\n"
    "        CLSID = s '" IMAGELIB_CLSID "'\n"
    "    }\n"
    "    ForceRemove IMAGELIB = s 'IMAGELIB Class'\n"
    "    {\n"
    "        CLSID = s '" IMAGELIB_CLSID "'\n"
    "        CurVer = s 'IMAGELIB.1'\n"
    "    }\n"
    "    NoRemove CLSID\n"
    "    {\n"
    "        ForceRemove " IMAGELIB_CLSID " = s 'IMAGELIB Class'\n"
    "        {\n"
    "            ProgID = s 'IMAGELIB.1'\n"
    "            VersionIndependentProgID = s 'IMAGELIB'\n"
    "            InprocServer32 = s '%MODULE%'\n"
    "            {\n"
    "                val ThreadingModel = s 'Apartment'\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}\n"
    "HKLM\n"
    "{\n"
    "    NoRemove SOFTWARE\n"
    "    {\n"
    "        NoRemove Orbel\n"
    "        {\n"
    "            NoRemove Modules\n"
    "            {\n"
    "                IMAGELIB\n"
    "                {\n"
    "                    val IMAGELIB = s '" IMAGELIB_CLSID "'\n"
    "                }\n"
    "            }\n"
    "            NoRemove Categories\n"
    "            {\n"
    "                Image\n"
    "                {\n"
    "                    val IMAGELIB = s '" IMAGELIB_CLSID "'\n"
    "                }\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}\n";

// Ties the class ID to the function that makes its object and to the script that registers it; a
// further class would need its own row.
const ModuleClass classes[] = {
    {CLSID_IMAGELIB, &MakeImageModule, false, kScript},
};

}  // namespace
}  // namespace imagelib

ORB_COM_MODULE(imagelib::classes)
