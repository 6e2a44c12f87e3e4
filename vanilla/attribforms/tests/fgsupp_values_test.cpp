// The field values of the generated forms: the check of a control's value against its input
// type and limits with its message, the text shown for a stored value and back, the layout
// lists' tokens, the digit test and a field's flag character.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/testing/testing.h"
#include "platform/vb/datetime.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FGSUPP_MODULE.h"
#include "vanilla/attribforms/IPSUPP_MODULE.h"
#include "vanilla/attribforms/tests/forms_testing.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace forms = platform::forms;
namespace fg = FGSUPP_MODULE;
using platform::com::Variant;

struct frmFieldValues : forms::Form {
    explicit frmFieldValues(forms::Module& m) : Form("frmFieldValues", m) {}
};

class FieldValuesTest : public vanilla_testing::AppTest {
protected:
    frmFieldValues form{forms::ThisModule()};
};

Variant Number(double v) { return Variant(v); }

// A value in a text box, by input type and limits: what is told ("" for nothing; the line
// break of the message is a carriage return).
TEST_F(FieldValuesTest, ABadValueIsToldWithItsFieldAndAGoodOnePasses) {
    auto& box = form.add<forms::TextBox>("txtValue");
    box.setTag("Height");
    const struct {
        const char* text;
        std::int16_t iptype;
        Variant low, high;
        const char* told;
    } cases[] = {
        {"", 1, Number(0), Number(10), ""},
        {"", 4, Number(0), Number(10), ""},
        {"abcdefghij", 0, Number(0), Number(10), ""},
        {"abcdefghijk", 0, Number(0), Number(10), "Field: 'Height'\rText field is limited to 10 characters"},
        {"12.5", 1, Number(0), Number(100), "Field: 'Height'\rOnly integer values are allowed"},
        {"twelve", 2, Number(0), Number(100), "Field: 'Height'\rPlease enter a valid number"},
        {"10", 1, Number(0), Number(10), ""},
        {"0", 2, Number(0), Number(10), ""},
        {"11", 1, Variant::from_utf8("0"), Variant::from_utf8("10"), "Field: 'Height'\rValue should be between 0 and 10"},
        {"2.5", 3, Number(2.5), Number(3.5), ""},
        {"3.6", 3, Number(2.5), Number(3.5), "Field: 'Height'\rValue should be between 2.5 and 3.5"},
        {"x", 3, Number(0), Number(1), "Field: 'Height'\rPlease enter a valid number"},
        {"31/02/2026x", 4, Number(0), Number(0), "Field: 'Height'\rPlease enter a valid date representation"},
        {"anything", 9, Number(0), Number(0), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as " + std::to_string(c.iptype));
        box.setText(c.text);
        const std::string told = c.told;
        if (!told.empty()) boxes().expect(1, told);
        const std::size_t before = boxes().boxes().size();
        EXPECT_EQ(fg::FG_BadValue(box, c.iptype, c.low, c.high), !told.empty());
        ASSERT_EQ(boxes().boxes().size(), before + (told.empty() ? 0 : 1));
        if (!told.empty()) {
            EXPECT_EQ(boxes().boxes().back().text, told);
            EXPECT_EQ(boxes().boxes().back().style() & 64u, 64u);
            EXPECT_EQ(box.SelStart(), 0);
            EXPECT_EQ(box.SelLength(), static_cast<std::int32_t>(std::string(c.text).size()));
        }
    }
    // Limits that are no number fail the conversion and go to the caller.
    box.setText("5");
    EXPECT_THROW(fg::FG_BadValue(box, 1, Variant::from_utf8("low"), Number(10)), platform::vb::VbError);
}

// An option button's field is its frame's Tag, and its value its caption.
TEST_F(FieldValuesTest, AnOptionButtonIsCheckedUnderItsFramesField) {
    auto& frame = form.add<forms::Frame>("frmFrame");
    frame.setTag("Surface");
    auto& option = form.add<forms::OptionButton>("optOption", &frame);
    option.setTag("3");
    option.setCaption("12.5");
    boxes().expect(1, "Field: 'Surface'");
    EXPECT_TRUE(fg::FG_BadValue(option, 1, Number(0), Number(100)));
}

TEST_F(FieldValuesTest, StoredValuesAndShownTextsGoBothWays) {
    const Variant date = Variant::from_date(platform::vb::DateSerial(2026, 3, 2) + platform::vb::TimeSerial(14, 5, 9));
    const struct {
        const char* what;
        Variant value;
        std::int16_t iptype;
        const char* shown;
    } formats[] = {
        {"Null", Variant::null(), 0, ""},
        {"a text", Variant::from_utf8("Oak"), 0, "Oak"},
        {"a number", Variant(std::int32_t{42}), 1, "42"},
        {"a real", Variant(2.5), 3, "2.5"},
        {"an unknown type", Variant::from_utf8("Oak"), 9, ""},
    };
    for (const auto& c : formats) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fg::FG_Format(c.value, c.iptype), c.shown);
    }
    // A date shows its four-digit year, with the time for type 5, and reads back the same.
    const std::string day = fg::FG_Format(date, 4), stamp = fg::FG_Format(date, 5);
    EXPECT_NE(day.find("2026"), std::string::npos);
    EXPECT_EQ(stamp.substr(0, day.size() + 1), day + " ");
    EXPECT_EQ(fg::FG_Variant(stamp, 5).vt, platform::com::VT_DATE);
    EXPECT_DOUBLE_EQ(fg::FG_Variant(stamp, 5).date, date.date);
    EXPECT_DOUBLE_EQ(fg::FG_Variant(day, 4).date, platform::vb::DateSerial(2026, 3, 2));
    for (std::int16_t iptype : {0, 1, 2, 3, 4, 5, 9}) EXPECT_EQ(fg::FG_Variant("", iptype).vt, platform::com::VT_NULL);
    EXPECT_EQ(fg::FG_Variant("no date", 4).vt, platform::com::VT_NULL);
    EXPECT_EQ(fg::FG_Variant("x", 9).vt, platform::com::VT_NULL);
    const Variant text = fg::FG_Variant("12.5", 1);
    ASSERT_EQ(text.vt, platform::com::VT_BSTR);
    EXPECT_EQ(platform::vb::CStr(text), "12.5");
}

