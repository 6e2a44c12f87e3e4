#include "vanilla/services/CONFIG_MODULE.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using platform::com::Variant;

TEST(ConfigModuleDefaults, TheFourColourKeysAnswerTheirDefaultsAsLongs) {
    struct Case {
        const char* key;
        std::int32_t value;
    };
    const Case cases[] = {
        {"ColourModified", 255},
        {"ColourNotChanged", 8421504},
        {"ColourDeleted", 0},
        {"ColourNotDeleted", 8421504},
    };
    for (const Case& c : cases) {
        const Variant v = CONFIG_MODULE::GetConfigProperty(c.key);
        EXPECT_EQ(v.vt, platform::com::VT_I4) << c.key;
        EXPECT_EQ(v.lVal, c.value) << c.key;
    }
}

TEST(ConfigModuleDefaults, AnUnknownKeyIsEmpty) {
    for (const char* key : {"ColourUnknown", "", "ColourModifiedX"})
        EXPECT_EQ(CONFIG_MODULE::GetConfigProperty(key).vt, platform::com::VT_EMPTY) << key;
}

}  // namespace
