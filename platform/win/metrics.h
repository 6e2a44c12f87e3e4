// System metrics: fixed values (scroll bars, double-click area and time, edges, dialog
// units), so that layouts do not depend on the desktop theme; the screen size and the pen
// metric come from the display profile; desktop settings from the user's registry.
#pragma once

#include <cstdint>

#include "platform/win/export.h"

namespace platform::win {

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_PENWINDOWS = 41;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;

// The system's version word as the 32-bit system gives it: the major version in the low
// byte, the minor in the next, the build in the high word, whose top bit is clear for the
// NT family. A constant: the platform is one system whatever it runs on.
inline constexpr std::uint32_t kVersionWord = (7601u << 16) | (1u << 8) | 6u;
constexpr std::uint32_t GetVersion() { return kVersionWord; }

// The metric of an index above; 0 for any other.
PLATFORM_WIN_API int GetSystemMetrics(int index);

// Milliseconds within which a second click makes a double click.
PLATFORM_WIN_API unsigned GetDoubleClickTime();

// The dialog base units: the average character width in the low word, the height in the
// high word.
PLATFORM_WIN_API std::int32_t GetDialogBaseUnits();

// Desktop settings. SPI_GETDRAGFULLWINDOWS fills the int32_t at out with whether windows
// are dragged with their contents: the user's "DragFullWindows" under
// "Control Panel\Desktop" is the text "1" (absent or anything else, off). Read from the
// registry store at each call. False, out untouched, for another action or no out.
inline constexpr unsigned SPI_GETDRAGFULLWINDOWS = 38;
PLATFORM_WIN_API bool SystemParametersInfo(unsigned action, unsigned param, void* out, unsigned winIni);

// The speaker's beep. Nothing sounds it yet: each call is only recorded (how many since
// the process began, and the type of the last), which is what tests read.
PLATFORM_WIN_API bool MessageBeep(std::uint32_t type);
PLATFORM_WIN_API std::int32_t beepCount();
PLATFORM_WIN_API std::uint32_t lastBeepType();

}  // namespace platform::win
