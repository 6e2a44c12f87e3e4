/*
 * Writes the working state through the map document, either as a full save or as a checkpoint.
 * Both paths run through one helper that closes the databases, calls the write and opens them
 * again, collecting failures on the way instead of stopping at the first. The collected failure is
 * thrown only after the cleanup, so the auto-save counters are reset only when no step threw. The
 * version file is handled apart from this: one function writes it and another compares it with the
 * engine's version.
 */
#include "vanilla/startup/SAVE_MODULE.h"

#include <exception>
#include <functional>

#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/AUTOSAVE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace SAVE_MODULE {

namespace {

namespace com = platform::com;
namespace m = TREVAST_MODULE;
namespace vb = platform::vb;

constexpr std::int16_t kOK = 0;
constexpr std::int16_t kYesNoQuestion = 4 + 32;
constexpr std::int16_t kYes = 6;

std::string MarkerPath() { return m::StatePath + "DBINUSE.XXX"; }

// The first failure among the steps; the later steps still run.
class FirstFailure {
public:
    // Catches everything, so a step never unwinds past the cleanup steps that follow it. If the
    // write and then the reopening both throw, the caller gets the write's exception and the later
    // one is dropped.
    void attempt(const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
            if (!failure_) failure_ = std::current_exception();
        }
    }
    bool failed() const { return static_cast<bool>(failure_); }
    // Does nothing when no step threw, so callers may use it unconditionally, but only after their
    // last cleanup step.
    void rethrow() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    std::exception_ptr failure_;
};

// Closes the databases, writes through `write` with the document files when the disk has
// room for them, and reopens the databases whatever happened: a write that fails must not
// leave the tables closed for the rest of the run.
void WriteWithDatabasesClosed(std::string_view operation, FirstFailure& steps,
                              const std::function<void(std::string& files)>& write) {
    steps.attempt([] { HOOKS_MODULE::BroadcastCloseDatabases(); });
    std::string files;
    // Stays false when CheckpointDatabases throws as well as when it answers false; in both cases
    // the write and the reopening below are skipped.
    bool closed = false;
    steps.attempt([&] { closed = DBMGR_MODULE::CheckpointDatabases(files); });
    // A failed checkpoint of the databases has reopened them itself.
    if (closed) {
        // With the databases closed, the only failure possible here is the broadcast's. It cancels
        // the write but not the reopening.
        if (!steps.failed())
            steps.attempt([&] {
                if (m::CheckDiskSpaceFor(files, STDFMT_MODULE::StdFmtMsg(operation))) write(files);
            });
        steps.attempt([] { DBMGR_MODULE::ReopenDocumentTables(); });
    }
    // Outside the test on `closed`, because the extensions were told to close before the
    // checkpoint was tried and must be told to open again even when it failed.
    steps.attempt([] { HOOKS_MODULE::BroadcastOpenDatabases(); });
}

}  // namespace

void PrependStateFiles(std::string& files) {
    // Each name goes in front of the one before, so the result runs backwards from this list: with
    // both files present, "A;B" becomes DOCPROP.INI, VERSION.INF, A, B, the first two with the
    // state folder's path.
    for (const char* name : {"VERSION.INF", "DOCPROP.INI"}) {
        const std::string path = m::StatePath + name;
        if (FILEPATH_MODULE::FileExists(path)) files = path + ";" + files;
    }
}

void SaveDocument(std::string& message) {
    const com::Late document(m::MapDocument);
    // Asked before the wait window opens and before any database closes, so a refusal has nothing
    // to undo.
    const bool updatable = ENGINECALL::Engine([&] { return vb::CBool(document.get("Updatable")); });
    if (!updatable) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("The document is not updatable."), kOK);
        return;
    }
    if (message.empty()) message = STDFMT_MODULE::StdFmtMsg("Saving Changes");
    PLEASEWAIT_MODULE::PleaseWaitBegin(message);
    FirstFailure steps;
    // The lambda runs inside WriteWithDatabasesClosed, after the checkpoint has filled `files` and
    // the disk space check has passed. An exception in it is recorded in `steps`, not thrown from
    // here.
    WriteWithDatabasesClosed("Checkpoint", steps, [&](std::string& files) {
        PrependStateFiles(files);
        // Only this exact text turns packing off.
        if (INIFILE_MODULE::GetINIFileString("General", "PackExternalFiles", "Yes") == "No") files.clear();
        ENGINECALL::Engine([&] { document.call("UpdateDocument", {com::Variant::from_utf8(files)}); });
    });
    // Run as a step so that an error in closing the window cannot hide an earlier one from the
    // save.
    steps.attempt([] { PLEASEWAIT_MODULE::PleaseWaitEnd(); });
    // What was not saved still counts for the next auto-save.
    steps.rethrow();
    AUTOSAVE_MODULE::InitAutoSave(true, true);
}

