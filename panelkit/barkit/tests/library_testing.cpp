/*
 * Builds the surroundings that a library test runs in: a host form with its controls, a library
 * tied to that form's manager and to the scripted application, and paths under the test home.
 * SetUp creates them in the order in which they depend on one another, and TearDown takes them
 * apart from the library outwards. In between, the form records signal words and the fake controls
 * made for its bars.
 */
#include "library_testing.h"

#include <fstream>

#include "panelkit/FACES.h"
#include "platform/forms/controls.h"
#include "platform/testing/testing.h"

namespace barkit::testing {

void frmHost::createControls() {
    addArray<ObToolbar>("bar");
    add<ObToolbarManager>("TBM");
}

void frmHost::Signal_Change() {
    const std::string word = Signal().Text();
    // Empty text is not logged, so a Change raised by the clearing below adds no word.
    if (word.empty()) return;
    words.push_back(word);
    Signal().setText("");
}

void frmHost::fakeEmbedded(ObToolbar& b) {
    b.setEmbeddedFactory([this](panelkit::ControlTypes, const std::string&) {
        embedded.push_back(std::make_shared<panelkit::testing::FakeControl>());
        return embedded.back();
    });
}

void LibraryTest::SetUp() {
    FormsTest::SetUp();
    folderBefore = std::filesystem::current_path();
    const auto home = platform::testing::testHome();
    std::filesystem::create_directories(home / "bitmaps");
    bitmapsDir = (home / "bitmaps").string() + "/";
    barsFile = (home / "BARS.INI").string();
    host = std::make_unique<frmHost>(module);
    host->Load();
    library = std::make_unique<ObctrlsLibrary>();
    library->InitialiseBARKIT(host->manager().dispatch().get(), barsFile, bitmapsDir);
    app = std::make_shared<ScriptedApp>();
    appFace = panelkit::formsObjectFace(app);
    library->ShellApplicationObject(appFace.get());
}

void LibraryTest::TearDown() {
    // The library goes first, while the form and the application whose faces it was handed as raw
    // pointers still exist.
    library.reset();
    appFace = {};
    // A test may have unloaded the form itself.
    if (host->loaded()) host->Unload();
    host.reset();
    std::filesystem::current_path(folderBefore);
    FormsTest::TearDown();
}

void LibraryTest::writeBars(const std::string& text) {
    std::ofstream(barsFile, std::ios::binary) << text;
}

std::string LibraryTest::commands(ObToolbar& bar) {
    std::string s;
    for (const auto& b : bar.buttons()->entries()) {
        if (!s.empty()) s += ' ';
        // An entry without a command still keeps its place: Save, a blank one and Snap give "Save
        // - Snap".
        s += b->Command().empty() ? "-" : b->Command();
    }
    return s;
}

}  // namespace barkit::testing
