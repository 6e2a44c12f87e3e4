// The world dataset: children by data source, source IDs, routing, queries over the children
// in priority order, the children's state and background time.
#include "core/storage/WORLDDS.h"

#include <algorithm>
#include <cstring>

#include "core/document/ACTX.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/storage/AREAITER.h"
#include "core/storage/BLKFILE.h"
#include "core/storage/DATASRC.h"
#include "core/storage/DEMANDDS.h"
#include "core/storage/DMNDMGR.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QUERY.h"
#include "core/storage/RASTERDS.h"
#include "core/storage/STG.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/bytes.h"
#include "platform/sys/sys.h"

namespace {

// The storage name's 8 characters and their zero byte.
constexpr std::size_t CHILD_NAME_BYTES = 9;
// A child record holds the type ID in bytes 0 to 3 and the dataset ID in bytes 4 to 7, so the name
// starts at byte 8 and, with its zero byte, ends at byte 16.
constexpr std::size_t CHILD_NAME_OFFSET = 8;

// Children are walked in order of their dataset ID.
bool ByID(const clsDataset* a, const clsDataset* b) { return a->GetID() < b->GetID(); }

// The spatial order: by MinY, then by MinX, both ascending.
int CompareSpatially(const Rectangle& a, const Rectangle& b) {
    // MinX counts only when MinY is equal: a child at MinY 10, MinX 50 comes before one at MinY
    // 20, MinX 0.
    if (a.MinY() != b.MinY()) return a.MinY() < b.MinY() ? -1 : 1;
    if (a.MinX() != b.MinX()) return a.MinX() < b.MinX() ? -1 : 1;
    return 0;
}

// Bounds that tell where a child lies: neither empty nor the whole plane.
bool IsPlacedBounds(const Rectangle& r) { return !(r.Width() == 0 && r.Height() == 0) && !r.IsInfinite(); }

// Writable arrays rather than literals, because SetOption takes its value as a plain void pointer.
char g_BulkOn[] = "On";
char g_BulkOff[] = "Off";

}  // namespace

// ===================================================================================
// World cursor
// ===================================================================================

clsWorldCursor::clsWorldCursor(clsWorldDataset* owner, const Rectangle* rect, std::vector<clsDataset*> children)
    : clsDatasetCursor(owner, rect), m_Children(std::move(children)) {}

clsWorldCursor::~clsWorldCursor() = default;

// Walks the areas of one child after another, with an iterator made only when its child's turn
// comes. The index never goes back here, so once the end is reached further calls keep returning
// AREA_CURSOR_END with a null area. The children are held as plain pointers and have to outlive
// the walk.
std::int32_t clsWorldCursor::Next(clsArea** area) {
    if (area) *area = nullptr;
    while (m_nIndex < m_Children.size()) {
        if (!m_pIterator) m_pIterator = std::make_unique<clsAreaIterator>(m_Children[m_nIndex], GetRect(), 0);
        clsArea* found = nullptr;
        if (m_pIterator->Next(&found) == 0) {
            if (area) *area = found;
            return 0;
        }
        // The spent iterator has to go before the index moves on; the next turn makes a new one
        // only where none is left, and would otherwise ask the old child again.
        m_pIterator.reset();
        ++m_nIndex;
    }
    return AREA_CURSOR_END;
}

// ===================================================================================
// Construction
// ===================================================================================

clsWorldDataset::clsWorldDataset(std::uint32_t id) : clsContainerDataset(id) {}

clsWorldDataset::~clsWorldDataset() {
    // Taken out first, so that nothing a child says on its way out reaches a half-gone world.
    std::vector<clsDataset*> children = std::move(m_Children);
    m_Children.clear();
    m_Spatial.clear();
    m_pIdleCursor = nullptr;
    // Every child stops reporting to the world before the first one is deleted, so deleting one
    // cannot bring in a notification from a sibling. The world owns its children: those still
    // attached here are destroyed with it.
    for (clsDataset* child : children) child->RemoveHandler(this);
    for (clsDataset* child : children) delete child;
}

const char* clsWorldDataset::GetTypeName() const { return "DSWorld"; }
std::uint32_t clsWorldDataset::GetTypeID() const { return DSCLASS_WORLD; }

bool clsWorldDataset::IsKindOf(std::uint32_t typeID) const {
    return typeID == DSCLASS_WORLD || clsContainerDataset::IsKindOf(typeID);
}

