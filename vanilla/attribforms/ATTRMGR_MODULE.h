// Attribute records and tables: the document's attribute database (ATTRIBS.MDB) in the
// document database folder, unset for a document without one; its FormState table (each
// attribute table's current record and per-field copy flags); the current attribute record
// (amAttrTbl) that the forms and extensions read and write; the undoable edit of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/variant.h"
#include "platform/dao/dao.h"

namespace ATTRMGR_MODULE {

extern std::shared_ptr<platform::dao::Database> AttribsDB;
// Its path in the document database folder, set by InitAttribDatabase.
extern std::string AttribsDBPath;

// Sets the path and opens the attribute database when the file is there (shared; read-only
// while the document's databases are), forgets amAttrTbl and FormState and opens the tables
// (OpenAttribTables).
void InitAttribDatabase();
// CloseAttribTables, then closes and forgets the database; every error is ignored.
void CloseAttribDatabase();

// The 0-based position of the field in the attribute database's definition of the table
// (names compared whatever their case); -1 when the table or the field is not there.
std::int32_t AM_FieldIndex(const std::string& tableName, const std::string& fieldName);
// The field's flag character, from the table's FormState row (FieldFlags, one character per
// field in table order); "" without a row, a field or a character for it.
std::string AM_GetFieldAttribute(const std::string& TableName, const std::string& fieldName);

// Sets the field's flag character to the first character of the flag; a table without a
// FormState row, a field it does not have or a position beyond FieldFlags raises 5.
void AM_SetFieldAttribute(const std::string& TableName, const std::string& fieldName, const std::string& flag);

// The current attribute recordset: the table last opened by AM_SeekFeatureAttrib, on the
// record last sought or made (handed to extensions as a face sharing it); and the tables
// OpenAttribTables opens when the database has them.
extern std::shared_ptr<platform::dao::Recordset> amAttrTbl;
extern std::shared_ptr<platform::dao::Recordset> FormState;
extern std::shared_ptr<platform::dao::Recordset> LayerMappings;
extern std::shared_ptr<platform::dao::Recordset> UDLSmappings;
// True while amAttrTbl is a table of an external attribute database (none is reached yet).
extern bool amAttrTblExternal;

// Opens the database at AttribsDBPath when it is not open, then each of FormState (on
// FormNameIDX), LayerMappings and UDLSmappings that is not open and that the database has,
// and fires "OpenAttribTables" to AttribSink.
void OpenAttribTables();
// Closes and forgets the four recordsets, then fires "CloseAttribTables" to AttribSink.
void CloseAttribTables();
// Forgets the four recordsets without a word (their database is closing).
void ForgetAttribTables();

// Opens the table as amAttrTbl on FeatureUIDIDX; False, after "Unexpected error in
// AM_OpenAttrTable:^n^1", with amAttrTbl none.
bool AM_OpenAttrTable(const std::string& TableName);
// Copies every field of the table's defaults row (AreaID and FeatureID 2147483647) into the
// record being added in amAttrTbl; False when the table has none (a failure is told as
// "Unexpected error in AM_CopyDefaults:^n^1").
bool AM_CopyDefaults(const std::string& TableName);
// A counter's next value: a number plus the step; a text with its last run of digits counted
// (leading zeros go), or "1" added when it has none; cut to `size` characters.
platform::com::Variant AM_IncrementValue(const VARIANT& value, std::int32_t size, std::int32_t step);
// Copies the flagged fields of the table's current record (FormState) into amAttrTbl's record
// (C as they are, A and D counted up or down) and makes that record the current one; False
// without a FormState row, when the table does not copy (CopyCurrent, unless forced) or has no
// current record. Failures are told ("Unexpected error in AM_CopyRecord:^n^1") and False.
bool AM_CopyRecord(const std::string& TableName, bool forced);
// Leaves amAttrTbl on the feature's record of the document's own attribute table, adding
// the record (from the defaults row, AreaID and FeatureID set, then the current record's
// flagged fields, in a transaction of its own) when asked; with
// MakeCurrent the record becomes the table's current one in FormState. True when found or
// made. A table of an external attribute database is not reached yet: False. A failure says
// "Unexpected error in AM_SeekFeatureAttr:^n^1", rolls back what it began and answers False.
bool AM_SeekFeatureAttrib(const std::string& TableName, std::int32_t AreaID, std::int32_t FeatureID,
                          bool CreateIfReqd, bool MakeCurrent);

// Whether amAttrTbl stands on the table's current record (its FormState row's
// CurrentAreaID and CurrentFeatureID); False without a row or a record.
bool AM_IsCurrentRecord(const std::string& TableName);
// The form's copy command: copies the table's current record's flagged fields into the
// feature's existing record, whatever CopyCurrent says, as an undoable edit; False when the
// feature has no record or its record is the current one.
bool AM_CopyLastRecord(const std::string& TableName, std::int32_t AreaID, std::int32_t FeatureID);
// Bracket an undoable edit of amAttrTbl's record: the map document's undo group -20 with the
// feature's ids, the record's old values journalled and the record put into edit mode; the end
// stores the record and closes the group (closed too when the store fails).
void AM_BeginEdit(std::int32_t AreaID, std::int32_t FeatureID);
void AM_EndEdit();

// Whether the text occurs in "0123456789" (so the empty text counts).
bool FG_IsDigit(std::string_view c);

}  // namespace ATTRMGR_MODULE
