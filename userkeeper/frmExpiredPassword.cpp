#include "userkeeper/frmExpiredPassword.h"

#include <utility>

#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/sys/password.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"
#include "userkeeper/USERKEEPER_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
using platform::com::Variant;

namespace {
constexpr unsigned kInformation = 64;
constexpr unsigned kExclamation = 48;
}  // namespace

frmExpiredPassword::frmExpiredPassword(forms::Module& module) : Form("frmExpiredPassword", module) {}

void frmExpiredPassword::SetUser(platform::dao::Recordset& users, std::string userName) {
    users_ = &users;
    userName_ = std::move(userName);
}

void frmExpiredPassword::createControls() {
    setCaption("Expired Password");
    Move(forms::kOmitted, forms::kOmitted, 4560, 2880);
    c_.lblNotice = &add<forms::Label>("lblNotice");
    c_.lblNotice->setWordWrap(true);
    c_.lblNotice->setCaption(
        "Your password has expired. Please enter a new password. Your new password must be different "
        "from the last two which you used.");
    c_.lblNotice->Move(120, 120, 4200, 855);
    c_.Label1 = &add<forms::Label>("Label1");
    c_.Label1->setCaption("Password:");
    c_.Label1->Move(120, 1140, 1545, 255);
    c_.txtPassword = &add<forms::TextBox>("txtPassword");
    c_.txtPassword->setPasswordChar("*");
    c_.txtPassword->Move(1680, 1095, 2640, 315);
    c_.Label2 = &add<forms::Label>("Label2");
    c_.Label2->setCaption("Confirm Password:");
    c_.Label2->Move(120, 1560, 1545, 255);
    c_.txtConfirm = &add<forms::TextBox>("txtConfirm");
    c_.txtConfirm->setPasswordChar("*");
    c_.txtConfirm->Move(1680, 1515, 2640, 315);
    c_.cmdOK = &add<forms::CommandButton>("cmdOK");
    c_.cmdOK->setCaption("OK");
    c_.cmdOK->setDefault(true);
    c_.cmdOK->Move(1680, 2040, 1215, 375);
    c_.cmdOK->Click = [this] { cmdOK_Click(); };
}

void frmExpiredPassword::Form_Load() { setTag("CANCEL"); }

void frmExpiredPassword::Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) {
    // Only the program closes it: the user leaves through a new password.
    if (unloadMode == 0) cancel = 1;
}

void frmExpiredPassword::refuse(const std::string& message) {
    vb::MsgBox(message, kInformation);
    c_.txtPassword->setText("");
    c_.txtConfirm->setText("");
    vb::resumeNext([&] { c_.txtPassword->SetFocus(); });
}

void frmExpiredPassword::cmdOK_Click() {
    const std::string password = c_.txtPassword->Text();
    if (vb::Len(password) < kMinimumLength)
        return refuse("Passwords must be at least " + std::to_string(kMinimumLength) +
                      " characters long. Please enter a different password.");
    if (c_.txtConfirm->Text() != password)
        return refuse("Password and confirmed password do not match. Please re-enter both values.");
    if (!users_) return;
    try {
        platform::dao::Recordset& users = *users_;
        users.set_index(userkeeper::kUserNameIndex);
        if (!users.seek("=", Variant::from_utf8(userName_)))
            throw vb::VbError(3021, "frmExpiredPassword", "No current record.");
        const std::string current = userkeeper::TextOf(users, "Password");
        // Stored values of either form are checked by verifying, never by reading them back.
        if (userkeeper::PasswordMatches(current, password) ||
            userkeeper::PasswordMatches(userkeeper::TextOf(users, "PreviousPassword"), password))
            return refuse("You new password must be different from the previous two passwords that you used.");
        std::string why;
        const std::string hash = platform::sys::hashPassword(password, &why);
        if (hash.empty()) throw vb::VbError(7, "frmExpiredPassword", why);
        users.edit();
        try {
            users["PreviousPassword"].set_value(Variant::from_utf8(current));
            users["Password"].set_value(Variant::from_utf8(hash));
            users["PasswordDate"].set_value(Variant::from_date(vb::Now()));
            users.update();
        } catch (...) {
            users.cancel_update();
            throw;
        }
    } catch (const vb::VbError& e) {
        // The change could not be stored: the user stays with the expired password.
        vb::MsgBox("Unexpected error occurred: " + e.description(), kExclamation);
        Hide();
        return;
    }
    vb::MsgBox("Password changed.", kInformation);
    setTag("OK");
    Hide();
}

forms::Label& frmExpiredPassword::lblNotice() { return touch(), *c_.lblNotice; }
forms::Label& frmExpiredPassword::Label1() { return touch(), *c_.Label1; }
forms::Label& frmExpiredPassword::Label2() { return touch(), *c_.Label2; }
forms::TextBox& frmExpiredPassword::txtPassword() { return touch(), *c_.txtPassword; }
forms::TextBox& frmExpiredPassword::txtConfirm() { return touch(), *c_.txtConfirm; }
forms::CommandButton& frmExpiredPassword::cmdOK() { return touch(), *c_.cmdOK; }
