/*
 * Exercises message boxes, input boxes and the application object against a scripted prompter
 * instead of a real user. A test queues replies with expect or expectInputBox, makes the calls,
 * then reads back the recorded requests. The last test loads a second module to show that
 * application objects belong to the calling module and not to the process.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sys/library.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"
#include "platform/vb/interaction.h"
#include "vb_testing.h"

namespace platform::vb {
namespace {

namespace fs = std::filesystem;

TEST(MsgBox, GoesThroughThePrompterWithTheAppTitle) {
    auto& prompter = platform::testing::scriptedPrompter();
    prompter.expect(ui::IDYES, "Save changes?");
    // 4132 is 4096 + 32 + 4, one part for each of the three fields checked below.
    EXPECT_EQ(MsgBox("Save changes?", 4132), ui::IDYES);  // Yes/No, question, system modal
    ASSERT_EQ(prompter.boxes().size(), 1u);
    const auto& box = prompter.boxes()[0];
    EXPECT_EQ(box.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(box.icon, ui::Icon::Question);
    EXPECT_EQ(box.modality, ui::Modality::System);
    EXPECT_EQ(box.caption, App().Title());
    prompter.expect(ui::IDCANCEL);
    EXPECT_EQ(MsgBox("Go on?", 1, "Trevast"), ui::IDCANCEL);
    EXPECT_EQ(prompter.boxes()[1].caption, "Trevast");
}

TEST(InputBox, AsksThePrompterAndGivesEmptyOnCancel) {
    auto& prompter = platform::testing::scriptedPrompter();
    // Replies are used up in the order queued: a fixed text, a cancel, then a function that
    // answers with the default it was offered.
    prompter.expectInputBox("Trevast quarry").expectInputBox(std::nullopt).expectInputBox(
        [](const ui::InputBoxRequest& r) -> std::optional<std::string> { return r.defaultText; });
    EXPECT_EQ(InputBox("Please enter a value.", "Enter Description of Saved View"), "Trevast quarry");
    EXPECT_EQ(InputBox("Please enter a value.", "Enter Description of Saved View", "Old mill"), "");
    EXPECT_EQ(InputBox("Name?", {}, "Old mill"), "Old mill");
    const auto& asked = prompter.inputBoxes();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].prompt, "Please enter a value.");
    EXPECT_EQ(asked[0].title, "Enter Description of Saved View");
    EXPECT_EQ(asked[0].defaultText, "");
    EXPECT_EQ(asked[1].defaultText, "Old mill");
    // The third call passed an empty title, so the box falls back to the application's.
    EXPECT_EQ(asked[2].title, App().Title());
}

TEST(App, IsTheCallingModulesOwn) {
    // The program's: its folder and name.
    EXPECT_EQ(fs::path(App().Path()), sys::programFolder());
    EXPECT_EQ(App().EXEName(), "platform_vb_tests");
    // The address of a function in this program is enough to find the program's own object.
    EXPECT_EQ(&App(), &appOf(reinterpret_cast<const void*>(&platform::vb::testing::dotLocale)));
    // The title outlives the test, so it is kept here and put back on the last line.
    std::string before = App().Title();
    App().setTitle("Map Viewer");
    EXPECT_EQ(App().Title(), "Map Viewer");

    // A loaded component has its own, titled from its file, and its boxes carry that title.
    sys::NativeLibrary module(VB_TEST_MODULE);
    ASSERT_TRUE(module.isOpen()) << module.error();
    auto* app = module.function<AppObject* (*)()>("vb_test_module_app")();
    ASSERT_NE(app, &App());
    EXPECT_EQ(fs::path(app->Path()), fs::path(VB_TEST_MODULE).parent_path());
    EXPECT_EQ(app->EXEName(), fs::path(VB_TEST_MODULE).stem().string());
    EXPECT_EQ(app->Title(), app->EXEName());
    platform::testing::scriptedPrompter().expect(ui::IDOK);
    EXPECT_EQ(module.function<int (*)(const char*, unsigned)>("vb_test_module_msgbox")("Done.", 64), ui::IDOK);
    EXPECT_EQ(platform::testing::scriptedPrompter().boxes().back().caption, app->EXEName());
    // The module's box and title left the program's object alone.
    EXPECT_EQ(App().Title(), "Map Viewer");
    App().setTitle(before);
}

}  // namespace
}  // namespace platform::vb
