// Ownership as the X server sees it (run under Xvfb): a dialog shown with ShowTopmost is
// transient for the main window, and one hidden with HideTopmost no longer is.
#include <cstdio>
#include <string>

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace forms = platform::forms;

// What xprop reads of the window's WM_TRANSIENT_FOR: the window it names, 0 when it has none.
unsigned long topmostLiveTransientFor(WId window) {
    const std::string command = "xprop -id " + std::to_string(window) + " WM_TRANSIENT_FOR 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    const std::size_t hash = output.find("# 0x");
    return hash == std::string::npos ? 0 : std::stoul(output.substr(hash + 2), nullptr, 16);
}

// Lets Qt hand its requests to the server until xprop reads `expected` (for up to two seconds).
unsigned long topmostLiveSettled(WId window, unsigned long expected) {
    unsigned long seen = 0;
    for (int i = 0; i < 40; ++i) {
        QCoreApplication::processEvents();
        seen = topmostLiveTransientFor(window);
        if (seen == expected) break;
        QThread::msleep(50);
    }
    return seen;
}

class topmostLiveDialog : public forms::Form {
public:
    topmostLiveDialog() : Form("frmTopmostLive", forms::ThisModule()) {}
};

using TopmostLiveTest = vanilla_testing::AppTest;

TEST_F(TopmostLiveTest, ShownDialogIsTransientForTheMainWindowUntilHidden) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // Without the map engine the main window's load finds no map control (438).
    forms::setUncaughtErrorHandler([](const platform::vb::VbError&) {});
    frmTrevast& main = forms::ThisModule().instance<frmTrevast>();
    main.Show();
    topmostLiveDialog dialog;
    TOPMOST_MODULE::ShowTopmost(dialog);
    const WId mainWindow = main.widget()->winId();
    EXPECT_EQ(topmostLiveSettled(dialog.widget()->winId(), mainWindow), mainWindow);

    TOPMOST_MODULE::HideTopmost(dialog);
    dialog.Show();  // shown again without an owner
    EXPECT_EQ(topmostLiveSettled(dialog.widget()->winId(), 0), 0u);
    dialog.Unload();
    main.Unload();
}

}  // namespace
