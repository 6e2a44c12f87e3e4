// The enquiry window of one compound feature ("Compound Feature"). Made by frmEnquiry::New for
// the kind "CompoundFeatureEnquiry".
#pragma once

#include "vanilla/editing/frmEnquiry.h"

class frmCompoundFeatureEnquiry : public frmEnquiry {
public:
    explicit frmCompoundFeatureEnquiry(platform::forms::Module& module);
};
