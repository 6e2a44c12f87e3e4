// The Taps menu: the commands on the document's taps, each wired to its item. The toolbar's
// buttons call the same handlers.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/editing/POLYGON_MODULE.h"
#include "vanilla/editing/frmCircleRadius.h"
#include "vanilla/editing/frmJutRecess.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

// These two are Visual Basic's MsgBox icon values, 16 for the stop icon and 48 for the warning
// icon. The Photo command uses the first for a refusal by mode and the second for a missing tap.
constexpr std::int16_t kTapsCritical = 16;
constexpr std::int16_t kTapsExclamation = 48;
// Compared with OpMode; it is the mode for which ModeToolbarSet picks the "Capture.MainView" bars,
// so the two numbers have to agree.
constexpr std::int16_t kTapsCapture = 3;
// Extend/Cutback's status for fewer than two taps.
constexpr std::int32_t kTapsTooFew = -15;
// The symbol tag the Image command runs: the shape Image at the taps, no layer, no form.
constexpr const char* kTapsImageTag = "Create Symbol:Image\\\\\\\\";

// MapDocument is read again at each call, so a handler wired once at start-up still reaches the
// document that is current when the user clicks.
Late TapsDocument() { return Late(m::MapDocument); }

// The count is asked of the document each time and not cached, since taps come and go between two
// commands.
std::int32_t TapsCount() {
    return vb::CLng(ENGINECALL::Engine([] { return TapsDocument().get("TapCount"); }));
}

// The document's command (a call of the document handed in); its status goes to the standard
// report.
template <class F>
void TapsReport(const F& command) {
    // The engine's answer arrives as a Variant and is converted to a Long before it is reported.
    // If the call throws instead of answering, the report is skipped and the error goes on to the
    // caller.
    std::int32_t status = vb::CLng(ENGINECALL::Engine(command));
    m::StandardErrorHandler(status);
}

// The document's command whose status nobody is told.
template <class F>
void TapsQuietly(const F& command) {
    // Only the returned value is dropped; an error thrown by the call still leaves this function.
    ENGINECALL::Engine(command);
}

// The merge style is a setting of the document, not an argument of the merge, so it must be set
// before MergeTaps runs. Average, for example, sends SetMergeParams(2, 3) and then merges.
void TapsMergeBy(std::int32_t style) {
    constexpr std::int32_t kConvertStyle = 3;
    TapsQuietly([&] { return TapsDocument().call("SetMergeParams", {Variant(style), Variant(kConvertStyle)}); });
    HOOKS_MODULE::MergeTaps();
}

}  // namespace

