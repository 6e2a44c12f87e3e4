// The raster dataset base, the native raster dataset and its area cursor.
#include "core/storage/RASTERDS.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/storage/DATASET_internal.h"
#include "core/storage/DATASRC.h"
#include "core/storage/FSSTG.h"
#include "core/storage/PROGRESS.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/QUERY.h"
#include "core/storage/RASTER.h"
#include "core/storage/STGMGR.h"
#include "core/storage/TVXFILE.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/file.h"

namespace {

// The pointer starts as null, so a null list, or a GetAt that stores nothing, gives null. Callers
// test the result before using it.
clsDrawnObject* ObjectAt(const clsList* list, std::int32_t index) {
    clsDrawnObject* object = nullptr;
    if (list) list->GetAt(index, &object);
    return object;
}

}  // namespace

// ===================================================================================
// clsRasterDataset
// ===================================================================================

clsRasterDataset::clsRasterDataset(std::uint32_t id) : clsDataset(id) {}

// The rasters go before the tile cache because each one takes its tiles out of the cache as it is
// deleted. After a derived destructor has already dropped both, these calls find null pointers and
// do nothing.
clsRasterDataset::~clsRasterDataset() {
    DropRasters();
    m_pDatasource.reset();
    DeleteTileCache();
}

// Takes ownership of the cache. Setting the one already held must change nothing: without the
// early return, DeleteTileCache would delete the very object about to be kept.
void clsRasterDataset::SetTileCache(clsRasterTileCache* cache) {
    if (cache == m_pTileCache.get()) return;
    DeleteTileCache();
    m_pTileCache.reset(cache);
}

void clsRasterDataset::DeleteTileCache() {
    m_pTileCache.reset();
}

Rectangle clsRasterDataset::GetBounds() {
    Rectangle bounds(0, 0, 0, 0);
    if (m_pRasters) m_pRasters->GetBounds(&bounds);
    return bounds;
}

// -1 means not connected, which keeps it apart from 0 for a connected dataset without rasters.
// UNASSIGNED_AREA_ID counts the rasters of all areas together.
std::int32_t clsRasterDataset::GetFeatureCount(std::int32_t areaID) {
    if (!m_pRasters) return -1;
    return areaID == UNASSIGNED_AREA_ID ? m_pRasters->GetCount() : m_pRasters->CountInArea(areaID);
}

clsDrawnObject* clsRasterDataset::FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle*) {
    return m_pRasters ? m_pRasters->FindObject(id, areaID) : nullptr;
}

// The region and mode are ignored, so the callback is offered the whole list. The first non-zero
// answer ends the walk and becomes the result.
std::int32_t clsRasterDataset::ForEachFeature(DatasetFeatureFunc callback, void* context, const Rectangle&,
                                              std::int16_t) {
    if (!m_pRasters) return DS_NOT_SUPPORTED;
    if (!callback) return DS_FAILED;
    // A copy: the callback may take a raster out of the list.
    std::vector<clsDrawnObject*> rasters;
    // The copy holds bare pointers. A callback may therefore take a raster out of the dataset, but
    // must not delete one that the walk has still to reach.
    for (std::int32_t i = 0; i < m_pRasters->GetCount(); ++i) rasters.push_back(ObjectAt(m_pRasters.get(), i));
    for (clsDrawnObject* raster : rasters)
        if (const std::int32_t result = callback(raster, context); result != 0) return result;
    return DS_OK;
}

// A query that answers true from Examine has seen enough and ends the walk. That is still DS_OK,
// so the status doesn't tell whether the walk was cut short.
std::int32_t clsRasterDataset::RunQuery(clsQuery* query, std::int16_t) {
    if (!m_pRasters) return DS_NOT_SUPPORTED;
    if (!query) return DS_FAILED;
    for (std::int32_t i = 0; i < m_pRasters->GetCount(); ++i)
        if (clsDrawnObject* raster = ObjectAt(m_pRasters.get(), i); raster && query->Examine(raster)) break;
    return DS_OK;
}

std::int32_t clsRasterDataset::AddFeature(clsDrawnObject* feature) {
    if (!m_pRasters) return DS_NOT_SUPPORTED;
    if (!feature) return DS_FAILED;
    const std::int32_t result = m_pRasters->Add(feature);
    // The handler lets the raster's notices, its request for the tile cache among them, reach
    // OnNotify. It is added only once the list has accepted the raster, so a refused one keeps no
    // link to this dataset.
    if (result == 0) feature->AddHandler(this, GetNotifyCallback());
    return result;
}

