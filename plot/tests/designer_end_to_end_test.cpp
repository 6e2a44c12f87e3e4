// The designer from end to end, with the engine in a child process: the main window opens a
// sheet, every dialog edits it through typed keys and clicks (modal ones answered through the
// modal hook, boxes and file and printer dialogs through the scripted prompter), File > Save
// writes it, the saved file read back holds each edit, and File > Print puts it on the PDF
// printer with the Input tag asked for and translated.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "pagecomposer/tests/engine_testing.h"
#include "platform/com/bstr.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/print/job.h"
#include "platform/print/tests/print_testing.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"
#include "plot/PLOTAPP.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmGeneralProps.h"
#include "plot/frmGridSetup.h"
#include "plot/frmMainView.h"
#include "plot/frmMetaProps.h"
#include "plot/frmNavigate.h"
#include "plot/frmNorthArrowProps.h"
#include "plot/frmPageSetup.h"
#include "plot/frmPictureProps.h"
#include "plot/frmPrompt.h"
#include "plot/frmScale.h"
#include "plot/frmScalebarProps.h"
#include "plot/frmTextProps.h"
#include "plot/frmTransform.h"
#include "plot/frmViewProps.h"
#include "plot/frmWarning.h"
#include "plot/tests/plot_testing.h"

namespace designer_end_to_end_test {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
namespace ui = platform::ui;
using namespace pagecomposer;

// The user's input as Qt hands it to the widget holding the focus.
void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    const QPointer<QWidget> alive(widget);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    if (!alive) return;  // the key closed its form
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}
// Focus in the box, all of it selected, then the text typed over it key by key.
void Type(forms::Control& box, const std::string& text) {
    box.SetFocus();
    QWidget* widget = QApplication::focusWidget() ? QApplication::focusWidget() : box.widget();
    Press(widget, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : QString::fromStdString(text)) Press(widget, c.unicode(), Qt::NoModifier, QString(c));
}
void Click(forms::Control& button) {
    auto* widget = dynamic_cast<QAbstractButton*>(button.widget());
    ASSERT_NE(widget, nullptr);
    widget->click();
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DesignerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<pagecomposer_testing::Engine>(false);
        ASSERT_TRUE(engine->Ready());
        plot_testing::StartGui();
        ASSERT_TRUE(plot_testing::Registered());
        // The dialogs the designer program registers as it starts.
        plot::frmViewProps::Register();
        plot::frmNavigate::Register();
        plot::frmPageSetup::Register(), plot::frmGridSetup::Register();
        plot::frmMetaProps::Register();
        plot::frmTransform::Register(), plot::frmGeneralProps::Register(), plot::frmWarning::Register();
        plot::frmTextProps::Register(), plot::frmPictureProps::Register(), plot::frmScalebarProps::Register();
        plot::frmNorthArrowProps::Register();
        sheet = platform::testing::testHome() / "designer.lpt";
        fs::copy_file(fs::path(PLOT_TESTDATA) / "designer.lpt", sheet, fs::copy_options::overwrite_existing);
        window.Mode = vmDesign;
        window.Title = "Sheetdesigner";
        window.Load();
        ASSERT_TRUE(window.pcView().object());
        window.Move(1500, 1200, 12000, 9000);
        window.Show();
        ASSERT_TRUE(window.OpenTemplate(sheet.string()));
    }
    void TearDown() override {
        forms::setModalShowHook({});
        for (int i = window.module().Forms().Count() - 1; i >= 0; --i) {
            forms::Form& form = window.module().Forms().Item(static_cast<std::int16_t>(i));
            if (&form != &window) form.Unload();
        }
        if (window.loaded()) window.Unload();
        for (const char* name : {"frmViewProps", "frmNavigate", "frmPageSetup", "frmGridSetup", "frmMetaProps",
                                 "frmTransform", "frmGeneralProps", "frmWarning", "frmTextProps", "frmPictureProps",
                                 "frmScalebarProps", "frmNorthArrowProps"})
            plot::SHELL_MODULE::RegisterDesignerForm(name, {});
        engine.reset();
    }
    com::Ptr<IPlotGraphic> Graphic(const std::string& name) {
        com::Ptr<IPlotGraphic> graphic;
        const com::BStr text = com::BStr::from_utf8(name);
        window.Template()->FindGraphic(text.get(), graphic.put());
        return graphic;
    }
    // Edit > Properties with the graphic selected alone: its dialog, modeless.
    template <class Dialog>
    Dialog& Properties(const std::string& name) {
        window.Template()->SelectionClear();
        window.Template()->Select(Graphic(name).get(), smAdd);
        window.mnuEditProperties->click();
        auto* dialog = dynamic_cast<Dialog*>(window.PropsDialog);
        EXPECT_NE(dialog, nullptr) << name;
        if (dialog) QApplication::setActiveWindow(dialog->widget());
        return *dialog;
    }
    // A menu command whose modal dialog `body` drives; whether the dialog came up.
    template <class Dialog>
    bool Modal(forms::Menu* command, const std::function<void(Dialog&)>& body) {
        bool shown = false;
        forms::setModalShowHook([&](forms::Form& form) {
            auto* dialog = dynamic_cast<Dialog*>(&form);
            ASSERT_NE(dialog, nullptr) << form.Name();
            shown = true;
            QApplication::setActiveWindow(dialog->widget());
            body(*dialog);
        });
        command->click();
        forms::setModalShowHook({});
        return shown;
    }

    std::unique_ptr<pagecomposer_testing::Engine> engine;
    fs::path sheet;
    plot::frmMainView window{forms::ThisModule()};
};

