/*
 * Builds the progress window and fits its height to the message. A change of the message text or a
 * resize leads to PleaseWaitLayout, which works downward from the message to the bar, the Cancel
 * button, the two marker lines and the window's height. Loading the form also centres and shows
 * it, so a caller needs no separate Show.
 */
#include "vanilla/startup/frmPleaseWait.h"

#include <cmath>
#include <utility>

#include "panelkit/OBPROGRESSBAR.h"
#include "phrasebook/TRANSLATOR.h"
#include "platform/forms/app.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

namespace {
// The Cancel button stands this far below the bar, and the inner area ends as far below it.
constexpr double kCancelGap = 120;
}  // namespace

frmPleaseWait::frmPleaseWait(forms::Module& module) : Form("frmPleaseWait", module) {}

void frmPleaseWait::createControls() {
    setCaption("Please Wait...");
    Move(forms::kOmitted, forms::kOmitted, 4800, 1500);
    c_.Label1 = &add<forms::Label>("Label1");
    c_.Label1->setCaption("Please Wait...");
    c_.Label1->setFontBold(true);
    c_.Label1->Move(120, 120, 4560, 255);
    c_.lblMessage = &add<forms::Label>("lblMessage");
    c_.lblMessage->setAutoSize(true);
    c_.lblMessage->Move(120, 435, 4560, 195);
    // Hooked while the bar, the button and the lines are still null. PleaseWaitLayout dereferences
    // them, so no message text may be set before the rest of this method has run.
    c_.lblMessage->Change = [this] { PleaseWaitLayout(); };
    c_.panProgress = &add<panelkit::ObProgressBar>("panProgress");
    c_.panProgress->Move(120, 655, 4560, 300);
    c_.cmdCancel = &add<forms::CommandButton>("cmdCancel");
    c_.cmdCancel->setCaption("Cancel");
    c_.cmdCancel->setVisible(false);
    c_.cmdCancel->Move(1830, 1075, 1140, 375);
    c_.linCancelVisible = &add<forms::LineShape>("linCancelVisible");
    c_.linCancelVisible->setVisible(false);
    c_.linCancelHidden = &add<forms::LineShape>("linCancelHidden");
    c_.linCancelHidden->setVisible(false);
}

void frmPleaseWait::Form_Load() {
    // Translation can change the texts and so the message's height; the layout then settles the
    // window's height, which the centring needs.
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    c_.panProgress->Value(0);
    PleaseWaitLayout();
    forms::ScreenObject& screen = forms::Screen();
    Move((screen.Width() - Width()) / 2, (screen.Height() - Height()) / 2);
    SCREEN_MODULE::UpdateWindowTree(*this);
    Show();
}

void frmPleaseWait::Form_Resize() { PleaseWaitLayout(); }

void frmPleaseWait::Form_Unload(std::int16_t&) { TOPMOST_MODULE::HideTopmost(*this); }

void frmPleaseWait::PleaseWaitLayout() {
    if (laying_) return;
    laying_ = true;
    // Clears the flag on every way out, an exception included; left set, it would turn later
    // layouts into no-ops.
    struct Cleared {
        bool& flag;
        ~Cleared() { flag = false; }
    } cleared{laying_};
    forms::Label& message = *c_.lblMessage;
    panelkit::ObProgressBar& bar = *c_.panProgress;
    // With the message at 435 and 195 high, the bar (300 high) runs from 655 to 955 and the button
    // starts at 1075. The lines then stand at 1125 less the frame and at 1570. The outer height is
    // the frame plus the line in force: 1125 without the button, 1570 plus the frame with it.
    bar.setTop(message.Top() + message.Height() + kBarGap);
    const double barBottom = bar.Top() + bar.Height();
    // The references the progress services size the window from follow the bar.
    const double frame = FrameHeight();
    c_.cmdCancel->setTop(barBottom + kCancelGap);
    const double hidden = barBottom + kBottomGap - frame;
    const double visible = c_.cmdCancel->Top() + c_.cmdCancel->Height() + kCancelGap;
    for (auto [line, y] : {std::pair{c_.linCancelHidden, hidden}, std::pair{c_.linCancelVisible, visible}}) {
        line->setY1(y);
        line->setY2(y);
        line->setX2(ScaleWidth());
    }
    // A Cancel button in view keeps its room below the bar.
    setHeight(c_.cmdCancel->Visible() ? frame + visible : barBottom + kBottomGap);
}

double frmPleaseWait::FrameHeight() {
    return std::round((Height() - ScaleHeight()) / forms::kTwipsPerPixel) * forms::kTwipsPerPixel;
}

forms::Label& frmPleaseWait::Label1() { return touch(), *c_.Label1; }
forms::Label& frmPleaseWait::lblMessage() { return touch(), *c_.lblMessage; }
panelkit::ObProgressBar& frmPleaseWait::panProgress() { return touch(), *c_.panProgress; }
forms::CommandButton& frmPleaseWait::cmdCancel() { return touch(), *c_.cmdCancel; }
forms::LineShape& frmPleaseWait::linCancelVisible() { return touch(), *c_.linCancelVisible; }
forms::LineShape& frmPleaseWait::linCancelHidden() { return touch(), *c_.linCancelHidden; }
