// The print program as a child process, with the engine as another: the test sheet printed
// on the PDF printer with its /LOG lines byte for byte, without the engine too, and the exit
// codes of a template that cannot be read and of bad arguments.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pagecomposer/tests/engine_testing.h"
#include "platform/print/tests/print_testing.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"

namespace pagespool_test {

namespace fs = std::filesystem;

// code stays -1 unless the child ends normally, so a crash, a timeout or a failed start can't pass
// for one of the exit codes 0, 2 or 3 that the tests expect.
struct SpoolRun {
    int code = -1;
    std::string out, err;
};

// Blocks until the child ends, for at most two minutes. If the wait fails, the run comes back with
// code -1 and both texts empty.
SpoolRun Spool(const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    QProcess child;
    child.start(PAGESPOOL_PROGRAM, list);
    SpoolRun run;
    if (!child.waitForFinished(120000)) return run;
    run.code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    // Standard output is kept byte for byte because the log is compared whole. Standard error is
    // rebuilt line by line: blank lines drop out and each line kept ends in a newline, even if the
    // child's last one did not.
    run.out = child.readAllStandardOutput().toStdString();
    // Qt's own notes about the session are not the program's.
    for (const QByteArray& line : child.readAllStandardError().split('\n'))
        if (!line.isEmpty() && !line.startsWith("QStandardPaths:")) run.err += line.toStdString() + "\n";
    return run;
}

std::string Sheet(const char* name = "spool.lpt") { return (fs::path(PLOT_TESTDATA) / name).string(); }
fs::path PrintFolder() { return platform::testing::testHome() / "print"; }
// The name holds spaces, so it must go through quoted() before it enters a command line.
fs::path FirstPdf() { return PrintFolder() / "OrbelGIS Pageshow-1.pdf"; }
// The folder may not exist before the first print, and is_empty throws on a missing path, so
// existence is tested first. This is true only while nothing has printed under the test home.
bool NoPdf() { return !fs::exists(PrintFolder()) || fs::is_empty(PrintFolder()); }

std::string PdfText(const fs::path& pdf) {
    return printtest::commandOutput("pdftotext -layout " + printtest::quoted(pdf.string()) + " -");
}

// Each test gets its own engine, held by the fixture so that it outlives every Spool call in the
// test body.
class WithEngine : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<pagecomposer_testing::Engine>(false);
        // A fatal failure here makes gtest skip the test body, so no sheet is printed against an
        // engine that isn't ready.
        ASSERT_TRUE(engine->Ready());
    }
    std::unique_ptr<pagecomposer_testing::Engine> engine;
};

