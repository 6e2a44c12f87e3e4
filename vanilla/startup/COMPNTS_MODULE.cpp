/*
 * Walks the keys of [MODULES] and [COMPONENTS], resolves each to its server file and settles it
 * against its recorded row in CompareComponent, which asks the user and writes what was accepted.
 * The open database and table are shared by all the steps: OpenComponents sets them, Table and Db
 * hand them out, CloseComponents lets them go. The "checked" column links the passes: it is
 * cleared first, set for each registered component that was accepted, and a row still unchecked at
 * the end counts as gone. A No travels up as false and ends the comparison.
 */
#include "vanilla/startup/COMPNTS_MODULE.h"

#include <memory>
#include <optional>

#include "phrasebook/TYPECONV.h"
#include "platform/com/oledate.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/REGISTRY_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/frmComponents.h"
#include "vanilla/services/frmSplash.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace COMPNTS_MODULE {

bool RecordOnly = false;

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using STDFMT_MODULE::StdFmtMsg;

// The message box values add up: 4 shows Yes and No, 32 the question mark. The answer for Yes is
// 6, so whatever else comes back counts as a No in Asked.
constexpr std::int16_t kAskYesNo = 4 + 32;
constexpr std::int16_t kOkExclamation = 48;
constexpr std::int16_t kAnswerYes = 6;

// The record while the check or a look-up runs.
std::shared_ptr<dao::Database> componentsDb;
// Both stay empty outside a check or look-up, and Table and Db then raise error 91 instead of
// using a null pointer.
std::unique_ptr<dao::Recordset> componentsTable;

void OpenComponents() {
    componentsDb = dao::Engine::instance().open(frmComponents::DatabasePath());
    // Seek works only on a table-type recordset with a current index, so both the kind and the
    // index are set here, once, for the look-ups in CompareComponent, CheckModulesLoaded and
    // IsModuleRecorded. If this line fails, componentsDb is already set, which is why
    // CloseComponents tests the two separately.
    componentsTable = componentsDb->open_recordset("Components", dao::Database::Kind::Table);
    componentsTable->set_index("ModuleNameIDX");
}

// Closes both, passing over any error: also the way out of a failed check.
void CloseComponents() {
    if (componentsTable) {
        try {
            componentsTable->close();
        } catch (const vb::VbError&) {
        }
    }
    if (componentsDb) {
        try {
            componentsDb->close();
        } catch (const vb::VbError&) {
        }
    }
    // Let go even when a close failed, and the table before the database it came from, so that the
    // next OpenComponents starts from nothing.
    componentsTable.reset();
    componentsDb.reset();
}

dao::Recordset& Table() {
    if (!componentsTable) vb::raise(vb::err::ObjectNotSet);
    return *componentsTable;
}

dao::Database& Db() {
    if (!componentsDb) vb::raise(vb::err::ObjectNotSet);
    return *componentsDb;
}

// The first row made current; false for an empty table.
bool FirstComponentRow(dao::Recordset& table) {
    // Moving to the first row of an empty table raises an error, so the count is asked first; the
    // callers take false as "nothing to walk".
    if (table.record_count() == 0) return false;
    table.move_first();
    return true;
}

