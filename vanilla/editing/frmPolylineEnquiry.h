// The enquiry window of one line feature (a polyline): made by frmEnquiry::New for the kind
// "PolylineEnquiry".
#pragma once

#include "vanilla/editing/frmEnquiry.h"

class frmPolylineEnquiry : public frmEnquiry {
public:
    explicit frmPolylineEnquiry(platform::forms::Module& module);
};
