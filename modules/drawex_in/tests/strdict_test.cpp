/*
 * Checks the string dictionary and the string set through their return codes: 0 for success, 2 for
 * a key already there, -1 for a null argument and -3 for a key not found. Keys come back in byte
 * order, not insertion order.
 */
#include "modules/common/STRDICT.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(StringDictionary, KeysAreCaseSensitiveInByteOrderAndTheFirstValueStays) {
    clsStringDictionary dictionary;
    int road = 1, lower = 2, other = 3, high = 4;
    EXPECT_EQ(dictionary.Add("road", &lower), 0);
    EXPECT_EQ(dictionary.Add("Road", &road), 0);
    EXPECT_EQ(dictionary.Add("Road", &other), 2);
    EXPECT_EQ(dictionary.Add("\xE9t\xE9", &high), 0);  // bytes above 127 sort last
    EXPECT_EQ(dictionary.Add(nullptr, &other), -1);
    std::vector<std::string> keys;
    std::size_t at = 0;
    // GetNext walks by the position in `at`, which starts at 0 and which the call moves on.
    const char* key = nullptr;
    void* value = nullptr;
    while (dictionary.GetNext(&at, &key, &value)) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Road", "road", "\xE9t\xE9"}));

    EXPECT_EQ(dictionary.Lookup("Road", &value), 0);
    EXPECT_EQ(value, &road);
    EXPECT_EQ(dictionary.Lookup("ROAD", &value), -3);
    EXPECT_EQ(dictionary.Lookup("Road", nullptr), -1);
    EXPECT_EQ(dictionary.Remove("road", &value), 0);
    EXPECT_EQ(value, &lower);
    EXPECT_EQ(dictionary.Remove("road"), -3);
    dictionary.DeleteAll();
    EXPECT_EQ(dictionary.GetCount(), 0);
    // DeleteAll drops the entries only; the dictionary held plain pointers to these locals.
    EXPECT_EQ(road, 1);  // the values stay their owners'

    clsStringSet set;
    EXPECT_TRUE(set.Add("Road"));
    EXPECT_FALSE(set.Add("Road"));
    EXPECT_TRUE(set.Contains("Road"));
    EXPECT_FALSE(set.Contains("road"));
}
