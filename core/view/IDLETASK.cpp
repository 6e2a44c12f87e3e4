/*
 * Does background work in short, time-limited slices: Run sets the end of the slice, alternates
 * trimming the point buffer pool with idle steps of the document's world data source, and returns
 * the tick at which it is due again. SliceOver is asked after each step, so one long step can
 * still overrun the slice.
 */
#include "core/view/IDLETASK.h"

#include "core/document/COREDOC.h"
#include "core/storage/DATASET.h"
#include "core/view/COREAPP.h"
#include "platform/sys/clock.h"
#include "platform/win/loop.h"

clsIdleTask::clsIdleTask()
    : clsTimerTask(platform::sys::GetTickCount() + IDLE_FIRST_DELAY), m_pApp(GetCoreApp()) {}

bool clsIdleTask::SliceOver() const {
    // Signed difference: the slice's end is compared across the tick count's wrap.
    if (static_cast<std::int32_t>(platform::sys::GetTickCount() - m_nSliceEnd) >= 0) return true;
    return platform::win::MessageLoop::inputPending();
}

std::uint32_t clsIdleTask::Run() {
    if (!m_pApp || m_pApp->AreTimersSuspended()) return platform::sys::GetTickCount() + IDLE_SUSPENDED_DELAY;
    m_nSliceEnd = platform::sys::GetTickCount() + IDLE_SLICE;
    bool more = false;
    do {
        // Trimming comes before the first check, so a slice does at least this much even with
        // input waiting.
        more = m_pApp->GetCompactionQueue().TrimOne() == 0;
        if (SliceOver()) break;
        if (clsCoreDoc* doc = m_pApp->GetDoc()) {
            clsDataset* world = doc->GetWorldDataSource();
            more = world && world->DoIdleWork();
            if (SliceOver()) break;
        }
    } while (more);
    return platform::sys::GetTickCount() + IDLE_NEXT_DELAY;
}
