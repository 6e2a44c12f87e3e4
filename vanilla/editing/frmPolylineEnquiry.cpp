/*
 * Shows a line's layer, serial number, last change and open or closed state, and writes changes
 * back through the shared ApplyChanges. Clicks only set LayerChanged or GeometryChanged, and Apply
 * does nothing unless one of them is set. While Applying is set, Display goes no further than
 * enabling the controls, so a signal handled during the change does not reset the choices on show.
 */
#include "vanilla/editing/frmPolylineEnquiry.h"

#include <string>

#include "phrasebook/TRANSLATOR.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using platform::com::Variant;

namespace {
constexpr std::int32_t kEnquiredLineClass = 0xA0000;
constexpr std::int32_t kChangeLineTag = -11;
constexpr const char* kLinePlacement = "Enquiry";
}  // namespace

frmPolylineEnquiry::frmPolylineEnquiry(forms::Module& module) : frmEnquiry(module, "PolylineEnquiry") {}

void frmPolylineEnquiry::createControls() {
    setCaption("Line Feature");
    Move(forms::kOmitted, forms::kOmitted, 4800, 2940);
    rows_ = AddFeatureRows();
    c_.Frame3D1 = &add<forms::Frame>("Frame3D1");
    c_.Frame3D1->setCaption("Geometry");
    c_.Frame3D1->Move(120, 1200, 4440, 600);
    c_.optGeometry = &addArray<forms::OptionButton>("optGeometry", c_.Frame3D1);
    // Index and position run opposite ways: Open is element 0 at 2280, Closed is element 1 at 240.
    // Display and Apply rely on the index, taking element 1 as the closed flag.
    forms::OptionButton& open = (*c_.optGeometry)(0);
    open.setCaption("Open");
    open.Move(2280, 240, 1500, 255);
    forms::OptionButton& closed = c_.optGeometry->Load(1);
    closed.setCaption("Closed");
    closed.Move(240, 240, 1500, 255);
    closed.setVisible(true);
    const ApplyButtons buttons = AddApplyButtons(1950, [this] { Apply(); });
    c_.cmdApply = buttons.cmdApply;
    c_.cmdApplyClose = buttons.cmdApplyClose;

    rows_.cmbLayer->Click = [this] { LayerChanged = true; };
    // The handler ignores the index: a click on either button marks the geometry as changed, even
    // if the state ends up as it was.
    c_.optGeometry->handle(&forms::OptionButton::Click, [this](std::int16_t) { GeometryChanged = true; });
}

forms::ComboBox& frmPolylineEnquiry::cmbLayer() { return touch(), *rows_.cmbLayer; }
forms::Frame& frmPolylineEnquiry::Frame3D1() { return touch(), *c_.Frame3D1; }
forms::ControlArray<forms::OptionButton>& frmPolylineEnquiry::optGeometry() { return touch(), *c_.optGeometry; }
forms::Label& frmPolylineEnquiry::lblID() { return touch(), *rows_.lblID; }
forms::Label& frmPolylineEnquiry::lblTimestamp() { return touch(), *rows_.lblTimestamp; }
forms::CommandButton& frmPolylineEnquiry::cmdApply() { return touch(), *c_.cmdApply; }
forms::CommandButton& frmPolylineEnquiry::cmdApplyClose() { return touch(), *c_.cmdApplyClose; }

void frmPolylineEnquiry::Form_Load() {
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
    std::string further;
    m::Position(*this, kLinePlacement, further);
    Initialise();
}

// The flags must be reset before Display, which would stop early if Applying were still set. The
// layer list is filled first too, so that the feature's layer can be selected in it.
void frmPolylineEnquiry::Initialise() {
    Feature = FeatureToShow();
    Applying = false;
    NotAPolyline = false;
    FillLayerList(*rows_.cmbLayer, Feature);
    Unloading = false;
    if (Feature) setCaption(TitleInArea("Line Feature", Feature));
    Display();
}

void frmPolylineEnquiry::EnableByReadOnlyState() {
    EnableUnlessReadOnly(Feature, {c_.cmdApply, c_.cmdApplyClose, c_.Frame3D1, rows_.cmbLayer, &(*c_.optGeometry)(0),
                                   &(*c_.optGeometry)(1)});
}

void frmPolylineEnquiry::Display() {
    EnableByReadOnlyState();
    if (Applying || !Feature) return;
    // A feature of another class leaves the rows as they were and only sets the mark that
    // TakeEnquiryWord checks after a word.
    if (vb::CLng(ENGINECALL::Engine([&] { return Feature.get("ClassID"); })) != kEnquiredLineClass) {
        NotAPolyline = true;
        return;
    }
    ShowFeatureRows(rows_, Feature);
    const bool closed = vb::CBool(ENGINECALL::Engine([&] { return Feature.get("ClosedFlag"); }));
    // Both buttons are written, so they always show opposite states: a closed line gives 1 here
    // and 0 for Open.
    VALUE_MODULE::SetCheck((*c_.optGeometry)(1), closed ? 1 : 0);
    VALUE_MODULE::SetCheck((*c_.optGeometry)(0), closed ? 0 : 1);
    // Reset last, because setting the controls above can raise the same Click handlers as the user
    // does.
    LayerChanged = false;
    GeometryChanged = false;
}

void frmPolylineEnquiry::Apply() {
    if (!Feature || (!LayerChanged && !GeometryChanged)) return;
    // The flag is written also when only the layer changed, as the line had it then.
    const bool closed = VALUE_MODULE::GetCheck((*c_.optGeometry)(1));
    // For an open line taken from layer 3 to layer 5, the write step stores ClosedFlag as false
    // again and the move follows, both in one undo group. If the move is not allowed, neither
    // happens and Display restores the real values.
    ApplyChanges(
        kChangeLineTag, SelectedLayer(*rows_.cmbLayer), Applying,
        [&] {
            ENGINECALL::Engine([&] {
                // The property is written between BeginChange and EndChange, so the engine takes
                // it as part of one change.
                Feature.call("BeginChange");
                Feature.put("ClosedFlag", Variant(closed));
                Feature.call("EndChange");
            });
        },
        [this] { Display(); });
    // Display can return before its own resets, for instance when the class no longer fits, so
    // both flags are cleared here as well.
    LayerChanged = false;
    GeometryChanged = false;
}

void frmPolylineEnquiry::Form_Unload(std::int16_t& cancel) {
    if (!Unloading) {
        Unloading = true;
        TOPMOST_MODULE::HideTopmost(*this);
        // An unload in the middle of Apply empties Feature, by which ApplyChanges knows not to
        // move the line or touch the controls any more.
        Feature = {};
    }
    m::SavePosition(*this, kLinePlacement, "");
    frmEnquiry::Form_Unload(cancel);
}

void frmPolylineEnquiry::Signal_Change() {
    // Display sets NotAPolyline while a word is being handled, so it is passed by reference;
    // Unloading is passed as it stands when the word arrives.
    TakeEnquiryWord({"PolyEnqForm", NotAPolyline, Unloading, [this] { Display(); },
                     [this] { FillLayerList(*rows_.cmbLayer, Feature); }, [this] { EnableByReadOnlyState(); }, {}});
}
