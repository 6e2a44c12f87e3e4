/*
 * Checks the archive functions and the clsZipFile reader against fixture archives and small files
 * the tests write themselves. One group copies members out, either into a folder the test names or
 * through clsZipFile::Extract, which makes its own folder and hands back the path. Another reads
 * and seeks a member in place. Success is judged by the bytes on disk, failure by an empty path,
 * the captured reports and what is left in the temporary folder. Several tests list that whole
 * folder, so they hold only if it starts empty. QuickZipTest is shared by the process, so a test
 * that sets it must put it back to false.
 */
#include "core/storage/ZFILE.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "platform/sys/sys.h"

namespace fs = std::filesystem;
using namespace stgtest;

namespace {

// The build names the fixtures' folder, so the tests find it from any working folder.
std::string Fixture(const char* name) { return (fs::path(ZIP_TESTDATA) / name).string(); }

// The folder Extract works under.
fs::path TempRoot() {
    char buffer[512];
    // Trailing slashes are cut because a path ending in one does not compare equal to a
    // parent_path() result, which has none. The length check keeps a bare "/" whole.
    std::string text = GetTempDirectory(buffer, sizeof buffer);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return fs::path(text);
}

// Lists files and folders alike, at any depth, as paths relative to the folder. A folder that does
// not exist gives the empty set, so a check that nothing was left behind also passes when nothing
// was ever made.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) out.insert(fs::relative(e.path(), folder).string());
    return out;
}

// A current document whose settings file holds the text; the process-wide switch it set
// goes with it.
class ZipDocument : public CurrentDocument {
public:
    using CurrentDocument::CurrentDocument;
    ~ZipDocument() { QuickZipTest = false; }
};

}  // namespace

TEST(ZipMembers, CountDescribeAndExtractIntoAFolder) {
    const std::string archive = Fixture("stored.zip");
    EXPECT_TRUE(IsZipFile(archive.c_str()));
    EXPECT_EQ(CountMembers(archive.c_str()), 2);
    ZipMemberInfo info;
    // Indexes start at zero: 1 is the second of the two members, and 2 is the first index past the
    // end.
    ASSERT_TRUE(DescribeMember(archive.c_str(), &info, 1));
    EXPECT_STREQ(info.name, "dir/sub/deep.txt");
    EXPECT_EQ(info.length, 12u);
    EXPECT_FALSE(DescribeMember(archive.c_str(), &info, 2));

    const std::string folder = PathIn("out");
    fs::create_directory(folder);
    ASSERT_TRUE(ExtractMemberByIndex(archive.c_str(), 1, folder.c_str(), false));
    EXPECT_EQ(FileBytes(folder + "/deep.txt"), "deep member\n");
    // The changed text tells a refusal from a silent overwrite: with the last argument false the
    // existing file must keep "changed", with true the member's bytes must come back.
    SetFileBytes(folder + "/deep.txt", "changed");
    EXPECT_FALSE(ExtractMemberByIndex(archive.c_str(), 1, folder.c_str(), false));
    EXPECT_EQ(FileBytes(folder + "/deep.txt"), "changed");
    EXPECT_TRUE(ExtractMember(archive.c_str(), "dir/sub/deep.txt", folder.c_str(), true));
    EXPECT_EQ(FileBytes(folder + "/deep.txt"), "deep member\n");
    // A lookup by name needs the whole stored name. The last part alone is refused, although that
    // is what the extracted file is called.
    EXPECT_FALSE(ExtractMember(archive.c_str(), "deep.txt", folder.c_str(), true));
    EXPECT_FALSE(ExtractMemberByIndex(archive.c_str(), 5, folder.c_str(), true));
    // The stored folders dir/sub are not made again under the target, and the refused calls add no
    // entry.
    EXPECT_EQ(Entries(folder), (std::set<std::string>{"deep.txt"}));
}

