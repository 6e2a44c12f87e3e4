/*
 * Keeps one shared recordset, amAttrTbl, on the attribute record in hand, and reads FormState to
 * learn which record of a table was current and how its fields carry over. InitAttribDatabase
 * comes first; AM_SeekFeatureAttrib then opens the feature's table and finds or adds its record,
 * filled from the defaults row and then through AM_CopyRecord. AM_CopyLastRecord runs the same
 * copy on an existing record between AM_BeginEdit and AM_EndEdit, so it can be undone. FormState
 * is shared too, and a seek moves it for everyone, so its row must be sought again before it is
 * used.
 */
#include "vanilla/attribforms/ATTRMGR_MODULE.h"

#include <span>
#include <utility>

#include "phrasebook/TYPECONV.h"
#include "platform/com/late.h"
#include "platform/com/typelib.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace ATTRMGR_MODULE {

std::shared_ptr<platform::dao::Database> AttribsDB;
std::string AttribsDBPath;

std::int32_t AM_FieldIndex(const std::string& tableName, const std::string& fieldName) {
    if (!AttribsDB) return -1;
    platform::dao::TableList tables = AttribsDB->tables();
    if (!tables.contains(tableName)) return -1;
    const platform::dao::TableDef table = tables.find(tableName);
    // The index found here is also the field's place in FieldFlags, so the order of the table
    // definition must match the order in which the flags were written.
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        if (platform::com::same_name(table.fields[i].name, fieldName)) return static_cast<std::int32_t>(i);
    return -1;
}

std::string AM_GetFieldAttribute(const std::string& TableName, const std::string& fieldName) {
    if (!AttribsDB || !AttribsDB->tables().contains("FormState")) return {};
    // A recordset of its own, so looking up a flag does not move the shared FormState off the row
    // another function has sought. The index has to be chosen before the seek.
    const std::unique_ptr<platform::dao::Recordset> rows = AttribsDB->open_recordset("FormState");
    rows->set_index("FormNameIDX");
    if (!rows->seek("=", platform::com::Variant::from_utf8(TableName))) return {};
    const platform::com::Variant value = (*rows)["FieldFlags"].value();
    const std::string flags = value.vt == platform::com::VT_NULL ? std::string() : platform::vb::CStr(value);
    const std::int32_t position = AM_FieldIndex(TableName, fieldName);
    // FieldFlags may be shorter than the table has fields. With flags "CAD", the field at position
    // 2 answers "D" and the one at position 3 answers the empty text.
    if (position < 0 || static_cast<std::size_t>(position) >= flags.size()) return {};
    return flags.substr(static_cast<std::size_t>(position), 1);
}

void AM_SetFieldAttribute(const std::string& TableName, const std::string& fieldName, const std::string& flag) {
    if (!AttribsDB || !AttribsDB->tables().contains("FormState")) throw platform::vb::VbError(5);
    const std::unique_ptr<platform::dao::Recordset> rows = AttribsDB->open_recordset("FormState");
    rows->set_index("FormNameIDX");
    if (!rows->seek("=", platform::com::Variant::from_utf8(TableName))) throw platform::vb::VbError(5);
    const platform::com::Variant value = (*rows)["FieldFlags"].value();
    std::string flags = value.vt == platform::com::VT_NULL ? std::string() : platform::vb::CStr(value);
    const std::int32_t position = AM_FieldIndex(TableName, fieldName);
    // FieldFlags is not lengthened here: a position past its end is refused, as is an empty flag,
    // which has no first character to store.
    if (position < 0 || static_cast<std::size_t>(position) >= flags.size() || flag.empty())
        throw platform::vb::VbError(5);
    flags[static_cast<std::size_t>(position)] = flag[0];
    // A field can be written only between edit and update; the whole flag string is stored again
    // with one character changed.
    rows->edit();
    (*rows)["FieldFlags"].set_value(platform::com::Variant::from_utf8(flags));
    rows->update();
}

std::shared_ptr<platform::dao::Recordset> amAttrTbl;
std::shared_ptr<platform::dao::Recordset> FormState;
std::shared_ptr<platform::dao::Recordset> LayerMappings;
std::shared_ptr<platform::dao::Recordset> UDLSmappings;
bool amAttrTblExternal = false;