// ===================================================================================
// Children
// ===================================================================================

bool clsWorldDataset::IsChild(const clsDataset* child) const {
    // Compares addresses only and never looks into the child; null is no child.
    return child && std::find(m_Children.begin(), m_Children.end(), child) != m_Children.end();
}

// The place is found from the bounds the child has at this moment. The list does not follow later
// changes by itself: OnNotify takes the child out and adds it again when its bounds change.
void clsWorldDataset::AddToSpatialOrder(clsDataset* child) {
    const Rectangle bounds = child->GetBounds();
    // After every child that compares equal, so that among equals the earlier stays first.
    auto at = std::find_if(m_Spatial.begin(), m_Spatial.end(),
                           [&](clsDataset* other) { return CompareSpatially(bounds, other->GetBounds()) < 0; });
    m_Spatial.insert(at, child);
}

// Looks for the pointer and not for the place its bounds would give, since those may have changed
// since it was added. A child that is not in the list changes nothing.
void clsWorldDataset::RemoveFromSpatialOrder(clsDataset* child) {
    m_Spatial.erase(std::remove(m_Spatial.begin(), m_Spatial.end(), child), m_Spatial.end());
}

// From here on the world owns the child, until DetachDataset gives it back. Returns DS_FAILED for
// null and 2 for a child that is already attached, in which case nothing is entered twice.
std::int32_t clsWorldDataset::AttachDataset(clsDataset* child) {
    if (!child) return DS_FAILED;
    if (IsChild(child)) return 2;
    // Areas the child has already are entered by hand, because the world's handler is added only
    // further down and cannot have heard of them.
    for (clsArea* area = child->GetNextArea(nullptr); area; area = child->GetNextArea(area))
        SetAreaDataset(area->GetAreaID(), child);
    // A connected child is reported but attached all the same.
    if (child->IsConnected()) CORE_REPORT(CORE_ERROR, "Dataset connected on attachment");
    child->AddHandler(this, GetNotifyCallback());
    AddToSpatialOrder(child);
    // Keeps the children in ascending order of ID: 5 added to 1, 3, 7 gives 1, 3, 5, 7. State,
    // connection and idle work all walk the children in this order.
    m_Children.insert(std::upper_bound(m_Children.begin(), m_Children.end(), child, ByID), child);
    return DS_OK;
}

// Undoes AttachDataset without destroying the child, which belongs to the caller afterwards;
// Connect and LoadStateFrom delete it themselves. Returns -3 for a dataset that is not a child.
std::int32_t clsWorldDataset::DetachDataset(clsDataset* child) {
    if (!IsChild(child)) return -3;
    // Every entry naming the child goes, so that no map keeps a child the caller may destroy.
    for (clsDatasetMap* map : {&GetAreaMap(), &GetSourceMap()}) {
        // Goes from the last entry down, so that removing one does not move any entry still to be
        // looked at.
        for (std::int32_t i = map->GetCount() - 1; i >= 0; --i) {
            clsDatasetMapEntry entry{0, nullptr};
            map->clsList::GetAt(i, &entry);
            if (entry.dataset == child) map->RemoveAt(i);
        }
    }
    if (child->IsConnected()) CORE_REPORT(CORE_ERROR, "Dataset connected on detachment");
    child->RemoveHandler(this);
    RemoveFromSpatialOrder(child);
    m_Children.erase(std::find(m_Children.begin(), m_Children.end(), child));
    // The idle cursor is a plain pointer into the children and must not go on naming one that has
    // left.
    if (m_pIdleCursor == child) m_pIdleCursor = nullptr;
    return DS_OK;
}

// The first match wins, so the order of the tests decides when more than one class would accept
// the source. The new dataset is neither attached nor connected yet and belongs to the caller;
// null means that no class takes the source.
clsDataset* clsWorldDataset::ChooseDatasetFor(clsDatasource* source) {
    if (!source) return nullptr;
    if (source->GetType() == DSTYPE_NATIVE) return new clsNativeDataset(DATASET_ALLOCATE_ID);
    if (clsNativeRaster::AcceptsDatasource(source) == DS_OK) return new clsNativeRaster(DATASET_ALLOCATE_ID);
    if (clsDemandRaster::AcceptsDatasource(source) == DS_OK) return new clsDemandRaster(DATASET_ALLOCATE_ID);
    if (clsDemandDataset::AcceptsDatasource(source) == DS_OK) return new clsDemandDataset(DATASET_ALLOCATE_ID);
    if (clsDemandManager::AcceptsDatasource(source) == DS_OK) return new clsDemandManager(DATASET_ALLOCATE_ID);
    return nullptr;
}

