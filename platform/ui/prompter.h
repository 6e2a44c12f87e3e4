// The one replaceable prompter: every message box, input box, file, colour and printer
// dialog of the system goes through it.
// The GUI installs the Qt prompter, tests a scripted one, batch runs the batch one
// (which is also what answers when nothing has been installed).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/export.h"

namespace platform::ui {

enum class Buttons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class Icon { None = 0, Stop = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class Modality { Application = 0, System = 4096 };

// Answers carry the codes the callers compare with.
enum Answer : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Style flags as numbers (buttons 0-5, icon 16/32/48/64, default button 0/256/512, 4096 system modal).
enum StyleFlags : unsigned {
    MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3, MB_YESNO = 4, MB_RETRYCANCEL = 5,
    MB_ICONSTOP = 16, MB_ICONQUESTION = 32, MB_ICONEXCLAMATION = 48, MB_ICONINFORMATION = 64,
    MB_DEFBUTTON1 = 0, MB_DEFBUTTON2 = 256, MB_DEFBUTTON3 = 512, MB_SYSTEMMODAL = 4096
};

struct PLATFORM_UI_API MessageBoxRequest {
    std::string text;
    std::string caption;
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    int defaultButton = 0;  // 0-based position among the buttons
    Modality modality = Modality::Application;

    static MessageBoxRequest fromStyle(std::string text, std::string caption, unsigned style);
    unsigned style() const;
    // The answer codes of the buttons, in the order they are shown.
    std::vector<int> answers() const;
    // The answer of the default button (the first button when out of range).
    int defaultAnswer() const;
};

// ---- File dialogs ----
// "a|b|c" as the pairs (a, b) and (c, ""); a final "|" may be left out.
PLATFORM_UI_API std::vector<std::pair<std::string, std::string>> barPairs(const std::string& text);

// An "open file" or "save as" request with the extra controls a caller may add below the
// standard ones. Both kinds share the one request, so scripted answers and recorded requests
// stay one list in order.
struct PLATFORM_UI_API FileDialogRequest {
    struct CheckBox {
        std::string label;
        bool checked = false;
    };
    std::string title;
    std::string filter;    // description and pattern pairs, each followed by "|": "Maps|*.map|"
    int filterIndex = 1;   // from 1, in the pairs
    std::string initialFile;
    std::string initialFolder;
    // The caller's file flags, passed through; the dialog itself keeps to 0x200 (several
    // files), 0x800 (the folder must exist) and 0x1000 (the file must exist).
    std::uint32_t flags = 0;
    std::string comboLabel;   // no combo box when empty and without items
    std::vector<std::string> comboItems;
    int comboChoice = -1;     // -1: nothing selected
    std::vector<CheckBox> checks;
    bool save = false;  // a "save as" dialog rather than an "open" one

    // The filter's (description, pattern) pairs; a missing final "|" is allowed.
    std::vector<std::pair<std::string, std::string>> filterPairs() const;
    bool hasCombo() const { return !comboLabel.empty() || !comboItems.empty(); }
};

struct PLATFORM_UI_API FileDialogAnswer {
    bool cancelled = true;
    std::string file;
    int filterIndex = 1;
    int comboChoice = -1;
    std::vector<bool> checks;  // one per check box of the request

    static FileDialogAnswer cancel() { return {}; }
    // A chosen file with the request's other choices unchanged.
    static FileDialogAnswer choose(const FileDialogRequest& request, std::string file);
};

// ---- Colour dialogs ----
// Colours are 0x00BBGGRR, red in the low byte.
struct PLATFORM_UI_API ColorDialogRequest {
    std::string title;
    std::uint32_t color = 0;    // where the dialog starts when startFromColor is set
    bool startFromColor = false;
    bool customOpen = false;    // the custom-colour part shown at once
};

struct PLATFORM_UI_API ColorDialogAnswer {
    bool cancelled = true;
    std::uint32_t color = 0;

    static ColorDialogAnswer cancel() { return {}; }
    static ColorDialogAnswer choose(std::uint32_t color) { return {false, color & 0x00FFFFFFu}; }
};

// ---- Printer set-up ----
// The printers by name: the list to choose from, in order, and the current one. With pages
// (one for each printer, in the same order) the dialog also sets up the chosen printer's
// page: its papers by DMPAPER number and name, whether it prints landscape, and its current
// paper, orientation (1 portrait, 2 landscape) and copies.
struct PLATFORM_UI_API PrinterPaper {
    short number = 0;
    std::string name;
    friend bool operator==(const PrinterPaper&, const PrinterPaper&) = default;
};

struct PLATFORM_UI_API PrinterPage {
    std::vector<PrinterPaper> papers;
    bool landscape = true;
    short paper = 0;
    short orientation = 1;
    int copies = 1;
    friend bool operator==(const PrinterPage&, const PrinterPage&) = default;
};

struct PLATFORM_UI_API PrinterDialogRequest {
    std::string title;
    std::vector<std::string> printers;
    std::string current;
    std::vector<PrinterPage> pages;  // empty: printers only
};

// The page fields are 0 when the request had no pages.
struct PLATFORM_UI_API PrinterDialogAnswer {
    bool cancelled = true;
    std::string printer;
    short paper = 0;
    short orientation = 0;
    int copies = 0;

