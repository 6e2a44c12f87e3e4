// Quick checkpoints and revert: which storages a checkpoint needs, what a complete one holds
// and when it is offered, the second checkpoint of a folder storage, revert and restore, and
// a checkpoint or revert stopped at each of its steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/storage/CDFILE.h"
#include "core/storage/STGMGR.h"
#include "core/storage/tests/document_testing.h"
#include "core/storage/tests/storage_testing.h"

using namespace doctest_fixture;
using namespace stgtest;

namespace {

// The tree of the storage at the path, opened read-only; "<missing>" when it does not open.
Tree TreeAt(const std::string& path, const std::string& type) {
    std::unique_ptr<clsStorage> storage = OpenStorageOfType(path, STG_OPEN_READONLY, type.c_str());
    if (!storage) return {{"<missing>", ""}};
    Tree tree = Snapshot(*storage);
    storage->Close(0);
    return tree;
}

std::string At(const Tree& tree, const std::string& name) {
    auto it = tree.find(name);
    return it == tree.end() ? "<none>" : it->second;
}

// The working storage a revert makes of a checkpoint: all of it but the packed files.
Tree WithoutPacking(Tree tree) {
    for (auto it = tree.begin(); it != tree.end();)
        it = it->first.rfind("External/", 0) == 0 || it->first.rfind("ExtFiles", 0) == 0 ? tree.erase(it) : std::next(it);
    return tree;
}

std::set<std::string> Names(const Tree& tree) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : tree) names.insert(name);
    return names;
}

std::string WorkPath() { return InState("WORK.STG"); }
std::string CheckpointPath() { return InState("CHKPT.STG"); }

// Settings with the working and checkpoint storage types apart, read again before anything
// is opened.
void SetStateTypes(TestDocument& d, const std::string& work, const std::string& checkpoint) {
    const std::string ini = Home("doc.ini");
    std::ofstream(ini) << "[Paths]\nSymbols=" << symtest::SymbolFolder() << "\nBitmaps=" << symtest::BitmapFolder() << "\nState=" << StateDir()
                       << "\n[General]\nDocumentStorageType=filesystem\n"
                       << "WorkStorageType=" << work << "\nCheckpointStorageType=" << checkpoint << "\n";
    d->SetIniFileName(ini.c_str());
}

// A document made, given content and updated, then given more content in its working
// storage.
void MakeWorkedDocument(TestDocument& d) {
    ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
    AddContent(d, 0);
    ASSERT_TRUE(d->UpdateDocument("", true));
    AddContent(d, 1);
    WriteStream(*d->GetWorkStorage(), "Late", "late");
}

}  // namespace

// ---- Taking a checkpoint ----

TEST(Checkpoint, NeedsBothStateStoragesOrNeither) {
    struct Case {
        const char* work;
        const char* checkpoint;
        bool answer;
    };
    for (const Case& c : {Case{"none", "none", true}, Case{"filesystem", "none", false},
                          Case{"none", "filesystem", false}}) {
        SCOPED_TRACE(std::string(c.work) + "/" + c.checkpoint);
        QuietReports quiet;
        ResetHome();
        TestDocument d;
        SetStateTypes(d, c.work, c.checkpoint);
        ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
        clsStorage* work = d->GetWorkStorage();
        const Tree workBefore = work ? Snapshot(*work) : Tree{};
        const Tree docBefore = Snapshot(*d->GetDocumentStorage());
        EXPECT_EQ(d->CheckpointState(""), c.answer);
        const Tree doc = Snapshot(*d->GetDocumentStorage());
        if (c.answer) {
            // Neither storage: a quiet update of the document file.
            EXPECT_EQ(doc.count("DocState"), 1u);
            EXPECT_EQ(doc.count("EXTERNAL.SIG"), 1u);
        } else {
            EXPECT_EQ(doc, docBefore);
            if (work) {
                EXPECT_EQ(Snapshot(*work), workBefore);
            }
            EXPECT_FALSE(fs::exists(CheckpointPath()));
            EXPECT_FALSE(fs::exists(InState("fubar.chk")));
        }
    }
}

