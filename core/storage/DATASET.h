// The dataset interface: the object that holds the features and areas of one kind of data
// source and answers the document's questions about them. Every data store of the engine
// (native, demand-loaded, raster, the demand manager and the world dataset above them all)
// implements it; the operations stand in their fixed order, each with its default. Also the
// type IDs, status codes and notifications shared by every dataset class, and the factory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/export.h"
#include "orbel/DRECT.h"
#include "orbel/NOTIFY.h"

class clsArea;
class clsBlockFile;
class clsDatasetCursor;
class clsDatasource;
class clsDrawnObject;
class clsFeatureList;
class clsList;
class clsNamedValueArray;
class clsPropertyList;
class clsPolyRegion;
class clsQuery;
class clsStorage;

// ---- Type IDs of the dataset classes ----
inline constexpr std::uint32_t DSCLASS_ROOT = 0x730000;            // "DSRoot", abstract
inline constexpr std::uint32_t DSCLASS_WORLD = 0x740000;           // "DSWorld"
inline constexpr std::uint32_t DSCLASS_NATIVE = 0x750000;          // "DSNative"
inline constexpr std::uint32_t DSCLASS_DEMAND_VECTOR = 0x760000;   // "DSDLVec"
inline constexpr std::uint32_t DSCLASS_CONTAINER = 0x770000;       // "DSCntnr", abstract
inline constexpr std::uint32_t DSCLASS_DEMAND_MANAGER = 0x780000;  // "DSDMgr"
inline constexpr std::uint32_t DSCLASS_RASTER = 0x830000;          // "DSRaster"
inline constexpr std::uint32_t DSCLASS_NATIVE_RASTER = 0x850000;   // "DSNtvRas"
inline constexpr std::uint32_t DSCLASS_DEMAND_RASTER = 0x860000;   // "DSDmdRas"

// ---- Status codes of the dataset operations ----
inline constexpr std::int32_t DS_OK = 0;
inline constexpr std::int32_t DS_FAILED = -1;
// Not supported, not connected, or no dataset for that source.
inline constexpr std::int32_t DS_NOT_SUPPORTED = static_cast<std::int32_t>(0xf78cffffu);
// ReleaseDatasource refused: the dataset is still connected.
inline constexpr std::int32_t DS_STILL_CONNECTED = static_cast<std::int32_t>(0xf78cfffeu);
// No dataset holds that area or feature.
inline constexpr std::int32_t DS_NO_DATASET = static_cast<std::int32_t>(0xf78cfffdu);
// Data source of the wrong type or source ID; no dataset type for a data source.
inline constexpr std::int32_t DS_WRONG_SOURCE = static_cast<std::int32_t>(0xf78cfffcu);
inline constexpr std::int32_t DS_ALREADY_CONNECTED = static_cast<std::int32_t>(0xf78cfffbu);
// The world dataset refuses CanConnect.
inline constexpr std::int32_t DS_CONNECT_REFUSED = static_cast<std::int32_t>(0xf78cfffau);
// The data source given is not this dataset's.
inline constexpr std::int32_t DS_NOT_MINE = static_cast<std::int32_t>(0xf78cfff9u);
// A data source record without a type: the family's code for it is the same.
inline constexpr std::int32_t DS_NO_TYPE = DS_NOT_MINE;
// Source ID already in use, or no free source ID.
inline constexpr std::int32_t DS_SOURCE_ID_IN_USE = static_cast<std::int32_t>(0xf78cfff6u);
inline constexpr std::int32_t DS_NO_AREA_NUMBER = static_cast<std::int32_t>(0xf78cfff5u);
inline constexpr std::int32_t DS_AREA_NUMBER_IN_USE = static_cast<std::int32_t>(0xf78cfff4u);
// An enumeration or query ends early.
inline constexpr std::int32_t DS_STOP = static_cast<std::int32_t>(0xf78dffffu);

