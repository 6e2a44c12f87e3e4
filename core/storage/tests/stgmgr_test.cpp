/*
 * Checks how storages are made by type, how paths are walked through them, and how
 * clsStorageManager lays a work storage over a document storage. FakeDocument installs the
 * callbacks through which the manager finds both storages; the tests then use the manager and look
 * into the storages directly to see where the bytes went. Reads prefer the work copy, and opening
 * a work stream first copies the document's stream there. The manager keeps sub-storages open
 * between calls and drops them when a storage closes, so many tests count open storages around a
 * close. An expected report has to be scripted before the call that raises it.
 */
#include "core/document/tests/symbol_files.h"
#include "core/storage/STGMGR.h"

#include <gtest/gtest.h>

#include "core/document/COREDOC.h"
#include "core/storage/FSSTG.h"
#include "core/view/COREAPP.h"
#include "core/storage/tests/storage_testing.h"

using namespace stgtest;
using platform::testing::scriptedPrompter;
namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

std::string ReadAllOf(std::unique_ptr<File> stream) { return stream ? ReadAll(*stream) : "<none>"; }

// The current document as the manager sees it: a document storage, an optional work
// storage and the read-only flag, installed for the test's length.
class FakeDocument {
public:
    // The callbacks capture this, so the object has to stay at its address while installed. The
    // storages are borrowed and must outlive it, which is why the tests declare them first.
    FakeDocument(clsStorage* work, clsStorage* document, bool readOnly = false) {
        clsDocumentStorageAccess access;
        access.getStorages = [this](clsStorage** w, clsStorage** d, bool* r) {
            // A null document storage plays the part of having no current document: the call fails
            // and leaves the outputs untouched.
            if (!m_pDocument) return false;
            // Each output pointer may be null when the caller has no use for that value.
            if (w) *w = m_pWork;
            if (d) *d = m_pDocument;
            if (r) *r = m_bReadOnly;
            return true;
        };
        // Records the path and deletes nothing, so a test can see what the manager handed over.
        access.destroyStream = [this](const std::string& path) { destroyed.push_back(path); };
        m_Previous = SetDocumentStorageAccess(std::move(access));
        m_pWork = work;
        m_pDocument = document;
        m_bReadOnly = readOnly;
    }
    // Puts the earlier callbacks back, so objects of this class have to end in the reverse order
    // of their making, as scoped ones do.
    ~FakeDocument() { SetDocumentStorageAccess(std::move(m_Previous)); }

    std::vector<std::string> destroyed;

private:
    clsStorage* m_pWork;
    clsStorage* m_pDocument;
    bool m_bReadOnly;
    clsDocumentStorageAccess m_Previous;
};

// A stream that gives one block and then fails, as a damaged disk may.
class BreakingStream : public File {
public:
    explicit BreakingStream(std::unique_ptr<File> inner) : m_pInner(std::move(inner)) {}
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        // The count goes up even when the read is let through, so read 1 succeeds and read 2
        // throws. A stream has to need at least two reads for the break to show.
        if (m_nReads++ > 0) throw FileException(FileException::hardIO, 5, "broken");
        return m_pInner->Read(buffer, count);
    }
    // The base class has no file open of its own, so length, closing and aborting go to the
    // wrapped stream.
    std::uint64_t GetLength() const override { return m_pInner->GetLength(); }
    void Close() override { m_pInner->Close(); }
    void Abort() override { m_pInner->Abort(); }

private:
    std::unique_ptr<File> m_pInner;
    int m_nReads = 0;
};

// A document storage whose streams break after their first block.
class BreakingStorage : public clsFileSystemStorage {
public:
    std::unique_ptr<File> OpenStream(const char* name, std::uint16_t mode, std::int32_t hint) override {
        std::unique_ptr<File> inner = clsFileSystemStorage::OpenStream(name, mode, hint);
        // Null is passed on and not wrapped, so an element that opens as no stream stays distinct
        // from one that opens and then breaks.
        if (!inner) return nullptr;
        return std::make_unique<BreakingStream>(std::move(inner));
    }
};

}  // namespace

