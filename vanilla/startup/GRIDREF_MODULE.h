// Grid references: map positions (millimetres) as national-grid references, two letters of
// the 25-letter table (no I) naming a 500 km and a 100 km square, then as many easting as
// northing digits, and back. Where the lettered grid starts is read from [Gazetteer].
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace GRIDREF_MODULE {

// The south-west corner of the lettered grid, in map units (millimetres).
extern double GridOriginNorth;
extern double GridOriginEast;
// [Gazetteer] UseGridReferences as a whole number: the enquiry forms' coordinate read-out
// shows grid references from 2 on.
extern std::int16_t UseGridReferences;

// The letters by index: column index mod 5 eastward, row index \ 5 northward.
inline constexpr std::string_view GridLetters = "VWXYZQRSTULMNOPFGHJKABCDE";

// Reads GridOriginNorth, GridOriginEast (both 0 unless both are numbers in the English format)
// and UseGridReferences (default 1) from [Gazetteer] of the main INI file.
void LoadGridOrigin();

// The reference of `length` characters of the square holding (x, y). A position off the
// 2,500 km block (or not a number), an odd length or one below 2 gives `length` "*"
// characters; a negative length the empty text. Digits are truncated, never rounded, so the
// reference names the square that holds the position; digits past the 17th are 0.
std::string FormatGridReference(double x, double y, std::int16_t length);

// True when the text is a reference (letters in either case, the digits decimal digits only);
// x and y are then the south-west corner of its square. On false they hold the origin plus
// the letters read before the fault.
bool ParseGridReference(std::string_view reference, double& x, double& y);

}  // namespace GRIDREF_MODULE
