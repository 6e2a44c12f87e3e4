// Compaction, storage conversion, moving and deleting documents: what each leaves on disk,
// their refusals, and each stopped at every step (and, on single-file storages, failing at
// every write): the document opens to its old or its new content and the working state is
// intact.
#include "core/storage/CDMAINT.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/storage/CDFILE.h"
#include "core/storage/STGMGR.h"
#include "core/storage/tests/document_testing.h"
#include "core/storage/tests/storage_testing.h"

using namespace doctest_fixture;
using namespace stgtest;

namespace {

// The loop a step repeated for each element belongs to; empty for a single step.
std::string LoopOf(const std::string& label) {
    for (const char* loop : {"copy document ", "copy working ", "copy ", "empty ", "convert "})
        if (label.rfind(loop, 0) == 0) return loop;
    return {};
}

// Throws at the stopAt-th stop point of whatever runs while it is alive; 0 never. A loop
// over elements gives two stop points, before its first and its second element: a stop
// later in the loop leaves the same kind of half-done work. Keeps every label.
class StopAt {
public:
    explicit StopAt(int stopAt) {
        SetUpdateProbe([this, stopAt](const char* what) {
            labels.emplace_back(what);
            const std::string loop = LoopOf(what);
            m_nInLoop = !loop.empty() && loop == m_strLoop ? m_nInLoop + 1 : 1;
            m_strLoop = loop;
            if (m_nInLoop > 2) return;
            if (++steps == stopAt) throw Crash{};
        });
    }
    ~StopAt() { SetUpdateProbe(nullptr); }
    StopAt(const StopAt&) = delete;
    StopAt& operator=(const StopAt&) = delete;
    bool Seen(const std::string& prefix) const {
        for (const std::string& label : labels)
            if (label.rfind(prefix, 0) == 0) return true;
        return false;
    }
    int steps = 0;
    std::vector<std::string> labels;

private:
    std::string m_strLoop;
    int m_nInLoop = 0;
};

Tree StorageAt(const std::string& path) {
    std::unique_ptr<clsStorage> storage = OpenStorageOfType(path, STG_OPEN_READONLY, nullptr);
    if (!storage) return {{"<unopenable>", ""}};
    Tree tree = Snapshot(*storage);
    storage->Close(0);
    return tree;
}

// Nothing a maintenance operation makes for itself is left in the state folder or beside
// the document.
void ExpectNoTemporaries() {
    for (const std::string& path : {InState(COMPACT_NEW_NAME), InState(COMPACT_OLD_NAME),
                                    InState(CONVERT_NEW_NAME), InState(CONVERT_OLD_NAME), Home(CONVERT_NEW_NAME),
                                    Home(CONVERT_OLD_NAME)})
        EXPECT_FALSE(fs::exists(path)) << path;
}

// A document updated with the first content, then changed in its working storage: a second
// content, a changed and a new stream, and a deleted one.
Picture MakeChangedDocument(TestDocument& d, Picture* updated = nullptr) {
    EXPECT_TRUE(d->CreateDocument(DocumentPath().c_str()));
    AddContent(d, 0);
    clsStorage* holder = d->GetWorkStorage() ? d->GetWorkStorage() : d->GetDocumentStorage();
    WriteStream(*holder, "Kept", "old");
    WriteStream(*holder, "Gone", "old");
    EXPECT_TRUE(d->UpdateDocument("", true));
    if (updated) *updated = TakePicture(d);
    AddContent(d, 1);
    WriteStream(*holder, "Kept", "new");
    WriteStream(*holder, "Added", "new");
    d->DeleteStream("Gone");
    return TakePicture(d);
}

// The document and the state folder kept aside, and put back for each run of a table.
void SaveSnapshot() {
    fs::remove_all(Home("saved"));
    fs::create_directories(Home("saved"));
    fs::copy(DocumentPath(), Home("saved/map.doc"), fs::copy_options::recursive);
    fs::copy(StateDir(), Home("saved/state"), fs::copy_options::recursive);
}
void PutSnapshotBack() {
    for (const std::string& path : {DocumentPath(), Home("moved.doc"), StateDir()}) fs::remove_all(path);
    fs::copy(Home("saved/map.doc"), DocumentPath(), fs::copy_options::recursive);
    fs::copy(Home("saved/state"), StateDir(), fs::copy_options::recursive);
}

// The document at its path opened and restored: its picture, or none when it did not open.
bool OpenedPicture(const DocumentSettings& settings, Picture* out) {
    TestDocument d(settings);
    if (!d->OpenDocument(DocumentPath().c_str()) || !d->RestoreState()) return false;
    *out = TakePicture(d);
    return true;
}

// Settings read afresh by these operations: the fixture's file rewritten with [General] lines.
void RewriteSettings(const std::string& general) {
    SetFileBytes(Home("doc.ini"), "[Paths]\nState=" + StateDir() + "\n[General]\n" + general);
}

// The markup filters of points of interest as a restored document holds them.
Picture Restored(Picture p) {
    for (auto& point : p.points) std::get<3>(point) = NormalizeMarkupFilter(std::get<3>(point));
    return p;
}

// The shapes are left out: they live in the state folder's symbol file, which every save
// of the working state rewrites, whatever becomes of the document.
bool SameDocumentContent(Picture a, Picture b) {
    a = Restored(std::move(a));
    b = Restored(std::move(b));
    return a.features == b.features && a.areas == b.areas && a.view == b.view && a.points == b.points;
}

}  // namespace