TEST_F(WithEngine, TheSheetPrintsOnThePdfPrinterAndTheLogSaysEachStep) {
    const SpoolRun run = Spool({Sheet(), "/LOG"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out,
              "template 'spool.lpt' opened\n"
              "map engine running\n"
              "view frame 'Main' scale 1:1250 centre 498666.67 501333.45\n"
              "view frame 'Overview' scale 1:20000 centre 498666.67 501333.45\n"
              "print result prOK (2)\n");
    EXPECT_EQ(run.err, "");
    ASSERT_TRUE(fs::exists(FirstPdf()));
    const std::string info = printtest::commandOutput("pdfinfo " + printtest::quoted(FirstPdf().string()));
    EXPECT_NE(info.find("OrbelGIS Pageshow"), std::string::npos) << info;
    // A4 on its side: 297 mm / 25.4 * 72 is about 842 points and 210 mm gives about 595.
    EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;
    const std::string text = PdfText(FirstPdf());
    for (const char* expected : {"Harbour survey", "1:1250", "HIGH STREET", "0m"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    EXPECT_EQ(text.find("[No Server]"), std::string::npos);
    // The stem has no extension: with -singlefile, pdftoppm adds only ".png" and no page number.
    const std::string stem = (platform::testing::testHome() / "page").string();
    // Smoothing is off for text and lines, which keeps edge pixels plain for the golden. The
    // command's output is not looked at; a failed conversion shows up below as a null image.
    printtest::commandOutput("pdftoppm -r 100 -aa no -aaVector no -png -singlefile " +
                             printtest::quoted(FirstPdf().string()) + " " + printtest::quoted(stem));
    const QImage page = QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(platform::testing::matchesGolden(page, "plot-pagespool-sheet"));
}

TEST_F(WithEngine, AScaleAndACentreGoToEveryFrameAndFitFollowsThem) {
    struct Case {
        std::vector<std::string> extra;
        std::string frames;
    };
    // A scale alone replaces both frames' own 1250 and 20000 but keeps their centre. With X and Y
    // the centre changes too, logged to two decimals: 400100 becomes 400100.00.
    const Case cases[] = {
        {{"2500"},
         "view frame 'Main' scale 1:2500 centre 498666.67 501333.45\n"
         "view frame 'Overview' scale 1:2500 centre 498666.67 501333.45\n"},
        {{"2500", "400100", "300050.25"},
         "view frame 'Main' scale 1:2500 centre 400100.00 300050.25\n"
         "view frame 'Overview' scale 1:2500 centre 400100.00 300050.25\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.front());
        std::vector<std::string> arguments{Sheet()};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        // Lower case on purpose to the same effect: the switch must work as /LOG does.
        arguments.push_back("/log");
        const SpoolRun run = Spool(arguments);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, "template 'spool.lpt' opened\nmap engine running\n" + c.frames + "print result prOK (2)\n");
    }
    // Fitted to the areas shown, each frame leaves the scale and centre it was given.
    const SpoolRun fit = Spool({Sheet(), "2500", "400100", "300050", "/FIT", "/LOG"});
    ASSERT_EQ(fit.code, 0) << fit.err;
    // The text searched for leaves out the frame's name, so a match in either frame's line fails
    // the test.
    EXPECT_EQ(fit.out.find("scale 1:2500 centre 400100.00 300050.00"), std::string::npos) << fit.out;
}

// No fixture here, so no engine is started. The job still counts as printed, with exit code 0;
// only the centres and the frames' content differ.
TEST(WithoutEngine, FramesPrintAsTheControlPrintsThemAndTheLogSaysSo) {
    const SpoolRun run = Spool({Sheet(), "/LOG"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out,
              "template 'spool.lpt' opened\n"
              "no map engine: view frames print \"[No Server]\"\n"
              "view frame 'Main' scale 1:1250 centre none\n"
              "view frame 'Overview' scale 1:20000 centre none\n"
              "print result prOK (2)\n");
    ASSERT_TRUE(fs::exists(FirstPdf()));
    EXPECT_NE(PdfText(FirstPdf()).find("[No Server]"), std::string::npos);
    // Without /LOG nothing is written.
    const SpoolRun quiet = Spool({Sheet()});
    EXPECT_EQ(quiet.code, 0);
    EXPECT_EQ(quiet.out, "");
}

TEST(WithoutEngine, ATemplateThatCannotBeReadExitsTwoAndPrintsNothing) {
    // Only the path is made, never the file.
    const fs::path missing = platform::testing::testHome() / "gone.lpt";
    for (const std::string& file : {Sheet("outer-end.lpt"), Sheet("binary.lpt"), missing.string()}) {
        SCOPED_TRACE(file);
        const SpoolRun run = Spool({file, "/LOG"});
        EXPECT_EQ(run.code, 2);
        // The message names the file without its folder.
        EXPECT_EQ(run.err, "pagespool: cannot read template '" + fs::path(file).filename().string() + "'\n");
        // Even with /LOG the "opened" line must not appear, since the template was never opened.
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(NoPdf());
    }
}

TEST(WithoutEngine, BadArgumentsExitThreeWithTheUsage) {
    // In order: no arguments, a switch without a template, scale zero, a scale that is no number,
    // X without Y, and an unknown switch. The sheet itself is readable, so code 3 comes from the
    // arguments and not from the template, which would give 2.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"/LOG"}, {Sheet(), "0"}, {Sheet(), "x"}, {Sheet(), "2500", "400100"}, {Sheet(), "/ZOOM"},
    };
    for (const auto& arguments : cases) {
        const SpoolRun run = Spool(arguments);
        EXPECT_EQ(run.code, 3) << run.err;
        // rfind from position 0 can match only at the very start, so this is a prefix test.
        EXPECT_TRUE(run.err.rfind("pagespool: ", 0) == 0) << run.err;
        // The leading newline requires a line before the usage, the one that starts with the
        // program's name.
        EXPECT_TRUE(run.err.ends_with("\nusage: pagespool TEMPLATE [SCALE [X Y]] [/FIT] [/LOG]\n")) << run.err;
        EXPECT_TRUE(NoPdf());
    }
}

}  // namespace pagespool_test
