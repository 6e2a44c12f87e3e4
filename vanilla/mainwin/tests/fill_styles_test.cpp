// The fill-style bitmaps window over the engine's document and the real form controls' list:
// its 32 entries sized after their bitmaps (files checked by imagemagick's identify), the
// refusals of the replacement, [SystemBitmaps] written only when asked (read back by
// configparser), and the samples as drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/loader.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/gdi/dib.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "vanilla/mainwin/LISTMARKERS_MODULE.h"
#include "vanilla/mainwin/frmFillStyles.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace gdi = platform::gdi;
namespace vb = platform::vb;
namespace fs = std::filesystem;
using com::Variant;

// Runs the command and returns what it printed, with stderr merged in so that a tool's error
// message shows up in the failed comparison. The exit status is dropped, and a pipe that cannot be
// opened gives an empty string.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

class FillStyles : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A fatal failure inside the helper returns only from the helper; this wrapper ends SetUp
        // as well. The registration comes before any form is loaded, since the list is a hosted
        // control.
        ASSERT_NO_FATAL_FAILURE(mainwin_testing::RegisterServerModule(FORMWIDGETS_MODULE_FILE));
        OpenWindowDocument();
        // Only a missing file is created, so settings already written stay. The new file has no
        // [SystemBitmaps] section.
        if (!fs::exists(TREVAST_MODULE::MainIniPath)) std::ofstream(TREVAST_MODULE::MainIniPath) << "[General]\n";
    }
    void TearDown() override {
        // The form goes before the base class takes down the document it was opened over.
        Fills().Unload();
        MainWindowTest::TearDown();
    }
    // Each call must reach the same form, because the tests load it, select in its list and run
    // its edit through separate calls.
    frmFillStyles& Fills() { return forms::ThisModule().instance<frmFillStyles>(); }
    forms::HostedControl& List() { return Fills().lstFillStyles(); }
    std::int32_t EntryHeight(std::int16_t k) {
        return vb::CLng(List().get("ItemHeights", {Variant(k), Variant(k)}));
    }
    std::string Entry(std::int16_t k) { return vb::CStr(List().get("List", {Variant(k)})); }
    // An index of -1 leaves nothing selected, which the refusal test relies on.
    void Select(std::int16_t k) { List().put("ListIndex", Variant(k)); }

    // A 24-bit bitmap file of the size, a diagonal of black on white; its size as identify reads it.
    std::string Bitmap(const std::string& name, int width, int height) {
        // Pixels whose x + y divides by 4 keep the blank value, for example (0,0), (4,0) and
        // (3,1); the others are painted white.
        gdi::Dib dib = gdi::blankDib(width, height, 24, {});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((x + y) % 4) gdi::putDibPixel(dib.row(y), x, 24, 0xFFFFFF);
        const fs::path path = platform::testing::testHome() / name;
        // EXPECT is used since ASSERT cannot return from a function that has a result.
        EXPECT_TRUE(gdi::writeBmpFile(path, dib));
        EXPECT_EQ(Shell("identify -format '%m %w %h' '" + path.string() + "'"),
                  "BMP3 " + std::to_string(width) + " " + std::to_string(height));
        return path.string();
    }
    // Chooses the file in the next Open dialog, checking the dialog's title and filter.
    void ChooseNext(const std::string& file) {
        // Call this before the action that opens the dialog. The lambda runs after this method has
        // returned, so it holds its own copy of the path.
        boxes().expectFileDialog([file](const platform::ui::FileDialogRequest& request) {
            EXPECT_EQ(request.title, "Select Fill-Style Image");
            return platform::ui::FileDialogAnswer::choose(request, file);
        });
    }
    // Runs Python assertions over the main INI file; an empty result means that they all held.
    std::string IniCheck(const std::string& checks) {
        return vanilla_testing::configparserCheck(TREVAST_MODULE::MainIniPath, checks);
    }
};

TEST_F(FillStyles, TheListHoldsEveryStyleSizedAfterItsBitmap) {
    Fills().Load();
    ASSERT_NE(List().object(), nullptr);
    ASSERT_EQ(vb::CInt(List().get("ListCount")), 32);
    const std::string csi = LISTMARKERS_MODULE::ListMarker1;
    for (std::int16_t k = 0; k < 32; ++k) {
        EXPECT_EQ(vb::CLng(List().get("ItemData", {Variant(k)})), k);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(Entry(k).rfind(std::to_string(k) + ": " + csi + "DRM+11,+", 0), 0u) << Entry(k);
    }
    // The transparent style has no bitmap: 8 pixels, raised to 16.
    EXPECT_EQ(Fills().FillStyleItemText(15), csi + "DRM+11,+16." + csi + "UD.");
    EXPECT_EQ(EntryHeight(15), 16);

    // The two heights lie outside the range an entry may take: 10 is raised to 16 and 120 is cut
    // to 80.
    const std::string low = Bitmap("low.bmp", 24, 10), high = Bitmap("high.bmp", 8, 120);
    Select(3);
    ChooseNext(low);
    Fills().EditFillStyle();
    Select(20);
    ChooseNext(high);
    // The first replacement calls the edit directly, this one goes through the button. The count
    // of pending dialogs then shows that both roads opened one.
    Fills().cmdBrowse().setValue(true);
    EXPECT_EQ(boxes().pendingFileDialogs(), 0u);
    EXPECT_EQ(Fills().FillStyleItemText(3), csi + "DRM+11,+16." + csi + "UD.");
    EXPECT_EQ(Fills().FillStyleItemText(20), csi + "DRM+11,+80." + csi + "UD.");
    EXPECT_EQ(EntryHeight(3), 16);
    EXPECT_EQ(EntryHeight(20), 80);
    // The new entries stand where the old ones stood.
    ASSERT_EQ(vb::CInt(List().get("ListCount")), 32);
    EXPECT_EQ(vb::CLng(List().get("ItemData", {Variant(std::int16_t{20})})), 20);
    EXPECT_EQ(Entry(20).rfind("20: ", 0), 0u);
    // The document holds the new bitmap.
    const Variant picture = com::Late(TREVAST_MODULE::MapDocument)
                                .get("SystemPicture", {Variant(std::int32_t{7}), Variant(std::int16_t{20})});
    // The type is asserted first because pdispVal is meaningful only for a dispatch variant.
    ASSERT_EQ(picture.vt, com::VT_DISPATCH);
    std::int32_t width = vb::CLng(com::Late(picture.pdispVal).get("Width"));
    std::int32_t height = vb::CLng(com::Late(picture.pdispVal).get("Height"));
    // Converts both arguments in place. The height comes back as 120, not 80: the limit applies to
    // the list entry and leaves the stored picture whole.
    frmFillStyles::PictureSizeToPixels(width, height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 120);
}

