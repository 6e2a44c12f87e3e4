// Raster datasets: datasets that hold raster objects instead of vector features. The base
// keeps the rasters of one data source in a plain feature list with the data source record
// and the tile cache. The native raster dataset (data sources of type DSTYPE_NATIVE_RASTER)
// keeps its areas, rasters and tiles inside the document, under a sub-storage named by the
// connection string ("FtrState": the area list, then the rasters). The demand raster dataset
// (DSTYPE_DEMAND_RASTER) shows one image file as one area and imports it on first use, its
// tiles cut from the image as they are drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/export.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/DATASET.h"
#include "orbel/BASEKITS_LIST.h"

class clsFeatureList;
class clsRasterTileCache;
class clsStorageManager;

// The stream a native raster dataset's Flush writes and its Reconnect reads.
inline constexpr const char* RASTER_STATE_STREAM = "FtrState";

// Owns its raster list (and the rasters with it) while connected, its data source record
// (kept across Disconnect) and its tile cache. The feature operations answer
// DS_NOT_SUPPORTED (none for FindFeature) while it is not connected.
class ORBEL_API clsRasterDataset : public clsDataset {
public:
    explicit clsRasterDataset(std::uint32_t id = DATASET_ALLOCATE_ID);
    ~clsRasterDataset() override;

    Rectangle GetBounds() override;
    std::int32_t GetFeatureCount(std::int32_t areaID) override;
    clsDrawnObject* FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override;
    std::int32_t ForEachFeature(DatasetFeatureFunc callback, void* context, const Rectangle& region,
                                std::int16_t mode) override;
    std::int32_t RunQuery(clsQuery* query, std::int16_t flags) override;
    std::int32_t AddFeature(clsDrawnObject* feature) override;
    std::int32_t AddFeatures(clsFeatureList* features) override;
    std::int32_t RemoveFeature(clsDrawnObject* feature) override;
    std::int32_t RemoveFeatureByID(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override;
    std::int32_t RemoveFeatures(clsFeatureList* features) override;

    const char* GetTypeName() const override;
    std::uint32_t GetTypeID() const override;
    bool IsKindOf(std::uint32_t typeID) const override;
    clsDatasource* GetNextDatasource(clsDatasource* source) override;
    clsDatasource* GetDatasource(std::uint16_t sourceID) override;
    // Keeps the record (deleting the one kept before when it is another) and makes a new,
    // empty raster list; 0. The derived classes call it for their own connection.
    std::int32_t Connect(clsDatasource* source) override;
    std::int32_t ReleaseDatasource(clsDatasource* source) override;
    std::int32_t DisconnectSource(std::uint16_t sourceID) override;
    std::int32_t Disconnect() override;
    std::int32_t ReconnectSource(std::uint16_t sourceID) override;
    std::int32_t Reconnect() override;
    std::int32_t SaveStateTo(clsBlockFile* file) override;
    std::int32_t LoadStateFrom(clsBlockFile* file) override;
    std::int32_t GetConnectionStatus() override;
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) override;

    clsFeatureList* GetRasters() const { return m_pRasters.get(); }
    clsDatasource* GetRecord() const { return m_pDatasource.get(); }
    clsRasterTileCache* GetTileCache() const { return m_pTileCache.get(); }

protected:
    // Deletes the cache held before.
    void SetTileCache(clsRasterTileCache* cache);
    // Writes and unloads what the cache still lists, then deletes it.
    void DeleteTileCache();
    // Deletes the raster list and its rasters (each taking its tiles out of the cache first);
    // the dataset is then not connected.
    void DropRasters();
    // The first half of taking an import's list: false, with nothing changed, unless every
    // object is a raster. Otherwise the area (unless it is the system area) takes the next
    // feature ID after the largest one and feature bounds that cover the rasters (and sheet
    // bounds when it has none), and the document's system area grows to cover them too.
    static bool AdmitImportedRasters(const clsList* created, clsArea* area);

private:
    std::unique_ptr<clsFeatureList> m_pRasters;
    std::unique_ptr<clsDatasource> m_pDatasource;
    std::unique_ptr<clsRasterTileCache> m_pTileCache;
};

