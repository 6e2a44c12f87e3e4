/*
 * Covers settings read and written through the main INI file and through files given by name. The
 * fixture builds a home folder and points the shared paths of TREVAST_MODULE at it; the macros and
 * the main file follow those paths, so a test that wants another home changes HomeDir before it
 * reads. Reads of the main file expand macros and make the home the current folder, while the
 * named-file calls pass text through as it stands. Stored results are mostly checked from a second
 * side, by configparser or by the plain profile calls, so that a mistake shared by reader and
 * writer would still show.
 */
#include "vanilla/services/INIFILE_MODULE.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "phrasebook/tests/phrasebook_testing.h"
#include "platform/ini/ini.h"
#include "platform/sys/sys.h"
#include "platform/vb/collection.h"
#include "platform/vb/convert.h"
#include "platform/vb/files.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace m = TREVAST_MODULE;
namespace fs = std::filesystem;
using namespace INIFILE_MODULE;
using platform::com::Variant;
using vanilla_testing::configparserCheck;
using vanilla_testing::folderText;

// The key names of a collection, joined by ",".
std::string namesOf(const platform::vb::Collection& keys) {
    // The comma goes in only once there is text before it, so an empty collection gives "" and a
    // single name stands alone.
    std::string out;
    for (const Variant& v : keys) out += (out.empty() ? "" : ",") + platform::vb::CStr(v);
    return out;
}

class IniFileTest : public vanilla_testing::AppTest {
protected:
    // The base set-up comes first and the paths are assigned after it, so the values given here
    // are the ones the test sees.
    void SetUp() override {
        AppTest::SetUp();
        // The home is not the data folder, where bare INI names live.
        home = platform::testing::testHome() / "home";
        // Both folders must exist, since tests make them current; $app and $tmp expand to them.
        fs::create_directories(home / "prog");
        fs::create_directories(home / "temp");
        // HomeDir carries its trailing separator, which is why the file name can be appended
        // directly. The macros leave that separator out, hence bare() for the expected values.
        m::HomeDir = folderText(home);
        m::MainIniPath = m::HomeDir + "ORBELGIS.INI";
        m::ExeDir = folderText(home / "prog");
        m::tmpDir = folderText(home / "temp");
    }
    // Binary mode writes the bytes unchanged. The file is replaced as a whole, and the temporary
    // stream closes at the end of the statement, so a read on the next line sees all of it.
    void writeMain(const std::string& text) { std::ofstream(m::MainIniPath, std::ios::binary) << text; }
    // A folder path as the macros give it: without the trailing separator.
    static std::string bare(const fs::path& p) { return p.string(); }
    fs::path home;
};

TEST_F(IniFileTest, GetINIFileStringExpandsTheMacrosOfValuesAndDefaults) {
    const std::string cut(3000, 'v');
    // 700 characters of three bytes make 2100 bytes. The read is expected to return 682 whole
    // characters, 2046 bytes, so the cut falls inside this value.
    std::string euros;  // three bytes a character
    for (int i = 0; i < 700; ++i) euros += "\u20ac";
    writeMain("[Paths]\n"
              "Maps=$home\\maps\n"
              "Upper=$TMP\\x and $Home\n"
              "Cur=$cur\n"
              "All=$tmp|$app|$cur|$home\n"
              "Twice=$home;$home\n"
              "Long=" + cut + "\n"
              "Euro=" + euros + "\n");
    const struct {
        const char *section, *key, *defaultValue;
        std::string expected;
    } cases[] = {
        {"Paths", "Maps", "", bare(home) + "\\maps"},                 // no doubled separator
        {"Paths", "Upper", "", "$TMP\\x and $Home"},                  // macros match case exactly
        {"Paths", "Cur", "", bare(home)},                             // the home was made current first
        {"Paths", "All", "", bare(home / "temp") + "|" + bare(home / "prog") + "|" + bare(home) + "|" + bare(home)},
        {"Paths", "Twice", "", bare(home) + ";" + bare(home)},
        {"Paths", "Missing", "$app\\bin", bare(home / "prog") + "\\bin"},  // the default is expanded too
        {"NoSuchSection", "Maps", "$tmp", bare(home / "temp")},
        {"paths", "maps", "", bare(home) + "\\maps"},                 // names match whatever their case
        {"Paths", "Long", "", cut.substr(0, kValueBuffer - 1)},       // cut to the buffer
        {"Paths", "Euro", "", euros.substr(0, 682 * 3)},               // at a whole character
    };
    for (const auto& c : cases) {
        // Each round starts away from the home. Without this, the folder left by the round before
        // would satisfy the check on the current folder and the $cur cases, even if the read
        // changed nothing.
        fs::current_path(home / "prog");
        EXPECT_EQ(GetINIFileString(c.section, c.key, c.defaultValue), c.expected) << c.key;
        EXPECT_EQ(platform::sys::currentFolder(), home) << c.key;
    }
}

