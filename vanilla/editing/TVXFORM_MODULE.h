// Feature enquiry on the map: the features at a map point or at the last tap found, and the
// enquiry window of the first one shown above the main window. Each feature has one enquiry
// window, found again by its tag; a second enquiry on the same feature shows that window.
#pragma once

#include <cstdint>

#include "platform/com/late.h"

class frmEnquiry;

namespace TVXFORM_MODULE {

// The features within three pixels of the view about the map point (the flags property set
// deciding what may be hit); the enquiry of the first one shown. False when nothing is there.
// `flags` is not read yet.
bool VerifyEnquiryAt(double x, double y, const platform::com::Late& view, std::int16_t flags);
// The enquiry at the last tap: the features the tap's hit square meets, the first one's
// enquiry shown. The view stays the caller's; `mode` is not read yet.
void EnquireAtTap(platform::com::Late& view, std::int16_t mode);
// The feature's enquiry window, loaded (or found by its tag) and shown above the main window,
// the feature handed over through TargetFeature, which is cleared again after. False without
// a feature.
bool ShowEnquiry(const platform::com::Late& feature);
// The enquiry window of the feature, loaded; null when it has none.
frmEnquiry* EnquiryFormOf(std::int32_t areaID, std::int32_t featureID);

}  // namespace TVXFORM_MODULE
