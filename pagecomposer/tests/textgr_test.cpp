// Text frames: the font description, device fonts, the width cache and line breaking,
// drawing with line boxes, character positions, and editing in place (keys, characters,
// the clipboard's text, the edit look); the meta-text frame's refusal to edit.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "pagecomposer/METATEXT.h"
#include "pagecomposer/STYLEDRAW.h"
#include "pagecomposer/TEXTGR.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "platform/gdi/font.h"
#include "platform/win/clipboard.h"

using namespace pagecomposer;
using pagecomposer_testing::Canvas;
using pagecomposer_testing::NoticeRecorder;
namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {

constexpr double kScale = 4.0;  // pixels a millimetre
// Device position of the paper's origin. Paper y grows upwards and device y downwards, so a point
// maps to (kLeft + 4x, kBottom - 4y): (10, 27) lands on pixel (50, 182).
constexpr int kLeft = 10, kBottom = 290;
// Windows virtual-key codes, meant for OnKeyDown. Typed characters take the other way in, OnChar.
constexpr std::int32_t kBack = 8, kReturn = 13, kEnd = 35, kHome = 36, kLeftKey = 37, kUp = 38, kRight = 39,
                       kDown = 40, kDelete = 46;

// A frame with black text, no outline and no fill.
std::unique_ptr<clsTextGraphic> Frame(const Rectangle& r, const std::string& text, std::int32_t align = taLeft) {
    auto frame = std::make_unique<clsTextGraphic>(r, "Text");
    // An outline would be counted by Ink along with the text, and the tests that expect empty
    // areas would fail.
    frame->GetStyle().LineColour = kNoColour;
    frame->GetStyle().TextColour = 0x000000;
    frame->SetTextAlign(align);
    frame->SetText(text);
    return frame;
}

// Keeps only start and length, so that a wrapping can be compared with literal pairs whatever the
// boxes hold.
std::vector<std::pair<int, int>> Spans(const std::vector<TextLine>& lines) {
    std::vector<std::pair<int, int>> out;
    for (const auto& l : lines) out.emplace_back(l.start, l.length);
    return out;
}

// Dark pixels (text) in a device rectangle.
int Ink(const Canvas& c, int l, int t, int r, int b) {
    // The right and bottom edges are left out, so neighbouring areas share no pixel. Only the
    // lowest colour byte is looked at, which is enough for black text on a light ground.
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) n += (c.at(x, y) & 0xFF) < 0x80 ? 1 : 0;
    return n;
}

// Row by row copy of the canvas, taken so that two states of the same canvas can be compared after
// further drawing.
std::vector<gdi::Colour> Pixels(const Canvas& c, int w, int h) {
    std::vector<gdi::Colour> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(c.at(x, y));
    return out;
}

// ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the
// calling test. The clipboard is closed again so that the frame can open it when pasting.
void PutClipboardText(const std::string& text) {
    ASSERT_TRUE(win::OpenClipboard(0));
    win::EmptyClipboard();
    win::SetClipboardData(win::CF_TEXT, text);
    win::CloseClipboard();
}

}  // namespace

TEST(FontDescription, ParsesFaceSizeAndStyle) {
    struct Case {
        const char* description;
        const char* name;
        double points;
        bool bold, italic, underline;
    };
    // An empty name falls back to Times New Roman and an empty size to 16, but a size that is no
    // number, or overflows, becomes 0. Text after the number is ignored ("9.5pt"), blanks before
    // the name are kept, and style letters count in either case, across further commas, with
    // unknown ones skipped.
    const Case cases[] = {
        {"Times New Roman, 16", "Times New Roman", 16, false, false, false},
        {"Arial, 10, bi", "Arial", 10, true, true, false},
        {", 12", "Times New Roman", 12, false, false, false},
        {"", "Times New Roman", 16, false, false, false},
        {"Arial,,U", "Arial", 16, false, false, true},
        {"  Arial,8", "  Arial", 8, false, false, false},
        {"Arial, 9.5pt", "Arial", 9.5, false, false, false},
        {"Arial, big", "Arial", 0, false, false, false},
        {"Arial, 1e999", "Arial", 0, false, false, false},
        {"Arial, 12, xbz", "Arial", 12, true, false, false},
        {"Arial, 12, b, i", "Arial", 12, true, true, false},
    };
    for (const auto& c : cases) {
        const FontSpec fs = ParseFontSpec(c.description);
        EXPECT_EQ(fs.name, c.name) << c.description;
        // The size is given in points but kept in millimetres: 16 points are 16 * 25.4 / 72 =
        // 5.644.
        EXPECT_NEAR(fs.height, c.points * 25.4 / 72.0, 1e-12) << c.description;
        EXPECT_EQ(fs.bold, c.bold) << c.description;
        EXPECT_EQ(fs.italic, c.italic) << c.description;
        EXPECT_EQ(fs.underline, c.underline) << c.description;
    }
    // Parsed whole however long: the name is cut to 63, a long size field still reads.
    const FontSpec longOne = ParseFontSpec(std::string(300, 'N') + "," + std::string(40, ' ') + "7," +
                                           std::string(40, 'x') + "i");
    EXPECT_EQ(longOne.name, std::string(63, 'N'));
    EXPECT_NEAR(longOne.height, 7 * 25.4 / 72.0, 1e-12);
    EXPECT_TRUE(longOne.italic);
}

