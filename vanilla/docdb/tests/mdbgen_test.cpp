#include "vanilla/docdb/MDBGEN.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "vanilla/docdb/tests/docdb_testing.h"

namespace {


std::string mdbgenTables(const std::string& file) {
    return docdb_testing::sqlite3_cli(file,
                        "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                        "AND name NOT LIKE 'sqlite%' AND name <> '_dao_objects' ORDER BY rowid)");
}

using MdbgenTemplates = docdb_testing::DocDbTest;

// The fixture made the three templates in the databases folder.
TEST_F(MdbgenTemplates, TheThreeFilesHoldTheirTablesAndTheStartupLayers) {
    const std::string folder = TREVAST_MODULE::TrevastDir;
    EXPECT_EQ(mdbgenTables(folder + "EMPTY.MDB"), "");
    EXPECT_EQ(mdbgenTables(folder + "TREVAST.MDB"),
              "Areas Area0x00000001 Layers LayerGroups LayerGroupMembers GroupLayer Groups MapText Stations "
              "ExportList RequestList");
    EXPECT_EQ(mdbgenTables(folder + "CONFIG.MDB"),
              "Errors LayerConfig ConfigParameters LayerSchemes Layers LayerGroups LayerGroupMembers");
    // The document database has no layer rows; the start-up one the nine system layers.
    EXPECT_EQ(docdb_testing::sqlite3_cli(folder + "TREVAST.MDB", "SELECT count(*) FROM Layers"), "0");
    EXPECT_EQ(docdb_testing::sqlite3_cli(folder + "CONFIG.MDB",
                           "SELECT group_concat(LayerID || ':' || Name || ':' || Code || ':' || SystemLayer, '|') "
                           "FROM (SELECT * FROM Layers ORDER BY LayerID)"),
              "1:Constructions:1:-1|2:Deletions:2:-1|3:Stations:3:-1|4:BackSights:4:-1|5:Rasters:5:-1|"
              "6:Annotations:6:-1|7:Camera Image:7:-1|8:Reference Lines:8:-1|9:Lasers:9:-1");
    // Area 1's table carries the older layout's compound parent, none by default.
    EXPECT_EQ(docdb_testing::sqlite3_cli(folder + "TREVAST.MDB",
                                         "SELECT group_concat(name || ' ' || type || ' ' || ifnull(dflt_value, '-'), ', ') "
                                         "FROM pragma_table_info('Area0x00000001')"),
              "FeatureID LONG -, LayerID LONG -, StateFlags SHORT -, ParentID LONG 2147483647");
    // Area 1's table is keyed for the journal.
    EXPECT_EQ(docdb_testing::sqlite3_cli(folder + "TREVAST.MDB",
                           "SELECT sql LIKE 'CREATE UNIQUE INDEX%' FROM sqlite_master "
                           "WHERE name = 'Area0x00000001$FeatureIDIDX'"),
              "1");
    // Made once: a second run does not overwrite.
    EXPECT_EQ(vanilla_testing::raisedError([&] { MDBGEN::MakeEmptyDatabase(folder + "EMPTY.MDB"); }),
              platform::dao::err::DatabaseExists);
}

}  // namespace
