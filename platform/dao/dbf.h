// The dBASE backend: a folder of .DBF tables opened as a database. Internal to platform_dao.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/dao.h"

namespace platform::dao::detail {

struct DatabaseState;

struct DbfTable {
    std::string file;  // the path on disk
    std::string name;  // the base name as on disk
    std::int64_t stamp = 0;  // modification time (ns) when last read
    std::int64_t bytes = 0;
};

struct DbfBackend {
    std::string folder;
    std::vector<DbfTable> tables;  // in the handle's copy, in the order first read

    // Reads the tables that are new or changed on disk into the handle's copy.
    void sync(DatabaseState& db);
    const DbfTable* find(std::string_view name) const;  // case-blind
    // Raises the error of a table the folder holds but could not be read (3049).
    void check_table(std::string_view name) const;
    bool writable(const DbfTable& t) const;
    // Writes `<name>.DBF` with the table's fields (3010 when a table of that name exists,
    // 3251 for Binary, Long binary and GUID fields) and reads it into the copy.
    void create_table(DatabaseState& db, const TableDef& table);
    // Makes the next sync read a table again.
    void forget(std::string_view name);
    // Writes the copy's row to its record (a new record when adding; its rowid becomes the
    // record's number + 1, answered in `new_rowid`).
    void write_row(DatabaseState& db, const std::string& table, std::int64_t rowid, bool adding,
                   std::int64_t* new_rowid);

private:
    void load(DatabaseState& db, DbfTable& t);
};

// The field names a table's definition gets in a .DBF: each cut to 10 bytes at a whole
// character; a cut name met before (case-blind) takes the first 10 - L bytes and the L
// digits of that earlier field's clash counter (0, 1, ...).
std::vector<std::string> dbf_field_names(const std::vector<FieldDef>& fields);

// A Memo field is made C(254), the widest text the format holds.
inline constexpr int kDbfMemoWidth = 254;
// The text cut at a whole UTF-8 character within `bytes` bytes.
std::string dbf_cut_text(std::string text, std::size_t bytes);

// Whether a connection text names the dBASE driver (compared case-blind up to its first ";").
bool is_dbase_connect(std::string_view connect);
// Opens a folder of .DBF files (3044 when it is no folder).
std::shared_ptr<DatabaseState> open_dbf_folder(std::string_view path, const OpenFlags& flags);

}  // namespace platform::dao::detail
