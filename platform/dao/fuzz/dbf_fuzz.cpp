// Feeds arbitrary bytes as a .DBF in a folder opened as a dBASE database: opening the table
// and reading every row of it must end in a value or an error of the engine, never outside.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dao/dao.h"

namespace dao = platform::dao;

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/dbf_fuzz.XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) std::abort();
        return std::string(made);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = Folder() + "/T.DBF";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    try {
        auto db = dao::Engine::instance().open(Folder(), dao::OpenFlags{false, true, "dBase IV;"});
        auto rs = db->open_recordset("t");
        for (; !rs->eof(); rs->move_next())
            for (int i = 0; i < rs->fields().count(); ++i) (void)rs->fields().at(i).value();
        db->close();
    } catch (const dao::Error&) {
    }
    std::remove(file.c_str());
    return 0;
}
