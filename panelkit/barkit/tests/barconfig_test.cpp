// Configuration access, icon sets by definition and the bar property string.
#include "panelkit/barkit/BARCONFIG.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "platform/testing/testing.h"
#include "platform/vb/error.h"

namespace barkit {
namespace {

class BarConfig : public ::testing::Test {
protected:
    std::string file = (platform::testing::testHome() / "BARS.INI").string();
    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
};

TEST_F(BarConfig, ValuesAreReadCutAndWrittenOneKeyAtATime) {
    write("[Toolbar.Main]\nButtonCount=3\nLong=" + std::string(300, 'x') + "\n[Other]\nk=v\n");
    EXPECT_EQ(GetConfigValue(file, "toolbar.main", "BUTTONCOUNT", "0"), "3");
    EXPECT_EQ(GetConfigValue(file, "Toolbar.Main", "None", "  the default "), "  the default");
    EXPECT_EQ(GetConfigValue(file, "Missing", "None", "d"), "d");
    EXPECT_EQ(GetConfigValue(file + ".none", "Toolbar.Main", "ButtonCount", "d"), "d");
    EXPECT_EQ(GetConfigValue(file, "Toolbar.Main", "Long", ""), std::string(255, 'x'));
    // Characters, not bytes: a long value of "€" keeps 255 of them whole.
    std::string euros;
    for (int i = 0; i < 300; ++i) euros += "\xE2\x82\xAC";
    EXPECT_NE(SetConfigValue(file, "Toolbar.Main", "Euros", euros), 0);
    EXPECT_EQ(GetConfigValue(file, "Toolbar.Main", "Euros", ""), euros.substr(0, 3 * 255));

    EXPECT_NE(SetConfigValue(file, "Toolbar.Main", "ButtonCount", "4"), 0);
    EXPECT_NE(SetConfigValue(file, "New", "Key", "value"), 0);
    EXPECT_EQ(GetConfigValue(file, "Toolbar.Main", "ButtonCount", "0"), "4");
    EXPECT_EQ(GetConfigValue(file, "New", "Key", ""), "value");
    EXPECT_NE(ClearConfigSection(file, "Toolbar.Main"), 0);
    EXPECT_EQ(GetConfigValue(file, "Toolbar.Main", "ButtonCount", "gone"), "gone");
    EXPECT_EQ(GetConfigValue(file, "Other", "k", ""), "v");
    // The writer's failure is only the result.
    const auto nowhere = (platform::testing::testHome() / "no" / "such" / "BARS.INI").string();
    EXPECT_EQ(SetConfigValue(nowhere, "A", "b", "c"), 0);
    EXPECT_EQ(SetConfigValue(file, "A", "two\nlines", "c"), 0);
}

TEST_F(BarConfig, CountsConvertAsCInt) {
    write("[S]\nTwelve=12\nHalf=2.5\nEmpty=\nWord=abc\nLeading=12abc\nBig=40000\n");
    struct Case {
        const char* key;
        std::int16_t value;
        int error;
    };
    for (const Case& c : {Case{"Twelve", 12, 0}, Case{"Half", 2, 0}, Case{"Missing", 16, 0},
                          Case{"Empty", 0, 13}, Case{"Word", 0, 13}, Case{"Leading", 0, 13},
                          Case{"Big", 0, 6}}) {
        SCOPED_TRACE(c.key);
        try {
            EXPECT_EQ(GetConfigCount(file, "S", c.key, "16"), c.value);
            EXPECT_EQ(c.error, 0);
        } catch (const platform::vb::VbError& e) {
            EXPECT_EQ(e.number(), c.error);
        }
    }
}

TEST_F(BarConfig, IconSetNumberByItsDefinition) {
    struct Case {
        const char* functions;
        const char* name;
        bool found;
        std::int16_t number;
    };
    for (const Case& c : {
             Case{"IconSetCount=2\nIconSet0=a.bmp\nIconSet2=!SYMBOL_PALETTE\n", "!SYMBOL_PALETTE", true, 2},
             Case{"IconSetCount=2\nIconSet0=a.bmp\nIconSet2=!SYMBOL_PALETTE\n", "a.bmp", true, 0},
             Case{"IconSetCount=2\nIconSet0=a.bmp\nIconSet2=!SYMBOL_PALETTE\n", "b.bmp", false, 3},
             Case{"IconSetCount=2\nIconSet2=x\n", "!NONE", true, 0},  // a missing set reads as !NONE
             Case{"IconSet0=!SYMBOL_PALETTE\n", "!SYMBOL_PALETTE", false, 0},
         }) {
        SCOPED_TRACE(c.functions + std::string(" / ") + c.name);
        write(std::string("[Functions]\n") + c.functions);
        std::int16_t number = -7;
        EXPECT_EQ(GetIconSetNumber(file, c.name, number), c.found);
        EXPECT_EQ(number, c.number);
    }
}

TEST(BarProperty, KeysMatchOnlyAtAnItemStart) {
    struct Case {
        const char* tag;
        const char* key;
        std::optional<std::string> value;
    };
    for (const Case& c : {
             Case{"Name=A;XState=1;State=2", "State", "2"},
             Case{"Name=A;XState=1", "State", std::nullopt},
             Case{"Name=Main;Home=left;Visible=yes", "Home", "left"},
             Case{"Name=Main;Home=left;Visible=yes", "Visible", "yes"},
             Case{"Name=Main; \tHome=left", "Home", "left"},
             Case{"Name=", "Name", ""},
             Case{"name=A", "Name", std::nullopt},
             Case{"", "Name", std::nullopt},
             Case{";State=Floating", "State", "Floating"},
             Case{"FloatPos=1,2,3,4;", "FloatPos", "1,2,3,4"},
         }) {
        SCOPED_TRACE(std::string(c.tag) + " / " + c.key);
        EXPECT_EQ(GetBarProperty(c.tag, c.key), c.value);
    }
}

TEST(BarProperty, SetReplacesTheItemOrAppendsIt) {
    struct Case {
        const char* tag;
        const char* key;
        const char* value;
        const char* result;
    };
    for (const Case& c : {
             Case{"", "State", "Floating", ";State=Floating"},
             Case{";", "State", "Floating", ";State=Floating"},
             Case{"Name=A", "State", "Floating", "Name=A;State=Floating"},
             Case{"Name=A;State=Docked;Visible=Yes", "State", "Floating", "Name=A;State=Floating;Visible=Yes"},
             Case{"Name=A;XState=1;State=2", "State", "9", "Name=A;XState=1;State=9"},
             Case{"Name=A;XState=1", "State", "9", "Name=A;XState=1;State=9"},
             Case{"Name=A; State=2", "State", "3", "Name=A; State=3"},
             Case{"Visible=No", "Visible", "", "Visible="},
         }) {
        SCOPED_TRACE(std::string(c.tag) + " / " + c.key);
        EXPECT_EQ(SetBarProperty(c.tag, c.key, c.value), c.result);
        EXPECT_EQ(GetBarProperty(c.result, c.key), c.value);
    }
}

}  // namespace
}  // namespace barkit
