/*
 * Runs the login as one guarded sequence: the database path comes from the INI file, the database
 * and its two tables are opened into the shared globals, and a modal dialog works on them. Login
 * never sets the user name itself; it reads LoggedInUser once the dialog has returned. A cleanup
 * object created before the first open resets the globals on each way out.
 */
#include "vanilla/startup/LOGIN_MODULE.h"

#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/sys/clock.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "userkeeper/USERKEEPER_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmLogin.h"

namespace LOGIN_MODULE {

std::string LoggedInUser;
std::shared_ptr<platform::dao::Database> UserDatabase;
std::unique_ptr<platform::dao::Recordset> UsersTable;
std::unique_ptr<platform::dao::Recordset> ConfigTable;

namespace {

constexpr unsigned kExclamation = 48;

// Closes Config, then Users, then the database, however Login leaves.
struct CloseUserDatabase {
    ~CloseUserDatabase() {
        // Each close has its own resumeNext, so one that fails neither stops the others nor throws
        // out of the destructor; the reset follows in either case.
        for (std::unique_ptr<platform::dao::Recordset>* table : {&ConfigTable, &UsersTable}) {
            if (*table) platform::vb::resumeNext([&] { (*table)->close(); });
            table->reset();
        }
        if (UserDatabase) platform::vb::resumeNext([] { UserDatabase->close(); });
        UserDatabase.reset();
    }
};

}  // namespace

bool Login() {
    namespace forms = platform::forms;
    namespace vb = platform::vb;
    const std::string path = vb::CStr(INIFILE_MODULE::QuilGetINIFileValue(
        TREVAST_MODULE::ProgramFolder() + "USERKEEPER.INI", "Database", "Database", ""));
    if (path.empty()) {
        vb::MsgBox(kNotConfigured, kExclamation);
        return false;
    }
    // Declared outside the try, so after a failure the message box comes first and the tables
    // close when Login returns. A failure halfway, say at the Users table, leaves ConfigTable
    // null, which the destructor skips.
    CloseUserDatabase closing;
    bool result = false;
    try {
        UserDatabase = platform::dao::Engine::instance().open(path);
        UsersTable = UserDatabase->open_recordset(userkeeper::kUsersTable);
        UsersTable->set_index(userkeeper::kUserNameIndex);
        ConfigTable = UserDatabase->open_recordset(userkeeper::kConfigTable);
        UsersTable->move_first();
        ConfigTable->move_first();

        frmLogin& dialog = forms::ThisModule().instance<frmLogin>();
        dialog.Show(forms::ShowMode::Modal);
        if (dialog.loaded()) dialog.Unload();
        if (!LoggedInUser.empty()) {
            // The pause lets the dialog's going show before the start-up goes on.
            const std::uint64_t start = platform::sys::tickCount64();
            while (platform::sys::tickCount64() - start < kLoginPauseMs) forms::doEvents();
            result = true;
        }
    } catch (const vb::VbError& e) {
        vb::MsgBox(kUnexpectedError + e.description(), kExclamation);
        return false;
    }
    return result;
}

}  // namespace LOGIN_MODULE
