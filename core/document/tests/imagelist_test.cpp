// Image lists of the older layout converted into a copy of the current one.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/storage/tests/storage_testing.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

using stgtest::FileBytes;
using stgtest::PathIn;
using stgtest::SetFileBytes;

namespace {

namespace fs = std::filesystem;

// The engine's temporary folder (TEMP) in the test home for a scope, so that the copies
// can be looked at.
class TempInHome {
public:
    // The old value is read in the initializer list, before TEMP is changed. The folder is made
    // first, since a conversion is to find TEMP pointing at a folder that exists.
    TempInHome() : m_Previous(platform::sys::getEnv("TEMP")) {
        fs::create_directories(Folder());
        platform::sys::setEnv("TEMP", Folder().string());
    }
    ~TempInHome() {
        // A TEMP that was unset is unset again instead of being left as an empty text, so later
        // tests meet the environment they started with.
        if (m_Previous) platform::sys::setEnv("TEMP", *m_Previous);
        else platform::sys::unsetEnv("TEMP");
    }
    static fs::path Folder() { return platform::testing::testHome() / "temp"; }
    // What the temporary folder holds, one level down.
    static std::vector<std::string> Entries() {
        // The walk is recursive and lists folders as well as files, so a private folder left
        // behind shows up even when its copy is gone.
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(Folder()))
            names.push_back(fs::relative(entry.path(), Folder()).string());
        return names;
    }

private:
    std::optional<std::string> m_Previous;
};

// The line end is part of the header, so a case built on it adds just its data line. Cases about
// other line ends or letter case spell out their own header.
const std::string kHeader = "TREVASTGIS ICF V1\r\n";

// The bounds come in as text, not numbers, so the expected digits are compared exactly as they
// must stand in the copy.
std::string Converted(const std::string& bounds, const std::string& raster) {
    return "#OrbelGIS ICF File V2.0\r\nBOUNDS " + bounds + "\r\nRASTER " + raster + "\r\n";
}

}  // namespace

