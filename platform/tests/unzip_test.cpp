/*
 * Drives dunzip() through its command block against fixture archives and compares the results with
 * the unzip program or with bytes given in the tests. Helpers fill one block per request.
 * Describing and reading pick a member by index, extracting picks it by name, so the loops
 * describe a member first and pass its name on. Extraction goes to folders under testHome(), where
 * tree() shows what was written and where.
 */
#include "platform/unzip/unzip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/testing.h"

namespace fs = std::filesystem;
using namespace platform::unzip;

namespace {

// The build names the fixtures' folder, so the tests find it from any working folder.
fs::path fixture(const char* name) { return fs::path(ZIP_TESTDATA) / name; }

// A file that cannot be opened reads as an empty string, so comparing with non-empty bytes also
// catches a missing file.
std::string get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Every entry under the folder, as paths relative to it.
std::set<std::string> tree(const fs::path& folder) {
    // Folders are listed as well as files, so a file two levels down brings its parents along:
    // "a", "a/b", "a/b/x". A symbolic link to a folder is listed but not entered.
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.insert(fs::relative(e.path(), folder).string());
    return out;
}

// The command holds a bare pointer to the path, so the text lives in a per-thread string that
// outlasts this call. The next block() on the same thread rewrites that string, so use one command
// before making another.
DunzipCommand block(std::int32_t request, const fs::path& archive) {
    DunzipCommand c;
    c.request = request;
    static thread_local std::string path;
    path = archive.string();
    c.archive = path.c_str();
    return c;
}

// n is set even when the call fails, so look at the result before using it.
std::int32_t count(const fs::path& archive, std::int32_t& n) {
    DunzipCommand c = block(DUNZIP_COUNT, archive);
    const std::int32_t r = dunzip(c);
    n = c.count;
    return r;
}

std::int32_t describe(const fs::path& archive, std::int32_t index, ZipMemberInfo& info) {
    DunzipCommand c = block(DUNZIP_DESCRIBE, archive);
    c.index = index;
    c.description = &info;
    return dunzip(c);
}

std::int32_t extract(const fs::path& archive, const std::string& member, const fs::path& folder, bool overwrite,
                     const char* password = nullptr) {
    DunzipCommand c = block(DUNZIP_EXTRACT, archive);
    // Named rather than temporary, because the command points into it until dunzip() returns.
    const std::string dest = folder.string();
    c.memberName = member.c_str();
    c.destination = dest.c_str();
    c.overwrite = overwrite;
    c.password = password;
    return dunzip(c);
}

// The size of out on entry is the number of bytes asked for, and the string's own storage is the
// buffer: a string of 5 asks for 5 bytes from offset.
std::int32_t readBytes(const fs::path& archive, std::int32_t index, std::uint32_t offset, std::string& out,
                       const char* password = nullptr) {
    DunzipCommand c = block(DUNZIP_READ, archive);
    c.index = index;
    c.buffer = out.data();
    c.bytesWanted = static_cast<std::uint32_t>(out.size());
    c.byteOffset = offset;
    c.password = password;
    return dunzip(c);
}

// What another program makes of the archive: "unzip -l" (length and name of each member)
// and "unzip -p" (the bytes of one). Empty when the program is not there.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        // Appends by count, not as a C string, so zero bytes in a member come through.
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}
// "command -v" prints something only when the program is found, so the output alone answers.
bool haveUnzip() { return run("command -v unzip").size() > 0; }

std::vector<std::pair<std::uint32_t, std::string>> unzipListing(const fs::path& archive) {
    std::vector<std::pair<std::uint32_t, std::string>> out;
    std::istringstream lines(run("unzip -l '" + archive.string() + "'"));
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        // The members stand between two dashed rules. The first starts the collecting and the
        // second ends it, which keeps the heading and the totals out.
        if (line.rfind("---------", 0) == 0) {
            if (inside) break;
            inside = true;
            continue;
        }
        if (!inside) continue;
        std::istringstream fields(line);
        std::uint32_t length = 0;
        std::string date, time, name;
        fields >> length >> date >> time;
        // The name is the rest of the line, so blanks inside it survive. A line of 12, a date, a
        // time and "my file.txt" gives {12, "my file.txt"}.
        std::getline(fields >> std::ws, name);
        out.emplace_back(length, name);
    }
    return out;
}

// A null password marks an archive without encryption: "-P" is then left out of the unzip command
// and dunzip() gets null.
struct Fixture {
    const char* file;
    const char* password;
};
constexpr Fixture MADE_BY_ZIP[] = {
    {"stored.zip", nullptr}, {"deflated.zip", nullptr}, {"encrypted.zip", "Parchment"}, {"descriptor.zip", nullptr}};

}  // namespace

