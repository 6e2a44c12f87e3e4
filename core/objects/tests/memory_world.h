// A world for documents under test: datasets that keep their areas and features in memory,
// attached to the document's own world data source, one per data source; or a world that
// finds the areas where the test keeps them. Areas cover the
// whole plane and are writeable everywhere unless made read-only, and new features go to
// a default area, as a host that answers the placement notice would place them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/PREGION.h"
#include "core/storage/CNTNRDS.h"
#include "core/storage/DATASET.h"
#include "core/storage/QUERY.h"
#include "core/storage/WORLDDS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/GEORECT.h"

namespace memworld {

// Sheets and writeable regions reach this far from the origin every way.
inline constexpr double PLANE = 1e13;

inline Rectangle Plane() { return Rectangle(-PLANE, -PLANE, 2 * PLANE, 2 * PLANE); }

// A region of one ring round the rectangle.
inline void SetRectangleRegion(clsPolyRegion& region, const Rectangle& r) {
    clsDPoint corners[4] = {clsDPoint(r.MinX(), r.MinY()), clsDPoint(r.MinX(), r.MaxY()),
                            clsDPoint(r.MaxX(), r.MaxY()), clsDPoint(r.MaxX(), r.MinY())};
    PointRun ring;
    ring.points = corners;
    ring.count = 4;
    region.Empty();
    region.UnionRing(ring);
}

// The features of one data source's areas, by key. It holds one core reference on each and
// passes on what they tell, as the native dataset's quadrants do.
class MemoryDataset : public clsDataset {
public:
    explicit MemoryDataset(std::uint16_t sourceID) : m_nSourceID(sourceID) {}
    ~MemoryDataset() override {
        // Every feature is told it leaves before any goes, so that dependants let go of
        // targets that all still live.
        std::vector<clsDrawnObject*> features;
        for (auto& [key, feature] : m_Features) features.push_back(feature);
        for (clsDrawnObject* feature : features) feature->NotifyRemoved();
        m_Features.clear();
        m_Keys.clear();
        for (clsDrawnObject* feature : features) {
            feature->RemoveHandler(this);
            feature->Release();
            delete feature;
        }
        for (clsArea* area : m_Areas) area->Release();
    }

    std::uint16_t GetSourceID() const { return m_nSourceID; }
    clsPolyRegion& WriteableRegion() { return m_Region; }
    clsPolyRegion& TextAndSymbolRegion() { return m_TextRegion; }

    // A new area of this source, announced to the world; null when the number is taken.
    clsArea* MakeArea(std::uint16_t number, bool withPool = false) {
        const std::int32_t id = MakeAreaID(m_nSourceID, number);
        if (GetArea(id)) return nullptr;
        auto* area = new clsArea("", id, withPool);
        area->SetSheetBounds(Plane());
        m_Areas.push_back(area);
        m_AreaByID[id] = area;
        clsDatasetPair pair{this, area};
        Notify(DSN_AREA_ADDED, &pair);
        return area;
    }

