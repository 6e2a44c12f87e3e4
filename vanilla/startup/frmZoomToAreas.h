// The dialog "Zoom To Areas": the document's areas by name, several of which may be chosen;
// Zoom shows them all at once in the active map view and closes the dialog. The main window's
// View menu shows its one instance above itself.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"

namespace platform::forms {
class Module;
}

class frmZoomToAreas : public platform::forms::Form {
public:
    explicit frmZoomToAreas(platform::forms::Module& module);

    // The form controls' ObList, several entries selectable, item data the AreaID.
    platform::forms::HostedControl& lstAreaNames();
    platform::forms::CheckBox& chkDefault();
    platform::forms::CommandButton& cmdSelectAll();
    platform::forms::CommandButton& cmdSelectNone();
    platform::forms::CommandButton& cmdZoom();

    void chkDefault_Click();
    void cmdSelectAll_Click();
    void cmdSelectNone_Click();
    void cmdZoom_Click();
    // Just closes the dialog.
    void CloseDialog();

    // The ids of the items selected at the last Zoom, in list order.
    const std::vector<std::int32_t>& ChosenIDs() const { return chosen_; }

    // The placement's name in [Dialogs].
    static constexpr const char* kPlacement = "ZoomToAreas";

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    std::int32_t Count();

    struct Controls {
        platform::forms::HostedControl* lstAreaNames = nullptr;
        platform::forms::CheckBox* chkDefault = nullptr;
        platform::forms::CommandButton* cmdSelectAll = nullptr;
        platform::forms::CommandButton* cmdSelectNone = nullptr;
        platform::forms::CommandButton* cmdZoom = nullptr;
    } c_;
    std::vector<std::int32_t> chosen_;
};
