// Folders of dBASE tables opened as databases. Each table of the folder is read into a
// private in-memory SQLite database of the handle (rowid = record number + 1), so moves,
// field reads and the engine's SQL run as on any other handle; every row a recordset stores
// is written to its .DBF before `update` returns. The driver keeps no indexes.
#include "platform/dao/dbf.h"

#include <shapefil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/dao/internal.h"
#include "platform/sys/faults.h"

namespace platform::dao::detail {

namespace fs = std::filesystem;

namespace {

// Letters outside a-z keep their bytes, so names that differ in the case of an accented letter
// count as different wherever names are compared.
std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Judges bytes by their bit pattern: a lead byte fixes the length and the bytes after it must
// start with the bits 10. Windows-1252 text with accents usually fails, which is what `text_of`
// relies on: a lone 0xE9 asks for two continuation bytes.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length is tested before the loop below reads ahead, so a sequence cut off at the end
        // of the text is refused rather than read past.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

// Handles codes up to 0xFFFF, enough for the code page table. 0x20AC becomes E2 82 AC.
void put_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Windows-1252 bytes as UTF-8 (0x80-0x9F by the code page's table, the rest Latin-1).
std::string from_1252(std::string_view s) {
    static constexpr unsigned short high[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::string out;
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        put_utf8(out, c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c);
    }
    return out;
}

// Days from 1899-12-30 to a civil date.
long day_number(int y, int m, int d) {
    // The year is counted from March, which puts the leap day at its end; January and February
    // belong to the year before. 1970-01-01 is taken as year 1969, so era 4, yoe 369, doy 306 and
    // doe 135080. With 4 * 146097 that makes 719468, and the result is 25569.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569;
}

// The inverse of `day_number`; the two must change together or dates shift between reading and
// writing. 25569 gives z 719468, era 4, doe 135080, yoe 369 and doy 306; mp is 10, so the month is
// 1, the day 1 and the year 1970.
void civil_from_days(long z, int& y, int& m, int& d) {
    z += 719468 - 25569;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

struct Header {
    int records = 0;  // whole rows the file holds, at most the declared count
};

// The checks a table passes before the library reads it: every length the header gives is
// consistent, so no read leaves the file.
Header check_header(const std::string& file, const std::string& name) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) raise(err::CannotOpenFile, kDatabase, name);
    unsigned char h[32];
    const bool whole = std::fread(h, 1, 32, f) == 32;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    if (!whole) {
        std::fclose(f);
        raise(err::NotADatabase, kDatabase, name);
    }
    // Header numbers are stored low byte first. The top byte is widened before the shift so that
    // its high bit does not land in an int's sign.
    const long declared = static_cast<long>(h[4] | h[5] << 8 | h[6] << 16 | static_cast<unsigned long>(h[7]) << 24);
    const long header_length = h[8] | h[9] << 8;
    const long record_length = h[10] | h[11] << 8;
    // A header is 32 bytes, then 32 for each field, then one end byte: a length of 97 means two
    // fields. The minimum of 65 below is a table with one field.
    const long fields = (header_length - 33) / 32;
    bool sound = header_length >= 65 && header_length <= size && fields >= 1;
    long widths = 0;
    for (long i = 0; sound && i < fields; ++i) {
        unsigned char d[32];
        std::fseek(f, 32 + i * 32, SEEK_SET);
        // An end mark where a field description is due means the header claims more fields than it
        // describes.
        if (std::fread(d, 1, 32, f) != 32 || d[0] == 0x0D) {
            sound = false;
            break;
        }
        if (d[16] == 0) sound = false;
        widths += d[16];
    }
    std::fclose(f);
    // A row is its fields plus one byte for the deletion flag. Since a field of width 0 is
    // refused, a table that passes has a row length of at least 2, and the division below cannot
    // be by zero.
    if (!sound || record_length != widths + 1) raise(err::NotADatabase, kDatabase, name);
    Header out;
    // The file's size limits the declared count. With 1000 bytes, a header of 97 and rows of 30,
    // 903 / 30 leaves 30 whole rows even if the header declares 50.
    const long room = (size - header_length) / record_length;
    out.records = static_cast<int>(std::clamp(declared, 0L, std::max(room, 0L)));
    return out;
}

// The first .cpg file that opens beside the table decides, in either case of the suffix. Without
// one the answer is false, and `text_of` judges each value by its bytes.
bool reads_as_utf8(const std::string& file) {
    fs::path cpg = fs::path(file).replace_extension(".cpg");
    for (const char* ext : {".cpg", ".CPG"}) {
        cpg.replace_extension(ext);
        if (FILE* f = std::fopen(cpg.c_str(), "rb")) {
            char buf[32] = {};
            std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
            std::fclose(f);
            std::string text = upper_ascii(trim_blanks(std::string_view(buf, n)));
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            return text == "UTF-8" || text == "UTF8" || text == "65001";
        }
    }
    return false;
}

// The encoding is settled value by value when no .cpg names UTF-8. The bytes 63 61 66 E9 are not
// valid UTF-8, so they are converted and the last becomes C3 A9. Padding is stripped at both ends;
// null reads as empty.
std::string text_of(const char* raw, bool utf8) {
    std::string_view s(raw ? raw : "");
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (utf8 || valid_utf8(s)) return std::string(s);
    return from_1252(s);
}

FieldDef field_of(DBFHandle h, int i) {
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    int width = 0, decimals = 0;
    DBFGetFieldInfo(h, i, name, &width, &decimals);
    const char kind = DBFGetNativeFieldType(h, i);
    FieldDef f;
    f.name = name;
    switch (kind) {
    case 'C': f.type = FieldType::Text; f.size = std::clamp(width, 1, 255); break;
    case 'L': f.type = FieldType::Boolean; break;
    case 'D': f.type = FieldType::Date; break;
    case 'M': f.type = FieldType::Memo; break;
    case 'N':
    // Nine digits at most always fit a 32-bit Long. A wider whole number, or one with decimals,
    // becomes a Double, so a column's type follows from its width in the file and not from the
    // type it was created with.
    case 'F': f.type = decimals == 0 && width <= 9 ? FieldType::Long : FieldType::Double; break;
    default: f.type = FieldType::Text; f.size = std::clamp(width, 1, 255); break;
    }
    return f;
}

// Owns the handle and closes it on every way out, including a raised error. Copying is barred
// because two owners would close the same handle twice. `write_row` closes early and sets `h` to
// null for the same reason.
struct DbfFile {
    DBFHandle h = nullptr;
    explicit DbfFile(DBFHandle handle) : h(handle) {}
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;
    ~DbfFile() {
        if (h) DBFClose(h);
    }
};

}  // namespace

// The limit is in bytes, and the cut moves back to the start of a character so that none is split.
// "abcé" is 5 bytes; cut to 4, the first dropped byte is a continuation byte, so the result is
// "abc".
std::string dbf_cut_text(std::string text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) >> 6) == 2) --end;
    text.resize(end);
    return text;
}

