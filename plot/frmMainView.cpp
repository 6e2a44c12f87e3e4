/*
 * Builds a window around a hosted COM plot control and routes menus, signal words and control
 * events to it. Nearly every action fetches the view or template afresh through View() and
 * Template(), which come back empty without a control, so callers test them first. Events take one
 * path: the sink turns raw dispatch arguments into a name and variants, and pcView_ObjectEvent
 * acts on them or puts an answer back in the arguments. Mode has to be set before the controls are
 * made, since the designer's menus and toolbar manager are built only then. SharedGraphic is a
 * short-lived hand-over slot between openers and the forms they open.
 */
#include "plot/frmMainView.h"

#include <algorithm>
#include <exception>

#include "pagecomposer/GRAPHIC.h"
#include "pagecomposer/TOOLS.h"
#include "platform/com/bstr.h"
#include "platform/com/connpt.h"
#include "platform/com/dispatch.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/window/application.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "panelkit/barkit/OBCTRLSWORKSPACE.h"
#include "panelkit/OBTOOLBARMANAGER.h"
#include "platform/sys/sys.h"
#include "plot/CStub.h"
#include "plot/PLOTBARS.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmGridSetup.h"
#include "plot/frmPageSetup.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;

// Hears the control's events on its connection point and hands them to the window by name
// (the control gives no class information for the form's own event relay to read). The
// window lets go of it (detach) before it goes.
class frmMainView::EventSink final : public com::ObjectBase<EventSink, com::InvokeOnlyDispatch> {
public:
    // The owner is a plain pointer that holds no reference, so the window must call Detach before
    // it dies; the connection point may keep this object alive longer than the window.
    explicit EventSink(frmMainView& owner) : m_pOwner(&owner) {}
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {com::own<EventSink, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    // From here on Invoke answers S_OK without doing anything, so an event that still arrives
    // cannot reach the window.
    void Detach() { m_pOwner = nullptr; }

    // Picks the event by its dispatch id. Ids it does not handle, and a translation request
    // without exactly two arguments, are answered with S_OK so that the control carries on.
    com::HRESULT Invoke(com::DISPID id, com::REFIID, com::LCID, com::WORD, com::DISPPARAMS* params, com::VARIANT*,
                        com::EXCEPINFO*, com::UINT*) override {
        if (!m_pOwner || !params) return com::S_OK;
        if (id == kMouseMove) return MouseMoved(*params);
        if (id == kActionEnd) {
            std::vector<com::Variant> none;
            // Keeps this object alive through the call: the handler may lead to the window
            // closing, and StopListening then drops the window's reference to it.
            const com::Ptr<EventSink> hold = com::Ptr<EventSink>::retain_raw(this);
            m_pOwner->pcView_ObjectEvent("ActionEnd", none);
            return com::S_OK;
        }
        if (id != kTranslateMetaText || params->cArgs != 2) return com::S_OK;
        // Arguments arrive last first: the translation, then the tag, each a BSTR by reference.
        com::VARIANT& translation = params->rgvarg[0];
        // A tag of another type, or a null one, counts as empty text, while a bad translation
        // argument is refused below because it has to be written back to.
        const com::VARIANT& tag = params->rgvarg[1];
        if (translation.vt != (com::VT_BSTR | com::VT_BYREF) || !translation.pbstrVal) return com::E_INVALIDARG;
        std::vector<com::Variant> args(2);
        args[0] = com::Variant::from_utf8(
            tag.vt == (com::VT_BSTR | com::VT_BYREF) && tag.pbstrVal ? com::bstr_to_utf8(*tag.pbstrVal) : "");
        // The current text goes in as the starting value, so a handler that leaves the argument
        // alone hands the same text back.
        args[1] = com::Variant::from_utf8(com::bstr_to_utf8(*translation.pbstrVal));
        const com::Ptr<EventSink> hold = com::Ptr<EventSink>::retain_raw(this);
        m_pOwner->pcView_ObjectEvent("TranslateMetaText", args);
        const std::string answer = args[1].vt == com::VT_BSTR ? com::bstr_to_utf8(args[1].bstrVal) : "";
        // The string belongs to the caller and is replaced in place: the old one is freed before
        // its pointer is overwritten, otherwise it would leak. The answer has already been copied
        // out.
        com::SysFreeString(*translation.pbstrVal);
        *translation.pbstrVal = com::bstr_from_utf8(answer);
        return com::S_OK;
    }

private:
    // Button, Shift, x and y (container units), last first.
    com::HRESULT MouseMoved(const com::DISPPARAMS& params) {
        // With the arguments reversed, y is at index 0 and x at index 1; Button and Shift, at 3
        // and 2, are not passed on.
        if (params.cArgs != 4) return com::S_OK;
        // Coordinates arrive as single floats by reference and are widened to double, because
        // pcView_ObjectEvent accepts only VT_R8. Any other type reads as 0.
        const auto single = [](const com::VARIANT& v) {
            return v.vt == (com::VT_R4 | com::VT_BYREF) && v.pfltVal ? static_cast<double>(*v.pfltVal) : 0.0;
        };
        std::vector<com::Variant> args(2);
        args[0] = com::Variant(single(params.rgvarg[1]));
        args[1] = com::Variant(single(params.rgvarg[0]));
        const com::Ptr<EventSink> hold = com::Ptr<EventSink>::retain_raw(this);
        m_pOwner->pcView_ObjectEvent("MouseMove", args);
        return com::S_OK;
    }

    // The control's events of those names in its event interface.
    static constexpr com::DISPID kMouseMove = 4, kTranslateMetaText = 9, kActionEnd = 12;
    frmMainView* m_pOwner;
};

// Set by Form_Load and cleared only by the window it points to. If a second window loads, it takes
// over; when that one unloads this becomes null and does not go back to the first.
frmMainView* frmMainView::current_ = nullptr;

frmMainView* frmMainView::Current() { return current_; }

// Covers a window destroyed without being unloaded. After Form_Unload both steps find nothing left
// to do.
frmMainView::~frmMainView() {
    StopListening();
    if (current_ == this) current_ = nullptr;
}

// Connects the sink to the control's event interface. The members are stored only once Advise has
// succeeded, so a non-null m_pPoint always comes with a valid cookie. A failure at any step leaves
// the window running without the sink.
void frmMainView::Listen() {
    auto points = com::Ptr<com::IConnectionPointContainer>::query(pcView_->object(), com::IID_IConnectionPointContainer);
    if (!points) return;
    com::Ptr<com::IConnectionPoint> point;
    if (FAILED(points->FindConnectionPoint(DIID__PageComposerEvents, point.put())) || !point) return;
    auto sink = com::make_object<EventSink>(*this);
    com::DWORD cookie = 0;
    if (FAILED(point->Advise(static_cast<com::IDispatch*>(sink.get()), &cookie))) {
        // The sink may still be referenced elsewhere, so its link to the window is cut before it
        // is dropped.
        sink->Detach();
        return;
    }
    m_pSink = std::move(sink);
    m_pPoint = std::move(point);
    m_nCookie = cookie;
}

// The sink is detached first, so an event raised while the connection is being undone goes
// nowhere. Everything is cleared at the end, which makes a second call harmless.
void frmMainView::StopListening() {
    if (m_pSink) m_pSink->Detach();
    if (m_pPoint) m_pPoint->Unadvise(m_nCookie);
    m_pPoint.reset();
    m_pSink.reset();
    m_nCookie = 0;
}

// The meta-text server and the application object are made here, not at load, so both exist before
// the control can raise an event.
frmMainView::frmMainView(forms::Module& module)
    : Form("frmMainView", module), RodoDadier(com::make_object<DefaultRodoDadier>()), Application(CStub::Make()) {
    RodoDadier->MainForm = this;
    TwipsPerPixelX = static_cast<std::int16_t>(forms::Screen().TwipsPerPixelX());
    TwipsPerPixelY = static_cast<std::int16_t>(forms::Screen().TwipsPerPixelY());
}

// Passed to the hosted control as its factory. Anything but S_OK, from the ProgID lookup or from
// creation, gives an empty pointer, and the window then runs without a view.
com::Ptr<com::IUnknown> frmMainView::NewPlotControl() {
    com::CLSID clsid{};
    com::Ptr<com::IUnknown> control;
    const std::u16string progID = com::utf16_from_utf8(kPlotControlProgID);
    if (com::CLSIDFromProgID(progID.c_str(), &clsid) != com::S_OK) return control;
    if (com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IUnknown,
                              reinterpret_cast<void**>(control.put())) != com::S_OK)
        control = {};
    return control;
}

