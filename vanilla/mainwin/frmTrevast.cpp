/*
 * Runs the map window, both as the program's main window and as a floating view of the same
 * document. createControls builds the map control, the menus and the status panels, and Form_Load
 * then decides whether to open a document, take over the control's own one or join the main
 * window's. The map control reports everything through one late-bound event, which
 * tvxView_ObjectEvent unpacks into typed handlers; these keep the database rows, the undo journal,
 * the hooks and the area calculator in step with the engine's edits. Many handlers get objects as
 * 32-bit numbers and turn them into objects through EventObject. The open document, the active
 * view and the main window are shared state in TREVAST_MODULE, set on load and given up in a fixed
 * order by Form_Unload.
 */
#include "vanilla/mainwin/frmTrevast.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <optional>

#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/dao/dao.h"
#include "platform/dao/faces.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"
#include "platform/window/application.h"
#include "platform/window/window.h"
#include "platform/forms/app.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/docdb/VALIDATE_MODULE.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/services/frmConnections.h"
#include "vanilla/services/frmSplash.h"
#include "vanilla/services/frmStdErr.h"
#include "vanilla/startup/AUTOSAVE_MODULE.h"
#include "vanilla/startup/COMPNTS_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/EXPORT_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/SAVE_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmCurrentArea.h"
#include "vanilla/startup/frmPtsOfInterest.h"
#include "vanilla/startup/frmSelectTemplate.h"
#include "vanilla/startup/frmStartupOptions.h"
#include "vanilla/startup/frmZoomToAreas.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

// Creates the map control inside the process and returns an empty pointer when its ProgID is not
// registered or it cannot be created. No error is raised: the window is still built, and Form_Load
// finds the missing object and stops before any document is opened.
com::Ptr<com::IUnknown> frmTrevast::NewMapControl() {
    com::CLSID clsid{};
    com::Ptr<com::IUnknown> control;
    if (com::CLSIDFromProgID(frmTrevast::kMapControlProgID, &clsid) != com::S_OK) return control;
    if (com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IUnknown,
                              reinterpret_cast<void**>(control.put())) != com::S_OK)
        control = {};
    return control;
}

frmTrevast::frmTrevast(forms::Module& module) : Form("frmTrevast", module) {}

// The control pointers are filled in by createControls, so touch() comes before the dereference
// here and in each accessor below. Code that uses a pointer such as tvxView_ directly has to run
// after createControls, or test the pointer as Form_Resize does.
forms::HostedControl& frmTrevast::tvxView() {
    touch();
    return *tvxView_;
}

// The engine's view object behind the control, fetched anew on each call. The result is empty when
// the control could not be created, so callers that may run without the engine test it before use.
com::Late frmTrevast::View() {
    if (!tvxView().object()) return {};
    return ENGINECALL::Engine([&] { return com::Late(tvxView_->get("View")); });
}

forms::Menu& frmTrevast::mnuEdit() {
    touch();
    return *mnuEdit_;
}

forms::Menu& frmTrevast::mnuEditUndo() {
    touch();
    return *mnuEditUndo_;
}

forms::Menu& frmTrevast::mnuFileConnections() {
    touch();
    return *mnuFileConnections_;
}

void frmTrevast::mnuFileConnections_Click() {
    TOPMOST_MODULE::ShowTopmostModal(forms::ThisModule().instance<frmConnections>());
}

forms::Menu& frmTrevast::mnuFileValidate() {
    touch();
    return *mnuFileValidate_;
}

void frmTrevast::mnuFileValidate_Click() {
    // The VB message box values: 4 (Yes and No buttons) plus 32 (question icon), and 7 for the No
    // answer. Validation goes ahead on any answer but No.
    constexpr std::int16_t kYesNoQuestion = 4 + 32;
    constexpr std::int16_t kNo = 7;
    if (TREVAST_MODULE::MsgBoxFn(
            STDFMT_MODULE::StdFmtMsg("This operation may take a long time. Are you sure you want to proceed?"),
            kYesNoQuestion) == kNo)
        return;
    SCREEN_MODULE::OrbelDoEvents();
    VALIDATE_MODULE::ValidateDocument();
}

forms::Menu& frmTrevast::mnuFileSave() {
    touch();
    return *mnuFileSave_;
}

forms::Menu& frmTrevast::mnuFileCheckpoint() {
    touch();
    return *mnuFileCheckpoint_;
}

forms::Menu& frmTrevast::mnuFileExit() {
    touch();
    return *mnuFileExit_;
}

void frmTrevast::mnuFileCheckpoint_Click() {
    std::string message;
    SAVE_MODULE::SaveDocument(message);
}

void frmTrevast::mnuFileExit_Click() {
    // The main window's unload, also when a floating view's entry is chosen; it asks whether
    // to save and may be called off.
    forms::Form* main = TREVAST_MODULE::CurrentMainForm;
    (main ? *main : static_cast<forms::Form&>(*this)).Unload();
}

// Builds the window's parts in an order they depend on: the map control before createViewControls,
// which hooks its GotFocus, and the menu tree before the first MenuEntry, which looks an entry up
// by name. The Move below can already raise a resize while no control exists; Form_Resize returns
// early for that case.
void frmTrevast::createControls() {
    setCaption(kTitle);
    Move(forms::kOmitted, forms::kOmitted, 9600, 7200);
    tvxView_ = &add<forms::HostedControl>("tvxView", nullptr, NewMapControl);
    tvxView_->setTypeName("OrbelView");
    tvxView_->Move(0, 0, 9480, 6600);
    // One handler takes the control's events by name, with their arguments as variants. The vector
    // is passed by reference because some events expect an answer, which is written back into the
    // same arguments.
    tvxView_->ObjectEvent = [this](const std::string& name, std::vector<Variant>& args) {
        tvxView_ObjectEvent(name, args);
    };
    // The whole menu tree first, in the order it shows; each part of the window then gives
    // its entries their commands.
    createMenus();
    mnuFile_ = &MenuEntry("mnuFile");
    mnuFileConnections_ = &MenuEntry("mnuFileConnections");
    mnuFileConnections_->Click = [this] { mnuFileConnections_Click(); };
    mnuFileValidate_ = &MenuEntry("mnuFileValidate");
    mnuFileValidate_->Click = [this] { mnuFileValidate_Click(); };
    mnuFileSave_ = &MenuEntry("mnuFileSave");
    mnuFileSave_->Click = [this] { mnuFileSave_Click(); };
    mnuFileCheckpoint_ = &MenuEntry("mnuFileCheckpoint");
    mnuFileCheckpoint_->Click = [this] { mnuFileCheckpoint_Click(); };
    // File > Current Area.
    mnuFileCurrentArea_ = &MenuEntry("mnuFileCurrentArea");
    mnuFileCurrentArea_->Click = [this] { mnuFileCurrentArea_Click(); };
    // File > Unload: the areas the user picks taken out of the document.
    mnuFileUnload_ = &MenuEntry("mnuFileUnload");
    mnuFileUnload_->Click = [this] { mnuFileUnload_Click(); };
    // File > Read-Only: the user's reason of read-only mode, switched over.
    mnuFileReadonly_ = &MenuEntry("mnuFileReadonly");
    // The mark shows whether the document is read-only for whatever reason, while the entry can be
    // chosen only when no reason other than the user's own is set. With just the
    // ReadOnlyReasonConfig bit set, masking it out leaves 0 and the entry stays enabled; with
    // another bit set as well the result is not 0 and it is disabled.
    mnuFileReadonly_->setChecked(TREVAST_MODULE::DocumentReadOnly);
    mnuFileReadonly_->setEnabled((TREVAST_MODULE::ReadOnlyReasons() & ~TREVAST_MODULE::ReadOnlyReasonConfig) == 0);
    mnuFileReadonly_->Click = [this] { mnuFileReadonly_Click(); };
    mnuFileExit_ = &MenuEntry("mnuFileExit");
    mnuFileExit_->Click = [this] { mnuFileExit_Click(); };
    mnuEdit_ = &MenuEntry("mnuEdit");
    mnuEditUndo_ = &MenuEntry("mnuEditUndo");
    mnuEditUndo_->Click = [this] { mnuEditUndo_Click(); };
    tmrSchedJob_ = &add<forms::Timer>("tmrSchedJob");
    tmrSchedJob_->Tick = [this] { tmrSchedJob_Timer(); };
    // The map window's views: the View, Options, Tools, Taps and Trace menus, the scale panel.
    createViewControls();
    // The status panels of the selection and the taps.
    createStatusCountPanels();
    // The import commands, the demand-load set-up and the DLD menu.
    createImportControls();
    // File > Export.
    createExportControls();
    // View > Zoom to Area(s).
    createZoomToAreasControls();
    // View > Saved Views.
    createPOIControls();
    // The customer edition's Scale menu.
    createEditionControls();
    // The book-sheet panel and File > Print.
    createSheetControls();
    // The GPS and Help menus.
    createServiceControls();
    // The Taps menu's commands.
    createTapsControls();
    // The toolbar manager, the toolbars and View > Toolbars.
    createToolbarControls();
    // The drags' timer.
    createDragControls();
    // The scheduled jobs' paging picture.
    createJobControls();
    // The File menu's documents and its one-step entries.
    createFileControls();
    // The Edit, Tools and Trace menus' commands.
    createEditControls();
    createToolsControls();
    // The GPS, Options and Help menus' commands, About and Components.
    createGpsControls();
    createHelpControls();
    // The View menu's commands (the toolbars' list among them).
    createViewMenuControls();
}

