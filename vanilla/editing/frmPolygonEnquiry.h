// The enquiry window of one polygon: made by frmEnquiry::New for the kind
// "PolygonEnquiry".
#pragma once

#include "vanilla/editing/frmEnquiry.h"

class frmPolygonEnquiry : public frmEnquiry {
public:
    explicit frmPolygonEnquiry(platform::forms::Module& module);
};
