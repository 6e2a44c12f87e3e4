// Debugging and fault helpers: the debugger break and the floating-point fault codes that
// the components' handlers name.
#pragma once

#include "platform/sys/export.h"

namespace platform::sys {

// Breaks into the debugger. Without one attached the trap ends the process, as the break
// instruction does on the platform the components were designed on.
PLATFORM_SYS_API void debugBreak();

// Floating-point fault sub-codes in the numbering the components' handlers use (that of
// the platform they were designed on).
inline constexpr int FPE_SUBCODE_INVALID = 0x81;
inline constexpr int FPE_SUBCODE_ZERODIVIDE = 0x83;
inline constexpr int FPE_SUBCODE_OVERFLOW = 0x84;
inline constexpr int FPE_SUBCODE_UNDERFLOW = 0x85;
inline constexpr int FPE_SUBCODE_INEXACT = 0x86;
// Used by none of those handlers' codes: a fault without a counterpart reads as unknown.
inline constexpr int FPE_SUBCODE_UNKNOWN = 0x89;

// The number of the signal that reports floating-point (and integer division) faults.
PLATFORM_SYS_API int floatingPointSignal();
// The sub-code for the code this system gives with that signal (its si_code): division by
// zero, overflow, underflow, inexact result and invalid operation, integer faults taken as
// their floating-point kin; FPE_SUBCODE_UNKNOWN for anything else.
PLATFORM_SYS_API int floatingPointSubCode(int signalCode);
// Clears the floating-point status flags and puts back the default environment (rounding,
// masked exceptions), as a handler does before the program goes on.
PLATFORM_SYS_API void resetFloatingPoint();

}  // namespace platform::sys