TEST(Checkpoint, CompleteCheckpointIsOfferedUntilMarkedOrUpdated) {
    for (const char* type : {"filesystem", "qdf"}) {
        SCOPED_TRACE(type);
        QuietReports quiet;
        ResetHome();
        TestDocument d({type, type, ""});
        EXPECT_FALSE(d->CheckpointState(""));  // no document in use
        MakeWorkedDocument(d);
        SetFileBytes(Home("ext.dat"), "external");
        ASSERT_TRUE(d->CheckpointState(Home("ext.dat").c_str()));

        const Tree checkpoint = TreeAt(CheckpointPath(), type);
        EXPECT_EQ(checkpoint.at("Document"), DocumentNameBytes(DocumentPath()));
        EXPECT_EQ(checkpoint.count("DocState"), 1u);
        EXPECT_EQ(checkpoint.count("GeoWorld/"), 1u);
        EXPECT_EQ(checkpoint.count("Seqs"), 1u);
        EXPECT_EQ(checkpoint.at("Late"), "late");
        EXPECT_EQ(checkpoint.at("External/ext.dat/Part1"), "external");
        EXPECT_EQ(checkpoint.count("External/STATE.SYM/"), 1u);
        // The working state now lives in the checkpoint only.
        EXPECT_FALSE(d->GetWorkStorage()->GetElementInfo("DocState", nullptr));
        EXPECT_FALSE(fs::exists(InState("fubar.chk")));
        EXPECT_TRUE(d->IsCheckpointRestorable());
        EXPECT_EQ(d->GetCheckpointDocument(), DocumentPath());

        // A marker left behind by a failure, or an update under way, and it is not offered.
        for (const char* marker : {"fubar.chk", UPDATE_MARKER}) {
            SCOPED_TRACE(marker);
            SetFileBytes(InState(marker), "");
            EXPECT_FALSE(d->IsCheckpointRestorable());
            EXPECT_EQ(d->GetCheckpointDocument(), "");
            fs::remove(InState(marker));
            EXPECT_TRUE(d->IsCheckpointRestorable());
        }
        // An update empties it.
        ASSERT_TRUE(d->UpdateDocument("", true));
        EXPECT_FALSE(d->IsCheckpointRestorable());
        EXPECT_EQ(d->GetCheckpointDocument(), "");
    }
}

TEST(Checkpoint, SecondCheckpointOfAFolderCopiesOnlyWhatChanged) {
    struct Case {
        const char* type;
        const char* unchanged;  // what the checkpoint's copy of an unchanged stream holds after
    };
    for (const Case& c : {Case{"filesystem", "planted"}, Case{"qdf", "b1"}}) {
        SCOPED_TRACE(c.type);
        QuietReports quiet;
        ResetHome();
        TestDocument d({c.type, c.type, ""});
        ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
        clsStorage& work = *d->GetWorkStorage();
        WriteStream(work, "A", "a1");
        WriteStream(work, "B", "b1");
        WriteStream(work, "C", "c1");
        ASSERT_TRUE(d->CheckpointState(""));
        // The checkpoint's copy of B is changed behind its back: a copy would put "b1" back.
        {
            std::unique_ptr<clsStorage> checkpoint = OpenStorageOfType(CheckpointPath(), 0, c.type);
            ASSERT_TRUE(checkpoint);
            WriteStream(*checkpoint, "B", "planted");
            checkpoint->Close(0);
        }
        WriteStream(work, "A", "a2");
        d->DeleteStream("C");
        ASSERT_TRUE(d->CheckpointState(""));
        const Tree checkpoint = TreeAt(CheckpointPath(), c.type);
        EXPECT_EQ(checkpoint.at("A"), "a2");
        EXPECT_EQ(checkpoint.at("B"), c.unchanged);
        EXPECT_EQ(checkpoint.at("C"), "c1");  // removed from the working storage, kept here
        EXPECT_EQ(checkpoint.count("DelList"), 1u);
        EXPECT_TRUE(d->IsCheckpointRestorable());
    }
}

