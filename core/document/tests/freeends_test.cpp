// The end-junction analysis over a sheet of a memory world with neighbouring sheets: the
// records of each kind of end, their stored bytes, junction numbers, progress, the query and
// the table's life with the document's settings.
#include "core/document/FREEENDS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/AREA.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/PROGRESS.h"
#include "orbel/BASEKITS_BLOCK.h"
#include "platform/testing/testing.h"

namespace {

constexpr std::int32_t SHEET = 2;                           // the sheet analysed, coverage 0..100 m square
constexpr std::int32_t EAST = 3;                            // same series, east of it
constexpr std::int32_t WEST = 4;                            // same series, read-only
constexpr std::int32_t NORTH = (1 << 16) | 5;               // another series

// A record as the test names it: its feature by object.
struct Expected {
    std::int16_t junction;
    std::int32_t areaID;
    const clsDrawnObject* feature;
    std::int16_t vertex;
    std::int16_t flag;
};

class EndJunctions : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        InitEndJunctions(nullptr);
        Sheet(SHEET, 0, 0);
        Sheet(EAST, 100, 0);
        Sheet(WEST, -100, 0)->SetReadOnly(true);
        Sheet(NORTH, 0, 100);
    }
    void TearDown() override {
        SetEndJunctionProgress(0, 0);
        ReleaseEndJunctions();
        DocumentTest::TearDown();
    }
    // An area whose coverage is the 100 m square from (x, y).
    clsArea* Sheet(std::int32_t areaID, double x, double y) {
        clsArea* area = m_pWorld->MakeArea(areaID);
        memworld::SetRectangleRegion(area->GetCoverage(), Rectangle(x * METRE, y * METRE, 100 * METRE, 100 * METRE));
        return area;
    }
    clsPolyline* LineIn(std::int32_t areaID, const std::vector<std::pair<double, double>>& xy, bool closed = false) {
        clsPolyline* line = NewLine(PointsOf(xy, METRE), closed);
        line->SetAreaID(areaID);
        return Held(line);
    }
    static std::vector<clsEndJunction> Table() {
        std::vector<clsEndJunction> out;
        clsEndJunction record;
        for (std::int32_t i = 0; GetEndJunction(i, &record); ++i) out.push_back(record);
        return out;
    }
    static std::vector<clsEndJunction> Records(const std::vector<Expected>& expected) {
        std::vector<clsEndJunction> out;
        for (const Expected& e : expected) out.push_back({e.junction, e.areaID, e.feature->GetID(), e.vertex, e.flag});
        return out;
    }
};

std::string Describe(const std::vector<clsEndJunction>& records) {
    std::string out;
    for (const clsEndJunction& r : records)
        out += "{" + std::to_string(r.junction) + " " + std::to_string(r.areaID) + " " + std::to_string(r.featureID) +
               " " + std::to_string(r.vertex) + " " + std::to_string(r.flag) + "} ";
    return out;
}

}  // namespace