TEST(FontDescription, MakesFontsAtTheContextScaleAndAngle) {
    struct Case {
        double zoom;
        std::int32_t height;
    };
    // 96 pixels an inch at zoom 100.
    const Case cases[] = {{100, 21}, {400, 85}, {1, 1}};
    // 16 points are 5.644 mm, and zoom 100 has 3.78 pixels to a millimetre: 21.33 gives 21. Zoom
    // 400 gives 85.33, so 85. Zoom 1 would give 0.21, but the height never falls below 1 here,
    // since a GDI font height of 0 asks for a default size.
    for (const auto& c : cases) {
        DrawContext context;
        const double s = 96.0 / 25.4 * c.zoom / 100.0;
        context.paperToDevice = clsTransform(s, 0.0, 0.0, -s, 0.0, 0.0);
        EXPECT_EQ(FontCellHeight("Times New Roman, 16", context), c.height) << c.zoom;
        // Another face at the same size must come out at the same cell height, so the height
        // depends on size and scale, not on the face.
        const gdi::Handle font = MakeFont("Arial, 16, bu", context, DegreesToBinaryAngle(30));
        gdi::LogFont lf;
        ASSERT_TRUE(gdi::GetObject(font, lf));
        EXPECT_EQ(lf.lfHeight, c.height);
        // GDI counts the escapement in tenths of a degree, so 30 degrees become 300.
        EXPECT_EQ(lf.lfEscapement, 300);
        EXPECT_EQ(lf.lfWeight, gdi::FW_BOLD);
        EXPECT_EQ(lf.lfUnderline, 1);
        EXPECT_EQ(lf.lfFaceName, "Arial");
        // Each pass makes its own font, and the caller of MakeFont has to delete it.
        gdi::DeleteObject(font);
    }
    DrawContext context;
    context.paperToDevice = clsTransform(4, 0, 0, -4, 0, 0);
    // An empty description still makes a font. The angle of -90 degrees comes out as 270, so the
    // escapement is 2700 and not negative.
    const gdi::Handle font = MakeFont("", context, DegreesToBinaryAngle(-90));
    gdi::LogFont lf;
    ASSERT_TRUE(gdi::GetObject(font, lf));
    EXPECT_EQ(lf.lfEscapement, 2700);
    gdi::DeleteObject(font);
}

TEST(TextMetricsCache, MeasuresEachFaceOnceAndEveryByte) {
    auto& cache = clsTextMetricsCache::Instance();
    // The reference is used until the end of the test, after the bold face has been looked up too,
    // so entries must keep their address when the cache grows.
    const TextMetricsEntry& a = cache.GetFontMetrics("Courier New, 10");
    // The cache is one shared instance that other tests may have filled, so the size is compared
    // with itself and not with a fixed count.
    const std::size_t size = cache.Size();
    const TextMetricsEntry& b = cache.GetFontMetrics("courier new, 30, u");
    EXPECT_EQ(&a, &b) << "size and underline are not part of the key";
    EXPECT_EQ(cache.Size(), size);
    // Bold is part of the key, since it changes the widths; the letter case of the name, the size
    // and the underline are not.
    EXPECT_NE(&cache.GetFontMetrics("Courier New, 10, b"), &a);
    // The fixed face: every letter, the euro (0x80) and the accented 0xC9 one advance.
    EXPECT_EQ(a.widths[static_cast<unsigned char>('W')], a.widths[static_cast<unsigned char>('i')]);
    EXPECT_EQ(a.widths[0x80], a.widths[static_cast<unsigned char>('W')]);
    EXPECT_EQ(a.widths[0xC9], a.widths[static_cast<unsigned char>('W')]);
    EXPECT_GT(a.widths[0xC9], 0);
    EXPECT_GT(a.aveCharWidth, 0);
}

