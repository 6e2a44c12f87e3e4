// The check of the engine against the document database: the engine's feature ids of every
// loaded area are copied into core.mdb in the home folder, rows the engine does not hold are
// removed from the area tables (not deleted rows nor compound objects' rows), rows are added
// for engine features that have none, and each change is logged to validate.log in the home
// folder.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "vanilla/docdb/DBMGR_MODULE.h"

namespace VALIDATE_MODULE {

// ---- state during a validation ----

// The log's path; set by the first line logged; core.mdb while it is open; the rows of the
// checked areas' tables (100 % of both checks).
extern std::string ValidateLogFile;
extern bool ValidateChangesLogged;
extern DBMGR_MODULE::DatabasePtr CoreFeatureDB;
extern std::int32_t ValidationTotal;
// The loaded areas whose feature ids or table could not be read: both checks leave them
// alone, so none of their rows is taken for one the engine lacks.
extern std::set<std::int32_t> UncheckedAreas;

// The whole validation with its outcome message. With the document database closed it opens
// and changes nothing and reports the closed database; any other error closes the progress
// dialog, closes and deletes core.mdb and shows the error's description.
void ValidateDocument();
// Sets the log's path, deletes the log (a missing one is no error), clears the changes flag.
void ResetValidateLog();
void ValidateLogPath();
// Appends the text and CR LF to the log; sets the changes flag.
void LogValidateLine(std::string_view text);
// Makes core.mdb afresh and fills it with the engine's ids of the loaded areas.
void BuildCoreFeatureDatabase();
// Removes the rows of the loaded areas' tables whose feature the engine does not hold.
void CheckDatabaseAgainstCore();
// Adds a row on the Constructions layer for every engine feature without one; closes the
// progress dialog.
void CheckCoreAgainstDatabase();
// Deletes core.mdb when it exists (closing it first when it is open).
void DeleteCoreFeatureDatabase();
// HomeDir + "core.mdb".
std::string CoreFeatureDBPath();

}  // namespace VALIDATE_MODULE
