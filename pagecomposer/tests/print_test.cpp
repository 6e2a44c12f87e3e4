// Printing the page on the default printer: the result over the installed printers and
// what each job was sent with, the printer's paper checks, the printer transform, and a
// template of every kind with two view frames served by the engine in a child process,
// printed on the PDF printer and judged by poppler.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pagecomposer/ELLIPSE.h"
#include "pagecomposer/METATEXT.h"
#include "pagecomposer/NARROW.h"
#include "pagecomposer/PAGE.h"
#include "pagecomposer/PLOTGRID.h"
#include "pagecomposer/PRINT.h"
#include "pagecomposer/PSERVER.h"
#include "pagecomposer/RECTGR.h"
#include "pagecomposer/SCALEBAR.h"
#include "pagecomposer/TEXTGR.h"
#include "pagecomposer/VIEWFRAME.h"
#include "pagecomposer/tests/control_testing.h"
#include "pagecomposer/tests/engine_testing.h"
#include "platform/com/bstr.h"
#include "platform/ini/ini.h"
#include "platform/print/devmode.h"
#include "platform/print/job.h"
#include "platform/print/tests/print_testing.h"
#include "platform/sys/lasterror.h"
#include "platform/sys/sys.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/win/clipboard.h"
#include "core/automation/tests/mapserver_peer.h"

using namespace pagecomposer;

namespace print_test {

namespace com = platform::com;
namespace fs = std::filesystem;
namespace print = platform::print;
namespace win = platform::win;

// Stands in for the system's printing: what each finished job was sent with; refuses when
// told to.
class RecordingTarget final : public print::PrintTarget {
public:
    // Keeps a reference to the caller's list, so that list must outlive the installed target. The
    // fixture's jobs member does: the TargetInstalled that owns the target is a local of the test
    // body and is gone before the fixture is.
    RecordingTarget(std::vector<print::JobSettings>& jobs, bool refuse) : m_Jobs(jobs), m_bRefuse(refuse) {}
    // Returning false refuses the job before anything is drawn. Nothing is recorded here, since a
    // job that has begun may still fail.
    bool begin(const print::JobSettings&) override { return !m_bRefuse; }
    void end(const print::JobSettings& job, bool finished) override {
        // An unfinished job leaves no trace, so an empty list means that no job ran to its end,
        // not that none was tried.
        if (finished) m_Jobs.push_back(job);
    }

private:
    std::vector<print::JobSettings>& m_Jobs;
    bool m_bRefuse;
};

// Puts a print target in place for one scope and keeps the one it replaced. Nested scopes unwind
// in reverse order, each handing back what it found.
class TargetInstalled {
public:
    explicit TargetInstalled(std::unique_ptr<print::PrintTarget> target)
        : m_Previous(print::installPrintTarget(std::move(target))) {}
    // Putting the previous target back returns the test's own target as an unnamed unique_ptr,
    // which is destroyed in this same statement.
    ~TargetInstalled() { print::installPrintTarget(std::move(m_Previous)); }

private:
    std::unique_ptr<print::PrintTarget> m_Previous;
};

// Writes the default printer as "name,driver,port", for example "Plotter,CUPS,Plotter". The ASSERT
// ends this helper alone; a calling test goes on after a failed write.
void MakeDefault(const std::string& device) {
    ASSERT_EQ(platform::ini::WriteProfileString("windows", "device", device.c_str()), 1);
}

// The error_code form keeps a folder that cannot be opened from throwing, so a missing folder and
// an empty one both give an empty list.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    return names;
}

// The printer offering every standard paper and user paper within 100-4200 x 100-5940.
print::PrinterCapabilities Plotter() {
    print::PrinterCapabilities c;
    // Numbers that standardPaper does not know are skipped. Without 11 in the list, a page of that
    // type has to go out as user paper of the same size, which the A5 row of the results table
    // relies on.
    for (short n = 1; n <= 68; ++n)
        if (print::standardPaper(n) && n != 11) c.papers.push_back(n);  // no A5
    c.papers.push_back(print::DMPAPER_USER);
    // Tenths of a millimetre: the widest sheet is 420 mm and the longest 594 mm. A page of 500 x
    // 700 mm gives 5000 x 7000 and breaks both limits.
    c.maxWidth = 4200;
    c.maxLength = 5940;
    return c;
}

