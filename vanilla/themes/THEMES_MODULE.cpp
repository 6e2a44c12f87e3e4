#include "vanilla/themes/THEMES_MODULE.h"

namespace THEMES_MODULE {

void ShowLegend() {}

}  // namespace THEMES_MODULE