// In these accessors touch() runs before the pointer is read, because the pointers stay null until
// createControls has filled them. Code within the class that uses the raw members must run after
// that.
forms::HostedControl& frmMainView::pcView() { return touch(), *pcView_; }
forms::Menu& frmMainView::mnuFile() { return touch(), *mnuFile_; }
forms::Menu& frmMainView::mnuFileOpen() { return touch(), *mnuFileOpen_; }
forms::Menu& frmMainView::mnuFilePrint() { return touch(), *mnuFilePrint_; }
forms::CommonDialog& frmMainView::dlgFile() { return touch(), *dlgFile_; }

// Clears the design-only pointers first, so that outside design they are null whatever they held
// before. Code that uses them has to test for null.
void frmMainView::createControls() {
    mnuFileSave = mnuFileSaveAs = mnuFileServer = mnuEdit = mnuEditProperties = mnuFormat = nullptr;
    mnuEditNavigate = nullptr;
    mnuFilePageSetup = mnuFileGridSetup = nullptr;
    mnuEditTransform = mnuFilePrintSetup = nullptr;
    tbmToolbars_ = nullptr;
    std::fill(std::begin(mnuFormatItems), std::end(mnuFormatItems), nullptr);
    // Sizes are in twips: at 15 twips a pixel, 12000 by 9000 is 800 by 600 pixels. The control's
    // size below is provisional, as Form_Resize fits it to the client area.
    Move(forms::kOmitted, forms::kOmitted, 12000, 9000);
    pcView_ = &add<forms::HostedControl>("pcView", nullptr, NewPlotControl);
    pcView_->setTypeName("PageComposer");
    pcView_->Move(0, 0, 11880, 8300);
    // The form's own event relay leads to the same handler as the sink, so both routes share one
    // set of event names and argument layouts.
    pcView_->ObjectEvent = [this](const std::string& name, std::vector<com::Variant>& args) {
        pcView_ObjectEvent(name, args);
    };
    mnuFile_ = &addMenu("mnuFile", "&File");
    mnuFileOpen_ = &addMenu("mnuFileOpen", "&Open...", mnuFile_);
    mnuFileOpen_->Click = [this] { mnuFileOpen_Click(); };
    const bool designer = Mode == vmDesign;
    if (designer) {
        mnuFileSave = &addMenu("mnuFileSave", "&Save", mnuFile_);
        mnuFileSave->Click = [this] { SaveTemplate(); };
        mnuFileSaveAs = &addMenu("mnuFileSaveAs", "Save &As...", mnuFile_);
        mnuFileSaveAs->Click = [this] { SaveTemplateAs(); };
    }
    mnuFilePrint_ = &addMenu("mnuFilePrint", "&Print", mnuFile_);
    mnuFilePrint_->Click = [this] { mnuFilePrint_Click(); };
    dlgFile_ = &add<forms::CommonDialog>("dlgFile");
    // This must come before the next call, which hangs the Transform entry under the mnuEdit made
    // here.
    if (designer) CreateDesignerMenus();
    if (designer) CreateTransformAndPrinterMenus();
    if (designer) tbmToolbars_ = &add<panelkit::ObToolbarManager>("TBM");
}

