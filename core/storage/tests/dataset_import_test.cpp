// The dataset base shared by every class: area requests, the import driver and the area
// iterator over a dataset's cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/exchange/MODMAN.h"
#include "core/exchange/tests/imptest_module.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/storage/AREAITER.h"
#include "core/storage/DATASET.h"
#include "core/storage/RASTER.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/tests/dataset_testing.h"
#include "core/storage/tests/module_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/IMAGEIO.h"
#include "core/view/tests/image_module.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/COREVAR.h"
#include "platform/com/loader.h"
#include "platform/sys/library.h"

namespace fs = std::filesystem;
using namespace stgtest;

namespace {

// Source number 1 in the high half and area 2 in the low half; in decimal it is 65538, the form
// seen in the notice texts below.
constexpr std::int32_t IMPORT_AREA = 0x10002;
// Filter numbers for the test module. LINES delivers two features and FAIL fails its import; the
// module's log records the number of the filter that ran.
constexpr int LINES = 0, FAIL = 1;

// A dataset that takes the first `take` features handed to it (out of the list, as every
// dataset does) and refuses the rest; its areas come from a cursor over `cursorAreas`.
class ImportingDataset : public dstest::TestDataset {
public:
    // Takes features from the front and removes each from the list before keeping it, so a feature
    // is never owned by both. What is left in the list stays the caller's to destroy. The result
    // is DS_OK only when the list ends up empty, so a partial take is a failure even though the
    // taken features are kept.
    std::int32_t AddImportedFeatures(clsList* created, clsArea*) override {
        ++calls;
        std::int32_t taken = 0;
        while (created->GetCount() > 0 && taken < take) {
            clsDrawnObject* feature = nullptr;
            created->GetAt(0, &feature);
            created->RemoveAt(0);
            // Lets the feature's notices reach this dataset's OnNotify, and from there the
            // dataset's own listeners. The raster test uses this route to answer a raster's
            // request for its tile cache.
            feature->AddHandler(this, GetNotifyCallback());
            kept.emplace_back(feature);
            ++taken;
        }
        return created->GetCount() == 0 ? DS_OK : DS_FAILED;
    }
    // The cursor gets its own copy of the areas, and the caller takes over the new object. With
    // the flag off there is no cursor, a case the iterator must treat as an empty dataset.
    clsDatasetCursor* NewAreaCursor(const Rectangle* rect) override {
        if (!cursor) return nullptr;
        return new Cursor(this, rect, cursorAreas);
    }

    struct Cursor : clsDatasetCursor {
        Cursor(clsDataset* owner, const Rectangle* rect, std::vector<clsArea*> areas)
            : clsDatasetCursor(owner, rect), areas(std::move(areas)) {}
        std::int32_t Next(clsArea** area) override {
            // The end of the walk is left to the base class, so its end code is used instead of
            // one invented here.
            if (next == areas.size()) return clsDatasetCursor::Next(area);
            *area = areas[next++];
            return 0;
        }
        std::vector<clsArea*> areas;
        std::size_t next = 0;
    };