// Gives the children that touch the region in the order in which queries visit them. The result is
// a list of its own, so callers can walk it while the world's own lists change.
std::vector<clsDataset*> clsWorldDataset::SelectDatasetsForRegion(const Rectangle& rect,
                                                                  const clsQueryContext& context) {
    std::vector<clsDataset*> kept;
    for (clsDataset* child : m_Spatial) {
        const Rectangle bounds = child->GetBounds();
        // The comparison in Y is only a quick way to drop children that end before the region
        // starts; the overlap test decides.
        if (bounds.MaxY() >= rect.MinY() && bounds.Overlaps(rect)) kept.push_back(child);
    }
    // Repeated selection of the lowest under the data-source order; the earlier in spatial
    // order wins among equals. A child without a data source is equal to every other.
    auto compare = [&context](clsDataset* a, clsDataset* b) -> std::int32_t {
        const clsDatasource* first = a->GetNextDatasource(nullptr);
        const clsDatasource* second = b->GetNextDatasource(nullptr);
        if (!first || !second) return 0;
        return context.CompareDataSources(first, second);
    };
    // A child without a source equals two children that differ from each other, so this comparison
    // is not the strict weak ordering std::sort requires. Selection copes with it. With A, B, C
    // ranked 2, 1, 1 the first round takes B, since C is not lower than B, the second takes C and
    // the last A.
    std::vector<clsDataset*> ordered;
    ordered.reserve(kept.size());
    while (!kept.empty()) {
        std::size_t lowest = 0;
        for (std::size_t i = 1; i < kept.size(); ++i)
            if (compare(kept[i], kept[lowest]) < 0) lowest = i;
        ordered.push_back(kept[lowest]);
        // Erasing keeps the rest in spatial order, on which the rule for equals depends in the
        // next round; swapping in the last element would break it.
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(lowest));
    }
    return ordered;
}

// ===================================================================================
// Root operations
// ===================================================================================

Rectangle clsWorldDataset::GetBounds() {
    // Children with empty or infinite bounds are left out, as a single infinite one would stretch
    // the result over the whole plane. Without any placed child the zero rectangle is returned.
    Rectangle bounds(0, 0, 0, 0);
    for (clsDataset* child : m_Children) {
        const Rectangle b = child->GetBounds();
        if (IsPlacedBounds(b)) bounds.Union(b);
    }
    return bounds;
}

std::int32_t clsWorldDataset::GetFeatureCount(std::int32_t areaID) {
    std::int32_t total = 0;
    for (clsDataset* child : m_Children) {
        const std::int32_t n = child->GetFeatureCount(areaID);
        // A child's answer of -1 is no count and is left out: 5, -1 and 3 give 8, not 7.
        if (n != -1) total += n;
    }
    return total;
}

// The area ID alone picks the child, through the area map; an area the map does not know gives
// null without asking any child. The hint only goes into the bounds passed on.
clsDrawnObject* clsWorldDataset::FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    clsDataset* child = FindDatasetOfArea(areaID);
    if (!child) return nullptr;
    Rectangle bounds;
    GetAreaBounds(&bounds, areaID, hint);
    // An empty rectangle tells the child nothing about where to look.
    return child->FindFeature(id, areaID, bounds.IsEmpty() ? nullptr : &bounds);
}

clsDrawnObject* clsWorldDataset::FindFeatureResident(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    clsDataset* child = FindDatasetOfArea(areaID);
    if (!child) return nullptr;
    Rectangle bounds;
    GetAreaBounds(&bounds, areaID, hint);
    return child->FindFeatureResident(id, areaID, bounds.IsEmpty() ? nullptr : &bounds);
}

std::int32_t clsWorldDataset::ForEachFeature(DatasetFeatureFunc callback, void* context, const Rectangle& region,
                                             std::int16_t mode) {
    // A default context, since there is no query here to bring its own data-source order.
    const clsQueryContext fresh;
    std::int32_t result = DS_OK;
    for (clsDataset* child : SelectDatasetsForRegion(region, fresh)) {
        result = child->ForEachFeature(callback, context, region, mode);
        // Only DS_STOP ends the walk. Any other result is replaced by the next child's, so the
        // caller gets that of the last child visited, or DS_OK if no child touches the region.
        if (result == DS_STOP) break;
    }
    return result;
}

