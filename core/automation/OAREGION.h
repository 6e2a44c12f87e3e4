// MapPolyRegion moved to OAPLYRGN.h; this name stays for the files that include it.
#pragma once

#include "core/automation/OAPLYRGN.h"
