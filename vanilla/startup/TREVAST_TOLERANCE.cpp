// The tolerance display: the tolerance window prepared for a check, shown modally and the
// focus handed back to the map; the user's answer comes back in ToleranceAccepted.
#include <cstdint>
#include <string>

#include "phrasebook/TYPECONV.h"
#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/error.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/editing/frmTolerance.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

bool ToleranceAccepted = false;
double CheckError = 0;
std::int16_t CheckSide = 2;

namespace {

// The card a check shows; none for a check without one.
const char* ToleranceCard(std::int32_t check) {
    switch (check) {
    case 1:
    case 12: return "Baseline";
    case 2: return "Offset";
    case 3: return "Plus";
    case 4: return "Rectangle";
    case 5:
    case 6: return "General";
    case 7: return "Alignment";
    case 8: return "Intersection";
    case 9: return "Centroid";
    case 10: return "Parallel";
    default: return nullptr;
    }
}

// Lengths in metres, three decimals, with the user's separators.
std::string Metres(double value) {
    return phrasebook::TypeConversion().XFormat(platform::com::Variant(value), "####0.000", 1, 1);
}

}  // namespace

void ShowTolerance(std::int32_t& checkID, double measured, double mapDistance) {
    namespace forms = platform::forms;
    SCREEN_MODULE::OrbelDoEvents();
    frmDimension& dimension = forms::ThisModule().instance<frmDimension>();
    if (!dimension.loaded()) dimension.Load();
    aForm = &dimension;
    if (checkID == 8 || checkID == 9 || checkID == 12)
        aForm = CurrentMainForm ? CurrentMainForm : &forms::ThisModule().instance<frmTrevast>();
    frmTolerance& tolerance = forms::ThisModule().instance<frmTolerance>();
    if (checkID == 7) {
        const double a = measured / 1000;
        const double b = mapDistance / 1000;
        tolerance.alignmentLabel().setCaption(Metres(a));
        tolerance.measurementLabel().setCaption(Metres(b));
        tolerance.differenceLabel().setCaption(Metres(a - b));
    }
    if (const char* card = ToleranceCard(checkID)) tolerance.Signal().setText(card);
    TOPMOST_MODULE::ShowTopmostModal(tolerance);
    if (forms::Form* view = ActiveViewForm) {
        view->SetFocus();
        // The map is the window's one control that takes the focus (the bars take none).
        if (auto* window = dynamic_cast<frmTrevast*>(view)) vb::resumeNext([&] { window->FocusMap(); });
    }
}

}  // namespace TREVAST_MODULE
