#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

namespace platform::testing {

namespace {
std::filesystem::path currentHome;
ui::ScriptedPrompter* currentPrompter = nullptr;

class PerTestEnvironment : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        std::string pattern = (sys::tempFolder() / "orbel-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        currentHome = pattern;
        sys::setEnv("ORBEL_HOME", currentHome.string());
        auto p = std::make_unique<ui::ScriptedPrompter>();
        currentPrompter = p.get();
        ui::installPrompter(std::move(p));
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        ui::installPrompter(nullptr);
        currentPrompter = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(currentHome, ec);
        sys::unsetEnv("ORBEL_HOME");
    }
};
}  // namespace

const std::filesystem::path& testHome() { return currentHome; }

ui::ScriptedPrompter& scriptedPrompter() {
    if (!currentPrompter) std::abort();
    return *currentPrompter;
}

std::filesystem::path testData() {
    auto env = sys::getEnv("ORBEL_TESTDATA");
    return env ? std::filesystem::path(*env) : std::filesystem::path("testdata");
}

}  // namespace platform::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new platform::testing::PerTestEnvironment);
    return RUN_ALL_TESTS();
}
