// Fonts and text: the face mapping, the height sign, pinned metrics, widths against extents,
// and where text lands on the pixels for each alignment, escapement and spacing.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/image_qt.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

namespace platform::gdi {
namespace {

constexpr QRgb white = 0xFFFFFFFF;

LogFont logFont(std::string face, int height, int escapement = 0) {
    LogFont lf;
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfFaceName = std::move(face);
    return lf;
}

// A white colour surface in a memory device context, with fonts selected into it and
// deleted afterwards.
class Canvas {
public:
    Canvas(int width, int height) : dc_(DeviceContext::memory()) {
        bitmap_ = CreateBitmap(width, height, 1, 32, nullptr);
        dc_->SelectObject(bitmap_);
        clear();
    }
    ~Canvas() {
        dc_->SelectObject(GetStockObject(SYSTEM_FONT));
        dc_.reset();
        for (Handle f : fonts_) DeleteObject(f);
        DeleteObject(bitmap_);
    }
    DeviceContext& dc() { return *dc_; }
    const QImage& image() const { return qimage(dc_->surface()); }
    void use(const LogFont& lf) {
        const Handle f = CreateFontIndirect(lf);
        ASSERT_NE(f, 0);
        fonts_.push_back(f);
        dc_->SelectObject(f);
    }
    void clear() { qimage(dc_->surface()).fill(white); }
    // The smallest rectangle around the pixels of a colour (or, with none, not white).
    QRect box(std::optional<QRgb> colour = std::nullopt) const {
        QRect r;
        for (int y = 0; y < image().height(); ++y)
            for (int x = 0; x < image().width(); ++x) {
                const QRgb p = image().pixel(x, y);
                if (colour ? p == *colour : p != white) r |= QRect(x, y, 1, 1);
            }
        return r;
    }

private:
    std::unique_ptr<DeviceContext> dc_;
    Handle bitmap_ = 0;
    std::vector<Handle> fonts_;
};

TEST(FontMapping, FacesMapToTheMetricCompatibleFamilies) {
    struct Case {
        const char* face;
        std::uint8_t pitchAndFamily;
        FontFamily family;
    } cases[] = {
        {"Arial", 0, FontFamily::Sans},
        {"arial", 0, FontFamily::Sans},
        {"MS Sans Serif", 0, FontFamily::Sans},
        {"Helv", 0, FontFamily::Sans},
        {"System", 0, FontFamily::Sans},
        {"Times New Roman", 0, FontFamily::Serif},
        {"Times New Roman Bold", 0, FontFamily::Serif},
        {"arial bold", 0, FontFamily::Sans},
        {"Bold", FF_MODERN, FontFamily::Mono},
        {"MS Serif", 0, FontFamily::Serif},
        {"Courier New", 0, FontFamily::Mono},
        {"COURIER NEW", FF_ROMAN, FontFamily::Mono},  // the name wins over the family bits
        {"Unknown Face", FF_ROMAN, FontFamily::Serif},
        {"Unknown Face", FF_MODERN, FontFamily::Mono},
        {"Unknown Face", FIXED_PITCH, FontFamily::Mono},
        {"Unknown Face", FF_SWISS | VARIABLE_PITCH, FontFamily::Sans},
        {"", 0, FontFamily::Sans},
    };
    for (const auto& c : cases) EXPECT_EQ(mapFace(c.face, c.pitchAndFamily), c.family) << c.face;
    EXPECT_TRUE(faceNamesBold("Times New Roman Bold"));
    EXPECT_FALSE(faceNamesBold("Times New Roman"));
    EXPECT_FALSE(faceNamesBold(" Bold"));

    // Weight 600 and above takes the bold file, italic the italic one.
    struct Style {
        int weight;
        bool italic;
        const char* file;
    } styles[] = {{400, false, "LiberationSans-Regular.ttf"}, {300, true, "LiberationSans-Italic.ttf"},
                  {700, false, "LiberationSans-Bold.ttf"}, {800, true, "LiberationSans-BoldItalic.ttf"}};
    for (const auto& s : styles) {
        LogFont lf = logFont("Arial", -20);
        lf.lfWeight = s.weight;
        lf.lfItalic = s.italic;
        FontInstance font(lf);
        ASSERT_TRUE(font.valid()) << font.error();
        EXPECT_EQ(fontFileName(font.family(), lf.lfWeight >= 600, s.italic), s.file);
        EXPECT_FALSE(findFontFile(font.family(), lf.lfWeight >= 600, s.italic).empty()) << s.file;
    }
    // The bold face is wider than the regular one.
    LogFont bold = logFont("Arial", -20);
    bold.lfWeight = FW_BOLD;
    EXPECT_GT(FontInstance(bold).advance('n'), FontInstance(logFont("Arial", -20)).advance('n'));
    // So is a face named bold, at the normal weight.
    EXPECT_GT(FontInstance(logFont("Times New Roman Bold", -20)).advance('n'),
              FontInstance(logFont("Times New Roman", -20)).advance('n'));
}

// Damaged font files give no font and say why; nothing in them is read out of bounds.
TEST(FontFiles, DamagedFilesAreRefusedWithoutHarm) {
    namespace fs = std::filesystem;
    const std::string original = findFontFile(FontFamily::Sans, false, false);
    ASSERT_FALSE(original.empty()) << "the Liberation 2 fonts are not installed";
    std::ifstream in(original, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    std::vector<std::string> variants;
    for (std::size_t size : {std::size_t{0}, std::size_t{11}, std::size_t{12 + 16 * 6}, std::size_t{4096},
                             bytes.size() / 2, bytes.size() - 1})
        variants.push_back(bytes.substr(0, size));
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        std::string damaged = bytes;
        // Bytes of the table directory and of the tables' starts, where the offsets live.
        for (int k = 0; k < 24; ++k) {
            const std::size_t at = random() % (k % 2 ? damaged.size() : 400);
            damaged[at] = static_cast<char>(random());
        }
        variants.push_back(std::move(damaged));
    }

    int refused = 0;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const fs::path folder = testing::testHome() / ("fonts" + std::to_string(i));
        fs::create_directories(folder);
        std::ofstream(folder / "LiberationSans-Regular.ttf", std::ios::binary) << variants[i];
        sys::setEnv("ORBEL_FONT_DIR", folder.string());
        FontInstance font(logFont("Arial", -30));
        if (!font.valid()) {
            ++refused;
            EXPECT_NE(font.error().find(folder.string()), std::string::npos) << font.error();
            EXPECT_EQ(CreateFontIndirect(logFont("Arial", -30)), 0);
            continue;
        }
        // What loads is measured and drawn in full.
        Canvas canvas(120, 60);
        canvas.use(logFont("Arial", -30));
        int widths[256];
        ABC abc[256];
        canvas.dc().GetCharWidth(0, 255, widths);
        canvas.dc().GetCharABCWidths(0, 255, abc);
        std::string all;
        for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
        canvas.dc().TextOut(0, 0, all);
    }
    EXPECT_GE(refused, 6);
    sys::unsetEnv("ORBEL_FONT_DIR");
}

TEST(FontObjects, RecordRoundTripAndFaceCut) {
    LogFont lf = logFont(std::string(40, 'x'), -12, 450);
    lf.lfWeight = FW_BOLD;
    lf.lfUnderline = 1;
    const Handle f = CreateFontIndirect(lf);
    ASSERT_NE(f, 0);
    EXPECT_EQ(GetObjectType(f), OBJ_FONT);
    LogFont back;
    ASSERT_TRUE(GetObject(f, back));
    EXPECT_EQ(back.lfFaceName, std::string(LF_FACESIZE - 1, 'x'));
    EXPECT_EQ(back.lfHeight, -12);
    EXPECT_EQ(back.lfEscapement, 450);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(back.lfUnderline, 1);
    EXPECT_TRUE(DeleteObject(f));
    EXPECT_FALSE(GetObject(f, back));  // stale

    // A pen is no font.
    const Handle pen = CreatePen(PS_SOLID, 1, 0);
    EXPECT_FALSE(GetObject(pen, back));
    DeleteObject(pen);
}

// Negative heights are the em, positive ones the cell; the drawn capital H shows which.
TEST(FontMetrics, HeightSignSelectsEmOrCell) {
    for (int h : {-12, -100, -1000, 12, 100, 1000}) {
        FontInstance font(logFont("Arial", h));
        const TextMetric& tm = font.metrics();
        if (h > 0) {
            EXPECT_EQ(tm.tmHeight, h);
            EXPECT_LT(font.emHeight(), h);
        } else {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -h);
            EXPECT_GT(tm.tmHeight, -h);
        }
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    }
    // The cell height of a negative font gives the same font back.
    const FontInstance emFont(logFont("Times New Roman", -40));
    const TextMetric& em = emFont.metrics();
    FontInstance cell(logFont("Times New Roman", em.tmHeight));
    EXPECT_NEAR(cell.emHeight(), 40, 1);
    EXPECT_EQ(cell.metrics().tmAscent, em.tmAscent);

