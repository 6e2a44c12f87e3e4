// A map area: one sheet of a document with its coverage region, its source of feature IDs,
// scale, time stamp and annotation layout settings. Import and export modules reach it
// through IMapTransferArea. The neighbour questions ask the current document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OABASE_LIVE.h"
#include "core/document/CROSSING.h"
#include "core/export.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PREGION.h"
#include "core/storage/IDPOOL.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DRECT.h"
#include "orbel/GEORECT.h"
#include "orbel/LINE.h"

class clsCoreDoc;
class clsTypeTag;
class clsAreaIterator;

// Sides of a sheet (NeighboursOfFlags).
inline constexpr std::int16_t noNorth = 1;
inline constexpr std::int16_t noSouth = 2;
inline constexpr std::int16_t noEast = 4;
inline constexpr std::int16_t noWest = 8;

// A segment where a ring met this area's rings, with the owner tag of the ring it lies on
// (0 for this area's own rings).
struct ORBEL_API clsOwnedSegment {
    clsSegment segment;
    std::int32_t owner = 0;
};

// A crossing finder for comparing region rings: this area's rings (side 1, active) with the
// rings of others (side 0, passive). Rings of one side do not meet one another; parallel
// edges meet where they run together. Every crossing or touch gives one result on each of
// the two rings, in order along the rings.
class ORBEL_API clsCoverageSweep : public clsCrossingFinder {
public:
    clsCoverageSweep();
    void SetFlagA(bool on) { m_bFlagA = on; }
    void SetFlagB(bool on) { m_bFlagB = on; }
    bool GetFlagA() const { return m_bFlagA; }
    bool GetFlagB() const { return m_bFlagB; }
    // A ring with first index 0. 0; -1 outside a batch or for a bad ring (nothing added).
    std::int32_t AddRing(const PointRun& ring, bool closed, bool side, std::int32_t owner);
    // Runs the sweep (every crossing), then collects the results; answers their number.
    std::int32_t ResolveCrossings();
    const std::vector<clsOwnedSegment>& GetOwnedResults() const { return m_Owned; }

private:
    bool m_bFlagA = true;
    bool m_bFlagB = false;
    std::vector<clsOwnedSegment> m_Owned;
};

