// What the main program's tests share: one QApplication, the main module's globals set for
// the test's own home, EndProgram made to throw ProgramEnded, uncaught handler errors as
// failures, and modal forms answered by the test through the modal-show hook.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QApplication>

#include "phrasebook/TYPECONV.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/object.h"
#include "platform/testing/testing.h"
#include "platform/vb/error.h"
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
inline std::string folderText(const std::filesystem::path& p) {
    std::string s = p.string();
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        namespace m = TREVAST_MODULE;
        m::AppTranslator.reset();
        m::HomeDir = folderText(platform::testing::testHome());
        m::MainIniPath = m::HomeDir + "ORBELGIS.INI";
        m::MsgBoxAnswer = -1;
        m::SetEndProgramHook([] { throw ProgramEnded{}; });
        platform::forms::setUncaughtErrorHandler([](const platform::vb::VbError& e) {
            ADD_FAILURE() << "uncaught error in a handler: " << platform::forms::uncaughtReportText(e);
        });
        platform::vb::Err().Clear();
        phrasebook::activeLanguage().clear();
    }
    void TearDown() override {
        platform::forms::setModalShowHook({});
        platform::forms::setUncaughtErrorHandler({});
        TREVAST_MODULE::SetEndProgramHook({});
        TREVAST_MODULE::AppTranslator.reset();
        phrasebook::activeLanguage().clear();
        platform::forms::doEvents();
    }
    platform::ui::ScriptedPrompter& boxes() { return platform::testing::scriptedPrompter(); }
    // Every modal form shown from now on is answered by `answer` (which must close it).
    template <class F>
    void answerModal(std::function<void(F&)> answer) {
        platform::forms::setModalShowHook([answer](platform::forms::Form& shown) {
            if (F* form = dynamic_cast<F*>(&shown)) return answer(*form);
            ADD_FAILURE() << "unexpected modal form " << shown.Name();
            shown.Hide();
        });
    }
};

}  // namespace vanilla_testing