// The home is current after every read, whether it was current already, made current by the
// read before, or left since; named through a link it is current as the system names it.
TEST_F(IniFileTest, TheHomeIsCurrentAfterEveryReadHoweverItIsNamed) {
    const fs::path accented = home / "h\u00f4me";
    fs::create_directories(accented);
    // The link sits inside the home and points back to it, so the two paths differ as text but
    // lead to the same folder.
    fs::create_symlink(home, home / "prog" / "link");
    // The first path is what HomeDir is set to, the second what the system reports once it is
    // current. For the link they part: $home expands to the path as named, $cur to the folder it
    // leads to.
    const struct {
        fs::path named, real;
    } cases[] = {{home, home}, {accented, accented}, {home / "prog" / "link", home}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named.string());
        // Only HomeDir changes. MainIniPath stays as SetUp left it, so all three cases read the
        // same file.
        m::HomeDir = folderText(c.named);
        writeMain("[Paths]\nCur=$cur\nHome=$home\\x\nPlain=as it is\n");
        fs::current_path(home / "temp");
        // The first read has to leave temp; the later ones find the home already current. Cur
        // comes twice to show that both situations give the same value.
        for (const char* key : {"Cur", "Plain", "Cur", "Home"}) {
            const std::string value = GetINIFileString("Paths", key, "");
            EXPECT_EQ(value, std::string(key) == "Cur"    ? bare(c.real)
                             : std::string(key) == "Home" ? bare(c.named) + "\\x"
                                                          : "as it is")
                << key;
            EXPECT_EQ(platform::sys::currentFolder(), c.real) << key;
        }
        // The home was current a moment ago and has been left behind the module's back. The read
        // must notice this and not rely on having set the folder earlier.
        fs::current_path(home / "temp");
        EXPECT_EQ(GetINIFileString("Paths", "Cur", ""), bare(c.real));
        EXPECT_EQ(platform::sys::currentFolder(), c.real);
    }
}

TEST_F(IniFileTest, AHomeThatCannotBeMadeCurrentStillReadsTheSetting) {
    writeMain("[Paths]\nCur=$cur\nHome=$home\\x\n");
    // MainIniPath still names the file in the real home, so the setting can be read although this
    // folder is missing. $home is expanded as plain text, while $cur gives the folder the process
    // stayed in.
    m::HomeDir = folderText(home / "gone");  // not there
    fs::current_path(home / "prog");
    EXPECT_EQ(GetINIFileString("Paths", "Cur", ""), bare(home / "prog"));
    EXPECT_EQ(GetINIFileString("Paths", "Home", ""), bare(home / "gone") + "\\x");
    EXPECT_EQ(platform::sys::currentFolder(), home / "prog");
}

TEST_F(IniFileTest, EveryReadAsksTheFileAndWritesStoreWhatTheyAreGiven) {
    // The macro is stored unexpanded and replaced on each read, so the setting follows the home if
    // that moves. The check at the end finds the literal $home in the file.
    EXPECT_NE(SetINIFileString("General", "Folder", "$home\\data"), 0);
    EXPECT_NE(SetINIFileString("General", "Title", "Orbel GIS"), 0);
    EXPECT_EQ(GetINIFileString("General", "Folder", ""), bare(home) + "\\data");
    // Another program changes the file: the next read sees it.
    EXPECT_NE(WritePrivateProfileString("General", "Title", "Changed", m::MainIniPath.c_str()), 0);
    // The change went past the module, so a value remembered from the earlier write would come
    // back here as "Orbel GIS".
    EXPECT_EQ(GetINIFileString("General", "Title", ""), "Changed");
    EXPECT_EQ(SetINIFileString("Bad]Section", "Key", "v"), 0);  // the write's failure is its result
    EXPECT_EQ(configparserCheck(m::MainIniPath, "assert ini['General']['Folder'] == r'$home\\data'\n"
                                                "assert ini['General']['Title'] == 'Changed'\n"
                                                "assert ini.sections() == ['General']"),
              "");
}

