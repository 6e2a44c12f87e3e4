// The designer's application object as the toolbar library reaches it (late-bound, over the
// main window's mailbox and broadcast), and the navigation window's scale and position dialogs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <fstream>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pagecomposer/TOOLS.h"
#include "pagecomposer/VFTOOLS.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "panelkit/barkit/OBCTRLSWORKSPACE.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/forms/controls.h"
#include "platform/vb/tests/vb_testing.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmCoords.h"
#include "plot/frmScale.h"
#include "plot/frmNavigate.h"
#include "plot/frmAreaPicker.h"
#include "plot/frmViewProps.h"
#include "plot/PLOTBARS.h"
#include "panelkit/OBTOOLBAR.h"
#include "panelkit/OBTOOLBAR_PAINT.h"
#include "platform/ini/ini.h"
#include "platform/testing/golden.h"
#include "platform/win/metrics.h"
#include "plot/frmMainView.h"
#include "plot/tests/plot_testing.h"

namespace navigate_test {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;

// A loaded form that keeps each word written into its Signal box.
class ListeningForm : public forms::Form {
public:
    // The base class takes the name first and the module second, the reverse of the order here.
    ListeningForm(forms::Module& module, std::string name) : Form(std::move(name), module) {}
    // The words in order of arrival, repeats included, so comparing with a one-element vector also
    // proves that a broadcast came exactly once.
    std::vector<std::string> heard;

protected:
    // Emptying the box is a change too, so empty text is skipped. The word itself is left in the
    // box, because this form does not answer it.
    void Signal_Change() override {
        if (!Signal().Text().empty()) heard.push_back(Signal().Text());
    }
};

// gtest makes a new fixture object for each test, so every test starts with its own main window,
// loaded in design mode with the sample sheet open. Tests reach that window from two sides:
// directly through its fields, and by name through Stub().
class DesignerStub : public ::testing::Test {
protected:
    // Mode and Title are set before Load, and the plot control is checked before anything asks it
    // to open the sheet. A failed ASSERT here makes gtest skip the test body but still run
    // TearDown.
    void SetUp() override {
        plot_testing::StartGui();
        ASSERT_TRUE(plot_testing::Registered());
        window.Mode = vmDesign;
        window.Title = "Sheetdesigner";
        window.Load();
        ASSERT_TRUE(window.pcView().object());
        window.Show();
        ASSERT_TRUE(window.OpenTemplate((fs::path(PLOT_TESTDATA) / "spool.lpt").string()));
    }
    // This also runs after a SetUp that stopped early, when the window may not have been loaded
    // yet, hence the check.
    void TearDown() override {
        if (window.loaded()) window.Unload();
    }
    // The -1 stays if the getter writes nothing, so the caller compares against a defined value.
    std::int32_t Tool() {
        std::int32_t tool = -1;
        window.View()->get_CurrentTool(&tool);
        return tool;
    }
    // A late-bound wrapper around the window's application object: properties and methods are
    // looked up by their text name at run time, as a caller without the type would do it.
    com::Late Stub() { return com::Late(window.Application); }

