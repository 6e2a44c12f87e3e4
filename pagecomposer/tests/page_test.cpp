// The page: its paper tables, margins, orientation and paper types, "paper.txt", the
// sheet's drawing in each view mode and the PlotPage object over it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "pagecomposer/PAGE.h"
#include "pagecomposer/PTEMPLATE.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "platform/com/bstr.h"
#include "platform/print/devmode.h"
#include "platform/testing/testing.h"

using namespace pagecomposer;
using pagecomposer_testing::Canvas;
using pagecomposer_testing::NoticeRecorder;
using platform::com::BStr;
using platform::com::Ptr;

namespace {

// Reads until fread returns nothing, so output longer than the buffer is gathered whole. If the
// pipe cannot be opened the result is empty.
std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The sizes another INI reader finds in the file, as AvailablePaperSizes lists them.
std::string SizesByConfigparser(const std::string& file) {
    // The script goes to the shell in single quotes, so it uses only double quotes inside.
    // optionxform = str keeps the case of the names, which configparser would otherwise lower, and
    // rows are sorted by the bytes of their names. Values without a comma are skipped.
    std::string out = CommandOutput(
        "python3 -c 'import configparser, sys\n"
        "ini = configparser.ConfigParser(interpolation=None, strict=False)\n"
        "ini.optionxform = str\n"
        "ini.read_file(open(sys.argv[1], encoding=\"utf-8\"))\n"
        "rows = []\n"
        "for k, v in ini[\"Paper\"].items():\n"
        "    if \",\" not in v: continue\n"
        "    w, h = v.split(\",\", 1)\n"
        "    rows.append((k.encode(), \"%s=%.1f,%.1f\" % (k, float(w), float(h))))\n"
        "print(\";\".join(r for _, r in sorted(rows)), end=\"\")' \"" +
        file + "\"");
    return out;
}

}  // namespace

// Walks the paper numbers and compares the page's size in millimetres with the printer's in
// tenths. Papers that either side has no size for are passed over.
TEST(PaperTables, StandardSizesAgreeWithThePrintersTable) {
    // Rows where the printer's page-size table rounds differently or names another paper
    // (12: its JIS B4 is 257 x 364): both sides are pinned, so a drift of either shows.
    struct Known {
        int paper;
        int width, length;  // the printer's, tenths of a millimetre
    };
    const Known known[] = {{12, 2570, 3640}, {15, 2159, 2751}, {41, 2159, 3300}, {53, 2355, 3223},
                           {61, 1480, 2100}, {63, 3220, 4450}, {64, 1740, 2350}};
    int compared = 0;
    for (int paper = 1; paper <= kStandardPaperCount; ++paper) {
        const clsDSize size = StandardPaperSize(paper);
        const auto printer = platform::print::standardPaper(paper);
        if (!printer || !(size.Width() > 0)) continue;
        SCOPED_TRACE(StandardPaperName(paper));
        ++compared;
        const Known* differs = nullptr;
        for (const Known& k : known)
            if (k.paper == paper) differs = &k;
        // For a listed paper only the printer's figures are compared here; the page's own sizes
        // for 12 and 15 are checked after the loop.
        if (differs) {
            EXPECT_EQ(printer->width, differs->width) << paper;
            EXPECT_EQ(printer->length, differs->length) << paper;
            continue;
        }
        // Letter's 215.9 mm becomes 2159. The tolerance of 1.0 is a tenth of a millimetre, enough
        // for rounding.
        EXPECT_NEAR(size.Width() * 10, printer->width, 1.0) << paper;
        EXPECT_NEAR(size.Height() * 10, printer->length, 1.0) << paper;
    }
    // Guards against an empty pass: if one table lost its rows, the loop would skip them all and
    // compare nothing.
    EXPECT_GT(compared, 40);
    const clsDSize b4 = StandardPaperSize(12), quarto = StandardPaperSize(15);
    EXPECT_EQ(b4.Width(), 250.0);
    EXPECT_EQ(b4.Height(), 354.0);
    EXPECT_EQ(quarto.Width(), 215.0);
    // Numbers without a standard paper answer a size of zero or an empty name instead of failing.
    EXPECT_EQ(StandardPaperSize(0).Width(), 0.0);
    EXPECT_EQ(StandardPaperSize(69).Height(), 0.0);
    EXPECT_EQ(StandardPaperName(44), "");
    EXPECT_EQ(StandardPaperName(68), "A3 Extra Transverse");

    const std::string text = StandardPaperSizes();
    // An entry reads name:number=width,height and ends with a bar, the last one included.
    EXPECT_EQ(text.rfind("Letter:1=215.9,279.4|", 0), 0u);
    EXPECT_EQ(text.back(), '|');
    // The colon and the equals sign around the number keep it from matching digits inside a size
    // or a longer number.
    for (int gap : {24, 25, 26, 44, 45, 46, 48, 49, 59})
        EXPECT_EQ(text.find(":" + std::to_string(gap) + "="), std::string::npos) << gap;
    EXPECT_NE(text.find("A2:66=420.0,594.0|"), std::string::npos);
}

