/*
 * Pins down what a plain dataset does before a derived class changes it: its ID, its answers to
 * the interface, its lock count, how it passes on notices and how its state is stored. Notices
 * enter through OnNotify, where one question is answered on the spot and others go on to the
 * registered listeners, whose stop flag travels back to the sender. State is checked byte by byte
 * against a fixed stream and then loaded again. The ID counter is shared by the whole program, so
 * IDs are compared relative to one another.
 */
#include "core/storage/DATASET.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/objects/PREGION.h"
#include "core/storage/FSSTG.h"
#include "core/storage/QUERY.h"
#include "core/storage/tests/dataset_testing.h"
#include "core/storage/tests/storage_testing.h"

using dstest::TestDataset;
using stgtest::FileBytes;
using stgtest::PathIn;
using stgtest::QuietReports;
using stgtest::SetFileBytes;

using stgtest::FolderStorage;

TEST(Dataset, IDsAreTakenFromTheCounterOnlyWhenAsked) {
    TestDataset first;
    TestDataset second;
    EXPECT_EQ(second.GetID(), first.GetID() + 1);
    EXPECT_EQ(clsDataset::GetIDCounter(), second.GetID());

    // An ID given explicitly leaves the counter alone.
    TestDataset given(7);
    EXPECT_EQ(given.GetID(), 7u);
    EXPECT_EQ(clsDataset::GetIDCounter(), second.GetID());

    // A loaded counter is raised, never lowered.
    clsDataset::RaiseIDCounter(second.GetID() + 100);
    clsDataset::RaiseIDCounter(3);
    EXPECT_EQ(TestDataset().GetID(), second.GetID() + 101);
}

TEST(Dataset, DefaultsOfTheInterface) {
    TestDataset ds(1);
    const Rectangle bounds = ds.GetBounds();
    // With 1e307 on either side, the width of 2e307 still fits in a double.
    EXPECT_EQ(bounds.MinX(), -1e307);
    EXPECT_EQ(bounds.MinY(), -1e307);
    EXPECT_EQ(bounds.MaxX(), 1e307);
    EXPECT_EQ(bounds.MaxY(), 1e307);
    EXPECT_EQ(bounds.Origin().z, 1e308);
    EXPECT_EQ(bounds.Origin().precision, 3);

    EXPECT_STREQ(ds.GetTypeName(), "DSRoot");
    EXPECT_EQ(ds.GetTypeID(), DSCLASS_ROOT);
    EXPECT_TRUE(ds.IsKindOf(DSCLASS_ROOT));
    EXPECT_FALSE(ds.IsKindOf(DSCLASS_CONTAINER));

    EXPECT_EQ(ds.GetFeatureCount(UNASSIGNED_AREA_ID), -1);
    EXPECT_EQ(ds.GetAreaCount(), 0);
    EXPECT_EQ(ds.GetNextArea(nullptr), nullptr);
    EXPECT_FALSE(ds.TestAreaID(1));
    EXPECT_EQ(ds.GetNextDatasource(nullptr), nullptr);
    std::int32_t areaID = 5;
    EXPECT_EQ(ds.CreateArea("x", 1, ANY_AREA_NUMBER, &areaID), DS_FAILED);
    EXPECT_EQ(ds.ImportFile("x.ntf", 1, 1, nullptr, &areaID), DS_FAILED);
    EXPECT_FALSE(ds.CanImport("NTF", 1));
    // A null source is answered with a code like any unsuitable one.
    EXPECT_EQ(ds.CanConnect(nullptr), DS_WRONG_SOURCE);
    EXPECT_EQ(ds.Connect(nullptr), DS_WRONG_SOURCE);
    EXPECT_EQ(ds.Disconnect(), DS_NOT_SUPPORTED);
    EXPECT_EQ(ds.DisconnectSource(1), DS_NOT_SUPPORTED);
    EXPECT_EQ(ds.Reconnect(), DS_FAILED);
    EXPECT_EQ(ds.GetConnectionStatus(), DS_NOT_SUPPORTED);
    EXPECT_FALSE(ds.IsConnected());
    EXPECT_EQ(ds.Flush(), DS_FAILED);
    EXPECT_TRUE(ds.RebuildFeatureIndex(true));
    EXPECT_EQ(ds.GetAreaFeatureIDs(1), nullptr);
    // The smallest 32-bit signed value, so a plain dataset ranks below any other priority.
    EXPECT_EQ(ds.GetIdlePriority(), static_cast<std::int32_t>(0x80000000u));
    EXPECT_FALSE(ds.DoIdleWork());
    EXPECT_EQ(ds.GetLifetime(), 120000u);
    EXPECT_EQ(ds.GetLastUse(), 0u);

    // Every dataset answers the same shared region.
    TestDataset other(2);
    ASSERT_NE(ds.GetWriteableRegion(), nullptr);
    EXPECT_TRUE(ds.GetWriteableRegion()->IsEmpty());
    EXPECT_TRUE(ds.GetWriteableRegionTextAndSymbols()->IsEmpty());
    EXPECT_NE(ds.GetWriteableRegion(), ds.GetWriteableRegionTextAndSymbols());
    EXPECT_EQ(ds.GetWriteableRegion(), other.GetWriteableRegion());
    // The const overload must give the same object as the other one, not a region of its own.
    EXPECT_EQ(ds.GetWriteableRegion(), static_cast<const TestDataset&>(other).GetWriteableRegion());
    EXPECT_EQ(ds.GetWriteableRegionTextAndSymbols(), other.GetWriteableRegionTextAndSymbols());
}

