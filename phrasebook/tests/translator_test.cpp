// Translator: lookups on a small translation database, the language states and their boxes,
// database names set and reset, forms walked by member name, and the calls by name.
#include <gtest/gtest.h>

#include <string>

#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "phrasebook/tests/lrt_fixture.h"
#include "phrasebook/tests/phrasebook_testing.h"
#include "platform/dao/dao.h"
#include "platform/forms/packages.h"
#include "platform/forms/tests/forms_testing.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"

using namespace phrasebook;
using phrasebook_testing::LrtRow;
using phrasebook_testing::LrtContents;
using phrasebook_testing::makeLrt;

namespace {

// Lower-cased and cut to 255 characters this is 150 "a" and 105 "b", the key of the last sample
// row.
const std::string kLong300 = std::string(150, 'A') + std::string(150, 'b');
// Differs from kLong300 only in its last 45 characters, after position 255 (150 + 105), so both
// texts lead to the same key while their sources differ.
const std::string kOtherLong300 = std::string(150, 'A') + std::string(105, 'b') + std::string(45, 'c');

// Each row reads key, source, German, French. The order of the two "file" rows matters, as the
// lookup test expects the first match to win, and the missing German text for "Close" serves the
// Null cases.
LrtContents sampleLrt() {
    LrtContents contents;
    contents.rows = {
        {"open", "Open", "Öffnen", "Ouvrir"},
        {"file", "File", "Datei", "Fichier"},
        {"file", "FILE", "DATEI", "FICHIER"},
        {"close", "Close", std::nullopt, "Fermer"},
        {"list", "List", "Liste", "Liste"},
        {"item", "Item", "Eintrag", "Article"},
        {"caption", "Caption", "Titel", "Titre"},
        {"name", "Name", "Name DE", "Nom"},
        {"tab", "Tab", "Reiter", "Onglet"},
        {"tip", "Tip", "Hinweis", "Astuce"},
        {"text", "Text", "Texttext", "Texte"},
        {"menu", "Menu", "Menü", "Menu FR"},
        {"^1 files", "^1 files", "^1 Dateien", "^1 fichiers"},
        {std::string(150, 'a') + std::string(105, 'b'), kLong300, "Lang", "Long"},
    };
    return contents;
}

// The active language belongs to the thread and outlives a test, so it is cleared on both sides; a
// name left behind would change what the next translator looks up.
class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override { activeLanguage().clear(); }
    void TearDown() override { activeLanguage().clear(); }
    platform::ui::ScriptedPrompter& boxes() { return platform::testing::scriptedPrompter(); }
};

TEST_F(TranslatorTest, LookupsInTheActiveLanguage) {
    const std::string path = makeLrt("TEST.LRT", sampleLrt());
    // Set before the database name, because setDatabaseName looks the language number up and a
    // number once found is kept for that database.
    activeLanguage() = "german";  // the name is matched without regard to case
    Translator t;
    t.setDatabaseName(path);
    EXPECT_EQ(t.ActiveLanguageID(), 2);
    const struct {
        std::string text, expected;
    } cases[] = {
        {"Open", "Öffnen"},
        {" Open ", "Öffnen"},        // the same key, the first row matches
        {"OPEN", "Öffnen"},
        {"File", "Datei"},
        {"FILE", "Datei"},           // the first row of the key whose source matches
        {"Close", "Close"},          // a Null column
        {"   ", ""},
        {"", ""},
        {"Unknown", "Unknown"},
        {"^1 files", "^1 Dateien"},
        {kLong300, "Lang"},          // sought under its first 255 characters, lower case
        {kOtherLong300, kOtherLong300},  // the same key, but only its first row is compared
    };
    // The brackets make blank texts visible in a failure message.
    for (const auto& c : cases) EXPECT_EQ(t.Translate(c.text, 0), c.expected) << "[" << c.text << "]";
    // Neither an unknown text nor a Null column may show a message.
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(TranslatorTest, CodeSwitchesTranslationOff) {
    const std::string path = makeLrt("TEST.LRT", sampleLrt());
    activeLanguage() = "Code";
    Translator t;
    t.setDatabaseName(path);
    EXPECT_EQ(t.ActiveLanguageID(), kLanguageCode);
    EXPECT_EQ(t.Translate("Open"), "Open");
    // With "Code" the text comes back untouched, blanks included; in a real language the same
    // three blanks give an empty text.
    EXPECT_EQ(t.Translate("   "), "   ");
}

TEST_F(TranslatorTest, NoDatabaseOrNoLanguageTranslatesNothing) {
    Translator none;
    activeLanguage() = "German";
    EXPECT_EQ(none.Translate("Open"), "Open");
    EXPECT_EQ(none.ActiveLanguageID(), kLanguageUnknown);

    const std::string path = makeLrt("TEST.LRT", sampleLrt());
    // An empty name leaves the number at kLanguageUnknown, not kLanguageMissing. Only that state
    // is expected to be determined again, as the last step of this test shows without reopening
    // the database.
    activeLanguage().clear();
    Translator unnamed;
    unnamed.setDatabaseName(path);
    EXPECT_EQ(unnamed.Translate("Open"), "Open");
    EXPECT_EQ(unnamed.ActiveLanguageID(), kLanguageUnknown);
    activeLanguage() = "German";  // still unknown, so tried again on the next read
    EXPECT_EQ(unnamed.Translate("Open"), "Öffnen");
}

TEST_F(TranslatorTest, MissingLanguageIsShownOncePerTranslator) {
    const std::string path = makeLrt("TEST.LRT", sampleLrt());
    activeLanguage() = "Klingon";
    // Expected before the translator gets its database, since the lookup made there can already
    // show the box.
    boxes().expect(1, "Language 'Klingon' was not found in " + path);
    Translator t;
    t.setDatabaseName(path);
    EXPECT_EQ(t.ActiveLanguageID(), kLanguageMissing);
    EXPECT_EQ(t.Translate("Open"), "Open");
    EXPECT_EQ(t.Translate("File"), "File");
    // Several reads follow the failed lookup, yet there is one box: the number stays
    // kLanguageMissing.
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].style(), 48u);
    EXPECT_EQ(boxes().boxes()[0].caption, "phrasebook");
}

