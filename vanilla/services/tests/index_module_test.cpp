/*
 * Runs CreateIndexIfMissing against small databases made on the spot, each holding a Links table
 * with two rows. The field list and the index name go in as variables because the call can rewrite
 * both, so the tests judge it by those two, by its result, by the message boxes the fixture
 * recorded and by the indexes of the table. A case that gets as far as the warning queues the
 * answer before the call. Where the outcome has to last, the database is closed and opened again,
 * so that the check reads the file and not the open object.
 */
#include "vanilla/services/INDEX_MODULE.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/dao/dao.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace dao = platform::dao;
using IndexModuleTest = vanilla_testing::AppTest;

const char* const kWarning = "About to create index.";

// An outside attribute table: DGN_FILENAME, RB_PRMRY, RB_SCNDRY, with two rows that share
// their file name.
std::string MakeAttributeDatabase(const std::string& name, const char* indexName = nullptr,
                                  const char* indexFields = nullptr) {
    // HomeDir is joined to the name as it stands, so it must already end in a separator.
    const std::string path = TREVAST_MODULE::HomeDir + name;
    std::shared_ptr<dao::Database> db = dao::Engine::instance().create(path);
    dao::TableDef table("Links");
    table.add_field("DGN_FILENAME", dao::FieldType::Text, 64);
    table.add_field("RB_PRMRY", dao::FieldType::Long);
    table.add_field("RB_SCNDRY", dao::FieldType::Long);
    // The fields are read only when a name is given, so a caller that passes indexName has to pass
    // indexFields too.
    if (indexName) table.add_index(dao::IndexDef::make(indexName, indexFields));
    db->tables().append(table);
    // The two rows are equal in DGN_FILENAME but differ in the pair of numbers, (1, 2) against (3,
    // 4). A unique index can therefore be built over the numbers and not over the file name.
    db->execute("INSERT INTO Links VALUES ('a.dgn', 1, 2)");
    db->execute("INSERT INTO Links VALUES ('a.dgn', 3, 4)");
    // Closed before the path is handed out, so that each test opens the file itself, with flags of
    // its own if it needs them.
    db->close();
    return path;
}

std::string IndexFields(dao::Database& db, const std::string& indexName) {
    for (const dao::IndexDef& index : db.tables().find("Links").indexes)
        if (index.name == indexName) return index.fields_text();
    // A text instead of an empty string, so that a failed comparison says that the index is
    // absent.
    return "(none)";
}

