/*
 * Runs the layer routines on real database files and reads the stored rows back through the
 * sqlite3 program, so a fault in the database layer cannot confirm itself. The routines share
 * program-wide state: the open databases, the system layer ids, the current layer and the override
 * stack. The fixture therefore starts each test from fresh tables, fills the Layers table and then
 * looks up the ids. Words broadcast to forms are caught by a small recording form, and message
 * boxes are announced before the call that raises them.
 */
#include "vanilla/docdb/LAYERS_MODULE.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/themes/SCHEMES_MODULE.h"

namespace {

namespace dao = platform::dao;
using platform::com::Variant;

// What the sqlite3 program prints for the query on the document database (rows by newline,
// columns by "|"), read independently of the database layer.
std::string layersSql(const std::string& sql) { return docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, sql); }

// A loaded form that records every word written into its Signal box.
class LayersSignalForm : public platform::forms::Form {
public:
    // The form is loaded as soon as it is declared, so a test declares it after its own
    // preparation to keep earlier broadcasts out of the record. The name can be given so that two
    // of these forms can be loaded side by side.
    explicit LayersSignalForm(const char* name = "frmLayersSignal") : Form(name, platform::forms::ThisModule()) {
        Load();
    }
    // CurrentMainForm is a plain global pointer. It is cleared here if it points at this form, as
    // it would otherwise dangle once the test's local form is gone; another form's registration is
    // left alone.
    ~LayersSignalForm() override {
        if (TREVAST_MODULE::CurrentMainForm == this) TREVAST_MODULE::CurrentMainForm = nullptr;
    }
    // Words in the order they arrived. Tests compare the whole list, so an extra, missing or
    // swapped broadcast fails them.
    std::vector<std::string> words;

protected:
    void Signal_Change() override {
        const std::string word = Signal().Text();
        // Clearing the box below can raise this event again with an empty text; that second call
        // ends here and records nothing.
        if (word.empty()) return;
        words.push_back(word);
        Signal().setText("");  // the same word may come again
    }
};

using Words = std::vector<std::string>;

// A new document with the nine system layers (ids and codes 1 to 9) and its system layers
// found, as opening a document leaves it.
class LayersTest : public docdb_testing::DocDbTest {
protected:
    // The base set-up comes first because it makes the template databases that the document's
    // tables are copied from.
    void SetUp() override {
        DocDbTest::SetUp();
        // Stored layers get their reference properties on the map document.
        WithMapDocument();
        freshDocument();
    }
    // The standard databases copied afresh and opened, the layer set-up not run.
    void freshTables() {
        // Tests also call this in mid-test with tables open, so they are closed before new ones
        // are opened. When there is nothing to close, resumeNext lets the set-up carry on past an
        // error.
        platform::vb::resumeNext([] { DBMGR_MODULE::CloseDocumentTables(); });
        ResetState();
        TREVAST_MODULE::CurrentMainForm = nullptr;
        using namespace LAYERS_MODULE;
        // The ids are globals that outlive a document. At 0, the value for a layer that was not
        // found, they cannot let a test pass on ids left by the document before.
        for (std::int32_t* id : {&ConstructionsLayerID, &DeletionsLayerID, &StationsLayerID, &BackSightsLayerID,
                                 &RastersLayerID, &AnnotationsLayerID, &CameraImageLayerID, &ReferenceLinesLayerID,
                                 &LasersLayerID})
            *id = 0;
        OpenNewDocumentTables();
    }
    // The order matters: InitLayersTable puts in the nine rows, and FindSystemLayers then looks
    // them up by name. The other way round the look-up would meet an empty table and leave the ids
    // at 0.
    void freshDocument() {
        freshTables();
        LAYERS_MODULE::InitLayersTable();
        LAYERS_MODULE::FindSystemLayers();
    }
    static void exec(const std::string& sql) { DBMGR_MODULE::TrevastDB->execute(sql); }
    // Schemes, their tables and the LayerConfig rows are kept in the configuration database, as
    // are the groups a new document copies, so preparing them needs this and not exec.
    static void execConfig(const std::string& sql) { DBMGR_MODULE::ConfigDB->execute(sql); }
    // Builds a layer definition by joining the tokens with the byte 1, none before the first:
    // {"NAME=Roads,10", "CODE=100,1"} becomes NAME=Roads,10, the byte, then CODE=100,1.
    static std::string def(std::initializer_list<const char*> tokens) {
        std::string out;
        for (const char* t : tokens) out += (out.empty() ? "" : "\x01") + std::string(t);
        return out;
    }
};

