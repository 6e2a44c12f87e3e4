/*
 * Checks toolbar entries and the collection that holds them, without a real toolbar. A recording
 * bar stands behind most collections: entries report each notified property change to it with the
 * old value, and the collection reports additions and asks it for embedded controls. The tests act
 * on an entry and then read what the bar recorded, often clearing its list of changes first.
 * Copying state is tested between two such bars, each with its own collection.
 */
#include <gtest/gtest.h>

#include "panelkit/OBBUTTONS.h"
#include "panelkit_testing.h"
#include "platform/vb/error.h"

namespace vb = platform::vb;
using namespace panelkit;
using namespace panelkit::testing;

namespace {

// Passes when f throws a VbError with this number, source and description. ADD_FAILURE records a
// missing error without leaving the function, so the calling test carries on; an exception of an
// unrelated type is not caught here and ends the test.
void expectError(const std::function<void()>& f, int number, const std::string& source,
                 const std::string& description) {
    try {
        f();
        ADD_FAILURE() << "no error, expected " << description;
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), number);
        EXPECT_EQ(e.source(), source);
        EXPECT_EQ(e.description(), description);
    }
}

// Compares Variants by their text, so one column of strings can hold Booleans, numbers and
// captions alike: False reads as "False" and -1 as "-1".
std::string str(const Variant& v) { return vb::CStr(v); }

}  // namespace

TEST(Button, StartsAsCreatedAndAnswersByKind) {
    // Made outside a collection, so it has neither an owner bar nor a position.
    Button b;
    EXPECT_TRUE(b.Visible());
    EXPECT_TRUE(b.Enabled());
    EXPECT_TRUE(b.LayoutDirty());
    EXPECT_EQ(b.Progress(), -1);
    EXPECT_EQ(b.TextColor(), 14);
    EXPECT_EQ(b.ControlType(), 0);
    EXPECT_FALSE(b.Value());
    EXPECT_EQ(b.OwnerBar(), nullptr);
    EXPECT_EQ(b.PlaceholderFor(), nullptr);

    struct Case {
        ControlTypes type;
        bool whitespace, expands, reacts, vertical;
    };
    // The columns follow the fields of Case: whitespace, expands, reacts, vertical. A new kind of
    // entry needs a row here.
    const Case cases[] = {
        {bsGap, true, true, false, true},         {bsSeparator, true, true, false, true},
        {bsBreak, false, false, false, true},     {bsPush, false, false, true, true},
        {bsToggle, false, false, true, true},     {bsPanel, false, false, false, false},
        {bsMenuItem, false, true, true, true},    {bsPlaceholder, false, false, false, true},
        {bsCombo, false, false, false, false},    {bsSpin, false, false, false, true},
    };
    for (const auto& c : cases) {
        b.ControlType(c.type);
        // One button serves all rows and each pass ends by disabling it. Without this line every
        // row after the first would be tested disabled, and the push, toggle and menu item rows
        // would fail on ReactsToMouseMove.
        b.Enabled(true);
        EXPECT_EQ(b.IsWhitespace(), c.whitespace) << c.type;
        EXPECT_EQ(b.SuppressesAtLineEnd(), c.whitespace) << c.type;
        EXPECT_EQ(b.ExpandsToFitDepth(), c.expands) << c.type;
        EXPECT_EQ(b.ReactsToMouseMove(), c.reacts) << c.type;
        EXPECT_EQ(b.VisibleWhenVertical(), c.vertical) << c.type;
        // The button is visible and HiddenAtLineEnd is not yet set, so the kind alone decides the
        // answer.
        EXPECT_EQ(b.ShouldBeDisplayed(true), c.vertical) << c.type;
        b.Enabled(false);
        EXPECT_FALSE(b.ReactsToMouseMove()) << c.type;
    }
    b.HiddenAtLineEnd = true;
    EXPECT_FALSE(b.ShouldBeDisplayed(false));
}

