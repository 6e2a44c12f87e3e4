/*
 * Checks the variant and named-value records of orbel, from comparison, text output and conversion
 * up to the arrays that hold them. Much of it is about who frees a text: the flags OwnsText and
 * OwnsName say whether a record frees its pointer, and the tests compare pointers to tell a shared
 * text from a copied one. Named records build on the variants, and the later tests put them into
 * growing arrays, where records have to outlive the ones they were copied from. Two things are
 * shared outside the records: the buffer that number-to-text conversion writes to, and the
 * scripted prompter that stands in for message boxes. Some ownership mistakes, such as a double
 * free, show up when the tests run under the sanitizers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "orbel/COREVAR.h"
#include "orbel/STRUTIL.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/testing/testing.h"

using platform::com::Variant;
using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// Two texts with the same content in different buffers.
struct TwoBuffers {
    // Arrays rather than pointers to literals: a compiler may give two equal literals one address,
    // and then a comparison by pointer would pass as well.
    char a[8] = "ROADS";
    char b[8] = "ROADS";
};

// Sets the type through the constructor and fills the matching Value member by hand, so the type
// passed and the member written have to agree.
clsVariant PointVariant(double x, double y) {
    clsVariant v(CV_POINT);
    v.Value.Point = clsDPoint(x, y);
    return v;
}

// The type is a parameter because the tests use the Word member with both CV_WORD and CV_ANY.
clsVariant WordVariant(std::int32_t type, std::uint32_t w) {
    clsVariant v(type);
    v.Value.Word = w;
    return v;
}

}  // namespace

// Two variants of different type are unequal whatever they hold, so a long 5 does not match a
// short 5. With equal types the value decides, by a rule that depends on the type.
TEST(Variant, EqualityByTypeThenValue) {
    TwoBuffers t;
    struct Case { clsVariant a, b; bool equal; const char* what; };
    // Doubles compare exactly while points have a tolerance. Neighbouring doubles near 0.1 lie
    // about 1.4e-17 apart, so adding 1.1e-16 in total gives another number and the row expects
    // unequal. The points at x 1000 and 1000.4 differ far more, yet count as equal; 1000 and 3000
    // do not.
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
    // Both operators are checked on each row, so that != cannot drift away from being the opposite
    // of ==.
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
    }
    const clsVariant self = MakeTextVariant(t.a);
    EXPECT_TRUE(self == self);
    // The rows use types that have a comparison, so none of them may bring up the box that the
    // next test expects.
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST(Variant, TypesWithoutComparisonAreReportedAndUnequal) {
    auto& p = scriptedPrompter();
    clsVariant rect(CV_RECTANGLE);
    rect.Value.Rect = Rectangle(0, 0, 10, 10);
    for (std::int32_t type : {CV_RECTANGLE, 6, 8, 10, 14, -2}) {
        // Both sides get the same type, so the comparison passes the type check and reaches the
        // choice by type, where no case matches.
        clsVariant a(type), b(type);
        // Even two copies of one rectangle compare unequal, so for these types a false result says
        // nothing about the content.
        if (type == CV_RECTANGLE) a = b = rect;
        // The answer is scripted before the comparison, because the box comes up inside
        // operator==. The text has to match in full, including the line number in it.
        p.expect(ui::IDOK, "clsVaraint - unknown type for comparison\nIn file: COREVAR At line: 388");
        EXPECT_FALSE(a == b) << type;
    }
    // One box for each of the six types: a comparison reports once, not once per operand.
    EXPECT_EQ(p.boxes().size(), 6u);
}

// The result of ToString is a borrowed pointer. For a text it is the variant's own pointer, for a
// number it points to the shared buffer, so a caller who wants to keep a number must copy it
// before the next conversion.
TEST(Variant, ToStringWritesTheSharedBuffer) {
    const char* text = "as it is";
    struct Case { clsVariant v; const char* expected; };
    // The smallest long is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit
    // int, and the minus sign is applied only after the literal has its type. Twenty significant
    // digits show the binary value stored for 0.1, while 1.5 is exact and %g drops its trailing
    // zeros.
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
    // The temporary variant is gone at the end of this statement, but the pointer stays usable
    // because the digits are not stored in the variant. After the second call it reads 22 instead
    // of 1.
    const char* first = MakeLongVariant(1).ToString();
    const char* second = MakeLongVariant(22).ToString();
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "22");
}

// Conversion changes the variant in place and goes one way: short to long to double. A refused
// conversion returns false and leaves type and value as they were.
TEST(Variant, ToLongAndToDouble) {
    clsVariant s = MakeShortVariant(-7);
    EXPECT_TRUE(s.ToLong());
    EXPECT_EQ(s.GetType(), CV_LONG);
    EXPECT_EQ(s.AsLong(), -7);
    EXPECT_TRUE(s.ToDouble());
    EXPECT_EQ(s.GetType(), CV_DOUBLE);
    EXPECT_EQ(s.Value.Double, -7.0);
    EXPECT_TRUE(s.ToDouble());  // a double stays a double
    // Going back from double to long is refused even for -7.0, which would fit without loss.
    EXPECT_FALSE(s.ToLong());
    EXPECT_EQ(s.GetType(), CV_DOUBLE);

    clsVariant text = MakeTextVariant("12");
    EXPECT_FALSE(text.ToLong());
    EXPECT_FALSE(text.ToDouble());
    EXPECT_EQ(text.GetType(), CV_TEXT);
    clsVariant b = MakeBoolVariant(true);
    EXPECT_FALSE(b.ToLong());
    EXPECT_EQ(b.AsByte(), 1);
    // AsByte keeps the low eight bits: 0x1234 gives 0x34. Neither As call changes the variant,
    // unlike the To calls.
    EXPECT_EQ(MakeLongVariant(0x1234).AsByte(), 0x34);
    EXPECT_EQ(MakeShortVariant(300).AsLong(), 300);
}

// The outcome of an assignment depends on both sides: whether the target owns its text at that
// moment, and whether the source is a temporary that owns one.
TEST(Variant, TextOwnershipFollowsAssignmentRules) {
    char source[] = "original";
    // A copy shares the text and never owns it.
    clsVariant owner = MakeOwnedTextVariant(source);
    ASSERT_EQ(owner.OwnsText, 1);
    EXPECT_NE(owner.Value.Text, source);
    // Changing the source afterwards proves that the owned text is a separate copy. The changed
    // buffer is used again below, which is why "Xriginal" is expected there.
    source[0] = 'X';
    EXPECT_STREQ(owner.ToString(), "original");
    {
        clsVariant copy(owner);
        EXPECT_EQ(copy.Value.Text, owner.Value.Text);
        EXPECT_EQ(copy.OwnsText, 0);
    }
    EXPECT_STREQ(owner.Value.Text, "original");  // the copy freed nothing

    // An owning target copies a text it is given, and frees the one it had.
    clsVariant target = MakeOwnedTextVariant("old");
    // The temporary owns nothing here, so there is nothing to take over, and the target, which
    // owns its text, makes a copy and stays an owner.
    target = MakeTextVariant(source);
    EXPECT_EQ(target.OwnsText, 1);
    EXPECT_NE(target.Value.Text, source);
    EXPECT_STREQ(target.Value.Text, "Xriginal");
    // A non-owning target shares.
    clsVariant sharer(CV_EMPTY);
    // A shared text is valid only as long as its owner keeps it, so owner has to outlive this use
    // of sharer.
    sharer = owner;
    EXPECT_EQ(sharer.Value.Text, owner.Value.Text);
    EXPECT_EQ(sharer.OwnsText, 0);
    // From a temporary that owns its text the text is taken over, never left dangling.
    sharer = MakeOwnedTextVariant("moved");
    EXPECT_EQ(sharer.OwnsText, 1);
    EXPECT_STREQ(sharer.Value.Text, "moved");
    // Setting a number drops the owned text.
    target = MakeLongVariant(4);
    EXPECT_EQ(target.GetType(), CV_LONG);
    EXPECT_EQ(target.OwnsText, 0);
    EXPECT_EQ(target.AsLong(), 4);

    // Self-assignment and setting an owned text from itself keep the text.
    owner = owner;
    EXPECT_STREQ(owner.Value.Text, "original");
    // The argument is the very buffer that SetString replaces. Freeing it before copying would
    // read released memory.
    owner.SetString(owner.Value.Text);
    EXPECT_STREQ(owner.Value.Text, "original");
    owner.SetString(nullptr);
    EXPECT_EQ(owner.Value.Text, nullptr);
    // A null text is still a text: the type stays CV_TEXT and does not fall back to CV_EMPTY.
    EXPECT_EQ(owner.GetType(), CV_TEXT);

    // Assign copies every field: the caller settles who owns.
    clsVariant raw(CV_EMPTY);
    clsVariant keeper = MakeOwnedTextVariant("kept");
    raw.Assign(keeper);
    EXPECT_EQ(raw.OwnsText, 1);
    // After Assign both variants claim the same text. Clearing the flag on one side leaves a
    // single owner; without this line both destructors would free the same pointer.
    raw.OwnsText = 0;
    EXPECT_EQ(raw.Value.Text, keeper.Value.Text);
}

TEST(Variant, DuplicateAndFreeString) {
    const char* literal = "shared";
    clsVariant a = MakeTextVariant(literal);
    // The text was a literal, which must never be freed. Duplicating first gives the variant a
    // heap copy that FreeString may release; it then sets the pointer to null.
    a.DuplicateString();
    EXPECT_NE(a.Value.Text, literal);
    EXPECT_STREQ(a.Value.Text, "shared");
    a.FreeString();
    EXPECT_EQ(a.Value.Text, nullptr);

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
    // On a variant that holds no text both calls do nothing, so callers need not check the type
    // first.
    number.DuplicateString();
    number.FreeString();
    EXPECT_EQ(number.AsLong(), 3);
}

// The return value tells whether the type has an automation counterpart. VT_EMPTY alone does not:
// CV_EMPTY converts to it with true, and a refused type leaves it with false.
TEST(Variant, ToVARIANT) {
    VARIANT v;
    ASSERT_TRUE(MakeTextVariant("Zürich").ToVARIANT(&v));
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(platform::com::bstr_view(v.bstrVal), u"Zürich");
    // The converted string is a BSTR that belongs to the caller. It has to be cleared before v is
    // used again, or the next conversion would overwrite the last pointer to it. The numbers below
    // hold no memory and need no clearing.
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
    ASSERT_TRUE(clsVariant(CV_EMPTY).ToVARIANT(&v));
    EXPECT_EQ(v.vt, VT_EMPTY);
    for (const clsVariant& refused : {clsVariant(CV_NONE), MakeBoolVariant(true), PointVariant(1, 1),
                                      clsVariant(CV_RECTANGLE), WordVariant(CV_WORD, 1), clsVariant(40)}) {
        // Preset to another type so that the check below proves a refusal resets vt, rather than
        // finding what the previous round left.
        v.vt = VT_I4;
        EXPECT_FALSE(refused.ToVARIANT(&v)) << refused.GetType();
        EXPECT_EQ(v.vt, VT_EMPTY);
    }
}

TEST(Variant, FromAutomationVariantKeepsTexts) {
    struct Case { Variant in; std::int32_t type; std::int32_t number; };
    // The number column is read through AsLong for every row, so it also shows that the rows of
    // type CV_NONE and CV_EMPTY read as 0. A date is not turned into a double although it is
    // stored as one: 2.5 ends as CV_NONE.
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
    // Built by hand because automation's own true is -1. The result has to be 1 for 5 as well,
    // since bytes compare by value and two true values must be equal.
    VARIANT odd;
    VariantInit(&odd);
    odd.vt = VT_BOOL;
    odd.boolVal = 5;  // any non-zero boolean is true
    EXPECT_EQ(VariantToClsVariant(odd).AsByte(), 1);
    const clsVariant d = VariantToClsVariant(Variant(0.75));
    EXPECT_EQ(d.GetType(), CV_DOUBLE);
    EXPECT_EQ(d.Value.Double, 0.75);

    // A text keeps its content (as UTF-8, owned by the variant) and shows no box.
    const clsVariant t = VariantToClsVariant(Variant(std::u16string_view(u"Straße 1")));
    EXPECT_EQ(t.GetType(), CV_TEXT);
    EXPECT_EQ(t.OwnsText, 1);
    EXPECT_STREQ(t.Value.Text, "Straße 1");
    const clsVariant empty = VariantToClsVariant(Variant(std::u16string_view()));
    EXPECT_EQ(empty.GetType(), CV_TEXT);
    EXPECT_STREQ(empty.ToString(), "");
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

// ---- Named values ----

TEST(NamedValue, NameCopyDuplicateAndFree) {
    const char* literal = "Layer";
    clsNamedValue shared(literal, MakeLongVariant(1));
    clsNamedValue owning("Owner", MakeLongVariant(2));
    owning.Duplicate(NAMEDVALUE_NAME);
    // Duplicate does not set the flag. Left at 0, the destructor would not free the copied name.
    owning.OwnsName = 1;  // the record now owns its copy

    clsNamedValue a(nullptr, MakeLongVariant(1));
    // CopyName follows the source: a name the source does not own is shared by pointer, one that
    // it owns is copied, and the target then owns the copy.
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
    // The flags combine as bits, so one call handles name and text together.
    b.Duplicate(NAMEDVALUE_NAME | NAMEDVALUE_TEXT);
    EXPECT_NE(b.GetName(), literal);
    EXPECT_STREQ(b.GetName(), "Layer");
    EXPECT_EQ(b.OwnsName, 0);  // left to the caller
    // Needed because OwnsName is 0: the copy of the name would not be freed by the record. Free
    // also sets the pointers to null, so nothing is left pointing to released memory.
    b.Free(NAMEDVALUE_NAME | NAMEDVALUE_TEXT);
    EXPECT_EQ(b.GetName(), nullptr);
    EXPECT_EQ(b.Value.Text, nullptr);

    // Names compare by content without regard to case; values as variants do.
    char other[] = "LAYER";
    EXPECT_TRUE(shared == clsNamedValue(other, MakeLongVariant(1)));
    EXPECT_TRUE(shared != clsNamedValue(other, MakeLongVariant(2)));
    // "Lay" is the beginning of "Layer", which rules out a comparison that stops at the shorter
    // name.
    EXPECT_TRUE(shared != clsNamedValue("Lay", MakeLongVariant(1)));
    EXPECT_TRUE(shared != clsNamedValue(nullptr, MakeLongVariant(1)));

    // Assignment copies an owned name and takes over one from a temporary.
    clsNamedValue c;
    c = owning;
    EXPECT_EQ(c.OwnsName, 1);
    EXPECT_NE(c.GetName(), owning.GetName());
    clsNamedValue tmp("T", MakeLongVariant(0));
    tmp.Duplicate(NAMEDVALUE_NAME);
    tmp.OwnsName = 1;
    const char* tmpName = tmp.GetName();
    c = std::move(tmp);
    EXPECT_EQ(c.GetName(), tmpName);
    // The moved-from record may keep its pointer but no longer owns it, so the name is freed once,
    // by c.
    EXPECT_EQ(tmp.OwnsName, 0);
}

// Unlike clsNamedValue, this type copies its name on construction and on copying without being
// asked. It can be passed where a named value is expected, and the array then makes copies of its
// own.
TEST(NamedVariant, OwnsACopyOfItsNameAndGoesIntoArraysAsANamedValue) {
    char name[] = "Width";
    clsNamedVariant v(name, MakeDoubleVariant(2.5));
    name[0] = 'X';  // the caller's text may change or go
    EXPECT_STREQ(v.GetName(), "Width");
    EXPECT_EQ(v.OwnsName, 1);
    EXPECT_EQ(v.GetType(), CV_DOUBLE);
    EXPECT_EQ(v.Value.Double, 2.5);

    // Copies own copies of their own; a moved-from record gives its name up.
    clsNamedVariant copy(v);
    EXPECT_NE(copy.GetName(), v.GetName());
    clsNamedVariant assigned;
    assigned = v;
    EXPECT_NE(assigned.GetName(), v.GetName());
    EXPECT_STREQ(assigned.GetName(), "Width");
    const char* own = copy.GetName();
    clsNamedVariant moved(std::move(copy));
    EXPECT_EQ(moved.GetName(), own);
    EXPECT_EQ(copy.OwnsName, 0);

    // SetName: mode 1 copies, any other mode keeps the pointer; the old owned name goes.
    static const char* const kept = "Kept";
    struct Case { const char* text; std::int32_t mode; bool copied; };
    // The columns are the text, the mode and whether a copy is expected. A null name has nothing
    // to copy, so mode 1 gives no ownership there.
    const Case cases[] = {{kept, 1, true}, {kept, 0, false}, {kept, 2, false}, {nullptr, 1, false}, {kept, -1, false}};
    for (const auto& c : cases) {
        v.SetName(c.text, c.mode);
        EXPECT_EQ(v.OwnsName, c.copied ? 1 : 0) << c.mode;
        // The pointers must be the same unless a copy was made. In the null row both sides are
        // null.
        EXPECT_EQ(v.GetName() == c.text, !c.copied || !c.text) << c.mode;
        if (c.text) {
            EXPECT_STREQ(v.GetName(), "Kept") << c.mode;
        }
    }
    // Its own name, renamed to itself in either mode, stays valid.
    v.SetName("Self", 1);
    v.SetName(v.GetName(), 1);
    EXPECT_STREQ(v.GetName(), "Self");
    // Mode 0 normally gives up ownership and frees the old name. Here old and new are the same
    // pointer, so freeing would leave the record with a dead name, and clearing the flag would
    // leak it; ownership therefore stays.
    v.SetName(v.GetName(), 0);
    EXPECT_STREQ(v.GetName(), "Self");
    EXPECT_EQ(v.OwnsName, 1);

    clsNamedValueArray array;
    ASSERT_TRUE(array.SetValue(moved));
    EXPECT_NE(array.ElementAt(0).GetName(), moved.GetName());
    EXPECT_EQ(array.Find("WIDTH", CV_DOUBLE)->Value.Double, 2.5);

    // Inserted copies own copies of their own (a double free fails this under the sanitizers),
    // also when the record comes from the array itself.
    clsNamedVariant text("Label", MakeOwnedTextVariant("north"));  // takes the temporary's text
    EXPECT_EQ(text.OwnsText, 1);
    ASSERT_TRUE(array.InsertAt(0, text));
    // The array holds Label and Width here, so index 2 equals the count and the insertion appends.
    // The argument refers into the array being changed, so its content must survive the growth and
    // any shifting of records.
    ASSERT_TRUE(array.InsertAt(2, array.ElementAt(0)));
    // Goes between the first two records and gives Label, Self, Width, Label. With four records,
    // index 5 lies past the append position and is refused.
    ASSERT_TRUE(array.InsertAt(1, &v));
    EXPECT_FALSE(array.InsertAt(5, text));
    EXPECT_FALSE(array.InsertAt(-1, text));
    EXPECT_EQ(array.GetCount(), 4);
    const char* expected[] = {"Label", "Self", "Width", "Label"};
    for (std::int32_t i = 0; i < 4; ++i) EXPECT_STREQ(array.ElementAt(i).GetName(), expected[i]) << i;
    EXPECT_NE(array.ElementAt(0).Value.Text, text.Value.Text);
    EXPECT_NE(array.ElementAt(3).Value.Text, array.ElementAt(0).Value.Text);
    EXPECT_STREQ(array.ElementAt(3).Value.Text, "north");
}

TEST(NamedValue, StoresThroughTheBlockArrayCopyWhatTheRecordOwns) {
    // Through the base, records that own their name and text are copied, the replaced one
    // freed; the callers' records go first, so a shared pointer shows under the sanitizers.
    clsNamedValueArray array;
    // The base interface takes plain record pointers. Storing through it must still copy owned
    // strings, because a copy of the bytes alone would leave two records with one name.
    clsBlockArray& base = array;
    {
        clsNamedVariant a("Alpha", MakeOwnedTextVariant("one"));
        clsNamedVariant b("Beta", MakeOwnedTextVariant("two"));
        clsNamedVariant c("Gamma", MakeOwnedTextVariant("three"));
        ASSERT_TRUE(base.Add(&a));
        ASSERT_TRUE(base.SetAtGrow(3, &b));  // two empty records fill the gap
        ASSERT_TRUE(base.SetAt(0, &c));
        // Index 1 was one of the two empty gap records, so index 2 is the one that stays empty.
        // Source and target lie in the same array and must end up with separate strings.
        ASSERT_TRUE(base.SetAt(1, array.ElementPtr(3)));  // a record of the array itself
        // SetAt does not grow: with four records index 4 is refused, while SetAtGrow refuses only
        // a negative index here.
        EXPECT_FALSE(base.SetAt(4, &a));
        EXPECT_FALSE(base.SetAtGrow(-1, &a));
    }
    ASSERT_EQ(array.GetCount(), 4);
    const char* names[] = {"Gamma", "Beta", nullptr, "Beta"};
    const char* texts[] = {"three", "two", nullptr, "two"};
    for (std::int32_t i = 0; i < 4; ++i) {
        const clsNamedValue& r = array.ElementAt(i);
        if (!names[i]) {
            EXPECT_EQ(r.GetName(), nullptr) << i;
            continue;
        }
        EXPECT_STREQ(r.GetName(), names[i]) << i;
        EXPECT_STREQ(r.Value.Text, texts[i]) << i;
    }
    EXPECT_NE(array.ElementAt(1).Value.Text, array.ElementAt(3).Value.Text);
}

// Find on the array returns this record for a miss, so its result can be read without a null
// check. The type CV_NONE tells it from a real entry.
TEST(NamedValue, NullNamedValueIsTheConstantErrorRecord) {
    EXPECT_EQ(NullNamedValue.GetType(), CV_NONE);
    EXPECT_STREQ(NullNamedValue.GetName(), "ERROR");
    EXPECT_EQ(NullNamedValue.OwnsName, 0);
}

TEST(NamedValueArray, FindLooksAtTheFirstRecordOfTheName) {
    clsNamedValueArray array;
    // SetValue appends and does not replace: Width and WIDTH are the same name to Find, yet both
    // stay and the count is 3.
    ASSERT_TRUE(array.SetValue(clsNamedValue("Width", MakeLongVariant(3))));
    ASSERT_TRUE(array.SetValue(clsNamedValue("Style", MakeTextVariant("dash"))));
    ASSERT_TRUE(array.SetValue(clsNamedValue("WIDTH", MakeDoubleVariant(2.5))));
    ASSERT_EQ(array.GetCount(), 3);

    struct Case { const char* name; std::int32_t type; const char* foundName; std::int32_t foundType; };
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
        // The search stops at the first record with the name and only then compares the type, so
        // asking for WIDTH as a double misses although the third record would fit. CV_ANY accepts
        // whatever type is found.
        const clsNamedValue* r = array.Find(c.name, c.type);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->GetName(), c.foundName) << (c.name ? c.name : "null") << " " << c.type;
        EXPECT_EQ(r->GetType(), c.foundType);
    }
    // Compares addresses: a miss is this one object, not a copy of it, so callers may test for it
    // by pointer.
    EXPECT_EQ(array.Find("nothing", CV_ANY), &NullNamedValue);

    EXPECT_TRUE(array.Remove("WIDTH"));  // the first one
    // With the first Width gone, the double that it hid is found.
    EXPECT_EQ(array.Find("Width", CV_ANY)->GetType(), CV_DOUBLE);
    EXPECT_FALSE(array.Remove("Colour"));
    EXPECT_EQ(array.GetCount(), 2);
}

TEST(NamedValueArray, ElementAtThrowsABadIndexExceptionByPointer) {
    clsNamedValueArray array;
    array.SetValue(clsNamedValue("A", MakeLongVariant(1)));
    EXPECT_EQ(array.ElementAt(0).AsLong(), 1);
    array.ElementAt(0) = clsNamedValue("A", MakeLongVariant(9));
    EXPECT_EQ(array.ElementAt(0).AsLong(), 9);
    // Covers both sides of the valid range for one record: below zero, equal to the count, and far
    // past it.
    for (std::int32_t bad : {-1, 1, 100}) {
        bool caught = false;
        try {
            array.ElementAt(bad);
        } catch (clsBadIndexException* e) {
            caught = true;
            // The exception arrives by pointer, so the handler has to dispose of it. Delete is
            // called through CException, as a handler for the base type would do it.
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
        clsNamedValue record("Owned", clsVariant(CV_EMPTY));
        record.Duplicate(NAMEDVALUE_NAME);
        record.OwnsName = 1;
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
    EXPECT_EQ(array.GetCount(), 1001);
    EXPECT_STREQ(array.ElementAt(1000).GetName(), "Owned");

    // Shrinking frees the dropped records' own copies; growing appends empty records.
    ASSERT_TRUE(array.SetSize(1));
    ASSERT_TRUE(array.SetSize(3));
    EXPECT_EQ(array.ElementAt(2).GetType(), CV_EMPTY);
    EXPECT_EQ(array.ElementAt(2).GetName(), nullptr);
    EXPECT_EQ(array.Find("Owned", CV_TEXT)->Value.Text, array.ElementAt(0).Value.Text);
    EXPECT_FALSE(array.SetSize(-1));

    // Duplicated strings are the caller's to free again.
    array.SetValue(clsNamedValue("Shared", MakeTextVariant("literal")));
    // Works on all records at once. Record 0 already owned its text, which is replaced by the new
    // copy; record 3 pointed to a literal and now has a heap copy that the explicit Free below
    // releases.
    array.DuplicateAll(NAMEDVALUE_TEXT);
    EXPECT_STREQ(array.ElementAt(3).Value.Text, "literal");
    array.ElementAt(3).Free(NAMEDVALUE_TEXT);
    array.ElementAt(0).Free(NAMEDVALUE_TEXT);  // frees the owned copy made by DuplicateAll
    EXPECT_EQ(array.ElementAt(0).Value.Text, nullptr);

    // A removed record's owned name is the caller's.
    clsNamedValueArray other;
    clsNamedValue mine("Mine", MakeLongVariant(1));
    mine.Duplicate(NAMEDVALUE_NAME);
    mine.OwnsName = 1;
    other.SetValue(mine);
    // The move takes over the ownership of the name, while the record in the array can still be
    // found by it. Remove then has no owned name to free, and taken stays readable.
    clsNamedValue taken = std::move(other.ElementAt(0));
    EXPECT_TRUE(other.Remove("mine"));
    EXPECT_STREQ(taken.GetName(), "Mine");
}

// These functions get a bare pointer without a length, so the array must end with a record whose
// name is null. An empty name does not end it: four records count, and Hidden behind the end is
// never seen.
TEST(NamedValues, PlainArraysEndAtTheFirstRecordWithoutName) {
    const clsNamedValue options[] = {
        {"A", MakeLongVariant(1)},
        {"", MakeTextVariant("x")},
        {"Scale", MakeDoubleVariant(0.5)},
        {"Name", MakeTextVariant("roads")},
        {},
        {"Hidden", MakeLongVariant(4)},
    };
    EXPECT_EQ(CountNamedValues(options), 4);
    EXPECT_EQ(CountNamedValues(nullptr), 0);
    EXPECT_EQ(FindNamedValue(options, "scale", CV_DOUBLE), &options[2]);
    // A miss here is a null pointer, unlike Find on the array, which returns NullNamedValue.
    // Callers have to check before they read the result.
    EXPECT_EQ(FindNamedValue(options, "scale", CV_LONG), nullptr);
    EXPECT_EQ(FindNamedValue(options, "hidden", CV_LONG), nullptr);
    EXPECT_EQ(FindNamedValue(nullptr, "A", CV_LONG), nullptr);

    struct Case { int separator; std::int32_t max; std::string expected; };
    // A separator of -1 stands for the character 1, and a record with an empty name is written as
    // its bare value. The maximum counts records, not characters: 2 stops after x, and 100 still
    // stops at the end record.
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
    EXPECT_EQ(seen, (std::vector<std::string>{"A=1", "SCALE=0.5", "NAME=roads"}));
}
