// The start-up options: what the document opening asks about the last run (reopen the last
// document, restore its previous session or its auto-save state, create a new document,
// open another, or leave). The caller prepares the options, shows the dialog modally and
// reads the answer from its tag when it hides: "EXIT", "BROWSE" (the reopen option's tag is
// then the document chosen), a new document's name, or empty (the selected option decides).
// The tag of cmdOK carries the read-only choice ("True" or "False").
#pragma once

#include <string>
#include <string_view>

#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace platform::forms {
class Module;
}

class frmStartupOptions : public platform::forms::Form {
public:
    explicit frmStartupOptions(platform::forms::Module& module);

    platform::forms::Label& Label1();
    platform::forms::OptionButton& optReopenDocument();
    platform::forms::OptionButton& optRestorePrevious();
    platform::forms::OptionButton& optRestoreAutosave();
    platform::forms::OptionButton& optCreateNewDocument();
    platform::forms::CommandButton& cmdBrowse();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdExit();
    platform::forms::CommonDialog& com();

    // Another document: through the DocSink extension when it does the browsing, else the
    // file dialog; a document that is not the one offered replaces it and sets the tag
    // "BROWSE". The dialog stays up.
    void cmdBrowse_Click();
    // On "Create a new document" the new document's name is asked first; then the dialog
    // hides.
    void cmdOK_Click();
    void cmdExit_Click();

    // A new document's name as chosen, completed with the last four characters of the
    // default extension: a name with no "." gains them, one with more than one is cut before
    // its first "." and gains them, one with exactly one stays as it is.
    static std::string CompleteDocumentName(std::string_view name, std::string_view defaultExt);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Activate() override;

private:
    void ChooseNewDocumentName();
    // The restore options offered at the first showing reappear only for the first document.
    void ShowOfferedStates(const std::string& path);
    // The file dialog as Browse and the new document's name show it; false when cancelled.
    bool AskForDocument(std::string_view title, std::int32_t flags);

    struct Made {
        platform::forms::Label* Label1 = nullptr;
        platform::forms::OptionButton* optReopenDocument = nullptr;
        platform::forms::OptionButton* optRestorePrevious = nullptr;
        platform::forms::OptionButton* optRestoreAutosave = nullptr;
        platform::forms::OptionButton* optCreateNewDocument = nullptr;
        platform::forms::CommandButton* cmdBrowse = nullptr;
        platform::forms::CommandButton* cmdOK = nullptr;
        platform::forms::CommandButton* cmdExit = nullptr;
        platform::forms::CommonDialog* com = nullptr;
    } c_;
    // Kept from the first activation across every Browse: the document the caller offered,
    // and whether it offered the previous session and the auto-save state.
    std::string FirstPath;
    bool PreviousOffered = false;
    bool AutosaveOffered = false;
};