// The shared walk behind RunQuery and RunQueryOverChildren, which differ only in whether a child
// gets RunQuery or AcceptQuery.
std::int32_t clsWorldDataset::RunOverChildren(clsQuery* query, std::int16_t flags, bool accept) {
    if (!query) return DS_FAILED;
    std::int32_t result = DS_OK;
    for (clsDataset* child : SelectDatasetsForRegion(query->GetRect(), query->GetContext())) {
        result = accept ? child->AcceptQuery(query, flags) : child->RunQuery(query, flags);
        if (result == DS_STOP) break;
        // A cancelled query ends as DS_STOP whatever the child returned, so a caller can tell it
        // from one that ran through.
        if (query->IsCancelled()) return DS_STOP;
    }
    return result;
}

std::int32_t clsWorldDataset::RunQuery(clsQuery* query, std::int16_t flags) {
    return RunOverChildren(query, flags, false);
}

std::int32_t clsWorldDataset::RunQueryOverChildren(clsQuery* query, std::int16_t flags) {
    return RunOverChildren(query, flags, true);
}

// The feature's area ID has to be set before the call, as it alone decides which child receives
// the feature. A null feature or an unknown area gives DS_FAILED here, but DS_NO_DATASET in
// RemoveFeature.
std::int32_t clsWorldDataset::AddFeature(clsDrawnObject* feature) {
    clsDataset* child = feature ? FindDatasetOfArea(feature->GetAreaID()) : nullptr;
    return child ? child->AddFeature(feature) : DS_FAILED;
}

std::int32_t clsWorldDataset::RemoveFeature(clsDrawnObject* feature) {
    clsDataset* child = feature ? FindDatasetOfArea(feature->GetAreaID()) : nullptr;
    return child ? child->RemoveFeature(feature) : DS_NO_DATASET;
}

std::int32_t clsWorldDataset::AddFeatures(clsFeatureList* features) {
    if (!features) return DS_FAILED;
    // If one dataset is found for the whole list, it gets the list in a single call. Otherwise
    // each object goes to the child of its own area, and the result is that of the last object
    // handled.
    if (clsDataset* child = CommonDatasetOf(features, nullptr)) return child->AddFeatures(features);
    std::int32_t result = DS_OK;
    for (std::int32_t i = 0; i < features->GetCount(); ++i) {
        clsDrawnObject* object = nullptr;
        if (features->GetAt(i, &object) == LIST_DONE && object) result = AddFeature(object);
    }
    return result;
}

std::int32_t clsWorldDataset::RemoveFeatures(clsFeatureList* features) {
    if (!features) return DS_FAILED;
    if (clsDataset* child = CommonDatasetOf(features, nullptr)) return child->RemoveFeatures(features);
    // A copy: removing may take objects out of the list being walked.
    std::vector<clsDrawnObject*> objects;
    for (std::int32_t i = 0; i < features->GetCount(); ++i) {
        clsDrawnObject* object = nullptr;
        if (features->GetAt(i, &object) == LIST_DONE && object) objects.push_back(object);
    }
    std::int32_t result = DS_OK;
    for (clsDrawnObject* object : objects) result = RemoveFeature(object);
    return result;
}

std::int32_t clsWorldDataset::RemoveFeatureByID(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    clsDataset* child = FindDatasetOfArea(areaID);
    if (!child) return DS_NO_DATASET;
    Rectangle bounds;
    GetAreaBounds(&bounds, areaID, hint);
    return child->RemoveFeatureByID(id, areaID, bounds.IsEmpty() ? nullptr : &bounds);
}

// ===================================================================================
// Areas and data sources
// ===================================================================================

clsDatasetCursor* clsWorldDataset::NewAreaCursor(const Rectangle* rect) {
    // The cursor takes the list by value, so children attached or detached later do not shift the
    // index of a walk under way.
    return new clsWorldCursor(this, rect, m_Children);
}

clsArea* clsWorldDataset::GetArea(std::int32_t areaID) {
    clsDataset* child = FindDatasetOfArea(areaID);
    return child ? child->GetArea(areaID) : nullptr;
}

std::int32_t clsWorldDataset::EmptyArea(std::int32_t areaID) {
    clsDataset* child = FindDatasetOfArea(areaID);
    return child ? child->EmptyArea(areaID) : DS_NOT_SUPPORTED;
}