// Archives written by Info-ZIP's zip: stored, deflated, encrypted and streamed with data
// descriptors. The listing agrees with "unzip -l", and each member's bytes, extracted to a
// folder or read in pieces, agree with "unzip -p".
TEST(Dunzip, ListsExtractsAndReadsWhatZipWrote) {
    if (!haveUnzip()) GTEST_SKIP() << "unzip is not installed";
    for (const Fixture& f : MADE_BY_ZIP) {
        SCOPED_TRACE(f.file);
        const fs::path archive = fixture(f.file);
        const auto listing = unzipListing(archive);
        std::int32_t n = -1;
        ASSERT_EQ(count(archive, n), DUNZIP_OK);
        ASSERT_EQ(static_cast<std::size_t>(n), listing.size());
        // Without this, an empty listing and a count of 0 would agree and the loop would check
        // nothing.
        ASSERT_GT(n, 0);
        for (std::int32_t i = 0; i < n; ++i) {
            ZipMemberInfo info;
            ASSERT_EQ(describe(archive, i, info), DUNZIP_OK);
            EXPECT_EQ(info.length, listing[static_cast<std::size_t>(i)].first);
            EXPECT_EQ(std::string(info.name), listing[static_cast<std::size_t>(i)].second);

            const std::string expected = run(std::string("unzip -p ") + (f.password ? "-P " + std::string(f.password) + " " : "") +
                                             "'" + archive.string() + "' '" + info.name + "'");
            // An ASSERT, because the piece below is cut out of expected by info.length.
            ASSERT_EQ(expected.size(), info.length);

            // Each member gets a folder of its own. Only the last part of a name is used, so
            // members such as "a/x" and "b/x" would otherwise meet in one file and the second
            // would be refused.
            const fs::path out = platform::testing::testHome() / ("out" + std::to_string(i) + f.file);
            fs::create_directory(out);
            ASSERT_EQ(extract(archive, info.name, out, false, f.password), DUNZIP_OK);
            EXPECT_EQ(get(out / memberFileName(info.name)), expected);
            // Exactly one entry means that no folders from the member's name and no temporary file
            // were left.
            EXPECT_EQ(tree(out).size(), 1u);

            std::string whole(info.length, '\0');
            ASSERT_EQ(readBytes(archive, i, 0, whole, f.password), DUNZIP_OK);
            EXPECT_EQ(whole, expected);
            // Reads a piece that misses both ends: of 12 bytes, the 9 at offsets 2 to 10. The
            // guard keeps the unsigned subtraction from wrapping and the piece from being empty.
            if (info.length > 3) {
                std::string piece(info.length - 3, '\0');
                ASSERT_EQ(readBytes(archive, i, 2, piece, f.password), DUNZIP_OK);
                EXPECT_EQ(piece, expected.substr(2, info.length - 3));
            }
            // Asks for two bytes starting at the last one. The request is refused as a whole, not
            // shortened. For an empty member the offset wraps to 4294967295, which is out of range
            // as well.
            std::string beyond(2, '\0');
            EXPECT_EQ(readBytes(archive, i, info.length - 1, beyond, f.password), DUNZIP_OUT_OF_RANGE);
        }
    }
}

TEST(Dunzip, EncryptedMembersNeedTheirPassword) {
    const fs::path archive = fixture("encrypted.zip");
    const fs::path out = platform::testing::testHome() / "out";
    fs::create_directory(out);
    // No password, an empty one, one in the wrong case and one a letter short. The cast gives the
    // list a single element type, which a bare nullptr beside string literals would not.
    for (const char* password : {static_cast<const char*>(nullptr), "", "parchment", "Parchmen"}) {
        SCOPED_TRACE(password ? password : "(none)");
        EXPECT_EQ(extract(archive, "hello.txt", out, true, password), DUNZIP_BAD_DATA);
        std::string bytes(5, '\0');
        EXPECT_NE(readBytes(archive, 0, 0, bytes, password), DUNZIP_OK);
    }
    // Overwriting was allowed, so a file made by any of the four attempts would still be here.
    EXPECT_TRUE(fs::is_empty(out));
}

