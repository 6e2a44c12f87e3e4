#include "vanilla/editing/frmCircleArcEnquiry.h"

frmCircleArcEnquiry::frmCircleArcEnquiry(platform::forms::Module& module) : frmEnquiry(module, "CircleArcEnquiry") {}