TEST_F(IniFileTest, KeyListsWalkedByNulTokensAndAsCollections) {
    writeMain("[Two]\nFirst=1\nSecond=2\n[Empty]\n");
    std::string list = GetINIKeyList("Two");
    // The length is given because a plain literal would end at its first NUL: 5 + 1 for First and
    // 6 + 1 for Second make 13. Each name has its closing NUL, and no further one ends the list.
    EXPECT_EQ(list, std::string("First\0Second\0", 13));
    EXPECT_EQ(GetINIRawString("Two", m::MainIniPath), list);
    std::string token;
    // Each call takes one name off the front of the list, so the list is used up by the walk; that
    // is why it is compared as a whole beforehand. Once it is empty the call answers false and
    // clears the token.
    EXPECT_TRUE(NextNulToken(list, token));
    EXPECT_EQ(token, "First");
    EXPECT_TRUE(NextNulToken(list, token));
    EXPECT_EQ(token, "Second");
    EXPECT_FALSE(NextNulToken(list, token));
    EXPECT_EQ(token, "");
    // Text without a closing NUL counts as one last token, so a list that lost its end still
    // yields its tail.
    std::string noNul = "tail";
    EXPECT_TRUE(NextNulToken(noNul, token));
    EXPECT_EQ(token, "tail");
    EXPECT_EQ(noNul, "");

    const struct {
        const char* section;
        std::string names;
    } cases[] = {{"Two", "First,Second"}, {"Empty", ""}, {"Missing", ""}};  // never the default "0"
    for (const auto& c : cases) {
        auto keys = GetINISectionKeys(c.section, "");
        // An empty or missing section gives an empty collection, not null. Null is the answer to a
        // list that was cut, so callers must keep the two apart.
        ASSERT_TRUE(keys) << c.section;
        EXPECT_EQ(namesOf(*keys), c.names) << c.section;
    }
    // Another file by its name.
    std::ofstream(home / "other.ini") << "[S]\nA=1\nB=2\n";
    // The file was created as other.ini and is asked for as OTHER.INI, so the name is matched
    // whatever its case even where the file system tells the two apart.
    EXPECT_EQ(namesOf(*GetINISectionKeys("S", (home / "OTHER.INI").string())), "A,B");
}

TEST_F(IniFileTest, ACutKeyListIsRefusedWithItsWarning) {
    std::string text = "[Many]\n";
    // Counting from 10000 keeps each number at five digits, so a name takes 8 bytes and its NUL
    // one more. 600 names need 5400 bytes, which is more than the buffer holds.
    for (int i = 0; i < 600; ++i) text += "Key" + std::to_string(10000 + i) + "=x\n";  // 9 bytes a name
    writeMain(text);
    boxes().expect(1, "Warning: INI file buffer is too small.");
    EXPECT_EQ(GetINISectionKeys("Many", ""), nullptr);
    EXPECT_EQ(boxes().boxes().back().style(), 0u);
    // The queued answer 1 also ends up in the shared MsgBoxAnswer.
    EXPECT_EQ(m::MsgBoxAnswer, 1);
    // The plain list comes back cut, without a word.
    const std::string raw = GetINIKeyList("Many");
    // A cut list is closed by two NULs inside the buffer, which leaves two bytes less for the
    // names.
    EXPECT_EQ(raw.size(), kKeyListBuffer - 2);
    EXPECT_EQ(raw.substr(0, 9), std::string("Key10000\0", 9));
}

TEST_F(IniFileTest, NamedFileValuesAndTheirText) {
    const std::string file = (home / "login.ini").string();
    QuilSetINIFileValue(file, "User", "Name", Variant::from_utf8("ann"));
    QuilSetINIFileValue(file, "User", "Count", Variant(std::int32_t(12)));
    QuilSetINIFileValue(file, "User", "Ratio", Variant(2.5));
    QuilSetINIFileValue(file, "User", "Flag", Variant(true));
    QuilSetINIFileValue(file, "User", "Path", Variant::from_utf8("$home\\x"));
    // This setter gives no result to test. The list of sections checked at the end shows that
    // nothing was written.
    QuilSetINIFileValue(file, "Bad]", "Key", Variant::from_utf8("dropped"));  // a failed write is dropped
    const Variant name = QuilGetINIFileValue(file, "User", "Name", "");
    EXPECT_EQ(name.vt, VT_BSTR);
    EXPECT_EQ(platform::vb::CStr(name), "ann");
    EXPECT_EQ(platform::vb::CStr(QuilGetINIFileValue(file, "User", "Path", "")), "$home\\x");  // no macros
    EXPECT_EQ(platform::vb::CStr(QuilGetINIFileValue(file, "User", "None", "dflt")), "dflt");
    QuilSetINIFileValue(file, "User", "Long", Variant::from_utf8(std::string(300, 'z')));
    EXPECT_EQ(platform::vb::CStr(QuilGetINIFileValue(file, "User", "Long", "")), std::string(kNamedFileBuffer - 1, 'z'));
    std::string euros = "a";
    for (int i = 0; i < 100; ++i) euros += "\u20ac";
    QuilSetINIFileValue(file, "User", "Euro", Variant::from_utf8(euros));
    // The leading "a" moves the three-byte characters off multiples of three. 1 + 84 * 3 is 253
    // bytes and one more character would need 256, so the value ends before the character that
    // does not fit.
    EXPECT_EQ(platform::vb::CStr(QuilGetINIFileValue(file, "User", "Euro", "")), euros.substr(0, 1 + 84 * 3));
    EXPECT_EQ(configparserCheck(file, "u = ini['User']\n"
                                      "assert (u['Name'], u['Count'], u['Ratio'], u['Flag']) == ('ann', '12', '2.5', 'True'), dict(u)\n"
                                      "assert ini.sections() == ['User']"),
              "");
}

