// British National Grid references in their lettered form: two letters for the 500 km and
// the 100 km square, then as many easting as northing digits. Map coordinates are eastings
// and northings in microns.
#pragma once

#include "orbel/DPOINT.h"
#include "orbel/export.h"

// What FormatNationalGridReference gives for a point off the lettered area or a precision
// index outside 0..8.
inline constexpr const char* GRID_REFERENCE_OUT_OF_RANGE = "******";

// The reference of (x, y) with the last digit a step of 10^p millimetres (8 - p digits per
// axis; p = 8 gives the two letters alone). The text lives in one static buffer that the
// next call overwrites: copy it at once.
ORBEL_CORE_API const char* FormatNationalGridReference(double x, double y, int p);

// The precision index that goes with a grid spacing in millimetres: the largest p whose
// step 10^p does not exceed it (0 below 1 mm, 8 from 100 km up).
ORBEL_CORE_API int GridDigitsForSpacing(double spacing);

// The point that stands for no grid reference: (0, 0), z null, precision 3.
ORBEL_CORE_API clsDPoint EmptyNationalGridPoint();
