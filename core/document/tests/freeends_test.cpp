// The end-junction analysis over a sheet of a memory world with neighbouring sheets: the
// records of each kind of end, their stored bytes, junction numbers, progress, the query and
// the table's life with the document's settings.
#include "core/document/FREEENDS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OAHAD.h"
#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/AREA.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/PROGRESS.h"
#include "core/storage/tests/storage_testing.h"
#include "orbel/BASEKITS_BLOCK.h"
#include "platform/sys/library.h"
#include "platform/testing/testing.h"

namespace {

constexpr std::int32_t SHEET = 2;                           // the sheet analysed, coverage 0..100 m square
constexpr std::int32_t EAST = 3;                            // same series, east of it
constexpr std::int32_t WEST = 4;                            // same series, read-only
// Bits 16 and up carry the series: 2, 3 and 4 all have 0 there, while this ID has 1. The sheet
// touches SHEET along y = 100 m, so only the series keeps its lines out of the search.
constexpr std::int32_t NORTH = (1 << 16) | 5;               // another series

// A record as the test names it: its feature by object.
struct Expected {
    std::int16_t junction;
    std::int32_t areaID;
    // A pointer rather than an ID, because feature IDs are known only once the lines exist.
    // Records() asks for the ID when the expectation is compared.
    const clsDrawnObject* feature;
    std::int16_t vertex;
    std::int16_t flag;
};

class EndJunctions : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // The analysis answers -1 while there is no table, so the table has to exist before a test
        // calls it.
        InitEndJunctions(nullptr);
        Sheet(SHEET, 0, 0);
        Sheet(EAST, 100, 0);
        Sheet(WEST, -100, 0)->SetReadOnly(true);
        Sheet(NORTH, 0, 100);
    }
    void TearDown() override {
        // Base and span go back to 0, the state in which the analysis sends no progress. The table
        // is released while the document still stands.
        SetEndJunctionProgress(0, 0);
        ReleaseEndJunctions();
        DocumentTest::TearDown();
    }
    // An area whose coverage is the 100 m square from (x, y).
    clsArea* Sheet(std::int32_t areaID, double x, double y) {
        clsArea* area = m_pWorld->MakeArea(areaID);
        // The last two arguments of the rectangle are width and height, not a far corner. EAST,
        // made with x = 100, therefore covers x from 100 to 200 m and shares the edge x = 100 m
        // with SHEET.
        memworld::SetRectangleRegion(area->GetCoverage(), Rectangle(x * METRE, y * METRE, 100 * METRE, 100 * METRE));
        return area;
    }
    // Takes coordinates in metres and scales them to world units. The area ID is set before the
    // line is passed to Held(), and the pointer returned stays usable in the test body without
    // being freed there.
    clsPolyline* LineIn(std::int32_t areaID, const std::vector<std::pair<double, double>>& xy, bool closed = false) {
        clsPolyline* line = NewLine(PointsOf(xy, METRE), closed);
        line->SetAreaID(areaID);
        return Held(line);
    }
    static std::vector<clsEndJunction> Table() {
        std::vector<clsEndJunction> out;
        clsEndJunction record;
        // The read fails at the first index past the last record, which ends the loop. It goes by
        // index, so the read cursor that some tests check is not involved.
        for (std::int32_t i = 0; GetEndJunction(i, &record); ++i) out.push_back(record);
        return out;
    }
    static std::vector<clsEndJunction> Records(const std::vector<Expected>& expected) {
        std::vector<clsEndJunction> out;
        // Keeps the order given, so a comparison with Table() checks the sequence of the records
        // as well as their content.
        for (const Expected& e : expected) out.push_back({e.junction, e.areaID, e.feature->GetID(), e.vertex, e.flag});
        return out;
    }
};

// The percentages of progress the document's listeners hear.
struct ProgressHeard {
    std::vector<std::int16_t> percents;
    // Static so that it can serve as a plain handler function; the object that collects the values
    // comes back through the context pointer. Other notices of the document arrive here too, so
    // the code is tested before the parameter is read as a 16-bit percentage.
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code == PROGRESS_NOTICE)
            static_cast<ProgressHeard*>(context)->percents.push_back(*static_cast<std::int16_t*>(parameter));
    }
};

