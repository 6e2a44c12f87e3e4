// The symbol palette's bar definition in BARS.INI as WriteSymbolPalette rewrites it, read back
// whole and with Python's configparser: old symbol functions dropped whatever their case, the
// icon set added once, the tips per layer and form, a second rewrite changing nothing, damaged
// counts; and the palette bar of the CAPTURE main window rebuilt from the definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "panelkit/BUTTON.h"
#include "panelkit/OBBUTTONS.h"
#include "panelkit/OBTOOLBAR.h"
#include "panelkit/OBTOOLBARMANAGER.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "panelkit/barkit/OBCTRLSWORKSPACE.h"
#include "platform/forms/controls.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/BARSGEN.h"
#include "vanilla/editing/SYMBAR_MODULE.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/mainwin/tests/symbol_palette_testing.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace m = TREVAST_MODULE;
using SYMBAR_MODULE::SymbolPaletteSetup;
using SYMBAR_MODULE::WriteSymbolPalette;

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A form with a toolbar manager and no bars.
struct frmBarless : platform::forms::Form {
    explicit frmBarless(platform::forms::Module& module) : Form("frmBarless", module) {}
    panelkit::ObToolbarManager* manager = nullptr;

protected:
    void createControls() override { manager = &add<panelkit::ObToolbarManager>("TBM"); }
};

// A toolbar library of its own over BARS.INI in the databases folder, with no bars to rebuild.
class PaletteDefinition : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m::TrevastDir = m::HomeDir;
        bars_ = m::TrevastDir + "BARS.INI";
        host_ = std::make_unique<frmBarless>(platform::forms::ThisModule());
        host_->Load();
        library_ = std::make_unique<barkit::ObctrlsLibrary>();
        library_->InitialiseBARKIT(host_->manager->dispatch().get(), bars_, m::TrevastDir);
        m::ObctrlsLibrary = library_->dispatch();
        m::GPSEnabled = false;
        m::MapSymbolsToLayers = false;
    }
    void TearDown() override {
        m::ObctrlsLibrary = {};
        library_.reset();
        if (host_->loaded()) host_->Unload();
        host_.reset();
        m::GPSEnabled = false;
        m::MapSymbolsToLayers = true;
        AppTest::TearDown();
    }
    void Write(const std::string& text) { std::ofstream(bars_, std::ios::binary | std::ios::trunc) << text; }
    std::string Bars() const { return ReadFile(bars_); }
    // Symbol entries hold a colon, which configparser would take for a delimiter.
    std::string Check(const std::string& checks) const {
        return vanilla_testing::configparserCheck(bars_, checks, ", delimiters=('=',)");
    }

    std::string bars_;
    std::unique_ptr<frmBarless> host_;
    std::unique_ptr<barkit::ObctrlsLibrary> library_;
};

// Two old symbols written in other cases, the edit button, a button the palette does not
// write, a stray key, and a second bar that must stay as it is.
const char* const kOldPalette =
    "[Toolbar.Symbols]\n"
    "ButtonCount=6\n"
    "Button0=EditSymbolPalette\n"
    "Button1=!SOFTBREAK\n"
    "Button2=create symbol:Old\\\\\\\\\n"
    "Button3=CREATE SYMBOL:Gone\\\\Roads\\\\\n"
    "Button4=Plain\n"
    "Button5=Create Symbol:Oak\\\\\\\\\n"
    "Stray=1\n"
    "[Toolbar.Other]\n"
    "ButtonCount=1\n"
    "Button0=Create Symbol:Elsewhere\\\\\\\\\n"
    "[Functions]\n"
    "IconSetCount=0\n"
    "IconSet0=bars.bmp,16,15\n"
    "EditSymbolPalette=PUSH,0/0,Old tip\n"
    "create symbol:Old\\\\\\\\=PUSH,0/0,Old\n"
    "Create Symbol:Gone\\\\Roads\\\\=PUSH,0/0,Gone\n"
    "Create Symbol:Oak\\\\\\\\=PUSH,0/0,Oak before\n"
    "Create Symbol:Elsewhere\\\\\\\\=PUSH,0/0,Elsewhere\n"
    "Plain=PUSH,0/1,Plain\n";

SymbolPaletteSetup ThreeSymbols() {
    SymbolPaletteSetup setup;
    setup.barName = "Symbols";
    setup.symbolNames = {"Ash", "Oak", "Pine"};
    setup.symbolChecked = {false, true, true};
    setup.symbolLayer = {"Trees", "", "Forest"};
    setup.symbolForm = {"", "", "Survey"};
    setup.hasEditButton = true;
    setup.buttonSize = 24;
    return setup;
}

