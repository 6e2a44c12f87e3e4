/*
 * Checks password hashing: a hash verifies its own password and no near miss, two hashes of one
 * password differ, and damaged or foreign texts give false instead of an error. A separate
 * question, whether a stored hash should be made again, is asked of good, altered and foreign
 * values. The altered values are cut from a fresh good hash, so they follow the current format.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sys/password.h"

using namespace platform::sys;

TEST(Password, HashVerifiesItsOwnPasswordOnly) {
    // The empty password, one outside ASCII and one of 300 bytes are all accepted.
    for (const std::string& password : {std::string(), std::string("secret"), std::string("Pässwörd £€"), std::string(300, 'x')}) {
        const std::string hash = hashPassword(password);
        ASSERT_TRUE(isPasswordHash(hash)) << hash;
        // The length stays bounded however long the password is.
        EXPECT_LT(hash.size(), 128u);
        EXPECT_TRUE(verifyPassword(hash, password)) << password;
        EXPECT_FALSE(verifyPassword(hash, password + "x")) << password;
        EXPECT_FALSE(passwordNeedsRehash(hash));
    }
    EXPECT_FALSE(verifyPassword(hashPassword("Secret"), "secret"));
}

TEST(Password, TwoHashesOfOnePasswordDiffer) {
    const std::string a = hashPassword("same password");
    const std::string b = hashPassword("same password");
    // Equal passwords therefore cannot be found by comparing hashes; verifying has to read what it
    // needs from the hash itself.
    EXPECT_NE(a, b);
    EXPECT_TRUE(verifyPassword(a, "same password"));
    EXPECT_TRUE(verifyPassword(b, "same password"));
}

TEST(Password, DamagedOrForeignValuesVerifyFalse) {
    const std::string good = hashPassword("pw");
    std::string flipped = good;
    // Picks a letter that differs from the present one, so the value really changes.
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';
    std::string otherPasses = good;
    // Replaces four characters, as in ",t=2" to ",t=3". This relies on the number of passes being
    // a single digit other than 3.
    otherPasses.replace(otherPasses.find(",t="), 4, ",t=3");
    // Keeps the length and puts a NUL at index 20; code that treated the value as a C string would
    // stop there.
    const std::string withNul = good.substr(0, 20) + '\0' + good.substr(21);
    const struct {
        const char* what;
        std::string value;
    } cases[] = {
        {"empty", ""},
        {"prefix only", "$argon2id$"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"last character changed", flipped},
        {"other passes", otherPasses},
        {"a NUL inside", withNul},
        {"too long", good + std::string(200, 'A')},
        {"a legacy scramble", "kqfv"},
        {"another algorithm", "$argon2i$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$aGFzaA"},
        // Limits a damaged file chose would cost the memory or time it asks for.
        {"huge memory", "$argon2id$v=19$m=4294967295,t=2,p=1$c29tZXNhbHRzYWx0$aGFzaGhhc2hoYXNoaGFzaA"},
        {"huge passes", "$argon2id$v=19$m=65536,t=4294967295,p=1$c29tZXNhbHRzYWx0$aGFzaGhhc2hoYXNoaGFzaA"},
        {"no numbers", "$argon2id$v=$m=,t=,p=$$"},
        {"number too large", "$argon2id$v=19$m=99999999999999999999999,t=2,p=1$c2FsdA$aGFzaA"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(verifyPassword(c.value, "pw")) << c.what;
    }
    // The untouched hash still verifies, so the refusals above come from the damage.
    EXPECT_TRUE(verifyPassword(good, "pw"));
}

TEST(Password, RehashWantedForOtherLimitsAndForeignValues) {
    const std::string good = hashPassword("pw");
    std::string otherPasses = good;
    otherPasses.replace(otherPasses.find(",t="), 4, ",t=3");
    EXPECT_FALSE(passwordNeedsRehash(good));
    // An otherwise well-formed hash with another number of passes is wanted anew, just like values
    // that are no hash of this kind.
    for (const std::string& value : {otherPasses, std::string(), std::string("kqfv"),
                                     std::string("$argon2i$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$aGFzaA")})
        EXPECT_TRUE(passwordNeedsRehash(value)) << value;
}
