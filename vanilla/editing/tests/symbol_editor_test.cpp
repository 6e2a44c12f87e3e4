// The symbol dialog on the real main window, engine and document: the shape list and its
// filters, symbols made at the taps with the form's scales and angle, the checks before
// creation, and editing a symbol under one undo item.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/golden.h"
#include "platform/com/loader.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/editing/frmSymbolCreateEdit.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

constexpr std::int32_t kSymbol = 0xB0000;

class SymbolEditor : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        // The reserved instrument names beside two shapes of the user's, in the document's
        // symbol file, which it reads when it is made; the engine adds its own "Default".
        const std::filesystem::path symbols = platform::testing::testHome() / "symbols";
        std::filesystem::create_directories(symbols);
        std::ofstream(symbols / "orbelgis.sym", std::ios::binary)
            << "DEFINE VECTOR Station\r\nCIRCLE 0,0 1\r\nEND\r\nDEFINE VECTOR LASER\r\nCIRCLE 0,0 1\r\nEND\r\n"
               "DEFINE VECTOR Tree\r\nCIRCLE 0,0 1\r\nEND\r\nDEFINE VECTOR Bush\r\nCIRCLE 0,0 2\r\nEND\r\n"
            << extraShapes;
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(mainwin_testing::RegisterServerModule(FORMWIDGETS_MODULE_FILE));
        OpenWindowDocument();
        for (const char* row : {"0, ''", "-15, 'Too few taps'"})
            DBMGR_MODULE::ConfigDB->execute(std::string("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (") +
                                            row + ")");
    }
    void TearDown() override {
        m::TargetFeature = {};
        frmSymbolCreateEdit& form = Form();
        if (form.loaded()) form.Unload();
        MainWindowTest::TearDown();
    }
    // More definitions for the symbol file.
    std::string extraShapes;
    static frmSymbolCreateEdit& Form() { return forms::ThisModule().instance<frmSymbolCreateEdit>(); }
    static Late Document() { return Late(m::MapDocument); }
    void TapAt(double x, double y) { Document().call("TapAt", {Variant(x), Variant(y), Variant(0.0)}); }
    std::int32_t TapCount() { return vb::CLng(Document().get("TapCount")); }
    // The dialog as Taps > Add Symbols opens it.
    frmSymbolCreateEdit& Open() {
        window_->MenuEntry("mnuTapsAddSymbols").Click.raise(-1);
        return Form();
    }
    static std::vector<std::string> Listed(frmSymbolCreateEdit& form) {
        std::vector<std::string> names;
        for (std::int16_t i = 0; i < form.cmbShapes().ListCount(); ++i) names.push_back(form.cmbShapes().List(i));
        return names;
    }
    std::vector<Late> Symbols() {
        return mainwin_testing::DocumentFeatures(Document(), kSymbol);
    }
    // A committed symbol of the shape, as the dialog's create makes one.
    Late Symbol(const std::string& shape, double scaleX, double scaleY, double angle) {
        TapAt(500, 700);
        EXPECT_EQ(m::CreateSymbols(shape, scaleX, scaleY, angle), 0);
        Document().call("TapsClear");
        std::vector<Late> all = Symbols();
        return all.empty() ? Late() : all.back();
    }
    static std::string Text(const Late& f, const char* member) { return vb::CStr(f.get(member)); }
    static double Number(const Late& f, const char* member) { return vb::CDbl(f.get(member)); }
    platform::ui::ScriptedPrompter& boxes() { return platform::testing::scriptedPrompter(); }
    std::size_t BoxCount() { return boxes().boxes().size(); }
};

