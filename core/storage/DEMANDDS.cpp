// The demand-loaded vector dataset and its area cursor.
#include "core/storage/DEMANDDS.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <utility>

#include "core/document/COREDOC.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SCANNER.h"
#include "core/storage/ATTRMAP.h"
#include "core/storage/DATASRC.h"
#include "core/storage/DLDREAD.h"
#include "core/storage/DMNDMGR.h"
#include "core/storage/QUERY.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "core/view/SURFACE.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/COREVAR.h"
#include "platform/sys/clock.h"
#include "platform/sys/file.h"
#include "platform/sys/sys.h"

namespace {

// One kilometre in micro-units: the unit of the characteristic-size estimate.
constexpr double SIZE_UNIT = 1e9;
// Limits for the stored size class, a power of two of one kilometre. They are applied to the
// blended value in AddImportedFeatures, not to the raw estimate.
constexpr std::int32_t CHAR_SIZE_LOWEST = -6;
constexpr std::int32_t CHAR_SIZE_HIGHEST = 4;
// Above this many features the bag gets 3 x 3 cells per level instead of 2 x 2.
constexpr std::int32_t SMALL_BAG_LIMIT = 2000;
constexpr std::int16_t BAG_DEPTH = 3;
constexpr std::int32_t IMPORT_NOTIFY_PROGRESS = 6;
constexpr std::int32_t IMPORT_NOTIFY_AREA_CREATED = 0x20002;
// What the scan of a bounded connection string must yield: the path and the four numbers after it.
constexpr std::int32_t BOUNDED_FIELDS = 5;

// The scanner reads a word as the number 0, so "file entity" would pass for a bounded
// string: the bounds must be four numbers indeed.
bool EndsInFourNumbers(const std::string& text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t begin = text.find_first_not_of(" \t", at);
        if (begin == std::string::npos) break;
        std::size_t end = text.find_first_of(" \t", begin);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(begin, end - begin));
        at = end;
    }
    // Four numbers alone are not enough, as a path has to stand before them.
    if (words.size() < 5) return false;
    for (std::size_t i = words.size() - 4; i < words.size(); ++i) {
        const std::string& word = words[i];
        double value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // The number must use up its whole word: "12abc" stops at the "a" and is refused, and so
        // is "+5", since from_chars takes no plus sign.
        if (error != std::errc() || end != word.data() + word.size()) return false;
    }
    return true;
}

// The bag's features, copied out, so that a callback may change the bag.
std::vector<clsDrawnObject*> FeaturesOf(const clsFeatureBag* bag) {
    std::vector<clsDrawnObject*> out;
    if (!bag) return out;
    const clsSortedList& entries = bag->GetEntries();
    out.reserve(static_cast<std::size_t>(entries.GetCount()));
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        clsSpatialBagEntry entry;
        // An entry that cannot be fetched or holds no item is passed over, so callers never meet a
        // null pointer in the result.
        if (entries.GetAt(i, &entry) == 0 && entry.item) out.push_back(static_cast<clsDrawnObject*>(entry.item));
    }
    return out;
}

}  // namespace

// ===================================================================================
// clsDemandDatasetCursor
// ===================================================================================

clsDemandDatasetCursor::clsDemandDatasetCursor(clsDemandDataset* owner, const Rectangle* rect)
    : clsDatasetCursor(owner, rect) {}

clsDemandDatasetCursor::~clsDemandDatasetCursor() = default;

// Gives the dataset's single area at most once and does not load its features. The caller may pass
// null to learn just whether there is an area.
std::int32_t clsDemandDatasetCursor::Next(clsArea** area) {
    if (area) *area = nullptr;
    if (m_bDone) return AREA_CURSOR_END;
    // Marked done before the area is looked at, so a missing area, or one outside the rectangle,
    // ends the walk for good as well.
    m_bDone = true;
    clsArea* own = static_cast<clsDemandDataset*>(GetOwner())->GetAreaObject();
    if (!own) return AREA_CURSOR_END;
    if (const Rectangle* rect = GetRect(); rect && !own->GetSheetBounds().Touches(*rect)) return AREA_CURSOR_END;
    if (area) *area = own;
    return 0;
}

// ===================================================================================
// Life
// ===================================================================================

clsDemandDataset::clsDemandDataset(std::uint32_t id) : clsDataset(id) {}

// The features go first, then the area, then the record. The area is released only if Connect
// created it. The area number needs no giving back, because the pool it came from goes with the
// record.
clsDemandDataset::~clsDemandDataset() {
    DropFeatures();
    if (m_pArea && m_bOwnsArea) m_pArea->Release();
    m_pArea = nullptr;
    m_pDatasource.reset();
}

