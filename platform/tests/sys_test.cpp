/*
 * Checks the platform::sys helpers for path text, ASCII case, lookup on disk, standard folders,
 * environment variables and file status. Tests that create files or folders do so under the homes
 * the testing support hands out, and expect paths in the spelling used on disk. Some tests change
 * state that the whole process shares, the environment and the current folder, so the order of
 * their steps matters.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

namespace sys = platform::sys;

// A drive is dropped only when a letter stands before the colon: "d:/x/y" becomes "/x/y", while
// "1:\\odd" keeps its "1:" and only has the backslash turned.
TEST(Paths, SeparatorsAndDrives) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"C:\\Data\\Maps\\a.qdf", "/Data/Maps/a.qdf"}, {"d:/x/y", "/x/y"}, {"rel\\dir/file", "rel/dir/file"},
        {"/already/native", "/already/native"},         {"", ""},           {"1:\\odd", "1:/odd"},
    };
    for (const auto& c : cases) EXPECT_EQ(sys::normalizeSeparators(c.in), c.out) << c.in;
    EXPECT_EQ(sys::lastComponent("a\\b/c.cpp"), "c.cpp");
    EXPECT_EQ(sys::lastComponent("c.cpp"), "c.cpp");
    // A trailing separator gives an empty last component, not the folder's name.
    EXPECT_EQ(sys::lastComponent("dir\\"), "");
}

TEST(Text, CaseIsFoldedForAsciiLettersOnly) {
    EXPECT_EQ(sys::lowerAscii("HKEY_Classes_ROOT\\CLSID [Z@]"), "hkey_classes_root\\clsid [z@]");
    EXPECT_EQ(sys::lowerAscii("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");  // UTF-8 bytes stay as they are
    EXPECT_TRUE(sys::equalsNoCase("Win.INI", "WIN.ini"));
    // '@' is 0x40 and '`' is 0x60, the same 0x20 apart as 'A' and 'a', so folding by flipping that
    // bit unchecked would make them equal.
    EXPECT_FALSE(sys::equalsNoCase("@", "`"));  // neighbours of the letters are no letters
    EXPECT_FALSE(sys::equalsNoCase("ab", "abc"));
}

TEST(Paths, NamesAreFoundWhateverTheirCase) {
    auto home = platform::testing::testHome();
    std::filesystem::create_directories(home / "Maps" / "Sheet1");
    std::ofstream(home / "Maps" / "Sheet1" / "orbelgis.ini") << "x";
    // Folders are matched as well as the file, so three components change case here.
    EXPECT_EQ(sys::findPath(home / "MAPS" / "sheet1" / "ORBELGIS.INI"), home / "Maps" / "Sheet1" / "orbelgis.ini");
    // A name that is not there keeps the case asked for, as does everything below it.
    EXPECT_EQ(sys::findPath(home / "maps" / "New" / "FILE.TXT"), home / "Maps" / "New" / "FILE.TXT");
    EXPECT_EQ(sys::findPath(home / "Maps"), home / "Maps");
}

TEST(Folders, DataFolderFollowsOrbelHome) {
    auto home = platform::testing::testHome();
    EXPECT_EQ(sys::dataFolder(), home);
    // Neither level exists yet, so the next call has to make both. It must also read the variable
    // again instead of keeping the earlier answer.
    sys::setEnv("ORBEL_HOME", (home / "nested" / "data").string());
    EXPECT_EQ(sys::dataFolder(), home / "nested" / "data");
    EXPECT_TRUE(std::filesystem::is_directory(home / "nested" / "data"));
    // Without ORBEL_HOME: the user's data folder, made where it is missing (here inside the
    // test's own home).
    sys::unsetEnv("ORBEL_HOME");
    const auto user = platform::testing::userHome();
    // This stops the test before dataFolder() could make folders in a home that is not the test's
    // own.
    ASSERT_EQ(sys::getEnv("HOME"), user.string());
    EXPECT_EQ(sys::dataFolder(), user / ".local/share/orbel");
    EXPECT_TRUE(std::filesystem::is_directory(user / ".local/share/orbel"));
    EXPECT_TRUE(std::filesystem::is_directory(sys::programFolder()));
    EXPECT_FALSE(sys::tempFolder().string().ends_with("/"));
}

TEST(Folders, CurrentFolderAndAbsolutePaths) {
    // The current folder is reported with symbolic links resolved, so the expected path has to be
    // canonical too.
    const auto home = std::filesystem::canonical(platform::testing::testHome());
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(home);
    EXPECT_EQ(sys::currentFolder(), home);
    EXPECT_EQ(sys::absolutePath("a/b.ntf"), home / "a/b.ntf");
    EXPECT_EQ(sys::absolutePath("/x/y"), std::filesystem::path("/x/y"));
    // Later tests in the process share the current folder. The checks above are EXPECTs, so a
    // failed one still reaches this line.
    std::filesystem::current_path(before);
}

TEST(Environment, SetGetUnset) {
    sys::setEnv("ORBEL_TEST_VAR", "value");
    EXPECT_EQ(sys::getEnv("ORBEL_TEST_VAR"), "value");
    sys::unsetEnv("ORBEL_TEST_VAR");
    EXPECT_FALSE(sys::getEnv("ORBEL_TEST_VAR"));
}

TEST(FileStatusTest, ReportsKindSizeAndMissing) {
    auto home = platform::testing::testHome();
    std::ofstream(home / "f.bin") << "12345";
    sys::FileStatus st;
    ASSERT_EQ(sys::fileStatus((home / "f.bin").string(), st), 0);
    EXPECT_EQ(st.size, 5u);
    EXPECT_FALSE(st.isDirectory);
    // The same st is used again, so the call has to replace what the file left in it.
    ASSERT_EQ(sys::fileStatus(home.string(), st), 0);
    EXPECT_TRUE(st.isDirectory);
    EXPECT_EQ(sys::fileStatus((home / "none").string(), st), ENOENT);
}
