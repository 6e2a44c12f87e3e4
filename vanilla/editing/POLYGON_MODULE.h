// The polygon commands on the document's taps, in least form over the engine's polygon calls:
// a polygon made of the taps, a hole or an island cut into the polygon the taps lie in, an
// interior ring deleted at a tap, the feature at a tap made a polygon, and two tapped polygons
// combined. Each tells its own outcome: the engine's status through the standard error report
// (the taps cleared on success), its own message when the taps find nothing to work on (the
// taps then stay for another try).
#pragma once

#include <cstdint>

#include "platform/com/late.h"

namespace POLYGON_MODULE {

// The engine's class of polygons with holes.
inline constexpr std::int32_t ClassNTPolygon = 0x940000;

inline constexpr const char* kNoPolygonForTaps = "Can't find a polygon feature containing all the taps.";
inline constexpr const char* kNoInteriorRing = "Tapped position does not indicate an interior polygon ring.";
inline constexpr const char* kNoHoleForTaps = "Can't find a polygon hole containing all the taps.";
inline constexpr const char* kNotOneFeature = "The tap must identify a single feature to convert to a polygon.";
inline constexpr const char* kNotConverted = "The feature could not be converted to a polygon.";
inline constexpr const char* kNoPolygonPair = "Tap inside each of the two polygons to combine.";
inline constexpr const char* kPolygonsApart = "The polygons do not overlap.";
inline constexpr const char* kNotCombined = "The polygons could not be combined.";

// A polygon of all the taps (three at least, as the engine counts them).
void CreatePolygonFromTaps();
// The taps' ring becomes a hole of the polygon whose filled part holds every tap.
void CreatePolygonHole();
// The taps' ring becomes an island of the polygon one of whose holes holds every tap.
void CreatePolygonIsland();
// The interior ring that holds the newest tap leaves its polygon.
void DeletePolygonHole();
// The one feature the newest tap hits becomes a polygon (the engine's own conversion).
void ConvertToPolygon(const platform::com::Late& view);
// The polygon under the earlier of the last two taps combined with the one under the newest:
// 0 union, 1 intersection, 2 subtraction, 3 exclusive or.
void PolygonBooleanOperation(std::int16_t operation);

}  // namespace POLYGON_MODULE
