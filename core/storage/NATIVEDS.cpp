// The native dataset and its area cursor.
#include "core/storage/NATIVEDS.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/storage/DATASET_internal.h"
#include "core/storage/DATASRC.h"
#include "core/storage/FSSTG.h"
#include "core/storage/FTRINDEX.h"
#include "core/storage/PROGRESS.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/QUERY.h"
#include "core/storage/STGMGR.h"
#include "core/storage/TVXFILE.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "orbel/COREVAR.h"
#include "platform/sys/file.h"
#include "platform/sys/sys.h"

// Keeps areas and their features in a quadtree, backed by one data source record and a storage
// manager. Connect starts with an empty tree, Reconnect fills it from the saved state stream, and
// both build the tree, the area list and the storage manager together; Disconnect drops all three
// but keeps the record. A non-null m_pQuadtree is what counts as connected, and many calls answer
// DS_NOT_SUPPORTED without it. Feature calls go on to the tree, while area calls work on the list
// and tell listeners through Notify. Flush writes the areas and then the tree, the order in which
// Reconnect reads them.
bool CheckQuadtreeDuringUnload = true;
// When true, the unload walk flushes the current document's pending features before it removes
// each feature, besides the single flush Unload makes when a whole area goes.
bool DestroyWaitingDuringUnload = false;

namespace {

// A borrowed pointer to a tree some dataset owns. It is filled only when a tree is built while the
// slot is empty, so it can be null although other datasets still hold trees.
clsQuadtree* g_pFirstQuadtree = nullptr;

// How far an unloaded area's walk reaches past its feature bounds, so that features that
// grew beyond the recorded bounds still go.
constexpr double UNLOAD_MARGIN = 1000000.0;
// Widths and heights are divided by this before their base-2 logarithm is taken, so a size equal
// to it gives 0.
constexpr double SIZE_UNIT = 1000000000.0;

// Gives null for a null list, and also when GetAt leaves the pointer unfilled, so callers test the
// result and not the index.
clsDrawnObject* ObjectAt(const clsList* list, std::int32_t index) {
    clsDrawnObject* object = nullptr;
    if (list) list->GetAt(index, &object);
    return object;
}

// The name becomes a sub-storage of the document's storages: nothing may reach outside.
// A refused name is reported.
bool IsUsableConnection(const std::string& text) {
    // A colon followed by either slash is refused wherever it stands in the text, before the
    // storage's own name check is asked.
    const bool drivePath = text.find(":\\") != std::string::npos || text.find(":/") != std::string::npos;
    if (!drivePath && clsFileSystemStorage::IsValidName(text.c_str())) return true;
    CORE_REPORT(CORE_ERROR, "Unsupported connection string");
    return false;
}

// Rounds to the nearest power: 8 and 6 both give 3, 5 gives 2. The value must be positive and
// finite, since the logarithm of 0 is minus infinity and has no integer form.
std::int32_t RoundedLog2(double value) { return static_cast<std::int32_t>(std::round(std::log2(value))); }

}  // namespace

// ===================================================================================
// clsNativeDataset: life
// ===================================================================================

clsNativeDataset::clsNativeDataset(std::uint32_t id) : clsDataset(id) {}

// Areas are released here without any DSN_AREA_DROPPED notice, and the source record, which the
// dataset owns, goes last.
clsNativeDataset::~clsNativeDataset() {
    DropTree(false);
    m_pDatasource.reset();
}

clsQuadtree* clsNativeDataset::GetFirstQuadtree() { return g_pFirstQuadtree; }

// Callers make sure that no tree exists yet. The storage manager is named after the source's
// connection string, so the record has to be in place first.
void clsNativeDataset::BuildTree() {
    m_pQuadtree.reset(new clsQuadtree());
    if (clsCoreDoc* doc = GetCurrentDoc()) {
        m_pQuadtree->SetDocument(doc);
        m_pQuadtree->SetPropertyMap(doc->GetPropertyMap());
    }
    if (!g_pFirstQuadtree) g_pFirstQuadtree = m_pQuadtree.get();
    // The tree gets its storage manager by sending QTN_STORAGE_REQUEST, which OnNotify answers.
    // Until m_pStorage is set two lines down, such a request stays unanswered.
    m_pQuadtree->AddHandler(this, GetNotifyCallback());
    m_pAreas.reset(new clsList(static_cast<std::int16_t>(sizeof(clsArea*)), nullptr));
    m_pStorage.reset(new clsStorageManager(m_pDatasource ? m_pDatasource->GetConnectString() : std::string()));
}

void clsNativeDataset::DropAreas(bool announce) {
    if (!m_pAreas) return;
    // Taken out one by one, so that a listener told of the drop finds the rest still held.
    while (m_pAreas->GetCount() > 0) {
        clsArea* area = AreaAt(m_pAreas.get(), 0);
        m_pAreas->RemoveAt(0);
        if (!area) continue;
        if (announce) {
            clsDatasetPair pair{this, area};
            Notify(DSN_AREA_DROPPED, &pair);
        }
        // Released only after the notice, because the pair given to listeners carries this
        // pointer.
        area->Release();
    }
    m_pAreas.reset();
}

void clsNativeDataset::DropTree(bool announce) {
    if (m_pQuadtree) {
        m_pQuadtree->RemoveHandler(this);
        // Cleared while the tree still exists, so GetFirstQuadtree cannot hand out a pointer to a
        // destroyed one.
        if (g_pFirstQuadtree == m_pQuadtree.get()) g_pFirstQuadtree = nullptr;
        // The tree's quadrants may still ask for storage while they go: the manager stays
        // until they have.
        m_pQuadtree.reset();
    }
    DropAreas(announce);
    m_pStorage.reset();
}