// ---- Notifications between datasets and their listeners ----
// Parameter: the dataset.
inline constexpr std::int32_t DSN_BOUNDS_CHANGED = 0x730001;
// Parameter: clsDatasetPair {dataset, clsDatasource*}.
inline constexpr std::int32_t DSN_SOURCE_CONNECTED = 0x730002;
inline constexpr std::int32_t DSN_SOURCE_DISCONNECTED = 0x730003;
// Parameter: clsDatasetPair {dataset, clsArea*}.
inline constexpr std::int32_t DSN_AREA_ADDED = 0x730004;
inline constexpr std::int32_t DSN_AREA_DROPPED = 0x730005;
// Parameter: the area-creation request of CreateArea.
inline constexpr std::int32_t DSN_CREATE_AREA = 0x730006;
// Parameter: clsDataset** to fill with the dataset that answers.
inline constexpr std::int32_t DSN_WHICH_DATASET = 0x730007;
// Parameter: null (a request) or an area map (clsSortedList of clsDatasetMapEntry).
inline constexpr std::int32_t DSN_EXCHANGE_AREA_MAPS = 0x730008;
// Parameter: clsDatasetPair {dataset, clsDatasource*}: every area of the source was dropped.
inline constexpr std::int32_t DSN_SOURCE_AREAS_DROPPED = 0x730009;

// ---- Area IDs: the 16-bit source ID in the high word, the area number in the low ----
inline constexpr std::int32_t UNASSIGNED_AREA_ID = 0x7fffffff;
// The area number that lets CreateArea choose a free one.
inline constexpr std::uint16_t ANY_AREA_NUMBER = 0xFFFF;
inline constexpr std::int32_t MakeAreaID(std::uint16_t sourceID, std::uint16_t areaNumber) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(sourceID) << 16) | areaNumber);
}
inline constexpr std::uint16_t SourceIDOfArea(std::int32_t areaID) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(areaID) >> 16);
}
inline constexpr std::uint16_t AreaNumberOfArea(std::int32_t areaID) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(areaID) & 0xFFFFu);
}

// The ID given to a dataset's constructor that asks for the next counter value.
inline constexpr std::uint32_t DATASET_ALLOCATE_ID = 0x7fffffff;
// A new dataset's nominal lifetime in milliseconds.
inline constexpr std::uint32_t DATASET_DEFAULT_LIFETIME = 120000;
// What GetIdlePriority answers when a dataset wants no background work.
inline constexpr std::int32_t DATASET_NO_IDLE_WORK = static_cast<std::int32_t>(0x80000000u);

class clsDataset;

// The parameter of DSN_CREATE_AREA: a listener may supply the area in `answer`.
struct ORBEL_API clsAreaCreateRequest {
    std::int32_t areaID;
    std::string fileName;
    std::string sheetName;
    clsArea* answer = nullptr;
    // Set when the dataset built the area itself.
    bool created = false;
};

// The base of the cursors NewAreaCursor hands out (the caller deletes them). The rectangle
// is a copy; none means every area.
class ORBEL_API clsDatasetCursor {
public:
    clsDatasetCursor(clsDataset* owner, const Rectangle* rect);
    virtual ~clsDatasetCursor();
    clsDatasetCursor(const clsDatasetCursor&) = delete;
    clsDatasetCursor& operator=(const clsDatasetCursor&) = delete;

    // 0 with the next area; AREA_CURSOR_END (and null) at the end. The base has none.
    virtual std::int32_t Next(clsArea** area);

    clsDataset* GetOwner() const { return m_pOwner; }
    const Rectangle* GetRect() const { return m_pRect.get(); }

private:
    clsDataset* m_pOwner;
    std::unique_ptr<Rectangle> m_pRect;
};
inline constexpr std::int32_t AREA_CURSOR_END = -4;

class clsIteratorHolder;