TEST_F(DesignerEndToEnd, EveryDialogEditsTheSheetWhichIsSavedReadBackAndPrinted) {
    ui::ScriptedPrompter& prompter = platform::testing::scriptedPrompter();

    // File > Page Setup: A3, a top margin of 15, Enter for OK, then Cancel.
    EXPECT_TRUE(Modal<plot::frmPageSetup>(window.mnuFilePageSetup, [&](plot::frmPageSetup& d) {
        bool found = false;
        for (std::int16_t i = 0; i < d.cmbPaper().ListCount(); ++i)
            if (d.cmbPaper().List(i) == "A3") d.cmbPaper().setListIndex(i), found = true;
        EXPECT_TRUE(found);
        Click(d.optLandscape());
        Type(d.txtMarginTop(), "15");
        Press(d.txtMarginTop().widget(), Qt::Key_Return);
        EXPECT_TRUE(d.loaded());
        Click(d.cmdCancel());
    }));
    // File > Grid Setup: an interval of 5 and every 3rd line major.
    EXPECT_TRUE(Modal<plot::frmGridSetup>(window.mnuFileGridSetup, [&](plot::frmGridSetup& d) {
        Type(d.txtInterval(), "5");
        Type(d.txtMajor(), "3");
        Click(d.cmdOK());
        Click(d.cmdCancel());
    }));

    // The text frame: a new text.
    {
        auto& d = Properties<plot::frmTextProps>("Title");
        Type(d.txtText(), "North quay");
        Click(d.cmdOK());
        EXPECT_FALSE(d.loaded());
    }
    // The box has no dialog of its own: the name dialog, a clash refused, then a new name.
    {
        auto& d = Properties<plot::frmGeneralProps>("Box");
        Type(d.txtName(), "title");
        prompter.expect(ui::IDOK, "A graphic with the given name already exists.");
        Click(d.cmdOK());
        ASSERT_TRUE(d.loaded()) << "a clash in another case is refused";
        Type(d.txtName(), "Frame box");
        Click(d.cmdOK());
        EXPECT_FALSE(d.loaded());
    }
    // The scale bar: four divisions, its text below.
    {
        auto& d = Properties<plot::frmScalebarProps>("Bar");
        if (d.chkAuto().Value() != 0) Click(d.chkAuto());
        Type(d.txtDivisions(), "4");
        Click(d.optBelow());
        Click(d.cmdOK());
        EXPECT_TRUE(d.loaded()) << "OK leaves it open";
        Click(d.cmdCancel());
    }
    // The north arrow: boxed, its letter off, aimed at the overview.
    {
        auto& d = Properties<plot::frmNorthArrowProps>("North");
        Click(d.chkBoxed());
        Click(d.chkNorthLetter());
        EXPECT_TRUE(plot::SHELL_MODULE::SelectByText(d.cmbViews(), "Overview"));
        Click(d.cmdOK());
        EXPECT_TRUE(d.loaded()) << "OK leaves it open";
        Click(d.cmdCancel());
    }
    // The picture: its missing file replaced by a metafile chosen in the browse, fitted.
    const fs::path wmf = platform::testing::testHome() / "lines.wmf";
    fs::copy_file(platform::testing::testData() / "wmf" / "lines.wmf", wmf, fs::copy_options::overwrite_existing);
    {
        auto& d = Properties<plot::frmPictureProps>("Logo");
        prompter.expectFileDialog([&](const ui::FileDialogRequest& r) { return ui::FileDialogAnswer::choose(r, wmf.string()); });
        Click(d.cmdBrowse());
        EXPECT_NE(d.lblType().Caption(), "");
        EXPECT_TRUE(plot::SHELL_MODULE::SelectByText(d.cmbScaling(), "To Fit"));
        Click(d.cmdOK());
        EXPECT_TRUE(d.loaded()) << "OK leaves it open";
        Click(d.cmdCancel());
    }
    // The meta-text: the built-in server's Input tag with its prompt.
    {
        auto& d = Properties<plot::frmMetaProps>("Surveyor");
        EXPECT_TRUE(plot::SHELL_MODULE::SelectByText(d.cmbMetaTag(), "Input"));
        ASSERT_TRUE(d.txtPrompt().Enabled());
        Type(d.txtPrompt(), "Drawing number");
        Click(d.cmdOK());
        EXPECT_FALSE(d.loaded());
    }
    // The main view frame: 1:2500 applied from its size page.
    {
        auto& d = Properties<plot::frmViewProps>("Main");
        Type(d.cmbPlotScale(), "2500");
        Click(d.cmdApply());
        d.Unload();
    }
    // The navigation window over the overview: its scale typed into the scale dialog.
    window.Template()->SelectionClear();
    window.Template()->Select(Graphic("Overview").get(), smAdd);
    window.mnuEditNavigate->click();
    plot::frmNavigate* nav = nullptr;
    for (std::int16_t i = 0; i < window.module().Forms().Count(); ++i)
        if (window.module().Forms().Item(i).Name() == "frmNavigate")
            nav = dynamic_cast<plot::frmNavigate*>(&window.module().Forms().Item(i));
    ASSERT_NE(nav, nullptr);
    bool scaleShown = false;
    forms::setModalShowHook([&](forms::Form& form) {
        auto* dialog = dynamic_cast<plot::frmScale*>(&form);
        ASSERT_NE(dialog, nullptr) << form.Name();
        scaleShown = true;
        Type(dialog->txtScale(), "15000");
        Click(dialog->cmdOK());
    });
    nav->EnterScale();
    forms::setModalShowHook({});
    EXPECT_TRUE(scaleShown);
    nav->Unload();

    // Edit > Transform over the box: twice its size.
    window.Template()->SelectionClear();
    window.Template()->Select(Graphic("Frame box").get(), smAdd);
    EXPECT_TRUE(Modal<plot::frmTransform>(window.mnuEditTransform, [&](plot::frmTransform& d) {
        Type(d.txtScale(), "200%");
        Click(d.cmdOK());
        Click(d.cmdCancel());
    }));

    // File > Printer setup: the notice ticked never to show again, then the printer set-up.
    prompter.expectPrinterDialog(ui::PrinterDialogAnswer::cancel());
    EXPECT_TRUE(Modal<plot::frmWarning>(window.mnuFilePrintSetup, [&](plot::frmWarning& d) {
        Click(d.chkNeverAgain());
        Click(d.cmdOK());
    }));
    EXPECT_EQ(prompter.pendingPrinterDialogs(), 0u) << "the printer set-up followed the notice";
    EXPECT_NE(ReadFile(platform::sys::dataFolder() / "PLOTCFG.INI").find("WarningDontShowAgain=1"), std::string::npos);

    // File > Save, and the saved file read back in a fresh opening.
    window.mnuFileSave->click();
    const std::string saved = ReadFile(sheet);
    EXPECT_NE(saved.find("Text 'North quay'"), std::string::npos) << saved;
    ASSERT_TRUE(window.OpenTemplate(sheet.string()));

    com::Ptr<IPlotTemplate> tpl = window.Template();
    com::Ptr<IPlotPage> page;
    tpl->get_Page(page.put());
    ASSERT_TRUE(page);
    std::int16_t paper = 0;
    page->get_PaperType(&paper);
    EXPECT_EQ(paper, 8) << "A3";
    double top = 0, width = 0, height = 0;
    page->get_TopMargin(&top);
    page->get_PaperWidth(&width);
    page->get_PaperHeight(&height);
    EXPECT_EQ(top, 15);
    EXPECT_EQ(width, 420);
    EXPECT_EQ(height, 297);
    com::Ptr<IPlotGrid> grid;
    tpl->get_Grid(grid.put());
    ASSERT_TRUE(grid);
    double interval = 0;
    std::int32_t major = 0;
    grid->get_Interval(&interval);
    grid->get_MajorCount(&major);
    EXPECT_EQ(interval, 5);
    EXPECT_EQ(major, 3);

    EXPECT_FALSE(Graphic("Box"));
    com::Ptr<IPlotGraphic> box = Graphic("Frame box");
    ASSERT_TRUE(box);
    double boxWidth = 0;
    box->get_Width(&boxWidth);
    EXPECT_NEAR(boxWidth, 80, 1e-6);

    std::int32_t scale = 0;
    Graphic("Main")->get_ViewScale(&scale);
    EXPECT_EQ(scale, 2500);
    Graphic("Overview")->get_ViewScale(&scale);
    EXPECT_EQ(scale, 15000);

    com::Ptr<IPlotGraphic> bar = Graphic("Bar");
    double divisions = 0;
    bar->get_ScalebarDivisions(&divisions);
    EXPECT_EQ(divisions, 4);
    ScalebarStyleConstants style = sbAbove;
    bar->get_ScalebarStyle(&style);
    EXPECT_EQ(style & sbAbove, 0) << "the text below";

    com::Ptr<IPlotGraphic> north = Graphic("North");
    std::int16_t outline = 0;
    north->get_NorthArrowOutline(&outline);
    EXPECT_NE(outline, 0);
    com::BStr letter;
    north->get_NorthArrowLetter(letter.receive());
    EXPECT_EQ(letter.utf8(), "");
    com::Ptr<IPlotGraphic> target;
    north->get_TargetViewFrame(target.put());
    ASSERT_TRUE(target);
    com::BStr targetName;
    target->get_Name(targetName.receive());
    EXPECT_EQ(targetName.utf8(), "Overview");

    ScaleModeConstants mode = smClip;
    Graphic("Logo")->get_PictureMode(&mode);
    EXPECT_EQ(mode, smAnisotropic) << "To Fit";

    com::BStr tag, server;
    Graphic("Surveyor")->get_Text(tag.receive());
    EXPECT_EQ(tag.utf8(), "Input: Drawing number");
    Graphic("Surveyor")->get_MetaTextServer(server.receive());
    EXPECT_EQ(server.utf8(), "");

    // File > Print: the Input tag asks through the prompt, and its answer is printed.
    bool asked = false;
    forms::setModalShowHook([&](forms::Form& form) {
        auto* prompt = dynamic_cast<plot::frmPrompt*>(&form);
        ASSERT_NE(prompt, nullptr) << form.Name();
        asked = true;
        EXPECT_EQ(prompt->Caption(), "Input Drawing number");
        Type(prompt->txtText(), "D-42");
        Click(prompt->cmdOK());
    });
    window.mnuFilePrint().click();
    forms::setModalShowHook({});
    EXPECT_TRUE(asked);
    EXPECT_EQ(window.LastPrintResult, prOK);
    const fs::path pdf = platform::print::lastPdfFile();
    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    const std::string info = printtest::commandOutput("pdfinfo " + printtest::quoted(pdf.string()));
    EXPECT_NE(info.find("1191 x 842 pts (A3)"), std::string::npos) << info;
    const std::string text = printtest::commandOutput("pdftotext -layout " + printtest::quoted(pdf.string()) + " -");
    EXPECT_NE(text.find("North quay"), std::string::npos) << text;
    EXPECT_NE(text.find("D-42"), std::string::npos) << text;
}

}  // namespace designer_end_to_end_test