TEST(StorageTypes, MadeByNameOrFoundOnDisk) {
    struct Case {
        const char* type;
        const char* descriptor;  // null: none made
    };
    const Case cases[] = {
        {"filesystem", "filesystem;1.0;OS Filesystem"}, {"FileSystem", "filesystem;1.0;OS Filesystem"},
        {"qdf", "qdf;2.0;Trevast Document"},            {"QDF", "qdf;2.0;Trevast Document"},
        {"none", nullptr},                              {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Type names are taken without regard to case. An unknown, empty or null name gives no
        // storage, and what is made comes unopened.
        std::unique_ptr<clsStorage> storage = NewStorageOfType(c.type);
        SCOPED_TRACE(c.type ? c.type : "null");
        if (!c.descriptor) {
            EXPECT_EQ(storage, nullptr);
            continue;
        }
        ASSERT_TRUE(storage);
        EXPECT_STREQ(storage->GetTypeDescriptor(), c.descriptor);
        EXPECT_FALSE(storage->IsOpen());
    }

    const std::string folder = (Home() / "folder").string();
    const std::string qdf = (Home() / "doc.qdf").string();
    const std::string other = (Home() / "other.bin").string();
    fs::create_directory(folder);
    {
        clsQdfFile file;
        ASSERT_TRUE(file.Open(qdf, STG_OPEN_CREATE));
        WriteStream(file, "s", "bytes");
        file.Close(0);
    }
    // Shares its first three letters with the signature "QDOC42" and differs at the fourth, so the
    // detection has to compare more than a short prefix.
    SetFileBytes(other, "QDOX not a document");
    struct Found {
        std::string path;
        const char* type;
        std::int16_t version;
    };
    const Found found[] = {
        {folder, "filesystem", -1}, {qdf, "qdf", 42}, {other, nullptr, -1}, {(Home() / "missing").string(), nullptr, -1},
    };
    for (const Found& f : found) {
        SCOPED_TRACE(f.path);
        const char* type = DetectStorageType(f.path);
        // Nulls are turned into text first, because a std::string must not be made from a null
        // pointer.
        EXPECT_EQ(type ? std::string(type) : "<none>", f.type ? std::string(f.type) : "<none>");
        EXPECT_EQ(GetQdfVersion(f.path), f.version);
        // A null type leaves the choice to what is found on disk, so opening succeeds for the same
        // paths for which a type was detected.
        std::unique_ptr<clsStorage> opened = OpenStorageOfType(f.path, 0, nullptr);
        EXPECT_EQ(opened != nullptr, f.type != nullptr);
    }
    std::unique_ptr<clsStorage> document = OpenStorageOfType(qdf, 0, nullptr);
    ASSERT_TRUE(document);
    EXPECT_EQ(ReadStream(*document, "s"), "bytes");
    EXPECT_EQ(OpenStorageOfType(qdf, 0, "filesystem"), nullptr);  // a file is no folder
    EXPECT_EQ(OpenStorageOfType(folder, 0, "bogus"), nullptr);
}

TEST(StoragePaths, WalkThroughBothKinds) {
    auto folder = FolderStorage("folder");
    clsQdfFile qdf;
    ASSERT_TRUE(qdf.Open((Home() / "doc.qdf").string(), STG_OPEN_CREATE));
    for (clsStorage* storage : {static_cast<clsStorage*>(folder.get()), static_cast<clsStorage*>(&qdf)}) {
        SCOPED_TRACE(storage->GetTypeDescriptor());
        // The longest permitted part and one a single character longer. The second is refused both
        // as the stream's own name and as a storage on the way to it.
        const std::string longest(STG_PATH_PART_MAX, 'n');
        const std::string tooLong(STG_PATH_PART_MAX + 1, 'n');
        EXPECT_EQ(OpenStreamByPath(storage, "A\\B\\s", 0), nullptr) << "no storages made without create";
        ASSERT_TRUE(OpenStreamByPath(storage, "A\\B\\s", STG_OPEN_CREATE));
        ASSERT_TRUE(OpenStreamByPath(storage, "A/" + longest, STG_OPEN_CREATE)) << "either separator";
        EXPECT_EQ(OpenStreamByPath(storage, "A\\" + tooLong, STG_OPEN_CREATE), nullptr);
        EXPECT_EQ(OpenStreamByPath(storage, tooLong + "\\s", STG_OPEN_CREATE), nullptr);
        EXPECT_TRUE(ElementExistsByPath(storage, "A\\B\\s"));
        // Parts match without regard to case, and the last part may name a storage as well as a
        // stream.
        EXPECT_TRUE(ElementExistsByPath(storage, "a\\b"));
        EXPECT_FALSE(ElementExistsByPath(storage, "A\\C\\s"));
        EXPECT_TRUE(RenameElementByPath(storage, "A\\B\\s", "t"));
        EXPECT_TRUE(ElementExistsByPath(storage, "A\\B\\t"));
        EXPECT_TRUE(DestroyElementByPath(storage, "A\\B\\t"));
        EXPECT_FALSE(DestroyElementByPath(storage, "A\\B\\t"));
        EXPECT_FALSE(DestroyElementByPath(storage, "Z\\t"));
        std::unique_ptr<clsStorage> inner;
        std::string last;
        // With one part there is nothing to open on the way, so inner stays null and the caller
        // has to go on with the storage it started from.
        ASSERT_TRUE(WalkStoragePath("s", storage, 0, inner, last));
        EXPECT_EQ(inner, nullptr) << "no part before the last: the start itself";
        EXPECT_EQ(last, "s");
    }
    // The stream stays usable after the walk's storages are gone.
    std::unique_ptr<File> stream = OpenStreamByPath(&qdf, "A\\B\\w", STG_OPEN_CREATE);
    stream->Write("kept", 4);
    stream->Close();
    EXPECT_EQ(ReadAllOf(OpenStreamByPath(&qdf, "A\\B\\w", 0)), "kept");
}

TEST(StorageManager, WithoutADocument) {
    clsStorageManager manager("Raster");
    scriptedPrompter().expect(ui::IDOK, "Can't access document storages!");
    EXPECT_EQ(manager.OpenStreamForRead("s"), nullptr);
    // The same manager asks again at its next use, and now gets a refusal from the installed
    // callbacks, which leads to the same report.
    FakeDocument none(nullptr, nullptr);
    scriptedPrompter().expect(ui::IDOK, "Can't access document storages!");
    EXPECT_EQ(manager.OpenWorkStream("s"), nullptr);
}

TEST(StorageManager, WithoutAWorkStorageActsOnTheDocument) {
    auto document = FolderStorage("doc");
    WriteStream(*document, "s", "doc");
    {
        FakeDocument current(nullptr, document.get());
        clsStorageManager manager("");
        std::unique_ptr<clsStreamRef> ref;
        EXPECT_EQ(ReadAllOf(manager.OpenStreamForRead("s", &ref)), "doc");
        ASSERT_TRUE(ref);
        EXPECT_EQ(ref->where, STREAMREF_DOCUMENT);
        // Emptied so that the next check shows a reference filled by CreateStream and not the one
        // left from the read.
        ref.reset();
        ASSERT_TRUE(manager.CreateStream("n", &ref));
        EXPECT_EQ(ref->where, STREAMREF_DOCUMENT);
        EXPECT_TRUE(document->GetElementInfo("n", nullptr));
        ASSERT_TRUE(manager.OpenWorkStream("s"));  // no work storage: the document's own
        EXPECT_EQ(manager.GetWorkStorage(), nullptr);
        EXPECT_EQ(manager.GetDocumentStorage(), document.get());
    }
    // Over a read-only document without a work storage there is nowhere to create a stream: the
    // call gives null, sets no reference and makes no element, while reading goes on working.
    FakeDocument readOnly(nullptr, document.get(), true);
    clsStorageManager manager("");
    std::unique_ptr<clsStreamRef> ref;
    EXPECT_EQ(manager.CreateStream("m", &ref), nullptr);
    EXPECT_EQ(ref, nullptr);
    EXPECT_FALSE(document->GetElementInfo("m", nullptr));
    EXPECT_EQ(ReadAllOf(manager.OpenStreamForRead("s")), "doc");
}

TEST(StorageManager, CopyOnWrite) {
    auto work = FolderStorage("work");
    auto document = FolderStorage("doc");
    Build(*document, {{"Raster/", ""}, {"Raster/T/", ""}, {"Raster/T/s", Pattern(40000, 3)}});
    FakeDocument current(work.get(), document.get());
    clsStorageManager manager("Raster");

    EXPECT_TRUE(manager.StreamExists("T\\s"));
    std::unique_ptr<clsStreamRef> ref;
    // The first open copies the stream into the work storage and makes "Raster" and "T" there on
    // the way. The reference's path is relative to the manager's own storage, so it leaves
    // "Raster" out.
    std::unique_ptr<File> first = manager.OpenWorkStream("T\\s", &ref);
    ASSERT_TRUE(first);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->where, STREAMREF_WORK);
    EXPECT_EQ(ref->path, "T\\s");
    EXPECT_EQ(ReadAll(*first), Pattern(40000, 3));
    // Lets go of the stream before the snapshot opens the same one for reading.
    first.reset();
    EXPECT_EQ(Snapshot(*work), (Tree{{"Raster/", ""}, {"Raster/T/", ""}, {"Raster/T/s", Pattern(40000, 3)}}));

    // The second open takes the work copy: a change in the document is not copied again.
    {
        std::unique_ptr<clsStorage> raster = document->OpenStorage("Raster", 0);
        std::unique_ptr<clsStorage> t = raster->OpenStorage("T", 0);
        WriteStream(*t, "s", "changed in the document");
    }
    std::unique_ptr<File> second = manager.OpenWorkStream("T\\s");
    ASSERT_TRUE(second);
    EXPECT_EQ(ReadAll(*second), Pattern(40000, 3));
    // The stream still holds 40000 bytes. Without the cut, the 7 new bytes would replace just the
    // start and the rest would remain behind them.
    second->SetLength(0);
    second->Seek(0, File::begin);
    second->Write("written", 7);
    second.reset();
    ref.reset();
    EXPECT_EQ(ReadAllOf(manager.OpenStreamForRead("T\\s", &ref)), "written") << "reads prefer the work copy";
    EXPECT_EQ(ref->where, STREAMREF_WORK);

    // A stream only the work storage has, and one nobody has.
    EXPECT_EQ(ReadAllOf(manager.OpenWorkStream("new")), "");
    EXPECT_TRUE(work->OpenStorage("Raster", 0)->GetElementInfo("new", nullptr));
    EXPECT_FALSE(manager.StreamExists("none"));
    ref.reset();
    EXPECT_EQ(manager.OpenStreamForRead("none", &ref), nullptr);
    EXPECT_EQ(ref, nullptr);

    // References name the storage they came from.
    EXPECT_TRUE(manager.RenameRef(clsStreamRef{STREAMREF_WORK, "new"}, "renamed"));
    EXPECT_TRUE(manager.StreamExists("renamed"));
    EXPECT_TRUE(manager.DestroyRef(clsStreamRef{STREAMREF_WORK, "renamed"}));
    EXPECT_FALSE(manager.StreamExists("renamed"));
    // The value names neither storage, so the call fails although a stream with that path exists.
    EXPECT_FALSE(manager.DestroyRef(clsStreamRef{7, "T\\s"}));
    EXPECT_TRUE(manager.DestroyStream("T\\s"));
    // DestroyStream hands on the full path, with the manager's name in front. The stream removed
    // through DestroyRef above is not in the list, so that call does not go through the callback.
    EXPECT_EQ(current.destroyed, (std::vector<std::string>{"Raster\\T\\s"}));
}

