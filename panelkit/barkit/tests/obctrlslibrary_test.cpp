// The library object: setting up bar sets, bar properties, laying out, scans, floating and
// docking, showing and hiding, forgetting a form's bars, the workspace stack.
#include "panelkit/barkit/OBCTRLSLIBRARY.h"

#include <gtest/gtest.h>

#include "library_testing.h"
#include "panelkit/FACES.h"
#include "panelkit/barkit/FRMTOOLPALETTE.h"
#include "platform/forms/controls.h"
#include "platform/testing/testing.h"
#include "platform/vb/files.h"

namespace barkit::testing {
namespace {

using platform::testing::scriptedPrompter;

// Builds bars on a host form from configuration text, lays them out, then floats, docks, hides,
// scans and unloads them, and swaps workspaces. A bar's Tag holds its properties as Name=Value
// items; the property calls edit it, and layout and visibility follow it. Registered bars sit in
// the host's manager, which listed() counts and scans walk; floating adds a palette's bar there
// and closing the palette removes it. The host's words and the application's messages and log
// record what the library signalled.
const char kThreeBars[] =
    "[Host.Toolbars]\n"
    "BarCount=3\n"
    "Bar0=Name=Main;Home=Top;Visible=Yes\n"
    "Bar1=Name=Draw;Home=Left;Visible=Yes\n"
    "Bar2=Name=Status;Home=Bottom;Visible=Yes\n"
    "[Toolbar.Main]\nButtonCount=2\nButton0=Open\nButton1=Zoom\n"
    "[Toolbar.Draw]\nButtonCount=1\nButton0=Line\n"
    "[Toolbar.Status]\nButtonCount=1\nButton0=Msg\n"
    "[Functions]\n"
    "Open=PUSH,/Open,Open a file\n"
    "Zoom=TOGGLE,/Zoom,Zoom in\n"
    "Line=PUSH,/Line,Draw a line\n"
    "Msg=DIP,/Ready,Status\n";

std::string text(const com::Variant& v) { return platform::vb::CStr(v); }

class ObctrlsLibraryTest : public LibraryTest {
protected:
    // Bars floating in palettes count too, so floating one of three bars gives 4.
    std::int32_t listed() { return host->manager().Count(); }
    // The names of the bars a scan gives, in order.
    std::string scanNames(forms::Form* f) {
        std::string s;
        library->ObTBeginScan(f);
        // OBTNextScan returns an empty variant at the end. Before that it leaves the bar it
        // stopped at in the current workspace, which is why name and floating flag are read from
        // there.
        while (library->OBTNextScan().vt != VT_EMPTY) {
            s += (s.empty() ? "" : " ") + library->ObTBarName(*library->currentBar());
            if (library->current().IsFloating) s += "*";
        }
        return s;
    }
    // The cast is unchecked, so bar must be one that sits in a palette, not a docked bar of the
    // host.
    frmToolPalette& paletteOf(ObToolbar& bar) { return static_cast<frmToolPalette&>(bar.Parent()); }
};

TEST_F(ObctrlsLibraryTest, SetupBuildsEachBarOfTheSetRegistersAndLaysItOut) {
    writeBars(kThreeBars);
    library->ObTSetup(*host, "Host");
    ASSERT_TRUE(host->hasBar(2));
    EXPECT_FALSE(host->hasBar(3));
    EXPECT_EQ(listed(), 3);
    EXPECT_EQ(host->bar(0).Tag(), "Name=Main;Home=Top;Visible=Yes");
    EXPECT_EQ(commands(host->bar(0)), "Open Zoom");
    EXPECT_EQ(commands(host->bar(1)), "Line");
    EXPECT_EQ(commands(host->bar(2)), "Msg");
    for (std::int16_t i = 0; i < 3; ++i) EXPECT_TRUE(host->bar(i).Visible()) << i;
    // The vertical form comes from Home=Left in the bar's Tag; the configuration has no setting of
    // its own for it.
    EXPECT_TRUE(host->bar(1).layout().Vertical);
    // Laid out: the left bar under the top bar, the bottom bar at the bottom.
    EXPECT_EQ(host->bar(1).Top(), host->bar(0).Height());
    // The bottom bar ends 15 twips, one pixel, below the client area.
    EXPECT_EQ(host->bar(2).Top() + host->bar(2).Height(), host->ScaleHeight() + 15);
    // The bitmap folder is the current folder afterwards.
    EXPECT_EQ(std::filesystem::path(platform::vb::CurDir()), std::filesystem::path(bitmapsDir).parent_path());
    EXPECT_TRUE(app->messages.empty());
}

TEST_F(ObctrlsLibraryTest, SetupCountsExclusionsAndFailures) {
    struct Case {
        const char* name;
        const char* toolbars;
        const char* exclude;
        const char* hostMessage;    // to the application's box
        const char* systemMessage;  // the plain box
        const char* barsBuilt;      // names of the bar elements, in order
    };
    // Counts of 21 and -1 are refused with a message and build nothing, even with a Bar0 present,
    // while 0 is quiet. Excluded or missing entries leave no gap: Main is Bar1 in the file but
    // becomes element 0. An unknown function is reported and the bars after it are still built.
    const Case cases[] = {
        {"over twenty", "BarCount=21\nBar0=Name=Main\n", "", "Toolbar configuration error. BarCount=21",
         "", ""},
        {"below zero", "BarCount=-1\n", "", "Toolbar configuration error. BarCount=-1", "", ""},
        {"none", "BarCount=0\n", "", "", "", ""},
        {"no number", "BarCount=x\n", "", "", "Error In ObtSetup Line= Type mismatch", ""},
        {"excluded", "BarCount=3\nBar0=Name=Draw;Home=Top\nBar1=Name=Main;Home=Top\nBar2=Name=Edit\n",
         "[Draw][Edit]", "", "", "Main"},
        {"empty strings skipped", "BarCount=3\nBar1=Name=Main\n", "", "", "", "Main"},
        {"menu entry and bars after it", "BarCount=2\nBar0=Name=Menus\nBar1=Name=Main\n", "",
         "Toolbar setup error - unknown\rfunction: Sub.", "", "Menus Main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each case first ends the previous fixture;
        // the last SetUp is paired with the framework's own TearDown.
        TearDown();
        SetUp();
        writeBars(std::string("[Host.Toolbars]\n") + c.toolbars +
                  "[Toolbar.Main]\nButtonCount=1\nButton0=Open\n"
                  "[Toolbar.Menus]\nButtonCount=2\nButton0=Sub\nButton1=Open\n"
                  "[Functions]\nOpen=PUSH,/Open,Open\nSub=MENU\n");
        // The box opens inside ObTSetup, so the answer has to be queued before the call.
        if (*c.systemMessage) scriptedPrompter().expect(1, c.systemMessage);
        library->ObTSetup(*host, "Host", c.exclude);
        // front() needs a non-empty list, hence the check; only the first message is compared.
        EXPECT_EQ(app->messages.empty() ? "" : app->messages.front(), c.hostMessage);
        for (const std::int16_t style : app->styles) EXPECT_EQ(style, 1);
        std::string built;
        // Element 0 exists on the form even when nothing was built, so an empty Tag ends the walk
        // as well as a missing element.
        for (std::int16_t i = 0; host->hasBar(i) && !host->bar(i).Tag().empty(); ++i)
            built += (built.empty() ? "" : " ") + library->ObTBarName(host->bar(i));
        EXPECT_EQ(built, c.barsBuilt);
        EXPECT_FALSE(host->bar(0).Visible() && built.empty());
    }
}

TEST_F(ObctrlsLibraryTest, AClientAreaPastSixteenBitsIsLaidOutAndOnlyTheRectangleOverflows) {
    writeBars(kThreeBars);
    // Move takes the outer width, so the frame, Width less ScaleWidth, is added to get 40000 twips
    // inside. With a frame of 120 the form becomes 40120 wide.
    host->Move(0, 0, 40000 + host->Width() - host->ScaleWidth());
    ASSERT_GT(host->ScaleWidth(), 32767);
    library->ObTSetup(*host, "Host");  // no box: the set-up itself does not use the rectangle
    EXPECT_EQ(host->bar(0).Width(), host->ScaleWidth());
    // The left bar comes before the bottom bar in the array and has already taken its width.
    EXPECT_EQ(host->bar(2).Width(), host->ScaleWidth() - host->bar(1).Width());
    std::int16_t l, t, r, b;
    // The right edge would be 40000 - 15 = 39985, above the 16-bit limit of 32767, so handing it
    // back raises 6, Overflow.
    EXPECT_EQ(formstest::errorOf([&] { library->ObTLayout(*host, l, t, r, b); }), 6);
}

TEST_F(ObctrlsLibraryTest, PropertiesMatchAtAnItemStartOnly) {
    ObToolbar& bar = host->bar(0);
    const com::Variant none = com::Variant::from_utf8("none");
    library->ObTSetProp(bar, "State", com::Variant::from_utf8("Floating"));
    // A new item is appended with its semicolon even when the Tag was empty.
    EXPECT_EQ(bar.Tag(), ";State=Floating");
    EXPECT_EQ(text(library->ObTGetProp(bar, "State", none)), "Floating");

    // XState=1 contains the text State=1, so a plain substring search would answer 1. The item
    // that starts with State gives 2.
    bar.setTag("Name=A;XState=1;State=2");
    EXPECT_EQ(text(library->ObTGetProp(bar, "State", none)), "2");
    // The number is stored as text in place of the old value; the other items and their order
    // stay.
    library->ObTSetProp(bar, "State", com::Variant(std::int16_t{9}));
    EXPECT_EQ(bar.Tag(), "Name=A;XState=1;State=9");
    EXPECT_EQ(text(library->ObTGetProp(bar, "Home", none)), "none");
    EXPECT_EQ(library->ObTBarName(bar), "A");

    // A space after the semicolon and a lower-case yes are both accepted.
    bar.setTag("Name=A; Visible=yes");
    EXPECT_TRUE(library->ObTIsVisible(bar));
    bar.setTag("Name=A;Visible=Nope");
    EXPECT_FALSE(library->ObTIsVisible(bar));
}

class ObctrlsLayoutTest : public ObctrlsLibraryTest {
protected:
    // Bars i with the given tags, each with one entry, shown; the form 9000 x 6000 twips inside.
    void bars(std::initializer_list<const char*> tags) {
        // Move sets the outer size, so the frame's share is added to get exactly 9000 x 6000
        // inside.
        host->Move(0, 0, 9000 + host->Width() - host->ScaleWidth(), 6000 + host->Height() - host->ScaleHeight());
        std::int16_t i = 0;
        for (const char* tag : tags) {
            // The form already has element 0; the others have to be loaded into the control array
            // first.
            ObToolbar& b = i == 0 ? host->bar(0) : static_cast<ObToolbar&>(host->controlArray("bar").Load(i));
            b.setTag(tag);
            b.AddPushButton("Cmd" + std::to_string(i), {}, "Some text");
            // Layout passes over hidden bars, so each must be shown to take part.
            b.setVisible(true);
            ++i;
        }
    }
    // Start values no layout here returns, so an edge left unwritten would show.
    std::int16_t vl = -1, vt = -1, vr = -1, vb = -1;
    void layout() { library->ObTLayout(*host, vl, vt, vr, vb); }
};

TEST_F(ObctrlsLayoutTest, TopBarsStackAndTheRightEdgeLosesOnePixel) {
    bars({"Home=Top", "Name=B"});  // no Home: top
    layout();
    // Heights are read after the layout, which sets each bar's depth to its ideal depth.
    const double d0 = host->bar(0).Height(), d1 = host->bar(1).Height();
    EXPECT_GT(d0, 0);
    EXPECT_EQ(host->bar(0).Top(), 0);
    EXPECT_EQ(host->bar(1).Top(), d0);
    EXPECT_EQ(host->bar(0).Width(), 9000);
    EXPECT_EQ(d0, host->bar(0).layout().IdealDepth);
    EXPECT_EQ(vl, 0);
    EXPECT_EQ(vt, d0 + d1);
    // Only the right edge is reduced: 9000 - 15 = 8985, while the bottom edge stays at the full
    // 6000.
    EXPECT_EQ(vr, 9000 - 15);
    EXPECT_EQ(vb, 6000);
    EXPECT_EQ(host->bar(0).layout().EdgeFlags1, 2);
    EXPECT_EQ(host->bar(0).layout().BorderFlags1, 6);
}

TEST_F(ObctrlsLayoutTest, SidesTakeWhatIsLeftInArrayOrder) {
    // Array order decides who gets the space: the left bar comes first and takes the full height,
    // and the top bar then starts beside it. Home is matched without regard to case, as left and
    // BOTTOM show.
    bars({"Home=left", "Home=Top", "Home=Bottom", "Name=sketch;Home=BOTTOM", "Home=Right", "Home=Nowhere",
          "Home=Top;Name=Hidden"});
    host->bar(6).setVisible(false);
    // Taken before the layout to show that a bar with an unknown Home is not moved.
    const double nowhereTop = host->bar(5).Top();
    layout();
    ObToolbar &left = host->bar(0), &top = host->bar(1), &bottom = host->bar(2), &sketch = host->bar(3),
              &right = host->bar(4);
    EXPECT_TRUE(left.layout().Vertical);
    EXPECT_EQ(left.Top(), 0);
    EXPECT_EQ(left.Height(), 6000);
    EXPECT_EQ(top.Left(), left.Width());
    EXPECT_EQ(top.Width(), 9000 - left.Width());
    // With a depth of 400 the top is 6000 - 400 + 15 = 5615, so the bar ends one pixel past the
    // client area.
    EXPECT_EQ(bottom.Top(), 6000 - bottom.Height() + 15);
    // The sketch bar sits at the very bottom whatever came before it.
    EXPECT_EQ(sketch.Top(), 6000 - sketch.Height());
    EXPECT_EQ(right.Top(), top.Height());
    EXPECT_EQ(right.Left(), 9000 - right.Width());
    // The right bar fills the space from the top bar down to one pixel above the sketch bar. With
    // a top depth of 400 and the sketch bar at 5600, that is 5600 - 15 - 400 = 5185.
    EXPECT_EQ(right.Height(), sketch.Top() - 15 - top.Height());
    EXPECT_EQ(host->bar(5).Top(), nowhereTop);
    EXPECT_EQ(vl, left.Width());
    EXPECT_EQ(vt, top.Height());
    EXPECT_EQ(vr, 9000 - right.Width() - 15);
    EXPECT_EQ(vb, sketch.Top());
    EXPECT_EQ(left.layout().EdgeFlags1, 2);
    EXPECT_EQ(top.layout().EdgeFlags1, 2 + 1);
    EXPECT_EQ(bottom.layout().EdgeFlags1, 1);
    EXPECT_EQ(sketch.layout().EdgeFlags1, 8 + 1);
    EXPECT_EQ(right.layout().EdgeFlags1, 2 + 8);
}

TEST_F(ObctrlsLayoutTest, AFormWithoutBarsGivesItsClientLessOnePixel) {
    struct frmPlain : forms::Form {
        explicit frmPlain(forms::Module& m) : Form("frmPlain", m) {}
    } plain(module);
    plain.Load();
    library->ObTLayout(plain, vl, vt, vr, vb);
    // The cast drops any fraction of a twip before the pixel is taken off.
    EXPECT_EQ(vr, static_cast<std::int16_t>(plain.ScaleWidth()) - 15);
    EXPECT_EQ(vb, static_cast<std::int16_t>(plain.ScaleHeight()));
    plain.Unload();
}

class ObctrlsFloatTest : public ObctrlsLibraryTest {
protected:
    void SetUp() override {
        ObctrlsLibraryTest::SetUp();
        writeBars(kThreeBars);
        library->ObTSetup(*host, "Host");
        // Signals from the set-up are dropped, so tests can compare the whole list with what they
        // caused.
        host->words.clear();
    }
};

TEST_F(ObctrlsFloatTest, FloatingMovesTheBarIntoAPaletteAndClosingDocksItBack) {
    ObToolbar& main = host->bar(0);
    // Pressed before floating, so that the copy in the palette shows whether the state came along.
    main.buttons()->item(com::Variant::from_utf8("Zoom"))->Value(true);
    // The first two numbers are the palette's left and top, the last two its size.
    main.setTag(main.Tag() + ";FloatPos=300,450,4000,900");
    library->ObTFloat(*host, main);

    EXPECT_FALSE(main.Visible());
    EXPECT_EQ(host->words, std::vector<std::string>{"REFORMAT"});
    EXPECT_EQ(text(library->ObTGetProp(main, "State", {})), "Floating");
    ASSERT_EQ(listed(), 4);
    // Items are counted from 1 and a new bar goes last, so the palette's bar is item 4 after the
    // three docked ones.
    ObToolbar* floated = panelkit::implementationOf<ObToolbar>(
        host->manager().ItemAsObject(com::Variant(std::int32_t{4})).get(), panelkit::CLSID_ObToolbar);
    ASSERT_NE(floated, nullptr);
    frmToolPalette& palette = paletteOf(*floated);
    EXPECT_EQ(palette.Caption(), "Main");
    EXPECT_EQ(palette.targetForm, host.get());
    // Ownership by the host is what lets a scan of the host find this bar, though it sits on
    // another form.
    EXPECT_EQ(palette.owner(), host.get());
    EXPECT_TRUE(palette.Visible());
    EXPECT_EQ(palette.Left(), 300);
    EXPECT_EQ(palette.Top(), 450);
    EXPECT_EQ(floated->Tag(), main.Tag());
    EXPECT_EQ(commands(*floated), "Open Zoom");
    EXPECT_TRUE(floated->Visible());
    EXPECT_FALSE(floated->layout().Vertical);
    EXPECT_TRUE(floated->buttons()->item(com::Variant::from_utf8("Zoom"))->Value());
    EXPECT_EQ(app->log, std::vector<std::string>{"Broadcast(REFRESHTOOLBAR)"});
    // Floating leaves the docked original as the current bar, not its copy in the palette.
    EXPECT_EQ(library->currentBar(), &main);
    EXPECT_EQ(scanNames(nullptr), "Main Draw Status Main*");

    // Changed only in the palette, so finding it off in the docked bar later proves that closing
    // copies the state back.
    floated->buttons()->item(com::Variant::from_utf8("Zoom"))->Value(false);
    palette.Unload();
    EXPECT_TRUE(main.Visible());
    EXPECT_EQ(text(library->ObTGetProp(main, "State", {})), "Docked");
    EXPECT_EQ(text(library->ObTGetProp(main, "FloatPos", {})).substr(0, 8), "300,450,");
    EXPECT_FALSE(main.buttons()->item(com::Variant::from_utf8("Zoom"))->Value());
    EXPECT_EQ(listed(), 3);
    EXPECT_EQ(host->words.back(), "REFORMAT");
}

TEST_F(ObctrlsFloatTest, ScanningAFormGivesItsBarsAndThePalettesItOwns) {
    frmHost other(module, "frmOther");
    other.Load();
    ObToolbar& foreign = other.bar(0);
    foreign.setTag("Name=Foreign");
    // Registers the bar directly, without a configuration or set-up for its form.
    library->AddBar(foreign);
    library->ObTFloat(*host, host->bar(1));
    EXPECT_EQ(scanNames(host.get()), "Main Draw Status Draw*");
    EXPECT_EQ(scanNames(&other), "Foreign");
    // Bars come in the order they were registered: Foreign was added before Draw was floated, so
    // Draw's palette bar is last.
    EXPECT_EQ(scanNames(nullptr), "Main Draw Status Foreign Draw*");

    library->ObTBeginScanFunction(host.get(), "Zoom");
    ASSERT_TRUE(library->ObTNextScanFunction());
    EXPECT_EQ(library->currentBar(), &host->bar(0));
    // Besides the bar, the scan selects the entry: Zoom is the second on Main, counted from 1.
    // Bars without the function are passed over.
    EXPECT_EQ(host->bar(0).buttonIndex(), 2);
    EXPECT_FALSE(library->ObTNextScanFunction());
    EXPECT_EQ(library->aBar(), nullptr);
    // The foreign bar leaves the shared manager while its form still exists.
    library->ObTUnloadBars(other);
    other.Unload();
}

TEST_F(ObctrlsFloatTest, ShowingAndHidingFollowTheVisibleProperty) {
    ObToolbar& draw = host->bar(1);
    draw.setTag("Name=Draw;Home=Left;Visible=yes");
    library->ObTSetVisible(*host, draw, true);  // already shown: nothing
    EXPECT_TRUE(host->words.empty());
    // The lower-case yes is still there, so the call returned without rewriting the property.
    EXPECT_EQ(draw.Tag(), "Name=Draw;Home=Left;Visible=yes");

    library->ObTSetVisible(*host, draw, false);
    EXPECT_FALSE(draw.Visible());
    EXPECT_EQ(text(library->ObTGetProp(draw, "Visible", {})), "No");
    library->ObTSetVisible(*host, draw, true);
    EXPECT_TRUE(draw.Visible());
    EXPECT_EQ(host->words, (std::vector<std::string>{"REFORMAT", "REFORMAT"}));

    // A floating bar is hidden by closing its palette without docking, and floats again.
    library->ObTFloat(*host, draw);
    library->ObTSetVisible(*host, draw, false);
    EXPECT_EQ(listed(), 3);
    EXPECT_FALSE(draw.Visible());
    // State stays Floating while the bar is hidden; that is why showing it again opens a palette
    // instead of the docked bar.
    EXPECT_EQ(text(library->ObTGetProp(draw, "State", {})), "Floating");
    EXPECT_NE(text(library->ObTGetProp(draw, "FloatPos", {})), "");
    library->ObTSetVisible(*host, draw, true);
    EXPECT_EQ(listed(), 4);
    EXPECT_FALSE(draw.Visible());
    EXPECT_EQ(scanNames(host.get()), "Main Draw Status Draw*");
}

TEST_F(ObctrlsFloatTest, UnloadingAFormsBarsClosesItsPalettesWithoutDocking) {
    library->ObTFloat(*host, host->bar(0));
    host->bar(2).setTag(host->bar(2).Tag() + ";FloatPos=600");  // a left only: the size stays
    library->ObTFloat(*host, host->bar(2));
    // Three docked bars and two palette bars; the second palette's bar is therefore item 5.
    ASSERT_EQ(listed(), 5);
    frmToolPalette& second = paletteOf(*panelkit::implementationOf<ObToolbar>(
        host->manager().ItemAsObject(com::Variant(std::int32_t{5})).get(), panelkit::CLSID_ObToolbar));
    EXPECT_EQ(second.Left(), 600);
    EXPECT_GT(second.Width(), 0);
    // Takes out docked and palette bars alike, from 5 to 0. As nothing is docked back, the
    // originals stay hidden and State remains Floating.
    library->ObTUnloadBars(*host);
    EXPECT_EQ(listed(), 0);
    EXPECT_FALSE(host->bar(0).Visible());
    EXPECT_FALSE(host->bar(2).Visible());
    EXPECT_EQ(text(library->ObTGetProp(host->bar(0), "State", {})), "Floating");
    EXPECT_EQ(scanNames(nullptr), "");
}

TEST_F(ObctrlsFloatTest, RebuildingSignalsTheHostAndCopyingStateReportsMismatches) {
    ObToolbar& status = host->bar(2);
    // Hidden first, so that the rebuild is seen to show the bar and set Visible to Yes.
    status.setVisible(false);
    library->ObTRebuildBar(status);
    EXPECT_TRUE(status.Visible());
    EXPECT_EQ(commands(status), "Msg");
    EXPECT_EQ(text(library->ObTGetProp(status, "Visible", {})), "Yes");

    // The given name decides the contents: the status bar gets Main's entries, though its own Tag
    // names another bar.
    library->ObTBuildBar(status, "Main");
    EXPECT_EQ(commands(status), "Open Zoom");
    EXPECT_EQ(host->words, (std::vector<std::string>{"RebuiltBar", "RebuiltBar"}));

    // Main has more entries than Draw: the copy fails past Draw's last one.
    library->ObTCopyBarState(host->bar(0), host->bar(1));
    // Main's second entry has no counterpart on Draw. The resulting error 91 ends up in the
    // message text and is not thrown to the caller.
    ASSERT_EQ(app->messages.size(), 1u);
    EXPECT_EQ(app->styles[0], 1);
    EXPECT_EQ(app->messages[0],
              "Problem while restoring bar state: '91'.\rMay have been caused by editing BARS.INI "
              "while running.");
}

TEST_F(ObctrlsLibraryTest, WorkspacesBracketCallsAndAnEmptyStackRestoresTheDefault) {
    const auto ws = std::make_shared<ObctrlsWorkspace>();
    library->PushWorkspace(ws);
    EXPECT_EQ(&library->current(), ws.get());
    EXPECT_EQ(library->BarsConfigFile(), "");
    library->BarsConfigFile("other.ini");
    library->aSpinUp(2.5f);
    library->PopWorkspace();
    // The pop brings the library's own file name back, while values written during the push stay
    // in ws.
    EXPECT_EQ(library->BarsConfigFile(), barsFile);
    EXPECT_EQ(ws->configFile, "other.ini");
    EXPECT_EQ(ws->aSpinUp, 2.5f);

    library->PushWorkspace(ws);
    library->PushWorkspace(std::make_shared<ObctrlsWorkspace>());
    // Pops go back one level at a time: first to ws, then to the default. A third pop finds the
    // stack empty, shows the box and leaves the default current.
    library->PopWorkspace();
    EXPECT_EQ(&library->current(), ws.get());
    library->PopWorkspace();
    scriptedPrompter().expect(1, "Workspace stack underflow. Restoring default workspace.");
    library->PopWorkspace();
    EXPECT_EQ(&library->current(), library->defaultWorkspace().get());
    EXPECT_EQ(scriptedPrompter().boxes().back().caption, "barkit");
}

TEST_F(ObctrlsLibraryTest, AnApplicationObjectIsRequiredAndTheScreenIsMeasured) {
    try {
        library->ShellApplicationObject(nullptr);
        // Without this, a call that throws nothing would pass the test unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const platform::vb::VbError& e) {
        EXPECT_EQ(e.number(), 20000);
        EXPECT_EQ(e.description(), "Invalid application object");
        EXPECT_EQ(e.source(), "barkit");
    }
    // The refused assignment leaves the earlier application object in place.
    EXPECT_EQ(library->current().shellApplication.get(), appFace.get());
    // A twip is 1/1440 inch, so 15 of them to a pixel means 96 pixels to the inch.
    EXPECT_EQ(library->twipsPerPixelX(), 15);
    EXPECT_EQ(library->twipsPerPixelY(), 15);
    EXPECT_FALSE(floatingMenuDisabled());
    library->ObTDisableFloatingMenu();
    EXPECT_TRUE(floatingMenuDisabled());
    library->ObTEnableFloatingMenu();
    EXPECT_FALSE(floatingMenuDisabled());
}

TEST_F(ObctrlsLibraryTest, ARefusedBarIsShownAndNotRegistered) {
    // Without a manager AddBar cannot register the bar, and reports that in a box instead of
    // throwing. The form's own manager still exists, so listed() can confirm that nothing was
    // added.
    library->current().toolbarManager = {};
    scriptedPrompter().expect(1, "BARKIT: Error in AddBar line 2 ");
    library->AddBar(host->bar(0));
    EXPECT_EQ(listed(), 0);
}

}  // namespace
}  // namespace barkit::testing