TEST(ImageList, OlderListsAreConvertedIntoACopy) {
    const std::string longName = std::string(600, 'n') + ".tif";
    struct Case {
        const char* label;
        std::string list;
        std::string copy;
    };
    // Truncation, not flooring, is expected: -7.6 gives -7 where floor would give -8, and -0.5
    // gives a plain 0. The range applies to the truncated value: 2147483647.9 is above the largest
    // signed 32-bit number but is accepted as 2147483647, and -2147483648.5 as -2147483648.
    const Case cases[] = {
        {"fractions are dropped", kHeader + "100.9 200 300 400 sheet1.tif\r\n",
         Converted("100 200 300 400", "sheet1.tif")},
        {"towards zero", kHeader + "-7.6 -0.5 2E3 +4 a.tif\r\n", Converted("-7 0 2000 4", "a.tif")},
        {"the header in any case", "trevastgis icf v1\r\n1 2 3 4 b.tif\r\n", Converted("1 2 3 4", "b.tif")},
        {"tabs, LF ends, more words", "Trevastgis ICF V1\n\t5\t6 7  8 c.tif extra\nignored\n",
         Converted("5 6 7 8", "c.tif")},
        {"no line end", kHeader + "1 2 3 4 d.tif", Converted("1 2 3 4", "d.tif")},
        {"the signed 32-bit range", kHeader + "2147483647.9 -2147483648.5 0 0 e.tif\r\n",
         Converted("2147483647 -2147483648 0 0", "e.tif")},
        {"a 600-character name whole", kHeader + "1 2 3 4 " + longName + "\r\n", Converted("1 2 3 4", longName)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared ahead of the path, so TEMP still points at the test's folder while the path
        // removes its copy.
        TempInHome temp;
        SetFileBytes(PathIn("north.icf"), c.list);
        std::string copyPath;
        {
            // The inner block ends the path's life before the checks that follow it. Its name is
            // kept outside as a string for them.
            clsCoreDoc::clsImageListPath path;
            // Status 0 alone doesn't prove a conversion, since a list taken as it is also answers
            // 0; IsConverted tells the two apart.
            ASSERT_EQ(clsCoreDoc::ConvertImageList(PathIn("north.icf").c_str(), &path), 0);
            ASSERT_TRUE(path.IsConverted());
            copyPath = path.GetPath();
            // The title as the input path writes it, with ".ICF", alone in a private folder.
            EXPECT_EQ(fs::path(copyPath).filename(), "north.ICF");
            EXPECT_EQ(fs::path(copyPath).parent_path().parent_path(), TempInHome::Folder());
            // Masking with perms::all drops the set-ID and sticky bits. What remains must be
            // exactly owner_all (0700), so any right for group or others fails the check.
            const fs::perms folder = fs::status(fs::path(copyPath).parent_path()).permissions();
            EXPECT_EQ(folder & fs::perms::all, fs::perms::owner_all);
            EXPECT_EQ(FileBytes(copyPath), c.copy);
            EXPECT_EQ(FileBytes(PathIn("north.icf")), c.list) << "the input stays as it was";
        }
        EXPECT_FALSE(fs::exists(copyPath));
        EXPECT_TRUE(TempInHome::Entries().empty()) << "the copy and its folder go with the path";
    }
}

TEST(ImageList, WhatIsNotAnOlderListOrDoesNotReadWholeIsImportedAsItIs) {
    struct Case {
        const char* label;
        std::string list;
    };
    // The two range cases lie one past each end: 2147483648 and -2147483649. The binary case gives
    // its length of 6 because its first byte is NUL, and a string built from the bare literal
    // would be empty.
    const Case cases[] = {
        {"four numbers only", kHeader + "1 2 3 4\r\n"},
        {"no second line", kHeader},
        {"a huge bound", kHeader + "1e300 2 3 4 a.tif\r\n"},
        {"past the 32-bit range", kHeader + "2147483648 2 3 4 a.tif\r\n"},
        {"below it", kHeader + "1 -2147483649 3 4 a.tif\r\n"},
        {"nan", kHeader + "nan 2 3 4 a.tif\r\n"},
        {"inf", kHeader + "1 2 inf 4 a.tif\r\n"},
        {"a word that is no number", kHeader + "1 2 3 4x a.tif\r\n"},
        {"a number in another locale's format", kHeader + "1,5 2 3 4 a.tif\r\n"},
        {"the current layout", Converted("1 2 3 4", "a.tif")},
        {"more after the header", "TREVASTGIS ICF V1 X\r\n1 2 3 4 a.tif\r\n"},
        {"a header cut from a long line", "TREVASTGIS ICF V1" + std::string(2000, ' ') + "x\r\n1 2 3 4 a.tif\r\n"},
        {"an empty file", ""},
        {"binary", std::string("\0\x01\xff\r\n\0", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempInHome temp;
        SetFileBytes(PathIn("list.icf"), c.list);
        clsCoreDoc::clsImageListPath path;
        // An unreadable layout is no error for the caller: the status is 0 and the path leads to
        // the input itself.
        EXPECT_EQ(clsCoreDoc::ConvertImageList(PathIn("list.icf").c_str(), &path), 0);
        EXPECT_FALSE(path.IsConverted());
        EXPECT_EQ(path.GetPath(), PathIn("list.icf"));
        EXPECT_TRUE(TempInHome::Entries().empty()) << "nothing is left in the temporary folder";
    }
}

TEST(ImageList, AMissingListIsReportedAndACopyThatCannotBeMadeLeavesTheList) {
    TempInHome temp;
    // The expected message is registered before the call that raises it.
    platform::testing::scriptedPrompter().expect(1, "Can't open file " + PathIn("none.icf"));
    clsCoreDoc::clsImageListPath path;
    EXPECT_EQ(clsCoreDoc::ConvertImageList(PathIn("none.icf").c_str(), &path), -1);
    // Even after the failure the path names the input, so it is set whatever the status.
    EXPECT_EQ(path.GetPath(), PathIn("none.icf"));

    // A path converted before gives its copy up when the path is used again.
    SetFileBytes(PathIn("a.icf"), kHeader + "1 2 3 4 a.tif\r\n");
    ASSERT_EQ(clsCoreDoc::ConvertImageList(PathIn("a.icf").c_str(), &path), 0);
    ASSERT_TRUE(path.IsConverted());
    const std::string first = path.GetPath();
    // With TEMP naming a folder that doesn't exist, no copy can be made. Entries() still looks
    // into the real folder, because Folder() is worked out from the test home and not from TEMP.
    platform::sys::setEnv("TEMP", PathIn("no such folder"));
    EXPECT_EQ(clsCoreDoc::ConvertImageList(PathIn("a.icf").c_str(), &path), 0);
    EXPECT_FALSE(path.IsConverted());
    EXPECT_EQ(path.GetPath(), PathIn("a.icf"));
    // The first copy must be gone although the second call made none to replace it.
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(TempInHome::Entries().empty());
}
