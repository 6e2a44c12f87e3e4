// The view frame's property dialog over the real plot control: opened through the shell for
// a frame of the sheet, its three pages shown, validated and written (the writes read
// through a recorder in front of the frame), the areas of a plot server and the goldens of
// its tabs under Xvfb.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pagecomposer/tests/engine_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/forms/packages.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmMainView.h"
#include "plot/frmViewProps.h"
#include "plot/tests/plot_testing.h"
#include "plot/tests/recording_frame.h"

namespace viewprops_test {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using namespace pagecomposer;
using com::Variant;
using plot::frmViewProps;
using plot_testing::Writes;

// Bars separate the areas, and each area holds a name, an id and a letter. V is listed as Vector
// and R as Raster. TOPOLOGY is a system area: it gets no row in the list, yet its id 9 comes back
// at the end of the written selection.
constexpr const char* kRoadsOrthoTopology = "Roads;3;V|Ortho;5;R|TOPOLOGY;9;V";

// A plot-server link that answers the areas it is given.
class FakeServer final : public com::ObjectBase<FakeServer, IPlotServer> {
public:
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {com::own<FakeServer, IPlotServer>(IID_IPlotServer)};
        return map;
    }
    // Assignment binds tighter than the comma, so the string goes to the out pointer first and
    // S_OK is what the method returns. Each call makes a new string, which by the COM rule belongs
    // to the caller.
    HRESULT GetAvailableServers(BSTR* out) override { return *out = com::bstr_from_utf8(""), com::S_OK; }
    HRESULT get_Server(BSTR* out) override { return *out = com::bstr_from_utf8(""), com::S_OK; }
    HRESULT put_Server(BSTR) override { return com::S_OK; }
    HRESULT IsAvailable(VARIANT_BOOL* out) override {
        return *out = Available ? com::VARIANT_TRUE : com::VARIANT_FALSE, com::S_OK;
    }
    // Areas is read on each call, so a test may change it after the dialog is open and see the new
    // text with the next LoadAreas.
    HRESULT GetAvailableAreas(BSTR* out) override { return *out = com::bstr_from_utf8(Areas), com::S_OK; }
    HRESULT Poll() override { return com::S_OK; }

    bool Available = true;
    std::string Areas = kRoadsOrthoTopology;
};

// The tests count on this sheet holding a frame named Main and a second graphic named Title, which
// the duplicate-name case needs.
std::string Sheet() { return (fs::path(PLOT_TESTDATA) / "spool.lpt").string(); }

class ViewProps : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body but still run TearDown, so TearDown must
    // cope with a main window that never loaded. The sheet has to be open before the frame can be
    // looked up by name.
    void SetUp() override {
        plot_testing::StartGui();
        ASSERT_TRUE(plot_testing::Registered());
        frmViewProps::Register();
        main.Mode = vmDesign;
        main.Title = "Sheetdesigner";
        main.Load();
        ASSERT_TRUE(main.pcView().object());
        main.Show();
        ASSERT_TRUE(main.OpenTemplate(Sheet()));
        const com::BStr name = com::BStr::from_utf8("Main");
        ASSERT_EQ(main.Template()->FindGraphic(name.get(), frame.put()), com::S_OK);
        ASSERT_TRUE(frame);
        // The extent is fixed so that the expected figures can be worked out: at the frame's scale
        // of 1250, 400 on paper is 400 * 1250 / 1000 = 500 on the ground.
        frame->SetExtent(400, 400);
        // The fake link has to be in place before Open, because the dialog fills its area list
        // while it opens.
        main.PlotServer = com::Ptr<IPlotServer>::retain_raw(server.get());
    }
    void TearDown() override {
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        // Going down from the last index keeps the indexes still to be visited valid when an
        // unload shortens the collection. With three forms, i takes the values 2, 1 and 0.
        for (std::int16_t i = loaded.Count(); i-- > 0;)
            if (loaded.Item(i).Name() == "frmViewProps") loaded.Item(i).Unload();
        // The main window goes after its dialog, and only if SetUp got as far as loading it.
        if (main.loaded()) main.Unload();
    }
    // The dialog as the shell opens it, for the frame behind the recorder.
    frmViewProps& Open() {
        // The dialog gets the recorder in place of the frame, so its writes are noted in order and
        // still reach the real frame, where Scale and Selected read them back.
        recorder = com::make_object<plot_testing::RecordingFrame>(frame, writes);
        EXPECT_TRUE(plot::SHELL_MODULE::ShowGraphicProperties(recorder.get()));
        dialog = dynamic_cast<frmViewProps*>(main.PropsDialog);
        EXPECT_TRUE(dialog);
        // Whatever was recorded while opening is dropped, so a test compares only the writes it
        // causes itself.
        writes.clear();
        return *dialog;
    }
    // This asks the real frame and not the recorder, so it shows what arrived there and not merely
    // what was sent.
    std::int32_t Scale() {
        std::int32_t scale = 0;
        frame->get_ViewScale(&scale);
        return scale;
    }
    std::string Selected() {
        com::BStr text;
        frame->get_SelectedAreas(text.receive());
        return text.utf8();
    }
    // Reads the rows back from the hosted list and turns the leading tick character into "[x] " or
    // "[ ] ". A row with neither mark, such as the placeholder <No Server>, is returned unchanged,
    // so a placeholder can be told from an unticked area.
    std::vector<std::string> AreaTexts() {
        std::vector<std::string> texts;
        forms::HostedControl& list = dialog->lstAreas();
        const std::int32_t count = vb::CLng(list.get("ListCount"));
        for (std::int32_t i = 0; i < count; ++i) {
            std::string text = vb::CStr(list.get("List", {Variant(i)}));
            if (!text.empty() && text[0] == frmViewProps::kTicked) text.replace(0, 1, "[x] ");
            else if (!text.empty() && text[0] == frmViewProps::kUnticked) text.replace(0, 1, "[ ] ");
            texts.push_back(text);
        }
        return texts;
    }
    // The row is selected first because the event carries no arguments: the handler can learn
    // which row is meant only from the list itself.
    void DoubleClick(std::int32_t index) {
        dialog->lstAreas().put("ListIndex", Variant(index));
        std::vector<Variant> none;
        dialog->lstAreas().ObjectEvent.raise(-1, "DblClick", none);
    }
    // The key as typed into the box: what the filter leaves of it.
    static std::int16_t Typed(forms::Event<std::int16_t&>& keyPress, char key) {
        // The handler gets the code by reference and refuses a key by setting it to 0. Raising the
        // event does not put the character into the box, so a caller that types several keys must
        // set the text itself.
        std::int16_t ascii = static_cast<std::int16_t>(key);
        keyPress.raise(-1, ascii);
        return ascii;
    }
    // Apply with one box changed, expecting the message (none: it passes).
    bool ApplyWith(forms::TextBox& box, const std::string& text, const std::function<bool()>& apply,
                   const std::string& message) {
        // The expected message is queued before the apply runs, because the message box is raised
        // and answered inside that call. With an empty message nothing is queued.
        box.setText(text);
        if (!message.empty()) platform::testing::scriptedPrompter().expect(1, message);
        return apply();
    }

    plot::frmMainView main{forms::ThisModule()};
    com::Ptr<IPlotGraphic> frame;
    com::Ptr<FakeServer> server = com::make_object<FakeServer>();
    com::Ptr<plot_testing::RecordingFrame> recorder;
    // The recorder appends here. TearDown unloads the forms before the fixture's members are
    // destroyed, so the list is still there while the dialog closes.
    Writes writes;
    // Not owned, and valid only while the dialog is open: tests that close it set this back to
    // null. TearDown finds a dialog left open by its form name and not through this pointer.
    frmViewProps* dialog = nullptr;
};

