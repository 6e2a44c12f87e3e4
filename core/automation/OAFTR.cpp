#include "core/automation/OAFTR.h"