void clsDemandDataset::DropFeatures() {
    if (!m_pFeatures) return;
    // Unhooked first: the features going are not news to anyone.
    m_pFeatures->SetOwnsObjects(true);
    m_pFeatures->RemoveHandler(this);
    m_pFeatures.reset();
}

// The first edit takes one lock, however many edits follow, and keeps it until Disconnect. A
// locked dataset never expires, so Unload cannot throw away changes that exist in memory alone.
// Changes made while importing are not edits and take no lock.
void clsDemandDataset::NoteEdit() {
    if (m_bImporting || m_bEditLocked) return;
    m_bEditLocked = true;
    Lock();
}

// Returns exactly the locks this dataset took on its own behalf: three references and an edit make
// four calls of Unlock. Locks that others took stay in force.
void clsDemandDataset::GiveBackLocks() {
    for (; m_nReferenceLocks > 0; --m_nReferenceLocks) Unlock();
    if (m_bEditLocked) {
        m_bEditLocked = false;
        Unlock();
    }
}

// ===================================================================================
// Loading and unloading
// ===================================================================================

bool clsDemandDataset::IsExpired() {
    if (IsLocked()) return false;
    // Unsigned, so that the difference holds across the wrap of the tick count.
    const std::uint32_t idle = platform::sys::GetTickCount() - GetLastUse();
    return idle > GetLifetime();
}

// Makes the features resident, importing them if need be. ImportIntoArea reports back while it
// runs: ImportNotify gathers bounds, IDs and attributes of each feature, then AddImportedFeatures
// builds the bag. Methods that need the bag call this first and may use m_pFeatures only after
// DS_OK.
std::int32_t clsDemandDataset::EnsureLoaded() {
    // Already loaded: the use is noted, which starts the idle time anew and puts off unloading.
    if (m_pFeatures) {
        SetLastUse(platform::sys::GetTickCount());
        return DS_OK;
    }
    if (!m_pArea) return DS_NOT_SUPPORTED;
    // A load asked for from inside the import (a listener reaching back) would import twice.
    if (m_bImporting) return DS_FAILED;

    const std::uint32_t start = platform::sys::GetTickCount();
    // The running totals start from nothing, since an earlier import may have left its own behind.
    // The flag set after them is what lets AddImportedFeatures accept a list and keeps NoteEdit
    // quiet.
    m_pLastFeature = nullptr;
    m_ImportBounds = Rectangle();
    m_SizeSum = clsDSize();
    m_nMaxFeatureID = 0;
    m_nPolylineCount = 0;
    m_QueryFeed.clear();
    m_bImporting = true;

    clsNamedValueArray options;
    clsCoreDoc* doc = GetCurrentDoc();
    if (doc) {
        doc->BuildImportOptions(&options);
        if (!doc->GetIniFileName().empty()) LoadPropertyMap(doc->GetIniFileName().c_str(), nullptr);
    }
    // The driver only reads the list it is given.
    clsPropertyList* propertyMap = nullptr;
    if (clsAttributeMapSet* maps = GetAttributeMapSet())
        propertyMap = const_cast<clsPropertyList*>(maps->GetPropertyMap().GetDefault());
    const std::int32_t result = ImportIntoArea(m_strFilePath.c_str(), &options, m_pArea, propertyMap);

    // Only features the dataset now holds reach the query: a failed import destroys what it
    // made, and a query must not keep any of that.
    std::vector<clsDrawnObject*> feed;
    // Swapped out before the query runs, so the member is empty again whatever the query does and
    // keeps no pointers to features that may go later.
    feed.swap(m_QueryFeed);
    if (m_pActiveQuery && m_pFeatures && result == DS_OK) {
        for (clsDrawnObject* feature : feed)
            if (m_pActiveQuery->Examine(feature)) break;
    }
    m_pLastFeature = nullptr;
    m_bImporting = false;

    CORE_REPORT(CORE_NOTE, "Import took: %ld ms", static_cast<long>(platform::sys::GetTickCount() - start));
    // Noted again after the import, so that the time a long load took does not count as idle time.
    SetLastUse(platform::sys::GetTickCount());
    if (result != DS_OK) {
        // Whatever the import left behind goes: the next use tries again from nothing.
        DropFeatures();
        return result;
    }
    // An import can report success without ever handing over a list. Then there is no bag, and
    // DS_OK would let callers use a null pointer.
    return m_pFeatures ? DS_OK : DS_FAILED;
}

