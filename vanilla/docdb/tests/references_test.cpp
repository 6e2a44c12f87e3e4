// The tables of other databases that point at features, kept in step with the map: rows of a
// removed area or a destroyed feature deleted, a renumbered feature's rewritten, and the
// feature's own row moved or renumbered.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace dao = platform::dao;
using vanilla_testing::raisedError;

// A referring table: its database (a file of the state folder), its name and key fields.
struct ReferringTable {
    std::string database, table, areaField, featureField;
};

class References : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        OpenNewDocumentTables();
    }
    static std::string State(const std::string& name) { return TREVAST_MODULE::StatePath + name + ".MDB"; }
    // A referring database with one table keyed by the two fields (and a note), holding rows
    // "area,feature" each with the note "n<area>.<feature>".
    static void MakeReferring(const ReferringTable& r, const std::vector<std::pair<int, int>>& rows,
                              const std::string& file = {}) {
        const std::string path = file.empty() ? State(r.database) : file;
        auto db = std::filesystem::exists(path) ? dao::Engine::instance().open(path) : dao::Engine::instance().create(path);
        dao::TableDef t(r.table);
        t.add_field(r.areaField, dao::FieldType::Long).add_field(r.featureField, dao::FieldType::Long);
        t.add_field("Note", dao::FieldType::Text, 20);
        db->tables().append(t);
        for (const auto& [area, feature] : rows)
            db->execute("INSERT INTO " + dao::quote_name(r.table) + " VALUES (" + std::to_string(area) + ", " +
                        std::to_string(feature) + ", 'n" + std::to_string(area) + "." + std::to_string(feature) + "')");
        db->close();
    }
    // FeatureReferences made to hold these rows, in this order (the template's two tree rows go).
    static void SetReferences(const std::vector<ReferringTable>& rows) {
        dao::Database& config = *DBMGR_MODULE::ConfigDB;
        config.execute("DELETE FROM FeatureReferences");
        auto table = config.open_recordset("FeatureReferences");
        for (const ReferringTable& r : rows) {
            table->add_new();
            (*table)["Database"].set_value(platform::com::Variant::from_utf8(r.database));
            (*table)["Table"].set_value(platform::com::Variant::from_utf8(r.table));
            (*table)["AreaField"].set_value(platform::com::Variant::from_utf8(r.areaField));
            (*table)["FeatureField"].set_value(platform::com::Variant::from_utf8(r.featureField));
            table->update();
        }
        table->close();
    }
    // The rows of a referring table as "area,feature" in key order, read by sqlite3.
    static std::string Rows(const ReferringTable& r, const std::string& file = {}) {
        const auto q = [](const std::string& name) { return "\"" + name + "\""; };
        return docdb_testing::sqlite3_cli(file.empty() ? State(r.database) : file,
                                          "SELECT ifnull(group_concat(k, ' '), '') FROM (SELECT " + q(r.areaField) +
                                              " || ',' || " + q(r.featureField) + " AS k FROM " + q(r.table) +
                                              " ORDER BY 1)");
    }
    static std::string Cli(const std::string& sql) { return docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, sql); }
    static void Exec(const std::string& sql) { DBMGR_MODULE::TrevastDB->execute(sql); }
    // A feature table of the older layout (with ParentID) or of the newer one.
    static void AddAreaTable(std::int32_t area, bool withParent) {
        dao::TableDef t(AREAS_MODULE::AreaTableName(area));
        t.add_field("FeatureID", dao::FieldType::Long).add_field("LayerID", dao::FieldType::Long);
        t.add_field("StateFlags", dao::FieldType::Integer);
        if (withParent) t.add_field("ParentID", dao::FieldType::Long);
        t.add_index(dao::IndexDef::make("FeatureIDIDX", "FeatureID", true, true));
        DBMGR_MODULE::TrevastDB->tables().append(t);
    }
    static std::string FeatureRows(std::int32_t area) {
        const bool parent = DBMGR_MODULE::TrevastDB->tables().find(AREAS_MODULE::AreaTableName(area)).fields.size() > 3;
        return Cli("SELECT ifnull(group_concat(r, ' '), '') FROM (SELECT FeatureID || ':' || LayerID || ':' || "
                   "StateFlags" +
                   std::string(parent ? " || ':' || ifnull(ParentID, 'null')" : "") + " AS r FROM " +
                   AREAS_MODULE::AreaTableName(area) + " ORDER BY FeatureID)");
    }
    static void Renumber(std::int32_t oldArea, std::int32_t oldID, std::int32_t newArea, std::int32_t newID) {
        DBMGR_MODULE::RenumberFeature(oldArea, oldID, newArea, newID);
    }

    const ReferringTable assets{"Assets", "Register", "AID", "FID"};
    // Names that need quoting as identifiers.
    const ReferringTable jobs{"Jobs", "Job List", "Area Id", "Feature]No"};
};