// The host's answer to TranslateMetaText: the text given, written into the by-reference
// translation.
std::function<void(com::DISPID, com::DISPPARAMS*)> Answer(std::function<std::string()> text) {
    return [text](com::DISPID id, com::DISPPARAMS* params) {
        // The sink gets the control's other events as well, whose arguments have other types; they
        // must be left before rgvarg is read.
        if (id != events::TranslateMetaText) return;
        // COM passes arguments in reverse order, so element 0 is the event's last argument.
        com::BSTR* translation = params->rgvarg[0].pbstrVal;
        // The slot already owns a string. It has to be freed before the pointer is overwritten, or
        // it would leak; the new string then belongs to the code that fired the event.
        com::SysFreeString(*translation);
        *translation = com::bstr_from_utf8(text());
    };
}

// The hosted control with a new template and two printers to choose from. Tests select one through
// MakeDefault, set up the page and read the outcome from Print's result and from jobs.
class PrintResults : public pagecomposer_testing::HostedControl {
protected:
    void SetUp() override {
        HostedControl::SetUp();
        plot->GetTemplate().New("");
        // A plain pointer fetched once from this template. A test that closes or renews the
        // template must not go on using it.
        page = plot->GetTemplate().GetPage();
        ASSERT_TRUE(page);
    }
    // The method is expected to return S_OK even when printing fails; the outcome travels in the
    // result. It starts as prConfigFailure, a value no test here expects, so a call that forgot to
    // write its answer would be noticed.
    PrintResult Print(std::int16_t copies = 1) {
        PrintResult result = prConfigFailure;
        EXPECT_EQ(view->Print(copies, &result), com::S_OK);
        return result;
    }

    // Installed while the fixture is constructed, and so before SetUp makes the control. Office
    // lacks A3, user paper and turning; Plotter has user paper and landscape but no A5.
    printtest::InstalledPrinters printers{
        {{"Office", "CUPS", "Office"}, {"Plotter", "CUPS", "Plotter"}},
        {{"Office", printtest::officePrinter()}, {"Plotter", Plotter()}}};
    std::vector<print::JobSettings> jobs;
    clsPage* page = nullptr;
};

TEST_F(PrintResults, AnswersAndSendsWhatThePageAndThePrinterAllow) {
    struct Case {
        const char* name;
        const char* printer;
        int paper;  // 0: a user size of width x height
        double width, height;
        bool portrait;
        PrintResult result;
        // Left empty for a page that must not be printed; the loop tells these rows by the empty
        // printer name.
        print::JobSettings sent;  // paper, size (portrait tenths), landscape; when printed
    };
    // The sizes sent are upright and in tenths: 300 x 200 mm turned becomes 2000 x 3000 with the
    // landscape flag set. A3 is 2970 x 4200 and exceeds Office's 2159 x 3556. The 100 x 100 mm
    // page would fit Office's limits, so its refusal comes from the missing user paper. In the
    // last row collate stays false and the sheet upright, because the merged settings were turned
    // down.
    const Case cases[] = {
        {"A4 landscape offered", "Plotter", 9, 0, 0, false, prOK, {"Plotter", kPrintJobName, 1, true, 9, 2100, 2970, true, 1}},
        {"A5 lacking: user paper of its size", "Plotter", 11, 0, 0, false, prOK,
         {"Plotter", kPrintJobName, 1, true, 256, 1480, 2100, true, 1}},
        {"user paper turned", "Plotter", 0, 300, 200, false, prOK,
         {"Plotter", kPrintJobName, 1, true, 256, 2000, 3000, true, 1}},
        {"A3 lacking and beyond the limits", "Office", 8, 0, 0, true, prExtentOutsideLimits, {}},
        {"user paper beyond the limits", "Plotter", 0, 500, 700, true, prExtentOutsideLimits, {}},
        {"user paper on a printer without it", "Office", 0, 100, 100, true, prUserDefinedPaperNotSupported, {}},
        // Sent as user paper, which this printer refuses: its own settings print.
        {"landscape on a printer that does not turn", "Office", 9, 0, 0, false, prPartialConfig,
         {"Office", kPrintJobName, 1, false, 9, 2100, 2970, false, 1}},
    };
    const TargetInstalled target(std::make_unique<RecordingTarget>(jobs, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, so that the counts below speak of this row's print and no earlier
        // one.
        jobs.clear();
        MakeDefault(std::string(c.printer) + ",CUPS," + c.printer);
        if (c.paper) {
            // The same page serves every row. Turning it upright first means the paper type is set
            // from one known state, whatever the row before left, and the wanted orientation is
            // applied last.
            page->SetPortrait(true);
            page->SetPaperType(c.paper);
            page->SetPortrait(c.portrait);
        } else {
            // The portrait column is not read on this path; the orientation is what the page has
            // after its extent is set.
            page->SetPaperExtent(c.width, c.height);
        }
        EXPECT_EQ(Print(), c.result);
        // No job may exist for these rows, so the row ends here, before jobs[0] is looked at.
        if (c.sent.printer.empty()) {
            EXPECT_TRUE(jobs.empty()) << "nothing printed";
            continue;
        }
        // Fatal on purpose: with no job recorded, the next line would read past the end of the
        // list.
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0], c.sent);
    }
}

