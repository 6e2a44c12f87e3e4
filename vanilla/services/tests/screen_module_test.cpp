/*
 * Exercises the screen module's start-up tables, cursors, event pump, repaint walks and menu
 * helpers on windows and forms of the platform layer. Results are read back from globals in
 * SCREEN_MODULE and TREVAST_MODULE, from the order in which windows paint, or from the state of
 * menu entries. Menu tests load their form first, because loading creates the entries, and unload
 * it at the end. Repaint tests invalidate their windows before each walk, since a window with
 * nothing invalid has nothing to paint.
 */
#include "vanilla/services/SCREEN_MODULE.h"

#include <string>
#include <vector>

#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/tests/lrt_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/menubar.h"
#include "platform/gdi/dib.h"
#include "platform/vb/strings.h"
#include "platform/win/loop.h"
#include "platform/win/metrics.h"
#include "platform/win/resources.h"
#include "platform/window/window.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace screen = SCREEN_MODULE;
namespace forms = platform::forms;
namespace win = platform::win;

using ScreenModuleTest = vanilla_testing::AppTest;

// A form with a File menu (two items, a separator and a sub-menu) and an Edit menu, and the
// control arrays of placeholder and extension entries.
class ScreenMenuForm : public forms::Form {
public:
    explicit ScreenMenuForm(forms::Module& module) : Form("frmScreenMenus", module) {}
    // These pointers stay null until createControls runs, so a test calls Load before it uses
    // them.
    forms::Menu* file = nullptr;
    forms::Menu* edit = nullptr;
    forms::Menu* undo = nullptr;
    forms::Menu* plain = nullptr;
    forms::ControlArray<forms::Menu>* ext = nullptr;
    forms::ControlArray<forms::Menu>* own = nullptr;
    // Kept in menu order, so an index here is also the entry's position while all three are
    // visible: 0 Open, 1 the separator, 2 Recent.
    std::vector<forms::Menu*> fileItems;

protected:
    void createControls() override {
        file = &addMenu("mnuFile", "&File");
        fileItems = {&addMenu("mnuOpen", "&Open", file), &addMenu("mnuSep", "-", file),
                     &addMenu("mnuRecent", "&Recent", file)};
        addMenu("mnuRecent1", "One", fileItems[2]);
        edit = &addMenu("mnuEdit", "&Edit");
        undo = &addMenu("mnuUndo", "&Undo", edit);
        auto& tools = addMenu("mnuTools", "&Tools");
        // The tests create the elements they need with Load(index), and the two arrays let an
        // entry of one be mirrored into the other.
        ext = &addArray<forms::Menu>("mnuExtFirst", &tools);
        own = &addArray<forms::Menu>("mnuOwn", &tools);
        plain = &addMenu("mnuPlain", "Plain", &tools);
    }
};

TEST_F(ScreenModuleTest, InitMiscGlobalsFillsTheTablesOnceHoweverOftenItRuns) {
    // Both flags are raised first, so finding them false afterwards shows that InitMiscGlobals
    // lowers them.
    TREVAST_MODULE::InDoEvents = true;
    TREVAST_MODULE::InMsgBox = true;
    // The second run catches a table that is appended to instead of refilled: AllCharacters would
    // then be 510 long.
    for (int run = 0; run < 2; ++run) {
        screen::InitMiscGlobals();
        // The table holds characters 1 to 255 in order, without the NUL. Mid counts from one, so
        // position n holds Chr(n).
        ASSERT_EQ(platform::vb::Len(screen::AllCharacters), 255);
        for (int n = 1; n <= 255; ++n)
            ASSERT_EQ(platform::vb::Chr(n), platform::vb::Mid(screen::AllCharacters, n, 1)) << "character " << n;
    }
    EXPECT_FALSE(TREVAST_MODULE::InDoEvents);
    EXPECT_FALSE(TREVAST_MODULE::InMsgBox);
    EXPECT_EQ(screen::ScreenTwipsPerPixelX, 15);
    EXPECT_EQ(screen::ScreenTwipsPerPixelY, 15);
    // The system metric is in pixels and the global in twips, so a 16-pixel bar would be stored as
    // 240.
    EXPECT_EQ(screen::VScrollBarWidth, 15 * win::GetSystemMetrics(win::SM_CXVSCROLL));
    EXPECT_EQ(screen::HScrollBarHeight, 15 * win::GetSystemMetrics(win::SM_CYHSCROLL));
    const auto units = static_cast<std::uint32_t>(win::GetDialogBaseUnits());
    // GetDialogBaseUnits packs two numbers in one: the horizontal unit in the low 16 bits, the
    // vertical unit in the high 16.
    EXPECT_EQ(screen::DialogBaseUnitX, static_cast<std::int16_t>(units & 0xFFFF));
    EXPECT_EQ(screen::DialogBaseUnitY, static_cast<std::int16_t>(units >> 16));
    // The table is read from index 1 for January, and each abbreviation carries a blank on both
    // sides.
    EXPECT_EQ(screen::MonthAbbreviations[1], " Jan ");
    EXPECT_EQ(screen::MonthAbbreviations[5], " May ");
    EXPECT_EQ(screen::MonthAbbreviations[12], " Dec ");
}

