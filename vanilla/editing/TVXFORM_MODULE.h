// Feature enquiry on the map: the enquirable features at a position (or at every tap) offered
// through the verify picker, and the chosen feature's enquiry form opened, or found again by
// its tag and refreshed, above the main window. Beside it the laser interface for a feature
// on the "Lasers" layer and the coordinate read-out of a map position.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/late.h"

namespace TVXFORM_MODULE {

// The enquiry of one feature on the view: a dimension goes to its form with "Target" (one of
// the laser's bilateration dimensions is refused), a feature on "Lasers" to the laser
// interface, one on a non-enquirable layer nowhere; the feature blinks and its open form is
// told "Refresh" (the document sink hears of it) or its new form is made and shown above the
// main window with the focus.
void ShowFeatureEnquiry(std::int32_t& areaID, std::int32_t& featureID, const platform::com::Late& view);
// The enquiry at every tap of the document, the oldest first; the taps stay. Without taps a
// message says to tap first. The tap status is brought up to date in every case.
void EnquireAtTap(const platform::com::Late& view, std::int16_t mode);
// The enquiry at the map position: the features there on enquirable layers (the geometry sink
// may drop more), offered through the picker in the verify mode; each chosen one enquired.
// Nothing there says nothing.
void VerifyEnquiryAt(double& x, double& y, const platform::com::Late& view, std::int16_t mode);
// The laser extension aimed at the feature with the configured interface type; false (after a
// message) while the total-station interface runs or no type is configured, and false when
// the extension does not load.
bool ShowLaserForm(std::int32_t areaID, std::int32_t featureID);
// The read-out of a map position: in the user's distance units, or from [Gazetteer]
// UseGridReferences 2 on the grid reference and the metres inside its kilometre square; the
// long form is the status bar's.
std::string FormatCoordinates(double& x, double& y, bool& longForm);

}  // namespace TVXFORM_MODULE