// ===================================================================================
// Root operations
// ===================================================================================

Rectangle clsNativeDataset::GetBounds() {
    Rectangle bounds(0, 0, 0, 0);
    if (m_pQuadtree) m_pQuadtree->GetBounds(&bounds);
    return bounds;
}

// UNASSIGNED_AREA_ID asks for the sum over all areas in the list; an area ID that is not in the
// list counts as 0.
std::int32_t clsNativeDataset::GetFeatureCount(std::int32_t areaID) {
    if (!m_pQuadtree || !m_pAreas) return 0;
    if (areaID == UNASSIGNED_AREA_ID) {
        std::int32_t total = 0;
        for (std::int32_t i = 0; i < m_pAreas->GetCount(); ++i)
            if (clsArea* area = AreaAt(m_pAreas.get(), i))
                total += clsFeatureIndex(area->GetAreaID(), m_pQuadtree.get()).GetLiveCount();
        return total;
    }
    if (!GetArea(areaID)) return 0;
    return clsFeatureIndex(areaID, m_pQuadtree.get()).GetLiveCount();
}

clsDrawnObject* clsNativeDataset::FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    return m_pQuadtree ? m_pQuadtree->FindFeature(id, areaID, hint, false) : nullptr;
}

clsDrawnObject* clsNativeDataset::FindFeatureResident(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    return m_pQuadtree ? m_pQuadtree->FindFeature(id, areaID, hint, true) : nullptr;
}

std::int32_t clsNativeDataset::ForEachFeature(DatasetFeatureFunc callback, void* context, const Rectangle& region,
                                              std::int16_t mode) {
    if (!m_pQuadtree) return DS_NOT_SUPPORTED;
    return m_pQuadtree->ForEachFeature(callback, context, &region, mode);
}

std::int32_t clsNativeDataset::RunQuery(clsQuery* query, std::int16_t flags) {
    if (!m_pQuadtree) return DS_NOT_SUPPORTED;
    if (!query) return DS_FAILED;
    // The mask is set anew for each query, to 0 when the source overrides nothing, so a query
    // object used before does not carry an earlier mask along.
    query->SetOverrideMask(m_pDatasource && m_pDatasource->GetPropertyOverride() ? m_pDatasource->GetOverrideMask()
                                                                                 : 0);
    return m_pQuadtree->QueryForDraw(query, flags);
}

std::int32_t clsNativeDataset::AddFeature(clsDrawnObject* feature) {
    return m_pQuadtree ? m_pQuadtree->AddFeature(feature) : DS_NOT_SUPPORTED;
}

std::int32_t clsNativeDataset::AddFeatures(clsFeatureList* features) {
    return m_pQuadtree ? m_pQuadtree->AddFeatures(features) : DS_NOT_SUPPORTED;
}

std::int32_t clsNativeDataset::RemoveFeature(clsDrawnObject* feature) {
    return m_pQuadtree ? m_pQuadtree->RemoveFeature(feature) : DS_NOT_SUPPORTED;
}

std::int32_t clsNativeDataset::RemoveFeatureByID(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    return m_pQuadtree ? m_pQuadtree->RemoveFeatureByKey(id, areaID, hint) : DS_NOT_SUPPORTED;
}

std::int32_t clsNativeDataset::RemoveFeatures(clsFeatureList* features) {
    return m_pQuadtree ? m_pQuadtree->RemoveFeatures(features) : DS_NOT_SUPPORTED;
}

// ===================================================================================
// Type, areas and data sources
// ===================================================================================

const char* clsNativeDataset::GetTypeName() const { return "DSNative"; }
std::uint32_t clsNativeDataset::GetTypeID() const { return DSCLASS_NATIVE; }
bool clsNativeDataset::IsKindOf(std::uint32_t typeID) const {
    return typeID == DSCLASS_NATIVE || clsDataset::IsKindOf(typeID);
}

clsDatasetCursor* clsNativeDataset::NewAreaCursor(const Rectangle* rect) {
    return new clsNativeAreaCursor(this, m_pAreas.get(), rect);
}

clsArea* clsNativeDataset::GetNextArea(clsArea* area) { return NextAreaInList(m_pAreas.get(), area); }

std::int32_t clsNativeDataset::GetAreaCount() { return m_pAreas ? m_pAreas->GetCount() : 0; }

clsArea* clsNativeDataset::GetArea(std::int32_t areaID) { return FindAreaInList(m_pAreas.get(), areaID); }

// Walks a list of at most one: null yields the record, the record yields null. With no record
// held, null yields null as well.
clsDatasource* clsNativeDataset::GetNextDatasource(clsDatasource* source) {
    return source == m_pDatasource.get() ? nullptr : m_pDatasource.get();
}

clsDatasource* clsNativeDataset::GetDatasource(std::uint16_t sourceID) {
    return m_pDatasource && m_pDatasource->GetSourceID() == sourceID ? m_pDatasource.get() : nullptr;
}

