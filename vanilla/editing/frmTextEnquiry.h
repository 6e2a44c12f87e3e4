// The enquiry window of one text feature or annotation: made by frmEnquiry::New for the kind
// "TextEnquiry".
#pragma once

#include "vanilla/editing/frmEnquiry.h"

class frmTextEnquiry : public frmEnquiry {
public:
    explicit frmTextEnquiry(platform::forms::Module& module);
};
