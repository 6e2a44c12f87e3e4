// Help > About and Help > Components on the real window: the splash window as the about box
// with its OK button, not modal; the component list only while components are recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "platform/sys/instancelock.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/clsInstanceGuard.h"
#include "vanilla/services/frmComponents.h"
#include "vanilla/services/frmSplash.h"
#include "vanilla/services/tests/components_testing.h"

namespace {

namespace dao = platform::dao;
namespace forms = platform::forms;

class AboutMenu : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        // The lock the splash's first load took stays with the process otherwise.
        platform::sys::releaseInstanceLock(clsInstanceGuard::kLockName);
    }
    frmTrevast& W() { return *window_; }
};

TEST_F(AboutMenu, AboutShowsTheSplashWithItsOkButtonWithoutBlocking) {
    // A modal show would reach the test's modal hook, which fails the test.
    W().MenuEntry("mnuAboutTrevast").click();
    frmSplash& splash = forms::ThisModule().instance<frmSplash>();
    ASSERT_TRUE(splash.Visible());
    EXPECT_TRUE(splash.cmdOK().Visible());
    splash.cmdOK().setValue(true);
    EXPECT_FALSE(splash.Visible());
    EXPECT_TRUE(splash.loaded()) << "OK only hides it";
    // A second About shows the same window again.
    W().MenuEntry("mnuAboutTrevast").click();
    EXPECT_TRUE(splash.Visible());
    splash.Unload();
}

TEST_F(AboutMenu, ComponentsListsOnlyRecordedComponents) {
    // The component database beside the program: this test's home, whatever an earlier test
    // left in the program folder.
    const std::string savedExeDir = TREVAST_MODULE::ExeDir;
    const bool savedReadOnly = TREVAST_MODULE::ProgramDirReadOnly;
    TREVAST_MODULE::ExeDir = TREVAST_MODULE::HomeDir;
    TREVAST_MODULE::ProgramDirReadOnly = false;
    struct Restore {
        std::string exeDir;
        bool readOnly;
        ~Restore() {
            TREVAST_MODULE::ExeDir = exeDir;
            TREVAST_MODULE::ProgramDirReadOnly = readOnly;
        }
    } restore{savedExeDir, savedReadOnly};
    const std::string path = frmComponents::DatabasePath();
    std::filesystem::remove(path);
    {
        const auto db = dao::Engine::instance().create(path);
        components_testing::CreateComponentsTable(*db);
        db->close();
    }
    const auto listShown = [] {
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        for (std::int16_t i = 0; i < loaded.Count(); ++i)
            if (loaded.Item(i).Name() == "frmComponents") return loaded.Item(i).Visible();
        return false;
    };
    boxes().expect(1, "No components exist");
    W().MenuEntry("mnuComponents").click();
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().back().icon, platform::ui::Icon::Information);
    EXPECT_FALSE(listShown());
    {
        const auto db = dao::Engine::instance().open(path);
        db->execute("INSERT INTO Components (ModuleName, ModulePath, Version) VALUES ('orbel', '/opt/orbel', '1.0')");
        db->close();
    }
    const std::size_t shown = boxes().boxes().size();
    W().MenuEntry("mnuComponents").click();
    EXPECT_TRUE(listShown());
    EXPECT_EQ(boxes().boxes().size(), shown);
    forms::ThisModule().instance<frmComponents>().Unload();
}

}  // namespace
