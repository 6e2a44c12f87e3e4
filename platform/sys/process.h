// Starting another program: from an argument list, never through a shell, so no text of an
// argument can change what runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/export.h"

namespace platform::sys {

// Starts the program args[0] with the arguments args[1..], without waiting for it; it inherits
// the environment and the current folder. 0 and the child's id in `pid`, else the errno of the
// failure (ENOENT for a program that does not exist, EINVAL for an empty list) and `pid` 0.
// The child is reaped when it ends, so it never lingers as a zombie.
PLATFORM_SYS_API int startProgram(const std::vector<std::string>& args, std::int64_t& pid);

// The window state a started program is asked for, numbered as the platform's program start
// numbers it (1 normal with the focus, 2 minimised with the focus ...). It reaches the program
// in the environment variable below, for programs of ours that show a window to apply.
inline constexpr int kWindowMinimizedFocus = 2;
inline constexpr const char* kWindowStateVariable = "ORBEL_WINDOW_STATE";

// As startProgram, but the program is detached: it runs in a session of its own (so a hangup
// or a signal to the starter's group does not reach it), with no signal blocked, and finds
// `windowState` in kWindowStateVariable (the starter's own value of it is not passed on).
PLATFORM_SYS_API int startProgramDetached(const std::vector<std::string>& args, int windowState, std::int64_t& pid);

// True while the process is alive (and not a zombie of ours).
PLATFORM_SYS_API bool processAlive(std::int64_t pid);

}  // namespace platform::sys
