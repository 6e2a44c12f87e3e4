/*
 * Walks the document's line network through an engine traversal object and shows the junction and
 * path it stands on. Trace gets traversal_ from the user's tap; moves go through it, leave the
 * engine's answer in status_, and ShowTraverseStatus then fetches junction_ again before
 * ShowDetails fills the labels and places the arrow. Start, Step and Run work on the same members:
 * FollowStep takes one path at a time and backtracks from dead ends until a phase change or until
 * there is no way back. While the form is loaded it holds a read-only reason on the document,
 * lifted only around calls that make a feature.
 */
#include "vanilla/editing/frmTracer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "phrasebook/TRANSLATOR.h"
#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "lib/units/UNITS.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

namespace {

constexpr std::int16_t kTracerPlain = 0;
constexpr std::int16_t kTracerExclamation = 48;
constexpr std::int16_t kTracerInformation = 64;
constexpr std::int16_t kTracerSystemModal = 4096;
constexpr const char* kTracerPlacement = "Tracer";
constexpr const char* kTracerNotInitiated = "Trace not initiated. Tap on a line node or junction first.";
constexpr const char* kTracerNothingToTraverse = "Nothing to traverse, sorry!";
// No height: the engine's mark for a point without one.
constexpr double kTracerNoHeight = 1e308;
// The engine's path lengths are in its internal units, 1000 to the millimetre.
constexpr double kTracerInternalPerMm = 1000;
// The arrow keeps its size on the screen: the view's zoom over this.
constexpr double kTracerArrowZoomDivisor = 200;

// Wrapped anew at each call, so the tracer works on whatever m::MapDocument holds at that moment.
// The result can be empty, which Form_Unload tests before using it.
Late TracerDocument() { return Late(m::MapDocument); }

Late TracerObject(const Variant& answer) { return ENGINECALL::ObjectOf(answer); }

std::int32_t TracerLong(const Variant& v) { return vb::CLng(v); }
bool TracerBool(const Variant& v) { return vb::CBool(v); }

void TracerTell(const std::string& text, std::int16_t style) { m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(text), style); }

// The layer of a feature as its row keeps it.
std::int32_t TracerLayerOf(const Late& feature) {
    std::int32_t areaID = 0, featureID = 0;
    ENGINECALL::IdsOf(feature, areaID, featureID);
    return FEATURES_MODULE::GetFeatureLayer(feature, featureID, areaID);
}

// Clearing first makes the feature the only one selected. It is named to the document by its area
// and ID together, so the caller must pass a feature that exists.
void TracerSelectOnly(const Late& feature) {
    const Late document = TracerDocument();
    document.call("SelectionClear");
    document.call("SelectFeature", {feature.get("AreaID"), feature.get("ID")});
}

// Lifts the tracer's read-only reason for one engine call that makes a feature and puts it
// back on every way out, an error's included.
template <class F>
Late WithTracerReasonLifted(F&& call) {
    // The order is lift, call, restore, and only then may the caller select what was made. The
    // callers below run the engine call inside the lambda and the selection outside it.
    m::SetReadOnlyFlag(m::ReadOnlyReasonTracer, 0);
    Late made;
    try {
        made = std::forward<F>(call)();
    } catch (...) {
        // Only while the tracer is still open: were the form unloaded during the call, Form_Unload
        // would have cleared the reason already, and setting it again would leave the document
        // read-only with no window to release it.
        if (m::TracerOpen) m::SetReadOnlyFlag(m::ReadOnlyReasonTracer, -1);
        throw;
    }
    if (m::TracerOpen) m::SetReadOnlyFlag(m::ReadOnlyReasonTracer, -1);
    return made;
}

}  // namespace

frmTracer::frmTracer(forms::Module& module) : Form("frmTracer", module) {}