TEST_F(ScreenModuleTest, LoadAppCursorsTakesTheEnginesFourCursorsAndTheArrow) {
    // The engine is linked into this program (the main window's map control): its module
    // carries the four map cursors.
    ASSERT_NE(win::GetModuleHandle(screen::kEngineModuleName), 0u) << "the engine is not linked";
    screen::LoadAppCursors();
    for (int i = 0; i < 4; ++i) {
        win::POINT hot{};
        ASSERT_NE(screen::MapCursors[i], 0u) << "cursor " << i;
        EXPECT_TRUE(win::cursorHotSpot(screen::MapCursors[i], &hot)) << "cursor " << i;
    }
    // Two different handles show that the slots were not all filled with one and the same cursor.
    EXPECT_NE(screen::MapCursors[0], screen::MapCursors[1]);
    EXPECT_EQ(win::cursorId(screen::MapCursors[4]), win::IDC_ARROW);
}

TEST_F(ScreenModuleTest, OrbelDoEventsRunsWhatWaitsWithTheFlagSet) {
    std::vector<bool> seen;
    // The posted closure notes the flag at the moment it runs. A single true in seen therefore
    // means that it ran once, inside OrbelDoEvents, while the flag was up.
    win::MessageLoop::post([&] { seen.push_back(TREVAST_MODULE::InDoEvents); });
    EXPECT_EQ(screen::OrbelDoEvents(), forms::openFormCount());
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(TREVAST_MODULE::InDoEvents);
}

// Top-level windows A and B, A with children A1 (with child A1a) and A2, each counting its
// paints in the order they come.
class ScreenRepaintTest : public ScreenModuleTest {
protected:
    void SetUp() override {
        ScreenModuleTest::SetUp();
        // The counter outlives the fixture object, so each test in this process registers a class
        // name of its own.
        static int serial = 0;
        className = "ScreenRepaint" + std::to_string(++serial);
        ASSERT_TRUE(win::RegisterClass({className, 0, win::LoadCursor(win::IDC_ARROW), 6}));
        b = make("B", 0, 200);
        a = make("A", 0, 0);  // made last: the frontmost
        // A child made later lies in front of the earlier ones.
        a2 = make("A2", a, 30);
        a1 = make("A1", a, 0);
        a1a = make("A1a", a1, 0);
    }
    void TearDown() override {
        win::DestroyWindow(a);
        win::DestroyWindow(b);
        ScreenModuleTest::TearDown();
    }
    // Makes a 100-pixel top-level window when parent is 0, otherwise a 20-pixel child, both
    // visible at once.
    win::HWND make(const std::string& name, win::HWND parent, int x) {
        const std::uint32_t style = win::WS_VISIBLE | (parent ? win::WS_CHILD : 0);
        const int size = parent ? 20 : 100;
        return win::CreateWindowEx(0, className, style, x, 0, size, size, parent, 0,
                                   [this, name](win::HWND, const win::Message& m, bool& handled) {
                                       // The handler only notes the name. Leaving handled false
                                       // passes the message on to the default handling.
                                       if (m.id == win::WM_PAINT) painted.push_back(name);
                                       handled = false;
                                       return std::intptr_t{0};
                                   });
    }
    // The list is cleared last, so paints from creating or invalidating the windows are not
    // counted.
    void invalidateAll() {
        for (win::HWND h : {a, a1, a1a, a2, b}) win::InvalidateRect(h, nullptr, true);
        painted.clear();
    }
    std::string className;
    win::HWND a = 0, a1 = 0, a1a = 0, a2 = 0, b = 0;
    std::vector<std::string> painted;
};

