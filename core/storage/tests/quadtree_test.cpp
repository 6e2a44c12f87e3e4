#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SYMBOL.h"
#include "core/storage/FSSTG.h"
#include "core/storage/FTRINDEX.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/QUERY.h"
#include "core/storage/STGMGR.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/tests/dataset_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "core/view/SURFACE.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/sys/memfile.h"
#include "platform/testing/testing.h"

namespace {

using platform::sys::MemoryFile;
using stgtest::BoundsOf;
using stgtest::Bytes;
using stgtest::PutI32;
using stgtest::SameRect;

constexpr std::int32_t TREE_AREA = 2;
constexpr const char* SUB = "QT";

// Answers every box: retry boxes from a queue (Cancel when it runs dry), the rest OK; a hook
// runs before a retry box is answered.
class BoxRecorder : public platform::ui::Prompter {
public:
    int messageBox(const platform::ui::MessageBoxRequest& r) override {
        texts.push_back(r.text);
        if (r.buttons != platform::ui::Buttons::RetryCancel) return platform::ui::IDOK;
        ++retryBoxes;
        if (onRetryBox) onRetryBox();
        if (answers.empty()) return platform::ui::IDCANCEL;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void beep() override {}
    bool Saw(const std::string& part) const {
        for (const std::string& text : texts)
            if (text.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> texts;
    std::deque<int> answers;
    std::function<void()> onRetryBox;
    int retryBoxes = 0;
};

// A line of the tree's area across the box, of the character size given.
clsPolyline* SizedLine(std::int32_t id, double x, double y, double w, double h, std::int8_t charSize) {
    clsPolyline* line = stgtest::NewLine(TREE_AREA, id, x, y, w, h);
    line->SetCharSize(charSize);
    return line;
}

// Moves the line whole, then tells of the change once.
void MoveLine(clsDrawnObject* line, double x, double y, double w, double h) {
    line->SuspendNotifications();
    line->SetPoint(0, clsDPoint(x, y));
    line->SetPoint(1, clsDPoint(x + w, y + h));
    line->ResumeNotifications();
    line->NotifyChange();
}

// A document with area 2 (current), a work and a document folder storage, a storage manager
// working in their sub-storage "QT", and a tree that asks for it.
class QuadtreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto recorder = std::make_unique<BoxRecorder>();
        boxes = recorder.get();
        m_pPreviousPrompter = platform::ui::installPrompter(std::move(recorder));
        m_pDoc = new clsCoreDoc;
        m_pArea = new clsArea("a.dat", TREE_AREA, false);
        stgtest::UseAreaWorld(*m_pDoc)->AddArea(m_pArea);
        m_pPreviousDoc = GetCoreApp()->SetDoc(m_pDoc);
        const auto home = platform::testing::testHome();
        m_Work.Open((home / "work").string(), STG_OPEN_CREATE);
        m_Document.Open((home / "doc").string(), STG_OPEN_CREATE);
        clsDocumentStorageAccess access;
        access.getStorages = [this](clsStorage** work, clsStorage** document, bool* readOnly) {
            if (work) *work = &m_Work;
            if (document) *document = &m_Document;
            if (readOnly) *readOnly = false;
            return true;
        };
        access.destroyStream = [this](const std::string& path) { DestroyElementByPath(&m_Work, path); };
        m_PreviousAccess = SetDocumentStorageAccess(std::move(access));
        manager = std::make_unique<clsStorageManager>(SUB);
        tree = NewTree();
    }
    void TearDown() override {
        tree.reset();
        manager.reset();
        SetDocumentStorageAccess(std::move(m_PreviousAccess));
        GetCoreApp()->SetDoc(m_pPreviousDoc);
        m_pArea->Release();
        delete m_pDoc;
        platform::ui::installPrompter(std::move(m_pPreviousPrompter));
    }

    static void AnswerStorage(std::int32_t code, void* param, void*, void* context, bool* stop) {
        auto* self = static_cast<QuadtreeTest*>(context);
        if (code == QTN_STORAGE_REQUEST && self->storageOn) {
            static_cast<clsStorageRequest*>(param)->manager = self->manager.get();
            *stop = true;
        }
        if (code == QTN_DEBUG_TEXT) self->debugTexts.push_back(static_cast<const char*>(param));
        self->notices.push_back(code);
    }

    std::unique_ptr<clsQuadtree> NewTree(const char* settings = nullptr) {
        auto made = std::make_unique<clsQuadtree>(settings);
        made->AddHandler(this, &QuadtreeTest::AnswerStorage);
        return made;
    }

    std::string SettingsFile(const std::string& body) {
        const std::string path = (platform::testing::testHome() / "orbel.ini").string();
        std::ofstream(path) << body;
        return path;
    }

    bool StreamExists(std::int32_t id) { return manager->StreamExists(QuadrantStreamName(id)); }
    std::string StreamPath(std::int32_t id) {
        std::string name = QuadrantStreamName(id);
        name.replace(name.find('\\'), 1, "/");
        return (platform::testing::testHome() / "work" / SUB / name).string();
    }
    std::int32_t Indexed(std::int32_t id) { return clsFeatureIndex(TREE_AREA, tree.get()).Lookup(id); }

    // The state of the tree as written by SaveState.
    Bytes SaveState() {
        MemoryFile stream;
        {
            std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
            EXPECT_TRUE(tree->SaveState(file.get()));
        }
        return Bytes(stream.data.begin(), stream.data.end());
    }
    // A new tree read from the state.
    void Reload(const Bytes& state, const char* settings = nullptr, const clsPropertyList* map = nullptr) {
        tree.reset();
        tree = NewTree(settings);
        tree->SetPropertyMap(map);
        MemoryFile stream;
        stream.data.assign(state.begin(), state.end());
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&stream);
        ASSERT_TRUE(file);
        clsQuadrant* root = nullptr;
        ASSERT_TRUE(file->ReadQuadtree(&root, tree.get()));
        tree->SetRoot(root);
    }

