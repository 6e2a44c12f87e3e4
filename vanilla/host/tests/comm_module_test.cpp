#include "vanilla/host/COMM_MODULE.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/registry.h"
#include "vanilla/docdb/tests/docdb_testing.h"

namespace {

namespace dao = platform::dao;
namespace reg = platform::registry;

using CommPorts = docdb_testing::DocDbTest;

TEST_F(CommPorts, TheTableIsMadeInTheConfigurationDatabaseOnce) {
    OpenNewDocumentTables();
    COMM_MODULE::CreateCommPortTable();
    const dao::TableDef table = DBMGR_MODULE::ConfigDB->tables().find("CommPorts");
    ASSERT_EQ(table.fields.size(), 3u);
    EXPECT_EQ(table.fields[0].name, "CommPort");
    EXPECT_EQ(table.fields[0].type, dao::FieldType::Integer);
    EXPECT_EQ(table.fields[1].name, "Settings");
    EXPECT_EQ(table.fields[1].type, dao::FieldType::Text);
    EXPECT_EQ(table.fields[1].size, 50);
    EXPECT_EQ(table.fields[2].name, "Owner");
    EXPECT_EQ(table.fields[2].type, dao::FieldType::Integer);
    ASSERT_EQ(table.indexes.size(), 1u);
    EXPECT_EQ(table.indexes[0].name, "CommPortIDX");
    EXPECT_EQ(table.indexes[0].fields_text(), "+CommPort");
    // Rows go in as the settings routines write them; the file holds the table.
    DBMGR_MODULE::ConfigDB->execute("INSERT INTO CommPorts (CommPort, Settings, Owner) VALUES (2, '4800,N,8,1', 0)");
    EXPECT_NE(docdb_testing::sqlite3_cli(DBMGR_MODULE::ConfigPath, "SELECT * FROM CommPorts;").find("4800,N,8,1"),
              std::string::npos);
    // A second creation is the database's error for the caller.
    try {
        COMM_MODULE::CreateCommPortTable();
        ADD_FAILURE() << "no error";
    } catch (const platform::vb::VbError& e) {
        EXPECT_EQ(e.number(), 3010);
    }
}

TEST_F(CommPorts, TheCountIsThePortsAmongOneToNineWhoseDeviceOpensNow) {
    const std::string plain = TREVAST_MODULE::HomeDir + "plain-file";
    std::ofstream(plain) << "x";
    auto key = reg::Key::create(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Serial");
    ASSERT_TRUE(key);
    for (int port = 1; port <= 10; ++port) key->setString("COM" + std::to_string(port), TREVAST_MODULE::HomeDir + "gone");
    EXPECT_EQ(COMM_MODULE::GetCommPortCount(), 0);
    // A terminal device that opens at once (the pseudo-terminal multiplexer), twice; a plain
    // file is no port; COM10 is beyond the count.
    key->setString("COM2", "/dev/ptmx");
    key->setString("COM9", "/dev/ptmx");
    key->setString("COM5", plain);
    key->setString("COM10", "/dev/ptmx");
    EXPECT_EQ(COMM_MODULE::GetCommPortCount(), 2);
}

}  // namespace