std::int32_t clsNativeDataset::CreateArea(const char* name, std::uint16_t sourceID, std::uint16_t areaNumber,
                                          std::int32_t* areaID) {
    // Cleared before the first check, so each failing return leaves the caller with an unassigned
    // ID.
    if (areaID) *areaID = UNASSIGNED_AREA_ID;
    if (!m_pQuadtree || !m_pAreas) return DS_NOT_SUPPORTED;
    if (!m_pDatasource || sourceID != m_pDatasource.get()->GetSourceID()) return DS_WRONG_SOURCE;
    std::uint32_t number = areaNumber;
    // ANY_AREA_NUMBER lets the source pick and write the number into the variable; any other value
    // must be reserved exactly as asked. The number is held from here on, so a later failure has
    // to give it back.
    const bool taken = areaNumber == ANY_AREA_NUMBER ? m_pDatasource->TakeAreaNumber(&number)
                                                     : m_pDatasource->ReserveAreaNumber(number);
    if (!taken) return DS_NO_AREA_NUMBER;
    const std::int32_t id = MakeAreaID(sourceID, static_cast<std::uint16_t>(number));
    clsArea* area = nullptr;
    const std::int32_t made = CreateAreaObject(name ? name : "", name ? name : "", id, &area, nullptr);
    if (made != DS_OK || !area) {
        m_pDatasource->ReleaseAreaNumber(number);
        // A call that reports DS_OK but yields no area is turned into DS_FAILED, so callers never
        // get success without an area.
        return made != DS_OK ? made : DS_FAILED;
    }
    if (areaID) *areaID = id;
    area->SetTileKind(AREA_TILE_VECTOR);
    // The area joins the list before the notice goes out, so a listener that looks up the new ID
    // finds it.
    m_pAreas->Add(&area);
    if (!clsFeatureIndex::CreateIndex(id, m_pQuadtree.get()))
        CORE_REPORT(CORE_ERROR, "Couldn't create index file for area");
    clsDatasetPair pair{this, area};
    Notify(DSN_AREA_ADDED, &pair);
    return DS_OK;
}

// ===================================================================================
// Unloading
// ===================================================================================

struct clsNativeDataset::UnloadWalk {
    // Quadrants can hold features of several areas; those with another ID are left in place.
    std::int32_t areaID;
    clsProgressReporter* progress;
};

// Removes and deletes the features of one area. An empty rectangle is passed to the iterator as
// null, which leaves the walk unbounded instead of matching nothing. The caller resets
// suppression, prunes the tree and drops the area; this does the features alone.
void clsNativeDataset::UnloadFeatures(UnloadWalk& walk, const Rectangle& rect) {
    // Quadrant by quadrant, from a copy of each quadrant's list: taking a feature out of the
    // list the walk reads would make it pass over the next one. The iterator keeps trimming
    // off, so no quadrant it handed out is paged out under the copy.
    clsQuadrantIterator quadrants(m_pQuadtree.get(), QTI_DEFER_PAGED_OUT, rect.IsEmpty() ? nullptr : &rect);
    clsQuadrant* quadrant = nullptr;
    std::vector<clsDrawnObject*> leaving;
    for (;;) {
        const std::int32_t step = quadrants.Next(&quadrant);
        // Tested ahead of the next line, which takes any other non-zero step as the end of the
        // walk.
        if (step == QT_WALK_MARKER) continue;
        if (step != 0) break;
        if (!quadrant->PageIn()) continue;
        // The vector is reused from quadrant to quadrant and must start empty, or it would still
        // hold pointers to features deleted in the last round.
        leaving.clear();
        if (clsFeatureList* list = quadrant->GetFeatures()) {
            for (std::int32_t i = 0; i < list->GetCount(); ++i) {
                clsDrawnObject* feature = ObjectAt(list, i);
                if (feature && feature->GetAreaID() == walk.areaID) leaving.push_back(feature);
            }
        }
        for (clsDrawnObject* feature : leaving) {
            feature->NotifyRemoved();
            if (DestroyWaitingDuringUnload)
                if (clsCoreDoc* doc = GetCurrentDoc()) doc->FlushPendingFeatures();
            const std::int32_t featureID = feature->GetID();
            // A feature the tree would not give up still belongs to the tree, so it is neither
            // deleted nor counted as progress.
            if (m_pQuadtree->RemoveFeature(feature) != 0) {
                CORE_REPORT(CORE_ERROR, "RemoveFeature failed");
                continue;
            }
            // This costs one more search for each removed feature. A hit means the key still leads
            // to something, such as a second feature stored under the same ID; it is reported and
            // the walk goes on.
            if (CheckQuadtreeDuringUnload && m_pQuadtree->FindFeature(featureID, walk.areaID, nullptr, false))
                CORE_REPORT(CORE_ERROR, "Feature %ld:%ld unloaded but still in qtree", static_cast<long>(walk.areaID),
                            static_cast<long>(featureID));
            // Listeners heard of the removal through NotifyRemoved, while the feature was still in
            // the tree, so notices are switched off before the delete.
            feature->SuspendNotifications();
            if (feature->GetRefCount() != 0) feature->ReportReferences("clsNativeDataset::UnloadFeatures");
            delete feature;
            if (walk.progress) {
                walk.progress->Step();
                walk.progress->Update();
            }
        }
    }
}

