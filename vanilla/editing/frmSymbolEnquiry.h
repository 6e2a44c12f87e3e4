// The enquiry window of one symbol: made by frmEnquiry::New for the kind
// "SymbolEnquiry".
#pragma once

#include "vanilla/editing/frmEnquiry.h"

class frmSymbolEnquiry : public frmEnquiry {
public:
    explicit frmSymbolEnquiry(platform::forms::Module& module);
};
