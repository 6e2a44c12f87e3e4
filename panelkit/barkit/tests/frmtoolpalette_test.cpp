// The tool palette: fitting its window to the bar while it is sized, the commands its bar
// hands to the host, the pop-up menu, and what closing it gives back to the docked bar.
#include "panelkit/barkit/FRMTOOLPALETTE.h"

#include <gtest/gtest.h>

#include "library_testing.h"
#include "panelkit/FACES.h"
#include "platform/forms/controls.h"
#include "platform/registry/registry.h"
#include "platform/vb/convert.h"
#include "platform/vb/locale.h"
#include "platform/win/metrics.h"
#include "platform/window/messages.h"

namespace barkit::testing {
namespace {

namespace win = platform::win;
namespace reg = platform::registry;
using panelkit::testing::FakeControl;

// One bar of six push buttons that wraps when the palette is made narrow.
const char kToolsBar[] =
    "[Host.Toolbars]\n"
    "BarCount=1\n"
    "Bar0=Name=Tools;Home=Top;Visible=Yes\n"
    "[Toolbar.Tools]\nButtonCount=6\n"
    "Button0=Open\nButton1=Save\nButton2=Cut\nButton3=Copy\nButton4=Paste\nButton5=Undo\n"
    "[Functions]\n"
    "Open=PUSH,/Open,Open\nSave=PUSH,/Save,Save\nCut=PUSH,/Cut,Cut\n"
    "Copy=PUSH,/Copy,Copy\nPaste=PUSH,/Paste,Paste\nUndo=PUSH,/Undo,Undo\n";

// The user's desktop setting of dragging windows with their contents.
void setDragFullWindows(bool on) {
    reg::HKEY key = nullptr;
    reg::RegCreateKeyEx(reg::HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, reg::KEY_ALL_ACCESS, nullptr,
                        &key, nullptr);
    if (on) reg::RegSetValueEx(key, "DragFullWindows", 0, reg::REG_SZ, reinterpret_cast<const reg::BYTE*>("1"), 2);
    else reg::RegDeleteValue(key, "DragFullWindows");
    reg::RegCloseKey(key);
}

std::string text(const com::Variant& v) { return platform::vb::CStr(v); }

class ToolPaletteTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        writeBars(kToolsBar);
        library->ObTSetup(*host, "Host");
    }
    void TearDown() override {
        forms::setPopupHandler({});
        // Also when a test stops early: the next one starts from the setting off.
        setDragFullWindows(false);
        LibraryTest::TearDown();
    }
    ObToolbar& docked() { return host->bar(0); }
    // Floats the docked bar; the palette it lives in.
    frmToolPalette& floatTools() {
        library->ObTFloat(*host, docked());
        host->words.clear();
        app->log.clear();
        return static_cast<frmToolPalette&>(paletteBar().Parent());
    }
    ObToolbar& paletteBar() {
        return *panelkit::implementationOf<ObToolbar>(
            host->manager().ItemAsObject(com::Variant(host->manager().Count())).get(), panelkit::CLSID_ObToolbar);
    }
    // The palette's window in pixels, as a sizing message proposes it.
    static win::RECT windowRect(frmToolPalette& p) {
        const auto px = [](double twips) { return static_cast<std::int32_t>(twips / 15); };
        return {px(p.Left()), px(p.Top()), px(p.Left() + p.Width()), px(p.Top() + p.Height())};
    }
    static win::RECT sized(frmToolPalette& p, std::uintptr_t edge, win::RECT r) {
        win::SendMessage(p.hWnd(), win::WM_SIZING, edge, reinterpret_cast<std::intptr_t>(&r));
        return r;
    }
    std::string value(const char* name) { return text(app->values[name]); }
};

// ---- the sizing drag ----