TEST_F(IndexModuleTest, TheFieldListTakesTheAscendingMarkOnEveryFieldUnlessItHasOne) {
    struct Case {
        const char* given;
        const char* normalised;
    };
    const Case cases[] = {
        {"RB_PRMRY;RB_SCNDRY", "+RB_PRMRY;+RB_SCNDRY"},
        {"A;B;C", "+A;+B;+C"},
        {"DGN_FILENAME", "+DGN_FILENAME"},
        {"+RB_PRMRY;+RB_SCNDRY", "+RB_PRMRY;+RB_SCNDRY"},
        // Only the first field is looked at.
        {"+RB_PRMRY;RB_SCNDRY", "+RB_PRMRY;RB_SCNDRY"},
    };
    auto db = dao::Engine::instance().open(MakeAttributeDatabase("norm.mdb"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // Fresh copies for each case: the call changes its arguments, and the literal in the table
        // is still needed for the comparison.
        std::string fields = c.given;
        std::string name = "NewIDX";
        // A table that is missing: the routine fails before any message, the list normalised.
        EXPECT_FALSE(INDEX_MODULE::CreateIndexIfMissing(*db, "NoSuchTable", fields, name, false));
        EXPECT_EQ(fields, c.normalised);
        EXPECT_EQ(name, "NewIDX");
    }
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(IndexModuleTest, AnIndexOnTheSameFieldsIsUsedUnderItsOwnNameWithoutAMessage) {
    // The stored index is called X while the call asks for DgnIDX, so only the fields can make the
    // match.
    auto db = dao::Engine::instance().open(MakeAttributeDatabase("found.mdb", "X", "DGN_FILENAME"));
    std::string fields = "DGN_FILENAME";
    std::string name = "DgnIDX";
    EXPECT_TRUE(INDEX_MODULE::CreateIndexIfMissing(*db, "Links", fields, name, false));
    // The name comes back as that of the index found. A caller has to go on with the variable,
    // since no index called DgnIDX exists here.
    EXPECT_EQ(name, "X");
    EXPECT_EQ(db->tables().find("Links").indexes.size(), 1u);
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(IndexModuleTest, OtherOrderOrOtherCaseOfTheFieldsMakesANewIndexAfterTheWarning) {
    struct Case {
        const char* fields;
        const char* stored;
    };
    const Case cases[] = {
        {"RB_SCNDRY;RB_PRMRY", "+RB_SCNDRY;+RB_PRMRY"},
        // Compared case-sensitively, so a second index is built; the engine names the fields
        // as the table does.
        {"rb_prmry;rb_scndry", "+RB_PRMRY;+RB_SCNDRY"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // The counter gives each case a file of its own, order0.mdb and order1.mdb, so the index
        // built by the first case cannot be found by the second.
        const std::string path = MakeAttributeDatabase("order" + std::to_string(n++) + ".mdb", "RbIDX", "RB_PRMRY;RB_SCNDRY");
        auto db = dao::Engine::instance().open(path);
        std::string fields = c.fields;
        std::string name = "NewIDX";
        // The answer has to be queued before the call, because the box comes up while the call
        // runs. That pending() is 0 afterwards shows the box was really met.
        boxes().expect(1, kWarning);
        EXPECT_TRUE(INDEX_MODULE::CreateIndexIfMissing(*db, "Links", fields, name, false));
        EXPECT_EQ(boxes().pending(), 0u);
        ASSERT_FALSE(boxes().boxes().empty());
        EXPECT_EQ(boxes().boxes().back().style(), 48u);
        EXPECT_NE(boxes().boxes().back().text.find("This could take some time."), std::string::npos);
        EXPECT_EQ(name, "NewIDX");
        db->close();
        // Built and kept in the file.
        auto again = dao::Engine::instance().open(path);
        EXPECT_EQ(IndexFields(*again, "NewIDX"), c.stored);
        EXPECT_EQ(IndexFields(*again, "RbIDX"), "+RB_PRMRY;+RB_SCNDRY");
    }
}

TEST_F(IndexModuleTest, ATableWithoutIndexesGetsOneUniqueWhenAsked) {
    const std::string path = MakeAttributeDatabase("none.mdb");
    auto db = dao::Engine::instance().open(path);
    std::string fields = "RB_PRMRY;RB_SCNDRY";
    std::string name = "RbIDX";
    boxes().expect(1, kWarning);
    EXPECT_TRUE(INDEX_MODULE::CreateIndexIfMissing(*db, "Links", fields, name, true));
    const dao::TableDef table = db->tables().find("Links");
    ASSERT_EQ(table.indexes.size(), 1u);
    EXPECT_TRUE(table.indexes[0].unique);
    // The file name is new, but the pair (1, 2) is already in the first row, so the insert breaks
    // the unique index. This shows that the engine enforces the flag and does not merely store it.
    EXPECT_THROW(db->execute("INSERT INTO Links VALUES ('b.dgn', 1, 2)"), platform::vb::VbError);
}

TEST_F(IndexModuleTest, DatabaseFailuresAnswerFalseAndLeaveTheTableAsItWas) {
    struct Case {
        const char* name;
        const char* fields;
        const char* indexName;
        bool unique;
        bool readOnly;
    };
    // Each case gets past the search for an equal index and fails in the build. In the first,
    // RB_PRMRY alone is not the stored +DGN_FILENAME;+RB_PRMRY, so a build is tried and meets the
    // name DgnIDX already in use. In the second, DGN_FILENAME is only the start of the stored
    // list, and both rows hold 'a.dgn'.
    const Case cases[] = {
        {"name used by another index", "RB_PRMRY", "DgnIDX", false, false},
        {"unique over duplicates", "DGN_FILENAME", "NewIDX", true, false},
        {"read-only database", "RB_PRMRY", "NewIDX", false, true},
        {"a field the table lacks", "NOSUCHFIELD", "NewIDX", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakeAttributeDatabase("fail" + std::to_string(n++) + ".mdb", "DgnIDX", "DGN_FILENAME;RB_PRMRY");
        dao::OpenFlags flags;
        // Set for this opening only; the table, its index and its rows were written before.
        flags.read_only = c.readOnly;
        auto db = dao::Engine::instance().open(path, flags);
        std::string fields = c.fields;
        std::string name = c.indexName;
        boxes().expect(1, kWarning);
        EXPECT_FALSE(INDEX_MODULE::CreateIndexIfMissing(*db, "Links", fields, name, c.unique));
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(name, c.indexName);
        db->close();
        // Opened again without the read-only flag in every case. One index with its old fields
        // means that the failed build left nothing half done.
        auto again = dao::Engine::instance().open(path);
        EXPECT_EQ(again->tables().find("Links").indexes.size(), 1u);
        EXPECT_EQ(IndexFields(*again, "DgnIDX"), "+DGN_FILENAME;+RB_PRMRY");
    }
}

}  // namespace
