#include "core/storage/FSSTG.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/storage/tests/storage_testing.h"

using namespace stgtest;
using platform::testing::scriptedPrompter;
namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

bool Changed(clsStorage& storage, const char* name) {
    return (storage.GetElementAttributes(name) & STG_ELEMENT_CHANGED) != 0;
}

// Sets a file's modification time without touching its bytes, as an outside tool may.
void SetTime(const fs::path& path, std::int64_t seconds, long ns) {
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, ns}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::uint64_t Inode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

void RecordClosing(std::int32_t code, void*, void* sender, void* context, bool*) {
    if (code == StorageClosing) static_cast<std::vector<void*>*>(context)->push_back(sender);
}

}  // namespace

TEST(FolderStorage, OpenRules) {
    fs::create_directory(Home() / "there");
    SetFileBytes((Home() / "file").string(), "x");
    struct Case {
        std::string path;
        std::uint16_t mode;
        bool opens;
    };
    const Case cases[] = {
        {(Home() / "there").string(), 0, true},
        {(Home() / "THERE").string(), 0, true},  // found whatever its case
        {(Home() / "there").string() + "/", 0, true},
        {(Home() / "missing").string(), 0, false},
        {(Home() / "made").string(), STG_OPEN_CREATE, true},
        {(Home() / "no" / "parent").string(), STG_OPEN_CREATE, false},  // one level only
        {(Home() / "file").string(), STG_OPEN_CREATE, false},
        {"", STG_OPEN_CREATE, false},
    };
    for (const Case& c : cases) {
        clsFileSystemStorage storage;
        EXPECT_EQ(storage.Open(c.path, c.mode), c.opens) << c.path;
        EXPECT_EQ(storage.IsOpen(), c.opens) << c.path;
        if (c.opens) {
            EXPECT_FALSE(storage.Open(c.path, c.mode)) << "already open";
        }
    }
    EXPECT_TRUE(fs::is_directory(Home() / "made"));
    EXPECT_FALSE(fs::exists(Home() / "no"));
}

TEST(FolderStorage, HostileNamesAreRefusedEverywhere) {
    auto storage = FolderStorage("stg");
    WriteStream(*storage, "good", "bytes");
    std::unique_ptr<clsFileSystemStorage> other = FolderStorage("other");
    const char* const names[] = {nullptr, "", ".", "..", "../out", "..\\out", "a/b", "a\\b", "/abs",
                                 "line\nbreak", "tab\there", "del\x7f", FSSTG_FLAGS_NAME, ".STGFLAGS",
                                 "..stgflags.1.2.tmp"};
    for (const char* name : names) {
        SCOPED_TRACE(name ? name : "null");
        EXPECT_FALSE(clsFileSystemStorage::IsValidName(name));
        EXPECT_EQ(storage->OpenStream(name, STG_OPEN_CREATE, STG_NO_SIZE_HINT), nullptr);
        EXPECT_EQ(storage->OpenStorage(name, STG_OPEN_CREATE), nullptr);
        EXPECT_FALSE(storage->GetElementInfo(name, nullptr));
        EXPECT_EQ(storage->GetElementAttributes(name), 0);
        EXPECT_FALSE(storage->SetElementAttributes(name, 0));
        EXPECT_FALSE(storage->RenameElement("good", name));
        EXPECT_FALSE(storage->RenameElement(name, "fine"));
        if (name) {  // a null new name keeps the name
            EXPECT_FALSE(storage->CopyElement("good", other.get(), 0, name));
            EXPECT_FALSE(storage->CopyElement("good", other.get(), STG_COPY_MOVE, name));
        }
        EXPECT_FALSE(storage->CopyElement(name, other.get(), 0, nullptr));
        EXPECT_FALSE(storage->DestroyElement(name));
    }
    // Nothing was made or lost anywhere.
    EXPECT_EQ(Snapshot(*storage), (Tree{{"good", "bytes"}}));
    EXPECT_EQ(Snapshot(*other), Tree{});
    std::vector<std::string> home;
    for (const auto& e : fs::directory_iterator(Home())) home.push_back(e.path().filename().string());
    std::sort(home.begin(), home.end());
    EXPECT_EQ(home, (std::vector<std::string>{"other", "stg"}));
    // Names the storage would refuse are no elements of it, even when put there from outside.
    SetFileBytes((Home() / "stg" / "a\\b").string(), "outside");
    EXPECT_EQ(Snapshot(*storage), (Tree{{"good", "bytes"}}));
}

