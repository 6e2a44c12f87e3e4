// The application object's messages, progress, configuration sets, toolbar library and
// scheduler members, called through the interface pointer and by name on the same object,
// against the program's state: message boxes answered by the scripted prompter, the sets'
// rows read back from the CONFIG.MDB files, the real toolbars of the main window, the jobs'
// table on the manual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ifaces/OGISSHLL.h"
#include "panelkit/OBPROGRESSBAR.h"
#include "platform/com/errorinfo.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/win/loop.h"
#include "vanilla/host/Trevast.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/frmConfigGaz.h"
#include "vanilla/services/frmStdErr.h"
#include "vanilla/startup/AUTOSAVE_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmPleaseWait.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
namespace sj = SCHEDULER_MODULE;
using com::Late;
using com::Variant;
using docdb_testing::sqlite3_cli;

Variant SvcRef(std::int16_t* v) {
    Variant r;
    r.vt = VT_BYREF | VT_I2;
    r.piVal = v;
    return r;
}
Variant SvcRef(std::int32_t* v) {
    Variant r;
    r.vt = VT_BYREF | VT_I4;
    r.plVal = v;
    return r;
}
Variant SvcRef(com::BSTR* v) {
    Variant r;
    r.vt = VT_BYREF | VT_BSTR;
    r.pbstrVal = v;
    return r;
}
// VARIANT_BOOL is a 16-bit integer: its reference has a name of its own.
Variant SvcBoolRef(com::VARIANT_BOOL* v) {
    Variant r;
    r.vt = VT_BYREF | VT_BOOL;
    r.pboolVal = v;
    return r;
}
Variant SvcRef(VARIANT* v) {
    Variant r;
    r.vt = VT_BYREF | VT_VARIANT;
    r.pvarVal = v;
    return r;
}
Variant SvcText(const char* text) { return Variant::from_utf8(text); }
std::string SvcString(const VARIANT& v) { return host_testing::ArgText(v); }

// A text owned for a by-reference argument.
struct SvcBstr {
    explicit SvcBstr(const std::string& text) : value(com::bstr_from_utf8(text)) {}
    ~SvcBstr() { com::SysFreeString(value); }
    SvcBstr(const SvcBstr&) = delete;
    SvcBstr& operator=(const SvcBstr&) = delete;
    com::BSTR value;
};

// The object as an extension holds it: its interface pointer and its face by name.
struct SvcApplication {
    com::Ptr<Trevast> object = com::make_object<Trevast>();
    com::Ptr<IOrbelGISAPI> api = com::Ptr<IOrbelGISAPI>::query(object.get(), IID_IOrbelGISAPI);
    Late late{com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch)};
};

// An extension's list box, reached by the names the program's lists answer.
class SvcList final : public com::ObjectBase<SvcList, com::DispatchImpl<SvcList, com::IDispatch>> {
public:
    std::vector<std::string> items;
    std::int32_t index = -1;
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<SvcList, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static constexpr ParamDesc add[] = {{"Item", VT_VARIANT}};
        static constexpr ParamDesc at[] = {{"Index", VT_VARIANT}, {"result", VT_VARIANT, PARAM_RETVAL}};
        static constexpr ParamDesc ret[] = {{"result", VT_VARIANT, PARAM_RETVAL}};
        static constexpr ParamDesc put[] = {{"value", VT_VARIANT}};
        static const Member members[] = {
            {"Clear", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return self(s).items.clear(), S_OK; }},
            {"AddItem", DISPID_AUTO, INVOKE_FUNC, add,
             [](void* s, const Call& c) { return self(s).items.push_back(vb::CStr(c.arg(0))), S_OK; }},
            {"List", DISPID_AUTO, INVOKE_PROPERTYGET, at,
             [](void* s, const Call& c) {
                 return Variant::from_utf8(self(s).items.at(static_cast<std::size_t>(vb::CLng(c.arg(0)))))
                            .detach(c.result),
                        S_OK;
             }},
            {"ListCount", DISPID_AUTO, INVOKE_PROPERTYGET, ret,
             [](void* s, const Call& c) {
                 return Variant(static_cast<std::int32_t>(self(s).items.size())).detach(c.result), S_OK;
             }},
            {"ListIndex", DISPID_AUTO, INVOKE_PROPERTYGET, ret,
             [](void* s, const Call& c) { return Variant(self(s).index).detach(c.result), S_OK; }},
            {"ListIndex", DISPID_AUTO, INVOKE_PROPERTYPUT, put,
             [](void* s, const Call& c) { return self(s).index = vb::CLng(c.arg(0)), S_OK; }},
        };
        static const MemberTable table(members);
        return table;
    }
    Variant face() { return Variant::adopt(com::Ptr<com::IDispatch>::query(this, com::IID_IDispatch).detach()); }

private:
    static SvcList& self(void* s) { return *static_cast<SvcList*>(s); }
};

