// A document for the tests of the document file, its working state, checkpoints and
// maintenance: settings file and state folder in the test home, folder or single-file
// storages, and a world data source that holds a real native dataset. Helpers add features
// in two areas, markers, points of interest and shapes, and take a picture of what a
// document shows so that two documents can be compared.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/AREA.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/storage/CDFILE.h"
#include "core/storage/CNTNRDS.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/STGMGR.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "platform/sys/memfile.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

namespace doctest_fixture {

namespace fs = std::filesystem;

inline std::string Home(const std::string& name) { return (platform::testing::testHome() / name).string(); }
inline std::string StateDir() { return Home("state"); }
inline std::string InState(const std::string& name) { return StateDir() + "/" + name; }
// Empties the test home (a table of cases runs in one process).
inline void ResetHome() {
    fs::remove_all(platform::testing::testHome());
    fs::create_directories(platform::testing::testHome());
}

// The world data source: a container whose one child, a native dataset, takes the first
// native data source (the document's default one); other data sources are only kept. Every
// root operation goes to the child. Areas the child announces join the current document.
class NativeWorld : public clsContainerDataset {
public:
    NativeWorld() : m_pNative(std::make_unique<clsNativeDataset>()) { m_pNative->AddHandler(this, &NativeWorld::Heard); }
    ~NativeWorld() override {
        m_pNative.reset();
        for (clsDatasource* source : m_Others) delete source;
    }

    clsNativeDataset& Native() { return *m_pNative; }

    clsDrawnObject* FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override {
        return m_pNative->FindFeature(id, areaID, hint);
    }
    std::int32_t ForEachFeature(DatasetFeatureFunc callback, void* context, const Rectangle& region,
                                std::int16_t mode) override {
        return m_pNative->ForEachFeature(callback, context, region, mode);
    }
    std::int32_t RunQuery(clsQuery* query, std::int16_t flags) override { return m_pNative->RunQuery(query, flags); }
    std::int32_t AddFeature(clsDrawnObject* feature) override { return m_pNative->AddFeature(feature); }
    std::int32_t AddFeatures(clsFeatureList* features) override { return m_pNative->AddFeatures(features); }
    std::int32_t RemoveFeature(clsDrawnObject* feature) override { return m_pNative->RemoveFeature(feature); }
    std::int32_t RemoveFeatureByID(std::int32_t id, std::int32_t areaID, const Rectangle* hint) override {
        return m_pNative->RemoveFeatureByID(id, areaID, hint);
    }
    std::int32_t RemoveFeatures(clsFeatureList* features) override { return m_pNative->RemoveFeatures(features); }
    clsDatasetCursor* NewAreaCursor(const Rectangle* rect) override { return m_pNative->NewAreaCursor(rect); }
    clsArea* GetNextArea(clsArea* area) override { return m_pNative->GetNextArea(area); }
    std::int32_t GetAreaCount() override { return m_pNative->GetAreaCount(); }
    clsArea* GetArea(std::int32_t areaID) override { return m_pNative->GetArea(areaID); }
    bool HasArea(std::int32_t areaID) override { return GetArea(areaID) != nullptr; }
    std::int32_t GetFeatureCount(std::int32_t areaID) override { return m_pNative->GetFeatureCount(areaID); }
    clsList* GetAreaFeatureIDs(std::int32_t areaID) override { return m_pNative->GetAreaFeatureIDs(areaID); }
    std::int32_t CreateArea(const char* name, std::uint16_t sourceID, std::uint16_t number,
                            std::int32_t* areaID) override {
        return m_pNative->CreateArea(name, sourceID, number, areaID);
    }
    std::int32_t Connect(clsDatasource* source) override {
        if (source && source->GetType() == DSTYPE_NATIVE && !m_pNative->GetDatasource(source->GetSourceID()))
            return m_pNative->Connect(source);
        m_Others.push_back(source);
        return DS_OK;
    }
    std::int32_t ReleaseDatasource(clsDatasource* source) override { return m_pNative->ReleaseDatasource(source); }
    std::int32_t Disconnect() override { return m_pNative->Disconnect(); }
    std::int32_t Reconnect() override { return ++reconnects, m_pNative->Reconnect(); }
    bool IsConnected() override { return m_pNative->GetConnectionStatus() == DS_OK; }
    std::int32_t GetConnectionStatus() override { return m_pNative->GetConnectionStatus(); }
    std::int32_t Flush() override { return failFlush ? DS_FAILED : m_pNative->Flush(); }
    // The container's own state, then the child's in the sub-storage "Native".
    std::int32_t SaveState(clsStorage* storage) override {
        if (failSave || !storage) return DS_FAILED;
        if (clsContainerDataset::SaveState(storage) != DS_OK) return DS_FAILED;
        std::unique_ptr<clsStorage> child = storage->OpenStorage("Native", STG_OPEN_CREATE);
        if (!child) return DS_FAILED;
        const std::int32_t result = m_pNative->SaveState(child.get());
        child->Close(0);
        return result;
    }
    std::int32_t LoadState(clsStorage* storage) override {
        if (IsConnected()) return DS_STILL_CONNECTED;
        if (!storage || clsContainerDataset::LoadState(storage) != DS_OK) return DS_FAILED;
        std::unique_ptr<clsStorage> child = storage->OpenStorage("Native", 0);
        if (!child) return DS_FAILED;
        const std::int32_t result = m_pNative->LoadState(child.get());
        child->Close(0);
        return result;
    }

