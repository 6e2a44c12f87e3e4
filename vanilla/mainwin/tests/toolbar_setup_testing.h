// The symbol palette set-up window's fixture: the capture mode's window with the real toolbar
// library's bars, a "Symbols" bar among them, over a document whose shape dictionary holds the
// test's symbols (and the engine's "Default").
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "panelkit/OBTOOLBAR.h"
#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/ini/ini.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "vanilla/mainwin/frmToolbarSetup.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/mainwin/tests/symbol_palette_testing.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "panelkit/barkit/OBCTRLSWORKSPACE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace toolbar_setup_testing {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using platform::ini::WritePrivateProfileString;

inline constexpr const char* kLimitMessage = "You cannot have more than 45 symbols on the symbol palette";

inline std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The window of the capture mode with a "Symbols" bar among its bars (unless `withPalette` is
// false), over a document whose symbols are `symbols`.
class ToolbarSetup : public mainwin_testing::ToolbarWindowTest {
protected:
    void SetUp() override { ToolbarWindowTest::SetUp(); }
    void TearDown() override {
        m::MapSymbolsToLayers = false;
        if (application_) application_->window = nullptr;
        frmToolbarSetup& setup = S();
        if (setup.loaded()) setup.Unload();
        ToolbarWindowTest::TearDown();
    }
    void Start(const std::vector<std::string>& symbols, bool withPalette = true,
               const std::vector<std::string>& buttons = {"EditSymbolPalette", "!SOFTBREAK"}) {
        std::filesystem::create_directories(platform::testing::testHome() / "symbols");
        std::ofstream sym(platform::testing::testHome() / "symbols" / "orbelgis.sym", std::ios::binary);
        for (const std::string& name : symbols) sym << "DEFINE VECTOR " << name << "\nCIRCLE 0,0 8000\nEND\n";
        sym.close();
        given = symbols;
        bars = m::TrevastDir + "BARS.INI";
        const char* file = bars.c_str();
        if (!withPalette) {
            // The default toolbars end CAPTURE's set with the palette bar: take it out.
            WritePrivateProfileString("Capture.MainView.Toolbars", "BarCount", "5", file);
            WritePrivateProfileString("Capture.MainView.Toolbars", "Bar5", nullptr, file);
            WritePrivateProfileString("Toolbar.Symbols", nullptr, nullptr, file);
        } else {
            WritePrivateProfileString("Capture.MainView.Toolbars", "BarCount", "6", file);
            WritePrivateProfileString("Capture.MainView.Toolbars", "Bar5", "Name=Symbols;Home=Top;Visible=Yes", file);
            WritePrivateProfileString("Toolbar.Symbols", "ButtonCount", std::to_string(buttons.size()).c_str(), file);
            // The icons of the palette's first entries are the default set's.
            WritePrivateProfileString("Toolbar.Symbols", "ButtonSize", "24", file);
            char size[16] = {};
            for (const char* key : {"BitmapWidth", "BitmapHeight"}) {
                platform::ini::GetPrivateProfileString("Toolbar.Navigate", key, "16", size, sizeof size, file);
                WritePrivateProfileString("Toolbar.Symbols", key, size, file);
            }
            for (std::size_t k = 0; k < buttons.size(); ++k)
                WritePrivateProfileString("Toolbar.Symbols", ("Button" + std::to_string(k)).c_str(),
                                          buttons[k].c_str(), file);
            WritePrivateProfileString("Functions", "EditSymbolPalette", "PUSH,0/0/,Edit symbol palette", file);
            for (const std::string& b : buttons)
                if (b != "!SOFTBREAK" && b != "EditSymbolPalette")
                    WritePrivateProfileString("Functions", b.c_str(), "PUSH,0/0/,symbol", file);
        }
        Open(3);
        // The library draws the palette's buttons through the application's members.
        application_ = com::make_object<symbol_palette_testing::PaletteApplication>();
        application_->window = &W();
        barkit::globalLibrary().ShellApplicationObject(application_.get());
        // The document's settings turn it on by default; the cases that want it say so.
        m::MapSymbolsToLayers = false;
        library = Late(m::ObctrlsLibrary);
    }
    frmToolbarSetup& S() { return forms::ThisModule().instance<frmToolbarSetup>(); }
    // The list index of a symbol (the dictionary holds "Default" among the given ones).
    std::int16_t At(const std::string& name) {
        for (std::int16_t i = 0; i < S().SymbolCount(); ++i)
            if (S().SymbolName(i) == name) return i;
        ADD_FAILURE() << "no symbol " << name;
        return 0;
    }
    void Click(const std::string& name) { ClickSymbol(At(name)); }
    // The user's click on a list entry: the list's selection moves, then its Click.
    void ClickSymbol(std::int16_t index) {
        S().lstSymbol().put("ListIndex", Variant(index));
        S().lstSymbol_Click();
    }
    // The marks of the given symbols, in their order.
    std::string Marks() {
        std::string marks;
        for (const std::string& name : given)
            marks += vb::CStr(S().lstSymbol().get("List", {Variant(At(name))}))[0] == '\x02' ? 'x' : '.';
        return marks;
    }
    std::string& Layer(const std::string& name) { return S().symbolLayer[static_cast<std::size_t>(At(name))]; }
    // The window's bar of that name (the first).
    Variant BarNamed(const std::string& name) {
        for (std::int16_t i = W().bar().LBound(); i <= W().bar().UBound(); ++i) {
            if (!W().bar().exists(i)) continue;
            const Variant face = Variant::adopt(W().bar()(i).dispatch().detach());
            if (vb::CStr(library.call("ObTBarName", {face})) == name) return face;
        }
        return {};
    }

    std::string bars;
    Late library;
    std::vector<std::string> given;
    com::Ptr<symbol_palette_testing::PaletteApplication> application_;
};

}  // namespace toolbar_setup_testing