// ---- Compaction ----

TEST(Compaction, KeepsChangesDropsDeletedStreamsAndLeavesOnlyTheName) {
    struct Case {
        const char* documentType;
        const char* workType;
    };
    for (const Case& c : {Case{"filesystem", "filesystem"}, Case{"qdf", "filesystem"}, Case{"filesystem", "none"},
                          Case{"qdf", "none"}}) {
        SCOPED_TRACE(std::string(c.documentType) + "/" + c.workType);
        QuietReports quiet;
        ResetHome();
        const DocumentSettings settings{c.documentType, c.workType, ""};
        Picture changed;
        {
            TestDocument d(settings);
            changed = MakeChangedDocument(d);
            SetFileBytes(Home("ext.bin"), "packed");
            ASSERT_TRUE(d->CompactDocument(Home("ext.bin").c_str()));
            {
                SCOPED_TRACE("in use");
                ExpectSamePicture(TakePicture(d), changed);
            }
            EXPECT_TRUE(d->GetDocumentStorage()->IsOpen());
            if (d->GetWorkStorage()) {
                Tree work = Snapshot(*d->GetWorkStorage());
                EXPECT_EQ(work.size(), 1u);
                EXPECT_EQ(work["Document"], DocumentNameBytes(DocumentPath()));
            }
            Tree tree = Snapshot(*d->GetDocumentStorage());
            EXPECT_EQ(tree["Kept"], "new");
            EXPECT_EQ(tree["Added"], "new");
            EXPECT_EQ(tree.count("Gone"), 0u);
            EXPECT_EQ(tree.count("DelList"), 0u);
            EXPECT_EQ(tree["External/ext.bin/Part1"], "packed");
            EXPECT_EQ(tree["Version"], VersionStreamBytes());
            ExpectNoTemporaries();
            // The compacted document is updated as any other.
            EXPECT_TRUE(d->UpdateDocument("", true));
        }
        Picture opened;
        ASSERT_TRUE(OpenedPicture(settings, &opened));
        ExpectSamePicture(Restored(opened), Restored(changed));
    }
}

