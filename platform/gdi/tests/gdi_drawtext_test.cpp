/*
 * Checks text drawing by its pixels. Several tests draw the same words on two canvases, once
 * through DrawText or DrawState and once through TextOut, and compare the surfaces or use one as a
 * mask for the other. TextCanvas gives both sides the same size, font and colours, so that a
 * difference comes from the calls made on them. Expected positions are worked out from the metrics
 * of the selected font rather than written as constants.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/syscolours.h"
#include "platform/gdi/tests/gdi_testing.h"

namespace gdi = platform::gdi;
using namespace gdi_testing;

namespace {

// A 60 x 24 white canvas with Arial of em 12, grey text cells (opaque) and black text.
struct TextCanvas : Canvas {
    // Owned by the canvas: created in the constructor and deleted in the destructor.
    gdi::Handle font;
    gdi::TextMetric tm;
    TextCanvas() : Canvas(60, 24, kWhite) {
        gdi::LogFont lf;
        // A negative height asks for the em size; a positive one would mean the whole character
        // cell.
        lf.lfHeight = -12;
        lf.lfFaceName = "Arial";
        font = gdi::CreateFontIndirect(lf);
        dc->SelectObject(font);
        dc->SetBkColor(kGrey);
        // Measures the font selected at this moment, so it has to follow SelectObject.
        dc->GetTextMetrics(tm);
    }
    ~TextCanvas() {
        // Puts another font in the context first, so that the one deleted next is no longer
        // selected. The base part is destroyed after this body, so dc can still be used here.
        dc->SelectObject(gdi::GetStockObject(gdi::SYSTEM_FONT));
        gdi::DeleteObject(font);
    }
};

bool samePixels(const TextCanvas& a, const TextCanvas& b) { return qimage(a.dc->surface()) == qimage(b.dc->surface()); }

}  // namespace

TEST(DrawText, PlacesTextAsTextOutWould) {
    // 56 wide and 20 high, set in by 2 so that ignoring the left or top edge would show.
    const gdi::RectL box{2, 2, 58, 22};
    const struct {
        const char* name;
        const char* text;
        unsigned format;
        std::function<void(TextCanvas&)> expected;  // the same drawing with TextOut
        int height;                                  // 0: tmHeight, -1: centred
    } cases[] = {
        {"top left", "Ab", 0, [](TextCanvas& c) { c->TextOut(2, 2, "Ab"); }, 0},
        {"vcenter needs singleline", "Ab", gdi::DT_VCENTER,
         [](TextCanvas& c) { c->TextOut(2, 2, "Ab"); }, 0},
        {"vcenter single line", "Ab", gdi::DT_VCENTER | gdi::DT_SINGLELINE,
         [](TextCanvas& c) { c->TextOut(2, 2 + (20 - c.tm.tmHeight) / 2, "Ab"); }, -1},
        {"centred", "Ab", gdi::DT_CENTER,
         [](TextCanvas& c) { c->TextOut(2 + (56 - c->GetTextExtentPoint("Ab").cx) / 2, 2, "Ab"); }, 0},
        {"double ampersand", "A&&b", 0, [](TextCanvas& c) { c->TextOut(2, 2, "A&b"); }, 0},
        {"no prefix", "A&b", gdi::DT_NOPREFIX, [](TextCanvas& c) { c->TextOut(2, 2, "A&b"); }, 0},
        {"tabs expanded", "a\tb", gdi::DT_EXPANDTABS,
         [](TextCanvas& c) {
             c->TextOut(2, 2, "a");
             // The tab stop lies eight average character widths from the box's left edge. Two
             // separate cells leave the gap between them white, so DrawText must not paint it.
             c->TextOut(2 + 8 * c.tm.tmAveCharWidth, 2, "b");
         }, 0},
        {"tabs kept", "a\tb", 0, [](TextCanvas& c) { c->TextOut(2, 2, "a\tb"); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextCanvas drawn, expected;
        const int height = drawn->DrawText(c.text, &box, c.format);
        c.expected(expected);
        EXPECT_TRUE(samePixels(drawn, expected));
        const int tall = drawn.tm.tmHeight;
        // A centred text answers the distance from the box's top to the text's bottom: with
        // tmHeight 15 that is (20 - 15) / 2 + 15 = 17.
        EXPECT_EQ(height, c.height == 0 ? tall : (20 - tall) / 2 + tall);
    }
}

TEST(DrawText, PrefixUnderlinesTheNextCharacterOnly) {
    const gdi::RectL box{2, 2, 58, 22};
    TextCanvas drawn, plain;
    drawn->SetBkMode(gdi::TRANSPARENT);
    plain->SetBkMode(gdi::TRANSPARENT);
    drawn->DrawText("&Ab", &box, 0);
    plain->TextOut(2, 2, "Ab");
    // The text's top is 2 and tmAscent reaches down to the baseline; with an ascent of 12 the
    // underline is expected in row 15.
    const int underlineRow = 2 + drawn.tm.tmAscent + 1;
    const int aWidth = plain->GetTextExtentPoint("A").cx;
    int changed = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 60; ++x) {
            if (drawn->GetPixel(x, y) == plain->GetPixel(x, y)) continue;
            ++changed;
            EXPECT_EQ(y, underlineRow) << x;
            EXPECT_TRUE(x >= 2 && x < 2 + aWidth) << x;
            EXPECT_EQ(drawn->GetPixel(x, y), kBlack);
        }
    // Without this the loop would also pass when no underline is drawn.
    EXPECT_GT(changed, 0);
}

TEST(DrawText, LinesAndClipping) {
    TextCanvas two;
    const gdi::RectL box{0, 0, 60, 24};
    EXPECT_EQ(two->DrawText("a\nb", &box, 0), 2 * two.tm.tmHeight);
    EXPECT_EQ(two->DrawText("a\r\nb", &box, gdi::DT_SINGLELINE), two.tm.tmHeight);

    // A box smaller than the text: nothing outside it unless DT_NOCLIP.
    const gdi::RectL small{10, 6, 20, 12};
    for (unsigned format : {0u, gdi::DT_NOCLIP}) {
        TextCanvas c;
        c->DrawText("Wide text", &small, format);
        int outside = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 60; ++x) {
                // Right and bottom are exclusive: the box holds columns 10 to 19 and rows 6 to 11.
                const bool in = x >= small.left && x < small.right && y >= small.top && y < small.bottom;
                if (!in && c->GetPixel(x, y) != kWhite) ++outside;
            }
        if (format == gdi::DT_NOCLIP)
            EXPECT_GT(outside, 0);
        else
            EXPECT_EQ(outside, 0);
        // The clip is the caller's again afterwards.
        gdi::RectL clip;
        c->GetClipBox(&clip);
        EXPECT_EQ(clip, (gdi::RectL{0, 0, 60, 24}));
    }
}

TEST(DrawState, DisabledTextIsEmbossed) {
    // plain serves as a mask: its black pixels tell where the glyphs lie.
    TextCanvas plain, disabled, normal;
    plain->SetBkMode(gdi::TRANSPARENT);
    plain->TextOut(4, 3, "Ab");
    const gdi::Colour highlight = gdi::GetSysColor(gdi::COLOR_BTNHIGHLIGHT);
    const gdi::Colour shadow = gdi::GetSysColor(gdi::COLOR_BTNSHADOW);
    // On the button face, so that both colours show.
    const gdi::Colour face = 0xC0C0C0;
    for (TextCanvas* c : {&disabled, &normal}) {
        const gdi::RectL all{0, 0, 60, 24};
        const auto grey = gdi::CreateSolidBrush(face);
        (*c)->FillRect(all, grey);
        gdi::DeleteObject(grey);
    }
    const auto textColour = disabled->GetTextColor();
    // The length 2 stops before the tab, and the zero width and height give no box to clip to.
    EXPECT_TRUE(disabled->DrawState("Ab\tc", 2, 4, 3, 0, 0, gdi::DST_TEXT | gdi::DSS_DISABLED));
    EXPECT_EQ(disabled->GetTextColor(), textColour) << "the state is as before";
    int ink = 0;
    // Stops one short of each edge because the body looks at x + 1 and y + 1.
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 59; ++x) {
            if (plain->GetPixel(x, y) != kBlack) continue;
            ++ink;
            EXPECT_EQ(disabled->GetPixel(x, y), shadow) << x << "," << y;
            // The highlight is the same text one pixel right and down, with the shadow over it.
            // Where that neighbour is ink itself the shadow hides the highlight, so there is
            // nothing to check.
            if (plain->GetPixel(x + 1, y + 1) != kBlack) {
                EXPECT_EQ(disabled->GetPixel(x + 1, y + 1), highlight) << x << "," << y;
            }
        }
    EXPECT_GT(ink, 0);
    // The length cut the text: nothing past "Ab".
    const int abWidth = plain->GetTextExtentPoint("Ab").cx;
    for (int y = 0; y < 24; ++y)
        for (int x = 4 + abWidth + 2; x < 60; ++x) EXPECT_EQ(disabled->GetPixel(x, y), face) << x;
    // Clipped to the box when one is given; DSS_NORMAL in the text colour.
    EXPECT_TRUE(normal->DrawState("Ab", 0, 4, 3, 5, 30, gdi::DST_TEXT));
    // The box is 5 wide from x = 4, so columns 4 to 8 may hold ink and column 9 is the first that
    // must not.
    for (int y = 0; y < 24; ++y)
        for (int x = 9; x < 60; ++x) EXPECT_EQ(normal->GetPixel(x, y), face) << x;
    int normalInk = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 9; ++x) normalInk += normal->GetPixel(x, y) == normal->GetTextColor();
    EXPECT_GT(normalInk, 0);
    EXPECT_FALSE(normal->DrawState("Ab", 0, 0, 0, 0, 0, 0x0004));
}
