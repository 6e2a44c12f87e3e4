// The enquiry window of one circle or arc: made by frmEnquiry::New for the kind
// "CircleArcEnquiry".
#pragma once

#include "vanilla/editing/frmEnquiry.h"

class frmCircleArcEnquiry : public frmEnquiry {
public:
    explicit frmCircleArcEnquiry(platform::forms::Module& module);
};
