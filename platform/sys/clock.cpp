#include "platform/sys/clock.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace platform::sys {

namespace {

// Milliseconds of the system's monotonic clock (since boot, as the tick count counts).
std::uint64_t rawMillis() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

struct ClockState {
    std::atomic<bool> manual{false};
    std::atomic<std::uint64_t> manualValue{0};
    // The running clock reads rawMillis() + offset; the offset grows when a manual clock
    // that ran ahead is switched off, so the reading never goes back.
    std::atomic<std::uint64_t> offset{0};
    std::mutex switching;
};

ClockState& state() {
    static ClockState s;
    return s;
}

}  // namespace

std::uint64_t tickCount64() {
    ClockState& s = state();
    if (s.manual.load(std::memory_order_acquire)) return s.manualValue.load(std::memory_order_acquire);
    return rawMillis() + s.offset.load(std::memory_order_acquire);
}

std::uint32_t GetTickCount() {
    return static_cast<std::uint32_t>(tickCount64());
}

void Sleep(std::uint32_t ms) {
    ClockState& s = state();
    if (s.manual.load(std::memory_order_acquire)) {
        advanceManualClock(ms);
        return;
    }
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void useManualClock(bool on) {
    ClockState& s = state();
    std::lock_guard lock(s.switching);
    if (on == s.manual.load()) return;
    if (on) {
        s.manualValue.store(rawMillis() + s.offset.load());
        s.manual.store(true, std::memory_order_release);
    } else {
        const std::uint64_t raw = rawMillis();
        const std::uint64_t stood = s.manualValue.load();
        if (stood > raw + s.offset.load()) s.offset.store(stood - raw);
        s.manual.store(false, std::memory_order_release);
    }
}

bool manualClockInUse() {
    return state().manual.load(std::memory_order_acquire);
}

void advanceManualClock(std::uint64_t ms) {
    ClockState& s = state();
    if (s.manual.load(std::memory_order_acquire)) s.manualValue.fetch_add(ms, std::memory_order_acq_rel);
}

void setManualTickCount(std::uint32_t ticks) {
    ClockState& s = state();
    if (!s.manual.load(std::memory_order_acquire)) return;
    std::uint64_t v = s.manualValue.load();
    // Unsigned 32-bit difference: the distance forward to the next reading with those low bits.
    while (!s.manualValue.compare_exchange_weak(v, v + static_cast<std::uint32_t>(ticks - static_cast<std::uint32_t>(v)))) {
    }
}

}  // namespace platform::sys
