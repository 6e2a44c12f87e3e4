#include "userkeeper/USERKEEPER_MODULE.h"

#include <memory>
#include <utility>

#include "platform/com/variant.h"
#include "platform/sys/password.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace userkeeper {

namespace dao = platform::dao;
using platform::com::Variant;

namespace {

// Longest text a stored scramble can come from: its codes must fit in one byte.
constexpr std::int32_t kScrambleLimit = 127;

void tell(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

dao::TableDef UsersLayout() {
    dao::TableDef users(kUsersTable);
    users.add_field("UserName", dao::FieldType::Text, 50)
        .add_field("Password", dao::FieldType::Text, 255)
        .add_field("Expirable", dao::FieldType::Boolean)
        .add_field("PasswordDate", dao::FieldType::Date)
        .add_field("PreviousPassword", dao::FieldType::Text, 255);
    users.add_index(dao::IndexDef::make(kUserNameIndex, "UserName", true));
    return users;
}

dao::TableDef ConfigLayout() {
    dao::TableDef config(kConfigTable);
    config.add_field("PasswordLifetime", dao::FieldType::Long);
    return config;
}

bool CreateUserDatabase(const std::string& path, std::string* error, std::int32_t passwordLifetime) {
    try {
        std::shared_ptr<dao::Database> db = dao::Engine::instance().create(path);
        db->tables().append(UsersLayout());
        db->tables().append(ConfigLayout());
        std::unique_ptr<dao::Recordset> config = db->open_recordset(kConfigTable);
        config->add_new();
        (*config)["PasswordLifetime"].set_value(Variant(passwordLifetime));
        config->update();
        config->close();
        db->close();
        return true;
    } catch (const platform::vb::VbError& e) {
        tell(error, e.description());
        return false;
    }
}

bool AddUser(const std::string& path, std::string_view userName, std::string_view password, bool expirable,
             double passwordDate, std::string* error) {
    std::string why;
    const std::string hash = platform::sys::hashPassword(password, &why);
    if (hash.empty()) {
        tell(error, why);
        return false;
    }
    try {
        std::shared_ptr<dao::Database> db = dao::Engine::instance().open(path);
        std::unique_ptr<dao::Recordset> users = db->open_recordset(kUsersTable);
        users->add_new();
        (*users)["UserName"].set_value(Variant::from_utf8(UserKey(userName)));
        (*users)["Password"].set_value(Variant::from_utf8(hash));
        (*users)["Expirable"].set_value(Variant(expirable));
        (*users)["PasswordDate"].set_value(Variant::from_date(passwordDate));
        users->update();
        users->close();
        db->close();
        return true;
    } catch (const platform::vb::VbError& e) {
        tell(error, e.description());
        return false;
    }
}

std::optional<std::string> ScramblePassword(std::string_view text) {
    namespace vb = platform::vb;
    const std::int32_t n = vb::Len(text);
    if (n > kScrambleLimit) return std::nullopt;
    std::string out;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::string ch = vb::Mid(text, i, 1);
        const std::int32_t code = vb::Asc(ch);
        // A character the code page lacks reads as "?": no stored scramble came from it.
        if (vb::Chr(code) != ch) return std::nullopt;
        const std::string scrambled = vb::Chr(code ^ (n + i));
        out = i % 2 == 1 ? out + scrambled : scrambled + out;
    }
    return out;
}

std::string UserKey(std::string_view typed) { return platform::vb::LCase(platform::vb::Trim(typed)); }

bool PasswordMatches(std::string_view stored, std::string_view typed) {
    if (platform::sys::isPasswordHash(stored)) return platform::sys::verifyPassword(stored, typed);
    const std::optional<std::string> scrambled = ScramblePassword(typed);
    return scrambled && *scrambled == stored;
}

bool NeedsNewHash(std::string_view stored) {
    return !platform::sys::isPasswordHash(stored) || platform::sys::passwordNeedsRehash(stored);
}

std::string TextOf(dao::Recordset& table, std::string_view field) {
    const Variant value = table[field].value();
    if (value.vt == platform::com::VT_NULL || value.vt == platform::com::VT_EMPTY) return {};
    return platform::vb::CStr(value);
}

}  // namespace userkeeper