void frmMainView::CreateDesignerMenus() {
    mnuFileServer = &addMenu("mnuFileServer", "Ser&ver...", mnuFile_);
    mnuFileServer->Click = [this] { mnuFileServer_Click(); };
    mnuEdit = &addMenu("mnuEdit", "&Edit");
    mnuEditProperties = &addMenu("mnuEditProperties", "P&roperties...", mnuEdit);
    mnuEditProperties->Click = [this] { mnuEditProperties_Click(); };
    mnuEditNavigate = &addMenu("mnuEditNavigate", "&Navigate...", mnuEdit);
    mnuEditNavigate->Click = [this] { mnuEditNavigate_Click(); };
    mnuFormat = &addMenu("mnuFormat", "F&ormat");
    // Runs parallel to kFormatCommands and must keep its order: entry 3, the line colour, runs
    // LINERGB. A new entry needs both tables, mnuFormatItems and the loop bound changed together.
    static constexpr const char* kCaptions[7] = {"&Line Style...",  "&Fill Style...",    "&Text Colour...",
                                                 "Li&ne Colour...", "&Shadow Colour...", "&Back Colour...",
                                                 "F&ore Colour..."};
    for (int i = 0; i < 7; ++i) {
        mnuFormatItems[i] = &addMenu("mnuFormat" + std::to_string(i), kCaptions[i], mnuFormat);
        // Copied into the handler by value, since the click comes long after the loop has ended.
        const std::string command = kFormatCommands[i];
        mnuFormatItems[i]->Click = [command] { SHELL_MODULE::ExecuteCommand(command, 0); };
    }
    mnuFilePageSetup = &addMenu("mnuFilePageSetup", "Page Set&up...", mnuFile_);
    mnuFilePageSetup->Click = [this] { ShowPageSetup(); };
    mnuFileGridSetup = &addMenu("mnuFileGridSetup", "&Grid Setup...", mnuFile_);
    mnuFileGridSetup->Click = [this] { ShowGridSetup(); };
}

