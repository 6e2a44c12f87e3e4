/*
 * Runs the path routines of FILEPATH_MODULE, first those that only take text apart, then those
 * that look at, make or copy files. The text cases compare literal strings; the file cases work on
 * real files under the test home folder and check the disk afterwards through std::filesystem. The
 * routines read state the whole process shares: TREVAST_MODULE::StatePath, the current folder, the
 * Basic file numbers and the running Dir loop. The fixture sets or saves what the tests change and
 * puts it back, so a test may move the state folder or the current folder freely.
 */
#include "vanilla/services/FILEPATH_MODULE.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/disk.h"
#include "platform/sys/faults.h"
#include "platform/sys/sys.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace fs = std::filesystem;
namespace fp = FILEPATH_MODULE;
namespace sys = platform::sys;

// A path in the other program's form: backslashes.
std::string pathBackslashed(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}
// Gives the second form of each table case; applied to the expected result as well, since a
// routine must hand separators back in the form it got them.
std::string pathSlashed(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

class FilePathTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Two tests move the current folder into home(), so the old one is kept here for TearDown.
        saved_ = sys::currentFolder();
        fs::create_directories(home() / "TVXSTATE");
        TREVAST_MODULE::StatePath = vanilla_testing::folderText(home() / "TVXSTATE");
    }
    void TearDown() override {
        // A file number left open by a failing test would carry over to the next, and one test
        // expects FreeFile to give 1.
        platform::vb::Close();
        sys::setCurrentFolder(saved_);
        TREVAST_MODULE::StatePath.clear();
        AppTest::TearDown();
    }
    static fs::path home() { return platform::testing::testHome(); }
    static std::string back(const fs::path& p) { return pathBackslashed(p.string()); }
    // The stream is a temporary, so the file is closed and its bytes are on disk before the
    // caller's next statement.
    static void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    // A missing file reads as "", so comparing with non-empty text also shows that the file
    // exists.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Sorted because directory_iterator promises no order.
    static std::vector<std::string> entries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path saved_;
};