// True is stored as -1, which is why each system layer's mark reads -1 and not 1.
TEST_F(LayersTest, NewDocumentGetsTheSystemLayersAndTheirIds) {
    EXPECT_EQ(layersSql("SELECT group_concat(LayerID || ':' || Name || ':' || SystemLayer, ',') FROM Layers"),
              "1:Constructions:-1,2:Deletions:-1,3:Stations:-1,4:BackSights:-1,5:Rasters:-1,6:Annotations:-1,"
              "7:Camera Image:-1,8:Reference Lines:-1,9:Lasers:-1");
    using namespace LAYERS_MODULE;
    // Listed in the order of the rows above, so that position i must hold id i + 1.
    const std::int32_t ids[] = {ConstructionsLayerID, DeletionsLayerID,     StationsLayerID,
                                BackSightsLayerID,    RastersLayerID,       AnnotationsLayerID,
                                CameraImageLayerID,   ReferenceLinesLayerID, LasersLayerID};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ids[i], i + 1);
    EXPECT_EQ(GetCurrentLayer(), 1);

    // A missing system layer is 0; the names are looked up exactly as spelt.
    exec("UPDATE Layers SET Name = 'Laser' WHERE LayerID = 9");
    // The second look-up must also clear what it no longer finds: the row is now called Laser, so
    // LasersLayerID drops from 9 to 0, while the other names are found again.
    FindSystemLayers();
    EXPECT_EQ(LasersLayerID, 0);
    EXPECT_EQ(CameraImageLayerID, 7);
}

// The number in the name counts up while the code counts down. Ten rows give Layer 11 with code
// 32756 and then Layer 12 with 32755; a table of nine rows would start at Layer 10 and 32757.
TEST_F(LayersTest, DefaultLayersCountOnFromTheTableAndStoreTheDefaults) {
    exec("INSERT INTO Layers (Name, Code) VALUES ('Extra', 500)");  // ten rows
    LayersSignalForm form;
    const std::int32_t first = LAYERS_MODULE::CreateLayer();
    const std::int32_t second = LAYERS_MODULE::CreateLayer();
    EXPECT_EQ(second, first + 1);
    // One RefreshLayers for each layer created, with no NewCurrentLayer: creating a layer does not
    // make it the current one.
    EXPECT_EQ(form.words, (Words{"RefreshLayers", "RefreshLayers"}));
    // The new row is left current for its reference property.
    EXPECT_EQ(platform::vb::CLng((*DBMGR_MODULE::LayersTable)["LayerID"].value()), second);
    // The ids come from the database, so the query starts at the first one returned. The two rows
    // may differ in name and code only; the other columns show the stored defaults, with -1 for
    // True and 0 for False.
    EXPECT_EQ(layersSql("SELECT Name, Code, Visible, Selectable, Hitable, Locked, SnapRequired, Enquirable, Color, "
                        "FillBackcolor, FillForecolor, OutlineStyle, FillStyle, LineThickness, Export, MinVisScale, "
                        "MaxVisScale, Style, Priority, Pseudo, SystemLayer FROM Layers WHERE LayerID >= " +
                        std::to_string(first) + " ORDER BY LayerID"),
              "Layer 11|32756|-1|-1|-1|0|0|-1|0|-16777216|-16777216|0|15|0|-1|0|0|0|128|0|0\n"
              "Layer 12|32755|-1|-1|-1|0|0|-1|0|-16777216|-16777216|0|15|0|-1|0|0|0|128|0|0");
    // The counters live on for the program, whatever the table holds now.
    exec("DELETE FROM Layers WHERE LayerID > 9");
    // Nine rows are left, so a fresh count would give Layer 10 with 32757. The counters carry on
    // from Layer 12 instead and give Layer 13 with 32754.
    LAYERS_MODULE::CreateLayer();
    EXPECT_EQ(layersSql("SELECT Name || ':' || Code FROM Layers WHERE LayerID > 9"), "Layer 13:32754");
}

TEST_F(LayersTest, CheckNewLayerIdWarnsBeyondSixteenBits) {
    // The database numbers new rows on from the highest id, so this row brings the next two layers
    // to 65534, the last id without a warning, and 65535, the first with one.
    exec("INSERT INTO Layers (LayerID, Name, Code) VALUES (65533, 'High', 600)");
    EXPECT_EQ(LAYERS_MODULE::CreateLayer(), 65534);
    EXPECT_TRUE(boxes().boxes().empty());
    boxes().expect(1, "beyond the upper bound of integer values");
    EXPECT_EQ(LAYERS_MODULE::CreateLayer(), 65535);  // stored and used in any case
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].style(), 48u);
    // The announced box was used up, so the warning came from the second call and was not merely
    // allowed for.
    EXPECT_EQ(boxes().pending(), 0u);
}

