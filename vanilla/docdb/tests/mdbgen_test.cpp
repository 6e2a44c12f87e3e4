/*
 * Compares the template databases made by MDBGEN with written-out lists of their tables, fields,
 * keys and starting rows. Each file is looked at from two sides: the sqlite3 program shows what is
 * really stored, and the database layer, opened read-only, shows the definitions the program will
 * work with. The fixture has made the files before a test body runs, except for the component
 * record, which its test makes itself. Order counts in nearly all the comparisons, so moving a
 * table, field or index in a template means changing the list here.
 */
#include "vanilla/docdb/MDBGEN.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "vanilla/docdb/tests/docdb_testing.h"

namespace {

namespace dao = platform::dao;

// Gives the table names in the order they were created, which is the rowid order of sqlite_master;
// the inner query sorts so that group_concat joins them that way. SQLite's internal tables and the
// _dao_objects table are left out. A file without tables gives an empty string, because
// group_concat over no rows is Null.
std::string mdbgenTables(const std::string& file) {
    return docdb_testing::sqlite3_cli(file,
                        "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                        "AND name NOT LIKE 'sqlite%' AND name <> '_dao_objects' ORDER BY rowid)");
}

using MdbgenTemplates = docdb_testing::DocDbTest;

// The fixture made the three templates in the databases folder.
TEST_F(MdbgenTemplates, TheThreeFilesHoldTheirTablesAndTheStartupLayers) {
    // File names are appended directly, so TrevastDir has to end with its separator.
    const std::string folder = TREVAST_MODULE::TrevastDir;
    EXPECT_EQ(mdbgenTables(folder + "EMPTY.MDB"), "");
    EXPECT_EQ(mdbgenTables(folder + "TREVAST.MDB"),
              "Areas Area0x00000001 Layers LayerGroups LayerGroupMembers GroupLayer Groups MapText Stations "
              "Observations CompoundObjects ObjectTree ExportList RequestList");
    EXPECT_EQ(mdbgenTables(folder + "CONFIG.MDB"),
              "Errors LayerConfig ConfigParameters LayerSchemes Layers LayerGroups LayerGroupMembers "
              "UserPrefs FeatureReferences");
    // One configuration set, current, holding the defaults.
    EXPECT_EQ(docdb_testing::sqlite3_cli(folder + "CONFIG.MDB",
                                         "SELECT Name || ':' || Current || ':' || GridMinorSpace || ':' || "
                                         "ColourDimension FROM UserPrefs"),
              "Default:-1:100000:16711935");
    // The document database has no layer rows; the start-up one the nine system layers.
    EXPECT_EQ(docdb_testing::sqlite3_cli(folder + "TREVAST.MDB", "SELECT count(*) FROM Layers"), "0");
    // The layer rows a new document starts with come from here: InitLayersTable copies them out of
    // the configuration database, ids included. A change to this list changes new documents.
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
    // The compound object tables are there from the start, so a new document never asks to
    // convert; a member has one parent, the parents' side is indexed for the child walks.
    EXPECT_EQ(docdb_testing::sqlite3_cli(folder + "TREVAST.MDB",
                                         "SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('ObjectTree')"),
              "AreaID LONG, FeatureID LONG, ParentAreaID LONG, ParentID LONG");
    // The definition is returned as a copy, so the database can be closed inside the lambda and
    // the checks below work without an open file.
    const dao::TableDef tree = [&] {
        auto db = dao::Engine::instance().open(folder + "TREVAST.MDB", {.read_only = true});
        const dao::TableDef t = db->tables().find("ObjectTree");
        const dao::TableDef objects = db->tables().find("CompoundObjects");
        EXPECT_EQ(objects.indexes.size(), 1u);
        // An EXPECT that fails lets the test run on, so the guard keeps indexes[0] from being read
        // in an empty list. ASSERT cannot be used here: it returns without a value, and this
        // lambda returns one.
        if (!objects.indexes.empty()) {
            EXPECT_EQ(objects.indexes[0].name, "PrimaryKey");
            // The text form of a key lists its fields in order, separated by semicolons, with a
            // plus for ascending.
            EXPECT_EQ(objects.indexes[0].fields_text(), "+AreaID;+ObjectID");
            EXPECT_TRUE(objects.indexes[0].primary);
        }
        db->close();
        return t;
    }();
    // An ASSERT this time, since the lines below read entries 0 and 1 and must not run if they are
    // missing.
    ASSERT_EQ(tree.indexes.size(), 2u);
    EXPECT_EQ(tree.indexes[0].name, "FeatureUIDIDX");
    EXPECT_EQ(tree.indexes[0].fields_text(), "+AreaID;+FeatureID");
    EXPECT_TRUE(tree.indexes[0].primary && tree.indexes[0].unique);
    EXPECT_EQ(tree.indexes[1].name, "ParentUIDIDX");
    EXPECT_EQ(tree.indexes[1].fields_text(), "+ParentAreaID;+ParentID");
    // Many members may share one parent, so this index must allow repeated values; a unique one
    // would limit an object to a single child.
    EXPECT_FALSE(tree.indexes[1].unique);
    // Renumbering a feature follows it into the tree, as member and as parent.
    EXPECT_EQ(docdb_testing::sqlite3_cli(folder + "CONFIG.MDB",
                                         "SELECT group_concat(Database || ':' || \"Table\" || ':' || AreaField || ':' || "
                                         "FeatureField, '|') FROM FeatureReferences"),
              "Trevast:ObjectTree:AreaID:FeatureID|Trevast:ObjectTree:ParentAreaID:ParentID");
    // Made once: a second run does not overwrite.
    EXPECT_EQ(vanilla_testing::raisedError([&] { MDBGEN::MakeEmptyDatabase(folder + "EMPTY.MDB"); }),
              platform::dao::err::DatabaseExists);
}

// The attribute template: the sketches, the laser's bilateration and the saved views, no
// rows, and no Rasters table (a CLIFF import makes that one).
TEST_F(MdbgenTemplates, TheAttributeTemplateHoldsSketchesAndAnEmptyLaserBilat) {
    const std::string path = TREVAST_MODULE::TrevastDir + "ATTRIBS.MDB";
    EXPECT_EQ(mdbgenTables(path), "Sketches LaserBilat InterestPoints FormState");
    {
        // The block ends with the database closed, before the sqlite3 program reads the file again
        // and MDBGEN is asked to make it a second time.
        auto db = dao::Engine::instance().open(path, {.read_only = true});
        struct Expected {
            const char* table;
            std::vector<std::pair<std::string, dao::FieldType>> fields;
        };
        // Names and types are compared as one list, so a field that is missing, renamed, moved or
        // of another type shows up. FormState is not described here; only its presence is checked,
        // in the table list above.
        const std::vector<Expected> cases = {
            {"Sketches", {{"AreaID", dao::FieldType::Long}, {"TIFF", dao::FieldType::Text}}},
            {"LaserBilat",
             {{"noBilats", dao::FieldType::Integer},
              {"Dim1AID", dao::FieldType::Long},
              {"Dim1FID", dao::FieldType::Long},
              {"Dim2AID", dao::FieldType::Long},
              {"Dim2FID", dao::FieldType::Long},
              {"Distance1", dao::FieldType::Double},
              {"Distance2", dao::FieldType::Double}}},
            {"InterestPoints",
             {{"Description", dao::FieldType::Text},
              {"X", dao::FieldType::Double},
              {"Y", dao::FieldType::Double},
              {"Grid Reference", dao::FieldType::Text},
              {"BookSheet", dao::FieldType::Text},
              {"Layer", dao::FieldType::Text},
              {"ZoomLevel", dao::FieldType::Double},
              {"Last Changed", dao::FieldType::Text}}},
        };
        for (const Expected& c : cases) {
            const dao::TableDef t = db->tables().find(c.table);
            std::vector<std::pair<std::string, dao::FieldType>> read;
            for (const dao::FieldDef& f : t.fields) read.emplace_back(f.name, f.type);
            EXPECT_EQ(read, c.fields) << c.table;
            // The table name is a char pointer, so it is wrapped in a string_view to compare the
            // text and not the address. InterestPoints is passed over because it has a key, which
            // is checked after the loop.
            if (std::string_view(c.table) != "InterestPoints") {
                EXPECT_TRUE(t.indexes.empty()) << c.table;
            }
            EXPECT_EQ(t.record_count(), 0) << c.table;
        }
        // The saved views are keyed by description and position, the key the table's primary one.
        const dao::TableDef points = db->tables().find("InterestPoints");
        ASSERT_EQ(points.indexes.size(), 1u);
        EXPECT_EQ(points.indexes[0].name, "Primary");
        // All three fields make up the key, so one description can be saved at several positions,
        // but not twice at the same X and Y.
        EXPECT_EQ(points.indexes[0].fields_text(), "+Description;+X;+Y");
        EXPECT_TRUE(points.indexes[0].primary);
        EXPECT_TRUE(points.indexes[0].unique);
        db->close();
    }
    const std::string schema = docdb_testing::sqlite3_cli(path, ".schema");
    // The database layer's Integer is the 16-bit type and is declared as SHORT in the file, not as
    // SQLite's INTEGER. The name keeps its lower-case start.
    EXPECT_NE(schema.find("\"LaserBilat\" (\"noBilats\" SHORT"), std::string::npos) << schema;
    // The search covers the complete schema text, so an index or trigger that mentions Rasters
    // would be found as well as a table.
    EXPECT_EQ(schema.find("Rasters"), std::string::npos) << schema;
    EXPECT_EQ(docdb_testing::sqlite3_cli(path, "SELECT group_concat(name || ' ' || type, ', ') FROM "
                                               "pragma_table_info('LaserBilat')"),
              "noBilats SHORT, Dim1AID LONG, Dim1FID LONG, Dim2AID LONG, Dim2FID LONG, Distance1 DOUBLE, "
              "Distance2 DOUBLE");
    // A folder that holds the templates already: the first existing file stops the run.
    EXPECT_EQ(vanilla_testing::raisedError([&] { MDBGEN::MakeAttribsDatabase(path); }),
              platform::dao::err::DatabaseExists);
    EXPECT_EQ(vanilla_testing::raisedError([&] { MDBGEN::MakeTemplateDatabases(TREVAST_MODULE::TrevastDir); }),
              platform::dao::err::DatabaseExists);
}

// The survey tables as sqlite3 lists them: the station set-up in the order a new row fills
// it, the readings numbered by the database, and the keys the station procedures seek by.
TEST_F(MdbgenTemplates, TheSurveyTablesHoldTheirFieldsTypesAndIndexes) {
    const std::string file = std::string(TREVAST_MODULE::TrevastDir) + "TREVAST.MDB";
    // The full text is compared because the details carry rules. A unique index in SQLite accepts
    // any number of Nulls, so the two triggers refuse a row whose key has a Null field, on insert
    // and on update. The BIT columns replace a Null by their default 0 instead of failing. Text
    // columns compare without regard to case. The index on StationID is not unique.
    EXPECT_EQ(docdb_testing::sqlite3_cli(file, ".schema Stations"),
              "CREATE TABLE IF NOT EXISTS \"Stations\" (\"AreaID\" LONG, \"FeatureID\" LONG, \"StationID\" LONG, "
              "\"Reference\" TEXT(50) COLLATE NOCASE, \"InstrumentHeight\" DOUBLE, \"Comments\" TEXT(50) COLLATE NOCASE, "
              "\"BackSightBearing\" DOUBLE, \"BackSightAreaID\" LONG, \"BackSightFtrID\" LONG, "
              "\"BackSightMeasuredBearing\" DOUBLE, \"BackSightGotReading\" BIT NOT NULL ON CONFLICT REPLACE DEFAULT 0, "
              "\"PrismHeight\" DOUBLE, \"HorizontalReading\" DOUBLE, \"VerticalReading\" DOUBLE, "
              "\"SlopeDistanceReading\" DOUBLE, \"AdjustmentDirection\" LONG, \"Adjustment\" DOUBLE, "
              "\"TrueBearing\" DOUBLE, \"HorizontalDistance\" DOUBLE, \"VerticalDistance\" DOUBLE, "
              "\"GotReading\" BIT NOT NULL ON CONFLICT REPLACE DEFAULT 0);\n"
              "CREATE UNIQUE INDEX \"Stations$FeatureUIDIDX\" ON \"Stations\" (\"AreaID\", \"FeatureID\");\n"
              "CREATE TRIGGER \"Stations$FeatureUIDIDX$INSERT\" BEFORE INSERT ON \"Stations\" WHEN NEW.\"AreaID\" IS "
              "NULL OR NEW.\"FeatureID\" IS NULL BEGIN SELECT RAISE(ABORT, 'dao:3058'); END;\n"
              "CREATE TRIGGER \"Stations$FeatureUIDIDX$UPDATE\" BEFORE UPDATE ON \"Stations\" WHEN NEW.\"AreaID\" IS "
              "NULL OR NEW.\"FeatureID\" IS NULL BEGIN SELECT RAISE(ABORT, 'dao:3058'); END;\n"
              "CREATE INDEX \"Stations$StationIDIDX\" ON \"Stations\" (\"StationID\");");
    // AUTOINCREMENT means that the Sequence number of a deleted reading is not given out again, so
    // the numbers keep the order in which readings were added. StationID is indexed without being
    // unique, because a station has many readings.
    EXPECT_EQ(docdb_testing::sqlite3_cli(file, ".schema Observations"),
              "CREATE TABLE IF NOT EXISTS \"Observations\" (\"StationID\" LONG, \"PointID\" LONG, \"Horizontal\" DOUBLE, "
              "\"Vertical\" DOUBLE, \"distance\" DOUBLE, \"Height\" DOUBLE, \"Description\" TEXT(20) COLLATE NOCASE, "
              "\"Type\" SHORT, \"Sequence\" INTEGER PRIMARY KEY AUTOINCREMENT);\n"
              "CREATE UNIQUE INDEX \"Observations$SequenceIDX\" ON \"Observations\" (\"Sequence\");\n"
              "CREATE TRIGGER \"Observations$SequenceIDX$INSERT\" BEFORE INSERT ON \"Observations\" WHEN "
              "NEW.\"Sequence\" IS NULL BEGIN SELECT RAISE(ABORT, 'dao:3058'); END;\n"
              "CREATE TRIGGER \"Observations$SequenceIDX$UPDATE\" BEFORE UPDATE ON \"Observations\" WHEN "
              "NEW.\"Sequence\" IS NULL BEGIN SELECT RAISE(ABORT, 'dao:3058'); END;\n"
              "CREATE INDEX \"Observations$StationIDIDX\" ON \"Observations\" (\"StationID\");");
}

// The forms template: the four look-ups in order, their fields and keys, no rows; a feature
// has one recorded form at most.
TEST_F(MdbgenTemplates, TheFormsTemplateHoldsTheFourLookUps) {
    const std::string path = TREVAST_MODULE::TrevastDir + "FORMS.MDB";
    EXPECT_EQ(mdbgenTables(path), "PerClass PerLayer PerFeature FormNames");
    // Fields and indexes are held as flat text, so a whole table can be compared in one step and a
    // failure prints both sides in readable form.
    struct Expected {
        const char* table;
        const char* fields;
        const char* indexes;
    };
    // Only PerFeature has a unique index, over area and feature together. The other keys may
    // repeat, so several layers or tables can lead to the same form name, and PerClass has no
    // index at all.
    const Expected cases[] = {
        {"PerClass", "ClassID LONG, FormName TEXT(255)", ""},
        {"PerLayer", "LayerName TEXT(255), FormName TEXT(255)", "LayerNameIDX +LayerName"},
        {"PerFeature", "AreaID LONG, FeatureID LONG, FormName TEXT(255)", "FeatureUIDIDX +AreaID;+FeatureID unique"},
        {"FormNames", "FormName TEXT(255), TableName TEXT(255)", "FormNameIDX +FormName, TableNameIDX +TableName"},
    };
    auto db = dao::Engine::instance().open(path, {.read_only = true});
    for (const Expected& c : cases) {
        EXPECT_EQ(docdb_testing::sqlite3_cli(path, std::string("SELECT group_concat(name || ' ' || type, ', ') FROM "
                                                               "pragma_table_info('") +
                                                       c.table + "')"),
                  c.fields)
            << c.table;
        const dao::TableDef t = db->tables().find(c.table);
        std::string indexes;
        // Builds the same text as the expected list: name, fields, then the word unique if it
        // applies, with a comma between indexes. FormNames gives "FormNameIDX +FormName,
        // TableNameIDX +TableName".
        for (const dao::IndexDef& index : t.indexes)
            indexes += (indexes.empty() ? "" : ", ") + index.name + " " + index.fields_text() +
                       (index.unique ? " unique" : "");
        EXPECT_EQ(indexes, c.indexes) << c.table;
        // The look-ups start out empty, so a new FORMS.MDB assigns no form to any class, layer or
        // feature.
        EXPECT_EQ(t.record_count(), 0) << c.table;
    }
    db->close();
}

TEST_F(MdbgenTemplates, TheComponentRecordIsOneEmptyTableKeyedByName) {
    const std::string path = TREVAST_MODULE::TrevastDir + "COMPNTS.MDB";
    // Made here by the test, and not taken from the fixture; the checks that follow read the file
    // just written.
    MDBGEN::MakeComponentsDatabase(path);
    EXPECT_EQ(mdbgenTables(path), "Components");
    // Date is declared as DATETIME and checked as BIT, so the database layer reads them back as a
    // date and a yes/no value and not as text or a number. The spelling of checked, in lower case,
    // is part of the comparison.
    EXPECT_EQ(docdb_testing::sqlite3_cli(path, "SELECT group_concat(name || ' ' || type, ', ') FROM "
                                               "pragma_table_info('Components')"),
              "ModuleName TEXT(100), ModulePath TEXT(255), Version TEXT(50), Date DATETIME, COMType TEXT(50), "
              "COMInfo TEXT(255), checked BIT");
    auto db = dao::Engine::instance().open(path, {.read_only = true});
    const dao::TableDef components = db->tables().find("Components");
    EXPECT_EQ(components.record_count(), 0);
    ASSERT_EQ(components.indexes.size(), 1u);
    EXPECT_EQ(components.indexes[0].name, "ModuleNameIDX");
    EXPECT_EQ(components.indexes[0].fields_text(), "+ModuleName");
    // Unique on the name alone: a module has one row, so recording another version of it means
    // changing that row and not adding a second.
    EXPECT_TRUE(components.indexes[0].unique);
    db->close();
}

}  // namespace