TEST_F(IniFileTest, NumbersAreStoredInTheEnglishFormatWhateverTheLocale) {
    platform::vb::Locale comma = platform::vb::userLocale();
    comma.decimalSeparator = ",";
    comma.thousandSeparator = ".";
    const std::string file = (home / "numbers.ini").string();
    phrasebook_testing::onFreshThread(comma, [&] {
        // Asserted first, because in a "." locale the rest would pass without proving anything.
        ASSERT_EQ(platform::vb::CStr(Variant(1234.5)), "1234,5");  // the locale is in force
        QuilSetINIFileValue(file, "N", "Ratio", Variant(1234.5));
        EXPECT_EQ(INIValueText(Variant::error(5)), "Error 5");
    });
    // Read with the plain call, which returns the stored text. It has neither the decimal comma
    // nor a thousand separator of the locale that was in force.
    EXPECT_EQ(platform::ini::readString(file, "N", "Ratio"), "1234.5");
}

TEST_F(IniFileTest, DeleteINISectionPrefersTheFileInTheHomeFolder) {
    writeMain("[Gone]\nA=1\n[Kept]\nB=2\n");
    // The same name in the data folder is left alone.
    EXPECT_NE(WritePrivateProfileString("Gone", "A", "1", "ORBELGIS.INI"), 0);
    const Variant done = DeleteINISection("Gone", "orbelgis.ini");  // found whatever its case
    // The result is a 16-bit integer in a Variant; iVal holds it only for this type, so the type
    // is checked before the value.
    EXPECT_EQ(done.vt, VT_I2);
    EXPECT_NE(done.iVal, 0);
    EXPECT_EQ(configparserCheck(m::MainIniPath, "assert ini.sections() == ['Kept'], ini.sections()\n"
                                                "assert ini['Kept']['B'] == '2'"),
              "");
    EXPECT_EQ(platform::ini::readString("ORBELGIS.INI", "Gone", "A"), "1");
    // A name not in the home folder is used as it stands: a bare one lives in the data folder.
    EXPECT_NE(DeleteINISection("Gone", "DATA.INI").iVal, 0);
    // The delete above succeeded although this test had written no such section, so a nonzero
    // result does not prove that something was removed. Here a real section is made and its keys
    // are looked up after the delete.
    EXPECT_NE(WritePrivateProfileString("S", "K", "v", "DATA.INI"), 0);
    EXPECT_NE(DeleteINISection("S", "DATA.INI").iVal, 0);
    EXPECT_TRUE(platform::ini::keyNames("DATA.INI", "S").empty());
}

TEST_F(IniFileTest, ASectionDeletedWhileAnotherProcessWritesTheFile) {
    std::string text = "[Keep]\nK=1\n[Gone]\n";
    for (int i = 0; i < 50; ++i) text += "G" + std::to_string(i) + "=x\n";
    writeMain(text);
    constexpr int kWrites = 200;
    // The child gets a copy of the whole process, test state included, and shares only the file
    // with the parent. It can report just through its exit status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other program: writes key after key of its own section through the profile calls.
        int failed = 0;
        for (int i = 0; i < kWrites; ++i)
            if (!WritePrivateProfileString("Other", ("O" + std::to_string(i)).c_str(), "y", m::MainIniPath.c_str()))
                ++failed;
        // Leaves at once, without the destructors and exit handlers copied from the parent.
        // Returning instead would run the rest of the test a second time in the child.
        _exit(failed == 0 ? 0 : 1);
    }
    // Delete once the other program is under way.
    while (platform::ini::keyNames(m::MainIniPath, "Other").empty()) usleep(100);
    // The child is still writing to the same file. A delete that read the file and wrote back an
    // older state would lose keys of Other, which the count at the end would show.
    EXPECT_NE(DeleteINISection("Gone", m::MainIniPath).iVal, 0);
    int status = 0;
    // The file is checked only after the child has ended, since until then the number of its keys
    // is still growing.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(namesOf(*GetINISectionKeys("Gone", "")), "");
    EXPECT_EQ(configparserCheck(m::MainIniPath, "assert 'Gone' not in ini, ini.sections()\n"
                                                "assert dict(ini['Keep']) == {'K': '1'}\n"
                                                "assert len(ini['Other']) == " + std::to_string(kWrites)),
              "");
}

}  // namespace