TEST(Compaction, Refusals) {
    QuietReports quiet;
    {
        TestDocument d;
        EXPECT_FALSE(d->CompactDocument(""));  // no document in use
        ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
        d->SetReadOnly(true);
        EXPECT_FALSE(d->CompactDocument(""));
        d->SetReadOnly(false);
        // An old document that the swap may have left as the only copy stays, and stops it.
        fs::create_directories(InState(COMPACT_OLD_NAME));
        fs::create_directories(InState(COMPACT_NEW_NAME));
        SetFileBytes(InState(COMPACT_OLD_NAME) + "/Version", VersionStreamBytes());
        EXPECT_FALSE(d->CompactDocument(""));
        EXPECT_EQ(FileBytes(InState(COMPACT_OLD_NAME) + "/Version"), VersionStreamBytes());
        // Once the swap was over (no new storage left) it is stale and goes.
        fs::remove_all(InState(COMPACT_NEW_NAME));
        EXPECT_TRUE(d->CompactDocument(""));
        ExpectNoTemporaries();
    }
    ResetHome();
    TestDocument d;
    ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
    RewriteSettings("DocumentStorageType=zip\n");
    EXPECT_FALSE(d->CompactDocument(""));
    ASSERT_FALSE(quiet.Texts().empty());
    EXPECT_EQ(quiet.Texts().back().find("Unknown storage type"), 0u) << quiet.Texts().back();
    ExpectNoTemporaries();
}

// A compacted file that does not open: both go back, the old document is in use again.
TEST(Compaction, UnopenableResultPutsTheOldDocumentBack) {
    for (const char* type : {"filesystem", "qdf"}) {
        SCOPED_TRACE(type);
        QuietReports quiet;
        ResetHome();
        TestDocument d({type, "filesystem", ""});
        const Picture changed = MakeChangedDocument(d);
        const Tree before = StorageAt(DocumentPath());
        SetUpdateProbe([](const char* what) {
            if (std::string(what) != "reopen") return;
            // What took the document's place is no document.
            fs::remove_all(DocumentPath());
            SetFileBytes(DocumentPath(), "damaged");
        });
        EXPECT_FALSE(d->CompactDocument(""));
        SetUpdateProbe(nullptr);
        EXPECT_TRUE(d->GetDocumentStorage()->IsOpen());
        EXPECT_EQ(StorageAt(DocumentPath()), before);
        EXPECT_EQ(FileBytes(InState(COMPACT_NEW_NAME)), "damaged");
        EXPECT_FALSE(fs::exists(InState(COMPACT_OLD_NAME)));
        // The working state is all there: a compaction now succeeds with it.
        ExpectSamePicture(TakePicture(d), changed);
        ASSERT_TRUE(d->CompactDocument(""));
        EXPECT_EQ(Snapshot(*d->GetDocumentStorage())["Kept"], "new");
        ExpectNoTemporaries();
    }
}

// Stopped at each of its steps as a crash would stop it: the document opens to its old or
// new content; the working state, once saved, is offered and restores the new content until
// the compacted document holds it; a second compaction clears what the first left.
namespace {

void CompactionStoppedAtEveryStep(const char* type) {
    {
        const DocumentSettings settings{type, "filesystem", ""};
        // The changed document's working state saved once, restored for each stop.
        QuietReports quietSetUp;
        ResetHome();
        Picture updated, changed;
        {
            TestDocument d(settings);
            changed = MakeChangedDocument(d, &updated);
            ASSERT_TRUE(d->WriteState());
        }
        SaveSnapshot();
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE(std::string(type) + " step " + std::to_string(stopAt));
            QuietReports quiet;
            PutSnapshotBack();
            bool finished = false, stateSaved = false;
            std::string label;
            {
                TestDocument d(settings);
                ASSERT_TRUE(d->RestoreState());
                StopAt stop(stopAt);
                try {
                    finished = d->CompactDocument("");
                } catch (const Crash&) {
                }
                stateSaved = stop.Seen("copy document");
                if (!stop.labels.empty()) label = stop.labels.back();
                if (finished) {
                    ASSERT_EQ(stop.steps, stopAt - 1);
                }
            }
            SCOPED_TRACE(label);
            bool restorable = false;
            {
                TestDocument d(settings);
                restorable = d->IsStateRestorable();
                if (restorable) {
                    ASSERT_TRUE(d->RestoreState());
                    ExpectSamePicture(Restored(TakePicture(d)), Restored(changed));
                }
            }
            Picture opened;
            ASSERT_TRUE(OpenedPicture(settings, &opened));
            const bool isNew = SameDocumentContent(opened, changed);
            EXPECT_TRUE(isNew || SameDocumentContent(opened, updated));
            // Once saved, the working state is there until the document holds it.
            if (stateSaved) {
                EXPECT_TRUE(restorable || isNew);
            }
            if (finished) {
                EXPECT_TRUE(isNew);
                ExpectNoTemporaries();
                break;
            }
            if (fs::exists(InState(COMPACT_NEW_NAME)) || fs::exists(InState(COMPACT_OLD_NAME))) {
                TestDocument d(settings);
                ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
                ASSERT_TRUE(d->RestoreState());
                EXPECT_TRUE(d->CompactDocument(""));
                ExpectNoTemporaries();
            }
        }
    }
}

}  // namespace

