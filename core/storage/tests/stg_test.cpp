/*
 * Drives the storage interface, through clsQdfFile for the most part, over name matching, copying,
 * moving, destroying, progress and the closing notice. The copy tests share one pattern: Build
 * lays a known tree into a file of the test home, one or more calls act on it, and Snapshot turns
 * both sides back into maps to compare. Progress takes two passes of the same CopyStorage call,
 * one that counts bytes and one that copies, with NextStage between them. Handlers get their
 * target as a context pointer, so that target has to outlive the object that notifies it.
 */
#include "core/storage/STG.h"

#include <gtest/gtest.h>

#include "core/storage/tests/storage_testing.h"

using namespace stgtest;
using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// The context is the vector given to AddHandler, and the percentage arrives as a 16-bit integer
// behind data. Notices with another code are passed over, since their data may be of another type.
void RecordPercent(std::int32_t code, void* data, void*, void* context, bool*) {
    if (code == STG_PROGRESS_NOTICE) static_cast<std::vector<int>*>(context)->push_back(*static_cast<std::int16_t*>(data));
}

// The streams add up to 1000 + 30000 + 5000 = 36000 bytes, the total that TwoPassProgress expects.
// "b" is long enough to be copied in more than one block, and "S/T/" shows whether an empty,
// nested storage survives.
const Tree kSource = {{"a", Pattern(1000, 1)}, {"b", Pattern(30000, 2)}, {"S/", ""}, {"S/x", Pattern(5000, 3)},
                      {"S/T/", ""}};

}  // namespace

