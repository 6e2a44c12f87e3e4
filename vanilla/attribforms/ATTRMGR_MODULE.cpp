#include "vanilla/attribforms/ATTRMGR_MODULE.h"

#include "platform/com/typelib.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"

namespace ATTRMGR_MODULE {

std::shared_ptr<platform::dao::Database> AttribsDB;
std::string AttribsDBPath;

void InitAttribDatabase() { FORMMGR_MODULE::OpenCustomDatabase(AttribsDB, AttribsDBPath, "ATTRIBS.MDB"); }

std::int32_t AM_FieldIndex(const std::string& tableName, const std::string& fieldName) {
    if (!AttribsDB) return -1;
    platform::dao::TableList tables = AttribsDB->tables();
    if (!tables.contains(tableName)) return -1;
    const platform::dao::TableDef table = tables.find(tableName);
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        if (platform::com::same_name(table.fields[i].name, fieldName)) return static_cast<std::int32_t>(i);
    return -1;
}

std::string AM_GetFieldAttribute(const std::string& TableName, const std::string& fieldName) {
    if (!AttribsDB || !AttribsDB->tables().contains("FormState")) return {};
    const std::unique_ptr<platform::dao::Recordset> rows = AttribsDB->open_recordset("FormState");
    rows->set_index("FormNameIDX");
    if (!rows->seek("=", platform::com::Variant::from_utf8(TableName))) return {};
    const platform::com::Variant value = (*rows)["FieldFlags"].value();
    const std::string flags = value.vt == platform::com::VT_NULL ? std::string() : platform::vb::CStr(value);
    const std::int32_t position = AM_FieldIndex(TableName, fieldName);
    if (position < 0 || static_cast<std::size_t>(position) >= flags.size()) return {};
    return flags.substr(static_cast<std::size_t>(position), 1);
}

bool FG_IsDigit(std::string_view c) { return std::string_view("0123456789").find(c) != std::string_view::npos; }

}  // namespace ATTRMGR_MODULE
