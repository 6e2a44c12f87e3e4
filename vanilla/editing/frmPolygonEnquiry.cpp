#include "vanilla/editing/frmPolygonEnquiry.h"

frmPolygonEnquiry::frmPolygonEnquiry(platform::forms::Module& module) : frmEnquiry(module, "PolygonEnquiry") {}