// The text routines, each case in the '\' form and again with every '\' a '/'.
TEST_F(FilePathTest, PathsTakenApartAsText) {
    // Unscoped, so a failure message prints the routine as its number: 0 for Name up to 8 for
    // Pattern.
    enum Routine { Name, AfterLast, Split, FilePath, Parent, Ext, Stem, Parts, Pattern };
    struct Case {
        Routine routine;
        std::string path;
        std::string result;  // Split: "name|folder"; Parts: "name|folder|extension"
    };
    // What a file dialog returns for several files: the folder, then the names, parted by NULs. It
    // is joined piece by piece because a single literal would end at its first NUL. FilePath must
    // stop there and give the folder with no separator at its end, unlike its result for a plain
    // path.
    const std::string dialogBuffer = std::string("C:\\a") + '\0' + "x.shp" + '\0' + "y.shp";
    const Case cases[] = {
        {Name, "C:\\a\\b.txt", "b.txt"},
        {Name, "C:\\a\\b\\", "b\\"},  // a separator at the end stays part of the name
        {Name, "b.txt", "b.txt"},
        {Name, "", ""},
        {AfterLast, "C:\\a\\", ""},
        {AfterLast, "b.txt", ""},
        {AfterLast, "C:\\a\\b.txt", "b.txt"},
        {Split, "C:\\a\\b.txt", "b.txt|C:\\a"},
        {Split, "b.txt", "b.txt|"},
        {Split, "C:\\a\\b\\", "b\\|C:\\a"},
        {FilePath, "C:\\a\\b.txt", "C:\\a\\"},
        {FilePath, dialogBuffer, "C:\\a"},
        {FilePath, "b.txt", ""},
        {Parent, "C:\\a\\b\\", "C:\\a\\b\\"},
        {Parent, "C:\\a\\b.txt", "C:\\a\\"},
        {Parent, "b.txt", ""},
        {Ext, "C:\\d.x\\a.tar.gz", "tar.gz"},
        {Ext, "C:\\d.x\\noext", ""},
        {Stem, "C:\\d.x\\a.tar.gz", "a"},
        {Stem, "C:\\d.x\\noext", "noext"},
        {Parts, "C:\\d.x\\a.txt", "d|C:\\|x\\a.txt"},  // the first "." of the whole text counts
        {Parts, "C:\\a\\b", "b|C:\\a\\|"},
        {Parts, "b.txt", "b||txt"},
        {Pattern, "Shape files (*.shp)", "*.shp"},
        {Pattern, "All files", "*.*"},
        {Pattern, "Odd ) (", "*.*"},
        {Pattern, "Two (*.a;*.b) (*.c)", "*.a;*.b"},
    };
    auto run = [](Routine r, const std::string& p) -> std::string {
        // Name and extension start with text of their own, so an output the routine fails to set
        // shows in the result. Parts on "C:\a\b" must therefore clear the extension, not just
        // leave it.
        std::string folder, name = "n", extension = "e";
        switch (r) {
        case Name: return fp::ExtractFileName(p);
        case AfterLast: return fp::NameAfterLastBackslash(p);
        // Two statements, because SplitPath fills folder by reference and it must be read only
        // after the call.
        case Split: name = fp::SplitPath(p, folder); return name + "|" + folder;
        case FilePath: return fp::ExtractFilePath(p);
        case Parent: return fp::ParentDirectory(p);
        case Ext: return fp::ExtractFileExt(p);
        case Stem: return fp::ExtractFileStem(p);
        case Parts: fp::GetFilenamePathAndExtension(p, name, folder, extension); return name + "|" + folder + "|" + extension;
        case Pattern: return fp::PatternFromFilterDesc(p);
        }
        return {};
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.routine, c.path), c.result) << c.routine << " " << c.path;
        EXPECT_EQ(run(c.routine, pathSlashed(c.path)), pathSlashed(c.result)) << c.routine << " " << pathSlashed(c.path);
    }
    std::string name = "n", folder = "f", extension = "e";
    fp::GetFilenamePathAndExtension("", name, folder, extension);
    EXPECT_EQ(name + folder + extension, "nfe") << "an empty full name changes nothing";
}

TEST_F(FilePathTest, ShortenPathKeepsTheHeadAndTheName) {
    const std::string path = "C:\\Projects\\Survey 2026\\Maps\\name.txt";  // 37 characters
    const std::string forty = "C:\\Projects\\Survey of 2026\\Maps\\name.txt";
    ASSERT_EQ(forty.size(), 40u);
    // The head kept is the asked length less 16: 4 characters for 20, 5 for 21 and none for 16 in
    // the cases below. The last folder separator and the whole name follow the dots.
    EXPECT_EQ(fp::ShortenPath(forty, 20), "C:\\P...\\name.txt");
    EXPECT_EQ(fp::ShortenPath(forty, 15), forty) << "below 16 nothing is cut";
    EXPECT_EQ(fp::ShortenPath(path, 37), path) << "not longer than the length";
    // The separator put after the dots is a backslash even when the path uses '/'.
    EXPECT_EQ(fp::ShortenPath(pathSlashed(forty), 20), "C:/P...\\name.txt");
    // Each \xC3\xA9 pair is one character. A head of 5 characters keeps two of them; 5 bytes would
    // keep only one.
    EXPECT_EQ(fp::ShortenPath("C:\\\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\\" + std::string(14, 'x') + ".txt", 21),
              "C:\\\xC3\xA9\xC3\xA9...\\xxxxxxxxxxxxxx.txt")
        << "characters, not bytes";
    EXPECT_EQ(fp::ShortenPath("C:\\a\\" + std::string(30, 'n'), 16), "...\\" + std::string(30, 'n'))
        << "a long name makes it longer than asked";
}

