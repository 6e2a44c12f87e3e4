// The symbol palette's set-up window over a document whose shape dictionary holds test symbols
// and the real toolbar library's bars: the clicks on the symbol list, the 45-symbol limit, the
// button size box, the palette bar REFRESH and REMAPINI find, the definition read back into the
// list and the attribute forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "panelkit/OBTOOLBAR.h"
#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/ini/ini.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/host/Trevast.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "vanilla/mainwin/frmToolbarSetup.h"
#include "vanilla/mainwin/tests/toolbar_setup_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/editing/SYMBAR_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

using namespace toolbar_setup_testing;
namespace dao = platform::dao;

// Each sequence of clicks from a fresh REFRESH: the first click on an entry previews it, each
// further click on the same entry checks or unchecks it; a click elsewhere starts over. The
// fixed-layer symbols show their layer, disabled, and store none.
TEST_F(ToolbarSetup, ClickSequences) {
    Start({"Bench", "Photo", "Sketch", "Station", "Tree"});
    struct Case {
        std::vector<std::string> clicks;
        const char* marks;
        std::int16_t checked;
        const char* layerEntry0;
        bool combosEnabled;
    } cases[] = {
        {{"Bench"}, ".....", 0, "<<CURRENT LAYER>>", true},
        {{"Bench", "Bench"}, "x....", 1, "<<CURRENT LAYER>>", true},
        {{"Bench", "Bench", "Bench"}, ".....", 0, "<<CURRENT LAYER>>", true},
        {{"Bench", "Tree", "Bench"}, ".....", 0, "<<CURRENT LAYER>>", true},
        {{"Tree", "Tree", "Bench", "Bench"}, "x...x", 2, "<<CURRENT LAYER>>", true},
        {{"Photo"}, ".....", 0, "Camera Image", false},
        {{"Photo", "Photo"}, ".x...", 1, "Camera Image", false},
        {{"Sketch"}, ".....", 0, "Sketch", false},
        {{"Station", "Station"}, "...x.", 1, "Station", false},
        {{"Photo", "Bench"}, ".....", 0, "<<CURRENT LAYER>>", true},
    };
    for (const Case& c : cases) {
        S().Signal().setText("REFRESH");
        S().SelectNoSymbols();
        S().changed = false;
        std::string label;
        for (const std::string& name : c.clicks) Click(name), label += name + " ";
        EXPECT_EQ(Marks(), c.marks) << label;
        EXPECT_EQ(S().checkedCount, c.checked) << label;
        EXPECT_TRUE(S().changed) << label;
        EXPECT_EQ(S().lastIndex, At(c.clicks.back())) << label;
        EXPECT_EQ(S().cmbLayer().List(0), c.layerEntry0) << label;
        EXPECT_EQ(S().cmbLayer().Enabled(), c.combosEnabled) << label;
        EXPECT_EQ(S().cmbAttrib().Enabled(), c.combosEnabled) << label;
        EXPECT_EQ(Layer(c.clicks.back()), "") << label;
        EXPECT_FALSE(S().picSymbol().Picture().isNull()) << label << ": the preview is drawn";
    }
}

// A layer and a form chosen for a symbol stay with it; a stored name the combos lack shows
// and stores their first entry.
TEST_F(ToolbarSetup, LayersAndFormsFollowTheSymbol) {
    Start({"Bench", "Tree"}, true,
          {"Create Symbol:Tree\\\\Nowhere\\\\Hydrant", "!SOFTBREAK", "Create Symbol:Gone\\\\\\\\", "!SOFTBREAK",
           "create symbol:Bench\\\\\\\\"});
    {
        const auto db = dao::Engine::instance().create(DBMGR_MODULE::DocDBPath + "FORMS.MDB");
        dao::TableDef names("FormNames");
        names.add_field("FormName", dao::FieldType::Text, 64).add_field("TableName", dao::FieldType::Text, 64);
        db->tables().append(names);
        for (const char* form : {"Valve", "Hydrant"})
            db->execute(std::string("INSERT INTO FormNames (FormName, TableName) VALUES ('") + form + "', 'T')");
        db->close();
    }
    FORMMGR_MODULE::InitFormsDatabase();
    S().Signal().setText("REFRESH");
    EXPECT_EQ(S().barName, "Symbols");
    EXPECT_FALSE(S().hasEditButton);
    EXPECT_EQ(Marks(), ".x") << "only the exact prefix counts; a missing symbol is dropped";
    EXPECT_EQ(S().checkedCount, 1);
    EXPECT_EQ(Layer("Tree"), "Nowhere");
    forms::ComboBox& forms = S().cmbAttrib();
    ASSERT_EQ(forms.ListCount(), 3);
    EXPECT_EQ(forms.List(0), "<<BY LAYER>>");
    EXPECT_EQ(forms.List(1), "Hydrant");
    EXPECT_EQ(forms.List(2), "Valve");
    Click("Tree");
    EXPECT_EQ(S().cmbLayer().ListIndex(), 0) << "a layer that is not there shows the current layer";
    EXPECT_EQ(Layer("Tree"), "") << "... and stores it";
    EXPECT_EQ(forms.Text(), "Hydrant");
    forms.setListIndex(2);
    EXPECT_EQ(S().symbolForm[static_cast<std::size_t>(At("Tree"))], "Valve");
    Click("Bench");
    EXPECT_EQ(forms.ListIndex(), 0);
    Click("Tree");
    EXPECT_EQ(forms.Text(), "Valve");
}

