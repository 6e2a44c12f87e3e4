// The plot request on the real main window and document: the print template dialog over the
// platform's printer list (a fixed system part installed) and a PRINT.CFG in the home, the
// default printer written to WIN.INI, the template variant for the open map views, and the
// plot viewer started with its arguments each whole (a stand-in program records them).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QString>

#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/forms/app.h"
#include "platform/ini/ini.h"
#include "platform/print/printers.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/win/metrics.h"
#include "platform/win/window.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/LOGIN_MODULE.h"
#include "vanilla/startup/frmSelectTemplate.h"
#include "vanilla/startup/tests/edition_testing.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace forms = platform::forms;
namespace m = TREVAST_MODULE;
namespace fs = std::filesystem;
using com::Variant;

// A top-level window of the process that keeps the settings changes it is told of (the
// section name, empty for none).
class SettingsListener final : public platform::win::WindowTarget {
public:
    SettingsListener() : handle(platform::win::registerWindowTarget(this)) {}
    ~SettingsListener() override { platform::win::unregisterWindowTarget(handle); }
    std::intptr_t deliver(std::uint32_t message, std::uintptr_t, std::intptr_t lParam) override {
        if (message == platform::win::WM_SETTINGCHANGE)
            sections.push_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    }
    std::intptr_t deliverFromOtherThread(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        return deliver(message, wParam, lParam);
    }
    platform::win::HWND handle;
    std::vector<std::string> sections;
};

class PlotRequest : public edition_testing::EditionTest {
protected:
    void SetUp() override {
        EditionTest::SetUp();
        // The form controls' classes (the copies' spin control), registered for every test.
        std::string error;
        auto* library = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
        ASSERT_NE(library, nullptr) << error;
        ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
        SCREEN_MODULE::ScreenTwipsPerPixelX = SCREEN_MODULE::ScreenTwipsPerPixelY = 15;
        previous_ = platform::print::installPrinterSource(std::make_unique<platform::print::FixedPrinters>(
            std::vector<platform::print::PrinterRecord>{{"Plotter A0", "CUPS", "Plotter A0"},
                                                        {"Office Laser", "CUPS", "Office Laser"}}));
        platform::ini::WriteProfileString("windows", "device", "Office Laser,CUPS,Office Laser");
        forms::Printer().followDefault();
        home_ = platform::testing::testHome();
        stub_ = (home_ / "pageshow").string();
        fs::copy_file(PAGESHOW_STUB, stub_, fs::copy_options::overwrite_existing);
        INIFILE_MODULE::SetINIFileString("Printing", "Pageshow", stub_);
        Config("[Landscape]\nStandard=STANDARD.LPT\nOther Folder=/elsewhere/A3.LPT\nNoDot=PLAIN\n"
               "default=Other Folder\n[Portrait]\nDEFAULT=Tall\n");
        LOGIN_MODULE::LoggedInUser = "jsmith";
        View().call("ZoomTo", {Variant(1250.0), Variant(500.0), Variant(500.0)});
    }
    void TearDown() override {
        if (Dialog().loaded()) Dialog().Unload();
        LOGIN_MODULE::LoggedInUser.clear();
        platform::print::installPrinterSource(std::move(previous_));
        EditionTest::TearDown();
    }
    void Config(const std::string& text) { std::ofstream(home_ / "PRINT.CFG") << text; }
    static frmSelectTemplate& Dialog() { return forms::ThisModule().instance<frmSelectTemplate>(); }
    void Open() { window_->mnuFilePrint_Click(); }
    static std::vector<std::string> Items(forms::ComboBox& combo) {
        std::vector<std::string> items;
        for (std::int16_t i = 0; i < combo.ListCount(); ++i) items.push_back(combo.List(i));
        return items;
    }
    // What the stand-in recorded (waiting at most ten seconds for it), the record then removed.
    std::vector<std::string> Recorded() {
        const fs::path file = home_ / "pageshow.args";
        for (int i = 0; i < 1000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        {
            std::ifstream in(file);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
        }
        fs::remove(file);
        return lines;
    }
    std::vector<std::string> Expected(const std::string& templateArgument, const std::string& copies,
                                      const std::string& user) {
        return {"program=" + stub_, "state=1",  "arg=" + templateArgument, "arg=/C",    "arg=" + copies,
                "arg=/M",           "arg=USER=" + user, "arg=/N",          "arg=/S",    "arg=1250"};
    }
    static std::string DefaultPrinter() {
        char buffer[256] = {};
        const auto n = platform::ini::GetProfileString("windows", "device", "", buffer, sizeof buffer);
        return std::string(buffer, n);
    }
    fs::path home_;
    std::string stub_;
    std::unique_ptr<platform::print::PrinterSource> previous_;
};

TEST_F(PlotRequest, OpeningListsThePrintersAndTheOrientationsTemplates) {
    Open();
    frmSelectTemplate& d = Dialog();
    EXPECT_EQ(d.Caption(), "Print Template");
    EXPECT_EQ(Items(d.cmbPrinter()), (std::vector<std::string>{"Plotter A0", "Office Laser", "Orbel PDF"}));
    EXPECT_EQ(d.cmbPrinter().Text(), "Office Laser");
    EXPECT_TRUE(d.optLandscape().Value());
    EXPECT_EQ(Items(d.cmbTemplate()), (std::vector<std::string>{"Standard", "Other Folder", "NoDot"}));
    EXPECT_EQ(d.cmbTemplate().Text(), "Other Folder");
    EXPECT_TRUE(d.cmdOK().Enabled());
    EXPECT_EQ(d.txtCopies().Text(), "1");
    EXPECT_EQ(vb::CSng(d.spnCopies().get("Value")), 1.0f);
    // Shown above the main window, not modal.
    EXPECT_TRUE(d.Visible());
    EXPECT_EQ(static_cast<platform::win::HWND>(platform::win::GetWindowLong(d.hWnd(), platform::win::GWL_HWNDPARENT)),
              window_->hWnd());
    d.Move(0, 0);
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(d.widget()), "select_template"));

    // Portrait holds only its default: no template, OK greyed, the printer kept.
    d.cmbPrinter().setListIndex(0);
    d.optPortrait().setValue(true);
    EXPECT_TRUE(Items(d.cmbTemplate()).empty());
    EXPECT_FALSE(d.cmdOK().Enabled());
    EXPECT_EQ(d.cmbPrinter().Text(), "Plotter A0");
    d.optLandscape().setValue(true);
    EXPECT_EQ(d.cmbTemplate().Text(), "Other Folder");
    EXPECT_TRUE(d.cmdOK().Enabled());

    // The copies follow the spin control; a text that is no number beeps and goes back.
    d.spnCopies().put("Value", Variant(4.0f));
    d.spnCopies_Change(4);
    EXPECT_EQ(d.txtCopies().Text(), "4");
    d.txtCopies().setText("7");
    bool cancel = false;
    d.txtCopies_Validate(cancel);
    EXPECT_EQ(vb::CSng(d.spnCopies().get("Value")), 7.0f);
    const std::int32_t beeps = platform::win::beepCount();
    d.txtCopies().setText("seven");
    d.txtCopies_Validate(cancel);
    EXPECT_EQ(platform::win::beepCount(), beeps + 1);
    EXPECT_EQ(d.txtCopies().Text(), "7");
}

