// The standard text picker over a real CONFIG.MDB with a StandardText table: the key made of
// a typed prefix, the list it fills (abbreviations, categories, "<No Matches>"), prefixes of
// another length leaving the list alone, the prefix taken from the editor, the entry split
// back, the modal exchange answered by a click on an entry, and the layout on resize.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/editing/frmDescText.h"
#include "vanilla/editing/frmTextCreateEdit.h"
#include "vanilla/services/TOPMOST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
using Entries = std::vector<std::pair<std::string, std::int32_t>>;

// Over the real main window and document: the picker reads its prefix from the text editor.
class DescTextTest : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(mainwin_testing::RegisterServerModule(FORMWIDGETS_MODULE_FILE));
        OpenWindowDocument();
        DBMGR_MODULE::ConfigDB->tables().append(dao::TableDef("StandardText")
                                                    .add_field("Text", dao::FieldType::Text, 255)
                                                    .add_field("Abbreviation", dao::FieldType::Text, 50)
                                                    .add_field("Category", dao::FieldType::Long)
                                                    .add_field("Prefix", dao::FieldType::Integer));
        // HI is 72 * 256 + 73; "ÉA" 201 * 256 + 65 wrapped to 16 bits.
        for (const char* row : {"'High Street', 'HS', 3, 18505", "'Hill Road', NULL, 4, 18505",
                                "'Église', 'EG', 2, -14015", "'Abbey', '', 1, 16706"})
            DBMGR_MODULE::ConfigDB->execute(
                std::string("INSERT INTO StandardText (Text, Abbreviation, Category, Prefix) VALUES (") + row + ")");
    }
    void TearDown() override {
        if (picker_) picker_->Unload();
        MainWindowTest::TearDown();
    }
    frmDescText& Picker() {
        if (!picker_) picker_ = &forms::ThisModule().instance<frmDescText>();
        return *picker_;
    }
    Entries Listed() {
        Entries e;
        forms::ListBox& list = Picker().lbDescText();
        for (std::int16_t i = 0; i < list.ListCount(); ++i) e.emplace_back(list.List(i), list.ItemData(i));
        return e;
    }
    void Type(const std::string& prefix) {
        Picker().setPrefixText(prefix);
        Picker().FillList();
    }
    frmDescText* picker_ = nullptr;
};

TEST(DescTextKey, TwoCharactersInWindows1252MakeTheKey) {
    const std::vector<std::pair<std::string, std::optional<std::int16_t>>> cases = {
        {"ab", 16706},  {" AB ", 16706}, {"Ab", 16706},
        {"éa", -14015},          // É is 201: the key wraps to a signed 16-bit value
        {"\xE2\x82\xAC" "A", -32703},  // the euro sign is 128 in Windows-1252
        {"ΩA", std::nullopt},    // no code in Windows-1252: no row can carry it
        {"?A", 16193},           // a real question mark is still a character of its own
        {"a", std::nullopt},     {"abc", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [prefix, key] : cases) EXPECT_EQ(frmDescText::PrefixKey(prefix), key) << prefix;
}

TEST(DescTextKey, TheEditorsTextGivesThePrefixOrAb) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"High Street", "Hi"}, {"X", "Ab"}, {" High", "Ab"}, {"", "Ab"}, {"Hi", "Hi"}};
    for (const auto& [text, prefix] : cases) EXPECT_EQ(frmDescText::PrefixFromEditorText(text), prefix) << text;
}

TEST(DescTextKey, AnEntrySplitsIntoTextAndAbbreviation) {
    struct Case {
        std::string entry;
        std::int32_t data;
        bool taken;
        std::string text, abbreviation;
    };
    const std::vector<Case> cases = {
        {"High Street\t[HS]", 3, true, "High Street", "HS"},
        {"High Street", 3, true, "High Street", ""},
        {"A [B]", 3, true, "A [B]", ""},  // brackets before any TAB are part of the text
        {"<No Matches>", -999, false, "", ""},
        {"\t[HS]", 3, false, "", "HS"},
    };
    for (const Case& c : cases) {
        std::string text, abbreviation;
        EXPECT_EQ(frmDescText::SplitEntry(c.entry, c.data, text, abbreviation), c.taken) << c.entry;
        if (c.taken) {
            EXPECT_EQ(std::make_pair(text, abbreviation), std::make_pair(c.text, c.abbreviation)) << c.entry;
        }
    }
}

