/*
 * Checks the geometry a toolbar layout gives its entries: sizes, positions, line breaks, insets,
 * and how often it runs. LayoutBar plays both the buttons' owner and the layout's host, so no
 * window is needed: the collection reports an added entry to the owner, which asks the layout to
 * measure, and the tests read the results back from the entries. Width and height are plain fields
 * that the layout reaches through the host methods, so a new width shows only after a further
 * layout call. Expected figures rest on fixed text metrics and a 2 pixel margin at either end of a
 * line.
 */
#include <gtest/gtest.h>

#include "panelkit/OBTOOLBAR_LAYOUT.h"
#include "panelkit_testing.h"
#include "platform/gdi/gdi.h"

namespace gdi = platform::gdi;
namespace vb = platform::vb;
using namespace panelkit;
using namespace panelkit::testing;

namespace {

// A bar stand-in in pixels: 6 pixels a character, 14 high; every addition measures.
class LayoutBar final : public ButtonOwner, public LayoutHost {
public:
    double width = 100, height = 60;
    // Counted apart, so that a test can tell a full repaint from a redraw of the borders alone.
    int paints = 0, borders = 0;
    // Controls in the order they were handed out, kept here so that a test can read the properties
    // the layout has put on them.
    std::vector<std::shared_ptr<FakeControl>> controls;
    ObButtonsPtr buttons = ObButtons::create();
    // Must stay below buttons: members are initialised in declaration order, and this initialiser
    // reads that pointer.
    ObToolbarLayout layout{*this, buttons};

    // The entries go while the layout, the controls and the overrides still exist, as members are
    // destroyed only after this body. Index 1 is removed each time because the rest move down.
    ~LayoutBar() override {
        while (buttons->Count() > 0) buttons->Remove(Variant(1));
    }
    double controlWidth() const override { return width; }
    double controlHeight() const override { return height; }
    void setControlWidth(double w) override { width = w; }
    void setControlHeight(double h) override { height = h; }
    TextSize textExtent(const std::string& text) const override {
        return {static_cast<std::int32_t>(text.size()) * 6, text.empty() ? 0 : 14};
    }
    void paint() override { ++paints; }
    void drawBorders() override { ++borders; }

    void ButtonChanged(Button&, const std::string&, const Variant&) override {}
    // Gives entries their positions by the time Add returns, unless layout is suppressed; then the
    // request only stays pending.
    void ButtonAdded(Button&) override { layout.MeasureButtons(); }
    EmbeddedPtr GetNewCombo(const std::string&) override { return hand(); }
    EmbeddedPtr GetNewSpin() override { return hand(); }

    ButtonPtr push(const std::string& command) {
        return buttons->Add(bsPush, command, "", "Std." + command, "");
    }
    ButtonPtr panel(const std::string& command, std::int16_t minWidth) {
        auto p = buttons->Add(bsPanel, command, "", "", "", {.SizingText = "WW", .isMaxWidth = true});
        // Add has already measured the entry by now, so the minimum needs the second layout below
        // to show in Width.
        p->MinWidth = minWidth;
        layout.UpdateLayout();
        return p;
    }

private:
    // The fixed 20 by 10 lets a test tell a size taken from the control from one the layout
    // imposes.
    EmbeddedPtr hand() {
        controls.push_back(std::make_shared<FakeControl>());
        controls.back()->props["Width"] = Variant(20);
        controls.back()->props["Height"] = Variant(10);
        return controls.back();
    }
};

// Ownership is set outside the constructor because it needs the shared pointer. The width must be
// in place before the first entry, since adding one lays out at once.
std::shared_ptr<LayoutBar> makeBar(double width) {
    auto bar = std::make_shared<LayoutBar>();
    bar->buttons->OwnerBar(bar);
    bar->width = width;
    return bar;
}

}  // namespace

