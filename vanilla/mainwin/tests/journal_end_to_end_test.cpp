// The road of a feature through the document database, end to end: the real map control in
// the main window, its events through the window's relays, the rows in real files. Each map
// operation is undone and every row of the tables it touched must read as before.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/vb/convert.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/RECODE_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"

extern char** environ;

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;
using docdb_testing::sqlite3_cli;

constexpr std::int32_t kSymbol = 0xB0000;
constexpr const char* kMarkerVariable = "ORBEL_JOURNAL_CHILD_MARKER";

class JournalEndToEnd : public mainwin_testing::MainWindowTest {
protected:

    // A new document as the program opens one: its databases and layer tables, the main
    // window with its map control and document, and the tags of the entries the engine hands
    // back while undoing, newest first.
    void OpenDocument() {
        OpenWindowDocument();
        auto& control = window_->tvxView();
        relay_ = control.ObjectEvent;
        control.ObjectEvent = [this](const std::string& name, std::vector<Variant>& args) {
            if (name == "Undo" && !args.empty()) undone_.push_back(vb::CLng(Variant(args[0])));
            relay_.raise(-1, name, args);
        };
    }
    com::Late Document() const { return com::Late(TREVAST_MODULE::MapDocument); }
    com::Late UndoManager() const { return com::Late(Document().get("Undo")); }

    // A symbol captured as the user captures one: one engine transaction.
    com::Late Capture() {
        com::Late feature = host_testing::NewSymbol(Document());
        EXPECT_TRUE(feature);
        return feature;
    }
    static std::int32_t IdOf(const com::Late& feature) { return vb::CLng(feature.get("ID")); }
    static std::int32_t AreaOf(const com::Late& feature) { return vb::CLng(feature.get("AreaID")); }

    // The tags the next undo hands back, newest first.
    std::vector<std::int32_t> Undo() {
        undone_.clear();
        UndoManager().call("Undo");
        return undone_;
    }

    // The stored rows of the tables a feature's road touches, as the sqlite3 program prints
    // them: compared as text, they are compared byte for byte.
    static std::string Rows() {
        return sqlite3_cli(DBMGR_MODULE::TrevastPath,
                           ".dump Area0x00000001 Areas CompoundObjects ObjectTree MapText");
    }
    static std::string Row(std::int32_t id) {
        return sqlite3_cli(DBMGR_MODULE::TrevastPath,
                           "SELECT FeatureID, LayerID, StateFlags FROM Area0x00000001 WHERE FeatureID = " +
                               std::to_string(id));
    }

    forms::Event<const std::string&, std::vector<Variant>&> relay_;
    std::vector<std::int32_t> undone_;
};

TEST_F(JournalEndToEnd, ACapturedFeaturesRowIsUndoneWithIt) {
    OpenDocument();
    const std::string before = Rows();
    const com::Late feature = Capture();
    const std::int32_t id = IdOf(feature);
    ASSERT_EQ(AreaOf(feature), 1);
    // On the current layer, marked new.
    EXPECT_EQ(Row(id), std::to_string(id) + "|" + std::to_string(LAYERS_MODULE::GetCurrentLayer()) + "|4");
    EXPECT_EQ(UNDO_MODULE::GetUndoState(), 0);
    const std::vector<std::int32_t> tags = Undo();
    // The new mark's edit and the row's addition, newest first, among the engine's own.
    ASSERT_GE(tags.size(), 2u);
    EXPECT_EQ(tags[tags.size() - 2], UNDO_MODULE::TagEditRecord);
    EXPECT_EQ(tags.back(), UNDO_MODULE::TagAddRecord);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(UNDO_MODULE::GetUndoState(), 0);
}

