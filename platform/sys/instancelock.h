// The per-user single-instance lock of a program: one flock'd file per program name in the
// user's run folder ($ORBEL_HOME/run, the user's only, 0700). The process that takes it holds
// it until it ends (or releases it); the system frees it when its holder dies, so a lock
// left by a dead process is free. The file names the holder's process id for the others.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/sys/export.h"

namespace platform::sys {

struct PLATFORM_SYS_API InstanceLockAnswer {
    // The errno of a lock that could not be set up (folder or file); 0 otherwise.
    int error = 0;
    // Another live process holds the lock: its process id (-1 when its file does not say).
    std::int64_t otherHolder = 0;
    bool held() const { return error == 0 && otherHolder == 0; }
};

// Takes the lock of `name` (letters, digits, '.', '_' and '-'; anything else is EINVAL) for
// this process, or answers who holds it. Taking it again in the holding process is held.
PLATFORM_SYS_API InstanceLockAnswer acquireInstanceLock(std::string_view name);
// Whether the run folder and the lock's file can be set up: 0, else the errno.
PLATFORM_SYS_API int prepareInstanceLock(std::string_view name);
// Whether this process holds the lock of `name`.
PLATFORM_SYS_API bool instanceLockHeld(std::string_view name);
// Lets this process's hold on the lock go; another process's hold is never touched.
PLATFORM_SYS_API void releaseInstanceLock(std::string_view name);

}  // namespace platform::sys
