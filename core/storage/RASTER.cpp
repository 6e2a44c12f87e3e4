/*
 * Loads, caches, writes back, places and exports the tiles of rasters. A raster owns its tiles and
 * gets its cache by notification; the cache only lists tiles that hold an image. LockTile is the
 * way to a tile's pixels: an image already in memory is used first, then the tile's stream, then a
 * cut from the source image if lazy tiling runs for that raster. A lock count above 0 keeps
 * pruning from freeing the image, so locks and unlocks must pair up. The raster sequence, the
 * lazy-tiling state and the export header are process-wide: BeginLazyTiling and EndLazyTiling
 * bracket one raster's drawing, and the header exists only while Export calls the image module.
 */
#include "core/storage/RASTER.h"

#include <algorithm>
#include <memory>

#include "core/automation/OAWRAP.h"
#include "core/exchange/MODMAN.h"
#include "core/storage/BLKFILE.h"
#include "core/storage/STGMGR.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "core/view/IMAGEIO.h"
#include "orbel/COREVAR.h"
#include "platform/sys/bytes.h"
#include "platform/sys/file.h"

namespace {

constexpr const char* SOURCE = "RASTER";
constexpr std::int32_t TILE_BUFFER_SIZE = 16384;

// Number for the next raster, taken and then incremented by the constructor. It becomes part of
// the tile stream names, so two rasters with the same number in one storage would share streams.
std::int16_t s_nRasterSequence = 0;
clsLazyTilingState s_Lazy;

// Image pixels per world unit along each axis of the raster's bounds.
struct PixelScale {
    Rectangle bounds;
    // World units covered by one image pixel: bounds 500 wide over an image of 1000 pixels give
    // 0.5. Multiplying turns pixels into world units, dividing does the reverse.
    double ux;
    double uy;
};

PixelScale ScaleOf(const clsRaster& raster) {
    PixelScale s;
    raster.GetBounds(&s.bounds);
    s.ux = s.bounds.Width() / raster.GetImageWidth();
    s.uy = s.bounds.Height() / raster.GetImageHeight();
    return s;
}

// The header block of the export under way.
const std::vector<std::uint8_t>* s_pExportHeader = nullptr;

}  // namespace

// ---- Tile ----

clsRasterTile::clsRasterTile(std::int32_t width, std::int32_t height, std::int16_t column, std::int16_t row,
                             std::int32_t scaleFactor, std::int16_t rasterNumber, std::int16_t tileIndex)
    : m_nRasterNumber(rasterNumber), m_nTileIndex(tileIndex), m_nColumn(column), m_nRow(row),
      m_nWidth(width), m_nHeight(height), m_nScaleFactor(scaleFactor) {}

clsRasterTile::~clsRasterTile() = default;

std::int32_t clsRasterTile::Attach(std::vector<std::uint8_t> packed) {
    const std::int32_t status = clsDIB::Attach(std::move(packed));
    // GetTileRect and the blank replacement images work from the tile's own size, so it has to
    // follow the image just attached.
    if (status == 0) {
        m_nWidth = GetImageWidth();
        m_nHeight = GetImageHeight();
    }
    return status;
}

bool clsRasterTile::Read(File* file) {
    const bool ok = clsDIB::Read(file);
    // After a failed read the dirty mark stays as it was.
    if (ok) m_bDirty = 0;
    return ok;
}

// Tile 12 of raster 3 is kept under Rasters\3\12.
std::string RasterTileStreamName(std::int32_t rasterNumber, std::int32_t tileIndex) {
    return "Rasters\\" + std::to_string(rasterNumber) + "\\" + std::to_string(tileIndex);
}

// Must stay the leading part of RasterTileStreamName, since DestroyRasterStreams reaches a
// raster's tiles through this name alone.
std::string RasterStreamsName(std::int32_t rasterNumber) { return "Rasters\\" + std::to_string(rasterNumber); }

// ---- Tile cache ----

clsRasterTileCache::clsRasterTileCache(clsStorageManager* manager) : m_pManager(manager) {
    m_Tiles.reserve(10);
    // Settings of 25 for CacheNormal and 5 for CacheMax give 25 and 25; without settings the sizes
    // are 10 and 40.
    m_nNormalSize = std::max<std::int32_t>(ReadProfileInt("Rasters", "CacheNormal", 10), 10);
    m_nMaximumSize = std::max<std::int32_t>(ReadProfileInt("Rasters", "CacheMax", 40), m_nNormalSize);
}

