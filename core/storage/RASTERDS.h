// Raster datasets: datasets that hold raster objects instead of vector features. The base
// keeps the rasters of one data source in a plain feature list with the data source record
// and the tile cache. The native raster dataset (data sources of type 2) keeps its areas,
// rasters and tiles inside the document, under a sub-storage named by the connection string
// ("FtrState": the area list, then the rasters). The demand raster dataset (type 6) shows one
// image file as one area and imports it on first use, its tiles cut from the image as they
// are drawn.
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

    clsFeatureList* GetRasters() const { return m_pRasters; }
    clsDatasource* GetRecord() const { return m_pDatasource; }
    clsRasterTileCache* GetTileCache() const { return m_pTileCache; }

protected:
    void SetTileCache(clsRasterTileCache* cache);
    void DeleteTileCache();

private:
    clsFeatureList* m_pRasters = nullptr;
    clsDatasource* m_pDatasource = nullptr;
    clsRasterTileCache* m_pTileCache = nullptr;
};

// ---- Native raster dataset ----

// ---- Demand raster dataset ----
