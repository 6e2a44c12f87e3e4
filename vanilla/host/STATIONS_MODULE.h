// Survey stations in the document database: the set-up row of a new station symbol, its
// back-sight cleared, its observations deleted. The total station extension reads and writes
// the rest of the Stations and Observations rows itself; the application object hands it
// these three.
#pragma once

#include <cstdint>

namespace STATIONS_MODULE {

// Undo tags: a station's row added, its back-sight deleted.
inline constexpr std::int32_t TagCreateStation = -16;
inline constexpr std::int32_t TagDeleteBacksight = -25;

// Adds the Stations row of the symbol (blank texts, zero numbers, false flags) under the next
// provisional station number (-1, -2, ... below the lowest one held), journalled, and, while a
// map operation is open, an entry tagged -16 naming the symbol. Database errors reach the
// caller; the row is then not added.
void AddToStations(std::int32_t areaID, std::int32_t featureID);
// In an undo group of its own (-25): deletes the station's back-sight feature from the map
// when the map still holds it, then clears the row's back-sight fields (journalled); the
// station number stays. A symbol without a row changes nothing. Errors reach the caller with the group closed.
void DeleteBacksight(std::int32_t areaID, std::int32_t featureID);
// Deletes the Observations rows of the station the symbol's row names (not journalled); a
// symbol without a row deletes nothing.
void DeleteStationObservations(std::int32_t areaID, std::int32_t featureID);

}  // namespace STATIONS_MODULE