// ---- the shell ----

TEST_F(ViewProps, OpensModelessOwnedByTheMainWindowTaggedWithTheFramesName) {
    frmViewProps& d = Open();
    EXPECT_EQ(d.Caption(), "View Properties");
    EXPECT_EQ(d.Tag(), "Props:Main");
    EXPECT_EQ(d.owner(), &main);
    EXPECT_TRUE(d.Visible());
    EXPECT_FALSE(main.SharedGraphic) << "the opener empties the shared reference";
    EXPECT_TRUE(d.Frame());
    // The tick icons: blank, an empty box, a crossed box; magenta is transparent.
    EXPECT_EQ(d.picIcons().Picture().width(), 48);
    EXPECT_EQ(d.picIcons().Picture().height(), 15);
    // The mask drops the top byte, so only the colour is compared. The pixel lies in the first of
    // the three icons, each 48 / 3 = 16 wide, and that one is blank, so the background shows.
    EXPECT_EQ(d.picIcons().Picture().pixel(0, 0) & 0xFFFFFF, 0xFF00FFu);
    // A second open for the same frame shows the same dialog.
    EXPECT_TRUE(plot::SHELL_MODULE::ShowGraphicProperties(recorder.get()));
    // Comparing addresses proves that the second open reused the form, where equal captions or
    // tags would not.
    EXPECT_EQ(main.PropsDialog, &d);
    // Closing writes nothing and drops the frame.
    d.txtName().setText("Changed");
    // A name was typed just before, so an empty list of writes shows that Cancel discards a
    // pending edit and does not merely find nothing to save.
    d.cmdCancel().Click.raise(-1);
    EXPECT_FALSE(d.loaded());
    EXPECT_TRUE(writes.empty());
    dialog = nullptr;
}

TEST_F(ViewProps, EachTabShowsItsPageAtTheStripsClientOriginAndSizesTheDialogToIt) {
    frmViewProps& d = Open();
    forms::TabStrip& tabs = d.Tabs();
    EXPECT_EQ(tabs.Tabs().Count(), 3);
    // A single ampersand in a caption marks the access key, so the doubled one is how the tab
    // comes to show one ampersand.
    const char* captions[] = {"Size && Scale", "Grid", "Rendering"};
    const char* keys[] = {"SCL", "GRD", "RND"};
    double heights[3] = {};
    // The pages are indexed from 0 and the tabs from 1, hence the i + 1 when the tab is fetched.
    for (std::int16_t i = 0; i < 3; ++i) {
        forms::PackageItem& tab = tabs.Tabs().Item(std::int16_t(i + 1));
        EXPECT_EQ(tab.Text(), captions[i]);
        EXPECT_EQ(tab.Key(), keys[i]);
        tabs.setSelectedItem(tab);
        // All three pages are checked for each tab, so a page left visible under the chosen one is
        // caught too.
        for (std::int16_t p = 0; p < 3; ++p) EXPECT_EQ(d.picPage()(p).Visible(), p == i) << i << " " << p;
        forms::PictureBox& page = d.picPage()(i);
        EXPECT_EQ(tabs.Left(), 0);
        EXPECT_EQ(tabs.Top(), 0);
        EXPECT_DOUBLE_EQ(tabs.ClientWidth(), page.Width());
        EXPECT_DOUBLE_EQ(tabs.ClientHeight(), page.Height());
        EXPECT_DOUBLE_EQ(page.Left(), tabs.ClientLeft());
        EXPECT_DOUBLE_EQ(page.Top(), tabs.ClientTop());
        // The form's client area holds the strip, to the pixel.
        EXPECT_NEAR(d.ScaleWidth(), tabs.Width(), 15);
        EXPECT_NEAR(d.ScaleHeight(), tabs.Height(), 15);
        heights[i] = d.Height();
    }
    // The expected heights rise from page to page, so a dialog that kept one size for all tabs
    // would fail here.
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_LT(heights[1], heights[2]);
}

