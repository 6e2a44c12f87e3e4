// The demand manager: the container behind a data source of demand-loaded tiles
// (DSTYPE_DEMAND_MANAGER). It reads a catalogue of tiles, a DLD catalogue or a database table,
// into one map area per tile kept in a spatial bag, and pages the tiles in as child datasets
// when a query, a look-up or an edit reaches them (demand vector datasets for vector tiles,
// demand rasters for raster tiles), freeing the least recently used ones again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/export.h"
#include "core/storage/CNTNRDS.h"
#include "orbel/DRECT.h"
#include "orbel/SPATIALB.h"

class clsArea;
class clsDemandManager;

// A tile's bounds in the connection string the manager writes for it are millimetres.
inline constexpr double MICRONS_PER_CONNECTION_UNIT = 1000.0;

// The tile areas of a catalogue, filed by the bounds the catalogue gives them, over the square
// on the catalogue's origin whose side is the larger of its width and height. The bag keeps
// those bounds itself: a tile's import rewrites the area's sheet bounds, which must not move
// the tile in the bag.
class ORBEL_API clsTileBag : public clsSpatialBag {
public:
    static constexpr std::int16_t DEPTH = 9;
    static constexpr std::int16_t CELLS = 2;

    explicit clsTileBag(const Rectangle& catalogueBounds);
    ~clsTileBag() override;

    // The catalogue's bounds of an appended tile (the area's sheet bounds for another item).
    Rectangle& GetItemBounds(Rectangle& out, void* item) override;
    // Appended unsorted (Resort once all are in).
    bool AppendTile(clsArea* tile, const Rectangle& bounds);
    // The square a bag over the catalogue bounds covers (a side of at least 1).
    static Rectangle SquareOver(const Rectangle& bounds);

private:
    std::map<const void*, Rectangle> m_TileBounds;
};

// The tiles whose cells meet the rectangle and, when one was given, whose sheet bounds
// overlap it. Must not outlive the manager's connection.
class ORBEL_API clsDemandAreaCursor : public clsDatasetCursor {
public:
    clsDemandAreaCursor(clsDemandManager* owner, const Rectangle* rect);
    ~clsDemandAreaCursor() override;

    std::int32_t Next(clsArea** area) override;

private:
    std::unique_ptr<clsSpatialBagSearch> m_pSearch;
};

// Settings of section "Swapping" of the document's settings file.
struct ORBEL_API clsTileSettings {
    std::int16_t minPagedIn = 1;
    std::int16_t maxPagedIn = 8;
    std::int32_t pageInQueryLimit = 4;
    std::uint32_t nominalLifetime = 45000;  // milliseconds
    bool autoPageIn = true;

    // Read and clamped from below as the manager keeps them.
    static clsTileSettings Read();
};

// Owns its data source record (from a Connect that answered 0; kept across Disconnect and
// used by Reconnect), the tile areas and bag while connected, and the paged-in children.
class ORBEL_API clsDemandManager : public clsContainerDataset {
public:
    explicit clsDemandManager(std::uint32_t id = DATASET_ALLOCATE_ID);
    ~clsDemandManager() override;

    Rectangle GetBounds() override;
    std::int32_t GetFeatureCount(std::int32_t areaID) override;
    clsDrawnObject* FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override;
    // Asks only a child already paged in.
    clsDrawnObject* FindFeatureResident(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override;
    // Mode bit 0: tiles not paged in wait until the paged-in ones were walked; bit 1: they are
    // skipped; neither: each is paged in when reached.
    std::int32_t ForEachFeature(DatasetFeatureFunc callback, void* context, const Rectangle& region,
                                std::int16_t mode) override;
    // Raster tiles first, then those paged in, then by area ID; each child asked once.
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
    std::int32_t GetAreaCount() override;
    clsArea* GetArea(std::int32_t areaID) override;
    clsDatasource* GetNextDatasource(clsDatasource* source) override;
    clsDatasource* GetDatasource(std::uint16_t sourceID) override;
    std::int32_t CanConnect(clsDatasource* source) override;
    std::int32_t Connect(clsDatasource* source) override;
    std::int32_t ReleaseDatasource(clsDatasource* source) override;
    std::int32_t DisconnectSource(std::uint16_t sourceID) override;
    std::int32_t Disconnect() override;
    std::int32_t ReconnectSource(std::uint16_t sourceID) override;
    std::int32_t Reconnect() override;
    std::int32_t SaveStateTo(clsBlockFile* file) override;
    // Refused (DS_STILL_CONNECTED) while connected: the tiles belong to the kept record.
    std::int32_t LoadStateFrom(clsBlockFile* file) override;
    std::int32_t GetConnectionStatus() override;
    std::int32_t Flush() override;
    // Frees at most one expired tile while more than the minimum are paged in; true while
    // more than the minimum remain.
    bool DoIdleWork() override;
    // "PageInQueryLimit" (any case): the value points at a 32-bit limit; -1 (or no value)
    // reads the setting again.
    void SetOption(const char* name, void* value) override;
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) override;

    // 0 for a record of type DSTYPE_DEMAND_MANAGER, else DS_WRONG_SOURCE.
    static std::int32_t AcceptsDatasource(const clsDatasource* source);

    // What a connection string names: the catalogue file (the base name with ".DLD" or
    // ".MDB"), whether it is a DLD catalogue, and the entity (a DLD entity or the table).
    // The extension is split at the last "." of the file name, never of a folder. False
    // when no file is named.
    struct Catalogue {
        std::string file;
        bool isDLD = false;
        std::string entity;
    };
    static bool ParseConnection(const std::string& text, Catalogue* out);

    // The paging of tiles (public for the tests and the world dataset's idle work).
    clsDataset* ResolveDataset(std::int32_t areaID);
    clsDataset* PageIn(clsArea* tile);
    void PageOut(clsDataset* child);
    // True when a child was freed.
    bool FreeOneTile(bool forced);
    // The data source a paged-in tile connects with (the caller's); none for a tile of
    // another kind.
    clsDatasource* MakeTileDatasource(clsArea* tile) const;

    clsTileBag* GetTileBag() const { return m_pTiles.get(); }
    clsDatasource* GetRecord() const { return m_pDatasource.get(); }
    const clsTileSettings& GetSettings() const { return m_Settings; }
    // The child holding the tile's area, or null while the tile is not paged in.
    clsDataset* GetChildOfArea(std::int32_t areaID) const;

private:
    struct CatalogueTile;
    std::int32_t ConnectCatalogue(clsDatasource* source);
    std::int32_t ConnectDLD(const std::string& file, const std::string& entity, clsDatasource* source);
    std::int32_t ConnectTable(const std::string& file, const std::string& table, clsDatasource* source);
    // Takes the record and builds the tiles; announces them and the connection.
    void BuildTiles(clsDatasource* source, const Rectangle& bounds, const std::vector<CatalogueTile>& tiles);
    void TakeRecord(clsDatasource* source);
    void DropAllChildren();
    void DropTiles();
    std::uint16_t SourceID() const;
    std::int16_t Priority() const;

    std::unique_ptr<clsDatasource> m_pDatasource;
    std::unique_ptr<clsTileBag> m_pTiles;
    // The tiles by area ID, holding one reference each.
    struct TileEntry {
        clsArea* area;
        // The tile ID was reserved in the record's pool here, and goes back with the tile.
        bool reserved;
        // The tile's file as the catalogue gave it: an import renames the area's file.
        std::string path;
    };
    std::map<std::int32_t, TileEntry> m_TileByID;
    Rectangle m_Bounds{0, 0, 0, 0};
    clsTileSettings m_Settings;
};
