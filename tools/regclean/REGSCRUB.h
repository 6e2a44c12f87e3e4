// The registry scrubber: removes every registry trace of a component (its ProgIDs, its class
// keys and, on request, its type libraries with their classes and interfaces). Command line
// "regscrub [/t] [/n] [/s] [/?] progid" or "regscrub /a INIFileName Section" (without the
// command word). Results show in boxes captioned "Registry Component Scrubber".
#pragma once

#include <cstdint>

#include "platform/sys/library.h"

PLATFORM_MODULE_ENTRY void RegScrubCmdLine(const char* commandLine);
// One component by its version-independent ProgID, with the show-only and silent options
// of the last command line.
PLATFORM_MODULE_ENTRY void RegScrub(const char* progId, std::int16_t typeLibraries);
// Each entry of the section is a command line of its own. False when a name is missing or
// the section holds nothing.
PLATFORM_MODULE_ENTRY std::uint8_t RegScrubAll(const char* iniFile, const char* section);
