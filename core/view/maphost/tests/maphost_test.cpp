// The host as `make run` shows it: its window grabbed offscreen, and its own screenshot
// taken under Xvfb, both the golden picture of the sample; then the Join: clicks on the
// control and the Join key make a line of the taps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QString>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/maphost/MAPHOST.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/sys.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/win/keystate.h"
#include "platform/win/loop.h"
#include "platform/window/widget.h"
#include "platform/window/window.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* GOLDEN = "sample-800x600";
constexpr const char* JOIN_GOLDEN = "maphost_join";

namespace win = platform::win;

// The host changes the current folder to its working copy: put it back.
class MapHost : public ::testing::Test {
protected:
    void SetUp() override { viewtest::QtApp(); }
    void TearDown() override { platform::sys::setCurrentFolder(m_Folder); }

private:
    fs::path m_Folder = platform::sys::currentFolder();
};

}  // namespace

TEST_F(MapHost, ItsWindowShowsTheWholeSampleAsTheGolden) {
    maphost::clsMapHost host;
    std::string error;
    ASSERT_TRUE(host.Start(platform::testing::testData() / "sample", &error)) << error;
    host.WaitForPaint();
    auto* window = platform::win::Window::fromHandle(host.Window());
    ASSERT_NE(window, nullptr);
    const QImage picture = platform::testing::grabFromWidget(window);
    EXPECT_EQ(picture.width(), maphost::HOST_WIDTH);
    EXPECT_EQ(picture.height(), maphost::HOST_HEIGHT);
    EXPECT_TRUE(platform::testing::matchesGolden(picture, GOLDEN));
}

TEST_F(MapHost, ItsScreenshotUnderXvfbIsTheGolden) {
    const fs::path shot = platform::testing::testHome() / "screenshot.png";
    const fs::path printed = platform::testing::testHome() / "printed.txt";
    // The host runs on the X server, not offscreen; it finds the sample itself. The search
    // for a free server starts at a number of this run's own, away from other Xvfb tests
    // starting at the same moment.
    const std::size_t server = 200 + std::hash<std::string>{}(platform::testing::testHome().string()) % 500;
    const std::string command = "env -u QT_QPA_PLATFORM xvfb-run -a -n " + std::to_string(server) + " '" +
                                std::string(MAPHOST_PROGRAM) +
                                "' --screenshot '" + shot.string() + "' >'" + printed.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string said;
    platform::sys::readWholeFile(printed, said);
    EXPECT_EQ(said, shot.string() + "\n");
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(shot.string()))) << shot;
    EXPECT_TRUE(platform::testing::matchesGolden(picture, GOLDEN));
}

namespace {

// The host on the manual clock: a click is a press and a release, then the tap timer's
// time passes and the control fires its Tap.
class Join : public MapHost {
protected:
    void SetUp() override {
        MapHost::SetUp();
        win::MessageLoop::useManualClock(true);
        std::string error;
        ASSERT_TRUE(host.Start(platform::testing::testData() / "sample", &error)) << error;
        host.WaitForPaint();
        control = host.ControlWindow();
        ASSERT_TRUE(win::IsWindow(control));
        doc = GetCoreApp()->GetDoc();
        ASSERT_NE(doc, nullptr);
        doc->AddHandler(this, &Join::Heard);
    }
    void TearDown() override {
        if (doc) doc->RemoveHandler(this);
        win::injectedKeys().releaseAll();
        win::MessageLoop::useManualClock(false);
        MapHost::TearDown();
    }
    void Click(int x, int y) {
        win::injectedKeys().press(win::VK_LBUTTON);
        win::SendMessage(control, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(x, y));
        win::injectedKeys().release(win::VK_LBUTTON);
        win::SendMessage(control, win::WM_LBUTTONUP, 0, win::MAKELPARAM(x, y));
        win::MessageLoop::advance(2000);
        for (int i = 0; i < 5; ++i) win::MessageLoop::pumpOnce();
    }
    void Key(std::int16_t key) {
        win::SendMessage(control, win::WM_KEYDOWN, static_cast<std::uintptr_t>(key), 0);
        win::SendMessage(control, win::WM_KEYUP, static_cast<std::uintptr_t>(key), 0);
    }
    // The map point of a client pixel.
    clsDPoint MapPointOf(int x, int y) const {
        return doc->GetView()->ToMapAt(clsDPoint(x, y, UNASSIGNED_DOUBLE, 3));
    }

    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code == NOTIFY_FEATURE_ADDED && parameter)
            static_cast<Join*>(context)->added.push_back(static_cast<clsFeatureAdded*>(parameter)->feature);
    }

    maphost::clsMapHost host;
    win::HWND control = 0;
    clsCoreDoc* doc = nullptr;
    std::vector<clsDrawnObject*> added;  // as the document tells of them
};

}  // namespace

