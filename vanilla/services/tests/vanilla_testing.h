// What the main program's tests share: one QApplication, the main module's globals set for
// the test's own home, EndProgram made to throw ProgramEnded, uncaught handler errors as
// failures, modal forms answered by the test through the modal-show hook, and the
// application message box answered by the scripted prompter as the system box is.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <QApplication>

#include "phrasebook/TYPECONV.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/object.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/frmMsgBox.h"
#include "vanilla/startup/AUTOSAVE_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace vanilla_testing {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "vanilla_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// What EndProgram throws in the tests.
struct ProgramEnded {};

// A folder path as the main module holds it: with a trailing separator.
// The run-time error number the call raises; 0 when it raises none.
inline std::int32_t raisedError(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::vb::VbError& e) {
        return e.number();
    }
    return 0;
}

inline std::string folderText(const std::filesystem::path& p) {
    std::string s = p.string();
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

// Reads an INI file with Python's configparser (names as written, no interpolation) and
// runs `checks` on it (Python statements over `ini`); answers what failed, empty when all
// held. The file we wrote must be one that an independent reader takes. `options` are more
// arguments of the parser (", delimiters=('=',)" for keys holding a colon).
inline std::string configparserCheck(const std::filesystem::path& file, const std::string& checks,
                                     const std::string& options = {}) {
    const std::filesystem::path script = platform::testing::testHome() / "configparser_check.py";
    {
        std::ofstream out(script);
        out << "import configparser, sys\n"
               "ini = configparser.ConfigParser(interpolation=None, strict=True" << options << ")\n"
               "ini.optionxform = str\n"
               "with open(sys.argv[1], encoding='utf-8') as f:\n"
               "    ini.read_file(f)\n"
               "try:\n";
        std::string line;
        for (char c : checks + "\n") {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (!line.empty()) out << "    " << line << "\n";
            line.clear();
        }
        out << "    pass\n"
               "except AssertionError as e:\n"
               "    print('failed:', e); sys.exit(1)\n";
    }
    const std::string command = "python3 '" + script.string() + "' '" + file.string() + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        if (pclose(pipe) == 0) return {};
    }
    return output.empty() ? "python3 did not run" : output;
}

// A message as its caller gave it, from the box's wrapped text: a break that replaced a space
// gives the space back, one put after 60 (59 after such a break) characters without a space
// goes. A text with a line feed was not wrapped.
inline std::string unwrappedMessage(const std::string& text) {
    if (text.find('\n') != std::string::npos) return text;
    std::string out;
    std::size_t length = 0;  // characters of the current line
    bool afterHard = false;
    for (char c : text) {
        if (c != '\r') {
            out += c;
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++length;
            continue;
        }
        const bool hard = length == (afterHard ? 59u : 60u);
        if (!hard) out += ' ';
        afterHard = hard;
        length = 0;
    }
    return out;
}

// The application message box answered as the system box is, by the scripted prompter:
// it sees the text, the dialog's caption and the style, and its answer presses that button.
inline void answerMessageBoxByPrompter(frmMsgBox& box) {
    namespace m = TREVAST_MODULE;
    int answer = 0;
    try {
        answer = platform::testing::scriptedPrompter().messageBox(platform::ui::MessageBoxRequest::fromStyle(
            unwrappedMessage(m::MsgBoxText), box.Caption(), static_cast<unsigned>(m::MsgBoxStyle)));
    } catch (const platform::ui::UnexpectedPrompt& e) {
        ADD_FAILURE() << e.what();
    }
    for (std::int16_t i = 0; i < frmMsgBox::kButtons && answer != 0; ++i)
        if (box.ButtonShown[static_cast<std::size_t>(i)] && frmMsgBox::kAnswers[static_cast<std::size_t>(i)] == answer) {
            box.cmdButton()(i).setValue(true);
            break;
        }
    if (box.loaded() && box.Visible()) {
        ADD_FAILURE() << "the message box stayed open: " << m::MsgBoxText;
        box.Hide();
    }
}

