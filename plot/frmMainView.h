// The plot programs' main window in its least form: a form whose client area the plot
// control fills, a template opened in it, File > Open and File > Print (the copies asked
// for), the plot-server link taken from the view when the window loads and the control's
// TranslateMetaText event answered by the built-in meta-text server.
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

    // The control's events, by name, with their arguments.
    void pcView_ObjectEvent(const std::string& name, std::vector<platform::com::Variant>& args);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    void mnuFileOpen_Click();
    void mnuFilePrint_Click();
    void ShowCaption();
    void ShowInMode();
    void Listen();
    void StopListening();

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