// Works in stages, each of which may end the load: set-up common to all windows, then the floating
// view, then a window that takes over the document its control already holds, and last the full
// start with a document opened. The steps before the first return therefore have to hold for a
// window without an engine too.
void frmTrevast::Form_Load() {
    namespace m = TREVAST_MODULE;
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    vb::App().setTitle(INIFILE_MODULE::GetINIFileString("General", "ApplicationTitle", vb::App().Title()));
    loading = true;
    firstActivation = true;
    // The destructor clears the loading flags on each way out of this method, early returns and
    // exceptions included, so that a stage that stops short does not leave the window marked as
    // loading.
    struct Loaded {
        frmTrevast& window;
        ~Loaded() {
            window.firstZoomSeen = false;
            window.loading = false;
        }
    } loaded{*this};
    // The toolbars are built while the window loads; the first window to load sets up the
    // toolbar library with its manager.
    if (!m::CurrentMainForm) InitialiseToolbarLibrary();
    // The program registers its main window once; a window loaded later does not take over.
    if (!m::CurrentMainForm) m::CurrentMainForm = this;
    // This has to follow the registration above. Before it CurrentMainForm is still null for the
    // first window, which would then differ from it and count as a floating view. The answer is
    // kept in floating_, so it does not change when CurrentMainForm is cleared at the end.
    floating_ = m::CurrentMainForm != this;
    // Jobs added before the window was there wait for its timer.
    if (m::CurrentMainForm == this) SCHEDULER_MODULE::SJSchedule();
    // The changes-only export counts changes from here.
    if (m::CurrentMainForm == this) EXPORT_MODULE::RunStartTime = vb::Now();
    // Printing hands the sheet to the plot viewer: without it there is nothing to print with.
    mnuFilePrint_->setEnabled(m::PageshowExists());
    // Without the engine registered there is no map control, and so no document.
    if (!tvxView_->object()) return;
    if (IsFloatingView()) {
        LoadFloatingView();
        return;
    }
    // With OpensAtLoad off nothing is opened: the document the control already holds becomes the
    // program's document and this window's view the active one. MapDocument takes a reference of
    // its own, because the local holder gives its reference up at the end of this block.
    if (!OpensAtLoad) {
        const Variant document = ENGINECALL::Engine([&] { return View().get("Document"); });
        const com::Late held(document);
        m::MapDocument = held ? com::Ptr<com::IDispatch>::retain_raw(held.object()) : com::Ptr<com::IDispatch>();
        m::ActiveMapView = View();
        return;
    }
    // Ends the program after a failed start. ClosingDown is set before the other forms unload, so
    // that they can tell a shutdown from an ordinary close. Each use is followed by a return or
    // stands last, since nothing below may run on a window whose document did not open.
    const auto closeDown = [] {
        m::ClosingDown = true;
        m::UnloadOtherForms();
        m::EndProgram();
    };
    // Numbers read and written in one format while the locale keeps two cannot be trusted.
    if (LocaleSeparatorsDiffer()) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(kLocaleProblem), 48);
        closeDown();
        return;
    }
    // An error raised anywhere from opening to the first display ends the start with the load
    // failure message. A plain refusal by OpenDocument shows that message only when
    // initErrorReported is not set, so the user is not told twice.
    try {
        std::int16_t mode = 0;
        if (!OpenDocument("", mode)) {
            if (!initErrorReported) m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(kLoadFailure), 16);
            closeDown();
            return;
        }
        // The order matters from here on. The window gets its stored size, Form_Resize fits the
        // map into it, and only then does ShowWholeDocument work out a scale from the size of the
        // view. ShowScale comes after LoadEditionStart because that may zoom again.
        RestoreWindowState();
        // The smallest size rendered, as a floating view's.
        ENGINECALL::Engine([&] { View().put("MinRenderSize", Variant(1.0)); });
        // The map takes its place in the window first: the start's centre is kept at the size
        // the view is shown at.
        Form_Resize();
        ShowWholeDocument();
        LoadEditionStart();
        ShowScale();
        // The colour scheme the view draws with carries the mark.
        CheckColouringItems(vb::CLng(ENGINECALL::Engine([&] { return View().get("PropertySet"); })));
    } catch (const vb::VbError&) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(kLoadFailure), 16);
        closeDown();
    }
}

// Tells whether the number format and the currency format of the locale use different separators.
// With a decimal point in numbers and a decimal comma in currency it is true. The thousands
// separators are compared in the same way, and either difference is enough.
bool frmTrevast::LocaleSeparatorsDiffer() {
    const phrasebook::TypeConversion conversion;
    if (!conversion.DecimalSeparatorProblem()) return false;
    // A locale that keeps no currency format (the C locale's) has no second format to differ.
    const std::string currencyDecimal = conversion.CurrencySeparator();
    const std::string currencyThousand = conversion.CurrencyThousandSeparator();
    return (!currencyDecimal.empty() && currencyDecimal != conversion.decimalSeparator()) ||
           (!currencyThousand.empty() && currencyThousand != conversion.ThousandSeparator());
}

// Does its work once, on the main window's first activation, and not in Form_Load. The flag is
// cleared before the view is tested, so a window without the engine does not try again on each
// activation.
void frmTrevast::Form_Activate() {
    namespace m = TREVAST_MODULE;
    if (IsFloatingView() || m::CurrentMainForm != this || !firstActivation) return;
    firstActivation = false;
    if (!View()) return;
    // The group buttons follow the sources at the start position.
    m::EnableGroupButtonsAt(m::StoredPositionX, m::StoredPositionY, true);
}

// Lays the window out again when it has moved since the last layout: the tool window beside the
// map is placed in screen coordinates and would otherwise stay behind. Form_Resize records the
// position it laid out for, which ends the repeats. The painting_ flag stops a paint caused by
// that layout from starting another.
void frmTrevast::Form_Paint() {
    if (painting_) return;
    if (Left() == laidOutLeft && Top() == laidOutTop) return;
    painting_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{painting_};
    Form_Resize();
}

// Puts the window back where the settings say. A stored state of 2 means maximized and ends the
// method there, so that the stored edges are not applied to a maximized window.
void frmTrevast::RestoreWindowState() {
    const auto read = [](const char* key, const char* defaultValue) {
        return vb::Trim(INIFILE_MODULE::GetINIFileString("MainView", key, defaultValue));
    };
    if (vb::Val(read("WinState", "0")) == 2) {
        setWindowState(forms::vbMaximized);
        return;
    }
    // A value that is no number, or a size the screen makes too small, leaves that edge.
    const auto value = [&](const char* key) -> std::optional<double> {
        const std::string text = read(key, "NA");
        if (text.empty() || vb::UCase(text) == "NA" || !vb::IsNumeric(Variant::from_utf8(text))) return std::nullopt;
        return vb::Val(text);
    };
    // Each edge is set under its own resumeNext, so one that cannot be read or set does not keep
    // the others from being restored.
    vb::resumeNext([&] {
        if (const auto left = value("Left")) setLeft(*left);
    });
    vb::resumeNext([&] {
        if (const auto top = value("Top")) setTop(*top);
    });
    // A size counts only when it is more than an eighth of the screen. On a screen 16000 units
    // wide a stored width of 2000 is passed over and 2001 is taken, which keeps a window from
    // coming back too small to use.
    vb::resumeNext([&] {
        if (const auto width = value("Width"); width && *width > forms::Screen().Width() / 8) setWidth(*width);
    });
    vb::resumeNext([&] {
        if (const auto height = value("Height"); height && *height > forms::Screen().Height() / 8) setHeight(*height);
    });
    // Comes last because it has to judge the final position and size, for instance after a stored
    // position from a screen that is no longer there.
    TREVAST_MODULE::KeepFormOnScreen(*this);
}

// Zooms the view so that the whole document fits, centred. The current zoom is scaled by the
// larger of the two ratios of document to view, so the tighter direction decides. At zoom 1000,
// with a document of 2000 by 1000 and a view showing 500 by 400, the ratios are 4 and 2.5, and the
// new zoom is 1000 * 4 * 1.1 = 4400.
void frmTrevast::ShowWholeDocument() {
    const com::Late view = View();
    if (!view || !TREVAST_MODULE::MapDocument) return;
    const com::Late document(TREVAST_MODULE::MapDocument);
    ENGINECALL::Engine([&] {
        const double left = vb::CDbl(document.get("Left")), bottom = vb::CDbl(document.get("Bottom"));
        const double width = vb::CDbl(document.get("Width")), height = vb::CDbl(document.get("Height"));
        const double shownWidth = vb::CDbl(view.get("Width")), shownHeight = vb::CDbl(view.get("Height"));
        const double zoom = vb::CDbl(view.get("Zoom"));
        // An empty document or a view without a size would give a zero scale or a division by
        // zero, so the view is left as it is.
        if (width <= 0 || height <= 0 || shownWidth <= 0 || shownHeight <= 0 || zoom <= 0) return;
        // A tenth more than the extent, so that its edges stay clear of the window's.
        const double scale = zoom * std::max(width / shownWidth, height / shownHeight) * 1.1;
        view.call("ZoomTo", {Variant(scale), Variant(left + width / 2), Variant(bottom + height / 2)});
        // Where a document starts is no step of the view's to undo.
        com::Late(view.get("Undo")).call("ClearTransactions");
    });
}

void frmTrevast::WaitForPaint() {
    platform::win::waitForPaint(static_cast<platform::win::HWND>(tvxView().controlWindow()));
}

// Takes the window down in stages. A floating view leaves by its own path; the main window first
// closes the document, which the user may refuse, and only after that gives up toolbars,
// extensions, settings and the shared objects. CurrentMainForm is cleared last, because the steps
// before it still ask whether this is the main window.
void frmTrevast::Form_Unload(std::int16_t& cancel) {
    namespace m = TREVAST_MODULE;
    m::ActiveViewForm = nullptr;
    // A floating view goes alone: the document and the main window stay.
    if (IsFloatingView()) {
        UnloadFloatingView();
        return;
    }
    if (m::CurrentMainForm == this) {
        KillDsEnrol();
        // When the document stays open, cancel = 1 calls the unload off and the window lives on.
        // Nothing that the window needs to keep working may be released above this point.
        if (!CloseDocument(true)) {
            cancel = 1;
            return;
        }
        // Also without a document the auto-save check ends with the window.
        SCHEDULER_MODULE::SJRemove(SCHEDULER_MODULE::SJAUTOSAVECHECK);
    }
    // The window's toolbars leave the library; the main window's take the library with them.
    ReleaseToolbarLibrary();
    if (m::CurrentMainForm == this) {
        SaveWindowState();
        m::DestroyCursors();
        // The splash window is unloaded only when it is loaded, since it may have gone long
        // before.
        if (frmSplash& splash = forms::ThisModule().instance<frmSplash>(); splash.loaded()) splash.Unload();
        // The extensions hear of the unload with the window's handle while it is still valid, and
        // before UnloadAll removes them. The other way round there would be nobody left to tell.
        Variant window(static_cast<std::int32_t>(hWnd()));
        ShellExtensionManager().Fire("DocSink", "UNLOAD_FORM", &window, 1);
        ShellExtensionManager().UnloadAll();
        // The layer dialog's library goes with the main window, closing its editors while the
        // application's windows still stand.
        m::ReleaseStyleEditorLib();
        // The clean end the next start looks for.
        INIFILE_MODULE::SetINIFileString("General", "LastExitOK", "1");
        INIFILE_MODULE::SetINIFileString("Tesmar Misc", "LastDatasource", m::LastDatasource);
        TOPMOST_MODULE::HideTopmost(*this);
        // The active view is let go before MapDocument below, so that no view is held past the
        // document it shows.
        m::ActiveViewForm = nullptr;
        m::ActiveMapView = com::Late();
    }
    m::MapDocument = {};
    if (m::CurrentMainForm == this) {
        // The other forms unload while CurrentMainForm still points here, so code that runs as
        // they close can still reach the main window.
        m::UnloadOtherForms();
        m::CurrentMainForm = nullptr;
    }
}

forms::Timer& frmTrevast::tmrSchedJob() {
    touch();
    return *tmrSchedJob_;
}

