// The native dataset: the document's own vector features and areas (data sources of type DSTYPE_NATIVE).
// Its features live in a paged quadtree whose quadrant streams, feature indexes and saved
// state ("QtState": the area list, then the tree's node records) sit in a sub-storage of the
// document's storages named by the data source's connection string.
#pragma once

#include <cstdint>
#include <memory>

#include "core/export.h"
#include "core/objects/PREGION.h"
#include "core/storage/DATASET.h"
#include "orbel/BASEKITS_LIST.h"

class clsQuadtree;
class clsStorageManager;

// The name of the stream Flush writes and Reconnect reads.
inline constexpr const char* NATIVE_STATE_STREAM = "QtState";

// Process-wide, from the settings file's [Debug] keys: unloading an area's features checks
// that each has left the quadtree (on at start), and first flushes the current document's
// deferred-destruction list.
extern ORBEL_API bool CheckQuadtreeDuringUnload;
extern ORBEL_API bool DestroyWaitingDuringUnload;

// Walks the dataset's areas, all of them or those whose sheet bounds meet the rectangle.
class ORBEL_API clsNativeAreaCursor : public clsAreaListCursor {
public:
    using clsAreaListCursor::clsAreaListCursor;
};

// Owns its quadtree, its areas (one reference each), its storage manager and its data source
// record. Every operation that needs the tree answers DS_NOT_SUPPORTED (null for the finds)
// while it is not connected.
class ORBEL_API clsNativeDataset : public clsDataset {
public:
    explicit clsNativeDataset(std::uint32_t id = DATASET_ALLOCATE_ID);
    ~clsNativeDataset() override;

    Rectangle GetBounds() override;
    std::int32_t GetFeatureCount(std::int32_t areaID) override;
    clsDrawnObject* FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override;
    clsDrawnObject* FindFeatureResident(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override;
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
    clsDatasetCursor* NewAreaCursor(const Rectangle* rect) override;
    clsArea* GetNextArea(clsArea* area) override;
    std::int32_t GetAreaCount() override;
    clsArea* GetArea(std::int32_t areaID) override;
    clsDatasource* GetNextDatasource(clsDatasource* source) override;
    clsDatasource* GetDatasource(std::uint16_t sourceID) override;
    std::int32_t CreateArea(const char* name, std::uint16_t sourceID, std::uint16_t areaNumber,
                            std::int32_t* areaID) override;
    std::int32_t EmptyArea(std::int32_t areaID) override;
    std::int32_t UnloadArea(std::int32_t areaID) override;
    bool CanImport(const char* extension, std::uint16_t sourceID) override;
    std::int32_t ImportFile(const char* path, std::uint16_t sourceID, std::uint16_t areaNumber,
                            clsNamedValueArray* options, std::int32_t* areaID) override;
    // Takes the list's features into the area, removing each one the tree took from the list
    // (the list itself stays the caller's). When the tree refuses one the answer is -1, and
    // that feature and those after it stay in the list, the caller's to destroy.
    std::int32_t AddImportedFeatures(clsList* created, clsArea* area) override;
    const clsPolyRegion* GetWriteableRegion() override;
    const clsPolyRegion* GetWriteableRegion() const override;
    const clsPolyRegion* GetWriteableRegionTextAndSymbols() override;
    const clsPolyRegion* GetWriteableRegionTextAndSymbols() const override;
    std::int32_t CanConnect(clsDatasource* source) override;
    // The dataset owns the record once it answered 0 (until ReleaseDatasource); a refused
    // record stays the caller's.
    std::int32_t Connect(clsDatasource* source) override;
    std::int32_t ReleaseDatasource(clsDatasource* source) override;
    std::int32_t DisconnectSource(std::uint16_t sourceID) override;
    std::int32_t Disconnect() override;
    std::int32_t ReconnectSource(std::uint16_t sourceID) override;
    std::int32_t Reconnect() override;
    std::int32_t SaveStateTo(clsBlockFile* file) override;
    std::int32_t LoadStateFrom(clsBlockFile* file) override;
    std::int32_t GetConnectionStatus() override;
    std::int32_t Flush() override;
    bool RebuildFeatureIndex(bool markChanged) override;
    clsList* GetAreaFeatureIDs(std::int32_t areaID) override;
    std::int32_t GetIdlePriority() override;
    bool DoIdleWork() override;
    void SetOption(const char* name, void* value) override;
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) override;

    bool HasArea(std::int32_t areaID) { return GetArea(areaID) != nullptr; }
    clsQuadtree* GetQuadtree() const { return m_pQuadtree.get(); }
    clsStorageManager* GetStorageManager() const { return m_pStorage.get(); }

    // The first tree any native dataset built in the process (none when its dataset let it go).
    static clsQuadtree* GetFirstQuadtree();

private:
    struct UnloadWalk;
    void BuildTree();
    // Drops the tree, the areas list and the storage manager (areas released, each announced
    // as dropped when asked).
    void DropTree(bool announce);
    void DropAreas(bool announce);
    std::int32_t Unload(std::int32_t areaID, bool unloadArea);
    void UnloadFeatures(UnloadWalk& walk, const Rectangle& rect);
    void CheckForMultiRefs(bool silent);

    std::unique_ptr<clsQuadtree> m_pQuadtree;
    std::unique_ptr<clsList> m_pAreas;
    std::unique_ptr<clsStorageManager> m_pStorage;
    std::unique_ptr<clsDatasource> m_pDatasource;
    clsPolyRegion m_WriteableRegion;
    clsPolyRegion m_WriteableRegionTextAndSymbols;
};