// Turns records into text so that a failed comparison prints both tables. Junction 2 in area 2
// with feature 7, vertex 1 and flag 0 becomes "{2 2 7 1 0} ".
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
    // Passes through (40, 20) with its middle vertex, the point where the line before ends. Its
    // own two ends touch nothing.
    clsPolyline* touched = LineIn(SHEET, {{35, 25}, {40, 20}, {45, 25}});
    // Vertices 0 and 3 are the same point, so the start lies on the line itself and is not free.
    // The last vertex, at (5, 80), meets nothing.
    clsPolyline* backToStart = LineIn(SHEET, {{10, 60}, {20, 60}, {20, 70}, {10, 60}, {5, 80}});
    // The mirror case: vertices 1 and 4 coincide at (60, 60), so here the end is the one that is
    // not free.
    clsPolyline* backToEnd = LineIn(SHEET, {{55, 80}, {60, 60}, {70, 60}, {70, 70}, {60, 60}});
    clsPolyline* toEast = LineIn(SHEET, {{80, 50}, {100, 50}});
    // Starts on the edge at the very point where toEast ends. It belongs to the same sheet and
    // still takes the flag of that junction, EJ_EDGE_CONTINUED.
    clsPolyline* alongEdge = LineIn(SHEET, {{100, 50}, {100, 80}});
    clsPolyline* eastern = LineIn(EAST, {{100, 50}, {150, 50}});
    clsPolyline* toSouth = LineIn(SHEET, {{50, 20}, {50, 0}});
    clsPolyline* toNorth = LineIn(SHEET, {{30, 80}, {30, 100}});
    // Starts exactly where toNorth ends. The expected EJ_EDGE_OPEN therefore shows that the line
    // was not looked for, not that it was missed by distance.
    LineIn(NORTH, {{30, 100}, {30, 150}});
    clsPolyline* toWest = LineIn(SHEET, {{20, 30}, {0, 30}});
    LineIn(WEST, {{0, 30}, {-50, 30}});
    clsPolyline* outside = LineIn(SHEET, {{150, 150}, {160, 160}});
    SetEndJunctionArea(SHEET);
    ASSERT_EQ(GetEndJunctionArea(), SHEET);

    // Lines of the analysed sheet only. The eastern line is left out on purpose: its record in the
    // "continued" case can come only from the search of the neighbouring sheet.
    clsFeatureList companions;
    for (clsDrawnObject* f : {ring, touching, touched, backToStart, backToEnd, toEast, alongEdge, toSouth, toNorth,
                              toWest})
        companions.Add(f);
    const Rectangle sheet(0, 0, 100 * METRE, 100 * METRE);
    struct Case {
        const char* name;
        clsDrawnObject* candidate;
        // In the expected order: the record of the examined end comes first, then those of the
        // lines meeting it under the same junction number. An end that meets nothing still gets a
        // number and one record.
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
        // The last argument resets the table, so each case starts again at junction 1 and the
        // count returned is that of its own records.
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
    // Without companions only the candidates' own ends are recorded: two for the ring and two for
    // toSouth.
    ASSERT_EQ(ComputeEndJunctions(sheet, &both, nullptr, true), 4);
    EXPECT_EQ(GetEndJunctionReadCursor(), 0);
    SetEndJunctionReadCursor(3);
    clsFeatureList again;
    again.Add(touching);
    // The result is the size of the whole table, 4 + 2 = 6, not the number added. With no
    // companions the line through (40, 20) gives no third record.
    EXPECT_EQ(ComputeEndJunctions(sheet, &again, nullptr, false), 6);
    EXPECT_EQ(GetEndJunctionReadCursor(), 3);
    EXPECT_EQ(Table()[4].junction, 5);
    EXPECT_EQ(Table()[5].junction, 6);
}

TEST_F(EndJunctions, RecordsAreStoredFieldByFieldLittleEndianWithZeroPadding) {
    std::uint8_t bytes[END_JUNCTION_RECORD_SIZE];
    // Filled with a value that is not 0, so that padding bytes the encoder failed to write would
    // show in the comparison.
    std::memset(bytes, 0xAA, sizeof bytes);
    // The bytes within each of the three wider values differ, so a swapped byte order or a shifted
    // field cannot pass unnoticed.
    const clsEndJunction record{0x1234, 0x00020001, 0x0A0B0C0D, 0x0102, EJ_EDGE_CONTINUED};
    EncodeEndJunction(record, bytes);
    // Sixteen bytes: junction at 0, two bytes of padding at 2, area at 4, feature at 8, vertex at
    // 12, flag at 14. The junction 0x1234 is stored as 34 12.
    const std::uint8_t golden[END_JUNCTION_RECORD_SIZE] = {0x34, 0x12, 0, 0, 0x01, 0x00, 0x02, 0x00,
                                                           0x0D, 0x0C, 0x0B, 0x0A, 0x02, 0x01, 0x03, 0x00};
    EXPECT_EQ(std::memcmp(bytes, golden, sizeof bytes), 0);
    EXPECT_EQ(DecodeEndJunction(bytes), record);
    // Negative values in all the fields, including the lowest 32-bit number, check that decoding
    // restores the sign.
    const clsEndJunction negative{-2, -1, static_cast<std::int32_t>(0x80000000u), -3, -4};
    EncodeEndJunction(negative, bytes);
    EXPECT_EQ(DecodeEndJunction(bytes), negative);

    // What the analysis writes into the table.
    clsPolyline* line = LineIn(SHEET, {{10, 10}, {20, 10}});
    clsFeatureList candidates;
    candidates.Add(line);
    ASSERT_EQ(ComputeEndJunctions(Rectangle(0, 0, 100 * METRE, 100 * METRE), &candidates, nullptr, true), 2);
    const auto* stored = static_cast<const std::uint8_t*>(GetEndJunctionTable()->ElementPtr(1));
    // The record of the line's second end: junction 2, area 2, vertex 1, flag 0. The ID is
    // expected in a single byte with zeros after it, which holds as long as the line's ID is below
    // 256.
    const std::uint8_t second[END_JUNCTION_RECORD_SIZE] = {
        0x02, 0x00, 0, 0, 0x02, 0, 0, 0, static_cast<std::uint8_t>(line->GetID()), 0, 0, 0, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(stored, second, sizeof second), 0);
}

