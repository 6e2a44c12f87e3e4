// The plot programs' main window: a form whose client area the plot control fills, a
// template opened in it, File > Open and File > Print (the copies asked for), the
// plot-server link taken from the view when the window loads and the control's
// TranslateMetaText event answered by the built-in meta-text server. In design it is the
// sheet designer's main window: the designer's shared state, its menus and signal words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pagecomposer/PCLIB.h"
#include "platform/com/object.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"
#include "plot/DefaultRodoDadier.h"

namespace platform::com {
class IConnectionPoint;
}
namespace panelkit {
class ObToolbarManager;
}
namespace platform::forms {
class CommonDialog;
class Menu;
}  // namespace platform::forms

namespace plot {

class frmMainView : public platform::forms::Form {
public:
    static constexpr const char* kPlotControlProgID = "PageComposer.PageComposer.1";
    static constexpr const char* kTemplateFilter = "Plot templates (*.lpt)|*.lpt|All files (*.*)|*.*";

    explicit frmMainView(platform::forms::Module& module);
    ~frmMainView() override;

    // The control, made by its ProgID (none when the class is not registered).
    static platform::com::Ptr<platform::com::IUnknown> NewPlotControl();

    platform::forms::HostedControl& pcView();
    platform::forms::Menu& mnuFile();
    platform::forms::Menu& mnuFileOpen();
    platform::forms::Menu& mnuFilePrint();
    platform::forms::CommonDialog& dlgFile();

    // The control's view and its template (empty without a control).
    platform::com::Ptr<pagecomposer::IPageshow> View();
    platform::com::Ptr<pagecomposer::IPlotTemplate> Template();
    // Opens the template file in the control; false when it cannot be read (the template
    // open before is gone then, as the control's Open leaves it).
    bool OpenTemplate(const std::string& path);
    // Asks for a template through the open dialog and opens it; false when none was chosen or
    // it cannot be read.
    bool AskTemplate();
    // Prints the open template; the control's answer (prError without a control).
    pagecomposer::PrintResult PrintTemplate(std::int16_t copies);
    // The whole sheet in view, about its middle (as a template opens); false without one.
    bool ZoomToPage();
    // The share of the view the sheet takes when zoomed to it.
    static constexpr double kPageFit = 0.95;
    // Runs the loop until the control has nothing left to paint.
    void WaitForPaint();
    // The preview afresh: the view put in the window's mode again (in preview the engine is
    // polled), the meta-texts translated (as OpenTemplate does) and the view frames rendered anew.
    void RefreshPreview();

    // What the view shows a template in (set before it loads).
    pagecomposer::ViewMode Mode = pagecomposer::vmPreview;
    // Whether a preview shows the meta-texts translated as it starts (the viewer), not only
    // once printed (the print program, whose print translates them).
    bool TranslateInPreview = false;
    // The copies File > Print asks for.
    std::int16_t Copies = 1;
    // The result of the last print.
    pagecomposer::PrintResult LastPrintResult = pagecomposer::prNothingToDo;
    // The program's title, the caption's start.
    std::string Title = "Pageshow";
    // The built-in meta-text server (made with the window).
    platform::com::Ptr<DefaultRodoDadier> RodoDadier;
    // The plot-server link, taken from the view when the window loads.
    platform::com::Ptr<pagecomposer::IPlotServer> PlotServer;
    // The designer's application object (CStub), made with the window; in design it is handed
    // to the toolbar library as the window loads, before any bar is built.
    platform::com::Ptr<platform::com::IDispatch> Application;

    // The control's events, by name, with their arguments.
    void pcView_ObjectEvent(const std::string& name, std::vector<platform::com::Variant>& args);

    // The main window loaded last and not unloaded since; null when none is.
    static frmMainView* Current();

    // ---- the designer's shared state ----
    // The graphic being edited: set by an opener just before it makes a property dialog or
    // the navigation window, read once by that form as it loads, emptied by the opener.
    platform::com::Ptr<pagecomposer::IPlotGraphic> SharedGraphic;
    // The property dialog found or made last.
    platform::forms::Form* PropsDialog = nullptr;
    // The command mailbox: command text, value and flag.
    std::string CommandText;
    platform::com::Variant CommandValue;
    std::int16_t CommandFlag = 0;
    // The colour palette's mode (1 text ... 6 a dialog's value) and the shared colour value.
    std::int16_t ColourMode = 0;
    std::int32_t ColourValue = 0;
    // The mouse on the paper (millimetres), as it last moved over the plot view.
    double MouseX = 0, MouseY = 0;
    // Set by the navigation window while it is loaded.
    bool NavigationOpen = false;
    // The screen's twips per pixel, read as the window is made.
    std::int16_t TwipsPerPixelX = 15, TwipsPerPixelY = 15;
    // The settings file (named without a folder: in the data folder).
    std::string SettingsFile = "PLOTCFG.INI";
    // The toolbar library's bar sets (named without a folder: in the data folder).
    static constexpr const char* kBarsFile = "PLOTBARS.INI";

