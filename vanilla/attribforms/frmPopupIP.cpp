/*
 * Runs a small input panel around one hosted edit control. Keystrokes pass through bedIP_KeyPress,
 * which may rewrite or drop them, and a change of the text leads to UpdateOK, which decides
 * whether OK can be pressed. Limits and flags are read from the shared TEXTIP_MODULE variables at
 * the moment of use, so they must be set before the word SHOW arrives in the signal box, which
 * brings the limits, layout and OK button up to date. Loading resets Result, CancelWord and Check,
 * so a caller's own values go in after the load.
 */
#include "vanilla/attribforms/frmPopupIP.h"

#include <algorithm>

#include "phrasebook/TRANSLATOR.h"
#include "platform/forms/app.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "platform/win/metrics.h"
#include "platform/window/window.h"
#include "vanilla/attribforms/IPSUPP_MODULE.h"
#include "vanilla/services/TEXTIP_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
namespace ip = TEXTIP_MODULE;

namespace {

// The panel's layout, in twips.
constexpr double kMargin = 60;
constexpr double kEditHeight = 375;
constexpr double kMultiLineHeight = 1500;
constexpr double kLimitHeight = 255;
constexpr double kLimitLabelWidth = 900;
constexpr double kButtonWidth = 975;
constexpr double kButtonHeight = 375;
constexpr double kGap = 60;

}  // namespace

frmPopupIP::frmPopupIP(forms::Module& module) : Form("frmPopupIP", module) {}

void frmPopupIP::createControls() {
    setCaption("Input");
    Move(forms::kOmitted, forms::kOmitted, 5120, 1200);
    c_.bedIP = &add<forms::HostedControl>("bedIP", nullptr, IPSUPP_MODULE::MakePopupEdit);
    c_.bedIP->setTypeName("ObEdit");
    // The KeyPress argument is both input and output: the key is copied out, filtered and stored
    // back, so a refused key returns to the control as 0. Event names are compared without regard
    // to case.
    c_.bedIP->ObjectEvent = [this](const std::string& event, std::vector<com::Variant>& args) {
        if (vb::StrComp(event, "KeyPress", vb::CompareMethod::Text) == 0 && !args.empty()) {
            std::int16_t key = vb::CInt(args[0]);
            bedIP_KeyPress(key);
            args[0] = com::Variant(key);
        } else if (vb::StrComp(event, "Change", vb::CompareMethod::Text) == 0) {
            UpdateOK();
        }
    };
    const auto label = [this](forms::Label*& slot, const char* name, const char* caption) {
        slot = &add<forms::Label>(name);
        slot->setCaption(caption);
        slot->setVisible(false);
    };
    label(c_.lblMinLabel, "lblMinLabel", "Minimum:");
    label(c_.lblMinVal, "lblMinVal", "");
    label(c_.lblMaxLabel, "lblMaxLabel", "Maximum:");
    label(c_.lblMaxVal, "lblMaxVal", "");
    const auto button = [this](forms::CommandButton*& slot, const char* name, const char* caption) {
        slot = &add<forms::CommandButton>(name);
        slot->setCaption(caption);
    };
    button(c_.cmdOK, "cmdOK", "OK");
    button(c_.cmdCancel, "cmdCancel", "Cancel");
    button(c_.cmdClear, "cmdClear", "C&lear");
    c_.cmdOK->setDefault(true);
    c_.cmdCancel->setCancel(true);
    c_.cmdOK->Click = [this] { cmdOK_Click(); };
    c_.cmdCancel->Click = [this] { cmdCancel_Click(); };
    c_.cmdClear->Click = [this] { cmdClear_Click(); };
}

void frmPopupIP::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
    Result = CancelWord = "Cancel";
    Check = nullptr;
    Arrange();
}

void frmPopupIP::Form_Activate() {
    try {
        bedIP().SetFocus();
    } catch (const vb::VbError&) {
        // Not yet able to take the focus: the user clicks into it.
    }
}

void frmPopupIP::Signal_Change() {
    const std::string word = vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "SHOW") {
        // The maximum is a value limit only with kNumeric; without it bedIP_KeyPress uses the same
        // variable as a text length, so no limits are shown.
        const bool numeric = (ip::TextIPFlags & ip::kNumeric) != 0;
        const bool showMin = numeric && ip::TextIPMinimum != ip::kNoLimit;
        const bool showMax = numeric && ip::TextIPMaximum != ip::kNoLimit;
        c_.lblMinLabel->setVisible(showMin);
        c_.lblMinVal->setVisible(showMin);
        c_.lblMaxLabel->setVisible(showMax);
        c_.lblMaxVal->setVisible(showMax);
        if (showMin) c_.lblMinVal->setCaption(vb::CStr(com::Variant(ip::TextIPMinimum)));
        if (showMax) c_.lblMaxVal->setCaption(vb::CStr(com::Variant(ip::TextIPMaximum)));
        Arrange();
        UpdateOK();
    } else {
        TREVAST_MODULE::UnhandledSignal("frmPopupIP", *this);
    }
    // Emptying the box lets the same word count as a change next time; should this raise the event
    // again, the empty word returns at the top.
    Signal().setText("");
}

