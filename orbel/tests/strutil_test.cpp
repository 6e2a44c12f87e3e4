/*
 * Checks the text helpers (replacing, path splitting and joining, GUID text, number reading) and
 * clsKeyValueText, mostly by running tables of inputs against expected results. The helpers are
 * plain calls without state between them. clsKeyValueText does keep state: lookups and the entry
 * walk both go through CurrentKey, so a lookup in the middle of a walk moves it. Its tokens come
 * back in one buffer that objects share, so the order of calls matters in those tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "orbel/STRUTIL.h"

// The returned count can be higher than the number of replacements made. In "aaa" the text "aa"
// starts at 0 and at 1, which counts 2, but the first replacement uses up both characters and
// leaves one "a" behind the "b". So the count must not be used to work out the new length. An
// empty search text matches nothing, and a null replacement deletes what was found.
TEST(StrUtil, ReplaceAll) {
    struct Case { const char* text; const char* from; const char* to; std::int32_t count; const char* result; };
    const Case cases[] = {
        {"a-b-c", "-", "+", 2, "a+b+c"},
        {"aaa", "aa", "b", 2, "ba"},  // counted overlapping, replaced once
        {"abc", "x", "y", 0, "abc"},
        {"abc", "", "y", 0, "abc"},
        {"%DIR%\\%DIR%", "%DIR%", "C:\\data", 2, "C:\\data\\C:\\data"},
        {"xx", "x", "xx", 2, "xxxx"},  // the new text is not searched again
        {"abc", "b", nullptr, 1, "ac"},
    };
    for (const auto& c : cases) {
        std::string s = c.text;
        EXPECT_EQ(ReplaceAll(s, c.from, c.to), c.count) << c.text;
        EXPECT_EQ(s, c.result) << c.text;
    }
}

// The separator added is "/" even after a path written with backslashes, while a final separator
// of either kind is left alone. An empty directory stays empty: with a "/" added, joining it to
// "map.dat" would turn a relative name into one at the root.
TEST(StrUtil, PathParts) {
    EXPECT_EQ(AddTrailingBackslash(""), "");
    EXPECT_EQ(AddTrailingBackslash("C:\\data"), "C:\\data/");
    EXPECT_EQ(AddTrailingBackslash("C:\\data\\"), "C:\\data\\");
    EXPECT_EQ(AddTrailingBackslash("/srv/data/"), "/srv/data/");

    // A name that is already rooted wins over the directory: a drive letter with a colon, two
    // leading slashes of either kind, or one leading "/". One leading backslash does not count as
    // rooted, so that name is appended as it stands.
    struct Join { const char* dir; const char* name; const char* result; };
    const Join joins[] = {
        {"C:\\data", "map.dat", "C:\\data/map.dat"},
        {"/srv/data/", "map.dat", "/srv/data/map.dat"},
        {"C:\\data", "D:\\x.dat", "D:\\x.dat"},
        {"C:\\data", "d:x.dat", "d:x.dat"},
        {"C:\\data", "\\\\server\\share\\x.dat", "\\\\server\\share\\x.dat"},
        {"C:\\data", "//server/share/x.dat", "//server/share/x.dat"},
        {"C:\\data", "", "C:\\data/"},
        {"", "map.dat", "map.dat"},
        {"/home/u", "/abs/x.dat", "/abs/x.dat"},
        {"C:\\data", "/x.dat", "/x.dat"},
        {"/home/u", "\\x.dat", "/home/u/\\x.dat"},
    };
    for (const auto& j : joins) EXPECT_EQ(MakeFullPath(j.dir, j.name), j.result) << j.name;
    // A null name gives an empty path, unlike an empty name, which gives the directory with its
    // separator.
    EXPECT_EQ(MakeFullPath("C:\\data", nullptr), "");

    // Title and extension need not add up to the name: the title ends at the first dot and the
    // extension starts at the last, so "a.b.c" gives "a" and ".c". Only dots after the last slash
    // count, and a drive colon does not end the directory part. With "|" alternatives the last one
    // is the extension and gets a dot: "a.dat|DXF|dgn" gives ".dgn".
    struct Split { const char* path; const char* name; const char* title; const char* extension; };
    const Split splits[] = {
        {"C:\\maps\\roads.dat", "roads.dat", "roads", ".dat"},
        {"/home/u/maps/roads.dat", "roads.dat", "roads", ".dat"},
        {"C:\\maps/mixed\\a.b.c", "a.b.c", "a", ".c"},
        {"D:roads.dat", "D:roads.dat", "D:roads", ".dat"},
        {"C:\\dir.old\\file", "file", "file", ""},
        {"/dir.old/file", "file", "file", ""},
        {"a.dat|dxf", "a.dat|dxf", "a", ".dxf"},
        {"C:\\in\\a.dat|DXF|dgn", "a.dat|DXF|dgn", "a", ".dgn"},
        {"a.dat", "a.dat", "a", ".dat"},
        {"noext", "noext", "noext", ""},
        {"C:\\maps\\", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& s : splits) {
        EXPECT_EQ(GetFileNamePart(s.path), s.name) << s.path;
        EXPECT_EQ(GetFileTitle(s.path), s.title) << s.path;
        EXPECT_EQ(GetExtensionAlternative(s.path), s.extension) << s.path;
    }
}

// The last eight bytes are written in array order, split after the second: 4D 5A becomes "4D5A"
// and the other six form the final group. Output is upper case, but parsing takes either case.
TEST(StrUtil, GuidTextRoundTrip) {
    const GUID id{0x41C699D9, 0xF320, 0x762E, {0x4D, 0x5A, 0x64, 0xE2, 0xC1, 0x67, 0xF0, 0x6B}};
    const std::string text = GuidToString(id);
    EXPECT_EQ(text, "{41C699D9-F320-762E-4D5A-64E2C167F06B}");
    EXPECT_EQ(GUID::parse(text), id);
    EXPECT_EQ(GUID::parse("{41c699d9-f320-762e-4d5a-64e2c167f06b}"), id);
    EXPECT_EQ(GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(GuidToString(IID_IUnknown), "{00000000-0000-0000-C000-000000000046}");
}

// ---- Key=value texts ----

TEST(KeyValueText, LookupWithoutRegardToCase) {
    clsKeyValueText text(std::string("NAME=ROADS\x01") + "LineStyle=2\x01" + "name2=Mixed Case\x01" + "Scale=0.25");
    std::string value;
    EXPECT_TRUE(text.GetString("LINESTYLE", value));
    EXPECT_EQ(value, "2");
    EXPECT_EQ(text.GetLong("LINESTYLE"), 2);
    EXPECT_EQ(text.GetLong("linestyle"), 2);
    // An absent key reads as 0, just like a stored zero, so only HasKey or the result of GetString
    // tells the two apart.
    EXPECT_FALSE(text.HasKey("COLOUR"));
    EXPECT_EQ(text.GetLong("COLOUR"), 0);
    EXPECT_EQ(text.GetDouble("COLOUR"), 0.0);
    EXPECT_TRUE(text.GetString("Name2", value));
    EXPECT_EQ(value, "Mixed Case");  // values as written
    EXPECT_EQ(text.GetDouble("SCALE"), 0.25);
    EXPECT_TRUE(text.GetString("", value));  // the empty key gives the first entry
    EXPECT_EQ(value, "ROADS");
}

TEST(KeyValueText, WholeKeysOnly) {
    struct Case { std::string text; const char* key; bool found; const char* value; };
    const std::string s(1, DefaultSeparator);
    const Case cases[] = {
        {"XNAME=spoof" + s + "NAME=real", "NAME", true, "real"},  // tail of a longer key
        {"XNAME=spoof", "NAME", false, ""},
        {"COMMENT=set NAME=spoof here" + s + "NAME=real", "NAME", true, "real"},  // KEY= inside a value
        {"COMMENT=NAME=spoof", "NAME", false, ""},
        {"PASSWORD=a=b" + s + "USER=me", "PASSWORD", true, "a=b"},
        {"NAMES=x" + s + "NAME=y", "NAME", true, "y"},  // a longer key with the key as its head
        {"NAME" + s + "NAME=z", "NAME", true, "z"},  // an entry without "="
        {"A=1" + s + "NAME=", "NAME", true, ""},
    };
    for (const auto& c : cases) {
        clsKeyValueText text(c.text);
        // The old content shows that a failed lookup empties the value instead of leaving it
        // untouched.
        std::string value = "stale";
        EXPECT_EQ(text.GetString(c.key, value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    clsKeyValueText semicolons("DRIVER=x;DBQ=C:\\a.mdb;PWD=secret");
    semicolons.Separator = ';';
    std::string value;
    EXPECT_TRUE(semicolons.GetString("DBQ", value));
    EXPECT_EQ(value, "C:\\a.mdb");
    // The result is an offset into the text passed in: "DRIVER=X;" takes 0 to 8 and
    // "DBQ=C:\A.MDB;" takes 9 to 21, so PWD starts at 22. "WD" is refused because a "P" and not a
    // separator stands before it.
    EXPECT_EQ(semicolons.FindKey("DRIVER=X;DBQ=C:\\A.MDB;PWD=SECRET", "PWD"), 22);
    EXPECT_EQ(semicolons.FindKey("DRIVER=X;DBQ=C:\\A.MDB;PWD=SECRET", "WD"), -1);
}

// Keys come out in upper case and values as written. Entries without "=" or with an empty key are
// passed over. With the repeated A, the walk must go on to D: resuming after the first A would
// give A, B, A, B without end, and the limit of ten entries turns that into a failed comparison.
TEST(KeyValueText, EntryIteration) {
    const std::string s(1, DefaultSeparator);
    struct Case { std::string text; std::vector<std::string> entries; };
    const Case cases[] = {
        {"NAME=ROADS" + s + "LINESTYLE=2", {"NAME=ROADS", "LINESTYLE=2"}},
        {"name=roads", {"NAME=roads"}},
        {"A=1" + s + s + "B=2" + s, {"A=1", "B=2"}},  // empty entries are stepped over
        {s + "JUNK" + s + "=nokey" + s + "C=3", {"C=3"}},
        {"A=1" + s + "B=2" + s + "A=3" + s + "D=4", {"A=1", "B=2", "A=3", "D=4"}},  // repeated keys
        {"", {}},
        {"no entries", {}},
    };
    for (const auto& c : cases) {
        clsKeyValueText text(c.text);
        std::vector<std::string> seen;
        std::string key, value;
        text.ResetEntries();
        while (text.NextEntry(key, value) && seen.size() < 10) seen.push_back(key + "=" + value);
        EXPECT_EQ(seen, c.entries) << c.text;
        // After the false one the key is empty again: the next call starts over.
        EXPECT_EQ(text.CurrentKey, "") << c.text;
        ASSERT_EQ(text.NextEntry(key, value), !c.entries.empty()) << c.text;
        if (!c.entries.empty()) {
            EXPECT_EQ(key + "=" + value, c.entries.front()) << c.text;
        }
    }

    // A lookup moves a running iteration to the entry after the key looked up.
    clsKeyValueText text("A=1" + s + "B=2" + s + "C=3");
    std::string key, value;
    text.ResetEntries();
    ASSERT_TRUE(text.NextEntry(key, value));
    EXPECT_EQ(text.GetLong("b"), 2);
    ASSERT_TRUE(text.NextEntry(key, value));
    EXPECT_EQ(key, "C");
    // The central lookup with "+++".
    key = "a+++";
    // "+++" asks for the entry after the named key. The key is both input and output: "a+++" goes
    // in and "B" comes back with B's value.
    ASSERT_TRUE(text.GetValue(key, value));
    EXPECT_EQ(key, "B");
    EXPECT_EQ(value, "2");
    key = "Q+++";  // a key that is not there: the buffer keeps it without "+++"
    EXPECT_FALSE(text.GetValue(key, value));
    EXPECT_EQ(key, "Q");
    // The lookup's key buffer is CurrentKey: the empty key leaves the first key there, so
    // the iteration goes on with the second entry.
    ASSERT_TRUE(text.GetString("", value));
    EXPECT_EQ(value, "1");
    EXPECT_EQ(text.CurrentKey, "A");
    ASSERT_TRUE(text.NextEntry(key, value));
    EXPECT_EQ(key, "B");
    // After a key that is absent the iteration has nowhere to go on from.
    EXPECT_FALSE(text.HasKey("Q"));
    // This differs from running off the end, which empties CurrentKey so that the next call starts
    // over. Here the absent key stays in place.
    EXPECT_FALSE(text.NextEntry(key, value));
    EXPECT_EQ(text.CurrentKey, "Q");
}

// Reading skips leading blanks and stops at the first character that does not fit, so " 42abc"
// gives 42. A whole number too large for 32 signed bits is held at the largest one, while a double
// too large becomes infinity.
TEST(KeyValueText, NumbersAsTheCLibraryReadsThem) {
    clsKeyValueText text(
        ";L1= 42abc;L2=-7;L3=99999999999;L4=x;D1= 2.5e3m;D2=+.5;D3=1e999;D4=-1e-999;D5=x;D6=--5;D7=+-5;D8=-+5");
    text.Separator = ';';
    EXPECT_EQ(text.GetLong("L1"), 42);
    EXPECT_EQ(text.GetLong("L2"), -7);
    EXPECT_EQ(text.GetLong("L3"), 2147483647);
    EXPECT_EQ(text.GetLong("L4"), 0);
    EXPECT_EQ(text.GetDouble("D1"), 2500.0);
    EXPECT_EQ(text.GetDouble("D2"), 0.5);
    EXPECT_EQ(text.GetDouble("D3"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(text.GetDouble("D4"), 0.0);
    EXPECT_EQ(text.GetDouble("D5"), 0.0);
    // A reader that strips one sign and then accepts a signed number would return -5 for "+-5";
    // two signs must mean no number at all.
    for (const char* twoSigns : {"D6", "D7", "D8"}) {
        EXPECT_EQ(text.GetDouble(twoSigns), 0.0) << twoSigns;
    }
}

TEST(StrUtil, LeadingNumbersOutOfRange) {
    // Without an exponent, only zeros before the point mean too small, not too large.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    // This is 1e400, above the double range, while the text before it is 1e-401, below it. Both
    // have hundreds of digits and no exponent, so length alone cannot tell infinity from zero.
    const std::string huge = "1" + std::string(400, '0') + ".5";
    EXPECT_EQ(ParseLeadingDouble(tiny), 0.0);
    EXPECT_EQ(ParseLeadingDouble("-" + tiny), 0.0);
    EXPECT_EQ(ParseLeadingDouble(huge), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ParseLeadingDouble("-" + huge), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(ParseLeadingDouble(" \t12.5,7"), 12.5);
}

// "Whole" means that the entire text must be a number, with blanks allowed around it; fractions
// such as "-7.6" pass. A value out of range still counts as a number and comes back infinite.
TEST(StrUtil, WholeNumbersOnly) {
    struct Case {
        const char* text;
        bool number;
        double value;
    };
    const Case cases[] = {
        {" 2E9 ", true, 2e9},  {"-7.6", true, -7.6}, {"+.5\t", true, 0.5}, {"1e999", true, HUGE_VAL},
        {"12abc", false, 0},   {"", false, 0},       {" ", false, 0},       {"1 2", false, 0},
        {"--5", false, 0},     {"x", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A refused text must leave the caller's variable alone, so 99 has to survive.
        double value = 99;
        EXPECT_EQ(ParseWholeDouble(c.text, &value), c.number);
        EXPECT_EQ(value, c.number ? c.value : 99);
    }
    double value = 0;
    // NaN equals nothing, itself included, so it cannot go through the equality check of the
    // table.
    ASSERT_TRUE(ParseWholeDouble("nan", &value));
    EXPECT_TRUE(std::isnan(value)) << "the caller tells a number from one that is not finite";
}

// An empty token is no sign of the end: the gap in "b;;c" and the calls after "c" both give "".
// The tokens are copied into strings here because the next call overwrites the buffer.
TEST(KeyValueText, NextTokenStaysInItsBuffer) {
    clsKeyValueText text("a;b;;c");
    std::vector<std::string> tokens;
    tokens.push_back(text.NextToken(';'));
    for (int i = 0; i < 5; ++i) tokens.push_back(text.NextToken());
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "", "c", "", ""}));
    EXPECT_EQ(text.Separator, ';');  // the separator given stays
    text.ResetTokens();
    EXPECT_STREQ(text.NextToken(), "a");

    // The buffer is shared by all objects.
    clsKeyValueText other(std::string("x") + DefaultSeparator + "y");
    const char* first = other.NextToken();
    // This compares addresses, not texts. A returned pointer keeps its content only until
    // NextToken is called on any object.
    EXPECT_EQ(first, text.NextToken());

    // A token longer than the buffer is cut, and the next one starts after all of it.
    clsKeyValueText longText(std::string(5000, 'q') + ",tail");
    const char* token = longText.NextToken(',');
    // One byte of the buffer goes to the terminator.
    EXPECT_EQ(std::strlen(token), KEYVALUE_TOKEN_BUFFER - 1);
    EXPECT_STREQ(longText.NextToken(), "tail");
    EXPECT_STREQ(longText.NextToken(), "");

    clsKeyValueText empty;
    EXPECT_STREQ(empty.NextToken(), "");
}
