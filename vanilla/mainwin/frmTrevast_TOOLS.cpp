// The Tools and Trace menus: the document's commands on the selection as a whole, the flip,
// the merge of polylines, the area calculator and the network tracer, each wired to its item.
#include <cstdint>

#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/editing/frmCalcArea.h"
#include "vanilla/editing/frmShapeDefinition.h"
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
using STDFMT_MODULE::StdFmtMsg;

constexpr std::int16_t kToolsExclamation = 48;
// Compared with a feature's ClassID after vb::CLng. Both class values need more than 16 bits, so
// these constants and the comparison have to stay 32 bits wide.
constexpr std::int32_t kToolsTextClass = 0x3E0000;
constexpr std::int32_t kToolsPolylineClass = 0xA0000;

// Wraps the document anew at each call, so a command reaches whatever document is current when it
// runs. The callers test MapDocument first, or rely on a selection size that is 0 without one.
Late ToolsDocument() { return Late(m::MapDocument); }

// The document's command on the selection (a call of the document handed in); its outcome
// shows on the map.
template <class F>
void ToolsRun(const F& command) {
    // Without a document the command is dropped silently, which lets the one-line handlers below
    // go without a test of their own.
    if (!m::MapDocument) return;
    ENGINECALL::Engine(command);
}

// No document counts as an empty selection, so callers need only compare the number: the merge
// refuses it as fewer than two, and the area calculator sees nothing selected.
std::int32_t ToolsSelectionSize() {
    if (!m::MapDocument) return 0;
    return vb::CLng(ENGINECALL::Engine([] { return ToolsDocument().get("SelectionSize"); }));
}

// The level is put on the document before the call because SelectionFilterVertices is given no
// argument. The menu passes 0 for fine, 1 for medium and 2 for coarse, and the last level stays
// set on the document afterwards.
void ToolsFilter(std::int32_t level) {
    if (!m::MapDocument) return;
    ENGINECALL::Engine([&] {
        ToolsDocument().put("VertexFilterLevel", Variant(level));
        ToolsDocument().call("SelectionFilterVertices");
    });
}

}  // namespace

// The result of MenuEntry is used without a test, so each name here has to match an item of the
// window's menu. The handlers hold a bare this and must not be clicked once the window is gone.
void frmTrevast::createToolsControls() {
    MenuEntry("mnuToolsArea").Click = [this] { mnuToolsArea_Click(); };
    MenuEntry("mnuToolsClose").Click = [this] { mnuToolsClose_Click(); };
    MenuEntry("mnuToolsOpen").Click = [this] { mnuToolsOpen_Click(); };
    MenuEntry("mnuToolsFilterFine").Click = [this] { mnuToolsFilterFine_Click(); };
    MenuEntry("mnuToolsFilterMedium").Click = [this] { mnuToolsFilterMedium_Click(); };
    MenuEntry("mnuToolsFilterCoarse").Click = [this] { mnuToolsFilterCoarse_Click(); };
    MenuEntry("mnuToolsClosedrightangles").Click = [this] { mnuToolsClosedrightangles_Click(); };
    MenuEntry("mnuToolsOpenrightangles").Click = [this] { mnuToolsOpenrightangles_Click(); };
    MenuEntry("mnuToolsPolyline").Click = [this] { mnuToolsPolyline_Click(); };
    MenuEntry("mnuToolsSelToComp").Click = [this] { mnuToolsSelToComp_Click(); };
    MenuEntry("mnuToolsSelToPoly").Click = [this] { mnuToolsSelToPoly_Click(); };
    MenuEntry("mnuToolsSelToShape").Click = [this] { mnuToolsSelToShape_Click(); };
    MenuEntry("mnuToolsCircle").Click = [this] { mnuToolsCircle_Click(); };
    MenuEntry("mnuToolsCirculararc").Click = [this] { mnuToolsCirculararc_Click(); };
    MenuEntry("mnuToolsFlipV").Click = [this] { mnuToolsFlipV_Click(); };
    MenuEntry("mnuToolsFlipH").Click = [this] { mnuToolsFlipH_Click(); };
    MenuEntry("mnuToolsSelMerge").Click = [this] { mnuToolsSelMerge_Click(); };
    MenuEntry("mnuTraceTraceNetwork").Click = [this] { mnuTraceTraceNetwork_Click(); };
    MenuEntry("mnuTraceClearMarkers").Click = [this] { mnuTraceClearMarkers_Click(); };
}

void frmTrevast::mnuToolsClose_Click() { ToolsRun([] { ToolsDocument().call("SelectionClose"); }); }
void frmTrevast::mnuToolsOpen_Click() { ToolsRun([] { ToolsDocument().call("SelectionOpen"); }); }

void frmTrevast::mnuToolsFilterFine_Click() { ToolsFilter(0); }
void frmTrevast::mnuToolsFilterMedium_Click() { ToolsFilter(1); }
void frmTrevast::mnuToolsFilterCoarse_Click() { ToolsFilter(2); }

// Their status is not reported.
void frmTrevast::mnuToolsClosedrightangles_Click() {
    // The flag is the whole difference between the two commands: true asks for closed shapes,
    // false for open ones.
    ToolsRun([] { ToolsDocument().call("SelectionToRectilinears", {Variant(true)}); });
}
void frmTrevast::mnuToolsOpenrightangles_Click() {
    ToolsRun([] { ToolsDocument().call("SelectionToRectilinears", {Variant(false)}); });
}

void frmTrevast::mnuToolsPolyline_Click() { ToolsRun([] { ToolsDocument().call("SelectionToPolylines"); }); }
void frmTrevast::mnuToolsCircle_Click() { ToolsRun([] { ToolsDocument().call("SelectionToCircles"); }); }
void frmTrevast::mnuToolsCirculararc_Click() { ToolsRun([] { ToolsDocument().call("SelectionToArcs"); }); }