// Stops at the first raster that can't be added and returns its status. Those added before it stay
// in the dataset, and a null entry counts as a failure.
std::int32_t clsRasterDataset::AddFeatures(clsFeatureList* features) {
    if (!m_pRasters) return DS_NOT_SUPPORTED;
    if (!features) return DS_FAILED;
    for (std::int32_t i = 0; i < features->GetCount(); ++i)
        if (const std::int32_t result = AddFeature(ObjectAt(features, i)); result != 0) return result;
    return DS_OK;
}

// Takes the raster out of the list and cuts its link to the dataset, but doesn't delete it. If the
// list refuses, the handler stays, as the raster is still held.
std::int32_t clsRasterDataset::RemoveFeature(clsDrawnObject* feature) {
    if (!m_pRasters) return DS_NOT_SUPPORTED;
    if (!feature) return DS_FAILED;
    const std::int32_t result = m_pRasters->Remove(feature);
    if (result == 0) feature->RemoveHandler(this);
    return result;
}

std::int32_t clsRasterDataset::RemoveFeatureByID(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    if (!m_pRasters) return DS_NOT_SUPPORTED;
    // Looked up before the removal, to have the object whose handler must go afterwards. An
    // unknown ID ends here with the list untouched.
    clsDrawnObject* feature = FindFeature(id, areaID, hint);
    if (!feature) return DS_FAILED;
    clsDrawnObject* removed = nullptr;
    const std::int32_t result = m_pRasters->RemoveByKey(id, areaID, &removed);
    if (result == 0) feature->RemoveHandler(this);
    return result;
}

std::int32_t clsRasterDataset::RemoveFeatures(clsFeatureList* features) {
    if (!m_pRasters) return DS_NOT_SUPPORTED;
    if (!features) return DS_FAILED;
    // A copy: the list given may be the dataset's own.
    std::vector<clsDrawnObject*> leaving;
    // Walking the dataset's own list while removing from it would skip entries: of three rasters,
    // index 0 goes, the others move down, and index 1 is then the third, leaving the second
    // behind.
    for (std::int32_t i = 0; i < features->GetCount(); ++i) leaving.push_back(ObjectAt(features, i));
    for (clsDrawnObject* feature : leaving)
        if (const std::int32_t result = RemoveFeature(feature); result != 0) return result;
    return DS_OK;
}

const char* clsRasterDataset::GetTypeName() const { return "DSRaster"; }
std::uint32_t clsRasterDataset::GetTypeID() const { return DSCLASS_RASTER; }
bool clsRasterDataset::IsKindOf(std::uint32_t typeID) const {
    return typeID == DSCLASS_RASTER || clsDataset::IsKindOf(typeID);
}

// Walks a sequence of at most one record: null gives the kept record, and the kept record gives
// null. Without a record, null gives null, so the walk ends at once.
clsDatasource* clsRasterDataset::GetNextDatasource(clsDatasource* source) {
    return source == m_pDatasource.get() ? nullptr : m_pDatasource.get();
}

clsDatasource* clsRasterDataset::GetDatasource(std::uint16_t sourceID) {
    return m_pDatasource && m_pDatasource->GetSourceID() == sourceID ? m_pDatasource.get() : nullptr;
}

// Both refusals come before the record is taken, so a refused record still belongs to the caller.
std::int32_t clsRasterDataset::Connect(clsDatasource* source) {
    if (!source) return DS_FAILED;
    if (m_pRasters) return DS_ALREADY_CONNECTED;
    // Reconnecting passes the record already kept. Resetting the pointer to that same object would
    // delete it while still holding it, hence the test.
    if (source != m_pDatasource.get()) m_pDatasource.reset(source);
    m_pRasters.reset(new clsFeatureList());
    return DS_OK;
}

// The record can be taken back only after Disconnect. While the raster list exists the answer is
// DS_STILL_CONNECTED, and a record other than the kept one gives DS_NOT_MINE.
std::int32_t clsRasterDataset::ReleaseDatasource(clsDatasource* source) {
    if (!m_pDatasource || source != m_pDatasource.get()) return DS_NOT_MINE;
    if (m_pRasters) return DS_STILL_CONNECTED;
    (void)m_pDatasource.release();  // the caller takes the record back
    return DS_OK;
}

