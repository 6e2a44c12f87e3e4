#include "vanilla/startup/frmLogin.h"

#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/sys/password.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "platform/win/metrics.h"
#include "userkeeper/USERKEEPER_MODULE.h"
#include "userkeeper/frmExpiredPassword.h"
#include "vanilla/startup/LOGIN_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
using platform::com::Variant;

namespace {

constexpr unsigned kExclamation = 48;

bool isMissing(const Variant& v) { return v.vt == platform::com::VT_NULL || v.vt == platform::com::VT_EMPTY; }

// Whether the user's row says the password has expired: expirable, and more calendar days
// since its date than the Config row's lifetime (a missing date or lifetime never expires).
bool PasswordExpired(platform::dao::Recordset& users, platform::dao::Recordset& config) {
    const Variant expirable = users["Expirable"].value();
    if (isMissing(expirable) || !vb::CBool(expirable)) return false;
    const Variant changed = users["PasswordDate"].value();
    const Variant lifetime = config["PasswordLifetime"].value();
    if (isMissing(changed) || isMissing(lifetime)) return false;
    return static_cast<double>(vb::DateDiff("d", vb::CDate(changed), vb::Date())) > vb::CDbl(lifetime);
}

// A password that matched a legacy scramble, or a hash of other limits, is stored afresh as
// a hash. Whatever keeps it from being stored (a column too narrow for the hash, a lock)
// leaves the old value, and the login stands.
void StoreFreshHash(platform::dao::Recordset& users, const std::string& password) {
    const std::string hash = platform::sys::hashPassword(password);
    if (hash.empty()) return;
    vb::resumeNext([&] {
        users.edit();
        try {
            users["Password"].set_value(Variant::from_utf8(hash));
            users.update();
        } catch (...) {
            users.cancel_update();
            throw;
        }
    });
    vb::Err().Clear();
}

}  // namespace

frmLogin::frmLogin(forms::Module& module) : Form("frmLogin", module) {}

void frmLogin::createControls() {
    setCaption("Orbel GIS Log-In");
    Move(forms::kOmitted, forms::kOmitted, 5160, 2400);
    // Made in the tab order: user name, password, OK, Exit (the picture and the labels take
    // no focus).
    c_.Image1 = &add<forms::Image>("Image1");
    c_.Image1->Move(120, 120, 720, 720);
    c_.Label1 = &add<forms::Label>("Label1");
    c_.Label1->setCaption("User Name:");
    c_.Label1->Move(1020, 240, 1215, 255);
    c_.txtUser = &add<forms::TextBox>("txtUser");
    c_.txtUser->Move(2280, 195, 2655, 315);
    c_.Label2 = &add<forms::Label>("Label2");
    c_.Label2->setCaption("Password:");
    c_.Label2->Move(1020, 720, 1215, 255);
    c_.txtPassword = &add<forms::TextBox>("txtPassword");
    c_.txtPassword->setPasswordChar("*");
    c_.txtPassword->Move(2280, 675, 2655, 315);
    c_.cmdOK = &add<forms::CommandButton>("cmdOK");
    c_.cmdOK->setCaption("OK");
    c_.cmdOK->setDefault(true);
    c_.cmdOK->Move(2280, 1320, 1215, 375);
    c_.cmdOK->Click = [this] { cmdOK_Click(); };
    c_.cmdCancel = &add<forms::CommandButton>("cmdCancel");
    c_.cmdCancel->setCaption("Exit");
    c_.cmdCancel->setCancel(true);
    c_.cmdCancel->Move(3720, 1320, 1215, 375);
    c_.cmdCancel->Click = [this] { Unload(); };
}

void frmLogin::Form_Load() {
    LOGIN_MODULE::LoggedInUser.clear();
    forms::ScreenObject& screen = forms::Screen();
    Move((screen.Width() - Width()) / 2, (screen.Height() - Height()) / 2);
}

void frmLogin::Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) {
    // The user leaves through OK or Exit only.
    if (unloadMode == 0) cancel = 1;
}

frmLogin::Attempt frmLogin::Check() {
    platform::dao::Recordset& users = *LOGIN_MODULE::UsersTable;
    const std::string key = userkeeper::UserKey(c_.txtUser->Text());
    const std::string typed = c_.txtPassword->Text();
    if (!users.seek("=", Variant::from_utf8(key))) return Attempt::Incorrect;
    const std::string stored = userkeeper::TextOf(users, "Password");
    if (!userkeeper::PasswordMatches(stored, typed)) return Attempt::Incorrect;
    if (PasswordExpired(users, *LOGIN_MODULE::ConfigTable)) {
        platform::win::MessageBeep(0);
        frmExpiredPassword& dialog = forms::ThisModule().instance<frmExpiredPassword>();
        dialog.SetUser(users, key);
        dialog.Show(forms::ShowMode::Modal);
        const std::string answer = dialog.Tag();
        dialog.Unload();
        // The new password was just stored as a hash: no second check.
        return answer == "OK" ? Attempt::LoggedIn : Attempt::NotChanged;
    }
    if (userkeeper::NeedsNewHash(stored)) StoreFreshHash(users, typed);
    return Attempt::LoggedIn;
}

void frmLogin::cmdOK_Click() {
    Attempt attempt = Attempt::Incorrect;
    try {
        attempt = Check();
    } catch (const vb::VbError& e) {
        // The user database failed under the check: the start-up ends, as when it cannot be
        // read at all.
        vb::MsgBox(LOGIN_MODULE::kUnexpectedError + e.description(), kExclamation);
        LOGIN_MODULE::LoggedInUser.clear();
        Unload();
        return;
    }
    if (attempt == Attempt::LoggedIn) {
        LOGIN_MODULE::LoggedInUser = c_.txtUser->Text();
        Unload();
        return;
    }
    if (attempt == Attempt::Incorrect) vb::MsgBox(LOGIN_MODULE::kIncorrectLogin, kExclamation);
    c_.txtUser->setText("");
    c_.txtPassword->setText("");
    vb::resumeNext([this] { c_.txtUser->SetFocus(); });
}

forms::Image& frmLogin::Image1() { return touch(), *c_.Image1; }
forms::Label& frmLogin::Label1() { return touch(), *c_.Label1; }
forms::Label& frmLogin::Label2() { return touch(), *c_.Label2; }
forms::TextBox& frmLogin::txtUser() { return touch(), *c_.txtUser; }
forms::TextBox& frmLogin::txtPassword() { return touch(), *c_.txtPassword; }
forms::CommandButton& frmLogin::cmdOK() { return touch(), *c_.cmdOK; }
forms::CommandButton& frmLogin::cmdCancel() { return touch(), *c_.cmdCancel; }
