// The areas dialog: the loaded areas but the Default area, several of which may be chosen for the
// operation the caller names in its caption. The choice is written into the Areas table's Selected
// column (walked with AREAS_MODULE::NextSelectedArea); PickAreas opens it modally.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"

namespace platform::forms {
class Module;
}

class frmAreas : public platform::forms::Form {
public:
    explicit frmAreas(platform::forms::Module& module);

    // The form controls' ObList, several entries selectable, item data the AreaID.
    platform::forms::HostedControl& lstAreas();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdCancel();
    platform::forms::LineShape& linSplit();

    // The list-only arrangement: everything but the line and the buttons moved left past the split
    // line, the window narrowed by it, the buttons centred in what is left.
    void ArrangeListOnly();
    // Every Areas row's Selected cleared in one transaction while the areas the document holds (and
    // whose source shares AreaPickerCapabilities, when not 0) are listed.
    void FillAreaList();

    void lstAreas_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The placement's name in [Dialogs].
    static constexpr const char* kPlacement = "AreasForm";
    // The split line's place; the preview panel left of it is never shown and not built.
    static constexpr double kSplitX = 4440;

protected:
    // For a dialog built on this one (the area-saving dialog): its own form name.
    frmAreas(platform::forms::Module& module, std::string name);
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    struct Controls {
        platform::forms::HostedControl* lstAreas = nullptr;
        platform::forms::CommandButton* cmdOK = nullptr;
        platform::forms::CommandButton* cmdCancel = nullptr;
        platform::forms::LineShape* linSplit = nullptr;
    } c_;
};