TEST_F(TranslatorTest, DatabaseNameEmptyTwiceAndMissing) {
    const std::string path = makeLrt("TEST.LRT", sampleLrt());
    activeLanguage() = "French";
    Translator t;
    t.setDatabaseName(path);
    // Taken while the translator's database is open, so a second opening under the same name would
    // raise the count.
    const int open = platform::dao::Engine::instance().workspace().database_count();
    t.setDatabaseName(path);  // the same name: nothing is opened
    EXPECT_EQ(platform::dao::Engine::instance().workspace().database_count(), open);
    EXPECT_EQ(t.Translate("Open"), "Ouvrir");

    boxes().expect(1, "Cannot open translation database ''");
    // An empty name differs from the current one, so it is not skipped: the old database is given
    // up, the opening fails, and later texts come back untranslated.
    t.setDatabaseName("");
    EXPECT_EQ(t.databaseName(), "");
    EXPECT_EQ(t.Translate("Open"), "Open");
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].caption, "Error: Orbel International Translator");
    EXPECT_EQ(boxes().boxes()[0].style(), 16u);

    const std::string missing = (platform::testing::testHome() / "NONE.LRT").string();
    boxes().expect(1, "Cannot open translation database '" + missing + "'");
    t.setDatabaseName(missing);
    EXPECT_EQ(t.databaseName(), "");
    boxes().expect(1, "Cannot open translation database '" + missing + "'");
    // The failure before cleared the stored name, so the same path counts as a new one. This makes
    // the third box, after the one for the empty name and the first one for this path.
    t.setDatabaseName(missing);  // tried again
    EXPECT_EQ(boxes().boxes().size(), 3u);
}

TEST_F(TranslatorTest, DamagedDatabases) {
    LrtContents noTable = sampleLrt();
    noTable.translationsTable = false;
    const std::string a = makeLrt("A.LRT", noTable);
    activeLanguage() = "German";
    // Two boxes in this order: first the missing table, then the database it was sought in. The
    // failure also clears the name.
    boxes().expect(1, "Error OpenTranslationTable: 'StringTranslations' table not found.");
    boxes().expect(1, "Cannot open translation table in '" + a + "' database");
    Translator t;
    t.setDatabaseName(a);
    EXPECT_EQ(t.databaseName(), "");
    EXPECT_EQ(t.Translate("Open"), "Open");

    LrtContents noLanguages = sampleLrt();
    noLanguages.languagesTable = false;
    const std::string b = makeLrt("B.LRT", noLanguages);
    Translator u;
    // Here the translations table exists and only the language lookup fails, so the error reaches
    // the caller and the name stays set. Translate afterwards gives the text back, and reading the
    // number no longer throws.
    EXPECT_THROW(u.setDatabaseName(b), platform::vb::VbError);
    EXPECT_EQ(u.databaseName(), b);
    EXPECT_EQ(u.Translate("Open"), "Open");
    EXPECT_EQ(u.ActiveLanguageID(), kLanguageUnknown);  // the error is ignored on a later read
}

TEST_F(TranslatorTest, ActiveLanguageOfATypeConversionReachesTranslators) {
    const std::string path = makeLrt("TEST.LRT", sampleLrt());
    // The temporary object may end at once, because the name is kept by the thread and not by the
    // object.
    TypeConversion().setActiveLanguage("French");
    Translator t;
    t.setDatabaseName(path);
    EXPECT_EQ(t.Translate("File"), "Fichier");
}

