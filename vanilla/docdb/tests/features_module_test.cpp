#include "vanilla/docdb/FEATURES_MODULE.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/vb/convert.h"
#include "vanilla/docdb/tests/docdb_testing.h"

namespace {

using platform::com::Variant;

TEST(ParseFieldToken, SplitsOneTokenAndLeavesTheRest) {
    struct Case {
        const char* list;
        const char* name;
        const char* value;  // null: Null
        std::int16_t number;
        const char* rest;
    } cases[] = {
        {" Name = Roads ,10\x01" "Code=5,2", "Name", "Roads", 10, "Code=5,2"},
        {"Code=__#NULL#__,2", "Code", nullptr, 2, ""},
        {"Text=a,b,c", "Text", "a", 0, ""},        // the number is what follows the first comma
        {"Flag=1", "Flag", "1", 0, ""},            // no number: 0
        {"Size=7,2.5", "Size", "7", 2, ""},        // rounded half to even
        {"=x,1\x01\x01", "", "x", 1, "\x01"},
        {"Bare", "Bare", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::string list = c.list, name;
        Variant value;
        std::int16_t number = -1;
        FEATURES_MODULE::ParseFieldToken(list, name, value, number, "\x01");
        EXPECT_EQ(name, c.name);
        if (c.value)
            EXPECT_EQ(platform::vb::CStr(value), c.value);
        else
            EXPECT_EQ(value.vt, platform::com::VT_NULL);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(list, c.rest);
    }
}

TEST(SetupField, GivesTheSizeOnlyToText) {
    platform::dao::FieldDef text, number;
    FEATURES_MODULE::SetupField(text, "Name", 10, 12);
    FEATURES_MODULE::SetupField(number, "Count", 4, 12);
    EXPECT_EQ(text.name, "Name");
    EXPECT_EQ(text.type, platform::dao::FieldType::Text);
    EXPECT_EQ(text.size, 12);
    EXPECT_EQ(number.type, platform::dao::FieldType::Long);
    EXPECT_EQ(number.size, 0);
}

}  // namespace
