// The configuration sets over a real document: UserPrefs in the document's configuration
// database and in the template, applied to the map control's document.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lib/units/UNITS.h"
#include "platform/com/bstr.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/COMM_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Variant;
using docdb_testing::sqlite3_cli;

// One UserPrefs row for MakeUserPrefs to write. Current is a Variant because it goes straight into
// the Yes/No field. An empty values list gives a row made of defaults alone.
struct PrefsRow {
    std::string name;
    Variant current;
    // Values that differ from the defaults.
    std::vector<std::pair<std::string, Variant>> values;
};

// Picks the column type for a key from the type of its default value: a Boolean gives Yes/No, a
// 16-bit integer gives Integer. Everything else, text included, ends up as Long, so a new default
// of another type needs its own case here.
dao::FieldType TypeOf(const Variant& value) {
    switch (value.vt) {
        case com::VT_BOOL: return dao::FieldType::Boolean;
        case com::VT_I2: return dao::FieldType::Integer;
        default: return dao::FieldType::Long;
    }
}

// UserPrefs as the stored files have it: Name Text(50), Current Yes/No, one field per key of
// the defaults' type (less those in `without`), NameIDX and CurrentIDX.
void MakeUserPrefs(dao::Database& db, const std::vector<PrefsRow>& rows, const std::vector<std::string>& without = {}) {
    // The fixture calls this again and again on the same database, and the table is built anew
    // each time, so the old one has to go before the append below.
    if (db.tables().contains("UserPrefs")) db.tables().remove("UserPrefs");
    dao::TableDef table("UserPrefs");
    table.add_field("Name", dao::FieldType::Text, 50);
    table.add_field("Current", dao::FieldType::Boolean);
    // The same list drives both the columns here and the row values further down, so each column
    // that is created also gets a value of its own type.
    const std::vector<CONFIG_MODULE::KeyValue> defaults = CONFIG_MODULE::DefaultEntries();
    auto skipped = [&](const std::string& key) { return std::find(without.begin(), without.end(), key) != without.end(); };
    for (const CONFIG_MODULE::KeyValue& entry : defaults)
        if (!skipped(entry.Key())) table.add_field(entry.Key(), TypeOf(entry.Value()));
    table.add_index(dao::IndexDef::make("NameIDX", "Name", true));
    table.add_index(dao::IndexDef::make("CurrentIDX", "Current"));
    db.tables().append(table);
    // The recordset can only be opened once the table has been appended to the database; until
    // then the definition exists in memory alone.
    auto rs = db.open_recordset("UserPrefs");
    for (const PrefsRow& row : rows) {
        rs->add_new();
        (*rs)["Name"].set_value(Variant::from_utf8(row.name));
        (*rs)["Current"].set_value(row.current);
        // Every key gets its default first, so a test row has to name just what it changes.
        for (const CONFIG_MODULE::KeyValue& entry : defaults)
            if (!skipped(entry.Key())) (*rs)[entry.Key()].set_value(entry.Value());
        // Written after the defaults so that these win: Beta ends with GridMinorSpace 40, not the
        // default 100000. A key listed here must not also be in `without`, as its field would not
        // exist.
        for (const auto& [key, value] : row.values) (*rs)[key].set_value(value);
        rs->update();
    }
    rs->close();
}