TEST_F(EndJunctions, EachKindOfEnd) {
    clsPolyline* ring = LineIn(SHEET, {{10, 10}, {20, 10}, {20, 20}}, true);
    clsPolyline* touching = LineIn(SHEET, {{30, 10}, {40, 20}});
    clsPolyline* touched = LineIn(SHEET, {{35, 25}, {40, 20}, {45, 25}});
    clsPolyline* backToStart = LineIn(SHEET, {{10, 60}, {20, 60}, {20, 70}, {10, 60}, {5, 80}});
    clsPolyline* backToEnd = LineIn(SHEET, {{55, 80}, {60, 60}, {70, 60}, {70, 70}, {60, 60}});
    clsPolyline* toEast = LineIn(SHEET, {{80, 50}, {100, 50}});
    clsPolyline* alongEdge = LineIn(SHEET, {{100, 50}, {100, 80}});
    clsPolyline* eastern = LineIn(EAST, {{100, 50}, {150, 50}});
    clsPolyline* toSouth = LineIn(SHEET, {{50, 20}, {50, 0}});
    clsPolyline* toNorth = LineIn(SHEET, {{30, 80}, {30, 100}});
    LineIn(NORTH, {{30, 100}, {30, 150}});
    clsPolyline* toWest = LineIn(SHEET, {{20, 30}, {0, 30}});
    LineIn(WEST, {{0, 30}, {-50, 30}});
    clsPolyline* outside = LineIn(SHEET, {{150, 150}, {160, 160}});
    SetEndJunctionArea(SHEET);
    ASSERT_EQ(GetEndJunctionArea(), SHEET);

    clsFeatureList companions;
    for (clsDrawnObject* f : {ring, touching, touched, backToStart, backToEnd, toEast, alongEdge, toSouth, toNorth,
                              toWest})
        companions.Add(f);
    const Rectangle sheet(0, 0, 100 * METRE, 100 * METRE);
    struct Case {
        const char* name;
        clsDrawnObject* candidate;
        std::vector<Expected> records;
    } cases[] = {
        {"a closed line: two ends that are not free", ring,
         {{1, SHEET, ring, 0, EJ_NOT_FREE}, {2, SHEET, ring, 2, EJ_NOT_FREE}}},
        {"an end on another line's middle vertex", touching,
         {{1, SHEET, touching, 0, EJ_FREE}, {2, SHEET, touching, 1, EJ_FREE}, {2, SHEET, touched, 1, EJ_FREE}}},
        {"the start comes again beyond its neighbour", backToStart,
         {{1, SHEET, backToStart, 0, EJ_NOT_FREE}, {2, SHEET, backToStart, 4, EJ_FREE}}},
        {"the end comes again", backToEnd,
         {{1, SHEET, backToEnd, 0, EJ_FREE}, {2, SHEET, backToEnd, 4, EJ_NOT_FREE}}},
        {"continued on the eastern sheet", toEast,
         {{1, SHEET, toEast, 0, EJ_FREE},
          {2, SHEET, toEast, 1, EJ_EDGE_CONTINUED},
          {2, EAST, eastern, 0, EJ_EDGE_CONTINUED},
          {2, SHEET, alongEdge, 0, EJ_EDGE_CONTINUED}}},
        {"on the edge with no sheet beyond", toSouth,
         {{1, SHEET, toSouth, 0, EJ_FREE}, {2, SHEET, toSouth, 1, EJ_EDGE_OPEN}}},
        {"a sheet of another series is not searched", toNorth,
         {{1, SHEET, toNorth, 0, EJ_FREE}, {2, SHEET, toNorth, 1, EJ_EDGE_OPEN}}},
        {"a read-only sheet is not searched", toWest,
         {{1, SHEET, toWest, 0, EJ_FREE}, {2, SHEET, toWest, 1, EJ_EDGE_OPEN}}},
        {"ends outside the rectangle are not examined", outside, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsFeatureList candidates;
        candidates.Add(c.candidate);
        EXPECT_EQ(ComputeEndJunctions(sheet, &candidates, &companions, true),
                  static_cast<std::int32_t>(c.records.size()));
        EXPECT_EQ(Describe(Table()), Describe(Records(c.records)));
        EXPECT_EQ(GetEndJunctionReadCursor(), 0);
    }

    // Without reset the records are appended, the numbers go on and the read cursor stays.
    SetEndJunctionReadCursor(1);
    clsFeatureList both;
    both.Add(ring);
    both.Add(toSouth);
    ASSERT_EQ(ComputeEndJunctions(sheet, &both, nullptr, true), 4);
    EXPECT_EQ(GetEndJunctionReadCursor(), 0);
    SetEndJunctionReadCursor(3);
    clsFeatureList again;
    again.Add(touching);
    EXPECT_EQ(ComputeEndJunctions(sheet, &again, nullptr, false), 6);
    EXPECT_EQ(GetEndJunctionReadCursor(), 3);
    EXPECT_EQ(Table()[4].junction, 5);
    EXPECT_EQ(Table()[5].junction, 6);
}

TEST_F(EndJunctions, RecordsAreStoredFieldByFieldLittleEndianWithZeroPadding) {
    std::uint8_t bytes[END_JUNCTION_RECORD_SIZE];
    std::memset(bytes, 0xAA, sizeof bytes);
    const clsEndJunction record{0x1234, 0x00020001, 0x0A0B0C0D, 0x0102, EJ_EDGE_CONTINUED};
    EncodeEndJunction(record, bytes);
    const std::uint8_t golden[END_JUNCTION_RECORD_SIZE] = {0x34, 0x12, 0, 0, 0x01, 0x00, 0x02, 0x00,
                                                           0x0D, 0x0C, 0x0B, 0x0A, 0x02, 0x01, 0x03, 0x00};
    EXPECT_EQ(std::memcmp(bytes, golden, sizeof bytes), 0);
    EXPECT_EQ(DecodeEndJunction(bytes), record);
    const clsEndJunction negative{-2, -1, static_cast<std::int32_t>(0x80000000u), -3, -4};
    EncodeEndJunction(negative, bytes);
    EXPECT_EQ(DecodeEndJunction(bytes), negative);

    // What the analysis writes into the table.
    clsPolyline* line = LineIn(SHEET, {{10, 10}, {20, 10}});
    clsFeatureList candidates;
    candidates.Add(line);
    ASSERT_EQ(ComputeEndJunctions(Rectangle(0, 0, 100 * METRE, 100 * METRE), &candidates, nullptr, true), 2);
    const auto* stored = static_cast<const std::uint8_t*>(GetEndJunctionTable()->ElementPtr(1));
    const std::uint8_t second[END_JUNCTION_RECORD_SIZE] = {
        0x02, 0x00, 0, 0, 0x02, 0, 0, 0, static_cast<std::uint8_t>(line->GetID()), 0, 0, 0, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(stored, second, sizeof second), 0);
}

TEST_F(EndJunctions, JunctionNumbersStartAgainAtOneAfter65534) {
    // 16,384 lines of two ends each, twice without a reset between: 65,536 ends.
    std::vector<std::unique_ptr<clsPolyline>> lines;
    clsFeatureList candidates;
    for (std::int32_t i = 0; i < 16384; ++i) {
        lines.push_back(Line({P(10.0 * i, 0), P(10.0 * i, 5)}, false, i + 1));
        lines.back()->SetAreaID(SHEET);
        candidates.Add(lines.back().get());
    }
    const Rectangle all(-1, -1, 2e8, 1e5);
    ASSERT_EQ(ComputeEndJunctions(all, &candidates, nullptr, true), 32768);
    ASSERT_EQ(ComputeEndJunctions(all, &candidates, nullptr, false), 65536);
    const std::vector<clsEndJunction> table = Table();
    for (std::size_t i = 0; i < table.size(); ++i) ASSERT_NE(table[i].junction, END_JUNCTION_CONTINUES) << i;
    EXPECT_EQ(table[65532].junction, 65533 - 65536);  // 65533 as a signed 16-bit value
    EXPECT_EQ(table[65533].junction, static_cast<std::int16_t>(65534));
    EXPECT_EQ(table[65534].junction, 1);
    EXPECT_EQ(table[65535].junction, 2);
    candidates.RemoveAll();
}

TEST_F(EndJunctions, ProgressGoesToTheDocumentsListenersAsWholePercentages) {
    clsFeatureList candidates;
    for (int k = 0; k < 4; ++k) candidates.Add(LineIn(SHEET, {{10.0 + k, 10}, {10.0 + k, 20}}));
    struct Heard {
        std::vector<std::int16_t> percents;
        static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
            if (code == PROGRESS_NOTICE)
                static_cast<Heard*>(context)->percents.push_back(*static_cast<std::int16_t*>(parameter));
        }
    } heard;
    m_pDoc->AddHandler(&heard, &Heard::Hear);
    const Rectangle sheet(0, 0, 100 * METRE, 100 * METRE);
    ComputeEndJunctions(sheet, &candidates, nullptr, true);
    EXPECT_TRUE(heard.percents.empty()) << "no span, no progress";
    SetEndJunctionProgress(10, 50);
    ComputeEndJunctions(sheet, &candidates, nullptr, true);
    EXPECT_EQ(heard.percents, (std::vector<std::int16_t>{22, 35, 47, 60}));
    m_pDoc->RemoveHandler(&heard);
}