// Runs at most one due job per tick. The timer is switched off first so that a long job, or one
// that shows a message box, is not entered a second time by its own timer. SJTakeDue answers 0
// when nothing is due.
void frmTrevast::tmrSchedJob_Timer() {
    tmrSchedJob_->setEnabled(false);
    const std::int16_t kind = SCHEDULER_MODULE::SJTakeDue();
    // The timer runs on whatever a job raises: the table keeps its other jobs.
    struct Rearm {
        ~Rearm() { SCHEDULER_MODULE::SJSchedule(); }
    } rearm;
    if (kind != 0) RunScheduledJob(kind);
}

// Matches an event by name, whatever its letter case, and by a least number of arguments; an event
// that is unknown or too short is passed over in silence. The arguments are converted to typed
// locals because the handlers take references. Where the control expects an answer, the locals are
// written back into args once the handler has run through.
void frmTrevast::tvxView_ObjectEvent(const std::string& name, std::vector<Variant>& args) {
    const auto is = [&](const char* event, std::size_t count) {
        return vb::StrComp(name, event, vb::CompareMethod::Text) == 0 && args.size() >= count;
    };
    // Runs a handler and tells whether it completed. The answers go back to the control only on
    // true, so a handler that broke off halfway does not hand over half-made values.
    const auto relay = [](const auto& body) { return ENGINECALL::RelayEvent(body); };
    if (is("UpdateArea", 3)) {
        std::int32_t updateInfo = vb::CLng(args[0]);
        std::string areaName = vb::CStr(args[1]);
        std::int32_t areaID = vb::CLng(args[2]);
        // The name and the number go back because the handler may change them: a refused area
        // comes back with the number 0. When the handler breaks off on a new area, the number is
        // set to 0 here in its place.
        if (!relay([&] { tvxView_UpdateArea(updateInfo, areaName, areaID); })) {
            // A new area whose set-up broke off is not kept by the engine.
            if (updateInfo == kAreaCreated) args[2] = Variant(std::int32_t{0});
            return;
        }
        args[1] = Variant::from_utf8(areaName);
        args[2] = Variant(areaID);
    } else if (is("UpdateFeature", 4)) {
        std::int32_t updateInfo = vb::CLng(args[0]), lpFeature = vb::CLng(args[1]), lpParent = vb::CLng(args[2]),
                     pointIndex = vb::CLng(args[3]);
        relay([&] { tvxView_UpdateFeature(updateInfo, lpFeature, lpParent, pointIndex); });
    } else if (is("NewUndo", 2)) {
        std::int32_t code = vb::CLng(args[0]), lpUndoManager = vb::CLng(args[1]);
        relay([&] { tvxView_NewUndo(code, lpUndoManager); });
    } else if (is("Undo", 2)) {
        std::int32_t tag = vb::CLng(args[0]);
        std::string undoInfo = vb::CStr(args[1]);
        // The handler may rewrite both the tag and the text of the step, so both go back to the
        // control.
        if (relay([&] { tvxView_Undo(tag, undoInfo); })) {
            args[0] = Variant(tag);
            args[1] = Variant::from_utf8(undoInfo);
        }
    } else if (is("RenumberFeature", 3)) {
        std::int32_t lpFeature = vb::CLng(args[0]), oldAreaID = vb::CLng(args[1]), oldFeatureID = vb::CLng(args[2]);
        relay([&] { tvxView_RenumberFeature(lpFeature, oldAreaID, oldFeatureID); });
    } else if (is("AssignFeature", 3)) {
        std::int32_t lpAreasList = vb::CLng(args[0]), lpFeature = vb::CLng(args[1]), lpParent = vb::CLng(args[2]);
        relay([&] { tvxView_AssignFeature(lpAreasList, lpFeature, lpParent); });
    } else if (is("FeatureTransformed", 1)) {
        std::int32_t lpFeature = vb::CLng(args[0]);
        relay([&] { tvxView_FeatureTransformed(lpFeature); });
    } else if (is("AttrRecordRead", 3)) {
        std::string attName = vb::CStr(args[0]);
        std::int32_t lpFieldsList = vb::CLng(args[1]), featureID = vb::CLng(args[2]);
        if (relay([&] { tvxView_AttrRecordRead(attName, lpFieldsList, featureID); }))
            args[0] = Variant::from_utf8(attName);
    } else if (is("KeyPress", 1)) {
        std::int16_t keyAscii = vb::CInt(args[0]);
        // The key goes back as well, so the handler can change the character the control goes on
        // with.
        if (relay([&] { tvxView_KeyPress(keyAscii); })) args[0] = Variant(keyAscii);
    } else if (is("TapStackChanged", 1)) {
        std::int32_t newCount = vb::CLng(args[0]);
        relay([&] { tvxView_TapStackChanged(newCount); });
    } else if (is("SelectionChanged", 1)) {
        std::int32_t newCount = vb::CLng(args[0]);
        relay([&] { tvxView_SelectionChanged(newCount); });
    } else if (is("Tap", 4)) {
        // Note the order of the arguments: the count, the hold flag, then the position. The
        // handler may change all four, and they go back together.
        std::int32_t count = vb::CLng(args[0]), x = vb::CLng(args[2]), y = vb::CLng(args[3]);
        bool hold = vb::CBool(args[1]);
        // The cursor reply and the held tap's rewrite go back as the control's 16-bit values.
        if (relay([&] { tvxView_Tap(count, hold, x, y); })) {
            args[0] = Variant(static_cast<std::int16_t>(count));
            args[1] = Variant(hold);
            args[2] = Variant(static_cast<std::int16_t>(x));
            args[3] = Variant(static_cast<std::int16_t>(y));
        }
    } else if (is("AttrRecord", 3)) {
        std::string attName = vb::CStr(args[0]), fields = vb::CStr(args[1]);
        std::int32_t featureID = vb::CLng(args[2]);
        relay([&] { tvxView_AttrRecord(attName, fields, featureID); });
    } else if (is("FeaturePointsAdded", 3) || is("FeaturePointsDeleted", 3) || is("FeaturePointsMoved", 3)) {
        std::int32_t lpFeature = vb::CLng(args[0]), firstIndex = vb::CLng(args[1]), count = vb::CLng(args[2]);
        const bool added = vb::StrComp(name, "FeaturePointsAdded", vb::CompareMethod::Text) == 0;
        const bool deleted = vb::StrComp(name, "FeaturePointsDeleted", vb::CompareMethod::Text) == 0;
        relay([&] {
            if (added)
                tvxView_FeaturePointsAdded(lpFeature, firstIndex, count);
            else if (deleted)
                tvxView_FeaturePointsDeleted(lpFeature, firstIndex, count);
            else
                tvxView_FeaturePointsMoved(lpFeature, firstIndex, count);
        });
    } else if (is("FeaturePointsCycled", 2)) {
        std::int32_t lpFeature = vb::CLng(args[0]), shift = vb::CLng(args[1]);
        relay([&] { tvxView_FeaturePointsCycled(lpFeature, shift); });
    } else if (is("FeaturePointsReversed", 1)) {
        std::int32_t lpFeature = vb::CLng(args[0]);
        relay([&] { tvxView_FeaturePointsReversed(lpFeature); });
    } else if (is("FeaturePointsAddedFrom", 5)) {
        std::int32_t lpFeature = vb::CLng(args[0]), index = vb::CLng(args[1]), count = vb::CLng(args[2]),
                     lpParent = vb::CLng(args[3]), fromIndex = vb::CLng(args[4]);
        relay([&] { tvxView_FeaturePointsAddedFrom(lpFeature, index, count, lpParent, fromIndex); });
    } else if (is("FeatureClosedFlagChanged", 2)) {
        std::int32_t lpFeature = vb::CLng(args[0]);
        bool closed = vb::CBool(args[1]);
        relay([&] { tvxView_FeatureClosedFlagChanged(lpFeature, closed); });
    } else if (is("PolygonBooleanOperation", 3)) {
        std::int32_t lpFeature = vb::CLng(args[0]), operationType = vb::CLng(args[1]),
                     lpMinorFragments = vb::CLng(args[2]);
        relay([&] { tvxView_PolygonBooleanOperation(lpFeature, operationType, lpMinorFragments); });
    } else if (is("ProtectionViolation", 2)) {
        std::int32_t code = vb::CLng(args[0]), lpFeature = vb::CLng(args[1]);
        relay([&] { tvxView_ProtectionViolation(code, lpFeature); });
    } else if (is("Validation", 2)) {
        std::int32_t operation = vb::CLng(args[0]), lpFeatureList = vb::CLng(args[1]);
        // The operation is passed in as the engine's request and goes back as the hook's answer.
        if (relay([&] { tvxView_Validation(operation, lpFeatureList); })) args[0] = Variant(operation);
    } else if (is("RefreshProp", 3)) {
        // The sequence stands between the property set and the feature list in the event, and is a
        // 16-bit value unlike its neighbours.
        std::int32_t propertySet = vb::CLng(args[0]), lpFeatureList = vb::CLng(args[2]);
        std::int16_t sequence = vb::CInt(args[1]);
        relay([&] { tvxView_RefreshProp(propertySet, sequence, lpFeatureList); });
    } else if (is("ToleranceCheck", 5)) {
        std::int32_t checkID = vb::CLng(args[0]);
        double measured = vb::CDbl(args[1]), mapDistance = vb::CDbl(args[2]);
        bool ok = vb::CBool(args[3]), accept = vb::CBool(args[4]);
        // Only the two flags go back; the measured values are for reading.
        if (relay([&] { tvxView_ToleranceCheck(checkID, measured, mapDistance, ok, accept); })) {
            args[3] = Variant(ok);
            args[4] = Variant(accept);
        }
    } else if (is("Query", 2)) {
        std::string queryInfo = vb::CStr(args[0]);
        std::int32_t queryResult = vb::CLng(args[1]);
        if (relay([&] { tvxView_Query(queryInfo, queryResult); })) args[1] = Variant(queryResult);
    } else if (is("GetRecordset", 2)) {
        // The handler works on a copy of the second argument, so when it breaks off the control
        // finds its own argument unchanged.
        const Variant tableRef = args[0];
        Variant recSet = args[1];
        if (relay([&] { tvxView_GetRecordset(tableRef, recSet); })) args[1] = recSet;
    } else if (is("OperationStart", 1) || is("OperationEnd", 1)) {
        // The engine's bracket round an operation: nothing for the window to do.
    } else if (is("DropFile", 1)) {
        std::string fileName = vb::CStr(args[0]);
        relay([&] { tvxView_DropFile(fileName); });
    } else if (is("MouseDown", 4) || is("MouseMove", 4) || is("MouseUp", 4)) {
        std::int16_t button = vb::CInt(args[0]), shift = vb::CInt(args[1]);
        float x = vb::CSng(args[2]), y = vb::CSng(args[3]);
        const bool down = vb::StrComp(name, "MouseDown", vb::CompareMethod::Text) == 0;
        const bool up = vb::StrComp(name, "MouseUp", vb::CompareMethod::Text) == 0;
        relay([&] {
            if (down)
                tvxView_MouseDown(button, shift, x, y);
            else if (up)
                tvxView_MouseUp(button, shift, x, y);
            else
                tvxView_MouseMove(button, shift, x, y);
        });
    } else if (is("Zoomed", 2)) {
        const double oldZoom = vb::CDbl(args[0]), newZoom = vb::CDbl(args[1]);
        relay([&] { tvxView_Zoomed(oldZoom, newZoom); });
    } else if (is("KeyDown", 2)) {
        std::int16_t keyCode = vb::CInt(args[0]), shift = vb::CInt(args[1]);
        relay([&] { tvxView_KeyDown(keyCode, shift); });
    } else if (is("Gesture", 3)) {
        std::int16_t code = vb::CInt(args[0]), x = vb::CInt(args[1]), y = vb::CInt(args[2]);
        relay([&] { tvxView_Gesture(code, x, y); });
    } else if (is("Scribble", 1)) {
        std::int32_t ink = vb::CLng(args[0]);
        relay([&] { tvxView_Scribble(ink); });
    } else if (is("Progress", 1)) {
        std::int16_t percent = vb::CInt(args[0]);
        relay([&] { tvxView_Progress(percent); });
    }
}