TEST_F(JournalEndToEnd, ARecodeIsUndoneRowForRow) {
    OpenDocument();
    const com::Late feature = Capture();
    const std::int32_t id = IdOf(feature);
    std::int32_t layer = LAYERS_MODULE::CreateLayer();
    const std::string before = Rows();
    RECODE_MODULE::RecodeFeature(feature, 1, id, layer);
    EXPECT_EQ(Row(id), std::to_string(id) + "|" + std::to_string(layer) + "|6");
    EXPECT_EQ(vb::CLng(UndoManager().get("Tag")), UNDO_MODULE::TagRecodeFeature);
    const std::vector<std::int32_t> tags = Undo();
    // The feature text and the row edits (the layer, the modified mark).
    EXPECT_EQ(std::count(tags.begin(), tags.end(), UNDO_MODULE::TagRecodeFeature), 1);
    EXPECT_GE(std::count(tags.begin(), tags.end(), UNDO_MODULE::TagEditRecord), 2);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), UNDO_MODULE::TagEditRecord) + 1,
              static_cast<std::ptrdiff_t>(tags.size()));
    EXPECT_EQ(Rows(), before);
}

TEST_F(JournalEndToEnd, DeletingACompoundOfFiveIsUndoneInOneStep) {
    OpenDocument();
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(IdOf(Capture()));
    namespace c = COMPOUND_MODULE;
    // (area 1 has no Areas row to count compound ids with: the ids are asked for)
    const std::int32_t outer = c::CompoundCreate(1, -1);
    const std::int32_t inner = c::CompoundCreate(1, -2);
    ASSERT_EQ(outer, -1);
    ASSERT_EQ(inner, -2);
    c::CompoundAddFeature(1, outer, 1, ids[0]);
    c::CompoundAddFeature(1, outer, 1, ids[1]);
    c::CompoundAddFeature(1, outer, 1, inner);
    c::CompoundAddFeature(1, inner, 1, ids[2]);
    const std::string before = Rows();

    RECODE_MODULE::FeatureDelete(1, outer);
    EXPECT_EQ(vb::CLng(UndoManager().get("Tag")), UNDO_MODULE::TagDeleteFeatures);
    for (std::int32_t id : {ids[0], ids[1], ids[2], outer, inner})
        EXPECT_TRUE(FEATURES_MODULE::FeatureIsDeleted(com::Late(), 1, id)) << id;
    const std::vector<std::int32_t> tags = Undo();
    EXPECT_EQ(std::count(tags.begin(), tags.end(), UNDO_MODULE::TagDeleteFeatures), 5);
    EXPECT_EQ(Rows(), before);
    for (std::int32_t id : {ids[0], ids[1], ids[2], outer, inner})
        EXPECT_FALSE(FEATURES_MODULE::FeatureIsDeleted(com::Late(), 1, id)) << id;
}

TEST_F(JournalEndToEnd, AfterAnUndoTheNextEditIsJournalledAndTheFreedIdTakesARowAgain) {
    OpenDocument();
    const std::string empty = Rows();
    const std::int32_t first = IdOf(Capture());
    Undo();
    ASSERT_EQ(Row(first), "");
    // Nothing to redo: the undone step is gone from the stack.
    EXPECT_EQ(vb::CStr(UndoManager().get("Text")), "");
    EXPECT_FALSE(window_->mnuEditUndo().Enabled());

    // The next capture is journalled afresh, and undone alone.
    const std::int32_t next = IdOf(Capture());
    EXPECT_EQ(Row(next), std::to_string(next) + "|" + std::to_string(LAYERS_MODULE::GetCurrentLayer()) + "|4");
    Undo();
    EXPECT_EQ(Rows(), empty);

    // A feature that comes in under the freed id (as a file's feature does) gets its row
    // without a clash.
    const Variant made = Document().call("NewFeature", {Variant(kSymbol)});
    const com::Late again(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
    again.call("AppendPoint", {Variant(100.0), Variant(100.0), Variant(0.0)});
    again.put("AreaID", Variant(std::int32_t{1}));
    again.put("ID", Variant(first));
    Document().call("AddFeature", {made});
    EXPECT_EQ(IdOf(again), first);
    EXPECT_EQ(Row(first), std::to_string(first) + "|" + std::to_string(LAYERS_MODULE::GetCurrentLayer()) + "|4");
    EXPECT_TRUE(boxes().boxes().empty());
}

// ---- a program killed in the middle of its work ----

// What the killed child leaves for its parent: its state folder, the area table's rows as the
// child read them back before its last transaction, and that it is waiting.
struct ChildReport {
    std::string statePath;
    std::string rows;
    bool ready = false;
};

ChildReport ReadReport(const std::string& marker) {
    ChildReport report;
    std::ifstream in(marker);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("STATE ", 0) == 0) report.statePath = line.substr(6);
        else if (line.rfind("ROW ", 0) == 0) report.rows += (report.rows.empty() ? "" : "\n") + line.substr(4);
        else if (line == "READY") report.ready = true;
    }
    return report;
}