    plot::frmMainView window{forms::ThisModule()};
};

// The mailbox is checked in both directions. Values written through the library must show in the
// window's fields, and values then set in the fields must be read back through the library, so a
// library keeping its own copy would fail the second half. The overloads with an argument write,
// those without one read.
TEST_F(DesignerStub, TheLibraryHoldsTheStubAndItsMailboxIsTheWindows) {
    barkit::ObctrlsLibrary& library = barkit::globalLibrary();
    library.ShellString("VFZOOMMARQUEE");
    library.ShellCmdFlag(1);
    EXPECT_EQ(window.CommandText, "VFZOOMMARQUEE") << "written through the stub the window handed over";
    EXPECT_EQ(window.CommandFlag, 1);
    window.CommandText = "ZOOMIN";
    window.CommandFlag = -3;
    EXPECT_EQ(library.ShellString(), "ZOOMIN");
    EXPECT_EQ(library.ShellCmdFlag(), -3);
}

// The type must survive the trip as well as the value: 7 put as VT_I2 has to come back as VT_I2,
// not as a wider integer or a text. Both the window's field and the value read back through the
// stub are checked.
TEST_F(DesignerStub, TheValueIsACopyOfTheSameType) {
    struct Case {
        com::Variant value;
        com::VARTYPE type;
    };
    // The text "1250" looks like a number on purpose: a conversion on the way would show as a type
    // other than VT_BSTR.
    Case cases[] = {{com::Variant(std::int16_t(7)), com::VT_I2},
                    {com::Variant(2.5), com::VT_R8},
                    {com::Variant::from_utf8("1250"), com::VT_BSTR},
                    {com::Variant(), com::VT_EMPTY}};
    for (Case& c : cases) {
        // A separate variant is passed and then overwritten with a text, so a mailbox that merely
        // referred to the caller's variable would show the wrong type or text below. The original
        // in c.value stays untouched for the comparison.
        com::Variant given = c.value;
        Stub().put("aValue", given);
        given = com::Variant::from_utf8("changed after");
        EXPECT_EQ(window.CommandValue.vt, c.type);
        const com::Variant back = Stub().get("aValue");
        EXPECT_EQ(back.vt, c.type);
        // For VT_EMPTY the type is the whole value, so there is no text to compare.
        if (c.type != com::VT_EMPTY) {
            EXPECT_EQ(platform::vb::CStr(back), platform::vb::CStr(c.value));
        }
    }
    // A text read back is a copy: changing the window's leaves it as it was.
    Stub().put("aValue", com::Variant::from_utf8("abc"));
    // This must be read before the window's value changes; the later "xyz" may not reach it.
    const com::Variant read = Stub().get("aValue");
    window.CommandValue = com::Variant::from_utf8("xyz");
    EXPECT_EQ(platform::vb::CStr(read), "abc");
}

// The answer is an object variant holding a null pointer, which is different from VT_EMPTY: a
// late-bound caller gets an object reference that refers to nothing.
TEST_F(DesignerStub, TheViewsAreNoObject) {
    for (const char* name : {"MainView", "tvxView"}) {
        const com::Variant v = Stub().get(name);
        EXPECT_EQ(v.vt, com::VT_DISPATCH) << name;
        EXPECT_EQ(v.pdispVal, nullptr) << name;
    }
}

// Both extra forms live in the main window's module and are loaded before the call, which is how
// the broadcast finds them. They are local objects, so they are unloaded before they go out of
// scope.
TEST_F(DesignerStub, AnUnknownBroadcastLandsInEverySignalBox) {
    ListeningForm a(window.module(), "frmOne"), b(window.module(), "frmTwo");
    a.Load();
    b.Load();
    Stub().call("Broadcast", {com::Variant::from_utf8("NOSUCHWORD")});
    EXPECT_EQ(a.heard, std::vector<std::string>{"NOSUCHWORD"});
    EXPECT_EQ(b.heard, std::vector<std::string>{"NOSUCHWORD"});
    EXPECT_EQ(window.Signal().Text(), "NOSUCHWORD") << "the main window keeps a word it does not know";
    a.Unload();
    b.Unload();
}

// Style 4 must come out as a Yes/No box whose caption is the window's Title. The script answers 7,
// yet the call returns an empty variant, since this entry shows the box without passing the answer
// on.
TEST_F(DesignerStub, MsgBoxSubShowsTheStyleAndGivesNoAnswer) {
    platform::ui::ScriptedPrompter& boxes = platform::testing::scriptedPrompter();
    // The prompter's list of boxes may already hold entries, so the test compares with the count
    // from before the call rather than with a fixed number.
    const std::size_t before = boxes.boxes().size();
    boxes.expect(7, "Replace the bar?");
    const com::Variant answer =
        Stub().call("MsgBoxSub", {com::Variant::from_utf8("Replace the bar?"), com::Variant(std::int16_t(4))});
    ASSERT_EQ(boxes.boxes().size(), before + 1);
    EXPECT_EQ(boxes.boxes().back().buttons, platform::ui::Buttons::YesNo);
    EXPECT_EQ(boxes.boxes().back().caption, "Sheetdesigner");
    EXPECT_EQ(answer.vt, com::VT_EMPTY) << "the caller cannot learn which was pressed";
}

// The command and its flag go into the mailbox first; the word in the Signal box then makes the
// window act on them, so the order cannot be swapped. The word is written in lower case here and
// REFORMAT in upper case, and both are recognised. A known word leaves the box empty, unlike the
// unknown one in the broadcast test.
TEST_F(DesignerStub, ExecuteCommandRunsTheStoredCommandWithItsFlag) {
    barkit::ObctrlsLibrary& library = barkit::globalLibrary();
    library.ShellString("VFDRAGSCROLL");
    library.ShellCmdFlag(1);
    window.Signal().setText("executecommand");
    EXPECT_EQ(Tool(), toolVFDragScroll);
    EXPECT_EQ(window.Signal().Text(), "") << "a word it knows is emptied";
    window.Signal().setText("REFORMAT");
    EXPECT_EQ(window.Signal().Text(), "");
    EXPECT_EQ(window.pcView().Width(), window.ScaleWidth()) << "the view fills the window again";
}


namespace vbt = platform::vb::testing;

// Both ends of the range are allowed: 50 and 1000000 enable OK, 49 and 1000001 do not. Empty text
// and "12a" are no numbers, and "-100" is a number below the range. The tag reads CANCEL from Load
// on, so a dialog closed in any way but OK counts as cancelled.
TEST(ScaleDialog, OkIsEnabledOnlyForAScaleFrom50To1000000) {
    plot_testing::StartGui();
    const vbt::PinnedLocale point(vbt::dotLocale());
    plot::frmScale d(forms::ThisModule());
    d.Load();
    EXPECT_EQ(d.Tag(), "CANCEL");
    struct Case {
        const char* text;
        bool enabled;
    } cases[] = {{"49", false}, {"50", true},  {"1000000", true}, {"1000001", false},
                 {"", false},   {"12a", false}, {"2500", true},    {"-100", false}};
    for (const Case& c : cases) {
        // Going through "x" makes every case a real change of the text, even where it equals what
        // the box held before.
        d.txtScale().setText("x");
        d.txtScale().setText(c.text);
        EXPECT_EQ(d.cmdOK().Enabled(), c.enabled) << c.text;
    }
    // The event is raised directly, without going through the button, which the last case, "-100",
    // left disabled. The handler sets the tag whatever the box holds; the range is kept by
    // enabling and disabling the button.
    d.cmdOK().Click.raise(-1);
    EXPECT_EQ(d.Tag(), "OK");
    d.Unload();
}

// A map unit is a thousandth of a metre, so 2512345.6 becomes 2512.3456 and is written as 2512.35.
// Below one metre there is no leading zero: 500 gives ".50", -500 gives "-.50" with the sign
// before the separator, and 0 gives ".00".
TEST(CoordsDialog, MetresAreWrittenWithTwoDecimalsInTheUsersSeparator) {
    struct Case {
        double mapUnits;
        const char* point;
        const char* comma;
    } cases[] = {{2512345.6, "2512.35", "2512,35"}, {500, ".50", ",50"},     {-500, "-.50", "-,50"},
                 {0, ".00", ",00"},                  {1250, "1.25", "1,25"}, {-2000000, "-2000.00", "-2000,00"}};
    for (const Case& c : cases) {
        {
            // The inner block ends the pin of the point locale before the comma locale is pinned,
            // so the two never overlap.
            const vbt::PinnedLocale point(vbt::dotLocale());
            EXPECT_EQ(plot::frmCoords::MetresText(c.mapUnits), c.point);
        }
        const vbt::PinnedLocale comma(vbt::commaLocale());
        EXPECT_EQ(plot::frmCoords::MetresText(c.mapUnits), c.comma);
    }
    // A frame's ordinate of any size is written whole, never cut short.
    const vbt::PinnedLocale comma(vbt::commaLocale());
    // -1.7e308 map units are -1.7e305 metres: one sign, 306 digits before the separator, and three
    // characters for ",00". A fixed-size buffer or an exponent form would miss this length.
    const std::string huge = plot::frmCoords::MetresText(-1.7e308);
    EXPECT_EQ(huge.size(), 1 + 306 + 3) << huge;
    EXPECT_TRUE(huge.ends_with(",00"));
    // Infinity has no digits to format, so it comes out as the bare word, without separator or
    // decimals.
    EXPECT_EQ(plot::frmCoords::MetresText(std::numeric_limits<double>::infinity()), "inf");
}

// What MetresText wrote reads back to the same map units under either record, and "." is
// read under both.
TEST(CoordsDialog, BoxesReadInTheSeparatorTheyAreWrittenIn) {
    // An empty mapUnits means the text is refused. Blanks around a number are accepted (" 7 " is
    // 7000 map units) and so is a missing leading zero (",50" is 500), while a text with both
    // separators, "1,2.3", is not a number.
    struct Case {
        const char* text;
        bool comma;
        std::optional<double> mapUnits;
    } cases[] = {
        {"2512,35", true, 2512350},   {"2512.35", true, 2512350}, {"2512.35", false, 2512350},
        {"1.25", false, 1250},        {",50", true, 500},         {" 7 ", false, 7000},
        {"12a", false, std::nullopt}, {"12a", true, std::nullopt}, {"", true, std::nullopt},
        {"1,2.3", true, std::nullopt},
    };
    for (const Case& c : cases) {
        const vbt::PinnedLocale pinned(c.comma ? vbt::commaLocale() : vbt::dotLocale());
        const std::optional<double> read = plot::frmCoords::MapUnits(c.text);
        // This has to be an ASSERT: once both sides agree on having a value, the dereference of
        // c.mapUnits below is valid.
        ASSERT_EQ(read.has_value(), c.mapUnits.has_value()) << c.text << (c.comma ? " comma" : " point");
        if (read) {
            EXPECT_NEAR(*read, *c.mapUnits, 1e-6) << c.text;
        }
    }
    const vbt::PinnedLocale comma(vbt::commaLocale());
    // These values are whole steps of 10 map units, which is what two decimals of a metre can
    // hold. A value such as 2512345.6 would be written as 2512,35 and come back as 2512350, so it
    // could not pass this round trip.
    for (double units : {2512350.0, 500.0, -123456780.0})
        EXPECT_NEAR(*plot::frmCoords::MapUnits(plot::frmCoords::MetresText(units)), units, 1e-6);
}

// East is checked before North, so two empty boxes report East alone. The refusal leaves the tag
// at CANCEL and the dialog open, even when the message box itself is answered with Cancel. Once
// both boxes hold numbers, the same click sets the tag to OK.
TEST(CoordsDialog, OkRefusesANonNumericBoxWithItsMessage) {
    plot_testing::StartGui();
    const vbt::PinnedLocale point(vbt::dotLocale());
    platform::ui::ScriptedPrompter& boxes = platform::testing::scriptedPrompter();
    plot::frmCoords d(forms::ThisModule());
    d.Load();
    EXPECT_EQ(d.Tag(), "CANCEL");
    struct Case {
        const char* east;
        const char* north;
        const char* message;
    } cases[] = {{"12a", "5", "East coordinate is not a numeric value"},
                 {"1.25", "x", "North coordinate is not a numeric value"},
                 {"", "", "East coordinate is not a numeric value"}};
    for (const Case& c : cases) {
        d.txtEast().setText(c.east);
        d.txtNorth().setText(c.north);
        const std::size_t before = boxes.boxes().size();
        // The answer has to be queued before the click, because the message box is shown and
        // answered while the click is being raised.
        boxes.expect(2, c.message);  // Cancel: the same as OK
        d.cmdOK().Click.raise(-1);
        ASSERT_EQ(boxes.boxes().size(), before + 1) << c.east;
        EXPECT_EQ(boxes.boxes().back().buttons, platform::ui::Buttons::OKCancel);
        EXPECT_EQ(boxes.boxes().back().icon, platform::ui::Icon::Information);
        EXPECT_EQ(d.Tag(), "CANCEL") << "stays open";
    }
    d.txtEast().setText("1.25");
    d.txtNorth().setText("3");
    d.cmdOK().Click.raise(-1);
    EXPECT_EQ(d.Tag(), "OK");
    d.Unload();
    // The tag was left at "OK" by the accepted click, so the "CANCEL" found at the end cannot be a
    // leftover from the first loading: loading again or the Cancel button has to set it.
    d.Load();
    d.cmdCancel().Click.raise(-1);
    EXPECT_EQ(d.Tag(), "CANCEL");
    d.Unload();
}


// ---- the navigation window ----

using plot::frmNavigate;

// The test's bar set: each function by its name, a caption for a picture.
struct TestFunction {
    // Used both as the button's entry and as the key of its definition. Click() compares it
    // exactly, so a test must write "MapPos" as spelled here, although the library's own lookups
    // by function name accept another case.
    const char* name;
    // The text after the equals sign in the [Functions] section: the kind of button, its caption
    // after a slash, and a description, separated by commas.
    const char* definition;
};
// The order here is the order of the buttons on the bar, and the array's size gives both the
// written ButtonCount and the count the opening test expects, so a new row needs no other change.
// Commands without a row, such as ROTATIONZERO or debugzoom, have no button and are run through
// RunNavigationCommand.
constexpr TestFunction kTestFunctions[] = {
    {"ZOOMIN", "PUSH,/In,Zoom in"},          {"ZOOMOUT", "PUSH,/Out,Zoom out"},
    {"SCROLLUP", "PUSH,/Up,Up"},             {"SCROLLDOWN", "PUSH,/Dn,Down"},
    {"SCROLLLEFT", "PUSH,/Lt,Left"},         {"SCROLLRIGHT", "PUSH,/Rt,Right"},
    {"ROTATELEFT", "PUSH,/RL,Rotate left"},  {"ROTATERIGHT", "PUSH,/RR,Rotate right"},
    {"ROTATIONNINETY", "PUSH,/90,Ninety"},   {"SHOWORIGIN", "TOGGLE,/O,Origin"},
    {"SHOWCENTRE", "TOGGLE,/C,Centre"},      {"SHOWGRIDORIGIN", "TOGGLE,/G,Grid origin"},
    {"LOCKGRID", "PUSH,/L,Lock"},            {"VFPICKUPPOS", "TOGGLE,/P,Pick up"},
    {"VFDRAGSCROLL", "TOGGLE,/D,Drag"},      {"VFCLEARMASK", "PUSH,/M,Clear mask"},
    {"VFPANTOANDDISPLAYSINGLEAREA", "PUSH,/A,One area"},
    {"SHOWPROPS", "PUSH,/Pr,Properties"},    {"MapScale", "DIP,/1:5000000,Scale"},
    {"MapRotation", "DIP,/359.5 degs,Rotation"},
    {"MapPos", "DIP,/-2512345.67E -1234567.89N,Position"},
    {"MapCurXY", "DIP,/-2512345.67E -1234567.89N,Mouse"},
};

// Builds the INI text for one bar named Nav. The [Toolbar.Nav] section lists the buttons by number
// from 0, and [Functions] defines each by name: the first row gives "Button0=ZOOMIN" in the one
// and "ZOOMIN=PUSH,/In,Zoom in" in the other.
std::string TestBars() {
    std::string text = "[Navigate.Toolbars]\nBarCount=1\nBar0=Name=Nav;Home=Top;Visible=Yes\n[Toolbar.Nav]\nButtonCount=" +
                       std::to_string(std::size(kTestFunctions)) + "\n";
    for (std::size_t i = 0; i < std::size(kTestFunctions); ++i)
        text += "Button" + std::to_string(i) + "=" + kTestFunctions[i].name + "\n";
    text += "[Functions]\n";
    for (const TestFunction& f : kTestFunctions) text += std::string(f.name) + "=" + f.definition + "\n";
    return text;
}

// The exact text of a panel that shows a picture after its words: the text, the marker, the
// picture's key and a closing null character. The null is added as a one-character string because
// appending the literal "\0" would add nothing, and the comparison of two std::strings counts it.
std::string Pictured(const std::string& text, const std::string& picture) {
    return text + std::string(panelkit::kPanelImageMarker) + picture + std::string(1, '\0');
}

// The designer's window over the real plot control with the sample sheet, and the
// navigation window Edit > Navigate opens for the frame "Main" (the test's bar set unless a
// test asks for the shipped one).
class Navigator : public ::testing::Test {
protected:
    // The setup proper is in Start, so that a test wanting the shipped bar set can call TearDown
    // and then Start(false) on the same fixture.
    void SetUp() override { Start(true); }
    void Start(bool testBars) {
        // Setting a bar set up enters the pictures' folder, which goes with the test.
        folderBefore = fs::current_path();
        // The current folder is noted before this, while it is still the one TearDown has to go
        // back to.
        plot_testing::StartGui();
        ASSERT_TRUE(plot_testing::Registered());
        frmNavigate::Register();
        // The library is global and outlives a test, so both settings are written at every start;
        // otherwise the path of TESTBARS.INI from SetUp would still hold when Start(false)
        // follows.
        barkit::ObctrlsLibrary& library = barkit::globalLibrary();
        library.BarsBitmapsDir("");
        library.BarsConfigFile("");
        if (testBars) {
            const fs::path bars = platform::testing::testHome() / "TESTBARS.INI";
            // The stream is a temporary that closes at the end of this statement, so the file is
            // complete before the library is given its path. Binary mode keeps the line ends as
            // TestBars wrote them.
            std::ofstream(bars, std::ios::binary) << TestBars();
            library.BarsConfigFile(bars.string());
        }
        window.Mode = vmDesign;
        window.Title = "Sheetdesigner";
        window.Load();
        ASSERT_TRUE(window.pcView().object());
        window.Move(1500, 1200, 12000, 9000);
        window.Show();
        ASSERT_TRUE(window.OpenTemplate((fs::path(PLOT_TESTDATA) / "spool.lpt").string()));
        // Taken as the last step, so that NewBoxes() counts what a test causes and not what the
        // setup may have shown.
        boxesBefore = platform::testing::scriptedPrompter().boxes().size();
    }
    // The hooks go first: the tests install lambdas that refer to their own local variables, which
    // no longer exist here. Then the other forms are unloaded, then the main window, and last the
    // form registrations and the current folder are put back for the next test.
    void TearDown() override {
        forms::setModalShowHook({});
        forms::setPopupHandler({});
        // Counting down means that a form leaving the collection does not shift the ones still to
        // be visited.
        for (int i = window.module().Forms().Count() - 1; i >= 0; --i) {
            forms::Form& form = window.module().Forms().Item(static_cast<std::int16_t>(i));
            // The main window is kept back because it owns the navigation window; it is unloaded
            // after the loop.
            if (&form != &window) form.Unload();
        }
        if (window.loaded()) window.Unload();
        plot::SHELL_MODULE::RegisterDesignerForm(plot::frmMainView::kNavigationForm, {});
        plot::SHELL_MODULE::RegisterDesignerForm("frmViewProps", {});
        fs::current_path(folderBefore);
    }
    // FindGraphic fills the pointer through put(), and the returned Ptr holds the reference. In a
    // call such as Scale(Graphic("Main").get()) the temporary lasts to the end of the full
    // expression, which is long enough; a raw pointer kept beyond that would not be covered.
    com::Ptr<IPlotGraphic> Graphic(const std::string& name) {
        com::Ptr<IPlotGraphic> graphic;
        const com::BStr text = com::BStr::from_utf8(name);
        window.Template()->FindGraphic(text.get(), graphic.put());
        return graphic;
    }
    // Looks the window up by its name among the module's forms and gives null when it is not
    // there, which is why the tests assert on the result before using it. The pointer is not owned
    // by the caller.
    frmNavigate* Loaded() {
        forms::FormsCollection& loaded = window.module().Forms();
        for (std::int16_t i = 0; i < loaded.Count(); ++i)
            if (loaded.Item(i).Name() == "frmNavigate") return dynamic_cast<frmNavigate*>(&loaded.Item(i));
        return nullptr;
    }
    // Edit > Navigate with the frame selected alone.
    frmNavigate* Open(const std::string& frame = "Main") {
        // Clearing first leaves the frame as the sole selection. The result is whatever navigation
        // window is loaded after the menu click, so with a window already open a non-null pointer
        // does not prove that this click opened or retargeted it; the caption shows that.
        window.Template()->SelectionClear();
        window.Template()->Select(Graphic(frame).get(), smAdd);
        window.mnuEditNavigate->click();
        return Loaded();
    }
    // A click on the button of that command, as the bar raises it (a toggle goes down or up
    // first).
    void Click(frmNavigate& nav, const std::string& command, bool down = true) {
        // The command is searched on the first bar. The entry found becomes the bar's current
        // button, and the type, the flags and the click that follow all apply to it. The argument
        // "down" matters for toggles alone. A command without a button is reported as a failure
        // and the test goes on.
        panelkit::ObToolbar& bar = nav.bar()(0);
        const auto& entries = bar.buttons()->entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i]->Command() != command) continue;
            // The entries count from 0 and the bar's button index from 1, so ZOOMIN, the first
            // entry, is button 1.
            bar.buttonIndex(static_cast<std::int16_t>(i + 1));
            if (bar.ButtonType() == 10) bar.PushButtonFlags(down ? 0x80 : 0);
            bar.Click.raise(0);
            return;
        }
        ADD_FAILURE() << "no button " << command;
    }
    // The text as the library holds it for this window, including the picture suffix that
    // Pictured() builds.
    std::string Panel(frmNavigate& nav, const std::string& name) {
        return barkit::globalLibrary().GetStatusMsg(&nav, name);
    }
    // Read from the library by function name, in any case: the tests ask for both "ShowOrigin" and
    // "SHOWORIGIN".
    bool Down(frmNavigate& nav, const std::string& function) {
        return barkit::globalLibrary().ObGetFunctionState(&nav, function);
    }
    // The answer comes back through the last argument, which starts as false, so a name the
    // library leaves unanswered reads as disabled.
    bool Enabled(frmNavigate& nav, const std::string& function) {
        bool enabled = false;
        barkit::globalLibrary().ObGetFunctionEnabled(&nav, function, enabled);
        return enabled;
    }
    std::string Tip(frmNavigate& nav, const std::string& command) {
        const panelkit::ButtonPtr b = nav.bar()(0).buttons()->item(com::Variant::from_utf8(command));
        return b ? b->ToolTipText() : "<none>";
    }
    // The denominator of the scale: 1250 stands for 1:1250.
    std::int32_t Scale(IPlotGraphic* frame) {
        std::int32_t scale = 0;
        frame->get_ViewScale(&scale);
        return scale;
    }
    double Rotation(IPlotGraphic* frame) {
        double rotation = 0;
        frame->get_ViewRotation(&rotation);
        return rotation;
    }
    // East first, then north, in map units. Both are frmNavigate::kNoValue while the frame has no
    // centre.
    std::pair<double, double> Centre(IPlotGraphic* frame) {
        double x = 0, y = 0;
        frame->get_ViewCentreX(&x);
        frame->get_ViewCentreY(&y);
        return {x, y};
    }
    std::int32_t Tool() {
        std::int32_t tool = -1;
        window.View()->get_CurrentTool(&tool);
        return tool;
    }
    // The number of message boxes shown since Start ended.
    std::size_t NewBoxes() { return platform::testing::scriptedPrompter().boxes().size() - boxesBefore; }

    plot::frmMainView window{forms::ThisModule()};
    std::size_t boxesBefore = 0;
    fs::path folderBefore;
};