// Junction numbers are kept in 16 bits, where 65535 reads as -1, the mark for a record that
// continues a group. Numbering has to turn back to 1 before it reaches that value.
TEST_F(EndJunctions, JunctionNumbersStartAgainAtOneAfter65534) {
    // 16,384 lines of two ends each, twice without a reset between: 65,536 ends.
    std::vector<std::unique_ptr<clsPolyline>> lines;
    clsFeatureList candidates;
    for (std::int32_t i = 0; i < 16384; ++i) {
        // The lines stand 10 units apart and the calls below get no companions, so each end yields
        // one record with a number of its own. The vector owns the lines and the list only refers
        // to them.
        lines.push_back(Line({P(10.0 * i, 0), P(10.0 * i, 5)}, false, i + 1));
        lines.back()->SetAreaID(SHEET);
        candidates.Add(lines.back().get());
    }
    // Wide enough for the last line, at x = 163,830, so no end is dropped for lying outside.
    const Rectangle all(-1, -1, 2e8, 1e5);
    ASSERT_EQ(ComputeEndJunctions(all, &candidates, nullptr, true), 32768);
    ASSERT_EQ(ComputeEndJunctions(all, &candidates, nullptr, false), 65536);
    const std::vector<clsEndJunction> table = Table();
    for (std::size_t i = 0; i < table.size(); ++i) ASSERT_NE(table[i].junction, END_JUNCTION_CONTINUES) << i;
    // Records count from 0, so index 65532 holds the 65,533rd number, stored as -3.
    EXPECT_EQ(table[65532].junction, 65533 - 65536);  // 65533 as a signed 16-bit value
    EXPECT_EQ(table[65533].junction, static_cast<std::int16_t>(65534));
    EXPECT_EQ(table[65534].junction, 1);
    EXPECT_EQ(table[65535].junction, 2);
    // Empties the list while the lines it refers to still exist.
    candidates.RemoveAll();
}

TEST_F(EndJunctions, ProgressGoesToTheDocumentsListenersAsWholePercentages) {
    clsFeatureList candidates;
    for (int k = 0; k < 4; ++k) candidates.Add(LineIn(SHEET, {{10.0 + k, 10}, {10.0 + k, 20}}));
    ProgressHeard heard;
    // The address of the collector is both the context passed to Hear and the key for removing the
    // handler. It has to be removed before the local object goes out of scope, since the document
    // lives on.
    m_pDoc->AddHandler(&heard, &ProgressHeard::Hear);
    const Rectangle sheet(0, 0, 100 * METRE, 100 * METRE);
    ComputeEndJunctions(sheet, &candidates, nullptr, true);
    EXPECT_TRUE(heard.percents.empty()) << "no span, no progress";
    // Base 10 and span 50 over four candidates give 22.5, 35, 47.5 and 60 after each one. The
    // fractions are cut off, not rounded, hence 22 and 47.
    SetEndJunctionProgress(10, 50);
    ComputeEndJunctions(sheet, &candidates, nullptr, true);
    EXPECT_EQ(heard.percents, (std::vector<std::int16_t>{22, 35, 47, 60}));
    m_pDoc->RemoveHandler(&heard);
}

TEST_F(EndJunctions, TheQueryRelatesItsRectangleToEachLinesBoundsByTheMode) {
    clsPolyline* across = LineIn(SHEET, {{5, 5}, {15, 8}});
    // Its bounds only touch the query rectangle, at x = 10. The next line touches it at x = 0. The
    // modes differ in which of these two contacts count: both in mode 0, the one at x = 0 in mode
    // 1, neither in mode 2.
    clsPolyline* onRight = LineIn(SHEET, {{10, 2}, {20, 4}});
    clsPolyline* onLeft = LineIn(SHEET, {{-10, 2}, {0, 4}});
    // Lies inside the rectangle but in another area, so it turns up only when the query is given
    // UNASSIGNED_LONG as its area.
    clsPolyline* elsewhere = LineIn(EAST, {{5, 5}, {6, 6}});
    // Lies wholly inside the rectangle, so its ID in the excluded set is the one reason for it to
    // be absent from the results.
    clsPolyline* excluded = LineIn(SHEET, {{4, 4}, {6, 6}});
    // Also inside the rectangle and on the right sheet, yet expected in no case: the query returns
    // lines and passes over polygons.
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
        // GetAt answers 0 for success, so the loop stops at the first index that has no entry.
        for (std::int32_t i = 0; query.GetResults()->GetAt(i, &f) == 0; ++i) found.push_back(f);
        // Both lists are sorted by address, so the test checks which lines are found and does not
        // depend on the order of the results.
        std::sort(found.begin(), found.end());
        std::vector<const clsDrawnObject*> want = c.found;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(found, want);
        EXPECT_EQ(query.GetType(), QUERY_TYPE);
    }
}

// Uses no fixture, because the fixture would make the table itself. Here the document has to
// create it when it receives its settings.
TEST(EndJunctionTable, MadeEmptyBySettingsAndGoneWithTheDocument) {
    const std::string path = (platform::testing::testHome() / "ends.ini").string();
    std::ofstream(path, std::ios::binary) << symtest::WithSymbolFiles("[Debug]\nEJPolicy=2\n");
    // Drops any table left from before, so that the checks for null below do not depend on which
    // tests ran earlier.
    ReleaseEndJunctions();
    {
        clsCoreDoc doc;
        EXPECT_EQ(GetEndJunctionTable(), nullptr);
        EXPECT_EQ(GetEndJunctionCount(), -1);
        // Without a table the answer is -1. The same call after the settings are read answers 0,
        // so callers can tell "no table" from "nothing found".
        EXPECT_EQ(ComputeEndJunctions(Rectangle(0, 0, 1, 1), nullptr, nullptr, true), -1);
        // The table appears with this call and not with the document's construction. The EJPolicy
        // value 2 from the file becomes the relation mode checked below.
        doc.SetIniFileName(path.c_str());
        ASSERT_NE(GetEndJunctionTable(), nullptr);
        EXPECT_EQ(GetEndJunctionCount(), 0);
        EXPECT_EQ(GetEndJunctionRelationMode(), 2);
        EXPECT_EQ(ComputeEndJunctions(Rectangle(0, 0, 1, 1), nullptr, nullptr, true), 0);
    }
    EXPECT_EQ(GetEndJunctionTable(), nullptr);
}