// 45 symbols may be checked, never a 46th: a click that would check one says so and changes
// nothing, unchecking one first allows it; Select All stops at 45 with the same message;
// Select None unchecks everything and forgets the layers and forms.
TEST_F(ToolbarSetup, TheLimitOf45HoldsOnEveryRoad) {
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) names.push_back("S" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    Start(names);
    S().Signal().setText("REFRESH");
    for (int i = 0; i < 45; ++i) Click(names[i]), Click(names[i]);
    ASSERT_EQ(S().checkedCount, 45);
    boxes().expect(1, kLimitMessage);
    Click(names[45]);
    Click(names[45]);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(S().checkedCount, 45);
    EXPECT_EQ(Marks().substr(45), ".....");
    Click(names[3]);
    Click(names[3]);
    Click(names[45]);
    Click(names[45]);
    EXPECT_EQ(S().checkedCount, 45);
    EXPECT_EQ(Marks().substr(44, 2), "xx");
    EXPECT_EQ(Marks()[3], '.');

    Layer(names[7]) = "Kept";
    S().Command2().setValue(true);
    EXPECT_EQ(S().checkedCount, 0);
    EXPECT_EQ(Marks(), std::string(50, '.'));
    EXPECT_EQ(Layer(names[7]), "");

    Layer(names[2]) = "Gone";
    boxes().expect(1, kLimitMessage);
    S().Command3().setValue(true);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(S().checkedCount, 45);
    // "Default", first in the list, is among them.
    EXPECT_EQ(Marks(), std::string(44, 'x') + "......") << "in list order";
    EXPECT_EQ(Layer(names[2]), "");
}

// The size box is checked as its text changes: what is no number gives the spin's value back,
// a number outside 9 to 60 becomes the nearest bound and goes to the spin; the spin's change
// writes the box and marks the window changed.
TEST_F(ToolbarSetup, TheButtonSizeBox) {
    Start({"Tree"});
    S().Signal().setText("REFRESH");
    EXPECT_EQ(S().txtButtonSize().Text(), "24") << "the definition's ButtonSize";
    struct Case {
        const char* typed;
        const char* shown;
        float spin;
    } cases[] = {
        {"abc", "24", 24}, {"100", "60", 60}, {"5", "9", 9}, {" 30 ", "30", 30}, {"9", "9", 9}, {"60", "60", 60},
        {"", "60", 60},
    };
    for (const Case& c : cases) {
        S().txtButtonSize().setText(c.typed);
        EXPECT_EQ(S().txtButtonSize().Text(), c.shown) << '"' << c.typed << '"';
        EXPECT_EQ(vb::CSng(S().spnSymSize().get("Value")), c.spin) << '"' << c.typed << '"';
        if (c.spin == 24) S().spnSymSize().put("Value", Variant(24.0f));
    }
    S().changed = false;
    S().spnSymSize().put("Value", Variant(33.0f));
    EXPECT_EQ(S().txtButtonSize().Text(), "33");
    EXPECT_TRUE(S().changed);
}

// REMAPINI without a "Symbols" bar among the main window's bars finds none and writes nothing.
TEST_F(ToolbarSetup, RemapWithoutAPaletteBarWritesNothing) {
    Start({"Bench", "Tree"}, false);
    const std::string before = Bytes(bars);
    S().Signal().setText("REMAPINI");
    EXPECT_FALSE(S().paletteBar);
    EXPECT_EQ(Bytes(bars), before);
}