// What follows the first semicolon is ignored, as are blanks and case, so "dBase IV;" matches.
bool is_dbase_connect(std::string_view connect) {
    connect = trim_blanks(connect);
    connect = connect.substr(0, connect.find(';'));
    return upper_ascii(trim_blanks(connect)) == "DBASE IV";
}

std::shared_ptr<DatabaseState> open_dbf_folder(std::string_view path, const OpenFlags& flags) {
    std::string name(path);
    std::error_code ec;
    if (path.empty() || !fs::is_directory(fs::path(name), ec)) raise(err::InvalidPath, kEngine, name);
    auto conn = std::make_shared<Connection>();
    if (sqlite3_open_v2(":memory:", &conn->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        raise(err::CannotOpenFile, kEngine, name);
    ready_connection(conn->db);
    auto state = std::make_shared<DatabaseState>();
    state->name = name;
    state->read_only = flags.read_only;
    state->conn = std::move(conn);
    state->schema = "main";
    state->dbf = std::make_shared<DbfBackend>();
    // Stored as an absolute path, so a later change of the working directory does not point the
    // handle at another folder.
    state->dbf->folder = fs::absolute(fs::path(name), ec).string();
    ++engine_state().open_handles;
    // Comes last because loading needs the connection, the schema name and the folder already in
    // place.
    state->dbf->sync(*state);
    return state;
}

// Brings the copy in line with the folder. A table is read again when its file's time or size
// differs from what was kept at the last load or write; otherwise its rows stay as they are. Files
// are taken in sorted order, so new tables join the list in an order that does not depend on the
// file system.
void DbfBackend::sync(DatabaseState& db) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (upper_ascii(it->path().extension().string()) != ".DBF") continue;
        if (!it->is_regular_file(ec)) continue;
        files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) continue;
        const std::int64_t stamp = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        auto found = std::find_if(tables.begin(), tables.end(), [&](const DbfTable& t) { return t.file == file.string(); });
        if (found != tables.end() && found->stamp == stamp && found->bytes == st.st_size) continue;
        // Loaded into a fresh entry, so the listed one keeps its old stamp and size until the load
        // has succeeded.
        DbfTable t;
        t.file = file.string();
        t.name = file.stem().string();
        t.stamp = stamp;
        t.bytes = st.st_size;
        // An outside table that cannot be read is left out of the list; opening it by name
        // reports why.
        try {
            load(db, t);
        } catch (const Error&) {
            // The failed load has rolled back, which brings the older copy of the table back. It
            // is dropped here so that stale rows are not served for a file that can no longer be
            // read.
            if (found != tables.end()) {
                exec(db.db(), "DROP TABLE IF EXISTS " + quote(found->name), kDatabase);
                tables.erase(found);
            }
            continue;
        }
        if (found != tables.end())
            *found = t;
        else
            tables.push_back(t);
    }
}

