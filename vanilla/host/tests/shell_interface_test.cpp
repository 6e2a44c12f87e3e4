// The host shell object the layer dialog's library calls back through, on the real main
// window over a new document: driven by a stand-in library registered under the library's
// program name that calls it through its slots, and directly through its interface pointer
// and by name. Rows are read back from the SQLite files with the sqlite3 program.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ifaces/LAYERDLG.h"
#include "phrasebook/DISPATCH.h"
#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/dao/dao.h"
#include "platform/dao/faces.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/host/OrbelShellInterface.h"
#include "vanilla/host/TrevastSupport.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/TEXTIP_MODULE.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/themes/SCHEMES_MODULE.h"
#include "vanilla/themes/frmThemeControl.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using docdb_testing::sqlite3_cli;

platform::sys::NativeLibrary* LayerDialogModule() {
    return com::ModuleLoader::load(HOST_TEST_LAYER_DIALOG_MODULE);
}

// A text of the test's own for one call.
struct Text {
    // Owns its BSTR from construction to destruction. Copying is deleted because two holders would
    // free the same string twice.
    explicit Text(const std::string& value) : bstr(com::bstr_from_utf8(value)) {}
    ~Text() { com::SysFreeString(bstr); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    com::BSTR bstr;
};

// For a string that a member hands out and the caller must free. Setting the variable to null
// afterwards lets the same one serve as the next out-parameter without a stale pointer in it.
std::string Taken(com::BSTR& text) {
    std::string value = com::bstr_to_utf8(text);
    com::SysFreeString(text);
    text = nullptr;
    return value;
}

// The program's form or control as the library holds it.
com::Ptr<com::IDispatch> FaceOf(forms::Object& object) {
    com::IDispatch* face = nullptr;
    // The reference that giveObject leaves in `face` is taken over by adopt, not counted again, so
    // the returned Ptr is what releases it.
    trevast_support::giveObject(&face, &object);
    return com::Ptr<com::IDispatch>::adopt(face);
}

class ShellInterfaceTest : public mainwin_testing::ToolbarWindowTest {
protected:
    void SetUp() override {
        ToolbarWindowTest::SetUp();
        Open(0);
        document = Late(m::MapDocument);
        // The sets are registered before CommitPropertySets, and both steps come before a test
        // makes a layer with its reference property through Layer.
        for (std::int32_t set : {2, 3, 100, 102}) document.call("RegisterPropertySet", {Variant(set)});
        document.call("CommitPropertySets");
        ASSERT_NO_FATAL_FAILURE(mainwin_testing::RegisterServerModule(HOST_TEST_LAYER_DIALOG_MODULE));
        Initialised();
        // A modal form would wait for a user, so each is answered here. Message boxes go to the
        // scripted prompter and the input panel to answerPanel if it is set; the rest, including a
        // panel without answerPanel, go to onModal. With no handler left the test fails, and the
        // form is hidden so that the run goes on.
        forms::setModalShowHook([this](forms::Form& shown) {
            if (auto* box = dynamic_cast<frmMsgBox*>(&shown)) return vanilla_testing::answerMessageBoxByPrompter(*box);
            if (auto* panel = dynamic_cast<frmPopupIP*>(&shown); panel && answerPanel) return answerPanel(*panel);
            if (onModal) return onModal(shown);
            ADD_FAILURE() << "unexpected modal form " << shown.Name();
            shown.Hide();
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it is taken out before anything else is torn down.
        forms::setModalShowHook({});
        m::ReleaseStyleEditorLib();
        if (auto* module = LayerDialogModule()) module->function<void (*)()>("HostTestLayerDialogForget")();
        host_testing::UnloadAll({"Tablebrowse"});
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        // Counted downwards because Unload takes the form out of the collection and shifts those
        // after it. The index is signed, so an empty collection starts at -1 and the loop is
        // skipped.
        for (std::int16_t i = loaded.Count() - 1; i >= 0; --i)
            if (loaded.Item(i).Name() == "frmThemeControl") loaded.Item(i).Unload();
        // SaveLayout is a global of the program; left on, it would carry over into the next test.
        m::SaveLayout = false;
        // The fixture's reference to the document is dropped before the base class tears the
        // window down.
        document = {};
        ToolbarWindowTest::TearDown();
    }

    // The shell the program handed the library when it made it.
    IOrbelShell* LibraryShell() {
        // The request makes the library if there is none yet, and until then it has been handed no
        // shell. EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_TRUE(m::GetStyleEditorLib());
        auto* module = LayerDialogModule();
        // The pointer is borrowed: tests compare it or call through it but do not release it.
        return module ? module->function<IOrbelShell* (*)()>("HostTestLayerDialogShell")() : nullptr;
    }
    int Initialised() {
        auto* module = LayerDialogModule();
        // -1 means the module could not be had, which no count of initialisations can be mistaken
        // for.
        return module ? module->function<int (*)()>("HostTestLayerDialogInitialised")() : -1;
    }

    // The sqlite3 program opens the file by itself, so this sees what has reached the disk, not an
    // edit still pending in one of the program's recordsets.
    std::string Config(const std::string& sql) { return sqlite3_cli(DBMGR_MODULE::ConfigPath, sql); }
    std::string Document(const std::string& sql) { return sqlite3_cli(DBMGR_MODULE::TrevastPath, sql); }
    // The name goes into the statement as it stands, so it must hold no apostrophe. IsCurrent and
    // IsDefault get the same flag.
    static void AddScheme(const std::string& name, bool current) {
        const std::string flag = current ? "True" : "False";
        DBMGR_MODULE::ConfigDB->execute("INSERT INTO LayerSchemes (Name, IsCurrent, IsDefault, IsLocked) VALUES ('" +
                                        name + "', " + flag + ", " + flag + ", False)");
        // Every scheme has its table of layer settings.
        SCHEMES_MODULE::SaveLayerScheme(name);
    }
    // Each scheme as "name:" and its IsCurrent and IsLocked as 1 or 0, "," between.
    std::string Schemes() {
        // Comparing with 0 turns any stored form of True, such as -1, into 1. "Day:10" thus reads
        // as Day, current and not locked.
        return Config("SELECT group_concat(Name || ':' || (IsCurrent <> 0) || (IsLocked <> 0), ',') FROM LayerSchemes");
    }
    static std::int32_t Layer(const std::string& name) {
        const std::int32_t id = LAYERS_MODULE::GetOrCreateLayer(name);
        // The call gets a copy, so the id returned is the one GetOrCreateLayer gave, whatever
        // happens to the argument.
        std::int32_t layer = id;
        REFPROPS_MODULE::CreateLayerReferencePropertyFor(layer);
        return id;
    }
    Late LayerProperty(std::int32_t layerID) {
        // The document finds a property by a reference that combines the kind, here RefLayer, with
        // the layer's id.
        const Variant ref(REFPROPS_MODULE::MakeRef(REFPROPS_MODULE::RefLayer, layerID));
        return ENGINECALL::ObjectOf(document.call("GetReferenceProperty", {ref}));
    }

    Late document;
    // Set by a test that expects the input panel; it must press OK or Cancel, as the panel is
    // shown modally.
    std::function<void(frmPopupIP&)> answerPanel;
    std::function<void(forms::Form&)> onModal;
    // Made without the library, so a test can call the shell's members without loading the dialog
    // at all.
    com::Ptr<OrbelShellInterface> own = com::make_object<OrbelShellInterface>();
};

// The dialog's whole round: each slot it uses, what it answers and what it changed.
TEST_F(ShellInterfaceTest, TheDialogCallsEverySlotItUsesAndTheDocumentCastsBack) {
    const std::int32_t kerbs = Layer("Kerbs");
    const std::int32_t scratch = Layer("Scratch");
    // Read before the drive, to be compared with what LayerCode answers in the log.
    const std::int32_t code = LAYERS_MODULE::GetLayerCode(kerbs);
    DBMGR_MODULE::TrevastDB->execute("INSERT INTO LayerGroups (Name, Pseudo) VALUES ('Furniture', False)");
    const std::int32_t group = std::stoi(Document("SELECT ID FROM LayerGroups WHERE Name = 'Furniture'"));
    // Day starts as the current scheme and Dusk as the one to switch to; the switch is what later
    // makes deleting Dusk a refused request.
    AddScheme("Day", true);
    AddScheme("Dusk", false);
    // Counted while Scratch still exists. The drive deletes Scratch and makes one new layer, so
    // the same number is expected at the end.
    const std::string layers = Document("SELECT count(*) FROM Layers");
    m::SaveLayout = true;
    const com::Ptr<host_testing::FakeExtension> browser = host_testing::LoadFake("Tablebrowse");

    frmThemeControl& tool = forms::ThisModule().instance<frmThemeControl>();
    tool.Load();
    const com::Ptr<com::IDispatch> toolFace = FaceOf(tool);
    bool shownModal = false;
    // Comparing addresses shows that the form shown is the very one whose face the library was
    // given, not another instance of its class.
    onModal = [&](forms::Form& shown) {
        shownModal = &shown == &tool;
        shown.Hide();
    };
    answerPanel = [](frmPopupIP& panel) {
        panel.bedIP().put("Text", Variant::from_utf8("Evening"));
        panel.cmdOK().setValue(true);
    };
    // Queued in the order the drive meets them: the refused scheme at slot 20, then the layer's
    // deletion at slot 29, where 6 is Yes.
    answerNextMessage(1, "Cannot delete the current layer scheme");
    answerNextMessage(6, "Are you sure you wish to delete layer 'Scratch' ?");
    // The main window is the current view, as from the program's start.
    m::SetActiveViewForm(&W());

    // This request makes the library and gives it its shell, which the drive below needs in order
    // to call anything.
    ASSERT_NE(LibraryShell(), nullptr);
    auto* module = LayerDialogModule();
    using Drive = const char* (*)(com::IDispatch*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                  const char*, const char*);
    const std::int32_t reference = REFPROPS_MODULE::MakeRef(REFPROPS_MODULE::RefLayer, kerbs);
    const std::string log = module->function<Drive>("HostTestLayerDialogDrive")(toolFace.get(), kerbs, group, scratch,
                                                                                 reference, "Dusk", "Night");
    // Both values are asked of the document, not written as literals: the index for 2500, then the
    // scale belonging to that index, which need not be 2500 itself.
    const std::int32_t index = vb::CLng(document.get("VisScaleIndex", {Variant(2500.0)}));
    const long scale = static_cast<long>(vb::CDbl(document.get("VisScale", {Variant(index)})));
    // One line per call: the slot in the interface's table, the member, the HRESULT in hex, then
    // the answer. Slots 0 to 6 belong to IUnknown and IDispatch, so the shell's own start at 7. A
    // True comes back as -1.
    const std::string expected =
        "7 UpdateLayerRefProp: 00000000\n"
        "8 SaveColourSchemesToStartupDB: 00000000\n"
        "9 Renderers: 00000000 object\n"
        "10 VisScaleIndex: 00000000 " + std::to_string(index) + "\n"
        "11 VisScale: 00000000 " + std::to_string(scale) + "\n"
        "12 TrevastDB: 00000000 object TREVAST.MDB\n"
        "13 LayersTable: 00000000 object Layers\n"
        "14 LayerName: 00000000 Kerbs\n"
        "15 LayerCode: 00000000 " + std::to_string(code) + "\n"
        "16 GetCurrentLayerScheme: 00000000 Day 0\n"
        "17 SetLayerScheme: 00000000\n"
        "18 NewLayerScheme: 00000000 -1\n"
        "19 SaveLayerScheme: 00000000\n"
        "20 DeleteLayerScheme: 00000000 0\n"
        "21 GetLayerSchemes: 00000000 Day|Dusk|Night|\n"
        "22 RefreshLayerProperties: 00000000\n"
        "24 DocGrid: 00000000 object\n"
        "25 DocAreaAnnotationPropertyReference: 00000000\n"
        "26 PropertyChanged: 00000000\n"
        "27 UserLevel: 00000000 0\n"
        "29 DeleteLayer: 00000000\n"
        "30 RenameLayer: 00000000\n"
        "31 CreateLayer: 00000000 new\n"
        "32 RenameLayerGroup: 00000000\n"
        "33 EditRecord: 00000000\n"
        "34 ShowTopmost: 00000000\n"
        "35 ShowTopmostModal: 00000000\n"
        "36 HideTopmost: 00000000\n"
        "37 PopupIP: 00000000 -1 Evening\n"
        "38 Position: 00000000 none\n"
        "39 SavePosition: 00000000\n"
        "40 CodeInUse: 00000000 -1\n"
        "41 PopupIPCtrl: 00000000 0\n"
        "42 HOSTCSI: 00000000 24\n"
        "43 TheDoc: 00000000 IMapDocument\n"
        "44 SupportsQuickModes: 00000000 0\n";
    // Compared as one text, so a call missing, added or out of order fails as surely as a wrong
    // answer.
    EXPECT_EQ(log, expected);
    EXPECT_EQ(boxes().pending(), 0u);

    // What landed: the schemes in both configuration files, the layers and groups in the
    // document database, the broadcast, the window and its stored placement.
    EXPECT_EQ(sqlite3_cli(DBMGR_MODULE::StartupConfigPath, "SELECT group_concat(Name, ',') FROM LayerSchemes"),
              "Day,Dusk");
    // Slot 17 made Dusk current and locked it, which took the current flag from Day. Night came at
    // slot 18, after slot 8 had saved the schemes to the startup file, so that file has only Day
    // and Dusk.
    EXPECT_EQ(Schemes(), "Day:00,Dusk:11,Night:00");
    // Night was saved at slots 18 and 19, before Scratch was deleted, so its table has a row for
    // each layer counted at the start.
    EXPECT_EQ(Config("SELECT count(*) FROM [LayerScheme: Night]"), layers);
    EXPECT_EQ(Document("SELECT count(*) FROM Layers WHERE Name = 'Scratch'"), "0");
    EXPECT_EQ(Document("SELECT Name FROM Layers WHERE LayerID = " + std::to_string(kerbs)), "Kerb Lines");
    EXPECT_EQ(Document("SELECT Name FROM LayerGroups WHERE ID = " + std::to_string(group)), "Street Furniture");
    EXPECT_EQ(Document("SELECT count(*) FROM Layers"), layers) << "one deleted, one made";
    // The list is searched, not compared whole, since the drive may cause other signals to the
    // extension as well.
    bool refreshed = false;
    for (const std::string& call : browser->calls) refreshed = refreshed || call == "Signal REFRESHLAYERS|";
    EXPECT_TRUE(refreshed);
    EXPECT_TRUE(shownModal);
    EXPECT_FALSE(tool.Visible());
    // Only the end is checked: the numbers before it depend on where the window stood.
    EXPECT_TRUE(INIFILE_MODULE::GetINIFileString("Dialogs", "LayerDialog", "").ends_with("|wide"));
    EXPECT_EQ(vb::CLng(ENGINECALL::ObjectOf(document.get("AreaAnnotationProperty")).get("Reference")), reference);
    EXPECT_EQ(DBMGR_MODULE::LayersTable->edit_mode(), dao::EditMode::InProgress) << "journalled, then put into edit";
    // Ends the edit that EditRecord began, so that the shared table is not torn down with an edit
    // open.
    DBMGR_MODULE::LayersTable->cancel_update();
}

// The faces are of the program's own open objects: what the dialog moves, the program sees.
TEST_F(ShellInterfaceTest, TheDatabaseTableAndDocumentAreTheProgramsOwn) {
    com::IDispatch* database = nullptr;
    com::IDispatch* table = nullptr;
    com::IDispatch* theDoc = nullptr;
    ASSERT_EQ(own->TrevastDB(&database), com::S_OK);
    ASSERT_EQ(own->LayersTable(&table), com::S_OK);
    ASSERT_EQ(own->TheDoc(&theDoc), com::S_OK);
    // The adopted pointers release the three references at the end of the test. Until then the raw
    // pointers stay valid for the checks below.
    const auto faces = std::make_tuple(com::Ptr<com::IDispatch>::adopt(database), com::Ptr<com::IDispatch>::adopt(table),
                                       com::Ptr<com::IDispatch>::adopt(theDoc));
    // The face is a wrapper, so what is compared is the database object behind it. The document
    // needs no such step: its own interface pointer is handed out.
    EXPECT_EQ(dao::databaseBehind(database), DBMGR_MODULE::TrevastDB.get());
    EXPECT_EQ(dao::recordsetBehind(table), DBMGR_MODULE::LayersTable.get());
    EXPECT_EQ(theDoc, m::MapDocument.get());
    // Moved through the face, read from the program's recordset. Positions count from 0, so with
    // ten rows the last is at 9.
    Late(table).call("MoveLast");
    EXPECT_EQ(DBMGR_MODULE::LayersTable->position(), DBMGR_MODULE::LayersTable->record_count() - 1);

    // A closed document's: Nothing.
    const auto keep = std::exchange(DBMGR_MODULE::LayersTable, nullptr);
    // `table` still holds the earlier non-null pointer, so finding null below proves that the
    // member wrote to it.
    ASSERT_EQ(own->LayersTable(&table), com::S_OK);
    EXPECT_EQ(table, nullptr);
    DBMGR_MODULE::LayersTable = keep;
}

// What the shell's members are handed or find amiss comes back as a failed call.
TEST_F(ShellInterfaceTest, FailuresComeBackAsFailedCalls) {
    // The shell itself serves as an object that is real but neither a database nor a form, which
    // gives a type mismatch (13) and not an object not set (91).
    const com::Ptr<com::IDispatch> foreign = com::Ptr<com::IDispatch>::query(own.get(), com::IID_IDispatch);
    // A proper row of the layers table, so that in the EditRecord cases the database argument is
    // the only thing amiss.
    const com::Ptr<com::IDispatch> table = dao::RecordsetObject::make(DBMGR_MODULE::LayersTable);
    // Cleared before the table of cases, because the calls are made while that array is being
    // initialised, in the order written.
    m::ActiveViewForm = nullptr;
    com::IDispatch* renderers = nullptr;
    const struct {
        const char* what;
        com::HRESULT got;
        com::HRESULT expected;
    } cases[] = {
        {"a row of no database", own->EditRecord(nullptr, table.get()), phrasebook::vbHresult(91)},
        {"a database that is none of the program's", own->EditRecord(foreign.get(), table.get()),
         phrasebook::vbHresult(13)},
        {"no form to show", own->ShowTopmost(nullptr), phrasebook::vbHresult(91)},
        {"an object that is no form", own->HideTopmost(foreign.get()), phrasebook::vbHresult(13)},
        {"no current view", own->Renderers(&renderers), phrasebook::vbHresult(91)},
        {"a layer no row has", own->UpdateLayerRefProp(987654), phrasebook::vbHresult(3021)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    // The failed call left the out-parameter as it was, so the caller has nothing to release.
    EXPECT_EQ(renderers, nullptr);
}

// The library is made once and handed one shell, initialised once.
TEST_F(ShellInterfaceTest, ASecondRequestForTheLibraryGivesTheSameObjectWithoutInitialisingAgain) {
    const com::Ptr<IStyleEditorLibrary> first = m::GetStyleEditorLib();
    ASSERT_TRUE(first);
    // LibraryShell asks for the library again, so this is already the second request; the ones
    // below must not raise the count of 1 either.
    IOrbelShell* const shell = LibraryShell();
    EXPECT_EQ(m::GetStyleEditorLib().get(), first.get());
    EXPECT_EQ(Initialised(), 1);
    EXPECT_NE(dynamic_cast<OrbelShellInterface*>(shell), nullptr);
    EXPECT_EQ(LibraryShell(), shell);
}

// Whatever they are given, through the slots and by name.
TEST_F(ShellInterfaceTest, TheConstantMembersAnswerTheSameWhateverTheyAreGiven) {
    // The same object as `own`, but called by member name through IDispatch, which takes a
    // different path from the slots.
    const Late late(com::Ptr<com::IDispatch>::query(own.get(), com::IID_IDispatch));
    // Empty, a negative number, a text, Null and a fraction: a member that tried to convert its
    // argument would trip over at least one of them.
    const std::vector<Variant> givens = {Variant(), Variant(std::int32_t{-1}), Variant::from_utf8("Roads"),
                                         Variant::null(), Variant(3.5)};
    for (const Variant& given : givens) {
        SCOPED_TRACE(host_testing::ArgText(given));
        // The results start at values other than the expected ones (7 here, VARIANT_TRUE below),
        // so a member that wrote nothing would be caught.
        std::int16_t level = 7;
        ASSERT_EQ(own->UserLevel(&level), com::S_OK);
        EXPECT_EQ(level, 0);
        Text name(host_testing::ArgText(given));
        std::int32_t layer = 7;
        ASSERT_EQ(own->OSNewDefaultLayer(name.bstr, given, given, given, &layer), com::S_OK);
        EXPECT_EQ(layer, 0);
        std::int16_t control = 7;
        ASSERT_EQ(own->PopupIPCtrl(name.bstr, name.bstr, given, given, given, given, given, given, given, &control),
                  com::S_OK);
        EXPECT_EQ(control, 0);
        com::VARIANT_BOOL quick = com::VARIANT_TRUE;
        ASSERT_EQ(own->SupportsQuickModes(&quick), com::S_OK);
        EXPECT_EQ(quick, com::VARIANT_FALSE);

        // The name passed here is Roads in each round, which gives the row count at the end of the
        // test a definite layer to look for.
        EXPECT_EQ(vb::CLng(late.call("OSNewDefaultLayer", {Variant::from_utf8("Roads"), given, given, given})), 0);
        EXPECT_EQ(vb::CLng(late.call("PopupIPCtrl",
                                     {Variant::from_utf8("a"), Variant::from_utf8("b"), given, given, given, given,
                                      given, given, given})),
                  0);
    }
    EXPECT_EQ(vb::CLng(late.call("UserLevel")), 0);
    EXPECT_FALSE(vb::CBool(late.call("SupportsQuickModes")));
    // The answer is a single character with code 24, the number the drive's log shows for slot 42.
    EXPECT_EQ(vb::CStr(late.call("HOSTCSI")), std::string(1, '\x18'));
    EXPECT_EQ(Document("SELECT count(*) FROM Layers WHERE Name = 'Roads'"), "0") << "no layer made";
}

// On the layer's own row the table does not move: an edit the dialog has pending there is
// what the property is built from. Another layer's row is sought, which drops that edit.
TEST_F(ShellInterfaceTest, UpdateLayerRefPropSeeksOnlyWhenTheTableStandsOnAnotherRow) {
    const std::int32_t kerbs = Layer("Kerbs");
    const std::int32_t walls = Layer("Walls");
    dao::Recordset& table = *DBMGR_MODULE::LayersTable;
    table.set_index("LayerIDIDX");
    // Puts the table on the row of Kerbs, so that the call below finds it already standing on the
    // layer asked for.
    ASSERT_TRUE(table.seek("=", Variant(kerbs)));
    table.edit();
    table["Style"].set_value(Variant(std::int32_t{0}));
    // Set in the edit buffer and not yet saved: the new colour can reach the property only if it
    // is built from the buffer.
    table["Color"].set_value(Variant(std::int32_t{0x0000FF}));
    ASSERT_EQ(own->UpdateLayerRefProp(kerbs), com::S_OK);
    EXPECT_EQ(table.edit_mode(), dao::EditMode::InProgress) << "no seek: the pending edit stays";
    EXPECT_EQ(vb::CLng(table["LayerID"].value()), kerbs);
    EXPECT_EQ(vb::CLng(LayerProperty(kerbs).get("Color")), 0x0000FF);

    ASSERT_EQ(own->UpdateLayerRefProp(walls), com::S_OK);
    EXPECT_EQ(table.edit_mode(), dao::EditMode::None) << "sought: the edit went with the move";
    EXPECT_EQ(vb::CLng(table["LayerID"].value()), walls);
    // 255 is the pending 0x0000FF. The edit was dropped and not saved by the move, so the file
    // must not show it.
    EXPECT_NE(Document("SELECT Color FROM Layers WHERE LayerID = " + std::to_string(kerbs)), "255");

    // Left on the codes' index, the table still finds the layer by its id, not the layer
    // whose code is that number.
    DBMGR_MODULE::TrevastDB->execute("UPDATE Layers SET Code = " + std::to_string(kerbs) +
                                     " WHERE LayerID = " + std::to_string(walls));
    table.set_index("CodeIDX");
    // Proves the trap is set: under this index the id of Kerbs finds Walls, whose code was just
    // made that number. A search that kept the index would stay on the wrong row.
    ASSERT_TRUE(table.seek("=", Variant(kerbs)));
    ASSERT_EQ(vb::CLng(table["LayerID"].value()), walls);
    ASSERT_EQ(own->UpdateLayerRefProp(kerbs), com::S_OK);
    EXPECT_EQ(vb::CLng(table["LayerID"].value()), kerbs);
}

// What is checked is the extension's side. The whole list is compared, so a second signal, or
// another before it, would fail the test.
TEST_F(ShellInterfaceTest, RefreshLayerPropertiesTellsEveryFormAndExtension) {
    const com::Ptr<host_testing::FakeExtension> browser = host_testing::LoadFake("Tablebrowse");
    ASSERT_EQ(own->RefreshLayerProperties(), com::S_OK);
    EXPECT_EQ(browser->calls, (std::vector<std::string>{"Signal REFRESHLAYERS|"}));
}

// The main window hears "UpdateSel": the selection's focus colour is the configured one again.
TEST_F(ShellInterfaceTest, UpdateSelectionSignalsTheMainWindow) {
    const Late selection = ENGINECALL::ObjectOf(document.call("GetSelection", {Variant::from_utf8("Default")}));
    ASSERT_TRUE(selection);
    const Late focus = ENGINECALL::ObjectOf(selection.call("GetFocusProperty", {Variant(std::int32_t{3})}));
    ASSERT_TRUE(focus);
    // Any colour other than the configured one will do; it must be gone after the signal, or the
    // comparison below would show nothing.
    focus.put("Color", Variant(std::int32_t{0x123456}));
    ASSERT_EQ(own->UpdateSelection(), com::S_OK);
    EXPECT_EQ(vb::CLng(focus.get("Color")), vb::CLng(CONFIG_MODULE::GetConfigProperty("ColourFocus")));
}

// The panel opens beside the second control, offset by the first.
TEST_F(ShellInterfaceTest, PopupIPHandsTheControlsOnInTheOtherOrder) {
    forms::Control& map = W().MsgPanel();
    forms::Control& signal = W().Signal();
    std::vector<std::pair<double, double>> placed;
    // Notes where the panel opened, then cancels it. Each of the three openings adds one entry to
    // `placed`.
    answerPanel = [&](frmPopupIP& panel) {
        placed.emplace_back(panel.Left(), panel.Top());
        panel.cmdCancel().setValue(true);
    };
    Variant value = Variant::from_utf8("");
    std::string format;
    TEXTIP_MODULE::TextIP("New Scheme", format, 0, 20, value, &signal, &map);
    // TextIP takes the format as a variable it may write to, so it is emptied to give both calls
    // the same input.
    format.clear();
    TEXTIP_MODULE::TextIP("New Scheme", format, 0, 20, value, &map, &signal);
    ASSERT_EQ(placed.size(), 2u);
    // If both orders put the panel in the same place, the comparison at the end could not tell
    // them apart.
    ASSERT_NE(placed[0], placed[1]) << "the two orders place the panel apart";

    Text caption("New Scheme"), empty("");
    com::VARIANT target;
    // A raw VARIANT starts with undefined contents, so its type is set before anything reads it.
    target.vt = com::VT_EMPTY;
    std::int16_t answer = 5;
    // The controls go in as map, signal. The result must match placed[0], where TextIP was given
    // signal, map: the shell swaps them.
    ASSERT_EQ(own->PopupIP(caption.bstr, empty.bstr, 0, 20, &target, FaceOf(map).get(), FaceOf(signal).get(), &answer),
              com::S_OK);
    EXPECT_EQ(answer, 0) << "cancelled";
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[2], placed[0]) << "beside the signal box, offset by the panel";
}

// The layer schemes over the document's CONFIG.MDB, through the shell's members.
TEST_F(ShellInterfaceTest, LayerSchemesAreMadeSavedMadeCurrentAndDeletedInTheConfiguration) {
    AddScheme("Day", true);
    const std::string layers = Document("SELECT count(*) FROM Layers");
    struct Case {
        const char* name;
        bool made;
    };
    // DAY is refused because of Day, so names are compared without regard to case. The last name
    // has an apostrophe and brackets, which break an SQL statement that does not quote them
    // properly.
    const Case news[] = {{"Night", true}, {"Day", false}, {"DAY", false}, {"O'Brien's [Survey]", true}};
    for (const Case& c : news) {
        SCOPED_TRACE(c.name);
        Text name(c.name);
        if (!c.made) answerNextMessage(1, std::string("Layer scheme '") + c.name + "' already exists.");
        // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an answer that was not written
        // shows up.
        com::VARIANT_BOOL made = 5;
        ASSERT_EQ(own->NewLayerScheme(name.bstr, &made), com::S_OK);
        EXPECT_EQ(made, c.made ? com::VARIANT_TRUE : com::VARIANT_FALSE);
    }
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(Schemes(), "Day:10,Night:00,O'Brien's [Survey]:00");
    EXPECT_EQ(Config("SELECT count(*) FROM [LayerScheme: Night]"), layers);
    // Double quotes here, since the "]" inside the name would end a name quoted in brackets.
    EXPECT_EQ(Config("SELECT count(*) FROM \"LayerScheme: O'Brien's [Survey]\""), layers);

    // A scheme saved again holds the layers as they are now.
    std::int32_t first = std::stoi(Document("SELECT min(LayerID) FROM Layers"));
    LAYERS_MODULE::RenameLayer(first, "Renamed Layer");
    Text night("Night");
    ASSERT_EQ(own->SaveLayerScheme(night.bstr), com::S_OK);
    EXPECT_EQ(Config("SELECT count(*) FROM [LayerScheme: Night] WHERE Name = 'Renamed Layer'"), "1");
    // The count is unchanged, so saving replaced the rows of the earlier save and did not add to
    // them.
    EXPECT_EQ(Config("SELECT count(*) FROM [LayerScheme: Night]"), layers);

    // Made current with the lock flag, one current at a time.
    std::int16_t locked = 5;
    com::BSTR current = nullptr;
    ASSERT_EQ(own->GetCurrentLayerScheme(&locked, &current), com::S_OK);
    EXPECT_EQ(Taken(current), "Day");
    EXPECT_EQ(locked, 0);
    ASSERT_EQ(own->SetLayerScheme(night.bstr), com::S_OK);
    ASSERT_EQ(own->GetCurrentLayerScheme(&locked, &current), com::S_OK);
    EXPECT_EQ(Taken(current), "Night");
    // Through the shell, making a scheme current also locks it, and the lock comes back as -1. The
    // module's own function, called below with false, leaves Day unlocked.
    EXPECT_EQ(locked, -1);
    SCHEMES_MODULE::SetLayerScheme("Day", false);
    EXPECT_EQ(SCHEMES_MODULE::GetCurrentLayerScheme(locked), "Day");
    EXPECT_EQ(locked, 0);
    // Night is no longer current but keeps its lock: each flag is stored for itself.
    EXPECT_EQ(Schemes(), "Day:10,Night:01,O'Brien's [Survey]:00");

    // The current scheme stays; another goes with its table.
    Text day("Day");
    com::VARIANT_BOOL deleted = 5;
    answerNextMessage(1, "Cannot delete the current layer scheme");
    ASSERT_EQ(own->DeleteLayerScheme(day.bstr, &deleted), com::S_OK);
    EXPECT_EQ(deleted, com::VARIANT_FALSE);
    // Night is still locked at this point and is deleted all the same; what protects a scheme here
    // is being current.
    ASSERT_EQ(own->DeleteLayerScheme(night.bstr, &deleted), com::S_OK);
    EXPECT_EQ(deleted, com::VARIANT_TRUE);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(Config("SELECT group_concat(Name, ',') FROM LayerSchemes"), "Day,O'Brien's [Survey]");
    EXPECT_EQ(Config("SELECT count(*) FROM sqlite_master WHERE name = 'LayerScheme: Night'"), "0");
    com::BSTR names = nullptr;
    ASSERT_EQ(own->GetLayerSchemes(&names), com::S_OK);
    // Each name is followed by a character of code 1, the last one too. A name beginning with a
    // hex digit, such as Dusk, would need the literal split after \x01, or the escape would
    // swallow its first letter.
    EXPECT_EQ(Taken(names), "Day\x01O'Brien's [Survey]\x01");
}

}  // namespace