TEST(StorageManager, AFailedCopyOnWriteLeavesNoWorkStream) {
    // The content is made through an ordinary storage, which is gone by the end of the block; the
    // breaking one then opens the same folder.
    auto work = FolderStorage("work");
    {
        auto plain = FolderStorage("doc");
        // Three copy blocks need more than one read, so the first block arrives and the copy
        // breaks at the second.
        WriteStream(*plain, "big", Pattern(3 * STG_COPY_BLOCK, 4));
        ASSERT_TRUE(plain->OpenStorage("unopenable", STG_OPEN_CREATE));  // exists, yet opens as no stream
    }
    BreakingStorage document;
    ASSERT_TRUE(document.Open((Home() / "doc").string(), 0));
    FakeDocument current(work.get(), &document);
    clsStorageManager manager("");

    struct Case {
        const char* path;
        const char* report;
    };
    const Case cases[] = {
        {"unopenable", "Unable to open src stream for copy-on-write!"},
        {"big", "Copy-on-write of big failed"},
    };
    for (const Case& c : cases) {
        scriptedPrompter().expect(ui::IDOK, c.report);
        EXPECT_EQ(manager.OpenWorkStream(c.path), nullptr) << c.path;
        // For "big" the break comes after a block has already been read, so whatever the copy had
        // begun in the work storage must be gone again. Otherwise the next open would take the
        // fragment for a valid work copy.
        EXPECT_FALSE(work->GetElementInfo(c.path, nullptr)) << c.path;
    }
    EXPECT_EQ(Snapshot(*work), Tree{});
}