std::int32_t clsWorldDataset::UnloadArea(std::int32_t areaID) {
    clsDataset* child = FindDatasetOfArea(areaID);
    return child ? child->UnloadArea(areaID) : DS_NOT_SUPPORTED;
}

clsDatasource* clsWorldDataset::GetDatasource(std::uint16_t sourceID) {
    clsDataset* child = FindDatasetOfSource(sourceID);
    return child ? child->GetDatasource(sourceID) : nullptr;
}

std::int32_t clsWorldDataset::CreateArea(const char* name, std::uint16_t sourceID, std::uint16_t areaNumber,
                                         std::int32_t* areaID) {
    // A number asked for explicitly must be free in the whole world, and this is tested before any
    // child is looked up. ANY_AREA_NUMBER names no particular area, so there is nothing to test.
    if (areaNumber != ANY_AREA_NUMBER && HasArea(MakeAreaID(sourceID, areaNumber))) return DS_AREA_NUMBER_IN_USE;
    clsDataset* child = FindDatasetOfSource(sourceID);
    if (!child) return DS_NOT_SUPPORTED;
    return child->CreateArea(name, sourceID, areaNumber, areaID);
}

bool clsWorldDataset::CanImport(const char* extension, std::uint16_t sourceID) {
    clsDataset* child = FindDatasetOfSource(sourceID);
    return child ? child->CanImport(extension, sourceID) : false;
}

std::int32_t clsWorldDataset::ImportFile(const char* path, std::uint16_t sourceID, std::uint16_t areaNumber,
                                         clsNamedValueArray* options, std::int32_t* areaID) {
    clsDataset* child = FindDatasetOfSource(sourceID);
    if (!child) return DS_NOT_SUPPORTED;
    // Set on the one child that imports and not through the world's SetOption, which would reach
    // all of them. It is switched off again whether or not the import reports success, and only
    // then is the result returned.
    child->SetOption("BulkMode", g_BulkOn);
    const std::int32_t result = child->ImportFile(path, sourceID, areaNumber, options, areaID);
    child->SetOption("BulkMode", g_BulkOff);
    return result;
}

std::int32_t clsWorldDataset::AddImportedFeatures(clsList* created, clsArea* area) {
    clsDataset* child = area ? FindDatasetOfArea(area->GetAreaID()) : nullptr;
    return child ? child->AddImportedFeatures(created, area) : DS_FAILED;
}

// ===================================================================================
// Connection
// ===================================================================================

std::int32_t clsWorldDataset::CanConnect(clsDatasource*) { return DS_CONNECT_REFUSED; }

std::int32_t clsWorldDataset::ConnectChild(clsDataset* child, clsDatasource* source) {
    return child ? child->Connect(source) : DS_FAILED;
}

// Settles the source ID first, then makes a child for the source, attaches it and connects it.
// Each connected source gets a new child of its own; after any failure no child is left behind.
std::int32_t clsWorldDataset::Connect(clsDatasource* source) {
    if (!source) return DS_FAILED;
    // A source whose ID may be changed gets the next free one. Any other keeps its ID and is
    // refused if that is in use. PeekNext only looks: the ID is not taken yet.
    if (source->MayBeChanged()) {
        std::uint32_t free = 0;
        if (!m_SourceIDs.PeekNext(&free)) return DS_SOURCE_ID_IN_USE;
        source->SetSourceID(static_cast<std::uint16_t>(free));
    } else if (m_SourceIDs.IsUsed(source->GetSourceID())) {
        CORE_REPORT(CORE_WARNING, "DataSource-ID for '%s' (%lu) is already in use - not connecting.",
                    source->GetSourceName().c_str(), static_cast<unsigned long>(source->GetSourceID()));
        return DS_SOURCE_ID_IN_USE;
    }
    clsDataset* child = ChooseDatasetFor(source);
    if (!child) {
        CORE_REPORT(CORE_WARNING, "Could not find a DataSet type compatible with this DataSource: '%s'",
                    source->GetSourceName().c_str());
        return DS_WRONG_SOURCE;
    }
    // Attached before connecting, because the child's DSN_SOURCE_CONNECTED must reach OnNotify,
    // where the ID is taken.
    AttachDataset(child);
    const std::int32_t result = ConnectChild(child, source);
    if (result != DS_OK) {
        // Detaching comes before deleting, so that no map, list or handler still names the child.
        // The ID is released in case the child announced the connection before it failed; the
        // answer is ignored, as the ID may never have been taken.
        DetachDataset(child);
        delete child;
        m_SourceIDs.Release(source->GetSourceID());
        return result;
    }
    // The ID is marked as used when the child announces the connection.
    return DS_OK;
}

