// The map server chooser: the servers the plot-server link offers ("<Local Server>" first,
// standing for the empty name), a choice put to the link's Server at once, and whether the
// link reaches a server, read as the window loads. OK or Esc hides it; it stays loaded.
#pragma once

#include "platform/forms/form.h"

namespace platform::forms {
class ComboBox;
class CommandButton;
class Label;
}  // namespace platform::forms

namespace plot {

class frmChooseServer : public platform::forms::Form {
public:
    static constexpr const char* kLocalServer = "<Local Server>";
    static constexpr const char* kServerOK = "Server OK";
    static constexpr const char* kServerUnavailable = "Server unavailable/inactive";
    // The separator between the names GetAvailableServers gives.
    static constexpr const char* kServerSeparator = "|";

    explicit frmChooseServer(platform::forms::Module& module);
    // Makes the designer's File > Server open this form by its name.
    static void Register();

    // Fills the list from the link and shows the status.
    void Init();
    // Shows whether the link reaches a server now.
    void UpdateStatus();

    platform::forms::ComboBox& cmbServers();
    platform::forms::Label& lblStatus();
    platform::forms::CommandButton& cmdOK();

protected:
    void createControls() override;
    void Form_Load() override;

private:
    void cmbServers_Click();

    // Set while Init fills the list: its selections are not the user's choice.
    bool filling_ = false;
    platform::forms::ComboBox* cmbServers_ = nullptr;
    platform::forms::Label* lblStatus_ = nullptr;
    platform::forms::CommandButton* cmdOK_ = nullptr;
};

}  // namespace plot
