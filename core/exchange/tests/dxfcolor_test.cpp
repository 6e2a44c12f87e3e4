#include "core/exchange/DXFCOLOR.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/testing/testing.h"

namespace {

std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

}  // namespace

TEST(DxfColour, NumbersToRgbThroughTheTablesAndTheHueSteps) {
    struct Case {
        std::int32_t number;
        std::uint32_t rgb;
    };
    const Case cases[] = {
        {0, 0},   {256, 0},  {-3, 0},                    // no colour
        {1, Rgb(255, 0, 0)}, {7, 0}, {8, Rgb(128, 128, 128)}, {9, 0},  // basic
        {250, Rgb(64, 64, 64)}, {254, Rgb(192, 192, 192)}, {255, 0},   // greys
        {10, Rgb(255, 0, 0)},   // hue 0, value 1
        {15, Rgb(127, 0, 0)},   // value 0.5
        {20, Rgb(255, 63, 0)},  // hue 15
        {249, Rgb(25, 0, 6)},   // hue 345, value 0.1
    };
    for (const Case& c : cases) EXPECT_EQ(DXFColourToRGB(c.number), c.rgb) << c.number;
}

TEST(DxfColour, RgbToNumbersByTableThenHueThenNearestBasic) {
    struct Case {
        std::uint32_t rgb;
        std::int16_t number;
    };
    const Case cases[] = {
        {0xFFFFFF, 7},
        {0, 9},
        {Rgb(255, 0, 0), 1},
        {Rgb(128, 128, 128), 8},        // the basic grey before the table of greys
        {Rgb(245, 250, 5), 2},          // close to a basic colour
        {Rgb(170, 170, 170), 253},      // a grey
        {Rgb(255, 128, 0), 30},         // saturated: from the hue and the value
        {Rgb(150, 100, 100), 8},        // dull and in no table: the nearest basic colour
        {Rgb(60, 0, 1), 7},             // dark, hue near a full turn: would count past 255
    };
    for (const Case& c : cases) EXPECT_EQ(RGBToDXFColour(c.rgb), c.number) << std::hex << c.rgb;
}

TEST(DxfColour, HsvBothWaysAndTheBadTriple) {
    EXPECT_EQ(HSVToRGB(-1, 0, 0.5), Rgb(127, 127, 127));
    EXPECT_EQ(HSVToRGB(240, 1, 1), Rgb(0, 0, 255));
    EXPECT_EQ(HSVToRGB(720 + 120, 1, 1), Rgb(0, 255, 0));  // hues past a full turn come round
    platform::testing::scriptedPrompter().expect(1, "Bad HSV Triple");
    EXPECT_EQ(HSVToRGB(200, 0, 0.5), 0u);

    struct Case {
        double r, g, b;
        double hue, saturation, value;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1},
        {0, 1, 0, 120, 1, 1},
        {0, 0, 1, 240, 1, 1},
        {1, 0, 0.5, 330, 1, 1},  // a negative hue gets a full turn
        {0.5, 0.5, 0.5, -1, 0, 0.5},
        {0, 0, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        double h = 0, s = 0, v = 0;
        RGBToHSV(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_DOUBLE_EQ(h, c.hue) << c.r << " " << c.g << " " << c.b;
        EXPECT_DOUBLE_EQ(s, c.saturation);
        EXPECT_DOUBLE_EQ(v, c.value);
    }
}

TEST(DxfColour, NearestEntryIsCloseEnoughOnlyWithinEveryChannelLimit) {
    struct Case {
        int r, g, b;
        bool close;
    };
    // From basic red: each channel just inside and just outside its limit.
    const Case cases[] = {
        {241, 0, 0, true}, {240, 0, 0, false}, {255, 17, 0, true},
        {255, 18, 0, false}, {255, 0, 23, true}, {255, 0, 24, false},
        {241, 17, 23, false},  // every channel inside, the distance not: 196 + 289 + 529
    };
    for (const Case& c : cases) {
        std::int32_t distance = 0x7FFFFFFF, index = -1;
        const bool close = FindNearestColour(DXF_BASIC_COLOURS, 9, c.r, c.g, c.b, &distance, &index);
        EXPECT_EQ(index, 0) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(distance, (255 - c.r) * (255 - c.r) + c.g * c.g + c.b * c.b);
        EXPECT_EQ(close, c.close) << c.r << " " << c.g << " " << c.b;
    }
}