// ---- The entry points, over host arrays the test makes ----

namespace {

// A one-dimensional host array of elements of the size, from the lower bound.
class HostArray {
public:
    // Fills in element size and bounds before the data is allocated, because SafeArrayAllocData
    // works out the size of the block from them. With a count of 0 no data block is made, which
    // the tests use as the "no data" case.
    HostArray(std::size_t elementSize, std::int32_t lower, std::uint32_t count) {
        if (SafeArrayAllocDescriptor(1, &m_pArray) != S_OK) return;
        m_pArray->cbElements = static_cast<ULONG>(elementSize);
        m_pArray->rgsabound[0].lLbound = lower;
        m_pArray->rgsabound[0].cElements = count;
        if (count > 0) SafeArrayAllocData(m_pArray);
    }
    ~HostArray() { SafeArrayDestroy(m_pArray); }
    // Two copies would both destroy the same descriptor.
    HostArray(const HostArray&) = delete;
    HostArray& operator=(const HostArray&) = delete;
    SAFEARRAY* get() const { return m_pArray; }
    std::uint8_t* Bytes() const { return static_cast<std::uint8_t*>(m_pArray->pvData); }

private:
    SAFEARRAY* m_pArray = nullptr;
};

// An array of 32-bit IDs from the lower bound.
struct IDArray : HostArray {
    IDArray(const std::vector<std::int32_t>& ids, std::int32_t lower = 0)
        : HostArray(4, lower, static_cast<std::uint32_t>(ids.size())) {
        // The IDs are copied as one block, so ids[0] lands at the lower bound whatever its number.
        // An empty list has no data block to copy into.
        if (!ids.empty()) std::memcpy(Bytes(), ids.data(), ids.size() * 4);
    }
};

std::vector<std::int32_t> IDs(std::initializer_list<const clsDrawnObject*> features) {
    std::vector<std::int32_t> out;
    for (const clsDrawnObject* f : features) out.push_back(f->GetID());
    return out;
}

// The test's own table: records given by junction number (-1 continues a group) and a
// running feature ID.
void FillTable(const std::vector<std::int16_t>& junctions) {
    // Writes to the table directly instead of running an analysis, so a test can choose group
    // sizes freely. The running feature ID makes each record different, so that a lost, doubled or
    // misplaced one shows.
    clsBlockArray* table = GetEndJunctionTable();
    table->RemoveAll();
    SetEndJunctionReadCursor(0);
    for (std::size_t i = 0; i < junctions.size(); ++i) {
        std::uint8_t bytes[END_JUNCTION_RECORD_SIZE];
        EncodeEndJunction({junctions[i], SHEET, static_cast<std::int32_t>(i + 1), 0, EJ_FREE}, bytes);
        table->Add(bytes);
    }
}

// The entry points read the sheet's lines in interface units (metres here).
class EndJunctionExports : public EndJunctions {
protected:
    void SetUp() override {
        EndJunctions::SetUp();
        // With this factor an argument of 100 to an entry point means 100 m, the same scale as the
        // coordinates given to LineIn().
        SetUnitFactor(METRE);
    }
    void TearDown() override {
        SetUnitFactor(1000);
        EndJunctions::TearDown();
    }
    static constexpr std::int32_t ALL_SETS = 0x7fffffff;
};

}  // namespace