// The result points into `tables`, so it must not be kept across a `sync`, which can add or erase
// entries. Null means the name is not listed.
const DbfTable* DbfBackend::find(std::string_view name) const {
    const std::string wanted = upper_ascii(name);
    for (const auto& t : tables)
        if (upper_ascii(t.name) == wanted) return &t;
    return nullptr;
}

void DbfBackend::check_table(std::string_view name) const {
    // A .DBF the folder holds but the list left out (damaged) reports why.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (upper_ascii(it->path().extension().string()) != ".DBF") continue;
        // Called just for the error it raises; the header it returns is not used.
        if (upper_ascii(it->path().stem().string()) == upper_ascii(name) && !find(name))
            check_header(it->path().string(), it->path().filename().string());
    }
}

// Reads one file into a table of the same name, replacing any older copy. The header check comes
// before the library opens the file, because the library trusts the lengths it finds there.
void DbfBackend::load(DatabaseState& db, DbfTable& t) {
    const std::string shown = fs::path(t.file).filename().string();
    const Header header = check_header(t.file, shown);
    DbfFile f(DBFOpen(t.file.c_str(), "rb"));
    if (!f.h) raise(err::NotADatabase, kDatabase, shown);
    const bool utf8 = reads_as_utf8(t.file);
    const int count = DBFGetFieldCount(f.h);
    std::vector<FieldDef> fields;
    // The file's own type letters are kept beside the field definitions because the memo test
    // below goes by the letter.
    std::vector<char> kinds;
    for (int i = 0; i < count; ++i) {
        fields.push_back(field_of(f.h, i));
        kinds.push_back(DBFGetNativeFieldType(f.h, i));
    }
    // Names the file repeats keep their first column.
    std::vector<int> used;
    std::string columns;
    for (int i = 0; i < count; ++i) {
        bool twice = false;
        // SQLite compares column names without regard to ASCII case, so a repeated name would make
        // CREATE TABLE fail. `used` holds the file's field numbers that became columns; from here
        // on column k and field `used[k]` may differ.
        for (int u : used) twice = twice || upper_ascii(fields[static_cast<std::size_t>(u)].name) == upper_ascii(fields[static_cast<std::size_t>(i)].name);
        if (twice || fields[static_cast<std::size_t>(i)].name.empty()) continue;
        used.push_back(i);
        if (!columns.empty()) columns += ", ";
        columns += quote(fields[static_cast<std::size_t>(i)].name) + " " + declared_type(fields[static_cast<std::size_t>(i)]);
    }
    if (used.empty()) raise(err::NotADatabase, kDatabase, shown);
    // Dropping, creating and filling the table count as one step: an error on any row undoes them
    // together. A savepoint also works inside a transaction that is already open.
    exec(db.db(), "SAVEPOINT dbf_load", kDatabase);
    try {
        exec(db.db(), "DROP TABLE IF EXISTS " + quote(t.name), kDatabase);
        exec(db.db(), "CREATE TABLE " + quote(t.name) + " (" + columns + ")", kDatabase);
        std::string sql = "INSERT INTO " + quote(t.name) + " (rowid";
        for (int u : used) sql += ", " + quote(fields[static_cast<std::size_t>(u)].name);
        sql += ") VALUES (?1";
        // Parameter 1 is the rowid, so the column at position k of `used` is bound at k + 2.
        for (std::size_t k = 0; k < used.size(); ++k) sql += ", ?" + std::to_string(k + 2);
        sql += ")";
        Stmt ins(db.db(), sql, kDatabase);
        // Runs to the count from `check_header`, not the library's own, so rows missing from a
        // shortened file are not asked for.
        for (int r = 0; r < header.records; ++r) {
            // A deleted record is skipped but keeps its number. If record 1 of three is deleted,
            // the rowids are 1 and 3; closing the gap would make `write_row` write to the wrong
            // record.
            if (DBFIsRecordDeleted(f.h, r)) continue;
            sqlite3_reset(ins.get());
            // Resetting a statement keeps its bindings. Several branches below bind nothing to
            // mean Null, and without this they would repeat the previous row's value.
            sqlite3_clear_bindings(ins.get());
            ins.bind_int(1, r + 1);
            for (std::size_t k = 0; k < used.size(); ++k) {
                const int i = used[k];
                const int p = static_cast<int>(k) + 2;
                const auto& fd = fields[static_cast<std::size_t>(i)];
                if (kinds[static_cast<std::size_t>(i)] == 'M') continue;  // no memo file is read
                // A Boolean is never Null (the engine's Yes/No rule): no value is No.
                if (DBFIsAttributeNULL(f.h, r, i)) {
                    if (fd.type == FieldType::Boolean) ins.bind_int(p, 0);
                    continue;
                }
                const char* raw = DBFReadStringAttribute(f.h, r, i);
                if (!raw) continue;
                switch (fd.type) {
                case FieldType::Boolean: {
                    const char c = raw[0];
                    // True is stored as -1; any letter other than T or Y, in either case, reads as
                    // No.
                    ins.bind_int(p, c == 'T' || c == 't' || c == 'Y' || c == 'y' ? -1 : 0);
                    break;
                }
                case FieldType::Long: ins.bind_int(p, std::strtoll(raw, nullptr, 10)); break;
                case FieldType::Double: sqlite3_bind_double(ins.get(), p, std::strtod(raw, nullptr)); break;
                case FieldType::Date: {
                    int y = 0, m = 0, d = 0;
                    // The field holds eight digits, year first: "19700101" is stored as 25569.
                    // Blank dates and those with a month or day out of range stay Null.
                    if (std::sscanf(raw, "%4d%2d%2d", &y, &m, &d) == 3 && m >= 1 && m <= 12 && d >= 1 && d <= 31)
                        sqlite3_bind_double(ins.get(), p, static_cast<double>(day_number(y, m, d)));
                    break;
                }
                default: {
                    std::string text = text_of(raw, utf8);
                    // A field of blanks alone stays Null, since the file does not tell an empty
                    // text from a missing one.
                    if (!text.empty()) ins.bind_text(p, text);
                    break;
                }
                }
            }
            if (sqlite3_step(ins.get()) != SQLITE_DONE) raise_step(db.db(), kDatabase);
        }
    } catch (...) {
        // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE has to follow. The
        // results are ignored here to let the first error reach the caller.
        sqlite3_exec(db.db(), "ROLLBACK TO dbf_load; RELEASE dbf_load", nullptr, nullptr, nullptr);
        throw;
    }
    exec(db.db(), "RELEASE dbf_load", kDatabase);
}