// A form of each kind of control the walk knows.
struct frmTranslate : platform::forms::Form {
    explicit frmTranslate(platform::forms::Module& m) : Form("frmTranslate", m) {}
    // These pointers are null until createControls has run; the test uses them only after Load.
    platform::forms::ListBox* lst = nullptr;
    platform::forms::ListView* lvw = nullptr;
    platform::forms::TextBox* txt = nullptr;
    platform::forms::Menu* mnu = nullptr;
    platform::forms::TabStrip* tabs = nullptr;
    platform::forms::Label* lbl = nullptr;

protected:
    void createControls() override {
        using namespace platform::forms;
        lst = &add<ListBox>("lstItems");
        lvw = &add<ListView>("lvwFiles");
        txt = &add<TextBox>("txtName");
        lbl = &add<Label>("lblCaption");
        // The menu gets its caption here, so the test does not set it and expects "Datei" after
        // the walk.
        mnu = &addMenu("mnuFile", "File");
        tabs = &add<TabStrip>("tabPages");
    }
};

class TranslateFormTest : public formstest::FormsTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the language is cleared while
        // the forms environment stands.
        FormsTest::SetUp();
        activeLanguage().clear();
    }
    void TearDown() override {
        activeLanguage().clear();
        FormsTest::TearDown();
    }
};

TEST_F(TranslateFormTest, WalksCaptionsListsHeadersTextsMenusAndTabs) {
    const std::string path = makeLrt("TEST.LRT", sampleLrt());
    frmTranslate f(module);
    f.Load();
    f.setCaption("Caption");
    // The three items cover a plain match, a key with two rows, and a Null German column.
    for (const char* s : {"Open", "File", "Close"}) f.lst->AddItem(s);
    f.lvw->ColumnHeaders().Add(0, {}, "Name");
    f.lvw->ColumnHeaders().Add(0, {}, "Text");
    f.txt->setText("Text");
    f.lbl->setCaption("Caption");
    // The reference is kept and read after the walk, so the walk has to change this tab in place,
    // both text and tip.
    auto& tab = f.tabs->Tabs().Add(0, {}, "Tab");
    tab.setToolTipText("Tip");

    // The walk with "Code" comes first because it must leave the form as it was; the German walk
    // then starts from the source texts.
    activeLanguage() = "Code";
    Translator t;
    t.setDatabaseName(path);
    t.TranslateForm(f);
    EXPECT_EQ(f.Caption(), "Caption");
    EXPECT_EQ(f.lst->List(0), "Open");

    activeLanguage() = "German";
    // A new translator is needed: `t` determined its number as "Code" and keeps it for its
    // database, whatever the active language becomes.
    Translator g;
    g.setDatabaseName(path);
    g.TranslateForm(f);
    EXPECT_EQ(f.Caption(), "Titel");
    EXPECT_EQ(f.lst->List(0), "Öffnen");
    EXPECT_EQ(f.lst->List(1), "Datei");
    // The German text of "Close" is Null, so the item keeps its own text.
    EXPECT_EQ(f.lst->List(2), "Close");
    EXPECT_EQ(f.lvw->ColumnHeaders().Item(1).Text(), "Name DE");
    EXPECT_EQ(f.lvw->ColumnHeaders().Item(2).Text(), "Texttext");
    EXPECT_EQ(f.txt->Text(), "Texttext");
    EXPECT_EQ(f.lbl->Caption(), "Titel");
    EXPECT_EQ(f.mnu->Caption(), "Datei");
    EXPECT_EQ(tab.Text(), "Reiter");
    EXPECT_EQ(tab.ToolTipText(), "Hinweis");
    f.Unload();
}

TEST_F(TranslatorTest, LateBoundCallsByName) {
    const std::string path = makeLrt("TEST.LRT", sampleLrt());
    platform::com::Late tc = phrasebook_testing::createRegistered(PHRASEBOOK_MODULE, "phrasebook.TypeConversion");
    platform::com::Late t = phrasebook_testing::createRegistered(PHRASEBOOK_MODULE, "phrasebook.Translator");
    // createRegistered can return an empty object after a failed load or creation; the test stops
    // here before calling through it.
    ASSERT_TRUE(t && tc);
    // The two objects are created separately and share only the thread's active language, which
    // must be set before the database name starts the lookup.
    tc.put("ActiveLanguage", platform::com::Variant::from_utf8("German"));
    t.put("DatabaseName", platform::com::Variant::from_utf8(path));
    EXPECT_EQ(platform::vb::CLng(t.get("ActiveLanguageID")), 2);
    using platform::com::Variant;
    // Called with and, on the next line, without the second argument, so `id` must stay optional
    // for callers by name.
    EXPECT_EQ(platform::vb::CStr(t.call("Translate", {Variant::from_utf8("Open"), Variant(std::int32_t{0})})), "Öffnen");
    EXPECT_EQ(platform::vb::CStr(t.call("Translate", {Variant::from_utf8("File")})), "Datei");
}

}  // namespace