// REMAPINI with a "Symbols" bar rewrites its definition for the document: a symbol it lacks
// goes, the others keep their layer and form, in the list's order.
TEST_F(ToolbarSetup, RemapRewritesThePaletteForTheDocument) {
    Start({"Bench", "Tree"}, true,
          {"Create Symbol:Gone\\\\\\\\", "!SOFTBREAK", "Create Symbol:Tree\\\\Roads\\\\", "!SOFTBREAK",
           "Create Symbol:Bench\\\\\\\\", "!SOFTBREAK"});
    S().Signal().setText("REMAPINI");
    EXPECT_EQ(S().barName, "Symbols");
    EXPECT_FALSE(S().Visible());
    const std::string checks =
        "s = ini['Toolbar.Symbols']\n"
        "b = chr(92) * 2\n"
        "assert s['ButtonCount'] == '4', s['ButtonCount']\n"
        "assert s['Button0'] == 'Create Symbol:Bench' + b + b, s['Button0']\n"
        "assert s['Button2'] == 'Create Symbol:Tree' + b + 'Roads' + b, s['Button2']\n"
        "assert s['ButtonSize'] == '24', s['ButtonSize']\n"
        "f = ini['Functions']\n"
        "assert not any(k.startswith('Create Symbol:Gone') for k in f), 'the missing symbol stays'\n";
    EXPECT_EQ(vanilla_testing::configparserCheck(bars, checks, ", delimiters=('=',)"), "");
}

// REFRESH from the menu after another bar raised the last event takes the "Symbols" bar, not
// that one, so Apply never touches the other bar's section; without a palette bar Apply
// writes nothing at all. From the palette's own bar the current bar is taken.
TEST_F(ToolbarSetup, RefreshFindsThePaletteBar) {
    // No edit button: the test application's icon for it is the control's last picture.
    Start({"Bench", "Tree"}, true, {"Create Symbol:Bench\\\\\\\\", "!SOFTBREAK"});
    const Variant navigate = BarNamed("Navigate"), palette = BarNamed("Symbols");
    ASSERT_EQ(navigate.vt, com::VT_DISPATCH);
    ASSERT_EQ(palette.vt, com::VT_DISPATCH);
    library.putref("aBar", navigate);
    const std::string before = Bytes(bars);
    S().Signal().setText("REFRESH");
    EXPECT_EQ(S().barName, "Symbols");
    EXPECT_EQ(S().paletteBar.object(), palette.pdispVal);
    EXPECT_EQ(Marks(), "x.");
    Click("Tree");
    Click("Tree");
    S().txtButtonSize().setText("30");
    S().btnApply().setValue(true);
    const std::string after = Bytes(bars);
    const auto section = [](const std::string& text, const std::string& name) {
        const std::size_t at = text.find("[" + name + "]");
        if (at == std::string::npos) return std::string();
        return text.substr(at, text.find("\n[", at + 1) - at);
    };
    EXPECT_FALSE(section(before, "Toolbar.Navigate").empty());
    EXPECT_EQ(section(after, "Toolbar.Navigate"), section(before, "Toolbar.Navigate"));
    EXPECT_NE(section(after, "Toolbar.Symbols").find("Button2=Create Symbol:Tree"), std::string::npos)
        << section(after, "Toolbar.Symbols");

    library.putref("aBar", palette);
    S().Signal().setText("REFRESH");
    EXPECT_EQ(S().paletteBar.object(), palette.pdispVal);
}

TEST_F(ToolbarSetup, ApplyWithoutAPaletteBarWritesNothing) {
    Start({"Bench", "Tree"}, false);
    library.putref("aBar", BarNamed("Navigate"));
    const std::string before = Bytes(bars);
    S().Signal().setText("REFRESH");
    EXPECT_FALSE(S().paletteBar);
    EXPECT_EQ(Marks(), "..") << "the symbols are shown all the same";
    Click("Bench");
    Click("Bench");
    S().Command1().setValue(true);
    EXPECT_EQ(Bytes(bars), before);
    EXPECT_FALSE(S().Visible()) << "Apply & Close hides the window";
    EXPECT_TRUE(S().loaded());
}