// The reserved names are never listed whatever the filter; a filter that admits nothing
// leaves the one placeholder with Apply and Close off, and Show All brings the shapes back.
TEST_F(SymbolEditor, ShapeListFiltersAndReservedNames) {
    frmSymbolCreateEdit& form = Open();
    ASSERT_TRUE(form.Visible());
    EXPECT_TRUE(form.optShowAll().Value()) << "every shape at first";
    EXPECT_EQ(form.Caption(), "Create Symbol(s)");
    EXPECT_EQ(frmTrevast::SymbolFormOwner, window_.get());

    struct Case {
        forms::OptionButton& option;
        std::vector<std::string> listed;
        bool enabled;
    };
    const Case cases[] = {
        {form.optShowAll(), {"Default", "Tree", "Bush"}, true},
        {form.optBitmap(), {"<No Shapes Defined>"}, false},
        {form.optOutline(), {"Default", "Tree", "Bush"}, true},
        {form.optBitmap(), {"<No Shapes Defined>"}, false},
        {form.optShowAll(), {"Default", "Tree", "Bush"}, true},
    };
    for (const Case& c : cases) {
        c.option.setValue(true);
        std::vector<std::string> listed = Listed(form);
        std::sort(listed.begin(), listed.end());
        std::vector<std::string> expected = c.listed;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected) << c.option.Name();
        EXPECT_EQ(form.cmdApply().Enabled(), c.enabled) << c.option.Name();
        EXPECT_EQ(form.cmdClose().Enabled(), c.enabled) << c.option.Name();
    }
    // The chosen shape stays chosen across a refill.
    VALUE_MODULE::SelectListText(form.cmbShapes(), "Bush");
    form.Signal().setText("RefreshShapes");
    EXPECT_EQ(form.cmbShapes().Text(), "Bush");
    EXPECT_TRUE(form.ShapeIsOutline);
    EXPECT_TRUE(form.txtWidth().Enabled());
    // The engine drew the preview: the box's width less 20 pixels, and its 10-pixel border
    // on either side.
    EXPECT_FALSE(form.picSymbol().Picture().isNull());
    EXPECT_EQ(form.picSymbol().Picture().width(), static_cast<int>(form.picSymbol().ScaleWidth()));
}

class SymbolEditorWithBitmap : public SymbolEditor {
protected:
    SymbolEditorWithBitmap() { extraShapes = "DEFINE BITMAP Pic\r\nEND\r\n"; }
};

// A bitmap shape is placed unscaled and unrotated: choosing it turns the scale and
// orientation area off and the angle back to 0; an outline shape turns it on again.
TEST_F(SymbolEditorWithBitmap, ABitmapShapeTurnsTheScaleAreaOff) {
    frmSymbolCreateEdit& form = Open();
    form.optBitmap().setValue(true);
    EXPECT_EQ(Listed(form), std::vector<std::string>{"Pic"});
    EXPECT_TRUE(form.cmdApply().Enabled());
    form.optShowAll().setValue(true);
    const auto areaOn = [&] {
        const std::vector<forms::Control*> area = {
            &form.picRotate(),         &form.spnRotate(),     &form.cmdOrientate(), &form.cmdOrientateScale(),
            &form.txtHorizontal(),     &form.txtVertical(),   &form.spnHoriz(),     &form.spnVert(),
            &form.chkUniform(),        &form.txtHeight(),     &form.txtWidth()};
        int on = 0;
        for (forms::Control* c : area) on += c->Enabled();
        return on;
    };
    VALUE_MODULE::SelectListText(form.cmbShapes(), "Tree");
    EXPECT_TRUE(form.ShapeIsOutline);
    EXPECT_EQ(areaOn(), 11);
    form.SymbolAngle = 30;
    VALUE_MODULE::SelectListText(form.cmbShapes(), "Pic");
    EXPECT_FALSE(form.ShapeIsOutline);
    EXPECT_EQ(areaOn(), 0);
    EXPECT_DOUBLE_EQ(form.SymbolAngle, 0);
    VALUE_MODULE::SelectListText(form.cmbShapes(), "Bush");
    EXPECT_EQ(areaOn(), 11);
}

// Three taps get three symbols with the form's scales and angle; the taps go, and a second
// Apply without taps reports the engine's status.
TEST_F(SymbolEditor, CreatesAtEveryTapWithTheFormsValues) {
    frmSymbolCreateEdit& form = Open();
    VALUE_MODULE::SelectListText(form.cmbShapes(), "Tree");
    form.chkUniform().setValue(0);  // the two percentages of their own
    form.txtHorizontal().setText("150");
    form.txtVertical().setText("50");
    form.SymbolAngle = 30;
    for (int i = 0; i < 3; ++i) TapAt(1000.0 + 200 * i, 2000.0);
    form.cmdApply().setValue(true);
    EXPECT_EQ(TapCount(), 0);
    const std::vector<Late> made = Symbols();
    ASSERT_EQ(made.size(), 3u);
    for (const Late& s : made) {
        EXPECT_EQ(Text(s, "ShapeName"), "Tree");
        EXPECT_DOUBLE_EQ(Number(s, "ScaleX"), 1.5);
        EXPECT_DOUBLE_EQ(Number(s, "ScaleY"), 0.5);
        EXPECT_NEAR(Number(s, "Angle"), 30, 1e-6);
    }
    boxes().expect(1, "Too few taps");
    form.cmdApply().setValue(true);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(Symbols().size(), 3u);
}

