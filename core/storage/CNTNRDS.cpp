// The container dataset: area and source maps, the most-recently-used list of children and
// the names of the children's sub-storages.
#include "core/storage/CNTNRDS.h"

#include <set>

#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/storage/DATASRC.h"
#include "orbel/BASEKITS.h"

namespace {

constexpr const char* BASE36_DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::size_t STORAGE_NAME_TYPE_CHARS = 5;

clsDatasetMapEntry EntryAt(const clsDatasetMap& map, std::int32_t index) {
    clsDatasetMapEntry entry{0, nullptr};
    map.clsList::GetAt(index, &entry);
    return entry;
}

clsDataset* Lookup(const clsDatasetMap& map, std::uint32_t key) {
    clsDatasetMapEntry probe{key, nullptr};
    clsDatasetMapEntry found{0, nullptr};
    if (map.Lookup(&probe, &found) != LIST_DONE) return nullptr;
    return found.dataset;
}

void Replace(clsDatasetMap& map, std::uint32_t key, clsDataset* child) {
    clsDatasetMapEntry entry{key, child};
    while (map.Remove(&entry) == LIST_DONE) {
    }
    map.Add(&entry);
}

void RemoveKey(clsDatasetMap& map, std::uint32_t key) {
    clsDatasetMapEntry entry{key, nullptr};
    while (map.Remove(&entry) == LIST_DONE) {
    }
}

// Removes the entry of that key that names that child, leaving another child's alone.
void RemoveEntry(clsDatasetMap& map, std::uint32_t key, const clsDataset* child) {
    for (std::int32_t i = 0; i < map.GetCount(); ++i) {
        clsDatasetMapEntry entry = EntryAt(map, i);
        if (entry.key == key && entry.dataset == child) {
            map.RemoveAt(i);
            return;
        }
    }
}

}  // namespace

