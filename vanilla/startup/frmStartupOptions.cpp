/*
 * Asks which document to start with and leaves the answer in the form and its controls. The
 * caller's offer comes in through the Tag of the reopen option and the visibility of the two
 * restore options, and Form_Activate records it. Browse can replace the offered document, while OK
 * with "create new" asks for a name and writes it to the INI file. The outcome is read from the
 * option values and their Tags, from the Tag of the OK button (the read-only choice) and from the
 * form's own Tag: empty, "BROWSE", "EXIT" or the new document's name. OK and Exit hide the form
 * instead of unloading it, so these values outlast the dialog.
 */
#include "vanilla/startup/frmStartupOptions.h"

#include "phrasebook/TRANSLATOR.h"
#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

namespace {

constexpr std::int16_t kWarning = 48;
constexpr std::int16_t kYesNoQuestion = 4 + 32;
constexpr std::int16_t kNo = 7;
// The file dialog's flags: the overwrite prompt; with the file that must exist.
constexpr std::int32_t kOverwritePrompt = 2;
constexpr std::int32_t kFileMustExist = 4096;
// Used in three ways: whole as the dialog's starting file name, from its third character as the
// default extension "qdf", and by its last four characters as the ending ".qdf". A pattern of
// another shape would affect all three.
constexpr const char* kDocumentPattern = "*.qdf";
constexpr const char* kDocSink = "DocSink";

// The flags are read after the dialog has closed, when they hold the user's choice. The text is
// stored in the Tag of the OK button, since a Tag holds text.
std::string ReadOnlyText(const forms::CommonDialog& dialog) {
    return (dialog.Flags() & forms::CommonDialog::cdlOFNReadOnly) ? "True" : "False";
}

}  // namespace

frmStartupOptions::frmStartupOptions(forms::Module& module) : Form("frmStartupOptions", module) {}

// touch() comes before the pointer is followed here and in the accessors below, because the
// pointers in c_ are null until createControls has run.
forms::Label& frmStartupOptions::Label1() {
    touch();
    return *c_.Label1;
}
forms::OptionButton& frmStartupOptions::optReopenDocument() {
    touch();
    return *c_.optReopenDocument;
}
forms::OptionButton& frmStartupOptions::optRestorePrevious() {
    touch();
    return *c_.optRestorePrevious;
}
forms::OptionButton& frmStartupOptions::optRestoreAutosave() {
    touch();
    return *c_.optRestoreAutosave;
}
forms::OptionButton& frmStartupOptions::optCreateNewDocument() {
    touch();
    return *c_.optCreateNewDocument;
}
forms::CommandButton& frmStartupOptions::cmdBrowse() {
    touch();
    return *c_.cmdBrowse;
}
forms::CommandButton& frmStartupOptions::cmdOK() {
    touch();
    return *c_.cmdOK;
}
forms::CommandButton& frmStartupOptions::cmdExit() {
    touch();
    return *c_.cmdExit;
}
forms::CommonDialog& frmStartupOptions::com() {
    touch();
    return *c_.com;
}

void frmStartupOptions::createControls() {
    setCaption("Startup Options");
    Move(forms::kOmitted, forms::kOmitted, 4935, 3000);
    c_.Label1 = &add<forms::Label>("Label1");
    c_.Label1->setCaption("Please select one of the following:");
    c_.Label1->Move(120, 120, 4575, 255);
    // Each row holds the address of a pointer in c_, so the loop both creates the option and
    // stores it. The two restore options start hidden and appear when the caller offers such a
    // state.
    const struct {
        forms::OptionButton** made;
        const char* name;
        const char* caption;
        double top;
        bool visible;
    } options[] = {
        {&c_.optReopenDocument, "optReopenDocument", "Reopen the last document used", 480, true},
        {&c_.optRestorePrevious, "optRestorePrevious", "Restore the previous session", 840, false},
        {&c_.optRestoreAutosave, "optRestoreAutosave", "Restore the autosave state", 1200, false},
        {&c_.optCreateNewDocument, "optCreateNewDocument", "Create a new document", 1560, true},
    };
    for (const auto& o : options) {
        *o.made = &add<forms::OptionButton>(o.name);
        (*o.made)->setCaption(o.caption);
        (*o.made)->Move(360, o.top, 4335, 315);
        (*o.made)->setVisible(o.visible);
    }
    c_.cmdBrowse = &add<forms::CommandButton>("cmdBrowse");
    c_.cmdBrowse->setCaption(" &Browse...");
    c_.cmdBrowse->Move(120, 2040, 1455, 375);
    c_.cmdBrowse->Click = [this] { cmdBrowse_Click(); };
    c_.cmdOK = &add<forms::CommandButton>("cmdOK");
    c_.cmdOK->setCaption("OK");
    c_.cmdOK->setDefault(true);
    c_.cmdOK->Move(1740, 2040, 1455, 375);
    c_.cmdOK->Click = [this] { cmdOK_Click(); };
    c_.cmdExit = &add<forms::CommandButton>("cmdExit");
    c_.cmdExit->setCaption("E&xit");
    // Escape therefore acts as Exit and Enter as OK, so leaving by Escape also puts "EXIT" in the
    // form's Tag.
    c_.cmdExit->setCancel(true);
    c_.cmdExit->Move(3360, 2040, 1455, 375);
    c_.cmdExit->Click = [this] { cmdExit_Click(); };
    c_.com = &add<forms::CommonDialog>("com");
}

