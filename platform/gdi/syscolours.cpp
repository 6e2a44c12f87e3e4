#include "platform/gdi/syscolours.h"

#include <array>

namespace platform::gdi {

namespace {

constexpr Colour GREY = RGB(128, 128, 128);
constexpr Colour SILVER = RGB(192, 192, 192);
constexpr Colour WHITE = RGB(255, 255, 255);
constexpr Colour BLACK = RGB(0, 0, 0);
constexpr Colour NAVY = RGB(0, 0, 128);

constexpr std::array<Colour, COLOR_INFOBK + 1> SCHEME = {
    SILVER,              // scroll bar
    RGB(0, 128, 128),    // desktop
    NAVY,                // active caption
    GREY,                // inactive caption
    SILVER,              // menu
    WHITE,               // window
    BLACK,               // window frame
    BLACK,               // menu text
    BLACK,               // window text
    WHITE,               // caption text
    SILVER,              // active border
    SILVER,              // inactive border
    GREY,                // application workspace
    NAVY,                // highlight
    WHITE,               // highlight text
    SILVER,              // button face
    GREY,                // button shadow
    GREY,                // grey text
    BLACK,               // button text
    SILVER,              // inactive caption text
    WHITE,               // button highlight
    BLACK,               // 3-D dark shadow
    SILVER,              // 3-D light
    BLACK,               // tooltip text
    RGB(255, 255, 225),  // tooltip background
};

}  // namespace

Colour GetSysColor(int index) {
    if (index < 0 || index >= static_cast<int>(SCHEME.size())) return 0;
    return SCHEME[static_cast<std::size_t>(index)];
}

}  // namespace platform::gdi