// Named: the folder's sources are built as one unit.
namespace attrmgr_tables {

namespace dao = platform::dao;
using platform::com::Variant;

void Forget(std::shared_ptr<dao::Recordset>& rows) {
    // Closed before the pointer is dropped, because the recordset is shared: resetting alone would
    // leave it open for as long as another holder keeps it.
    if (rows && rows->is_open()) rows->close();
    rows.reset();
}

// The table of that name, whatever its case, as a table-type recordset; none when the
// database has no such table.
void OpenWhenThere(std::shared_ptr<dao::Recordset>& rows, const char* name) {
    // An open recordset is kept with its position and index, so opening the tables twice does no
    // harm. A caller that has changed databases must Forget it first.
    if (rows && rows->is_open()) return;
    rows.reset();
    const dao::TableList tables = AttribsDB->tables();
    // Table-type, since an index and seek work on that kind of recordset and not on a snapshot.
    if (tables.contains(name)) rows = AttribsDB->open_recordset(tables.find(name).name, dao::Database::Kind::Table);
}

void Tell(const char* event) { ShellExtensionManager().Fire("AttribSink", event, nullptr, 0); }

void Report(const char* message, const std::exception& e) {
    const auto* error = dynamic_cast<const platform::vb::VbError*>(&e);
    // A VbError carries its text in description(); other exceptions give what(). The text takes
    // the place of ^1 in the message.
    const std::string what = error ? error->description() : e.what();
    TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(message, {Variant::from_utf8(what)}), 0);
}

// The attribute database the map document names for the area ("Attribs.mdb" for the
// document's own).
std::string AttributeDatabaseOf(std::int32_t AreaID) {
    const platform::com::Late document(TREVAST_MODULE::MapDocument);
    return platform::vb::CStr(ENGINECALL::Engine([&] { return document.call("DBPathForArea", {Variant(AreaID)}); }));
}

// The table's record of the two ids (the table name quoted as a name, the ids bound).
std::unique_ptr<dao::Recordset> RecordOf(const std::string& TableName, std::span<const Variant> ids) {
    // The placeholders are filled in order, so ids must hold the area first and the feature
    // second. A snapshot has its own position and leaves amAttrTbl where it stands.
    return AttribsDB->open_recordset("SELECT * FROM " + dao::quote_name(TableName) + " WHERE AreaID=? AND FeatureID=?",
                                     dao::Database::Kind::Snapshot, dao::Database::ReadOnlyOption, ids);
}

// The undo manager of the edit AM_BeginEdit opened, for AM_EndEdit to close.
platform::com::Late editUndo;

void EndUndoGroup(const platform::com::Late& undo) {
    // An empty undo object is passed over, so AM_EndEdit without an edit begun closes no group.
    if (undo) ENGINECALL::Engine([&] { undo.call("End"); });
}

// The form state's row (where it stands) records the feature as its table's current one.
void MarkCurrent(const Variant& area, const Variant& feature) {
    // The caller must have sought the table's row just before: this writes to whatever row
    // FormState stands on.
    FormState->edit();
    (*FormState)["CurrentAreaID"].set_value(area);
    (*FormState)["CurrentFeatureID"].set_value(feature);
    FormState->update();
}

}  // namespace attrmgr_tables

void InitAttribDatabase() {
    FORMMGR_MODULE::OpenCustomDatabase(AttribsDB, AttribsDBPath, "ATTRIBS.MDB");
    // Both recordsets belong to the database that was open before. FormState has to go before
    // OpenAttribTables runs, because OpenWhenThere would leave an open one in place.
    attrmgr_tables::Forget(amAttrTbl);
    amAttrTblExternal = false;
    attrmgr_tables::Forget(FormState);
    // A document without the file has no attribute tables to open.
    if (AttribsDB) OpenAttribTables();
}

void OpenAttribTables() {
    namespace at = attrmgr_tables;
    // Needs AttribsDBPath to be set already; InitAttribDatabase sees to that on the usual path.
    if (!AttribsDB || !AttribsDB->is_open()) AttribsDB = platform::dao::Engine::instance().open(AttribsDBPath);
    at::OpenWhenThere(FormState, "FormState");
    // The seeks by table name in AM_CopyRecord, AM_SeekFeatureAttrib and AM_IsCurrentRecord rely
    // on this index and do not set it themselves.
    if (FormState) FormState->set_index("FormNameIDX");
    at::OpenWhenThere(LayerMappings, "LayerMappings");
    at::OpenWhenThere(UDLSmappings, "UDLSmappings");
    // Fired last, so a listener finds the tables already open.
    at::Tell("OpenAttribTables");
}

void ForgetAttribTables() {
    namespace at = attrmgr_tables;
    at::Forget(amAttrTbl);
    amAttrTblExternal = false;
    at::Forget(FormState);
    at::Forget(LayerMappings);
    at::Forget(UDLSmappings);
}

