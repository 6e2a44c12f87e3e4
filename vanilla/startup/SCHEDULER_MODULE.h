// The job scheduler: a ten-slot table of deferred and periodic jobs ordered by due time, and
// the main window's timer tmrSchedJob armed for the next one. The main window's job runner
// carries each job out when the timer fires.
#pragma once

#include <cstdint>

#include "platform/com/variant.h"

namespace SCHEDULER_MODULE {

// The job kinds. Kinds with bit 0x4000 are ordered by kind, the highest first, whatever
// their due times.
inline constexpr std::int16_t SJCLEARBKGNDPANEL = 5;
inline constexpr std::int16_t SJGAZETTEERCONFIG = 6;
inline constexpr std::int16_t SJAUTOSAVECHECK = 16385;
inline constexpr std::int16_t SJAUTOSAVEQUICK = 16386;
inline constexpr std::int16_t SJAUTOSAVEFULL = 16387;
inline constexpr std::int16_t SJIMPORTFILES = 16400;
inline constexpr std::int16_t SJDEMANDLOADSETUP = 16416;
inline constexpr std::int16_t SJByKind = 0x4000;

// One slot: the due time in milliseconds of platform::sys::tickCount64; the interval, the
// period negated for a periodic job, else the delay it was added with; the kind, 0 when
// the slot is free.
struct ScheduledJob {
    std::int64_t Due = 0;
    std::int32_t Interval = 0;
    std::int16_t Kind = 0;
};
inline constexpr std::int16_t JobSlots = 10;
extern ScheduledJob Jobs[JobSlots];

// The longest interval the timer takes; a job due later re-arms it until it is due.
inline constexpr std::int32_t MaxTimerInterval = 65535;

// A job `when` milliseconds from now (a negative `when`: every -when milliseconds), after any
// job of the kind is removed. `when` must be a number (13 otherwise, a date or time too; 6
// beyond 32 bits). A full table warns and drops the job.
void SJAdd(const platform::com::Variant& when, std::int16_t kind);
// Removes every job of the kind, then re-arms the timer.
void SJRemove(std::int16_t kind);
bool IsJobScheduled(std::int16_t kind);
// The slot of the job to run next, -1 when the table is empty: the earliest due (the lower
// slot on equal times), except that of two kinds with bit 0x4000 the higher kind wins.
std::int16_t SJNextDue();
// Arms the main window's timer for the next job, or stops it when there is none. Without a
// registered main window only the table holds the jobs; its load arms the timer.
void SJSchedule();
// The timer's tick, before the job runs: a one-shot job's slot is freed, a periodic job's due
// time moves on by whole periods past now. Answers the kind to run, 0 for none (an empty
// table, or a job not due yet); the caller then calls SJSchedule.
std::int16_t SJTakeDue();

}  // namespace SCHEDULER_MODULE