// ---- the engine's edits of features ----

namespace {

// The feature's enquiry window or its instrument extension is told of the change.
void TellFeatureChanged(const com::Late& feature) {
    // An event whose object number was 0 ends up here as an empty object, and there is then nobody
    // to tell. The numbers of the area and the feature are read from the object itself, as the
    // events carry only its reference.
    if (!feature) return;
    std::int32_t areaID = 0, featureID = 0;
    ENGINECALL::IdsOf(feature, areaID, featureID);
    TREVAST_MODULE::NotifyFeatureChanged(feature, areaID, featureID);
}

}  // namespace

// The order is the same in the point handlers below: first the windows that show the feature are
// told, then the hook runs, and the calculator is refreshed last so that it shows the area after
// anything the hook has changed.
void frmTrevast::tvxView_FeaturePointsAdded(std::int32_t& lpFeature, std::int32_t& firstIndex, std::int32_t& count) {
    const com::Late feature = EventObject(lpFeature);
    TellFeatureChanged(feature);
    HOOKS_MODULE::HookFeaturePointsAdded(feature, firstIndex, count);
    TREVAST_MODULE::RefreshCalcArea();
}

// Deleted points update the row as added ones do.
void frmTrevast::tvxView_FeaturePointsDeleted(std::int32_t& lpFeature, std::int32_t& firstIndex,
                                              std::int32_t& count) {
    tvxView_FeaturePointsAdded(lpFeature, firstIndex, count);
}

// Moved points have a hook of their own but otherwise follow the same steps as added ones, since
// moving a point can change the area as well.
void frmTrevast::tvxView_FeaturePointsMoved(std::int32_t& lpFeature, std::int32_t& firstIndex, std::int32_t& count) {
    const com::Late feature = EventObject(lpFeature);
    TellFeatureChanged(feature);
    HOOKS_MODULE::HookFeaturePointsMoved(feature, firstIndex, count);
    TREVAST_MODULE::RefreshCalcArea();
}

// A cycle or a reversal keeps the feature's area: the calculator is not refreshed.
void frmTrevast::tvxView_FeaturePointsCycled(std::int32_t& lpFeature, std::int32_t& shift) {
    const com::Late feature = EventObject(lpFeature);
    TellFeatureChanged(feature);
    HOOKS_MODULE::HookFeaturePointsCycled(feature, shift);
}

void frmTrevast::tvxView_FeaturePointsReversed(std::int32_t& lpFeature) {
    const com::Late feature = EventObject(lpFeature);
    TellFeatureChanged(feature);
    HOOKS_MODULE::HookFeaturePointsReversed(feature);
}

// Handles points taken over from another feature. That feature is resolved too and handed to the
// hook, while the windows are told only about the one that grew.
void frmTrevast::tvxView_FeaturePointsAddedFrom(std::int32_t& lpFeature, std::int32_t& index, std::int32_t& count,
                                                std::int32_t& lpParent, std::int32_t&) {
    const com::Late feature = EventObject(lpFeature);
    const com::Late parent = EventObject(lpParent);
    TellFeatureChanged(feature);
    HOOKS_MODULE::HookFeaturePointsAddedFrom(feature, index, count, parent);
    TREVAST_MODULE::RefreshCalcArea();
}

// Opening or closing an outline changes whether there is an area to measure, so the calculator is
// refreshed although no point has moved.
void frmTrevast::tvxView_FeatureClosedFlagChanged(std::int32_t& lpFeature, bool& closed) {
    const com::Late feature = EventObject(lpFeature);
    TellFeatureChanged(feature);
    HOOKS_MODULE::HookFeatureClosedFlagChanged(feature, closed);
    TREVAST_MODULE::RefreshCalcArea();
}

void frmTrevast::tvxView_PolygonBooleanOperation(std::int32_t& lpFeature, std::int32_t&, std::int32_t&) {
    TellFeatureChanged(EventObject(lpFeature));
    HOOKS_MODULE::HookPolygonBooleanOperation();
    TREVAST_MODULE::RefreshCalcArea();
}

// Explains to the user why the engine refused an edit. The read-only state is tested before the
// code, so in a read-only document its message is shown whatever code the engine sent. The ^n in
// the texts marks a line break.
void frmTrevast::tvxView_ProtectionViolation(std::int32_t& code, std::int32_t& lpFeature) {
    namespace m = TREVAST_MODULE;
    constexpr std::int16_t kExclamation = 48;
    std::string message;
    if (m::DocumentReadOnly) {
        message = STDFMT_MODULE::StdFmtMsg(
            "The document is currently read only. Clear^nthe Read-Only item on the File menu to allow^nchanges to be "
            "made.");
    } else if (code == kLockedFeature) {
        message = STDFMT_MODULE::StdFmtMsg("This feature is currently locked and^ncannot be modified");
    } else if (code == kOutsideWritable || code == kNoWritableArea) {
        // A new feature is not in an area yet.
        const com::Late feature = EventObject(lpFeature);
        // A feature that cannot be resolved counts as an existing one, so it gets the second text.
        const bool isNew = feature && vb::CLng(feature.get("AreaID")) == IMPORT_MODULE::NoArea;
        message = STDFMT_MODULE::StdFmtMsg(
            isNew ? "New features must lie fully within the^nloaded write permission area, and be at^nleast 2m from "
                    "the write permission edge."
                  : "Feature cannot be modified since it lies^noutside the loaded write permission area^nor is within "
                    "2m of the edge.");
    } else {
        message = "Error: Unrecognised pv code (" + vb::Hex(Variant(code)) + ")";
    }
    m::MsgBoxSub(message, kExclamation);
}

void frmTrevast::tvxView_Validation(std::int32_t& operation, std::int32_t& lpFeatureList) {
    operation = HOOKS_MODULE::HookValidation(operation, EventObject(lpFeatureList));
}

// Asks the hook whether a measured distance is within tolerance and the user only when it is not.
// ok stays false even if the user accepts; the consent goes back separately in accept.
// ToleranceAccepted is read straight after the call, so ShowTolerance must have its answer by the
// time it returns.
void frmTrevast::tvxView_ToleranceCheck(std::int32_t& checkID, double& measured, double& mapDistance, bool& ok,
                                        bool& accept) {
    accept = false;
    ok = HOOKS_MODULE::HookToleranceCheck(checkID, measured, mapDistance);
    if (ok) return;
    TREVAST_MODULE::ShowTolerance(checkID, measured, mapDistance);
    accept = TREVAST_MODULE::ToleranceAccepted;
}

namespace {

// The engine's error dialog: one button per letter, all as wide as the first, centred in
// one row 8 pixels apart.
constexpr const char* kQueryLetters = "IDX";

// The button text for an answer letter, with & marking the access key. An unknown letter gives
// null, and the caller then leaves the button's caption as it is.
const char* QueryCaptionOf(const std::string& letter) {
    if (letter == "I") return "&Ignore";
    if (letter == "C") return "&Cancel";
    if (letter == "X") return "E&xit";
    // The middle button answers "D"; it shows what the standard dialog shows for it.
    if (letter == "D") return "&Debug";
    return nullptr;
}

// A field that is Null reads as empty text, so a gap in the engine's report does not turn into an
// error while an error is being reported.
std::string QueryText(const Variant& value) { return value.vt == com::VT_NULL ? std::string() : vb::CStr(value); }

}  // namespace

