// The document's areas: making, unloading and emptying them through the world data source,
// the areas at a point or in a rectangle, the keys file, the document extent, the import
// batch and the merging of one area into another.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/AREA.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/storage/AREAITER.h"
#include "core/storage/DATASET.h"
#include "core/storage/TVXFILE.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/sys/file.h"

namespace {

// Room reserved up front in both the import batch and the lists its features are moved through, so
// that a large import does not grow them entry by entry.
constexpr std::int32_t IMPORT_ROOM = 5000;

// The list is told the byte size of one element, here 4, and stores raw 32-bit IDs. The caller
// owns the list.
std::unique_ptr<clsList> NewAreaIDList() {
    return std::make_unique<clsList>(static_cast<std::int16_t>(sizeof(std::int32_t)), nullptr);
}

void AppendID(clsList& list, std::int32_t id) { list.Add(&id); }

std::unique_ptr<clsList> NewFeaturePointerList() {
    auto list = std::make_unique<clsList>(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), nullptr);
    list->Reserve(IMPORT_ROOM);
    return list;
}

// The pointer starts null, so an index for which GetAt writes nothing comes back as null rather
// than as an unset pointer.
clsDrawnObject* FeatureAt(const clsList& list, std::int32_t i) {
    clsDrawnObject* feature = nullptr;
    list.GetAt(i, &feature);
    return feature;
}

// The areas of the document's world whose sheets meet the rectangle, in the world's order.
std::vector<clsArea*> AreasMeeting(const clsCoreDoc* doc, const Rectangle& rect) {
    // Next answers 0 for as long as it has an area to give; any other answer ends the collection.
    // Gathering the areas first lets the callers filter without holding an iterator open.
    clsAreaIterator it;
    CreateAreaIterator(doc, &it, rect, 0);
    std::vector<clsArea*> out;
    clsArea* area = nullptr;
    while (it.Next(&area) == 0) out.push_back(area);
    return out;
}

// Nothing a document reports about objects still referenced while the world unloads or
// empties an area, but the first.
class FirstReferenceReport {
public:
    // The mode is global and the destructor sets it to the "all" mode, not to whatever was there
    // before. Nested instances would therefore end the quiet period when the inner one goes, and a
    // copy would do the same, hence the deleted copy operations.
    FirstReferenceReport() { SetCoreGlobal(ReferenceReportMode, REFERENCE_REPORT_FIRST); }
    ~FirstReferenceReport() { SetCoreGlobal(ReferenceReportMode, REFERENCE_REPORT_ALL); }
    FirstReferenceReport(const FirstReferenceReport&) = delete;
    FirstReferenceReport& operator=(const FirstReferenceReport&) = delete;
};

}  // namespace

// ---- Making, unloading, emptying ----

clsArea* clsCoreDoc::NewArea(const char* name, std::int32_t areaID) {
    // Makes the area in source 0 and looks it up by the ID the world hands back in `made`. Null
    // means no world, a refused creation or an ID that finds no area.
    if (!m_pWorld) return nullptr;
    if (m_bPreDatasetVB) GetNotifier().Suspend();
    std::int32_t made = UNASSIGNED_LONG;
    // Only the low 16 bits of the ID are used as the area number: 65537 becomes 1, and -1 becomes
    // 65535, which is ANY_AREA_NUMBER and so asks for the next free number.
    const std::int32_t status =
        m_pWorld->CreateArea(name ? name : "", 0, static_cast<std::uint16_t>(areaID & 0xFFFF), &made);
    // Resume has to come before the status is looked at, so that a failed creation does not leave
    // the notifier suspended.
    if (m_bPreDatasetVB) GetNotifier().Resume();
    return status == DS_OK ? GetArea(made) : nullptr;
}