    // Large enough to mean no limit in these tests.
    std::int32_t take = 1 << 30;
    int calls = 0;
    // Being a member of the derived class, this is destroyed before the dataset base, so the
    // features go while the dataset they notify still has its base part.
    std::vector<std::unique_ptr<clsDrawnObject>> kept;
    bool cursor = true;
    std::vector<clsArea*> cursorAreas;
};

// A zip archive holding one stored member.
std::string StoredZip(const std::string& name, const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        // A bitwise CRC-32. The subtraction gives all ones when the low bit is set and zero
        // otherwise, so the polynomial is mixed in just for set bits without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    // Writes the low byte first, as the format requires: 0x04034b50 comes out as the bytes 50 4b
    // 03 04.
    auto u16 = [](std::string& s, std::uint32_t v) { s += char(v & 0xFF); s += char((v >> 8) & 0xFF); };
    auto u32 = [&](std::string& s, std::uint32_t v) { u16(s, v & 0xFFFF); u16(s, v >> 16); };
    const auto size = static_cast<std::uint32_t>(data.size());
    const auto nameSize = static_cast<std::uint32_t>(name.size());
    std::string zip;
    u32(zip, 0x04034b50); u16(zip, 10); u16(zip, 0); u16(zip, 0); u16(zip, 0); u16(zip, 0x21);
    u32(zip, crc); u32(zip, size); u32(zip, size); u16(zip, nameSize); u16(zip, 0);
    zip += name + data;
    // The directory's offset has to be taken before the directory is appended. For a 15-character
    // name and 6 bytes of data it is 30+15+6 = 51.
    const auto central = static_cast<std::uint32_t>(zip.size());
    u32(zip, 0x02014b50); u16(zip, 20); u16(zip, 10); u16(zip, 0); u16(zip, 0); u16(zip, 0); u16(zip, 0x21);
    u32(zip, crc); u32(zip, size); u32(zip, size); u16(zip, nameSize); u16(zip, 0); u16(zip, 0); u16(zip, 0);
    u16(zip, 0); u32(zip, 0); u32(zip, 0);
    zip += name;
    // The length of the directory alone: 46 fixed bytes plus the name, so 61 for the same
    // 15-character name.
    const auto centralSize = static_cast<std::uint32_t>(zip.size()) - central;
    u32(zip, 0x06054b50); u16(zip, 0); u16(zip, 0); u16(zip, 1); u16(zip, 1);
    u32(zip, centralSize); u32(zip, central); u16(zip, 0);
    return zip;
}

std::string NTFFixture() { return (fs::path(NTF_TESTDATA) / "sheet.ntf").string(); }

class DatasetImport : public testing::Test {
protected:
    // The module manager and the log are shared by all tests, so both start empty; a filter left
    // over from elsewhere could otherwise take the import.
    void SetUp() override {
        GetModuleManager()->RemoveAll();
        ModuleLog() = imptest::Log{};
    }
    void TearDown() override { GetModuleManager()->RemoveAll(); }
};

// Answers area requests and area notices as told.
struct AreaListener {
    // Not owned: the test keeps the area alive while the listener is registered.
    clsArea* supply = nullptr;
    bool refuse = false;
    std::vector<std::string> notices;
};
// Plays the document's part in CreateAreaObject. Supplying an area sets stop, which marks the
// request as answered. A notice is refused in another way, by setting its area ID to 0 and leaving
// stop alone.
void ListenForAreas(std::int32_t code, void* parameter, void*, void* context, bool* stop) {
    auto* listener = static_cast<AreaListener*>(context);
    if (code == DSN_CREATE_AREA && listener->supply) {
        static_cast<clsAreaCreateRequest*>(parameter)->answer = listener->supply;
        *stop = true;
    }
    if (code == TVX_NOTICE_AREA_WITHOUT_ID) {
        auto* notice = static_cast<clsAreaNotice*>(parameter);
        // Recorded before any refusal, so the text shows the ID that was asked for and not the 0
        // written next.
        listener->notices.push_back(notice->name + ":" + std::to_string(notice->areaID));
        if (listener->refuse) notice->areaID = 0;
    }
}

}  // namespace