TEST(WrapText, BreaksAsTheRulesSay) {
    auto& cache = clsTextMetricsCache::Instance();
    const std::string ten(10, 'W');
    struct Case {
        const char* what;
        // Millimetres for the text itself, with the margins already taken off. That is how a very
        // narrow frame can arrive here as a negative width.
        double width;
        std::string text;
        std::vector<std::pair<int, int>> lines;
    };
    // Each pair is start and length. The blank or line end where a line breaks belongs to neither
    // line: "WWWW WWWW" gives (0, 4) and (5, 4). CR LF counts as one break, so "cd" starts at 4,
    // and a final LF leaves an empty last line. A word too long for a line is cut, here 10 letters
    // into 4, 4 and 2. If not even one character fits, wrapping ends with one empty line instead
    // of looping.
    const std::vector<Case> cases = {
        {"two words too wide together", 26, "WWWW WWWW", {{0, 4}, {5, 4}}},
        {"two words that fit", 26, "WW WW", {{0, 5}}},
        {"CR LF", 26, "ab\r\ncd", {{0, 2}, {4, 2}}},
        {"word then LF", 26, "ab\n", {{0, 2}, {3, 0}}},
        {"a lone CR", 26, "ab\rcd", {{0, 2}, {3, 2}}},
        {"long word after a paragraph", 22, "ab WW\n" + ten, {{0, 5}, {6, 4}, {10, 4}, {14, 2}}},
        {"one character a line", 8.5, "WWW", {{0, 1}, {1, 1}, {2, 1}}},
        {"empty", 26, "", {{0, 0}}},
        {"narrower than the margins", -1, "abc", {{0, 0}}},
        {"a character too wide stops", 1.0, "abc", {{0, 0}}},
    };
    for (const auto& c : cases) {
        // Three leftover entries go in, so the cases expecting a single line also show that
        // WrapText replaces the old contents.
        std::vector<TextLine> lines(3);
        cache.WrapText("Times New Roman, 16", c.width, c.text, &lines);
        EXPECT_EQ(Spans(lines), c.lines) << c.what;
    }
    // Bytes from 128 are measured by the table: as many to a line as their widths allow.
    const TextMetricsEntry& m = cache.GetFontMetrics("");
    // The table's widths are for a font size of 100 units, so the line is converted to those units
    // instead of scaling every width: 100 / 5.644 * 26 = 460.6, cut to 460. The 16 is the size
    // that an empty description stands for.
    const std::int64_t available = static_cast<std::int64_t>(100.0 / (16 * 25.4 / 72) * 26);
    const int perLine = static_cast<int>(available / m.widths[0xC9]);
    std::vector<TextLine> lines;
    // The text fills three lines exactly, and no empty fourth line may follow.
    cache.WrapText("", 26, std::string(3 * perLine, '\xC9'), &lines);
    EXPECT_EQ(Spans(lines), (std::vector<std::pair<int, int>>{{0, perLine}, {perLine, perLine}, {2 * perLine, perLine}}));
    // A size of 0 makes no width too small: nothing wraps.
    cache.WrapText("Arial, 0", 5, "WWWW WWWW", &lines);
    EXPECT_EQ(Spans(lines), (std::vector<std::pair<int, int>>{{0, 9}}));
}

