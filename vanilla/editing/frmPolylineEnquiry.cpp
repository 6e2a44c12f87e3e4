#include "vanilla/editing/frmPolylineEnquiry.h"

frmPolylineEnquiry::frmPolylineEnquiry(platform::forms::Module& module) : frmEnquiry(module, "PolylineEnquiry") {}