// Text without the character comes back whole: "Import.2" cut at '.' gives "Import", and so does
// plain "Import".
std::string Before(std::string_view text, char c) {
    const auto at = text.find(c);
    return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

std::string TextOf(const com::Variant& v) {
    // CStr raises an error for Null, and a row's fields may hold Null (SetDate itself writes it),
    // so Null and empty become "".
    if (v.vt == com::VT_NULL || v.vt == com::VT_EMPTY) return {};
    return vb::CStr(v);
}

// A recorded or present date, as a date: nothing for Null, empty or unreadable text.
std::optional<DATE> DateOf(const com::Variant& v) {
    if (v.vt == com::VT_DATE) return v.date;
    const std::string text = TextOf(v);
    if (text.empty()) return std::nullopt;
    try {
        return vb::CDate(v);
    } catch (const vb::VbError&) {
        return std::nullopt;
    }
}

std::string Formatted(std::optional<DATE> date, std::string_view pattern) {
    if (!date) return {};
    return phrasebook::TypeConversion().XFormat(com::Variant::from_date(*date), pattern);
}

// The comparable form of a date: as a module's date text.
std::string ComparedDate(const com::Variant& v) {
    // Recorded and found dates pass through the same minute-exact text, so seconds never count as
    // a change: 10:15:20 in the record and 10:15 from a module both end in " 10:15". Two missing
    // or unreadable dates both give "" and are equal.
    const std::optional<DATE> date = DateOf(v);
    return date ? ModuleDateText(*date) : std::string();
}

std::optional<DATE> FileModified(const std::string& path) {
    platform::sys::FileStatus status;
    if (platform::sys::fileStatus(platform::sys::findPath(platform::sys::fromText(path)).string(), status) != 0 ||
        status.isDirectory)
        return std::nullopt;
    return com::ole_date_from_time(status.modified);
}

// The date and version of a registered file; either empty when it cannot be read.
void DateAndVersion(const std::string& path, bool asModule, std::string& date, std::string& version) {
    date.clear();
    version.clear();
    if (path.empty()) return;
    try {
        // A module's date is cut to the minute in ModuleDateText's form; a listed component keeps
        // the full date text. CompareComponent reads either back with CDate, so a change of form
        // here must stay readable to it.
        if (const std::optional<DATE> modified = FileModified(path))
            date = asModule ? ModuleDateText(*modified) : vb::CStr(com::Variant::from_date(*modified));
    } catch (const vb::VbError&) {
        date.clear();
    }
    // Read even when the date could not be, because the version alone decides in CompareComponent
    // whether the component counts as registered.
    version = frmSplash::GetFileVersion(path);
}

void SetDate(dao::Recordset& table, const std::string& date) {
    const std::optional<DATE> d = DateOf(com::Variant::from_utf8(date));
    // An unreadable date is stored as Null rather than refused; ComparedDate later turns it into
    // "", equal to another missing date.
    table["Date"].set_value(d ? com::Variant::from_date(*d) : com::Variant::null());
}

void SetText(dao::Recordset& table, const char* field, const std::string& value) {
    table[field].set_value(com::Variant::from_utf8(value));
}

bool Asked(const std::string& message) { return TREVAST_MODULE::MsgBoxFn(message, kAskYesNo) == kAnswerYes; }

com::Variant V(const std::string& text) { return com::Variant::from_utf8(text); }

}  // namespace

std::string ModuleDateText(double date) {
    const phrasebook::TypeConversion conversion;
    // In this pattern "nn" stands for minutes, as "mm" would be taken for the month. ComparedDate
    // formats both sides through here, so the precision of this text is also the precision of the
    // date comparison.
    return conversion.XFormat(com::Variant::from_date(date), conversion.ShortDateWithFourDigitYear() + " hh:nn");
}

void ClearComponentCheckFlags() {
    // Fetched before the transaction begins, so that a missing table raises its error with no
    // transaction left open.
    dao::Recordset& table = Table();
    TREVAST_MODULE::ObBeginTrans("COMPNTS::ClearComponentCheckFlags");
    try {
        if (FirstComponentRow(table)) {
            while (!table.eof()) {
                UNDO_MODULE::EditRecord(Db(), table);
                table["checked"].set_value(com::Variant(false));
                table.update();
                table.move_next();
            }
        }
    } catch (...) {
        // The flags are cleared for all rows or for none; the error then goes on to the caller,
        // and CheckComponentsSetup turns a run-time error into a message and a refusal.
        TREVAST_MODULE::ObRollback("COMPNTS::ClearComponentCheckFlags");
        throw;
    }
    TREVAST_MODULE::ObCommitTrans("COMPNTS::ClearComponentCheckFlags");
}

void EmptyComponentsTable() {
    dao::Recordset& table = Table();
    if (FirstComponentRow(table)) {
        while (!table.eof()) {
            UNDO_MODULE::DeleteRecord(Db(), table);
            // The deleted row stays current until the move, so the walk still steps once per row
            // and skips none.
            table.move_next();
        }
    }
    // Releases the read locks the walk may have left before the same table is filled again.
    dao::Engine::instance().free_locks();
}