TEST(TextFrameDraw, DrawsAndBoxesOnlyTheLinesThatFit) {
    // 16 points is 22 pixels; a 17 mm frame holds two lines inside its 2 mm margins.
    Canvas canvas(300, 300, kScale, kLeft, kBottom);
    auto frame = Frame(Rectangle(10, 10, 50, 17), "one\ntwo\nthree");
    frame->Draw(canvas.context);
    const auto& lines = frame->GetLines();
    // All three lines are kept in the layout; only the boxed flag tells which were drawn.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].boxed);
    EXPECT_TRUE(lines[1].boxed);
    EXPECT_FALSE(lines[2].boxed);
    EXPECT_FALSE(frame->IsLayoutStale());
    // The frame's top is at 10 + 17 = 27 mm, so top is pixel 182. After the 8 pixel margin the
    // lines take rows 190 to 212 and 212 to 234. A third would need 66 pixels where the margins
    // leave 52.
    const int top = kBottom - 27 * 4, x0 = kLeft + 40;
    EXPECT_GT(Ink(canvas, x0, top + 8, x0 + 200, top + 30), 0);
    EXPECT_GT(Ink(canvas, x0, top + 30, x0 + 200, top + 52), 0);
    EXPECT_EQ(Ink(canvas, 0, top + 52, 300, 300), 0) << "the third line is not drawn";
    // Line spacing is the font's height.
    EXPECT_NEAR(lines[0].box[3].y - lines[1].box[3].y, 22 / kScale, 1e-9);
}

TEST(TextFrameDraw, PlacesLinesByTheAlignment) {
    struct Case {
        std::int32_t align;
        int inkLeft, inkRight;  // which thirds of the frame hold ink
    };
    // The frame is 240 pixels wide, so a third is 80. Two letters are short enough that centred
    // text leaves both outer thirds empty.
    const Case cases[] = {{taLeft, 1, 0}, {taCentre, 0, 0}, {taRight, 0, 1}};
    for (const auto& c : cases) {
        Canvas canvas(300, 300, kScale, kLeft, kBottom);
        auto frame = Frame(Rectangle(0, 0, 60, 20), "ab", c.align);
        frame->Draw(canvas.context);
        const TextLine& line = frame->GetLines().at(0);
        ASSERT_TRUE(line.boxed);
        const double begin = line.box[3].x, end = line.box[2].x;
        const double expected = c.align == taLeft ? begin : c.align == taRight ? end : (begin + end) / 2;
        // The anchor is the left end, the middle or the right end of the line: 2 and 58 are the
        // frame's edges less the 2 mm margins, 30 is its middle. The tolerance of 0.3 mm is just
        // over one pixel (0.25 mm).
        EXPECT_NEAR(expected, c.align == taLeft ? 2.0 : c.align == taRight ? 58.0 : 30.0, 0.3) << c.align;
        const int top = kBottom - 80;
        EXPECT_EQ(Ink(canvas, kLeft, top, kLeft + 80, kBottom) > 0, c.inkLeft == 1) << c.align;
        EXPECT_EQ(Ink(canvas, kLeft + 160, top, kLeft + 240, kBottom) > 0, c.inkRight == 1) << c.align;
        EXPECT_GT(Ink(canvas, kLeft, top, kLeft + 240, kBottom), 0);
    }
}

TEST(TextFrameDraw, TurnsWithTheFrameAndKeepsBoxesOnMoves) {
    // The turn carries the upper left corner to x = -10 mm, which is pixel 60 with this origin.
    // With kLeft it would be at -30, off the canvas.
    Canvas canvas(400, 400, kScale, 100, 350);
    auto frame = Frame(Rectangle(0, 0, 50, 20), "Rotated");
    frame->Transform(clsTransform(1.0, 1.0, DegreesToBinaryAngle(30), clsDPoint(0, 0)));
    frame->Draw(canvas.context);
    const TextLine& line = frame->GetLines().at(0);
    ASSERT_TRUE(line.boxed);
    // Measured along the lower edge of the line, from left to right; paper y points up, so a turn
    // to the left is positive.
    const double angle = std::atan2(line.box[2].y - line.box[3].y, line.box[2].x - line.box[3].x) * 180 / PI;
    EXPECT_NEAR(angle, 30.0, 0.5);
    // A move carries the boxes with it; a resize makes the layout stale.
    const clsDPoint before = line.box[0];
    clsDPoint origin;
    frame->GetOrigin(&origin);
    // MoveTo takes the new origin itself, not a distance, hence the origin is read first and the
    // step added to it.
    frame->MoveTo(clsDPoint(origin.x + 5, origin.y + 7));
    EXPECT_NEAR(frame->GetLines().at(0).box[0].x, before.x + 5, 1e-9);
    EXPECT_NEAR(frame->GetLines().at(0).box[0].y, before.y + 7, 1e-9);
    EXPECT_FALSE(frame->IsLayoutStale());
    frame->MoveHandle(2, clsDPoint(80, 80));
    EXPECT_TRUE(frame->IsLayoutStale());
}

