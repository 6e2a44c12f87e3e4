// The defaults of the dataset interface, the dataset counter and the dataset factory.
#include "core/storage/DATASET.h"

#include <cstring>

#include "core/objects/AREA.h"
#include "core/objects/PREGION.h"
#include "core/storage/BLKFILE.h"
#include "core/storage/DATASET_internal.h"
#include "core/storage/DATASRC.h"
#include "core/storage/DEMANDDS.h"
#include "core/storage/DMNDMGR.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QUERY.h"
#include "core/storage/RASTERDS.h"
#include "core/storage/STG.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/sys/sys.h"

namespace {

// Holds the last ID handed out rather than the next one. The constructor increments before it
// reads, so the first allocated ID is 1.
std::uint32_t g_nDatasetCounter = 0;

// The content file's header, with which every dataset state stream begins.
constexpr char STATE_MAGIC[8] = {'O', 'R', 'B', 'E', 'L', '\r', '\n', 0x1A};
// LoadState compares this for equality, so a new number here makes it refuse every stream written
// with the old one.
constexpr std::int16_t STATE_VERSION = 512;
constexpr const char* STATE_STREAM = "State";

// The context is the cookie given to AddHandler, cast straight from void*, so it must have been
// stored as a clsDataset pointer. The stop flag is only ever raised here and never cleared, so the
// caller has to set it to false before the call.
void CallOnNotify(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
    bool handled = false;
    static_cast<clsDataset*>(context)->OnNotify(code, parameter, sender, &handled);
    if (handled && stop) *stop = true;
}

}  // namespace

clsDataset::clsDataset(std::uint32_t id) : m_nID(id) {
    // Any other ID is taken as it stands and leaves the counter alone, so whoever restores saved
    // IDs must also call RaiseIDCounter.
    if (id == DATASET_ALLOCATE_ID) m_nID = ++g_nDatasetCounter;
}

clsDataset::~clsDataset() = default;

std::uint32_t clsDataset::GetIDCounter() { return g_nDatasetCounter; }

// The counter only moves up: with the counter at 5, a call with 9 makes the next allocated ID 10,
// while a call with 3 changes nothing.
void clsDataset::RaiseIDCounter(std::uint32_t atLeast) {
    if (atLeast > g_nDatasetCounter) g_nDatasetCounter = atLeast;
}

NotifyCallback clsDataset::GetNotifyCallback() { return &CallOnNotify; }

Rectangle clsDataset::GetBounds() {
    // The rectangle is given as a corner and two extents, so each side is twice the infinite size:
    // -1e307 + 2e307 = 1e307, still within the range of a double.
    return Rectangle(clsDPoint(-RECTANGLE_INFINITE_SIZE, -RECTANGLE_INFINITE_SIZE, UNASSIGNED_DOUBLE, 3),
                     2 * RECTANGLE_INFINITE_SIZE, 2 * RECTANGLE_INFINITE_SIZE);
}

std::int32_t clsDataset::GetFeatureCount(std::int32_t) { return -1; }

clsDrawnObject* clsDataset::FindFeatureResident(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    // A class whose FindFeature pages data in must override this. The import code calls it to
    // learn whether the dataset kept a feature, and deletes the feature when the answer is a
    // different object or null.
    return FindFeature(id, areaID, hint);
}

const char* clsDataset::GetTypeName() const { return "DSRoot"; }
std::uint32_t clsDataset::GetTypeID() const { return DSCLASS_ROOT; }
bool clsDataset::IsKindOf(std::uint32_t typeID) const { return typeID == DSCLASS_ROOT; }

clsArea* clsDataset::GetNextArea(clsArea*) { return nullptr; }
std::int32_t clsDataset::GetAreaCount() { return 0; }

bool clsDataset::TestArea(clsArea* area) {
    // Map areas cannot be read here yet; the area's ID goes in when they can.
    (void)area;
    return TestAreaID(UNASSIGNED_AREA_ID);
}

bool clsDataset::TestAreaID(std::int32_t) { return false; }
clsArea* clsDataset::GetArea(std::int32_t) { return nullptr; }
clsDatasource* clsDataset::GetNextDatasource(clsDatasource*) { return nullptr; }
clsDatasource* clsDataset::GetDatasource(std::uint16_t) { return nullptr; }

