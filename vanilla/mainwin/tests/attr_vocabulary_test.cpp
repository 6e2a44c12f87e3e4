// The attribute records the map control hands the main window while the engine imports, and
// the rulebase feature code of a DGN link: the real window over a new engine document, an
// area imported from a real NTF file, and a real external attribute database; the rows are
// read back with sqlite3.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/shapefile/DGNINFO_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/areas_testing.h"
#include "vanilla/startup/tests/ntf_testing.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
namespace dg = DGNINFO_MODULE;
using com::Variant;

// Stands in the feature argument of a layers record that belongs to no feature; it is the largest
// 32-bit signed value, far from the ids the symbols get.
constexpr std::int32_t kNoFeature = 0x7FFFFFFF;

// Drives the window's attribute handler directly, without an engine import, and reads the result
// from the database files. Two layers with codes 601 and 602 are there from the start; the forms
// and external databases are made only by the tests that call their helpers, and what those leave
// in static variables is cleared in TearDown.
class AttrVocabulary : public areas_testing::ProgramWindowTest {
protected:
    // The base must run first, since main_, the engine source and TrevastDB are used right after
    // it.
    void SetUp() override {
        ProgramWindowTest::SetUp();
        m::SetActiveViewForm(main_);
        IMPORT_MODULE::ImpSource = vb::CStr(Source().get("SourceName"));
        ReadyToImport();
        // The rows go in by SQL and their ids are looked up by name afterwards, so no test depends
        // on which LayerID a layer was given.
        for (const char* layer : {"INSERT INTO Layers (Name, Code) VALUES ('Roads', 601)",
                                  "INSERT INTO Layers (Name, Code) VALUES ('Rails', 602)"})
            DBMGR_MODULE::TrevastDB->execute(layer);
        roads = LAYERS_MODULE::GetLayerByName("Roads");
        rails = LAYERS_MODULE::GetLayerByName("Rails");
    }
    // These variables outlive the fixture, so a link, a log flag or a last rulebase hit left here
    // would reach the next test. The external and forms databases are let go before the base takes
    // the window and document down.
    void TearDown() override {
        dg::CloseExtAttrDB();
        dg::Link = {};
        dg::TagSets.clear();
        m::CreateFrammeLayers = 0;
        m::LogTagsets = 0;
        frmTrevast::LastRBFSC = -1;
        frmTrevast::LastRBTable.clear();
        FORMMGR_MODULE::FormsDB.reset();
        IMPORT_MODULE::ImpSource = "Default";
        ProgramWindowTest::TearDown();
    }
    frmTrevast& W() { return *main_; }
    // Joins tokens as one record's text, with the separator between them and none at the ends: two
    // tokens give one separator, an empty list gives "". An empty first token adds no separator
    // either, because the test is on the text so far.
    static std::string Fields(const std::vector<std::string>& tokens) {
        std::string out;
        for (const std::string& token : tokens) out += (out.empty() ? "" : m::Separator) + token;
        return out;
    }
    // The handler gets named copies of the name and text, while featureID is the caller's own
    // variable: a record that carries a FeatureID changes it, and tests read it afterwards.
    void Record(const std::string& name, const std::string& fields, std::int32_t& featureID) {
        std::string attName = name, text = fields;
        W().tvxView_AttrRecord(attName, text, featureID);
    }
    // A symbol in area 1 on the layer; its id. The area's table is left open, as the
    // engine's import leaves it.
    std::int32_t Symbol(std::int32_t layer, double x) {
        const com::Late feature = host_testing::NewSymbol(Document(), 0, x, 100);
        EXPECT_TRUE(feature);
        const std::int32_t id = vb::CLng(feature.get("ID"));
        // Sets the starting state by hand: the wanted layer and flags of 0, so that a later change
        // of either one shows. The table's name is the area's number in eight hexadecimal digits.
        DBMGR_MODULE::WorkDB->execute("UPDATE Area0x00000001 SET LayerID = " + std::to_string(layer) +
                                      ", StateFlags = 0 WHERE FeatureID = " + std::to_string(id));
        std::int32_t one = 1;
        AREAS_MODULE::OpenAreaTable(one);
        return id;
    }
    static std::string Sql(const std::string& path, const std::string& query) {
        // The command line tool ends its output with a line break, which is cut here so that
        // results compare with plain text. Breaks between several rows stay, and a query without
        // rows gives "".
        std::string out = docdb_testing::sqlite3_cli(path, query);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
    // "id:layer:flags" of area 1's rows, in id order.
    static std::string Rows() {
        // The inner query sorts before the rows are joined, so two calls give the same text unless
        // a row changed. Two symbols on layer 5 would read "1:5:0 2:5:0".
        return Sql(DBMGR_MODULE::TrevastPath,
                   "SELECT group_concat(r, ' ') FROM (SELECT FeatureID || ':' || LayerID || ':' || "
                   "StateFlags AS r FROM Area0x00000001 ORDER BY FeatureID)");
    }
    // An area imported from an NTF file of that name; its id.
    std::int32_t Imported(const std::string& file) {
        const std::string path = m::HomeDir + file;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when the import reads it.
        std::ofstream(path, std::ios::binary) << ntf_testing::NtfText("SHEET", 0, 0, 1);
        EXPECT_EQ(IMPORT_MODULE::ImportFile(path, false, true), 0);
        // LoadedArea is a module variable, so it is read straight after the import it belongs to.
        return IMPORT_MODULE::LoadedArea;
    }
    // An external attribute database: the DGN file table (one file, primary key 7), three
    // rulebase tables and a tag set's table, opened with [DGN] naming the rulebase tables.
    void ExternalDatabase(const std::string& dgnFile, int rulebaseTables = 3) {
        extPath = m::HomeDir + "LINKS.MDB";
        // An open database is closed before its file is removed and written anew.
        dg::CloseExtAttrDB();
        std::filesystem::remove(extPath);
        {
            const auto db = dao::Engine::instance().create(extPath);
            dao::TableDef files("DgnFiles");
            files.add_field("DGN_FILENAME", dao::FieldType::Text, 128).add_field("RB_PRMRY", dao::FieldType::Long);
            files.add_index(dao::IndexDef::make("DgnFileNameIDX", "DGN_FILENAME"));
            db->tables().append(files);
            db->execute("INSERT INTO DgnFiles (DGN_FILENAME, RB_PRMRY) VALUES ('" + dgnFile + "', 7)");
            for (const char* name : {"RB1", "RB2", "RB3"}) {
                dao::TableDef rb(name);
                rb.add_field("RB_PRMRY", dao::FieldType::Long)
                    .add_field("RB_SCNDRY", dao::FieldType::Long)
                    .add_field("RB_FSC", dao::FieldType::Long);
                rb.add_index(dao::IndexDef::make("RBpri_secIDX", "RB_PRMRY;RB_SCNDRY"));
                db->tables().append(rb);
            }
            // Link 55 of file 7 lies in the second and third tables; link 55 of file 8 in the
            // first.
            db->execute("INSERT INTO RB1 (RB_PRMRY, RB_SCNDRY, RB_FSC) VALUES (8, 55, 1001)");
            // The three codes differ so that the answer tells its source: 2002 can only be RB2's
            // row, 1001 would mean the primary key was not compared, and 3003 that the search went
            // past the first hit.
            db->execute("INSERT INTO RB2 (RB_PRMRY, RB_SCNDRY, RB_FSC) VALUES (7, 55, 2002)");
            db->execute("INSERT INTO RB3 (RB_PRMRY, RB_SCNDRY, RB_FSC) VALUES (7, 55, 3003)");
            // TagA and Size2 are the column names left of "Tag A" and "Size #2" once everything
            // but letters and digits is dropped.
            dao::TableDef valves("Valves");
            valves.add_field("FeatureID", dao::FieldType::Long)
                .add_field("AreaID", dao::FieldType::Long)
                .add_field("TagA", dao::FieldType::Text, 50)
                .add_field("Size2", dao::FieldType::Text, 50);
            db->tables().append(valves);
            db->close();
        }
        // Only the count follows the argument; all three names are written regardless. With a
        // count of 0 the tables are therefore still named and present, and the count alone must
        // stop the search.
        INIFILE_MODULE::SetINIFileString("DGN", "RulebaseTables", std::to_string(rulebaseTables));
        for (int i = 1; i <= 3; ++i)
            INIFILE_MODULE::SetINIFileString("DGN", "RulebaseTable" + std::to_string(i), "RB" + std::to_string(i));
        ASSERT_TRUE(dg::OpenExtAttrDB(extPath));
    }
    // A forms database with the PerLayer and PerFeature tables, open as the document's.
    void FormsDatabase() {
        formsPath = DBMGR_MODULE::DocDBPath + "FORMS2.MDB";
        const auto db = dao::Engine::instance().create(formsPath);
        dao::TableDef perLayer("PerLayer");
        perLayer.add_field("layerName", dao::FieldType::Text, 64).add_field("FormName", dao::FieldType::Text, 64);
        perLayer.add_index(dao::IndexDef::make("LayerNameIDX", "layerName"));
        db->tables().append(perLayer);
        dao::TableDef perFeature("PerFeature");
        perFeature.add_field("AreaID", dao::FieldType::Long)
            .add_field("FeatureID", dao::FieldType::Long)
            .add_field("FormName", dao::FieldType::Text, 64);
        perFeature.add_index(dao::IndexDef::make("FeatureUIDIDX", "AreaID;FeatureID", true));
        db->tables().append(perFeature);
        // FormsDB keeps the database open after this helper returns, until TearDown resets it.
        FORMMGR_MODULE::FormsDB = db;
    }
    // Read in binary mode so that line ends come back as they are on disk, which the log's "\r\n"
    // check needs. A file that can't be opened gives "".
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::int32_t roads = 0, rails = 0;
    std::string extPath, formsPath;
};

TEST_F(AttrVocabulary, FreeEndsWritesTheNumberOnlyOnTheFeaturesRow) {
    const std::int32_t a = Symbol(roads, 100), b = Symbol(roads, 200);
    const std::string before = Rows();
    struct Case {
        const char* fields;
        std::int32_t feature;
        // Whether the number is expected on the feature's row; if not, the whole table must read
        // as before, not just one row.
        bool changes;
    } cases[] = {{"", a, false}, {"5", 999999, false}, {"5", a, true}, {"12", b, true}};
    // An empty text and an id without a row come first and must change nothing; then 5 goes to the
    // first symbol and 12 to the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        std::int32_t id = c.feature;
        const std::string was = Rows();
        Record("Free-Ends", c.fields, id);
        if (!c.changes) {
            EXPECT_EQ(Rows(), was);
        } else {
            EXPECT_EQ(Sql(DBMGR_MODULE::TrevastPath,
                          "SELECT StateFlags FROM Area0x00000001 WHERE FeatureID = " + std::to_string(c.feature)),
                      c.fields);
        }
    }
    EXPECT_NE(Rows(), before);
}