// The folder is the database: a folder the user may not write is read-only, whatever its files.
bool DbfBackend::writable(const DbfTable& t) const {
    return platform::sys::canWrite(folder) && platform::sys::canWrite(t.file);
}

// Returns one name per field, in order, each at most 10 bytes and unique without regard to ASCII
// case. "DESCRIPTION_A", "DESCRIPTION_B" and "DESCRIPTION_C" are all cut to "DESCRIPTIO"; the
// second and third become "DESCRIPTI0" and "DESCRIPTI1".
std::vector<std::string> dbf_field_names(const std::vector<FieldDef>& fields) {
    const auto cut = [](const std::string& name, std::size_t bytes) {
        if (name.size() <= bytes) return name;
        std::size_t end = bytes;
        while (end > 0 && (static_cast<unsigned char>(name[end]) >> 6) == 2) --end;
        return name.substr(0, end);
    };
    std::vector<std::string> out;
    std::vector<int> counters;  // per final name
    for (const auto& f : fields) {
        std::string name = cut(f.name, 10);
        // A numbered name can itself be taken, so it is tested again until no clash is left.
        for (;;) {
            std::size_t clash = out.size();
            for (std::size_t k = 0; k < out.size(); ++k)
                if (upper_ascii(out[k]) == upper_ascii(name)) clash = k;
            if (clash == out.size()) break;
            const std::string digits = std::to_string(counters[clash]++);
            // The name gives up as many bytes as the digits need, which keeps the total within 10.
            name = cut(name, 10 - digits.size()) + digits;
        }
        out.push_back(name);
        counters.push_back(0);
    }
    return out;
}