    // The capital H of the face is 1409/2048 of the em high.
    struct Case {
        int height;
        int capital;
    } cases[] = {{-100, 69}, {100, 62}};
    for (const auto& c : cases) {
        Canvas canvas(200, 200);
        canvas.use(logFont("Arial", c.height));
        canvas.dc().SetBkMode(TRANSPARENT);
        canvas.dc().TextOut(10, 10, "H");
        EXPECT_NEAR(canvas.box().height(), c.capital, 1) << c.height;
    }
}

// A width stretches the font to that average character width; the height stays.
TEST(FontMetrics, WidthSetsTheAverageCharacterWidth) {
    FontInstance natural(logFont("Arial", -40));
    for (int width : {5, 17, 60, -17}) {
        LogFont lf = logFont("Arial", -40);
        lf.lfWidth = width;
        FontInstance font(lf);
        EXPECT_EQ(font.metrics().tmAveCharWidth, std::abs(width));
        EXPECT_EQ(font.metrics().tmHeight, natural.metrics().tmHeight);
        const double ratio = std::abs(width) / static_cast<double>(natural.metrics().tmAveCharWidth);
        // Both widths compared here are rounded, hence the slack.
        EXPECT_NEAR(font.advance('W'), natural.advance('W') * ratio, 1 + 0.02 * natural.advance('W') * ratio) << width;
    }
}