TEST_F(EndJunctionExports, HandlesThatFailValidationAnswerTheirCodeAndLeaveTheTable) {
    clsPolyline* line = LineIn(SHEET, {{10, 10}, {20, 10}});
    IDArray good(IDs({line}));
    // Each array breaks one condition or two: wide and narrow have the wrong element size, none
    // and noRecords have no data. As none also has 4-byte elements, the last case below can tell
    // which of the two checks comes first.
    HostArray wide(8, 0, 1), none(4, 0, 0), records(END_JUNCTION_RECORD_SIZE, 0, 4), narrow(8, 0, 4),
        noRecords(END_JUNCTION_RECORD_SIZE, 0, 0);
    // Puts two records into the table, so that a failing call which cleared or extended it would
    // be noticed.
    ASSERT_EQ(EndJunctionsIn(SHEET, ALL_SETS, 0, 100, 0, 100), 2);
    struct Case {
        const char* what;
        // Kept as a function, so that the call happens inside the loop, after the cursor is set
        // and under the trace of its case.
        std::function<std::int32_t()> call;
        std::int32_t result;
    };
    const Case cases[] = {
        {"For: no handle", [&] { return EndJunctionsFor(SHEET, ALL_SETS, nullptr, 1); }, HAD_BAD_HANDLE},
        {"For: no data", [&] { return EndJunctionsFor(SHEET, ALL_SETS, none.get(), 1); }, HAD_BAD_HANDLE},
        {"For: fewer than the count", [&] { return EndJunctionsFor(SHEET, ALL_SETS, good.get(), 2); }, HAD_TOO_FEW},
        {"For: 8-byte elements", [&] { return EndJunctionsFor(SHEET, ALL_SETS, wide.get(), 1); }, HAD_WRONG_SIZE},
        {"Related: the first array",
         [&] { return EndJunctionsRelated(SHEET, ALL_SETS, wide.get(), 1, good.get(), 1); }, HAD_WRONG_SIZE},
        {"Related: the second array",
         [&] { return EndJunctionsRelated(SHEET, ALL_SETS, good.get(), 1, good.get(), 3); }, HAD_TOO_FEW},
        {"Related: the first is checked first",
         [&] { return EndJunctionsRelated(SHEET, ALL_SETS, nullptr, 1, wide.get(), 1); }, HAD_BAD_HANDLE},
        {"Excluded: the excluded array",
         [&] { return EndJunctionsExcluded(SHEET, ALL_SETS, nullptr, 1, good.get(), 1); }, HAD_BAD_HANDLE},
        {"Excluded: the line array",
         [&] { return EndJunctionsExcluded(SHEET, ALL_SETS, good.get(), 1, wide.get(), 1); }, HAD_WRONG_SIZE},
        {"Get: no handle", [&] { return EndJunctionsGet(nullptr, 1); }, HAD_BAD_HANDLE},
        {"Get: 8-byte records", [&] { return EndJunctionsGet(narrow.get(), 1); }, HAD_WRONG_SIZE},
        {"Get: an empty array", [&] { return EndJunctionsGet(noRecords.get(), 1); }, HAD_BAD_HANDLE},
        {"Get: the size is checked before the bounds", [&] { return EndJunctionsGet(none.get(), 1); }, HAD_WRONG_SIZE},
    };
    // Not 0, so a call that rewound the cursor before validating its handle would be caught.
    SetEndJunctionReadCursor(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(EndJunctionCount(), 2);
        EXPECT_EQ(GetEndJunctionReadCursor(), 1);
    }

    // Without a table the analysis and the reader answer -1.
    ReleaseEndJunctions();
    EXPECT_EQ(EndJunctionCount(), -1);
    EXPECT_EQ(EndJunctionsGet(records.get(), 1), -1);
    EXPECT_EQ(EndJunctionsIn(SHEET, ALL_SETS, 0, 100, 0, 100), -1);
    EXPECT_EQ(EndJunctionsFor(SHEET, ALL_SETS, good.get(), 1), -1);
}

// EndJunctionsFor reads elements 0 to n - 1 whatever the lower bound: an array from 2 fails
// at element 0, reported, before the table is touched.
TEST_F(EndJunctionExports, AnUnreachableElementIsReportedAndAnswersMinusFive) {
    clsPolyline* a = LineIn(SHEET, {{10, 10}, {20, 10}});
    clsPolyline* b = LineIn(SHEET, {{20, 10}, {30, 30}});
    // Neither listed nor near an end of a listed line, so it adds nothing to the counts.
    LineIn(SHEET, {{70, 70}, {80, 80}});
    IDArray fromZero(IDs({a, b}));
    // a's end at b's start has b as companion, and the other way round.
    ASSERT_EQ(EndJunctionsFor(SHEET, ALL_SETS, fromZero.get(), 2), 6);
    EXPECT_EQ(EndJunctionCount(), 6);

    // Its elements are numbered 2, 3 and 4. Three elements satisfy the check of the count, so the
    // call gets past validation and fails only when it reads element 0.
    IDArray fromTwo(IDs({a, b, a}), 2);
    stgtest::QuietReports quiet;
    EXPECT_EQ(EndJunctionsFor(SHEET, ALL_SETS, fromTwo.get(), 3), END_JUNCTION_ARRAY_ACCESS);
    EXPECT_EQ(stgtest::Messages(quiet), (std::vector<std::string>{"EndJunctionsFor: Array access error [0, 0, 3]!"}));
    EXPECT_EQ(EndJunctionCount(), 6);

    // Related and Excluded read from the lower bound.
    IDArray relatedFromTwo(IDs({a}), 2), nothing(std::vector<std::int32_t>{0});
    // The lines near a are a itself and b, but b's far end at (30, 30) lies outside a's rectangle.
    // That leaves 1 + 2 records for a and 2 for b's start.
    EXPECT_EQ(EndJunctionsRelated(SHEET, ALL_SETS, relatedFromTwo.get(), 1, nothing.get(), 1), 5);
    // Only a's ends are examined here: one record for its start and two for its end, where b is a
    // companion.
    EXPECT_EQ(EndJunctionsExcluded(SHEET, ALL_SETS, nothing.get(), 1, relatedFromTwo.get(), 1), 3);
    EXPECT_EQ(stgtest::Messages(quiet).size(), 1u);
}

