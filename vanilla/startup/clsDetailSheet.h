// One detail sheet: an area of a detail data source of the current group at the stored
// position, as the detail-sheet window steps through them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class clsDetailSheet {
public:
    // The name shown to the user.
    std::string VisibleName;
    // The area's file name without folder and extension.
    std::string Name;
    // The sheet to show first.
    bool Visible = false;
    // The area's identifier in the document.
    std::int32_t AreaID = -1;
};

// The sheets of one window, first to last (collections count from 1 where the window reads
// them); shared, as the opener and the window hold the same objects.
using DetailSheetCollection = std::vector<std::shared_ptr<clsDetailSheet>>;