// The key goes to a box on the Grid page while that page shows. Enter still applies the size page
// alone, which is why the changed name is written and the changed interval is not.
TEST_F(ViewProps, EnterAppliesTheSizePageAndEscapeClosesWhicheverPageShows) {
    frmViewProps& d = Open();
    d.Tabs().setSelectedItem(d.Tabs().Tabs().Item(std::int16_t(2)));
    d.txtName().setText("Harbour");
    d.txtInterval().setText("250");
    d.txtInterval().SetFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the event may live on the stack and the
    // writes can be checked on the next line.
    QCoreApplication::sendEvent(d.txtInterval().widget(), &enter);
    EXPECT_EQ(writes, (Writes{"put_Name 'Harbour'", "SetExtent 400 400", "put_ViewBinding 0", "put_ViewScale 1250",
                              "put_ViewRotation 0"}))
        << "the Grid page's interval is not written";
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(d.txtInterval().widget(), &escape);
    EXPECT_FALSE(d.loaded());
    dialog = nullptr;
}

// ---- Size & Scale ----

TEST_F(ViewProps, SizePageShowsTheFramesValuesAndKeepsItsExtentsInStep) {
    // Set on the frame before Open, since the page is filled from the frame when the dialog opens.
    frame->put_ViewRotation(12.5);
    frmViewProps& d = Open();
    EXPECT_EQ(d.txtName().Text(), "Main");
    EXPECT_EQ(d.cmbBinding().Text(), "Document");
    // The last index is 11 and holds the tenth sub-view. Code should go by the item data, which
    // carries the binding constant, and not by the position in the list.
    EXPECT_EQ(d.cmbBinding().ListCount(), 12);
    EXPECT_EQ(d.cmbBinding().List(11), "Sub-view 10");
    EXPECT_EQ(d.cmbBinding().ItemData(11), pvbSubview10);
    EXPECT_TRUE(d.cmbPlotScale().Enabled());
    EXPECT_EQ(d.cmbPlotScale().Text(), "1250");
    EXPECT_EQ(d.lblAtScale().Caption(), "Extent @ 1:1250:");
    EXPECT_EQ(d.txtPaperWidth().Text(), "400");
    EXPECT_EQ(d.txtMapWidth().Text(), "500");
    EXPECT_EQ(d.txtRotation().Text(), "12.5");
    struct Step {
        std::function<void()> edit;
        const char *heading, *mapWidth, *mapHeight, *paperWidth, *paperHeight;
    };
    // Each step starts from what the one before it left, so the order matters. Scale 2500 turns
    // 400 into 400 * 2500 / 1000 = 1000, and paper width 300 then gives 750. Without a scale
    // neither side can be derived from the other: a ground width of 9 blanks the paper boxes. In
    // the last step a ground width of 250 at 1250 gives 250 * 1000 / 1250 = 200 on paper, and the
    // untouched height of 500 gives 400.
    const Step steps[] = {
        {[&] { d.cmbPlotScale().setListIndex(1); }, "Extent @ 1:2500:", "1000", "1000", "400", "400"},
        {[&] { d.txtPaperWidth().setText("300"); }, "Extent @ 1:2500:", "750", "1000", "300", "400"},
        {[&] { d.cmbPlotScale().setText(""); }, "Extent @ 1:0:", "", "", "300", "400"},
        {[&] { d.txtPaperHeight().setText("200"); }, "Extent @ 1:0:", "", "", "300", "200"},
        {[&] { d.txtMapWidth().setText("9"); }, "Extent @ 1:0:", "9", "", "", ""},
        // A new scale recomputes the ground from the frame, not from the paper boxes.
        {[&] { d.cmbPlotScale().setText("1250"); }, "Extent @ 1:1250:", "500", "500", "", ""},
        {[&] { d.txtMapWidth().setText("250"); }, "Extent @ 1:1250:", "250", "500", "200", "400"},
    };
    // The steps have no names, so their number goes into the failure message to tell which one
    // broke.
    int n = 0;
    for (const Step& s : steps) {
        s.edit();
        EXPECT_EQ(d.lblAtScale().Caption(), s.heading) << n;
        EXPECT_EQ(d.txtMapWidth().Text(), s.mapWidth) << n;
        EXPECT_EQ(d.txtMapHeight().Text(), s.mapHeight) << n;
        EXPECT_EQ(d.txtPaperWidth().Text(), s.paperWidth) << n;
        EXPECT_EQ(d.txtPaperHeight().Text(), s.paperHeight) << n;
        ++n;
    }
    EXPECT_TRUE(writes.empty()) << "the boxes write nothing before Apply";
}

TEST_F(ViewProps, TheScaleBoxTakesDigitsWithoutALeadingZeroUpToTenMillion) {
    frmViewProps& d = Open();
    // Passing the filter is not the same as being in range: 9999999 still takes a 9, although
    // 99999999 exceeds the upper bound and is left for the check on Apply to refuse. Once the box
    // holds 10000000 no further digit is taken, but backspace still is, or the user could not
    // correct the number.
    struct Case {
        const char* text;
        char key;
        bool taken;
    } cases[] = {
        {"125", '0', true},      {"", '5', true},          {"", '0', false},         {" 0 ", '0', false},
        {"12", 'a', false},      {"12", '-', false},       {"12", '.', false},       {"9999999", '9', true},
        {"10000000", '1', false}, {"10000000", '\b', true}, {"", '\b', true},         {"1 2", '3', true},
    };
    for (const Case& c : cases) {
        // The text is set before the key is raised because the filter judges the key by what the
        // box already holds: a 0 is refused in an empty box and taken after 125.
        d.cmbPlotScale().setText(c.text);
        const std::int16_t left = Typed(d.cmbPlotScale().KeyPress, c.key);
        // The key is printed as its code, since a backspace would be unreadable in the failure
        // message.
        EXPECT_EQ(left != 0, c.taken) << "'" << c.text << "' + " << int(c.key);
    }
}