// Disconnect is virtual, so going through it here also runs a derived dataset's own teardown.
std::int32_t clsRasterDataset::DisconnectSource(std::uint16_t sourceID) {
    if (m_pDatasource && m_pDatasource->GetSourceID() == sourceID) return Disconnect();
    return DS_WRONG_SOURCE;
}

void clsRasterDataset::DropRasters() {
    if (!m_pRasters) return;
    for (std::int32_t i = 0; i < m_pRasters->GetCount(); ++i) {
        clsDrawnObject* raster = ObjectAt(m_pRasters.get(), i);
        if (!raster) continue;
        // Remembered while the dataset still answers, so the raster can hand its tiles back.
        if (raster->IsKindOf(CLASSID_RASTER)) static_cast<clsRaster*>(raster)->GetTileCache();
        // Must follow the GetTileCache call above: once the handler is gone, the dataset no longer
        // answers the raster's request for the cache.
        raster->RemoveHandler(this);
    }
    // Switched on just before the list is deleted, so that its rasters go with it. During normal
    // use a raster taken out of the list has to survive, as RemoveFeature and EmptyArea rely on.
    m_pRasters->SetOwnsObjects(true);
    m_pRasters.reset();
}

bool clsRasterDataset::AdmitImportedRasters(const clsList* created, clsArea* area) {
    Rectangle all;
    std::uint32_t highest = 0;
    bool any = false;
    // This pass only checks and gathers. A single null or non-raster entry returns false before
    // the area or the system area has been changed.
    for (std::int32_t i = 0; i < created->GetCount(); ++i) {
        clsDrawnObject* feature = ObjectAt(created, i);
        if (!feature || !feature->IsKindOf(CLASSID_RASTER)) return false;
        Rectangle bounds;
        feature->GetBounds(&bounds);
        all.Union(bounds);
        highest = std::max(highest, static_cast<std::uint32_t>(feature->GetID()));
        any = true;
    }
    if (!any) return true;
    if (area->GetAreaID() != 1) {
        // With IDs 5, 9 and 7 the next feature ID becomes 10. IDs are compared as unsigned, so -1
        // counts as 0xFFFFFFFF; adding one to that would wrap to 0, and the area's next ID is then
        // left alone.
        if (highest < 0xFFFFFFFFu) area->SetNextFeatureID(highest + 1);
        // The rectangle keeps growing from step to step. Rasters spanning x 0 to 100 in an area
        // whose features spanned 200 to 300 give 0 to 300, and that wider span is also what the
        // system area takes in below.
        all.Union(area->GetFeatureBounds());
        area->SetFeatureBounds(all);
        // Sheet bounds that are already set are kept, even when the new rasters reach beyond them.
        if (area->GetSheetBounds().IsEmpty()) area->SetSheetBounds(all);
    }
    // Area 1 is the system area. Its feature and sheet bounds both become the union of its old
    // ones and everything gathered above, so they never shrink here. Without such an area in the
    // current document this step is skipped.
    if (clsArea* system = GetAreaInCurrentDoc(1)) {
        all.Union(system->GetSheetBounds());
        all.Union(system->GetFeatureBounds());
        system->SetFeatureBounds(all);
        system->SetSheetBounds(all);
    }
    return true;
}

// The record stays behind, and Reconnect depends on it. A second call finds no raster list and
// answers DS_NOT_SUPPORTED.
std::int32_t clsRasterDataset::Disconnect() {
    if (!m_pDatasource) return DS_WRONG_SOURCE;
    if (!m_pRasters) return DS_NOT_SUPPORTED;
    DropRasters();
    DeleteTileCache();
    return DS_OK;
}

std::int32_t clsRasterDataset::ReconnectSource(std::uint16_t sourceID) {
    if (m_pDatasource && m_pDatasource->GetSourceID() == sourceID) return Reconnect();
    return DS_WRONG_SOURCE;
}

std::int32_t clsRasterDataset::Reconnect() {
    if (!m_pDatasource) return DS_WRONG_SOURCE;
    // The class name in the call bypasses the virtual Connect, so only the base's part runs,
    // giving an empty raster list around the kept record.
    return clsRasterDataset::Connect(m_pDatasource.get());
}

