#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "orbel/STRLIST.h"

TEST(StringArray, StoresCopiesAndGrowsWithEmptySlots) {
    clsStringArray array;
    char text[] = "road";
    ASSERT_TRUE(array.SetAt(3, text));
    text[0] = 'l';
    EXPECT_EQ(array.GetCount(), 4);
    const char* got = nullptr;
    ASSERT_TRUE(array.GetAt(3, &got));
    EXPECT_STREQ(got, "road");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(array.GetAt(i, &got));
        EXPECT_STREQ(got, "") << i;
    }
    EXPECT_FALSE(array.GetAt(4, &got));
    EXPECT_FALSE(array.GetAt(-1, &got));
    EXPECT_FALSE(array.SetAt(-1, "x"));

    // Setting a slot from its own text: the old string is freed only after the copy.
    array.GetAt(3, &got);
    ASSERT_TRUE(array.SetAt(3, got));
    array.GetAt(3, &got);
    EXPECT_STREQ(got, "road");

    EXPECT_TRUE(array.Add("rail"));
    EXPECT_TRUE(array.RemoveAt(0));
    EXPECT_FALSE(array.RemoveAt(9));
    array.GetAt(2, &got);
    EXPECT_STREQ(got, "road");
    array.GetAt(3, &got);
    EXPECT_STREQ(got, "rail");

    // Shrinking frees the tail; growing again gives empty slots, never the old strings.
    EXPECT_TRUE(array.SetSize(2));
    EXPECT_TRUE(array.SetSize(5));
    for (int i = 0; i < 5; ++i) {
        array.GetAt(i, &got);
        EXPECT_STREQ(got, "") << i;
    }
    array.SetAt(4, "x");
    EXPECT_TRUE(array.RemoveAll());
    EXPECT_EQ(array.GetCount(), 0);
    array.SetAt(1, "left for the destructor");
}

TEST(StringArray, GetAtBufferHonoursTheMaximum) {
    clsStringArray array;
    array.SetAt(0, "abcd");
    array.SetAt(2, "z");
    struct Case { std::int32_t index; std::int32_t maximum; bool ok; const char* text; };
    const Case cases[] = {
        {0, 5, true, "abcd"},   // text and terminator fit exactly
        {0, 4, false, nullptr}, // one byte short
        {0, -1, true, "abcd"},  // no limit
        {1, 1, true, ""},       // an empty slot reads as an empty text
        {2, 2, true, "z"},
        {3, 10, false, nullptr},
        {-1, 10, false, nullptr},
    };
    for (const auto& c : cases) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(array.GetAtBuffer(c.index, buffer, c.maximum), c.ok) << c.index << " " << c.maximum;
        if (c.ok) {
            EXPECT_STREQ(buffer, c.text);
        } else {
            EXPECT_EQ(buffer[0], '#');
        }
    }
}

TEST(StringMap, AddsLooksUpAndRemovesByByteOrderedKeys) {
    clsStringMap map;
    std::string key = "b";
    EXPECT_EQ(map.Add(key.c_str(), 2), 0);
    key = "x";  // the map keeps its own copy
    EXPECT_EQ(map.Add("a", 1), 0);
    EXPECT_EQ(map.Add("B", 3), 0);
    EXPECT_EQ(map.Add("b", 99), 2);  // present: the old value stays
    EXPECT_EQ(map.Add(nullptr, 5), -1);

    std::intptr_t value = 0;
    EXPECT_EQ(map.Lookup("b", &value), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(map.Lookup("c", &value), -3);
    EXPECT_EQ(map.Lookup(nullptr, &value), -1);
    EXPECT_EQ(map.Lookup("b", nullptr), -1);
    EXPECT_TRUE(map.Contains("B"));
    EXPECT_FALSE(map.Contains("x"));
    EXPECT_FALSE(map.Contains(nullptr));

    // Keys in byte order: upper case before lower case.
    std::vector<std::string> keys;
    std::vector<std::intptr_t> values;
    clsStringMapIterator it(&map);
    const char* k = nullptr;
    while (it.Next(&k, &value)) {
        keys.emplace_back(k);
        values.push_back(value);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "b"}));
    EXPECT_EQ(values, (std::vector<std::intptr_t>{3, 1, 2}));
    EXPECT_FALSE(it.Next(&k, &value));
    clsStringMapIterator none(nullptr);
    EXPECT_FALSE(none.Next(&k, &value));

    value = 0;
    EXPECT_EQ(map.Remove("a", &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(map.Remove("a", &value), -3);
    EXPECT_EQ(map.Remove("B"), 0);
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.RemoveAll(), 0);
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.Add("a", 7), 0);  // freed by the destructor
}

