#include "vanilla/host/STATIONS_MODULE.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/vb/convert.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/startup/ENGINECALL.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace s = STATIONS_MODULE;
using com::Late;
using com::Variant;
using docdb_testing::sqlite3_cli;

// A new document's databases and the real map document (its undo manager and features).
class Stations : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        OpenDocumentWithLayers();
    }
    static void Sql(const std::string& statement) { DBMGR_MODULE::TrevastDB->execute(statement); }
    static std::string Query(const std::string& statement) { return sqlite3_cli(DBMGR_MODULE::TrevastPath, statement); }
    static std::string StationIDs() {
        return Query("SELECT group_concat(StationID, ' ') FROM (SELECT StationID FROM Stations ORDER BY rowid)");
    }
    static std::string Observations() {
        return Query("SELECT group_concat(Sequence || ':' || StationID, ' ') FROM "
                     "(SELECT * FROM Observations ORDER BY Sequence)");
    }
    // A station row with a back-sight and readings of its own, as the total station leaves it.
    static void PutStation(std::int32_t featureID, std::int32_t stationID, std::int32_t backArea, std::int32_t backID) {
        Sql("INSERT INTO Stations (AreaID, FeatureID, StationID, Reference, BackSightBearing, BackSightAreaID, "
            "BackSightFtrID, BackSightMeasuredBearing, BackSightGotReading, PrismHeight, Adjustment, "
            "AdjustmentDirection, GotReading) VALUES (1, " +
            std::to_string(featureID) + ", " + std::to_string(stationID) + ", 'S', 12.5, " + std::to_string(backArea) +
            ", " + std::to_string(backID) + ", 13.5, -1, 1.5, 0.25, 1, -1)");
    }
    static std::string BackSightFields(std::int32_t featureID) {
        return Query("SELECT StationID, Reference, BackSightBearing, BackSightAreaID, BackSightFtrID, "
                     "BackSightMeasuredBearing, BackSightGotReading, PrismHeight, Adjustment, AdjustmentDirection, "
                     "GotReading FROM Stations WHERE AreaID = 1 AND FeatureID = " +
                     std::to_string(featureID));
    }
    Late Undo() const { return Late(map->Document().get("Undo")); }
    // A back-sight as the total station draws one: a dimension between two taps.
    Late BackSightDimension() const {
        for (double x : {200.0, 260.0}) map->Document().call("TapAt", {Variant(x), Variant(200.0), Variant(1e308)});
        const Late dimension = ENGINECALL::ObjectOf(map->Document().call("CreateDimension", {Variant(std::int16_t{0})}));
        EXPECT_TRUE(dimension);
        return dimension;
    }
};

TEST_F(Stations, ANewStationTakesTheNextProvisionalNumberAndBlankValues) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> held;
        std::int32_t next;
    };
    const Case cases[] = {
        {"an empty table", {}, -1},
        {"provisional ones", {-1, -2}, -3},
        {"only numbered ones", {3, 5}, -1},
        {"both", {4, -7, -2}, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql("DELETE FROM Stations");
        std::int32_t id = 100;
        for (std::int32_t held : c.held) PutStation(id++, held, 0, 0);
        s::AddToStations(1, 50);
        EXPECT_EQ(Query("SELECT StationID FROM Stations WHERE FeatureID = 50"), std::to_string(c.next));
    }
    EXPECT_EQ(Query("SELECT quote(Reference), quote(Comments), InstrumentHeight, BackSightAreaID, BackSightFtrID, "
                    "BackSightGotReading, GotReading, AdjustmentDirection, TrueBearing FROM Stations "
                    "WHERE FeatureID = 50"),
              "' '|' '|0.0|0|0|0|0|0|0.0");
    // The shared recordset stands on the new row.
    EXPECT_EQ(vb::CLng((*DBMGR_MODULE::StationsTable)["FeatureID"].value()), 50);

    // A symbol that has its row already: refused by the key, nothing half-added left behind.
    EXPECT_NE(vanilla_testing::raisedError([] { s::AddToStations(1, 50); }), 0);
    EXPECT_EQ(Query("SELECT count(*) FROM Stations WHERE FeatureID = 50"), "1");
    s::AddToStations(1, 51);
    EXPECT_EQ(Query("SELECT count(*) FROM Stations"), "5");
}

// Every field of a new row, in table order, with the storage class the data model gives it.
TEST_F(Stations, ANewStationRowHoldsEveryFieldOfTheSetUp) {
    s::AddToStations(3, 77);
    EXPECT_EQ(Query("SELECT * FROM Stations"), "3|77|-1| |0.0| |0.0|0|0|0.0|0|0.0|0.0|0.0|0.0|0|0.0|0.0|0.0|0.0|0");
    EXPECT_EQ(Query("SELECT typeof(AreaID), typeof(StationID), typeof(Reference), typeof(InstrumentHeight), "
                    "typeof(BackSightFtrID), typeof(BackSightGotReading), typeof(AdjustmentDirection), "
                    "typeof(VerticalDistance), typeof(GotReading) FROM Stations"),
              "integer|integer|text|real|integer|integer|integer|real|integer");
}