TEST(StorageManager, LetsGoWhenAStorageClosesAndOpensAgain) {
    auto work = FolderStorage("work");
    auto document = FolderStorage("doc");
    Build(*document, {{"Q/", ""}, {"Q/s", "doc"}});
    FakeDocument current(work.get(), document.get());
    clsStorageManager manager("Q");
    ASSERT_TRUE(manager.OpenWorkStream("s"));
    ASSERT_NE(manager.GetWorkStorage(), nullptr);
    // The stream itself is already closed; the one open storage is the "Q" that the manager holds
    // for later calls.
    EXPECT_EQ(work->GetOpenStorageCount(), 1u);

    // The work storage closes: the manager lets its sub-storages go, so the close succeeds.
    work->Close(0);
    EXPECT_FALSE(work->IsOpen());
    // The close of one storage makes the manager drop its hold on both, so the document, which
    // stays open, has no open sub-storage left either.
    EXPECT_EQ(manager.GetWorkStorage(), nullptr);
    EXPECT_EQ(manager.GetDocumentStorage(), nullptr);
    EXPECT_EQ(document->GetOpenStorageCount(), 0u);

    ASSERT_TRUE(work->Open((Home() / "work").string(), 0));
    EXPECT_EQ(ReadAllOf(manager.OpenStreamForRead("s")), "doc") << "opened again on the next use";
    EXPECT_EQ(work->GetOpenStorageCount(), 1u);
    document->Close(0);
    EXPECT_FALSE(document->IsOpen());
    EXPECT_EQ(manager.GetDocumentStorage(), nullptr);
}