// The window is made current first, so that whatever runs during the load can find it through
// Current(). The bar file's name has to be set before InitialiseBars, which passes it on to the
// library.
void frmMainView::Form_Load() {
    current_ = this;
    Listen();
    if (Mode == vmDesign) {
        barkit::ObctrlsLibrary& library = barkit::globalLibrary();
        // The bar sets lie in the data folder, as the settings do.
        if (library.BarsConfigFile().empty()) library.BarsConfigFile(kBarsFile);
        InitialiseBars();
        library.ShellApplicationObject(Application.get());
    }
    if (com::Ptr<IPageshow> view = View()) {
        view->put_ViewMode(Mode);
        view->GetServer(PlotServer.put());
    }
    ShowCaption();
}

// Skips the minimised state and areas under one unit, so the control keeps its last usable size.
// The REFORMAT signal also runs this.
void frmMainView::Form_Resize() {
    if (WindowState() == forms::vbMinimized) return;
    const double width = ScaleWidth(), height = ScaleHeight();
    if (width >= 1 && height >= 1) pcView_->Move(0, 0, width, height);
}

// Never cancels the unload: the parameter is left unnamed. Events are stopped before the
// references are released, so no handler runs on a half-emptied window.
void frmMainView::Form_Unload(std::int16_t&) {
    StopListening();
    PlotServer.reset();
    SharedGraphic.reset();
    PropsDialog = nullptr;
    if (current_ == this) current_ = nullptr;
}

void frmMainView::Signal_Change() {
    const std::string word = Signal().Text();
    if (word.empty()) return;
    // The sender must fill CommandText and CommandFlag before it writes this word. Only this word
    // is matched whatever its case; the others must be in capitals.
    if (platform::vb::UCase(word) == "EXECUTECOMMAND")
        SHELL_MODULE::ExecuteCommand(CommandText, CommandFlag);
    else if (word == "RESETTOOL")
        InstallDefaultTool();
    else if (word == "REFORMAT")
        Form_Resize();  // no bar docks on this window: its layout is the view's alone
    else
        return;
    // Emptied so that the same word written again counts as a change. Should the emptying raise a
    // change itself, the check for an empty word ends it. An unknown word returns earlier and
    // stays in the box.
    Signal().setText("");
}

