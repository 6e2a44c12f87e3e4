// The View menu's commands: the view's undo, the zoom steps, the whole document and the taps,
// the repaint, the tool windows above the main window, a new layer, the gazetteer, the
// database viewer, the layer control and the toolbars' list.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "panelkit/OBTOOLBAR.h"
#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/themes/clsLayerFilter.h"
#include "vanilla/themes/frmAnnotationSetup.h"
#include "vanilla/themes/frmThemeControl.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

namespace {

// The document marked busy for the step that follows (the wait cursor); nothing without one.
void DocumentBusy() {
    if (!TREVAST_MODULE::MapDocument) return;
    ENGINECALL::Engine([] { com::Late(TREVAST_MODULE::MapDocument).call("Busy", {Variant(true)}); });
}

// The shell extension loaded and activated; its "not enough resources" message otherwise.
bool ActivateOrTell(const char* name, const char* message) {
    // A false return means that the user has already been told, so the callers just leave.
    if (TREVAST_MODULE::ActivateExtension(name)) return true;
    TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(message), 48);
    return false;
}

// A failing call of the layer dialog's library as the run time's error, with its record's
// description when it left one.
void Check(com::HRESULT hr) {
    // FAILED looks only at the sign of the code, so a success code such as S_FALSE passes as well.
    // A caller that needs an object must therefore still test the pointer it got.
    if (!FAILED(hr)) return;
    // The error record belongs to the thread's latest failure, so it is taken at once, before
    // another COM call can replace it. Without a record the error still carries its number, with
    // an empty source and description.
    const com::Ptr<com::IErrorInfo> info = com::take_error_info();
    const com::ErrorRecord record = info ? com::read_error_info(info.get()) : com::ErrorRecord{};
    throw vb::VbError(vb::numberOf(hr), record.source, record.description);
}

}  // namespace

void frmTrevast::createViewMenuControls() {
    // An item that FindMenu does not find is skipped, so a menu lacking one of these names still
    // gets its other handlers. A misspelt name therefore shows only as an item that does nothing.
    const auto wire = [this](const char* name, std::function<void()> click) {
        if (forms::Menu* item = FindMenu(name)) item->Click = std::move(click);
    };
    wire("mnuViewUndo", [this] { mnuViewUndo_Click(); });
    // The factor divides the view's zoom number on the way in and multiplies it on the way out.
    // From 1000, the step of 2 gives 500 inwards and 2000 outwards.
    wire("mnuViewZoomIn2", [this] { ZoomInAtCentre(2.0f); });
    wire("mnuViewZoomIn1_5", [this] { ZoomInAtCentre(1.5f); });
    wire("mnuViewZoomIn5", [this] { ZoomInAtCentre(5.0f); });
    wire("mnuViewZoomIn10", [this] { ZoomInAtCentre(10.0f); });
    wire("mnuViewZoomOut2", [this] { ZoomOutAtCentre(2.0f); });
    wire("mnuViewZoomOut1_5", [this] { ZoomOutAtCentre(1.5f); });
    wire("mnuViewZoomOut5", [this] { ZoomOutAtCentre(5.0f); });
    wire("mnuViewZoomOut10", [this] { ZoomOutAtCentre(10.0f); });
    wire("mnuViewZoomShowall", [this] { mnuViewZoomShowall_Click(); });
    wire("mnuViewZoomtotaps", [this] { mnuViewZoomtotaps_Click(); });
    // The click only turns the tick over; no zoom follows from here. The item is looked up again
    // at click time because the pointer found while wiring is local to wire.
    wire("mnuViewZoomOverview", [this] {
        if (forms::Menu* item = FindMenu("mnuViewZoomOverview")) item->setChecked(!item->Checked());
    });
    wire("mnuViewForcerepaint", [this] { tvxView().Refresh(); });
    wire("mnuViewThemeControl", [] { TOPMOST_MODULE::ShowTopmost(forms::ThisModule().instance<frmThemeControl>()); });
    wire("mnuViewAnnotations",
         [] { TOPMOST_MODULE::ShowTopmost(forms::ThisModule().instance<frmAnnotationSetup>()); });
    wire("mnuViewDocs", [] { TREVAST_MODULE::ViewDocuments(); });
    wire("mnuViewCreatenewlayer", [] {
        // The new layer becomes the default at once, so the id from CreateLayer has to be handed
        // straight on.
        std::int32_t layer = LAYERS_MODULE::CreateLayer();
        LAYERS_MODULE::SetDefaultLayer(layer);
    });
    wire("mnuViewGazetteer", [this] { mnuViewGazetteer_Click(); });
    wire("mnuViewDatabase", [this] { mnuViewDatabase_Click(); });
    wire("mnuViewLayercontrol", [this] { mnuViewLayercontrol_Click(); });
    // Navigate To has no action.
    mnuViewToolbarsList_->handle(&forms::Menu::Click, [this](std::int16_t index) { mnuViewToolbarsList_Click(index); });
}

void frmTrevast::mnuViewUndo_Click() {
    const com::Late view = View();
    if (!view) return;
    // Takes back the last step of the view's own undo object only. UndoLast is the one that weighs
    // the view's steps against the document's.
    ENGINECALL::Engine([&] { com::Late(view.get("Undo")).call("Undo"); });
}