// Unlike NewArea this hands the world's status back and lets the caller choose the source. `area`
// may be null; when given, it is nulled first, so every failure leaves it null.
std::int32_t clsCoreDoc::NewAreaIn(const char* name, std::uint16_t sourceID, std::uint16_t number, clsArea** area) {
    if (area) *area = nullptr;
    if (!m_pWorld) return DS_NO_DATASET;
    std::int32_t made = UNASSIGNED_LONG;
    // ANY_AREA_NUMBER (65535) takes the source's next free number.
    const std::int32_t status = m_pWorld->CreateArea(name ? name : "", sourceID, number, &made);
    if (status == DS_OK && area) *area = GetArea(made);
    return status;
}

// Takes the area's objects out of the document's own lists (new features, pending objects,
// dimensions, selection) before the world drops them, or those lists would keep pointers to
// objects that are gone. Nothing is released here.
void clsCoreDoc::ForgetAreaObjects(std::int32_t areaID) {
    auto inArea = [this, areaID](const clsDrawnObject* object) {
        return object && object->GetAreaID() == areaID && HoldsFeature(object);
    };
    // Collected first and removed afterwards: removing inside the index loop would shift the later
    // entries down and skip the one after each removal.
    std::vector<clsDrawnObject*> leaving;
    for (std::int32_t i = 0; i < m_pNewFeatures->GetCount(); ++i) {
        clsDrawnObject* object = nullptr;
        if (m_pNewFeatures->GetAt(i, &object) == 0 && inArea(object)) leaving.push_back(object);
    }
    for (clsDrawnObject* object : leaving) m_pNewFeatures->Remove(object);
    std::erase_if(m_Pending, inArea);
    for (clsDrawnObject* dimension : DimensionsNow())
        if (inArea(dimension)) m_pDimensions->Remove(dimension);
    ForgetSelectedObjects(areaID);
}

// Shared first half of UnloadArea and EmptyArea. It fills `notice` and `system` only when the area
// exists, which is why both callers work out `known` for themselves before they use either.
std::int32_t clsCoreDoc::ClearOutArea(std::int32_t areaID, bool unload, clsAreaNotice* notice, bool* system) {
    if (!m_pWorld) return DS_NO_DATASET;
    clsArea* area = GetArea(areaID);
    // An ID of no area: the world's answer, nothing cleared or told.
    if (!area) return unload ? m_pWorld->UnloadArea(areaID) : m_pWorld->EmptyArea(areaID);
    ClearSelection();
    *system = area->IsSystemArea();
    // Name, ID and system flag are read while the area still exists; after an unload the pointer
    // must not be used again.
    notice->name = area->GetSheetName();
    notice->areaID = areaID;
    ForgetAreaObjects(areaID);
    // Lives until the return expression has been evaluated, so the world's call below runs in the
    // first-only mode and the mode is set back after it.
    FirstReferenceReport report;
    // Has to run before the unload, while the area's objects can still be reached. Emptying an
    // area does not need this step.
    if (unload && m_bFixMultiQuadrantReferences) RepairQuadtreeReferences(areaID);
    return unload ? m_pWorld->UnloadArea(areaID) : m_pWorld->EmptyArea(areaID);
}

std::int32_t clsCoreDoc::UnloadArea(std::int32_t areaID) {
    clsAreaNotice notice;
    bool system = false;
    // Asked before the area is cleared out, because afterwards the lookup would fail for an area
    // that was there.
    const bool known = GetArea(areaID) != nullptr;
    const std::int32_t status = ClearOutArea(areaID, true, &notice, &system);
    if (!known || status != DS_OK) return status;
    // Runs after the unload so that the departed area no longer counts towards the extent, and
    // before the notices, so that a host asking for the extent in its handler gets the new one.
    RecomputeBaseBounds();
    m_pUndo->ClearTransactions();
    Notify(NOTIFY_AREA_UNLOADED, &notice);
    if (system) Notify(NOTIFY_SYSTEM_AREA_UNLOADED, &notice);
    return status;
}