clsRasterTileCache::~clsRasterTileCache() {
    // Each true answer means that a dirty tile became clean or an entry left the list, so the loop
    // ends. Tiles still locked, or one that cannot be written, end it with entries left over.
    while (PruneRasterTileCache(PRUNE_DESTROY)) {
    }
}

void clsRasterTileCache::AddTile(clsRasterTile* tile) {
    // A tile listed twice would outlive its raster's removal in the second entry.
    RemoveTile(tile);
    m_Tiles.insert(m_Tiles.begin(), tile);
    // The maximum is never below the normal size, so PRUNE_AUTO comes down to unloading here. One
    // call handles one tile, starting at the far end from the tile just added.
    if (static_cast<std::int32_t>(m_Tiles.size()) > m_nMaximumSize) PruneRasterTileCache(PRUNE_AUTO);
}

void clsRasterTileCache::RemoveTile(clsRasterTile* tile) {
    auto it = std::find(m_Tiles.begin(), m_Tiles.end(), tile);
    if (it != m_Tiles.end()) m_Tiles.erase(it);
}

bool clsRasterTileCache::GetRasterTileImageData(clsRaster* raster, clsRasterTile* tile) {
    if (!tile) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError(SOURCE, 102, CORE_ERROR, "GetRasterTileImageData: tile==NULL!");
        return false;
    }
    // The move to the front is what keeps the list in order of use. RemoveTile ignores a tile that
    // is not listed, so one that got its image by another way enters the list here.
    if (tile->HasImage()) {
        RemoveTile(tile);
        m_Tiles.insert(m_Tiles.begin(), tile);
        return true;
    }
    bool failed = false;
    std::unique_ptr<File> stream;
    if (m_pManager)
        stream = m_pManager->OpenStreamForRead(RasterTileStreamName(tile->GetRasterNumber(), tile->GetTileIndex()));
    // Once a stream exists it settles the answer: a failed read does not fall back to the lazy
    // image.
    if (stream) {
        bool ok = false;
        try {
            clsStreamBlockFile file(stream.get(), TILE_BUFFER_SIZE);
            ok = tile->Read(&file);
            file.Close();
            stream->Close();
        } catch (const platform::sys::FileException&) {
            ok = false;
        }
        // Clean even after a failed read, so that pruning does not write the blank image over the
        // stored stream.
        tile->SetDirty(false);
        // A tile whose stream could not be read is drawn blank rather than with no image.
        if (!ok) {
            tile->Free();
            tile->Create(tile->GetWidth(), tile->GetHeight(), 1, nullptr, nullptr);
        }
        return ok;
    }
    // activeRaster is -1 outside a lazy run. Numbers are compared, not pointers, because the tile
    // knows its raster only by number.
    if (tile->GetRasterNumber() != s_Lazy.activeRaster) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError(SOURCE, 133, CORE_ERROR, "Raster tile not found in storages, no lazy tiling image available.");
        failed = true;
    }
    // The source image is opened and its window loaded for the first tile that needs it; later
    // tiles of the same run are cut from that window.
    if (!failed && !s_Lazy.image) {
        auto image = std::make_unique<clsImageFile>();
        const bool bound = image->CreateLibraryObject();
        if (!bound) {
            image.reset();
            // The file and line shown are fixed, not this source's: users know the report by them.
            CoreError(SOURCE, 141, CORE_ERROR, "LazyTile init failed\n");
            failed = true;
        } else if (raster) {
            clsNamedValueArray options;
            clsVariant bounds(CV_RECTANGLE);
            raster->GetBounds(&bounds.Value.Rect);
            options.SetValue(clsNamedValue("BOUNDS", bounds));
            if (image->ReadBoundsFile(raster->GetImagePath().c_str(), &options) != 0) {
                // The file and line shown are fixed, not this source's: users know the report by them.
                CoreError(SOURCE, 149, CORE_ERROR, "Lazy tile open failed\n");
            } else {
                std::int32_t width = 0;
                std::int32_t height = 0;
                image->GetImageSize(&width, &height);
                // The window counts rows from the bottom; the image from the top.
                if (!image->LoadRegion(s_Lazy.left, height - s_Lazy.upper, s_Lazy.right, height - s_Lazy.lower)) {
                    // The file and line shown are fixed, not this source's: users know the report by them.
                    CoreError(SOURCE, 156, CORE_ERROR, "Lazy tile load failed\n");
                    failed = true;
                }
            }
        }
        if (!bound)
            // The file and line shown are fixed, not this source's: users know the report by them.
            CoreError(SOURCE, 162, CORE_ERROR, "Raster tile not found in storages, cannot open\noriginal image %s",
                      raster ? raster->GetImagePath().c_str() : "");
        // Without a library object this stores null, so the next tile tries to open the image
        // again.
        s_Lazy.image = image.release();
    }
    if (!failed && s_Lazy.image) {
        if (s_Lazy.image->CutTile(s_Lazy.raster, tile) != 0) {
            // The file and line shown are fixed, not this source's: users know the report by them.
            CoreError(SOURCE, 168, CORE_ERROR,
                      "Raster tile not found in storages, cannot create\ntile from original image %s",
                      s_Lazy.image->GetPath().c_str());
            failed = true;
        }
    }
    // The tile keeps its size but gets a blank image, so the caller still has something to draw
    // although the answer is false.
    if (failed) tile->Create(tile->GetWidth(), tile->GetHeight(), 1, nullptr, nullptr);
    return !failed;
}