TEST(Layout, CalcButtonSizeByAlignment) {
    struct Case {
        ButtonTextAlginmentConstants alignment;
        bool images;
        std::int32_t bw, bh;
        std::int16_t w, h;
    };
    // A given bw and bh replace the computed content: 60 by 30 becomes 66 by 38, so 6 and 8 are
    // the margins. An alignment outside the enumeration leaves those margins alone, 6 by 8, even
    // with a size given.
    const Case cases[] = {
        {btaDefault, true, 0, 0, 55, 23},  {btaLeft, true, 0, 0, 55, 23},
        {btaRight, true, 0, 0, 55, 23},    {btaRight, false, 0, 0, 42, 23},
        {btaTop, true, 0, 0, 36, 41},      {btaBottom, true, 0, 0, 36, 41},
        {btaTop, false, 0, 0, 36, 22},     {btaDefault, true, 60, 30, 66, 38},
        {ButtonTextAlginmentConstants(7), true, 60, 30, 6, 8},
    };
    auto bar = makeBar(100);
    for (const auto& c : cases) {
        bar->layout.ButtonTextAlignment = c.alignment;
        std::int16_t w = -1, h = -1;
        bar->layout.CalcButtonSize(30, 14, c.images, w, h, c.bw, c.bh);
        EXPECT_EQ(w, c.w) << c.alignment << " " << c.images;
        EXPECT_EQ(h, c.h) << c.alignment << " " << c.images;
    }
}

TEST(Layout, SetPushButtonLayoutPlacesImageAndText) {
    struct Case {
        ButtonTextAlginmentConstants alignment;
        const char* caption;
        const char* image;
        std::int16_t bW, bH, imageX, imageY, textX, textY;
    };
    // Text only, the text is centred: (42 - 30) / 2 = 6 across and (23 - 14) / 2 = 4.5 down,
    // expected as 4. In the panel test 5.5 becomes 6, so a half goes to the even number.
    const Case cases[] = {
        {btaDefault, "x", "Std.A", 55, 23, 3, 3, 22, 4},
        {btaRight, "x", "Std.A", 55, 23, 3, 3, 22, 4},
        {btaLeft, "x", "Std.A", 55, 23, 36, 3, 3, 4},
        {btaTop, "x", "Std.A", 36, 41, 10, 22, 3, 4},
        {btaBottom, "x", "Std.A", 36, 41, 10, 4, 3, 23},
        {btaDefault, "", "Std.A", 25, 23, 4, 4, 0, 0},   // image only: centred
        {btaDefault, "x", "-1.-1", 42, 23, 0, 0, 6, 4},  // text only: centred
    };
    auto bar = makeBar(100);
    for (const auto& c : cases) {
        // This button belongs to no collection, so nothing has measured it and the text size is
        // filled in by hand.
        Button b;
        b.Caption(c.caption);
        b.Image(c.image);
        b.TextWidth = 30;
        b.textHeight = 14;
        bar->layout.ButtonTextAlignment = c.alignment;
        bar->layout.SetPushButtonLayout(b, 30, 14, c.bW, c.bH);
        EXPECT_EQ(b.Width, c.bW);
        EXPECT_EQ(b.Height, c.bH);
        EXPECT_EQ(b.ImageX, c.imageX) << c.alignment << c.caption;
        EXPECT_EQ(b.ImageY, c.imageY) << c.alignment << c.caption;
        EXPECT_EQ(b.textX, c.textX) << c.alignment << c.caption;
        EXPECT_EQ(b.textY, c.textY) << c.alignment << c.caption;
    }
}