void frmStartupOptions::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    forms::ScreenObject& screen = forms::Screen();
    Move((screen.Width() - Width()) / 2, (screen.Height() - Height()) / 2);
    // An answer left by an earlier showing, such as "EXIT", must not be taken for the new one.
    setTag("");
    // A new loading is a new question: its first activation takes the offer afresh.
    FirstPath.clear();
    PreviousOffered = AutosaveOffered = false;
}

void frmStartupOptions::Form_Activate() {
    // What the caller offered is taken once, before any Browse changes the options.
    if (!FirstPath.empty()) return;
    // A non-empty FirstPath doubles as the sign that the offer has been taken. Later activations,
    // for instance after a file dialog closes, then cannot replace it with a browsed path.
    FirstPath = c_.optReopenDocument->Tag();
    PreviousOffered = c_.optRestorePrevious->Visible();
    AutosaveOffered = c_.optRestoreAutosave->Visible();
}

void frmStartupOptions::ShowOfferedStates(const std::string& path) {
    const bool first = vb::LCase(path) == vb::LCase(FirstPath);
    c_.optRestorePrevious->setVisible(PreviousOffered && first);
    c_.optRestoreAutosave->setVisible(AutosaveOffered && first);
}

// Serves both Browse and the naming of a new document; the flags and the title make the
// difference. Returns false when the user cancels, lets any other dialog error reach the caller,
// and leaves the chosen name in the dialog for the caller to read.
bool frmStartupOptions::AskForDocument(std::string_view title, std::int32_t flags) {
    forms::CommonDialog& dialog = *c_.com;
    // Set anew each time, so that a name picked earlier does not come back as the starting entry.
    dialog.setFileName(kDocumentPattern);
    // The dialog puts its own "." before the default extension.
    dialog.setDefaultExt(kDocumentPattern + 2);
    // Makes Cancel raise an error, which is the only way the catch below can tell it from a
    // confirmed choice.
    dialog.setCancelError(true);
    dialog.setFlags(flags);
    dialog.setDialogTitle(STDFMT_MODULE::StdFmtMsg(title));
    dialog.setInitDir(INIFILE_MODULE::GetINIFileString("General", "DefaultFilePath", ""));
    try {
        dialog.ShowOpen();
    } catch (const vb::VbError& e) {
        if (e.number() != vb::err::CdlCancel) throw;
        // Cancel is an ordinary answer, so the shared error state is reset and later code does not
        // see a failure.
        vb::Err().Clear();
        return false;
    }
    return true;
}