TEST_F(ViewProps, SizePageValidatesInOrderWithItsBoundsAndFocusesTheBox) {
    frmViewProps& d = Open();
    // Both ends of each range are allowed, so 50 and 10000000 pass while 49 and 10000001 do not.
    // Title fails because another graphic has that name. MAIN passes, being the frame's own name
    // in another case.
    struct Case {
        forms::TextBox* box;  // null: the scale box
        const char* text;
        const char* message;
    } cases[] = {
        {&d.txtName(), "   ", "A non-blank name must be supplied"},
        {&d.txtName(), "", "A non-blank name must be supplied"},
        {&d.txtName(), "Title", "A graphic with the given name already exists."},
        {&d.txtName(), "MAIN", ""},
        {&d.txtName(), " Main ", ""},  // written as typed
        {nullptr, "49", "Scale value must be in range 50 to 10000000"},
        {nullptr, "50", ""},
        {nullptr, "10000000", ""},
        {nullptr, "10000001", "Scale value must be in range 50 to 10000000"},
        {&d.txtPaperWidth(), "0.5", "Paper width must be in range 1 to 10000"},
        {&d.txtPaperWidth(), "1", ""},
        {&d.txtPaperWidth(), "10000", ""},
        {&d.txtPaperHeight(), "10000.01", "Paper height must be in range 1 to 10000"},
        {&d.txtPaperHeight(), "150mm", ""},
    };
    // Each round first restores a valid page, so the one changed box is the only possible cause of
    // a message.
    for (const Case& c : cases) {
        d.txtName().setText("Main");
        d.cmbPlotScale().setText("2500");
        d.txtPaperWidth().setText("300");
        d.txtPaperHeight().setText("200");
        writes.clear();
        if (c.box) c.box->setText(c.text);
        else d.cmbPlotScale().setText(c.text);
        if (*c.message) platform::testing::scriptedPrompter().expect(2, c.message);
        EXPECT_EQ(d.ApplySizePage(), !*c.message) << c.text;
        // A refused page must have written nothing at all: the checks come before the first write,
        // so the frame is never left half changed.
        EXPECT_EQ(writes.empty(), bool(*c.message)) << c.text;
    }
    // These are the writes of the last case, so they depend on the order of the table. The height
    // was typed as 150mm and arrives as 150: the number at the front counts and the text after it
    // is ignored.
    EXPECT_EQ(writes.front(), "put_Name 'Main'");
    EXPECT_EQ(writes[1], "SetExtent 300 150");
    // The name goes as typed, blanks and all.
    d.txtName().setText(" Main ");
    writes.clear();
    ASSERT_TRUE(d.ApplySizePage());
    EXPECT_EQ(writes.front(), "put_Name ' Main '");
    // The box is an information box with OK and Cancel under the program's title.
    const auto& boxes = platform::testing::scriptedPrompter().boxes();
    // Fatal on purpose, since calling back() on an empty list is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().buttons, platform::ui::Buttons::OKCancel);
    EXPECT_EQ(boxes.back().icon, platform::ui::Icon::Information);
}

TEST_F(ViewProps, SizePageWritesInOrderAndTheBindingRulesTheScaleBox) {
    frmViewProps& d = Open();
    d.txtName().setText("Harbour");
    d.cmbPlotScale().setText("2500");
    d.txtPaperWidth().setText("300");
    d.txtRotation().setText("-30.5");
    // Selecting the entry also runs the dialog's handler for the binding, which is what disables
    // the scale box.
    ASSERT_TRUE(plot::SHELL_MODULE::SelectByItemData(d.cmbBinding(), pvbMainview));
    EXPECT_FALSE(d.cmbPlotScale().Enabled());
    ASSERT_TRUE(d.ApplySizePage());
    EXPECT_EQ(writes, (Writes{"put_Name 'Harbour'", "SetExtent 300 400", "put_ViewBinding 1", "put_ViewScale 2500",
                              "put_ViewRotation -30.5"}))
        << "the scale is written also while its box is disabled";
    ASSERT_TRUE(plot::SHELL_MODULE::SelectByItemData(d.cmbBinding(), pvbDocument));
    EXPECT_TRUE(d.cmbPlotScale().Enabled());
    // Halves of the scale go to the even neighbour.
    writes.clear();
    // Rounding goes half to even, so 2500.5 becomes 2500 and not 2501, while 2501.5 would become
    // 2502.
    d.cmbPlotScale().setText("2500.5");
    ASSERT_TRUE(d.ApplySizePage());
    EXPECT_EQ(Scale(), 2500);
}

// The signal text is emptied once a round, after the flag is set. The first reading follows the
// size page's apply, the second the other two pages' applies. In the closed round both stay empty,
// so no page signals a window that is not open.
TEST_F(ViewProps, AnApplyTellsAnOpenNavigationWindowToRefresh) {
    forms::Form navigation("frmNavigate", forms::ThisModule());
    navigation.Load();
    frmViewProps& d = Open();
    std::vector<std::string> written;
    for (bool open : {false, true}) {
        main.NavigationOpen = open;
        navigation.Signal().setText("");
        ASSERT_TRUE(d.ApplySizePage());
        written.push_back(navigation.Signal().Text());
        ASSERT_TRUE(d.ApplyGridPage());
        ASSERT_TRUE(d.ApplyRenderingPage());
        written.push_back(navigation.Signal().Text());
    }
    EXPECT_EQ(written, (std::vector<std::string>{"", "", "Refresh", "Refresh"}));
    main.NavigationOpen = false;
    // The form is a local of this test, so it is unloaded here, before it goes out of scope and
    // before TearDown walks the loaded forms.
    navigation.Unload();
}

TEST_F(ViewProps, AFrameOfNoScaleOpensAt1250AndOneOfAnUnofferedBindingKeepsIt) {
    frame->put_ViewScale(-1);
    frame->put_ViewBinding(pvbSelection);
    frmViewProps& d = Open();
    EXPECT_EQ(d.cmbPlotScale().Text(), "1250");
    // No entry carries this binding, so nothing is selected. Apply must then leave the binding
    // out, or merely opening and applying the dialog would change it.
    EXPECT_EQ(d.cmbBinding().ListIndex(), -1);
    ASSERT_TRUE(d.ApplySizePage());
    for (const std::string& w : writes) EXPECT_EQ(w.find("put_ViewBinding"), std::string::npos) << w;
    // Starts as a value other than the expected one, so a read that failed to fill it could not
    // pass for success.
    ViewBindingConstants binding = pvbDocument;
    frame->get_ViewBinding(&binding);
    EXPECT_EQ(binding, pvbSelection);
}

