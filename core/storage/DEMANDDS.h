// The demand-loaded vector dataset: the features of one vector file (a data source of type
// DSTYPE_DEMAND_VECTOR, or a vector tile of the demand manager), read through the import
// driver the first time a feature, a count or a query needs them and dropped again when unused
// for their lifetime. Connecting only makes (or finds) the file's area.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/export.h"
#include "core/storage/DATASET.h"
#include "orbel/DRECT.h"

class clsFeatureBag;

class clsDemandDataset;

// Gives the dataset's area once, when it has one whose sheet meets the rectangle.
class ORBEL_API clsDemandDatasetCursor : public clsDatasetCursor {
public:
    clsDemandDatasetCursor(clsDemandDataset* owner, const Rectangle* rect);
    ~clsDemandDatasetCursor() override;

    std::int32_t Next(clsArea** area) override;

private:
    bool m_bDone = false;
};

// What a connection string names: the file to import, its bounds in micro-units and the
// area number (UNASSIGNED_AREA_ID for none).
struct clsDemandConnection {
    std::string path;
    Rectangle bounds;
    std::int32_t areaNumber = UNASSIGNED_AREA_ID;
};

// Owns its data source record (from a Connect that answered 0 until ReleaseDatasource), its
// feature bag and its features, and the area when it built it (an area the demand manager
// supplies stays the manager's).
class ORBEL_API clsDemandDataset : public clsDataset {
public:
    explicit clsDemandDataset(std::uint32_t id = DATASET_ALLOCATE_ID);
    ~clsDemandDataset() override;

    Rectangle GetBounds() override;
    std::int32_t GetFeatureCount(std::int32_t areaID) override;
    clsDrawnObject* FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override;
    // Never loads.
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
    // Takes every feature of the list into a new bag (the list ends empty); -1 outside the
    // dataset's own import.
    std::int32_t AddImportedFeatures(clsList* created, clsArea* area) override;
    std::int32_t CanConnect(clsDatasource* source) override;
    std::int32_t Connect(clsDatasource* source) override;
    std::int32_t ReleaseDatasource(clsDatasource* source) override;
    std::int32_t DisconnectSource(std::uint16_t sourceID) override;
    std::int32_t Disconnect() override;
    std::int32_t ReconnectSource(std::uint16_t sourceID) override;
    std::int32_t Reconnect() override;
    std::int32_t SaveStateTo(clsBlockFile* file) override;
    std::int32_t LoadStateFrom(clsBlockFile* file) override;
    std::int32_t GetConnectionStatus() override;
    // Nothing is kept in the document: 0.
    std::int32_t Flush() override;
    clsList* GetAreaFeatureIDs(std::int32_t areaID) override;
    std::int32_t GetIdlePriority() override;
    bool DoIdleWork() override;
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) override;

    // 0 for a data source of type DSTYPE_DEMAND_VECTOR, else DS_WRONG_SOURCE.
    static std::int32_t AcceptsDatasource(clsDatasource* source);
    // The file, bounds and area number the record's connection string names; 0 or
    // DS_WRONG_SOURCE.
    static std::int32_t ParseConnection(const clsDatasource* source, clsDemandConnection* out);

    // False while locked; else whether the time since the last use exceeds the lifetime.
    bool IsExpired();
    // Imports the file unless loaded; 0, or the status of the failed import.
    std::int32_t EnsureLoaded();
    // Drops the features when loaded and expired; true when it did.
    bool Unload();

    bool HasArea(std::int32_t areaID) const;
    bool IsLoaded() const { return m_pFeatures != nullptr; }
    clsArea* GetAreaObject() const { return m_pArea; }
    clsFeatureBag* GetFeatureBag() const { return m_pFeatures.get(); }
    const std::string& GetFilePath() const { return m_strFilePath; }

private:
    void ImportNotify(std::int32_t code, void* parameter);
    void OnFeatureImported(clsDrawnObject* feature);
    void DropFeatures();
    // Features added, removed or changed from outside: the one lock that keeps them.
    void NoteEdit();
    void GiveBackLocks();

    std::unique_ptr<clsDatasource> m_pDatasource;
    std::unique_ptr<clsFeatureBag> m_pFeatures;
    clsArea* m_pArea = nullptr;
    bool m_bOwnsArea = false;
    // The area number this dataset took from its record's pool, given back on disconnect.
    std::uint32_t m_nTakenNumber = 0;
    std::string m_strFilePath;
    // Import statistics, cleared before every import.
    clsDrawnObject* m_pLastFeature = nullptr;
    Rectangle m_ImportBounds;
    clsDSize m_SizeSum;
    std::uint32_t m_nMaxFeatureID = 0;
    std::uint32_t m_nPolylineCount = 0;
    bool m_bImporting = false;
    clsQuery* m_pActiveQuery = nullptr;
    // The features a waiting query gets once the import succeeded.
    std::vector<clsDrawnObject*> m_QueryFeed;
    bool m_bReportProgress = false;
    // Locks taken for second references, and the one taken for edits.
    std::int32_t m_nReferenceLocks = 0;
    bool m_bEditLocked = false;
};