// The pointers in c_ are null until createControls has run, hence touch() before each dereference.
// Handlers inside the class use c_ directly, since they run on a form whose controls exist.
forms::CommandButton& frmTracer::cmdStart() { return touch(), *c_.cmdStart; }
forms::CommandButton& frmTracer::cmdTraverse() { return touch(), *c_.cmdTraverse; }
forms::CommandButton& frmTracer::cmdTravPath() { return touch(), *c_.cmdTravPath; }
forms::CommandButton& frmTracer::cmdLeft() { return touch(), *c_.cmdLeft; }
forms::CommandButton& frmTracer::cmdRight() { return touch(), *c_.cmdRight; }
forms::ControlArray<forms::CommandButton>& frmTracer::cmdPolygon() { return touch(), *c_.cmdPolygon; }
forms::CommandButton& frmTracer::cmdBacktrack() { return touch(), *c_.cmdBacktrack; }
forms::CommandButton& frmTracer::cmdReset() { return touch(), *c_.cmdReset; }
forms::CommandButton& frmTracer::cmdFirstPath() { return touch(), *c_.cmdFirstPath; }
forms::CommandButton& frmTracer::cmdNextPath() { return touch(), *c_.cmdNextPath; }
forms::CommandButton& frmTracer::cmdPolyline() { return touch(), *c_.cmdPolyline; }
forms::ControlArray<forms::CommandButton>& frmTracer::cmdDocFind() { return touch(), *c_.cmdDocFind; }
forms::ComboBox& frmTracer::cmbLayers() { return touch(), *c_.cmbLayers; }
forms::CheckBox& frmTracer::chkFollowLayer() { return touch(), *c_.chkFollowLayer; }
forms::CommandButton& frmTracer::cmdFStart() { return touch(), *c_.cmdFStart; }
forms::CommandButton& frmTracer::cmdStep() { return touch(), *c_.cmdStep; }
forms::CommandButton& frmTracer::cmdFollow() { return touch(), *c_.cmdFollow; }
forms::CommandButton& frmTracer::Command4() { return touch(), *c_.Command4; }
forms::Label& frmTracer::lblJID() { return touch(), *c_.lblJID; }
forms::CheckBox& frmTracer::chkTerm() { return touch(), *c_.chkTerm; }
forms::Label& frmTracer::lblPathCnt() { return touch(), *c_.lblPathCnt; }
forms::Label& frmTracer::lblUntraversed() { return touch(), *c_.lblUntraversed; }
forms::Label& frmTracer::lblStubCnt() { return touch(), *c_.lblStubCnt; }
forms::Label& frmTracer::lblPId() { return touch(), *c_.lblPId; }
forms::Label& frmTracer::lblLength() { return touch(), *c_.lblLength; }
forms::Label& frmTracer::lblClass() { return touch(), *c_.lblClass; }
forms::CheckBox& frmTracer::chkStub() { return touch(), *c_.chkStub; }
forms::CheckBox& frmTracer::chkTraced() { return touch(), *c_.chkTraced; }
forms::CheckBox& frmTracer::chkTraversed() { return touch(), *c_.chkTraversed; }
forms::ControlArray<forms::Label>& frmTracer::lblLayer() { return touch(), *c_.lblLayer; }
forms::Label& frmTracer::lblTStat() { return touch(), *c_.lblTStat; }
forms::VScrollBar& frmTracer::scrHor() { return touch(), *c_.scrHor; }
forms::Frame& frmTracer::pnlTracer() { return touch(), *c_.pnlTracer; }

// A code without a case reads "No Status" instead of raising an error, so an unknown engine answer
// still shows up in the status line.
std::string frmTracer::StatusText(std::int32_t status) {
    switch (status) {
        case 0: return "OK";
        case kTerminalJunction: return "Terminal Junction";
        case kRootTerminalJunction: return "Root Terminal Junction";
        case kBadPath: return "Bad Path";
        case kNoUnvisitedPaths: return "No Unvisited Paths";
        case kCantBacktrack: return "Cant Backtrack";
        default: return "No Status";
    }
}

// The empty string stands alike for no feature, no attribute table, no row and an unset Phase.
// FollowStep compares two results, so two features without a phase count as equal, while one
// without and one with phase "A" differ.
std::string frmTracer::FeaturePhase(const Late& feature) {
    if (!feature) return "";
    std::int32_t areaID = 0, featureID = 0;
    ENGINECALL::IdsOf(feature, areaID, featureID);
    const std::string table = FORMMGR_MODULE::GetAttribTableForFeature(areaID, featureID);
    if (table.empty() || !ATTRMGR_MODULE::AM_SeekFeatureAttrib(table, areaID, featureID, false, false)) return "";
    if (!ATTRMGR_MODULE::amAttrTbl) return "";
    // The seek leaves its row in the shared amAttrTbl, so the value is copied out at once:
    // comparing two features calls this twice, and the second seek moves the table on.
    const Variant phase = (*ATTRMGR_MODULE::amAttrTbl)["Phase"].value();
    // Null is caught before the conversion because CStr, as in VB, raises an error for it.
    return phase.vt == com::VT_NULL || phase.vt == com::VT_EMPTY ? std::string() : vb::CStr(phase);
}

