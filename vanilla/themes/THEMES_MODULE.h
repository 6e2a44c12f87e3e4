// Theme management as the rest of the program reaches it: so far only the legend's refresh.
#pragma once

namespace THEMES_MODULE {

// Refreshes the legend window when it is open. There is no legend window yet, so there is
// nothing to refresh.
void ShowLegend();

}  // namespace THEMES_MODULE
