// The forms' test fixture: one QApplication, a module of the test's own, an event log, and
// uncaught handler errors as test failures.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "platform/win/loop.h"

namespace formstest {

using namespace platform::forms;

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "platform_forms_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The number of the run-time error f raises, 0 for none.
inline int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::vb::VbError& e) {
        return e.number();
    }
    return 0;
}

// A form with nothing of its own: tests add the controls they need.
struct frmBare : Form {
    explicit frmBare(Module& m, std::string name = "frmBare") : Form(std::move(name), m) {}
};

// What handlers did, in order.
using Log = std::vector<std::string>;

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        setUncaughtErrorHandler([](const platform::vb::VbError& e) {
            ADD_FAILURE() << "uncaught error in a handler: " << uncaughtReportText(e);
        });
    }
    void TearDown() override {
        setUncaughtErrorHandler({});
        doEvents();
    }
    // Each test's own component, so the Forms collection starts empty.
    platform::vb::AppObject appObject{"/tmp/forms_test_module.so"};
    Module module{appObject};
    Log log;
};

}  // namespace formstest
