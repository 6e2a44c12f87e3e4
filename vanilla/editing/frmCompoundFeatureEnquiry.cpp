#include "vanilla/editing/frmCompoundFeatureEnquiry.h"

frmCompoundFeatureEnquiry::frmCompoundFeatureEnquiry(platform::forms::Module& module)
    : frmEnquiry(module, "CompoundFeatureEnquiry") {}