TEST(Compaction, StoppedAtEveryStepOfAFolderDocument) { CompactionStoppedAtEveryStep("filesystem"); }
TEST(Compaction, StoppedAtEveryStepOfASingleFileDocument) { CompactionStoppedAtEveryStep("qdf"); }

// Failing at each write of a new single file, one run after the other on one document:
// false, and nothing changed, neither the document nor its working storage nor what is in
// use; nothing left in the state folder; the run that meets no failure compacts.
TEST(Compaction, FailingAtEveryWriteOfTheNewFile) {
    QuietReports quiet;
    TestDocument d({"qdf", "filesystem", ""});
    ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
    AddContent(d, 0);
    WriteStream(*d->GetWorkStorage(), "Kept", "old");
    ASSERT_TRUE(d->UpdateDocument("", true));
    AddContent(d, 1);
    WriteStream(*d->GetWorkStorage(), "Kept", "new");
    WriteStream(*d->GetWorkStorage(), "Added", "new");
    const Picture changed = TakePicture(d);
    const Tree document = StorageAt(DocumentPath());
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        auto plan = std::make_shared<FaultPlan>();
        plan->failAt = failAt;
        bool finished = false;
        {
            FailingWrites failing(plan);
            finished = d->CompactDocument("");
        }
        ExpectNoTemporaries();
        if (finished) {
            EXPECT_EQ(StorageAt(DocumentPath())["Kept"], "new");
            EXPECT_EQ(plan->writes, failAt - 1);  // the new file was the failing one
            EXPECT_GT(failAt, 10) << failAt;
            break;
        }
        ASSERT_TRUE(d->GetDocumentStorage()->IsOpen());
        EXPECT_EQ(StorageAt(DocumentPath()), document);
        EXPECT_EQ(ReadStream(*d->GetWorkStorage(), "Kept"), "new");
        EXPECT_EQ(ReadStream(*d->GetWorkStorage(), "Added"), "new");
        ExpectSamePicture(TakePicture(d), changed);
    }
}

// ---- Storage types and conversion ----

