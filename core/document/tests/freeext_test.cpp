/*
 * Checks a sorted list of free byte ranges through its public calls: freeing, marking used,
 * searching and taking. The table tests build a fresh list of three extents for each row, make one
 * call, then compare its result and the whole list, read back through an iterator, with the row. A
 * refused call is thus also shown to have changed nothing. The last test runs random calls on one
 * list and compares it after each with an array of flags.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "core/document/FREEEXT.h"

namespace {

using Extents = std::vector<std::pair<std::int32_t, std::int32_t>>;
constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();

// The extents as an iterator over the list hands them out.
Extents Walk(clsFreeExtentList& list) {
    Extents out;
    // NewIterator hands over an object that the caller must delete, so the unique_ptr frees it on
    // return.
    std::unique_ptr<clsListIterator> it(list.NewIterator());
    clsFreeExtent e{};
    while (it->Next(&e) == LIST_DONE) out.emplace_back(e.start, e.length);
    return out;
}

// A failed ASSERT leaves Fill alone, not the test that called it: the test is marked as failed but
// runs on with a partly filled list.
void Fill(clsFreeExtentList& list, const Extents& extents) {
    for (auto [start, length] : extents) ASSERT_EQ(list.Free(start, length), LIST_DONE) << start;
}

// The free bytes are 100 to 149, 300 to 309 and 500 to 699. The used gaps let a row touch one
// neighbour, both or neither.
const Extents kThree = {{100, 50}, {300, 10}, {500, 200}};

TEST(FreeExtentList, AllocateFindsTheLowestExtentLargeEnoughAndTakesOnlyWithTheFlag) {
    struct Case {
        // start goes in and comes back through one variable: on success it holds the extent found,
        // on failure it keeps the value passed in.
        std::int32_t start, size, flags;
        std::int32_t result, startOut;
        Extents after;
    };
    // Without flag 1 the start passed in does not limit the search: start 0 still finds 100. With
    // it, start 300 and size 60 fail, because 100 and 300 are too short and 500 lies beyond the
    // limit. Start 500 lets that extent in, as the limit itself is included.
    const Case cases[] = {
        // Without flag 2 the list is only searched.
        {0, 10, 0, 0, 100, kThree},
        {0, 51, 0, 0, 500, kThree},
        {0, 201, 0, -1, 0, kThree},
        // Flag 2 takes the front part, or the whole extent when it fits exactly.
        {0, 20, 2, 0, 100, {{120, 30}, {300, 10}, {500, 200}}},
        {0, 50, 2, 0, 100, {{300, 10}, {500, 200}}},
        {0, 60, 2, 0, 500, {{100, 50}, {300, 10}, {560, 140}}},
        {0, 200, 2, 0, 500, {{100, 50}, {300, 10}}},
        {7, 201, 2, -1, 7, kThree},
        // Flag 1: extents starting beyond the given start stop the search.
        {300, 10, 1, 0, 100, kThree},
        {300, 60, 1, -1, 300, kThree},
        {299, 10, 1 | 2, 0, 100, {{110, 40}, {300, 10}, {500, 200}}},
        {300, 51, 1 | 2, -1, 300, kThree},
        {500, 51, 1 | 2, 0, 500, {{100, 50}, {300, 10}, {551, 149}}},
        {99, 1, 1, -1, 99, kThree},
        // A negative size is refused.
        {0, -1, 2, -1, 0, kThree},
    };
    for (const Case& c : cases) {
        clsFreeExtentList list;
        Fill(list, kThree);
        std::int32_t start = c.start;
        EXPECT_EQ(list.Allocate(&start, c.size, c.flags), c.result)
            << "start " << c.start << " size " << c.size << " flags " << c.flags;
        EXPECT_EQ(start, c.startOut) << "start " << c.start << " size " << c.size << " flags " << c.flags;
        EXPECT_EQ(Walk(list), c.after) << "start " << c.start << " size " << c.size << " flags " << c.flags;
    }
    clsFreeExtentList empty;
    std::int32_t start = 5;
    EXPECT_EQ(empty.Allocate(&start, 1, 2), -1);
    EXPECT_EQ(start, 5);
}

TEST(FreeExtentList, FreeJoinsTheNeighboursThatTouchIt) {
    struct Case {
        std::int32_t start, length;
        Extents after;
    };
    // Freeing 150 bytes at 150 meets the extents on both sides, which gives 50 + 150 + 10 = 210
    // bytes at 100. For the row at I32_MAX - 5, start + length is one more than a signed 32-bit
    // value can hold, yet the range is valid because its last byte is I32_MAX.
    const Case cases[] = {
        {0, 10, {{0, 10}, {100, 50}, {300, 10}, {500, 200}}},               // before all
        {90, 10, {{90, 60}, {300, 10}, {500, 200}}},                         // joins the next
        {150, 10, {{100, 60}, {300, 10}, {500, 200}}},                       // joins the previous
        {150, 150, {{100, 210}, {500, 200}}},                                // joins both
        {310, 190, {{100, 50}, {300, 400}}},                                 // joins both, last pair
        {200, 50, {{100, 50}, {200, 50}, {300, 10}, {500, 200}}},            // between, touching none
        {700, 1, {{100, 50}, {300, 10}, {500, 201}}},                        // joins the last
        {800, 5, {{100, 50}, {300, 10}, {500, 200}, {800, 5}}},              // after all
        {I32_MAX - 5, 6, {{100, 50}, {300, 10}, {500, 200}, {I32_MAX - 5, 6}}},  // up to the last offset
        {42, 0, kThree},                                                     // nothing to add
    };
    for (const Case& c : cases) {
        clsFreeExtentList list;
        Fill(list, kThree);
        EXPECT_EQ(list.Free(c.start, c.length), 0) << c.start << "+" << c.length;
        EXPECT_EQ(Walk(list), c.after) << c.start << "+" << c.length;
    }
}

TEST(FreeExtentList, FreeRefusesRangesThatOverlapFreeBytesOrLeaveTheOffsets) {
    // Bytes freed twice would later be handed out twice; the list stays as it was.
    const std::pair<std::int32_t, std::int32_t> refused[] = {
        {100, 50}, {120, 5}, {90, 11}, {149, 2}, {140, 200}, {0, 1000}, {699, 1},
        {-1, 1}, {5, -1}, {I32_MAX - 5, 7}, {I32_MAX, 2},
    };
    // One shared byte is enough for a refusal: 90 + 11 takes in byte 100, where 90 + 10 in the
    // test above merely touches the extent.
    for (auto [start, length] : refused) {
        clsFreeExtentList list;
        Fill(list, kThree);
        EXPECT_EQ(list.Free(start, length), -1) << start << "+" << length;
        EXPECT_EQ(Walk(list), kThree) << start << "+" << length;
    }
}

TEST(FreeExtentList, MarkUsedSplitsTheExtentThatHoldsTheRangeAndRefusesAnyOther) {
    struct Case {
        std::int32_t start, length, result;
        Extents after;
    };
    // Marking 30 bytes at 520 leaves 500 to 519 and 550 to 699, so the list grows by one. The
    // range must lie within a single extent: 149 + 2 is refused although its first byte is free.
    const Case cases[] = {
        {100, 50, 0, {{300, 10}, {500, 200}}},                         // the whole extent
        {100, 10, 0, {{110, 40}, {300, 10}, {500, 200}}},              // its front
        {140, 10, 0, {{100, 40}, {300, 10}, {500, 200}}},              // its back
        {520, 30, 0, {{100, 50}, {300, 10}, {500, 20}, {550, 150}}},   // its middle: split in two
        {300, 0, 0, kThree},                                           // nothing to mark
        {99, 2, -1, kThree},                                           // starts before free bytes
        {149, 2, -1, kThree},                                          // runs past the extent
        {140, 200, -1, kThree},                                        // spans two extents
        {200, 10, -1, kThree},                                         // between extents
        {0, 5, -1, kThree},                                            // before all
        {800, 5, -1, kThree},                                          // after all
        {-5, 10, -1, kThree},
        {100, -1, -1, kThree},
    };
    for (const Case& c : cases) {
        clsFreeExtentList list;
        Fill(list, kThree);
        EXPECT_EQ(list.MarkUsed(c.start, c.length), c.result) << c.start << "+" << c.length;
        EXPECT_EQ(Walk(list), c.after) << c.start << "+" << c.length;
    }
}

TEST(FreeExtentList, IteratesInOrderOfStartWhateverTheOrderOfFreeing) {
    clsFreeExtentList list;
    Fill(list, {{900, 10}, {100, 10}, {500, 10}, {300, 10}, {700, 10}});
    const Extents expected = {{100, 10}, {300, 10}, {500, 10}, {700, 10}, {900, 10}};
    EXPECT_EQ(Walk(list), expected);
    EXPECT_EQ(list.GetCount(), 5);

    clsIteratorHolder holder = list.GetIterator();
    clsFreeExtent e{};
    Extents held;
    while (holder.Next(&e) == LIST_DONE) held.emplace_back(e.start, e.length);
    EXPECT_EQ(held, expected);

    ASSERT_EQ(list.GetAt(2, &e), 0);
    EXPECT_EQ(e.start, 500);
    EXPECT_EQ(list.GetAt(5, &e), -3);

    // Filling the gaps leaves one extent; RemoveAll empties the list.
    Fill(list, {{110, 190}, {510, 190}, {310, 190}, {710, 190}});
    // Four gaps of 190 bytes and five extents of 10 make 810. The extra parentheses keep the macro
    // from splitting its argument at the comma inside the braces.
    EXPECT_EQ(Walk(list), (Extents{{100, 810}}));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(Walk(list).empty());
}

TEST(FreeExtentList, RandomFreesAndAllocationsKeepTheListExactlyTheFreeBytes) {
    // A model of 1024 bytes, each free or used, against the list.
    constexpr std::int32_t kSize = 1024;
    std::vector<bool> free(kSize, false);
    clsFreeExtentList list;
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::int32_t>((seed >> 8) % bound);
    };
    for (int step = 0; step < 3000; ++step) {
        const std::int32_t start = next(kSize);
        // The bound keeps start + length within the model: at start 1020 it is 4, so the length is
        // 1 to 4. It is at least 1, since start is below kSize, so next does not divide by zero.
        const std::int32_t length = 1 + next(std::min<std::uint32_t>(64, kSize - start));
        bool allFree = true, noneFree = true;
        // The conditional picks the flag to clear: a free byte disproves noneFree, a used one
        // allFree. A mixed range clears both, and then Free and MarkUsed must both refuse it.
        for (std::int32_t i = start; i < start + length; ++i) (free[i] ? noneFree : allFree) = false;
        switch (next(3)) {
        case 0:
            ASSERT_EQ(list.Free(start, length), noneFree ? 0 : -1) << step;
            if (noneFree) std::fill(free.begin() + start, free.begin() + start + length, true);
            break;
        case 1:
            ASSERT_EQ(list.MarkUsed(start, length), allFree ? 0 : -1) << step;
            if (allFree) std::fill(free.begin() + start, free.begin() + start + length, false);
            break;
        default: {
            std::int32_t at = 0;
            std::int32_t lowest = -1;  // the first run of free bytes long enough
            for (std::int32_t i = 0, run = 0; i < kSize && lowest < 0; ++i) {
                run = free[i] ? run + 1 : 0;
                // The run reaches the wanted length at its last byte: with length 3 and bytes 5 to
                // 7 free, i is 7 and lowest is 5.
                if (run == length) lowest = i - length + 1;
            }
            if (list.Allocate(&at, length, FREE_EXTENT_TAKE) == 0) {
                ASSERT_EQ(at, lowest) << step;
                std::fill(free.begin() + at, free.begin() + at + length, false);
            } else {
                ASSERT_EQ(lowest, -1) << step;
            }
        }
        }
        Extents model;
        for (std::int32_t i = 0; i < kSize; ++i) {
            if (!free[i]) continue;
            // Adjacent free bytes are gathered into the longest possible runs, so the comparison
            // also fails if the list leaves two touching extents unjoined.
            if (!model.empty() && model.back().first + model.back().second == i) ++model.back().second;
            else model.emplace_back(i, 1);
        }
        ASSERT_EQ(Walk(list), model) << step;
    }
}

}  // namespace
