// The main module's housekeeping: delicate operations, the marks over the map, the network
// tracer window and the selection's size.
#include <cstdint>
#include <limits>

#include "platform/com/late.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/editing/frmTracer.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

std::int16_t DelicateOperationLevel = 0;
bool AreaUnloading = false;
std::int32_t GPSMarkSerial = 0;

void StartDelicateOperation() {
    // A 16-bit sum that overflows raises and leaves the level as it was.
    if (DelicateOperationLevel == std::numeric_limits<std::int16_t>::max()) platform::vb::raise(platform::vb::err::Overflow);
    ++DelicateOperationLevel;
}

void EndDelicateOperation() {
    --DelicateOperationLevel;
    if (DelicateOperationLevel != -1) return;
    MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Invalid 'Delicate Operation' Level. Reset to 0."), 48);
    DelicateOperationLevel = 0;
}

void ClearMarkers() {
    namespace com = platform::com;
    const com::Late document(MapDocument);
    ENGINECALL::Engine([&] {
        // The set is built at the call: removing marks does not disturb the walk.
        const com::Late markers = ENGINECALL::ObjectOf(document.get("Markers"));
        markers.call("First");
        for (;;) {
            const std::int32_t serial = platform::vb::CLng(markers.call("Next"));
            if (serial == -1) break;
            if (GPSEnabled && serial == GPSMarkSerial) continue;
            document.call("UnMark", {com::Variant(serial)});
        }
    });
}

void ShowTracer() {
    TOPMOST_MODULE::ShowTopmost(platform::forms::ThisModule().instance<frmTracer>());
}

std::int32_t SelectionCount() {
    const platform::com::Late document(MapDocument);
    return ENGINECALL::Engine([&] {
        const platform::com::Late selection = ENGINECALL::ObjectOf(document.get("Selection"));
        return platform::vb::CLng(selection.get("Count"));
    });
}

}  // namespace TREVAST_MODULE