// ---- messages, progress, values and the delicate-operation level ----

class ServicesTest : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        OpenDocumentWithLayers();
        const Late document(m::MapDocument);
        for (std::int32_t set : {2, 3, 100, 102}) document.call("RegisterPropertySet", {Variant(set)});
        document.call("CommitPropertySets");
        makeUnitsLibraryOnce();
        CONFIG_MODULE::InitialiseConfig();
        CONFIG_MODULE::SetConfigLoaded();
    }
    void TearDown() override {
        m::MonitorResources(false);
        PLEASEWAIT_MODULE::PleaseWaitEnd();
        m::DelicateOperationLevel = 0;
        m::LastFatalError.clear();
        DocDbTest::TearDown();
    }
    // The last box the prompter answered.
    const platform::ui::MessageBoxRequest& LastBox() { return boxes().boxes().back(); }
    SvcApplication app;
};

TEST_F(ServicesTest, MessageBoxesAnswerThroughBothRoads) {
    // The prompt of the system box (no main window) and the answer each road gives.
    std::int16_t yesNoQuestion = 36;
    answerNextMessage(6, "Carry on?");
    Variant answer;
    ASSERT_EQ(app.api->MsgBoxFn(SvcText("Carry on?"), &yesNoQuestion, &answer), com::S_OK);
    EXPECT_EQ(answer.vt, VT_I2);
    EXPECT_EQ(answer.iVal, 6);
    EXPECT_EQ(LastBox().icon, platform::ui::Icon::Question);
    answerNextMessage(7, "Carry on?");
    const Variant byName = app.late.call("MsgBoxFn", {SvcText("Carry on?"), SvcRef(&yesNoQuestion)});
    EXPECT_EQ(byName.vt, VT_I2);
    EXPECT_EQ(byName.iVal, 7);

    // The procedure's answer is left where the program reads it.
    std::int16_t okOnly = 64;
    answerNextMessage(1, "Survey loaded.");
    ASSERT_EQ(app.api->MsgBoxSub(SvcText("Survey loaded."), &okOnly), com::S_OK);
    EXPECT_EQ(LastBox().icon, platform::ui::Icon::Information);
    EXPECT_EQ(m::MsgBoxAnswer, 1);
    answerNextMessage(7, "Keep it?");
    app.late.call("MsgBoxSub", {SvcText("Keep it?"), SvcRef(&yesNoQuestion)});
    EXPECT_EQ(m::MsgBoxAnswer, 7);

    // The titled box is the application's own, before the main window too.
    std::int16_t yesNo = 4, titled = 0;
    Variant title = SvcText("Survey check");
    answerNextMessage(7, "Close the traverse?");
    ASSERT_EQ(app.api->MsgBoxTitleFn(SvcText("Close the traverse?"), &yesNo, &title, &titled), com::S_OK);
    EXPECT_EQ(titled, 7);
    EXPECT_EQ(LastBox().caption, "Survey check");
    answerNextMessage(6, "Close the traverse?");
    EXPECT_EQ(
        Variant(app.late.call("MsgBoxTitleFn", {SvcText("Close the traverse?"), SvcRef(&yesNo), SvcRef(&title)})).iVal,
        6);
    EXPECT_EQ(LastBox().caption, "Survey check");

    // A prompt that has no text fails the call, and the result holds nothing.
    const com::Ptr<SvcList> notText = com::make_object<SvcList>();
    VARIANT left;
    left.vt = VT_I4;
    left.lVal = 99;
    EXPECT_NE(app.api->MsgBoxFn(notText->face(), &yesNoQuestion, &left), com::S_OK);
    EXPECT_EQ(left.vt, VT_EMPTY);
    titled = 5;
    EXPECT_NE(app.api->MsgBoxTitleFn(notText->face(), &yesNo, &title, &titled), com::S_OK);
    EXPECT_EQ(titled, 0);

    // The Errors table's text of a code, else the unidentified one; warning icon.
    DBMGR_MODULE::ConfigDB->execute("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (-21, 'No dimension')");
    std::int32_t known = -21, unknown = 4711;
    answerNextMessage(1, "No dimension");
    EXPECT_EQ(app.api->StandardErrorHandler(&known), com::S_OK);
    EXPECT_EQ(LastBox().icon, platform::ui::Icon::Exclamation);
    answerNextMessage(1, "Unidentified error! (4711)");
    app.late.call("StandardErrorHandler", {SvcRef(&unknown)});
    EXPECT_EQ(known, -21);
    EXPECT_EQ(boxes().pending(), 0u);
}