TEST_F(EndJunctions, TheQueryRelatesItsRectangleToEachLinesBoundsByTheMode) {
    clsPolyline* across = LineIn(SHEET, {{5, 5}, {15, 8}});
    clsPolyline* onRight = LineIn(SHEET, {{10, 2}, {20, 4}});
    clsPolyline* onLeft = LineIn(SHEET, {{-10, 2}, {0, 4}});
    clsPolyline* elsewhere = LineIn(EAST, {{5, 5}, {6, 6}});
    clsPolyline* excluded = LineIn(SHEET, {{4, 4}, {6, 6}});
    auto* polygon = Polygon({Square(1, 1, 2, METRE)}).release();
    polygon->SetAreaID(SHEET);
    Held(polygon);
    struct Case {
        std::int32_t area;
        std::int16_t mode;
        std::vector<const clsDrawnObject*> found;
    } cases[] = {
        {SHEET, 0, {across, onRight, onLeft}},
        {SHEET, 1, {across, onLeft}},
        {SHEET, 2, {across}},
        {UNASSIGNED_LONG, 2, {across, elsewhere}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        clsEndJunctionQuery query(c.area, c.mode);
        query.GetExcludedIDs()->insert(static_cast<std::uint32_t>(excluded->GetID()));
        query.SetDocument(m_pDoc);
        query.SetRect(Rectangle(0, 0, 10 * METRE, 10 * METRE));
        m_pDoc->RunQuery(&query, -1);
        std::vector<const clsDrawnObject*> found;
        clsDrawnObject* f = nullptr;
        for (std::int32_t i = 0; query.GetResults()->GetAt(i, &f) == 0; ++i) found.push_back(f);
        std::sort(found.begin(), found.end());
        std::vector<const clsDrawnObject*> want = c.found;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(found, want);
        EXPECT_EQ(query.GetType(), QUERY_TYPE);
    }
}

TEST(EndJunctionTable, MadeEmptyBySettingsAndGoneWithTheDocument) {
    const std::string path = (platform::testing::testHome() / "ends.ini").string();
    std::ofstream(path, std::ios::binary) << symtest::WithSymbolFiles("[Debug]\nEJPolicy=2\n");
    ReleaseEndJunctions();
    {
        clsCoreDoc doc;
        EXPECT_EQ(GetEndJunctionTable(), nullptr);
        EXPECT_EQ(GetEndJunctionCount(), -1);
        EXPECT_EQ(ComputeEndJunctions(Rectangle(0, 0, 1, 1), nullptr, nullptr, true), -1);
        doc.SetIniFileName(path.c_str());
        ASSERT_NE(GetEndJunctionTable(), nullptr);
        EXPECT_EQ(GetEndJunctionCount(), 0);
        EXPECT_EQ(GetEndJunctionRelationMode(), 2);
        EXPECT_EQ(ComputeEndJunctions(Rectangle(0, 0, 1, 1), nullptr, nullptr, true), 0);
    }
    EXPECT_EQ(GetEndJunctionTable(), nullptr);
}