// Follows one page through its settings, so each step builds on the state left by the one before.
TEST(Page, NewPageMarginsAndOrientation) {
    clsPage page;
    EXPECT_EQ(page.GetPaperType(), 9);
    EXPECT_EQ(page.GetPaperWidth(), 210.0);
    EXPECT_EQ(page.GetPaperHeight(), 297.0);
    EXPECT_TRUE(page.IsPortrait());
    EXPECT_EQ(page.GetPaperColour(), 0xFFFFFFu);
    EXPECT_EQ(page.GetLeftMargin(), 20.0);
    EXPECT_EQ(page.GetTopMargin(), 20.0);

    NoticeRecorder notices(page.GetNotifier());
    page.SetLeftMargin(150);
    page.SetRightMargin(150);
    page.SetTopMargin(150);
    page.SetBottomMargin(150);
    EXPECT_EQ(notices.count(ntPageChanged), 4);
    // The paper is 210 x 297. With 150 on the left, the right margin is cut to 210 - 150 = 60.
    // Vertically the later bottom margin is kept and the top gives way, to 297 - 150 = 147.
    EXPECT_EQ(page.GetLeftMargin(), 150.0);
    EXPECT_EQ(page.GetRightMargin(), 60.0);
    EXPECT_EQ(page.GetBottomMargin(), 150.0);
    EXPECT_EQ(page.GetTopMargin(), 147.0);
    page.SetLeftMargin(-5);  // stored as given
    EXPECT_EQ(page.GetLeftMargin(), -5.0);

    notices.clear();
    page.SetShowMargins(true);  // unchanged
    page.SetPortrait(true);
    // The colour does change here, from white, but no notice is expected for it.
    page.SetPaperColour(0x123456);
    EXPECT_TRUE(notices.codes.empty());
    page.SetPortrait(false);
    page.SetPortrait(false);
    // The second call changes nothing, so there is one notice for the two.
    EXPECT_EQ(notices.codes, std::vector<std::int32_t>{ntPaperChanged});
    EXPECT_EQ(page.GetPaperWidth(), 297.0);
    EXPECT_EQ(page.GetPaperHeight(), 210.0);

    // A paper type on a landscape page comes turned; 256 is user paper of no size yet.
    page.SetPaperType(8);
    // Type 8 is A3, 297 x 420 upright; the page stays landscape, so its sides come swapped.
    EXPECT_EQ(page.GetPaperWidth(), 420.0);
    EXPECT_EQ(page.GetPaperHeight(), 297.0);
    EXPECT_FALSE(page.IsPortrait());
    page.SetPaperType(300);
    // 300 is no paper type, so the call is ignored and the page keeps type 8.
    EXPECT_EQ(page.GetPaperType(), 8);
    page.SetPaperType(kUserPaper);
    EXPECT_EQ(page.GetPaperType(), kUserPaper);
    EXPECT_EQ(page.GetPaperWidth(), 0.0);
    // The one notice is still that of the turn to landscape; setting the paper type added none.
    EXPECT_EQ(notices.codes.size(), 1u);
}

