// StandardFormat: the template language as one table (examples and edge cases, with the
// boxes a bad template shows), arrays, translated plain arguments from a STRING.LRT fixture,
// the message call, and the calls by name through the registered class.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/string/STDFMT_MODULE.h"
#include "lib/string/STRING_MODULE.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "phrasebook/tests/lrt_fixture.h"
#include "phrasebook/tests/phrasebook_testing.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "platform/vb/tests/vb_testing.h"

using namespace stringlib;
using platform::com::Variant;

namespace {

Variant S(const char* s) { return Variant::from_utf8(s); }
Variant D(double d) { return Variant(d); }

// One row of a template table. A row that names a box also expects the empty text, because a
// failing template gives no partial result.
struct FormatCase {
    std::string f;
    std::vector<Variant> args;
    std::string expected;
    std::string box;  // the box's text, empty for none
};

class StdFmtTest : public ::testing::Test {
protected:
    platform::ui::ScriptedPrompter& boxes() { return platform::testing::scriptedPrompter(); }
    // Runs a case, checking its box (information icon, the library's title).
    void check(const FormatCase& c, const std::function<std::string()>& call) {
        // Has to be announced before the call, as the box is shown while the call runs.
        if (!c.box.empty()) boxes().expect(1);
        // The list of boxes grows from case to case, so each case compares against the count
        // before its own call.
        const std::size_t before = boxes().boxes().size();
        EXPECT_EQ(call(), c.expected) << c.f;
        if (c.box.empty()) {
            EXPECT_EQ(boxes().boxes().size(), before) << c.f;
        } else {
            // A fatal check, because the lines after it read the last box. It leaves only this
            // function, so the remaining cases of the table still run.
            ASSERT_EQ(boxes().boxes().size(), before + 1) << c.f;
            EXPECT_EQ(boxes().boxes().back().text, c.box) << c.f;
            EXPECT_EQ(boxes().boxes().back().style(), 64u) << c.f;
            EXPECT_EQ(boxes().boxes().back().caption, "string") << c.f;
        }
    }
    // Fixes the separators for each test; without it results such as "1,234.50" and "2.5" would
    // depend on the machine's settings.
    platform::vb::testing::PinnedLocale locale_{platform::vb::testing::dotLocale()};
};

TEST_F(StdFmtTest, Templates) {
    // Stands for an omitted argument. Below the highest supplied one it formats as nothing, so "^1
    // ^2 ^3" gives "x  z", whereas a number past the highest one is an error.
    const Variant none = Variant::missing();
    // Options count from 0: values past the last option give the last one, and a negative value
    // gives nothing. The position in a box counts from 1 and points at the character after the
    // caret: in "x^1{" the caret is character 2, so the message says 3.
    const FormatCase cases[] = {
        {"Create ^1{vector|raster} entity '^2' containing ^3 ^4{file|files}?", {D(0), S("roads"), D(3), D(1)},
         "Create vector entity 'roads' containing 3 files?", ""},
        {"Delete selected ^1{feature?|features?}", {D(5)}, "Delete selected features?", ""},
        {"^1{###,###,###,###,###.00} Kb", {D(1234.5)}, "1,234.50 Kb", ""},
        {"^1{Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec}", {D(11)}, "Dec", ""},
        {"Are you SURE you want to lose all of^nyour ^1{work|changes} since your last ^2{checkpoint|save}?",
         {D(1), D(0)}, "Are you SURE you want to lose all of\ryour changes since your last checkpoint?", ""},
        {"100^^ done", {}, "100^ done", ""},
        {"^^1", {}, "^1", ""},
        {"end^", {}, "end", ""},
        {"^1{a|b|c}", {D(0)}, "a", ""},
        {"^1{a|b|c}", {D(1)}, "b", ""},
        {"^1{a|b|c}", {D(2)}, "c", ""},
        {"^1{a|b|c}", {D(2.9)}, "c", ""},
        {"^1{a|b|c}", {D(7)}, "c", ""},
        {"[^1{a|b|c}]", {D(-1)}, "[]", ""},
        {"^1{a|b}^2{x|y}", {D(1), D(-1)}, "b", ""},
        {"^1{}", {D(2.5)}, "2.5", ""},
        {"^1 ^2 ^3", {S("x"), none, S("z")}, "x  z", ""},
        {"^n{a|b}", {}, "a", ""},
        {"^1, ^2, ^3, ^4", {D(1), D(2), D(3)}, "", "Argument doesn't exist in StdFmt (at char 14):\n^1, ^2, ^3, ^4"},
        {"^2", {D(1)}, "", "Argument doesn't exist in StdFmt (at char 2):\n^2"},
        {"x^1{", {D(1)}, "", "Bad format string passed to StdFmt (at char 3):\nx^1{"},
        {"^1{abc", {D(1)}, "", "Bad format string passed to StdFmt (at char 2):\n^1{abc"},
        {"^0", {D(1)}, "", "Bad format string passed to StdFmt (at char 2):\n^0"},
        {"^N", {D(1)}, "", "Bad format string passed to StdFmt (at char 2):\n^N"},
        {"a^ b", {D(1)}, "", "Bad format string passed to StdFmt (at char 3):\na^ b"},
        {"v=^1", {Variant::null()}, "",
         "Unexpected error in StdFmt (at char 4):\nInvalid use of Null\nv=^1"},
        {"True is ^1", {Variant(true)}, "True is True", ""},
    };
    for (const FormatCase& c : cases) check(c, [&] { return StandardFormat().StdFmt(c.f, c.args); });
}

TEST_F(StdFmtTest, Arrays) {
    const FormatCase cases[] = {
        {"^1 and ^2", {S("a"), S("b")}, "a and b", ""},
        {"plain", {}, "plain", ""},
        {"^1", {}, "", "Argument doesn't exist in StdFmt (at char 2):\n^1"},
    };
    for (const FormatCase& c : cases) check(c, [&] { return StandardFormat().StdFmtArray(c.f, c.args); });
    // One element more than the nine that can be addressed. This surfaces as an error to the
    // caller and not as a box, even though the template uses only ^1.
    const std::vector<Variant> ten(10, D(1));
    EXPECT_EQ(platform::vb::testing::errorOf([&] { StandardFormat().StdFmtArray("^1", ten); }), 9);

    using namespace platform::com;
    // A descriptor that says two dimensions (the platform builds none): the check comes
    // before any element is read.
    SAFEARRAY square{};
    square.cDims = 2;
    square.vt = VT_VARIANT;
    EXPECT_EQ(platform::vb::testing::errorOf([&] { StandardFormat().StdFmtArray("^1", &square); }), 9);
    // The indexes run from 1 to 2 and only 2 is filled. The expected "[][b]" shows that ^1 means
    // the first element whatever the lower bound is, and that an element never set formats as
    // nothing.
    SAFEARRAY* vector = SafeArrayCreateVector(VT_VARIANT, 1, 2);
    LONG i = 2;
    Variant b = S("b");
    SafeArrayPutElement(vector, &i, &b);
    EXPECT_EQ(StandardFormat().StdFmtArray("[^1][^2]", vector), "[][b]");
    // The test created the array and has to release it; StdFmtArray leaves it intact. The element
    // was copied in, so b is released separately.
    SafeArrayDestroy(vector);
}

TEST_F(StdFmtTest, PatternsFollowTheLocale) {
    // The comma locale is set up on a thread of its own, apart from the dot locale the fixture has
    // pinned.
    phrasebook_testing::onFreshThread(platform::vb::testing::commaLocale(), [] {
        // The pattern is written with a dot in either locale; only the output takes the comma.
        EXPECT_EQ(StandardFormat().StdFmt("^1{##0.00} / ^2", std::vector<Variant>{D(2.5), D(0.5)}), "2,50 / 0,5");
        // "1,5" must be read as one and a half. The fraction is then cut, giving option 1, "b";
        // rounding up to 2, or reading the text as 15, would give "c".
        EXPECT_EQ(StandardFormat().StdFmt("^1{a|b|c}", std::vector<Variant>{S("1,5")}), "b");
    });
}

TEST_F(StdFmtTest, PlainArgumentsGoThroughTheLibraryTranslator) {
    phrasebook_testing::LrtContents contents;
    contents.rows = {{"open", "Open", "Öffnen", "Ouvrir"}, {"^1 files", "^1 files", "^1 Dateien", "^1 fichiers"}};
    const std::string path = phrasebook_testing::makeLrt("STRING.LRT", contents);
    phrasebook::activeLanguage() = "German";
    libraryTranslator().setDatabaseName(path);
    // A blank argument comes out empty under a real language, while under "Code" further down the
    // three blanks are kept.
    EXPECT_EQ(StandardFormat().StdFmt("[^1][^2][^3]", std::vector<Variant>{S("Open"), S("   "), S("")}), "[Öffnen][][]");
    EXPECT_EQ(StandardFormat().StdFmt("^1{a|b}", std::vector<Variant>{D(1)}), "b");  // options stay as written

    phrasebook::Translator component;
    component.setDatabaseName(path);
    // The template is translated before the argument goes in: "^1 files" becomes "^1 Dateien" and
    // then "3 Dateien". The other order would look up "3 files", which the fixture does not
    // contain.
    EXPECT_EQ(StdFmtMsg(component, "^1 files", std::vector<Variant>{D(3)}), "3 Dateien");

    phrasebook::activeLanguage() = "Code";
    EXPECT_EQ(StandardFormat().StdFmt("[^1][^2]", std::vector<Variant>{S("Open"), S("   ")}), "[Open][   ]");
    // Resets the language so that later tests do not inherit it.
    phrasebook::activeLanguage().clear();
}

TEST_F(StdFmtTest, LateBoundCallsByName) {
    // Set before the objects are created, because creating cStringFunctions points the library
    // translator at STRING.LRT.
    boxes().expect(1, "STRING.LRT");
    platform::com::Late f = phrasebook_testing::createRegistered(STRING_LIBRARY, "string.StandardFormat");
    platform::com::Late s = phrasebook_testing::createRegistered(STRING_LIBRARY, "string.cStringFunctions");
    ASSERT_TRUE(f && s);
    // The missing argument in the middle must keep its place, or ^3 would not find "c".
    EXPECT_EQ(platform::vb::CStr(f.call("StdFmt", {S("^1-^3"), S("a"), Variant::missing(), S("c")})), "a-c");
    EXPECT_EQ(platform::vb::CStr(f.call("StdFmt", {S("none")})), "none");

    using namespace platform::com;
    // Ten elements from index 0, one too many, so the call by name must fail as the direct one
    // does.
    SAFEARRAY* vector = SafeArrayCreateVector(VT_VARIANT, 0, 10);
    Variant array;
    array.vt = VT_ARRAY | VT_VARIANT;
    array.parray = vector;
    try {
        f.call("StdFmtArray", {S("^1"), array});
        // Reached only if the call returns normally; without it a lost error would let the test
        // pass.
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        // Error 9 in the low part of 0x800A0000. The cast is there because HRESULT is signed and
        // the constant is not.
        EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), 0x800A0009u);
    }
}

}  // namespace