TEST_F(FilePathTest, FileExistsForNormalFilesOnly) {
    const fs::path d = home() / "Data";
    fs::create_directories(d / "Sub");
    write(d / "Map.qdf", "x");
    write(d / ".hidden", "x");
    struct Case {
        std::string path;
        bool exists;
    } cases[] = {
        {back(d / "Map.qdf"), true},      {back(d / "MAP.QDF"), true},  {(d / "map.qdf").string(), true},
        {"C:" + back(d / "Map.qdf"), true}, {back(d / "*.qdf"), true},  {back(d / "*.shp"), false},
        {back(d / ".hidden"), false},     {back(d / "Sub"), false},     {back(d) + "\\", false},
        {back(d / "none.qdf"), false},    {back(d / "Map.qdf" / "x"), false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fp::FileExists(c.path), c.exists) << c.path;

    // A loop over Dir goes on past a look at one file.
    EXPECT_EQ(platform::vb::Dir(back(d / "*"), platform::vb::vbDirectory), "Map.qdf");
    // Dir has one loop for the whole program. If this look restarted it, the next Dir() would not
    // go on to "Sub".
    EXPECT_TRUE(fp::FileExists(back(d / "Map.qdf")));
    EXPECT_EQ(platform::vb::Dir(), "Sub");
}

TEST_F(FilePathTest, DirIsWritableLeavesTheFolderAsItWas) {
    const fs::path d = home() / "w";
    fs::create_directories(d);
    EXPECT_TRUE(fp::DirIsWritable(back(d)));
    EXPECT_TRUE(fp::DirIsWritable(back(d) + "\\"));
    // Whatever the probe wrote has to be gone again after a success.
    EXPECT_TRUE(entries(d).empty());

    write(d / "temp.txt", "mine");
    EXPECT_TRUE(fp::DirIsWritable(back(d)));
    EXPECT_EQ(read(d / "temp.txt"), "mine") << "a temp.txt of its own is kept";
    // Removed so that the empty-folder check after the refused probe sees only what that probe
    // leaves.
    fs::remove(d / "temp.txt");

    {
        // A folder that refuses new files, whoever runs the test.
        sys::ScopedFaults refuse({.failAt = 1, .kinds = sys::fileCallBit(sys::FileCall::create), .crash = false,
                                  .error = EACCES});
        EXPECT_FALSE(fp::DirIsWritable(back(d)));
    }
    EXPECT_TRUE(entries(d).empty());
    EXPECT_FALSE(fp::DirIsWritable(back(home() / "missing")));
    EXPECT_EQ(platform::vb::FreeFile(), 1) << "the probe's number is free again";
}

TEST_F(FilePathTest, MakePathMakesEveryMissingFolder) {
    const fs::path h = home();
    EXPECT_TRUE(fp::MakePath("C:" + back(h / "x" / "y" / "z")));
    EXPECT_TRUE(fs::is_directory(h / "x" / "y" / "z"));
    EXPECT_TRUE(fp::MakePath("C:" + back(h / "X" / "Y" / "z")));  // again, names found whatever their case
    // A match by exact case would have made a second folder "Y" beside "y".
    EXPECT_EQ(entries(h / "x"), std::vector<std::string>{"y"});
    EXPECT_TRUE(fp::MakePath((h / "p" / "q").string() + "/")) << "'/' form; a leading separator starts at the root";
    EXPECT_TRUE(fs::is_directory(h / "p" / "q"));

    write(h / "file", "x");
    EXPECT_FALSE(fp::MakePath(back(h / "file" / "sub")));
    EXPECT_FALSE(fp::MakePath(back(h / "file"))) << "a name held by a file";
    {
        // The first creation, "r", succeeds and the second, "r/s", is refused, so "t" is never
        // reached.
        sys::ScopedFaults refuse({.failAt = 2, .kinds = sys::fileCallBit(sys::FileCall::create), .crash = false});
        EXPECT_FALSE(fp::MakePath(back(h / "r" / "s" / "t")));
    }
    EXPECT_TRUE(fs::is_directory(h / "r")) << "folders made before the failure stay";
    EXPECT_FALSE(fs::exists(h / "r" / "s"));

    sys::setCurrentFolder(h);
    EXPECT_TRUE(fp::MakePath("rel\\a"));
    EXPECT_TRUE(fs::is_directory(h / "rel" / "a"));
}

TEST_F(FilePathTest, CopiesIntoTheStateFolder) {
    const fs::path h = home();
    const fs::path state = h / "TVXSTATE";
    write(h / "STATE.SYM", "symbols");
    write(h / "EMPTY.MDB", "empty");
    write(state / "LOCAL.MDB", "old");
    EXPECT_TRUE(fp::CopyToStateFolder(back(h / "state.sym")));
    EXPECT_EQ(read(state / "state.sym"), "symbols") << "under the name as given";
    // LOCAL.MDB already holds "old", so this also shows that a copy replaces an existing file.
    EXPECT_TRUE(fp::CopyToStateFolderAs(back(h / "EMPTY.MDB"), "LOCAL.MDB"));
    EXPECT_EQ(read(state / "LOCAL.MDB"), "empty");
    EXPECT_FALSE(fp::CopyToStateFolder(back(h / "VERSION.INF")));
    EXPECT_FALSE(fp::CopyToStateFolderAs(back(h / "none.mdb"), "LOCAL.MDB"));
    // A missing source returns false and leaves the earlier copy untouched.
    EXPECT_EQ(read(state / "LOCAL.MDB"), "empty");

    sys::setCurrentFolder(h);
    EXPECT_TRUE(fp::CopyToStateFolder("EMPTY.MDB")) << "a bare name is its own name";
    EXPECT_EQ(read(state / "EMPTY.MDB"), "empty");

    // A missing target folder raises an error, where a missing source only returned false.
    TREVAST_MODULE::StatePath = back(h / "gone") + "\\";
    EXPECT_EQ(vanilla_testing::raisedError([&] { fp::CopyToStateFolder(back(h / "EMPTY.MDB")); }),
              platform::vb::err::PathNotFound)
        << "the copy's error reaches the caller";
}

// No process service runs df here: the free space is checked against statvfs's answer
// through platform/sys (whose own tests compare it with df).
TEST_F(FilePathTest, TheStateFolderDriveAndItsFreeSpace) {
    // Worked out from the text alone; no drive D has to exist.
    TREVAST_MODULE::StatePath = "D:\\Maps\\TVXSTATE\\";
    EXPECT_EQ(fp::StateFolderDrive(), "D");
    TREVAST_MODULE::StatePath = vanilla_testing::folderText(home() / "TVXSTATE");
    const std::string drive = fp::StateFolderDrive();
    // For a path with no drive letter the "drive" is the mount point that holds it.
    EXPECT_EQ(drive, sys::mountPoint(home()).string());

    std::uint64_t expected = 0;
    ASSERT_EQ(sys::freeSpace(home(), expected), 0);
    // Other programs may write between the two measurements, so they may differ by 1% or 64 MiB,
    // whichever is more: with 100 GiB free that is 1 GiB, with 1 GiB free it is 64 MiB.
    const double slack = std::max(static_cast<double>(expected) / 100, 64.0 * (1 << 20));
    EXPECT_NEAR(fp::DiskFreeSpace(drive), static_cast<double>(expected), slack);
    EXPECT_GT(fp::DiskFreeSpace(drive), 0);
    ASSERT_EQ(sys::freeSpace("/", expected), 0);
    // A drive letter in any of these spellings stands for the root file system.
    for (const char* letter : {"C", "c:", "C:\\"})
        EXPECT_NEAR(fp::DiskFreeSpace(letter), static_cast<double>(expected), slack) << letter;
    EXPECT_EQ(fp::DiskFreeSpace("/proc"), 0) << "a drive with no space to give";
    EXPECT_EQ(fp::DiskFreeSpace(""), 0);
}

}  // namespace