// Each item is found by its name as a string, so the compiler cannot notice an entry tied to the
// wrong handler; a new command needs its line here as well as its method. The lambdas keep a bare
// pointer to the window, so they must not be called once it is gone.
void frmTrevast::createTapsControls() {
    MenuEntry("mnuTapsClear").Click = [this] { mnuTapsClear_Click(); };
    MenuEntry("mnuTapsClearLast").Click = [this] { mnuTapsClearLast_Click(); };
    MenuEntry("mnuTapsSelAdd").Click = [this] { mnuTapsSelAdd_Click(); };
    MenuEntry("mnuTapsSelReplace").Click = [this] { mnuTapsSelReplace_Click(); };
    MenuEntry("mnuTapsSelDeselect").Click = [this] { mnuTapsSelDeselect_Click(); };
    MenuEntry("mnuTapsSelToggle").Click = [this] { mnuTapsSelToggle_Click(); };
    MenuEntry("mnuTapsJoin").Click = [this] { mnuTapsJoin_Click(); };
    MenuEntry("mnuTapsCurve").Click = [this] { mnuTapsCurve_Click(); };
    MenuEntry("mnuTapsDimension").Click = [this] { mnuTapsDimension_Click(); };
    MenuEntry("mnuTapsAddText").Click = [this] { mnuTapsAddText_Click(); };
    MenuEntry("mnuTapsAddSymbols").Click = [this] { mnuTapsAddSymbols_Click(); };
    MenuEntry("mnuTapsToArc").Click = [this] { mnuTapsToArc_Click(); };
    MenuEntry("mnuTapsToCircle3Pt").Click = [this] { mnuTapsToCircle3Pt_Click(); };
    MenuEntry("mnuTapsToCircleCC").Click = [this] { mnuTapsToCircleCC_Click(); };
    MenuEntry("mnuTapsToCircleCR").Click = [this] { mnuTapsToCircleCR_Click(); };
    MenuEntry("mnuTapsPolygonCreatePolygon").Click = [this] { mnuTapsPolygonCreatePolygon_Click(); };
    MenuEntry("mnuTapsPolygonConvertPolygon").Click = [this] { mnuTapsPolygonConvertPolygon_Click(); };
    MenuEntry("mnuTapsPolygonCreateHole").Click = [this] { mnuTapsPolygonCreateHole_Click(); };
    MenuEntry("mnuTapsPolygonCreateIsland").Click = [this] { mnuTapsPolygonCreateIsland_Click(); };
    MenuEntry("mnuTapsPolygonDeleteHole").Click = [this] { mnuTapsPolygonDeleteHole_Click(); };
    MenuEntry("mnuTapsPolygonOperationUnion").Click = [this] { mnuTapsPolygonOperationUnion_Click(); };
    MenuEntry("mnuTapsPolygonOperationSubtract").Click = [this] { mnuTapsPolygonOperationSubtract_Click(); };
    MenuEntry("mnuTapsPolygonOperationIntersect").Click = [this] { mnuTapsPolygonOperationIntersect_Click(); };
    MenuEntry("mnuTapsPolygonOperationXOR").Click = [this] { mnuTapsPolygonOperationXOR_Click(); };
    MenuEntry("mnuTapsInsertPoints").Click = [this] { mnuTapsInsertPoints_Click(); };
    MenuEntry("mnuTapsJutRecess").Click = [this] { mnuTapsJutRecess_Click(); };
    MenuEntry("mnuTapsInsertPolyline").Click = [this] { mnuTapsInsertPolyline_Click(); };
    MenuEntry("mnuTapsInsertCurve").Click = [this] { mnuTapsInsertCurve_Click(); };
    MenuEntry("mnuTapsJoinMerge").Click = [this] { mnuTapsJoinMerge_Click(); };
    MenuEntry("mnuTapsCurveMerge").Click = [this] { mnuTapsCurveMerge_Click(); };
    MenuEntry("mnuTapsMergeLink").Click = [this] { mnuTapsMergeLink_Click(); };
    MenuEntry("mnuTapsMergeAvg").Click = [this] { mnuTapsMergeAvg_Click(); };
    MenuEntry("mnuTapsMergeMove").Click = [this] { mnuTapsMergeMove_Click(); };
    MenuEntry("mnuTapsIntersect").Click = [this] { mnuTapsIntersect_Click(); };
    MenuEntry("mnuTapsTrisect").Click = [this] { mnuTapsTrisect_Click(); };
    MenuEntry("mnuTapsExtendCutback").Click = [this] { mnuTapsExtendCutback_Click(); };
    MenuEntry("mnuTapsDeletePoints").Click = [this] { mnuTapsDeletePoints_Click(); };
    MenuEntry("mnuTapsSplitatnode").Click = [this] { mnuTapsSplitatnode_Click(); };
    MenuEntry("mnuTapsDeletepart").Click = [this] { mnuTapsDeletepart_Click(); };
    MenuEntry("mnuTapsAdjustBackdrop").Click = [this] { mnuTapsAdjustBackdrop_Click(); };
    MenuEntry("mnuTapsReflectselection").Click = [this] { mnuTapsReflectselection_Click(); };
    MenuEntry("mnuTapsSketch").Click = [this] { mnuTapsSketch_Click(); };
    MenuEntry("mnuTapsImage").Click = [this] { mnuTapsImage_Click(); };
    MenuEntry("mnuTapsPhoto").Click = [this] { mnuTapsPhoto_Click(); };
    MenuEntry("mnuTapsCreateSymbols").Click = [this] { mnuTapsCreateSymbols_Click(); };
}

