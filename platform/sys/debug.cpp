/*
 * Raises the debugger trap, translates the si_code of a SIGFPE into the handlers' numbering and
 * restores the default floating-point environment.
 */
#include "platform/sys/debug.h"

#include <cfenv>
#include <csignal>

namespace platform::sys {

void debugBreak() { std::raise(SIGTRAP); }

int floatingPointSignal() { return SIGFPE; }

int floatingPointSubCode(int signalCode) {
    switch (signalCode) {
    case FPE_INTDIV: case FPE_FLTDIV: return FPE_SUBCODE_ZERODIVIDE;
    case FPE_INTOVF: case FPE_FLTOVF: return FPE_SUBCODE_OVERFLOW;
    case FPE_FLTUND: return FPE_SUBCODE_UNDERFLOW;
    case FPE_FLTRES: return FPE_SUBCODE_INEXACT;
    case FPE_FLTINV: return FPE_SUBCODE_INVALID;
    // A SIGFPE sent with raise or kill has no FPE_ code and ends here too.
    default: return FPE_SUBCODE_UNKNOWN;
    }
}

void resetFloatingPoint() {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetenv(FE_DFL_ENV);
}

}  // namespace platform::sys