bool clsRasterTileCache::PruneRasterTileCache(std::int32_t mode) {
    // With a normal size of 10, eleven listed tiles lead to unloading and ten only to writing.
    if (mode == PRUNE_AUTO)
        mode = static_cast<std::int32_t>(m_Tiles.size()) > m_nNormalSize ? PRUNE_UNLOAD : PRUNE_WRITE;
    const bool unload = mode == PRUNE_UNLOAD || mode == PRUNE_DESTROY;
    // Runs from the least recently used end and returns after the first tile it could do something
    // for.
    for (std::size_t i = m_Tiles.size(); i-- > 0;) {
        clsRasterTile* tile = m_Tiles[i];
        bool handled = false;
        // Dirty tiles are written in every mode, locked ones too; a lock only prevents the
        // unloading below.
        if (tile->IsDirty() && m_pManager) {
            std::unique_ptr<File> stream =
                m_pManager->CreateStream(RasterTileStreamName(tile->GetRasterNumber(), tile->GetTileIndex()));
            bool written = false;
            if (stream) {
                try {
                    clsStreamBlockFile file(stream.get(), TILE_BUFFER_SIZE);
                    written = tile->Write(&file);
                    // Flush and both closes stay inside the try, so an error that shows up only
                    // then still counts as a failed write and the tile remains dirty.
                    file.Flush();
                    file.Close();
                    stream->Close();
                } catch (const platform::sys::FileException&) {
                    written = false;
                }
            }
            if (!written) {
                // The file and line shown are fixed, not this source's: users know the report by them.
                CoreError(SOURCE, 201, CORE_ERROR, "PruneRasterTileCache: cant write tile");
                // Stops rather than going on to the next tile; callers that loop on a true answer
                // would otherwise meet the same tile again and again.
                return false;
            }
            tile->SetDirty(false);
            handled = true;
        }
        if (unload && tile->GetLockCount() == 0) {
            // Frees the image only. The tile object belongs to its raster and can be loaded again
            // by a later LockTile.
            tile->Free();
            m_Tiles.erase(m_Tiles.begin() + static_cast<std::ptrdiff_t>(i));
            handled = true;
        }
        if (handled) return true;
    }
    return false;
}

bool clsRasterTileCache::DestroyRasterStreams(clsRaster* raster) {
    if (!m_pManager || !raster) return false;
    // The name covers the raster's whole storage, so its tiles need not be walked.
    m_pManager->DestroyStream(RasterStreamsName(raster->GetRasterNumber()));
    return true;
}

// ---- Raster ----

namespace {

// Raster corners are kept to the micro-unit.
std::vector<clsDPoint> AtPrecisionZero(std::int32_t count, const clsDPoint* points) {
    std::vector<clsDPoint> out;
    // A null array gives an empty result, matching the count of 0 the constructor then passes on.
    for (std::int32_t i = 0; points && i < count; ++i) {
        out.push_back(points[i]);
        out.back().SetPrecision(0);
    }
    return out;
}

}  // namespace

// The temporary vector lives until the clsFeature constructor returns, which keeps the pointer
// from data() valid during that call.
clsRaster::clsRaster(std::int32_t id, std::int32_t count, const clsDPoint* points, const std::string& imagePath)
    : clsFeature(id, points ? count : 0, AtPrecisionZero(count, points).data(), false), m_strImagePath(imagePath), m_nRasterNumber(s_nRasterSequence++) {}