// A folder working storage checkpointed into a single file: a checkpoint that stops before
// the file is committed must not leave the copied streams marked as taken, or the next
// checkpoint would pass over them and offer their older bytes.
TEST(Checkpoint, CheckpointIntoASingleFileStoppedBeforeItsCommitIsTakenAgain) {
    QuietReports quiet;
    ResetHome();
    TestDocument d;
    SetStateTypes(d, "filesystem", "qdf");
    ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
    WriteStream(*d->GetWorkStorage(), "A", "a1");
    ASSERT_TRUE(d->CheckpointState(""));
    WriteStream(*d->GetWorkStorage(), "A", "a2");
    SetUpdateProbe([](const char* what) {
        if (std::string(what) == "checkpoint close") throw Crash{};
    });
    EXPECT_THROW(d->CheckpointState(""), Crash);
    SetUpdateProbe(nullptr);
    // The file as a crash leaves it: its commit never happened.
    const std::string uncommitted = FileBytes(CheckpointPath());
    d->GetCheckpointStorage()->Close(0);
    SetFileBytes(CheckpointPath(), uncommitted);
    ASSERT_EQ(At(TreeAt(CheckpointPath(), "qdf"), "A"), "a1");

    ASSERT_TRUE(d->CheckpointState(""));
    EXPECT_EQ(At(TreeAt(CheckpointPath(), "qdf"), "A"), "a2");
    EXPECT_TRUE(d->IsCheckpointRestorable());
}

// ---- Reverting ----

TEST(Revert, RevertAndRestoreBringBackTheCheckpointedDocument) {
    for (const char* type : {"filesystem", "qdf"}) {
        SCOPED_TRACE(type);
        QuietReports quiet;
        ResetHome();
        Picture checkpointed;
        {
            TestDocument d({type, type, ""});
            MakeWorkedDocument(d);
            SetFileBytes(Home("ext.dat"), "as checkpointed");
            ASSERT_TRUE(d->CheckpointState(Home("ext.dat").c_str()));
            checkpointed = TakePicture(d);
            // Work after the checkpoint is lost with the program.
            AddContent(d, 2);
        }
        SetFileBytes(InState("ext.dat"), "newer");
        const Tree checkpoint = TreeAt(CheckpointPath(), type);

        TestDocument d({type, type, ""});
        EXPECT_EQ(d->GetCheckpointDocument(), DocumentPath());
        ASSERT_TRUE(d->RevertDocument());
        EXPECT_FALSE(d->GetDocumentStorage()->IsOpen());
        EXPECT_FALSE(fs::exists(InState("fubar.ss")));
        EXPECT_FALSE(fs::exists(InState("fubar.chk")));
        EXPECT_EQ(FileBytes(InState("ext.dat")), "as checkpointed");
        // The working storage holds the checkpoint but its packing; the checkpoint stays.
        EXPECT_EQ(Snapshot(*d->GetWorkStorage()), WithoutPacking(checkpoint));
        EXPECT_EQ(TreeAt(CheckpointPath(), type), checkpoint);
        for (const char* temporary : {"$REVERT$.STG", "$OLDWRK$.STG", "$REVERT$.EXT", "$REVERT$.BAK"})
            EXPECT_FALSE(fs::exists(InState(temporary))) << temporary;

        ASSERT_TRUE(d->RestoreState());
        EXPECT_EQ(d->GetDocumentFileName(), DocumentPath());
        ExpectSamePicture(TakePicture(d), checkpointed);
    }
}