// The code is looked up first. A known code is merged into its row if reimport is allowed and
// ignored if not; a new code, or none, is added only if the name is new too. NoChkDupLayer skips
// these checks and adds the row regardless.
TEST_F(LayersTest, LayerDefinitionsAddMergeOrAreIgnored) {
    // One definition with the two program flags it is read under. The flags are globals, so each
    // case sets both, even where they are off.
    struct Case {
        const char* what;
        std::string definition;
        bool noCheck;
        std::int16_t allowReimport;
        const char* rowsAfter;  // the rows above the system layers and row 1, after the call
    };
    // Row 1 is listed along with the new rows because the merging cases write to it; a case that
    // should be ignored must leave it exactly as it was.
    const std::string row1 = "SELECT group_concat(LayerID || ':' || Name || ':' || Code || ':' || Color || ':' || "
                             "OutlineStyle || ':' || FillStyle || ':' || Priority || ':' || SystemLayer, ',') FROM "
                             "Layers WHERE LayerID = 1 OR LayerID > 9";
    // The first new row gets id 10, after the nine system layers. LineStyle=35 is split into two
    // fields: 35 is 2 * 16 + 3, stored as OutlineStyle 3 and FillStyle 2. A definition without a
    // code gets the generated one, 32757 with nine rows in the table. A trailing colon is dropped
    // from the name, so a colon alone counts as an empty name and the definition is ignored.
    // LayerID and SystemLayer tokens have no effect, in whatever letter case they are written.
    const Case cases[] = {
        {"new code and name, colon dropped", def({"NAME=Roads:,10", "CODE=100,1", "Color=255,4"}), false, 0,
         "1:Constructions:1:0:0:15:128:-1,10:Roads:100:255:0:15:128:0"},
        {"known code, no reimport", def({"NAME=Other,10", "CODE=1,1", "Color=255,4"}), false, 0,
         "1:Constructions:1:0:0:15:128:-1"},
        {"known code, reimport merges", def({"NAME=Builds,10", "CODE=1,1", "Color=255,4"}), false, 1,
         "1:Builds:1:255:0:15:128:-1"},
        {"new code, known name", def({"NAME=Deletions,10", "CODE=200,1"}), false, 0, "1:Constructions:1:0:0:15:128:-1"},
        {"no code, known name", def({"NAME=Stations,10"}), false, 0, "1:Constructions:1:0:0:15:128:-1"},
        {"no code, new name", def({"NAME=Fences,10"}), false, 0,
         "1:Constructions:1:0:0:15:128:-1,10:Fences:32757:0:0:15:128:0"},
        {"duplicate check off", def({"NAME=Deletions,10", "CODE=2,1"}), true, 0,
         "1:Constructions:1:0:0:15:128:-1,10:Deletions:2:0:0:15:128:0"},
        {"packed line style", def({"NAME=Styled,10", "CODE=300,1", "LineStyle=35,2"}), false, 0,
         "1:Constructions:1:0:0:15:128:-1,10:Styled:300:0:3:2:128:0"},
        {"no name", def({"CODE=400,1", "Color=5,4"}), false, 0, "1:Constructions:1:0:0:15:128:-1"},
        {"empty name", def({"NAME=,10", "CODE=400,1"}), false, 0, "1:Constructions:1:0:0:15:128:-1"},
        {"a colon alone", def({"NAME=:,10", "CODE=400,1"}), false, 0, "1:Constructions:1:0:0:15:128:-1"},
        {"id and system mark stay the database's",
         def({"NAME=Sneaky,10", "CODE=500,1", "LayerID=3,4", "SystemLayer=True,1", "layerid=4,4"}), false, 0,
         "1:Constructions:1:0:0:15:128:-1,10:Sneaky:500:0:0:15:128:0"},
        {"a merge keeps the system mark", def({"NAME=Constructions,10", "CODE=1,1", "SystemLayer=False,1"}), false, 1,
         "1:Constructions:1:0:0:15:128:-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each case brings the next id back to 10. Without it Fences would get
        // 11, because Roads from the first case would still hold 10.
        freshDocument();
        TREVAST_MODULE::NoChkDupLayer = c.noCheck;
        TREVAST_MODULE::AllowReimportLayerInfo = c.allowReimport;
        // The parameter is a non-const reference and the case is const, so a copy is passed.
        // Comparing it afterwards shows that taking the definition apart does not use up the
        // caller's text.
        std::string definition = c.definition;
        LAYERS_MODULE::AddToLayersTable(definition);
        EXPECT_EQ(definition, c.definition);
        EXPECT_EQ(layersSql(row1), c.rowsAfter);
        EXPECT_TRUE(boxes().boxes().empty());
    }
}

// AddToLayersTable leaves the shared LayersTable recordset on the row it stored, as CreateLayer
// does. A caller can go on with the new row without searching for it, and would work on a wrong
// row if this changed.
TEST_F(LayersTest, AStoredDefinitionIsLeftCurrent) {
    std::string definition = def({"NAME=Roads,10", "CODE=100,1"});
    LAYERS_MODULE::AddToLayersTable(definition);
    EXPECT_EQ(platform::vb::CStr((*DBMGR_MODULE::LayersTable)["Name"].value()), "Roads");
}

TEST_F(LayersTest, ALongNameIsCutToTheFieldOnlyWhenWrittenName) {
    const std::string longName(60, 'x');
    boxes().expect(1, "Layer Name '" + longName + "' is too long - max langth is 50 characters, truncating");
    // The literal is broken after \x01 because a hex escape takes in all hex digits that follow,
    // and the C of CODE is one of them.
    std::string definition = "Name=" + longName + ",10\x01" "CODE=600,1";
    LAYERS_MODULE::AddToLayersTable(definition);
    EXPECT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].style(), 48u);
    EXPECT_EQ(layersSql("SELECT Name FROM Layers WHERE Code = 600"), std::string(50, 'x'));

    // Any other spelling is stored as given: the database refuses it and nothing is stored.
    std::string upper = "NAME=" + longName + ",10\x01" "CODE=601,1";
    // Written as try and catch because the error's number is checked as well as its type;
    // ADD_FAILURE marks the run in which nothing was thrown.
    try {
        LAYERS_MODULE::AddToLayersTable(upper);
        ADD_FAILURE() << "no error";
    } catch (const platform::vb::VbError& e) {
        EXPECT_EQ(e.number(), 3163);
    }
    EXPECT_EQ(layersSql("SELECT count(*) FROM Layers WHERE Code = 601"), "0");
    // Still the one box from the first definition: the length check did not see the name written
    // with NAME, so the error came without a message.
    EXPECT_EQ(boxes().boxes().size(), 1u);
}

