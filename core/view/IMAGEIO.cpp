#include "core/view/IMAGEIO.h"

#include <algorithm>
#include <cstring>

#include "core/document/COREDOC.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/AREA.h"
#include "core/storage/RASTER.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "orbel/COMUTIL.h"
#include "orbel/COREVAR.h"
#include "platform/sys/file.h"
#include "platform/sys/sys.h"

namespace {

constexpr const char* SOURCE = "IMAGEIO";

// Ceiling of a positive quotient.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return b > 0 ? (a + b - 1) / b : 0; }

// The settings file of the document, else none (the current document's is read).
const char* SettingsOf(clsCoreDoc* doc) {
    if (doc && !doc->GetIniFileName().empty()) return doc->GetIniFileName().c_str();
    return nullptr;
}

// The file behind an image name: the name up to its first ",", or else its first "|".
std::string FileOfImageName(const std::string& name) {
    std::size_t cut = name.find(',');
    if (cut == std::string::npos) cut = name.find('|');
    return platform::sys::normalizeSeparators(name.substr(0, cut));
}

// A [Rasters] setting counted in pixels or sets, read as a signed 16-bit value: 0 or less
// (as a value past 32767 becomes) counts as missing, so that tiling always moves on.
std::int32_t PositiveSetting(const char* key, std::int16_t fallback, const char* settings) {
    const std::int16_t value = ReadProfileInt("Rasters", key, fallback, settings);
    return value > 0 ? value : fallback;
}

// A copy of a packed bitmap with its rows bottom-up, as tiles hold them: the rows asked for
// from the top come back top-down (a negative height), and a tile takes its height from the
// header. Anything that does not hold together is copied as it is, for Attach to refuse.
std::vector<std::uint8_t> BottomUpCopy(const std::uint8_t* bits, std::uint32_t size) {
    auto asIs = [&] { return std::vector<std::uint8_t>(bits, bits + size); };
    if (size < DIB_HEADER_SIZE) return asIs();
    auto i32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(bits[at] | bits[at + 1] << 8 | bits[at + 2] << 16 |
                                         static_cast<std::uint32_t>(bits[at + 3]) << 24);
    };
    const std::int32_t width = i32(4);
    const std::int32_t height = i32(8);
    const std::int32_t bitCount = bits[14] | bits[15] << 8;
    if (height >= 0 || height == INT32_MIN || width <= 0 ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24))
        return asIs();
    const std::uint64_t rows = static_cast<std::uint64_t>(-static_cast<std::int64_t>(height));
    const std::uint64_t rowBytes = clsDIB::RowBytes(width, bitCount);
    const std::uint64_t start = DIB_HEADER_SIZE + 4ull * static_cast<std::uint64_t>(clsDIB::ColoursFor(bitCount));
    if (start + rowBytes * rows > size) return asIs();
    std::vector<std::uint8_t> out(size);
    std::memcpy(out.data(), bits, start);
    for (std::uint64_t r = 0; r < rows; ++r)
        std::memcpy(out.data() + start + r * rowBytes, bits + start + (rows - 1 - r) * rowBytes, rowBytes);
    std::memcpy(out.data() + start + rows * rowBytes, bits + start + rows * rowBytes, size - start - rows * rowBytes);
    const auto positive = static_cast<std::uint32_t>(rows);
    for (int k = 0; k < 4; ++k) out[8 + k] = static_cast<std::uint8_t>(positive >> (8 * k));
    return out;
}

// Tile numbers are 16-bit and name the tiles' streams: a raster holds no more tiles than
// there are numbers from 0 up, or two tiles would share a stream.
constexpr std::int64_t MAX_RASTER_TILES = 32768;

}  // namespace

ImageBinding BindImageLibrary(IImageLibrary** library, IImageSource** source, IImageRegionReader** reader) {
    *library = nullptr;
    *source = nullptr;
    *reader = nullptr;
    clsModuleManager* manager = GetModuleManager();
    if (!manager) return ImageBinding::NoManager;
    clsModule* module = nullptr;
    if (!manager->FindModule("Image", &module)) return ImageBinding::NoModule;
    IImageModule* imageModule = nullptr;
    if (FAILED(module->CreateInstance(IID_IImageModule, reinterpret_cast<void**>(&imageModule))) || !imageModule)
        return ImageBinding::NoObject;
    IUnknown* object = nullptr;
    if (FAILED(imageModule->CreateImageLibrary(&object))) SafeRelease(object);
    imageModule->Release();
    // The library object is used through its own method order; the module vouches for it.
    auto* lib = static_cast<IImageLibrary*>(object);
    if (!lib) return ImageBinding::NoInterfaces;
    IImageSource* src = nullptr;
    IImageRegionReader* rdr = nullptr;
    const bool gotSource = SUCCEEDED(lib->QueryInterface(IID_IImageSource, reinterpret_cast<void**>(&src))) && src;
    const bool gotReader = SUCCEEDED(lib->QueryInterface(IID_IImageRegionReader, reinterpret_cast<void**>(&rdr))) && rdr;
    if (!gotSource || !gotReader) {
        SafeRelease(rdr);
        SafeRelease(src);
        SafeRelease(lib);
        return ImageBinding::NoInterfaces;
    }
    *library = lib;
    *source = src;
    *reader = rdr;
    return ImageBinding::Bound;
}

