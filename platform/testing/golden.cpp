/*
 * Grabs windows as images and judges them against a golden PNG or another image. Both imagesMatch
 * and matchesGolden bring their images to one pixel format, check that the sizes agree, and then
 * pass them to compare, whose counts withinTolerance turns into a verdict and describe into a
 * message. matchesGolden also chooses the folders, rewrites the golden on request, and on a failed
 * comparison leaves image files behind for a person to look at.
 */
#include "platform/testing/golden.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

namespace platform::testing {

namespace {

// Both limits must hold: no pixel may be further off than the first, and the share of pixels that
// differ at all may not exceed the second.
constexpr int kChannelTolerance = 8;
constexpr double kShareTolerance = 0.002;

// Format_RGB32 stores each pixel as one 32-bit QRgb, which compare relies on when it casts scan
// lines. It also takes alpha out of the comparison.
QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// The largest difference of the three channels, not their sum: (10, 20, 30) against (10, 25, 18)
// differs by 0, 5 and 12, so the distance is 12.
int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// differing counts every pixel that is not identical, so it includes those counted in beyond.
struct Comparison {
    long differing = 0;
    long beyond = 0;  // pixels differing by more than the channel tolerance
    int worst = 0;
    QImage difference;
};

// Both images must already be RGB32 and of equal size: the loops run over the size of expected and
// index actual with the same x and y, unchecked.
Comparison compare(const QImage& expected, const QImage& actual) {
    Comparison c;
    c.difference = QImage(expected.size(), QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y) {
        const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(c.difference.scanLine(y));
        for (int x = 0; x < expected.width(); ++x) {
            const int distance = channelDistance(e[x], a[x]);
            if (distance == 0) {
                // Squeezes the grey value into the light range 192 to 255 (black gives 192, white
                // 192 + 63 = 255), so the red and yellow marks stand out.
                const int g = 192 + qGray(e[x]) / 4;  // the golden, faded
                d[x] = qRgb(g, g, g);
                continue;
            }
            ++c.differing;
            c.worst = std::max(c.worst, distance);
            if (distance > kChannelTolerance) ++c.beyond;
            d[x] = distance > kChannelTolerance ? qRgb(255, 0, 0) : qRgb(255, 200, 0);
        }
    }
    return c;
}

// The allowance is printed rounded down, which agrees with withinTolerance because pixel counts
// are whole: of 1650 pixels 3.3 may differ, shown as 3, so 3 pass and 4 fail.
std::string describe(const Comparison& c, const QImage& image) {
    std::ostringstream out;
    const long total = static_cast<long>(image.width()) * image.height();
    out << c.differing << " of " << total << " pixels differ (at most "
        << static_cast<long>(total * kShareTolerance) << " may), " << c.beyond
        << " by more than " << kChannelTolerance << " in a channel (worst " << c.worst << ")";
    return out.str();
}

// A single pixel beyond the channel tolerance fails the image, however small the share that
// differs.
bool withinTolerance(const Comparison& c, const QImage& image) {
    const double total = static_cast<double>(image.width()) * image.height();
    return c.beyond == 0 && c.differing <= total * kShareTolerance;
}

std::filesystem::path failureFolder(const GoldenFolders& folders) {
    if (!folders.failures.empty()) return folders.failures;
    if (auto env = sys::getEnv("ORBEL_GOLDEN_FAILURES"); env && !env->empty())
        return std::filesystem::path(*env);
    std::string test = "unknown";
    // current_test_info is null when no test is running; the folder is then called "unknown".
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = std::string(info->test_suite_name()) + "." + info->name();
    return std::filesystem::current_path() / "golden-failures" / test;
}

}  // namespace

QImage grabFromWidget(QWidget* topLevel) {
    if (!topLevel) return {};
    return rgb(topLevel->grab().toImage());
}

// The null image is also the signal on which grabTopLevel falls back to the widget's own
// rendering.
QImage grabFromServer(QWidget* topLevel) {
    if (!topLevel || QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    QScreen* screen = topLevel->screen();
    if (!screen) return {};
    return rgb(screen->grabWindow(topLevel->winId()).toImage());
}

QImage grabTopLevel(QWidget* topLevel) {
    QImage server = grabFromServer(topLevel);
    return server.isNull() ? grabFromWidget(topLevel) : server;
}

::testing::AssertionResult imagesMatch(const QImage& expected, const QImage& actual) {
    // Must come before compare, which reads both images by the same coordinates.
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure()
               << "sizes differ: expected " << expected.width() << "x" << expected.height() << ", got "
               << actual.width() << "x" << actual.height();
    }
    const QImage e = rgb(expected), a = rgb(actual);
    const Comparison c = compare(e, a);
    if (withinTolerance(c, e)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe(c, e);
}

::testing::AssertionResult matchesGolden(const QImage& actualImage, const std::string& name,
                                         const GoldenFolders& folders) {
    // The source tree's folder unless ORBEL_TESTDATA names another tree of fixtures.
    std::filesystem::path goldenFolder = folders.golden;
    if (goldenFolder.empty())
        goldenFolder = sys::getEnv("ORBEL_TESTDATA") ? testData() / "golden"
                                                     : std::filesystem::path(ORBEL_GOLDEN_DIR);
    const std::filesystem::path goldenFile = goldenFolder / (name + ".png");
    const QImage actual = rgb(actualImage);
    // Checked ahead of the update branch, so a failed grab can't replace a golden.
    if (actual.isNull()) return ::testing::AssertionFailure() << "no image to compare with " << goldenFile;

    // Only the exact value "1" turns this on. It comes before the golden is loaded, so it also
    // creates one that does not exist yet.
    if (auto update = sys::getEnv("ORBEL_UPDATE_GOLDEN"); update && *update == "1") {
        std::error_code ec;
        std::filesystem::create_directories(goldenFolder, ec);
        if (!actual.save(QString::fromStdString(goldenFile.string()), "PNG"))
            return ::testing::AssertionFailure() << "cannot write the golden " << goldenFile;
        return ::testing::AssertionSuccess();
    }

    // Shared by the failures below. difference is null where no pixels were compared (no golden,
    // or another size), and then no diff file is written or mentioned.
    const auto fail = [&](const std::string& why, const QImage* difference) {
        const std::filesystem::path out = failureFolder(folders);
        std::error_code ec;
        std::filesystem::create_directories(out, ec);
        const std::filesystem::path actualFile = out / (name + ".actual.png");
        actual.save(QString::fromStdString(actualFile.string()), "PNG");
        auto result = ::testing::AssertionFailure() << name << ": " << why << "; actual in " << actualFile;
        if (difference) {
            const std::filesystem::path diffFile = out / (name + ".diff.png");
            difference->save(QString::fromStdString(diffFile.string()), "PNG");
            result << ", difference in " << diffFile;
        }
        return result << " (ORBEL_UPDATE_GOLDEN=1 rewrites the golden)";
    };

    QImage golden;
    if (!golden.load(QString::fromStdString(goldenFile.string()), "PNG"))
        return fail("no golden image " + goldenFile.string(), nullptr);
    // A PNG may load in another pixel format, so it is converted as actual was before the two are
    // compared.
    golden = rgb(golden);
    if (golden.size() != actual.size()) {
        std::ostringstream why;
        why << "size " << actual.width() << "x" << actual.height() << ", golden " << golden.width() << "x"
            << golden.height();
        return fail(why.str(), nullptr);
    }
    const Comparison c = compare(golden, actual);
    if (withinTolerance(c, golden)) return ::testing::AssertionSuccess();
    return fail(describe(c, golden), &c.difference);
}

}  // namespace platform::testing