    static PrinterDialogAnswer cancel() { return {}; }
    static PrinterDialogAnswer choose(std::string printer) { return {false, std::move(printer)}; }
    static PrinterDialogAnswer choose(std::string printer, short paper, short orientation, int copies) {
        return {false, std::move(printer), paper, orientation, copies};
    }
};

// ---- Font dialogs ----
// A font by face name, size in points (fractions kept), style and effects, with a colour
// (0x00BBGGRR). The dialog lists screen fonts, printer fonts or both; the effects part
// (underline, strike-out, colour) shows only when asked.
struct PLATFORM_UI_API FontDialogRequest {
    std::string title;
    std::string name;
    double size = 0;
    bool bold = false, italic = false, underline = false, strikethru = false;
    std::uint32_t color = 0;
    bool screenFonts = true, printerFonts = false, effects = false;
};

struct PLATFORM_UI_API FontDialogAnswer {
    bool cancelled = true;
    std::string name;
    double size = 0;
    bool bold = false, italic = false, underline = false, strikethru = false;
    std::uint32_t color = 0;

    static FontDialogAnswer cancel() { return {}; }
    // The request's font as it came, chosen.
    static FontDialogAnswer choose(const FontDialogRequest& r) {
        return {false, r.name, r.size, r.bold, r.italic, r.underline, r.strikethru, r.color & 0x00FFFFFFu};
    }
};

// ---- Input boxes ----
// A line of text asked for under a prompt, starting as the default text.
struct PLATFORM_UI_API InputBoxRequest {
    std::string prompt;
    std::string title;
    std::string defaultText;
};

class PLATFORM_UI_API Prompter {
public:
    virtual ~Prompter() = default;
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    virtual void beep() = 0;
    // Prompters without dialogs answer "cancelled".
    virtual FileDialogAnswer fileDialog(const FileDialogRequest& request);
    // The text given (possibly empty), nothing for Cancel.
    virtual std::optional<std::string> inputBox(const InputBoxRequest& request);
    virtual ColorDialogAnswer colorDialog(const ColorDialogRequest& request);
    virtual PrinterDialogAnswer printerDialog(const PrinterDialogRequest& request);
    virtual FontDialogAnswer fontDialog(const FontDialogRequest& request);
};

// The installed prompter; the batch prompter until another is installed.
PLATFORM_UI_API Prompter& prompter();
// Installs a prompter and returns the one it replaces (null for the built-in batch one).
PLATFORM_UI_API std::unique_ptr<Prompter> installPrompter(std::unique_ptr<Prompter> p);

// Shortcuts through the installed prompter.
PLATFORM_UI_API int messageBox(const std::string& text, const std::string& caption, unsigned style = MB_OK);
PLATFORM_UI_API void beep();

// Writes each box to standard error and answers its default button.
class PLATFORM_UI_API BatchPrompter : public Prompter {
public:
    int messageBox(const MessageBoxRequest& request) override;
    void beep() override;
    // Writes the request to standard error and answers "cancelled".
    FileDialogAnswer fileDialog(const FileDialogRequest& request) override;
    // Writes the request to standard error and answers Cancel.
    std::optional<std::string> inputBox(const InputBoxRequest& request) override;
    // Likewise: written to standard error, cancelled.
    ColorDialogAnswer colorDialog(const ColorDialogRequest& request) override;
    PrinterDialogAnswer printerDialog(const PrinterDialogRequest& request) override;
    FontDialogAnswer fontDialog(const FontDialogRequest& request) override;
};

// For tests: records every box and beep, answers from a queue. A box for which no
// answer was queued (or whose text lacks what the test expected) throws UnexpectedPrompt.
class PLATFORM_UI_API UnexpectedPrompt : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class PLATFORM_UI_API ScriptedPrompter : public Prompter {
public:
    // Queues the answer for the next box; when textContains is given, that box must contain it.
    ScriptedPrompter& expect(int answer, std::string textContains = {});
    int messageBox(const MessageBoxRequest& request) override;
    void beep() override { ++beeps_; }