void frmTrevast::mnuToolsSelToComp_Click() {
    // This command needs the selection object itself, so it does not go through ToolsRun and has
    // to test for the document here, along with the switch that permits compounds.
    if (!m::AllowSelectionToCompound || !m::MapDocument) return;
    Late selection = ENGINECALL::Engine([] { return ENGINECALL::ObjectOf(ToolsDocument().get("Selection")); });
    COMPOUND_MODULE::CreateCompoundFromSelection(selection);
}

void frmTrevast::mnuToolsSelToPoly_Click() {
    // The question comes before the document test in ToolsRun, so ModifySelectionOK also runs when
    // no document is open. A false answer leaves the selection as it was.
    if (ModifySelectionOK(true)) ToolsRun([] { ToolsDocument().call("SelectionToPolygons"); });
}

void frmTrevast::mnuToolsSelToShape_Click() {
    TOPMOST_MODULE::ShowTopmost(forms::ThisModule().instance<frmShapeDefinition>());
}

void frmTrevast::mnuToolsFlipV_Click() { FlipSelection(true); }
void frmTrevast::mnuToolsFlipH_Click() { FlipSelection(false); }

// Flips the selection about one axis, after refusing the one case of a single text feature. The
// class is looked at only when exactly one feature is selected: text among two or more goes
// through to SelectionFlip with the rest.
void frmTrevast::FlipSelection(bool vertical) {
    if (!m::MapDocument) return;
    if (ToolsSelectionSize() == 1) {
        const bool text = ENGINECALL::Engine([] {
            const Late selection = ENGINECALL::ObjectOf(ToolsDocument().get("Selection"));
            if (!selection) return false;
            // First only rewinds the selection. The first feature comes from the Next that
            // follows, so the two calls belong together in this order.
            selection.call("First");
            const Late feature = ENGINECALL::ObjectOf(selection.call("Next"));
            // The class is read only when Next gave a feature; an empty object makes the answer
            // false and the flip goes ahead.
            return feature && vb::CLng(feature.get("ClassID")) == kToolsTextClass;
        });
        if (text) {
            m::MsgBoxSub(StdFmtMsg(vertical ? "Sorry, you cannot flip single selected text features vertically."
                                            : "Sorry, you cannot flip single selected text features horizontally."),
                         kToolsExclamation);
            return;
        }
    }
    ToolsRun([&] { ToolsDocument().call("SelectionFlip", {Variant(vertical)}); });
}

void frmTrevast::mnuToolsSelMerge_Click() {
    // This also catches a missing document, whose size is 0, so the code below can use the
    // document without another test.
    if (ToolsSelectionSize() < 2) {
        m::MsgBoxSub(StdFmtMsg("Sorry, more than one feature is needed for Selection Merge, try selecting some more "
                               "features."),
                     kToolsExclamation);
        return;
    }
    // True when the walk meets no feature of another class. A walk that meets nothing at all is
    // also true, so it is the size test above that keeps an empty selection out of the merge.
    const bool polylines = ENGINECALL::Engine([] {
        const Late selection = ENGINECALL::ObjectOf(ToolsDocument().get("Selection"));
        if (!selection) return false;
        selection.call("First");
        // The walk ends at the first empty object from Next, or earlier at the first feature that
        // is no polyline. With polyline, polyline, text, the third one gives false and nothing is
        // merged.
        for (Late f = ENGINECALL::ObjectOf(selection.call("Next")); f; f = ENGINECALL::ObjectOf(selection.call("Next")))
            if (vb::CLng(f.get("ClassID")) != kToolsPolylineClass) return false;
        return true;
    });
    if (!polylines) {
        m::MsgBoxSub(StdFmtMsg("Sorry, you are only allowed to merge polylines - text and other features are not "
                               "allowed."),
                     kToolsExclamation);
        return;
    }
    // The selection is fetched again after the merge, since the features walked above are those
    // from before it. Its first feature is taken as the merged one and named to SetModObj by area
    // and id together.
    ENGINECALL::Engine([] {
        ToolsDocument().call("SelectionMerge");
        const Late selection = ENGINECALL::ObjectOf(ToolsDocument().get("Selection"));
        if (!selection) return;
        selection.call("First");
        const Late merged = ENGINECALL::ObjectOf(selection.call("Next"));
        if (merged) ToolsDocument().call("SetModObj", {merged.get("AreaID"), merged.get("ID")});
    });
}

void frmTrevast::mnuToolsArea_Click() {
    const std::int32_t selected = ToolsSelectionSize();
    const std::int32_t taps =
        m::MapDocument ? vb::CLng(ENGINECALL::Engine([] { return ToolsDocument().get("TapCount"); })) : 0;
    // Either condition is enough. Two taps with one selected feature open the calculator, while
    // two taps with nothing selected lead to the message.
    if (selected >= 1 || taps >= 3) {
        frmCalcArea& calculator = forms::ThisModule().instance<frmCalcArea>();
        TOPMOST_MODULE::ShowTopmost(calculator);
        // Set on every click and only after the window is shown, so that a calculator already open
        // gets the word as well as a new one.
        calculator.Signal().setText("REFRESH");
        return;
    }
    m::MsgBoxSub(StdFmtMsg("You must specify at least three tap positions, or select at least one feature before "
                           "you can use the Area Calculator."),
                 kToolsExclamation);
}

void frmTrevast::mnuTraceTraceNetwork_Click() { m::ShowTracer(); }
void frmTrevast::mnuTraceClearMarkers_Click() { m::ClearMarkers(); }
