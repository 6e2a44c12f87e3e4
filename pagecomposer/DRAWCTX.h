// What the view hands to every drawing operation of the page, the grids and the graphics:
// the device context, the paper clip rectangle, the paper-to-device transform, the zoom,
// the back colour, the brush origin, the view mode, the shadow offset, the map server of
// this paint and the pseudo render scale.
#pragma once

#include <algorithm>
#include <cstdint>

#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"
#include "pagecomposer/PCLIB.h"

namespace platform::gdi {
class DeviceContext;
}

namespace pagecomposer {

struct DrawContext {
    platform::gdi::DeviceContext* dc = nullptr;
    Rectangle clip;              // paper millimetres
    clsTransform paperToDevice;  // paper millimetres to device pixels
    double zoom = 1.0;
    std::uint32_t backColour = 0xFFFFFF;
    // The device position of the paper origin, each reduced to 0..7, so that hatches and
    // patterns stay fixed to the paper when the view scrolls.
    std::int32_t brushOriginX = 0;
    std::int32_t brushOriginY = 0;
    ViewMode mode = vmDesign;
    std::int16_t shadowOffset = 2;  // paper millimetres, right and down
    IUnknown* mapServer = nullptr;  // borrowed for the paint; none without an engine
    bool serverPolled = false;
    double pseudoRenderScale = 0.0;
};

// A device coordinate from a computed value: clamped to a range every device call takes, a
// value that is no number read as 0.
inline std::int32_t Whole(double v) {
    if (!(v == v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -1073741824.0, 1073741823.0));
}

// A device coordinate reduced to 0..7 for a brush origin, negative values included.
inline std::int32_t BrushOriginOf(std::int32_t v) {
    if (v >= 0) return v % 8;
    return (8 - (-static_cast<std::int64_t>(v)) % 8) % 8;
}

}  // namespace pagecomposer