// With an empty name there is no sub-storage in between: the manager works on the two storages
// directly and has to hear of their closing itself. Closing the document also ends its use of the
// work storage, which is still open.
TEST(StorageManager, EmptyNameListensToTheStoragesThemselves) {
    clsQdfFile document;
    ASSERT_TRUE(document.Open((Home() / "doc.qdf").string(), STG_OPEN_CREATE));
    WriteStream(document, "s", "doc");
    auto work = FolderStorage("work");
    FakeDocument current(work.get(), &document);
    clsStorageManager manager("");
    EXPECT_EQ(ReadAllOf(manager.OpenWorkStream("s")), "doc");
    EXPECT_EQ(ReadStream(*work, "s"), "doc");
    document.Close(0);
    EXPECT_EQ(manager.GetDocumentStorage(), nullptr);
    EXPECT_EQ(manager.GetWorkStorage(), nullptr);
}

TEST(StorageManager, ASingleFileDocumentClosesUnderANamedManager) {
    const std::string path = (Home() / "doc.qdf").string();
    {
        clsQdfFile document;
        ASSERT_TRUE(document.Open(path, STG_OPEN_CREATE));
        auto work = FolderStorage("work");
        FakeDocument current(work.get(), &document);
        clsStorageManager manager("Q");
        std::unique_ptr<File> created = manager.CreateStream("s");  // in the work storage
        ASSERT_TRUE(created);
        created.reset();
        // The stream went to the work storage, yet the manager has opened "Q" in the document too,
        // and that one must be released before the file can close.
        EXPECT_EQ(document.GetOpenStorageCount(), 1u);
        document.Close(0);  // no "still open" report: the manager let go in time
        EXPECT_FALSE(document.IsOpen());
        EXPECT_EQ(manager.GetDocumentStorage(), nullptr);
        ASSERT_TRUE(document.Open(path, 0));
        // Any use after the reopening makes the manager open its sub-storages again, so the
        // document's count returns to 1.
        EXPECT_TRUE(manager.StreamExists("s"));
        EXPECT_EQ(document.GetOpenStorageCount(), 1u);
    }
    clsQdfFile reopened;
    ASSERT_TRUE(reopened.Open(path, 0));
    clsElementInfo info;
    // No stream was written to the document's "Q", so it is the empty sub-storage itself that has
    // to survive closing.
    EXPECT_TRUE(reopened.GetElementInfo("Q", &info) && info.IsStorage()) << "the manager's sub-storage was kept";
}

