// The field-support routines that act on a form's controls: pick lists shown and read back by
// index type, option buttons, a font given as its name, styles and colour, the page scroll
// bar, the companion buttons (spin, date stamp, counter mode and its picture, a picture
// file), and the seek of a feature's attribute record in a real attribute database.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/scrollbar.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/imagefile.h"
#include "platform/dao/tests/dao_testing.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FGSUPP_MODULE.h"
#include "vanilla/attribforms/FGSUPP_PICTURES.h"
#include "vanilla/attribforms/tests/forms_testing.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace fg = FGSUPP_MODULE;
namespace am = ATTRMGR_MODULE;
namespace vb = platform::vb;
using com::Variant;

struct frmFields : forms::Form {
    explicit frmFields(forms::Module& m) : Form("frmFields", m) {}
};

class FieldControlsTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        db = forms_testing::MakeAttribsDatabase();
        forms_testing::AddListData(*db);
    }
    void TearDown() override {
        am::ForgetAttribTables();
        am::AttribsDB.reset();
        db.reset();
        AppTest::TearDown();
    }
    std::shared_ptr<platform::dao::Database> db;
    frmFields form{forms::ThisModule()};
};

// A list of list 7 (entries "", Oak, Ash's with keys 10, 30, 20) shows a stored value by its
// index type; an editable drop-down shows what no entry holds as its text.
TEST_F(FieldControlsTest, AStoredValueIsShownInAListByItsIndexType) {
    auto& list = form.add<forms::ListBox>("lstPick");
    auto& edit = form.add<forms::ComboBox>("cmbEDrop");
    for (forms::ListControl* l : {static_cast<forms::ListControl*>(&list), static_cast<forms::ListControl*>(&edit)})
        fg::FG_LoadPicklist(*l, 7);
    const struct {
        forms::ListControl* control;
        Variant stored;
        bool editable;
        std::int16_t indexType;
        std::int16_t selected;
        const char* text;
    } cases[] = {
        {&list, Variant(std::int32_t{30}), false, 0, 1, "Oak"},
        {&list, Variant::null(), false, 0, 0, ""},  // no key 0: the first entry
        {&list, Variant::from_utf8("Ash's"), false, -1, 2, "Ash's"},
        {&list, Variant::from_utf8("AS"), false, 1, 2, "Ash's"},
        {&list, Variant::from_utf8("Birch"), false, -1, 0, ""},
        {&edit, Variant::from_utf8("Birch"), true, -1, -1, "Birch"},
        {&edit, Variant(std::int32_t{99}), true, 0, -1, ""},
        {&edit, Variant::from_utf8("OK"), true, 1, 1, "Oak"},
        {&edit, Variant::from_utf8("ZZ"), true, 1, 0, ""},  // no such mnemonic: the item ""
    };
    for (const auto& c : cases) {
        const std::string stored = c.stored.vt == com::VT_NULL ? "Null" : vb::CStr(c.stored);
        SCOPED_TRACE(c.control->Name() + " " + stored + " as " + std::to_string(c.indexType));
        c.control->setListIndex(2);
        fg::FG_RefreshList(*c.control, c.stored, c.editable, c.indexType, 7);
        EXPECT_EQ(c.control->ListIndex(), c.selected);
        EXPECT_EQ(c.control->Text(), c.text);
    }
}

