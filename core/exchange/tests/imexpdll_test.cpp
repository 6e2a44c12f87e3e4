/*
 * Checks the life of a transfer: BeginExport makes its lists, a second BeginExport replaces them,
 * and EndExport frees them and returns the object to its starting state. Items that count
 * themselves show when the lists let go of what they own. A last test checks that GetFormatDll
 * hands out one shared transfer, idle when nothing is being exported.
 */
#include "core/exchange/IMEXPDLL.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the items alive, so that the test sees the transfer free them.
struct Counted : clsTransferItem {
    explicit Counted(int* alive) : m_pAlive(alive) { ++*m_pAlive; }
    ~Counted() override { --*m_pAlive; }
    int* m_pAlive;
};

}  // namespace

TEST(FormatDll, TransferMakesItsListsAndFreesWhatWasHandedOut) {
    clsFormatDll transfer;
    EXPECT_EQ(transfer.GetState(), TRANSFER_NONE);
    EXPECT_EQ(transfer.GetIterators(), nullptr);
    EXPECT_EQ(transfer.GetLastAreaID(), 0x7FFFFFFF);
    EXPECT_EQ(transfer.GetProgressWeight(), 1.0);
    EXPECT_EQ(transfer.GetNotificationMask(), 0);

    // A made-up address that is only compared. It works as long as the transfer keeps the pointer
    // without reading through it, as with the cached feature below.
    auto* doc = reinterpret_cast<clsCoreDoc*>(0x10);
    transfer.Bind(doc);
    transfer.BeginExport();
    EXPECT_EQ(transfer.GetDoc(), doc);
    EXPECT_EQ(transfer.GetState(), TRANSFER_WRITING);
    ASSERT_NE(transfer.GetIterators(), nullptr);
    ASSERT_NE(transfer.GetWalks(), nullptr);
    ASSERT_NE(transfer.GetAttributes(), nullptr);

    int alive = 0;
    transfer.GetIterators()->push_back(std::make_unique<Counted>(&alive));
    transfer.GetWalks()->push_back(std::make_unique<Counted>(&alive));
    transfer.GetAttributes()->push_back("ROAD=1");
    transfer.SetAttributeCache(reinterpret_cast<clsDrawnObject*>(0x20), "ROADS", 5);

    // Beginning again starts with new, empty lists.
    transfer.BeginExport();
    // Both counted items went, the one among the iterators and the one among the walks.
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(transfer.GetIterators()->empty());
    EXPECT_TRUE(transfer.GetAttributes()->empty());

    transfer.GetIterators()->push_back(std::make_unique<Counted>(&alive));
    transfer.SetAttributeCache(reinterpret_cast<clsDrawnObject*>(0x20), "ROADS", 5);
    transfer.EndExport();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(transfer.GetState(), TRANSFER_NONE);
    EXPECT_EQ(transfer.GetIterators(), nullptr);
    EXPECT_EQ(transfer.GetWalks(), nullptr);
    EXPECT_EQ(transfer.GetAttributes(), nullptr);
    // The cache was filled again after the second BeginExport, so it is EndExport that empties it
    // here.
    EXPECT_EQ(transfer.GetCachedFeature(), nullptr);
    EXPECT_EQ(transfer.GetCachedTable(), "");
    EXPECT_EQ(transfer.GetLastAreaID(), 0x7FFFFFFF);
}

TEST(FormatDll, OneTransferPerEngine) {
    ASSERT_NE(GetFormatDll(), nullptr);
    EXPECT_EQ(GetFormatDll(), GetFormatDll());
    EXPECT_EQ(GetFormatDll()->GetState(), TRANSFER_NONE);
}
