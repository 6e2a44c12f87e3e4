#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/password.h"
#include "platform/vb/strings.h"
#include "userkeeper/USERKEEPER_MODULE.h"
#include "userkeeper/tests/userkeeper_testing.h"

using namespace userkeeper_testing;

namespace {

// The Windows-1252 codes of a text's characters, as two hexadecimal digits each.
std::string CodesOf(const std::string& text) {
    namespace vb = platform::vb;
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::int32_t i = 1; i <= vb::Len(text); ++i) {
        const std::int32_t code = vb::Asc(vb::Mid(text, i, 1));
        out += digits[code >> 4];
        out += digits[code & 15];
    }
    return out;
}

}  // namespace

TEST(ScramblePassword, Vectors) {
    const struct {
        std::string text;
        const char* codes;
    } cases[] = {
        {"", ""},
        {"a", "63"},
        {"ab", "6662"},
        {"passwd1", "69786878797b3f"},
        // Characters above 127 go by their Windows-1252 codes, both ways.
        {"Pa\u00a3\u20acss1", "7e8b6858a97f3f"},
        // 127 characters: the keys run up to 254, through the codes the code page leaves
        // undefined (0x81, 0x8d, ...).
        {std::string(127, 'A'),
         "bcbab8b6b4b2b0aeacaaa8a6a4a2a09e9c9a98969492908e8c8a8886848280fefcfaf8f6f4f2f0eeeceae8e6e4e2e0dedcda"
         "d8d6d4d2d0cecccac8c6c4c2c0c1c3c5c7c9cbcdcfd1d3d5d7d9dbdddfe1e3e5e7e9ebedeff1f3f5f7f9fbfdff8183858789"
         "8b8d8f91939597999b9d9fa1a3a5a7a9abadafb1b3b5b7b9bbbdbf"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> scrambled = userkeeper::ScramblePassword(c.text);
        ASSERT_TRUE(scrambled) << c.text;
        EXPECT_EQ(CodesOf(*scrambled), c.codes) << c.text;
        EXPECT_EQ(platform::vb::Len(*scrambled), platform::vb::Len(c.text));
    }
}

TEST(ScramblePassword, NoScrambleForWhatNoStoredValueCanBe) {
    EXPECT_FALSE(userkeeper::ScramblePassword(std::string(128, 'A')));
    EXPECT_FALSE(userkeeper::ScramblePassword("\u03a9mega"));  // outside Windows-1252
    EXPECT_FALSE(userkeeper::PasswordMatches("", "\u03a9"));
    EXPECT_TRUE(userkeeper::PasswordMatches("", ""));
}

TEST(UserDatabase, CreatedWithLayoutsAndOneConfigRow) {
    const std::string path = userDatabase(30);
    std::string error;
    EXPECT_FALSE(userkeeper::CreateUserDatabase(path, &error)) << "made over an existing file";
    EXPECT_FALSE(error.empty());

    std::shared_ptr<platform::dao::Database> db = platform::dao::Engine::instance().open(path);
    const platform::dao::TableDef users = db->tables().find("Users");
    ASSERT_EQ(users.indexes.size(), 1u);
    EXPECT_EQ(users.indexes[0].name, "UserNameIDX");
    EXPECT_EQ(users.indexes[0].fields_text(), "+UserName");
    for (const char* field : {"Password", "PreviousPassword"}) {
        bool found = false;
        for (const auto& f : users.fields)
            if (f.name == field) {
                found = true;
                EXPECT_EQ(f.type, platform::dao::FieldType::Text);
                EXPECT_EQ(f.size == 0 ? 255 : f.size, 255) << field;
            }
        EXPECT_TRUE(found) << field;
    }
    std::unique_ptr<platform::dao::Recordset> config = db->open_recordset("Config");
    ASSERT_FALSE(config->eof());
    EXPECT_EQ(platform::vb::CDbl(config->fields().find("PasswordLifetime").value()), 30);
    config->move_next();
    EXPECT_TRUE(config->eof());
    config->close();
    db->close();
}

TEST(UserDatabase, AddUserStoresTheKeyAndAHash) {
    const std::string path = userDatabase();
    std::string error;
    ASSERT_TRUE(userkeeper::AddUser(path, "  Sample User ", "secret99", true, 46000.5, &error)) << error;
    const UserRow row = readUser(path, "sample user");
    ASSERT_TRUE(row.found);
    ASSERT_TRUE(row.password);
    EXPECT_TRUE(platform::sys::isPasswordHash(*row.password));
    EXPECT_TRUE(userkeeper::PasswordMatches(*row.password, "secret99"));
    EXPECT_FALSE(userkeeper::PasswordMatches(*row.password, "secret98"));
    EXPECT_EQ(row.passwordDate, 46000.5);
    EXPECT_FALSE(row.previous);

    EXPECT_FALSE(userkeeper::AddUser(path, "SAMPLE USER", "x", false, 0, &error)) << "the same name twice";
    EXPECT_FALSE(userkeeper::AddUser((platform::testing::testHome() / "none.mdb").string(), "a", "b", false, 0, &error));
    EXPECT_NE(error.find("none.mdb"), std::string::npos) << error;
}

TEST(PasswordForms, MatchesAndRenewals) {
    const std::string hash = platform::sys::hashPassword("pass word");
    const std::string legacy = *userkeeper::ScramblePassword("pass word");
    EXPECT_TRUE(userkeeper::PasswordMatches(hash, "pass word"));
    EXPECT_TRUE(userkeeper::PasswordMatches(legacy, "pass word"));
    for (const char* wrong : {"Pass word", "pass word ", "", "pass"}) {
        EXPECT_FALSE(userkeeper::PasswordMatches(hash, wrong)) << wrong;
        EXPECT_FALSE(userkeeper::PasswordMatches(legacy, wrong)) << wrong;
    }
    EXPECT_FALSE(userkeeper::NeedsNewHash(hash));
    EXPECT_TRUE(userkeeper::NeedsNewHash(legacy));
    EXPECT_TRUE(userkeeper::NeedsNewHash(""));
    EXPECT_EQ(userkeeper::UserKey("  JoHn Smith  "), "john smith");
}
