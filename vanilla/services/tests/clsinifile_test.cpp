/*
 * Checks clsIniFile against a real INI file, first through its C++ methods and then through
 * late-bound calls by name. The file must be named with INIFile before settings are saved or read.
 * What the class writes is also read by a separate parser, through configparserCheck, so a
 * matching mistake in its own writing and reading would still show.
 */
#include "vanilla/services/clsIniFile.h"

#include <fstream>

#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

using platform::com::Late;
using platform::com::Variant;
using vanilla_testing::configparserCheck;

class ClsIniFileTest : public vanilla_testing::AppTest {
protected:
    std::string path = (platform::testing::testHome() / "DATASRC.INI").string();
};

TEST_F(ClsIniFileTest, SettingsRoundTripThroughTheFile) {
    auto ini = platform::com::make_object<clsIniFile>();
    EXPECT_EQ(ini->INIFile(), "");
    ini->setINIFile(path);
    // Written by hand before the first save, so the padded value reaches GetSetting exactly as
    // typed, and the saves must add to a section that already exists.
    std::ofstream(path) << "[Source]\nPadded = value   \n";
    ini->SaveSetting("Source", "Name", Variant::from_utf8("Roads"));
    ini->SaveSetting("Source", "Fault", Variant::error(13));  // an error value is stored as its text
    ini->SaveSetting("Source", "Scale", Variant(0.25));
    ini->SaveSetting("Other", "Keep", Variant(std::int32_t(1)));
    // A "]" inside a section name would end the header early. The save raises no error and writes
    // nothing, which the list of sections checked below confirms.
    ini->SaveSetting("Bad]", "Key", Variant::from_utf8("dropped"));
    // A Null value cannot be stored.
    EXPECT_EQ(vanilla_testing::raisedError([&] { ini->SaveSetting("Source", "Null", Variant::null()); }),
              platform::vb::err::InvalidNull);

    const struct {
        const char* key;
        Variant defaultValue;
        std::string expected;
    } cases[] = {
        {"Name", Variant::from_utf8("d"), "Roads"},
        {"Padded", Variant::from_utf8("d"), "value"},  // no trailing blanks or NULs
        {"Fault", Variant::from_utf8("d"), "Error 13"},
        {"Scale", Variant::from_utf8("d"), "0.25"},
        {"Missing", Variant(std::int16_t(7)), "7"},  // the default's text
    };
    for (const auto& c : cases) {
        const Variant v = ini->GetSetting("Source", c.key, c.defaultValue);
        // The result is a string whatever type was saved or given as default: 0.25 comes back as
        // "0.25" and a default of 7 as "7".
        EXPECT_EQ(v.vt, VT_BSTR) << c.key;
        EXPECT_EQ(platform::vb::CStr(v), c.expected) << c.key;
    }
    // A read returns at most 254 characters, so 400 go in and 254 come out, without an error.
    ini->SaveSetting("Source", "Long", Variant::from_utf8(std::string(400, 'q')));
    EXPECT_EQ(platform::vb::CStr(ini->GetSetting("Source", "Long", Variant())), std::string(254, 'q'));
    EXPECT_EQ(configparserCheck(path, "assert ini['Source']['Fault'] == 'Error 13'\n"
                                      "assert ini['Other']['Keep'] == '1'\n"
                                      "assert ini.sections() == ['Source', 'Other'], ini.sections()"),
              "");

    ini->RemoveSection("Source");
    EXPECT_EQ(platform::vb::CStr(ini->GetSetting("Source", "Name", Variant::from_utf8("gone"))), "gone");
    EXPECT_EQ(configparserCheck(path, "assert ini.sections() == ['Other'], ini.sections()"), "");
}

TEST_F(ClsIniFileTest, LateBoundMembersInTheirOrder) {
    auto ini = platform::com::make_object<clsIniFile>();
    // An empty list of differences means that the table used for late binding agrees with the
    // declared interface.
    EXPECT_TRUE(platform::com::member_table_differences(clsIniFile::member_table(), clsIniFile::interface_desc()).empty());
    const auto& members = clsIniFile::member_table().members();
    std::string names;
    for (const auto& member : members) names += std::string(member.name) + " ";
    // INIFile stands twice because it can be both read and assigned. The loop leaves the space at
    // the end.
    EXPECT_EQ(names, "INIFile INIFile SaveSetting GetSetting RemoveSection ");

    Late late(ini.get());
    late.put("INIFile", Variant::from_utf8(path));
    EXPECT_EQ(platform::vb::CStr(late.get("INIFile")), path);
    late.call("SaveSetting", {Variant::from_utf8("S"), Variant::from_utf8("K"), Variant(std::int32_t(5))});
    EXPECT_EQ(platform::vb::CStr(late.call("GetSetting", {Variant::from_utf8("S"), Variant::from_utf8("K"),
                                                          Variant::from_utf8("d")})),
              "5");
    // With the section gone, the same read falls back to its default.
    late.call("RemoveSection", {Variant::from_utf8("S")});
    EXPECT_EQ(platform::vb::CStr(late.call("GetSetting", {Variant::from_utf8("S"), Variant::from_utf8("K"),
                                                          Variant::from_utf8("d")})),
              "d");
}

}  // namespace