void frmStartupOptions::cmdBrowse_Click() {
    namespace m = TREVAST_MODULE;
    // Asked before any file dialog opens, and only while there is an offered state to lose.
    // Answering No leaves the options and all Tags untouched.
    if (PreviousOffered || (AutosaveOffered && !FirstPath.empty())) {
        const std::string question = STDFMT_MODULE::StdFmtMsg(
            "Opening a document other than '^1' will invalidate the current auto-save state and/or the previous "
            "session. Are you sure you wish to continue?",
            {Variant::from_utf8(FILEPATH_MODULE::ExtractFileName(FirstPath))});
        if (m::MsgBoxFn(question, kYesNoQuestion) == kNo) return;
    }
    std::string path;
    // A result of 0 means that an extension took over the browsing. The standard dialog is then
    // not shown, even if the extension delivers no path; the empty path ends the method further
    // down.
    if (ShellExtensionManager().Fire(kDocSink, "PM_BrowseDialog") == 0) {
        // The extension did the browsing: its result is the path and the read-only choice.
        if (ShellExtensionManager().Fire(kDocSink, "PM_GetBrowseData") == 0) {
            const Variant result = ShellExtensionManager().GetResult(kDocSink);
            // The result is used only if it holds a non-null object. It is read as a collection
            // counted from 1: item 1 is the path and item 2 the read-only text. With just one item
            // the Tag of the OK button keeps its earlier value.
            if (result.vt == com::VT_DISPATCH && result.pdispVal) {
                const com::Late chosen(result);
                if (vb::CLng(chosen.get("Count")) >= 1) {
                    path = vb::CStr(chosen.call("Item", {Variant(std::int32_t{1})}));
                    if (vb::CLng(chosen.get("Count")) >= 2)
                        c_.cmdOK->setTag(vb::CStr(chosen.call("Item", {Variant(std::int32_t{2})})));
                }
            }
        }
    } else {
        if (!AskForDocument("Select Startup Document", kFileMustExist | kOverwritePrompt)) return;
        c_.cmdOK->setTag(ReadOnlyText(*c_.com));
        // Kept as chosen: names are compared in lower case, but the file system tells case.
        path = c_.com->FileName();
    }
    if (path.empty()) return;
    std::int32_t version = -1;
    // A path from an extension is checked the same way as one from the dialog. A rejected file
    // leaves the options and the form's Tag as they were.
    if (!m::IsDocumentFile(path, version)) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("'^1' does not appear to be a valid OrbelGIS document.",
                                              {Variant::from_utf8(path)}),
                     kWarning);
        return;
    }
    // Picking the document already on offer changes nothing, and the form's Tag does not become
    // "BROWSE".
    if (vb::LCase(path) == vb::LCase(c_.optReopenDocument->Tag())) return;
    c_.optReopenDocument->setVisible(true);
    // The lower-case name is for display; the Tag set below keeps the path exactly as chosen, and
    // that is the one to open.
    c_.optReopenDocument->setCaption(STDFMT_MODULE::StdFmtMsg("Reopen ") +
                                     vb::LCase(FILEPATH_MODULE::ExtractFileName(path)));
    c_.optReopenDocument->setValue(true);
    c_.optReopenDocument->setTag(path);
    ShowOfferedStates(path);
    setTag("BROWSE");
}

// Gives a name exactly one extension, judged by its dots. With "*.qdf", "plan" becomes "plan.qdf",
// "plan.txt" stays as it is, and "plan.v2.qdf" is cut at its first dot to "plan.qdf".
std::string frmStartupOptions::CompleteDocumentName(std::string_view name, std::string_view defaultExt) {
    // Takes the last four characters, dot included, so "*.qdf" yields ".qdf". A text of four
    // characters or fewer is used whole and has to bring its own dot.
    const std::string_view ending = defaultExt.size() > 4 ? defaultExt.substr(defaultExt.size() - 4) : defaultExt;
    // Only the name's own dots count, not those of its folders.
    const std::size_t separator = name.find_last_of("/\\");
    // The search starts after the last separator of either kind, so "C:/maps.old/plan" counts as
    // having no dot and becomes "C:/maps.old/plan.qdf".
    const std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
    const std::size_t first = name.find('.', start);
    if (first == std::string_view::npos) return std::string(name) + std::string(ending);
    if (name.find('.', first + 1) == std::string_view::npos) return std::string(name);
    return std::string(name.substr(0, first)) + std::string(ending);
}

void frmStartupOptions::ChooseNewDocumentName() {
    // On Cancel neither the INI entries nor any Tag is written.
    if (!AskForDocument("Select Document Directory and Name", kOverwritePrompt)) return;
    c_.cmdOK->setTag(ReadOnlyText(*c_.com));
    const std::string path = c_.com->FileName();
    if (path.empty()) return;
    if (vb::LCase(path) == vb::LCase(c_.optCreateNewDocument->Tag())) return;
    c_.optCreateNewDocument->setVisible(true);
    c_.optCreateNewDocument->setCaption(STDFMT_MODULE::StdFmtMsg("Open ") +
                                        vb::LCase(FILEPATH_MODULE::ExtractFileName(path)));
    c_.optCreateNewDocument->setValue(true);
    c_.optCreateNewDocument->setTag(path);
    ShowOfferedStates(path);
    // The option's Tag keeps the path as picked, while the INI entries and the form's Tag get the
    // completed name: picking "new.v1.qdf" stores "new.qdf" in those places.
    const std::string name = CompleteDocumentName(path, kDocumentPattern);
    INIFILE_MODULE::SetINIFileString("General", "DocumentName", name);
    INIFILE_MODULE::SetINIFileString("MRU", "File0", name);
    // This entry takes the folder of the new document, not its full name.
    INIFILE_MODULE::SetINIFileString("Paths", "State", FILEPATH_MODULE::ParentDirectory(name));
    setTag(name);
}

void frmStartupOptions::cmdOK_Click() {
    // The name is asked for while the form is still showing. Hide follows whatever came of it, so
    // after a cancelled name dialog the form closes with its Tag unchanged.
    if (c_.optCreateNewDocument->Value()) ChooseNewDocumentName();
    Hide();
}

void frmStartupOptions::cmdExit_Click() {
    // Replaces whatever Browse may have left in the Tag, so Exit wins over an earlier choice.
    setTag("EXIT");
    Hide();
}
