// The symbol palette set-up window as a real X server shows it (run under Xvfb), shown from
// the Edit menu's road with a symbol previewed. ORBEL_UPDATE_GOLDEN=1 writes it afresh.
#include <gtest/gtest.h>

#include "platform/forms/app.h"
#include "platform/testing/golden.h"
#include "vanilla/editing/SYMBAR_MODULE.h"
#include "vanilla/mainwin/tests/toolbar_setup_testing.h"

namespace {

using namespace toolbar_setup_testing;

// The window shown from the Edit menu's road, a symbol previewed.
TEST_F(ToolbarSetup, TheWindowWithAPreview) {
    Start({"Bench", "Tree"}, true, {"EditSymbolPalette", "!SOFTBREAK", "Create Symbol:Tree\\\\\\\\", "!SOFTBREAK"});
    SYMBAR_MODULE::ShowSymbolBar();
    frmToolbarSetup& setup = S();
    ASSERT_TRUE(setup.Visible());
    Click("Tree");
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabTopLevel(setup.widget()),
                                                 "toolbar_setup_preview"));
}

}  // namespace
