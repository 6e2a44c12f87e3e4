// The document file: the small streams byte for byte, create/open/update on each storage
// type, an update stopped at every step, signatures and packed external files.
#include "core/document/tests/symbol_files.h"
#include "core/storage/CDFILE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/STGMGR.h"
#include "core/storage/tests/document_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "platform/sys/clock.h"
#include "platform/sys/faults.h"
#include "platform/testing/testing.h"

namespace fs = std::filesystem;
using doctest_fixture::Home;
using doctest_fixture::InState;
using doctest_fixture::StateDir;
using namespace stgtest;

namespace {

// A world data source that takes every data source and area it is given. Its saved state
// is the text it is given ("state" without one), so that tests can tell two states apart.
class StateContainer : public clsDataset {
public:
    // Keeps the pointer, not a copy of the text. SaveState reads it at each save, so a test can
    // change its string between two updates, and that string must outlive the container.
    explicit StateContainer(const std::string* stateText = nullptr) : m_pStateText(stateText) {}
    // Connect takes ownership of the sources it is given. ReleaseDatasource refuses and removes
    // nothing from m_Sources, so each source stays in the list and is deleted here.
    ~StateContainer() override {
        for (clsDatasource* source : m_Sources) delete source;
    }
    clsDrawnObject* FindFeature(std::int32_t, std::int32_t, const Rectangle*) override { return nullptr; }
    std::int32_t ForEachFeature(DatasetFeatureFunc, void*, const Rectangle&, std::int16_t) override { return 0; }
    std::int32_t RunQuery(clsQuery*, std::int16_t) override { return 0; }
    // The feature edits answer -1 and the lookups above answer null or 0: the container holds no
    // features, and the tests look only at its sources, areas and saved state.
    std::int32_t AddFeature(clsDrawnObject*) override { return -1; }
    std::int32_t AddFeatures(clsFeatureList*) override { return -1; }
    std::int32_t RemoveFeature(clsDrawnObject*) override { return -1; }
    std::int32_t RemoveFeatureByID(std::int32_t, std::int32_t, const Rectangle*) override { return -1; }
    std::int32_t RemoveFeatures(clsFeatureList*) override { return -1; }
    clsDatasetCursor* NewAreaCursor(const Rectangle*) override { return nullptr; }
    std::int32_t ReleaseDatasource(clsDatasource*) override { return DS_FAILED; }
    // Sources are kept in the order of connection, which
    // CreateConnectsRegisteredSourcesOnlyWithoutPreDatasetVB compares as a list.
    std::int32_t Connect(clsDatasource* source) override {
        m_Sources.push_back(source);
        return DS_OK;
    }
    // The name is ignored and the id comes from the source and area numbers alone. It is
    // remembered so that GetArea can find it, and areaID may be null when the caller does not want
    // it back.
    std::int32_t CreateArea(const char*, std::uint16_t sourceID, std::uint16_t number, std::int32_t* areaID) override {
        m_Areas.push_back(MakeAreaID(sourceID, number));
        if (areaID) *areaID = m_Areas.back();
        return DS_OK;
    }
    // A known id is answered with the address of m_Token, which only says "found". No clsArea
    // stands behind it, so it serves code that tests the result for null and no more; an unknown
    // id gives null.
    clsArea* GetArea(std::int32_t areaID) override {
        for (std::int32_t id : m_Areas)
            if (id == areaID) return reinterpret_cast<clsArea*>(&m_Token);
        return nullptr;
    }
    // With failFlush set, an update reports failure. RefusalsAndTheirMessages uses this to fail
    // both a plain update and the one that ends a create.
    std::int32_t Flush() override { return failFlush ? DS_FAILED : DS_OK; }
    // As a data set does, a stream that cannot be made or written fails the save.
    std::int32_t SaveState(clsStorage* storage) override {
        const std::string text = m_pStateText ? *m_pStateText : "state";
        std::unique_ptr<platform::sys::File> stream = storage->OpenStream("State", STG_OPEN_CREATE, STG_NO_SIZE_HINT);
        if (!stream) return DS_FAILED;
        try {
            // Emptied before writing, so that a shorter text cannot leave the tail of a longer
            // earlier one behind it.
            stream->SetLength(0);
            stream->Write(text.data(), static_cast<std::uint32_t>(text.size()));
        } catch (const platform::sys::FileException&) {
            return DS_FAILED;
        }
        return DS_OK;
    }
    std::vector<clsDatasource*> m_Sources;
    std::vector<std::int32_t> m_Areas;
    int m_Token = 0;
    bool failFlush = false;
    const std::string* m_pStateText;
};

// The ini settings a test varies. workType serves the checkpoint storage too. extra is put
// unchanged at the end of the ini text: plain keys such as "ExtFileChunkSize=-1" fall into
// [General], while text that begins with a section header opens a section of its own.
struct Settings {
    std::string documentType = "filesystem";
    std::string workType = "filesystem";
    std::string extra;
};

// Builds a document that is neither created nor opened yet, with its ini file and state folder in
// the test home. stateText goes to the StateContainer as a pointer, so it must live as long as the
// document; without it the saved state is "state". Each call overwrites doc.ini.
std::unique_ptr<clsCoreDoc> MakeDoc(const Settings& settings, std::string* stateText = nullptr) {
    fs::create_directories(StateDir());
    const std::string ini = Home("doc.ini");
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before SetIniFileName passes the path on.
    std::ofstream(ini) << "[Paths]\nSymbols=" << symtest::SymbolFolder() << "\nBitmaps=" << symtest::BitmapFolder() << "\nState=" << StateDir()
                       << "\n[General]\nDocumentStorageType=" << settings.documentType
                       << "\nWorkStorageType=" << settings.workType << "\nCheckpointStorageType=" << settings.workType
                       << "\n"
                       << settings.extra;
    auto doc = std::make_unique<clsCoreDoc>();
    doc->SetIniFileName(ini.c_str());
    doc->SetWorldDataSource(std::unique_ptr<clsDataset, clsDatasetDeleter>(new StateContainer(stateText)));
    return doc;
}

// The element names of a storage tree, without the signature and the packed state symbol
// file, which carry the time of each update.
Tree Contents(Tree tree) {
    tree.erase("EXTERNAL.SIG");
    // rfind with position 0 tests only the start of the name, which makes it a prefix test. It
    // drops the folder entry "External/STATE.SYM/" and its parts, while "External/" and the other
    // packed files stay.
    std::erase_if(tree, [](const auto& element) { return element.first.rfind("External/STATE.SYM/", 0) == 0; });
    return tree;
}

// Reads a storage from disk by its path, apart from any clsCoreDoc that has it open. One that
// cannot be opened gives a tree with a single marker entry, so it never compares equal to an empty
// storage, as the checkpoint check in StatesOnEachStorageType needs.
Tree DocumentFile(const std::string& path, const char* type) {
    std::unique_ptr<clsStorage> storage = OpenStorageOfType(path, STG_OPEN_READONLY, type);
    if (!storage) return {{"<unopenable>", ""}};
    Tree tree = Snapshot(*storage);
    storage->Close(0);
    return tree;
}

// Needs a document that has a working storage: with the work type "none" GetWorkStorage() gives
// null.
void WriteWork(clsCoreDoc& doc, const std::string& name, const std::string& bytes) {
    WriteStream(*doc.GetWorkStorage(), name, bytes);
}

}  // namespace