// The name is what follows the last slash or backslash, and an empty result means refused. That
// covers ".", "..", a trailing separator, a drive letter with no separator after it ("C:x"), and a
// control byte anywhere, even in a folder part that would be dropped ("dir\x1f/x"). "ab:c" passes,
// since two letters are no drive.
TEST(Dunzip, MemberFileNames) {
    // One literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and b is one.
    const std::map<std::string, std::string> cases = {
        {"hello.txt", "hello.txt"}, {"dir/sub/deep.txt", "deep.txt"}, {"dir\\sub\\deep.txt", "deep.txt"},
        {"/x", "x"},                {"../x", "x"},                    {"..\\x", "x"},
        {"C:\\x", "x"},             {"/etc/x", "x"},                  {"ab:c", "ab:c"},
        {"", ""},                   {".", ""},                        {"..", ""},
        {"dir/..", ""},             {"dir/.", ""},                    {"sub/", ""},
        {"C:x", ""},                {"z:", ""},                       {"a\x01" "b", ""},
        {"dir\x1f/x", ""},          {"x\x7f", ""},                    {"...", "..."},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(memberFileName(name), expected) << name;
}

// Every hostile name either lands in the destination as its last part or is refused; nothing
// is written beside or above the destination.
TEST(Dunzip, HostileNamesStayInTheirFolder) {
    const fs::path archive = fixture("hostile_names.zip");
    // The destination lies two levels down, so a file written one or two folders too high still
    // shows up in tree(sandbox).
    const fs::path sandbox = platform::testing::testHome() / "sandbox";
    const fs::path out = sandbox / "a" / "b";
    fs::create_directories(out);
    std::int32_t n = 0;
    ASSERT_EQ(count(archive, n), DUNZIP_OK);
    ASSERT_EQ(n, 11);
    int extracted = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        ZipMemberInfo info;
        ASSERT_EQ(describe(archive, i, info), DUNZIP_OK);
        // Overwriting is on because the accepted names all end in "x" and land on the same file,
        // one after another.
        const std::int32_t r = extract(archive, info.name, out, true);
        if (memberFileName(info.name).empty()) {
            EXPECT_EQ(r, DUNZIP_BAD_NAME) << info.name;
        } else {
            EXPECT_EQ(r, DUNZIP_OK) << info.name;
            ++extracted;
        }
    }
    // Five accepted and six refused, so the test cannot pass by refusing everything.
    EXPECT_EQ(extracted, 5);
    EXPECT_EQ(tree(sandbox), (std::set<std::string>{"a", "a/b", "a/b/x"}));
    EXPECT_EQ(get(out / "x"), "evil\n");
}

// Without the overwrite flag nothing that is there is touched, a symbolic link included; with
// it the entry is replaced by a new file and a link's target is left alone.
TEST(Dunzip, OverwritingAndSymbolicLinks) {
    const fs::path archive = fixture("stored.zip");
    const fs::path out = platform::testing::testHome() / "out";
    const fs::path elsewhere = platform::testing::testHome() / "elsewhere.txt";
    fs::create_directory(out);
    put(elsewhere, "keep me");
    put(out / "hello.txt", "old");
    // The member dir/sub/deep.txt lands on this name, so writing through the link would change
    // elsewhere.txt.
    fs::create_symlink(elsewhere, out / "deep.txt");

    EXPECT_EQ(extract(archive, "hello.txt", out, false), DUNZIP_EXISTS);
    EXPECT_EQ(get(out / "hello.txt"), "old");
    EXPECT_EQ(extract(archive, "dir/sub/deep.txt", out, false), DUNZIP_EXISTS);
    EXPECT_EQ(get(elsewhere), "keep me");

    EXPECT_EQ(extract(archive, "hello.txt", out, true), DUNZIP_OK);
    EXPECT_EQ(get(out / "hello.txt"), "Hello, zip.\n");
    EXPECT_EQ(extract(archive, "dir/sub/deep.txt", out, true), DUNZIP_OK);
    // The link itself has been replaced; the check on elsewhere below shows that it was not
    // followed.
    EXPECT_FALSE(fs::is_symlink(out / "deep.txt"));
    EXPECT_EQ(get(out / "deep.txt"), "deep member\n");
    EXPECT_EQ(get(elsewhere), "keep me");
    // Also shows that no temporary file remains after the refused and the successful calls.
    EXPECT_EQ(tree(out), (std::set<std::string>{"hello.txt", "deep.txt"}));
}

// Damaged archives fail with an error and leave no file behind: a bad CRC, a member that
// inflates past the length its headers give, central entries that share a local header.
TEST(Dunzip, DamagedMembersLeaveNothing) {
    struct Case {
        const char* file;
        const char* member;
    };
    for (const Case& c : {Case{"bad_crc.zip", "crc.txt"}, Case{"too_long.zip", "bomb.txt"}}) {
        SCOPED_TRACE(c.file);
        const fs::path out = platform::testing::testHome() / c.file;
        fs::create_directory(out);
        // Tried with and without overwriting. A file left by the first call would make the second
        // fail too, so the folder is checked separately below.
        EXPECT_NE(extract(fixture(c.file), c.member, out, true), DUNZIP_OK);
        EXPECT_NE(extract(fixture(c.file), c.member, out, false), DUNZIP_OK);
        EXPECT_TRUE(fs::is_empty(out));
    }
    // Overlapping entries: whatever the answer, nothing lands outside the folder and a file
    // that is made holds whole, checked bytes.
    const fs::path sandbox = platform::testing::testHome() / "overlap";
    const fs::path out = sandbox / "out";
    fs::create_directories(out);
    for (const char* member : {"one.txt", "two.txt"}) {
        if (extract(fixture("overlap.zip"), member, out, false) == DUNZIP_OK) {
            // Both names are held to the same bytes because their entries share one local header.
            // A refusal is accepted as well.
            EXPECT_EQ(get(out / member), "first\n");
        }
    }
    // rfind with position 0 matches only at the start, so this asks that each path begin with
    // "out".
    for (const auto& name : tree(sandbox)) EXPECT_EQ(name.rfind("out", 0), 0u) << name;
}