// Fixture giving each test an open document with two known sets, Alpha loaded and Beta beside it.
// SetUp ends in Fresh, which a test may call again to return to that state. TearDown resets the
// program-wide settings that applying a set has changed, since those outlive the fixture object.
class ConfigSets : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        OpenDocumentWithLayers();
        // MapDocument is read after the document has been opened, so the late-bound reference is
        // to the document the configuration will be applied to.
        document = com::Late(TREVAST_MODULE::MapDocument);
        // The property sets as the main window registers them; committing them also makes
        // the "Default" selection.
        for (std::int32_t set : {2, 3, 100, 102}) document.call("RegisterPropertySet", {Variant(set)});
        document.call("CommitPropertySets");
        // The units library looks for its labels' translations once; the build tree has none.
        makeUnitsLibraryOnce();
        // Comes last because it loads Alpha, and loading applies the values to the document, whose
        // property sets and selection are made above.
        Fresh();
    }
    // Undoes what UpdateConfig leaves in global variables. Without this a test could pass on a
    // value set by the one before it.
    void TearDown() override {
        TREVAST_MODULE::MonitorResources(false);
        // The ReadOnly key raises this reason. It is lowered only when it is up, so tests that did
        // not touch the key make no change to the read-only state.
        if (TREVAST_MODULE::ReadOnlyReasons() & TREVAST_MODULE::ReadOnlyReasonConfig)
            TREVAST_MODULE::SetReadOnlyFlag(TREVAST_MODULE::ReadOnlyReasonConfig, 0);
        TREVAST_MODULE::SaveLayout = false;
        TREVAST_MODULE::SelectionColour = TREVAST_MODULE::FocusColour = TREVAST_MODULE::TapDistanceCount = 0;
        // These two are Variants, so they go back to Empty and not to the number 0 used for the
        // plain integer colours above.
        TREVAST_MODULE::DimensionColour = TREVAST_MODULE::ActiveDimensionColour = Variant();
        CONFIG_MODULE::UnitsLibrary().SetDistanceUnits(0);
        CONFIG_MODULE::UnitsLibrary().SetAngleUnits(0);
        // The reference to the document is let go before the base class takes its own state down.
        document = {};
        DocDbTest::TearDown();
    }
    // Alpha (current) and Beta in the document's database, nothing loaded, then the databases
    // marked open, which loads Alpha.
    void Fresh(const std::vector<std::string>& without = {}) {
        MakeUserPrefs(*DBMGR_MODULE::ConfigDB,
                      {{"Alpha", Variant(true), {{"GridMinorSpace", Variant(std::int32_t{250})}}},
                       {"Beta", Variant(false),
                        {{"GridMinorSpace", Variant(std::int32_t{40})}, {"NoCommPorts", Variant(std::int16_t{99})}}}},
                      without);
        // One of the edge cases sets this flag, and with it set, loading a set no longer writes
        // the Current marks.
        DBMGR_MODULE::DocDBReadOnly = false;
        CONFIG_MODULE::ConfigCollection = std::make_unique<CONFIG_MODULE::KeyValueCollection>();
        // A left-over name would count as the loaded set: LoadConfigSet without force does nothing
        // when the name matches exactly, even though the table underneath is new.
        CONFIG_MODULE::CurrentConfigSet.clear();
        // The flag is lowered and then raised again, so that the databases count as newly opened
        // and the set marked current is loaded from the table just written.
        CONFIG_MODULE::ClearConfigLoaded();
        CONFIG_MODULE::SetConfigLoaded();
        // A failed assertion returns from Fresh only; the calling test goes on, with the failure
        // recorded.
        ASSERT_EQ(CONFIG_MODULE::CurrentConfigSet, "Alpha");
    }
    // Name and Current of every row, as the file holds them.
    std::string StoredMarks(const std::string& path = DBMGR_MODULE::ConfigPath) {
        // Read through the command-line tool and not through the program's own recordsets, so the
        // tests see what has reached the file. True is stored as -1 and the rows are sorted by
        // name, so a fresh database gives "Alpha=-1\nBeta=0".
        return sqlite3_cli(path, "SELECT Name || '=' || Current FROM UserPrefs ORDER BY Name");
    }
    std::string Stored(const std::string& name, const std::string& field,
                       const std::string& path = DBMGR_MODULE::ConfigPath) {
        // The result is the tool's text output, which is why callers compare numbers as strings,
        // such as "9" or "45".
        return sqlite3_cli(path, "SELECT " + field + " FROM UserPrefs WHERE Name = '" + name + "'");
    }
    // The spacing the document really uses, as proof that a set was applied and not just read. It
    // is GridMinorSpace times 1000: Beta's 40 gives 40000 and Alpha's 250 gives 250000.
    double GridSpacing() { return vb::CDbl(ENGINECALL::ObjectOf(document.get("Grid")).get("Spacing")); }
    com::Late document;
};

