// What the tap tests hear, as text: the points as "(x,y)" and each tap notice as a line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/document/TAPSTACK.h"
#include "orbel/DRECT.h"

namespace taps_testing {

// "()" for the empty point, else "(x,y)".
inline std::string PointName(const clsDPoint& p) {
    if (p.x == 0 && p.y == 0 && IsNullOrdinate(p.z) && p.precision == DEFAULT_PRECISION) return "()";
    char text[48];
    std::snprintf(text, sizeof text, "(%g,%g)", p.x, p.y);
    return text;
}

// One line for a tap-stack notice: its count change, removal, addition or refresh.
inline std::string DescribeTapNotice(std::int32_t code, void* parameter) {
    char text[96];
    if (code == NOTIFY_TAPS_COUNT) {
        auto* c = static_cast<clsTapCountChange*>(parameter);
        std::snprintf(text, sizeof text, "count %d->%d", c->before, c->after);
    } else if (code == NOTIFY_TAP_REMOVED) {
        auto* r = static_cast<clsTapRemoval*>(parameter);
        std::snprintf(text, sizeof text, "removed %s %s", PointName(r->removed).c_str(), PointName(r->top).c_str());
    } else if (code == NOTIFY_TAP_ADDED) {
        auto* a = static_cast<clsTapAddition*>(parameter);
        std::snprintf(text, sizeof text, "added %s %s", PointName(a->below).c_str(), PointName(a->empty).c_str());
    } else {
        auto* r = static_cast<Rectangle*>(parameter);
        std::snprintf(text, sizeof text, "refresh %g %g %g %g", r->MinX(), r->MinY(), r->Width(), r->Height());
    }
    return text;
}

}  // namespace taps_testing
