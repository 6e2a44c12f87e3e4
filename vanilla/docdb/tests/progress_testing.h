// The progress dialog's values as long operations give them: every check for Cancel comes
// right after the bar was given its value, so a key-state source that reads the dialog there
// sees each value once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "panelkit/OBPROGRESSBAR.h"
#include "platform/forms/app.h"
#include "platform/win/keystate.h"
#include "platform/window/host.h"
#include "vanilla/startup/frmPleaseWait.h"

namespace progress_testing {

struct ProgressStep {
    std::string message;
    int value;
};

class ProgressRecorder : public platform::win::KeyStateSource {
public:
    explicit ProgressRecorder(std::vector<ProgressStep>& steps) : steps_(steps) {}
    bool keyDown(int) override { return false; }
    bool asyncKeyDown(int) override {
        frmPleaseWait& dialog = platform::forms::ThisModule().instance<frmPleaseWait>();
        steps_.push_back({dialog.lblMessage().Caption(), dialog.panProgress().Value()});
        return false;
    }

private:
    std::vector<ProgressStep>& steps_;
};

// Records into `steps` until the returned source is put back. The first form loaded in a
// process puts the event loop's key state in; that goes in first, so that a dialog's loading
// cannot take the recorder's place.
inline std::unique_ptr<platform::win::KeyStateSource> RecordProgress(std::vector<ProgressStep>& steps) {
    platform::win::installQtLoopHost();
    return platform::win::installKeyStateSource(std::make_unique<ProgressRecorder>(steps));
}

// The values given while the dialog's message began with the prefix.
inline std::vector<int> ValuesUnder(const std::vector<ProgressStep>& steps, std::string_view prefix) {
    std::vector<int> values;
    for (const ProgressStep& step : steps)
        if (std::string_view(step.message).substr(0, prefix.size()) == prefix) values.push_back(step.value);
    return values;
}

}  // namespace progress_testing
