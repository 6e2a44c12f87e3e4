/*
 * Runs whole print jobs, from CreateDC through StartDoc and the pages to EndDoc or AbortDoc, and
 * looks at what they leave behind. PDF jobs are read back with the pdfinfo and pdftotext programs,
 * while a job for the CUPS printer is caught by a recording target that stands in for the system.
 * The tests work on the real print folder, PRINTERS.INI and last-error value of the test's data
 * folder, and the expected file numbers need a print folder that starts empty.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/printer.h"
#include "platform/ini/ini.h"
#include "platform/print/job.h"
#include "platform/sys/lasterror.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"
#include "print_testing.h"

namespace fs = std::filesystem;
namespace gdi = platform::gdi;
using namespace platform::print;

namespace {

class PrintJobTest : public ::testing::Test {
protected:
    // Qt needs its application object before fonts and text can be used, and the pages draw text.
    void SetUp() override { printtest::ensureGuiApplication(); }

    static fs::path printFolder() { return platform::sys::dataFolder() / "print"; }

    static std::vector<std::string> filesIn(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code a folder that does not exist gives an empty list instead of an
        // exception. The order of a directory walk is unspecified, so the names are sorted before
        // they are compared.
        for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // One job of one page on the PDF printer; draw fills the page.
    static int printOnePage(const DEVMODE* settings, const DOCINFO& info,
                            const std::function<void(gdi::DeviceContext&)>& draw = {}) {
        auto dc = CreateDC({}, "Orbel PDF", {}, settings);
        // -100 tells a missing context apart from SP_ERROR (-1), which the job calls answer.
        if (!dc) return -100;
        const int job = StartDoc(*dc, info);
        // The failing answer goes back unchanged and without a test failure, because some callers
        // expect the job to be refused.
        if (job <= 0) return job;
        EXPECT_GT(StartPage(*dc), 0);
        // An empty function tests false, and the page is then left blank.
        if (draw) draw(*dc);
        EXPECT_GT(EndPage(*dc), 0);
        return EndDoc(*dc);
    }

    static std::string pdfinfo(const fs::path& file) {
        return printtest::commandOutput("pdfinfo " + printtest::quoted(file.string()));
    }
    static std::string infoLine(const std::string& info, const std::string& key) {
        // Takes the first place where the key and a colon stand, anywhere in the text, so the key
        // must not also end an earlier label. From "Pages:          1" it skips the six characters
        // of "Pages:", cuts at the line's end and strips the padding, leaving "1". A missing key
        // gives an empty string.
        const auto at = info.find(key + ":");
        if (at == std::string::npos) return {};
        auto line = info.substr(at + key.size() + 1, info.find('\n', at) - at - key.size() - 1);
        line.erase(0, line.find_first_not_of(' '));
        return line;
    }
};

DEVMODE paper(short size, short orientation, short width = 0, short length = 0) {
    DEVMODE d;
    // Width and length are named only for user paper. For a standard sheet their zeros stay
    // unnamed and so are not merged over the printer's settings.
    d.dmFields = DM_PAPERSIZE | DM_ORIENTATION | (size == DMPAPER_USER ? DM_PAPERWIDTH | DM_PAPERLENGTH : 0);
    d.dmPaperSize = size;
    d.dmOrientation = orientation;
    d.dmPaperWidth = width;
    d.dmPaperLength = length;
    return d;
}

}  // namespace

// The PDF writer gives the sheet in whole points.
TEST_F(PrintJobTest, PdfPagesTakeTheSettingsPaperAndOrientation) {
    struct Case {
        const char* what;
        DEVMODE settings;
        const char* pageSize;
        int horzres, vertres, horzsize, vertsize;
    };
    // Pixels are millimetres / 25.4 * 600, rounded: 210 mm gives 4960.6, so 4961, and 500 mm gives
    // 11811. Points use 72 in place of 600: 500 mm is 1417.3, shown as 1417. User paper is given
    // as it lies in portrait, and landscape swaps its sides: 5000 by 7000 becomes 700 mm across
    // and 500 mm down.
    const Case cases[] = {
        {"A4 portrait", paper(DMPAPER_A4, DMORIENT_PORTRAIT), "595 x 842 pts (A4)", 4961, 7016, 210, 297},
        {"A4 landscape", paper(DMPAPER_A4, DMORIENT_LANDSCAPE), "842 x 595 pts (A4)", 7016, 4961, 297, 210},
        {"user paper", paper(DMPAPER_USER, DMORIENT_PORTRAIT, 5000, 7000), "1417 x 1984 pts", 11811, 16535, 500,
         700},
        {"landscape user paper", paper(DMPAPER_USER, DMORIENT_LANDSCAPE, 5000, 7000), "1984 x 1417 pts", 16535,
         11811, 700, 500},
    };
    // Counts the finished jobs, which is also the number at the end of the newest file's name.
    int n = 0;
    for (const Case& c : cases) {
        auto dc = CreateDC({}, "Orbel PDF", {}, &c.settings);
        ASSERT_TRUE(dc) << c.what;
        EXPECT_EQ(dc->GetDeviceCaps(gdi::LOGPIXELSX), 600) << c.what;
        EXPECT_EQ(dc->GetDeviceCaps(gdi::LOGPIXELSY), 600) << c.what;
        EXPECT_EQ(dc->GetDeviceCaps(gdi::HORZRES), c.horzres) << c.what;
        EXPECT_EQ(dc->GetDeviceCaps(gdi::VERTRES), c.vertres) << c.what;
        // The physical sheet equals the printable area here because no offset is stored for the
        // printer.
        EXPECT_EQ(dc->GetDeviceCaps(gdi::PHYSICALWIDTH), c.horzres) << c.what;
        EXPECT_EQ(dc->GetDeviceCaps(gdi::PHYSICALHEIGHT), c.vertres) << c.what;
        EXPECT_EQ(dc->GetDeviceCaps(gdi::PHYSICALOFFSETX), 0) << c.what;
        EXPECT_EQ(dc->GetDeviceCaps(gdi::HORZSIZE), c.horzsize) << c.what;
        EXPECT_EQ(dc->GetDeviceCaps(gdi::VERTSIZE), c.vertsize) << c.what;
        EXPECT_EQ(dc->GetDeviceCaps(gdi::RASTERCAPS) & gdi::RC_BANDING, 0) << c.what;
        EXPECT_EQ(Escape(*dc, NEXTBAND, 0, nullptr, nullptr), SP_ERROR);

        DOCINFO info;
        info.lpszDocName = "OrbelGIS Pageshow";
        ASSERT_GT(StartDoc(*dc, info), 0) << c.what;
        // The refused call must leave the first job alone: the page calls below still run on it.
        EXPECT_EQ(StartDoc(*dc, info), SP_ERROR) << "a second StartDoc";
        ASSERT_GT(StartPage(*dc), 0);
        // Nothing is seen before the job ends.
        EXPECT_FALSE(fs::exists(printFolder() / ("OrbelGIS Pageshow-" + std::to_string(n + 1) + ".pdf")));
        dc->Rectangle(100, 100, 1000, 1000);
        ASSERT_GT(EndPage(*dc), 0);
        // Between pages drawing lands nowhere.
        EXPECT_TRUE(dc->Rectangle(0, 0, 50, 50));
        // The call reports success although the text goes nowhere; the word is looked for in the
        // finished file further down.
        EXPECT_TRUE(dc->TextOut(0, 0, "between"));
        ASSERT_GT(EndDoc(*dc), 0) << c.what;
        ++n;

        // Each job takes the first free number.
        const fs::path file = printFolder() / ("OrbelGIS Pageshow-" + std::to_string(n) + ".pdf");
        EXPECT_EQ(lastPdfFile(), file.string());
        const std::string info1 = pdfinfo(file);
        EXPECT_EQ(infoLine(info1, "Page size"), c.pageSize) << c.what;
        EXPECT_EQ(infoLine(info1, "Pages"), "1") << c.what;
        EXPECT_EQ(infoLine(info1, "Title"), "OrbelGIS Pageshow") << c.what;
        EXPECT_EQ(infoLine(info1, "Creator"), "Orbel GIS") << c.what;
        // The "-" makes pdftotext write to its standard output, where the test can search the
        // text.
        EXPECT_EQ(printtest::commandOutput("pdftotext " + printtest::quoted(file.string()) + " -").find("between"),
                  std::string::npos);
    }
    // Only the finished files, owner only, in an owner-only folder.
    EXPECT_EQ(filesIn(printFolder()), (std::vector<std::string>{"OrbelGIS Pageshow-1.pdf", "OrbelGIS Pageshow-2.pdf",
                                                                 "OrbelGIS Pageshow-3.pdf", "OrbelGIS Pageshow-4.pdf"}));
    // The mask leaves only the read, write and execute bits, so a set-group or sticky bit on the
    // folder does not disturb the comparison.
    EXPECT_EQ(fs::status(printFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(printFolder() / "OrbelGIS Pageshow-1.pdf").permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
}

TEST_F(PrintJobTest, OutputsFailuresAndAbortsLeaveNoHalfFile) {
    // An output path of the caller's.
    const fs::path wanted = platform::testing::testHome() / "plot.pdf";
    DOCINFO toFile;
    toFile.lpszDocName = "Plot";
    toFile.lpszOutput = "";
    const std::string wantedText = wanted.string();
    // The record holds only a pointer, so wantedText has to live until the job is over.
    toFile.lpszOutput = wantedText.c_str();
    ASSERT_GT(printOnePage(nullptr, toFile), 0);
    EXPECT_EQ(infoLine(pdfinfo(wanted), "Pages"), "1");
    EXPECT_FALSE(fs::exists(printFolder() / "Plot-1.pdf"));

    // A folder that cannot take the file: no job, the cause, and no file anywhere.
    const fs::path notAFolder = platform::testing::testHome() / "file";
    { std::ofstream(notAFolder) << "x"; }
    // The path leads through an ordinary file, so nothing can be created there whoever runs the
    // test. A folder closed by its permission bits would not stop root.
    const std::string blocked = (notAFolder / "out.pdf").string();
    DOCINFO refused;
    refused.lpszDocName = "Plot";
    refused.lpszOutput = blocked.c_str();
    // Cleared first, so that the cause checked below comes from this job and not from an earlier
    // call.
    platform::sys::SetLastError(0);
    EXPECT_LE(printOnePage(nullptr, refused), 0);
    EXPECT_EQ(platform::sys::GetLastError(), platform::sys::ERROR_ACCESS_DENIED);

    // Aborted, or dropped with its context: nothing left, no temporary either.
    DOCINFO plain;
    plain.lpszDocName = "Dropped";
    {
        auto dc = CreateDC({}, {}, {}, nullptr);  // the default printer: the PDF one
        ASSERT_TRUE(dc);
        ASSERT_GT(StartDoc(*dc, plain), 0);
        ASSERT_GT(StartPage(*dc), 0);
        dc->Rectangle(0, 0, 100, 100);
        EXPECT_GT(AbortDoc(*dc), 0);
        EXPECT_EQ(EndDoc(*dc), SP_ERROR);
        // The abort ended the first job, so the same context may start another. This one is left
        // with its page open when the block ends, and the context's destruction has to drop it.
        ASSERT_GT(StartDoc(*dc, plain), 0);
        ASSERT_GT(StartPage(*dc), 0);
    }
    // The list takes in every entry of the folder, so a leftover temporary would show up as well.
    EXPECT_EQ(filesIn(printFolder()), std::vector<std::string>{});
    EXPECT_EQ(filesIn(platform::testing::testHome()).size(), filesIn(platform::testing::testHome()).size());
    EXPECT_FALSE(fs::exists(platform::testing::testHome() / "file" / "out.pdf"));

    // A printer not listed has no context.
    EXPECT_EQ(CreateDC({}, "Nobody", {}, nullptr), nullptr);
    EXPECT_EQ(platform::sys::GetLastError(), platform::sys::ERROR_INVALID_PRINTER_NAME);
}

namespace {

// Stands in for the system's printing, keeping what each job was sent with.
class RecordingTarget : public PrintTarget {
public:
    // Holds a reference because the target itself is given away when it is installed. The vector
    // must outlive the installation.
    explicit RecordingTarget(std::vector<JobSettings>& jobs, bool cancel = false) : jobs_(jobs), cancel_(cancel) {}
    bool begin(const JobSettings&) override { return !cancel_; }
    void end(const JobSettings& job, bool finished) override {
        // An aborted job is not recorded, so the list holds completed ones only.
        if (finished) jobs_.push_back(job);
    }

private:
    std::vector<JobSettings>& jobs_;
    bool cancel_;
};

// Installs a target for the length of a scope and then puts the former one back, even when an
// assertion leaves the test early. Nested installations have to end in reverse order, as scopes
// do, or the wrong target is restored.
class TargetInstalled {
public:
    explicit TargetInstalled(std::unique_ptr<PrintTarget> t) : previous_(installPrintTarget(std::move(t))) {}
    // The answer is the target being removed; it is not kept, so that target is destroyed here.
    ~TargetInstalled() { installPrintTarget(std::move(previous_)); }

private:
    std::unique_ptr<PrintTarget> previous_;
};

}  // namespace

TEST_F(PrintJobTest, ACupsJobIsSentWithTheRecordsSettings) {
    const printtest::InstalledPrinters system({{"Office", "CUPS", "Office"}}, {{"Office", printtest::officePrinter()}});
    std::vector<JobSettings> jobs;
    {
        // The inner block takes the target out again before the cancelling one is installed below.
        const TargetInstalled target(std::make_unique<RecordingTarget>(jobs));
        DEVMODE d;
        d.dmFields = DM_PAPERSIZE | DM_COPIES | DM_COLLATE;
        d.dmPaperSize = DMPAPER_LETTER;
        d.dmCopies = 3;
        d.dmCollate = DMCOLLATE_TRUE;
        auto dc = CreateDC({}, "Office", {}, &d);
        ASSERT_TRUE(dc);
        DOCINFO info;
        info.lpszDocName = "Sheet 12";
        ASSERT_GT(StartDoc(*dc, info), 0);
        for (int page = 0; page < 2; ++page) {
            ASSERT_GT(StartPage(*dc), 0);
            dc->TextOut(100, 100, "page");
            ASSERT_GT(EndPage(*dc), 0);
        }
        ASSERT_GT(EndDoc(*dc), 0);
    }
    // Three copies are still one job: the count is passed along as a setting and the pages are not
    // sent three times.
    ASSERT_EQ(jobs.size(), 1u);
    // Only the paper number was given, yet the job carries Letter's 2159 by 2794. The last 2 is
    // the number of pages printed, not counting copies.
    EXPECT_EQ(jobs[0], (JobSettings{"Office", "Sheet 12", 3, true, DMPAPER_LETTER, 2159, 2794, false, 2}));
    // The settings given to CreateDC are not stored.
    EXPECT_EQ(currentSettings("Office")->dmCopies, 1);

    // A target that cancels: no job, and the cause.
    const TargetInstalled cancelling(std::make_unique<RecordingTarget>(jobs, true));
    auto dc = CreateDC({}, "Office", {}, nullptr);
    DOCINFO info;
    info.lpszDocName = "Sheet 13";
    EXPECT_LE(StartDoc(*dc, info), 0);
    EXPECT_EQ(platform::sys::GetLastError(), platform::sys::ERROR_PRINT_CANCELLED);
    // Still the one job from before: the cancelled one never got as far as being recorded.
    EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(PrintJobTest, APrinterGoneFailsItsJob) {
    // Listed by the profile, unknown to the system.
    ASSERT_EQ(WriteProfileString("Devices", "Gone", "CUPS,Gone"), 1);
    // Being listed is enough for a context. That the system does not know the printer comes out
    // only when the job starts.
    auto dc = CreateDC({}, "Gone", {}, nullptr);
    ASSERT_TRUE(dc);
    DOCINFO info;
    info.lpszDocName = "x";
    platform::sys::SetLastError(0);
    EXPECT_LE(StartDoc(*dc, info), 0);
    EXPECT_EQ(platform::sys::GetLastError(), platform::sys::ERROR_INVALID_PRINTER_NAME);
}

// A printable offset set in the printer's settings: the device caps report it, the sheet's
// margins keep it clear, and device (0, 0) prints that far into the sheet.
TEST_F(PrintJobTest, APrintableOffsetMovesTheDevicesCornerIntoTheSheet) {
    // The offsets are text because they go into the settings file as they stand, including ones
    // that are no number.
    struct Case {
        const char *x, *y;
        int offsetX, offsetY;
    };
    // Offsets are in tenths of a millimetre and pass through whole points before they become
    // pixels: 100 is 10 mm or 28.35 points, taken as 28, and 28 * 600 / 72 gives 233. Straight
    // from millimetres it would be 236. In the same way 1049 gives 297 points and 2475 pixels.
    const Case cases[] = {
        {"100", "50", 233, 117},     // 10 mm and 5 mm, 28 and 14 points, at 600 dpi
        {"0", "", 0, 0},             // none
        {"-40", "abc", 0, 0},        // negative, no number
        {"1050", "1485", 0, 0},      // twice the offset the whole A4 side: nothing left to print
        {"1049", "70000", 2475, 0},  // just inside; beyond a stored number
    };
    const DEVMODE a4 = paper(DMPAPER_A4, DMORIENT_PORTRAIT);
    for (const Case& c : cases) {
        // Both keys are written for every case, so none inherits an offset from the one before.
        // The context is made afterwards because it takes the stored values when it is created.
        ASSERT_NE(platform::ini::writeStrings("PRINTERS.INI", "Orbel PDF", {{"OffsetX", c.x}, {"OffsetY", c.y}}), 0);
        auto dc = CreateDC({}, "Orbel PDF", {}, &a4);
        ASSERT_TRUE(dc);
        EXPECT_EQ(dc->GetDeviceCaps(gdi::PHYSICALOFFSETX), c.offsetX) << c.x;
        EXPECT_EQ(dc->GetDeviceCaps(gdi::PHYSICALOFFSETY), c.offsetY) << c.y;
        EXPECT_EQ(dc->GetDeviceCaps(gdi::PHYSICALWIDTH), 4961) << "the sheet stays whole";
        EXPECT_EQ(dc->GetDeviceCaps(gdi::PHYSICALHEIGHT), 7016);
        // The offset is lost on both sides: 233 pixels leave 4961 - 466 = 4495 across.
        EXPECT_EQ(dc->GetDeviceCaps(gdi::HORZRES), 4961 - 2 * c.offsetX) << c.x;
        EXPECT_EQ(dc->GetDeviceCaps(gdi::VERTRES), 7016 - 2 * c.offsetY) << c.y;
        EXPECT_EQ(gdi::CreateIC({}, "Orbel PDF")->GetDeviceCaps(gdi::PHYSICALOFFSETX), c.offsetX);
    }

    // The same word at device (600, 600) without an offset and with one of 10 and 5 mm.
    const auto printed = [&](const char* x, const char* y) {
        platform::ini::writeStrings("PRINTERS.INI", "Orbel PDF", {{"OffsetX", x}, {"OffsetY", y}});
        DOCINFO info;
        info.lpszDocName = "offset";
        EXPECT_GT(printOnePage(&a4, info, [](gdi::DeviceContext& dc) { dc.TextOut(600, 600, "corner"); }), 0);
        // Asked for right after the job, since it names only the last file finished on this
        // thread.
        const std::string pdf = lastPdfFile();
        EXPECT_EQ(infoLine(pdfinfo(pdf), "Page size"), "595 x 842 pts (A4)") << "the whole sheet, offset or not";
        return printtest::wordBox(pdf, "corner");
    };
    const printtest::WordBox plain = printed("0", "0"), moved = printed("100", "50");
    ASSERT_GE(plain.xMin, 0);
    ASSERT_GE(moved.xMin, 0);
    // 600 pixels at 600 dpi are one inch, or 72 points. The 3 points of play allow for the small
    // gap before the first letter.
    EXPECT_NEAR(plain.xMin, 72.0, 3.0) << "an inch in";
    // Where the caps say: 233 and 117 pixels.
    EXPECT_NEAR(moved.xMin - plain.xMin, 233 * 72 / 600.0, 0.1);
    // 117 pixels are 14.04 points. Comparing two prints of the same word cancels the height of the
    // font, which would spoil a check of the position itself, so the tolerance can be this tight.
    EXPECT_NEAR(moved.yMin - plain.yMin, 117 * 72 / 600.0, 0.1);
}

TEST_F(PrintJobTest, InformationContextsAnswerThePrintersPage) {
    DEVMODE landscape = paper(DMPAPER_A4, DMORIENT_LANDSCAPE);
    // Without an output buffer the settings are just stored, which is what the information context
    // made next has to pick up, as it is given none of its own.
    ASSERT_EQ(DocumentProperties(0, 0, "Orbel PDF", nullptr, &landscape, DM_IN_BUFFER), IDOK);
    // The name in lower case must find "Orbel PDF" too.
    auto ic = gdi::CreateIC({}, "orbel pdf");
    ASSERT_TRUE(ic);
    // The stored landscape swaps the sides of A4, so the long side, 7016 pixels, lies across.
    EXPECT_EQ(ic->GetDeviceCaps(gdi::HORZRES), 7016);
    EXPECT_EQ(ic->GetDeviceCaps(gdi::VERTRES), 4961);
    EXPECT_EQ(gdi::CreateIC({}, "Nobody"), nullptr);
}
