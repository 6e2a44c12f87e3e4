/*
 * Checks how profile-style text files are found, read, rewritten and remembered between reads,
 * through the calls that fill a caller's buffer and the shorter reads in the ini namespace. Two
 * tables drive the parsing and writing rules, and no case sees the file of the one before it. The
 * tests of remembered parses read or write a file first, then change it with its size, time and
 * inode under control, and look at the next answer. Tests with a second process fork and report
 * through the exit status, because a failed check inside a child would not reach the parent's
 * results.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ini/ini.h"
#include "platform/testing/testing.h"

namespace fs = std::filesystem;
namespace ini = platform::ini;
using namespace std::string_literals;

namespace {

// Truncates an existing file in place, so it keeps its inode, which the tests of remembered parses
// depend on. Binary mode stores line ends as given, and the temporary stream closes at the end of
// the statement, so the text is complete before the next call.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::optional<std::string> readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Shared by the read cases: General comes in two blocks with different case, Dup and Maps are
// repeated in another case, and Orphan stands before the first section. Adding a section, or a key
// under Paths, changes the expected name lists and their lengths.
const std::string kSample =
    "; settings\n"
    "Orphan=outside any section\n"
    "[General]\n"
    "  Name  =  Orbel Map  \n"
    "Quoted = \"  padded  \"\n"
    "Single='x'\n"
    "Unbalanced=\"abc\n"
    "Dup=first\n"
    "DUP=second\n"
    "Empty=\n"
    "Number=42\n"
    "Negative=-17\n"
    "Plus=+8\n"
    "Trailing=12abc\n"
    "Word=abc12\n"
    "Huge=4294967297\n"
    "garbage line without equals\n"
    "[ Paths ]\n"
    "Data=/srv/data\n"
    "Maps = m\n"
    "maps=duplicate\n"
    "Symbols=s\n"
    "[general]\n"
    "Late=from a later block\n";

const std::string kWindowsFile = "\xEF\xBB\xBF[A]\r\nk = v \r\n";

// 300 keys of 6 characters: their list needs 2,101 bytes.
std::string substitutions(std::string* list) {
    // The expected list needs a true zero after each name. The s suffix provides it, as a plain
    // literal would end at the zero and append nothing.
    std::string text = "[Substitutions]\n";
    for (int i = 0; i < 300; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "key%03d", i);
        text += name + "=C:\\from\\"s + name + "\n";
        *list += name + "\0"s;
    }
    return text;
}

}  // namespace

TEST(IniRead, Cases) {
    std::string bigList;
    const std::string big = substitutions(&bigList);
    enum class Call { String, Int, Names };
    struct Case {
        const char* what;
        const std::string* content;  // null: no file
        Call call;
        const char* section;
        const char* key;
        const char* def;
        std::uint32_t size;   // for Int: the default
        std::string bytes;    // the buffer's expected start
        // Characters stored, without the zero that ends them. For a list the zero after each name
        // counts, but not the one that closes the list.
        std::uint32_t result;
    };
    // The sizes of the list cases, worked: Paths gives Data, Maps and Symbols with a zero each, 5
    // + 5 + 8 = 18, and a closing zero makes 19, the smallest size that fits. With 18, two bytes
    // go to the ending zeros and 16 are kept, which cuts the last name to Symbol. The long list
    // keeps 2046 of 2100 the same way: 292 whole names of 7 bytes, then two letters of the next. A
    // single value gives up one byte, so size 6 leaves Orbel.
    const Case cases[] = {
        {"missing file", nullptr, Call::String, "General", "Name", "dflt", 64, "dflt\0"s, 4},
        {"missing file lists nothing", nullptr, Call::Names, nullptr, nullptr, nullptr, 64, "\0\0"s, 0},
        {"missing section", &kSample, Call::String, "Nowhere", "Name", "dflt", 64, "dflt\0"s, 4},
        {"missing key", &kSample, Call::String, "General", "Nothing", "dflt", 64, "dflt\0"s, 4},
        {"null default", &kSample, Call::String, "General", "Nothing", nullptr, 64, "\0"s, 0},
        {"default loses trailing blanks", &kSample, Call::String, "General", "Nothing", "d  ", 64, "d\0"s, 1},
        {"spaces trimmed", &kSample, Call::String, "General", "Name", "", 64, "Orbel Map\0"s, 9},
        {"case ignored", &kSample, Call::String, "GENERAL", "nAmE", "", 64, "Orbel Map\0"s, 9},
        {"section name trimmed", &kSample, Call::String, "paths", "data", "", 64, "/srv/data\0"s, 9},
        {"double quotes removed", &kSample, Call::String, "General", "Quoted", "", 64, "  padded  \0"s, 10},
        {"single quotes removed", &kSample, Call::String, "General", "Single", "", 64, "x\0"s, 1},
        {"unbalanced quote kept", &kSample, Call::String, "General", "Unbalanced", "", 64, "\"abc\0"s, 4},
        {"first duplicate wins", &kSample, Call::String, "General", "dup", "", 64, "first\0"s, 5},
        {"empty value is no default", &kSample, Call::String, "General", "Empty", "dflt", 64, "\0"s, 0},
        {"later block of a section", &kSample, Call::String, "General", "Late", "", 64, "from a later block\0"s, 18},
        {"key before any section", &kSample, Call::String, "", "Orphan", "no", 64, "no\0"s, 2},
        {"value cut to size - 1", &kSample, Call::String, "General", "Name", "", 6, "Orbel\0"s, 5},
        {"value in size 1", &kSample, Call::String, "General", "Name", "", 1, "\0"s, 0},
        {"size 0 writes nothing", &kSample, Call::String, "General", "Name", "", 0, ""s, 0},
        {"default cut too", &kSample, Call::String, "General", "Nothing", "default", 4, "def\0"s, 3},
        {"section names", &kSample, Call::Names, nullptr, nullptr, nullptr, 64, "General\0Paths\0\0"s, 14},
        {"section names as a null section", &kSample, Call::String, nullptr, "ignored", "d", 64,
         "General\0Paths\0\0"s, 14},
        {"section names cut after a name", &kSample, Call::Names, nullptr, nullptr, nullptr, 10, "General\0\0\0"s, 8},
        {"section names cut inside a name", &kSample, Call::Names, nullptr, nullptr, nullptr, 12,
         "General\0Pa\0\0"s, 10},
        {"key names, duplicates once", &kSample, Call::String, "Paths", nullptr, "0", 64,
         "Data\0Maps\0Symbols\0\0"s, 18},
        {"key names fitting exactly", &kSample, Call::String, "Paths", nullptr, "0", 19,
         "Data\0Maps\0Symbols\0\0"s, 18},
        {"key names one byte short", &kSample, Call::String, "Paths", nullptr, "0", 18,
         "Data\0Maps\0Symbol\0\0"s, 16},
        {"key names in size 2", &kSample, Call::String, "Paths", nullptr, "0", 2, "\0\0"s, 0},
        {"key names of a missing section ignore the default", &kSample, Call::String, "Nowhere", nullptr, "0",
         64, "\0\0"s, 0},
        {"key list overflowing 2,048 bytes", &big, Call::String, "Substitutions", nullptr, "", 2048,
         bigList.substr(0, 2046) + "\0\0"s, 2046},
        {"byte-order mark and CRLF", &kWindowsFile, Call::String, "a", "K", "", 64, "v\0"s, 1},
        {"integer", &kSample, Call::Int, "General", "Number", nullptr, 7, "", 42},
        {"negative integer", &kSample, Call::Int, "General", "Negative", nullptr, 7, "", 0u - 17u},
        {"plus sign", &kSample, Call::Int, "General", "Plus", nullptr, 7, "", 8},
        {"trailing text ignored", &kSample, Call::Int, "General", "Trailing", nullptr, 7, "", 12},
        {"no leading digits", &kSample, Call::Int, "General", "Word", nullptr, 7, "", 7},
        {"empty value", &kSample, Call::Int, "General", "Empty", nullptr, 7, "", 7},
        {"quoted text", &kSample, Call::Int, "General", "Quoted", nullptr, 7, "", 7},
        {"wraps in 32 bits", &kSample, Call::Int, "General", "Huge", nullptr, 7, "", 1},
        {"negative default widened", &kSample, Call::Int, "General", "Nothing", nullptr,
         static_cast<std::uint32_t>(-1), "", 0xFFFFFFFFu},
        {"integer from a missing file", nullptr, Call::Int, "General", "Number", nullptr, 5, "", 5},
    };
    // Created in lower case and asked for as SAMPLE.INI, so the cases that have a file also rely
    // on the lookup ignoring case.
    const auto file = platform::testing::testHome() / "sample.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        if (c.content) writeText(file, *c.content);
        // Filled with a marker so that untouched bytes can be recognised. 4096 exceeds the largest
        // size used, 2048, so buffer[c.size] below stays inside.
        std::vector<char> buffer(4096, '#');
        std::uint32_t result = 0;
        switch (c.call) {
        case Call::String:
            result = GetPrivateProfileString(c.section, c.key, c.def, buffer.data(), c.size, "SAMPLE.INI");
            break;
        case Call::Names: result = GetPrivateProfileSectionNames(buffer.data(), c.size, "SAMPLE.INI"); break;
        case Call::Int:
            // The size field carries the default here, so -1 travels as 0xFFFFFFFF and comes back
            // as the same 32 bits. Values wrap too: 4294967297 is one more than 2 to the power 32,
            // so 1 is expected.
            result = GetPrivateProfileInt(c.section, c.key, static_cast<int>(c.size), "SAMPLE.INI");
            break;
        }
        EXPECT_EQ(result, c.result);
        // The integer call fills no buffer, and its size field may hold 0xFFFFFFFF, which must not
        // be used as an index.
        if (c.call == Call::Int) continue;
        EXPECT_EQ(std::string(buffer.data(), c.bytes.size()), c.bytes);
        // With size 0 this is the first byte, so here lies the check that nothing was written.
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the size";
    }
}

TEST(IniWrite, Cases) {
    struct Case {
        const char* what;
        std::optional<std::string> before;  // nullopt: no file
        const char* section;
        const char* key;
        const char* value;
        // 1 for success, 0 for a refusal, which must leave the file as it was.
        int result;
        std::optional<std::string> after;  // nullopt: still no file
    };
    const std::string plain = "[A]\nx=1\n";
    // A null value deletes a key and a null key deletes a section, and deleting what is not there
    // still gives 1. Setting a repeated key changes its first line, while deleting takes them all:
    // x=1 and X=3 both go, but x=4 under [B] stays. A new key goes after the section's last key,
    // so z=3 lands before the blank line and the comment about B stays next to [B]. Deleting [A]
    // takes the comment inside its block along, but leaves the one above its header.
    const Case cases[] = {
        {"new file", std::nullopt, "General", "Name", "Orbel", 1, "[General]\nName=Orbel\n"},
        {"new section after a blank line", plain, "B", "y", "2", 1, "[A]\nx=1\n\n[B]\ny=2\n"},
        {"new key after the section's last key", "[A]\nx=1\n\n; about B\n[B]\ny=2\n", "a", "z", "3", 1,
         "[A]\nx=1\nz=3\n\n; about B\n[B]\ny=2\n"},
        {"new key into an empty section", "[A]\n[B]\n", "A", "k", "v", 1, "[A]\nk=v\n[B]\n"},
        {"replace keeps the key's spelling and comments", "; top\n[A]\n  Name = old  \n; note\n", "a", "NAME",
         "new", 1, "; top\n[A]\nName=new\n; note\n"},
        {"replace the first of duplicates", "[A]\nx=1\nX=2\n", "A", "x", "9", 1, "[A]\nx=9\nX=2\n"},
        {"names trimmed", plain, " A ", " x ", "v", 1, "[A]\nx=v\n"},
        {"empty value", "[A]\n", "A", "x", "", 1, "[A]\nx=\n"},
        {"delete key, every line of it", "[A]\nx=1\ny=2\nX=3\n[B]\nx=4\n", "A", "x", nullptr, 1,
         "[A]\ny=2\n[B]\nx=4\n"},
        {"delete section, every block with its comments", "; head\n[A]\nx=1\n; c\n[B]\ny=2\n[a]\nz=3\n", "A",
         nullptr, nullptr, 1, "; head\n[B]\ny=2\n"},
        {"delete a missing key", plain, "A", "q", nullptr, 1, plain},
        {"delete in a missing file makes none", std::nullopt, "A", nullptr, nullptr, 1, std::nullopt},
        {"unknown and damaged lines kept", "junk\n[A]\nno equals here\n=no key\n[broken\nx=1\n", "A", "x", "2", 1,
         "junk\n[A]\nno equals here\n=no key\n[broken\nx=2\n"},
        {"CRLF file keeps its line ends", "[A]\r\nx=1\r\n", "A", "y", "2", 1, "[A]\r\nx=1\r\ny=2\r\n"},
        {"last line without a line end", "[A]\nx=1", "A", "y", "2", 1, "[A]\nx=1\ny=2\n"},
        {"null section refused", plain, nullptr, "x", "2", 0, plain},
        {"'=' in a key refused", plain, "A", "a=b", "2", 0, plain},
        {"comment-like key refused", plain, "A", ";x", "2", 0, plain},
        {"empty key refused", plain, "A", "  ", "2", 0, plain},
        {"line break in a value refused", plain, "A", "x", "1\n[B]", 0, plain},
        {"']' in a section refused", plain, "A]", "x", "2", 0, plain},
    };
    const auto file = platform::testing::testHome() / "Profile.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        if (c.before) writeText(file, *c.before);
        EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, "Profile.ini"), c.result);
        EXPECT_EQ(readText(file), c.after);
    }
}

TEST(IniFiles, WhereFilesLive) {
    const auto home = platform::testing::testHome();
    // A bare name is created in the data folder with the case asked for, then found whatever
    // the case it is asked with.
    ASSERT_EQ(WritePrivateProfileString("General", "Mode", "1", "DocProp.INI"), 1);
    EXPECT_TRUE(fs::exists(home / "DocProp.INI"));
    EXPECT_EQ(GetPrivateProfileInt("general", "mode", 0, "DOCPROP.ini"), 1u);
    EXPECT_EQ(WritePrivateProfileString("General", "Mode", "0", "docprop.ini"), 1);
    // A single entry shows that the write as docprop.ini went to the existing DocProp.INI and left
    // no extra file behind. The count has to be taken before the folders below are created.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(home), {}).size(), 1u);

    // Paths with either separator, folders found whatever their case.
    fs::create_directories(home / "Maps" / "Sheet");
    writeText(home / "Maps" / "Sheet" / "dsenrol.ini", "[Roads]\nType=2\n");
    // Mixes both separators and spells folders and file in another case than on disk, while home
    // itself keeps its true spelling.
    const std::string windowsPath = home.string() + "\\MAPS\\sheet/DSENROL.INI";
    EXPECT_EQ(GetPrivateProfileInt("Roads", "Type", 0, windowsPath.c_str()), 2u);
    EXPECT_EQ(WritePrivateProfileString("Roads", "Type", "4", windowsPath.c_str()), 1);
    EXPECT_EQ(readText(home / "Maps" / "Sheet" / "dsenrol.ini"), "[Roads]\nType=4\n");

    // No file of a null name: WIN.INI of the data folder.
    ASSERT_EQ(WritePrivateProfileString("Trevast", "Hourglass", "0", "win.ini"), 1);
    EXPECT_EQ(GetProfileInt("TREVAST", "Hourglass", 50), 0u);
    EXPECT_EQ(GetProfileInt("Trevast", "HourglassTimer", 3), 3u);
    char buffer[16];
    EXPECT_EQ(GetProfileString("Trevast", "Hourglass", "", buffer, sizeof buffer), 1u);
    EXPECT_EQ(GetPrivateProfileString("Trevast", "Hourglass", "", buffer, sizeof buffer, nullptr), 1u);
    EXPECT_STREQ(buffer, "0");
    // WriteProfileString writes there too, by the same rules (a null value deletes).
    EXPECT_EQ(WriteProfileString("windows", "device", "Office Laser,CUPS,Office Laser"), 1);
    // Removes the last key but leaves its header, which is why the text checked below starts with
    // an empty [Trevast].
    EXPECT_EQ(WriteProfileString("Trevast", "Hourglass", nullptr), 1);
    EXPECT_EQ(WriteProfileString("windows", "bad=key", "1"), 0);
    EXPECT_EQ(readText(home / "win.ini"), "[Trevast]\n\n[windows]\ndevice=Office Laser,CUPS,Office Laser\n");

    // A folder that does not exist is not made; a folder or a pipe is no file (and a pipe
    // without a writer is not waited on).
    EXPECT_EQ(WritePrivateProfileString("A", "x", "1", (home / "none" / "a.ini").c_str()), 0);
    EXPECT_FALSE(fs::exists(home / "none"));
    ASSERT_EQ(::mkfifo((home / "pipe.ini").c_str(), 0600), 0);
    for (const auto& notAFile : {home / "Maps", home / "pipe.ini"}) {
        EXPECT_EQ(WritePrivateProfileString("A", "x", "1", notAFile.c_str()), 0) << notAFile;
        EXPECT_EQ(GetPrivateProfileString("A", "x", "d", buffer, sizeof buffer, notAFile.c_str()), 1u) << notAFile;
    }
    // A write that swapped a new file into place would have turned the pipe into a regular file.
    EXPECT_EQ(fs::status(home / "pipe.ini").type(), fs::file_type::fifo);
}

TEST(IniFiles, ConvenienceReads) {
    writeText(platform::testing::testHome() / "orbelgis.ini",
              "[Paths]\nData = \"C:\\Data\" \nMaps=x\n[Substitutions]\nA=1\nb=2\na=3\n[paths]\n");
    EXPECT_EQ(ini::readString("ORBELGIS.INI", "paths", "DATA", "d"), "C:\\Data");
    EXPECT_EQ(ini::readString("ORBELGIS.INI", "paths", "none", "d"), "d");
    // The later [paths] block adds no second name, and the spelling of the first one is kept. The
    // same goes for the keys A and a below.
    EXPECT_EQ(ini::sectionNames("ORBELGIS.INI"), (std::vector<std::string>{"Paths", "Substitutions"}));
    EXPECT_EQ(ini::keyNames("ORBELGIS.INI", "substitutions"), (std::vector<std::string>{"A", "b"}));
    EXPECT_TRUE(ini::keyNames("ORBELGIS.INI", "none").empty());
    EXPECT_TRUE(ini::sectionNames("missing.ini").empty());
}

TEST(IniFiles, SectionListsItsLinesOverEveryBlock) {
    writeText(platform::testing::testHome() / "section.ini",
              "[A]\n k = v \n; note\n\nplain line \nq=\"x\"\n[B]\nz=1\n[a]\nlast=2");
    std::vector<char> buffer(64, '#');
    // Four lines come back with a zero after each: 4 bytes for k=v, 11 for plain line, 6 for q="x"
    // and 7 for last=2 make 28, and a closing zero follows as byte 29. Comments and blank lines
    // are dropped and blanks around the = go, but the quotes stay, unlike in a read of one value.
    EXPECT_EQ(GetPrivateProfileSection("a", buffer.data(), 48, "SECTION.INI"), 28u);
    EXPECT_EQ(std::string(buffer.data(), 29), "k=v\0plain line\0q=\"x\"\0last=2\0\0"s);
    // Cut: two zeros end what fits, nothing past the size.
    std::fill(buffer.begin(), buffer.end(), '#');
    // Size 8 less two zeros leaves 6 bytes: k=v with its zero and the first two letters of the
    // next line.
    EXPECT_EQ(GetPrivateProfileSection("A", buffer.data(), 8, "SECTION.INI"), 6u);
    EXPECT_EQ(std::string(buffer.data(), 9), "k=v\0pl\0\0#"s);
    EXPECT_EQ(GetPrivateProfileSection("none", buffer.data(), 8, "SECTION.INI"), 0u);
    EXPECT_EQ(std::string(buffer.data(), 2), "\0\0"s);
    EXPECT_EQ(GetPrivateProfileSection("A", buffer.data(), 8, "missing.ini"), 0u);
}

TEST(IniFiles, RewriteReplacesWholeFileKeepingModeAndLinks) {
    const auto home = platform::testing::testHome();
    fs::create_directories(home / "real");
    writeText(home / "real" / "a.ini", "[A]\nx=1\n");
    ::chmod((home / "real" / "a.ini").c_str(), 0640);
    // The writes below go through this link and must change the file it points to. Replacing the
    // link itself would leave real/a.ini at x=1.
    fs::create_symlink(home / "real" / "a.ini", home / "link.ini");
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(WritePrivateProfileString("A", "x", std::to_string(i).c_str(), "link.ini"), 1);
    EXPECT_TRUE(fs::is_symlink(home / "link.ini"));
    EXPECT_EQ(readText(home / "real" / "a.ini"), "[A]\nx=4\n");
    EXPECT_EQ(fs::status(home / "real" / "a.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // No temporary file is left behind.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(home / "real"), {}).size(), 1u);
}

TEST(IniFiles, DamagedFileReadsAndKeepsItsBytes) {
    std::string junk;
    // A fixed seed gives the same bytes on each run. The checks below need those bytes to hold no
    // line that reads as a section, so another seed or length could add a name to the list and
    // fail them.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        junk += static_cast<char>(seed >> 24);
    }
    // The leading line end closes whatever line the junk stopped in, so that [Z] starts a line of
    // its own.
    junk += "\n[Z]\nk=v\n";
    const auto file = platform::testing::testHome() / "junk.ini";
    writeText(file, junk);
    char buffer[8192];
    EXPECT_EQ(GetPrivateProfileString("Z", "k", "", buffer, sizeof buffer, "junk.ini"), 1u);
    EXPECT_STREQ(buffer, "v");
    EXPECT_EQ(GetPrivateProfileSectionNames(buffer, sizeof buffer, "junk.ini"), 2u);
    EXPECT_EQ(std::string(buffer, 3), "Z\0\0"s);
    ASSERT_EQ(WritePrivateProfileString("Z", "k2", "w", "junk.ini"), 1);
    EXPECT_EQ(readText(file), junk + "k2=w\n");
}

TEST(IniFiles, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kKeys = 40;
    // Gives a bool instead of asserting, since it also runs in the child, whose test results
    // vanish with it.
    auto writeKeys = [](const char* section) {
        for (int i = 0; i < kKeys; ++i)
            if (!WritePrivateProfileString(section, ("k" + std::to_string(i)).c_str(), "v", "shared.ini"))
                return false;
        return true;
    };
    // Both processes now add keys to one file. If one read the text, the other wrote, and the
    // first then wrote its older copy back, the other's key would be gone, and a count below 40
    // would show it.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // _exit leaves without running the exit handlers or flushing the output buffers inherited from
    // the parent, and keeps the child from going on with the remaining tests.
    if (child == 0) ::_exit(writeKeys("Child") ? 0 : 1);
    const bool parentOk = writeKeys("Parent");
    int status = 0;
    // The child is reaped before the parent's own result is checked, as a failed ASSERT returns
    // from the test at once and would leave the child behind.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(parentOk);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ini::keyNames("shared.ini", "Child").size(), static_cast<std::size_t>(kKeys));
    EXPECT_EQ(ini::keyNames("shared.ini", "Parent").size(), static_cast<std::size_t>(kKeys));
}

// A parsed file may be kept between reads, but a change of any one of size, modification
// time or inode is seen at the next read, even when the other two stay as they were; and a
// file changed lately is read afresh, since a rewrite of the same size may keep its time.
// Each under the file's bare name (the stat rule) and its full path (answered from the parse
// while its watched folder reports nothing).
TEST(IniFiles, AnEditedFileIsSeenAtTheNextRead) {
    const auto home = platform::testing::testHome();
    const auto settled = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Ahead of the clock: within the settle window whatever its length.
    const auto lately = fs::file_time_type::clock::now() + std::chrono::minutes(1);
    // The first three change one mark each: time, inode, size. The last changes none of them, so
    // under the bare name it is noticed because its time is too recent to rely on.
    enum class Edit { InPlaceSameSizeLaterTime, ReplacedSameSizeSameTime, InPlaceLongerSameTime, LatelySameSizeSameTime };
    for (const std::string& name : {"edited.ini"s, (home / "edited.ini").string()})
    for (const auto edit : {Edit::InPlaceSameSizeLaterTime, Edit::ReplacedSameSizeSameTime,
                            Edit::InPlaceLongerSameTime, Edit::LatelySameSizeSameTime}) {
        SCOPED_TRACE(name + " " + std::to_string(static_cast<int>(edit)));
        const auto path = home / "edited.ini";
        const auto time = edit == Edit::LatelySameSizeSameTime ? lately : settled;
        writeText(path, "[A]\nv=1\n");
        fs::last_write_time(path, time);
        ASSERT_EQ(ini::readString(name, "A", "v"), "1");
        // The second read lets the parse of the first one be kept and reused, so that the edit
        // below meets a remembered file.
        ASSERT_EQ(ini::readString(name, "A", "v"), "1");
        switch (edit) {
        case Edit::InPlaceSameSizeLaterTime:
            writeText(path, "[A]\nv=2\n");
            fs::last_write_time(path, time + std::chrono::seconds(1));
            break;
        case Edit::ReplacedSameSizeSameTime:
            writeText(home / "other.ini", "[A]\nv=2\n");
            fs::last_write_time(home / "other.ini", time);
            // Renaming over the path brings the other file's inode along, while size (8 bytes) and
            // time match the old file.
            fs::rename(home / "other.ini", path);
            break;
        case Edit::InPlaceLongerSameTime:
            writeText(path, "[A]\nv=22\n");
            fs::last_write_time(path, time);
            break;
        case Edit::LatelySameSizeSameTime:
            writeText(path, "[A]\nv=2\n");
            fs::last_write_time(path, time);
            break;
        }
        EXPECT_EQ(ini::readString(name, "A", "v").substr(0, 1), "2");
        // Our own write is seen whatever the file's times.
        ASSERT_EQ(WritePrivateProfileString("A", "v", "3", name.c_str()), 1);
        EXPECT_EQ(ini::readString(name, "A", "v"), "3");
        fs::remove(path);
        // A parse still held must not answer for a deleted file, so the default comes back.
        EXPECT_EQ(ini::readString(name, "A", "v", "gone"), "gone");
    }
}

// What the check relies on: a settled file whose size, time and inode all stay is answered
// from the parse already made (reading every key of a large file stays cheap).
TEST(IniFiles, ASettledFileWithTheSameStampIsNotParsedAgain) {
    const auto path = platform::testing::testHome() / "settled.ini";
    const auto settled = fs::file_time_type::clock::now() - std::chrono::hours(1);
    writeText(path, "[A]\nv=1\n");
    fs::last_write_time(path, settled);
    ASSERT_EQ(ini::readString("settled.ini", "A", "v"), "1");
    writeText(path, "[A]\nv=2\n");
    fs::last_write_time(path, settled);
    // The old value is the expected one, as it proves that the parse was reused. The bare name
    // matters here: by its full path the change would be seen through the watch on the folder.
    EXPECT_EQ(ini::readString("settled.ini", "A", "v"), "1");
}

// By its full path, a file whose folder is watched is read afresh after a change that keeps
// its stamp. One the watch may not see keeps the stat rule: a file with a second link, written
// through it in another folder, and a file named through a symbolic link.
TEST(IniFiles, ASameStampChangeIsSeenWhereTheFolderIsWatched) {
    const auto home = platform::testing::testHome();
    fs::create_directories(home / "real");
    fs::create_directories(home / "other");
    const auto path = home / "real" / "watched.ini";
    const auto second = home / "other" / "second.ini";
    const auto link = home / "other" / "link.ini";
    const auto settled = fs::file_time_type::clock::now() - std::chrono::hours(1);
    enum class Name { FullPath, SecondLink, ThroughLink };
    for (const auto how : {Name::FullPath, Name::SecondLink, Name::ThroughLink}) {
        SCOPED_TRACE(static_cast<int>(how));
        // A hard link left from the SecondLink round would still be there in the ThroughLink round
        // and mix the two cases. Removing a file that is not there is no error.
        fs::remove(second);
        fs::remove(link);
        writeText(path, "[A]\nv=1\n");
        fs::last_write_time(path, settled);
        if (how == Name::SecondLink) fs::create_hard_link(path, second);
        if (how == Name::ThroughLink) fs::create_symlink(path, link);
        const std::string name = (how == Name::ThroughLink ? link : path).string();
        ASSERT_EQ(ini::readString(name, "A", "v"), "1");
        ASSERT_EQ(ini::readString(name, "A", "v"), "1");
        // The second name lies in another folder but shares the inode, so the edit changes the
        // file being read without going through the folder real. In ThroughLink the edit is made
        // on the target while the read names the link.
        const auto written = how == Name::SecondLink ? second : path;
        writeText(written, "[A]\nv=2\n");
        fs::last_write_time(written, settled);
        // Only the plain full path is covered by the watch. The other two keep the old parse,
        // because size, time and inode are unchanged.
        EXPECT_EQ(ini::readString(name, "A", "v"), how == Name::FullPath ? "2" : "1");
        // A new stamp is seen whatever the name.
        fs::last_write_time(written, settled + std::chrono::seconds(1));
        EXPECT_EQ(ini::readString(name, "A", "v"), "2");
    }
}

// A path that comes to name another file because a folder on it was renamed, or removed and
// made again, is read afresh.
TEST(IniFiles, AFolderRenamedOnThePathIsSeen) {
    const auto home = platform::testing::testHome();
    // The first moves the folder that holds the file. The second moves its parent, so the move
    // takes place in home, two levels above that folder. The third deletes the folder and its
    // file.
    enum class Change { FileFolderRenamed, FolderAboveRenamed, FileFolderRemoved };
    for (const auto change : {Change::FileFolderRenamed, Change::FolderAboveRenamed, Change::FileFolderRemoved}) {
        SCOPED_TRACE(static_cast<int>(change));
        fs::remove_all(home / "up");
        fs::remove_all(home / "old");
        fs::create_directories(home / "up" / "in");
        const auto path = home / "up" / "in" / "a.ini";
        writeText(path, "[A]\nv=1\n");
        // Put back on the new file below, so that size and time match and do not give the change
        // away. After a removal the file system may even hand out the same inode number again.
        const auto time = fs::last_write_time(path);
        ASSERT_EQ(ini::readString(path.string(), "A", "v"), "1");
        ASSERT_EQ(ini::readString(path.string(), "A", "v"), "1");
        switch (change) {
        case Change::FileFolderRenamed:
            fs::rename(home / "up" / "in", home / "old");
            break;
        case Change::FolderAboveRenamed:
            fs::rename(home / "up", home / "old");
            break;
        case Change::FileFolderRemoved:
            fs::remove_all(home / "up" / "in");
            break;
        }
        fs::create_directories(home / "up" / "in");
        writeText(path, "[A]\nv=2\n");
        fs::last_write_time(path, time);
        EXPECT_EQ(ini::readString(path.string(), "A", "v"), "2");
    }
}

namespace {

// Runs `edit` in a child process and answers whether it ran to its end.
template <typename Edit>
bool inChildProcess(Edit edit) {
    const pid_t child = ::fork();
    if (child == -1) return false;
    if (child == 0) ::_exit(edit() ? 0 : 1);
    int status = 0;
    // False if the edit gave false or the child was ended by a signal. WIFEXITED comes first
    // because the status holds an exit code only after a normal exit.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// What another program does to a file we have read (and written: our writes keep what they
// wrote) is seen at our next read, whether or not it keeps the size, the time or the inode.
// Under the bare name and the full path; by the full path the other process also reads the
// file after its edit, which must not take the change from us (a forked child would share our
// queue of the folders' events).
TEST(IniFiles, AChangeByAnotherProcessIsSeenAtTheNextRead) {
    const auto home = platform::testing::testHome();
    const auto path = home / "other.ini";
    const auto settled = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const auto lately = fs::file_time_type::clock::now() + std::chrono::minutes(1);
    // The first changes the time and the second the inode. The last two keep size, time and inode,
    // so noticing them depends on the file's recent time or on the watched folder.
    enum class Edit { SameSizeNewTime, Replaced, SameSizeSameTimeLately, AfterOurWriteSameTime };
    for (const std::string& name : {"other.ini"s, path.string()})
    for (const auto edit : {Edit::SameSizeNewTime, Edit::Replaced, Edit::SameSizeSameTimeLately,
                            Edit::AfterOurWriteSameTime}) {
        SCOPED_TRACE(name + " " + std::to_string(static_cast<int>(edit)));
        fs::remove(path);
        if (edit == Edit::AfterOurWriteSameTime) {
            // No read before the edit: one after the window would settle the file, and the
            // edit below sets the time back, which no write of the clock's does.
            ASSERT_EQ(WritePrivateProfileString("A", "v", "1", name.c_str()), 1);
        } else {
            writeText(path, "[A]\nv=1\n");
            fs::last_write_time(path, edit == Edit::SameSizeSameTimeLately ? lately : settled);
            ASSERT_EQ(ini::readString(name, "A", "v"), "1");
            ASSERT_EQ(ini::readString(name, "A", "v"), "1");
        }
        const auto before = fs::last_write_time(path);
        ASSERT_TRUE(inChildProcess([&] {
            switch (edit) {
            case Edit::SameSizeNewTime:
                writeText(path, "[A]\nv=2\n");
                fs::last_write_time(path, before + std::chrono::seconds(1));
                break;
            case Edit::Replaced:
                writeText(home / "new.ini", "[A]\nv=2\n");
                fs::last_write_time(home / "new.ini", before);
                fs::rename(home / "new.ini", path);
                break;
            case Edit::SameSizeSameTimeLately:
            case Edit::AfterOurWriteSameTime:
                writeText(path, "[A]\nv=2\n");
                fs::last_write_time(path, before);
                break;
            }
            return ini::readString(name, "A", "v") == "2";
        }));
        EXPECT_EQ(ini::readString(name, "A", "v"), "2");
        // Asked twice, so that an answer from the parse just renewed is checked as well.
        EXPECT_EQ(ini::readString(name, "A", "v"), "2");
    }
}

// Two processes writing the same file in turn: each sees the other's key before it writes its
// next one, through the parses both keep.
TEST(IniFiles, TwoWritersInTwoProcessesSeeEachOthersKeys) {
    for (const std::string& name : {"turns.ini"s, (platform::testing::testHome() / "turns-full.ini").string()}) {
        SCOPED_TRACE(name);
        constexpr int kRounds = 20;
        // Set before the fork and so common to both processes. It turns a key that is not seen
        // into a failed test instead of an endless wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Writes its own key of each round once it has read the other's key of the round before.
        auto takeTurns = [&](const char* own, const char* other) {
            for (int i = 0; i < kRounds; ++i) {
                // Round 0 waits for nothing, so both can start. From then on k1 is written after
                // the other's k0 was read, k2 after its k1, so neither gets more than one round
                // ahead, and each write must keep the key the other has just added.
                while (i > 0 && ini::readString(name, other, "k" + std::to_string(i - 1)) != "v")
                    if (std::chrono::steady_clock::now() > deadline) return false;
                if (!WritePrivateProfileString(own, ("k" + std::to_string(i)).c_str(), "v", name.c_str()))
                    return false;
            }
            return true;
        };
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) ::_exit(takeTurns("Child", "Parent") ? 0 : 1);
        const bool parentOk = takeTurns("Parent", "Child");
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(parentOk);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(ini::keyNames(name, "Child").size(), static_cast<std::size_t>(kRounds));
        EXPECT_EQ(ini::keyNames(name, "Parent").size(), static_cast<std::size_t>(kRounds));
    }
}