TEST(ZipMembers, WhatIsAZipFile) {
    QuietReports quiet;
    SetFileBytes(PathIn("pk.txt"), "PK and then plain text");
    SetFileBytes(PathIn("plain.txt"), "plain text");
    // An archive keeps its directory of members at the end, so the first half still starts like an
    // archive but has lost the list.
    const std::string cut = FileBytes(Fixture("stored.zip"));
    SetFileBytes(PathIn("cut.zip"), cut.substr(0, cut.size() / 2));
    struct Case {
        std::string path;
        bool quick;
        bool expected;
    };
    // pk.txt separates the two modes: the full test refuses it, while the quick test accepts its
    // opening letters. A missing file fails in both.
    const Case cases[] = {
        {Fixture("deflated.zip"), false, true}, {Fixture("deflated.zip"), true, true},
        {PathIn("pk.txt"), false, false},       {PathIn("pk.txt"), true, true},
        {PathIn("plain.txt"), true, false},     {PathIn("cut.zip"), false, false},
        {PathIn("missing.zip"), true, false},   {PathIn("missing.zip"), false, false},
    };
    for (const Case& c : cases) {
        QuickZipTest = c.quick;
        EXPECT_EQ(IsZipFile(c.path.c_str()), c.expected) << c.path << " quick " << c.quick;
    }
    QuickZipTest = false;
    // The count is -1 for a file that is no archive, which keeps it apart from an archive with no
    // members.
    EXPECT_EQ(CountMembers(PathIn("pk.txt").c_str()), -1);
    // With the quick test a file that only starts like an archive passes, then fails to extract.
    QuickZipTest = true;
    // Starts with text in it, so the check for an empty path proves that a failed Extract clears
    // its output.
    std::string path = "left over";
    EXPECT_FALSE(clsZipFile::Extract(PathIn("pk.txt").c_str(), 0, path));
    EXPECT_TRUE(path.empty());
    QuickZipTest = false;
    EXPECT_FALSE(clsZipFile::Extract(PathIn("plain.txt").c_str(), 0, path));
    EXPECT_TRUE(path.empty());
    // Neither failed extraction may leave even an empty folder behind.
    EXPECT_TRUE(Entries(TempRoot()).empty());
}

// Each extraction gets a new owner-only folder under the temporary folder and hands back the
// whole path; members of the same name never meet, and a name with folders keeps its last part.
TEST(ZipMembers, ExtractIntoAPrivateFolder) {
    struct Case {
        const char* archive;
        std::int32_t index;
        const char* name;
        std::uint64_t length;
    };
    // The last row repeats the first on purpose: extracting the same member again must still give
    // a new folder.
    const Case cases[] = {{"stored.zip", 0, "hello.txt", 12},  {"stored.zip", 1, "deep.txt", 12},
                          {"deflated.zip", 0, "rows.csv", 240}, {"descriptor.zip", 1, "hello.txt", 12},
                          {"stored.zip", 0, "hello.txt", 12}};
    std::set<fs::path> folders;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path;
        ASSERT_TRUE(clsZipFile::Extract(Fixture(c.archive).c_str(), c.index, path));
        const fs::path file(path);
        EXPECT_EQ(file.filename(), c.name);
        // Two steps up from the file must be the temporary folder, so the private folder lies
        // directly in it.
        EXPECT_EQ(file.parent_path().parent_path(), TempRoot());
        EXPECT_EQ(fs::file_size(file), c.length);
        struct stat st {};
        // lstat does not follow a symbolic link, so the mode checked is that of the entry itself.
        ASSERT_EQ(::lstat(file.parent_path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // insert reports false for a folder already in the set, which would mean two extractions
        // shared one.
        EXPECT_TRUE(folders.insert(file.parent_path()).second);
    }
    // Each case leaves one folder and one file, so the five cases give 10 entries.
    EXPECT_EQ(Entries(TempRoot()).size(), 2 * std::size(cases));
}

// Hostile names: a member either comes out as a plain file in its own folder under the
// temporary folder, or is refused with a report; nothing else appears.
TEST(ZipMembers, HostileNamesNeverLeaveTheirFolder) {
    QuietReports quiet;
    const std::string archive = Fixture("hostile_names.zip");
    const std::int16_t n = CountMembers(archive.c_str());
    // The totals below depend on this count: 5 members come out and the other 6 are refused with
    // one report each.
    ASSERT_EQ(n, 11);
    int extracted = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        std::string path;
        if (clsZipFile::Extract(archive.c_str(), i, path)) {
            ++extracted;
            EXPECT_EQ(fs::path(path).filename(), "x");
            EXPECT_EQ(FileBytes(path), "evil\n");
        } else {
            EXPECT_TRUE(path.empty());
        }
    }
    EXPECT_EQ(extracted, 5);
    EXPECT_EQ(quiet.Texts().size(), 6u);
    for (const std::string& text : quiet.Texts()) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(text.rfind("Failed to extract ", 0), 0u) << text;
        EXPECT_EQ(text.find('\x01'), std::string::npos) << "a control character reached the report";
    }
    // Five folders with one file each, nothing beside them.
    const std::set<std::string> entries = Entries(TempRoot());
    EXPECT_EQ(entries.size(), 10u);
    for (const std::string& e : entries) {
        EXPECT_EQ(e.rfind("orbelzip", 0), 0u) << e;
        const auto slash = e.find('/');
        if (slash != std::string::npos) {
            // The text from the first slash on must be exactly "/x", which also rules out any
            // deeper level.
            EXPECT_EQ(e.substr(slash), "/x");
        }
    }
}