TEST(Button, GeometryImagesAndDelays) {
    Button b;
    // The entry covers x from 10 to 14 and y from 20 to 23; 10 + 5 = 15 and 20 + 4 = 24 are the
    // first coordinates outside.
    b.Left = 10, b.Top = 20, b.Width = 5, b.Height = 4;
    EXPECT_TRUE(b.Contains(10, 20));
    EXPECT_TRUE(b.Contains(14, 23));
    EXPECT_FALSE(b.Contains(15, 20)) << "right edge is outside";
    EXPECT_FALSE(b.Contains(10, 24)) << "bottom edge is outside";
    EXPECT_FALSE(b.Contains(9, 21));
    // Putting an edge moves that edge and leaves the origin: the width becomes 30 - 10 = 20, and
    // below, the height becomes 21 - 20 = 1. The Grounds rectangle follows the same rule, with 9 -
    // 3 = 6.
    b.Right(30);
    EXPECT_EQ(b.Width, 20);
    b.Bottom(21);
    EXPECT_EQ(b.Height, 1);
    b.GroundsLeft = 3;
    b.GroundsRight(9);
    EXPECT_EQ(b.GroundsWidth, 6);
    b.GroundsTop = 2;
    b.GroundsBottom(7);
    EXPECT_EQ(b.GroundsBottom(), 7);

    // HasImage and HasText answer -1 for yes and 0 for no, as Visual Basic Booleans do, so
    // comparing them with 1 would fail. Both an empty key and "-1.-1" count as no image, while
    // "-1.0" counts as one.
    for (const auto& [image, has] : {std::pair{"", 0}, {"-1.-1", 0}, {"Std.Open", -1}, {"-1.0", -1}}) {
        b.Image(image);
        EXPECT_EQ(b.HasImage(), has) << image;
    }
    EXPECT_EQ(b.HasText(), 0);
    b.Caption("x");
    EXPECT_EQ(b.HasText(), -1);

    // Until an initial delay is put, it reads the same as the repeat delay. A repeat delay of 0
    // turns repeating off, even though an initial delay of 300 has been put by then.
    b.RepeatDelay(80);
    EXPECT_TRUE(b.IsRepeater());
    EXPECT_EQ(b.InitialRepeatDelay(), 80);
    b.InitialRepeatDelay(300);
    EXPECT_EQ(b.InitialRepeatDelay(), 300);
    b.RepeatDelay(0);
    EXPECT_FALSE(b.IsRepeater());

    // Callers may clear the flag but not raise it; it rises through puts that affect the layout,
    // such as Caption or Visible.
    expectError([&] { b.LayoutDirty(true); }, 20000, "Button", "Can Only Set LayoutDirty=False");
    EXPECT_TRUE(b.LayoutDirty()) << "the refused put leaves the flag";
    b.LayoutDirty(false);
    EXPECT_FALSE(b.LayoutDirty());
    // An entry that never joined a collection raises an error here, whereas one that was removed
    // from its collection answers -1.
    expectError([&] { b.Index(); }, 20000, "Button", "Not a member of a ObButtons collection");
}

TEST(Button, NotifiesEveryChangeWithItsOldValue) {
    BarFixture f;
    auto b = f.buttons->Add(bsPush, "Open", "Cap", "Std.Open", "Tip");
    f.bar->changes.clear();
    struct Case {
        const char* property;
        std::function<void()> put;
        std::string old;
        bool dirties;
    };
    // The rows share one entry, but each puts a different property, so every old value is the one
    // the entry had after Add. The push kind reads as "4", and Progress and TextColor still have
    // their starting values of -1 and 14.
    const Case cases[] = {
        {"Value", [&] { b->Value(true); }, "False", false},
        {"ControlType", [&] { b->ControlType(bsToggle); }, "4", true},
        {"ToolTipText", [&] { b->ToolTipText("T2"); }, "Tip", false},
        {"Enabled", [&] { b->Enabled(false); }, "True", false},
        {"TextColor", [&] { b->TextColor(255); }, "14", false},
        {"Visible", [&] { b->Visible(false); }, "True", true},
        {"Caption", [&] { b->Caption("C2"); }, "Cap", true},
        {"Image", [&] { b->Image("Std.Save"); }, "Std.Open", true},
        {"SizingText", [&] { b->SizingText("WWW"); }, "", true},
        {"IsMaxWidth", [&] { b->isMaxWidth(true); }, "False", true},
        {"Progress", [&] { b->Progress(50); }, "-1", false},
    };
    for (const auto& c : cases) {
        // Adding the entry and the earlier rows may have raised the flag, so it is cleared to show
        // the effect of this put alone.
        b->LayoutDirty(false);
        f.bar->changes.clear();
        c.put();
        // Asserted rather than expected, because the lines below index the first change and an
        // empty list would be read out of bounds.
        ASSERT_EQ(f.bar->changes.size(), 1u) << c.property;
        EXPECT_EQ(f.bar->changes[0].entry, b.get());
        EXPECT_EQ(f.bar->changes[0].property, c.property);
        EXPECT_EQ(str(f.bar->changes[0].oldValue), c.old) << c.property;
        EXPECT_EQ(b->LayoutDirty(), c.dirties) << c.property;
    }
    // The press comes from the first row; none of the later puts, not even disabling or hiding the
    // entry, releases it.
    EXPECT_TRUE(b->IsDown) << "a Value put shows the entry pressed";

    // Fields and the delays tell nobody.
    f.bar->changes.clear();
    b->Left = 3;
    b->IsDown = false;
    b->RepeatDelay(5);
    b->buttonWidth(40);
    EXPECT_TRUE(f.bar->changes.empty());
    EXPECT_EQ(b->VisibleWidth, 40);
}

