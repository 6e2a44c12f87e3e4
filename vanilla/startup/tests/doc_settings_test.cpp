/*
 * Checks what loading the view settings and then the document settings does to the map engine, the
 * module variables and the document's databases. Most tests write a fresh INI file, call
 * LoadViewSettings, in most cases followed by LoadDocumentSettings, and then read the results back
 * from the engine document or the module variables. LoadDocumentSettings opens database files in
 * the state folder, so a test that calls it first puts copies there. The module variables are
 * shared by the whole process, so the fixture sets back many of those that a test changes. A small
 * automation object with font lists of its own takes the engine document's place where the content
 * of the lists must be under the test's control.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "platform/ui/prompter.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/Trevast.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/frmResourcesFree.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/GRIDREF_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Variant;

// A document whose LogicalFonts and PhysicalFonts answer lists of names: First rewinds, Next
// gives the next name and "" past the end.
class FontNames final : public com::ObjectBase<FontNames, com::DispatchImpl<FontNames, com::IDispatch>> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<FontNames, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table();
    std::vector<std::string> names;
    // Index of the name that Next gives out next. It runs from 0 to names.size() and stays there
    // once the list is used up, until First sets it back.
    std::size_t at = 0;
};

// Has just the two font properties, so it can take the place of m::MapDocument for code that asks
// for nothing else. A test may change the two vectors between calls, since each property get
// builds a new list from their current content.
class FontDocument final : public com::ObjectBase<FontDocument, com::DispatchImpl<FontDocument, com::IDispatch>> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<FontDocument, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table();
    std::vector<std::string> logical, physical;
};

// One VARIANT return value. Next and both font properties share it because their signatures are
// the same.
inline constexpr com::ParamDesc kFontRet[] = {{"pVal", com::VT_VARIANT, com::PARAM_RETVAL}};

const com::MemberTable& FontNames::member_table() {
    static const com::Member members[] = {
        {"First", com::DISPID_AUTO, com::INVOKE_FUNC, {},
         [](void* self, const com::Call&) -> com::HRESULT {
             // First gives no name back, it only rewinds. A caller gets the first name from the
             // Next that follows.
             static_cast<FontNames*>(self)->at = 0;
             return com::S_OK;
         }},
        {"Next", com::DISPID_AUTO, com::INVOKE_FUNC, kFontRet,
         [](void* self, const com::Call& c) -> com::HRESULT {
             auto* list = static_cast<FontNames*>(self);
             // The index moves on only while a name is left. With two names it goes 0, 1, 2; the
             // third call finds 2 < 2 false, gives "" and leaves the index at 2, so further calls
             // give "" as well.
             const std::string name = list->at < list->names.size() ? list->names[list->at++] : std::string();
             Variant::from_utf8(name).detach(c.result);
             return com::S_OK;
         }},
    };
    static const com::MemberTable table(members);
    return table;
}

// Answers a property get with a new list object that holds its own copy of the names. A list
// already handed out therefore keeps its names and its position when the document's vectors change
// or the property is read again.
com::HRESULT GiveFontNames(const std::vector<std::string>& names, const com::Call& c) {
    com::Ptr<FontNames> list = com::make_object<FontNames>();
    list->names = names;
    // The smart pointer drops its reference when the function returns. This extra one belongs to
    // the variant, which adopts the pointer; without it the caller would be left with a destroyed
    // object.
    list->AddRef();
    Variant::adopt(static_cast<com::IDispatch*>(list.get())).detach(c.result);
    return com::S_OK;
}

const com::MemberTable& FontDocument::member_table() {
    static const com::Member members[] = {
        {"LogicalFonts", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kFontRet,
         [](void* self, const com::Call& c) { return GiveFontNames(static_cast<FontDocument*>(self)->logical, c); }},
        {"PhysicalFonts", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kFontRet,
         [](void* self, const com::Call& c) { return GiveFontNames(static_cast<FontDocument*>(self)->physical, c); }},
    };
    static const com::MemberTable table(members);
    return table;
}

// Gives each test an open map document and helpers that write the INI file and the database files
// the two load calls read.
class DocSettingsTest : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        WithMapDocument();
        docdb_testing::CreateMapDocument(map->Document());
    }
    // The module variables outlive a test, so they are set back here, with the zoom limits at 50
    // and 5000000, the same values the "defaults" case of the settings table expects. The forms
    // databases and the schema are closed before the base class takes its own set-up down.
    void TearDown() override {
        m::MonitorResources(false);
        // The configuration reason is cleared only if it is set. Other read-only reasons are left
        // alone.
        if (m::ReadOnlyReasons() & m::ReadOnlyReasonConfig) m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 0);
        FORMMGR_MODULE::CloseCustomDatabases();
        FORMMGR_MODULE::CloseFormSchema();
        m::DimensionColour = Variant();
        m::ClosingDown = false;
        m::MapSymbolsToLayers = true;
        m::AllowSelectionToCompound = false;
        m::MinZoomScale = 50;
        m::MaxZoomScale = 5000000;
        DocDbTest::TearDown();
    }
    // ORBELGIS.INI as exactly these [General] lines.
    static void WriteGeneral(const std::vector<std::string>& lines) {
        // Truncating drops the lines of an earlier case, so a key that is not listed is truly
        // missing and the default applies. A line may also be a section header: the keys after it
        // then belong to that section and no longer to [General].
        std::ofstream ini(m::MainIniPath, std::ios::trunc);
        ini << "[General]\n";
        for (const std::string& line : lines) ini << line << "\n";
    }
    // A new document's databases in the state folder, with forms and attribute databases.
    static void PutDocumentDatabases() {
        // Existing files are overwritten, so a loop can call this for each case and start from
        // unchanged databases. The earlier case must have closed its databases by then.
        for (const char* file : {"TREVAST.MDB", "CONFIG.MDB"})
            std::filesystem::copy_file(m::TrevastDir + file, m::StatePath + file,
                                       std::filesystem::copy_options::overwrite_existing);
        // These three are copies of one empty database under the names that the forms and
        // attribute modules open.
        for (const char* file : {"FORMS.MDB", "TMP_FORM.MDB", "ATTRIBS.MDB"})
            std::filesystem::copy_file(m::TrevastDir + "EMPTY.MDB", m::StatePath + file,
                                       std::filesystem::copy_options::overwrite_existing);
        // Their databases count as open, as after the program's first opening.
        CONFIG_MODULE::SetConfigLoaded();
        // The units library looks once in the process for its labels' translations, which
        // the build tree has not: its notice goes to the batch prompter.
        auto scripted = platform::ui::installPrompter(std::make_unique<platform::ui::BatchPrompter>());
        CONFIG_MODULE::UnitsLibrary();
        // installPrompter hands back the prompter it replaces, which is how the earlier one was
        // kept. From here on notices go to it again.
        platform::ui::installPrompter(std::move(scripted));
    }
    com::Late Document() const { return map->Document(); }
    // Reads the value from the engine's document itself, so a test sees what arrived there and not
    // what a module variable holds.
    std::int32_t DocumentLong(const char* member) const { return vb::CLng(Document().get(member)); }
};

// The sizes are read as the leading number of the text, rounded, and kept at four or more.
TEST_F(DocSettingsTest, HitAndSnapSizesReachTheEngineAtLeastFourAndRoundedHalfToEven) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::int32_t hit, snap;
    };
    // Halves go to the even neighbour: 8.5 gives 8, while "9.5px" is read as 9.5 and gives 10.
    // Text without a leading number counts as 0 and, like -7, is raised to 4. The defaults 12 and
    // 10 hold only where the key is missing.
    const Case cases[] = {
        {"defaults", {}, 12, 10},
        {"below four", {"HitSize=2", "SnapSize=3.9"}, 4, 4},
        {"no number", {"HitSize=abc", "SnapSize=-7"}, 4, 4},
        {"fractions", {"HitSize=8.5", "SnapSize=12.6"}, 8, 13},
        {"leading number", {"HitSize=9.5px", "SnapSize= 6"}, 10, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGeneral(c.lines);
        m::LoadViewSettings();
        EXPECT_EQ(DocumentLong("HitSize"), c.hit);
        EXPECT_EQ(DocumentLong("SnapSize"), c.snap);
    }
}

TEST_F(DocSettingsTest, ViewSettingsKeepTheEnginesVersionAndMapTheStandardFonts) {
    WriteGeneral({});
    // Emptied first, so that a text left by an earlier load cannot satisfy the checks below.
    m::VersionText.clear();
    m::LoadViewSettings();
    EXPECT_FALSE(m::VersionText.empty());
    EXPECT_EQ(m::VersionText, vb::CStr(Document().get("Version")));
    EXPECT_DOUBLE_EQ(vb::CDbl(Document().get("FontUnits")), 1000.0);
    const char* names[] = {"Arial", "Times New Roman Bold", "Times New Roman", "Courier New"};
    // The position in the array is the expected code: "Arial" is 0 and "Courier New" is 3.
    // Changing the order of the names changes what is checked.
    for (std::int32_t code = 0; code < 4; ++code) {
        const Variant name = Variant::from_utf8(names[code]);
        EXPECT_EQ(vb::CLng(Document().get("LogicalFontCode", {name})), code) << names[code];
    }
}

// The class properties live in numbered sets. Sets 100, 3 and 102 must follow the dimension
// colour, and set 2 must not.
TEST_F(DocSettingsTest, AChangedDimensionColourReachesEverySchemeWhileTheBaseSetKeepsItsOwn) {
    WriteGeneral({});
    m::DimensionColour = Variant(std::int32_t{0x000000FF});
    m::LoadViewSettings();
    // Fetches the property object afresh on each call, so the checks after the change do not rely
    // on an object obtained before it.
    const auto classProperty = [&](std::int32_t set, std::int32_t classID) {
        return ENGINECALL::ObjectOf(Document().call("GetClassProperty", {Variant(set), Variant(classID)}));
    };
    // Taken after a load with another dimension colour, 0x000000FF. The last check compares
    // against it to show that the second colour left set 2 as it was.
    const std::int32_t baseColour = vb::CLng(classProperty(2, 0x290000).get("Color"));
    // What the configuration does when the dimension colour changes.
    m::DimensionColour = Variant(std::int32_t{0x0000FF00});
    // Called directly, without loading the view settings again: this call alone has to carry the
    // new colour into the sets.
    m::SetupClassProperties();
    for (const std::int32_t classID : {0x290000, 0x410000, 0x900000}) {
        SCOPED_TRACE(classID);
        for (const std::int32_t set : {100, 3, 102}) {
            const com::Late property = classProperty(set, classID);
            EXPECT_EQ(vb::CLng(property.get("Color")), 0x0000FF00) << "set " << set;
            EXPECT_EQ(vb::CLng(property.get("Priority")), 0) << "set " << set;
        }
        const com::Late base = classProperty(2, classID);
        // Only class 0x290000 had its earlier colour noted, so for the three classes in the loop
        // the check is just that the new colour did not arrive in set 2.
        EXPECT_NE(vb::CLng(base.get("Color")), 0x0000FF00);
        EXPECT_EQ(vb::CLng(base.get("Priority")), 0);
    }
    EXPECT_EQ(vb::CLng(classProperty(2, 0x290000).get("Color")), baseColour);
}

// A default is used when the file, the section or the key is missing. A key that is present with
// nothing after the equals sign counts as found and gives an empty text.
TEST_F(DocSettingsTest, DocumentPropertiesComeBackCutTo255CharactersOrAsTheDefault) {
    const std::string path = m::StatePath + "DOCPROP.INI";
    std::filesystem::remove(path);
    EXPECT_EQ(vb::CStr(m::GetDocumentProperty("General", "CurrentArea", "1")), "1") << "no file";
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the first read. The value of Long has 300 characters, of which 255 come back.
    std::ofstream(path) << "[General]\nLong=" << std::string(300, 'x') << "\nNextImageNumber=17\nEmpty=\n";
    EXPECT_EQ(vb::CStr(m::GetDocumentProperty("General", "Long", "")), std::string(255, 'x'));
    const Variant number = m::GetDocumentProperty("General", "NextImageNumber", "0");
    // A value that looks like a number is still handed out as a string; turning it into one is up
    // to the caller.
    EXPECT_EQ(number.vt, com::VT_BSTR);
    EXPECT_EQ(vb::CStr(number), "17");
    EXPECT_EQ(vb::CStr(m::GetDocumentProperty("General", "CurrentArea", "1")), "1") << "no key";
    EXPECT_EQ(vb::CStr(m::GetDocumentProperty("Other", "Long", "dflt")), "dflt") << "no section";
    EXPECT_EQ(vb::CStr(m::GetDocumentProperty("General", "Empty", "dflt")), "");
    // What is written reads back, also through the application object the extensions have.
    m::SetDocumentProperty("General", "CurrentArea", "65537");
    EXPECT_EQ(vb::CStr(m::GetDocumentProperty("General", "CurrentArea", "1")), "65537");
    com::Ptr<Trevast> trevast = com::make_object<Trevast>();
    // Takes a reference of its own beside the one trevast holds. The calls below go by name, as a
    // late-bound caller's do.
    const com::Late app(com::Ptr<com::IDispatch>::retain_raw(static_cast<com::IDispatch*>(trevast.get())));
    const auto text = [](const char* t) { return Variant::from_utf8(t); };
    EXPECT_EQ(vb::CStr(app.call("GetDocumentProperty", {text("General"), text("CurrentArea"), text("1")})), "65537");
    EXPECT_EQ(vb::CStr(app.call("GetDocumentProperty", {text("General"), text("Long"), text("")})),
              std::string(255, 'x'));
    EXPECT_EQ(vb::CStr(app.call("GetDocumentProperty", {text("General"), text("None"), text("dflt")})), "dflt");
}

// Most keys are read by their leading number, with the default only for a missing key.
// TestPolygonInternals is on only for the exact text 1.
TEST_F(DocSettingsTest, DocumentSettingsReadTheGeneralKeysAndTheExactOneForPolygonInternals) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool symbolsToLayers, toCompound;
        double minZoom, maxZoom;
        std::int16_t reimport;
        bool internals;
    };
    // "yes" has no leading number and reads as 0, so MapSymbolsToLayers becomes false although its
    // default is true; in the same way MinZoomScale=abc gives 0 and not 50. "-1x" reads as -1,
    // which is true. AllowReimportLayerInfo rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
    // The quotes keep the blank in "1 ", so it is not the exact 1.
    const Case cases[] = {
        {"defaults", {}, true, false, 50, 5000000, 0, false},
        {"numbers",
         {"MapSymbolsToLayers=0", "AllowSelectionToCompound=2", "MinZoomScale=12.5", "MaxZoomScale=1e6",
          "AllowReimportLayerInfo=2.5", "TestPolygonInternals=1"},
         false, true, 12.5, 1e6, 2, true},
        {"words", {"MapSymbolsToLayers=yes", "AllowSelectionToCompound=-1x", "MinZoomScale=abc",
                   "AllowReimportLayerInfo=3.5", "TestPolygonInternals=yes"},
         false, true, 0, 5000000, 4, false},
        {"trailing blank", {"TestPolygonInternals=\"1 \""}, true, false, 50, 5000000, 0, false},
        {"one again", {"TestPolygonInternals=1"}, true, false, 50, 5000000, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutDocumentDatabases();
        WriteGeneral(c.lines);
        m::LoadViewSettings();
        m::LoadDocumentSettings();
        EXPECT_EQ(m::MapSymbolsToLayers, c.symbolsToLayers);
        EXPECT_EQ(m::AllowSelectionToCompound, c.toCompound);
        EXPECT_DOUBLE_EQ(m::MinZoomScale, c.minZoom);
        EXPECT_DOUBLE_EQ(m::MaxZoomScale, c.maxZoom);
        EXPECT_EQ(m::AllowReimportLayerInfo, c.reimport);
        EXPECT_EQ(vb::CBool(Document().get("TestPolygonInternals")), c.internals);
        // Closes the files before the next round copies new ones over them.
        DBMGR_MODULE::CloseDocumentDatabases();
    }
}

// The lettered grid's origin is read with every document's settings.
TEST_F(DocSettingsTest, DocumentSettingsReadTheGridOrigin) {
    PutDocumentDatabases();
    // The header comes first, so [General] stays empty and the three keys are read from
    // [Gazetteer].
    WriteGeneral({"[Gazetteer]", "GridOriginEast=-1000000000", "GridOriginNorth=-500000000", "UseGridReferences=2"});
    m::LoadViewSettings();
    m::LoadDocumentSettings();
    EXPECT_DOUBLE_EQ(GRIDREF_MODULE::GridOriginEast, -1000000000);
    EXPECT_DOUBLE_EQ(GRIDREF_MODULE::GridOriginNorth, -500000000);
    EXPECT_EQ(GRIDREF_MODULE::UseGridReferences, 2);
    // Measured from the origin just read, the point lies 1001000000 to the east and 501000000 to
    // the north. The letters depend on these distances, so the check covers the use of the origin
    // as well as its reading.
    EXPECT_EQ(GRIDREF_MODULE::FormatGridReference(1000000, 1000000, 6), "SV0101");
    DBMGR_MODULE::CloseDocumentDatabases();
    // This fixture's TearDown does not touch the grid variables, so the test sets them back
    // itself. The checks above do not end the test when they fail, so these lines are still
    // reached.
    GRIDREF_MODULE::GridOriginEast = GRIDREF_MODULE::GridOriginNorth = 0;
    GRIDREF_MODULE::UseGridReferences = 1;
}

TEST_F(DocSettingsTest, DocumentSettingsOpenTheDatabasesAndLeaveNoTransactionNorClosingDown) {
    PutDocumentDatabases();
    WriteGeneral({});
    // Two open levels and a set ClosingDown are left over on purpose, so that the load has
    // something to clear. A single commit or rollback would leave level 1.
    m::ObBeginTrans("test");
    m::ObBeginTrans("test");
    // Stops the test here if the two levels are not open, since a later level of 0 would then
    // prove nothing.
    ASSERT_EQ(m::TransactionLevel(), 2);
    m::ClosingDown = true;
    m::LoadViewSettings();
    m::LoadDocumentSettings();
    EXPECT_EQ(m::TransactionLevel(), 0);
    EXPECT_FALSE(m::ClosingDown);
    EXPECT_EQ(DBMGR_MODULE::DocDBPath, m::StatePath);
    EXPECT_TRUE(DBMGR_MODULE::TrevastDB);
    // The forms and attribute databases of the document database folder, open.
    EXPECT_EQ(FORMMGR_MODULE::FormsDBPath, m::StatePath + "FORMS.MDB");
    EXPECT_EQ(FORMMGR_MODULE::TmpFormsDBPath, m::StatePath + "TMP_FORM.MDB");
    EXPECT_EQ(ATTRMGR_MODULE::AttribsDBPath, m::StatePath + "ATTRIBS.MDB");
    EXPECT_TRUE(FORMMGR_MODULE::FormsDB);
    EXPECT_TRUE(FORMMGR_MODULE::TmpFormsDB);
    EXPECT_TRUE(ATTRMGR_MODULE::AttribsDB);
    // No run-time forms in this document: the schema is made and stays closed.
    EXPECT_TRUE(FORMMGR_MODULE::FormSchema);
    EXPECT_FALSE(FORMMGR_MODULE::SchemaOpen);
    // The resource monitor is loaded, not shown.
    frmResourcesFree& monitor = forms::ThisModule().instance<frmResourcesFree>();
    EXPECT_TRUE(monitor.loaded());
    EXPECT_FALSE(monitor.Visible());
    // Closing the document's databases closes the forms databases too.
    DBMGR_MODULE::CloseDocumentDatabases();
    EXPECT_FALSE(FORMMGR_MODULE::FormsDB);
    EXPECT_FALSE(FORMMGR_MODULE::TmpFormsDB);
    EXPECT_FALSE(ATTRMGR_MODULE::AttribsDB);
}

TEST_F(DocSettingsTest, TheDocumentSinkHearsOfEachLoadOnceTheEngineAndTheDatabasesAreReady) {
    PutDocumentDatabases();
    WriteGeneral({"HitSize=7", "MinZoomScale=20"});
    // The sink is loaded before the settings are, so that it hears the first event too.
    const auto sink = host_testing::LoadFake("DocSink");
    std::vector<std::string> seen;
    // Notes the state at the moment of each event by reading the engine and the module variables
    // live. It refers to the local list seen, so it must not be called after the test has ended.
    sink->onFire = [&](const std::string& event, com::VARIANT**) {
        // What the extension finds when it is told.
        seen.push_back(event + " hit " + std::to_string(DocumentLong("HitSize")) + " databases " +
                       (DBMGR_MODULE::TrevastDB ? "open" : "closed") + " forms " +
                       (FORMMGR_MODULE::FormsDB ? "open" : "closed") + " zoom " +
                       std::to_string(static_cast<int>(m::MinZoomScale)));
        return 0;
    };
    m::LoadViewSettings();
    m::LoadDocumentSettings();
    // The [General] settings are read after the document hook.
    EXPECT_EQ(seen, (std::vector<std::string>{"HookInitialiseDocument hit 7 databases closed forms closed zoom 50",
                                              "HookOpenDatabase hit 7 databases open forms open zoom 50",
                                              "HookInitialise hit 7 databases open forms open zoom 50"}));
    // The file's value 20 is in place once the load is over, although the three hooks still found
    // 50.
    EXPECT_DOUBLE_EQ(m::MinZoomScale, 20);
    host_testing::UnloadAll({"DocSink"});
}

TEST_F(DocSettingsTest, AReadOnlyDocumentsFormsDatabasesOpenReadOnly) {
    PutDocumentDatabases();
    DBMGR_MODULE::DocDBPath = m::StatePath;
    DBMGR_MODULE::DocDBReadOnly = true;
    // Only the forms file loses its write permission. The attribute file stays writable, so its
    // read-only opening below comes from DocDBReadOnly and not from the file system.
    std::filesystem::permissions(m::StatePath + "FORMS.MDB", std::filesystem::perms::owner_read);
    FORMMGR_MODULE::InitFormsDatabase();
    ATTRMGR_MODULE::InitAttribDatabase();
    // Given back before the ASSERT lines, which may leave the test early. A file left without
    // write permission could not be overwritten by a later copy.
    std::filesystem::permissions(m::StatePath + "FORMS.MDB", std::filesystem::perms::owner_all);
    ASSERT_TRUE(FORMMGR_MODULE::FormsDB);
    EXPECT_TRUE(FORMMGR_MODULE::FormsDB->read_only());
    ASSERT_TRUE(ATTRMGR_MODULE::AttribsDB);
    EXPECT_TRUE(ATTRMGR_MODULE::AttribsDB->read_only());
}

// LoadFontList adds to what the list box holds and does not clear it. The first half uses the
// substitute document, the second the engine's own.
TEST_F(DocSettingsTest, FontListsAddTheLogicalOrThePhysicalNamesAndNothingForAnEmptyList) {
    forms::Form form("frmFontList", forms::ThisModule());
    form.Load();
    auto& list = form.add<forms::ListBox>("lstFonts");
    const auto items = [&] {
        std::vector<std::string> texts;
        for (std::int16_t i = 0; i < list.ListCount(); ++i) texts.push_back(list.List(i));
        return texts;
    };
    const com::Ptr<com::IDispatch> engineDocument = m::MapDocument;
    com::Ptr<FontDocument> fonts = com::make_object<FontDocument>();
    fonts->logical = {"Arial", "Times New Roman Bold"};
    fonts->physical = {"Liberation Sans", "Liberation Serif"};
    // The engine's document was kept one step earlier and goes back before the second half, which
    // needs the real lists.
    m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(static_cast<com::IDispatch*>(fonts.get()));
    list.AddItem("kept");
    m::LoadFontList(list, true);
    EXPECT_EQ(items(), (std::vector<std::string>{"kept", "Arial", "Times New Roman Bold"}));
    list.Clear();
    m::LoadFontList(list, false);
    EXPECT_EQ(items(), (std::vector<std::string>{"Liberation Sans", "Liberation Serif"}));
    // With no logical names the call adds nothing, so the physical names from the call before are
    // still the whole content.
    fonts->logical.clear();
    m::LoadFontList(list, true);
    EXPECT_EQ(items(), (std::vector<std::string>{"Liberation Sans", "Liberation Serif"})) << "an empty list";
    m::MapDocument = engineDocument;

    // The engine's own lists: the standard fonts after its default entry; it keeps no list of
    // physical names, and its refusal reaches the caller with the list as it was.
    list.Clear();
    m::MapStandardFonts();
    m::LoadFontList(list, true);
    const std::vector<std::string> logical = items();
    // Guards the step of four back from the end in the next check, which would otherwise start
    // before the first item.
    ASSERT_GE(logical.size(), 4u);
    // Only the last four are compared, because the engine puts an entry of its own in front of
    // them.
    EXPECT_EQ(std::vector<std::string>(logical.end() - 4, logical.end()),
              (std::vector<std::string>{"Arial", "Times New Roman Bold", "Times New Roman", "Courier New"}));
    // The engine's E_NOTIMPL arrives as a raised error whose number is the converted HRESULT. The
    // list box must still hold the logical names afterwards.
    EXPECT_EQ(vanilla_testing::raisedError([&] { m::LoadFontList(list, false); }), vb::numberOf(com::E_NOTIMPL));
    EXPECT_EQ(items(), logical);
}

}  // namespace