// ---- Formats ----

TEST(DocumentFileFormats, SmallStreamsByteForByte) {
    EXPECT_EQ(VersionStreamBytes(), std::string("ORBEL DOCFILE\r\n\x1a\x03\x04", 18));
    // The count is 16 bits, low byte first, and includes the closing zero: "ab" gives 3, then a, b
    // and 0, five bytes in all. The literal is split because "\x00ab" would be read as one long
    // hex escape, and its length is given because it holds zeros.
    EXPECT_EQ(DocumentNameBytes("ab"), std::string("\x03\x00" "ab\x00", 5));
    // Three 32-bit values, low byte first: the form 1 at offset 0, the time at 4 and the tick
    // count at 8. SignatureDecidesWhetherOpenUnpacks changes single bytes by these offsets.
    EXPECT_EQ(SignatureBytes(0x11223344, 0xA0B0C0D0),
              std::string("\x01\x00\x00\x00\x44\x33\x22\x11\xD0\xC0\xB0\xA0", 12));
}

TEST(DocumentFileFormats, StreamsOfACreatedAndUpdatedDocument) {
    QuietReports quiet;
    auto doc = MakeDoc({});
    const std::string path = Home("map.doc");
    ASSERT_TRUE(doc->CreateDocument(path.c_str()));
    EXPECT_EQ(ReadStream(*doc->GetDocumentStorage(), "Version"), VersionStreamBytes());
    EXPECT_EQ(ReadStream(*doc->GetWorkStorage(), "Document"), DocumentNameBytes(path));

    // Both parts of the signature come from clocks. The tick count and the signature clock are
    // fixed before the update, so that the expected bytes can be worked out beforehand.
    platform::sys::useManualClock(true);
    platform::sys::setManualTickCount(0x01020304);
    SetSignatureClock([] { return 0x5f000000u; });
    ASSERT_TRUE(doc->UpdateDocument("", false));
    SetSignatureClock(nullptr);
    platform::sys::useManualClock(false);
    const std::string signature = SignatureBytes(0x5f000000u, 0x01020304);
    // The update writes the same twelve bytes into the document and into the state folder. The
    // next open compares this pair to decide whether the packed files must be unpacked.
    EXPECT_EQ(ReadStream(*doc->GetDocumentStorage(), "EXTERNAL.SIG"), signature);
    EXPECT_EQ(FileBytes(InState("EXTERNAL.SIG")), signature);
}

TEST(DocumentFileFormats, DeletedListAfterAppendCancelAppend) {
    QuietReports quiet;
    auto doc = MakeDoc({});
    ASSERT_TRUE(doc->CreateDocument(Home("map.doc").c_str()));
    WriteWork(*doc, "Abc", "x");
    // Removes the stream from the working storage and adds its name to "DelList", which carries
    // the deletion over to the document at the next update.
    doc->DeleteStream("Abc");
    EXPECT_EQ(ReadStream(*doc->GetWorkStorage(), "Abc"), "<missing>");
    EXPECT_TRUE(doc->RemoveFromDeletedList("ABC"));  // without regard to case
    // The whole name must match: "Ab" is only the start of "Abc" and cancels nothing.
    EXPECT_FALSE(doc->RemoveFromDeletedList("Ab"));
    doc->DeleteStream("S\\q");
    // Each record is a 16-bit length and the name, and a zero length ends the list. Cancelling
    // keeps the record but negates its length: 3 becomes -3, stored as fd ff. The next name goes
    // after it, where the end mark was, so the size is 2+3+2+3+2 = 12 bytes.
    EXPECT_EQ(ReadStream(*doc->GetWorkStorage(), "DelList"), std::string("\xfd\xff" "Abc" "\x03\x00" "S\\q" "\x00\x00", 12));
}

