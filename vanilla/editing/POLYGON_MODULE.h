// The polygon commands on the document's taps: a polygon made of the taps, the tapped line made
// a polygon, a hole cut from the taps, a hole filled by an island, a hole deleted, and two tapped
// polygons combined. The module keeps nothing: the engine builds and changes the rings, each in
// an undoable operation of its own; the module picks the polygon and the ring, calls the engine
// and reports the outcome (the engine's status through the standard error report, which clears
// the taps on success).
#pragma once

#include <cstdint>

#include "platform/com/late.h"

namespace POLYGON_MODULE {

// The engine's class of polygons with holes.
inline constexpr std::int32_t ClassNTPolygon = 0x940000;

inline constexpr const char* kNoPolygonForTaps = "Can't find a polygon feature containing all the taps.";
inline constexpr const char* kNoPolygonAtPosition = "No polygon found at indicated position.";
inline constexpr const char* kPolygonNotUnique =
    "Indicated position does not uniquely identify a single polygon. Try selecting the polygon to be used.";
inline constexpr const char* kNoInteriorRing = "Tapped position does not indicate an interior polygon ring.";
inline constexpr const char* kNoValidFeature = "No valid feature was found at the tap location";
inline constexpr const char* kFeatureNotUnique =
    "Indicated position does not uniquely identify a single feature. Try selecting the feature to be used.";
inline constexpr const char* kPolygonsNotFound =
    "Tapped positions don't lie on polygons, or are ambiguous. Try selecting the master polygon.";
inline constexpr const char* kNoChange = "No Change. Polygons didn't intersect.";
inline constexpr const char* kEmptySubtraction = "Subtraction of polygons produced an empty result.";

// The one polygon the engine's search finds in the 1 x 1 rectangle whose corner is (x, y),
// `leaveOut` (when given) not counted. With `interiorOnly` only polygons in one of whose holes
// the position lies count. Several left: those in the selection. Nothing unless exactly one is
// left; unless `quiet` the user is told why.
platform::com::Late FindPolygonAt(double x, double y, bool quiet, const platform::com::Late& leaveOut,
                                  bool interiorOnly);
// The polygons that contain every tap (an engine feature collection, maybe empty).
platform::com::Late PolygonsContainingTaps();

// A polygon of all the taps (three at least, as the engine counts them).
void CreatePolygonFromTaps();
// The one feature under the newest tap on the view that can hold a ring (no symbol, text,
// dimension or polygon; three points at least) becomes a polygon; the tap goes.
void ConvertToPolygon(const platform::com::Late& view);
// The taps become a hole of the polygon that contains them all (picked when several do).
void CreatePolygonHole();
// The hole under the newest tap is filled by a new polygon of its outline.
void CreatePolygonIsland();
// The hole under the newest tap leaves its polygon.
void DeletePolygonHole();
// The polygon under the tap before the newest (the master, which keeps its ids) combined with
// the one under the newest: 0 union, 1 intersection, 2 subtraction, 3 exclusive or.
void PolygonBooleanOperation(std::int32_t code);

}  // namespace POLYGON_MODULE