TEST_F(PaletteDefinition, TheRewriteDropsTheOldSymbolsAndIsTheSameTheSecondTime) {
    Write(kOldPalette);
    m::GPSEnabled = true;
    SymbolPaletteSetup setup = ThreeSymbols();
    WriteSymbolPalette(setup);
    const std::string golden =
        "[Toolbar.Other]\n"
        "ButtonCount=1\n"
        "Button0=Create Symbol:Elsewhere\\\\\\\\\n"
        "[Functions]\n"
        "IconSetCount=1\n"
        "IconSet0=bars.bmp,16,15\n"
        "EditSymbolPalette=PUSH,1/0,Edit symbol palette\n"
        "Create Symbol:Elsewhere\\\\\\\\=PUSH,0/0,Elsewhere\n"
        "Plain=PUSH,0/1,Plain\n"
        "IconSet1=!SYMBOL_PALETTE\n"
        "Create Symbol:Oak\\\\\\\\=PUSH,1/0,Oak - current layer\n"
        "Create Symbol:Pine\\\\Forest\\\\Survey=PUSH,1/0,Pine - 'Forest' layer, 'Survey' attributes\n"
        "\n"
        "[Toolbar.Symbols]\n"
        "Button0=EditSymbolPalette\n"
        "Button1=!SOFTBREAK\n"
        "Button2=USEGPS\n"
        "Button3=!SOFTBREAK\n"
        "Button4=Create Symbol:Oak\\\\\\\\\n"
        "Button5=!SOFTBREAK\n"
        "Button6=Create Symbol:Pine\\\\Forest\\\\Survey\n"
        "Button7=!SOFTBREAK\n"
        "ButtonSize=24\n"
        "BitmapWidth=24\n"
        "BitmapHeight=24\n"
        "ButtonCount=8\n";
    EXPECT_EQ(Bars(), golden);
    EXPECT_EQ(Check("s = ini['Toolbar.Symbols']\n"
                    "assert list(s) == ['Button%d' % i for i in range(8)] + "
                    "['ButtonSize', 'BitmapWidth', 'BitmapHeight', 'ButtonCount'], list(s)\n"
                    "assert s['ButtonCount'] == '8'\n"
                    "f = ini['Functions']\n"
                    "assert [k for k in f if f[k] == '!SYMBOL_PALETTE'] == ['IconSet1']\n"
                    "assert not [k for k in f if k.upper().startswith('CREATE SYMBOL:OLD')]\n"
                    "assert 'Create Symbol:Gone\\\\\\\\Roads\\\\\\\\' not in f\n"),
              "");
    // The state is as it was: a second rewrite changes no byte and adds no second icon set.
    WriteSymbolPalette(setup);
    EXPECT_EQ(Bars(), golden);
}