TEST(DocumentFileFormats, ContiguousPackingRecords) {
    QuietReports quiet;
    // A chunk size of -1 selects the contiguous form: all files one after another in the single
    // stream "ExtFiles", not a folder of parts for each file.
    auto doc = MakeDoc({.extra = "ExtFileChunkSize=-1\n"});
    ASSERT_TRUE(doc->CreateDocument(Home("map.doc").c_str()));
    const std::string a = Home("a.bin");
    SetFileBytes(a, "hello");
    const std::string list = a + ";" + Home("missing.bin");
    // A listed file that does not exist is passed over: the pack still succeeds and the stream
    // holds a record for a.bin alone.
    ASSERT_TRUE(doc->PackFiles(doc->GetDocumentStorage(), list.c_str(), nullptr, nullptr));
    std::string expected;
    // A record is the path length in 16 bits, low byte first, the path without a closing zero, the
    // file size in 32 bits and the bytes. A zero path length ends the stream. After the path come
    // 4 size bytes, 5 of "hello" and 2 of the end mark, the 11 given below.
    expected += static_cast<char>(a.size() & 0xff);
    expected += static_cast<char>(a.size() >> 8);
    expected += a + std::string("\x05\x00\x00\x00hello\x00\x00", 11);
    EXPECT_EQ(ReadStream(*doc->GetDocumentStorage(), "ExtFiles"), expected);
    EXPECT_EQ(quiet.Texts().size(), 1u);  // the missing file, a warning
}

TEST(DocumentFileFormats, ChunkedPartsOfA65537ByteFile) {
    QuietReports quiet;
    auto doc = MakeDoc({});
    ASSERT_TRUE(doc->CreateDocument(Home("map.doc").c_str()));
    // One byte more than a full part of 65536, the size used when the ini file sets none: Part1 is
    // full and Part2 holds the one byte left over.
    const std::string big = Pattern(65537, 7);
    SetFileBytes(Home("big.bin"), big);
    SetFileBytes(Home("empty.bin"), "");
    const std::string list = Home("big.bin") + ";" + Home("empty.bin");
    ASSERT_TRUE(doc->PackFiles(doc->GetDocumentStorage(), list.c_str(), nullptr, nullptr));
    Tree tree = Snapshot(*doc->GetDocumentStorage());
    EXPECT_EQ(tree["External/big.bin/Part1"], big.substr(0, 65536));
    EXPECT_EQ(tree["External/big.bin/Part2"], big.substr(65536));
    EXPECT_EQ(tree.count("External/big.bin/Part3"), 0u);
    // A folder's name ends in a slash in the tree. An empty file is packed as a folder without
    // parts, so that it still comes back as an empty file.
    EXPECT_EQ(tree.count("External/empty.bin/"), 1u);
    EXPECT_EQ(tree.count("External/empty.bin/Part1"), 0u);

    // And back: a signature mismatch unpacks both into the state folder.
    SetFileBytes(InState("big.bin"), "old");
    // Null for the names selects everything packed. The old big.bin is replaced by its joined
    // parts.
    ASSERT_TRUE(doc->UnpackFiles(doc->GetDocumentStorage(), nullptr, nullptr));
    EXPECT_EQ(FileBytes(InState("big.bin")), big);
    EXPECT_TRUE(fs::exists(InState("empty.bin")));
}

// ---- Create, open, update ----

TEST(DocumentFile, StatesOnEachStorageType) {
    struct Case {
        const char* documentType;
        const char* workType;
    };
    for (const Case& c : {Case{"filesystem", "filesystem"}, Case{"qdf", "filesystem"}, Case{"qdf", "qdf"},
                          Case{"filesystem", "none"}, Case{"qdf", "none"}}) {
        SCOPED_TRACE(std::string(c.documentType) + "/" + c.workType);
        QuietReports quiet;
        // Each case starts from an empty home, as the cases share one path and a create refuses a
        // document that is already there.
        fs::remove_all(platform::testing::testHome());
        fs::create_directories(platform::testing::testHome());
        const std::string path = Home("map.doc");
        {
            // Create: in use, document storage open, no name until done.
            auto doc = MakeDoc({c.documentType, c.workType, ""});
            ASSERT_TRUE(doc->CreateDocument(path.c_str()));
            EXPECT_EQ(doc->GetDocumentFileName(), path);
            EXPECT_TRUE(doc->GetDocumentStorage()->IsOpen());
            // The refused second create leaves the open document in use, as the writes and the
            // update below show.
            EXPECT_FALSE(doc->CreateDocument(path.c_str()));  // already open
            // With the work type "none" there is no working storage, and content goes straight
            // into the document storage.
            clsStorage* holder = doc->GetWorkStorage() ? doc->GetWorkStorage() : doc->GetDocumentStorage();
            WriteStream(*holder, "Content", "v1");
            if (doc->GetCheckpointStorage()) {
                std::unique_ptr<clsStorage> checkpoint =
                    OpenStorageOfType(doc->GetCheckpointStoragePath(), STG_OPEN_CREATE, c.workType);
                // The checkpoint storage is opened by path and closed again before the update,
                // which has to empty it.
                ASSERT_TRUE(checkpoint);
                WriteStream(*checkpoint, "Saved", "x");
                checkpoint->Close(0);
            }
            // Update: the document holds the content; the working storage only "Document";
            // the checkpoint is empty, also when it is a single file.
            ASSERT_TRUE(doc->UpdateDocument("", true));
            if (doc->GetWorkStorage()) {
                Tree work = Snapshot(*doc->GetWorkStorage());
                EXPECT_EQ(work.size(), 1u);
                EXPECT_EQ(work.count("Document"), 1u);
                // An empty tree means that the checkpoint still exists and opens, since
                // DocumentFile answers an unopenable storage with a marker entry.
                EXPECT_EQ(DocumentFile(doc->GetCheckpointStoragePath(), c.workType), Tree{});
            }
            Tree tree = Snapshot(*doc->GetDocumentStorage());
            EXPECT_EQ(tree["Content"], "v1");
            EXPECT_EQ(tree.count("DocState"), 1u);
            EXPECT_EQ(tree["GeoWorld/State"], "state");
            EXPECT_EQ(tree.count("External/"), 1u);
            EXPECT_EQ(tree.count("DelList"), 0u);
        }
        {
            // Open: prepared, document storage closed, the state copied into the working storage.
            auto doc = MakeDoc({c.documentType, c.workType, ""});
            // The scope above has destroyed the first document, so this open finds only what the
            // update put on disk.
            ASSERT_TRUE(doc->OpenDocument(path.c_str()));
            EXPECT_EQ(doc->GetDocumentFileName(), path);
            EXPECT_FALSE(doc->GetDocumentStorage()->IsOpen());
            EXPECT_FALSE(fs::exists(InState("fubar.ss")));
            EXPECT_FALSE(fs::exists(InState("fubar.chk")));
            if (doc->GetWorkStorage()) {
                Tree work = Snapshot(*doc->GetWorkStorage());
                EXPECT_EQ(work["Document"], DocumentNameBytes(path));
                EXPECT_EQ(work["DocState"], DocumentFile(path, c.documentType)["DocState"]);
                EXPECT_EQ(work["GeoWorld/State"], "state");
            }
            EXPECT_FALSE(doc->UpdateDocument("", true));  // not in use
        }
        // Creating over the existing document fails and leaves it as it was.
        const Tree before = DocumentFile(path, c.documentType);
        auto doc = MakeDoc({c.documentType, c.workType, ""});
        EXPECT_FALSE(doc->CreateDocument(path.c_str()));
        EXPECT_EQ(doc->GetDocumentFileName(), "");
        EXPECT_EQ(DocumentFile(path, c.documentType), before);
        ASSERT_FALSE(quiet.Texts().empty());
        EXPECT_NE(quiet.Texts().back().find("already exists"), std::string::npos);
    }
}