// Runs a table of small scenarios, each from a fresh Alpha and Beta, so they do not depend on one
// another and can be reordered or extended freely.
TEST_F(ConfigSets, EdgeCases) {
    using namespace CONFIG_MODULE;
    struct Case {
        const char* what;
        // The lambdas capture the fixture and are called in the loop at the end, after Fresh;
        // nothing in them runs while the table is being built.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"loading a set marks it alone as current and applies it",
         [this] {
             EXPECT_TRUE(LoadConfigSet("beta", false));  // the index compares case-blind
             // The loaded name is kept as the caller spelt it, not as the row has it. The exact
             // comparison in the reload case below depends on this.
             EXPECT_EQ(CurrentConfigSet, "beta");
             EXPECT_EQ(StoredMarks(), "Alpha=0\nBeta=-1");
             EXPECT_EQ(vb::CLng(GetConfigProperty("GridMinorSpace")), 40);
             EXPECT_EQ(GridSpacing(), 40000.0);
         }},
        {"a read-only document keeps its marks",
         [this] {
             DBMGR_MODULE::DocDBReadOnly = true;
             EXPECT_TRUE(LoadConfigSet("Beta", false));
             // The marks stay as Fresh wrote them, while the next check shows that Beta's values
             // were still applied to the document.
             EXPECT_EQ(StoredMarks(), "Alpha=-1\nBeta=0");
             EXPECT_EQ(GridSpacing(), 40000.0);
         }},
        {"the loaded set again: nothing without force, reloaded with it",
         [this] {
             // The 7 exists only in memory and tells the two outcomes apart: it survives if the
             // load was skipped and turns back into the row's 250 if the row was read again.
             SetConfigProperty("GridMinorSpace", Variant(std::int32_t{7}));
             EXPECT_TRUE(LoadConfigSet("Alpha", false));
             EXPECT_EQ(vb::CLng(GetConfigProperty("GridMinorSpace")), 7);
             // Only the exact name is the loaded set.
             EXPECT_TRUE(LoadConfigSet("ALPHA", false));
             EXPECT_EQ(vb::CLng(GetConfigProperty("GridMinorSpace")), 250);
             SetConfigProperty("GridMinorSpace", Variant(std::int32_t{7}));
             // The loaded name is now "ALPHA", so this call matches it exactly and would be
             // skipped but for the force argument.
             EXPECT_TRUE(LoadConfigSet("ALPHA", true));
             EXPECT_EQ(vb::CLng(GetConfigProperty("GridMinorSpace")), 250);
             EXPECT_EQ(GridSpacing(), 250000.0);
         }},
        {"an unknown set: defaults applied, the loaded name kept",
         [this] {
             // The expected message and its answer are queued before the call that raises it. The
             // loop's check that nothing is pending then proves that the message did appear.
             answerNextMessage(1, "Unknown Configuration Set 'Gamma' - Using Defaults");
             EXPECT_FALSE(LoadConfigSet("Gamma", false));
             EXPECT_EQ(CurrentConfigSet, "Alpha");
             EXPECT_EQ(vb::CLng(GetConfigProperty("GridMinorSpace")), 100000);
             // The default GridMinorSpace of 100000 times 1000. The defaults reach the document
             // even though the call reports failure.
             EXPECT_EQ(GridSpacing(), 100000000.0);
             EXPECT_EQ(StoredMarks(), "Alpha=-1\nBeta=0");
         }},
        {"starting up loads the set marked current",
         [this] {
             EXPECT_TRUE(LoadConfigSet("Beta", false));
             InitialiseConfig();
             EXPECT_EQ(CurrentConfigSet, "Beta");
             EXPECT_EQ(GridSpacing(), 40000.0);
         }},
        {"without the configuration database the defaults are applied",
         [this] {
             // Holds a second reference to the database while the global one is emptied, so the
             // same open database can be put back afterwards.
             const DBMGR_MODULE::DatabasePtr kept = DBMGR_MODULE::ConfigDB;
             DBMGR_MODULE::ConfigDB.reset();
             answerNextMessage(1, "Can't access config DB - Using Defaults");
             // A second message follows because the defaults include the number of comm ports, and
             // counting them needs the same missing database. The two must be queued in this
             // order.
             answerNextMessage(1, "Error (91) opening Comm Port Table");
             const bool loaded = LoadConfigSet("Beta", true);
             // Put back before the checks, as the next case's Fresh writes its table through this
             // pointer.
             DBMGR_MODULE::ConfigDB = kept;
             EXPECT_FALSE(loaded);
             EXPECT_EQ(CurrentConfigSet, "Alpha");
             EXPECT_EQ(GridSpacing(), 100000000.0);
         }},
        {"closed databases load nothing and say nothing",
         [this] {
             ClearConfigLoaded();
             // Even with force the load is refused while the loaded flag is down, and the name
             // from the earlier load stays.
             EXPECT_FALSE(LoadConfigSet("Beta", true));
             EXPECT_EQ(CurrentConfigSet, "Alpha");
         }},
        {"keys are found whatever their case; a missing one is reported",
         [this] {
             // Checking the type is enough here, because a key that is not found comes back as
             // VT_EMPTY, as the last check of this case shows.
             EXPECT_EQ(GetConfigProperty("gridvisible").vt, com::VT_BOOL);
             answerNextMessage(1, "Config: 'NoSuchKey' not found!");
             EXPECT_EQ(GetConfigProperty("NoSuchKey").vt, com::VT_EMPTY);
         }},
        {"a change is stored by CommitConfig only",
         [this] {
             SetConfigProperty("GridMajorInterval", Variant(std::int16_t{9}));
             EXPECT_TRUE(LoadConfigSet("Alpha", true));
             // The forced load has thrown away the 9 held in memory and read the row, which still
             // has the default 5.
             EXPECT_EQ(vb::CInt(GetConfigProperty("GridMajorInterval")), 5);
             SetConfigProperty("GridMajorInterval", Variant(std::int16_t{9}));
             // Writes the collection to the row of the loaded set, here Alpha, after which a
             // forced load brings the 9 back.
             CommitConfig();
             EXPECT_EQ(Stored("Alpha", "GridMajorInterval"), "9");
             EXPECT_TRUE(LoadConfigSet("Alpha", true));
             EXPECT_EQ(vb::CInt(GetConfigProperty("GridMajorInterval")), 9);
         }},
        {"creating and deleting sets",
         [this] {
             answerNextMessage(1, "Duplicate Configuration Set not added!");
             // Set names are unique whatever their case, so "ALPHA" collides with the existing
             // Alpha.
             EXPECT_FALSE(CreateConfig("ALPHA"));
             SetConfigProperty("AutoSaveTime", Variant(std::int16_t{45}));
             // The new row takes its values from the collection in memory, including the 45 that
             // was never committed to Alpha. It is not marked current and Alpha keeps its mark.
             EXPECT_TRUE(CreateConfig("Gamma"));
             EXPECT_EQ(StoredMarks(), "Alpha=-1\nBeta=0\nGamma=0");
             EXPECT_EQ(Stored("Gamma", "AutoSaveTime"), "45");
             // The loaded set may be deleted. Only its row goes: the loaded name stays "Alpha",
             // though a second deletion finds nothing.
             EXPECT_TRUE(DeleteConfig("alpha"));
             EXPECT_EQ(CurrentConfigSet, "Alpha");
             answerNextMessage(1, "Unknown Configuration Set not deleted!");
             EXPECT_FALSE(DeleteConfig("Alpha"));
             EXPECT_EQ(StoredMarks(), "Beta=0\nGamma=0");
             // No row current: the first by the current index's order.
             EXPECT_EQ(GetCurrentConfigSetName(), "Beta");
         }},
        {"NoCommPorts is the count at load time, whatever the row holds",
         [this] {
             // Beta's row was written with NoCommPorts 99, so a value simply read from the row
             // would show up here.
             EXPECT_TRUE(LoadConfigSet("Beta", false));
             const Variant ports = GetConfigProperty("NoCommPorts");
             // The replaced count keeps the 16-bit type that the stored field has.
             EXPECT_EQ(ports.vt, com::VT_I2);
             EXPECT_EQ(ports.iVal, COMM_MODULE::GetCommPortCount());
         }},
        {"defaults on a database without CommPorts make the table",
         [this] {
             DBMGR_MODULE::ConfigDB->tables().remove("CommPorts");
             // Filling in the defaults counts the ports, and that makes the missing CommPorts
             // table on the way.
             DefaultConfig();
             EXPECT_TRUE(DBMGR_MODULE::ConfigDB->tables().contains("CommPorts"));
             // The full set of keys, in the order of the default entries. Adding a default changes
             // this number and the 47 in the test of a table lacking one key.
             EXPECT_EQ(ConfigCollection->Count(), 48u);
             EXPECT_EQ(ConfigCollection->Entries().front().Key(), "GridMinorSpace");
             EXPECT_EQ(ConfigCollection->Entries().back().Key(), "NoCommPorts");
         }},
        {"a read-only colour equal to the background gives none",
         [this] {
             // 16777215 is also the background colour in these defaults, so the document gets -1,
             // meaning no read-only colour. The second value differs from the background and is
             // passed on unchanged.
             SetConfigProperty("ColourReadOnly", Variant(std::int32_t{16777215}));
             UpdateConfig();
             EXPECT_EQ(vb::CLng(document.get("ReadOnlyColor")), -1);
             SetConfigProperty("ColourReadOnly", Variant(std::int32_t{12566463}));
             UpdateConfig();
             EXPECT_EQ(vb::CLng(document.get("ReadOnlyColor")), 12566463);
         }},
        {"the sets of the document listed with the current one selected",
         [this] {
             platform::forms::Form form("frmConfigList", platform::forms::ThisModule());
             form.Load();
             auto& list = form.add<platform::forms::ComboBox>("cboSets");
             // An entry from before the call, which must be cleared: the count below is 2 and not
             // 3.
             list.AddItem("gone");
             EXPECT_TRUE(LoadConfigSet("Beta", false));
             LoadConfigSets(list);
             // Fatal on failure, because the entries are read by index next.
             ASSERT_EQ(list.ListCount(), 2);
             EXPECT_EQ(list.List(0), "Alpha");
             EXPECT_EQ(list.ListIndex(), 1);
             // A loaded name the list lacks selects the first.
             CurrentConfigSet = "Nothing";
             LoadConfigSets(list);
             EXPECT_EQ(list.ListIndex(), 0);
             form.Unload();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes whatever the previous case did to the table, the collection, the loaded name and
        // the flags.
        Fresh();
        c.check();
        // A queued answer still waiting means that the case did not raise a message it announced.
        EXPECT_EQ(boxes().pending(), 0u);
    }
}

TEST_F(ConfigSets, ALoadedSetHoldsOnlyTheKeysItsTableHas) {
    // SetUp has already loaded Alpha from a full table; this replaces it with a table lacking one
    // column and loads again.
    Fresh({"ExportElevations"});
    answerNextMessage(1, "Config: 'ExportElevations' not found!");
    EXPECT_EQ(CONFIG_MODULE::GetConfigProperty("ExportElevations").vt, com::VT_EMPTY);
    // One fewer than the 48 defaults: loading takes its keys from the table and does not fill the
    // gap from the defaults.
    EXPECT_EQ(CONFIG_MODULE::ConfigCollection->Count(), 47u);
    // The row lacks the field the collection's key would go into.
    CONFIG_MODULE::DefaultConfig();
    // DefaultConfig has put all the keys back, ExportElevations among them, so the commit meets a
    // key with no field to store it in. The error reaches the caller and is not turned into a
    // message.
    EXPECT_THROW(CONFIG_MODULE::CommitConfig(), vb::VbError);
}

// Changes keys from several groups, applies them once and then looks for each in the place it
// should have reached: the document, its grid, its selection, the units library and the program's
// own variables.
TEST_F(ConfigSets, UpdateConfigReachesTheDocumentGridTapStackSelectionAndProgram) {
    using namespace CONFIG_MODULE;
    SetConfigProperty("GridOutlinesVisible", Variant(false));
    SetConfigProperty("ColourGridOutline", Variant(std::int32_t{8}));
    SetConfigProperty("ColourGridMinor", Variant(std::int32_t{16}));
    SetConfigProperty("ColourGridMajor", Variant(std::int32_t{32}));
    // An interval of 0 switches the major grid lines off, there being no separate step for that
    // here; their colour is still passed on. The end of the test sets 7 and finds them visible
    // again.
    SetConfigProperty("GridMajorInterval", Variant(std::int16_t{0}));
    SetConfigProperty("GridAtFront", Variant(true));
    // A Null must be taken as "no flash" and not stop the update with a conversion error.
    SetConfigProperty("SelectionFlash", Variant::null());
    SetConfigProperty("SelectionFlashOn", Variant(std::int16_t{300}));
    SetConfigProperty("ColourSelected", Variant(std::int32_t{4242}));
    SetConfigProperty("TapDistanceCount", Variant(std::int16_t{6}));
    SetConfigProperty("GeneralSaveLayout", Variant(true));
    SetConfigProperty("UnitsDistance", Variant(std::int32_t{units::DISTANCE_FEET}));
    SetConfigProperty("ReadOnly", Variant(true));
    UpdateConfig();
    EXPECT_EQ(boxes().pending(), 0u);

    const com::Late grid = ENGINECALL::ObjectOf(document.get("Grid"));
    auto prop = [&](const char* name) { return ENGINECALL::ObjectOf(grid.get(name)); };
    EXPECT_FALSE(vb::CBool(prop("OutlineProperty").get("Visible")));
    EXPECT_EQ(vb::CLng(prop("OutlineProperty").get("Color")), 8);
    EXPECT_TRUE(vb::CBool(prop("MinorProperty").get("Visible")));
    EXPECT_EQ(vb::CLng(prop("MinorProperty").get("Color")), 16);
    EXPECT_FALSE(vb::CBool(prop("MajorProperty").get("Visible")));
    EXPECT_EQ(vb::CLng(prop("MajorProperty").get("Color")), 32);
    // Nothing above sets GridMinorSpace, so this is Alpha's 250 times 1000.
    EXPECT_EQ(vb::CDbl(grid.get("Spacing")), 250000.0);
    EXPECT_TRUE(vb::CBool(grid.get("DrawAtFront")));
    // The background, read-only colour and compression were not changed by this test; they show
    // that untouched keys of the loaded set are applied as well.
    EXPECT_EQ(vb::CLng(document.get("BackgroundColor")), 16777215);
    EXPECT_EQ(vb::CLng(document.get("ReadOnlyColor")), 12566463);
    EXPECT_EQ(vb::CInt(document.get("Compression")), 66);

    const com::Late selection = ENGINECALL::ObjectOf(document.call("GetSelection", {Variant::from_utf8("Default")}));
    EXPECT_EQ(vb::CLng(selection.get("Effect")), 1);  // Null does not flash
    EXPECT_EQ(vb::CLng(selection.get("EffectParameter1")), 300);
    EXPECT_EQ(vb::CLng(selection.get("EffectParameter2")), 95);

    EXPECT_EQ(TREVAST_MODULE::SelectionColour, 4242);
    EXPECT_EQ(vb::CLng(TREVAST_MODULE::DimensionColour), 16711935);
    EXPECT_EQ(TREVAST_MODULE::TapDistanceCount, 6);
    EXPECT_TRUE(TREVAST_MODULE::SaveLayout);
    EXPECT_TRUE(TREVAST_MODULE::ResourceMonitorOn());
    EXPECT_EQ(CONFIG_MODULE::UnitsLibrary().GetDistanceUnits(), units::DISTANCE_FEET);
    // The reasons are bits in one number, so only the configuration's own bit is tested. TearDown
    // lowers it again.
    EXPECT_TRUE(TREVAST_MODULE::ReadOnlyReasons() & TREVAST_MODULE::ReadOnlyReasonConfig);

    SetConfigProperty("GridMajorInterval", Variant(std::int16_t{7}));
    UpdateConfig();
    // The grid is fetched again after the second update, so the checks do not rest on the
    // reference taken earlier.
    const com::Late again = ENGINECALL::ObjectOf(document.get("Grid"));
    EXPECT_TRUE(vb::CBool(ENGINECALL::ObjectOf(again.get("MajorProperty")).get("Visible")));
    EXPECT_EQ(vb::CInt(again.get("MajorSpacing")), 7);
}

// Checks how the trail switch and the node choice turn into line style and node bitmaps, for every
// property set registered with the document.
TEST_F(ConfigSets, TheTapStackIsATrailOnlyWhenAsked) {
    using namespace CONFIG_MODULE;
    struct Case {
        bool trail;
        std::int16_t nodes;
        std::int32_t style, near, far;
    };
    // The node choice acts like two bits: 1 puts bitmap 3 on the near node, 2 puts bitmap 1 on the
    // far node, and 3 does both. Style 4 is the one configured below. With the trail off, the
    // style becomes 15 and both bitmaps 0, even though the node choice is 3.
    const Case cases[] = {{true, 1, 4, 3, 0}, {true, 2, 4, 0, 1}, {true, 3, 4, 3, 1}, {false, 3, 15, 0, 0}};
    std::vector<std::int32_t> sets;
    const com::Late registered = ENGINECALL::ObjectOf(document.get("RegisteredPropertySets"));
    // First rewinds the walk and each Next then gives a set number until -1 ends it. The numbers
    // are gathered once, as the cases below go through them repeatedly.
    registered.call("First");
    for (std::int32_t n = vb::CLng(registered.call("Next")); n != -1; n = vb::CLng(registered.call("Next")))
        sets.push_back(n);
    // With no sets the inner loop would check nothing and the test would pass for no reason.
    ASSERT_FALSE(sets.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trail << " nodes " << c.nodes);
        SetConfigProperty("TapStackTrail", Variant(c.trail));
        SetConfigProperty("TapStackNodes", Variant(c.nodes));
        SetConfigProperty("TapStackLineStyle", Variant(std::int16_t{4}));
        SetConfigProperty("TapStackLineColour", Variant(std::int16_t{16}));
        UpdateConfig();
        for (std::int32_t set : sets) {
            const com::Late tap = ENGINECALL::ObjectOf(document.get("TapStackProperty", {Variant(set)}));
            // The colour is applied with or without a trail; only the style and the near and far
            // bitmaps depend on it.
            EXPECT_EQ(vb::CLng(tap.get("Color")), 16);
            EXPECT_EQ(vb::CLng(tap.get("LineStyleOnly")), c.style);
            EXPECT_EQ(vb::CLng(tap.get("NearNodeBitmapNumber")), c.near);
            EXPECT_EQ(vb::CLng(tap.get("FarNodeBitmapNumber")), c.far);
            EXPECT_EQ(vb::CLng(tap.get("NodeBitmapNumber")), 2);
        }
    }
}