TEST(TextFrameDraw, TextColourNoneDrawsOnlyTheFrame) {
    Canvas canvas(300, 300, kScale, kLeft, kBottom);
    auto frame = Frame(Rectangle(0, 0, 60, 20), "hidden");
    frame->GetStyle().TextColour = kNoColour;
    frame->Draw(canvas.context);
    EXPECT_EQ(Ink(canvas, 0, 0, 300, 300), 0);
    // The point lies where the first line would be, 3 mm below the frame's top. Text that is not
    // drawn gets no boxes and cannot be hit.
    EXPECT_EQ(frame->CharIndexAt(clsDPoint(5, 17)), -1);
}

TEST(TextFrameHit, FindsCharactersThroughTheLineBoxes) {
    Canvas canvas(300, 300, kScale, kLeft, kBottom);
    auto frame = Frame(Rectangle(0, 0, 60, 20), "hello world", taRight);
    EXPECT_EQ(frame->CharIndexAt(clsDPoint(50, 15)), -1) << "never drawn: no boxes";
    frame->Draw(canvas.context);
    const TextLine& line = frame->GetLines().at(0);
    // The middle of the line's right edge, moved 0.3 mm inwards. Rounding of widths may give the
    // last character, 10, or the place after it, 11, so both are accepted.
    const clsDPoint nearEnd = line.box[2].Interpolate(line.box[1], 0.5) - clsDPoint(0.3, 0);
    EXPECT_GE(frame->CharIndexAt(nearEnd), 10);
    EXPECT_LE(frame->CharIndexAt(nearEnd), 11);
    const clsDPoint nearBegin = line.box[3].Interpolate(line.box[0], 0.5) + clsDPoint(0.3, 0);
    EXPECT_EQ(frame->CharIndexAt(nearBegin), 0);
    // Inside the frame but well below its single line: no box, so no character.
    EXPECT_EQ(frame->CharIndexAt(clsDPoint(5, 3)), -1);
    EXPECT_EQ(frame->CharIndexAt(clsDPoint(200, 200)), -1);
    // An unfilled frame is hit on its text only.
    const clsDPoint mid = line.box[0].Interpolate(line.box[2], 0.5);
    // HitTest takes an area, here 0.2 mm square around the middle of the line. The same square on
    // an empty part of the frame misses.
    EXPECT_EQ(frame->HitTest(Rectangle(mid.x - 0.1, mid.y - 0.1, 0.2, 0.2)), 2);
    EXPECT_EQ(frame->HitTest(Rectangle(5, 3, 0.2, 0.2)), -1);
}

TEST(TextFrame, SettersCopiesAndNotices) {
    // Starts right aligned so that setting taRight below repeats the present value and has to stay
    // silent.
    auto frame = Frame(Rectangle(0, 0, 60, 20), "abc", taRight);
    frame->SetFontSpec("Arial, 10");
    NoticeRecorder notices(frame->GetNotifier());
    frame->SetText("def");
    EXPECT_EQ(notices.count(ntGraphicChanged), 0) << "the caller repaints";
    EXPECT_TRUE(frame->IsLayoutStale());
    frame->SetTextAlign(taRight);
    EXPECT_EQ(notices.count(ntGraphicChanged), 0) << "the same alignment changes nothing";
    frame->SetTextAlign(taLeft);
    frame->SetFontSpec("Arial, 12");
    // One notice for the alignment and one for the font; these setters report for themselves,
    // while SetText leaves that to its caller.
    EXPECT_EQ(notices.count(ntGraphicChanged), 2);
    frame->SetText(std::string(40000, 'x'));
    // Text that is too long is cut at the limit, not refused.
    EXPECT_EQ(frame->GetText().size(), static_cast<std::size_t>(kMaxTextLength));

    frame->SetText("copied");
    // The source is put into editing first, as otherwise the caret of -1 in the copy would show
    // nothing.
    frame->BeginEdit(nullptr);
    std::unique_ptr<clsGraphic> copy(frame->Clone());
    auto* text = dynamic_cast<clsTextGraphic*>(copy.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), "Text");
    EXPECT_EQ(text->GetText(), "copied");
    EXPECT_EQ(text->GetFontSpec(), "Arial, 12");
    EXPECT_EQ(text->GetTextAlign(), taLeft);
    EXPECT_EQ(text->GetCaret(), -1) << "a copy is not being edited";
    EXPECT_FALSE(text->IsMetaText());
    EXPECT_EQ(text->GetShownText(), "");
}