TEST(StorageConversion, CheckAndIsConversionRequired) {
    struct Case {
        const char* label;
        const char* workType;        // configured
        const char* checkpointType;  // configured
        const char* workOnDisk;      // "filesystem", "qdf" or "" (missing)
        const char* checkpointOnDisk;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"both match", "filesystem", "filesystem", "filesystem", "filesystem", 0},
        {"work differs", "qdf", "filesystem", "filesystem", "filesystem", 1},
        {"checkpoint differs", "filesystem", "qdf", "filesystem", "filesystem", 1},
        {"checkpoint missing: the work's answer", "qdf", "filesystem", "filesystem", "", 1},
        {"both missing", "filesystem", "filesystem", "", "", 2},
        {"checkpoint none: the work's answer", "filesystem", "none", "filesystem", "qdf", 0},
        {"work none", "none", "filesystem", "qdf", "", 0},
        {"case ignored", "QDF", "FileSystem", "qdf", "filesystem", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QuietReports quiet;
        ResetHome();
        fs::create_directories(StateDir());
        for (auto [onDisk, name] : {std::pair{c.workOnDisk, "WORK.STG"}, std::pair{c.checkpointOnDisk, "CHKPT.STG"}}) {
            if (!*onDisk) continue;
            std::unique_ptr<clsStorage> storage = OpenStorageOfType(InState(name), STG_OPEN_CREATE, onDisk);
            ASSERT_TRUE(storage);
            storage->Close(0);
        }
        TestDocument d;
        RewriteSettings(std::string("WorkStorageType=") + c.workType + "\nCheckpointStorageType=" + c.checkpointType +
                        "\n");
        EXPECT_EQ(d->IsStorageConversionRequired(""), c.expected);
    }
    // With a path: against the document storage type.
    QuietReports quiet;
    ResetHome();
    TestDocument d({"qdf", "filesystem", ""});
    fs::create_directories(Home("folder"));
    EXPECT_EQ(d->IsStorageConversionRequired(Home("folder").c_str()), 1);
    EXPECT_EQ(d->IsStorageConversionRequired(Home("missing").c_str()), 2);
    SetFileBytes(Home("plain.txt"), "no storage");
    EXPECT_EQ(d->CheckStorageType(Home("plain.txt").c_str(), "DocumentStorageType"), 2);
}

TEST(StorageConversion, FolderDocumentToSingleFileAndBack) {
    QuietReports quiet;
    Tree content;
    {
        TestDocument d;
        MakeChangedDocument(d);
        ASSERT_TRUE(d->UpdateDocument("", true));
        content = Snapshot(*d->GetDocumentStorage());
        // A storage in use is not converted.
        EXPECT_FALSE(d->ConvertStorageTo(DocumentPath().c_str(), "qdf"));
    }
    TestDocument d({"qdf", "filesystem", ""});
    ASSERT_TRUE(d->ConvertStorage(DocumentPath().c_str()));
    EXPECT_STREQ(DetectStorageType(DocumentPath()), "qdf");
    EXPECT_EQ(StorageAt(DocumentPath()), content);
    ExpectNoTemporaries();
    EXPECT_TRUE(d->ConvertStorage(DocumentPath().c_str()));  // nothing to do
    ASSERT_TRUE(d->ConvertStorageTo(DocumentPath().c_str(), "filesystem"));
    EXPECT_TRUE(fs::is_directory(DocumentPath()));
    EXPECT_EQ(StorageAt(DocumentPath()), content);
    ExpectNoTemporaries();
    EXPECT_FALSE(d->ConvertStorageTo(Home("missing").c_str(), "qdf"));
    EXPECT_FALSE(d->ConvertStorageTo(DocumentPath().c_str(), "zip"));
    EXPECT_TRUE(fs::is_directory(DocumentPath()));
}

// The working and checkpoint storages together; the checkpoint's failure still converts
// the working storage.
TEST(StorageConversion, StateStoragesTogether) {
    QuietReports quiet;
    {
        TestDocument d;
        MakeChangedDocument(d);
        std::unique_ptr<clsStorage> checkpoint =
            OpenStorageOfType(d->GetCheckpointStoragePath(), STG_OPEN_CREATE, "filesystem");
        ASSERT_TRUE(checkpoint);
        WriteStream(*checkpoint, "Saved", "x");
        checkpoint->Close(0);
    }
    const Tree work = StorageAt(InState("WORK.STG"));
    TestDocument d({"filesystem", "qdf", ""});
    EXPECT_EQ(d->IsStorageConversionRequired(""), 1);
    ASSERT_TRUE(d->ConvertStorage(""));
    EXPECT_STREQ(DetectStorageType(InState("WORK.STG")), "qdf");
    EXPECT_STREQ(DetectStorageType(InState("CHKPT.STG")), "qdf");
    EXPECT_EQ(StorageAt(InState("WORK.STG")), work);
    EXPECT_EQ(StorageAt(InState("CHKPT.STG"))["Saved"], "x");
    EXPECT_EQ(d->IsStorageConversionRequired(""), 0);
    ExpectNoTemporaries();
}