// Serves both EmptyArea and UnloadArea. The order matters: features first, then the list entry and
// its notice, then the index stream, and last the area number and the area itself, which the
// earlier steps still use.
std::int32_t clsNativeDataset::Unload(std::int32_t areaID, bool unloadArea) {
    clsArea* area = GetArea(areaID);
    if (!area || !m_pQuadtree) return DS_NOT_SUPPORTED;
    if (unloadArea && CheckQuadtreeDuringUnload) SetOption("DebugCheckForMultiRefsSilent", nullptr);
    // The previous setting is kept and put back further down, so a caller that had already
    // suppressed resets keeps its own state. No return may be added in between without restoring
    // it.
    const bool suppressed = SetIndexResetSuppressed(true);
    // The live count sizes the progress report, and a count of 0 skips the walk altogether.
    const std::int32_t count = clsFeatureIndex(areaID, m_pQuadtree.get()).GetLiveCount();
    if (count > 0) {
        clsProgressReporter progress(count, 0, 98);
        progress.AddHandler(this, GetNotifyCallback());
        Rectangle rect = area->GetFeatureBounds();
        // Emptying uses the recorded bounds as they are and leaves the ID counter running;
        // unloading resets the counter and widens the walk.
        if (unloadArea) {
            area->ResetNextFeatureID();
            // An empty rectangle must stay empty, since UnloadFeatures takes it to mean the whole
            // tree. Others grow on all sides: a MinX of 0 and a width of 10 become -1000000 and
            // 2000010.
            if (!rect.IsEmpty())
                rect = Rectangle(rect.MinX() - UNLOAD_MARGIN, rect.MinY() - UNLOAD_MARGIN,
                                 rect.Width() + 2 * UNLOAD_MARGIN, rect.Height() + 2 * UNLOAD_MARGIN);
        }
        UnloadWalk walk{areaID, &progress};
        UnloadFeatures(walk, rect);
        progress.RemoveHandler(this);
    }
    // A system area loses its features like any other but stays in the list and keeps its number.
    const bool dropArea = unloadArea && !area->IsSystemArea();
    if (dropArea) {
        // The area leaves the list by pointer match before the notice, so listeners no longer find
        // it there, while the reference released at the end keeps it alive for them.
        for (std::int32_t i = 0; i < m_pAreas->GetCount(); ++i)
            if (AreaAt(m_pAreas.get(), i) == area) {
                m_pAreas->RemoveAt(i);
                break;
            }
        clsDatasetPair pair{this, area};
        Notify(DSN_AREA_DROPPED, &pair);
    }
    m_pQuadtree->PruneEmpty();
    if (unloadArea)
        if (clsCoreDoc* doc = GetCurrentDoc()) doc->FlushPendingFeatures();
    SetIndexResetSuppressed(suppressed);
    // This depends on unloadArea and not on dropArea, so a system area's index stream goes as
    // well.
    if (unloadArea) clsFeatureIndex(areaID, m_pQuadtree.get()).DestroyIndexStream();
    std::int16_t done = 100;
    // Sent even when there was nothing to walk, so a progress display always reaches its end.
    Notify(PROGRESS_NOTICE, &done);
    if (dropArea) {
        // The number is freed after the index stream is destroyed, because a new area given the
        // same number would have the same area ID and so the same index.
        if (m_pDatasource) m_pDatasource->ReleaseAreaNumber(AreaNumberOfArea(areaID));
        area->Release();
    }
    return DS_OK;
}

// The area stays in the list with its number, its index stream and its feature ID counter; only
// its features go.
std::int32_t clsNativeDataset::EmptyArea(std::int32_t areaID) { return Unload(areaID, false); }
std::int32_t clsNativeDataset::UnloadArea(std::int32_t areaID) { return Unload(areaID, true); }

// ===================================================================================
// Importing
// ===================================================================================

bool clsNativeDataset::CanImport(const char*, std::uint16_t) { return true; }

std::int32_t clsNativeDataset::ImportFile(const char* path, std::uint16_t sourceID, std::uint16_t areaNumber,
                                          clsNamedValueArray* options, std::int32_t* areaID) {
    if (areaID) *areaID = UNASSIGNED_AREA_ID;
    if (!m_pQuadtree) return DS_NOT_SUPPORTED;
    if (!m_pDatasource || sourceID != m_pDatasource.get()->GetSourceID()) return DS_WRONG_SOURCE;
    clsArea* area = nullptr;
    // Both 0 and ANY_AREA_NUMBER ask for a new area. A definite number means that area if it
    // exists; otherwise one is created under it further down.
    if (areaNumber != 0 && areaNumber != ANY_AREA_NUMBER) {
        const std::int32_t id = MakeAreaID(sourceID, areaNumber);
        area = GetArea(id);
        clsCoreDoc* doc = GetCurrentDoc();
        if (area && options && doc && doc->GetAllowImportIfNotEmpty() &&
            clsFeatureIndex(id, m_pQuadtree.get()).GetLiveCount() > 0) {
            // The import goes on after the features already there.
            // With a pool: one past the low end of its last free range, as import modules
            // have always been told; the lower bound when nothing is free.
            std::uint32_t first = 0;
            if (clsIDPool* pool = area->GetFeatureIDPool()) {
                // If the last free range starts at 501, first becomes 502.
                if (pool->GetLastFreeStart(&first)) ++first;
            } else
                first = area->PeekNextFeatureID();
            // These two values are written into the caller's own option array, which
            // ImportIntoArea then receives.
            options->SetValue(clsNamedValue("EMPTY", MakeBoolVariant(false)));
            options->SetValue(clsNamedValue("MINFEATUREID", MakeLongVariant(static_cast<std::int32_t>(first))));
        }
    }
    if (!area) {
        std::int32_t made = UNASSIGNED_AREA_ID;
        const std::string name = GetAreaNameForFile(path ? path : "");
        // CreateArea knows only ANY_AREA_NUMBER as a request to choose, so 0 is translated here.
        const std::int32_t result = CreateArea(name.c_str(), sourceID, areaNumber == 0 ? ANY_AREA_NUMBER : areaNumber,
                                               &made);
        if (result != DS_OK) return result;
        area = GetArea(made);
        if (!area) return DS_FAILED;
    }
    const std::int32_t result = ImportIntoArea(path, options, area, GetCurrentPropertyMap());
    if (result == DS_OK && areaID) *areaID = area->GetAreaID();
    return result;
}