// The message is shown with the exclamation icon, then the call fails with the object error
// 0x80040000 and the message as its text, and the program goes on.
TEST_F(ServicesTest, ErrorFatalShowsTheMessageThenFailsWithTheObjectError) {
    constexpr com::HRESULT kFatal = com::make_hresult(0x80040000u);
    SvcBstr message("The survey file is damaged.");
    answerNextMessage(1, "The survey file is damaged.");
    com::take_error_info();
    EXPECT_EQ(app.api->ErrorFatal(&message.value), kFatal);
    EXPECT_EQ(LastBox().icon, platform::ui::Icon::Exclamation);
    const com::Ptr<com::IErrorInfo> info = com::take_error_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(com::read_error_info(info.get()).description, "The survey file is damaged.");
    EXPECT_EQ(m::LastFatalError, "The survey file is damaged.");

    SvcBstr other("Stopped by the extension.");
    answerNextMessage(1, "Stopped by the extension.");
    try {
        app.late.call("ErrorFatal", {SvcRef(&other.value)});
        ADD_FAILURE() << "ErrorFatal returned";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.hr(), kFatal);
        EXPECT_EQ(e.description(), "Stopped by the extension.");
    }
    // The error's number as the extension's handler reads it.
    EXPECT_EQ(vb::numberOf(kFatal), static_cast<std::int32_t>(0x80040000u));
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(ServicesTest, AssertShowsTheAssertionDialogOnlyWhenTheConditionFails) {
    std::vector<std::string> shown;
    answerModal<frmStdErr>([&](frmStdErr& d) {
        shown.push_back(d.lblModule().Caption() + "|" + d.lblRoutine().Caption());
        auto& cmd = d.cmd();
        for (std::int16_t i = cmd.LBound(); i <= cmd.UBound(); ++i)
            if (cmd(i).Tag() == "I") return cmd(i).setValue(true);
        d.Hide();
    });
    SvcBstr check("ImportSurvey: no stations");
    EXPECT_EQ(app.api->Assert(VARIANT_TRUE, check.value), com::S_OK);
    app.late.call("Assert", {Variant(true), SvcText("ImportSurvey: no stations")});
    EXPECT_TRUE(shown.empty());
    // Ignore lets the program and the caller go on.
    EXPECT_EQ(app.api->Assert(VARIANT_FALSE, check.value), com::S_OK);
    app.late.call("Assert", {Variant(false), SvcText("Export: empty")});
    EXPECT_EQ(shown, (std::vector<std::string>{"ASSERTION|ImportSurvey", "ASSERTION|Export"}));
}