// The default printer stays one that is not installed. Any result other than prFailedPrinterOpen
// therefore shows a check that comes before the printer is opened.
TEST_F(PrintResults, NothingToDoBufferedAndNoPrinterPrintNothing) {
    MakeDefault("Nobody,CUPS,Nobody");
    EXPECT_EQ(Print(), prFailedPrinterOpen);
    plot->put_BufferedPrint(-1);
    EXPECT_EQ(Print(), prError) << "buffered before any printer";
    plot->put_BufferedPrint(0);
    plot->GetTemplate().Close();
    EXPECT_EQ(Print(), prNothingToDo) << "before the printer is looked for";
    // FilesIn swallows the error of a missing folder, so this holds both when the folder was never
    // made and when it holds nothing.
    EXPECT_TRUE(FilesIn(platform::sys::dataFolder() / "print").empty());
    EXPECT_EQ(view->Print(1, nullptr), com::E_POINTER);
}

// The printer is the same for all the prints, so the settings merged by one call are still there
// for the next.
TEST_F(PrintResults, CopiesAboveZeroAreSentCollatedAndZeroKeepsTheDrivers) {
    const TargetInstalled target(std::make_unique<RecordingTarget>(jobs, false));
    MakeDefault("Plotter,CUPS,Plotter");
    EXPECT_EQ(Print(3), prOK);
    // Neither zero nor a negative number is merged into the settings. Both prints therefore repeat
    // the 3 of the first call instead of going back to 1.
    EXPECT_EQ(Print(0), prOK);
    EXPECT_EQ(Print(-2), prOK);
    ASSERT_EQ(jobs.size(), 3u);
    for (const print::JobSettings& job : jobs) {
        EXPECT_EQ(job.copies, 3) << "the merge is the printer's settings from then on";
        EXPECT_TRUE(job.collate);
    }
    // A number of copies the driver refuses leaves the configuration unconfirmed; the page
    // still prints, in the settings the printer had.
    EXPECT_EQ(Print(10000), prPartialConfig);
    // The fourth job exists although the result is only partial: a refused count costs the
    // configuration, not the print.
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[3].copies, 3);
}