TEST_F(AttrVocabulary, NtfRecordsHandTheFourCharactersOfTheFeatureCodeToTheLayer) {
    const std::int32_t id = Symbol(roads, 100);
    // The cases run in order on one feature, which starts on Roads. The first moves it to Rails by
    // the 0602 after the key; in the second, nine letters precede 0601, so it goes back to Roads;
    // the third returns it to Rails, and the last three must leave it there.
    struct Case {
        const char* fields;
        std::int32_t layer;
    } cases[] = {
        {"SOME TEXT FEAT_CODE=0602 MORE", rails},
        // Without the key: the characters from the tenth on.
        {"ABCDEFGHI0601REST", roads},
        {"ABCDEFGHI0602", rails},
        // No layer has the code, or it is no number: the feature stays where it is.
        {"FEAT_CODE=9999", rails},
        {"FEAT_CODE=AB", rails},
        {"SHORT", rails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        std::int32_t featureID = id;
        Record("NTF", c.fields, featureID);
        EXPECT_EQ(Sql(DBMGR_MODULE::TrevastPath,
                      "SELECT LayerID FROM Area0x00000001 WHERE FeatureID = " + std::to_string(id)),
                  std::to_string(c.layer));
    }
}

TEST_F(AttrVocabulary, LayersRecordsDefineLayersAndMapElementsOnlyWhenFrammeLayersAreMade) {
    std::int32_t none = kNoFeature;
    // The record name in small letters works like the capitals used below.
    Record("layers", Fields({"Name=Canals", "Code=603"}), none);
    EXPECT_EQ(Sql(DBMGR_MODULE::TrevastPath, "SELECT Code FROM Layers WHERE Name = 'Canals'"), "603");

    const std::int32_t id = Symbol(roads, 100);
    const auto layerOf = [&] {
        // Joined to Layers so that the test compares a layer's name and not its id.
        return Sql(DBMGR_MODULE::TrevastPath,
                   "SELECT Layers.Name FROM Area0x00000001 JOIN Layers ON Layers.LayerID = Area0x00000001.LayerID "
                   "WHERE FeatureID = " + std::to_string(id));
    };
    std::int32_t featureID = id;
    // With the flag at 0 an unknown layer is neither made nor assigned, but a known one such as
    // Canals, defined above, still takes the feature.
    m::CreateFrammeLayers = 0;
    Record("LAYERS", Fields({"Name=Pipes", "Code=604"}), featureID);
    EXPECT_EQ(layerOf(), "Roads");
    EXPECT_EQ(Sql(DBMGR_MODULE::TrevastPath, "SELECT COUNT(*) FROM Layers WHERE Name = 'Pipes'"), "0");
    Record("LAYERS", Fields({"Name=Canals"}), featureID);
    EXPECT_EQ(layerOf(), "Canals");

    // With the flag at 1 the same Pipes record that did nothing before makes the layer and then
    // moves the feature to it.
    m::CreateFrammeLayers = 1;
    Record("LAYERS", Fields({"Name=Pipes", "Code=604"}), featureID);
    EXPECT_EQ(layerOf(), "Pipes");
    EXPECT_EQ(Sql(DBMGR_MODULE::TrevastPath, "SELECT Code FROM Layers WHERE Name = 'Pipes'"), "604");
    // A layer that is there keeps its row.
    Record("LAYERS", Fields({"Name=Roads", "Code=604"}), featureID);
    EXPECT_EQ(layerOf(), "Roads");
    // One row for each name: the Roads record, though it brought another code, added no second
    // Roads.
    EXPECT_EQ(Sql(DBMGR_MODULE::TrevastPath, "SELECT COUNT(*) FROM Layers WHERE Name IN ('Roads', 'Pipes')"), "2");
}

TEST_F(AttrVocabulary, LinkageRecordsTakeTheirFeatureAndTagSetsAreLoggedWhenAsked) {
    std::int32_t featureID = 1;
    Record("DGN_LINKAGE", Fields({"MSLink=4", "FeatureID=42", "UserData=x"}), featureID);
    EXPECT_EQ(featureID, 42);
    // A record name the handler doesn't know leaves the id at 42, although its text has a
    // FeatureID.
    Record("UNKNOWN", Fields({"FeatureID=43"}), featureID);
    EXPECT_EQ(featureID, 42);

    const std::string set = Fields({"TagSetID=3", "TagSetName=Valves", "Tag=Size"});
    Record("DGN_TAGSET", set, featureID);
    EXPECT_TRUE(dg::TagSets.empty());
    EXPECT_FALSE(std::filesystem::exists(m::HomeDir + "TAGSET.LOG"));
    m::LogTagsets = 1;
    Record("DGN_TAGSET", set, featureID);
    // The list keeps the text as it came, separators included, while the log line has "; " in
    // their place and ends in a carriage return and line feed.
    EXPECT_EQ(dg::TagSets, std::vector<std::string>{set});
    EXPECT_EQ(Bytes(m::HomeDir + "TAGSET.LOG"), "TagSetID=3; TagSetName=Valves; Tag=Size\r\n");
}

TEST_F(AttrVocabulary, ATagRecordFillsTheFieldsNamedByLettersAndDigitsAndSkipsWhatFails) {
    const std::int32_t area = Imported("SHEET.NTF");
    FormsDatabase();
    ExternalDatabase("SHEET");
    std::int32_t featureID = 1;
    // Val-ves! becomes Valves, and the two tags find TagA and Size2. Missing has no column, so
    // that value alone is passed over and the row is still stored.
    Record("DGN_TAGRECORD",
           Fields({"FeatureID=12", "TagSetID=3", "TagSetName=Val-ves!", "Tag A=open", "Size #2=40", "Missing=1"}),
           featureID);
    EXPECT_EQ(featureID, 12);
    EXPECT_EQ(Sql(extPath, "SELECT FeatureID || ':' || AreaID || ':' || TagA || ':' || Size2 FROM Valves"),
              "12:" + std::to_string(area) + ":open:40");
    // The tag set's table becomes the feature's form.
    EXPECT_EQ(Sql(formsPath, "SELECT AreaID || ':' || FeatureID || ':' || FormName FROM PerFeature"),
              std::to_string(area) + ":12:Valves");
    // A tag set that has no table stores nothing and goes on.
    Record("DGN_TAGRECORD", Fields({"FeatureID=13", "TagSetName=Hydrants", "Tag=1"}), featureID);
    // The id is taken from the text even though the tag set's table isn't found.
    EXPECT_EQ(featureID, 13);
    EXPECT_EQ(Sql(extPath, "SELECT COUNT(*) FROM Valves"), "1");
}

TEST_F(AttrVocabulary, ATagSetNamingALinkTableIsRefusedAndTheTableStaysAsItWas) {
    Imported("SHEET.NTF");
    FormsDatabase();
    ExternalDatabase("SHEET");
    // Closed while the file is copied for comparison, so that the bytes are those of a database at
    // rest, then opened again for the records.
    dg::CloseExtAttrDB();
    const std::string before = Bytes(extPath);
    const std::string files = Sql(extPath, "SELECT * FROM DgnFiles");
    ASSERT_TRUE(dg::OpenExtAttrDB(extPath));
    // The spellings reduce to DgnFiles, RB2 or RB3 once signs and case are set aside, so a plain
    // comparison of the name as given would not catch them all.
    for (const char* name : {"DgnFiles", "dgn_files", "Dgn Files", "RB2", "rb-3"}) {
        SCOPED_TRACE(name);
        std::int32_t featureID = 1;
        // The fields are real columns of the link tables, so a record let through would leave a
        // trace in the rows.
        Record("DGN_TAGRECORD",
               Fields({"FeatureID=12", std::string("TagSetName=") + name, "DGN_FILENAME=evil.dgn", "RB_PRMRY=7",
                       "RB_SCNDRY=55", "RB_FSC=9"}),
               featureID);
    }
    dg::CloseExtAttrDB();
    EXPECT_EQ(Sql(extPath, "SELECT * FROM DgnFiles"), files);
    // Two counts of 1 written side by side, not the number eleven.
    EXPECT_EQ(Sql(extPath, "SELECT COUNT(*) FROM RB2") + Sql(extPath, "SELECT COUNT(*) FROM RB3"), "11");
    EXPECT_EQ(Bytes(extPath), before);
    EXPECT_EQ(Sql(formsPath, "SELECT COUNT(*) FROM PerFeature"), "0");
}

TEST_F(AttrVocabulary, FindRBFSCTakesTheFirstRulebaseTableThatHasTheLink) {
    const std::int32_t area = Imported("SHEET.NTF");
    ExternalDatabase("SHEET");
    struct Case {
        std::int32_t link, area, fsc;
        const char* table;
    } cases[] = {
        // The area's file (the engine keeps an imported file's name without its extension;
        // the file table's seek is blind to the case the lookup gives its last three
        // characters), and link 55 in the second and third tables.
        {55, area, 2002, "RB2"},
        {56, area, -1, "RB2"},
        {55, 424242, -1, "RB2"},
    };
    // The first case is the only hit. The two misses, an unknown link and an unknown area, give -1
    // but leave the remembered table and code alone, so RB2 and 2002 still stand after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Starts at 0 so that a -1 must have been written by the call.
        std::int32_t fsc = 0;
        W().FindRB_FSC(c.link, c.area, fsc);
        EXPECT_EQ(fsc, c.fsc);
        EXPECT_EQ(frmTrevast::LastRBTable, c.table);
    }
    EXPECT_EQ(frmTrevast::LastRBFSC, 2002);
}