// What the checks before creation refuse, and the cap at the INI file's maximum.
TEST_F(SymbolEditor, CreationChecks) {
    INIFILE_MODULE::SetINIFileString("General", "MaxSymbolScale", "200");
    frmSymbolCreateEdit& form = Open();
    VALUE_MODULE::SelectListText(form.cmbShapes(), "Tree");
    form.chkUniform().setValue(0);
    struct Case {
        const char* horizontal;
        const char* vertical;
        std::vector<std::string> messages;  // what each box shown must hold, in order
        int made;
        double scaleX;
    };
    const Case cases[] = {
        {"250", "100", {"horizontal scale value is greater than the maximum", "200"}, 1, 2.0},
        {"100", "300", {"vertical scale value is greater than the maximum"}, 1, 1.0},
        {"0", "100", {"Scale values must be non-zero!"}, 0, 0},
        {"100", "0", {"Scale values must be non-zero!"}, 0, 0},
        {"abc", "100", {"H. Scale"}, 0, 0},
        {"100", "x", {"V. Scale"}, 0, 0},
    };
    for (const Case& c : cases) {
        Document().call("TapsClear");
        const std::size_t before = Symbols().size();
        TapAt(3000, 3000);
        // Apply's own checks, on what the boxes hold: their change handlers (which cap and
        // cut what is typed) are silenced here.
        form.txtHorizontal().Change = [] {};
        form.txtVertical().Change = [] {};
        form.txtHorizontal().setText(c.horizontal);
        form.txtVertical().setText(c.vertical);
        const std::size_t shown = BoxCount();
        // The maximum's warning names the figure in the same box; a box per message.
        boxes().expect(1, c.messages[0]);
        form.cmdApply().setValue(true);
        EXPECT_EQ(boxes().pending(), 0u) << c.horizontal << "/" << c.vertical;
        ASSERT_GT(BoxCount(), shown);
        for (const std::string& part : c.messages)
            EXPECT_NE(boxes().boxes()[shown].text.find(part), std::string::npos) << part;
        const std::vector<Late> all = Symbols();
        ASSERT_EQ(all.size(), before + static_cast<std::size_t>(c.made)) << c.horizontal << "/" << c.vertical;
        if (c.made) {
            EXPECT_DOUBLE_EQ(Number(all.back(), "ScaleX"), c.scaleX);
        } else {
            EXPECT_EQ(TapCount(), 1) << "the taps stay";
        }
    }
}

// A symbol's values come into the dialog; Apply without a change writes nothing; a change is
// one undo item, and one undo restores shape, scales and angle.
TEST_F(SymbolEditor, EditsUnderOneUndoItem) {
    const Late symbol = Symbol("Tree", 1.5, 2, 45);
    ASSERT_TRUE(symbol);
    frmSymbolCreateEdit& form = Open();
    m::TargetFeature = symbol;
    form.Signal().setText("Edit");
    EXPECT_EQ(form.Caption(), "Edit Symbol");
    EXPECT_TRUE(form.EditMode);
    EXPECT_TRUE(form.optShowAll().Value());
    EXPECT_EQ(form.cmbShapes().Text(), "Tree");
    EXPECT_EQ(form.txtHorizontal().Text(), "150");
    EXPECT_EQ(form.txtVertical().Text(), "200");
    EXPECT_EQ(form.chkUniform().Value(), 0);
    EXPECT_NEAR(form.SymbolAngle, 45, 1e-6);
    EXPECT_FALSE(form.ChangedFlag);

    const Late undo(Document().get("Undo"));
    const std::int32_t items = vb::CLng(undo.get("Serial"));
    form.cmdApply().setValue(true);
    EXPECT_EQ(vb::CLng(undo.get("Serial")), items) << "nothing to apply";

    VALUE_MODULE::SelectListText(form.cmbShapes(), "Bush");
    EXPECT_TRUE(form.ChangedFlag);
    form.txtHorizontal().setText("80");
    form.txtVertical().setText("120");
    form.SymbolAngle = 90;
    form.cmdApply().setValue(true);
    EXPECT_FALSE(form.ChangedFlag);
    EXPECT_EQ(Text(symbol, "ShapeName"), "Bush");
    EXPECT_DOUBLE_EQ(Number(symbol, "ScaleX"), 0.8);
    EXPECT_DOUBLE_EQ(Number(symbol, "ScaleY"), 1.2);
    EXPECT_NEAR(Number(symbol, "Angle"), 90, 1e-6);
    EXPECT_NE(vb::CLng(undo.get("Serial")), items);
    EXPECT_EQ(vb::CLng(undo.get("Tag")), -7);

    undo.call("Undo");
    EXPECT_EQ(Text(symbol, "ShapeName"), "Tree");
    EXPECT_DOUBLE_EQ(Number(symbol, "ScaleX"), 1.5);
    EXPECT_DOUBLE_EQ(Number(symbol, "ScaleY"), 2);
    EXPECT_NEAR(Number(symbol, "Angle"), 45, 1e-6);
    // REFRESH shows the symbol as the undo left it.
    EXPECT_EQ(form.txtHorizontal().Text(), "80");
    form.Signal().setText("Refresh");
    EXPECT_EQ(form.cmbShapes().Text(), "Tree");
    EXPECT_EQ(form.txtHorizontal().Text(), "150");
    EXPECT_NEAR(form.SymbolAngle, 45, 1e-6);
    EXPECT_FALSE(form.ChangedFlag);
}

