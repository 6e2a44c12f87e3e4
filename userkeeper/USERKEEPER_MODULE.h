// The user database as the user administrator keeps it and the main program's login reads
// it: the Users and Config layouts, the files we make, and the two password forms a stored
// value may have (a salted hash, or the legacy scramble of older files).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dao/dao.h"

namespace userkeeper {

// Table Users: one row per user, UserName stored trimmed and in lower case, unique through
// UserNameIDX; Password and PreviousPassword hold a hash (or, in older files, a scramble);
// PasswordDate is the date and time of the last change.
inline constexpr const char* kUsersTable = "Users";
inline constexpr const char* kUserNameIndex = "UserNameIDX";
// Table Config: one row; PasswordLifetime is the number of whole days a password stays valid
// after its PasswordDate.
inline constexpr const char* kConfigTable = "Config";
inline constexpr std::int32_t kDefaultPasswordLifetime = 90;

platform::dao::TableDef UsersLayout();
platform::dao::TableDef ConfigLayout();

// A new user database at `path` (refused when something is there already) with both tables
// and the Config row. False with the cause in *error when it cannot be made.
bool CreateUserDatabase(const std::string& path, std::string* error = nullptr,
                        std::int32_t passwordLifetime = kDefaultPasswordLifetime);

// A new row in Users: the name trimmed and in lower case, the password as a fresh hash,
// PasswordDate a date as the language keeps it (days since 30 December 1899). False with the
// cause in *error (no such database, a name already there, a value too long for its field).
bool AddUser(const std::string& path, std::string_view userName, std::string_view password, bool expirable,
             double passwordDate, std::string* error = nullptr);

// The legacy scramble: each character's Windows-1252 code XOR (length + position, counting
// from 1), odd positions appended and even ones put in front, so the first character ends
// in the middle. Nothing for a text that no stored scramble can be: over 127 characters, or
// holding a character outside Windows-1252.
std::optional<std::string> ScramblePassword(std::string_view text);

// The key a typed user name is sought under: blanks trimmed, lower case.
std::string UserKey(std::string_view typed);

// Whether a typed password is the one a stored value holds, whatever its form: a hash is
// verified, any other value (a missing one is empty) compared with the typed text's
// scramble.
bool PasswordMatches(std::string_view stored, std::string_view typed);

// Whether a stored value that a password matched should be replaced by a fresh hash: a
// legacy scramble, or a hash made with other limits.
bool NeedsNewHash(std::string_view stored);

// A text field's value, a missing (Null) one as an empty text.
std::string TextOf(platform::dao::Recordset& table, std::string_view field);

}  // namespace userkeeper