// Controls are made container by container, since each position counts from the corner of the
// frame that holds the control. The handlers are connected last, when everything they reach
// exists.
void frmTracer::createControls() {
    setCaption("Network");
    Move(forms::kOmitted, forms::kOmitted, 4740, 6000);

    auto button = [this](const char* name, const char* caption, forms::Control* in, double left, double top,
                         double width) {
        auto& b = add<forms::CommandButton>(name, in);
        b.setCaption(caption);
        b.Move(left, top, width, 345);
        return &b;
    };
    auto label = [this](const char* name, forms::Control* in, double left, double top, double width) {
        auto& l = add<forms::Label>(name, in);
        l.Move(left, top, width, 255);
        return &l;
    };
    // Returns no pointer, unlike the other three helpers: these texts are fixed and no later code
    // changes them.
    auto caption = [this](const char* name, const char* text, forms::Control* in, double left, double top,
                          double width) {
        auto& l = add<forms::Label>(name, in);
        l.setCaption(text);
        l.Move(left, top, width, 255);
    };
    auto check = [this](const char* name, const char* text, forms::Control* in, double left, double top,
                        double width) {
        auto& b = add<forms::CheckBox>(name, in);
        b.setCaption(text);
        b.Move(left, top, width, 255);
        return &b;
    };

    // Everything but the scroll bar sits in this one frame, so scrolling the form only means
    // moving the frame's top.
    c_.pnlTracer = &add<forms::Frame>("pnlTracer");
    c_.pnlTracer->Move(0, 0, 4500, 5880);
    forms::Frame* panel = c_.pnlTracer;

    c_.Frame3D3 = &add<forms::Frame>("Frame3D3", panel);
    c_.Frame3D3->setCaption("Junction");
    c_.Frame3D3->Move(60, 60, 4380, 1740);
    forms::Frame* junction = c_.Frame3D3;
    caption("lblJIDCaption", "ID", junction, 120, 270, 420);
    c_.lblJID = label("lblJID", junction, 540, 270, 900);
    c_.chkTerm = check("chkTerm", "Terminal", junction, 1500, 270, 1100);
    caption("lblPathCntCaption", "Paths", junction, 120, 570, 900);
    c_.lblPathCnt = label("lblPathCnt", junction, 1020, 570, 420);
    caption("lblUntraversedCaption", "Untraversed", junction, 1500, 570, 1000);
    c_.lblUntraversed = label("lblUntraversed", junction, 2520, 570, 420);
    caption("lblStubCntCaption", "Stubs", junction, 3000, 570, 600);
    c_.lblStubCnt = label("lblStubCnt", junction, 3600, 570, 420);
    c_.cmdStart = button("cmdStart", "Trace", junction, 120, 900, 1000);
    c_.cmdTraverse = button("cmdTraverse", "Traverse", junction, 1170, 900, 1000);
    c_.cmdBacktrack = button("cmdBacktrack", "Backtrack", junction, 2220, 900, 1000);
    c_.cmdReset = button("cmdReset", "Reset", junction, 3270, 900, 1000);
    c_.cmdLeft = button("cmdLeft", "Next", junction, 120, 1300, 1000);
    c_.cmdRight = button("cmdRight", "Next", junction, 1170, 1300, 1000);
    c_.cmdPolyline = button("cmdPolyline", "Route", junction, 2220, 1300, 1000);

    c_.Frame3D1 = &add<forms::Frame>("Frame3D1", panel);
    c_.Frame3D1->setCaption("Current");
    c_.Frame3D1->Move(60, 1860, 4380, 1740);
    forms::Frame* path = c_.Frame3D1;
    caption("lblPIdCaption", "ID", path, 120, 270, 420);
    c_.lblPId = label("lblPId", path, 540, 270, 900);
    c_.lblClass = label("lblClass", path, 1500, 270, 900);
    c_.lblLength = label("lblLength", path, 2460, 270, 1800);
    c_.chkStub = check("chkStub", "Stub", path, 120, 570, 800);
    c_.chkTraced = check("chkTraced", "Traced", path, 1020, 570, 1000);
    c_.chkTraversed = check("chkTraversed", "Traversed", path, 2100, 570, 1200);
    // One control array spread over two frames. Element 0 shows the layer of the current path;
    // element 1, loaded further down, names the layer to follow, and the walk reads that caption
    // back to find the layer, so it is state as well as display.
    c_.lblLayer = &addArray<forms::Label>("lblLayer", path);
    (*c_.lblLayer)(0).Move(120, 870, 4140, 255);
    c_.cmdFirstPath = button("cmdFirstPath", "First", path, 120, 1200, 780);
    c_.cmdNextPath = button("cmdNextPath", "Next", path, 960, 1200, 780);
    c_.cmdTravPath = button("cmdTravPath", "Traverse", path, 1800, 1200, 900);
    c_.cmdPolygon = &addArray<forms::CommandButton>("cmdPolygon", path);
    (*c_.cmdPolygon)(0).setCaption("Left");
    (*c_.cmdPolygon)(0).Move(2760, 1200, 720, 345);
    // An element made with Load starts out hidden, as in VB, so each one here is placed and then
    // shown explicitly.
    forms::CommandButton& right = c_.cmdPolygon->Load(1);
    right.setCaption("Right");
    right.Move(3540, 1200, 720, 345);
    right.setVisible(true);

    c_.Frame3D2 = &add<forms::Frame>("Frame3D2", panel);
    c_.Frame3D2->setCaption("Current");
    c_.Frame3D2->Move(60, 3660, 4380, 1260);
    forms::Frame* follow = c_.Frame3D2;
    c_.cmbLayers = &add<forms::ComboBox>("cmbLayers", follow);
    c_.cmbLayers->Move(120, 270, 2460, 315);
    c_.chkFollowLayer = check("chkFollowLayer", "Follow", follow, 2700, 300, 1000);
    forms::Label& followLayer = c_.lblLayer->Load(1);
    // The container is changed before the Move, because the coordinates are meant for the follow
    // frame and not for the path frame the array was made in.
    followLayer.setContainer(*follow);
    followLayer.Move(120, 630, 4140, 255);
    followLayer.setVisible(true);
    c_.cmdFStart = button("cmdFStart", "Start", follow, 120, 810, 1000);
    c_.cmdStep = button("cmdStep", "Step", follow, 1170, 810, 1000);
    c_.cmdFollow = button("cmdFollow", "Run", follow, 2220, 810, 1000);

    c_.cmdDocFind = &addArray<forms::CommandButton>("cmdDocFind", panel);
    (*c_.cmdDocFind)(0).setCaption("Doc.Find");
    (*c_.cmdDocFind)(0).Move(60, 5010, 1000, 345);
    forms::CommandButton& polygonFind = c_.cmdDocFind->Load(1);
    polygonFind.setCaption("Doc.Find");
    polygonFind.Move(1110, 5010, 1000, 345);
    polygonFind.setVisible(true);
    c_.Command4 = button("Command4", "Close", panel, 3420, 5010, 1020);
    c_.lblTStat = label("lblTStat", panel, 60, 5460, 4380);

    c_.scrHor = &add<forms::VScrollBar>("scrHor");
    c_.scrHor->Move(4500, 0, 240, 5880);
    c_.scrHor->setVisible(false);

    // Wraps a handler so that each click passes through ENGINECALL::RelayEvent. The two button
    // arrays build the same wrapper by hand, since their handlers also take the index of the
    // button.
    const auto relay = [](auto handler) { return [handler] { ENGINECALL::RelayEvent(handler); }; };
    c_.cmdStart->Click = relay([this] { cmdStart_Click(); });
    c_.cmdTraverse->Click = relay([this] { cmdTraverse_Click(); });
    c_.cmdTravPath->Click = relay([this] { cmdTravPath_Click(); });
    c_.cmdLeft->Click = relay([this] { cmdLeft_Click(); });
    c_.cmdRight->Click = relay([this] { cmdRight_Click(); });
    c_.cmdPolygon->handle(&forms::CommandButton::Click, [this](std::int16_t index) {
        ENGINECALL::RelayEvent([this, index] { cmdPolygon_Click(index); });
    });
    c_.cmdBacktrack->Click = relay([this] { cmdBacktrack_Click(); });
    c_.cmdReset->Click = relay([this] { cmdReset_Click(); });
    c_.cmdFirstPath->Click = relay([this] { cmdFirstPath_Click(); });
    c_.cmdNextPath->Click = relay([this] { cmdNextPath_Click(); });
    c_.cmdPolyline->Click = relay([this] { cmdPolyline_Click(); });
    c_.cmdDocFind->handle(&forms::CommandButton::Click, [this](std::int16_t index) {
        ENGINECALL::RelayEvent([this, index] { cmdDocFind_Click(index); });
    });
    c_.chkFollowLayer->Click = relay([this] { chkFollowLayer_Click(); });
    c_.cmdFStart->Click = relay([this] { cmdFStart_Click(); });
    c_.cmdStep->Click = relay([this] { cmdStep_Click(); });
    c_.cmdFollow->Click = relay([this] { cmdFollow_Click(); });
    c_.Command4->Click = relay([this] { Command4_Click(); });
    // A scroll value of 900 puts the panel's top at -900 and so brings its lower part into view.
    c_.scrHor->Change = [this] { c_.pnlTracer->setTop(-c_.scrHor->Value()); };
}