TEST(TextFrameEdit, KeysAndCharacters) {
    struct Case {
        const char* what;
        std::string text;
        std::int32_t caret;
        std::vector<std::int32_t> keys;  // negative: a character -c
        std::string after;
        std::int32_t caretAfter;
        bool taken;
    };
    // Keys that can do nothing at either end still count as taken. Up on the first line and Down
    // on the last move one character instead: 2 to 1 and 4 to 5. A typed LF is accepted, so "ab"
    // with the caret at 1 becomes "axb" and then "ax\nb" with the caret at 3, but a CR is refused,
    // because Enter has already put in its LF.
    const std::vector<Case> cases = {
        {"backspace at 0", "hello", 0, {kBack}, "hello", 0, true},
        {"backspace", "hello", 3, {kBack}, "helo", 2, true},
        {"delete at the end", "hello", 5, {kDelete}, "hello", 5, true},
        {"delete", "hello", 0, {kDelete}, "ello", 0, true},
        {"enter then its CR", "ab", 1, {kReturn, -13}, "a\nb", 2, false},
        {"home end", "hello", 2, {kEnd}, "hello", 5, true},
        {"home", "hello", 2, {kHome}, "hello", 0, true},
        {"left at 0", "hello", 0, {kLeftKey}, "hello", 0, true},
        {"right at the end", "hello", 5, {kRight}, "hello", 5, true},
        {"up on the first line", "ab\ncd", 2, {kUp}, "ab\ncd", 1, true},
        {"down on the last line", "ab\ncd", 4, {kDown}, "ab\ncd", 5, true},
        {"code 200 refused", "ab", 2, {-200}, "ab", 2, false},
        {"tab refused", "ab", 2, {-9}, "ab", 2, false},
        {"typed", "ab", 1, {-'x', -'\n'}, "ax\nb", 3, true},
        {"other key", "ab", 1, {112}, "ab", 1, false},
    };
    for (const auto& c : cases) {
        Canvas canvas(300, 300, kScale, kLeft, kBottom);
        auto frame = Frame(Rectangle(0, 0, 60, 40), c.text);
        frame->BeginEdit(nullptr);
        frame->SetCaret(c.caret);
        // Drawing first gives the frame its lines and boxes before any key is handled.
        frame->Draw(canvas.context);
        bool taken = false;
        // Each step overwrites the result, so "taken" is the answer to the last key only; that is
        // why Enter followed by its CR expects false.
        for (std::int32_t k : c.keys) taken = k < 0 ? frame->OnChar(-k) : frame->OnKeyDown(k);
        EXPECT_EQ(frame->GetText(), c.after) << c.what;
        EXPECT_EQ(frame->GetCaret(), c.caretAfter) << c.what;
        EXPECT_EQ(taken, c.taken) << c.what;
    }
}

