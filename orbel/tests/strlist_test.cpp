#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "orbel/STRLIST.h"

namespace {

// A caller's text on the heap, so that freeing it shows (under ASan) who still reads it.
std::unique_ptr<char[]> HeapText(const char* text) {
    auto copy = std::make_unique<char[]>(std::strlen(text) + 1);
    std::strcpy(copy.get(), text);
    return copy;
}

std::vector<std::string> Texts(const clsStringArray& array) {
    std::vector<std::string> out;
    const char* text = nullptr;
    for (std::int32_t i = 0; array.GetAt(i, &text); ++i) out.emplace_back(text);
    return out;
}

// "key=value ..." in map order.
std::string Entries(clsStringMap& map) {
    std::string out;
    clsStringMapIterator it(&map);
    const char* key = nullptr;
    std::intptr_t value = 0;
    while (it.Next(&key, &value)) out += (out.empty() ? "" : " ") + std::string(key) + "=" + std::to_string(value);
    return out;
}

std::string Texts(const clsStringSet& set) {
    std::string out;
    char buffer[64];
    for (std::int32_t i = 0; set.GetAt(i, buffer, sizeof buffer); ++i) out += (out.empty() ? "" : " ") + std::string(buffer);
    return out;
}

}  // namespace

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

TEST(StringArray, InsertAtCopiesTheTextBeforeAnIndexOrAtTheEnd) {
    clsStringArray array;
    char text[] = "b";
    EXPECT_TRUE(array.InsertAt(0, text));
    EXPECT_TRUE(array.InsertAt(0, "a"));
    EXPECT_TRUE(array.InsertAt(2, "c"));
    EXPECT_TRUE(array.InsertAt(1, nullptr));
    EXPECT_FALSE(array.InsertAt(5, "z"));
    EXPECT_FALSE(array.InsertAt(-1, "z"));
    text[0] = 'x';
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"a", "", "b", "c"}));
}

// ---- Through the untyped interface of the bases ----

TEST(StringArray, TheBaseInterfaceStoresCopies) {
    clsStringArray array;
    clsBlockArray& base = array;
    auto road = HeapText("road"), rail = HeapText("rail"), lane = HeapText("lane"), path = HeapText("path");
    const char* p = road.get();
    EXPECT_TRUE(base.Add(&p));
    p = rail.get();
    EXPECT_TRUE(base.InsertAt(0, &p));
    p = lane.get();
    EXPECT_TRUE(base.SetAtGrow(3, &p));  // grows, with an empty slot between
    p = path.get();
    EXPECT_TRUE(base.SetAt(1, &p));      // in place of "road"
    EXPECT_FALSE(base.SetAt(4, &p));     // the base's SetAt never grows
    EXPECT_FALSE(base.InsertAt(9, &p));
    EXPECT_FALSE(base.Add(nullptr));
    EXPECT_EQ(array.GetCount(), 4);

    // Reading through the base gives the array's own pointer, not the caller's.
    char* stored = nullptr;
    ASSERT_TRUE(base.GetAt(1, &stored));
    EXPECT_NE(stored, path.get());
    path[0] = 'X';
    road.reset();
    rail.reset();
    lane.reset();
    path.reset();
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"rail", "path", "", "lane"}));

    // A slot set from its own text, and a null text pointer: an empty slot.
    ASSERT_TRUE(base.GetAt(3, &stored));
    EXPECT_TRUE(base.SetAt(3, &stored));
    const char* none = nullptr;
    EXPECT_TRUE(base.SetAt(0, &none));
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"", "path", "", "lane"}));
}