// With MapSymbolsToLayers the layer is the symbol's own and cannot be chosen.
TEST_F(ToolbarSetup, MappedSymbolsKeepTheLayerComboDisabled) {
    Start({"Bench", "Tree"}, true, {"Create Symbol:Tree\\\\Roads\\\\", "!SOFTBREAK"});
    m::MapSymbolsToLayers = true;
    S().Signal().setText("REFRESH");
    EXPECT_EQ(Layer("Tree"), "Tree");
    for (const char* name : {"Bench", "Tree", "Tree"}) {
        Click(name);
        EXPECT_FALSE(S().cmbLayer().Enabled()) << name;
        EXPECT_TRUE(S().cmbAttrib().Enabled()) << name;
    }
}

// Words are compared in upper case; an unknown word changes nothing and empties the box; the window keeps its minimum size.
TEST_F(ToolbarSetup, OtherWordsAndTheMinimumSize) {
    Start({"Tree"});
    S().Signal().setText("refresh");
    EXPECT_TRUE(S().hasEditButton) << "words are taken whatever their case";
    S().Signal().setText("Whatever");
    EXPECT_EQ(S().Signal().Text(), "");
    EXPECT_EQ(S().LastSignal, "Whatever");
    S().Move(0, 0, 3000, 2000);
    EXPECT_EQ(S().Width(), S().minimumWidth);
    EXPECT_EQ(S().Height(), S().minimumHeight);
}

// The window's placement is kept under SBSet of [Dialogs] when it unloads and taken again at
// its load; Close only hides it.
TEST_F(ToolbarSetup, ThePlacementIsKeptAndCloseOnlyHides) {
    Start({"Tree"});
    SYMBAR_MODULE::ShowSymbolBar();
    S().btnClose().setValue(true);
    EXPECT_FALSE(S().Visible());
    EXPECT_TRUE(S().loaded());
    const bool saved = m::SaveLayout;
    m::SaveLayout = true;
    S().Move(1500, 900);
    S().Unload();
    m::SaveLayout = saved;
    EXPECT_FALSE(INIFILE_MODULE::GetINIFileString("Dialogs", "SBSet", "").empty());
    S().Load();
    EXPECT_EQ(S().Left(), 1500);
    EXPECT_EQ(S().Top(), 900);
}

}  // namespace

namespace {

// From the menu to the map, through the program's own application object: the palette set up
// in Edit > Symbol Palette gets the checked symbol's button, and that button places the symbol
// at the tap, its row written to the document's area table.
TEST_F(ToolbarSetup, ThePaletteSetUpFromTheMenuPlacesItsSymbolAtTheTap) {
    Start({"Bench", "Tree"});
    const auto application = com::make_object<Trevast>();
    barkit::globalLibrary().ShellApplicationObject(application.get());
    W().MenuEntry("mnuEditSymbolPalette").click();
    ASSERT_TRUE(S().Visible());
    Click("Tree");
    Click("Tree");
    S().Command1().setValue(true);
    ASSERT_FALSE(S().Visible());

    std::string entry;
    auto& bars = W().bar();
    for (std::int16_t i = bars.LBound(); i <= bars.UBound(); ++i)
        if (bars.exists(i) && bars(i).Tag().starts_with("Name=Symbols"))
            for (const auto& b : bars(i).buttons()->entries())
                if (b->Command().starts_with("Create Symbol:Tree")) entry = b->Command();
    ASSERT_FALSE(entry.empty()) << "the palette has the symbol's button";

    // As the program's configuration has it: a result of 0 reports nothing.
    DBMGR_MODULE::ConfigDB->execute("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (0, '')");
    const Late document(m::MapDocument);
    document.call("TapAt", {Variant(120.0), Variant(80.0), Variant(0.0)});
    std::int16_t down = 0;
    W().RunToolbarCommand(entry, down);

    const Late found = ENGINECALL::ObjectOf(document.call(
        "FeaturesIntersecting", {Variant(119.0), Variant(79.0), Variant(2.0), Variant(2.0), Variant(2)}));
    found.call("First");
    const Late symbol = ENGINECALL::ObjectOf(found.call("Next"));
    ASSERT_TRUE(symbol) << "a symbol at the tap";
    EXPECT_EQ(vb::CStr(symbol.get("ShapeName")), "Tree");
    EXPECT_GT(FEATURES_MODULE::GetFeatureLayer(symbol, vb::CLng(symbol.get("ID")), vb::CLng(symbol.get("AreaID"))), 0)
        << "its row with its layer in the area table";
}

}  // namespace
