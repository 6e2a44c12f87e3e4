// Golden images for tests: grab a top-level window and compare it with a PNG kept under
// testdata/golden/. At most 0.2% of the pixels may differ, each by at most 8 in every
// channel. A failure writes the actual image and a difference image (red where beyond the
// tolerance, yellow where within it, the golden faded elsewhere) into the failure folder;
// ORBEL_UPDATE_GOLDEN=1 writes the actual image as the golden instead.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QImage>

class QWidget;

namespace platform::testing {

// The window's pixels as the widget renders them (any platform, offscreen included).
QImage grabFromWidget(QWidget* topLevel);
// The window's pixels as the X server holds them (the xcb platform only; null elsewhere).
QImage grabFromServer(QWidget* topLevel);
// From the X server under the xcb platform, else from the widget.
QImage grabTopLevel(QWidget* topLevel);

// Whether two images agree within the tolerance; the message says how they differ.
::testing::AssertionResult imagesMatch(const QImage& expected, const QImage& actual);

struct GoldenFolders {
    // Where NAME.png is kept; empty: golden/ of ORBEL_TESTDATA when set, else the source
    // tree's testdata/golden.
    std::filesystem::path golden;
    // Where a failure writes NAME.actual.png and NAME.diff.png; empty: ORBEL_GOLDEN_FAILURES,
    // else golden-failures/SUITE.TEST in the folder the test program runs in (its build
    // folder under CTest).
    std::filesystem::path failures;
};

// The image against the golden NAME.png (see above).
::testing::AssertionResult matchesGolden(const QImage& actual, const std::string& name,
                                         const GoldenFolders& folders = {});

}  // namespace platform::testing