// A new window begins in origin mode. The sample frame has a scale and a rotation but no centre,
// so no origin can be worked out and both position panels show dashes. LOCKGRID is off because it
// belongs to the grid origin mode. The rest follows the window through resizing, a second opening,
// a refused opening and unloading.
TEST_F(Navigator, OpensForTheFrameWithItsBarPanelsAndOriginMode) {
    frmNavigate* nav = Open();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(NewBoxes(), 0u) << "the bar set builds without a message";
    EXPECT_TRUE(window.NavigationOpen);
    EXPECT_FALSE(window.SharedGraphic) << "the opener empties the shared reference";
    EXPECT_EQ(nav->owner(), &window);
    EXPECT_EQ(nav->Caption(), "Setup: Main");
    EXPECT_EQ(nav->bar()(0).buttonCount(), static_cast<std::int16_t>(std::size(kTestFunctions)));
    EXPECT_EQ(Panel(*nav, "MapScale"), "1:1250");
    EXPECT_EQ(Panel(*nav, "MapRotation"), "0 degs");
    EXPECT_EQ(Panel(*nav, "MapPos"), Pictured("------ ------ ", "4.6")) << "no centre yet: no origin";
    EXPECT_EQ(Panel(*nav, "MapCurXY"), Pictured("------ ------ E/N", "3.1"));
    EXPECT_TRUE(Down(*nav, "ShowOrigin"));
    EXPECT_FALSE(Down(*nav, "SHOWCENTRE"));
    EXPECT_FALSE(Enabled(*nav, "LOCKGRID"));
    EXPECT_TRUE(Enabled(*nav, "VFPANTOANDDISPLAYSINGLEAREA")) << "bound to the document";
    EXPECT_FALSE(Enabled(*nav, "VFCLEARMASK")) << "no mask";
    EXPECT_EQ(Tip(*nav, "MapPos"), "View Origin");
    EXPECT_EQ(Tip(*nav, "VFPICKUPPOS"), "Pickup View Origin (Switchable)");
    // Resized, it is exactly as high as its bar, which fills the client area's width.
    forms::doEvents();
    // The height asked for, 3000, does not last: the window takes the height its bar needs at the
    // new width, while the width of 8000 is kept.
    nav->Move(nav->Left(), nav->Top(), 8000, 3000);
    panelkit::ObToolbar& bar = nav->bar()(0);
    EXPECT_EQ(bar.Top(), 0);
    EXPECT_EQ(bar.Width(), nav->ScaleWidth());
    EXPECT_EQ(bar.Height(), bar.layout().IdealDepth);
    EXPECT_NEAR(nav->ScaleHeight(), bar.Height(), 15);
    EXPECT_EQ(nav->Width(), 8000);

    // A second opening retargets the one window.
    EXPECT_EQ(Open("Overview"), nav);
    EXPECT_EQ(nav->Caption(), "Setup: Overview");
    EXPECT_EQ(Panel(*nav, "MapScale"), "1:20000");
    // A graphic that is no view frame opens nothing.
    window.Template()->SelectionClear();
    // "Title" is a graphic but not a view frame, so the click must leave the open window on
    // "Overview", the target from before.
    window.Template()->Select(Graphic("Title").get(), smAdd);
    window.mnuEditNavigate->click();
    EXPECT_EQ(nav->Caption(), "Setup: Overview");

    // Another tool is installed first, so that toolSelect after the unloading is a visible change
    // and not the state the view was in anyway.
    window.InstallTool(toolVFDragScroll);
    nav->Unload();
    EXPECT_FALSE(window.NavigationOpen);
    EXPECT_EQ(Tool(), toolSelect) << "the main window's tool is reset";
    EXPECT_FALSE(nav->Target);
}