TEST_F(References, DeletionsRemoveTheRowsOfTheAreaOrOfTheFeature) {
    MakeReferring(assets, {{1, 10}, {1, 11}, {2, 10}, {2, 20}});
    MakeReferring(jobs, {{1, 10}, {2, 20}, {3, 10}});
    SetReferences({assets, jobs});
    DBMGR_MODULE::DeleteFeatureReferences(1, 10);
    EXPECT_EQ(Rows(assets), "1,11 2,10 2,20");
    EXPECT_EQ(Rows(jobs), "2,20 3,10");
    DBMGR_MODULE::DeleteAreaReferences(2);
    EXPECT_EQ(Rows(assets), "1,11");
    EXPECT_EQ(Rows(jobs), "3,10");
    // Only the named columns decide: the note of a row is never read.
    EXPECT_EQ(docdb_testing::sqlite3_cli(State("Assets"), "SELECT Note FROM Register"), "n1.11");
}

TEST_F(References, TheTemplatesRowsKeepTheCompoundTreeInStep) {
    // The document's own registration: ObjectTree by member and by parent.
    Exec("INSERT INTO ObjectTree VALUES (1, 10, 1, -1)");
    Exec("INSERT INTO ObjectTree VALUES (1, 11, 1, -1)");
    Exec("INSERT INTO ObjectTree VALUES (1, -1, 2, -5)");
    Exec("INSERT INTO ObjectTree VALUES (2, 20, 2, -5)");
    const auto tree = [] {
        return Cli("SELECT group_concat(r, ' ') FROM (SELECT AreaID || ',' || FeatureID || '>' || ParentAreaID || ',' || "
                   "ParentID AS r FROM ObjectTree ORDER BY AreaID, FeatureID)");
    };
    Exec("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags) VALUES (10, 1, 0)");
    Renumber(1, 10, 1, 15);
    EXPECT_EQ(tree(), "1,-1>2,-5 1,11>1,-1 1,15>1,-1 2,20>2,-5");
    DBMGR_MODULE::DeleteFeatureReferences(1, -1);  // a destroyed object: its row and its children's
    EXPECT_EQ(tree(), "2,20>2,-5");
    std::int32_t area = 0, id = 0;
    EXPECT_FALSE(COMPOUND_MODULE::FeatureParent(1, 15, area, id)) << "the open tree sees the change";
}

TEST_F(References, RowsAreWalkedInOrderAndADatabaseIsReopenedAtEachChange) {
    const ReferringTable other{"Assets", "Other", "A", "F"};
    MakeReferring(assets, {{1, 10}, {1, 11}});
    MakeReferring(other, {{1, 10}});
    MakeReferring(jobs, {{1, 10}});
    // Assets, Assets, Jobs, Assets: the third change goes back to a database already used.
    SetReferences({assets, other, jobs, {"Assets", "Register", "AID", "FID"}});
    const int open = dao::Engine::instance().workspace().database_count();
    Renumber(1, 10, 1, 12);  // no own row: only the references change
    EXPECT_EQ(Rows(assets), "1,11 1,12");
    EXPECT_EQ(Rows(other), "1,12");
    EXPECT_EQ(Rows(jobs), "1,12");
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), open) << "every referring database closed again";
}

TEST_F(References, AFailingRowEndsTheWalkWithTheRowsBeforeItChanged) {
    MakeReferring(assets, {{1, 10}});
    MakeReferring(jobs, {{1, 10}});
    // An outside folder holds a database of the same name: a name reaching there is no file.
    std::filesystem::create_directories(TREVAST_MODULE::HomeDir + "outside");
    const std::string outside = TREVAST_MODULE::HomeDir + "outside/Assets.MDB";
    MakeReferring(assets, {{1, 10}}, outside);
    struct Case {
        const char* what;
        ReferringTable failing;
        std::int32_t error;
    } cases[] = {
        {"no such file", {"Missing", "Register", "AID", "FID"}, dao::err::FileNotFound},
        {"a folder above", {"../outside/Assets", "Register", "AID", "FID"}, dao::err::FileNotFound},
        {"another folder", {"..\\outside\\Assets", "Register", "AID", "FID"}, dao::err::FileNotFound},
        {"an absolute path", {TREVAST_MODULE::HomeDir + "outside/Assets", "Register", "AID", "FID"},
         dao::err::FileNotFound},
        {"no such table", {"Jobs", "Nothing", "AID", "FID"}, dao::err::NoInputTable},
        {"no such field", {"Jobs", "Job List", "AID", "FID"}, dao::err::TooFewParameters},
        // A field name is a name, never a piece of the statement.
        {"a name that is SQL", {"Jobs", "Job List", "[Area Id] = [Area Id] OR 1", "FID"}, dao::err::TooFewParameters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto db = dao::Engine::instance().open(State("Assets"));
            db->execute("DELETE FROM Register");
            db->execute("INSERT INTO Register VALUES (1, 10, 'again')");
            db->close();
        }
        SetReferences({assets, c.failing, jobs});
        EXPECT_EQ(raisedError([] { DBMGR_MODULE::DeleteFeatureReferences(1, 10); }), c.error);
        EXPECT_EQ(Rows(assets), "") << "the row before the failure was handled";
        EXPECT_EQ(Rows(jobs), "1,10") << "the row after it was not";
        EXPECT_EQ(Rows(assets, outside), "1,10");
    }
}

