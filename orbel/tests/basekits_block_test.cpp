#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "orbel/BASEKITS_BLOCK.h"
#include "orbel/tests/orbel_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;

namespace {

// A block allocator that lets a number of calls through and then refuses.
int allocationsAllowed = 0;
void* RationedRealloc(void* block, std::size_t bytes) {
    if (allocationsAllowed <= 0) return nullptr;
    --allocationsAllowed;
    return std::realloc(block, bytes);
}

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
Wide MakeWide(int v) {
    Wide w{};
    w.head = v;
    w.tail = ~v;
    std::memset(w.middle, v & 0x7f, sizeof w.middle);
    return w;
}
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
    ASSERT_EQ(a.GetBlockLimit(), 2032);
    for (int i = 0; i < 2033; ++i) {
        Wide w = MakeWide(i);
        ASSERT_TRUE(a.Add(&w));
    }
    auto* p2031 = static_cast<char*>(a.ElementPtr(2031));
    EXPECT_EQ(static_cast<char*>(a.ElementPtr(2030)) + 32, p2031);  // same block
    EXPECT_NE(static_cast<char*>(a.ElementPtr(2032)), p2031 + 32);  // next block
    EXPECT_EQ(WideValue(a, 2032), 2032);

    // Inserting at the front pushes the first block's last element into the first slot of
    // the second.
    Wide front = MakeWide(-1);
    void* secondSlot0 = a.ElementPtr(2032);
    ASSERT_TRUE(a.InsertAt(0, &front));
    EXPECT_EQ(a.GetCount(), 2034);
    EXPECT_EQ(a.ElementPtr(2032), secondSlot0);
    EXPECT_EQ(WideValue(a, 2032), 2031);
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
    auto make = [](int v) { Big b{}; b.value = v; b.check = -v; b.fill[0] = b.fill[991] = static_cast<char>(v); return b; };
    for (std::int16_t step : {std::int16_t{20}, std::int16_t{-40}, std::int16_t{0}}) {
        clsBlockArray a(sizeof(Big), 0, step, false);
        std::vector<int> model;
        std::mt19937 rng(7);
        for (int n = 0; n < 3000; ++n) {
            int op = static_cast<int>(rng() % 10);
            int count = static_cast<int>(model.size());
            if (op < 4 || count == 0) {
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
    ASSERT_TRUE(a.SetAtGrow(5, &v));
    EXPECT_EQ(a.GetCount(), 6);
    int out = -1;
    EXPECT_TRUE(a.GetAt(5, &out));
    EXPECT_EQ(out, 9);

    struct Case { const char* what; bool result; };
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
    EXPECT_EQ(list.GetCapacity(), 21);
    ASSERT_TRUE(list.SetSize(500));
    const std::int32_t grown = list.GetCapacity();
    ASSERT_TRUE(list.RemoveAll());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCapacity(), grown);

    // A positive step gives back all but half a step once the slack is large enough.
    clsBlockArray plain(4);
    ASSERT_TRUE(plain.SetSize(500));
    ASSERT_TRUE(plain.SetSize(480));  // slack 30: released down to 10 of slack
    EXPECT_EQ(plain.GetCapacity(), 490);
    ASSERT_TRUE(plain.SetSize(470));  // slack 20: kept
    EXPECT_EQ(plain.GetCapacity(), 490);

    // FreeExtra trims to the count and the elements stay.
    for (int i = 0; i < 470; ++i) plain.SetAt(i, &i);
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
    for (int i = 0; i < n; ++i) EXPECT_EQ(WideValue(a, i), i);
    ASSERT_TRUE(a.SetSize(5000, true));
    EXPECT_EQ(WideValue(a, n - 1), n - 1);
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
    RationedAllocator none(0);
    std::vector<int> more(40, 7);
    for (int x : more) list.Add(&x);  // uses up the slack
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
            int v = static_cast<int>(rng() % 50);  // plenty of duplicates
            Wide w = MakeWide(v);
            a.Add(&w);
            model.push_back(v);
        }
        std::intptr_t seen = 0;
        struct Ctx { std::intptr_t* seen; };
        Ctx ctx{&seen};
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

TEST(BlockArray, RememberedBlockNeverGoesStale) {
    // 2000-byte elements: 33 to a block, so the array below spans up to some twenty blocks.
    // Reads come right after each change, at random places and then in sweeps both ways, so
    // a remembered block left wrong by any change shows as a wrong element.
    struct Big {
        int value;
        char fill[1992];
        int check;
    };
    static_assert(sizeof(Big) == 2000);
    auto make = [](int v) { Big b{}; b.value = v; b.check = -v; b.fill[0] = b.fill[1991] = static_cast<char>(v); return b; };
    auto compare = [](const void* x, const void* y, std::intptr_t) {
        int a = static_cast<const Big*>(x)->value, b = static_cast<const Big*>(y)->value;
        return (a > b) - (a < b);
    };
    for (std::int16_t step : {std::int16_t{20}, std::int16_t{-40}, std::int16_t{0}}) {
        clsBlockArray a(sizeof(Big), 0, step, false);
        ASSERT_EQ(a.GetBlockLimit(), 33);
        std::vector<int> model;
        std::mt19937 rng(static_cast<unsigned>(31 + step));
        auto expectAt = [&](int i, int n) {
            const clsBlockArray& ca = a;
            const auto* p = static_cast<const Big*>(ca.ElementPtr(i));
            ASSERT_NE(p, nullptr) << "op " << n << " at " << i;
            ASSERT_EQ(p->value, model[i]) << "step " << step << " op " << n << " at " << i;
            ASSERT_EQ(p->check, -model[i]);
            ASSERT_EQ(p->fill[1991], static_cast<char>(model[i]));
        };
        for (int n = 1; n <= 4000; ++n) {
            const int count = static_cast<int>(model.size());
            const int op = static_cast<int>(rng() % 100);
            bool sweep = n % 7 == 1;
            if (op < 30 || count == 0) {
                int at = static_cast<int>(rng() % (count + 1));
                Big b = make(n);
                ASSERT_TRUE(a.InsertAt(at, &b));
                model.insert(model.begin() + at, n);
            } else if (op < 55) {
                int at = static_cast<int>(rng() % count);
                ASSERT_TRUE(a.RemoveAt(at));
                model.erase(model.begin() + at);
            } else if (op < 70) {
                Big b = make(n);
                ASSERT_TRUE(a.Add(&b));
                model.push_back(n);
            } else if (op < 75) {
                // Also just past the end, which grows the array by one.
                int at = static_cast<int>(rng() % (count + 1));
                Big b = make(n);
                ASSERT_TRUE(a.SetAtGrow(at, &b));
                if (at >= count) model.resize(at + 1, 0);
                model[at] = n;
            } else if (op < 82) {
                int size = static_cast<int>(rng() % 700);
                ASSERT_TRUE(a.SetSize(size, true));
                model.resize(size, 0);
            } else if (op < 86) {
                a.Sort(compare, 0);
                std::sort(model.begin(), model.end());
            } else if (op < 88) {
                // Cleared, refilled and written into with no read in between; the full sweep
                // below finds a write that went to the wrong place.
                ASSERT_TRUE(a.RemoveAll());
                model.clear();
                int size = static_cast<int>(rng() % 700);
                ASSERT_TRUE(a.SetSize(size, true));
                model.resize(size, 0);
                for (int k = 0; k < 5 && size > 0; ++k) {
                    int at = static_cast<int>(rng() % size);
                    Big b = make(n);
                    ASSERT_TRUE(a.SetAt(at, &b));
                    model[at] = n;
                }
                sweep = true;
            } else if (op < 91) {
                a.FreeExtra();
                ASSERT_EQ(a.GetCapacity(), count);
            } else if (op < 94) {
                // Empty blocks behind the last element.
                ASSERT_TRUE(a.Reserve(count + static_cast<int>(rng() % 300)));
            } else if (op < 96) {
                // Growth that enlarges the tail block and then cannot chain the next one.
                RationedAllocator one(1);
                int size = count + 100;
                if (a.SetSize(size, true)) model.resize(size, 0);
            } else {
                int at = static_cast<int>(rng() % count);
                Big b = make(n);
                ASSERT_TRUE(a.SetAt(at, &b));
                model[at] = n;
            }
            const int now = static_cast<int>(model.size());
            ASSERT_EQ(a.GetCount(), now);
            ASSERT_GE(a.GetCapacity(), now);
            if (now == 0) {
                ASSERT_EQ(a.ElementPtr(0), nullptr);
                continue;
            }
            expectAt(now - 1, n);
            expectAt(0, n);
            if (n % 7 == 0)
                for (int i = now - 1; i >= 0; --i) expectAt(i, n);
            else if (sweep)
                for (int i = 0; i < now; ++i) expectAt(i, n);
            ASSERT_EQ(a.ElementPtr(now), nullptr);
            // Last, so that the next change starts with the remembered block anywhere.
            for (int probe = 0; probe < 4; ++probe) expectAt(static_cast<int>(rng() % now), n);
            if (HasFatalFailure()) return;
        }
    }
}
