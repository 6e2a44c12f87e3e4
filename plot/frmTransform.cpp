/*
 * Rotates and scales the selection of the open template by the numbers in two text boxes.
 * ApplyTransform reads the boxes, not the spins, so it does not need the spin control. A spin's
 * Change event rewrites its box, and a box that loses the focus sends its number to the spin and
 * shows what the spin then holds. The timer's interval doubles as the state of the auto-repeat: 0
 * is off, kHoldMs is waiting and kRepeatMs is repeating.
 */
#include "plot/frmTransform.h"

#include <exception>
#include <memory>
#include <vector>

#include "pagecomposer/GRAPHIC.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmMainView.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;
using namespace pagecomposer;

namespace {

// OK and Cancel with the information icon.
constexpr unsigned kTransformMessageBox = 1 | 64;

// Gives a null pointer when the control cannot be created. SetUpSpin and the LostFocus handlers
// test object() for that case.
com::Ptr<com::IUnknown> NewSpin() {
    com::Ptr<com::IUnknown> control;
    if (com::Runtime::create_by_progid("ObSpin.ObSpin", nullptr, com::IID_IUnknown,
                                       reinterpret_cast<void**>(control.put())) != com::S_OK)
        control = {};
    return control;
}

struct SpinSettings {
    float value, minValue, maxValue, change;
};

// The settings both spins share, with their own value, limits and step.
void SetUpSpin(forms::HostedControl& spin, const SpinSettings& s) {
    if (!spin.object()) return;
    try {
        spin.put("Cycle", Variant(false));
        // The limits go in before the value, so the value is not set against the control's own
        // limits. The first setting that throws ends the run, and those after it are not sent.
        spin.put("MinValue", Variant(s.minValue));
        spin.put("MaxValue", Variant(s.maxValue));
        spin.put("Value", Variant(s.value));
        spin.put("ClickChange", Variant(s.change));
        spin.put("RepeatChange", Variant(s.change));
        spin.put("PreRepeatDelay", Variant(std::int16_t{250}));
        spin.put("SlowRepeatDelay", Variant(std::int16_t{200}));
        spin.put("FastRepeatDelay", Variant(std::int16_t{55}));
        spin.put("AccelerateTime", Variant(std::int16_t{3000}));
        spin.put("DPEnabled", Variant(true));
        spin.put("DPDelay", Variant(std::int16_t{55}));
        spin.put("DPChange", Variant(s.change));
        spin.put("DPDistance", Variant(std::int16_t{50}));
        spin.put("DPPower", Variant(1.0f));
        spin.put("DPGranularity", Variant(1.0f));
    } catch (const std::exception&) {
        // A spin that refuses a setting still steps with its own.
    }
}

std::string SpinText(float value) { return vb::CStr(Variant(value)); }

// A typed number as the spin's single-precision value: beyond the single range it stands at
// the range's end (the spin's limits then hold it), never converted with overflow.
float Single(double value) {
    constexpr double kMost = 3.4e38;
    // NaN is unequal to itself and becomes 0. Of the rest, 1e39 becomes 3.4e38, just inside the
    // float range, and 45 stays 45.
    if (!(value == value)) return 0;
    return static_cast<float>(value > kMost ? kMost : value < -kMost ? -kMost : value);
}

// Null when there is no main view; callers test the result before use.
com::Ptr<IPlotTemplate> OpenTemplate() {
    frmMainView* main = SHELL_MODULE::MainView();
    return main ? main->Template() : com::Ptr<IPlotTemplate>();
}

}  // namespace

frmTransform::frmTransform(forms::Module& module) : Form(kFormName, module) {}

void frmTransform::Register() {
    SHELL_MODULE::RegisterDesignerForm(kFormName, [](forms::Module& module) {
        return std::make_unique<frmTransform>(module);
    });
}