void frmPopupIP::Arrange() {
    touch();
    bool multi = false;
    try {
        multi = vb::CBool(c_.bedIP->get("MultiLine"));
    } catch (const vb::VbError&) {
        // Without its control the box has one line.
    }
    // At least 3900 twips, so the three buttons and their gaps (3045) fit within the inner width
    // even when the panel is narrow.
    const double inner = std::max(ScaleWidth() - 2 * kMargin, 4 * kButtonWidth);
    const double editHeight = multi ? kMultiLineHeight : kEditHeight;
    c_.bedIP->Move(kMargin, kMargin, inner, editHeight);
    // The limits under the box: the minimum at the left, the maximum after it.
    const double limitsTop = kMargin + editHeight + kGap;
    const double valueWidth = std::max(inner / 2 - kLimitLabelWidth, 0.0);
    c_.lblMinLabel->Move(kMargin, limitsTop, kLimitLabelWidth, kLimitHeight);
    c_.lblMinVal->Move(kMargin + kLimitLabelWidth, limitsTop, valueWidth, kLimitHeight);
    c_.lblMaxLabel->Move(kMargin + inner / 2, limitsTop, kLimitLabelWidth, kLimitHeight);
    c_.lblMaxVal->Move(kMargin + inner / 2 + kLimitLabelWidth, limitsTop, valueWidth, kLimitHeight);
    // The buttons in a row at the right: OK, Cancel, Clear.
    const double buttonsTop = limitsTop + kLimitHeight + kGap;
    // Right-aligned to the edit box: with inner at 3900 the buttons start at 915, 1950 and 2985,
    // and the last ends at 3960, the box's right edge.
    double left = kMargin + inner - 3 * kButtonWidth - 2 * kGap;
    for (forms::CommandButton* b : {c_.cmdOK, c_.cmdCancel, c_.cmdClear}) {
        b->Move(left, buttonsTop, kButtonWidth, kButtonHeight);
        left += kButtonWidth + kGap;
    }
    // Height includes the window's frame, which the layout does not count. A one-line box gives
    // 1245 twips of content, a multi-line box 2370; the limits row keeps its space even while
    // hidden.
    const double frame = Height() - ScaleHeight();
    setHeight(frame + buttonsTop + kButtonHeight + kMargin);
}

void frmPopupIP::UpdateOK() {
    touch();
    const std::string text = EditText();
    // Check sees only text that TextIPValid has accepted; an empty Check adds no condition.
    c_.cmdOK->setEnabled(ip::TextIPValid(text) && (!Check || Check(text)));
}

void frmPopupIP::bedIP_KeyPress(std::int16_t& keyAscii) {
    if (keyAscii == 8) return;
    // Codes above 32767 arrive negative in 16 bits; the unsigned cast restores them, so -1 becomes
    // 65535 and takes the ChrW path.
    const std::int32_t code = static_cast<std::uint16_t>(keyAscii);
    std::string ch = code <= 255 ? vb::Chr(code) : vb::ChrW(code);
    if (ip::TextIPFlags & ip::kForceUpper) ch = vb::UCase(ch);
    if (ip::TextIPFlags & ip::kForceLower) ch = vb::LCase(ch);
    keyAscii = static_cast<std::int16_t>(code <= 255 ? vb::Asc(ch) : vb::AscW(ch));
    // The character is tested after its case change: with kForceUpper a typed a (97) is looked up
    // as A (65). An empty allowed list refuses nothing, and the length is taken before this
    // character is added.
    const bool refused = (!ip::TextIPAllowed.empty() && vb::InStr(ip::TextIPAllowed, ch) == 0) ||
                         vb::InStr(ip::TextIPExcluded, ch) > 0 ||
                         (!(ip::TextIPFlags & ip::kNumeric) && vb::Len(EditText()) >= ip::TextIPMaximum);
    if (!refused) return;
    keyAscii = 0;
    platform::win::MessageBeep(0);
}

void frmPopupIP::cmdOK_Click() {
    Result = "OK";
    Hide();
}

void frmPopupIP::cmdCancel_Click() {
    // The text is emptied before the panel hides, so a caller finds no abandoned input and must go
    // by Result.
    setEditText("");
    Result = CancelWord;
    Hide();
}

void frmPopupIP::cmdClear_Click() { setEditText(""); }

std::string frmPopupIP::EditText() { return vb::CStr(bedIP().get("Text")); }

void frmPopupIP::setEditText(const std::string& text) {
    bedIP().put("Text", com::Variant::from_utf8(text));
    UpdateOK();
}

std::uintptr_t frmPopupIP::EditWindow() {
    const auto control = static_cast<platform::win::HWND>(bedIP().controlWindow());
    return control ? static_cast<std::uintptr_t>(platform::win::GetWindow(control, platform::win::GW_CHILD)) : 0;
}

// The comma operator runs touch() before c_ is read, so the pointers are filled by the time they
// are dereferenced.
forms::HostedControl& frmPopupIP::bedIP() { return touch(), *c_.bedIP; }
forms::Label& frmPopupIP::lblMinLabel() { return touch(), *c_.lblMinLabel; }
forms::Label& frmPopupIP::lblMinVal() { return touch(), *c_.lblMinVal; }
forms::Label& frmPopupIP::lblMaxLabel() { return touch(), *c_.lblMaxLabel; }
forms::Label& frmPopupIP::lblMaxVal() { return touch(), *c_.lblMaxVal; }
forms::CommandButton& frmPopupIP::cmdOK() { return touch(), *c_.cmdOK; }
forms::CommandButton& frmPopupIP::cmdCancel() { return touch(), *c_.cmdCancel; }
forms::CommandButton& frmPopupIP::cmdClear() { return touch(), *c_.cmdClear; }