clsImageFile::clsImageFile() = default;

clsImageFile::~clsImageFile() {
    CloseImage();
    ReleaseInterfaces();
}

void clsImageFile::ReleaseInterfaces() {
    SafeRelease(m_pReader);
    SafeRelease(m_pSource);
    SafeRelease(m_pLibrary);
}

bool clsImageFile::CreateLibraryObject() {
    if (m_pLibrary) return true;
    switch (BindImageLibrary(&m_pLibrary, &m_pSource, &m_pReader)) {
    case ImageBinding::NoManager:
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError(SOURCE, 130, CORE_ERROR, "clsImageFile - No module manager found.");
        break;
    case ImageBinding::NoModule:
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError(SOURCE, 133, CORE_ERROR, "clsImageFile - No image library module found.");
        break;
    case ImageBinding::NoObject:
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError(SOURCE, 136, CORE_ERROR, "clsImageFile - Couldn't create image library object.");
        break;
    case ImageBinding::NoInterfaces:
    case ImageBinding::Bound:
        break;
    }
    return m_pLibrary != nullptr;
}

std::int32_t clsImageFile::PrepareImage(const char* fileName, clsNamedValueArray* options) {
    if (!m_pLibrary) return IMAGEFILE_NO_LIBRARY;
    if (!options || !fileName) return -1;
    const clsNamedValue* bounds = options->Find("BOUNDS", CV_RECTANGLE);
    if (!bounds || bounds->GetType() != CV_RECTANGLE) return -1;
    const std::string name = fileName;
    {
        platform::sys::File test;
        if (!test.Open(FileOfImageName(name), platform::sys::File::modeRead)) return IMAGEFILE_UNREADABLE;
        test.Abort();
    }
    const Rectangle& r = bounds->Value.Rect;
    m_Corners[0] = clsDPoint(r.MinX(), r.MinY());
    m_Corners[1] = clsDPoint(r.MinX(), r.MaxY());
    m_Corners[2] = clsDPoint(r.MaxX(), r.MaxY());
    m_Corners[3] = clsDPoint(r.MaxX(), r.MinY());
    m_strFileName = name;
    m_Rasters.clear();
    return 0;
}

bool clsImageFile::OpenImage() {
    CloseImage();
    return m_pSource && m_pSource->Open(m_strFileName.c_str(), nullptr) == 0;
}

bool clsImageFile::OpenImageWithRecord(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    CloseImage();
    const ImageOpenRecord record{{a, b, c, d}, 1};
    return m_pSource && m_pSource->Open(m_strFileName.c_str(), &record) == 0;
}

void clsImageFile::CloseImage() {
    if (m_pLibrary) m_pLibrary->Close();
    m_bRegionLoaded = false;
}

void clsImageFile::Reset() {
    CloseImage();
    m_strFileName.clear();
}

bool clsImageFile::GetImageSize(std::int32_t* width, std::int32_t* height) {
    if (!m_pLibrary) return false;
    ImageInfo info{};
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (m_pLibrary->GetInfo(&info) == 0) {
        w = info.field[0];
        h = info.field[1];
    } else {
        ImageSize size{0, 0};
        if (!m_pSource || m_pSource->GetImageSize(m_strFileName.c_str(), &size) != 0) return false;
        w = size.width;
        h = size.height;
    }
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

void clsImageFile::OnNotify(std::int32_t code, void* parameter, void*, bool*) {
    if (code == IMAGEFILE_NOTIFY_PROGRESS) Notify(code, parameter);
}

void clsImageFile::NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
    if (context) static_cast<clsImageFile*>(context)->OnNotify(code, parameter, sender, stop);
}