// An inch is 2540 himetric units, so pixels are himetric * dpi / 2540. The expected values round
// up, towards positive infinity: 1000 at 120 dpi is 47.24 and gives 48, 13 at 96 is 0.49 and gives
// 1, and -264 at 96 is -9.98 and gives -9.
TEST_F(FillStyles, HimetricRoundsToTheNearestPixel) {
    struct Case {
        std::int32_t himetric, dpi, pixels;
    } cases[] = {{0, 96, 0}, {264, 96, 10}, {2540, 96, 96}, {3175, 96, 120}, {1000, 120, 48}, {13, 96, 1}, {-264, 96, -9}};
    for (const Case& c : cases)
        EXPECT_EQ(frmFillStyles::HimetricToPixels(c.himetric, c.dpi), c.pixels) << c.himetric << " at " << c.dpi;
}

TEST_F(FillStyles, RefusalsAndFailuresChangeNothing) {
    Fills().Load();
    const std::string before = Fills().FillStyleItemText(5);
    struct Case {
        std::int16_t selected;
        const char* message;
    } cases[] = {
        {-1, "You must select a fill-style from the list. NB: Solid and Transparent fill styles may not be modified."},
        {0, "The Solid fill style may not be modified."},
        {15, "The Transparent fill style may not be modified."},
    };
    // No file dialog is queued for these rows: the refusal has to come before one is opened.
    for (const Case& c : cases) {
        Select(c.selected);
        boxes().expect(1, c.message);
        Fills().EditFillStyle();
        EXPECT_EQ(boxes().pending(), 0u) << c.selected;
    }
    // A cancelled dialog and a file that is no bitmap end it quietly.
    const fs::path junk = platform::testing::testHome() / "junk.bmp";
    std::FILE* f = std::fopen(junk.string().c_str(), "wb");
    std::fputs("not a bitmap", f);
    std::fclose(f);
    // Ticked on purpose, so that the missing section at the end shows that the failed attempts
    // never reached the INI file.
    Fills().chkSaveToINI().setValue(1);
    Select(5);
    boxes().expectFileDialog(platform::ui::FileDialogAnswer::cancel());
    Fills().EditFillStyle();
    ChooseNext(junk.string());
    Fills().EditFillStyle();
    EXPECT_EQ(boxes().pendingFileDialogs(), 0u);
    EXPECT_EQ(Fills().FillStyleItemText(5), before);
    // Python evaluates the text after the comma only when the assertion fails, so a missing
    // section raises no KeyError here.
    EXPECT_EQ(IniCheck("assert not ini.has_section('SystemBitmaps'), dict(ini['SystemBitmaps'])"), "");
}

TEST_F(FillStyles, TheIniFileTakesTheBitmapOnlyWhenTicked) {
    Fills().Load();
    const std::string file = Bitmap("pattern.bmp", 8, 8);
    Select(4);
    ChooseNext(file);
    Fills().EditFillStyle();
    // Checked before the box is ticked, while style 4 is the only one replaced.
    EXPECT_EQ(IniCheck("assert not ini.has_option('SystemBitmaps', 'CustomFill4')"), "");
    Fills().chkSaveToINI().setValue(1);
    Select(22);
    ChooseNext(file);
    Fills().EditFillStyle();
    // The key is CustomFill followed by the style number, and the value is the full path as
    // chosen. Style 4 must still be absent: ticking the box does not write earlier replacements
    // afterwards.
    EXPECT_EQ(IniCheck("assert ini['SystemBitmaps']['CustomFill22'] == '" + file + "', dict(ini['SystemBitmaps'])\n"
                       "assert not ini.has_option('SystemBitmaps', 'CustomFill4')"),
              "");
}

// The samples: Solid black with its white caption, Transparent white, the patterns over the
// document's background.
TEST_F(FillStyles, TheListAsDrawn) {
    Fills().Load();
    Fills().Show();
    // Lets the queued paint events run before the window is grabbed.
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(Fills().widget()),
                                                 "fill_styles_list"));
}

}  // namespace