TEST(DocumentFile, RefusalsAndTheirMessages) {
    QuietReports quiet;
    const std::string path = Home("map.doc");
    {
        // Without a world data source there is no default area.
        auto doc = MakeDoc({});
        // Replaces the container that MakeDoc set, leaving the document without a world.
        doc->SetWorldDataSource(nullptr);
        EXPECT_FALSE(doc->CreateDocument(path.c_str()));
        EXPECT_FALSE(doc->GetWorkStorage()->IsOpen());
    }
    {
        // A create ends with an update; when that fails, so does the create, and nothing is
        // left open or named.
        auto doc = MakeDoc({});
        // The cast holds because MakeDoc gives each document a StateContainer as its world.
        static_cast<StateContainer*>(doc->GetWorldDataSource())->failFlush = true;
        EXPECT_FALSE(doc->CreateDocument(Home("c.doc").c_str()));
        EXPECT_NE(quiet.Texts().back().find("Unable to write the new document"), std::string::npos);
        EXPECT_FALSE(doc->GetDocumentStorage()->IsOpen());
        EXPECT_FALSE(doc->GetWorkStorage()->IsOpen());
        EXPECT_EQ(doc->GetDocumentFileName(), "");
    }
    {
        // A state that cannot be saved fails the update before it touches the document.
        auto doc = MakeDoc({});
        ASSERT_TRUE(doc->CreateDocument(Home("b.doc").c_str()));
        static_cast<StateContainer*>(doc->GetWorldDataSource())->failFlush = true;
        const Tree before = Snapshot(*doc->GetDocumentStorage());
        EXPECT_FALSE(doc->UpdateDocument("", true));
        EXPECT_EQ(Snapshot(*doc->GetDocumentStorage()), before);
        // The marker is what commits an update. As the failure comes before it is written, the
        // next open has nothing to finish.
        EXPECT_FALSE(fs::exists(InState(UPDATE_MARKER)));
        EXPECT_TRUE(fs::exists(InState("fubar.ss")));
    }
    {
        // A file that is no document is neither opened nor created over.
        SetFileBytes(Home("plain.txt"), "text");
        // The single-file type is needed here, so that plain.txt is read as a possible document.
        auto doc = MakeDoc({"qdf", "filesystem", ""});
        EXPECT_FALSE(doc->OpenDocument(Home("plain.txt").c_str()));
        EXPECT_FALSE(doc->CreateDocument(Home("plain.txt").c_str()));
        EXPECT_EQ(FileBytes(Home("plain.txt")), "text");
    }
    {
        // What a creation cut short left (a header alone) holds no document: it is made anew.
        const std::string left = Home("left.doc");
        {
            // The inner scope destroys the file object before the file is read and cut to its
            // first 1024 bytes.
            clsQdfFile file;
            ASSERT_TRUE(file.Open(left, STG_OPEN_CREATE));
        }
        SetFileBytes(left, FileBytes(left).substr(0, 1024));
        auto doc = MakeDoc({"qdf", "filesystem", ""});
        EXPECT_FALSE(doc->OpenDocument(left.c_str()));
        // Unlike plain.txt above, a bare header may be created over, so a create that was
        // interrupted can simply be run again.
        EXPECT_TRUE(doc->CreateDocument(left.c_str()));
        EXPECT_EQ(doc->GetDocumentFileName(), left);
    }
}