// ---- Grid ----

TEST_F(ViewProps, GridPageShowsTheGridAndValidatesInOrder) {
    com::Ptr<IPlotGrid> grid;
    ASSERT_EQ(frame->GetViewGrid(grid.put()), com::S_OK);
    grid->put_Interval(250);
    grid->put_MajorCount(4);
    grid->put_Units(unKm);
    grid->put_Style(glsDotted);
    grid->put_MajorStyle(glsHeavy);
    grid->put_Colour(0x00FF00);
    // Combining two enumerators with | gives an integer, so the result has to be cast back to the
    // flag type.
    frame->put_ViewGridAnnotationStyle(static_cast<GridAnnotationFlags>(gasLeft | gasBottom));
    // The strings are kept in named variables so that the raw pointers from get() stay valid
    // during the calls below.
    const com::BStr normal = com::BStr::from_utf8("###"), mask = com::BStr::from_utf8("#.#");
    frame->put_ViewGridAnnotationMask(normal.get());
    frame->put_ViewGridAbbreviationMask(mask.get());
    frmViewProps& d = Open();
    EXPECT_EQ(d.txtInterval().Text(), "250");
    EXPECT_EQ(d.txtMajor().Text(), "4");
    EXPECT_EQ(d.cmbUnits().Text(), "Kilometres");
    EXPECT_EQ(d.cmbMinor().Text(), "Dotted");
    EXPECT_EQ(d.cmbMajor().Text(), "Heavy");
    EXPECT_EQ(d.cmbMajor().ListCount(), 4);
    EXPECT_EQ(d.cmbUnits().ListCount(), 5);
    EXPECT_EQ(d.lblColour().BackColor(), 0x00FF00);
    EXPECT_EQ(d.chkLeft().Value(), 1);
    EXPECT_EQ(d.chkBottom().Value(), 1);
    EXPECT_EQ(d.chkTop().Value(), 0);
    EXPECT_EQ(d.chkRight().Value(), 0);
    EXPECT_EQ(d.txtNormal().Text(), "###");
    EXPECT_EQ(d.txtMask().Text(), "#.#");

    d.Tabs().setSelectedItem(d.Tabs().Tabs().Item(std::int16_t(2)));
    const auto apply = [&] { return d.ApplyGridPage(); };
    const char* kInterval = "Interval must be between 0.01 and 10000 units";
    const char* kMajor = "Major line interval must not be less than 0";
    // Counts are rounded half to even, so 2.5 is written as 2 and 3.5 as 4. A count too large for
    // 32 bits is held at the largest value: 5e12 is written as 2147483647. An empty interval
    // counts as out of range.
    struct Case {
        forms::TextBox* box;
        const char* text;
        const char* message;
        const char* majorWritten;  // the MajorCount write when it passes
    } cases[] = {
        {&d.txtInterval(), "0.01", "", "put_MajorCount 4"},
        {&d.txtInterval(), "10000", "", "put_MajorCount 4"},
        {&d.txtInterval(), "0.009", kInterval, ""},
        {&d.txtInterval(), "10000.5", kInterval, ""},
        {&d.txtInterval(), "", kInterval, ""},
        {&d.txtMajor(), "-1", kMajor, ""},
        {&d.txtMajor(), "0", "", "put_MajorCount 0"},
        {&d.txtMajor(), "2.5", "", "put_MajorCount 2"},
        {&d.txtMajor(), "3.5", "", "put_MajorCount 4"},
        {&d.txtMajor(), "1000000", "", "put_MajorCount 1000000"},
        {&d.txtMajor(), "5e12", "", "put_MajorCount 2147483647"},
    };
    for (const Case& c : cases) {
        d.txtInterval().setText("250");
        d.txtMajor().setText("4");
        writes.clear();
        EXPECT_EQ(ApplyWith(*c.box, c.text, apply, c.message), !*c.message) << c.text;
        if (*c.message) {
            EXPECT_TRUE(writes.empty()) << c.text;
            // The whole of the refused text is selected so that typing replaces it. For the empty
            // text the expected length is 0.
            EXPECT_EQ(c.box->SelLength(), static_cast<std::int32_t>(std::string(c.text).size())) << c.text;
        } else {
            // Nine writes come only when both the units and the minor style have a selected entry,
            // as each is left out otherwise. The major count is the third write, at index 2.
            ASSERT_EQ(writes.size(), 9u) << c.text;
            EXPECT_EQ(writes[2], c.majorWritten) << c.text;
        }
    }
    // Interval before major: both bad stops at the interval.
    d.txtInterval().setText("0");
    d.txtMajor().setText("-1");
    // Only the interval's message is queued, although both boxes are wrong: the check must stop at
    // the first bad box and show one message.
    platform::testing::scriptedPrompter().expect(1, kInterval);
    EXPECT_FALSE(d.ApplyGridPage());
}

