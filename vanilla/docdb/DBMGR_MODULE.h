// The document databases: TREVAST.MDB (areas, their feature tables, layers and the other
// document tables), the document's CONFIG.MDB and, for a document database that cannot be
// written, LOCAL.MDB in the state folder. Opening a document finds and opens the set and the
// shared table recordsets every part of the document database works on; saving closes them
// for the checkpoint and reopens them; an import runs inside one workspace transaction.
// Also the table builder over field lists and the removal of a feature's row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/vb/error.h"

namespace DBMGR_MODULE {

using DatabasePtr = std::shared_ptr<platform::dao::Database>;
using RecordsetPtr = std::shared_ptr<platform::dao::Recordset>;

// No area, no id: in look-ups and walks.
inline constexpr std::int32_t NoID = 2147483647;

// ---- state ----

// The folder of the document's databases (ends with a separator).
extern std::string DocDBPath;
// DocDBPath + "TREVAST.MDB"; the document's CONFIG.MDB (in the state folder in read-only
// mode); the home folder's CONFIG.MDB; empty, or the state folder's LOCAL.MDB in read-only
// mode (a non-empty LocalPath marks that mode).
extern std::string TrevastPath;
extern std::string ConfigPath;
extern std::string StartupConfigPath;
extern std::string LocalPath;
// TREVAST.MDB could only be opened read-only.
extern bool DocDBReadOnly;

// TREVAST.MDB; the working database (a second handle on TREVAST.MDB, or LOCAL.MDB);
// the document's CONFIG.MDB.
extern DatabasePtr TrevastDB;
extern DatabasePtr WorkDB;
extern DatabasePtr ConfigDB;

// The shared table-type recordsets, each possibly unset.
extern RecordsetPtr ErrorsTable;       // ConfigDB
extern RecordsetPtr LayerConfigTable;  // ConfigDB
extern RecordsetPtr MapTextTable;      // TrevastDB
extern RecordsetPtr AreasTable;        // TrevastDB
extern RecordsetPtr StationsTable;     // TrevastDB
extern RecordsetPtr LayersTable;       // WorkDB in read-only mode, else TrevastDB
extern RecordsetPtr LayerGroupsTable;  // as Layers

// The id of the layer "Centre Line of Road", 0 when there is none.
extern std::int32_t CentreLineLayerID;
// [General] MoveIDClashes; 0 when not numeric.
extern std::int16_t MoveIDClashesSetting;

// The object behind a handle or shared recordset; one that is not open is the run time's
// "object not set" (91), never a null dereference.
template <class T>
T& Opened(const std::shared_ptr<T>& handle) {
    if (!handle) platform::vb::raise(platform::vb::err::ObjectNotSet);
    return *handle;
}
// A row being added or edited that could not be stored is dropped before the error leaves,
// so the shared recordset is not left in the middle of an edit.
void DropPendingRow(platform::dao::Recordset& table);

// ---- opening and closing ----

// Finds and opens the database set of the document being opened (DocumentFilePath): the
// state folder's TREVAST.MDB, else the document file's folder's; repairs a damaged one once,
// falls back to the read-only mode on one that cannot be written; opens the shared
// recordsets, sets up the layer tables, finds the system layers and opens the forms and
// attribute databases. A fault it cannot handle is shown and ends the program.
void OpenDocumentDatabases();
// Opens every handle and shared recordset not open; reopens the open area table.
void OpenDocumentTables();
// OpenDocumentTables, the "Centre Line of Road" look-up, the open-database hook and the
// form schema. ReopenDocumentTables does the same after a save.
void InitDocumentTables();
void ReopenDocumentTables();
// The close-database hook, CloseDocumentTables, the form schema closed, CLOSEDATABASES
// broadcast.
void CloseDocumentDatabases();
// Closes the recordsets and database handles; the open area's id is kept.
void CloseDocumentTables();
// Closes the databases and appends their files to `files`; True when the caller may
// checkpoint (the databases then stay closed until ReopenDocumentTables).
bool CheckpointDatabases(std::string& files);
// Prepares the tables for an import and begins a transaction.
void OpenDBForImport();
// Rolls the import transaction back or commits it; closes the open area table.
void CloseDBForImport(bool rollback);
// Closes a recordset when it is set (inside a transaction: commits it first, with a note);
// the caller resets it.
void CloseTable(RecordsetPtr& table);
// Moves to the first row; False when the move fails (an empty table).
bool TryMoveFirst(platform::dao::Recordset& table);

// Appends every row of the table of the file at `path` to the table of the same name in the
// document database (the working database in read-only mode, where Layers and LayerGroups
// live).
void AppendRowsFrom(const std::string& table, const std::string& path);

// ---- tables from field lists, feature rows ----

// Appends a new table to TREVAST.MDB from fields "name=type,size" separated by the
// character of code 1; a key field gets a unique primary index named after it plus "IDX".
void CreateTableFromList(const std::string& tableName, const std::string& fieldList, const std::string& keyField);
// 0 Boolean, 1 Integer, 2 Long, 3 Single, 4 Double, 5 Date, 6 Text, anything else Integer.
std::int16_t FieldTypeFromCode(const platform::com::VARIANT& code);
// Deletes the feature's row from its area's table through the undo journal.
void DeleteFeatureRow(std::int32_t areaID, std::int32_t featureID);

// ---- feature references ----

// The tables of other databases that point at features (CONFIG.MDB's FeatureReferences):
// the rows of a removed area or a destroyed feature are deleted, a renumbered feature's are
// rewritten. None of it is journalled.
void DeleteAreaReferences(std::int32_t areaID);
void DeleteFeatureReferences(std::int32_t areaID, std::int32_t featureID);
// Moves or renumbers the feature's own row, then rewrites every row that points at it.
void RenumberFeature(std::int32_t& oldAreaID, std::int32_t& oldFeatureID, std::int32_t& newAreaID,
                     std::int32_t& newFeatureID);

}  // namespace DBMGR_MODULE