// ---- Native raster dataset ----

// Walks the dataset's areas, all of them or those whose sheet bounds meet the rectangle.
class ORBEL_API clsNativeRasterCursor : public clsAreaListCursor {
public:
    using clsAreaListCursor::clsAreaListCursor;
};

// Rasters, areas and tiles of a data source of type DSTYPE_NATIVE_RASTER, kept in the document
// under the sub-storage its connection string names. Owns its storage manager and its areas
// (one reference each) while connected. Connect starts empty; Reconnect reads back the areas
// and rasters of the last Flush.
class ORBEL_API clsNativeRaster : public clsRasterDataset {
public:
    explicit clsNativeRaster(std::uint32_t id = DATASET_ALLOCATE_ID);
    ~clsNativeRaster() override;

    const char* GetTypeName() const override;
    std::uint32_t GetTypeID() const override;
    bool IsKindOf(std::uint32_t typeID) const override;
    clsDatasetCursor* NewAreaCursor(const Rectangle* rect) override;
    clsArea* GetNextArea(clsArea* area) override;
    std::int32_t GetAreaCount() override;
    clsArea* GetArea(std::int32_t areaID) override;
    std::int32_t CreateArea(const char* name, std::uint16_t sourceID, std::uint16_t areaNumber,
                            std::int32_t* areaID) override;
    std::int32_t EmptyArea(std::int32_t areaID) override;
    std::int32_t UnloadArea(std::int32_t areaID) override;
    bool CanImport(const char* extension, std::uint16_t sourceID) override;
    std::int32_t ImportFile(const char* path, std::uint16_t sourceID, std::uint16_t areaNumber,
                            clsNamedValueArray* options, std::int32_t* areaID) override;
    // Takes every raster of the list (removing each one taken from the list); a list holding
    // anything but rasters is refused whole (-1), left to the caller.
    std::int32_t AddImportedFeatures(clsList* created, clsArea* area) override;
    std::int32_t CanConnect(clsDatasource* source) override;
    // The dataset owns the record once it answered 0 (until ReleaseDatasource); a refused
    // record stays the caller's.
    std::int32_t Connect(clsDatasource* source) override;
    // Writes the dirty tiles first, then drops rasters, areas, cache and storage manager.
    std::int32_t Disconnect() override;
    std::int32_t Reconnect() override;
    std::int32_t Flush() override;
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) override;

    bool HasArea(std::int32_t areaID) { return GetArea(areaID) != nullptr; }
    clsStorageManager* GetStorageManager() const { return m_pStorage.get(); }

    // 0 for a record of type DSTYPE_NATIVE_RASTER, else DS_WRONG_SOURCE.
    static std::int32_t AcceptsDatasource(clsDatasource* source);
    // Builds the connection (record kept, raster list, storage manager, cache, area list)
    // without announcing it.
    std::int32_t ConnectStorage(clsDatasource* source);
    // The number asked for while still free; ANY_AREA_NUMBER takes the lowest free one.
    // ANY_AREA_NUMBER when neither could be had.
    std::uint16_t AllocateAreaNumber(std::uint16_t number);

private:
    // Drops areas (each announced as dropped), cache and storage manager.
    void DropConnection(bool announce);

    std::unique_ptr<clsStorageManager> m_pStorage;
    std::unique_ptr<clsList> m_pAreas;
};

// ---- Demand raster dataset ----

class clsDemandRaster;

// Hands out the dataset's one area once, then AREA_CURSOR_END.
class ORBEL_API clsDemandRasterCursor : public clsDatasetCursor {
public:
    explicit clsDemandRasterCursor(clsDemandRaster* owner);
    ~clsDemandRasterCursor() override;

    std::int32_t Next(clsArea** area) override;

private:
    bool m_bDone = false;
};

// One image file (a data source of type DSTYPE_DEMAND_RASTER) shown as one area. Connecting
// reads nothing: the image is imported, its tiles cut lazily and never stored, at the first
// look-up, query, walk or edit that needs it. A failed import leaves it not loaded, so the
// next use tries again; Disconnect forgets the import, so a reconnected dataset imports
// afresh. Keeps nothing in the document (Flush answers 0).
class ORBEL_API clsDemandRaster : public clsRasterDataset {
public:
    explicit clsDemandRaster(std::uint32_t id = DATASET_ALLOCATE_ID);
    ~clsDemandRaster() override;

