#include "vanilla/services/VALUE_MODULE.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/interaction.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace vm = VALUE_MODULE;
using platform::com::Variant;
namespace forms = platform::forms;

Variant valueNum(double x) { return Variant(x); }
Variant valueNum(int x) { return Variant(static_cast<std::int32_t>(x)); }
Variant valueText(const char* s) { return Variant::from_utf8(s); }

// A value as text with its type: "5 (3)" is a Long 5.
std::string valueShown(const Variant& v) {
    return (v.vt == VT_NULL ? std::string("Null") : platform::vb::CStr(v)) + " (" + std::to_string(v.vt) + ")";
}

TEST(ValueModule, ChoicesBetweenValues) {
    const Variant null = Variant::null();
    struct Case {
        const char* what;
        Variant got;
        Variant expected;
    } cases[] = {
        {"IfThenElse Null", vm::IfThenElse(null, valueNum(1), valueNum(2)), valueNum(2)},
        {"IfThenElse True", vm::IfThenElse(Variant(true), valueNum(1), valueNum(2)), valueNum(1)},
        {"IfThenElse 0", vm::IfThenElse(valueNum(0), valueNum(1), valueText("b")), valueText("b")},
        {"IfNull Null", vm::IfNull(null, valueNum(5)), valueNum(5)},
        {"IfNull 3", vm::IfNull(valueNum(3), valueNum(5)), valueNum(3)},
        {"IfNull empty text", vm::IfNull(valueText(""), valueNum(5)), valueText("")},
        {"ChangeNull Null", vm::ChangeNull(null), Variant(static_cast<std::int16_t>(0))},
        {"ChangeNull 7.5", vm::ChangeNull(valueNum(7.5)), valueNum(7.5)},
        {"Clamp inside", vm::Clamp(valueNum(150), valueNum(100), valueNum(1000000)), valueNum(150)},
        {"Clamp below", vm::Clamp(valueNum(50), valueNum(100), valueNum(1000000)), valueNum(100)},
        {"Clamp above", vm::Clamp(valueNum(2e6), valueNum(100), valueNum(1000000)), valueNum(1000000)},
        {"Clamp Null", vm::Clamp(null, valueNum(100), valueNum(1000)), null},
        {"MaxOf", vm::MaxOf(valueNum(3), valueNum(5)), valueNum(5)},
        {"MinOf", vm::MinOf(valueNum(3), valueNum(5)), valueNum(3)},
        {"MaxOf reversed", vm::MaxOf(valueNum(5), valueNum(3)), valueNum(5)},
        {"MinOf reversed", vm::MinOf(valueNum(5), valueNum(3)), valueNum(3)},
        {"MaxOf equal gives the second", vm::MaxOf(valueNum(5), valueNum(5.0)), valueNum(5.0)},
        {"MinOf equal gives the second", vm::MinOf(valueNum(5.0), valueNum(5)), valueNum(5)},
        {"MaxOf texts by code", vm::MaxOf(valueText("b"), valueText("B")), valueText("b")},
        {"MinOf with Null", vm::MinOf(valueNum(1), null), null},
    };
    for (const auto& c : cases) EXPECT_EQ(valueShown(c.got), valueShown(c.expected)) << c.what;
    EXPECT_EQ(vm::ChangeNul(null), "");
    EXPECT_EQ(vm::ChangeNul(valueNum(12)), "12");
    EXPECT_EQ(vm::NonEmpty("", "b"), "b");
    EXPECT_EQ(vm::NonEmpty("a", "b"), "a");
}