void CloseAttribTables() {
    ForgetAttribTables();
    attrmgr_tables::Tell("CloseAttribTables");
}

void CloseAttribDatabase() {
    // The recordsets are closed before their database. The two steps are guarded apart, so an
    // error in the first, such as one from the event, does not keep the database open.
    platform::vb::resumeNext([] { CloseAttribTables(); });
    platform::vb::resumeNext([] {
        if (AttribsDB && AttribsDB->is_open()) AttribsDB->close();
    });
    AttribsDB.reset();
}

bool AM_OpenAttrTable(const std::string& TableName) {
    // Dropped before the attempt, so a failure leaves no table rather than the previous one, which
    // a caller could take for the one asked for.
    attrmgr_tables::Forget(amAttrTbl);
    try {
        // Raised inside the try, so a missing database is told with the same message as a table
        // that fails to open.
        if (!AttribsDB) throw platform::vb::VbError(91);
        std::shared_ptr<platform::dao::Recordset> rows = AttribsDB->open_recordset(TableName);
        rows->set_index("FeatureUIDIDX");
        // Handed over only once the index is set, so amAttrTbl is not left on a table that
        // AM_SeekFeatureAttrib could not seek in.
        amAttrTbl = std::move(rows);
        return true;
    } catch (const std::exception& e) {
        attrmgr_tables::Report("Unexpected error in AM_OpenAttrTable:^n^1", e);
        return false;
    }
}

bool AM_CopyDefaults(const std::string& TableName) {
    using platform::com::Variant;
    constexpr std::int32_t kDefaults = 2147483647;
    try {
        // The largest 32-bit value in both ids marks the defaults row, so a feature must not use
        // that pair as its own ids.
        const Variant key[] = {Variant(kDefaults), Variant(kDefaults)};
        const auto defaults = attrmgr_tables::RecordOf(TableName, key);
        if (defaults->eof()) return false;
        const platform::dao::FieldList from = defaults->fields(), to = amAttrTbl->fields();
        // Fields are matched by position, and the row's own ids are copied with the rest. The
        // caller must therefore set AreaID and FeatureID afterwards, and amAttrTbl must already be
        // in add or edit mode.
        for (int i = 0; i < from.count() && i < to.count(); ++i) to.at(i).set_value(from.at(i).value());
        return true;
    } catch (const std::exception& e) {
        attrmgr_tables::Report("Unexpected error in AM_CopyDefaults:^n^1", e);
        return false;
    }
}

// Numbers come back as a double and ignore size; everything else is counted as text. Null must be
// kept out by the caller, as AM_CopyRecord does, because it has no text to convert.
platform::com::Variant AM_IncrementValue(const VARIANT& value, std::int32_t size, std::int32_t step) {
    using platform::com::Variant;
    namespace vb = platform::vb;
    switch (value.vt) {
        case platform::com::VT_I2:
        case platform::com::VT_I4:
        case platform::com::VT_R4:
        case platform::com::VT_R8:
        case platform::com::VT_CY:
        case platform::com::VT_UI1:
            return Variant(vb::CDbl(value) + step);
        default:
            break;
    }
    std::string text = vb::CStr(value);
    // The loops below ask only about positions inside the text; past the end the piece would be
    // empty, which FG_IsDigit counts as a digit.
    const auto digit = [&text](std::size_t i) { return FG_IsDigit(std::string_view(text).substr(i, 1)); };
    std::size_t end = text.size();
    while (end > 0 && !digit(end - 1)) --end;
    // No digit anywhere: "Pipe" becomes "Pipe1", whatever the step, so counting down gives the
    // same.
    if (end == 0) {
        text += "1";
    } else {
        // Finds the last run of digits and keeps what stands on both sides. For "A12-009B" and
        // step 1 the run is "009", 9 becomes 10, and the result is "A12-10B".
        std::size_t start = end;
        while (start > 0 && digit(start - 1)) --start;
        const phrasebook::TypeConversion conversion;
        const double counted = conversion.CDbl_EnglishFormat(text.substr(start, end - start)) + step;
        text = text.substr(0, start) + conversion.CStr_EnglishFormat(Variant(counted)) + text.substr(end);
    }
    // Cut from the right, so a count that gains a digit can lose its end: "A99" in a field of 3
    // characters becomes "A100" and is stored as "A10". A size of 0 or less means no limit.
    return Variant::from_utf8(size > 0 ? vb::Left(text, size) : text);
}