    bool failFlush = false;
    bool failSave = false;
    int reconnects = 0;
    std::vector<clsDatasource*> m_Others;

private:
    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<NativeWorld*>(context);
        self->Notify(code, parameter);
    }
    std::unique_ptr<clsNativeDataset> m_pNative;
};

// Thrown by a probe to stop an operation at a chosen step, as a crash would.
struct Crash {};

struct DocumentSettings {
    std::string documentType = "filesystem";  // or "qdf"
    std::string workType = "filesystem";      // "none": no working storage
    std::string extra;                        // more lines of [General]
    bool ownWorld = false;                    // the document's own world dataset, not the test world
};

// A document made current for its lifetime, with the settings file "doc.ini" and the state
// folder "state" in the test home. Destroy one and make another to close and reopen.
class TestDocument {
public:
    explicit TestDocument(const DocumentSettings& settings = {}) {
        fs::create_directories(StateDir());
        const std::string ini = Home("doc.ini");
        std::ofstream(ini) << "[Paths]\nSymbols=" << symtest::SymbolFolder() << "\nBitmaps=" << symtest::BitmapFolder() << "\nState=" << StateDir()
                           << "\n[General]\nDocumentStorageType="
                           << settings.documentType << "\nWorkStorageType=" << settings.workType
                           << "\nCheckpointStorageType=" << settings.workType << "\n"
                           << settings.extra;
        m_pDoc = std::make_unique<clsCoreDoc>();
        m_pPrevious = GetCoreApp()->SetDoc(m_pDoc.get());
        m_pDoc->SetIniFileName(ini.c_str());
        if (settings.ownWorld) return;
        m_pWorld = new NativeWorld;
        m_pDoc->SetWorldDataSource(std::unique_ptr<clsDataset, clsDatasetDeleter>(m_pWorld));
    }
    ~TestDocument() {
        // The world goes while the document is still current: its areas leave it.
        m_pDoc->SetWorldDataSource(nullptr);
        m_pDoc.reset();
        GetCoreApp()->SetDoc(m_pPrevious);
    }
    TestDocument(const TestDocument&) = delete;
    TestDocument& operator=(const TestDocument&) = delete;

    clsCoreDoc& doc() { return *m_pDoc; }
    clsCoreDoc* operator->() { return m_pDoc.get(); }
    // The test world; not with the document's own world.
    NativeWorld& world() { return *m_pWorld; }

private:
    std::unique_ptr<clsCoreDoc> m_pDoc;
    clsCoreDoc* m_pPrevious = nullptr;
    NativeWorld* m_pWorld = nullptr;
};

inline std::string DocumentPath() { return Home("map.doc"); }

// The document and its state folder, kept aside once, so that each run of a table of stop
// points starts from the same files without building them again.
inline void KeepDocumentAside() {
    for (const char* name : {"state", "map.doc"})
        fs::copy(Home(name), Home(std::string("kept-") + name), fs::copy_options::recursive);
}
inline void PutDocumentBack() {
    for (const char* name : {"state", "map.doc"}) {
        fs::remove_all(Home(name));
        fs::copy(Home(std::string("kept-") + name), Home(name), fs::copy_options::recursive);
    }
}

// While alive, every single-file storage a document makes (its own state storages included
// when made meanwhile) fails at the plan's write.
class FailingWrites {
public:
    explicit FailingWrites(std::shared_ptr<stgtest::FaultPlan> plan) {
        SetStorageMaker([plan](const char* type) -> std::unique_ptr<clsStorage> {
            if (type && platform::sys::equalsNoCase(type, "qdf"))
                return std::make_unique<clsQdfFile>(stgtest::Faulty(plan));
            return NewStorageOfType(type);
        });
    }
    ~FailingWrites() { SetStorageMaker(nullptr); }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;
};

