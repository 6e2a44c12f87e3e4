// Shared by the plot programs' tests: the GUI application and the plot control registered in
// the test's data folder.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <string>

#include "platform/testing/testing.h"

#include "platform/window/application.h"
#include "plot/PLOTAPP.h"

namespace plot_testing {

inline void StartGui() {
    static int argc = 1;
    static char name[] = "plot_tests";
    static char* argv[] = {name, nullptr};
    platform::win::startGuiApplication(argc, argv);
}

// The control's and the reader's modules registered in this test's registry.
inline ::testing::AssertionResult Registered() {
    std::string error;
    if (plot::RegisterPlotModules(&error)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error;
}

// Runs this test program again under a virtual X server for the one test of the filter, with
// the environment flag set that lets that test run; expects it to pass. The salt gives each
// caller a display number of its own.
inline void ExpectPassesUnderXvfb(const char* flag, const char* filter, const std::string& salt) {
    StartGui();
    const std::size_t server = 300 + std::hash<std::string>{}(platform::testing::testHome().string() + salt) % 500;
    QStringList arguments;
    arguments << "-u" << "QT_QPA_PLATFORM" << QString(flag) + "=1" << "xvfb-run" << "-a" << "-n"
              << QString::number(server) << QCoreApplication::applicationFilePath()
              << QString("--gtest_filter=") + filter;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("env", arguments);
    ASSERT_TRUE(child.waitForFinished(180000));
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace plot_testing