TEST(Button, ProgressIsClampedAndPanelsIgnoreCaptions) {
    BarFixture f;
    auto p = f.buttons->Add(bsPanel, "Status", "", "", "", {.SizingText = "WWWW"});
    f.bar->changes.clear();
    // 150 is stored as 100, so the put of 100 that follows changes nothing and the count stays at
    // 1. Then -5 is stored as -1, the value a new entry starts with, and the old value reported is
    // the clamped 100, not the 150 that was asked for.
    p->Progress(150);
    EXPECT_EQ(p->Progress(), 100);
    p->Progress(100);
    EXPECT_EQ(f.bar->changes.size(), 1u) << "the stored value again tells nobody";
    p->Progress(-5);
    EXPECT_EQ(p->Progress(), -1);
    EXPECT_EQ(str(f.bar->changes.back().oldValue), "100");
    // A panel takes its size from SizingText, so a changing status message does not cause a new
    // layout. For the other kinds tested here a caption put does raise the flag.
    p->LayoutDirty(false);
    p->Caption("Ready");
    EXPECT_FALSE(p->LayoutDirty()) << "a panel's caption does not size it";
    p->SizingText("WW");
    EXPECT_TRUE(p->LayoutDirty());
}

TEST(Button, RefusedCommandChangeKeepsTheOldCommand) {
    BarFixture f;
    auto b = f.buttons->Add(bsPush, "Open", "", "", "");
    // Makes the bar refuse a change of this property. The bar records the attempt with its old
    // value, and the error then reaches the caller of the put. The entry must still have its old
    // command afterwards, and the collection must still find it under the old key.
    f.bar->refuse = "Command";
    EXPECT_THROW(b->Command("Save"), vb::VbError);
    EXPECT_EQ(b->Command(), "Open");
    EXPECT_EQ(f.buttons->item(Variant::from_utf8("open")), b);
    EXPECT_EQ(str(f.bar->changes.back().oldValue), "Open");
}

TEST(Button, OwnerBarIsWeak) {
    auto buttons = ObButtons::create();
    auto bar = std::make_shared<RecordingBar>();
    buttons->OwnerBar(bar);
    auto b = buttons->Add(bsPush, "Open", "", "", "");
    EXPECT_EQ(b->OwnerBar(), bar);
    // This was the last strong reference, so the bar is destroyed here. The entry and its
    // collection hold the bar weakly and must answer null from now on; a strong reference in
    // either would keep the bar alive and fail the next two checks.
    bar.reset();
    EXPECT_EQ(b->OwnerBar(), nullptr);
    EXPECT_EQ(buttons->OwnerBar(), nullptr);
    b->Caption("after the bar");  // tells nobody, and does not crash
    // Removal has to work without a bar as well, since the collection can outlive it.
    buttons->Remove(Variant(1));
}

