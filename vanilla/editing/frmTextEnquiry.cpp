#include "vanilla/editing/frmTextEnquiry.h"

frmTextEnquiry::frmTextEnquiry(platform::forms::Module& module) : frmEnquiry(module, "TextEnquiry") {}