// Writes the base's state first and the record after it. LoadStateFrom reads in the same order, so
// the two must be changed together.
std::int32_t clsRasterDataset::SaveStateTo(clsBlockFile* file) {
    if (clsDataset::SaveStateTo(file) != DS_OK) return DS_FAILED;
    return WriteRecord(file, m_pDatasource.get());
}

std::int32_t clsRasterDataset::LoadStateFrom(clsBlockFile* file) {
    // A connected dataset keeps the record its areas took their numbers from.
    if (m_pRasters) return DS_STILL_CONNECTED;
    if (clsDataset::LoadStateFrom(file) != DS_OK) return DS_FAILED;
    return ReplaceRecordFrom(file, m_pDatasource);
}

std::int32_t clsRasterDataset::GetConnectionStatus() { return m_pRasters ? DS_OK : DS_NOT_SUPPORTED; }

void clsRasterDataset::OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) {
    if (code == NOTIFY_RASTER_GET_TILE_CACHE) {
        // The answer may be null when no cache is set, yet the request still counts as handled.
        // The pointer is only lent; the dataset goes on owning the cache.
        if (parameter) *static_cast<clsRasterTileCache**>(parameter) = m_pTileCache.get();
        if (handled) *handled = true;
        return;
    }
    clsDataset::OnNotify(code, parameter, sender, handled);
}

// ===================================================================================
// clsNativeRaster: helpers
// ===================================================================================

namespace {

// The name becomes a sub-storage of the document's storages: nothing may reach outside, and
// nothing that could be a path on disk. A refused name is reported.
bool IsUsableRasterConnection(const std::string& text) {
    // "C:/img" fails on the colon and "a\b" on the backslash; IsValidName judges what passes both
    // tests.
    if (text.find(':') == std::string::npos && text.find('\\') == std::string::npos &&
        clsFileSystemStorage::IsValidName(text.c_str()))
        return true;
    CORE_REPORT(CORE_ERROR, "Unsupported connection string:\n%s", text.c_str());
    return false;
}

void AnnounceProgressDone(clsDataset* dataset) {
    // Listeners get the address of this local, a 16-bit value, so they must read it during the
    // call and not keep the pointer.
    std::int16_t done = 100;
    dataset->Notify(PROGRESS_NOTICE, &done);
}

}  // namespace

// ===================================================================================
// clsNativeRaster: life and connection
// ===================================================================================

clsNativeRaster::clsNativeRaster(std::uint32_t id) : clsRasterDataset(id) {}

clsNativeRaster::~clsNativeRaster() {
    // The rasters and the cache go while the storage manager the cache writes into is there.
    DropRasters();
    DeleteTileCache();
    // Listeners are told nothing during destruction. The base destructor runs next and has only
    // the data source record left to delete.
    DropConnection(false);
}

void clsNativeRaster::DropConnection(bool announce) {
    if (m_pAreas) {
        // Taken out one by one, so that a listener told of the drop finds the rest still held.
        while (m_pAreas->GetCount() > 0) {
            clsArea* area = AreaAt(m_pAreas.get(), 0);
            m_pAreas->RemoveAt(0);
            if (!area) continue;
            // The notice goes out before Release, so the area in the pair is still alive while
            // listeners look at it.
            if (announce) {
                clsDatasetPair pair{this, area};
                Notify(DSN_AREA_DROPPED, &pair);
            }
            area->Release();
        }
        m_pAreas.reset();
    }
    // The cache was built on the storage manager and writes into it, so it has to go first.
    DeleteTileCache();
    m_pStorage.reset();
}

const char* clsNativeRaster::GetTypeName() const { return "DSNtvRas"; }
std::uint32_t clsNativeRaster::GetTypeID() const { return DSCLASS_NATIVE_RASTER; }
bool clsNativeRaster::IsKindOf(std::uint32_t typeID) const {
    return typeID == DSCLASS_NATIVE_RASTER || clsRasterDataset::IsKindOf(typeID);
}

std::int32_t clsNativeRaster::AcceptsDatasource(clsDatasource* source) {
    return source && source->GetType() == DSTYPE_NATIVE_RASTER ? DS_OK : DS_WRONG_SOURCE;
}

// Tests only the connection state and the record's type. The connection string isn't looked at, so
// Connect can still fail after a DS_OK here.
std::int32_t clsNativeRaster::CanConnect(clsDatasource* source) {
    if (GetRasters()) return DS_ALREADY_CONNECTED;
    return AcceptsDatasource(source);
}