TEST_F(PlotRequest, OKMakesThePrinterTheDefaultAndStartsTheViewerWithEachArgumentWhole) {
    std::ofstream(home_ / "A3_1.LPT") << "template";
    std::ofstream(home_ / "PLAIN_1.") << "template";
    struct Case {
        const char* what;
        const char* chosen;
        std::string user, copies, templateArgument;
    } const cases[] = {
        {"a variant missing gives /D", "Standard", "jsmith", "2", "/D"},
        {"a template of another folder is looked for in the home", "Other Folder", "jsmith", "1",
         (home_ / "A3_1.LPT").string()},
        {"a template without an extension ends in a dot", "NoDot", "jsmith", "3", (home_ / "PLAIN_1.").string()},
        {"a typed name with blanks and a switch is one argument", "Standard", "x /S 1", "1", "/D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LOGIN_MODULE::LoggedInUser = c.user;
        Open();
        Dialog().cmbPrinter().setListIndex(0);
        VALUE_MODULE::SelectListText(Dialog().cmbTemplate(), c.chosen);
        Dialog().txtCopies().setText(c.copies);
        Dialog().cmdOK().setValue(true);
        EXPECT_FALSE(Dialog().loaded()) << "the dialog closes";
        EXPECT_EQ(Recorded(), Expected(c.templateArgument, c.copies, c.user));
        EXPECT_EQ(DefaultPrinter(), "Plotter A0,CUPS,Plotter A0");
    }
    EXPECT_TRUE(boxes().boxes().empty());

    // Every top-level window hears of the change; only the Windows 95 family names the section.
    const SettingsListener listener;
    const std::int32_t version = m::WindowsVersion;
    for (const bool family95 : {false, true}) {
        m::WindowsVersion = family95 ? static_cast<std::int32_t>(0x80000004u) : 4;
        Open();
        Dialog().SetDefaultPrinter(forms::Printers()(1));
        Dialog().Unload();
    }
    m::WindowsVersion = version;
    EXPECT_EQ(listener.sections, (std::vector<std::string>{"", "windows"}));
    EXPECT_EQ(DefaultPrinter(), "Office Laser,CUPS,Office Laser");
}

TEST_F(PlotRequest, ThreeOpenViewsArePlottedAndFourAreRefused) {
    std::ofstream(home_ / "STANDARD_3.LPT") << "template";
    com::Late view = View();
    m::OpenCentredFloatingView(view, 500, 500);
    m::OpenCentredFloatingView(view, 500, 500);
    ASSERT_EQ(frmSelectTemplate::OpenMapViews(), 3);
    Open();
    VALUE_MODULE::SelectListText(Dialog().cmbTemplate(), "Standard");
    Dialog().cmdOK().setValue(true);
    EXPECT_EQ(Recorded(), Expected((home_ / "STANDARD_3.LPT").string(), "1", "jsmith"));

    m::OpenCentredFloatingView(view, 500, 500);
    Open();
    Dialog().cmbPrinter().setListIndex(2);
    VALUE_MODULE::SelectListText(Dialog().cmbTemplate(), "Standard");
    answerNextMessage(1);
    Dialog().cmdOK().setValue(true);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].text, "The number of views exceeds the maximum for plotting please select only 3");
    EXPECT_FALSE(Dialog().loaded());
    EXPECT_FALSE(fs::exists(home_ / "pageshow.args"));
    // The printer was made the default before the check, and stays so.
    EXPECT_EQ(DefaultPrinter(), "Orbel PDF,Orbel,PDF:");
}

