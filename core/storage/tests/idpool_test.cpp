/*
 * Checks a pool of numeric IDs and a reader for lists of feature IDs. The pool is seen through its
 * free ranges, inclusive pairs kept sorted and never touching; taking an ID splits or shrinks a
 * range, releasing one joins ranges again, and saving and loading go through a block file as
 * 32-bit words. The list reader hands out one area and feature pair per call until it answers an
 * end or a failure. Saved forms are built word by word here, so the tests pin the byte layout and
 * not merely that reading mirrors writing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/BLKFILE.h"
#include "core/storage/IDPOOL.h"
#include "core/storage/tests/storage_testing.h"

using stgtest::FileBytes;
using stgtest::PathIn;
using stgtest::SetFileBytes;

namespace {

using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Copies the ranges in the pool's own order, so that comparing them with a literal checks order,
// number and joining at once.
Ranges FreeRanges(const clsIDPool& pool) {
    Ranges out;
    for (std::int32_t i = 0; i < pool.GetCount(); ++i) out.emplace_back(pool.RangeAt(i).low, pool.RangeAt(i).high);
    return out;
}

// Lays values out as 32-bit words, lowest byte first, whatever the machine's own order: 258
// becomes the bytes 2, 1, 0, 0.
std::string U32s(const std::vector<std::uint32_t>& values) {
    std::string bytes;
    for (std::uint32_t v : values)
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i));
    return bytes;
}

std::string SavedBytes(const clsIDPool& pool) {
    return stgtest::BlockFileBytes("pool.bin", [&](clsBlockFile& block) { return pool.Save(block); });
}

bool LoadBytes(clsIDPool& pool, const std::string& bytes) {
    return stgtest::ReadThroughBlockFile("pool.bin", bytes, [&](clsBlockFile& block) { return pool.Load(block); });
}

// A pool over the bounds with the IDs taken.
clsIDPool PoolWithTaken(std::uint32_t lower, std::uint32_t upper, std::initializer_list<std::uint32_t> taken) {
    // EXPECT and not ASSERT in the loop below, because a fatal assertion can stand only in a
    // function returning void.
    clsIDPool pool(lower, upper);
    for (std::uint32_t id : taken) EXPECT_TRUE(pool.Take(id)) << id;
    return pool;
}

}  // namespace

TEST(IDPool, HandsOutTheLowestFreeIDAndTakesItBackAgain) {
    clsIDPool pool(1, 65534);
    std::uint32_t id = 0;
    for (std::uint32_t expected : {1u, 2u, 3u}) {
        ASSERT_TRUE(pool.TakeNext(&id));
        EXPECT_EQ(id, expected);
    }
    // Leaves 2 to 2 and 4 to 65534 free. PeekNext names 2 without taking it, so the TakeNext after
    // it gets 2 as well and the next one jumps to 4.
    EXPECT_TRUE(pool.Release(2));
    EXPECT_TRUE(pool.PeekNext(&id));
    EXPECT_EQ(id, 2u);
    ASSERT_TRUE(pool.TakeNext(&id));
    EXPECT_EQ(id, 2u);
    ASSERT_TRUE(pool.TakeNext(&id));
    EXPECT_EQ(id, 4u);
}

// The ranges are compared after refused takes too: a false answer must leave the pool untouched.
// With 4 and 6 taken, 5 stands alone as the range 5 to 5, and taking it removes that range rather
// than leaving an empty one.
TEST(IDPool, TakeSplitsOrShrinksTheRangeHoldingTheID) {
    struct Case {
        std::initializer_list<std::uint32_t> taken;
        std::uint32_t take;
        bool result;
        Ranges after;
    };
    const Case cases[] = {
        {{}, 5, true, {{1, 4}, {6, 10}}},
        {{}, 1, true, {{2, 10}}},
        {{}, 10, true, {{1, 9}}},
        {{4, 6}, 5, true, {{1, 3}, {7, 10}}},  // the range held only this ID
        {{5}, 5, false, {{1, 4}, {6, 10}}},    // not free
        {{}, 0, false, {{1, 10}}},             // below the bounds
        {{}, 11, false, {{1, 10}}},            // above
    };
    for (const Case& c : cases) {
        clsIDPool pool = PoolWithTaken(1, 10, c.taken);
        EXPECT_EQ(pool.Take(c.take), c.result) << c.take;
        EXPECT_EQ(FreeRanges(pool), c.after) << c.take;
    }
}

// Joining keeps neighbouring ranges from ever touching. With 5 and 6 taken the free ranges are 1
// to 4 and 7 to 10; releasing 5 stretches the first to 1 to 5, releasing 6 stretches the second to
// 6 to 10. An ID that is already free or out of bounds is refused and changes nothing.
TEST(IDPool, ReleaseJoinsTheRangesBesideTheID) {
    struct Case {
        std::initializer_list<std::uint32_t> taken;
        std::uint32_t release;
        bool result;
        Ranges after;
    };
    const Case cases[] = {
        {{5}, 5, true, {{1, 10}}},                     // joins both into one
        {{5, 6}, 5, true, {{1, 5}, {7, 10}}},          // joins the one below
        {{5, 6}, 6, true, {{1, 4}, {6, 10}}},          // joins the one above
        {{4, 5, 6}, 5, true, {{1, 3}, {5, 5}, {7, 10}}},  // joins neither
        {{1}, 1, true, {{1, 10}}},                     // at the lower bound
        {{10}, 10, true, {{1, 10}}},                   // at the upper bound
        {{5}, 4, false, {{1, 4}, {6, 10}}},            // already free
        {{5}, 11, false, {{1, 4}, {6, 10}}},           // beyond the bounds
        {{5}, 0, false, {{1, 4}, {6, 10}}},
    };
    for (const Case& c : cases) {
        clsIDPool pool = PoolWithTaken(1, 10, c.taken);
        EXPECT_EQ(pool.Release(c.release), c.result) << c.release;
        EXPECT_EQ(FreeRanges(pool), c.after) << c.release;
    }
}

// Not the opposite of being free: an ID outside the bounds is neither free nor used.
TEST(IDPool, UsedMeansWithinTheBoundsAndNotFree) {
    clsIDPool pool = PoolWithTaken(1, 10, {3, 10});
    EXPECT_TRUE(pool.IsUsed(3));
    EXPECT_TRUE(pool.IsUsed(10));
    EXPECT_FALSE(pool.IsUsed(4));
    EXPECT_FALSE(pool.IsUsed(0));
    EXPECT_FALSE(pool.IsUsed(11));
    EXPECT_FALSE(pool.IsUsed(0xFFFFFFFF));
}

TEST(IDPool, NothingFree) {
    clsIDPool pool = PoolWithTaken(7, 8, {7, 8});
    // A value no call here would give, to show that failed calls leave it alone.
    std::uint32_t id = 99;
    EXPECT_FALSE(pool.TakeNext(&id));
    EXPECT_FALSE(pool.PeekNext(&id));
    EXPECT_EQ(id, 99u);
    // Unlike the two calls above, this one writes its output even when it answers false: the lower
    // bound, 7.
    EXPECT_FALSE(pool.GetLastFreeStart(&id));
    EXPECT_EQ(id, 7u);

    EXPECT_TRUE(pool.Release(8));
    EXPECT_TRUE(pool.GetLastFreeStart(&id));
    EXPECT_EQ(id, 8u);
    pool.Reset();
    EXPECT_EQ(FreeRanges(pool), (Ranges{{7, 8}}));
}

// At full width the neighbours of the bounds do not exist in 32 bits: 0xFFFFFFFF + 1 wraps to 0
// and 0 - 1 to 0xFFFFFFFF. Joining by such sums without a check would link the two ends of the
// pool.
TEST(IDPool, FullWidthBoundsDoNotWrap) {
    clsIDPool pool(0, 0xFFFFFFFF);
    EXPECT_TRUE(pool.Take(0));
    EXPECT_TRUE(pool.Take(0xFFFFFFFF));
    EXPECT_EQ(FreeRanges(pool), (Ranges{{1, 0xFFFFFFFE}}));
    EXPECT_TRUE(pool.Release(0xFFFFFFFF));
    EXPECT_TRUE(pool.Release(0));
    EXPECT_EQ(FreeRanges(pool), (Ranges{{0, 0xFFFFFFFF}}));
}

TEST(IDPool, SavedFormIsCountUpperLowerThenPairs) {
    clsIDPool pool = PoolWithTaken(1, 65534, {1, 5, 6});
    // Two ranges, then the upper bound before the lower, then 2 to 4 and 7 to 65534.
    EXPECT_EQ(SavedBytes(pool), U32s({2, 65534, 1, 2, 4, 7, 65534}));

    // Starts with other bounds, so the ones checked below must have come from the saved bytes.
    clsIDPool loaded(100, 200);
    EXPECT_TRUE(LoadBytes(loaded, SavedBytes(pool)));
    EXPECT_EQ(loaded.GetLowerBound(), 1u);
    EXPECT_EQ(loaded.GetUpperBound(), 65534u);
    EXPECT_EQ(FreeRanges(loaded), FreeRanges(pool));
}

// A load either succeeds whole or changes nothing, bounds included.
TEST(IDPool, DamagedSavedPoolIsRefusedAndThePoolStaysAsItWas) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Words run count, upper bound, lower bound, pairs. So {1, 100, 5, 1, 10} is one range 1 to 10
    // in a pool from 5 to 100, and {1, 1, 100, 1, 1} has its lower bound above its upper. At eight
    // bytes a range, a count of 0xFFFFFFFF would mean some 34 GB, so it cannot be believed before
    // the stream's length is looked at.
    const Case cases[] = {
        {"unsorted", U32s({2, 100, 1, 50, 60, 10, 20})},
        {"overlapping", U32s({2, 100, 1, 10, 20, 15, 30})},
        {"the same range twice", U32s({2, 100, 1, 10, 20, 10, 20})},
        {"low above high", U32s({1, 100, 1, 20, 10})},
        {"below the lower bound", U32s({1, 100, 5, 1, 10})},
        {"above the upper bound", U32s({1, 100, 1, 90, 101})},
        {"bounds upside down", U32s({1, 1, 100, 1, 1})},
        {"a count the stream cannot hold", U32s({0xFFFFFFFF, 100, 1, 1, 10})},
        {"a range cut short", U32s({1, 100, 1, 10}) + std::string(3, '\0')},
        {"a head cut short", U32s({1, 100})},
        {"empty", std::string()},
    };
    for (const Case& c : cases) {
        // Has a gap at 4, so a refused load that reset the pool would be noticed as well as one
        // that kept half of the new ranges.
        clsIDPool pool = PoolWithTaken(1, 10, {4});
        EXPECT_FALSE(LoadBytes(pool, c.bytes)) << c.what;
        EXPECT_EQ(pool.GetLowerBound(), 1u) << c.what;
        EXPECT_EQ(pool.GetUpperBound(), 10u) << c.what;
        EXPECT_EQ(FreeRanges(pool), (Ranges{{1, 3}, {5, 10}})) << c.what;
    }
}

TEST(IDPool, LoadJoinsTouchingRangesAndTakesAnEmptyPool) {
    clsIDPool pool(1, 10);
    // 1 to 4 and 5 to 9 touch without overlapping, which is accepted and stored as 1 to 9; an
    // overlap is refused.
    EXPECT_TRUE(LoadBytes(pool, U32s({3, 100, 1, 1, 4, 5, 9, 20, 30})));
    EXPECT_EQ(FreeRanges(pool), (Ranges{{1, 9}, {20, 30}}));
    EXPECT_TRUE(pool.IsUsed(10));

    // No ranges is a valid pool in which everything is taken, not damage.
    EXPECT_TRUE(LoadBytes(pool, U32s({0, 100, 1})));
    EXPECT_EQ(pool.GetCount(), 0);
    std::uint32_t id = 0;
    EXPECT_FALSE(pool.TakeNext(&id));
}

// A group is an area, its feature IDs and a closing 0; a 0 where an area is due ends the list. The
// end of the file may stand in for either 0, and a value cut short counts as the end, so neither
// is a failure.
TEST(FeatureIDFile, ReadsPairsGroupByGroup) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    };
    const Case cases[] = {
        {"two groups", U32s({7, 100, 101, 0, 9, 5, 0, 0}), {{7, 100}, {7, 101}, {9, 5}}},
        {"no final 0", U32s({7, 100, 101, 0, 9, 5}), {{7, 100}, {7, 101}, {9, 5}}},
        {"no closing 0 either", U32s({7, 100}), {{7, 100}}},
        {"an empty group", U32s({3, 0, 4, 8, 0, 0}), {{4, 8}}},
        {"a value cut short", U32s({7, 100}) + std::string(2, '\x01'), {{7, 100}}},
        {"the list ends at a 0 area", U32s({7, 100, 0, 0, 9, 5, 0}), {{7, 100}}},
        {"the unassigned area is an area", U32s({0x7fffffff, 3, 0, 0}), {{0x7fffffff, 3}}},
        {"empty file", std::string(), {}},
    };
    for (const Case& c : cases) {
        const std::string path = PathIn("ids.fid");
        SetFileBytes(path, c.bytes);
        clsFeatureIDFile file(path);
        std::vector<std::pair<std::int32_t, std::int32_t>> read;
        clsFeatureIDPair pair{};
        std::int32_t status = 0;
        while ((status = file.Next(&pair)) == clsFeatureIDFile::PAIR_DONE) {
            read.emplace_back(pair.areaID, pair.featureID);
            // Stops a reader that never reaches its end; the longest case has three pairs.
            ASSERT_LE(read.size(), 10u) << c.what;
        }
        EXPECT_EQ(status, clsFeatureIDFile::PAIR_END) << c.what;
        EXPECT_EQ(read, c.pairs) << c.what;
        // The end is lasting: asking again gives the same answer.
        EXPECT_EQ(file.Next(&pair), clsFeatureIDFile::PAIR_END) << c.what;
    }
}

TEST(FeatureIDFile, LongListsReadWholeAcrossTheReadAhead) {
    // Groups of 1 to 700 IDs, 5,000 pairs in all, so that values and group ends fall on
    // every side of the bytes read ahead; a value cut short ends the list.
    std::vector<std::uint32_t> values;
    std::vector<std::pair<std::int32_t, std::int32_t>> expected;
    // Group sizes come from area * 97 % 700 + 1, so area 1 has 98 IDs and area 2 has 195. The
    // inner limit cuts the last group at 5,000 pairs, and its closing 0 is still written.
    for (std::uint32_t area = 1; expected.size() < 5000; ++area) {
        values.push_back(area);
        for (std::uint32_t id = 1; id <= (area * 97) % 700 + 1 && expected.size() < 5000; ++id) {
            values.push_back(id);
            expected.emplace_back(static_cast<std::int32_t>(area), static_cast<std::int32_t>(id));
        }
        values.push_back(0);
    }
    // The three stray bytes stand where the next area would begin, with no 0 area before them.
    SetFileBytes(PathIn("long.fid"), U32s(values) + std::string(3, '\x02'));
    clsFeatureIDFile file(PathIn("long.fid"));
    std::vector<std::pair<std::int32_t, std::int32_t>> read;
    clsFeatureIDPair pair{};
    while (file.Next(&pair) == clsFeatureIDFile::PAIR_DONE) read.emplace_back(pair.areaID, pair.featureID);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(file.Next(&pair), clsFeatureIDFile::PAIR_END);
}

// The constructor reports nothing, so the first Next has to, and with an answer other than the one
// an empty file gives.
TEST(FeatureIDFile, AFileThatDoesNotOpenFailsToRead) {
    clsFeatureIDFile file(PathIn("missing.fid"));
    clsFeatureIDPair pair{};
    EXPECT_EQ(file.Next(&pair), clsFeatureIDFile::PAIR_FAILED);
}

TEST(FeatureIDFile, PathWithBackslashesAndAnotherCase) {
    // The directory has to exist before the file can be written into it.
    std::filesystem::create_directories(platform::testing::testHome() / "Export");
    SetFileBytes(PathIn("Export/List.fid"), U32s({2, 9, 0, 0}));
    // Differs from the file written above in its separators and in the case of both names, so
    // opening it on a case-sensitive file system takes a search for the real name.
    const std::string asked = platform::testing::testHome().string() + "\\export\\LIST.FID";
    clsFeatureIDFile file(asked);
    clsFeatureIDPair pair{};
    ASSERT_EQ(file.Next(&pair), clsFeatureIDFile::PAIR_DONE);
    EXPECT_EQ(pair.areaID, 2);
    EXPECT_EQ(pair.featureID, 9);
}