TEST(ValueModule, AnglesDistancesAndWords) {
    const double pi = 3.14159265358979;
    struct Angle {
        double y, x, expected;
    } angles[] = {
        {1, 0, pi / 2}, {0, 0, pi / 2}, {-1, 0, -pi / 2}, {0, -1, pi}, {-1, -1, -3 * pi / 4},
        {1, -1, 3 * pi / 4}, {1, 1, pi / 4}, {-1, 1, -pi / 4},
    };
    for (const auto& a : angles) EXPECT_NEAR(vm::Atn2(a.y, a.x), a.expected, 1e-12) << a.y << ", " << a.x;
    EXPECT_EQ(vm::Atn2(0, -1), pi) << "the upper end belongs to the range";
    EXPECT_EQ(vm::Distance2D(3, -4), 5);

    double x1 = 5, y1 = 1, x2 = 2, y2 = 7;
    vm::NormaliseRect(x1, y1, x2, y2);
    EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>({2, 1, 5, 7}));

    struct Word {
        std::int32_t value;
        std::int16_t hi, lo;
    } words[] = {
        {-1, 0, -1}, {-65536, -1, 0}, {131072, 2, 0}, {0x12345678, 0x1234, 0x5678}, {32768, 0, -32768},
        {65535, 0, -1}, {32767, 0, 32767}, {-2147483647 - 1, -32768, 0}, {2147483647, 32767, -1},
    };
    for (const auto& w : words) {
        EXPECT_EQ(vm::HiWord(w.value), w.hi) << w.value;
        EXPECT_EQ(vm::LoWord(w.value), w.lo) << w.value;
    }

    struct Make {
        std::int16_t hi, lo;
        std::int32_t expected;  // -6: overflow
    } makes[] = {
        {1, 2, 258}, {-1, 255, -1}, {127, 255, 32767}, {-128, 0, -32768}, {0, -1, -1},
        {128, 0, -6}, {-129, 0, -6}, {127, 256, -6}, {-128, -1, -6},
    };
    for (const auto& m : makes) {
        if (m.expected == -6) {
            EXPECT_EQ(vanilla_testing::raisedError([&] { vm::MakeWord(m.hi, m.lo); }), platform::vb::err::Overflow) << m.hi << ", " << m.lo;
        } else {
            const Variant w = vm::MakeWord(m.hi, m.lo);
            EXPECT_EQ(w.vt, VT_I2);
            EXPECT_EQ(w.iVal, m.expected) << m.hi << ", " << m.lo;
        }
    }
}