// Fails the start in two ways, through a target that refuses the job and through a PDF folder that
// cannot be used, and expects the same kind of box with the system's error for each.
TEST_F(PrintResults, AFailedStartSaysWhyInAPrintingErrorBox) {
    struct Case {
        const char* name;
        const char* printer;
        const char* text;
    };
    const Case cases[] = {
        {"refused job", "Plotter,CUPS,Plotter", "StartDoc failed:\nError 63: 'Your file waiting to be printed was deleted'"},
        {"unwritable folder", "Orbel PDF,Orbel,PDF:", "StartDoc failed:\nError 5"},
    };
    const TargetInstalled target(std::make_unique<RecordingTarget>(jobs, true));
    // A plain file takes the name of the folder the PDF printer writes to, so the folder cannot be
    // made. The unnamed stream closes at the end of the statement, and the file is there before
    // the first print.
    std::ofstream(platform::sys::dataFolder() / "print") << "not a folder";
    auto* user = new clsMetaTextGraphic(Rectangle(10, 10, 50, 10), "User");
    user->SetText("<USER>");
    ASSERT_TRUE(plot->GetTemplate().AddGraphic(user, true));
    int prints = 0;
    // Counting inside the answer ties each shown text to its print: after the first failed start
    // the graphic reads "print 1", after the second "print 2".
    sink.onEvent = Answer([&] { return "print " + std::to_string(++prints); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDefault(c.printer);
        // The answer has to be queued before Print, which waits for the box to be closed before it
        // returns.
        platform::testing::scriptedPrompter().expect(platform::ui::IDOK, c.text);
        EXPECT_EQ(Print(), prError);
        const auto& box = platform::testing::scriptedPrompter().boxes().back();
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "Printing Error");
        EXPECT_EQ(box.icon, platform::ui::Icon::Exclamation);
        EXPECT_EQ(box.buttons, platform::ui::Buttons::OK);
        // The failed start must clear the printing state on its way out, or the next print would
        // find it still set.
        EXPECT_FALSE(IsPrinting());
        EXPECT_EQ(user->GetShownText(), "print " + std::to_string(prints)) << "translated before the start";
    }
    // One translation for each attempt, two in all, although neither job started.
    EXPECT_EQ(prints, 2);
    EXPECT_TRUE(jobs.empty());
}