// What is stored for a list's text: the text, the key of the entry of that text (-1 for a
// typed text), or the entry's mnemonic, found though the item holds a quote.
TEST_F(FieldControlsTest, AListsTextIsStoredByItsIndexType) {
    auto& edit = form.add<forms::ComboBox>("cmbEDrop");
    fg::FG_LoadPicklist(edit, 7);
    const struct {
        const char* text;
        std::int16_t indexType;
        const char* stored;
    } cases[] = {
        {"Oak", -1, "Oak"}, {"Oak", 0, "30"}, {"Birch", 0, "-1"}, {"Ash's", 1, "AS"}, {"Birch", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as " + std::to_string(c.indexType));
        edit.setText(c.text);
        EXPECT_EQ(vb::CStr(fg::FG_CommitList(edit, c.indexType, 7)), c.stored);
    }
}

// An option button is selected when it stands for the stored value; one that does not is left.
TEST_F(FieldControlsTest, AnOptionButtonIsSelectedByItsKeyOrCaption) {
    auto& frame = form.add<forms::Frame>("fraGroup");
    auto& oak = form.add<forms::OptionButton>("optOak", &frame);
    auto& ash = form.add<forms::OptionButton>("optAsh", &frame);
    oak.setCaption("Oak"), oak.setTag("30");
    ash.setCaption("Ash's"), ash.setTag("20");
    fg::FG_RefreshOption(oak, Variant(std::int32_t{20}), 0, 7);
    fg::FG_RefreshOption(ash, Variant(std::int32_t{20}), 0, 7);
    EXPECT_TRUE(ash.Value());
    EXPECT_FALSE(oak.Value());
    fg::FG_RefreshOption(oak, Variant::from_utf8("OK"), 1, 7);
    EXPECT_TRUE(oak.Value());
    ash.setValue(true);
    fg::FG_RefreshOption(oak, Variant::from_utf8("Elm"), -1, 7);
    EXPECT_TRUE(ash.Value());
}

TEST_F(FieldControlsTest, AFontTextSetsTheFontAndColour) {
    auto& label = form.add<forms::Label>("lblField");
    const struct {
        const char* font;
        const char* name;
        bool bold, italic, underline, strikethru;
        std::int32_t colour;
    } cases[] = {
        {"Arial,1,0,0,0,255", "Arial", true, false, false, false, 255},
        {"Courier", "Courier", false, false, false, false, 0},
        {"Times,0,2x,1,-1,65280.4", "Times", false, true, true, true, 65280},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        fg::FG_SetFont(label, c.font);
        EXPECT_EQ(label.FontName(), c.name);
        EXPECT_EQ(label.FontBold(), c.bold);
        EXPECT_EQ(label.FontItalic(), c.italic);
        EXPECT_EQ(label.FontUnderline(), c.underline);
        EXPECT_EQ(label.FontStrikethru(), c.strikethru);
        EXPECT_EQ(label.ForeColor(), c.colour);
    }
}

// The bar goes to the right edge of its widened form over its height, its steps a quarter and
// a tenth of the range, at least 1; a range beyond 16 bits goes to the caller.
TEST_F(FieldControlsTest, TheScrollBarIsPlacedAndSteppedForItsRange) {
    form.Move(0, 0, 4000, 3000);
    auto& bar = form.add<forms::VScrollBar>("SBar");
    bar.setWidth(255);
    const struct {
        std::int32_t low, high;
        std::int16_t large, small;
    } cases[] = {{0, 200, 50, 20}, {0, 3, 1, 1}, {-300, 100, 100, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
        const double width = form.Width();
        fg::FG_ShowScroll(bar, c.low, c.high);
        EXPECT_DOUBLE_EQ(form.Width(), width + 256);
        EXPECT_EQ(bar.Top(), 0);
        EXPECT_DOUBLE_EQ(bar.Left() + bar.Width(), form.ScaleWidth());
        EXPECT_DOUBLE_EQ(bar.Height(), form.ScaleHeight());
        EXPECT_EQ(bar.Min(), c.low);
        EXPECT_EQ(bar.Max(), c.high);
        EXPECT_EQ(bar.LargeChange(), c.large);
        EXPECT_EQ(bar.SmallChange(), c.small);
        EXPECT_EQ(bar.Value(), c.low);
        EXPECT_TRUE(bar.Visible());
        fg::FG_HideScroll(bar);
        EXPECT_FALSE(bar.Visible());
    }
    EXPECT_THROW(fg::FG_ShowScroll(bar, 0, 40000), vb::VbError);
}

// The spin steps the rounded number within its limits; a companion of another field (Index
// unlike MyIndex) changes nothing.
TEST_F(FieldControlsTest, TheSpinAndTheDateStampActOnTheirOwnField) {
    auto& box = form.add<forms::TextBox>("txtField");
    const struct {
        const char* text;
        double delta;
        std::int16_t index;
        const char* after;
    } cases[] = {
        {"4", 1, 0, "5"}, {"5", 1, 0, "5"}, {"4.6", 1, 0, "5"}, {"2", -10, 0, "-1"}, {"x", 2, 0, "2"}, {"3", 1, 1, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + std::to_string(c.delta));
        box.setText(c.text);
        fg::FG_Spin(c.index, 0, box, Variant(c.delta), -1, 5);
        EXPECT_EQ(box.Text(), c.after);
    }
    auto& label = form.add<forms::Label>("lblStamp");
    fg::FG_DateStamp(0, 0, label, true);
    EXPECT_EQ(label.Caption(), fg::FG_Format(Variant::from_date(vb::Date()), 4));
    fg::FG_DateStamp(0, 0, box, false);
    EXPECT_NE(box.Text().find(' '), std::string::npos) << "the date, then the time";
    EXPECT_NEAR(vb::CDate(Variant::from_utf8(box.Text())), vb::Now(), 2.0 / 86400);
    box.setText("kept");
    fg::FG_DateStamp(1, 0, box, true);
    EXPECT_EQ(box.Text(), "kept");
}

// The counter mode steps A, D, C and round again in the FormState row, and the button shows
// the mode's picture; another mode stays. A field beyond the flags goes to the caller.
TEST_F(FieldControlsTest, TheCounterModeStepsAndItsPictureFollows) {
    auto& button = form.add<forms::PictureBox>("cmdAutoInc");
    const struct {
        const char* field;
        const char* before;
        const char* after;
    } cases[] = {{"Height", "A", "D"}, {"Height", "D", "C"}, {"Height", "C", "A"}, {"Species", "C", "A"},
                 {"FeatureID", "0", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.before);
        EXPECT_EQ(am::AM_GetFieldAttribute("Trees", c.field), c.before);
        fg::FG_NextAutoIncMode(0, 0, button, "Trees", c.field);
        EXPECT_EQ(am::AM_GetFieldAttribute("Trees", c.field), c.after);
        EXPECT_TRUE(button.Picture() == fg::FG_AutoIncPicture(std::string_view(c.after)));
    }
    fg::FG_NextAutoIncMode(1, 0, button, "Trees", "Height");
    EXPECT_EQ(am::AM_GetFieldAttribute("Trees", "Height"), "A");
    EXPECT_EQ(dao_testing::sqlite3_cli(am::AttribsDBPath, "SELECT FieldFlags FROM FormState WHERE FormName='Trees'"),
              "00AA");
    EXPECT_THROW(am::AM_SetFieldAttribute("Trees", "Girth", "A"), vb::VbError);
    fg::FG_DatePicture(button, false);
    EXPECT_TRUE(button.Picture() == fg::FG_DatePicture(false));
    fg::FG_AutoIncPicture(button, "Trees", "Height");
    EXPECT_TRUE(button.Picture() == fg::FG_AutoIncPicture(std::string_view("A")));
}

TEST_F(FieldControlsTest, APictureFileIsLoadedAndABadOneLeavesThePicture) {
    auto& box = form.add<forms::PictureBox>("picField");
    const std::filesystem::path file = platform::testing::testHome() / "field.bmp";
    const platform::gdi::Dib pixels = platform::gdi::blankDib(3, 2, 24, {});
    ASSERT_TRUE(platform::gdi::writeImageFile(file, pixels));
    fg::FG_LoadBmp(box, file.string());
    ASSERT_FALSE(box.Picture().isNull());
    EXPECT_EQ(box.Picture().width(), 3);
    EXPECT_EQ(box.Picture().height(), 2);
    const platform::gdi::Image before = box.Picture();
    fg::FG_LoadBmp(box, (platform::testing::testHome() / "missing.bmp").string());
    std::filesystem::path notAPicture = platform::testing::testHome() / "notes.bmp";
    { std::ofstream(notAPicture) << "no picture"; }
    fg::FG_LoadBmp(box, notAPicture.string());
    EXPECT_TRUE(box.Picture() == before);
}

class AttributeSeekTest : public FieldControlsTest {
protected:
    void SetUp() override {
        FieldControlsTest::SetUp();
        TREVAST_MODULE::MapDocument = com::Ptr<com::IDispatch>::query(document.get(), com::IID_IDispatch);
        db->execute("INSERT INTO Trees (AreaID, FeatureID, Species) VALUES (1, 5, 'Oak')");
        db->execute("INSERT INTO Trees (AreaID, FeatureID, Species, Height) VALUES (2147483647, 2147483647, '?', 3)");
        am::OpenAttribTables();
    }
    void TearDown() override {
        TREVAST_MODULE::MapDocument = {};
        FieldControlsTest::TearDown();
    }
    // Runs the body inside an edit of amAttrTbl's record, stored afterwards.
    static void amAttrEdit(const std::function<void()>& body) {
        am::amAttrTbl->edit();
        body();
        am::amAttrTbl->update();
    }
    std::string Current() {
        return dao_testing::sqlite3_cli(
            am::AttribsDBPath, "SELECT CurrentAreaID || ',' || CurrentFeatureID FROM FormState WHERE FormName='Trees'");
    }
    com::Ptr<forms_testing::AreaDatabases> document = com::make_object<forms_testing::AreaDatabases>();
};

// The record is found, made from the defaults row when asked (and only then), and made the
// table's current one when asked; an area whose attributes lie in another database finds
// nothing.
TEST_F(AttributeSeekTest, AFeaturesRecordIsFoundOrMadeAndCanBecomeCurrent) {
    const struct {
        std::int32_t area, feature;
        bool create, makeCurrent, found;
        const char* current;
    } cases[] = {
        {1, 5, false, false, true, ""}, {1, 6, false, false, false, ""}, {1, 6, true, true, true, "1,6"},
        {1, 5, false, true, true, "1,5"}, {2, 5, true, true, false, "1,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.area) + "/" + std::to_string(c.feature));
        EXPECT_EQ(am::AM_SeekFeatureAttrib("Trees", c.area, c.feature, c.create, c.makeCurrent), c.found);
        if (c.found) {
            ASSERT_TRUE(am::amAttrTbl);
            EXPECT_EQ(vb::CLng((*am::amAttrTbl)["FeatureID"].value()), c.feature);
        }
        EXPECT_EQ(Current(), c.current);
    }
    // The made record started from the defaults row.
    EXPECT_EQ(dao_testing::sqlite3_cli(am::AttribsDBPath, "SELECT AreaID, FeatureID, Species, Height FROM Trees "
                                                          "WHERE AreaID < 2147483647 ORDER BY FeatureID"),
              "1|5|Oak|\n1|6|?|3.0");
    EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 0);
    // A table the database lacks is told and answers none.
    boxes().expect(1, "Unexpected error in AM_OpenAttrTable:");
    EXPECT_FALSE(am::AM_SeekFeatureAttrib("Fences", 1, 5, true, false));
    EXPECT_FALSE(am::amAttrTbl);
    EXPECT_EQ(boxes().pending(), 0u);
}

// A table that copies its current record gives a new record the current one's "C" fields as
// they are and its "A" fields counted up, then makes the new record current; one that does not
// copy gives the defaults row alone.
TEST_F(AttributeSeekTest, ANewRecordCopiesTheCurrentRecordsFlaggedFields) {
    db->execute("UPDATE Trees SET Height = 7, Girth = 2 WHERE FeatureID = 5");
    db->execute("UPDATE FormState SET CopyCurrent = True, CurrentAreaID = 1, CurrentFeatureID = 5 WHERE FormName = 'Trees'");
    ASSERT_TRUE(am::AM_SeekFeatureAttrib("Trees", 1, 7, true, false));
    EXPECT_EQ(Current(), "1,7");
    db->execute("UPDATE FormState SET CopyCurrent = False WHERE FormName = 'Trees'");
    ASSERT_TRUE(am::AM_SeekFeatureAttrib("Trees", 1, 8, true, false));
    EXPECT_EQ(Current(), "1,7");
    EXPECT_EQ(dao_testing::sqlite3_cli(am::AttribsDBPath, "SELECT FeatureID, Species, Height, Girth FROM Trees "
                                                          "WHERE AreaID = 1 ORDER BY FeatureID"),
              "5|Oak|7.0|2.0\n7|Oak|8.0|\n8|?|3.0|");
    // Forced, the copy goes whatever the table says; onto the current record itself it copies
    // nothing.
    ASSERT_TRUE(am::AM_SeekFeatureAttrib("Trees", 1, 7, false, false));
    amAttrEdit([] { EXPECT_TRUE(am::AM_CopyRecord("Trees", true)); });
    EXPECT_EQ(dao_testing::sqlite3_cli(am::AttribsDBPath, "SELECT Height FROM Trees WHERE FeatureID = 7"), "8.0");
}

TEST(AttributeCounter, AValueIsCountedByItsLastDigits) {
    const struct {
        Variant value;
        std::int32_t size, step;
        const char* counted;
    } cases[] = {
        {Variant::from_utf8("T009"), 10, 1, "T10"},   {Variant::from_utf8("B12-009x"), 10, 1, "B12-10x"},
        {Variant::from_utf8("abc"), 10, 1, "abc1"},   {Variant::from_utf8("12ab"), 3, 1, "13a"},
        {Variant::from_utf8("10"), 5, -1, "9"},       {Variant(std::int32_t{5}), 0, -1, "4"},
        {Variant(2.5), 0, 1, "3.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counted);
        EXPECT_EQ(vb::CStr(am::AM_IncrementValue(c.value, c.size, c.step)), c.counted);
    }
}

// Opening finds the tables whatever their case and leaves out the missing ones; closing
// forgets them with the current record.
TEST_F(AttributeSeekTest, TheAttributeTablesOpenWhenThereAndCloseWithTheRecord) {
    EXPECT_TRUE(am::FormState);
    EXPECT_FALSE(am::LayerMappings);
    EXPECT_FALSE(am::UDLSmappings);
    am::CloseAttribTables();
    platform::dao::TableDef mappings("layermappings");
    mappings.add_field("LayerName", platform::dao::FieldType::Text, 50);
    db->tables().append(mappings);
    am::OpenAttribTables();
    EXPECT_TRUE(am::LayerMappings);
    ASSERT_TRUE(am::AM_SeekFeatureAttrib("Trees", 1, 5, false, false));
    am::CloseAttribTables();
    EXPECT_FALSE(am::amAttrTbl);
    EXPECT_FALSE(am::FormState);
    EXPECT_FALSE(am::LayerMappings);
}

}  // namespace