std::int32_t clsWorldDataset::ReleaseDatasource(clsDatasource* source) {
    if (!source) return DS_NOT_SUPPORTED;
    const std::uint16_t sourceID = source->GetSourceID();
    clsDataset* child = FindDatasetOfSource(sourceID);
    // The source map knows connected children only, and a child lets go of its record only
    // once disconnected: that child is found by the record it still holds.
    if (!child) {
        // Takes the first child, in order of ID, that still answers for this source ID.
        auto holder = std::find_if(m_Children.begin(), m_Children.end(),
                                   [sourceID](clsDataset* c) { return c->GetDatasource(sourceID) != nullptr; });
        if (holder != m_Children.end()) child = *holder;
    }
    return child ? child->ReleaseDatasource(source) : DS_NOT_SUPPORTED;
}

std::int32_t clsWorldDataset::DisconnectSource(std::uint16_t sourceID) {
    clsDataset* child = FindDatasetOfSource(sourceID);
    return child ? child->DisconnectSource(sourceID) : DS_NOT_SUPPORTED;
}

std::int32_t clsWorldDataset::ReconnectSource(std::uint16_t sourceID) {
    clsDataset* child = FindDatasetOfSource(sourceID);
    return child ? child->ReconnectSource(sourceID) : DS_NOT_SUPPORTED;
}

// Disconnects all children or, as far as they can be reconnected, none. If A and B let go and C
// fails, B and then A are reconnected and C's result is returned. Children that were not connected
// are never put in the list of those done, so the way back does not connect them.
std::int32_t clsWorldDataset::Disconnect() {
    // A copy: a child may leave the world while it disconnects.
    const std::vector<clsDataset*> children = m_Children;
    std::vector<clsDataset*> done;
    for (clsDataset* child : children) {
        if (!child->IsConnected()) continue;
        const std::int32_t result = child->Disconnect();
        if (result == DS_OK) {
            done.push_back(child);
            continue;
        }
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            if ((*it)->Reconnect() != DS_OK) {
                CORE_REPORT(CORE_SEVERE, "Cannot reconnect after failed disconnect!");
                break;
            }
        }
        return result;
    }
    return DS_OK;
}

// The counterpart of Disconnect, with the same walk back in reverse order. Only children this call
// connected are disconnected again; those connected before it stay as they were.
std::int32_t clsWorldDataset::Reconnect() {
    const std::vector<clsDataset*> children = m_Children;
    std::vector<clsDataset*> done;
    for (clsDataset* child : children) {
        // A child that is connected already has nothing to take up again.
        if (child->IsConnected()) continue;
        const std::int32_t result = child->Reconnect();
        if (result == DS_OK) {
            done.push_back(child);
            continue;
        }
        // All or nothing: those taken up before the failure let go again.
        for (auto it = done.rbegin(); it != done.rend(); ++it) (*it)->Disconnect();
        return result;
    }
    return DS_OK;
}

// One connected child is enough; a world without children counts as not connected.
std::int32_t clsWorldDataset::GetConnectionStatus() {
    for (clsDataset* child : m_Children)
        if (child->IsConnected()) return DS_OK;
    return DS_NOT_SUPPORTED;
}

// ===================================================================================
// State
// ===================================================================================

std::int32_t clsWorldDataset::SaveState(clsStorage* storage) {
    if (!storage) return DS_FAILED;
    std::int32_t result = clsContainerDataset::SaveState(storage);
    if (result != DS_OK) return result;
    for (clsDataset* child : m_Children) {
        // Each child writes into a sub-storage of its own. LoadState builds the name again with
        // MakeStorageName, so that name must come out the same on saving and loading.
        std::unique_ptr<clsStorage> sub = storage->OpenStorage(MakeStorageName(child).c_str(), STG_OPEN_CREATE);
        if (!sub) return DS_FAILED;
        result = child->SaveState(sub.get());
        // Closed before the result is looked at, so that it is closed after a failure too.
        sub->Close(0);
        if (result != DS_OK) return result;
    }
    return DS_OK;
}

