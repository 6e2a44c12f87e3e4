// The item painter: its sub-formats, measurements on a memory device context, what it
// draws (pixels and golden images), icon strips, item records and the bitmap resources.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "obctrls/ITEMPAINT.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/testing/golden.h"
#include "platform/win/resources.h"

namespace gdi = platform::gdi;
namespace win = platform::win;
using gdi_testing::Canvas;

namespace {

// The table comes back by value, so the registration below can be built from it in one expression
// while statics are initialised.
win::ResourceTable PaintResources() {
    win::ResourceTable table;
    AddItemPaintResources(table);
    return table;
}

// Registers the bitmaps under a module name before any test runs. LoadPaintBitmap looks the module
// up by this same string, so the two must be changed together.
const win::ModuleResources s_PaintResources("itempaint_test", PaintResources());

// Each handle returned here is the caller's to delete. TearDown does it for the strip and the
// pattern.
gdi::Handle LoadPaintBitmap(unsigned id) {
    return gdi::LoadBitmap(win::GetModuleHandle("itempaint_test"), id);
}

// A painter over the default icons, with the line pattern loaded and a 12-pixel sans font,
// as a control sets it up.
class ItemPaint : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, so the handles not yet
    // made must hold 0 at that point.
    void SetUp() override {
        strip.m_hBitmap = LoadPaintBitmap(IDB_DEFAULTICONS);
        ASSERT_NE(strip.m_hBitmap, 0);
        // The mask is derived from the bitmap's magenta pixels, so the bitmap has to be in place
        // first. A test that exchanges the bitmap keeps the old mask until this is called again.
        strip.RebuildMask();
        pattern = LoadPaintBitmap(IDB_LINEPATTERN);
        ASSERT_NE(pattern, 0);
        // The pattern is set through a free function and not on the painter, so it outlasts the
        // fixture unless TearDown takes it back.
        SetLinePatternBitmap(pattern);
        gdi::LogFont lf;
        // A negative height asks for the character height and not the cell height, which includes
        // the internal leading.
        lf.lfHeight = -12;
        lf.lfWeight = gdi::FW_NORMAL;
        lf.lfFaceName = "Arial";
        font = gdi::CreateFontIndirect(lf);
        ASSERT_NE(font, 0);
        // The painter is handed the addresses and handles of the fixture's own objects. Freeing
        // them is left to TearDown.
        painter.m_pIconStrip = &strip;
        painter.m_hFont = font;
    }
    // The shared pattern is reset to 0 before its bitmap is deleted, so no later painter is left
    // with a dead handle. The mask is tested first because a SetUp that stopped early may not have
    // made one.
    void TearDown() override {
        SetLinePatternBitmap(0);
        gdi::DeleteObject(pattern);
        gdi::DeleteObject(font);
        if (strip.m_hMask) gdi::DeleteObject(strip.m_hMask);
        strip.m_hMask = 0;
        gdi::DeleteObject(strip.m_hBitmap);
    }

    // The extent of a text in the painter's font.
    gdi::Size Extent(const std::string& text) {
        // Measuring needs a context with the font selected but no room to draw, so four pixels
        // square is enough for a text of any length.
        Canvas c(4, 4);
        c->SelectObject(font);
        return c->GetTextExtentPoint(text);
    }
    gdi::RectL Measure(const std::string& text) {
        Canvas c(4, 4);
        // The rectangle starts with values that no expectation uses. The tests compare with left
        // and top 0, so they also show that measuring overwrites all four edges and does not
        // extend what it was given.
        gdi::RectL r{5, 5, 50, 50};
        EXPECT_EQ(painter.DrawItemText(IPF_MEASURE, c.dc.get(), &r, text.c_str(), nullptr), 1);
        return r;
    }
    // The rectangle is taken by value because DrawItemText gets a pointer to it. Whatever it
    // writes there stays in this copy and never reaches the caller.
    int Draw(Canvas& c, gdi::RectL r, const std::string& text, std::uint32_t flags = 0,
             IUserDrawCallback* callback = nullptr) {
        return painter.DrawItemText(flags, c.dc.get(), &r, text.c_str(), callback);
    }

    clsIconStrip strip;
    clsItemPainter painter;
    gdi::Handle pattern = 0;
    gdi::Handle font = 0;
};

// A strip of n plain icons of 16 x 15.
gdi::Handle PlainStrip(int n) { return gdi::CreateBitmap(16 * n, 15, 1, 32, nullptr); }

// Keeps the arguments of every callback so that a test can check them after the drawing. A null
// text is stored as "(null)", since a std::string must not be built from a null pointer, and so
// stays distinct from an empty one.
struct Recorder : IUserDrawCallback {
    void Draw(gdi::DeviceContext*, const gdi::RectL& rect, const char* text) override {
        calls.push_back(rect);
        texts.emplace_back(text ? text : "(null)");
    }
    std::vector<gdi::RectL> calls;
    std::vector<std::string> texts;
};

// The mask drops the alpha byte, so just the colour counts. Everything that is not pure white is
// ink, which makes this useful on a canvas whose ground is white.
bool Inked(const gdi::DeviceContext& dc, int x, int y) {
    return (qimage(dc.surface()).pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
}

}  // namespace

// ---- sub-formats ----