std::int32_t clsImageFile::TileRaster(clsCoreDoc* doc, const clsHandlerPair& listener, clsArea* area,
                                      clsNamedValueArray* options) {
    const char* settings = SettingsOf(doc);
    bool lazy;
    if (!options) {
        lazy = ReadProfileInt("Rasters", "LazyTiling", 1, settings) != 0;
    } else {
        const clsNamedValue* value = options->Find("LAZYTILING", CV_ANY);
        lazy = value && value->Type != CV_NONE && value->AsByte() != 0;
    }
    if (!lazy && !OpenImage()) return 0;
    std::int32_t W = 0;
    std::int32_t H = 0;
    if (!GetImageSize(&W, &H) || W <= 0 || H <= 0) return 0;
    const std::int32_t tw = PositiveSetting("TileWidth", 320, settings);
    const std::int32_t th = PositiveSetting("TileHeight", 200, settings);
    const std::int32_t f = PositiveSetting("ScaleFactor", 2, settings);
    const std::int32_t n = PositiveSetting("ScaleSetCount", 3, settings);

    // Magnifications are 32-bit: sets stop before one would pass that.
    std::vector<std::int64_t> sets;
    for (std::int64_t s = 0, m = 1; s < n && m <= INT32_MAX; ++s, m *= f) sets.push_back(m);
    std::int64_t total = 0;
    for (std::int64_t m : sets) total += CeilDiv(W, tw * m) * CeilDiv(H, th * m);
    if (total > MAX_RASTER_TILES) {
        CloseImage();
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError(SOURCE, 240, CORE_ERROR, "clsImageFile - Too many tiles (%lld) for one raster: %s.",
                  static_cast<long long>(total), m_strFileName.c_str());
        return 0;
    }

    const std::int32_t id = area ? static_cast<std::int32_t>(area->NextFeatureID()) : 0;
    auto* raster = new clsRaster(id, 4, m_Corners, m_strFileName);
    if (options) {
        const clsNamedValue* colour = options->Find("COLOR", CV_ANY);
        if (colour && (colour->Type == CV_LONG || colour->Type == CV_SHORT)) raster->SetColourOption(colour->AsLong());
    }
    const bool listens = listener.context && listener.callback;
    if (listens) raster->AddHandler(listener.context, listener.callback);
    raster->SetImageSize(W, H);
    raster->SetTileSize(tw, th);

    std::int64_t done = 0;
    std::int16_t lastProgress = -1;
    std::int16_t tileNumber = 0;
    bool someFailed = false;
    for (std::int64_t m : sets) {
        raster->GetScaleList().push_back(static_cast<std::int32_t>(m));
        std::int16_t row = 0;
        for (std::int64_t y = 0; y < H; y += th * m, ++row) {
            std::int16_t column = 0;
            for (std::int64_t x = 0; x < W; x += tw * m, ++column) {
                const std::int64_t width = std::min<std::int64_t>(tw * m, W - x);
                const std::int64_t height = std::min<std::int64_t>(th * m, H - y);
                auto* tile = new clsRasterTile(static_cast<std::int32_t>(CeilDiv(width, m)),
                                               static_cast<std::int32_t>(CeilDiv(height, m)), column, row,
                                               static_cast<std::int32_t>(m), raster->GetRasterNumber(), tileNumber++);
                if (lazy) {
                    raster->AddTile(tile);
                } else if (ReadTile(raster, tile) == 0) {
                    raster->AddTile(tile);
                } else {
                    delete tile;
                    someFailed = true;
                }
                ++done;
                std::int16_t progress = static_cast<std::int16_t>(50 + done * 50 / total);
                if (progress != lastProgress) {
                    lastProgress = progress;
                    Notify(IMAGEFILE_NOTIFY_PROGRESS, &progress);
                }
            }
        }
    }
    if (someFailed)
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError(SOURCE, 289, CORE_ERROR, "WARNING - some or all raster tiles were not correctly generated.");

    CloseImage();
    if (area) raster->SetAreaID(area->GetAreaID());
    // Drawn as every feature the document is given: its class's properties from the map.
    if (doc && doc->GetPropertyMap()) raster->SetProperties(*doc->GetPropertyMap());
    platform::sys::FileStatus status;
    if (platform::sys::fileStatus(FileOfImageName(m_strFileName), status) == 0)
        raster->SetTimestamp(clsTimestamp(static_cast<std::uint32_t>(status.modified)));

    clsImageRasterNotice notice{raster, 0};
    raster->Notify(IMAGEFILE_NOTIFY_NEW_RASTER, &notice);

    std::string layer = "Rasters";
    if (options) {
        const clsNamedValue* value = options->Find("LAYER", CV_ANY);
        if (value && value->GetText() && *value->GetText()) layer = value->GetText();
    }
    const std::string criterion = "Name=" + layer;
    clsAttributeBlock block{"Layers", criterion.c_str(), 0, 0x7FFFFFFF};
    raster->Notify(IMAGEFILE_NOTIFY_ATTRIBUTES, &block);
    block.id = raster->GetID();
    raster->Notify(IMAGEFILE_NOTIFY_ATTRIBUTES, &block);

    m_Rasters.push_back(raster);
    if (listens) raster->RemoveHandler(listener.context);
    return 0;
}

