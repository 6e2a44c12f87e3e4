/*
 * Stores printer settings through DocumentProperties and checks them against a fresh read, a
 * printer handle and Python's own INI reader. The rows of the first test run in order on two
 * printers and each accepted row stays stored, so a later row starts from what the earlier ones
 * left. Further tests put bad values straight into PRINTERS.INI, ask DeviceCapabilities about both
 * printers, and hold the paper table against Qt's page sizes.
 */
#include <gtest/gtest.h>

#include <QPageSize>
#include <QSizeF>

#include <cmath>
#include <string>
#include <vector>

#include "platform/print/devmode.h"
#include "platform/sys/sys.h"
#include "print_testing.h"

namespace print = platform::print;
using namespace platform::print;

namespace {

const PrinterRecord kOffice{"Office", "CUPS", "Office"};

// The printer's section of PRINTERS.INI as Python's configparser reads it, "key=value" a line.
std::string sectionByConfigparser(const std::string& section) {
    const std::string file = (platform::sys::dataFolder() / "PRINTERS.INI").string();
    // A strict parser raises an error on a repeated section or key, so a setting written twice
    // fails here. Setting optionxform to str keeps the case of the keys, which configparser would
    // otherwise lower. The section is quoted because "Orbel PDF" has to arrive as one argument.
    return printtest::commandOutput(
        "python3 -c 'import configparser, sys\n"
        "ini = configparser.ConfigParser(interpolation=None, strict=True)\n"
        "ini.optionxform = str\n"
        "ini.read_file(open(sys.argv[1], encoding=\"utf-8\"))\n"
        "for k, v in ini[sys.argv[2]].items(): print(k + \"=\" + v)' " +
        printtest::quoted(file) + " " + printtest::quoted(section));
}

DEVMODE read(const char* device) {
    DEVMODE d;
    // The -5 is a value no test expects, so a call that answers IDOK without filling the record
    // shows up in the comparisons.
    d.dmPaperSize = d.dmCopies = -5;
    EXPECT_EQ(DocumentProperties(0, 0, device, &d, nullptr, DM_OUT_BUFFER), IDOK) << device;
    return d;
}

}  // namespace

