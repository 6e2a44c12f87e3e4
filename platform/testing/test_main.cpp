/*
 * Supplies the main of the test programs and gives each test a world of its own. Before a test, a
 * listener makes a fresh folder tree, points the environment into it and installs a scripted
 * prompter; afterwards it fails the test for answers left unused, then puts the environment back
 * and deletes the tree. The accessors testHome, userHome and scriptedPrompter read the globals the
 * listener fills, so they are meant for use while a test runs. runThisProgram starts the same
 * executable again as a child process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

namespace platform::testing {

namespace {
namespace fs = std::filesystem;

fs::path currentRoot;
fs::path currentHome;
fs::path currentUserHome;
// Not owned: the prompter itself is handed to installPrompter, and this pointer is cleared when
// the test ends.
ui::ScriptedPrompter* currentPrompter = nullptr;

// Variables pointed into the test's folder, with the values they had before.
std::vector<std::pair<const char*, std::optional<std::string>>> savedEnvironment;

// Saves the old value before overwriting it; OnTestEnd needs that, or the nullopt of an unset
// variable, to undo the change.
void setForTest(const char* name, const fs::path& value) {
    savedEnvironment.emplace_back(name, sys::getEnv(name));
    sys::setEnv(name, value.string());
}

// Sets the permissions explicitly, since the umask affects those of a new folder. If the folder
// could not be made, setting them fails too, so the one check of ec covers both calls.
fs::path makeFolder(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    fs::permissions(path, fs::perms::owner_all, ec);
    if (ec) std::abort();
    return path;
}

std::string answerName(int answer) {
    switch (answer) {
    case ui::IDOK: return "IDOK";
    case ui::IDCANCEL: return "IDCANCEL";
    case ui::IDABORT: return "IDABORT";
    case ui::IDRETRY: return "IDRETRY";
    case ui::IDIGNORE: return "IDIGNORE";
    case ui::IDYES: return "IDYES";
    case ui::IDNO: return "IDNO";
    default: return std::to_string(answer);
    }
}

class PerTestEnvironment : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        // tempFolder reads TMPDIR, which is pointed into the tree only further down, so the root
        // lands in the folder that was in force before the test.
        std::string pattern = (sys::tempFolder() / "orbel-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        currentRoot = pattern;
        currentHome = makeFolder(currentRoot / "data");
        currentUserHome = makeFolder(currentRoot / "home");
        setForTest("ORBEL_HOME", currentHome);
        setForTest("HOME", currentUserHome);
        setForTest("XDG_DATA_HOME", makeFolder(currentUserHome / ".local" / "share"));
        setForTest("XDG_CONFIG_HOME", makeFolder(currentUserHome / ".config"));
        setForTest("XDG_CACHE_HOME", makeFolder(currentUserHome / ".cache"));
        // Only its owner may use the runtime folder, or Qt refuses it and makes its own.
        setForTest("XDG_RUNTIME_DIR", makeFolder(currentRoot / "run"));
        setForTest("TMPDIR", makeFolder(currentRoot / "tmp"));
        auto p = std::make_unique<ui::ScriptedPrompter>();
        currentPrompter = p.get();
        ui::installPrompter(std::move(p));
    }

    // Called before the result is printed, so a failure here counts for the test.
    void OnTestEnd(const ::testing::TestInfo& info) override {
        // A skipped test may stop before it uses its answers, so leftovers don't count against it.
        if (currentPrompter && currentPrompter->pending() && !info.result()->Skipped()) {
            std::ostringstream unused;
            for (const auto& step : currentPrompter->queued()) {
                unused << "\n  " << answerName(step.answer);
                if (!step.textContains.empty()) unused << " for a box containing \"" << step.textContains << '"';
            }
            ADD_FAILURE() << "The test left " << currentPrompter->pending()
                          << " queued scripted-prompter answer(s) unused:" << unused.str();
        }
        if (currentPrompter && currentPrompter->pendingFileDialogs() && !info.result()->Skipped())
            ADD_FAILURE() << "The test left " << currentPrompter->pendingFileDialogs()
                          << " queued file-dialog answer(s) unused";
        if (currentPrompter && currentPrompter->pendingInputBoxes() && !info.result()->Skipped())
            ADD_FAILURE() << "The test left " << currentPrompter->pendingInputBoxes()
                          << " queued input-box answer(s) unused";
        if (currentPrompter && currentPrompter->pendingColorDialogs() && !info.result()->Skipped())
            ADD_FAILURE() << "The test left " << currentPrompter->pendingColorDialogs()
                          << " queued colour-dialog answer(s) unused";
        if (currentPrompter && currentPrompter->pendingPrinterDialogs() && !info.result()->Skipped())
            ADD_FAILURE() << "The test left " << currentPrompter->pendingPrinterDialogs()
                          << " queued printer-dialog answer(s) unused";
        if (currentPrompter && currentPrompter->pendingFontDialogs() && !info.result()->Skipped())
            ADD_FAILURE() << "The test left " << currentPrompter->pendingFontDialogs()
                          << " queued font-dialog answer(s) unused";
        // Comes after the checks above, which still read the prompter. With the pointer cleared,
        // scriptedPrompter aborts between tests instead of returning a dangling reference.
        ui::installPrompter(nullptr);
        currentPrompter = nullptr;
        // Undone in reverse order, so a name saved twice would end with its oldest value. A
        // variable that was unset before is unset again, not left empty.
        for (auto it = savedEnvironment.rbegin(); it != savedEnvironment.rend(); ++it)
            it->second ? sys::setEnv(it->first, *it->second) : sys::unsetEnv(it->first);
        savedEnvironment.clear();
        std::error_code ec;
        fs::remove_all(currentRoot, ec);
    }
};
}  // namespace

const std::filesystem::path& testHome() { return currentHome; }
const std::filesystem::path& userHome() { return currentUserHome; }

ui::ScriptedPrompter& scriptedPrompter() {
    if (!currentPrompter) std::abort();
    return *currentPrompter;
}

// Read at each call, so a change to ORBEL_TESTDATA takes effect at once.
std::filesystem::path testData() {
    auto env = sys::getEnv("ORBEL_TESTDATA");
    return env ? std::filesystem::path(*env) : std::filesystem::path(ORBEL_SOURCE_TESTDATA);
}

ChildRun runThisProgram(const char* variable, const std::string& filter) {
    // Resolved here because inside the shell command /proc/self/exe would no longer name this
    // program.
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    // The assignment in front sets the variable for the child alone, and 2>&1 puts its standard
    // error into the captured output as well.
    const std::string command =
        std::string(variable) + "=1 '" + self.string() + "' --gtest_filter=" + filter + " 2>&1";
    ChildRun run;
    std::FILE* child = ::popen(command.c_str(), "r");
    if (!child) return run;
    char chunk[512];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, child)) run.output.append(chunk, n);
    // This is the wait status from pclose, not the bare exit code: on Linux an exit code of 1
    // arrives as 256, so it is read with WEXITSTATUS and its kin.
    run.status = ::pclose(child);
    return run;
}

}  // namespace platform::testing

// googletest owns the appended listener. It delivers end events in reverse order of the listeners,
// so OnTestEnd here runs ahead of the default printer.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new platform::testing::PerTestEnvironment);
    return RUN_ALL_TESTS();
}
