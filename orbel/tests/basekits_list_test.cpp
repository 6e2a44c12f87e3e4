/*
 * Exercises the list, its iterators, the iterator holder and the stack through their public calls,
 * checking both the status code and the contents left behind. Lists are filled with AddAll and
 * read back with Items, or with Drain when the position of an iterator matters. Several tests put
 * iterators on a list first and change it afterwards, because an iterator is told about
 * single-element edits and about the end of its list. The codes carry meaning: 0 is success, -3 a
 * miss, -4 an iterator with nothing more to give, and -1 a refused call or a missing list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "orbel/BASEKITS_LIST.h"
#include "orbel/BASEKITS_SORTED.h"
#include "orbel/tests/orbel_testing.h"

namespace {

// Reads from wherever the iterator stands, not from the start, and leaves it used up. Any non-zero
// answer ends the loop, so a caller that cares which code it was calls Next once more.
std::vector<int> Drain(clsListIterator& it) {
    std::vector<int> out;
    int v = 0;
    while (it.Next(&v) == 0) out.push_back(v);
    return out;
}

}  // namespace

// ---- List ----

TEST(List, AddsInOrderAndFindsByComparison) {
    clsList list(sizeof(int), CompareInts);
    int key = 4;
    // An unlikely start value shows that a failed Find leaves the index alone.
    std::int32_t index = -7;
    EXPECT_EQ(list.Find(&key, &index), -3);
    EXPECT_EQ(index, -7);
    AddAll(list, {10, 20, 4, 30, 4, 50});
    auto it = std::unique_ptr<clsListIterator>(list.NewIterator());
    EXPECT_EQ(Drain(*it), (std::vector<int>{10, 20, 4, 30, 4, 50}));
    int v = 0;
    EXPECT_EQ(it->Next(&v), -4);

    EXPECT_EQ(list.Find(&key, &index), 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list.Locate(&key, &index), 0);
    EXPECT_TRUE(list.Contains(&key));
    EXPECT_EQ(list.CountMatches(&key), 2);

    struct Case { std::int32_t from, to, result, index; };
    // Both bounds are inclusive, and from > to searches downwards. The start is not clamped: -1..3
    // spans the 4 at index 2 and still misses.
    const Case cases[] = {
        {3, 3, -3, -1},  // looks at element 3 only
        {4, 4, 0, 4},
        {5, 0, 0, 4},    // backwards: the nearest 4 from the end
        {3, 5, 0, 4},
        {6, 9, -3, -1},  // from outside the list
        {-1, 3, -3, -1},
    };
    for (const auto& c : cases) {
        // Reset for each case, so an expected -1 means the index was not written.
        index = -1;
        EXPECT_EQ(list.FindInRange(&key, c.from, c.to, &index), c.result) << c.from << ".." << c.to;
        EXPECT_EQ(index, c.index) << c.from << ".." << c.to;
    }

    // Lookup and LookupLast pass their context to the compare function.
    clsList tagged(sizeof(Tagged), [](const void* a, const void* b, std::intptr_t c) {
        // Context 1 compares keys alone, while any other value compares the whole element.
        return c == 1 ? CompareTaggedKeys(a, b, 0) : std::memcmp(a, b, sizeof(Tagged));
    });
    // The probe shares its key with both elements but has a tag neither holds. It therefore misses
    // under context 0, and under context 1 matches both, which lets the tags 100 and 200 tell the
    // first match from the last.
    Tagged t1{1, 100}, t2{1, 200}, probe{1, 0}, out{};
    tagged.Add(&t1);
    tagged.Add(&t2);
    EXPECT_EQ(tagged.Lookup(&probe, &out, 0), -3);
    EXPECT_EQ(tagged.Lookup(&probe, &out, 1), 0);
    EXPECT_EQ(out.tag, 100);
    EXPECT_EQ(tagged.LookupLast(&probe, &out, 1), 0);
    EXPECT_EQ(out.tag, 200);
}

TEST(List, WithoutCompareFunctionMatchesWholeElementBytes) {
    clsList list(sizeof(Tagged), nullptr);
    // c is a separate object with the same content as a, so finding it proves that bytes are
    // compared and not addresses.
    Tagged a{1, 2}, b{1, 3}, c{1, 2};
    list.Add(&a);
    EXPECT_TRUE(list.Contains(&c));
    EXPECT_FALSE(list.Contains(&b));
    EXPECT_EQ(list.Remove(&b), -3);
    EXPECT_EQ(list.Remove(&c), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetElementSize(), static_cast<std::int32_t>(sizeof(Tagged)));

    // Sorting without any compare function orders by bytes.
    clsList bytes(1, nullptr);
    // The values reveal whether bytes compare as unsigned. Signed, 0x80 and 0xff would be -128 and
    // -1 and sort ahead of 0x01.
    for (unsigned char ch : {0xffu, 0x01u, 0x80u}) bytes.Add(&ch);
    bytes.Sort(nullptr, 0);
    unsigned char first = 0, last = 0;
    bytes.GetAt(0, &first);
    bytes.GetAt(2, &last);
    EXPECT_EQ(first, 0x01);
    EXPECT_EQ(last, 0xff);
}

TEST(ListIterator, FollowsInsertionsAndRemovals) {
    struct Case {
        const char* what;
        void (*change)(clsList&);
        std::vector<int> rest;  // what the iterator yields after having returned element 2
    };
    // Each change starts with the iterator at index 2. Removing that element must not skip 3, and
    // an insert at index 3 is met next. An append lies beyond the end the iterator already has, so
    // 9 is not returned. A set sends no notice, yet its value shows because elements are read when
    // reached.
    const Case cases[] = {
        {"remove before", [](clsList& l) { l.RemoveAt(0); }, {3, 4}},
        {"remove current", [](clsList& l) { l.RemoveAt(2); }, {3, 4}},
        {"remove after", [](clsList& l) { l.RemoveAt(3); }, {4}},
        {"insert before", [](clsList& l) { int v = 9; l.Insert(&v, 1); }, {3, 4}},
        {"insert after", [](clsList& l) { int v = 9; l.Insert(&v, 3); }, {9, 3, 4}},
        {"append", [](clsList& l) { int v = 9; l.Add(&v); }, {3, 4}},
        {"remove all", [](clsList& l) { l.RemoveAll(); }, {}},
        {"unnoticed set", [](clsList& l) { int v = 9; l.SetAt(&v, 3); }, {9, 4}},
    };
    for (const auto& c : cases) {
        clsList list(sizeof(int), CompareInts);
        AddAll(list, {0, 1, 2, 3, 4});
        clsListIterator it(&list);
        // Not advanced before the change, so it has to return the whole list as it is afterwards.
        clsListIterator other(&list);  // a second observer in the chain
        int v = -1;
        for (int k = 0; k < 3; ++k) it.Next(&v);
        ASSERT_EQ(v, 2);
        c.change(list);
        EXPECT_EQ(Drain(it), c.rest) << c.what;
        EXPECT_EQ(it.Next(&v), -4) << c.what;
        // Left out because an iterator's end does not move for an append, so it would miss the new
        // last element.
        if (std::string(c.what) != "append") {
            EXPECT_EQ(Drain(other), Items(list)) << c.what;
        }
    }
}

TEST(ListIterator, StandsAtTheMovedElementAfterAnInsertBeforeIt) {
    clsList list(sizeof(int), CompareInts);
    AddAll(list, {0, 1, 2, 3, 4, 5});
    clsListIterator it(&list);
    int v = -1;
    for (int k = 0; k < 4; ++k) it.Next(&v);
    ASSERT_EQ(it.GetIndex(), 3);
    int x = 9;
    // Index 3 becomes 4, and the end has to move along from 5 to 6, or the final 5 would be lost.
    list.Insert(&x, 1);
    EXPECT_EQ(it.GetIndex(), 4);
    EXPECT_EQ(Drain(it), (std::vector<int>{4, 5}));
}

TEST(ListIterator, RangesRunBothWaysAndDetachWithTheirList) {
    // Held by pointer so that the list can be destroyed while its iterators are still alive.
    auto list = std::make_unique<clsList>(static_cast<std::int16_t>(sizeof(int)), CompareInts);
    AddAll(*list, {0, 1, 2, 3, 4, 5});
    // A first bound above the second makes Next walk downwards.
    clsListIterator down = list->GetRangeIterator(4, 1);
    EXPECT_EQ(down.GetStep(), -1);
    EXPECT_EQ(Drain(down), (std::vector<int>{4, 3, 2, 1}));
    // Iterator bounds are clamped to the list, unlike the start given to FindInRange.
    clsListIterator clamped(list.get(), -5, 99);
    EXPECT_EQ(Drain(clamped), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // On an iterator that has not moved yet, Prev begins at the last element.
    clsListIterator back(list.get());
    std::vector<int> seen;
    int v = 0;
    while (back.Prev(&v) == 0) seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<int>{5, 4, 3, 2, 1, 0}));

    // A copy keeps the position and follows the list on its own.
    clsListIterator it(list.get());
    it.Next(&v);
    it.Next(&v);
    // Both stand at index 1 here, and the removal in front takes each to 0. Draining the copy
    // leaves the original in place, as the assignment from it below shows.
    clsListIterator copy(it);
    list->RemoveAt(0);
    EXPECT_EQ(copy.GetIndex(), 0);
    EXPECT_EQ(Drain(copy), (std::vector<int>{2, 3, 4, 5}));
    clsListIterator assigned(nullptr);
    assigned = it;
    EXPECT_EQ(assigned.GetList(), list.get());
    EXPECT_EQ(Drain(assigned), (std::vector<int>{2, 3, 4, 5}));

    // Destroying the list detaches its iterators, whether used up or in mid-walk. They then answer
    // -4 instead of reaching into freed memory.
    list.reset();
    for (clsListIterator* i : {&down, &clamped, &back, &it, &copy, &assigned}) {
        EXPECT_EQ(i->GetList(), nullptr);
        EXPECT_EQ(i->Next(&v), -4);
        EXPECT_EQ(i->Prev(&v), -4);
    }
    clsList other(sizeof(int), nullptr);
    AddAll(other, {7});
    // Reattaching also starts over, so the single element of the new list is returned.
    it.Reattach(&other);
    EXPECT_EQ(Drain(it), std::vector<int>{7});
}

TEST(List, ForEachStopsOnTheFirstNonZeroAnswer) {
    clsList list(sizeof(int), CompareInts);
    AddAll(list, {1, 2, 3, 4});
    EXPECT_EQ(list.ForEach(nullptr), -1);

    std::vector<std::pair<int, int>> visits;  // (index, element)
    // The index of -1 is only a start value; ForEach writes the current one before each call.
    ListVisit record{&list, &visits, -1, 4};
    auto visit = [](void* e, ListVisit* r) {
        auto* seen = static_cast<std::vector<std::pair<int, int>>*>(r->userData);
        int v = *static_cast<int*>(e);
        seen->emplace_back(r->index, v);
        return v == 3 ? 77 : 0;
    };
    // The callback's own non-zero value comes back unchanged, and element 4 is never visited.
    EXPECT_EQ(list.ForEach(visit, &record), 77);
    EXPECT_EQ(visits, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}}));

    // A callback may remove the element it is given; the walk still sees each once.
    visits.clear();
    // Each removal moves the next element into slot 0, so the walk must step back with it. The
    // index stays 0 while the elements run 1, 2, 3, 4; a plain counter would skip 2 and 4.
    auto removing = [](void* e, ListVisit* r) {
        static_cast<std::vector<std::pair<int, int>>*>(r->userData)->emplace_back(r->index, *static_cast<int*>(e));
        r->list->RemoveAt(r->index);
        return 0;
    };
    EXPECT_EQ(list.ForEach(removing, &record), 0);
    EXPECT_EQ(visits, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {0, 3}, {0, 4}}));
    EXPECT_TRUE(list.IsEmpty());

    // Without a record the callback gets one made for the list.
    AddAll(list, {5});
    EXPECT_EQ(list.ForEach([](void*, ListVisit* r) { return r->elementSize == 4 && r->userData == nullptr ? 0 : 1; }), 0);
}

TEST(List, SelectApplyAndFindFirstThat) {
    clsList list(sizeof(int), CompareInts);
    AddAll(list, {1, 2, 3, 4, 5});
    // The answer is a status and not a truth value: 0 selects the element, non-zero rejects it.
    auto odd = [](void* e, void*) { return *static_cast<int*>(e) % 2 == 1 ? 0 : 1; };
    clsList selected(sizeof(int), CompareInts), rejected(sizeof(int), CompareInts), doubled(sizeof(int), CompareInts);
    EXPECT_EQ(list.SelectInto(odd, &selected, nullptr), 0);
    EXPECT_EQ(list.RejectInto(odd, &rejected, nullptr), 0);
    int factor = 2;
    // The callback doubles the element in place but is handed a copy, so the source list keeps its
    // values.
    EXPECT_EQ(list.ApplyInto([](void* e, void* d) { *static_cast<int*>(e) *= *static_cast<int*>(d); return 0; },
                             &doubled, &factor),
              0);
    EXPECT_EQ(Items(selected), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(Items(rejected), (std::vector<int>{2, 4}));
    EXPECT_EQ(Items(doubled), (std::vector<int>{2, 4, 6, 8, 10}));
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 4, 5}));

    // Only -2 counts as found, and exactly one element's bytes are copied.
    int guarded[3] = {-1, -1, -1};
    EXPECT_FALSE(list.FindFirstThat([](void*, void*) { return 1; }, &guarded[1], nullptr));
    EXPECT_TRUE(list.FindFirstThat([](void* e, void*) { return *static_cast<int*>(e) == 4 ? -2 : 0; }, &guarded[1], nullptr));
    EXPECT_EQ(guarded[0], -1);
    EXPECT_EQ(guarded[1], 4);
    EXPECT_EQ(guarded[2], -1);

    // Into a set, the first refused element stops the copy with the set's answer.
    clsSortedSet set(sizeof(int), CompareInts);
    int three = 3;
    set.Add(&three);
    // 1 goes in, 3 is already there and is refused with 2, and 5 is never tried. What was copied
    // before the stop remains.
    EXPECT_EQ(list.SelectInto(odd, &set, nullptr), 2);
    EXPECT_EQ(Items(set), (std::vector<int>{1, 3}));
}

TEST(List, WholeListOperations) {
    clsList list(sizeof(int), CompareInts);
    AddAll(list, {1, 2, 3});
    // Adding a list to itself must stop at the count it had on entry, three here, or it would
    // chase its own growth.
    EXPECT_EQ(list.AddList(&list), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 1, 2, 3}));

    clsList some(sizeof(int), CompareInts);
    AddAll(some, {2, 9, 3});
    EXPECT_EQ(list.RemoveList(&some), -3);  // 2 goes, 9 stops it
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 1, 2, 3}));

    clsListIterator it(&list);
    int v = 0;
    it.Next(&v);
    it.Next(&v);
    EXPECT_EQ(list.InsertList(&some, 1), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 9, 3, 3, 1, 2, 3}));
    EXPECT_EQ(it.GetIndex(), 1);  // no notice for block inserts
    EXPECT_EQ(list.InsertList(&some, 100), 0);  // past the end: appended
    // The arguments are first and last index, both inclusive: 2, 9 and 3 at indexes 1 to 3 go,
    // leaving 8 of 11 elements.
    EXPECT_EQ(list.RemoveRange(1, 3), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 1, 2, 3, 2, 9, 3}));
    EXPECT_EQ(it.GetIndex(), 1);  // nor for block removals
    // Still the end from when the list had five elements, since the block edits did not report.
    EXPECT_EQ(it.GetLast(), 4);
    // A reversed range is refused here, whereas FindInRange takes it as a direction.
    EXPECT_EQ(list.RemoveRange(5, 2), -3);
    EXPECT_EQ(list.Reverse(), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{3, 9, 2, 3, 2, 1, 3, 1}));
    list.Sort(CompareIntsDescending, 0);
    EXPECT_EQ(Items(list), (std::vector<int>{9, 3, 3, 3, 2, 2, 1, 1}));
    std::unique_ptr<clsList> clone(list.Clone());
    EXPECT_EQ(Items(*clone), Items(list));
    EXPECT_EQ(clone->GetCompareFunc(), list.GetCompareFunc());
    // The source shrinks while it is being worked through, and the call must still empty it and
    // report success.
    EXPECT_EQ(list.RemoveList(&list), 0);
    EXPECT_TRUE(list.IsEmpty());

    // Out-of-range edits change nothing.
    EXPECT_EQ(clone->RemoveAt(8), -3);
    // The codes differ by operation: SetAt and Insert refuse a bad index with -1, RemoveAt and
    // GetAt with -3.
    EXPECT_EQ(clone->SetAt(&v, 8), -1);
    EXPECT_EQ(clone->Insert(&v, -1), -1);
    EXPECT_EQ(clone->GetAt(8, &v), -3);
    EXPECT_EQ(clone->GetCount(), 8);
}

TEST(List, SetCountMakesRoomWithoutAddingElements) {
    clsList list(sizeof(int), CompareInts);
    AddAll(list, {4, 5});
    EXPECT_EQ(list.SetCount(1000), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{4, 5}));
    EXPECT_EQ(list.SetCount(1), 0);  // less than there is: nothing is lost
    EXPECT_EQ(Items(list), (std::vector<int>{4, 5}));
    EXPECT_EQ(list.SetCount(-1), -1);
    // The new element follows the existing two, not the room made for 1000.
    AddAll(list, {6});
    EXPECT_EQ(Items(list), (std::vector<int>{4, 5, 6}));
}

TEST(IteratorHolder, OwnsAFreshIteratorPerCopy) {
    clsList list(sizeof(int), CompareInts);
    AddAll(list, {1, 2, 3});
    clsIteratorHolder holder = list.GetIterator();
    int v = 0;
    EXPECT_EQ(holder.Next(&v), 0);
    EXPECT_EQ(holder.Next(&v), 0);
    // The copy gets its own iterator on the same list, not the position, so it returns 1 while the
    // original stays at index 1.
    clsIteratorHolder copy(holder);  // starts over
    EXPECT_EQ(copy.Next(&v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(holder.GetIndex(), 1);

    // Without a list the holder answers -1, which keeps this case apart from the -4 of a finished
    // walk.
    clsIteratorHolder empty(nullptr);
    EXPECT_EQ(empty.Next(&v), -1);
    EXPECT_EQ(empty.Prev(&v), -1);
    EXPECT_EQ(empty.GetIndex(), -1);
    EXPECT_EQ(empty.GetList(), nullptr);
    empty.SetList(&list);
    EXPECT_EQ(empty.GetList(), &list);
    EXPECT_EQ(empty.Next(&v), 0);
    // Assignment starts over too: the source stands at index 0, the target before the first
    // element.
    copy = empty;
    EXPECT_EQ(copy.GetIndex(), -1);

    clsList other(sizeof(int), nullptr);
    AddAll(other, {8});
    // Changing the list also drops the old position, so the walk begins at the front of the new
    // one.
    holder.SetList(&other);
    EXPECT_EQ(holder.Next(&v), 0);
    EXPECT_EQ(v, 8);
    holder.Reset();
    EXPECT_EQ(holder.GetIndex(), -1);
}

// ---- Stack ----

TEST(Stack, PushPopPeekAndWalkFromTheTop) {
    clsStack stack(sizeof(int));
    int v = 0;
    EXPECT_EQ(stack.Pop(&v), -3);
    EXPECT_EQ(stack.Peek(0, &v), -3);
    for (int x : {10, 20, 30}) EXPECT_EQ(stack.Push(&x), 0);
    // Peek counts depth from the top: 0 is the last push and 2 the oldest of three.
    EXPECT_EQ(stack.Peek(0, &v), 0);
    EXPECT_EQ(v, 30);
    EXPECT_EQ(stack.Peek(2, &v), 0);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(stack.Peek(3, &v), -3);
    EXPECT_EQ(stack.Peek(-1, &v), -3);

    struct Case { std::int32_t start; std::vector<int> yields; };
    // The start is also a depth. A start of 3 equals the count and 7 is beyond it; both end at
    // once with -4 and are no error.
    const Case cases[] = {{0, {30, 20, 10}}, {1, {20, 10}}, {3, {}}, {7, {}}};
    for (const auto& c : cases) {
        clsStackIterator it(&stack, c.start);
        std::vector<int> got;
        // Declared outside the loop so that the code which ended the walk can be checked.
        std::int32_t r;
        while ((r = it.Next(&v)) == 0) got.push_back(v);
        EXPECT_EQ(r, -4) << c.start;
        EXPECT_EQ(got, c.yields) << c.start;
        EXPECT_EQ(it.Prev(&v), -4) << c.start;
    }
    // An iterator with no stack gives -1, not the -4 of a finished walk.
    clsStackIterator none;
    EXPECT_EQ(none.Next(&v), -1);

    std::unique_ptr<clsStack> clone(stack.Clone());
    // Popping the clone must leave the original at three elements, so the two share no storage.
    EXPECT_EQ(clone->Pop(&v), 0);
    EXPECT_EQ(v, 30);
    EXPECT_EQ(stack.GetCount(), 3);
    for (int expect : {30, 20, 10}) {
        EXPECT_EQ(stack.Pop(&v), 0);
        EXPECT_EQ(v, expect);
    }
    EXPECT_TRUE(stack.IsEmpty());

    // PopElement: 0 with the top, non-zero once empty, the out value untouched then.
    for (int x : {1, 2}) stack.Push(&x);
    EXPECT_EQ(stack.PopElement(&v), 0);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(stack.PopElement(&v), 0);
    EXPECT_EQ(v, 1);
    v = 99;
    EXPECT_NE(stack.PopElement(&v), 0);
    EXPECT_EQ(v, 99);
}