void frmMainView::Broadcast(const std::string& message) {
    forms::FormsCollection& loaded = module().Forms();
    // Walked by index: a form's handler may unload forms as it hears the message.
    for (std::int16_t i = 0; i < loaded.Count(); ++i) {
        // Guarded form by form: one that has no signal box, or whose handler throws, does not keep
        // the message from the rest. This window is in the collection too while it is loaded.
        try {
            loaded.Item(i).Signal().setText(message);
        } catch (const std::exception&) {
        }
    }
}

void frmMainView::InstallDefaultTool() { InstallTool(toolSelect); }

void frmMainView::InstallTool(std::int32_t tool) {
    if (com::Ptr<IPageshow> view = View()) view->InstallTool(tool);
    SignalNavigation("SetToolState");
}

// Does nothing unless the navigation window has marked itself open. The first form of that name
// gets the word, and an error in its handler is swallowed, so callers cannot tell whether it
// arrived.
void frmMainView::SignalNavigation(const std::string& word) {
    if (!NavigationOpen) return;
    forms::FormsCollection& loaded = module().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i) {
        forms::Form& form = loaded.Item(i);
        if (form.Name() != kNavigationForm) continue;
        try {
            form.Signal().setText(word);
        } catch (const std::exception&) {
        }
        return;
    }
}

// SharedGraphic must be set before the window is loaded or signalled, since that is when the
// graphic is read. It is emptied after the catch, so a failure does not leave it behind either.
void frmMainView::OpenNavigationWindow(IPlotGraphic* frame) {
    SharedGraphic = com::Ptr<IPlotGraphic>::retain_raw(frame);
    try {
        if (NavigationOpen) {
            SignalNavigation("SETTARGET");
        } else if (forms::Form* window = SHELL_MODULE::NewDesignerForm(kNavigationForm)) {
            window->Load();
            window->Move(Left() + 600, Top() + 600);
            window->Show(forms::ShowMode::Modeless, this);
        }
    } catch (const std::exception&) {
    }
    SharedGraphic.reset();
}

// A template without a file name, or whose name cannot be read, goes to Save As. Success needs
// both a good HRESULT and a true flag, because the call can succeed without the file being
// written.
bool frmMainView::SaveTemplate() {
    com::Ptr<IPlotTemplate> tpl = Template();
    com::VARIANT_BOOL saved = com::VARIANT_FALSE;
    if (!tpl) return false;
    com::BStr name;
    if (FAILED(tpl->get_Filename(name.receive())) || name.utf8().empty()) return SaveTemplateAs();
    return SUCCEEDED(tpl->Save(&saved)) && saved;
}

bool frmMainView::SaveTemplateAs() {
    com::Ptr<IPlotTemplate> tpl = Template();
    if (!tpl) return false;
    forms::CommonDialog& dialog = dlgFile();
    dialog.setFilter(kTemplateFilter);
    dialog.setFilterIndex(1);
    dialog.setDefaultExt("lpt");
    dialog.setFlags(forms::CommonDialog::cdlOFNOverwritePrompt | forms::CommonDialog::cdlOFNHideReadOnly);
    // The dialog is shared with File > Open, so each use sets all of its options again. Emptying
    // the name means that one still empty afterwards shows nothing was chosen.
    dialog.setFileName("");
    dialog.ShowSave();
    const std::string chosen = dialog.FileName();
    if (chosen.empty()) return false;
    com::VARIANT_BOOL saved = com::VARIANT_FALSE;
    const com::BStr file = com::BStr::from_utf8(chosen);
    const bool ok = SUCCEEDED(tpl->SaveAs(file.get(), &saved)) && saved;
    ShowCaption();
    return ok;
}

void frmMainView::mnuFileServer_Click() {
    // One chooser: a loaded one is shown again as it stands (its Load does not run again).
    forms::Form* chooser = nullptr;
    forms::FormsCollection& loaded = module().Forms();
    for (std::int16_t i = 0; i < loaded.Count() && !chooser; ++i)
        if (loaded.Item(i).Name() == kServerChooserForm) chooser = &loaded.Item(i);
    if (!chooser) chooser = SHELL_MODULE::NewDesignerForm(kServerChooserForm);
    if (!chooser) return;
    chooser->Load();
    SHELL_MODULE::CentreForm(*chooser, *this);
    chooser->Show(forms::ShowMode::Modeless, this);
}