// Renaming the copy into place fails: the source goes back and the copy is removed.
TEST(StorageConversion, FailedRenameOfTheCopyPutsTheSourceBack) {
    QuietReports quiet;
    {
        TestDocument d;
        MakeChangedDocument(d);
        ASSERT_TRUE(d->UpdateDocument("", true));
    }
    const Tree before = StorageAt(DocumentPath());
    TestDocument d({"qdf", "filesystem", ""});
    SetUpdateProbe([](const char* what) {
        if (std::string(what) == "swap") fs::rename(Home(CONVERT_NEW_NAME), Home("moved.$$$"));
    });
    EXPECT_FALSE(d->ConvertStorage(DocumentPath().c_str()));
    SetUpdateProbe(nullptr);
    EXPECT_TRUE(fs::is_directory(DocumentPath()));
    EXPECT_EQ(StorageAt(DocumentPath()), before);
    EXPECT_FALSE(fs::exists(Home(CONVERT_OLD_NAME)));
}

TEST(StorageConversion, StoppedOrFailingAtEveryStep) {
    struct Case {
        const char* from;
        const char* to;
        bool writes;
    };
    for (const Case& c : {Case{"filesystem", "qdf", false}, Case{"qdf", "filesystem", false},
                          Case{"filesystem", "qdf", true}}) {
        QuietReports quiet;
        ResetHome();
        Tree content;
        {
            TestDocument d({c.from, "filesystem", ""});
            MakeChangedDocument(d);
            ASSERT_TRUE(d->UpdateDocument("", true));
            content = Snapshot(*d->GetDocumentStorage());
        }
        const std::string saved = Home("saved");
        fs::copy(DocumentPath(), saved, fs::copy_options::recursive);
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE(std::string(c.from) + (c.writes ? " write " : " step ") + std::to_string(stopAt));
            fs::remove_all(DocumentPath());
            fs::copy(saved, DocumentPath(), fs::copy_options::recursive);
            bool finished = false;
            {
                TestDocument d({c.to, "filesystem", ""});
                if (c.writes) {
                    auto plan = std::make_shared<FaultPlan>();
                    plan->failAt = stopAt;
                    FailingWrites failing(plan);
                    finished = d->ConvertStorage(DocumentPath().c_str());
                    if (!finished) ExpectNoTemporaries();
                } else {
                    StopAt stop(stopAt);
                    try {
                        finished = d->ConvertStorage(DocumentPath().c_str());
                    } catch (const Crash&) {
                    }
                }
            }
            // The storage at the path is whole, of either type.
            EXPECT_EQ(StorageAt(DocumentPath()), content);
            if (finished) {
                EXPECT_STREQ(DetectStorageType(DocumentPath()), c.to);
                ExpectNoTemporaries();
                break;
            }
            // A later conversion finishes the work.
            TestDocument d({c.to, "filesystem", ""});
            EXPECT_TRUE(d->ConvertStorage(DocumentPath().c_str()));
            EXPECT_STREQ(DetectStorageType(DocumentPath()), c.to);
            EXPECT_EQ(StorageAt(DocumentPath()), content);
        }
    }
}

// ---- Moving and copying ----

