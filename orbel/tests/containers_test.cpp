/*
 * Exercises the orbel containers through their public calls: the block array, then the list and
 * its iterators, the stack, the sorted list and the sorted set. Small helpers fill a container,
 * read it back into a vector and compare it with the expected content or with a plain vector given
 * the same edits. Element types with redundant fields reveal torn or misplaced copies. Most checks
 * also pin the integer result codes, which differ between containers for similar outcomes.
 * Allocation failures are simulated by swapping the allocator that the block arrays share, so that
 * swap has to be undone before other tests run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "orbel/BASEKITS_BLOCK.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/BASEKITS_SORTED.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;

namespace {

// Compares with < and > instead of subtracting, because the difference of two distant ints can
// overflow. The third argument is the caller's context, which this order does not need.
int CompareInts(const void* a, const void* b, std::intptr_t) {
    int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Swapping the arguments reverses the order. Being a separate function also gives it its own
// address, which the clone checks compare.
int CompareIntsDescending(const void* a, const void* b, std::intptr_t c) { return CompareInts(b, a, c); }

// An element ordered by key alone, so that equal keys can be told apart by tag.
struct Tagged {
    int key;
    int tag;
};

int CompareTaggedKeys(const void* a, const void* b, std::intptr_t) {
    return CompareInts(&static_cast<const Tagged*>(a)->key, &static_cast<const Tagged*>(b)->key, 0);
}

// Reads by index and not through an iterator, so iterator tests have an independent view to
// compare with. EXPECT is used because gtest's ASSERT macros cannot be used in a function that
// returns a value.
std::vector<int> Items(const clsList& list) {
    std::vector<int> out;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        int v = 0;
        EXPECT_EQ(list.GetAt(i, &v), 0);
        out.push_back(v);
    }
    return out;
}

// The result of Add is dropped, so an element that a container refuses shows up only in a later
// check of the contents.
void AddAll(clsList& list, std::initializer_list<int> values) {
    for (int v : values) list.Add(&v);
}

// Advances the caller's iterator until the first non-zero answer and leaves it there. Which code
// ended the walk is lost, so tests that care about it call Next once more.
std::vector<int> Drain(clsListIterator& it) {
    std::vector<int> out;
    int v = 0;
    while (it.Next(&v) == 0) out.push_back(v);
    return out;
}

// A block allocator that lets a number of calls through and then refuses.
int allocationsAllowed = 0;
// Counts calls, not bytes. A refusal leaves the passed block untouched, as a failed realloc does,
// so the array can keep using its old block.
void* RationedRealloc(void* block, std::size_t bytes) {
    if (allocationsAllowed <= 0) return nullptr;
    --allocationsAllowed;
    return std::realloc(block, bytes);
}

// Rations allocation for the length of a scope and puts the previous function back at its end. The
// counter is one global, so an inner instance would overwrite the allowance of an outer one
// without restoring it.
struct RationedAllocator {
    explicit RationedAllocator(int allowed) {
        allocationsAllowed = allowed;
        previous = clsBlockArray::SetBlockAllocator(RationedRealloc);
    }
    ~RationedAllocator() { clsBlockArray::SetBlockAllocator(previous); }
    clsBlockArray::BlockReallocFunc previous;
};

// A 32-byte element carrying its value at both ends.
struct Wide {
    int head;
    char middle[24];
    int tail;
};
// The tail is the complement of the head, so an element assembled from two different ones is
// noticed. An all-zero element does not satisfy this rule, since ~0 is -1.
Wide MakeWide(int v) {
    Wide w{};
    w.head = v;
    w.tail = ~v;
    std::memset(w.middle, v & 0x7f, sizeof w.middle);
    return w;
}
// Fails the test if head and tail disagree, and still returns the head so that the caller can
// compare it. The middle bytes are not checked.
int WideValue(const clsBlockArray& a, std::int32_t i) {
    Wide w{};
    EXPECT_TRUE(a.GetAt(i, &w));
    EXPECT_EQ(w.tail, ~w.head) << i;
    return w.head;
}

}  // namespace

// ---- Block array ----

TEST(BlockArray, ElementPastABlockGoesIntoTheNextBlockAndInsertsShiftAcrossIt) {
    clsBlockArray a(32);
    // 2032 elements of 32 bytes fill a block, so indexes 0 to 2031 share the first one and the
    // 2033 elements added below spill exactly one into a second.
    ASSERT_EQ(a.GetBlockLimit(), 2032);
    for (int i = 0; i < 2033; ++i) {
        Wide w = MakeWide(i);
        ASSERT_TRUE(a.Add(&w));
    }
    auto* p2031 = static_cast<char*>(a.ElementPtr(2031));
    EXPECT_EQ(static_cast<char*>(a.ElementPtr(2030)) + 32, p2031);  // same block
    EXPECT_NE(static_cast<char*>(a.ElementPtr(2032)), p2031 + 32);  // next block
    EXPECT_EQ(WideValue(a, 2032), 2032);

    // Inserting at 0 pushes the first block's last element into slot 0 of the second.
    Wide front = MakeWide(-1);
    // The address is kept to show that the second block stays in place during the insert while its
    // first slot changes from value 2032 to 2031.
    void* secondSlot0 = a.ElementPtr(2032);
    ASSERT_TRUE(a.InsertAt(0, &front));
    EXPECT_EQ(a.GetCount(), 2034);
    EXPECT_EQ(a.ElementPtr(2032), secondSlot0);
    EXPECT_EQ(WideValue(a, 2032), 2031);
    // The element -1 now sits at index 0, so each older value is found one index further on: index
    // 2033 holds 2032.
    for (int i = 0; i < 2034; ++i) ASSERT_EQ(WideValue(a, i), i - 1);

    // Removing from the first block pulls the second block's first element back.
    ASSERT_TRUE(a.RemoveAt(0));
    for (int i = 0; i < 2033; ++i) ASSERT_EQ(WideValue(a, i), i);
}

TEST(BlockArray, RandomEditsAcrossManyBlocksMatchAPlainVector) {
    // 1000-byte elements: 65 to a block, so a few hundred elements span several blocks.
    struct Big {
        int value;
        char fill[992];
        int check;
    };
    static_assert(sizeof(Big) == 1000);
    // Unlike Wide, an all-zero Big is consistent, since -0 is 0. That lets elements zeroed by
    // SetSize pass the same final check as those made here.
    auto make = [](int v) { Big b{}; b.value = v; b.check = -v; b.fill[0] = b.fill[991] = static_cast<char>(v); return b; };
    // Covers a positive, a negative and a zero growth step. The generator is seeded afresh with
    // the same number for each, so all three arrays go through the same edits.
    for (std::int16_t step : {std::int16_t{20}, std::int16_t{-40}, std::int16_t{0}}) {
        clsBlockArray a(sizeof(Big), 0, step, false);
        std::vector<int> model;
        std::mt19937 rng(7);
        for (int n = 0; n < 3000; ++n) {
            int op = static_cast<int>(rng() % 10);
            int count = static_cast<int>(model.size());
            // An empty array always gets an insert, which also keeps the modulo by count in the
            // removal branch from dividing by zero.
            if (op < 4 || count == 0) {
                // The modulo is count + 1 so that the position may equal the count, which makes
                // InsertAt append.
                int at = static_cast<int>(rng() % (count + 1));
                Big b = make(n);
                ASSERT_TRUE(a.InsertAt(at, &b));
                model.insert(model.begin() + at, n);
            } else if (op < 8) {
                int at = static_cast<int>(rng() % count);
                ASSERT_TRUE(a.RemoveAt(at));
                model.erase(model.begin() + at);
            } else if (op == 8) {
                int size = static_cast<int>(rng() % 400);
                // The second argument asks for new elements to be zeroed, which the model mirrors
                // with resize(size, 0). Sizes reach 399, or seven blocks of 65, so one call can
                // add or drop several blocks.
                ASSERT_TRUE(a.SetSize(size, true));
                model.resize(size, 0);
            } else {
                Big b = make(n);
                ASSERT_TRUE(a.Add(&b));
                model.push_back(n);
            }
            ASSERT_EQ(a.GetCount(), static_cast<int>(model.size()));
            ASSERT_GE(a.GetCapacity(), a.GetCount());
        }
        // During the edits only the count and capacity are checked. The contents are compared once
        // per step, when all 3000 edits are done.
        for (int i = 0; i < a.GetCount(); ++i) {
            Big b{};
            ASSERT_TRUE(a.GetAt(i, &b));
            ASSERT_EQ(b.value, model[i]) << "step " << step << " at " << i;
            ASSERT_EQ(b.check, -model[i]);
        }
    }
}

TEST(BlockArray, IndexEdgesFailAndChangeNothing) {
    clsBlockArray a(4);
    int v = 9;
    // Writing index 5 of an empty array makes it six elements long. The contents of the five
    // elements before it are not checked.
    ASSERT_TRUE(a.SetAtGrow(5, &v));
    EXPECT_EQ(a.GetCount(), 6);
    int out = -1;
    EXPECT_TRUE(a.GetAt(5, &out));
    EXPECT_EQ(out, 9);

    struct Case { const char* what; bool result; };
    // The calls run here, in the order written, while the table is being built. All of them are
    // done before the first result is checked, so the count of 6 afterwards covers the whole
    // series.
    const Case cases[] = {
        {"InsertAt count+1", a.InsertAt(7, &v)},
        {"InsertAt -1", a.InsertAt(-1, &v)},
        {"RemoveAt count", a.RemoveAt(6)},
        {"RemoveAt -1", a.RemoveAt(-1)},
        {"GetAt count", a.GetAt(6, &out)},
        {"SetAt count", a.SetAt(6, &v)},
        {"SetAtGrow -1", a.SetAtGrow(-1, &v)},
        {"SetSize -1", a.SetSize(-1)},
    };
    for (const auto& c : cases) EXPECT_FALSE(c.result) << c.what;
    EXPECT_EQ(a.GetCount(), 6);
    EXPECT_EQ(a.ElementPtr(6), nullptr);
    EXPECT_EQ(a.ElementPtr(-1), nullptr);
}

TEST(BlockArray, CapacityFollowsTheGrowthStep) {
    clsBlockArray reserved(8);
    ASSERT_TRUE(reserved.Reserve(100));
    EXPECT_EQ(reserved.GetCount(), 0);
    EXPECT_GE(reserved.GetCapacity(), 100);

    // Lists' step -40: 20 elements of slack, never given back by a shrink.
    clsBlockArray list(4, 0, -40, false);
    int v = 1;
    list.Add(&v);
    // One element plus half of the 40, which is 20, gives 21. The sign of the step does not change
    // the slack, only whether a shrink gives memory back.
    EXPECT_EQ(list.GetCapacity(), 21);
    ASSERT_TRUE(list.SetSize(500));
    const std::int32_t grown = list.GetCapacity();
    ASSERT_TRUE(list.RemoveAll());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCapacity(), grown);

    // A positive step gives back all but half a step once the slack is large enough.
    clsBlockArray plain(4);
    // The default step leaves 10 elements of slack here, so 500 elements get a capacity of 510.
    // That is where the 30 of slack after the next shrink comes from.
    ASSERT_TRUE(plain.SetSize(500));
    ASSERT_TRUE(plain.SetSize(480));  // slack 30: released down to 10 of slack
    EXPECT_EQ(plain.GetCapacity(), 490);
    ASSERT_TRUE(plain.SetSize(470));  // slack 20: kept
    EXPECT_EQ(plain.GetCapacity(), 490);

    // FreeExtra trims to the count and the elements stay.
    for (int i = 0; i < 470; ++i) plain.SetAt(i, &i);
    // The negative step keeps capacity through shrinks, but an explicit FreeExtra still releases
    // it, down to nothing for an empty array.
    list.FreeExtra();
    EXPECT_EQ(list.GetCapacity(), 0);
    plain.FreeExtra();
    EXPECT_EQ(plain.GetCapacity(), 470);
    int out = 0;
    EXPECT_TRUE(plain.GetAt(469, &out));
    EXPECT_EQ(out, 469);
}

TEST(BlockArray, GrowthThatCannotAllocateFailsAndKeepsTheElements) {
    clsBlockArray a(32);
    int n = 0;
    // Fills the array until count equals capacity. The first Add reserves 1 + 10 places, so the
    // loop stops at 11 and the next growth has to ask the allocator.
    do {
        Wide w = MakeWide(n++);
        ASSERT_TRUE(a.Add(&w));
    } while (a.GetCount() < a.GetCapacity());  // no slack left
    ASSERT_EQ(n, 11);  // one element and half a step of slack
    {
        RationedAllocator none(0);
        Wide w = MakeWide(99);
        EXPECT_FALSE(a.Add(&w));
        EXPECT_FALSE(a.InsertAt(3, &w));
        EXPECT_FALSE(a.SetAtGrow(100, &w));
        // 5000 elements at 2032 to a block need three blocks, so this growth takes more than one
        // allocation.
        EXPECT_FALSE(a.SetSize(5000));  // needs several blocks
        EXPECT_FALSE(a.Reserve(5000));
        EXPECT_EQ(a.GetCount(), n);
    }
    {
        // The first block grows but the next one cannot be had.
        RationedAllocator one(1);
        EXPECT_FALSE(a.SetSize(5000));
        EXPECT_EQ(a.GetCount(), n);
    }
    // The failed calls must have left elements 0 to 10 as they were, and the SetSize that follows
    // shows that the array can still grow once the allocator is back.
    for (int i = 0; i < n; ++i) EXPECT_EQ(WideValue(a, i), i);
    ASSERT_TRUE(a.SetSize(5000, true));
    EXPECT_EQ(WideValue(a, n - 1), n - 1);
    // Starts from a non-zero value so that the zeros read below must come from the array.
    // WideValue would not do here, because a zeroed element breaks its head and tail rule.
    Wide zero = MakeWide(1);
    EXPECT_TRUE(a.GetAt(4999, &zero));
    EXPECT_EQ(zero.head, 0);
    EXPECT_EQ(zero.tail, 0);

    // A list turns the failure into -1 and tells its iterators nothing.
    clsList list(sizeof(int), CompareInts);
    AddAll(list, {1, 2, 3});
    clsListIterator it(&list);
    int v = 0;
    it.Next(&v);
    // Declared after the list, so it is destroyed first and the list is torn down with the
    // previous allocator back in place. The three elements were added before it, while allocation
    // still worked.
    RationedAllocator none(0);
    std::vector<int> more(40, 7);
    for (int x : more) list.Add(&x);  // uses up the slack
    // The list is full at 21 elements: 3 from the start and 18 of the 40 added in the loop. Had
    // the failed insert at 0 notified the iterator, its index would be 1 instead of 0.
    EXPECT_EQ(list.Insert(&v, 0), -1);
    EXPECT_EQ(list.Reserve(100000), -1);
    EXPECT_EQ(it.GetIndex(), 0);
    EXPECT_EQ(list.GetCount(), 21);
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST(BlockArray, SortOrdersEverySizeAndPassesTheContext) {
    const int sizes[] = {0, 1, 2, 5, 6, 7, 64, 5000};
    std::mt19937 rng(11);
    for (int n : sizes) {
        clsBlockArray a(32);
        std::vector<int> model;
        for (int i = 0; i < n; ++i) {
            // Equal values give identical elements, so this test says nothing about the order
            // among equals.
            int v = static_cast<int>(rng() % 50);  // plenty of duplicates
            Wide w = MakeWide(v);
            a.Add(&w);
            model.push_back(v);
        }
        std::intptr_t seen = 0;
        struct Ctx { std::intptr_t* seen; };
        Ctx ctx{&seen};
        // A lambda without captures can be passed as a plain function pointer, so the counter has
        // to travel through the integer context. Reaching it through ctx proves that Sort hands
        // the context on unchanged.
        a.Sort(
            [](const void* x, const void* y, std::intptr_t c) {
                *reinterpret_cast<Ctx*>(c)->seen += 1;
                return CompareInts(x, y, 0);
            },
            reinterpret_cast<std::intptr_t>(&ctx));
        std::sort(model.begin(), model.end());
        for (int i = 0; i < n; ++i) ASSERT_EQ(WideValue(a, i), model[i]) << "n=" << n << " i=" << i;
        if (n < 2) {
            EXPECT_EQ(seen, 0);
        }
    }
}

// ---- List ----

TEST(List, AddsInOrderAndFindsByComparison) {
    clsList list(sizeof(int), CompareInts);
    int key = 4;
    // -7 is a marker: a failed Find must report -3 and leave the index alone.
    std::int32_t index = -7;
    EXPECT_EQ(list.Find(&key, &index), -3);
    EXPECT_EQ(index, -7);
    AddAll(list, {10, 20, 4, 30, 4, 50});
    auto it = std::unique_ptr<clsListIterator>(list.NewIterator());
    EXPECT_EQ(Drain(*it), (std::vector<int>{10, 20, 4, 30, 4, 50}));
    int v = 0;
    // -4 means the walk has ended, as distinct from -3 for an element that is not found.
    EXPECT_EQ(it->Next(&v), -4);

    EXPECT_EQ(list.Find(&key, &index), 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list.Locate(&key, &index), 0);
    EXPECT_TRUE(list.Contains(&key));
    EXPECT_EQ(list.CountMatches(&key), 2);

    struct Case { std::int32_t from, to, result, index; };
    // Both ends are included, and a start above the end searches backwards. A start outside the
    // list fails with -3 even if the range covers a match: -1..3 includes the 4 at index 2.
    const Case cases[] = {
        {3, 3, -3, -1},  // looks at element 3 only
        {4, 4, 0, 4},
        {5, 0, 0, 4},    // backwards: the nearest 4 from the end
        {3, 5, 0, 4},
        {6, 9, -3, -1},  // from outside the list
        {-1, 3, -3, -1},
    };
    for (const auto& c : cases) {
        index = -1;
        EXPECT_EQ(list.FindInRange(&key, c.from, c.to, &index), c.result) << c.from << ".." << c.to;
        EXPECT_EQ(index, c.index) << c.from << ".." << c.to;
    }

    // Lookup and LookupLast pass their context to the compare function.
    clsList tagged(sizeof(Tagged), [](const void* a, const void* b, std::intptr_t c) {
        return c == 1 ? CompareTaggedKeys(a, b, 0) : std::memcmp(a, b, sizeof(Tagged));
    });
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
    // The expected order 01, 80, ff is that of unsigned bytes. Signed bytes would put 0x80 first
    // and 0x01 last.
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
    // Each change is applied while the iterator stands at index 2. Removing that element moves it
    // back a place, so Next still yields 3 without a gap. The end of the range is fixed at
    // creation and follows inserts within it, but not an append, which is why the appended 9 is
    // not yielded.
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
        // It has not been advanced when the list changes, so it also checks that an iterator
        // before its first element copes with inserts and removals.
        clsListIterator other(&list);  // a second observer in the chain
        int v = -1;
        for (int k = 0; k < 3; ++k) it.Next(&v);
        ASSERT_EQ(v, 2);
        c.change(list);
        EXPECT_EQ(Drain(it), c.rest) << c.what;
        EXPECT_EQ(it.Next(&v), -4) << c.what;
        // After an append this iterator still ends at old index 4 and misses the new element, so
        // it would not match the full list. The std::string makes this a comparison of text and
        // not of pointers.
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
    list.Insert(&x, 1);
    // The element 3 moved from index 3 to 4 and the iterator went with it. Had it stayed at 3, the
    // next call would yield 3 a second time.
    EXPECT_EQ(it.GetIndex(), 4);
    EXPECT_EQ(Drain(it), (std::vector<int>{4, 5}));
}

TEST(ListIterator, RangesRunBothWaysAndDetachWithTheirList) {
    // Held by pointer so that the list can be destroyed while iterators on it still exist.
    auto list = std::make_unique<clsList>(static_cast<std::int16_t>(sizeof(int)), CompareInts);
    AddAll(*list, {0, 1, 2, 3, 4, 5});
    // Both ends are included, and a first index above the last makes the step -1.
    clsListIterator down = list->GetRangeIterator(4, 1);
    EXPECT_EQ(down.GetStep(), -1);
    EXPECT_EQ(Drain(down), (std::vector<int>{4, 3, 2, 1}));
    // Ends outside the list are clamped to 0 and 5, whereas FindInRange on a plain list refuses a
    // start outside it.
    clsListIterator clamped(list.get(), -5, 99);
    EXPECT_EQ(Drain(clamped), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // On a fresh iterator Prev begins at the last element, just as Next begins at the first.
    clsListIterator back(list.get());
    std::vector<int> seen;
    int v = 0;
    while (back.Prev(&v) == 0) seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<int>{5, 4, 3, 2, 1, 0}));

    // A copy keeps the position and follows the list on its own.
    clsListIterator it(list.get());
    it.Next(&v);
    it.Next(&v);
    clsListIterator copy(it);
    // Both iterators stood at index 1, on element 1. The removal moves each to index 0, so each
    // goes on with 2.
    list->RemoveAt(0);
    EXPECT_EQ(copy.GetIndex(), 0);
    EXPECT_EQ(Drain(copy), (std::vector<int>{2, 3, 4, 5}));
    clsListIterator assigned(nullptr);
    assigned = it;
    EXPECT_EQ(assigned.GetList(), list.get());
    EXPECT_EQ(Drain(assigned), (std::vector<int>{2, 3, 4, 5}));

    // Destroying the list detaches the iterators still attached to it. They then report a null
    // list and -4 in both directions, and can be attached to another list.
    list.reset();
    for (clsListIterator* i : {&down, &clamped, &back, &it, &copy, &assigned}) {
        EXPECT_EQ(i->GetList(), nullptr);
        EXPECT_EQ(i->Next(&v), -4);
        EXPECT_EQ(i->Prev(&v), -4);
    }
    clsList other(sizeof(int), nullptr);
    AddAll(other, {7});
    it.Reattach(&other);
    EXPECT_EQ(Drain(it), std::vector<int>{7});
}

TEST(List, ForEachStopsOnTheFirstNonZeroAnswer) {
    clsList list(sizeof(int), CompareInts);
    AddAll(list, {1, 2, 3, 4});
    EXPECT_EQ(list.ForEach(nullptr), -1);

    std::vector<std::pair<int, int>> visits;  // (index, element)
    ListVisit record{&list, &visits, -1, 4};
    auto visit = [](void* e, ListVisit* r) {
        auto* seen = static_cast<std::vector<std::pair<int, int>>*>(r->userData);
        int v = *static_cast<int*>(e);
        seen->emplace_back(r->index, v);
        // The value 77 comes back from ForEach as it is, and element 4 is never visited.
        return v == 3 ? 77 : 0;
    };
    EXPECT_EQ(list.ForEach(visit, &record), 77);
    EXPECT_EQ(visits, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}}));

    // A callback may remove the element it is given; the walk still sees each once.
    visits.clear();
    // Each removal slides the next element into the freed place, so the index is 0 on every visit.
    // The element is recorded before the removal, while the pointer still refers to it.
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
    // The callback answers 0 only if the supplied record has the element size of the list, 4, and
    // no user data.
    EXPECT_EQ(list.ForEach([](void*, ListVisit* r) { return r->elementSize == 4 && r->userData == nullptr ? 0 : 1; }), 0);
}

TEST(List, SelectApplyAndFindFirstThat) {
    clsList list(sizeof(int), CompareInts);
    AddAll(list, {1, 2, 3, 4, 5});
    // Zero means yes here: SelectInto takes the elements answered with 0 and RejectInto takes the
    // others.
    auto odd = [](void* e, void*) { return *static_cast<int*>(e) % 2 == 1 ? 0 : 1; };
    clsList selected(sizeof(int), CompareInts), rejected(sizeof(int), CompareInts), doubled(sizeof(int), CompareInts);
    EXPECT_EQ(list.SelectInto(odd, &selected, nullptr), 0);
    EXPECT_EQ(list.RejectInto(odd, &rejected, nullptr), 0);
    int factor = 2;
    // The callback changes the element it is given, yet the source list is unchanged afterwards,
    // so it works on a copy.
    EXPECT_EQ(list.ApplyInto([](void* e, void* d) { *static_cast<int*>(e) *= *static_cast<int*>(d); return 0; },
                             &doubled, &factor),
              0);
    EXPECT_EQ(Items(selected), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(Items(rejected), (std::vector<int>{2, 4}));
    EXPECT_EQ(Items(doubled), (std::vector<int>{2, 4, 6, 8, 10}));
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 4, 5}));

    // Only -2 counts as found, and exactly one element's bytes are copied.
    int guarded[3] = {-1, -1, -1};
    // An answer of 1 for every element still counts as not found, and the destination is left
    // alone. The neighbours of guarded[1] would show a copy longer than one element.
    EXPECT_FALSE(list.FindFirstThat([](void*, void*) { return 1; }, &guarded[1], nullptr));
    EXPECT_TRUE(list.FindFirstThat([](void* e, void*) { return *static_cast<int*>(e) == 4 ? -2 : 0; }, &guarded[1], nullptr));
    EXPECT_EQ(guarded[0], -1);
    EXPECT_EQ(guarded[1], 4);
    EXPECT_EQ(guarded[2], -1);

    // Into a set, the first refused element stops the copy with the set's answer.
    clsSortedSet set(sizeof(int), CompareInts);
    int three = 3;
    set.Add(&three);
    // 1 is added, 3 is refused with 2 because the set already holds it, and 5 is never tried. What
    // was added before the refusal stays.
    EXPECT_EQ(list.SelectInto(odd, &set, nullptr), 2);
    EXPECT_EQ(Items(set), (std::vector<int>{1, 3}));
}

TEST(List, WholeListOperations) {
    clsList list(sizeof(int), CompareInts);
    AddAll(list, {1, 2, 3});
    // Adding a list to itself must take just the elements it had at the start, or the copy would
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
    // The arguments are the first and last index, both included. Read as a start and a count, the
    // later call with 5 and 2 would fit the eight elements, but it is refused because its end lies
    // before its start.
    EXPECT_EQ(list.RemoveRange(1, 3), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 1, 2, 3, 2, 9, 3}));
    EXPECT_EQ(it.GetIndex(), 1);  // nor for block removals
    // The last index is still the one from when the iterator was made over five elements, although
    // the list has grown to eight.
    EXPECT_EQ(it.GetLast(), 4);
    EXPECT_EQ(list.RemoveRange(5, 2), -3);
    EXPECT_EQ(list.Reverse(), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{3, 9, 2, 3, 2, 1, 3, 1}));
    list.Sort(CompareIntsDescending, 0);
    EXPECT_EQ(Items(list), (std::vector<int>{9, 3, 3, 3, 2, 2, 1, 1}));
    std::unique_ptr<clsList> clone(list.Clone());
    EXPECT_EQ(Items(*clone), Items(list));
    EXPECT_EQ(clone->GetCompareFunc(), list.GetCompareFunc());
    // The list shrinks while it also supplies the elements to remove, and must still end up empty.
    EXPECT_EQ(list.RemoveList(&list), 0);
    EXPECT_TRUE(list.IsEmpty());

    // Out-of-range edits change nothing.
    EXPECT_EQ(clone->RemoveAt(8), -3);
    // The codes differ by operation: a bad index gives -1 from SetAt and Insert, but -3 from
    // RemoveAt and GetAt.
    EXPECT_EQ(clone->SetAt(&v, 8), -1);
    EXPECT_EQ(clone->Insert(&v, -1), -1);
    EXPECT_EQ(clone->GetAt(8, &v), -3);
    EXPECT_EQ(clone->GetCount(), 8);
}

TEST(IteratorHolder, OwnsAFreshIteratorPerCopy) {
    clsList list(sizeof(int), CompareInts);
    AddAll(list, {1, 2, 3});
    clsIteratorHolder holder = list.GetIterator();
    int v = 0;
    EXPECT_EQ(holder.Next(&v), 0);
    EXPECT_EQ(holder.Next(&v), 0);
    clsIteratorHolder copy(holder);  // starts over
    EXPECT_EQ(copy.Next(&v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(holder.GetIndex(), 1);

    // A holder without a list answers -1, unlike a list iterator whose list has gone, which
    // answers -4.
    clsIteratorHolder empty(nullptr);
    EXPECT_EQ(empty.Next(&v), -1);
    EXPECT_EQ(empty.Prev(&v), -1);
    EXPECT_EQ(empty.GetIndex(), -1);
    EXPECT_EQ(empty.GetList(), nullptr);
    empty.SetList(&list);
    EXPECT_EQ(empty.GetList(), &list);
    EXPECT_EQ(empty.Next(&v), 0);
    // The source had already moved to index 0, but the assigned holder starts over at -1.
    // Assignment follows the copy constructor in not carrying the position.
    copy = empty;
    EXPECT_EQ(copy.GetIndex(), -1);

    clsList other(sizeof(int), nullptr);
    AddAll(other, {8});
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
    EXPECT_EQ(stack.Peek(0, &v), 0);
    EXPECT_EQ(v, 30);
    // Positions count down from the top, so 0 is the 30 pushed last and 2 is the 10 at the bottom.
    EXPECT_EQ(stack.Peek(2, &v), 0);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(stack.Peek(3, &v), -3);
    EXPECT_EQ(stack.Peek(-1, &v), -3);

    struct Case { std::int32_t start; std::vector<int> yields; };
    // The start is the number of elements skipped from the top. A start at or beyond the count
    // yields nothing and ends with -4, as a finished walk does.
    const Case cases[] = {{0, {30, 20, 10}}, {1, {20, 10}}, {3, {}}, {7, {}}};
    for (const auto& c : cases) {
        clsStackIterator it(&stack, c.start);
        std::vector<int> got;
        std::int32_t r;
        while ((r = it.Next(&v)) == 0) got.push_back(v);
        EXPECT_EQ(r, -4) << c.start;
        EXPECT_EQ(got, c.yields) << c.start;
        EXPECT_EQ(it.Prev(&v), -4) << c.start;
    }
    clsStackIterator none;
    EXPECT_EQ(none.Next(&v), -1);

    std::unique_ptr<clsStack> clone(stack.Clone());
    EXPECT_EQ(clone->Pop(&v), 0);
    EXPECT_EQ(v, 30);
    EXPECT_EQ(stack.GetCount(), 3);
    for (int expect : {30, 20, 10}) {
        EXPECT_EQ(stack.Pop(&v), 0);
        EXPECT_EQ(v, expect);
    }
    EXPECT_TRUE(stack.IsEmpty());
}

// ---- Sorted list ----

TEST(SortedList, KeepsOrderAndPutsEqualElementsAfterTheirPeers) {
    clsSortedList list(sizeof(Tagged), CompareTaggedKeys);
    int tag = 0;
    // The tags number the elements in the order they were added, so the expected pairs show that
    // equal keys keep that order: key 5 comes with tags 0, 2 and 5.
    for (int k : {5, 3, 5, 1, 3, 5}) {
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
    EXPECT_EQ(watching.GetIndex(), 2);
    // Takes the extra element out again so that the indexes below match the six elements listed
    // above, with the 5s at 3, 4 and 5.
    EXPECT_EQ(list.RemoveAt(0), 0);

    Tagged key{5, 0};
    std::int32_t index = -1;
    // A sorted list reports a match as -2, where a plain list gives 0. Callers testing for 0 would
    // miss it. The index is that of the first equal element.
    EXPECT_EQ(list.Find(&key, &index), -2);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(list.Locate(&key, &index), -2);
    EXPECT_EQ(list.CountMatches(&key), 3);
    // Of equal elements, FindInRange gives the one nearest its start.
    EXPECT_EQ(list.FindInRange(&key, 0, 5, &index), -2);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(list.FindInRange(&key, 5, 0, &index), -2);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(list.FindInRange(&key, 4, 5, &index), -2);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(list.FindInRange(&key, 0, 2, &index), -3);
    EXPECT_EQ(list.FindInRange(&key, -9, 99, &index), -2);  // ends outside the list are clamped
    EXPECT_EQ(index, 3);
    EXPECT_EQ(list.FindInRange(&key, 99, -9, &index), -2);
    EXPECT_EQ(index, 5);
    Tagged out{};
    // The lookups that copy the element answer 0 on success, although Find answers -2 for the same
    // key.
    EXPECT_EQ(list.LookupIndex(&key, &out, &index), 0);
    EXPECT_EQ(out.tag, 0);
    key.key = 4;
    EXPECT_EQ(list.Find(&key, &index), -3);
    EXPECT_EQ(list.Lookup(&key, &out), -3);
    EXPECT_FALSE(list.Contains(&key));
    EXPECT_EQ(list.CountMatches(&key), 0);
    // Removing an absent key gives -1 here and -3 on a plain list.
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
    // On an empty list the range 0..10 is harmless: the key is not found and the position to
    // insert it is 0.
    EXPECT_EQ(list.BinarySearch(0, 10, &key, &position), -3);
    EXPECT_EQ(position, 0);
    AddAll(list, {1, 3, 5, 5});
    struct Case { int key; std::int32_t result, position, first, status; };
    // For an absent key both calls give the place where it belongs: 4 goes before the first 5, at
    // index 2. For a present one FindPosition gives the first equal element, while BinarySearch
    // may stop at either 5.
    const Case cases[] = {
        {4, -3, 2, 2, -3}, {9, -3, 4, 4, -3}, {0, -3, 0, 0, -3},
        {1, -2, 0, 0, 0},  {3, -2, 1, 1, 0},  {5, -2, -1, 2, 0},  // -1: any of the equal ones
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.BinarySearch(0, 3, &c.key, &position), c.result) << c.key;
        if (c.position >= 0) {
            EXPECT_EQ(position, c.position) << c.key;
        }
        std::int32_t status = 7;
        EXPECT_EQ(list.FindPosition(&c.key, &status), c.first) << c.key;
        EXPECT_EQ(status, c.status) << c.key;
    }
    EXPECT_EQ(list.FindPosition(&key, nullptr), 2);
}

TEST(SortedList, PositionalEditsAndReordering) {
    clsSortedList list(sizeof(int), CompareInts);
    AddAll(list, {1, 3, 5, 5, 7});
    int two = 2, five = 5;
    // The lower key 2 is absent, so removal starts where it would be inserted, at index 1. The
    // upper key ends it at the first 5, index 2, so the second 5 survives.
    EXPECT_EQ(list.RemoveKeyRange(&two, &five), 0);  // 3 and the first 5
    EXPECT_EQ(Items(list), (std::vector<int>{1, 5, 7}));
    int eight = 8, nine = 9;
    EXPECT_EQ(list.RemoveKeyRange(&eight, &nine), -3);

    int v = 6;
    // The index names the element to replace, not where the new one lands: 6 goes between 5 and 7.
    EXPECT_EQ(list.SetAt(&v, 0), 0);  // 1 goes, 6 lands in order
    EXPECT_EQ(Items(list), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(list.SetAt(&v, 3), -1);

    v = 0;
    // Append ignores the order and leaves the 0 at the end. Searches by order cannot be relied on
    // until Resort has run.
    EXPECT_EQ(list.Append(&v), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{5, 6, 7, 0}));
    EXPECT_EQ(list.Resort(), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{0, 5, 6, 7}));

    // Changing the compare function reorders the existing elements at once, so the Add that
    // follows finds the list already in descending order.
    list.SetCompareFunc(CompareIntsDescending);
    EXPECT_EQ(Items(list), (std::vector<int>{7, 6, 5, 0}));
    EXPECT_EQ(list.Add(&two), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{7, 6, 5, 2, 0}));
    std::unique_ptr<clsSortedList> clone(list.Clone());
    EXPECT_EQ(Items(*clone), Items(list));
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
    // The 3 in the list lies between 2 and 4, so the two would need separate gaps. The insert is
    // refused as a whole and nothing is added.
    EXPECT_EQ(list.InsertSortedList(&straddles), -1);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(list.InsertSortedList(&fits), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 3, 4, 4, 5}));
    // The iterator stood on 5 at index 2. That index now holds the first 4, so code walking a list
    // across such an insert has to reposition itself.
    EXPECT_EQ(it.GetIndex(), 2);  // a block insert sends no notice
    EXPECT_EQ(list.InsertSortedList(&empty), 0);
    EXPECT_EQ(list.InsertSortedList(nullptr), -1);
}

// ---- Sorted set ----

TEST(SortedSet, RefusesDuplicatesWithTwo) {
    clsSortedSet set(sizeof(int), CompareInts);
    int five = 5;
    EXPECT_EQ(set.Add(&five), 0);
    EXPECT_EQ(set.Add(&five), 2);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.CountMatches(&five), 1);
    // Giving a position, or using Append, does not get round the check for duplicates.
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
    // 5 is already held at index 2, another place than the one being replaced, so the call is
    // refused and the 1 stays.
    EXPECT_EQ(set.SetAt(&five, 0), 2);
    EXPECT_EQ(Items(set), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(set.SetAt(&four, 0), 0);
    EXPECT_EQ(Items(set), (std::vector<int>{3, 4, 5}));
    // The element being replaced does not count as a duplicate of its replacement.
    EXPECT_EQ(set.SetAt(&five, 2), 0);  // replacing an element by its equal
    EXPECT_EQ(set.SetAt(&one, 3), -1);
    EXPECT_EQ(Items(set), (std::vector<int>{3, 4, 5}));
}

TEST(SortedSet, ReplaceIntersectAndClone) {
    clsSortedSet set(sizeof(int), CompareInts);
    AddAll(set, {3, 5});
    int three = 3, four = 4, five = 5, absent = 9;
    // The new value is already present, so the exchange fails with -1 and the old 3 stays in the
    // set.
    EXPECT_EQ(set.Replace(&three, &five), -1);
    EXPECT_EQ(Items(set), (std::vector<int>{3, 5}));
    // With the old element absent, nothing is added. Had the 4 gone in here, the next Replace
    // would be refused as a duplicate.
    EXPECT_EQ(set.Replace(&absent, &four), -1);
    EXPECT_EQ(set.Replace(&three, &four), 0);
    EXPECT_EQ(Items(set), (std::vector<int>{4, 5}));

    clsSortedSet a(sizeof(int), CompareInts), b(sizeof(int), CompareInts);
    AddAll(a, {1, 2, 3});
    AddAll(b, {2, 3, 4, 5});
    // Runs the intersection both ways, with the shorter set first and then the longer, since
    // neither the result nor its order may depend on the side.
    for (auto [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        std::unique_ptr<clsSortedSet> both(x->Intersect(y));
        EXPECT_EQ(Items(*both), (std::vector<int>{2, 3}));
        EXPECT_EQ(both->GetCompareFunc(), &CompareInts);
    }
    clsSortedSet descending(sizeof(int), CompareIntsDescending);
    AddAll(descending, {3, 2});
    std::unique_ptr<clsSortedSet> none(a.Intersect(&descending));
    // Both sets hold 2 and 3, but their compare functions differ, and the intersection is then
    // empty.
    EXPECT_TRUE(none->IsEmpty());

    std::unique_ptr<clsSortedSet> clone(b.Clone());
    EXPECT_EQ(Items(*clone), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(clone->Add(&four), 2);

    // A new order that makes elements equal keeps one of each.
    clsSortedSet byTens(sizeof(int), CompareInts);
    // Under the new order 11 and 12 both count as 1 and are equal. The earlier of them in the old
    // order, 11, is the one that stays.
    AddAll(byTens, {11, 25, 12, 31});
    byTens.SetCompareFunc([](const void* x, const void* y, std::intptr_t) {
        int p = *static_cast<const int*>(x) / 10, q = *static_cast<const int*>(y) / 10;
        return p < q ? -1 : p > q ? 1 : 0;
    });
    EXPECT_EQ(Items(byTens), (std::vector<int>{11, 25, 31}));
}