// The zoom commands keep the scale between 50 and 5000000, a wider range than the scale dialog's,
// which ends at 1000000. Going in halves the number and going out doubles it, and the result is
// then brought into the range.
TEST_F(Navigator, ZoomsHalvingAndDoublingWithinTheLimits) {
    frmNavigate* nav = Open();
    ASSERT_NE(nav, nullptr);
    const com::Ptr<IPlotGraphic> frame = Graphic("Main");
    // From 1250: 625, then 312.5 written as 312, 156, 78, then 39 raised to 50. The second 50
    // shows that a click at the limit stays there.
    for (std::int32_t expected : {625, 312, 156, 78, 50, 50}) {
        Click(*nav, "ZOOMIN");
        EXPECT_EQ(Scale(frame.get()), expected);
    }
    EXPECT_EQ(Panel(*nav, "MapScale"), "1:50");
    // An exact half goes to the even neighbour: 101 gives 50.5 and so 50, 103 gives 51.5 and so
    // 52, 105 gives 52.5 and so 52. 3000000 doubled is 6000000 and is cut to 5000000, and 75
    // halved falls below 50.
    struct Case {
        std::int32_t from;
        const char* command;
        std::int32_t to;
    } cases[] = {{3000000, "ZOOMOUT", 5000000}, {5000000, "ZOOMOUT", 5000000}, {1250, "ZOOMOUT", 2500},
                 {75, "ZOOMIN", 50}, {101, "ZOOMIN", 50}, {103, "ZOOMIN", 52}, {105, "ZOOMIN", 52}};
    for (const Case& c : cases) {
        frame->put_ViewScale(c.from);
        Click(*nav, c.command);
        EXPECT_EQ(Scale(frame.get()), c.to) << c.command << " from " << c.from;
    }
    // This command has no button on the test's bar. Its result does not depend on the 52 the last
    // case left behind.
    nav->RunNavigationCommand("debugzoom", 0);
    EXPECT_EQ(Scale(frame.get()), 2000) << "1000, 500, then 2000";
    frame->put_ViewScale(105);
    Click(*nav, "ZOOMIN");
    // The scroll step follows the scale: two pixels of the main view on the map.
    double at0 = 0, at2 = 0;
    window.View()->get_ToPaperX(0.0, &at0);
    window.View()->get_ToPaperX(2.0, &at2);
    // Subtracting the two positions removes the paper's offset and leaves the width of two pixels
    // on paper; 52 is the scale the click made of 105.
    EXPECT_NEAR(nav->ScrollStep, (at2 - at0) * 52, 1e-9);
}