void frmMainView::mnuEditProperties_Click() {
    // The graphic is then taken from SharedGraphic. The local reference keeps it alive even if the
    // slot is emptied while the properties are being shown.
    if (!SHELL_MODULE::SingleSelectedGraphic()) return;
    const com::Ptr<IPlotGraphic> graphic = SharedGraphic;
    SHELL_MODULE::ShowGraphicProperties(graphic.get());
}

com::Ptr<IPageshow> frmMainView::View() {
    com::Ptr<IPageshow> view;
    auto control = com::Ptr<IPageComposer>::query(pcView().object(), IID_IPageComposer);
    if (control) control->get_View(view.put());
    return view;
}

com::Ptr<IPlotTemplate> frmMainView::Template() {
    com::Ptr<IPlotTemplate> tpl;
    if (com::Ptr<IPageshow> view = View()) view->get_Template(tpl.put());
    return tpl;
}

// An empty path or a missing template returns before the control is asked to open anything. The
// mode is applied before the zoom, and the caption is refreshed on failure too, since the open
// template may have changed.
bool frmMainView::OpenTemplate(const std::string& path) {
    com::Ptr<IPlotTemplate> tpl = Template();
    if (!tpl || path.empty()) return false;
    com::VARIANT_BOOL opened = com::VARIANT_FALSE;
    const com::BStr file = com::BStr::from_utf8(path);
    const bool ok = SUCCEEDED(tpl->Open(file.get(), &opened)) && opened;
    if (ok) {
        ShowInMode();
        ZoomToPage();
    }
    ShowCaption();
    return ok;
}

bool frmMainView::AskTemplate() {
    forms::CommonDialog& dialog = dlgFile();
    dialog.setFilter(kTemplateFilter);
    dialog.setFilterIndex(1);
    dialog.setDefaultExt("lpt");
    dialog.setFlags(forms::CommonDialog::cdlOFNFileMustExist | forms::CommonDialog::cdlOFNHideReadOnly);
    dialog.setFileName("");
    dialog.ShowOpen();
    const std::string chosen = dialog.FileName();
    return !chosen.empty() && OpenTemplate(chosen);
}

// No view and a failed call both end as prError; the reset after a failure discards whatever the
// call may have written. LastPrintResult is updated in every case.
PrintResult frmMainView::PrintTemplate(std::int16_t copies) {
    PrintResult result = prError;
    if (com::Ptr<IPageshow> view = View())
        if (FAILED(view->Print(copies, &result))) result = prError;
    LastPrintResult = result;
    return result;
}

bool frmMainView::ZoomToPage() {
    com::Ptr<IPageshow> view = View();
    com::Ptr<IPlotTemplate> tpl = Template();
    com::Ptr<IPlotPage> page;
    if (!view || !tpl || FAILED(tpl->get_Page(page.put())) || !page) return false;
    double width = 0, height = 0, zoom = 0, left = 0, right = 0, bottom = 0, top = 0;
    if (FAILED(page->get_PaperWidth(&width)) || FAILED(page->get_PaperHeight(&height)) || width <= 0 ||
        height <= 0 || FAILED(view->get_Zoom(&zoom)) || FAILED(view->get_Left(&left)) ||
        FAILED(view->get_Right(&right)) || FAILED(view->get_Bottom(&bottom)) || FAILED(view->get_Top(&top)))
        return false;
    // What the view shows shrinks as the zoom grows.
    const double across = (right - left) / width, up = (top - bottom) / height;
    // The tighter direction decides. If the view shows 400 by 400 at zoom 1 and the paper is 200
    // by 300, the ratios are 2 and 1.33, so the zoom becomes 1.33 * 0.95 = 1.27. The view then
    // shows about 316, of which the 300 high sheet takes 95 percent.
    const double fitted = zoom * std::min(across, up) * kPageFit;
    // Written as a negation so that NaN is refused as well as zero and negative values, such as
    // those from a view with no extent.
    if (!(fitted > 0)) return false;
    return SUCCEEDED(view->put_Zoom(fitted)) && SUCCEEDED(view->PanTo(width / 2, height / 2));
}