// A new EDIT with changes pending asks once; No discards them and loads the new symbol.
TEST_F(SymbolEditor, PendingChangesAreOfferedOnce) {
    const Late first = Symbol("Tree", 1, 1, 0);
    const Late second = Symbol("Bush", 1.25, 1.25, 10);
    frmSymbolCreateEdit& form = Open();
    m::TargetFeature = first;
    form.Signal().setText("Edit");
    VALUE_MODULE::SelectListText(form.cmbShapes(), "Bush");
    ASSERT_TRUE(form.ChangedFlag);
    const std::size_t shown = BoxCount();
    boxes().expect(7, "Commit changes to current symbol?");
    m::TargetFeature = second;
    form.Signal().setText("EDIT");
    EXPECT_EQ(BoxCount(), shown + 1);
    EXPECT_EQ(Text(first, "ShapeName"), "Tree") << "discarded";
    EXPECT_EQ(form.txtHorizontal().Text(), "125");
    EXPECT_EQ(form.chkUniform().Value(), 0) << "edit mode starts without uniform scaling";
    EXPECT_FALSE(form.ChangedFlag);

    // Back to create mode: uniform scaling, 100 % and angle 0, nothing asked without changes.
    form.Signal().setText("Create");
    EXPECT_EQ(BoxCount(), shown + 1);
    EXPECT_FALSE(form.EditMode);
    EXPECT_EQ(form.chkUniform().Value(), 1);
    EXPECT_EQ(form.txtHorizontal().Text(), "100");
    EXPECT_DOUBLE_EQ(form.SymbolAngle, 0);
}

TEST_F(SymbolEditor, CloseUnloadsAndForgetsTheOpener) {
    frmSymbolCreateEdit& form = Open();
    form.cmdClose().setValue(true);
    EXPECT_FALSE(form.loaded());
    EXPECT_EQ(frmTrevast::SymbolFormOwner, nullptr);
    EXPECT_FALSE(form.EditedSymbol);
}

TEST(SymbolEditorNumbers, NonNegativeNumbers) {
    struct Case {
        const char* text;
        bool expected;
    };
    for (const Case& c : {Case{"0", true}, Case{"12.5", true}, Case{"-1", false}, Case{"", false}, Case{"1a", false},
                          Case{"1e3", true}})
        EXPECT_EQ(frmSymbolCreateEdit::IsNonNegativeNumber(c.text), c.expected) << c.text;
}

}  // namespace

namespace {

// The dialog as Taps > Add Symbols opens it, over an outline shape.
TEST_F(SymbolEditor, TheDialogLooksAsItsGolden) {
    frmSymbolCreateEdit& form = Open();
    VALUE_MODULE::SelectListText(form.cmbShapes(), "Tree");
    // The same values whatever the earlier tests left.
    form.chkUniform().setValue(1);
    form.txtHorizontal().setText("100");
    form.txtVertical().setText("100");
    form.SymbolAngle = 0;
    form.DrawRotationIndicator();
    form.cmdClose().SetFocus();  // no caret to blink in the picture
    platform::forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(form.widget()), "symbol_dialog"));
}

}  // namespace