TEST_F(ToolPaletteTest, ASizingDragAlongTheBarRewrapsItAndAcrossItKeepsTheSize) {
    setDragFullWindows(true);
    frmToolPalette& palette = floatTools();

    enum Keeps { TopLeft, TopRight, BottomLeft };
    struct Case {
        const char* what;
        bool vertical;
        std::uintptr_t edge;
        int dl, dt, dr, db;  // the proposed rectangle against the current one, pixels
        bool refits;
        Keeps keeps;
    };
    const Case cases[] = {
        {"horizontal, right edge in", false, win::WMSZ_RIGHT, 0, 0, -60, 0, true, TopLeft},
        {"horizontal, bottom-right corner in", false, win::WMSZ_BOTTOMRIGHT, 0, 0, -60, 30, true, TopLeft},
        {"horizontal, left edge in", false, win::WMSZ_LEFT, 60, 0, 0, 0, true, TopRight},
        {"horizontal, top-left corner in", false, win::WMSZ_TOPLEFT, 60, -20, 0, 0, true, TopRight},
        {"horizontal, top edge up", false, win::WMSZ_TOP, 0, -40, 0, 0, false, TopLeft},
        {"horizontal, bottom edge down", false, win::WMSZ_BOTTOM, 0, 0, 0, 40, false, TopLeft},
        {"vertical, bottom edge up", true, win::WMSZ_BOTTOM, 0, 0, 0, -60, true, TopRight},
        {"vertical, bottom-left corner", true, win::WMSZ_BOTTOMLEFT, -10, 0, 0, -60, true, TopRight},
        {"vertical, top edge down", true, win::WMSZ_TOP, 0, 60, 0, 0, true, BottomLeft},
        {"vertical, top-right corner", true, win::WMSZ_TOPRIGHT, 0, 60, 10, 0, true, BottomLeft},
        {"vertical, left edge out", true, win::WMSZ_LEFT, -40, 0, 0, 0, false, TopLeft},
        {"vertical, right edge out", true, win::WMSZ_RIGHT, 0, 0, 40, 0, false, TopLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the bar in one line (one column when vertical), fitted.
        palette.bar().layout().setVertical(c.vertical);
        palette.Move(1500, 1200, c.vertical ? 300 : 9000, c.vertical ? 9000 : 300);
        const double beforeW = palette.Width(), beforeH = palette.Height();
        const win::RECT now = windowRect(palette);
        const win::RECT proposed{now.left + c.dl, now.top + c.dt, now.right + c.dr, now.bottom + c.db};
        const win::RECT r = sized(palette, c.edge, proposed);

        // The window keeps its place; the rectangle is what the system will make of it.
        EXPECT_EQ(palette.Left(), 1500);
        EXPECT_EQ(palette.Top(), 1200);
        EXPECT_EQ(r.right - r.left, palette.Width() / 15);
        EXPECT_EQ(r.bottom - r.top, palette.Height() / 15);
        if (c.refits) {
            // Shorter along the bar, deeper across it: the bar wrapped and the window follows.
            if (c.vertical) {
                EXPECT_LT(palette.Height(), beforeH);
                EXPECT_GT(palette.Width(), beforeW);
            } else {
                EXPECT_LT(palette.Width(), beforeW);
                EXPECT_GT(palette.Height(), beforeH);
            }
            EXPECT_EQ(palette.ScaleWidth(), palette.bar().Width());
            EXPECT_EQ(palette.ScaleHeight(), palette.bar().Height());
        } else {
            EXPECT_EQ(palette.Width(), beforeW);
            EXPECT_EQ(palette.Height(), beforeH);
        }
        // The edges opposite the dragged one stay where they were proposed.
        if (c.keeps == TopRight) EXPECT_EQ(r.right, proposed.right);
        else EXPECT_EQ(r.left, proposed.left);
        if (c.keeps == BottomLeft) EXPECT_EQ(r.bottom, proposed.bottom);
        else EXPECT_EQ(r.top, proposed.top);
    }

    // Dragging the right edge of a vertical palette asks for what it has: nothing changes.
    palette.Move(1500, 1200, palette.Width(), palette.Height());
    const win::RECT same = windowRect(palette);
    EXPECT_EQ(sized(palette, win::WMSZ_RIGHT, same), same);
    // A proposal of the current size elsewhere stays as proposed, whatever the edge.
    const win::RECT moved{same.left - 7, same.top + 9, same.right - 7, same.bottom + 9};
    EXPECT_EQ(sized(palette, win::WMSZ_BOTTOM, moved), moved);
}

TEST_F(ToolPaletteTest, ShrinkingStopsAtTheBarsMinimumLength) {
    setDragFullWindows(true);
    frmToolPalette& palette = floatTools();
    const auto& lay = palette.bar().layout();
    const win::RECT now = windowRect(palette);
    const win::RECT atMinimum =
        sized(palette, win::WMSZ_RIGHT, {now.left, now.top, now.left + lay.MinLength / 15, now.bottom});
    const double w = palette.Width(), h = palette.Height();
    // Narrower than the widest entry gives the same window as the minimum itself.
    palette.Move(palette.Left(), palette.Top(), 6000, 405);
    const win::RECT tiny = sized(palette, win::WMSZ_RIGHT, {now.left, now.top, now.left + 1, now.bottom});
    EXPECT_EQ(palette.Width(), w);
    EXPECT_EQ(palette.Height(), h);
    EXPECT_EQ(tiny, atMinimum);
    EXPECT_GE(palette.bar().Width(), palette.bar().layout().MinLength);
}

TEST_F(ToolPaletteTest, WithoutDraggingContentsOnlyTheEndOfTheDragRefits) {
    setDragFullWindows(false);
    frmToolPalette& palette = floatTools();
    const double w = palette.Width(), h = palette.Height();
    // The setting is read when the palette loads: switching it on now changes nothing.
    setDragFullWindows(true);
    const win::RECT now = windowRect(palette);
    const win::RECT proposed{now.left, now.top, now.right - 60, now.bottom};
    EXPECT_EQ(sized(palette, win::WMSZ_RIGHT, proposed), proposed);
    EXPECT_EQ(palette.Width(), w);
    // The drag's end resizes the window; then it snaps to the re-wrapped bar.
    palette.Move(palette.Left(), palette.Top(), w - 900, h);
    EXPECT_LT(palette.Width(), w - 900);
    EXPECT_GT(palette.Height(), h);
    EXPECT_EQ(palette.ScaleWidth(), palette.bar().Width());
    EXPECT_EQ(palette.ScaleHeight(), palette.bar().Height());
}

// A palette that also refits from its own Resize, to see what a refit inside a refit does.
struct ProbingPalette : frmToolPalette {
    using frmToolPalette::frmToolPalette;
    bool probing = false;
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;

protected:
    void Form_Resize() override {
        if (probing) {
            std::int32_t w = 1, h = 1;
            FitToBar(w, h);
            seen.emplace_back(w, h);
        }
        frmToolPalette::Form_Resize();
    }
};

TEST_F(ToolPaletteTest, ARefitStartedDuringARefitChangesNothing) {
    setDragFullWindows(true);
    ProbingPalette palette(module);
    palette.targetForm = host.get();
    palette.barLibrary = library.get();
    library->aBar(docked().dispatch());
    palette.Load();
    for (const char* c : {"Open", "Save", "Cut", "Copy", "Paste", "Undo"}) palette.bar().AddPushButton(c, {}, c);
    palette.Show();
    const double w = palette.Width();

    // The fit's own move raises Resize; the fit that Resize starts leaves 1 x 1 as it is.
    palette.probing = true;
    const win::RECT now = windowRect(palette);
    sized(palette, win::WMSZ_RIGHT, {now.left, now.top, now.right - 60, now.bottom});
    palette.probing = false;
    ASSERT_FALSE(palette.seen.empty());
    for (const auto& [sw, sh] : palette.seen) EXPECT_EQ(std::make_pair(sw, sh), std::make_pair(1, 1));
    EXPECT_LT(palette.Width(), w);
    EXPECT_GT(palette.Width(), palette.bar().layout().MinLength - 1);
    palette.Unload();
}

TEST_F(ToolPaletteTest, SignalWordsRefitInAnyCaseAndAreCleared) {
    frmToolPalette& palette = floatTools();
    const double w = palette.Width(), h = palette.Height();
    struct Case {
        const char* word;
        bool refits;
    };
    for (const Case& c : {Case{"reformat", true}, Case{"RebuiltBar", true}, Case{"REFRESHTOOLBAR", false}}) {
        SCOPED_TRACE(c.word);
        // A window the bar does not fill, made without raising Resize: the bar's size moves.
        palette.bar().setWidth(w - 900);
        palette.Signal().setText(c.word);
        EXPECT_EQ(palette.Signal().Text(), "");
        EXPECT_EQ(palette.Width(), w);
        EXPECT_EQ(palette.bar().Width(), c.refits ? palette.ScaleWidth() : w - 900);
        EXPECT_EQ(palette.Height(), h);
    }
}

// ---- the command hand-off ----

class ToolPaletteCommandsTest : public ToolPaletteTest {
protected:
    void SetUp() override {
        ToolPaletteTest::SetUp();
        palette = &floatTools();
        ObToolbar& b = palette->bar();
        b.Reset();
        host->fakeEmbedded(b);
        b.AddPushButton("Open", {}, "Open");
        b.AddToggleButton("Snap", {}, "Snap");
        b.AddCombo("Grid", "Grid sizes", "Grid");
        b.AddSpin("Step");
        b.AddPanel("Status", "Ready");
        b.layout().UpdateLayout();
        palette->Signal().setText("REFORMAT");
        grid = static_cast<FakeControl*>(entry("Grid").PlaceholderFor().get());
    }
    panelkit::Button& entry(const char* command) {
        return *palette->bar().buttons()->item(com::Variant::from_utf8(command));
    }
    // A press and release in the middle of an entry.
    void click(const char* command) {
        const panelkit::Button& e = entry(command);
        const float x = e.Left + e.Width / 2.0f, y = e.Top + e.Height / 2.0f;
        palette->bar().picBarMouseDown(1, 0, x, y);
        palette->bar().picBarMouseUp(1, 0, x, y);
    }
    frmToolPalette* palette = nullptr;
    FakeControl* grid = nullptr;
};

TEST_F(ToolPaletteCommandsTest, EachEventHandsItsCommandValueAndFlagToTheHost) {
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* command;   // aString
        const char* value;     // aValue, "" when not written
        const char* flag;      // aCmdFlag, "" when not written
        float spinUp, spinDown;
    };
    ObToolbar& b = palette->bar();
    const Case cases[] = {
        {"toggle turned on", [&] { click("Snap"); }, "Snap", "", "1", 0, 0},
        {"toggle turned off", [&] { click("Snap"); }, "Snap", "", "0", 0, 0},
        {"push button", [&] { click("Open"); }, "Open", "", "0", 0, 0},
        {"push button held down", [&] {
             // A held-down push takes no press: the bar's Click is raised with it current.
             entry("Open").Value(true);
             b.buttonIndex(entry("Open").Index());
             b.Click.raise(-1);
         }, "Open", "", "1", 0, 0},
        {"combo selection", [&] { grid->listIndex = 2; b.cboClick(0); }, "Grid", "", "2", 0, 0},
        {"panel", [&] { click("Status"); }, "Status", "", "0", 0, 0},
        {"spin up", [&] { b.spnSpinUp(0, 2.5f); }, "Step_SpinUp", "", "", 2.5f, 0},
        {"spin down", [&] { b.spnSpinDown(0, 0.5f); }, "Step_SpinDown", "", "", 2.5f, 0.5f},
        {"spin value typed", [&] { b.spnChange(0, 7.25f); }, "Step_Change", "7.25", "", 2.5f, 0.5f},
        {"spin value changed", [&] { b.spnChanged(0, 3.0f); }, "Step", "3", "", 2.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->values.clear();
        host->words.clear();
        library->aBar(docked().dispatch());
        c.act();
        EXPECT_EQ(host->words, std::vector<std::string>{"ExecuteCommand"});
        EXPECT_EQ(value("aString"), c.command);
        EXPECT_EQ(value("aValue"), c.value);
        EXPECT_EQ(value("aCmdFlag"), c.flag);
        EXPECT_EQ(library->aSpinUp(), c.spinUp);
        EXPECT_EQ(library->aSpinDown(), c.spinDown);
        EXPECT_EQ(library->currentBar(), &b);
    }
    EXPECT_EQ(app->values["aValue"].vt, VT_R4);  // the spin's value goes as a Single
}

TEST_F(ToolPaletteCommandsTest, WithoutATargetClicksAndValuesOnlyBeep) {
    palette->targetForm = nullptr;
    ObToolbar& b = palette->bar();
    const std::int32_t beeps = win::beepCount();
    click("Open");
    b.spnChange(0, 4.0f);
    b.spnChanged(0, 5.0f);
    EXPECT_EQ(win::beepCount(), beeps + 3);
    EXPECT_TRUE(app->values.empty());
    EXPECT_TRUE(host->words.empty());
    EXPECT_EQ(library->currentBar(), &docked());
}

// A host form without the signal box: writing a word to it fails.
struct frmNoSignal : forms::Form {
    explicit frmNoSignal(forms::Module& m) : Form("frmNoSignal", m) {}

protected:
    bool hasSignalBox() const override { return false; }
};

TEST_F(ToolPaletteCommandsTest, AClickIgnoresTheHostsFailureAndOtherEventsPassItOn) {
    frmNoSignal plain(module);
    plain.Load();
    palette->targetForm = &plain;
    std::vector<std::int32_t> reported;
    auto old = forms::setUncaughtErrorHandler([&](const platform::vb::VbError& e) { reported.push_back(e.number()); });
    click("Open");
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(value("aString"), "Open");
    palette->bar().spnChanged(0, 5.0f);
    EXPECT_EQ(reported.size(), 1u);
    forms::setUncaughtErrorHandler(std::move(old));
    palette->targetForm = host.get();
    plain.Unload();
}

// ---- the pop-up menu and closing ----

TEST_F(ToolPaletteTest, APressOnEmptyBarSpacePopsUpTheMenuUnlessItIsDisabled) {
    frmToolPalette& palette = floatTools();
    EXPECT_EQ(palette.mnuState().Caption(), "State");
    EXPECT_FALSE(palette.mnuState().Visible());
    EXPECT_EQ(palette.mnuFloat().Caption(), "Float");
    EXPECT_EQ(palette.mnuDock().Caption(), "Dock");
    EXPECT_EQ(palette.ScaleHeight(), palette.bar().Height());  // no menu bar takes room
    for (const auto& e : palette.bar().buttons()->entries()) ASSERT_FALSE(e->Contains(0, 0));

    int shown = 0;
    const auto choose = [&](forms::Menu* item) {
        forms::setPopupHandler([&shown, item](forms::Menu& m) -> forms::Menu* {
            ++shown;
            EXPECT_EQ(m.Name(), "mnuState");
            return item;
        });
    };
    library->ObTDisableFloatingMenu();
    choose(&palette.mnuDock());
    palette.bar().picBarMouseDown(2, 0, 0, 0);
    EXPECT_EQ(shown, 0);
    library->ObTEnableFloatingMenu();

    choose(&palette.mnuFloat());
    palette.bar().picBarMouseDown(1, 0, 0, 0);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(palette.loaded());
    EXPECT_FALSE(docked().Visible());

    choose(&palette.mnuDock());
    palette.bar().picBarMouseDown(2, 0, 0, 0);
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(palette.loaded());
    EXPECT_TRUE(docked().Visible());
    EXPECT_EQ(text(library->ObTGetProp(docked(), "State", {})), "Docked");
    EXPECT_EQ(host->words, std::vector<std::string>{"REFORMAT"});
}

TEST_F(ToolPaletteTest, ClosingDocksTheBarUnlessDontDockAndAlwaysStoresWhereItStood) {
    struct Case {
        const char* what;
        bool dontDock;
    };
    for (const Case& c : {Case{"close box", false}, Case{"DONTDOCK", true}}) {
        SCOPED_TRACE(c.what);
        frmToolPalette& palette = floatTools();
        const std::int32_t listed = host->manager().Count();
        ObToolbar& floated = palette.bar();
        floated.buttons()->item(com::Variant::from_utf8("Open"))->Enabled(false);
        palette.Move(-300, 1500.5);
        const std::string size = text(com::Variant(static_cast<std::int32_t>(palette.Width()))) + "," +
                                 text(com::Variant(static_cast<std::int32_t>(palette.Height())));
        if (c.dontDock) {
            palette.setTag("DONTDOCK");
            palette.Unload();
        } else {
            palette.closeFromControlMenu();
        }
        EXPECT_FALSE(palette.loaded());
        EXPECT_EQ(text(library->ObTGetProp(docked(), "FloatPos", {})), "-300,1500.5," + size);
        EXPECT_EQ(docked().Visible(), !c.dontDock);
        EXPECT_EQ(text(library->ObTGetProp(docked(), "State", {})), c.dontDock ? "Floating" : "Docked");
        EXPECT_EQ(host->words, c.dontDock ? std::vector<std::string>{} : std::vector<std::string>{"REFORMAT"});
        // The docked bar took the palette's button states; the palette's bar left the manager.
        EXPECT_FALSE(docked().buttons()->item(com::Variant::from_utf8("Open"))->Enabled());
        EXPECT_EQ(host->manager().Count(), listed - 1);
        EXPECT_EQ(palette.targetForm, nullptr);
        EXPECT_EQ(palette.barLibrary, nullptr);
        EXPECT_EQ(palette.dockedBar(), nullptr);
        EXPECT_EQ(palette.hWnd(), 0u);
        docked().buttons()->item(com::Variant::from_utf8("Open"))->Enabled(true);
        library->ObTSetProp(docked(), "FloatPos", com::Variant::from_utf8(""));
    }
}

TEST_F(ToolPaletteTest, FloatPosIsWrittenInTheEnglishFormWhateverTheLocale) {
    platform::vb::Locale comma = platform::vb::userLocale();
    const platform::vb::Locale before = comma;
    comma.decimalSeparator = ",";
    comma.thousandSeparator = ".";
    platform::vb::setUserLocale(comma);
    frmToolPalette& palette = floatTools();
    palette.Move(1234.75, -0.5);
    palette.Unload();
    const std::string pos = text(library->ObTGetProp(docked(), "FloatPos", {}));
    platform::vb::setUserLocale(before);
    EXPECT_EQ(pos.substr(0, 12), "1234.75,-0.5");
    // And it is where the next float puts the palette.
    frmToolPalette& again = floatTools();
    EXPECT_EQ(again.Left(), 1234.75);
    EXPECT_EQ(again.Top(), -0.5);
}

// ---- a palette floated through a workspace ----

TEST_F(ToolPaletteTest, APaletteFloatedThroughAWorkspaceHandsCommandsToThatWorkspacesApplication) {
    auto other = std::make_shared<ScriptedApp>();
    const DispatchPtr otherFace = panelkit::formsObjectFace(other);
    auto ws = std::make_shared<ObctrlsWorkspace>();
    library->PushWorkspace(ws);
    library->InitialiseBARKIT(host->manager().dispatch().get(), barsFile, bitmapsDir);
    library->ShellApplicationObject(otherFace.get());
    library->ObTFloat(*host, docked());
    library->PopWorkspace();
    frmToolPalette& palette = static_cast<frmToolPalette&>(paletteBar().Parent());
    EXPECT_EQ(palette.workspace, ws);
    host->words.clear();

    const panelkit::Button& open = *palette.bar().buttons()->item(com::Variant::from_utf8("Open"));
    const float x = open.Left + 2.0f, y = open.Top + 2.0f;
    palette.bar().picBarMouseDown(1, 0, x, y);
    palette.bar().picBarMouseUp(1, 0, x, y);
    EXPECT_EQ(text(other->values["aString"]), "Open");
    EXPECT_TRUE(app->values.empty());
    // The workspace's current bar is the palette's; the library's own is as it was.
    EXPECT_EQ(ws->aBar.get(), palette.bar().dispatch().get());
    EXPECT_EQ(&library->current(), library->defaultWorkspace().get());
    palette.Unload();
    EXPECT_EQ(&library->current(), library->defaultWorkspace().get());
    EXPECT_TRUE(docked().Visible());
}

}  // namespace
}  // namespace barkit::testing