// Drops the features but keeps the area and the record, so the dataset stays connected and the
// next use imports again. False when nothing is loaded, or when it is locked or was used too
// recently.
bool clsDemandDataset::Unload() {
    if (!m_pFeatures || !IsExpired()) return false;
    if ((CoreTraceFlags & TRACE_PAGING) && m_pArea)
        CORE_REPORT(CORE_NOTE, "FREEING %s", m_pArea->GetSheetName().c_str());
    DropFeatures();
    if (m_pArea) m_pArea->ClearAuxValue();
    return true;
}

// Adds one feature to the totals that AddImportedFeatures uses later. Every feature widens the
// bounds and raises the highest ID, while polylines alone count towards the size estimate.
void clsDemandDataset::OnFeatureImported(clsDrawnObject* feature) {
    Rectangle bounds;
    feature->GetBounds(&bounds);
    m_ImportBounds.Union(bounds);
    m_nMaxFeatureID = std::max(m_nMaxFeatureID, static_cast<std::uint32_t>(feature->GetID()));
    if (feature->GetClassID() == CLASSID_POLYLINE) {
        m_SizeSum += bounds.Size();
        ++m_nPolylineCount;
    }
    feature->CompactPoints();
}

// Handles what the import reports. An attribute block belongs to the feature announced just before
// it, so the order of the notices matters: m_pLastFeature links the two.
void clsDemandDataset::ImportNotify(std::int32_t code, void* parameter) {
    switch (code) {
        case IMPORT_NOTIFY_PROGRESS: {
            if (!m_bImporting || !parameter) return;
            auto* value = static_cast<std::int16_t*>(parameter);
            // The import is two thirds of the load.
            const auto percent = static_cast<std::int16_t>(static_cast<std::int32_t>(*value) * 100 / 66);
            if (m_bReportProgress) {
                *value = percent;
                // The scaled value has been written back into the sender's variable, so listeners
                // receive the share of the whole load and not that of the import.
                Notify(IMPORT_NOTIFY_PROGRESS, value);
            } else {
                CORE_REPORT(CORE_NOTE, "%s: %d%%", m_pArea ? m_pArea->GetSheetName().c_str() : "",
                            static_cast<int>(percent));
            }
            return;
        }
        // Nothing to do, as Connect has already made or found the area that the features go into.
        case IMPORT_NOTIFY_AREA_CREATED:
            return;
        case IMPORT_NOTIFY_NEW_FEATURE: {
            auto* notice = static_cast<clsNewFeatureNotice*>(parameter);
            if (!notice || !notice->feature) return;
            OnFeatureImported(notice->feature);
            m_pLastFeature = notice->feature;
            return;
        }
        case IMPORT_NOTIFY_ATTRIBUTES: {
            auto* block = static_cast<clsAttributeBlock*>(parameter);
            // A block whose ID differs from that of the latest feature is ignored, so attributes
            // never land on the wrong one.
            if (!block || !m_pLastFeature || block->id == UNASSIGNED_AREA_ID || block->id != m_pLastFeature->GetID())
                return;
            // A positive length bounds the text, which then needs no terminator; otherwise it is
            // read up to its zero. A missing text counts as empty.
            const std::string text = !block->text ? std::string()
                                     : block->length > 0
                                         ? std::string(block->text, static_cast<std::size_t>(block->length))
                                         : std::string(block->text);
            bool found = false;
            const clsPropertyList* list = MapAttribute(block->table ? block->table : "", text.c_str(), &found);
            if (!list) return;
            std::int32_t id = 0;
            const clsProperty* first = m_pLastFeature->GetPropertyRef()->GetAt(0, &id);
            // A list that came without a real match is weaker than one that matched: it does not
            // replace properties whose first entry already applies to any sequence. A matched list
            // always replaces them.
            if (!found && first && first->GetSequence() == PROPERTY_ANY_SEQUENCE) return;
            m_pLastFeature->SetProperties(*list);
            return;
        }
        default:
            CORE_REPORT(CORE_ERROR, "Unexpected import notification!");
            return;
    }
}