TEST(TextFrameEdit, BeginsAtAPointOrAfterTheLastCharacter) {
    Canvas canvas(300, 300, kScale, kLeft, kBottom);
    auto frame = Frame(Rectangle(0, 0, 60, 40), "ab\ncd");
    EXPECT_FALSE(frame->OnKeyDown(kHome)) << "not editing";
    EXPECT_FALSE(frame->OnChar('x'));
    // Attached before editing begins, so that the one notice BeginEdit sends is counted.
    NoticeRecorder notices(frame->GetNotifier());
    frame->BeginEdit(nullptr);
    EXPECT_EQ(frame->GetCaret(), 5);
    EXPECT_EQ(notices.count(ntGraphicChanged), 1);
    frame->Draw(canvas.context);
    clsDPoint top, bottom;
    ASSERT_TRUE(frame->GetCaretLine(&top, &bottom));
    // Up from the end of the second line lands on the first line.
    EXPECT_TRUE(frame->OnKeyDown(kUp));
    // The column reached depends on the letter widths, so any place on "ab", from 0 to 2, will do.
    EXPECT_GE(frame->GetCaret(), 0);
    EXPECT_LE(frame->GetCaret(), 2);
    const TextLine& first = frame->GetLines().at(0);
    // Two hundredths of the way from the lower left to the upper right corner: inside the box and
    // in the left part of the "a", so the caret goes before it.
    const clsDPoint inside = first.box[3].Interpolate(first.box[1], 0.02);
    // A frame already being edited may begin again at a point, which just moves the caret.
    frame->BeginEdit(&inside);
    EXPECT_EQ(frame->GetCaret(), 0);
    frame->EndEdit();
    EXPECT_EQ(frame->GetCaret(), -1);
    frame->Draw(canvas.context);
    // Both pointers may be null when only the answer is wanted.
    EXPECT_FALSE(frame->GetCaretLine(nullptr, nullptr));
}

TEST(TextFrameEdit, PastesTheClipboardTextOverTheWholeText) {
    struct Case {
        std::string clip, after;
    };
    // A tab becomes a space, CR and other control codes, 0x7F among them, are dropped, and LF and
    // bytes above 127 stay.
    const Case cases[] = {{"a\tb\r\n", "a b\n"}, {"z", "z"}, {"x\x01y\x7F\xE9", "xy\xE9"}};
    for (const auto& c : cases) {
        auto frame = Frame(Rectangle(0, 0, 60, 40), "hello");
        PutClipboardText(c.clip);
        frame->PasteClipboard(nullptr);
        EXPECT_EQ(frame->GetText(), "hello") << "not editing";
        frame->BeginEdit(nullptr);
        // Attached after BeginEdit, whose own notice would otherwise make the count 2.
        NoticeRecorder notices(frame->GetNotifier());
        frame->PasteClipboard(nullptr);
        EXPECT_EQ(frame->GetText(), c.after);
        // Pasting leaves the caret alone, so for "z" it stands at 5 in a text of length 1 until
        // the next key brings it back to 1. Code that uses the caret as an index has to allow for
        // this.
        EXPECT_EQ(frame->GetCaret(), 5) << "clamped at the next key";
        EXPECT_EQ(notices.count(ntGraphicChanged), 1);
        frame->OnKeyDown(kRight);
        EXPECT_EQ(frame->GetCaret(), static_cast<std::int32_t>(c.after.size()));
    }
    // The clipboard held by another owner: nothing happens.
    auto frame = Frame(Rectangle(0, 0, 60, 40), "kept");
    frame->BeginEdit(nullptr);
    PutClipboardText("other");
    // The clipboard is now open under another window handle, so the frame's own attempt to open it
    // fails and the paste gives up without touching the text.
    ASSERT_TRUE(win::OpenClipboard(static_cast<win::HWND>(12345)));
    frame->PasteClipboard(nullptr);
    win::CloseClipboard();
    EXPECT_EQ(frame->GetText(), "kept");
}

TEST(TextFrameEdit, DrawsBandsAndAnXorCaret) {
    Canvas canvas(300, 300, kScale, kLeft, kBottom);
    auto frame = Frame(Rectangle(0, 0, 60, 40), "edit me");
    frame->BeginEdit(nullptr);
    frame->Draw(canvas.context);
    clsDPoint top, bottom;
    ASSERT_TRUE(frame->GetCaretLine(&top, &bottom));
    // The caret is one line high: 22 pixels, or 5.5 mm.
    EXPECT_NEAR(top.Distance(bottom), 22 / kScale, 0.3);
    // The stipple band runs 4 pixels inside the frame's left edge, not beyond.
    const int y = kBottom - 80;
    EXPECT_GT(Ink(canvas, kLeft, y, kLeft + 4, y + 20), 0);
    EXPECT_EQ(Ink(canvas, kLeft + 5, y, kLeft + 7, y + 20), 0);
    const auto once = Pixels(canvas, 300, 300);
    // Draw has already inverted the caret once. A second call takes it away and a third brings it
    // back, so calls must come in pairs to leave the picture unchanged. The bands have to repaint
    // the same pixels each time for the last comparison to hold.
    frame->DrawEditState(canvas.context);
    EXPECT_NE(Pixels(canvas, 300, 300), once) << "the caret inverted away";
    frame->DrawEditState(canvas.context);
    EXPECT_EQ(Pixels(canvas, 300, 300), once);
}

