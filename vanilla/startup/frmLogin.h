// The login dialog: user name and password, OK (Enter) and Exit (Esc); the close box is
// refused. It works on the login's open Users and Config tables and tells its outcome only
// through LOGIN_MODULE::LoggedInUser. A failed attempt empties both boxes and leaves the
// dialog up for the next; a password found expired must be changed first.
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace platform::forms {
class Module;
}

class frmLogin : public platform::forms::Form {
public:
    explicit frmLogin(platform::forms::Module& module);

    platform::forms::Image& Image1();
    platform::forms::Label& Label1();
    platform::forms::Label& Label2();
    platform::forms::TextBox& txtUser();
    platform::forms::TextBox& txtPassword();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdCancel();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) override;

private:
    enum class Attempt { LoggedIn, Incorrect, NotChanged };
    void cmdOK_Click();
    Attempt Check();

    struct Made {
        platform::forms::Image* Image1 = nullptr;
        platform::forms::Label* Label1 = nullptr;
        platform::forms::Label* Label2 = nullptr;
        platform::forms::TextBox* txtUser = nullptr;
        platform::forms::TextBox* txtPassword = nullptr;
        platform::forms::CommandButton* cmdOK = nullptr;
        platform::forms::CommandButton* cmdCancel = nullptr;
    } c_;
};