TEST_F(Join, TwoClicksAndTheJoinKeyDrawTheLineOfTheTapsAndClearThem) {
    Click(365, 475);
    Click(625, 475);
    ASSERT_EQ(doc->TapCount(), 2) << "a click is one tap";
    Key(maphost::JOIN_KEY);
    EXPECT_EQ(doc->TapCount(), 0) << "cleared after the join";
    ASSERT_EQ(added.size(), 1u);
    clsDrawnObject* line = added[0];
    ASSERT_TRUE(doc->HoldsFeature(line));
    ASSERT_EQ(line->GetCount(), 2);
    clsDPoint first, second;
    line->GetPoint(0, &first);
    line->GetPoint(1, &second);
    // The line keeps the taps' points at its precision, a millimetre.
    EXPECT_NEAR(first.x, MapPointOf(365, 475).x, 500) << "in the order tapped";
    EXPECT_NEAR(first.y, MapPointOf(365, 475).y, 500);
    EXPECT_NEAR(second.x, MapPointOf(625, 475).x, 500);
    EXPECT_NEAR(second.y, MapPointOf(625, 475).y, 500);
    host.WaitForPaint();
    auto* window = win::Window::fromHandle(host.Window());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(window), JOIN_GOLDEN));
}

TEST_F(Join, TooFewTapsAreShownByTheirStatusNameAndKept) {
    Click(365, 475);
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "stsNotEnoughTaps (-15)");
    Key(maphost::JOIN_KEY_ENTER);
    EXPECT_EQ(doc->TapCount(), 1) << "a failed join leaves the taps";
    ASSERT_EQ(platform::testing::scriptedPrompter().boxes().size(), 1u);
    EXPECT_EQ(platform::testing::scriptedPrompter().boxes()[0].caption, "ORBEL GIS");
}

TEST_F(Join, OtherKeysAndAHeldPressMakeNothing) {
    win::SendMessage(control, win::WM_KEYDOWN, 'K', 0);
    // A press held past the tap timer is no tap.
    win::injectedKeys().press(win::VK_LBUTTON);
    win::SendMessage(control, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(300, 300));
    win::MessageLoop::advance(2000);
    for (int i = 0; i < 5; ++i) win::MessageLoop::pumpOnce();
    win::injectedKeys().release(win::VK_LBUTTON);
    win::SendMessage(control, win::WM_LBUTTONUP, 0, win::MAKELPARAM(300, 300));
    EXPECT_EQ(doc->TapCount(), 0);
}

// In the select state a click selects the line under it and a press on the selection drags
// it with the pointer, as `make run` shows; the click that ends the drag keeps it selected.
TEST_F(Join, InTheSelectStateAPressOnTheSelectionDragsIt) {
    Click(365, 475);
    Click(625, 475);
    Key(maphost::JOIN_KEY);
    ASSERT_EQ(added.size(), 1u);
    clsDrawnObject* line = added[0];
    clsDPoint before;
    line->GetPoint(0, &before);
    Key(maphost::SELECT_KEY);
    EXPECT_EQ(host.GetState(), maphost::HostState::select);
    Click(495, 475);
    ASSERT_TRUE(doc->GetActiveSelection()->Contains(line)) << "the click selects";
    EXPECT_EQ(doc->TapCount(), 0) << "and taps nothing";

    win::injectedKeys().press(win::VK_LBUTTON);
    win::SendMessage(control, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(495, 475));
    for (int y = 465; y >= 425; y -= 10) win::SendMessage(control, win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(495, y));
    win::injectedKeys().release(win::VK_LBUTTON);
    win::SendMessage(control, win::WM_LBUTTONUP, 0, win::MAKELPARAM(495, 425));
    win::MessageLoop::advance(2000);
    for (int i = 0; i < 5; ++i) win::MessageLoop::pumpOnce();

    EXPECT_FALSE(doc->GetView()->IsDragging());
    EXPECT_EQ(win::GetCapture(), 0u);
    clsDPoint after;
    line->GetPoint(0, &after);
    // Moved with the pointer, to within the rounding to its precision at the end.
    const double pixel = MapPointOf(0, 0).y - MapPointOf(0, 1).y;
    EXPECT_NEAR(after.x - before.x, MapPointOf(495, 425).x - MapPointOf(495, 475).x, pixel / 100);
    EXPECT_NEAR(after.y - before.y, MapPointOf(495, 425).y - MapPointOf(495, 475).y, pixel / 100);
    EXPECT_GT(after.y, before.y) << "up the screen is up the map";
    EXPECT_TRUE(doc->GetActiveSelection()->Contains(line)) << "still selected";

    // Back to tapping, a click taps again.
    Key(maphost::TAP_KEY);
    Click(300, 300);
    EXPECT_EQ(doc->TapCount(), 1);
}