TEST(StringSet, KeepsOneCopyOfEachText) {
    clsStringSet set;
    char text[] = "water";
    EXPECT_EQ(set.Add(text), 0);
    text[0] = 'l';
    EXPECT_EQ(set.Add("water"), 2);
    EXPECT_EQ(set.Add(nullptr), -1);
    EXPECT_EQ(set.Add("Kerb"), 0);
    EXPECT_EQ(set.Add("fence"), 0);
    EXPECT_EQ(set.GetCount(), 3);
    char buffer[8];
    const char* order[] = {"Kerb", "fence", "water"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(set.GetAt(i, buffer, sizeof buffer));
        EXPECT_STREQ(buffer, order[i]);
    }
    EXPECT_FALSE(set.GetAt(0, buffer, 4));
    EXPECT_FALSE(set.GetAt(3, buffer, sizeof buffer));
    const char* probe = "fence";
    EXPECT_TRUE(set.Contains(&probe));
    EXPECT_TRUE(set.Remove("fence"));
    EXPECT_FALSE(set.Remove("fence"));
    EXPECT_FALSE(set.Remove(nullptr));
    EXPECT_FALSE(set.Contains(&probe));
    EXPECT_EQ(set.RemoveAll(), 0);
    EXPECT_EQ(set.GetCount(), 0);
    set.Add("left for the destructor");
}

// ---- Two-way map ----

namespace {

// Orders pairs by their first word only.
int CompareByFirstWord(const void* a, const void* b, std::intptr_t) {
    clsBiMapPair x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x.first < y.first ? -1 : x.first > y.first;
}

// First words that agree in their low byte are the same (a font number with style bits).
int CompareLowByte(const void* a, const void* b, std::intptr_t) {
    BiMapWord x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return static_cast<int>(x & 0xff) - static_cast<int>(y & 0xff);
}

std::vector<std::pair<BiMapWord, BiMapWord>> Pairs(const clsBiMap& map) {
    std::vector<std::pair<BiMapWord, BiMapWord>> out;
    for (std::int32_t i = 0; i < map.GetCount(); ++i) {
        clsBiMapPair p{};
        map.GetAt(i, &p);
        out.emplace_back(p.first, p.second);
    }
    return out;
}

std::vector<BiMapWord> Words(clsSortedSet* set) {
    std::vector<BiMapWord> out;
    for (std::int32_t i = 0; i < set->GetCount(); ++i) {
        BiMapWord w = 0;
        set->GetAt(i, &w);
        out.push_back(w);
    }
    delete set;
    return out;
}

}  // namespace

TEST(BiMap, ASecondPairWithTheSameFirstWordReplacesTheFirst) {
    for (ListCompareFunc pairCompare : {static_cast<ListCompareFunc>(nullptr), CompareByFirstWord}) {
        clsBiMap map(pairCompare, nullptr);
        EXPECT_EQ(map.AddPair(5, 6), 0);
        EXPECT_EQ(map.AddPair(5, 7), 0);
        EXPECT_EQ(Pairs(map), (std::vector<std::pair<BiMapWord, BiMapWord>>{{5, 7}}));
        EXPECT_EQ(map.AddSecondFirst(9, 1), 0);
        EXPECT_EQ(map.AddPair(-3, 9), 0);
        BiMapWord word = 0;
        EXPECT_EQ(map.SecondOf(1, &word), 0);
        EXPECT_EQ(word, 9);
        EXPECT_EQ(map.SecondOf(2, &word), -3);
        // Two pairs share the second word 9: the first in set order answers.
        clsBiMapPair found{};
        EXPECT_EQ(map.FindBySecond(9, &found), 0);
        // Without a pair compare function the set orders the records' bytes.
        EXPECT_EQ(found.first, pairCompare ? -3 : 1);
        EXPECT_EQ(map.FirstOf(7, &word), 0);
        EXPECT_EQ(word, 5);
        EXPECT_EQ(map.FirstOf(8, &word), -3);
        EXPECT_TRUE(map.ContainsFirst(-3));
        EXPECT_FALSE(map.ContainsFirst(4));
        EXPECT_TRUE(map.ContainsSecond(7));
        EXPECT_TRUE(map.ContainsPair({5, 7}));
        EXPECT_FALSE(map.ContainsPair({5, 6}));
        EXPECT_EQ(Words(map.FirstWords()), (std::vector<BiMapWord>{-3, 1, 5}));
        EXPECT_EQ(Words(map.SecondWords()), (std::vector<BiMapWord>{7, 9}));

        EXPECT_EQ(map.SetSecondOf(70, 5), 0);
        EXPECT_TRUE(map.ContainsPair({5, 70}));
        EXPECT_EQ(map.SetSecondOf(1, 4), -3);
        EXPECT_EQ(map.ReplaceByFirst({8, 80}, 4), -3);
        EXPECT_EQ(map.ReplaceByFirst({8, 80}, 5), 0);
        EXPECT_FALSE(map.ContainsFirst(5));
        EXPECT_TRUE(map.ContainsPair({8, 80}));
        EXPECT_EQ(map.RemovePair({0, 80}), 0);  // by its second word
        EXPECT_EQ(map.RemoveBySecond(80), -3);
        EXPECT_EQ(map.RemoveByFirst(1), 0);
        EXPECT_EQ(map.RemoveByFirst(1), -3);
        EXPECT_EQ(Pairs(map), (std::vector<std::pair<BiMapWord, BiMapWord>>{{-3, 9}}));
    }
}