TEST(ZipMembers, AMemberTakenByIndexIsThatMemberWhenItsNameIsStoredTwice) {
    const std::string archive = Fixture("same_name.zip");
    ASSERT_EQ(CountMembers(archive.c_str()), 2);
    // The two members share a name but not their bytes, so an index that was turned into a name
    // lookup would give "first\n" twice and fail here.
    const char* bytes[] = {"first\n", "the second one\n"};
    for (std::int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        std::string path;
        ASSERT_TRUE(clsZipFile::Extract(archive.c_str(), i, path));
        EXPECT_EQ(FileBytes(path), bytes[i]);
        fs::remove_all(fs::path(path).parent_path());
        // Each index gets its own folder because overwriting is off: in a shared one the second
        // twin.txt would be refused.
        const fs::path folder = TempRoot() / ("byindex" + std::to_string(i));
        fs::create_directories(folder);
        ASSERT_TRUE(ExtractMemberByIndex(archive.c_str(), i, folder.c_str(), false));
        EXPECT_EQ(FileBytes((folder / "twin.txt").string()), bytes[i]);
    }
    // By name: the first member of the name.
    const fs::path folder = TempRoot() / "byname";
    fs::create_directories(folder);
    ASSERT_TRUE(ExtractMember(archive.c_str(), "twin.txt", folder.c_str(), false));
    EXPECT_EQ(FileBytes((folder / "twin.txt").string()), "first\n");
}

TEST(ZipMembers, DamagedMembersFailAndLeaveNothing) {
    QuietReports quiet;
    for (const char* name : {"bad_crc.zip", "too_long.zip"}) {
        std::string path;
        EXPECT_FALSE(clsZipFile::Extract(Fixture(name).c_str(), 0, path)) << name;
        EXPECT_TRUE(path.empty());
    }
    // One report for each of the two damaged archives.
    EXPECT_EQ(quiet.Texts().size(), 2u);
    EXPECT_TRUE(Entries(TempRoot()).empty());
}

// The password comes from the settings; it is never part of a report.
TEST(ZipMembers, EncryptedMembersUseThePasswordSetting) {
    QuietReports quiet;
    const std::string archive = Fixture("encrypted.zip");
    std::string path;
    // No document has been made yet, so there is no password setting and the extraction fails.
    EXPECT_FALSE(clsZipFile::Extract(archive.c_str(), 0, path));
    {
        // Each document lives in its own block, so this one is destroyed before the next, with the
        // right password, is made.
        ZipDocument doc("[General]\nZipPassword=Wrongword\n");
        EXPECT_FALSE(clsZipFile::Extract(archive.c_str(), 0, path));
    }
    {
        ZipDocument doc("[General]\nZipPassword=Parchment\n");
        ASSERT_TRUE(clsZipFile::Extract(archive.c_str(), 0, path));
        EXPECT_EQ(FileBytes(path), "Hello, zip.\n");
        // Reading in place must use the same setting as Extract does.
        clsZipFile member;
        ASSERT_TRUE(member.Open(archive.c_str()));
        char bytes[5] = {};
        EXPECT_EQ(member.Read(bytes, 5), 5u);
        EXPECT_EQ(std::string(bytes, 5), "Hello");
    }
    for (const std::string& text : quiet.Texts()) {
        EXPECT_EQ(text.find("Parchment"), std::string::npos);
        EXPECT_EQ(text.find("Wrongword"), std::string::npos);
    }
    // Two failures give two reports: the missing and the wrong password. The successful calls add
    // none.
    EXPECT_EQ(quiet.Texts().size(), 2u);
}