TEST(Storage, NamesMatchAndWildcard) {
    clsQdfFile storage;  // any storage: the rules are the interface's
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // Null, empty and "*" match every name. Anything else is compared as a whole name without
    // regard to case, so "Quad*" is no prefix pattern and "?" stands for itself.
    const Case cases[] = {
        {nullptr, "Anything", true}, {"", "Anything", true},      {"*", "Anything", true},
        {"Quad0", "Quad0", true},    {"QUAD0", "quad0", true},    {"Quad*", "Quad0", false},
        {"Quad", "Quad0", false},    {"?uad0", "Quad0", false},   {"Quad0", "Quad00", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storage.NamesMatch(c.pattern, c.name), c.match) << (c.pattern ? c.pattern : "null") << " " << c.name;
    // Narrower than NamesMatch: an empty or null pattern matches any name there, yet does not
    // count as a wildcard here.
    EXPECT_TRUE(storage.IsWildcard("*"));
    EXPECT_FALSE(storage.IsWildcard("**"));
    EXPECT_FALSE(storage.IsWildcard(""));
    EXPECT_FALSE(storage.IsWildcard(nullptr));
}

TEST(Storage, CopyStorageByMode) {
    struct Case {
        const char* what;
        std::uint16_t mode;
        Tree sourceAfter;
        Tree destinationAfter;
    };
    // "a" collides with a source stream and "z" exists in the destination alone, so the cases show
    // both what is replaced and what is left untouched.
    const Tree existing = {{"a", "old"}, {"z", "z"}};
    Tree copied = kSource;
    copied["z"] = "z";
    Tree kept = copied;
    kept["a"] = "old";
    const Case cases[] = {
        {"copy", 0, kSource, copied},
        // Moving takes every stream; the sub-storages themselves stay, emptied.
        {"move", STG_COPY_MOVE, {{"S/", ""}, {"S/T/", ""}}, copied},
        // Streams only (which for "*" also moves): sub-storages are passed over.
        {"streams only", STG_COPY_STREAMS_ONLY,
         {{"S/", ""}, {"S/x", kSource.at("S/x")}, {"S/T/", ""}},
         {{"a", kSource.at("a")}, {"b", kSource.at("b")}, {"z", "z"}}},
        // Keep: a stream already in the destination is left and counts as copied.
        {"keep", STG_COPY_KEEP, kSource, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without files, so nothing the previous case stored can turn up in its
        // snapshots.
        std::filesystem::remove(PathIn("src.qdf"));
        std::filesystem::remove(PathIn("dst.qdf"));
        clsQdfFile source, destination;
        ASSERT_TRUE(source.Open(PathIn("src.qdf"), STG_OPEN_CREATE));
        ASSERT_TRUE(destination.Open(PathIn("dst.qdf"), STG_OPEN_CREATE));
        Build(source, kSource);
        Build(destination, existing);
        EXPECT_TRUE(source.CopyStorage("*", &destination, c.mode));
        EXPECT_EQ(Snapshot(source), c.sourceAfter);
        EXPECT_EQ(Snapshot(destination), c.destinationAfter);
    }
}

TEST(Storage, SingleElementsAndDestroying) {
    clsQdfFile source, destination;
    ASSERT_TRUE(source.Open(PathIn("src.qdf"), STG_OPEN_CREATE));
    ASSERT_TRUE(destination.Open(PathIn("dst.qdf"), STG_OPEN_CREATE));
    Build(source, kSource);
    EXPECT_TRUE(source.CopyElement("a", &destination, 0, "renamed"));
    // Given a name instead of "*", the call recreates "S" itself in the destination, with its
    // stream and its empty sub-storage.
    EXPECT_TRUE(source.CopyStorage("S", &destination, 0));
    EXPECT_TRUE(source.MoveElement("b", &destination, 0));
    EXPECT_FALSE(source.CopyElement("missing", &destination, 0, nullptr));
    EXPECT_TRUE(source.CopyElement("a", nullptr, 0, nullptr));  // no destination, no move: nothing to do
    Tree expected = {{"renamed", kSource.at("a")}, {"b", kSource.at("b")}, {"S/", ""}, {"S/x", kSource.at("S/x")},
                     {"S/T/", ""}};
    EXPECT_EQ(Snapshot(destination), expected);
    EXPECT_EQ(source.GetElementInfo("b", nullptr), false);
    // Destroying a missing element fails; "*" empties the storage.
    EXPECT_FALSE(source.DestroyElement("missing"));
    EXPECT_TRUE(source.DestroyElement("*"));
    EXPECT_EQ(Snapshot(source), Tree{});
}

TEST(Storage, AFailedMoveLeavesItsSourceWhole) {
    struct Case {
        const char* what;
        bool failRead;  // else the destination's writing fails
    };
    for (const Case c : {Case{"read fails", true}, Case{"write fails", false}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(PathIn("src.qdf"));
        std::filesystem::remove(PathIn("dst.qdf"));
        // The plan is shared with the data file that the factory makes, so the test can still arm
        // a fault after the storage is open and built.
        auto sourcePlan = std::make_shared<FaultPlan>();
        auto destinationPlan = std::make_shared<FaultPlan>();
        clsQdfFile source(Faulty(sourcePlan)), destination(Faulty(destinationPlan));
        ASSERT_TRUE(source.Open(PathIn("src.qdf"), STG_OPEN_CREATE));
        ASSERT_TRUE(destination.Open(PathIn("dst.qdf"), STG_OPEN_CREATE));
        Build(source, kSource);
        // Reads are counted only while a read fault is armed, so the count is still 0 here and the
        // fault falls on read 2 of the move. Writes are counted from the opening on, so adding 3
        // to the count so far picks the third write from here.
        if (c.failRead)
            sourcePlan->failReadAt = sourcePlan->reads + 2;  // the second block of "b"
        else
            destinationPlan->failAt = destinationPlan->writes + 3;
        // After a write fault the destination's file refuses further writes and flushes, so its
        // close must not try to commit.
        destination.m_bCommitOnClose = false;
        EXPECT_FALSE(source.MoveElement("b", &destination, 0));
        sourcePlan->failReadAt = 0;
        EXPECT_EQ(Snapshot(source), kSource);
    }
}

TEST(Storage, TwoPassProgress) {
    clsQdfFile source, destination;
    ASSERT_TRUE(source.Open(PathIn("src.qdf"), STG_OPEN_CREATE));
    ASSERT_TRUE(destination.Open(PathIn("dst.qdf"), STG_OPEN_CREATE));
    Build(source, kSource);
    clsStorageProgress progress;
    std::vector<int> percents;
    progress.AddHandler(&percents, RecordPercent);
    source.SetProgress(&progress);

    // Counting: sizes are added up and sub-storages made, no stream is copied.
    EXPECT_TRUE(source.CopyStorage("*", &destination, 0));
    EXPECT_EQ(progress.GetTotal(), 36000);
    EXPECT_TRUE(percents.empty());
    EXPECT_EQ(Snapshot(destination), (Tree{{"S/", ""}, {"S/T/", ""}}));

    // Ends the counting pass. The same call then copies the streams, into sub-storages that the
    // first pass has already made.
    progress.NextStage();
    EXPECT_FALSE(progress.IsCounting());
    EXPECT_TRUE(source.CopyStorage("*", &destination, 0));
    EXPECT_EQ(Snapshot(destination), kSource);
    ASSERT_FALSE(percents.empty());
    for (std::size_t i = 1; i < percents.size(); ++i) EXPECT_LT(percents[i - 1], percents[i]);
    EXPECT_EQ(percents.back(), 100);
    percents.clear();
    progress.NextStage();
    EXPECT_EQ(percents, std::vector<int>{100});
}

// A percentage is done * 100 / total. In 32 bits the product would overflow once done passes
// 21474836 bytes, so two totals lie beyond that, one of them too large for 32 bits itself.
TEST(Storage, ProgressCountsWholePercentagesOnceAlsoPast21MB) {
    struct Case {
        std::int64_t total;
        std::int64_t step;
    };
    for (const Case c : {Case{1000, 1}, Case{300, 7}, Case{50'000'000, 16384}, Case{3'000'000'000LL, 1'000'000}}) {
        SCOPED_TRACE(c.total);
        clsStorageProgress progress;
        std::vector<int> percents;
        progress.AddHandler(&percents, RecordPercent);
        progress.Advance(c.total);
        EXPECT_TRUE(percents.empty());
        progress.NextStage();
        std::vector<int> expected;
        std::int64_t done = 0;
        while (done < c.total) {
            // The last step is cut to what remains: 300 in steps of 7 ends with a 6. The same case
            // begins with 7, 14 and 21 done, which gives 2, 4 and 7 percent, so skipped values are
            // not made up for.
            std::int64_t n = std::min(c.step, c.total - done);
            int before = static_cast<int>(done * 100 / c.total);
            done += n;
            int after = static_cast<int>(done * 100 / c.total);
            if (after != before) expected.push_back(after);
            progress.Advance(n);
        }
        EXPECT_EQ(percents, expected);
        EXPECT_EQ(percents.back(), 100);
        percents.clear();
        // Leaving the copying stage sends 100 once more, even though the last Advance has already
        // reported it.
        progress.NextStage();
        EXPECT_EQ(percents, std::vector<int>{100});
    }
}

TEST(Storage, ProgressEdges) {
    clsStorageProgress progress;
    std::vector<int> percents;
    progress.AddHandler(&percents, RecordPercent);
    progress.NextStage();
    progress.Advance(500);  // nothing was counted: no percentage
    EXPECT_TRUE(percents.empty());
    progress.NextStage();
    EXPECT_EQ(percents, std::vector<int>{100});
    // A third NextStage goes past the known stages: it raises a report, yet the stage number still
    // moves on to 3.
    scriptedPrompter().expect(ui::IDOK, "Progress stage >2!");
    progress.NextStage();
    EXPECT_EQ(progress.GetStage(), 3);
}

TEST(Storage, ClosingNoticeReachesListeners) {
    // A storage that is closed and finds nothing, so the calls made on it below show how the
    // inherited methods answer when there is no element to work on.
    struct Listener : clsStorage {
        const char* GetTypeDescriptor() const override { return "test"; }
        bool IsOpen() const override { return false; }
        std::unique_ptr<clsStorage> OpenStorage(const char*, std::uint16_t) override { return nullptr; }
        void Close(std::uint16_t) override {}
        std::unique_ptr<File> OpenStream(const char*, std::uint16_t, std::int32_t) override { return nullptr; }
        bool GetElementInfo(const char*, clsElementInfo*) override { return false; }
        const clsElementInfo* FindElement(const char*, int) override { return nullptr; }
        bool RenameElement(const char*, const char*) override { return false; }
        void OnNotify(std::int32_t code, void* data, void* sender, void*) override {
            if (code == StorageClosing) {
                EXPECT_EQ(data, sender);
                ++notices;
            }
        }
        int notices = 0;
    } listener;
    // Declared after the listener and therefore destroyed before it, so the registered context
    // stays valid for as long as the file can notify.
    clsQdfFile file;
    ASSERT_TRUE(file.Open(PathIn("n.qdf"), STG_OPEN_CREATE));
    file.AddHandler(&listener, clsStorage::HandlerThunk);
    EXPECT_FALSE(listener.CopyElement("x", nullptr, 0, nullptr));  // no destination, no element
    EXPECT_EQ(listener.GetElementAttributes("x"), 0);
    EXPECT_FALSE(listener.SetElementAttributes("x", 1));
    EXPECT_FALSE(listener.Open("x", 0));
    file.Close(0);
    EXPECT_EQ(listener.notices, 1);
}