TEST_F(EndJunctionExports, TheAnalysesOverRectanglesListsAndExclusions) {
    clsPolyline* a = LineIn(SHEET, {{10, 10}, {20, 10}});
    clsPolyline* b = LineIn(SHEET, {{20, 10}, {20, 20}});
    clsPolyline* c = LineIn(SHEET, {{60, 60}, {70, 60}});
    clsPolyline* d = LineIn(SHEET, {{70, 60}, {70, 70}});
    clsPolyline* ring = LineIn(SHEET, {{40, 40}, {45, 40}, {45, 45}}, true);
    LineIn(EAST, {{120, 10}, {130, 10}});

    // A rectangle given either way round covers the same ground.
    const std::int32_t forward = EndJunctionsIn(SHEET, ALL_SETS, 0, 30, 0, 30);
    // Only a and b lie in this rectangle. Their free ends give one record each and the shared
    // point gives two for each line's end: 1 + 2 + 2 + 1 = 6.
    EXPECT_EQ(forward, 6);
    EXPECT_EQ(EndJunctionCount(), forward);
    const std::string table = Describe(Table());
    // The arguments go x, x, y, y and not point by point, so the three rows swap the x pair, the y
    // pair and both.
    for (auto [x1, x2, y1, y2] : {std::array<double, 4>{30, 0, 0, 30}, {0, 30, 30, 0}, {30, 0, 30, 0}}) {
        EXPECT_EQ(EndJunctionsIn(SHEET, ALL_SETS, x1, x2, y1, y2), forward);
        EXPECT_EQ(Describe(Table()), table);
    }
    EXPECT_EQ(EndJunctionsIn(SHEET, ALL_SETS, 200, 300, 200, 300), 0);

    // Listed lines: their ends with the companions near them.
    IDArray listed(IDs({c}));
    EXPECT_EQ(EndJunctionsFor(SHEET, ALL_SETS, listed.get(), 1), 3);
    EXPECT_EQ(Describe(Table()), Describe(Records({{1, SHEET, c, 0, EJ_FREE},
                                                   {2, SHEET, c, 1, EJ_FREE},
                                                   {2, SHEET, d, 0, EJ_FREE}})));
    // An ID of another area or of no line is passed over.
    IDArray strangers(std::vector<std::int32_t>{999, ring->GetID() + 1000, c->GetID()});
    EXPECT_EQ(EndJunctionsFor(EAST, ALL_SETS, strangers.get(), 3), 0);

    // Related: the first list with the lines near it (ends inside its rectangle only), then
    // the second list's ends appended.
    IDArray first(IDs({a})), second(IDs({d}));
    // Junctions 2 and 3 are the same point. Each examined end gets a number of its own, so a
    // meeting of two examined lines appears twice, each time led by the other line. The second
    // list goes on at 4 without a reset: 5 + 3 = 8 records.
    EXPECT_EQ(EndJunctionsRelated(SHEET, ALL_SETS, first.get(), 1, second.get(), 1), 8);
    EXPECT_EQ(Describe(Table()), Describe(Records({{1, SHEET, a, 0, EJ_FREE},
                                                   {2, SHEET, a, 1, EJ_FREE},
                                                   {2, SHEET, b, 0, EJ_FREE},
                                                   {3, SHEET, b, 0, EJ_FREE},
                                                   {3, SHEET, a, 1, EJ_FREE},
                                                   {4, SHEET, d, 0, EJ_FREE},
                                                   {4, SHEET, c, 1, EJ_FREE},
                                                   {5, SHEET, d, 1, EJ_FREE}})));

    // Excluded: the excluded line never becomes a companion; no usable line keeps the table.
    IDArray excluded(IDs({d})), onlyC(IDs({c}));
    // Without the exclusion d would be recorded at c's end and the result would be 3.
    EXPECT_EQ(EndJunctionsExcluded(SHEET, ALL_SETS, excluded.get(), 1, onlyC.get(), 1), 2);
    EXPECT_EQ(Describe(Table()), Describe(Records({{1, SHEET, c, 0, EJ_FREE}, {2, SHEET, c, 1, EJ_FREE}})));
    IDArray unusable(std::vector<std::int32_t>{12345});
    // The answer is 0, but the two records of the call before are still in the table. A caller
    // cannot take the result for the table's size here.
    EXPECT_EQ(EndJunctionsExcluded(SHEET, ALL_SETS, excluded.get(), 1, unusable.get(), 1), 0);
    EXPECT_EQ(EndJunctionCount(), 2);
}

