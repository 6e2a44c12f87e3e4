/*
 * Checks that makePrivateFolder makes a new folder under the given parent on each call, returns 0
 * or an errno value, and leaves the output path empty when it refuses.
 */
#include "platform/sys/tempfolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>

#include "platform/testing/testing.h"

namespace fs = std::filesystem;
using platform::sys::makePrivateFolder;

TEST(TempFolder, EachCallMakesANewOwnerOnlyFolder) {
    const fs::path parent = platform::testing::testHome();
    std::set<fs::path> made;
    for (int i = 0; i < 5; ++i) {
        fs::path out;
        ASSERT_EQ(makePrivateFolder(parent, "unz", out), 0);
        EXPECT_EQ(out.parent_path(), parent);
        EXPECT_EQ(out.filename().string().rfind("unz", 0), 0u);
        struct stat st {};
        // lstat does not follow links, so a symbolic link to a folder would fail the next check.
        ASSERT_EQ(::lstat(out.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        made.insert(out);
    }
    // The set drops duplicates, so a repeated name would leave fewer than five.
    EXPECT_EQ(made.size(), 5u);
}

TEST(TempFolder, RefusesAMissingParentAndASeparatorInThePrefix) {
    fs::path out;
    EXPECT_EQ(makePrivateFolder(platform::testing::testHome() / "missing", "a", out), ENOENT);
    EXPECT_EQ(makePrivateFolder(platform::testing::testHome(), "../a", out), EINVAL);
    EXPECT_TRUE(out.empty());
}
