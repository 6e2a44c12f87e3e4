// The interrupt keys: long operations (route and polygon searches and the like) ask whether
// the user holds one of the keys the settings file names ([General] InterruptKeycodes). And
// the pause of a long operation that shows its steps as it goes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/export.h"

// Splits the text at commas and keeps the number of each piece as a key code, replacing the
// codes kept before. Empty pieces, and pieces that are no number or give 0 (which would end
// the engine's zero-terminated array early), are passed over; "27,,2," gives 27 and 2. The
// codes are 16-bit: a larger number keeps its low 16 bits. A null text keeps no code.
ORBEL_API void ParseInterruptKeycodes(const char* text);
// The codes kept, in the order given.
ORBEL_API std::vector<std::int16_t> GetInterruptKeycodes();
// True when one of the codes is held down now (the platform's asynchronous key state);
// false while no code is kept.
ORBEL_API bool IsInterruptRequested();

// Waits until the tick count has advanced by the time, looking at the message queue the while
// (a look lets the window system see its input; nothing is taken or handled). Returns at once
// when the end would pass the tick count's wrap.
ORBEL_API void Wait(std::uint32_t milliseconds);
