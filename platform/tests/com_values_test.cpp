/*
 * Checks the value types that cross COM calls: length-prefixed strings, tagged variants, arrays
 * with chosen lower bounds, and dates counted in days from 30 December 1899. Most tests walk a
 * table of inputs and expected results, with small helpers building, comparing and printing
 * variants. Ownership runs through all of it: copies of strings, objects and arrays must be
 * independent, moves and adoptions must not add references, and by-reference values own nothing.
 * Objects with visible reference counts show whether each holder gave back exactly what it took.
 * The date tests depend on the process time zone, so their fixture pins it and restores it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/oledate.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"
#include "platform/testing/com_testing.h"

using namespace platform::com;

namespace {

// A BSTR points at its first character, with the length in bytes stored in the four bytes before
// it. The value must not be null, as this reads in front of it; memcpy avoids reading an integer
// through a character pointer.
std::uint32_t prefix_of(BSTR b) {
    std::uint32_t n;
    std::memcpy(&n, reinterpret_cast<const char*>(b) - 4, 4);
    return n;
}

// An object that counts its references; starts with one, held by the test.
struct Counted : fakes::StackDispatch {};

// Builds the text for failure messages. A type without a case shows only its number, so objects,
// arrays and references are never followed.
std::string show(const VARIANT& v) {
    std::string s = "vt=" + std::to_string(v.vt) + " ";
    switch (v.vt) {
    case VT_I2: return s + std::to_string(v.iVal);
    case VT_I4: return s + std::to_string(v.lVal);
    case VT_UI1: return s + std::to_string(v.bVal);
    case VT_R4: return s + std::to_string(v.fltVal);
    case VT_R8: return s + std::to_string(v.dblVal);
    case VT_DATE: return s + std::to_string(v.date);
    case VT_CY: return s + std::to_string(v.cyVal.int64);
    case VT_BOOL: return s + std::to_string(v.boolVal);
    case VT_ERROR: return s + std::to_string(v.scode);
    case VT_BSTR: return s + "\"" + bstr_to_utf8(v.bstrVal) + "\"";
    default: return s;
    }
}

// Types must match first, so an I2 of 2 is not the same as an I4 of 2. Numbers are compared
// exactly and strings by content, which makes a null and an empty BSTR equal. Types not listed
// count as different even from themselves.
bool same(const VARIANT& a, const VARIANT& b) {
    if (a.vt != b.vt) return false;
    switch (a.vt) {
    case VT_EMPTY: case VT_NULL: return true;
    case VT_I2: return a.iVal == b.iVal;
    case VT_I4: return a.lVal == b.lVal;
    case VT_UI1: return a.bVal == b.bVal;
    case VT_R4: return a.fltVal == b.fltVal;
    case VT_R8: return a.dblVal == b.dblVal;
    case VT_DATE: return a.date == b.date;
    case VT_CY: return a.cyVal.int64 == b.cyVal.int64;
    case VT_BOOL: return a.boolVal == b.boolVal;
    case VT_ERROR: return a.scode == b.scode;
    case VT_BSTR: return bstr_view(a.bstrVal) == bstr_view(b.bstrVal);
    default: return false;
    }
}

Variant text(const char* utf8) { return Variant::from_utf8(utf8); }
Variant i4(std::int32_t v) { return Variant(v); }
Variant i2(std::int16_t v) { return Variant(v); }
Variant r8(double v) { return Variant(v); }
Variant boolean(bool v) { return Variant(v); }
// Sets the tag and the member that goes with it by hand; the tag alone decides which member others
// read.
Variant ui1(std::uint8_t v) {
    Variant x;
    x.vt = VT_UI1;
    x.bVal = v;
    return x;
}
Variant r4(float v) {
    Variant x;
    x.vt = VT_R4;
    x.fltVal = v;
    return x;
}
// Currency is a whole number of ten-thousandths, so 1.5 is passed as 15000.
Variant cy(std::int64_t tenThousandths) {
    Variant x;
    x.vt = VT_CY;
    x.cyVal.int64 = tenThousandths;
    return x;
}

}  // namespace

// ---- BSTR ----

TEST(Bstr, Utf8RoundTripsKeepEveryCharacter) {
    // units counts UTF-16 code units, not characters or bytes: U+1D11E is four bytes of UTF-8 but
    // two units, giving a stored length of 4 bytes.
    struct Case { std::string utf8; std::size_t units; };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {std::string("a\0b", 3), 3},               // embedded NUL
        {"\xC3\xA9t\xC3\xA9", 3},                   // é t é
        {"\xE2\x82\xAC 5", 3},                      // € 5
        {"\xF0\x9D\x84\x9E", 2},                    // U+1D11E: one surrogate pair
        {"x\xF4\x8F\xBF\xBFy", 4},                  // U+10FFFF, the last code point
    };
    for (const auto& c : cases) {
        BStr b = BStr::from_utf8(c.utf8);
        // Holds for the empty text too: it becomes an allocated string of length 0, not a null.
        ASSERT_FALSE(b.is_null());
        EXPECT_EQ(b.length(), c.units) << c.utf8;
        EXPECT_EQ(b.byte_length(), c.units * 2) << c.utf8;
        EXPECT_EQ(prefix_of(b.get()), c.units * 2) << c.utf8;
        // The terminator sits just past the counted units and is not part of the stored length.
        EXPECT_EQ(b.get()[c.units], 0) << "terminated";
        EXPECT_EQ(b.utf8(), c.utf8);
        // Gives the size that the conversion will produce, without converting.
        EXPECT_EQ(utf8_length(b.view()), c.utf8.size());
    }
    EXPECT_EQ(BStr::from_utf8("\xF0\x9D\x84\x9E").view(), std::u16string_view(u"\xD834\xDD1E"));
}

TEST(Bstr, Windows1252RoundTripsEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    BStr b = BStr::adopt(bstr_from_1252(all));
    ASSERT_EQ(b.length(), 256u);
    EXPECT_EQ(b.view()[0x80], u'\u20AC');  // the euro sign
    EXPECT_EQ(b.view()[0xE9], u'\u00E9');  // e acute
    EXPECT_EQ(b.view()[0x81], u'\u0081');  // a free code stands for itself
    EXPECT_EQ(bstr_to_1252(b.get()), all);
    // Characters the code page lacks read as "?"; null reads as empty.
    EXPECT_EQ(bstr_to_1252(BStr(u"a\u4E2D\U0001D11Eb").get()), "a???b");
    EXPECT_EQ(bstr_to_1252(nullptr), "");
}

TEST(Bstr, NullReadsAsEmpty) {
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    EXPECT_EQ(bstr_to_utf8(nullptr), "");
    EXPECT_TRUE(bstr_view(nullptr).empty());
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
    // none holds a null and empty an allocated string of length 0. They compare equal and both
    // count as empty, so only is_null tells them apart; copying the null one gives null again.
    BStr none, empty = BStr::from_utf8("");
    EXPECT_TRUE(none.is_null());
    EXPECT_FALSE(empty.is_null());
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(none, empty);
    EXPECT_EQ(none.copy(), nullptr);
}

TEST(Bstr, AllocationFormsAndReallocation) {
    // The length is given, so the NUL in the middle is kept as an ordinary character.
    BSTR s = SysAllocStringLen(u"ab\0cd", 5);
    EXPECT_EQ(SysStringLen(s), 5u);
    EXPECT_EQ(bstr_view(s), std::u16string_view(u"ab\0cd", 5));
    // A null source reserves the units and fills them with zeros.
    BSTR zeroed = SysAllocStringLen(nullptr, 3);
    EXPECT_EQ(bstr_view(zeroed), std::u16string_view(u"\0\0\0", 3));
    SysFreeString(zeroed);

    // Bytes carried unchanged, odd length included.
    BSTR bytes = SysAllocStringByteLen("\xFF\x01z", 3);
    // The stored length is in bytes and may be odd; the length in characters rounds down, 3 / 2 =
    // 1.
    EXPECT_EQ(SysStringByteLen(bytes), 3u);
    EXPECT_EQ(SysStringLen(bytes), 1u);
    // Two zero bytes follow the three data bytes, so the terminator is a whole unit even after an
    // odd length.
    EXPECT_EQ(std::memcmp(bytes, "\xFF\x01z\0\0", 5), 0);
    BStr held = BStr::adopt(bytes);
    BStr copied = held;
    EXPECT_NE(copied.get(), held.get());
    // Copying has to go by bytes; going by characters would keep 2 of the 3.
    EXPECT_EQ(copied.byte_length(), 3u);
    EXPECT_EQ(std::memcmp(copied.get(), "\xFF\x01z", 3), 0);

    // Reallocating from a part of itself, growing and shrinking.
    ASSERT_EQ(SysReAllocString(&s, s + 3), 1);
    // The source pointed at the c inside the old string, so its text has to be copied before the
    // old block is freed.
    EXPECT_EQ(bstr_view(s), u"cd");
    // With a null source the old characters stay and the added units are zero: cd grows from 2
    // units to 4.
    ASSERT_EQ(SysReAllocStringLen(&s, nullptr, 4), 1);
    EXPECT_EQ(bstr_view(s), std::u16string_view(u"cd\0\0", 4));
    // Here a null source means empty text, and the result is an allocated string, not a null.
    ASSERT_EQ(SysReAllocString(&s, nullptr), 1);
    EXPECT_EQ(SysStringLen(s), 0u);
    EXPECT_NE(s, nullptr);
    SysFreeString(s);
    // Without a place to store the new string the call reports 0.
    EXPECT_EQ(SysReAllocString(nullptr, u"x"), 0);
}

TEST(Bstr, OwnerHandsOverAndFreesOnce) {
    BStr a(u"alpha");
    BStr b = std::move(a);
    EXPECT_TRUE(a.is_null());
    EXPECT_EQ(b.utf8(), "alpha");
    // copy hands out a separate string that the receiver must free; adopt takes on that duty
    // without copying again.
    BSTR out = b.copy();
    BStr c = BStr::adopt(out);
    EXPECT_EQ(c, b);
    *c.receive() = SysAllocString(u"beta");  // the old string is freed first
    EXPECT_EQ(c.utf8(), "beta");
    // After detach the string belongs to the test, which frees it below.
    BSTR raw = c.detach();
    EXPECT_TRUE(c.is_null());
    SysFreeString(raw);
    // Assigning from a null owner makes b null as well, and its text is freed.
    b = c;
    EXPECT_TRUE(b.is_null());
}

// The number of replacements matters. A sequence that was valid as far as it went gives one for
// all its bytes, so E2 82 before A gives one and the A survives. A byte that cannot continue what
// came before starts afresh: 80 may not follow E0, so E0 80 AF gives three.
TEST(Bstr, IllFormedUtf8BecomesReplacementCharacters) {
    const std::u16string R(1, REPLACEMENT_CHARACTER);
    struct Case { std::string utf8; std::u16string utf16; };
    const Case cases[] = {
        {"\xC3", R},                              // truncated
        {"\xC3" "A", R + u"A"},                   // a lead byte before ASCII
        {"\x80", R},                              // lone continuation
        {"\xFF\xFE", R + R},                      // never valid
        {"\xC0\xAF", R + R},                      // overlong '/'
        {"\xE0\x80\xAF", R + R + R},              // overlong, three bytes
        {"\xED\xA0\x80", R + R + R},              // an encoded surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},      // above U+10FFFF
        {"\xE2\x82" "A", R + u"A"},               // cut three-byte sequence
        {"\xF0\x9D\x84", R},                      // cut four-byte sequence
        {"a\xF0\x9D\x84\x9E" "\xF0", u"a\xD834\xDD1E" + R},
    };
    for (const auto& c : cases) EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16) << c.utf8;
}

TEST(Bstr, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case { std::u16string utf16; std::string utf8; };
    // A high surrogate pairs only with a low one directly after it. In the last row the first D834
    // is followed by another high one and is replaced, while the second pairs with DD1E.
    const Case cases[] = {
        {u"\xD834" u"A", R + "A"},           // high then not low
        {u"A\xDD1E", "A" + R},               // low alone
        {u"\xD834", R},                      // high at the end
        {u"\xDD1E\xD834", R + R},            // reversed pair
        {u"\xD834\xD834\xDD1E", R + "\xF0\x9D\x84\x9E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_from_utf16(c.utf16), c.utf8);
        // The measured length must count three bytes for each replaced surrogate, or a buffer
        // sized by it would not fit the text.
        EXPECT_EQ(utf8_length(c.utf16), c.utf8.size());
    }
}

TEST(Bstr, BoundedUtf8NeverSplitsACharacter) {
    const std::u16string_view text = u"a\x20AC\xD834\xDD1E";  // a, € (3 bytes), U+1D11E (4 bytes)
    struct Case { std::size_t capacity; std::size_t written; };
    // Writing stops before the first character that does not fit whole. The characters end at
    // bytes 1, 4 and 8, so a capacity of 3 gives 1 and a capacity of 7 gives 4.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 4}, {7, 4}, {8, 8}, {20, 8}};
    for (const auto& c : cases) {
        char buf[32];
        // Filled with a marker so that any byte written past the result shows, a terminator
        // included.
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(utf8_from_utf16_into(text, buf, c.capacity), c.written) << c.capacity;
        EXPECT_EQ(std::string(buf, c.written), utf8_from_utf16(text).substr(0, c.written));
        EXPECT_EQ(buf[c.written], '#') << "nothing written past the characters";
    }
}

// ---- VARIANT ----

TEST(Variant, ChangeTypeMatrix) {
    // NaN compares false with any bound, so a range check that only looks for values outside the
    // limits would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For failures want is left empty and not read. flags matters for booleans turned into text,
    // where VARIANT_ALPHABOOL gives True in place of -1.
    struct Case { Variant from; VARTYPE to; HRESULT hr; Variant want; USHORT flags = 0; };
    // Rounding comes before the range check. 2147483647.5 lies between an odd and an even number,
    // goes to the even 2147483648 and overflows, while -2147483648.5 goes to the even -2147483648
    // and fits. Currency is scaled first: 25000 is 2.5 and gives 2, -15001 is -1.5001 and gives
    // -2. A true boolean becomes 255 as VT_UI1, although an I4 of -1 overflows there. For dates
    // before the epoch the fraction counts forward: -1.25 is 29 December at 6:00.
    const Case cases[] = {
        // Fractions to integers round half to even.
        {r8(0.5), VT_I4, S_OK, i4(0)},
        {r8(1.5), VT_I4, S_OK, i4(2)},
        {r8(2.5), VT_I4, S_OK, i4(2)},
        {r8(3.5), VT_I4, S_OK, i4(4)},
        {r8(-2.5), VT_I4, S_OK, i4(-2)},
        {r8(-3.5), VT_I2, S_OK, i2(-4)},
        {r8(2.4999999), VT_I4, S_OK, i4(2)},
        {r8(2.5000001), VT_I4, S_OK, i4(3)},
        {Variant::from_date(36527.5), VT_I4, S_OK, i4(36528)},
        {cy(25000), VT_I4, S_OK, i4(2)},
        {cy(35000), VT_I4, S_OK, i4(4)},
        {cy(-15001), VT_I2, S_OK, i2(-2)},
        // Out of range.
        {r8(2147483647.4), VT_I4, S_OK, i4(2147483647)},
        {r8(2147483647.5), VT_I4, DISP_E_OVERFLOW, {}},
        {r8(-2147483648.5), VT_I4, S_OK, i4(std::numeric_limits<std::int32_t>::min())},
        {r8(-2147483649.0), VT_I4, DISP_E_OVERFLOW, {}},
        {r8(32767.5), VT_I2, DISP_E_OVERFLOW, {}},
        {r8(-32768.5), VT_I2, S_OK, i2(-32768)},
        {r8(1e300), VT_I2, DISP_E_OVERFLOW, {}},
        {r8(nan), VT_I4, DISP_E_OVERFLOW, {}},
        {i4(40000), VT_I2, DISP_E_OVERFLOW, {}},
        {i4(-1), VT_UI1, DISP_E_OVERFLOW, {}},
        {i4(255), VT_UI1, S_OK, ui1(255)},
        {r8(1e39), VT_R4, DISP_E_OVERFLOW, {}},
        {r8(3e6), VT_DATE, DISP_E_OVERFLOW, {}},
        // Text in the English format.
        {text("1.5"), VT_I4, S_OK, i4(2)},
        {text("2.5"), VT_I4, S_OK, i4(2)},
        {text("1.5"), VT_R8, S_OK, r8(1.5)},
        {text(" -7 "), VT_I2, S_OK, i2(-7)},
        {text("+3"), VT_I4, S_OK, i4(3)},
        {text(".5"), VT_R8, S_OK, r8(0.5)},
        {text("1e3"), VT_I4, S_OK, i4(1000)},
        {text("1E-400"), VT_R8, S_OK, r8(0)},
        {text("1e400"), VT_R8, DISP_E_OVERFLOW, {}},
        {text("99999999999"), VT_I4, DISP_E_OVERFLOW, {}},
        {text("abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {text(""), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {text("1.5x"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {text("1,5"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {text("0x10"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {text("nan"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {text("inf"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {text("1e"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        // NULL holds no value; EMPTY reads as zero.
        {Variant::null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Variant::null(), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {Variant::null(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {Variant::null(), VT_NULL, S_OK, Variant::null()},
        {Variant(), VT_NULL, S_OK, Variant::null()},
        {Variant(), VT_I4, S_OK, i4(0)},
        {Variant(), VT_BSTR, S_OK, text("")},
        {Variant(), VT_BOOL, S_OK, boolean(false)},
        {i4(9), VT_EMPTY, S_OK, Variant()},
        // Booleans are -1 and 0.
        {boolean(true), VT_I4, S_OK, i4(-1)},
        {boolean(true), VT_I2, S_OK, i2(-1)},
        {boolean(false), VT_I4, S_OK, i4(0)},
        {boolean(true), VT_R8, S_OK, r8(-1)},
        {boolean(true), VT_UI1, S_OK, ui1(255)},
        {boolean(true), VT_BSTR, S_OK, text("-1")},
        {boolean(true), VT_BSTR, S_OK, text("True"), VARIANT_ALPHABOOL},
        {boolean(false), VT_BSTR, S_OK, text("False"), VARIANT_ALPHABOOL},
        {i4(5), VT_BOOL, S_OK, boolean(true)},
        {r8(0.0), VT_BOOL, S_OK, boolean(false)},
        {text("True"), VT_BOOL, S_OK, boolean(true)},
        {text(" false "), VT_BOOL, S_OK, boolean(false)},
        {text("2"), VT_BOOL, S_OK, boolean(true)},
        {text("0"), VT_BOOL, S_OK, boolean(false)},
        {text("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        // Numbers to text.
        {i4(-42), VT_BSTR, S_OK, text("-42")},
        {r8(1.5), VT_BSTR, S_OK, text("1.5")},
        {r8(0.1), VT_BSTR, S_OK, text("0.1")},
        {r8(1.0 / 3), VT_BSTR, S_OK, text("0.333333333333333")},
        {r8(1e20), VT_BSTR, S_OK, text("1E+20")},
        {r8(-0.0), VT_BSTR, S_OK, text("0")},
        {r4(0.1f), VT_BSTR, S_OK, text("0.1")},
        {cy(12345), VT_BSTR, S_OK, text("1.2345")},
        {cy(-15000), VT_BSTR, S_OK, text("-1.5")},
        {r8(1.23456), VT_CY, S_OK, cy(12346)},
        // Dates.
        {Variant::from_date(36526.5), VT_BSTR, S_OK, text("1/1/2000 12:00:00 PM")},
        {Variant::from_date(36526), VT_BSTR, S_OK, text("1/1/2000")},
        {Variant::from_date(0), VT_BSTR, S_OK, text("12:00:00 AM")},
        {Variant::from_date(-1.25), VT_BSTR, S_OK, text("12/29/1899 6:00:00 AM")},
        {text("1/1/2000 12:00:00 PM"), VT_DATE, S_OK, Variant::from_date(36526.5)},
        {text("2000-01-01"), VT_DATE, S_OK, Variant::from_date(36526)},
        {text("2000-01-01 18:00"), VT_DATE, S_OK, Variant::from_date(36526.75)},
        {text("6:00 am"), VT_DATE, S_OK, Variant::from_date(0.25)},
        {text("13/1/2000"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {text("2/30/2000"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {text("13:00 PM"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {r8(36526.25), VT_DATE, S_OK, Variant::from_date(36526.25)},
        {Variant::from_date(36526.25), VT_R8, S_OK, r8(36526.25)},
        // Errors convert to nothing but themselves.
        {Variant::missing(), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {i4(1), VT_ERROR, DISP_E_TYPEMISMATCH, {}},
        {Variant::error(E_FAIL), VT_ERROR, S_OK, Variant::error(E_FAIL)},
        // Target types that a VARIANT cannot hold.
        {i4(1), VT_BYREF | VT_I4, DISP_E_BADVARTYPE, {}},
        {i4(1), VT_TYPEMASK, DISP_E_BADVARTYPE, {}},
    };
    for (const auto& c : cases) {
        Variant out = i4(12345);  // a failed conversion leaves it as it was
        HRESULT hr = VariantChangeType(&out, &c.from, c.flags, c.to);
        EXPECT_EQ(hr, c.hr) << show(c.from) << " -> " << c.to;
        // Goes by the expected result, so a wrong return code does not also change which value is
        // checked.
        if (SUCCEEDED(c.hr))
            EXPECT_TRUE(same(out, c.want)) << show(c.from) << " -> " << show(out) << ", want " << show(c.want);
        else
            EXPECT_TRUE(same(out, i4(12345))) << show(c.from) << " -> " << c.to;
    }
}

TEST(Variant, ChangeTypeInPlaceAndThroughReferences) {
    Variant v = text("12");
    ASSERT_EQ(v.change_type(VT_I4), S_OK);  // the text is freed
    EXPECT_TRUE(same(v, i4(12)));
    Variant bad = text("twelve");
    // Converting in place must finish before the old text is freed, since a failure has to leave
    // that text intact.
    EXPECT_EQ(bad.change_type(VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(same(bad, text("twelve")));

    std::int32_t n = 7;
    // The tag says that plVal points at an I4 held elsewhere; conversion reads n through it and
    // the result holds its own value.
    Variant ref;
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &n;
    Variant out;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_R8), S_OK);
    EXPECT_TRUE(same(out, r8(7)));

    // A reference to a whole variant takes its type from the target: the text 2.5 is read as a
    // number and then rounded to the even 2.
    Variant inner = text("2.5");
    Variant byVariant;
    byVariant.vt = VT_BYREF | VT_VARIANT;
    byVariant.pvarVal = &inner;
    ASSERT_EQ(VariantChangeType(&out, &byVariant, 0, VT_I2), S_OK);
    EXPECT_TRUE(same(out, i2(2)));
    // Copying the referenced variant makes an owned copy of its text.
    ASSERT_EQ(VariantChangeType(&out, &byVariant, 0, VT_BSTR), S_OK);
    EXPECT_NE(out.bstrVal, inner.bstrVal);
    EXPECT_TRUE(same(out, inner));

    // Refers to itself, so following it would never reach a value; the conversion must refuse it
    // and not keep going.
    Variant loop;
    loop.vt = VT_BYREF | VT_VARIANT;
    loop.pvarVal = &loop;
    EXPECT_EQ(VariantChangeType(&out, &loop, 0, VT_I4), DISP_E_BADVARTYPE);
    // A null reference has a valid type but nothing to read, hence a different error from the loop
    // above.
    Variant dangling;
    dangling.vt = VT_BYREF | VT_I4;
    dangling.plVal = nullptr;
    EXPECT_EQ(VariantChangeType(&out, &dangling, 0, VT_I4), E_INVALIDARG);
    dangling.vt = VT_EMPTY;
    loop.vt = VT_EMPTY;
    ref.vt = VT_EMPTY;  // the references own nothing
    byVariant.vt = VT_EMPTY;
}

TEST(Variant, ObjectsChangeFaceThroughTheirOwnQuery) {
    // Answers IID_IUnknown only, so asking it for IDispatch fails. It lives on the stack: Release
    // just counts, and the starting 1 is the test's own reference.
    struct UnknownOnly final : IUnknown {
        ULONG refs = 1;
        HRESULT QueryInterface(REFIID iid, void** out) override {
            *out = iid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
            if (!*out) return E_NOINTERFACE;
            AddRef();
            return S_OK;
        }
        ULONG AddRef() override { return ++refs; }
        ULONG Release() override { return --refs; }
    };
    Counted dispatch;
    UnknownOnly plain;
    {
        Variant asDispatch;
        asDispatch.vt = VT_DISPATCH;
        asDispatch.pdispVal = &dispatch;
        // asDispatch will release its pointer when it goes, so the reference it gives back is
        // added by hand here.
        dispatch.AddRef();
        Variant out;
        ASSERT_EQ(VariantChangeType(&out, &asDispatch, 0, VT_UNKNOWN), S_OK);
        EXPECT_EQ(out.vt, VT_UNKNOWN);
        EXPECT_EQ(out.punkVal, static_cast<IUnknown*>(&dispatch));
        EXPECT_EQ(dispatch.refs, 3u);  // the test's, the source's and the result's
        // Source and target are one variant. The new face must be acquired before the old one is
        // released, and the count ends where it was.
        ASSERT_EQ(VariantChangeType(&out, &out, 0, VT_DISPATCH), S_OK);
        EXPECT_EQ(out.vt, VT_DISPATCH);
        EXPECT_EQ(dispatch.refs, 3u);

        Variant asUnknown;
        asUnknown.vt = VT_UNKNOWN;
        asUnknown.punkVal = &plain;
        plain.AddRef();
        Variant kept = i4(5);
        // The object's E_NOINTERFACE surfaces as a type mismatch. The target keeps its value, and
        // no reference is left over from the attempt.
        EXPECT_EQ(VariantChangeType(&kept, &asUnknown, 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
        EXPECT_TRUE(same(kept, i4(5)));
        EXPECT_EQ(plain.refs, 2u);

        // A null object pointer has nothing to query, so it converts to a null of the other type;
        // out gives up its reference to dispatch at the same time.
        Variant nothing;
        nothing.vt = VT_DISPATCH;
        nothing.pdispVal = nullptr;
        ASSERT_EQ(VariantChangeType(&out, &nothing, 0, VT_UNKNOWN), S_OK);
        EXPECT_EQ(out.vt, VT_UNKNOWN);
        EXPECT_EQ(out.punkVal, nullptr);
    }
    // Back to the test's own references, so each variant released exactly what it held.
    EXPECT_EQ(dispatch.refs, 1u);
    EXPECT_EQ(plain.refs, 1u);
}

TEST(Variant, ClearAndCopyOwnTheirValues) {
    Counted obj;
    {
        // adopt takes over an existing reference and does not add one, so this AddRef supplies the
        // one that held will release.
        obj.AddRef();
        Variant held = Variant::adopt(static_cast<IDispatch*>(&obj));
        EXPECT_EQ(obj.refs, 2u);
        Variant copy = held;
        EXPECT_EQ(obj.refs, 3u);
        // A move passes the reference on and leaves the source empty, so its destructor has
        // nothing to release.
        Variant moved = std::move(copy);
        EXPECT_EQ(obj.refs, 3u);
        EXPECT_EQ(copy.vt, VT_EMPTY);
        moved = text("replaces the reference");
        EXPECT_EQ(obj.refs, 2u);
        // Sets the type to empty as well as releasing; without that the destructor would release a
        // second time.
        EXPECT_EQ(VariantClear(&held), S_OK);
        EXPECT_EQ(held.vt, VT_EMPTY);
        EXPECT_EQ(obj.refs, 1u);
    }
    EXPECT_EQ(obj.refs, 1u);

    Variant a = text("deep");
    Variant b = text("overwritten");
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);  // frees b's text first
    EXPECT_NE(a.bstrVal, b.bstrVal);
    // b must still read its text after a is cleared, which a shared pointer would not allow.
    a.clear();
    EXPECT_EQ(bstr_to_utf8(b.bstrVal), "deep");
    // Copying onto itself must not free the value before it has been read.
    EXPECT_EQ(VariantCopy(&b, &b), S_OK);

    // A by-reference value owns nothing: copying keeps the reference, clearing frees nothing.
    BSTR s = SysAllocString(u"kept");
    Variant ref;
    ref.vt = VT_BYREF | VT_BSTR;
    ref.pbstrVal = &s;
    // The copy points at the same s. Clearing either one must leave the string alone, since s is
    // still read and freed below.
    Variant refCopy(ref);
    EXPECT_EQ(refCopy.pbstrVal, &s);
    refCopy.clear();
    ref.clear();
    EXPECT_EQ(bstr_view(s), u"kept");
    SysFreeString(s);

    // Type codes a VARIANT cannot hold are refused and left alone.
    VARIANT odd;
    // A plain VARIANT has no destructor, so nothing tries to clear the refused type when the test
    // ends.
    VariantInit(&odd);
    odd.vt = VT_LPSTR;
    EXPECT_EQ(VariantClear(&odd), DISP_E_BADVARTYPE);
    EXPECT_EQ(odd.vt, VT_LPSTR);
    Variant target = text("stays");
    // The source is checked before the target is cleared, which is why the old text survives.
    EXPECT_EQ(VariantCopy(&target, &odd), DISP_E_BADVARTYPE);
    EXPECT_EQ(bstr_to_utf8(target.bstrVal), "stays");
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

// Missing means either an empty variant or the error code DISP_E_PARAMNOTFOUND. Any other error, a
// null, a zero or an empty text is a value the caller did pass.
TEST(Variant, MissingArgumentAndBooleans) {
    struct Case { Variant v; bool missing; };
    const Case cases[] = {
        {Variant(), true},
        {Variant::missing(), true},
        {Variant::error(E_FAIL), false},
        {Variant::null(), false},
        {i4(0), false},
        {text(""), false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_missing(c.v), c.missing) << show(c.v);
    EXPECT_EQ(Variant::missing().scode, DISP_E_PARAMNOTFOUND);

    static_assert(sizeof(VARIANT_BOOL) == 2);
    static_assert(VARIANT_TRUE == -1 && VARIANT_FALSE == 0);
    // True is -1, with all 16 bits set, so a C++ true must be translated and not stored as 1.
    EXPECT_EQ(variant_bool(true), -1);
    EXPECT_EQ(variant_bool(false), 0);
    EXPECT_EQ(Variant(true).boolVal, VARIANT_TRUE);
    // Adds the array flag 8192 to the dispatch type 9.
    EXPECT_EQ(VT_ARRAY | VT_DISPATCH, 8201);
}

// ---- SAFEARRAY ----

TEST(SafeArray, BoundsAndElementAccess) {
    // Five elements from -3 run to -3 + 5 - 1 = 1.
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, -3, 5);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(psa), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(psa), 4u);
    LONG lo = 0, hi = 0;
    EXPECT_EQ(SafeArrayGetLBound(psa, 1, &lo), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(psa, 1, &hi), S_OK);
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 1);
    // Dimensions are numbered from 1, so 0 and 2 are both outside an array of one dimension.
    EXPECT_EQ(SafeArrayGetLBound(psa, 2, &lo), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(psa, 0, &hi), DISP_E_BADINDEX);
    VARTYPE vt = 0;
    EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
    EXPECT_EQ(vt, VT_I4);

    void* data = nullptr;
    // Gives a pointer to the element at the lower bound and locks the array until the matching
    // unaccess call.
    ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
    auto* values = static_cast<std::int32_t*>(data);
    for (int i = 0; i < 5; ++i) values[i] = 10 * i;
    for (LONG index = -3; index <= 1; ++index) {
        void* p = nullptr;
        ASSERT_EQ(SafeArrayPtrOfIndex(psa, &index, &p), S_OK);
        // The offset is the index less the lower bound: -3 gives 0 and 1 gives 4.
        EXPECT_EQ(p, values + (index + 3));
        std::int32_t got = -1;
        ASSERT_EQ(SafeArrayGetElement(psa, &index, &got), S_OK);
        EXPECT_EQ(got, 10 * (index + 3));
    }
    // The extremes catch arithmetic that wraps: the largest LONG less -3 does not fit in 32 bits,
    // so it must not turn into a small offset.
    for (LONG outside : {-4, 2, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()}) {
        void* p = nullptr;
        EXPECT_EQ(SafeArrayPtrOfIndex(psa, &outside, &p), DISP_E_BADINDEX) << outside;
        std::int32_t x = 5;
        EXPECT_EQ(SafeArrayPutElement(psa, &outside, &x), DISP_E_BADINDEX) << outside;
    }
    // In use: it cannot go away.
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    // Drops the lock taken by the access call. A second call finds no lock and fails, and then the
    // array can be destroyed.
    EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(psa), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, BoundsMustStayWithin32Bits) {
    const LONG MIN = std::numeric_limits<LONG>::min(), MAX = std::numeric_limits<LONG>::max();
    // The upper bound, lower + count - 1, has to fit in a LONG. The largest value with 2 elements
    // goes one past the top, and the smallest with none goes one below the bottom; an empty array
    // from 0 is fine and ends at -1.
    struct Case { LONG lower; ULONG count; bool made; LONG upper; };
    const Case cases[] = {
        {0, 0, true, -1},
        {1, 10, true, 10},
        {MAX, 1, true, MAX},
        {MAX, 2, false, 0},
        {MIN, 1, true, MIN},
        {MIN, 0, false, 0},
        {-100, 201, true, 100},
    };
    for (const auto& c : cases) {
        SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, c.lower, c.count);
        EXPECT_EQ(psa != nullptr, c.made) << c.lower << " " << c.count;
        if (!psa) continue;
        LONG upper = 0;
        EXPECT_EQ(SafeArrayGetUBound(psa, 1, &upper), S_OK);
        EXPECT_EQ(upper, c.upper);
        SafeArrayDestroy(psa);
    }
    // A bound lists the count before the lower bound, so this asks for two elements from 0 in each
    // of two dimensions; arrays of more than one dimension are refused.
    SAFEARRAYBOUND two[2] = {{2, 0}, {2, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_I4, 2, two), nullptr);
    // These types carry no value, so there is nothing an element could store.
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
}

TEST(SafeArray, OwnedElementsAreCopiedAndFreed) {
    Counted obj;
    SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 1, 3);
    SAFEARRAY* values = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    SAFEARRAY* objects = SafeArrayCreateVector(VT_DISPATCH, 0, 2);
    ASSERT_TRUE(texts && values && objects);

    BStr one(u"one"), two(u"two");
    LONG i = 1;
    // For strings and objects the pointer itself is passed, for variants below the address of the
    // variant; passing the address of a BSTR here would store the wrong thing.
    ASSERT_EQ(SafeArrayPutElement(texts, &i, one.get()), S_OK);
    ASSERT_EQ(SafeArrayPutElement(texts, &i, two.get()), S_OK);  // replaces and frees "one"
    i = 3;
    ASSERT_EQ(SafeArrayPutElement(texts, &i, one.get()), S_OK);
    BSTR got = nullptr;
    // The caller receives its own copy and has to free it.
    ASSERT_EQ(SafeArrayGetElement(texts, &i, &got), S_OK);
    EXPECT_EQ(bstr_view(got), u"one");
    SysFreeString(got);

    Variant t = text("in a variant");
    Variant d = Variant::adopt(static_cast<IDispatch*>(&obj));
    // d took over the reference obj started with, so this adds the test's own, making 2 before the
    // arrays add theirs.
    obj.AddRef();
    i = 0;
    ASSERT_EQ(SafeArrayPutElement(values, &i, &t), S_OK);
    i = 1;
    ASSERT_EQ(SafeArrayPutElement(values, &i, &d), S_OK);
    ASSERT_EQ(SafeArrayPutElement(objects, &i, static_cast<IDispatch*>(&obj)), S_OK);
    EXPECT_EQ(obj.refs, 4u);  // test, d, variant element, object element

    // A variant holding an array copies it deeply and destroys it on clear.
    {
        Variant arr;
        arr.vt = VT_ARRAY | VT_VARIANT;
        arr.parray = values;
        // arr now owns the array and destroys it at the end of the block, so this pointer is
        // cleared to leave a single owner.
        values = nullptr;
        // A deep copy also copies the variant elements, and the one holding obj adds a reference:
        // 4 becomes 5.
        Variant copy = arr;
        EXPECT_NE(copy.parray, arr.parray);
        EXPECT_EQ(obj.refs, 5u);
        // Has no destructor, so the copy fetched into it is cleared by hand.
        VARIANT element;
        i = 0;
        ASSERT_EQ(SafeArrayGetElement(copy.parray, &i, &element), S_OK);
        EXPECT_EQ(bstr_to_utf8(element.bstrVal), "in a variant");
        VariantClear(&element);
    }
    // Both arrays of variants are gone with one reference each, leaving the test's, d's and the
    // object element's.
    EXPECT_EQ(obj.refs, 3u);

    SAFEARRAY* textCopy = nullptr;
    ASSERT_EQ(SafeArrayCopy(texts, &textCopy), S_OK);
    // The original goes first, so reading the copy afterwards shows that it has its own strings.
    EXPECT_EQ(SafeArrayDestroy(texts), S_OK);
    i = 1;
    ASSERT_EQ(SafeArrayGetElement(textCopy, &i, &got), S_OK);
    EXPECT_EQ(bstr_view(got), u"two");
    SysFreeString(got);
    i = 2;
    // Element 2 was never set. This yields the address of the slot, not a copy, and the null in it
    // must have survived copying.
    void* slot = nullptr;
    ASSERT_EQ(SafeArrayPtrOfIndex(textCopy, &i, &slot), S_OK);
    EXPECT_EQ(*static_cast<BSTR*>(slot), nullptr);
    EXPECT_EQ(SafeArrayDestroy(textCopy), S_OK);
    // Releases the object element, and clearing d below releases one more: 3 goes to 2 and then to
    // 1.
    EXPECT_EQ(SafeArrayDestroy(objects), S_OK);
    d.clear();
    EXPECT_EQ(obj.refs, 1u);
}

TEST(SafeArray, DescriptorWithoutElementType) {
    SAFEARRAY* psa = nullptr;
    // Makes only the header. The element size and bounds must be filled in before the data is
    // allocated, since 4 elements of 32 bytes, 128 in all, follow from them.
    ASSERT_EQ(SafeArrayAllocDescriptor(1, &psa), S_OK);
    psa->cbElements = 32;
    psa->rgsabound[0] = {4, 0};
    ASSERT_EQ(SafeArrayAllocData(psa), S_OK);
    EXPECT_EQ(SafeArrayGetElemsize(psa), 32u);
    VARTYPE vt;
    // Built by hand with only a size, the array has no recorded type to report.
    EXPECT_EQ(SafeArrayGetVartype(psa, &vt), E_INVALIDARG);
    void *first = nullptr, *last = nullptr;
    LONG i = 0;
    ASSERT_EQ(SafeArrayPtrOfIndex(psa, &i, &first), S_OK);
    i = 3;
    ASSERT_EQ(SafeArrayPtrOfIndex(psa, &i, &last), S_OK);
    // Elements 0 and 3 lie 3 * 32 = 96 bytes apart.
    EXPECT_EQ(static_cast<char*>(last) - static_cast<char*>(first), 96);
    std::memset(last, 0xAB, 32);  // the whole last element is ours
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);

    // Owned elements need slots of their size, or destroying would read past them.
    ASSERT_EQ(SafeArrayAllocDescriptor(1, &psa), S_OK);
    psa->cbElements = 1;
    psa->fFeatures = platform::com::FADF_BSTR;
    psa->rgsabound[0] = {4, 0};
    EXPECT_EQ(SafeArrayAllocData(psa), E_INVALIDARG);
    // The refused allocation leaves a header without data, which still has to be destroyed.
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    EXPECT_EQ(SafeArrayAllocDescriptor(2, &psa), E_INVALIDARG);
    // psa held the address just destroyed, so a null shows that the failed call overwrote it.
    EXPECT_EQ(psa, nullptr);
}

// ---- Dates ----

class OleDate : public ::testing::Test {
protected:
    // Saves the zone as a copied string, because changing the environment can invalidate what
    // getenv returned, and then pins UTC so that results do not depend on the machine.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        pin("UTC");
    }
    // Puts back the old zone, or removes the variable if there was none, so that later tests in
    // the process see what they started with.
    void TearDown() override {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    // setenv changes only the environment; tzset makes the C library take up the new zone.
    static void pin(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    // No value means that TZ was not set, which differs from TZ being set to an empty text.
    std::optional<std::string> saved_;
};

TEST_F(OleDate, KnownDatesBothWays) {
    struct Case { CivilTime civil; DATE date; };
    // Whole days count from 30 December 1899, and 1900 is no leap year: 28 February is 60 and 1
    // March is 61. For negative dates the whole part picks the day and the fraction is added as
    // time of day without its sign, so -2.75 is day -2, 28 December, at three quarters of a day,
    // 18:00.
    const Case cases[] = {
        {{1899, 12, 30}, 0.0},
        {{1899, 12, 31}, 1.0},
        {{1900, 1, 1}, 2.0},
        {{1900, 1, 1, 12, 0, 0}, 2.5},
        {{1900, 3, 1}, 61.0},
        {{1970, 1, 1}, 25569.0},
        {{2000, 1, 1}, 36526.0},
        {{2000, 2, 29}, 36585.0},
        {{9999, 12, 31}, 2958465.0},
        {{100, 1, 1}, -657434.0},
        {{1800, 1, 1}, -36522.0},
        {{1899, 12, 30, 6, 0, 0}, 0.25},
        {{1899, 12, 29, 12, 0, 0}, -1.5},  // before the epoch the fraction still runs forward
        {{1899, 12, 29, 6, 0, 0}, -1.25},
        {{1899, 12, 28, 18, 0, 0}, -2.75},
    };
    for (const auto& c : cases) {
        // Exact comparison works because halves and quarters of a day have exact binary values.
        EXPECT_EQ(ole_date_from_civil(c.civil), c.date) << c.date;
        auto back = civil_from_ole_date(c.date);
        ASSERT_TRUE(back) << c.date;
        EXPECT_EQ(*back, c.civil) << c.date;
    }
    // 13:45:30 has no exact binary fraction, so it is checked by round trip, where rounding to the
    // second recovers it.
    const CivilTime withSeconds{2021, 7, 1, 13, 45, 30};
    EXPECT_EQ(civil_from_ole_date(*ole_date_from_civil(withSeconds)), withSeconds);
}

TEST_F(OleDate, RangesAndRounding) {
    // Each has one field out of range. 1900 divides by 100 but not by 400, so it has no 29
    // February; the accepted years run from 100 to 9999.
    for (const CivilTime& bad : {CivilTime{1900, 2, 29}, CivilTime{2000, 13, 1}, CivilTime{2000, 0, 1},
                                 CivilTime{99, 12, 31}, CivilTime{10000, 1, 1}, CivilTime{2000, 1, 1, 24, 0, 0},
                                 CivilTime{2000, 1, 1, 0, 60, 0}, CivilTime{2000, 1, 1, 0, 0, -1}})
        EXPECT_FALSE(ole_date_from_civil(bad)) << bad.year << "-" << bad.month << "-" << bad.day;
    // The upper limit is itself refused, and the huge values would not fit an integer day number.
    for (DATE bad : {std::nan(""), OLE_DATE_LIMIT, OLE_DATE_MIN - 1, 1e300, -1e300})
        EXPECT_FALSE(civil_from_ole_date(bad)) << bad;
    EXPECT_FALSE(civil_from_ole_date(2958465.99999999));  // rounds into the year 10000

    struct Case { DATE date; CivilTime civil; };
    // Times round to the nearest second: 0.4 s drops to 0, while 86399.6 s becomes 86400, a full
    // day, and has to carry into 2 January.
    const Case cases[] = {
        {36526 + 0.4 / 86400, {2000, 1, 1, 0, 0, 0}},
        {36526 + 86399.6 / 86400, {2000, 1, 2, 0, 0, 0}},
        {-0.5, {1899, 12, 30, 12, 0, 0}},            // the same moment as 0.5
        {-1.9999999999, {1899, 12, 30, 0, 0, 0}},    // end of 29 December rounds to the next day
    };
    for (const auto& c : cases) EXPECT_EQ(civil_from_ole_date(c.date), c.civil) << c.date;
}

TEST_F(OleDate, TimeConversionsGoThroughLocalTime) {
    struct Case { std::time_t time; DATE date; };
    // Under UTC the two scales differ only by unit and start: 946684800 / 86400 is 10957 days
    // after 1970, and 10957 + 25569 = 36526. The negative rows check times before 1970.
    const Case cases[] = {
        {0, 25569.0},
        {946684800, 36526.0},
        {946728000, 36526.5},
        {-86400, 25568.0},
        {-2209161600, 0.0},  // 1899-12-30
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ole_date_from_time(c.time), c.date) << c.time;
        EXPECT_EQ(time_from_ole_date(c.date), c.time) << c.date;
    }
    EXPECT_FALSE(time_from_ole_date(std::nan("")));

    // A zone with summer time, written out so that no zone database is needed.
    pin("GMT0BST,M3.5.0/1,M10.5.0");
    // The dates hold local clock time. Summer time runs from the last Sunday of March to the last
    // of October, one hour ahead, so noon in July is 11:00 UTC. Day 44378 is 18809 days after 1
    // January 1970, and 18809 * 86400 + 11 * 3600 = 1625137200.
    const DATE summerNoon = 44378.5, winterNoon = 44211.5;  // 1 July and 15 January 2021
    EXPECT_EQ(time_from_ole_date(summerNoon), std::time_t(1625137200));  // 11:00 UTC
    EXPECT_EQ(time_from_ole_date(winterNoon), std::time_t(1610712000));  // 12:00 UTC
    // The way back has to use the offset in force on the date itself, so both instants come out as
    // local noon.
    EXPECT_EQ(ole_date_from_time(1625137200), summerNoon);
    EXPECT_EQ(ole_date_from_time(1610712000), winterNoon);
}