// Answers the engine's questions and error reports. The text starts with a type: "CoreError" is
// followed by file, line, level and message, "CoreQuery" by a question. The results are the VB
// message box values, 5 for ignore and 2 for cancel. A type that is neither leaves queryResult as
// it came in.
void frmTrevast::tvxView_Query(std::string& queryInfo, std::int32_t& queryResult) {
    namespace m = TREVAST_MODULE;
    // The dialogs below let other events in, and one of them may raise another query. That nested
    // one returns at once with its result unchanged; the destructor of Clear opens the way again
    // on each way out.
    if (QueryAnswering) return;
    QueryAnswering = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{QueryAnswering};
    frmStdErr& dialog = platform::forms::ThisModule().instance<frmStdErr>();
    // An instance still loaded is dropped first, because the buttons with index 1 and 2 are
    // created anew below and must not exist already.
    if (dialog.loaded()) dialog.Unload();
    std::string rest = queryInfo, name;
    Variant value;
    std::int16_t number = 0;
    // Each call takes the next field off the front of rest, so the calls have to stand in the
    // order of the fields, and a field that is not needed would still have to be read to reach the
    // one after it.
    const auto next = [&] {
        FEATURES_MODULE::ParseFieldToken(rest, name, value, number, ";");
        return QueryText(value);
    };
    const std::string type = next();
    if (type == "CoreError") {
        const std::string file = next();
        const std::string line = next();
        // A level that is no number reads as a report of level 0, never as an error.
        const double levelRead = vb::Val(next());
        // The level is cut to a whole number and held within 16 bits before the cast, which is
        // undefined for a value out of range: 2.9 becomes 2 and 1000000 becomes 32767.
        const std::int16_t level = static_cast<std::int16_t>(std::clamp(std::trunc(levelRead), -32768.0, 32767.0));
        const std::string message = next();
        // The level chooses how loud the report is. 0 goes at most to the status row, 1 is a
        // message box with nothing to decide, and anything else, a negative level included, brings
        // up the dialog with its choices.
        if (level == 0) {
            const std::string upper = vb::UCase(message);
            // A message that starts with one of these words, in upper or lower case, also drives
            // the paging picture. A word further on in the text does not count.
            if (upper.rfind("PAGING", 0) == 0 || upper.rfind("FREEING", 0) == 0) ShowPagingActivity(message);
            std::int32_t debug = 0;
            if (m::MapDocument)
                ENGINECALL::Engine([&] {
                    debug = vb::CLng(com::Late(m::MapDocument).call("OrbelDebug", {Variant(std::int32_t{1}), Variant(std::int32_t{0})}));
                });
            // Level 0 messages are shown only when the engine answers 1 to the debug call or the
            // text holds a colon. Without an open document debug stays 0 and the colon alone
            // decides. The main window shows the text, or this window while no main one is
            // registered.
            if (debug == 1 || message.find(':') != std::string::npos)
                m::StatusMsg(m::CurrentMainForm ? m::CurrentMainForm : this, "Msg", message, false);
            queryResult = 5;
        } else if (level == 1) {
            m::MsgBoxSub(message, 48);
            queryResult = 5;
        } else {
            dialog.lblDescription().setCaption(message);
            dialog.lblModule().setCaption(file);
            dialog.lblRoutine().setCaption("Line " + line);
            // Fits the dialog to the length of the message: the frame's share (Height less
            // ScaleHeight) plus the lower edge of the text plus the button panel. With a Height of
            // 3000, a ScaleHeight of 2600, the text at 200 and 900 high and a panel of 600 the new
            // height is 400 + 1100 + 600 = 2100. It has to follow setCaption, as the caption may
            // change the label's height.
            dialog.setHeight(dialog.Height() - dialog.ScaleHeight() + dialog.lblDescription().Top() +
                             dialog.lblDescription().Height() + dialog.pnlBottomStuff().Height());
            auto& cmd = dialog.cmd();
            const double width = cmd(0).Width();
            const double gap = 8 * platform::forms::kTwipsPerPixel;
            // Centres three buttons and the two gaps between them. In a client width of 6000 with
            // buttons of 1200 and gaps of 120 the row starts at (6000 - 3600 - 240) / 2 = 1080,
            // and the next buttons stand at 2400 and 3720. The 3 and the 2 belong to the three
            // letters of kQueryLetters and have to change with them.
            double left = std::trunc((dialog.ScaleWidth() - 3 * width - 2 * gap) / 2);
            std::int16_t index = 0;
            for (const char ch : std::string_view(kQueryLetters)) {
                const std::string letter(1, ch);
                platform::forms::CommandButton* button = &cmd(0);
                // The first button is on the form already; the others are loaded as further
                // elements of the control array. A control loaded that way starts hidden, so it
                // has to be made visible.
                if (index > 0) {
                    button = &cmd.Load(index);
                    button->setVisible(true);
                }
                button->setWidth(width);
                button->setLeft(left);
                // The tag carries the letter that the button stands for, independent of the
                // translated caption.
                button->setTag(letter);
                if (const char* caption = QueryCaptionOf(letter))
                    button->setCaption(STDFMT_MODULE::StdFmtMsg(caption));
                left += width + gap;
                ++index;
            }
            TOPMOST_MODULE::ShowTopmostModal(dialog);
            // The choice is copied before the dialog is unloaded below. If it is none of the known
            // letters, queryResult keeps the value the engine passed in.
            const std::string choice = dialog.Choice;
            if (choice == "I") {
                queryResult = 5;
            } else if (choice == "C" || choice == "D") {
                queryResult = 2;
            } else if (choice == "X") {
                queryResult = 2;
                // Confirmed by the dialog: the program ends without saving.
                m::EndProgram();
            }
            if (dialog.loaded()) {
                TOPMOST_MODULE::HideTopmost(dialog);
                dialog.Unload();
            }
        }
    } else if (type == "CoreQuery") {
        const std::string question = next();
        // 36 is 4 (Yes and No) plus 32 (question icon), so the engine gets 6 for yes or 7 for no.
        queryResult = m::MsgBoxFn(question, 36);
    }
}

// Gives the engine a read-only recordset on a table, named either by an area's number or by a
// text. On each early return recSet is left untouched, which tells the engine that there is none.
// A name without the "STD::" prefix is taken as the table's own name.
void frmTrevast::tvxView_GetRecordset(const Variant& tableRef, Variant& recSet) {
    std::string table;
    // The by-reference flag is masked out so that a value and a reference to a value of the same
    // type are treated alike.
    const com::VARTYPE vt = static_cast<com::VARTYPE>(tableRef.vt & ~com::VT_BYREF);
    if (vt == com::VT_I4) {
        table = AREAS_MODULE::AreaTableName(vb::CLng(tableRef));
    } else if (vt == com::VT_BSTR) {
        table = vb::CStr(tableRef);
    } else {
        return;
    }
    // The standard tables by their own names; any other standard name has none.
    constexpr std::string_view standard = "STD::", area = "STD::Area:";
    if (table.rfind(standard, 0) == 0) {
        if (table == "STD::Layers") {
            table = "Layers";
        } else if (table.rfind(area, 0) == 0 && table.size() > area.size() && table.size() - area.size() <= 10 &&
                   table.find_first_not_of("0123456789", area.size()) == std::string::npos) {
            // The test above lets through one to ten digits and nothing else, so stoll can neither
            // fail nor overflow. Ten digits can still exceed 32 bits: "STD::Area:12" gives area
            // 12, while "STD::Area:3000000000" is refused.
            const long long id = std::stoll(table.substr(area.size()));
            if (id > 0x7FFFFFFF) return;
            table = AREAS_MODULE::AreaTableName(static_cast<std::int32_t>(id));
        } else {
            return;
        }
    }
    if (!DBMGR_MODULE::TrevastDB) return;
    namespace dao = platform::dao;
    std::unique_ptr<dao::Recordset> recordset;
    try {
        recordset = DBMGR_MODULE::TrevastDB->open_recordset(table, dao::Database::Kind::Table,
                                                            dao::Database::ReadOnlyOption);
    } catch (const vb::VbError&) {
        // A table that is not there is the asker's failure to report: it gets none.
        return;
    }
    // detach hands over the only reference to the new object and adopt takes it without adding
    // one, so the recordset lives exactly as long as the variants that hold it.
    recSet = Variant::adopt(dao::RecordsetObject::make(std::move(recordset)).detach());
}

// Turns the number an event carries into the engine's object. 0 stands for no object, and without
// a view there is nothing to translate it, so both give an empty result that the handlers have to
// expect.
com::Late frmTrevast::EventObject(std::int32_t lp) {
    if (lp == 0) return {};
    const com::Late view = View();
    if (!view) return {};
    return ENGINECALL::ObjectOf(view.call("LongToObject", {Variant(lp)}));
}

namespace {

// Whether the dimension is one of the laser's bilateration pair. The laser extension adds its
// row when first used: before that the table is empty, and no dimension is the laser's.
bool LaserBilateration(std::int32_t areaID, std::int32_t featureID) {
    try {
        return TREVAST_MODULE::FindLaserBilat(areaID, featureID);
    } catch (const vb::VbError& e) {
        // Only the error for an empty table is read as "not the laser's". Any other database error
        // goes on to the caller and is not mistaken for an answer.
        if (e.number() != platform::dao::err::NoCurrentRecord) throw;
        return false;
    }
}

}  // namespace

// Looks only among the forms that are loaded and returns null when the named one is not, so a
// closed window is not opened merely to be told of a change.
forms::Form* frmTrevast::LoadedForm(std::string_view formName) {
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i)
        if (loaded.Item(i).Name() == formName) return &loaded.Item(i);
    return nullptr;
}

void frmTrevast::tvxView_UpdateFeature(std::int32_t& updateInfo, std::int32_t& lpFeature, std::int32_t& lpParent,
                                       std::int32_t& pointIndex) {
    namespace m = TREVAST_MODULE;
    // An unloading area's features go with its tables and rows as a whole.
    if (m::AreaUnloading) return;
    // Keeps the database and the open windows in step with a feature's life. The engine sends one
    // event with a code for what happened; the switch below gives each code its own mix of row
    // changes, hooks and notices.
    const com::Late feature = EventObject(lpFeature);
    if (!feature) return;
    const com::Late parent = EventObject(lpParent);
    // Annotation features are left out entirely, before any code is looked at.
    if (vb::CLng(feature.get("ClassID")) == FEATURES_MODULE::ClassAnnotation) return;
    // State 2 is set by tvxView_NewUndo while a step is being undone. During that time only the
    // three codes ending in ByUndo are expected. Any other is reported (4144 is 4096, system
    // modal, plus 48, exclamation) and then handled as usual.
    if (UNDO_MODULE::GetUndoState() == 2 && updateInfo != kFeatureCreatedByUndo &&
        updateInfo != kFeatureFreePendingByUndo && updateInfo != kFeatureChangedByUndo)
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Invalid notification during undo! ^1",
                                              {Variant::from_utf8(vb::Str(Variant(updateInfo)))}),
                     4144);
    const auto ids = [&](std::int32_t& areaID, std::int32_t& featureID) {
        areaID = vb::CLng(feature.get("AreaID"));
        featureID = vb::CLng(feature.get("ID"));
    };
    std::int32_t areaID = 0, featureID = 0;
    switch (updateInfo) {
        // The feature is added to the database before the hook hears of it, so the hook can rely
        // on its row.
        case kFeatureCreated:
            m::AddFeatureToDB(feature, parent);
            HOOKS_MODULE::HookFeatureStateChanged(feature, parent);
            break;
        case kFeatureFreePending: {
            // The numbers are read while the feature still exists; its records are then removed
            // under them.
            ids(areaID, featureID);
            FEATURES_MODULE::DestroyFeatureRecords(feature, areaID, featureID);
            forms::Form* dimension = LoadedForm("frmDimension");
            if (dimension && vb::CBool(feature.call("IsKindOf", {Variant(kDimensionClassID)}))) {
                // The dimension window takes the feature from TargetDimension when the word
                // arrives in its Signal box. It is set just before and cleared just after, so the
                // window has to take what it needs during the write, and no reference to a feature
                // about to be freed stays behind.
                TREVAST_MODULE::TargetDimension = feature;
                dimension->Signal().setText("FreePending");
                TREVAST_MODULE::TargetDimension = {};
            }
            break;
        }
        // One point was moved, so the hook gets the index with a count of 1. The row is brought up
        // to date first here and in the next two cases.
        case kFeaturePointMoved:
            OnFeatureChanged(feature);
            HOOKS_MODULE::HookFeaturePointsMoved(feature, pointIndex, 1);
            break;
        case kFeatureChanged:
            OnFeatureChanged(feature);
            ids(areaID, featureID);
            HOOKS_MODULE::HookFeatureTransformed(areaID, feature, updateInfo, pointIndex);
            break;
        case kFeatureMoved:
            OnFeatureChanged(feature);
            ids(areaID, featureID);
            HOOKS_MODULE::HookFeatureExtentChanged(areaID, feature);
            break;
        case kFeatureCrossEdge:
            // A piece of a line cut at an area's edge: no text row to rewrite.
            ids(areaID, featureID);
            HOOKS_MODULE::HookFeatureTransformed(areaID, feature, updateInfo, pointIndex);
            break;
        // Undoing a creation removes the feature again. Its rows are not destroyed here, unlike in
        // the ordinary case above; only the windows that show it are told.
        case kFeatureFreePendingByUndo:
            ids(areaID, featureID);
            m::NotifyFeatureDeleted(feature, areaID, featureID);
            break;
        case kFeatureChangedByUndo:
            OnFeatureChanged(feature);
            HOOKS_MODULE::HookFeaturePropertyChanged(feature);
            m::RefreshCalcArea();
            break;
        case kDimensionChanged: {
            // Set before the test so that it is ready for the signal, and cleared afterwards
            // whether or not the dimension window was there to take it.
            TREVAST_MODULE::TargetDimension = feature;
            ids(areaID, featureID);
            // The laser's own bilateration dimensions are the laser's business.
            if (!LaserBilateration(areaID, featureID))
                if (forms::Form* dimension = LoadedForm("frmDimension")) dimension->Signal().setText("Refresh");
            TREVAST_MODULE::TargetDimension = {};
            break;
        }
        default:
            // Created (By Undo) and the rest: the rows are the journal's.
            break;
    }
}

