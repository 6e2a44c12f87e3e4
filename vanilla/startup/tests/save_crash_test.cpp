// A save cut short at each of its file changes, as a crash or a power cut would cut it: the
// document opened afresh in another process holds what it held before the save or what the
// save wrote, never a mix; the databases stay sound with every committed row; the next save
// goes through. The save's own calls are logged by a fault-free run first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/sys/faults.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/SAVE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/child_testing.h"

extern char** environ;

namespace {

namespace com = platform::com;
namespace fs = std::filesystem;
namespace m = TREVAST_MODULE;
namespace sys = platform::sys;
using docdb_testing::sqlite3_cli;

constexpr const char* kCrashMarker = "ORBEL_SAVE_CRASH_MARKER";
constexpr const char* kCrashCut = "ORBEL_SAVE_CRASH_CUT";
constexpr const char* kCrashDocument = "ORBEL_SAVE_CRASH_DOCUMENT";
// "checkpoint": the cut operation is the quick auto-save with checkpoints on.
constexpr const char* kCrashScript = "ORBEL_SAVE_CRASH_SCRIPT";

using child_testing::ReportLines;
using child_testing::WaitChild;

pid_t SpawnChild(const std::string& test, const std::vector<std::string>& variables) {
    return child_testing::SpawnChild("SaveCrash." + test, variables);
}

std::string FeatureKey(const com::Late& feature) {
    return std::to_string(platform::vb::CLng(feature.get("AreaID"))) + ":" +
           std::to_string(platform::vb::CLng(feature.get("ID")));
}

class SaveCrash : public docdb_testing::DocDbTest {
protected:
    void TearDown() override {
        m::SetFreeSpaceSource({});
        DocDbTest::TearDown();
    }
    // The document's databases as the program has them, with the forms and attribute
    // databases the save packs beside the others, and the map control's document made (or
    // opened from `path`) in the program's single-file storage, as the sample's settings
    // choose it.
    void OpenSavableDocument(const std::string& path = {}, bool checkpoints = false) {
        OpenNewDocumentTables();
        LAYERS_MODULE::InitLayersTable();
        LAYERS_MODULE::FindSystemLayers();
        for (const char* file : {"FORMS.MDB", "ATTRIBS.MDB"})
            sqlite3_cli(DBMGR_MODULE::DocDBPath + file, "CREATE TABLE Kept (ID INTEGER)");
        m::SetFreeSpaceSource([] { return 1e12; });
        WithMapDocument();
        const std::string home = m::HomeDir;
        fs::create_directories(home + "corestate");
        fs::create_directories(home + "docs");
        std::ofstream(home + "sources.ini");
        std::ofstream(home + "core.ini") << "[Paths]\nSymbols=" << symtest::SymbolFolder()
                                         << "\nBitmaps=" << symtest::BitmapFolder() << "\nState=" << home
                                         << "corestate\n[Connections]\nRegistry=" << home << "sources.ini\n"
                                         << "[Compatibility]\nPreDatasetVB=0\n"
                                         << "[General]\nDocumentStorageType=qdf\n"
                                         << (checkpoints ? "CheckpointStorageType=qdf\n" : "");
        if (checkpoints) INIFILE_MODULE::SetINIFileString("General", "CheckpointStorageType", "qdf");
        const com::Late doc = map->Document();
        doc.call("SetIniFileName", {com::Variant::from_utf8(home + "core.ini")});
        if (path.empty()) {
            doc.call("CreateDocument", {com::Variant::from_utf8(home + "docs/core.doc")});
            com::Late(doc.call("DatasourceFor", {com::Variant(std::int32_t{1})})).put("Attributes", com::Variant(std::int16_t{3}));
        } else {
            doc.call("OpenDocument", {com::Variant::from_utf8(path)});
        }
    }
    void CutAtEveryCall(const std::string& script);
    // A feature with its row, committed.
    std::string Feature(double x) {
        const com::Late feature = host_testing::NewSymbol(map->Document(), 0, x, 100);
        EXPECT_TRUE(feature);
        m::ObBeginTrans("test");
        m::AddFeatureToDB(feature, com::Late());
        m::ObCommitTrans("test");
        return FeatureKey(feature);
    }
};

// The child: a saved document with three features, two more added, then the save of them,
// cut at the call ORBEL_SAVE_CRASH_CUT (0: none, every call logged) and followed by a power
// cut. The process then ends at once, as a dead one would.
TEST_F(SaveCrash, DISABLED_SaveWorkload) {
    const char* marker = std::getenv(kCrashMarker);
    if (!marker) GTEST_SKIP() << "run by ASaveCutAtAnyWrite";
    const int cut = std::atoi(std::getenv(kCrashCut) ? std::getenv(kCrashCut) : "0");
    const bool checkpoint = std::getenv(kCrashScript) && std::string(std::getenv(kCrashScript)) == "checkpoint";
    OpenSavableDocument({}, checkpoint);
    std::ofstream out(marker);
    for (double x : {100.0, 200.0, 300.0}) out << "BEFORE " << Feature(x) << "\n";
    std::string message;
    SAVE_MODULE::SaveDocument(message);
    for (double x : {400.0, 500.0}) out << "AFTER " << Feature(x) << "\n";
    out << "DOCUMENT " << platform::vb::CStr(map->Document().get("FileName")) << "\n";
    out << "STATE " << m::StatePath << "\n";
    std::istringstream rows(sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT FeatureID FROM Area0x00000001 ORDER BY 1"));
    for (std::string row; std::getline(rows, row);) out << "ROW " << row << "\n";
    out.flush();
    sys::FaultPlan plan;
    plan.failAt = cut;
    plan.cut = true;
    plan.crash = true;
    {
        // The engine reports the failed writes in boxes of its own: answered as a batch run does.
        platform::ui::installPrompter(std::make_unique<platform::ui::BatchPrompter>());
        sys::ScopedFaults faults(plan);
        try {
            if (checkpoint)
                SAVE_MODULE::AutoSave();
            else
                SAVE_MODULE::SaveDocument(message);
        } catch (...) {
        }
        if (cut == 0) {
            for (const sys::FileCallRecord& call : faults.plan.log)
                out << "CALL " << sys::fileCallName(call.kind) << " " << call.path << "\n";
        } else {
            faults.loseUnflushedWrites();
        }
        // Whether the failure reached the caller is the engine's affair: it may report it itself.
        out << "FAULTED " << faults.plan.faulted << "\n";
        out << "DONE\n";
        out.flush();
        out.close();
        std::_Exit(0);
    }
}

// The other child: the document copied into its own home and opened there with no working
// state; says which features it holds, then saves it again.
TEST_F(SaveCrash, DISABLED_OpenAfresh) {
    const char* marker = std::getenv(kCrashMarker);
    const char* document = std::getenv(kCrashDocument);
    if (!marker || !document) GTEST_SKIP() << "run by ASaveCutAtAnyWrite";
    std::ofstream out(marker);
    // The copy, so that no working state of the crashed run is restored with it.
    const std::string copy = m::HomeDir + "copy.doc";
    fs::copy(document, copy, fs::copy_options::recursive);
    OpenSavableDocument(copy);
    const com::Late doc = map->Document();
    out << "OPENED " << platform::vb::CStr(doc.get("FileName")) << "\n";
    for (std::int32_t id = 1; id <= 20; ++id) {
        const com::Variant found = doc.call("TryFindFeature", {com::Variant(std::int32_t{1}), com::Variant(id)});
        if (found.vt == com::VT_UNKNOWN && found.punkVal) out << "HAS 1:" << id << "\n";
    }
    std::string message;
    bool saved = true;
    try {
        SAVE_MODULE::SaveDocument(message);
    } catch (...) {
        saved = false;
    }
    out << "SAVED " << saved << "\n";
}

// The script run fault-free once, then cut at each call it logged; a checkpoint must leave
// the document itself as it was, a save may also leave it as it wrote it.
void SaveCrash::CutAtEveryCall(const std::string& script) {
    const std::string logMarker = m::HomeDir + "log.txt";
    const std::string scriptVariable = std::string(kCrashScript) + "=" + script;
    ASSERT_EQ(WaitChild(SpawnChild("DISABLED_SaveWorkload", {std::string(kCrashMarker) + "=" + logMarker, scriptVariable})), 0);
    const std::vector<std::string> calls = ReportLines(logMarker, "CALL");
    const std::vector<std::string> before = ReportLines(logMarker, "BEFORE");
    const std::vector<std::string> after = ReportLines(logMarker, "AFTER");
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), 2u);
    ASSERT_FALSE(calls.empty()) << "the save changed no file";
    EXPECT_EQ(ReportLines(logMarker, "FAULTED"), std::vector<std::string>{"0"});
    // The working databases are read, never written: only their packed copies change.
    const std::string workState = ReportLines(logMarker, "STATE").at(0);
    for (const std::string& call : calls) EXPECT_EQ(call.find(workState), std::string::npos) << call;
    const std::set<std::string> beforeSet(before.begin(), before.end());
    std::set<std::string> afterSet = beforeSet;
    afterSet.insert(after.begin(), after.end());