// Whole turns are added or taken off until the angle lies between 0 and 360, both ends included:
// 358 + 5 is 363 and becomes 3, 2 - 5 is -3 and becomes 357. A result of 720 therefore stops at
// 360 and one of -720 at 0, and 355 + 5 stays 360. The ROTATIONZERO and ROTATIONNINETY commands
// set the angle outright, whatever it was: 45 becomes 90, not 135.
TEST_F(Navigator, RotatesBy5DegreesInto0To360) {
    frmNavigate* nav = Open();
    ASSERT_NE(nav, nullptr);
    const com::Ptr<IPlotGraphic> frame = Graphic("Main");
    struct Case {
        double from;
        const char* command;
        double to;
        const char* panel;
    } cases[] = {{358, "ROTATELEFT", 3, "3 degs"},        {2, "ROTATERIGHT", 357, "357 degs"},
                 {715, "ROTATELEFT", 360, "360 degs"},     {-725, "ROTATELEFT", 0, "0 degs"},
                 {1e300, "ROTATIONZERO", 0, "0 degs"},
                 {45, "ROTATIONNINETY", 90, "90 degs"},    {355, "ROTATELEFT", 360, "360 degs"},
                 {87.5, "ROTATELEFT", 92.5, "92.5 degs"}, {0, "ROTATERIGHT", 355, "355 degs"}};
    const vbt::PinnedLocale point(vbt::dotLocale());
    for (const Case& c : cases) {
        frame->put_ViewRotation(c.from);
        // Run directly and not by a click, because ROTATIONZERO has no button on the test's bar.
        nav->RunNavigationCommand(c.command, 0);
        EXPECT_DOUBLE_EQ(Rotation(frame.get()), c.to) << c.command << " from " << c.from;
        EXPECT_EQ(Panel(*nav, "MapRotation"), c.panel);
    }
    // A rotation too large for steps of 360 is brought into range at once.
    frame->put_ViewRotation(1e300);
    // At this size subtracting 360 leaves a double unchanged, so repeated steps would never end.
    // The remaining angle has no meaning of its own, so only the range is checked.
    Click(*nav, "ROTATELEFT");
    EXPECT_GE(Rotation(frame.get()), 0);
    EXPECT_LE(Rotation(frame.get()), 360);
}

// Scrolling moves the frame's centre by one ScrollStep: up adds to the north value, right adds to
// the east value. Without a centre there is nothing to move, and the command just leaves the
// dashes in the panel.
TEST_F(Navigator, ScrollsOneStepAndWithoutACentreOnlyShowsThePosition) {
    frmNavigate* nav = Open();
    ASSERT_NE(nav, nullptr);
    const vbt::PinnedLocale point(vbt::dotLocale());
    const com::Ptr<IPlotGraphic> frame = Graphic("Main");
    Click(*nav, "SHOWCENTRE");
    Click(*nav, "SCROLLUP");
    EXPECT_EQ(Centre(frame.get()).second, frmNavigate::kNoValue) << "no centre: nothing moves";
    EXPECT_EQ(Panel(*nav, "MapPos"), Pictured("------ ------ ", "4.5"));
    ASSERT_GT(nav->ScrollStep, 0);
    const double step = nav->ScrollStep;
    // dx and dy are multiples of the step, not distances.
    struct Case {
        const char* command;
        double dx, dy;
    } cases[] = {{"SCROLLUP", 0, 1}, {"SCROLLDOWN", 0, -1}, {"SCROLLLEFT", -1, 0}, {"SCROLLRIGHT", 1, 0}};
    for (const Case& c : cases) {
        // The centre is set anew for each case, so the moves do not add up. After the loop the
        // frame stands where SCROLLRIGHT, the last case, put it: one step east with the north
        // value unchanged, which is what the panel is then compared with.
        frame->SetViewCentre(1000000, 2000000);
        Click(*nav, c.command);
        EXPECT_NEAR(Centre(frame.get()).first, 1000000 + c.dx * step, 1e-6) << c.command;
        EXPECT_NEAR(Centre(frame.get()).second, 2000000 + c.dy * step, 1e-6) << c.command;
    }
    // The panel shows the centre it moved to, in metres.
    EXPECT_EQ(Panel(*nav, "MapPos"), Pictured(plot::frmCoords::MetresText(1000000 + step) + "E 2000.00N ", "4.5"));
    // From the server: the centre goes back to the engine's (none here).
    nav->RunNavigationCommand("FromServer", 0);
    EXPECT_EQ(Centre(frame.get()), std::make_pair(frmNavigate::kNoValue, frmNavigate::kNoValue));
    EXPECT_EQ(Panel(*nav, "MapPos"), Pictured("------ ------ ", "4.5"));
}