TEST(BiMap, CompareFunctionsDecideWhichWordsAreTheSame) {
    clsBiMap map(CompareByFirstWord, CompareLowByte);
    map.AddPair(0x101, 1);
    // 0x201 has the low byte of 0x101: the new pair takes the old one's place.
    map.AddPair(0x201, 2);
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_TRUE(map.ContainsFirst(0x301));
    // Second words go through the pair compare function, which reads the first word of the
    // records it is given: here an ordinary comparison of the words.
    EXPECT_TRUE(map.ContainsSecond(2));
    EXPECT_FALSE(map.ContainsSecond(1));

    clsBiMap* copy = map.Clone();
    EXPECT_EQ(copy->GetFirstCompareFunc(), CompareLowByte);
    EXPECT_EQ(copy->GetCompareFunc(), CompareByFirstWord);
    copy->AddPair(0x301, 3);
    EXPECT_EQ(Pairs(*copy), (std::vector<std::pair<BiMapWord, BiMapWord>>{{0x301, 3}}));
    EXPECT_EQ(Pairs(map), (std::vector<std::pair<BiMapWord, BiMapWord>>{{0x201, 2}}));
    delete copy;
}

TEST(BiMap, AddsAndRemovesTheListsOfOthersPairByPair) {
    clsBiMap map(CompareByFirstWord, nullptr);
    map.AddPair(1, 10);
    clsList other(sizeof(clsBiMapPair), nullptr);
    const clsBiMapPair more[] = {{1, 11}, {2, 20}, {3, 30}};
    for (const auto& p : more) other.Add(&p);
    EXPECT_EQ(map.AddList(&other), 0);
    EXPECT_EQ(Pairs(map), (std::vector<std::pair<BiMapWord, BiMapWord>>{{1, 11}, {2, 20}, {3, 30}}));
    EXPECT_EQ(map.AddList(&map), 0);
    EXPECT_EQ(map.GetCount(), 3);
    clsList gone(sizeof(clsBiMapPair), nullptr);
    const clsBiMapPair less[] = {{0, 20}, {0, 99}};
    for (const auto& p : less) gone.Add(&p);
    EXPECT_EQ(map.RemoveList(&gone), 0);
    EXPECT_EQ(Pairs(map), (std::vector<std::pair<BiMapWord, BiMapWord>>{{1, 11}, {3, 30}}));
}

// ---- Bucket table ----