// The tests that can refuse come first, and the base takes the record as the last of them. Nothing
// after that returns a failure, so the caller still owns the record whenever the answer isn't
// DS_OK. An already connected dataset gives DS_FAILED here.
std::int32_t clsNativeRaster::ConnectStorage(clsDatasource* source) {
    if (AcceptsDatasource(source) != DS_OK) return DS_WRONG_SOURCE;
    if (!IsUsableRasterConnection(source->GetConnectString())) return DS_FAILED;
    if (clsRasterDataset::Connect(source) != DS_OK) return DS_FAILED;
    m_pStorage.reset(new clsStorageManager(source->GetConnectString()));
    // Needs the storage manager made just before, as the cache keeps working through it.
    SetTileCache(new clsRasterTileCache(m_pStorage.get()));
    // The items are area pointers, not areas. That is why Add is later given the address of a
    // pointer.
    m_pAreas.reset(new clsList(static_cast<std::int16_t>(sizeof(clsArea*)), nullptr));
    return DS_OK;
}

std::int32_t clsNativeRaster::Connect(clsDatasource* source) {
    const std::int32_t result = ConnectStorage(source);
    if (result != DS_OK) return result;
    clsDatasetPair pair{this, source};
    // Sent last, when storage, cache and area list all exist, so a listener may use the dataset at
    // once.
    Notify(DSN_SOURCE_CONNECTED, &pair);
    return DS_OK;
}

std::int32_t clsNativeRaster::Disconnect() {
    if (!GetRecord()) return DS_WRONG_SOURCE;
    if (!GetRasters()) return DS_NOT_SUPPORTED;
    // Tiles marked up since the last Flush are written before their rasters delete them.
    if (m_pStorage)
        if (clsRasterTileCache* cache = GetTileCache())
            while (cache->PruneRasterTileCache(clsRasterTileCache::PRUNE_WRITE)) {
            }
    // The base drops the rasters and the cache first; only then do the areas go, each with a
    // notice. The record outlives all of this, so the final notice can still name it.
    if (clsRasterDataset::Disconnect() != DS_OK) return DS_FAILED;
    DropConnection(true);
    clsDatasetPair pair{this, GetRecord()};
    Notify(DSN_SOURCE_DISCONNECTED, &pair);
    return DS_OK;
}

std::int32_t clsNativeRaster::Reconnect() {
    clsDatasource* source = GetRecord();
    if (!source) return DS_WRONG_SOURCE;
    if (GetRasters()) return DS_ALREADY_CONNECTED;
    if (ConnectStorage(source) != DS_OK) return DS_FAILED;
    // Stays false until areas and rasters have both been read, so a missing stream, an unreadable
    // file and a broken list all end in the same cleanup below.
    bool ok = false;
    // Remembers the areas listeners were told of, so that a failure can take back exactly those
    // notices.
    std::vector<clsArea*> announced;
    std::unique_ptr<platform::sys::File> stream;
    try {
        // Missing state, whether reported by an exception or by a null stream, fails the whole
        // reconnection instead of giving an empty dataset.
        stream = m_pStorage->OpenStreamForRead(RASTER_STATE_STREAM);
    } catch (const platform::sys::FileException&) {
        stream.reset();
    }
    if (!stream) {
        CORE_REPORT(CORE_ERROR, "No state stream found.");
    } else {
        std::unique_ptr<clsTvxFile> file;
        try {
            file = clsTvxFile::OpenForRead(stream.get());
        } catch (const platform::sys::FileException&) {
            file.reset();
        }
        if (!file) {
            CORE_REPORT(CORE_ERROR, "Unable to read state stream");
        } else {
            // The dataset listens to the file while it reads. Exceptions are caught inside, so
            // RemoveHandler below is reached before the file is deleted, even after a failed read.
            file->AddHandler(GetNotifyCallback(), this);
            try {
                // The areas come first in the stream and are announced before any raster is read.
                if (file->ReadAreas(m_pAreas.get())) {
                    for (std::int32_t i = 0; i < m_pAreas->GetCount(); ++i) {
                        clsArea* area = AreaAt(m_pAreas.get(), i);
                        if (!area) continue;
                        announced.push_back(area);
                        clsDatasetPair pair{this, area};
                        Notify(DSN_AREA_ADDED, &pair);
                    }
                    ok = file->ReadFeatures(GetRasters());
                }
            } catch (const platform::sys::FileException&) {
                ok = false;
            }
            clsFeatureList* rasters = GetRasters();
            // Done even after a failed read: DropRasters asks each raster for its tile cache, and
            // the dataset answers that request through this handler.
            for (std::int32_t i = 0; i < rasters->GetCount(); ++i)
                if (clsDrawnObject* raster = ObjectAt(rasters, i)) raster->AddHandler(this, GetNotifyCallback());
            if (!ok) CORE_REPORT(CORE_ERROR, "Unable to read state stream");
            file->RemoveHandler(this);
            file.reset();
        }
        // A failed close doesn't change the outcome, since by now everything needed has been read.
        try {
            stream->Close();
        } catch (const platform::sys::FileException&) {
        }
    }
    if (!ok) {
        // A damaged state is taken whole or not at all: what was read goes again.
        DropRasters();
        // The area list still holds its references here, so the announced areas are alive while
        // listeners hear that they are dropped.
        for (clsArea* area : announced) {
            clsDatasetPair pair{this, area};
            Notify(DSN_AREA_DROPPED, &pair);
        }
        // Silent, because the notices have just been sent. Announcing here would repeat them, and
        // would also name areas that were read but never announced. The record stays kept, so
        // Reconnect can be tried again.
        DropConnection(false);
        return DS_FAILED;
    }
    clsDatasetPair pair{this, source};
    Notify(DSN_SOURCE_CONNECTED, &pair);
    return DS_OK;
}

