// The expired-password dialog: a user whose password has expired chooses a new one, at
// least 8 characters, confirmed, and different from the two stored ones. It works on the
// caller's open Users table and answers through its Tag: "OK" after a change, "CANCEL"
// otherwise. It has no cancel button and refuses its close box.
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace platform::dao {
class Recordset;
}
namespace platform::forms {
class Module;
}

class frmExpiredPassword : public platform::forms::Form {
public:
    explicit frmExpiredPassword(platform::forms::Module& module);

    // What the caller hands over before showing it: its open Users table (current index
    // UserNameIDX) and the user's name as stored.
    void SetUser(platform::dao::Recordset& users, std::string userName);

    platform::forms::Label& lblNotice();
    platform::forms::Label& Label1();
    platform::forms::Label& Label2();
    platform::forms::TextBox& txtPassword();
    platform::forms::TextBox& txtConfirm();
    platform::forms::CommandButton& cmdOK();

    static constexpr int kMinimumLength = 8;

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) override;

private:
    void cmdOK_Click();
    // Shows the refusal, empties both boxes and puts the focus into the first.
    void refuse(const std::string& message);

    platform::dao::Recordset* users_ = nullptr;
    std::string userName_;
    struct Made {
        platform::forms::Label* lblNotice = nullptr;
        platform::forms::Label* Label1 = nullptr;
        platform::forms::Label* Label2 = nullptr;
        platform::forms::TextBox* txtPassword = nullptr;
        platform::forms::TextBox* txtConfirm = nullptr;
        platform::forms::CommandButton* cmdOK = nullptr;
    } c_;
};