int CompareDatasetMapEntries(const void* a, const void* b, std::intptr_t) {
    const std::uint32_t ka = static_cast<const clsDatasetMapEntry*>(a)->key;
    const std::uint32_t kb = static_cast<const clsDatasetMapEntry*>(b)->key;
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

clsDatasetMap::clsDatasetMap() : clsSortedList(sizeof(clsDatasetMapEntry), CompareDatasetMapEntries) {}
clsDatasetMap::~clsDatasetMap() = default;

std::string EncodeBase36(std::uint32_t value) {
    std::string digits(3, '0');
    for (int i = 2; i >= 0; --i) {
        digits[static_cast<std::size_t>(i)] = BASE36_DIGITS[value % 36];
        value /= 36;
    }
    return digits;
}

clsContainerDataset::clsContainerDataset(std::uint32_t id) : clsDataset(id) {}
clsContainerDataset::~clsContainerDataset() = default;

const char* clsContainerDataset::GetTypeName() const { return "DSCntnr"; }
std::uint32_t clsContainerDataset::GetTypeID() const { return DSCLASS_CONTAINER; }

bool clsContainerDataset::IsKindOf(std::uint32_t typeID) const {
    return typeID == DSCLASS_CONTAINER || clsDataset::IsKindOf(typeID);
}

clsArea* clsContainerDataset::GetNextArea(clsArea* area) {
    const std::int32_t count = m_AreaMap.GetCount();
    if (!area) return count > 0 ? GetArea(static_cast<std::int32_t>(EntryAt(m_AreaMap, 0).key)) : nullptr;
    // The entry under the area's own ID, found by halving (the map is ordered by key): a walk
    // over every area then costs no more than its look-ups.
    const auto key = static_cast<std::uint32_t>(area->GetAreaID());
    std::int32_t low = 0, high = count;
    while (low < high) {
        const std::int32_t middle = low + (high - low) / 2;
        if (EntryAt(m_AreaMap, middle).key < key)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < count && EntryAt(m_AreaMap, low).key == key && GetArea(area->GetAreaID()) == area)
        return low + 1 < count ? GetArea(static_cast<std::int32_t>(EntryAt(m_AreaMap, low + 1).key)) : nullptr;
    // The area's entry is the one whose key answers this very area.
    for (std::int32_t i = 0; i < count; ++i) {
        if (GetArea(static_cast<std::int32_t>(EntryAt(m_AreaMap, i).key)) != area) continue;
        if (i + 1 >= count) return nullptr;
        return GetArea(static_cast<std::int32_t>(EntryAt(m_AreaMap, i + 1).key));
    }
    return nullptr;
}

std::int32_t clsContainerDataset::GetAreaCount() { return m_AreaMap.GetCount(); }

std::int32_t clsContainerDataset::GetIdlePriority() { return 0x7fffffff; }

clsList* clsContainerDataset::GetAreaFeatureIDs(std::int32_t areaID) {
    clsDataset* child = FindDatasetOfArea(areaID);
    return child ? child->GetAreaFeatureIDs(areaID) : nullptr;
}

bool clsContainerDataset::HasArea(std::int32_t areaID) { return GetArea(areaID) != nullptr; }

void clsContainerDataset::OnNotify(std::int32_t code, void* parameter, void*, bool*) {
    auto* pair = static_cast<clsDatasetPair*>(parameter);
    switch (code) {
        case DSN_SOURCE_CONNECTED:
            if (pair && pair->second) {
                clsDatasetMapEntry entry{static_cast<clsDatasource*>(pair->second)->GetSourceID(), pair->dataset};
                m_SourceMap.Add(&entry);
            }
            break;
        case DSN_SOURCE_DISCONNECTED:
            if (pair && pair->second)
                RemoveEntry(m_SourceMap, static_cast<clsDatasource*>(pair->second)->GetSourceID(), pair->dataset);
            break;
        case DSN_AREA_ADDED:
            // Replacing: an area announced again is not listed twice.
            if (pair && pair->second) SetAreaDataset(static_cast<clsArea*>(pair->second)->GetAreaID(), pair->dataset);
            break;
        case DSN_AREA_DROPPED:
            // Another child's area of that ID stays.
            if (pair && pair->second)
                RemoveEntry(m_AreaMap, static_cast<std::uint32_t>(static_cast<clsArea*>(pair->second)->GetAreaID()),
                            pair->dataset);
            break;
        case DSN_EXCHANGE_AREA_MAPS:
            if (!parameter)
                Notify(DSN_EXCHANGE_AREA_MAPS, &m_AreaMap);
            else
                m_AreaMap.InsertSortedList(static_cast<clsDatasetMap*>(parameter));
            break;
        case DSN_SOURCE_AREAS_DROPPED:
            if (!pair) break;
            if (pair->dataset == this)
                m_AreaMap.RemoveAll();
            else if (pair->second)
                RemoveAreasOfSource(static_cast<clsDatasource*>(pair->second)->GetSourceID());
            break;
        default:
            break;
    }
}

clsDataset* clsContainerDataset::FindDatasetOfArea(std::int32_t areaID) const {
    return Lookup(m_AreaMap, static_cast<std::uint32_t>(areaID));
}

clsDataset* clsContainerDataset::FindDatasetOfSource(std::uint16_t sourceID) const {
    return Lookup(m_SourceMap, sourceID);
}

void clsContainerDataset::SetAreaDataset(std::int32_t areaID, clsDataset* child) {
    Replace(m_AreaMap, static_cast<std::uint32_t>(areaID), child);
}

void clsContainerDataset::SetSourceDataset(std::uint16_t sourceID, clsDataset* child) {
    Replace(m_SourceMap, sourceID, child);
}

void clsContainerDataset::RemoveAreaDataset(std::int32_t areaID) { RemoveKey(m_AreaMap, static_cast<std::uint32_t>(areaID)); }

void clsContainerDataset::RemoveSourceDataset(std::uint16_t sourceID) { RemoveKey(m_SourceMap, sourceID); }

void clsContainerDataset::RemoveAreasOfSource(std::uint16_t sourceID) {
    clsDatasetMapEntry low{static_cast<std::uint32_t>(sourceID) << 16, nullptr};
    clsDatasetMapEntry high{(static_cast<std::uint32_t>(sourceID) << 16) | 0xFFFFu, nullptr};
    m_AreaMap.RemoveKeyRange(&low, &high);
}

clsDataset* clsContainerDataset::CommonDatasetOf(clsFeatureList* list, std::int32_t* areaID) {
    if (areaID) *areaID = UNASSIGNED_AREA_ID;
    if (!list) return nullptr;
    std::set<std::uint32_t> areas;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        clsDrawnObject* object = nullptr;
        if (list->GetAt(i, &object) == LIST_DONE && object)
            areas.insert(static_cast<std::uint32_t>(object->GetAreaID()));
    }
    if (areas.empty()) return nullptr;
    if (areas.size() == 1) {
        const auto only = static_cast<std::int32_t>(*areas.begin());
        if (areaID) *areaID = only;
        return FindDatasetOfArea(only);
    }
    clsDataset* child = FindDatasetOfArea(static_cast<std::int32_t>(*areas.begin()));
    if (!child) return nullptr;
    for (std::uint32_t area : areas)
        if (FindDatasetOfArea(static_cast<std::int32_t>(area)) != child) return nullptr;
    return child;
}

