// The component registration tool: "regcomp [/r] [/u] [/s] [/?] dllname" registers (the
// default) or unregisters a component module through its own entry points, and records for
// each class that answers IOrbelComponent (ORBCOMP.h) its categories and user type names.
// Results show in boxes captioned "Orbel Component Registration"; the answer is always 0.
#pragma once

#include <cstdint>

#include "platform/sys/library.h"

PLATFORM_MODULE_ENTRY std::int32_t RegComp(const char* commandLine);