TEST(StringMap, TheBaseInterfaceStoresCopiesOfTheKeysAndFreesThem) {
    clsStringMap map;
    clsSortedList& base = map;
    auto a = HeapText("a"), b = HeapText("b"), c = HeapText("c"), d = HeapText("d");
    clsStringMapEntry entry{b.get(), 2};
    EXPECT_EQ(base.Add(&entry), 0);
    EXPECT_EQ(base.Add(&entry), 2);  // the key is there: nothing changes
    entry = {a.get(), 1};
    EXPECT_EQ(base.Insert(&entry, 5), 0);  // in key order, whatever the index
    entry = {c.get(), 3};
    EXPECT_EQ(base.Append(&entry), 0);
    entry = {nullptr, 4};
    EXPECT_EQ(base.Add(&entry), -1);
    EXPECT_EQ(base.Add(nullptr), -1);
    a.reset();
    b.reset();
    c.reset();
    EXPECT_EQ(Entries(map), "a=1 b=2 c=3");

    // SetAt replaces an entry and keeps the key order; a key another entry holds is refused.
    entry = {d.get(), 4};
    EXPECT_EQ(base.SetAt(&entry, 0), 0);
    d.reset();
    entry = {const_cast<char*>("c"), 9};
    EXPECT_EQ(base.SetAt(&entry, 0), 2);
    EXPECT_EQ(Entries(map), "b=2 c=3 d=4");

    // Entries of a plain list are copied too.
    auto e = HeapText("e"), f = HeapText("f");
    clsList plain(static_cast<std::int16_t>(sizeof(clsStringMapEntry)), nullptr);
    clsStringMapEntry more[] = {{f.get(), 6}, {e.get(), 5}};
    plain.Add(&more[0]);
    plain.Add(&more[1]);
    EXPECT_EQ(base.InsertList(&plain, 0), 0);
    e.reset();
    f.reset();
    EXPECT_EQ(Entries(map), "b=2 c=3 d=4 e=5 f=6");

    // Removals through the base free the copies (LeakSanitizer would report them).
    EXPECT_EQ(base.RemoveAt(0), 0);
    EXPECT_EQ(base.RemoveRange(1, 2), 0);
    clsStringMapEntry probe{const_cast<char*>("f"), 0};
    EXPECT_EQ(base.Remove(&probe), 0);
    EXPECT_EQ(Entries(map), "c=3");

    // A clone owns its keys.
    std::unique_ptr<clsSortedList> clone(base.Clone());
    map.RemoveAll();
    auto* copy = dynamic_cast<clsStringMap*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Entries(*copy), "c=3");
}

