// Raster objects: an image placed on the map, held as a grid of tiles at one or more scale
// levels. Each tile is a bitmap stored in a stream of its own ("Rasters\<raster>\<tile>")
// of the raster data set's storage manager; a tile cache, one per raster data set, keeps
// the loaded tiles most recently used first, writes changed ones back and unloads the least
// recently used beyond its limit. A tile without a stream can be cut from the raster's
// source image while the raster is drawn (lazy tiling).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/export.h"
#include "core/objects/FEATURE.h"
#include "core/view/DIB.h"
#include "orbel/DRECT.h"

class clsImageFile;
class clsRaster;
class clsStorageManager;

// Notification by which a raster asks its data set for the tile cache; the parameter is
// the address of the raster's cache field (a clsRasterTileCache**).
inline constexpr std::int32_t NOTIFY_RASTER_GET_TILE_CACHE = 0x840001;
// The end-of-list status, answered by Export for a raster without tiles.
inline constexpr std::int32_t RASTER_NO_TILES = -4;

class ORBEL_API clsRasterTile : public clsDIB {
public:
    clsRasterTile(std::int32_t width, std::int32_t height, std::int16_t column, std::int16_t row,
                  std::int32_t scaleFactor, std::int16_t rasterNumber, std::int16_t tileIndex);
    ~clsRasterTile() override;

    // The bitmap's Attach; on success the tile takes the image header's size.
    std::int32_t Attach(std::vector<std::uint8_t> packed) override;
    // The bitmap's Read; on success the tile is clean.
    bool Read(File* file) override;

    std::int16_t GetRasterNumber() const { return m_nRasterNumber; }
    std::int16_t GetTileIndex() const { return m_nTileIndex; }
    std::int16_t GetColumn() const { return m_nColumn; }
    std::int16_t GetRow() const { return m_nRow; }
    std::int32_t GetWidth() const { return m_nWidth; }
    std::int32_t GetHeight() const { return m_nHeight; }
    std::int32_t GetScaleFactor() const { return m_nScaleFactor; }
    bool IsDirty() const { return m_bDirty != 0; }
    void SetDirty(bool dirty) { m_bDirty = dirty ? 1 : 0; }
    std::int32_t GetLockCount() const { return m_nLockCount; }
    std::int32_t IncrementLock() { return ++m_nLockCount; }
    std::int32_t DecrementLock() { return --m_nLockCount; }

private:
    std::int32_t m_nLockCount = 0;
    std::int16_t m_nRasterNumber;
    std::int16_t m_nTileIndex;
    std::int16_t m_nColumn;
    std::int16_t m_nRow;
    std::int32_t m_nWidth;
    std::int32_t m_nHeight;
    std::int32_t m_nScaleFactor;
    std::uint8_t m_bDirty = 0;
};

// The stream name of a tile, and of the storage that holds a raster's tiles.
ORBEL_API std::string RasterTileStreamName(std::int32_t rasterNumber, std::int32_t tileIndex);
ORBEL_API std::string RasterStreamsName(std::int32_t rasterNumber);

class ORBEL_API clsRasterTileCache {
public:
    // Pruning modes.
    static constexpr std::int32_t PRUNE_WRITE = 0;
    static constexpr std::int32_t PRUNE_UNLOAD = 1;
    static constexpr std::int32_t PRUNE_AUTO = 2;      // unload above the normal size, else write
    static constexpr std::int32_t PRUNE_DESTROY = 3;

    // Reads "CacheNormal" (at least 10) and "CacheMax" (at least the normal size) of section
    // "Rasters" once. The manager may be none: dirty tiles are then dropped unwritten.
    explicit clsRasterTileCache(clsStorageManager* manager);
    // Writes and unloads until nothing is left to do; the tiles stay with their rasters.
    virtual ~clsRasterTileCache();
    clsRasterTileCache(const clsRasterTileCache&) = delete;
    clsRasterTileCache& operator=(const clsRasterTileCache&) = delete;

    void AddTile(clsRasterTile* tile);
    void RemoveTile(clsRasterTile* tile);
    // Makes sure the tile holds an image: from the cache, its stream or the lazy image.
    // False when none of them gave it; the tile then holds a blank one-bit image.
    bool GetRasterTileImageData(clsRaster* raster, clsRasterTile* tile);
    // Writes or unloads one tile, the least recently used first; false when nothing was
    // left to do or a stream could not be made.
    bool PruneRasterTileCache(std::int32_t mode);
    bool DestroyRasterStreams(clsRaster* raster);

