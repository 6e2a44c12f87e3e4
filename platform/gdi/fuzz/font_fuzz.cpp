// Feeds arbitrary bytes to the TrueType reader. Beyond memory errors it checks that a font
// it accepts measures and outlines every 8-bit code, with A + B + C equal to the advance.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QPainterPath>

#include "platform/gdi/font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::gdi::LogFont lf;
    lf.lfHeight = -30;
    const platform::gdi::FontInstance font(lf, std::vector<std::uint8_t>(data, data + size));
    if (!font.valid()) {
        if (font.error().empty()) std::abort();
        return 0;
    }
    QPainterPath path;
    for (char32_t c = 0; c < 256; ++c) {
        const platform::gdi::ABC abc = font.abcWidths(c);
        if (static_cast<long>(abc.abcA) + static_cast<long>(abc.abcB) + abc.abcC != font.advance(c)) std::abort();
        font.addGlyph(path, c, 0);
    }
    return 0;
}
