/*
 * Checks the string dictionary and the string set through their return codes and the keys they
 * hold. The dictionary test runs a table of steps in order on one dictionary and compares the code
 * and the whole key sequence after each, so every step builds on those before it. The codes
 * expected are 0 for done, 2 for a key already there, -1 for a missing argument and -3 for a key
 * not found.
 */
#include "modules/common/STRDICT.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Walks the dictionary from position 0 until GetNext returns false, copying each key, so an empty
// dictionary gives an empty list.
std::vector<std::string> Keys(const clsStringDictionary& dictionary) {
    std::vector<std::string> keys;
    std::size_t at = 0;
    const char* key = nullptr;
    while (dictionary.GetNext(&at, &key)) keys.push_back(key);
    return keys;
}

}  // namespace

TEST(StringDictionary, KeysAreCaseSensitiveInByteOrderAndTheFirstValueStays) {
    clsStringDictionary dictionary;
    int road = 1, lower = 2, other = 3, high = 4, alley = 5;
    void* value = nullptr;
    // Changed to "Xxxx" after it has been added; "Road" must still be found then, which fails if
    // the dictionary keeps the caller's pointer.
    std::string copied = "Road";
    struct Step {
        const char* label;
        std::function<std::int32_t()> run;
        std::int32_t result;
        std::vector<std::string> keys;  // after the step, in GetNext's order
    };
    // The byte 0xE9 is negative as a signed char and would sort before "Ro"; being expected last,
    // it has to be compared as unsigned.
    const std::string e = "\xE9t\xE9";
    // The steps capture the locals by reference and depend on their order: the second removal of
    // "Road" gives -3 only because the first took it out.
    const Step steps[] = {
        {"lower first", [&] { return dictionary.Add("road", &lower); }, 0, {"road"}},
        {"upper sorts before", [&] { return dictionary.Add(copied.c_str(), &road); }, 0, {"Road", "road"}},
        {"its own copy of the key", [&] { copied = "Xxxx"; return dictionary.Lookup("Road", &value); }, 0, {"Road", "road"}},
        {"existing key", [&] { return dictionary.Add("Road", &other); }, 2, {"Road", "road"}},
        {"bytes above 127 last", [&] { return dictionary.Add(e.c_str(), &high); }, 0, {"Road", "road", e}},
        {"a prefix before its longer key", [&] { return dictionary.Add("Ro", &alley); }, 0, {"Ro", "Road", "road", e}},
        {"no key", [&] { return dictionary.Add(nullptr, &other); }, -1, {"Ro", "Road", "road", e}},
        {"remove the middle", [&] { value = nullptr; return dictionary.Remove("Road", &value); }, 0, {"Ro", "road", e}},
        {"remove again", [&] { return dictionary.Remove("Road"); }, -3, {"Ro", "road", e}},
        {"remove other case", [&] { return dictionary.Remove("ROAD"); }, -3, {"Ro", "road", e}},
        {"remove no key", [&] { return dictionary.Remove(nullptr); }, -1, {"Ro", "road", e}},
        {"remove the first", [&] { return dictionary.Remove("Ro"); }, 0, {"road", e}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        EXPECT_EQ(s.run(), s.result);
        EXPECT_EQ(Keys(dictionary), s.keys);
    }
    // The removing step cleared the variable first, so this can't be left over from the earlier
    // Lookup. The later removals pass no place for a value.
    EXPECT_EQ(value, &road);  // the first value stayed and came out with the key

    EXPECT_EQ(dictionary.Lookup("road", &value), 0);
    EXPECT_EQ(value, &lower);
    EXPECT_EQ(dictionary.Lookup("ROAD", &value), -3);
    EXPECT_EQ(dictionary.Lookup("road", nullptr), -1);
    EXPECT_EQ(dictionary.Lookup(nullptr, &value), -1);

    // Drops the keys only: the values are addresses of locals in this test, which are read again
    // below.
    dictionary.DeleteAll();
    EXPECT_EQ(dictionary.GetCount(), 0);
    EXPECT_TRUE(Keys(dictionary).empty());
    EXPECT_EQ(lower, 2);  // the values stay their owners'
    EXPECT_EQ(road, 1);
    EXPECT_EQ(dictionary.Add("road", &lower), 0);  // usable again
}

// The set answers a repeated key with 2, as the dictionary does, and treats "Road" and "road" as
// different names.
TEST(StringDictionary, TheKeySetIsTheCoreLibrarysCaseSensitiveSet) {
    clsStringSet set;
    std::string name = "62";
    EXPECT_EQ(set.Add(name.c_str()), 0);
    EXPECT_EQ(set.Add("62"), 2);
    name = "99";  // the set keeps its own copy
    EXPECT_TRUE(set.Contains("62"));
    EXPECT_FALSE(set.Contains("99"));
    EXPECT_EQ(set.Add("Road"), 0);
    EXPECT_FALSE(set.Contains("road"));
    // A null name counts as not contained.
    EXPECT_FALSE(set.Contains(static_cast<const char*>(nullptr)));
    set.RemoveAll();
    EXPECT_FALSE(set.Contains("62"));
}
