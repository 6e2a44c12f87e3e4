// The common dialog's file-open, save-as, colour and printer set-up, answered by the
// scripted prompter as the user would.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "forms_testing.h"
#include "platform/forms/commondialog.h"
#include "platform/gdi/printer.h"
#include "platform/gdi/syscolours.h"
#include "platform/ini/ini.h"
#include "platform/print/devmode.h"
#include "platform/print/printers.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

namespace {

using namespace formstest;
namespace ui = platform::ui;
using namespace std::string_literals;

struct frmOpen : Form {
    explicit frmOpen(Module& m) : Form("frmOpen", m) {}
    CommonDialog* dlg = nullptr;

protected:
    void createControls() override { dlg = &add<CommonDialog>("dlgOpen"); }
};

class CommonDialogTest : public FormsTest {
protected:
    ui::ScriptedPrompter& prompter() { return platform::testing::scriptedPrompter(); }
    CommonDialog& dialog() {
        form.Load();
        return *form.dlg;
    }
    void TearDown() override {
        form.Unload();
        FormsTest::TearDown();
    }
    // The answer the user gives: the selection text as the dialog hands it back.
    void answer(const std::string& selection) {
        prompter().expectFileDialog(
            [selection](const ui::FileDialogRequest& r) { return ui::FileDialogAnswer::choose(r, selection); });
    }
    frmOpen form{module};
};

TEST_F(CommonDialogTest, TheRequestCarriesTitleFilterFlagsAndFolder) {
    CommonDialog& d = dialog();
    d.setDialogTitle("Select File For Gazetteer Build");
    d.setFilter("NTF Files|*.ntf");
    d.setFlags(0x80200);
    d.setInitDir("/data/ntf");
    d.setFileName("");
    answer("/data/ntf/a.ntf");
    d.ShowOpen();
    ASSERT_EQ(prompter().fileDialogs().size(), 1u);
    const ui::FileDialogRequest& r = prompter().fileDialogs()[0];
    EXPECT_EQ(r.title, "Select File For Gazetteer Build");
    EXPECT_EQ(r.filterPairs(), (std::vector<std::pair<std::string, std::string>>{{"NTF Files", "*.ntf"}}));
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.flags, 0x80200u);
    EXPECT_EQ(r.initialFolder, "/data/ntf");
    EXPECT_EQ(d.FileName(), "/data/ntf/a.ntf");
    EXPECT_EQ(d.FileTitle(), "a.ntf");
}