// The rows of the typed prefix, case and blanks aside, with their categories.
TEST_F(DescTextTest, ThePrefixListsItsRows) {
    const Entries hi = {{"High Street\t[HS]", 3}, {"Hill Road", 4}};
    Type("hi");
    EXPECT_EQ(Listed(), hi);
    Type(" HI ");
    EXPECT_EQ(Listed(), hi);
    Type("ab");
    EXPECT_EQ(Listed(), (Entries{{"Abbey", 1}}));
    Type("éa");
    EXPECT_EQ(Listed(), (Entries{{"Église\t[EG]", 2}}));
}

TEST_F(DescTextTest, NoRowShowsNoMatchesAndOtherLengthsKeepTheList) {
    Type("zz");
    EXPECT_EQ(Listed(), (Entries{{"<No Matches>", -999}}));
    Type("ΩA");
    EXPECT_EQ(Listed(), (Entries{{"<No Matches>", -999}}));
    Type("hi");
    Type("hil");
    EXPECT_EQ(Listed().size(), 2u);
    Type("h");
    EXPECT_EQ(Listed().size(), 2u);
}

// A configuration without the table lists nothing rather than failing the editor.
TEST_F(DescTextTest, AMissingTableListsNoMatches) {
    DBMGR_MODULE::ConfigDB->execute("DROP TABLE StandardText");
    Type("hi");
    EXPECT_EQ(Listed(), (Entries{{"<No Matches>", -999}}));
}

// The editor's exchange: shown modally with the prefix of the editor's text, the prefix box
// typed into (each change lists anew), an entry clicked; the show returns with it selected.
TEST_F(DescTextTest, AClickOnAnEntryEndsTheModalShowWithItSelected) {
    forms::ThisModule().instance<frmTextCreateEdit>().lblText().setCaption("Hill Road");
    std::string prefixAtOpen;
    Entries listedAtOpen;
    forms::ModalShowHook previous = forms::setModalShowHook([&](forms::Form& form) {
        auto& picker = dynamic_cast<frmDescText&>(form);
        prefixAtOpen = picker.PrefixText();
        listedAtOpen = Listed();
        picker.setPrefixText("ab");
        picker.setPrefixText("hi");
        picker.lbDescText().setListIndex(1);
    });
    TOPMOST_MODULE::ShowTopmostModal(Picker());
    forms::setModalShowHook(std::move(previous));
    forms::ThisModule().instance<frmTextCreateEdit>().Unload();
    EXPECT_EQ(prefixAtOpen, "Hi");
    EXPECT_EQ(listedAtOpen.size(), 2u);
    forms::ListBox& list = Picker().lbDescText();
    ASSERT_EQ(list.ListIndex(), 1);
    std::string text, abbreviation;
    EXPECT_TRUE(frmDescText::SplitEntry(list.List(1), list.ItemData(1), text, abbreviation));
    EXPECT_EQ(text, "Hill Road");
    EXPECT_FALSE(Picker().Visible());
}

TEST_F(DescTextTest, ResizingKeepsTheBoxBelowTheListAndAMinimumSize) {
    frmDescText& p = Picker();
    p.Show();
    p.Move(0, 0, 300, 300);
    const double m = p.lbDescText().Left();
    forms::HostedControl& box = p.bedPrefix();
    EXPECT_GE(p.ScaleWidth() + 1, box.Width() + 2 * m);
    EXPECT_GE(p.ScaleHeight() + 1, 2 * box.Height() + 3 * m);
    p.Move(0, 0, 6000, 5000);
    EXPECT_NEAR(box.Left() + box.Width() / 2, p.ScaleWidth() / 2, 15);
    EXPECT_NEAR(box.Top() + box.Height(), p.ScaleHeight() - m, 15);
    EXPECT_NEAR(p.lbDescText().Top(), m, 1);
    EXPECT_NEAR(p.lbDescText().Width(), p.ScaleWidth() - 2 * m, 15);
    EXPECT_NEAR(p.lbDescText().Height(), p.ScaleHeight() - box.Height() - 3 * m, 15);
}

}  // namespace