bool AM_CopyRecord(const std::string& TableName, bool forced) {
    using platform::com::Variant;
    namespace vb = platform::vb;
    try {
        if (!FormState || !amAttrTbl) throw vb::VbError(91);
        if (!FormState->seek("=", Variant::from_utf8(TableName))) return false;
        const Variant copy = (*FormState)["CopyCurrent"].value();
        // A Null CopyCurrent counts as no. A forced copy, as from AM_CopyLastRecord, skips the
        // question.
        if (!forced && (copy.vt == platform::com::VT_NULL || !vb::CBool(copy))) return false;
        const Variant current[] = {(*FormState)["CurrentAreaID"].value(), (*FormState)["CurrentFeatureID"].value()};
        if (current[0].vt == platform::com::VT_NULL || current[1].vt == platform::com::VT_NULL) return false;
        auto source = attrmgr_tables::RecordOf(TableName, current);
        if (source->eof()) return false;
        // Read from the record being filled, before its fields change, so the row marked below is
        // this record and not its source.
        const Variant area = (*amAttrTbl)["AreaID"].value(), feature = (*amAttrTbl)["FeatureID"].value();
        // When the target is the current record itself, nothing is copied, as its counters would
        // otherwise step on from their own values; it is still marked current and the answer is
        // True.
        if (vb::CLng(area) != vb::CLng(current[0]) || vb::CLng(feature) != vb::CLng(current[1])) {
            const Variant stored = (*FormState)["FieldFlags"].value();
            const std::string flags = stored.vt == platform::com::VT_NULL ? std::string() : vb::CStr(stored);
            const platform::dao::FieldList from = source->fields(), to = amAttrTbl->fields();
            for (int i = 0; i < from.count() && i < to.count(); ++i) {
                // Fields beyond the end of FieldFlags get no flag and stay as they are. With flags
                // "-CA", the first field is left, the second copied and the third counted up, so 7
                // becomes 8.
                const char flag = static_cast<std::size_t>(i) < flags.size() ? flags[static_cast<std::size_t>(i)] : '\0';
                const Variant value = from.at(i).value();
                // C carries a Null over as well, whereas A and D leave the target's value alone
                // when there is nothing to count from.
                if (flag == 'C') to.at(i).set_value(value);
                else if ((flag == 'A' || flag == 'D') && value.vt != platform::com::VT_NULL)
                    to.at(i).set_value(AM_IncrementValue(value, to.at(i).size(), flag == 'A' ? 1 : -1));
            }
        }
        source.reset();
        attrmgr_tables::MarkCurrent(area, feature);
        return true;
    } catch (const std::exception& e) {
        attrmgr_tables::Report("Unexpected error in AM_CopyRecord:^n^1", e);
        return false;
    }
}

bool AM_SeekFeatureAttrib(const std::string& TableName, std::int32_t AreaID, std::int32_t FeatureID,
                          bool CreateIfReqd, bool MakeCurrent) {
    namespace at = attrmgr_tables;
    constexpr const char* kTag = "ATTRMGR::AM_SeekFeatureAttrib";
    // Tells the handler whether a transaction of this call is still open. It is cleared right
    // after the commit, so a later failure does not roll back a record already stored.
    bool begun = false;
    try {
        // An external attribute database is not reached yet: amAttrTbl keeps what it holds,
        // and nothing is claimed found.
        if (at::AttributeDatabaseOf(AreaID) != "Attribs.mdb") return false;
        // AM_OpenAttrTable has told the user already, so no second message follows.
        if (!AM_OpenAttrTable(TableName)) return false;
        amAttrTblExternal = false;
        const at::Variant area(AreaID), feature(FeatureID);
        if (!amAttrTbl->seek("=", area, feature)) {
            if (!CreateIfReqd) return false;
            TREVAST_MODULE::ObBeginTrans(kTag);
            begun = true;
            amAttrTbl->add_new();
            // The answer is ignored: a table without a defaults row still gets its record, just
            // with no defaults in it.
            AM_CopyDefaults(TableName);
            (*amAttrTbl)["AreaID"].set_value(area);
            (*amAttrTbl)["FeatureID"].set_value(feature);
            // Comes after the ids are set, because AM_CopyRecord reads them from the pending
            // record, and after the defaults, so that carried-over fields win over them.
            AM_CopyRecord(TableName, false);
            amAttrTbl->update();
            TREVAST_MODULE::ObCommitTrans(kTag);
            begun = false;
            // After an add, the recordset does not stand on the new row by itself; this moves it
            // there for callers that read or edit amAttrTbl next.
            amAttrTbl->go_to(amAttrTbl->last_modified());
        }
        if (MakeCurrent && FormState && FormState->seek("=", at::Variant::from_utf8(TableName)))
            at::MarkCurrent(area, feature);
        return true;
    } catch (const std::exception& e) {
        at::Report("Unexpected error in AM_SeekFeatureAttr:^n^1", e);
        // The record that could not be stored goes, and with the rollback so does the form
        // state's row that named it current.
        if (amAttrTbl && amAttrTbl->is_open()) DBMGR_MODULE::DropPendingRow(*amAttrTbl);
        // Guarded, so a rollback that fails does not replace the plain False with an exception.
        if (begun) platform::vb::resumeNext([&] { TREVAST_MODULE::ObRollback(kTag); });
        return false;
    }
}