// Needs no database, so it does without the fixture. Quotes that already stand in pairs are
// doubled as well (a''b becomes a''''b), so a text must be quoted exactly once on its way into an
// SQL string.
TEST(LayersQuoteSQL, DoublesEverySingleQuote) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"Roads", "Roads"}, {"O'Brien", "O''Brien"}, {"a''b", "a''''b"}, {"'", "''"}, {"'x'", "''x''"}};
    for (const auto& [text, quoted] : cases) EXPECT_EQ(LAYERS_MODULE::QuoteSQL(text), quoted) << text;
}

TEST_F(LayersTest, LookUpsAnswerEmptyForMissingLayers) {
    using namespace LAYERS_MODULE;
    exec("UPDATE Layers SET Locked = True, Hitable = False WHERE LayerID = 4");
    // This row exists but holds Null in both fields. The look-ups must turn that into 0 and an
    // empty name, the same answers as for a layer that is not there.
    exec("INSERT INTO Layers (Name, Code) VALUES (Null, Null)");  // id 10
    std::int32_t missing = 999, four = 4, one = 1;
    EXPECT_EQ(GetLayerByName("Rasters"), 5);
    EXPECT_EQ(GetLayerByName("No such layer"), 0);
    // Longer than the 50 characters the Name field holds: the look-up answers 0 like any unknown
    // name, without an error or a message.
    EXPECT_EQ(GetLayerByName(std::string(80, 'y')), 0);
    EXPECT_EQ(GetLayerCode(3), 3);
    EXPECT_EQ(GetLayerCode(999), 0);
    EXPECT_EQ(GetLayerCode(10), 0);
    EXPECT_EQ(GetLayerName(7), "Camera Image");
    EXPECT_EQ(GetLayerName(999), "");
    EXPECT_EQ(GetLayerName(10), "");
    // The lock is answered as a number, -1 or 0, and not as a bool. A missing layer counts as not
    // locked but also as not hitable, so neither answer alone tells whether the layer exists.
    EXPECT_EQ(LayerIsLocked(four), -1);
    EXPECT_EQ(LayerIsLocked(one), 0);
    EXPECT_EQ(LayerIsLocked(missing), 0);
    EXPECT_FALSE(LayerIsHitable(four));
    EXPECT_TRUE(LayerIsHitable(one));
    EXPECT_FALSE(LayerIsHitable(missing));
    EXPECT_TRUE(CodeInUse(9));
    EXPECT_FALSE(CodeInUse(777));
}