TEST(ObButtons, AddTakesItsDefaultsAndTellsTheBar) {
    BarFixture f;
    auto b = f.buttons->Add(bsToggle, "Grid", "Grid", "Std.Grid", "Show grid|long help");
    EXPECT_EQ(b->ControlType(), bsToggle);
    EXPECT_EQ(b->Command(), "Grid");
    EXPECT_EQ(b->ToolTipText(), "Show grid|long help");
    EXPECT_FALSE(b->Value());
    EXPECT_FALSE(b->IsDown);
    EXPECT_TRUE(b->Enabled());
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(b->SizingText(), "");
    EXPECT_FALSE(b->isMaxWidth());
    // With no Width or Height given, an entry gets 16 by 15, and its button size starts out the
    // same.
    EXPECT_EQ(b->Width, 16);
    EXPECT_EQ(b->Height, 15);
    EXPECT_EQ(b->buttonWidth(), 16);
    EXPECT_EQ(b->buttonHeight(), 15);
    EXPECT_EQ(b->RepeatDelay(), 0);
    EXPECT_EQ(b->OwnerBar(), f.bar);
    EXPECT_EQ(b->Buttons(), f.buttons);
    EXPECT_TRUE(f.bar->changes.empty()) << "setting up tells nobody";
    ASSERT_EQ(f.bar->added.size(), 1u);
    EXPECT_EQ(f.bar->added[0], b.get());

    // Width and Height are Variants, so text and floating-point values are accepted and converted:
    // "24" becomes 24 and 20.0 becomes 20.
    auto t = f.buttons->Add(bsToggle, "Snap", "", "", "",
                            {.Value = true, .Enabled = false, .Width = Variant::from_utf8("24"),
                             .Height = Variant(20.0)});
    EXPECT_TRUE(t->IsDown) << "a toggle put on shows pressed without a click";
    EXPECT_FALSE(t->Enabled());
    EXPECT_EQ(t->Width, 24);
    EXPECT_EQ(t->buttonHeight(), 20);

    auto gap = f.buttons->AddGap();
    auto sep = f.buttons->AddSeparator();
    EXPECT_EQ(gap->ControlType(), bsGap);
    EXPECT_EQ(sep->ControlType(), bsSeparator);
    EXPECT_EQ(gap->Command(), "");
    // Two toggles, a gap and a separator make four. Positions start at 1, so the separator, added
    // last, has index 4.
    EXPECT_EQ(f.buttons->Count(), 4);
    EXPECT_EQ(sep->Index(), 4);
    EXPECT_EQ(f.bar->added.size(), 4u);
    // A number is taken as a position from 1 and text as a command in any case. Positions 0 and 5
    // and an unknown command give null instead of an error, so callers have to test the result.
    EXPECT_EQ(f.buttons->item(Variant(3)), gap);
    EXPECT_EQ(f.buttons->item(Variant::from_utf8("SNAP")), t);
    EXPECT_EQ(f.buttons->item(Variant(0)), nullptr);
    EXPECT_EQ(f.buttons->item(Variant(5)), nullptr);
    EXPECT_EQ(f.buttons->item(Variant::from_utf8("none")), nullptr);

    // Gaps and separators get the caption too, not just the kinds that show text.
    f.buttons->SetAllCaptions("same");
    for (const auto& e : f.buttons->entries()) EXPECT_EQ(e->Caption(), "same");

    f.buttons->Remove(Variant::from_utf8("grid"));
    EXPECT_EQ(f.buttons->Count(), 3);
    EXPECT_EQ(b->Buttons(), f.buttons) << "a removed entry keeps its collection";
    // The removed entry is still alive because b holds it, but it has no position any more. The
    // entries behind it move up, so Snap goes from 2 to 1; an index kept across a removal is out
    // of date.
    EXPECT_EQ(b->Index(), -1);
    EXPECT_EQ(t->Index(), 1);
}