TEST(FolderStorage, NamesMatchWithoutCaseAndKeepTheirCase) {
    auto storage = FolderStorage("stg");
    WriteStream(*storage, "Quad0", "first");
    WriteStream(*storage, "QUAD0", "second");  // the same stream
    std::unique_ptr<clsStorage> sub = storage->OpenStorage("Areas", STG_OPEN_CREATE);
    ASSERT_TRUE(sub);
    sub.reset();
    EXPECT_TRUE(storage->OpenStorage("AREAS", 0));
    clsElementInfo info;
    ASSERT_TRUE(storage->GetElementInfo("quad0", &info));
    EXPECT_EQ(info.name, "Quad0");
    EXPECT_EQ(info.size, 6u);
    EXPECT_EQ(ReadStream(*storage, "qUaD0"), "second");
    EXPECT_EQ(Snapshot(*storage), (Tree{{"Areas/", ""}, {"Quad0", "second"}}));
    EXPECT_TRUE(fs::exists(Home() / "stg" / "Quad0"));
}

TEST(FolderStorage, RenamesNeverReplace) {
    auto storage = FolderStorage("stg");
    WriteStream(*storage, "a", "A");
    WriteStream(*storage, "b", "B");
    ASSERT_TRUE(storage->OpenStorage("S", STG_OPEN_CREATE));
    struct Case {
        const char* from;
        const char* to;
        bool renames;
    };
    const Case cases[] = {
        {"a", "b", false}, {"a", "B", false}, {"a", "s", false}, {"S", "a", false},
        {"missing", "c", false}, {"a", "c", true}, {"c", "C", true},  // a change of case alone
        {"S", "T", true},
    };
    for (const Case& c : cases) EXPECT_EQ(storage->RenameElement(c.from, c.to), c.renames) << c.from << "->" << c.to;
    EXPECT_EQ(Snapshot(*storage), (Tree{{"C", "A"}, {"T/", ""}, {"b", "B"}}));

    // The storage itself: refused onto anything that is there, and while sub-storages are open.
    fs::create_directory(Home() / "taken");
    EXPECT_FALSE(storage->Rename((Home() / "taken").string()));
    {
        std::unique_ptr<clsStorage> sub = storage->OpenStorage("T", 0);
        scriptedPrompter().expect(ui::IDOK, "FSStg - Can't rename while storages are open");
        EXPECT_FALSE(storage->Rename((Home() / "moved").string()));
    }
    ASSERT_TRUE(storage->Rename((Home() / "moved").string()));
    EXPECT_EQ(storage->GetPath(), (Home() / "moved").string());
    EXPECT_EQ(ReadStream(*storage, "b"), "B");
    EXPECT_FALSE(fs::exists(Home() / "stg"));
}

TEST(FolderStorage, CloseWaitsForSubStoragesAndTellsListeners) {
    auto storage = FolderStorage("stg");
    std::unique_ptr<clsStorage> sub = storage->OpenStorage("S", STG_OPEN_CREATE);
    std::unique_ptr<clsStorage> deeper = sub->OpenStorage("T", STG_OPEN_CREATE);
    ASSERT_TRUE(deeper);
    EXPECT_EQ(storage->GetOpenStorageCount(), 2u);
    std::vector<void*> told;
    storage->AddHandler(&told, RecordClosing);
    sub->AddHandler(&told, RecordClosing);
    deeper->AddHandler(&told, RecordClosing);

    scriptedPrompter().expect(ui::IDOK, "FSStg - Can't close while storages are open");
    storage->Close(0);
    EXPECT_TRUE(storage->IsOpen());
    EXPECT_EQ(told, (std::vector<void*>{static_cast<clsStorage*>(sub.get()), static_cast<clsStorage*>(deeper.get()),
                                        static_cast<clsStorage*>(storage.get())}));

    sub.reset();
    deeper.reset();
    told.clear();
    storage->Close(0);
    EXPECT_FALSE(storage->IsOpen());
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(storage->OpenStream("x", STG_OPEN_CREATE, STG_NO_SIZE_HINT), nullptr);
}