// Pins down both the order of the steps and the lack of any undo: the background is set before the
// failing key is reached, the tap stack and tap distance count after it.
TEST_F(ConfigSets, UpdateConfigStopsAtTheFirstFailureKeepingTheStepsBefore) {
    using namespace CONFIG_MODULE;
    SetConfigProperty("ColourBackground", Variant(std::int32_t{16}));
    // Text that cannot be turned into a number, which makes the conversion inside UpdateConfig
    // fail.
    SetConfigProperty("GeneralImportUnits", Variant::from_utf8("wide"));
    SetConfigProperty("TapStackLineColour", Variant(std::int16_t{16}));
    SetConfigProperty("TapDistanceCount", Variant(std::int16_t{9}));
    answerNextMessage(1, "An error has occurred in UpdateConfig: Type mismatch");
    // UpdateConfig catches the error and reports it in a message, so nothing is thrown here and
    // the checks below are reached.
    UpdateConfig();
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(vb::CLng(document.get("BackgroundColor")), 16);
    // Property set 2 is one of those registered in SetUp. Its colour not being 16 shows that the
    // tap stack step was not reached.
    const com::Late tap = ENGINECALL::ObjectOf(document.get("TapStackProperty", {Variant(std::int32_t{2})}));
    EXPECT_NE(vb::CLng(tap.get("Color")), 16);
    EXPECT_NE(TREVAST_MODULE::TapDistanceCount, 9);
}

