/*
 * The cases here drive the sorted list, table and set through their public calls and pin down
 * three things: the order of the elements, the place of equal ones and the status codes. Adds,
 * edits and removals give 0 on success and a nonzero code when refused, while Find, Locate,
 * FindInRange and BinarySearch answer -2 for a hit and -3 for a miss. Each test builds its own
 * containers, so no state passes from one to the next. Elements with a key and a tag show which of
 * several equal ones a call has picked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "orbel/BASEKITS_LIST.h"
#include "orbel/BASEKITS_SORTED.h"
#include "orbel/tests/orbel_testing.h"

// ---- Sorted list ----

TEST(SortedList, KeepsOrderAndPutsEqualElementsAfterTheirPeers) {
    clsSortedList list(sizeof(Tagged), CompareTaggedKeys);
    int tag = 0;
    for (int k : {5, 3, 5, 1, 3, 5}) {
        // The tag records arrival order, which the comparison by key is meant to leave out. The
        // three 5s carry tags 0, 2 and 5.
        Tagged t{k, tag++};
        EXPECT_EQ(list.Add(&t), 0);
    }
    std::vector<std::pair<int, int>> got;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        Tagged t{};
        list.GetAt(i, &t);
        got.emplace_back(t.key, t.tag);
    }
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 3}, {3, 1}, {3, 4}, {5, 0}, {5, 2}, {5, 5}}));

    // An ordered insert before an iterator's position moves it on.
    clsListIterator watching(&list);
    Tagged seen{};
    watching.Next(&seen);
    watching.Next(&seen);
    Tagged low{0, 9};
    EXPECT_EQ(list.Add(&low), 0);
    // Two reads left the iterator at index 1. The new key 0 goes in at index 0, so the element
    // last read is now at 2.
    EXPECT_EQ(watching.GetIndex(), 2);
    EXPECT_EQ(list.RemoveAt(0), 0);

    Tagged key{5, 0};
    std::int32_t index = -1;
    EXPECT_EQ(list.Find(&key, &index), -2);
    // With the extra key removed, the keys are 1, 3, 3, 5, 5, 5 again, so the first 5 is at index
    // 3.
    EXPECT_EQ(index, 3);
    EXPECT_EQ(list.Locate(&key, &index), -2);
    EXPECT_EQ(list.CountMatches(&key), 3);
    // Of equal elements, FindInRange gives the one nearest its start.
    EXPECT_EQ(list.FindInRange(&key, 0, 5, &index), -2);
    EXPECT_EQ(index, 3);
    // A start above the end searches downwards, so the nearest 5 is the last one.
    EXPECT_EQ(list.FindInRange(&key, 5, 0, &index), -2);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(list.FindInRange(&key, 4, 5, &index), -2);
    EXPECT_EQ(index, 4);
    // Positions 0 to 2 hold 1, 3 and 3, so a 5 that exists only outside the range is a miss.
    EXPECT_EQ(list.FindInRange(&key, 0, 2, &index), -3);
    EXPECT_EQ(list.FindInRange(&key, -9, 99, &index), -2);  // ends outside the list are clamped
    EXPECT_EQ(index, 3);
    EXPECT_EQ(list.FindInRange(&key, 99, -9, &index), -2);
    EXPECT_EQ(index, 5);
    Tagged out{};
    // The Lookup calls answer 0 for a hit, not the -2 that Find gives.
    EXPECT_EQ(list.LookupIndex(&key, &out, &index), 0);
    EXPECT_EQ(out.tag, 0);
    key.key = 4;
    EXPECT_EQ(list.Find(&key, &index), -3);
    EXPECT_EQ(list.Lookup(&key, &out), -3);
    EXPECT_FALSE(list.Contains(&key));
    EXPECT_EQ(list.CountMatches(&key), 0);
    // Removing an absent key gives -1, while looking for it gives -3.
    EXPECT_EQ(list.Remove(&key), -1);
    key.key = 3;
    EXPECT_EQ(list.Remove(&key), 0);  // the first 3
    EXPECT_EQ(list.Lookup(&key, &out), 0);
    EXPECT_EQ(out.tag, 4);
}

TEST(SortedList, BinarySearchAndFindPosition) {
    clsSortedList list(sizeof(int), CompareInts);
    std::int32_t position = -9;
    int key = 4;
    // On an empty list even a range of 0 to 10 is accepted. The position is then where the key
    // would go in, here 0.
    EXPECT_EQ(list.BinarySearch(0, 10, &key, &position), -3);
    EXPECT_EQ(position, 0);
    AddAll(list, {1, 3, 5, 5});
    struct Case { int key; std::int32_t result, position, first, status; };
    // For an absent key the position is its insertion point: in 1, 3, 5, 5 the key 4 belongs at 2,
    // and 9 belongs at 4, which is the count. BinarySearch may stop at either 5, but FindPosition
    // must give the first, at 2.
    const Case cases[] = {
        {4, -3, 2, 2, -3}, {9, -3, 4, 4, -3}, {0, -3, 0, 0, -3},
        {1, -2, 0, 0, 0},  {3, -2, 1, 1, 0},  {5, -2, -1, 2, 0},  // -1: any of the equal ones
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.BinarySearch(0, 3, &c.key, &position), c.result) << c.key;
        if (c.position >= 0) {
            EXPECT_EQ(position, c.position) << c.key;
        }
        // 7 is not one of the expected codes, so a status that was not written shows up.
        std::int32_t status = 7;
        EXPECT_EQ(list.FindPosition(&c.key, &status), c.first) << c.key;
        EXPECT_EQ(status, c.status) << c.key;
    }
    EXPECT_EQ(list.FindPosition(&key, nullptr), 2);

    // Runs of equal elements of every length, at the start, middle and end of the list.
    for (const int length : {1, 2, 3, 7, 64, 1000}) {
        clsSortedList runs(sizeof(int), CompareInts);
        AddAll(runs, {2});
        for (int i = 0; i < length; ++i) AddAll(runs, {4});
        AddAll(runs, {6});
        for (int i = 0; i < length; ++i) AddAll(runs, {8});
        // With length 3 the list is 2, 4, 4, 4, 6, 8, 8, 8. So 6 is at 4, the first 8 is at 5, and
        // the absent 5 would go in at 4.
        const std::pair<int, std::int32_t> firsts[] = {{2, 0}, {4, 1}, {6, length + 1}, {8, length + 2}, {5, length + 1}};
        for (const auto& [k, first] : firsts)
            EXPECT_EQ(runs.FindPosition(&k, nullptr), first) << k << " in runs of " << length;
    }
}

TEST(SortedList, PositionalEditsAndReordering) {
    clsSortedList list(sizeof(int), CompareInts);
    AddAll(list, {1, 3, 5, 5, 7});
    int two = 2, five = 5;
    // The key 2 need not be present: the range starts where it would go in, at index 1, and ends
    // with the first 5, at index 2.
    EXPECT_EQ(list.RemoveKeyRange(&two, &five), 0);  // 3 and the first 5
    EXPECT_EQ(Items(list), (std::vector<int>{1, 5, 7}));
    int eight = 8, nine = 9;
    EXPECT_EQ(list.RemoveKeyRange(&eight, &nine), -3);

    int v = 6;
    EXPECT_EQ(list.SetAt(&v, 0), 0);  // 1 goes, 6 lands in order
    EXPECT_EQ(Items(list), (std::vector<int>{5, 6, 7}));
    // Index 3 equals the count, so there is no element to replace.
    EXPECT_EQ(list.SetAt(&v, 3), -1);

    v = 0;
    // Append puts the element last without regard to order, so the list is out of order until
    // Resort.
    EXPECT_EQ(list.Append(&v), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{5, 6, 7, 0}));
    EXPECT_EQ(list.Resort(), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{0, 5, 6, 7}));

    // Changing the comparison sorts the existing elements at once; no Resort is needed.
    list.SetCompareFunc(CompareIntsDescending);
    EXPECT_EQ(Items(list), (std::vector<int>{7, 6, 5, 0}));
    EXPECT_EQ(list.Add(&two), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{7, 6, 5, 2, 0}));
    std::unique_ptr<clsSortedList> clone(list.Clone());
    EXPECT_EQ(Items(*clone), Items(list));
    // The clone must carry the comparison too, or it would search descending elements in another
    // order.
    EXPECT_EQ(clone->GetCompareFunc(), &CompareIntsDescending);
}

TEST(SortedList, InsertSortedListOnlyIntoOneGap) {
    clsSortedList list(sizeof(int), CompareInts);
    AddAll(list, {1, 3, 5});
    clsListIterator it(&list);
    int v = 0;
    it.Next(&v);
    it.Next(&v);
    it.Next(&v);  // at 5
    clsSortedList fits(sizeof(int), CompareInts), straddles(sizeof(int), CompareInts), empty(sizeof(int), CompareInts);
    AddAll(fits, {4, 4});
    AddAll(straddles, {2, 4});
    // 2 belongs before 3 and 4 after it. The block cannot go in whole, so nothing is inserted.
    EXPECT_EQ(list.InsertSortedList(&straddles), -1);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(list.InsertSortedList(&fits), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 4, 4, 5}));
    // Index 2 now holds the first 4, no longer the 5 that the iterator had read.
    EXPECT_EQ(it.GetIndex(), 2);  // a block insert sends no notice
    EXPECT_EQ(list.InsertSortedList(&empty), 0);
    EXPECT_EQ(list.InsertSortedList(nullptr), -1);
}

// ---- Sorted table ----

TEST(SortedTable, KeepsDuplicatesInArrivalOrderAndLooksThemUp) {
    // The table is deleted through a base pointer, which relies on a virtual destructor.
    std::unique_ptr<clsSortedList> owner(new clsSortedTable(sizeof(Tagged), CompareTaggedKeys));
    auto& table = static_cast<clsSortedTable&>(*owner);
    int tag = 0;
    for (int k : {7, 2, 7, 9, 2, 7}) {
        Tagged t{k, tag++};
        EXPECT_EQ(table.Add(&t), 0);
    }
    std::vector<std::pair<int, int>> got;
    for (std::int32_t i = 0; i < table.GetCount(); ++i) {
        Tagged t{};
        table.GetAt(i, &t);
        got.emplace_back(t.key, t.tag);
    }
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{2, 1}, {2, 4}, {7, 0}, {7, 2}, {7, 5}, {9, 3}}));

    struct Case { int key; std::int32_t result; int tag; };
    // The misses lie below, between and above the stored keys. A tag of -1 means that the output
    // was left untouched.
    const Case cases[] = {{2, 0, 1}, {7, 0, 0}, {9, 0, 3}, {1, -3, -1}, {8, -3, -1}, {10, -3, -1}};
    for (const auto& c : cases) {
        Tagged key{c.key, 0}, out{0, -1};
        EXPECT_EQ(table.Lookup(&key, &out), c.result) << c.key;
        EXPECT_EQ(out.tag, c.tag) << c.key;
    }
    clsSortedTable empty(sizeof(Tagged), CompareTaggedKeys);
    Tagged key{2, 0}, out{0, -1};
    EXPECT_EQ(empty.Lookup(&key, &out), -3);
    EXPECT_EQ(out.tag, -1);
}

// ---- Sorted set ----

TEST(SortedSet, RefusesDuplicatesWithTwo) {
    clsSortedSet set(sizeof(int), CompareInts);
    int five = 5;
    EXPECT_EQ(set.Add(&five), 0);
    EXPECT_EQ(set.Add(&five), 2);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.CountMatches(&five), 1);
    // Insert and Append take no part in sorting by key, yet they must refuse a duplicate as Add
    // does.
    EXPECT_EQ(set.Insert(&five, 0), 2);
    EXPECT_EQ(set.Append(&five), 2);

    clsList more(sizeof(int), CompareInts);
    AddAll(more, {1, 5, 7});
    EXPECT_EQ(set.AddList(&more), 2);  // 1 in, stopped at 5, 7 never tried
    EXPECT_EQ(Items(set), (std::vector<int>{1, 5}));

    int out = 0, absent = 4;
    EXPECT_EQ(set.LookupKey(&five, &out), 0);
    EXPECT_EQ(out, 5);
    EXPECT_EQ(set.LookupKey(&absent, &out), -3);
    EXPECT_EQ(set.CountMatches(&absent), 0);
    EXPECT_EQ(set.GetAt(1, &out), 0);
    EXPECT_EQ(out, 5);
    EXPECT_EQ(set.GetAt(2, &out), -3);
    EXPECT_EQ(set.Remove(&absent), -1);
}

TEST(SortedSet, SetAtRefusesADuplicateWithoutLosingTheOldElement) {
    clsSortedSet set(sizeof(int), CompareInts);
    AddAll(set, {1, 3, 5});
    int five = 5, four = 4, one = 1;
    // The 5 sits at index 2, so putting another at index 0 would duplicate it. The refusal must
    // come before the old element is removed.
    EXPECT_EQ(set.SetAt(&five, 0), 2);
    EXPECT_EQ(Items(set), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(set.SetAt(&four, 0), 0);
    EXPECT_EQ(Items(set), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(set.SetAt(&five, 2), 0);  // replacing an element by its equal
    // The key 1 is absent from the set, so this refusal is due to the index alone.
    EXPECT_EQ(set.SetAt(&one, 3), -1);
    EXPECT_EQ(Items(set), (std::vector<int>{3, 4, 5}));
}

TEST(SortedSet, ReplaceIntersectAndClone) {
    clsSortedSet set(sizeof(int), CompareInts);
    AddAll(set, {3, 5});
    int three = 3, four = 4, five = 5, absent = 9;
    // Replace answers -1 both when the new key is already present and when the old one is absent.
    EXPECT_EQ(set.Replace(&three, &five), -1);
    EXPECT_EQ(Items(set), (std::vector<int>{3, 5}));
    EXPECT_EQ(set.Replace(&absent, &four), -1);
    EXPECT_EQ(set.Replace(&three, &four), 0);
    EXPECT_EQ(Items(set), (std::vector<int>{4, 5}));

    clsSortedSet a(sizeof(int), CompareInts), b(sizeof(int), CompareInts);
    AddAll(a, {1, 2, 3});
    AddAll(b, {2, 3, 4, 5});
    // The sets differ in size, so the result is checked from both sides.
    for (auto [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        std::unique_ptr<clsSortedSet> both(x->Intersect(y));
        EXPECT_EQ(Items(*both), (std::vector<int>{2, 3}));
        EXPECT_EQ(both->GetCompareFunc(), &CompareInts);
    }
    clsSortedSet descending(sizeof(int), CompareIntsDescending);
    AddAll(descending, {3, 2});
    // Both sets hold 2 and 3, but their comparisons differ, and the intersection is then empty.
    std::unique_ptr<clsSortedSet> none(a.Intersect(&descending));
    EXPECT_TRUE(none->IsEmpty());

    std::unique_ptr<clsSortedSet> clone(b.Clone());
    EXPECT_EQ(Items(*clone), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(clone->Add(&four), 2);

    // A new order that makes elements equal keeps one of each.
    clsSortedSet byTens(sizeof(int), CompareInts);
    AddAll(byTens, {11, 25, 12, 31});
    byTens.SetCompareFunc([](const void* x, const void* y, std::intptr_t) {
        int p = *static_cast<const int*>(x) / 10, q = *static_cast<const int*>(y) / 10;
        return p < q ? -1 : p > q ? 1 : 0;
    });
    // 11 and 12 both have 1 as their tens digit, so they become equal and the first, 11, stays.
    EXPECT_EQ(Items(byTens), (std::vector<int>{11, 25, 31}));
}
