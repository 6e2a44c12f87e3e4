// The main window: the form that acts as the application's main window, its Signal box and
// its map control tvxView, whose document is the open document of the main module while the
// form is loaded. The control's area reports reach the document databases through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/hosted.h"

namespace platform::forms {
class Module;
}

class frmTrevast : public platform::forms::Form {
public:
    explicit frmTrevast(platform::forms::Module& module);

    // The map control (touches the form first).
    platform::forms::HostedControl& tvxView();

    // The map control's class, made by its program name.
    static constexpr const char16_t* kMapControlProgID = u"OrbelView.OrbelView.1";
    // The area report codes the relay tells apart.
    static constexpr std::int32_t kAreaCreated = 0x20002;
    static constexpr std::int32_t kAreaRemoved = 0x20003;

    // The area report as the window handles it: a new area is checked and set up (the id
    // goes back as 0 when it may not be made), a removed one loses its records, any other
    // report opens the area's table.
    void tvxView_UpdateArea(std::int32_t& updateInfo, std::string& areaName, std::int32_t& areaID);
    // The outcome of the last new-area report: its id came back above 0.
    bool AreaReportOK = false;
    // The last layer word the Signal box took ("NewCurrentLayer" or "RefreshLayers"), kept for
    // the layer combo of the toolbar.
    std::string LayerSignal;

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void tvxView_ObjectEvent(const std::string& name, std::vector<platform::com::Variant>& args);

    platform::forms::HostedControl* tvxView_ = nullptr;
};
