// The main window's scheduled jobs on the manual clock, run by its own scheduler timer, and
// the layer mapping files read back byte by byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/sys/faults.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/win/loop.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/tests/feature_rows_testing.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/frmConfigGaz.h"
#include "vanilla/services/frmMsgBox.h"
#include "vanilla/startup/AUTOSAVE_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace fs = std::filesystem;
namespace sj = SCHEDULER_MODULE;
namespace vb = platform::vb;
using com::Variant;
using feature_rows_testing::ScriptedObject;
using platform::win::MessageLoop;

// The gazetteer extension: counts its reconnections.
class JobsGazetteer final : public com::ObjectBase<JobsGazetteer, com::DispatchImpl<JobsGazetteer, com::IDispatch>> {
public:
    int connects = 0;
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<JobsGazetteer, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static const Member members[] = {
            {"Refresh", DISPID_AUTO, INVOKE_FUNC, {}, [](void*, const Call&) { return S_OK; }},
            {"ConnectToDB", DISPID_AUTO, INVOKE_FUNC, {},
             [](void* s, const Call&) {
                 ++static_cast<JobsGazetteer*>(s)->connects;
                 return S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }
};

// The document as the auto-save sees it: its undo manager, and never updatable, so that a save
// that starts shows its refusal.
class JobsDocument final : public com::ObjectBase<JobsDocument, com::DispatchImpl<JobsDocument, com::IDispatch>> {
public:
    Variant undo;
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<JobsDocument, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static constexpr ParamDesc kRet[] = {{"pVal", VT_VARIANT, PARAM_RETVAL}};
        static const Member members[] = {
            {"Undo", DISPID_AUTO, INVOKE_PROPERTYGET, kRet,
             [](void* s, const Call& c) {
                 Variant(static_cast<JobsDocument*>(s)->undo).detach(c.result);
                 return S_OK;
             }},
            {"Updatable", DISPID_AUTO, INVOKE_PROPERTYGET, kRet,
             [](void*, const Call& c) {
                 Variant(false).detach(c.result);
                 return S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }
};

// The window over a new document with the manual clock: jobs fall due only as the test lets
// time pass, and the window's own timer runs them.
class Jobs : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        MessageLoop::useManualClock(true);
        vb::pinClock(vb::DateSerial(2026, 3, 2) + vb::TimeSerial(10, 0, 30));
        OpenWindowDocument();
        for (sj::ScheduledJob& job : sj::Jobs) job = {};
        sj::SJSchedule();
    }
    void TearDown() override {
        namespace m = TREVAST_MODULE;
        if (scripted_) m::MapDocument = real_;
        m::InMsgBox = m::InDoEvents = false;
        frmTrevast::DragMode = 0;
        ShellExtensionManager().Attach(frmConfigGaz::kExtensionName, {});
        for (sj::ScheduledJob& job : sj::Jobs) job = {};
        MainWindowTest::TearDown();
        MessageLoop::useManualClock(false);
    }
    static void Wait(unsigned ms) { MessageLoop::advance(ms); }
    // The document the auto-save jobs see: its undo serial set by the test, never updatable,
    // so that a save that starts shows its refusal.
    void UseScriptedDocument() {
        namespace m = TREVAST_MODULE;
        real_ = m::MapDocument;
        undo_ = com::make_object<ScriptedObject>();
        scripted_ = com::make_object<JobsDocument>();
        scripted_->undo = undo_->value();
        undo_->values["Serial"] = Variant(std::int32_t{0});
        m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(scripted_.get());
    }
    // Every message box answered by the prompter, the "Msg" panel noted as each one shows.
    void NoteMsgPanelAtEachBox() {
        forms::setModalShowHook([this](forms::Form& shown) {
            if (auto* box = dynamic_cast<frmMsgBox*>(&shown)) {
                msgAtBox.push_back(window_->MsgPanel().Caption());
                return vanilla_testing::answerMessageBoxByPrompter(*box);
            }
            ADD_FAILURE() << "unexpected modal form " << shown.Name();
            shown.Hide();
        });
    }
    std::vector<std::string> msgAtBox;
    com::Ptr<ScriptedObject> undo_;
    com::Ptr<JobsDocument> scripted_;
    com::Ptr<com::IDispatch> real_;
};

// An auto-save that falls due under an open message box waits 200 ms at a time and runs at
// the first retry after the box has gone; the panel says which save runs while it runs, and
// a declined question still counts as the auto-save done.
TEST_F(Jobs, AutoSaveWaitsOutAMessageBoxAndADeclinedOneStillCounts) {
    namespace m = TREVAST_MODULE;
    UseScriptedDocument();
    NoteMsgPanelAtEachBox();
    const struct {
        std::int16_t kind;
        int answer;  // to the question
        std::vector<std::string> msgAtBoxes;
    } cases[] = {
        {sj::SJAUTOSAVEFULL, 1, {"", "Auto-Save Changes (full)"}},
        {sj::SJAUTOSAVEQUICK, 1, {"", "Auto-Saving (quick)"}},
        {sj::SJAUTOSAVEFULL, 2, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " answered " + std::to_string(c.answer));
        msgAtBox.clear();
        AUTOSAVE_MODULE::LastAutoSaveTime = 0;
        m::InMsgBox = true;
        sj::SJAdd(Variant(std::int32_t{100}), c.kind);
        Wait(100);  // due under the box: put back 200 ms
        Wait(150);
        EXPECT_TRUE(sj::IsJobScheduled(c.kind));
        m::InMsgBox = false;  // the box closes 50 ms before the retry
        Wait(49);
        EXPECT_TRUE(sj::IsJobScheduled(c.kind));
        EXPECT_EQ(AUTOSAVE_MODULE::LastAutoSaveTime, 0);
        answerNextMessage(c.answer, "About to Auto-Save.");
        // The quick save with no checkpoint storage is the full save.
        if (c.answer == 1) answerNextMessage(1, "The document is not updatable.");
        Wait(1);
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_FALSE(sj::IsJobScheduled(c.kind));
        EXPECT_EQ(msgAtBox, c.msgAtBoxes);
        EXPECT_EQ(window_->MsgPanel().Caption(), "");
        EXPECT_EQ(AUTOSAVE_MODULE::LastAutoSaveTime, vb::Now());
    }
}

// The periodic check decides a save only with no drag on the map and no delicate operation.
TEST_F(Jobs, AutoSaveCheckWaitsForNoDragAndNoDelicateOperation) {
    namespace m = TREVAST_MODULE;
    UseScriptedDocument();
    CONFIG_MODULE::SetConfigProperty("AutoSaveCount", Variant(std::int16_t{1}));
    AUTOSAVE_MODULE::InitAutoSave(false, false);  // armed, counting from serial 0
    const struct {
        std::int16_t drag, delicate;
        bool decides;
    } cases[] = {{1, 0, false}, {6, 0, false}, {0, 1, false}, {0, 0, true}};
    std::int32_t serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("drag " + std::to_string(c.drag) + " delicate " + std::to_string(c.delicate));
        frmTrevast::DragMode = c.drag;
        m::DelicateOperationLevel = c.delicate;
        undo_->values["Serial"] = Variant(++serial);
        window_->RunScheduledJob(sj::SJAUTOSAVECHECK);
        EXPECT_EQ(sj::IsJobScheduled(sj::SJAUTOSAVEQUICK) || sj::IsJobScheduled(sj::SJAUTOSAVEFULL), c.decides);
        EXPECT_EQ(AUTOSAVE_MODULE::AutoSaveState.LastSerial, c.decides ? serial : 0);
    }
    m::DelicateOperationLevel = 0;
}

// The picture by the report's text, "Working..." beside it, and both cleared half a second
// after the last report; codes the runner does not know change nothing.
TEST_F(Jobs, PagingPictureAndItsClearing) {
    const std::string marker = "\xE2\x82\xAC";  // character 128
    const struct {
        const char* text;
        const char* image;
    } cases[] = {
        {"FREEING 12 blocks", "5.3"}, {"freeing out", "5.3"},       {"Paging out 20 blocks", "5.1"},
        {"PAGING IN 3", "5.2"},       {"paging: in 4", "5.2"},    {"Free out", "5.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        window_->ShowPagingActivity(c.text);
        EXPECT_EQ(window_->ActivityPanel().Caption(), marker + c.image + std::string(1, '\0'));
        EXPECT_EQ(window_->MsgPanel().Caption(), "Working...");
        Wait(499);
        EXPECT_EQ(window_->MsgPanel().Caption(), "Working...");
        Wait(1);
        EXPECT_EQ(window_->ActivityPanel().Caption(), "");
        EXPECT_EQ(window_->MsgPanel().Caption(), "");
    }
    // A second report moves the clearing to half a second after itself.
    window_->ShowPagingActivity("Paging in");
    Wait(300);
    window_->ShowPagingActivity("Paging out");
    Wait(499);
    EXPECT_EQ(window_->MsgPanel().Caption(), "Working...");
    Wait(1);
    EXPECT_EQ(window_->MsgPanel().Caption(), "");

    window_->MsgPanel().setCaption("kept");
    window_->ActivityPanel().setCaption("kept");
    for (const std::int16_t code : {0, 1, 4, 7, 16384, 16388, 16401, 16417, -1})
        window_->RunScheduledJob(code);
    EXPECT_EQ(window_->MsgPanel().Caption(), "kept");
    EXPECT_EQ(window_->ActivityPanel().Caption(), "kept");
    for (const sj::ScheduledJob& job : sj::Jobs) EXPECT_EQ(job.Kind, 0);
    EXPECT_EQ(boxes().pending(), 0u);
}

// The gazetteer job shows the set-up on its configuration page, modal, and reconnects the
// gazetteer extension after it when one is loaded.
TEST_F(Jobs, GazetteerJobShowsTheConfigurationPageThenReconnects) {
    const com::Ptr<JobsGazetteer> gazetteer = com::make_object<JobsGazetteer>();
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "extension loaded" : "no extension");
        ShellExtensionManager().Attach(frmConfigGaz::kExtensionName,
                                       loaded ? com::Ptr<com::IDispatch>::retain_raw(gazetteer.get())
                                              : com::Ptr<com::IDispatch>{});
        std::vector<std::int16_t> pages;
        int connectsWhileShown = -1;
        answerModal<frmConfigGaz>([&](frmConfigGaz& f) {
            pages.push_back(f.CurrentPage());
            connectsWhileShown = gazetteer->connects;
            f.Unload();
        });
        const int before = gazetteer->connects;
        sj::SJAdd(Variant(std::int32_t{100}), sj::SJGAZETTEERCONFIG);
        Wait(100);
        EXPECT_EQ(pages, std::vector<std::int16_t>{0});
        EXPECT_EQ(connectsWhileShown, before);
        EXPECT_EQ(gazetteer->connects, before + (loaded ? 1 : 0));
    }
}