std::int32_t clsNativeRaster::Flush() {
    clsFeatureList* rasters = GetRasters();
    if (!rasters || !m_pStorage) return DS_NOT_SUPPORTED;
    if (clsRasterTileCache* cache = GetTileCache())
        while (cache->PruneRasterTileCache(clsRasterTileCache::PRUNE_WRITE)) {
        }
    // Identifies the created stream, so that it can be destroyed at the end if the save fails.
    std::unique_ptr<clsStreamRef> ref;
    std::unique_ptr<platform::sys::File> stream;
    try {
        stream = m_pStorage->CreateStream(RASTER_STATE_STREAM, &ref);
    } catch (const platform::sys::FileException&) {
        stream.reset();
    }
    if (!stream) return DS_FAILED;
    bool ok = false;
    try {
        // Cuts away the previous state; otherwise a shorter new one would be followed by leftover
        // old bytes.
        stream->SetLength(0);
        // The file object lives only inside this block, so it is gone before the stream beneath it
        // is closed.
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(stream.get());
        if (file) {
            if (clsCoreDoc* doc = GetCurrentDoc()) file->SetCompressionLevel(doc->GetCompression());
            file->AddHandler(GetNotifyCallback(), this);
            // Areas before rasters, the order in which Reconnect reads them. If the areas can't be
            // written, the rasters aren't tried.
            if (file->WriteAreas(m_pAreas.get())) {
                ok = file->WriteFeatures(rasters);
                if (!ok) CORE_REPORT(CORE_ERROR, "State save failed - incomplete feature list");
            }
            file->RemoveHandler(this);
            if (ok) file->Flush();
        }
    } catch (const platform::sys::FileException&) {
        ok = false;
    }
    // Unlike in Reconnect, a failed close counts as a failed save, as the end of the state may not
    // have been stored.
    try {
        stream->Close();
    } catch (const platform::sys::FileException&) {
        ok = false;
    }
    // The stream object is let go before the stream it stood for may be destroyed below.
    stream.reset();
    // A half-written state would be read back as a damaged one.
    if (!ok && ref) {
        try {
            m_pStorage->DestroyRef(*ref);
        } catch (const platform::sys::FileException&) {
        }
    }
    return ok ? DS_OK : DS_FAILED;
}

void clsNativeRaster::OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) {
    // Answered only while a storage manager exists. Otherwise the request returns unhandled and
    // isn't passed to the base either, so the sender must check whether a manager was filled in.
    if (code == QTN_STORAGE_REQUEST) {
        if (parameter && m_pStorage) {
            static_cast<clsStorageRequest*>(parameter)->manager = m_pStorage.get();
            if (handled) *handled = true;
        }
        return;
    }
    clsRasterDataset::OnNotify(code, parameter, sender, handled);
}