TEST(Layout, LinesWrapWhenAnEntryDoesNotFit) {
    auto bar = makeBar(100);
    std::vector<ButtonPtr> p;
    for (int i = 0; i < 5; ++i) p.push_back(bar->push("B" + std::to_string(i)));
    ASSERT_EQ(p[0]->Width, 25);
    ASSERT_EQ(p[0]->Height, 23);
    // Entries are 25 wide with 2 between, so they start 27 apart. A fourth on the first line would
    // run from 83 to 108, past the 100 available, and starts the next line instead.
    const std::int16_t lefts[] = {2, 29, 56, 2, 29}, tops[] = {2, 2, 2, 29, 29};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p[i]->Left, lefts[i]) << i;
        EXPECT_EQ(p[i]->Top, tops[i]) << i;
        EXPECT_EQ(p[i]->OnLastLine, i >= 3) << i;
    }
    EXPECT_TRUE(p[2]->EndsLine);
    EXPECT_TRUE(p[4]->EndsLine);
    EXPECT_FALSE(p[3]->EndsLine);
    EXPECT_EQ(p[0]->GroundsRight(), p[1]->GroundsLeft);
    EXPECT_EQ(p[0]->GroundsHeight, 26) << "grounds reach the line's end";
    // The longest line ends at 56 + 25 = 81, plus the 2 pixel margin. MinLength is one entry with
    // both margins, 25 + 4.
    EXPECT_EQ(bar->layout.IntegralLength, 83);
    EXPECT_EQ(bar->layout.MinLength, 29);
    EXPECT_EQ(bar->layout.IdealDepth, 38);

    // Never wrapped: one line however short, and the minimum is the whole length.
    bar->width = 60;
    // The setter lays out again by itself; no other call separates it from the checks. The fifth
    // entry lands at 2 + 4 * 27 = 110, and 110 + 25 + 2 gives the length 137.
    bar->layout.setLineWrapStyle(lwsNone);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i]->Top, 2) << i;
    EXPECT_EQ(p[4]->Left, 110);
    EXPECT_EQ(bar->layout.IntegralLength, 137);
    EXPECT_EQ(bar->layout.MinLength, bar->layout.IntegralLength);
}

TEST(Layout, WhitespaceNeverStartsALineAndHidesAtItsEnd) {
    auto bar = makeBar(85);
    auto a = bar->push("A"), b = bar->push("B"), c = bar->push("C");
    // The third push ends at 81, so the gap would cover 83 to 85 and leave no room for the margin
    // in a bar of 85.
    auto gap = bar->buttons->AddGap();
    auto d = bar->push("D");
    EXPECT_EQ(gap->Top, 2) << "the gap overflows but stays on its line";
    EXPECT_TRUE(gap->HiddenAtLineEnd);
    EXPECT_FALSE(gap->ShouldBeDisplayed(false));
    EXPECT_TRUE(c->EndsLine);
    EXPECT_EQ(d->Top, 29);
    EXPECT_EQ(bar->layout.IntegralLength, 83) << "the hidden gap counts for nothing";
    // Mid-line whitespace stays and takes the line's depth.
    bar->width = 200;
    bar->layout.UpdateLayout();
    EXPECT_FALSE(gap->HiddenAtLineEnd);
    EXPECT_EQ(gap->Height, 23);
    EXPECT_EQ(gap->Width, 2);
}

TEST(Layout, MaxWidthPanelsShareSpareLength) {
    auto bar = makeBar(37);
    bar->layout.SetBarHeight(15);
    // Two minimums of 10, the space between and both margins take 26 of the 37 pixels, which
    // leaves the 11 to share.
    auto one = bar->panel("P1", 10), two = bar->panel("P2", 10);
    EXPECT_EQ(one->Width, 16) << "11 spare pixels: half is 5.5, to 6";
    EXPECT_EQ(two->Width, 15) << "the last takes what remains";
    EXPECT_EQ(two->Left, 20);
    EXPECT_EQ(two->Right(), 35);

    // A panel that wraps shares its own line's spare length only.
    auto wrap = makeBar(35);
    wrap->layout.SetBarHeight(15);
    auto p = wrap->push("A");
    // After the push the panel would start at 29 and need 10 pixels, more than 35 allows. Alone on
    // its line it gets 35 less both margins, 31.
    auto panel = wrap->panel("P", 10);
    EXPECT_EQ(p->Width, 25);
    EXPECT_EQ(panel->Left, 2);
    EXPECT_EQ(panel->Width, 31);

    // A line longer than the bar shrinks its panels to nothing, never below.
    auto tight = makeBar(4);
    // The plain field is enough here, as no entry exists yet and panel() lays out afterwards. The
    // two panels need 26 pixels and have 4, so an equal share of the shortage exceeds the 10 each
    // could give up.
    tight->layout.LineWrapStyle = lwsNone;
    auto s1 = tight->panel("S1", 10), s2 = tight->panel("S2", 10);
    EXPECT_EQ(s1->Width, 0);
    EXPECT_EQ(s2->Width, 0);
    EXPECT_GE(s2->GroundsWidth, 0);
}

