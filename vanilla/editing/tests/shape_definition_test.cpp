// The shape definition window on the real main window and document: two lines selected with
// the selection box on the map control, Tools > Selection to Shape clicked, the name typed
// into the input panel, Create pressed; the engine's symbol file (the document's settings put
// it in the test's own folder) read back from disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/sys/clock.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/win/keystate.h"
#include "platform/win/loop.h"
#include "platform/win/window.h"
#include "platform/window/messages.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/editing/frmShapeDefinition.h"
#include "vanilla/editing/frmSymbolCreateEdit.h"
#include "vanilla/editing/tests/enquiry_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

// Named: the unity build joins this file with others that have names of their own.
namespace shape_definition_test {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using platform::ui::Icon;

constexpr const char* kNoHotPointTap = "No tap for the hot point";

// The points of each POLYLINE of the named definition in the symbol file's text, in
// millimetres about the shape's origin.
using Outline = std::vector<std::vector<std::pair<double, double>>>;

// The outlines agree to the millimetre the file is written in.
::testing::AssertionResult SameOutline(const Outline& read, const Outline& expected) {
    bool same = read.size() == expected.size();
    for (std::size_t i = 0; same && i < read.size(); ++i) {
        same = read[i].size() == expected[i].size();
        for (std::size_t j = 0; same && j < read[i].size(); ++j)
            same = std::abs(read[i][j].first - expected[i][j].first) <= 0.5 + 1e-9 &&
                   std::abs(read[i][j].second - expected[i][j].second) <= 0.5 + 1e-9;
    }
    if (same) return ::testing::AssertionSuccess();
    std::ostringstream text;
    for (const auto& line : read) {
        text << "[";
        for (const auto& [x, y] : line) text << " " << x << "," << y;
        text << " ]";
    }
    return ::testing::AssertionFailure() << "the file holds" << text.str();
}

class ShapeDefinition : public enquiry_testing::EnquiryWindowTest {
protected:
    void SetUp() override {
        EnquiryWindowTest::SetUp();
        saveLayout_ = m::SaveLayout;
        for (const char* row : {"0, ''", "-15, 'No tap for the hot point'"})
            DBMGR_MODULE::ConfigDB->execute(std::string("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (") +
                                            row + ")");
        // Two lines 20 m long, 6 m apart: their box's centre is (5000, 5000).
        Line({{-5000, 2000}, {15000, 2000}}, false);
        Line({{-5000, 8000}, {15000, 8000}}, false);
    }
    void TearDown() override {
        win::injectedKeys().releaseAll();
        for (forms::Form* form : {static_cast<forms::Form*>(&Window()),
                                  static_cast<forms::Form*>(&forms::ThisModule().instance<frmSymbolCreateEdit>())})
            if (form->loaded()) form->Unload();
        m::SaveLayout = saveLayout_;
        EnquiryWindowTest::TearDown();
    }
    static frmShapeDefinition& Window() { return forms::ThisModule().instance<frmShapeDefinition>(); }
    // The engine's symbol file as the document's settings name it.
    static std::filesystem::path SymbolFile() { return platform::testing::testHome() / "symbols" / "orbelgis.sym"; }
    static std::string FileText() {
        std::ifstream in(SymbolFile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The names the file defines, in order.
    static std::vector<std::string> Definitions() {
        std::vector<std::string> names;
        std::istringstream lines(FileText());
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("DEFINE ", 0) == 0) names.push_back(line.substr(7));
        }
        return names;
    }
    static Outline OutlineOf(const std::string& name) {
        Outline outline;
        std::istringstream lines(FileText());
        bool inside = false;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line == "DEFINE VECTOR " + name) inside = true;
            else if (!inside) continue;
            else if (line == "END") break;
            else if (line == "  POLYLINE") outline.emplace_back();
            else if (line.rfind("    ", 0) == 0 && !outline.empty()) {
                const std::size_t comma = line.find(',');
                outline.back().emplace_back(std::stod(line.substr(4, comma - 4)), std::stod(line.substr(comma + 1)));
            }
        }
        return outline;
    }
    // The selection box armed as its toolbar button's command arms it, then dragged with the
    // left button over the map control from one map point to the other.
    void SelectByBox(double x0, double y0, double x1, double y1) {
        W().SetMarqueeMode("MARQUEESELECT", true);
        const Late view = W().View();
        const auto px = [&](double x) { return vb::CLng(view.call("FromMapX", {Variant(x)})); };
        const auto py = [&](double y) { return vb::CLng(view.call("FromMapY", {Variant(y)})); };
        const auto control = static_cast<win::HWND>(W().tvxView().controlWindow());
        const auto at = [&](std::int32_t x, std::int32_t y) {
            win::POINT screen{x, y};
            win::ClientToScreen(control, &screen);
            win::setInjectedCursorPos(screen);
            return win::MAKELPARAM(x, y);
        };
        const std::int32_t left = px(x0), top = py(y0), right = px(x1), bottom = py(y1);
        win::injectedKeys().press(win::VK_LBUTTON);
        win::SendMessage(control, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at(left, top));
        // The box starts where the pointer first moves with the button held.
        win::SendMessage(control, win::WM_MOUSEMOVE, win::MK_LBUTTON, at(left, top));
        win::SendMessage(control, win::WM_MOUSEMOVE, win::MK_LBUTTON, at((left + right) / 2, (top + bottom) / 2));
        win::SendMessage(control, win::WM_MOUSEMOVE, win::MK_LBUTTON, at(right, bottom));
        win::injectedKeys().release(win::VK_LBUTTON);
        win::SendMessage(control, win::WM_LBUTTONUP, 0, at(right, bottom));
        // The control decides what the press was once the double-click time is past.
        win::MessageLoop::advance(2000);
        forms::doEvents();
    }
    void SelectBothLines() {
        platform::sys::useManualClock(true);
        SelectByBox(-8000, 10000, 18000, 0);
        platform::sys::useManualClock(false);
        ASSERT_EQ(vb::CLng(document.get("SelectionSize")), 2);
    }
    // The window as Tools > Selection to Shape shows it (the one already open stays).
    frmShapeDefinition& Open() {
        W().MenuEntry("mnuToolsSelToShape").Click.raise(-1);
        return Window();
    }
    // A double click on the name, the panel answered with the text and OK; what the panel was
    // titled and showed at first.
    void EnterName(const std::string& text) {
        answerPanel = [&, text](frmPopupIP& panel) {
            panelTitle = panel.Caption();
            panelShowed = panel.EditText();
            panel.setEditText(text);
            panel.cmdOK().setValue(true);
        };
        Window().lblName().DblClick.raise(-1);
        answerPanel = {};
    }
    // A single tap on the map at the point; the tap as the document holds it.
    std::pair<double, double> TapAt(double x, double y) {
        platform::sys::useManualClock(true);
        mainwin_testing::ClickMapAt(W(), x, y);
        platform::sys::useManualClock(false);
        const Late tap = ENGINECALL::ObjectOf(document.call("TapsRetrieve", {Variant(std::int32_t{0})}));
        EXPECT_EQ(vb::CLng(document.get("SelectionSize")), 2) << "a tap leaves the selection";
        return {vb::CDbl(tap.get("X")), vb::CDbl(tap.get("Y"))};
    }
    std::string panelTitle, panelShowed;