void clsContainerDataset::GetAreaBounds(Rectangle* out, std::int32_t areaID, const Rectangle* hint) {
    if (!out) return;
    if (hint) {
        *out = *hint;
        return;
    }
    *out = Rectangle(0.0, 0.0, 0.0, 0.0);
    if (clsDataset* child = FindDatasetOfArea(areaID)) {
        Rectangle bounds = child->GetBounds();
        if (!bounds.IsEmpty()) *out = bounds;
    }
}

std::string clsContainerDataset::MakeStorageName(const clsDataset* child) {
    if (!child) return std::string();
    std::string name(child->GetTypeName() ? child->GetTypeName() : "");
    if (name.size() > STORAGE_NAME_TYPE_CHARS) name.resize(STORAGE_NAME_TYPE_CHARS);
    return name + EncodeBase36(child->GetID());
}

clsDataset* clsContainerDataset::TouchMRU(clsDataset* child) {
    if (!child) return m_pMRUHead;
    if (!m_pMRUHead) {
        child->m_pMRUNewer = child->m_pMRUOlder = nullptr;
        m_pMRUHead = m_pMRUTail = child;
        m_nMRUCount = 1;
        OnMRUChanged();
        return m_pMRUHead;
    }
    if (child != m_pMRUHead) {
        const bool listed = child->m_pMRUNewer || child->m_pMRUOlder;
        if (!listed) {
            ++m_nMRUCount;
        } else {
            if (m_pMRUTail == child) m_pMRUTail = child->m_pMRUNewer;
            if (child->m_pMRUNewer) child->m_pMRUNewer->m_pMRUOlder = child->m_pMRUOlder;
            if (child->m_pMRUOlder) child->m_pMRUOlder->m_pMRUNewer = child->m_pMRUNewer;
        }
        child->m_pMRUNewer = nullptr;
        child->m_pMRUOlder = m_pMRUHead;
        m_pMRUHead->m_pMRUNewer = child;
        m_pMRUHead = child;
    }
    OnMRUChanged();
    return m_pMRUHead;
}

void clsContainerDataset::RemoveFromMRU(clsDataset* child) {
    if (!child || (!child->m_pMRUNewer && !child->m_pMRUOlder && child != m_pMRUHead)) {
        CORE_REPORT(CORE_ERROR, "Dataset is not in MRU list!");
        return;
    }
    if (child->m_pMRUNewer) child->m_pMRUNewer->m_pMRUOlder = child->m_pMRUOlder;
    if (child->m_pMRUOlder) child->m_pMRUOlder->m_pMRUNewer = child->m_pMRUNewer;
    if (m_pMRUHead == child) m_pMRUHead = child->m_pMRUOlder;
    if (m_pMRUTail == child) m_pMRUTail = child->m_pMRUNewer;
    child->m_pMRUNewer = child->m_pMRUOlder = nullptr;
    --m_nMRUCount;
    OnMRUChanged();
}