void frmMainView::ShowInMode() {
    com::Ptr<IPageshow> view = View();
    if (!view) return;
    // The mode first: entering preview polls for the engine, whose areas a server is given.
    view->put_ViewMode(Mode);
    // Translation is for previews that ask for it, and is passed over when the view does not offer
    // the interface.
    if (Mode != vmPreview || !TranslateInPreview) return;
    if (auto translation = com::Ptr<IMetaTextTranslation>::query(view.get(), IID_IMetaTextTranslation))
        translation->TranslateMetaTexts();
}

void frmMainView::RefreshPreview() {
    ShowInMode();
    if (com::Ptr<IPageshow> view = View()) view->RefreshViewFrames();
}

void frmMainView::WaitForPaint() {
    platform::win::waitForPaint(static_cast<platform::win::HWND>(pcView().controlWindow()));
}

// Matches events by name and ignores those it does not know or that carry too few arguments. Only
// TranslateMetaText changes its arguments.
void frmMainView::pcView_ObjectEvent(const std::string& name, std::vector<com::Variant>& args) {
    if (name == "MouseMove" && args.size() >= 2) {
        // The control's container position, in twips, is a pixel of the view.
        com::Ptr<IPageshow> view = View();
        const double x = args[0].vt == com::VT_R8 ? args[0].dblVal : 0, y = args[1].vt == com::VT_R8 ? args[1].dblVal : 0;
        if (view) {
            // Twips are divided by twips per pixel before the view converts them: 1500 at 15 a
            // pixel is pixel 100. MouseX and MouseY have to be stored before the signal below,
            // which tells the navigation window to refresh them.
            view->get_ToPaperX(x / TwipsPerPixelX, &MouseX);
            view->get_ToPaperY(y / TwipsPerPixelY, &MouseY);
        }
        SignalNavigation("RefreshXY");
        return;
    }
    if (name == "ActionEnd") {
        SignalNavigation("Refresh");
        return;
    }
    if (name == "TranslateMetaText" && args.size() >= 2) {
        const std::string tag = args[0].vt == com::VT_BSTR ? com::bstr_to_utf8(args[0].bstrVal) : std::string();
        // The answer replaces the second argument, and the sink copies it from there into the
        // control's own string.
        args[1] = com::Variant::from_utf8(RodoDadier->TranslateTag(tag));
    }
}

void frmMainView::mnuFileOpen_Click() { AskTemplate(); }

void frmMainView::mnuFilePrint_Click() { PrintTemplate(Copies); }

void frmMainView::ShowCaption() {
    std::string file;
    if (com::Ptr<IPlotTemplate> tpl = Template()) {
        com::BStr name;
        if (SUCCEEDED(tpl->get_Filename(name.receive()))) file = name.utf8();
    }
    // Only the part after the last slash is shown: "/plots/a.lpt" gives "Pageshow - a.lpt" with
    // the default title. A name without a slash is shown whole, and with no file the title stands
    // alone.
    const std::size_t slash = file.find_last_of('/');
    setCaption(file.empty() ? Title : Title + " - " + file.substr(slash == std::string::npos ? 0 : slash + 1));
}

void frmMainView::InitialiseBars() {
    barkit::ObctrlsLibrary& library = barkit::globalLibrary();
    // The shipped bar sets and their pictures go where the library reads them; what a user
    // has there already stays.
    if (library.BarsBitmapsDir().empty()) {
        PLOTBARS::InstallBarSets(platform::sys::dataFolder());
        // Joining an empty name gives the folder a trailing separator.
        library.BarsBitmapsDir((platform::sys::dataFolder() / "").string());
    }
    // The bars of this window's forms are listed in its own manager.
    if (tbmToolbars_)
        library.InitialiseBARKIT(tbmToolbars_->dispatch().get(), library.BarsConfigFile(), library.BarsBitmapsDir());
}