TEST_F(ServicesTest, NullConversionsThroughBothRoads) {
    const struct {
        const char* what;
        Variant given;
        std::string text;
        VARTYPE type;
        std::string value;
    } cases[] = {
        {"Null", Variant::null(), "", VT_I2, "0"},
        {"a number", Variant(std::int32_t{42}), "42", VT_I4, "42"},
        {"a text", SvcText("Kerb"), "Kerb", VT_BSTR, "Kerb"},
        {"Empty", Variant(), "", VT_EMPTY, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        com::BSTR text = nullptr;
        ASSERT_EQ(app.api->ChangeNul(c.given, &text), com::S_OK);
        EXPECT_EQ(com::bstr_to_utf8(text), c.text);
        com::SysFreeString(text);
        EXPECT_EQ(SvcString(app.late.call("ChangeNul", {c.given})), c.text);
        Variant value;
        ASSERT_EQ(app.api->ChangeNull(c.given, &value), com::S_OK);
        EXPECT_EQ(value.vt, c.type);
        const Variant byName = app.late.call("ChangeNull", {c.given});
        EXPECT_EQ(byName.vt, c.type);
        EXPECT_EQ(SvcString(byName), c.value);
    }
}

TEST_F(ServicesTest, TheDelicateLevelCountsResetsAndStopsAtItsTop) {
    ASSERT_EQ(app.api->StartDelicateOperation(), com::S_OK);
    app.late.call("StartDelicateOperation");
    EXPECT_EQ(m::DelicateOperationLevel, 2);
    ASSERT_EQ(app.api->EndDelicateOperation(), com::S_OK);
    app.late.call("EndDelicateOperation");
    EXPECT_EQ(m::DelicateOperationLevel, 0);
    // An end without a start is told and the level put back to 0.
    answerNextMessage(1, "Invalid 'Delicate Operation' Level. Reset to 0.");
    ASSERT_EQ(app.api->EndDelicateOperation(), com::S_OK);
    EXPECT_EQ(m::DelicateOperationLevel, 0);
    // At the top the start overflows (6) and the level stays.
    m::DelicateOperationLevel = 32767;
    EXPECT_EQ(app.api->StartDelicateOperation(), phrasebook::vbHresult(6));
    EXPECT_EQ(com::failure_of([&] { app.late.call("StartDelicateOperation"); }), phrasebook::vbHresult(6));
    EXPECT_EQ(m::DelicateOperationLevel, 32767);
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(ServicesTest, PleaseWaitDrivesTheProgressDialog) {
    frmPleaseWait& dialog = platform::forms::ThisModule().instance<frmPleaseWait>();
    SvcBstr caption("Reading the survey");
    ASSERT_EQ(app.api->PleaseWaitBegin(&caption.value), com::S_OK);
    ASSERT_TRUE(dialog.loaded());
    EXPECT_TRUE(dialog.Visible());
    EXPECT_EQ(dialog.lblMessage().Caption(), "Reading the survey");
    SvcBstr next("Writing the areas");
    app.late.call("PleaseWaitCaption", {SvcRef(&next.value)});
    EXPECT_EQ(dialog.lblMessage().Caption(), "Writing the areas");
    ASSERT_EQ(app.api->PleaseWaitProgress(Variant(std::int16_t{40})), com::S_OK);
    EXPECT_EQ(dialog.panProgress().Value(), 40);
    app.late.call("PleaseWaitProgress", {SvcText("75")});
    EXPECT_EQ(dialog.panProgress().Value(), 75);
    com::VARIANT_BOOL show = VARIANT_TRUE;
    ASSERT_EQ(app.api->PleaseWaitShowCancel(&show), com::S_OK);
    EXPECT_TRUE(dialog.cmdCancel().Visible());
    show = VARIANT_FALSE;
    app.late.call("PleaseWaitShowCancel", {SvcBoolRef(&show)});
    EXPECT_FALSE(dialog.cmdCancel().Visible());
    // The latch as a 16-bit Boolean in a variant.
    for (const bool pressed : {false, true}) {
        PLEASEWAIT_MODULE::PleaseWaitCancelled = pressed;
        Variant answer;
        ASSERT_EQ(app.api->PleaseWaitCancelCheck(&answer), com::S_OK);
        EXPECT_EQ(answer.vt, VT_I2);
        EXPECT_EQ(answer.iVal, pressed ? -1 : 0);
        EXPECT_EQ(Variant(app.late.call("PleaseWaitCancelCheck")).iVal, pressed ? -1 : 0);
    }
    ASSERT_EQ(app.api->PleaseWaitEnd(), com::S_OK);
    EXPECT_FALSE(dialog.loaded() && dialog.Visible());
    app.late.call("PleaseWaitEnd");
}

// Words to the windows and extensions, GPS messages while GPS is enabled, the resource
// monitor and the auto-save's counters.
TEST_F(ServicesTest, BroadcastGpsMonitorAndAutoSaveReachTheProgram) {
    const com::Ptr<host_testing::FakeExtension> gps = host_testing::LoadFake("Gps");
    const com::Ptr<host_testing::FakeExtension> other = host_testing::LoadFake("Tablebrowse");
    SvcBstr word("REFRESH");
    ASSERT_EQ(app.api->Broadcast(&word.value), com::S_OK);
    SvcBstr fix("FIX 3");
    ASSERT_EQ(app.api->GPSMessage(fix.value), com::S_OK);  // GPS is not enabled: dropped
    m::GPSEnabled = true;
    app.late.call("GPSMessage", {SvcText("FIX 4")});
    EXPECT_EQ(other->calls, (std::vector<std::string>{"Signal REFRESH|"}));
    EXPECT_EQ(gps->calls, (std::vector<std::string>{"Signal REFRESH|", "Activate FIX 4"}));
    m::GPSEnabled = false;

    com::VARIANT_BOOL on = VARIANT_TRUE;
    ASSERT_EQ(app.api->EnableResourceMonitoring(&on), com::S_OK);
    EXPECT_TRUE(m::ResourceMonitorOn());
    on = VARIANT_FALSE;
    app.late.call("EnableResourceMonitoring", {SvcBoolRef(&on)});
    EXPECT_FALSE(m::ResourceMonitorOn());

    // Both of its flags: the counts restart from now, and so does the run before a full save.
    for (const bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "by name" : "through the pointer");
        AUTOSAVE_MODULE::AutoSaveState.FullCounter = 3;
        AUTOSAVE_MODULE::AutoSaveState.ChangeCount = 5;
        AUTOSAVE_MODULE::LastAutoSaveTime = 0;
        if (byName)
            app.late.call("InitAutoSave");
        else
            ASSERT_EQ(app.api->InitAutoSave(), com::S_OK);
        EXPECT_EQ(AUTOSAVE_MODULE::AutoSaveState.FullCounter, 0);
        EXPECT_EQ(AUTOSAVE_MODULE::AutoSaveState.ChangeCount, 0);
        EXPECT_NE(AUTOSAVE_MODULE::LastAutoSaveTime, 0);
    }
}

// An extension of its own module, made by its program name, calls the services through the
// interface's slots and by name and finds the same answers; the program sees what it did.
TEST_F(ServicesTest, AnOutsideExtensionReachesTheServicesThroughItsSlotsAndByName) {
    std::string error;
    auto* module = com::ModuleLoader::load(HOST_TEST_SERVICES_CLIENT_MODULE, &error);
    ASSERT_NE(module, nullptr) << error;
    ASSERT_EQ(module->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    com::CLSID clsid{};
    ASSERT_EQ(com::CLSIDFromProgID(u"HostTest.ServicesClient", &clsid), com::S_OK);
    com::Ptr<com::IDispatch> client;
    ASSERT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IDispatch,
                                    reinterpret_cast<void**>(client.put())),
              com::S_OK);
    answerNextMessage(1, "Fatal from the client.");
    answerNextMessage(1, "Fatal by name.");
    const Variant answer = Late(client).call(
        "Drive", {Variant::adopt(com::Ptr<com::IDispatch>::query(app.object.get(), com::IID_IDispatch).detach())});
    EXPECT_EQ(SvcString(answer),
              "slot ChangeNul: 00000000 []\n"
              "name ChangeNull: type 2 value 0\n"
              "slot StartDelicateOperation: 00000000\n"
              "name SJAdd text: 800A000D\n"
              "slot SJAdd: 00000000\n"
              "slot ErrorFatal: 80040000\n"
              "name ErrorFatal: 80040000\n");
    EXPECT_EQ(m::DelicateOperationLevel, 2);
    EXPECT_TRUE(sj::IsJobScheduled(sj::SJCLEARBKGNDPANEL));
    EXPECT_EQ(m::LastFatalError, "Fatal by name.");
    EXPECT_EQ(boxes().pending(), 0u);
}

