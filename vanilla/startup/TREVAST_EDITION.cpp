// The customer edition's data-source groups and scales, in the least form the active view
// and the floating views need until the edition comes: the group and the stored position
// are kept, the group operations do nothing and a scale is permitted as it stands.
#include <string>

#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

std::string CurrentDatasourceGroup;
double StoredPositionX = 0;
double StoredPositionY = 0;

void FindVisibleDatasourceGroup() {}

void ShowDatasourceGroup(const std::string&, bool) {}

void EnableGroupButtonsAt(double, double, bool) {}

double AllowedScale(double scale) { return scale; }

}  // namespace TREVAST_MODULE