// The three mode buttons exclude one another, and the mode decides the panel's value and picture,
// the two tips and whether LOCKGRID can be used. All three values are set beforehand, so each mode
// has a real position to show.
TEST_F(Navigator, ModesSwitchTheirButtonsTipsAndPanelAndLockGridFreesTheGrid) {
    frmNavigate* nav = Open();
    ASSERT_NE(nav, nullptr);
    const vbt::PinnedLocale point(vbt::dotLocale());
    const com::Ptr<IPlotGraphic> frame = Graphic("Main");
    frame->SetViewCentre(2512345.6, 1234500);
    frame->SetViewGridOrigin(500, -500);
    double width = 0, height = 0;
    frame->get_Width(&width);
    frame->get_Height(&height);
    // The expected origin is worked out from the centre: half the frame's width and height on
    // paper, times the scale of 1250, is taken off the centre's two values. The grid origin of 500
    // and -500 map units reads ".50E -.50N".
    struct Case {
        const char* command;
        const char* down;
        bool lockGrid;
        std::string panel;
        const char* tip;
        const char* pickupTip;
    } cases[] = {
        {"SHOWCENTRE", "SHOWCENTRE", false, Pictured("2512.35E 1234.50N ", "4.5"), "View Centre",
         "Pickup View Centre (Switchable)"},
        {"SHOWGRIDORIGIN", "SHOWGRIDORIGIN", true, Pictured(".50E -.50N ", "4.7"), "Grid Origin",
         "Pickup Grid Origin (Switchable)"},
        {"SHOWORIGIN", "SHOWORIGIN", false,
         Pictured(plot::frmCoords::MetresText(2512345.6 - width * 1250 / 2) + "E " +
                      plot::frmCoords::MetresText(1234500 - height * 1250 / 2) + "N ",
                  "4.6"),
         "View Origin", "Pickup View Origin (Switchable)"},
    };
    for (const Case& c : cases) {
        Click(*nav, "VFPICKUPPOS");  // down: a mode switch lets it go
        Click(*nav, c.command);
        for (const char* mode : {"SHOWCENTRE", "SHOWORIGIN", "SHOWGRIDORIGIN"})
            EXPECT_EQ(Down(*nav, mode), std::string(mode) == c.down) << c.command << " " << mode;
        EXPECT_FALSE(Down(*nav, "VFPICKUPPOS")) << c.command;
        EXPECT_EQ(Enabled(*nav, "LockGrid"), c.lockGrid) << c.command;
        EXPECT_EQ(Panel(*nav, "MapPos"), c.panel) << c.command;
        EXPECT_EQ(Tip(*nav, "MapPos"), c.tip);
        EXPECT_EQ(Tip(*nav, "VFPICKUPPOS"), c.pickupTip);
    }
    // The last case left the window in origin mode, where LOCKGRID is disabled, so the grid mode
    // is chosen again first. Locking then removes the frame's own grid origin, which the panel
    // shows as a text in place of numbers.
    Click(*nav, "SHOWGRIDORIGIN");
    Click(*nav, "LOCKGRID");
    double gx = 0;
    frame->get_ViewGridOriginX(&gx);
    EXPECT_EQ(gx, frmNavigate::kNoValue);
    EXPECT_EQ(Panel(*nav, "MapPos"), Pictured("<Locked To View> ", "4.7"));
}

// The setting is a comma-separated list. Entries that are no numbers are dropped and blanks around
// numbers are ignored, while "Other..." ends every list. A setting that is missing gives the three
// default scales, but one that is present and empty gives none.
TEST_F(Navigator, TheScaleMenuTakesTheNumbersOfMapScales) {
    const vbt::PinnedLocale point(vbt::dotLocale());
    // The row without a setting has to come first, because the later rows write the setting and it
    // stays written. The last row's list is the one the pop-up below works with.
    struct Case {
        const char* setting;  // nullptr: none
        std::vector<std::string> entries;
    } cases[] = {{nullptr, {"1250", "2500", "10000", "Other..."}},
                 {"", {"Other..."}},
                 {"x,,y", {"Other..."}},
                 {"500, abc ,2500", {"500", "2500", "Other..."}}};
    for (const Case& c : cases) {
        if (c.setting)
            WritePrivateProfileString("Navigation", "MapScales", c.setting, window.SettingsFile.c_str());
        frmNavigate* nav = Open();
        ASSERT_NE(nav, nullptr);
        std::vector<std::string> shown;
        for (forms::Menu* item : nav->mnuMapScales().items()) {
            EXPECT_TRUE(item->Visible() && item->Enabled()) << item->Caption();
            shown.push_back(item->Caption());
        }
        EXPECT_EQ(shown, c.entries) << (c.setting ? c.setting : "none");
        // Without this, the next Open would just retarget the loaded window instead of loading one
        // that reads the new setting.
        nav->Unload();
    }
    // "500, abc ,2500": choosing 2500 from the pop-up sets it.
    frmNavigate* nav = Open();
    ASSERT_NE(nav, nullptr);
    std::string offered;
    // Plays the user at the pop-up menu: it notes which menu was offered and picks the second
    // entry, here 2500. Returning null would mean that nothing was chosen.
    forms::setPopupHandler([&](forms::Menu& menu) -> forms::Menu* {
        offered = menu.Name();
        return menu.items().size() > 1 ? menu.items()[1] : nullptr;
    });
    Click(*nav, "MapScale");
    EXPECT_EQ(offered, "mnuMapScales");
    EXPECT_EQ(Scale(Graphic("Main").get()), 2500);
    EXPECT_EQ(Panel(*nav, "MapScale"), "1:2500");
}

// "Other..." shows the scale dialog over the window with the frame's scale; OK writes the
// number the dialog accepted, read as the dialog read it, without the commands' clamp.
TEST_F(Navigator, OtherAsksForTheScaleAndWritesWhatTheDialogAccepted) {
    frmNavigate* nav = Open();
    ASSERT_NE(nav, nullptr);
    const com::Ptr<IPlotGraphic> frame = Graphic("Main");
    // The separators follow the locale: "1,000" is 1000 where the point is decimal, and "2.500" is
    // 2500 where the comma is. Fractions are rounded, 1250,6 up to 1251 and the exact half 2500.5
    // to the even 2500. The last row closes the dialog without OK, so its expected scale is the
    // 1000000 left by the row before it; the order matters.
    struct Case {
        bool comma;
        const char* typed;
        bool ok;
        std::int32_t scale;
    } cases[] = {{false, "3000", true, 3000},     {false, "2500.5", true, 2500}, {false, "1,000", true, 1000},
                 {true, "2.500", true, 2500},      {true, "1250,6", true, 1251},  {false, "1000000", true, 1000000},
                 {false, "3000", false, 1000000}};
    for (const Case& c : cases) {
        const vbt::PinnedLocale pinned(c.comma ? vbt::commaLocale() : vbt::dotLocale());
        std::string seen;
        // The hook is called when the dialog is shown modally and plays the user. An ASSERT inside
        // it ends the hook, not the test around it.
        forms::setModalShowHook([&](forms::Form& form) {
            auto* dialog = dynamic_cast<plot::frmScale*>(&form);
            ASSERT_NE(dialog, nullptr);
            seen = dialog->txtScale().Text();
            dialog->txtScale().setText(c.typed);
            if (c.ok) {
                ASSERT_TRUE(dialog->cmdOK().Enabled()) << c.typed;
                dialog->cmdOK().Click.raise(-1);
            } else {
                dialog->Unload();  // its close box
            }
        });
        // The scale is noted before the dialog can change it, since the box must open with the
        // frame's current value.
        const std::int32_t before = Scale(frame.get());
        nav->EnterScale();
        EXPECT_EQ(seen, std::to_string(before));
        EXPECT_EQ(Scale(frame.get()), c.scale) << c.typed << (c.comma ? " comma" : " point");
    }
    forms::setModalShowHook({});
}

