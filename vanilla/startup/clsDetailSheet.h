// One detail sheet: an area of a detail data source at the stored position, as the opener
// collects them for a detail-sheet window.
#pragma once

#include <cstdint>
#include <string>

struct clsDetailSheet {
    // The name shown to the user, and the area's own.
    std::string VisibleName;
    std::string Name;
    // The sheet to show first.
    bool Visible = false;
    // The area's identifier in the document; -1 for none.
    std::int32_t AreaID = -1;
};