void DbfBackend::create_table(DatabaseState& db, const TableDef& table) {
    sync(db);
    std::error_code ec;
    // Looks at the folder and not at `tables`, so a file that could not be loaded also blocks its
    // name and is not overwritten.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (upper_ascii(it->path().extension().string()) == ".DBF" &&
            upper_ascii(it->path().stem().string()) == upper_ascii(table.name))
            raise(err::TableExists, kTableDefs, table.name);
    // Refused before the file is created, so nothing is left on disk.
    for (const auto& f : table.fields)
        if (f.type == FieldType::Binary || f.type == FieldType::LongBinary || f.type == FieldType::Guid)
            raise(err::NotSupported, kTableDefs);
    const auto names = dbf_field_names(table.fields);
    const std::string file = (fs::path(folder) / (table.name + ".DBF")).string();
    // The encoding name makes the library write a .cpg file beside the table, which
    // `reads_as_utf8` finds when the table is loaded.
    DBFHandle h = DBFCreateEx(file.c_str(), "UTF-8");
    if (!h) raise(err::CannotOpenFile, kTableDefs, table.name);
    bool ok = true;
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        const auto& f = table.fields[i];
        const char* n = names[i].c_str();
        // Stays -1 for a type without a case below, which counts as a failure and removes the new
        // file.
        int added = -1;
        switch (f.type) {
        case FieldType::Text: added = DBFAddField(h, n, FTString, f.size == 0 ? 255 : f.size, 0); break;
        // Memos are stored as wide text columns inside the table, since `load` reads no memo file.
        case FieldType::Memo: added = DBFAddField(h, n, FTString, kDbfMemoWidth, 0); break;
        case FieldType::Boolean: added = DBFAddField(h, n, FTLogical, 1, 0); break;
        case FieldType::Byte: added = DBFAddField(h, n, FTInteger, 3, 0); break;
        case FieldType::Integer: added = DBFAddField(h, n, FTInteger, 6, 0); break;
        // Whole-number widths leave room for the sign and the longest value: -2147483648 takes 11
        // characters, -32768 takes 6, and a Byte needs 3.
        case FieldType::Long: added = DBFAddField(h, n, FTInteger, 11, 0); break;
        case FieldType::Single:
        case FieldType::Double: added = DBFAddField(h, n, FTDouble, 24, 15); break;
        case FieldType::Currency: added = DBFAddField(h, n, FTDouble, 20, 4); break;
        case FieldType::Date: added = DBFAddField(h, n, FTDate, 8, 0); break;
        default: break;
        }
        ok = ok && added >= 0;
    }
    // Closing writes out the header, so it has to come before the rename and before `sync` reads
    // the file.
    DBFClose(h);
    // shapelib names the file ".dbf" whatever it was given.
    const fs::path made = fs::path(file).replace_extension(".dbf");
    if (made != fs::path(file)) fs::rename(made, file, ec);
    if (!ok) {
        fs::remove(file, ec);
        fs::remove(fs::path(file).replace_extension(".cpg"), ec);
        raise(err::CannotOpenFile, kTableDefs, table.name);
    }
    sync(db);
}

