// The area picker in its least form: a modal list of the server's areas, each ticked ("[x] ")
// when the view frame selects it; a double click toggles an entry's tick; OK writes the ticked
// areas' identifiers to the frame's SelectedAreas, Cancel and Esc leave the frame as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pagecomposer/PCLIB.h"
#include "platform/forms/form.h"

namespace platform::forms {
class CommandButton;
class ListBox;
}  // namespace platform::forms

namespace plot {

class frmAreaPicker : public platform::forms::Form {
public:
    explicit frmAreaPicker(platform::forms::Module& module);

    // Shows the picker modal at the screen position (twips), moved left or up as needed to
    // stay on the screen, for the frame's areas from the server's list; answers true.
    bool Popup(pagecomposer::IPlotServer* server, pagecomposer::IPlotGraphic* frame, double x, double y);

    platform::forms::ListBox& lstAreas();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdCancel();

    // The listed areas in list order: name, identifier and tick.
    struct Entry {
        std::string name;
        std::int32_t id = 0;
        bool ticked = false;
    };
    std::vector<Entry> Entries;
    // Toggles the tick of the entry.
    void Toggle(std::int16_t index);

protected:
    void createControls() override;

private:
    void cmdOK_Click();
    void ShowEntry(std::int16_t index);

    pagecomposer::IPlotGraphic* frame_ = nullptr;
    platform::forms::ListBox* lstAreas_ = nullptr;
    platform::forms::CommandButton* cmdOK_ = nullptr;
    platform::forms::CommandButton* cmdCancel_ = nullptr;
};

}  // namespace plot