// Writes the base class's part, the ID counter, the number of children and then one record of
// fixed size for each child. LoadStateFrom reads in exactly this order, so the two have to change
// together.
std::int32_t clsWorldDataset::SaveStateTo(clsBlockFile* file) {
    if (!file) return DS_FAILED;
    if (clsContainerDataset::SaveStateTo(file) != DS_OK) return DS_FAILED;
    try {
        WriteLong(*file, static_cast<std::int32_t>(GetIDCounter()));
        WriteLong(*file, static_cast<std::int32_t>(m_Children.size()));
        for (clsDataset* child : m_Children) {
            // Zeroed first, so the bytes behind a short name, and any not filled below, are
            // written as zeros.
            std::uint8_t record[WORLD_CHILD_RECORD_SIZE] = {};
            platform::sys::putLE32(record, child->GetTypeID());
            platform::sys::putLE32(record + 4, child->GetID());
            const std::string name = MakeStorageName(child);
            // Copies at most 8 characters: a name of 10 loses its last two, and byte 16 stays zero
            // as the end mark in every case.
            std::memcpy(record + CHILD_NAME_OFFSET, name.data(), std::min(name.size(), CHILD_NAME_BYTES - 1));
            WriteBytes(*file, record, sizeof record);
        }
    } catch (const platform::sys::FileException&) {
        return DS_FAILED;
    }
    return file->IsGood() ? DS_OK : DS_FAILED;
}

std::int32_t clsWorldDataset::LoadState(clsStorage* storage) {
    if (!storage) return DS_FAILED;
    std::int32_t result = clsContainerDataset::LoadState(storage);
    if (result != DS_OK) return result;
    // Loads only into children that are there already and makes none. Those named in the block
    // file come from LoadStateFrom, which therefore has to run first. A child without a
    // sub-storage makes the whole load fail.
    for (clsDataset* child : m_Children) {
        std::unique_ptr<clsStorage> sub = storage->OpenStorage(MakeStorageName(child).c_str(), STG_OPEN_READONLY);
        if (!sub) return DS_FAILED;
        result = child->LoadState(sub.get());
        sub->Close(0);
        if (result != DS_OK) return result;
    }
    return DS_OK;
}

std::int32_t clsWorldDataset::LoadStateFrom(clsBlockFile* file) {
    if (!file) return DS_FAILED;
    if (clsContainerDataset::LoadStateFrom(file) != DS_OK) return DS_FAILED;
    std::vector<clsDataset*> made;
    bool good = false;
    try {
        std::int32_t counter = 0;
        std::int32_t count = 0;
        if (ReadLong(*file, &counter) && ReadLong(*file, &count)) {
            // Raised before the first child is made from the records.
            RaiseIDCounter(static_cast<std::uint32_t>(counter));
            good = true;
            // A count of zero or less reads no records. One that is too large ends at the first
            // short read: with a count of 5 and three records, the fourth read fails and the
            // children made from the first three are removed again.
            for (std::int32_t i = 0; i < count; ++i) {
                std::uint8_t record[WORLD_CHILD_RECORD_SIZE];
                if (file->ReadBytes(record, sizeof record) != sizeof record) {
                    good = false;
                    break;
                }
                // The type and the ID are all that is used; the stored name is read along with the
                // record but not looked at.
                const std::uint32_t type = platform::sys::getLE32(record);
                const std::uint32_t id = platform::sys::getLE32(record + 4);
                // A child of that ID is here already: it takes the stored state.
                if (std::any_of(m_Children.begin(), m_Children.end(),
                                [id](const clsDataset* child) { return child->GetID() == id; }))
                    continue;
                // A type for which no dataset can be made is passed over without failing the load.
                // Its record has been read in full, so the next read starts at the next record.
                if (clsDataset* child = CreateDataset(type, id)) {
                    AttachDataset(child);
                    made.push_back(child);
                }
            }
        }
    } catch (const platform::sys::FileException&) {
        good = false;
    }
    if (good && file->IsGood()) return DS_OK;
    // A state read in part is not taken: the children it made go again.
    for (clsDataset* child : made) {
        DetachDataset(child);
        delete child;
    }
    return DS_FAILED;
}

// ===================================================================================
// Housekeeping
// ===================================================================================

std::int32_t clsWorldDataset::Flush() {
    // Every child is flushed even after one has failed, and the last failure is what the caller
    // gets.
    std::int32_t result = DS_OK;
    for (clsDataset* child : m_Children) {
        const std::int32_t r = child->Flush();
        if (r != DS_OK) result = r;
    }
    return result;
}