// An import adds its layers inside one transaction: what it added counts before the commit.
TEST_F(LayersTest, LayersAddedInAnOpenTransactionCountAndAreInUse) {
    TREVAST_MODULE::ObBeginTrans("test");
    exec("INSERT INTO Layers (Name, Code) VALUES ('Roads', 100)");  // the tenth row
    EXPECT_TRUE(LAYERS_MODULE::CodeInUse(100));
    // Ten rows are seen, the uncommitted one included, which gives Layer 11 and code 32756.
    // Counting committed rows alone would give Layer 10 and 32757.
    LAYERS_MODULE::CreateLayer();
    EXPECT_EQ(LAYERS_MODULE::GetLayerName(11), "Layer 11");
    EXPECT_EQ(LAYERS_MODULE::GetLayerCode(11), 32756);
    // Closes the transaction opened above, so that none stays open when the fixture goes on to the
    // next test.
    TREVAST_MODULE::ObCommitTrans("test");
}

TEST_F(LayersTest, RenameLayerTrimsAndRenamesInEverySchemeAsPassed) {
    // A scheme is a row in LayerSchemes plus a table of its own named "LayerScheme: " and the
    // scheme's name. Both are needed here, since renaming goes through the schemes listed; the
    // colon and space are why the SQL puts the table name in brackets.
    dao::TableDef scheme("LayerScheme: Day");
    scheme.add_field("Name", dao::FieldType::Text, 50);
    DBMGR_MODULE::ConfigDB->tables().append(scheme);
    execConfig("INSERT INTO LayerSchemes (Name, IsCurrent, IsDefault) VALUES ('Day', True, True)");
    execConfig("INSERT INTO [LayerScheme: Day] (Name) VALUES ('Rasters')");
    LayersSignalForm form;
    std::int32_t id = 5;
    LAYERS_MODULE::RenameLayer(id, "  Images ");
    EXPECT_EQ(LAYERS_MODULE::GetLayerName(5), "Images");
    EXPECT_EQ(form.words, Words{"RefreshLayers"});
    auto rows = DBMGR_MODULE::ConfigDB->open_recordset("SELECT Name FROM [LayerScheme: Day]",
                                                      dao::Database::Kind::Snapshot, dao::Database::None);
    ASSERT_FALSE(rows->eof());
    // The document's row was trimmed to Images, while the scheme's row takes the text just as it
    // was passed, with its spaces.
    EXPECT_EQ(platform::vb::CStr((*rows)["Name"].value()), "  Images ");
    rows->close();

    // An unknown id changes nothing: no row is added and no second RefreshLayers is sent.
    std::int32_t missing = 999;
    LAYERS_MODULE::RenameLayer(missing, "Ghost");
    EXPECT_EQ(form.words.size(), 1u);
    EXPECT_EQ(layersSql("SELECT count(*) FROM Layers WHERE Name = 'Ghost'"), "0");
}

