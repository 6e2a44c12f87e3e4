// Support for every test program. Each test runs in a temporary folder of its own that
// holds everything it may write: its data folder (ORBEL_HOME), a user home (HOME, with the
// XDG data, config, cache and runtime folders inside) and a temporary folder (TMPDIR); all
// of it is removed when the test ends. A scripted prompter refuses message boxes the test
// did not queue an answer for, and a test that leaves queued answers unused fails.
#pragma once

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ui/prompter.h"

namespace platform::testing {

// The current test's data folder (also in $ORBEL_HOME), empty at the start.
const std::filesystem::path& testHome();
// The current test's user home (also in $HOME).
const std::filesystem::path& userHome();
// The prompter installed for the current test.
ui::ScriptedPrompter& scriptedPrompter();
// A folder of shared fixtures (testdata/ of the source tree).
std::filesystem::path testData();

// This test program run again in a child process, for a case that needs a process of its
// own: with variable=1 in its environment and --gtest_filter=filter, its standard output
// and error together, and pclose's status.
struct ChildRun {
    int status = -1;
    std::string output;
};
ChildRun runThisProgram(const char* variable, const std::string& filter);

// Local time follows the zone given (a TZ value) while it lives; the zone before comes back.
class PinnedZone {
public:
    explicit PinnedZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~PinnedZone() {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    PinnedZone(const PinnedZone&) = delete;
    PinnedZone& operator=(const PinnedZone&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace platform::testing