TEST(Revert, RefusalsAndFailuresChangeNothing) {
    enum Trouble { inUse, noCheckpoint, markedCheckpoint, packedAsWorkStorage, packedAsMarker, folderInTheWay };
    for (Trouble trouble : {inUse, noCheckpoint, markedCheckpoint, packedAsWorkStorage, packedAsMarker, folderInTheWay}) {
        SCOPED_TRACE(static_cast<int>(trouble));
        QuietReports quiet;
        ResetHome();
        {
            TestDocument d;
            MakeWorkedDocument(d);
            SetFileBytes(Home("ext.dat"), "packed");
            if (trouble != noCheckpoint) {
                ASSERT_TRUE(d->CheckpointState(Home("ext.dat").c_str()));
            }
            if (trouble == inUse) {
                EXPECT_FALSE(d->RevertDocument());
                continue;
            }
        }
        if (trouble == markedCheckpoint) SetFileBytes(InState("fubar.chk"), "");
        if (trouble == packedAsWorkStorage || trouble == packedAsMarker) {
            // A packed file whose name is one the state folder keeps for itself.
            const std::string name = trouble == packedAsWorkStorage ? "work.stg" : "fubar.ss";
            fs::create_directories(CheckpointPath() + "/External/" + name);
            SetFileBytes(CheckpointPath() + "/External/" + name + "/Part1", "hostile");
        }
        if (trouble == folderInTheWay) {
            fs::create_directories(InState("ext.dat"));
            SetFileBytes(InState("ext.dat/inside"), "kept");
        }
        const Tree work = TreeAt(WorkPath(), "filesystem");
        const Tree checkpoint = TreeAt(CheckpointPath(), "filesystem");
        const bool offered = trouble != noCheckpoint && trouble != markedCheckpoint;
        TestDocument d;
        EXPECT_EQ(d->IsCheckpointRestorable(), offered);
        EXPECT_FALSE(d->RevertDocument());
        EXPECT_EQ(d->IsCheckpointRestorable(), offered);
        EXPECT_EQ(Snapshot(*d->GetWorkStorage()), work);
        EXPECT_EQ(TreeAt(CheckpointPath(), "filesystem"), checkpoint);
        EXPECT_EQ(fs::exists(InState("fubar.chk")), trouble == markedCheckpoint);
        EXPECT_FALSE(fs::exists(InState("fubar.ss")));
        if (trouble == folderInTheWay) {
            EXPECT_EQ(FileBytes(InState("ext.dat/inside")), "kept");
        }
        for (const char* temporary : {"$REVERT$.STG", "$OLDWRK$.STG", "$REVERT$.EXT", "$REVERT$.BAK"})
            EXPECT_FALSE(fs::exists(InState(temporary))) << temporary;
        ASSERT_FALSE(quiet.Texts().empty());
    }
}

// ---- Stopped at every step ----

// A checkpoint stopped at each step (as a crash would stop it): the checkpoint is offered
// only when whole, and when it is not, the working state is.
TEST(Checkpoint, StoppedAtEveryStepOffersNoHalfCheckpoint) {
    for (const char* type : {"filesystem", "qdf"}) {
        SCOPED_TRACE(type);
        std::set<std::string> whole;
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE(stopAt);
            QuietReports quiet;
            if (stopAt == 1) {
                ResetHome();
                TestDocument d({type, type, ""});
                MakeWorkedDocument(d);
                SetFileBytes(Home("ext.dat"), Pattern(40000, 3));
                ASSERT_TRUE(d->CheckpointState(""));
                KeepDocumentAside();
            } else {
                PutDocumentBack();
            }
            bool finished = false;
            std::vector<std::string> seen;
            {
                // The document in use again, as the first checkpoint left it.
                TestDocument d({type, type, ""});
                ASSERT_TRUE(d->RevertDocument());
                ASSERT_TRUE(d->RestoreState());
                AddContent(d, 2);
                WriteStream(*d->GetWorkStorage(), "Late", "later");
                SetUpdateProbe([&](const char* what) {
                    seen.push_back(what);
                    if (static_cast<int>(seen.size()) == stopAt) throw Crash{};
                });
                try {
                    finished = d->CheckpointState(Home("ext.dat").c_str());
                } catch (const Crash&) {
                }
                SetUpdateProbe(nullptr);
            }
            const Tree checkpoint = TreeAt(CheckpointPath(), type);
            TestDocument d({type, type, ""});
            const bool checkpointOffered = d->IsCheckpointRestorable();
            if (finished) {
                ASSERT_TRUE(checkpointOffered);
                EXPECT_EQ(At(checkpoint, "Late"), "later");
                EXPECT_EQ(checkpoint.count("External/ext.dat/Part1"), 1u);
                whole = Names(checkpoint);
                break;
            }
            const auto passed = [&](const char* label) {
                return std::find(seen.begin(), seen.end(), label) != seen.end();
            };
            if (checkpointOffered) {
                // The new checkpoint, or the old one when stopped before it was marked.
                EXPECT_EQ(At(checkpoint, "Late"), passed("checkpoint destroy External") ? "later" : "late")
                    << seen.back();
                EXPECT_EQ(checkpoint.count("DocState"), 1u) << seen.back();
            } else {
                EXPECT_TRUE(fs::exists(InState("fubar.chk"))) << seen.back();
                EXPECT_TRUE(d->IsStateRestorable()) << seen.back();
            }
        }
        EXPECT_EQ(whole.count("DocState"), 1u);
    }
}