TEST(DocumentFile, CreateConnectsRegisteredSourcesOnlyWithoutPreDatasetVB) {
    // The registry lives in the home folder itself, which is why the loop below clears just the
    // state folder and the document and not the whole home.
    SetFileBytes(Home("sources.ini"), "[Registered]\nType=1\nID=Auto\nAutoConnect=1\n");
    const std::string registry = "[Connections]\nRegistry=" + Home("sources.ini") + "\n";
    struct Case {
        const char* label;
        std::string settings;
        std::vector<std::string> connected;
        const char* report;  // a warning that does not stop the create
    };
    const Case cases[] = {
        {"PreDatasetVB on by default", registry, {"Default"}, nullptr},
        {"PreDatasetVB off", registry + "[Compatibility]\nPreDatasetVB=0\n", {"Default", "Registered"}, nullptr},
        {"PreDatasetVB off, no registry", "[Compatibility]\nPreDatasetVB=0\n", {"Default"},
         "Datasource registration file not found in .INI file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QuietReports quiet;
        fs::remove_all(StateDir());
        fs::remove_all(Home("map.doc"));
        auto doc = MakeDoc({.extra = c.settings});
        // The raw pointer is kept to look at the connected sources afterwards. The document owns
        // the container from the next line on, so it is valid only while doc lives.
        auto* world = new StateContainer;
        doc->SetWorldDataSource(std::unique_ptr<clsDataset, clsDatasetDeleter>(world));
        ASSERT_TRUE(doc->CreateDocument(Home("map.doc").c_str()));
        std::vector<std::string> names;
        for (clsDatasource* source : world->m_Sources) names.push_back(source->GetSourceName());
        // Compares the order as well: the default source is connected first, the registered one
        // after it.
        EXPECT_EQ(names, c.connected);
        if (c.report) {
            ASSERT_EQ(quiet.Texts().size(), 1u);
            EXPECT_NE(quiet.Texts()[0].find(c.report), std::string::npos) << quiet.Texts()[0];
        } else {
            EXPECT_TRUE(quiet.Texts().empty());
        }
    }
}

TEST(DocumentFile, DeletedAndRemadeStreamsAtUpdate) {
    QuietReports quiet;
    auto doc = MakeDoc({});
    ASSERT_TRUE(doc->CreateDocument(Home("map.doc").c_str()));
    WriteWork(*doc, "Gone", "1");
    WriteWork(*doc, "Back", "1");
    // Puts both streams into the document, so that the second update has something there to
    // delete.
    ASSERT_TRUE(doc->UpdateDocument("", true));
    doc->DeleteStream("Gone");
    doc->DeleteStream("Back");
    WriteWork(*doc, "Back", "2");
    // DeleteStream listed "Back" for deletion. Its entry must be cancelled once the stream is made
    // again, so that the update carries over "2" and no deletion; "Gone" keeps its entry and
    // disappears.
    EXPECT_TRUE(doc->RemoveFromDeletedList("Back"));
    ASSERT_TRUE(doc->UpdateDocument("", true));
    Tree tree = Snapshot(*doc->GetDocumentStorage());
    EXPECT_EQ(tree.count("Gone"), 0u);
    EXPECT_EQ(tree["Back"], "2");
}

// An update stopped at each of its file calls (and those of closing the document after it),
// each failed or cut, the process dying there and a power cut perhaps taking what was not
// flushed, then an open: the document is the old one while the marker was not in place, else
// the new one, never a mix.
TEST(DocumentFile, UpdateStoppedAtEveryStepOpensOldOrNew) {
    namespace sys = platform::sys;
    struct Case {
        const char* type;
        const char* workType;
    };
    for (const Case& c : {Case{"filesystem", "filesystem"}, Case{"qdf", "filesystem"}, Case{"qdf", "qdf"}}) {
        const char* type = c.type;
        SCOPED_TRACE(std::string(type) + " document, " + c.workType + " working storage");
        const std::string path = Home("map.doc");
        const std::string external = Home("ext.bin");
        // An external file packed in two parts, so that a stop falls between them too.
        const Settings settings{type, c.workType, "ExtFileChunkSize=16384\n"};
        // Declared before doc, so it is destroyed after it: the document's container reads this
        // string through a pointer.
        std::string state;
        std::unique_ptr<clsCoreDoc> doc;
        // The document as the update finds it: created, updated once, then changed. Under a
        // plan that faults nothing, as the reopening below: its flushes are recorded, not made.
        const auto prepare = [&] {
            QuietReports quiet;
            sys::ScopedFaults flushesRecorded;
            fs::remove_all(platform::testing::testHome());
            fs::create_directories(platform::testing::testHome());
            state = "state1";
            doc = MakeDoc(settings, &state);
            ASSERT_TRUE(doc->CreateDocument(path.c_str()));
            WriteWork(*doc, "A", "v1");
            WriteWork(*doc, "C", "v1");
            SetFileBytes(external, "old");
            ASSERT_TRUE(doc->UpdateDocument(external.c_str(), true));
            WriteWork(*doc, "A", Pattern(40000, 1));
            WriteWork(*doc, "B", "new");
            doc->DeleteStream("C");
            // With parts of 16384 bytes, 20000 bytes make Part1 of 16384 and Part2 of 3616.
            SetFileBytes(external, Pattern(20000, 2));
            // Changed last: the container reads the string at save time, so the document on disk
            // still holds "state1" and the update under test writes "state2".
            state = "state2";
        };
        // Takes its own copy because operator[] adds missing names. A missing part then reads as
        // empty text and fails the comparison of the joined parts.
        const auto expectNew = [](Tree opened) {
            EXPECT_EQ(opened["GeoWorld/State"], "state2");
            EXPECT_EQ(opened["A"], Pattern(40000, 1));
            EXPECT_EQ(opened["B"], "new");
            EXPECT_EQ(opened.count("C"), 0u);
            EXPECT_EQ(opened["External/ext.bin/Part1"] + opened["External/ext.bin/Part2"], Pattern(20000, 2));
        };

        // A run without faults: the calls of the script and which of them puts the marker in place.
        prepare();
        // An ASSERT inside the lambda leaves only the lambda. This check stops the test itself
        // when the preparation failed.
        ASSERT_FALSE(HasFatalFailure());
        // Read from disk while the document is still open, before the update. Each stop ahead of
        // the marker must lead back to this tree.
        const Tree oldTree = Contents(DocumentFile(path, type));
        std::vector<sys::FileCallRecord> script;
        {
            QuietReports quiet;
            sys::ScopedFaults counting;
            ASSERT_TRUE(doc->UpdateDocument(external.c_str(), true));
            // Destroyed while the calls are still being counted, so that the file calls of closing
            // belong to the script and are stopped in turn as well.
            doc.reset();
            script = counting.plan.log;
        }
        const auto marker = std::find_if(script.begin(), script.end(), [](const sys::FileCallRecord& call) {
            return call.kind == sys::FileCall::rename && fs::path(call.to).filename() == UPDATE_MARKER;
        });
        ASSERT_NE(marker, script.end());
        // The plan counts calls from 1 and the script is indexed from 0: a marker renamed by
        // script[6] is call 7.
        const int markerAt = static_cast<int>(marker - script.begin()) + 1;
        {
            // In a scope of its own, so that the reopened document is closed before its file is
            // read.
            auto reopened = MakeDoc(settings);
            ASSERT_TRUE(reopened->OpenDocument(path.c_str()));
        }
        expectNew(Contents(DocumentFile(path, type)));

        // The two bits of mode give the four combinations: 0 failed, 1 cut, 2 failed with
        // unflushed writes lost, 3 cut with unflushed writes lost.
        for (int mode = 0; mode < 4; ++mode) {
            const bool cut = mode & 1;
            const bool loseUnflushed = mode & 2;
            for (int n = 1; n <= static_cast<int>(script.size()); ++n) {
                const sys::FileCallRecord& call = script[static_cast<std::size_t>(n) - 1];
                SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(script.size()) + ", " +
                             sys::fileCallName(call.kind) + " " + call.path + (cut ? ", cut" : ", failed") +
                             (loseUnflushed ? ", unflushed writes lost" : ""));
                prepare();
                ASSERT_FALSE(HasFatalFailure());
                {
                    QuietReports quiet;
                    sys::ScopedFaults faults({.failAt = n, .cut = cut});
                    // A stopped call may surface as a false result or as an exception. Both are
                    // accepted, since only what the next open finds counts.
                    try {
                        doc->UpdateDocument(external.c_str(), true);
                    } catch (const platform::sys::FileException&) {
                    }
                    // Closing happens while the faults are in force: the later calls of the script
                    // come from here, and the files must be closed before the document is opened
                    // again.
                    doc.reset();
                    // Proves that the run got as far as call n. Without this, a run that makes
                    // fewer calls than the script would pass without testing a stop.
                    ASSERT_TRUE(faults.plan.faulted);
                    if (loseUnflushed) faults.loseUnflushedWrites();
                }
                QuietReports quiet;
                sys::ScopedFaults flushesRecorded;
                auto reopened = MakeDoc(settings);
                EXPECT_TRUE(reopened->OpenDocument(path.c_str()));
                // The marker's own rename is the borderline. If it failed, the marker never
                // appeared and the old document is expected; if it was cut, the rename counts as
                // done and the new one is expected.
                const Tree opened = Contents(DocumentFile(path, type));
                // Once the marker is in place the next open finishes the update.
                if (n > markerAt || (n == markerAt && cut)) expectNew(opened);
                else EXPECT_EQ(opened, oldTree);
                // Whether the open finished the update or kept the old document, no marker may
                // remain, or a later open would take up the same update again.
                EXPECT_FALSE(fs::exists(InState(UPDATE_MARKER)));
            }
        }
    }
}