    BoxRecorder* boxes = nullptr;
    std::unique_ptr<clsStorageManager> manager;
    std::unique_ptr<clsQuadtree> tree;
    bool storageOn = true;
    std::vector<std::int32_t> notices;
    std::vector<std::string> debugTexts;

private:
    std::unique_ptr<platform::ui::Prompter> m_pPreviousPrompter;
    clsCoreDoc* m_pDoc = nullptr;
    clsCoreDoc* m_pPreviousDoc = nullptr;
    clsArea* m_pArea = nullptr;
    clsFileSystemStorage m_Work;
    clsFileSystemStorage m_Document;
    clsDocumentStorageAccess m_PreviousAccess;
};

TEST(QuadrantStreamName, IsTheIDDividedAndTheRemainderBy100) {
    const std::pair<std::int32_t, const char*> cases[] = {{5, "0\\5"}, {100, "1\\0"}, {1234, "12\\34"}, {0, "0\\0"}};
    for (const auto& [id, name] : cases) EXPECT_EQ(QuadrantStreamName(id), name) << id;
}

TEST_F(QuadtreeTest, TheFirstFeatureSizesTheRootAndFeaturesDescendByTheirMinimumCell) {
    struct Case {
        const char* name;
        double x, y, w, h;
        std::int8_t charSize;
        Rectangle root;
        int depth;  // of the quadrant that takes it
    };
    const Case cases[] = {
        {"a small feature far out", 1234567890, 42, 250, 100, 0, Rectangle(1e9, 0, 1e9, 1e9), 0},
        {"negative coordinates grow the root towards the feature", -5e8, 100, 10, 10, 0,
         Rectangle(-1e9, 0, 2e9, 2e9), 1},
        {"a small minimum cell makes a smaller root", 1.01e9, 1e7, 1e6, 1e6, -3, Rectangle(1e9, 0, 1.25e8, 1.25e8),
         0},
        {"the halving stops at the first size not above 15,625", 40000, 40000, 1, 1, -20,
         Rectangle(30517.578125, 30517.578125, 15258.7890625, 15258.7890625), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree = NewTree();
        clsPolyline* line = SizedLine(1, c.x, c.y, c.w, c.h, c.charSize);
        ASSERT_EQ(tree->AddFeature(line), 0);
        Rectangle root;
        tree->GetBounds(&root);
        EXPECT_TRUE(SameRect(root, c.root)) << root.MinX() << "," << root.MinY() << " " << root.Width();
        clsQuadrant* q = tree->FindQuadrantFor(line, false);
        ASSERT_NE(q, nullptr);
        int depth = 0;
        for (double w = root.Width(); w > q->GetBounds().Width(); w /= 2) ++depth;
        if (c.depth >= 0) {
            EXPECT_EQ(depth, c.depth);
        }
        EXPECT_EQ(tree->FindFeature(1, TREE_AREA, nullptr, false), line);
    }
    // A feature left of the first root grows the tree westward: the first root becomes the
    // new root's lower-right child, the slot the saved tree records number 3.
    tree = NewTree();
    ASSERT_EQ(tree->AddFeature(SizedLine(1, -5e8, 100, 10, 10, 0)), 0);
    ASSERT_NE(tree->GetRoot()->GetChild(3), nullptr);
    EXPECT_TRUE(SameRect(tree->GetRoot()->GetChild(3)->GetBounds(), Rectangle(0, 0, 1e9, 1e9)));
}

TEST_F(QuadtreeTest, FeaturesAcrossTheMiddleOrAsLargeAsTheCellStayInTheRoot) {
    ASSERT_EQ(tree->AddFeature(SizedLine(1, 1234567890, 42, 250, 100, 0)), 0);
    clsPolyline* straddling = SizedLine(2, 1.4e9, 4e8, 2e8, 2e8, -10);
    clsPolyline* cellSized = SizedLine(3, 1.1e9, 1e8, 10, 10, 0);
    ASSERT_EQ(tree->AddFeature(straddling), 0);
    ASSERT_EQ(tree->AddFeature(cellSized), 0);
    EXPECT_EQ(tree->FindQuadrantFor(straddling, false), tree->GetRoot());
    EXPECT_EQ(tree->FindQuadrantFor(cellSized, false), tree->GetRoot());
    EXPECT_EQ(tree->GetNumQuadrants(), 1);

    // Without create, a feature that would go to a missing child has no quadrant, and its
    // removal falls back on the key search.
    clsPolyline* deep = SizedLine(4, 1.01e9, 1e7, 1e6, 1e6, -3);
    EXPECT_EQ(tree->FindQuadrantFor(deep, false), nullptr);
    ASSERT_EQ(tree->AddFeature(deep), 0);
    clsQuadrant* holder = tree->FindQuadrantFor(deep, false);
    ASSERT_NE(holder, tree->GetRoot());
    deep->SuspendNotifications();
    deep->SetPoint(0, clsDPoint(1.9e9, 9e8));  // moved quietly: its bounds now name no quadrant
    deep->SetPoint(1, clsDPoint(1.9e9 + 1e6, 9e8 + 1e6));
    deep->ResumeNotifications();
    EXPECT_EQ(tree->FindQuadrantFor(deep, false), nullptr);
    EXPECT_EQ(tree->RemoveFeature(deep), 0);
    EXPECT_FALSE(holder->GetFeatures()->ContainsKey(4, TREE_AREA));
    EXPECT_EQ(Indexed(4), FIDX_NONE);
    delete deep;
}

std::vector<clsQuadrant*> AllQuadrants(clsQuadtree& tree) {
    std::vector<clsQuadrant*> all;
    clsQuadrantIterator walk(&tree, QTI_PREORDER, nullptr);
    for (clsQuadrant* q = nullptr; walk.Next(&q) == 0;) all.push_back(q);
    return all;
}

TEST_F(QuadtreeTest, ReindexingRecordsEveryFeatureWithItsQuadrant) {
    for (int i = 0; i < 4; ++i) ASSERT_EQ(tree->AddFeature(SizedLine(i + 1, 1e9 + i * 2.4e8 + 1e6, 1e6, 1e6, 1e6, -4)), 0);
    std::map<std::int32_t, std::int32_t> holders;
    for (std::int32_t id = 1; id <= 4; ++id) holders[id] = Indexed(id);
    const std::vector<clsQuadrant*> quadrants = AllQuadrants(*tree);
    ASSERT_GT(quadrants.size(), 4u);
    for (clsQuadrant* q : quadrants) ASSERT_TRUE(q->PageOut(QT_PAGEOUT_SAVE));
    clsFeatureIndex(TREE_AREA, tree.get()).Reset();
    ASSERT_EQ(Indexed(1), FIDX_NONE);

    const bool report = SetFeatureLookupReport(true);
    EXPECT_TRUE(tree->ReindexAll(true));
    EXPECT_TRUE(SetFeatureLookupReport(report));  // the switch is given back
    for (const auto& [id, holder] : holders) EXPECT_EQ(Indexed(id), holder) << id;
    for (clsQuadrant* q : quadrants) EXPECT_TRUE(q->IsDirty()) << q->GetID();

    // A quadrant that cannot be paged in makes the answer false.
    clsQuadrant* held = tree->GetQuadrant(holders[1]);
    ASSERT_TRUE(held->PageOut(QT_PAGEOUT_FREE));
    manager->DestroyStream(held->GetStreamName());
    EXPECT_FALSE(tree->ReindexAll(false));
}

// Quadrants made one by one under a root; each is announced as paged in.
std::vector<clsQuadrant*> Grow(clsQuadtree& tree, int count) {
    std::vector<clsQuadrant*> made;
    std::vector<clsQuadrant*> level{tree.GetRoot()};
    made.push_back(tree.GetRoot());
    while (static_cast<int>(made.size()) < count) {
        std::vector<clsQuadrant*> next;
        for (clsQuadrant* parent : level)
            for (std::int16_t slot = 0; slot < 4 && static_cast<int>(made.size()) < count; ++slot) {
                next.push_back(parent->CreateChild(slot));
                made.push_back(next.back());
            }
        level = next;
    }
    return made;
}

TEST_F(QuadtreeTest, PagedInQuadrantsAreCountedForTheWholeProcess) {
    tree = NewTree();
    const std::int32_t others = clsQuadtree::GetPagedInQuadrantCount();
    ASSERT_TRUE(tree->CreateRoot(Rectangle(0, 0, 1e12, 1e12)));
    Grow(*tree, 30);
    EXPECT_EQ(clsQuadtree::GetPagedInQuadrantCount(), others + tree->GetPagedInCount());
    EXPECT_GE(tree->GetPagedInCount(), 30);
    tree.reset();
    EXPECT_EQ(clsQuadtree::GetPagedInQuadrantCount(), others);
}

TEST_F(QuadtreeTest, The121stPageInPagesOutTheOldestQuadrantWithoutLockedFeatures) {
    EXPECT_EQ(tree->GetMinPagedIn(), 60);
    EXPECT_EQ(tree->GetMaxPagedIn(), 120);
    EXPECT_EQ(tree->GetMaxDirtyPages(), 5);
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "oldest locked" : "oldest free");
        tree = NewTree();
        ASSERT_TRUE(tree->CreateRoot(Rectangle(0, 0, 1e12, 1e12)));
        clsPolyline* held = SizedLine(1, 10, 10, 10, 10, 40);  // larger than the root: stays there
        ASSERT_EQ(tree->AddFeature(held), 0);
        if (locked) held->AddRef();
        std::vector<clsQuadrant*> made = Grow(*tree, 120);
        EXPECT_EQ(tree->GetPagedInCount(), 120);
        EXPECT_EQ(tree->GetMruTail(), made[0]);
        for (clsQuadrant* q : made) EXPECT_TRUE(q->IsPagedIn());
        made.push_back(made.back()->CreateChild(0));  // the 121st
        EXPECT_EQ(tree->GetPagedInCount(), 120);
        const std::size_t out = locked ? 1 : 0;
        for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i]->IsPagedIn(), i != out) << i;
        EXPECT_TRUE(StreamExists(made[out]->GetID()));
        if (locked) {
            // Neither paged out nor flushed; saving still writes it, and keeps it in memory.
            EXPECT_TRUE(made[0]->IsDirty());
            EXPECT_FALSE(made[0]->PageOut(QT_PAGEOUT_FLUSH));
            EXPECT_FALSE(made[0]->PageOut(QT_PAGEOUT_FREE));
            EXPECT_TRUE(made[0]->PageOut(QT_PAGEOUT_SAVE));
            EXPECT_TRUE(StreamExists(made[0]->GetID()));
            EXPECT_TRUE(made[0]->IsPagedIn());
            held->Release();
        }
    }
}

TEST_F(QuadtreeTest, SwappingSettingsAreReadAndHeldToTheirBounds) {
    struct Case {
        const char* body;
        std::int32_t min, max, dirty, limit;
    };
    const Case cases[] = {
        {"[Swapping]\nMinPagedIn=-4\nMaxPagedIn=-8\nMaxDirtyPages=0\nPageInQueryLimit=3\n", 4, 8, 1, 25},
        {"[Swapping]\nMinPagedIn=50\nMaxPagedIn=20\n", 50, 60, 5, 60},
    };
    for (const Case& c : cases) {
        const std::string path = SettingsFile(c.body);
        clsQuadtree made(path.c_str());
        EXPECT_EQ(made.GetMinPagedIn(), c.min);
        EXPECT_EQ(made.GetMaxPagedIn(), c.max);
        EXPECT_EQ(made.GetMaxDirtyPages(), c.dirty);
        EXPECT_EQ(made.GetPageInQueryLimit(), c.limit);
    }
}

TEST_F(QuadtreeTest, ACleanQuadrantWhoseStreamWentIsRewrittenByThePageOut) {
    ASSERT_EQ(tree->AddFeature(SizedLine(1, 1234567890, 42, 250, 100, 0)), 0);
    clsQuadrant* root = tree->GetRoot();
    ASSERT_TRUE(root->PageOut(QT_PAGEOUT_FREE));
    EXPECT_EQ(tree->FindFeature(1, TREE_AREA, nullptr, true), nullptr);  // in memory only
    EXPECT_FALSE(root->IsPagedIn());
    ASSERT_TRUE(root->PageIn());
    EXPECT_FALSE(root->IsDirty());
    ASSERT_TRUE(manager->DestroyStream(root->GetStreamName()));
    ASSERT_FALSE(StreamExists(root->GetID()));
    ASSERT_TRUE(root->PageOut(QT_PAGEOUT_FREE));
    EXPECT_TRUE(StreamExists(root->GetID()));
    EXPECT_NE(tree->FindFeature(1, TREE_AREA, nullptr, false), nullptr);
}

