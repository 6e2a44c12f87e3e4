// The world dataset: the one dataset the document owns. Every data source the document
// connects becomes a child dataset of it, of the class the data source's type asks for. It
// hands out source IDs, routes each per-area and per-feature operation to the child that
// holds the area or source, runs queries over the children in priority order, saves and
// loads the children's state and shares background time among them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/export.h"
#include "core/storage/CNTNRDS.h"
#include "core/storage/IDPOOL.h"

class clsAreaIterator;
class clsQueryContext;
class clsWorldDataset;

// The highest source ID the world hands out; NO_SOURCE_ID (0xFFFF) is never one.
inline constexpr std::uint32_t WORLD_SOURCE_ID_MAX = 65534;
// The size of a child's record in the world's state stream.
inline constexpr std::uint32_t WORLD_CHILD_RECORD_SIZE = 64;

// Walks the areas of every child (as that child's area iterator gives them for the
// rectangle), child after child in the order they had when the cursor was made.
class ORBEL_API clsWorldCursor : public clsDatasetCursor {
public:
    clsWorldCursor(clsWorldDataset* owner, const Rectangle* rect, std::vector<clsDataset*> children);
    ~clsWorldCursor() override;

    std::int32_t Next(clsArea** area) override;

private:
    std::vector<clsDataset*> m_Children;
    std::size_t m_nIndex = 0;
    std::unique_ptr<clsAreaIterator> m_pIterator;
};

// Owns every child it holds. Children are walked in order of their dataset ID.
class ORBEL_API clsWorldDataset : public clsContainerDataset {
public:
    explicit clsWorldDataset(std::uint32_t id = DATASET_ALLOCATE_ID);
    // Destroys every remaining child.
    ~clsWorldDataset() override;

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
    clsArea* GetArea(std::int32_t areaID) override;
    clsDatasource* GetDatasource(std::uint16_t sourceID) override;
    std::int32_t CreateArea(const char* name, std::uint16_t sourceID, std::uint16_t areaNumber,
                            std::int32_t* areaID) override;
    std::int32_t EmptyArea(std::int32_t areaID) override;
    std::int32_t UnloadArea(std::int32_t areaID) override;
    bool CanImport(const char* extension, std::uint16_t sourceID) override;
    // BulkMode is "On" for the child while it imports, and "Off" afterwards whatever the
    // import answered.
    std::int32_t ImportFile(const char* path, std::uint16_t sourceID, std::uint16_t areaNumber,
                            clsNamedValueArray* options, std::int32_t* areaID) override;
    std::int32_t AddImportedFeatures(clsList* created, clsArea* area) override;
    // DS_CONNECT_REFUSED: the world connects data sources through children only.
    std::int32_t CanConnect(clsDatasource* source) override;
    // Gives a new record the lowest free source ID, makes the child for its type, attaches
    // and connects it. A refused record stays the caller's, and the world is as before.
    std::int32_t Connect(clsDatasource* source) override;
    std::int32_t ReleaseDatasource(clsDatasource* source) override;
    std::int32_t DisconnectSource(std::uint16_t sourceID) override;
    // A child that fails stops the walk; those disconnected before it are reconnected.
    std::int32_t Disconnect() override;
    std::int32_t ReconnectSource(std::uint16_t sourceID) override;
    // A child that fails stops the walk; those reconnected before it are disconnected again.
    std::int32_t Reconnect() override;
    // The own state into "State", then each child's into the sub-storage of its storage name.
    std::int32_t SaveState(clsStorage* storage) override;
    std::int32_t SaveStateTo(clsBlockFile* file) override;
    std::int32_t LoadState(clsStorage* storage) override;
    // Makes (unconnected) and attaches the stored children; raises the dataset counter.
    std::int32_t LoadStateFrom(clsBlockFile* file) override;
    std::int32_t GetConnectionStatus() override;
    std::int32_t Flush() override;
    std::int32_t FlushReserved() override;
    bool RebuildFeatureIndex(bool markChanged) override;
    void SetOption(const char* name, void* value) override;
    // Asks the children with work in turn, starting after the last one that did some.
    bool DoIdleWork() override;
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) override;

    // ---- Added after HasArea ----
    virtual std::int32_t ConnectChild(clsDataset* child, clsDatasource* source);
    // RunQuery, each child given the query through AcceptQuery.
    virtual std::int32_t RunQueryOverChildren(clsQuery* query, std::int16_t flags);

    // ---- Not virtual ----
    // 2 when already attached; else maps its areas, subscribes and adds it (0).
    std::int32_t AttachDataset(clsDataset* child);
    // -3 when not attached; else unmaps its areas, unsubscribes and takes it out (0). The
    // child is not destroyed.
    std::int32_t DetachDataset(clsDataset* child);
    // A new, unconnected dataset (allocated ID) of the first class that takes the record's
    // type, or null.
    static clsDataset* ChooseDatasetFor(clsDatasource* source);
    // The children whose bounds meet the rectangle, in query order.
    std::vector<clsDataset*> SelectDatasetsForRegion(const Rectangle& rect, const clsQueryContext& context);

    // The children in their walking order (dataset ID), and in spatial order.
    const std::vector<clsDataset*>& GetChildren() const { return m_Children; }
    const std::vector<clsDataset*>& GetSpatialOrder() const { return m_Spatial; }
    const clsIDPool& GetSourceIDs() const { return m_SourceIDs; }
    clsDataset* GetIdleCursor() const { return m_pIdleCursor; }

private:
    bool IsChild(const clsDataset* child) const;
    void AddToSpatialOrder(clsDataset* child);
    void RemoveFromSpatialOrder(clsDataset* child);
    std::int32_t RunOverChildren(clsQuery* query, std::int16_t flags, bool accept);

    std::vector<clsDataset*> m_Children;
    std::vector<clsDataset*> m_Spatial;
    clsDataset* m_pIdleCursor = nullptr;
    // The free source IDs; an ID the pool does not hold is in use.
    clsIDPool m_SourceIDs{0, WORLD_SOURCE_ID_MAX};
};