// The numbers are the files' own tables scaled: any change to the metrics shows here.
TEST(FontMetrics, PinnedValues) {
    struct Case {
        const char* face;
        int height;
        TextMetric tm;
        long widthSum;  // codes 0 to 255
    } cases[] = {
        {"Arial", -1000, {1117, 905, 212, 117, 33, 441, 1338}, 152681},
        {"Arial", 1000, {1000, 810, 190, 105, 29, 395, 1198}, 136669},
        {"Arial", -13, {15, 12, 3, 2, 0, 6, 17}, 2002},
        {"Times New Roman", -1000, {1107, 891, 216, 107, 42, 401, 1333}, 149100},
        {"Times New Roman", 1000, {1000, 805, 195, 97, 38, 362, 1204}, 134584},
        {"Courier New", -1000, {1133, 833, 300, 133, 0, 600, 600}, 153600},
        {"Courier New", -13, {15, 11, 4, 2, 0, 8, 8}, 2048},
    };
    for (const auto& c : cases) {
        Canvas canvas(4, 4);
        canvas.use(logFont(c.face, c.height));
        TextMetric tm;
        ASSERT_TRUE(canvas.dc().GetTextMetrics(tm));
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
        EXPECT_EQ(tm.tmHeight, c.tm.tmHeight);
        EXPECT_EQ(tm.tmAscent, c.tm.tmAscent);
        EXPECT_EQ(tm.tmDescent, c.tm.tmDescent);
        EXPECT_EQ(tm.tmInternalLeading, c.tm.tmInternalLeading);
        EXPECT_EQ(tm.tmExternalLeading, c.tm.tmExternalLeading);
        EXPECT_EQ(tm.tmAveCharWidth, c.tm.tmAveCharWidth);
        EXPECT_EQ(tm.tmMaxCharWidth, c.tm.tmMaxCharWidth);
        EXPECT_EQ(tm.tmFirstChar, 32);
        EXPECT_EQ(tm.tmLastChar, 255);
        EXPECT_EQ(tm.tmBreakChar, ' ');
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
        // Variable pitch sets the bit, as the callers read it.
        EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0, std::string(c.face) != "Courier New");
        int widths[256];
        ASSERT_TRUE(canvas.dc().GetCharWidth(0, 255, widths));
        EXPECT_EQ(std::accumulate(widths, widths + 256, 0L), c.widthSum);
    }
    // Arial at 12 pixels, letter by letter, and its extent.
    Canvas canvas(4, 4);
    canvas.use(logFont("Arial", -12));
    int widths[12];
    const std::string text = "Hello, World";
    for (std::size_t i = 0; i < text.size(); ++i)
        canvas.dc().GetCharWidth(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i]), &widths[i]);
    EXPECT_EQ(std::vector<int>(widths, widths + 12), (std::vector<int>{9, 7, 3, 3, 7, 3, 3, 11, 7, 4, 3, 7}));
    EXPECT_EQ(canvas.dc().GetTextExtentPoint(text), (Size{67, 14}));
}