// Groups of one to three records (a group's later records numbered -1), read in batches of
// several sizes: every record comes exactly once, each batch ends where a group ends, and
// a full array leaves its last group for the next call.
TEST_F(EndJunctionExports, BatchesOfWholeGroupsDeliverEveryRecordOnce) {
    std::vector<std::int16_t> junctions;
    std::uint32_t seed = 60;
    for (std::int16_t group = 1; junctions.size() < 1000; ++group) {
        // A fixed seed gives the same groups on each run, and the unsigned product wraps by
        // definition. The size comes from the upper bits, as the low bits of such a generator
        // repeat quickly. The first step gives 1,786,417,605, whose upper half 27,258 leaves 0
        // when divided by 3, so group 1 has one record.
        seed = seed * 1103515245u + 12345u;
        const std::size_t size = 1 + (seed >> 16) % 3;
        // The last group may be cut short, so that the table holds exactly 1000 records.
        for (std::size_t k = 0; k < size && junctions.size() < 1000; ++k)
            junctions.push_back(k == 0 ? group : END_JUNCTION_CONTINUES);
    }
    FillTable(junctions);
    ASSERT_EQ(EndJunctionCount(), 1000);
    std::vector<std::uint8_t> all(GetEndJunctionTable()->GetCount() * END_JUNCTION_RECORD_SIZE);
    for (std::int32_t i = 0; i < 1000; ++i)
        std::memcpy(&all[i * END_JUNCTION_RECORD_SIZE], GetEndJunctionTable()->ElementPtr(i), END_JUNCTION_RECORD_SIZE);

    // Four is the least size that works for groups of three, since an array is never filled
    // completely. With 1000 elements the last group is left for another call, while 1001 take the
    // whole table at once.
    for (std::uint32_t size : {4u, 5u, 17u, 250u, 999u, 1000u, 1001u, 1500u}) {
        SCOPED_TRACE(size);
        // The lower bound 7 shows that the reader places records from the array's first element,
        // not from index 0.
        HostArray batch(END_JUNCTION_RECORD_SIZE, 7, size);
        std::vector<std::uint8_t> read;
        std::int16_t restart = 1;
        std::int32_t calls = 0;
        // Only the first call rewinds the cursor; the step of the loop then sets restart to 0, so
        // later calls go on where the last one stopped. An answer of 0 means that no record is
        // left.
        for (std::int32_t got; (got = EndJunctionsGet(batch.get(), restart)) != 0; restart = 0) {
            ASSERT_GT(got, 0);
            ASSERT_LE(static_cast<std::uint32_t>(got), size);
            // Keeps the test from running forever if the cursor should stop advancing.
            ASSERT_LT(++calls, 1000);
            if (static_cast<std::uint32_t>(got) == size) FAIL() << "a full array delivers less than its size";
            // Has to be copied out now, because the next call writes into the same array.
            read.insert(read.end(), batch.Bytes(), batch.Bytes() + got * END_JUNCTION_RECORD_SIZE);
            const std::size_t next = read.size() / END_JUNCTION_RECORD_SIZE;
            // The first record not yet delivered must open a group; a continuation there would
            // mean that a group had been split between two calls.
            if (next < junctions.size()) {
                EXPECT_NE(junctions[next], END_JUNCTION_CONTINUES) << next;
            }
        }
        EXPECT_EQ(read, all);
        EXPECT_EQ(GetEndJunctionReadCursor(), 1000);
        EXPECT_EQ(EndJunctionsGet(batch.get(), 0), 0);
    }

    // One element holds no whole group while a record is left; none left answers 0.
    HostArray one(END_JUNCTION_RECORD_SIZE, 0, 1);
    // The sheet has no lines yet, so this analysis only clears the 1000 records and the reader has
    // nothing to deliver.
    ASSERT_EQ(EndJunctionsIn(SHEET, ALL_SETS, 0, 100, 0, 100), 0);
    EXPECT_EQ(EndJunctionsGet(one.get(), 1), 0);
    LineIn(SHEET, {{10, 10}, {20, 10}});
    ASSERT_EQ(EndJunctionsIn(SHEET, ALL_SETS, 0, 100, 0, 100), 2);
    // A lone element would be filled by the first record, and a full array cannot show whether its
    // last group is complete. The call fails and the cursor stays, so a larger array can still
    // read everything.
    EXPECT_EQ(EndJunctionsGet(one.get(), 1), HAD_TOO_FEW);
    EXPECT_EQ(EndJunctionsGet(one.get(), 0), HAD_TOO_FEW);
    EXPECT_EQ(GetEndJunctionReadCursor(), 0);
    HostArray three(END_JUNCTION_RECORD_SIZE, 0, 3);
    EXPECT_EQ(EndJunctionsGet(three.get(), 0), 2);
    EXPECT_EQ(EndJunctionsGet(one.get(), 0), 0);
}

// Four bands along the sheet's sides, 2 x 30 precision steps (index 4) across, each with a
// quarter of the span, in the order bottom, top, right, left; the caller's progress stays.
TEST_F(EndJunctionExports, TheSheetsBandsInTheirOrderWithTheirProgress) {
    m_pWorld->MakeArea(SHEET)->SetSheetBounds(Rectangle(0, 0, 100 * METRE, 100 * METRE));
    // Each of the four lines starts 0.2 or 0.25 m from its side and runs inwards to 10 m. Only
    // vertex 0 lies in a band, hence one record per line.
    clsPolyline* top = LineIn(SHEET, {{50, 99.8}, {50, 90}});
    clsPolyline* bottom = LineIn(SHEET, {{40, 0.2}, {40, 10}});
    clsPolyline* left = LineIn(SHEET, {{0.25, 60}, {10, 60}});
    clsPolyline* right = LineIn(SHEET, {{99.75, 30}, {90, 30}});
    LineIn(SHEET, {{50, 0.4}, {50, 10}});  // beyond the band
    ProgressHeard heard;
    m_pDoc->AddHandler(&heard, &ProgressHeard::Hear);
    struct Case {
        std::int16_t flags;
        std::vector<Expected> records;
        std::vector<std::int16_t> percents;
    };
    // With base 10 and span 80 each band has 20 points, ending at 30 (bottom), 50 (top), 70
    // (right) and 90 (left). A band that is not asked for keeps its share: flag 1 alone, the top,
    // reports 50 and not 30 or 90. Flags of 0 leave an empty table and send no progress.
    const Case cases[] = {
        {15,
         {{1, SHEET, bottom, 0, EJ_FREE}, {2, SHEET, top, 0, EJ_FREE}, {3, SHEET, right, 0, EJ_FREE},
          {4, SHEET, left, 0, EJ_FREE}},
         {30, 50, 70, 90}},
        {1, {{1, SHEET, top, 0, EJ_FREE}}, {50}},
        {8 | 2, {{1, SHEET, bottom, 0, EJ_FREE}, {2, SHEET, left, 0, EJ_FREE}}, {30, 90}},
        {0, {}, {}},
    };
    EndJunctionsSetProgress(10, 80);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        heard.percents.clear();
        EXPECT_EQ(ObsoleteEndJunctionsEdges(SHEET, ALL_SETS, c.flags), static_cast<std::int32_t>(c.records.size()));
        EXPECT_EQ(Describe(Table()), Describe(Records(c.records)));
        EXPECT_EQ(heard.percents, c.percents);
    }
    // The caller's base and span again afterwards.
    heard.percents.clear();
    // One candidate uses up the whole span at once: 10 + 80 = 90.
    clsFeatureList one;
    one.Add(top);
    ComputeEndJunctions(Rectangle(0, 0, 100 * METRE, 100 * METRE), &one, nullptr, true);
    EXPECT_EQ(heard.percents, (std::vector<std::int16_t>{90}));
    m_pDoc->RemoveHandler(&heard);
}