TEST_F(ViewProps, GridPageWritesInOrderAndLeavesWhatItsListsDoNotOffer) {
    com::Ptr<IPlotGrid> grid;
    ASSERT_EQ(frame->GetViewGrid(grid.put()), com::S_OK);
    // Neither millimetres nor the point style is among the entries of its list, so both lists open
    // without a selection. That removes put_Units and put_Style, and seven of the nine writes
    // remain.
    grid->put_Units(unMm);
    grid->put_Style(glsPoint);
    grid->put_MajorStyle(glsLine);
    frmViewProps& d = Open();
    EXPECT_EQ(d.cmbUnits().ListIndex(), -1);
    EXPECT_EQ(d.cmbMinor().ListIndex(), -1);
    d.txtInterval().setText("0.5");
    d.txtMajor().setText("3");
    d.chkLeft().setValue(1);
    d.chkTop().setValue(1);
    d.chkRight().setValue(0);
    d.chkBottom().setValue(0);
    d.txtNormal().setText("#####");
    d.txtMask().setText("##.?");
    ASSERT_TRUE(d.ApplyGridPage());
    // The colour is taken from the swatch because this test sets none. The sides are added up as
    // bits: left and top together give 5.
    EXPECT_EQ(writes, (Writes{"put_Interval 0.5", "put_MajorCount 3", "put_MajorStyle 1", "put_Colour " +
                                  std::to_string(d.lblColour().BackColor()),
                              "put_ViewGridAnnotationStyle 5", "put_ViewGridAnnotationMask '#####'",
                              "put_ViewGridAbbreviationMask '##.?'"}));
    UnitConstants units = unMetres;
    grid->get_Units(&units);
    EXPECT_EQ(units, unMm) << "an unoffered value stays";
    // Every list offered: the whole order, units first; the sides as their bits.
    struct Sides {
        std::int16_t left, top, right, bottom;
        const char* written;
    } sides[] = {{1, 1, 1, 1, "put_ViewGridAnnotationStyle 15"}, {0, 0, 0, 0, "put_ViewGridAnnotationStyle 0"},
                 {0, 0, 2, 0, "put_ViewGridAnnotationStyle 2"}};
    plot::SHELL_MODULE::SelectByItemData(d.cmbUnits(), unFeet);
    plot::SHELL_MODULE::SelectByItemData(d.cmbMinor(), glsHidden);
    // All four sides give 15 and right alone gives 2, which leaves 8 for bottom. In the last row
    // right has the check value 2 and not 1: any value but 0 counts as ticked and sets the same
    // bit once.
    for (const Sides& s : sides) {
        d.chkLeft().setValue(s.left);
        d.chkTop().setValue(s.top);
        d.chkRight().setValue(s.right);
        d.chkBottom().setValue(s.bottom);
        writes.clear();
        ASSERT_TRUE(d.ApplyGridPage());
        ASSERT_EQ(writes.size(), 9u);
        EXPECT_EQ(writes[0], "put_Units 4");
        EXPECT_EQ(writes[4], "put_Style 0");
        EXPECT_EQ(writes[6], s.written);
    }
}

// Of the keys #?.a1.# the letter, the digit and the second stop are refused, which leaves #?.# in
// the box.
TEST_F(ViewProps, TheAbbreviationMaskTakesHashesQueriesAndOneStop) {
    frmViewProps& d = Open();
    d.txtMask().setText("");
    std::string typed;
    for (char key : std::string("#?.a1.#")) {
        if (Typed(d.txtMask().KeyPress, key) == 0) continue;
        typed += key;
        // The text is put back after each key because the filter looks for an earlier stop in the
        // box. Without this line the second stop would be let through.
        d.txtMask().setText(typed);
    }
    EXPECT_EQ(typed, "#?.#");
    EXPECT_NE(Typed(d.txtMask().KeyPress, '\b'), 0);
    EXPECT_NE(Typed(d.txtNormal().KeyPress, 'a'), 0) << "the normal mask has no filter";
}

TEST_F(ViewProps, TheSwatchTakesTheColourPickedInTheDialogModeAndTheGridOnlyOnApply) {
    if (!plot::SHELL_MODULE::IsDesignerFormRegistered("frmColourPalette"))
        plot::SHELL_MODULE::RegisterDesignerForm("frmColourPalette", [](forms::Module& module) {
            return std::make_unique<forms::Form>("frmColourPalette", module);
        });
    frmViewProps& d = Open();
    d.lblColour().setBackColor(0x123456);
    std::vector<std::int32_t> started;
    std::int32_t pick = 0x0000FF;
    // The hook runs in place of the modal loop and plays the user: it notes the colour the palette
    // started from, sets the pick and hides the form. It captures locals by reference, so the
    // previous hook must be restored before this test ends.
    const auto previous = forms::setModalShowHook([&](forms::Form& shown) {
        EXPECT_EQ(shown.Name(), "frmColourPalette");
        EXPECT_EQ(main.ColourMode, plot::SHELL_MODULE::cmDialog);
        started.push_back(main.ColourValue);
        main.ColourValue = pick;
        shown.Hide();
    });
    d.lblColour().Click.raise(-1);
    EXPECT_EQ(d.lblColour().BackColor(), 0x0000FF);
    // As a signed 32-bit number this is negative, -16777216. The swatch must take it unchanged and
    // not read a negative value as no choice.
    pick = static_cast<std::int32_t>(0xFF000000u);
    d.lblColour().Click.raise(-1);
    forms::setModalShowHook(previous);
    // The second opening starts from the first pick, so the palette is given the swatch's present
    // colour and not the grid's stored one.
    EXPECT_EQ(started, (std::vector<std::int32_t>{0x123456, 0x0000FF}));
    EXPECT_EQ(d.lblColour().BackColor(), static_cast<std::int32_t>(0xFF000000u));
    EXPECT_TRUE(writes.empty());
    d.lblColour().setBackColor(0x0000FF);
    ASSERT_TRUE(d.ApplyGridPage());
    com::Ptr<IPlotGrid> grid;
    ASSERT_EQ(frame->GetViewGrid(grid.put()), com::S_OK);
    std::int32_t colour = 0;
    grid->get_Colour(&colour);
    EXPECT_EQ(colour, 0x0000FF);
}

// ---- Rendering ----

TEST_F(ViewProps, AreasListedWithoutSystemAreasTickedFromTheSelection) {
    frmViewProps& d = Open();
    ASSERT_TRUE(d.lstAreas().object()) << "the form controls' list";
    EXPECT_EQ(AreaTexts(), (std::vector<std::string>{"[x] Roads (Vector)", "[x] Ortho (Raster)"}));
    EXPECT_EQ(vb::CLng(d.lstAreas().get("ItemData", {Variant(1)})), 5);
    EXPECT_TRUE(vb::CBool(d.lstAreas().get("Enabled")));
    ASSERT_TRUE(d.ApplyRenderingPage());
    EXPECT_EQ(Selected(), "") << "every area ticked: the empty selection";
    // Unticking Ortho writes the ticked area and the system area.
    DoubleClick(1);
    EXPECT_EQ(AreaTexts()[1], "[ ] Ortho (Raster)");
    ASSERT_TRUE(d.ApplyRenderingPage());
    // The ticked ids come first and the system area's id follows. It is added although the user
    // cannot see or tick it, because a selection that names areas would otherwise leave it out.
    EXPECT_EQ(Selected(), "3;9");
    // Two double clicks leave an entry as it was; a single click only selects.
    DoubleClick(0);
    DoubleClick(0);
    d.lstAreas().put("ListIndex", Variant(1));
    EXPECT_EQ(AreaTexts(), (std::vector<std::string>{"[x] Roads (Vector)", "[ ] Ortho (Raster)"}));
}