TEST_F(QuadtreeTest, ThePagingTraceNamesEachPageInWriteAndRelease) {
    ASSERT_EQ(tree->AddFeature(SizedLine(1, 1234567890, 42, 250, 100, 0)), 0);
    clsQuadrant* root = tree->GetRoot();
    const std::string id = std::to_string(root->GetID());
    const std::uint16_t previous = CoreTraceFlags;
    CoreTraceFlags |= TRACE_PAGING;
    ASSERT_TRUE(root->PageOut(QT_PAGEOUT_FREE));  // dirty: written, then freed
    ASSERT_TRUE(root->PageIn());
    ASSERT_TRUE(root->PageOut(QT_PAGEOUT_FREE));  // clean with its stream: freed only
    CoreTraceFlags = previous;
    const std::string head = "QueryType=CoreError;;;Level=0;Message=";
    EXPECT_EQ(debugTexts, (std::vector<std::string>{head + "Paging OUT quadrant #" + id,
                                                    head + "Paging IN quadrant #" + id,
                                                    head + "FREEING quadrant #" + id}));
}

// Reading the state again into the tree that holds it (a revert): the quadrants read are the
// ones the index leads to, not those they replace.
TEST_F(QuadtreeTest, AStateReadIntoItsOwnTreeIsFoundThroughTheIndex) {
    for (int i = 0; i < 4; ++i) ASSERT_EQ(tree->AddFeature(SizedLine(i + 1, 1e9 + i * 2.4e8 + 1e6, 1e6, 1e6, 1e6, -4)), 0);
    ASSERT_GT(tree->GetNumQuadrants(), 4);
    const Bytes state = SaveState();
    MemoryFile stream;
    stream.data.assign(state.begin(), state.end());
    std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&stream);
    ASSERT_TRUE(file);
    clsQuadrant* root = nullptr;
    ASSERT_TRUE(file->ReadQuadtree(&root, tree.get()));
    tree->SetRoot(root);
    EXPECT_EQ(tree->GetPagedInCount(), 0);
    for (std::int32_t id = 1; id <= 4; ++id) {
        clsDrawnObject* found = tree->FindFeature(id, TREE_AREA, nullptr, false);
        ASSERT_NE(found, nullptr) << id;
        EXPECT_EQ(tree->GetQuadrant(Indexed(id))->GetFeatures()->FindObject(id, TREE_AREA), found) << id;
    }
}

TEST_F(QuadtreeTest, TreeRecordsAreWrittenInPreOrderAndReadBackPagedOut) {
    // The empty tree is one byte 0.
    EXPECT_EQ(SaveState(), [] {
        Bytes b(TVX_HEADER, TVX_HEADER + 8);
        b.push_back(0);
        b.push_back(2);
        b.push_back(0);
        return b;
    }());

    clsPropertyList map;
    const std::int32_t sets[] = {7, 9};
    map.SetSize(2, sets);
    tree->SetPropertyMap(&map);
    ASSERT_TRUE(tree->CreateRoot(Rectangle(1e9, 0, 1e9, 1e9)));
    clsQuadrant* root = tree->GetRoot();
    // A write clears the marks; a clean quadrant keeps them for the record.
    ASSERT_TRUE(root->PageOut(QT_PAGEOUT_SAVE));
    root->GetPropertySummary().Set(7, &clsDrawnObject::DefaultProperty())->SetChanged(true);
    const Bytes state = SaveState();
    EXPECT_TRUE(StreamExists(root->GetID()));  // saved before its record

    MemoryFile rect;
    clsTvxFile::Create(&rect)->WriteRect(Rectangle(1e9, 0, 1e9, 1e9));
    Bytes expected(TVX_HEADER, TVX_HEADER + 8);
    expected.push_back(0);
    expected.push_back(2);
    expected.push_back(1);
    expected.insert(expected.end(), rect.data.begin() + TVX_HEADER_SIZE, rect.data.end());
    PutI32(expected, static_cast<std::uint32_t>(root->GetID()));
    PutI32(expected, 0);
    expected.push_back(2);
    expected.push_back(0);
    PutI32(expected, 7);
    expected.push_back(1);
    PutI32(expected, 9);
    expected.push_back(0);
    PutI32(expected, 0);
    for (int i = 0; i < 4; ++i) expected.push_back(0);
    EXPECT_EQ(state, expected);

    const std::int32_t id = root->GetID();
    Reload(state, nullptr, &map);
    clsQuadrant* read = tree->GetRoot();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetID(), id);
    EXPECT_FALSE(read->IsPagedIn());
    EXPECT_TRUE(read->IsFromState());
    EXPECT_GT(GetNextQuadrantID(), id);
    const clsPropertyEntry* seven = read->GetPropertySummary().EntryAt(0);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->id, 7);
    EXPECT_TRUE(seven->property.IsChanged());
    EXPECT_FALSE(read->GetPropertySummary().EntryAt(1)->property.IsChanged());
    EXPECT_TRUE(read->PageIn());
    EXPECT_FALSE(read->IsFromState());
    tree->SetPropertyMap(nullptr);
}

TEST_F(QuadtreeTest, MarkupFiltersAreNormalisedOnlyAtTheFirstPageInAfterTheStateWasRead) {
    const std::int32_t mixed = 5 | (31 << 5) | (7 << 10);
    clsPolyline* line = SizedLine(1, 1234567890, 42, 250, 100, 0);
    line->SetMarkupFilter(mixed);
    ASSERT_EQ(tree->AddFeature(line), 0);
    Reload(SaveState());
    clsDrawnObject* read = tree->FindFeature(1, TREE_AREA, nullptr, false);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetMarkupFilter(), 1 | (31 << 5) | (1 << 10));

    read->SetMarkupFilter(mixed);
    clsQuadrant* root = tree->GetRoot();
    root->SetDirty();
    ASSERT_TRUE(root->PageOut(QT_PAGEOUT_FREE));
    ASSERT_TRUE(root->PageIn());
    EXPECT_EQ(tree->FindFeature(1, TREE_AREA, nullptr, false)->GetMarkupFilter(), mixed);
}

TEST_F(QuadtreeTest, DamagedTreeRecordsAreRefused) {
    const std::vector<Bytes> bodies = {
        {1},                                            // cut after the presence byte
        [] {  // a negative quadrant ID
            Bytes b{1};
            for (int i = 0; i < 40; ++i) b.push_back(0);
            PutI32(b, 0xFFFFFFFF);
            PutI32(b, 0);
            b.push_back(0);
            b.push_back(0);
            PutI32(b, 0);
            return b;
        }(),
        [] {  // nesting deeper than any tree
            Bytes b;
            for (int depth = 0; depth < 1300; ++depth) {
                b.push_back(1);
                for (int i = 0; i < 40; ++i) b.push_back(0);
                PutI32(b, 1);
                PutI32(b, 0);
                b.push_back(0);
                b.push_back(0);
                PutI32(b, 0);
            }
            return b;
        }(),
    };
    for (const Bytes& body : bodies) {
        MemoryFile stream;
        stream.data.assign(TVX_HEADER, TVX_HEADER + 8);
        stream.data.push_back(0);
        stream.data.push_back(2);
        stream.data.insert(stream.data.end(), body.begin(), body.end());
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&stream);
        clsQuadrant* root = nullptr;
        EXPECT_FALSE(file->ReadQuadtree(&root, tree.get()));
        delete root;
    }
}

TEST_F(QuadtreeTest, AnUnreadableQuadrantIsRetriedAndAfterCancelNothingMoreIsReadOrWritten) {
    ASSERT_EQ(tree->AddFeature(SizedLine(1, 1234567890, 42, 250, 100, 0)), 0);
    clsQuadrant* root = tree->GetRoot();
    ASSERT_TRUE(root->PageOut(QT_PAGEOUT_FREE));
    const std::string path = StreamPath(root->GetID());
    const std::string good = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "garbage";

    // Retry reads again: mended meanwhile, the page-in goes through.
    boxes->answers = {platform::ui::IDRETRY};
    boxes->onRetryBox = [&] { std::ofstream(path, std::ios::binary | std::ios::trunc) << good; };
    ASSERT_TRUE(root->PageIn());
    EXPECT_EQ(boxes->retryBoxes, 1);
    EXPECT_TRUE(boxes->Saw("A SERIOUS ERROR HAS OCCURRED IN QUADRANT #"));
    EXPECT_TRUE(boxes->Saw("Pagein failed - unreadable quadrant\nDo you want to retry?"));
    EXPECT_NE(root->FindFeature(1, TREE_AREA), nullptr);

    // Cancel: the fatal box, and the tree refuses all paging from then on.
    ASSERT_TRUE(root->PageOut(QT_PAGEOUT_FREE));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "garbage";
    boxes->onRetryBox = nullptr;
    boxes->answers = {platform::ui::IDRETRY, platform::ui::IDCANCEL};
    boxes->texts.clear();
    EXPECT_FALSE(root->PageIn());
    EXPECT_EQ(boxes->retryBoxes, 3);
    EXPECT_TRUE(boxes->Saw("Cannot continue without potentially serious data loss."));
    EXPECT_TRUE(tree->IsHalted());
    EXPECT_FALSE(root->IsPagedIn());

    const std::size_t shown = boxes->texts.size();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
    EXPECT_FALSE(root->PageIn());
    std::unique_ptr<clsPolyline> refused(SizedLine(2, 1234567890, 42, 250, 100, 0));
    EXPECT_EQ(tree->AddFeature(refused.get()), -1);
    EXPECT_EQ(tree->FindFeature(1, TREE_AREA, nullptr, false), nullptr);
    EXPECT_EQ(boxes->retryBoxes, 3);
    MemoryFile state;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&state);
        EXPECT_FALSE(tree->SaveState(file.get()));
    }
    EXPECT_TRUE(boxes->Saw("State save failed - incomplete quadtree"));
    EXPECT_EQ(boxes->texts.size(), shown + 1);
}

