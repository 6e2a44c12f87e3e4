// Shared by the plot programs' tests: the GUI application and the plot control registered in
// the test's data folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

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

}  // namespace plot_testing