// The listeners are first asked for an area, and the dataset makes its own when none answers. With
// PreDatasetVB off, a notice then lets a listener refuse the area, whether supplied or made.
TEST(DatasetBase, CreateAreaObjectAsksTheListenersAndMayBeRefused) {
    struct Case {
        const char* settings;  // null: no current document
        bool supply;
        bool refuse;
        std::int32_t result;
        bool created;
        std::size_t notices;
    };
    // In the first two rows the listener is set to refuse, but no notice is sent, so the call
    // succeeds. The fourth row shows that created stays true when an area made here is then
    // refused.
    const Case cases[] = {
        {nullptr, false, true, DS_OK, true, 0},  // PreDatasetVB is on by default: no notice
        {"[Compatibility]\nPreDatasetVB=1\n", false, true, DS_OK, true, 0},
        {"[Compatibility]\nPreDatasetVB=0\n", false, false, DS_OK, true, 1},
        {"[Compatibility]\nPreDatasetVB=0\n", false, true, DS_FAILED, true, 1},
        {nullptr, true, false, DS_OK, false, 0},
        {"[Compatibility]\nPreDatasetVB=0\n", true, true, DS_FAILED, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.settings ? c.settings : "-") << c.supply << c.refuse);
        std::unique_ptr<CurrentDocument> doc;
        if (c.settings) doc = std::make_unique<CurrentDocument>(c.settings);
        dstest::TestDataset ds(1);
        clsArea supplied("supplied", IMPORT_AREA, false);
        AreaListener listener{c.supply ? &supplied : nullptr, c.refuse, {}};
        ds.AddHandler(&listener, &ListenForAreas);
        // A non-null value that is never dereferenced. It shows that a failing call really writes
        // null to the result and does not just leave it alone.
        clsArea* area = reinterpret_cast<clsArea*>(&listener);
        // Starts as the opposite of the expected value, so a call that forgets to set it fails the
        // check.
        bool created = !c.created;
        EXPECT_EQ(ds.CreateAreaObject("file.dat", "Sheet 1", IMPORT_AREA, &area, &created), c.result);
        EXPECT_EQ(created, c.created);
        EXPECT_EQ(listener.notices.size(), c.notices);
        if (c.notices) {
            EXPECT_EQ(listener.notices[0], "Sheet 1:65538");
        }
        if (c.result != DS_OK) {
            EXPECT_EQ(area, nullptr);
        } else if (c.supply) {
            EXPECT_EQ(area, &supplied);
        } else {
            ASSERT_NE(area, nullptr);
            EXPECT_EQ(area->GetFileName(), "file.dat");
            EXPECT_EQ(area->GetSheetName(), "Sheet 1");
            EXPECT_EQ(area->GetAreaID(), IMPORT_AREA);
            // The caller receives the new area with a single reference, and dropping it brings the
            // count to zero.
            EXPECT_EQ(area->Release(), 0u);
        }
        // The listener is declared after the dataset and so goes first; it must be unregistered
        // before that.
        ds.RemoveHandler(&listener);
    }
}

TEST(DatasetBase, WhichDatasetIsAnsweredAndOtherCodesWithoutListenersAreNotHandled) {
    dstest::TestDataset ds(3);
    clsDataset* answer = nullptr;
    bool handled = false;
    ds.OnNotify(DSN_WHICH_DATASET, &answer, nullptr, &handled);
    EXPECT_EQ(answer, &ds);
    EXPECT_TRUE(handled);
    // Without listeners nobody reads the parameter, so null is accepted for known and unknown
    // codes alike.
    for (std::int32_t code : {DSN_BOUNDS_CHANGED, DSN_CREATE_AREA, 0x20002}) {
        handled = false;
        ds.OnNotify(code, nullptr, nullptr, &handled);
        EXPECT_FALSE(handled) << code;
    }
}

// The iterator draws areas from the dataset's cursor and drops those its flags exclude. The
// read-only and writable flags together exclude everything, since an area is one or the other.
TEST(DatasetBase, TheAreaIteratorSkipsByItsFlagsOverTheDatasetCursor) {
    clsArea drawing("a", 2, false);
    clsArea plain("b", 3, false);
    // Makes this the one area that gets past AREA_SKIP_DRAWING.
    plain.SetDrawsOutlineAndGrid(false);
    ImportingDataset ds;
    ds.cursorAreas = {&drawing, &plain};
    struct Case {
        bool cursor;
        std::int32_t flags;
        std::vector<clsArea*> expected;
    };
    const Case cases[] = {
        {true, 0, {&drawing, &plain}},
        {true, AREA_SKIP_READ_ONLY | AREA_SKIP_WRITABLE, {}},
        {true, AREA_SKIP_DRAWING, {&plain}},
        {false, 0, {}},
    };
    for (const Case& c : cases) {
        ds.cursor = c.cursor;
        clsAreaIterator it(&ds, nullptr, c.flags);
        std::vector<clsArea*> got;
        clsArea* a = nullptr;
        while (it.Next(&a) == 0) got.push_back(a);
        EXPECT_EQ(got, c.expected) << c.cursor << " " << c.flags;
        // Asking again after the end must give the end code once more.
        EXPECT_EQ(it.Next(&a), AREA_ITERATION_END);
    }
}

