#include "vanilla/editing/frmDimension.h"

#include <gtest/gtest.h>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

using DimensionForm = vanilla_testing::AppTest;

// The signal word counts whatever its case; other words change nothing; a new load starts
// the count again.
TEST_F(DimensionForm, RefreshInAnyCaseRenewsTheDisplay) {
    frmDimension& form = platform::forms::ThisModule().instance<frmDimension>();
    form.Load();
    for (const char* word : {"Refresh", "REFRESH", "refresh", "FreePending", "Refreshed"}) form.Signal().setText(word);
    EXPECT_EQ(form.Refreshes, 3);
    // Two undone measurements in a row refresh twice.
    form.Signal().setText("Refresh");
    form.Signal().setText("Refresh");
    EXPECT_EQ(form.Refreshes, 5);
    form.Unload();
    form.Load();
    EXPECT_EQ(form.Refreshes, 0);
}

}  // namespace