// No ordinary file time equals -1, so the next `sync` reads the table again and replaces whatever
// rows the copy holds.
void DbfBackend::forget(std::string_view name) {
    const std::string wanted = upper_ascii(name);
    for (auto& t : tables)
        if (upper_ascii(t.name) == wanted) t.stamp = -1;
}

namespace {


// A number in a field of `width` at `decimals`, with fewer decimals when it is too wide;
// empty when its integer digits alone do not fit.
std::string number_text(double v, int width, int decimals) {
    char buf[400];
    // Decimals are given up one at a time, with rounding. 12345.678 in a width of 8 at 3 decimals
    // takes 9 characters; at 2 decimals "12345.68" fits. Shorter numbers are padded on the left to
    // the full width.
    for (int d = decimals; d >= 0; --d) {
        std::snprintf(buf, sizeof buf, "%*.*f", width, d, v);
        if (static_cast<int>(std::strlen(buf)) <= width) return buf;
    }
    return {};
}

int field_width(DBFHandle h, int i) {
    int width = 0, decimals = 0;
    DBFGetFieldInfo(h, i, nullptr, &width, &decimals);
    return width;
}

}  // namespace

// Copies one row from the handle's SQLite table to its file, so the row must already hold its new
// values there. An edit goes to record `rowid` - 1, an added row to the end of the file.
// `new_rowid`, when given, receives the row's final place.
void DbfBackend::write_row(DatabaseState& db, const std::string& table, std::int64_t rowid, bool adding,
                           std::int64_t* new_rowid) {
    const DbfTable* t = find(table);
    if (!t) raise(err::ObjectNotFound, kRecordset, table);
    if (!writable(*t)) raise(err::ReadOnly, kRecordset);
    DbfFile f(DBFOpen(t->file.c_str(), "rb+"));
    if (!f.h) raise(err::ReadOnly, kRecordset);
    const int count = DBFGetFieldCount(f.h);
    // Records count from 0, so a file with 5 records gets its new one at 5. Deleted records are
    // included in that count.
    const int record = adding ? DBFGetRecordCount(f.h) : static_cast<int>(rowid - 1);
    Stmt row(db.db(), "SELECT * FROM " + quote(t->name) + " WHERE rowid = ?1", kRecordset);
    row.bind_int(1, rowid);
    if (!row.step()) raise(err::RecordDeleted, kRecordset);
    const int columns = sqlite3_column_count(row.get());
    // Every number is checked before the first byte is written, so a refused row leaves
    // the file as it was.
    for (int c = 0; c < columns; ++c) {
        // Fields are matched by name, because columns left out by `load` shift the positions.
        const int i = DBFGetFieldIndex(f.h, sqlite3_column_name(row.get(), c));
        if (i < 0 || i >= count) continue;
        const char kind = DBFGetNativeFieldType(f.h, i);
        sqlite3_value* v = sqlite3_column_value(row.get(), c);
        if ((kind != 'N' && kind != 'F') || sqlite3_value_type(v) == SQLITE_NULL) continue;
        // Tested without decimals, the shortest form a number can take. If that fits, the write
        // below finds a form that fits too.
        if (number_text(sqlite3_value_double(v), field_width(f.h, i), 0).empty())
            raise(err::FieldTooSmall, kRecordset);
    }
    bool ok = true;
    std::vector<std::pair<std::string, std::string>> cut;  // texts cut to their field's bytes
    for (int c = 0; c < columns; ++c) {
        const char* column = sqlite3_column_name(row.get(), c);
        const int i = DBFGetFieldIndex(f.h, column);
        if (i < 0 || i >= count) continue;
        char fname[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(f.h, i, fname, &width, &decimals);
        const char kind = DBFGetNativeFieldType(f.h, i);
        sqlite3_value* v = sqlite3_column_value(row.get(), c);
        if (sqlite3_value_type(v) == SQLITE_NULL) {
            // The write stands before `&& ok`, so it is still made after an earlier one has
            // failed, while `ok` remembers the failure.
            ok = DBFWriteNULLAttribute(f.h, record, i) && ok;
            continue;
        }
        switch (kind) {
        case 'L': ok = DBFWriteLogicalAttribute(f.h, record, i, sqlite3_value_int64(v) ? 'T' : 'F') && ok; break;
        case 'D': {
            int y = 0, m = 0, d = 0;
            // The file keeps just the day, so the time is dropped: 25569.75 is written as
            // 19700101.
            civil_from_days(static_cast<long>(std::floor(sqlite3_value_double(v))), y, m, d);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
            ok = DBFWriteAttributeDirectly(f.h, record, i, static_cast<void*>(buf)) && ok;
            break;
        }
        case 'N':
        case 'F': {
            std::string text = number_text(sqlite3_value_double(v), width, decimals);
            if (text.empty()) raise(err::FieldTooSmall, kRecordset);
            ok = DBFWriteAttributeDirectly(f.h, record, i, text.data()) && ok;
            break;
        }
        default: {
            std::string text(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             static_cast<std::size_t>(sqlite3_value_bytes(v)));
            const std::size_t whole = text.size();
            // The field's width counts bytes, so text with accents can be cut although its number
            // of characters would fit.
            text = dbf_cut_text(std::move(text), static_cast<std::size_t>(width));
            ok = DBFWriteStringAttribute(f.h, record, i, text.c_str()) && ok;
            if (text.size() != whole) cut.emplace_back(column, text);
            break;
        }
        }
    }
    if (!ok) raise(err::DiskError, kRecordset);
    // Closed before the file's time and size are read below, so that they describe the finished
    // file. The null keeps the destructor from closing the handle again.
    DBFClose(f.h);
    f.h = nullptr;
    // The copy holds what the file holds.
    sqlite3_reset(row.get());
    for (const auto& [column, text] : cut) {
        Stmt set(db.db(), "UPDATE " + quote(t->name) + " SET " + quote(column) + " = ?1 WHERE rowid = ?2", kRecordset);
        set.bind_text(1, text);
        set.bind_int(2, rowid);
        set.step();
    }
    // The row's place in the handle's copy is its record number.
    if (adding && rowid != record + 1) {
        // If the copy holds the new row at 5 but the file put it in record 5, the row moves to 6.
        // Later edits find the record from the rowid and would otherwise change another one.
        Stmt move(db.db(), "UPDATE " + quote(t->name) + " SET rowid = ?1 WHERE rowid = ?2", kRecordset);
        move.bind_int(1, record + 1);
        move.bind_int(2, rowid);
        move.step();
    }
    if (new_rowid) *new_rowid = record + 1;
    // The file now matches the copy.
    struct stat st {};
    if (::stat(t->file.c_str(), &st) == 0) {
        // Keeping the new time and size stops the next `sync` from loading the whole table again
        // because of this write.
        auto& kept = const_cast<DbfTable&>(*t);
        kept.stamp = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        kept.bytes = st.st_size;
    }
}

}  // namespace platform::dao::detail