// ---- Signatures ----

TEST(DocumentFile, SignatureDecidesWhetherOpenUnpacks) {
    // none leaves the signatures equal; the others make them differ in one field, shorten the
    // state folder's copy, or remove one of the two copies.
    enum Change { none, form, time, tick, shortFile, noFile, noStream };
    for (Change change : {none, form, time, tick, shortFile, noFile, noStream}) {
        SCOPED_TRACE(static_cast<int>(change));
        QuietReports quiet;
        fs::remove_all(platform::testing::testHome());
        fs::create_directories(platform::testing::testHome());
        const std::string path = Home("map.doc");
        SetFileBytes(Home("ext.dat"), "packed");
        {
            auto doc = MakeDoc({});
            ASSERT_TRUE(doc->CreateDocument(path.c_str()));
            ASSERT_TRUE(doc->UpdateDocument(Home("ext.dat").c_str(), true));
        }
        std::string sig = FileBytes(InState("EXTERNAL.SIG"));
        ASSERT_EQ(sig.size(), 12u);
        switch (change) {
        // The offsets follow SignatureBytes: byte 0 lies in the form, byte 5 in the time (4 to 7)
        // and byte 9 in the tick count (8 to 11). The short file has 11 of the 12 bytes.
        case form: sig[0] = 2; break;
        case time: sig[5] ^= 1; break;
        case tick: sig[9] ^= 1; break;
        case shortFile: sig.resize(11); break;
        default: break;
        }
        if (change == noFile) fs::remove(InState("EXTERNAL.SIG"));
        else SetFileBytes(InState("EXTERNAL.SIG"), sig);
        // A document of type "filesystem" is a folder, so its stream can be removed as an ordinary
        // file.
        if (change == noStream) fs::remove(fs::path(path) / "EXTERNAL.SIG");
        // Tells the two outcomes apart: "local" survives only if the open did not unpack,
        // otherwise the packed copy replaces it.
        SetFileBytes(InState("ext.dat"), "local");
        auto doc = MakeDoc({});
        ASSERT_TRUE(doc->OpenDocument(path.c_str()));
        EXPECT_EQ(FileBytes(InState("ext.dat")), change == none ? "local" : "packed");
    }
}

