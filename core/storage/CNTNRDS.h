// The container dataset: the base that the world dataset and the demand manager share. It
// maps area IDs and source IDs to the child datasets that hold them, keeps the children in
// a most-recently-used list and names the sub-storage each child keeps its state in.
#pragma once

#include <cstdint>
#include <string>

#include "core/export.h"
#include "core/storage/DATASET.h"
#include "orbel/BASEKITS_SORTED.h"

// An entry of the area map and of the source map: key, then child. Keys are ordered as
// unsigned 32-bit values.
struct ORBEL_API clsDatasetMapEntry {
    std::uint32_t key;
    clsDataset* dataset;
};

// Orders map entries by key, unsigned.
ORBEL_API int CompareDatasetMapEntries(const void* a, const void* b, std::intptr_t context);

// A sorted list of clsDatasetMapEntry, as the area maps that containers exchange.
class ORBEL_API clsDatasetMap : public clsSortedList {
public:
    clsDatasetMap();
    ~clsDatasetMap() override;
};

// The three base-36 digits of an ID ("0"-"9", "A"-"Z"), most significant first; IDs of
// 46656 and above wrap.
ORBEL_API std::string EncodeBase36(std::uint32_t value);

class ORBEL_API clsContainerDataset : public clsDataset {
public:
    explicit clsContainerDataset(std::uint32_t id = DATASET_ALLOCATE_ID);
    // Neither map owns its datasets.
    ~clsContainerDataset() override;

    const char* GetTypeName() const override;
    std::uint32_t GetTypeID() const override;
    bool IsKindOf(std::uint32_t typeID) const override;
    // Over the area map: the area of the entry after the given area's (null: the first).
    clsArea* GetNextArea(clsArea* area) override;
    std::int32_t GetAreaCount() override;
    // 0x7fffffff: a container always asks for idle time.
    std::int32_t GetIdlePriority() override;
    // The holding child's list, or null when no child holds the area.
    clsList* GetAreaFeatureIDs(std::int32_t areaID) override;
    // Keeps the maps in step with what the children announce; every other code is left
    // to the classes built on this one.
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) override;
    // True when GetArea answers an area.
    virtual bool HasArea(std::int32_t areaID);

    // ---- The maps ----
    clsDataset* FindDatasetOfArea(std::int32_t areaID) const;
    clsDataset* FindDatasetOfSource(std::uint16_t sourceID) const;
    // Replace any entry of that key, then add the new one.
    void SetAreaDataset(std::int32_t areaID, clsDataset* child);
    void SetSourceDataset(std::uint16_t sourceID, clsDataset* child);
    void RemoveAreaDataset(std::int32_t areaID);
    void RemoveSourceDataset(std::uint16_t sourceID);
    // Drops every area of the source: the whole range of area numbers under its ID.
    void RemoveAreasOfSource(std::uint16_t sourceID);
    clsDatasetMap& GetAreaMap() { return m_AreaMap; }
    clsDatasetMap& GetSourceMap() { return m_SourceMap; }

    // The one child that holds every object of the list, or null (an empty list, objects
    // of an area no child holds, or of areas of different children). When the list's
    // objects lie in exactly one area, *areaID gets it; otherwise it stays 0x7fffffff.
    clsDataset* CommonDatasetOf(clsFeatureList* list, std::int32_t* areaID);
    // The hint when given; else the holding child's bounds; else (and for an empty
    // result) the all-zero rectangle.
    void GetAreaBounds(Rectangle* out, std::int32_t areaID, const Rectangle* hint);
    // The eight characters of the sub-storage a child keeps its state in: the first five of
    // its type name and its ID in three base-36 digits.
    static std::string MakeStorageName(const clsDataset* child);

    // ---- Most-recently-used list of children ----
    // Makes the child the head (adding it when new); answers the head.
    clsDataset* TouchMRU(clsDataset* child);
    // Takes the child out; a child not in the list is reported and nothing changes.
    void RemoveFromMRU(clsDataset* child);
    clsDataset* GetMRUHead() const { return m_pMRUHead; }
    clsDataset* GetMRUTail() const { return m_pMRUTail; }
    std::int16_t GetMRUCount() const { return m_nMRUCount; }
    static clsDataset* NewerInMRU(const clsDataset* child) { return child->m_pMRUNewer; }
    static clsDataset* OlderInMRU(const clsDataset* child) { return child->m_pMRUOlder; }

protected:
    // Called after every change of the MRU list.
    virtual void OnMRUChanged() {}

private:
    clsDatasetMap m_AreaMap;
    clsDatasetMap m_SourceMap;
    clsDataset* m_pMRUHead = nullptr;
    clsDataset* m_pMRUTail = nullptr;
    std::int16_t m_nMRUCount = 0;
};