    // Writes the text into the Signal box of every loaded form that has one.
    void Broadcast(const std::string& message);
    // The tool a reset installs.
    void InstallDefaultTool();
    // Installs a tool on the plot view and tells the navigation window.
    void InstallTool(std::int32_t tool);
    // The navigation window's form name.
    static constexpr const char* kNavigationForm = "frmNavigate";
    // Writes the word into the navigation window's signal box while it is open.
    void SignalNavigation(const std::string& word);
    // Opens the navigation window for the view frame, or retargets the open one.
    void OpenNavigationWindow(pagecomposer::IPlotGraphic* frame);
    // The map server chooser's form name (File > Server).
    static constexpr const char* kServerChooserForm = "frmChooseServer";

    // The designer's menus (design only; null in the viewer).
    platform::forms::Menu* mnuFileSave = nullptr;
    platform::forms::Menu* mnuFileSaveAs = nullptr;
    platform::forms::Menu* mnuFileServer = nullptr;
    platform::forms::Menu* mnuEdit = nullptr;
    platform::forms::Menu* mnuEditProperties = nullptr;
    platform::forms::Menu* mnuFormat = nullptr;
    // Line style, fill style, then the text, line, shadow, back and fore colours.
    platform::forms::Menu* mnuFormatItems[7] = {};
    // The command each Format entry runs.
    static constexpr const char* kFormatCommands[7] = {"LINESTYLE", "FILLSTYLE", "TEXTRGB", "LINERGB",
                                                       "SHADOWRGB", "BACKRGB", "FORERGB"};
    // File > Save and Save As: false when the template was not written.
    bool SaveTemplate();
    bool SaveTemplateAs();
    // Edit > Navigate: the navigation window for the only selected graphic, a view frame.
    platform::forms::Menu* mnuEditNavigate = nullptr;
    // Hands the toolbar library this window's manager, the bar sets and their pictures (the
    // shipped ones written into the data folder unless the library was given others).
    void InitialiseBars();
    // File > Page Setup and Grid Setup: the set-up dialog for the open template's page or
    // grid, centred over this window and shown modal.
    platform::forms::Menu* mnuFilePageSetup = nullptr;
    platform::forms::Menu* mnuFileGridSetup = nullptr;
    void ShowPageSetup();
    void ShowGridSetup();
    // Edit > Transform: the transform dialog, centred and modal. File > Print Setup: the
    // printer notice (modal) while "WarningDontShowAgain" reads 0, then the platform's
    // printer set-up; errors on the way are passed over.
    platform::forms::Menu* mnuEditTransform = nullptr;
    platform::forms::Menu* mnuFilePrintSetup = nullptr;
    static constexpr const char* kTransformForm = "frmTransform";
    static constexpr const char* kWarningForm = "frmWarning";
    void ShowTransform();
    void ShowPrinterSetup();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void mnuEditNavigate_Click();
    void CreateTransformAndPrinterMenus();
    panelkit::ObToolbarManager* tbmToolbars_ = nullptr;
    void CreateDesignerMenus();
    void mnuFileServer_Click();
    void mnuEditProperties_Click();
    void mnuFileOpen_Click();
    void mnuFilePrint_Click();
    void ShowCaption();
    void ShowInMode();
    void Listen();
    void StopListening();

    static frmMainView* current_;
    class EventSink;
    platform::com::Ptr<EventSink> m_pSink;
    platform::com::Ptr<platform::com::IConnectionPoint> m_pPoint;
    std::uint32_t m_nCookie = 0;

    platform::forms::HostedControl* pcView_ = nullptr;
    platform::forms::Menu* mnuFile_ = nullptr;
    platform::forms::Menu* mnuFileOpen_ = nullptr;
    platform::forms::Menu* mnuFilePrint_ = nullptr;
    platform::forms::CommonDialog* dlgFile_ = nullptr;
};

}  // namespace plot
