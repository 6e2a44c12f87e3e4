/*
 * Checks the numbered-file statements, Dir, Kill, FileCopy and the folder functions against real
 * files in the test's home folder. Tests prepare and inspect files with the standard library,
 * while the functions under test get paths mostly in backslash form, often in another case than on
 * disk. Open file numbers, the running Dir search and the current folder outlive a single call, so
 * the order of statements within a test matters. The fixture closes files and restores the folder
 * afterwards. Failures are compared by error number through numberRaised.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/sys/faults.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"

namespace platform::vb {
namespace {

namespace fs = std::filesystem;

// Each test works in its own home, in the current folder it found, with no file left open.
class VbFiles : public ::testing::Test {
protected:
    // Some tests move the current folder, which belongs to the whole process, so it is kept here
    // to be put back.
    void SetUp() override { saved_ = sys::currentFolder(); }
    // Close without a number closes every open file, which also covers a test that stopped early
    // on a failed assertion.
    void TearDown() override {
        Close();
        sys::setCurrentFolder(saved_);
    }
    static fs::path home() { return platform::testing::testHome(); }
    // The path in the other program's form: backslashes.
    static std::string back(const fs::path& p) {
        std::string s = p.string();
        for (char& c : s)
            if (c == '/') c = '\\';
        return s;
    }
    // Binary mode keeps the bytes as given, and the temporary stream is flushed and closed at the
    // end of the statement, so the file is complete when the next one runs.
    static void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Dir with a pattern starts a search and Dir without arguments continues it. The loop stops at
    // the first empty name, because one more call after that raises error 5. Names are kept in the
    // order Dir returns them.
    static std::vector<std::string> all(std::string_view pattern, std::int32_t attributes = vbNormal) {
        std::vector<std::string> names;
        for (std::string n = Dir(pattern, attributes); !n.empty(); n = Dir()) names.push_back(n);
        return names;
    }

private:
    fs::path saved_;
};

// Returns 0 when the statement goes through, so success can be compared like an error number.
// Exceptions other than VbError are not caught here and fail the test.
std::int32_t numberRaised(const std::function<void()>& statement) {
    try {
        statement();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

TEST_F(VbFiles, FailuresRaiseTheRunTimesNumbers) {
    const fs::path h = home();
    write(h / "in.txt", "x\r\n");
    write(h / "locked.txt", "x");
    // With only the owner's read bit left the file counts as read-only, which Kill has to refuse
    // with 75.
    fs::permissions(h / "locked.txt", fs::perms::owner_read);
    fs::create_directory(h / "folder");
    // Opening a pipe for reading normally blocks until a writer comes. No writer ever does here,
    // so Open and FileCopy have to recognise the pipe beforehand or the test would hang.
    ASSERT_EQ(::mkfifo((h / "pipe").c_str(), 0600), 0);
    // Numbers 9 (writing out.txt) and 8 (reading in.txt) stay open through the whole table; the
    // cases on numbers and files in use depend on them.
    Open(back(h / "out.txt"), OpenMode::Output, 9);
    Open(back(h / "in.txt"), OpenMode::Input, 8);

    // The statements are stored as closures and run in the loop below, after everything they refer
    // to has been set up. A missing file gives 53, while a missing folder on the way to it gives
    // 76.
    struct Case {
        const char* what;
        std::function<void()> statement;
        std::int32_t number;
    } cases[] = {
        {"input of a missing file", [&] { Open(back(h / "none.txt"), OpenMode::Input, 1); }, 53},
        {"input in a missing folder", [&] { Open(back(h / "no" / "a.txt"), OpenMode::Input, 1); }, 76},
        {"output in a missing folder", [&] { Open(back(h / "no" / "a.txt"), OpenMode::Output, 1); }, 76},
        {"a folder opened", [&] { Open(back(h / "folder"), OpenMode::Input, 1); }, 75},
        {"a pipe opened, never waited on", [&] { Open(back(h / "pipe"), OpenMode::Input, 1); }, 75},
        {"a pipe copied", [&] { FileCopy(back(h / "pipe"), back(h / "b.txt")); }, 75},
        {"number 0", [&] { Open(back(h / "a.txt"), OpenMode::Output, 0); }, 52},
        {"number 512", [&] { Open(back(h / "a.txt"), OpenMode::Output, 512); }, 52},
        {"a wildcard name", [&] { Open(back(h / "*.txt"), OpenMode::Output, 1); }, 52},
        {"an empty name", [&] { Open("", OpenMode::Output, 1); }, 52},
        {"a number in use", [&] { Open(back(h / "a.txt"), OpenMode::Output, 9); }, 55},
        {"an output file read", [&] { Open(back(h / "OUT.TXT"), OpenMode::Input, 1); }, 55},
        {"an input file written", [&] { Open(back(h / "in.txt"), OpenMode::Append, 1); }, 55},
        {"print to an input file", [&] { Print(8, "x"); }, 54},
        {"line input from an output file", [&] { LineInput(9); }, 54},
        {"eof of an output file", [&] { Eof(9); }, 54},
        {"print to a closed number", [&] { Print(3, "x"); }, 52},
        {"kill of a missing file", [&] { Kill(back(h / "none.txt")); }, 53},
        {"kill of a file open here", [&] { Kill(back(h / "out.txt")); }, 55},
        {"kill of a read-only file", [&] { Kill(back(h / "locked.txt")); }, 75},
        {"kill of a folder's every file", [&] { Kill(back(h) + "\\"); }, 53},
        {"mkdir of an existing name", [&] { MkDir(back(h / "folder")); }, 75},
        {"mkdir under a missing folder", [&] { MkDir(back(h / "no" / "x")); }, 76},
        {"copy of a missing file", [&] { FileCopy(back(h / "none.txt"), back(h / "b.txt")); }, 53},
        {"copy into a missing folder", [&] { FileCopy(back(h / "in.txt"), back(h / "no" / "b.txt")); }, 76},
        {"copy onto a folder", [&] { FileCopy(back(h / "in.txt"), back(h / "folder")); }, 75},
        {"copy of a file being written", [&] { FileCopy(back(h / "out.txt"), back(h / "b.txt")); }, 55},
        {"getattr of nothing", [&] { GetAttr(back(h / "none.txt")); }, 53},
        {"chdir to nothing", [&] { ChDir(back(h / "none")); }, 76},
        {"chdir to a file", [&] { ChDir(back(h / "in.txt")); }, 76},
        {"chdrive to no drive", [&] { ChDrive("1"); }, 68},
    };
    // Many cases open number 1 in turn, so a failed Open must leave the number free; otherwise the
    // next case would get 55 in place of its own number.
    for (const auto& c : cases) EXPECT_EQ(numberRaised(c.statement), c.number) << c.what;
    // in.txt holds a single line. The first read takes it and the second finds the end, which also
    // shows that the failed statements above did not move or close number 8.
    EXPECT_EQ(numberRaised([] { LineInput(8); }), 0);
    EXPECT_EQ(numberRaised([] { LineInput(8); }), 62) << "input past the end";
    // Several refused opens named a.txt for output; none of them may have created it.
    EXPECT_FALSE(fs::exists(h / "a.txt"));
    EXPECT_TRUE(fs::exists(h / "locked.txt"));
}

TEST_F(VbFiles, NumbersAreTakenLowestFirstAndGiveOutAt255) {
    const std::string path = back(home() / "f.txt");
    EXPECT_EQ(FreeFile(), 1);
    // Opening for output creates the file, which has to exist before it can be opened for input
    // below.
    Open(path, OpenMode::Output, 1);
    Close(1);
    write(home() / "f.txt", "");
    // All numbers but 3 are taken, so FreeFile must return the gap and not the number after the
    // highest. Once 3 is filled too, there is none to give and it raises 67.
    for (std::int16_t n = 1; n <= 255; ++n)
        if (n != 3) Open(path, OpenMode::Input, n);  // one file may be read under many numbers
    EXPECT_EQ(FreeFile(), 3);
    Open(path, OpenMode::Input, 3);
    EXPECT_EQ(numberRaised([] { FreeFile(); }), 67);
    Close(7);
    Close(7);  // a second close of the number does nothing
    EXPECT_EQ(FreeFile(), 7);
    Close();
    EXPECT_EQ(FreeFile(), 1);
}

TEST_F(VbFiles, LinesEndAtCrOrCrLfAndPrintWritesCrLf) {
    const fs::path file = home() / "Lines.txt";
    // A line feed alone does not end a line, so "three\nstill three" comes back as one. The two CR
    // LF pairs in a row give an empty line, and "last" is returned although nothing ends it.
    write(file, "one\r\ntwo\rthree\nstill three\r\n\r\nlast");
    Open(back(home() / "LINES.TXT"), OpenMode::Input, 1);  // found whatever its case
    std::vector<std::string> lines;
    while (!Eof(1)) lines.push_back(LineInput(1));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three\nstill three", "", "last"}));
    Close(1);

    Open(back(file), OpenMode::Output, 1);
    Print(1, "a");
    Close(1);
    EXPECT_EQ(read(file), "a\r\n") << "Output empties the file";
    // Append under another number shows that the text goes to the end of the file, whichever
    // number wrote it before.
    Open(back(file), OpenMode::Append, 2);
    Print(2, "b");
    Close(2);
    EXPECT_EQ(read(file), "a\r\nb\r\n");
    Open(back(home() / "new.txt"), OpenMode::Append, 2);
    Close(2);
    EXPECT_TRUE(fs::exists(home() / "new.txt")) << "Append creates";
}

TEST_F(VbFiles, DirMatchesNamesAsDosDoes) {
    const fs::path d = home() / "Maps";
    fs::create_directories(d / "Sub");
    // Each name is there for a rule: one without an extension, one hidden by its leading dot, one
    // with two dots, and one in capitals to show that matching ignores case.
    for (const char* n : {"a.txt", "B.TXT", "noext", ".hidden", "c.tar.gz", "ab.txt"}) write(d / n, "x");
    const std::string folder = back(home() / "MAPS") + "\\";  // the folder found whatever its case

    // The lists are compared in order, and capitals sort before small letters, so "B.TXT" precedes
    // "a.txt". "*.*" and "noext.*" also match a name without a dot, and an empty pattern after the
    // folder lists like "*.*". "*.tar" must match the whole name, so it misses "c.tar.gz".
    // vbDirectory and vbHidden add entries to the normal files, while vbVolume yields none.
    struct Case {
        const char* pattern;
        std::int32_t attributes;
        std::vector<std::string> names;
    } cases[] = {
        {"*.*", vbNormal, {"B.TXT", "a.txt", "ab.txt", "c.tar.gz", "noext"}},
        {"", vbNormal, {"B.TXT", "a.txt", "ab.txt", "c.tar.gz", "noext"}},
        {"*.txt", vbNormal, {"B.TXT", "a.txt", "ab.txt"}},
        {"?.txt", vbNormal, {"B.TXT", "a.txt"}},
        {"noext.*", vbNormal, {"noext"}},
        {"A.TXT", vbNormal, {"a.txt"}},
        {"*.gz", vbNormal, {"c.tar.gz"}},
        {"*.tar", vbNormal, {}},
        {"*", vbDirectory, {"B.TXT", "Sub", "a.txt", "ab.txt", "c.tar.gz", "noext"}},
        {"*", vbHidden, {".hidden", "B.TXT", "a.txt", "ab.txt", "c.tar.gz", "noext"}},
        {"*", vbVolume, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(all(folder + c.pattern, c.attributes), c.names) << c.pattern;
    EXPECT_EQ(all((d / "*.txt").string()), (std::vector<std::string>{"B.TXT", "a.txt", "ab.txt"})) << "'/' form";
    // A missing folder is simply no match for Dir, not an error.
    EXPECT_EQ(Dir(back(home() / "nowhere" / "*.*")), "");

    // The remaining patterns carry no folder, so they are looked up in this one.
    sys::setCurrentFolder(d);
    EXPECT_EQ(all("c:?.TXT"), (std::vector<std::string>{"B.TXT", "a.txt"})) << "a drive without a folder";
    EXPECT_EQ(Dir("a*"), "a.txt") << "relative to the current folder";
    // Continues the "a*" search: "ab.txt" is next, then the empty name marks the end. That end is
    // reported once; asking again raises 5.
    EXPECT_EQ(Dir(), "ab.txt");
    EXPECT_EQ(Dir(), "");
    EXPECT_EQ(numberRaised([] { Dir(); }), 5) << "nothing left to continue";
}

TEST_F(VbFiles, KillTakesEveryMatchingFileAndNothingElse) {
    const fs::path d = home() / "k";
    // A folder whose name fits the pattern: Kill has to pass over it and still delete the files
    // around it.
    fs::create_directories(d / "x.tmp");
    for (const char* n : {"a.tmp", "B.TMP", "keep.txt", ".h.tmp"}) write(d / n, "x");
    Kill(back(d / "*.tmp"));
    EXPECT_FALSE(fs::exists(d / "a.tmp"));
    EXPECT_FALSE(fs::exists(d / "B.TMP"));
    EXPECT_TRUE(fs::exists(d / "keep.txt"));
    EXPECT_TRUE(fs::exists(d / ".h.tmp")) << "hidden";
    EXPECT_TRUE(fs::is_directory(d / "x.tmp"));
    // A plain name without wildcards is also found whatever its case.
    Kill(back(d / "KEEP.TXT"));
    EXPECT_FALSE(fs::exists(d / "keep.txt"));
}

TEST_F(VbFiles, FileCopyReplacesTheTargetOnlyWhenWhole) {
    const fs::path h = home();
    // Large enough that the copy needs more than one write, which the fault further down relies
    // on.
    write(h / "src.bin", std::string(200000, 'n'));
    write(h / "dst.bin", "old");
    FileCopy(back(h / "SRC.BIN"), back(h / "dst.bin"));
    EXPECT_EQ(read(h / "dst.bin"), std::string(200000, 'n'));
    FileCopy(back(h / "src.bin"), (h / "copy.bin").string());
    EXPECT_EQ(fs::file_size(h / "copy.bin"), 200000u);

    write(h / "dst.bin", "old");
    {
        // The fault is aimed at the second write call, so the copy breaks off after it has begun.
        // It is confined to this block, so the checks that follow run without it. The source now
        // holds 'm', which differs from both earlier contents of the target.
        sys::ScopedFaults faults({.failAt = 2, .kinds = sys::fileCallBit(sys::FileCall::write), .cut = true, .crash = false});
        write(h / "src.bin", std::string(200000, 'm'));
        EXPECT_EQ(numberRaised([&] { FileCopy(back(h / "src.bin"), back(h / "dst.bin")); }), 61);
    }
    EXPECT_EQ(read(h / "dst.bin"), "old");
    std::vector<std::string> left;
    // Directory order is unspecified, hence the sort before comparing. An unfinished copy would
    // show up as a fourth name.
    for (const auto& e : fs::directory_iterator(h)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"copy.bin", "dst.bin", "src.bin"})) << "no temporary left";
}

TEST_F(VbFiles, FoldersAttributesAndTheCurrentFolder) {
    const fs::path h = home();
    MkDir(back(h / "New"));
    EXPECT_TRUE(fs::is_directory(h / "New"));
    write(h / "ro.txt", "x");
    // Leaves no write permission, which is what GetAttr reports as vbReadOnly.
    fs::permissions(h / "ro.txt", fs::perms::owner_read);
    write(h / ".dot", "x");
    write(h / "plain.txt", "x");
    EXPECT_EQ(GetAttr(back(h / "new")), vbDirectory);
    EXPECT_EQ(GetAttr(back(h / "ro.txt")), vbReadOnly);
    EXPECT_EQ(GetAttr(back(h / ".dot")), vbHidden);
    EXPECT_EQ(GetAttr(back(h / "Plain.TXT")), vbNormal);

    ChDir(back(h / "NEW"));
    // The folder was asked for as "NEW", but CurDir gives the name on disk. canonical() resolves
    // symbolic links on the way to the home folder, which could otherwise make the two texts
    // differ.
    EXPECT_EQ(CurDir(), fs::canonical(h / "New").string());
    for (const char* drive : {"", "C", "d:\\", "/home/x/"}) {
        ChDrive(drive);  // one tree: no drive change moves the current folder
        EXPECT_EQ(CurDir("C"), fs::canonical(h / "New").string()) << drive;
    }
    // A bare name is resolved against the folder set by ChDir, so the file must appear in New and
    // not in the home folder.
    Open("here.txt", OpenMode::Output, 1);
    Close(1);
    EXPECT_TRUE(fs::exists(h / "New" / "here.txt"));
}

TEST_F(VbFiles, BinaryFilesPutAndGetAtAnyPosition) {
    const fs::path h = home();
    const std::string file = (h / "shape.bin").string();
    Open(file, OpenMode::Binary, 1, Access::Write);
    // Positions count from 1, so four bytes at 25 fill 25 to 28. Afterwards LOF and Loc give 28,
    // the last byte written, and Seek gives 29, the next one to use.
    Put(1, 25, std::int32_t{0x01020304});
    EXPECT_EQ(LOF(1), 28);
    EXPECT_EQ(Loc(1), 28);
    EXPECT_EQ(Seek(1), 29);
    Put(1, std::nullopt, std::int16_t{-2});  // the current position
    // The length is given because the text starts with a zero byte and would otherwise be taken as
    // empty. The bytes go in bare, with no length before them, over the start of the gap.
    Put(1, 1, std::string_view("\x00\x00\x27\x0a", 4));
    EXPECT_EQ(numberRaised([] { Get<std::int32_t>(1, 1); }), 54);
    Close(1);
    const std::string bytes = read(h / "shape.bin");
    // An assertion that stops the test, because substr throws when its start lies past the end of
    // a shorter text.
    ASSERT_EQ(bytes.size(), 30u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\x27\x0a", 4));
    EXPECT_EQ(bytes.substr(4, 20), std::string(20, '\0'));  // the gap is zeros
    // Numbers are stored low byte first: 0x01020304 becomes 04 03 02 01, and -2 as 16 bits becomes
    // fe ff.
    EXPECT_EQ(bytes.substr(24, 6), std::string("\x04\x03\x02\x01\xfe\xff", 6));

    // Opening again keeps the bytes; Get gives back what Put wrote.
    Open(file, OpenMode::Binary, 2, Access::ReadWrite);
    EXPECT_EQ(LOF(2), 30);
    // The double fills bytes 31 to 38, the float 39 to 42 and the single byte 43, which gives the
    // file size checked below.
    Put(2, 31, 1.5);
    Put(2, std::nullopt, 2.5f);
    Put(2, std::nullopt, std::uint8_t{200});
    // Reading moves the position as writing does: four bytes from 25 leave it at 29, where the -2
    // was put.
    EXPECT_EQ(Get<std::int32_t>(2, 25), 0x01020304);
    EXPECT_EQ(Get<std::int16_t>(2, std::nullopt), -2);
    EXPECT_EQ(Get<double>(2, 31), 1.5);
    EXPECT_EQ(Get<float>(2, std::nullopt), 2.5f);
    EXPECT_EQ(Get<std::uint8_t>(2, std::nullopt), 200);
    // Reading past the end yields zero without an error, and the size check below shows that it
    // does not lengthen the file.
    EXPECT_EQ(Get<std::int32_t>(2, 1000), 0);  // past the end
    Seek(2, 3);
    EXPECT_EQ(Get<std::uint8_t>(2, std::nullopt), 0x27);
    Close(2);
    EXPECT_EQ(fs::file_size(h / "shape.bin"), 43u);

    // In several cases Open succeeds and the next statement fails, leaving the number open, so the
    // loop closes all files after each one.
    struct Case {
        const char* what;
        std::function<void()> statement;
        std::int32_t number;
    } cases[] = {
        {"put on read access", [&] { Open(file, OpenMode::Binary, 3, Access::Read); Put(3, 1, std::int32_t{1}); }, 54},
        {"position 0", [&] { Open(file, OpenMode::Binary, 4, Access::ReadWrite); Put(4, 0, std::int32_t{1}); }, 63},
        {"seek 0", [&] { Open(file, OpenMode::Binary, 5, Access::ReadWrite); Seek(5, 0); }, 63},
        {"missing for read", [&] { Open((h / "none.bin").string(), OpenMode::Binary, 6, Access::Read); }, 53},
        {"bad number", [&] { Put(77, 1, std::int32_t{1}); }, 52},
        {"text file", [&] { Open((h / "t.txt").string(), OpenMode::Output, 8); Put(8, 1, std::int32_t{1}); }, 54},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberRaised(c.statement), c.number) << c.what;
        Close();
    }
    // Neither the refused Puts nor the repeated opens may have changed the file.
    EXPECT_EQ(fs::file_size(h / "shape.bin"), 43u);
}

}  // namespace
}  // namespace platform::vb
