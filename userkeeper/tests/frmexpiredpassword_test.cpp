#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>

#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/object.h"
#include "platform/sys/clock.h"
#include "platform/sys/password.h"
#include "platform/testing/golden.h"
#include "platform/vb/datetime.h"
#include "userkeeper/frmExpiredPassword.h"
#include "userkeeper/tests/userkeeper_testing.h"

using namespace userkeeper_testing;
namespace forms = platform::forms;
namespace ui = platform::ui;

namespace {

QApplication& ExpiredPasswordApp() {
    static int argc = 1;
    static char name[] = "userkeeper_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

constexpr double kToday = 46021.25;  // 30 December 2025, 06:00
constexpr const char* kTooShort =
    "Passwords must be at least 8 characters long. Please enter a different password.";
constexpr const char* kNoMatch = "Password and confirmed password do not match. Please re-enter both values.";
constexpr const char* kUsedBefore = "You new password must be different from the previous two passwords that you used.";

enum class StoredForm { Hash, Legacy };

std::string storedAs(StoredForm form, const std::string& password) {
    return form == StoredForm::Hash ? platform::sys::hashPassword(password) : *userkeeper::ScramblePassword(password);
}

class ExpiredPasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ExpiredPasswordApp();
        platform::sys::useManualClock(true);
        platform::vb::pinClock(kToday);
        forms::setUncaughtErrorHandler([](const platform::vb::VbError& e) {
            ADD_FAILURE() << "uncaught error in a handler: " << forms::uncaughtReportText(e);
        });
    }
    void TearDown() override {
        forms::setModalShowHook({});
        forms::setUncaughtErrorHandler({});
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        while (loaded.Count() > 0) loaded.Item(static_cast<std::int16_t>(loaded.Count() - 1)).Unload();
        platform::vb::pinClock(std::nullopt);
        platform::sys::useManualClock(false);
    }

    // Shows the dialog for the stored name over an open Users table; each attempt types a
    // password and its confirmation and presses OK, the next message answered and recorded.
    // A dialog still up after the last attempt is hidden, as no button of its own can.
    // Answers the dialog's Tag.
    std::string ShowWith(const std::string& path, const std::string& name,
                         std::vector<std::pair<std::string, std::string>> attempts) {
        std::shared_ptr<platform::dao::Database> db = platform::dao::Engine::instance().open(path);
        std::unique_ptr<platform::dao::Recordset> users = db->open_recordset(userkeeper::kUsersTable);
        users->set_index(userkeeper::kUserNameIndex);
        frmExpiredPassword& dialog = forms::ThisModule().instance<frmExpiredPassword>();
        dialog.SetUser(*users, name);
        forms::setModalShowHook([&](forms::Form& shown) {
            ASSERT_EQ(&shown, &dialog);
            for (const auto& [password, confirm] : attempts) {
                if (!dialog.Visible()) {
                    ADD_FAILURE() << "the dialog went before the attempt " << password;
                    break;
                }
                dialog.txtPassword().setText(password);
                dialog.txtConfirm().setText(confirm);
                platform::testing::scriptedPrompter().expect(ui::IDOK);
                dialog.cmdOK().setValue(true);
                if (dialog.Visible()) {
                    EXPECT_EQ(dialog.txtPassword().Text(), "") << password;
                    EXPECT_EQ(dialog.txtConfirm().Text(), "") << password;
                }
            }
            if (dialog.Visible()) dialog.Hide();
        });
        dialog.Show(forms::ShowMode::Modal);
        const std::string answer = dialog.Tag();
        dialog.Unload();
        users->close();
        db->close();
        return answer;
    }
    // The texts of the messages shown since the last call, each checked for its icon.
    std::vector<std::string> Messages(ui::Icon icon = ui::Icon::Information) {
        const auto& boxes = platform::testing::scriptedPrompter().boxes();
        std::vector<std::string> out;
        for (; seen_ < boxes.size(); ++seen_) {
            EXPECT_EQ(boxes[seen_].icon, icon) << boxes[seen_].text;
            out.push_back(boxes[seen_].text);
        }
        return out;
    }
    std::size_t seen_ = 0;
};

}  // namespace

TEST_F(ExpiredPasswordTest, DesignAndCloseBoxRefused) {
    frmExpiredPassword& dialog = forms::ThisModule().instance<frmExpiredPassword>();
    EXPECT_EQ(dialog.Caption(), "Expired Password");
    EXPECT_EQ(dialog.lblNotice().Caption(),
              "Your password has expired. Please enter a new password. Your new password must be different "
              "from the last two which you used.");
    EXPECT_EQ(dialog.Label1().Caption(), "Password:");
    EXPECT_EQ(dialog.Label2().Caption(), "Confirm Password:");
    EXPECT_EQ(dialog.txtPassword().PasswordChar(), "*");
    EXPECT_EQ(dialog.txtConfirm().PasswordChar(), "*");
    EXPECT_EQ(dialog.cmdOK().Caption(), "OK");
    EXPECT_TRUE(dialog.cmdOK().Default());
    EXPECT_EQ(dialog.Tag(), "CANCEL");
    dialog.Show();
    dialog.closeFromControlMenu();
    EXPECT_TRUE(dialog.loaded());
    EXPECT_TRUE(dialog.Visible());
}