// Maps the engine's three undo codes to the states 0 (ended), 1 (begun) and 2 (started) and passes
// them on with the undo manager. Other codes are dropped without touching the state.
void frmTrevast::tvxView_NewUndo(std::int32_t& code, std::int32_t& lpUndoManager) {
    std::int16_t state = 0;
    switch (code) {
        case kUndoEnded: state = 0; break;
        case kUndoBegun: state = 1; break;
        case kUndoStarted: state = 2; break;
        default: return;
    }
    const com::Late manager = EventObject(lpUndoManager);
    com::Ptr<com::IDispatch> held = manager ? com::Ptr<com::IDispatch>::retain_raw(manager.object())
                                            : com::Ptr<com::IDispatch>();
    UNDO_MODULE::HookNewUndo(state, held);
    // The menu texts and the auto-save are brought up to date only at the end, when the step is
    // complete, and after the hook, which may still settle what the step is called.
    if (code == kUndoEnded) {
        RefreshUndoItems();
        AUTOSAVE_MODULE::InitAutoSave(false, false);
    }
}

void frmTrevast::tvxView_Undo(std::int32_t& tag, std::string& undoInfo) {
    UNDO_MODULE::DoUndoAction(View(), tag, undoInfo);
}

// By the time this event arrives the feature already carries its new numbers; the old ones come as
// arguments. The rows are found under the old pair and moved to the new one.
void frmTrevast::tvxView_RenumberFeature(std::int32_t& lpFeature, std::int32_t& oldAreaID,
                                         std::int32_t& oldFeatureID) {
    const com::Late feature = EventObject(lpFeature);
    if (!feature) return;
    std::int32_t newAreaID = vb::CLng(feature.get("AreaID"));
    std::int32_t newFeatureID = vb::CLng(feature.get("ID"));
    DBMGR_MODULE::RenumberFeature(oldAreaID, oldFeatureID, newAreaID, newFeatureID);
}

namespace {

// The step an undo manager would undo: an engine step's own text, the program's by its tag.
std::string UndoStepText(const com::Late& manager) {
    if (!manager) return {};
    std::int32_t tag = vb::CLng(manager.get("Tag"));
    return tag >= 0 ? vb::CStr(manager.get("Text")) : UNDO_MODULE::UndoTagToText(tag);
}

}  // namespace

// There are two undo managers, the document's for edits and the view's for changes of the view,
// each with its own menu entry. The entry is disabled when its manager has no step.
void frmTrevast::RefreshUndoItems() {
    namespace m = TREVAST_MODULE;
    std::string text, viewText;
    const com::Late view = View();
    ENGINECALL::Engine([&] {
        if (m::MapDocument) text = UndoStepText(com::Late(com::Late(m::MapDocument).get("Undo")));
        if (view) viewText = UndoStepText(com::Late(view.get("Undo")));
    });
    const std::string shown = m::AppTranslator ? m::AppTranslator->Translate(text, 0) : text;
    mnuEditUndo().setCaption(STDFMT_MODULE::StdFmtMsg("Undo ^1", {Variant::from_utf8(shown)}));
    mnuEditUndo().setEnabled(!text.empty());
    if (forms::Menu* viewUndo = mnuViewUndo()) {
        viewUndo->setCaption(STDFMT_MODULE::StdFmtMsg("Undo ^1", {Variant::from_utf8(viewText)}));
        viewUndo->setEnabled(!viewText.empty());
    }
    // The bar has one button for both managers, so it stays enabled while either has a step. This
    // window is named in the call because the library serves the bars of several windows.
    if (m::ObctrlsLibrary) {
        const com::Late library(m::ObctrlsLibrary);
        const Variant window = m::ToolbarWindow(*this);
        const bool any = !text.empty() || !viewText.empty();
        ENGINECALL::Engine(
            [&] { library.call("ObSetButtonEnable", {window, Variant::from_utf8("UNDO"), Variant(any)}); });
    }
}

void frmTrevast::mnuEditUndo_Click() {
    if (!TREVAST_MODULE::MapDocument) return;
    // A read-only document is not undone; undoing a laser position unloads the laser first.
    if (!TREVAST_MODULE::UnloadLaserInterface()) return;
    ENGINECALL::Engine([] {
        const com::Late manager(com::Late(TREVAST_MODULE::MapDocument).get("Undo"));
        if (manager) manager.call("Undo");
    });
}

void frmTrevast::tvxView_UpdateArea(std::int32_t& updateInfo, std::string& areaName, std::int32_t& areaID) {
    namespace m = TREVAST_MODULE;
    constexpr const char* tag = "TREVAST::tvxView_UpdateArea";
    // The engine reports its system area's unload twice: the removal, then under the new
    // area's code the same area once more. That second report is no new area.
    const bool systemAreaUnloaded = updateInfo == kAreaCreated && SystemAreaRemoved && areaID == kSystemAreaID;
    SystemAreaRemoved = updateInfo == kAreaRemoved && areaID == kSystemAreaID;
    switch (updateInfo) {
        case kAreaCreated:
            if (systemAreaUnloaded) break;
            if (AREAS_MODULE::CreateAreaOK(areaName, areaID)) {
                SCREEN_MODULE::OrbelDoEvents();
                AREAS_MODULE::AddAreaRecord(areaName, areaID);
            } else {
                areaID = 0;
            }
            AreaReportOK = areaID > 0;
            // The import that runs learns which area its file made (0: refused).
            IMPORT_MODULE::LoadedArea = areaID;
            break;
        case kAreaRemoved: {
            // The compounds go first, before the area's own tables and rows are deleted.
            COMPOUND_MODULE::DeleteAreaCompounds(areaID);
            // The removal reopens the databases: outside the import's transaction.
            const bool importing = m::ImportRunning;
            if (importing) m::ObCommitTrans(tag);
            // The import expects to be inside a transaction when it goes on. It is therefore begun
            // again both after success and before the error is passed on; otherwise the import's
            // own commit would have none to end.
            try {
                AREAS_MODULE::DeleteAreaRecords(areaID);
            } catch (const vb::VbError&) {
                if (importing) m::ObBeginTrans(tag);
                throw;
            }
            if (importing) m::ObBeginTrans(tag);
            // The hook and the writable region follow the deletion, so both work from a database
            // that no longer has the area.
            HOOKS_MODULE::HookUnloadArea(areaID);
            HOOKS_MODULE::SetWritableRegion();
            IMPORT_MODULE::LoadedArea = IMPORT_MODULE::NoArea;
            break;
        }
        case kAreaOpened:
            AREAS_MODULE::OpenAreaTable(areaID);
            break;
        default:
            break;
    }
}

// ---- the current area ----

forms::Menu& frmTrevast::mnuFileCurrentArea() {
    touch();
    return *mnuFileCurrentArea_;
}

void frmTrevast::mnuFileCurrentArea_Click() {
    // The main window's alone: a floating view's entry does nothing.
    if (this != TREVAST_MODULE::CurrentMainForm) return;
    frmCurrentArea& window = forms::ThisModule().instance<frmCurrentArea>();
    // Load comes first so that the window is filled before it is shown on top.
    window.Load();
    TOPMOST_MODULE::ShowTopmost(window);
}

forms::Menu& frmTrevast::mnuFileUnload() {
    touch();
    return *mnuFileUnload_;
}

void frmTrevast::mnuFileUnload_Click() {
    TREVAST_MODULE::UnloadAreas();
    // The map is drawn again whether or not an area was unloaded.
    Refresh();
}

// ---- the map window's views ----

bool frmTrevast::IsFloatingView() const { return floating_; }

// The numbers passed to SelectColourScheme (100, 3 and 102) are the view's property sets.
// CheckColouringItems compares against the same three, so a change here has to be made there as
// well.
void frmTrevast::createViewControls() {
    mnuView_ = &MenuEntry("mnuView");
    mnuViewFloatingview_ = &MenuEntry("mnuViewFloatingview");
    mnuViewFloatingview_->Click = [this] {
        com::Late view = View();
        TREVAST_MODULE::FloatingViewMenu(view);
    };
    mnuViewAttrib_ = &MenuEntry("mnuViewAttrib");
    mnuViewAttribByLayer_ = &MenuEntry("mnuViewAttribByLayer");
    mnuViewAttribByLayer_->Click = [this] { SelectColourScheme(100); };
    mnuViewAttribDateRange_ = &MenuEntry("mnuViewAttribDateRange");
    mnuViewAttribDateRange_->Click = [this] { SelectColourScheme(3); };
    mnuViewAttribDeletions_ = &MenuEntry("mnuViewAttribDeletions");
    mnuViewAttribDeletions_->Click = [this] { SelectColourScheme(102); };
    mnuViewShowRP_ = &MenuEntry("mnuViewShowRP");
    mnuViewShowRP_->setChecked(TREVAST_MODULE::RotationPointShown);
    // The click asks for the opposite of the state that is current when it happens, not of the one
    // when the menu was built.
    mnuViewShowRP_->Click = [] { TREVAST_MODULE::ToggleTransformationPoint(!TREVAST_MODULE::RotationPointShown); };
    mnuOptions_ = &MenuEntry("mnuOptions");
    mnuTools_ = &MenuEntry("mnuTools");
    mnuTaps_ = &MenuEntry("mnuTaps");
    mnuTrace_ = &MenuEntry("mnuTrace");
    ScalePanel_ = &add<forms::Label>("Scale");
    ScalePanel_->Move(3060, 6630, 2000, 255);
    tvxView_->GotFocus = [this] { tvxView_GotFocus(); };
}