TEST(FieldReader, FieldsSeekAndCopy) {
    // A text with n separators has n + 1 fields, and empty ones count: "" is one empty field, "a,"
    // is two and ",,x" is three.
    const struct {
        const char* text;
        std::vector<std::string> fields;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a,b", {"a", "b"}},
        {"a,", {"a", ""}},
        {",,x", {"", "", "x"}},
    };
    for (const auto& c : cases) {
        clsFieldReader r;
        r.Init(c.text, static_cast<std::int32_t>(std::strlen(c.text)), ',');
        std::vector<std::string> got;
        char buffer[16];
        // CopyField's refusal of an index past the last field ends the loop. For "a," it copies
        // fields 0 and 1, then fails at 2, so the number of strings collected is checked along
        // with their contents.
        for (std::int32_t i = 0; r.CopyField(i, buffer, sizeof buffer); ++i) got.emplace_back(buffer);
        EXPECT_EQ(got, c.fields) << c.text;
        // Seek goes back as well as forward, and the cursor starts at the field.
        if (c.fields.size() > 1) {
            // The loop above left the reader past its last field, so this seek has to go
            // backwards.
            ASSERT_TRUE(r.Seek(0));
            EXPECT_EQ(r.Field(), 0);
        }
    }
    clsFieldReader r;
    r.Init("abc,de", 6, ',');
    char small[4];
    EXPECT_FALSE(r.CopyField(0, small, 3));  // "abc" and its zero need 4
    EXPECT_TRUE(r.CopyField(0, small, 4));
    EXPECT_STREQ(small, "abc");
    // Field 1 is "de", so NextChar gives 'd' and 'e' and then 0 at the end of the text. With two
    // fields there is no field 2, and both Seek and Next have to say so.
    EXPECT_TRUE(r.Seek(1));
    EXPECT_EQ(r.NextChar(), 'd');
    EXPECT_EQ(r.NextChar(), 'e');
    EXPECT_EQ(r.NextChar(), 0);
    EXPECT_FALSE(r.Seek(2));
    EXPECT_FALSE(r.Next());
}

// The three readers accept different texts: an empty field is a valid number 0 but no colour, a
// sign is refused by the unsigned reader, and a trailing blank spoils a number. Colour parts keep
// their low byte, so "1,256,-1" becomes 1, 0, 255.
TEST(FieldReader, NumbersAndColours) {
    const struct {
        const char* field;
        bool signedOk;
        std::int32_t signedValue;
        bool unsignedOk;
        bool colourOk;
        gdi::Colour colour;
    } cases[] = {
        {"", true, 0, true, false, 0},
        {"42", true, 42, true, false, 0},  // one number is no colour
        {"  -7", true, -7, false, false, 0},
        {"-", true, 0, false, false, 0},
        {"12 ", false, 0, false, false, 0},
        {"1x", false, 0, false, false, 0},
        {"=255", false, 0, false, true, 255},
        {"=2x", false, 0, false, false, 0},
        {"255,128,0", false, 0, false, true, gdi::RGB(255, 128, 0)},
        {"-1,256,2", false, 0, false, false, 0},  // must start with a digit
        {"1,256,-1", false, 0, false, true, gdi::RGB(1, 0, 255)},
    };
    for (const auto& c : cases) {
        clsFieldReader r;
        // The separator is a character that occurs in none of the texts, so the commas stay inside
        // field 0 and are left for ReadColor to split.
        r.Init(c.field, static_cast<std::int32_t>(std::strlen(c.field)), '/');
        // The outputs start with values that no case produces, which lets the checks below tell
        // "not written" from "written as 0".
        std::int32_t s = 99;
        std::uint32_t u = 99;
        gdi::Colour colour = 0x123456;
        EXPECT_EQ(r.ReadSigned(0, &s), c.signedOk) << c.field;
        EXPECT_EQ(s, c.signedOk ? c.signedValue : 99) << c.field;  // unchanged on failure
        EXPECT_EQ(r.ReadUnsigned(0, &u), c.unsignedOk) << c.field;
        EXPECT_EQ(r.ReadColor(0, &colour), c.colourOk) << c.field;
        if (c.colourOk && std::strchr(c.field, ',')) {
            EXPECT_EQ(colour, c.colour) << c.field;
        }
        // A refused colour must leave the caller's variable alone, because a caller may rely on
        // the value it had before.
        if (!c.colourOk) {
            EXPECT_EQ(colour, 0x123456u) << c.field;
        }
    }
}

