// The designer's shell routines: tokens, system areas, lists, placing forms, the settings
// file, property dialogs by class id over the real plot control, the palettes' openers, the
// command words and the broadcast, and the area picker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/SHELL_MODULE.h"

namespace shell_test {

using namespace plot::SHELL_MODULE;

TEST(ShellText, NextTokenSplitsAtTheFirstSeparator) {
    struct Case {
        std::string text, separator, token, rest;
    } cases[] = {
        {"a;b;c", ";", "a", "b;c"},
        {"abc", ";", "abc", ""},          // absent: the whole text, nothing left
        {";abc", ";", "", "abc"},         // at the start
        {"abc", "", "", "abc"},           // an empty separator: at the start, text unchanged
        {"", ";", "", ""},
        {"a;;b", ";", "a", ";b"},         // repeated: one at a time
        {"a||b|c", "||", "a", "b|c"},     // a separator of two characters
        {"aXbxc", "x", "aXb", "c"},       // exact case
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(NextToken(text, c.separator), c.token) << c.text << " / " << c.separator;
        EXPECT_EQ(text, c.rest) << c.text << " / " << c.separator;
    }
}

TEST(ShellText, SystemAreasAreTheEnginesOwn) {
    struct Case {
        const char* name;
        bool system;
    } cases[] = {
        {"TOPOLOGY", true}, {"topology", true}, {"FreeText", true}, {"textlinks", true}, {"X-D", true},
        {"roads-d", true},  {"-D", true},       {"Roads", false},   {"TOPOLOGY2", false}, {"X-", false},
        {"", false},        {" TOPOLOGY", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSystemArea(c.name), c.system) << c.name;
}

TEST(ShellText, SystemAreasAppendTheirRoundedIdentifiers) {
    std::string selected;
    AddSystemAreasOf("Roads;3;V|TOPOLOGY;9;V|X-D;4;R", selected);
    EXPECT_EQ(selected, "9;4");
    selected = "3";
    AddSystemAreasOf("Roads;3;V|TOPOLOGY;9;V|X-D;4;R", selected);
    EXPECT_EQ(selected, "3;9;4");
    selected = "3";
    AddSystemAreasOf("", selected);
    EXPECT_EQ(selected, "3");
    // Identifiers read by their leading number and rounded half to even.
    selected.clear();
    AddSystemAreasOf("FREETEXT;2.5;V|TEXTLINKS;3.5x;V|A-D;;R", selected);
    EXPECT_EQ(selected, "2;4;0");
}

}  // namespace shell_test
