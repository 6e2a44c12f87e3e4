// Passwords kept as salted hashes: Argon2id in its self-describing text form ("$argon2id$",
// the parameters, the salt and the hash, under 128 characters), at libsodium's interactive
// limits. The text goes into the same columns that older files fill with other forms; a
// stored value that does not start with kPasswordHashPrefix is not a hash of ours.
#pragma once

#include <string>
#include <string_view>

#include "platform/sys/export.h"

namespace platform::sys {

inline constexpr std::string_view kPasswordHashPrefix = "$argon2id$";

// A fresh salted hash of the password's bytes; two calls give different texts. Empty when
// it cannot be made (the memory the hash needs is not to be had), with the cause in *error.
PLATFORM_SYS_API std::string hashPassword(std::string_view password, std::string* error = nullptr);

// Whether the password is the one the hash was made from, compared in constant time. A
// value that is no hash of ours, or a damaged one, verifies false.
PLATFORM_SYS_API bool verifyPassword(std::string_view hash, std::string_view password);

// Whether the hash was made with other limits than hashPassword uses now (or is no hash of
// ours), so that a verified password should be hashed afresh.
PLATFORM_SYS_API bool passwordNeedsRehash(std::string_view hash);

// Whether a stored value is in the hash form (starts with kPasswordHashPrefix).
PLATFORM_SYS_API bool isPasswordHash(std::string_view stored);

}  // namespace platform::sys
