// The idle slice: the application's background housekeeping (surplus point buffers given
// back, the world data source's deferred paging and unloading), run by the timer scheduler
// in slices short enough that the user never waits for them.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "core/view/TIMERS.h"

class clsCoreApp;

inline constexpr std::uint32_t IDLE_FIRST_DELAY = 2500;      // after the task is made
inline constexpr std::uint32_t IDLE_SLICE = 500;             // longest slice
inline constexpr std::uint32_t IDLE_NEXT_DELAY = 850;        // after a slice
inline constexpr std::uint32_t IDLE_SUSPENDED_DELAY = 2500;  // while the timers are suspended

class ORBEL_API clsIdleTask : public clsTimerTask {
public:
    // Serves the current application; first due IDLE_FIRST_DELAY from now.
    clsIdleTask();

    // Never the task a key names.
    bool Match(std::uintptr_t) const override { return false; }
    // One slice: while the work goes on and the slice is not over, one point buffer given
    // back (when the pool holds more than its lower mark) and one idle step of the world
    // data source; with a document its answer alone says whether there is more. Answers
    // the next due time.
    std::uint32_t Run() override;
    // The slice's end is reached, or input is waiting.
    bool SliceOver() const;

private:
    clsCoreApp* m_pApp;
    std::uint32_t m_nSliceEnd = 0;
};