// The read-only box shows unless HideReadOnly is set; ReadOnly starts it ticked and comes
// back as the user left it, a cancel leaving the flags alone.
TEST_F(CommonDialogTest, TheReadOnlyBoxFollowsAndSetsTheFlag) {
    CommonDialog& d = dialog();
    const struct {
        std::int32_t flags;
        bool shown, startsTicked, ticked, cancel;
        std::int32_t after;
    } cases[] = {
        {2, true, false, true, false, 3},
        {3, true, true, false, false, 2},
        {3, true, true, false, true, 3},
        {4 | 2, false, false, false, false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        d.setFlags(c.flags);
        prompter().expectFileDialog([&c](const ui::FileDialogRequest& r) {
            if (c.cancel) return ui::FileDialogAnswer::cancel();
            ui::FileDialogAnswer a = ui::FileDialogAnswer::choose(r, "/maps/a.qdf");
            if (!a.checks.empty()) a.checks[0] = c.ticked;
            return a;
        });
        d.ShowOpen();
        const ui::FileDialogRequest& r = prompter().fileDialogs().back();
        ASSERT_EQ(r.checks.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(r.checks[0].checked, c.startsTicked);
        }
        EXPECT_EQ(d.Flags(), c.after);
    }
}

// One file comes back as its path, several as the folder and the names between NULs; a
// selection that does not fit the buffer with its closing NUL raises 20476.
TEST_F(CommonDialogTest, OneThreeAndTooManyFiles) {
    const std::string three = "/data/ntf\0a.ntf\0b.ntf\0c.ntf"s;
    const std::string many = "/data/ntf"s + std::string(1, '\0') + std::string(40, 'x');
    struct Case {
        const char* what;
        std::string selection;
        std::int16_t maxFileSize;
        int error;
        std::string fileName;
    } cases[] = {
        {"one", "/data/ntf/a.ntf", 32767, 0, "/data/ntf/a.ntf"},
        {"three", three, 32767, 0, three},
        {"exactly fits", three, static_cast<std::int16_t>(three.size() + 1), 0, three},
        {"too many", many, static_cast<std::int16_t>(many.size()), 20476, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommonDialog& d = dialog();
        d.setFlags(0x80200);
        d.setFileName("old");
        d.setMaxFileSize(c.maxFileSize);
        answer(c.selection);
        EXPECT_EQ(errorOf([&] { d.ShowOpen(); }), c.error);
        EXPECT_EQ(d.FileName(), c.fileName);
    }
}

TEST_F(CommonDialogTest, CancelRaisesOnlyWhenAskedAndChangesNothing) {
    CommonDialog& d = dialog();
    d.setFileName("/kept.mdb");
    prompter().expectFileDialog(ui::FileDialogAnswer::cancel());
    EXPECT_EQ(errorOf([&] { d.ShowOpen(); }), 0);
    EXPECT_EQ(d.FileName(), "/kept.mdb");
    d.setCancelError(true);
    prompter().expectFileDialog(ui::FileDialogAnswer::cancel());
    EXPECT_EQ(errorOf([&] { d.ShowOpen(); }), 32755);
    EXPECT_EQ(d.FileName(), "/kept.mdb");
}

// A single name typed without an extension takes the default one, however the caller spells
// it ("mdb", ".mdb", "*.mdb"); a name with its own, or a multiple selection, is kept as given.
TEST_F(CommonDialogTest, DefaultExtensionGoesOnlyToANameWithoutOne) {
    struct Case {
        std::string ext, typed, expected;
    } cases[] = {
        {"mdb", "/db/new", "/db/new.mdb"},
        {"mdb", "/db.d/new", "/db.d/new.mdb"},
        {"mdb", "/db/old.MDB", "/db/old.MDB"},
        {"mdb", "/db\0a\0b"s, "/db\0a\0b"s},
        {"*.qdf", "/maps/new", "/maps/new.qdf"},
        {".qdf", "/maps/new", "/maps/new.qdf"},
        {"*.qdf", "/maps/mine.map", "/maps/mine.map"},
        {"*.*", "/maps/new", "/maps/new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext + " " + c.expected);
        CommonDialog& d = dialog();
        d.setDefaultExt(c.ext);
        answer(c.typed);
        d.ShowOpen();
        EXPECT_EQ(d.FileName(), c.expected);
    }
}

TEST_F(CommonDialogTest, LateBoundMembersAndAction) {
    CommonDialog& d = dialog();
    Object& o = d;
    o.put("DialogTitle", toVariant(std::string("Select Database")));
    o.put("CancelError", toVariant(true));
    EXPECT_EQ(TypeName(o), "CommonDialog");
    EXPECT_EQ(errorOf([&] { o.put("MaxFileSize", toVariant(std::int16_t{0})); }), 380);
    answer("/db/x.mdb");
    o.put("Action", toVariant(std::int16_t{1}));
    EXPECT_EQ(fromVariant<std::string>(o.get("FileName")), "/db/x.mdb");
    EXPECT_EQ(prompter().fileDialogs().back().title, "Select Database");
    EXPECT_FALSE(prompter().fileDialogs().back().save);
    o.put("Color", toVariant(std::int32_t{0x123456}));
    EXPECT_EQ(fromVariant<std::int32_t>(o.get("Color")), 0x123456);
}

// Action 2 saves, 3 picks a colour, 4 a font, 5 sets up the printer; the help dialog (6) and
// numbers of no dialog raise 380 and ask nothing.
TEST_F(CommonDialogTest, EachActionShowsItsDialog) {
    CommonDialog& d = dialog();
    Object& o = d;
    for (const std::int16_t action : {0, 6, 7, -1}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(errorOf([&] { o.put("Action", toVariant(action)); }), 380);
    }
    EXPECT_TRUE(prompter().fileDialogs().empty());
    EXPECT_TRUE(prompter().colorDialogs().empty());
    EXPECT_TRUE(prompter().printerDialogs().empty());
    EXPECT_TRUE(prompter().fontDialogs().empty());
    answer("/out/x.ntf");
    o.put("Action", toVariant(std::int16_t{2}));
    ASSERT_EQ(prompter().fileDialogs().size(), 1u);
    EXPECT_TRUE(prompter().fileDialogs()[0].save);
    prompter().expectColorDialog(ui::ColorDialogAnswer::choose(0x0000FF));
    o.put("Action", toVariant(std::int16_t{3}));
    EXPECT_EQ(d.Color(), 0x0000FF);
    prompter().expectPrinterDialog(ui::PrinterDialogAnswer::cancel());
    o.put("Action", toVariant(std::int16_t{5}));
    EXPECT_EQ(prompter().printerDialogs().size(), 1u);
    // The late-bound methods show the same dialogs.
    answer("/out/y.ntf");
    o.call("ShowSave");
    EXPECT_EQ(d.FileName(), "/out/y.ntf");
    prompter().expectColorDialog(ui::ColorDialogAnswer::choose(0x00FF00));
    o.call("ShowColor");
    EXPECT_EQ(d.Color(), 0x00FF00);
    prompter().expectPrinterDialog(ui::PrinterDialogAnswer::cancel());
    o.call("ShowPrinter");
    EXPECT_EQ(prompter().printerDialogs().size(), 2u);
    prompter().expectFontDialog(ui::FontDialogAnswer::cancel()).expectFontDialog(ui::FontDialogAnswer::cancel());
    o.put("Action", toVariant(std::int16_t{4}));
    o.call("ShowFont");
    EXPECT_EQ(prompter().fontDialogs().size(), 2u);
}

// The font dialog: the request carries the font, the colour and what the flags ask; an answer
// sets every property, fractions of points kept; a cancel leaves every one as it was.
TEST_F(CommonDialogTest, FontDialogAnswersAndCancels) {
    CommonDialog& d = dialog();
    Object& o = d;
    o.put("FontName", Variant::from_utf8("Arial"));
    o.put("FontSize", toVariant(10.5));
    o.put("FontItalic", toVariant(true));
    d.setColor(0x336699);
    d.setFlags(259);
    ui::FontDialogAnswer chosen{false, "Liberation Serif", 12.5, true, false, true, true, 0x0000FF};
    prompter().expectFontDialog([&](const ui::FontDialogRequest& r) {
        EXPECT_EQ(r.name, "Arial");
        EXPECT_EQ(r.size, 10.5);
        EXPECT_TRUE(r.italic);
        EXPECT_FALSE(r.bold);
        EXPECT_EQ(r.color, 0x336699u);
        EXPECT_TRUE(r.screenFonts && r.printerFonts && r.effects);
        return chosen;
    });
    d.ShowFont();
    EXPECT_EQ(fromVariant<std::string>(o.get("FontName")), "Liberation Serif");
    EXPECT_EQ(fromVariant<double>(o.get("FontSize")), 12.5);
    EXPECT_TRUE(d.FontBold());
    EXPECT_FALSE(d.FontItalic());
    EXPECT_TRUE(d.FontUnderline());
    EXPECT_TRUE(d.FontStrikethru());
    EXPECT_EQ(d.Color(), 0x0000FF);

    // The same font chosen back keeps 10.5 points as it came.
    d.setFontSize(10.5);
    prompter().expectFontDialog([](const ui::FontDialogRequest& r) { return ui::FontDialogAnswer::choose(r); });
    d.ShowFont();
    EXPECT_EQ(d.FontSize(), 10.5);

    // Without effects the colour is not the dialog's to change.
    d.setFlags(1);
    prompter().expectFontDialog([&](const ui::FontDialogRequest& r) {
        EXPECT_FALSE(r.effects);
        EXPECT_FALSE(r.printerFonts);
        return chosen;
    });
    d.setColor(0x112233);
    d.ShowFont();
    EXPECT_EQ(d.Color(), 0x112233);

    for (const bool cancelError : {false, true}) {
        SCOPED_TRACE(cancelError);
        d.setFontName("DejaVu Sans");
        d.setFontSize(9.25);
        d.setFontBold(false);
        d.setFlags(259);
        d.setCancelError(cancelError);
        prompter().expectFontDialog(ui::FontDialogAnswer::cancel());
        EXPECT_EQ(errorOf([&] { d.ShowFont(); }), cancelError ? 32755 : 0);
        EXPECT_EQ(d.FontName(), "DejaVu Sans");
        EXPECT_EQ(d.FontSize(), 9.25);
        EXPECT_FALSE(d.FontBold());
        EXPECT_EQ(d.Color(), 0x112233);
    }
    for (const double bad : {0.0, -1.0, 4096.0}) EXPECT_EQ(errorOf([&] { d.setFontSize(bad); }), 380) << bad;
}

// Save-as: a request marked save, with no read-only box under flag 4, the default extension
// added to a bare name, and Cancel raised as for the open dialog.
TEST_F(CommonDialogTest, SaveAsAsksForOneFileWithoutTheReadOnlyBox) {
    CommonDialog& d = dialog();
    d.setFlags(CommonDialog::cdlOFNHideReadOnly);
    d.setDefaultExt("NTF");
    answer("/out/roads");
    d.ShowSave();
    ASSERT_EQ(prompter().fileDialogs().size(), 1u);
    EXPECT_TRUE(prompter().fileDialogs()[0].save);
    EXPECT_TRUE(prompter().fileDialogs()[0].checks.empty());
    EXPECT_EQ(d.FileName(), "/out/roads.NTF");
    d.setCancelError(true);
    prompter().expectFileDialog(ui::FileDialogAnswer::cancel());
    EXPECT_EQ(errorOf([&] { d.ShowSave(); }), 32755);
}

// Save As over a folder holding roads.ntf: with flag 2 an existing name asks before it is
// replaced, No going back to the dialog with the name as chosen; without it nothing is asked.
TEST_F(CommonDialogTest, SaveAsAsksBeforeReplacingAnExistingFile) {
    const std::string out = (platform::testing::testHome() / "out").string();
    std::filesystem::create_directories(out);
    std::ofstream(out + "/roads.ntf") << "old";
    const std::string roads = out + "/roads.ntf";
    const std::string kept = "/old/kept.ntf";
    struct Case {
        const char* what;
        std::int32_t flags;
        bool cancelError;
        std::vector<std::string> typed;  // one a dialog; "" cancels it
        std::vector<int> replies;        // one a question
        int error;
        std::string fileName, fileTitle;
    } cases[] = {
        {"a new name", 6, true, {"fresh"}, {}, 0, out + "/fresh.ntf", "fresh.ntf"},
        {"replaced", 6, true, {"roads"}, {ui::IDYES}, 0, roads, "roads.ntf"},
        {"No, then another name", 6, true, {"roads", "other.ntf"}, {ui::IDNO}, 0, out + "/other.ntf", "other.ntf"},
        {"No twice, then Yes", 2, true, {"roads.ntf", "roads", "roads"}, {ui::IDNO, ui::IDNO, ui::IDYES}, 0, roads,
         "roads.ntf"},
        {"No, then Cancel raising", 6, true, {"roads", ""}, {ui::IDNO}, 32755, kept, ""},
        {"No, then Cancel", 6, false, {"roads", ""}, {ui::IDNO}, 0, kept, ""},
        {"not asked without flag 2", 4, true, {"roads"}, {}, 0, roads, "roads.ntf"},
        {"a folder of that name is not a file", 6, true, {"."}, {}, 0, out + "/.", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommonDialog& d = dialog();
        d.setDialogTitle("Export Area 7");
        d.setDefaultExt("*.ntf");
        d.setFlags(c.flags);
        d.setCancelError(c.cancelError);
        d.setFileName(kept);
        const std::size_t dialogsBefore = prompter().fileDialogs().size();
        const std::size_t boxesBefore = prompter().boxes().size();
        for (const std::string& name : c.typed)
            prompter().expectFileDialog([&out, name](const ui::FileDialogRequest& r) {
                return name.empty() ? ui::FileDialogAnswer::cancel() : ui::FileDialogAnswer::choose(r, out + "/" + name);
            });
        for (int reply : c.replies) prompter().expect(reply);
        EXPECT_EQ(errorOf([&] { d.ShowSave(); }), c.error);
        EXPECT_EQ(d.FileName(), c.fileName);
        if (c.error == 0 && c.fileName != kept) {
            EXPECT_EQ(d.FileTitle(), c.fileTitle);
        }
        EXPECT_EQ(prompter().pendingFileDialogs(), 0u);
        EXPECT_EQ(prompter().pending(), 0u);
        ASSERT_EQ(prompter().boxes().size() - boxesBefore, c.replies.size());
        for (std::size_t i = boxesBefore; i < prompter().boxes().size(); ++i) {
            const ui::MessageBoxRequest& box = prompter().boxes()[i];
            EXPECT_EQ(box.text, roads + " already exists. Do you want to replace it?");
            EXPECT_EQ(box.caption, "Export Area 7");
            EXPECT_EQ(box.style(), ui::MB_YESNO | ui::MB_ICONEXCLAMATION | ui::MB_DEFBUTTON2);
        }
        // Every dialog after a No starts from the name the user had chosen.
        ASSERT_EQ(prompter().fileDialogs().size() - dialogsBefore, c.typed.size());
        for (std::size_t i = dialogsBefore + 1; i < prompter().fileDialogs().size(); ++i) {
            EXPECT_TRUE(prompter().fileDialogs()[i].save);
            EXPECT_EQ(prompter().fileDialogs()[i].initialFile, roads);
        }
    }
}

// The read-only box of a Save As shows unless flag 4 hides it and comes back in flag 1, also
// after a No sent the user back to the dialog.
TEST_F(CommonDialogTest, SaveAsKeepsTheReadOnlyBoxAcrossAReturn) {
    const std::string path = (platform::testing::testHome() / "roads.ntf").string();
    std::ofstream(path) << "old";
    CommonDialog& d = dialog();
    d.setFlags(CommonDialog::cdlOFNOverwritePrompt);
    prompter().expectFileDialog([&path](const ui::FileDialogRequest& r) {
        ui::FileDialogAnswer a = ui::FileDialogAnswer::choose(r, path);
        a.checks.at(0) = true;
        return a;
    });
    prompter().expect(ui::IDNO, "already exists");
    prompter().expectFileDialog([&path](const ui::FileDialogRequest& r) { return ui::FileDialogAnswer::choose(r, path); });
    prompter().expect(ui::IDYES, "already exists");
    d.ShowSave();
    ASSERT_EQ(prompter().fileDialogs().size(), 2u);
    EXPECT_FALSE(prompter().fileDialogs()[0].checks.at(0).checked);
    EXPECT_TRUE(prompter().fileDialogs()[1].checks.at(0).checked);
    EXPECT_EQ(d.Flags(), CommonDialog::cdlOFNOverwritePrompt | CommonDialog::cdlOFNReadOnly);

    // A box cleared before a No and a Cancel is a cancelled show: the flag stays.
    prompter().expectFileDialog([&path](const ui::FileDialogRequest& r) {
        ui::FileDialogAnswer a = ui::FileDialogAnswer::choose(r, path);
        a.checks.at(0) = false;
        return a;
    });
    prompter().expect(ui::IDNO, "already exists");
    prompter().expectFileDialog(ui::FileDialogAnswer::cancel());
    d.ShowSave();
    EXPECT_EQ(d.Flags(), CommonDialog::cdlOFNOverwritePrompt | CommonDialog::cdlOFNReadOnly);
}

// The colour dialog starts from Color with flag 1 and opens its custom part with flag 2; a
// choice becomes Color, a cancel leaves it (raising 32755 with CancelError). A system colour
// starts the dialog from what it shows.
TEST_F(CommonDialogTest, TheColourDialogAndItsFlags) {
    const std::int32_t buttonFace = static_cast<std::int32_t>(0x8000000Fu);
    struct Case {
        std::int32_t flags;
        std::int32_t before;
        bool cancel, cancelError;
        std::uint32_t chosen;
        bool start, custom;
        std::uint32_t shown;
        std::int32_t after;
        int error;
    } cases[] = {
        {1, 0x336699, false, false, 0x010203, true, false, 0x336699, 0x010203, 0},
        {3, 0x336699, false, true, 0xFFFFFF, true, true, 0x336699, 0xFFFFFF, 0},
        {3, 0x336699, true, false, 0, true, true, 0x336699, 0x336699, 0},
        {3, 0x336699, true, true, 0, true, true, 0x336699, 0x336699, 32755},
        {0, 0x336699, false, false, 0x0000FF, false, false, 0x336699, 0x0000FF, 0},
        {3, buttonFace, true, false, 0, true, true, platform::gdi::GetSysColor(platform::gdi::COLOR_BTNFACE), buttonFace, 0},
        {3, buttonFace, false, false, 0xC0C0C0, true, true, platform::gdi::GetSysColor(platform::gdi::COLOR_BTNFACE),
         0xC0C0C0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + std::to_string(c.before) + (c.cancel ? " cancel" : ""));
        CommonDialog& d = dialog();
        d.setDialogTitle("Extended Colours");
        d.setFlags(c.flags);
        d.setColor(c.before);
        d.setCancelError(c.cancelError);
        prompter().expectColorDialog(c.cancel ? ui::ColorDialogAnswer::cancel() : ui::ColorDialogAnswer::choose(c.chosen));
        EXPECT_EQ(errorOf([&] { d.ShowColor(); }), c.error);
        EXPECT_EQ(d.Color(), c.after);
        const ui::ColorDialogRequest& r = prompter().colorDialogs().back();
        EXPECT_EQ(r.title, "Extended Colours");
        EXPECT_EQ(r.startFromColor, c.start);
        EXPECT_EQ(r.customOpen, c.custom);
        EXPECT_EQ(r.color, c.shown);
    }
}

// A fixed system printer list while a case runs, and CUPS pointed at nothing, so that
// without a source no system printer comes in.
class InstalledPrinters {
public:
    explicit InstalledPrinters(std::unique_ptr<platform::print::PrinterSource> source)
        : previous_(platform::print::installPrinterSource(std::move(source))),
          cups_(platform::sys::getEnv("CUPS_SERVER")) {
        platform::sys::setEnv("CUPS_SERVER", (platform::testing::testHome() / "no-cups.sock").string());
    }
    ~InstalledPrinters() {
        Printer().followDefault();
        platform::print::installPrinterSource(std::move(previous_));
        cups_ ? platform::sys::setEnv("CUPS_SERVER", *cups_) : platform::sys::unsetEnv("CUPS_SERVER");
    }

private:
    std::unique_ptr<platform::print::PrinterSource> previous_;
    std::optional<std::string> cups_;
};

// A value of WIN.INI as Python's configparser reads it (an independent reader).
std::string winIniByConfigparser(const std::string& section, const std::string& key) {
    const std::string file = (platform::sys::dataFolder() / "WIN.INI").string();
    const std::string command =
        "python3 -c 'import configparser, sys\n"
        "ini = configparser.ConfigParser(interpolation=None, strict=True)\n"
        "ini.optionxform = str\n"
        "ini.read_file(open(sys.argv[1], encoding=\"utf-8\"))\n"
        "print(ini[sys.argv[2]][sys.argv[3]], end=\"\")' '" +
        file + "' '" + section + "' '" + key + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

// The set-up lists the platform's printers in order, the default one current; a choice
// becomes the default printer, which WIN.INI then names for every reader.
TEST_F(CommonDialogTest, PrinterSetUpChoosesTheDefaultPrinter) {
    const InstalledPrinters system(std::make_unique<platform::print::FixedPrinters>(
        std::vector<platform::print::PrinterRecord>{{"Alpha", "CUPS", "Alpha"}, {"Beta", "CUPS", "Beta"},
                                                     {"Gamma", "CUPS", "Gamma"}}));
    CommonDialog& d = dialog();
    d.setDialogTitle("Print Setup");
    prompter().expectPrinterDialog(ui::PrinterDialogAnswer::choose("Gamma"));
    d.ShowPrinter();
    ASSERT_EQ(prompter().printerDialogs().size(), 1u);
    const ui::PrinterDialogRequest& r = prompter().printerDialogs()[0];
    EXPECT_EQ(r.title, "Print Setup");
    EXPECT_EQ(r.printers, (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Orbel PDF"}));
    EXPECT_EQ(r.current, "Orbel PDF");
    EXPECT_EQ(platform::gdi::defaultPrinterName(), "Gamma");
    EXPECT_EQ(Printer().DeviceName(), "Gamma");
    EXPECT_EQ(winIniByConfigparser("windows", "device"), "Gamma,CUPS,Gamma");

    // The next set-up starts from it; a name spelt in another case is the listed printer.
    prompter().expectPrinterDialog(ui::PrinterDialogAnswer::choose("orbel pdf"));
    d.ShowPrinter();
    EXPECT_EQ(prompter().printerDialogs()[1].current, "Gamma");
    EXPECT_EQ(winIniByConfigparser("windows", "device"), "Orbel PDF,Orbel,PDF:");

    // A cancel, or a name the list does not hold, leaves the default printer.
    d.setCancelError(true);
    for (const ui::PrinterDialogAnswer& a : {ui::PrinterDialogAnswer::cancel(), ui::PrinterDialogAnswer::choose("Delta")}) {
        prompter().expectPrinterDialog(a);
        EXPECT_EQ(errorOf([&] { d.ShowPrinter(); }), 32755);
        EXPECT_EQ(platform::gdi::defaultPrinterName(), "Orbel PDF");
    }
    d.setCancelError(false);
    prompter().expectPrinterDialog(ui::PrinterDialogAnswer::cancel());
    EXPECT_EQ(errorOf([&] { d.ShowPrinter(); }), 0);
    EXPECT_EQ(winIniByConfigparser("windows", "device"), "Orbel PDF,Orbel,PDF:");
}

// The set-up's page part: each printer's papers and current settings go out, the page
// chosen comes back as the printer's settings, which the printer calls read next.
TEST_F(CommonDialogTest, PrinterSetUpChoosesThePage) {
    namespace print = platform::print;
    print::PrinterCapabilities office;
    office.papers = {print::DMPAPER_A4, print::DMPAPER_LETTER};
    office.landscape = false;
    auto source = std::make_unique<print::FixedPrinters>(std::vector<print::PrinterRecord>{{"Office", "CUPS", "Office"}});
    source->offer("Office", office);
    const InstalledPrinters system(std::move(source));
    CommonDialog& d = dialog();
    prompter().expectPrinterDialog(ui::PrinterDialogAnswer::choose("Orbel PDF", print::DMPAPER_LETTER, 2, 2));
    d.ShowPrinter();
    ASSERT_EQ(prompter().printerDialogs().size(), 1u);
    const ui::PrinterDialogRequest& r = prompter().printerDialogs()[0];
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(r.pages[0], (ui::PrinterPage{{{9, "A4"}, {1, "Letter / ANSI A"}}, false, 9, 1, 1}));
    EXPECT_EQ(r.pages[1].papers.back(), (ui::PrinterPaper{256, "User-defined"}));
    EXPECT_TRUE(r.pages[1].landscape);

    print::DEVMODE now;
    ASSERT_EQ(print::DocumentProperties(0, 0, "Orbel PDF", &now, nullptr, print::DM_OUT_BUFFER), print::IDOK);
    EXPECT_EQ(now.dmPaperSize, print::DMPAPER_LETTER);
    EXPECT_EQ(now.dmOrientation, print::DMORIENT_LANDSCAPE);
    EXPECT_EQ(now.dmCopies, 2);
    EXPECT_EQ(platform::gdi::defaultPrinterName(), "Orbel PDF");

    // The next set-up starts from it; a page the printer does not take leaves its settings.
    prompter().expectPrinterDialog(ui::PrinterDialogAnswer::choose("Office", print::DMPAPER_A4, 2, 1));
    d.ShowPrinter();
    const ui::PrinterPage& pdf = prompter().printerDialogs()[1].pages[1];
    EXPECT_EQ(pdf.paper, print::DMPAPER_LETTER);
    EXPECT_EQ(pdf.orientation, 2);
    EXPECT_EQ(pdf.copies, 2);
    ASSERT_EQ(print::DocumentProperties(0, 0, "Office", &now, nullptr, print::DM_OUT_BUFFER), print::IDOK);
    EXPECT_EQ(now.dmOrientation, print::DMORIENT_PORTRAIT);
    EXPECT_EQ(platform::gdi::defaultPrinterName(), "Office");
}

TEST_F(CommonDialogTest, PrinterSetUpWithNoSystemPrintersOffersTheBuiltInOne) {
    const InstalledPrinters none(nullptr);
    CommonDialog& d = dialog();
    prompter().expectPrinterDialog(ui::PrinterDialogAnswer::cancel());
    d.ShowPrinter();
    ASSERT_EQ(prompter().printerDialogs().size(), 1u);
    EXPECT_EQ(prompter().printerDialogs()[0].printers, (std::vector<std::string>{"Orbel PDF"}));
    EXPECT_EQ(prompter().printerDialogs()[0].current, "Orbel PDF");
}

// Without a user (the batch prompter) every dialog is cancelled: nothing changes, and
// CancelError raises as for a user's Cancel.
TEST_F(CommonDialogTest, TheBatchPrompterCancelsEveryDialog) {
    const InstalledPrinters system(std::make_unique<platform::print::FixedPrinters>(
        std::vector<platform::print::PrinterRecord>{{"Alpha", "CUPS", "Alpha"}}));
    ASSERT_EQ(platform::ini::WriteProfileString("windows", "device", "Alpha,CUPS,Alpha"), 1);
    CommonDialog& d = dialog();
    d.setFileName("/old/kept.ntf");
    d.setColor(0x336699);
    d.setFlags(3);
    auto scripted = ui::installPrompter(std::make_unique<ui::BatchPrompter>());
    ::testing::internal::CaptureStderr();
    for (const bool raise : {false, true}) {
        d.setCancelError(raise);
        EXPECT_EQ(errorOf([&] { d.ShowSave(); }), raise ? 32755 : 0);
        EXPECT_EQ(errorOf([&] { d.ShowColor(); }), raise ? 32755 : 0);
        EXPECT_EQ(errorOf([&] { d.ShowPrinter(); }), raise ? 32755 : 0);
        EXPECT_EQ(errorOf([&] { d.ShowFont(); }), raise ? 32755 : 0);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    ui::installPrompter(std::move(scripted));
    EXPECT_EQ(d.FileName(), "/old/kept.ntf");
    EXPECT_EQ(d.Color(), 0x336699);
    EXPECT_EQ(platform::gdi::defaultPrinterName(), "Alpha");
    EXPECT_NE(err.find("colour dialog -> cancelled"), std::string::npos) << err;
    EXPECT_NE(err.find("printer set-up of \"Alpha\" -> cancelled"), std::string::npos) << err;
    EXPECT_NE(err.find("font dialog of \"\" -> cancelled"), std::string::npos) << err;
}

}  // namespace
