/*
 * Drives a toolbar control on a bare form and checks what its calls leave in the button entries,
 * the layout, the child controls and the painted surface. Each test loads a form, takes a bar from
 * the fixture's make and adds entries, since most members act on an entry or on the positions the
 * layout gave it. Methods on the bar reach the current entry, which an addition or buttonIndex
 * selects, while the returned button pointers reach the same entries directly. The painting tests
 * set up states and a hot entry first, then compare the surface with a stored picture or with
 * pixels taken earlier.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "panelkit/OBTOOLBAR.h"
#include "panelkit_testing.h"
#include "platform/forms/tests/forms_testing.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image_qt.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"

namespace vb = platform::vb;
using namespace panelkit;
using namespace panelkit::testing;
using platform::com::Variant;

namespace {

class ObToolbarTest : public ToolbarTest {};

// Records the bars it is told about instead of acting, so a test can see which manager was
// notified, by which bar and how often.
struct Manager final : IToolbarManager {
    std::vector<ObToolbar*> told;
    void UnderNewManagement(ObToolbar& bar) override { told.push_back(&bar); }
};

}  // namespace

TEST_F(ObToolbarTest, AdditionsMakeTheirEntries) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = make(f);
    // The four numbers are the initial repeat delay, the repeat delay, the width and the height;
    // the table below reads them back as initial 300, repeat 80, w 20 and h 18.
    auto push = bar.AddPushButton("Open", "Std.Open", "Open", "Open a file", 300, 80, 20, 18);
    EXPECT_EQ(vb::CStr(bar.ButtonTag()), "Open") << "the newest entry is current";
    auto toggle = bar.AddToggleButton("Grid", "Std.Grid", "", "Grid");
    // For a panel the second argument is the text that sizes it, not its caption: the caption
    // stays empty until it is set, and true becomes isMaxWidth.
    auto panel = bar.AddPanel("Status", "Ready and waiting", true, "Status");
    auto combo = bar.AddCombo("Scale", "1:100000", "Scale");
    auto menu = bar.AddMenuItem("Help", "Std.Help", "Help");
    auto spin = bar.AddSpin("Angle", -90, 90, 5, 2, 15, "Angle");
    struct Case {
        ButtonPtr b;
        ControlTypes type;
        const char* caption;
        const char* image;
        const char* sizing;
        bool maxWidth;
        std::int16_t w, h, repeat, initial;
    };
    // The five rows after the first show the defaults: an addition without a size gets 16 by 15
    // and both delays are 0. The combo's "1:100000" arrives as sizing text, in the same way as the
    // panel's.
    const Case cases[] = {
        {push, bsPush, "Open", "Std.Open", "Open", false, 20, 18, 80, 300},
        {toggle, bsToggle, "", "Std.Grid", "", false, 16, 15, 0, 0},
        {panel, bsPanel, "", "", "Ready and waiting", true, 16, 15, 0, 0},
        {combo, bsCombo, "", "", "1:100000", false, 16, 15, 0, 0},
        {menu, bsMenuItem, "Help", "Std.Help", "", false, 16, 15, 0, 0},
        {spin, bsSpin, "", "", "", false, 16, 15, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.b->ControlType(), c.type);
        EXPECT_EQ(c.b->Caption(), c.caption) << c.type;
        EXPECT_EQ(c.b->Image(), c.image) << c.type;
        EXPECT_EQ(c.b->SizingText(), c.sizing) << c.type;
        EXPECT_EQ(c.b->isMaxWidth(), c.maxWidth) << c.type;
        EXPECT_EQ(c.b->buttonWidth(), c.w) << c.type;
        EXPECT_EQ(c.b->buttonHeight(), c.h) << c.type;
        EXPECT_EQ(c.b->RepeatDelay(), c.repeat) << c.type;
        EXPECT_EQ(c.b->InitialRepeatDelay(), c.initial) << c.type;
        EXPECT_TRUE(c.b->Enabled());
        EXPECT_FALSE(c.b->Value());
    }
    // The combo and the spin are the two entries here that bring a child control, held in order of
    // creation, so index 1 is the spin.
    EXPECT_EQ(vb::CStr(controls[1]->props["DPChange"]), "15");
    EXPECT_EQ(vb::CStr(controls[1]->props["MinValue"]), "-90");
    EXPECT_EQ(bar.buttonCount(), 6);
    EXPECT_GT(push->TextWidth, 0) << "measured in the bar's font";
    EXPECT_GT(bar.layout().IntegralLength, 0);

    // Clearing drops the entries but neither destroys nor hides the child controls: both are still
    // there afterwards.
    bar.ClearButtons();
    EXPECT_EQ(bar.buttonCount(), 0);
    EXPECT_EQ(controls.size(), 2u);
    EXPECT_EQ(vb::CStr(controls[0]->props["Visible"]), "True") << "the combo stays where it was";
}

TEST_F(ObToolbarTest, CurrentButtonInterface) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = make(f);
    // Without a current button the index is -1 and the tag reads as Empty, whereas members that
    // need a button raise 20000.
    EXPECT_EQ(bar.buttonIndex(), -1);
    EXPECT_EQ(bar.ButtonTag().vt, VT_EMPTY);
    EXPECT_EQ(formstest::errorOf([&] { bar.ButtonTooltip(); }), 20000) << "at run time";
    EXPECT_EQ(formstest::errorOf([&] { bar.ButtonType(); }), 20000);
    EXPECT_EQ(formstest::errorOf([&] { bar.PushButtonFlags(128); }), 20000);
    bar.AddPushButton("A");
    auto t = bar.AddToggleButton("T");
    bar.AddMenuItem("M", "", "Menu");
    bar.AddPanel("P", "WWW");
    // Positions count from 1, so with four entries 0 and 5 lie just outside either end. Selecting
    // them raises nothing and leaves no button current.
    for (std::int16_t n : {0, 5}) {
        bar.buttonIndex(n);
        EXPECT_EQ(bar.buttonIndex(), -1) << n;
        EXPECT_EQ(bar.ButtonTag().vt, VT_EMPTY) << n;
    }
    bar.buttonIndex(2);
    EXPECT_EQ(bar.ButtonType(), 10);
    // The bit worth 128 carries the latched state and the others are dropped: 129 is 128 + 1, so
    // the toggle latches and reads back as 128, while 127 has every lower bit set but not this one
    // and releases it.
    bar.PushButtonFlags(129);
    EXPECT_TRUE(t->Value());
    EXPECT_EQ(bar.PushButtonFlags(), 128);
    bar.PushButtonFlags(127);
    EXPECT_FALSE(t->Value());
    bar.ButtonTooltip("tip");
    EXPECT_EQ(t->ToolTipText(), "tip");
    bar.ButtonEnabled(false);
    EXPECT_FALSE(bar.ButtonEnabled());
    bar.PushButtonCaption("Cap");
    EXPECT_EQ(t->Caption(), "Cap");
    // A toggle has no list, and the index reads as 0 instead of raising an error.
    EXPECT_EQ(bar.ButtonListIndex(), 0);
    bar.buttonIndex(4);
    EXPECT_EQ(bar.ButtonType(), 20);
    bar.buttonIndex(3);
    // Position 3 is the menu item, for which ButtonType has no number: it shows a box and returns
    // 0. The box has to be scripted before the call that shows it.
    platform::testing::scriptedPrompter().expect(1, "ButtonType: Unsupported button type 7");
    EXPECT_EQ(bar.ButtonType(), 0);
}

TEST_F(ObToolbarTest, ChangesAreRefusedOrRedrawn) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = make(f);
    auto a = bar.AddPushButton("A", "", "Short");
    auto b = bar.AddPushButton("B", "", "B");
    // The Command of an entry already in a bar cannot be changed through the entry.
    EXPECT_EQ(formstest::errorOf([&] { a->Command("Z"); }), 20000);
    EXPECT_EQ(a->Command(), "A") << "the refused Command stays as it was";
    // Read before the caption grows, because the new caption widens A and pushes B to the right.
    const auto left = b->Left;
    a->Caption("A much longer caption");
    EXPECT_GT(b->Left, left) << "a caption change measures and lays out again";
    // A hidden button takes no room, so B moves up to where the first button of the bar starts, at
    // 2.
    a->Visible(false);
    EXPECT_EQ(b->Left, 2);
}

TEST_F(ObToolbarTest, CopyStateManagerTokensAndPersistence) {
    formstest::frmBare f(module);
    f.Load();
    auto& docked = make(f, "docked");
    auto& floating = make(f, "floating");
    // Both bars get the same entries in the same order, which gives each button of the source its
    // counterpart in the target.
    for (auto* bar : {&docked, &floating}) {
        bar->AddToggleButton("Grid");
        bar->AddPushButton("Open");
    }
    docked.buttons()->item(Variant(1))->Value(true);
    docked.buttons()->item(Variant(2))->Enabled(false);
    floating.CopyStateFrom(docked);
    EXPECT_TRUE(floating.buttons()->item(Variant(1))->Value());
    EXPECT_FALSE(floating.buttons()->item(Variant(2))->Enabled());
    // The source now has a button that the target lacks. The copy raises 91, Visual Basic's error
    // for an object variable that is not set, rather than skipping the button.
    docked.AddPushButton("Extra");
    EXPECT_EQ(formstest::errorOf([&] { floating.CopyStateFrom(docked); }), 91);

    auto first = std::make_shared<Manager>(), second = std::make_shared<Manager>();
    // Setting a manager tells the one being replaced, not the new one. The first assignment
    // therefore tells nobody, the second tells first, and the null one further down tells second.
    docked.Manager(first);
    docked.Manager(second);
    EXPECT_EQ(first->told, std::vector<ObToolbar*>{&docked});
    EXPECT_TRUE(second->told.empty());
    docked.Manager(nullptr);
    EXPECT_EQ(second->told.size(), 1u);

    struct Case {
        const char* a;
        const char* token;
        const char* rest;
    };
    // Token3 cuts the token off the front of its argument and leaves the separator in place:
    // "ab|cd" gives "ab" and keeps "|cd". A string without a separator is taken whole. One that
    // starts with a separator gives an empty token and stays unchanged, so a caller in a loop must
    // drop the separator itself to get further.
    for (const auto& c : {Case{"ab|cd", "ab", "|cd"}, Case{"abcd", "abcd", ""}, Case{"|cd", "", "|cd"}}) {
        std::string a = c.a;
        EXPECT_EQ(ObToolbar::Token3(a, "|"), c.token);
        EXPECT_EQ(a, c.rest);
    }

    // A layout still at its defaults writes nothing to the bag; values appear there after
    // something has been changed.
    platform::forms::PropertyBag bag;
    docked.save(bag);
    EXPECT_EQ(bag.count(), 0u);
    docked.layout().Vertical = true;
    docked.layout().LineWrapStyle = lwsNone;
    docked.save(bag);
    // Loading into a new bar shows that the two values come from the bag and not from the bar that
    // saved them.
    auto& copy = make(f, "copy");
    copy.load(bag);
    EXPECT_TRUE(copy.layout().Vertical);
    EXPECT_EQ(copy.layout().LineWrapStyle, lwsNone);
}

namespace {

// A 16 x 15 icon: a dark square with a light centre on the magenta key.
QImage icon(QRgb ink) {
    QImage img(16, 15, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    // The ink covers x 3 to 12 and y 2 to 12, and the light centre x 6 to 9 and y 6 to 9, which
    // leaves a border in the key colour on each side.
    for (int y = 2; y < 13; ++y)
        for (int x = 3; x < 13; ++x) img.setPixel(x, y, (x > 5 && x < 10 && y > 5 && y < 10) ? qRgb(255, 255, 255) : ink);
    return img;
}

// Three icons side by side, black, blue and red, in the order of the names "open,save,grid" they
// are registered under below.
QImage strip() {
    QImage s(48, 15, QImage::Format_RGB32);
    const QImage cells[] = {icon(qRgb(0, 0, 0)), icon(qRgb(0, 0, 160)), icon(qRgb(160, 0, 0))};
    // Column x of cell c lands at c * 16 + x, so column 2 of the blue cell is column 18 of the
    // strip.
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x) s.setPixel(c * 16 + x, y, cells[c].pixel(x, y));
    return s;
}

}  // namespace

TEST_F(ObToolbarTest, PaintsEveryLookHorizontalAndVertical) {
    for (bool vertical : {false, true}) {
        formstest::frmBare f(module);
        f.Load();
        auto& bar = make(f, vertical ? "vbar" : "hbar");
        // Move takes twips, 15 to the pixel: the horizontal bar is 400 by 64 pixels, or 6000 by
        // 960 twips.
        bar.Move(0, 0, (vertical ? 60 : 400) * 15, (vertical ? 300 : 64) * 15);
        bar.picBar();
        bar.painter().AddImageSet(platform::gdi::toImage(strip()), "Std", "open,save,grid");
        // Layout is held back while the settings and entries go in, and is released before
        // painting, which needs the final positions.
        bar.layout().SuppressLayout(true);
        bar.layout().SetBarHeight(24);
        bar.layout().setVertical(vertical);
        bar.layout().setBorderFlags1(static_cast<std::int32_t>(platform::gdi::EDGE_ETCHED));
        bar.layout().setEdgeFlags1(static_cast<std::int32_t>(platform::gdi::BF_RECT));
        auto up = bar.AddPushButton("Up", "Std.open");
        auto hot = bar.AddPushButton("Hot", "Std.save", "Hot");
        hot->EdgeDrawing = true;
        auto pressed = bar.AddPushButton("Pressed", "Std.open");
        // The pressed look is set directly on the entry, since no mouse takes part here.
        pressed->IsDown = true;
        auto off = bar.AddPushButton("Off", "Std.save", "Off");
        off->Enabled(false);
        bar.AddSeparator();
        auto latched = bar.AddToggleButton("Latched", "Std.grid");
        latched->Value(true);
        auto hotToggle = bar.AddToggleButton("HotToggle", "Std.grid");
        hotToggle->Value(true);
        bar.AddGap();
        auto menu = bar.AddMenuItem("Menu", "Std.open", "Menu");
        auto panel = bar.AddPanel("Panel", "50% Progress Wide");
        panel->Caption("busy");
        panel->Progress(50);
        auto inline_ = bar.AddPanel("Inline", "Image here and more");
        // The marker starts an image key and character 0 ends it, with plain text on either side.
        // The character is built with a count because a literal "\0" would convert to an empty
        // string.
        inline_->Caption("at " + std::string(kPanelImageMarker) + "Std.save" + std::string(1, '\0') + " end");
        auto missing = bar.AddPanel("Missing", "<no image> and more");
        // No character 0 follows, so the key runs to the end of the caption, and it names an image
        // the set does not have.
        missing->Caption(std::string(kPanelImageMarker) + "Std.none");
        bar.layout().SuppressLayout(false);
        // The painter holds one hot entry at a time. The menu item gets its hot look from the full
        // paint, then hot moves on and the toggle gets its own from a redraw of that button.
        bar.painter().hot = menu.get();
        bar.paintBar();
        bar.painter().hot = hotToggle.get();
        bar.RedrawButton(*hotToggle);
        const QImage& out = qimage(bar.picBar().image());
        EXPECT_TRUE(platform::testing::matchesGolden(out, vertical ? "panelkit_toolbar_vertical"
                                                                   : "panelkit_toolbar_horizontal"));
        bar.ClearButtons();
    }
}

TEST_F(ObToolbarTest, RepaintingMembers) {
    formstest::frmBare f(module);
    f.Load();
    f.Show();
    auto& bar = make(f);
    bar.AddPushButton("Open", "", "Open");
    const QImage painted = qimage(bar.picBar().image());
    // Blackens the surface behind the bar's back, so that a later match with the painted picture
    // can come from nothing but a repaint.
    const auto wipe = [&] {
        platform::gdi::DeviceContext::fromHandle(bar.picBar().hDC())->PatBlt(0, 0, 400, 30, platform::gdi::BLACKNESS);
        return qimage(bar.picBar().image());
    };
    const QImage wiped = wipe();
    // If wiping changed nothing, the comparisons that follow would prove nothing, so the test
    // stops here.
    ASSERT_NE(wiped, painted);

    // Marking leaves the surface's pixels as they are; the other three paint the bar.
    bar.InvalidatePicBar();
    // Gives events that are already queued a chance to run, in case marking had led to a paint
    // later on.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(qimage(bar.picBar().image()), wiped);
    bar.Refresh();
    EXPECT_EQ(qimage(bar.picBar().image()), painted);

    // Wiped again because Refresh has just restored the picture. Turning suppression on must leave
    // the black, and turning it off must paint at once.
    wipe();
    bar.SuppressRedraw(true);
    EXPECT_TRUE(bar.SuppressRedraw());
    EXPECT_EQ(qimage(bar.picBar().image()), wiped) << "true stores only";
    bar.SuppressRedraw(false);
    EXPECT_FALSE(bar.SuppressRedraw());
    EXPECT_EQ(qimage(bar.picBar().image()), painted);

    // A handle exists once the form is shown, and asking twice gives the same one.
    EXPECT_NE(bar.WindowHandle(), 0);
    EXPECT_EQ(bar.WindowHandle(), bar.WindowHandle());
}