TEST_F(QuadtreeTest, AFeatureItsQuadrantRefusesLeavesTheIndexAsItWas) {
    clsPolyline* first = SizedLine(1, 1234567890, 42, 250, 100, 0);
    ASSERT_EQ(tree->AddFeature(first), 0);
    const std::int32_t rootID = tree->GetRoot()->GetID();
    EXPECT_EQ(Indexed(1), rootID);

    // A second object under a held key.
    notices.clear();
    clsPolyline* twin = SizedLine(1, 1234567890, 42, 250, 100, 0);
    EXPECT_EQ(tree->AddFeature(twin), -1);
    EXPECT_EQ(tree->GetRoot()->GetFeatureCount(), 1);
    for (std::int32_t code : notices) EXPECT_NE(code, QTN_FEATURE_ADDED);
    delete twin;

    // A quadrant that cannot be paged in.
    ASSERT_TRUE(tree->GetRoot()->PageOut(QT_PAGEOUT_FREE));
    manager->DestroyStream(QuadrantStreamName(rootID));
    clsPolyline* refused = SizedLine(2, 1234567890, 4200, 250, 100, 0);
    EXPECT_EQ(tree->AddFeature(refused), -1);
    EXPECT_TRUE(boxes->Saw("Pagein failed - missing quadrant stream"));
    EXPECT_EQ(Indexed(2), FIDX_NONE);
    EXPECT_EQ(Indexed(1), rootID);
    delete refused;
}

TEST_F(QuadtreeTest, AMovedFeatureIsPlacedAnewAndAFailedPlacementLosesNothing) {
    ASSERT_EQ(tree->AddFeature(SizedLine(9, 1e9, 0, 10, 10, 0)), 0);  // root (1e9, 0, 1e9)
    clsPolyline* line = SizedLine(1, 1.01e9, 1e7, 1e6, 1e6, -3);
    ASSERT_EQ(tree->AddFeature(line), 0);
    clsQuadrant* from = tree->FindQuadrantFor(line, false);
    ASSERT_NE(from, tree->GetRoot());

    // Out of its quadrant and out of the root: the root grows, the feature moves.
    MoveLine(line, -3e9, 1e7, 1e6, 1e6);
    clsQuadrant* to = tree->FindQuadrantFor(line, false);
    ASSERT_NE(to, nullptr);
    EXPECT_NE(to, from);
    EXPECT_FALSE(from->GetFeatures()->ContainsKey(1, TREE_AREA));
    EXPECT_TRUE(to->GetFeatures()->ContainsKey(1, TREE_AREA));
    EXPECT_EQ(Indexed(1), to->GetID());
    Rectangle root;
    tree->GetBounds(&root);
    EXPECT_TRUE(root.Encloses(BoundsOf(line)));

    // Nowhere to go: it stays where it was, reported, still indexed and found.
    MoveLine(line, INFINITY, 0, 1, 1);
    EXPECT_TRUE(boxes->Saw("Failed to re-add 2:1 to quadtree"));
    EXPECT_TRUE(to->GetFeatures()->ContainsKey(1, TREE_AREA));
    EXPECT_EQ(Indexed(1), to->GetID());
    EXPECT_EQ(tree->FindFeature(1, TREE_AREA, nullptr, false), line);

    // A change of size moves it only when its proper quadrant changed.
    MoveLine(line, 1.01e9, 1e7, 1e6, 1e6);
    clsQuadrant* small = tree->FindQuadrantFor(line, false);
    line->SetCharSize(-3);
    line->Notify(NOTIFY_CHAR_SIZE_CHANGED, line);
    EXPECT_TRUE(small->GetFeatures()->ContainsKey(1, TREE_AREA));
    line->SetCharSize(2);
    line->Notify(NOTIFY_CHAR_SIZE_CHANGED, line);
    EXPECT_FALSE(small->GetFeatures()->ContainsKey(1, TREE_AREA));
    EXPECT_NE(tree->FindQuadrantFor(line, false), small);
    EXPECT_TRUE(tree->FindQuadrantFor(line, false)->GetFeatures()->ContainsKey(1, TREE_AREA));
}

TEST_F(QuadtreeTest, PruningAnEmptiedTreeKeepsOnlyTheRoot) {
    std::vector<clsPolyline*> lines;
    for (int i = 0; i < 4; ++i) {
        lines.push_back(SizedLine(i + 1, 1e9 + i * 2.4e8 + 1e6, 1e6, 1e6, 1e6, -4));
        ASSERT_EQ(tree->AddFeature(lines.back()), 0);
    }
    const std::int32_t count = tree->GetNumQuadrants();
    ASSERT_GT(count, 4);
    std::vector<std::int32_t> ids;
    for (clsQuadrant* q : AllQuadrants(*tree)) {
        ASSERT_TRUE(q->PageOut(QT_PAGEOUT_SAVE));
        ids.push_back(q->GetID());
    }
    for (clsPolyline* line : lines) {
        ASSERT_EQ(tree->RemoveFeature(line), 0);
        delete line;
    }
    EXPECT_EQ(tree->PruneEmpty(), count - 1);
    EXPECT_EQ(tree->GetNumQuadrants(), 1);
    for (std::int32_t id : ids) EXPECT_EQ(StreamExists(id), id == tree->GetRoot()->GetID()) << id;
}

TEST_F(QuadtreeTest, TheIteratorDefersPagedOutQuadrantsAfterItsMarker) {
    ASSERT_TRUE(tree->CreateRoot(Rectangle(0, 0, 1e9, 1e9)));
    std::vector<clsQuadrant*> made = Grow(*tree, 5);
    ASSERT_TRUE(made[1]->PageOut(QT_PAGEOUT_FREE));
    ASSERT_TRUE(made[3]->PageOut(QT_PAGEOUT_FREE));
    clsQuadrantIterator walk(tree.get(), QTI_DEFER_PAGED_OUT | QTI_MARKER, nullptr);
    EXPECT_EQ(tree->GetTrimSuspend(), 1);
    std::vector<std::int32_t> order;
    clsQuadrant* q = nullptr;
    for (std::int32_t step; (step = walk.Next(&q)) != -3;) order.push_back(step == 0 ? q->GetID() : -1);
    EXPECT_EQ(order, (std::vector<std::int32_t>{made[0]->GetID(), made[2]->GetID(), made[4]->GetID(), -1,
                                                made[3]->GetID(), made[1]->GetID()}));

    // Post-order names each quadrant's parent and slot; a rectangle off the root gives -1.
    clsQuadrantIterator post(tree.get(), QTI_POSTORDER, nullptr);
    ASSERT_EQ(post.Next(&q), 0);
    EXPECT_EQ(q, made[1]);
    clsQuadrant* parent = nullptr;
    std::int16_t slot = -1;
    ASSERT_EQ(post.GetParent(&parent, &slot), 0);
    EXPECT_EQ(parent, made[0]);
    EXPECT_EQ(slot, 0);
    const Rectangle away(5e9, 5e9, 1, 1);
    clsQuadrantIterator off(tree.get(), 0, &away);
    EXPECT_EQ(off.Next(&q), -1);
    clsQuadtree empty;
    clsQuadrantIterator none(&empty, 0, nullptr);
    EXPECT_EQ(none.Next(&q), -4);
}

// Records the surface calls as text.
class RecordingSurface : public clsGdiSurface {
public:
    void SetPen(std::int16_t style, std::int32_t width, std::uint32_t colour) override {
        calls.push_back("pen " + std::to_string(style) + " " + std::to_string(width) + " " + Hex(colour));
    }
    void DrawRectangle(const Rectangle& r) override {
        calls.push_back("rect " + Num(r.MinX()) + " " + Num(r.MinY()) + " " + Num(r.Width()) + " " + Num(r.Height()));
    }
    void SetFont(const SurfaceFontDescription& font) override {
        calls.push_back("font " + font.face + " " + std::to_string(font.height) + " " + Num(font.angle) + " " +
                        std::to_string(font.weight));
    }
    void SetTextAlignment(std::int32_t vertical, std::int32_t horizontal) override {
        calls.push_back("align " + std::to_string(vertical) + " " + std::to_string(horizontal));
    }
    void SetTextColour(std::uint32_t colour) override { calls.push_back("colour " + Hex(colour)); }
    void DrawText(clsDPoint*, const char* text, const clsDPoint& at, double spacing) override {
        calls.push_back("text " + Num(at.x) + " " + Num(at.y) + " " + Num(spacing) + " " + text);
    }
    static std::string Num(double v) { return std::to_string(static_cast<long long>(v)); }
    static std::string Hex(std::uint32_t v) {
        char b[16];
        std::snprintf(b, sizeof b, "%06x", v);
        return b;
    }
    std::vector<std::string> calls;
};