// Gives the area itself.
inline constexpr IID IID_MapTransferObject{0x4C7303BC, 0xBBB1, 0x219E, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
inline constexpr IID IID_IMapTransferArea{0x4CEF749C, 0x2A5C, 0xCDDD, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};

// Null out pointers give E_POINTER.
class ORBEL_API IMapTransferArea : public IUnknown {
public:
    virtual HRESULT SetName(const char* text) = 0;
    // The area's own text, valid until the name changes or the area goes.
    virtual HRESULT GetName(const char** text) = 0;
    virtual HRESULT SetAreaID(std::int32_t id) = 0;
    virtual HRESULT GetAreaID(std::int32_t* id) = 0;
    virtual HRESULT SetSheetBounds(Rectangle bounds) = 0;
    virtual HRESULT GetSheetBounds(Rectangle* bounds) = 0;
    virtual HRESULT SetFeatureBounds(Rectangle bounds) = 0;
    virtual HRESULT GetFeatureBounds(Rectangle* bounds) = 0;
    // The object's typed part becomes the area's info block, in place of the one it had. An
    // info-block container is held by a counted reference of the area's own; any other
    // typed part is taken over (the area deletes the whole object with it).
    virtual HRESULT SetInfoObject(IUnknown* object) = 0;
    // The info-block container's interface, with a reference of the caller's; E_FAIL when
    // there is none.
    virtual HRESULT GetInfoObject(void** object) = 0;

protected:
    ~IMapTransferArea() = default;
};

// Tile kinds of an area.
inline constexpr std::int32_t AREA_TILE_ORDINARY = 0;
inline constexpr std::int32_t AREA_TILE_VECTOR = 1;  // a demand-loaded vector tile, or a native area
inline constexpr std::int32_t AREA_TILE_RASTER = 2;  // a raster area or raster tile

// How an area lets go of its info block: a container's reference is released, any other
// block deleted.
struct ORBEL_API clsInfoObjectDrop {
    void operator()(clsTypeTag* info) const;
};

class ORBEL_API clsArea : public clsUnknown, public IMapTransferArea {
public:
    static constexpr std::uint32_t NO_FEATURE_ID = 0x7fffffff;

    // The reference count starts at 1. The time stamp is the time of construction, the
    // scale 1. With the pool flag, feature IDs come from a pool over 1 .. 2147483647.
    clsArea(const std::string& fileName, std::int32_t areaID, bool withPool);
    ~clsArea() override;

    // IUnknown: IUnknown and the transfer-object ID give the area, IID_IMapTransferArea its
    // transfer interface, each with a reference.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return clsUnknown::AddRef(); }
    ULONG Release() override { return clsUnknown::Release(); }

    // IMapTransferArea.
    HRESULT SetName(const char* text) override;
    HRESULT GetName(const char** text) override;
    HRESULT SetAreaID(std::int32_t id) override;
    HRESULT GetAreaID(std::int32_t* id) override;
    HRESULT SetSheetBounds(Rectangle bounds) override;
    HRESULT GetSheetBounds(Rectangle* bounds) override;
    HRESULT SetFeatureBounds(Rectangle bounds) override;
    HRESULT GetFeatureBounds(Rectangle* bounds) override;
    HRESULT SetInfoObject(IUnknown* object) override;
    HRESULT GetInfoObject(void** object) override;

    // ---- Accessors ----
    std::int32_t GetAreaID() const { return m_nAreaID; }
    // The setters are the transfer interface's (always S_OK).
    Rectangle GetSheetBounds() const { return m_SheetBounds; }
    Rectangle GetFeatureBounds() const { return m_FeatureBounds; }
    const std::string& GetSheetName() const { return m_strSheetName; }
    void SetSheetName(const std::string& name) { m_strSheetName = name; }
    const std::string& GetFileName() const { return m_strFileName; }
    void SetFileName(const std::string& name) { m_strFileName = name; }
    // Free text kept with the area (a raster list's note, for one).
    const std::string& GetNote() const { return m_strNote; }
    void SetNote(const std::string& note) { m_strNote = note; }
    // What the area holds: AREA_TILE_ORDINARY, AREA_TILE_VECTOR or AREA_TILE_RASTER.
    std::int32_t GetTileKind() const { return m_nTileKind; }
    void SetTileKind(std::int32_t kind) { m_nTileKind = kind; }
    clsPolyRegion& GetCoverage() { return m_Coverage; }
    clsPolyRegion& Coverage() { return m_Coverage; }
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    bool IsSystemArea() const { return m_bSystemArea; }
    // A word for the dataset that serves the area; only ever cleared.
    std::int32_t GetAuxValue() const { return m_nAuxValue; }
    void ClearAuxValue() { m_nAuxValue = 0; }
    std::int32_t GetScale() const { return m_nScale; }
    void SetScale(std::int32_t scale) { m_nScale = scale; }
    clsTimestamp GetTimestamp() const { return m_Timestamp; }
    void SetTimestamp(const clsTimestamp& t) { m_Timestamp = t; }
    std::int16_t GetCharacteristicSize() const { return m_nCharacteristicSize; }
    void SetCharacteristicSize(std::int16_t size) { m_nCharacteristicSize = size; }
    bool GetDrawsOutlineAndGrid() const { return m_bDrawsOutlineAndGrid; }
    void SetDrawsOutlineAndGrid(bool draws) { m_bDrawsOutlineAndGrid = draws; }
    // A plain pointer: setting does not delete the object replaced. A container given here
    // hands the area the reference it was made with.
    clsTypeTag* GetInfoBlocks() const { return m_pInfoObject.get(); }
    void SetInfoBlocks(clsTypeTag* info);
    bool HasFeatureIDPool() const { return m_pIDPool != nullptr; }
    clsIDPool* GetFeatureIDPool() const { return m_pIDPool.get(); }

    // ---- Feature IDs ----
    // The pool's lowest free ID, taken (NO_FEATURE_ID when none is free); without a pool
    // the counter's value (1 when it was unassigned), and the counter goes up.
    std::uint32_t NextFeatureID();
    // The same value, nothing taken; without a pool the counter as it stands.
    std::uint32_t PeekNextFeatureID() const;
    // Without a pool: the counter takes the ID when unassigned or lower. With one: nothing.
    void SetNextFeatureID(std::uint32_t id);
    // All pool IDs free again, or the counter unassigned.
    void ResetNextFeatureID();
    // 0 when the pool gave that ID; -1 when it could not or the area has no pool.
    std::int32_t ReserveFeatureID(std::uint32_t id);

    // ---- Annotation ----
    // Stores the settings and drops the cached tile mask.
    void SetAnnotation(const std::string& text, std::int16_t tilesX, std::int16_t tilesY, double maxHeight,
                       double maxWidthFraction);
    void GetAnnotation(std::string* text, std::int16_t* tilesX, std::int16_t* tilesY, double* maxHeight,
                       double* maxWidthFraction) const;
    // Bit i (word i / 32, bit i mod 32) set for each tile whose centre the coverage holds;
    // all bits set with an empty coverage. The area keeps the words; they stay valid until
    // the settings or the coverage change. Tile counts below 1 give no tiles (one word).
    const std::uint32_t* GetAnnotationTileMask();
    std::int32_t GetAnnotationTileMaskWords() const;

    // ---- Neighbours (current document) ----
    // One edge flag or 0; 0 for itself, area 1, an area the document lacks, or no document.
    std::int16_t IsNeighbourOf(std::int32_t areaID) const;
    // The areas touching the sheet on any of the sides given (elements: clsArea*, not
    // referenced). A list passed in is emptied and returned; else the caller owns a new one.
    clsList* NeighboursOf(std::int16_t flags, clsList* list) const;
    // Whether the two coverages cross or touch; false for itself, area 1, an area the
    // document lacks, or no document.
    bool IsNeighbourOfCoverage(std::int32_t areaID) const;
    // The areas whose coverage meets this one's (clsArea*, once for each place where they
    // meet), among the areas whose sheets lie within 10 m of this sheet. Lists as above.
    clsList* NeighboursOfCoverage(clsList* list) const;
    // The segments (clsSegment) of the other coverages where they meet this one's: of that
    // area, or of every area near the sheet for ALL_AREAS. Lists as above.
    static constexpr std::int32_t ALL_AREAS = 0x7fffffff;
    clsList* NeighboursOfCoverageEdges(std::int32_t areaID, clsList* list) const;

private:
    // Enters every ring of the coverage into the sweep.
    void AddCoverageRings(clsCoverageSweep& sweep, bool side, std::int32_t owner) const;
    // The document's other areas (not this one, not area 1) whose sheets lie near this one's.
    std::vector<clsArea*> NearbyAreas(const clsCoreDoc* doc) const;

    std::string m_strFileName;
    std::string m_strSheetName;
    std::string m_strNote;
    std::int32_t m_nTileKind = 0;
    Rectangle m_SheetBounds;
    Rectangle m_FeatureBounds;
    clsPolyRegion m_Coverage;
    bool m_bReadOnly = false;
    std::int32_t m_nAreaID;
    std::uint32_t m_nFeatureIDCounter = NO_FEATURE_ID;
    std::unique_ptr<clsIDPool> m_pIDPool;
    std::int32_t m_nScale = 1;
    std::int16_t m_nCharacteristicSize = 0;
    clsTimestamp m_Timestamp;
    bool m_bSystemArea;
    std::int32_t m_nAuxValue = 0;
    std::unique_ptr<clsTypeTag, clsInfoObjectDrop> m_pInfoObject;
    std::string m_strText;
    std::int16_t m_nTilesX = 1;
    std::int16_t m_nTilesY = 1;
    double m_dMaxHeight = 20.0 * 1e6;
    double m_dMaxWidthFraction = 1.0;
    std::unique_ptr<std::uint32_t[]> m_pTileMask;
    bool m_bDrawsOutlineAndGrid = true;

    // ---- Automation link and NUSL annotation ----
public:
    // The token of the weak links automation objects hold on the area; cleared first when
    // the area goes, so a script's objects over it find it missing.
    clsLiveness& GetLiveness() { return m_Liveness; }
    // The NUSL annotation text a reader kept with the area; empty until one sets it. Never
    // written to the document's files.
    const std::string& GetNUSLAnnotation() const { return m_strNUSLAnnotation; }
    void SetNUSLAnnotation(const std::string& text) { m_strNUSLAnnotation = text; }

private:
    clsLiveness m_Liveness;
    std::string m_strNUSLAnnotation;
};

// The areas of a document are those of its world data source.
// The document's area of that ID, or null (also for no document).
ORBEL_API clsArea* GetAreaInDoc(const clsCoreDoc* doc, std::int32_t areaID);
ORBEL_API clsArea* GetAreaInCurrentDoc(std::int32_t areaID);
// Builds in the caller's iterator one over the document's areas whose sheets meet the
// rectangle (in the world's order), with the iterator's skip flags.
ORBEL_API void CreateAreaIterator(const clsCoreDoc* doc, clsAreaIterator* iterator, const Rectangle& rect,
                                  std::int32_t skipFlags);