forms::Menu& frmTrevast::mnuView() {
    touch();
    return *mnuView_;
}
forms::Menu& frmTrevast::mnuViewFloatingview() {
    touch();
    return *mnuViewFloatingview_;
}
forms::Menu& frmTrevast::mnuViewShowRP() {
    touch();
    return *mnuViewShowRP_;
}
forms::Menu& frmTrevast::mnuViewAttrib() {
    touch();
    return *mnuViewAttrib_;
}
forms::Menu& frmTrevast::mnuViewAttribByLayer() {
    touch();
    return *mnuViewAttribByLayer_;
}
forms::Menu& frmTrevast::mnuViewAttribDateRange() {
    touch();
    return *mnuViewAttribDateRange_;
}
forms::Menu& frmTrevast::mnuViewAttribDeletions() {
    touch();
    return *mnuViewAttribDeletions_;
}
forms::Menu& frmTrevast::mnuOptions() {
    touch();
    return *mnuOptions_;
}
forms::Menu& frmTrevast::mnuTools() {
    touch();
    return *mnuTools_;
}
forms::Menu& frmTrevast::mnuTaps() {
    touch();
    return *mnuTaps_;
}
forms::Menu& frmTrevast::mnuTrace() {
    touch();
    return *mnuTrace_;
}
forms::Label& frmTrevast::ScalePanel() {
    touch();
    return *ScalePanel_;
}

// Lays out the map, the tool window beside it and the status row. The map gets what is left after
// the toolbars, a status row of 360 twips at the bottom and the tool window's width on the right.
// A resize while controls are still missing or while the window is minimized is ignored.
void frmTrevast::Form_Resize() {
    namespace m = TREVAST_MODULE;
    constexpr double kStatusRow = 360;
    // The paging picture's panel at the row's right end.
    constexpr double kActivityWidth = 420;
    constexpr double kPixel = forms::kTwipsPerPixel;
    if (!tvxView_ || !ScalePanel_) return;
    if (WindowState() == forms::vbMinimized) return;
    // The smallest window there is; a size that cannot be set is passed over.
    vb::resumeNext([&] {
        if (Width() < 200 * kPixel) setWidth(200 * kPixel);
        if (Height() < 150 * kPixel) setHeight(150 * kPixel);
    });
    try {
        const double clientWidth = ScaleWidth(), clientHeight = ScaleHeight();
        // What the bars leave, above the status row.
        double left = 0, top = 0, right = clientWidth, bottom = clientHeight;
        ToolbarFreeArea(left, top, right, bottom);
        // Keeps the map above the status row and its lower edge from rising over its upper one.
        // With a client height of 6000 and bars that leave 5800 the map ends at 5640.
        bottom = std::max(top, std::min(bottom, clientHeight - kStatusRow));
        // The tool window stands beside the main window only; a floating view keeps its full
        // width.
        forms::Form* tool = IsFloatingView() ? nullptr : m::CurrentToolForm;
        if (tool && tool->loaded()) right -= tool->ScaleWidth();
        // The map keeps at least 100 pixels each way. At 15 twips to the pixel that is 1500, so a
        // map of 1200 lacks 300 and the window is widened by that much.
        const double missingWidth = std::max(0.0, 100 * kPixel - (right - left));
        const double missingHeight = std::max(0.0, 100 * kPixel - (bottom - top));
        if (missingWidth == 0 && missingHeight == 0) {
            // The map's border falls outside the client area.
            if (right == clientWidth) right += kPixel;
            if (bottom == clientHeight) bottom += kPixel;
            tvxView_->Move(left, top, right - left, bottom - top);
            if (tool && tool->loaded()) {
                // The tool window is a window of its own, so its place is worked out in screen
                // coordinates: this window's position, plus the frame and title (Height less the
                // client height), plus the map's place inside. The 4 pixels let the borders
                // overlap.
                tool->setTop(Top() + (Height() - clientHeight) + tvxView_->Top() - 4 * kPixel);
                tool->setLeft(Left() + (Width() - clientWidth) + left + tvxView_->Width() - 4 * kPixel);
                tool->setHeight(tvxView_->Height());
            }
            // Form_Paint compares against these to see whether the window has moved since.
            laidOutLeft = Left();
            laidOutTop = Top();
        } else {
            // Grown by what the map lacks; the new size lays the window out again.
            Move(Left(), Top(), Width() + missingWidth, Height() + missingHeight);
            return;
        }
        const double row = clientHeight - kStatusRow;
        ScalePanel_->Move(60, row + 60, 2000, 255);
        // The panels are tested one by one because they are added by different create methods, and
        // a resize may come between them.
        if (SelCountPanel_) SelCountPanel_->Move(2120, row + 60, 1200, 255);
        if (TapCountPanel_) TapCountPanel_->Move(3380, row + 60, 1200, 255);
        if (TapsDistancePanel_) TapsDistancePanel_->Move(4640, row + 60, 1600, 255);
        // The message panel takes what is left between the fixed panels and the paging picture,
        // and no less than 0. A client width of 9480 gives it 9480 - 6300 - 420 = 2760, with the
        // picture at 9060. In a window too narrow for both it shrinks to nothing and the picture
        // stays at 6300.
        if (MsgPanel_) MsgPanel_->Move(6300, row + 60, std::max(0.0, clientWidth - 6300 - kActivityWidth), 255);
        if (ActivityPanel_) ActivityPanel_->Move(std::max(6300.0, clientWidth - kActivityWidth), row + 60, kActivityWidth - 60, 255);
    } catch (const vb::VbError&) {
        // A size that cannot be set, as can happen in a maximized window, is answered by going
        // back to the normal state, which lays the window out anew.
        setWindowState(forms::vbNormal);
    }
}

// Keys that reach the form instead of the map are handled as if typed on the map. The handler gets
// the form's own variable, so it can change the key.
void frmTrevast::Form_KeyPress(std::int16_t& keyAscii) { tvxView_KeyPress(keyAscii); }

void frmTrevast::LoadFloatingView() {
    namespace m = TREVAST_MODULE;
    const com::Late view = View();
    if (m::MapDocument)
        ENGINECALL::Engine([&] {
            // The variant adopts the raw pointer and will release it, so a reference is added for
            // it first. Without this the document would lose a reference with each floating view
            // and go while MapDocument still points to it.
            m::MapDocument->AddRef();
            view.put("Document", Variant::adopt(m::MapDocument.get()));
        });
    // The document is already set in the view, so the interface and the renderers find something
    // to work with.
    InitUserInterface();
    m::RegisterExternalRenderers(view);
    m::EnableGroupButtonsAt(m::StoredPositionX, m::StoredPositionY, true);
    ENGINECALL::Engine([&] { view.put("MinRenderSize", Variant(1.0)); });
}

void frmTrevast::UnloadFloatingView() {
    namespace m = TREVAST_MODULE;
    // The handle is read first, while the window stands. The main window becomes the active view
    // before the extensions are told, so that none of them finds a view that is about to go.
    Variant window(static_cast<std::int32_t>(hWnd()));
    TOPMOST_MODULE::HideTopmost(*this);
    m::ActiveViewForm = m::CurrentMainForm;
    m::SetActiveViewForm(m::CurrentMainForm);
    ShellExtensionManager().Fire("DocSink", "UNLOAD_FORM", &window, 1);
    // Its bars go once the extensions have heard of the unload.
    ReleaseToolbarLibrary();
    // Comes last, as it gives up the program's hold on this window.
    m::ReleaseFloatingView(*this);
}

void frmTrevast::ShowScale() {
    const com::Late view = View();
    if (!view) return;
    const double zoom = vb::CDbl(ENGINECALL::Engine([&] { return view.get("Zoom"); }));
    // The whole part of the scale; one a hair below a whole number (3000 reached as
    // 2999.9999999) is that number.
    ScalePanel().setCaption(STDFMT_MODULE::StdFmtMsg("1:^1", {Variant(std::floor(zoom + 1e-6))}));
}

// Marks the scheme that the view draws with. A property set other than these three leaves all the
// entries unmarked.
void frmTrevast::CheckColouringItems(std::int32_t propertySet) {
    mnuViewAttribByLayer().setChecked(propertySet == 100);
    mnuViewAttribDateRange().setChecked(propertySet == 3);
    mnuViewAttribDeletions().setChecked(propertySet == 102);
}

// Unlike CheckColouringItems this takes the entry itself, so it can mark one that is not among the
// three it clears.
void frmTrevast::CheckColouringItem(forms::Menu& item) {
    for (forms::Menu* each : {&mnuViewAttribByLayer(), &mnuViewAttribDateRange(), &mnuViewAttribDeletions()})
        each->setChecked(false);
    item.setChecked(true);
}

void frmTrevast::SelectColourScheme(std::int32_t propertySet) {
    CheckColouringItems(propertySet);
    const com::Late view = View();
    if (view) ENGINECALL::Engine([&] { view.put("PropertySet", Variant(propertySet)); });
}

// Brings the menus that depend on the selection and the taps up to date. Without a document there
// are no taps, and the entries under the Taps menu are disabled.
void frmTrevast::EnableSelectionMenus() {
    SignalToolsMenu();
    // The Taps items only: the bars' buttons follow the taps' own words.
    std::int32_t taps = 0;
    if (TREVAST_MODULE::MapDocument)
        taps = vb::CLng(ENGINECALL::Engine([] { return com::Late(TREVAST_MODULE::MapDocument).get("TapCount"); }));
    SCREEN_MODULE::EnableMenuByCaption(*this, "Ta&ps", taps > 0);
}

void frmTrevast::FocusMap() {
    // The control's own window takes the keys, not its site: the site's focus would be
    // handed on to nobody.
    const auto control = static_cast<platform::win::HWND>(tvxView().controlWindow());
    // SetFocus is tried only while the form and the control are visible, since a hidden window
    // cannot take the focus.
    if (Visible() && tvxView_->Visible() && control) platform::win::SetFocus(control);
    // The result is checked and not assumed: when the map does not have the focus, VB's error 5 is
    // raised, as a form's own SetFocus would do. Callers have to expect it, for instance while the
    // window is hidden.
    if (!control || platform::win::GetFocus() != control)
        vb::Err().Raise(5, "frmTrevast", "Invalid procedure call or argument");
}

// ---- read-only mode ----

forms::Menu& frmTrevast::mnuFileReadonly() {
    touch();
    return *mnuFileReadonly_;
}

// Switches the user's own reason over and leaves any other reason alone, so the document can stay
// read-only after it is cleared. -1 is VB's True and 0 its False.
void frmTrevast::mnuFileReadonly_Click() {
    namespace m = TREVAST_MODULE;
    if (this != m::CurrentMainForm) return;
    const bool chosen = (m::ReadOnlyReasons() & m::ReadOnlyReasonConfig) != 0;
    m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, chosen ? 0 : -1);
}

// ---- sheets that grow with their features ----