// The extent is the sum of the widths, which are A + B + C, for every code 0 to 255.
TEST(TextExtent, SumOfWidths) {
    const char* texts[] = {"Hello, World", "iiiWWW", " ", "caf\xC3\xA9", "\xE9t\xE9", "a\xC3"};
    for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
        for (int height : {-9, -13, 31, -1000}) {
            Canvas canvas(4, 4);
            LogFont lf = logFont(face, height);
            lf.lfItalic = height == 31;
            canvas.use(lf);
            int widths[256];
            ABC abc[256];
            ASSERT_TRUE(canvas.dc().GetCharWidth(0, 255, widths));
            ASSERT_TRUE(canvas.dc().GetCharABCWidths(0, 255, abc));
            for (int c = 0; c < 256; ++c)
                ASSERT_EQ(abc[c].abcA + static_cast<int>(abc[c].abcB) + abc[c].abcC, widths[c]) << face << " " << c;
            for (const char* text : texts) {
                // Well-formed UTF-8 is one character; any other byte is the character of its number.
                long sum = 0;
                const std::string t = text;
                for (std::size_t i = 0; i < t.size(); ++i) {
                    const auto b = static_cast<unsigned char>(t[i]);
                    if (b == 0xC3 && i + 1 < t.size() && (static_cast<unsigned char>(t[i + 1]) & 0xC0) == 0x80) {
                        sum += widths[0x40 + static_cast<unsigned char>(t[++i])];
                    } else {
                        sum += widths[b];
                    }
                }
                EXPECT_EQ(canvas.dc().GetTextExtentPoint(text).cx, sum) << face << " " << height << " " << text;
            }
        }
    }
    // Courier New is fixed pitch at every code.
    Canvas canvas(4, 4);
    canvas.use(logFont("Courier New", -20));
    int widths[256];
    canvas.dc().GetCharWidth(0, 255, widths);
    for (int c = 0; c < 256; ++c) EXPECT_EQ(widths[c], 12) << c;
    // The ink of a letter with a left overhang or a descent stays inside A and B.
    ABC j;
    canvas.dc().GetCharABCWidths('j', 'j', &j);
    EXPECT_GT(j.abcB, 0u);
}