TEST_F(DatasetImport, ModulesFeedTheDatasetAndWhatItDoesNotTakeIsDestroyed) {
    RegisterFilter("LINES", LINES, "DXF|*.dxf");
    struct Case {
        std::int32_t take;
        std::int32_t result;
        std::size_t kept;
    };
    // The filter delivers two features. With room for one, the first is kept and the second goes
    // with the import, which reports failure.
    for (const Case c : {Case{100, DS_OK, 2}, Case{1, DS_FAILED, 1}, Case{0, DS_FAILED, 0}}) {
        ImportingDataset ds;
        ds.take = c.take;
        clsArea area("", IMPORT_AREA, false);
        EXPECT_EQ(ds.ImportIntoArea("/maps/Sheet 4.dxf", nullptr, &area, nullptr), c.result) << c.take;
        EXPECT_EQ(ds.kept.size(), c.kept);
        // An area without a name gets the file's name, less folder and extension, and this holds
        // for the failing cases as well.
        EXPECT_EQ(area.GetFileName(), "Sheet 4");
        for (const auto& feature : ds.kept) {
            EXPECT_EQ(feature->GetAreaID(), IMPORT_AREA);
            // The unique_ptr deletes the feature directly, so no counted reference may remain.
            EXPECT_EQ(feature->GetRefCount(), 0);  // the sink's reference is dropped
        }
    }
}

// The pattern accepts any file, so the filter does run and is logged once. Its failure has to end
// the import before AddImportedFeatures is reached.
TEST_F(DatasetImport, AFailedModuleImportLeavesNothingAndTheDatasetIsNotAsked) {
    RegisterFilter("FAIL", FAIL, "*.*");
    ImportingDataset ds;
    clsArea area("", IMPORT_AREA, false);
    EXPECT_EQ(ds.ImportIntoArea("x.dxf", nullptr, &area, nullptr), DS_FAILED);
    EXPECT_EQ(ds.calls, 0);
    EXPECT_EQ(ModuleLog().imports, (std::vector<int>{FAIL}));
}

// The failing filter takes every file first, so a success here can come only from the built-in
// reader that is tried afterwards.
TEST_F(DatasetImport, NTFFilesFallBackToTheReaderWhateverTheCaseOfTheExtension) {
    RegisterFilter("FAIL", FAIL, "*.*");
    CurrentDocument doc("");  // the reader reads into the current document's area
    const std::string bytes = FileBytes(NTFFixture());
    ASSERT_FALSE(bytes.empty());
    struct Case {
        const char* name;
        bool read;
    };
    for (const Case c : {Case{"SHEET.ntf", true}, Case{"SHEET.NTF", true}, Case{"sheet.Ntf", true}, Case{"sheet.dat", false}}) {
        SCOPED_TRACE(c.name);
        // The same bytes are written under each name, which leaves the extension as the only thing
        // that decides whether the reader is used.
        SetFileBytes(PathIn(c.name), bytes);
        ImportingDataset ds;
        clsArea area("", IMPORT_AREA, false);
        const std::int32_t result = ds.ImportIntoArea(PathIn(c.name).c_str(), nullptr, &area, nullptr);
        EXPECT_EQ(result, c.read ? DS_OK : DS_FAILED);
        EXPECT_EQ(!ds.kept.empty(), c.read);
        // The NTF file names its area by its section reference.
        EXPECT_EQ(clsDataset::GetAreaNameForFile(PathIn(c.name).c_str()), c.read ? "TQ4020" : PathIn(c.name));
    }
    // Features the dataset refuses go with the import.
    ImportingDataset refusing;
    refusing.take = 0;
    clsArea area("", IMPORT_AREA, false);
    EXPECT_EQ(refusing.ImportIntoArea(PathIn("SHEET.ntf").c_str(), nullptr, &area, nullptr), DS_FAILED);
    // The reader did its work and offered the features once; the failure comes from the dataset's
    // refusal.
    EXPECT_EQ(refusing.calls, 1);
}