std::int32_t clsCoreDoc::EmptyArea(std::int32_t areaID) {
    clsAreaNotice notice;
    bool system = false;
    const bool known = GetArea(areaID) != nullptr;
    const std::int32_t status = ClearOutArea(areaID, false, &notice, &system);
    if (!known) return status;
    // Done even when the world reports a failure, since ClearOutArea has by then already taken the
    // area's objects out of the document's lists.
    m_pUndo->ClearTransactions();
    // Hosts drop the area's records on this notice: only when it was emptied.
    if (status == DS_OK) Notify(NOTIFY_AREA_EMPTIED, &notice);
    return status;
}

clsList* clsCoreDoc::GetAreaFIDs(std::int32_t areaID) { return m_pWorld ? m_pWorld->GetAreaFeatureIDs(areaID) : nullptr; }

// Rebuilds the system area's sheet, which serves as the document extent, from the areas now in the
// world. This is the way the extent can shrink; ExtendBounds only grows it.
void clsCoreDoc::RecomputeBaseBounds() {
    clsArea* base = GetArea(SYSTEM_AREA_ID);
    if (!base || !m_pWorld) return;
    Rectangle bounds;
    for (clsArea* area = m_pWorld->GetNextArea(nullptr); area; area = m_pWorld->GetNextArea(area)) {
        bounds.Union(area->GetFeatureBounds());
        // The system area's own sheet is left out because it is the value being replaced: with it
        // in the union, the old extent would always survive. Its feature bounds still count.
        if (area->GetAreaID() != SYSTEM_AREA_ID) bounds.Union(area->GetSheetBounds());
    }
    base->SetSheetBounds(bounds);
}

// ---- Areas at a point or in a rectangle ----

std::unique_ptr<clsList> clsCoreDoc::AreasIntersecting(const Rectangle& rect) {
    std::unique_ptr<clsList> list = NewAreaIDList();
    // The iterator gives the candidates and the strict overlap test narrows them, so an area that
    // merely shares an edge with the rectangle is not listed. The system area is skipped here
    // because it is added once, unconditionally, as the last entry.
    for (clsArea* area : AreasMeeting(this, rect))
        if (area->GetAreaID() != SYSTEM_AREA_ID && area->GetSheetBounds().OverlapsStrictly(rect))
            AppendID(*list, area->GetAreaID());
    AppendID(*list, SYSTEM_AREA_ID);
    return list;
}

std::unique_ptr<clsList> clsCoreDoc::AreasContaining(double x, double y) {
    // A unit square centred on the point: (10, 20) gives x from 9.5 to 10.5 and y from 19.5 to
    // 20.5. A sheet that starts at x = 10.3 is therefore still listed, although the point lies
    // outside it.
    return AreasIntersecting(Rectangle(x - 0.5, y - 0.5, 1, 1));
}

std::unique_ptr<clsList> clsCoreDoc::AreaCoveragesContaining(double x, double y) {
    std::unique_ptr<clsList> list = NewAreaIDList();
    const clsDPoint point(x, y, UNASSIGNED_DOUBLE, 3);
    for (clsArea* area : AreasMeeting(this, Rectangle(x - 1, y - 1, 1, 1))) {
        if (area->GetAreaID() == SYSTEM_AREA_ID || !area->GetSheetBounds().Contains(point)) continue;
        const clsPolyRegion& coverage = area->GetCoverage();
        // An area without a coverage outline counts as covering its whole sheet, which the test
        // above has already matched against the point.
        if (coverage.IsEmpty() || coverage.ContainsPoint(point)) AppendID(*list, area->GetAreaID());
    }
    AppendID(*list, SYSTEM_AREA_ID);
    return list;
}

// ---- The keys file ----