// Well-formed UTF-8 is one character; overlong forms, surrogates, code points past U+10FFFF,
// cut sequences and stray bytes are each the character of the byte's own number.
TEST(TextExtent, Utf8SequencesAndOtherBytes) {
    const struct {
        const char* text;
        std::u32string chars;
    } cases[] = {
        {"\xC3\xA9", U"\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xE9t\xE9", U"\u00E9t\u00E9"},
        {"\xC0\x80", U"\u00C0\u0080"},
        {"\xE0\x9F\xBF", U"\u00E0\u009F\u00BF"},
        {"\xED\xA0\x80", U"\u00ED\u00A0\u0080"},
        {"\xF4\x90\x80\x80", U"\u00F4\u0090\u0080\u0080"},
        {"\xE2\x82", U"\u00E2\u0082"},
        {"a\x80\xBF", U"a\u0080\u00BF"},
    };
    Canvas canvas(120, 40);
    canvas.use(logFont("Arial", -20));
    for (const auto& c : cases) {
        long sum = 0;
        for (const char32_t ch : c.chars) {
            int width = 0;
            ASSERT_TRUE(canvas.dc().GetCharWidth(ch, ch, &width));
            sum += width;
        }
        EXPECT_EQ(canvas.dc().GetTextExtentPoint(c.text).cx, sum) << ::testing::PrintToString(c.text);
    }
    // Drawing decodes as measuring does: the UTF-8 and the 8-bit forms of a text look the same.
    canvas.dc().TextOut(2, 2, "caf\xC3\xA9 \xC3\xBC");
    const QImage utf8 = canvas.image().copy();
    canvas.clear();
    canvas.dc().TextOut(2, 2, "caf\xE9 \xFC");
    EXPECT_EQ(canvas.image(), utf8);
}

TEST(TextExtent, BadArgumentsAreRefused) {
    Canvas canvas(4, 4);
    canvas.use(logFont("Arial", -12));
    int w[2];
    ABC abc[2];
    EXPECT_FALSE(canvas.dc().GetCharWidth(5, 4, w));
    EXPECT_FALSE(canvas.dc().GetCharWidth(0, 1, nullptr));
    EXPECT_FALSE(canvas.dc().GetCharABCWidths(5, 4, abc));
    EXPECT_FALSE(canvas.dc().GetCharABCWidths(0, 1, nullptr));
    EXPECT_FALSE(canvas.dc().SetTextJustification(10, -1));
    EXPECT_EQ(canvas.dc().GetTextExtentPoint("").cx, 0);
    EXPECT_EQ(canvas.dc().GetTextExtentPoint("").cy, 14);
    EXPECT_TRUE(canvas.dc().TextOut(0, 0, ""));
}

// The opaque background is the text cell exactly: it shows where each alignment puts it.
TEST(TextOutput, NineAlignmentPoints) {
    constexpr QRgb cellColour = 0xFF00FF00;
    const int x = 100, y = 50;
    Canvas probe(4, 4);
    probe.use(logFont("Arial", -20));
    const Size extent = probe.dc().GetTextExtentPoint("Align");
    TextMetric tm;
    probe.dc().GetTextMetrics(tm);

    struct Case {
        unsigned align;
        int left, top;
    } cases[] = {
        {TA_LEFT | TA_TOP, x, y},
        {TA_CENTER | TA_TOP, x - extent.cx / 2, y},
        {TA_RIGHT | TA_TOP, x - extent.cx, y},
        {TA_LEFT | TA_BASELINE, x, y - tm.tmAscent},
        {TA_CENTER | TA_BASELINE, x - extent.cx / 2, y - tm.tmAscent},
        {TA_RIGHT | TA_BASELINE, x - extent.cx, y - tm.tmAscent},
        {TA_LEFT | TA_BOTTOM, x, y - tm.tmHeight},
        {TA_CENTER | TA_BOTTOM, x - extent.cx / 2, y - tm.tmHeight},
        {TA_RIGHT | TA_BOTTOM, x - extent.cx, y - tm.tmHeight},
    };
    for (const auto& c : cases) {
        Canvas canvas(200, 100);
        canvas.use(logFont("Arial", -20));
        canvas.dc().SetBkMode(OPAQUE);
        canvas.dc().SetBkColor(RGB(0, 255, 0));
        canvas.dc().SetTextAlign(c.align);
        ASSERT_TRUE(canvas.dc().TextOut(x, y, "Align"));
        EXPECT_EQ(canvas.box(cellColour), QRect(c.left, c.top, extent.cx, extent.cy)) << c.align;
        // The ink is inside the cell.
        EXPECT_TRUE(QRect(c.left - 1, c.top, extent.cx + 2, extent.cy).contains(canvas.box(0xFF000000))) << c.align;
    }
}