TEST_F(ViewProps, TheAreaButtonsTickAllVectorOrRasterAreas) {
    const com::BStr five = com::BStr::from_utf8("5;77");
    frame->put_SelectedAreas(five.get());
    // A lower-case r counts as Raster, and a letter that is neither, such as x, is listed as
    // Vector. X-D gets no row, so it is treated as a system area whose id 4 is added on writing.
    server->Areas = "Roads;3;V|Ortho;5;r|Rivers;7;x|X-D;4;R";
    frmViewProps& d = Open();
    EXPECT_EQ(AreaTexts(), (std::vector<std::string>{"[ ] Roads (Vector)", "[x] Ortho (Raster)", "[ ] Rivers (Vector)"}));
    // Each button sets every row, ticking its own kind and unticking the other, so the outcome
    // does not depend on the button pressed before. The Vector button has to come last, since the
    // selection checked after the loop rests on it.
    struct Case {
        forms::CommandButton* button;
        std::vector<std::string> texts;
    } cases[] = {
        {&d.cmdAll(), {"[x] Roads (Vector)", "[x] Ortho (Raster)", "[x] Rivers (Vector)"}},
        {&d.cmdRaster(), {"[ ] Roads (Vector)", "[x] Ortho (Raster)", "[ ] Rivers (Vector)"}},
        {&d.cmdVector(), {"[x] Roads (Vector)", "[ ] Ortho (Raster)", "[x] Rivers (Vector)"}},
    };
    for (const Case& c : cases) {
        c.button->Click.raise(-1);
        EXPECT_EQ(AreaTexts(), c.texts) << c.button->Caption();
    }
    // The id no area has is dropped; the system area comes again.
    ASSERT_TRUE(d.ApplyRenderingPage());
    EXPECT_EQ(Selected(), "3;7;4");
}

TEST_F(ViewProps, PlaceholdersDisableTheListAndApplyWritesTheSystemAreasAlone) {
    frmViewProps& d = Open();
    ASSERT_TRUE(plot::SHELL_MODULE::SelectByItemData(d.cmbBinding(), pvbMainview));
    EXPECT_EQ(AreaTexts(), (std::vector<std::string>{"<From View>"}));
    EXPECT_FALSE(vb::CBool(d.lstAreas().get("Enabled")));
    for (forms::CommandButton* b : {&d.cmdAll(), &d.cmdVector(), &d.cmdRaster()}) EXPECT_FALSE(b->Enabled());
    ASSERT_TRUE(d.ApplyRenderingPage());
    // A placeholder row has no id to write, so only the system area is left.
    EXPECT_EQ(Selected(), "9");
    ASSERT_TRUE(plot::SHELL_MODULE::SelectByItemData(d.cmbBinding(), pvbDocument));
    EXPECT_EQ(AreaTexts().size(), 2u);
    EXPECT_TRUE(d.cmdAll().Enabled());
    // No server, or one without areas.
    for (bool available : {false, true}) {
        server->Available = available;
        server->Areas = available ? "" : kRoadsOrthoTopology;
        d.LoadAreas();
        EXPECT_EQ(AreaTexts(), (std::vector<std::string>{"<No Server>"})) << available;
        EXPECT_FALSE(d.cmdVector().Enabled());
        ASSERT_TRUE(d.ApplyRenderingPage());
        EXPECT_EQ(Selected(), available ? "" : "9") << available;
    }
}