    Rectangle GetBounds() override { return Plane(); }
    std::int32_t GetFeatureCount(std::int32_t areaID) override {
        if (areaID == UNASSIGNED_AREA_ID) return static_cast<std::int32_t>(m_Features.size());
        return static_cast<std::int32_t>(std::count_if(m_Features.begin(), m_Features.end(),
                                                       [areaID](const auto& e) { return e.first.first == areaID; }));
    }
    clsDrawnObject* FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle*) override {
        auto it = m_Features.find({areaID, id});
        return it == m_Features.end() ? nullptr : it->second;
    }
    clsDrawnObject* FindFeatureResident(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override {
        return FindFeature(id, areaID, hint);
    }
    std::int32_t ForEachFeature(DatasetFeatureFunc callback, void* context, const Rectangle& region,
                                std::int16_t) override {
        for (clsDrawnObject* feature : Snapshot()) {
            Rectangle bounds;
            feature->GetBounds(&bounds);
            if (!region.Touches(bounds) && !region.Encloses(bounds)) continue;
            if (const std::int32_t answer = callback(feature, context)) return answer;
        }
        return DS_OK;
    }
    std::int32_t RunQuery(clsQuery* query, std::int16_t) override {
        if (!query) return DS_FAILED;
        for (clsDrawnObject* feature : Snapshot())
            if (query->IsCancelled() || query->Examine(feature)) return DS_STOP;
        return DS_OK;
    }
    std::int32_t AddFeature(clsDrawnObject* feature) override {
        if (!feature || failAdd || !GetArea(feature->GetAreaID())) return DS_FAILED;
        const Key key{feature->GetAreaID(), feature->GetID()};
        if (m_Features.count(key) || KeyOf(feature)) return DS_FAILED;
        m_Features[key] = feature;
        m_Keys[feature] = key;
        feature->AddRef();
        feature->AddHandler(this, &MemoryDataset::Heard);
        return DS_OK;
    }
    std::int32_t AddFeatures(clsFeatureList* features) override {
        if (!features) return DS_FAILED;
        for (std::int32_t i = 0; i < features->GetCount(); ++i) {
            clsDrawnObject* feature = nullptr;
            if (features->GetAt(i, &feature) == 0 && AddFeature(feature) != DS_OK) return DS_FAILED;
        }
        return DS_OK;
    }
    std::int32_t RemoveFeature(clsDrawnObject* feature) override {
        const Key* key = KeyOf(feature);
        if (!key || failRemove) return DS_FAILED;
        m_Features.erase(*key);
        m_Keys.erase(feature);
        feature->RemoveHandler(this);
        feature->Release();
        return DS_OK;
    }
    std::int32_t RemoveFeatureByID(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override {
        return RemoveFeature(FindFeature(id, areaID, hint));
    }
    std::int32_t RemoveFeatures(clsFeatureList* features) override {
        if (!features) return DS_FAILED;
        std::int32_t result = DS_OK;
        for (std::int32_t i = 0; i < features->GetCount(); ++i) {
            clsDrawnObject* feature = nullptr;
            if (features->GetAt(i, &feature) == 0 && RemoveFeature(feature) != DS_OK) result = DS_FAILED;
        }
        return result;
    }
    clsDatasetCursor* NewAreaCursor(const Rectangle*) override { return nullptr; }
    clsArea* GetNextArea(clsArea* area) override {
        if (!area) return m_Areas.empty() ? nullptr : m_Areas.front();
        auto it = std::find(m_Areas.begin(), m_Areas.end(), area);
        return it == m_Areas.end() || it + 1 == m_Areas.end() ? nullptr : *(it + 1);
    }
    std::int32_t GetAreaCount() override { return static_cast<std::int32_t>(m_Areas.size()); }
    clsArea* GetArea(std::int32_t areaID) override {
        auto it = m_AreaByID.find(areaID);
        return it == m_AreaByID.end() ? nullptr : it->second;
    }
    // A new area of this source (number ANY_AREA_NUMBER: the next free one).
    std::int32_t CreateArea(const char* name, std::uint16_t sourceID, std::uint16_t number,
                            std::int32_t* areaID) override {
        if (areaID) *areaID = UNASSIGNED_AREA_ID;
        if (sourceID != m_nSourceID) return DS_WRONG_SOURCE;
        if (number == ANY_AREA_NUMBER)
            for (number = 1; GetArea(MakeAreaID(m_nSourceID, number)); ++number) {
            }
        clsArea* area = MakeArea(number);
        if (!area) return DS_AREA_NUMBER_IN_USE;
        area->SetSheetName(name ? name : "");
        if (areaID) *areaID = area->GetAreaID();
        return DS_OK;
    }
    // Takes each feature it can from the list, leaving the rest (-1 then). Each hand-over
    // is recorded: the area and the number of features handed.
    std::int32_t AddImportedFeatures(clsList* created, clsArea* area) override {
        if (!created || !area) return DS_FAILED;
        imports.emplace_back(area->GetAreaID(), created->GetCount());
        std::int32_t result = DS_OK;
        for (std::int32_t i = 0; i < created->GetCount();) {
            clsDrawnObject* feature = nullptr;
            created->GetAt(i, &feature);
            if (feature && feature->GetAreaID() == area->GetAreaID() && AddFeature(feature) == DS_OK) {
                created->RemoveAt(i);
            } else {
                result = DS_FAILED;
                ++i;
            }
        }
        return result;
    }
    const clsPolyRegion* GetWriteableRegion() override { return &m_Region; }
    const clsPolyRegion* GetWriteableRegion() const override { return &m_Region; }
    const clsPolyRegion* GetWriteableRegionTextAndSymbols() override { return &m_TextRegion; }
    const clsPolyRegion* GetWriteableRegionTextAndSymbols() const override { return &m_TextRegion; }
    std::int32_t ReleaseDatasource(clsDatasource*) override { return DS_FAILED; }
    // Destroys the area's features (DS_FAILED, nothing done, while failEmpty is set).
    std::int32_t EmptyArea(std::int32_t areaID) override {
        if (!GetArea(areaID) || failEmpty) return DS_FAILED;
        for (clsDrawnObject* feature : Snapshot()) {
            if (feature->GetAreaID() != areaID) continue;
            RemoveFeature(feature);
            delete feature;
        }
        return DS_OK;
    }
    // Empties the area, then drops it (announced).
    std::int32_t UnloadArea(std::int32_t areaID) override {
        clsArea* area = GetArea(areaID);
        if (!area || EmptyArea(areaID) != DS_OK) return DS_FAILED;
        m_Areas.erase(std::find(m_Areas.begin(), m_Areas.end(), area));
        m_AreaByID.erase(areaID);
        clsDatasetPair pair{this, area};
        Notify(DSN_AREA_DROPPED, &pair);
        area->Release();
        return DS_OK;
    }

    bool failEmpty = false;
    bool failAdd = false;     // every add refused
    bool failRemove = false;  // every removal refused
    std::vector<std::pair<std::int32_t, std::int32_t>> imports;

private:
    using Key = std::pair<std::int32_t, std::int32_t>;  // area ID, ID

    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool* stop) {
        if (static_cast<MemoryDataset*>(context)->Notify(code, parameter) && stop) *stop = true;
    }
    // By the object, not its key: a held feature's key may have changed since it came in.
    const Key* KeyOf(const clsDrawnObject* feature) const {
        auto it = m_Keys.find(feature);
        return it == m_Keys.end() ? nullptr : &it->second;
    }
    // What a visit may change is walked over a copy.
    std::vector<clsDrawnObject*> Snapshot() const {
        std::vector<clsDrawnObject*> out;
        out.reserve(m_Features.size());
        for (const auto& entry : m_Features) out.push_back(entry.second);
        return out;
    }

    std::uint16_t m_nSourceID;
    std::map<Key, clsDrawnObject*> m_Features;  // owned
    std::unordered_map<const clsDrawnObject*, Key> m_Keys;  // the same, by object
    std::vector<clsArea*> m_Areas;              // one reference each
    std::map<std::int32_t, clsArea*> m_AreaByID;
    clsPolyRegion m_Region;
    clsPolyRegion m_TextRegion;
};

// The document's memory datasets and its placement of new features. Made on a document,
// it gives it data source 0 with area 1 (the base area) and the default area; source 0 is
// writeable everywhere, read-only areas are made in data source 1, which is writeable
// nowhere near them. Detaches nothing: the world owns the datasets.
class MemoryWorld {
public:
    static constexpr std::int32_t DEFAULT_AREA = 2;
    static constexpr std::int32_t READ_ONLY_AREA = (1 << 16) | 1;