// ParseColorSpec is more lenient than the field reader: "=12ab" reads the digits up to the first
// letter and gives 12, and "=" alone gives 0. A fourth part is dropped, so "0,0,255,9" is plain
// blue.
TEST(ItemParse, ColourTexts) {
    const struct {
        const char* text;
        // A colour holds red in its lowest byte: "255,0,0" is 0x0000FF, and "=65280" is the same
        // kind of value written as one number, 0x00FF00.
        gdi::Colour colour;
    } cases[] = {
        {"255,0,0", 0x0000FF}, {"=65280", 0x00FF00},    {"1,2", gdi::CLR_INVALID}, {"", gdi::CLR_INVALID},
        {"=", 0},              {"=12ab", 12},           {"a,b,c", gdi::CLR_INVALID}, {"256,-1,0", gdi::RGB(0, 255, 0)},
        {"0,0,255,9", 0xFF0000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseColorSpec(c.text, static_cast<std::int32_t>(std::strlen(c.text))), c.colour) << c.text;
}

TEST(ItemParse, FontTexts) {
    // A LogFont face name has room for 32 characters including the closing zero. A name of 32 is
    // therefore refused, while "Arial" with 26 blanks, 31 in all, is the longest that fits.
    const std::string face32(32, 'A');
    const std::string face31 = "Arial" + std::string(26, ' ');
    const struct {
        std::string text;
        bool font;
        std::int32_t height;
        std::int32_t weight;
        bool italic, strike, underline;
    } cases[] = {
        {"Arial,10", true, -10, 400, false, false, false},
        {"Arial,10,bIsU", true, -10, 700, true, true, true},
        {"Arial,10,xb", true, -10, 700, false, false, false},
        {"Arial,", true, 0, 400, false, false, false},
        {"Arial", false, 0, 0, false, false, false},
        {"Arial,xx", false, 0, 0, false, false, false},
        {face32 + ",10", false, 0, 0, false, false, false},
        {face31 + ",10", true, -10, 400, false, false, false},
    };
    for (const auto& c : cases) {
        // Without a context the point size becomes the height unscaled, so 10 gives -10. Style
        // letters count in either case, and one that is unknown, as the x in "xb", is passed over.
        const gdi::Handle f = ParseFontSpec(c.text.data(), static_cast<std::int32_t>(c.text.size()), nullptr);
        EXPECT_EQ(f != 0, c.font) << c.text;
        // A text that should give no font has nothing more to compare, and there is no handle to
        // free.
        if (!f) continue;
        gdi::LogFont lf;
        ASSERT_TRUE(gdi::GetObject(f, lf));
        EXPECT_EQ(lf.lfHeight, c.height) << c.text;
        EXPECT_EQ(lf.lfWeight, c.weight) << c.text;
        EXPECT_EQ(lf.lfItalic != 0, c.italic) << c.text;
        EXPECT_EQ(lf.lfStrikeOut != 0, c.strike) << c.text;
        EXPECT_EQ(lf.lfUnderline != 0, c.underline) << c.text;
        gdi::DeleteObject(f);
    }
    // Points at the context's resolution, truncated toward zero.
    Canvas c(2, 2);
    // At 96 dots per inch, for example, 10 points are -960 / 72, which integer division makes -13.
    const gdi::Handle f = ParseFontSpec("Arial,10", 8, c.dc.get());
    gdi::LogFont lf;
    ASSERT_TRUE(gdi::GetObject(f, lf));
    EXPECT_EQ(lf.lfHeight, -10 * c->GetDeviceCaps(gdi::LOGPIXELSY) / 72);
    gdi::DeleteObject(f);
}

// An unsigned number counts from the origin and a signed one from the point's present value:
// "10,20:" gives 100 + 10 and 50 + 20, while "+5,-5" moves {1, 2} to {6, -3}.
TEST(ItemParse, Positions) {
    const gdi::PointL origin{100, 50};
    // An exclamation mark makes the number a percentage of this size. For "!50,-50:" x is 100 plus
    // half of 8, which is 104, and y is 2 minus half of 20, which is -8.
    const gdi::Size reference{8, 20};
    const struct {
        const char* text;
        gdi::PointL point;  // from {1, 2}
        const char* rest;   // where the cursor stops
    } cases[] = {
        {"10,20:M", {110, 70}, "M"},
        {"+5,-5,7:", {6, -3}, ",7:"},   // a list goes on at the comma
        {"30:D", {130, 2}, "D"},        // y keeps its value
        {"!50,-50:", {104, -8}, ""},  // percentages of the reference, the sign relative
        {"5,4.M", {105, 54}, ".M"},    // never past the full stop
        {"x.M", {100, 2}, ".M"},       // no digits read 0
        {"7", {107, 2}, ""},
    };
    for (const auto& c : cases) {
        // The parser moves the caller's pointer, so it works on a copy. A closing colon is
        // consumed, but a full stop or a further comma is left for the caller.
        const char* cursor = c.text;
        gdi::PointL p{1, 2};
        ParsePositionSpec(&cursor, &p, origin, reference);
        EXPECT_EQ(p, c.point) << c.text;
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }
}

TEST(ItemParse, Arguments) {
    // The literal is split after the escape because the F and C that follow are hexadecimal digits
    // and would otherwise be read as part of the character code.
    const char* text = "\x18" "FCArial,8.rest";
    const char* cursor = text;
    const char* start = nullptr;
    std::int32_t length = 0;
    // The 3 skips the escape and the two command letters. The argument is returned as a start and
    // a length of 7 inside the text itself, with no zero after it, and the cursor goes past the
    // full stop.
    TakeArgument(3, &cursor, &start, &length, '.');
    EXPECT_EQ(std::string(start, static_cast<std::size_t>(length)), "Arial,8");
    EXPECT_STREQ(cursor, "rest");
    TakeArgument(0, &cursor, &start, &length, '.');  // to the end without a terminator
    EXPECT_EQ(length, 4);
    EXPECT_STREQ(cursor, "");
}

// ---- columns ----

TEST(ItemPaintColumns, CountsAndWidths) {
    // Changing the count keeps the widths of the columns that remain, and a new column starts at
    // 100. An index outside the count reads as -1 and cannot be set.
    clsItemPainter p;
    EXPECT_TRUE(p.SetColumnCount(2));
    p.SetColumnWidth(0, 10);
    p.SetColumnWidth(1, 20);
    EXPECT_TRUE(p.SetColumnCount(3));
    EXPECT_EQ(p.GetColumnWidth(0), 10);
    EXPECT_EQ(p.GetColumnWidth(1), 20);
    EXPECT_EQ(p.GetColumnWidth(2), 100);
    EXPECT_EQ(p.GetColumnWidth(-1), -1);
    EXPECT_EQ(p.GetColumnWidth(3), -1);
    EXPECT_FALSE(p.SetColumnWidth(3, 5));
    EXPECT_TRUE(p.SetColumnCount(1));
    EXPECT_EQ(p.GetColumnWidth(0), 10);
    EXPECT_TRUE(p.SetColumnCount(-4));  // counts as 0
    EXPECT_EQ(p.m_nColumnCount, 0);
    EXPECT_EQ(p.GetColumnWidth(0), -1);
}

// ---- measuring ----

TEST_F(ItemPaint, MeasuresTheLanguage) {
    // The expectations are built from the font's own extents and not from fixed numbers, so they
    // hold whichever font stands in for the one asked for.
    const std::int32_t lh = Extent("X").cy;
    const std::int32_t ab = Extent("ab").cx;
    // In these texts 0x18 or 0x80 opens a two-letter command, 0x19 goes to the next column, and
    // 0x1A or 0x82 starts a new line. Bytes 1 and 2 are icons of 16 by 15, so the pair is 32 wide
    // and the line grows to 15 if the font is lower.
    const struct {
        std::string text;
        gdi::RectL rect;
    } cases[] = {
        {"", {0, 0, 0, lh}},
        {"ab", {0, 0, ab, lh}},
        {"\x01\x02", {0, 0, 32, std::max(lh, 15)}},           // the two boxes
        {"\x18" "CSab\x18" "CE", {0, 0, ab, lh}},             // recognised, no effect
        {"\x80" "csab", {0, 0, ab, lh}},                      // the high escape, any case
        {"\x18" "XYab", {0, 0, Extent("XYab").cx, lh}},       // no command: the letters are text
        {"\x18" "FCArial,xx.ab", {0, 0, ab, lh}},             // no font: the text keeps the painter's
        {"\x18" "FGgarbage.ab", {0, 0, ab, lh}},
        {"a\x19" "b", {0, 0, Extent("a").cx + Extent("b").cx, lh}},  // no stops: nothing moves
        {"\x18" "DRD300,5.", {0, 0, 300, lh}},                // a far point widens the extent
        {"\x18" "DRD10,40.", {0, 0, 10, 40}},
        {"ab\x1A" "abcd", {0, 0, Extent("abcd").cx, 2 * lh}},  // two lines
        {"ab\x82" "abcd", {0, 0, Extent("abcd").cx, 2 * lh}},
        {"ab\x1A", {0, 0, ab, 2 * lh}},                      // a trailing separator: an empty line
        {"\xC3\xA9\xE2\x82\xAC", {0, 0, Extent("\xC3\xA9\xE2\x82\xAC").cx, lh}},  // UTF-8 stays text
        {"\x18" "SB", {0, 0, 0, lh}},
    };
    // PrintToString writes the control characters as escapes, so a failing case can be recognised
    // in the log.
    for (const auto& c : cases) EXPECT_EQ(Measure(c.text), c.rect) << testing::PrintToString(c.text);
}

TEST_F(ItemPaint, MeasuresStopsLinesAndFlags) {
    const std::int32_t lh = Extent("X").cy;
    // Tabs go to multiples of the width: after "a" the b starts at 50 wherever the a ended, and
    // two tabs end at 100.
    painter.m_nTabWidth = 50;
    EXPECT_EQ(Measure("a\tb").right, 50 + Extent("b").cx);
    EXPECT_EQ(Measure("\t\t").right, 100);
    painter.m_nTabWidth = 0;
    EXPECT_EQ(Measure("a\tb").right, Extent("ab").cx);  // ignored

    // The end of the text goes through the stops that remain.
    painter.SetColumnCount(2);
    painter.SetColumnWidth(0, 100);
    painter.SetColumnWidth(1, 50);
    // The a lies in the first column, yet the measured width is 100 + 50, as if the text had gone
    // through both stops.
    EXPECT_EQ(Measure("a").right, 150);
    EXPECT_EQ(Measure("a\x19\x19\x19" "b").right, 150 + Extent("b").cx);  // past the stops nothing moves
    painter.SetColumnCount(0);

    // A horizontal line needs a pixel row of its own under the text, so the item is one higher
    // with it.
    painter.m_nHLineStyle = LINE_DOTTED;
    EXPECT_EQ(Measure("ab").bottom, lh + 1);
    painter.m_nHLineStyle = LINE_NONE;

    Canvas c(4, 4);
    gdi::RectL r;
    // The indent flag adds two pixels to the width of the text.
    EXPECT_EQ(painter.DrawItemText(IPF_MEASURE | IPF_INDENT, c.dc.get(), &r, "ab", nullptr), 1);
    EXPECT_EQ(r.right, Extent("ab").cx + 2);
}

TEST_F(ItemPaint, TenIconsTakeTheTab) {
    const gdi::Handle icons = strip.m_hBitmap;
    // The tab character is byte 9, so it can name an icon as soon as the strip has an icon 9, that
    // is, ten icons. A bitmap of 160 pixels divided by 16 gives just that.
    const gdi::Handle ten = PlainStrip(10);
    strip.m_hBitmap = ten;
    painter.m_nTabWidth = 50;
    EXPECT_EQ(strip.IconCount(), 10);
    EXPECT_EQ(Measure("a\t").right, Extent("a").cx + 16);  // icon 9, not a tab stop
    // The fixture's bitmap has to go back before the test ends, because TearDown deletes whatever
    // the strip holds.
    strip.m_hBitmap = icons;
    gdi::DeleteObject(ten);
}

TEST_F(ItemPaint, FiguresKeepTheirFirstFiftyPoints) {
    // 49 positions after the current point, then one far right that is read and dropped.
    std::string figure = "\x18" "DRD";
    for (int i = 1; i <= 49; ++i) figure += std::to_string(i) + ",1,";
    figure += "900,1:M5.";
    // The 49 positions and the starting point fill the fifty places. The position at 900 is still
    // consumed, so the M5 behind it is read as a command, but it does not widen the extent beyond
    // 49.
    EXPECT_EQ(Measure(figure).right, 49);
    // The figure ends where its list does: the M after it still counts.
    EXPECT_EQ(Measure("\x18" "DRD20,1:M60.").right, 60);
}

// A missing context, rectangle or text returns 0. An empty rectangle is no error and returns 1.
TEST_F(ItemPaint, MissingPartsAndEmptyRectangles) {
    Canvas c(20, 20);
    gdi::RectL r{0, 0, 10, 10};
    EXPECT_EQ(painter.DrawItemText(0, nullptr, &r, "a", nullptr), 0);
    EXPECT_EQ(painter.DrawItemText(0, c.dc.get(), nullptr, "a", nullptr), 0);
    EXPECT_EQ(painter.DrawItemText(0, c.dc.get(), &r, nullptr, nullptr), 0);
    // With a red background colour, a fill that happened in spite of the empty rectangle would
    // show as an 'r' in the grid.
    c->SetBkColor(gdi::RGB(255, 0, 0));
    EXPECT_EQ(Draw(c, {0, 5, 10, 5}, "ab"), 1);  // no height: nothing drawn
    EXPECT_EQ(gdi_testing::grid(*c.dc).find('r'), std::string::npos);
}

// ---- drawing ----

TEST_F(ItemPaint, BackgroundIsFilledLazily) {
    // Mode 2 is GDI's opaque mode and 1 its transparent one. The fill waits for the first visible
    // part, a letter or an icon, so a text made up of commands alone leaves the ground untouched.
    const struct {
        std::string text;
        std::int32_t mode;
        bool filled;
    } cases[] = {
        {"", 2, false},
        {"\x18" "BG255,0,0.", 2, false},  // a colour alone fills nothing
        {"\x18" "BG255,0,0.a", 2, true},  // a BG before the first part sets the item's colour
        {"\x18" "BG255,0,0." "\x01", 2, true},
        {"\x18" "BG255,0,0.a", 1, false},  // transparent: never
    };
    for (const auto& c : cases) {
        Canvas canvas(40, 20);
        painter.m_nBackgroundMode = c.mode;
        EXPECT_EQ(Draw(canvas, {0, 0, 40, 20}, c.text), 1);
        // The far corner is out of reach of the single letter or icon at the left, so red there
        // can come from nothing but the fill.
        EXPECT_EQ(canvas->GetPixel(39, 19) == gdi::RGB(255, 0, 0), c.filled) << testing::PrintToString(c.text);
    }
}

// The columns end at 100 and 100 + 50, and the line takes the last pixel of its column, hence 99
// and 149.
TEST_F(ItemPaint, ColumnLinesAt99And149) {
    painter.SetColumnCount(2);
    painter.SetColumnWidth(0, 100);
    painter.SetColumnWidth(1, 50);
    for (const std::int32_t style : {LINE_SOLID, LINE_DOTTED}) {
        Canvas c(200, 20);
        painter.m_nVLineStyle = style;
        ASSERT_EQ(Draw(c, {0, 0, 200, 20}, "a\x19" "b\x19" "c"), 1);
        std::vector<int> columns;
        for (int x = 0; x < 200; ++x) {
            int inked = 0;
            for (int y = 0; y < 20; ++y) inked += c->GetPixel(x, y) == 0;
            // Ten black pixels in one x separate a line from the letters, whose strokes stay
            // shorter. A dotted line in 20 rows has exactly ten, so the limit cannot go higher.
            if (inked >= 10) columns.push_back(x);
            if (x == 99 || x == 149) {
            EXPECT_EQ(inked, style == LINE_SOLID ? 20 : 10) << x;
        }
        }
        EXPECT_EQ(columns, (std::vector<int>{99, 149})) << style;
    }
}

// Eight W are much wider than the column of 10 pixels, so without the clipping there would be ink
// from x = 10 on.
TEST_F(ItemPaint, ColumnsCutTheirText) {
    painter.SetColumnCount(1);
    painter.SetColumnWidth(0, 10);
    Canvas c(100, 20);
    ASSERT_EQ(Draw(c, {0, 0, 100, 20}, "WWWWWWWW"), 1);
    for (int x = 10; x < 100; ++x)
        for (int y = 0; y < 20; ++y) ASSERT_FALSE(Inked(*c.dc, x, y)) << x << "," << y;
}

// With the flag the colour command is still taken out of the text but has no effect, so a
// highlighted item keeps its contrast. Without it the new colour also stays in the context after
// the call.
TEST_F(ItemPaint, ForegroundCommandsUnlessHighlighted) {
    for (const std::uint32_t flags : {0u, IPF_NOFG}) {
        Canvas c(40, 20);
        c->SetTextColor(gdi::RGB(0, 0, 0));
        ASSERT_EQ(Draw(c, {0, 0, 40, 20}, "\x18" "FG255,0,0.W", flags), 1);
        EXPECT_EQ(c->GetTextColor(), flags ? gdi::RGB(0, 0, 0) : gdi::RGB(255, 0, 0));
        const std::string pixels = gdi_testing::grid(*c.dc);
        EXPECT_EQ(pixels.find('r') != std::string::npos, flags == 0);
        EXPECT_EQ(pixels.find('#') != std::string::npos, flags != 0);
    }
}

TEST_F(ItemPaint, CentredTextWiderThanItsRectangleMovesLeft) {
    // The icon before the text shows the negative offset: it starts left of the item.
    Canvas c(80, 20);
    // The icon and six W need more than the rectangle's 20 pixels, so half of the missing width
    // falls to the left of x = 30. The canvas is wider than the item so that this part can be
    // seen.
    ASSERT_EQ(Draw(c, {30, 0, 50, 20}, "\x02WWWWWW", IPF_CENTRE), 1);
    bool leftOfItem = false;
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 20; ++y) leftOfItem = leftOfItem || Inked(*c.dc, x, y);
    EXPECT_TRUE(leftOfItem);
    // Right alignment of a narrower text ends at the right edge.
    Canvas d(80, 20);
    ASSERT_EQ(Draw(d, {0, 0, 80, 20}, "\x01", IPF_RIGHT), 1);
    // The icon is 16 wide and so starts at x = 64. Its box begins two pixels in, which puts the
    // grey border at 66.
    EXPECT_EQ(d->GetPixel(80 - 16 + 2, 2), gdi::RGB(192, 192, 192));
}

