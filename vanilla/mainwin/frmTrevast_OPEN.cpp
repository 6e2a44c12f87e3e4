// The main window's document opening: the start-up choice, the roads of restoring, reopening
// and creating, the storage conversion, the document databases, and the clean-up of a failed
// opening.
#include <cstdint>
#include <string>

#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/vb/datetime.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/COMPNTS_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/SAVE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmStartupOptions.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
namespace dao = platform::dao;
using com::Variant;

namespace {

// Opening runs as one staged sequence in OpenDocument: it attaches the engine's document, settles
// the file name and a set of mode flags, either from the caller's name or through
// AskStartupChoice, and then runs the restore, reopen or create steps those flags select. The
// steps share the state in TREVAST_MODULE, above all MapDocument, StatePath and DocumentRestoring,
// so their order matters: the storage conversion comes before the engine opens or creates the
// file, and the databases are reopened after it. A step that fails by StepFailed or a VbError ends
// in OpenDocumentCleanUp, which detaches the document again.
constexpr std::int16_t kExclamation = 48;
constexpr std::int16_t kYesNoExclamation = 4 + 48;
constexpr std::int16_t kYesNoQuestion = 4 + 32;
constexpr std::int16_t kSystemModalExclamation = 4096 + 48;
constexpr std::int16_t kYes = 6;
constexpr std::int16_t kNo = 7;
constexpr const char* kUntitled = "untitled.qdf";

// The values are passed in order, so the first answers ^1 and the second ^2 wherever they stand in
// the text. The failure message of OpenDocument uses this: its description is given first but
// printed last.
std::string Msg(std::string_view text, std::initializer_list<std::string> args = {}) {
    std::vector<Variant> values;
    for (const std::string& a : args) values.push_back(Variant::from_utf8(a));
    return STDFMT_MODULE::StdFmtMsg(text, values);
}

// A name that names no folder of its own is the state folder's.
bool HasFolder(const std::string& name) {
    // "C:\maps\a.qdf" passes by its colon and "\maps\a.qdf" by its leading slash. "maps\a.qdf"
    // counts as having no folder, and so does an empty name, so the caller puts the state folder
    // in front of it.
    return name.find(':') != std::string::npos || (!name.empty() && (name.front() == '/' || name.front() == '\\'));
}

// A file of the state folder deleted; none there, or any failure, is passed over.
void KillStateFile(const char* name) {
    // The name is appended as it is, so StatePath must already end in a separator.
    const std::string path = TREVAST_MODULE::StatePath + name;
    vb::resumeNext([&] {
        if (FILEPATH_MODULE::FileExists(path)) vb::Kill(path);
    });
}

// The run time's failure of a step that did not work out: the clean-up follows.
struct StepFailed {};

}  // namespace