// A revert stopped at each step: the checkpoint is untouched; the working storage is the
// old one or the reverted one, or, while they are swapped, neither is offered; a revert
// afterwards brings the checkpoint back.
TEST(Revert, StoppedAtEveryStepKeepsTheCheckpoint) {
    for (const char* type : {"filesystem", "qdf"}) {
        SCOPED_TRACE(type);
        Tree reverted;
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE(stopAt);
            QuietReports quiet;
            if (stopAt == 1) {
                ResetHome();
                {
                    TestDocument d({type, type, ""});
                    MakeWorkedDocument(d);
                    SetFileBytes(InState("ext.dat"), "checkpointed");
                    ASSERT_TRUE(d->CheckpointState(InState("ext.dat").c_str()));
                    WriteStream(*d->GetWorkStorage(), "Late", "after the checkpoint");
                }
                SetFileBytes(InState("ext.dat"), "current");
                KeepDocumentAside();
            } else {
                PutDocumentBack();
            }
            const Tree work = TreeAt(WorkPath(), type);
            const Tree checkpoint = TreeAt(CheckpointPath(), type);
            bool finished = false;
            std::string last;
            {
                TestDocument d({type, type, ""});
                int step = 0;
                SetUpdateProbe([&](const char* what) {
                    last = what;
                    if (++step == stopAt) throw Crash{};
                });
                try {
                    finished = d->RevertDocument();
                } catch (const Crash&) {
                }
                SetUpdateProbe(nullptr);
                if (finished) {
                    reverted = Snapshot(*d->GetWorkStorage());
                }
            }
            EXPECT_EQ(TreeAt(CheckpointPath(), type), checkpoint) << last;
            if (finished) {
                EXPECT_EQ(At(reverted, "Late"), "late");
                EXPECT_EQ(reverted, WithoutPacking(checkpoint));
                EXPECT_EQ(FileBytes(InState("ext.dat")), "checkpointed");
                break;
            }
            const Tree now = TreeAt(WorkPath(), type);
            const bool marked = fs::exists(InState("fubar.ss")) && fs::exists(InState("fubar.chk"));
            TestDocument d({type, type, ""});
            EXPECT_EQ(d->IsCheckpointRestorable(), !marked) << last;
            if (marked) continue;
            // Unmarked: untouched, or swapped in whole; the revert can be asked for again.
            const bool swapped = now == WithoutPacking(checkpoint);
            EXPECT_TRUE(swapped || now == work) << last;
            EXPECT_EQ(FileBytes(InState("ext.dat")), swapped ? "checkpointed" : "current") << last;
            ASSERT_TRUE(d->RevertDocument()) << last;
            EXPECT_EQ(ReadStream(*d->GetWorkStorage(), "Late"), "late");
            EXPECT_EQ(FileBytes(InState("ext.dat")), "checkpointed");
        }
    }
}

// ---- Failing at every write of a single file ----