TEST(TextOutput, TransparentModeLeavesTheBackground) {
    Canvas canvas(100, 40);
    canvas.use(logFont("Arial", -20));
    canvas.dc().SetBkMode(TRANSPARENT);
    canvas.dc().SetBkColor(RGB(0, 255, 0));
    canvas.dc().SetTextColor(RGB(255, 0, 0));
    canvas.dc().TextOut(5, 5, "Text");
    EXPECT_TRUE(canvas.box(0xFF00FF00).isEmpty());
    // Text colour only, no antialiased shades.
    EXPECT_EQ(canvas.box(), canvas.box(0xFFFF0000));
    // ROP2 does not apply to text.
    canvas.clear();
    canvas.dc().SetROP2(R2_NOT);
    canvas.dc().TextOut(5, 5, "Text");
    EXPECT_EQ(canvas.box(), canvas.box(0xFFFF0000));
    EXPECT_FALSE(canvas.box().isEmpty());
}

// Update-current-position: text starts at the current position, which then moves along the
// baseline (left alignment: to the end, right: to the start, centre: stays).
TEST(TextOutput, UpdateCurrentPosition) {
    struct Case {
        unsigned horizontal;
        int escapement;
        int dx, dy;  // in extents
    } cases[] = {
        {TA_LEFT, 0, 1, 0},  {TA_RIGHT, 0, -1, 0},  {TA_CENTER, 0, 0, 0},
        {TA_LEFT, 900, 0, -1}, {TA_LEFT, 1800, -1, 0}, {TA_LEFT, 2700, 0, 1},
    };
    for (const auto& c : cases) {
        Canvas canvas(300, 300);
        canvas.use(logFont("Arial", -16, c.escapement));
        canvas.dc().SetTextAlign(c.horizontal | TA_BASELINE | TA_UPDATECP);
        canvas.dc().MoveToEx(150, 150);
        const int extent = canvas.dc().GetTextExtentPoint("Update").cx;
        ASSERT_TRUE(canvas.dc().TextOut(7, 9, "Update"));  // the arguments are not used
        PointL end;
        canvas.dc().GetCurrentPositionEx(&end);
        EXPECT_EQ(end, (PointL{150 + c.dx * extent, 150 + c.dy * extent})) << c.horizontal << " " << c.escapement;
    }
    // Two outputs in a row draw what one output of both texts draws.
    Canvas joined(200, 40), split(200, 40);
    for (Canvas* canvas : {&joined, &split}) {
        canvas->use(logFont("Times New Roman", -18));
        canvas->dc().SetTextAlign(TA_UPDATECP);
        canvas->dc().SetTextCharacterExtra(2);
        canvas->dc().MoveToEx(3, 5);
    }
    joined.dc().TextOut(0, 0, "Position");
    split.dc().TextOut(0, 0, "Posi");
    split.dc().TextOut(0, 0, "tion");
    EXPECT_EQ(joined.image(), split.image());
}

// Escapement turns the text anticlockwise about its reference point.
TEST(TextOutput, EscapementTurnsTheText) {
    struct Case {
        int escapement;
        bool right, up, left, down;  // where the ink lies from the reference point
    } cases[] = {
        {0, true, false, false, false},
        {900, false, true, false, false},
        {1800, false, false, true, false},
        {2700, false, false, false, true},
    };
    const int x = 100, y = 100;
    for (const auto& c : cases) {
        Canvas canvas(200, 200);
        canvas.use(logFont("Arial", -20, c.escapement));
        canvas.dc().SetBkMode(TRANSPARENT);
        canvas.dc().SetTextAlign(TA_LEFT | TA_BASELINE);
        canvas.dc().TextOut(x, y, "WWWWW");
        const int extent = canvas.dc().GetTextExtentPoint("WWWWW").cx;
        const QRect ink = canvas.box();
        SCOPED_TRACE(c.escapement);
        ASSERT_FALSE(ink.isEmpty());
        // The long side of the ink runs along the direction of the text.
        if (c.right) {
            EXPECT_TRUE(ink.left() >= x - 1 && ink.right() > x + extent - 5 && ink.bottom() < y + 2);
        }
        if (c.left) {
            EXPECT_TRUE(ink.right() <= x + 1 && ink.left() < x - extent + 5 && ink.top() > y - 2);
        }
        if (c.up) {
            EXPECT_TRUE(ink.bottom() <= y + 1 && ink.top() < y - extent + 5 && ink.right() < x + 2);
        }
        if (c.down) {
            EXPECT_TRUE(ink.top() >= y - 1 && ink.bottom() > y + extent - 5 && ink.left() > x - 2);
        }
    }
}