TEST_F(PaletteDefinition, TipsFollowTheLayerAndTheForm) {
    struct Case {
        const char* layer;
        const char* form;
        bool mapped;  // MapSymbolsToLayers
        const char* entry;
        const char* tip;
    };
    const Case cases[] = {
        {"", "", false, "Create Symbol:Oak\\\\\\\\", "Oak - current layer"},
        {"", "Survey", false, "Create Symbol:Oak\\\\\\\\Survey", "Oak - current layer, 'Survey' attributes"},
        {"Trees", "", false, "Create Symbol:Oak\\\\Trees\\\\", "Oak - 'Trees' layer"},
        {"Trees", "Survey", false, "Create Symbol:Oak\\\\Trees\\\\Survey", "Oak - 'Trees' layer, 'Survey' attributes"},
        // The entry keeps the recorded layer and form; the tip says where the symbol goes.
        {"Trees", "Survey", true, "Create Symbol:Oak\\\\Trees\\\\Survey", "Oak - current layer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + "/" + c.form + (c.mapped ? " mapped" : ""));
        Write("");
        m::MapSymbolsToLayers = c.mapped;
        SymbolPaletteSetup setup;
        setup.barName = "Symbols";
        setup.symbolNames = {"Oak"};
        setup.symbolChecked = {true};
        setup.symbolLayer = {c.layer};
        setup.symbolForm = {c.form};
        WriteSymbolPalette(setup);
        const std::string entry = c.entry;
        std::string quoted;
        for (char ch : entry) quoted += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        EXPECT_EQ(Check("assert ini['Toolbar.Symbols']['Button0'] == '" + quoted + "'\n"
                        "assert ini['Functions']['" + quoted + "'] == \"PUSH,0/0," + c.tip + "\", "
                        "ini['Functions']['" + quoted + "']\n"
                        "assert ini['Functions']['IconSetCount'] == '0'\n"
                        "assert ini['Functions']['IconSet0'] == '!SYMBOL_PALETTE'\n"),
                  "");
        // With the symbols mapped to layers, the set-up forgets the layer and form it wrote.
        EXPECT_EQ(setup.symbolLayer[0], c.mapped ? "" : c.layer);
        EXPECT_EQ(setup.symbolForm[0], c.mapped ? "" : c.form);
    }
}

TEST_F(PaletteDefinition, NothingToShowLeavesOnlyTheSizesAndAnUncheckedSymbolNoFunction) {
    Write("[Functions]\nIconSetCount=3\nIconSet2=!SYMBOL_PALETTE\n");
    SymbolPaletteSetup setup;
    setup.barName = "Symbols";
    setup.symbolNames = {"Oak", "Pine"};
    setup.symbolChecked = {false};  // shorter than the names: the rest reads as unchecked
    setup.buttonSize = 20.5f;
    WriteSymbolPalette(setup);
    EXPECT_EQ(Bars(),
              "[Functions]\nIconSetCount=3\nIconSet2=!SYMBOL_PALETTE\n"
              "\n[Toolbar.Symbols]\nButtonSize=20.5\nBitmapWidth=20.5\nBitmapHeight=20.5\nButtonCount=0\n");
}

TEST_F(PaletteDefinition, DamagedCountsNeitherHangNorLoseTheDefinition) {
    struct Case {
        const char* name;
        const char* file;
        int error;  // raised before anything is written; 0: the rewrite goes ahead
    };
    const Case cases[] = {
        {"button count no number", "[Toolbar.Symbols]\nButtonCount=lots\nButton0=Create Symbol:A\\\\\\\\\n", 0},
        {"button count past 16 bits", "[Toolbar.Symbols]\nButtonCount=99999999999\n", 0},
        {"negative button count", "[Toolbar.Symbols]\nButtonCount=-5\n", 0},
        {"icon set count no number", "[Toolbar.Symbols]\nButtonCount=0\n[Functions]\nIconSetCount=junk\n", 13},
        {"icon set count past 16 bits", "[Toolbar.Symbols]\nButtonCount=0\n[Functions]\nIconSetCount=70000\n", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.file);
        SymbolPaletteSetup setup = ThreeSymbols();
        const std::int32_t raised = vanilla_testing::raisedError([&] { WriteSymbolPalette(setup); });
        EXPECT_EQ(raised, c.error);
        if (c.error) {
            EXPECT_EQ(Bars(), c.file) << "a refused rewrite touches nothing";
        } else {
            EXPECT_EQ(Check("assert ini['Toolbar.Symbols']['ButtonCount'] == '6'\n"), "");
        }
    }
}

TEST_F(PaletteDefinition, NoLibraryOrNoBarNameWritesNothing) {
    Write(kOldPalette);
    SymbolPaletteSetup setup = ThreeSymbols();
    setup.barName.clear();
    WriteSymbolPalette(setup);
    m::ObctrlsLibrary = {};
    setup.barName = "Symbols";
    WriteSymbolPalette(setup);
    EXPECT_EQ(Bars(), kOldPalette);
}

// The CAPTURE main window with a palette bar "Symbols" beside its default bars.
class PaletteBar : public mainwin_testing::ToolbarWindowTest {
protected:
    void SetUp() override {
        ToolbarWindowTest::SetUp();
        std::ofstream(m::TrevastDir + "BARS.INI", std::ios::binary | std::ios::trunc)
            << BARSGEN::DefaultBarsIni();
    }
    void TearDown() override {
        if (application_) application_->window = nullptr;
        ToolbarWindowTest::TearDown();
    }
    // The window of the mode, its library handed the members that draw the palette.
    frmTrevast& OpenWithPalette(std::int16_t mode) {
        frmTrevast& window = Open(mode);
        application_ = platform::com::make_object<symbol_palette_testing::PaletteApplication>();
        application_->window = &window;
        barkit::globalLibrary().ShellApplicationObject(application_.get());
        return window;
    }
    panelkit::ObToolbar* SymbolsBar() {
        auto& bars = W().bar();
        for (std::int16_t i = bars.LBound(); i <= bars.UBound(); ++i)
            if (bars.exists(i) && bars(i).Tag().starts_with("Name=Symbols")) return &bars(i);
        return nullptr;
    }
    static std::vector<std::string> Commands(panelkit::ObToolbar& bar) {
        std::vector<std::string> commands;
        for (const auto& b : bar.buttons()->entries()) commands.push_back(b->Command());
        return commands;
    }
    platform::com::Ptr<symbol_palette_testing::PaletteApplication> application_;
};

TEST_F(PaletteBar, TheWindowsPaletteIsRebuiltWithItsButtons) {
    OpenWithPalette(3);
    panelkit::ObToolbar* bar = SymbolsBar();
    ASSERT_NE(bar, nullptr);
    // The default palette holds its edit button alone.
    ASSERT_EQ(Commands(*bar), (std::vector<std::string>{"EditSymbolPalette", ""}));
    SymbolPaletteSetup setup;
    setup.barName = "Symbols";
    setup.symbolNames = {"Oak", "Pine", "Yew"};
    setup.symbolChecked = {true, false, true};
    setup.buttonSize = 30;
    WriteSymbolPalette(setup);
    bar = SymbolsBar();
    ASSERT_NE(bar, nullptr);
    // Each symbol and the break after it.
    EXPECT_EQ(Commands(*bar), (std::vector<std::string>{"Create Symbol:Oak\\\\\\\\", "", "Create Symbol:Yew\\\\\\\\", ""}));
    EXPECT_EQ(bar->buttons()->entries().front()->ToolTipText(), "Oak - current layer");
    // Rewritten with one symbol fewer, the bar follows.
    setup.symbolChecked = {true};
    WriteSymbolPalette(setup);
    bar = SymbolsBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->buttonCount(), 2);
    // The other bars keep their buttons.
    EXPECT_GT(W().bar()(0).buttonCount(), 0);
}

}  // namespace