TEST(DocumentFile, AFolderDocumentThatCannotBeWrittenIsRefusedAndLeavesNoState) {
    // Tests run as root, where permission bits stop no write: the seam refuses the file the
    // check makes in the folder, as a folder this user may not write would.
    namespace sys = platform::sys;
    // Limiting the kinds to create makes failAt pick the first file creation, whatever other calls
    // come before it. With crash off the process goes on after the error, so the open can report
    // it and tidy up.
    const sys::FaultPlan refused{.failAt = 1, .kinds = sys::fileCallBit(sys::FileCall::create), .crash = false,
                                 .error = EACCES};
    for (const char* type : {"filesystem", "qdf"}) {
        SCOPED_TRACE(type);
        fs::remove_all(platform::testing::testHome());
        fs::create_directories(platform::testing::testHome());
        const std::string path = Home("map.doc");
        {
            QuietReports quiet;
            auto doc = MakeDoc({type, "filesystem", ""});
            ASSERT_TRUE(doc->CreateDocument(path.c_str()));
        }
        // The state folder as on a machine that never opened the document.
        fs::remove_all(StateDir());
        fs::create_directories(StateDir());
        const Tree before = DocumentFile(path, type);
        // The same object is used for the refused open and for the one that succeeds after it, so
        // a refusal must leave it ready for another try.
        auto doc = MakeDoc({type, "filesystem", ""});
        QuietReports quiet;
        if (std::string(type) == "filesystem") {
            {
                sys::ScopedFaults faults(refused);
                EXPECT_FALSE(doc->OpenDocument(path.c_str()));
                ASSERT_TRUE(faults.plan.faulted);
                // The first call recorded is already the check inside the document's folder, so
                // the refusal comes ahead of the open's other recorded file work.
                EXPECT_EQ(fs::path(faults.plan.log.front().path).parent_path(), fs::path(path));
            }
            ASSERT_EQ(quiet.Texts().size(), 1u);
            EXPECT_NE(quiet.Texts()[0].find("cannot be written"), std::string::npos);
            EXPECT_NE(quiet.Texts()[0].find(path), std::string::npos);
            EXPECT_TRUE(fs::is_empty(StateDir()));
            EXPECT_EQ(doc->GetDocumentFileName(), "");
            EXPECT_FALSE(doc->GetDocumentStorage()->IsOpen());
            EXPECT_FALSE(doc->GetWorkStorage()->IsOpen());
            EXPECT_EQ(DocumentFile(path, type), before);
            // A folder that may be written opens, and the check leaves nothing in it.
            ASSERT_TRUE(doc->OpenDocument(path.c_str()));
        } else {
            // A single file asks no such question: it falls back to read-only by itself.
            sys::ScopedFaults counting;
            ASSERT_TRUE(doc->OpenDocument(path.c_str()));
            for (const sys::FileCallRecord& call : counting.plan.log)
                EXPECT_EQ(call.path.find(".orbel-probe"), std::string::npos) << call.path;
        }
        EXPECT_FALSE(doc->IsReadOnly());
        EXPECT_EQ(DocumentFile(path, type), before);
    }
}

TEST(DocumentFile, StateSymbolFileIsAddedUnlessListed) {
    struct Case {
        const char* list;
        int stateCopies;  // entries named STATE.SYM that end up packed
    };
    // The name is compared whole, without case and without its folder. "OLDSTATE.SYM" merely ends
    // in the same letters, so the state file is still added; "x\State.Sym" counts as listed. The
    // listed files do not exist, so nothing is packed in their place.
    for (const Case& c : {Case{"", 1}, Case{"OLDSTATE.SYM", 1}, Case{"state.sym", 0}, Case{"x\\State.Sym", 0}}) {
        SCOPED_TRACE(c.list);
        QuietReports quiet;
        fs::remove_all(platform::testing::testHome());
        fs::create_directories(platform::testing::testHome());
        auto doc = MakeDoc({.extra = "ExtFileChunkSize=-1\n"});
        SetFileBytes(InState("STATE.SYM"), "shapes");
        ASSERT_TRUE(doc->CreateDocument(Home("map.doc").c_str()));
        ASSERT_TRUE(doc->UpdateDocument(c.list, true));
        const std::string packed = ReadStream(*doc->GetDocumentStorage(), "ExtFiles");
        // Contiguous records hold full paths, so finding the state folder's path in the stream
        // shows that this very file was packed.
        EXPECT_EQ(packed.find(InState("STATE.SYM")) != std::string::npos, c.stateCopies == 1) << packed.size();
    }
}

// ---- Packed external files ----

