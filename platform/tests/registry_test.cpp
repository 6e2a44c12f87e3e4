/*
 * Exercises the registry calls and the Key class against hives kept as text files under the test's
 * home folder. The helpers at the top wrap the two-step or looping calls, and the tests compare
 * three views of the same data: result codes, the values and names read back, and the text on
 * disk. The hive file is the state shared between calls and processes, so several tests replace
 * it, fork a second process or move the data folder, then expect the next call to notice. Handles
 * from create and open belong to the test that asked for them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

namespace fs = std::filesystem;
using platform::registry::Key;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using Bytes = std::vector<BYTE>;

// The length comes from the view, not from a terminating zero, so zeros inside the text are kept.
// Callers that expect a zero in the data therefore pass a std::string of known length and not a
// plain literal, which would end at its first zero.
Bytes bytes(std::string_view text) { return {text.begin(), text.end()}; }

fs::path hiveFile(const char* hive) { return platform::testing::testHome() / "registry" / (std::string(hive) + ".txt"); }

// Binary mode brings carriage returns and zeros through unchanged, which the byte-for-byte
// comparison of a damaged hive needs. A file that cannot be opened gives an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the file anew, as an editor or another program would.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    const auto temp = path.string() + ".edit";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the rename below. With a named stream, the text could still sit in its buffer
    // when the file takes its final name.
    std::ofstream(temp, std::ios::binary) << text;
    // Renaming within one folder swaps the whole file in one step, so a reader finds either the
    // old text or the new one, never a part. It also puts a new file in place of the old one, with
    // a mode of its own.
    fs::rename(temp, path);
}

// Creates the key with full access and hands the open handle to the caller, who closes it. The
// check is an EXPECT because ASSERT macros only work in functions returning void; after a failure
// the test goes on with whatever handle is left, null at the start.
HKEY create(HKEY root, const char* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                             disposition),
              ERROR_SUCCESS)
        << path;
    return key;
}

LONG open(HKEY root, const char* path, HKEY* key) { return RegOpenKeyEx(root, path, 0, KEY_READ, key); }

// Reads a value in two calls: the first passes no buffer and learns the size, the second fetches
// that many bytes. An error from the first call is returned at once and leaves data as it was.
LONG query(HKEY key, const char* name, DWORD* type, Bytes* data) {
    DWORD size = 0;
    if (LONG r = RegQueryValueEx(key, name, nullptr, type, nullptr, &size); r != ERROR_SUCCESS) return r;
    // The filler makes bytes that the second call reports but does not write show up as a
    // mismatch, where zeros could pass for a terminator.
    data->assign(size, 0xCC);
    return RegQueryValueEx(key, name, nullptr, type, data->data(), &size);
}

// Lists the direct subkeys by counting the index up until ERROR_NO_MORE_ITEMS, so the order
// returned is the order of enumeration, which the tests check too.
std::vector<std::string> subkeys(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
        // Set again for each name, because the call replaces the buffer's size with the length of
        // the name, without its zero. Left alone, a short name would leave too little room for a
        // longer one after it.
        DWORD size = sizeof name;
        const LONG r = RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) return names;
        EXPECT_EQ(r, ERROR_SUCCESS);
        // The loop has no bound of its own, so an unexpected error that kept coming back would run
        // for ever without this return.
        if (r != ERROR_SUCCESS) return names;
        EXPECT_EQ(size, std::strlen(name));
        names.emplace_back(name);
    }
}

}  // namespace

// Every kind of value goes in, comes out and is written as one line of the hive file; the
// line read back (after the file changed on disk) gives the same bytes.
TEST(Registry, ValuesRoundTripThroughCallsAndTheFile) {
    struct Case {
        const char* name;
        DWORD type;
        std::string in;      // the bytes given
        std::string stored;  // the bytes read back
        const char* line;    // in the hive file
    };
    using namespace std::string_literals;
    // The s suffix keeps zeros inside a literal. Text types gain the zeros they lack: "abc" of 3
    // bytes is stored as 4, and the list a\0b of 3 bytes as 5. A dword is stored low byte first,
    // so 2a 00 00 80 is written as 8000002a. Data that its type's own notation cannot express
    // falls back to hex with the type number: a dword of 2 bytes becomes hex(4), a list with an
    // empty item hex(7), text with a zero inside hex(1). The value named "@" is quoted to keep it
    // apart from the default value's bare @.
    const Case cases[] = {
        {"Text", REG_SZ, "Value\0"s, "Value\0"s, R"("Text"=sz:"Value")"},
        {"NoZero", REG_SZ, "abc", "abc\0"s, R"("NoZero"=sz:"abc")"},
        {"Empty", REG_SZ, "", "\0"s, R"("Empty"=sz:"")"},
        {"Path", REG_EXPAND_SZ, "%TEMP%\\x\0"s, "%TEMP%\\x\0"s, R"("Path"=expand_sz:"%TEMP%\\x")"},
        {"List", REG_MULTI_SZ, "a\0b c\0\0"s, "a\0b c\0\0"s, R"("List"=multi_sz:"a","b c")"},
        {"Unended list", REG_MULTI_SZ, "a\0b"s, "a\0b\0\0"s, R"("Unended list"=multi_sz:"a","b")"},
        {"No items", REG_MULTI_SZ, "", "\0\0"s, R"("No items"=multi_sz:)"},
        {"Gap in list", REG_MULTI_SZ, "a\0\0b\0\0"s, "a\0\0b\0\0"s, R"("Gap in list"=hex(7):61,00,00,62,00,00)"},
        {"Count", REG_DWORD, "\x2a\0\0\x80"s, "\x2a\0\0\x80"s, R"("Count"=dword:8000002a)"},
        {"Short dword", REG_DWORD, "\1\2", "\1\2", R"("Short dword"=hex(4):01,02)"},
        {"Blob", REG_BINARY, "\0\xff\x10"s, "\0\xff\x10"s, R"("Blob"=binary:00,ff,10)"},
        {"Nothing", REG_BINARY, "", "", R"("Nothing"=binary:)"},
        {"Quad", 11, "\1\0\0\0\0\0\0\0"s, "\1\0\0\0\0\0\0\0"s, R"("Quad"=hex(11):01,00,00,00,00,00,00,00)"},
        {"Inner zero", REG_SZ, "a\0b\0"s, "a\0b\0"s, R"("Inner zero"=hex(1):61,00,62,00)"},
        {"Escapes", REG_SZ, "tab\t\"q\" \\ \x01 é\r\n\x7f\xff\0"s, "tab\t\"q\" \\ \x01 é\r\n\x7f\xff\0"s,
         R"("Escapes"=sz:"tab\t\"q\" \\ \x01 é\r\n\x7f\xff")"},
        {"name \"with\"\ta tab", REG_DWORD, "\1\0\0\0"s, "\1\0\0\0"s, R"("name \"with\"\ta tab"=dword:00000001)"},
        {"@", REG_SZ, "at\0"s, "at\0"s, R"("@"=sz:"at")"},
        {"", REG_SZ, "default\0"s, "default\0"s, R"(@=sz:"default")"},
    };
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Values");
    for (const auto& c : cases)
        ASSERT_EQ(RegSetValueEx(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.in.data()),
                                static_cast<DWORD>(c.in.size())),
                  ERROR_SUCCESS)
            << c.name;

    const auto file = hiveFile("HKEY_CURRENT_USER");
    const auto text = readFile(file);
    // A key has a line of its own even when it holds no values, and the parent comes before its
    // child.
    EXPECT_THAT(text, HasSubstr("\n[Software]\n[Software\\Values]\n"));
    // The newlines on both sides make the match cover a whole line; otherwise a line with
    // something extra at its end would pass as well.
    for (const auto& c : cases) EXPECT_THAT(text, HasSubstr(std::string("\n") + c.line + "\n")) << c.name;
    // Written atomically: nothing but the hive and its lock is left in the folder.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) left.push_back(entry.path().filename());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_THAT(left, ElementsAre("HKEY_CURRENT_USER.lock", "HKEY_CURRENT_USER.txt"));

    // The first pass reads the values as they were set; the second reads them after the file was
    // replaced, so it checks the parser against the same table that checked the writer.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) {
            DWORD type = 0;
            Bytes data;
            ASSERT_EQ(query(key, c.name, &type, &data), ERROR_SUCCESS) << c.name;
            EXPECT_EQ(type, c.type) << c.name;
            EXPECT_EQ(data, bytes(c.stored)) << c.name << (pass ? " (read from the file)" : "");
        }
        writeFile(file, text + "; edited\n");  // the next pass reads the lines back
    }
}

// Create, set, query, enumerate and delete, each with its result code.
TEST(Registry, OperationsAnswerWindowsCodes) {
    DWORD disposition = 0;
    HKEY app = create(HKEY_CURRENT_USER, "Software\\Orbel\\App", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // Forward slashes and a separator at the end are accepted and lead to the same key, hence the
    // "opened existing" answer.
    HKEY again = create(HKEY_CURRENT_USER, "Software/Orbel/App/", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
    for (const char* name : {"Zeta", "alpha", "Beta", "_under", "beta2"}) RegCloseKey(create(app, name));
    HKEY sub = create(app, "Beta\\Deep\\Deeper");
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueEx(sub, "n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);

    HKEY key = nullptr;
    DWORD type = 0;
    Bytes data;
    BYTE buffer[8];
    char name[64];
    DWORD size = sizeof name;
    struct Case {
        const char* what;
        LONG result;
        LONG expected;
    };
    // Items in a braced list are evaluated in order, so the rows form a script: the calls run from
    // top to bottom while the array is built, and a later row depends on what an earlier one did.
    // "close it" uses the handle from the row above, and "the value is gone" needs the deletion
    // before it. Moving a row can change the results of those after it.
    const Case cases[] = {
        {"open an existing key", open(HKEY_CURRENT_USER, "Software\\Orbel\\App\\Beta\\Deep", &key), ERROR_SUCCESS},
        {"close it", RegCloseKey(key), ERROR_SUCCESS},
        {"open a missing key", open(HKEY_CURRENT_USER, "Software\\Orbel\\Missing", &key), ERROR_FILE_NOT_FOUND},
        {"open with no result", RegOpenKeyEx(app, "Beta", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER},
        {"create with no subkey", RegCreateKeyEx(app, nullptr, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
         ERROR_INVALID_PARAMETER},
        {"create a name with a control character", RegCreateKeyEx(app, "a\tb", 0, nullptr, 0, 0, nullptr, &key, nullptr),
         ERROR_BADKEY},
        {"create a name of 256 bytes",
         RegCreateKeyEx(app, std::string(256, 'x').c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_BADKEY},
        {"query a missing value", query(app, "Missing", &type, &data), ERROR_FILE_NOT_FOUND},
        {"query the unset default value", query(app, nullptr, &type, &data), ERROR_FILE_NOT_FOUND},
        {"query with a buffer but no size", RegQueryValueEx(sub, "n", nullptr, &type, buffer, nullptr),
         ERROR_INVALID_PARAMETER},
        {"set a value with no data but a size", RegSetValueEx(app, "x", 0, REG_BINARY, nullptr, 4),
         ERROR_INVALID_PARAMETER},
        {"delete a missing value", RegDeleteValue(app, "Missing"), ERROR_FILE_NOT_FOUND},
        {"delete a value", RegDeleteValue(sub, "N"), ERROR_SUCCESS},
        {"the value is gone", query(sub, "n", &type, &data), ERROR_FILE_NOT_FOUND},
        {"enumerate past the last value", RegEnumValue(sub, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
         ERROR_NO_MORE_ITEMS},
        {"delete a missing key", RegDeleteKey(app, "Missing\\Key"), ERROR_FILE_NOT_FOUND},
        {"delete with no subkey", RegDeleteKey(app, nullptr), ERROR_INVALID_PARAMETER},
        {"delete a hive's root", RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED},
        {"delete the classes root", RegDeleteKey(HKEY_CLASSES_ROOT, ""), ERROR_ACCESS_DENIED},
        {"delete a key with its subkeys", RegDeleteKey(app, "BETA"), ERROR_SUCCESS},
        {"its subkeys are gone", open(app, "Beta\\Deep", &key), ERROR_FILE_NOT_FOUND},
        {"set the default value of a new subkey", RegSetValue(app, "Sub\\Key", REG_SZ, "text", 0), ERROR_SUCCESS},
        {"set a default value of another type", RegSetValue(app, "Sub", REG_DWORD, "1", 1), ERROR_INVALID_PARAMETER},
        {"read a key without a default value", RegQueryValue(app, "Sub", nullptr, nullptr), ERROR_SUCCESS},
        {"read a missing key's default value", RegQueryValue(app, "None", nullptr, nullptr), ERROR_FILE_NOT_FOUND},
    };
    // The results are compared only after the whole script has run, so one wrong code does not
    // hide the others.
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;

    // The order ignores case by comparing lower-case letters: '_' is 0x5F, below 'a' at 0x61 but
    // above 'Z' at 0x5A, so folding to upper case would put _under last. Beta is missing because
    // the script deleted it as BETA.
    EXPECT_THAT(subkeys(app), ElementsAre("_under", "alpha", "beta2", "Sub", "Zeta"));
    char text[16];
    LONG textSize = sizeof text;
    EXPECT_EQ(RegQueryValue(app, "sub\\KEY", text, &textSize), ERROR_SUCCESS);
    EXPECT_STREQ(text, "text");
    // The size counts the zero: four letters and one more. RegSetValue was given a length of 0 and
    // still stored the whole text.
    EXPECT_EQ(textSize, 5);
    textSize = sizeof text;
    // RegQueryValue answers an unset default value with success and an empty text, size 1 for its
    // zero, whereas RegQueryValueEx on such a value reports ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RegQueryValue(app, "Sub", text, &textSize), ERROR_SUCCESS);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(textSize, 1);
    HKEY subKey = nullptr;
    ASSERT_EQ(open(app, "Sub\\Key", &subKey), ERROR_SUCCESS);
    EXPECT_EQ(query(subKey, "", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // A count of 5 takes in the literal's own terminating zero.
    EXPECT_EQ(data, bytes(std::string("text", 5)));

    // The key behind sub was deleted by the script, but its handle is still open and has to be
    // closed like the others.
    for (HKEY h : {subKey, sub, app}) RegCloseKey(h);
}

TEST(Registry, NamesCompareWithoutCaseAndKeepTheirCase) {
    HKEY tool = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\MyCompany\\Tool");
    HKEY other = create(HKEY_LOCAL_MACHINE, "software\\MYCOMPANY\\Other");  // joins the keys made above
    HKEY software = nullptr;
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, "Software", &software), ERROR_SUCCESS);
    // One entry, not two: the second create went into the existing MyCompany instead of adding
    // MYCOMPANY next to it.
    EXPECT_THAT(subkeys(software), ElementsAre("MyCompany"));

    HKEY same = nullptr;
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, "software\\mycompany\\TOOL", &same), ERROR_SUCCESS);
    const char model[] = "Apartment";
    ASSERT_EQ(RegSetValueEx(tool, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(model), sizeof model),
              ERROR_SUCCESS);
    // Writes through another handle and another spelling, with "Both" and its zero making 5 bytes.
    // It has to replace the value set through tool, not add a second one.
    ASSERT_EQ(RegSetValueEx(same, "THREADINGMODEL", 0, REG_SZ, reinterpret_cast<const BYTE*>("Both"), 5),
              ERROR_SUCCESS);
    DWORD type = 0;
    Bytes data;
    ASSERT_EQ(query(tool, "threadingmodel", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, bytes(std::string("Both", 5)));

    char name[32];
    DWORD nameSize = sizeof name;
    ASSERT_EQ(RegEnumValue(tool, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "ThreadingModel");  // the first writer's case
    EXPECT_EQ(nameSize, 14u);
    // Other is written before Tool although it was made later, so the file is sorted and does not
    // follow the order of creation. The path keeps the spelling SOFTWARE\MyCompany from the first
    // create.
    EXPECT_THAT(readFile(hiveFile("HKEY_LOCAL_MACHINE")),
                HasSubstr("[SOFTWARE\\MyCompany\\Other]\n[SOFTWARE\\MyCompany\\Tool]\n\"ThreadingModel\"=sz:\"Both\"\n"));
    for (HKEY h : {tool, other, software, same}) RegCloseKey(h);
}

// HKEY_CLASSES_ROOT and HKEY_LOCAL_MACHINE\SOFTWARE\Classes are the same keys.
TEST(Registry, ClassesRootIsAViewOfMachineClasses) {
    HKEY root = nullptr;
    ASSERT_EQ(open(HKEY_CLASSES_ROOT, "", &root), ERROR_SUCCESS);  // there before any class is
    // Opening a predefined key with an empty subkey gives back the same handle, so there is
    // nothing to close here. An ordinary key opened this way gives a new handle.
    EXPECT_EQ(root, HKEY_CLASSES_ROOT);
    EXPECT_TRUE(subkeys(HKEY_CLASSES_ROOT).empty());
    EXPECT_FALSE(fs::exists(hiveFile("HKEY_LOCAL_MACHINE")));  // reading wrote nothing

    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Orbel.Document\\CLSID", REG_SZ, "{1}", 0), ERROR_SUCCESS);
    char text[8];
    LONG size = sizeof text;
    ASSERT_EQ(RegQueryValue(HKEY_LOCAL_MACHINE, "Software\\Classes\\ORBEL.DOCUMENT\\clsid", text, &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "{1}");
    EXPECT_THAT(readFile(hiveFile("HKEY_LOCAL_MACHINE")),
                HasSubstr("[SOFTWARE\\Classes\\Orbel.Document\\CLSID]\n@=sz:\"{1}\"\n"));

    // The spelling differs from the one used to open the key below, InprocServer32 against
    // InProcServer32, so this checks the shared view and the caseless lookup together.
    auto viaMachine = Key::create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\{1}\\InprocServer32");
    ASSERT_TRUE(viaMachine);
    ASSERT_TRUE(viaMachine->setString({}, "/opt/orbel/doc.so"));
    auto viaClasses = Key::open(HKEY_CLASSES_ROOT, "clsid\\{1}\\InProcServer32");
    ASSERT_TRUE(viaClasses);
    EXPECT_EQ(viaClasses->getString(), "/opt/orbel/doc.so");
    EXPECT_THAT(subkeys(root), ElementsAre("CLSID", "Orbel.Document"));
    EXPECT_TRUE(subkeys(HKEY_CURRENT_USER).empty());

    // Deleting through one name deletes what the other opened.
    EXPECT_EQ(Key::deleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\{1}"), ERROR_SUCCESS);
    // The Key object still holds its handle, but reads through it now give no value. The call
    // below shows the reason, which getString alone does not tell.
    EXPECT_FALSE(viaClasses->getString());
    EXPECT_EQ(RegQueryValueEx(viaClasses->handle(), "", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(Key::deleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes"), ERROR_SUCCESS);
    DWORD nameSize = sizeof text;
    // Even with the Classes key itself deleted, the predefined root stays usable: it reads as an
    // empty key and does not answer ERROR_KEY_DELETED as an ordinary handle would.
    EXPECT_EQ(RegEnumKeyEx(HKEY_CLASSES_ROOT, 0, text, &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegQueryValueEx(HKEY_CLASSES_ROOT, "", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, MoreDataGivesTheSizeNeeded) {
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Sizes");
    const std::string value = "twelve bytes";
    // The text has 12 characters; the 13th byte is the zero that c_str() provides.
    ASSERT_EQ(RegSetValueEx(key, "V", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), 13), ERROR_SUCCESS);

    BYTE buffer[13];
    DWORD type = 0;
    // All three sizes are below the 13 needed. 12 is the edge: the letters would fit and only the
    // zero would not.
    for (DWORD given : {0u, 1u, 12u}) {
        DWORD size = given;
        std::fill(std::begin(buffer), std::end(buffer), 0xCC);
        EXPECT_EQ(RegQueryValueEx(key, "V", nullptr, &type, buffer, &size), ERROR_MORE_DATA) << given;
        EXPECT_EQ(size, 13u) << given;
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(buffer[0], 0xCC) << "nothing is written on ERROR_MORE_DATA";
    }
    DWORD size = 0;
    // Without a buffer, a size of 0 is a question and not a buffer too small, so the answer is
    // success with the size needed.
    EXPECT_EQ(RegQueryValueEx(key, "V", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 13u);
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueEx(key, "V", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 13u);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "twelve bytes");

    char text[13];
    ASSERT_EQ(RegSetValue(key, "Child", REG_SZ, "twelve bytes", 0), ERROR_SUCCESS);
    LONG textSize = 12;
    EXPECT_EQ(RegQueryValue(key, "Child", text, &textSize), ERROR_MORE_DATA);
    EXPECT_EQ(textSize, 13);
    textSize = 0;
    EXPECT_EQ(RegQueryValue(key, "Child", nullptr, &textSize), ERROR_SUCCESS);
    EXPECT_EQ(textSize, 13);

    // Enumeration: a name that does not fit asks for its length with its zero.
    char name[5];
    DWORD nameSize = 5;
    EXPECT_EQ(RegEnumKeyEx(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // "Child" needs 5 letters and a zero, so a buffer of 5 is one short and 6 is asked for. On
    // success the size becomes 5, because the zero is then left out of the count.
    EXPECT_EQ(nameSize, 6u);
    nameSize = 6;
    EXPECT_EQ(RegEnumKeyEx(key, 0, text, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(nameSize, 5u);
    // The name fits this time; only the data is too small, 4 bytes for 13. The size needed comes
    // back in size.
    nameSize = sizeof name;
    size = 4;
    EXPECT_EQ(RegEnumValue(key, 0, name, &nameSize, nullptr, &type, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 13u);
    // Only the data size is set again. The next call reuses nameSize, so the failed call must have
    // left room in it for "V" and its zero.
    size = sizeof buffer;
    EXPECT_EQ(RegEnumValue(key, 0, name, &nameSize, nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_STREQ(name, "V");
    EXPECT_EQ(nameSize, 1u);
    EXPECT_EQ(size, 13u);
    RegCloseKey(key);
}

TEST(Registry, ClosedForgedAndDeletedHandles) {
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Gone");
    HKEY child = create(key, "Child");
    HKEY copy = nullptr;
    ASSERT_EQ(open(key, "", &copy), ERROR_SUCCESS);
    // Opening a key with an empty subkey gives a second handle to the same key, so closing the
    // copy leaves the first one open.
    EXPECT_NE(copy, key);
    ASSERT_EQ(RegCloseKey(copy), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(copy), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(copy, "x", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    const HKEY forged = reinterpret_cast<HKEY>(std::uintptr_t{0x1234});
    EXPECT_EQ(open(forged, "x", &copy), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueEx(forged, "x", 0, REG_BINARY, nullptr, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);  // predefined keys stay open
    EXPECT_FALSE(Key::open(forged, ""));

    // The key is deleted by path, in another spelling, while handles to it and to its child are
    // still open.
    ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "software\\gone"), ERROR_SUCCESS);
    // Made again, the key is another one: the old handles stay dead.
    RegCloseKey(create(HKEY_CURRENT_USER, "Software\\Gone\\Child"));
    char name[8];
    DWORD size = sizeof name;
    // Both handles must tell a deleted key from an invalid handle: reads, writes, enumeration,
    // opening and deleting answer ERROR_KEY_DELETED, yet closing succeeds, because the handle
    // itself is still held.
    for (HKEY h : {key, child}) {
        EXPECT_EQ(RegQueryValueEx(h, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
        EXPECT_EQ(RegSetValueEx(h, "x", 0, REG_BINARY, nullptr, 0), ERROR_KEY_DELETED);
        EXPECT_EQ(RegEnumKeyEx(h, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
        EXPECT_EQ(open(h, "", &copy), ERROR_KEY_DELETED);
        EXPECT_EQ(RegDeleteKey(h, ""), ERROR_KEY_DELETED);
        EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    }

    // An open key deletes itself with an empty subkey; a Key fails once its key is gone.
    auto own = Key::create(HKEY_CURRENT_USER, "Software\\Own");
    ASSERT_TRUE(own && own->setDword("n", 7));
    EXPECT_EQ(RegDeleteKey(own->handle(), ""), ERROR_SUCCESS);
    EXPECT_FALSE(Key::exists(HKEY_CURRENT_USER, "Software\\Own"));
    EXPECT_FALSE(own->getDword("n"));
    EXPECT_FALSE(own->setDword("n", 8));
    EXPECT_FALSE(own->createSub("x"));
    // A deleted key gives an empty list here, the same as a key without values, so the list alone
    // does not show that the key is gone.
    EXPECT_TRUE(own->valueNames().empty());
}

TEST(Registry, KeyClass) {
    {
        // The inner block ends the life of the Key objects before the tree they point into is
        // deleted below.
        auto key = Key::create(HKEY_CURRENT_USER, "Software\\Orbel\\Settings");
        ASSERT_TRUE(key);
        EXPECT_TRUE(key->setString({}, "default"));
        EXPECT_TRUE(key->setString("Home", "%HOME%\\maps", REG_EXPAND_SZ));
        // The top bit is set, so a dword that went through a signed or narrower type on its way
        // would not compare equal.
        EXPECT_TRUE(key->setDword("Count", 0xFFFFFFFEu));
        const std::uint8_t blob[] = {1, 2, 3};
        EXPECT_TRUE(key->setBinary("Blob", blob));
        EXPECT_TRUE(key->createSub("b"));
        // Creates the missing parent A as well, which is why A is listed among the direct subkeys
        // below and deep is not.
        EXPECT_TRUE(key->createSub("A\\deep"));
        Key moved = std::move(*key);
        // The move takes the handle out of the source, so only moved refers to the open key from
        // here on.
        EXPECT_EQ(key->handle(), nullptr);
        EXPECT_EQ(moved.getString("HOME"), "%HOME%\\maps");
        EXPECT_EQ(moved.getString(), "default");
        EXPECT_EQ(moved.getDword("count"), 0xFFFFFFFEu);
        EXPECT_FALSE(moved.getString("Count"));  // of another type
        EXPECT_FALSE(moved.getDword("Blob"));
        EXPECT_FALSE(moved.getString("Missing"));
        // The default value is listed under the empty name, which sorts before the others. Names
        // come back in the case they were set with, whatever case was used to read them.
        EXPECT_THAT(moved.valueNames(), ElementsAre("", "Blob", "Count", "Home"));
        EXPECT_THAT(moved.subkeys(), ElementsAre("A", "b"));
        EXPECT_TRUE(moved.deleteValue("blob"));
        EXPECT_FALSE(moved.deleteValue("blob"));
        EXPECT_TRUE(moved.openSub("a/DEEP"));
        EXPECT_FALSE(moved.openSub("c"));
        // The explicit length of 3 carries the zero into the name; built from the plain literal,
        // the view would be just "a" and the call would be valid.
        EXPECT_FALSE(moved.setDword(std::string_view("a\0b", 3), 1));  // no name holds a zero
    }
    EXPECT_TRUE(Key::exists(HKEY_CURRENT_USER, "SOFTWARE\\orbel\\settings\\a"));
    EXPECT_EQ(Key::deleteTree(HKEY_CURRENT_USER, "Software\\Orbel"), ERROR_SUCCESS);
    EXPECT_FALSE(Key::exists(HKEY_CURRENT_USER, "Software\\Orbel"));
    EXPECT_EQ(Key::deleteTree(HKEY_CURRENT_USER, "Software\\Orbel"), ERROR_FILE_NOT_FOUND);
    // Deleting the tree removes the named key and what is below it, but not its parent.
    EXPECT_TRUE(Key::exists(HKEY_CURRENT_USER, "Software"));
}

// Two processes write at once, each its own keys: the lock and the re-read under it keep
// every change, and each process then sees the other's.
TEST(Registry, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int perProcess = 40;
    // Reports failure through its result and not through a test macro, because it also runs in the
    // child, whose failures can reach the parent only as an exit status.
    auto write = [](const char* who) {
        for (int i = 0; i < perProcess; ++i) {
            const auto path = std::string("Software\\") + who + "\\Key" + std::to_string(i);
            auto key = Key::create(HKEY_CURRENT_USER, path);
            if (!key || !key->setDword("n", static_cast<std::uint32_t>(i))) return false;
        }
        return true;
    };
    ASSERT_TRUE(Key::create(HKEY_CURRENT_USER, "Software\\Shared"));  // both start from a read hive
    auto shared = Key::open(HKEY_CURRENT_USER, "Software\\Shared");
    ASSERT_TRUE(shared);

    // The pipe is a starting gate: the child blocks on its read until the parent sends one byte,
    // so neither gets far ahead and their writes can overlap.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char go;
        ::close(start[1]);
        // The child has closed its own copy of the write end, so if the parent ends without
        // writing, the read returns 0 and the child exits with 1 instead of waiting for ever. It
        // leaves through _exit, which skips the exit handlers and stream buffers inherited from
        // the parent.
        const bool ok = ::read(start[0], &go, 1) == 1 && write("Child") && shared->setString("child", "done");
        ::_exit(ok ? 0 : 1);
    }
    ::close(start[0]);
    ASSERT_EQ(::write(start[1], "g", 1), 1);
    ::close(start[1]);
    // The result is kept and checked only after waitpid, so a failure here does not leave the test
    // while the child is still running.
    const bool parentWrote = write("Parent") && shared->setString("parent", "done");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(parentWrote);

    for (const char* who : {"Parent", "Child"}) {
        auto key = Key::open(HKEY_CURRENT_USER, std::string("Software\\") + who);
        ASSERT_TRUE(key) << who;
        EXPECT_EQ(key->subkeys().size(), std::size_t{perProcess}) << who;
        for (int i = 0; i < perProcess; ++i)
            EXPECT_EQ(key->openSub("Key" + std::to_string(i))->getDword("n"), static_cast<std::uint32_t>(i)) << who << i;
    }
    // Both processes wrote to this one key through handles opened before the fork. If either had
    // written back its older picture of the key, one of the names would be missing.
    EXPECT_THAT(shared->valueNames(), ElementsAre("child", "parent"));
}

TEST(Registry, AKeyDeletedByAnotherProcessAnswersKeyDeleted) {
    auto key = Key::create(HKEY_CURRENT_USER, "Software\\Doomed");
    ASSERT_TRUE(key && key->setDword("n", 1));
    // The child deletes the key in its own copy of the process, so nothing changes in the parent's
    // memory. The parent can learn of it only from the hive on disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(Key::deleteTree(HKEY_CURRENT_USER, "Software\\Doomed") == ERROR_SUCCESS ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(RegQueryValueEx(key->handle(), "n", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
}

// Lines that cannot be read are reported and skipped; the first change keeps the file as it
// was beside the rewritten one, so nothing is lost without a word.
TEST(Registry, ADamagedHiveIsReadAroundAndKept) {
    const auto file = hiveFile("HKEY_CURRENT_USER");
    using namespace std::string_literals;
    // Each line with whether it is damaged; reports name a damaged line by its number in the
    // file, which is how a user finds it.
    struct Line {
        // A std::string and not a character pointer, because one of the lines holds a zero that
        // has to reach the file.
        std::string text;
        bool damaged;
    };
    // A damaged key line leaves the values after it without a key until the next readable key
    // line, which is why "Lost" is reported too. When a value is given twice the first one wins,
    // even though "Name" and "name" differ in case and type. A carriage return at the end and
    // blanks around a key line or before a number do no harm.
    const Line lines[] = {
        {"; a comment", false},
        {"[Software\\Good]\r", false},
        {"\"Name\"=sz:\"kept\"", false},
        {"\"Open\"=sz:\"no end", true},            // quoted text not closed
        {"\"Odd\"=float:1.5", true},                // unknown type
        {"garbage", true},                         // neither key nor value
        {"[Software\\Broken", true},               // key path without its bracket
        {"\"Lost\"=dword:1", true},                 // its key could not be read
        {"[Software\\\\Empty part]", true},        // empty key name in the path
        {"  [Software\\Good]  ", false},
        {"\"name\"=dword:2", true},                 // the same value given twice
        {"\"Bytes\"=binary:0g", true},              // not hexadecimal
        {"\"Nul\0\"=dword:3"s, true},               // a zero inside a name
        {"\"Big\"=dword:123456789", true},          // more than 8 hexadecimal digits
        {"@=multi_sz:\"a\",\"\"", true},            // an empty list item
        {"\"Count\"=dword:  00000010", false},
        {"[Software\\Other]", false},
        {"@=expand_sz:\"%x%\"", false},
    };
    std::string damaged;
    for (const Line& line : lines) damaged += line.text + "\n";
    writeFile(file, damaged);
    std::string reported;
    // Set before the first access to the hive, since reading the file is what produces the
    // reports. The sink appends to the local string by reference.
    auto previous = platform::sys::setDebugSink([&](std::string_view text) { reported += text; });

    auto good = Key::open(HKEY_CURRENT_USER, "software\\good");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->getString("Name"), "kept");
    EXPECT_EQ(good->getDword("Count"), 16u);
    // The default value with the empty list item is dropped as a whole; no shortened list is kept
    // in its place.
    EXPECT_THAT(good->valueNames(), ElementsAre("Count", "Name"));
    EXPECT_EQ(Key::open(HKEY_CURRENT_USER, "Software\\Other")->getString(), "%x%");
    EXPECT_FALSE(Key::exists(HKEY_CURRENT_USER, "Software\\Broken"));
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const std::string where = file.string() + ", line " + std::to_string(i + 1) + ":";
        if (lines[i].damaged)
            EXPECT_THAT(reported, HasSubstr(where)) << lines[i].text;
        else
            EXPECT_THAT(reported, ::testing::Not(HasSubstr(where))) << lines[i].text;
    }

    // The first write keeps the damaged file, byte for byte, and writes what was read.
    reported.clear();
    EXPECT_TRUE(good->setString("New", "value"));
    const auto kept = file.parent_path() / "HKEY_CURRENT_USER.damaged-1.txt";
    EXPECT_EQ(readFile(kept), damaged);
    EXPECT_THAT(reported, HasSubstr("kept as " + kept.string()));
    const auto rewritten = readFile(file);
    // The rewrite gathers the two [Software\Good] sections into one, sorts the values and uses the
    // plain notation, without the extra blanks before 00000010.
    EXPECT_THAT(rewritten, HasSubstr("[Software\\Good]\n\"Count\"=dword:00000010\n\"Name\"=sz:\"kept\"\n\"New\"=sz:\"value\"\n"));
    // A damaged line is not carried over into the rewritten hive; it lives on only in the kept
    // copy.
    EXPECT_THAT(rewritten, ::testing::Not(HasSubstr("Lost")));
    reported.clear();
    writeFile(file, rewritten);  // read again: nothing to report, nothing more to keep
    EXPECT_TRUE(good->setString("Newer", "value"));
    EXPECT_EQ(reported, "");
    EXPECT_FALSE(fs::exists(file.parent_path() / "HKEY_CURRENT_USER.damaged-2.txt"));

    // A hive that cannot be read at all (a folder; a pipe, which is not waited on) reads as
    // empty and is never written over.
    for (const auto kind : {fs::file_type::directory, fs::file_type::fifo}) {
        // Removes the hive file in the first round and the empty folder made by that round in the
        // second, so the name is free for the next kind.
        fs::remove(file);
        reported.clear();
        // The comparison with 0 belongs to mkfifo alone, which returns 0 on success, while
        // create_directory returns true.
        ASSERT_TRUE(kind == fs::file_type::directory ? fs::create_directory(file)
                                                     : ::mkfifo(file.c_str(), 0600) == 0);
        // With a pipe that nobody writes to, an ordinary blocking open would hang right here.
        EXPECT_FALSE(Key::exists(HKEY_CURRENT_USER, "Software"));
        EXPECT_FALSE(Key::create(HKEY_CURRENT_USER, "Software\\New"));
        EXPECT_EQ(RegSetValue(HKEY_CURRENT_USER, "Software", REG_SZ, "x", 0), ERROR_ACCESS_DENIED);
        EXPECT_EQ(fs::status(file).type(), kind);
        EXPECT_THAT(reported, HasSubstr(file.string() + " cannot be read"));
    }
    // The sink refers to a string local to this test, so it has to be replaced before that string
    // goes away.
    platform::sys::setDebugSink(std::move(previous));
}

TEST(Registry, HivesFollowTheDataFolder) {
    ASSERT_TRUE(Key::create(HKEY_CURRENT_USER, "Software\\First"));
    const auto other = platform::testing::testHome() / "other";
    // The hive already read from the first folder must not answer for the new one, so the calls
    // below have to look up the data folder again and start from an empty hive.
    platform::sys::setEnv("ORBEL_HOME", other.string());
    EXPECT_FALSE(Key::exists(HKEY_CURRENT_USER, "Software\\First"));
    ASSERT_TRUE(Key::create(HKEY_CURRENT_USER, "Software\\Second"));
    EXPECT_TRUE(fs::exists(other / "registry" / "HKEY_CURRENT_USER.txt"));
    EXPECT_THAT(readFile(hiveFile("HKEY_CURRENT_USER")), ::testing::Not(HasSubstr("Second")));
}

TEST(Registry, ARewriteKeepsTheHiveFilesModeAndLink) {
    const auto file = hiveFile("HKEY_CURRENT_USER");
    const auto real = platform::testing::testHome() / "elsewhere" / "user.txt";
    writeFile(real, "[Software]\n");
    // Comes after writeFile, whose rename brings in a new file with the default mode; set earlier,
    // the mode would be lost.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    // writeFile made only the folder of the real file, and the link needs its own folder to exist
    // first.
    fs::create_directories(file.parent_path());
    fs::create_symlink(real, file);
    ASSERT_TRUE(Key::create(HKEY_CURRENT_USER, "Software\\New"));
    // A rename onto the link's own path would put a plain file in its place and leave the real one
    // with its old text. The new content therefore has to reach the file behind the link, as the
    // next check shows.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_THAT(readFile(real), HasSubstr("[Software\\New]\n"));
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}