// A cursor over a list of areas that the dataset keeps (none: no areas): all of them, or
// those whose sheet bounds meet the rectangle. It must not outlive the list.
class ORBEL_API clsAreaListCursor : public clsDatasetCursor {
public:
    clsAreaListCursor(clsDataset* owner, clsList* areas, const Rectangle* rect);
    ~clsAreaListCursor() override;

    std::int32_t Next(clsArea** area) override;

private:
    std::unique_ptr<clsIteratorHolder> m_pIterator;
};

// The parameter of the notifications that name a dataset and one other thing.
struct ORBEL_API clsDatasetPair {
    clsDataset* dataset;
    void* second;
};

// The callback of ForEachFeature: a non-zero answer stops the walk and is its result.
using DatasetFeatureFunc = std::int32_t (*)(clsDrawnObject* feature, void* context);

// Areas and features are borrowed: the dataset (or its owner) keeps them. Nothing throws
// out of these operations; they answer a status, a bool, or null.
class ORBEL_API clsDataset {
public:
    // DATASET_ALLOCATE_ID takes the next value of the process-wide dataset counter.
    explicit clsDataset(std::uint32_t id = DATASET_ALLOCATE_ID);
    clsDataset(const clsDataset&) = delete;
    clsDataset& operator=(const clsDataset&) = delete;