TEST_F(ItemPaint, UserDrawAndFocus) {
    Recorder recorder;
    Canvas c(40, 20);
    // The callback gets the whole item rectangle and an empty text, although the command carries
    // an argument.
    ASSERT_EQ(Draw(c, {0, 0, 40, 20}, "\x18" "UDanything.a", 0, &recorder), 1);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], (gdi::RectL{0, 0, 40, 20}));
    EXPECT_EQ(recorder.texts[0], "");
    EXPECT_EQ(Draw(c, {0, 0, 40, 20}, "\x18" "UD.", 0, nullptr), 1);  // no callback, no call

    Canvas f(40, 20);
    // The line takes row 19 of the 20, so the focus rectangle has to end one row higher to stay
    // visible.
    painter.m_nHLineStyle = LINE_SOLID;
    ASSERT_EQ(Draw(f, {0, 0, 40, 20}, "", IPF_FOCUS), 1);
    EXPECT_EQ(f->GetPixel(0, 19), 0u);  // the bottom line, black
    EXPECT_EQ(f->GetPixel(0, 18), 0u);  // the focus rectangle's bottom, raised by one
}

TEST_F(ItemPaint, LeavesNoObjectsAndRestoresTheContext) {
    Canvas c(120, 40);
    const gdi::Handle font0 = c->GetCurrentObject(gdi::OBJ_FONT);
    const gdi::Handle pen0 = c->GetCurrentObject(gdi::OBJ_PEN);
    const gdi::Handle brush0 = c->GetCurrentObject(gdi::OBJ_BRUSH);
    // The count is taken once the canvas exists, so its own objects are in both numbers and a
    // difference can come just from the painter.
    const std::size_t live = gdi::liveObjectCount();
    // The text changes the font three times, draws figures with pens and brushes of their own and
    // breaks the line, so that the main kinds of temporary object are made and must be given up
    // again.
    const std::string text = "\x01\x18" "FCArial,9,B.a\x18" "FCArial,14.b\x18" "DRB255,0,0/2:C0,0,255/0/2:F10,0,20,10,0,10."
                             "\x18" "SBc\x1A" "d\x18" "FCTimes,8.e";
    ASSERT_EQ(Draw(c, {0, 0, 120, 40}, text, IPF_FOCUS), 1);
    EXPECT_EQ(gdi::liveObjectCount(), live);
    EXPECT_EQ(c->GetCurrentObject(gdi::OBJ_FONT), font0);
    EXPECT_EQ(c->GetCurrentObject(gdi::OBJ_PEN), pen0);
    EXPECT_EQ(c->GetCurrentObject(gdi::OBJ_BRUSH), brush0);
    EXPECT_EQ(c->GetBkMode(), gdi::TRANSPARENT);
    gdi::RectL r;
    // Measuring goes through the same font commands as drawing, so it has to clean up after itself
    // as well.
    ASSERT_EQ(painter.DrawItemText(IPF_MEASURE, c.dc.get(), &r, text.c_str(), nullptr), 1);
    EXPECT_EQ(gdi::liveObjectCount(), live);
}

