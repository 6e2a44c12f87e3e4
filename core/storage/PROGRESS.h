// The progress reporter: turns a count of steps into whole percentages of a sub-range and
// announces each new percentage to its listeners (notice 6 with the address of the 16-bit
// percentage, the reporter as sender). Long operations report their share of an overall
// progress through one.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "orbel/NOTIFY.h"

// The notice of a new percentage; the parameter points to an int16 from 0 to 100.
inline constexpr std::int32_t PROGRESS_NOTICE = 6;

class ORBEL_API clsProgressReporter {
public:
    // Nothing is reported: the first Update after a change of step reports.
    explicit clsProgressReporter(std::int32_t total = 0, std::int32_t base = 0, std::int32_t span = 100);
    virtual ~clsProgressReporter() = default;
    clsProgressReporter(const clsProgressReporter&) = delete;
    clsProgressReporter& operator=(const clsProgressReporter&) = delete;

    // What a listener registered through GetNotifyCallback hears; nothing here.
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);

    // Sets the range, restarts at step 0 and reports the base percentage.
    void Restart(std::int32_t total, std::int32_t base, std::int32_t span);
    // Answers n.
    std::int32_t SetPosition(std::int32_t n);
    // Answers the position before the step.
    std::int32_t Step();
    // Announces the percentage of the current position when it differs from the last one
    // computed and lies within 0..100. With no total nothing is computed. The product of
    // span and position is taken in 64 bits, so counts of any size report correctly.
    void Update();

    void AddHandler(void* context, NotifyCallback callback) { m_Notifier.AddHandler(context, callback); }
    void RemoveHandler(void* context) { m_Notifier.RemoveHandler(context); }
    bool Notify(std::int32_t code, void* parameter) { return m_Notifier.Notify(code, parameter, this); }
    // Registered with a reporter as the callback, with a listening reporter as the context,
    // it passes each notice to that reporter's OnNotify.
    static NotifyCallback GetNotifyCallback();

    std::int32_t GetPosition() const { return m_nPosition; }
    std::int32_t GetTotal() const { return m_nTotal; }
    std::int16_t GetLastPercent() const { return m_nLastPercent; }

private:
    std::int32_t m_nBase;
    std::int32_t m_nSpan;
    std::int32_t m_nPosition = 0;
    std::int32_t m_nTotal;
    std::int16_t m_nLastPercent = -1;
    clsNotifier m_Notifier;
};