// Takes over the finished features of an import: sets the area's size class, next ID and bounds,
// builds the bag and moves the features into it. Refused outside an import, since the totals it
// uses are gathered only there.
std::int32_t clsDemandDataset::AddImportedFeatures(clsList* created, clsArea* area) {
    if (!m_bImporting || !created || !area) return DS_FAILED;

    if (m_nPolylineCount != 0) {
        const double n = m_nPolylineCount;
        // Mean width plus mean height of the polylines. With ten lines whose widths and heights
        // each add up to 40e9, this gives 8e9.
        const double s = m_SizeSum.Width() / n + m_SizeSum.Height() / n;
        // Lines of no extent say nothing of the size.
        if (s > 0 && std::isfinite(s)) {
            // Continuing that case, 8e9 is 8 units, whose base-two logarithm is 3, so the class is
            // 4.
            auto c = static_cast<std::int32_t>(std::round(std::log10(s / SIZE_UNIT) / std::log10(2.0))) + 1;
            const std::int32_t old = area->GetCharacteristicSize();
            // Small differences are ignored and large ones move the class a third of the way, so
            // that one file does not upset it. From 0, an estimate of 4 gives (4 + 0) / 3 = 1; a
            // reload gives (4 + 2) / 3 = 2, and there it stays, as 4 is then just 2 away.
            if (std::abs(c - old) > 2) {
                c = std::clamp((c + 2 * old) / 3, CHAR_SIZE_LOWEST, CHAR_SIZE_HIGHEST);
                area->SetCharacteristicSize(static_cast<std::int16_t>(c));
            }
        }
    }

    // New features must not reuse an imported ID: after a highest ID of 57 the next is 58, and an
    // import without features leaves 1.
    area->SetNextFeatureID(m_nMaxFeatureID + 1);

    Rectangle result = m_ImportBounds;
    const Rectangle features = area->GetFeatureBounds();
    // A connection without bounds starts out infinite. Uniting with that would keep the area
    // infinite for ever, so the measured bounds replace it instead.
    if (!features.IsInfinite()) result.Union(features);
    area->SetFeatureBounds(result);
    if (area->GetSheetBounds().IsEmpty()) area->SetSheetBounds(result);

    // Area 1 of the current document grows to take in the new bounds, its sheet and feature bounds
    // becoming the same rectangle. Skipped when the import went into area 1 itself.
    if (clsArea* first = GetAreaInCurrentDoc(1); first && first != area) {
        Rectangle whole = result;
        whole.Union(first->GetSheetBounds());
        whole.Union(first->GetFeatureBounds());
        first->SetSheetBounds(whole);
        first->SetFeatureBounds(whole);
    }

    const std::int32_t count = created->GetCount();
    const std::int16_t cells = count > SMALL_BAG_LIMIT ? 3 : 2;
    DropFeatures();
    m_pFeatures.reset(new clsFeatureBag(area->GetSheetBounds(), BAG_DEPTH, cells, cells));
    // Hooked up before the bag is filled. Notices of changed geometry during the filling take no
    // edit lock, because the import is still marked as running.
    m_pFeatures->AddHandler(this, GetNotifyCallback());
    const bool tookAll = m_pFeatures->AddList(created) == LIST_DONE;
    std::vector<clsDrawnObject*> taken;
    taken.reserve(static_cast<std::size_t>(count));
    clsSpatialBagEntry entry;
    for (std::int32_t i = 0; i < count; ++i) {
        clsDrawnObject* feature = nullptr;
        created->GetAt(i, &feature);
        // When the bag took the whole list no search is needed. Otherwise each feature is looked
        // up in the bag to learn who owns it now.
        if (feature && (tookAll || m_pFeatures->FindEntry(feature, &entry))) taken.push_back(feature);
    }
    // What the bag took is ours; a feature it refused stays for the driver to destroy.
    if (tookAll) {
        // The driver destroys what remains in its list, so features that now belong to the bag
        // must leave it, or they would be destroyed twice.
        created->RemoveAll();
    } else {
        const std::unordered_set<clsDrawnObject*> ours(taken.begin(), taken.end());
        // Walked from the end, so that a removal does not shift the entries still to come. If B of
        // A, B, C was refused, C and then A are removed and B stays for the driver.
        for (std::int32_t i = count - 1; i >= 0; --i) {
            clsDrawnObject* feature = nullptr;
            created->GetAt(i, &feature);
            if (!feature || ours.count(feature)) created->RemoveAt(i);
        }
    }
    // Copied for the waiting query alone; EnsureLoaded passes the features on once the import has
    // succeeded.
    if (m_pActiveQuery) m_QueryFeed = taken;
    // A refused feature or an empty slot in the list makes the numbers differ, and the import then
    // counts as failed.
    return static_cast<std::int32_t>(taken.size()) == count ? DS_OK : DS_FAILED;
}

// ===================================================================================
// Root operations
// ===================================================================================

Rectangle clsDemandDataset::GetBounds() {
    if (!m_pArea) return Rectangle(0, 0, 0, 0);
    return m_pArea->GetFeatureBounds();
}

