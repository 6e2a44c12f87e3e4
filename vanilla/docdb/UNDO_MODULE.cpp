#include "vanilla/docdb/UNDO_MODULE.h"

namespace UNDO_MODULE {

namespace com = platform::com;
namespace dao = platform::dao;

std::int16_t UndoState = 0;
com::Ptr<com::IDispatch> UndoManager;
DBMGR_MODULE::DatabasePtr UndoDatabase;
com::Variant UndoKeyValues[MaxKeyValues];

void AddNewRecordUpdate(dao::Database&, dao::Recordset& table) {
    table.update();
    table.go_to(table.last_modified());
}

void EditRecord(dao::Database&, dao::Recordset& table) { table.edit(); }

void DeleteRecord(dao::Database&, dao::Recordset& table) { table.remove(); }

std::int16_t GetUndoState() { return UndoState; }

void HookNewUndo(std::int16_t&, com::Ptr<com::IDispatch>&) {}

std::string SerialiseRecord(dao::Database&, dao::Recordset&) { return {}; }

std::string SerialiseRecordKey(dao::Database&, dao::Recordset&) { return {}; }

std::string SerialiseFeature(std::int32_t&, std::int32_t&) { return {}; }

void UndoExtractField(std::string&, std::string&, com::Variant&, const std::string&) {}

std::string UndoDatabaseName(dao::Database&) { return {}; }

void UndoDatabaseFromName(std::string&) {}

std::int16_t UndoFindUniqueIndex(dao::Recordset&) { return -1; }

std::string UndoTagToText(std::int32_t&) { return {}; }

void DoUndoAction(const com::Late&, std::int32_t&, std::string&) {}

void UndoRestoreRecord(std::string&) {}

void UndoRemoveAddedRecord(std::string&) {}

bool UndoSeekRecord(dao::Recordset&, const dao::IndexDef&, const std::string&) { return false; }

void ValidateUndoObject(std::int32_t&, std::int32_t&) {}

}  // namespace UNDO_MODULE