// Asks the paper checks directly, without a page or a job, so each answer depends on the printer's
// capabilities alone.
TEST(PrinterPaper, SupportsAndExtentFollowTheDriversAnswers) {
    const printtest::InstalledPrinters printers{{{"Office", "CUPS", "Office"}}, {{"Office", printtest::officePrinter()}}};
    EXPECT_TRUE(PrinterSupportsPaper("Office", "Office", 9, true));
    EXPECT_FALSE(PrinterSupportsPaper("Office", "Office", 9, false)) << "it does not turn";
    EXPECT_FALSE(PrinterSupportsPaper("Office", "Office", 8, true));
    EXPECT_FALSE(PrinterSupportsPaper("Office", "Office", 256, true));
    // The PDF printer is not in the list installed above and still answers; it takes user paper
    // and it turns.
    EXPECT_TRUE(PrinterSupportsPaper("Orbel PDF", "PDF:", 256, false));
    EXPECT_FALSE(PrinterSupportsPaper("Nobody", "", 9, true));
    struct Case {
        double width, height;
        bool portrait;
        // A sum of bits: 1 for too narrow, 2 for too wide, 4 for too short, 8 for too long. A page
        // of 5 x 5 mm gives 1 + 4 = 5, and 216 x 356 gives 2 + 8 = 10. A landscape page is turned
        // before it is measured, so 355.6 x 215.9 fits exactly. A width that is not a number
        // counts as too narrow.
        int answer;
    };
    // Office: 100-2159 wide, 100-3556 long.
    const Case cases[] = {
        {215.9, 355.6, true, 0}, {9.99, 355.6, true, 1},  {216, 100, true, 2},   {100, 9.9, true, 4},
        {100, 356, true, 8},     {216, 356, true, 10},    {5, 5, true, 5},       {355.6, 215.9, false, 0},
        {356, 216, false, 10},   {1e300, 1, true, 6},     {std::nan(""), 50, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPaperExtent("Office", "Office", c.width, c.height, c.portrait), c.answer)
            << c.width << " x " << c.height << (c.portrait ? " portrait" : " landscape");
    EXPECT_EQ(CheckPaperExtent("Nobody", "", 100, 100, true), 10) << "no limits known: nothing fits";
}

// Paper (0, 0) is the sheet's lower-left corner; device (0, 0) the printable part's corner.
TEST(PrinterTransform, PutsTheSheetsCornerAtThePrintableOffset) {
    // Paper y runs upwards and device y downwards, so the sheet's top at 297 mm maps to 0 and its
    // bottom to 297 / 25.4 * 600 = 7015.7 pixels. The printable offset is then subtracted: at 300
    // dpi, 25.4 mm from the left is pixel 300, and with an offset of 60 it becomes 240.
    struct Case {
        int dpi, offsetX, offsetY;
        double paperX, paperY, deviceX, deviceY;
    };
    const Case cases[] = {
        {600, 0, 0, 0, 297, 0, 0},          {600, 0, 0, 0, 0, 0, 7015.7},     {600, 0, 0, 25.4, 297 - 25.4, 600, 600},
        {600, 118, 236, 0, 297, -118, -236}, {300, 60, 30, 25.4, 297, 240, -30}, {300, 60, 30, 0, 0, -60, 3478},
    };
    for (const Case& c : cases) {
        // The sheet's height comes first, since turning the y axis over needs it; the resolutions
        // and offsets follow in device pixels.
        const clsViewTransform t = PrinterTransform(297, c.dpi, c.dpi, c.offsetX, c.offsetY);
        clsDPoint device;
        t.WorldToDevice(&device, clsDPoint(c.paperX, c.paperY, UNASSIGNED_DOUBLE, 0));
        // A tolerance of 0.6 pixel accepts the exact value as well as one rounded to the nearest
        // whole pixel.
        EXPECT_NEAR(device.x, c.deviceX, 0.6) << c.dpi << " " << c.offsetX;
        EXPECT_NEAR(device.y, c.deviceY, 0.6) << c.dpi << " " << c.offsetY;
    }
}

// ---- a template of every kind with the engine ----

class PrintedTemplate : public PrintResults {
protected:
    void SetUp() override {
        win::setSystemClipboardForTests(&system);
        DescribeMapServer();
        engine = std::make_unique<pagecomposer_testing::Engine>(false);
        ASSERT_TRUE(engine->Ready());
        PrintResults::SetUp();
        PlotTemplate& tpl = plot->GetTemplate();
        page->SetPaperType(9);
        page->SetPortrait(false);  // 297 x 210
        // Margins and both grid styles are turned off, so that the page compared with the golden
        // image carries the graphics added by the test and no helper lines.
        page->SetShowMargins(false);
        tpl.GetGrid()->SetStyle(glsHidden);
        tpl.GetGrid()->SetMajorStyle(glsHidden);
        MakeDefault("Orbel PDF,Orbel,PDF:");
    }
    // Undoes SetUp from the inside out: the control goes while its engine still runs, then the
    // engine, and last the clipboard pointer, which must not outlive the system member it points
    // to.
    void TearDown() override {
        PrintResults::TearDown();
        engine.reset();
        win::setSystemClipboardForTests(nullptr);
    }
    template <class T>
    T* Add(T* graphic) {
        // A non-fatal check, because a fatal one cannot be used in a function that returns a
        // value. The template keeps the graphic; callers use the returned pointer to set it up and
        // do not delete it.
        EXPECT_TRUE(plot->GetTemplate().AddGraphic(graphic, true));
        return graphic;
    }
    void Build() {
        // Made first, since the scale bar and the north arrow below take this frame as their
        // target.
        auto* main = Add(new clsViewFrameGraphic(Rectangle(15, 60, 170, 130), "Main"));
        main->SetViewBinding(pvbDocument);
        // At 1:1250 the bar's 120 mm stand for 150 m on the ground, which leaves room for the 140m
        // label the test looks for.
        main->SetViewScale(1250);
        auto* doc = Add(new clsViewFrameGraphic(Rectangle(195, 100, 90, 90), "Overview"));
        doc->SetViewBinding(pvbMainview);
        doc->SetViewScale(20000);
        auto* title = Add(new clsTextGraphic(Rectangle(195, 70, 90, 20), "Title"));
        title->SetFontSpec("Arial, 20");
        title->SetText("Harbour survey");
        auto* bar = Add(new clsScalebarGraphic(Rectangle(15, 20, 120, 25), "Bar"));
        bar->SetTarget(main);
        auto* arrow = Add(new clsNorthArrowGraphic(Rectangle(150, 20, 25, 30), "North"));
        arrow->SetTarget(main);
        Add(new clsRectGraphic(Rectangle(195, 20, 40, 30), "Box"));
        Add(new clsEllipseGraphic(Rectangle(245, 20, 40, 30), "Ring"));
        auto* user = Add(new clsMetaTextGraphic(Rectangle(195, 55, 90, 10), "User"));
        user->SetFontSpec("Arial, 12");
        user->SetText("<USER>");
        // The name holds a letter outside ASCII, given as its UTF-8 bytes, so the PDF's text also
        // shows that the conversions on the way keep it.
        sink.onEvent = Answer([] { return "Drawn by J\xC3\xB8rn O'Neill"; });
    }
    // The path is that of the latest PDF, whichever print made it, so it has to be asked for right
    // after this print.
    fs::path PrintToPdf() {
        view->put_ViewMode(vmPreview);
        EXPECT_EQ(Print(), prOK);
        return print::lastPdfFile();
    }

    mapserver_peer::NoSystemClipboard system;
    std::unique_ptr<pagecomposer_testing::Engine> engine;
};

// Finds the value behind "key:" in pdfinfo's output and drops the padding: "Pages:" followed by
// spaces and 1 gives "1". A missing key gives an empty string. On a last line without a newline
// the computed length is far too large, and substr cuts it at the end of the text.
std::string InfoLine(const std::string& info, const std::string& key) {
    const auto at = info.find(key + ":");
    if (at == std::string::npos) return {};
    std::string line = info.substr(at + key.size() + 1, info.find('\n', at) - at - key.size() - 1);
    line.erase(0, line.find_first_not_of(' '));
    return line;
}

// Draws the PDF at 100 dpi with smoothing off for text and lines, which keeps the pixels
// comparable with a stored picture. With -singlefile the output is named stem.png, without a page
// number. If the tool fails, the image is null and the caller has to check for it.
QImage Rendered(const fs::path& pdf) {
    const std::string stem = (platform::testing::testHome() / "page").string();
    printtest::commandOutput("pdftoppm -r 100 -aa no -aaVector no -png -singlefile " +
                             printtest::quoted(pdf.string()) + " " + printtest::quoted(stem));
    return QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_RGB32);
}