void frmTrevast::mnuTapsClear_Click() { m::ClearTaps(); }

void frmTrevast::mnuTapsClearLast_Click() {
    TapsQuietly([] { return TapsDocument().call("TapsClearLast"); });
}

// The four selection commands share TapsSelect and differ only in its mode: 0 deselects, 1
// replaces, 2 adds and 3 toggles.
void frmTrevast::mnuTapsSelAdd_Click() {
    TapsReport([] { return TapsDocument().call("TapsSelect", {Variant(std::int32_t{2})}); });
}
void frmTrevast::mnuTapsSelReplace_Click() {
    TapsReport([] { return TapsDocument().call("TapsSelect", {Variant(std::int32_t{1})}); });
}
void frmTrevast::mnuTapsSelDeselect_Click() {
    TapsReport([] { return TapsDocument().call("TapsSelect", {Variant(std::int32_t{0})}); });
}
void frmTrevast::mnuTapsSelToggle_Click() {
    TapsReport([] { return TapsDocument().call("TapsSelect", {Variant(std::int32_t{3})}); });
}

void frmTrevast::mnuTapsJoin_Click() {
    TapsReport([] { return TapsDocument().call("TapsToPolyline"); });
}
void frmTrevast::mnuTapsCurve_Click() {
    // The argument is passed as one left out, which is not the same as passing zero or an empty
    // value.
    TapsReport([] { return TapsDocument().call("TapsToCurve", {Variant::missing()}); });
}

void frmTrevast::mnuTapsDimension_Click() { m::CreateDimensionFromTaps(9); }

void frmTrevast::mnuTapsAddText_Click() { ShowTextCreate(*this, false); }
void frmTrevast::mnuTapsAddSymbols_Click() { ShowSymbolCreate(*this); }

void frmTrevast::mnuTapsToArc_Click() {
    TapsReport([] { return TapsDocument().call("TapsToArc"); });
}

// Both tap-driven circle commands call TapsToCircle, with 3 for the three-point form and 2 for the
// other. The view is refreshed after the report without looking at the status.
void frmTrevast::mnuTapsToCircle3Pt_Click() {
    TapsReport([] { return TapsDocument().call("TapsToCircle", {Variant(std::int32_t{3}), Variant(0.0)}); });
    tvxView().call("Refresh");
}

void frmTrevast::mnuTapsToCircleCC_Click() {
    TapsReport([] { return TapsDocument().call("TapsToCircle", {Variant(std::int32_t{2}), Variant(0.0)}); });
    tvxView().call("Refresh");
}

// No circle is made here: the form is shown first and then told to refresh through the text of its
// Signal control.
void frmTrevast::mnuTapsToCircleCR_Click() {
    frmCircleRadius& form = forms::ThisModule().instance<frmCircleRadius>();
    TOPMOST_MODULE::ShowTopmost(form);
    form.Signal().setText("REFRESH");
}