TEST(ZipFile, ReadsAndSeeksTheFirstMember) {
    clsZipFile member;
    ASSERT_TRUE(member.Open(Fixture("deflated.zip").c_str()));
    EXPECT_EQ(member.GetFilePath(), Fixture("deflated.zip"));
    ASSERT_EQ(member.GetLength(), 240u);
    std::string all;
    // Seven does not divide 240, so the loop also meets a short read: 34 full chunks make 238
    // bytes and the last one brings 2.
    char chunk[7];
    for (std::uint32_t n; (n = member.Read(chunk, sizeof chunk)) > 0;) all.append(chunk, n);
    std::string expected;
    // Twenty rows of 12 bytes make the 240 bytes of the member.
    for (int i = 0; i < 20; ++i) expected += "row,of,text\n";
    EXPECT_EQ(all, expected);
    EXPECT_EQ(member.Read(chunk, sizeof chunk), 0u);

    struct Case {
        std::int64_t offset;
        platform::sys::File::SeekPosition from;
        std::uint64_t expected;
    };
    // The order matters, since a seek from the current position builds on the row before: 12 + 5 =
    // 17, then 17 - 100 stops at 0. From the end, a positive offset counts backwards, so 12 gives
    // 228 and -5 stops at 240. The INT64 extremes check that the sum or difference is limited to
    // the range without wrapping round.
    const Case cases[] = {{12, File::begin, 12},    {5, File::current, 17},  {-100, File::current, 0},
                          {12, File::end, 228},      {-5, File::end, 240},   {1000, File::begin, 240},
                          {INT64_MAX, File::current, 240}, {INT64_MIN, File::end, 240}, {-1, File::begin, 0}};
    for (const Case& c : cases) EXPECT_EQ(member.Seek(c.offset, c.from), c.expected) << c.offset << " " << c.from;
    member.Seek(12, File::end);
    // Position 228 is the start of the last row. Seven bytes bring it to 235, which leaves 5 for
    // the read after.
    EXPECT_EQ(member.Read(chunk, sizeof chunk), 7u);
    EXPECT_EQ(std::string(chunk, 7), "row,of,");
    EXPECT_EQ(member.GetPosition(), 235u);
    EXPECT_EQ(member.Read(chunk, sizeof chunk), 5u);
}

TEST(ZipFile, RefusesWhatItCannotDo) {
    QuietReports quiet;
    clsZipFile member;
    SetFileBytes(PathIn("plain.txt"), "plain");
    // After a failed open the object acts as an empty file: no path, length 0 and nothing to read.
    EXPECT_FALSE(member.Open(PathIn("plain.txt").c_str()));
    EXPECT_TRUE(member.GetFilePath().empty());
    EXPECT_EQ(member.GetLength(), 0u);
    char byte = 0;
    EXPECT_EQ(member.Read(&byte, 1), 0u);

    ASSERT_TRUE(member.Open(Fixture("stored.zip").c_str()));
    // Each unsupported call must return normally and leave one message, in call order. LockRange,
    // UnlockRange, Abort and Duplicate share the same text.
    member.Write("x", 1);
    member.Flush();
    member.SetLength(0);
    member.LockRange(0, 1);
    member.UnlockRange(0, 1);
    member.Abort();
    EXPECT_EQ(member.Duplicate(), nullptr);
    member.Seek(3, File::begin);
    // 7 names no seek origin, so the position stays at 3 and the call is reported.
    EXPECT_EQ(member.Seek(1, static_cast<File::SeekPosition>(7)), 3u);
    const std::vector<std::string> expected = {
        "clsZIPFile - Unsupported write!",    "clsZIPFile - Unsupported flush!",
        "clsZIPFile - Unsupported setlength!", "clsZIPFile - unsupported CFile method called",
        "clsZIPFile - unsupported CFile method called", "clsZIPFile - unsupported CFile method called",
        "clsZIPFile - unsupported CFile method called", "Bad arg to clsZipFile::Seek"};
    EXPECT_EQ(Messages(quiet), expected);
    member.Close();
    // The length can still be asked for after Close.
    EXPECT_EQ(member.GetLength(), 12u);
    // The archive on disk keeps its size, so neither Write nor SetLength(0) reached it.
    EXPECT_EQ(FileBytes(Fixture("stored.zip")).size(), 248u);

    // A member that cannot be unpacked hands out nothing.
    ASSERT_TRUE(member.Open(Fixture("encrypted.zip").c_str()));
    // Opening succeeded, so the failure shows at the first read, which gives no bytes and does not
    // move the position.
    EXPECT_EQ(member.Read(&byte, 1), 0u);
    EXPECT_EQ(member.GetPosition(), 0u);
    EXPECT_EQ(Messages(quiet).back(), "Unexpected error unzipping file: 7");
}
