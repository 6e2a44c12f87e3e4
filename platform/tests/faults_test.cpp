// The fault hook at the file seam: each kind of call failed or cut, the counts a test reads,
// the crash that stops every later change and the power cut that loses unflushed bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/sys/atomicfile.h"
#include "platform/sys/faults.h"
#include "platform/sys/file.h"
#include "platform/sys/folder.h"
#include "platform/testing/testing.h"

namespace fs = std::filesystem;
using platform::sys::File;
using platform::sys::FileCall;
using platform::sys::FileException;
using platform::sys::ScopedFaults;

namespace {

fs::path At(const char* name) { return platform::testing::testHome() / name; }

// A missing file reads as an empty string, just like an empty one, because the failed stream
// yields no characters.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Goes through a standard stream and not through File, so a plan neither counts nor faults it. The
// temporary stream closes at the end of the statement, so the bytes are in the file when the
// function returns.
void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// True when the call reported success.
bool Succeeds(const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (const FileException&) {
        return false;
    }
}

}  // namespace

// Runs each case twice, once failed and once cut. Both must report failure to the caller; what
// differs is the disk, which a failed call leaves as before and a cut call has changed, wholly or
// in part.
TEST(FileFaults, EachKindFailsWithoutEffectOrTakesEffectWhenCut) {
    // The file the calls work on, open for reading and writing before the plan is installed.
    File file;
    struct Case {
        FileCall kind;
        std::function<void()> setUp;
        std::function<bool()> call;           // reported success
        std::function<std::string()> effect;  // what is on disk afterwards
        std::string before, after;            // ... when the call failed / took effect
        // Empty means that the cut leaves the same as after: the cut setLength expects "012",
        // while the first cut write expects 512 bytes.
        std::string cutTo;                    // ... when cut, where it differs from after
    };
    // A cut write ends at a multiple of 512 in the file. Written at 0, the 1000 bytes stop at 512.
    // Written at 100 they would reach 1100, so they stop at 1024, and 1024 - 100 = 924 of them
    // land. The 90 zeros fill the gap between the 10 bytes already there and position 100.
    const std::string page(1000, 'x');
    const Case cases[] = {
        {FileCall::create, [] {},
         [] {
             File f;
             return f.Open(At("new.bin").string(), File::modeCreate | File::modeWrite);
         },
         [] { return fs::exists(At("new.bin")) ? std::string("there") : std::string("absent"); }, "absent", "there", ""},
        {FileCall::create, [] {}, [] { return platform::sys::makeFolder(At("folder")) == 0; },
         [] { return fs::is_directory(At("folder")) ? std::string("there") : std::string("absent"); }, "absent", "there", ""},
        {FileCall::write, [] {},
         [&] { return Succeeds([&] { file.Write(page.data(), static_cast<std::uint32_t>(page.size())); }); },
         [] { return Bytes(At("f.bin")); }, "", page, std::string(512, 'x')},
        {FileCall::write, [&] { file.Write("0123456789", 10); },  // at a position: sectors from there
         [&] { return Succeeds([&] { file.WriteAt(page.data(), static_cast<std::uint32_t>(page.size()), 100); }); },
         [] { return Bytes(At("f.bin")); }, "0123456789", std::string("0123456789") + std::string(90, '\0') + page,
         std::string("0123456789") + std::string(90, '\0') + std::string(924, 'x')},
        {FileCall::setLength, [&] { file.Write("0123456789", 10); }, [&] { return Succeeds([&] { file.SetLength(3); }); },
         [] { return Bytes(At("f.bin")); }, "0123456789", "012", ""},
        {FileCall::rename, [] { Put(At("a"), "a"); },
         [] { return platform::sys::renameNoReplace(At("a"), At("b")) == 0; },
         [] { return std::to_string(fs::exists(At("a"))) + std::to_string(fs::exists(At("b"))); }, "10", "01", ""},
        {FileCall::rename, [] { Put(At("a"), "a"); }, [] { return platform::sys::moveFile(At("a"), At("b")) == 0; },
         [] { return std::to_string(fs::exists(At("a"))) + std::to_string(fs::exists(At("b"))); }, "10", "01", ""},
        {FileCall::remove, [] { Put(At("a"), "a"); }, [] { return platform::sys::removeFile(At("a")) == 0; },
         [] { return std::to_string(fs::exists(At("a"))); }, "1", "0", ""},
        {FileCall::remove, [] { fs::create_directory(At("d")); },
         [] { return platform::sys::removeFolder(At("d")) == 0; },
         [] { return std::to_string(fs::exists(At("d"))); }, "1", "0", ""},
    };
    for (const Case& c : cases) {
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(std::string(platform::sys::fileCallName(c.kind)) + (cut ? " cut" : " failed"));
            // A fresh folder for each run: files of the last one would change what effect sees,
            // such as a left-over b after a cut rename.
            fs::remove_all(platform::testing::testHome());
            fs::create_directories(platform::testing::testHome());
            ASSERT_TRUE(file.Open(At("f.bin").string(), File::modeCreate | File::modeReadWrite));
            c.setUp();
            // Installed after Open and setUp, so the call under test is the first of its kind and
            // failAt = 1 hits it. In a create case the creation of f.bin would otherwise be the
            // one to fail.
            ScopedFaults faults({.failAt = 1, .kinds = platform::sys::fileCallBit(c.kind), .cut = cut});
            EXPECT_FALSE(c.call());
            EXPECT_TRUE(faults.plan.faulted);
            EXPECT_EQ(faults.plan.count(c.kind), 1);
            EXPECT_EQ(c.effect(), cut ? (c.cutTo.empty() ? c.after : c.cutTo) : c.before);
            file.Close();
        }
    }
}