// Never loads: -1 means "connected, but not loaded", which is not the same as 0 features. That
// answer comes before the area ID is checked; UNASSIGNED_AREA_ID asks for the total without naming
// an area.
std::int32_t clsDemandDataset::GetFeatureCount(std::int32_t areaID) {
    if (!m_pArea) return 0;
    if (!m_pFeatures) return -1;
    if (areaID != UNASSIGNED_AREA_ID && !HasArea(areaID)) return 0;
    return m_pFeatures->GetCount();
}

clsDrawnObject* clsDemandDataset::FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    // The area is checked first, so that asking for another dataset's feature does not cost an
    // import.
    if (!HasArea(areaID)) return nullptr;
    if (EnsureLoaded() != DS_OK) return nullptr;
    return m_pFeatures->FindByKey(id, areaID, hint);
}

// For callers that must not set off an import. Null can therefore also mean that the features are
// not in memory, and the idle time is not renewed.
clsDrawnObject* clsDemandDataset::FindFeatureResident(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    if (!HasArea(areaID) || !m_pFeatures) return nullptr;
    return m_pFeatures->FindByKey(id, areaID, hint);
}

std::int32_t clsDemandDataset::ForEachFeature(DatasetFeatureFunc callback, void* context, const Rectangle&,
                                              std::int16_t) {
    const std::int32_t status = EnsureLoaded();
    if (status != DS_OK) return status;
    if (!callback) return DS_OK;
    // Every feature is visited, as the rectangle and the flags are not used. The walk runs over a
    // copy, so the callback may change the bag, but it must not destroy a feature still to be
    // visited. An answer other than 0 ends the walk and is passed back.
    for (clsDrawnObject* feature : FeaturesOf(m_pFeatures.get()))
        if (const std::int32_t answer = callback(feature, context)) return answer;
    return DS_OK;
}

// Runs a query in one of two ways. If the features are resident, the bag searches them; if not,
// the import feeds them to the query one by one, so they need no second pass.
std::int32_t clsDemandDataset::RunQuery(clsQuery* query, std::int16_t flags) {
    if (!query) return DS_FAILED;
    // Queries that do not draw are served only while a tap is in progress; at other times they end
    // with DS_OK and see no feature.
    if (query->GetType() != DRAW_QUERY_TYPE && !TapInProgress()) return DS_OK;
    if (!m_pFeatures) {
        if (!m_pArea) return DS_NOT_SUPPORTED;
        // Asked before the import, so a source that the query turns down is not loaded for
        // nothing.
        if (query->TestDatasource(m_pDatasource.get()) != 0) return DS_OK;
        // Being set is what makes AddImportedFeatures collect the feed. It is cleared again after
        // the load whatever the result, since the query belongs to the caller and may be gone by
        // the next import.
        m_pActiveQuery = query;
        query->RaiseDirect();
        const std::int32_t result = EnsureLoaded();
        query->LowerDirect();
        m_pActiveQuery = nullptr;
        return result;
    }
    // The bag exists here, so this merely renews the time of last use.
    EnsureLoaded();
    // -1 has every bit set, so without this line the test of 0x80 below would succeed. After it,
    // 0x80 gives 1, while 0 and 0x01 give 0.
    if (flags == -1) flags = 0;
    return m_pFeatures->Query(query, static_cast<std::int16_t>((flags & 0x80) != 0));
}

// The existing features are loaded before the new one goes in; an import that came later would
// build a fresh bag and drop the one holding the addition. If the load fails, the feature is not
// taken and no lock is set.
std::int32_t clsDemandDataset::AddFeature(clsDrawnObject* feature) {
    const std::int32_t status = EnsureLoaded();
    if (status != DS_OK) return status;
    const std::int32_t result = m_pFeatures->Add(feature);
    NoteEdit();
    return result;
}

std::int32_t clsDemandDataset::AddFeatures(clsFeatureList* features) {
    const std::int32_t status = EnsureLoaded();
    if (status != DS_OK) return status;
    const std::int32_t result = m_pFeatures->AddList(features);
    NoteEdit();
    return result;
}

std::int32_t clsDemandDataset::RemoveFeature(clsDrawnObject* feature) {
    const std::int32_t status = EnsureLoaded();
    if (status != DS_OK) return status;
    const std::int32_t result = m_pFeatures->Remove(feature);
    NoteEdit();
    return result;
}

std::int32_t clsDemandDataset::RemoveFeatureByID(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    // A foreign area is turned away before the load, with an answer of its own.
    if (!HasArea(areaID)) return -3;
    const std::int32_t status = EnsureLoaded();
    if (status != DS_OK) return status;
    const std::int32_t result = m_pFeatures->RemoveByKey(id, areaID, hint, nullptr);
    NoteEdit();
    return result;
}

