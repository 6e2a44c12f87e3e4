// The main module's side of the shell extensions: starting one by name, the rule that one
// instrument tool window is open at a time, and the layer control dialog's library object.
#include <string>

#include "ifaces/LAYERDLG.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/error.h"
#include "vanilla/host/OrbelShellInterface.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

forms::Form* CurrentToolForm = nullptr;
bool ToolFormRefused = false;

namespace {

// The library object while the program holds it.
com::Ptr<IStyleEditorLibrary> StyleEditorLib;

// The main window the tool window's owned windows move from and to; raises when there is none.
forms::Form& MainWindow() {
    if (!CurrentMainForm) vb::raise(91);
    return *CurrentMainForm;
}

// A failing call as the run time's error.
void Check(com::HRESULT hr) {
    if (FAILED(hr)) throw vb::VbError(vb::numberOf(hr));
}

}  // namespace

bool IsExtensionLoaded(std::string_view name) { return ShellExtensionManager().isLoaded(name); }

bool ActivateExtension(std::string_view name) {
    try {
        const bool wasLoaded = IsExtensionLoaded(name);
        const com::Ptr<com::IDispatch> found =
            wasLoaded ? ShellExtensionManager().GetInstance(name) : ShellExtensionManager().Load(name);
        if (found) {
            const com::Late instance(found);
            // The application object, or Nothing while there is none.
            const Variant application = Variant::adopt(com::Ptr<com::IDispatch>(TrevastApp).detach());
            try {
                instance.put("ShellApplicationObject", application);
                if (wasLoaded) instance.call("Activate");
            } catch (const com::ComError& e) {
                throw vb::VbError(vb::numberOf(e.hr()), e.source(), e.description());
            }
        }
    } catch (const vb::VbError& e) {
        if (e.number() == 7) return false;
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg("An error occurred while attempting to run the ^1: ^2",
                                           {Variant::from_utf8(name), Variant::from_utf8(e.description())}),
                  48);
    }
    return true;
}

bool CheckToolFormClosed(forms::Form& form) {
    if (!CurrentToolForm) {
        forms::Form& main = MainWindow();
        TOPMOST_MODULE::TransferOwnedForms(main, form, false, false);
        CurrentToolForm = &form;
        main.Signal().setText("REFORMAT");
        ToolFormRefused = false;
        return true;
    }
    if (CurrentToolForm == &form) {
        ToolFormRefused = false;
        return true;
    }
    MsgBoxSub(STDFMT_MODULE::StdFmtMsg("The ^1 form must be closed before this operation can be completed.",
                                       {Variant::from_utf8(CurrentToolForm->Caption())}),
              64);
    ToolFormRefused = true;
    return false;
}

void ToolFormUnloaded(forms::Form* form) {
    if (!form || form != CurrentToolForm) return;
    forms::Form& main = MainWindow();
    TOPMOST_MODULE::TransferOwnedForms(*form, main, false, false);
    CurrentToolForm = nullptr;
    main.Signal().setText("REFORMAT");
}

com::Ptr<IStyleEditorLibrary> GetStyleEditorLib() {
    if (!StyleEditorLib) {
        com::CLSID clsid{};
        Check(com::CLSIDFromProgID(u"ObLayerDialog.StyleEditorLib", &clsid));
        com::Ptr<IStyleEditorLibrary> library;
        Check(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, IID_IStyleEditorLibrary,
                                    reinterpret_cast<void**>(library.put())));
        const com::Ptr<OrbelShellInterface> shell = com::make_object<OrbelShellInterface>();
        Check(library->Initialise(shell.get()));
        StyleEditorLib = library;
    }
    return StyleEditorLib;
}

void ReleaseStyleEditorLib() { StyleEditorLib = {}; }

}  // namespace TREVAST_MODULE