TEST(Page, PaperExtentFindsTheStandardPaperEitherWayRound) {
    struct Case {
        double w, h;
        int type;
        bool portrait;
    };
    // 500 x 700 matches no standard paper and becomes user paper, 256. 0 x 0 comes out as 24, the
    // first of the numbers listed above as having no size. Orientation follows from the sides:
    // wider than high is landscape.
    const Case cases[] = {{297, 210, 9, false}, {210, 297, 9, true}, {500, 700, 256, true},
                          {700, 500, 256, false}, {420, 594, 66, true}, {0, 0, 24, true}};
    for (const Case& c : cases) {
        // A new page is A4 upright, so the second case sets the extent it already has; the notice
        // is expected even then.
        clsPage page;
        NoticeRecorder notices(page.GetNotifier());
        page.SetPaperExtent(c.w, c.h);
        EXPECT_EQ(page.GetPaperType(), c.type) << c.w << "x" << c.h;
        EXPECT_EQ(page.IsPortrait(), c.portrait) << c.w << "x" << c.h;
        EXPECT_EQ(page.GetPaperWidth(), c.w);
        EXPECT_EQ(page.GetPaperHeight(), c.h);
        EXPECT_EQ(notices.codes, std::vector<std::int32_t>{ntPaperChanged});
    }
}

// The file is written out of order, with a very long name and 150 further rows, so that wrong
// sorting or a cut list would show.
TEST(PaperTables, PaperTxtIsReadWholeInTheOrderOfItsNames) {
    const auto folder = platform::testing::testHome() / "papers";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "paper.txt").string();
    {
        std::ofstream out(file);
        out << "[Paper]\nB2=500,707\nA1=594,841\nNoComma=594\nEmpty=\n";
        out << "Long " << std::string(120, 'x') << "=123.45,67.8\n";
        for (int i = 0; i < 150; ++i) out << "Sheet number " << 1000 + i << "=" << 100 + i << "," << 200 << "\n";
    }
    // The folder is shared by the whole program, not kept by a page, so the test starts from none
    // and sets it back to none at the end.
    SetPaperSizes("");
    EXPECT_EQ(AvailablePaperSizes(), "");
    SetPaperSizes(folder.string() + "\\");
    const std::string sizes = AvailablePaperSizes();
    EXPECT_EQ(sizes.rfind("A1=594.0,841.0;B2=500.0,707.0;Long xxx", 0), 0u) << sizes.substr(0, 80);
    // Sizes are listed with one decimal, so 123.45 is rounded to 123.5.
    EXPECT_NE(sizes.find(std::string(120, 'x') + "=123.5,67.8"), std::string::npos);
    // The last row written, i = 149, gives 1000 + 149 and 100 + 149; finding it shows the file was
    // read to its end.
    EXPECT_NE(sizes.find("Sheet number 1149=249.0,200.0"), std::string::npos);
    EXPECT_EQ(sizes.find("NoComma"), std::string::npos);
    EXPECT_EQ(sizes.find("Empty"), std::string::npos);
    EXPECT_EQ(sizes, SizesByConfigparser(file));

    // Through a page's automation object too; a folder without the file gives no sizes.
    clsPage page;
    Ptr<IPlotPage> plot = Ptr<IPlotPage>::adopt(MakePlotPage(&page));
    BStr text;
    ASSERT_EQ(plot->get_AvailablePaperSizes(text.receive()), S_OK);
    // This page was never given a folder, yet it lists the same sizes, as the setting is shared.
    EXPECT_EQ(text.utf8(), sizes);
    EXPECT_EQ(plot->SetPaperSizes(BStr::from_utf8((folder / "none").string()).get()), S_OK);
    EXPECT_EQ(AvailablePaperSizes(), "");
    SetPaperSizes("");
}

