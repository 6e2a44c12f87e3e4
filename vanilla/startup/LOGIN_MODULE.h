// The login, start-up's very first step: the user database named in USERKEEPER.INI of the
// program folder, the login dialog over its open Users and Config tables, a new password when
// the old one has expired, and the name of the user who logged in. Its texts are fixed
// English, never translated (the translator comes later in the start-up).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::dao {
class Database;
class Recordset;
}  // namespace platform::dao

namespace LOGIN_MODULE {

// Asks for a user name and password until a user logs in (true, after a pause of
// kLoginPauseMs) or the user chooses Exit (false). False after a message when no user
// database is configured, or it cannot be opened and read.
bool Login();

// The user name exactly as it was typed, blanks and case kept; empty until a login succeeds.
extern std::string LoggedInUser;

// While Login runs: the open user database, its Users table on the index UserNameIDX and
// its Config table, each on its first row. Null otherwise.
extern std::shared_ptr<platform::dao::Database> UserDatabase;
extern std::unique_ptr<platform::dao::Recordset> UsersTable;
extern std::unique_ptr<platform::dao::Recordset> ConfigTable;

inline constexpr std::uint64_t kLoginPauseMs = 1500;

// The messages of the login.
inline constexpr const char* kNotConfigured = "No configured administrator database. Check USERKEEPER.INI.";
inline constexpr const char* kUnexpectedError = "Unexpected error occurred: ";
inline constexpr const char* kIncorrectLogin = "Incorrect user name or password.";

}  // namespace LOGIN_MODULE