// The child: a document's work with a save in the middle, then an import and a renumbering left
// open when it is killed. Run only by the parent below.
TEST_F(JournalEndToEnd, DISABLED_ChildWorkload) {
    const char* marker = std::getenv(kMarkerVariable);
    if (!marker) GTEST_SKIP() << "run by KilledProgramLeavesSoundFiles";
    OpenDocument();
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(IdOf(Capture()));
    // The save: the databases checkpointed and opened again.
    std::string files;
    ASSERT_TRUE(DBMGR_MODULE::CheckpointDatabases(files));
    DBMGR_MODULE::ReopenDocumentTables();
    for (int i = 0; i < 2; ++i) ids.push_back(IdOf(Capture()));
    std::int32_t layer = LAYERS_MODULE::CreateLayer();
    RECODE_MODULE::RecodeFeature(com::Late(), 1, ids[3], layer);
    Undo();  // the recode
    RECODE_MODULE::RecodeFeature(com::Late(), 1, ids[4], layer);

    std::ofstream out(marker);
    out << "STATE " << TREVAST_MODULE::StatePath << "\n";
    std::istringstream rows(sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                        "SELECT FeatureID, LayerID, StateFlags FROM Area0x00000001 ORDER BY FeatureID"));
    for (std::string row; std::getline(rows, row);) out << "ROW " << row << "\n";
    out.flush();

    // Cut short: an import's rows and a renumbering inside its transaction.
    DBMGR_MODULE::OpenDBForImport();
    for (std::int32_t id = 500; id < 510; ++id) {
        std::int32_t next = id;
        FEATURES_MODULE::AddFeatureRecord(com::Late(), com::Late(), 1, next, kSymbol);
    }
    std::int32_t oldArea = 1, oldID = ids[0], newArea = 1, newID = 900;
    DBMGR_MODULE::RenumberFeature(oldArea, oldID, newArea, newID);
    ::alarm(300);  // never outlives a parent that failed to kill it
    out << "READY\n";
    out.flush();
    for (;;) ::pause();
}

TEST_F(JournalEndToEnd, AKilledProgramLeavesSoundFilesWithEveryCommittedRow) {
    const std::string marker = TREVAST_MODULE::HomeDir + "child.txt";
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=JournalEndToEnd.DISABLED_ChildWorkload";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    environment.push_back(std::string(kMarkerVariable) + "=" + marker);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    ChildReport report;
    for (int waited = 0; waited < 1200 && !report.ready; ++waited) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) FAIL() << "the child ended before it was killed";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        report = ReadReport(marker);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(report.ready) << "the child never reached its open transaction";
    ASSERT_TRUE(WIFSIGNALED(status));
    // Five features were committed, two of them after the save.
    ASSERT_EQ(std::count(report.rows.begin(), report.rows.end(), '\n'), 4) << report.rows;

    // Reopened, the files are sound and hold what was committed, nothing of the cut-short work.
    const std::string trevast = report.statePath + "TREVAST.MDB";
    for (const char* file : {"TREVAST.MDB", "CONFIG.MDB"})
        EXPECT_EQ(sqlite3_cli(report.statePath + file, "PRAGMA integrity_check"), "ok") << file;
    EXPECT_EQ(sqlite3_cli(trevast, "SELECT FeatureID, LayerID, StateFlags FROM Area0x00000001 ORDER BY FeatureID"),
              report.rows);
    EXPECT_EQ(sqlite3_cli(trevast, "SELECT COUNT(*) FROM Area0x00000001 WHERE FeatureID >= 500"), "0");

    // The child's own test folder stays behind when it is killed.
    const std::filesystem::path childRoot = std::filesystem::path(report.statePath).parent_path().parent_path().parent_path();
    if (childRoot.filename().string().rfind("orbel-test-", 0) == 0) std::filesystem::remove_all(childRoot);
}

}  // namespace
