// The main road: a document is created, given content, saved, closed and opened again in a
// new document object, then edited, saved and opened again; each time it shows what it held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/RASTER.h"
#include "core/storage/WORLDDS.h"
#include "core/storage/tests/document_testing.h"
#include "core/storage/tests/storage_testing.h"

using namespace doctest_fixture;

namespace {

clsDataset& World(TestDocument& d) { return *d->GetWorldDataSource(); }

// The document's property sets, as its settings would give them.
void GivePropertySets(TestDocument& d) {
    const std::int32_t sets[] = {1, 2};
    d->GetPropertyMap()->SetSize(2, sets);
}

// Gives the feature its area, a char size, a time stamp and the document's property sets,
// every other one with a reference, then hands it to the world.
void Add(TestDocument& d, clsDrawnObject* feature, std::int32_t areaID, std::int32_t id) {
    feature->SetAreaID(areaID);
    feature->SetCharSize(static_cast<std::int8_t>(id % 7 + 1));
    feature->SetTimestamp(clsTimestamp(1700000000u + static_cast<std::uint32_t>(id)));
    feature->SetProperties(*d->GetPropertyMap());
    if (id % 2 == 0) {
        const clsProperty reference(static_cast<std::uint32_t>(0x50 + id));
        feature->GetPropertyRef()->Set(1 + id % 4 / 2, &reference);
    }
    ASSERT_EQ(World(d).AddFeature(feature), 0) << areaID << ":" << id;
}

// Polylines, texts, symbols and NT polygons in the area, spread over some kilometres so
// that they fall into several quadrants.
void AddFeatures(TestDocument& d, std::int32_t areaID, double y) {
    for (std::int32_t i = 0; i < 4; ++i) {
        const double x = i * 2.5e6;
        const clsDPoint line[] = {clsDPoint(x, y), clsDPoint(x + 7e5, y + 3e5), clsDPoint(x + 1.1e6, y - 2e5)};
        Add(d, new clsPolyline(10 + i, 3, line, false), areaID, 10 + i);
        Add(d, new clsText(20 + i, ("Label " + std::to_string(i)).c_str(), clsDPoint(x + 1e5, y + 9e5)), areaID,
            20 + i);
        Add(d, new clsSymbol(30 + i, clsDPoint(x - 3e5, y + 4e5)), areaID, 30 + i);
        const clsDPoint ring[] = {clsDPoint(x, y - 1e6),       clsDPoint(x + 8e5, y - 1e6),
                                  clsDPoint(x + 8e5, y - 4e5), clsDPoint(x, y - 4e5),
                                  clsDPoint(x, y - 1e6),       clsDPoint(x + 2e5, y - 8e5),
                                  clsDPoint(x + 4e5, y - 8e5), clsDPoint(x + 4e5, y - 6e5),
                                  clsDPoint(x + 2e5, y - 6e5), clsDPoint(x + 2e5, y - 8e5)};
        const clsRingRange rings[] = {clsRingRange(0, 5), clsRingRange(5, 5)};
        Add(d, new clsNTPolygon(40 + i, rings, i % 2 ? 2 : 1, i % 2 ? 10 : 5, ring), areaID, 40 + i);
    }
}

// Answers the world's request for a new area with an area that hands out feature IDs from a
// pool, two of them taken.
void MakePooledArea(std::int32_t code, void* parameter, void*, void*, bool*) {
    auto* request = static_cast<clsAreaCreateRequest*>(parameter);
    if (code != DSN_CREATE_AREA || request->answer) return;
    auto* area = new clsArea(request->fileName, request->areaID, true);
    area->SetSheetName(request->sheetName);
    area->GetFeatureIDPool()->Take(7);
    area->GetFeatureIDPool()->Take(9);
    request->answer = area;
}

// The world's native dataset, which asks for its new areas (the world keeps such requests to
// itself).
clsDataset* NativeChild(TestDocument& d) {
    auto* world = dynamic_cast<clsWorldDataset*>(d->GetWorldDataSource());
    if (!world) return nullptr;
    for (clsDataset* child : world->GetChildren())
        if (child->IsKindOf(DSCLASS_NATIVE)) return child;
    return nullptr;
}

void AddEverything(TestDocument& d) {
    GivePropertySets(d);
    std::int32_t second = 0;
    int cookie = 0;
    clsDataset* native = NativeChild(d);
    ASSERT_NE(native, nullptr);
    native->AddHandler(&cookie, &MakePooledArea);
    const std::int32_t made = World(d).CreateArea("Second", 0, 2, &second);
    native->RemoveHandler(&cookie);
    ASSERT_EQ(made, DS_OK);
    ASSERT_EQ(second, SECOND_AREA);
    ASSERT_TRUE(World(d).GetArea(SECOND_AREA)->HasFeatureIDPool());
    AddFeatures(d, DEFAULT_AREA, 0.0);
    AddFeatures(d, SECOND_AREA, 3e7);
    clsMarkStore* marks = d->GetMarkStore();
    ASSERT_NE(marks->CreateSimpleMarker(0x01000000, clsDPoint(1.0, 2.0)), 0u);
    ASSERT_NE(marks->CreateSimpleMarker(0x01000000, clsDPoint(5e6, -2e6)), 0u);
    ASSERT_NE(marks->CreatePointOfInterest(0, clsDPoint(10.5, -20.25), 0x10843F, 7), 0u);
    ASSERT_NE(marks->CreatePointOfInterest(0, clsDPoint(-3e6, 4e6), 0, -1), 0u);
    auto* shape = new clsVectorShape("Arrow");
    const clsDPoint points[] = {clsDPoint(0, 0), clsDPoint(3000, 4000)};
    shape->AddElement(new clsPolyline(1, 2, points, false));
    d->GetShapeDictionary()->Add(shape);
    d->GetCurrentView()->SetZoom(2.5);
    d->GetCurrentView()->MoveReferencePoint(clsDPoint(123.0, 456.0), 1);
}

// Moves some features of both areas far into other quadrants and deletes others.
void MoveAndDelete(TestDocument& d) {
    for (std::int32_t area : {DEFAULT_AREA, SECOND_AREA}) {
        for (std::int32_t id : {10, 21, 32, 43}) {
            clsDrawnObject* feature = World(d).FindFeature(id, area, nullptr);
            ASSERT_NE(feature, nullptr) << area << ":" << id;
            feature->MoveTo(clsDPoint(-4e7 - id * 1e6, -2e7));
        }
        for (std::int32_t id : {11, 22, 33, 40}) {
            clsDrawnObject* feature = World(d).FindFeature(id, area, nullptr);
            ASSERT_NE(feature, nullptr) << area << ":" << id;
            ASSERT_EQ(World(d).RemoveFeature(feature), 0) << area << ":" << id;
            delete feature;
        }
    }
}

// Opens the saved document into a new document object and restores its state.
void Open(TestDocument& d) {
    GivePropertySets(d);
    ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
    ASSERT_TRUE(d->RestoreState());
}

TEST(MainRoad, ADocumentComesBackAsItWasSavedAfterEachUpdate) {
    for (const char* type : {"filesystem", "qdf"}) {
        SCOPED_TRACE(type);
        stgtest::QuietReports quiet;
        ResetHome();
        const DocumentSettings settings{type, type, "", true};

        Picture saved;
        {
            TestDocument d(settings);
            ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
            AddEverything(d);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(d->UpdateDocument("", true));
            saved = TakePicture(d);
        }
        ASSERT_EQ(saved.features.size(), 32u);
        ASSERT_EQ(saved.records.size(), 32u);
        ASSERT_EQ(saved.areas.size(), 2u);
        ASSERT_EQ(std::get<0>(saved.areaRecords[1]), SECOND_AREA);
        EXPECT_EQ(std::get<2>(saved.areaRecords[1]).size(), 2u + 2 * 3);  // bounds and three free ranges
        ASSERT_EQ(saved.points.size(), 2u);
        ASSERT_NE(std::find(saved.shapes.begin(), saved.shapes.end(), "Arrow"), saved.shapes.end());

        Picture edited;
        {
            clsRaster::SetRasterSequence(0);
            TestDocument d(settings);
            Open(d);
            if (HasFatalFailure()) return;
            ExpectSamePicture(TakePicture(d), saved);
            // The plain markers lived in memory only: the points of interest alone come back.
            EXPECT_EQ(d->GetMarkStore()->GetMarkerCount(), static_cast<std::int32_t>(saved.points.size()));
            MoveAndDelete(d);
            if (HasFatalFailure()) return;
            edited = TakePicture(d);
            ASSERT_TRUE(d->UpdateDocument("", true));
        }
        ASSERT_EQ(edited.features.size(), 24u);
        EXPECT_NE(edited.records, saved.records);
        clsRaster::SetRasterSequence(0);
        TestDocument d(settings);
        Open(d);
        if (HasFatalFailure()) return;
        ExpectSamePicture(TakePicture(d), edited);
        EXPECT_EQ(d->GetMarkStore()->GetMarkerCount(), static_cast<std::int32_t>(edited.points.size()));
    }
}

// Where each feature of the area starts, by its bounds' corner, in order.
std::vector<std::pair<double, double>> AreaCorners(TestDocument& d, std::int32_t areaID) {
    struct Walk {
        std::int32_t area;
        std::vector<std::pair<double, double>> corners;
    } walk{areaID, {}};
    World(d).ForEachFeature(
        [](clsDrawnObject* f, void* context) -> std::int32_t {
            auto* w = static_cast<Walk*>(context);
            Rectangle b;
            f->GetBounds(&b);
            if (f->GetAreaID() == w->area) w->corners.emplace_back(b.MinX(), b.MinY());
            return 0;
        },
        &walk, Rectangle(-1e12, -1e12, 2e12, 2e12), -1);
    std::sort(walk.corners.begin(), walk.corners.end());
    return walk.corners;
}

// The merge holds what its walk found while it copies: in a document that keeps two
// quadrants in memory, the quadrants the walk read are paged out again at its end.
TEST(MainRoad, MergingAreasOfAPagedDocumentCopiesEveryFeature) {
    stgtest::QuietReports quiet;
    ResetHome();
    const DocumentSettings settings{"qdf", "qdf", "[Swapping]\nMinPagedIn=1\nMaxPagedIn=2\nMaxDirtyPages=1\n", true};
    TestDocument d(settings);
    ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
    std::int32_t second = 0;
    ASSERT_EQ(World(d).CreateArea("Second", 0, 2, &second), DS_OK);
    ASSERT_EQ(second, SECOND_AREA);
    // Short lines a kilometre apart: each in a small cell of its own.
    constexpr int LINES = 40;
    for (int i = 0; i < LINES; ++i) {
        const double x = (i % 8) * 1e9;
        const double y = (i / 8) * 1e9;
        const clsDPoint line[] = {clsDPoint(x, y), clsDPoint(x + 1e6, y + 5e5)};
        auto* feature = new clsPolyline(UNASSIGNED_LONG, 2, line, false);
        feature->SetAreaID(DEFAULT_AREA);
        ASSERT_EQ(d->AddFeature(feature, nullptr), DOC_DONE) << i;
    }
    auto* native = dynamic_cast<clsNativeDataset*>(NativeChild(d));
    ASSERT_NE(native, nullptr);
    ASSERT_NE(native->GetQuadtree(), nullptr);
    EXPECT_LE(native->GetQuadtree()->GetPagedInCount(), 2) << "the adds page quadrants out";
    const auto source = AreaCorners(d, DEFAULT_AREA);
    ASSERT_EQ(source.size(), static_cast<std::size_t>(LINES));

    EXPECT_EQ(d->MergeAreas(DEFAULT_AREA, SECOND_AREA), DOC_DONE);
    EXPECT_EQ(AreaCorners(d, SECOND_AREA), source);
    EXPECT_EQ(AreaCorners(d, DEFAULT_AREA), source) << "the source keeps its own";
    EXPECT_EQ(World(d).GetFeatureCount(SECOND_AREA), LINES);
    EXPECT_LE(native->GetQuadtree()->GetPagedInCount(), 2);
    EXPECT_TRUE(quiet.Texts().empty()) << quiet.Texts().front();
}

}  // namespace