// ===================================================================================
// clsNativeRaster: areas
// ===================================================================================

clsDatasetCursor* clsNativeRaster::NewAreaCursor(const Rectangle* rect) {
    return new clsNativeRasterCursor(this, m_pAreas.get(), rect);
}

clsArea* clsNativeRaster::GetNextArea(clsArea* area) { return NextAreaInList(m_pAreas.get(), area); }

std::int32_t clsNativeRaster::GetAreaCount() { return m_pAreas ? m_pAreas->GetCount() : 0; }

clsArea* clsNativeRaster::GetArea(std::int32_t areaID) { return FindAreaInList(m_pAreas.get(), areaID); }

std::uint16_t clsNativeRaster::AllocateAreaNumber(std::uint16_t number) {
    clsDatasource* source = GetRecord();
    if (!source) return ANY_AREA_NUMBER;
    // Held in 32 bits because TakeAreaNumber writes a value of that width. Asking for 7 gives 7 if
    // it can be reserved. A result is narrowed to 16 bits only when below ANY_AREA_NUMBER, which
    // doubles as the failure answer.
    std::uint32_t taken = number;
    const bool ok = number == ANY_AREA_NUMBER ? source->TakeAreaNumber(&taken) : source->ReserveAreaNumber(number);
    return ok && taken < ANY_AREA_NUMBER ? static_cast<std::uint16_t>(taken) : ANY_AREA_NUMBER;
}

std::int32_t clsNativeRaster::CreateArea(const char* name, std::uint16_t sourceID, std::uint16_t areaNumber,
                                         std::int32_t* areaID) {
    // Set before any test, so every failure leaves the caller with UNASSIGNED_AREA_ID.
    if (areaID) *areaID = UNASSIGNED_AREA_ID;
    if (!GetRasters() || !m_pAreas) return DS_NOT_SUPPORTED;
    clsDatasource* source = GetRecord();
    if (!source || sourceID != source->GetSourceID()) return DS_WRONG_SOURCE;
    const std::uint16_t number = AllocateAreaNumber(areaNumber);
    if (number == ANY_AREA_NUMBER) return DS_NO_AREA_NUMBER;
    const std::int32_t id = MakeAreaID(sourceID, number);
    clsArea* area = nullptr;
    const std::int32_t made = CreateAreaObject(name ? name : "", name ? name : "", id, &area, nullptr);
    if (made != DS_OK || !area) {
        // The number was taken before the area existed; unless it is given back, it would stay in
        // use with no area behind it.
        source->ReleaseAreaNumber(number);
        return made != DS_OK ? made : DS_FAILED;
    }
    if (areaID) *areaID = id;
    area->SetTileKind(AREA_TILE_RASTER);
    // The list now holds the reference that UnloadArea or DropConnection later releases. Adding
    // comes before the notice, so a listener can already find the area through GetArea.
    m_pAreas->Add(&area);
    clsDatasetPair pair{this, area};
    Notify(DSN_AREA_ADDED, &pair);
    return DS_OK;
}

std::int32_t clsNativeRaster::EmptyArea(std::int32_t areaID) {
    if (!HasArea(areaID)) return DS_NOT_SUPPORTED;
    clsFeatureList* rasters = GetRasters();
    // Gathered first, because the loop below removes from the same list and would otherwise shift
    // entries under the walk.
    std::vector<clsDrawnObject*> leaving;
    for (std::int32_t i = 0; rasters && i < rasters->GetCount(); ++i)
        if (clsDrawnObject* raster = ObjectAt(rasters, i); raster && raster->GetAreaID() == areaID)
            leaving.push_back(raster);
    for (clsDrawnObject* feature : leaving) {
        // Sent while the raster is still in the list and the dataset still listens to it.
        feature->NotifyRemoved();
        if (rasters->Remove(feature) != 0) CORE_REPORT(CORE_ERROR, "RemoveFeature failed");
        clsRaster* raster = feature->IsKindOf(CLASSID_RASTER) ? static_cast<clsRaster*>(feature) : nullptr;
        // Remembered while the dataset still answers: the raster needs it to destroy its tile
        // streams and to take its tiles out of the cache as it goes.
        if (raster) raster->GetTileCache();
        feature->RemoveHandler(this);
        // From here to the delete the raster works silently, so nobody hears from an object about
        // to go.
        feature->SuspendNotifications();
        // Remaining references are reported but don't stop the deletion, so holders must let go of
        // the raster when they hear it is removed.
        if (feature->GetRefCount() != 0) feature->ReportReferences("clsNativeRaster::EmptyArea");
        if (raster) raster->DestroyTileStreams();
        delete feature;
    }
    AnnounceProgressDone(this);
    return DS_OK;
}

