// The least enquiry window of one feature, standing in for every built-in enquiry kind
// ("TextEnquiry", "SymbolEnquiry", "PolygonEnquiry", "CircleArcEnquiry", "PolylineEnquiry",
// "CompoundFeatureEnquiry") until each has its own window: its form name is "frm" and the
// kind. What it shows comes with those windows. So far it holds the feature its maker hands
// it (or the one in TargetFeature at a "Target") and keeps the last other word it was told
// ("Refresh", "Rebuild") for the enquiry to act on. Its tag names its feature
// (TREVAST_MODULE::EnquiryTag), by which the feature services find it again.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/late.h"
#include "platform/forms/form.h"

class frmEnquiry : public platform::forms::Form {
public:
    frmEnquiry(platform::forms::Module& module, std::string kind);

    // True for the name of a built-in enquiry kind (compared exactly).
    static bool IsKind(std::string_view formName);
    // A new window of the kind, not loaded. An unloaded window of the kind is used again: none
    // is deleted while the program runs, since its unload may still be under way when the next
    // enquiry comes.
    static frmEnquiry& New(std::string_view kind);

    // The built-in kind it stands for.
    const std::string Kind;
    // The feature enquired on; none after an unload.
    platform::com::Late Feature;
    // The last word the Signal box took other than "Target", upper-cased.
    std::string LastSignal;

protected:
    void createControls() override;
    // The feature is let go: no window keeps a feature alive past its document.
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;
};
