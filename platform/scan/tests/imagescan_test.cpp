// The scan control against SANE's test backend: one page into the destination at the size the
// backend gives, the status while it runs, and no scanner at all.
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>
#include <fstream>

#include "forms_testing.h"
#include "platform/forms/imageedit.h"
#include "platform/scan/imagescan.h"
#include "platform/testing/testing.h"
#include "platform/win/loop.h"

namespace formstest {
namespace {

using platform::scan::ImageScan;

// SANE reads its backends from a folder of the test's own: dll.conf naming them, nothing else.
void useBackends(const std::string& list) {
    const auto folder = platform::testing::testHome() / "sane";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "dll.conf") << list;
    setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
}

// What the test backend says its colour page at 200 dpi is, asked of SANE directly.
std::pair<int, int> backendPageSize() {
    SANE_Int version = 0;
    EXPECT_EQ(sane_init(&version, nullptr), SANE_STATUS_GOOD);
    const SANE_Device** devices = nullptr;
    std::pair<int, int> size{-1, -1};
    SANE_Handle h = nullptr;
    if (sane_get_devices(&devices, SANE_FALSE) == SANE_STATUS_GOOD && devices[0] &&
        sane_open(devices[0]->name, &h) == SANE_STATUS_GOOD) {
        for (SANE_Int i = 1; const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i); ++i) {
            if (!d->name) continue;
            if (std::strcmp(d->name, SANE_NAME_SCAN_MODE) == 0) {
                char mode[64] = SANE_VALUE_SCAN_MODE_COLOR;
                sane_control_option(h, i, SANE_ACTION_SET_VALUE, mode, nullptr);
            } else if (std::strcmp(d->name, SANE_NAME_SCAN_RESOLUTION) == 0) {
                SANE_Word dpi = d->type == SANE_TYPE_FIXED ? SANE_FIX(200) : 200;
                sane_control_option(h, i, SANE_ACTION_SET_VALUE, &dpi, nullptr);
            }
        }
        SANE_Parameters p{};
        if (sane_get_parameters(h, &p) == SANE_STATUS_GOOD) size = {p.pixels_per_line, p.lines};
        sane_close(h);
    }
    sane_exit();
    return size;
}

class ImageScanTest : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        form = std::make_unique<frmBare>(module);
        form->Load();
        edit = &form->add<ImageEdit>("ImgEdit");
        scan = &form->add<ImageScan>("ImgScan1");
        scan->setDestImageControl(edit);
    }
    void TearDown() override {
        form.reset();
        unsetenv("SANE_CONFIG_DIR");
        FormsTest::TearDown();
    }
    std::unique_ptr<frmBare> form;
    ImageEdit* edit = nullptr;
    ImageScan* scan = nullptr;
};

TEST_F(ImageScanTest, OnePageArrivesWithTheBackendsSizeWhileTheLoopTurns) {
    useBackends("test\n");
    const auto [width, height] = backendPageSize();
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    EXPECT_EQ(scan->StatusCode(), 0);
    edit->DisplayBlankImage(10, 10, 200, 200, 1);
    std::vector<std::int32_t> during;
    bool again = false;
    platform::win::MessageLoop::post([&] {
        during.push_back(scan->StatusCode());
        edit->DisplayBlankImage(5, 5, 200, 200, 1);  // whatever shows meanwhile, the page replaces it
        scan->StartScan();                            // a second press while it runs does nothing
        again = true;
    });
    scan->StartScan();
    EXPECT_TRUE(again);
    EXPECT_EQ(during, (std::vector<std::int32_t>{platform::scan::kScanRunning}));
    EXPECT_EQ(scan->StatusCode(), 0);
    ASSERT_TRUE(edit->ImageDisplayed());
    EXPECT_EQ(edit->ImageWidth(), width);
    EXPECT_EQ(edit->ImageHeight(), height);
    EXPECT_EQ(scan->get("StatusCode").lVal, 0);
}

TEST_F(ImageScanTest, NoScannerRaisesAndLeavesTheDestinationEmpty) {
    useBackends("");
    edit->DisplayBlankImage(40, 30, 200, 200, 1);
    EXPECT_EQ(errorOf([&] { scan->StartScan(); }), 68);
    EXPECT_FALSE(edit->ImageDisplayed());
    EXPECT_EQ(scan->StatusCode(), 0);
    scan->setDestImageControl(nullptr);
    EXPECT_EQ(errorOf([&] { scan->StartScan(); }), 91);
}

}  // namespace
}  // namespace formstest
