#include "core/view/INTERRUPT.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "platform/sys/clock.h"
#include "platform/win/keystate.h"
#include "platform/win/loop.h"

namespace {

// One array per module, like the core application that keeps it.
std::vector<std::int16_t>& InterruptCodes() {
    static std::vector<std::int16_t> codes;
    return codes;
}

// The whole number at the start of the piece (after blanks, with a sign), as atol reads it;
// 0 when there is none.
long LeadingNumber(std::string_view piece) {
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    long value = 0;
    const auto [next, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return error == std::errc() ? value : 0;
}

}  // namespace

void ParseInterruptKeycodes(const char* text) {
    std::vector<std::int16_t> codes;
    std::string_view rest = text ? text : "";
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const auto code = static_cast<std::int16_t>(static_cast<std::uint16_t>(LeadingNumber(piece)));
        if (code != 0) codes.push_back(code);
    }
    InterruptCodes() = std::move(codes);
}

std::vector<std::int16_t> GetInterruptKeycodes() { return InterruptCodes(); }

bool IsInterruptRequested() {
    for (const std::int16_t code : InterruptCodes())
        if (platform::win::GetAsyncKeyState(code) < 0) return true;
    return false;
}

void Wait(std::uint32_t milliseconds) {
    const std::uint32_t start = platform::sys::GetTickCount();
    const std::uint32_t end = start + milliseconds;
    if (end < start) return;
    while (platform::sys::GetTickCount() < end) {
        // A look that finds input waiting comes back at once: the millisecond is slept, so
        // that the wait ends on any clock (a look that finds nothing lets the manual one pass).
        const bool waiting = platform::win::MessageLoop::inputPending();
        if (waiting || !platform::sys::manualClockInUse()) platform::sys::Sleep(1);
    }
}