TEST(BucketArray, FillsBucketsInRangeAndWalksThemInOrder) {
    clsBucketArray buckets(3, sizeof(std::int32_t));
    const std::int32_t values[] = {10, 11, 20, 21, 22};
    EXPECT_TRUE(buckets.Add(2, &values[2]));
    EXPECT_TRUE(buckets.Add(0, &values[0]));
    EXPECT_TRUE(buckets.Add(2, &values[3]));
    EXPECT_TRUE(buckets.Add(0, &values[1]));
    EXPECT_FALSE(buckets.Add(3, &values[4]));
    EXPECT_FALSE(buckets.Add(-1, &values[4]));
    EXPECT_EQ(buckets.GetTotalCount(), 4);
    EXPECT_EQ(buckets.GetBucket(1), nullptr);  // never used, never made

    std::vector<std::int32_t> seen;
    clsBucketArrayCursor cursor(&buckets);
    std::int32_t v = 0;
    while (cursor.Next(&v) == 0) seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{10, 11, 20, 21}));
    EXPECT_EQ(cursor.Next(&v), -4);

    buckets.EmptyAll();
    EXPECT_EQ(buckets.GetTotalCount(), 0);
    ASSERT_NE(buckets.GetBucket(0), nullptr);  // kept for reuse
    cursor.Reset();
    EXPECT_EQ(cursor.Next(&v), -4);
    buckets.Add(1, &values[4]);
    cursor.Reset();
    EXPECT_EQ(cursor.Next(&v), 0);
    EXPECT_EQ(v, 22);
    clsBucketArrayCursor none(nullptr);
    EXPECT_EQ(none.Next(&v), -4);
}

// ---- Set with use counts ----

namespace {

struct Key {
    std::int32_t area;
    std::int32_t id;
};

// Orders by id, then area: a compare function that sees only the key part of a record.
int CompareKeys(const void* a, const void* b, std::intptr_t) {
    Key x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    if (x.id != y.id) return x.id < y.id ? -1 : 1;
    return x.area < y.area ? -1 : x.area > y.area;
}

}  // namespace

TEST(CountedSet, CountsUsesAndDropsAnElementAtZero) {
    for (ListCompareFunc compare : {static_cast<ListCompareFunc>(nullptr), CompareKeys}) {
        clsCountedSet set(sizeof(Key), compare);
        const Key k1{1, 5}, k2{2, 3};
        EXPECT_EQ(set.Add(&k1), 0);
        EXPECT_EQ(set.Add(&k1), 0);
        EXPECT_EQ(set.Add(&k2), 0);
        EXPECT_EQ(set.GetCount(), 2);
        EXPECT_EQ(set.CountOf(&k1), 2);
        EXPECT_EQ(set.CountMatches(&k1), 2);
        EXPECT_EQ(set.TotalCount(), 3);
        EXPECT_TRUE(set.Contains(&k2));

        EXPECT_EQ(set.Remove(&k1), 0);
        EXPECT_EQ(set.CountOf(&k1), 1);
        EXPECT_EQ(set.Remove(&k1), 0);
        EXPECT_EQ(set.CountOf(&k1), 0);
        EXPECT_FALSE(set.Contains(&k1));
        EXPECT_EQ(set.Remove(&k1), -1);

        Key out{};
        EXPECT_EQ(set.GetAt(0, &out), 0);
        EXPECT_EQ(out.id, 3);
        EXPECT_EQ(set.GetAt(1, &out), -1);
        EXPECT_EQ(set.GetAt(-1, &out), -1);
    }
}

TEST(CountedSet, KeepsKeyOrderWhateverTheCounts) {
    clsCountedSet set(sizeof(Key), CompareKeys);
    const Key keys[] = {{1, 9}, {1, 2}, {3, 5}, {1, 2}, {0, 5}};
    for (const auto& k : keys) set.Add(&k);
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < set.GetCount(); ++i) {
        Key k{};
        set.GetAt(i, &k);
        ids.push_back(k.id * 10 + k.area);
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{21, 50, 53, 91}));
    EXPECT_EQ(set.TotalCount(), 5);
}

// ---- Queue ----

TEST(Queue, FirstInFirstOut) {
    clsQueue queue(sizeof(std::int32_t));
    std::int32_t v = 0;
    EXPECT_EQ(queue.TakeFirst(&v), -3);
    clsQueueCursor cursor(&queue);
    EXPECT_EQ(cursor.Next(&v), -4);
    EXPECT_EQ(queue.Reserve(10), 0);
    for (std::int32_t i = 1; i <= 3; ++i) EXPECT_EQ(queue.Add(&i), 0);
    EXPECT_EQ(queue.GetElementSize(), 4);
    EXPECT_EQ(queue.TakeFirst(&v), 0);
    EXPECT_EQ(v, 1);
    const std::int32_t four = 4;
    queue.Add(&four);
    std::vector<std::int32_t> seen;
    while (cursor.Next(&v) == 0) seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{2, 3, 4}));
    EXPECT_EQ(queue.GetCount(), 0);
    clsQueueCursor none(nullptr);
    EXPECT_EQ(none.Next(&v), -4);
}