std::int32_t clsDemandDataset::RemoveFeatures(clsFeatureList* features) {
    const std::int32_t status = EnsureLoaded();
    if (status != DS_OK) return status;
    const std::int32_t result = m_pFeatures->RemoveList(features);
    NoteEdit();
    return result;
}

// ===================================================================================
// Type, area and data source
// ===================================================================================

const char* clsDemandDataset::GetTypeName() const { return "DSDLVec"; }
std::uint32_t clsDemandDataset::GetTypeID() const { return DSCLASS_DEMAND_VECTOR; }
bool clsDemandDataset::IsKindOf(std::uint32_t typeID) const {
    return typeID == DSCLASS_DEMAND_VECTOR || clsDataset::IsKindOf(typeID);
}

// Made anew on each call and not remembered by the dataset. The cursor refers back to the dataset,
// which must therefore outlive it.
clsDatasetCursor* clsDemandDataset::NewAreaCursor(const Rectangle* rect) {
    return new clsDemandDatasetCursor(this, rect);
}

// Any argument other than the own area, null included, starts the walk and gives that area; the
// area itself ends it. Without a connection the answer is null either way.
clsArea* clsDemandDataset::GetNextArea(clsArea* area) { return area == m_pArea ? nullptr : m_pArea; }
std::int32_t clsDemandDataset::GetAreaCount() { return m_pArea ? 1 : 0; }
clsArea* clsDemandDataset::GetArea(std::int32_t areaID) { return HasArea(areaID) ? m_pArea : nullptr; }

bool clsDemandDataset::HasArea(std::int32_t areaID) const { return m_pArea && m_pArea->GetAreaID() == areaID; }

clsDatasource* clsDemandDataset::GetNextDatasource(clsDatasource* source) {
    return source == m_pDatasource.get() ? nullptr : m_pDatasource.get();
}

clsDatasource* clsDemandDataset::GetDatasource(std::uint16_t sourceID) {
    return m_pDatasource && m_pDatasource->GetSourceID() == sourceID ? m_pDatasource.get() : nullptr;
}

// ===================================================================================
// Connecting
// ===================================================================================

std::int32_t clsDemandDataset::AcceptsDatasource(clsDatasource* source) {
    return source && source->GetType() == DSTYPE_DEMAND_VECTOR ? DS_OK : DS_WRONG_SOURCE;
}

// Looks at the state and the type alone. The connection string is not parsed, so Connect may still
// refuse a source accepted here.
std::int32_t clsDemandDataset::CanConnect(clsDatasource* source) {
    if (m_pArea) return DS_ALREADY_CONNECTED;
    return AcceptsDatasource(source);
}

std::int32_t clsDemandDataset::ParseConnection(const clsDatasource* source, clsDemandConnection* out) {
    if (!source || !out) return DS_WRONG_SOURCE;
    const std::string& text = source->GetConnectString();
    const bool quoted = text.find('"') != std::string::npos;
    // %s stores up to the whole line.
    std::vector<char> first(text.size() + 1, '\0');
    std::vector<char> second(text.size() + 1, '\0');
    double x = 0, y = 0, w = 0, h = 0;
    if (ScanLine(text.c_str(), quoted ? "\"%s\" %lf %lf %lf %lf" : "%s %lf %lf %lf %lf", first.data(), &x, &y, &w,
                 &h) == BOUNDED_FIELDS &&
        EndsInFourNumbers(text)) {
        out->path = first.data();
        out->bounds = Rectangle(x * MICRONS_PER_CONNECTION_UNIT, y * MICRONS_PER_CONNECTION_UNIT,
                                w * MICRONS_PER_CONNECTION_UNIT, h * MICRONS_PER_CONNECTION_UNIT);
        out->areaNumber = UNASSIGNED_AREA_ID;
        return DS_OK;
    }
    // The failed scan above may have left a path behind, which would hide that the second scan
    // found nothing.
    std::fill(first.begin(), first.end(), '\0');
    const std::int32_t fields = ScanLine(text.c_str(), quoted ? " \"%s\" %s" : " %s %s", first.data(), second.data());
    if (fields <= 0 || first[0] == '\0') return DS_WRONG_SOURCE;
    const std::string path = first.data();
    // Any other file is taken as it is. Its bounds are unknown, so they run from minus to plus the
    // infinite size until the import measures them.
    if (!ContainsNoCase(path, ".dld")) {
        out->path = path;
        out->bounds = Rectangle(clsDPoint(-RECTANGLE_INFINITE_SIZE, -RECTANGLE_INFINITE_SIZE, UNASSIGNED_DOUBLE, 3),
                                2 * RECTANGLE_INFINITE_SIZE, 2 * RECTANGLE_INFINITE_SIZE);
        out->areaNumber = UNASSIGNED_AREA_ID;
        return DS_OK;
    }
    clsDLDCatalogueReader reader;
    if (!reader.Open(path, 0)) return DS_WRONG_SOURCE;
    // With a second word the entity of that name is sought, otherwise the first of the wanted
    // kind. The first tile of it then supplies file, bounds and area number, so the number does
    // not come from the source's pool.
    const std::int32_t found =
        fields >= 2 ? reader.FindEntity(second.data(), false) : reader.FindEntityOfKind(DLD_ENTITY_DLD, false);
    if (found != DLD_OK || reader.GetEntityKind() != DLD_ENTITY_DLD || reader.NextTile() != DLD_OK)
        return DS_WRONG_SOURCE;
    out->path = reader.GetTileFilePath();
    out->bounds = reader.GetTileBounds();
    out->areaNumber = reader.GetTileID();
    return DS_OK;
}

