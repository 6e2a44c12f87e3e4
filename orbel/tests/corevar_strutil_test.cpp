/*
 * Exercises the variant and named-value records, the COM helpers and the string, path and
 * key=value utilities of orbel through GoogleTest cases. Many tests walk a table of inputs and
 * expected results, while the ownership tests compare pointers to tell a shared text from a copied
 * one. The COM helpers are fed small fake objects whose reference counts start at one, so a count
 * that has not come back to one shows a reference still held. Process-wide state such as the time
 * zone, the key state and the display is swapped for the length of a test and put back afterwards.
 * Message boxes go to a shared scripted prompter, which tests read to see whether a box was shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orbel/COMUTIL.h"
#include "orbel/COREVAR.h"
#include "orbel/STRUTIL.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/testing/testing.h"
#include "platform/win/display.h"
#include "platform/win/keystate.h"

using platform::com::Variant;
using platform::testing::scriptedPrompter;
namespace ui = platform::ui;
namespace win = platform::win;

namespace {

// Two texts with the same content in different buffers.
struct TwoBuffers {
    // Arrays are used because a compiler may place two equal string literals at one address; a
    // comparison of pointers would then pass as a comparison of content.
    char a[8] = "ROADS";
    char b[8] = "ROADS";
};

// The constructor sets the type tag and the payload is then written directly, so tag and member
// have to be kept matching by hand.
clsVariant PointVariant(double x, double y) {
    clsVariant v(CV_POINT);
    v.Value.Point = clsDPoint(x, y);
    return v;
}

// The type is a parameter because more than one type keeps its payload in the Word member; the
// tests use it with CV_WORD and CV_ANY.
clsVariant WordVariant(std::int32_t type, std::uint32_t w) {
    clsVariant v(type);
    v.Value.Word = w;
    return v;
}

}  // namespace

// ---- clsVariant ----

TEST(Variant, EqualityByTypeThenValue) {
    // Declared before the table because the text variants in it point into these arrays and do not
    // own them.
    TwoBuffers t;
    struct Case { clsVariant a, b; bool equal; const char* what; };
    // In the "double exact" row the spacing of doubles near 0.1 is about 1.39e-17. Adding 1e-17
    // rounds up to one step and 1e-16 to seven more, so the values differ by eight steps, about
    // 1.1e-16, and must still compare unequal. Points are looser: 1000 and 1000.4 count as the
    // same coordinate.
    const Case cases[] = {
        {MakeLongVariant(5), MakeShortVariant(5), false, "a long never equals a short"},
        {MakeLongVariant(5), MakeLongVariant(5), true, "long"},
        {MakeLongVariant(5), MakeLongVariant(6), false, "long differs"},
        {MakeShortVariant(-3), MakeShortVariant(-3), true, "short"},
        {MakeDoubleVariant(0.1), MakeDoubleVariant(0.1), true, "double"},
        {MakeDoubleVariant(0.1), MakeDoubleVariant(0.1 + 1e-17 + 1e-16), false, "double exact"},
        {MakeBoolVariant(true), MakeBoolVariant(true), true, "byte"},
        {MakeBoolVariant(true), MakeBoolVariant(false), false, "byte differs"},
        {MakeTextVariant(t.a), MakeTextVariant(t.b), true, "texts by content"},
        {MakeTextVariant(t.a), MakeTextVariant("roads"), false, "content is case-sensitive"},
        {MakeTextVariant(nullptr), MakeTextVariant(""), true, "a null text reads as empty"},
        {MakeTextVariant("x"), [] { clsVariant v(CV_TEXT2); v.Value.Text = "x"; return v; }(), false,
         "the two text kinds differ"},
        {clsVariant(CV_NONE), clsVariant(CV_NONE), true, "none"},
        {clsVariant(CV_EMPTY), clsVariant(CV_EMPTY), true, "empty"},
        {clsVariant(CV_EMPTY), clsVariant(CV_NONE), false, "empty is not none"},
        {PointVariant(1000, 2000), PointVariant(1000.4, 2000), true, "points within their precision"},
        {PointVariant(1000, 2000), PointVariant(3000, 2000), false, "points apart"},
        {WordVariant(CV_WORD, 7), WordVariant(CV_WORD, 7), true, "word"},
        {WordVariant(CV_ANY, 7), WordVariant(CV_ANY, 8), false, "word 12"},
    };
    for (const auto& c : cases) {
        // Both operators are checked on each pair, so that a change to one of them cannot leave
        // the two giving answers that fit together badly.
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
    }
    const clsVariant self = MakeTextVariant(t.a);
    EXPECT_TRUE(self == self);
    // None of the types compared above may raise the box for uncomparable types, not even CV_NONE,
    // CV_EMPTY, CV_WORD or CV_ANY.
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST(Variant, TypesWithoutComparisonAreReportedAndUnequal) {
    auto& p = scriptedPrompter();
    clsVariant rect(CV_RECTANGLE);
    rect.Value.Rect = Rectangle(0, 0, 10, 10);
    // Apart from the rectangle these are bare type numbers; the negative one checks that a value
    // below the valid range takes the same path.
    for (std::int32_t type : {CV_RECTANGLE, 6, 8, 10, 14, -2}) {
        clsVariant a(type), b(type);
        // Both sides get the same rectangle, so the false result below comes from the type being
        // uncomparable and not from differing content.
        if (type == CV_RECTANGLE) a = b = rect;
        // The answer is scripted before the comparison because the box comes up inside operator==.
        // The text is the message exactly as the code under test builds it, so it has to change
        // together with that message.
        p.expect(ui::IDOK, "clsVaraint - unknown type for comparison\nIn file: COREVAR At line: 388");
        EXPECT_FALSE(a == b) << type;
    }
    // Six types and one comparison each: a comparison must report once, not once per operand.
    EXPECT_EQ(p.boxes().size(), 6u);
}

TEST(Variant, ToStringWritesTheSharedBuffer) {
    const char* text = "as it is";
    struct Case { clsVariant v; const char* expected; };
    // The smallest long is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int
    // before the minus is applied. With 20 significant digits 0.1 shows its binary rounding error,
    // while 1.5 is exact and %g drops its trailing zeros.
    const Case cases[] = {
        {MakeLongVariant(-2147483647 - 1), "-2147483648"},
        {MakeShortVariant(-32768), "-32768"},
        {MakeBoolVariant(true), "1"},
        {[] { clsVariant v(CV_BYTE); v.Value.Byte = 200; return v; }(), "200"},
        {MakeDoubleVariant(0.1), "0.10000000000000000555"},  // %.20g
        {MakeDoubleVariant(1.5), "1.5"},
        {MakeDoubleVariant(-2.0), "-2"},
        {MakeDoubleVariant(1e300), "1.0000000000000000525e+300"},
        {MakeDoubleVariant(-1.7976931348623157e308), "-1.7976931348623157081e+308"},
        {clsVariant(CV_NONE), "<unknown>"},
        {clsVariant(CV_EMPTY), "<unknown>"},
        {PointVariant(1, 2), "<unknown>"},
        {clsVariant(CV_RECTANGLE), "<unknown>"},
        {WordVariant(CV_WORD, 3), "<unknown>"},
        {MakeTextVariant(nullptr), ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.v.ToString(), c.expected) << c.expected;
    // Texts come back as they are; numbers share one buffer that the next call overwrites.
    EXPECT_EQ(MakeTextVariant(text).ToString(), text);
    // The temporary variant is gone at the end of this statement, yet the pointer stays usable
    // because it leads to the shared buffer and not into the variant.
    const char* first = MakeLongVariant(1).ToString();
    const char* second = MakeLongVariant(22).ToString();
    EXPECT_EQ(first, second);
    // The first result now reads as the second number. A caller that needs two numbers at once has
    // to copy the first before asking for the next.
    EXPECT_STREQ(first, "22");
}

TEST(Variant, ToLongAndToDouble) {
    clsVariant s = MakeShortVariant(-7);
    // The conversion happens in place and changes the type tag along with the value, so the steps
    // below build on each other: short to long, then long to double.
    EXPECT_TRUE(s.ToLong());
    EXPECT_EQ(s.GetType(), CV_LONG);
    EXPECT_EQ(s.AsLong(), -7);
    EXPECT_TRUE(s.ToDouble());
    EXPECT_EQ(s.GetType(), CV_DOUBLE);
    EXPECT_EQ(s.Value.Double, -7.0);
    EXPECT_TRUE(s.ToDouble());  // a double stays a double
    // Conversion goes one way: a double is not narrowed to a long, and the refusal leaves both
    // type and value alone.
    EXPECT_FALSE(s.ToLong());
    EXPECT_EQ(s.GetType(), CV_DOUBLE);

    clsVariant text = MakeTextVariant("12");
    EXPECT_FALSE(text.ToLong());
    EXPECT_FALSE(text.ToDouble());
    EXPECT_EQ(text.GetType(), CV_TEXT);
    clsVariant b = MakeBoolVariant(true);
    EXPECT_FALSE(b.ToLong());
    // Reading the byte after the refused conversion shows that the payload was not disturbed.
    EXPECT_EQ(b.AsByte(), 1);
    // AsByte takes the low eight bits of a wider number: 0x1234 gives 0x34.
    EXPECT_EQ(MakeLongVariant(0x1234).AsByte(), 0x34);
    // AsLong widens a short on reading, without the variant being converted first.
    EXPECT_EQ(MakeShortVariant(300).AsLong(), 300);
}

TEST(Variant, TextOwnershipFollowsAssignmentRules) {
    // A writable array, so that the text can be changed after the copy was made; a variant that
    // still pointed here would show the X.
    char source[] = "original";
    // A copy shares the text and never owns it.
    clsVariant owner = MakeOwnedTextVariant(source);
    ASSERT_EQ(owner.OwnsText, 1);
    EXPECT_NE(owner.Value.Text, source);
    source[0] = 'X';
    EXPECT_STREQ(owner.ToString(), "original");
    {
        // The inner scope runs the copy's destructor while the owner is still alive, which is the
        // moment a wrongly set OwnsText would free the shared text.
        clsVariant copy(owner);
        EXPECT_EQ(copy.Value.Text, owner.Value.Text);
        EXPECT_EQ(copy.OwnsText, 0);
    }
    EXPECT_STREQ(owner.Value.Text, "original");  // the copy freed nothing

    // An owning target copies a text it is given, and frees the one it had.
    clsVariant target = MakeOwnedTextVariant("old");
    // The target keeps its ownership across the assignment: since it owned "old", it makes its own
    // copy of the new text although the right-hand side owns nothing.
    target = MakeTextVariant(source);
    EXPECT_EQ(target.OwnsText, 1);
    EXPECT_NE(target.Value.Text, source);
    // The first letter of source was overwritten above, hence the X in the copy taken now.
    EXPECT_STREQ(target.Value.Text, "Xriginal");
    // A non-owning target shares.
    clsVariant sharer(CV_EMPTY);
    // Whether a text is copied or shared is decided by the target, not the source. This one owns
    // nothing, so it borrows the pointer and must not outlive owner while using it.
    sharer = owner;
    EXPECT_EQ(sharer.Value.Text, owner.Value.Text);
    EXPECT_EQ(sharer.OwnsText, 0);
    // From a temporary that owns its text the text is taken over, never left dangling.
    sharer = MakeOwnedTextVariant("moved");
    // Sharing would be the rule for a non-owning target, but the temporary frees its text at the
    // end of the statement, so ownership moves across and the flag becomes 1.
    EXPECT_EQ(sharer.OwnsText, 1);
    EXPECT_STREQ(sharer.Value.Text, "moved");
    // Setting a number drops the owned text.
    target = MakeLongVariant(4);
    EXPECT_EQ(target.GetType(), CV_LONG);
    // The flag has to fall with the text. Left at 1, it would make the destructor treat the number
    // 4 as a text to free.
    EXPECT_EQ(target.OwnsText, 0);
    EXPECT_EQ(target.AsLong(), 4);

    // Self-assignment and setting an owned text from itself keep the text.
    owner = owner;
    // An assignment that freed the old text before copying the new one would read freed memory
    // here, since both are the same buffer.
    EXPECT_STREQ(owner.Value.Text, "original");
    // The argument is the variant's own buffer, so the new copy must exist before the old text is
    // released.
    owner.SetString(owner.Value.Text);
    EXPECT_STREQ(owner.Value.Text, "original");
    owner.SetString(nullptr);
    // A null text is a valid state: the type stays CV_TEXT and the pointer is null, which ToString
    // reads as an empty text.
    EXPECT_EQ(owner.Value.Text, nullptr);
    EXPECT_EQ(owner.GetType(), CV_TEXT);

    // Assign copies every field: the caller settles who owns.
    clsVariant raw(CV_EMPTY);
    clsVariant keeper = MakeOwnedTextVariant("kept");
    raw.Assign(keeper);
    EXPECT_EQ(raw.OwnsText, 1);
    // After Assign both variants hold the same pointer and both claim it. Clearing one flag leaves
    // keeper as the single owner; without this line the text would be freed twice at the end of
    // the test.
    raw.OwnsText = 0;
    EXPECT_EQ(raw.Value.Text, keeper.Value.Text);
}

TEST(Variant, DuplicateAndFreeString) {
    const char* literal = "shared";
    clsVariant a = MakeTextVariant(literal);
    // Replaces the borrowed pointer with a heap copy. Only such a copy may go to FreeString,
    // because the literal itself was never allocated.
    a.DuplicateString();
    EXPECT_NE(a.Value.Text, literal);
    EXPECT_STREQ(a.Value.Text, "shared");
    a.FreeString();
    // The pointer is cleared after the free, so a later look at the variant finds no stale
    // address.
    EXPECT_EQ(a.Value.Text, nullptr);

    // CV_TEXT2 must go through the same duplicate and free paths as CV_TEXT, although the two
    // never compare equal.
    clsVariant second(CV_TEXT2);
    second.Value.Text = literal;
    second.DuplicateString();
    EXPECT_NE(second.Value.Text, literal);
    second.FreeString();
    EXPECT_EQ(second.Value.Text, nullptr);

    // An owned text is replaced by the copy, not leaked; the destructor frees the copy.
    clsVariant owned = MakeOwnedTextVariant("mine");
    owned.DuplicateString();
    EXPECT_STREQ(owned.Value.Text, "mine");

    clsVariant number = MakeLongVariant(3);
    // Both calls must leave non-text types alone; taking the payload 3 for a text address would
    // read or free memory that is no text.
    number.DuplicateString();
    number.FreeString();
    EXPECT_EQ(number.AsLong(), 3);
}

TEST(Variant, ToVARIANT) {
    VARIANT v;
    // No VariantInit comes before this call, so ToVARIANT has to treat v as pure output and must
    // not try to clear an earlier value. The umlaut checks the conversion from UTF-8 to UTF-16.
    ASSERT_TRUE(MakeTextVariant("Zürich").ToVARIANT(&v));
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(platform::com::bstr_view(v.bstrVal), u"Zürich");
    // The BSTR was allocated for the caller and must be released before v is reused. The numeric
    // results below own nothing and can simply be overwritten.
    VariantClear(&v);
    ASSERT_TRUE(MakeLongVariant(-9).ToVARIANT(&v));
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, -9);
    ASSERT_TRUE(MakeShortVariant(12).ToVARIANT(&v));
    EXPECT_EQ(v.vt, VT_I2);
    EXPECT_EQ(v.iVal, 12);
    ASSERT_TRUE(MakeDoubleVariant(2.25).ToVARIANT(&v));
    EXPECT_EQ(v.vt, VT_R8);
    EXPECT_EQ(v.dblVal, 2.25);
    // An empty variant converts successfully to VT_EMPTY, the same tag a refusal leaves behind, so
    // the return value is what tells the two apart.
    ASSERT_TRUE(clsVariant(CV_EMPTY).ToVARIANT(&v));
    EXPECT_EQ(v.vt, VT_EMPTY);
    for (const clsVariant& refused : {clsVariant(CV_NONE), MakeBoolVariant(true), PointVariant(1, 1),
                                      clsVariant(CV_RECTANGLE), WordVariant(CV_WORD, 1), clsVariant(40)}) {
        // Preset to another type so that the VT_EMPTY checked below must have been written by the
        // refusing call.
        v.vt = VT_I4;
        EXPECT_FALSE(refused.ToVARIANT(&v)) << refused.GetType();
        EXPECT_EQ(v.vt, VT_EMPTY);
    }
}

TEST(Variant, FromAutomationVariantKeepsTexts) {
    struct Case { Variant in; std::int32_t type; std::int32_t number; };
    // A date, a null and a missing argument have no counterpart and become CV_NONE, which differs
    // from the CV_EMPTY that an empty variant gives. AsLong reads 0 for both.
    const Case cases[] = {
        {Variant(), CV_EMPTY, 0},
        {Variant(std::int16_t{-5}), CV_SHORT, -5},
        {Variant(std::int32_t{70000}), CV_LONG, 70000},
        {Variant(true), CV_BYTE, 1},
        {Variant(false), CV_BYTE, 0},
        {Variant::from_date(2.5), CV_NONE, 0},
        {Variant::null(), CV_NONE, 0},
        {Variant::missing(), CV_NONE, 0},
    };
    for (const auto& c : cases) {
        const clsVariant v = VariantToClsVariant(c.in);
        EXPECT_EQ(v.GetType(), c.type) << c.in.vt;
        EXPECT_EQ(v.AsLong(), c.number) << c.in.vt;
    }
    VARIANT odd;
    VariantInit(&odd);
    odd.vt = VT_BOOL;
    odd.boolVal = 5;  // any non-zero boolean is true
    // The result is normalised to 1 and not copied from boolVal: the usual automation true is -1,
    // and here it is 5.
    EXPECT_EQ(VariantToClsVariant(odd).AsByte(), 1);
    const clsVariant d = VariantToClsVariant(Variant(0.75));
    EXPECT_EQ(d.GetType(), CV_DOUBLE);
    EXPECT_EQ(d.Value.Double, 0.75);

    // A text keeps its content (as UTF-8, owned by the variant) and shows no box.
    const clsVariant t = VariantToClsVariant(Variant(std::u16string_view(u"Straße 1")));
    EXPECT_EQ(t.GetType(), CV_TEXT);
    // The UTF-16 text has to be converted, so there is no existing buffer to share; the result
    // owns the new one and frees it.
    EXPECT_EQ(t.OwnsText, 1);
    EXPECT_STREQ(t.Value.Text, "Straße 1");
    const clsVariant empty = VariantToClsVariant(Variant(std::u16string_view()));
    // A text of length zero stays a text and does not turn into CV_EMPTY.
    EXPECT_EQ(empty.GetType(), CV_TEXT);
    EXPECT_STREQ(empty.ToString(), "");
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

// ---- Named values ----

TEST(NamedValue, NameCopyDuplicateAndFree) {
    // Kept in a variable so that the checks can compare addresses: the same address means shared,
    // a different one means copied.
    const char* literal = "Layer";
    clsNamedValue shared(literal, MakeLongVariant(1));
    clsNamedValue owning("Owner", MakeLongVariant(2));
    // Duplicate swaps the name for a heap copy but leaves OwnsName at 0. The flag is set by hand
    // afterwards, or the destructor would not free the copy.
    owning.Duplicate(NAMEDVALUE_NAME);
    owning.OwnsName = 1;  // the record now owns its copy

    clsNamedValue a(nullptr, MakeLongVariant(1));
    // CopyName follows the source: a borrowed name is shared by pointer, an owned one is copied so
    // that each record frees its own.
    a.CopyName(shared);
    EXPECT_EQ(a.GetName(), literal);
    EXPECT_EQ(a.OwnsName, 0);
    a.CopyName(owning);
    EXPECT_EQ(a.OwnsName, 1);
    EXPECT_NE(a.GetName(), owning.GetName());
    EXPECT_STREQ(a.GetName(), "Owner");
    a.CopyName(shared);  // frees its own copy first
    EXPECT_EQ(a.GetName(), literal);

    clsNamedValue b(literal, MakeTextVariant("v"));
    // The flags combine as bits, so one call can duplicate the name and the text together.
    b.Duplicate(NAMEDVALUE_NAME | NAMEDVALUE_TEXT);
    EXPECT_NE(b.GetName(), literal);
    EXPECT_STREQ(b.GetName(), "Layer");
    EXPECT_EQ(b.OwnsName, 0);  // left to the caller
    // Needed because OwnsName is still 0 and the destructor will not free these copies. The
    // argument names the same strings as the Duplicate call above.
    b.Free(NAMEDVALUE_NAME | NAMEDVALUE_TEXT);
    EXPECT_EQ(b.GetName(), nullptr);
    EXPECT_EQ(b.Value.Text, nullptr);

    // Names compare by content without regard to case; values as variants do.
    char other[] = "LAYER";
    EXPECT_TRUE(shared == clsNamedValue(other, MakeLongVariant(1)));
    EXPECT_TRUE(shared != clsNamedValue(other, MakeLongVariant(2)));
    EXPECT_TRUE(shared != clsNamedValue("Lay", MakeLongVariant(1)));
    // A null name does not match a real one, and comparing the two must not read through the null
    // pointer.
    EXPECT_TRUE(shared != clsNamedValue(nullptr, MakeLongVariant(1)));

    // Assignment copies an owned name and takes over one from a temporary.
    clsNamedValue c;
    // Unlike a variant, where the target decides, an owned name makes even a target without a name
    // take a copy of its own.
    c = owning;
    EXPECT_EQ(c.OwnsName, 1);
    EXPECT_NE(c.GetName(), owning.GetName());
    clsNamedValue tmp("T", MakeLongVariant(0));
    tmp.Duplicate(NAMEDVALUE_NAME);
    tmp.OwnsName = 1;
    const char* tmpName = tmp.GetName();
    c = std::move(tmp);
    // The same address proves that the buffer was handed over and not copied; c also had to drop
    // its earlier copy of "Owner".
    EXPECT_EQ(c.GetName(), tmpName);
    // The moved-from record is read on purpose. Its flag must be 0, since its destructor still
    // runs and would otherwise free the name that c now holds.
    EXPECT_EQ(tmp.OwnsName, 0);
}

// This record is what clsNamedValueArray::Find returns when nothing matches. Its name is not
// owned, so no destructor tries to free it.
TEST(NamedValue, NullNamedValueIsTheConstantErrorRecord) {
    EXPECT_EQ(NullNamedValue.GetType(), CV_NONE);
    EXPECT_STREQ(NullNamedValue.GetName(), "ERROR");
    EXPECT_EQ(NullNamedValue.OwnsName, 0);
}

TEST(NamedValueArray, FindLooksAtTheFirstRecordOfTheName) {
    clsNamedValueArray array;
    // SetValue appends even if the name is taken: "Width" and "WIDTH" both stay, which gives the
    // count of 3.
    ASSERT_TRUE(array.SetValue(clsNamedValue("Width", MakeLongVariant(3))));
    ASSERT_TRUE(array.SetValue(clsNamedValue("Style", MakeTextVariant("dash"))));
    ASSERT_TRUE(array.SetValue(clsNamedValue("WIDTH", MakeDoubleVariant(2.5))));
    ASSERT_EQ(array.GetCount(), 3);

    struct Case { const char* name; std::int32_t type; const char* foundName; std::int32_t foundType; };
    // The name is matched first, without regard to case, and the type is checked on that one
    // record. CV_ANY accepts whatever type it has.
    const Case cases[] = {
        {"width", CV_LONG, "Width", CV_LONG},
        {"width", CV_ANY, "Width", CV_LONG},
        {"WIDTH", CV_DOUBLE, "ERROR", CV_NONE},  // a later record of the name is never looked at
        {"style", CV_TEXT, "Style", CV_TEXT},
        {"style", CV_TEXT2, "ERROR", CV_NONE},
        {"colour", CV_ANY, "ERROR", CV_NONE},
        {nullptr, CV_ANY, "ERROR", CV_NONE},
    };
    for (const auto& c : cases) {
        const clsNamedValue* r = array.Find(c.name, c.type);
        // A miss gives the error record and not null, so callers may read the result at once but
        // have to tell a miss by its address or type.
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->GetName(), c.foundName) << (c.name ? c.name : "null") << " " << c.type;
        EXPECT_EQ(r->GetType(), c.foundType);
    }
    EXPECT_EQ(array.Find("nothing", CV_ANY), &NullNamedValue);

    EXPECT_TRUE(array.Remove("WIDTH"));  // the first one
    // With the long record gone, the double one that it had hidden becomes the first of its name
    // and can be found.
    EXPECT_EQ(array.Find("Width", CV_ANY)->GetType(), CV_DOUBLE);
    EXPECT_FALSE(array.Remove("Colour"));
    EXPECT_EQ(array.GetCount(), 2);
}

TEST(NamedValueArray, ElementAtThrowsABadIndexExceptionByPointer) {
    clsNamedValueArray array;
    array.SetValue(clsNamedValue("A", MakeLongVariant(1)));
    EXPECT_EQ(array.ElementAt(0).AsLong(), 1);
    // ElementAt returns a reference, so an element can be replaced by assigning to it.
    array.ElementAt(0) = clsNamedValue("A", MakeLongVariant(9));
    EXPECT_EQ(array.ElementAt(0).AsLong(), 9);
    // With one element the valid index is 0. The list covers a negative index, the index just past
    // the end and one far beyond it.
    for (std::int32_t bad : {-1, 1, 100}) {
        bool caught = false;
        try {
            array.ElementAt(bad);
        } catch (clsBadIndexException* e) {
            caught = true;
            // The exception was thrown as a pointer, so whoever catches it has to dispose of it.
            // Doing so through the base class shows that handlers for CException* work as well.
            CException* base = e;
            base->Delete();
        }
        EXPECT_TRUE(caught) << bad;
    }
}

TEST(NamedValueArray, OwnedNamesAndTextsAreFreedExactlyOnce) {
    // Under the sanitizers a double free or a leak fails this test.
    clsNamedValueArray array;
    {
        // The scope ends the record's life while the array lives on, so the reads after it would
        // hit freed memory if the array had shared the pointers.
        clsNamedValue record("Owned", clsVariant(CV_EMPTY));
        record.Duplicate(NAMEDVALUE_NAME);
        record.OwnsName = 1;
        // Turns the empty variant into an owned text, so the record now holds two allocations of
        // its own: name and text.
        record.SetString("text");
        ASSERT_TRUE(array.SetValue(record));
        // The array keeps copies of its own: the record frees its own when it goes.
        EXPECT_NE(array.ElementAt(0).GetName(), record.GetName());
        EXPECT_NE(array.ElementAt(0).Value.Text, record.Value.Text);
    }
    EXPECT_STREQ(array.ElementAt(0).GetName(), "Owned");
    EXPECT_STREQ(array.ElementAt(0).Value.Text, "text");

    // A record may be appended from the array itself, even when that grows the blocks.
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(array.SetValue(array.ElementAt(0)));
    // One original plus 1000 appended copies. The argument of each call was a reference into the
    // very storage that the call may have to move.
    EXPECT_EQ(array.GetCount(), 1001);
    EXPECT_STREQ(array.ElementAt(1000).GetName(), "Owned");

    // Shrinking frees the dropped records' own copies; growing appends empty records.
    ASSERT_TRUE(array.SetSize(1));
    // Growing again after shrinking must give fresh records. If the old ones had merely been
    // hidden, index 2 would still carry the name "Owned".
    ASSERT_TRUE(array.SetSize(3));
    EXPECT_EQ(array.ElementAt(2).GetType(), CV_EMPTY);
    EXPECT_EQ(array.ElementAt(2).GetName(), nullptr);
    EXPECT_EQ(array.Find("Owned", CV_TEXT)->Value.Text, array.ElementAt(0).Value.Text);
    // A negative size is refused through the return value, without an exception.
    EXPECT_FALSE(array.SetSize(-1));

    // Duplicated strings are the caller's to free again.
    array.SetValue(clsNamedValue("Shared", MakeTextVariant("literal")));
    // Duplicates the text of each record, so the borrowed literal at index 3 becomes a heap copy
    // that may be freed.
    array.DuplicateAll(NAMEDVALUE_TEXT);
    EXPECT_STREQ(array.ElementAt(3).Value.Text, "literal");
    // The record appended from a literal does not own its text, so the copy has to be freed by
    // hand here, before the array goes.
    array.ElementAt(3).Free(NAMEDVALUE_TEXT);
    array.ElementAt(0).Free(NAMEDVALUE_TEXT);  // frees the owned copy made by DuplicateAll
    EXPECT_EQ(array.ElementAt(0).Value.Text, nullptr);

    // A removed record's owned name is the caller's.
    clsNamedValueArray other;
    clsNamedValue mine("Mine", MakeLongVariant(1));
    mine.Duplicate(NAMEDVALUE_NAME);
    mine.OwnsName = 1;
    other.SetValue(mine);
    // The move hands the name over while the record is still in the array. Remove finds that
    // record by name afterwards, so a moved-from record must keep its name readable.
    clsNamedValue taken = std::move(other.ElementAt(0));
    EXPECT_TRUE(other.Remove("mine"));
    // Reads the name after the record is gone: Remove must not have freed it, as taken is the
    // owner now.
    EXPECT_STREQ(taken.GetName(), "Mine");
}

TEST(NamedValues, PlainArraysEndAtTheFirstRecordWithoutName) {
    const clsNamedValue options[] = {
        {"A", MakeLongVariant(1)},
        {"", MakeTextVariant("x")},
        {"Scale", MakeDoubleVariant(0.5)},
        {"Name", MakeTextVariant("roads")},
        {},
        {"Hidden", MakeLongVariant(4)},
    };
    // The end is a null name, as in the {} record, and not an empty one: the entry named "" is
    // counted and "Hidden" is not.
    EXPECT_EQ(CountNamedValues(options), 4);
    EXPECT_EQ(CountNamedValues(nullptr), 0);
    EXPECT_EQ(FindNamedValue(options, "scale", CV_DOUBLE), &options[2]);
    // A miss gives a null pointer here, unlike clsNamedValueArray::Find, so the result has to be
    // tested before use.
    EXPECT_EQ(FindNamedValue(options, "scale", CV_LONG), nullptr);
    EXPECT_EQ(FindNamedValue(options, "hidden", CV_LONG), nullptr);
    EXPECT_EQ(FindNamedValue(nullptr, "A", CV_LONG), nullptr);

    struct Case { int separator; std::int32_t max; std::string expected; };
    // A separator of -1 selects the default, the byte 1, and max limits the number of entries. An
    // entry with an empty name is written as its bare value, so the second entry is just x.
    const Case cases[] = {
        {-1, 2, "A=1\x01x"},
        {';', 100, "A=1;x;Scale=0.5;Name=roads"},
        {',', 1, "A=1"},
        {',', 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNamedValues(options, c.separator, c.max), c.expected);
    EXPECT_STREQ(FormatNamedValues(nullptr, -1, 10), "");

    // The default form reads back entry by entry.
    clsKeyValueText text(FormatNamedValues(options, -1, 100));
    std::string key, value;
    std::vector<std::string> seen;
    text.ResetEntries();
    while (text.NextEntry(key, value)) seen.push_back(key + "=" + value);
    // The bare x has no "=" and is stepped over. Keys come back in capitals while values keep
    // their case, hence SCALE and roads.
    EXPECT_EQ(seen, (std::vector<std::string>{"A=1", "SCALE=0.5", "NAME=roads"}));
}

// ---- COM helpers ----

namespace {

// Made-up identifiers: FakeObject answers to the first and refuses the second.
const IID IID_Extra{0x1111, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
const IID IID_Missing{0x2222, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8}};

// One object answering IUnknown, IID_Extra, ISequentialStream and the control faces.
class FakeObject : public IUnknown {
public:
    virtual ~FakeObject() = default;
    // Follows the COM rule that a successful query adds a reference for the caller and a refused
    // one clears the output.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_Extra) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count; }
    // Counts down without deleting, because the fakes live on the stack. The count starts at 1 for
    // the test's own reference.
    ULONG Release() override { return --count; }
    ULONG count = 1;
};

class FakeStream : public ISequentialStream {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Read(void* buffer, ULONG size, ULONG* read) override {
        // Checked first, so a scripted failure leaves the buffer and the position untouched.
        if (failure) return failure;
        const ULONG n = std::min<ULONG>(size, static_cast<ULONG>(data.size() - position));
        std::memcpy(buffer, data.data() + position, n);
        position += n;
        if (read) *read = n;
        // S_FALSE is a success code, so a caller that merely tests for failure would take a short
        // read for a complete one.
        return n < size ? S_FALSE : S_OK;
    }
    HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    std::string data;
    std::size_t position = 0;
    HRESULT failure = S_OK;
};

class FakeControlSite : public IOleControlSite {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    HRESULT TransformCoords(POINTL* himetric, POINTF* container, std::uint32_t flags) override {
        // The input is recorded before the scripted failure can return, so a test could inspect it
        // in either case.
        seen = *himetric;
        seenFlags = flags;
        if (failure) return failure;
        // A container in twips: 1440 per inch.
        container->x = static_cast<float>(himetric->x * 1440.0 / 2540.0);
        container->y = static_cast<float>(himetric->y * 1440.0 / 2540.0);
        return S_OK;
    }
    ULONG count = 1;
    POINTL seen{};
    std::uint32_t seenFlags = 0;
    HRESULT failure = S_OK;
};

class FakeClientSite : public IOleClientSite {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == IID_IOleControlSite && control) {
            // The reference belongs to the caller. The tests check that the count returns to 1 and
            // so catch a helper that forgets to release it.
            control->AddRef();
            *out = static_cast<IOleControlSite*>(control);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    HRESULT GetAmbientProperty(DISPID id, VARIANT* value) override {
        // With no user mode set, the site answers like a container that does not know the
        // property.
        if (id != DISPID_AMBIENT_USERMODE || !userMode) return platform::com::DISP_E_MEMBERNOTFOUND;
        // The caller gets a copy and can clear it without touching the value kept here.
        return VariantCopy(value, &*userMode);
    }
    ULONG count = 1;
    FakeControlSite* control = nullptr;
    std::optional<Variant> userMode;
};

class FakeControl : public IOleObject {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetClientSite(IOleClientSite** out) override {
        *out = site;
        // S_OK is returned even when there is no site, so callers have to test the pointer as well
        // as the result.
        if (site) site->AddRef();
        return S_OK;
    }
    FakeClientSite* site = nullptr;
};

}  // namespace

TEST(ComUtil, NullSafeInterfaceCalls) {
    FakeObject object;
    // Starts as a non-null value so that the null seen after a failed query must have been written
    // by the helper.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(SafeQueryInterface(nullptr, IID_IUnknown, &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(SafeQueryInterface(&object, IID_Missing, &out), E_NOINTERFACE);
    EXPECT_EQ(SafeQueryInterface(&object, IID_Extra, &out), S_OK);
    EXPECT_EQ(out, &object);
    // One reference of the test's own and one from the successful query; the refused query must
    // add none.
    EXPECT_EQ(object.count, 2u);
    EXPECT_EQ(SafeAddRef(nullptr), 0u);
    EXPECT_EQ(SafeAddRef(&object), 3u);

    IUnknown* held = &object;
    EXPECT_EQ(SafeRelease(held), 2u);
    // SafeRelease clears the variable it is given, which makes the second call below harmless.
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(SafeRelease(held), 0u);
}

TEST(ComUtil, QueryInterfacesStrictAndTolerant) {
    FakeObject object;
    void* out[4];
    // Marks each slot, so that cleared slots can be told from slots never touched.
    std::fill(std::begin(out), std::end(out), reinterpret_cast<void*>(1));
    // Strict: a refusal clears the rest and gives back what was obtained.
    EXPECT_EQ(QueryInterfaces(&object, out, false, {IID_IUnknown, IID_Missing, IID_Extra, GUID_NULL}), E_NOINTERFACE);
    // The first query had succeeded. Its reference is released again when the second one is
    // refused, which brings the count below back to 1.
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(out[1], nullptr);
    EXPECT_EQ(out[2], nullptr);
    EXPECT_EQ(out[3], reinterpret_cast<void*>(1));  // beyond the list
    EXPECT_EQ(object.count, 1u);
    // Tolerant: goes on past the refusal.
    EXPECT_EQ(QueryInterfaces(&object, out, true, {IID_IUnknown, IID_Missing, IID_Extra, GUID_NULL}), S_OK);
    EXPECT_EQ(out[0], &object);
    EXPECT_EQ(out[1], nullptr);
    EXPECT_EQ(out[2], &object);
    // The test's own reference plus two obtained ones; the refused slot in between stays null.
    EXPECT_EQ(object.count, 3u);
    // The two releases return 2 and then 1, and the larger is reported. The null slot is passed
    // over.
    EXPECT_EQ(ReleaseInterfaceArray(out, 3), 2u);  // the highest count left
    EXPECT_EQ(object.count, 1u);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(out[2], nullptr);
    // Tolerant mode still fails if not a single interface could be obtained.
    EXPECT_EQ(QueryInterfaces(&object, out, true, {IID_Missing, GUID_NULL}), E_FAIL);
    EXPECT_EQ(QueryInterfaces(nullptr, out, false, {IID_IUnknown, GUID_NULL}), E_FAIL);
    // The list may also end without GUID_NULL.
    EXPECT_EQ(QueryInterfaces(&object, out, false, {IID_Extra}), S_OK);
    EXPECT_EQ(ReleaseInterfaceArray(out, 1), 1u);
}

TEST(ComUtil, CheckedReadWantsEveryByte) {
    FakeStream stream;
    stream.data = "abcdef";
    char buffer[8] = {};
    EXPECT_EQ(CheckedRead(nullptr, buffer, 2), E_FAIL);
    EXPECT_EQ(CheckedRead(&stream, nullptr, 2), E_FAIL);
    EXPECT_EQ(CheckedRead(&stream, buffer, 4), S_OK);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // The stream itself answers S_FALSE here, with two bytes of four. CheckedRead turns this into
    // a real error, so callers can rely on a plain test for failure.
    EXPECT_EQ(CheckedRead(&stream, buffer, 4), E_FAIL);  // only two were left
    stream.failure = platform::com::E_ACCESSDENIED;
    // The stream's own error code is passed on and not replaced by E_FAIL.
    EXPECT_EQ(CheckedRead(&stream, buffer, 1), platform::com::E_ACCESSDENIED);
}

TEST(ComUtil, OptionalArguments) {
    EXPECT_TRUE(VariantIsMissing(Variant()));
    EXPECT_TRUE(VariantIsMissing(Variant::missing()));
    EXPECT_TRUE(VariantIsMissing(Variant::error(E_FAIL)));  // any error code
    EXPECT_FALSE(VariantIsMissing(Variant::null()));
    EXPECT_FALSE(VariantIsMissing(Variant(std::int32_t{0})));

    struct Case { Variant in; bool ok; std::int32_t asLong; std::int16_t asShort; double asDouble; };
    // An absent argument succeeds with the default, whereas a null or an unreadable text fails but
    // still stores the default. The -1 of the true row comes from the conversion, as automation
    // writes true as -1.
    const Case cases[] = {
        {Variant::missing(), true, -1, -1, -1.0},  // the defaults
        {Variant(), true, -1, -1, -1.0},
        {Variant::from_utf8("12"), true, 12, 12, 12.0},
        {Variant(2.5), true, 2, 2, 2.5},  // half to even
        {Variant(3.5), true, 4, 4, 3.5},
        {Variant(true), true, -1, -1, -1.0},
        {Variant::from_utf8("abc"), false, -1, -1, -1.0},
        {Variant::null(), false, -1, -1, -1.0},
    };
    for (const auto& c : cases) {
        // Each call gets a copy of its own, since the conversion changes the variant in place and
        // would feed the next call an altered input.
        Variant a(c.in), b(c.in), d(c.in);
        // The outputs start at 0, so a default of -1 is seen to be stored even when the call
        // returns false.
        std::int32_t l = 0;
        std::int16_t s = 0;
        double x = 0;
        EXPECT_EQ(VariantToLong(&a, -1, &l), c.ok) << c.in.vt;
        EXPECT_EQ(VariantToShort(&b, -1, &s), c.ok) << c.in.vt;
        EXPECT_EQ(VariantToDouble(&d, -1.0, &x), c.ok) << c.in.vt;
        EXPECT_EQ(l, c.asLong) << c.in.vt;
        EXPECT_EQ(s, c.asShort) << c.in.vt;
        EXPECT_EQ(x, c.asDouble) << c.in.vt;
        if (c.ok) {
            // Converted in place, a missing one set to the default.
            EXPECT_EQ(a.vt, VT_I4);
            EXPECT_EQ(a.lVal, c.asLong);
            EXPECT_EQ(b.vt, VT_I2);
            EXPECT_EQ(d.vt, VT_R8);
        } else {
            EXPECT_EQ(a.vt, c.in.vt);  // left as it was
        }
    }
    Variant big(std::int32_t{40000});
    std::int16_t s = 0;
    // 40000 is above 32767, the largest short, so the call fails and stores the default 7 instead
    // of a wrapped number.
    EXPECT_FALSE(VariantToShort(&big, 7, &s));
    EXPECT_EQ(s, 7);
    Variant v(std::int32_t{5});
    // The output pointer is optional; the variant is still converted.
    EXPECT_TRUE(VariantToLong(&v, 0, nullptr));
    EXPECT_FALSE(VariantToLong(nullptr, 3, nullptr));
}

namespace {

// Sets the time zone for one scope and restores it in the destructor, also when a test leaves
// early through a failed assertion.
class PinnedZone {
public:
    explicit PinnedZone(const char* tz) {
        // Copied into a string because setenv may invalidate the pointer that getenv returned. An
        // empty optional records that TZ was not set at all.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", tz, 1);
        // Makes the C library read the changed TZ; it has to follow setenv here and in the
        // destructor.
        tzset();
    }
    ~PinnedZone() {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

}  // namespace

TEST(ComUtil, OleDatesAgainstPythonDatetime) {
    // Computed with Python's datetime: (local time - 1899-12-30) in days, the fraction
    // counting forward from midnight before that day; Europe/Berlin through zoneinfo.
    struct Case { const char* tz; std::time_t time; double date; bool back; };
    // Time 1 in UTC is 25569 + 1/86400. In the -1.25 row the day is -1 and the fraction .25 still
    // means 06:00, so the number is not the plain distance of -0.75 days. The row marked false is
    // the second 02:00 of the night the clocks go back; its local time belongs to two instants, so
    // no single way back exists.
    const Case cases[] = {
        {"UTC", 1, 25569.000011574073, true},
        {"UTC", 86399, 25569.999988425927, true},
        {"UTC", 951782400, 36585.0, true},  // 2000-02-29
        {"UTC", 1234567890, 39857.980208333334, true},
        {"UTC", 2147483647, 50424.13480324074, true},
        {"UTC", 4102444800, 73051.0, true},  // 2100-01-01
        {"UTC", -1, 25568.999988425927, true},
        {"UTC", -31622400, 25203.0, true},  // 1968-12-31
        {"UTC", -2209118400, 0.5, true},  // 1899-12-30 12:00
        {"UTC", -2209226400, -1.25, true},  // 1899-12-29 06:00
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1, 25569.04167824074, true},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1711846799, 45382.08332175926, true},  // 01:59:59 before the change
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1711846800, 45382.125, true},  // 03:00 summer time
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1719835200, 45474.583333333336, true},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1729990800, 45592.083333333336, false},  // 02:00 twice: not back
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1729994400, 45592.125, true},
    };
    for (const auto& c : cases) {
        // Built inside the loop, so each row restores the zone before the next one saves it.
        PinnedZone zone(c.tz);
        // A tolerance of 1e-9 days is about 0.09 milliseconds, far below the one second that
        // time_t can tell apart.
        EXPECT_NEAR(TimeToOleDate(c.time), c.date, 1e-9) << c.tz << " " << c.time;
        if (c.back) {
            // The way back must hit the exact second. A fraction such as 1/86400 is not exact in
            // binary, so cutting off instead of rounding could lose a second.
            EXPECT_EQ(OleDateToTime(c.date), c.time) << c.tz << " " << c.date;
        }
    }
    PinnedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // Zero stands for itself in both directions: it skips the calendar calculation, which would
    // give about 25569.04 in this zone.
    EXPECT_EQ(TimeToOleDate(0), 0.0);  // not 1970-01-01 01:00
    EXPECT_EQ(OleDateToTime(0.0), 0);
    // A date that is no number gives -1, a value that is also the valid result for the last second
    // before 1970.
    EXPECT_EQ(OleDateToTime(std::nan("")), -1);
}

TEST(ComUtil, ShiftStateFromTheKeyState) {
    auto table = std::make_unique<win::KeyStateTable>();
    // Ownership passes to the installer in the next line, so this plain pointer is kept for
    // pressing keys. It is valid as long as the table stays installed.
    win::KeyStateTable* keys = table.get();
    auto previous = win::installKeyStateSource(std::move(table));
    struct Case { std::vector<int> down; std::int16_t state; };
    // Shift counts 1, control 2 and alt 4, and they add up to 7. Left, right and neutral key codes
    // count alike, and other keys do not count.
    const Case cases[] = {
        {{}, 0},
        {{win::VK_SHIFT}, 1},
        {{win::VK_RCONTROL}, 2},
        {{win::VK_LMENU}, 4},
        {{win::VK_LSHIFT, win::VK_CONTROL, win::VK_MENU}, 7},
        {{win::VK_LBUTTON, win::VK_ESCAPE}, 0},
    };
    for (const auto& c : cases) {
        // The table is shared by all rows, so keys held for the previous row have to be let go
        // first.
        keys->releaseAll();
        for (int vk : c.down) keys->press(vk);
        EXPECT_EQ(GetShiftState(), c.state);
    }
    // Ends the life of the table behind keys as well, so no key may be pressed through it after
    // this line.
    win::installKeyStateSource(std::move(previous));
}

TEST(ComUtil, AmbientUserModeThroughTheClientSite) {
    FakeClientSite site;
    FakeControl control;
    bool userMode = true;
    // No site yet: E_FAIL and the flag as it was; design mode.
    EXPECT_EQ(GetAmbientUserMode(&control, &userMode), E_FAIL);
    // The flag was true beforehand and stays so: on failure the output is not written, and callers
    // must look at the result first.
    EXPECT_TRUE(userMode);
    // When the mode cannot be found out, for want of a site or even of a control, the answer is
    // design mode.
    EXPECT_TRUE(IsDesignMode(&control));
    EXPECT_TRUE(IsDesignMode(nullptr));

    control.site = &site;
    EXPECT_EQ(GetAmbientUserMode(&control, &userMode), platform::com::DISP_E_MEMBERNOTFOUND);
    EXPECT_TRUE(IsDesignMode(&control));  // not readable
    site.userMode = Variant(false);
    EXPECT_EQ(GetAmbientUserMode(&control, &userMode), S_OK);
    EXPECT_FALSE(userMode);
    EXPECT_TRUE(IsDesignMode(&control));
    site.userMode = Variant(true);
    EXPECT_FALSE(IsDesignMode(&control));
    site.userMode = Variant(std::int32_t{1});  // any true value
    EXPECT_FALSE(IsDesignMode(&control));
    // Each query above fetched the site with an added reference, on failing paths too; a forgotten
    // release would leave the count above 1.
    EXPECT_EQ(site.count, 1u);  // every site reference given back
}

namespace {

// Installs a display of the given resolution and empties the cache; puts both back after.
class ScreenResolution {
public:
    ScreenResolution(int dpiX, int dpiY) {
        const win::DisplayProfile profile{1024, 768, dpiX, dpiY};
        previous_ = win::installDisplaySource(std::make_unique<win::FixedDisplay>(profile));
        // The conversions use these cached values, where 0 means not read yet. Without the reset
        // they would go on using the resolution of an earlier display.
        ScreenPixelsPerInchX = ScreenPixelsPerInchY = 0;
    }
    ~ScreenResolution() {
        win::installDisplaySource(std::move(previous_));
        // Emptied again, so that later code reads the restored display and not this one's numbers.
        ScreenPixelsPerInchX = ScreenPixelsPerInchY = 0;
    }

private:
    std::unique_ptr<win::DisplaySource> previous_;
};

}  // namespace

TEST(ComUtil, PixelsAndHimetric) {
    {
        // Different resolutions for the two axes, so that a mix-up of X and Y shows in the
        // results.
        ScreenResolution screen(96, 120);
        EXPECT_EQ(ScreenPixelsPerInchX, 0);
        EXPECT_EQ(PixelsToHimetricX(96), 2540);  // fills the cache on first use
        EXPECT_EQ(ScreenPixelsPerInchX, 96);
        // Filling the cache for one axis fills the other too, although only an X conversion was
        // asked for.
        EXPECT_EQ(ScreenPixelsPerInchY, 120);
        struct Case { std::int32_t in, x, y; };
        // Results are cut towards zero: 100 pixels at 96 per inch are 2645.83 and give 2645, and
        // -1 gives -26. A result too large for 32 bits stops at the largest long.
        const Case toHimetric[] = {
            {0, 0, 0}, {1, 26, 21}, {-1, -26, -21}, {100, 2645, 2116}, {2147483647, 2147483647, 2147483647}};
        for (const auto& c : toHimetric) {
            EXPECT_EQ(PixelsToHimetricX(c.in), c.x) << c.in;
            EXPECT_EQ(PixelsToHimetricY(c.in), c.y) << c.in;
        }
        // Cutting makes the round trip lossy: one pixel at 96 per inch became 26 above, and 26 *
        // 96 / 2540 is 0.98, which gives 0 pixels.
        const Case toPixels[] = {{2540, 96, 120}, {26, 0, 1}, {5080, 192, 240}, {-2540, -96, -120}, {2539, 95, 119}};
        for (const auto& c : toPixels) {
            EXPECT_EQ(HimetricToPixelsX(c.in), c.x) << c.in;
            EXPECT_EQ(HimetricToPixelsY(c.in), c.y) << c.in;
        }
        RECTL r{};
        // The edges are left, top, right and bottom. Left and right use the X resolution, top and
        // bottom the Y one, so 96 becomes 2540 across but 2032 down.
        PixelRectToHimetric(&r, 0, 96, 96, 120);
        EXPECT_EQ(r, (RECTL{0, 2032, 2540, 2540}));
        HimetricRectToPixels(&r, 0, 2540, 2540, 5080);
        EXPECT_EQ(r, (RECTL{0, 120, 96, 240}));
    }
    // The first display was put back and the cache emptied at the end of the block above, so this
    // one starts afresh and is read by the explicit call.
    ScreenResolution screen(120, 120);
    InitScreenResolution();
    EXPECT_EQ(ScreenPixelsPerInchX, 120);
    EXPECT_EQ(PixelsToHimetricX(120), 2540);
}

TEST(ComUtil, TransformCoordsToContainer) {
    ScreenResolution screen(96, 96);
    FakeControlSite controlSite;
    FakeClientSite site;
    POINTF out{-1, -1};
    EXPECT_FALSE(TransformCoordsToContainer(nullptr, 0, &out));
    EXPECT_FALSE(TransformCoordsToContainer(&site, 0, &out));  // no control site

    site.control = &controlSite;
    // x 96 in the low word, y -48 (a captured mouse above the window) in the high word.
    const std::uint32_t packed = 96u | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(-48)) << 16);
    // Each half of the packed value must be read as a signed 16-bit number. Read as unsigned, the
    // -48 would come out as 65488.
    ASSERT_TRUE(TransformCoordsToContainer(&site, packed, &out));
    // At 96 pixels per inch, 96 pixels are 2540 units and -48 are -1270; the fake container then
    // turns these into 1440 and -720.
    EXPECT_EQ(controlSite.seen.x, 2540);
    EXPECT_EQ(controlSite.seen.y, -1270);
    EXPECT_EQ(controlSite.seenFlags, XFORMCOORDS_POSITION | XFORMCOORDS_HIMETRICTOCONTAINER);
    EXPECT_FLOAT_EQ(out.x, 1440.0f);
    EXPECT_FLOAT_EQ(out.y, -720.0f);
    // The control site was obtained through QueryInterface, so the helper has to give that
    // reference back.
    EXPECT_EQ(controlSite.count, 1u);

    // A site that cannot transform gives false, and the point is left alone.
    controlSite.failure = E_FAIL;
    out = {5, 5};
    EXPECT_FALSE(TransformCoordsToContainer(&site, packed, &out));
    EXPECT_EQ(out.x, 5.0f);
    EXPECT_EQ(controlSite.count, 1u);
}

TEST(ComUtil, WideToAnsiStaysInItsBuffer) {
    char buffer[32];
    // The filler makes a missing terminator or a write past the allowed size visible.
    std::memset(buffer, 'Z', sizeof buffer);
    // A null source still gives a terminated, empty text and the length 0.
    EXPECT_EQ(WideToAnsiN(buffer, nullptr, 8), 0);
    EXPECT_STREQ(buffer, "");
    struct Case { const char16_t* wide; std::int32_t size; const char* expected; };
    // The size counts bytes, terminator included. "Zürich" with size 3 has room for two bytes of
    // text, but ü alone needs two after the Z, so it is dropped whole; size 4 lets it in.
    const Case cases[] = {
        {u"roads", 16, "roads"},
        {u"roads", 6, "roads"},
        {u"roads", 4, "roa"},  // always terminated
        {u"Zürich", 16, "Zürich"},
        {u"Zürich", 3, "Z"},  // never half a character
        {u"Zürich", 4, "Zü"},
        {u"", 1, ""},
    };
    for (const auto& c : cases) {
        std::memset(buffer, 'Z', sizeof buffer);
        // The returned length leaves out the terminator, as strlen does.
        EXPECT_EQ(WideToAnsiN(buffer, c.wide, c.size), static_cast<std::int32_t>(std::strlen(c.expected)));
        EXPECT_STREQ(buffer, c.expected);
        // Index c.size is the first byte beyond the allowed space.
        EXPECT_EQ(buffer[c.size], 'Z') << "wrote past the size";
    }
    // WideToAnsi fills a buffer of the wide length plus one, whatever the text needs.
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(WideToAnsi(u"abc", buffer), buffer);
    EXPECT_STREQ(buffer, "abc");
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_STREQ(WideToAnsi(u"äöü", buffer), "ä");  // 6 bytes as UTF-8, 4 allowed
    // Three wide characters allow 3 + 1 = 4 bytes, indexes 0 to 3, so index 4 must keep its
    // filler.
    EXPECT_EQ(buffer[4], 'Z');
    EXPECT_STREQ(WideToAnsi(nullptr, buffer), "");
}

// ---- Strings and paths ----

TEST(StrUtil, ReplaceAll) {
    struct Case { const char* text; const char* from; const char* to; std::int32_t count; const char* result; };
    // The count can exceed the number of replacements: "aaa" holds "aa" at 0 and at 1, but the
    // first replacement uses up two letters, which leaves "ba". An empty search text changes
    // nothing, and a null replacement deletes the match.
    const Case cases[] = {
        {"a-b-c", "-", "+", 2, "a+b+c"},
        {"aaa", "aa", "b", 2, "ba"},  // counted overlapping, replaced once
        {"abc", "x", "y", 0, "abc"},
        {"abc", "", "y", 0, "abc"},
        {"%DIR%\\%DIR%", "%DIR%", "C:\\data", 2, "C:\\data\\C:\\data"},
        {"xx", "x", "xx", 2, "xxxx"},  // the new text is not searched again
        {"abc", "b", nullptr, 1, "ac"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each row, as the replacement is done in place.
        std::string s = c.text;
        EXPECT_EQ(ReplaceAll(s, c.from, c.to), c.count) << c.text;
        EXPECT_EQ(s, c.result) << c.text;
    }
}

TEST(StrUtil, PathParts) {
    EXPECT_EQ(AddTrailingBackslash(""), "");
    // The separator appended is a forward slash even after backslashes; an existing one of either
    // kind is kept and not doubled.
    EXPECT_EQ(AddTrailingBackslash("C:\\data"), "C:\\data/");
    EXPECT_EQ(AddTrailingBackslash("C:\\data\\"), "C:\\data\\");
    EXPECT_EQ(AddTrailingBackslash("/srv/data/"), "/srv/data/");

    struct Join { const char* dir; const char* name; const char* result; };
    // A name that starts with a drive letter or two separators stands for itself and the directory
    // is dropped, even for "d:x.dat", which has no root. An empty directory adds no separator.
    const Join joins[] = {
        {"C:\\data", "map.dat", "C:\\data/map.dat"},
        {"/srv/data/", "map.dat", "/srv/data/map.dat"},
        {"C:\\data", "D:\\x.dat", "D:\\x.dat"},
        {"C:\\data", "d:x.dat", "d:x.dat"},
        {"C:\\data", "\\\\server\\share\\x.dat", "\\\\server\\share\\x.dat"},
        {"C:\\data", "//server/share/x.dat", "//server/share/x.dat"},
        {"C:\\data", "", "C:\\data/"},
        {"", "map.dat", "map.dat"},
    };
    for (const auto& j : joins) EXPECT_EQ(MakeFullPath(j.dir, j.name), j.result) << j.name;
    // A null name gives an empty result, whereas the empty name above gives the directory.
    EXPECT_EQ(MakeFullPath("C:\\data", nullptr), "");

    struct Split { const char* path; const char* name; const char* title; const char* extension; };
    // The title ends at the first dot of the name, the extension starts at the last: "a.b.c" gives
    // "a" and ".c". Dots in directories do not count, and a colon does not separate a directory.
    // After a "|" the last alternative becomes the extension and gets its dot added.
    const Split splits[] = {
        {"C:\\maps\\roads.dat", "roads.dat", "roads", ".dat"},
        {"/home/u/maps/roads.dat", "roads.dat", "roads", ".dat"},
        {"C:\\maps/mixed\\a.b.c", "a.b.c", "a", ".c"},
        {"D:roads.dat", "D:roads.dat", "D:roads", ".dat"},
        {"C:\\dir.old\\file", "file", "file", ""},
        {"/dir.old/file", "file", "file", ""},
        {"a.dat|dxf", "a.dat|dxf", "a", ".dxf"},
        {"C:\\in\\a.dat|DXF|dgn", "a.dat|DXF|dgn", "a", ".dgn"},
        {"a.dat", "a.dat", "a", ".dat"},
        {"noext", "noext", "noext", ""},
        {"C:\\maps\\", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& s : splits) {
        EXPECT_EQ(GetFileNamePart(s.path), s.name) << s.path;
        EXPECT_EQ(GetFileTitle(s.path), s.title) << s.path;
        EXPECT_EQ(GetExtensionAlternative(s.path), s.extension) << s.path;
    }
}

TEST(StrUtil, GuidTextRoundTrip) {
    const GUID id{0x41C699D9, 0xF320, 0x762E, {0x4D, 0x5A, 0x64, 0xE2, 0xC1, 0x67, 0xF0, 0x6B}};
    const std::string text = GuidToString(id);
    // The text has braces and capital digits; parsing accepts small digits as well, so texts
    // should be compared as parsed values.
    EXPECT_EQ(text, "{41C699D9-F320-762E-4D5A-64E2C167F06B}");
    EXPECT_EQ(GUID::parse(text), id);
    EXPECT_EQ(GUID::parse("{41c699d9-f320-762e-4d5a-64e2c167f06b}"), id);
    EXPECT_EQ(GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(GuidToString(IID_IUnknown), "{00000000-0000-0000-C000-000000000046}");
}

// ---- Key=value texts ----

TEST(KeyValueText, LookupWithoutRegardToCase) {
    clsKeyValueText text(std::string("NAME=ROADS\x01") + "LineStyle=2\x01" + "name2=Mixed Case\x01" + "Scale=0.25");
    std::string value;
    EXPECT_TRUE(text.GetString("LINESTYLE", value));
    EXPECT_EQ(value, "2");
    EXPECT_EQ(text.GetLong("LINESTYLE"), 2);
    EXPECT_EQ(text.GetLong("linestyle"), 2);
    EXPECT_FALSE(text.HasKey("COLOUR"));
    EXPECT_EQ(text.GetLong("COLOUR"), 0);
    EXPECT_EQ(text.GetDouble("COLOUR"), 0.0);
    EXPECT_TRUE(text.GetString("Name2", value));
    EXPECT_EQ(value, "Mixed Case");  // values as written
    EXPECT_EQ(text.GetDouble("SCALE"), 0.25);
    // An empty key is no error, so a caller that passes one by mistake gets the first value and
    // not a miss.
    EXPECT_TRUE(text.GetString("", value));  // the empty key gives the first entry
    EXPECT_EQ(value, "ROADS");
}

TEST(KeyValueText, WholeKeysOnly) {
    struct Case { std::string text; const char* key; bool found; const char* value; };
    const std::string s(1, DefaultSeparator);
    // A key counts if it stands at the start of an entry and "=" follows directly. A plain search
    // for "NAME=" would find the tail of XNAME, or a piece inside a value, and return "spoof". The
    // value runs to the separator, so further "=" signs belong to it.
    const Case cases[] = {
        {"XNAME=spoof" + s + "NAME=real", "NAME", true, "real"},  // tail of a longer key
        {"XNAME=spoof", "NAME", false, ""},
        {"COMMENT=set NAME=spoof here" + s + "NAME=real", "NAME", true, "real"},  // KEY= inside a value
        {"COMMENT=NAME=spoof", "NAME", false, ""},
        {"PASSWORD=a=b" + s + "USER=me", "PASSWORD", true, "a=b"},
        {"NAMES=x" + s + "NAME=y", "NAME", true, "y"},  // a longer key with the key as its head
        {"NAME" + s + "NAME=z", "NAME", true, "z"},  // an entry without "="
        {"A=1" + s + "NAME=", "NAME", true, ""},
    };
    for (const auto& c : cases) {
        clsKeyValueText text(c.text);
        // Filled beforehand to show that a failed lookup empties the output instead of leaving the
        // old text.
        std::string value = "stale";
        EXPECT_EQ(text.GetString(c.key, value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    clsKeyValueText semicolons("DRIVER=x;DBQ=C:\\a.mdb;PWD=secret");
    semicolons.Separator = ';';
    std::string value;
    EXPECT_TRUE(semicolons.GetString("DBQ", value));
    EXPECT_EQ(value, "C:\\a.mdb");
    // The result is the offset of the key itself: 9 characters for the first entry and 13 for the
    // second put PWD at 22. The text is passed in capitals, like the key.
    EXPECT_EQ(semicolons.FindKey("DRIVER=X;DBQ=C:\\A.MDB;PWD=SECRET", "PWD"), 22);
    EXPECT_EQ(semicolons.FindKey("DRIVER=X;DBQ=C:\\A.MDB;PWD=SECRET", "WD"), -1);
}

TEST(KeyValueText, EntryIteration) {
    const std::string s(1, DefaultSeparator);
    struct Case { std::string text; std::vector<std::string> entries; };
    // Repeated keys are the hard case: looking for the first A each time would go from A=3 back to
    // B=2 and never reach D=4.
    const Case cases[] = {
        {"NAME=ROADS" + s + "LINESTYLE=2", {"NAME=ROADS", "LINESTYLE=2"}},
        {"name=roads", {"NAME=roads"}},
        {"A=1" + s + s + "B=2" + s, {"A=1", "B=2"}},  // empty entries are stepped over
        {s + "JUNK" + s + "=nokey" + s + "C=3", {"C=3"}},
        {"A=1" + s + "B=2" + s + "A=3" + s + "D=4", {"A=1", "B=2", "A=3", "D=4"}},  // repeated keys
        {"", {}},
        {"no entries", {}},
    };
    for (const auto& c : cases) {
        clsKeyValueText text(c.text);
        std::vector<std::string> seen;
        // The loop below stops at ten entries, so an iteration that runs in circles fails the
        // comparison instead of hanging the test.
        std::string key, value;
        text.ResetEntries();
        while (text.NextEntry(key, value) && seen.size() < 10) seen.push_back(key + "=" + value);
        EXPECT_EQ(seen, c.entries) << c.text;
        // After the false one the key is empty again: the next call starts over.
        EXPECT_EQ(text.CurrentKey, "") << c.text;
        // The same object is used again without ResetEntries, to show that the end of one pass is
        // the start of the next.
        ASSERT_EQ(text.NextEntry(key, value), !c.entries.empty()) << c.text;
        if (!c.entries.empty()) {
            EXPECT_EQ(key + "=" + value, c.entries.front()) << c.text;
        }
    }

    // A lookup moves a running iteration to the entry after the key looked up.
    clsKeyValueText text("A=1" + s + "B=2" + s + "C=3");
    std::string key, value;
    text.ResetEntries();
    ASSERT_TRUE(text.NextEntry(key, value));
    // Lookup and iteration share CurrentKey, so this call moves the position from A to B and the
    // next entry is C.
    EXPECT_EQ(text.GetLong("b"), 2);
    ASSERT_TRUE(text.NextEntry(key, value));
    EXPECT_EQ(key, "C");
    // The central lookup with "+++".
    key = "a+++";
    ASSERT_TRUE(text.GetValue(key, value));
    // With "+++" after a key, GetValue returns the entry that follows it and writes that entry's
    // key back into the variable.
    EXPECT_EQ(key, "B");
    EXPECT_EQ(value, "2");
    key = "Q+++";  // a key that is not there: the buffer keeps it without "+++"
    EXPECT_FALSE(text.GetValue(key, value));
    EXPECT_EQ(key, "Q");
    // The lookup's key buffer is CurrentKey: the empty key leaves the first key there, so
    // the iteration goes on with the second entry.
    ASSERT_TRUE(text.GetString("", value));
    EXPECT_EQ(value, "1");
    // A loop that looks up the empty key within an iteration would therefore be set back to the
    // first entry each time.
    EXPECT_EQ(text.CurrentKey, "A");
    ASSERT_TRUE(text.NextEntry(key, value));
    EXPECT_EQ(key, "B");
    // After a key that is absent the iteration has nowhere to go on from.
    EXPECT_FALSE(text.HasKey("Q"));
    EXPECT_FALSE(text.NextEntry(key, value));
    // The absent key stays as the position, so the iteration remains stuck until it is reset or
    // another lookup finds its key.
    EXPECT_EQ(text.CurrentKey, "Q");
}

TEST(KeyValueText, NumbersAsTheCLibraryReadsThem) {
    clsKeyValueText text(
        ";L1= 42abc;L2=-7;L3=99999999999;L4=x;D1= 2.5e3m;D2=+.5;D3=1e999;D4=-1e-999;D5=x;D6=--5;D7=+-5;D8=-+5");
    text.Separator = ';';
    EXPECT_EQ(text.GetLong("L1"), 42);
    EXPECT_EQ(text.GetLong("L2"), -7);
    // 99999999999 does not fit 32 bits and stops at the largest long instead of wrapping.
    EXPECT_EQ(text.GetLong("L3"), 2147483647);
    EXPECT_EQ(text.GetLong("L4"), 0);
    EXPECT_EQ(text.GetDouble("D1"), 2500.0);
    EXPECT_EQ(text.GetDouble("D2"), 0.5);
    // Overflow gives infinity, while the underflow in D4 gives a zero, whose sign the comparison
    // ignores.
    EXPECT_EQ(text.GetDouble("D3"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(text.GetDouble("D4"), 0.0);
    EXPECT_EQ(text.GetDouble("D5"), 0.0);
    // A second sign makes the text unreadable as a number, so the result is 0 and neither 5 nor
    // -5.
    for (const char* twoSigns : {"D6", "D7", "D8"}) {
        EXPECT_EQ(text.GetDouble(twoSigns), 0.0) << twoSigns;
    }
}

TEST(KeyValueText, NextTokenStaysInItsBuffer) {
    clsKeyValueText text("a;b;;c");
    std::vector<std::string> tokens;
    // Copied into a string at once, because the next call reuses the buffer behind the returned
    // pointer.
    tokens.push_back(text.NextToken(';'));
    for (int i = 0; i < 5; ++i) tokens.push_back(text.NextToken());
    // Two separators in a row give an empty token, and so does the end of the text. The result
    // alone cannot tell a loop when to stop.
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "", "c", "", ""}));
    EXPECT_EQ(text.Separator, ';');  // the separator given stays
    text.ResetTokens();
    EXPECT_STREQ(text.NextToken(), "a");

    // The buffer is shared by all objects.
    clsKeyValueText other(std::string("x") + DefaultSeparator + "y");
    const char* first = other.NextToken();
    // A token held from one object is overwritten by a call on any other, so tokens must be copied
    // before either object goes on.
    EXPECT_EQ(first, text.NextToken());

    // A token longer than the buffer is cut, and the next one starts after all of it.
    clsKeyValueText longText(std::string(5000, 'q') + ",tail");
    const char* token = longText.NextToken(',');
    // One byte of the buffer goes to the terminator. The rest of the 5000 letters is dropped and
    // does not turn up as a further token.
    EXPECT_EQ(std::strlen(token), KEYVALUE_TOKEN_BUFFER - 1);
    EXPECT_STREQ(longText.NextToken(), "tail");
    EXPECT_STREQ(longText.NextToken(), "");

    clsKeyValueText empty;
    EXPECT_STREQ(empty.NextToken(), "");
}