// Returns true only when the document is open and the window is set up for it. With a file name,
// the incoming mode is read only for kOpenDeleteFirst and then replaced; without one, the start-up
// choice sets it. On success the caller finds kOpenRestore set for a restored or reopened document
// and cleared for a new one.
bool frmTrevast::OpenDocument(const std::string& fileName, std::int16_t& mode) {
    namespace m = TREVAST_MODULE;
    // Cleared first, so that a true value after a failed opening stems from this attempt: it is
    // set where the user exits or declines.
    initErrorReported = false;
    // A marker of the step reached, shown in the error message; it is not a source line. A failing
    // engine call in the restore step reports 15, one in the reopen step 16.
    std::int16_t line = 2;
    bool readOnlyChosen = false;
    try {
        // A document is already attached. This returns without OpenDocumentCleanUp, which would
        // release that document and close its databases.
        if (m::MapDocument) return false;
        line = 3;
        // The state files' names are made by putting StatePath in front, so an empty one would
        // send them to the current directory. Nothing is attached yet, hence no clean-up.
        if (m::StatePath.empty()) {
            m::MsgBoxSub(Msg("Error - StatePath set to NULL in OpenDocument. Aborting"), kExclamation);
            return false;
        }
        line = 4;
        const com::Late view = View();
        ViewReady = true;
        ENGINECALL::Engine([&] { view.call("StartBusyManager"); });
        vb::ChDir(m::ExeDir.empty() ? m::HomeDir : m::ExeDir);
        const Variant held = ENGINECALL::Engine([&] { return view.get("Document"); });
        const com::Late heldDocument(held);
        // MapDocument outlives the local Variant, so it takes a reference of its own. A view
        // without a document leaves it empty.
        m::MapDocument =
            heldDocument ? com::Ptr<com::IDispatch>::retain_raw(heldDocument.object()) : com::Ptr<com::IDispatch>();
        m::ActiveMapView = view;
        const com::Late document(m::MapDocument);
        // The engine reads its own settings ([Compatibility] among them) from the main INI file.
        ENGINECALL::Engine([&] { document.call("SetIniFileName", {Variant::from_utf8(m::MainIniPath)}); });

        line = 5;
        std::string configured = INIFILE_MODULE::GetINIFileString("General", "DocumentName", "");
        // Tested before the default name is filled in, because only a configured name makes the
        // document fixed. With "plan.qdf" configured and a StatePath of "C:\state\", fixed is true
        // and the path becomes "C:\state\plan.qdf"; with nothing configured, fixed is false and
        // the path is that of the untitled file.
        const bool fixed = !configured.empty();
        FixedDocument = fixed;
        if (configured.empty()) configured = kUntitled;
        if (!HasFolder(configured)) configured = m::StatePath + configured;
        // Kept as a lambda because the property is written again after each clearing of the state
        // directory below.
        const auto writeDocumentMode = [&] { m::SetDocumentProperty("General", "DocumentMode", fixed ? "1" : "0"); };
        // The start-up choice takes its candidate from File0, so a fixed document has to be there
        // before that entry is read.
        if (fixed) INIFILE_MODULE::SetINIFileString("MRU", "File0", configured);
        writeDocumentMode();
        const std::string untitled = m::StatePath + kUntitled;
        m::OpenDocumentReadOnly = false;

        std::string name;
        std::string checkpointOwner;
        if (!fileName.empty()) {
            line = 6;
            // The name as given: the file system tells case, and comparisons ignore it.
            name = fileName;
            // The deletion must come before IsDocumentFile: an untitled file just deleted is then
            // no document, and the mode becomes kOpenCreate instead of kOpenReopen. Any other file
            // is kept here, even with the flag set, and the flag itself is lost in the assignment
            // below.
            if ((mode & kOpenDeleteFirst) && vb::LCase(name) == vb::LCase(untitled))
                ENGINECALL::Engine([&] { document.call("DeleteDocument", {Variant::from_utf8(name)}); });
            std::int32_t version = -1;
            mode = m::IsDocumentFile(name, version) ? kOpenReopen : kOpenCreate;
        } else {
            line = 7;
            name = INIFILE_MODULE::GetINIFileString("MRU", "File0", "");
            if (!AskStartupChoice(name, mode, fixed, configured, readOnlyChosen, checkpointOwner)) {
                OpenDocumentCleanUp();
                return false;
            }
        }

        // Set before the checks, since CheckStorageConversion reads the path from here and not
        // from a parameter.
        m::DocumentFilePath = name;
        line = 9;
        // Reopening the untitled file, or taking a checkpoint that belongs to it, gets a warning.
        // Opening any other document deletes a leftover untitled file. Creating the untitled
        // document, or restoring its working state, does neither.
        if ((vb::LCase(name) == vb::LCase(untitled) && (mode & kOpenReopen)) ||
            (vb::LCase(checkpointOwner) == vb::LCase(untitled) && (mode & kOpenCheckpoint))) {
            m::MsgBoxSub(Msg("Warning! You are restoring from a new document file which^nwas not saved correctly "
                             "before exit. You are ADVISED to^nuse the File|Save-As menu, when start-up is complete, "
                             "to^nsave your work in another file."),
                         kExclamation);
            SCREEN_MODULE::UpdateAllWindows();
        } else if (vb::LCase(name) != vb::LCase(untitled) && FILEPATH_MODULE::FileExists(untitled)) {
            ENGINECALL::Engine([&] { document.call("DeleteDocument", {Variant::from_utf8(untitled)}); });
        }

        line = 10;
        ENGINECALL::Engine([&] { document.call("Busy", {Variant(true)}); });
        // Lowers Busy on every way out of the try block, also when a step throws. The engine's
        // error is swallowed because an exception leaving a destructor would end the program.
        struct NotBusy {
            const com::Late& document;
            ~NotBusy() {
                try {
                    ENGINECALL::Engine([&] { document.call("Busy", {Variant(false)}); });
                } catch (const vb::VbError&) {
                }
            }
        } notBusy{document};

        line = 11;
        // The conversion is tried only when the first check passes. Throwing instead of returning
        // sends the failure through the handler that cleans up.
        if (!PreOpenCheck() || !CheckStorageConversion()) throw StepFailed{};
        line = 12;
        std::string loadedModules = vb::CStr(ENGINECALL::Engine([&] { return document.get("LoadedModules"); }));
        if (!COMPNTS_MODULE::CheckComponentsSetup(loadedModules)) throw StepFailed{};
        line = 14;
        // Reverting turns the checkpoint into a restore, but kOpenCheckpoint stays set: the
        // restore step below uses it to call RestoreState in place of OpenDocument.
        if (mode & kOpenCheckpoint) {
            ENGINECALL::Engine([&] { document.call("RevertDocument"); });
            mode |= kOpenRestore;
        }
        line = 13;
        // The view settings follow the engine's opening: the working state it restores
        // carries the view's own.
        const auto viewSettings = [&] { m::LoadViewSettings(); };
        line = 15;
        // Tells the transaction below that the engine already holds its state, so that
        // RestoreState is not run a second time.
        bool engineRestored = false;
        // The engine restores a state as it opens: its area reports are a restoring's.
        struct Restoring {
            // A failed step leaves by an exception, and the flag must fall then too, or later area
            // reports would still count as a restoring's.
            ~Restoring() { TREVAST_MODULE::DocumentRestoring = false; }
        } restoringFlag;
        if (mode & (kOpenRestore | kOpenReopen)) m::DocumentRestoring = true;
        if (mode & kOpenRestore) {
            // The engine's state first: its area reports then find the state's databases
            // closed and add no rows they hold already. The engine restores a document's
            // working state as it opens the document.
            if (!(mode & kOpenCheckpoint))
                ENGINECALL::Engine([&] { document.call("OpenDocument", {Variant::from_utf8(name)}); });
            else
                ENGINECALL::Engine([&] { document.call("RestoreState"); });
            engineRestored = true;
            viewSettings();
            if (!ReopenDocumentDatabases()) throw StepFailed{};
        }
        line = 16;
        if (mode & kOpenReopen) {
            // A fixed document keeps its state folder beside it; another's is cleared. The
            // databases start from the standard ones; a document that carries its own
            // brings them over these as the engine opens it.
            if (!fixed) {
                m::ClearStateDirectory(true);
                writeDocumentMode();
            }
            if (!m::CopyStandardDatabases()) {
                m::MsgBoxSub(Msg("Failure initialising standard databases"), kSystemModalExclamation);
                throw StepFailed{};
            }
            // The engine's opening restores the document's working state itself.
            engineRestored = true;
            ENGINECALL::Engine([&] { document.call("OpenDocument", {Variant::from_utf8(name)}); });
            viewSettings();
            if (!ReopenDocumentDatabases()) throw StepFailed{};
            // Added only now, after the restore step has been passed, so a reopened document skips
            // that step yet still goes through the transaction below.
            mode |= kOpenRestore;
        }
        line = 17;
        if (mode & kOpenRestore) m::DocumentRestoring = true;
        line = 18;
        if (mode & kOpenCreate) {
            // The start-up choice sets this flag together with kOpenCreate. A create mode derived
            // from a given file name comes without it, so a file already at that name is not
            // deleted here.
            if (mode & kOpenDeleteFirst)
                ENGINECALL::Engine([&] { document.call("DeleteDocument", {Variant::from_utf8(name)}); });
            // It clears the state directory, so it has to come before anything that should remain
            // there, and it shows its own messages.
            if (!InitStandardDatabases()) throw StepFailed{};
            writeDocumentMode();
            ENGINECALL::Engine([&] { document.call("CreateDocument", {Variant::from_utf8(name)}); });
            viewSettings();
            // The settings' load opens the databases and sets the writable region, which
            // needs the document's data sources: it follows the engine's creation.
            if (!ReopenDocumentDatabases()) throw StepFailed{};
            std::string message = "Initialising New Document";
            SAVE_MODULE::SaveDocument(message);
            // A fixed document keeps its run-time forms beside it; another's travel inside it.
            if (!FixedDocument) FORMMGR_MODULE::InitRTForms();
            // Makes the transaction below pass over a new document and lets the default view scale
            // be applied to it at the end.
            mode &= ~kOpenRestore;
        }
        line = 19;
        if (mode & kOpenRestore) {
            // Restoring the configuration is all or nothing: any exception rolls back and then
            // goes on to the outer handlers. DocumentRestoring falls before SetWritableRegion, so
            // that call already runs as ordinary work.
            m::ObBeginTrans("TREVAST::OpenDocument");
            try {
                if (!engineRestored) ENGINECALL::Engine([&] { document.call("RestoreState"); });
                CONFIG_MODULE::LoadCurrentConfigSet();
                m::DocumentRestoring = false;
                HOOKS_MODULE::SetWritableRegion();
            } catch (...) {
                m::ObRollback("TREVAST::OpenDocument");
                throw;
            }
            m::ObCommitTrans("TREVAST::OpenDocument");
            if (!FixedDocument) FORMMGR_MODULE::UnpackRTForms();
            const std::string engineName = vb::CStr(ENGINECALL::Engine([&] { return document.get("FileName"); }));
            // Compared without case, so "C:\A.qdf" and "c:\a.qdf" agree. A real difference means
            // the engine holds another document than the one asked for, and the opening ends
            // although the transaction is already committed.
            if (vb::UCase(engineName) != vb::UCase(name)) {
                m::MsgBoxSub(Msg("Internal error: State document file name^n^1^ndoes not match document file name^n^2",
                                 {engineName, name}),
                             kExclamation);
                throw StepFailed{};
            }
        }
        line = 20;
        KillStateFile("EXTERNAL.SIG");
    } catch (const StepFailed&) {
        // No message is shown here, unlike for a VbError. The guards inside the try block have
        // already lowered Busy and DocumentRestoring, while the document is still attached until
        // the clean-up.
        OpenDocumentCleanUp();
        return false;
    } catch (const vb::VbError& e) {
        m::MsgBoxSub(Msg("An error occurred in OpenDocument at line ^2: ^1", {e.description(), std::to_string(line)}),
                     kExclamation);
        vb::Err().Clear();
        OpenDocumentCleanUp();
        return false;
    }

    // From here on the caller hears of what goes wrong.
    const com::Late document(m::MapDocument);
    if (!SAVE_MODULE::CheckVersionFile(m::DocumentFilePath)) {
        // The user declined: nothing of the document may stay attached for a later save.
        initErrorReported = true;
        OpenDocumentCleanUp();
        return false;
    }
    // A new document gets its configuration here for the first time in this method; a restored one
    // has already loaded it inside the transaction.
    CONFIG_MODULE::LoadCurrentConfigSet();
    // The user's choice and the engine's lock are kept as separate reasons. The engine's answer is
    // written either way, -1 or 0, so that an unlocked document clears the document reason instead
    // of leaving an older value.
    if (readOnlyChosen || m::OpenDocumentReadOnly) {
        m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, -1);
    } else {
        const bool locked = vb::CBool(ENGINECALL::Engine([&] { return document.get("ReadOnly"); }));
        m::SetReadOnlyFlag(m::ReadOnlyReasonDocument, locked ? -1 : 0);
    }
    EnableGps();
    // A restored document brings its own view, so the default scale is for new ones only.
    if (!(mode & kOpenRestore)) {
        const double scale = vb::Val(INIFILE_MODULE::GetINIFileString("General", "DefaultViewScale", "2000"));
        ENGINECALL::Engine([&] { View().put("Zoom", Variant(scale)); });
    }
    InitUserInterface();
    if (m::OpMode == 0) m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, -1);
    AREAS_MODULE::SetCurrentArea(vb::CLng(m::GetDocumentProperty("General", "CurrentArea", "1")));
    // AddToMRU moves the document to the first place and hides it there; CompactMRU then closes
    // the gaps. With four places holding A, nothing, B and D, opening C gives C, A, nothing, B,
    // and compacting gives C, A, B, nothing.
    AddToMRU(m::DocumentFilePath);
    CompactMRU();
    StampSystemAreaCreated();
    KillStateFile("TRANS.TXT");
    return true;
}