TEST(DocumentProperties, ReadsAndMergesTheCurrentSettings) {
    const printtest::InstalledPrinters system({kOffice}, {{"Office", printtest::officePrinter()}});
    // With no mode bits the call only tells how large a record is, so neither buffer is needed.
    EXPECT_EQ(DocumentProperties(0, 0, "Orbel PDF", nullptr, nullptr, 0), static_cast<long>(sizeof(DEVMODE)));

    // None stored yet: A4 portrait, one copy.
    const DEVMODE fresh = read("Orbel PDF");
    EXPECT_STREQ(fresh.dmDeviceName, "Orbel PDF");
    EXPECT_EQ(fresh.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(fresh.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(fresh.dmCopies, 1);
    // Sizes are in tenths of a millimetre: 2100 by 2970 is the 210 by 297 mm sheet.
    EXPECT_EQ(fresh.dmPaperWidth, 2100);
    EXPECT_EQ(fresh.dmPaperLength, 2970);

    // The numbers stand in the order orientation, paper, width, length, copies, collate. One
    // counts only when its bit is in fields; a 0 elsewhere is filler and is never copied into the
    // request.
    struct Case {
        const char* what;
        const char* device;
        std::uint32_t fields;
        short orientation, paper, width, length, copies, collate;
        bool taken;
    };
    // Order matters. The accepted rows leave the PDF printer with three collated copies,
    // landscape, on 500 by 700 mm paper, and the stored section checked after the loop depends on
    // that sum.
    const Case cases[] = {
        {"copies and collation", "Orbel PDF", DM_COPIES | DM_COLLATE, 0, 0, 0, 0, 3, DMCOLLATE_TRUE, true},
        {"landscape", "Orbel PDF", DM_ORIENTATION, DMORIENT_LANDSCAPE, 0, 0, 0, 0, 0, true},
        {"a listed paper", "Orbel PDF", DM_PAPERSIZE, 0, DMPAPER_LETTER, 0, 0, 0, 0, true},
        {"user paper", "Orbel PDF", DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, 0, DMPAPER_USER, 5000, 7000, 0, 0,
         true},
        {"user paper too small", "Orbel PDF", DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, 0, DMPAPER_USER, 50, 7000,
         0, 0, false},
        {"no such orientation", "Orbel PDF", DM_ORIENTATION, 3, 0, 0, 0, 0, 0, false},
        {"no copies", "Orbel PDF", DM_COPIES, 0, 0, 0, 0, 0, 0, false},
        {"a paper the printer lacks", "Office", DM_PAPERSIZE, 0, 8 /* A3 */, 0, 0, 0, 0, false},
        {"landscape it cannot print", "Office", DM_ORIENTATION, DMORIENT_LANDSCAPE, 0, 0, 0, 0, 0, false},
        {"user paper it lacks", "Office", DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, 0, DMPAPER_USER, 2000, 3000, 0,
         0, false},
        {"letter on the office printer", "Office", DM_PAPERSIZE | DM_COPIES, 0, DMPAPER_LETTER, 0, 0, 2, 0, true},
    };
    for (const Case& c : cases) {
        // Read again for each row, so that a refused row is compared with what the rows before it
        // stored and not with the defaults.
        const DEVMODE before = read(c.device);
        DEVMODE in = before;
        in.dmFields = c.fields;
        if (c.fields & DM_ORIENTATION) in.dmOrientation = c.orientation;
        if (c.fields & DM_PAPERSIZE) in.dmPaperSize = c.paper;
        if (c.fields & DM_PAPERWIDTH) in.dmPaperWidth = c.width;
        if (c.fields & DM_PAPERLENGTH) in.dmPaperLength = c.length;
        if (c.fields & DM_COPIES) in.dmCopies = c.copies;
        if (c.fields & DM_COLLATE) in.dmCollate = c.collate;
        // Filled with the old settings beforehand, so that a refused call that still writes to its
        // output is noticed.
        DEVMODE out = before;
        const long answer = DocumentProperties(0, 0, c.device, &out, &in, DM_IN_BUFFER | DM_OUT_BUFFER);
        const DEVMODE after = read(c.device);
        if (!c.taken) {
            EXPECT_LT(answer, 0) << c.what;
            EXPECT_TRUE(after == before) << c.what << ": settings changed";
            EXPECT_TRUE(out == before) << c.what << ": out written";
            continue;
        }
        EXPECT_EQ(answer, IDOK) << c.what;
        EXPECT_TRUE(out == after) << c.what << ": the merge is what is read next";
        DEVMODE expected = before;
        if (c.fields & DM_ORIENTATION) expected.dmOrientation = c.orientation;
        if (c.fields & DM_PAPERSIZE) expected.dmPaperSize = c.paper;
        // A standard paper brings its own measurements although the row names neither width nor
        // length: Letter turns 2100 by 2970 into 2159 by 2794. A width or length the row does name
        // is applied afterwards and wins.
        if (auto standard = print::standardPaper(c.paper); standard && (c.fields & DM_PAPERSIZE)) {
            expected.dmPaperWidth = static_cast<short>(standard->width);
            expected.dmPaperLength = static_cast<short>(standard->length);
        }
        if (c.fields & DM_PAPERWIDTH) expected.dmPaperWidth = c.width;
        if (c.fields & DM_PAPERLENGTH) expected.dmPaperLength = c.length;
        if (c.fields & DM_COPIES) expected.dmCopies = c.copies;
        if (c.fields & DM_COLLATE) expected.dmCollate = c.collate;
        EXPECT_TRUE(after == expected) << c.what;
    }

    // The settings as an independent reader finds them.
    EXPECT_EQ(sectionByConfigparser("Orbel PDF"),
              "Orientation=2\nPaperSize=256\nPaperWidth=5000\nPaperLength=7000\nCopies=3\nCollate=1\nTTOption=2\n");
    // Only the last row shows here: Letter, 2159 by 2794, in two copies. The three refused Office
    // rows before it left no trace.
    EXPECT_EQ(sectionByConfigparser("Office"),
              "Orientation=1\nPaperSize=1\nPaperWidth=2159\nPaperLength=2794\nCopies=2\nCollate=0\nTTOption=2\n");

    // Through a printer handle; a closed or forged handle and an unlisted printer answer -1.
    PrinterHandle h = 0;
    // The name is given in lower case on purpose: the printer is listed as "Office", and case must
    // not matter.
    ASSERT_TRUE(OpenPrinter("office", &h, nullptr));
    DEVMODE viaHandle;
    EXPECT_EQ(DocumentProperties(0, h, {}, &viaHandle, nullptr, DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(viaHandle.dmPaperSize, DMPAPER_LETTER);
    EXPECT_TRUE(ClosePrinter(h));
    // The number stopped being a handle at the first close, so closing it again fails, and so does
    // reading through it.
    EXPECT_FALSE(ClosePrinter(h));
    EXPECT_EQ(DocumentProperties(0, h, {}, &viaHandle, nullptr, DM_OUT_BUFFER), -1);
    EXPECT_FALSE(OpenPrinter("Nobody", &h, nullptr));
    // A failed open clears the caller's variable, which still held the closed handle.
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(DocumentProperties(0, 0, "Nobody", &viaHandle, nullptr, DM_OUT_BUFFER), -1);
}

TEST(DocumentProperties, DamagedStoredValuesFallBackOneByOne) {
    const printtest::InstalledPrinters system({kOffice}, {{"Office", printtest::officePrinter()}});
    // Written straight to the file, past the checks DocumentProperties makes when it stores
    // settings.
    ASSERT_EQ(WritePrivateProfileString("Office", "Orientation", "2", "PRINTERS.INI"), 1);  // not offered
    ASSERT_EQ(WritePrivateProfileString("Office", "PaperSize", "8", "PRINTERS.INI"), 1);    // not listed
    ASSERT_EQ(WritePrivateProfileString("Office", "Copies", "x7", "PRINTERS.INI"), 1);
    ASSERT_EQ(WritePrivateProfileString("Office", "Collate", "1", "PRINTERS.INI"), 1);
    // Each value is judged alone: the three bad ones fall back to portrait, A4 and one copy, while
    // the good Collate beside them survives.
    const DEVMODE d = read("Office");
    EXPECT_EQ(d.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(d.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(d.dmCopies, 1);
    EXPECT_EQ(d.dmCollate, DMCOLLATE_TRUE);
}

TEST(DeviceCapabilities, AnswersTheInstalledPrinterAndThePdfPrinter) {
    const printtest::InstalledPrinters system({kOffice}, {{"Office", printtest::officePrinter()}});
    // Asks twice, first without a buffer for the count, then with a list of that length. A
    // negative count gives an empty list, and the second answer must equal the first.
    const auto papers = [](const char* device) {
        const long n = DeviceCapabilities(device, {}, DC_PAPERS, nullptr);
        std::vector<std::uint16_t> list(n > 0 ? static_cast<std::size_t>(n) : 0);
        EXPECT_EQ(DeviceCapabilities(device, {}, DC_PAPERS, list.data()), n);
        return list;
    };
    // The list keeps the printer's own order, A4 (9) before Letter (1); it is not sorted by
    // number.
    EXPECT_EQ(papers("Office"), (std::vector<std::uint16_t>{9, 1}));
    // 0 says that the printer has no landscape; the PDF printer below answers 90, the degrees by
    // which it turns the page.
    EXPECT_EQ(DeviceCapabilities("Office", {}, DC_ORIENTATION, nullptr), 0);
    EXPECT_EQ(DeviceCapabilities("Office", {}, DC_MINEXTENT, nullptr), (100L << 16) | 100);
    // The length is in the high word and the width in the low one: 355.6 mm long and 215.9 mm
    // wide.
    EXPECT_EQ(DeviceCapabilities("Office", {}, DC_MAXEXTENT, nullptr), (3556L << 16) | 2159);

    // The PDF printer: every standard paper the page-size table knows, then the user paper.
    std::vector<std::uint16_t> known;
    for (int n = 1; n <= 68; ++n)
        if (QPageSize::id(n) != QPageSize::Custom) known.push_back(static_cast<std::uint16_t>(n));
    known.push_back(256);
    EXPECT_EQ(papers("Orbel PDF"), known);
    EXPECT_EQ(DeviceCapabilities("Orbel PDF", {}, DC_ORIENTATION, nullptr), 90);
    EXPECT_EQ(DeviceCapabilities("Orbel PDF", {}, DC_MINEXTENT, nullptr), (100L << 16) | 100);
    // 32767 is the largest value a short can hold, and the record keeps its paper width and length
    // as shorts.
    EXPECT_EQ(DeviceCapabilities("Orbel PDF", {}, DC_MAXEXTENT, nullptr), (32767L << 16) | 32767);
    EXPECT_EQ(DeviceCapabilities("Orbel PDF", {}, DC_TRUETYPE, nullptr), DCTT_DOWNLOAD);
    EXPECT_EQ(DeviceCapabilities("Orbel PDF", {}, 9999, nullptr), -1);
    EXPECT_EQ(DeviceCapabilities("Nobody", {}, DC_PAPERS, nullptr), -1);
}

TEST(PaperTable, AgreesWithThePageSizeTable) {
    // Runs past both ends of the range 1 to 68, so that 0, 69 and 70 prove to have no paper. Qt is
    // asked only about numbers inside it.
    for (int n = 0; n <= 70; ++n) {
        const auto paper = print::standardPaper(n);
        const QPageSize::PageSizeId id = n >= 1 && n <= 68 ? QPageSize::id(n) : QPageSize::Custom;
        ASSERT_EQ(paper.has_value(), id != QPageSize::Custom) << n;
        if (!paper) continue;
        const QSizeF mm = QPageSize::size(id, QPageSize::Millimeter);
        // Rounded, not cut off: 215.9 * 10 may come out a hair under 2159 in floating point, and
        // truncation would make it 2158.
        EXPECT_EQ(paper->width, std::lround(mm.width() * 10)) << n;
        EXPECT_EQ(paper->length, std::lround(mm.height() * 10)) << n;
        EXPECT_EQ(paper->name, QPageSize::name(id).toStdString()) << n;
        // The way back: transverse numbers share their paper's page size.
        EXPECT_EQ(QPageSize::id(QPageSize::windowsId(id)), id) << n;
    }
    // Fixed numbers for A4, which hold whatever Qt's table says.
    EXPECT_EQ(print::standardPaper(9)->width, 2100);
    EXPECT_EQ(print::standardPaper(9)->length, 2970);
    EXPECT_EQ(print::paperName(256), "User-defined");
}