    explicit MemoryWorld(clsCoreDoc& doc, std::int32_t defaultArea = DEFAULT_AREA) : m_Doc(doc) {
        MakeArea(SYSTEM_AREA_ID);
        SetDefaultArea(defaultArea);
        m_Doc.AddHandler(this, &MemoryWorld::Heard);
    }
    ~MemoryWorld() { m_Doc.RemoveHandler(this); }
    MemoryWorld(const MemoryWorld&) = delete;
    MemoryWorld& operator=(const MemoryWorld&) = delete;

    // The dataset of the source, made and attached when it is not there yet. Source 0 is
    // writeable everywhere; another source nowhere near the origin.
    MemoryDataset& Dataset(std::uint16_t sourceID) {
        clsWorldDataset* world = World();
        if (auto* found = dynamic_cast<MemoryDataset*>(world->FindDatasetOfSource(sourceID))) return *found;
        auto* dataset = new MemoryDataset(sourceID);
        if (sourceID == 0)
            SetRectangleRegion(dataset->WriteableRegion(), Plane());
        else
            SetRectangleRegion(dataset->WriteableRegion(), Rectangle(-2 * PLANE, -2 * PLANE, PLANE / 2, PLANE / 2));
        world->AttachDataset(dataset);
        world->SetSourceDataset(sourceID, dataset);
        return *dataset;
    }
    // Makes the area (its source's dataset too) unless it is there; answers it.
    clsArea* MakeArea(std::int32_t areaID, bool withPool = false) {
        const auto source = static_cast<std::uint16_t>(static_cast<std::uint32_t>(areaID) >> 16);
        const auto number = static_cast<std::uint16_t>(areaID & 0xFFFF);
        MemoryDataset& dataset = Dataset(source);
        if (clsArea* area = dataset.GetArea(areaID)) return area;
        return dataset.MakeArea(number, withPool);
    }
    // New features with no area of their own go here (none: where the document puts them).
    void SetDefaultArea(std::int32_t areaID) {
        m_nDefaultArea = areaID;
        if (areaID != UNASSIGNED_LONG) MakeArea(areaID);
    }
    std::int32_t GetDefaultArea() const { return m_nDefaultArea; }
    clsWorldDataset* World() const { return static_cast<clsWorldDataset*>(m_Doc.GetWorldDataSource()); }

private:
    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<MemoryWorld*>(context);
        if (code != NOTIFY_ASSIGN_FEATURE || !parameter || self->m_nDefaultArea == UNASSIGNED_LONG) return;
        auto* notice = static_cast<clsAssignmentNotice*>(parameter);
        // A feature that has an area stays there; a new one goes to the default area.
        const std::int32_t own = notice->feature ? notice->feature->GetAreaID() : UNASSIGNED_LONG;
        std::int32_t target = own == UNASSIGNED_LONG ? self->m_nDefaultArea : own;
        notice->areas->RemoveAll();
        notice->areas->Add(&target);
    }