    // ---- The root interface ----
    virtual ~clsDataset();
    // The whole plane: (-1e307, -1e307) to (1e307, 1e307), z unset, precision 3.
    virtual Rectangle GetBounds();
    // Features of an area (UNASSIGNED_AREA_ID: of all areas); -1 when not known.
    virtual std::int32_t GetFeatureCount(std::int32_t areaID);
    virtual clsDrawnObject* FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* hint) = 0;
    // FindFeature, without paging anything in where the class can tell the difference.
    virtual clsDrawnObject* FindFeatureResident(std::int32_t id, std::int32_t areaID, const Rectangle* hint);
    // The first non-zero callback answer, or 0. A mode of -1 means 1.
    virtual std::int32_t ForEachFeature(DatasetFeatureFunc callback, void* context, const Rectangle& region,
                                        std::int16_t mode) = 0;
    virtual std::int32_t RunQuery(clsQuery* query, std::int16_t flags) = 0;
    // -1 when no dataset takes it.
    virtual std::int32_t AddFeature(clsDrawnObject* feature) = 0;
    virtual std::int32_t AddFeatures(clsFeatureList* features) = 0;
    virtual std::int32_t RemoveFeature(clsDrawnObject* feature) = 0;
    virtual std::int32_t RemoveFeatureByID(std::int32_t id, std::int32_t areaID, const Rectangle* hint) = 0;
    virtual std::int32_t RemoveFeatures(clsFeatureList* features) = 0;

    // ---- What every dataset adds ----
    virtual const char* GetTypeName() const;
    virtual std::uint32_t GetTypeID() const;
    // True for the class's own type ID and every base's.
    virtual bool IsKindOf(std::uint32_t typeID) const;
    // A new cursor (the caller's) over the areas whose sheets meet the rectangle (null: all).
    virtual clsDatasetCursor* NewAreaCursor(const Rectangle* rect) = 0;
    // The area after the given one (null: the first); null at the end.
    virtual clsArea* GetNextArea(clsArea* area);
    virtual std::int32_t GetAreaCount();
    // TestAreaID of the area's ID.
    virtual bool TestArea(clsArea* area);
    virtual bool TestAreaID(std::int32_t areaID);
    virtual clsArea* GetArea(std::int32_t areaID);
    // The record after the given one (null: the first); null at the end.
    virtual clsDatasource* GetNextDatasource(clsDatasource* source);
    virtual clsDatasource* GetDatasource(std::uint16_t sourceID);
    // GetDatasource of the area ID's high word.
    virtual clsDatasource* GetDatasourceOfArea(std::int32_t areaID);
    // ANY_AREA_NUMBER lets the dataset choose the number.
    virtual std::int32_t CreateArea(const char* name, std::uint16_t sourceID, std::uint16_t areaNumber,
                                    std::int32_t* areaID);
    virtual std::int32_t EmptyArea(std::int32_t areaID);
    virtual std::int32_t UnloadArea(std::int32_t areaID);
    virtual bool CanImport(const char* extension, std::uint16_t sourceID);
    virtual std::int32_t ImportFile(const char* path, std::uint16_t sourceID, std::uint16_t areaNumber,
                                    clsNamedValueArray* options, std::int32_t* areaID);
    virtual std::int32_t AddImportedFeatures(clsList* created, clsArea* area);
    // The regions where features, and texts and symbols, may be written. By default one
    // shared empty region each, the same object for every dataset and call.
    virtual const clsPolyRegion* GetWriteableRegion();
    virtual const clsPolyRegion* GetWriteableRegion() const;
    virtual const clsPolyRegion* GetWriteableRegionTextAndSymbols();
    virtual const clsPolyRegion* GetWriteableRegionTextAndSymbols() const;
    // 0 when the dataset would take the data source.
    virtual std::int32_t CanConnect(clsDatasource* source);
    virtual std::int32_t Connect(clsDatasource* source);
    virtual std::int32_t ReleaseDatasource(clsDatasource* source) = 0;
    virtual std::int32_t DisconnectSource(std::uint16_t sourceID);
    virtual std::int32_t Disconnect();
    virtual std::int32_t ReconnectSource(std::uint16_t sourceID);
    virtual std::int32_t Reconnect();
    // The stream "State" of the storage: the content file's header ("ORBEL\r\n", 0x1A,
    // version 512), then what SaveStateTo writes. -1 when the stream cannot be had; a
    // stream of another header or version is refused by LoadState.
    virtual std::int32_t SaveState(clsStorage* storage);
    // Writes the dataset ID; 0 when the file took it.
    virtual std::int32_t SaveStateTo(clsBlockFile* file);
    virtual std::int32_t LoadState(clsStorage* storage);
    // Reads the dataset ID; -1 (ID unchanged) on a short read.
    virtual std::int32_t LoadStateFrom(clsBlockFile* file);
    // 0 when connected, else DS_NOT_SUPPORTED.
    virtual std::int32_t GetConnectionStatus();
    virtual bool IsConnected();
    virtual std::int32_t Flush();
    virtual std::int32_t FlushReserved();
    // Hands the dataset to the query, which runs itself over it.
    virtual std::int32_t AcceptQuery(clsQuery* query, std::int16_t flags);
    // True when every part could be visited.
    virtual bool RebuildFeatureIndex(bool markChanged);
    // A list of the area's feature IDs (the caller's), or null.
    virtual clsList* GetAreaFeatureIDs(std::int32_t areaID);
    // Above zero: background work is wanted.
    virtual std::int32_t GetIdlePriority();
    // True when work was done.
    virtual bool DoIdleWork();
    virtual void Lock();
    virtual void Unlock();
    virtual bool IsLocked();
    // Names a class does not know are ignored.
    virtual void SetOption(const char* name, void* value);
    // Answers DSN_WHICH_DATASET with itself (handled); passes every other code to its own
    // listeners, handled when one of them stopped the delivery.
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled);

    // ---- Shared by the dataset classes ----
    // An area for CreateArea: asks the listeners first (DSN_CREATE_AREA), else builds one
    // (without feature-ID pool) with that sheet name; unless [Compatibility] PreDatasetVB
    // is on, the document's area notice may then refuse it. 0 with the area, else -1 and
    // none. `created` (may be null) tells whether the dataset built it.
    std::int32_t CreateAreaObject(const char* fileName, const char* sheetName, std::int32_t areaID, clsArea** area,
                                  bool* created);
    // Imports a file into an area: raster lists resolved, raster areas through the image
    // tiler, zip members extracted to a private temporary file, import modules first, then
    // the NTF reader (vector datasets) or the tiler (raster datasets). The status of the
    // step that ended it.
    std::int32_t ImportIntoArea(const char* path, clsNamedValueArray* options, clsArea* area,
                                clsPropertyList* propertyMap);
    std::int32_t ImportWithModule(const char* path, clsNamedValueArray* options, clsArea* area,
                                  clsPropertyList* propertyMap);
    std::int32_t ImportRaster(const char* path, clsNamedValueArray* options, clsArea* area);
    // The file a raster list names (its first tile), with the tile's settings written into
    // the options when given and the list's note kept in the area; empty when none.
    std::string ResolveCatalogue(const char* path, clsNamedValueArray* options, clsArea* area);
    // The path, or for an NTF file (".ntf" in any case) its section reference.
    static std::string GetAreaNameForFile(const char* path);

    // ---- Not virtual ----
    std::uint32_t GetID() const { return m_nID; }
    void AddHandler(void* cookie, NotifyCallback callback) { m_Notifier.AddHandler(cookie, callback); }
    void RemoveHandler(void* cookie) { m_Notifier.RemoveHandler(cookie); }
    // True when a listener stopped the delivery (handled it).
    bool Notify(std::int32_t code, void* parameter) { return m_Notifier.Notify(code, parameter, this); }
    // The callback through which a dataset listens to another: registered with the
    // listening dataset as the cookie, it calls that dataset's OnNotify.
    static NotifyCallback GetNotifyCallback();
    clsNotifier& GetNotifier() { return m_Notifier; }

    std::int16_t GetLockCount() const { return m_nLockCount; }
    std::uint32_t GetLastUse() const { return m_nLastUse; }
    void SetLastUse(std::uint32_t tick) { m_nLastUse = tick; }
    std::uint32_t GetLifetime() const { return m_nLifetime; }
    void SetLifetime(std::uint32_t milliseconds) { m_nLifetime = milliseconds; }
    // A word for the managing container; no dataset class reads it.
    std::uint32_t GetManagerWord() const { return m_nManagerWord; }
    void SetManagerWord(std::uint32_t value) { m_nManagerWord = value; }

    // The process-wide dataset counter: the last ID handed out. The world dataset saves it
    // with its state and raises it on load, so IDs made after a load never repeat one.
    static std::uint32_t GetIDCounter();
    static void RaiseIDCounter(std::uint32_t atLeast);