std::int32_t clsNativeRaster::UnloadArea(std::int32_t areaID) {
    if (!HasArea(areaID)) return DS_NOT_SUPPORTED;
    // Fetched before the area is emptied; the pointer stays valid until Release below because the
    // list's reference is still held.
    clsArea* area = GetArea(areaID);
    if (EmptyArea(areaID) != DS_OK) return DS_FAILED;
    // A system area loses its rasters but stays in the list, keeps its number and isn't announced
    // as dropped.
    const bool dropArea = !area->IsSystemArea();
    if (dropArea) {
        for (std::int32_t i = 0; i < m_pAreas->GetCount(); ++i)
            if (AreaAt(m_pAreas.get(), i) == area) {
                m_pAreas->RemoveAt(i);
                break;
            }
        clsDatasetPair pair{this, area};
        Notify(DSN_AREA_DROPPED, &pair);
    }
    // Listeners hear of completion twice: from EmptyArea once the rasters are gone, and here once
    // the area has left the list.
    AnnounceProgressDone(this);
    if (dropArea) {
        // Given back only after the notices, so an area created by a listener in the meantime
        // can't receive the same number.
        if (clsDatasource* source = GetRecord()) source->ReleaseAreaNumber(AreaNumberOfArea(areaID));
        area->Release();
    }
    return DS_OK;
}

// ===================================================================================
// clsNativeRaster: importing
// ===================================================================================

bool clsNativeRaster::CanImport(const char*, std::uint16_t) { return true; }

std::int32_t clsNativeRaster::ImportFile(const char* path, std::uint16_t sourceID, std::uint16_t areaNumber,
                                         clsNamedValueArray* options, std::int32_t* areaID) {
    if (areaID) *areaID = UNASSIGNED_AREA_ID;
    // CreateArea fills this local instead of the caller's variable, which receives the ID only
    // after the import has succeeded.
    std::int32_t made = UNASSIGNED_AREA_ID;
    const std::string name = GetAreaNameForFile(path ? path : "");
    const std::int32_t created = CreateArea(name.c_str(), sourceID, areaNumber, &made);
    if (created != DS_OK) return created;
    clsArea* area = GetArea(made);
    if (!area) return DS_FAILED;
    const std::int32_t result = ImportIntoArea(path, options, area, GetCurrentPropertyMap());
    if (result == DS_OK && areaID) *areaID = made;
    return result;
}

std::int32_t clsNativeRaster::AddImportedFeatures(clsList* created, clsArea* area) {
    if (!created || !area) return DS_FAILED;
    clsFeatureList* rasters = GetRasters();
    if (!rasters) return DS_NOT_SUPPORTED;
    // Checked before anything is announced or taken: a refused list is left as it came.
    if (!AdmitImportedRasters(created, area)) return DS_FAILED;
    const std::int32_t count = created->GetCount();
    if (clsCoreDoc* doc = GetCurrentDoc(); doc && count > 0) {
        // RefreshLoadedFeatures is given a feature list while the import's list is a plain one, so
        // the rasters are put into a temporary list for the call.
        clsFeatureList announced;
        for (std::int32_t i = 0; i < count; ++i) announced.Add(ObjectAt(created, i));
        doc->RefreshLoadedFeatures(&announced);
    }
    std::int32_t result = DS_OK;
    // Counts the rasters the list accepted. If adding fails at index 3 of five, this is 3 and
    // RemoveRange(0, 2) takes the first three out of the caller's list, leaving two. At 0 the
    // range would end at -1, so the removal is skipped.
    std::int32_t taken = 0;
    for (; taken < count; ++taken) {
        clsDrawnObject* feature = ObjectAt(created, taken);
        if (rasters->Add(feature) != 0) {
            result = DS_FAILED;
            break;
        }
        feature->AddHandler(this, GetNotifyCallback());
    }
    // What the list took is the dataset's; the rest stays with whoever made the list.
    if (taken > 0) created->RemoveRange(0, taken - 1);
    return result;
}