// Works in passes over the list: measure the features, update the size and bounds of the area,
// show the features to the document, then move them into the tree. The list ends up holding just
// what the tree did not take.
std::int32_t clsNativeDataset::AddImportedFeatures(clsList* created, clsArea* area) {
    if (!created || !area) return DS_FAILED;
    if (!m_pQuadtree) return DS_NOT_SUPPORTED;
    const std::int32_t count = created->GetCount();

    Rectangle all;
    std::int32_t highest = 0;
    bool any = false;
    double sumWidths = 0, sumHeights = 0;
    std::int32_t polylines = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        clsDrawnObject* feature = ObjectAt(created, i);
        if (!feature) continue;
        Rectangle bounds;
        feature->GetBounds(&bounds);
        // The first feature sets both values instead of being merged with the defaults; otherwise
        // a list with IDs -5 and -3 would report 0 as its highest.
        if (!any) {
            all = bounds;
            highest = feature->GetID();
        } else {
            all.Union(bounds);
            highest = std::max(highest, feature->GetID());
        }
        any = true;
        // The average size is taken from polylines alone, while features of every class count
        // towards the extent.
        if (feature->GetClassID() == CLASSID_POLYLINE) {
            sumWidths += bounds.Width();
            sumHeights += bounds.Height();
            ++polylines;
        }
    }

    if (polylines > 0) {
        const double mean = (sumWidths / polylines + sumHeights / polylines) / SIZE_UNIT;
        const double extent = (all.Width() + all.Height()) / SIZE_UNIT;
        // Degenerate lines (all of size 0) or a point-sized extent say nothing of the size.
        if (mean > 0 && extent > 0 && std::isfinite(mean) && std::isfinite(extent)) {
            // With a mean of 4 units, a is 3; with an extent of 1024 units, b is 11. The
            // difference of 8 adds 2, so the size becomes 5.
            std::int32_t a = RoundedLog2(mean) + 1;
            const std::int32_t b = RoundedLog2(extent) + 1;
            const std::int32_t d = std::abs(b - a);
            // The wider the gap between line size and total extent, the more the size is raised,
            // in steps up to 5.
            if (d > 20) a += 5;
            else if (d > 15) a += 4;
            else if (d > 10) a += 3;
            else if (d > 5) a += 2;
            else if (d > 2) a += 1;
            // Only a size of 0 is replaced, so a value set earlier survives later imports. The
            // clamp keeps it within the 8 bits in which the features receive it below.
            if (area->GetCharacteristicSize() == 0)
                area->SetCharacteristicSize(static_cast<std::int16_t>(std::clamp(a, -128, 127)));
        }
    }

    if (any) {
        // The next ID is one past the highest, such as 42 after 41. Negative IDs and the largest
        // 32-bit value are left out, as neither has a successor in the range of valid counters.
        if (highest >= 0 && highest < 0x7fffffff) area->SetNextFeatureID(static_cast<std::uint32_t>(highest) + 1);
        // Area 1 of the current document gathers the bounds of the others, so an import into any
        // other area widens it too, while an import into area 1 skips this step.
        if (area->GetAreaID() != 1) {
            Rectangle features = area->GetFeatureBounds();
            features.Union(all);
            area->SetFeatureBounds(features);
            // Sheet bounds already present are kept; the feature bounds stand in only when there
            // are none.
            if (area->GetSheetBounds().IsEmpty()) area->SetSheetBounds(features);
            if (clsArea* first = GetAreaInCurrentDoc(1); first && first != area) {
                Rectangle whole = first->GetSheetBounds();
                whole.Union(first->GetFeatureBounds());
                whole.Union(features);
                first->SetFeatureBounds(whole);
                first->SetSheetBounds(whole);
            }
        }
    }

    // The document sees the features before the tree takes them, through a separate list without
    // null entries, so the caller's list is still whole for the loop below.
    if (clsCoreDoc* doc = GetCurrentDoc(); doc && count > 0) {
        clsFeatureList announced;
        for (std::int32_t i = 0; i < count; ++i)
            if (clsDrawnObject* feature = ObjectAt(created, i)) announced.Add(feature);
        doc->RefreshLoadedFeatures(&announced);
    }

    // The former batch area is restored after the loop. A refusal leaves by break and not by
    // return, so that path restores it too.
    const std::int32_t previousBatch = clsFeatureIndex::SetBatchArea(area->GetAreaID(), m_pQuadtree.get());
    // The report starts at 75 and spans 25, so this part fills the last quarter of the whole
    // import.
    clsProgressReporter progress(count, 75, 25);
    progress.AddHandler(this, GetNotifyCallback());
    const auto charSize = static_cast<std::int8_t>(std::clamp<std::int32_t>(area->GetCharacteristicSize(), -128, 127));
    std::int32_t result = DS_OK;
    std::int32_t taken = 0;
    for (; taken < count; ++taken) {
        clsDrawnObject* feature = ObjectAt(created, taken);
        if (feature) {
            // Set before AddFeature, so the tree receives the feature with its area's size already
            // in it.
            feature->SetCharSize(charSize);
            if (m_pQuadtree->AddFeature(feature) != 0) {
                result = DS_FAILED;
                // Leaving here keeps taken at the index of the refused feature. If entry 4 of 10
                // is refused, entries 0 to 3 are cut from the list, and 4 to 9 stay with the
                // caller.
                break;
            }
            area->ReserveFeatureID(static_cast<std::uint32_t>(feature->GetID()));
        }
        // Null entries are stepped over as well, so the report still reaches its count.
        progress.Step();
        progress.Update();
    }
    // What the tree took is the dataset's; the rest stays with whoever made the list.
    if (taken > 0) created->RemoveRange(0, taken - 1);
    clsFeatureIndex::SetBatchArea(previousBatch, m_pQuadtree.get());
    progress.RemoveHandler(this);
    return result;
}

