/*
 * Answers system queries from constants, the display profile, the GUI's device list and the user's
 * registry. Nothing read from the registry or the device list is cached here, so a later call sees
 * a changed setting. The beep functions share two atomics and need no lock.
 */
#include "platform/win/metrics.h"

#include <atomic>
#include <cstring>
#include <string_view>

#include <QGuiApplication>
#include <QInputDevice>

#include "platform/registry/registry.h"
#include "platform/win/display.h"

namespace platform::win {

namespace {

// A pen or a touch screen the GUI lists: the pen service has input to give.
bool PenDeviceListed() {
    // The device list belongs to the GUI application, so without one, as in a console tool, no pen
    // is reported.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    for (const QInputDevice* device : QInputDevice::devices()) {
        const QInputDevice::DeviceType type = device->type();
        if (type == QInputDevice::DeviceType::Stylus || type == QInputDevice::DeviceType::TouchScreen) return true;
    }
    return false;
}

}  // namespace

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return displayProfile().widthPixels;
    case SM_CYSCREEN: return displayProfile().heightPixels;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_PENWINDOWS:
        // A non-zero profile value wins; zero leaves the answer to the devices.
        if (const int pen = displayProfile().penWindows) return pen;
        return PenDeviceListed() ? 1 : 0;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    default: return 0;
    }
}

unsigned GetDoubleClickTime() {
    return 500;
}

std::int32_t GetDialogBaseUnits() {
    // The shift binds tighter than the or: 16 << 16 is 1048576, and with 8 the result is 1048584
    // (0x00100008).
    return 8 | 16 << 16;
}

namespace {

bool dragFullWindows() {
    namespace reg = platform::registry;
    reg::HKEY key = nullptr;
    if (reg::RegOpenKeyEx(reg::HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, reg::KEY_READ, &key) !=
        reg::ERROR_SUCCESS)
        return false;
    char value[10] = {};
    reg::DWORD type = 0;
    reg::DWORD size = sizeof(value);
    // The type and size count only once the query has succeeded. strnlen stops at the stored size,
    // so "1" matches with its terminator (size 2) or without (size 1).
    const bool on = reg::RegQueryValueEx(key, "DragFullWindows", nullptr, &type, reinterpret_cast<reg::BYTE*>(value),
                                         &size) == reg::ERROR_SUCCESS &&
                    type == reg::REG_SZ && size <= sizeof(value) &&
                    std::string_view(value, strnlen(value, size)) == "1";
    reg::RegCloseKey(key);
    return on;
}

}  // namespace

bool SystemParametersInfo(unsigned action, unsigned param, void* out, unsigned winIni) {
    (void)param, (void)winIni;
    if (action != SPI_GETDRAGFULLWINDOWS || !out) return false;
    const std::int32_t on = dragFullWindows() ? 1 : 0;
    // Copied bytewise, since out may have any alignment.
    std::memcpy(out, &on, sizeof on);
    return true;
}

namespace {

std::atomic<std::int32_t> beeps{0};
std::atomic<std::uint32_t> lastBeep{0};

}  // namespace

bool MessageBeep(std::uint32_t type) {
    // Stored before the count rises, so a reader that sees the new count does not get an older
    // type.
    lastBeep = type;
    ++beeps;
    return true;
}

std::int32_t beepCount() { return beeps; }
std::uint32_t lastBeepType() { return lastBeep; }

}  // namespace platform::win
