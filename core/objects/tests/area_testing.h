// An area's annotation settings as one value, so tests compare them whole.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "core/objects/AREA.h"

struct AreaAnnotation {
    std::string text;
    std::int16_t tilesX = 0;
    std::int16_t tilesY = 0;
    double maxHeight = 0;  // core units
    double maxWidthFraction = 0;
    // Doubles are compared exactly, so expected values must be written just as the area holds
    // them.
    bool operator==(const AreaAnnotation&) const = default;
};

inline AreaAnnotation AnnotationOf(const clsArea& area) {
    AreaAnnotation a;
    area.GetAnnotation(&a.text, &a.tilesX, &a.tilesY, &a.maxHeight, &a.maxWidthFraction);
    return a;
}

// googletest prints failed comparisons through this operator, for example "t" 8x4 height 1 width
// 0.5. It finds it only in the type's own namespace.
inline std::ostream& operator<<(std::ostream& out, const AreaAnnotation& a) {
    return out << '"' << a.text << "\" " << a.tilesX << 'x' << a.tilesY << " height " << a.maxHeight << " width "
               << a.maxWidthFraction;
}