    // Three cuts at a time, each in processes of its own.
    constexpr std::size_t kAtOnce = 3;
    for (std::size_t first = 1; first <= calls.size(); first += kAtOnce) {
        const std::size_t last = std::min(calls.size(), first + kAtOnce - 1);
        auto markerOf = [&](const char* kind, std::size_t n) {
            return m::HomeDir + kind + std::to_string(n) + ".txt";
        };
        std::vector<pid_t> children;
        for (std::size_t n = first; n <= last; ++n)
            children.push_back(SpawnChild("DISABLED_SaveWorkload", {std::string(kCrashMarker) + "=" + markerOf("run", n),
                                                                    std::string(kCrashCut) + "=" + std::to_string(n),
                                                                    scriptVariable}));
        for (pid_t child : children) EXPECT_EQ(WaitChild(child), 0);
        children.clear();
        for (std::size_t n = first; n <= last; ++n) {
            const std::vector<std::string> document = ReportLines(markerOf("run", n), "DOCUMENT");
            children.push_back(document.empty() ? -1
                                                : SpawnChild("DISABLED_OpenAfresh",
                                                             {std::string(kCrashMarker) + "=" + markerOf("open", n),
                                                              std::string(kCrashDocument) + "=" + document[0]}));
        }
        for (pid_t child : children) EXPECT_EQ(WaitChild(child), 0);

        for (std::size_t n = first; n <= last; ++n) {
            SCOPED_TRACE("cut at call " + std::to_string(n) + ": " + calls[n - 1]);
            const std::string runMarker = markerOf("run", n), openMarker = markerOf("open", n);
            ASSERT_EQ(ReportLines(runMarker, "FAULTED").size(), 1u);
            EXPECT_EQ(ReportLines(runMarker, "FAULTED")[0].substr(0, 1), "1");
            const std::string state = ReportLines(runMarker, "STATE").at(0);
            const std::string document = ReportLines(runMarker, "DOCUMENT").at(0);
            const std::vector<std::string> rows = ReportLines(runMarker, "ROW");
            // The databases were closed and are not the save's to write: whole, every row there.
            for (const char* file : {"TREVAST.MDB", "CONFIG.MDB"})
                EXPECT_EQ(sqlite3_cli(state + file, "PRAGMA integrity_check"), "ok") << file;
            std::string stored;
            for (const std::string& row : rows) stored += (stored.empty() ? "" : "\n") + row;
            EXPECT_EQ(rows.size(), 5u);
            EXPECT_EQ(sqlite3_cli(state + "TREVAST.MDB", "SELECT FeatureID FROM Area0x00000001 ORDER BY 1"), stored);

            ASSERT_EQ(ReportLines(openMarker, "OPENED").size(), 1u);
            EXPECT_FALSE(ReportLines(openMarker, "OPENED")[0].empty()) << "the document no longer opens";
            const std::vector<std::string> has = ReportLines(openMarker, "HAS");
            const std::set<std::string> found(has.begin(), has.end());
            if (script == "checkpoint")
                EXPECT_TRUE(found == beforeSet) << "the document changed: " << has.size() << " features";
            else
                EXPECT_TRUE(found == beforeSet || found == afterSet) << "a mix: " << has.size() << " features";
            EXPECT_EQ(ReportLines(openMarker, "SAVED"), std::vector<std::string>{"1"}) << "the next save";
            // The children end without cleaning up after themselves.
            for (const std::string& folder : {state, document}) {
                fs::path root = fs::path(folder);
                while (root.has_parent_path() && root != root.parent_path() &&
                       root.filename().string().rfind("orbel-test-", 0) != 0)
                    root = root.parent_path();
                if (root.filename().string().rfind("orbel-test-", 0) == 0) fs::remove_all(root);
            }
        }
        if (HasFailure()) return;
    }
}

TEST_F(SaveCrash, ASaveCutAtAnyWriteLeavesTheDocumentBeforeOrAfterAndTheDatabasesWhole) { CutAtEveryCall("save"); }

// Its own suite, so that the two long walks run side by side.
class CheckpointCrash : public SaveCrash {};

TEST_F(CheckpointCrash, ACheckpointCutAtAnyWriteLeavesTheDocumentAsItWasAndTheDatabasesWhole) {
    CutAtEveryCall("checkpoint");
}

}  // namespace
