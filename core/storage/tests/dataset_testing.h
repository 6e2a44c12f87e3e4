// Helpers of the dataset tests: a concrete dataset or container whose root operations do
// nothing, with areas of their own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/objects/AREA.h"
#include "core/storage/CNTNRDS.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"

namespace dstest {

template <class Base>
class StubDataset : public Base {
public:
    explicit StubDataset(std::uint32_t id = DATASET_ALLOCATE_ID) : Base(id) {}

    clsDrawnObject* FindFeature(std::int32_t, std::int32_t, const Rectangle*) override { return nullptr; }
    std::int32_t ForEachFeature(DatasetFeatureFunc, void*, const Rectangle&, std::int16_t) override { return 0; }
    std::int32_t RunQuery(clsQuery*, std::int16_t flags) override {
        ++queries;
        lastQueryFlags = flags;
        return 0;
    }
    std::int32_t AddFeature(clsDrawnObject*) override { return DS_FAILED; }
    std::int32_t AddFeatures(clsFeatureList*) override { return DS_FAILED; }
    std::int32_t RemoveFeature(clsDrawnObject*) override { return DS_FAILED; }
    std::int32_t RemoveFeatureByID(std::int32_t, std::int32_t, const Rectangle*) override { return DS_FAILED; }
    std::int32_t RemoveFeatures(clsFeatureList*) override { return DS_FAILED; }
    clsDatasetCursor* NewAreaCursor(const Rectangle*) override { return nullptr; }
    std::int32_t ReleaseDatasource(clsDatasource*) override { return DS_FAILED; }

    // Areas by ID, each the stub's own.
    clsArea* GetArea(std::int32_t areaID) override {
        auto it = areas.find(areaID);
        return it == areas.end() ? nullptr : it->second;
    }
    void GiveArea(std::int32_t areaID) {
        owned.emplace_back(new clsArea("", areaID, false), [](clsArea* a) { a->Release(); });
        areas[areaID] = owned.back().get();
    }

    std::map<std::int32_t, clsArea*> areas;
    std::vector<std::unique_ptr<clsArea, void (*)(clsArea*)>> owned;
    int queries = 0;
    std::int16_t lastQueryFlags = 0;
};

using TestDataset = StubDataset<clsDataset>;
using TestContainer = StubDataset<clsContainerDataset>;

// A data set serving one data source record: connected once it tells the world it was
// attached to (AnnounceConnection), as a real one does when it connects.
class SourceDataset : public TestDataset {
public:
    explicit SourceDataset(std::unique_ptr<clsDatasource> record) : m_pRecord(std::move(record)) {}
    void AnnounceConnection() {
        m_bConnected = true;
        clsDatasetPair pair{this, m_pRecord.get()};
        Notify(DSN_SOURCE_CONNECTED, &pair);
    }
    clsDatasource* GetDatasource(std::uint16_t sourceID) override {
        return sourceID == m_pRecord->GetSourceID() ? m_pRecord.get() : nullptr;
    }
    std::int32_t GetConnectionStatus() override { return m_bConnected ? DS_OK : DS_NOT_SUPPORTED; }

private:
    std::unique_ptr<clsDatasource> m_pRecord;
    bool m_bConnected = false;
};

}  // namespace dstest