void clsCoreDoc::DumpIDs(std::int32_t areaID, const char* fileName) {
    if (!fileName) return;
    platform::sys::File file;
    if (!file.Open(fileName, platform::sys::File::modeCreate | platform::sys::File::modeWrite)) {
        CORE_REPORT(CORE_ERROR, "Unable to create feature ID file %s", fileName);
        return;
    }
    Rectangle rect;
    // The unassigned ID asks for the whole document, by way of its extent.
    if (areaID == UNASSIGNED_LONG) {
        GetExtent(&rect);
    } else if (clsArea* area = GetArea(areaID)) {
        rect = area->GetFeatureBounds();
    } else {
        // The file was opened before the area was looked up, so an unknown area leaves it with
        // nothing written, not even the closing zero.
        file.Close();
        return;
    }
    // Grouped by area in the order each area first comes.
    struct Keys {
        // The map alone would sort the areas by ID; `order` keeps the sequence in which the walk
        // first met them. The walk is limited by the rectangle only, so objects of other areas
        // inside it are written too, each under its own area.
        std::vector<std::int32_t> order;
        std::map<std::int32_t, std::vector<std::int32_t>> ids;
    } keys;
    if (m_pWorld)
        m_pWorld->ForEachFeature(
            [](clsDrawnObject* object, void* context) -> std::int32_t {
                auto* k = static_cast<Keys*>(context);
                auto [it, added] = k->ids.try_emplace(object->GetAreaID());
                if (added) k->order.push_back(object->GetAreaID());
                it->second.push_back(object->GetID());
                return 0;
            },
            &keys, rect, -1);
    // Layout: for each area its ID, its feature IDs and a 0, then one more 0 at the end. Area 7
    // with features 3 and 5 gives 7, 3, 5, 0, 0, which is 20 bytes. With no objects the file holds
    // just the last 0.
    std::vector<std::uint8_t> bytes;
    auto put = [&bytes](std::int32_t value) {
        // Written low byte first whatever the machine's own order: 300 goes out as 2C 01 00 00.
        // The unsigned copy keeps the shifts free of sign bits for negative values.
        const auto v = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    for (std::int32_t area : keys.order) {
        put(area);
        for (std::int32_t id : keys.ids[area]) put(id);
        put(0);
    }
    put(0);
    try {
        file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        file.Close();
    } catch (const platform::sys::FileException&) {
        CORE_REPORT(CORE_ERROR, "Unable to write feature ID file %s", fileName);
    }
}

// ---- Extent, bounds and IDs ----

void clsCoreDoc::GetExtent(Rectangle* out) const {
    // The extent is not measured here but read from the system area's sheet, so it is as current
    // as RecomputeBaseBounds and ExtendBounds have left it. Without a system area it is an empty
    // rectangle at the origin.
    if (!out) return;
    clsArea* base = GetArea(SYSTEM_AREA_ID);
    *out = base ? base->GetSheetBounds() : Rectangle(0, 0, 0, 0);
}

std::int32_t clsCoreDoc::CountFeatures(std::int32_t areaID) const {
    return m_pWorld ? m_pWorld->GetFeatureCount(areaID) : 0;
}

std::int32_t clsCoreDoc::ForEachFeatureOfArea(std::int32_t areaID, std::int32_t (*callback)(clsDrawnObject*, void*),
                                              void* context) const {
    // Gives back the callback's first non-zero answer, or 0 when the walk ran to its end. No world
    // or no callback also gives 0.
    if (!m_pWorld || !callback) return 0;
    // The world stops its walk over the datasets only for DS_STOP: any other answer is kept
    // here and the walk stopped with that.
    struct Walk {
        std::int32_t areaID;
        std::int32_t (*callback)(clsDrawnObject*, void*);
        void* context;
        std::int32_t answer;
    } walk{areaID, callback, context, 0};
    // Corner and size, not two corners: starting at minus the infinite size and twice that wide,
    // it reaches plus the infinite size on both axes.
    const Rectangle plane(-RECTANGLE_INFINITE_SIZE, -RECTANGLE_INFINITE_SIZE, 2 * RECTANGLE_INFINITE_SIZE,
                          2 * RECTANGLE_INFINITE_SIZE);
    m_pWorld->ForEachFeature(
        [](clsDrawnObject* feature, void* c) -> std::int32_t {
            auto* w = static_cast<Walk*>(c);
            // UNASSIGNED_AREA_ID lets the features of all areas through; otherwise those of other
            // areas are passed over and the walk goes on.
            if (w->areaID != UNASSIGNED_AREA_ID && feature->GetAreaID() != w->areaID) return 0;
            w->answer = w->callback(feature, w->context);
            // If the callback answers 7, the 7 is kept in the walk record, the world is told
            // DS_STOP and the method returns 7.
            return w->answer == 0 ? 0 : DS_STOP;
        },
        &walk, plane, -1);
    return walk.answer;
}

void clsCoreDoc::ExtendBounds(const Rectangle& rect, std::int32_t areaID) {
    clsArea* area = GetArea(areaID);
    if (!area) return;
    // The bounds are only ever widened, so a rectangle already inside them changes nothing.
    Rectangle features = area->GetFeatureBounds();
    features.Union(rect);
    area->SetFeatureBounds(features);
    if (areaID == SYSTEM_AREA_ID) return;
    // Keeps the document extent in step with the area without going through the whole world again.
    if (clsArea* base = GetArea(SYSTEM_AREA_ID)) {
        Rectangle sheet = base->GetSheetBounds();
        sheet.Union(rect);
        base->SetSheetBounds(sheet);
    }
}

std::int32_t clsCoreDoc::NextFeatureID(std::int32_t areaID) {
    clsArea* area = GetArea(areaID);
    return area ? static_cast<std::int32_t>(area->NextFeatureID()) : UNASSIGNED_LONG;
}

// Lists the IDs in the world's own order. Without a world the list is empty, not null.
std::unique_ptr<clsList> clsCoreDoc::GetAreaIDs() const {
    std::unique_ptr<clsList> list = NewAreaIDList();
    if (m_pWorld)
        for (clsArea* area = m_pWorld->GetNextArea(nullptr); area; area = m_pWorld->GetNextArea(area))
            AppendID(*list, area->GetAreaID());
    return list;
}

// ---- The import batch ----

std::int32_t clsCoreDoc::AddToImportList(clsDrawnObject* feature) {
    if (!feature) return LIST_FAILED;
    // Made on demand, because EndImport and AbortImport drop the list once its last feature has
    // been taken.
    if (!m_pImportList) m_pImportList = NewFeaturePointerList();
    return m_pImportList->Add(&feature);
}

clsDrawnObject* clsCoreDoc::FindImportedFeature(std::int32_t areaID, std::int32_t id) const {
    // A plain search through the batch, comparing area and ID together, since a feature ID is only
    // matched within its own area. The cost grows with the size of the batch.
    if (!m_pImportList) return nullptr;
    for (std::int32_t i = 0; i < m_pImportList->GetCount(); ++i) {
        clsDrawnObject* feature = FeatureAt(*m_pImportList, i);
        if (feature && feature->GetAreaID() == areaID && feature->GetID() == id) return feature;
    }
    return nullptr;
}

std::int32_t clsCoreDoc::GetImportCount() const { return m_pImportList ? m_pImportList->GetCount() : 0; }

namespace {

// Takes the batch's features of the area out of it, in batch order.
std::unique_ptr<clsList> TakeAreaFeatures(clsList& batch, std::int32_t areaID) {
    std::unique_ptr<clsList> taken = NewFeaturePointerList();
    // The index stays put after a removal because the next entry slides into its place. Taking
    // area 7 from a batch of areas 7, 7, 8 removes at index 0 twice and then steps past the 8.
    for (std::int32_t i = 0; i < batch.GetCount();) {
        clsDrawnObject* feature = FeatureAt(batch, i);
        if (feature && feature->GetAreaID() == areaID) {
            taken->Add(&feature);
            batch.RemoveAt(i);
        } else {
            ++i;
        }
    }
    return taken;
}

}  // namespace

void clsCoreDoc::ForEachImportedArea(void (clsCoreDoc::*step)(std::int32_t)) {
    // Calls the step with the area of the first feature until the batch is used up. The step may
    // reset m_pImportList, so the pointer is tested anew on each round.
    while (m_pImportList && m_pImportList->GetCount() > 0) {
        const std::int32_t first = FeatureAt(*m_pImportList, 0)->GetAreaID();
        // The steps treat this ID as "all areas" and call back into this method, so passing it on
        // would recurse without end.
        if (first == UNASSIGNED_LONG) {
            CORE_REPORT(CORE_ERROR, "Imported features contain invalid area IDs");
            return;
        }
        const std::int32_t before = m_pImportList->GetCount();
        (this->*step)(first);
        // What stays (no such area, refused by the world) would come first again.
        if (m_pImportList && m_pImportList->GetCount() >= before) return;
    }
}

void clsCoreDoc::EndImport(std::int32_t areaID) {
    if (areaID == UNASSIGNED_LONG) {
        ForEachImportedArea(&clsCoreDoc::EndImport);
        return;
    }
    // Guarantees a list for TakeAreaFeatures below, even when nothing has been imported.
    if (!m_pImportList) m_pImportList = NewFeaturePointerList();
    clsArea* area = GetArea(areaID);
    // The features of an unknown area stay in the batch, still owned by it, and can be ended again
    // or aborted later.
    if (!area) {
        CORE_REPORT(CORE_ERROR, "Imported features for area %ld, which the document does not have",
                    static_cast<long>(areaID));
        return;
    }
    std::unique_ptr<clsList> selected = TakeAreaFeatures(*m_pImportList, areaID);
    if (m_pImportList->GetCount() == 0) m_pImportList.reset();
    // The world takes the features it accepts out of `selected`; whatever remains in it afterwards
    // was not added. Without a world that is all of them.
    if (m_pWorld) m_pWorld->AddImportedFeatures(selected.get(), area);
    if (selected->GetCount() == 0) return;
    // The world left these: they wait in the batch rather than being lost.
    CORE_REPORT(CORE_ERROR, "%ld imported features could not be added to area %ld",
                static_cast<long>(selected->GetCount()), static_cast<long>(areaID));
    // The batch may have been dropped just above when these were its last features. Those put back
    // go behind the features of other areas.
    if (!m_pImportList) m_pImportList = NewFeaturePointerList();
    for (std::int32_t i = 0; i < selected->GetCount(); ++i) {
        clsDrawnObject* feature = FeatureAt(*selected, i);
        m_pImportList->Add(&feature);
    }
}

void clsCoreDoc::AbortImport(std::int32_t areaID) {
    if (areaID == UNASSIGNED_LONG) {
        ForEachImportedArea(&clsCoreDoc::AbortImport);
        return;
    }
    // With no batch there is nothing to release, and an empty one is left in place.
    if (!m_pImportList) {
        m_pImportList = NewFeaturePointerList();
        return;
    }
    std::unique_ptr<clsList> selected = TakeAreaFeatures(*m_pImportList, areaID);
    if (m_pImportList->GetCount() == 0) m_pImportList.reset();
    // The features never reached the world, so the document gives them up itself. They are out of
    // the batch by now, and it keeps no pointer to them.
    for (std::int32_t i = 0; i < selected->GetCount(); ++i) ReleaseFeature(FeatureAt(*selected, i));
}

// ---- Merging ----

std::int32_t clsCoreDoc::MergeAreas(std::int32_t sourceID, std::int32_t destinationID) {
    // Puts clones of the source's features into the destination, asking the host about each one.
    // The source area and its own features are not removed here. If the world or either area is
    // missing, nothing happens and the answer is still DOC_DONE.
    clsArea* source = GetArea(sourceID);
    clsArea* destination = GetArea(destinationID);
    if (!m_pWorld || !source || !destination) return DOC_DONE;
    const std::int32_t count = std::max(0, m_pWorld->GetFeatureCount(sourceID));
    // A snapshot: the walk adds to the world. Each feature is held until the merge ends, or
    // the quadrants the walk read would be paged out, and their features freed, under it.
    struct Walk {
        std::int32_t area;
        std::vector<clsDrawnObject*> features;
        ~Walk() {
            for (clsDrawnObject* f : features) f->Release();
        }
    } walk{sourceID, {}};
    m_pWorld->ForEachFeature(
        [](clsDrawnObject* f, void* context) -> std::int32_t {
            auto* w = static_cast<Walk*>(context);
            if (f->GetAreaID() != w->area) return 0;
            f->AddRef();
            w->features.push_back(f);
            return 0;
        },
        &walk, source->GetFeatureBounds(), -1);
    std::int32_t done = 0;
    for (clsDrawnObject* feature : walk.features) {
        // Looked up afresh for each feature, because the copies added so far are in the
        // destination too.
        clsDrawnObject* clash = TryFindFeature(feature->GetID(), destinationID, nullptr);
        clsFeatureList list;
        list.Add(feature);
        if (clash) list.Add(clash);
        // The host answers by editing the list during the notice. Left as it was, the feature is
        // copied under a new ID; emptied, it is skipped. With a clash, leaving only the source's
        // feature replaces the destination's, and leaving only the destination's skips the
        // source's. An operation set to 0 means the list is not consulted.
        clsValidationRequest request{VALIDATE_MERGE_AREAS, &list};
        Notify(NOTIFY_DOCUMENT_REQUEST, &request);
        bool move = true;
        bool renumber = true;
        if (!clash) {
            if (request.operation != 0 && list.GetCount() == 0) move = false;
        } else if (request.operation != 0 && list.GetCount() != 2) {
            if (list.Contains(feature)) {
                // The host keeps the source's ID: the destination's feature goes.
                list.RemoveAll();
                // The list is emptied first so that it does not point at the clash when that is
                // released, and the release happens only if the world really let go of it.
                clash->NotifyRemoved();
                if (RemoveFromWorld(clash) == DOC_DONE) ReleaseFeature(clash);
                renumber = false;
            } else {
                move = false;
            }
        }
        list.RemoveAll();
        std::int32_t result = DOC_DONE;
        if (move) {
            clsDrawnObject* copy = feature->Clone(nullptr);
            if (copy) {
                if (m_pPropertyMap) copy->SetProperties(*m_pPropertyMap);
                // The area is set before the copy is added, so that it goes in under the
                // destination and not under the source.
                copy->SetAreaID(destinationID);
                copy->Notify(NOTIFY_GEOMETRY_CHANGED, copy);
                // Clearing the ID makes AddFeature treat the copy as a new feature. When the host
                // chose the source's ID, it is kept and InsertFeature is used instead.
                if (renumber) copy->SetID(UNASSIGNED_LONG);
                result = renumber ? AddFeature(copy, nullptr) : InsertFeature(copy, nullptr);
                if (result != DOC_DONE) {
                    // A copy that was refused belongs to nobody else, so it is released here.
                    ReleaseFeature(copy);
                } else {
                    Rectangle bounds;
                    copy->GetBounds(&bounds);
                    if (!destination->GetFeatureBounds().Encloses(bounds)) ExtendBounds(bounds, destinationID);
                }
            } else {
                result = DOC_FAILED;
            }
        }
        // Worked out before `done` is raised, so it tells how much was finished before this
        // feature: with 4 features the notices say 0, 25, 50 and 75. The test on `count` avoids a
        // division by zero.
        clsProgressNotice progress{static_cast<std::int16_t>(count > 0 ? done * 100 / count : 0)};
        Notify(NOTIFY_DOCUMENT_PROGRESS, &progress);
        ++done;
        // Stops at the first failure, after its progress notice. Copies added earlier stay in the
        // destination, and the walk's destructor releases the held features on this path too.
        if (result != DOC_DONE) return DOC_FAILED;
    }
    return DOC_DONE;
}

void clsCoreDoc::CreateIterator(clsAreaIterator* iterator, const Rectangle& rect, std::int32_t flags) const {
    if (iterator) CreateAreaIterator(this, iterator, rect, flags);
}
