// The Options and Help menus of the main window, the About and Components entries: the
// Options extension's pages, the set-attributes dialog, the help files, the free-resources
// window, the splash window as the about box and the component list.
#include <cstdint>
#include <string>

#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "vanilla/attribforms/frmSetAttr.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/frmComponents.h"
#include "vanilla/services/frmResourcesFree.h"
#include "vanilla/services/frmSplash.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;

// A namespace of its own: the units of a library share unity batches.
namespace help_menu {
namespace {

// The icon values of the standard message box: 16, 48 and 64 name no buttons, so each box here has
// its icon and a single OK.
constexpr std::int16_t kCritical = 16, kExclamation = 48, kInformation = 64;

}  // namespace
}  // namespace help_menu

// Every entry is found by its name in the menu tree and given its handler here, so a renamed entry
// or handler has to be changed in this list too.
void frmTrevast::createHelpControls() {
    const auto wire = [this](const char* name, void (frmTrevast::*handler)()) {
        // Both `this` and the handler are captured by value: `name` and `handler` are gone once
        // `wire` returns, while the closure stays in the entry until it is clicked.
        MenuEntry(name).Click = [this, handler] { (this->*handler)(); };
    };
    wire("mnuOptionsAutosave", &frmTrevast::mnuOptionsAutosave_Click);
    wire("mnuOptionsColour", &frmTrevast::mnuOptionsColour_Click);
    wire("mnuOptionsComm", &frmTrevast::mnuOptionsComm_Click);
    wire("mnuOptionsConfiguration", &frmTrevast::mnuOptionsConfiguration_Click);
    wire("mnuOptionsCopyLast", &frmTrevast::mnuOptionsCopyLast_Click);
    wire("mnuOptionsDateRange", &frmTrevast::mnuOptionsDateRange_Click);
    wire("mnuOptionsExport", &frmTrevast::mnuOptionsExport_Click);
    wire("mnuOptionsGCSetup", &frmTrevast::mnuOptionsGCSetup_Click);
    wire("mnuOptionsGeneral", &frmTrevast::mnuOptionsGeneral_Click);
    wire("mnuOptionsSelections", &frmTrevast::mnuOptionsSelections_Click);
    wire("mnuOptionsTapStack", &frmTrevast::mnuOptionsTapStack_Click);
    wire("mnuOptionsSetattributes", &frmTrevast::mnuOptionsSetattributes_Click);
    wire("mnuHelpContents", &frmTrevast::mnuHelpContents_Click);
    wire("mnuHelpSearch", &frmTrevast::mnuHelpSearch_Click);
    wire("mnuHelpLaser", &frmTrevast::mnuHelpLaser_Click);
    wire("mnuHelpFreeResources", &frmTrevast::mnuHelpFreeResources_Click);
    wire("mnuAboutTrevast", &frmTrevast::mnuAboutTrevast_Click);
    wire("mnuComponents", &frmTrevast::mnuComponents_Click);
}

// ---- Options ----

void frmTrevast::mnuOptionsAutosave_Click() {
    namespace m = TREVAST_MODULE;
    // The document is told first, before the extension starts. With no document open the call is
    // skipped and the page is still asked for.
    if (m::MapDocument) ENGINECALL::Engine([] { com::Late(m::MapDocument).call("Busy", {com::Variant(true)}); });
    // This entry activates the extension itself so that it can give its own message; the other
    // entries go straight to ShowOptionsPage.
    if (!m::ActivateExtension("Options"))
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("There are not enough resources to run Options Setup. Close some other "
                                              "applications and try again..."),
                     help_menu::kExclamation);
    ShowOptionsPage("AUTOSAVE");
}

