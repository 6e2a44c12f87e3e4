// What the end-junction analysis shares with its entry points (FREEENDS_ENTRY.cpp).
#pragma once

#include <cstdint>

class clsDPoint;
class clsDrawnObject;

namespace freeends {
// Empties the table; the read cursor goes back to 0 and the junction counter to 1.
void ResetTable();
// The progress base and span set last.
void GetProgress(std::int16_t* base, std::int16_t* span);
// The first vertex from `from` on equal to the point, or -1.
std::int32_t FindVertex(const clsDrawnObject* object, const clsDPoint& point, std::int32_t from);
}  // namespace freeends