// ---- the template ----

class ConfigTemplate : public ConfigSets {
protected:
    // Adds a template file with its own UserPrefs and CommPorts, and gives the document different
    // ports, so that a copy from one to the other can be seen. The base SetUp runs first, since it
    // opens the document's database used at the end.
    void SetUp() override {
        ConfigSets::SetUp();
        path = CONFIG_MODULE::TemplatePath();
        auto db = dao::Engine::instance().open(path);
        MakeUserPrefs(*db, {{"Stored", Variant(true), {}}, {"Other", Variant(false), {}}});
        dao::TableDef portsTable("CommPorts");
        portsTable.add_field("CommPort", dao::FieldType::Integer);
        portsTable.add_field("Settings", dao::FieldType::Text, 50);
        portsTable.add_field("Owner", dao::FieldType::Integer);
        db->tables().append(portsTable);
        // Port 1 with its own settings occurs in the template only, so it shows whether old rows
        // survive a copy.
        db->execute("INSERT INTO CommPorts (CommPort, Settings, Owner) VALUES (1, '9600,n,8,1', 0)");
        // Closed so that the functions under test open the template themselves.
        db->close();
        auto ports = DBMGR_MODULE::ConfigDB->open_recordset("CommPorts");
        // Two ports are needed: the failure test lets the first be copied and has the second
        // refused.
        for (std::int16_t port : {3, 4}) {
            ports->add_new();
            (*ports)["CommPort"].set_value(Variant(port));
            (*ports)["Settings"].set_value(Variant::from_utf8("4800,e,7,1"));
            (*ports)["Owner"].set_value(Variant(std::int16_t{2}));
            ports->update();
        }
        ports->close();
    }
    // Puts all ports of the template on one line, joined by semicolons because the settings
    // contain commas, for example "1:9600,n,8,1".
    std::string Ports() { return sqlite3_cli(path, "SELECT group_concat(CommPort || ':' || Settings, ';') FROM CommPorts"); }
    std::string path;
};

