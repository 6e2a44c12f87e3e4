/*
 * Defines the marker strings as plain mutable globals and builds marked item texts;
 * InitListMarkers puts back the values the definitions already give them.
 */
#include "vanilla/mainwin/LISTMARKERS_MODULE.h"

namespace LISTMARKERS_MODULE {

std::string ListMarker1(1, '\x18');
std::string ListMarker2(1, '\x19');
std::string ListMarker3(1, '\x1A');

void InitListMarkers() {
    ListMarker1.assign(1, '\x18');
    ListMarker2.assign(1, '\x19');
    ListMarker3.assign(1, '\x1A');
}

std::string MarkedListText(std::string_view text, bool marked) {
    std::string out(1, marked ? '\x02' : '\x01');
    out += text;
    return out;
}

}  // namespace LISTMARKERS_MODULE