// ---- configuration sets ----

// Name and Current of every row, as the file holds them.
std::string SvcMarks(const std::string& path) {
    return sqlite3_cli(path, "SELECT Name || '=' || Current FROM UserPrefs ORDER BY Name");
}

TEST_F(ServicesTest, ConfigurationSetsAreStoredInTheConfigurationDatabases) {
    const std::string document = DBMGR_MODULE::ConfigPath;
    const std::string stored = CONFIG_MODULE::TemplatePath();
    com::BSTR name = nullptr;
    ASSERT_EQ(app.api->GetCurrentConfigSetName(&name), com::S_OK);
    EXPECT_EQ(com::bstr_to_utf8(name), "Default");
    com::SysFreeString(name);

    // A value set in memory, read back both ways, then written into its row.
    Variant key = SvcText("GridMinorSpace");
    ASSERT_EQ(app.api->SetConfigProperty(&key, Variant(std::int32_t{250})), com::S_OK);
    Variant value;
    ASSERT_EQ(app.api->GetConfigProperty(key, &value), com::S_OK);
    EXPECT_EQ(vb::CLng(value), 250);
    app.late.call("SetConfigProperty", {SvcRef(&key), Variant(std::int32_t{300})});
    EXPECT_EQ(vb::CLng(app.late.call("GetConfigProperty", {key})), 300);
    const std::string defaultSpace =
        sqlite3_cli(document, "SELECT GridMinorSpace FROM UserPrefs WHERE Name = 'Default'");
    EXPECT_NE(defaultSpace, "300");
    ASSERT_EQ(app.api->CommitConfig(), com::S_OK);
    EXPECT_EQ(sqlite3_cli(document, "SELECT GridMinorSpace FROM UserPrefs WHERE Name = 'Default'"), "300");
    // A key the set lacks fails as the routine does (5).
    Variant lacking = SvcText("NoSuchSetting");
    EXPECT_EQ(app.api->SetConfigProperty(&lacking, Variant(std::int32_t{1})), phrasebook::vbHresult(5));

    // New sets in the document's database; a name again is refused with its message.
    SvcBstr survey("Survey"), field("Field"), missing("Nowhere");
    com::VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(app.api->CreateConfig(&survey.value, &done), com::S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    app.late.call("CreateConfig", {SvcRef(&field.value)});
    answerNextMessage(1, "Duplicate Configuration Set not added!");
    EXPECT_EQ(Variant(app.late.call("CreateConfig", {SvcRef(&field.value)})).boolVal, VARIANT_FALSE);
    EXPECT_EQ(SvcMarks(document), "Default=-1\nField=0\nSurvey=0");

    // Loading one marks it alone as current; the flag may be left out or forced.
    ASSERT_EQ(app.api->LoadConfigSet(&survey.value, nullptr, &done), com::S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_EQ(CONFIG_MODULE::CurrentConfigSet, "Survey");
    EXPECT_EQ(SvcMarks(document), "Default=0\nField=0\nSurvey=-1");
    EXPECT_EQ(Variant(app.late.call("LoadConfigSet", {SvcRef(&field.value)})).boolVal, VARIANT_TRUE);
    Variant force(true);
    EXPECT_EQ(Variant(app.late.call("LoadConfigSet", {SvcRef(&field.value), SvcRef(&force)})).boolVal, VARIANT_TRUE);
    EXPECT_EQ(SvcMarks(document), "Default=0\nField=-1\nSurvey=0");
    answerNextMessage(1, "Unknown Configuration Set 'Nowhere' - Using Defaults");
    ASSERT_EQ(app.api->LoadConfigSet(&missing.value, &force, &done), com::S_OK);
    EXPECT_EQ(done, VARIANT_FALSE);

    // The lists an extension hands in are filled with the sets, the current one selected.
    const com::Ptr<SvcList> list = com::make_object<SvcList>();
    Variant listArg = list->face();
    EXPECT_EQ(Variant(app.late.call("LoadCurrentConfigSet")).boolVal, VARIANT_TRUE);
    ASSERT_EQ(app.api->LoadConfigSets(&listArg), com::S_OK);
    EXPECT_EQ(list->items, (std::vector<std::string>{"Default", "Survey", "Field"}));
    EXPECT_EQ(list->index, 2);
    Variant nothing;
    EXPECT_EQ(app.api->LoadConfigSets(&nothing), phrasebook::vbHresult(91));

    // The template's sets: stored as the only current one, listed, deleted.
    std::int16_t makeCurrent = -1;
    ASSERT_EQ(app.api->StoreConfig(&field.value, &makeCurrent, &done), com::S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_EQ(SvcMarks(stored), "Default=0\nField=-1");
    app.late.call("LoadStoredConfigSets", {SvcRef(&listArg)});
    EXPECT_EQ(list->items, (std::vector<std::string>{"Default", "Field"}));
    EXPECT_EQ(list->index, 0);
    EXPECT_EQ(Variant(app.late.call("DeleteStoredConfig", {SvcRef(&field.value)})).boolVal, VARIANT_TRUE);
    answerNextMessage(1, "'Field' not found in template.");
    ASSERT_EQ(app.api->DeleteStoredConfig(&field.value, &done), com::S_OK);
    EXPECT_EQ(done, VARIANT_FALSE);
    EXPECT_EQ(SvcMarks(stored), "Default=0");

    // The document's COM port rows copied over the template's.
    DBMGR_MODULE::ConfigDB->execute("DELETE FROM CommPorts");
    DBMGR_MODULE::ConfigDB->execute("INSERT INTO CommPorts (CommPort, Settings, Owner) VALUES (2, '4800,n,8,1', 1)");
    {
        // The template as an installation ships it, with its own (older) port rows.
        const auto db = platform::dao::Engine::instance().open(stored);
        platform::dao::TableDef ports("CommPorts");
        ports.add_field("CommPort", platform::dao::FieldType::Integer);
        ports.add_field("Settings", platform::dao::FieldType::Text, 50);
        ports.add_field("Owner", platform::dao::FieldType::Integer);
        db->tables().append(ports);
        db->execute("INSERT INTO CommPorts (CommPort, Settings, Owner) VALUES (1, '9600,n,8,1', 2)");
        db->close();
    }
    std::int16_t port = 2;
    SvcBstr settings("4800,n,8,1");
    ASSERT_EQ(app.api->StoreCommSettings(&port, &settings.value, &done), com::S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_EQ(sqlite3_cli(stored, "SELECT CommPort || ' ' || Settings || ' ' || Owner FROM CommPorts"),
              "2 4800,n,8,1 1");

    // Deleting from the document's database, an unknown name told.
    EXPECT_EQ(Variant(app.late.call("DeleteConfig", {SvcRef(&survey.value)})).boolVal, VARIANT_TRUE);
    answerNextMessage(1, "Unknown Configuration Set not deleted!");
    ASSERT_EQ(app.api->DeleteConfig(&missing.value, &done), com::S_OK);
    EXPECT_EQ(done, VARIANT_FALSE);
    EXPECT_EQ(SvcMarks(document), "Default=0\nField=-1");

    // The defaults in memory, then the current set loaded again from its row.
    ASSERT_EQ(app.api->DefaultConfig(), com::S_OK);
    EXPECT_EQ(std::to_string(vb::CLng(CONFIG_MODULE::GetConfigProperty("GridMinorSpace"))), defaultSpace);
    app.late.call("InitialiseConfig");
    EXPECT_EQ(CONFIG_MODULE::CurrentConfigSet, "Field");
    EXPECT_EQ(vb::CLng(CONFIG_MODULE::GetConfigProperty("GridMinorSpace")), 300);
    ASSERT_EQ(app.api->LoadCurrentConfigSet(&done), com::S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_EQ(boxes().pending(), 0u);
}

// ---- the toolbar library ----

class ServicesToolbars : public mainwin_testing::ToolbarWindowTest {
protected:
    void TearDown() override {
        app = {};
        ToolbarWindowTest::TearDown();
    }
    Late Library() { return Late(m::ObctrlsLibrary); }
    // The names of the bars a scan walks, through the pointer or by name.
    std::vector<std::string> ScanBars(bool byName) {
        std::vector<std::string> names;
        if (byName)
            app.late.call("ObTBeginScan");
        else
            EXPECT_EQ(app.api->ObTBeginScan(), com::S_OK);
        for (;;) {
            Variant more;
            if (byName)
                more = app.late.call("ObTNextScan");
            else
                EXPECT_EQ(app.api->ObTNextScan(&more), com::S_OK);
            if (more.vt == VT_EMPTY) break;
            names.push_back(BarName(byName));
        }
        return names;
    }
    std::string BarName(bool byName) {
        com::IDispatch* bar = nullptr;
        if (byName) return SvcString(Library().call("ObTBarName", {app.late.get("aBar")}));
        EXPECT_EQ(app.api->aBar(&bar), com::S_OK);
        const Variant face = Variant::adopt(bar);
        return SvcString(Library().call("ObTBarName", {face}));
    }
    // The bars carrying the function, as the main window's scan finds them.
    std::vector<std::string> BarsWith(const char* function, bool byName) {
        std::vector<std::string> names;
        if (byName)
            app.late.call("ObTBeginScanFunction", {SvcText(function)});
        else
            EXPECT_EQ(app.api->ObTBeginScanFunction(SvcText(function)), com::S_OK);
        for (;;) {
            Variant found;
            if (byName)
                found = app.late.call("ObTNextScanFunction");
            else
                EXPECT_EQ(app.api->ObTNextScanFunction(&found), com::S_OK);
            EXPECT_EQ(found.vt, VT_BOOL);
            if (!found.boolVal) break;
            names.push_back(BarName(byName));
        }
        return names;
    }
    SvcApplication app;
};

TEST_F(ServicesToolbars, ScansWalkTheMainWindowsBarsAndTheCurrentBarAnswers) {
    Open(0);
    for (const bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "by name" : "through the pointer");
        EXPECT_EQ(ScanBars(byName), (std::vector<std::string>{"Navigate", "Status"}));
        EXPECT_EQ(BarsWith("ZOOMIN", byName), std::vector<std::string>{"Navigate"});
        EXPECT_EQ(BarsWith("Msg", byName), std::vector<std::string>{"Status"});
        EXPECT_TRUE(BarsWith("TAPSTRAIL", byName).empty());
    }
    // A property of the current bar, or the default given.
    app.late.call("ObTBeginScan");
    app.late.call("ObTNextScan");
    Variant visible;
    ASSERT_EQ(app.api->ObTGetProperty(SvcText("Visible"), SvcText("No"), &visible), com::S_OK);
    EXPECT_EQ(vb::UCase(SvcString(visible)), "YES");
    EXPECT_EQ(SvcString(app.late.call("ObTGetProperty", {SvcText("NoSuchKey"), SvcText("given")})), "given");
    // The current bar rebuilt as another: the Navigate bar now carries the status panels.
    ASSERT_EQ(app.api->ObTBuildBar(SvcText("Status")), com::S_OK);
    EXPECT_TRUE(BarsWith("ZOOMIN", false).empty());
    EXPECT_EQ(BarsWith("Msg", true), (std::vector<std::string>{"Navigate", "Status"}));
    app.late.call("ObTBeginScan");
    app.late.call("ObTNextScan");
    app.late.call("ObTBuildBar", {SvcText("Navigate")});
    EXPECT_EQ(BarsWith("ZOOMIN", true), std::vector<std::string>{"Navigate"});
}

TEST_F(ServicesToolbars, StatesPanelsAndTheBarsFileThroughTheLibrary) {
    frmTrevast& window = Open(0);
    const Variant face = m::ToolbarWindow(window);
    ASSERT_EQ(app.api->ObSetFunctionState(SvcText("MarqueeZoom"), Variant(true)), com::S_OK);
    EXPECT_TRUE(vb::CBool(Library().call("ObGetFunctionState", {face, SvcText("MarqueeZoom")})));
    app.late.call("ObSetFunctionState", {SvcText("MarqueeZoom"), Variant(std::int16_t{0})});
    EXPECT_FALSE(vb::CBool(Library().call("ObGetFunctionState", {face, SvcText("MarqueeZoom")})));

    ASSERT_EQ(app.api->StatusMsg(SvcText("Msg"), SvcText("Reading")), com::S_OK);
    EXPECT_EQ(SvcString(Library().call("GetStatusMsg", {face, SvcText("Msg")})), "Reading");
    app.late.call("StatusMsg", {SvcText("Activity"), SvcText("Busy")});
    EXPECT_EQ(SvcString(Library().call("GetStatusMsg", {face, SvcText("Activity")})), "Busy");

    // The bars' configuration file written and a section cleared, read back from the file.
    const std::string file = m::TrevastDir + "BARS.INI";
    const auto read = [&](const char* section, const char* key) {
        return vb::CStr(INIFILE_MODULE::QuilGetINIFileValue(file, section, key, "(none)"));
    };
    Variant written;
    ASSERT_EQ(app.api->SetConfigurationValue(SvcText("Survey"), SvcText("Bar"), SvcText("Navigate"), &written),
              com::S_OK);
    app.late.call("SetConfigurationValue", {SvcText("Survey"), SvcText("Width"), SvcText("12")});
    EXPECT_EQ(read("Survey", "Bar"), "Navigate");
    EXPECT_EQ(read("Survey", "Width"), "12");
    EXPECT_EQ(vb::CInt(written), vb::CInt(app.late.call("ClearConfigurationSection", {SvcText("Survey")})));
    EXPECT_EQ(read("Survey", "Bar"), "(none)");
    ASSERT_EQ(app.api->SetConfigurationValue(SvcText("Survey"), SvcText("Bar"), SvcText("Status"), &written),
              com::S_OK);
    Variant cleared;
    ASSERT_EQ(app.api->ClearConfigurationSection(SvcText("Survey"), &cleared), com::S_OK);
    EXPECT_EQ(read("Survey", "Bar"), "(none)");
}

// Before any main window the first toolbar member loads it, which sets the library up.
TEST_F(ServicesToolbars, TheLibraryIsMadeOnFirstUse) {
    OpenNewDocumentTables();
    ASSERT_FALSE(m::ObctrlsLibrary);
    ASSERT_EQ(m::CurrentMainForm, nullptr);
    ASSERT_EQ(app.api->ObTBeginScan(), com::S_OK);
    EXPECT_TRUE(m::ObctrlsLibrary);
    frmTrevast& main = platform::forms::ThisModule().instance<frmTrevast>();
    EXPECT_TRUE(main.loaded());
    EXPECT_EQ(m::CurrentMainForm, &main);
    // The same library from then on, by name too.
    const com::IDispatch* made = m::ObctrlsLibrary.get();
    app.late.call("ObTBeginScanFunction", {SvcText("ZOOMIN")});
    EXPECT_EQ(m::ObctrlsLibrary.get(), made);
}

// ---- the scheduler ----

class ServicesJobs : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        platform::win::MessageLoop::useManualClock(true);
        OpenWindowDocument();
        for (sj::ScheduledJob& job : sj::Jobs) job = {};
        sj::SJSchedule();
    }
    void TearDown() override {
        for (sj::ScheduledJob& job : sj::Jobs) job = {};
        app = {};
        MainWindowTest::TearDown();
        platform::win::MessageLoop::useManualClock(false);
    }
    // The jobs waiting, as "kind interval".
    static std::vector<std::string> Queue() {
        std::vector<std::string> queue;
        for (const sj::ScheduledJob& job : sj::Jobs)
            if (job.Kind) queue.push_back(std::to_string(job.Kind) + " " + std::to_string(job.Interval));
        return queue;
    }
    SvcApplication app;
};

TEST_F(ServicesJobs, JobsAreQueuedAndRunWhenDue) {
    std::int16_t clear = sj::SJCLEARBKGNDPANEL;
    ASSERT_EQ(app.api->SJAdd(Variant(std::int32_t{500}), &clear), com::S_OK);
    EXPECT_EQ(Queue(), std::vector<std::string>{"5 500"});
    // A delay that is no number fails as the scheduler does (13), which has taken the earlier
    // job of the kind off first.
    EXPECT_EQ(com::failure_of([&] {
                  app.late.call("SJAdd", {SvcText("soon"), SvcRef(&clear)});
              }),
              phrasebook::vbHresult(13));
    EXPECT_TRUE(Queue().empty());
    app.late.call("SJAdd", {Variant(std::int16_t{50}), SvcRef(&clear)});
    EXPECT_EQ(Queue(), std::vector<std::string>{"5 50"});
    window_->ActivityPanel().setCaption("Working");
    platform::win::MessageLoop::advance(50);
    EXPECT_EQ(window_->ActivityPanel().Caption(), "");
    EXPECT_TRUE(Queue().empty());

    // The gazetteer's configuration page, 100 ms on, modal with "CONFIG".
    std::vector<std::int16_t> pages;
    answerModal<frmConfigGaz>([&](frmConfigGaz& f) {
        pages.push_back(f.CurrentPage());
        f.Unload();
    });
    ASSERT_EQ(app.api->SelectGazetteerConfiguration(), com::S_OK);
    EXPECT_EQ(Queue(), std::vector<std::string>{"6 100"});
    platform::win::MessageLoop::advance(99);
    EXPECT_TRUE(pages.empty());
    platform::win::MessageLoop::advance(1);
    EXPECT_EQ(pages, std::vector<std::int16_t>{0});
    app.late.call("SelectGazetteerConfiguration");
    EXPECT_EQ(Queue(), std::vector<std::string>{"6 100"});
    platform::win::MessageLoop::advance(100);
    EXPECT_EQ(pages, (std::vector<std::int16_t>{0, 0}));
}

}  // namespace