// The document's schemes replace the start-up database's: its rows and its scheme tables, an
// old scheme's table dropped, each scheme's rows copied with its table.
TEST_F(LayersTest, TheColourSchemesGoToTheStartupDatabaseInPlaceOfItsOwn) {
    const std::string startup = DBMGR_MODULE::StartupConfigPath;
    const auto cli = [&](const std::string& sql) { return docdb_testing::sqlite3_cli(startup, sql); };
    // The old scheme is written by the sqlite3 program straight into the start-up file, so it is
    // there independently of the configuration database that is open.
    cli("CREATE TABLE [LayerScheme: Old] (Name TEXT); INSERT INTO LayerSchemes (Name, IsCurrent, IsDefault) "
        "VALUES ('Old', 1, 1)");
    ASSERT_EQ(cli("SELECT Name FROM LayerSchemes"), "Old");
    // The quote in Night's tests the SQL the save builds: it has to survive both as a value in
    // LayerSchemes and as part of a table name.
    for (const char* name : {"Day", "Night's"}) {
        dao::TableDef scheme(std::string("LayerScheme: ") + name);
        scheme.add_field("Name", dao::FieldType::Text, 50);
        DBMGR_MODULE::ConfigDB->tables().append(scheme);
    }
    execConfig("INSERT INTO LayerSchemes (Name, IsCurrent, IsDefault) VALUES ('Day', True, True)");
    execConfig("INSERT INTO LayerSchemes (Name, IsCurrent, IsDefault) VALUES ('Night''s', False, False)");
    execConfig("INSERT INTO [LayerScheme: Day] (Name) VALUES ('Rasters')");
    execConfig("INSERT INTO [LayerScheme: Night's] (Name) VALUES ('Roads')");
    SCHEMES_MODULE::SaveColourSchemesToStartupDB();
    EXPECT_EQ(cli("SELECT group_concat(Name, ',') FROM (SELECT Name FROM LayerSchemes ORDER BY Name)"), "Day,Night's");
    // Clearing the rows of LayerSchemes is not enough; the old scheme's own table has to go too,
    // or it would be left without an entry.
    EXPECT_EQ(cli("SELECT count(*) FROM sqlite_master WHERE name = 'LayerScheme: Old'"), "0");
    EXPECT_EQ(cli("SELECT Name FROM [LayerScheme: Day]"), "Rasters");
    EXPECT_EQ(cli("SELECT Name FROM [LayerScheme: Night's]"), "Roads");
    // A second save finds its own tables there and replaces them.
    execConfig("UPDATE [LayerScheme: Day] SET Name = 'Images'");
    // The tables from the first save are in the way now. They must be dropped before they are made
    // again, and the changed row shows that the contents were copied afresh.
    SCHEMES_MODULE::SaveColourSchemesToStartupDB();
    EXPECT_EQ(cli("SELECT Name FROM [LayerScheme: Day]"), "Images");
}

TEST_F(LayersTest, RenameLayerGroupTrimsWithoutBroadcast) {
    exec("INSERT INTO LayerGroups (Name, Pseudo) VALUES ('Utilities', False)");
    // The database chose the group's id, so it is read back; adding 100 to it below gives an id
    // that no group has.
    const std::int32_t groupId = std::stoi(layersSql("SELECT ID FROM LayerGroups WHERE Name = 'Utilities'"));
    LayersSignalForm form;
    std::int32_t id = groupId;
    LAYERS_MODULE::RenameLayerGroup(id, " Services  ");
    std::int32_t missing = groupId + 100;
    LAYERS_MODULE::RenameLayerGroup(missing, "Ghost");
    EXPECT_EQ(layersSql("SELECT group_concat(Name, ',') FROM LayerGroups"), "Services");
    EXPECT_TRUE(form.words.empty());
}

TEST_F(LayersTest, InitLayersTableResetsTheSchemeOnlyForANewDocument) {
    // A restored document brings its own layers, so InitLayersTable copies nothing and leaves the
    // current scheme alone. For a new one it copies layers, groups and members, and makes the
    // default scheme the current one.
    for (const bool restoring : {false, true}) {
        SCOPED_TRACE(restoring ? "restoring" : "new");
        // Uses freshTables and not freshDocument, because InitLayersTable is the call under test
        // and must meet an empty Layers table.
        freshTables();
        // The two flags are crossed on purpose: Day is the default and Night the current one, so
        // the name read back tells whether the reset took place.
        execConfig("INSERT INTO LayerSchemes (Name, IsCurrent, IsDefault) VALUES ('Day', False, True)");
        execConfig("INSERT INTO LayerSchemes (Name, IsCurrent, IsDefault) VALUES ('Night', True, False)");
        execConfig("INSERT INTO LayerGroups (ID, Name, Pseudo) VALUES (4, 'Survey', False)");
        execConfig("INSERT INTO LayerGroupMembers (GroupID, LayerID) VALUES (4, 3)");
        TREVAST_MODULE::DocumentRestoring = restoring;
        LAYERS_MODULE::ConstructionsLayerID = 3;  // the previous document's
        LayersSignalForm form;
        LAYERS_MODULE::InitLayersTable();
        EXPECT_EQ(layersSql("SELECT count(*) FROM Layers"), restoring ? "0" : "9");
        EXPECT_EQ(layersSql("SELECT group_concat(g.ID || ':' || g.Name || ':' || m.LayerID) FROM LayerGroups g "
                            "JOIN LayerGroupMembers m ON m.GroupID = g.ID"),
                  restoring ? "" : "4:Survey:3");
        auto current = DBMGR_MODULE::ConfigDB->open_recordset("SELECT Name FROM LayerSchemes WHERE IsCurrent",
                                                             dao::Database::Kind::Snapshot, dao::Database::None);
        EXPECT_EQ(platform::vb::CStr((*current)["Name"].value()), restoring ? "Night" : "Day");
        current->close();
        EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 0);
        // InitLayersTable takes ConstructionsLayerID as it stands and does not look it up, so the
        // planted 3 becomes the current layer even though Constructions has id 1 in the new table.
        EXPECT_EQ(LAYERS_MODULE::CurrentLayerID, 3);
        EXPECT_EQ(form.words, Words{"NewCurrentLayer"});
    }
}