// Prepares the start-up form and repeats the choice until a mode is settled. The name comes in as
// the last recent document and goes out as the file to open. False means that the user exited or
// would not give up a saved state; mode is then not to be used.
bool frmTrevast::AskStartupChoice(std::string& name, std::int16_t& mode, bool fixed, const std::string& configured,
                                  bool& readOnlyChosen, std::string& checkpointOwner) {
    namespace m = TREVAST_MODULE;
    const com::Late document(m::MapDocument);
    const bool stateThere = vb::CBool(ENGINECALL::Engine([&] { return document.get("StateIsRestorable"); }));
    const bool checkpointThere =
        vb::CBool(ENGINECALL::Engine([&] { return document.get("CheckpointIsRestorable"); }));
    std::int32_t version = -1;
    const bool isDocument = !name.empty() && m::IsDocumentFile(name, version);
    frmStartupOptions& options = forms::ThisModule().instance<frmStartupOptions>();
    // The dialog offers what is visible; "Create a new document" is preselected.
    options.optCreateNewDocument().setValue(true);
    for (forms::OptionButton* o :
         {&options.optReopenDocument(), &options.optRestoreAutosave(), &options.optRestorePrevious()})
        o->setVisible(false);
    // The tag carries the path to the loop below, which takes the file name from it after a
    // browse, so an old one must not remain.
    options.optReopenDocument().setTag("");
    if (isDocument) {
        options.optReopenDocument().setVisible(true);
        options.optReopenDocument().setValue(true);
        options.optReopenDocument().setCaption(Msg("Reopen ^1", {FILEPATH_MODULE::ExtractFileName(name)}));
        options.optReopenDocument().setToolTipText(name);
        options.optReopenDocument().setTag(name);
    }
    // The order sets the preselection, since each option switched on takes over from the one
    // before: reopening gives way to the auto-save state, and that to the working state.
    const struct {
        bool there;
        bool checkpoint;
        forms::OptionButton& option;
        const char* question;
    } states[] = {
        {checkpointThere, true, options.optRestoreAutosave(),
         "OrbelGIS has detected a mismatch between the main document^nand the auto-save document. Continuing will "
         "result in the^nloss of the data in the auto-save state. Do you wish to continue?"},
        {stateThere, false, options.optRestorePrevious(),
         "OrbelGIS has detected a mismatch between the main document^nand the working state document. Continuing "
         "will result in the^nloss of the data in the working state. Do you wish to continue?"},
    };
    for (const auto& state : states) {
        if (!state.there) continue;
        const std::string owner = vb::CStr(ENGINECALL::Engine(
            [&] { return state.checkpoint ? document.get("CheckpointDocument") : document.get("StateDocument"); }));
        if (state.checkpoint) checkpointOwner = owner;
        // A state that belongs to another document is not offered. Its option stays hidden, and
        // the user must accept its loss before the start-up goes on.
        if (owner == name) {
            state.option.setVisible(true);
            state.option.setValue(true);
        } else if (m::MsgBoxFn(Msg(state.question), kYesNoExclamation) == kNo) {
            initErrorReported = true;
            return false;
        }
    }

    mode = 0;
    while (mode == 0) {
        // With any value but 1 the dialog is skipped and the preselected option is taken. After an
        // unclean exit the dialog is shown whatever the setting says.
        std::int32_t ask = vb::CLng(Variant(vb::Val(INIFILE_MODULE::GetINIFileString("General", "QueryRestoreState", "1"))));
        if (!m::CleanLastExit) ask = 1;
        bool browsed = false;
        std::string newName;
        if (ask == 1) {
            TOPMOST_MODULE::ShowTopmostModal(options);
            const std::string answer = options.Tag();
            if (answer == "EXIT") {
                initErrorReported = true;
                options.Unload();
                return false;
            }
            if (answer == "BROWSE") {
                browsed = true;
                name = options.optReopenDocument().Tag();
                // For a fixed document, browsing changes which document is the fixed one. Its
                // state folder moves with it, and the INI entries are rewritten so that the next
                // start finds the same file.
                if (fixed) {
                    const std::string folder = FILEPATH_MODULE::ParentDirectory(name);
                    m::StatePath = folder;
                    INIFILE_MODULE::SetINIFileString("Paths", "State", folder);
                    INIFILE_MODULE::SetINIFileString("MRU", "File0", name);
                    INIFILE_MODULE::SetINIFileString("General", "DocumentName", name);
                }
            } else if (!answer.empty()) {
                // The dialog asked for the new document's name itself.
                newName = answer;
            }
            readOnlyChosen = vb::UCase(options.cmdOK().Tag()) == "TRUE";
            m::OpenDocumentReadOnly = readOnlyChosen;
        }
        // A hidden option does not count even if its value is set. Creating is not tested for: it
        // is what remains when none of the other three is chosen.
        const auto chosen = [](forms::OptionButton& o) { return o.Visible() && o.Value(); };
        if (chosen(options.optRestorePrevious()))
            mode = kOpenRestore;
        else if (chosen(options.optRestoreAutosave()))
            mode = kOpenCheckpoint;
        else if (chosen(options.optReopenDocument()))
            mode = kOpenReopen;
        else
            mode = kOpenCreate | kOpenDeleteFirst;
        if (mode == (kOpenCreate | kOpenDeleteFirst)) {
            name = newName.empty() ? configured : newName;
            if (fixed) {
                m::StatePath = FILEPATH_MODULE::ParentDirectory(name);
                if (!newName.empty()) INIFILE_MODULE::SetINIFileString("Paths", "State", m::StatePath);
                ENGINECALL::Engine([&] { document.put("StatePath", Variant::from_utf8(m::StatePath)); });
            }
        }
        // The first case that fits is the one asked. With a fixed document whose file exists and a
        // saved state as well, the question is about the deleted file. A file just browsed for is
        // reopened without a question.
        std::string question;
        if (mode == kOpenCheckpoint && stateThere) {
            question = "Are you SURE that you want to delete the^nprevious state and restore the autosave state?";
        } else if (mode == kOpenReopen && !browsed && (stateThere || checkpointThere)) {
            question = "Are you SURE that you want to discard changes made^nduring the previous session and reopen "
                       "the document?";
        } else if (mode == (kOpenCreate | kOpenDeleteFirst) && fixed && FILEPATH_MODULE::FileExists(name)) {
            // The fixed document's file goes with a new document: always asked, naming it.
            question = Msg("If you create a new document now the file^n^1^nwill be deleted. Do you want to proceed?",
                           {name});
        } else if (mode == (kOpenCreate | kOpenDeleteFirst) && (stateThere || checkpointThere)) {
            question = "If you create a new document now you will lose changes^nmade during the previous session. Do "
                       "you want to proceed?";
        }
        // Anything but Yes sets the mode back to 0, which starts another round of the loop.
        if (!question.empty() && m::MsgBoxFn(Msg(question), kYesNoQuestion) != kYes) mode = 0;
    }
    if (options.loaded()) options.Unload();
    return true;
}

