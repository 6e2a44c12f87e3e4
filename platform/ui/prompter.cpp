#include "platform/ui/prompter.h"

#include <cstdio>
#include <iostream>

namespace platform::ui {

MessageBoxRequest MessageBoxRequest::fromStyle(std::string text, std::string caption, unsigned style) {
    MessageBoxRequest r;
    r.text = std::move(text);
    r.caption = std::move(caption);
    unsigned b = style & 0x0F;
    r.buttons = b <= 5 ? static_cast<Buttons>(b) : Buttons::OK;
    switch (style & 0xF0) {
    case MB_ICONSTOP: r.icon = Icon::Stop; break;
    case MB_ICONQUESTION: r.icon = Icon::Question; break;
    case MB_ICONEXCLAMATION: r.icon = Icon::Exclamation; break;
    case MB_ICONINFORMATION: r.icon = Icon::Information; break;
    default: r.icon = Icon::None; break;
    }
    r.defaultButton = static_cast<int>((style & 0xF00) >> 8);
    r.modality = (style & MB_SYSTEMMODAL) ? Modality::System : Modality::Application;
    return r;
}

unsigned MessageBoxRequest::style() const {
    return static_cast<unsigned>(buttons) | static_cast<unsigned>(icon) |
           (static_cast<unsigned>(defaultButton) << 8) | static_cast<unsigned>(modality);
}

std::vector<int> MessageBoxRequest::answers() const {
    switch (buttons) {
    case Buttons::OK: return {IDOK};
    case Buttons::OKCancel: return {IDOK, IDCANCEL};
    case Buttons::AbortRetryIgnore: return {IDABORT, IDRETRY, IDIGNORE};
    case Buttons::YesNoCancel: return {IDYES, IDNO, IDCANCEL};
    case Buttons::YesNo: return {IDYES, IDNO};
    case Buttons::RetryCancel: return {IDRETRY, IDCANCEL};
    }
    return {IDOK};
}

int MessageBoxRequest::defaultAnswer() const {
    auto a = answers();
    if (defaultButton < 0 || defaultButton >= static_cast<int>(a.size())) return a.front();
    return a[static_cast<std::size_t>(defaultButton)];
}

namespace {
std::unique_ptr<Prompter>& installed() {
    static std::unique_ptr<Prompter> p;
    return p;
}
BatchPrompter& builtIn() {
    static BatchPrompter p;
    return p;
}
}  // namespace

Prompter& prompter() {
    auto& p = installed();
    return p ? *p : static_cast<Prompter&>(builtIn());
}

std::unique_ptr<Prompter> installPrompter(std::unique_ptr<Prompter> p) {
    auto previous = std::move(installed());
    installed() = std::move(p);
    return previous;
}

int messageBox(const std::string& text, const std::string& caption, unsigned style) {
    return prompter().messageBox(MessageBoxRequest::fromStyle(text, caption, style));
}

void beep() { prompter().beep(); }

int BatchPrompter::messageBox(const MessageBoxRequest& r) {
    int answer = r.defaultAnswer();
    std::cerr << "[" << r.caption << "] " << r.text << " -> " << answer << std::endl;
    return answer;
}

void BatchPrompter::beep() { std::cerr << '\a' << std::flush; }

ScriptedPrompter& ScriptedPrompter::expect(int answer, std::string textContains) {
    script_.push_back({answer, std::move(textContains)});
    return *this;
}

int ScriptedPrompter::messageBox(const MessageBoxRequest& r) {
    boxes_.push_back(r);
    if (script_.empty())
        throw UnexpectedPrompt("unexpected message box [" + r.caption + "]: " + r.text);
    Step step = script_.front();
    script_.pop_front();
    if (!step.textContains.empty() && r.text.find(step.textContains) == std::string::npos)
        throw UnexpectedPrompt("message box [" + r.caption + "]: " + r.text + "\ndoes not contain: " +
                               step.textContains);
    return step.answer;
}

ScopedScriptedPrompter::ScopedScriptedPrompter() {
    auto p = std::make_unique<ScriptedPrompter>();
    prompter_ = p.get();
    previous_ = installPrompter(std::move(p));
}

ScopedScriptedPrompter::~ScopedScriptedPrompter() { installPrompter(std::move(previous_)); }

}  // namespace platform::ui