// ---- icon strips ----

TEST_F(ItemPaint, IconStripsAndMasks) {
    clsIconStrip s;
    EXPECT_EQ(s.IconCount(), 0);
    // The count is the bitmap's width divided by the icon width, with the rest dropped: 48 / 16 is
    // 3 and 48 / 20 is 2. A width of 0 gives 0 and is not used as a divisor.
    s.m_hBitmap = strip.m_hBitmap;
    EXPECT_EQ(s.IconCount(), 3);
    s.m_nIconWidth = 0;
    EXPECT_EQ(s.IconCount(), 0);
    s.m_nIconWidth = 20;
    EXPECT_EQ(s.IconCount(), 2);
    // The bitmap belongs to the fixture's strip, so it is taken away here without being deleted.
    // With no bitmap there is nothing to make a mask from, and the handle stays 0.
    s.m_hBitmap = 0;
    s.RebuildMask();
    EXPECT_EQ(s.m_hMask, 0);

    // The mask is white exactly where the strip is magenta.
    Canvas m(48, 15);
    Canvas b(48, 15);
    {
        // The block ends the source context, and with it the selection of the strip's bitmaps,
        // before they are used for drawing further down.
        auto source = gdi::DeviceContext::memory();
        source->SelectObject(strip.m_hMask);
        m->BitBlt(0, 0, 48, 15, source.get(), 0, 0, gdi::SRCCOPY);
        source->SelectObject(strip.m_hBitmap);
        b->BitBlt(0, 0, 48, 15, source.get(), 0, 0, gdi::SRCCOPY);
    }
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(m->GetPixel(x, y) == gdi::RGB(255, 255, 255), b->GetPixel(x, y) == gdi::RGB(255, 0, 255)) << x << "," << y;
    EXPECT_EQ(MakeIconMask(0, 0), 0);

    // Drawn through the mask, the transparent pixels keep what was there.
    Canvas d(16, 15);
    // On an uneven ground a pixel that was overwritten by mistake differs from what was there. On
    // a plain one the error could go unseen.
    gdi_testing::paintVaried(*d.dc);
    // The deep copy is needed because the next call draws on the same surface.
    const QImage before = qimage(d->surface()).copy();
    // The last two arguments are the offset into the strip. An x of 16 selects icon 1, which is
    // why the comparison reads b at 16 + x.
    DrawTransparentIcon(d.dc.get(), 0, 0, 16, 15, strip.m_hBitmap, strip.m_hMask, 16, 0);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x) {
            const gdi::Colour icon = b->GetPixel(16 + x, y);
            const QRgb want = icon == gdi::RGB(255, 0, 255) ? before.pixel(x, y)
                                                            : qRgb(gdi::GetRValue(icon), gdi::GetGValue(icon), gdi::GetBValue(icon));
            ASSERT_EQ(qimage(d->surface()).pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
        }
}

