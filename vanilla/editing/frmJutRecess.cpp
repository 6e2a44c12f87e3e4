/*
 * Collects an offset, a side and a merge choice and hands them to the map document's
 * TapsToRectangularJut, which works on the taps it holds. Each change in the edit updates
 * OffsetMM, which lets the UNITS signal rewrite the text in new units; Apply_Click converts the
 * text afresh. Apply_Click leaves its result in Succeeded, and the closing button reads that
 * straight afterwards. The control pointers in c_ stay null until createControls has filled them.
 */
#include "vanilla/editing/frmJutRecess.h"

#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "platform/win/metrics.h"
#include "vanilla/editing/OBEDIT_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/NUMCHECK_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using platform::com::Late;
using platform::com::Variant;

namespace {
// Form_Load and Form_Unload must pass the same key, so that the position saved is the one asked
// for at the next load.
constexpr const char* kJutRecessPlacement = "JutRecess";
// The VB message box flags: 4 gives the Yes and No buttons, 32 the question icon.
constexpr std::int16_t kJutYesNoQuestion = 4 + 32;
constexpr std::int16_t kJutYes = 6;

units::cUnitsFunctions& JutUnits() { return CONFIG_MODULE::UnitsLibrary(); }
// Wraps the global anew at each call, so an application works on the document that is current when
// it starts.
Late JutDocument() { return Late(m::MapDocument); }

// Typing and applying both convert here, so the same text in the same units gives the same
// millimetres.
double OffsetMillimetres(const std::string& text) {
    return JutUnits().ToMillimeters(phrasebook::TypeConversion().xval(Variant::from_utf8(text)));
}
}  // namespace

frmJutRecess::frmJutRecess(forms::Module& module) : Form("frmJutRecess", module) {}

// The comma runs touch() before the pointer is read; the accessors below do the same.
forms::HostedControl& frmJutRecess::Offset() { return touch(), *c_.Offset; }
forms::Label& frmJutRecess::lblUnits() { return touch(), *c_.lblUnits; }
forms::ControlArray<forms::OptionButton>& frmJutRecess::rdoSide() { return touch(), *c_.rdoSide; }
forms::CheckBox& frmJutRecess::chkMerge() { return touch(), *c_.chkMerge; }
forms::Label& frmJutRecess::lblMerge() { return touch(), *c_.lblMerge; }
forms::CommandButton& frmJutRecess::Apply() { return touch(), *c_.Apply; }
forms::CommandButton& frmJutRecess::ApplyClose() { return touch(), *c_.ApplyClose; }

std::string frmJutRecess::OffsetText() { return OBEDIT_MODULE::Text(Offset()); }

void frmJutRecess::setOffsetText(const std::string& text) { OBEDIT_MODULE::SetText(Offset(), text); }

void frmJutRecess::createControls() {
    setCaption("Jut/Recess");
    Move(forms::kOmitted, forms::kOmitted, 3720, 2760);
    auto& label = add<forms::Label>("Label1");
    label.setCaption("Offset:");
    label.Move(120, 180, 735, 255);
    c_.Offset = &add<forms::HostedControl>("Offset", nullptr, [] { return m::MakeFormControl("ObEdit.ObEdit"); });
    c_.Offset->setTypeName("ObEdit");
    c_.Offset->Move(900, 120, 1455, 315);
    c_.lblUnits = &add<forms::Label>("lblUnits");
    c_.lblUnits->Move(2460, 180, 1100, 255);
    c_.Frame3D1 = &add<forms::Frame>("Frame3D1");
    c_.Frame3D1->setCaption("Side");
    c_.Frame3D1->Move(120, 540, 3360, 615);
    c_.rdoSide = &addArray<forms::OptionButton>("rdoSide", c_.Frame3D1);
    // The element index is the side number: Apply_Click sends 0 when this button is set and 1
    // otherwise.
    forms::OptionButton& left = (*c_.rdoSide)(0);
    left.setCaption("Left");
    left.Move(240, 270, 1200, 255);
    forms::OptionButton& right = c_.rdoSide->Load(1);
    right.setCaption("Right");
    right.Move(1800, 270, 1200, 255);
    // A control array element added with Load starts hidden in VB, so it has to be shown.
    right.setVisible(true);
    c_.chkMerge = &add<forms::CheckBox>("chkMerge");
    c_.chkMerge->Move(120, 1290, 255, 255);
    c_.lblMerge = &add<forms::Label>("lblMerge");
    c_.lblMerge->setCaption("Merge with feature ");
    c_.lblMerge->Move(420, 1290, 2000, 255);
    c_.Apply = &add<forms::CommandButton>("Apply");
    c_.Apply->setCaption("Apply");
    c_.Apply->Move(120, 1740, 1095, 375);
    c_.ApplyClose = &add<forms::CommandButton>("ApplyClose");
    c_.ApplyClose->setCaption("Apply && Close");
    c_.ApplyClose->Move(1320, 1740, 1455, 375);

    c_.Apply->Click = [this] { Apply_Click(); };
    // Apply_Click clears Succeeded first, so an earlier success cannot close the window. It stays
    // open after a rejected offset, a No to the question or an error code.
    c_.ApplyClose->Click = [this] {
        Apply_Click();
        if (Succeeded) Unload();
    };
    // The label is the check box's caption.
    c_.lblMerge->Click = [this] { VALUE_MODULE::SetCheck(chkMerge(), VALUE_MODULE::GetCheck(chkMerge()) ? 0 : 1); };
    c_.Offset->ObjectEvent = [this](const std::string& event, std::vector<Variant>&) {
        if (vb::StrComp(event, "Change", vb::CompareMethod::Text) == 0) Offset_Change();
    };
}