void frmTrevast::mnuViewZoomShowall_Click() {
    namespace m = TREVAST_MODULE;
    if (!m::MapDocument) return;
    double x = 0, y = 0, width = 0, height = 0;
    // The four bounds are read in one engine call and used after it. They describe a rectangle by
    // its lower left corner and size, as ZoomToRectangle expects; a document of zero width or
    // height leaves the view as it is.
    ENGINECALL::Engine([&] {
        const com::Late document(m::MapDocument);
        x = vb::CDbl(document.get("Left"));
        y = vb::CDbl(document.get("Bottom"));
        width = vb::CDbl(document.get("Width"));
        height = vb::CDbl(document.get("Height"));
    });
    ZoomToRectangle(x, y, width, height);
}

void frmTrevast::mnuViewZoomtotaps_Click() {
    namespace m = TREVAST_MODULE;
    if (!m::MapDocument) return;
    const com::Late document(m::MapDocument);
    // One tap spans no rectangle, so at least two are needed. Two may still not be enough: if they
    // lie on one level, the height is 0 and ZoomToRectangle returns without zooming.
    if (vb::CLng(ENGINECALL::Engine([&] { return document.get("TapCount"); })) < 2) return;
    double x = 0, y = 0, width = 0, height = 0;
    ENGINECALL::Engine([&] {
        x = vb::CDbl(document.get("TapsLeft"));
        y = vb::CDbl(document.get("TapsBottom"));
        width = vb::CDbl(document.get("TapsWidth"));
        height = vb::CDbl(document.get("TapsHeight"));
    });
    ZoomToRectangle(x, y, width, height);
}

void frmTrevast::mnuViewGazetteer_Click() {
    DocumentBusy();
    if (!ActivateOrTell("Gazetteer", "There are not enough resources to run the Gazetteer. Close some other "
                                     "applications and try again..."))
        return;
    // Fetched as the manager holds it, so that the word reaches the instance just activated.
    if (!ShellExtensionManager().Load("Gazetteer")) return;
    // The group is appended to the prefix with nothing between them, so a group named North is
    // sent as "GAZTAB:North".
    ShellExtensionManager().sendMsg("Gazetteer", "GAZTAB:" + TREVAST_MODULE::CurrentDatasourceGroup);
}

void frmTrevast::mnuViewDatabase_Click() {
    DocumentBusy();
    if (!ActivateOrTell("Tablebrowse", "There are not enough resources to run the Database Viewer. Close some "
                                       "other applications and try again..."))
        return;
    // The viewer is brought forward through its own Activate, so the object is needed here and not
    // just the success of ActivateOrTell. If the manager gives none, the command ends without a
    // message.
    const com::Ptr<com::IDispatch> instance = ShellExtensionManager().Load("Tablebrowse");
    if (instance) ENGINECALL::Engine([&] { com::Late(instance).call("Activate"); });
}

void frmTrevast::mnuViewLayercontrol_Click() {
    // Filled before the editor is looked for, and held by this method only until it returns. By
    // COM's rules the editor takes its own reference when the filter is put, so the filter lives
    // on with it.
    const com::Ptr<clsLayerFilter> filter = com::make_object<clsLayerFilter>();
    filter->SetUpLayerControl();
    const com::Ptr<IStyleEditorLibrary> library = TREVAST_MODULE::GetStyleEditorLib();
    if (!library) return;
    const com::BStr id(u"BYLAYER");
    com::Ptr<IStyleEditor> editor;
    // Asks first for an editor already registered under this id, so that a second click uses the
    // same one. A failing code raises an error here; success with an empty pointer leads to the
    // creation of a new editor.
    Check(library->GetStyleEditor(id.get(), editor.put()));
    if (!editor) Check(library->NewStyleEditor(id.get(), editor.put()));
    if (!editor) return;
    // The filter goes in before the editor is made visible, so the editor does not appear with its
    // layers unfiltered.
    Check(editor->putref_StyleFilter(filter.get()));
    Check(editor->put_Visible(com::VARIANT_TRUE));
}

// Turns a toolbar's tick over and shows or hides the bar to match. The same index has to mean the
// same bar in the menu list and in the bar array.
void frmTrevast::mnuViewToolbarsList_Click(std::int16_t index) {
    namespace m = TREVAST_MODULE;
    forms::Menu& item = (*mnuViewToolbarsList_)(index);
    // The tick changes before the tests below, so it turns over even when there is no toolbar
    // library or no bar at this index.
    item.setChecked(!item.Checked());
    if (!m::ObctrlsLibrary || !bar_->exists(index)) return;
    const Variant window = m::ToolbarWindow(*this);
    // detach gives up the pointer's reference and adopt takes it over without adding one, so the
    // count stays balanced when the Variant goes.
    const Variant face = Variant::adopt((*bar_)(index).dispatch().detach());
    const bool shown = item.Checked();
    ENGINECALL::Engine([&] { com::Late(m::ObctrlsLibrary).call("ObTSetVisible", {window, face, Variant(shown)}); });
}