TEST_F(LayersTest, AFailedInitLayersTableRollsBackBeforeTheCallerSeesTheError) {
    freshTables();
    execConfig("INSERT INTO LayerSchemes (Name, IsCurrent, IsDefault) VALUES ('Night', True, False)");
    // The last copy fails, after the scheme reset and the layer and group copies.
    DBMGR_MODULE::ConfigDB->tables().remove("LayerGroupMembers");
    EXPECT_THROW(LAYERS_MODULE::InitLayersTable(), platform::vb::VbError);
    // Two counts are checked: the program's own transaction level and the depth in the database
    // workspace. If either stayed above 0, later work would run inside a transaction that nobody
    // closes.
    EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 0);
    EXPECT_EQ(dao::Engine::instance().workspace().depth(), 0);
    // The scheme reset made before the failure is undone with the rest.
    auto current = DBMGR_MODULE::ConfigDB->open_recordset("SELECT Name FROM LayerSchemes WHERE IsCurrent",
                                                         dao::Database::Kind::Snapshot, dao::Database::None);
    // Night is not the default, so a reset that was not undone would leave no current scheme and
    // nothing to read here.
    ASSERT_FALSE(current->eof());
    EXPECT_EQ(platform::vb::CStr((*current)["Name"].value()), "Night");
    current->close();
    EXPECT_EQ(layersSql("SELECT count(*) FROM Layers"), "0");
}