// A file the reader cannot read to its end fails the import; what came before the fault is
// handed to the dataset all the same.
TEST_F(DatasetImport, AnNTFFileCutShortFailsWithWhatCameBefore) {
    RegisterFilter("FAIL", FAIL, "*.*");
    CurrentDocument doc("");
    const std::string bytes = FileBytes(NTFFixture());
    // Cut inside the last line feature, past the features before it.
    const std::size_t last = bytes.rfind("\n23");
    ASSERT_NE(last, std::string::npos);
    // Keeps the line break and the 29 characters after it, so the last record begins but does not
    // end.
    SetFileBytes(PathIn("cut.ntf"), bytes.substr(0, last + 30));
    ImportingDataset ds;
    clsArea area("", IMPORT_AREA, false);
    EXPECT_EQ(ds.ImportIntoArea(PathIn("cut.ntf").c_str(), nullptr, &area, nullptr), DS_FAILED);
    EXPECT_FALSE(ds.kept.empty());
    // The features read before the cut arrive in a single call, and the failure is still reported.
    EXPECT_EQ(ds.calls, 1);
}

// The member is unpacked to a temporary file for the module to read. Running both filters shows
// that the file and its folder are removed after a failed import as well as after a good one.
TEST_F(DatasetImport, AZipMemberIsImportedFromAFileThatIsRemovedAfterwards) {
    for (const int filter : {LINES, FAIL}) {
        SCOPED_TRACE(filter);
        GetModuleManager()->RemoveAll();
        imptest::Log& log = ModuleLog();
        // The second round must not see the path logged by the first.
        log = imptest::Log{};
        RegisterFilter("F", filter, "DXF|*.dxf");
        // The member sits in a subfolder and has an upper-case extension, which must still match
        // the pattern *.dxf.
        SetFileBytes(PathIn("pack.zip"), StoredZip("inner/SHEET.DXF", "0\nEOF\n"));
        ImportingDataset ds;
        clsArea area("", IMPORT_AREA, false);
        EXPECT_EQ(ds.ImportIntoArea(PathIn("pack.zip").c_str(), nullptr, &area, nullptr),
                  filter == LINES ? DS_OK : DS_FAILED);
        EXPECT_EQ(fs::path(log.lastPath).filename(), "SHEET.DXF");
        // Noted by the module while it was importing, so it proves that the file existed then; the
        // next check looks at the disk now.
        EXPECT_TRUE(log.lastPathExisted);
        EXPECT_FALSE(fs::exists(log.lastPath));
        // Its private folder goes too; looking at that folder alone, other imports running
        // meanwhile do not matter.
        const fs::path folder = fs::path(log.lastPath).parent_path();
        // Searching from position 0 and expecting 0 tests for a prefix. The file lies directly in
        // this folder, so the member's own "inner" folder is not recreated.
        EXPECT_EQ(folder.filename().string().rfind("orbelzip", 0), 0u) << folder;
        EXPECT_FALSE(fs::exists(folder));
    }
}