// ===================================================================================
// Regions
// ===================================================================================

// The dataset's own regions while a source other than 0 is held, else the shared empty ones.
const clsPolyRegion* clsNativeDataset::GetWriteableRegion() const {
    return m_pDatasource && m_pDatasource->GetSourceID() != 0 ? &m_WriteableRegion : clsDataset::GetWriteableRegion();
}
// The cast to const picks the other overload; a plain call would pick this one again and never
// end.
const clsPolyRegion* clsNativeDataset::GetWriteableRegion() { return std::as_const(*this).GetWriteableRegion(); }
const clsPolyRegion* clsNativeDataset::GetWriteableRegionTextAndSymbols() const {
    return m_pDatasource && m_pDatasource->GetSourceID() != 0 ? &m_WriteableRegionTextAndSymbols
                                                              : clsDataset::GetWriteableRegionTextAndSymbols();
}
const clsPolyRegion* clsNativeDataset::GetWriteableRegionTextAndSymbols() {
    return std::as_const(*this).GetWriteableRegionTextAndSymbols();
}

// ===================================================================================
// Connecting
// ===================================================================================

std::int32_t clsNativeDataset::CanConnect(clsDatasource* source) {
    if (m_pQuadtree) return DS_ALREADY_CONNECTED;
    return source && source->GetType() == DSTYPE_NATIVE ? DS_OK : DS_WRONG_SOURCE;
}

// All refusals come before the record is taken, so after a failure the source still belongs to the
// caller. On success the dataset owns it.
std::int32_t clsNativeDataset::Connect(clsDatasource* source) {
    if (!source) return DS_FAILED;
    if (!IsUsableConnection(source->GetConnectString())) return DS_FAILED;
    if (m_pQuadtree) return DS_ALREADY_CONNECTED;
    if (source->GetType() != DSTYPE_NATIVE) return DS_WRONG_SOURCE;
    // After a Disconnect the same record may be passed in again. Resetting a unique_ptr to the
    // pointer it already holds would delete the record and keep a dangling pointer.
    if (m_pDatasource.get() != source) m_pDatasource.reset(source);
    BuildTree();
    clsDatasetPair pair{this, source};
    Notify(DSN_SOURCE_CONNECTED, &pair);
    return DS_OK;
}

// Hands ownership back to the caller, but only for the record held here and only after Disconnect,
// since the storage was built from it.
std::int32_t clsNativeDataset::ReleaseDatasource(clsDatasource* source) {
    if (!source || source != m_pDatasource.get()) return DS_NOT_MINE;
    if (m_pQuadtree) return DS_STILL_CONNECTED;
    (void)m_pDatasource.release();  // the caller takes the record back
    return DS_OK;
}

std::int32_t clsNativeDataset::DisconnectSource(std::uint16_t sourceID) {
    if (m_pDatasource && m_pDatasource->GetSourceID() == sourceID) return Disconnect();
    return DS_WRONG_SOURCE;
}

// The record outlives the tree, so it can still be named in the notice and Reconnect can use it
// again. Flush is not run here, so a caller that wants the state saved calls it first.
std::int32_t clsNativeDataset::Disconnect() {
    if (!m_pDatasource) return DS_WRONG_SOURCE;
    if (!m_pQuadtree) return DS_NOT_SUPPORTED;
    DropTree(true);
    clsDatasetPair pair{this, m_pDatasource.get()};
    Notify(DSN_SOURCE_DISCONNECTED, &pair);
    return DS_OK;
}

std::int32_t clsNativeDataset::ReconnectSource(std::uint16_t sourceID) {
    if (m_pDatasource && m_pDatasource->GetSourceID() == sourceID) return Reconnect();
    return DS_WRONG_SOURCE;
}