class CountingDrawQuery : public clsDrawQuery {
public:
    using clsDrawQuery::clsDrawQuery;
    bool Examine(clsDrawnObject*) override {
        ++examined;
        return false;
    }
    int examined = 0;
};

TEST_F(QuadtreeTest, TheOutlineDrawingMarksEachVisitedQuadrant) {
    ASSERT_TRUE(tree->CreateRoot(Rectangle(0, 0, 1e9, 1e9)));
    ASSERT_EQ(tree->AddFeature(SizedLine(1, 1e8, 5e8, 1e8, 1e8, 0)), 0);
    clsQuadrant* child = tree->GetRoot()->CreateChild(2);
    RecordingSurface surface;
    CountingDrawQuery query(&surface);
    query.SetRect(Rectangle(0, 0, 1e9, 1e9));
    const bool previous = SetQuadrantOutlineDebug(true);
    EXPECT_EQ(tree->QueryForDraw(&query, -1), 0);
    SetQuadrantOutlineDebug(previous);
    EXPECT_EQ(query.examined, 1);
    char rootID[16], childID[16];
    std::snprintf(rootID, sizeof rootID, "%lx", static_cast<unsigned long>(tree->GetRoot()->GetID()));
    std::snprintf(childID, sizeof childID, "%lx", static_cast<unsigned long>(child->GetID()));
    const std::vector<std::string> expected = {
        "pen 0 0 0000ff", "rect 5000000 5000000 990000000 990000000", "font Courier New 907 0 0", "align 1 1",
        "colour a8a8a8", std::string("text 500000000 500000000 0 ") + rootID,
        "pen 2 0 0000ff", "rect 505000000 505000000 490000000 490000000", "font Courier New 907 0 0", "align 1 1",
        "colour a8a8a8", std::string("text 750000000 750000000 0 ") + childID,
    };
    EXPECT_EQ(surface.calls, expected);

    // Without the switch, or for another kind of query, nothing is drawn.
    surface.calls.clear();
    EXPECT_EQ(tree->QueryForDraw(&query, -1), 0);
    clsQuery other;  // takes the first feature offered
    other.SetRect(Rectangle(0, 0, 1e9, 1e9));
    SetQuadrantOutlineDebug(true);
    EXPECT_EQ(tree->QueryForDraw(&other, -1), -1);
    SetQuadrantOutlineDebug(previous);
    EXPECT_TRUE(surface.calls.empty());
    query.Cancel();
    EXPECT_EQ(tree->QueryForDraw(&query, -1), QT_WALK_MARKER);
}

TEST_F(QuadtreeTest, TheOutlineDrawingOnARealSurface) {
    ASSERT_TRUE(tree->CreateRoot(Rectangle(0, 0, 1e9, 1e9)));
    ASSERT_EQ(tree->AddFeature(SizedLine(1, 1e8, 5e8, 1e8, 1e8, 0)), 0);
    tree->GetRoot()->CreateChild(2);
    gdi_testing::Canvas canvas(200, 200);
    clsGdiSurface surface(canvas->handle());
    surface.SetCoefficients(2e-7, 0, 0, -2e-7, 0, 200);  // the root fills the canvas, y up
    CountingDrawQuery query(&surface);
    query.SetRect(Rectangle(0, 0, 1e9, 1e9));
    const bool previous = SetQuadrantOutlineDebug(true);
    EXPECT_EQ(tree->QueryForDraw(&query, -1), 0);
    SetQuadrantOutlineDebug(previous);
    // The root's outline, inset by 5e6 (one pixel), in solid red; inside it untouched.
    for (const auto& [x, y] : {std::pair{100, 1}, std::pair{1, 100}, std::pair{199, 150}, std::pair{50, 199}})
        EXPECT_EQ(canvas->GetPixel(x, y), gdi_testing::kRed) << x << "," << y;
    EXPECT_EQ(canvas->GetPixel(50, 150), gdi_testing::kWhite);
    // The child's, dotted: some of its left edge red, some not.
    int red = 0;
    for (int y = 2; y < 98; ++y) red += canvas->GetPixel(101, y) == gdi_testing::kRed;
    EXPECT_GT(red, 10);
    EXPECT_LT(red, 90);
    // The IDs in grey about each quadrant's centre, nowhere else.
    const auto grey = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += canvas->GetPixel(x, y) == platform::gdi::RGB(0xA8, 0xA8, 0xA8);
        return n;
    };
    EXPECT_GT(grey(80, 80, 120, 104), 0);
    EXPECT_GT(grey(130, 30, 170, 54), 0);
    EXPECT_EQ(grey(0, 0, 200, 200), grey(80, 80, 120, 104) + grey(130, 30, 170, 54));
}

// Counts the visits of each feature ID in a std::map<std::int32_t, int>.
std::int32_t CountVisit(clsDrawnObject* feature, void* context) {
    ++(*static_cast<std::map<std::int32_t, int>*>(context))[feature->GetID()];
    return 0;
}

// Random adds, moves, removals and finds against a plain model, across page-outs, saves and
// reloads, with a small paging budget so that quadrants come and go all the time.
TEST_F(QuadtreeTest, RandomEditsAgreeWithAPlainModelAcrossPagingSavesAndReloads) {
    const std::string settings = SettingsFile("[Swapping]\nMinPagedIn=3\nMaxPagedIn=6\nMaxDirtyPages=2\n");
    tree = NewTree(settings.c_str());
    clsFeatureIndex::SetBatchArea(TREE_AREA, tree.get());
    std::mt19937 random(1234);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    std::map<std::int32_t, Rectangle> model;
    std::int32_t nextID = 1;
    auto place = [&](double* x, double* y, double* w) {
        *x = uniform(0, 8e9);
        *y = uniform(0, 8e9);
        *w = uniform(1e3, 2e8);
    };
    auto pick = [&]() {
        auto it = model.begin();
        std::advance(it, std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(random));
        return it->first;
    };
    auto check = [&](std::int32_t id) {
        clsDrawnObject* found = tree->FindFeature(id, TREE_AREA, nullptr, false);
        ASSERT_NE(found, nullptr) << id;
        EXPECT_TRUE(SameRect(BoundsOf(found), model[id])) << id;
    };
    std::int32_t maxPagedIn = 0;
    for (int step = 0; step < 10000; ++step) {
        const int op = model.size() < 20 ? 0 : std::uniform_int_distribution<int>(0, 9)(random);
        double x, y, w;
        if (op <= 3) {
            place(&x, &y, &w);
            clsPolyline* line = SizedLine(nextID, x, y, w, w / 2, -4);
            ASSERT_EQ(tree->AddFeature(line), 0);
            model[nextID++] = BoundsOf(line);
        } else if (op <= 5) {
            const std::int32_t id = pick();
            clsDrawnObject* found = tree->FindFeature(id, TREE_AREA, nullptr, false);
            ASSERT_NE(found, nullptr);
            place(&x, &y, &w);
            MoveLine(found, x, y, w, w / 2);
            model[id] = BoundsOf(found);
        } else if (op <= 7) {
            const std::int32_t id = pick();
            clsDrawnObject* found = tree->FindFeature(id, TREE_AREA, nullptr, false);
            ASSERT_NE(found, nullptr);
            ASSERT_EQ(tree->RemoveFeature(found), 0);
            delete found;
            model.erase(id);
            EXPECT_EQ(tree->FindFeature(id, TREE_AREA, nullptr, false), nullptr);
        } else {
            check(pick());
        }
        maxPagedIn = std::max(maxPagedIn, tree->GetPagedInCount());
        if (step % 2500 == 2499) {
            clsFeatureIndex::SetBatchArea(FIDX_NONE, tree.get());
            Reload(SaveState(), settings.c_str());
            clsFeatureIndex::SetBatchArea(TREE_AREA, tree.get());
        }
    }
    EXPECT_LE(maxPagedIn, 7);
    for (const auto& entry : model) check(entry.first);
    std::map<std::int32_t, int> seen;
    tree->ForEachFeature(&CountVisit, &seen, nullptr, -1);
    EXPECT_EQ(seen.size(), model.size());
    for (const auto& entry : seen) EXPECT_EQ(entry.second, 1);

    // A walk over a window meets every feature whose bounds meet it.
    int met = 0;
    for (int window = 0; window < 20; ++window) {
        double x, y, w;
        place(&x, &y, &w);
        const Rectangle rect(x, y, w * 5, w * 5);
        seen.clear();
        tree->ForEachFeature(&CountVisit, &seen, &rect, -1);
        for (const auto& [id, bounds] : model) {
            if (!bounds.Touches(rect)) continue;
            ++met;
            EXPECT_EQ(seen.count(id), 1u) << id;
        }
    }
    EXPECT_GT(met, 0);
    clsFeatureIndex::SetBatchArea(FIDX_NONE, tree.get());
}