TEST(FolderStorage, SubStoragesOutlivingTheirRootFailQuietly) {
    auto storage = FolderStorage("stg");
    std::unique_ptr<clsStorage> sub = storage->OpenStorage("S", STG_OPEN_CREATE);
    scriptedPrompter().expect(ui::IDOK, "FSStg - Can't close while storages are open");
    storage.reset();
    EXPECT_FALSE(sub->IsOpen());
    EXPECT_EQ(sub->OpenStream("x", STG_OPEN_CREATE, STG_NO_SIZE_HINT), nullptr);
    sub.reset();  // nothing left to unregister from
}

TEST(FolderStorage, StreamsOpenWithoutTruncatingAndReadOnlyRefusesWrites) {
    auto storage = FolderStorage("stg");
    WriteStream(*storage, "s", "0123456789");
    std::unique_ptr<File> again = storage->OpenStream("s", STG_OPEN_CREATE, 4);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetLength(), 10u);
    again.reset();
    EXPECT_EQ(storage->OpenStream("missing", 0, STG_NO_SIZE_HINT), nullptr);
    std::unique_ptr<File> readOnly = storage->OpenStream("s", STG_OPEN_READONLY, STG_NO_SIZE_HINT);
    ASSERT_TRUE(readOnly);
    try {
        readOnly->Write("x", 1);
        FAIL() << "wrote through a read-only stream";
    } catch (const FileException& e) {
        EXPECT_EQ(e.m_cause, FileException::accessDenied);
    }
    EXPECT_THROW(readOnly->SetLength(0), FileException);
    EXPECT_EQ(ReadStream(*storage, "s"), "0123456789");
    // A stream outlives the storage that opened it.
    std::unique_ptr<File> kept = storage->OpenStream("s", 0, STG_NO_SIZE_HINT);
    storage.reset();
    kept->Seek(0, File::end);
    kept->Write("!", 1);
    EXPECT_EQ(FileBytes((Home() / "stg" / "s").string()), "0123456789!");
}

TEST(FolderStorage, FindElementListsEveryElementButTheManifest) {
    auto storage = FolderStorage("stg");
    Build(*storage, {{"b", "22"}, {"a", "1"}, {"S/", ""}, {"S/x", "333"}});
    ASSERT_TRUE(storage->SetElementAttributes("a", 0));  // makes the manifest
    ASSERT_TRUE(fs::exists(Home() / "stg" / FSSTG_FLAGS_NAME));
    std::vector<std::string> seen;
    for (const clsElementInfo* e = storage->FindElement("*", 0); e; e = storage->FindElement(nullptr, 0))
        seen.push_back(e->name + (e->IsStorage() ? "/" : "") + ":" + std::to_string(e->size) +
                       ((e->flags & STG_ELEMENT_CHANGED) ? "*" : ""));
    EXPECT_EQ(seen, (std::vector<std::string>{"S/:0", "a:1", "b:2*"}));
    const clsElementInfo* one = storage->FindElement("B", 0);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->name, "b");
    EXPECT_EQ(storage->FindElement(nullptr, 0), nullptr);
    EXPECT_EQ(storage->FindElement(FSSTG_FLAGS_NAME, 0), nullptr);
}

