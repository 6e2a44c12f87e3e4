// Engine-wide settings and names: the two core globals and the type names of the drawn
// object classes.
#pragma once

#include <cstdint>

#include "core/export.h"

// Index of the core global that decides how a drawn object destroyed while referenced is
// reported: 0 reports, 1 reports once and then switches to 2, 2 and above stay silent.
inline constexpr std::int32_t ReferenceReportMode = 0;
inline constexpr std::int32_t CORE_GLOBAL_COUNT = 2;

// Settings 0 and 1 (0 at start); other indexes read 0.
ORBEL_API std::int32_t GetCoreGlobal(std::int32_t index);
// Other indexes are ignored.
ORBEL_API void SetCoreGlobal(std::int32_t index, std::int32_t value);

// The type name of a drawn-object class ID ("Polyline" for 0xA0000); "<Unknown>" for IDs
// without one.
ORBEL_API const char* DrawnObjectTypeName(std::int32_t classID);