// A window walk hands on exactly the features whose bounds meet the window (touching
// counts), each once, whether their quadrants are in memory, paged out, or read from the
// state and never paged in, and after moves and removals.
TEST_F(QuadtreeTest, WindowWalksAnswerExactlyTheFeaturesMeetingTheWindow) {
    const std::string settings = SettingsFile("[Swapping]\nMinPagedIn=2\nMaxPagedIn=4\nMaxDirtyPages=1\n");
    tree = NewTree(settings.c_str());
    clsFeatureIndex::SetBatchArea(TREE_AREA, tree.get());
    std::mt19937 random(99);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto randomBox = [&](double* x, double* y, double* w, double* h) {
        *x = std::round(uniform(0, 4e9) / 1e6) * 1e6;
        *y = std::round(uniform(0, 4e9) / 1e6) * 1e6;
        *w = std::round(uniform(0, 3e8) / 1e6) * 1e6;
        *h = std::round(uniform(0, 3e8) / 1e6) * 1e6;
    };
    std::map<std::int32_t, Rectangle> model;
    std::vector<std::int32_t> moved;
    for (std::int32_t id = 1; id <= 400; ++id) {
        double x, y, w, h;
        randomBox(&x, &y, &w, &h);
        clsPolyline* line = SizedLine(id, x, y, w, h, -4);
        ASSERT_EQ(tree->AddFeature(line), 0);
        model[id] = BoundsOf(line);
    }
    auto checkWindows = [&](const char* phase) {
        std::vector<Rectangle> windows;
        for (int i = 0; i < 40; ++i) {
            double x, y, w, h;
            randomBox(&x, &y, &w, &h);
            windows.emplace_back(x, y, w * 2, i % 8 == 0 ? 0.0 : h * 2);
        }
        // Windows whose edges lie on features' edges, the moved ones' among them.
        std::vector<std::int32_t> edged = moved;
        edged.push_back(model.begin()->first);
        for (const std::int32_t id : edged) {
            if (!model.count(id)) continue;
            const Rectangle& some = model[id];
            windows.emplace_back(some.MaxX(), some.MaxY(), 1e8, 1e8);
            windows.emplace_back(some.MinX() - 1e8, some.MinY() - 1e8, 1e8, 1e8);
        }
        for (const Rectangle& window : windows) {
            std::map<std::int32_t, int> seen;
            EXPECT_EQ(tree->ForEachFeature(&CountVisit, &seen, &window, -1), 0);
            std::map<std::int32_t, int> due;
            for (const auto& [id, bounds] : model)
                if (bounds.Touches(window)) due[id] = 1;
            EXPECT_EQ(seen, due) << phase;
        }
    };
    checkWindows("in memory");
    while (tree->Trim()) {
    }
    EXPECT_LE(tree->GetPagedInCount(), 4);
    checkWindows("paged out and in");
    for (int i = 0; i < 60; ++i) {
        auto it = model.begin();
        std::advance(it, std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(random));
        clsDrawnObject* found = tree->FindFeature(it->first, TREE_AREA, nullptr, false);
        ASSERT_NE(found, nullptr);
        double x, y, w, h;
        randomBox(&x, &y, &w, &h);
        // Half the moves stay within a few units, inside the same quadrant.
        if (i % 2 == 0) x = it->second.MinX() + 3e6, y = it->second.MinY(), w = it->second.Width(), h = it->second.Height();
        MoveLine(found, x, y, w, h);
        it->second = BoundsOf(found);
        if (i % 2 == 0 && moved.size() < 8) moved.push_back(it->first);
    }
    checkWindows("after moves");
    for (int i = 0; i < 60; ++i) {
        auto it = model.begin();
        std::advance(it, std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(random));
        clsDrawnObject* found = tree->FindFeature(it->first, TREE_AREA, nullptr, false);
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(tree->RemoveFeature(found), 0);
        delete found;
        model.erase(it);
    }
    checkWindows("after removals");
    clsFeatureIndex::SetBatchArea(FIDX_NONE, tree.get());
    Reload(SaveState(), settings.c_str());
    clsFeatureIndex::SetBatchArea(TREE_AREA, tree.get());
    checkWindows("read from the state");
    checkWindows("paged in since");
    clsFeatureIndex::SetBatchArea(FIDX_NONE, tree.get());
}

// Records what a quadtree run offers it, in order; answers the candidate window it is given
// and stops at one ID; may remove a feature from the tree at its first offer.
class OfferRecorder : public clsQuery {
public:
    std::int32_t offer = CANDIDATES_ALL;
    std::int32_t stopAt = 0;
    std::function<void()> atFirst;
    std::vector<clsDrawnObject*> offered;
    std::int32_t GetCandidateWindow(Rectangle* window) const override {
        if (window) *window = GetRect();
        return offer;
    }
    bool Examine(clsDrawnObject* object) override {
        offered.push_back(object);
        if (offered.size() == 1 && atFirst) atFirst();
        return object && object->GetID() == stopAt;
    }
};

// A run with a candidate window offers, in the order of a run without one, exactly the
// features whose bounds meet the window (touching counts) and every symbol besides (its
// bounds follow its shape, which changes without a notice of the symbol's), under either
// window answer: over quadrants of a few features and of thousands, after edits, when a
// feature leaves during the run, and when one stops it.
TEST_F(QuadtreeTest, QueriesWithACandidateWindowAreOfferedWhatMeetsItInTheUsualOrder) {
    // Every quadrant stays in memory, so that runs walk the quadrants in one order.
    const std::string settings = SettingsFile("[Swapping]\nMinPagedIn=5000\nMaxPagedIn=10000\n");
    tree = NewTree(settings.c_str());
    std::mt19937 random(7);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    std::vector<clsDrawnObject*> features;
    // Character size 0: the smallest quadrant is 1e9 across, so the 2e9 square's four cells
    // and the root hold thousands; size -6 lines sit in quadrants of a few.
    for (std::int32_t id = 1; id <= 3000; ++id) {
        const double x = std::round(uniform(0, 2e9 - 2e7) / 1e4) * 1e4, y = std::round(uniform(0, 2e9 - 2e7) / 1e4) * 1e4;
        clsDrawnObject* feature = nullptr;
        if (id % 97 == 0) {
            auto* symbol = new clsSymbol(id, clsDPoint(x, y));
            symbol->SetAreaID(TREE_AREA);
            feature = symbol;
        } else {
            feature = SizedLine(id, x, y, uniform(0, 2e7), uniform(0, 2e7), id % 5 == 0 ? -6 : 0);
        }
        ASSERT_EQ(tree->AddFeature(feature), 0);
        features.push_back(feature);
    }
    auto run = [&](OfferRecorder& query, const Rectangle& window) {
        query.SetRect(window);
        return tree->QueryForDraw(&query, -1);
    };
    auto check = [&](const char* phase) {
        std::vector<Rectangle> windows;
        for (int i = 0; i < 30; ++i) windows.emplace_back(uniform(-1e7, 2e9), uniform(-1e7, 2e9), uniform(0, 5e7), uniform(0, 5e7));
        // Edges on a feature's edges, and a point.
        const Rectangle some = BoundsOf(features[10]);
        windows.emplace_back(some.MaxX(), some.MaxY(), 1e7, 1e7);
        windows.emplace_back(some.MinX() - 1e7, some.MinY() - 1e7, 1e7, 1e7);
        windows.emplace_back(some.MinX(), some.MinY(), 0, 0);
        for (const Rectangle& window : windows) {
            OfferRecorder all, meeting, symbols;
            meeting.offer = CANDIDATES_MEETING;
            symbols.offer = CANDIDATES_MEETING_AND_SYMBOLS;
            EXPECT_EQ(run(all, window), 0);
            EXPECT_EQ(run(meeting, window), 0);
            EXPECT_EQ(run(symbols, window), 0);
            std::vector<clsDrawnObject*> due;
            for (clsDrawnObject* object : all.offered)
                if (BoundsOf(object).Touches(window) || object->IsKindOf(CLASSID_SYMBOL)) due.push_back(object);
            EXPECT_EQ(meeting.offered, due) << phase;
            EXPECT_EQ(symbols.offered, due) << phase;
        }
    };
    check("made");
    for (int i = 0; i < 40; ++i) {
        clsDrawnObject* feature = features[static_cast<std::size_t>(i * 71)];
        if (feature->IsKindOf(CLASSID_SYMBOL)) continue;
        MoveLine(feature, uniform(0, 1.9e9), uniform(0, 1.9e9), 1e7, 1e7);
    }
    check("after moves");

    // A feature leaving at the first offer: the rest of its quadrant is read from the list.
    const Rectangle everything(0, 0, 2e9, 2e9);
    OfferRecorder all;
    EXPECT_EQ(run(all, everything), 0);
    ASSERT_GT(all.offered.size(), 100u);
    clsDrawnObject* leaving = all.offered[1];
    OfferRecorder meeting;
    meeting.offer = CANDIDATES_MEETING;
    meeting.atFirst = [&] { ASSERT_EQ(tree->RemoveFeature(leaving), 0); };
    EXPECT_EQ(run(meeting, everything), 0);
    std::vector<clsDrawnObject*> due = all.offered;
    due.erase(due.begin() + 1);
    EXPECT_EQ(meeting.offered, due);
    delete leaving;

    // Stopped by the offer of one feature: nothing after it.
    OfferRecorder stopped;
    stopped.offer = CANDIDATES_MEETING;
    stopped.stopAt = due[20]->GetID();
    EXPECT_EQ(run(stopped, everything), -1);
    EXPECT_EQ(stopped.offered, std::vector<clsDrawnObject*>(due.begin(), due.begin() + 21));
}

