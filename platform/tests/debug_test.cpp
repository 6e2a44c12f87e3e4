/*
 * Checks the debug trap, the translation of floating-point signal codes and the floating-point
 * reset. The trap runs in a death-test child, so the signal kills that child and not the test run.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cfenv>
#include <csignal>

#include "platform/sys/debug.h"

namespace sys = platform::sys;

namespace {
void breakWithoutCoreFile() {
    rlimit noCore{};  // the trap would leave a core file behind
    ::setrlimit(RLIMIT_CORE, &noCore);
    sys::debugBreak();
}
}  // namespace

TEST(DebugBreak, WithoutADebuggerTheTrapEndsTheProcess) {
    EXPECT_EXIT(breakWithoutCoreFile(), ::testing::KilledBySignal(SIGTRAP), "");
}

TEST(FloatingPointFault, SignalCodesMapOntoTheHandlersSubCodes) {
    EXPECT_EQ(sys::floatingPointSignal(), SIGFPE);
    struct Case { int siCode; int subCode; };
    // Integer and floating-point causes share a sub-code, so FPE_INTDIV and FPE_FLTDIV both give
    // ZERODIVIDE. 0 and -1 are no FPE codes and must fall to UNKNOWN.
    const Case cases[] = {
        {FPE_INTDIV, sys::FPE_SUBCODE_ZERODIVIDE}, {FPE_FLTDIV, sys::FPE_SUBCODE_ZERODIVIDE},
        {FPE_INTOVF, sys::FPE_SUBCODE_OVERFLOW},   {FPE_FLTOVF, sys::FPE_SUBCODE_OVERFLOW},
        {FPE_FLTUND, sys::FPE_SUBCODE_UNDERFLOW},  {FPE_FLTRES, sys::FPE_SUBCODE_INEXACT},
        {FPE_FLTINV, sys::FPE_SUBCODE_INVALID},    {FPE_FLTSUB, sys::FPE_SUBCODE_UNKNOWN},
        {0, sys::FPE_SUBCODE_UNKNOWN},             {-1, sys::FPE_SUBCODE_UNKNOWN},
    };
    for (const auto& c : cases) EXPECT_EQ(sys::floatingPointSubCode(c.siCode), c.subCode) << c.siCode;
}

TEST(FloatingPointFault, ResetClearsFlagsAndRounding) {
    // Both settings leave their defaults first; otherwise the checks below would pass with a reset
    // that did nothing.
    std::fesetround(FE_UPWARD);
    std::feraiseexcept(FE_DIVBYZERO | FE_OVERFLOW);
    sys::resetFloatingPoint();
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}
