// A user's capture session on a real X server (run under Xvfb), from the program's start on a
// generated home to its second start: the login answered, the main window in CAPTURE on a
// working copy of the sample, a zoom by the scale spin and one by a marquee dragged with the
// pointer, three clicks on the map, Join chosen from the Taps menu, the toolbar's Undo, the
// same taps joined from the toolbar, the document saved from the File menu and the window
// closed as a user closes it, the close's questions answered. The pointer and its button are
// moved and pressed through a second X client. After each close the document database is read
// with the sqlite3 program and the document file by a checker in a process of its own
// (print_features), which prints every feature through the engine. ORBEL_UPDATE_GOLDEN=1
// writes the goldens afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "panelkit/BUTTON.h"
#include "panelkit/OBTOOLBAR.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/ini/ini.h"
#include "platform/ui/prompter.h"
#include "platform/sys/clock.h"
#include "platform/testing/golden.h"
#include "platform/testing/live_input.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "platform/window/window.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/RUNHOME.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/LOGIN_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmLogin.h"

extern "C" platform::com::HRESULT OrbelRegisterEngine();

namespace {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using docdb_testing::sqlite3_cli;

constexpr std::int32_t kPolylineClass = 0xA0000;

// The map cell the taps go in: the sample's sheet frame around it, nothing inside, so no tap
// snaps to a feature.
constexpr double kCellLeft = 300000, kCellBottom = 100000, kCellSize = 100000;
// The taps, in map units, in the order they are made.
constexpr double kTaps[3][2] = {{320000, 120000}, {350000, 180000}, {380000, 130000}};

std::string WholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a command printed on its standard output, and its exit code.
struct CommandRun {
    int code = -1;
    std::string printed;
};

CommandRun RunCommand(const std::string& command, const fs::path& out) {
    CommandRun run;
    run.code = std::system((command + " >'" + out.string() + "' 2>'" + out.string() + ".err'").c_str());
    run.printed = WholeFile(out);
    return run;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// The lines of one list that the other lacks, each marked "-" (only in the first) or "+".
std::string Difference(std::vector<std::string> first, std::vector<std::string> second) {
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    std::vector<std::string> gone, added;
    std::set_difference(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(gone));
    std::set_difference(second.begin(), second.end(), first.begin(), first.end(), std::back_inserter(added));
    std::string text;
    for (const std::string& line : gone) text += "- " + line + "\n";
    for (const std::string& line : added) text += "+ " + line + "\n";
    return text;
}

std::string AreaTable(std::int32_t area) {
    char table[32];
    std::snprintf(table, sizeof table, "Area0x%08X", static_cast<unsigned>(area));
    return table;
}

class CaptureSession : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        com::CoInitialize(nullptr);
        makeUnitsLibraryOnce();
        ASSERT_EQ(OrbelRegisterEngine(), com::S_OK);
        // The form controls' library, registered as the program registers the one beside it
        // (the layer list and the scale spin are its controls).
        std::string error;
        auto* controls = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
        ASSERT_NE(controls, nullptr) << error;
        ASSERT_EQ(controls->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
        program = vanilla_testing::folderText(platform::testing::testHome() / "program");
        fs::create_directories(program);
        const CommandRun generated = RunCommand("env QT_QPA_PLATFORM=offscreen '" + std::string(MAKE_RUNHOME_PROGRAM) + "' '" +
                                             program + "' '" + (platform::testing::testData() / "sample").string() + "'",
                                         platform::testing::testHome() / "make_runhome.out");
        ASSERT_EQ(generated.code, 0) << generated.printed;
        AddSessionButtons();
        // The window at 1024 x 768 at the screen's corner, as the settings keep it.
        std::ofstream(program + "ORBELGIS.INI", std::ios::app | std::ios::binary)
            << "[MainView]\r\nWinState=0\r\nLeft=0\r\nTop=0\r\nWidth=15360\r\nHeight=11520\r\n";
        m::SetProgramFolder(program);
        // The program's own folder holds the modules its settings list (the DXF import).
        setenv("ORBEL_MODULE_PATH", VANILLA_BINARY_DIR, 1);
        vanilla_testing::resetStartupState();
    }
    void TearDown() override {
        DocDbTest::TearDown();
        frmTrevast::FixedDocument = false;
        frmTrevast::DragMode = 0;
        platform::sys::useManualClock(false);
        LOGIN_MODULE::LoggedInUser.clear();
        vanilla_testing::resetStartupState();
        m::SetProgramFolder("");
        unsetenv("ORBEL_MODULE_PATH");
        com::CoUninitialize();
    }

    // The home's toolbars as the session's user has them: the Edit bar ends with the Join
    // button and the scale spin.
    void AddSessionButtons() {
        const std::string file = RUNHOME::DatabasesFolder(program) + "BARS.INI";
        std::string bars = WholeFile(file);
        const auto replace = [&](const std::string& from, const std::string& to) {
            const std::size_t at = bars.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            bars.replace(at, from.size(), to);
        };
        replace("[Toolbar.Edit]\r\nButtonCount=8\r\n", "[Toolbar.Edit]\r\nButtonCount=10\r\n");
        replace("Button7=SKB\r\n", "Button7=SKB\r\nButton8=TAPSJOIN\r\nButton9=SPINSCALE\r\n");
        replace("[Functions]\r\n",
                "[Functions]\r\nTAPSJOIN=PUSH,0/0/,Join the taps\r\nSPINSCALE=SPIN,1/100000000/10/10/10,Scale\r\n");
        std::ofstream(file, std::ios::trunc | std::ios::binary) << bars;
    }

    // The program's start as the user starts it: the login typed, then Main up to the main
    // window, completely painted on the server.
    frmTrevast& Start() {
        answerModal<frmLogin>([](frmLogin& login) {
            login.txtUser().setText(RUNHOME::SampleUserName);
            login.txtPassword().setText(RUNHOME::SamplePassword);
            login.cmdOK().setValue(true);
        });
        // The login's pause passes on the manual clock.
        platform::sys::useManualClock(true);
        m::Main();
        platform::sys::useManualClock(false);
        auto* window = dynamic_cast<frmTrevast*>(m::CurrentMainForm);
        if (!window) throw std::runtime_error("no main window after the start");
        window->WaitForPaint();
        OnTheServer(window->widget());
        return *window;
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

    static Late Document() { return Late(m::MapDocument); }
    static Late Library() { return Late(m::ObctrlsLibrary); }

    // The window's bar of that name.
    static panelkit::ObToolbar& Bar(frmTrevast& window, const std::string& name) {
        for (std::int16_t i = window.bar().LBound(); i <= window.bar().UBound(); ++i)
            if (window.bar().exists(i) &&
                vb::CStr(Library().call("ObTBarName", {Variant::adopt(window.bar()(i).dispatch().detach())})) == name)
                return window.bar()(i);
        throw std::runtime_error("no bar " + name);
    }
    // A click of the left button at the widget's point, through the second X client, and the
    // loop run while the server delivers it.
    void ClickAt(QWidget* widget, const QPoint& at) {
        const QPoint screen = widget->mapToGlobal(at);
        user.moveTo(screen.x(), screen.y());
        Click();
    }
    // The left button pressed and released where the pointer is, as a hand clicks: the
    // press reaches the program before the release.
    void Click() {
        user.button(true);
        platform::testing::runLoopFor(80);
        user.button(false);
        platform::testing::runLoopFor(150);
    }
    // A click on the bar's entry: in its middle, or in its upper quarter (a spin's up half).
    void ClickOnBar(panelkit::ObToolbar& bar, const std::string& command, bool upperHalf = false) {
        for (const auto& e : bar.buttons()->entries())
            if (e->Command() == command) {
                ClickAt(bar.picBar().widget(), QPoint(e->Left + e->Width / 2, e->Top + e->Height / (upperHalf ? 4 : 2)));
                return;
            }
        ADD_FAILURE() << "no entry " << command;
    }
    // The menu opened from the window's menu bar and its item chosen, both with the pointer.
    void ChooseFromMenu(frmTrevast& window, const char* menu, const char* item) {
        QAction* title = window.MenuEntry(menu).action();
        QMenuBar* bar = nullptr;
        for (QObject* holder : title->associatedObjects())
            if (auto* found = qobject_cast<QMenuBar*>(holder)) bar = found;
        ASSERT_NE(bar, nullptr) << menu;
        ClickAt(bar, bar->actionGeometry(title).center());
        QMenu* dropDown = title->menu();
        ASSERT_NE(dropDown, nullptr);
        for (int i = 0; i < 100 && !dropDown->isVisible(); ++i) platform::testing::runLoopFor(20);
        ASSERT_TRUE(dropDown->isVisible()) << menu << " opened";
        QAction* choice = window.MenuEntry(item).action();
        ASSERT_TRUE(choice->isEnabled() && choice->isVisible()) << item;
        ClickAt(dropDown, dropDown->actionGeometry(choice).center());
        for (int i = 0; i < 100 && dropDown->isVisible(); ++i) platform::testing::runLoopFor(20);
        EXPECT_FALSE(dropDown->isVisible()) << menu << " closed by the choice";
    }

    // The pointer moved over the map control to the map point, through the second X client.
    void PointAt(frmTrevast& window, double x, double y) {
        const Late view = window.View();
        platform::win::POINT at{vb::CLng(view.call("FromMapX", {Variant(x)})),
                                vb::CLng(view.call("FromMapY", {Variant(y)}))};
        platform::win::ClientToScreen(static_cast<platform::win::HWND>(window.tvxView().controlWindow()), &at);
        user.moveTo(at.x, at.y);
        for (int i = 0; i < 5; ++i) forms::doEvents();
    }

    // The three taps clicked on the map, and the taps' positions as the document keeps them,
    // oldest first.
    std::vector<std::pair<double, double>> Tap(frmTrevast& window) {
        for (const auto& [x, y] : kTaps) {
            PointAt(window, x, y);
            Click();
            // The control's tap timer decides a single tap once the double-click time is past.
            platform::testing::runLoopFor(900);
        }
        std::vector<std::pair<double, double>> taps;
        const Late points(Document().call("TapsToMapPoints"));
        for (std::int32_t i = vb::CLng(points.get("Count")) - 1; i >= 0; --i) {
            const Late point(points.call("Item", {Variant(i)}));
            taps.emplace_back(vb::CDbl(point.get("X")), vb::CDbl(point.get("Y")));
        }
        return taps;
    }

    // The lines inside the taps' cell.
    static std::vector<Late> LinesInTheCell() {
        std::vector<Late> lines;
        const Late found = ENGINECALL::ObjectOf(Document().call(
            "FeaturesContained", {Variant(kCellLeft), Variant(kCellBottom), Variant(kCellSize), Variant(kCellSize),
                                  Variant(std::int32_t{0})}));
        found.call("First");
        for (Late f = ENGINECALL::ObjectOf(found.call("Next")); f; f = ENGINECALL::ObjectOf(found.call("Next")))
            if (vb::CLng(f.get("ClassID")) == kPolylineClass) lines.push_back(f);
        return lines;
    }
    static std::string PointsOf(const Late& line) {
        std::string text;
        const Late points(line.get("PointsList"));
        for (std::int32_t i = 0; i < vb::CLng(points.get("Count")); ++i) {
            const Late point(points.call("Item", {Variant(i)}));
            text += (i ? " " : "") + Number(vb::CDbl(point.get("X"))) + "," + Number(vb::CDbl(point.get("Y")));
        }
        return text;
    }
    static std::string PointsText(const std::vector<std::pair<double, double>>& taps) {
        std::string text;
        for (const auto& [x, y] : taps) text += (text.empty() ? "" : " ") + Number(x) + "," + Number(y);
        return text;
    }
    // The line's row in its area's table as the sqlite3 program reads the file: "id|layer|flags",
    // empty when there is none.
    std::string Row(std::int32_t area, std::int32_t id) const {
        return sqlite3_cli(database, "SELECT FeatureID, LayerID, StateFlags FROM " + AreaTable(area) +
                                         " WHERE FeatureID = " + std::to_string(id));
    }

    // The checker's lines for the document file as it is on disk (the home's document unless
    // another is named).
    std::vector<std::string> Checked(const std::string& name, const std::string& document = {}) const {
        const fs::path checkerHome = platform::testing::testHome() / "checker";
        fs::create_directories(checkerHome);
        const CommandRun run = RunCommand("env QT_QPA_PLATFORM=offscreen ORBEL_HOME='" + checkerHome.string() + "' TMPDIR='" +
                                       checkerHome.string() + "' '" + PRINT_FEATURES_PROGRAM + "' '" + program +
                                       "ORBELGIS.INI' '" + (document.empty() ? RUNHOME::DocumentPath(program) : document) +
                                       "' '" + database + "'",
                                   checkerHome / (name + ".out"));
        EXPECT_EQ(run.code, 0) << WholeFile(checkerHome / (name + ".out.err"));
        return Lines(run.printed);
    }

    // The document let go as the File menu's New and Open let it go: no save, the loss of
    // nothing since the save confirmed.
    void ExpectTheCloseQuestions() {
        boxes().expect(7, "Do you wish to save your changes?");
        boxes().expect(6, "Are you SURE you want to lose all of");
    }
    // A recent document chosen from the File menu with the pointer.
    void ChooseRecent(frmTrevast& window, std::int16_t index) {
        QAction* title = window.MenuEntry("mnuFile").action();
        QMenuBar* bar = nullptr;
        for (QObject* holder : title->associatedObjects())
            if (auto* found = qobject_cast<QMenuBar*>(holder)) bar = found;
        ASSERT_NE(bar, nullptr);
        ClickAt(bar, bar->actionGeometry(title).center());
        QMenu* dropDown = title->menu();
        for (int i = 0; i < 100 && !dropDown->isVisible(); ++i) platform::testing::runLoopFor(20);
        ASSERT_TRUE(dropDown->isVisible());
        QAction* choice = window.mnuFileMRU(index).action();
        ASSERT_TRUE(choice->isEnabled() && choice->isVisible()) << window.mnuFileMRU(index).Caption();
        ClickAt(dropDown, dropDown->actionGeometry(choice).center());
        for (int i = 0; i < 100 && dropDown->isVisible(); ++i) platform::testing::runLoopFor(20);
    }

    // The window closed as a user closes it (its close box), the close's questions answered:
    // no save at the exit, the loss of nothing since the save confirmed.
    void CloseAsTheUserDoes(frmTrevast& window) {
        boxes().expect(7, "Do you wish to save your changes before exiting?");
        boxes().expect(6, "Are you SURE you want to lose all of");
        window.widget()->close();
        forms::doEvents();
        EXPECT_EQ(boxes().pending(), 0u) << "both questions asked";
        EXPECT_FALSE(window.loaded());
        EXPECT_EQ(m::CurrentMainForm, nullptr);
        EXPECT_FALSE(m::MapDocument);
    }

    std::string program;
    std::string database;
    platform::testing::FakeUser user;
};

TEST_F(CaptureSession, TapsJoinedUndoneJoinedAgainSavedAndReopened) {
    ASSERT_TRUE(user.connected());
    // The sample's features as its working copy holds them before the session, with the rows
    // of the database it carries.
    database = RUNHOME::CarriedDatabasePath(program);
    const std::vector<std::string> before = Checked("before");
    database = RUNHOME::StateFolder(program) + "TREVAST.MDB";
    ASSERT_FALSE(before.empty());

    frmTrevast& window = Start();
    ASSERT_TRUE(window.loaded());
    EXPECT_EQ(m::WorkingMode, "CAPTURE");
    ASSERT_TRUE(Document());
    EXPECT_EQ(vb::CStr(Document().get("FileName")), RUNHOME::DocumentPath(program));
    EXPECT_EQ(DBMGR_MODULE::TrevastPath, database);
    const Late view = window.View();

    // A zoom by the scale spin: a step up, then the spin's release zooms to the stepped scale.
    // The bar's spin control raises them (a pointer click on it under Xvfb keeps it pressed:
    // its release does not reach it).
    panelkit::ObToolbar& edit = Bar(window, "Edit");
    ASSERT_FALSE(edit.spn().empty());
    const auto spin = static_cast<std::int16_t>(edit.spn().size() - 1);
    const double wholeSheet = vb::CDbl(view.get("Zoom"));
    edit.spnSpinUp(spin, 10);
    edit.spnChanged(spin, static_cast<float>(window.PendingSpinScale));
    window.WaitForPaint();
    EXPECT_NEAR(vb::CDbl(view.get("Zoom")), wholeSheet * 1.1, 1.0) << "one step of ten per cent out";
    EXPECT_EQ(window.PendingSpinScale, -1) << "the step zoomed";
    const double pending = vb::CDbl(view.get("Zoom"));

    // A zoom by marquee around the taps' cell, from the Navigate bar's marquee button.
    ClickOnBar(Bar(window, "Navigate"), "MarqueeZoom");
    // The press at one corner, the pointer moved across in small steps as a hand drags it,
    // the release at the other corner.
    const double fromX = kCellLeft - 30000, fromY = kCellBottom + kCellSize + 30000;
    const double toX = kCellLeft + kCellSize + 30000, toY = kCellBottom - 30000;
    PointAt(window, fromX, fromY);
    user.button(true);
    platform::testing::runLoopFor(80);
    for (int step = 1; step <= 40; ++step)
        PointAt(window, fromX + (toX - fromX) * step / 40, fromY + (toY - fromY) * step / 40);
    platform::testing::runLoopFor(80);
    user.button(false);
    // The release's tap comes once the double-click time is past, and is the marquee's.
    platform::testing::runLoopFor(900);
    window.WaitForPaint();
    EXPECT_EQ(frmTrevast::DragMode, 0);
    const double left = vb::CDbl(view.get("Left")), bottom = vb::CDbl(view.get("Bottom"));
    EXPECT_LT(vb::CDbl(view.get("Zoom")), pending / 3) << "zoomed in on the cell";
    EXPECT_LE(left, kCellLeft);
    EXPECT_LE(bottom, kCellBottom);
    EXPECT_GE(left + vb::CDbl(view.get("Width")), kCellLeft + kCellSize);
    EXPECT_GE(bottom + vb::CDbl(view.get("Height")), kCellBottom + kCellSize);

    // Three taps, joined from the Taps menu: the line on the taps, its row, the taps gone.
    std::vector<std::pair<double, double>> taps = Tap(window);
    ASSERT_EQ(taps.size(), 3u);
    // Each where it was clicked: within the map size of a pixel of the point aimed at.
    const double pixel = vb::CDbl(view.call("ToMapW", {Variant(std::int32_t{1})}));
    ASSERT_GT(pixel, 0);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(taps[i].first, kTaps[i][0], pixel);
        EXPECT_NEAR(taps[i].second, kTaps[i][1], pixel);
    }
    ASSERT_TRUE(window.MenuEntry("mnuTaps").Enabled()) << "offered while there are taps";
    ChooseFromMenu(window, "mnuTaps", "mnuTapsJoin");
    EXPECT_EQ(vb::CLng(Document().get("TapCount")), 0);
    std::vector<Late> lines = LinesInTheCell();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(PointsOf(lines[0]), PointsText(taps));
    std::int32_t area = vb::CLng(lines[0].get("AreaID"));
    std::int32_t id = vb::CLng(lines[0].get("ID"));
    const std::int32_t layer = LAYERS_MODULE::GetCurrentLayer();
    // On the current layer, marked new.
    EXPECT_EQ(Row(area, id), std::to_string(id) + "|" + std::to_string(layer) + "|4");
    window.WaitForPaint();
    QImage server = OnTheServer(window.widget());
    ASSERT_FALSE(server.isNull());
    EXPECT_TRUE(platform::testing::matchesGolden(server, "session_joined"));

    // The toolbar's Undo: the line and its row gone.
    ClickOnBar(edit, "UNDO");
    EXPECT_TRUE(LinesInTheCell().empty());
    EXPECT_EQ(Row(area, id), "");

    // The same taps joined from the toolbar.
    taps = Tap(window);
    ASSERT_EQ(taps.size(), 3u);
    ClickOnBar(edit, "TAPSJOIN");
    EXPECT_EQ(vb::CLng(Document().get("TapCount")), 0);
    lines = LinesInTheCell();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(PointsOf(lines[0]), PointsText(taps));
    area = vb::CLng(lines[0].get("AreaID"));
    id = vb::CLng(lines[0].get("ID"));
    const std::string row = Row(area, id);
    EXPECT_EQ(row, std::to_string(id) + "|" + std::to_string(layer) + "|4");
    lines.clear();

    // The document saved from the File menu, then the window closed.
    const std::size_t shown = boxes().boxes().size();
    // The home's document is the settings' fixed document: its File menu saves by
    // Checkpoint, Save being offered only for documents the user opens.
    ASSERT_TRUE(frmTrevast::FixedDocument);
    EXPECT_FALSE(window.MenuEntry("mnuFileSave").Visible());
    const auto saved = fs::last_write_time(RUNHOME::DocumentPath(program));
    ChooseFromMenu(window, "mnuFile", "mnuFileCheckpoint");
    EXPECT_NE(fs::last_write_time(RUNHOME::DocumentPath(program)), saved) << "the document file written";
    EXPECT_EQ(boxes().boxes().size(), shown) << "the save says nothing";
    CloseAsTheUserDoes(window);

    // On disk: the line's row and its layer, and the document file holding the sample's
    // features and the line on the taps.
    EXPECT_EQ(Row(area, id), row);
    const std::string joined = std::to_string(area) + " " + std::to_string(id) + " class=0xA0000 layer=" +
                               std::to_string(layer) + " points=" + PointsText(taps);
    std::vector<std::string> expected = before;
    expected.push_back(joined);
    EXPECT_EQ(Difference(expected, Checked("after-first-close")), "");

    // The second start reopens the document with the line and its row.
    vanilla_testing::resetStartupState();
    frmTrevast& again = Start();
    ASSERT_TRUE(Document());
    EXPECT_EQ(vb::CStr(Document().get("FileName")), RUNHOME::DocumentPath(program));
    lines = LinesInTheCell();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(vb::CLng(lines[0].get("ID")), id);
    EXPECT_EQ(PointsOf(lines[0]), PointsText(taps));
    lines.clear();
    EXPECT_EQ(Row(area, id), row);
    server = OnTheServer(again.widget());
    ASSERT_FALSE(server.isNull());
    EXPECT_TRUE(platform::testing::matchesGolden(server, "session_reopened"));
    CloseAsTheUserDoes(again);

    // On disk again, as the first close left it.
    EXPECT_EQ(Row(area, id), row);
    EXPECT_EQ(Difference(expected, Checked("after-second-close")), "");

    // The third start as a user who names documents: no fixed document, the home's document
    // the last one used. Saved under a second name, a new document, the first document again
    // from the recent documents and the second through File > Open.
    const std::string first = RUNHOME::DocumentPath(program);
    const std::string second = RUNHOME::WorkingCopyFolder(program) + "Second.qdf";
    const std::string settings = program + "ORBELGIS.INI";
    ASSERT_NE(platform::ini::WritePrivateProfileString("General", "DocumentName", nullptr, settings.c_str()), 0);
    ASSERT_NE(platform::ini::WritePrivateProfileString("MRU", "File0", first.c_str(), settings.c_str()), 0);
    vanilla_testing::resetStartupState();
    frmTrevast& third = Start();
    ASSERT_FALSE(frmTrevast::FixedDocument);
    EXPECT_EQ(vb::CStr(Document().get("FileName")), first);

    boxes().expectFileDialog([&](const platform::ui::FileDialogRequest& request) {
        return platform::ui::FileDialogAnswer::choose(request, second);
    });
    ChooseFromMenu(third, "mnuFile", "mnuFileSaveas");
    EXPECT_EQ(boxes().pendingFileDialogs(), 0u);
    EXPECT_EQ(m::DocumentFilePath, second);
    EXPECT_EQ(vb::CStr(Document().get("FileName")), second);
    EXPECT_EQ(third.MRUPath(0), second);
    EXPECT_EQ(third.MRUPath(1), first);
    EXPECT_EQ(Row(area, id), row) << "the state's rows are the second document's";
    EXPECT_EQ(Difference(expected, Checked("second-saved", second)), "");
    EXPECT_EQ(Difference(expected, Checked("first-kept", first)), "") << "the first document as it was";

    ExpectTheCloseQuestions();
    ChooseFromMenu(third, "mnuFile", "mnuFileNew");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(vb::LCase(m::DocumentFilePath), vb::LCase(m::StatePath + "untitled.qdf"));
    EXPECT_TRUE(LinesInTheCell().empty()) << "the new document is empty";

    // The recent documents: the untitled one open, then the second, then the first.
    ASSERT_EQ(third.MRUPath(2), first);
    ExpectTheCloseQuestions();
    ChooseRecent(third, 2);
    EXPECT_EQ(boxes().pending(), 0u);
    ASSERT_TRUE(Document());
    EXPECT_EQ(vb::CStr(Document().get("FileName")), first);
    lines = LinesInTheCell();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(PointsOf(lines[0]), PointsText(taps));
    lines.clear();
    EXPECT_EQ(Row(area, id), row);

    ExpectTheCloseQuestions();
    boxes().expectFileDialog([&](const platform::ui::FileDialogRequest& request) {
        return platform::ui::FileDialogAnswer::choose(request, second);
    });
    ChooseFromMenu(third, "mnuFile", "mnuFileOpen");
    EXPECT_EQ(boxes().pending(), 0u);
    ASSERT_TRUE(Document());
    EXPECT_EQ(vb::CStr(Document().get("FileName")), second);
    lines = LinesInTheCell();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(PointsOf(lines[0]), PointsText(taps));
    lines.clear();
    EXPECT_EQ(Row(area, id), row);
    CloseAsTheUserDoes(third);

    // Both on disk: the line's row in the working databases and each document file whole.
    EXPECT_EQ(Row(area, id), row);
    EXPECT_EQ(Difference(expected, Checked("first-at-the-end", first)), "");
    EXPECT_EQ(Difference(expected, Checked("second-at-the-end", second)), "");
}

// The checker on what it cannot read: a file that is no document and one that is not there
// end it with 1 and a reason, printing no feature; a wrong command line ends it with 2.
TEST(DocumentChecker, RefusesWhatIsNoDocument) {
    const fs::path home = platform::testing::testHome() / "checker";
    fs::create_directories(home);
    std::ofstream(home / "settings.ini") << "[General]\r\nDocumentStorageType=qdf\r\n";
    std::ofstream(home / "junk.doc") << "not a document";
    const std::string program = "env QT_QPA_PLATFORM=offscreen ORBEL_HOME='" + home.string() + "' TMPDIR='" +
                                home.string() + "' '" + PRINT_FEATURES_PROGRAM + "'";
    const std::string settings = " '" + (home / "settings.ini").string() + "'";
    const struct {
        const char* what;
        std::string arguments;
        int code;
    } cases[] = {
        {"no document", settings + " '" + (home / "junk.doc").string() + "'", 1},
        {"a missing file", settings + " '" + (home / "missing.doc").string() + "'", 1},
        {"a missing database", settings + " '" + (home / "junk.doc").string() + "' '" + (home / "none.mdb").string() + "'", 1},
        {"one argument", settings, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandRun run = RunCommand(program + c.arguments, home / "refused.out");
        ASSERT_TRUE(WIFEXITED(run.code));
        EXPECT_EQ(WEXITSTATUS(run.code), c.code);
        EXPECT_EQ(run.printed, "");
        EXPECT_FALSE(WholeFile(home / "refused.out.err").empty()) << "a reason given";
    }
    // No working folder left behind.
    for (const auto& entry : fs::directory_iterator(home))
        EXPECT_EQ(entry.path().filename().string().rfind("print_features.", 0), std::string::npos) << entry.path();
}

}  // namespace