TEST(PackedFiles, UnpackListSelectsByPrefixWithoutCase) {
    struct Case {
        const char* names;
        std::vector<std::string> expected;
    };
    // An item selects each name that begins with it, without regard to case: "ab" takes ABC, while
    // "x" does not take aXy. The empty item inside "x;;y" is a prefix of everything. An empty list
    // selects nothing, and a semicolon at the end adds no empty item.
    for (const Case& c : {Case{"A", {"A", "ABC", "aXy"}}, Case{"ab;x", {"ABC"}}, Case{"x;;y", {"A", "ABC", "aXy", "B"}},
                          Case{"", {}}, Case{"B;", {"B"}}}) {
        SCOPED_TRACE(c.names);
        QuietReports quiet;
        fs::remove_all(platform::testing::testHome());
        fs::create_directories(platform::testing::testHome());
        auto doc = MakeDoc({"qdf", "none", ""});
        ASSERT_TRUE(doc->CreateDocument(Home("map.doc").c_str()));
        std::string list;
        for (const char* name : {"A", "ABC", "aXy", "B"}) {
            // Each source file gets a folder of its own, away from the state folder, so a file
            // found there later can only have been unpacked.
            fs::create_directories(Home(std::string("d") + name));
            SetFileBytes(Home(std::string("d") + name + "/" + name), name);
            list += Home(std::string("d") + name + "/" + name) + ";";
        }
        list.pop_back();
        // The on-request form packs into "Packed" in chunks.
        ASSERT_TRUE(doc->PackFiles(nullptr, list.c_str(), nullptr, "Packed"));
        // Compares the length alone, 8 letters and 3 separators, so the order of the names is left
        // open.
        EXPECT_EQ(doc->GetPackedFiles().size(), std::string("A;ABC;aXy;B").size());
        // Succeeds even when the list selects nothing, as in the case of the empty list.
        const bool any = doc->UnpackFiles(nullptr, c.names, "Packed");
        EXPECT_TRUE(any);
        std::vector<std::string> got;
        for (const char* name : {"A", "ABC", "aXy", "B"})
            if (fs::exists(InState(name))) got.push_back(name);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(PackedFiles, HostileNamesStayInTheStateFolder) {
    QuietReports quiet;
    auto doc = MakeDoc({"qdf", "none", ""});
    ASSERT_TRUE(doc->CreateDocument(Home("map.doc").c_str()));
    // Only the records written here are unpacked: not the state symbol file the create packed.
    ASSERT_TRUE(doc->GetDocumentStorage()->DestroyElement("External"));
    fs::create_directories(Home("elsewhere"));
    SetFileBytes(Home("elsewhere/target"), "keep");
    fs::create_symlink(Home("elsewhere/target"), InState("linked"));
    // A link where the temporary file of an unpacked file goes.
    fs::create_symlink(Home("elsewhere/target"), InState("viatemp.unpack.tmp"));

    // Contiguous records with hostile paths, written by hand.
    struct Case {
        std::string path;
        std::string lands;  // the state-folder file it becomes; empty: refused
    };
    // Only the last component counts, with both kinds of slash as separators: "..\..\escape"
    // becomes "escape" in the state folder. Refused are a last component of "..", "." or nothing,
    // a name with a zero byte in it, and names whose target or temporary file is a link.
    const std::vector<Case> cases = {{"..\\..\\escape", "escape"}, {"a/../../up", "up"}, {"dir\\..", ""},
                                     {"dir/.", ""},                {"trailing\\", ""},   {"linked", ""},
                                     {"viatemp", ""},              {std::string("nul\0x", 5), ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string record;
        // The length fits in one byte because these paths are short; the high byte is the zero
        // added next.
        record += static_cast<char>(c.path.size());
        record += '\0';
        // A size of 3, the bytes "bad" and the end mark make 4+3+2 = 9 bytes. The literal is split
        // because the b after \x00 would be taken as a hex digit.
        record += c.path + std::string("\x03\x00\x00\x00" "bad\x00\x00", 9);
        WriteStream(*doc->GetDocumentStorage(), "ExtFiles", record);
        const bool ok = doc->UnpackFiles(doc->GetDocumentStorage(), nullptr, nullptr);
        EXPECT_EQ(ok, !c.lands.empty());
        if (!c.lands.empty()) {
            EXPECT_EQ(FileBytes(InState(c.lands)), "bad");
        }
    }
    // Both links point at this file, so it would hold "bad" if an unpack had written through
    // either of them.
    EXPECT_EQ(FileBytes(Home("elsewhere/target")), "keep");
    EXPECT_FALSE(fs::exists(Home("escape")));
    EXPECT_FALSE(fs::exists(platform::testing::testHome().parent_path() / "escape"));

    // A record cut short leaves the file that was there.
    SetFileBytes(InState("whole"), "before");
    // The record promises 9 bytes and only 3 follow; the stream is 2+5+4+3 = 14 bytes long. The
    // unpack must fail without having touched the file of that name.
    WriteStream(*doc->GetDocumentStorage(), "ExtFiles", std::string("\x05\x00whole\x09\x00\x00\x00" "abc", 14));
    EXPECT_FALSE(doc->UnpackFiles(doc->GetDocumentStorage(), nullptr, nullptr));
    EXPECT_EQ(FileBytes(InState("whole")), "before");
}

TEST(PackedFiles, TwoFilesOfOneNameKeepTheLaterAndWarn) {
    QuietReports quiet;
    auto doc = MakeDoc({"qdf", "none", ""});
    ASSERT_TRUE(doc->CreateDocument(Home("map.doc").c_str()));
    fs::create_directories(Home("one"));
    fs::create_directories(Home("two"));
    SetFileBytes(Home("one/f"), "first");
    SetFileBytes(Home("two/f"), "second");
    const std::string list = Home("one/f") + ";" + Home("two/f");
    ASSERT_TRUE(doc->PackFiles(doc->GetDocumentStorage(), list.c_str(), nullptr, nullptr));
    // The folder is named after the file without its path, so both files map to "External/f", and
    // the one listed later stays.
    EXPECT_EQ(Snapshot(*doc->GetDocumentStorage())["External/f/Part1"], "second");
    EXPECT_EQ(quiet.Texts().size(), 1u);
}