// Area ID 0x00030005 asks for source 3. The lookup goes through the virtual GetDatasource, so a
// class that overrides that one gets this answer as well.
clsDatasource* clsDataset::GetDatasourceOfArea(std::int32_t areaID) { return GetDatasource(SourceIDOfArea(areaID)); }

std::int32_t clsDataset::CreateArea(const char*, std::uint16_t, std::uint16_t, std::int32_t*) { return DS_FAILED; }
std::int32_t clsDataset::EmptyArea(std::int32_t) { return DS_FAILED; }
std::int32_t clsDataset::UnloadArea(std::int32_t) { return DS_FAILED; }
bool clsDataset::CanImport(const char*, std::uint16_t) { return false; }

std::int32_t clsDataset::ImportFile(const char*, std::uint16_t, std::uint16_t, clsNamedValueArray*, std::int32_t*) {
    return DS_FAILED;
}

std::int32_t clsDataset::AddImportedFeatures(clsList*, clsArea*) { return DS_FAILED; }

// One empty region each, shared by every dataset.
namespace {
// A static inside the function is built on the first call, so the region is ready even for a
// caller that runs during static initialisation.
const clsPolyRegion& EmptyWriteableRegion() {
    static const clsPolyRegion region;
    return region;
}
const clsPolyRegion& EmptyTextAndSymbolRegion() {
    static const clsPolyRegion region;
    return region;
}
}  // namespace

const clsPolyRegion* clsDataset::GetWriteableRegion() { return &EmptyWriteableRegion(); }
const clsPolyRegion* clsDataset::GetWriteableRegion() const { return &EmptyWriteableRegion(); }
const clsPolyRegion* clsDataset::GetWriteableRegionTextAndSymbols() { return &EmptyTextAndSymbolRegion(); }
const clsPolyRegion* clsDataset::GetWriteableRegionTextAndSymbols() const { return &EmptyTextAndSymbolRegion(); }

std::int32_t clsDataset::CanConnect(clsDatasource*) { return DS_WRONG_SOURCE; }
std::int32_t clsDataset::Connect(clsDatasource*) { return DS_WRONG_SOURCE; }
std::int32_t clsDataset::DisconnectSource(std::uint16_t) { return DS_NOT_SUPPORTED; }
std::int32_t clsDataset::Disconnect() { return DS_NOT_SUPPORTED; }
std::int32_t clsDataset::ReconnectSource(std::uint16_t) { return DS_FAILED; }
std::int32_t clsDataset::Reconnect() { return DS_FAILED; }

// The frame around the virtual SaveStateTo: a class adds its own fields by overriding that method,
// and the header and stream handling stay here.
std::int32_t clsDataset::SaveState(clsStorage* storage) {
    if (!storage) return DS_FAILED;
    std::unique_ptr<platform::sys::File> stream = storage->OpenStream(STATE_STREAM, STG_OPEN_CREATE, STG_NO_SIZE_HINT);
    if (!stream) return DS_FAILED;
    try {
        // An existing stream is opened again with its old content, so it is cut to nothing first;
        // otherwise a shorter state would leave the tail of the longer one behind it.
        stream->SetLength(0);
        clsBlockFile file(stream.get());
        WriteBytes(file, STATE_MAGIC, sizeof STATE_MAGIC);
        WriteShort(file, STATE_VERSION);
        // The status is held until the stream has been closed, so a failure reported by
        // SaveStateTo passes through the same closing steps as a success.
        std::int32_t result = SaveStateTo(&file);
        // The block file works on the stream, so it is flushed and detached before the stream is
        // closed beneath it. A FileException from these steps still reaches the handler below and
        // turns the result into a failure.
        file.Flush();
        file.Detach();
        stream->Close();
        return result;
    } catch (const platform::sys::FileException& e) {
        CORE_REPORT(CORE_ERROR, "Dataset state could not be written: %s", e.what());
        return DS_FAILED;
    }
}

// Only the ID is stored; lock count, last use, lifetime and manager word are not part of the
// state. LoadStateFrom must read fields in exactly the order they are written here.
std::int32_t clsDataset::SaveStateTo(clsBlockFile* file) {
    if (!file) return DS_FAILED;
    try {
        WriteLong(*file, static_cast<std::int32_t>(m_nID));
    } catch (const platform::sys::FileException&) {
        return DS_FAILED;
    }
    // Catching the exception is not enough: the file's own state is checked too before success is
    // reported.
    return file->IsGood() ? DS_OK : DS_FAILED;
}