void frmTrevast::mnuTapsPolygonCreatePolygon_Click() { POLYGON_MODULE::CreatePolygonFromTaps(); }
void frmTrevast::mnuTapsPolygonConvertPolygon_Click() { POLYGON_MODULE::ConvertToPolygon(View()); }
void frmTrevast::mnuTapsPolygonCreateHole_Click() { POLYGON_MODULE::CreatePolygonHole(); }
void frmTrevast::mnuTapsPolygonCreateIsland_Click() { POLYGON_MODULE::CreatePolygonIsland(); }
void frmTrevast::mnuTapsPolygonDeleteHole_Click() { POLYGON_MODULE::DeletePolygonHole(); }
// The operation numbers do not follow the order in which the items are wired: union is 0,
// intersect 1, subtract 2 and exclusive or 3.
void frmTrevast::mnuTapsPolygonOperationUnion_Click() { POLYGON_MODULE::PolygonBooleanOperation(0); }
void frmTrevast::mnuTapsPolygonOperationIntersect_Click() { POLYGON_MODULE::PolygonBooleanOperation(1); }
void frmTrevast::mnuTapsPolygonOperationSubtract_Click() { POLYGON_MODULE::PolygonBooleanOperation(2); }
void frmTrevast::mnuTapsPolygonOperationXOR_Click() { POLYGON_MODULE::PolygonBooleanOperation(3); }

void frmTrevast::mnuTapsInsertPoints_Click() {
    // The count is fetched in an engine call of its own before the insertion starts. With no taps
    // the command is still sent, with a count of 0.
    const std::int32_t count = TapsCount();
    TapsQuietly([&] { return TapsDocument().call("TapsInsertPoints", {Variant(count), Variant(false)}); });
}

void frmTrevast::mnuTapsJutRecess_Click() { TOPMOST_MODULE::ShowTopmost(forms::ThisModule().instance<frmJutRecess>()); }

void frmTrevast::mnuTapsInsertPolyline_Click() {
    TapsReport([] { return TapsDocument().call("TapsToPolylineAndInsert"); });
}
void frmTrevast::mnuTapsInsertCurve_Click() {
    TapsReport([] { return TapsDocument().call("TapsToCurveAndInsert", {Variant::missing()}); });
}
void frmTrevast::mnuTapsJoinMerge_Click() {
    TapsReport([] { return TapsDocument().call("TapsToPolylineAndMerge"); });
}
void frmTrevast::mnuTapsCurveMerge_Click() {
    TapsReport([] { return TapsDocument().call("TapsToCurveAndMerge", {Variant::missing()}); });
}

// The style numbers are not in menu order either: link is 0, move is 1 and average is 2.
void frmTrevast::mnuTapsMergeLink_Click() { TapsMergeBy(0); }
void frmTrevast::mnuTapsMergeAvg_Click() { TapsMergeBy(2); }
void frmTrevast::mnuTapsMergeMove_Click() { TapsMergeBy(1); }

// Intersect and Trisect are one routine, told apart by the 2 or 3 handed to it.
void frmTrevast::mnuTapsIntersect_Click() { HOOKS_MODULE::IntersectLines(2); }
void frmTrevast::mnuTapsTrisect_Click() { HOOKS_MODULE::IntersectLines(3); }

void frmTrevast::mnuTapsExtendCutback_Click() {
    // Tested before the undo group is opened, so this return has nothing to close. A single tap
    // gives 1 < 2, and -15 is reported without ExtendCutback being called.
    if (TapsCount() < 2) {
        std::int32_t status = kTapsTooFew;
        m::StandardErrorHandler(status);
        return;
    }
    // The undo object is fetched once, so that Begin, Abort and end all go to the same one.
    const Late undo = ENGINECALL::Engine([] { return Late(TapsDocument().get("Undo")); });
    // Begin stays outside the try: if it fails, no group was opened and the handler below must not
    // try to end one.
    ENGINECALL::Engine([&] { undo.call("Begin", {Variant(kExtendCutbackUndoTag)}); });
    std::int32_t status = 0;
    // The group is closed on every path; a failure before the engine answered also drops
    // what it recorded, so nothing half done stays to undo.
    bool answered = false;
    try {
        const Late feature =
            ENGINECALL::Engine([] { return ENGINECALL::ObjectOf(TapsDocument().call("ExtendCutback")); });
        // Set as soon as ExtendCutback has returned, this parts the two kinds of failure. If
        // hooking the points throws afterwards, Abort is skipped and the finished change stays in
        // the undo group.
        answered = true;
        if (feature) {
            HOOKS_MODULE::HookFeaturePointsReversed(feature);
        } else {
            // An empty feature means the engine declined. The reason is read before Abort, while
            // ErrorStatus still speaks of ExtendCutback and not of a later call.
            status = vb::CLng(ENGINECALL::Engine([] { return TapsDocument().get("ErrorStatus"); }));
            ENGINECALL::Engine([&] { undo.call("Abort"); });
        }
    } catch (const vb::VbError&) {
        try {
            // Abort has to come before end, because it acts on the group that is still open.
            ENGINECALL::Engine([&] {
                if (!answered) undo.call("Abort");
                undo.call("end");
            });
        } catch (...) {  // NOLINT(bugprone-empty-catch): the failure that is unwinding is the one to report
        }
        // The original error is passed on, so the normal end and the status report below are not
        // reached and the group is not ended twice.
        throw;
    }
    // Reached after success and after a declined command alike; Abort does not take the place of
    // end.
    ENGINECALL::Engine([&] { undo.call("end"); });
    // Reported only once the group is closed. The status is still 0 if a feature came back,
    // otherwise it is the engine's ErrorStatus.
    m::StandardErrorHandler(status);
}