void AutoSave() {
    // A missing setting counts as NONE. The full save starts with an empty message, which gives
    // the wait window its default text.
    if (vb::UCase(INIFILE_MODULE::GetINIFileString("General", "CheckpointStorageType", "NONE")) == "NONE") {
        std::string message;
        SaveDocument(message);
        return;
    }
    if (FILEPATH_MODULE::FileExists(MarkerPath())) {
        if (m::MsgBoxFn(STDFMT_MODULE::StdFmtMsg("OrbelGIS cannot save the document while the Database Viewer is "
                                                 "using the system databases. Do you wish to close the Database "
                                                 "Viewer and continue the save?"),
                        kYesNoQuestion) != kYes)
            return;
        // Must come before the databases are closed, since the viewer works on the same system
        // databases.
        ShellExtensionManager().Unload("Tablebrowse");
    }
    // Not resumed here: the extensions come back when the host loads them again.
    ShellExtensionManager().AppSuspend();
    const com::Late document(m::MapDocument);
    FirstFailure steps;
    WriteWithDatabasesClosed("Auto-Save", steps, [&](std::string& files) {
        // A checkpoint always takes every file.
        PrependStateFiles(files);
        ENGINECALL::Engine([&] { document.call("CheckpointState", {com::Variant::from_utf8(files)}); });
    });
    steps.rethrow();
    AUTOSAVE_MODULE::InitAutoSave(true, false);
}

void ClearDatabaseInUseMarker() {
    // The path test and the delete share one resumeNext, so a marker that is still held open
    // simply stays.
    vb::resumeNext([] {
        if (FILEPATH_MODULE::FileExists(MarkerPath())) vb::Kill(MarkerPath());
    });
}

void WriteVersionFile() {
    const com::Late document(m::MapDocument);
    // Read before the file is opened: opening for output empties the file, and a failing engine
    // call would otherwise cost the old contents.
    const std::string version = vb::CStr(ENGINECALL::Engine([&] { return document.get("Version"); }));
    const std::int16_t number = vb::FreeFile();
    vb::Open(m::StatePath + "VERSION.INF", vb::OpenMode::Output, number);
    // Closes the file number even when the print throws.
    struct Closing {
        std::int16_t number;
        ~Closing() { vb::Close(number); }
    } closing{number};
    vb::Print(number, version);
}

bool CheckVersionFile(std::string_view documentName) {
    // Replaced only by the last statement of the block below, so an error in opening, reading or
    // parsing leaves this text for the comparison and the question.
    std::string found = "<unknown>";
    vb::resumeNext([&] {
        const std::int16_t number = vb::FreeFile();
        vb::Open(m::StatePath + "VERSION.INF", vb::OpenMode::Input, number);
        struct Closing {
            std::int16_t number;
            ~Closing() { vb::Close(number); }
        } closing{number};
        // The first field: up to a comma, blanks around it dropped, quotes taken off.
        std::string field = vb::Trim(vb::LineInput(number));
        // A quoted field may hold commas: "7,2",x gives 7,2. The closing quote is searched from
        // position 1; here it is at 4, so 3 characters are taken. Without a closing quote the rest
        // of the line is the field.
        if (field.size() >= 2 && field.front() == '"') {
            field = field.substr(1, field.find('"', 1) == std::string::npos ? std::string::npos : field.find('"', 1) - 1);
        } else {
            // Without quotes the field ends at the first comma, so 7.2 ,x gives 7.2; with no comma
            // the whole line is taken.
            field = vb::Trim(field.substr(0, field.find(',')));
        }
        found = field;
    });
    const com::Late document(m::MapDocument);
    const std::string version = vb::CStr(ENGINECALL::Engine([&] { return document.get("Version"); }));
    if (found == version) return true;
    constexpr std::int16_t kYesNo = 4;
    return m::MsgBoxFn(STDFMT_MODULE::StdFmtMsg("The document '^1' was created^nby a different version of OrbelGIS "
                                                "(^2). Do you still want to attempt to open it?",
                                                {com::Variant::from_utf8(documentName), com::Variant::from_utf8(found)}),
                       kYesNo) == kYes;
}

}  // namespace SAVE_MODULE