void frmTracer::Form_Load() {
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    // WithTracerReasonLifted consults this flag to decide whether the read-only reason goes back
    // on after a call; Form_Unload clears it.
    m::TracerOpen = true;
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
    std::string further;
    m::Position(*this, kTracerPlacement, further);
    // The tracer's own reason: never stored, so the user's choice stays what it was.
    m::SetReadOnlyFlag(m::ReadOnlyReasonTracer, -1);
    // The cast yields null when there is no main form or it is of another class, and loaded() is
    // asked before the menu is reached, so the tracer also opens without that window.
    if (auto* window = dynamic_cast<frmTrevast*>(m::CurrentMainForm); window && window->loaded())
        window->mnuFileReadonly().setEnabled(false);
    std::int16_t options = 0;
    LAYERS_MODULE::LoadLayers(*c_.cmbLayers, options);
    // Stays off until ShowDetails finds a path to take.
    c_.cmdTravPath->setEnabled(false);
    ClearDetails();
    Layout();
}

void frmTracer::Form_Resize() { Layout(); }

void frmTracer::Layout() {
    // The layout's own resizing comes back here.
    if (!c_.pnlTracer || laying_ || WindowState() == forms::vbMinimized) return;
    // Cleared by the destructor of Done on every way out, an exception included. A flag left set
    // would turn every later layout into an immediate return.
    laying_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{laying_};
    forms::Frame& panel = *c_.pnlTracer;
    forms::VScrollBar& bar = *c_.scrHor;
    // Measured before any resizing: the branches below add these to the panel's size to get outer
    // sizes.
    const double frameHeight = Height() - ScaleHeight();
    const double frameWidth = Width() - ScaleWidth();
    const double screen = forms::Screen().Height();
    // With a frame of 500 twips the 5880 panel needs 6380: it fits a screen of 11520, but on one
    // of 6000 the window becomes 5400 high and gets the scroll bar.
    if (panel.Height() + frameHeight > screen) {
        setHeight(0.9 * screen);
        bar.Move(panel.Width(), 0, bar.Width(), ScaleHeight());
        // The range is the part of the panel out of view. In the 5400 window with a 500 frame the
        // inside is 4900, so the bar runs to 980 and ends with the panel's bottom at the window's.
        // The clamp precedes the cast because the property holds 16 bits.
        bar.setMax(static_cast<std::int16_t>(std::clamp(panel.Height() - ScaleHeight(), 0.0, 32767.0)));
        // One page is the visible height, kept to at least 1 so that a click beside the thumb
        // still moves.
        bar.setLargeChange(static_cast<std::int16_t>(std::clamp(ScaleHeight(), 1.0, 32767.0)));
        bar.setSmallChange(300);
        bar.setVisible(true);
        setWidth(panel.Width() + bar.Width() + frameWidth);
    } else {
        bar.setVisible(false);
        // A panel scrolled up earlier would otherwise stay there with no bar left to bring it
        // back.
        panel.setTop(0);
        setWidth(panel.Width() + frameWidth);
        setHeight(panel.Height() + frameHeight);
    }
}

