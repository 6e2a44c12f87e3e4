// Takes every report box while it lives, answering OK and keeping each text whole, then puts
// the test's prompter back: for tests of code that reports as it goes (a reader's errors, a
// writer that fails midway).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/prompter.h"

namespace platform::testing {

class RecordedReports {
public:
    RecordedReports() {
        auto recorder = std::make_unique<Recorder>();
        m_pRecorder = recorder.get();
        m_pPrevious = platform::ui::installPrompter(std::move(recorder));
    }
    ~RecordedReports() { platform::ui::installPrompter(std::move(m_pPrevious)); }
    RecordedReports(const RecordedReports&) = delete;
    RecordedReports& operator=(const RecordedReports&) = delete;
    const std::vector<std::string>& Texts() const { return m_pRecorder->texts; }

private:
    struct Recorder : platform::ui::Prompter {
        int messageBox(const platform::ui::MessageBoxRequest& r) override {
            texts.push_back(r.text);
            return platform::ui::IDOK;
        }
        void beep() override {}
        std::vector<std::string> texts;
    };
    Recorder* m_pRecorder;
    std::unique_ptr<platform::ui::Prompter> m_pPrevious;
};

}  // namespace platform::testing