std::int32_t clsDataset::LoadState(clsStorage* storage) {
    if (!storage) return DS_FAILED;
    std::unique_ptr<platform::sys::File> stream = storage->OpenStream(STATE_STREAM, STG_OPEN_READONLY, STG_NO_SIZE_HINT);
    if (!stream) return DS_FAILED;
    try {
        clsBlockFile file(stream.get());
        char magic[sizeof STATE_MAGIC];
        std::int16_t version = 0;
        // The order of the tests matters: the length is checked before the comparison, so memcmp
        // never sees bytes that were not read, and the version is read only once the magic has
        // matched. Up to this point the dataset is unchanged.
        if (file.ReadBytes(magic, sizeof magic) != sizeof magic || std::memcmp(magic, STATE_MAGIC, sizeof magic) != 0 ||
            !ReadShort(file, &version) || version != STATE_VERSION)
            return DS_FAILED;
        return LoadStateFrom(&file);
    } catch (const platform::sys::FileException&) {
        return DS_FAILED;
    }
}

std::int32_t clsDataset::LoadStateFrom(clsBlockFile* file) {
    if (!file) return DS_FAILED;
    std::int32_t id = 0;
    try {
        if (!ReadLong(*file, &id)) return DS_FAILED;
    } catch (const platform::sys::FileException&) {
        return DS_FAILED;
    }
    // Assigned only after the whole value has been read. The process-wide counter does not follow;
    // RaiseIDCounter does that separately.
    m_nID = static_cast<std::uint32_t>(id);
    return DS_OK;
}

std::int32_t clsDataset::GetConnectionStatus() { return DS_NOT_SUPPORTED; }
// Derived from the virtual status, so a class that overrides GetConnectionStatus need not override
// this too.
bool clsDataset::IsConnected() { return GetConnectionStatus() == DS_OK; }
std::int32_t clsDataset::Flush() { return DS_FAILED; }
std::int32_t clsDataset::FlushReserved() { return DS_FAILED; }

std::int32_t clsDataset::AcceptQuery(clsQuery* query, std::int16_t flags) {
    // The query decides: it passes over a dataset whose data source it does not want.
    if (!query) return DS_FAILED;
    return query->RunOn(this, flags);
}

bool clsDataset::RebuildFeatureIndex(bool) { return true; }
clsList* clsDataset::GetAreaFeatureIDs(std::int32_t) { return nullptr; }
std::int32_t clsDataset::GetIdlePriority() { return DATASET_NO_IDLE_WORK; }
bool clsDataset::DoIdleWork() { return false; }
// Locks nest: after two Lock calls one Unlock leaves the count at 1 and the dataset locked. Each
// Unlock must match an earlier Lock, because a count below zero would swallow the next one.
void clsDataset::Lock() { ++m_nLockCount; }
void clsDataset::Unlock() { --m_nLockCount; }
bool clsDataset::IsLocked() { return m_nLockCount > 0; }
void clsDataset::SetOption(const char*, void*) {}

void clsDataset::OnNotify(std::int32_t code, void* parameter, void*, bool* handled) {
    // This question ends here and is not passed to the listeners, so when datasets listen to one
    // another the first one reached names itself.
    if (code == DSN_WHICH_DATASET) {
        if (parameter) *static_cast<clsDataset**>(parameter) = this;
        if (handled) *handled = true;
        return;
    }
    // Notify stands to the left of the && so that the listeners hear the code even when the caller
    // passes no flag. They see this dataset as the sender, not the original one.
    if (Notify(code, parameter) && handled) *handled = true;
}

// The object comes from new and belongs to the caller, who must be ready for null.
clsDataset* CreateDataset(std::uint32_t typeID, std::uint32_t datasetID) {
    switch (typeID) {
        case DSCLASS_NATIVE:
            return new clsNativeDataset(datasetID);
        case DSCLASS_NATIVE_RASTER:
            return new clsNativeRaster(datasetID);
        case DSCLASS_DEMAND_RASTER:
            return new clsDemandRaster(datasetID);
        case DSCLASS_DEMAND_VECTOR:
            return new clsDemandDataset(datasetID);
        case DSCLASS_DEMAND_MANAGER:
            return new clsDemandManager(datasetID);
        case DSCLASS_ROOT:
        case DSCLASS_CONTAINER:
            CORE_REPORT(CORE_ERROR, "Attempt to instantiate abstract dataset class!");
            return nullptr;
        case DSCLASS_WORLD:
            CORE_REPORT(CORE_ERROR, "Nested world dataset!");
            return nullptr;
        // DSCLASS_RASTER has no case of its own, so it ends here like any unknown ID.
        default:
            CORE_REPORT(CORE_ERROR, "Unknown dataset class id!");
            return nullptr;
    }
}