TEST(Layout, VerticalBarsSkipPanelsAndCombos) {
    auto bar = makeBar(40);
    bar->height = 200;
    bar->layout.SetBarHeight(15);
    bar->layout.setVertical(true);
    auto p = bar->push("A");
    auto panel = bar->buttons->Add(bsPanel, "P", "", "", "", {.SizingText = "WW"});
    auto combo = bar->buttons->Add(bsCombo, "C", "", "", "");
    auto spin = bar->buttons->Add(bsSpin, "S", "", "", "");
    EXPECT_FALSE(panel->ShouldBeDisplayed(true));
    EXPECT_FALSE(combo->ShouldBeDisplayed(true));
    EXPECT_EQ(p->Top, 2);
    // Down a vertical bar the push covers 2 to 25 and the 2 pixel space brings the next entry to
    // 27.
    EXPECT_EQ(spin->Top, 27) << "the spin follows the push, panel and combo take no room";
    EXPECT_EQ(spin->Width, 20);
    EXPECT_EQ(spin->Height, 23) << "a spin takes the standard height";
    // Controls are listed in the order of the Add calls, combo before spin; the push and the panel
    // ask for none.
    auto& comboControl = *bar->controls[0];
    auto& spinControl = *bar->controls[1];
    EXPECT_EQ(vb::CStr(comboControl.props["Visible"]), "False");
    EXPECT_EQ(vb::CStr(spinControl.props["Visible"]), "True");
    EXPECT_EQ(vb::CStr(spinControl.props["Top"]), "27");
    EXPECT_EQ(bar->layout.IntegralLength, 52);
    EXPECT_EQ(bar->layout.MinLength, 27) << "the deepest entry and the edges";
}

TEST(Layout, InsetsFromEdgeAndBorderFlags) {
    struct Case {
        std::int32_t edge1, border1, edge2, border2;
        std::int16_t left, top, right, bottom;
    };
    // A border counts only on the sides its edge flags name: in the last row the first pair names
    // none, so its sunken edge adds nothing. The EDGE_ values combine an outer and an inner border
    // and take 2 pixels, a single BDR_ value takes 1.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {static_cast<std::int32_t>(gdi::BF_RECT), static_cast<std::int32_t>(gdi::EDGE_SUNKEN), 0, 0, 2, 2, 2, 2},
        {static_cast<std::int32_t>(gdi::BF_LEFT | gdi::BF_TOP), static_cast<std::int32_t>(gdi::BDR_RAISEDOUTER),
         static_cast<std::int32_t>(gdi::BF_BOTTOM), static_cast<std::int32_t>(gdi::EDGE_RAISED), 1, 1, 0, 2},
        {0, static_cast<std::int32_t>(gdi::EDGE_SUNKEN), static_cast<std::int32_t>(gdi::BF_RIGHT),
         static_cast<std::int32_t>(gdi::BDR_SUNKENINNER), 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        auto bar = makeBar(200);
        auto p = bar->push("A");
        bar->layout.setBorderFlags1(c.border1);
        bar->layout.setEdgeFlags1(c.edge1);
        bar->layout.setBorderFlags2(c.border2);
        bar->layout.setEdgeFlags2(c.edge2);
        EXPECT_EQ(bar->layout.mInsetLeft, c.left);
        EXPECT_EQ(bar->layout.mInsetTop, c.top);
        EXPECT_EQ(bar->layout.mInsetRight, c.right);
        EXPECT_EQ(bar->layout.mInsetBottom, c.bottom);
        // The entry was added before the flags were set, so its shifted position shows that the
        // setters lay out again.
        EXPECT_EQ(p->Left, 2 + c.left);
        EXPECT_EQ(p->Top, 2 + c.top);
    }
}

