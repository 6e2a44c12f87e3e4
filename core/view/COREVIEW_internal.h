// What the view's own files share.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

class clsArea;
class clsDrawnObject;

namespace coreview {

// A normalised view rectangle as InvalidateRect reads one: origin at the left and bottom.
inline Rectangle Invalidated(const Rectangle& r) { return Rectangle(r.MinX(), r.MaxY(), r.Width(), -r.Height()); }

// Half away from zero; an unassigned ordinate stays so.
inline double RoundOrdinate(double v) { return IsNullOrdinate(v) ? v : std::round(v); }

// A device ordinate as the gdi takes it: rounded half away from zero.
inline std::int32_t RoundedPixel(double v) { return static_cast<std::int32_t>(std::round(v)); }

// The map rectangle of the size centred on the point.
inline Rectangle Centred(const clsDPoint& m, const clsDSize& size) {
    return Rectangle(clsDPoint(m.x - size.Width() / 2, m.y - size.Height() / 2, UNASSIGNED_DOUBLE, 3), size.Width(),
                     size.Height());
}

// One entry of the area list the map server reads: file name, ID and R for a raster tile
// area, else V; entries joined by "|".
void AppendAreaListEntry(std::string& list, const clsArea& area);

// The feature's vertex goes across and up to the point, keeping its own height (the pointer
// motion and the put-backs of a drag); nothing for no object.
void MoveVertexKeepingHeight(clsDrawnObject* object, std::int32_t vertex, const clsDPoint& to);

}  // namespace coreview