TEST_F(PlotRequest, TheViewerMustBeThereToPrint) {
    EXPECT_TRUE(m::PageshowExists());
    // A floating view's load enables its File > Print as the viewer's file is there or not.
    com::Late view = View();
    const auto printEnabled = [&] {
        m::OpenCentredFloatingView(view, 500, 500);
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        auto& floating = dynamic_cast<frmTrevast&>(loaded.Item(static_cast<std::int16_t>(loaded.Count() - 1)));
        const bool enabled = floating.mnuFilePrint().Enabled();
        floating.Unload();
        return enabled;
    };
    EXPECT_TRUE(printEnabled());
    INIFILE_MODULE::SetINIFileString("Printing", "Pageshow", stub_ + ".gone");
    EXPECT_FALSE(m::PageshowExists());
    EXPECT_FALSE(printEnabled());
    answerNextMessage(1);
    m::LaunchPageshow({"/D"});
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].text, "Plot template viewer '" + stub_ + ".gone' not found");
    // No path at all starts nothing and says nothing.
    INIFILE_MODULE::SetINIFileString("Printing", "Pageshow", "");
    m::LaunchPageshow({"/D"});
    EXPECT_EQ(boxes().boxes().size(), 1u);
    // By default the viewer is PAGESHOW.EXE in the databases folder, found whatever its case.
    platform::ini::WritePrivateProfileString("Printing", "Pageshow", nullptr, m::MainIniPath.c_str());
    EXPECT_EQ(m::PageshowPath(), m::TrevastDir + "PAGESHOW.EXE");
    fs::create_directories(m::TrevastDir);
    std::ofstream(m::TrevastDir + "pageshow.exe") << "";
    EXPECT_TRUE(m::PageshowExists());
}

// The plot request's own arguments start the real viewer: it opens the template they name,
// with the user's name for its User tag and the view's scale, and (asked for a screenshot)
// writes its window with the frames this process's engine serves.
TEST_F(PlotRequest, TheArgumentsItSendsStartTheRealViewer) {
    INIFILE_MODULE::SetINIFileString("Printing", "Pageshow", PAGESHOW_PROGRAM);
    const fs::path shot = home_ / "viewer.png";
    std::vector<std::string> arguments =
        frmSelectTemplate::PageshowArguments(PLOT_SHEET, "2", "jo", 2500);
    arguments.insert(arguments.end(), {"--screenshot", shot.string()});
    m::LaunchPageshow(arguments);
    // The viewer asks this process's engine for its frames' maps: the loop turns meanwhile.
    QImage picture;
    for (int i = 0; i < 6000 && !picture.load(QString::fromStdString(shot.string())); ++i) {
        forms::doEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(picture.isNull()) << shot;
    EXPECT_TRUE(platform::testing::matchesGolden(picture, "select_template_viewer"));
}

}  // namespace
