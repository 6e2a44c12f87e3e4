/*
 * Checks that the progress bar clamps its value to 0 to 100, repaints once for each real change
 * and fills the matching share of its width in red.
 */
#include <gtest/gtest.h>

#include "panelkit/OBPROGRESSBAR.h"
#include "platform/forms/tests/forms_testing.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/syscolours.h"
#include "platform/testing/golden.h"

namespace gdi = platform::gdi;
using panelkit::ObProgressBar;

using ObProgressBarTest = formstest::FormsTest;

TEST_F(ObProgressBarTest, ClampsAndRepaintsOnChangeOnly) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = f.add<ObProgressBar>("pbr");
    bar.Move(0, 0, 105 * 15, 20 * 15);
    EXPECT_EQ(bar.Value(), 0);
    bar.Value(50);
    bar.Value(50);
    EXPECT_EQ(bar.repaints, 1) << "the same value twice repaints once";
    bar.Value(150);
    EXPECT_EQ(bar.Value(), 100);
    bar.Value(-3);
    EXPECT_EQ(bar.Value(), 0);
    // One repaint for 50, one for 150 held at 100, one for -3 held at 0.
    EXPECT_EQ(bar.repaints, 3);
}

TEST_F(ObProgressBarTest, PaintsItsShareInRed) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = f.add<ObProgressBar>("pbr");
    bar.Move(0, 0, 100 * 15, 20 * 15);
    auto& pic = bar.picProgress();
    ASSERT_EQ(pic.ScaleWidth(), 100);
    const QColor red(255, 0, 0);
    // At 100 pixels wide one percent is one pixel: for 50, pixel 49 is red and pixel 50 is not.
    // The ends 0 and 100 have one side to look at.
    for (auto [value, split] : {std::pair{0, 0}, {50, 50}, {100, 100}}) {
        bar.Value(static_cast<std::int16_t>(value));
        bar.paint();
        const QImage& out = qimage(pic.image());
        if (split > 0) {
            EXPECT_EQ(out.pixelColor(split - 1, 1), red) << value;
        }
        if (split < 100) {
            EXPECT_NE(out.pixelColor(split, 1), red) << value;
        }
        EXPECT_TRUE(platform::testing::matchesGolden(out.copy(0, 0, 100, 20),
                                                     "panelkit_progress_" + std::to_string(value)));
    }
}