void frmTracer::Form_Unload(std::int16_t&) {
    // Saved first, while the window still has the position and size the user gave it.
    m::SavePosition(*this, kTracerPlacement, "");
    const Late document = TracerDocument();
    // An id of 0 means that no arrow was ever made. Setting it back to 0 makes ShowDetails create
    // a new mark after the next load instead of moving one that is gone.
    if (arrow_ != 0 && document) document.call("UnMark", {Variant(arrow_)});
    arrow_ = 0;
    TOPMOST_MODULE::HideTopmost(*this);
    m::TracerOpen = false;
    m::SetReadOnlyFlag(m::ReadOnlyReasonTracer, 0);
    // The user's switch is free again only where no other reason holds.
    if (auto* window = dynamic_cast<frmTrevast*>(m::CurrentMainForm); window && window->loaded()) {
        // Masks out the user's own setting: if ReadOnlyReasonConfig is the only bit set the result
        // is 0 and the menu is enabled, while any other bit keeps it disabled.
        window->mnuFileReadonly().setEnabled((m::ReadOnlyReasons() & ~m::ReadOnlyReasonConfig) == 0);
        // Setting the focus can fail, for instance on a window that cannot take it, and that must
        // not cut off the cleanup below.
        vb::resumeNext([&] { window->SetFocus(); });
    }
    // The members belong to the form object and not to its window, so they are reset by hand; a
    // later load would otherwise start with the engine objects of the old walk.
    traversal_ = {};
    junction_ = {};
    previousFeature_ = {};
    pathFeature_ = {};
    node_ = {};
    status_ = 0;
    hasPath_ = false;
    nextPath_ = 0;
    stepStatus_ = 0;
    exhausted_ = done_ = running_ = false;
    if (document) document.call("SelectionClear");
}

void frmTracer::Signal_Change() {
    const std::string word = vb::UCase(Signal().Text());
    // Emptying the box at the end changes its text again; this return absorbs that second event.
    // The form answers to no word of its own, so any other text is reported as unhandled.
    if (word.empty()) return;
    m::UnhandledSignal("frmTracer", *this);
    Signal().setText("");
}

// ---- walking ----

void frmTracer::cmdStart_Click() {
    // Replaced even when the engine finds nothing: a failed Trace ends the earlier walk, and the
    // other buttons then return at their first test.
    traversal_ = TracerObject(TracerDocument().call("TraceNetworkNearTap"));
    if (!traversal_) {
        TracerTell(kTracerNotInitiated, kTracerInformation);
        return;
    }
    ShowTraverseStatus();
    // Reached only after a trace has begun, so a failed attempt leaves the taps in place.
    TracerDocument().call("TapsClear");
}

void frmTracer::cmdTraverse_Click() {
    if (!traversal_) return;
    // The answer is only kept for the status line. A move that ends at a terminal junction is
    // displayed like any other and raises no message.
    status_ = TracerLong(traversal_.call("Traverse"));
    ShowTraverseStatus();
    ShowDetails();
}

void frmTracer::cmdLeft_Click() {
    if (!traversal_) return;
    status_ = TracerLong(traversal_.call("TraverseLeft"));
    ShowTraverseStatus();
}

void frmTracer::cmdRight_Click() {
    if (!traversal_) return;
    status_ = TracerLong(traversal_.call("TraverseRight"));
    ShowTraverseStatus();
}

void frmTracer::cmdBacktrack_Click() {
    if (!traversal_) return;
    // When there is nowhere to go back to, the status line says so; FollowStep takes the same
    // answer as the end of its walk.
    status_ = TracerLong(traversal_.call("Backtrack"));
    ShowTraverseStatus();
}

void frmTracer::cmdReset_Click() {
    if (!traversal_) return;
    traversal_.call("Reset");
    ShowDetails();
}

// Both buttons of the pair turn left of the current path's start direction.
void frmTracer::cmdPolygon_Click(std::int16_t) {
    if (!traversal_ || !junction_) return;
    // The direction in which the current path leaves the junction, the same value ShowDetails
    // turns the arrow to.
    const Variant direction = junction_.get("PathStartDirection");
    status_ = TracerLong(traversal_.call("TraverseLeftRelative", {Variant(vb::CDbl(direction))}));
    ShowDetails();
}

void frmTracer::cmdFirstPath_Click() {
    if (!traversal_ || !junction_) return;
    // FirstPath and NextPath move a cursor inside the junction, and PathID, PathFeature,
    // PathLength and the rest then describe the path it is on. False means there is none, which
    // ShowDetails shows as "No Path" with Traverse disabled.
    hasPath_ = TracerBool(junction_.call("FirstPath"));
    ShowDetails();
}

void frmTracer::cmdNextPath_Click() {
    if (!traversal_ || !junction_) return;
    hasPath_ = TracerBool(junction_.call("NextPath"));
    ShowDetails();
}