// Deleting a station symbol clears its back-sight and then deletes its observations: the
// station keeps its number in between, so a station numbered 1 keeps its readings.
TEST_F(Stations, DeletingOneOfTwoStationsDeletesOnlyItsOwnObservations) {
    struct Case {
        const char* what;
        std::int32_t deleted;
        const char* left;
    };
    const Case cases[] = {
        {"the provisional one", 7, "2:1 4:1"},
        {"the numbered one", 8, "1:-1 3:-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql("DELETE FROM Stations");
        Sql("DELETE FROM Observations");
        PutStation(7, -1, 0, 0);
        PutStation(8, 1, 0, 0);
        for (const auto& [sequence, stationID] : {std::pair{1, -1}, {2, 1}, {3, -1}, {4, 1}})
            Sql("INSERT INTO Observations (Sequence, Type, StationID) VALUES (" + std::to_string(sequence) +
                ", 9, " + std::to_string(stationID) + ")");
        s::DeleteBacksight(1, c.deleted);
        s::DeleteStationObservations(1, c.deleted);
        EXPECT_EQ(Observations(), c.left);
        EXPECT_EQ(StationIDs(), "-1 1");
    }
}

TEST_F(Stations, DeletingTheBacksightClearsItsFieldsInAGroupOfItsOwn) {
    const std::int32_t station = vb::CLng(host_testing::NewSymbol(map->Document(), 1).get("ID"));
    const Late backSight = BackSightDimension();
    const std::int32_t backID = vb::CLng(backSight.get("ID"));
    struct Case {
        const char* what;
        std::int32_t backArea, backID;
    };
    // A back-sight the map holds goes from the map; one it no longer holds, or none at all,
    // still has the fields cleared.
    for (const Case& c : {Case{"held", 1, backID}, Case{"gone", 1, 9999}, Case{"none", 0, 0}}) {
        SCOPED_TRACE(c.what);
        Sql("DELETE FROM Stations");
        PutStation(station, 12, c.backArea, c.backID);
        s::DeleteBacksight(1, station);
        EXPECT_EQ(BackSightFields(station), "12|S|0.0|0|0|13.5|0|0.0|0.0|0|-1");
        EXPECT_FALSE(vb::CBool(Undo().get("TransactionIsOpen")));
        EXPECT_EQ(vb::CLng(Undo().get("Tag")), s::TagDeleteBacksight);
    }
    EXPECT_FALSE(ENGINECALL::ObjectOf(map->Document().call("TryFindFeature", {Variant(std::int32_t{1}), Variant(backID)})));

    // No row: nothing changes, and the group is closed all the same.
    Sql("DELETE FROM Stations");
    PutStation(station + 100, 12, 0, 0);
    s::DeleteBacksight(1, station);
    EXPECT_EQ(StationIDs(), "12");
    EXPECT_FALSE(vb::CBool(Undo().get("TransactionIsOpen")));

    // A failing step leaves no group open behind it.
    DBMGR_MODULE::CloseTable(DBMGR_MODULE::StationsTable);
    DBMGR_MODULE::StationsTable.reset();
    EXPECT_EQ(vanilla_testing::raisedError([&] { s::DeleteBacksight(1, station); }), platform::vb::err::ObjectNotSet);
    EXPECT_FALSE(vb::CBool(Undo().get("TransactionIsOpen")));
}

TEST_F(Stations, OnlyTheStationsOwnObservationsAreDeleted) {
    PutStation(7, 12, 0, 0);
    PutStation(8, 40000, 0, 0);
    const std::int32_t readings[][2] = {{1, 12}, {2, 40000}, {3, 12}, {4, 1}};
    for (const auto& [sequence, stationID] : readings)
        Sql("INSERT INTO Observations (Sequence, Type, StationID) VALUES (" + std::to_string(sequence) + ", 9, " +
            std::to_string(stationID) + ")");
    s::DeleteStationObservations(1, 9);
    EXPECT_EQ(Observations(), "1:12 2:40000 3:12 4:1") << "no row, nothing deleted";
    // A station number beyond 16 bits is a station like any other.
    s::DeleteStationObservations(1, 8);
    EXPECT_EQ(Observations(), "1:12 3:12 4:1");
    s::DeleteStationObservations(1, 7);
    EXPECT_EQ(Observations(), "4:1");
}

}  // namespace
