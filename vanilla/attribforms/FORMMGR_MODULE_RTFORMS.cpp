// The run-time forms database and its form schema.
#include "vanilla/attribforms/FORMMGR_MODULE.h"