clsRaster::~clsRaster() {
    // The tiles are ours whether or not a cache still lists them.
    clsRasterTileCache* cache = m_Tiles.empty() ? nullptr : GetTileCache();
    for (clsRasterTile* tile : m_Tiles) {
        // The cache holds plain pointers, so the entry has to go before the tile is deleted. A
        // raster without tiles skips the lookup, which could otherwise report a missing cache.
        if (cache) cache->RemoveTile(tile);
        delete tile;
    }
    // s_Lazy would otherwise keep pointing at this raster, and the next cut would use it.
    if (s_Lazy.raster == this) EndLazyTiling();
}

clsWrapperBase* clsRaster::CreateWrapper() { return NewMapRasterWrapper(); }

clsWrapperPool* clsRaster::GetWrapperPool() { return GetRasterWrapperPool(); }

std::int32_t clsRaster::GetClassID() const { return CLASSID_RASTER; }

bool clsRaster::IsKindOf(std::int32_t classID) const {
    return classID == CLASSID_RASTER || clsFeature::IsKindOf(classID);
}

std::int16_t clsRaster::GetRasterSequence() { return s_nRasterSequence; }
void clsRaster::SetRasterSequence(std::int16_t next) { s_nRasterSequence = next; }

clsRasterTileCache* clsRaster::GetTileCache() {
    if (!m_pTileCache) {
        // The data set answers by filling in the field. While it stays null, each call asks, and
        // reports, again.
        Notify(NOTIFY_RASTER_GET_TILE_CACHE, &m_pTileCache);
        // The file and line shown are fixed, not this source's: users know the report by them.
        if (!m_pTileCache) CoreError(SOURCE, 268, CORE_ERROR, "Raster unable to get raster tile cache");
    }
    return m_pTileCache;
}

void clsRaster::AddTile(clsRasterTile* tile) {
    if (!tile) return;
    // Takes ownership: the destructor deletes each entry, so a tile may be added only once.
    // Without an image it joins no cache yet.
    m_Tiles.push_back(tile);
    if (tile->HasImage()) {
        if (clsRasterTileCache* cache = GetTileCache()) cache->AddTile(tile);
    }
}

bool clsRaster::LockTile(clsRasterTile* tile) {
    if (!tile) return false;
    // Someone already holds the tile, and pruning leaves locked tiles loaded, so the image is
    // there.
    if (tile->IncrementLock() > 1) return true;
    clsRasterTileCache* cache = GetTileCache();
    if (cache && cache->GetRasterTileImageData(this, tile)) return true;
    tile->Create(tile->GetWidth(), tile->GetHeight(), 1, nullptr, nullptr);
    // Takes back the count from above: 0 goes to 1, loading fails, and it is 0 again. After a
    // false answer the caller must not unlock.
    tile->DecrementLock();
    return false;
}

bool clsRaster::UnlockTile(clsRasterTile* tile) {
    if (!tile) return false;
    // The image stays in memory at 0; freeing it is left to pruning, which asks for a count of
    // exactly 0.
    return tile->DecrementLock() > 0;
}

Rectangle clsRaster::GetTileRect(const clsRasterTile* tile) const {
    const PixelScale s = ScaleOf(*this);
    const double sx = tile->GetScaleFactor() * s.ux;
    const double sy = tile->GetScaleFactor() * s.uy;
    // Columns and rows step by the full tile size, while the tile's own size gives its extent, as
    // edge tiles may be smaller. With 0.5 units per pixel, factor 2 and 256-pixel tiles, column 3
    // starts 768 units from the left edge; a tile 232 pixels wide there ends at 1000. Row 0 lies
    // at the bottom.
    const double tw = m_nTileWidth * sx;
    const double th = m_nTileHeight * sy;
    Rectangle rect(s.bounds.MinX() + tile->GetColumn() * tw, s.bounds.MinY() + tile->GetRow() * th,
                   tile->GetWidth() * sx, tile->GetHeight() * sy);
    // Rounding can push an edge tile past the raster: 2001 pixels at factor 2, kept as 1001, would
    // cover 2002.
    rect.Intersect(s.bounds);
    return rect;
}