// The slot is emptied before the class is checked, so a graphic that is not a view frame does not
// stay in it. OpenNavigationWindow fills it again from the local reference.
void frmMainView::mnuEditNavigate_Click() {
    if (!SHELL_MODULE::SingleSelectedGraphic()) return;
    const com::Ptr<IPlotGraphic> graphic = SharedGraphic;
    SharedGraphic.reset();
    std::int32_t classId = 0;
    if (graphic && SUCCEEDED(graphic->get_ClassID(&classId)) && classId == cidViewFrame)
        OpenNavigationWindow(graphic.get());
}

void frmMainView::ShowPageSetup() {
    com::Ptr<IPlotTemplate> tpl = Template();
    com::Ptr<IPlotPage> page;
    if (!tpl || FAILED(tpl->get_Page(page.put())) || !page) return;
    // The cast gives null both when no form was made and when it is of another class, and then
    // nothing is shown.
    auto* dialog = dynamic_cast<frmPageSetup*>(SHELL_MODULE::NewDesignerForm(frmPageSetup::kFormName));
    if (!dialog) return;
    dialog->Load();
    // The page is handed over after the load and before the modal Show, which returns only once
    // the dialog has closed. The local pointer keeps the page alive until then.
    dialog->Target(page.get());
    SHELL_MODULE::CentreForm(*dialog, *this);
    dialog->Show(forms::ShowMode::Modal, this);
}

// Follows the same steps as ShowPageSetup, with the template's grid in place of its page.
void frmMainView::ShowGridSetup() {
    com::Ptr<IPlotTemplate> tpl = Template();
    com::Ptr<IPlotGrid> grid;
    if (!tpl || FAILED(tpl->get_Grid(grid.put())) || !grid) return;
    auto* dialog = dynamic_cast<frmGridSetup*>(SHELL_MODULE::NewDesignerForm(frmGridSetup::kFormName));
    if (!dialog) return;
    dialog->Load();
    dialog->Target(grid.get());
    SHELL_MODULE::CentreForm(*dialog, *this);
    dialog->Show(forms::ShowMode::Modal, this);
}

// Needs mnuFile_ and mnuEdit to exist already, so it runs after CreateDesignerMenus.
void frmMainView::CreateTransformAndPrinterMenus() {
    mnuFilePrintSetup = &addMenu("mnuFilePrintSetup", "Print Set&up...", mnuFile_);
    mnuFilePrintSetup->Click = [this] { ShowPrinterSetup(); };
    mnuEditTransform = &addMenu("mnuEditTransform", "&Transform...", mnuEdit);
    mnuEditTransform->Click = [this] { ShowTransform(); };
}

void frmMainView::ShowTransform() {
    try {
        if (forms::Form* dialog = SHELL_MODULE::NewDesignerForm(kTransformForm)) {
            dialog->Load();
            SHELL_MODULE::CentreForm(*dialog, *this);
            dialog->Show(forms::ShowMode::Modal, this);
        }
    } catch (const std::exception&) {
    }
}

void frmMainView::ShowPrinterSetup() {
    try {
        // An unset entry reads as "0", so the notice appears until a non-zero number is stored;
        // text that does not start with a number also counts as 0.
        if (platform::vb::Val(SHELL_MODULE::ReadDesignerSetting("WarningDontShowAgain", "0")) == 0)
            if (forms::Form* notice = SHELL_MODULE::NewDesignerForm(kWarningForm)) {
                notice->Load();
                SHELL_MODULE::CentreForm(*notice, *this);
                notice->Show(forms::ShowMode::Modal, this);
            }
    } catch (const std::exception&) {
    }
    // A separate guard, so that a failure while showing the notice does not keep the printer
    // set-up from opening.
    try {
        dlgFile().ShowPrinter();
    } catch (const std::exception&) {
    }
}

}  // namespace plot