// One dialog serves all three modes: the caption names the mode, and OK writes the centre, the
// origin or the grid origin of the frame. The boxes are in metres and the frame in map units, so
// "7" becomes 7000.
TEST_F(Navigator, ThePositionDialogMovesTheModesPositionInTheUsersSeparator) {
    frmNavigate* nav = Open();
    ASSERT_NE(nav, nullptr);
    const com::Ptr<IPlotGraphic> frame = Graphic("Main");
    double width = 0, height = 0;
    frame->get_Width(&width);
    frame->get_Height(&height);
    int shown = 0;
    // Installs the user's next answer. A null east or north leaves that box as the window filled
    // it. The hook runs after this call has returned, so it copies the arguments; the counter
    // alone is shared by reference, and it runs on through the whole test.
    const auto answer = [&](const char* east, const char* north, const char* caption, std::string* seenEast = nullptr) {
        forms::setModalShowHook([=, &shown](forms::Form& form) {
            auto* dialog = dynamic_cast<plot::frmCoords*>(&form);
            ASSERT_NE(dialog, nullptr);
            ++shown;
            EXPECT_EQ(dialog->Caption(), caption);
            if (seenEast) *seenEast = dialog->txtEast().Text();
            if (east) dialog->txtEast().setText(east);
            if (north) dialog->txtNorth().setText(north);
            dialog->cmdOK().Click.raise(-1);
        });
    };
    // No position in origin mode: nothing is shown.
    answer(nullptr, nullptr, "Origin");
    // The frame has no centre yet, so there is no origin to edit and the counter must stay at 0.
    Click(*nav, "MapPos");
    EXPECT_EQ(shown, 0);

    {
        const vbt::PinnedLocale comma(vbt::commaLocale());
        Click(*nav, "SHOWCENTRE");
        // Both values are whole hundredths of a metre, so writing them into the boxes and reading
        // them back loses nothing, and an unedited OK can be compared exactly.
        frame->SetViewCentre(2512350, 1234500);
        std::string east;
        answer(nullptr, nullptr, "Centre", &east);
        Click(*nav, "MapPos");
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(east, "2512,35");
        EXPECT_EQ(Centre(frame.get()), std::make_pair(2512350.0, 1234500.0)) << "an unedited OK moves nothing";
        for (const char* typed : {"2512,35", "2512.35"}) {
            // Moved away again before each text, so the second one cannot pass on the result of
            // the first.
            frame->SetViewCentre(0, 0);
            answer(typed, "1,5", "Centre");
            Click(*nav, "MapPos");
            EXPECT_NEAR(Centre(frame.get()).first, 2512350, 1e-6) << typed;
            EXPECT_NEAR(Centre(frame.get()).second, 1500, 1e-6) << typed;
        }
    }
    const vbt::PinnedLocale point(vbt::dotLocale());
    Click(*nav, "SHOWORIGIN");
    answer("1.25", "3", "Origin");
    Click(*nav, "MapPos");
    // The first 1250 is the typed 1.25 metres in map units, the second is the frame's scale. The
    // frame stores a centre, so the typed corner is moved by half the frame's size on the map.
    EXPECT_NEAR(Centre(frame.get()).first, 1250 + width * 1250 / 2, 1e-6) << "the origin is the lower left corner";
    EXPECT_NEAR(Centre(frame.get()).second, 3000 + height * 1250 / 2, 1e-6);
    Click(*nav, "SHOWGRIDORIGIN");
    frame->SetViewGridOrigin(10, 20);
    answer("7", "8", "Grid Origin");
    Click(*nav, "MapPos");
    double gx = 0, gy = 0;
    frame->get_ViewGridOriginX(&gx);
    frame->get_ViewGridOriginY(&gy);
    EXPECT_EQ(std::make_pair(gx, gy), std::make_pair(7000.0, 8000.0));
    forms::setModalShowHook({});
}

// The pick-up button has no command of its own: the mode decides whether the main window gets
// VFPICKUPCENTRE, VFPICKUPORG or VFPICKUPGRID. The command and flag travel through the mailbox,
// the main window installs the tool, and its answer, a SetToolState word together with the
// mailbox, sets the button.
TEST_F(Navigator, PickUpToolsGoToTheMainWindowAndItsToolStateComesBack) {
    frmNavigate* nav = Open();
    ASSERT_NE(nav, nullptr);
    Click(*nav, "SHOWCENTRE");
    Click(*nav, "VFPICKUPPOS", true);
    EXPECT_EQ(window.CommandText, "VFPICKUPCENTRE");
    EXPECT_EQ(window.CommandFlag, 1);
    EXPECT_EQ(Tool(), toolVFPickupCentre);
    EXPECT_TRUE(Down(*nav, "VFPICKUPPOS")) << "the main window's answer keeps it down";
    window.CommandText = "VFPICKUPCENTRE";
    window.CommandValue = com::Variant(std::int16_t(0));
    window.Signal().setText("");
    // The mailbox is filled before the word is written, because the word makes the window read it
    // at once. A value of 0 releases the button, and the command VFPICKUPCENTRE is mapped back to
    // the one pick-up button.
    nav->Signal().setText("SetToolState");
    EXPECT_FALSE(Down(*nav, "VFPICKUPPOS")) << "released";
    EXPECT_EQ(nav->Signal().Text(), "");
    struct Case {
        const char* mode;
        const char* pickup;
        std::int32_t tool;
    } cases[] = {{"SHOWORIGIN", "VFPICKUPORG", toolVFPickupOrg}, {"SHOWGRIDORIGIN", "VFPICKUPGRID", toolVFPickupGrid}};
    for (const Case& c : cases) {
        Click(*nav, c.mode);
        Click(*nav, "VFPICKUPPOS", true);
        EXPECT_EQ(window.CommandText, c.pickup);
        EXPECT_EQ(Tool(), c.tool);
    }
    Click(*nav, "VFDRAGSCROLL", true);
    EXPECT_EQ(Tool(), toolVFDragScroll);
    EXPECT_TRUE(Down(*nav, "VFDRAGSCROLL"));
    // Any other command's state follows the mailbox.
    window.CommandText = "VFDRAGSCROLL";
    window.CommandValue = com::Variant(std::int16_t(0));
    nav->Signal().setText("SETTOOLSTATE");
    EXPECT_FALSE(Down(*nav, "VFDRAGSCROLL"));
    // A value that is no number changes nothing.
    window.CommandValue = com::Variant::from_utf8("abc");
    Click(*nav, "VFDRAGSCROLL", true);
    // The click above uses the mailbox itself, so the text is written again right before the word
    // that makes the window read it.
    window.CommandValue = com::Variant::from_utf8("abc");
    nav->Signal().setText("SETTOOLSTATE");
    EXPECT_TRUE(Down(*nav, "VFDRAGSCROLL"));
}

// Changing the binding on the frame does not reach the window's buttons; the Refresh word makes it
// look at the frame again. The single-area command is available for a frame bound to the document
// and not for the main view or a subview.
TEST_F(Navigator, TheFramesBindingAndMaskEnableTheirCommandsOnRefresh) {
    frmNavigate* nav = Open();
    ASSERT_NE(nav, nullptr);
    const com::Ptr<IPlotGraphic> frame = Graphic("Main");
    struct Case {
        ViewBindingConstants binding;
        bool enabled;
    } cases[] = {{pvbMainview, false}, {pvbSubview3, false}, {pvbDocument, true}};
    for (const Case& c : cases) {
        frame->put_ViewBinding(c.binding);
        nav->Signal().setText("Refresh");
        EXPECT_EQ(Enabled(*nav, "VFPANTOANDDISPLAYSINGLEAREA"), c.enabled) << c.binding;
    }
    // The mouse on the paper shown on the map once the frame has a centre.
    const vbt::PinnedLocale point(vbt::dotLocale());
    frame->SetViewCentre(1000000, 2000000);
    // The mouse position is in paper coordinates and must be in place before the RefreshXY word is
    // written.
    window.MouseX = 100;
    window.MouseY = 125;
    nav->Signal().setText("RefreshXY");
    CoordinatePair paper{100, 125}, map{};
    // The expected text uses the frame's own conversion, so this checks that the panel shows the
    // right point in the right form, not the conversion itself.
    frame->PaperToMap(&paper, &map);
    EXPECT_EQ(Panel(*nav, "MapCurXY"),
              Pictured(plot::frmCoords::MetresText(map.x) + "E " + plot::frmCoords::MetresText(map.y) + "N ", "3.1"));
}