// The second area of the content: number 2 of the default data source.
inline constexpr std::int32_t SECOND_AREA = (0 << 16) | 2;
inline constexpr std::int32_t DEFAULT_AREA = (0 << 16) | 1;

// A line of the area; the dataset takes it.
inline bool AddLine(TestDocument& d, std::int32_t areaID, std::int32_t id, double x, double y) {
    clsPolyline* line = stgtest::NewLine(areaID, id, x, y, 1e6, 5e5);
    if (d.world().AddFeature(line) == 0) return true;
    delete line;
    return false;
}

// Content in two areas (the default area and a second one made here), plain markers,
// points of interest, a shape and a view; a seed varies it.
inline void AddContent(TestDocument& d, int seed = 0) {
    if (!d.world().GetArea(SECOND_AREA)) {
        std::int32_t id = 0;
        ASSERT_EQ(d.world().CreateArea("Second", 0, 2, &id), DS_OK);
        ASSERT_EQ(id, SECOND_AREA);
    }
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(AddLine(d, DEFAULT_AREA, 100 * seed + i + 1, i * 3e6, seed * 1e6));
        ASSERT_TRUE(AddLine(d, SECOND_AREA, 100 * seed + i + 1, -i * 3e6, 4e7 + seed * 1e6));
    }
    clsMarkStore* marks = d->GetMarkStore();
    ASSERT_NE(marks->CreateSimpleMarker(0x01000000, clsDPoint(1.0 + seed, 2.0)), 0u);
    // A markup filter in the form a restore gives it (every level field 0, 1 or 31).
    ASSERT_NE(marks->CreatePointOfInterest(0, clsDPoint(10.5 + seed, -20.25), 0x10843F, 7 + seed), 0u);
    ASSERT_NE(marks->CreatePointOfInterest(0, clsDPoint(-3e6, 4e6 + seed), 0, -1), 0u);
    auto* shape = new clsVectorShape(("Shape" + std::to_string(seed)).c_str());
    // Whole millimetres: the symbol file keeps no finer coordinates.
    const clsDPoint points[] = {clsDPoint(0, 0), clsDPoint(3000, 4000 + 1000 * seed)};
    shape->AddElement(new clsPolyline(1, 2, points, false));
    d->GetShapeDictionary()->Add(shape);
    d->GetCurrentView()->SetZoom(2.5 + seed);
    d->GetCurrentView()->MoveReferencePoint(clsDPoint(123.0 + seed, 456.0), 1);
}

// What a document shows, for comparing two documents.
struct Picture {
    std::vector<std::tuple<std::int32_t, std::int32_t, double, double, double, double>> features;  // key, bounds
    std::vector<std::pair<std::int32_t, std::string>> areas;
    std::vector<double> view;  // reference x, y, zoom
    std::vector<std::string> shapes;
    // The points of each vector shape's elements, x then y, shape by shape.
    std::vector<std::vector<double>> shapePoints;
    std::vector<std::tuple<std::uint32_t, double, double, std::int32_t, std::int32_t>> points;  // of interest
    // Each feature's content record (class, ID, geometry, sizes, time stamp, property
    // references) by area and ID; each area's record with its ID pool (bounds, free ranges).
    std::vector<std::tuple<std::int32_t, std::int32_t, std::string>> records;
    std::vector<std::tuple<std::int32_t, std::string, std::vector<std::uint32_t>>> areaRecords;
};

// The bytes a content file writes for a feature or an area (its header left out).
template <class Write>
std::string ContentRecord(Write&& write) {
    const stgtest::Bytes body = stgtest::ContentBody(std::forward<Write>(write));
    return std::string(body.begin(), body.end());
}

inline std::vector<std::uint32_t> PoolOf(const clsArea* area) {
    const clsIDPool* pool = area->GetFeatureIDPool();
    if (!pool) return {};
    std::vector<std::uint32_t> out = {pool->GetLowerBound(), pool->GetUpperBound()};
    for (std::int32_t i = 0; i < pool->GetCount(); ++i) {
        out.push_back(pool->RangeAt(i).low);
        out.push_back(pool->RangeAt(i).high);
    }
    return out;
}

