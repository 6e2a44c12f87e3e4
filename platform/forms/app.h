// The global objects and the loop: doEvents, Screen, Printers and Printer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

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

// A printer of the system's printer list (platform/print), as Printers(i) gives it.
class PLATFORM_FORMS_API PrinterObject {
public:
    PrinterObject(std::string deviceName, std::string driverName, std::string port)
        : deviceName_(std::move(deviceName)), driverName_(std::move(driverName)), port_(std::move(port)) {}
    const std::string& DeviceName() const { return deviceName_; }
    const std::string& DriverName() const { return driverName_; }
    const std::string& Port() const { return port_; }

private:
    std::string deviceName_;
    std::string driverName_;
    std::string port_;
};

// The printer list, counted from 0 and read afresh at each call.
class PLATFORM_FORMS_API PrintersCollection {
public:
    std::int16_t Count() const;
    // 9 outside 0 .. Count - 1.
    PrinterObject operator()(std::int16_t index) const;
};

PLATFORM_FORMS_API PrintersCollection& Printers();

// The program's printer: the default printer (WIN.INI [windows] "device", looked at on each
// reading) until a program sets one ("Set Printer = Printers(i)"), and again once it makes
// the printer follow the default.
class PLATFORM_FORMS_API ProgramPrinter {
public:
    std::string DeviceName() const { return current().DeviceName(); }
    std::string DriverName() const { return current().DriverName(); }
    std::string Port() const { return current().Port(); }
    void set(const PrinterObject& printer) { chosen_ = printer; }
    void followDefault() { chosen_.reset(); }
    bool followsDefault() const { return !chosen_; }

private:
    PrinterObject current() const;
    std::optional<PrinterObject> chosen_;
};

PLATFORM_FORMS_API ProgramPrinter& Printer();

class Control;
// Whether the window under the screen pointer (the deepest visible one of ours there) is
// the control's own; a child window over it counts as another.
PLATFORM_FORMS_API bool PointerOver(const Control& control);

// Where the client-area origin of the control's parent window (its container's inner area,
// else its form's) lies on the screen, in pixels: the window system's ClientToScreen of that
// window's point 0, 0. False, and 0, 0, while the control has no widget.
PLATFORM_FORMS_API bool ParentClientToScreen(const Control& control, int& x, int& y);
// A point of the control's own client area (pixels) on the screen, in place; false, and
// the point left, while the control has no widget.
PLATFORM_FORMS_API bool ClientToScreen(const Control& control, int& x, int& y);

}  // namespace platform::forms