forms::Label& frmTransform::Label1() { return touch(), *Label1_; }
forms::Label& frmTransform::Label2() { return touch(), *Label2_; }
forms::TextBox& frmTransform::txtRotation() { return touch(), *txtRotation_; }
forms::TextBox& frmTransform::txtScale() { return touch(), *txtScale_; }
forms::HostedControl& frmTransform::spnRotation() { return touch(), *spnRotation_; }
forms::HostedControl& frmTransform::spnScale() { return touch(), *spnScale_; }
forms::CheckBox& frmTransform::chkLeave() { return touch(), *chkLeave_; }
forms::CommandButton& frmTransform::cmdOK() { return touch(), *cmdOK_; }
forms::CommandButton& frmTransform::cmdCancel() { return touch(), *cmdCancel_; }
forms::Timer& frmTransform::tmrCookie() { return touch(), *tmrCookie_; }

void frmTransform::createControls() {
    setCaption("Transform Selection");
    Move(forms::kOmitted, forms::kOmitted, 3900, 2160);
    Label2_ = &add<forms::Label>("Label2");
    Label2_->setCaption("Rotation:");
    Label2_->Move(120, 165, 840, 255);
    Label2_->DblClick = [this] { Label2_DblClick(); };
    Label2_->MouseUp = [this](std::int16_t, std::int16_t, float, float) { Label2_MouseUp(); };
    txtRotation_ = &add<forms::TextBox>("txtRotation");
    txtRotation_->Move(1020, 120, 1080, 315);
    txtRotation_->setText("0");
    txtRotation_->LostFocus = [this] { txtRotation_LostFocus(); };
    spnRotation_ = &add<forms::HostedControl>("spnRotation", nullptr, NewSpin);
    spnRotation_->setTypeName("ObSpin");
    spnRotation_->Move(2100, 120, 255, 315);
    Label1_ = &add<forms::Label>("Label1");
    Label1_->setCaption("Scale:");
    Label1_->Move(120, 585, 840, 255);
    txtScale_ = &add<forms::TextBox>("txtScale");
    txtScale_->Move(1020, 540, 1080, 315);
    txtScale_->setText("100%");
    txtScale_->LostFocus = [this] { txtScale_LostFocus(); };
    spnScale_ = &add<forms::HostedControl>("spnScale", nullptr, NewSpin);
    spnScale_->setTypeName("ObSpin");
    spnScale_->Move(2100, 540, 255, 315);
    chkLeave_ = &add<forms::CheckBox>("chkLeave");
    chkLeave_->setCaption("Leave Original");
    chkLeave_->Move(120, 1020, 2235, 285);
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("Apply");
    cmdOK_->setDefault(true);
    cmdOK_->Move(2520, 120, 1200, 375);
    cmdOK_->Click = [this] { ApplyTransform(); };
    cmdCancel_ = &add<forms::CommandButton>("cmdCancel");
    cmdCancel_->setCaption("Close");
    cmdCancel_->setCancel(true);
    cmdCancel_->Move(2520, 600, 1200, 375);
    cmdCancel_->Click = [this] { Unload(); };
    tmrCookie_ = &add<forms::Timer>("tmrCookie");
    tmrCookie_->setInterval(0);
    tmrCookie_->Tick = [this] { tmrCookie_Timer(); };

    SetUpSpin(*spnRotation_, {0, 0, 359, 1});
    SetUpSpin(*spnScale_, {100, 5, 2000, 5});
    // Attached after SetUpSpin, so the settings made there do not come back as box text. The event
    // name is compared without regard to case. Writing the box does not loop back to the spin,
    // because the box is wired to LostFocus and not to Change.
    spnRotation_->ObjectEvent = [this](const std::string& event, std::vector<Variant>& args) {
        if (vb::StrComp(event, "Change", vb::CompareMethod::Text) == 0 && !args.empty())
            txtRotation_->setText(SpinText(vb::CSng(args[0])));
    };
    spnScale_->ObjectEvent = [this](const std::string& event, std::vector<Variant>& args) {
        if (vb::StrComp(event, "Change", vb::CompareMethod::Text) == 0 && !args.empty())
            txtScale_->setText(SpinText(vb::CSng(args[0])) + "%");
    };
}

// A read or conversion that throws a standard exception gives 0, so the caller still has a number
// to show.
float frmTransform::SpinValue(forms::HostedControl& spin) {
    try {
        return vb::CSng(spin.get("Value"));
    } catch (const std::exception&) {
        return 0;
    }
}