TEST(FileFaults, CountsEveryCallByKindInOrder) {
    ScopedFaults faults;
    File f;
    ASSERT_TRUE(f.Open(At("f.bin").string(), File::modeCreate | File::modeReadWrite));
    f.Write("abc", 3);
    f.Write("def", 3);
    f.SetLength(4);
    f.Flush();
    f.Close();
    ASSERT_EQ(platform::sys::replaceFileAtomically(At("g.bin"), "new"), 0);
    ASSERT_EQ(platform::sys::renameNoReplace(At("f.bin"), At("h.bin")), 0);
    ASSERT_EQ(platform::sys::removeFile(At("h.bin")), 0);
    char buffer[4];
    File reader;  // reads and plain opens are no changes
    ASSERT_TRUE(reader.Open(At("g.bin").string(), File::modeRead));
    EXPECT_EQ(reader.Read(buffer, 4), 3u);
    EXPECT_EQ(reader.ReadAt(buffer, 4, 1), 2u);

    // Entries 0 to 4 come from f, whose Close adds none. Entries 5 to 8 are the atomic
    // replacement: create, write, flush, rename. The last two are the rename to h.bin and its
    // removal.
    const std::vector<FileCall> expected{FileCall::create, FileCall::write,  FileCall::write,
                                         FileCall::setLength, FileCall::flush, FileCall::create,
                                         FileCall::write,  FileCall::flush,  FileCall::rename,
                                         FileCall::rename, FileCall::remove};
    ASSERT_EQ(faults.plan.total(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(faults.plan.log[i].kind, expected[i]) << i;
    EXPECT_EQ(faults.plan.log[8].to, At("g.bin").string());  // the temporary renamed over the file
    EXPECT_EQ(faults.plan.count(FileCall::write), 3);
    EXPECT_EQ(faults.plan.count(FileCall::rename), 2);
    EXPECT_EQ(faults.plan.counted, faults.plan.total());
    EXPECT_FALSE(faults.plan.faulted);
}

TEST(FileFaults, TheNthCallOfTheChosenKindsFaultsAndACrashStopsEveryLaterChange) {
    for (const bool crash : {true, false}) {
        SCOPED_TRACE(crash ? "crash" : "the process goes on");
        fs::remove_all(platform::testing::testHome());
        fs::create_directories(platform::testing::testHome());
        Put(At("a"), "a");
        Put(At("b"), "b");
        // failAt counts calls of the chosen kind alone: the create and the write below do not
        // advance it, so the removal of b is number 2.
        ScopedFaults faults({.failAt = 2, .kinds = platform::sys::fileCallBit(FileCall::remove), .crash = crash});
        File f;
        ASSERT_TRUE(f.Open(At("f.bin").string(), File::modeCreate | File::modeWrite));
        f.Write("x", 1);
        EXPECT_EQ(platform::sys::removeFile(At("a")), 0);
        EXPECT_EQ(platform::sys::removeFile(At("b")), ENOSPC);  // the second removal
        EXPECT_TRUE(fs::exists(At("b")));
        EXPECT_EQ(faults.plan.counted, 2);
        // After it: a crash lets nothing more through; otherwise the calls go on.
        EXPECT_EQ(Succeeds([&] { f.Write("y", 1); }), !crash);
        // The planned fault reports ENOSPC, a call refused after the crash EIO; File turns the
        // latter into hardIO.
        EXPECT_EQ(platform::sys::renameNoReplace(At("b"), At("c")), crash ? EIO : 0);
        File g;
        FileException error;
        EXPECT_EQ(g.Open(At("g.bin").string(), File::modeCreate | File::modeWrite, &error), !crash);
        if (crash) {
            EXPECT_EQ(error.m_cause, FileException::hardIO);
        }
        EXPECT_EQ(Bytes(At("f.bin")), crash ? "x" : "xy");
        // Create, write, two removals, write, rename and create make 7, while counted took just
        // the two removals.
        EXPECT_EQ(faults.plan.total(), 7);  // the refused calls are counted too
    }
}

TEST(FileFaults, APowerCutLosesWhatWasNotFlushedWhereverTheFileWent) {
    // Written before the plan, so this is the content that the power cut must bring back.
    Put(At("old.bin"), "old contents");
    {
        ScopedFaults faults;
        File flushed;
        ASSERT_TRUE(flushed.Open(At("one.bin").string(), File::modeCreate | File::modeWrite));
        flushed.Write("kept", 4);
        flushed.Flush();
        flushed.Write(" lost", 5);
        // Close does not count as a flush: the 5 bytes written after Flush are still lost.
        flushed.Close();
        // The rename comes after the flush, so what was flushed has to be found again under the
        // new name.
        ASSERT_EQ(platform::sys::renameNoReplace(At("one.bin"), At("moved.bin")), 0);

        File never;  // written over and never flushed
        ASSERT_TRUE(never.Open(At("old.bin").string(), File::modeReadWrite));
        never.Write("new", 3);
        never.SetLength(3);
        never.Close();

        File fresh;  // made and written, never flushed: empty
        ASSERT_TRUE(fresh.Open(At("fresh.bin").string(), File::modeCreate | File::modeWrite));
        fresh.Write("gone", 4);

        ASSERT_EQ(platform::sys::replaceFileAtomically(At("atomic.bin"), "flushed by its writer"), 0);
        // Takes each file back to its last flush: moved.bin loses " lost", old.bin regains both
        // its bytes and its length of 12, and fresh.bin has had no flush and ends empty.
        faults.loseUnflushedWrites();
    }
    EXPECT_EQ(Bytes(At("moved.bin")), "kept");
    EXPECT_FALSE(fs::exists(At("one.bin")));  // names stay as they were made
    EXPECT_EQ(Bytes(At("old.bin")), "old contents");
    EXPECT_EQ(Bytes(At("fresh.bin")), "");
    EXPECT_EQ(Bytes(At("atomic.bin")), "flushed by its writer");
}

TEST(FileFaults, AnAtomicReplacementFaultedAtEachCallLeavesTheOldFileOrTheNew) {
    for (const bool cut : {false, true}) {
        for (int n = 1; n <= 4; ++n) {  // its temporary, the bytes, the flush, the rename
            SCOPED_TRACE(std::to_string(n) + (cut ? " cut" : " failed"));
            fs::remove_all(platform::testing::testHome());
            fs::create_directories(platform::testing::testHome());
            Put(At("t.txt"), "old");
            // crash is off so that the replacement can still remove its temporary after the fault;
            // a crash would refuse that removal too.
            ScopedFaults faults({.failAt = n, .cut = cut, .crash = false});
            std::string error;
            // Even the cut rename, which has put the new file in place, returns ENOSPC, so an
            // error does not prove that the old file is still there.
            EXPECT_EQ(platform::sys::replaceFileAtomically(At("t.txt"), std::string(600, 'n'), &error), ENOSPC);
            EXPECT_FALSE(error.empty());
            // Only a cut rename has put the new file in place.
            EXPECT_EQ(Bytes(At("t.txt")), cut && n == 4 ? std::string(600, 'n') : "old");
            // A failure removes the temporary; a cut creation leaves it to the caller unknown.
            const auto entries = std::distance(fs::directory_iterator(platform::testing::testHome()), {});
            // For n = 1 cut, the temporary exists beside t.txt, which makes 2. For n = 4 cut, the
            // rename has turned the temporary into t.txt, which makes 1.
            EXPECT_EQ(entries, cut && n == 1 ? 2 : 1);
        }
    }
}

TEST(FileFaults, AnInnerPlanTakesOverUntilItGoes) {
    ScopedFaults outer;
    Put(At("a"), "a");
    {
        // With no kinds given, the first change of whatever kind is hit. Leaving the scope hands
        // the calls back to outer.
        ScopedFaults inner({.failAt = 1});
        EXPECT_EQ(platform::sys::removeFile(At("a")), ENOSPC);
    }
    EXPECT_EQ(platform::sys::removeFile(At("a")), 0);
    // Outer counts the second removal alone; the one that inner refused went to inner's plan.
    EXPECT_EQ(outer.plan.total(), 1);
}
