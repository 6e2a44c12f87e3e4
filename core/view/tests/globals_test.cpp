/*
 * These tests cover the free functions and application state that the rest of the core leans on:
 * two global settings, class names and default properties, settings-file readers, resource
 * strings, interrupt keys and the helpers that go through the current document. Much of this state
 * belongs to the process or to the one application object, so tests that change the current
 * document, the environment or the key source put it back. The settings tests write a small file
 * with WriteSettings and read it by path or through the current document. Boxes that the readers
 * raise are caught by the scripted prompter. The last test ends and restarts the core library.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/PROPERTY.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "core/view/SURFACE.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"
#include "platform/win/keystate.h"

using platform::testing::scriptedPrompter;

TEST(CoreGlobals, TwoSettingsOthersReadZeroAndAreIgnored) {
    EXPECT_EQ(GetCoreGlobal(ReferenceReportMode), REFERENCE_REPORT_ALL);
    SetCoreGlobal(ReferenceReportMode, 2);
    // Values are kept as given, with no range check, so -5 reads back. An index that names neither
    // setting is dropped without a report.
    SetCoreGlobal(ShapeReferenceReportMode, -5);
    SetCoreGlobal(2, 9);
    SetCoreGlobal(-1, 9);
    EXPECT_EQ(GetCoreGlobal(ReferenceReportMode), 2);
    EXPECT_EQ(GetCoreGlobal(ShapeReferenceReportMode), -5);
    EXPECT_EQ(GetCoreGlobal(2), 0);
    EXPECT_EQ(GetCoreGlobal(-1), 0);
    // The settings outlive the test, and its first line expects the initial value.
    SetCoreGlobal(ReferenceReportMode, REFERENCE_REPORT_ALL);
    SetCoreGlobal(ShapeReferenceReportMode, REFERENCE_REPORT_ALL);
}

TEST(CoreGlobals, TypeNamesOfTheDrawnObjectClasses) {
    struct Case { std::int32_t id; const char* name; };
    const Case cases[] = {
        {0x50000, "Drawn-Object"}, {0x60000, "Feature"},        {0xA0000, "Polyline"},
        {0xB0000, "Symbol"},       {0x120000, "Raster"},        {0x3E0000, "Text"},
        {0x510000, "Annotation"},  {0x520000, "Circular-Arc"},  {0x530000, "Lineal-Feature"},
        {0x910000, "User-Object"}, {0x940000, "NT-Polygon"},
        // Dimensions and the obsolete circle have no name.
        {0x290000, "<Unknown>"},   {0x900000, "<Unknown>"},     {0x440000, "<Unknown>"},
        {0, "<Unknown>"},          {0x50001, "<Unknown>"},
    };
    // The match is on the whole number: 0x50001 finds nothing although 0x50000 is a class.
    // Wrapping the result in a string compares the text and not the pointers.
    for (const Case& c : cases) EXPECT_EQ(std::string(DrawnObjectTypeName(c.id)), c.name) << std::hex << c.id;
}

// A default property is found by the pair of class and set number. Storing set 3 of one class
// shows neither under its set 2 nor under set 3 of another class.
TEST(CoreApp, ClassDefaultPropertiesByClassAndSet) {
    clsCoreApp* app = GetCoreApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetClassProperty(0xA0000, 3), nullptr);

    clsProperty locked;
    locked.SetLocked(true);
    app->SetClassProperty(0xA0000, 3, locked);
    locked.SetLocked(false);  // the table keeps its own copy
    ASSERT_NE(app->GetClassProperty(0xA0000, 3), nullptr);
    EXPECT_TRUE(app->GetClassProperty(0xA0000, 3)->IsLocked());
    EXPECT_EQ(app->GetClassProperty(0xA0000, 2), nullptr);
    EXPECT_EQ(app->GetClassProperty(0x60000, 3), nullptr);

    app->SetClassProperty(0xA0000, 3, locked);  // replaces
    EXPECT_FALSE(app->GetClassProperty(0xA0000, 3)->IsLocked());
}

TEST(CoreApp, CurrentDocumentHelpersWithoutADocument) {
    // The calls below are about the missing document, so make sure that an earlier test has not
    // left one current.
    ASSERT_EQ(GetCurrentDoc(), nullptr);
    EXPECT_EQ(AddFeatureToCurrentDoc(nullptr, 0), -1);
    // Returns nothing; the check is that the call comes back without a document to add to.
    AddPendingToCurrentDoc(nullptr);
    EXPECT_EQ(TryFindFeatureInCurrentDoc(1, 1, nullptr), nullptr);
    EXPECT_EQ(TryFindFeatureInCurrentDoc(1, 1), nullptr);
    EXPECT_EQ(FindFeatureInCurrentDoc(1, 1), nullptr);
    EXPECT_EQ(FindFeatureQuietInCurrentDoc(1, 1), nullptr);
}

// ---- Settings readers ----

namespace {

// Binary mode keeps the line ends as the test wrote them, which the CR LF test depends on. The
// stream is a temporary, so the file is flushed and closed before the path is returned. A name
// used again replaces the earlier file.
std::string WriteSettings(const char* name, const std::string& text) {
    const std::string path = (platform::testing::testHome() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Puts an environment variable back as it was.
class EnvGuard {
public:
    // Takes the old value at construction, so the guard has to be declared before the test first
    // changes the variable.
    explicit EnvGuard(const char* name) : m_Name(name), m_Old(platform::sys::getEnv(name)) {}
    ~EnvGuard() {
        // A variable that did not exist is removed again, not set to an empty text.
        if (m_Old)
            platform::sys::setEnv(m_Name, *m_Old);
        else
            platform::sys::unsetEnv(m_Name);
    }

private:
    // Only the pointer is kept; the name must outlive the guard, as a string literal does.
    const char* m_Name;
    std::optional<std::string> m_Old;
};

}  // namespace

// The low 16 bits are taken as a signed number: 70000 - 65536 = 4464, and 65535 becomes -1.
// Leading digits are enough, so 12abc gives 12, while a text with no number gives the default.
TEST(Settings, ReadProfileIntTakesTheValueAs16Bits) {
    const std::string file = WriteSettings("s.ini", "[S]\nbig=70000\nneg=-5\nall=65535\ntext=abc\nlead=12abc\n");
    struct Case {
        const char* key;
        std::int16_t expected;
    };
    const Case cases[] = {{"big", 4464}, {"neg", -5}, {"all", -1}, {"text", 9}, {"lead", 12}, {"missing", 9}};
    for (const Case& c : cases) EXPECT_EQ(ReadProfileInt("S", c.key, 9, file.c_str()), c.expected) << c.key;
    EXPECT_EQ(ReadProfileInt("S", "missing", -300, file.c_str()), -300);
}

TEST(Settings, WithoutAFileTheCurrentDocumentsSettingsAreRead) {
    const std::string file = WriteSettings("doc.ini", symtest::WithSymbolFiles("[S]\nnumber=12\ntext=doc\n"));
    // With neither a file nor a document there is nothing to read, and both readers answer with
    // the default.
    EXPECT_EQ(ReadProfileInt("S", "number", 3), 3);  // no document: the default
    EXPECT_EQ(GetConfigString("S", "text", "none"), "none");

    clsCoreDoc doc;
    GetCoreApp()->SetDoc(&doc);
    doc.SetIniFileName(file.c_str());
    EXPECT_EQ(ReadProfileInt("S", "number", 3), 12);
    EXPECT_EQ(GetConfigString("S", "text", "none"), "doc");
    // Leaves no document current, which other tests here assert at their start.
    GetCoreApp()->SetDoc(nullptr);
}

TEST(Settings, CrLfAndLfFilesReadTheSame) {
    const std::string lf = WriteSettings("lf.ini", "[Paths]\nState=C:\\TVXSTATE\n[General]\nCopyBufferSize=8192\n");
    const std::string crlf =
        WriteSettings("crlf.ini", "[Paths]\r\nState=C:\\TVXSTATE\r\n[General]\r\nCopyBufferSize=8192\r\n");
    for (const std::string& file : {lf, crlf}) {
        // The string is the stricter check: a carriage return left on the line would be part of
        // the value, whereas a number reader could stop in front of it.
        EXPECT_EQ(GetConfigString("Paths", "State", "", file.c_str()), "C:\\TVXSTATE") << file;
        EXPECT_EQ(ReadProfileInt("General", "CopyBufferSize", 0, file.c_str()), 8192) << file;
    }
}

// The limit of 766 characters applies to the raw value, not to the expanded one. In edge, 762 + 4
// = 766 just fits, and the result may grow to 770. In cut, 764 characters leave room for two more,
// so the macro is reduced to $t and stays as plain text.
TEST(Settings, ConfigStringIsCutBeforeItsMacrosExpand) {
    EnvGuard tmp("TMP");
    platform::sys::setEnv("TMP", "/scratch");
    const std::string file = WriteSettings("s.ini", "[S]\nlong=" + std::string(800, 'a') + "\nedge=" +
                                                         std::string(762, 'b') + "$tmp\ncut=" + std::string(764, 'c') +
                                                         "$tmp\n");
    EXPECT_EQ(GetConfigString("S", "long", "", file.c_str()), std::string(766, 'a'));
    EXPECT_EQ(GetConfigString("S", "edge", "", file.c_str()), std::string(762, 'b') + "/scratch");
    EXPECT_EQ(GetConfigString("S", "cut", "", file.c_str()), std::string(764, 'c') + "$t");
}

// $tmp takes TMP, then TEMP, then a fixed folder, and the environment is looked at afresh on each
// call. $app and $cur are the application folder and the working directory.
TEST(Settings, ConfigStringExpandsThePathMacros) {
    EnvGuard tmp("TMP");
    EnvGuard temp("TEMP");
    const std::string cwd = std::filesystem::current_path().string();
    const std::string file = WriteSettings(
        "s.ini", symtest::WithSymbolFiles("[S]\nt=$tmp\\x\napp=[$app]\ncur=$cur/a;$cur/b\ncase=$TMP $Cur\n"));

    platform::sys::unsetEnv("TMP");
    platform::sys::unsetEnv("TEMP");
    // The fixed folder ends in a backslash and the value goes on with its own, hence two in the
    // result.
    EXPECT_EQ(GetConfigString("S", "t", "", file.c_str()), "c:\\\\x");
    platform::sys::setEnv("TEMP", "/temp");
    EXPECT_EQ(GetConfigString("S", "t", "", file.c_str()), "/temp\\x");
    platform::sys::setEnv("TMP", "");  // empty counts as missing
    EXPECT_EQ(GetConfigString("S", "t", "", file.c_str()), "/temp\\x");
    platform::sys::setEnv("TMP", "/tmp1");
    EXPECT_EQ(GetConfigString("S", "t", "", file.c_str()), "/tmp1\\x");
    // What a macro brings in is not searched again for it.
    platform::sys::setEnv("TMP", "/r$tmp");
    EXPECT_EQ(GetConfigString("S", "t", "", file.c_str()), "/r$tmp\\x");
    // The default at the end of the test expands to this value.
    platform::sys::setEnv("TMP", "/tmp1");

    // Before any settings file was named $app is empty; afterwards it is the working directory.
    SetAppFolder("");
    EXPECT_EQ(GetConfigString("S", "app", "", file.c_str()), "[]");
    clsCoreDoc doc;
    doc.SetIniFileName(file.c_str());
    // The folder comes from naming the file in a document, yet it is the working directory and not
    // the folder the file lies in.
    EXPECT_EQ(GetConfigString("S", "app", "", file.c_str()), "[" + cwd + "]");

    EXPECT_EQ(GetConfigString("S", "cur", "", file.c_str()), cwd + "/a;" + cwd + "/b");
    // Macro names are case-sensitive, so these two stay as written.
    EXPECT_EQ(GetConfigString("S", "case", "", file.c_str()), "$TMP $Cur");
    // The default expands too.
    EXPECT_EQ(GetConfigString("S", "missing", "$tmp/d", file.c_str()), "/tmp1/d");
}

// A null default marks the entry as mandatory. A missing entry and an empty one are both reported,
// and the caller still gets an empty string.
TEST(Settings, AMissingMandatoryEntryIsReported) {
    const std::string file = WriteSettings("s.ini", "[S]\nempty=\nvalue=v\n");
    scriptedPrompter().expect(1, "Mandatory configuration entry\n [S] 'missing'\ncould not be found in " + file +
                                     ". Returning empty string.");
    EXPECT_EQ(GetConfigString("S", "missing", nullptr, file.c_str()), "");
    scriptedPrompter().expect(1, "[S] 'empty'");
    EXPECT_EQ(GetConfigString("S", "empty", nullptr, file.c_str()), "");

    // A present value, or an empty default, is no report.
    EXPECT_EQ(GetConfigString("S", "value", nullptr, file.c_str()), "v");
    EXPECT_EQ(GetConfigString("S", "missing", "", file.c_str()), "");
    // Two in all, so the two calls just above raised none.
    EXPECT_EQ(scriptedPrompter().boxes().size(), 2u);
}

TEST(Settings, ReadProfileDoubleConvertsTheLeadingNumber) {
    const std::string file = WriteSettings("d.ini", "[D]\nplain=2.5\nexp=1e3x\nword=abc\nempty=\nmacro=$tmp\n");
    EnvGuard tmp("TMP");
    platform::sys::setEnv("TMP", "4.25");
    struct Case {
        const char* key;
        double value;
    };
    // A text without a number gives 0 here, where ReadProfileInt gives the default. The default is
    // used just for an empty or missing entry. The value is expanded first, so $tmp can supply the
    // number.
    const Case cases[] = {
        {"plain", 2.5}, {"exp", 1000.0}, {"word", 0.0}, {"empty", -7.0}, {"missing", -7.0}, {"macro", 4.25},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadProfileDouble("D", c.key, -7.0, file.c_str()), c.value) << c.key;
    // Never mandatory: nothing is reported.
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST(EngineUtilities, ResourceStringsShareOneBuffer) {
    struct Case {
        std::int32_t id;
        const char* text;  // null: none
    };
    const Case cases[] = {
        {512, "Invalid object"}, {513, "Interrupted"}, {10101, "Pan"}, {9999, nullptr}, {0, nullptr}, {-1, nullptr},
    };
    for (const Case& c : cases) {
        // Compared before the next call, since each text found is put into the same buffer.
        const char* text = LoadResourceString(c.id);
        if (!c.text) EXPECT_EQ(text, nullptr) << c.id;
        else ASSERT_NE(text, nullptr) << c.id;
        if (text && c.text) {
            EXPECT_STREQ(text, c.text);
        }
    }
    const char* first = LoadResourceString(512);
    const char* second = LoadResourceString(513);
    EXPECT_EQ(first, second);  // the next call overwrites the text
    // The pointer from the first call now shows the second text; a caller that needs both must
    // copy the first.
    EXPECT_STREQ(first, "Interrupted");
    EXPECT_EQ(ReturnFalse(first), 0);
}

TEST(EngineUtilities, InterruptKeysByTheirSettingTexts) {
    auto table = std::make_unique<platform::win::KeyStateTable>();
    // Taken before the table is moved away, because the key source owns it from then on. The
    // pointer is good only while this table stays installed.
    platform::win::KeyStateTable* keys = table.get();
    auto previous = platform::win::installKeyStateSource(std::move(table));
    struct Case {
        const char* text;
        std::vector<std::int16_t> codes;
    };
    // Pieces that are empty or hold no number are skipped, and spaces around a number do no harm.
    // Each parse replaces the whole list: after 27 and 2, the next case leaves 27 alone.
    const Case cases[] = {{" 27,,2 ", {27, 2}}, {"x,27", {27}}, {"", {}}, {"27,2,", {27, 2}}, {",,27", {27}}};
    for (const Case& c : cases) {
        ParseInterruptKeys(c.text);
        EXPECT_EQ(GetInterruptKeycodes(), c.codes) << c.text;
        EXPECT_FALSE(IsInterruptKeyDown()) << c.text;
        for (std::int16_t code : c.codes) {
            keys->press(code);
            EXPECT_TRUE(IsInterruptKeyDown()) << c.text << " " << code;
            // Released at once, so that the next key is seen on its own.
            keys->release(code);
        }
        // 65 is in none of the lists: a key that is down counts only if it was listed.
        keys->press(65);
        EXPECT_FALSE(IsInterruptKeyDown()) << c.text;
        keys->release(65);
    }
    // Empties the list for whatever runs next, then the earlier key source goes back in.
    ParseInterruptKeys("");
    platform::win::installKeyStateSource(std::move(previous));
}

TEST(EngineUtilities, NeutralAnswersWithoutADocumentAndWithoutAnApplication) {
    ASSERT_EQ(GetCurrentDoc(), nullptr);
    // Run twice, first with an application but no document, then with no application at all; the
    // answers must be the same.
    const auto documentOnes = [] {
        EXPECT_EQ(GetCurrentDocShapes(), nullptr);
        EXPECT_EQ(FindMarkerShapeInCurrentDoc("m"), nullptr);
        EXPECT_EQ(GetCurrentDimensionList(), nullptr);
        EXPECT_FALSE(CurrentDocUsesTrueArcs());
        UpdateCurrentDocViews();
        EXPECT_EQ(NewCircleForCurrentDoc(clsDPoint(0, 0), 1e6), nullptr);
        EXPECT_EQ(NewArcForCurrentDoc(clsDPoint(0, 0), 1e6, 0, 1 << 30, 0), nullptr);
        EXPECT_FALSE(GetCurrentDocStorages(nullptr, nullptr, nullptr));
        EXPECT_EQ(GetCurrentPropertyMap(), nullptr);
        EXPECT_EQ(GetUnitFactorValue(), 1000.0);
    };
    documentOnes();
    ASSERT_NE(GetCurrentPointBufferPool(), nullptr);
    const std::int32_t serial = NextSerialNumber();
    EXPECT_EQ(NextSerialNumber(), serial + 1);
    EXPECT_EQ(SetCurrentClassProperty(0xA0000, 2, nullptr), 0);  // no list for the class yet

    // From here until the library is started again there is no application. The checks in between
    // are all EXPECT, because an ASSERT that failed would leave the test early and the later tests
    // without one.
    CoreLibraryEnd();
    EXPECT_EQ(GetCoreApp(), nullptr);
    documentOnes();
    EXPECT_EQ(GetCurrentPointBufferPool(), nullptr);
    EXPECT_EQ(GetAppSurface(), nullptr);
    EXPECT_EQ(NextSerialNumber(), -1);
    EXPECT_EQ(FindCurrentClassProperty(0xA0000, 2), nullptr);
    EXPECT_EQ(SetCurrentClassProperty(0xA0000, 2, nullptr), 0);
    BeginCurrentDbTransaction();
    CommitCurrentDbTransaction();
    EXPECT_EQ(GetModuleManager(), nullptr);
    // Without an application there is nowhere to keep the folder, so the call has no effect.
    SetAppFolder("/somewhere");
    EXPECT_EQ(GetAppFolder(), "");
    CoreLibraryStart();
    ASSERT_NE(GetCoreApp(), nullptr);
    // The counter lives in the application object: it starts at 1 again and does not go on from
    // the number read above.
    EXPECT_EQ(NextSerialNumber(), 1);  // a new application counts from the start
}
