// The global objects and the loop: doEvents, Screen.
#pragma once

#include <cstdint>

#include "platform/forms/export.h"

namespace platform::forms {

// Handles what is waiting once (window-system events, posted work, due timers) and answers
// the number of loaded forms; sleeps 1 ms when nothing ran, so that busy loops do not spin.
PLATFORM_FORMS_API std::int16_t doEvents();

enum MousePointerValue : std::int16_t { vbDefault = 0, vbArrow = 1, vbHourglass = 11 };

class Form;

class PLATFORM_FORMS_API ScreenObject {
public:
    // The form our code last activated; null when none is active.
    Form* ActiveForm() const;
    double Width() const;   // twips
    double Height() const;
    double TwipsPerPixelX() const { return 15; }
    double TwipsPerPixelY() const { return 15; }
    std::int16_t MousePointer() const { return mousePointer_; }
    // 11 shows the hourglass over every window of ours until set back.
    void setMousePointer(std::int16_t pointer);

private:
    std::int16_t mousePointer_ = vbDefault;
};

PLATFORM_FORMS_API ScreenObject& Screen();

class Control;
// Whether the window under the screen pointer (the deepest visible one of ours there) is
// the control's own; a child window over it counts as another.
PLATFORM_FORMS_API bool PointerOver(const Control& control);

// Where the client-area origin of the control's parent window (its container's inner area,
// else its form's) lies on the screen, in pixels: the window system's ClientToScreen of that
// window's point 0, 0. False, and 0, 0, while the control has no widget.
PLATFORM_FORMS_API bool ParentClientToScreen(const Control& control, int& x, int& y);

}  // namespace platform::forms