// Two locks need two unlocks, so the dataset is still locked after the first.
TEST(Dataset, LockCountNests) {
    TestDataset ds(1);
    ds.Lock();
    ds.Lock();
    ds.Unlock();
    EXPECT_TRUE(ds.IsLocked());
    ds.Unlock();
    EXPECT_FALSE(ds.IsLocked());
    EXPECT_EQ(ds.GetLockCount(), 0);
}

// The test dataset counts the queries it is given and keeps the flags, which shows that they
// arrive unchanged. A null query is refused with a code.
TEST(Dataset, AcceptQueryRunsTheQueryOverTheDataset) {
    TestDataset ds(1);
    clsQuery query;
    EXPECT_EQ(ds.AcceptQuery(&query, 0x12), 0);
    EXPECT_EQ(ds.queries, 1);
    EXPECT_EQ(ds.lastQueryFlags, 0x12);
    EXPECT_EQ(ds.AcceptQuery(nullptr, 0), DS_FAILED);
}

// Refused type IDs give null and one report that tells misuse of an abstract class, a nested world
// and an unknown ID apart.
TEST(DatasetFactory, BuildsNothingItMayNotAndReportsMisuse) {
    struct Case {
        std::uint32_t typeID;
        const char* report;  // null: no report
    };
    const Case cases[] = {
        {DSCLASS_ROOT, "Attempt to instantiate abstract dataset class!"},
        {DSCLASS_CONTAINER, "Attempt to instantiate abstract dataset class!"},
        {DSCLASS_WORLD, "Nested world dataset!"},
        {DSCLASS_RASTER, "Unknown dataset class id!"},
        {0x790000, "Unknown dataset class id!"},
        {0, "Unknown dataset class id!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeID);
        QuietReports reports;
        EXPECT_EQ(CreateDataset(c.typeID, 4), nullptr);
        if (c.report) {
            // Guards the indexing on the next line, which searches for part of the text since the
            // report may hold more.
            ASSERT_EQ(reports.Texts().size(), 1u);
            EXPECT_NE(reports.Texts()[0].find(c.report), std::string::npos) << reports.Texts()[0];
        } else {
            EXPECT_TRUE(reports.Texts().empty());
        }
    }
}

namespace {

struct Heard {
    std::int32_t code = 0;
    void* parameter = nullptr;
    void* sender = nullptr;
    int calls = 0;
    // Tells Listen to claim the notice.
    bool stop = false;
};

// Stores the last notice and counts them all. It sets stop but never clears it, so an earlier
// listener's claim survives.
void Listen(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
    auto* heard = static_cast<Heard*>(context);
    heard->code = code;
    heard->parameter = parameter;
    heard->sender = sender;
    ++heard->calls;
    if (heard->stop) *stop = true;
}

}  // namespace

TEST(DatasetNotify, WhichDatasetIsAnsweredAndOtherCodesReachTheListeners) {
    TestDataset ds(1);
    Heard heard;
    ds.AddHandler(&heard, &Listen);

    clsDataset* answer = nullptr;
    bool handled = false;
    ds.OnNotify(DSN_WHICH_DATASET, &answer, nullptr, &handled);
    EXPECT_EQ(answer, &ds);
    EXPECT_TRUE(handled);
    // The dataset answered the question itself, so its listeners never heard of it.
    EXPECT_EQ(heard.calls, 0);

    int parameter = 0;
    handled = false;
    ds.OnNotify(DSN_BOUNDS_CHANGED, &parameter, nullptr, &handled);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.code, DSN_BOUNDS_CHANGED);
    EXPECT_EQ(heard.parameter, &parameter);
    // The dataset puts itself in as sender, although OnNotify was called with none.
    EXPECT_EQ(heard.sender, &ds);
    EXPECT_FALSE(handled);

    heard.stop = true;
    ds.OnNotify(DSN_AREA_ADDED, &parameter, nullptr, &handled);
    // The listener's stop flag comes back as handled.
    EXPECT_TRUE(handled);
    ds.RemoveHandler(&heard);
}

