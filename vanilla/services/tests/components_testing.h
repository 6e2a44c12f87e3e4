// The Components table of a component database, as the tests and benches of the component
// list make it.
#pragma once

#include "platform/dao/dao.h"

namespace components_testing {

inline void CreateComponentsTable(platform::dao::Database& db) {
    platform::dao::TableDef t("Components");
    t.add_field("ModuleName", platform::dao::FieldType::Text, 100)
        .add_field("ModulePath", platform::dao::FieldType::Text, 255)
        .add_field("Version", platform::dao::FieldType::Text, 50)
        .add_field("Date", platform::dao::FieldType::Date)
        .add_field("COMType", platform::dao::FieldType::Text, 50)
        .add_field("COMInfo", platform::dao::FieldType::Text, 255);
    db.tables().append(t);
}

}  // namespace components_testing