TEST_F(ConfigTemplate, StoreListAndDelete) {
    using namespace CONFIG_MODULE;
    SetConfigProperty("AutoSaveCount", Variant(std::int16_t{31}));
    // The second argument makes the stored set the template's current one, which takes the mark
    // away from Stored.
    EXPECT_TRUE(StoreConfig("New", true));
    EXPECT_EQ(StoredMarks(path), "New=-1\nOther=0\nStored=0");
    EXPECT_EQ(Stored("New", "AutoSaveCount", path), "31");
    // Stored without the current flag, so the marks stay as they are. The row is overwritten and
    // keeps its own spelling, with no second row added.
    EXPECT_TRUE(StoreConfig("stored", false));  // the same row, whatever the case
    EXPECT_EQ(StoredMarks(path), "New=-1\nOther=0\nStored=0");
    EXPECT_EQ(Stored("Stored", "AutoSaveCount", path), "31");

    platform::forms::Form form("frmStoredList", platform::forms::ThisModule());
    form.Load();
    auto& list = form.add<platform::forms::ListBox>("lstSets");
    list.AddItem("gone");
    LoadStoredConfigSets(list);
    // New, Other and Stored; the entry added beforehand is gone.
    EXPECT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.ListIndex(), 0);
    form.Unload();

    EXPECT_TRUE(DeleteStoredConfig("OTHER"));
    answerNextMessage(1, "'Other' not found in template.");
    // The row was removed just above under another spelling, so this attempt reports a missing set
    // and returns false.
    EXPECT_FALSE(DeleteStoredConfig("Other"));
    EXPECT_EQ(StoredMarks(path), "New=-1\nStored=0");
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(ConfigTemplate, CommSettingsReplaceTheTemplatesPorts) {
    EXPECT_TRUE(CONFIG_MODULE::StoreCommSettings(false, {}));
    // The ports are replaced and not merged: the template's port 1 is gone and the document's 3
    // and 4 stand in its place.
    EXPECT_EQ(Ports(), "3:4800,e,7,1;4:4800,e,7,1");
}

