/*
 * Restart, SetPosition and Step each store a position and end in Update, which alone computes the
 * percentage and notifies; PassToReporter hands one reporter's notices to another.
 */
#include "core/storage/PROGRESS.h"

clsProgressReporter::clsProgressReporter(std::int32_t total, std::int32_t base, std::int32_t span)
    : m_nBase(base), m_nSpan(span), m_nTotal(total) {}

void clsProgressReporter::OnNotify(std::int32_t, void*, void*, bool*) {}

void clsProgressReporter::Restart(std::int32_t total, std::int32_t base, std::int32_t span) {
    m_nTotal = total;
    m_nBase = base;
    m_nSpan = span;
    m_nPosition = 0;
    // No announced percentage equals -1, so Update reports the base even if it was also the last
    // one reported.
    m_nLastPercent = -1;
    Update();
}

std::int32_t clsProgressReporter::SetPosition(std::int32_t n) {
    m_nPosition = n;
    Update();
    return n;
}

std::int32_t clsProgressReporter::Step() {
    const std::int32_t before = m_nPosition;
    // Unsigned addition wraps at the maximum, where a signed increment would be undefined.
    m_nPosition = static_cast<std::int32_t>(static_cast<std::uint32_t>(before) + 1u);
    Update();
    return before;
}

void clsProgressReporter::Update() {
    if (m_nTotal == 0) return;
    // In 32 bits span x position overflows once the count passes about 21 million steps
    // of a 100-point span; 64 bits hold any product of two 32-bit values.
    const std::int64_t share = static_cast<std::int64_t>(m_nSpan) * m_nPosition / m_nTotal;
    // Division truncates: total 3, base 50, span 50 at step 1 gives 50 + 16 = 66.
    std::int16_t percent = static_cast<std::int16_t>(static_cast<std::uint16_t>(m_nBase + share));
    if (percent == m_nLastPercent) return;
    // Listeners get a local's address, valid only during the call.
    if (percent >= 0 && percent <= 100) Notify(PROGRESS_NOTICE, &percent);
    m_nLastPercent = percent;
}

namespace {
void PassToReporter(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
    static_cast<clsProgressReporter*>(context)->OnNotify(code, parameter, sender, stop);
}
}  // namespace

NotifyCallback clsProgressReporter::GetNotifyCallback() { return &PassToReporter; }
