#include "vanilla/themes/SCHEMES_MODULE.h"

#include <memory>

#include "lib/string/STRING_MODULE.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"

namespace SCHEMES_MODULE {

namespace dao = platform::dao;
using platform::com::Variant;

void ResetCurrentLayerScheme() { DBMGR_MODULE::ConfigDB->execute("UPDATE LayerSchemes SET IsCurrent = IsDefault"); }

std::string GetLayerSchemes() {
    std::string names;
    auto schemes = DBMGR_MODULE::ConfigDB->open_recordset("SELECT Name FROM LayerSchemes", dao::Database::Kind::Snapshot,
                                                          dao::Database::None);
    for (; !schemes->eof(); schemes->move_next()) {
        const Variant name((*schemes)["Name"].value());
        if (name.vt == platform::com::VT_BSTR) names += platform::vb::CStr(name);
        names += '\x01';
    }
    schemes->close();
    return names;
}

std::string LayerSchemeTableName(const std::string& name, bool bracketed) {
    return bracketed ? "[LayerScheme: " + name + "]" : "LayerScheme: " + name;
}

void RenameLayerInSchemes(const std::string& oldName, const std::string& newName) {
    std::string schemes = GetLayerSchemes();
    while (!schemes.empty()) {
        const std::string scheme = stringlib::Token2(schemes, "\x01");
        const std::string table = dao::quote_name(LayerSchemeTableName(scheme, false));
        auto remove = DBMGR_MODULE::ConfigDB->query("DELETE FROM " + table + " WHERE Name = [NewName]");
        remove->set_param("NewName", Variant::from_utf8(newName));
        remove->execute();
        auto rename = DBMGR_MODULE::ConfigDB->query("UPDATE " + table + " SET Name = [NewName] WHERE Name = [OldName]");
        rename->set_param("NewName", Variant::from_utf8(newName));
        rename->set_param("OldName", Variant::from_utf8(oldName));
        rename->execute();
    }
}

}  // namespace SCHEMES_MODULE
