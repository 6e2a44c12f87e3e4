#include "platform/sys/password.h"

#include <charconv>
#include <cstdint>

#include <sodium.h>

namespace platform::sys {

namespace {

// sodium_init is safe to call again and from several threads; it fails only when the
// system cannot give randomness.
bool ready() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// The number after `name=` at the front of `text`, the text moved past it and one `tail`.
bool takeNumber(std::string_view& text, std::string_view name, char tail, std::uint64_t& value) {
    if (text.substr(0, name.size()) != name) return false;
    text.remove_prefix(name.size());
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end == text.data() + text.size() || *end != tail) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return true;
}

// The stored text as the library reads it: NUL-terminated, refused when it cannot be one
// of its hashes (too long, or holding a NUL that would cut it). A stored value is outside
// input: limits beyond the sensitive ones would make a check take the memory or time of a
// damaged file's choosing, so they are refused before the library sees them.
bool asHashText(std::string_view hash, std::string& out) {
    if (hash.size() >= crypto_pwhash_STRBYTES || hash.find('\0') != std::string_view::npos) return false;
    std::string_view rest = hash.substr(kPasswordHashPrefix.size());
    std::uint64_t version = 0, memoryKib = 0, passes = 0, lanes = 0;
    if (!takeNumber(rest, "v=", '$', version) || !takeNumber(rest, "m=", ',', memoryKib) ||
        !takeNumber(rest, "t=", ',', passes) || !takeNumber(rest, "p=", '$', lanes))
        return false;
    if (memoryKib > crypto_pwhash_MEMLIMIT_SENSITIVE / 1024 || passes > 4 * crypto_pwhash_OPSLIMIT_SENSITIVE ||
        lanes != 1)
        return false;
    out.assign(hash);
    return true;
}

}  // namespace

std::string hashPassword(std::string_view password, std::string* error) {
    if (!ready()) {
        if (error) *error = "The password library could not be set up.";
        return {};
    }
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        if (error) *error = "Not enough memory to hash the password.";
        return {};
    }
    return out;
}

bool verifyPassword(std::string_view hash, std::string_view password) {
    std::string text;
    if (!isPasswordHash(hash) || !asHashText(hash, text) || !ready()) return false;
    return crypto_pwhash_str_verify(text.c_str(), password.data(), password.size()) == 0;
}

bool passwordNeedsRehash(std::string_view hash) {
    std::string text;
    if (!isPasswordHash(hash) || !asHashText(hash, text) || !ready()) return true;
    return crypto_pwhash_str_needs_rehash(text.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

bool isPasswordHash(std::string_view stored) { return stored.substr(0, kPasswordHashPrefix.size()) == kPasswordHashPrefix; }

}  // namespace platform::sys
