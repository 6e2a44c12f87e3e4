/*
 * Pins down the behaviour of the string helpers, the ini-file reader and the process comparison
 * that the toolbar code builds on. The tests are table-driven or work on literal inputs, and
 * failures are checked by run-time error number: 20000 for a malformed pair, 457 for a duplicate
 * key. The Config test writes its own ini file into the test home directory first, and its
 * expected counts depend on the exact lines written there.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "panelkit/CONFIG.h"
#include "panelkit/STRINGTOOLS.h"
#include "panelkit/TOOLBARMODULE.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

namespace vb = platform::vb;
using platform::com::Variant;
using namespace panelkit;

namespace {

// The int overload picks an item by its position, counted from 1, and the text overload picks it
// by key.
std::string itemText(const vb::Collection& c, int i) { return vb::CStr(c.Item(Variant(i))); }
std::string itemText(const vb::Collection& c, const char* key) {
    return vb::CStr(c.Item(Variant::from_utf8(key)));
}

// Returns 0 when nothing was thrown. Exceptions other than VbError pass through and fail the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const vb::VbError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

TEST(StringTools, NextTokenAndTakeQuoted) {
    struct Case {
        const char* text;
        const char* find;
        const char* token;
        const char* rest;
    };
    // NextToken cuts the text at the first delimiter and drops the delimiter: "a,b,c" gives "a"
    // and leaves "b,c". Without a delimiter the whole text is the token and nothing is left.
    const Case next[] = {
        {"a,b,c", ",", "a", "b,c"},      {"abc", ",", "abc", ""},
        {",abc", ",", "", "abc"},        {"", ",", "", ""},
        {"x--y", "--", "x", "y"},        {"\xC3\xA9t\xC3\xA9|x", "|", "\xC3\xA9t\xC3\xA9", "x"},
    };
    for (const auto& c : next) {
        std::string text = c.text;
        EXPECT_EQ(NextToken(text, c.find), c.token) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
    // Leading blanks are skipped and either quote sign may open, the other one then being plain
    // content. When no complete quoted part is found, the token is empty and the text stays,
    // trimmed: " 'open " leaves "'open". The find column is unused here.
    const Case quoted[] = {
        {"  'one two' rest", "", "one two", " rest"}, {"\t\"a'b\"", "", "a'b", ""},
        {"  plain  ", "", "", "plain"},              {" 'open ", "", "", "'open"},
        {"''", "", "", ""},                           {"   ", "", "", ""},
    };
    for (const auto& c : quoted) {
        std::string text = c.text;
        EXPECT_EQ(TakeQuoted(text), c.token) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
    EXPECT_EQ(TrimBlanks(" \t \t"), "");
    EXPECT_EQ(TrimBlanks("\t a b \t"), "a b");
}

TEST(StringTools, KeyValueStringsAndStopKeys) {
    // The closing ";" does not start a fourth pair, and a key with nothing after its "=" is valid
    // with an empty value.
    auto c = UnpackKeyValString("Name=Main;Visible=1;State=;");
    ASSERT_EQ(c->Count(), 3);
    EXPECT_EQ(itemText(*c, "name"), "Main");
    EXPECT_EQ(itemText(*c, "STATE"), "");
    EXPECT_EQ(itemText(*c, 2), "1");
    EXPECT_EQ(UnpackKeyValString("")->Count(), 0);
    // Only the first "=" separates key from value, so later ones belong to the value.
    EXPECT_EQ(itemText(*UnpackKeyValString("a=b=c"), "a"), "b=c");
    try {
        UnpackKeyValString("a=1;broken;c=3");
        FAIL() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), 20000);
        EXPECT_EQ(e.source(), "UnpackKeyValString");
        EXPECT_EQ(e.description(), "Malformed key=value in source string");
    }
    // The "=" of a later pair does not rescue a pair without one.
    EXPECT_EQ(errorOf([] { UnpackKeyValString("broken;c=3"); }), 20000);
    // Keys ignore case, so "A" collides with "a".
    EXPECT_EQ(errorOf([] { UnpackKeyValString("a=1;A=2"); }), 457);

    // Empty pieces between or after separators are skipped, which leaves two keys out of four
    // pieces.
    auto stops = StopKeySet("NAME;HOME;;");
    EXPECT_EQ(stops->Count(), 2);
    EXPECT_TRUE(CollectionIncludesKey(*stops, "name"));
    EXPECT_TRUE(CollectionIncludesKey(*stops, "Home"));
    EXPECT_FALSE(CollectionIncludesKey(*stops, "State"));
    EXPECT_FALSE(CollectionIncludesKey(*stops, ""));
    EXPECT_EQ(StopKeySet("")->Count(), 0);
}

TEST(Config, SectionsAndItems) {
    const auto file = platform::testing::testHome() / "bars.ini";
    // Longer than the 1023 characters GetItem returns, so the test can tell its cut from
    // GetSection's full read.
    std::string big(6000, 'x');
    std::ofstream(file) << "[Bars]\nName=Main\n; note\nno equals here\nHome=Top\nState=1\n"
                        << "Dup=a\n[Big]\nfirst=1\nlast=" << big << "\n[Twice]\nk=1\nK=2\n";
    Config config;
    config.ConfigStorage(Variant::from_utf8(file.string()));
    EXPECT_EQ(vb::CStr(config.ConfigStorage()), file.string());

    // Bars has four entries: Name, Home, State and Dup. The stop keys remove Home and State
    // whatever their case, so Dup becomes item 2.
    auto keyed = config.GetSection("bars", 0, "home;STATE");
    ASSERT_EQ(keyed->Count(), 2);
    EXPECT_EQ(itemText(*keyed, "name"), "Main");
    EXPECT_EQ(itemText(*keyed, 2), "a") << "the section's last entry is kept";
    // The comment line and the line without "=" are not counted, which leaves four.
    EXPECT_EQ(config.GetSection("Bars", 1, "")->Count(), 4);

    auto whole = config.GetSection("Big", 0, "");
    ASSERT_EQ(whole->Count(), 2);
    EXPECT_EQ(itemText(*whole, "last"), big) << "a long section is read whole";

    // With 0 as the second argument the entries are keyed, so k and K collide. With 1 the same
    // section yields both.
    EXPECT_EQ(errorOf([&] { config.GetSection("Twice", 0, ""); }), 457);
    EXPECT_EQ(config.GetSection("Twice", 1, "")->Count(), 2);
    // An absent section gives an empty collection, not an error.
    EXPECT_EQ(config.GetSection("None", 0, "")->Count(), 0);

    EXPECT_EQ(config.GetItem("Bars", "HOME", "d"), "Top");
    EXPECT_EQ(config.GetItem("Bars", "Missing", "d"), "d");
    EXPECT_EQ(config.GetItem("Big", "last", "d"), std::string(1023, 'x'));
    Config nowhere;
    // The file does not exist, and GetItem then answers with the default.
    nowhere.ConfigStorage(Variant::from_utf8((platform::testing::testHome() / "none.ini").string()));
    EXPECT_EQ(nowhere.GetItem("Bars", "Name", "dflt"), "dflt");
}

// Equal arguments give true, even -1 with -1, and differing ones give false. No window is created
// for any of these values.
TEST(ToolbarModule, SameProcess) {
    EXPECT_TRUE(SameProcess(-1, -1));
    EXPECT_TRUE(SameProcess(77, 77));
    EXPECT_FALSE(SameProcess(-1, 77));
    EXPECT_FALSE(SameProcess(77, 78)) << "stale or forged handles are no windows";
}