    std::int32_t GetNormalSize() const { return m_nNormalSize; }
    std::int32_t GetMaximumSize() const { return m_nMaximumSize; }
    clsStorageManager* GetStorageManager() const { return m_pManager; }
    // Most recently used first.
    const std::vector<clsRasterTile*>& GetTiles() const { return m_Tiles; }

private:
    std::vector<clsRasterTile*> m_Tiles;
    std::int32_t m_nNormalSize;
    std::int32_t m_nMaximumSize;
    clsStorageManager* m_pManager;
};

class ORBEL_API clsRaster : public clsFeature {
public:
    clsRaster(std::int32_t id, std::int32_t count, const clsDPoint* points, const std::string& imagePath);
    ~clsRaster() override;

    clsWrapperBase* CreateWrapper() override;
    clsWrapperPool* GetWrapperPool() override;
    std::int32_t GetClassID() const override;
    bool IsKindOf(std::int32_t classID) const override;

    // The remembered cache, else the one the data set answers; reported when none.
    clsRasterTileCache* GetTileCache();
    void AddTile(clsRasterTile* tile);
    // LockTile answers whether the tile holds its image; a failed lock leaves the count as
    // it was. UnlockTile answers true while the count stays above 0.
    bool LockTile(clsRasterTile* tile);
    bool UnlockTile(clsRasterTile* tile);
    Rectangle GetTileRect(const clsRasterTile* tile) const;
    // The window of the source image around the region about to be drawn; one raster at a
    // time.
    bool BeginLazyTiling(const Rectangle& region);
    static void EndLazyTiling();
    bool DestroyTileStreams();
    // Through the first module of category "Image" that offers the export interface: 0,
    // RASTER_NO_TILES without tiles, -1 otherwise (a first tile of 4 bits per pixel, no
    // module, a failed export).
    std::int32_t Export(const std::string& fileName);

    std::string GetImagePath() const { return m_strImagePath; }
    std::int16_t GetRasterNumber() const { return m_nRasterNumber; }
    void SetRasterNumber(std::int16_t number) { m_nRasterNumber = number; }
    void SetImageSize(std::int32_t width, std::int32_t height) { m_nImageWidth = width; m_nImageHeight = height; }
    std::int32_t GetImageWidth() const { return m_nImageWidth; }
    std::int32_t GetImageHeight() const { return m_nImageHeight; }
    void SetTileSize(std::int32_t width, std::int32_t height) { m_nTileWidth = width; m_nTileHeight = height; }
    std::int32_t GetTileWidth() const { return m_nTileWidth; }
    std::int32_t GetTileHeight() const { return m_nTileHeight; }
    void SetColourOption(std::int32_t option) { m_nColourOption = option; }
    std::int32_t GetColourOption() const { return m_nColourOption; }
    std::vector<std::int32_t>& GetScaleList() { return m_ScaleList; }
    const std::vector<clsRasterTile*>& GetTileList() const { return m_Tiles; }

    // The process-wide raster sequence: the number the next raster takes.
    static std::int16_t GetRasterSequence();
    static void SetRasterSequence(std::int16_t next);

private:
    std::string m_strImagePath;
    clsRasterTileCache* m_pTileCache = nullptr;
    std::int16_t m_nRasterNumber;
    std::vector<clsRasterTile*> m_Tiles;
    std::vector<std::int32_t> m_ScaleList;
    std::int32_t m_nImageWidth = 0;
    std::int32_t m_nImageHeight = 0;
    std::int32_t m_nTileWidth = 0;
    std::int32_t m_nTileHeight = 0;
    std::int32_t m_nColourOption = -1;
};

// The lazy-tiling state, process-wide.
struct clsLazyTilingState {
    std::int32_t activeRaster = -1;
    clsRaster* raster = nullptr;
    std::int32_t left = 0;
    std::int32_t upper = 0;
    std::int32_t right = 0;
    std::int32_t lower = 0;
    // The source image, made at the first tile that needs it; owned until EndLazyTiling.
    clsImageFile* image = nullptr;
};
ORBEL_API const clsLazyTilingState& GetLazyTilingState();

// The bitmap information header (and colour table) that the running export hands to the
// image module; null while no export runs.
ORBEL_API const std::vector<std::uint8_t>* GetRasterExportHeader();
