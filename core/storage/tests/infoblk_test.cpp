/*
 * Checks a reference-counted container of numbered byte blocks, both directly and through the
 * interfaces it hands out. A container starts with one reference, and a test ends it by Release
 * or, through its typed part, by delete. Blocks are made under a given number or the lowest unused
 * one, looked up, replaced and removed, and a walk kept inside the container visits them one at a
 * time. Output arguments are mostly preset to wrong values, so that a failing call is seen to
 * clear them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "core/storage/INFOBLK.h"

namespace {

// A container whose blocks of these numbers hold their number in their first byte.
clsInfoBlocks* WithBlocks(std::initializer_list<std::uint16_t> numbers) {
    // The caller owns the one reference and has to give it back.
    auto* blocks = new clsInfoBlocks;
    // The cast keeps the low byte, so block 65535 would hold 255; comparing the byte with the
    // number works below 256.
    for (std::uint16_t n : numbers) blocks->SetBlock(n, 4)[0] = static_cast<std::uint8_t>(n);
    return blocks;
}

}  // namespace

TEST(InfoBlocks, NewContainerIsTypedCountedOnceAndEmpty) {
    clsInfoBlocks* blocks = new clsInfoBlocks;
    EXPECT_EQ(blocks->GetType(), INFO_BLOCKS_TYPE);
    EXPECT_EQ(blocks->GetRefCount(), 1u);
    const char* name = nullptr;
    std::uint16_t code = 9;
    EXPECT_EQ(blocks->GetTypeName(&name), S_OK);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(blocks->GetTypeCode(&code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(blocks->Release(), 0u);
}

// The count is traced step by step: 1 at first, still 1 after the typed part, 2 with the map face,
// 3 with IUnknown and 2 again once that is released. A caller must therefore not release the typed
// part.
TEST(InfoBlocks, QueryInterfaceCountsEveryFaceButTheTypedPart) {
    clsInfoBlocks* blocks = new clsInfoBlocks;
    void* out = nullptr;

    EXPECT_EQ(blocks->QueryInterface(IID_TypedInfoBlock, &out), S_OK);
    // A void pointer is cast back without any adjustment, so it has to hold the address of exactly
    // this base, which in an object with several bases may differ from the object's own.
    EXPECT_EQ(static_cast<clsInfoBlock*>(out), static_cast<clsInfoBlock*>(blocks));
    EXPECT_EQ(static_cast<clsTypeTag*>(static_cast<clsInfoBlock*>(out))->GetType(), INFO_BLOCKS_TYPE);
    EXPECT_EQ(blocks->GetRefCount(), 1u);

    EXPECT_EQ(blocks->QueryInterface(IID_IMapInfoBlocks, &out), S_OK);
    auto* face = static_cast<IMapInfoBlocks*>(out);
    EXPECT_EQ(blocks->GetRefCount(), 2u);
    EXPECT_EQ(face->SetTypeName("DXF"), S_OK);
    EXPECT_EQ(blocks->TypeName(), "DXF");

    EXPECT_EQ(face->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(blocks->GetRefCount(), 3u);
    static_cast<IUnknown*>(out)->Release();

    const IID other{0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    // Preset to a real address, to show that a refused query sets it to null.
    out = blocks;
    EXPECT_EQ(blocks->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(blocks->GetRefCount(), 2u);

    face->Release();
    EXPECT_EQ(blocks->Release(), 0u);
}

TEST(InfoBlocks, TheTypedPartDeletesTheWholeContainer) {
    clsInfoBlocks* blocks = WithBlocks({0, 1});
    void* out = nullptr;
    ASSERT_EQ(blocks->QueryInterface(IID_TypedInfoBlock, &out), S_OK);
    // Takes the place of Release: the query added no reference, and the delete ends the object
    // whatever its count.
    delete static_cast<clsInfoBlock*>(out);  // the sanitizer build sees a leak or a bad delete
}

TEST(InfoBlocks, AddBlockTakesTheLowestUnusedNumber) {
    struct Case {
        std::initializer_list<std::uint16_t> present;
        std::int32_t chosen;
    };
    // Gaps are filled first. With 0 and 65535 present the answer is 1, not one past the highest
    // number, which would not fit in 16 bits.
    const Case cases[] = {{{}, 0}, {{0, 1, 3}, 2}, {{1, 2}, 0}, {{0, 1, 2}, 3}, {{0, 65535}, 1}};
    for (const Case& c : cases) {
        clsInfoBlocks* blocks = WithBlocks(c.present);
        std::int32_t number = -1;
        std::uint8_t* data = nullptr;
        EXPECT_EQ(blocks->AddBlock(&number, &data, 6), S_OK);
        EXPECT_EQ(number, c.chosen);
        std::uint16_t size = 0;
        EXPECT_EQ(blocks->GetBlock(static_cast<std::uint16_t>(number), &size), data);
        EXPECT_EQ(size, 6);
        blocks->Release();
    }
}

TEST(InfoBlocks, AllocBlockReplacesGetAndRemoveFailOnAbsentNumbers) {
    clsInfoBlocks* blocks = new clsInfoBlocks;
    std::uint8_t* first = nullptr;
    ASSERT_EQ(blocks->AllocBlock(4, &first, 3), S_OK);
    std::memcpy(first, "abc", 3);

    std::uint8_t* second = nullptr;
    ASSERT_EQ(blocks->AllocBlock(4, &second, 10), S_OK);
    // Fills the full new size, so an area still 3 bytes long would be overrun and show up under a
    // sanitizer.
    std::memset(second, 'z', 10);  // a fresh area of the new size
    std::uint8_t* data = nullptr;
    std::uint16_t size = 0;
    EXPECT_EQ(blocks->GetBlock(4, &data, &size), S_OK);
    EXPECT_EQ(data, second);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(blocks->GetBlockCount(), 1);

    // Left over from a block that exists, so the checks below prove that a failed lookup clears
    // both outputs.
    data = second;
    size = 7;
    EXPECT_EQ(blocks->GetBlock(5, &data, &size), E_FAIL);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(blocks->RemoveBlock(5), E_FAIL);
    EXPECT_EQ(blocks->RemoveBlock(4), S_OK);
    EXPECT_EQ(blocks->RemoveBlock(4), E_FAIL);
    EXPECT_EQ(blocks->GetBlock(4, &size), nullptr);
    EXPECT_EQ(blocks->Unused(1), E_NOTIMPL);
    blocks->Release();
}

// Block numbers are passed as 32 bits but kept as 16. Cut down, 0x10000 would become 0 and -1
// would become 65535, both valid numbers, so the check has to come before the cut, in lookup and
// removal as well as in allocation.
TEST(InfoBlocks, NumbersTheStoredRecordCannotHoldAreRefused) {
    clsInfoBlocks* blocks = new clsInfoBlocks;
    struct Case {
        std::int32_t number;
        HRESULT alloc;
    };
    const Case cases[] = {{-1, E_INVALIDARG}, {0x10000, E_INVALIDARG}, {0x7fffffff, E_INVALIDARG},
                          {0, S_OK}, {MAX_BLOCK_NUMBER, S_OK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Any address but null will do; it is never read through.
        std::uint8_t* data = reinterpret_cast<std::uint8_t*>(blocks);
        EXPECT_EQ(blocks->AllocBlock(c.number, &data, 2), c.alloc);
        EXPECT_EQ(data == nullptr, c.alloc != S_OK);
        std::uint16_t size = 9;
        EXPECT_EQ(blocks->GetBlock(c.number, &data, &size), c.alloc == S_OK ? S_OK : E_FAIL);
        EXPECT_EQ(size, c.alloc == S_OK ? 2 : 0);
        EXPECT_EQ(blocks->RemoveBlock(c.number), c.alloc == S_OK ? S_OK : E_FAIL);
    }
    // A refused number never reached a block the map would keep under a cut number.
    EXPECT_EQ(blocks->GetBlockCount(), 0);
    blocks->Release();
}

TEST(InfoBlocks, EnumerationVisitsEachBlockThenAnswersTheEndMark) {
    clsInfoBlocks* empty = new clsInfoBlocks;
    std::int32_t number = 0;
    std::uint8_t* data = reinterpret_cast<std::uint8_t*>(empty);
    std::uint16_t size = 5;
    EXPECT_EQ(empty->NextBlock(&number, &data, &size), S_FALSE);
    EXPECT_EQ(number, NO_BLOCK_NUMBER);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    empty->Release();

    // Added out of order and collected in a set, since the test relies on no particular order of
    // visits.
    clsInfoBlocks* blocks = WithBlocks({3, 0, 9});
    for (int round = 0; round < 2; ++round) {
        std::set<std::int32_t> seen;
        while (blocks->NextBlock(&number, &data, &size) == S_OK) {
            EXPECT_EQ(data[0], number);
            EXPECT_EQ(size, 4);
            seen.insert(number);
        }
        EXPECT_EQ(number, NO_BLOCK_NUMBER);
        EXPECT_EQ(seen, (std::set<std::int32_t>{0, 3, 9}));
        // Without a reset the walk stays at its end.
        EXPECT_EQ(blocks->NextBlock(&number, &data, &size), S_FALSE);
        // Needed for the second round to see anything, and for the removal check after the loop to
        // start from the first block.
        EXPECT_EQ(blocks->ResetBlockWalk(), S_OK);
    }

    // A block removed while the enumeration runs is passed over.
    ASSERT_EQ(blocks->NextBlock(&number, &data, &size), S_OK);
    // A copy of the numbers, so removing blocks does not disturb the loop over them. The block
    // just visited is kept, which leaves the walk standing on a live block with nothing after it.
    const std::vector<std::uint16_t> all = blocks->GetBlockNumbers();
    for (std::uint16_t n : all)
        if (n != number) blocks->RemoveBlock(n);
    EXPECT_EQ(blocks->NextBlock(&number, &data, &size), S_FALSE);
    blocks->Release();
}