void frmTrevast::StampSystemAreaCreated() {
    // Without the open table there is nothing to stamp, and the opening goes on.
    if (!DBMGR_MODULE::AreasTable || !DBMGR_MODULE::TrevastDB) return;
    dao::Recordset& areas = *DBMGR_MODULE::AreasTable;
    areas.set_index("AreaIDIDX");
    if (!areas.seek("=", Variant(kSystemAreaID))) return;
    // A date already there is kept, so the row is stamped once and later openings leave it alone.
    if (areas["Created"].value().vt != com::VT_NULL) return;
    // An undo-aware edit: the journal keeps the row as it was.
    UNDO_MODULE::EditRecord(*DBMGR_MODULE::TrevastDB, areas);
    areas["Created"].set_value(Variant::from_date(vb::Now()));
    areas.update();
}

void frmTrevast::OpenDocumentCleanUp() {
    namespace m = TREVAST_MODULE;
    // Released first: while it is set, the next call of OpenDocument is refused at its first test.
    m::MapDocument = {};
    try {
        // The view may never have been created. An error from it is dropped so that the databases
        // below are still closed.
        if (tvxView_->object()) tvxView_->put("FileName", Variant::from_utf8(""));
    } catch (const vb::VbError&) {
        vb::Err().Clear();
    }
    // Databases that never opened have nothing to close.
    if (DBMGR_MODULE::TrevastDB) DBMGR_MODULE::CloseDocumentDatabases();
}

