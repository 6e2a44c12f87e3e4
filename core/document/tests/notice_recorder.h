// Records what a document tells its listeners: every code, and the rectangles it asks to
// have redrawn.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/objects/DRAWNOBJ.h"
#include "orbel/DRECT.h"

namespace noticetest {

struct Recorder {
    std::vector<std::int32_t> codes;
    std::vector<Rectangle> redrawn;  // the rectangles of NOTIFY_REDRAW
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<Recorder*>(context);
        self->codes.push_back(code);
        if (code == NOTIFY_REDRAW) self->redrawn.push_back(*static_cast<Rectangle*>(parameter));
    }
    std::int32_t Count(std::int32_t code) const {
        return static_cast<std::int32_t>(std::count(codes.begin(), codes.end(), code));
    }
};

}  // namespace noticetest