void frmTracer::cmdTravPath_Click() {
    if (!traversal_ || !junction_) return;
    // The name comes from the follow label and not from the layer list: that label is filled with
    // the current path's layer when Follow is ticked and emptied when it is cleared.
    const std::string followName = (*c_.lblLayer)(1).Caption();
    followLayer_ = LAYERS_MODULE::GetLayerByName(followName);
    pathFeature_ = TracerObject(junction_.get("PathFeature"));
    pathLayer_ = pathFeature_ ? TracerLayerOf(pathFeature_) : 0;
    // With Follow off any path will do. With it on, the path's feature must lie on the followed
    // layer, and a path without a feature counts as layer 0.
    if (c_.chkFollowLayer->Value() == 0 || pathLayer_ == followLayer_) {
        // The ID is read back from the label ShowDetails wrote, so the path taken is the one the
        // user sees, also after stepping through several with Next.
        status_ = TracerLong(traversal_.call("TraversePath", {Variant(std::int32_t(vb::Val(c_.lblPId->Caption())))}));
        ShowTraverseStatus();
        return;
    }
    // A refused path changes neither status_ nor the junction, so the user can go on to another
    // path from the same place.
    m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("OrbelGIS cannot traverse this path because the feature is not on the ^1 layer.",
                                          {Variant::from_utf8(followName)}),
                 kTracerExclamation);
}

// The junction is fetched again because a move leaves the traversal at another one. This also
// sends the path cursor back to the first path, so a choice made with Next does not survive the
// call.
void frmTracer::ShowTraverseStatus() {
    junction_ = traversal_ ? TracerObject(traversal_.get("CurrentJunction")) : Late();
    hasPath_ = junction_ ? TracerBool(junction_.call("FirstPath")) : false;
    ShowDetails();
}

// Touches labels and check boxes only; the arrow, the document's selection and the Traverse button
// stay as they are.
void frmTracer::ClearDetails() {
    c_.lblTStat->setCaption(STDFMT_MODULE::StdFmtMsg(StatusText(status_)));
    c_.lblJID->setCaption("NONE");
    for (forms::CheckBox* box : {c_.chkTerm, c_.chkStub, c_.chkTraced, c_.chkTraversed}) box->setValue(0);
    for (forms::Label* l : {c_.lblPathCnt, c_.lblUntraversed, c_.lblStubCnt, c_.lblPId, c_.lblLength, c_.lblClass})
        l->setCaption("");
    (*c_.lblLayer)(0).setCaption("");
}

void frmTracer::ShowDetails() {
    // During Run nothing is drawn or panned, so the walk passes its junctions without showing
    // them. With no junction the last details stay on view.
    if (!junction_ || running_) return;
    if (!traversal_) {
        ClearDetails();
        return;
    }
    const Late document = TracerDocument();
    c_.lblTStat->setCaption(STDFMT_MODULE::StdFmtMsg(StatusText(status_)));
    c_.lblJID->setCaption(vb::CStr(junction_.get("ID")));
    c_.chkTerm->setValue(TracerBool(junction_.call("IsTerminal")) ? 1 : 0);

    const Late node = TracerObject(junction_.get("Node"));
    const double x = vb::CDbl(node.get("X")), y = vb::CDbl(node.get("Y"));
    // One arrow serves the whole life of the form: made at the first junction shown, moved after
    // that. The id kept here is what Form_Unload later removes.
    if (arrow_ == 0)
        arrow_ = TracerLong(document.call("CreateExtendedMark", {Variant(std::int32_t{0}), Variant(x), Variant(y), Variant(1.0),
                                                           Variant(0.0), Variant::from_utf8("Arrow")}));
    else
        document.call("PositionMark", {Variant(arrow_), Variant(x), Variant(y)});
    if (const Late view = m::ActiveView()) {
        view.call("PanTo", {Variant(x), Variant(y)});
        // Tied to the zoom so the arrow looks the same size in any view: at zoom 100 the scale is
        // 0.5, at 400 it is 2.
        document.call("ScaleMark", {Variant(arrow_), Variant(vb::CDbl(view.get("Zoom")) / kTracerArrowZoomDivisor)});
    }

    c_.lblPathCnt->setCaption(vb::CStr(junction_.get("PathCount")));
    c_.lblUntraversed->setCaption(vb::CStr(junction_.get("UntraversedPathCount")));
    c_.lblStubCnt->setCaption(vb::CStr(junction_.get("StubPathCount")));
    document.call("RotateMark", {Variant(arrow_), Variant(vb::CDbl(junction_.get("PathStartDirection")))});

    static const std::pair<std::int32_t, const char*> kinds[] = {
        {0xB0000, "Symbol"}, {0xA0000, "Line"}, {0x3E0000, "Text"}, {0x520000, "Arc"}, {0x440000, "Circle"}};
    std::string kind = "Unknown";
    // The first class that matches names the path and ends the loop; a path of none of them stays
    // "Unknown".
    for (const auto& [classID, name] : kinds) {
        if (TracerBool(junction_.call("PathIsKindOf", {Variant(classID)}))) {
            kind = name;
            break;
        }
    }
    c_.lblClass->setCaption(kind);
    // A PathLength of 2500000 becomes 2500 millimetres here, and the units library then words it
    // in the user's unit.
    c_.lblLength->setCaption(
        CONFIG_MODULE::UnitsLibrary().FromMillimetersTxt(vb::CDbl(junction_.get("PathLength")) / kTracerInternalPerMm));
    c_.lblPId->setCaption(vb::CStr(junction_.get("PathID")));
    c_.chkStub->setValue(TracerBool(junction_.get("PathIsStub")) ? 1 : 0);
    c_.chkTraced->setValue(TracerBool(junction_.get("PathIsTraced")) ? 1 : 0);
    c_.chkTraversed->setValue(TracerBool(junction_.get("PathIsTraversed")) ? 1 : 0);

    // The selection follows the path cursor, so the feature highlighted in the drawing is the one
    // Traverse would take. When there is no path, the earlier selection is left alone.
    if (hasPath_) {
        document.call("SelectionClear");
        const Late feature = TracerObject(junction_.get("PathFeature"));
        if (feature) {
            document.call("SelectFeature", {feature.get("AreaID"), feature.get("ID")});
            std::int32_t areaID = 0, featureID = 0;
            ENGINECALL::IdsOf(feature, areaID, featureID);
            (*c_.lblLayer)(0).setCaption(FEATURES_MODULE::GetFeatureLayerName(feature, featureID, areaID));
        } else {
            (*c_.lblLayer)(0).setCaption("");
        }
    } else {
        (*c_.lblLayer)(0).setCaption("No Path");
    }
    c_.cmdTravPath->setEnabled(hasPath_);
}

