#include "vanilla/services/TOPMOST_MODULE.h"

#include "platform/com/variant.h"
#include "platform/forms/control.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/window/window.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace win = platform::win;
namespace vb = platform::vb;

namespace TOPMOST_MODULE {

namespace {

// The registered main window, else the main window's default instance.
forms::Form& mainWindow() {
    if (forms::Form* main = TREVAST_MODULE::CurrentMainForm) return *main;
    return forms::ThisModule().instance<frmTrevast>();
}

// Runs f; a run-time error it raises goes no further.
template <class F>
void ignoringErrors(F&& f) {
    try {
        f();
    } catch (const vb::VbError&) {
    }
}

void focusActiveView() {
    if (forms::Form* view = TREVAST_MODULE::ActiveViewForm) view->SetFocus();
}

}  // namespace

void StayOnTop(forms::Form& form, forms::Form* owner) {
    const win::HWND window = form.hWnd();
    const win::HWND ownerWindow = owner ? owner->hWnd() : mainWindow().hWnd();
    win::SetWindowLong(window, win::GWL_HWNDPARENT, static_cast<std::intptr_t>(ownerWindow));
}

void ShowTopmost(forms::Form& form) {
    TREVAST_MODULE::KeepFormOnScreen(form);
    form.Show();
    StayOnTop(form, nullptr);
}

void ShowTopmostModal(forms::Form& form) {
    TREVAST_MODULE::KeepFormOnScreen(form);
    // Before the show: a modal show returns only when the dialog has closed.
    StayOnTop(form, nullptr);
    try {
        form.Show(forms::ShowMode::Modal);
    } catch (const vb::VbError& e) {
        if (e.number() == vb::err::AlreadyShown) {
            // Shown modeless already: it goes modal once hidden.
            ignoringErrors([&] {
                form.Hide();
                form.Show(forms::ShowMode::Modal);
            });
        }
    }
    ignoringErrors(focusActiveView);
}

void ShowTopmostModal2(forms::Form& form, forms::Form* next) {
    ShowTopmostModal(form);
    if (next) ignoringErrors([&] { next->SetFocus(); });
}

void HideTopmost(forms::Form& form) {
    // During shutdown the main window has gone: the form is left as it is.
    if (!IsFormLoaded(mainWindow())) return;
    forms::Form* main = TREVAST_MODULE::CurrentMainForm;
    const std::intptr_t owner = main ? win::GetWindowLong(main->hWnd(), win::GWL_HWNDPARENT) : 0;
    win::SetWindowLong(form.hWnd(), win::GWL_HWNDPARENT, owner);
    ignoringErrors([&] {
        form.Hide();
        if (forms::Form* view = TREVAST_MODULE::ActiveViewForm) view->Controls("tvxView").SetFocus();
    });
}

void TransferOwnedForms(forms::Form& from, forms::Form& to, bool visibleOnly, bool makeVisible) {
    const std::intptr_t fromWindow = static_cast<std::intptr_t>(from.hWnd());
    const win::HWND toWindow = to.hWnd();
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i) {
        forms::Form& f = loaded.Item(i);
        if (&f == &from || &f == &to) continue;
        if (win::GetWindowLong(f.hWnd(), win::GWL_HWNDPARENT) != fromWindow) continue;
        if (visibleOnly && !f.Visible()) continue;
        win::SetWindowLong(f.hWnd(), win::GWL_HWNDPARENT, static_cast<std::intptr_t>(toWindow));
        if (makeVisible) f.setVisible(true);
        f.ZOrder(0);
    }
}

void CentreFormOn(forms::Form& form, forms::Object& reference) {
    namespace com = platform::com;
    const auto number = [&](const char* name) { return vb::CDbl(reference.get(name)); };
    const std::int16_t x = vb::CInt(com::Variant(number("Left") + number("Width") / 2));
    const std::int16_t y = vb::CInt(com::Variant(number("Top") + number("Height") / 2));
    form.setLeft(x - form.Width() / 2);
    form.setTop(y - form.Height() / 2);
}

bool IsFormLoaded(const forms::Form& form) {
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i)
        if (&loaded.Item(i) == &form) return true;
    return false;
}

}  // namespace TOPMOST_MODULE