TEST_F(LayersTest, SetDefaultLayerSkipsDeletionsAndTheCurrentLayer) {
    struct Case {
        std::int32_t id;
        std::int32_t currentAfter;
        bool broadcast;
    };
    // Layer 2, Deletions, is refused, and choosing the current layer again does nothing. The id is
    // not looked up in the table: 999 and 0 are taken over and broadcast like a real layer.
    const Case cases[] = {{2, 1, false}, {1, 1, false}, {5, 5, true}, {999, 999, true}, {0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Set directly and before the form exists, so that each case starts from layer 1 whatever
        // the last one left behind.
        LAYERS_MODULE::CurrentLayerID = 1;
        LayersSignalForm form;
        std::int32_t id = c.id;
        LAYERS_MODULE::SetDefaultLayer(id);
        EXPECT_EQ(LAYERS_MODULE::GetCurrentLayer(), c.currentAfter);
        EXPECT_EQ(form.words, c.broadcast ? Words{"NewCurrentLayer"} : Words{});
    }
}

TEST_F(LayersTest, OverridesNestAndRestoreInOrderWithoutBroadcasts) {
    using namespace LAYERS_MODULE;
    LayersSignalForm form;
    CurrentLayerID = 1;
    std::int32_t four = 4, five = 5;
    // Each override puts the layer it replaces on the stack: 1 is stored as 4 comes in, then 4 as
    // 5 comes in. The restores take them back in reverse, first 4 and then 1.
    OverrideDefaultLayer(four);
    OverrideDefaultLayer(five);
    EXPECT_EQ(CurrentLayerID, 5);
    RestoreDefaultLayer();
    EXPECT_EQ(CurrentLayerID, 4);
    RestoreDefaultLayer();
    EXPECT_EQ(CurrentLayerID, 1);
    EXPECT_EQ(OverrideDepth, 0);
    RestoreDefaultLayer();  // an empty stack
    EXPECT_EQ(CurrentLayerID, 1);
    EXPECT_EQ(OverrideDepth, 0);
    EXPECT_TRUE(form.words.empty());
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(LayersTest, DeepOverridesWarnFromThe21stAndStillMatchTheirRestores) {
    using namespace LAYERS_MODULE;
    // A value that none of the overrides uses, so only a complete unwinding can bring it back.
    CurrentLayerID = 1000;
    for (std::int32_t i = 1; i <= 20; ++i) OverrideDefaultLayer(i);
    EXPECT_TRUE(boxes().boxes().empty());
    // The warning does not refuse the override: the layer still changes and its predecessor is
    // still stored. If calls past the 20th were dropped, their restores would take entries that
    // belong to outer callers.
    for (std::int32_t i = 21; i <= 24; ++i) {
        boxes().expect(1, "Error - override layer nesting too deep");
        OverrideDefaultLayer(i);
        EXPECT_EQ(CurrentLayerID, i);
    }
    EXPECT_EQ(boxes().boxes().size(), 4u);
    EXPECT_EQ(boxes().boxes()[0].style(), 48u);
    // Layer 24 is current, so the first restore must give 23 and the last one, with i at 0, the
    // 1000 from the start.
    for (std::int32_t i = 23; i >= 0; --i) {
        RestoreDefaultLayer();
        EXPECT_EQ(CurrentLayerID, i == 0 ? 1000 : i);
    }
    EXPECT_EQ(OverrideDepth, 0);
}

TEST_F(LayersTest, NextUnlockedLayerFindsAUsableLayer) {
    struct Case {
        const char* what;
        const char* unlocked;  // ids left unlocked (all others locked)
        std::vector<const char*> layerConfig;  // "Code, Hidden, Position"
        bool readOnlyMode;
        std::int32_t current;
        bool message;
    };
    // The current layer is kept if it is unlocked, then Constructions is tried, then the layers
    // above 6 that are not hidden, lowest Position first. With 7 at position 9, 8 at 3 and 9
    // hidden at 1, the choice is 8. A layer without a LayerConfig row goes before one that has a
    // position. If none is left, the user is told and Constructions is unlocked and made current.
    const Case cases[] = {
        {"current not locked", "3", {}, false, 3, false},
        {"constructions not locked", "1", {}, false, 1, false},
        {"all above 6 locked, 5 unlocked", "5,6", {}, false, 1, true},
        {"usable ones hidden", "7,8", {"7, True, 1", "8, True, 2"}, false, 1, true},
        {"by position", "7,8,9", {"7, False, 9", "8, False, 3", "9, True, 1"}, false, 8, false},
        {"no config row comes first", "7,8", {"7, False, 1"}, false, 8, false},
        {"read-only mode", "7,8,9", {"7, False, 9", "8, False, 3", "9, True, 1"}, true, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshDocument();
        exec("UPDATE Layers SET Locked = True");
        exec(std::string("UPDATE Layers SET Locked = False WHERE LayerID IN (") + c.unlocked + ")");
        for (const char* row : c.layerConfig)
            execConfig(std::string("INSERT INTO LayerConfig (Code, Hidden, Position) VALUES (") + row + ")");
        // The flag of the read-only mode: the Layers table is then the working database's.
        if (c.readOnlyMode) DBMGR_MODULE::LocalPath = TREVAST_MODULE::StatePath + "LOCAL.MDB";
        // The expected layer also picks the start: 3 in the case where the current layer may stay,
        // otherwise 2, which is locked in each of those cases.
        LAYERS_MODULE::CurrentLayerID = c.current == 3 ? 3 : 2;
        LayersSignalForm mainWindow("frmLayersMain");
        LayersSignalForm other("frmLayersOther");
        TREVAST_MODULE::CurrentMainForm = &mainWindow;
        // The record of boxes grows through all the cases, so a case counts only those added since
        // this point.
        const std::size_t shown = boxes().boxes().size();
        if (c.message)
            boxes().expect(1, "All of the available user layers are locked. Constructions layer will be unlocked.");
        EXPECT_NO_THROW(LAYERS_MODULE::NextUnlockedLayer());
        EXPECT_EQ(LAYERS_MODULE::CurrentLayerID, c.current);
        ASSERT_EQ(boxes().boxes().size() - shown, c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes().boxes().back().style(), 64u);
        }
        // Layer 1 ends up unlocked in two ways: it was so from the start, or the message case
        // unlocked it. Where a user layer was found it must still be locked.
        EXPECT_EQ(layersSql("SELECT Locked FROM Layers WHERE LayerID = 1"), c.message || c.current == 1 ? "0" : "-1");
        const bool moved = c.current != 3;
        Words mainWords;
        if (moved) mainWords.push_back("NewCurrentLayer");
        if (c.message) mainWords.push_back("RefreshLayers");
        EXPECT_EQ(mainWindow.words, mainWords);
        // With CurrentMainForm set, NewCurrentLayer reaches that window alone, while RefreshLayers
        // reaches both. The main window hears of the new layer before the refresh.
        EXPECT_EQ(other.words, c.message ? Words{"RefreshLayers"} : Words{});
    }
}

}  // namespace