TEST(FolderStorage, ChangeFlags) {
    auto storage = FolderStorage("stg");
    const fs::path file = Home() / "stg" / "s";
    WriteStream(*storage, "s", "bytes");
    EXPECT_TRUE(storage->SupportsFeature(STG_FEATURE_CHANGE_FLAGS));
    EXPECT_TRUE(Changed(*storage, "s")) << "a new stream";
    EXPECT_FALSE(storage->SetElementAttributes("s", STG_ELEMENT_STORAGE));
    EXPECT_FALSE(storage->OpenStorage("S", STG_OPEN_CREATE)) << "the name is the stream's";
    ASSERT_TRUE(storage->OpenStorage("Sub", STG_OPEN_CREATE));
    EXPECT_EQ(storage->GetElementAttributes("Sub"), STG_ELEMENT_STORAGE);
    EXPECT_FALSE(storage->SetElementAttributes("Sub", 0));
    EXPECT_FALSE(storage->SetElementAttributes("missing", 0));

    // Each step, then whether the stream reads changed.
    struct Step {
        const char* what;
        std::function<void()> run;
        bool changed;
    };
    const Step steps[] = {
        {"cleared", [&] { ASSERT_TRUE(storage->SetElementAttributes("s", 0)); }, false},
        {"reopened by another storage object",
         [&] {
             storage = std::make_unique<clsFileSystemStorage>();
             ASSERT_TRUE(storage->Open((Home() / "stg").string(), 0));
         },
         false},
        {"read through a stream", [&] { EXPECT_EQ(ReadStream(*storage, "s"), "bytes"); }, false},
        {"opened for writing, not written", [&] { ASSERT_TRUE(storage->OpenStream("s", 0, STG_NO_SIZE_HINT)); }, false},
        {"written with the same bytes and time",
         [&] {
             struct stat st {};
             ::stat(file.c_str(), &st);
             WriteStream(*storage, "s", "bytes");
             SetTime(file, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
         },
         true},
        {"cleared again", [&] { ASSERT_TRUE(storage->SetElementAttributes("s", 0)); }, false},
        {"touched from outside", [&] { SetTime(file, 1700000000, 1); }, true},
        {"cleared once more", [&] { ASSERT_TRUE(storage->SetElementAttributes("s", 0)); }, false},
        {"written from outside, same size and time",
         [&] {
             struct stat st {};
             ::stat(file.c_str(), &st);
             SetFileBytes(file.string(), "BYTES");
             SetTime(file, st.st_mtim.tv_sec, st.st_mtim.tv_nsec + 1);
         },
         true},
        {"set by hand after a clear",
         [&] {
             ASSERT_TRUE(storage->SetElementAttributes("s", 0));
             ASSERT_TRUE(storage->SetElementAttributes("s", STG_ELEMENT_CHANGED));
         },
         true},
        {"renamed while clean",
         [&] {
             ASSERT_TRUE(storage->SetElementAttributes("s", 0));
             ASSERT_TRUE(storage->RenameElement("s", "t"));
             ASSERT_TRUE(storage->RenameElement("t", "s"));
         },
         false},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(Changed(*storage, "s"), step.changed) << step.what;
    }
    // The last stamp goes with its file: no manifest is left behind.
    EXPECT_TRUE(storage->DestroyElement("s"));
    EXPECT_FALSE(fs::exists(Home() / "stg" / FSSTG_FLAGS_NAME));
}

TEST(FolderStorage, CopyOfChangedStreamsOnly) {
    auto work = FolderStorage("work");
    auto checkpoint = FolderStorage("chk");
    Build(*work, {{"a", "A1"}, {"b", "B1"}, {"S/", ""}, {"S/x", "X1"}});
    // First copy: everything, and every flag is cleared.
    ASSERT_TRUE(work->CopyStorage("*", checkpoint.get(), STG_COPY_SKIP_UNCHANGED_CLEAR));
    EXPECT_EQ(Snapshot(*checkpoint), Snapshot(*work));
    EXPECT_FALSE(Changed(*work, "a"));
    EXPECT_FALSE(Changed(*work, "b"));
    {
        std::unique_ptr<clsStorage> s = work->OpenStorage("S", 0);
        EXPECT_FALSE(Changed(*s, "x"));
    }
    // The destination's copies are marked so that a copy that passes over them shows.
    SetFileBytes((Home() / "chk" / "a").string(), "kept");
    SetFileBytes((Home() / "chk" / "S" / "x").string(), "kept");
    WriteStream(*work, "b", "B2, longer");
    fs::remove(Home() / "chk" / "b");
    ASSERT_TRUE(work->CopyStorage("*", checkpoint.get(), STG_COPY_SKIP_UNCHANGED_CLEAR));
    EXPECT_EQ(Snapshot(*checkpoint), (Tree{{"a", "kept"}, {"b", "B2, longer"}, {"S/", ""}, {"S/x", "kept"}}));
    // An unchanged stream missing in the destination is copied; 0x0008 copies changed ones only.
    fs::remove(Home() / "chk" / "a");
    ASSERT_TRUE(work->CopyStorage("*", checkpoint.get(), STG_COPY_SKIP_UNCHANGED));
    EXPECT_EQ(ReadStream(*checkpoint, "a"), "A1");
    fs::remove(Home() / "chk" / "a");
    ASSERT_TRUE(work->CopyStorage("*", checkpoint.get(), STG_COPY_CHANGED_ONLY));
    EXPECT_EQ(ReadStream(*checkpoint, "a"), "<missing>");
}

TEST(FolderStorage, AFailedCopyKeepsTheFlag) {
    auto work = FolderStorage("work");
    auto checkpoint = FolderStorage("chk");
    WriteStream(*work, "a", "A");
    ASSERT_TRUE(checkpoint->OpenStorage("a", STG_OPEN_CREATE));  // the copy cannot open its stream
    EXPECT_FALSE(work->CopyStorage("*", checkpoint.get(), STG_COPY_SKIP_UNCHANGED_CLEAR));
    EXPECT_TRUE(Changed(*work, "a"));
}

TEST(FolderStorage, ACopyOverALongerStreamLeavesExactlyTheCopiedBytes) {
    auto source = FolderStorage("src");
    auto target = FolderStorage("dst");
    const std::string big = Pattern(40000, 7);
    WriteStream(*source, "s", "short");
    WriteStream(*source, "e", "");
    WriteStream(*target, "S", big);  // another case of the same name
    WriteStream(*target, "e", big);
    ASSERT_TRUE(source->CopyStorage("*", target.get(), 0));
    EXPECT_EQ(Snapshot(*target), (Tree{{"S", "short"}, {"e", ""}}));
}

TEST(FolderStorage, MovesRenameBetweenFolderStorages) {
    auto source = FolderStorage("src");
    auto target = FolderStorage("dst");
    WriteStream(*source, "clean", "C");
    WriteStream(*source, "dirty", "D");
    WriteStream(*source, "kept", "K");
    WriteStream(*target, "kept", "old");
    WriteStream(*target, "DIRTY", "old");
    ASSERT_TRUE(source->SetElementAttributes("clean", 0));
    const std::uint64_t inode = Inode(Home() / "src" / "clean");

    EXPECT_TRUE(source->MoveElement("clean", target.get(), 0));
    EXPECT_EQ(Inode(Home() / "dst" / "clean"), inode) << "moved by renaming";
    EXPECT_FALSE(Changed(*target, "clean")) << "the flag travels";
    EXPECT_TRUE(source->MoveElement("dirty", target.get(), 0));
    EXPECT_TRUE(Changed(*target, "dirty"));
    EXPECT_TRUE(source->MoveElement("kept", target.get(), STG_COPY_KEEP));
    EXPECT_EQ(Snapshot(*source), (Tree{{"kept", "K"}}));
    EXPECT_EQ(Snapshot(*target), (Tree{{"clean", "C"}, {"dirty", "D"}, {"kept", "old"}}));
    EXPECT_FALSE(source->MoveElement("missing", target.get(), 0));
}

TEST(FolderStorage, MovesAndDestroysOfWholeStorages) {
    auto source = FolderStorage("src");
    auto target = FolderStorage("dst");
    Build(*source, {{"a", "A"}, {"b", "B"}, {"S/", ""}, {"S/x", "X"}});
    ASSERT_TRUE(source->CopyStorage("*", target.get(), STG_COPY_STREAMS_ONLY));
    EXPECT_EQ(Snapshot(*source), (Tree{{"S/", ""}, {"S/x", "X"}}));
    EXPECT_EQ(Snapshot(*target), (Tree{{"a", "A"}, {"b", "B"}}));

    EXPECT_FALSE(target->DestroyElement("missing"));
    EXPECT_TRUE(target->DestroyElement("*"));
    EXPECT_EQ(Snapshot(*target), Tree{});
    EXPECT_TRUE(source->DestroyElement("S"));
    EXPECT_EQ(Snapshot(*source), Tree{});
}

TEST(FolderStorage, DestroyRemovesTheTreeButNotWhatLinksName) {
    auto storage = FolderStorage("stg");
    Build(*storage, {{"a", "A"}, {"S/", ""}, {"S/x", "X"}});
    fs::create_directory(Home() / "outside");
    SetFileBytes((Home() / "outside" / "keep").string(), "keep");
    fs::create_directory_symlink(Home() / "outside", Home() / "stg" / "S" / "link");
    EXPECT_TRUE(storage->Destroy());
    EXPECT_FALSE(storage->IsOpen());
    EXPECT_FALSE(fs::exists(Home() / "stg"));
    EXPECT_EQ(FileBytes((Home() / "outside" / "keep").string()), "keep");

    clsFileSystemStorage closed;
    EXPECT_FALSE(closed.Destroy());
    auto root = FolderStorage("again");
    std::unique_ptr<clsStorage> sub = root->OpenStorage("S", STG_OPEN_CREATE);
    EXPECT_FALSE(sub->Destroy()) << "roots only";
    EXPECT_FALSE(sub->Rename((Home() / "elsewhere").string()));
    // A closed sub-storage stays closed, also after its root is gone.
    sub->Close(0);
    root.reset();
    EXPECT_FALSE(sub->Open((Home() / "again" / "S").string(), 0));
    EXPECT_EQ(sub->OpenStorage("T", STG_OPEN_CREATE), nullptr);
}

// What a call changes is on the disk when it answers: a changed stream's bytes as it closes,
// the folder's entries after a creation, rename or removal (once for a whole batch).
TEST(FolderStorage, ChangesReachTheDiskBeforeTheCallAnswers) {
    namespace sys = platform::sys;
    struct Case {
        const char* label;
        std::function<void(clsStorage& storage, clsStorage& other)> change;
        std::vector<std::string> flushed;  // paths below the home, in order
        const char* file = nullptr;         // a file written, and its bytes after a power cut
        const char* bytes = nullptr;
    };
    const auto write = [](clsStorage& storage, const char* name, std::uint16_t mode) {
        std::unique_ptr<File> stream = storage.OpenStream(name, mode, STG_NO_SIZE_HINT);
        ASSERT_TRUE(stream) << name;
        if (!(mode & STG_OPEN_READONLY)) stream->Write("new", 3);
        stream->Close();
    };
    const Case cases[] = {
        {"new stream", [&](clsStorage& s, clsStorage&) { write(s, "n", STG_OPEN_CREATE); }, {"stg/n", "stg"}, "stg/n", "new"},
        {"changed stream", [&](clsStorage& s, clsStorage&) { write(s, "a", 0); }, {"stg/a"}, "stg/a", "new"},
        {"stream only read", [&](clsStorage& s, clsStorage&) { write(s, "a", STG_OPEN_READONLY); }, {}},
        {"stream dropped unclosed",
         [](clsStorage& s, clsStorage&) { s.OpenStream("n", STG_OPEN_CREATE, STG_NO_SIZE_HINT)->Write("x", 1); },
         {"stg/n", "stg"}, "stg/n", "x"},
        {"renamed", [](clsStorage& s, clsStorage&) { EXPECT_TRUE(s.RenameElement("a", "c")); }, {"stg"}},
        {"removed", [](clsStorage& s, clsStorage&) { EXPECT_TRUE(s.DestroyElement("a")); }, {"stg"}},
        {"all removed", [](clsStorage& s, clsStorage&) { EXPECT_TRUE(s.DestroyElement("*")); }, {"stg"}},
        {"sub-storage made", [](clsStorage& s, clsStorage&) { EXPECT_TRUE(s.OpenStorage("T", STG_OPEN_CREATE)); },
         {"stg"}},
        {"moved", [](clsStorage& s, clsStorage& o) { EXPECT_TRUE(s.MoveElement("a", &o, 0)); }, {"other", "stg"}},
        {"storage renamed", [](clsStorage& s, clsStorage&) { EXPECT_TRUE(s.Rename((Home() / "moved").string())); },
         {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(Home() / "stg");
        fs::remove_all(Home() / "moved");
        fs::remove_all(Home() / "other");
        auto storage = FolderStorage("stg");
        auto other = FolderStorage("other");
        Build(*storage, {{"a", "A"}, {"b", "B"}, {"S/", ""}});
        std::vector<std::string> flushed;
        {
            sys::ScopedFaults counting;
            c.change(*storage, *other);
            for (const sys::FileCallRecord& call : counting.plan.log) {
                // The manifest's own replacement flushes itself.
                if (call.kind != sys::FileCall::flush || call.path.find(FSSTG_FLAGS_NAME) != std::string::npos)
                    continue;
                flushed.push_back(fs::path(call.path).lexically_relative(Home()).generic_string());
            }
            counting.loseUnflushedWrites();
        }
        for (std::string& path : flushed)
            if (path == ".") path.clear();
        EXPECT_EQ(flushed, c.flushed);
        if (c.file) {
            EXPECT_EQ(FileBytes(PathIn(c.file)), c.bytes);
        }
    }
}