TEST(MetaTextFrame, RefusesEditingAndShowsNoCaret) {
    Canvas canvas(300, 300, kScale, kLeft, kBottom);
    clsMetaTextGraphic meta(Rectangle(0, 0, 60, 40), "MetaText");
    meta.GetStyle().TextColour = 0x000000;
    meta.SetText("<DATE>");
    EXPECT_TRUE(meta.IsMetaText());
    // The meta frame passes as a text frame for IsKindOf but has a class id of its own, so code
    // that must tell them apart should compare ClassID.
    EXPECT_TRUE(meta.IsKindOf(cidText));
    EXPECT_EQ(meta.ClassID(), cidMetaText);
    meta.BeginEdit(nullptr);
    // BeginEdit does nothing here, and with the caret at -1 the character below is refused as in
    // any frame that is not being edited.
    EXPECT_EQ(meta.GetCaret(), -1);
    EXPECT_FALSE(meta.OnChar('x'));
    meta.Draw(canvas.context);
    EXPECT_FALSE(meta.GetCaretLine(nullptr, nullptr));
    EXPECT_EQ(meta.GetText(), "<DATE>");
    // Drawn for paper the layout goes stale, so the design view lays the tags out again.
    canvas.context.mode = vmPreview;
    meta.Draw(canvas.context);
    EXPECT_TRUE(meta.IsLayoutStale());
    std::unique_ptr<clsGraphic> copy(meta.Clone());
    // Cloning through the base class must still give a meta frame, not a plain text frame.
    EXPECT_EQ(copy->ClassID(), cidMetaText);
}

TEST(MetaTextFrame, CopiesKeepTheServer) {
    clsMetaTextGraphic meta(Rectangle(0, 0, 60, 40), "MetaText");
    EXPECT_EQ(meta.GetMetaTextServer(), "");
    meta.SetMetaTextServer("Sheet.Tags.1");
    meta.SetText("<SHEET>");
    std::unique_ptr<clsGraphic> copy(meta.Clone());
    // The cast is unchecked; it relies on Clone returning the same class, which the test above
    // establishes.
    auto* clone = static_cast<clsMetaTextGraphic*>(copy.get());
    EXPECT_EQ(clone->GetMetaTextServer(), "Sheet.Tags.1");
    EXPECT_EQ(clone->GetText(), "<SHEET>");
    clsMetaTextGraphic other(Rectangle(0, 0, 10, 10), "Other");
    // Clone and CopyFrom are separate ways to copy, and each has to carry the server along with
    // the text.
    other.CopyFrom(meta);
    EXPECT_EQ(other.GetMetaTextServer(), "Sheet.Tags.1");
}

TEST(TextFrameEdit, PlacesTheCaretAtTheLineEndsInEveryAlignment) {
    for (std::int32_t align : {taLeft, taCentre, taRight}) {
        for (std::int32_t caret : {0, 5}) {
            Canvas canvas(300, 300, kScale, kLeft, kBottom);
            auto frame = Frame(Rectangle(0, 0, 60, 20), "Wiggle", align);
            frame->BeginEdit(nullptr);
            // 0 stands for the start and the other value for the end: the caret is set to 6, the
            // length of "Wiggle", which is the place after the last letter.
            frame->SetCaret(caret == 0 ? 0 : 6);
            frame->Draw(canvas.context);
            clsDPoint top, bottom;
            ASSERT_TRUE(frame->GetCaretLine(&top, &bottom)) << align;
            const TextLine& line = frame->GetLines().at(0);
            // The expected place is read from the line's own box, its left corner for the start
            // and its right corner for the end, so one check serves all three alignments.
            const double expected = caret == 0 ? line.box[0].x : line.box[1].x;
            EXPECT_NEAR(top.x, expected, 0.3) << align << " " << caret;
            EXPECT_NEAR(top.y, line.box[0].y, 0.3) << align << " " << caret;
            EXPECT_NEAR(bottom.y, line.box[3].y, 0.3) << align << " " << caret;
        }
    }
}