TEST_F(ScreenRepaintTest, UpdateAllWindowsPaintsEachWindowOnceDepthFirstWithoutALoopTurn) {
    invalidateAll();
    screen::UpdateAllWindows();
    // A comes before B because it is in front, and A1 before A2 for the same reason. The whole
    // list is compared, so a window painted twice would fail the test as well.
    EXPECT_EQ(painted, (std::vector<std::string>{"A", "A1", "A1a", "A2", "B"}));
    // Nothing is left waiting: a loop turn paints nothing more.
    painted.clear();
    forms::doEvents();
    EXPECT_TRUE(painted.empty());
}

// UpdateWindowTree covers a window and its descendants but not its siblings. UpdateSiblingWindows
// starts at the given window and goes on to those behind it, each with its descendants. From A1
// the first gives A1 and A1a, the second also A2. A zero handle paints nothing.
TEST_F(ScreenRepaintTest, TreeAndSiblingWalksStopWhereTheirPartEnds) {
    struct Case {
        const char* walk;
        std::vector<std::string> painted;
    };
    const Case cases[] = {
        {"tree A", {"A", "A1", "A1a", "A2"}},
        {"tree A1", {"A1", "A1a"}},
        {"siblings A1", {"A1", "A1a", "A2"}},
        {"tree 0", {}},
        {"siblings 0", {}},
    };
    for (const Case& c : cases) {
        // Done anew for each case, as windows painted by the case before would otherwise have
        // nothing left to paint.
        invalidateAll();
        const std::string walk = c.walk;
        if (walk == "tree A") screen::UpdateWindowTree(a);
        if (walk == "tree A1") screen::UpdateWindowTree(a1);
        if (walk == "siblings A1") screen::UpdateSiblingWindows(a1);
        if (walk == "tree 0") screen::UpdateWindowTree(win::HWND{0});
        if (walk == "siblings 0") screen::UpdateSiblingWindows(0);
        EXPECT_EQ(painted, c.painted) << walk;
    }
}

TEST_F(ScreenModuleTest, EnableMenuByCaptionGreysTheDropDownOnlyOnAnExactMatch) {
    ScreenMenuForm form(forms::ThisModule());
    form.Load();
    // Gives one digit per File entry, 1 for enabled, so "011" would mean that only Open is greyed.
    auto fileStates = [&] {
        std::string s;
        for (forms::Menu* m : form.fileItems) s += m->Enabled() ? '1' : '0';
        return s;
    };
    // Neither another spelling nor another case finds the File menu.
    for (const char* caption : {"File", "&file", "&File ", "&Help"}) {
        screen::EnableMenuByCaption(form, caption, 0);
        EXPECT_EQ(fileStates(), "111") << caption;
    }
    screen::EnableMenuByCaption(form, "&File", 0);
    EXPECT_EQ(fileStates(), "000");
    // The entries of the drop-down are greyed, not the File heading itself, and the Edit menu is
    // left alone.
    EXPECT_TRUE(form.file->Enabled());
    EXPECT_TRUE(form.undo->Enabled());
    screen::EnableMenuByCaption(form, "&File", 1);
    EXPECT_EQ(fileStates(), "111");
    form.Unload();
}

TEST_F(ScreenModuleTest, EnableMenuByCaptionFindsTheMenuByItsTranslatedCaption) {
    phrasebook_testing::LrtContents contents;
    // The row ties "&File" to "&Datei". The caller goes on passing the untranslated caption, and
    // the menu is found although it now shows the German one.
    contents.rows = {{"&file", "&File", "&Datei", std::nullopt}};
    phrasebook::activeLanguage() = "German";
    auto translator = std::make_shared<phrasebook::Translator>();
    translator->setDatabaseName(phrasebook_testing::makeLrt("SCREENMENU.LRT", contents));
    TREVAST_MODULE::AppTranslator = translator;
    ScreenMenuForm form(forms::ThisModule());
    form.Load();
    form.file->setCaption("&Datei");  // as the form's translation leaves it
    screen::EnableMenuByCaption(form, "&File", 0);
    for (forms::Menu* item : form.fileItems) EXPECT_FALSE(item->Enabled()) << item->Name();
    form.Unload();
}