TEST_F(References, WithinAnAreaTheWholeRowIsRenumbered) {
    MakeReferring(assets, {{1, 10}, {1, 11}, {2, 10}});
    SetReferences({assets});
    Exec("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags, ParentID) VALUES (10, 3, 6, -1)");
    Exec("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags, ParentID) VALUES (11, 4, 0, 2147483647)");
    Renumber(1, 10, 1, 15);
    EXPECT_EQ(FeatureRows(1), "11:4:0:2147483647 15:3:6:-1");
    EXPECT_EQ(Rows(assets), "1,11 1,15 2,10");
    EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 0);
}

TEST_F(References, MovingToAnotherAreaKeepsOnlyTheLayerAndTheFlags) {
    MakeReferring(assets, {{1, 10}, {1, 11}});
    SetReferences({assets});
    AddAreaTable(2, true);   // the older layout
    AddAreaTable(3, false);  // as new areas are made
    Exec("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags, ParentID) VALUES (10, 3, 6, -1)");
    Exec("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags, ParentID) VALUES (11, 4, 2, -1)");
    INIFILE_MODULE::SetINIFileString("Debug", "DebugLevel", "2");
    Renumber(1, 10, 2, 40);
    Renumber(1, 11, 3, 41);
    EXPECT_EQ(FeatureRows(1), "");
    EXPECT_EQ(FeatureRows(2), "40:3:6:2147483647") << "detached from the parent of the older layout";
    EXPECT_EQ(FeatureRows(3), "41:4:2");
    EXPECT_EQ(Rows(assets), "2,40 3,41");
    // Each move is one database transaction.
    std::ifstream trace(TREVAST_MODULE::HomeDir + "TRANS.TXT", std::ios::binary);
    std::stringstream text;
    text << trace.rdbuf();
    EXPECT_EQ(text.str(),
              "\"BeginTrans in DBMGR1::RenumberFeature;TransactionLevel = 1\"\r\n"
              "\"CommitTrans in DBMGR2::RenumberFeature;TransactionLevel = 0\"\r\n"
              "\"BeginTrans in DBMGR1::RenumberFeature;TransactionLevel = 1\"\r\n"
              "\"CommitTrans in DBMGR2::RenumberFeature;TransactionLevel = 0\"\r\n");
}

TEST_F(References, AMoveThatCannotBeMadeLeavesBothTablesAsTheyWere) {
    MakeReferring(assets, {{1, 10}});
    SetReferences({assets});
    AddAreaTable(2, false);
    // The old row is missing: nothing to move, the references still follow the feature.
    Exec("INSERT INTO Area0x00000002 (FeatureID, LayerID, StateFlags) VALUES (40, 5, 0)");
    Renumber(1, 10, 2, 41);
    EXPECT_EQ(FeatureRows(1), "");
    EXPECT_EQ(FeatureRows(2), "40:5:0");
    EXPECT_EQ(Rows(assets), "2,41");
    EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 0);
    // The new id is taken: the move is rolled back and the error reaches the caller.
    Exec("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags) VALUES (11, 3, 6)");
    EXPECT_EQ(raisedError([] { Renumber(1, 11, 2, 40); }), dao::err::DuplicateKey);
    EXPECT_EQ(FeatureRows(1), "11:3:6:2147483647");
    EXPECT_EQ(FeatureRows(2), "40:5:0");
    EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 0);
    EXPECT_EQ(dao::Engine::instance().workspace().depth(), 0);
}

TEST_F(References, AnEmptyListChangesNothingOutsideTheDocument) {
    MakeReferring(assets, {{1, 10}});
    SetReferences({});
    Exec("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags) VALUES (10, 3, 6)");
    Renumber(1, 10, 1, 12);
    EXPECT_EQ(FeatureRows(1), "12:3:6:2147483647");
    DBMGR_MODULE::DeleteAreaReferences(1);
    DBMGR_MODULE::DeleteFeatureReferences(1, 12);
    EXPECT_EQ(Rows(assets), "1,10");
    EXPECT_EQ(FeatureRows(1), "12:3:6:2147483647") << "the deletions leave the feature rows to their callers";
}

}  // namespace