// An archive cut anywhere is refused or read without harm; nothing leaves the folder.
TEST(Dunzip, TruncatedArchives) {
    const std::string whole = get(fixture("deflated.zip"));
    const fs::path sandbox = platform::testing::testHome() / "sandbox";
    const fs::path out = sandbox / "out";
    fs::create_directories(out);
    const fs::path cut = platform::testing::testHome() / "cut.zip";
    // Tries each length from 0 to one byte short of the whole, rewriting the same file.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        put(cut, whole.substr(0, size));
        std::int32_t n = 0;
        if (count(cut, n) != DUNZIP_OK) continue;
        for (std::int32_t i = 0; i < n; ++i) {
            ZipMemberInfo info;
            // The result of extracting is not looked at: a cut may leave some members readable.
            // What counts is that the calls return and where files end up.
            if (describe(cut, i, info) == DUNZIP_OK) extract(cut, info.name, out, true);
        }
    }
    // Without its end record an archive is not one at all.
    put(cut, whole.substr(0, whole.size() - 1));
    std::int32_t n = 0;
    // One missing byte is enough, as the end record is the last thing in a zip file.
    EXPECT_EQ(count(cut, n), DUNZIP_NO_ARCHIVE);
    for (const auto& name : tree(sandbox)) EXPECT_EQ(name.rfind("out", 0), 0u) << name;
}

TEST(Dunzip, BadBlocksAndArchives) {
    const fs::path home = platform::testing::testHome();
    std::int32_t n = 0;
    struct Case {
        fs::path archive;
        std::int32_t expected;
    };
    put(home / "text.txt", "PK but no zip archive");
    ::mkfifo((home / "fifo").c_str(), 0600);
    // Opening a FIFO for plain reading waits for a writer, so a call that did so would hang here
    // instead of returning an error.
    for (const Case& c : {Case{home / "missing.zip", DUNZIP_NO_ARCHIVE}, Case{home, DUNZIP_NO_ARCHIVE},
                          Case{home / "text.txt", DUNZIP_NO_ARCHIVE}, Case{home / "fifo", DUNZIP_NO_ARCHIVE},
                          Case{"", DUNZIP_NO_ARCHIVE}})
        EXPECT_EQ(count(c.archive, n), c.expected) << c.archive;

    DunzipCommand c = block(DUNZIP_COUNT, fixture("stored.zip"));
    // The size is checked although the archive and the request are good. block() leaves this field
    // alone, so the other calls go with the struct's own value.
    c.blockSize = 140;
    EXPECT_EQ(dunzip(c), DUNZIP_BAD_BLOCK);
    // Assigning a fresh block also restores blockSize, so each case has only one thing wrong with
    // it.
    c = block(5, fixture("stored.zip"));
    EXPECT_EQ(dunzip(c), DUNZIP_BAD_BLOCK);
    c = block(DUNZIP_COUNT, fixture("stored.zip"));
    c.archive = nullptr;
    EXPECT_EQ(dunzip(c), DUNZIP_NO_ARCHIVE);
    c = block(DUNZIP_DESCRIBE, fixture("stored.zip"));
    EXPECT_EQ(dunzip(c), DUNZIP_BAD_BLOCK);  // no description area

    ZipMemberInfo info;
    // The archive has two members, at 0 and 1, so 2 is the first index past the end.
    for (std::int32_t index : {-1, 2, 1000}) EXPECT_EQ(describe(fixture("stored.zip"), index, info), DUNZIP_NO_MEMBER);
    EXPECT_EQ(extract(fixture("stored.zip"), "nothing.txt", home, true), DUNZIP_NO_MEMBER);
    // The destination folder has to exist beforehand; extracting does not make it.
    EXPECT_EQ(extract(fixture("stored.zip"), "hello.txt", home / "missing", true), DUNZIP_WRITE_FAILED);
    std::string bytes(1, '\0');
    EXPECT_EQ(readBytes(fixture("stored.zip"), 7, 0, bytes), DUNZIP_NO_MEMBER);
}
