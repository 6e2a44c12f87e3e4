// Outlines over a control's window: a layer above whatever the window paints, so a rubber band
// survives the control's repaints and never enters its pixels. Each outline is drawn with a
// pen in a mix mode (the dotted not-xor pen by default); toggling the same outline a second
// time takes it away, as drawing it twice in not-xor mode would.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/forms/export.h"

namespace platform::forms {

struct OverlayOutline {
    // Pixels of the window's client area, right and bottom exclusive.
    int left = 0, top = 0, right = 0, bottom = 0;
    int penStyle = 2;   // PS_DOT
    int mixMode = 10;   // R2_NOTXORPEN
    bool operator==(const OverlayOutline&) const = default;
};

// Adds the outline to the window's layer, or takes it away when the layer has it; false when
// the window is gone.
PLATFORM_FORMS_API bool toggleOverlayOutline(std::uintptr_t window, const OverlayOutline& outline);
// The window's outlines, oldest first.
PLATFORM_FORMS_API std::vector<OverlayOutline> overlayOutlines(std::uintptr_t window);
// Empties the window's layer.
PLATFORM_FORMS_API void clearOverlay(std::uintptr_t window);

}  // namespace platform::forms