TEST(ValueModule, TextsSplitFilteredAndBracketed) {
    struct Case {
        const char* text;
        const char* delimiter;
        std::vector<std::string> parts;
    } cases[] = {
        {"a,,b", ",", {"a", "b"}},
        {"a,b,", ",", {"a", "b", ""}},
        {",a", ",", {"a"}},
        {"", ",", {""}},
        {"aXbxc", "X", {"a", "b", "c"}},
        {"a<>b<><>c", "<>", {"a", "b", "c"}},
        {"a\xC3\x89" "b", "\xC3\xA9", {"a", "b"}},
        {"no delimiter", ";", {"no delimiter"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> parts{"stale"};
        EXPECT_EQ(vm::SplitToArray(c.text, c.delimiter, parts), static_cast<std::int32_t>(c.parts.size())) << c.text;
        EXPECT_EQ(parts, c.parts) << c.text;
    }
    std::vector<std::string> parts;
    EXPECT_EQ(vanilla_testing::raisedError([&] { vm::SplitToArray("a,b", "", parts); }), platform::vb::err::InvalidCall) << "an empty delimiter would never end";

    EXPECT_EQ(vm::KeepAlphanumeric("Area-12_b \xC3\xA9!", "_"), "Area12_b");
    EXPECT_EQ(vm::KeepAlphanumeric("\xC3\xA9t\xC3\xA9 1", "\xC3\xA9"), "\xC3\xA9t\xC3\xA9" "1");
    EXPECT_EQ(vm::KeepAlphanumeric("", "x"), "");
    EXPECT_EQ(vm::BracketName("Area Name"), "[Area Name]");
    EXPECT_EQ(vm::BracketName("AreaName"), "AreaName");
}

// A control reached by member name that records what is written to it.
class RecordingControl : public forms::Object {
public:
    explicit RecordingControl(std::string kind) : kind_(std::move(kind)) {}
    std::string typeName() const override { return kind_; }
    std::vector<std::int32_t> data;
    std::vector<bool> selected;
    std::int32_t listIndex = -1;
    Variant value{static_cast<std::int16_t>(0)};
    std::vector<std::string> writes;

protected:
    const forms::MemberMap& members() const override {
        static const forms::MemberMap table(&Object::classMembers(), {
            {"ListCount", [](Object& o, forms::Args) { return Variant(static_cast<std::int32_t>(self(o).data.size())); }},
            {"ItemData", [](Object& o, forms::Args a) { return Variant(self(o).data.at(platform::vb::CLng(a[0]))); }},
            {"ListIndex", [](Object& o, forms::Args) { return Variant(self(o).listIndex); },
             [](Object& o, forms::Args, const Variant& v) {
                 self(o).listIndex = platform::vb::CLng(v);
                 self(o).writes.push_back("ListIndex=" + platform::vb::CStr(v));
             }},
            {"Selected", [](Object& o, forms::Args a) { return Variant(bool(self(o).selected.at(platform::vb::CLng(a[0])))); },
             [](Object& o, forms::Args a, const Variant& v) { self(o).selected.at(platform::vb::CLng(a[0])) = platform::vb::CBool(v); }},
            {"Value", [](Object& o, forms::Args) { return self(o).value; },
             [](Object& o, forms::Args, const Variant& v) { self(o).value = v; }},
            {"Name", [](Object&, forms::Args) { return Variant::from_utf8("optGrey"); }},
        });
        return table;
    }

private:
    static RecordingControl& self(Object& o) { return static_cast<RecordingControl&>(o); }
    std::string kind_;
};

class ValueListTest : public vanilla_testing::AppTest {
protected:
    platform::vb::AppObject appObject{"/tmp/value_module_test.so"};
    forms::Module module{appObject};
};

struct frmValueLists : forms::Form {
    explicit frmValueLists(forms::Module& m) : Form("frmValueLists", m) {}
};

TEST_F(ValueListTest, ListsFoundAndSelectedByDataAndText) {
    frmValueLists f(module);
    auto& lst = f.add<forms::ListBox>("lstLayers");
    auto& cbo = f.add<forms::ComboBox>("cboLayers", nullptr, static_cast<std::int16_t>(2));
    for (forms::ListControl* l : {static_cast<forms::ListControl*>(&lst), static_cast<forms::ListControl*>(&cbo)}) {
        for (auto [text, data] : {std::pair{"Roads", 10}, {"Rivers", 20}, {"roads", 20}, {"Rail", 30}}) {
            l->AddItem(text);
            l->setItemData(l->NewIndex(), data);
        }
    }
    for (forms::Object* o : {static_cast<forms::Object*>(&lst), static_cast<forms::Object*>(&cbo)}) {
        auto index = [o] { return platform::vb::CLng(o->get("ListIndex")); };
        EXPECT_EQ(vm::FindListItemData(*o, 20), 1);
        EXPECT_EQ(vm::FindListItemData(*o, 99), -1);
        vm::SelectListItemData(*o, 30);
        EXPECT_EQ(index(), 3);
        vm::SelectListItemData(*o, 99);
        EXPECT_EQ(index(), 0) << "no entry with the data: the first";
        vm::SelectListText(*o, "roads");
        EXPECT_EQ(index(), 2) << "the text exactly";
        vm::SelectListText(*o, "RAIL");
        EXPECT_EQ(index(), 0);
    }

}

TEST_F(ValueListTest, ListIndexIsWrittenOnlyWhenItChanges) {
    RecordingControl list("ListBox");
    vm::SelectListItemData(list, 5);
    vm::SelectListText(list, "x");
    EXPECT_TRUE(list.writes.empty()) << "an empty list";
    list.data = {5, 6};
    vm::SelectListItemData(list, 6);
    vm::SelectListItemData(list, 6);
    vm::SelectListItemData(list, 7);
    vm::SelectListItemData(list, 5);
    EXPECT_EQ(list.writes, (std::vector<std::string>{"ListIndex=1", "ListIndex=0"}));
}

// The forms package's list box selects one entry at a time, so the multi-select list is the
// recording one.
TEST_F(ValueListTest, EveryEntrySelectedExactlyByItsData) {
    RecordingControl list("ListBox");
    list.data = {10, 20, 20, 30};
    list.selected = {true, false, false, true};
    vm::SelectListItemsByData(list, 20);
    EXPECT_EQ(list.selected, (std::vector<bool>{false, true, true, false}));
    vm::SelectListItemsByData(list, 99);
    EXPECT_EQ(list.selected, (std::vector<bool>(4, false)));
}

TEST_F(ValueListTest, CheckBoxesSetAndRead) {
    frmValueLists f(module);
    auto& chk = f.add<forms::CheckBox>("chkShow");
    auto& txt = f.add<forms::TextBox>("txtName");
    for (auto [state, value] : {std::pair{0, 0}, {1, 1}, {2, 2}, {5, 1}, {-1, 1}}) {
        vm::SetCheck(chk, static_cast<std::int16_t>(state));
        EXPECT_EQ(chk.Value(), value) << state;
    }
    vm::SetCheck(chk, 1);
    EXPECT_TRUE(vm::GetCheck(chk));
    vm::SetCheck(chk, 0);
    EXPECT_FALSE(vm::GetCheck(chk, Variant(true)));

    vm::SetCheck(chk, 2);
    EXPECT_TRUE(vm::GetCheck(chk, Variant(true))) << "grey answers the state given";
    EXPECT_FALSE(vm::GetCheck(chk, Variant(false)));
    boxes().expect(1).expect(1);
    EXPECT_FALSE(vm::GetCheck(chk));
    EXPECT_FALSE(vm::GetCheck(txt));
    const auto& asked = boxes().boxes();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "GetCheck: chkShow Tristate control value not provided.");
    EXPECT_EQ(asked[0].caption, "Internal Error");
    EXPECT_EQ(asked[1].text, "GetCheck: Tried to use GetCheck() with an inappropriate control.");
    EXPECT_EQ(asked[1].caption, "Internal Error");

    RecordingControl option("OptionButton");
    option.value = Variant(true);
    EXPECT_TRUE(vm::GetCheck(option));
    option.value = Variant(false);
    EXPECT_FALSE(vm::GetCheck(option));
}

}  // namespace
