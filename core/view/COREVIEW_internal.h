// What the view's own files share.
#pragma once

#include <cstdint>

#include "orbel/DRECT.h"

namespace coreview {

// A normalised view rectangle as InvalidateRect reads one: origin at the left and bottom.
inline Rectangle Invalidated(const Rectangle& r) { return Rectangle(r.MinX(), r.MaxY(), r.Width(), -r.Height()); }

}  // namespace coreview