// What the user sees with a new password typed and confirmed: the notice wrapped, both
// passwords as asterisks, the caret after the second.
TEST_F(ExpiredPasswordTest, TheTypedDialogLooksAsTheGolden) {
    const SteadyCaret caret;
    frmExpiredPassword& dialog = forms::ThisModule().instance<frmExpiredPassword>();
    dialog.Show();
    forms::doEvents();  // the window system's activation gives the first box the focus
    typeKeys("brand-new\tbrand-new");
    EXPECT_EQ(dialog.txtPassword().Text(), "brand-new");
    EXPECT_EQ(dialog.txtConfirm().Text(), "brand-new");
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(dialog.widget()),
                                                 "expired_password_typed"));
}

TEST_F(ExpiredPasswordTest, RefusesShortUnconfirmedAndReusedPasswordsInEitherStoredForm) {
    for (const StoredForm current : {StoredForm::Hash, StoredForm::Legacy})
        for (const StoredForm previous : {StoredForm::Hash, StoredForm::Legacy}) {
            SCOPED_TRACE(testing::Message() << "current " << int(current) << ", previous " << int(previous));
            const std::string path = userDatabase();
            const std::string currentValue = storedAs(current, "current-1");
            const std::string previousValue = storedAs(previous, "previous-1");
            userkeeper_testing::writeUser(path, "ann", currentValue, previousValue, true, kToday - 100);
            const std::string answer = ShowWith(path, "ann",
                                                {{"short-7", "short-7"},
                                                 {"p\u00e4ssw\u00f6r", "p\u00e4ssw\u00f6r"},  // 7 characters, 9 bytes
                                                 {"brand-new-1", "brand-new-2"},
                                                 {"current-1", "current-1"},
                                                 {"previous-1", "previous-1"}});
            EXPECT_EQ(answer, "CANCEL");
            EXPECT_EQ(Messages(), (std::vector<std::string>{kTooShort, kTooShort, kNoMatch, kUsedBefore, kUsedBefore}));
            const UserRow row = readUser(path, "ann");
            EXPECT_EQ(row.password, currentValue);
            EXPECT_EQ(row.previous, previousValue);
            EXPECT_EQ(row.passwordDate, kToday - 100);
            std::filesystem::remove(path);
        }
}

TEST_F(ExpiredPasswordTest, NewPasswordStoredAsHashOldOneKeptAsPrevious) {
    const struct {
        const char* what;
        Stored current, previous;
        const char* typed;
    } cases[] = {
        {"hash over hash", platform::sys::hashPassword("current-1"), platform::sys::hashPassword("previous-1"),
         "brand-new-1"},
        {"legacy over legacy", *userkeeper::ScramblePassword("current-1"), *userkeeper::ScramblePassword("previous-1"),
         "brand-new-1"},
        {"nothing stored", std::nullopt, std::nullopt, "eight-ch"},
        {"eight characters in ten bytes", *userkeeper::ScramblePassword("x"), std::nullopt, "p\u00e4ssw\u00f6rd"},
    };
    for (const auto& c : cases) {
        const std::string path = (platform::testing::testHome() / (std::string(c.what) + ".mdb")).string();
        ASSERT_TRUE(userkeeper::CreateUserDatabase(path));
        writeUser(path, "bob", c.current, c.previous, true, kToday - 100);
        EXPECT_EQ(ShowWith(path, "bob", {{c.typed, c.typed}}), "OK") << c.what;
        const UserRow row = readUser(path, "bob");
        ASSERT_TRUE(row.password) << c.what;
        EXPECT_TRUE(platform::sys::isPasswordHash(*row.password)) << c.what;
        EXPECT_TRUE(platform::sys::verifyPassword(*row.password, c.typed)) << c.what;
        EXPECT_EQ(row.previous.value_or(""), c.current.value_or("")) << c.what;
        EXPECT_NEAR(row.passwordDate, kToday, 1.0 / 86400) << c.what;
    }
    const std::vector<std::string> messages = Messages();
    EXPECT_EQ(messages, std::vector<std::string>(std::size(cases), "Password changed."));
}

TEST_F(ExpiredPasswordTest, AColumnTooNarrowForTheHashKeepsTheOldPassword) {
    // A file made elsewhere, its Password column too narrow for a hash.
    const std::string path = (platform::testing::testHome() / "narrow.mdb").string();
    {
        std::shared_ptr<platform::dao::Database> db = platform::dao::Engine::instance().create(path);
        platform::dao::TableDef users = userkeeper::UsersLayout();
        for (auto& f : users.fields)
            if (f.name == "Password") f.size = 50;
        db->tables().append(users);
        db->close();
    }
    const std::string legacy = *userkeeper::ScramblePassword("current-1");
    writeUser(path, "cy", legacy, std::nullopt, true, kToday - 100);
    EXPECT_EQ(ShowWith(path, "cy", {{"brand-new-1", "brand-new-1"}}), "CANCEL");
    const std::vector<std::string> messages = Messages(ui::Icon::Exclamation);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Unexpected error occurred: ", 0), 0u) << messages[0];
    const UserRow row = readUser(path, "cy");
    EXPECT_EQ(row.password, legacy);
    EXPECT_FALSE(row.previous);
}
