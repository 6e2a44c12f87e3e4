#include "vanilla/services/INDEX_MODULE.h"

#include "platform/dao/dao.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "vanilla/services/STDFMT_MODULE.h"

namespace INDEX_MODULE {

namespace {

// Every field with the ascending marker, as the engine reports an index's fields; a list
// that already begins with one is taken as it stands.
std::string AscendingFields(const std::string& fields) {
    if (fields.starts_with('+')) return fields;
    std::string out = "+";
    for (const char c : fields) {
        out += c;
        if (c == ';') out += '+';
    }
    return out;
}

}  // namespace

bool CreateIndexIfMissing(platform::dao::Database& database, std::string_view tableName, std::string& fieldList,
                          std::string& indexName, bool unique) {
    namespace dao = platform::dao;
    fieldList = AscendingFields(fieldList);
    try {
        dao::TableDef table = database.tables().find(tableName);
        for (const dao::IndexDef& index : table.indexes) {
            if (index.fields_text() == fieldList) {
                indexName = index.name;
                return true;
            }
        }
        dao::IndexDef index = dao::IndexDef::make(indexName, fieldList, unique);
        platform::vb::MsgBox(STDFMT_MODULE::StdFmtMsg("About to create index.^nThis could take some time."), 48);
        table.append_index(std::move(index));
        return true;
    } catch (const platform::vb::VbError&) {
        return false;
    }
}

}  // namespace INDEX_MODULE