TEST(DatasetNotify, ADatasetListensToAnotherThroughTheNotifyCallback) {
    TestDataset child(1);
    TestDataset parent(2);
    child.AddHandler(&parent, clsDataset::GetNotifyCallback());
    Heard heard;
    parent.AddHandler(&heard, &Listen);

    // The parent's OnNotify passes the child's notice on to the parent's own listeners.
    int parameter = 0;
    // The stop flag set by the parent's listener passes through the parent's OnNotify, so the
    // child's Notify returns true.
    heard.stop = true;
    EXPECT_TRUE(child.Notify(DSN_BOUNDS_CHANGED, &parameter));
    EXPECT_EQ(heard.calls, 1);
    // Listeners of the parent see the parent as sender, not the child where the notice began.
    EXPECT_EQ(heard.sender, &parent);

    // The question of which dataset answers stops at the first dataset asked.
    clsDataset* answer = nullptr;
    EXPECT_TRUE(child.Notify(DSN_WHICH_DATASET, &answer));
    EXPECT_EQ(answer, &parent);
    EXPECT_EQ(heard.calls, 1);
    // The parent is declared after the child and is destroyed first, so it has to be unregistered
    // while both exist.
    child.RemoveHandler(&parent);
    parent.RemoveHandler(&heard);
}

TEST(DatasetState, TheStateStreamHoldsTheHeaderAndTheID) {
    auto storage = FolderStorage("stg");
    TestDataset ds(0x01020304);
    ASSERT_EQ(ds.SaveState(storage.get()), DS_OK);
    storage->Close(0);
    // The explicit lengths matter: the version begins with a zero byte, at which a plain literal
    // would end. The ID follows with its low byte first, so 0x01020304 is stored as 04 03 02 01
    // and the stream is 14 bytes long.
    const std::string golden = std::string("ORBEL\r\n\x1A", 8) + std::string("\x00\x02", 2) + "\x04\x03\x02\x01";
    EXPECT_EQ(FileBytes(PathIn("stg/State")), golden);

    // Saving again over a longer stream leaves nothing of the old one behind.
    SetFileBytes(PathIn("stg/State"), golden + "tail");
    storage = FolderStorage("stg");
    ASSERT_EQ(ds.SaveState(storage.get()), DS_OK);
    EXPECT_EQ(FileBytes(PathIn("stg/State")), golden);

    TestDataset loaded(9);
    EXPECT_EQ(loaded.LoadState(storage.get()), DS_OK);
    EXPECT_EQ(loaded.GetID(), 0x01020304u);
}

TEST(DatasetState, LoadingRefusesAForeignOrShortStream) {
    const std::string good = std::string("ORBEL\r\n\x1A", 8) + std::string("\x00\x02", 2) + "\x04\x03\x02\x01";
    const std::string cases[] = {
        "",                                                      // empty
        good.substr(0, 12),                                      // ID cut short
        std::string("ORBEL\r\n\x1B", 8) + good.substr(8),        // other magic
        good.substr(0, 8) + std::string("\x01\x02", 2) + good.substr(10),  // other version
    };
    auto storage = FolderStorage("stg");
    for (const std::string& bytes : cases) {
        SetFileBytes(PathIn("stg/State"), bytes);
        TestDataset ds(9);
        EXPECT_EQ(ds.LoadState(storage.get()), DS_FAILED);
        // A failed load must leave the dataset as it was, so the ID is set only once the whole
        // stream has proved good.
        EXPECT_EQ(ds.GetID(), 9u);
    }
    // With the stream gone altogether, loading fails in the same way as with a bad one.
    storage->DestroyElement("State", 0);
    TestDataset ds(9);
    EXPECT_EQ(ds.LoadState(storage.get()), DS_FAILED);
    EXPECT_EQ(ds.SaveState(nullptr), DS_FAILED);
}