// A quadrant paged out keeps the extent of its features: a window that meets its cell but
// none of its features does not read it again.
TEST_F(QuadtreeTest, AWindowMissingEveryFeatureOfAPagedOutQuadrantDoesNotReadIt) {
    tree->CreateRoot(Rectangle(0, 0, 1e9, 1e9));
    // Across the middle: held by the root.
    ASSERT_EQ(tree->AddFeature(SizedLine(1, 1e8, 1e8, 5e8, 5e8, 0)), 0);
    clsQuadrant* root = tree->GetRoot();
    ASSERT_EQ(root->GetFeatureCount(), 1);
    ASSERT_TRUE(root->PageOut(QT_PAGEOUT_FREE));
    ASSERT_FALSE(root->IsPagedIn());
    std::map<std::int32_t, int> seen;
    const Rectangle missing(8e8, 1e8, 1e8, 1e8);
    EXPECT_EQ(tree->ForEachFeature(&CountVisit, &seen, &missing, -1), 0);
    EXPECT_FALSE(root->IsPagedIn());
    EXPECT_TRUE(seen.empty());
    const Rectangle touching(6e8, 6e8, 1e8, 1e8);
    EXPECT_EQ(tree->ForEachFeature(&CountVisit, &seen, &touching, -1), 0);
    EXPECT_TRUE(root->IsPagedIn());
    EXPECT_EQ(seen, (std::map<std::int32_t, int>{{1, 1}}));

    // Within the extent, windows over the cells no feature meets do not read it either; a
    // window that touches a feature's corner does.
    ASSERT_EQ(tree->AddFeature(SizedLine(2, 4e8, 8e8, 5e8, 1e8, 0)), 0);
    struct Case {
        Rectangle window;
        bool read;
        std::map<std::int32_t, int> due;
    };
    const Case cases[] = {
        {Rectangle(1e8, 7e8, 1e8, 0.5e8), false, {}},
        {Rectangle(7e8, 2e8, 1e8, 3e8), false, {}},
        {Rectangle(1e8, 7e8, 2.9e8, 0.9e8), false, {}},
        {Rectangle(3e8, 7e8, 1e8, 1e8), true, {{2, 1}}},
        {Rectangle(0, 0, 1e8, 1e8), true, {{1, 1}}},
        {Rectangle(1e8, 1e8, 8e8, 8e8), true, {{1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        if (root->IsPagedIn()) {
            ASSERT_TRUE(root->PageOut(QT_PAGEOUT_FREE));
        }
        seen.clear();
        EXPECT_EQ(tree->ForEachFeature(&CountVisit, &seen, &c.window, -1), 0);
        EXPECT_EQ(root->IsPagedIn(), c.read) << c.window.MinX() << "," << c.window.MinY();
        EXPECT_EQ(seen, c.due) << c.window.MinX() << "," << c.window.MinY();
    }
}

// Over a paged document, a window walk that reads stored bounds first gives the features,
// in the order, that reading every quadrant whole gives, and leaves the stored bytes as they
// were; quadrants whose features all miss are not paged in, the ones holding a symbol are.
TEST_F(QuadtreeTest, WindowWalksOverPagedQuadrantsAgreeWithReadingThemWhole) {
    const std::string settings = SettingsFile("[Swapping]\nMinPagedIn=5000\nMaxPagedIn=10000\n");
    tree = NewTree(settings.c_str());
    clsFeatureIndex::SetBatchArea(TREE_AREA, tree.get());
    std::mt19937 random(126);
    auto uniform = [&](double lo, double hi) { return std::round(std::uniform_real_distribution<double>(lo, hi)(random)); };
    for (std::int32_t id = 1; id <= 600; ++id) {
        const double x = uniform(0, 4e9), y = uniform(0, 4e9);
        if (id % 50 == 0) {
            auto* symbol = new clsSymbol(id, clsDPoint(x, y));
            symbol->SetAreaID(TREE_AREA);
            ASSERT_EQ(tree->AddFeature(symbol), 0);
            continue;
        }
        ASSERT_EQ(tree->AddFeature(SizedLine(id, x, y, uniform(0, 1e8), uniform(0, 1e8), -4)), 0);
    }
    const std::vector<clsQuadrant*> quadrants = AllQuadrants(*tree);
    ASSERT_GT(quadrants.size(), 20u);
    auto pageOutAll = [&] {
        for (clsQuadrant* q : quadrants) {
            if (q->IsPagedIn()) {
                ASSERT_TRUE(q->PageOut(QT_PAGEOUT_FREE)) << q->GetID();
            }
        }
    };
    auto storedBytes = [&] {
        std::map<std::int32_t, std::string> bytes;
        for (clsQuadrant* q : quadrants) {
            std::ifstream in(StreamPath(q->GetID()), std::ios::binary);
            bytes[q->GetID()].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return bytes;
    };
    std::vector<clsDrawnObject*> whole;
    auto record = [](clsDrawnObject* feature, void* context) {
        static_cast<std::vector<clsDrawnObject*>*>(context)->push_back(feature);
        return std::int32_t{0};
    };
    pageOutAll();
    const std::map<std::int32_t, std::string> before = storedBytes();
    // Every quadrant read whole, in the order of a walk that finds them all paged out.
    std::vector<std::pair<std::int32_t, Rectangle>> all;
    ASSERT_EQ(tree->ForEachFeature(record, &whole, nullptr, -1), 0);
    for (clsDrawnObject* feature : whole) all.emplace_back(feature->GetID(), BoundsOf(feature));
    ASSERT_EQ(all.size(), 600u);
    std::vector<Rectangle> windows;
    for (int i = 0; i < 60; ++i)
        windows.emplace_back(uniform(-1e8, 4e9), uniform(-1e8, 4e9), uniform(0, 4e8), i % 10 == 0 ? 0.0 : uniform(0, 4e8));
    // Edges on a line's edges.
    windows.emplace_back(all[3].second.MaxX(), all[3].second.MaxY(), 1e8, 1e8);
    windows.emplace_back(all[3].second.MinX() - 1e8, all[3].second.MinY() - 1e8, 1e8, 1e8);
    // A lending walk's features live only while it is in their quadrant: the IDs are taken
    // as they come.
    auto recordID = [](clsDrawnObject* feature, void* context) {
        static_cast<std::vector<std::int32_t>*>(context)->push_back(feature->GetID());
        return std::int32_t{0};
    };
    enum class Mode { pagedOut, asLeft, lending };
    std::size_t passedOver = 0;
    for (const Mode mode : {Mode::pagedOut, Mode::asLeft, Mode::lending}) {
        const bool outFirst = mode != Mode::asLeft;
        for (const Rectangle& window : windows) {
            if (outFirst) pageOutAll();
            std::vector<std::int32_t> got, due;
            if (mode == Mode::lending) {
                const auto flags = static_cast<std::int16_t>(QTI_DEFER_PAGED_OUT | QTW_LEND);
                ASSERT_EQ(tree->ForEachFeature(recordID, &got, &window, flags), 0);
            } else {
                std::vector<clsDrawnObject*> walked;
                ASSERT_EQ(tree->ForEachFeature(record, &walked, &window, -1), 0);
                for (clsDrawnObject* feature : walked) got.push_back(feature->GetID());
            }
            for (const auto& [id, bounds] : all)
                if (bounds.Touches(window)) due.push_back(id);
            if (!outFirst) {
                // Quadrants already in come first: the same features, in another order.
                std::sort(got.begin(), got.end());
                std::sort(due.begin(), due.end());
            }
            EXPECT_EQ(got, due) << static_cast<int>(mode);
            if (outFirst)
                for (clsQuadrant* q : quadrants) {
                    bool symbol = false, meets = false;
                    if (q->IsPagedIn())
                        for (std::int32_t i = 0; i < q->GetFeatureCount(); ++i) {
                            clsDrawnObject* feature = nullptr;
                            q->GetFeatures()->GetAt(i, &feature);
                            symbol = symbol || feature->IsKindOf(CLASSID_SYMBOL);
                            meets = meets || BoundsOf(feature).Touches(window);
                        }
                    // Paged in only to offer a feature (never when lending), or for a record
                    // without stored bounds.
                    if (q->IsPagedIn()) {
                        EXPECT_TRUE(symbol || (meets && mode == Mode::pagedOut)) << q->GetID();
                    }
                    passedOver += q->IsPagedIn() ? 0 : 1;
                }
        }
    }
    EXPECT_GT(passedOver, 0u);
    pageOutAll();
    EXPECT_EQ(storedBytes(), before);
    clsFeatureIndex::SetBatchArea(FIDX_NONE, tree.get());
}

// A lending walk over a paged-out quadrant builds only the features that meet; one its
// callback keeps, changes or finds again through the tree makes the quadrant page in with
// that very object, and the walk goes on with the rest in order.
TEST_F(QuadtreeTest, ALendingWalkPagesInWithTheFeatureItsCallbackKeepsOrChanges) {
    tree->CreateRoot(Rectangle(0, 0, 1e9, 1e9));
    // Character size 0: all three in the root. The lines with ids 1 and 3 meet the window, 2 does not.
    ASSERT_EQ(tree->AddFeature(SizedLine(1, 1e8, 1e8, 1e8, 1e8, 0)), 0);
    ASSERT_EQ(tree->AddFeature(SizedLine(2, 7e8, 7e8, 1e8, 1e8, 0)), 0);
    ASSERT_EQ(tree->AddFeature(SizedLine(3, 2e8, 1e8, 1e8, 1e8, 0)), 0);
    clsQuadrant* root = tree->GetRoot();
    const Rectangle window(0, 0, 4e8, 4e8);
    const auto flags = static_cast<std::int16_t>(QTI_DEFER_PAGED_OUT | QTW_LEND);
    struct Walk {
        std::function<void(clsDrawnObject*)> act;
        std::vector<std::pair<std::int32_t, clsDrawnObject*>> offered;
    };
    auto visit = [](clsDrawnObject* feature, void* context) {
        auto* walk = static_cast<Walk*>(context);
        walk->offered.emplace_back(feature->GetID(), feature);
        if (walk->act) walk->act(feature);
        return std::int32_t{0};
    };
    clsDrawnObject* kept = nullptr;
    struct Case {
        const char* what;
        std::function<void(clsDrawnObject*)> act;
        bool pagedIn;
        bool dirty;
    };
    const Case cases[] = {
        {"keeps nothing", nullptr, false, false},
        {"keeps a reference", [&](clsDrawnObject* f) { if (f->GetID() == 1) (kept = f)->AddRef(); }, true, false},
        {"moves it", [](clsDrawnObject* f) { if (f->GetID() == 1) MoveLine(f, 1.5e8, 1e8, 1e8, 1e8); }, true, true},
        {"finds it again", [&](clsDrawnObject* f) {
             if (f->GetID() == 1) kept = tree->FindFeature(1, TREE_AREA, nullptr, false);
         }, true, false},
        {"walks it again", [&](clsDrawnObject* f) {
             if (f->GetID() != 1) return;
             std::map<std::int32_t, int> inner;
             EXPECT_EQ(tree->ForEachFeature(&CountVisit, &inner, &window, flags), 0);
             EXPECT_EQ(inner, (std::map<std::int32_t, int>{{1, 1}, {3, 1}}));
             kept = root->GetFeatures() ? root->GetFeatures()->FindObject(1, TREE_AREA) : nullptr;
         }, true, false},
    };
    for (const Case& c : cases) {
        if (root->IsPagedIn()) {
            ASSERT_TRUE(root->PageOut(QT_PAGEOUT_FREE)) << c.what;
        }
        kept = nullptr;
        Walk walk{c.act, {}};
        ASSERT_EQ(tree->ForEachFeature(visit, &walk, &window, flags), 0) << c.what;
        ASSERT_EQ(walk.offered.size(), 2u) << c.what;
        EXPECT_EQ(walk.offered[0].first, 1) << c.what;
        EXPECT_EQ(walk.offered[1].first, 3) << c.what;
        EXPECT_EQ(root->IsPagedIn(), c.pagedIn) << c.what;
        if (!root->IsPagedIn()) continue;
        EXPECT_EQ(root->IsDirty(), c.dirty) << c.what;
        EXPECT_EQ(root->GetFeatureCount(), 3) << c.what;
        // What was handed on is what the quadrant holds.
        EXPECT_EQ(root->GetFeatures()->FindObject(1, TREE_AREA), walk.offered[0].second) << c.what;
        EXPECT_EQ(root->GetFeatures()->FindObject(3, TREE_AREA), walk.offered[1].second) << c.what;
        if (kept) {
            EXPECT_EQ(kept, walk.offered[0].second) << c.what;
        }
        if (c.act && kept && kept->GetRefCount() >= 2) {
            EXPECT_EQ(root->GetNumLocked(), 1) << c.what;
            kept->Release();
        }
        EXPECT_EQ(root->GetNumLocked(), 0) << c.what;
    }
    // The move was written and reads back.
    ASSERT_TRUE(root->PageOut(QT_PAGEOUT_FREE));
    ASSERT_TRUE(root->PageIn());
    EXPECT_EQ(BoundsOf(root->GetFeatures()->FindObject(1, TREE_AREA)).MinX(), 1.5e8);
}

// A world data source over a plain list: it records the rectangles and modes asked for and
// hands on the features whose bounds meet the rectangle.
class ListWorld : public dstest::TestDataset {
public:
    std::int32_t ForEachFeature(DatasetFeatureFunc callback, void* context, const Rectangle& region,
                                std::int16_t mode) override {
        asked.push_back(region);
        modes.push_back(mode);
        for (clsDrawnObject* feature : features)
            if (BoundsOf(feature).Touches(region))
                if (const std::int32_t result = callback(feature, context)) return result;
        return 0;
    }
    clsArea* GetArea(std::int32_t areaID) override {
        auto it = held.find(areaID);
        return it == held.end() ? nullptr : it->second;
    }
    std::vector<clsDrawnObject*> features;
    std::map<std::int32_t, clsArea*> held;
    std::vector<Rectangle> asked;
    std::vector<std::int16_t> modes;
};

struct Visits {
    std::vector<std::int32_t> ids;
    std::int32_t stopAt = 0;  // the ID whose visit answers 7
    static std::int32_t Visit(clsDrawnObject* feature, void* context) {
        auto* self = static_cast<Visits*>(context);
        self->ids.push_back(feature->GetID());
        return feature->GetID() == self->stopAt ? 7 : 0;
    }
};

TEST(FeatureScope, VisitsTheListOrTheAreaOrTheDocumentExtent) {
    clsCoreDoc doc;
    auto* world = new ListWorld;
    doc.SetWorldDataSource(std::unique_ptr<clsDataset, clsDatasetDeleter>(world));
    std::vector<std::unique_ptr<clsPolyline>> lines;
    auto add = [&](std::int32_t id, std::int32_t area, double x) {
        lines.emplace_back(SizedLine(id, x, 0, 10, 10, 0));
        lines.back()->SetAreaID(area);
        world->features.push_back(lines.back().get());
    };
    add(1, 2, 0);
    add(2, 3, 1e5);
    add(3, 2, 2e5);
    add(4, 2, 5e6);  // outside area 1's sheet
    auto* sheet = new clsArea("sheet.dat", 1, false);
    sheet->SetSheetBounds(Rectangle(0, 0, 1e6, 1e6));
    auto* two = new clsArea("two.dat", 2, false);
    two->SetFeatureBounds(Rectangle(0, 0, 3e5, 3e5));
    world->held = {{1, sheet}, {2, two}};

    clsFeatureList list;
    list.Add(lines[2].get());
    list.Add(lines[1].get());

    struct Case {
        const char* name;
        std::int32_t area;
        bool withList;
        std::int32_t stopAt;
        std::vector<std::int32_t> visited;
        std::int32_t result;
        bool asksWorld;
        Rectangle region;
    };
    const Case cases[] = {
        {"the list, in its order, asking no one", UNASSIGNED_AREA_ID, true, 0, {3, 2}, 0, false, Rectangle()},
        {"the list stops at the first non-zero answer", 2, true, 3, {3}, 7, false, Rectangle()},
        {"the document: within area 1's sheet", UNASSIGNED_AREA_ID, false, 0, {1, 2, 3}, 0, true,
         Rectangle(0, 0, 1e6, 1e6)},
        {"an area: its feature bounds, its features only", 2, false, 0, {1, 3}, 0, true, Rectangle(0, 0, 3e5, 3e5)},
        {"an area stops at the first non-zero answer", 2, false, 1, {1}, 7, true, Rectangle(0, 0, 3e5, 3e5)},
        {"an area the world does not hold", 9, false, 0, {}, 0, false, Rectangle()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->asked.clear();
        world->modes.clear();
        Visits visits;
        visits.stopAt = c.stopAt;
        clsFeatureScope scope(&doc, c.area, c.withList ? &list : nullptr);
        EXPECT_EQ(scope.ForEach(&Visits::Visit, &visits), c.result);
        EXPECT_EQ(visits.ids, c.visited);
        ASSERT_EQ(world->asked.size(), c.asksWorld ? 1u : 0u);
        if (c.asksWorld) {
            EXPECT_TRUE(SameRect(world->asked[0], c.region));
            EXPECT_EQ(world->modes[0], -1);
        }
    }

    // Without area 1 the document's extent is the all-zero rectangle; without a world or a
    // document nothing is visited.
    world->held.erase(1);
    Visits visits;
    EXPECT_EQ(clsFeatureScope(&doc, UNASSIGNED_AREA_ID).ForEach(&Visits::Visit, &visits), 0);
    ASSERT_EQ(world->asked.size(), 1u);
    EXPECT_TRUE(SameRect(world->asked[0], Rectangle(0, 0, 0, 0)));
    EXPECT_EQ(visits.ids, std::vector<std::int32_t>{1});
    EXPECT_EQ(clsFeatureScope(nullptr, UNASSIGNED_AREA_ID).ForEach(&Visits::Visit, &visits), 0);
    doc.SetWorldDataSource(nullptr);
    EXPECT_EQ(clsFeatureScope(&doc, 2).ForEach(&Visits::Visit, &visits), 0);
    EXPECT_EQ(visits.ids, std::vector<std::int32_t>{1});
    list.RemoveAll();
    sheet->Release();
    two->Release();
}

}  // namespace
