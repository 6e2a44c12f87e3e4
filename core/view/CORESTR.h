// The engine's string table: the texts of its module's string resources (the undo action
// names among them), registered with the module, and the look-up that reads them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/export.h"

// The engine module's name in the resource registry.
inline constexpr const char* CORE_MODULE_NAME = "orbel";

// The room the engine's look-up gives a text, terminating zero included.
inline constexpr int CORE_STRING_BUFFER = 256;

// The handle of the module whose resources the engine reads (0 when none is registered).
ORBEL_API std::uint32_t GetCoreResources();

// The text of a string ID through the platform's string loader; empty for 0, a negative
// or unknown ID, and for a text that fills the whole buffer (taken as missing).
ORBEL_API std::string LoadCoreString(std::int32_t id);

// The engine's bitmap resources: 8x8 one-bit fill patterns, by resource ID, each row's set
// bits inked (drawn black, the rest white).
struct EnginePattern {
    std::uint16_t id;
    std::array<std::uint8_t, 8> ink;
};
ORBEL_API const std::vector<EnginePattern>& EngineFillPatterns();
