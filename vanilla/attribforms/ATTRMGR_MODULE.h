// Attribute records and tables: the document's attribute database (ATTRIBS.MDB) in the
// document database folder, unset for a document without one. FORMMGR_MODULE's
// CloseCustomDatabases closes it with the forms database.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dao/dao.h"

namespace ATTRMGR_MODULE {

extern std::shared_ptr<platform::dao::Database> AttribsDB;
// Its path in the document database folder, set by InitAttribDatabase.
extern std::string AttribsDBPath;

// Sets the path and opens the attribute database when the file is there (shared; read-only
// while the document's databases are).
void InitAttribDatabase();

// The 0-based position of the field in the attribute database's definition of the table
// (names compared whatever their case); -1 when the table or the field is not there.
std::int32_t AM_FieldIndex(const std::string& tableName, const std::string& fieldName);
// The field's flag character, from the table's FormState row (FieldFlags, one character per
// field in table order); "" without a row, a field or a character for it.
std::string AM_GetFieldAttribute(const std::string& TableName, const std::string& fieldName);

// Whether the text occurs in "0123456789" (so the empty text counts).
bool FG_IsDigit(std::string_view c);

}  // namespace ATTRMGR_MODULE