private:
    bool saveLayout_ = false;
};

// Create with each name and hot point in turn: a refusal says why and leaves the window
// open, the symbol file and the document's shapes unchanged; a definition confirms the
// capitalised name, closes the window and adds exactly one definition to the file.
TEST_F(ShapeDefinition, CreateDefinesOrRefusesAsTheNameAndHotPointAsk) {
    SelectBothLines();
    const Late shapes = ENGINECALL::ObjectOf(document.call("ShapeDictionary", {Variant(std::int32_t{1})}));
    const std::int32_t shapesBefore = vb::CLng(shapes.get("Count"));
    const std::vector<std::string> before = Definitions();
    const struct Case {
        const char* what;
        std::optional<std::string> typed;  // none: the name is not entered
        bool tap;                          // "Tap position" chosen
        bool tapped;                       // a tap made on the map first
        const char* message;
        Icon icon;
        std::vector<std::string> added;  // the definitions the file gained so far
        bool stays;
    } cases[] = {
        {"no name", std::nullopt, false, false, "A name must be entered for the new shape", Icon::Exclamation, {}, true},
        {"a name across lines", "Tree\r\nEND", false, false, "A shape name must be on one line", Icon::Exclamation, {},
         true},
        {"tap position without a tap", "tREE stUMP", true, false, kNoHotPointTap, Icon::Exclamation, {}, true},
        {"capitalised", "tREE stUMP", false, false, "Shape 'Tree stump' defined.", Icon::Information,
         {"VECTOR Tree stump"}, false},
        {"the same name in another case", "TREE STUMP", false, false, "Sorry, a shape with that name already exists",
         Icon::Exclamation, {"VECTOR Tree stump"}, true},
        {"about a tap", "  fence post ", true, true, "Shape 'Fence post' defined.", Icon::Information,
         {"VECTOR Tree stump", "VECTOR Fence post"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmShapeDefinition& window = Open();
        ASSERT_TRUE(window.Visible());
        if (c.typed) {
            const std::string shown = vb::Trim(window.lblName().Caption());
            EnterName(*c.typed);
            EXPECT_EQ(panelTitle, "Edit Name");
            EXPECT_EQ(panelShowed, shown) << "the panel starts from the name shown, trimmed";
            EXPECT_EQ(window.lblName().Caption(), *c.typed);
        }
        (c.tap ? window.optHotpointTap() : window.optHotpointCentre()).setValue(true);
        if (c.tapped) TapAt(5000, 0);
        const std::size_t shown = Prompter().boxes().size();
        Prompter().expect(1, c.message);
        window.cmdCreate().setValue(true);
        ASSERT_EQ(Prompter().boxes().size(), shown + 1);
        EXPECT_EQ(Prompter().boxes().back().text, c.message);
        EXPECT_EQ(Prompter().boxes().back().icon, c.icon);
        EXPECT_EQ(window.loaded(), c.stays);
        std::vector<std::string> expected = before;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(Definitions(), expected);
        EXPECT_EQ(vb::CLng(shapes.get("Count")), shapesBefore + static_cast<std::int32_t>(c.added.size()));
    }
    EXPECT_EQ(vb::CLng(document.get("TapCount")), 0) << "the hot point's tap is taken off";
}

// The shape read back from the file holds each selected line about its hot point: the centre
// of the selection's box, or the tap the user made.
TEST_F(ShapeDefinition, TheFileHoldsTheLinesAboutTheHotPoint) {
    SelectBothLines();
    Open();
    EnterName("Centred");
    Prompter().expect(1, "Shape 'Centred' defined.");
    Window().cmdCreate().setValue(true);
    EXPECT_TRUE(SameOutline(OutlineOf("Centred"), {{{-10000, -3000}, {10000, -3000}}, {{-10000, 3000}, {10000, 3000}}}));

    Open();
    EnterName("Tapped");
    Window().optHotpointTap().setValue(true);
    const auto [x, y] = TapAt(15000, 0);
    Prompter().expect(1, "Shape 'Tapped' defined.");
    Window().cmdCreate().setValue(true);
    EXPECT_FALSE(Window().loaded());
    EXPECT_TRUE(SameOutline(OutlineOf("Tapped"), {{{-5000 - x, 2000 - y}, {15000 - x, 2000 - y}},
                                                  {{-5000 - x, 8000 - y}, {15000 - x, 8000 - y}}}));
    EXPECT_EQ(Definitions(), (std::vector<std::string>{"VECTOR Centred", "VECTOR Tapped"}));
}

// The symbol dialog open beside the window lists the new shape once the definition is
// broadcast; Cancel closes the window and defines nothing.
TEST_F(ShapeDefinition, AnOpenSymbolDialogListsTheNewShape) {
    SelectBothLines();
    W().MenuEntry("mnuTapsAddSymbols").Click.raise(-1);
    frmSymbolCreateEdit& symbols = forms::ThisModule().instance<frmSymbolCreateEdit>();
    ASSERT_TRUE(symbols.Visible());
    symbols.optOutline().setValue(true);
    const auto listed = [&symbols] {
        std::vector<std::string> names;
        for (std::int16_t i = 0; i < symbols.cmbShapes().ListCount(); ++i) names.push_back(symbols.cmbShapes().List(i));
        return names;
    };
    const std::vector<std::string> before = listed();
    ASSERT_EQ(std::count(before.begin(), before.end(), "Tree stump"), 0);

    Open();
    EnterName("Oak");
    Window().cmdCancel().setValue(true);
    EXPECT_FALSE(Window().loaded());
    EXPECT_TRUE(Definitions().empty());
    EXPECT_EQ(listed(), before);

    Open();
    EnterName("tree STUMP");
    Prompter().expect(1, "Shape 'Tree stump' defined.");
    Window().cmdCreate().setValue(true);
    ASSERT_FALSE(Window().loaded());
    const std::vector<std::string> after = listed();
    EXPECT_EQ(std::count(after.begin(), after.end(), "Tree stump"), 1);
    EXPECT_EQ(after.size(), before.size() + 1);
}

// The window as the user sees it with a name entered and the tap chosen (a cancelled entry
// changes nothing); the placement it is left at is where it opens next.
TEST_F(ShapeDefinition, TheWindowLooksAsTheGoldenAndKeepsItsPlace) {
    m::SaveLayout = true;
    frmShapeDefinition& window = Open();
    EnterName("tREE stUMP");
    // The panel cancelled: the name stays as it was.
    answerPanel = [](frmPopupIP& panel) {
        panel.setEditText("Birch");
        panel.cmdCancel().setValue(true);
    };
    window.lblName().DblClick.raise(-1);
    answerPanel = {};
    EXPECT_EQ(window.lblName().Caption(), "tREE stUMP");
    window.optHotpointTap().setValue(true);
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(window.widget()),
                                                 "shape_definition_named"));
    window.Move(1200, 900);
    window.cmdCancel().setValue(true);
    Open();
    EXPECT_EQ(window.Left(), 1200);
    EXPECT_EQ(window.Top(), 900);
    EXPECT_EQ(window.lblName().Caption(), std::string(20, ' ')) << "each opening starts without a name";
}

}  // namespace shape_definition_test