// Four cases come from two facts, whether a row exists and whether the version is non-empty.
// Recorded but unregistered: the user is asked and the row deleted. Neither: nothing to do.
// Registered but unrecorded: a row is added, after a question unless RecordOnly is set. Both: the
// differences decide the question. A No returns before its row is touched, but rows accepted
// earlier stay written.
bool CompareComponent(std::string& name, std::string& folder, std::string& date, std::string& version,
                      std::string& kind, std::string& info) {
    dao::Recordset& table = Table();
    const bool registered = !version.empty();
    const bool found = table.seek("=", V(name));
    if (found) {
        const std::string recordedFolder = TextOf(table["ModulePath"].value());
        if (!registered) {
            if (!Asked(StdFmtMsg("OrbelGIS has detected that component ^2\\^1 (which was registered in the last "
                                 "session) has not been registered. Do you want to proceed?",
                                 {V(name), V(recordedFolder)})))
                return false;
            UNDO_MODULE::DeleteRecord(Db(), table);
            return true;
        }
        const std::string recordedVersion = TextOf(table["Version"].value());
        const com::Variant recordedDate = table["Date"].value();
        const bool versionChanged = vb::UCase(recordedVersion) != vb::UCase(version);
        const bool dateChanged = ComparedDate(recordedDate) != ComparedDate(V(date));
        const bool folderChanged = !platform::sys::equalsNoCase(recordedFolder, folder);
        // At most one question is asked per component, the first that fits: date and version
        // together, then the date, then the folder when the version is the same. A new version
        // under an unchanged date matches none of them and goes straight to the update below.
        if (dateChanged && versionChanged) {
            const bool newer = version > recordedVersion;
            if (!Asked(StdFmtMsg("OrbelGIS has detected ^2 version of ^1 than the version you had registered in "
                                 "your last session. The previously registered version was version ^3, while "
                                 "the currently registered version is version ^4. Do you wish to proceed?",
                                 {V(name), V(StdFmtMsg(newer ? "a NEWER" : "an OLDER")), V(recordedVersion),
                                  V(version)})))
                return false;
        } else if (dateChanged) {
            if (!Asked(StdFmtMsg("OrbelGIS has detected a different build of ^1 than the build that was registered "
                                 "in your last session, although both builds have the same version number. The "
                                 "newly detected build is dated ^3, while the build used in the previous session "
                                 "was dated ^2. Do you wish to proceed?",
                                 {V(name), V(Formatted(DateOf(recordedDate), "yyyy/mm/dd hh:nn")),
                                  V(ComparedDate(V(date)))})))
                return false;
        } else if (!versionChanged && folderChanged) {
            if (!Asked(StdFmtMsg("OrbelGIS has registered component '^1' in directory '^2'. In the last session, "
                                 "the same version of '^1' was registered in directory '^3'. Do you wish to proceed?",
                                 {V(name), V(folder), V(recordedFolder)})))
                return false;
        }
        if (dateChanged || versionChanged || folderChanged) {
            UNDO_MODULE::EditRecord(Db(), table);
            SetDate(table, date);
            SetText(table, "Version", version);
            SetText(table, "ModulePath", folder);
            table["checked"].set_value(com::Variant(true));
            table.update();
        }
    } else {
        if (!registered) return true;
        if (!RecordOnly && !Asked(StdFmtMsg("OrbelGIS has detected NEW component '^2\\^1' that was not registered "
                                            "in the last session. Do you wish to proceed?",
                                            {V(name), V(folder)})))
            return false;
        table.add_new();
        SetText(table, "ModuleName", name);
        SetText(table, "ModulePath", folder);
        SetDate(table, date);
        SetText(table, "Version", version);
        SetText(table, "COMType", kind);
        SetText(table, "COMInfo", info);
        table["checked"].set_value(com::Variant(true));
        UNDO_MODULE::AddNewRecordUpdate(Db(), table);
    }
    // For a row found unchanged this is the only write. Without it CheckUncheckedComponents would
    // report the component as no longer registered.
    UNDO_MODULE::EditRecord(Db(), table);
    table["checked"].set_value(com::Variant(true));
    table.update();
    return true;
}

bool CheckModuleComponents() {
    std::string keys = INIFILE_MODULE::GetINIKeyList("MODULES");
    std::string key;
    while (INIFILE_MODULE::NextNulToken(keys, key)) {
        const std::string value = INIFILE_MODULE::GetINIFileString("MODULES", key, "");
        // Only the part before the first comma names the module, and the key's part before its
        // first dot gives the kind, so several keys can share one kind: "Import.1" and "Import.2"
        // are both "Import".
        const std::string module = Before(value, ',');
        std::string kind = Before(key, '.');
        const std::string path = REGISTRY_MODULE::GetModuleServerPath(module);
        std::string date;
        std::string version;
        DateAndVersion(path, true, date, version);
        std::string info;
        const std::string upperKind = vb::UCase(kind);
        if (upperKind == "IMPORT" || upperKind == "EXPORT") {
            const std::string formats = REGISTRY_MODULE::GetModuleFileFormats(module);
            // Nothing registered gives no information rather than a lone " - ".
            if (!formats.empty()) {
                const auto bar = formats.find('|');
                // Only the first bar separates: "A|B|C" becomes "A - B|C", and "A" without a bar
                // becomes "A - ".
                info = Before(formats, '|') + " - " + (bar == std::string::npos ? std::string() : formats.substr(bar + 1));
            }
        }
        std::string name = FILEPATH_MODULE::ExtractFileName(path);
        std::string folder = FILEPATH_MODULE::WithoutTrailingSeparator(FILEPATH_MODULE::ExtractFilePath(path));
        if (!CompareComponent(name, folder, date, version, kind, info)) return false;
    }
    return true;
}