TEST(ObButtons, DuplicateCommandsFailWithoutHandingOutAControl) {
    BarFixture f;
    f.buttons->Add(bsCombo, "Scale", "", "", "Scale", {.SizingText = "1:100000"});
    ASSERT_EQ(f.bar->controls.size(), 1u);
    // Combos and spins need a control from the bar and push buttons do not. Whichever kind is
    // refused, the number of controls and of reported additions must stay as it was. "SCALE"
    // clashes with "Scale" because commands are unique without regard to case.
    for (auto type : {bsPush, bsCombo, bsSpin}) {
        expectError([&] { f.buttons->Add(type, "SCALE", "", "", ""); }, 20000, "ObToolbar",
                    "Duplicate Command already on toolbar");
    }
    EXPECT_EQ(f.buttons->Count(), 1);
    EXPECT_EQ(f.bar->controls.size(), 1u) << "no control left behind tagged Scale";
    EXPECT_EQ(f.bar->added.size(), 1u);
}

TEST(ObButtons, EmbeddedControlsAreSetUp) {
    BarFixture f;
    auto combo = f.buttons->Add(bsCombo, "Scale", "", "", "Scale", {.Visible = false});
    auto spin = f.buttons->Add(bsSpin, "Angle", "", "", "Angle",
                               {.MinValue = -5, .MaxValue = 5, .ClickChange = 2, .DPChange = 10});
    // Controls are listed in the order they were created, so 0 belongs to the combo and 1 to the
    // spin.
    ASSERT_EQ(f.bar->controls.size(), 2u);
    auto& c = *f.bar->controls[0];
    EXPECT_EQ(combo->PlaceholderFor().get(), &c);
    EXPECT_EQ(str(c.props["Tag"]), "Scale");
    EXPECT_EQ(str(c.props["Visible"]), "False");
    EXPECT_EQ(str(c.props["ToolTipText"]), "Scale");
    // The range properties are put on spins; a combo's control must not receive them.
    EXPECT_EQ(c.props.count("MinValue"), 0u);
    auto& s = *f.bar->controls[1];
    EXPECT_EQ(spin->PlaceholderFor().get(), &s);
    EXPECT_EQ(str(s.props["MinValue"]), "-5");
    EXPECT_EQ(str(s.props["MaxValue"]), "5");
    EXPECT_EQ(str(s.props["ClickChange"]), "2");
    // RepeatChange was not passed to Add, so this is its default.
    EXPECT_EQ(str(s.props["RepeatChange"]), "1");
    EXPECT_EQ(str(s.props["DPChange"]), "10");
    // The bar's list holds the controls' last strong references, so clearing it destroys them. The
    // references c and s dangle from here on and must not be used below.
    f.bar->controls.clear();
    EXPECT_EQ(combo->PlaceholderFor(), nullptr) << "a gone control reads as none";
}

TEST(ObButtons, GetButtonIndexComparesIdentity) {
    BarFixture a, b;
    auto x = a.buttons->Add(bsPush, "X", "", "", "");
    // Has the same kind and command as x, so a search by key would find a match in the wrong
    // collection. The search goes by the address of the entry.
    auto y = b.buttons->Add(bsPush, "X", "", "", "");
    EXPECT_EQ(a.buttons->GetButtonIndex(x.get()), 1);
    EXPECT_EQ(a.buttons->GetButtonIndex(y.get()), -1);
    Button loose;
    EXPECT_EQ(a.buttons->GetButtonIndex(&loose), -1);
}

