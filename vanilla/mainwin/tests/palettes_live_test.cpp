// The fill-style list and the colour palette as a real X server shows them (run under Xvfb),
// each over a new document with the form controls' list. ORBEL_UPDATE_GOLDEN=1 writes them
// afresh.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <QImage>

#include "platform/com/loader.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "vanilla/mainwin/frmColorPalette.h"
#include "vanilla/mainwin/frmFillStyles.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace forms = platform::forms;

class PalettesOnTheServer : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        std::string error;
        auto* controls = platform::com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
        ASSERT_NE(controls, nullptr) << error;
        ASSERT_EQ(controls->function<platform::com::DllRegisterServerFunction>("DllRegisterServer")(),
                  platform::com::S_OK);
        OpenWindowDocument();
    }
    void TearDown() override {
        for (forms::Form* form : {static_cast<forms::Form*>(&forms::ThisModule().instance<frmFillStyles>()),
                                  static_cast<forms::Form*>(&forms::ThisModule().instance<frmColorPalette>())})
            if (form->loaded()) form->Unload();
        TREVAST_MODULE::ColourTarget = nullptr;
        MainWindowTest::TearDown();
    }
    // The window's pixels once the server shows what it painted.
    static QImage OnTheServer(QWidget* window) {
        QImage server;
        for (int i = 0; i < 100; ++i) {
            forms::doEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            server = platform::testing::grabFromServer(window);
            if (!server.isNull() && platform::testing::imagesMatch(platform::testing::grabFromWidget(window), server))
                break;
        }
        return server;
    }
};

TEST_F(PalettesOnTheServer, TheFillStyleListLooksAsItsGolden) {
    frmFillStyles& fills = forms::ThisModule().instance<frmFillStyles>();
    fills.Show();
    const QImage server = OnTheServer(fills.widget());
    ASSERT_FALSE(server.isNull());
    EXPECT_TRUE(platform::testing::matchesGolden(server, "fill_styles_live"));
}

TEST_F(PalettesOnTheServer, TheColourPaletteLooksAsItsGolden) {
    frmColorPalette& palette = forms::ThisModule().instance<frmColorPalette>();
    palette.Show();
    const QImage server = OnTheServer(palette.widget());
    ASSERT_FALSE(server.isNull());
    EXPECT_TRUE(platform::testing::matchesGolden(server, "colour_palette_live"));
}

}  // namespace