// Looks at the same PDF in three ways: its properties, its text, and its picture against the
// golden image.
TEST_F(PrintedTemplate, ThePdfHoldsTheSheetItsTextsAndTheEnginesMaps) {
    Build();
    const fs::path pdf = PrintToPdf();
    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    EXPECT_EQ(pdf.filename().string(), std::string(kPrintJobName) + "-1.pdf");
    const std::string info = printtest::commandOutput("pdfinfo " + printtest::quoted(pdf.string()));
    EXPECT_EQ(InfoLine(info, "Title"), kPrintJobName);
    // 297 x 210 mm at 72 points to the inch are 841.9 x 595.3 points, so the sheet itself is
    // landscape and not an upright page with turned contents.
    EXPECT_EQ(InfoLine(info, "Page size"), "842 x 595 pts (A4)") << info;
    EXPECT_EQ(InfoLine(info, "Pages"), "1");
    const std::string text = printtest::commandOutput("pdftotext -layout " + printtest::quoted(pdf.string()) + " -");
    for (const char* expected : {"Harbour survey", "1:1250", "N", "0m", "20m", "140m"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    EXPECT_EQ(text.find("[No Server]"), std::string::npos) << text;
    EXPECT_NE(text.find("Drawn by J\xC3\xB8rn O'Neill"), std::string::npos) << "the translation, byte for byte";
    EXPECT_EQ(text.find("<USER>"), std::string::npos) << "not the tag";
    EXPECT_FALSE(IsPrinting());
    EXPECT_EQ(plot->GetViewTransform().GetScale(), 100.0 / plot->GetZoom()) << "the screen's transform is back";
    ViewMode mode{};
    view->get_ViewMode(&mode);
    // PrintToPdf switched to preview before printing, and the print must leave that mode as it
    // was.
    EXPECT_EQ(mode, vmPreview);
    const QImage rendered = Rendered(pdf);
    ASSERT_FALSE(rendered.isNull());
    // 842 points at 100 dpi are 1169.4 pixels and 595 points are 826.4, each rounded up to a whole
    // pixel.
    EXPECT_EQ(rendered.width(), 1170);
    EXPECT_EQ(rendered.height(), 827);
    EXPECT_TRUE(platform::testing::matchesGolden(rendered, "pagecomposer-print-a4-landscape"));
}

TEST_F(PrintedTemplate, PseudoRenderScaleGivesFramesWithoutAScaleTheirs) {
    auto* fixed = Add(new clsViewFrameGraphic(Rectangle(10, 10, 50, 50), "Fixed"));
    fixed->SetViewScale(800);
    auto* open = Add(new clsViewFrameGraphic(Rectangle(70, 10, 50, 50), "Open"));
    open->SetViewScale(0);
    // The frame's scale drops the fraction and becomes 2500, while the control keeps 2500.9 as
    // given. A frame that has a scale of its own is passed over.
    EXPECT_EQ(view->put_PseudoRenderScale(2500.9), com::S_OK);
    EXPECT_EQ(fixed->GetViewScale(), 800);
    EXPECT_EQ(open->GetViewScale(), 2500);
    EXPECT_EQ(plot->GetPseudoRenderScale(), 2500.9);
    // The call above gave this frame a scale, so it has to be cleared again or the next values
    // would pass it by and prove nothing.
    open->SetViewScale(0);
    EXPECT_EQ(view->put_PseudoRenderScale(std::nan("")), com::S_OK);
    EXPECT_EQ(open->GetViewScale(), 0) << "no number gives no scale";
    // Far beyond what a whole-number scale can hold, and treated like the value that is no number:
    // the frame stays without one.
    EXPECT_EQ(view->put_PseudoRenderScale(1e30), com::S_OK);
    EXPECT_EQ(open->GetViewScale(), 0);
}

// A printer whose printable part starts 10 mm in and 5 mm down (PRINTERS.INI's offset for the
// PDF printer): the transform takes the offset back out, so every text prints where the page
// has it on the sheet, as on a printer without one. Device (0, 0) lies at the offset, so a
// transform that left the offset in would print the page 28 and 14 points off.
TEST_F(PrintResults, APrintersOffsetLeavesThePageInItsPlaceOnTheSheet) {
    MakeDefault("Orbel PDF,Orbel,PDF:");
    page->SetPaperType(9);
    page->SetPortrait(false);  // 297 x 210
    page->SetShowMargins(false);
    auto* title = new clsTextGraphic(Rectangle(40, 150, 120, 20), "Title");
    title->SetFontSpec("Arial, 20");
    title->SetText("Harbour survey");
    ASSERT_TRUE(plot->GetTemplate().AddGraphic(title, true));
    view->put_ViewMode(vmPreview);
    // Writes the offsets, prints, and returns where the word landed on the sheet. The offsets are
    // in tenths of a millimetre, so "100" is 10 mm. The page size is checked each time because an
    // offset moves the printable part and must not change the sheet.
    const auto printed = [&](const char* x, const char* y) {
        EXPECT_NE(platform::ini::writeStrings("PRINTERS.INI", "Orbel PDF", {{"OffsetX", x}, {"OffsetY", y}}), 0);
        EXPECT_EQ(Print(), prOK);
        const std::string pdf = print::lastPdfFile();
        EXPECT_EQ(InfoLine(printtest::commandOutput("pdfinfo " + printtest::quoted(pdf)), "Page size"),
                  "842 x 595 pts (A4)");
        return printtest::wordBox(pdf, "Harbour");
    };
    const printtest::WordBox plain = printed("0", "0");
    const printtest::WordBox offset = printed("100", "50");
    // The comparisons below mean something only for a word that was found on the page, so a
    // negative edge ends the test here.
    ASSERT_GE(plain.xMin, 0);
    ASSERT_GE(offset.xMin, 0);
    // Inside the frame: 40 to 160 mm in, 210 - 170 = 40 to 60 mm down (113.4 to 453.5 and 170.1
    // points).
    EXPECT_GT(plain.xMin, 113.4);
    EXPECT_LT(plain.xMax, 453.5);
    EXPECT_GT(plain.yMin, 113.4);
    EXPECT_LT(plain.yMax, 170.1);
    // 233 and 117 pixels of offset at 600 dpi, taken back to within a pixel (0.12 points).
    EXPECT_NEAR(offset.xMin, plain.xMin, 0.15);
    // One pixel at 600 dpi is 72 / 600 = 0.12 points; 0.15 allows that much rounding and little
    // more.
    EXPECT_NEAR(offset.yMin, plain.yMin, 0.15);
    EXPECT_NEAR(offset.xMax, plain.xMax, 0.15);
}

}  // namespace print_test
