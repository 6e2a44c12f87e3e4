#include "vanilla/host/COMM_MODULE.h"

#include "platform/dao/dao.h"
#include "platform/serial/ports.h"
#include "vanilla/docdb/DBMGR_MODULE.h"

namespace COMM_MODULE {

void CreateCommPortTable() {
    namespace dao = platform::dao;
    dao::TableDef table("CommPorts");
    table.add_field("CommPort", dao::FieldType::Integer);
    table.add_field("Settings", dao::FieldType::Text, 50);
    table.add_field("Owner", dao::FieldType::Integer);
    table.add_index(dao::IndexDef::make("CommPortIDX", "CommPort"));
    DBMGR_MODULE::Opened(DBMGR_MODULE::ConfigDB).tables().append(table);
}

std::int16_t GetCommPortCount() {
    std::int16_t count = 0;
    for (int port = 1; port <= 9; ++port)
        if (platform::serial::canOpen(port)) ++count;
    return count;
}

}  // namespace COMM_MODULE