void frmJutRecess::Form_Load() {
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    Succeeded = false;
    std::string further;
    m::Position(*this, kJutRecessPlacement, further);
    // Each load starts again from offset zero, Left and merging; nothing typed or chosen before is
    // carried over.
    OffsetMM = 0;
    setOffsetText(JutUnits().FromMillimetersTxt(0));
    rdoSide()(0).setValue(true);
    VALUE_MODULE::SetCheck(chkMerge(), 1);
    JutUnits().SetDistanceUnitsLabel(lblUnits());
}

void frmJutRecess::Form_Unload(std::int16_t&) {
    m::SavePosition(*this, kJutRecessPlacement, "");
    TOPMOST_MODULE::HideTopmost(*this);
}

// Runs on half-typed text too, as the numeric check waits for Apply_Click.
void frmJutRecess::Offset_Change() { OffsetMM = OffsetMillimetres(OffsetText()); }

// A failed check or a zero offset returns before TapsClear, so the taps remain for another try.
// Once past those checks, a No or an error code from the document still leads to TapsClear at the
// end.
void frmJutRecess::Apply_Click() {
    Succeeded = false;
    if (!NUMCHECK_MODULE::CheckNumericInput(Offset(), false, NUMCHECK_MODULE::kNoLimit, NUMCHECK_MODULE::kNoLimit,
                                            true, "Offset"))
        return;
    // Signed: a negative offset steps to the other side.
    const double offset = OffsetMillimetres(OffsetText());
    if (offset == 0) {
        platform::win::MessageBeep(0);
        return;
    }
    const Late document = JutDocument();
    bool proceed = true;
    // Depths 0 and 1 exist only with two taps, so the count is tested first. With fewer, the
    // question is skipped and the document's return code decides.
    if (vb::CLng(ENGINECALL::Engine([&] { return document.get("TapCount"); })) >= 2) {
        // Depth counts back from the newest tap: after taps A, B and C, depth 0 is C and depth 1
        // is B.
        const auto tap = [&](std::int32_t depth) {
            return ENGINECALL::ObjectOf(ENGINECALL::Engine([&] { return document.call("TapsRetrieve", {Variant(depth)}); }));
        };
        const Late last = tap(0), before = tap(1);
        // Exactly the same place: a tap a hair apart is the user's.
        if (vb::CDbl(last.get("X")) == vb::CDbl(before.get("X")) && vb::CDbl(last.get("Y")) == vb::CDbl(before.get("Y")))
            proceed = m::MsgBoxFn(STDFMT_MODULE::StdFmtMsg("The two taps specifying the jut/recess are exactly "
                                                           "coincident. Do you wish to proceed?"),
                                  kJutYesNoQuestion) == kJutYes;
    }
    if (proceed) {
        const std::int16_t side = rdoSide()(0).Value() ? 0 : 1;
        const bool insert = VALUE_MODULE::GetCheck(chkMerge());
        std::int32_t code = vb::CLng(ENGINECALL::Engine([&] {
            return document.call("TapsToRectangularJut", {Variant(offset), Variant(side), Variant(insert)});
        }));
        // Zero is the one code that counts as success; for another code the error handler runs and
        // Succeeded stays false.
        if (code == 0) Succeeded = true;
        else m::StandardErrorHandler(code);
    }
    ENGINECALL::Engine([&] { return document.call("TapsClear"); });
}

void frmJutRecess::Signal_Change() {
    const std::string word = vb::UCase(Signal().Text());
    // Emptying the box at the end can raise this handler again; the empty text stops it here.
    if (word.empty()) return;
    // The text is rebuilt from the millimetres, because the old digits would be misread in the new
    // units: 1500 typed as millimetres has to become 1.5 in metres.
    if (word == "UNITS") {
        setOffsetText(JutUnits().FromMillimetersTxt(OffsetMM));
        JutUnits().SetDistanceUnitsLabel(lblUnits());
    }
    // Emptied, so that the same word written again acts again.
    Signal().setText("");
}