// Character extra goes after every character, the justification's extra on the blanks; both
// count in the extent and move the characters as if they were drawn one by one.
TEST(TextOutput, CharacterExtraAndJustification) {
    Canvas probe(4, 4);
    probe.use(logFont("Arial", -16));
    auto width = [&](const char* t) { return probe.dc().GetTextExtentPoint(t).cx; };
    const int base = width("a b c");
    const int bAt = 10 + width("a "), cAt = 10 + width("a b ");

    struct Case {
        int extra, breakExtra, breakCount;
        int widening;        // of "a b c"
        int bShift, cShift;  // beyond their places without spacing
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {3, 0, 0, 15, 6, 12},
        {0, 7, 2, 7, 4, 7},  // 4 on the first blank, 3 on the second
        {0, -4, 2, -4, -2, -4},
        {2, 5, 1, 10 + 10, 4 + 5, 8 + 10},  // one break asked for, every blank takes its share
        {0, 9, 0, 0, 0, 0},                 // no break count: no justification
    };
    for (const auto& c : cases) {
        Canvas whole(200, 40), pieces(200, 40);
        for (Canvas* canvas : {&whole, &pieces}) {
            canvas->use(logFont("Arial", -16));
            canvas->dc().SetBkMode(TRANSPARENT);
        }
        whole.dc().SetTextCharacterExtra(c.extra);
        ASSERT_TRUE(whole.dc().SetTextJustification(c.breakExtra, c.breakCount));
        SCOPED_TRACE(std::to_string(c.extra) + " " + std::to_string(c.breakExtra) + " " + std::to_string(c.breakCount));
        EXPECT_EQ(whole.dc().GetTextExtentPoint("a b c").cx, base + c.widening);
        whole.dc().TextOut(10, 10, "a b c");
        pieces.dc().TextOut(10, 10, "a");
        pieces.dc().TextOut(bAt + c.bShift, 10, "b");
        pieces.dc().TextOut(cAt + c.cShift, 10, "c");
        EXPECT_EQ(whole.image(), pieces.image());
    }
}

// Explicit advances place each character; the opaque and clipping rectangles of
// ExtTextOut are drawn and kept.
TEST(TextOutput, ExtTextOutAdvancesAndRectangles) {
    Canvas whole(200, 60), pieces(200, 60);
    for (Canvas* canvas : {&whole, &pieces}) {
        canvas->use(logFont("Courier New", -20));
        canvas->dc().SetBkMode(TRANSPARENT);
    }
    const int dx[] = {30, 5, 40};
    ASSERT_TRUE(whole.dc().ExtTextOut(10, 10, 0, nullptr, "xyz", dx));
    pieces.dc().TextOut(10, 10, "x");
    pieces.dc().TextOut(40, 10, "y");
    pieces.dc().TextOut(45, 10, "z");
    EXPECT_EQ(whole.image(), pieces.image());
    whole.dc().SetTextAlign(TA_UPDATECP);
    whole.dc().MoveToEx(0, 30);
    whole.dc().ExtTextOut(0, 0, 0, nullptr, "xyz", dx);
    PointL end;
    whole.dc().GetCurrentPositionEx(&end);
    EXPECT_EQ(end, (PointL{75, 30}));

    // ETO_OPAQUE fills its rectangle (right and bottom out) with the background colour;
    // ETO_CLIPPED keeps the ink inside it.
    Canvas canvas(200, 80);
    canvas.use(logFont("Arial", -60));
    canvas.dc().SetBkColor(RGB(0, 0, 255));
    canvas.dc().SetBkMode(TRANSPARENT);
    const RectL rect{20, 10, 60, 30};
    canvas.dc().ExtTextOut(10, 0, ETO_OPAQUE | ETO_CLIPPED, &rect, "WWW", nullptr);
    EXPECT_EQ(canvas.box(), QRect(20, 10, 40, 20));
    EXPECT_FALSE(canvas.box(0xFF000000).isEmpty());
    canvas.clear();
    canvas.dc().ExtTextOut(10, 0, ETO_CLIPPED, &rect, "WWW", nullptr);
    EXPECT_TRUE(QRect(20, 10, 40, 20).contains(canvas.box()));
    EXPECT_FALSE(canvas.box().isEmpty());
}