// ---- the layer mapping files ----

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class MappingFiles : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        DBMGR_MODULE::TrevastDB->execute("DELETE FROM Layers");
    }
    static fs::path File(const char* name) { return fs::path(TREVAST_MODULE::HomeDir) / name; }
    static std::string Files() {
        return ReadBytes(File("fcodes.map")) + "|" + ReadBytes(File("lnames.map")) + "|" + ReadBytes(File("plists.map"));
    }
    static void AddLayer(const std::string& values) {
        DBMGR_MODULE::TrevastDB->execute("INSERT INTO Layers (LayerID, Name, Code) VALUES (" + values + ")");
    }
    // Nothing of a temporary file is left in the home folder.
    static std::vector<std::string> Leftovers() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(TREVAST_MODULE::HomeDir)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".map.") != std::string::npos) names.push_back(name);
        }
        return names;
    }
};

// Each case writes over the files of the one before it: nothing is appended.
TEST_F(MappingFiles, TheThreeFilesByteForByte) {
    const std::string header = "Layers\r\nCode\r\n", names = "Layers\r\nName\r\n";
    const struct {
        const char* what;
        std::vector<std::string> layers;
        const char* index;
        std::string fcodes, lnames, plists;
    } cases[] = {
        {"layers in the order of the index set, names in the ANSI code page",
         {"10, 'Roads', 12", "300, 'Caf\xC3\xA9 \xC2\xA3', -3", "5, NULL, NULL"},
         "LayerIDIDX",
         header + "\t\t->\t1\r\n\t12\t->\t2\r\n\t-3\t->\t3\r\n",
         names + "\t\t->\t1\r\n\tRoads\t->\t2\r\n\tCaf\xE9 \xA3\t->\t3\r\n",
         "\t1\t->\t10005,30000,10005,30000\r\n\t2\t->\t1000A,30000,1000A,30000\r\n"
         "\t3\t->\t1012C,30000,1012C,30000\r\n"},
        {"by name",
         {"10, 'Roads', 12", "300, 'Caf\xC3\xA9 \xC2\xA3', -3", "5, NULL, NULL"},
         "NameIDX",
         header + "\t\t->\t1\r\n\t-3\t->\t2\r\n\t12\t->\t3\r\n",
         names + "\t\t->\t1\r\n\tCaf\xE9 \xA3\t->\t2\r\n\tRoads\t->\t3\r\n",
         "\t1\t->\t10005,30000,10005,30000\r\n\t2\t->\t1012C,30000,1012C,30000\r\n"
         "\t3\t->\t1000A,30000,1000A,30000\r\n"},
        {"one layer", {"10, 'Roads', 12"}, "LayerIDIDX", header + "\t12\t->\t1\r\n", names + "\tRoads\t->\t1\r\n",
         "\t1\t->\t1000A,30000,1000A,30000\r\n"},
        {"no layers", {}, "LayerIDIDX", header, names, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DBMGR_MODULE::TrevastDB->execute("DELETE FROM Layers");
        for (const std::string& layer : c.layers) AddLayer(layer);
        DBMGR_MODULE::LayersTable->set_index(c.index);
        window_->WriteMappingFiles();
        EXPECT_EQ(ReadBytes(File("fcodes.map")), c.fcodes);
        EXPECT_EQ(ReadBytes(File("lnames.map")), c.lnames);
        EXPECT_EQ(ReadBytes(File("plists.map")), c.plists);
        EXPECT_TRUE(DBMGR_MODULE::LayersTable->eof());
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
        if (c.layers.size() == 1) {
            // As a reader outside sees them: the line of LayerID 10, the name decoded.
            EXPECT_EQ(CommandOutput("od -An -w64 -c '" + File("plists.map").string() + "' | tr -s ' '"),
                      " \\t 1 \\t - > \\t 1 0 0 0 A , 3 0 0 0 0 , 1 0 0 0 A , 3 0 0 0 0 \\r \\n\n");
        }
        if (c.layers.size() == 3 && std::string(c.index) == "LayerIDIDX") {
            EXPECT_EQ(CommandOutput("iconv -f CP1252 -t UTF-8 '" + File("lnames.map").string() + "'"),
                      names + "\t\t->\t1\r\n\tRoads\t->\t2\r\n\tCaf\xC3\xA9 \xC2\xA3\t->\t3\r\n");
        }
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// A failure while writing leaves every file as it was and no temporary behind, puts the
// mouse pointer back and reaches the caller.
TEST_F(MappingFiles, AFailureLeavesTheFilesAndPutsThePointerBack) {
    namespace sys = platform::sys;
    AddLayer("10, 'Roads', 12");
    window_->WriteMappingFiles();
    const std::string before = Files();
    AddLayer("11, 'Rails', 13");
    const struct {
        const char* what;
        sys::FileCall kind;  // faulted at its first call
        std::int32_t error;
    } cases[] = {
        {"a full disk", sys::FileCall::write, vb::err::DiskFull},
        {"a file that cannot be made", sys::FileCall::create, vb::err::DiskFull},
        {"a rename refused", sys::FileCall::rename, vb::err::DiskFull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forms::Screen().setMousePointer(forms::vbArrow);
        std::int32_t raised = 0;
        {
            sys::ScopedFaults faults(sys::FaultPlan{.failAt = 1, .kinds = sys::fileCallBit(c.kind), .crash = false});
            try {
                window_->WriteMappingFiles();
            } catch (const vb::VbError& e) {
                raised = e.number();
            }
        }
        EXPECT_EQ(raised, c.error);
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbArrow);
    }
    // The layers gone with their table: the database's error, nothing written.
    DBMGR_MODULE::RecordsetPtr layers = std::move(DBMGR_MODULE::LayersTable);
    EXPECT_THROW(window_->WriteMappingFiles(), vb::VbError);
    DBMGR_MODULE::LayersTable = std::move(layers);
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(forms::Screen().MousePointer(), forms::vbArrow);
    forms::Screen().setMousePointer(forms::vbDefault);
}

}  // namespace