clsDatasetCursor::clsDatasetCursor(clsDataset* owner, const Rectangle* rect)
    : m_pOwner(owner), m_pRect(rect ? std::make_unique<Rectangle>(*rect) : nullptr) {}

clsDatasetCursor::~clsDatasetCursor() = default;

std::int32_t clsDatasetCursor::Next(clsArea** area) {
    if (area) *area = nullptr;
    return AREA_CURSOR_END;
}

std::int32_t clsDataset::WriteRecord(clsBlockFile* file, const clsDatasource* record) {
    if (!file || !record) return DS_FAILED;
    try {
        return record->WriteTo(*file) ? DS_OK : DS_FAILED;
    } catch (const platform::sys::FileException&) {
        return DS_FAILED;
    }
}

// The record is owned locally until it is complete, so a short read or an exception destroys the
// half-filled one and the caller gets null.
std::unique_ptr<clsDatasource> clsDataset::ReadRecord(clsBlockFile* file) {
    if (!file) return nullptr;
    auto source = std::make_unique<clsDatasource>();
    try {
        if (!source->ReadFrom(*file)) return nullptr;
    } catch (const platform::sys::FileException&) {
        return nullptr;
    }
    return source;
}

std::int32_t clsDataset::ReplaceRecordFrom(clsBlockFile* file, std::unique_ptr<clsDatasource>& held) {
    std::unique_ptr<clsDatasource> source = ReadRecord(file);
    if (!source) return DS_FAILED;
    // The assignment deletes the old record, so raw pointers to it must not be used after a
    // successful call.
    held = std::move(source);
    return DS_OK;
}

// The result starts as null because NextAreaInList asks for the index one past the last area and
// takes null as the end.
clsArea* AreaAt(const clsList* areas, std::int32_t index) {
    clsArea* area = nullptr;
    if (areas) areas->GetAt(index, &area);
    return area;
}

// In a list of A, B, C the area after B is C and after C comes null. An area that is not in the
// list, null included, gives A, so a loop that drops areas must fetch the next one before dropping
// the current one, or it starts over.
clsArea* NextAreaInList(const clsList* areas, const clsArea* area) {
    if (!areas || areas->GetCount() == 0) return nullptr;
    for (std::int32_t i = 0; i < areas->GetCount(); ++i)
        if (AreaAt(areas, i) == area) return AreaAt(areas, i + 1);
    return AreaAt(areas, 0);
}

// The list is tested in the loop condition, so a null list simply finds nothing. Null entries are
// passed over, and the first match wins.
clsArea* FindAreaInList(const clsList* areas, std::int32_t areaID) {
    for (std::int32_t i = 0; areas && i < areas->GetCount(); ++i)
        if (clsArea* area = AreaAt(areas, i); area && area->GetAreaID() == areaID) return area;
    return nullptr;
}

clsAreaListCursor::clsAreaListCursor(clsDataset* owner, clsList* areas, const Rectangle* rect)
    : clsDatasetCursor(owner, rect), m_pIterator(areas ? std::make_unique<clsIteratorHolder>(areas) : nullptr) {}

clsAreaListCursor::~clsAreaListCursor() = default;

// Each call carries on from where the iterator stopped and skips areas until one fits, so the walk
// runs once from front to back. A null argument still uses up an area.
std::int32_t clsAreaListCursor::Next(clsArea** area) {
    if (area) *area = nullptr;
    if (!m_pIterator || !m_pIterator->GetList()) return AREA_CURSOR_END;
    clsArea* candidate = nullptr;
    while (m_pIterator->Next(&candidate) == LIST_DONE) {
        if (!candidate) continue;
        // Without a rectangle the test is skipped and every non-null area is returned.
        if (const Rectangle* rect = GetRect(); rect && !candidate->GetSheetBounds().Touches(*rect)) continue;
        if (area) *area = candidate;
        return 0;
    }
    return AREA_CURSOR_END;
}