// The start-up state of the main module as a fresh process has it, for tests that run Main.
inline void resetStartupState() {
    namespace m = TREVAST_MODULE;
    m::ExeDir.clear();
    m::AppTranslator.reset();
    m::ProgramDirReadOnly = false;
    m::OpMode = 0;
    m::WorkingMode = "VIEW";
    m::ClosingDown = false;
    m::CleanLastExit = true;
    m::TrevastApp = {};
    m::INewApp = {};
    m::MapDocument = {};
    m::CurrentMainForm = nullptr;
    m::DocumentFilePath.clear();
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        // Settings reads change the current folder: each test starts and ends where the
        // program started.
        startFolder();
        namespace m = TREVAST_MODULE;
        m::AppTranslator.reset();
        m::HomeDir = folderText(platform::testing::testHome());
        m::MainIniPath = m::HomeDir + "ORBELGIS.INI";
        m::MsgBoxAnswer = -1;
        // No job or auto-save count carries over from an earlier case.
        for (SCHEDULER_MODULE::ScheduledJob& job : SCHEDULER_MODULE::Jobs) job = {};
        AUTOSAVE_MODULE::AutoSaveState = {};
        AUTOSAVE_MODULE::LastAutoSaveTime = 0;
        m::DelicateOperationLevel = 0;
        m::SetEndProgramHook([] { throw ProgramEnded{}; });
        platform::forms::setUncaughtErrorHandler([](const platform::vb::VbError& e) {
            ADD_FAILURE() << "uncaught error in a handler: " << platform::forms::uncaughtReportText(e);
        });
        platform::vb::Err().Clear();
        phrasebook::activeLanguage().clear();
        // Message boxes go to the scripted prompter whichever route shows them.
        platform::forms::setModalShowHook([](platform::forms::Form& shown) {
            if (auto* box = dynamic_cast<frmMsgBox*>(&shown)) return answerMessageBoxByPrompter(*box);
            ADD_FAILURE() << "unexpected modal form " << shown.Name();
            shown.Hide();
        });
    }
    void TearDown() override {
        std::filesystem::current_path(startFolder());
        // Forms a test left loaded (the main window a dialog's owner loaded, say) go now,
        // last loaded first, so that none carries into the next test or outlives the run; as
        // at the program's end, with ClosingDown set, so that windows that hide instead go too.
        platform::forms::FormsCollection& loaded = platform::forms::ThisModule().Forms();
        TREVAST_MODULE::ClosingDown = true;
        for (std::int16_t n = loaded.Count(); n > 0; n = std::min<std::int16_t>(n - 1, loaded.Count()))
            loaded.Item(static_cast<std::int16_t>(n - 1)).Unload();
        TREVAST_MODULE::ClosingDown = false;
        TREVAST_MODULE::CurrentMainForm = nullptr;
        platform::forms::setModalShowHook({});
        platform::forms::setUncaughtErrorHandler({});
        TREVAST_MODULE::SetEndProgramHook({});
        TREVAST_MODULE::SetFreeSpaceSource({});
        TREVAST_MODULE::AppTranslator.reset();
        phrasebook::activeLanguage().clear();
        platform::forms::doEvents();
    }
    static const std::filesystem::path& startFolder() {
        static const std::filesystem::path folder = std::filesystem::current_path();
        return folder;
    }
    platform::ui::ScriptedPrompter& boxes() { return platform::testing::scriptedPrompter(); }
    // Every modal form shown from now on is answered by `answer` (which must close it).
    template <class F>
    void answerModal(std::function<void(F&)> answer) {
        platform::forms::setModalShowHook([this, answer](platform::forms::Form& shown) {
            if (F* form = dynamic_cast<F*>(&shown)) return answer(*form);
            if (auto* box = dynamic_cast<frmMsgBox*>(&shown)) return answerMessageBoxByPrompter(*box);
            ADD_FAILURE() << "unexpected modal form " << shown.Name();
            shown.Hide();
        });
    }
    // The next message is answered `answer`, whichever box shows it (both go to the scripted
    // prompter). Call it just before the message comes.
    void answerNextMessage(int answer, const std::string& textContains = {}) { boxes().expect(answer, textContains); }
    // The units library made once in the process, its box about the labels' translations
    // (the build tree has no UNITS.LRT beside a test program) answered: for tests that open a
    // document's settings, which start the configuration and the units.
    void makeUnitsLibraryOnce() {
        if (unitsLibraryMade()) return;
        answerNextMessage(1, "UNITS.LRT");
        CONFIG_MODULE::UnitsLibrary();
        unitsLibraryMade() = true;
    }
    // Whether a test of this process made the units library: one flag for every test, since
    // the library is made once whichever test asks first.
    static bool& unitsLibraryMade() {
        static bool made = false;
        return made;
    }
};

}  // namespace vanilla_testing