double frmTransform::GetScaleValue() {
    const std::string text = txtScale().Text();
    // The test for empty text must come first, as back() on an empty string is undefined. "150%"
    // and "150" both give 150.
    if (!text.empty() && text.back() == '%') return vb::Val(text.substr(0, text.size() - 1));
    return vb::Val(text);
}

bool frmTransform::CanRotate() {
    const double rotation = vb::Val(txtRotation().Text());
    com::Ptr<IPlotTemplate> tpl = OpenTemplate();
    com::Ptr<IPlotGraphics> selection;
    // With no template or no selection there is nothing to refuse, so the answer is true.
    if (!tpl || FAILED(tpl->get_Selection(selection.put())) || !selection) return true;
    selection->First();
    for (;;) {
        com::Ptr<IPlotGraphic> graphic;
        if (FAILED(selection->Next(graphic.put())) || !graphic) break;
        std::int32_t classId = 0;
        graphic->get_ClassID(&classId);
        // One such graphic refuses the whole selection. A rotation of 0 passes, so pictures and
        // view frames can still be scaled.
        if (rotation > 0 && (classId == cidViewFrame || classId == cidPicture)) return false;
    }
    return true;
}

void frmTransform::ApplyTransform() {
    // Checked before the duplicate, so a refusal leaves no copies behind.
    if (!CanRotate()) {
        vb::MsgBox(kCannotRotate, kTransformMessageBox);
        return;
    }
    com::Ptr<IPlotTemplate> tpl = OpenTemplate();
    if (!tpl) return;
    if (chkLeave().Value() == 1) tpl->SelectionDuplicate(0, 0);
    const double rotation = vb::Val(txtRotation().Text());
    if (rotation > 0) tpl->SelectionRotate(rotation);
    const double scale = GetScaleValue();
    // The template takes a factor, so 150 becomes 1.5; 100 would change nothing and is skipped.
    // With "45" and "150%" the selection is rotated by 45, then scaled by 1.5.
    if (scale != 100) tpl->SelectionScale(scale / 100);
}

// The box and its spin in step; nothing while the form goes (its window hides first).
void frmTransform::txtRotation_LostFocus() {
    if (!loaded() || !spnRotation_->object()) return;
    try {
        spnRotation_->put("Value", Variant(Single(vb::Val(txtRotation_->Text()))));
    } catch (const std::exception&) {
    }
    // Read back from the spin instead of echoing the typed text: the box shows the value the spin
    // took, or the one it still holds when the put threw.
    txtRotation_->setText(SpinText(SpinValue(*spnRotation_)));
}

void frmTransform::txtScale_LostFocus() {
    if (!loaded() || !spnScale_->object()) return;
    try {
        spnScale_->put("Value", Variant(Single(GetScaleValue())));
    } catch (const std::exception&) {
    }
    // The sign is put back here, so "150" typed without it becomes "150%" once the spin has taken
    // 150.
    txtScale_->setText(SpinText(SpinValue(*spnScale_)) + "%");
}

// From 0 this starts the wait; from a wait or a repeat it goes back to 0, so another double click
// ends the repeating.
void frmTransform::Label2_DblClick() { tmrCookie_->setInterval(tmrCookie_->Interval() == 0 ? kHoldMs : 0); }

// The release that follows the double click cancels the wait. Once the interval is kRepeatMs this
// does nothing, so the repeating goes on after the button is let go.
void frmTransform::Label2_MouseUp() {
    if (tmrCookie_->Interval() == kHoldMs) tmrCookie_->setInterval(0);
}

void frmTransform::tmrCookie_Timer() {
    if (!loaded()) return;
    const std::int32_t interval = tmrCookie_->Interval();
    // A tick at this interval means the label was held for the full wait. It only shortens the
    // interval; the applying begins with the next tick.
    if (interval == kHoldMs)
        tmrCookie_->setInterval(kRepeatMs);
    else if (interval > 0)
        ApplyTransform();
}

}  // namespace plot