TEST_F(DatasetImport, ARasterListInAnyCaseNamesTheFileToImportAndItsNote) {
    RegisterFilter("LINES", LINES, "DXF|*.dxf");
    SetFileBytes(PathIn("tile.dxf"), "0\nEOF\n");
    // The RASTER line redirects the import to the DXF file, the NOTE line ends up in the area and
    // the BOUNDS line in the options.
    SetFileBytes(PathIn("list.icf"), "NOTE Survey of 1990\nRASTER " + PathIn("tile.dxf") + "\nBOUNDS 0 0 1 1\n");
    ImportingDataset ds;
    clsArea area("", IMPORT_AREA, false);
    clsNamedValueArray options;
    EXPECT_EQ(ds.ImportIntoArea(PathIn("list.icf").c_str(), &options, &area, nullptr), DS_OK);
    EXPECT_EQ(fs::path(ModuleLog().lastPath), fs::path(PathIn("tile.dxf")));
    EXPECT_EQ(area.GetNote(), "Survey of 1990");
    EXPECT_NE(options.Find("BOUNDS", CV_ANY)->GetType(), CV_NONE);

    // A list that names no file ends the import.
    SetFileBytes(PathIn("empty.ICF"), "NOTE nothing\n");
    EXPECT_EQ(ds.ImportIntoArea(PathIn("empty.ICF").c_str(), nullptr, &area, nullptr), DS_FAILED);
    // Still the one import from the first list, so the list without a file never got as far as a
    // module.
    EXPECT_EQ(ModuleLog().imports.size(), 1u);
}

TEST_F(DatasetImport, ARasterAreaImportsThroughTheImageTilerAndUntakenRastersGo) {
    // Declared first, so it is the last local to be destroyed and outlives the objects the test
    // makes through it.
    image_test::LoadedModule module;
    ASSERT_TRUE(module.Open(IMAGE_TEST_MODULE)) << module.error();
    GetModuleManager()->AddModule("Image", 1, "TESTIMAGE", 0, "TESTIMAGE", image_test::CLSID_TestImage);
    CurrentDocument doc("");
    SetFileBytes(PathIn("photo.txt"), "400 200");
    // The document hands new rasters their tile cache, through the dataset.
    clsRasterTileCache cache(nullptr);
    // Has no captures and so converts to a plain handler function; the cache comes in through the
    // context. It writes the cache where the parameter points and sets stop to show that the
    // request was met.
    auto giveCache = [](std::int32_t code, void* parameter, void*, void* context, bool* stop) {
        if (code != NOTIFY_RASTER_GET_TILE_CACHE) return;
        *static_cast<clsRasterTileCache**>(parameter) = static_cast<clsRasterTileCache*>(context);
        *stop = true;
    };
    for (const std::int32_t take : {1, 0}) {
        SCOPED_TRACE(take);
        clsNamedValueArray options;
        clsVariant bounds(CV_RECTANGLE);
        bounds.Value.Rect = Rectangle(0, 0, 100, 50);
        options.SetValue(clsNamedValue("BOUNDS", bounds));
        options.SetValue(clsNamedValue("LAZYTILING", MakeBoolVariant(true)));
        ImportingDataset ds;
        ds.take = take;
        ds.AddHandler(&cache, giveCache);
        clsArea area("", IMPORT_AREA, false);
        // The area's tile kind, not a registered filter, is what sends this import to the image
        // tiler.
        area.SetTileKind(AREA_TILE_RASTER);
        EXPECT_EQ(ds.ImportIntoArea((PathIn("photo.txt") + ",1").c_str(), &options, &area, nullptr),
                  take ? DS_OK : DS_FAILED);
        // Has to stop the test on a mismatch, because the first element is read below.
        ASSERT_EQ(ds.kept.size(), static_cast<std::size_t>(take));
        if (take) {
            EXPECT_EQ(ds.kept[0]->GetClassID(), CLASSID_RASTER);
        }
    }
    // Without the image library nothing is imported.
    GetModuleManager()->RemoveAll();
    QuietReports quiet;
    ImportingDataset ds;
    clsArea area("", IMPORT_AREA, false);
    area.SetTileKind(AREA_TILE_RASTER);
    EXPECT_EQ(ds.ImportIntoArea(PathIn("photo.txt").c_str(), nullptr, &area, nullptr), DS_FAILED);
    // The import fails before there is anything to offer, so the dataset is never asked.
    EXPECT_EQ(ds.calls, 0);
}