// Goes through the document's file and then the engine's internal storages. Each must be of a
// known type and, where needed, converted, or the opening is refused.
bool frmTrevast::CheckStorageConversion() {
    namespace m = TREVAST_MODULE;
    const com::Late document(m::MapDocument);
    const struct {
        std::string file;
        const char* unknown;
        const char* converting;
        const char* failed;
    } storages[] = {
        {m::DocumentFilePath, "Document storage is an unknown type!", "Converting document storage type...",
         "Document storage conversion failed"},
        {std::string(), "Internal storages are of an unknown type!", "Converting internal storage type...",
         "Internal storage conversion failed"},
    };
    for (const auto& s : storages) {
        const Variant file = Variant::from_utf8(s.file);
        const std::int32_t required =
            vb::CLng(ENGINECALL::Engine([&] { return document.call("IsStorageConversionRequired", {file}); }));
        if (required == -1) {
            m::MsgBoxSub(Msg(s.unknown), kExclamation);
            return false;
        }
        // Only 1 asks for a conversion; -1 was refused above, and any other answer leaves the
        // storage as it is.
        if (required != 1) continue;
        PLEASEWAIT_MODULE::PleaseWaitBegin(Msg(s.converting));
        bool converted = false;
        // The wait notice must end once on each path, also when the engine throws; the error then
        // goes on to OpenDocument's handler.
        try {
            converted = vb::CBool(ENGINECALL::Engine([&] { return document.call("ConvertStorage", {file}); }));
        } catch (...) {
            PLEASEWAIT_MODULE::PleaseWaitEnd();
            throw;
        }
        PLEASEWAIT_MODULE::PleaseWaitEnd();
        if (!converted) {
            m::MsgBoxSub(Msg(s.failed), kExclamation);
            return false;
        }
    }
    return true;
}