TEST_F(EndJunctionExports, AlongTheCoverageEdgeOfTheSheetOrOfANeighbour) {
    clsPolyline* toEast = LineIn(SHEET, {{80, 50}, {100, 50}});
    clsPolyline* eastern = LineIn(EAST, {{100, 50}, {150, 50}});
    clsPolyline* toSouth = LineIn(SHEET, {{50, 20}, {50, 0}});
    LineIn(SHEET, {{40, 40}, {60, 60}});  // far from every edge
    // Only the end on the edge is recorded; the other end of toEast, at x = 80, is inside the
    // sheet and left out.
    const std::vector<Expected> east = {{1, SHEET, toEast, 1, EJ_EDGE_CONTINUED},
                                        {1, EAST, eastern, 0, EJ_EDGE_CONTINUED}};
    const std::vector<Expected> south = {{1, SHEET, toSouth, 1, EJ_EDGE_OPEN}};
    // The southern edge is handled before the eastern one, so its junction gets number 1 and the
    // eastern junction moves to 2.
    std::vector<Expected> both = south;
    both.push_back({2, SHEET, toEast, 1, EJ_EDGE_CONTINUED});
    both.push_back({2, EAST, eastern, 0, EJ_EDGE_CONTINUED});
    EXPECT_EQ(EndJunctionsEdges(SHEET, ALL_SETS, 0), 3);
    EXPECT_EQ(Describe(Table()), Describe(Records(both)));
    EXPECT_EQ(EndJunctionsEdges(SHEET, ALL_SETS, EAST), 2);
    EXPECT_EQ(Describe(Table()), Describe(Records(east)));
    // Both values ask for the edges shared with neighbours. The open end in the south lies on no
    // shared edge and drops out, unlike with 0, which takes in the whole coverage edge.
    for (std::int32_t every : {-1, 0x7fffffff}) {
        EXPECT_EQ(EndJunctionsEdges(SHEET, ALL_SETS, every), 2);
        EXPECT_EQ(Describe(Table()), Describe(Records(east)));
    }
    EXPECT_EQ(EndJunctionsEdges(SHEET, ALL_SETS, 77), 0);  // shares no edge: nothing, the table reset
    EXPECT_EQ(EndJunctionsEdges(999, ALL_SETS, 0), 0);
}

TEST_F(EndJunctionExports, EdgeFeatureCheckFindsContinuationsInTheSameSeries) {
    // Continued at both ends: in the east, and in the read-only west of the same series.
    clsPolyline* through = LineIn(SHEET, {{0, 50}, {50, 50}, {100, 50}});
    LineIn(EAST, {{100, 50}, {150, 50}});
    // The read-only sheet counts in this check, whereas the analysis of ends does not search it.
    LineIn(WEST, {{0, 50}, {-50, 50}});
    clsPolyline* eastward = LineIn(SHEET, {{100, 10}, {80, 10}});
    LineIn(EAST, {{100, 10}, {110, 10}});
    clsPolyline* intoBase = LineIn(SHEET, {{0, 70}, {30, 70}});
    LineIn(1, {{0, 70}, {-20, 70}});
    clsPolyline* toNorth = LineIn(SHEET, {{30, 80}, {30, 100}});
    LineIn(NORTH, {{30, 100}, {30, 150}});
    clsPolyline* inside = LineIn(SHEET, {{10, 10}, {20, 20}});
    // Its first vertex lies on the edge where a line of EAST begins, so only its being closed
    // makes the answer 0.
    clsPolyline* closed = LineIn(SHEET, {{100, 20}, {100, 30}, {90, 30}}, true);
    LineIn(EAST, {{100, 20}, {110, 20}});
    struct Case {
        const char* what;
        std::int32_t featureID;
        std::int16_t bits;
    } cases[] = {
        {"both ends continued", through->GetID(), 3},
        {"the first point continued", eastward->GetID(), 1},
        {"the base area does not count", intoBase->GetID(), 0},
        {"another series does not count", toNorth->GetID(), 0},
        {"ends inside the coverage", inside->GetID(), 0},
        {"a closed polyline", closed->GetID(), 0},
        {"no such feature", 4444, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(EdgeFeatureCheck(SHEET, c.featureID), c.bits) << c.what;
}

TEST(EndJunctionEntryPoints, AreExportedUnderTheirPlainNames) {
    platform::sys::NativeLibrary engine;
    ASSERT_TRUE(engine.open(ORBEL_LIBRARY)) << engine.error();
    // The lookup finds a function only under the exact name, so each of these has to be exported
    // without C++ name decoration.
    for (const char* name : {"EndJunctionsSetProgress", "EndJunctionsIn", "EndJunctionsEdges", "ObsoleteEndJunctionsEdges",
                             "EndJunctionsFor", "EndJunctionsRelated", "EndJunctionsExcluded", "EndJunctionCount",
                             "EndJunctionsGet", "EdgeFeatureCheck"})
        EXPECT_NE(engine.symbol(name), nullptr) << name;
    using Count = std::int32_t (*)();
    // The address found by name must equal the one this test is linked to, which shows that both
    // use the same copy of the code and so the same table.
    EXPECT_EQ(engine.function<Count>("EndJunctionCount"), &EndJunctionCount);
}