bool clsImageFile::TileRegion(const clsRaster* raster, const clsRasterTile* tile, std::int32_t width,
                              std::int32_t height, ImageRegion* region, ImageOutputSize* size) const {
    const std::int64_t m = std::max<std::int32_t>(tile->GetScaleFactor(), 1);
    // What a tile covers of the image at its magnification; below 2^62, so no product with
    // a 16-bit column or row is formed before the tile is known to start inside the image.
    const std::int64_t across = std::int64_t{raster->GetTileWidth()} * m;
    const std::int64_t down = std::int64_t{raster->GetTileHeight()} * m;
    const std::int32_t column = tile->GetColumn();
    const std::int32_t row = tile->GetRow();
    // A tile from a stored document may carry any column, row and sizes: only windows inside
    // the image are asked for.
    if (across <= 0 || down <= 0 || width <= 0 || height <= 0 || column < 0 || row < 0 ||
        column > (width - 1) / across || row > (height - 1) / down)
        return false;
    const std::int64_t x = across * column;
    const std::int64_t w = std::min<std::int64_t>(across, width - x);
    std::int64_t y = height - (row + 1) * down;
    std::int64_t h = down;
    if (y < 0) {
        h += y;
        y = 0;
    }
    *region = ImageRegion{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                          static_cast<std::int32_t>(x + w), static_cast<std::int32_t>(y + h)};
    *size = ImageOutputSize{static_cast<std::int32_t>(CeilDiv(w, m)), -static_cast<std::int32_t>(CeilDiv(h, m))};
    return true;
}

std::int32_t clsImageFile::ReadInto(clsRasterTile* tile, const ImageRegion& region, const ImageOutputSize& size) {
    if (!m_pReader) return -1;
    ImagePackedDIB dib{nullptr, 0};
    const HRESULT hr = m_pReader->ReadRegion(&region, &size, &dib);
    std::vector<std::uint8_t> packed;
    if (hr == 0 && dib.bits) packed = BottomUpCopy(dib.bits, dib.size);
    CoTaskMemFree(dib.bits);
    if (hr != 0 || packed.empty()) return -1;
    if (tile->Attach(std::move(packed)) != 0) return -1;
    // An image read from the source is not yet in the tile's stream: marked, so that the cache
    // writes it before it unloads the tile, whether it was cut at import or while drawing.
    tile->SetDirty(true);
    return 0;
}

std::int32_t clsImageFile::ReadTile(clsRaster* raster, clsRasterTile* tile) {
    if (!raster || !tile || !m_pLibrary) return -1;
    ImageInfo info{};
    if (m_pLibrary->GetInfo(&info) != 0) {
        if (!OpenImage() || m_pLibrary->GetInfo(&info) != 0) return -1;
    }
    ImageRegion region;
    ImageOutputSize size;
    if (!TileRegion(raster, tile, info.field[4], info.field[5], &region, &size)) return -1;
    if (region.left < info.field[6] && region.right >= info.field[8] && region.top < info.field[7] &&
        region.bottom >= info.field[9]) {
        if (!OpenImage()) return -1;
    }
    return ReadInto(tile, region, size);
}

std::int32_t clsImageFile::ReadBoundsFile(const char* path, clsNamedValueArray* options) {
    const std::int32_t status = PrepareImage(path, options);
    if (status != 0) return status;
    return OpenImage() ? 0 : -1;
}

bool clsImageFile::LoadRegion(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (!GetImageSize(&width, &height)) return false;
    if (left < 0 || top < 0 || right <= left || bottom <= top || right > width || bottom > height) return false;
    m_Region = ImageRegion{left, top, right, bottom};
    m_bRegionLoaded = true;
    return true;
}

std::int32_t clsImageFile::CutTile(clsRaster* raster, clsRasterTile* tile) {
    if (!m_bRegionLoaded || !raster || !tile) return -1;
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (!GetImageSize(&width, &height)) return -1;
    ImageRegion region;
    ImageOutputSize size;
    if (!TileRegion(raster, tile, width, height, &region, &size)) return -1;
    return ReadInto(tile, region, size);
}