// A window without a target takes clicks without changing the frame it had. It empties its Signal
// box after every word, the unknown "nonsense" included, whereas the main window keeps a word it
// does not know.
TEST_F(Navigator, WithoutAFrameClicksAndWordsAreIgnoredUntilSetTarget) {
    frmNavigate* nav = Open();
    ASSERT_NE(nav, nullptr);
    nav->Target.reset();
    const com::Ptr<IPlotGraphic> frame = Graphic("Main");
    Click(*nav, "ZOOMIN");
    EXPECT_EQ(Scale(frame.get()), 1250);
    for (const char* word : {"RefreshXY", "Refresh", "SetToolState", "nonsense"}) {
        nav->Signal().setText(word);
        EXPECT_EQ(nav->Signal().Text(), "") << word;
    }
    // A tag is set so that its being emptied by the new target can be seen.
    nav->setTag("x");
    // The new frame is passed in the main window's shared reference, which has to be filled when
    // the word arrives and is emptied right after it. The window keeps its own reference, as the
    // zoom from 20000 to 10000 on "Overview" shows.
    window.SharedGraphic = Graphic("Overview");
    nav->Signal().setText("settarget");
    window.SharedGraphic.reset();
    EXPECT_EQ(nav->Caption(), "Setup: Overview");
    EXPECT_EQ(nav->Tag(), "");
    Click(*nav, "ZOOMIN");
    EXPECT_EQ(Scale(Graphic("Overview").get()), 10000);
    // A key that reaches the window only beeps.
    const std::int32_t beeps = platform::win::beepCount();
    // Sent straight to the window's widget and handled before the call returns, so the beep can be
    // counted at once.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(nav->widget(), &key);
    EXPECT_EQ(platform::win::beepCount(), beeps + 1);
}

// The two dialogs open differently. The area picker is modal, so the hook must close it or the
// click would not come back. The properties dialog is not modal and stays open, so it is counted
// among the module's forms.
TEST_F(Navigator, OneAreaPopsThePickerAtTheButtonAndPropertiesOpenOnce) {
    // Makes the properties dialog available to the main window; TearDown takes the registration
    // back.
    plot::frmViewProps::Register();
    frmNavigate* nav = Open();
    ASSERT_NE(nav, nullptr);
    std::vector<std::string> modal;
    forms::setModalShowHook([&](forms::Form& form) {
        modal.push_back(form.Name());
        if (auto* picker = dynamic_cast<plot::frmAreaPicker*>(&form)) picker->cmdCancel().Click.raise(-1);
    });
    Click(*nav, "VFPANTOANDDISPLAYSINGLEAREA");
    EXPECT_EQ(modal, std::vector<std::string>{"frmAreaPicker"});
    forms::setModalShowHook({});

    Click(*nav, "SHOWPROPS");
    // A properties dialog carries the name of its frame in its tag, which is how a second one for
    // the same frame would be found.
    const auto dialogs = [&] {
        int n = 0;
        for (std::int16_t i = 0; i < window.module().Forms().Count(); ++i)
            n += window.module().Forms().Item(i).Tag() == "Props:Main";
        return n;
    };
    EXPECT_EQ(dialogs(), 1);
    EXPECT_FALSE(window.SharedGraphic);
    Click(*nav, "SHOWPROPS");
    EXPECT_EQ(dialogs(), 1) << "an open dialog for the frame: nothing";
}

// The shipped bar set: every button is a command the window answers, the four panels are
// there, and it builds with its pictures and no message.
TEST_F(Navigator, TheShippedBarSetHoldsTheWindowsCommandsAndPanels) {
    // SetUp has already started the window with the test's bars, so it is taken down and started
    // again with the shipped ones. The same window object is loaded a second time, and gtest calls
    // TearDown once more at the end.
    TearDown();
    Start(false);
    frmNavigate* nav = Open();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(NewBoxes(), 0u);
    EXPECT_TRUE(fs::exists(platform::testing::testHome() / "PLOTBARS.INI"));
    // Written in upper case because the buttons' commands are compared after UCase; the panels'
    // names below keep the spelling of the bar set.
    const std::set<std::string> answered = {
        "VFPANTOANDDISPLAYSINGLEAREA", "ZOOMIN", "ZOOMOUT", "FROMSERVER", "CENTRE", "VFCLEARMASK", "SHOWALL",
        "SCROLLUP", "SCROLLDOWN", "SCROLLLEFT", "SCROLLRIGHT", "SHOWORIGIN", "SHOWCENTRE", "SHOWGRIDORIGIN",
        "LOCKGRID", "MAPSCALE", "MAPPOS", "VFPICKUPPOS", "VFDRAGSCROLL", "VFZOOMMARQUEE", "VFMASKMARQUEE",
        "SHOWPROPS", "ROTATIONZERO", "ROTATIONNINETY", "ROTATIONONEEIGHTY", "ROTATIONTWOSEVENTY", "ROTATELEFT",
        "ROTATERIGHT", "MAPROTATION", "MAPCURXY"};
    std::set<std::string> panels;
    for (const panelkit::ButtonPtr& b : nav->bar()(0).buttons()->entries()) {
        if (b->Command().empty()) continue;  // separators and gaps
        EXPECT_TRUE(answered.count(platform::vb::UCase(b->Command()))) << b->Command();
        if (b->ControlType() == panelkit::bsPanel) panels.insert(b->Command());
    }
    EXPECT_EQ(panels, (std::set<std::string>{"MapCurXY", "MapPos", "MapRotation", "MapScale"}));
    // Its pictures are in the bar's image list, the panels' too.
    for (const char* key : {"X1.0", "X1.25", "X3.1", "X4.5", "X4.6", "X4.7"})
        EXPECT_TRUE(nav->bar()(0).painter().ImageKeyExists(key)) << key;
}

// The environment variable that tells the picture test it is running inside the virtual display.
constexpr const char* kUnderXvfb = "NAVIGATE_UNDER_XVFB";

// Without the variable the test skips itself, because the picture depends on the display it is
// drawn on. Inside Xvfb it uses the shipped bars and the point locale, so the texts and pictures
// do not depend on the user's settings.
TEST_F(Navigator, TheWindowOverAFrameEqualsTheGolden) {
    if (!std::getenv(kUnderXvfb)) GTEST_SKIP() << "run under Xvfb by TheWindowUnderXvfbEqualsTheGolden";
    TearDown();
    Start(false);
    const vbt::PinnedLocale point(vbt::dotLocale());
    const com::Ptr<IPlotGraphic> frame = Graphic("Main");
    // The centre is set before the window opens, so the panel has a real position to show in the
    // picture.
    frame->SetViewCentre(2512345.6, 1234500);
    frmNavigate* nav = Open();
    ASSERT_NE(nav, nullptr);
    Click(*nav, "SHOWCENTRE");
    // Gives pending layout and paint events about 300 milliseconds, in 30 rounds of 10, to be
    // handled before the window is grabbed.
    for (int n = 0; n < 30; ++n) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabTopLevel(nav->widget()), "plot_navigate"));
}

// A plain TEST, so no main window is built in this process. The inner test is named by a string:
// renaming the fixture or the test means changing it here too.
TEST(NavigatorProgram, TheWindowUnderXvfbEqualsTheGolden) {
    plot_testing::ExpectPassesUnderXvfb(kUnderXvfb, "Navigator.TheWindowOverAFrameEqualsTheGolden", "navigate");
}

}  // namespace navigate_test
