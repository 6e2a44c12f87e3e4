#include "vanilla/services/PLEASEWAIT_MODULE.h"

#include <string>

#include "panelkit/OBPROGRESSBAR.h"
#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/error.h"
#include "platform/win/keystate.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmPleaseWait.h"

namespace PLEASEWAIT_MODULE {

namespace forms = platform::forms;

bool PleaseWaitCancelled = false;

namespace {

frmPleaseWait& dialog() { return forms::ThisModule().instance<frmPleaseWait>(); }

// The routine ends at the first error of a step, and the caller sees none.
template <class F>
void silently(F&& steps) {
    try {
        steps();
    } catch (const platform::vb::VbError&) {
    } catch (const platform::com::ComError&) {
    }
}

}  // namespace

void PleaseWaitBegin(std::string_view message) {
    silently([&] {
        PleaseWaitCancelled = false;
        frmPleaseWait& form = dialog();
        form.lblMessage().setCaption(std::string(message));
        TOPMOST_MODULE::ShowTopmost(form);
        form.panProgress().Value(0);
        SCREEN_MODULE::UpdateWindowTree(form);
    });
}

void PleaseWaitCaption(std::string_view message) {
    silently([&] {
        frmPleaseWait& form = dialog();
        form.lblMessage().setCaption(std::string(message));
        SCREEN_MODULE::UpdateWindowTree(form);
    });
}

void PleaseWaitProgress(std::int16_t percent) {
    silently([&] {
        if (percent > 100) percent = 100;
        frmPleaseWait& form = dialog();
        form.panProgress().Value(percent);
        form.Refresh();
        // Latches a press under way, so that a later check still sees it.
        PleaseWaitCancelCheck();
    });
}

bool PleaseWaitCancelCheck() {
    if (PleaseWaitCancelled) return true;
    if (!platform::win::asyncKeyDown(platform::win::VK_LBUTTON)) return false;
    // A closed dialog has no button to press (and a check must not bring it back).
    if (!TOPMOST_MODULE::IsFormLoaded(dialog())) return false;
    forms::CommandButton& cancel = dialog().cmdCancel();
    if (!forms::PointerOver(cancel)) return false;
    // The press is taken: the button shows it.
    cancel.SetFocus();
    cancel.Refresh();
    PleaseWaitCancelled = true;
    return true;
}

void PleaseWaitShowCancel(bool show) {
    frmPleaseWait& form = dialog();
    const double frame = form.FrameHeight();
    form.cmdCancel().setVisible(show);
    form.setHeight(frame + (show ? form.linCancelVisible().Y1() : form.linCancelHidden().Y1()));
    // The dialog shrank over the map: the map shows again at once.
    if (!show && TREVAST_MODULE::CurrentMainForm) TREVAST_MODULE::CurrentMainForm->Controls("tvxView").Refresh();
    form.Refresh();
}

void PleaseWaitEnd() {
    silently([&] {
        frmPleaseWait& form = dialog();
        if (!TOPMOST_MODULE::IsFormLoaded(form)) return;
        if (form.Visible()) TOPMOST_MODULE::HideTopmost(form);
        form.Unload();
        // What lay behind the dialog repaints now, although the caller goes on without pumping.
        SCREEN_MODULE::UpdateAllWindows();
    });
}

}  // namespace PLEASEWAIT_MODULE
