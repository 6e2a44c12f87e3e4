// The fault hook's side inside platform_sys (see faults.h): each call that changes a file asks
// the installed plan first. Not part of the library's interface.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/sys/faults.h"

namespace platform::sys {

struct FaultHook {
    enum Verdict { go, fail, cut };
    struct Answer {
        Verdict verdict = go;
        int error = 0;
    };

    static std::atomic<ScopedFaults*> installed;

    // Counts the call and says whether it goes on, fails (changing nothing) or takes effect
    // and then fails; the error to answer with.
    static Answer check(FileCall kind, const std::string& path, const std::string& to = {});
    // Before a change to an open file: keeps the bytes a power cut would bring back.
    static void changing(int fd);
    // After the file reached the disk.
    static void flushed(int fd);
};

// The one test a call pays while no plan is installed.
inline bool faultsInstalled() { return FaultHook::installed.load(std::memory_order_relaxed) != nullptr; }

// A call that answers 0 or an errno, under the hook.
template <typename Op>
int hookedCall(FileCall kind, const std::filesystem::path& path, const std::filesystem::path& to, Op op) {
    if (!faultsInstalled()) [[likely]]
        return op();
    const FaultHook::Answer answer = FaultHook::check(kind, path.string(), to.string());
    if (answer.verdict == FaultHook::fail) return answer.error;
    const int err = op();
    return answer.verdict == FaultHook::cut && err == 0 ? answer.error : err;
}

}  // namespace platform::sys
