// The export side of a transfer for tests: the export filter test module registered by the
// application's manager from a settings file, its record of calls, feature-ID files, and a
// table opened for a table request as a host would open it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/exchange/MODMAN.h"
#include "core/exchange/NOTICES.h"
#include "core/exchange/tests/exptest_module.h"
#include "core/view/COREAPP.h"
#include "platform/com/loader.h"
#include "platform/dao/dao.h"
#include "platform/sys/library.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

namespace exporttest {

// A feature-ID file of groups (area ID, feature IDs...) in the test home.
inline std::string WriteFID(const std::vector<std::vector<std::uint32_t>>& groups,
                            const std::string& name = "list.fid") {
    const std::string path = (platform::testing::testHome() / name).string();
    std::ofstream out(path, std::ios::binary);
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    for (const auto& group : groups) {
        for (std::uint32_t v : group) put(v);
        put(0);
    }
    put(0);
    return path;
}

inline exptest::Log& ExportLog() {
    platform::sys::NativeLibrary* module =
        platform::com::ModuleLoader::load(std::string(exptest::MODULE_NAME) + ".DLL");
    EXPECT_NE(module, nullptr);
    return *module->function<exptest::LogFunction>("exptest_log")();
}

// The export test module registered by the application's manager from a settings file,
// its record of calls cleared, for as long as the object lives.
class ExportModule {
public:
    ExportModule() {
        platform::sys::setEnv("ORBEL_MODULE_PATH", EXPTEST_FOLDER);
        const std::string ini = (platform::testing::testHome() / "modules.ini").string();
        std::ofstream(ini) << "[Modules]\nExport.1=" << exptest::MODULE_NAME << "\n";
        EXPECT_TRUE(GetModuleManager()->LoadModules(ini.c_str()));
        EXPECT_EQ(GetModuleManager()->GetCount(), 1);
        ExportLog() = exptest::Log();
    }
    ~ExportModule() {
        GetModuleManager()->RemoveAll();
        platform::sys::unsetEnv("ORBEL_MODULE_PATH");
    }
    ExportModule(const ExportModule&) = delete;
    ExportModule& operator=(const ExportModule&) = delete;
};

// Answers the request with a new database in the test home holding the table asked for.
inline void OpenRequestedTable(clsTableRequest* request) {
    static int opened = 0;
    auto db = platform::dao::Engine::instance().create(
        (platform::testing::testHome() / ("attrib" + std::to_string(++opened) + ".mdb")).string());
    platform::dao::TableDef t(request->table);
    t.add_field("ID", platform::dao::FieldType::Long);
    db->tables().append(t);
    request->recordset = db->open_recordset(request->table).release();
}

}  // namespace exporttest