TEST(Button, CopyStateFromALikeEntry) {
    BarFixture docked, floating;
    auto from = docked.buttons->Add(bsToggle, "Grid", "Grid", "Std.Grid", "Tip");
    from->Value(true);
    from->Enabled(false);
    from->Width = 30;
    from->Height = 22;
    from->isMaxWidth(true);
    auto to = floating.buttons->Add(bsToggle, "Grid", "", "", "");
    // Adding reports no changes, but the list has to start empty because its exact content is
    // compared below.
    floating.bar->changes.clear();
    to->CopyStateFrom(*from);
    EXPECT_EQ(to->Image(), "Std.Grid");
    EXPECT_EQ(to->Caption(), "Grid");
    EXPECT_EQ(to->Width, 30);
    // The copied width becomes the minimum width as well.
    EXPECT_EQ(to->MinWidth, 30);
    EXPECT_EQ(to->Height, 22);
    EXPECT_TRUE(to->isMaxWidth());
    EXPECT_TRUE(to->Value());
    EXPECT_TRUE(to->IsDown);
    EXPECT_FALSE(to->Enabled());
    EXPECT_EQ(to->ToolTipText(), "Tip");
    std::vector<std::string> told;
    for (const auto& c : floating.bar->changes) told.push_back(c.property);
    // The order is part of the check. Visible is reported although both entries were already
    // visible, so the copy does not skip equal values for it. Width, Height and IsDown are copied
    // without a report.
    EXPECT_EQ(told, (std::vector<std::string>{"Image", "Caption", "IsMaxWidth", "Value", "Visible",
                                              "Enabled", "ToolTipText"}));

    // Two ways to be incompatible: commands that differ in case alone, although lookups in a
    // collection ignore case, and equal commands on entries of different kinds.
    auto otherCase = floating.buttons->Add(bsToggle, "grid2", "", "", "");
    auto source2 = docked.buttons->Add(bsToggle, "GRID2", "", "", "");
    auto push = floating.buttons->Add(bsPush, "Open", "", "", "");
    auto toggleOpen = docked.buttons->Add(bsToggle, "Open", "", "", "");
    const std::string src = "ObToolbar.Button.CopyStateFrom";
    expectError([&] { otherCase->CopyStateFrom(*source2); }, 20000, src, "Incompatible source button");
    expectError([&] { push->CopyStateFrom(*toggleOpen); }, 20000, src, "Incompatible source button");
    // Kind and command agree here, so the compatibility check passes and the copy fails later, on
    // a kind it has no rule for.
    auto ph = floating.buttons->Add(bsPlaceholder, "P", "", "", "");
    auto ph2 = docked.buttons->Add(bsPlaceholder, "P", "", "", "");
    expectError([&] { ph->CopyStateFrom(*ph2); }, 20000, src,
                "Don't know how to copy contained control style 1000");
}

TEST(Button, CopyStateFromCopiesEmbeddedControls) {
    BarFixture docked, floating;
    auto from = docked.buttons->Add(bsCombo, "Scale", "", "", "");
    auto to = floating.buttons->Add(bsCombo, "Scale", "", "", "");
    // These refer to the controls themselves, not to slots in the list, so they stay valid when
    // the spins below add more controls.
    auto& src = *docked.bar->controls[0];
    auto& dst = *floating.bar->controls[0];
    src.list = {{"1:500", 500}, {"1:1000", 1000}};
    src.listIndex = 1;
    // A leftover item shows that the copy replaces the list; appending would leave "stale" in
    // front.
    dst.list = {{"stale", 9}};
    to->CopyStateFrom(*from);
    EXPECT_EQ(dst.list, src.list);
    EXPECT_EQ(dst.listIndex, 1);
    // The target has index 1 from the first copy and must go back to -1, not keep its old
    // selection.
    src.listIndex = -1;
    to->CopyStateFrom(*from);
    EXPECT_EQ(dst.listIndex, -1) << "cleared, and no selection to copy";

    auto sFrom = docked.buttons->Add(bsSpin, "Angle", "", "", "");
    auto sTo = floating.buttons->Add(bsSpin, "Angle", "", "", "");
    // For a spin the copy carries over the control's Value.
    docked.bar->controls[1]->props["Value"] = Variant(45.0);
    sTo->CopyStateFrom(*sFrom);
    EXPECT_EQ(str(floating.bar->controls[1]->props["Value"]), "45");
}

TEST(ObButton, StoresNothing) {
    // The bare face accepts puts and drops them; its getters answer empty text, False or 0.
    ObButton face;
    face.Caption("x");
    face.Value(true);
    face.TextColor(5);
    EXPECT_EQ(face.Caption(), "");
    EXPECT_FALSE(face.Value());
    EXPECT_FALSE(face.Visible());
    EXPECT_EQ(face.TextColor(), 0);
    // An entry answers the face with its own properties.
    Button b;
    // Puts through the base reference must reach the entry's own overrides, or the caption would
    // be dropped as it was above.
    ObButton& asFace = b;
    asFace.Caption("Open");
    EXPECT_EQ(b.Caption(), "Open");
    EXPECT_TRUE(asFace.Enabled());
}
