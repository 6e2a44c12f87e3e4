// Fixtures of the library object's tests: host forms with a `bar` array, a toolbar manager
// and a `Signal` box that logs its words, the scripted application, and a configuration
// file in the test's home.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panelkit/OBTOOLBAR.h"
#include "panelkit/OBTOOLBARMANAGER.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "barkit_testing.h"

namespace barkit::testing {

namespace com = platform::com;
namespace forms = platform::forms;
using panelkit::ObToolbar;
using panelkit::ObToolbarManager;

// A host form: `bar` (element 0 in its design), the manager `TBM`, and Signal words logged.
struct frmHost : forms::Form {
    explicit frmHost(forms::Module& m, std::string name = "frmHost") : Form(std::move(name), m) {}
    std::vector<std::string> words;
    // Bars loaded on this form get embedded fakes for their combos and spins.
    std::vector<std::shared_ptr<panelkit::testing::FakeControl>> embedded;

    ObToolbar& bar(std::int16_t i) { return static_cast<ObToolbar&>(controlArray("bar").Item(i)); }
    bool hasBar(std::int16_t i) { return controlArray("bar").exists(i); }
    ObToolbarManager& manager() { return static_cast<ObToolbarManager&>(Controls("TBM")); }
    // Gives bar i the fakes for its embedded controls.
    void fakeEmbedded(ObToolbar& b);

protected:
    void createControls() override;
    void Signal_Change() override;
};

// One library over a host form (the manager's face handed to it), the scripted
// application, and a configuration file written by each test.
class LibraryTest : public formstest::FormsTest {
public:
    // Entries of a bar as "Command" texts joined by blanks.
    static std::string commands(ObToolbar& bar);

protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the configuration file and points the library at it.
    void writeBars(const std::string& text);

    std::shared_ptr<ScriptedApp> app = std::make_shared<ScriptedApp>();
    DispatchPtr appFace;
    std::unique_ptr<frmHost> host;
    std::unique_ptr<ObctrlsLibrary> library;
    std::string barsFile, bitmapsDir;
    std::filesystem::path folderBefore;  // set-ups change the current folder; it comes back
};

}  // namespace barkit::testing