    clsCoreDoc& m_Doc;
    std::int32_t m_nDefaultArea = UNASSIGNED_LONG;
};

// ---- A world whose areas live elsewhere ----

// The world data source of a document under test whose areas the test keeps: areas it adds
// (not referenced) and those of a dataset it owns, asked for each time (it may come and go).
// Features go to that dataset; without one nothing is stored.
class AreaWorld : public clsContainerDataset {
public:
    explicit AreaWorld(std::function<clsDataset*()> dataset = {}) : m_Dataset(std::move(dataset)) {}

    void AddArea(clsArea* area) { m_Areas.push_back(area); }
    void RemoveArea(clsArea* area) { m_Areas.erase(std::remove(m_Areas.begin(), m_Areas.end(), area), m_Areas.end()); }

    clsArea* GetArea(std::int32_t areaID) override {
        for (clsArea* area : m_Areas)
            if (area->GetAreaID() == areaID) return area;
        clsDataset* dataset = Borrowed();
        return dataset ? dataset->GetArea(areaID) : nullptr;
    }
    clsArea* GetNextArea(clsArea* area) override {
        auto own = std::find(m_Areas.begin(), m_Areas.end(), area);
        if (!area) own = m_Areas.begin();
        else if (own != m_Areas.end()) ++own;
        if (own != m_Areas.end()) return *own;
        clsDataset* dataset = Borrowed();
        if (!dataset) return nullptr;
        const bool fromOwn = !area || std::find(m_Areas.begin(), m_Areas.end(), area) != m_Areas.end();
        return dataset->GetNextArea(fromOwn ? nullptr : area);
    }
    std::int32_t GetAreaCount() override {
        clsDataset* dataset = Borrowed();
        return static_cast<std::int32_t>(m_Areas.size()) + (dataset ? dataset->GetAreaCount() : 0);
    }
    clsDrawnObject* FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override {
        clsDataset* dataset = Borrowed();
        return dataset ? dataset->FindFeature(id, areaID, hint) : nullptr;
    }
    clsDrawnObject* FindFeatureResident(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override {
        clsDataset* dataset = Borrowed();
        return dataset ? dataset->FindFeatureResident(id, areaID, hint) : nullptr;
    }
    std::int32_t ForEachFeature(DatasetFeatureFunc callback, void* context, const Rectangle& region,
                                std::int16_t mode) override {
        clsDataset* dataset = Borrowed();
        return dataset ? dataset->ForEachFeature(callback, context, region, mode) : DS_OK;
    }
    std::int32_t RunQuery(clsQuery* query, std::int16_t flags) override {
        clsDataset* dataset = Borrowed();
        return dataset ? dataset->RunQuery(query, flags) : DS_OK;
    }
    std::int32_t AddFeature(clsDrawnObject* feature) override {
        clsDataset* dataset = Borrowed();
        return dataset ? dataset->AddFeature(feature) : DS_FAILED;
    }
    std::int32_t AddFeatures(clsFeatureList* features) override {
        clsDataset* dataset = Borrowed();
        return dataset ? dataset->AddFeatures(features) : DS_FAILED;
    }
    std::int32_t RemoveFeature(clsDrawnObject* feature) override {
        clsDataset* dataset = Borrowed();
        return dataset ? dataset->RemoveFeature(feature) : DS_FAILED;
    }
    std::int32_t RemoveFeatureByID(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override {
        clsDataset* dataset = Borrowed();
        return dataset ? dataset->RemoveFeatureByID(id, areaID, hint) : DS_FAILED;
    }
    std::int32_t RemoveFeatures(clsFeatureList* features) override {
        clsDataset* dataset = Borrowed();
        return dataset ? dataset->RemoveFeatures(features) : DS_FAILED;
    }
    clsDatasetCursor* NewAreaCursor(const Rectangle*) override { return nullptr; }
    std::int32_t ReleaseDatasource(clsDatasource*) override { return DS_FAILED; }

private:
    clsDataset* Borrowed() const { return m_Dataset ? m_Dataset() : nullptr; }
    std::function<clsDataset*()> m_Dataset;
    std::vector<clsArea*> m_Areas;
};

// Gives the document an AreaWorld and answers it.
inline AreaWorld* UseAreaWorld(clsCoreDoc& doc, std::function<clsDataset*()> dataset = {}) {
    auto* world = new AreaWorld(std::move(dataset));
    doc.SetWorldDataSource(std::unique_ptr<clsDataset, clsDatasetDeleter>(world));
    return world;
}

}  // namespace memworld
