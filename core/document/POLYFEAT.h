// Conversion of a polyline's rings into polygons with holes: each top-level ring is
// written with the rings inside it bridged in, as one closed sequence.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "core/objects/RINGNEST.h"

// What the conversion writes: x then y per point, and two 16-bit ring positions per ring
// (first written point, closing point). Rooms are in points and in rings.
struct PolylineFeatureOutput {
    double* points = nullptr;
    std::int32_t pointRoom = 0;
    std::int16_t* ringPositions = nullptr;
    std::int32_t ringRoom = 0;
    std::int32_t pointsWritten = 0;   // set on success
    std::int32_t ringsWritten = 0;    // set on success
};

// Input: pointCount points (x then y) of an array holding inputRoom points, rings starting
// at the given indexes (strictly ascending, the last ring running to the last point used).
// A ring whose last point is not its first is closed. Answers 0 when written, -1 when the
// rings cannot all be bridged, a link names a vertex outside its ring, the output would
// pass 32768 points or 16384 rings or the room given, or the input cannot be addressed
// (reported); nothing is written on -1.
ORBEL_API std::int32_t PolylineToFeatures(const double* inputPoints, std::int32_t inputRoom,
                                          std::int16_t pointCount, const std::int16_t* ringStarts,
                                          std::int16_t ringCount, PolylineFeatureOutput* output,
                                          const RingLink* links, std::int16_t linkCount);