TEST_F(ScreenModuleTest, SetMainMenuMirrorsTheEntryAndNamesItInTheTag) {
    ScreenMenuForm form(forms::ThisModule());
    form.Load();
    forms::Menu& placeholder = form.ext->Load(1);
    // The index differs from the placeholder's 1, so the tag checked below shows whose index was
    // taken.
    forms::Menu& source = form.own->Load(2);
    source.setCaption("&Measure");
    source.setChecked(true);
    source.setEnabled(false);
    source.setVisible(true);
    source.setTag("m7");
    screen::SetMainMenu(&placeholder, &source);
    EXPECT_EQ(placeholder.Caption(), "&Measure");
    EXPECT_TRUE(placeholder.Checked());
    EXPECT_FALSE(placeholder.Enabled());
    EXPECT_TRUE(placeholder.Visible());
    // The tag joins the source's name, index and own tag with character 1 between them. The
    // literal is split after \x01 because a hex escape would otherwise take in the digit 2 that
    // follows.
    EXPECT_EQ(placeholder.Tag(), "mnuOwn\x01" "2\x01m7");

    // Outside a control array the index is left out; a top-level target takes no check
    // mark, and the other steps go on.
    form.plain->setTag("p");
    form.plain->setChecked(true);
    screen::SetMainMenu(form.edit, form.plain);
    EXPECT_EQ(form.edit->Caption(), "Plain");
    EXPECT_EQ(form.edit->Tag(), "mnuPlain\x01\x01p");

    // With a null on either side the call does nothing, and the placeholder keeps the caption it
    // had.
    screen::SetMainMenu(nullptr, &source);
    screen::SetMainMenu(&placeholder, nullptr);
    EXPECT_EQ(placeholder.Caption(), "&Measure");
    form.Unload();
}

TEST_F(ScreenModuleTest, MenuHandlesFindNothingOnceTheFormUnloads) {
    ScreenMenuForm form(forms::ThisModule());
    form.Load();
    const forms::HMENU bar = forms::GetMenu(form);
    ASSERT_NE(bar, 0u);
    // The bar counts its top-level menus: File, Edit and Tools.
    EXPECT_EQ(forms::GetMenuItemCount(bar), 3);
    const forms::HMENU file = forms::GetSubMenu(bar, 0);
    EXPECT_EQ(forms::GetMenuItemCount(file), 3);
    char text[100];
    EXPECT_EQ(forms::GetMenuStringA(file, 1, text, sizeof text, forms::MF_BYPOSITION), 0);  // the separator
    // A buffer of 4 takes three characters and the NUL, so "&Recent" is cut to "&Re" and the
    // answer is the 3 characters copied.
    EXPECT_EQ(forms::GetMenuStringA(file, 2, text, 4, forms::MF_BYPOSITION), 3);
    EXPECT_STREQ(text, "&Re");
    EXPECT_EQ(forms::GetMenuStringA(file, 2, text, sizeof text, 0), 0);  // by command: not offered
    EXPECT_EQ(forms::GetSubMenu(file, 0), 0u);                            // Open has no drop-down
    EXPECT_EQ(forms::GetMenuItemCount(forms::GetSubMenu(file, 2)), 1);
    // Positions run from 0 to 2 here, so 3 names no entry and the answer is -1.
    EXPECT_EQ(forms::EnableMenuItem(file, 3, forms::MF_BYPOSITION | forms::MF_GRAYED), -1);
    // The answer is the state before the call. This call reports enabled while greying Open, and
    // the next one reports greyed while enabling it again.
    EXPECT_EQ(forms::EnableMenuItem(file, 0, forms::MF_BYPOSITION | forms::MF_GRAYED), std::int32_t(forms::MF_ENABLED));
    EXPECT_EQ(forms::EnableMenuItem(file, 0, forms::MF_BYPOSITION), std::int32_t(forms::MF_GRAYED));
    // A hidden entry takes no position.
    form.fileItems[0]->setVisible(false);
    EXPECT_EQ(forms::GetMenuItemCount(file), 2);
    form.Unload();
    // The handles were taken before the form unloaded. Asking through them now gives -1, not the
    // old counts.
    EXPECT_EQ(forms::GetMenuItemCount(bar), -1);
    EXPECT_EQ(forms::GetMenuItemCount(file), -1);
    EXPECT_EQ(forms::EnableMenuItem(file, 0, forms::MF_BYPOSITION), -1);
}

}  // namespace
