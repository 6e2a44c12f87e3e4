/*
 * Draws borders on tiny red canvases and compares the pixels as rows of letters, so that a failure
 * prints the grid that was drawn. The rectangle passed to DrawEdge is checked as well, because the
 * call can shrink it in place to the area inside the border.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/tests/gdi_testing.h"

namespace gdi = platform::gdi;
using namespace gdi_testing;

namespace {

// The classic scheme's edge colours as letters: W white, s silver, g grey, k black, '.' the
// red left untouched.
std::string edgeGrid(const gdi::DeviceContext& dc) {
    // The letters stand for fixed values, so the grids match just while the edge colours in use
    // are the classic ones.
    return grid(dc, {{kWhite, 'W'}, {gdi::RGB(192, 192, 192), 's'}, {kGrey, 'g'}, {kBlack, 'k'}, {kRed, '.'}});
}

}  // namespace

TEST(GdiEdge, BordersTakeTheirColoursAndAdjustAnswersTheInside) {
    struct Case {
        const char* name;
        unsigned edge, flags;
        std::string pixels;
        // The rectangle after the call. With BF_ADJUST each drawn side moves in by one pixel for
        // each part: two parts on four sides turn 0..6 into 2..4, one part into 1..5. Without the
        // flag it stays as passed.
        gdi::RectL inside;
    } cases[] = {
        {"raised", gdi::EDGE_RAISED, gdi::BF_RECT | gdi::BF_ADJUST,
         rows("sssssk", "sWWWgk", "sW..gk", "sW..gk", "sggggk", "kkkkkk"), {2, 2, 4, 4}},
        {"sunken", gdi::EDGE_SUNKEN, gdi::BF_RECT | gdi::BF_ADJUST,
         rows("gggggW", "gkkksW", "gk..sW", "gk..sW", "gssssW", "WWWWWW"), {2, 2, 4, 4}},
        {"soft raised", gdi::EDGE_RAISED, gdi::BF_RECT | gdi::BF_SOFT,
         rows("WWWWWk", "Wsssgk", "Ws..gk", "Ws..gk", "Wggggk", "kkkkkk"), {0, 0, 6, 6}},
        {"soft sunken", gdi::EDGE_SUNKEN, gdi::BF_RECT | gdi::BF_SOFT | gdi::BF_ADJUST,
         rows("kkkkkW", "kgggsW", "kg..sW", "kg..sW", "kssssW", "WWWWWW"), {2, 2, 4, 4}},
        {"etched", gdi::EDGE_ETCHED, gdi::BF_RECT | gdi::BF_ADJUST,
         rows("gggggW", "gWWWgW", "gW..gW", "gW..gW", "gggggW", "WWWWWW"), {2, 2, 4, 4}},
        {"outer sunken part alone", gdi::BDR_SUNKENOUTER, gdi::BF_RECT | gdi::BF_ADJUST,
         rows("gggggW", "g....W", "g....W", "g....W", "g....W", "WWWWWW"), {1, 1, 5, 5}},
        {"inner raised part alone", gdi::BDR_RAISEDINNER, gdi::BF_RECT | gdi::BF_ADJUST,
         rows("WWWWWg", "W....g", "W....g", "W....g", "W....g", "gggggg"), {1, 1, 5, 5}},
        {"bottom side only", gdi::EDGE_RAISED, gdi::BF_BOTTOM | gdi::BF_ADJUST,
         rows("......", "......", "......", "......", "gggggg", "kkkkkk"), {0, 0, 6, 4}},
        {"left and top", gdi::EDGE_SUNKEN, gdi::BF_LEFT | gdi::BF_TOP | gdi::BF_ADJUST,
         rows("gggggg", "gkkkkk", "gk....", "gk....", "gk....", "gk...."), {2, 2, 6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Red is none of the edge colours, so whatever DrawEdge leaves alone shows as '.'.
        Canvas canvas(6, 6, kRed);
        gdi::RectL r{0, 0, 6, 6};
        EXPECT_TRUE(canvas->DrawEdge(&r, c.edge, c.flags));
        EXPECT_EQ(edgeGrid(*canvas.dc), c.pixels);
        EXPECT_EQ(r, c.inside);
    }
}

TEST(GdiEdge, TinyRectanglesAndNoRectangle) {
    // One pixel high: the outer part fills it and the inner part has no room left.
    Canvas canvas(4, 1, kRed);
    gdi::RectL r{0, 0, 4, 1};
    EXPECT_TRUE(canvas->DrawEdge(&r, gdi::EDGE_RAISED, gdi::BF_RECT | gdi::BF_ADJUST));
    EXPECT_EQ(edgeGrid(*canvas.dc), rows("kkkk"));
    // The outer part still moves each side by one, so the top ends at 1 and the bottom at 0: an
    // inverted, empty rectangle. The inner part moves nothing more.
    EXPECT_EQ(r, (gdi::RectL{1, 1, 3, 0}));
    EXPECT_FALSE(canvas->DrawEdge(nullptr, gdi::EDGE_RAISED, gdi::BF_RECT));
}