TEST_F(AttrVocabulary, FindRBFSCAnswersMinusOneWithoutTablesAFileRowOrADatabase) {
    const std::int32_t area = Imported("SHEET.NTF");
    std::int32_t fsc = 0;
    // No external database has been opened yet in this test.
    W().FindRB_FSC(55, area, fsc);
    EXPECT_EQ(fsc, -1);
    ExternalDatabase("SHEET", 0);
    EXPECT_EQ(dg::RulebaseTableCount(), 0);
    fsc = 0;
    W().FindRB_FSC(55, area, fsc);
    EXPECT_EQ(fsc, -1);
    // The tables are configured again, but the file table only knows OTHER, so the area's file has
    // no primary key to search with.
    ExternalDatabase("OTHER");
    fsc = 0;
    W().FindRB_FSC(55, area, fsc);
    EXPECT_EQ(fsc, -1);
    // A configured table that is not there is a database error: -1, nothing shown.
    ExternalDatabase("SHEET");
    INIFILE_MODULE::SetINIFileString("DGN", "RulebaseTable1", "Gone");
    // Opened again after the setting changed, so that the search runs with the missing table
    // first; RB2, which has the link, must not be reached.
    ASSERT_TRUE(dg::OpenExtAttrDB(extPath));
    fsc = 0;
    W().FindRB_FSC(55, area, fsc);
    EXPECT_EQ(fsc, -1);
    EXPECT_EQ(frmTrevast::LastRBTable, "");
}

