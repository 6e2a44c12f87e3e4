// DXF colour numbers (1 to 255, group 62) and the engine's RGB values (0x00BBGGRR), in both
// directions: two fixed tables for the basic colours (1 to 9) and the greys (250 to 255),
// and an HSV model for the numbers between.
#pragma once

#include <cstdint>

#include "core/export.h"

struct clsDXFColourEntry {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// Colour numbers 1 to 9 and 250 to 255.
inline constexpr clsDXFColourEntry DXF_BASIC_COLOURS[9] = {{255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                                                            {0, 255, 255}, {0, 0, 255},   {255, 0, 255},
                                                            {0, 0, 0},     {128, 128, 128}, {0, 0, 0}};
inline constexpr clsDXFColourEntry DXF_GREY_COLOURS[6] = {{64, 64, 64},    {85, 85, 85},    {128, 128, 128},
                                                           {170, 170, 170}, {192, 192, 192}, {0, 0, 0}};

// The RGB value of a colour number; 0 for 0 and numbers above 255.
ORBEL_API std::uint32_t DXFColourToRGB(std::int32_t number);
// The colour number nearest the RGB value.
ORBEL_API std::int16_t RGBToDXFColour(std::uint32_t rgb);
// Hue in degrees (-1: none), saturation and value from 0 to 1. A saturation of 0 with a
// hue is reported ("Bad HSV Triple") and gives 0.
ORBEL_API std::uint32_t HSVToRGB(double hue, double saturation, double value);
// Components from 0 to 1; the hue is -1 for a grey.
ORBEL_API void RGBToHSV(double red, double green, double blue, double* hue, double* saturation, double* value);
// The entry nearest the colour (squared distance, truncated), searched from *bestDistance
// down: an entry strictly closer becomes the best, its index goes to *index and its distance
// to *bestDistance. True when the best is close enough to stand for the colour: distance
// below 1000 and channel differences below 15 (red), 18 (green) and 24 (blue).
ORBEL_API bool FindNearestColour(const clsDXFColourEntry* table, std::int32_t count, std::int32_t red,
                                 std::int32_t green, std::int32_t blue, std::int32_t* bestDistance,
                                 std::int32_t* index);
