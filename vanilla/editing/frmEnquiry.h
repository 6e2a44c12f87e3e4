// The enquiry window of one feature: what it shows comes with the attribute enquiry. So far
// it takes the feature the caller put in TargetFeature ("Target") and keeps the last word
// it was told ("Refresh", "Rebuild") for the enquiry to act on. Its tag names its feature
// (TREVAST_MODULE::EnquiryTag), by which the feature services find it again.
#pragma once

#include <string>

#include "platform/com/late.h"
#include "platform/forms/form.h"

class frmEnquiry : public platform::forms::Form {
public:
    explicit frmEnquiry(platform::forms::Module& module);

    // The feature enquired on; none until a "Target" and after an unload.
    platform::com::Late Feature;
    // The last word the Signal box took other than "Target", upper-cased.
    std::string LastSignal;

protected:
    void createControls() override;
    // The feature is let go: no window keeps a feature alive past its document.
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;
};
