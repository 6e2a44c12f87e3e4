/*
 * Checks the test support itself: the folders named in the environment lie under the test's own
 * root, and scripted dialog answers left unused fail a test. The second check runs in two
 * processes. The parent starts this program again with CARELESS_RUN set, the child queues answers
 * and returns, and the parent judges its exit status and output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

namespace fs = std::filesystem;
namespace sys = platform::sys;
namespace ui = platform::ui;
using platform::testing::scriptedPrompter;

namespace {

// Set in the child run of this program that plays the careless test.
constexpr const char* CARELESS_RUN = "ORBEL_TESTING_CARELESS_RUN";

// Compares path text only, without looking at the disk. With folder "/r", "/r/home" gives "home"
// and is inside, "/s" gives "../s" and is outside. The folder itself gives "." and counts as
// inside; an empty result, as for a relative path against an absolute one, does not.
bool inside(const fs::path& path, const fs::path& folder) {
    const auto rel = path.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

TEST(TestEnvironment, EverythingATestMayWriteIsInsideItsOwnFolder) {
    const fs::path root = platform::testing::testHome().parent_path();
    ASSERT_TRUE(fs::is_directory(root));
    EXPECT_TRUE(fs::is_empty(platform::testing::testHome()));
    EXPECT_EQ(sys::getEnv("ORBEL_HOME"), platform::testing::testHome().string());
    EXPECT_EQ(sys::getEnv("HOME"), platform::testing::userHome().string());
    for (const char* name : {"ORBEL_HOME", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const auto value = sys::getEnv(name);
        // An ASSERT, because the value is dereferenced below.
        ASSERT_TRUE(value) << name;
        EXPECT_TRUE(inside(*value, root)) << name << "=" << *value;
        EXPECT_TRUE(fs::is_directory(*value)) << name;
    }
    EXPECT_TRUE(inside(sys::tempFolder(), root));
    EXPECT_TRUE(inside(sys::dataFolder(), root));
}

// Run on its own in a child process, this test leaves two box answers, an input-box answer
// and colour- and printer-dialog answers unused and must fail, naming them; run by CTest it
// checks exactly that.
TEST(TestEnvironment, UnusedScriptedAnswersFailTheTest) {
    // The child must return from this branch; going on to runThisProgram would start children
    // without end.
    if (sys::getEnv(CARELESS_RUN)) {
        scriptedPrompter().expect(ui::IDYES, "Delete the sheet?").expect(ui::IDCANCEL);
        scriptedPrompter().expectInputBox("Roads");
        scriptedPrompter().expectColorDialog(ui::ColorDialogAnswer::cancel());
        scriptedPrompter().expectPrinterDialog(ui::PrinterDialogAnswer::choose("Orbel PDF"));
        scriptedPrompter().expectPrinterDialog(ui::PrinterDialogAnswer::cancel());
        return;
    }
    const auto [status, output] =
        platform::testing::runThisProgram(CARELESS_RUN, "TestEnvironment.UnusedScriptedAnswersFailTheTest");
    EXPECT_NE(status, 0) << output;
    // Each kind of answer is counted apart: the two expect() calls make 2 here, and the input box,
    // colour and printer answers have their own lines below.
    EXPECT_NE(output.find("left 2 queued scripted-prompter answer(s) unused"), std::string::npos) << output;
    EXPECT_NE(output.find("IDYES for a box containing \"Delete the sheet?\""), std::string::npos) << output;
    EXPECT_NE(output.find("IDCANCEL"), std::string::npos) << output;
    EXPECT_NE(output.find("left 1 queued input-box answer(s) unused"), std::string::npos) << output;
    EXPECT_NE(output.find("left 1 queued colour-dialog answer(s) unused"), std::string::npos) << output;
    EXPECT_NE(output.find("left 2 queued printer-dialog answer(s) unused"), std::string::npos) << output;
    // The child's branch holds no check that could fail, so this line shows that the leftover
    // answers alone failed it.
    EXPECT_NE(output.find("[  FAILED  ] TestEnvironment.UnusedScriptedAnswersFailTheTest"), std::string::npos)
        << output;
}