// ---- the route and the document's searches ----

void frmTracer::cmdPolyline_Click() {
    if (!traversal_) return;
    // Making the polyline writes to the document, which the tracer itself keeps read-only, hence
    // the lifted reason. An engine error still restores it on the way out and then leaves this
    // handler.
    const Late route = WithTracerReasonLifted(
        [&] { return TracerObject(traversal_.call("RouteToPolyline", {Variant(false)})); });
    // Selected after the reason is back: becoming read-only empties the selection.
    if (!route)
        TracerTell("No Route Found", kTracerPlain);
    else
        TracerSelectOnly(route);
}

void frmTracer::cmdDocFind_Click(std::int16_t index) {
    Late found;
    try {
        // Index 0 looks for a route, index 1 for a polygon. The engine call is nested inside the
        // lifted reason, so the reason is back before the catch below runs.
        found = WithTracerReasonLifted([&] {
            return ENGINECALL::Engine([&] {
                const Late document = TracerDocument();
                return TracerObject(index == 0 ? document.call("FindRoute") : document.call("FindPolygon"));
            });
        });
    } catch (const vb::VbError&) {
        // The document's searches may fail on a network they cannot solve: nothing is found.
        return;
    }
    // The feature already exists here, so an error in selecting it is swallowed and costs only the
    // highlight.
    if (found) vb::resumeNext([&] { ENGINECALL::Engine([&] { TracerSelectOnly(found); }); });
}

// ---- following ----

void frmTracer::chkFollowLayer_Click() {
    (*c_.lblLayer)(1).setCaption(c_.chkFollowLayer->Value() != 0 ? (*c_.lblLayer)(0).Caption() : std::string());
}

void frmTracer::cmdFStart_Click() {
    StartFollow();
    // Start switches to single steps: Step becomes available and Run does not, until
    // NothingToTraverse swaps the two back.
    c_.cmdStep->setEnabled(true);
    c_.cmdFollow->setEnabled(false);
}

void frmTracer::StartFollow() {
    // ListIndex is negative while no row is chosen, and checkLayer_ is then 0. That is the layer
    // on which FollowStep compares phases; followLayer_, the one paths must lie on, comes from the
    // label instead.
    const std::int16_t row = c_.cmbLayers->ListIndex();
    checkLayer_ = row >= 0 ? c_.cmbLayers->ItemData(row) : 0;
    followLayer_ = LAYERS_MODULE::GetLayerByName((*c_.lblLayer)(1).Caption());
    // Brings junction_ into line with traversal_. Without an earlier Trace both are empty, the
    // next line returns, and Step or Run then reports that there is nothing to traverse.
    ShowTraverseStatus();
    if (!junction_) return;
    const Late node = TracerObject(junction_.get("Node"));
    // A new traversal that begins at the node of the current junction replaces the one the user
    // walked by hand. The node has to be read before that, as it comes from the old junction.
    traversal_ = TracerObject(TracerDocument().call("TraceNetworkAt", {node.get("X"), node.get("Y")}));
    if (!traversal_) {
        TracerTell(kTracerNotInitiated, kTracerInformation);
        return;
    }
    ShowTraverseStatus();
    ShowDetails();
    stepStatus_ = 0;
    // With no path pending, the first FollowStep moves nowhere and only chooses a path.
    nextPath_ = 0;
    done_ = false;
}

void frmTracer::NothingToTraverse() {
    TracerTell(kTracerNothingToTraverse, kTracerExclamation | kTracerSystemModal);
    c_.cmdStep->setEnabled(false);
    c_.cmdFollow->setEnabled(true);
    // Drops the last features as well, so the next walk has no earlier phase to compare its first
    // path with.
    node_ = {};
    pathFeature_ = {};
}

void frmTracer::cmdStep_Click() {
    // FollowStep returns at once without a traversal, so the test after it covers both that case
    // and a Step pressed before any trace.
    FollowStep();
    if (!traversal_) NothingToTraverse();
}

void frmTracer::cmdFollow_Click() {
    // Mutes ShowDetails and AnimatePause for the whole run. The local struct resets the flag even
    // when an engine call throws; otherwise the details would stay frozen.
    running_ = true;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{running_};
    StartFollow();
    while (!done_ && traversal_) FollowStep();
    if (!traversal_) NothingToTraverse();
}

// Shows each path considered for kPauseMs when the user is stepping; under Run it costs nothing.
void frmTracer::AnimatePause() {
    if (running_) return;
    ShowDetails();
    m::DelayMs(kPauseMs);
}