TEST(StorageManager, ReachesTheStoragesOfTheCurrentDocument) {
    clsCoreDoc doc;
    // The temporary stream is closed at the end of this statement, so the settings are on disk
    // before the document is told to read them.
    std::ofstream(Home() / "settings.ini") << symtest::WithSymbolFiles("");
    doc.SetIniFileName((Home() / "settings.ini").string().c_str());  // every storage type by default
    ASSERT_NE(doc.GetDocumentStorage(), nullptr);
    ASSERT_NE(doc.GetWorkStorage(), nullptr);
    ASSERT_TRUE(doc.GetDocumentStorage()->Open((Home() / "doc").string(), STG_OPEN_CREATE));
    ASSERT_TRUE(doc.GetWorkStorage()->Open((Home() / "work").string(), STG_OPEN_CREATE));
    WriteStream(*doc.GetDocumentStorage(), "s", "doc");
    // From here on the manager finds its storages through the application's current document, with
    // no fake callbacks installed.
    GetCoreApp()->SetDoc(&doc);
    {
        clsStorageManager manager("");
        EXPECT_EQ(ReadAllOf(manager.OpenWorkStream("s")), "doc");
        EXPECT_EQ(manager.GetWorkStorage(), doc.GetWorkStorage());
        EXPECT_EQ(ReadStream(*doc.GetWorkStorage(), "s"), "doc");
    }
    // Detaches the document before it goes out of scope, so the application keeps no pointer to
    // it. A new manager then has no storages to reach and reports that.
    GetCoreApp()->SetDoc(nullptr);
    clsStorageManager manager("");
    scriptedPrompter().expect(ui::IDOK, "Can't access document storages!");
    EXPECT_EQ(manager.OpenStreamForRead("s"), nullptr);
}

