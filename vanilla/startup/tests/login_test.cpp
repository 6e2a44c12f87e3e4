/*
 * Runs the LOGIN_MODULE login against user databases built for each test, with its dialogs
 * answered by code. A modal-show hook stands in for the user: Login shows the dialog, the hook
 * types names and passwords and presses buttons, and Login returns to the test once the dialog is
 * gone. The program folder, the clocks and LoggedInUser are state the whole process shares, so the
 * fixture sets or clears them around each test. The database and USERKEEPER.INI must be on disk,
 * and the hook set, before Login is called. Between them the tests check its result, the messages,
 * the dialog and the stored rows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/dao/dao.h"
#include "platform/sys/clock.h"
#include "platform/sys/password.h"
#include "platform/testing/golden.h"
#include "platform/vb/datetime.h"
#include "platform/win/metrics.h"
#include "userkeeper/USERKEEPER_MODULE.h"
#include "userkeeper/frmExpiredPassword.h"
#include "userkeeper/tests/userkeeper_testing.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/LOGIN_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmLogin.h"

namespace forms = platform::forms;
namespace ui = platform::ui;
namespace L = LOGIN_MODULE;
using userkeeper_testing::readUser;
using userkeeper_testing::Stored;
using userkeeper_testing::typeKeys;
using userkeeper_testing::UserRow;
using userkeeper_testing::writeUser;

namespace {

// The whole part counts days and the fraction is the time of day, so .25 is six hours. A time
// other than midnight matters: it shows whether password age is counted in calendar days or in
// elapsed ones.
constexpr double kLoginToday = 46021.25;  // 30 December 2025, 06:00
// Added to a whole day it gives about 23:45, later in the day than the login at 06:00. A password
// set then is always a fraction of a day younger than the calendar days suggest.
constexpr double kLateInTheDay = 0.99;

// One hash per password for the whole run: each costs a tenth of a second.
const std::string& HashOf(const std::string& password) {
    // The map lives until the process ends, and inserting into a std::map does not move its
    // elements, so a returned reference stays good while other passwords are added.
    static std::map<std::string, std::string> made;
    // operator[] adds an empty string for a password not met before; the empty string is the sign
    // that the hash is still to be made.
    std::string& hash = made[password];
    if (hash.empty()) hash = platform::sys::hashPassword(password);
    return hash;
}

// What the login dialog is given in one attempt, and what the attempt shows.
struct LoginTry {
    // The cases fill this struct by position, as in {"late", "late-pass", nullptr, true}, so the
    // order of the fields must stay as it is.
    std::string user, password;
    // The message the attempt shows (nullptr: none).
    const char* message = nullptr;
    // The password has expired: the dialog asking for a new one appears, and is given one
    // (true) or left without one (false).
    std::optional<bool> changePassword = std::nullopt;
};

// Gives each test a program folder of its own and holds the script that answers the dialogs. The
// hook set by LoginWith works on this object's fields, so it is only good while the test runs.
class LoginTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        programFolder_ = platform::testing::testHome() / "program";
        std::filesystem::create_directories(programFolder_);
        TREVAST_MODULE::SetProgramFolder(programFolder_.string());
        // The pause after a login then passes on the manual clock, and the tickCount64 readings in
        // DialogCases can measure it.
        platform::sys::useManualClock(true);
        // Password ages are counted from this fixed moment, so the expiry cases give the same
        // answer on whatever day the tests run.
        platform::vb::pinClock(kLoginToday);
        // Only the path is set here. Each test makes the file itself, because the tests need
        // different layouts and rows.
        database_ = (platform::testing::testHome() / "users.mdb").string();
    }
    // What is undone here is global to the process and would reach the next test. The base class
    // is torn down last, the reverse of SetUp.
    void TearDown() override {
        L::LoggedInUser.clear();
        TREVAST_MODULE::SetProgramFolder("");
        platform::vb::pinClock(std::nullopt);
        platform::sys::useManualClock(false);
        AppTest::TearDown();
    }

    // Opening the stream replaces an earlier file, and the temporary stream closes at the end of
    // the statement, so the text is on disk before Login reads it. An empty path leaves the
    // Database entry with nothing after it.
    void WriteUserkeeperIni(const std::string& database) {
        std::ofstream(programFolder_ / "USERKEEPER.INI") << "[Database]\r\nDatabase=" << database << "\r\n";
    }
    // The user database of the dialog's cases, named in USERKEEPER.INI; passwords expire
    // after 30 days.
    void MakeUsers() {
        // ASSERT_TRUE returns from the function it stands in, which is why this helper must be
        // void.
        ASSERT_TRUE(userkeeper::CreateUserDatabase(database_, nullptr, 30));
        WriteUserkeeperIni(database_);
        // Whole days, here 46021, so that the dates below can place their own time of day.
        const double today = std::floor(kLoginToday);
        writeUser(database_, "ann", HashOf("ann-pass"));
        // An empty password and, in the next row, a missing one are different stored values; the
        // cases expect an empty entry to match both.
        writeUser(database_, "empty", std::string());
        writeUser(database_, "missing", std::nullopt);
        // 46021 - 30 + 0.99 is 45991.99: 30 calendar days before the login, though only 29.26 days
        // have passed. With a lifetime of 30 this is the last day it is valid.
        writeUser(database_, "due", HashOf("due-pass"), std::nullopt, true,
                  today - 30 + kLateInTheDay);
        // 46021 - 31 + 0.99 is 45990.99, which is 31 calendar days back but 30.26 elapsed days. A
        // check that cut the elapsed time to whole days would get 30 and let it pass; the cases
        // expect it to have expired.
        writeUser(database_, "late", HashOf("late-pass"), std::nullopt, true,
                  today - 31 + kLateInTheDay);
        // Far older than the lifetime, so only the false before the date keeps this password from
        // expiring.
        writeUser(database_, "never", HashOf("never-pass"), std::nullopt, false, today - 1000);
        writeUser(database_, "undated", HashOf("undated-pass"), std::nullopt, true);
    }

    // Runs Login with the dialog given the tries in turn, then Exit when it is still up.
    bool LoginWith(std::vector<LoginTry> tries) {
        // The hook stays set after this function returns, so it holds its own copy of the tries.
        // It is also entered again for dialogs that open while the login dialog's OK is being
        // handled, which is why it sorts the forms by type first.
        forms::setModalShowHook([this, tries](forms::Form& shown) {
            if (auto* box = dynamic_cast<frmMsgBox*>(&shown)) return vanilla_testing::answerMessageBoxByPrompter(*box);
            if (auto* expired = dynamic_cast<frmExpiredPassword*>(&shown)) return AnswerExpired(*expired);
            auto* login = dynamic_cast<frmLogin*>(&shown);
            // A form the script does not know fails the test and is hidden, so that it is not left
            // waiting for an answer.
            if (!login) {
                ADD_FAILURE() << "unexpected modal form " << shown.Name();
                return shown.Hide();
            }
            EXPECT_EQ(L::LoggedInUser, "") << "emptied when the dialog opens";
            for (const LoginTry& t : tries) {
                SCOPED_TRACE("user \"" + t.user + "\", password \"" + t.password + "\"");
                // A try needs the dialog still up. A try that logs in closes it, so such a try has
                // to be the last in its list.
                ASSERT_TRUE(login->loaded() && login->Visible()) << "the dialog went before this try";
                // AnswerExpired sets this flag during the click below. Clearing it for each try
                // keeps an earlier try's expired password from counting for this one.
                expiredShown_ = false;
                expiredChange_ = t.changePassword.value_or(false);
                // The answer must be queued before the click, because the message comes up and is
                // answered inside the call that presses OK.
                if (t.message) answerNextMessage(ui::IDOK, t.message);
                // Taken before the click, so the check below sees the beeps of this try alone.
                const int beeps = platform::win::beepCount();
                login->txtUser().setText(t.user);
                login->txtPassword().setText(t.password);
                // Setting the button's value presses it. Messages and the expired-password dialog
                // have come and gone by the time this returns, so the checks can follow at once.
                login->cmdOK().setValue(true);
                // With changePassword unset the expired dialog must not have appeared; with either
                // true or false it must have.
                EXPECT_EQ(expiredShown_, t.changePassword.has_value());
                EXPECT_EQ(platform::win::beepCount() - beeps, t.changePassword ? 1 : 0);
                // The dialog stays up after a refused try, and then both boxes must be empty for
                // the next one.
                if (login->loaded() && login->Visible()) {
                    EXPECT_EQ(login->txtUser().Text(), "");
                    EXPECT_EQ(login->txtPassword().Text(), "");
                }
            }
            // Reached with the dialog up when the list is empty or its last try failed; without
            // Exit here Login would have no end to its dialog.
            if (login->loaded() && login->Visible()) login->cmdCancel().setValue(true);
        });
        return L::Login();
    }
    // The expired-password dialog is given a new password, or hidden without one.
    void AnswerExpired(frmExpiredPassword& dialog) {
        // Tells LoginWith that the dialog came up; whether a new password is typed was settled
        // there, in expiredChange_, before the click.
        expiredShown_ = true;
        if (expiredChange_) {
            dialog.txtPassword().setText(kNewPassword);
            dialog.txtConfirm().setText(kNewPassword);
            answerNextMessage(ui::IDOK, "Password changed.");
            dialog.cmdOK().setValue(true);
        }
        // A dialog left without a new password is still visible here and is hidden as it stands.
        // After a successful change it is hidden only if OK did not already do so.
        if (dialog.Visible()) dialog.Hide();
    }

    static constexpr const char* kNewPassword = "brand-new-pass";
    std::filesystem::path programFolder_;
    std::string database_;
    // These two flags carry one try's script between LoginWith and AnswerExpired, which run at
    // different depths of the same click.
    bool expiredShown_ = false;
    bool expiredChange_ = false;
};

}  // namespace

// Each case is a full login against a fresh database. The expected user is the name exactly as
// typed when the login succeeds, and empty when it does not.
TEST_F(LoginTest, DialogCases) {
    const char* incorrect = L::kIncorrectLogin;
    const struct {
        const char* what;
        std::vector<LoginTry> tries;
        bool loggedIn;
        const char* user;
    } cases[] = {
        {"blanks and capitals find the lower-case row; the name stays as typed",
         {{"  ANN ", "ann-pass"}}, true, "  ANN "},
        {"a name of blanks is sought as an empty key", {{"   ", "", incorrect}, {"   ", "ann-pass", incorrect}}, false,
         ""},
        {"an empty password matches an empty stored one", {{"empty", ""}}, true, "empty"},
        {"an empty password matches a missing one", {{"missing", ""}}, true, "missing"},
        {"an empty password matches no other", {{"ann", "", incorrect}}, false, ""},
        {"a wrong password, then the right one", {{"ann", "ANN-PASS", incorrect}, {"ann", "ann-pass"}}, true, "ann"},
        {"an unknown user", {{"bob", "ann-pass", incorrect}}, false, ""},
        {"a password exactly the lifetime old is still valid", {{"due", "due-pass"}}, true, "due"},
        {"one calendar day more: the new password is asked for, then the login completes",
         {{"late", "late-pass", nullptr, true}}, true, "late"},
        {"no new password: back to the dialog without a message",
         {{"late", "late-pass", nullptr, false}, {"ann", "ann-pass"}}, true, "ann"},
        {"a password that does not expire", {{"never", "never-pass"}}, true, "never"},
        {"an expirable password without a date", {{"undated", "undated-pass"}}, true, "undated"},
        {"Exit at once", {}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The database is built anew for each case because a case can change it: one gives "late"
        // a new password, and the next needs "late-pass" to be valid again.
        std::filesystem::remove(database_);
        MakeUsers();
        const std::uint64_t start = platform::sys::tickCount64();
        EXPECT_EQ(LoginWith(c.tries), c.loggedIn);
        EXPECT_EQ(L::LoggedInUser, c.user);
        // A login pauses before the start-up goes on; an exit does not.
        const std::uint64_t waited = platform::sys::tickCount64() - start;
        if (c.loggedIn) EXPECT_GE(waited, L::kLoginPauseMs);
        else EXPECT_LT(waited, L::kLoginPauseMs);
        // Login must let go of the database and the table on both ways out; the next case also
        // deletes the file they belong to.
        EXPECT_EQ(L::UserDatabase, nullptr);
        EXPECT_EQ(L::UsersTable, nullptr);
        EXPECT_FALSE(forms::ThisModule().instance<frmLogin>().loaded());
    }
}

// Follows one scrambled password through refused logins, the login that replaces it with a hash,
// and logins against that hash.
TEST_F(LoginTest, LegacyRowLogsInAndIsRehashedOnce) {
    ASSERT_TRUE(userkeeper::CreateUserDatabase(database_));
    WriteUserkeeperIni(database_);
    const std::string legacy = *userkeeper::ScramblePassword("Old Secret");
    writeUser(database_, "dora", legacy, std::string("kept as it was"));

    // Wrong passwords fail against the legacy form and change nothing.
    EXPECT_FALSE(LoginWith({{"dora", "old secret", L::kIncorrectLogin}, {"dora", "Old Secret ", L::kIncorrectLogin}}));
    EXPECT_EQ(readUser(database_, "dora").password, legacy);

    // The capital in "Dora" still finds the row "dora"; the password is typed exactly.
    EXPECT_TRUE(LoginWith({{"Dora", "Old Secret"}}));
    const UserRow rehashed = readUser(database_, "dora");
    ASSERT_TRUE(rehashed.password);
    // rfind with position 0 looks only at the start of the text, so 0 means that the stored value
    // begins with the argon2id tag.
    EXPECT_EQ(rehashed.password->rfind("$argon2id$", 0), 0u) << *rehashed.password;
    EXPECT_EQ(rehashed.previous, "kept as it was");
    EXPECT_EQ(rehashed.passwordDate, 0) << "the password did not change";

    // The hash logs in as the scramble did, and is kept; wrong passwords fail against it.
    EXPECT_FALSE(LoginWith({{"dora", "old secret", L::kIncorrectLogin}, {"dora", "", L::kIncorrectLogin}}));
    EXPECT_TRUE(LoginWith({{"dora", "Old Secret"}}));
    // Comparing the whole stored text shows that this login did not write a new hash: hashing
    // again with another salt would change it.
    EXPECT_EQ(readUser(database_, "dora").password, rehashed.password);
}

// The hash cannot fit into 20 characters. The login must still succeed, and the row must keep the
// old value instead of a cut-off hash that no password would match.
TEST_F(LoginTest, AColumnTooNarrowForTheHashKeepsTheLegacyValue) {
    {
        // The inner block lets go of the database and the recordset before the login opens the
        // same file.
        std::shared_ptr<platform::dao::Database> db = platform::dao::Engine::instance().create(database_);
        platform::dao::TableDef users = userkeeper::UsersLayout();
        for (auto& f : users.fields)
            if (f.name == "Password") f.size = 20;
        db->tables().append(users);
        db->tables().append(userkeeper::ConfigLayout());
        // Login needs a row in Config, as the "no Config row" case shows, and a database built by
        // hand has none. One row with its default values is enough.
        std::unique_ptr<platform::dao::Recordset> config = db->open_recordset("Config");
        config->add_new();
        config->update();
        config->close();
        db->close();
    }
    WriteUserkeeperIni(database_);
    const std::string legacy = *userkeeper::ScramblePassword("narrow");
    writeUser(database_, "eve", legacy);
    EXPECT_TRUE(LoginWith({{"eve", "narrow"}}));
    EXPECT_EQ(L::LoggedInUser, "eve");
    EXPECT_EQ(readUser(database_, "eve").password, legacy);
}

// Each case breaks one thing Login needs before it can show the dialog, and expects one message, a
// false result and no dialog.
TEST_F(LoginTest, UserDatabaseFailuresEndTheLoginBeforeTheDialog) {
    namespace dao = platform::dao;
    const std::filesystem::path home = platform::testing::testHome();
    // Each case makes the file USERKEEPER.INI names (or none) and answers the path written.
    const struct {
        const char* what;
        std::function<std::optional<std::string>()> make;
        const char* message;
    } cases[] = {
        {"no USERKEEPER.INI", [] { return std::nullopt; }, L::kNotConfigured},
        {"no Database key", [] { return std::string(); }, L::kNotConfigured},
        {"no such file",
         [&] { return (home / "none.mdb").string(); }, "Unexpected error occurred: Couldn't find file"},
        {"not a database",
         [&] {
             std::ofstream(home / "text.mdb") << "plain text, no database";
             return (home / "text.mdb").string();
         },
         "Unexpected error occurred: "},
        {"no Users table",
         [&] {
             const std::string path = (home / "nousers.mdb").string();
             auto db = dao::Engine::instance().create(path);
             db->tables().append(userkeeper::ConfigLayout());
             db->close();
             return path;
         },
         "Unexpected error occurred: "},
        {"no UserNameIDX",
         [&] {
             const std::string path = (home / "noindex.mdb").string();
             auto db = dao::Engine::instance().create(path);
             dao::TableDef users = userkeeper::UsersLayout();
             // The table and its fields stay complete, so the missing index is the only thing that
             // can fail.
             users.indexes.clear();
             db->tables().append(users);
             db->tables().append(userkeeper::ConfigLayout());
             db->close();
             return path;
         },
         "Unexpected error occurred: 'UserNameIDX' isn't an index in this table."},
        {"no user",
         [&] {
             const std::string path = (home / "nouser.mdb").string();
             // Creates the tables but adds no user, which leaves Users without a current record.
             userkeeper::CreateUserDatabase(path);
             return path;
         },
         "Unexpected error occurred: No current record."},
        {"no Config row",
         [&] {
             const std::string path = (home / "noconfig.mdb").string();
             auto db = dao::Engine::instance().create(path);
             db->tables().append(userkeeper::UsersLayout());
             db->tables().append(userkeeper::ConfigLayout());
             db->close();
             // The user is needed: with an empty Users table the same message would come from
             // there and the case would not show that Config is read.
             writeUser(path, "ann", HashOf("ann-pass"));
             return path;
         },
         "Unexpected error occurred: No current record."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case left its file behind, and the first one depends on there being none.
        std::filesystem::remove(programFolder_ / "USERKEEPER.INI");
        if (const std::optional<std::string> path = c.make()) WriteUserkeeperIni(*path);
        answerNextMessage(ui::IDOK, c.message);
        const std::size_t before = boxes().boxes().size();
        // These would be valid entries in most of the cases' terms, but they are not meant to be
        // typed: the login must end before the hook is given the dialog.
        EXPECT_FALSE(LoginWith({{"ann", "ann-pass"}}));
        // Exactly one more box than before; ASSERT keeps the next line from reading the last box
        // when none came.
        ASSERT_EQ(boxes().boxes().size(), before + 1);
        EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Exclamation);
        EXPECT_FALSE(forms::ThisModule().instance<frmLogin>().loaded()) << "the dialog was shown";
        EXPECT_EQ(L::UserDatabase, nullptr);
    }
}

TEST_F(LoginTest, AFailureUnderTheCheckEndsTheLogin) {
    MakeUsers();
    forms::setModalShowHook([this](forms::Form& shown) {
        auto& login = dynamic_cast<frmLogin&>(shown);
        // The table is closed while the dialog is up, so the start of the login has succeeded and
        // the failure comes from the check that OK runs.
        L::UsersTable->close();
        answerNextMessage(ui::IDOK, "Unexpected error occurred: Object invalid or no longer set.");
        login.txtUser().setText("ann");
        login.txtPassword().setText("ann-pass");
        login.cmdOK().setValue(true);
        // Unlike a wrong password, which leaves the dialog up for another try, this failure must
        // close it.
        EXPECT_FALSE(login.loaded());
    });
    EXPECT_FALSE(L::Login());
    EXPECT_EQ(L::LoggedInUser, "");
}

TEST_F(LoginTest, DialogDesignKeysAndCloseBox) {
    MakeUsers();
    std::vector<std::string> seen;
    forms::setModalShowHook([&](forms::Form& shown) {
        auto& login = dynamic_cast<frmLogin&>(shown);
        EXPECT_EQ(login.Caption(), "Orbel GIS Log-In");
        EXPECT_EQ(login.Label1().Caption(), "User Name:");
        EXPECT_EQ(login.Label2().Caption(), "Password:");
        EXPECT_EQ(login.txtPassword().PasswordChar(), "*");
        EXPECT_EQ(login.txtUser().PasswordChar(), "");
        // A MaxLength of 0 sets no limit, so long names and passwords are not cut while being
        // typed.
        EXPECT_EQ(login.txtUser().MaxLength(), 0);
        EXPECT_EQ(login.txtPassword().MaxLength(), 0);
        EXPECT_EQ(login.cmdOK().Caption(), "OK");
        EXPECT_TRUE(login.cmdOK().Default());
        EXPECT_EQ(login.cmdCancel().Caption(), "Exit");
        EXPECT_TRUE(login.cmdCancel().Cancel());
        // Tab order: user name, password, OK, Exit.
        QWidget* w = login.txtUser().widget();
        for (forms::Control* next : std::initializer_list<forms::Control*>{&login.txtPassword(), &login.cmdOK(),
                                                                           &login.cmdCancel(), &login.txtUser()}) {
            // Qt's focus chain also holds widgets that Tab passes over, so those without a focus
            // policy or hidden inside the dialog are skipped. The list ends with the user name
            // box, which proves that the order closes into a ring.
            do w = w->nextInFocusChain();
            while (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(login.widget()));
            EXPECT_EQ(w, next->widget()) << next->Name();
        }
        // The close box does nothing.
        login.closeFromControlMenu();
        EXPECT_TRUE(login.loaded() && login.Visible());
        // Enter is OK: a wrong password shows the message.
        login.txtUser().setText("ann");
        login.txtPassword().setText("wrong");
        answerNextMessage(ui::IDOK, L::kIncorrectLogin);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The key goes to the password box, not to the button, so the form itself must pass it on
        // to OK. sendEvent returns after the key is handled, and the checks can follow directly.
        QCoreApplication::sendEvent(login.txtPassword().widget(), &enter);
        EXPECT_TRUE(login.loaded() && login.Visible());
        EXPECT_EQ(login.txtUser().Text(), "");
        // Esc is Exit.
        login.txtUser().setText("ann");
        // The entries are valid on purpose: if Esc acted as OK, Login would return true and the
        // checks after the hook would fail.
        login.txtPassword().setText("ann-pass");
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(login.txtPassword().widget(), &escape);
        EXPECT_FALSE(login.loaded());
    });
    EXPECT_FALSE(L::Login());
    EXPECT_EQ(L::LoggedInUser, "");
}

// What the user sees after typing a name and a password: the captions, the password as
// asterisks, the caret after them.
TEST_F(LoginTest, TheTypedDialogLooksAsTheGolden) {
    MakeUsers();
    // Has to live until the picture is taken, since a blinking caret could be either in or out of
    // it.
    const userkeeper_testing::SteadyCaret caret;
    forms::setModalShowHook([](forms::Form& shown) {
        auto& login = dynamic_cast<frmLogin&>(shown);
        forms::doEvents();  // the window system's activation gives the user name box the focus
        // The tab in the text moves from the name to the password box, so this also relies on the
        // tab order and on the focus being in the first box.
        typeKeys("ann\tann-pass");
        EXPECT_EQ(login.txtUser().Text(), "ann");
        EXPECT_EQ(login.txtPassword().Text(), "ann-pass");
        // Lets the pending repaints of the typed text happen before the picture is taken.
        forms::doEvents();
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(login.widget()), "login_typed"));
        login.cmdCancel().setValue(true);
    });
    EXPECT_FALSE(L::Login());
}