TEST(StringSet, TheBaseInterfaceStoresCopiesAndFreesThem) {
    clsStringSet set;
    clsSortedSet& base = set;
    auto water = HeapText("water"), fence = HeapText("fence"), kerb = HeapText("kerb"), gate = HeapText("gate");
    const char* p = water.get();
    EXPECT_EQ(base.Add(&p), 0);
    EXPECT_EQ(base.Add(&p), 2);
    p = fence.get();
    EXPECT_EQ(base.Insert(&p, 7), 0);
    p = kerb.get();
    EXPECT_EQ(base.Append(&p), 0);
    p = nullptr;
    EXPECT_EQ(base.Add(&p), -1);
    water.reset();
    fence.reset();
    kerb.reset();
    EXPECT_EQ(Texts(set), "fence kerb water");

    // SetAt and Replace copy the new text and free the old copy.
    p = gate.get();
    EXPECT_EQ(base.SetAt(&p, 1), 0);
    gate.reset();
    const char* old = "water";
    const char* wall = "wall";
    EXPECT_EQ(base.Replace(&old, &wall), 0);
    EXPECT_EQ(base.Replace(&old, &wall), -1);
    // Set from the set's own text: copied before the old one goes.
    const char* stored = nullptr;
    ASSERT_EQ(base.GetAt(0, &stored), 0);
    EXPECT_EQ(base.SetAt(&stored, 0), 0);
    ASSERT_EQ(base.GetAt(0, &stored), 0);
    EXPECT_EQ(base.SetAt(&stored, 1), 2);  // another element holds that text
    EXPECT_EQ(Texts(set), "fence gate wall");

    // Clone and Intersect answer string sets with copies of their own.
    std::unique_ptr<clsSortedSet> clone(base.Clone());
    clsStringSet other;
    other.Add("gate");
    other.Add("wall");
    other.Add("x");
    std::unique_ptr<clsSortedSet> both(base.Intersect(&other));
    EXPECT_EQ(base.RemoveRange(0, 1), 0);
    EXPECT_EQ(base.RemoveAt(0), 0);
    EXPECT_EQ(set.GetCount(), 0);
    other.RemoveAll();
    auto* cloned = dynamic_cast<clsStringSet*>(clone.get());
    auto* common = dynamic_cast<clsStringSet*>(both.get());
    ASSERT_NE(cloned, nullptr);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(Texts(*cloned), "fence gate wall");
    EXPECT_EQ(Texts(*common), "gate wall");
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

namespace {

struct SecondsSeen {
    std::vector<BiMapWord> words;
    BiMapWord stopAt = -1;
    clsBiMap* removeFrom = nullptr;  // removes each visited pair during the walk
};

int CollectSecond(BiMapWord second, void* argument) {
    auto* seen = static_cast<SecondsSeen*>(argument);
    seen->words.push_back(second);
    if (seen->removeFrom) seen->removeFrom->RemoveBySecond(second);
    return second == seen->stopAt ? 42 : 0;
}

}  // namespace

TEST(BiMap, LooksUpAddsRemovesAndWalksBySpecificWords) {
    clsBiMap map(CompareByFirstWord, nullptr);
    EXPECT_EQ(map.Add(3, 30), 0);
    EXPECT_EQ(map.Add(1, 10), 0);
    EXPECT_EQ(map.Add(2, 20), 0);
    EXPECT_EQ(map.Add(1, 11), 0);  // same first word: replaces
    EXPECT_EQ(Pairs(map), (std::vector<std::pair<BiMapWord, BiMapWord>>{{1, 11}, {2, 20}, {3, 30}}));

    struct Case { BiMapWord first; std::int32_t result; BiMapWord second; };
    const Case cases[] = {{1, 0, 11}, {3, 0, 30}, {0, -3, -7}, {4, -3, -7}};
    for (const auto& c : cases) {
        BiMapWord second = -7;
        EXPECT_EQ(map.LookupSecond(c.first, &second), c.result) << c.first;
        EXPECT_EQ(second, c.second) << c.first;
    }

    SecondsSeen all;
    EXPECT_EQ(map.ForEach(CollectSecond, &all), 0);
    EXPECT_EQ(all.words, (std::vector<BiMapWord>{11, 20, 30}));
    SecondsSeen stopped;
    stopped.stopAt = 20;
    EXPECT_EQ(map.ForEach(CollectSecond, &stopped), 42);
    EXPECT_EQ(stopped.words, (std::vector<BiMapWord>{11, 20}));
    EXPECT_EQ(map.ForEach(static_cast<BiMapVisitFunc>(nullptr), nullptr), -1);
    EXPECT_EQ(Words(map.FirstWords()), (std::vector<BiMapWord>{1, 2, 3}));

    EXPECT_EQ(map.RemoveByFirst(2), 0);
    EXPECT_EQ(map.RemoveByFirst(2), -3);
    // Pairs removed by the function during the walk are neither skipped nor seen twice.
    SecondsSeen emptying;
    emptying.removeFrom = &map;
    EXPECT_EQ(map.ForEach(CollectSecond, &emptying), 0);
    EXPECT_EQ(emptying.words, (std::vector<BiMapWord>{11, 30}));
    EXPECT_TRUE(map.IsEmpty());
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

// A walk sees what is added ahead of it, in the bucket it reads or in buckets made after it
// began, and not what lands behind it; among many buckets it passes over those never made.
TEST(BucketArray, AWalkSeesWhatIsAddedAheadOfIt) {
    clsBucketArray buckets(256, sizeof(std::int32_t));
    const std::int32_t values[] = {1, 2, 3, 4, 5, 6};
    buckets.Add(100, &values[0]);
    clsBucketArrayCursor cursor(&buckets);
    std::vector<std::int32_t> seen;
    std::int32_t v = 0;
    ASSERT_EQ(cursor.Next(&v), 0);
    seen.push_back(v);
    buckets.Add(100, &values[1]);  // the bucket being read
    buckets.Add(7, &values[2]);    // behind
    buckets.Add(255, &values[3]);  // ahead, made now
    buckets.Add(101, &values[4]);
    while (cursor.Next(&v) == 0) seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 5, 4}));
    EXPECT_EQ(buckets.GetTotalCount(), 5);
    EXPECT_EQ(buckets.NextMade(0), 7);
    EXPECT_EQ(buckets.NextMade(102), 255);
    EXPECT_EQ(buckets.NextMade(256), 256);
    ASSERT_NE(buckets.GetBucket(255), nullptr);
    EXPECT_EQ(buckets.GetBucket(254), nullptr);
    EXPECT_EQ(buckets.GetBucket(256), nullptr);
    buckets.EmptyAll();
    EXPECT_EQ(buckets.GetTotalCount(), 0);
    EXPECT_EQ(buckets.NextMade(0), 7);  // made buckets stay for reuse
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