TEST(Layout, ResizingLaysOutOnlyWhenItMatters) {
    auto bar = makeBar(100);
    for (const char* c : {"A", "B", "C"}) bar->push(c);
    const auto runs = [&] { return bar->layout.layoutCount; };
    auto before = runs();
    bar->layout.surfaceResized(100, 30);
    EXPECT_EQ(runs(), before + 1) << "first size: longer than none";
    // The three entries need 83 pixels: 90 still holds them and only the borders are redrawn,
    // while 80 further down forces a new layout.
    bar->layout.surfaceResized(90, 30);
    EXPECT_EQ(runs(), before + 1) << "shrunk, everything still fits";
    EXPECT_EQ(bar->borders, 1);
    bar->layout.surfaceResized(90, 40);
    EXPECT_EQ(bar->borders, 1) << "the length did not change";
    bar->layout.surfaceResized(80, 40);
    EXPECT_EQ(runs(), before + 2) << "too short now";
    bar->layout.surfaceResized(200, 40);
    EXPECT_EQ(runs(), before + 3) << "grown: may fit more per line";

    bar->width = 20;
    bar->layout.controlResized();
    EXPECT_EQ(bar->width, 29) << "never narrower than the longest entry and the edges";
    bar->width = 50;
    bar->layout.controlResized();
    EXPECT_EQ(bar->width, 50);
}

TEST(Layout, SuppressedAdditionsLayOutOnce) {
    auto bar = makeBar(800);
    // Each push below still asks for a measure, but the request is only noted until the release,
    // which then lays out and paints once for all 200.
    bar->layout.SuppressLayout(true);
    for (int i = 0; i < 200; ++i) bar->push("B" + std::to_string(i));
    EXPECT_EQ(bar->layout.layoutCount, 0);
    EXPECT_TRUE(bar->layout.mLayoutPending);
    bar->layout.SuppressLayout(false);
    EXPECT_EQ(bar->layout.layoutCount, 1);
    EXPECT_EQ(bar->paints, 1);
    EXPECT_FALSE(bar->layout.mLayoutPending);
    EXPECT_EQ(bar->buttons->item(Variant(200))->OnLastLine, true);
}

TEST(Layout, ExpandButtonDepths) {
    auto bar = makeBar(300);
    auto p = bar->push("A");
    auto gap = bar->buttons->AddGap();
    auto menu = bar->buttons->Add(bsMenuItem, "M", "Menu", "", "");
    // The range is one-based and includes both ends. The push keeps its own height and only its
    // grounds grow, while the gap and the menu item fill the depth.
    bar->layout.ExpandButtonDepths(1, 3, 40, false);
    EXPECT_EQ(p->Height, 23);
    EXPECT_EQ(gap->Height, 40);
    EXPECT_EQ(menu->Height, 40);
    EXPECT_EQ(p->GroundsHeight, 40);
    // On a vertical bar the depth is the width, so the same rule now acts on Width and
    // GroundsWidth.
    bar->layout.ExpandButtonDepths(1, 2, 30, true);
    EXPECT_EQ(gap->Width, 30);
    EXPECT_EQ(p->Width, 25);
    EXPECT_EQ(p->GroundsWidth, 30);
}