// The manager keeps the sub-storages of stream paths open between operations. They hold no
// bytes: a stream changed behind the manager, a commit, a close without commit and a
// reopening are all seen, over both storage kinds, and no more than the limit is held.
TEST(StorageManager, HeldSubStoragesNeverServeStaleStreams) {
    struct Case {
        const char* kind;
        bool singleFile;
    };
    for (const Case& c : {Case{"folder", false}, Case{"single file", true}}) {
        SCOPED_TRACE(c.kind);
        const std::string path = (Home() / (c.singleFile ? "held.qdf" : "held")).string();
        std::unique_ptr<clsStorage> document = NewStorageOfType(c.singleFile ? "qdf" : "filesystem");
        ASSERT_TRUE(document->Open(path, STG_OPEN_CREATE));
        // Without a work storage each write goes straight to the document's "Q", where the test
        // can change the same streams behind the manager.
        FakeDocument current(nullptr, document.get());
        clsStorageManager manager("Q");
        // CreateStream may open a stream that exists already, so the old bytes are cut off first;
        // "four" after "three" would otherwise keep a trailing "e". A failed ASSERT_TRUE leaves
        // just this lambda, not the test.
        auto write = [&](const std::string& name, const std::string& bytes) {
            std::unique_ptr<File> stream = manager.CreateStream(name);
            ASSERT_TRUE(stream);
            stream->SetLength(0);
            stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            stream->Close();
        };
        write("12\\34", "one");
        EXPECT_EQ(ReadAllOf(manager.OpenStreamForRead("12/34")), "one") << "either separator, one held storage";
        // Both spellings lead to the one storage "12", so it is held once and not once for each
        // separator.
        EXPECT_EQ(manager.GetHeldStorageCount(), 1u);

        // Changed and removed behind the manager.
        {
            std::unique_ptr<File> behind = OpenStreamByPath(document.get(), "Q\\12\\34", STG_OPEN_CREATE);
            ASSERT_TRUE(behind);
            behind->SetLength(0);
            behind->Write("two", 3);
            behind->Close();
        }
        EXPECT_EQ(ReadAllOf(manager.OpenStreamForRead("12\\34")), "two");
        ASSERT_TRUE(DestroyElementByPath(document.get(), "Q\\12\\34"));
        // The sub-storage "12" may still be held, but whether a stream exists is asked of the
        // storage each time, so the removal shows at once.
        EXPECT_FALSE(manager.StreamExists("12\\34"));
        EXPECT_EQ(manager.OpenStreamForRead("12\\34"), nullptr);
        write("12\\34", "three");
        // The single-file kind has a commit to make here. For a folder the cast gives null and the
        // step is left out.
        if (auto* file = dynamic_cast<clsQdfFile*>(document.get())) file->Commit(0);
        EXPECT_EQ(ReadAllOf(manager.OpenStreamForRead("12\\34")), "three") << "after a commit";

        // Closing lets every held storage go at once; what was not committed is not read again.
        write("12\\34", "four");
        document->m_bCommitOnClose = false;
        document->Close(0);
        EXPECT_EQ(manager.GetHeldStorageCount(), 0u);
        ASSERT_TRUE(document->Open(path, 0));
        // The single file falls back to its last commit, which held "three". A folder's stream is
        // already on disk when it closes, so "four" stays even without a commit.
        EXPECT_EQ(ReadAllOf(manager.OpenStreamForRead("12\\34")), c.singleFile ? "three" : "four");

        // Forty folders go past the limit, so storages held earlier have to be let go to make room
        // for later ones.
        for (int folder = 0; folder < 40; ++folder) write(std::to_string(folder) + "\\0", std::to_string(folder));
        EXPECT_EQ(manager.GetHeldStorageCount(), clsStorageManager::HELD_STORAGE_LIMIT);
        // Reads every folder again, those no longer held included, which shows that letting a
        // storage go loses nothing: it is opened anew when needed.
        for (int folder = 0; folder < 40; ++folder)
            EXPECT_EQ(ReadAllOf(manager.OpenStreamForRead(std::to_string(folder) + "\\0")), std::to_string(folder));
        document->m_bCommitOnClose = true;
        document->Close(0);
    }
}