TEST_F(ItemPaint, CopiedBitmapsAndRecords) {
    // The copy has its own handle, to be deleted by the caller, and the same size, depth and bits
    // as its source. A bitmap of one bit per pixel stays so and is not converted to the screen's
    // depth.
    const gdi::Handle copy = CopyBitmap(strip.m_hBitmap);
    ASSERT_NE(copy, 0);
    EXPECT_NE(copy, strip.m_hBitmap);
    gdi::BitmapInfo a, b;
    ASSERT_TRUE(gdi::GetObject(copy, a));
    ASSERT_TRUE(gdi::GetObject(strip.m_hBitmap, b));
    EXPECT_EQ(a.bmWidth, b.bmWidth);
    EXPECT_EQ(a.bmHeight, b.bmHeight);
    EXPECT_EQ(a.bmBitsPixel, b.bmBitsPixel);
    std::vector<std::uint8_t> x(static_cast<std::size_t>(a.bmWidthBytes * a.bmHeight)), y(x.size());
    gdi::GetBitmapBits(copy, static_cast<long>(x.size()), x.data());
    gdi::GetBitmapBits(strip.m_hBitmap, static_cast<long>(y.size()), y.data());
    EXPECT_EQ(x, y);
    gdi::DeleteObject(copy);
    const gdi::Handle mono = CopyBitmap(pattern);
    ASSERT_TRUE(gdi::GetObject(mono, a));
    EXPECT_EQ(a.bmBitsPixel, 1);
    gdi::DeleteObject(mono);
    EXPECT_EQ(CopyBitmap(0), 0);

    const struct {
        const char* text;
        std::int32_t data;
        const char* stored;
    } records[] = {{"abc", 42, "abc"}, {"", -1, ""}, {nullptr, 7, ""}};
    for (const auto& r : records) {
        // The record goes from MakeItemRecord to FreeItemRecord, and its text is read in between.
        // A null text is stored as an empty one, and the pointer for the data may be null if the
        // number is not wanted.
        ItemRecord rec = MakeItemRecord(r.text, r.data);
        std::int32_t data = 0;
        EXPECT_STREQ(ItemRecordText(rec, &data), r.stored);
        EXPECT_EQ(data, r.data);
        EXPECT_STREQ(ItemRecordText(rec, nullptr), r.stored);
        FreeItemRecord(rec);
    }
    EXPECT_EQ(ItemRecordText(nullptr, nullptr), nullptr);
}