void frmTrevast::tvxView_AssignFeature(std::int32_t& lpAreasList, std::int32_t& lpFeature, std::int32_t& lpParent) {
    namespace m = TREVAST_MODULE;
    const com::Late feature = EventObject(lpFeature);
    if (!feature) return;
    // An import's features go where the engine puts them, as they always have.
    if (m::ImportRunning || m::DemandLoadRunning) return;
    // Lets the hook decide which area a feature goes to. The list of areas and the parent are
    // resolved only here, after the cases that are left to the engine, and the parent may be
    // empty.
    HOOKS_MODULE::HookAssignFeature(EventObject(lpAreasList), feature, EventObject(lpParent));
}

void frmTrevast::tvxView_FeatureTransformed(std::int32_t& lpFeature) {
    const com::Late feature = EventObject(lpFeature);
    if (!feature) return;
    // The row is rewritten before the hook runs. The two zeros stand where tvxView_UpdateFeature
    // passes the change code and the point index, neither of which this event has.
    OnFeatureChanged(feature);
    std::int32_t areaID = vb::CLng(feature.get("AreaID"));
    HOOKS_MODULE::HookFeatureTransformed(areaID, feature, 0, 0);
}

// ---- the taps and the selection ----

void frmTrevast::createStatusCountPanels() {
    SelCountPanel_ = &add<forms::Label>("SelCount");
    SelCountPanel_->Move(5120, 6630, 1200, 255);
    TapCountPanel_ = &add<forms::Label>("TapCount");
    TapCountPanel_->Move(6380, 6630, 1200, 255);
    TapsDistancePanel_ = &add<forms::Label>("TapsDistance");
    TapsDistancePanel_->Move(7640, 6630, 1600, 255);
}

forms::Label& frmTrevast::TapsDistancePanel() {
    touch();
    return *TapsDistancePanel_;
}

forms::Label& frmTrevast::SelCountPanel() {
    touch();
    return *SelCountPanel_;
}

forms::Label& frmTrevast::TapCountPanel() {
    touch();
    return *TapCountPanel_;
}

// ---- the import and demand loading ----

void frmTrevast::createImportControls() {
    mnuFileImport_ = &MenuEntry("mnuFileImport");
    mnuFileImport_->Click = [this] { mnuFileImport_Click(); };
    mnuFileBatchImport_ = &MenuEntry("mnuFileBatchImport");
    mnuFileBatchImport_->Click = [this] { mnuFileBatchImport_Click(); };
    mnuFileDemandLoadSetup_ = &MenuEntry("mnuFileDemandLoadSetup");
    mnuFileDemandLoadSetup_->Click = [this] { mnuFileDemandLoadSetup_Click(); };
    // The DLD menu is a hidden pop-up, disabled when the window is made.
    mnuDLD_ = &MenuEntry("mnuDLD");
    mnuDLDLoadFiles_ = &MenuEntry("mnuDLDLoadFiles");
    mnuDLDLoadFiles_->Click = [this] { mnuDLDLoadFiles_Click(); };
    com_ = &add<forms::CommonDialog>("com");
}

forms::Menu& frmTrevast::mnuFileImport() {
    touch();
    return *mnuFileImport_;
}

forms::Menu& frmTrevast::mnuFileBatchImport() {
    touch();
    return *mnuFileBatchImport_;
}

forms::Menu& frmTrevast::mnuFileDemandLoadSetup() {
    touch();
    return *mnuFileDemandLoadSetup_;
}

forms::Menu& frmTrevast::mnuDLD() {
    touch();
    return *mnuDLD_;
}

forms::Menu& frmTrevast::mnuDLDLoadFiles() {
    touch();
    return *mnuDLDLoadFiles_;
}

forms::CommonDialog& frmTrevast::com() {
    touch();
    return *com_;
}

// A running GPS is told to stop before the file is chosen, so that it does not go on while
// features are being added.
void frmTrevast::mnuFileImport_Click() {
    if (TREVAST_MODULE::GPSEnabled) TREVAST_MODULE::GPSMessage("DISABLEGPS");
    std::int32_t result = 0;
    FileImport(result);
}

void frmTrevast::mnuFileBatchImport_Click() { TREVAST_MODULE::ImportAvailableRequests(View()); }

// ---- the export ----

void frmTrevast::createExportControls() {
    mnuFileExport_ = &MenuEntry("mnuFileExport");
    // The flag tells whether the user chose a file; this command has no use for it but FileExport
    // needs somewhere to put it.
    mnuFileExport_->Click = [this] {
        bool chosen = false;
        FileExport(true, chosen);
    };
}

forms::Menu& frmTrevast::mnuFileExport() {
    touch();
    return *mnuFileExport_;
}

void frmTrevast::createZoomToAreasControls() {
    mnuViewZoomToAreas_ = &MenuEntry("mnuViewZoomToAreas");
    mnuViewZoomToAreas_->Click = [] { TOPMOST_MODULE::ShowTopmost(forms::ThisModule().instance<frmZoomToAreas>()); };
}

forms::Menu& frmTrevast::mnuViewZoomToAreas() {
    touch();
    return *mnuViewZoomToAreas_;
}

// ---- the points of interest ----

void frmTrevast::createPOIControls() {
    mnuViewPOI_ = &MenuEntry("mnuViewPOI");
    mnuViewPOI_->Click = [this] { mnuViewPOI_Click(); };
}

forms::Menu& frmTrevast::mnuViewPOI() {
    touch();
    return *mnuViewPOI_;
}

// The entry does nothing when the layer that the points are kept on is not active.
void frmTrevast::mnuViewPOI_Click() {
    if (!TREVAST_MODULE::HookLayerIsActive(std::string_view("POI"))) return;
    frmPtsOfInterest& window = forms::ThisModule().instance<frmPtsOfInterest>();
    window.Load();
    TOPMOST_MODULE::ShowTopmost(window);
}

// ---- the customer edition ----

void frmTrevast::createEditionControls() {
    // The Scale pop-up and its list are in the menu tree.
    mnuScales_ = &MenuEntry("mnuScales");
}

forms::Menu& frmTrevast::mnuScales() {
    touch();
    return *mnuScales_;
}

// Returns one element of the menu's control array. Only element 0 is there from the start; the
// others exist once AddScaleListItem has loaded them, so the index has to be below ScaleListCount
// or 0.
forms::Menu& frmTrevast::mnuScaleList(std::int16_t index) {
    touch();
    return (*mnuScaleList_)(index);
}

// Sets where the map starts from the "Tesmar Startup" settings. The start position is stored for
// each document, because Form_Activate and the floating views read it; the rest is done for an
// edition only.
void frmTrevast::LoadEditionStart() {
    namespace m = TREVAST_MODULE;
    // The start values keep their defaults ("Map", 0, 0, 0); the edition's start itself is
    // taken only when the settings name its start source, so that a standard document starts
    // whole and with every source shown.
    const bool edition = !INIFILE_MODULE::GetINIFileString("Tesmar Startup", "Layer", "").empty();
    const std::string group = INIFILE_MODULE::GetINIFileString("Tesmar Startup", "Layer", "Map");
    // Numbers as Val reads them (no number reads 0); one it refuses counts as none, so that a
    // setting never stops the start.
    const auto number = [](const char* key, const char* defaultValue) -> std::optional<double> {
        const std::string text = vb::Trim(INIFILE_MODULE::GetINIFileString("Tesmar Startup", key, defaultValue));
        if (text.empty()) return std::nullopt;
        try {
            // Val may raise an error or give a number that is not finite. Both count as no number,
            // and the caller then uses 0 for a position or skips the zoom.
            const double value = vb::Val(text);
            if (std::isfinite(value)) return value;
        } catch (const vb::VbError&) {
        }
        return std::nullopt;
    };
    m::StoredPositionX = number("X", "0").value_or(0);
    m::StoredPositionY = number("Y", "0").value_or(0);
    if (!edition) return;
    // The group is shown in the active view: the main window is that view from its start.
    if (!m::ActiveViewForm) m::SetActiveViewForm(this);
    // The group is recorded before it is shown, so that code called from there finds the new one.
    m::CurrentDatasourceGroup = group;
    m::ShowDatasourceGroup(group, false);
    const com::Late view = View();
    // The scale is held within the zoom limits: a Level of 0 shows the nearest scale allowed.
    if (const auto level = number("Level", "0"); level && view)
        m::ZoomViewTo(view, static_cast<float>(*level), m::StoredPositionX, m::StoredPositionY);
    // The mark and the buttons follow the zoom, and the scale list is rebuilt once the group is in
    // place.
    m::PlaceCrossHairMark(m::StoredPositionX, m::StoredPositionY, true);
    m::EnableGroupButtonsAt(m::StoredPositionX, m::StoredPositionY, true);
    RebuildScaleList();
}

// Adds one entry to the scale list. An entry such as "2500" is shown as "1:2500". One with META in
// it shows the part between its first and second colon, so "META:Sheet:500" is shown as "Sheet";
// without a second colon the rest is shown whole.
void frmTrevast::AddScaleListItem(std::string& entry) {
    touch();
    // Element 0 exists already and takes the first entry; each later one is loaded under the next
    // index. ScaleListCount is therefore both the number of entries so far and the index of the
    // next, and is raised only when the item is complete.
    forms::Menu& item = ScaleListCount > 0 ? mnuScaleList_->Load(ScaleListCount) : (*mnuScaleList_)(0);
    std::string caption;
    if (entry.find("META") != std::string::npos) {
        const std::size_t colon = entry.find(':');
        if (colon != std::string::npos) {
            const std::string rest = entry.substr(colon + 1);
            caption = STDFMT_MODULE::StdFmtMsg("^1", {Variant::from_utf8(rest.substr(0, rest.find(':')))});
        }
    } else {
        caption = STDFMT_MODULE::StdFmtMsg("1:^1", {Variant::from_utf8(entry)});
    }
    item.setCaption(caption);
    // The tag keeps the whole entry, so that what the caption leaves out is still there when the
    // item is chosen.
    item.setTag(entry);
    item.setVisible(true);
    ++ScaleListCount;
}

// ---- the edition's services and the plot request ----

void frmTrevast::createSheetControls() {
    MsgPanel_ = &add<forms::Label>("Msg");
    MsgPanel_->Move(7640, 6630, 1800, 255);
    mnuFilePrint_ = &MenuEntry("mnuFilePrint");
    mnuFilePrint_->Click = [this] { mnuFilePrint_Click(); };
}

forms::Label& frmTrevast::MsgPanel() {
    touch();
    return *MsgPanel_;
}

forms::Menu& frmTrevast::mnuFilePrint() {
    touch();
    return *mnuFilePrint_;
}

// Printing starts with the choice of a template, in a window that stays on top but does not block
// the map.
void frmTrevast::mnuFilePrint_Click() {
    TOPMOST_MODULE::ShowTopmost(forms::ThisModule().instance<frmSelectTemplate>());
}

