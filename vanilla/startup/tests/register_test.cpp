// The modules [MODULES] lists registered with a real main window's view: the engine loads the
// renderer module STDRENDER (a test module whose styles are the lines of RENDERER.CFG) from the
// same settings, the component record says which modules count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace m = TREVAST_MODULE;

class Registration : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        com::CoInitialize(nullptr);
        ASSERT_EQ(OrbelRegisterEngine(), com::S_OK);
        // The engine finds STDRENDER.DLL as the test module's file.
        setenv("ORBEL_MODULE_PATH", STDRENDER_FOLDER, 1);
        m::ExeDir = m::HomeDir;
        MDBGEN::MakeComponentsDatabase(m::ExeDir + "COMPNTS.MDB");
        std::ofstream(m::HomeDir + "RENDERER.CFG") << "Road\nRail\n";
    }
    void TearDown() override {
        if (window_ && window_->loaded()) window_->Unload();
        window_.reset();
        unsetenv("ORBEL_MODULE_PATH");
        DocDbTest::TearDown();
        com::CoUninitialize();
    }
    static void Record(const std::string& file) {
        platform::dao::Engine::instance()
            .open(m::ExeDir + "COMPNTS.MDB")
            ->execute("INSERT INTO Components (ModuleName, checked) VALUES ('" + file + "', -1)");
    }
    // A new main window whose engine has read the [MODULES] section, its view's renderers
    // registered; the renderers' count.
    std::int32_t Register(const std::string& modules) {
        if (window_ && window_->loaded()) window_->Unload();
        std::filesystem::remove(m::MainIniPath);
        std::filesystem::remove_all(m::HomeDir + "docs/core.doc");
        window_ = std::make_unique<frmTrevast>(forms::ThisModule());
        window_->Load();
        // The engine's own settings, which the main INI file then holds with [MODULES].
        const com::Late document(m::MapDocument);
        docdb_testing::CreateMapDocument(document);
        m::MainIniPath = m::HomeDir + "core.ini";
        std::ofstream(m::MainIniPath, std::ios::app) << "[MODULES]\n" << modules;
        document.call("SetIniFileName", {com::Variant::from_utf8(m::MainIniPath)});
        m::RegisterExternalRenderers(window_->View());
        return platform::vb::CLng(com::Late(window_->View().get("Renderers")).get("Count"));
    }
    std::unique_ptr<frmTrevast> window_;
};

// Each key holding "Renderer" (so written) of a recorded module adds the standard renderer
// once; the styles are every renderer's in order.
TEST_F(Registration, EveryRendererKeyOfARecordedModuleAddsTheStandardRenderer) {
    const struct {
        const char* name;
        const char* modules;
        bool recorded;
        std::int32_t count;
        const char* styles;
    } cases[] = {
        {"one key", "Renderer.1=STDRENDER\n", true, 1, "Road|Rail"},
        {"two keys", "Renderer.1=STDRENDER\nRenderer.2=STDRENDER,D\n", true, 2, "Road|Rail|Road|Rail"},
        {"a lower-case key", "renderer.1=STDRENDER\n", true, 0, ""},
        {"an unrecorded module", "Renderer.1=STDRENDER\n", false, 0, ""},
        {"an empty value and an empty module", "Renderer.1=\nRenderer.2=,D\n", true, 0, ""},
        {"other keys", "Import.1=STDRENDER\nXRENDERER=STDRENDER\n", true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m::ExeDir + "COMPNTS.MDB");
        MDBGEN::MakeComponentsDatabase(m::ExeDir + "COMPNTS.MDB");
        if (c.recorded) Record("STDRENDER.DLL");
        EXPECT_EQ(Register(c.modules), c.count);
        std::string styles = m::GetRendererStyles();
        for (char& ch : styles)
            if (ch == '\x01') ch = '|';
        EXPECT_EQ(styles, c.styles);
    }
}

// A renderer that cannot load its configuration is named and skipped, and the next key is
// still processed.
TEST_F(Registration, ARendererThatCannotLoadItsConfigurationIsNamedAndSkipped) {
    Record("STDRENDER.DLL");
    std::filesystem::remove(m::HomeDir + "RENDERER.CFG");
    for (int key = 0; key < 2; ++key)
        platform::testing::scriptedPrompter().expect(1, "OrbelGIS was unable to process renderer configuration file "
                                                        "RENDERER.CFG: ");
    EXPECT_EQ(Register("Renderer.1=STDRENDER\nRenderer.2=STDRENDER\n"), 0);
    EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u);
    EXPECT_EQ(platform::testing::scriptedPrompter().boxes().back().style(), 48u);
}

TEST_F(Registration, AComponentRecordThatCannotBeReadEndsTheRegistration) {
    std::filesystem::remove(m::ExeDir + "COMPNTS.MDB");
    platform::testing::scriptedPrompter().expect(1, "Unexpected error in Sub RegisterExternalRenderers :");
    EXPECT_EQ(Register("Renderer.1=STDRENDER\nRenderer.2=STDRENDER\n"), 0);
    EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u);
    EXPECT_EQ(platform::testing::scriptedPrompter().boxes().back().style(), 48u);
}

// Without a main window there is no view to ask: no styles.
using RendererStyles = vanilla_testing::AppTest;
TEST_F(RendererStyles, NoMainWindowNoStyles) { EXPECT_EQ(m::GetRendererStyles(), ""); }

}  // namespace
