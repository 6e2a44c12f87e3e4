/*
 * Converts between DXF colour numbers and packed RGB words, in both directions. Going to RGB,
 * numbers at either end of the range are looked up in two fixed tables and the rest are computed
 * as a hue and a brightness through HSVToRGB. Going back, the same tables are tried first for a
 * close match, then the hue formula, and last the nearest basic colour however far off.
 * FindNearestColour serves both the strict and the lenient search.
 */
#include "core/exchange/DXFCOLOR.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "orbel/BASEKITS.h"

namespace {

// Red goes in the lowest byte, so pure red is 0x0000FF and pure blue 0xFF0000.
std::uint32_t RGBOf(std::int32_t red, std::int32_t green, std::int32_t blue) {
    return static_cast<std::uint32_t>(red & 0xFF) | static_cast<std::uint32_t>(green & 0xFF) << 8 |
           static_cast<std::uint32_t>(blue & 0xFF) << 16;
}

std::uint32_t RGBOf(const clsDXFColourEntry& e) { return RGBOf(e.red, e.green, e.blue); }

// The number of the nearest entry of the table when it is close enough, else 0.
std::int16_t CloseEntry(const clsDXFColourEntry* table, std::int32_t count, std::int32_t first, std::int32_t red,
                        std::int32_t green, std::int32_t blue) {
    // 0 can mean "none" because the numbers start at `first`, which is 1 or 250 here.
    std::int32_t distance = 0x7FFFFFFF, index = 0;
    if (!FindNearestColour(table, count, red, green, blue, &distance, &index)) return 0;
    return static_cast<std::int16_t>(index + first);
}

}  // namespace

std::uint32_t DXFColourToRGB(std::int32_t number) {
    // Keeps both table indexes in range; the 0 returned is also the word for black.
    if (number <= 0 || number >= 256) return 0;
    if (number <= 9) return RGBOf(DXF_BASIC_COLOURS[number - 1]);
    if (number >= 250) return RGBOf(DXF_GREY_COLOURS[number - 250]);
    // The last digit darkens and the tens choose the hue: 53 gives value 0.7 and hue (50 - 10) *
    // 1.5 = 60, which comes out as red 178, green 178, blue 0.
    const double value = (10 - number % 10) / 10.0;
    const double hue = ((number / 10) * 10 - 10) * 1.5;
    return HSVToRGB(hue, 1.0, value);
}

std::uint32_t HSVToRGB(double hue, double saturation, double value) {
    const auto channel = [](double x) { return static_cast<std::int32_t>(x * 255); };
    if (saturation != 0) {
        if (!std::isfinite(hue)) return 0;
        // fmod rather than a loop of subtractions: a huge hue would never come down.
        if (hue >= 360) hue = std::fmod(hue, 360.0);
        hue /= 60;
        // `whole` is the sixth of the colour circle and `f` the way through it: hue 90 gives 1 and
        // 0.5. A negative hue matches no case and gives 0.
        const double whole = std::floor(hue);
        const double f = hue - whole;
        const std::int32_t p = channel((1 - saturation) * value);
        const std::int32_t q = channel((1 - saturation * f) * value);
        const std::int32_t t = channel((1 - (1 - f) * saturation) * value);
        const std::int32_t w = channel(value);
        switch (static_cast<int>(whole)) {
        case 0: return RGBOf(w, t, p);
        case 1: return RGBOf(q, w, p);
        case 2: return RGBOf(p, w, t);
        case 3: return RGBOf(p, q, w);
        case 4: return RGBOf(t, p, w);
        case 5: return RGBOf(w, p, q);
        default: return 0;
        }
    }
    // Without saturation there is no hue, and -1 is the mark RGBToHSV sets for that; another hue
    // here is reported as an error.
    if (hue == -1) {
        const std::int32_t w = channel(value);
        return RGBOf(w, w, w);
    }
    CORE_REPORT(CORE_ERROR, "Bad HSV Triple");
    return 0;
}

void RGBToHSV(double red, double green, double blue, double* hue, double* saturation, double* value) {
    const double max = std::max({red, green, blue});
    const double min = std::min({red, green, blue});
    const double s = max == 0 ? 0 : (max - min) / max;
    double h = -1;
    if (s != 0) {
        const double d = max - min;
        if (red == max)
            h = (green - blue) / d;
        else if (green == max)
            h = (blue - red) / d + 2;
        else
            h = (red - green) / d + 4;
        h *= 60;
        // When red is greatest and blue exceeds green, the angle is negative: (1, 0, 0.5) gives
        // -30, hence 330.
        if (h < 0) h += 360;
    }
    if (hue) *hue = h;
    if (saturation) *saturation = s;
    if (value) *value = max;
}

// `bestDistance` is read as well as written: only an entry strictly nearer than the value passed
// in counts, and the first of equals wins. `index` is set for the nearest entry even when the
// result is false.
bool FindNearestColour(const clsDXFColourEntry* table, std::int32_t count, std::int32_t red, std::int32_t green,
                       std::int32_t blue, std::int32_t* bestDistance, std::int32_t* index) {
    std::int32_t best = bestDistance ? *bestDistance : 0x7FFFFFFF;
    std::int32_t dr = 0, dg = 0, db = 0;
    bool found = false;
    for (std::int32_t i = 0; table && i < count; ++i) {
        const std::int32_t r = red - table[i].red, g = green - table[i].green, b = blue - table[i].blue;
        const double squared = static_cast<double>(r) * r + static_cast<double>(g) * g + static_cast<double>(b) * b;
        const auto distance = static_cast<std::int32_t>(std::min(squared, 2147483647.0));
        if (distance < best) {
            best = distance;
            dr = std::abs(r), dg = std::abs(g), db = std::abs(b);
            if (index) *index = i;
            found = true;
        }
    }
    if (bestDistance) *bestDistance = best;
    // Both limits matter: differences of 14, 17 and 23 pass singly but sum to 1014 squared, while
    // 20 in red alone sums to 400 yet fails.
    return found && best < 1000 && dr < 15 && dg < 18 && db < 24;
}

std::int16_t RGBToDXFColour(std::uint32_t rgb) {
    if (rgb == 0xFFFFFF) return 7;
    if (rgb == 0) return 9;
    const std::int32_t red = rgb & 0xFF, green = (rgb >> 8) & 0xFF, blue = (rgb >> 16) & 0xFF;
    if (const std::int16_t basic = CloseEntry(DXF_BASIC_COLOURS, 9, 1, red, green, blue)) return basic;
    if (const std::int16_t grey = CloseEntry(DXF_GREY_COLOURS, 6, 250, red, green, blue)) return grey;
    double hue = 0, saturation = 0, value = 0;
    RGBToHSV(red / 255.0, green / 255.0, blue / 255.0, &hue, &saturation, &value);
    if (saturation > 0.75 && hue != -1) {
        // Value 0.7 and hue 60 give 3 + 50 = 53.
        const std::int32_t number = (10 - static_cast<std::int32_t>(value * 10 + 0.5)) +
                                    static_cast<std::int32_t>(hue / 1.5 + 10);
        // Dark colours of a hue close to a full turn would count past the last number.
        if (number <= 255) return static_cast<std::int16_t>(number);
    }
    // The result is ignored on purpose, as closeness no longer matters and `index` holds the
    // nearest entry anyway.
    std::int32_t distance = 0x7FFFFFFF, index = 0;
    FindNearestColour(DXF_BASIC_COLOURS, 9, red, green, blue, &distance, &index);
    return static_cast<std::int16_t>(index + 1);
}