// Makes the area for a source without importing anything; the first use does that. On DS_OK the
// dataset owns the record, while on any other answer it remains the caller's.
std::int32_t clsDemandDataset::Connect(clsDatasource* source) {
    if (!source || source->GetType() != DSTYPE_DEMAND_VECTOR) return DS_WRONG_SOURCE;
    if (m_pArea) return DS_ALREADY_CONNECTED;
    clsDemandConnection connection;
    if (ParseConnection(source, &connection) != DS_OK) return DS_WRONG_SOURCE;
    m_bReportProgress = ReadProfileInt("General", "DemandLoadProgress", 0) != 0;

    std::uint32_t number = static_cast<std::uint32_t>(connection.areaNumber);
    // 0 stands for "nothing taken", which is unambiguous because the pool's numbers begin at 1. It
    // stays 0 for a catalogue tile and for an exhausted pool, so no number is later given back
    // that was never taken.
    std::uint32_t taken = 0;
    if (connection.areaNumber == UNASSIGNED_AREA_ID) {
        if (source->TakeAreaNumber(&number)) taken = number;
        else number = ANY_AREA_NUMBER;
    }
    const std::int32_t areaID = MakeAreaID(source->GetSourceID(), static_cast<std::uint16_t>(number & 0xFFFF));
    const std::string name = source->GetSourceName();
    clsArea* area = nullptr;
    bool created = false;
    const std::int32_t status = CreateAreaObject(name.c_str(), name.c_str(), areaID, &area, &created);
    if (status != DS_OK) {
        // Refused, the record stays whose it was.
        if (taken) source->ReleaseAreaNumber(taken);
        return status;
    }

    // Reconnect hands over the record already kept: it must survive.
    if (m_pDatasource.get() != source) m_pDatasource.reset(source);
    DropFeatures();
    m_strFilePath = connection.path;
    m_nTakenNumber = taken;
    m_pArea = area;
    // Remembers whether the area was made here. An area that already existed is used but never
    // released by this dataset.
    m_bOwnsArea = created;
    m_pArea->SetFeatureBounds(connection.bounds);
    m_pArea->SetSheetBounds(connection.bounds);
    // Both notices go out after all members are set, so a listener that reaches back finds a
    // complete connection.
    clsDatasetPair areaPair{this, m_pArea};
    Notify(DSN_AREA_ADDED, &areaPair);
    clsDatasetPair sourcePair{this, m_pDatasource.get()};
    Notify(DSN_SOURCE_CONNECTED, &sourcePair);
    return DS_OK;
}

// Hands the record back to the caller, who then has to destroy it. Works only after Disconnect,
// since the area depends on the record until then.
std::int32_t clsDemandDataset::ReleaseDatasource(clsDatasource* source) {
    if (!source || source != m_pDatasource.get()) return DS_NOT_MINE;
    if (m_pArea) return DS_STILL_CONNECTED;
    (void)m_pDatasource.release();  // the caller takes the record back
    return DS_OK;
}

std::int32_t clsDemandDataset::DisconnectSource(std::uint16_t sourceID) {
    if (m_pDatasource && m_pDatasource->GetSourceID() == sourceID) return Disconnect();
    return DS_WRONG_SOURCE;
}