bool frmTrevast::InitStandardDatabases() {
    namespace m = TREVAST_MODULE;
    try {
        // The directory is cleared before the standard databases are copied, or the copies would
        // be lost. The version file comes last, so it is written only once both sets of databases
        // are ready.
        m::ClearStateDirectory(true);
        DBMGR_MODULE::DocDBPath = m::StatePath;
        if (!m::CopyStandardDatabases()) {
            m::MsgBoxSub(Msg("Failure initialising standard databases"), kSystemModalExclamation);
            return false;
        }
        if (!HOOKS_MODULE::HookClearDatabases()) {
            m::MsgBoxSub(Msg("Failure initialising application specific databases"), kSystemModalExclamation);
            return false;
        }
        SAVE_MODULE::WriteVersionFile();
    } catch (const vb::VbError& e) {
        m::MsgBoxSub(Msg("^1 while attempting to create a new document. Ensure that no other applications are "
                         "accessing the state databases.",
                         {e.description()}),
                     kExclamation);
        vb::Err().Clear();
        return false;
    }
    return true;
}

// Turns an error into false and drops its text; OpenDocument answers with StepFailed and cleans
// up.
bool frmTrevast::ReopenDocumentDatabases() {
    try {
        OpenDatabasesStep();
        return true;
    } catch (const vb::VbError&) {
        vb::Err().Clear();
        return false;
    }
}

void frmTrevast::OpenDatabasesStep() {
    namespace m = TREVAST_MODULE;
    // The document's settings open its databases and tables and start the configuration.
    m::LoadDocumentSettings();
    // The listeners are told only after the settings have opened the databases. The undo list is
    // cleared last, so that it also loses what these steps recorded.
    HOOKS_MODULE::BroadcastOpenDatabases();
    const com::Late document(m::MapDocument);
    ENGINECALL::Engine([&] { com::Late(document.get("Undo")).call("ClearTransactions"); });
}
