// What the user administrator's tests share (the login's tests too): a user database in the
// test's home with rows written as the test gives them (either password form, or none), and
// the row read back; keys typed into the focused box under a steady caret, for the dialogs'
// pictures. No QApplication: a program that shows forms makes its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QStyleHints>
#include <QWidget>

#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "userkeeper/USERKEEPER_MODULE.h"

namespace userkeeper_testing {

// A stored value as a row holds it; nothing is Null.
using Stored = std::optional<std::string>;

inline platform::com::Variant storedValue(const Stored& v) {
    return v ? platform::com::Variant::from_utf8(*v) : platform::com::Variant::null();
}

// A user database at users.mdb in the test's home.
inline std::string userDatabase(std::int32_t lifetime = userkeeper::kDefaultPasswordLifetime) {
    const std::string path = (platform::testing::testHome() / "users.mdb").string();
    std::string error;
    EXPECT_TRUE(userkeeper::CreateUserDatabase(path, &error, lifetime)) << error;
    return path;
}

// A row written as given, not through AddUser: the name as stored, the password values in
// whatever form the test wants.
inline void writeUser(const std::string& path, const std::string& name, const Stored& password,
                      const Stored& previous = std::nullopt, bool expirable = false, double passwordDate = 0) {
    std::shared_ptr<platform::dao::Database> db = platform::dao::Engine::instance().open(path);
    std::unique_ptr<platform::dao::Recordset> users = db->open_recordset(userkeeper::kUsersTable);
    users->add_new();
    (*users)["UserName"].set_value(platform::com::Variant::from_utf8(name));
    (*users)["Password"].set_value(storedValue(password));
    (*users)["PreviousPassword"].set_value(storedValue(previous));
    (*users)["Expirable"].set_value(platform::com::Variant(expirable));
    if (passwordDate != 0) (*users)["PasswordDate"].set_value(platform::com::Variant::from_date(passwordDate));
    users->update();
    users->close();
    db->close();
}

// The row of a stored name, fields as text (Null as nothing).
struct UserRow {
    bool found = false;
    Stored password, previous;
    double passwordDate = 0;
};

inline UserRow readUser(const std::string& path, const std::string& name) {
    namespace com = platform::com;
    UserRow row;
    std::shared_ptr<platform::dao::Database> db = platform::dao::Engine::instance().open(path);
    std::unique_ptr<platform::dao::Recordset> users = db->open_recordset(userkeeper::kUsersTable);
    users->set_index(userkeeper::kUserNameIndex);
    if (users->seek("=", com::Variant::from_utf8(name))) {
        row.found = true;
        const auto text = [&](const char* field) -> Stored {
            const com::Variant v = (*users)[field].value();
            if (v.vt == com::VT_NULL) return std::nullopt;
            return platform::vb::CStr(v);
        };
        row.password = text("Password");
        row.previous = text("PreviousPassword");
        const com::Variant date = (*users)["PasswordDate"].value();
        if (date.vt != com::VT_NULL) row.passwordDate = platform::vb::CDbl(date);
    }
    users->close();
    db->close();
    return row;
}

// The caret shown without blinking while it lives, so that a picture of a dialog with the
// focus in a text box is the same at every grab.
class SteadyCaret {
public:
    SteadyCaret() : flashTime_(QGuiApplication::styleHints()->cursorFlashTime()) {
        QGuiApplication::styleHints()->setCursorFlashTime(0);
    }
    ~SteadyCaret() { QGuiApplication::styleHints()->setCursorFlashTime(flashTime_); }
    SteadyCaret(const SteadyCaret&) = delete;
    SteadyCaret& operator=(const SteadyCaret&) = delete;

private:
    int flashTime_;
};

// Keys as the user presses them, each to the control that has the focus then; a tab moves
// the focus on.
inline void typeKeys(const std::string& keys) {
    for (const char c : keys) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "no control has the focus for '" << c << "'";
        const int key = c == '\t' ? int{Qt::Key_Tab} : int{QChar::fromLatin1(c).toUpper().unicode()};
        const QString text = c == '\t' ? QString() : QString(QChar::fromLatin1(c));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(focused, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(focused, &release);
    }
}

}  // namespace userkeeper_testing