std::int32_t clsWorldDataset::FlushReserved() { return DS_OK; }

// Unlike Flush, this stops at the first child that fails, and the children after it keep their
// index as it was. An empty world succeeds.
bool clsWorldDataset::RebuildFeatureIndex(bool markChanged) {
    for (clsDataset* child : m_Children)
        if (!child->RebuildFeatureIndex(markChanged)) return false;
    return true;
}

void clsWorldDataset::SetOption(const char* name, void* value) {
    for (clsDataset* child : m_Children) child->SetOption(name, value);
}

// Does the work of at most one child per call and takes turns, so that a busy child cannot keep
// the others waiting. True means that some child did work.
bool clsWorldDataset::DoIdleWork() {
    if (IsLocked() || m_Children.empty()) return false;
    const std::size_t n = m_Children.size();
    std::size_t start = 0;
    auto cursor = std::find(m_Children.begin(), m_Children.end(), m_pIdleCursor);
    // Starts behind the child that worked last. With A, B, C and the cursor on B, start is 2 and
    // the visits go to C, A and B. A null cursor is not found and leaves the start at 0; a start
    // equal to the number of children wraps to 0 through the modulo.
    if (cursor != m_Children.end()) start = static_cast<std::size_t>(cursor - m_Children.begin()) + 1;
    for (std::size_t visited = 0; visited < n; ++visited) {
        clsDataset* child = m_Children[(start + visited) % n];
        if (child->GetIdlePriority() > 0 && child->DoIdleWork()) {
            // The cursor moves only when work was done, so a round in which no child had any
            // leaves the order of turns unchanged.
            m_pIdleCursor = child;
            return true;
        }
    }
    return false;
}

// Receives what the children announce. Some events are handled here, some also go on to the
// world's own listeners through Notify, and some end here. What the parameter points to depends on
// the code: the child itself for changed bounds, a pair for connecting and disconnecting.
void clsWorldDataset::OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) {
    auto* pair = static_cast<clsDatasetPair*>(parameter);
    auto resort = [this](clsDataset* child) {
        // Without this test a dataset that is not attached, or a null one, would get into the
        // spatial order.
        if (!IsChild(child)) return;
        RemoveFromSpatialOrder(child);
        AddToSpatialOrder(child);
    };
    switch (code) {
        case DSN_BOUNDS_CHANGED:
            resort(static_cast<clsDataset*>(parameter));
            return;
        case DSN_SOURCE_CONNECTED:
            if (!pair) return;
            // Connecting can give the child other bounds, so its place in the spatial order is
            // found anew.
            resort(pair->dataset);
            // This is where an ID chosen in Connect becomes used. One that is taken already is
            // reported, and the event still goes on.
            if (pair->second && !m_SourceIDs.Take(static_cast<clsDatasource*>(pair->second)->GetSourceID()))
                CORE_REPORT(CORE_SEVERE, "SourceID already in use on connection!");
            // The base class handles the event first, so listeners reached through Notify hear of
            // it only after that. The handled flag may be null and is only ever set, never
            // cleared.
            clsContainerDataset::OnNotify(code, parameter, sender, handled);
            if (Notify(code, parameter) && handled) *handled = true;
            return;
        case DSN_SOURCE_DISCONNECTED:
            if (!pair) return;
            // Frees the ID, so that a later Connect can use it again.
            if (pair->second && !m_SourceIDs.Release(static_cast<clsDatasource*>(pair->second)->GetSourceID()))
                CORE_REPORT(CORE_SEVERE, "SourceID not in use on disconnection!");
            clsContainerDataset::OnNotify(code, parameter, sender, handled);
            if (Notify(code, parameter) && handled) *handled = true;
            return;
        // The area map is the world's own business: the document finds areas through it.
        case DSN_AREA_ADDED:
        case DSN_AREA_DROPPED:
        case DSN_EXCHANGE_AREA_MAPS:
        case DSN_SOURCE_AREAS_DROPPED:
            clsContainerDataset::OnNotify(code, parameter, sender, handled);
            return;
        // A child's questions that no child answered end here, not with the document.
        case DSN_CREATE_AREA:
        case DSN_WHICH_DATASET:
            return;
        default:
            // Any other code goes unchanged to the world's own listeners.
            if (Notify(code, parameter) && handled) *handled = true;
            return;
    }
}
