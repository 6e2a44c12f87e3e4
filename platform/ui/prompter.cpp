/*
 * Routes message boxes, beeps and the file, input, colour, printer and font dialogs to one
 * replaceable Prompter. prompter() returns the installed one or, when there is none, a built-in
 * BatchPrompter that writes each request to stderr and takes the default button or cancels.
 * ScriptedPrompter answers from one queue per kind of dialog, first in first out; it records each
 * request and throws UnexpectedPrompt when the queue is empty, so expectations have to be added
 * before the dialog is opened. ScopedScriptedPrompter installs such a prompter for its own
 * lifetime.
 */
#include "platform/ui/prompter.h"

#include <cstdio>
#include <iostream>

namespace platform::ui {

// Splits a Win32 style into its fields, one hex digit each for buttons, icon and default button,
// plus the modality bit. For example 0x124 gives YesNo, Question and defaultButton 1, whose answer
// is IDNO.
MessageBoxRequest MessageBoxRequest::fromStyle(std::string text, std::string caption, unsigned style) {
    MessageBoxRequest r;
    r.text = std::move(text);
    r.caption = std::move(caption);
    unsigned b = style & 0x0F;
    // The cast relies on Buttons being numbered like the Win32 button values 0 to 5. The values 6
    // to 15 fall back to OK instead of becoming an enumerator that does not exist.
    r.buttons = b <= 5 ? static_cast<Buttons>(b) : Buttons::OK;
    switch (style & 0xF0) {
    case MB_ICONSTOP: r.icon = Icon::Stop; break;
    case MB_ICONQUESTION: r.icon = Icon::Question; break;
    case MB_ICONEXCLAMATION: r.icon = Icon::Exclamation; break;
    case MB_ICONINFORMATION: r.icon = Icon::Information; break;
    default: r.icon = Icon::None; break;
    }
    // Counts from zero and can be as high as 15, more than there are buttons; defaultAnswer()
    // deals with that.
    r.defaultButton = static_cast<int>((style & 0xF00) >> 8);
    r.modality = (style & MB_SYSTEMMODAL) ? Modality::System : Modality::Application;
    return r;
}

// Reverses fromStyle() by combining the enumerator values as bits, so those values must stay equal
// to the style flags. Bits that fromStyle() did not keep are not restored.
unsigned MessageBoxRequest::style() const {
    return static_cast<unsigned>(buttons) | static_cast<unsigned>(icon) |
           (static_cast<unsigned>(defaultButton) << 8) | static_cast<unsigned>(modality);
}

// The order matters: defaultButton is an index into this list.
std::vector<int> MessageBoxRequest::answers() const {
    switch (buttons) {
    case Buttons::OK: return {IDOK};
    case Buttons::OKCancel: return {IDOK, IDCANCEL};
    case Buttons::AbortRetryIgnore: return {IDABORT, IDRETRY, IDIGNORE};
    case Buttons::YesNoCancel: return {IDYES, IDNO, IDCANCEL};
    case Buttons::YesNo: return {IDYES, IDNO};
    case Buttons::RetryCancel: return {IDRETRY, IDCANCEL};
    }
    // Reached only when buttons holds a value outside the enumerators.
    return {IDOK};
}

// A default button that the box does not have falls back to the first one: OKCancel with
// defaultButton 1 gives IDCANCEL, with 2 it gives IDOK.
int MessageBoxRequest::defaultAnswer() const {
    auto a = answers();
    if (defaultButton < 0 || defaultButton >= static_cast<int>(a.size())) return a.front();
    return a[static_cast<std::size_t>(defaultButton)];
}

namespace {
// Being a local static, the slot is created on first use and so is ready even during static
// initialisation elsewhere. Null means that the built-in prompter serves.
std::unique_ptr<Prompter>& installed() {
    static std::unique_ptr<Prompter> p;
    return p;
}
// Kept apart from the slot above, so no unique_ptr ever owns it and installPrompter() never hands
// it out.
BatchPrompter& builtIn() {
    static BatchPrompter p;
    return p;
}
}  // namespace

// The reference is good only while that prompter exists, so fetch it anew for each request instead
// of storing it.
Prompter& prompter() {
    auto& p = installed();
    return p ? *p : static_cast<Prompter&>(builtIn());
}

// The caller receives the displaced prompter, or null if the built-in one was serving, and can
// pass it back to restore it. Ignoring the result destroys the old prompter; installing null
// returns to the built-in one.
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

// An empty textContains accepts any text. Returning *this lets expectations be chained in the
// order the boxes will appear.
ScriptedPrompter& ScriptedPrompter::expect(int answer, std::string textContains) {
    script_.push_back({answer, std::move(textContains)});
    return *this;
}

int ScriptedPrompter::messageBox(const MessageBoxRequest& r) {
    // Recorded before any check, so a box that ends in an exception is also in the list.
    boxes_.push_back(r);
    if (script_.empty())
        throw UnexpectedPrompt("unexpected message box [" + r.caption + "]: " + r.text);
    Step step = script_.front();
    // The step is used up even if the text check below throws.
    script_.pop_front();
    if (!step.textContains.empty() && r.text.find(step.textContains) == std::string::npos)
        throw UnexpectedPrompt("message box [" + r.caption + "]: " + r.text + "\ndoes not contain: " +
                               step.textContains);
    return step.answer;
}

// Splits the text at each bar and joins the parts two by two: "Text|*.txt|All|*.*" gives (Text,
// *.txt) and (All, *.*). Empty parts between bars count, but a bar at the very end adds none, and
// an empty text gives no pairs.
std::vector<std::pair<std::string, std::string>> barPairs(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type from = 0;
    while (from < text.size()) {
        const auto bar = text.find('|', from);
        if (bar == std::string::npos) {
            parts.push_back(text.substr(from));
            break;
        }
        parts.push_back(text.substr(from, bar - from));
        from = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
    // A first part without its second still makes a pair.
    if (parts.size() % 2) pairs.emplace_back(parts.back(), std::string());
    return pairs;
}

// A description without a pattern still offers a (patternless) choice.
std::vector<std::pair<std::string, std::string>> FileDialogRequest::filterPairs() const { return barPairs(filter); }

// Builds the answer of a user who picks a file and leaves the rest alone: filter, combo choice and
// check boxes keep the request's values, with the checks in the request's order.
FileDialogAnswer FileDialogAnswer::choose(const FileDialogRequest& request, std::string file) {
    FileDialogAnswer a;
    a.cancelled = false;
    a.file = std::move(file);
    a.filterIndex = request.filterIndex;
    a.comboChoice = request.comboChoice;
    for (const auto& c : request.checks) a.checks.push_back(c.checked);
    return a;
}

// Unlike choose(), this leaves cancelled at its initial value and carries back only the filter
// index.
FileDialogAnswer Prompter::fileDialog(const FileDialogRequest& request) {
    FileDialogAnswer a;
    a.filterIndex = request.filterIndex;
    return a;
}

FileDialogAnswer BatchPrompter::fileDialog(const FileDialogRequest& r) {
    std::cerr << "[" << r.title << "] file dialog in \"" << r.initialFolder << "\" -> cancelled" << std::endl;
    // The qualified name calls the base version directly; an unqualified call would come back here
    // without end.
    return Prompter::fileDialog(r);
}

ScriptedPrompter& ScriptedPrompter::expectFileDialog(FileDialogAnswer answer) {
    // A fixed answer is wrapped as a script, so both overloads share one queue and keep their
    // common order.
    return expectFileDialog([answer = std::move(answer)](const FileDialogRequest&) { return answer; });
}

ScriptedPrompter& ScriptedPrompter::expectFileDialog(FileDialogScript script) {
    fileScript_.push_back(std::move(script));
    return *this;
}

FileDialogAnswer ScriptedPrompter::fileDialog(const FileDialogRequest& r) {
    fileDialogs_.push_back(r);
    if (fileScript_.empty()) throw UnexpectedPrompt("unexpected file dialog [" + r.title + "]");
    // Taken off the queue first: the script may open another dialog.
    FileDialogScript script = std::move(fileScript_.front());
    fileScript_.pop_front();
    return script(r);
}

// No value means cancelled, which differs from an empty string that was confirmed.
std::optional<std::string> Prompter::inputBox(const InputBoxRequest&) { return std::nullopt; }

std::optional<std::string> BatchPrompter::inputBox(const InputBoxRequest& r) {
    std::cerr << "[" << r.title << "] " << r.prompt << " -> cancelled" << std::endl;
    return std::nullopt;
}

// Passing std::nullopt scripts a cancelled box.
ScriptedPrompter& ScriptedPrompter::expectInputBox(std::optional<std::string> answer) {
    return expectInputBox([answer = std::move(answer)](const InputBoxRequest&) { return answer; });
}

ScriptedPrompter& ScriptedPrompter::expectInputBox(InputBoxScript script) {
    inputScript_.push_back(std::move(script));
    return *this;
}

std::optional<std::string> ScriptedPrompter::inputBox(const InputBoxRequest& r) {
    inputBoxes_.push_back(r);
    if (inputScript_.empty()) throw UnexpectedPrompt("unexpected input box [" + r.title + "]: " + r.prompt);
    // Moved out and removed before it runs, so an input box opened by the script gets the next
    // entry.
    InputBoxScript script = std::move(inputScript_.front());
    inputScript_.pop_front();
    return script(r);
}

// A prompter that does not override this kind of dialog cancels it.
ColorDialogAnswer Prompter::colorDialog(const ColorDialogRequest&) { return ColorDialogAnswer::cancel(); }

PrinterDialogAnswer Prompter::printerDialog(const PrinterDialogRequest&) { return PrinterDialogAnswer::cancel(); }

ColorDialogAnswer BatchPrompter::colorDialog(const ColorDialogRequest& r) {
    std::cerr << "[" << r.title << "] colour dialog -> cancelled" << std::endl;
    return ColorDialogAnswer::cancel();
}

PrinterDialogAnswer BatchPrompter::printerDialog(const PrinterDialogRequest& r) {
    std::cerr << "[" << r.title << "] printer set-up of \"" << r.current << "\" -> cancelled" << std::endl;
    return PrinterDialogAnswer::cancel();
}

ScriptedPrompter& ScriptedPrompter::expectColorDialog(ColorDialogAnswer answer) {
    return expectColorDialog([answer](const ColorDialogRequest&) { return answer; });
}

ScriptedPrompter& ScriptedPrompter::expectColorDialog(ColorDialogScript script) {
    colorScript_.push_back(std::move(script));
    return *this;
}

ColorDialogAnswer ScriptedPrompter::colorDialog(const ColorDialogRequest& r) {
    // Comes before the queue check, so a dialog nobody expected is recorded too.
    colorDialogs_.push_back(r);
    if (colorScript_.empty()) throw UnexpectedPrompt("unexpected colour dialog [" + r.title + "]");
    ColorDialogScript script = std::move(colorScript_.front());
    colorScript_.pop_front();
    return script(r);
}

ScriptedPrompter& ScriptedPrompter::expectPrinterDialog(PrinterDialogAnswer answer) {
    return expectPrinterDialog([answer = std::move(answer)](const PrinterDialogRequest&) { return answer; });
}

ScriptedPrompter& ScriptedPrompter::expectPrinterDialog(PrinterDialogScript script) {
    printerScript_.push_back(std::move(script));
    return *this;
}

PrinterDialogAnswer ScriptedPrompter::printerDialog(const PrinterDialogRequest& r) {
    printerDialogs_.push_back(r);
    if (printerScript_.empty()) throw UnexpectedPrompt("unexpected printer dialog [" + r.title + "]");
    // The local copy keeps the script alive while it runs, although its queue entry is already
    // gone.
    PrinterDialogScript script = std::move(printerScript_.front());
    printerScript_.pop_front();
    return script(r);
}

FontDialogAnswer Prompter::fontDialog(const FontDialogRequest&) { return FontDialogAnswer::cancel(); }

// Cancels without waiting for anyone; the log line names the font the request came with.
FontDialogAnswer BatchPrompter::fontDialog(const FontDialogRequest& r) {
    std::cerr << "[" << r.title << "] font dialog of \"" << r.name << "\" -> cancelled" << std::endl;
    return FontDialogAnswer::cancel();
}

ScriptedPrompter& ScriptedPrompter::expectFontDialog(FontDialogAnswer answer) {
    return expectFontDialog([answer = std::move(answer)](const FontDialogRequest&) { return answer; });
}

ScriptedPrompter& ScriptedPrompter::expectFontDialog(FontDialogScript script) {
    fontScript_.push_back(std::move(script));
    return *this;
}

// Follows the same steps as the other dialogs: record, throw if nothing is queued, dequeue, then
// run.
FontDialogAnswer ScriptedPrompter::fontDialog(const FontDialogRequest& r) {
    fontDialogs_.push_back(r);
    if (fontScript_.empty()) throw UnexpectedPrompt("unexpected font dialog [" + r.title + "]");
    FontDialogScript script = std::move(fontScript_.front());
    fontScript_.pop_front();
    return script(r);
}

ScopedScriptedPrompter::ScopedScriptedPrompter() {
    auto p = std::make_unique<ScriptedPrompter>();
    // The raw pointer is taken before ownership moves to the slot, and is valid only while this
    // prompter stays installed.
    prompter_ = p.get();
    previous_ = installPrompter(std::move(p));
}

// Putting the previous prompter back returns the scripted one, which is destroyed as the result is
// dropped. Nested scopes must therefore end in reverse order.
ScopedScriptedPrompter::~ScopedScriptedPrompter() { installPrompter(std::move(previous_)); }

}  // namespace platform::ui
