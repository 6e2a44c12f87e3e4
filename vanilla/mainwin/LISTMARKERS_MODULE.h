// The marker characters that the program's list controls recognise in item texts: a line
// sample (a draw-style text) follows the first, and marked entries begin with code 2 or 1.
#pragma once

#include <string>
#include <string_view>

namespace LISTMARKERS_MODULE {

// The characters of codes 24, 25 and 26. They hold their characters from the start, so that a
// list filled before InitListMarkers ran still carries its samples.
extern std::string ListMarker1;
extern std::string ListMarker2;
extern std::string ListMarker3;

// Sets the three markers.
void InitListMarkers();

// The text behind the character of code 2 when `marked`, of code 1 otherwise.
std::string MarkedListText(std::string_view text, bool marked);

}  // namespace LISTMARKERS_MODULE