protected:
    // A loaded state may carry another ID.
    void SetID(std::uint32_t id) { m_nID = id; }
    // The data source record of a dataset's state, after the base's fields: 0, or -1 without
    // a record or when the file did not take it all.
    static std::int32_t WriteRecord(clsBlockFile* file, const clsDatasource* record);
    // A record read whole from the file, or none.
    static std::unique_ptr<clsDatasource> ReadRecord(clsBlockFile* file);
    // Reads a record whole and only then puts it in place of the held one (deleted): 0, or
    // -1 with the held record kept.
    static std::int32_t ReplaceRecordFrom(clsBlockFile* file, std::unique_ptr<clsDatasource>& held);

private:
    friend class clsContainerDataset;

    std::uint32_t m_nID;
    std::int16_t m_nLockCount = 0;
    std::uint32_t m_nManagerWord = 0;
    std::uint32_t m_nLastUse = 0;
    std::uint32_t m_nLifetime = DATASET_DEFAULT_LIFETIME;
    // Links of the most-recently-used list of the parent container.
    clsDataset* m_pMRUNewer = nullptr;
    clsDataset* m_pMRUOlder = nullptr;
    clsNotifier m_Notifier;
};

// The dataset of a type ID, with that dataset ID, or null: the abstract classes, the world
// dataset (which only the document makes) and unknown IDs are reported (level 2); a class
// whose unit is not built yet answers null without a report.
ORBEL_API clsDataset* CreateDataset(std::uint32_t typeID, std::uint32_t datasetID);