// The 20 mm margins are 10 pixels wide here. The left band thus runs from x 10 to 20 and the probe
// from 12 to 19 lies within it, clear of the border, while the middle probe touches no margin.
TEST(Page, SheetShowsItsMarginBandsInDesignOnly) {
    // A4 at half a pixel a millimetre: device x 10..115, y 42..190.
    constexpr platform::gdi::Colour kYellow = 0x00FFFF, kGrey = 0x808080;
    for (ViewMode mode : {vmDesign, vmPreview, vmPrint}) {
        SCOPED_TRACE(mode);
        Canvas canvas(200, 200, 0.5, 10, 190);
        canvas.context.mode = mode;
        canvas.context.backColour = 0xDCFFFF;
        clsPage page;
        page.SetPaperColour(kYellow);
        page.DrawPage(canvas.context, nullptr);
        const int bandGrey = canvas.count(12, 60, 19, 170, kGrey);
        const int middleYellow = canvas.count(30, 70, 90, 160, kYellow);
        if (mode == vmPrint) {
            // In print mode DrawPage must leave the canvas as it was, all 40,000 pixels white: no
            // paper colour, border or shadow.
            EXPECT_EQ(canvas.count(0, 0, 200, 200, platform::gdi::Colour{0xFFFFFF}), 200 * 200);
            continue;
        }
        EXPECT_EQ(middleYellow, 60 * 90);
        EXPECT_EQ(bandGrey > 0, mode == vmDesign);
        // Grey and yellow together fill the probe's 7 x 110 pixels, so the band may be a pattern
        // of the two but holds no third colour.
        EXPECT_EQ(canvas.count(12, 60, 19, 170, kYellow) + bandGrey, 7 * 110);
        EXPECT_EQ(canvas.at(10, 100), 0u);    // the border, inside the sheet
        // Each byte is halved on its own: DC becomes 6E and FF becomes 7F.
        EXPECT_EQ(canvas.at(116, 100), 0x6E7F7Fu);  // the drop shadow: the back colour halved
    }
}

// The automation object edits the template's own page and may outlive it, so both uses are
// checked, before and after Close.
TEST(Page, PlotPageEditsThePageAndFailsOnceItIsGone) {
    auto tpl = pagecomposer_testing::openTemplate();
    IPlotPage* raw = nullptr;
    ASSERT_EQ(tpl->get_Page(&raw), S_OK);
    Ptr<IPlotPage> plot = Ptr<IPlotPage>::adopt(raw);
    EXPECT_EQ(plot->put_IsPortrait(0), S_OK);
    EXPECT_EQ(plot->put_TopMargin(200), S_OK);
    double value = 0;
    EXPECT_EQ(plot->get_PaperWidth(&value), S_OK);
    EXPECT_EQ(value, 297.0);
    EXPECT_EQ(plot->get_TopMargin(&value), S_OK);
    // Turned to landscape, the page is 210 high; less the bottom margin of 20 that leaves 190 of
    // the 200 asked for.
    EXPECT_EQ(value, 190.0);
    EXPECT_EQ(plot->SetPaperExtent(594, 420), S_OK);
    std::int16_t type = 0;
    EXPECT_EQ(plot->get_PaperType(&type), S_OK);
    // 594 x 420 is A2 on its side, found as type 66 although the table lists it upright.
    EXPECT_EQ(type, 66);
    EXPECT_EQ(tpl->GetPage()->GetPaperWidth(), 594.0);

    tpl->Close();
    // With the page gone, reading and writing both fail, unlike the graphics' wrappers, which
    // still answer S_OK.
    EXPECT_EQ(plot->get_PaperWidth(&value), E_FAIL);
    EXPECT_EQ(plot->put_LeftMargin(1), E_FAIL);
    EXPECT_EQ(plot->SetPaperExtent(1, 1), E_FAIL);
}