// Rebuilds a connected state from the stream Flush wrote. Failure at any step ends in the same
// place, with the tree, areas and storage dropped and the record kept for another try.
std::int32_t clsNativeDataset::Reconnect() {
    if (!m_pDatasource) return DS_WRONG_SOURCE;
    if (m_pQuadtree) return DS_ALREADY_CONNECTED;
    // A record read from a saved state may carry any name.
    if (!IsUsableConnection(m_pDatasource->GetConnectString())) return DS_FAILED;
    BuildTree();
    bool ok = false;
    // Remembers which areas were announced, so that a failure halfway withdraws exactly those.
    std::vector<clsArea*> announced;
    std::unique_ptr<platform::sys::File> stream = m_pStorage->OpenStreamForRead(NATIVE_STATE_STREAM);
    if (!stream) {
        CORE_REPORT(CORE_ERROR, "No quadtree state stream found.");
    } else {
        std::unique_ptr<clsTvxFile> file;
        try {
            file = clsTvxFile::OpenForRead(stream.get());
        } catch (const platform::sys::FileException&) {
            file.reset();
        }
        if (!file) {
            CORE_REPORT(CORE_ERROR, "Unable to read quadtree state stream");
        } else {
            file->AddHandler(GetNotifyCallback(), this);
            // Starts as null so that the delete on failure is harmless when reading never got as
            // far as the tree.
            clsQuadrant* root = nullptr;
            try {
                // The areas are stored ahead of the tree. They are also announced before it is
                // read, so a listener sees the area while its features are not there yet.
                if (file->ReadAreas(m_pAreas.get())) {
                    for (std::int32_t i = 0; i < m_pAreas->GetCount(); ++i) {
                        clsArea* area = AreaAt(m_pAreas.get(), i);
                        if (!area) continue;
                        announced.push_back(area);
                        clsDatasetPair pair{this, area};
                        Notify(DSN_AREA_ADDED, &pair);
                    }
                    ok = file->ReadQuadtree(&root, m_pQuadtree.get());
                }
            } catch (const platform::sys::FileException&) {
                ok = false;
            }
            if (ok) {
                // From here the root belongs to the tree; up to this point a partly read one has
                // to be deleted by this method.
                m_pQuadtree->SetRoot(root);
            } else {
                delete root;
                CORE_REPORT(CORE_ERROR, "Unable to read quadtree state stream");
            }
            file->RemoveHandler(this);
            // The reader works on the stream through a plain pointer, so it has to go before the
            // stream is closed.
            file.reset();
        }
        try {
            stream->Close();
        } catch (const platform::sys::FileException&) {
        }
    }
    if (!ok) {
        // The areas already announced are taken back before they go.
        for (clsArea* area : announced) {
            clsDatasetPair pair{this, area};
            Notify(DSN_AREA_DROPPED, &pair);
        }
        // Called without announcing, since the loop above has already sent the notices.
        DropTree(false);
        return DS_FAILED;
    }
    clsDatasetPair pair{this, m_pDatasource.get()};
    Notify(DSN_SOURCE_CONNECTED, &pair);
    return DS_OK;
}

// ===================================================================================
// State
// ===================================================================================

std::int32_t clsNativeDataset::SaveStateTo(clsBlockFile* file) {
    if (clsDataset::SaveStateTo(file) != DS_OK) return DS_FAILED;
    return WriteRecord(file, m_pDatasource.get());
}

std::int32_t clsNativeDataset::LoadStateFrom(clsBlockFile* file) {
    // A connected dataset keeps the record its tree and areas belong to.
    if (m_pQuadtree) return DS_STILL_CONNECTED;
    // The base class's state comes first and the source record second, as in SaveStateTo. This
    // restores the record alone; areas and features come back with Reconnect.
    if (clsDataset::LoadStateFrom(file) != DS_OK) return DS_FAILED;
    return ReplaceRecordFrom(file, m_pDatasource);
}

std::int32_t clsNativeDataset::GetConnectionStatus() { return m_pQuadtree ? DS_OK : DS_NOT_SUPPORTED; }

// Writes the areas and the tree into the state stream. Exceptions from the file layer are caught
// at each stage and turned into DS_FAILED, so that the stream is closed and its reference dealt
// with on every path.
std::int32_t clsNativeDataset::Flush() {
    if (!m_pQuadtree || !m_pStorage) return DS_NOT_SUPPORTED;
    std::unique_ptr<clsStreamRef> ref;
    std::unique_ptr<platform::sys::File> stream;
    try {
        stream = m_pStorage->CreateStream(NATIVE_STATE_STREAM, &ref);
    } catch (const platform::sys::FileException&) {
        stream.reset();
    }
    if (!stream) return DS_FAILED;
    bool ok = false;
    bool opened = false;
    try {
        // Cut to nothing first, so a shorter state leaves no tail of a longer one behind it.
        stream->SetLength(0);
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(stream.get());
        if (file) {
            // Separates a write that failed from a file that could not be set up; only the former
            // is reported as a failed commit.
            opened = true;
            if (clsCoreDoc* doc = GetCurrentDoc()) file->SetCompressionLevel(doc->GetCompression());
            file->AddHandler(GetNotifyCallback(), this);
            // The tree is not written when writing the areas fails.
            ok = file->WriteAreas(m_pAreas.get()) && m_pQuadtree->SaveState(file.get());
            file->RemoveHandler(this);
            // Flushed inside the try block, so an exception here also counts as a failed save.
            if (ok) file->Flush();
        }
    } catch (const platform::sys::FileException&) {
        ok = false;
    }
    try {
        stream->Close();
    } catch (const platform::sys::FileException&) {
        ok = false;
    }
    // The stream object is gone before its reference is destroyed below.
    stream.reset();
    // A write that threw (a full disk) or a close that did is as failed a commit as a refused one.
    if (opened && !ok) CORE_REPORT(CORE_ERROR, "Quadtree commit failed!");
    // An incomplete state is given up here. An exception while doing so changes nothing, as the
    // call is failing already.
    if (!ok && ref) {
        try {
            m_pStorage->DestroyRef(*ref);
        } catch (const platform::sys::FileException&) {
        }
    }
    return ok ? DS_OK : DS_FAILED;
}