bool clsRaster::BeginLazyTiling(const Rectangle& region) {
    // Refuses any second run, even for the same raster, until EndLazyTiling has reset the state.
    if (s_Lazy.activeRaster != -1) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError(SOURCE, 310, CORE_ERROR, "Lazy tiling not available - can't access raster tile image data");
        return false;
    }
    s_Lazy.activeRaster = m_nRasterNumber;
    const PixelScale s = ScaleOf(*this);
    // Truncated toward zero; the casts go through 64 bits so that a far-off region cannot
    // overflow.
    auto trunc = [](double v) {
        // A NaN, such as 0/0 from bounds without width, passes through clamp unchanged, and
        // casting it to an integer is undefined.
        if (!(v == v)) return std::int64_t{0};
        return static_cast<std::int64_t>(std::clamp(v, -1e15, 1e15));
    };
    const std::int64_t x = trunc((region.MinX() - s.bounds.MinX()) / s.ux);
    const std::int64_t y = trunc((region.MinY() - s.bounds.MinY()) / s.uy);
    const std::int64_t w = trunc(region.Width() / s.ux);
    const std::int64_t h = trunc(region.Height() / s.uy);
    // Adds a margin of about 10 pixels per side and keeps the window inside the image. In an image
    // 1000 wide, x 100 and w 50 give left 90 and right 170; x 4 gives left 0.
    s_Lazy.left = static_cast<std::int32_t>(x - 10 > 0 ? x - 10 : 0);
    s_Lazy.lower = static_cast<std::int32_t>(y - 10 > 0 ? y - 10 : 0);
    s_Lazy.right = static_cast<std::int32_t>(x + w + 20 < m_nImageWidth ? x + w + 20 : m_nImageWidth);
    s_Lazy.upper = static_cast<std::int32_t>(y + h + 20 < m_nImageHeight ? y + h + 20 : m_nImageHeight);
    s_Lazy.image = nullptr;
    s_Lazy.raster = this;
    return true;
}

void clsRaster::EndLazyTiling() {
    // Deleting null does nothing, so the call is harmless when no run is active or no tile needed
    // the image.
    delete s_Lazy.image;
    s_Lazy.image = nullptr;
    s_Lazy.activeRaster = -1;
    s_Lazy.raster = nullptr;
}

const clsLazyTilingState& GetLazyTilingState() { return s_Lazy; }

const std::vector<std::uint8_t>* GetRasterExportHeader() { return s_pExportHeader; }

bool clsRaster::DestroyTileStreams() {
    clsRasterTileCache* cache = GetTileCache();
    return cache ? cache->DestroyRasterStreams(this) : false;
}

std::int32_t clsRaster::Export(const std::string& fileName) {
    if (m_Tiles.empty()) return RASTER_NO_TILES;
    std::int32_t status = 0;
    clsRasterTile* first = m_Tiles.front();
    // The bit depth and colour table are read from the first tile, so its image must be in memory
    // until the export is over.
    const bool locked = LockTile(first);
    if (!locked) {
        status = -1;
    } else {
        const std::int32_t bits = first->GetBitCount();
        if (bits != 1 && bits != 8 && bits != 24) status = -1;
    }
    clsModuleManager* manager = status == 0 ? GetModuleManager() : nullptr;
    if (!manager) status = -1;
    IImageExport* exporter = nullptr;
    if (status == 0) {
        clsModule* module = nullptr;
        // Each FindModule call goes on from the module found before, until one offers the
        // interface or none is left.
        while (!exporter && manager->FindModule("Image", &module)) {
            if (FAILED(module->CreateInstance(IID_IImageExport, reinterpret_cast<void**>(&exporter))))
                exporter = nullptr;
        }
        if (!exporter) status = -1;
    }
    std::vector<std::uint8_t> header;
    if (status == 0) {
        const std::int32_t colours = clsDIB::ColoursFor(first->GetBitCount());
        // Four bytes per colour follow the header, so 256 colours add 1024 bytes. Fields not set
        // below stay 0.
        header.assign(DIB_HEADER_SIZE + 4u * static_cast<std::uint32_t>(colours), 0);
        platform::sys::putLE32(&header[0], DIB_HEADER_SIZE);
        // The full 32-bit size: images past 65535 pixels keep their width and height.
        platform::sys::putLE32(&header[4], static_cast<std::uint32_t>(m_nImageWidth));
        platform::sys::putLE32(&header[8], static_cast<std::uint32_t>(m_nImageHeight));
        platform::sys::putLE16(&header[12], 1);
        platform::sys::putLE16(&header[14], static_cast<std::uint16_t>(first->GetBitCount()));
        if (colours > 0 && first->GetColourTable())
            std::copy_n(first->GetColourTable(), 4 * colours, header.begin() + DIB_HEADER_SIZE);
        // Points at a local vector. The module fetches it through GetRasterExportHeader during the
        // call below, and it is cleared before the vector goes.
        s_pExportHeader = &header;
        if (FAILED(exporter->Export(fileName.c_str(), this))) status = -1;
    }
    // Reached on failure as well as success: earlier errors only set the status, so the exporter
    // and the tile lock are given back on every path.
    if (exporter) exporter->Release();
    s_pExportHeader = nullptr;
    if (locked) UnlockTile(first);
    return status;
}
