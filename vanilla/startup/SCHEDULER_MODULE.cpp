#include "vanilla/startup/SCHEDULER_MODULE.h"

#include <algorithm>

#include "platform/forms/controls.h"
#include "platform/sys/clock.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/forms/form.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace SCHEDULER_MODULE {

ScheduledJob Jobs[JobSlots];

namespace {

// The registered main window's timer; none while no main window is loaded.
platform::forms::Timer* ScheduleTimer() {
    platform::forms::Form* main = TREVAST_MODULE::CurrentMainForm;
    if (!main || !main->loaded()) return nullptr;
    // A form standing in for the main window may have no such timer.
    try {
        return dynamic_cast<platform::forms::Timer*>(&main->Controls("tmrSchedJob"));
    } catch (const platform::vb::VbError&) {
        return nullptr;
    }
}

std::int64_t Now() { return static_cast<std::int64_t>(platform::sys::tickCount64()); }

}  // namespace

void SJAdd(const platform::com::Variant& when, std::int16_t kind) {
    SJRemove(kind);
    // A date is no delay: converting one would give days as milliseconds.
    if ((when.vt & platform::com::VT_TYPEMASK) == platform::com::VT_DATE)
        platform::vb::raise(platform::vb::err::TypeMismatch);
    const std::int32_t delay = platform::vb::CLng(when);
    const std::int64_t due = Now() + (delay < 0 ? -static_cast<std::int64_t>(delay) : delay);
    for (ScheduledJob& job : Jobs) {
        if (job.Kind != 0) continue;
        job = {due, delay, kind};
        SJSchedule();
        return;
    }
    TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("WARNING - Too many scheduled jobs."), 0);
}

void SJRemove(std::int16_t kind) {
    for (ScheduledJob& job : Jobs)
        if (job.Kind == kind) job.Kind = 0;
    SJSchedule();
}

bool IsJobScheduled(std::int16_t kind) {
    return std::any_of(std::begin(Jobs), std::end(Jobs), [&](const ScheduledJob& job) { return job.Kind == kind; });
}

std::int16_t SJNextDue() {
    std::int16_t next = -1;
    for (std::int16_t i = 0; i < JobSlots; ++i) {
        const ScheduledJob& job = Jobs[i];
        if (job.Kind == 0) continue;
        if (next < 0) {
            next = i;
            continue;
        }
        const ScheduledJob& best = Jobs[next];
        const bool byKind = (job.Kind & SJByKind) && (best.Kind & SJByKind);
        if (byKind ? job.Kind > best.Kind : job.Due < best.Due) next = i;
    }
    return next;
}

void SJSchedule() {
    platform::forms::Timer* timer = ScheduleTimer();
    if (!timer) return;
    const std::int16_t next = SJNextDue();
    if (next < 0) {
        timer->setEnabled(false);
        return;
    }
    const std::int64_t delay = std::clamp<std::int64_t>(Jobs[next].Due - Now(), 1, MaxTimerInterval);
    timer->setEnabled(false);
    timer->setInterval(0);
    timer->setInterval(static_cast<std::int32_t>(delay));
    timer->setEnabled(true);
}

std::int16_t SJTakeDue() {
    const std::int16_t next = SJNextDue();
    if (next < 0) return 0;
    ScheduledJob& job = Jobs[next];
    const std::int64_t now = Now();
    // A timer capped at its longest interval fires before a later job is due.
    if (job.Due > now) return 0;
    const std::int16_t kind = job.Kind;
    if (job.Interval >= 0) {
        job.Kind = 0;
    } else {
        // Missed periods are not made up; the next due time lies after now, so that a job
        // that ran on time does not run again a millisecond later.
        const std::int64_t period = -static_cast<std::int64_t>(job.Interval);
        job.Due += ((now - job.Due) / period + 1) * period;
    }
    return kind;
}

}  // namespace SCHEDULER_MODULE