    const std::vector<MessageBoxRequest>& boxes() const { return boxes_; }
    std::size_t pending() const { return script_.size(); }
    // The answers queued and not used yet, next first.
    struct Step { int answer; std::string textContains; };
    const std::deque<Step>& queued() const { return script_; }
    int beeps() const { return beeps_; }

    // File dialogs answer from their own queue, in order; a dialog with none queued throws
    // UnexpectedPrompt. A function sees the request (and may prompt again itself).
    using FileDialogScript = std::function<FileDialogAnswer(const FileDialogRequest&)>;
    ScriptedPrompter& expectFileDialog(FileDialogAnswer answer);
    ScriptedPrompter& expectFileDialog(FileDialogScript script);
    FileDialogAnswer fileDialog(const FileDialogRequest& request) override;
    const std::vector<FileDialogRequest>& fileDialogs() const { return fileDialogs_; }
    std::size_t pendingFileDialogs() const { return fileScript_.size(); }

    // Input boxes likewise: a fixed text, Cancel (std::nullopt) or a function of the request.
    using InputBoxScript = std::function<std::optional<std::string>(const InputBoxRequest&)>;
    ScriptedPrompter& expectInputBox(std::optional<std::string> answer);
    ScriptedPrompter& expectInputBox(InputBoxScript script);
    std::optional<std::string> inputBox(const InputBoxRequest& request) override;
    const std::vector<InputBoxRequest>& inputBoxes() const { return inputBoxes_; }
    std::size_t pendingInputBoxes() const { return inputScript_.size(); }

    // Colour and printer dialogs likewise, each from its own queue: fixed answers or
    // functions of the request.
    using ColorDialogScript = std::function<ColorDialogAnswer(const ColorDialogRequest&)>;
    ScriptedPrompter& expectColorDialog(ColorDialogAnswer answer);
    ScriptedPrompter& expectColorDialog(ColorDialogScript script);
    ColorDialogAnswer colorDialog(const ColorDialogRequest& request) override;
    const std::vector<ColorDialogRequest>& colorDialogs() const { return colorDialogs_; }
    std::size_t pendingColorDialogs() const { return colorScript_.size(); }

    using PrinterDialogScript = std::function<PrinterDialogAnswer(const PrinterDialogRequest&)>;
    ScriptedPrompter& expectPrinterDialog(PrinterDialogAnswer answer);
    ScriptedPrompter& expectPrinterDialog(PrinterDialogScript script);
    PrinterDialogAnswer printerDialog(const PrinterDialogRequest& request) override;
    const std::vector<PrinterDialogRequest>& printerDialogs() const { return printerDialogs_; }
    std::size_t pendingPrinterDialogs() const { return printerScript_.size(); }

    using FontDialogScript = std::function<FontDialogAnswer(const FontDialogRequest&)>;
    ScriptedPrompter& expectFontDialog(FontDialogAnswer answer);
    ScriptedPrompter& expectFontDialog(FontDialogScript script);
    FontDialogAnswer fontDialog(const FontDialogRequest& request) override;
    const std::vector<FontDialogRequest>& fontDialogs() const { return fontDialogs_; }
    std::size_t pendingFontDialogs() const { return fontScript_.size(); }

private:
    std::deque<FontDialogScript> fontScript_;
    std::vector<FontDialogRequest> fontDialogs_;
    std::deque<ColorDialogScript> colorScript_;
    std::vector<ColorDialogRequest> colorDialogs_;
    std::deque<PrinterDialogScript> printerScript_;
    std::vector<PrinterDialogRequest> printerDialogs_;
    std::deque<InputBoxScript> inputScript_;
    std::vector<InputBoxRequest> inputBoxes_;
    std::deque<FileDialogScript> fileScript_;
    std::vector<FileDialogRequest> fileDialogs_;
    std::deque<Step> script_;
    std::vector<MessageBoxRequest> boxes_;
    int beeps_ = 0;
};

// Installs a scripted prompter for the lifetime of the guard, then puts the old one back.
class PLATFORM_UI_API ScopedScriptedPrompter {
public:
    ScopedScriptedPrompter();
    ~ScopedScriptedPrompter();
    ScopedScriptedPrompter(const ScopedScriptedPrompter&) = delete;
    ScopedScriptedPrompter& operator=(const ScopedScriptedPrompter&) = delete;
    ScriptedPrompter* operator->() { return prompter_; }
    ScriptedPrompter& operator*() { return *prompter_; }

private:
    ScriptedPrompter* prompter_;
    std::unique_ptr<Prompter> previous_;
};

}  // namespace platform::ui