// The word picks the page, not the entry's name, and the two often differ: Copy Last sends
// "CLAST", GCSetup sends "GRID" and Selections sends "SEL".
void frmTrevast::mnuOptionsColour_Click() { ShowOptionsPage("COLOUR"); }
void frmTrevast::mnuOptionsComm_Click() { ShowOptionsPage("COMM"); }
void frmTrevast::mnuOptionsConfiguration_Click() { ShowOptionsPage("CONFIG"); }
void frmTrevast::mnuOptionsCopyLast_Click() { ShowOptionsPage("CLAST"); }
void frmTrevast::mnuOptionsDateRange_Click() { ShowOptionsPage("DATERANGE"); }
void frmTrevast::mnuOptionsExport_Click() { ShowOptionsPage("EXP"); }
void frmTrevast::mnuOptionsGCSetup_Click() { ShowOptionsPage("GRID"); }
void frmTrevast::mnuOptionsGeneral_Click() { ShowOptionsPage("GENERAL"); }
void frmTrevast::mnuOptionsSelections_Click() { ShowOptionsPage("SEL"); }
void frmTrevast::mnuOptionsTapStack_Click() { ShowOptionsPage("TAPSTACK"); }

// The dialog's instance is asked for only in the branch that shows it, so without an attributes
// entry the user gets the message and no form is fetched.
void frmTrevast::mnuOptionsSetattributes_Click() {
    if (attribEntryExists())
        TOPMOST_MODULE::ShowTopmost(forms::ThisModule().instance<frmSetAttr>());
    else
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("No attributes forms defined"), help_menu::kInformation);
}

// ---- Help ----

void frmTrevast::mnuHelpContents_Click() { ShowHelpFile("ORBELGIS.HLP", kHelpContents); }
// Search opens the same file as Contents; only the command kept with the request tells the two
// apart.
void frmTrevast::mnuHelpSearch_Click() { ShowHelpFile("ORBELGIS.HLP", kHelpPartialKey); }
void frmTrevast::mnuHelpLaser_Click() { ShowHelpFile("LASER.HLP", kHelpContents); }

// The word goes into the form's Signal before the window is shown, the way frmConfigGaz is given
// "CONFIG" and frmToolbarSetup "REMAPINI".
void frmTrevast::mnuHelpFreeResources_Click() {
    frmResourcesFree& resources = forms::ThisModule().instance<frmResourcesFree>();
    resources.Signal().setText("Refresh");
    TOPMOST_MODULE::ShowTopmost(resources);
}

// Shared by the Help entries and the GPS menu's help. A request passes two steps: the file must
// exist, then it is added to HelpRequests with its command.
void frmTrevast::ShowHelpFile(const std::string& fileName, std::int32_t command) {
    namespace m = TREVAST_MODULE;
    // The two parts are joined with nothing between them, so TrevastDir must end in its separator:
    // "/x/" and "GPS.HLP" give "/x/GPS.HLP", while "/x" would give "/xGPS.HLP".
    const std::string path = m::TrevastDir + fileName;
    if (!FILEPATH_MODULE::FileExists(path)) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Unable to load the Help file '^1', because it cannot be found.",
                                              {com::Variant::from_utf8(path)}),
                     help_menu::kCritical);
        // Leaving here keeps a missing file out of HelpRequests, so this method adds only requests
        // whose file was found.
        return;
    }
    // The platform has no viewer for these files: the request is kept and the user told.
    HelpRequests.push_back({path, command});
    m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Help is not available in this version."), help_menu::kInformation);
}

// ---- About and Components ----

void frmTrevast::mnuAboutTrevast_Click() {
    // The about box is the splash form itself. Its OK button is made visible before the form is
    // shown, and the modeless Show returns at once, so nothing after it may count on the box being
    // closed.
    frmSplash& splash = forms::ThisModule().instance<frmSplash>();
    splash.cmdOK().setVisible(true);
    splash.Show(forms::ShowMode::Modeless);
}

void frmTrevast::mnuComponents_Click() {
    // As with the attributes dialog, the check comes first and the form is fetched only when there
    // is something to list.
    if (componentsEntryExists())
        TOPMOST_MODULE::ShowTopmost(forms::ThisModule().instance<frmComponents>());
    else
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("No components exist"), help_menu::kInformation);
}