// Resets the index of each area and then has the tree enter its features again. Without a tree
// there is nothing to rebuild, which counts as success.
bool clsNativeDataset::RebuildFeatureIndex(bool markChanged) {
    if (!m_pQuadtree || !m_pAreas) return true;
    for (std::int32_t i = 0; i < m_pAreas->GetCount(); ++i)
        if (clsArea* area = AreaAt(m_pAreas.get(), i)) clsFeatureIndex(area->GetAreaID(), m_pQuadtree.get()).Reset();
    return m_pQuadtree->ReindexAll(markChanged);
}

// The caller owns the list it gets. Null stands for an unknown area and equally for one without
// live features, so an empty list is never returned.
clsList* clsNativeDataset::GetAreaFeatureIDs(std::int32_t areaID) {
    if (!m_pQuadtree || !GetArea(areaID)) return nullptr;
    std::unique_ptr<clsList> ids = clsFeatureIndex(areaID, m_pQuadtree.get()).GetLiveFeatureIDs();
    if (!ids || ids->GetCount() == 0) return nullptr;
    return ids.release();
}

std::int32_t clsNativeDataset::GetIdlePriority() { return 0x7fffffff; }
bool clsNativeDataset::DoIdleWork() { return m_pQuadtree ? m_pQuadtree->Trim() : false; }

// ===================================================================================
// Options and notices
// ===================================================================================

void clsNativeDataset::CheckForMultiRefs(bool silent) {
    if (!m_pQuadtree || !m_pDatasource) return;
    // Keyed by area and feature ID together, because IDs may repeat between areas: 1:7 and 2:7 are
    // different features.
    std::set<std::pair<std::int32_t, std::int32_t>> seen;
    long errors = 0;
    clsQuadrantIterator quadrants(m_pQuadtree.get(), QTI_PREORDER, nullptr);
    clsQuadrant* quadrant = nullptr;
    for (;;) {
        const std::int32_t step = quadrants.Next(&quadrant);
        if (step == QT_WALK_MARKER) continue;
        if (step != 0) break;
        // A quadrant that cannot be paged in is passed over, so the result speaks only for those
        // that could be read.
        if (!quadrant->PageIn()) continue;
        clsFeatureList* list = quadrant->GetFeatures();
        for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
            clsDrawnObject* feature = ObjectAt(list, i);
            if (!feature) continue;
            // The insertion fails when the key is already there, so each copy after the first is
            // one error: three copies make two.
            if (!seen.emplace(feature->GetAreaID(), feature->GetID()).second) {
                CORE_REPORT(CORE_WARNING, "Feature %ld:%ld is stored more than once",
                            static_cast<long>(feature->GetAreaID()), static_cast<long>(feature->GetID()));
                ++errors;
            }
        }
    }
    // Errors are reported in either mode; silent holds back only the message that none were found.
    if (errors > 0)
        CORE_REPORT(CORE_WARNING, "Dataset '%s' storage contains %ld multi-ref errors",
                    m_pDatasource->GetSourceName().c_str(), errors);
    else if (!silent)
        CORE_REPORT(CORE_WARNING, "No Errors detected in '%s'", m_pDatasource->GetSourceName().c_str());
}

// What value points to depends on the name: a 32-bit integer for the query limit, a C string for
// bulk mode, nothing for the two checks. Names match without regard to case, and unknown ones are
// ignored.
void clsNativeDataset::SetOption(const char* name, void* value) {
    if (!name) return;
    auto is = [name](const char* option) { return platform::sys::equalsNoCase(name, option); };
    if (is("PageInQueryLimit")) {
        if (!value || !m_pQuadtree) return;
        std::int32_t limit = *static_cast<const std::int32_t*>(value);
        // Only -1 reads the profile, and only that value is held to at least 25: a profile entry
        // of 10 gives 25, whereas an explicit 10 is passed on unchanged.
        if (limit == -1)
            limit = std::max<std::int32_t>(
                25, ReadProfileInt("Swapping", "PageInQueryLimit", QT_DEFAULT_PAGE_IN_QUERY_LIMIT));
        m_pQuadtree->SetPageInQueryLimit(limit);
    } else if (is("BulkMode")) {
        if (!m_pQuadtree) return;
        const char* text = static_cast<const char*>(value);
        // Any text other than "On", and null as well, ends bulk mode.
        if (text && platform::sys::equalsNoCase(text, "On"))
            m_pQuadtree->BeginBulk();
        else
            m_pQuadtree->EndBulk();
    } else if (is("DebugCheckForMultiRefs")) {
        CheckForMultiRefs(false);
    } else if (is("DebugCheckForMultiRefsSilent")) {
        CheckForMultiRefs(true);
    }
}

void clsNativeDataset::OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) {
    // The tree's own notice stops here and goes out as a change of this dataset's bounds, with the
    // dataset as its parameter.
    if (code == QTN_ROOT_CHANGED) {
        Notify(DSN_BOUNDS_CHANGED, this);
        return;
    }
    if (code == QTN_STORAGE_REQUEST) {
        if (parameter && m_pStorage) {
            // The request is filled in place with a borrowed pointer and marked as handled only
            // then, so an unfilled request can be told apart. DropTree keeps the manager until the
            // tree is gone.
            static_cast<clsStorageRequest*>(parameter)->manager = m_pStorage.get();
            if (handled) *handled = true;
        }
        return;
    }
    clsDataset::OnNotify(code, parameter, sender, handled);
}
