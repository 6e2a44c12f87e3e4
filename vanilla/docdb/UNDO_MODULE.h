// The row journal: every row the program adds, edits or deletes while a map operation is
// open goes through the three row operations in place of the plain recordset calls, so that
// undoing the operation in the engine reverses the database with it. The engine hands the
// program's entries back through the map control's Undo event (DoUndoAction); the Undo menu
// names a transaction by its tag (UndoTagToText).
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "vanilla/docdb/DBMGR_MODULE.h"

namespace UNDO_MODULE {

// 0 no engine transaction open, 1 one is open (rows are journalled), 2 the engine is undoing.
extern std::int16_t UndoState;
// The engine's undo manager of the open transaction; held while UndoState is not 0.
extern platform::com::Ptr<platform::com::IDispatch> UndoManager;
// The database the last name look-up answered (UndoDatabaseFromName,
// HOOKS_MODULE::HookDatabaseNameToHandle); unset when none did.
extern DBMGR_MODULE::DatabasePtr UndoDatabase;
// The key values of the next seek of UndoSeekRecord.
inline constexpr int MaxKeyValues = 14;
extern platform::com::Variant UndoKeyValues[MaxKeyValues];

// The program's own tags of the row journal and the feature texts.
inline constexpr std::int32_t TagDeleteFeatures = -1;
inline constexpr std::int32_t TagRestoreFeature = -2;
inline constexpr std::int32_t TagRecodeFeature = -3;
inline constexpr std::int32_t TagEditRecord = -4;
inline constexpr std::int32_t TagDeleteRecord = -5;
inline constexpr std::int32_t TagAddRecord = -6;
// A feature given its attribute form.
inline constexpr std::int32_t TagCreateObject = -28;

// ---- recording ----

// Stores the row the caller added (add_new, fields set), makes it the current row and, in
// state 1, journals its key (-6).
void AddNewRecordUpdate(platform::dao::Database& db, platform::dao::Recordset& table);
// In state 1 journals the current row as it is (-4); then puts it into edit mode. The caller
// sets fields and stores the row.
void EditRecord(platform::dao::Database& db, platform::dao::Recordset& table);
// In state 1 journals the current row (-5); then deletes it.
void DeleteRecord(platform::dao::Database& db, platform::dao::Recordset& table);
std::int16_t GetUndoState();
// The engine's transaction opened (1), closed (0) or is being undone (2).
void HookNewUndo(std::int16_t& code, platform::com::Ptr<platform::com::IDispatch>& manager);

// ---- texts ----

// "DB=", "Table=", "Index=" and every field of the current row; "" (after a message) for a
// table without a unique index.
std::string SerialiseRecord(platform::dao::Database& db, platform::dao::Recordset& table);
// The same three, then the fields of the row's key.
std::string SerialiseRecordKey(platform::dao::Database& db, platform::dao::Recordset& table);
// "AreaID=", "FeatureID=" and "OldTime=" (the feature's timestamp as a day number).
std::string SerialiseFeature(std::int32_t& areaID, std::int32_t& id);
// Takes the first pair off the text: its name and its value (a text, or Null).
void UndoExtractField(std::string& text, std::string& name, platform::com::Variant& value,
                      const std::string& separator);
// The database's file name without folders.
std::string UndoDatabaseName(platform::dao::Database& db);
// Sets UndoDatabase to the database of that file name, or leaves it unset.
void UndoDatabaseFromName(std::string& name);
// The index a row is journalled by: the primary one, else the last unique one; -1 for none.
std::int16_t UndoFindUniqueIndex(platform::dao::Recordset& table);
// The Undo menu's text for a tag.
std::string UndoTagToText(std::int32_t& tag);

// ---- replay ----

// Carries out one entry the engine hands back while undoing. `view` is the main window's
// map view.
void DoUndoAction(const platform::com::Late& view, std::int32_t& tag, std::string& text);
// Replays a row text (-4, -5) and a key text (-6).
void UndoRestoreRecord(std::string& text);
void UndoRemoveAddedRecord(std::string& text);
// Positions the recordset on the row whose key the text gives; True when found.
bool UndoSeekRecord(platform::dao::Recordset& table, const platform::dao::IndexDef& index, const std::string& text);
// Refreshes the object's compound children and broadcasts VALIDATE_OBJECT about it.
void ValidateUndoObject(std::int32_t& areaID, std::int32_t& id);

// A field's value as the row texts write it (Null as "__#NULL#__", Booleans "1" and "0",
// numbers in English format); also the layer attribute records' encoding.
std::string FieldValueText(const platform::dao::Field& field);

}  // namespace UNDO_MODULE