    Rectangle GetBounds() override;
    // -1 while not loaded (nothing is loaded to answer).
    std::int32_t GetFeatureCount(std::int32_t areaID) override;
    clsDrawnObject* FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override;
    // Never loads: none while not loaded.
    clsDrawnObject* FindFeatureResident(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override;
    std::int32_t ForEachFeature(DatasetFeatureFunc callback, void* context, const Rectangle& region,
                                std::int16_t mode) override;
    // Not loaded: a query that refuses the data source loads nothing; otherwise the load
    // offers each raster to the query as it is made.
    std::int32_t RunQuery(clsQuery* query, std::int16_t flags) override;
    std::int32_t AddFeature(clsDrawnObject* feature) override;
    std::int32_t AddFeatures(clsFeatureList* features) override;
    std::int32_t RemoveFeature(clsDrawnObject* feature) override;
    std::int32_t RemoveFeatureByID(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override;
    std::int32_t RemoveFeatures(clsFeatureList* features) override;

    const char* GetTypeName() const override;
    std::uint32_t GetTypeID() const override;
    bool IsKindOf(std::uint32_t typeID) const override;
    // The rectangle is not used: there is one area.
    clsDatasetCursor* NewAreaCursor(const Rectangle* rect) override;
    clsArea* GetNextArea(clsArea* area) override;
    std::int32_t GetAreaCount() override;
    clsArea* GetArea(std::int32_t areaID) override;
    // Takes every raster of the list (removing each one taken from the list), unannounced; a
    // list holding anything but rasters is refused whole (-1), left to the caller.
    std::int32_t AddImportedFeatures(clsList* created, clsArea* area) override;
    std::int32_t CanConnect(clsDatasource* source) override;
    // Connects with what ParseConnection gives; the dataset owns the record once it answered
    // 0 (until ReleaseDatasource); a refused record stays the caller's.
    std::int32_t Connect(clsDatasource* source) override;
    std::int32_t Disconnect() override;
    // Connects again with the kept record.
    std::int32_t Reconnect() override;
    std::int32_t Flush() override;
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) override;

    bool HasArea(std::int32_t areaID) const;
    bool IsLoaded() const { return m_bLoaded; }
    const std::string& GetImagePath() const { return m_strImagePath; }
    const clsPropertyList& GetDisplayProperties() const { return m_DisplayProperties; }

    // 0 for a record of type DSTYPE_DEMAND_RASTER, else DS_WRONG_SOURCE.
    static std::int32_t AcceptsDatasource(const clsDatasource* source);
    // The image, its sheet bounds and its area number from the connection string: either a
    // path (in double quotes when it holds blanks) and origin x, origin y, width and height
    // in thousands of micro-units (area number UNASSIGNED_AREA_ID: the record's lowest free
    // one), or a DLD catalogue and an entity name (none: its first DLD entity), giving that
    // entity's first tile. 0, or DS_WRONG_SOURCE.
    static std::int32_t ParseConnection(const clsDatasource* source, std::string* path, Rectangle* rect,
                                        std::int32_t* areaNumber);
    // Imports the image on first need; refreshes the last-use time. 0, or the import's
    // status (the dataset then stays not loaded); DS_NOT_SUPPORTED without an area.
    std::int32_t EnsureLoaded();

private:
    // Undoes a connection that failed after the base took the record (which goes back to
    // the caller unless it was the kept one).
    void AbandonConnection(clsDatasource* source, bool wasKept);
    void ReleaseArea();

    clsArea* m_pArea = nullptr;
    bool m_bAreaOwned = false;
    std::string m_strImagePath;
    clsQuery* m_pWaitingQuery = nullptr;
    bool m_bWaitingStopped = false;
    bool m_bLoaded = false;
    bool m_bLoading = false;
    clsPropertyList m_DisplayProperties;
};