void frmTrevast::mnuTapsDeletePoints_Click() {
    TapsReport([] { return TapsDocument().call("TapsDeletePoints", {Variant::missing()}); });
}
void frmTrevast::mnuTapsSplitatnode_Click() {
    TapsReport([] { return TapsDocument().call("TapsSplit"); });
}
void frmTrevast::mnuTapsDeletepart_Click() {
    TapsReport([] { return TapsDocument().call("TapsDeletePart"); });
}
void frmTrevast::mnuTapsReflectselection_Click() {
    TapsReport([] { return TapsDocument().call("TapsSelectionReflect"); });
}

void frmTrevast::mnuTapsImage_Click() {
    // The eight backslashes in the literal are escapes, so the tag that is passed on ends in four.
    std::string tag = kTapsImageTag;
    m::CreateSymbolAtTaps(tag);
}

void frmTrevast::mnuTapsPhoto_Click() {
    // The mode is tested before the taps, so outside mode 3 the user gets this message even when
    // there is no tap either.
    if (m::OpMode != kTapsCapture) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("The Camera interface is only available in OrbelGIS Capture."),
                     kTapsCritical);
        return;
    }
    // This check returns before the default layer is overridden, so there is nothing to restore
    // here.
    if (TapsCount() == 0) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("You must specify a tap point before creating or editing a sketch."),
                     kTapsExclamation);
        return;
    }
    std::int32_t camera = LAYERS_MODULE::CameraImageLayerID;
    // From here until RestoreDefaultLayer the camera layer stands in for the user's default. Any
    // new way out added in between must restore it too.
    LAYERS_MODULE::OverrideDefaultLayer(camera);
    Late symbol;
    try {
        symbol = ENGINECALL::Engine([] {
            return ENGINECALL::ObjectOf(TapsDocument().call(
                "CreateASymbol", {Variant::from_utf8("Photo"), Variant(1.0), Variant(1.0), Variant(0.0),
                                  Variant::missing(), Variant::missing(), Variant::missing()}));
        });
    } catch (...) {
        // The user's own default layer is in force again whatever happened.
        LAYERS_MODULE::RestoreDefaultLayer();
        throw;
    }
    LAYERS_MODULE::RestoreDefaultLayer();
    // The taps are cleared only after the symbol call has returned; if that call throws, they
    // remain and the user can try again.
    TapsQuietly([] { return TapsDocument().call("TapsClear"); });
    // Assigned last, so an error in any earlier step leaves the previous TargetFeature in place.
    m::TargetFeature = symbol;
}

void frmTrevast::mnuTapsAdjustBackdrop_Click() {}
void frmTrevast::mnuTapsSketch_Click() {}
void frmTrevast::mnuTapsCreateSymbols_Click() {}