// Ends the connection but keeps the record, so that Reconnect can use it again. Edited features
// are dropped as well, as no edit lock holds them here.
std::int32_t clsDemandDataset::Disconnect() {
    if (!m_pDatasource) return DS_WRONG_SOURCE;
    if (!m_pArea) return DS_NOT_SUPPORTED;
    DropFeatures();
    // The features the locks stood for are gone.
    GiveBackLocks();
    m_pArea->ClearAuxValue();
    clsDatasetPair areaPair{this, m_pArea};
    // Sent while the area still exists, because the notice carries its pointer; the release
    // follows after.
    Notify(DSN_AREA_DROPPED, &areaPair);
    if (m_bOwnsArea) m_pArea->Release();
    m_pArea = nullptr;
    m_bOwnsArea = false;
    // The number goes back once the area has left, so that it cannot be handed out while still in
    // use.
    if (m_nTakenNumber) m_pDatasource->ReleaseAreaNumber(m_nTakenNumber);
    m_nTakenNumber = 0;
    clsDatasetPair sourcePair{this, m_pDatasource.get()};
    Notify(DSN_SOURCE_DISCONNECTED, &sourcePair);
    return DS_OK;
}

std::int32_t clsDemandDataset::ReconnectSource(std::uint16_t sourceID) {
    if (m_pDatasource && m_pDatasource->GetSourceID() == sourceID) return Reconnect();
    return DS_WRONG_SOURCE;
}

// Passes the kept record through the ordinary Connect, which parses the connection string anew and
// answers DS_ALREADY_CONNECTED while an area exists.
std::int32_t clsDemandDataset::Reconnect() {
    if (!m_pDatasource) return DS_WRONG_SOURCE;
    return Connect(m_pDatasource.get());
}

// ===================================================================================
// State and background work
// ===================================================================================

std::int32_t clsDemandDataset::SaveStateTo(clsBlockFile* file) {
    if (clsDataset::SaveStateTo(file) != DS_OK) return DS_FAILED;
    // Stored without the area number this connection holds, so that a restored dataset
    // connects under the same area ID instead of the next one.
    const bool held = m_pDatasource && m_nTakenNumber;
    if (held) m_pDatasource->ReleaseAreaNumber(m_nTakenNumber);
    const std::int32_t result = WriteRecord(file, m_pDatasource.get());
    // Reserved again whatever the write answered; otherwise the pool could give the live area's
    // number to another one.
    if (held) m_pDatasource->ReserveAreaNumber(m_nTakenNumber);
    return result;
}

std::int32_t clsDemandDataset::LoadStateFrom(clsBlockFile* file) {
    // A connected dataset keeps the record its area belongs to.
    if (m_pArea) return DS_STILL_CONNECTED;
    // The base state comes before the record, in the order SaveStateTo writes them.
    if (clsDataset::LoadStateFrom(file) != DS_OK) return DS_FAILED;
    return ReplaceRecordFrom(file, m_pDatasource);
}

std::int32_t clsDemandDataset::GetConnectionStatus() { return m_pArea ? DS_OK : DS_NOT_SUPPORTED; }
// Nothing is written back: edits stay in memory, which is why NoteEdit locks them there.
std::int32_t clsDemandDataset::Flush() { return DS_OK; }
clsList* clsDemandDataset::GetAreaFeatureIDs(std::int32_t) { return nullptr; }
// Idle work has something to do only while features are loaded, so without them the answer is 0.
std::int32_t clsDemandDataset::GetIdlePriority() { return m_pFeatures ? 0x7fffffff : 0; }

// The one task is to let expired features go, and the answer is false whether or not any went.
bool clsDemandDataset::DoIdleWork() {
    Unload();
    return false;
}

// Import notices and reference counts end here. A change of geometry is noted as an edit and still
// goes on to the base class, as does any code not named.
void clsDemandDataset::OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) {
    switch (code) {
        case IMPORT_NOTIFY_PROGRESS:
        case IMPORT_NOTIFY_AREA_CREATED:
        case IMPORT_NOTIFY_NEW_FEATURE:
        case IMPORT_NOTIFY_ATTRIBUTES:
            ImportNotify(code, parameter);
            return;
        // Each reference to a feature holds one lock, so the features cannot be unloaded while
        // something points at them.
        case NOTIFY_REFERENCED:
            ++m_nReferenceLocks;
            Lock();
            return;
        case NOTIFY_UNREFERENCED:
            // Disconnect may already have given these locks back. A late notice must then not undo
            // a lock that somebody else holds.
            if (m_nReferenceLocks > 0) {
                --m_nReferenceLocks;
                Unlock();
            }
            return;
        case NOTIFY_GEOMETRY_CHANGED:
            NoteEdit();
            break;
        default:
            break;
    }
    clsDataset::OnNotify(code, parameter, sender, handled);
}