inline Picture TakePicture(TestDocument& d) {
    Picture p;
    clsDataset& world = *d->GetWorldDataSource();
    world.ForEachFeature(
        [](clsDrawnObject* feature, void* context) -> std::int32_t {
            Rectangle r;
            feature->GetBounds(&r);
            static_cast<Picture*>(context)->features.emplace_back(feature->GetAreaID(), feature->GetID(), r.MinX(),
                                                                  r.MinY(), r.Width(), r.Height());
            return 0;
        },
        &p, Rectangle(-1e12, -1e12, 2e12, 2e12), -1);
    std::sort(p.features.begin(), p.features.end());
    for (const auto& feature : p.features) {
        clsDrawnObject* object = world.FindFeature(std::get<1>(feature), std::get<0>(feature), nullptr);
        EXPECT_NE(object, nullptr);
        if (!object) continue;
        p.records.emplace_back(std::get<0>(feature), std::get<1>(feature),
                               ContentRecord([object](clsTvxFile& file) { return file.WriteFeature(object); }));
    }
    for (clsArea* a = world.GetNextArea(nullptr); a; a = world.GetNextArea(a)) {
        p.areas.emplace_back(a->GetAreaID(), a->GetSheetName());
        p.areaRecords.emplace_back(a->GetAreaID(), ContentRecord([a](clsTvxFile& file) { return file.WriteArea(a); }),
                                   PoolOf(a));
    }
    const clsDPoint ref = d->GetCurrentView()->GetReferencePoint();
    p.view = {ref.x, ref.y, d->GetCurrentView()->GetZoom()};
    clsShapeDictionary* shapes = d->GetShapeDictionary();
    for (std::int32_t i = 0; i < shapes->GetCount(); ++i) {
        clsShape* shape = shapes->ShapeAt(i);
        p.shapes.push_back(shape->GetName());
        std::vector<double> coordinates;
        if (auto* vector = dynamic_cast<clsVectorShape*>(shape)) {
            for (std::int32_t e = 0; e < vector->Elements().GetCount(); ++e) {
                clsDrawnObject* element = nullptr;
                vector->Elements().GetAt(e, &element);
                for (std::int32_t k = 0; element && k < element->GetCount(); ++k) {
                    clsDPoint at;
                    element->GetPoint(k, &at);
                    coordinates.insert(coordinates.end(), {at.x, at.y});
                }
            }
        }
        p.shapePoints.push_back(std::move(coordinates));
    }
    std::unique_ptr<clsSortedSet> pois = d->GetMarkStore()->MarkersInRange(POI_GROUP << 24, 0xFFFFFFFFu, true);
    for (std::int32_t i = 0; pois && i < pois->GetCount(); ++i) {
        clsMarker* marker = nullptr;
        pois->GetAt(i, &marker);
        auto* poi = static_cast<clsPointOfInterest*>(marker);
        const clsDPoint at = poi->GetPosition();
        p.points.emplace_back(poi->GetID(), at.x, at.y, poi->GetMarkupFilter(), poi->GetTag());
    }
    return p;
}

inline void ExpectSamePicture(const Picture& a, const Picture& b) {
    EXPECT_EQ(a.features, b.features);
    EXPECT_EQ(a.areas, b.areas);
    EXPECT_EQ(a.view, b.view);
    EXPECT_EQ(a.shapes, b.shapes);
    EXPECT_EQ(a.shapePoints, b.shapePoints);
    EXPECT_EQ(a.points, b.points);
    // Records are compared by key, naming the first byte that differs (whole records would
    // bury the report).
    auto keys = [](const auto& list) {
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (const auto& entry : list) out.emplace_back(std::get<0>(entry), std::get<1>(entry));
        return out;
    };
    ASSERT_EQ(keys(a.records), keys(b.records));
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        const std::string& x = std::get<2>(a.records[i]);
        const std::string& y = std::get<2>(b.records[i]);
        const auto at = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
        EXPECT_TRUE(x == y) << "feature " << std::get<0>(a.records[i]) << ":" << std::get<1>(a.records[i]) << ", "
                            << x.size() << " and " << y.size() << " bytes, first difference at "
                            << (at.first - x.begin());
    }
    ASSERT_EQ(a.areaRecords.size(), b.areaRecords.size());
    for (std::size_t i = 0; i < a.areaRecords.size(); ++i) {
        EXPECT_EQ(std::get<0>(a.areaRecords[i]), std::get<0>(b.areaRecords[i]));
        EXPECT_TRUE(std::get<1>(a.areaRecords[i]) == std::get<1>(b.areaRecords[i]))
            << "area record " << std::get<0>(a.areaRecords[i]);
        EXPECT_EQ(std::get<2>(a.areaRecords[i]), std::get<2>(b.areaRecords[i]))
            << "pool of area " << std::get<0>(a.areaRecords[i]);
    }
}

}  // namespace doctest_fixture