TEST_F(AttrVocabulary, AFrammeLinkageMakesTheLayerOfItsCodeWithItsFormRow) {
    const std::int32_t area = Imported("SHEET.NTF");
    FormsDatabase();
    ExternalDatabase("SHEET");
    std::int32_t featureID = 1;
    // Traced: the area's file SHEET has primary key 7, and 7 with secondary 55 is found in RB2
    // with code 2002, which becomes the name of both the layer and its form.
    Record("FRAMME_LINKAGE",
           Fields({"FeatureID=9", "AreaID=" + std::to_string(area), "RB_Secondary=55", "Other=1"}), featureID);
    EXPECT_EQ(featureID, 9);
    EXPECT_EQ(W().FrammeAreaID, area);
    EXPECT_EQ(Sql(DBMGR_MODULE::TrevastPath, "SELECT COUNT(*) FROM Layers WHERE Name = '2002'"), "1");
    EXPECT_EQ(Sql(formsPath,
                  "SELECT layerName || ':' || FormName FROM PerLayer"), "2002:2002");
    // The same code again makes nothing more.
    Record("FRAMME_LINKAGE", Fields({"FeatureID=10", "AreaID=" + std::to_string(area), "RB_Secondary=55"}),
           featureID);
    EXPECT_EQ(Sql(DBMGR_MODULE::TrevastPath, "SELECT COUNT(*) FROM Layers WHERE Name = '2002'"), "1");
    EXPECT_EQ(Sql(formsPath, "SELECT COUNT(*) FROM PerLayer"), "1");
}

}  // namespace