bool AM_IsCurrentRecord(const std::string& TableName) {
    using platform::com::Variant;
    namespace vb = platform::vb;
    // A recordset past either end has no field values to compare, so this comes before any field
    // is read.
    if (!FormState || !amAttrTbl || amAttrTbl->eof() || amAttrTbl->bof()) return false;
    if (!FormState->seek("=", Variant::from_utf8(TableName))) return false;
    const Variant area = (*FormState)["CurrentAreaID"].value(), feature = (*FormState)["CurrentFeatureID"].value();
    if (area.vt == platform::com::VT_NULL || feature.vt == platform::com::VT_NULL) return false;
    return vb::CLng((*amAttrTbl)["AreaID"].value()) == vb::CLng(area) &&
           vb::CLng((*amAttrTbl)["FeatureID"].value()) == vb::CLng(feature);
}

bool AM_CopyLastRecord(const std::string& TableName, std::int32_t AreaID, std::int32_t FeatureID) {
    // Sought without MakeCurrent: otherwise this feature would become the current record and there
    // would be nothing left to copy from.
    if (!AM_SeekFeatureAttrib(TableName, AreaID, FeatureID, false, false)) return false;
    if (AM_IsCurrentRecord(TableName)) return false;
    AM_BeginEdit(AreaID, FeatureID);
    const bool copied = AM_CopyRecord(TableName, true);
    // Runs even when nothing was copied, because the undo group and the edit mode opened by
    // AM_BeginEdit must be ended. Errors from the two bracket calls go on to the caller.
    AM_EndEdit();
    return copied;
}

void AM_BeginEdit(std::int32_t AreaID, std::int32_t FeatureID) {
    namespace at = attrmgr_tables;
    using platform::com::Late;
    constexpr std::int32_t kTagEditAttributes = -20;
    const Late undo = ENGINECALL::Engine([] { return Late(Late(TREVAST_MODULE::MapDocument).get("Undo")); });
    ENGINECALL::Engine([&] { undo.call("Begin", {at::Variant(kTagEditAttributes)}); });
    // The group is open from here on, so any failure has to end it before the error goes on.
    try {
        const std::string text = "AreaID=" + std::to_string(AreaID) + '\x01' + "FeatureID=" + std::to_string(FeatureID);
        ENGINECALL::Engine([&] { undo.call("Add", {at::Variant::from_utf8(text)}); });
        // The external database's edit waits for its tables to be reached.
        if (!amAttrTbl || amAttrTblExternal) throw platform::vb::VbError(91);
        UNDO_MODULE::EditRecord(DBMGR_MODULE::Opened(AttribsDB), *amAttrTbl);
    } catch (...) {
        platform::vb::resumeNext([&] { at::EndUndoGroup(undo); });
        throw;
    }
    // Kept only once everything has succeeded; after a failed begin, AM_EndEdit must not find a
    // group that has already been ended.
    at::editUndo = undo;
}

void AM_EndEdit() {
    namespace at = attrmgr_tables;
    // Taken out first, so editUndo is empty afterwards whether or not the record can be stored,
    // and the group cannot be ended twice.
    const platform::com::Late undo = std::exchange(at::editUndo, {});
    try {
        if (!amAttrTbl) throw platform::vb::VbError(91);
        amAttrTbl->update();
    } catch (...) {
        // A record that cannot be stored still closes its undo group.
        if (amAttrTbl && amAttrTbl->is_open()) DBMGR_MODULE::DropPendingRow(*amAttrTbl);
        // Guarded, so the caller sees the error that stopped the store and not one from closing
        // the group.
        platform::vb::resumeNext([&] { at::EndUndoGroup(undo); });
        throw;
    }
    at::EndUndoGroup(undo);
}

// A substring search, so longer texts match only as a run in that order: "12" counts and "21" does
// not. Pass single characters to test for a digit.
bool FG_IsDigit(std::string_view c) { return std::string_view("0123456789").find(c) != std::string_view::npos; }

}  // namespace ATTRMGR_MODULE