// A checkpoint into single-file state storages failing at each of their writes: the
// checkpoint offered is the old one or the new one whole; when none is, the working state is
// offered and holds everything.
TEST(Checkpoint, FailingAtEveryWriteOfASingleFileOffersNoHalfCheckpoint) {
    const DocumentSettings settings{"filesystem", "qdf", ""};
    QuietReports quiet;
    ResetHome();
    {
        TestDocument d(settings);
        MakeWorkedDocument(d);
        SetFileBytes(Home("ext.dat"), Pattern(40000, 3));
        ASSERT_TRUE(d->CheckpointState(""));
    }
    KeepDocumentAside();
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        PutDocumentBack();
        auto plan = std::make_shared<FaultPlan>();
        bool finished = false;
        Picture changed;
        {
            FailingWrites failing(plan);
            TestDocument d(settings);
            ASSERT_TRUE(d->RevertDocument());
            ASSERT_TRUE(d->RestoreState());
            AddContent(d, 2);
            WriteStream(*d->GetWorkStorage(), "Late", "later");
            changed = TakePicture(d);
            plan->failAt = plan->writes + failAt;
            finished = d->CheckpointState(Home("ext.dat").c_str());
            EXPECT_EQ(finished, !plan->dead);
            plan->failAt = 0;
        }
        const Tree checkpoint = TreeAt(CheckpointPath(), "qdf");
        TestDocument d(settings);
        if (finished) {
            ASSERT_TRUE(d->IsCheckpointRestorable());
            EXPECT_EQ(At(checkpoint, "Late"), "later");
            EXPECT_EQ(checkpoint.count("External/ext.dat/Part1"), 1u);
            EXPECT_GT(failAt, 2);
            break;
        }
        if (d->IsCheckpointRestorable()) {
            const std::string late = At(checkpoint, "Late");
            EXPECT_TRUE(late == "late" || late == "later") << late;
            ASSERT_TRUE(d->RevertDocument());
            ASSERT_TRUE(d->RestoreState());
            EXPECT_EQ(ReadStream(*d->GetWorkStorage(), "Late"), late);
        } else {
            EXPECT_TRUE(fs::exists(InState("fubar.chk")));
            ASSERT_TRUE(d->IsStateRestorable());
            ASSERT_TRUE(d->RestoreState());
            ExpectSamePicture(TakePicture(d), changed);
            EXPECT_EQ(ReadStream(*d->GetWorkStorage(), "Late"), "later");
        }
        ASSERT_LT(failAt, 400);
    }
}

// A revert into a single-file working storage failing at each of its writes changes nothing:
// working storage, checkpoint, unpacked file and markers stay, and the revert can be asked
// for again.
TEST(Revert, FailingAtEveryWriteOfASingleFileChangesNothing) {
    const DocumentSettings settings{"filesystem", "qdf", ""};
    QuietReports quiet;
    ResetHome();
    {
        TestDocument d(settings);
        MakeWorkedDocument(d);
        SetFileBytes(InState("ext.dat"), "checkpointed");
        ASSERT_TRUE(d->CheckpointState(InState("ext.dat").c_str()));
        WriteStream(*d->GetWorkStorage(), "Late", "after the checkpoint");
    }
    SetFileBytes(InState("ext.dat"), "current");
    KeepDocumentAside();
    const Tree work = TreeAt(WorkPath(), "qdf");
    const Tree checkpoint = TreeAt(CheckpointPath(), "qdf");
    ASSERT_EQ(At(work, "Late"), "after the checkpoint");
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        PutDocumentBack();
        auto plan = std::make_shared<FaultPlan>();
        bool finished = false;
        Tree reverted;
        {
            FailingWrites failing(plan);
            TestDocument d(settings);
            plan->failAt = plan->writes + failAt;
            finished = d->RevertDocument();
            EXPECT_EQ(finished, !plan->dead);
            plan->failAt = 0;
            if (finished) reverted = Snapshot(*d->GetWorkStorage());
        }
        EXPECT_EQ(TreeAt(CheckpointPath(), "qdf"), checkpoint);
        for (const char* temporary : {"$REVERT$.STG", "$OLDWRK$.STG", "$REVERT$.EXT", "$REVERT$.BAK"})
            EXPECT_FALSE(fs::exists(InState(temporary))) << temporary;
        if (finished) {
            EXPECT_EQ(reverted, WithoutPacking(checkpoint));
            EXPECT_EQ(FileBytes(InState("ext.dat")), "checkpointed");
            EXPECT_GT(failAt, 2);
            break;
        }
        EXPECT_EQ(TreeAt(WorkPath(), "qdf"), work);
        EXPECT_EQ(FileBytes(InState("ext.dat")), "current");
        TestDocument d(settings);
        ASSERT_TRUE(d->IsCheckpointRestorable());
        ASSERT_TRUE(d->RevertDocument());
        EXPECT_EQ(ReadStream(*d->GetWorkStorage(), "Late"), "late");
        EXPECT_EQ(FileBytes(InState("ext.dat")), "checkpointed");
        ASSERT_LT(failAt, 400);
    }
}
