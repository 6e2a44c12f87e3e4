// What the view hands to every drawing operation of the page, the grids and the graphics:
// the device context, the paper clip rectangle, the paper-to-device transform, the zoom and
// the view mode. The view fills the rest of its record as it comes.
#pragma once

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
    Rectangle clip;             // paper millimetres
    clsTransform paperToDevice;  // paper millimetres to device pixels
    double zoom = 1.0;
    std::uint32_t backColour = 0xFFFFFF;
    ViewMode mode = vmDesign;
};

}  // namespace pagecomposer