TEST_F(ViewProps, RenderingNumbersAreBoundedAndRoundedWithTheirAutomaticBoxes) {
    // A scaling of 0 means automatic: its box is ticked and the number box is disabled and shows
    // 1. The line thickness is stored in hundredths of a millimetre, so 25 shows as 0.25.
    frame->put_ViewVectorSymbolScaling(0);
    frame->put_ViewBitmapSymbolScaling(3);
    frame->put_ViewMinLineThickness(25);
    frmViewProps& d = Open();
    EXPECT_EQ(d.txtMinLine().Text(), "0.25");
    EXPECT_EQ(d.chkAutoVectorSf().Value(), 1);
    EXPECT_FALSE(d.txtVectorSf().Enabled());
    EXPECT_EQ(d.txtVectorSf().Text(), "1");
    EXPECT_EQ(d.chkAutoBitmapSf().Value(), 0);
    EXPECT_TRUE(d.txtBitmapSf().Enabled());
    EXPECT_EQ(d.txtBitmapSf().Text(), "3");

    const auto apply = [&] { return d.ApplyRenderingPage(); };
    const char* kThin = "Minimum line thickness must be between 0 and 2 mm";
    const char* kVector = "Vector symbol scaling must be between 1 and 20";
    const char* kBitmap = "Bitmap symbol scaling must be between 1 and 20";
    // Thickness is multiplied by 100 and rounded half to even: 0.125 gives 12.5 and is written as
    // 12. A vector scaling of 0 is refused when typed, but with the automatic box ticked the text
    // is not checked and 0 is written.
    struct Case {
        forms::TextBox* box;
        const char* text;
        std::int16_t autoVector;
        const char* message;
        std::vector<std::string> written;  // the first three writes when it passes
    } cases[] = {
        {&d.txtMinLine(), "0.125", 1, "", {"put_ViewMinLineThickness 12", "put_ViewVectorSymbolScaling 0",
                                           "put_ViewBitmapSymbolScaling 3"}},
        {&d.txtMinLine(), "2", 1, "", {"put_ViewMinLineThickness 200", "put_ViewVectorSymbolScaling 0",
                                       "put_ViewBitmapSymbolScaling 3"}},
        {&d.txtMinLine(), "0", 1, "", {"put_ViewMinLineThickness 0", "put_ViewVectorSymbolScaling 0",
                                       "put_ViewBitmapSymbolScaling 3"}},
        {&d.txtMinLine(), "2.01", 1, kThin, {}},
        {&d.txtMinLine(), "-0.1", 1, kThin, {}},
        {&d.txtVectorSf(), "0", 0, kVector, {}},
        {&d.txtVectorSf(), "0", 1, "", {"put_ViewMinLineThickness 25", "put_ViewVectorSymbolScaling 0",
                                        "put_ViewBitmapSymbolScaling 3"}},
        {&d.txtVectorSf(), "20", 0, "", {"put_ViewMinLineThickness 25", "put_ViewVectorSymbolScaling 20",
                                         "put_ViewBitmapSymbolScaling 3"}},
        {&d.txtVectorSf(), "21", 0, kVector, {}},
        {&d.txtVectorSf(), "2.5", 0, "", {"put_ViewMinLineThickness 25", "put_ViewVectorSymbolScaling 2",
                                          "put_ViewBitmapSymbolScaling 3"}},
        {&d.txtBitmapSf(), "0.9", 0, kBitmap, {}},
        {&d.txtBitmapSf(), "21", 0, kBitmap, {}},
    };
    for (const Case& c : cases) {
        d.txtMinLine().setText("0.25");
        d.txtVectorSf().setText("1");
        d.txtBitmapSf().setText("3");
        d.chkAutoVectorSf().setValue(c.autoVector);
        EXPECT_EQ(d.txtVectorSf().Enabled(), c.autoVector == 0);
        writes.clear();
        EXPECT_EQ(ApplyWith(*c.box, c.text, apply, c.message), !*c.message) << c.text;
        if (*c.message) {
            EXPECT_TRUE(writes.empty()) << c.text;
        } else {
            ASSERT_EQ(writes.size(), 4u) << c.text;
            EXPECT_EQ(std::vector<std::string>(writes.begin(), writes.begin() + 3), c.written) << c.text;
            // rfind with position 0 tests only whether the text starts this way. The ids are left
            // open here, as the area tests check them.
            EXPECT_EQ(writes[3].rfind("put_SelectedAreas", 0), 0u) << c.text;
        }
    }
}

// The areas of the running engine's document, through the control's own server link.
TEST_F(ViewProps, TheRunningEnginesAreasAreListedWithoutItsSystemAreas) {
    pagecomposer_testing::Engine engine(false);
    ASSERT_TRUE(engine.Ready());
    com::Ptr<IPlotServer> link;
    ASSERT_EQ(main.View()->GetServer(link.put()), com::S_OK);
    // Replaces the fake link from SetUp, and must do so before Open for the dialog to read the
    // engine's areas.
    main.PlotServer = link;
    VARIANT_BOOL available = com::VARIANT_FALSE;
    // The engine may need time to answer, so each try polls the link before asking. The sleeps add
    // up to at most 50 * 100 ms = 5 seconds, after which the test fails and does not hang.
    for (int tries = 0; tries < 50 && !available; ++tries) {
        link->Poll();
        link->IsAvailable(&available);
        if (!available) QThread::msleep(100);
    }
    ASSERT_TRUE(available);
    // The sample's one area, listed and ticked for a frame showing every area.
    frmViewProps& d = Open();
    EXPECT_EQ(AreaTexts(), (std::vector<std::string>{"[x] Default (Vector)"}));
    EXPECT_EQ(vb::CLng(d.lstAreas().get("ItemData", {Variant(0)})), 1);
    ASSERT_TRUE(d.ApplyRenderingPage());
    EXPECT_EQ(Selected(), "");
    // An id the document has no area for ticks nothing.
    const com::BStr other = com::BStr::from_utf8("7");
    frame->put_SelectedAreas(other.get());
    // Reloading ticks the rows afresh from the frame's present selection, so a change made
    // directly on the frame shows without reopening the dialog.
    d.LoadAreas();
    EXPECT_EQ(AreaTexts(), (std::vector<std::string>{"[ ] Default (Vector)"}));
}

// ---- the goldens of the tabs, under Xvfb ----

constexpr const char* kUnderXvfb = "VIEWPROPS_UNDER_XVFB";

TEST_F(ViewProps, EachTabEqualsItsGolden) {
    // An ordinary run skips this test, since the picture depends on the display it is drawn on. It
    // runs only where the variable is set.
    if (!std::getenv(kUnderXvfb)) GTEST_SKIP() << "run under Xvfb by EachTabUnderXvfbEqualsItsGolden";
    com::Ptr<IPlotGrid> grid;
    ASSERT_EQ(frame->GetViewGrid(grid.put()), com::S_OK);
    grid->put_Colour(0x0000C0);
    frmViewProps& d = Open();
    const char* names[] = {"plot-viewprops-size", "plot-viewprops-grid", "plot-viewprops-rendering"};
    for (std::int16_t i = 0; i < 3; ++i) {
        d.Tabs().setSelectedItem(d.Tabs().Tabs().Item(std::int16_t(i + 1)));
        d.Refresh();
        // The area list is a window of its own: let it paint.
        for (int n = 0; n < 20; ++n) {
            // Twenty rounds of 10 ms give the list's own window about 200 ms to handle its paint
            // events before the picture is taken.
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(d.widget()), names[i]));
    }
}

TEST(ViewPropsProgram, EachTabUnderXvfbEqualsItsGolden) {
    // The test is named by a string, so renaming the fixture or the test means changing it here
    // too. The compiler would not notice a mismatch.
    plot_testing::ExpectPassesUnderXvfb(kUnderXvfb, "ViewProps.EachTabEqualsItsGolden", "");
}

}  // namespace viewprops_test