TEST_F(ItemPaint, ResourceBitmaps) {
    Canvas p(8, 8);
    // Filling with black through the pattern shows its bits directly: '#' where x + y is even.
    FillRectColor(p.dc.get(), {0, 0, 8, 8}, gdi::RGB(0, 0, 0), pattern);
    EXPECT_EQ(gdi_testing::grid(*p.dc), gdi_testing::rows("#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.",
                                                           ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"));
    // Icon 0 empty; icons 1 and 2 boxes at 2,2 with a light grey border; icon 2 crossed.
    Canvas b(48, 15);
    auto source = gdi::DeviceContext::memory();
    source->SelectObject(strip.m_hBitmap);
    b->BitBlt(0, 0, 48, 15, source.get(), 0, 0, gdi::SRCCOPY);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 15; ++y) ASSERT_EQ(b->GetPixel(x, y), gdi::RGB(255, 0, 255));
    // The boxes begin two pixels into their icons, at 16 + 2 and 32 + 2. They are 11 pixels
    // square, so left + 10 is still border and left + 11 is ground again.
    for (const int left : {18, 34}) {
        EXPECT_EQ(b->GetPixel(left, 2), gdi::RGB(192, 192, 192));
        EXPECT_EQ(b->GetPixel(left + 10, 12), gdi::RGB(192, 192, 192));
        EXPECT_EQ(b->GetPixel(left - 1, 2), gdi::RGB(255, 0, 255));
        EXPECT_EQ(b->GetPixel(left + 11, 13), gdi::RGB(255, 0, 255));
    }
    EXPECT_EQ(b->GetPixel(18 + 5, 2 + 5), gdi::RGB(255, 255, 255));
    // The cross is tested at its centre and near its two upper ends, and the white pixel between
    // those ends shows that the box is not simply filled.
    EXPECT_EQ(b->GetPixel(34 + 5, 2 + 5), gdi::RGB(0, 0, 0));
    EXPECT_EQ(b->GetPixel(34 + 1, 2 + 1), gdi::RGB(0, 0, 0));
    EXPECT_EQ(b->GetPixel(34 + 9, 2 + 1), gdi::RGB(0, 0, 0));
    EXPECT_EQ(b->GetPixel(34 + 5, 2 + 1), gdi::RGB(255, 255, 255));
}

// ---- golden images ----

TEST_F(ItemPaint, GoldenIcons) {
    Canvas c(120, 20);
    painter.m_nBackgroundMode = 1;
    ASSERT_EQ(Draw(c, {0, 0, 120, 20}, "\x01" "Off \x02" "On"), 1);
    EXPECT_TRUE(platform::testing::matchesGolden(qimage(c->surface()), "itempaint_icons"));
}

TEST_F(ItemPaint, GoldenColumns) {
    painter.SetColumnCount(2);
    painter.SetColumnWidth(0, 100);
    painter.SetColumnWidth(1, 50);
    painter.m_nVLineStyle = LINE_SOLID;
    painter.m_crVLine = gdi::RGB(0, 0, 128);
    painter.m_nHLineStyle = LINE_DOTTED;
    Canvas c(200, 18);
    c->SetBkColor(gdi::RGB(255, 255, 224));
    // The second text is wider than its 50 pixels and must be cut at the column's line. The third
    // lies after the last stop, where no column bounds it, and changes its colour on the way.
    ASSERT_EQ(Draw(c, {0, 0, 200, 18}, "\x02" "Name\x19" "Width, far too long\x19" "\x18" "FG200,0,0.End"), 1);
    EXPECT_TRUE(platform::testing::matchesGolden(qimage(c->surface()), "itempaint_columns"));
}

TEST_F(ItemPaint, GoldenPolygon) {
    Canvas c(80, 24);
    painter.m_crDrawing = gdi::RGB(0, 128, 0);
    // The first figure is built from signed steps that each start at the point before, and the
    // second from percentages of the item. The x between them shows that text goes on after a
    // figure.
    ASSERT_EQ(Draw(c, {0, 0, 80, 24}, "\x18" "DRB:C0,0,0:M2,11:F+10,-10,+10,+10,-10,+10.x\x18" "DRB255,0,0/5:P=0/0/2:M40,2:F!200,!100,40,20."),
              1);
    EXPECT_TRUE(platform::testing::matchesGolden(qimage(c->surface()), "itempaint_polygon"));
}

TEST_F(ItemPaint, GoldenLinesAndCentredText) {
    Canvas c(120, 44);
    // The two lines have different fonts and widths, so the image shows that each is centred by
    // its own width.
    ASSERT_EQ(Draw(c, {0, 0, 120, 44}, "First line\x1A" "\x18" "FCArial,9,BU.Second", IPF_CENTRE), 1);
    EXPECT_TRUE(platform::testing::matchesGolden(qimage(c->surface()), "itempaint_lines"));
}