TEST(MoveDocument, MovesOrCopiesAndGoesOnAtTheNewName) {
    struct Case {
        const char* type;
        bool copy;
    };
    for (const Case& c : {Case{"filesystem", false}, Case{"filesystem", true}, Case{"qdf", false}, Case{"qdf", true}}) {
        SCOPED_TRACE(std::string(c.type) + (c.copy ? " copy" : " move"));
        QuietReports quiet;
        ResetHome();
        const DocumentSettings settings{c.type, "filesystem", ""};
        const std::string moved = Home("moved.doc");
        Tree before;
        {
            TestDocument d(settings);
            MakeChangedDocument(d);
            before = Snapshot(*d->GetDocumentStorage());
            ASSERT_TRUE(d->MoveDocument(moved.c_str(), c.copy));
            EXPECT_EQ(d->GetDocumentFileName(), moved);
            EXPECT_EQ(Snapshot(*d->GetWorkStorage())["Document"], DocumentNameBytes(moved));
            EXPECT_EQ(StorageAt(moved), before);
            // The old storage stays: whole after a copy, emptied after a move.
            EXPECT_EQ(StorageAt(DocumentPath()), c.copy ? before : Tree{});
            ASSERT_TRUE(d->UpdateDocument("", true));
        }
        TestDocument d(settings);
        ASSERT_TRUE(d->OpenDocument(moved.c_str()));
        EXPECT_EQ(StorageAt(moved)["Kept"], "new");
    }
}

TEST(MoveDocument, Refusals) {
    QuietReports quiet;
    TestDocument d;
    EXPECT_FALSE(d->MoveDocument(Home("x.doc").c_str(), true));  // no document in use
    MakeChangedDocument(d);
    ASSERT_TRUE(d->UpdateDocument("", true));
    const Tree before = StorageAt(DocumentPath());
    // Onto an existing document or any other file: fails at once, nothing changes.
    fs::create_directories(Home("other.doc"));
    SetFileBytes(Home("other.doc/Version"), VersionStreamBytes());
    SetFileBytes(Home("plain.txt"), "text");
    for (const std::string& target : {Home("other.doc"), Home("plain.txt"), DocumentPath()}) {
        EXPECT_FALSE(d->MoveDocument(target.c_str(), false));
        EXPECT_FALSE(d->MoveDocument(target.c_str(), true));
    }
    EXPECT_EQ(FileBytes(Home("plain.txt")), "text");
    EXPECT_EQ(StorageAt(Home("other.doc")).size(), 1u);
    EXPECT_EQ(d->GetDocumentFileName(), DocumentPath());
    EXPECT_EQ(StorageAt(DocumentPath()), before);
    // Read-only: a move is refused, a copy allowed and the old file stays whole.
    d->SetReadOnly(true);
    EXPECT_FALSE(d->MoveDocument(Home("m.doc").c_str(), false));
    EXPECT_FALSE(fs::exists(Home("m.doc")));
    EXPECT_TRUE(d->MoveDocument(Home("c.doc").c_str(), true));
    EXPECT_FALSE(d->IsReadOnly());
    EXPECT_EQ(StorageAt(DocumentPath()), before);
    EXPECT_EQ(StorageAt(Home("c.doc")), before);
}