TEST(FieldTokens, ATokenIsTakenOffTheFrontAndTheDigitTestTakesTheEmptyText) {
    std::string list = "Apply;Apply && Close;;Cancel";
    std::vector<std::string> tokens;
    while (!list.empty()) tokens.push_back(fg::FG_Token(list, ";"));
    EXPECT_EQ(tokens, (std::vector<std::string>{"Apply", "Apply && Close", "", "Cancel"}));
    std::string whole = "a,b";
    EXPECT_EQ(fg::FG_Token(whole, ";"), "a,b");
    EXPECT_EQ(whole, "");
    std::string cased = "aXbxc";
    EXPECT_EQ(fg::FG_Token(cased, "x"), "aXb");
    EXPECT_EQ(cased, "c");
    for (const auto& [c, digit] : {std::pair{"0", true}, {"7", true}, {"", true}, {"a", false}, {"-", false},
                                   {"12", true}, {"21", false}})
        EXPECT_EQ(ATTRMGR_MODULE::FG_IsDigit(c), digit) << c;
}

}  // namespace

namespace {

// A field's flag character: its place in the table's definition picks it from the FormState
// row, whatever the name's case; no row, no field or too short a text gives "".
class FieldFlagsTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        db = forms_testing::MakeAttribsDatabase();
    }
    void TearDown() override {
        ATTRMGR_MODULE::AttribsDB.reset();
        db.reset();
        AppTest::TearDown();
    }
    std::shared_ptr<platform::dao::Database> db;
};

// A pick list's entries come in their Order with their keys; another list, or none in the
// database, leaves the control empty.
TEST_F(FieldFlagsTest, APickListIsFilledInItsOrderWithItsKeys) {
    struct frmList : forms::Form {
        frmList() : Form("frmList", forms::ThisModule()) {}
    } form;
    auto& list = form.add<forms::ListBox>("lstPick");
    list.AddItem("left over");
    FGSUPP_MODULE::FG_LoadPicklist(list, 7);
    EXPECT_EQ(list.ListCount(), 0) << "no ListData table";
    forms_testing::AddListData(*db);
    FGSUPP_MODULE::FG_LoadPicklist(list, 7);
    std::vector<std::string> entries;
    for (std::int16_t i = 0; i < list.ListCount(); ++i) entries.push_back(list.List(i) + "=" + std::to_string(list.ItemData(i)));
    EXPECT_EQ(entries, (std::vector<std::string>{"=10", "Oak=30", "Ash's=20"}));
    FGSUPP_MODULE::FG_LoadPicklist(list, 9);
    EXPECT_EQ(list.ListCount(), 0);
}

TEST_F(FieldFlagsTest, AFieldsFlagIsTheCharacterAtItsPlace) {
    const struct {
        const char* table;
        const char* field;
        std::int32_t index;
        const char* flag;
    } cases[] = {
        {"Trees", "Species", 2, "C"}, {"Trees", "height", 3, "A"}, {"Trees", "Girth", 4, ""},
        {"Trees", "Age", -1, ""},     {"Walls", "Stone", 2, ""},   {"Fences", "Stone", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        EXPECT_EQ(ATTRMGR_MODULE::AM_FieldIndex(c.table, c.field), c.index);
        EXPECT_EQ(ATTRMGR_MODULE::AM_GetFieldAttribute(c.table, c.field), c.flag);
    }
}

}  // namespace

namespace {

// The pop-ups' result value is a copy both ways: changing what was handed in or handed out
// leaves it as it was set.
TEST(PopupResultValue, ReturnValueKeepsACopyUntilTheNext) {
    Variant given = Variant::from_utf8("12.5");
    IPSUPP_MODULE::ReturnValue(given);
    given = Variant::from_utf8("changed");
    Variant taken = IPSUPP_MODULE::PopupResult();
    EXPECT_EQ(platform::vb::CStr(taken), "12.5");
    taken = Variant(std::int32_t{3});
    EXPECT_EQ(platform::vb::CStr(IPSUPP_MODULE::PopupResult()), "12.5");
    IPSUPP_MODULE::ReturnValue(Variant::null());
    EXPECT_EQ(IPSUPP_MODULE::PopupResult().vt, platform::com::VT_NULL);
}

}  // namespace