TEST_F(ConfigTemplate, AFailureMidwayLeavesTheTemplateWhole) {
    using namespace CONFIG_MODULE;
    // The state to return to, taken before the triggers are added.
    const std::string marks = StoredMarks(path);
    const std::string ports = Ports();
    // The second copied port, the set's row and a deletion are refused by the file itself.
    sqlite3_cli(path,
                "CREATE TRIGGER NoPort4 BEFORE INSERT ON CommPorts WHEN NEW.CommPort = 4 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                "CREATE TRIGGER NoNew BEFORE INSERT ON UserPrefs BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                "CREATE TRIGGER NoDelete BEFORE DELETE ON UserPrefs BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Port 3 is accepted before port 4 is refused, so the template can only match its earlier
    // state if the whole copy is rolled back.
    EXPECT_FALSE(StoreCommSettings(false, {}));
    EXPECT_EQ(Ports(), ports);
    EXPECT_FALSE(StoreConfig("New", true));  // after the other sets' marks were cleared
    EXPECT_EQ(StoredMarks(path), marks);
    EXPECT_FALSE(DeleteStoredConfig("Other"));
    EXPECT_EQ(StoredMarks(path), marks);
    // Each failed call has to end the transaction it began; one left open would take in whatever
    // is written next.
    EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 0);
    // A template that is missing altogether.
    std::filesystem::remove(path);
    EXPECT_FALSE(StoreConfig("New", false));
    EXPECT_FALSE(StoreCommSettings(false, {}));
    EXPECT_FALSE(DeleteStoredConfig("Other"));
    EXPECT_EQ(boxes().pending(), 0u);
}

}  // namespace