bool CheckListedComponents() {
    std::string keys = INIFILE_MODULE::GetINIKeyList("COMPONENTS");
    std::string key;
    while (INIFILE_MODULE::NextNulToken(keys, key)) {
        // Here the key's value is itself the name: it finds the server path and also serves as the
        // row's ModuleName, where a module uses its file name. Kind and info stay empty for these
        // components.
        std::string name = INIFILE_MODULE::GetINIFileString("COMPONENTS", key, "");
        if (name.empty()) continue;
        const std::string path = REGISTRY_MODULE::GetComponentServerPath(name);
        std::string date;
        std::string version;
        DateAndVersion(path, false, date, version);
        std::string folder = FILEPATH_MODULE::WithoutTrailingSeparator(FILEPATH_MODULE::ExtractFilePath(path));
        std::string kind;
        std::string info;
        if (!CompareComponent(name, folder, date, version, kind, info)) return false;
    }
    return true;
}

// Has to run after both comparing passes, since a row's flag tells nothing until they have had the
// chance to set it. A Yes deletes the row, so the same question does not return at the next
// opening.
bool CheckUncheckedComponents() {
    dao::Recordset& table = Table();
    if (!FirstComponentRow(table)) return true;
    while (!table.eof()) {
        if (!vb::CBool(table["checked"].value())) {
            if (!Asked(StdFmtMsg("OrbelGIS has detected that module ^2\\^1 (which was registered during the last "
                                 "session) has NOT been registered. Do you want to proceed?",
                                 {V(TextOf(table["ModuleName"].value())), V(TextOf(table["ModulePath"].value()))})))
                return false;
            UNDO_MODULE::DeleteRecord(Db(), table);
        }
        table.move_next();
    }
    return true;
}

bool CheckModulesLoaded(std::string& loadedModules) {
    dao::Recordset& table = Table();
    std::string keys = INIFILE_MODULE::GetINIKeyList("MODULES");
    std::string key;
    while (INIFILE_MODULE::NextNulToken(keys, key)) {
        const std::string module = Before(INIFILE_MODULE::GetINIFileString("MODULES", key, ""), ',');
        // The module name is raised to upper case but the list is searched as it stands, so
        // loadedModules must already be in upper case or loaded modules would be reported as
        // missing.
        if (loadedModules.find(vb::UCase(module)) != std::string::npos) continue;
        if (table.seek("=", V(vb::UCase(module + ".dll")))) UNDO_MODULE::DeleteRecord(Db(), table);
        TREVAST_MODULE::MsgBoxSub(StdFmtMsg("^1 module could not be loaded.", {V(module)}), kOkExclamation);
    }
    return true;
}

bool CheckComponentsSetup(std::string& loadedModules) {
    bool goOn = false;
    try {
        OpenComponents();
        // Only the exact text "1", also the default, keeps the old record; any other value
        // discards it and records everything afresh.
        if (INIFILE_MODULE::GetINIFileString("General", "CheckComponentsSetup", "1") == "1") {
            ClearComponentCheckFlags();
            RecordOnly = Table().record_count() == 0;
        } else {
            EmptyComponentsTable();
            RecordOnly = true;
        }
        goOn = CheckModuleComponents();
        if (goOn) goOn = CheckListedComponents();
        // Runs even after a No, and its answer is not used. It comes before
        // CheckUncheckedComponents so that a row it deletes, with the user already told, is not
        // asked about a second time.
        CheckModulesLoaded(loadedModules);
        if (goOn) goOn = CheckUncheckedComponents();
    } catch (const vb::VbError& e) {
        TREVAST_MODULE::MsgBoxSub(StdFmtMsg("An error has occurred in CheckComponentsSetup: ^1", {V(e.description())}),
                                  kOkExclamation);
        goOn = false;
    }
    CloseComponents();
    return goOn;
}

bool IsModuleRecorded(std::string_view module) {
    bool found = false;
    try {
        OpenComponents();
        found = Table().seek("=", V(vb::UCase(std::string(module) + ".dll")));
    } catch (...) {
        // Closed before the error goes on, so that a failed look-up does not leave the record open
        // for the next caller.
        CloseComponents();
        throw;
    }
    CloseComponents();
    return found;
}

}  // namespace COMPNTS_MODULE
