// What the view's own files share.
#pragma once

#include <cstdint>

#include "orbel/DRECT.h"

namespace coreview {

// The surface's draw mode of plain drawing.
inline constexpr std::int32_t PLAIN_DRAW_MODE = 0;

// A normalised view rectangle as InvalidateRect reads one: origin at the left and bottom.
inline Rectangle Invalidated(const Rectangle& r) { return Rectangle(r.MinX(), r.MaxY(), r.Width(), -r.Height()); }

}  // namespace coreview