void frmTracer::FollowStep() {
    if (!traversal_) return;
    // Each call first takes the path chosen by the call before, then chooses the next. After Start
    // nextPath_ is 0, so the first call may pick path 12, and the second traverses 12 and looks on
    // from the junction it reaches.
    if (nextPath_ != 0) stepStatus_ = TracerLong(traversal_.call("TraversePath", {Variant(nextPath_)}));
    ShowTraverseStatus();
    // Any status but 0, a terminal junction included, ends this branch of the walk: the choice of
    // a path is skipped and the backtrack below runs instead.
    if (stepStatus_ != 0) {
        exhausted_ = true;
        stepStatus_ = 0;
    } else {
        junction_ = TracerObject(traversal_.get("CurrentJunction"));
        nextPath_ = 0;
        hasPath_ = junction_ && TracerBool(junction_.call("FirstPath"));
        // Looks through the junction's paths until one may be taken or the last has been passed.
        // The second case sets exhausted_, which leads to the backtrack.
        while (hasPath_ && !exhausted_) {
            // Paths already walked are passed over, which keeps the walk from circling in a closed
            // loop of lines.
            if (TracerBool(junction_.get("PathIsTraversed"))) {
                hasPath_ = TracerBool(junction_.call("NextPath"));
                AnimatePause();
                if (!hasPath_) exhausted_ = true;
                continue;
            }
            // Shifted before the new feature is read, since the phase test needs both. On the
            // first path of a walk the earlier one is empty and the test is skipped.
            previousFeature_ = pathFeature_;
            pathFeature_ = TracerObject(junction_.get("PathFeature"));
            pathLayer_ = pathFeature_ ? TracerLayerOf(pathFeature_) : 0;
            // Without a feature before this one there is nothing to differ from.
            if (pathLayer_ == checkLayer_ && previousFeature_ && FeaturePhase(pathFeature_) != FeaturePhase(previousFeature_)) {
                // Phases count only on checkLayer_: going from "A" to "B" there ends the trace,
                // while the same change on another layer is walked through.
                EndAtPhaseChange();
                return;
            }
            if (c_.chkFollowLayer->Value() == 0 || pathLayer_ == followLayer_) {
                nextPath_ = TracerLong(junction_.get("PathID"));
                // Ends the search with a path in hand. Since nextPath_ is now set, the test at the
                // end of the loop does not take this for an exhausted junction.
                hasPath_ = false;
            } else {
                nextPath_ = 0;
                hasPath_ = TracerBool(junction_.call("NextPath"));
                AnimatePause();
                if (!hasPath_) exhausted_ = true;
            }
            if (nextPath_ == 0 && !hasPath_) exhausted_ = true;
        }
    }
    if (exhausted_) {
        // Goes back one junction per call. The next call finds nextPath_ at 0, so it does not
        // traverse but looks through the remaining paths of the junction returned to. Only when
        // the engine cannot go back does done_ stop Run.
        nextPath_ = 0;
        if (TracerLong(traversal_.call("Backtrack")) == kCantBacktrack) {
            TracerTell("Could not find requested junction", kTracerInformation);
            done_ = true;
        }
        exhausted_ = false;
        // The junction walked back from is the engine's no longer: show where the trace stands.
        ShowTraverseStatus();
        return;
    }
    ShowDetails();
}

void frmTracer::EndAtPhaseChange() {
    const Late document = TracerDocument();
    // The node where the phase changes is marked with a star and also becomes the last point of
    // the route, so its coordinates are read once, before the route is made.
    node_ = TracerObject(junction_.get("Node"));
    const double x = vb::CDbl(node_.get("X")), y = vb::CDbl(node_.get("Y"));
    document.call("Mark", {Variant(x), Variant(y), Variant::from_utf8("Star8")});
    AnimatePause();
    // The route is a new feature: made with the tracer's reason lifted, as Route makes its own,
    // or the read-only document refuses it.
    const Late route = WithTracerReasonLifted([&] {
        const Late undo = TracerObject(document.get("Undo"));
        // Begin and End put the new polyline and its added point into one undo group under
        // kFollowRouteTag, so they are undone together.
        undo.call("Begin", {Variant(kFollowRouteTag)});
        Late made;
        try {
            made = TracerObject(traversal_.call("RouteToPolyline", {Variant(false)}));
            if (made) {
                // The point goes in between BeginChange and EndChange and extends the engine's
                // route to the node of the phase change, without a height of its own.
                made.call("BeginChange");
                made.call("AppendPoint", {Variant(x), Variant(y), Variant(kTracerNoHeight)});
                made.call("EndChange");
            }
        } catch (...) {
            // Closes the undo group on an error too, or later edits would land in it. The rethrow
            // then lets WithTracerReasonLifted put the read-only reason back.
            undo.call("End");
            throw;
        }
        undo.call("End");
        return made;
    });
    if (!route) return;
    // Outside the lambda on purpose: by now the reason is set again, and the selection made here
    // is not emptied by it.
    TracerSelectOnly(route);
    if (const Late view = m::ActiveView())
        m::ZoomToShow(view, vb::CDbl(route.get("OriginX")), vb::CDbl(route.get("OriginY")), vb::CDbl(route.get("Width")),
                      vb::CDbl(route.get("Height")), false);
    // Stops the loop in cmdFollow_Click.
    done_ = true;
}

// The cleanup is in Form_Unload, so closing by this button and by the window's own box end the
// same way.
void frmTracer::Command4_Click() { Unload(); }