// Stopped at each step, or failing at each write of a single file: the document opens at
// its old name with its content, or at the new one; a failure (not a crash) leaves no
// partial copy and keeps the document in use at its old name.
TEST(MoveDocument, StoppedOrFailingAtEveryStep) {
    struct Case {
        const char* type;
        bool writes;
    };
    for (const Case& c : {Case{"filesystem", false}, Case{"qdf", false}, Case{"qdf", true}}) {
        const DocumentSettings settings{c.type, "filesystem", ""};
        const std::string moved = Home("moved.doc");
        QuietReports quietSetUp;
        ResetHome();
        {
            TestDocument d(settings);
            MakeChangedDocument(d);
            ASSERT_TRUE(d->UpdateDocument("", true));
            ASSERT_TRUE(d->WriteState());
        }
        SaveSnapshot();
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE(std::string(c.type) + (c.writes ? " write " : " step ") + std::to_string(stopAt));
            QuietReports quiet;
            PutSnapshotBack();
            Tree before;
            bool finished = false;
            {
                TestDocument d(settings);
                ASSERT_TRUE(d->RestoreState());
                before = Snapshot(*d->GetDocumentStorage());
                if (c.writes) {
                    auto plan = std::make_shared<FaultPlan>();
                    plan->failAt = stopAt;
                    FailingWrites failing(plan);
                    finished = d->MoveDocument(moved.c_str(), false);
                    if (!finished) {
                        EXPECT_FALSE(fs::exists(moved));
                        EXPECT_EQ(d->GetDocumentFileName(), DocumentPath());
                        EXPECT_EQ(Snapshot(*d->GetDocumentStorage()), before);
                    }
                } else {
                    StopAt stop(stopAt);
                    try {
                        finished = d->MoveDocument(moved.c_str(), false);
                    } catch (const Crash&) {
                    }
                }
            }
            // Whole at one of the two names, with the working state naming one.
            const bool atOld = StorageAt(DocumentPath()) == before;
            const bool atNew = StorageAt(moved) == before;
            EXPECT_TRUE(atOld || atNew);
            const std::string name = StorageAt(InState("WORK.STG"))["Document"];
            EXPECT_TRUE((name == DocumentNameBytes(DocumentPath()) && atOld) || (name == DocumentNameBytes(moved) && atNew));
            if (finished) {
                EXPECT_TRUE(atNew);
                EXPECT_EQ(StorageAt(DocumentPath()), Tree{});
                break;
            }
        }
    }
}

// ---- Deleting ----

TEST(DeleteDocument, DocumentsAndFilesGoPlainFoldersStay) {
    QuietReports quiet;
    for (const char* type : {"filesystem", "qdf"}) {
        TestDocument d({type, "filesystem", ""});
        const std::string path = Home(std::string(type) + ".doc");
        ASSERT_TRUE(d->CreateDocument(path.c_str()));
        ASSERT_TRUE(d->UpdateDocument("", true));
    }
    SetFileBytes(Home("plain.txt"), "text");
    fs::create_directories(Home("folder/sub"));
    SetFileBytes(Home("folder/sub/keep"), "keep");
    // A "Version" that is no document header does not make a folder a document.
    SetFileBytes(Home("folder/Version"), "not a header at all");
    TestDocument d;
    struct Case {
        std::string path;
        bool deleted;
    };
    for (const Case& c : {Case{Home("filesystem.doc"), true}, Case{Home("qdf.doc"), true},
                          Case{Home("plain.txt"), true}, Case{Home("folder"), false}, Case{Home("missing"), false},
                          Case{"", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(d->DeleteDocument(c.path.c_str()), c.deleted);
        if (!c.path.empty()) {
            EXPECT_EQ(fs::exists(c.path), c.path == Home("folder"));
        }
    }
    EXPECT_EQ(FileBytes(Home("folder/sub/keep")), "keep");
    EXPECT_EQ(FileBytes(Home("folder/Version")), "not a header at all");
}

// Links are removed themselves, never what they name: a link to a folder document, and a
// folder document holding a link to a folder outside it.
TEST(DeleteDocument, NeverFollowsALinkOut) {
    QuietReports quiet;
    {
        TestDocument d;
        ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
        ASSERT_TRUE(d->UpdateDocument("", true));
    }
    fs::create_directories(Home("outside"));
    SetFileBytes(Home("outside/keep"), "keep");
    fs::create_directory_symlink(Home("outside"), DocumentPath() + "/link");
    fs::create_directory_symlink(DocumentPath(), Home("link.doc"));
    TestDocument d;
    EXPECT_TRUE(d->DeleteDocument(Home("link.doc").c_str()));
    EXPECT_FALSE(fs::is_symlink(Home("link.doc")));
    EXPECT_TRUE(fs::is_directory(DocumentPath()));
    EXPECT_TRUE(d->DeleteDocument(DocumentPath().c_str()));
    EXPECT_FALSE(fs::exists(DocumentPath()));
    EXPECT_EQ(FileBytes(Home("outside/keep")), "keep");
}