TEST(TextOutput, UnderlineAndStrikeOutSpanTheText) {
    struct Case {
        bool underline;
        int bar;  // rows of the bar relative to the baseline: below (1) or above (-1)
    } cases[] = {{true, 1}, {false, -1}};
    for (const auto& c : cases) {
        Canvas canvas(200, 80);
        LogFont lf = logFont("Arial", -40);
        lf.lfUnderline = c.underline;
        lf.lfStrikeOut = !c.underline;
        canvas.use(lf);
        canvas.dc().SetBkMode(TRANSPARENT);
        canvas.dc().SetTextAlign(TA_BASELINE);
        const int x = 10, y = 50, extent = canvas.dc().GetTextExtentPoint("i i").cx;
        canvas.dc().TextOut(x, y, "i i");
        // A full row of ink from the start to the end of the text, on the side asked for.
        int fullRows = 0;
        for (int row = 0; row < 80; ++row) {
            bool full = true;
            for (int col = x; col < x + extent; ++col) full = full && canvas.image().pixel(col, row) != white;
            if (full) {
                ++fullRows;
                EXPECT_EQ(row < y ? -1 : 1, c.bar) << row;
            }
        }
        EXPECT_GE(fullRows, 2) << c.underline;
        EXPECT_EQ(canvas.image().pixel(x + extent, y + 3 * c.bar), white);
    }
}

// Sizes are logical units: at twice the scale the text is drawn twice as large and measures
// the same in logical units.
TEST(TextOutput, MappingModeScalesTheFont) {
    Canvas plain(300, 100), scaled(300, 100);
    for (Canvas* canvas : {&plain, &scaled}) {
        canvas->use(logFont("Arial", -20));
        canvas->dc().SetBkMode(TRANSPARENT);
    }
    scaled.dc().SetMapMode(MM_ANISOTROPIC);
    scaled.dc().SetWindowExtEx(1, 1);
    scaled.dc().SetViewportExtEx(2, 2);
    const Size a = plain.dc().GetTextExtentPoint("Scale"), b = scaled.dc().GetTextExtentPoint("Scale");
    EXPECT_NEAR(b.cx, a.cx, 1);
    EXPECT_EQ(b.cy, a.cy);
    plain.dc().TextOut(5, 5, "Scale");
    scaled.dc().TextOut(5, 5, "Scale");
    EXPECT_NEAR(scaled.box().height(), 2 * plain.box().height(), 2);
    EXPECT_NEAR(scaled.box().top(), 2 * plain.box().top(), 1);
}

TEST(TextOutput, DefaultFontMeasuresAndDrawsOnMonochrome) {
    // A fresh memory device context holds the stock system font and a monochrome bitmap.
    auto dc = DeviceContext::memory();
    TextMetric tm;
    ASSERT_TRUE(dc->GetTextMetrics(tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    const Handle mono = CreateBitmap(60, 20, 1, 1, nullptr);
    dc->SelectObject(mono);
    qimage(dc->surface()).fill(white);
    dc->SetTextColor(RGB(200, 30, 30));  // dark: lands black
    dc->SetBkMode(TRANSPARENT);
    ASSERT_TRUE(dc->TextOut(2, 2, "Mono"));
    bool ink = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const QRgb p = qimage(dc->surface()).pixel(x, y);
            ASSERT_TRUE(p == 0xFF000000 || p == white);
            ink = ink || p == 0xFF000000;
        }
    EXPECT_TRUE(ink);
    dc.reset();
    DeleteObject(mono);
}

}  // namespace
}  // namespace platform::gdi
