// Support for every test program: each test runs with its own empty ORBEL_HOME and a
// scripted prompter that refuses message boxes the test did not queue an answer for.
#pragma once

#include <filesystem>

#include "platform/ui/prompter.h"

namespace platform::testing {

// The current test's data folder (also in $ORBEL_HOME).
const std::filesystem::path& testHome();
// The prompter installed for the current test.
ui::ScriptedPrompter& scriptedPrompter();
// A folder of shared fixtures (testdata/ of the source tree).
std::filesystem::path testData();

}  // namespace platform::testing
