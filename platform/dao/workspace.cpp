// The workspace's connection and its transactions, the locks that make opens exclusive,
// repair and compaction, and the engine's options.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/dao/dao.h"
#include "platform/dao/internal.h"
#include "platform/sys/sys.h"

namespace platform::dao {

using namespace detail;
namespace fs = std::filesystem;

namespace detail {

void ready_connection(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    register_jet_functions(db);
}

void Connection::let_go_of_reads() noexcept {
    sqlite3_finalize(held);
    held = nullptr;
}

Connection::~Connection() {
    let_go_of_reads();
    statements.clear();
    if (db) sqlite3_close_v2(db);
    if (!scratch.empty()) ::unlink(scratch.c_str());
}

// ---------------------------------------------------------------------------------------
// Locks beside the databases

bool FileLock::acquire(const std::string& database, bool exclusive) {
    release();
    const std::string path = database + "-lock";
    // A lock file removed by its last holder while we opened it is not the one others see:
    // lock, then check that the name still leads to the file locked.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return true;  // no lock can be kept here (a read-only folder)
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        struct stat held{}, named{};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            fd_ = fd;
            path_ = path;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void FileLock::release() noexcept {
    if (fd_ < 0) return;
    // The last holder removes the file, so that none is left beside a closed database.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

// ---------------------------------------------------------------------------------------
// The workspace's connection

namespace {

constexpr std::string_view kScratchPrefix = "dao-workspace-";

// The folder of the workspace's scratch files, made when missing: in the user's data folder,
// which a reboot leaves alone. SQLite writes a commit's super-journal beside the main
// database, and the hot journals a crash leaves beside the databases are played back only
// while it is there; were it emptied away, they would be taken as committed. A folder that
// cannot be used is 3051 naming it, never a commit that is not all or nothing.
fs::path scratch_folder() {
    const fs::path folder = sys::dataFolder() / "dao";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) raise(err::CannotOpenFile, kEngine, folder.string());
    struct stat st{};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), W_OK | X_OK) != 0)
        raise(err::CannotOpenFile, kEngine, folder.string());
    return folder;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

// The super-journals of the scratch file named that are in the folder.
std::vector<std::string> super_journals(const fs::path& folder, const std::string& scratch) {
    std::vector<std::string> found;
    const std::string prefix = scratch + "-mj";
    for (auto& name : names_in(folder))
        if (name.starts_with(prefix)) found.push_back(std::move(name));
    return found;
}

// Whether a journal a super-journal lists is still there. It holds the paths of the
// journals of its commit, each ending with a zero; a hot journal that needs it is one of
// them, and once all are gone (played back or committed) none ever will.
bool lists_a_journal_left(const fs::path& super_journal) {
    std::ifstream in(super_journal, std::ios::binary);
    std::string journal;
    while (std::getline(in, journal, '\0')) {
        std::error_code ec;
        if (!journal.empty() && fs::exists(fs::symlink_status(journal, ec))) return true;
    }
    return false;
}

// Removes what processes that are gone (nobody holds their scratch file's lock) left in the
// folder: a super-journal whose journals are all gone, then the scratch file once none of its
// super-journals is left. A super-journal a journal may still need is never removed: SQLite
// takes a hot journal whose super-journal is missing as committed.
void remove_stale_scratch(const fs::path& folder) {
    // Each scratch file by its name, whichever of it, its super-journals and its lock is left.
    std::set<std::string> scratches;
    for (const auto& name : names_in(folder)) {
        if (!name.starts_with(kScratchPrefix)) continue;
        if (auto end = name.find(".db"); end != std::string::npos) scratches.insert(name.substr(0, end + 3));
    }
    for (const auto& name : scratches) {
        const fs::path path = folder / name;
        FileLock lock;
        if (!lock.acquire(path.string(), true) || !lock.held()) continue;
        bool left = false;
        for (const auto& journal : super_journals(folder, name)) {
            if (lists_a_journal_left(folder / journal)) left = true;
            else ::unlink((folder / journal).c_str());
        }
        if (!left) ::unlink(path.c_str());
    }
}

}  // namespace

// Its main database is a scratch file, not memory: SQLite commits a transaction over
// several attached files all at once only when the main database has a name.
sqlite3* EngineState::workspace_db() {
    if (!workspace) {
        static int serial = 0;
        const fs::path folder = scratch_folder();
        remove_stale_scratch(folder);
        auto c = std::make_shared<Connection>();
        c->scratch_lock = std::make_unique<FileLock>();
        // A name of this process that no crashed process with the same number left behind.
        for (int attempt = 0; c->scratch.empty(); ++attempt) {
            if (attempt == 100) raise(err::CannotOpenFile, kEngine, folder.string());
            const std::string name =
                std::string(kScratchPrefix) + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".db";
            const std::string path = (folder / name).string();
            if (!c->scratch_lock->acquire(path, true)) continue;
            if (!c->scratch_lock->held()) raise(err::CannotOpenFile, kEngine, folder.string());
            struct stat st{};
            if (::lstat(path.c_str(), &st) == 0 || !super_journals(folder, name).empty()) {
                c->scratch_lock->release();
                continue;
            }
            c->scratch = path;
        }
        int rc = sqlite3_open_v2(c->scratch.c_str(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) raise_sqlite(rc, kEngine, c->scratch);
        ready_connection(c->db);
        workspace = std::move(c);
    }
    return workspace->db;
}

namespace {

// Drops the views of the attachment's links and lets their files go, then detaches it.
void detach_now(EngineState& engine, const std::shared_ptr<Attachment>& a) noexcept {
    sqlite3* db = engine.workspace->db;
    auto links = std::move(a->links);
    for (auto& [name, target] : links) {
        std::string sql = "DROP VIEW IF EXISTS temp." + quote(a->alias + "$" + name);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    std::string sql = "DETACH DATABASE " + quote(a->alias);
    engine.workspace->let_go_of_reads();
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    a->lock.reset();
    engine.attachments.erase(a->key);
    for (auto& [name, target] : links) target->close();
}

}  // namespace

void EngineState::settle() noexcept {
    if (depth > 0) return;
    for (;;) {
        std::shared_ptr<Attachment> idle;
        for (auto& [key, a] : attachments)
            if (a->handles == 0) {
                idle = a;
                break;
            }
        if (!idle) break;
        detach_now(*this, idle);
    }
    if (attachments.empty()) workspace.reset();
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Transactions

namespace {

constexpr int kMaxLevels = 5;

std::string level_name(int level) { return "dao_level_" + std::to_string(level); }

// Runs the statement that ends a level. When SQLite has ended the whole transaction itself
// (a failed commit it rolled back), the levels are gone too.
void end_level(const std::string& sql, int levels_left) {
    auto& engine = engine_state();
    sqlite3* db = engine.workspace_db();
    try {
        exec(db, sql, kEngine);
    } catch (...) {
        if (sqlite3_get_autocommit(db)) {
            engine.depth = 0;
            engine.settle();
        }
        throw;
    }
    engine.depth = levels_left;
    engine.settle();
}

}  // namespace

void Workspace::begin() {
    auto& engine = engine_state();
    if (engine.depth >= kMaxLevels) raise(err::TooManyTransactions, kEngine);
    sqlite3* db = engine.workspace_db();
    exec(db, engine.depth == 0 ? std::string("BEGIN") : "SAVEPOINT " + level_name(engine.depth + 1), kEngine);
    ++engine.depth;
}

void Workspace::commit() {
    auto& engine = engine_state();
    if (engine.depth == 0) raise(err::NoTransaction, kEngine);
    end_level(engine.depth == 1 ? std::string("COMMIT") : "RELEASE " + level_name(engine.depth), engine.depth - 1);
}

void Workspace::rollback() {
    auto& engine = engine_state();
    if (engine.depth == 0) raise(err::NoTransaction, kEngine);
    if (engine.depth == 1) {
        end_level("ROLLBACK", 0);
        return;
    }
    std::string level = level_name(engine.depth);
    exec(engine.workspace_db(), "ROLLBACK TO " + level, kEngine);
    end_level("RELEASE " + level, engine.depth - 1);
}

int Workspace::depth() const { return engine_state().depth; }

// ---------------------------------------------------------------------------------------
// Repair and compaction

namespace {

// The file of a repair or compaction: found, a database, open neither here nor elsewhere
// (its lock taken exclusively for the time of the work).
fs::path take_alone(std::string_view path, FileLock& lock) {
    std::string name(path);
    auto& engine = engine_state();
    if (engine.depth > 0) raise(err::InTransaction, kEngine);
    if (path.empty()) raise(err::FileNotFound, kEngine, name);
    fs::path found = resolve(path);
    std::error_code ec;
    auto st = fs::status(found, ec);
    if (ec || !fs::exists(st)) raise(err::FileNotFound, kEngine, name);
    if (!fs::is_regular_file(st) || !looks_like_database(found)) raise(err::NotADatabase, kEngine, name);
    std::string key = attachment_key(found);
    if (engine.attachments.count(key) || engine.own_files.count(key)) raise(err::FileInUse, kEngine, name);
    if (!lock.acquire(key, true)) raise(err::FileInUse, kEngine, name);
    return fs::path(key);
}

void open_file(Connection& c, const fs::path& file, int flags, std::string_view name) {
    if (sqlite3_open_v2(file.c_str(), &c.db, flags, nullptr) != SQLITE_OK) raise(err::CannotOpenFile, kEngine, name);
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, 2000);
}

bool intact(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) != SQLITE_OK) return false;
    bool ok = sqlite3_step(s) == SQLITE_ROW &&
              std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) ?: "") == "ok" &&
              sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return ok;
}

// Whether every table of the copy holds as many rows as the damaged file's table itself (its
// indexes aside): VACUUM reads through an index that covers a table, damaged or not.
bool same_rows(sqlite3* from, sqlite3* copy) {
    auto count = [](sqlite3* db, const std::string& table, bool table_only) -> std::int64_t {
        sqlite3_stmt* s = nullptr;
        std::string sql = "SELECT count(*) FROM " + quote(table) + (table_only ? " NOT INDEXED" : "");
        std::int64_t n = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return n;
    };
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(copy, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &s, nullptr) != SQLITE_OK)
        return false;
    bool same = true;
    while (same && sqlite3_step(s) == SQLITE_ROW) {
        std::string table = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::int64_t kept = count(copy, table, false);
        same = kept >= 0 && kept == count(from, table, true);
    }
    sqlite3_finalize(s);
    return same;
}

// Runs one schema statement read from the damaged file on the new one; only statements that
// make something are taken.
bool run_schema(sqlite3* to, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    bool ok = sqlite3_prepare_v2(to, sql.c_str(), static_cast<int>(sql.size()), &s, &tail) == SQLITE_OK && s &&
              std::string_view(tail ? tail : "").find_first_not_of(" \t\r\n;") == std::string_view::npos &&
              sys::equalsNoCase(std::string_view(sql).substr(0, 7), "CREATE ");
    if (ok) ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return ok;
}

// What VACUUM cannot copy: every table read row by row up to the first page that cannot be
// read, then the indexes, views and triggers that can be made again.
void salvage(sqlite3* from, const std::string& to_path, std::string_view name) {
    Connection to;
    open_file(to, to_path, SQLITE_OPEN_READWRITE, name);
    exec(to.db, "BEGIN", kEngine);
    std::vector<std::pair<std::string, std::string>> tables, others;
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(from,
                               "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid", -1,
                               &s, nullptr) != SQLITE_OK)
            raise(err::NotADatabase, kEngine, name);
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            std::string table = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            if (type == "table" && !table.starts_with("sqlite_"))
                tables.emplace_back(table, sql);
            else if (type != "table")
                others.emplace_back(table, sql);
        }
        sqlite3_finalize(s);
    }
    for (auto& [table, sql] : tables) {
        if (!run_schema(to.db, sql)) continue;
        sqlite3_stmt* read = nullptr;
        // From the table itself: an index that covers it may be what is damaged.
        if (sqlite3_prepare_v2(from, ("SELECT * FROM " + quote(table) + " NOT INDEXED").c_str(), -1, &read,
                               nullptr) != SQLITE_OK)
            continue;
        int n = sqlite3_column_count(read);
        std::string insert = "INSERT OR IGNORE INTO " + quote(table) + " VALUES (";
        for (int i = 0; i < n; ++i) insert += i ? ", ?" : "?";
        insert += ")";
        sqlite3_stmt* write = nullptr;
        if (sqlite3_prepare_v2(to.db, insert.c_str(), -1, &write, nullptr) == SQLITE_OK) {
            while (sqlite3_step(read) == SQLITE_ROW) {
                for (int i = 0; i < n; ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
                sqlite3_step(write);
                sqlite3_reset(write);
            }
        }
        sqlite3_finalize(write);
        sqlite3_finalize(read);
    }
    for (auto& [object, sql] : others) run_schema(to.db, sql);
    exec(to.db, "COMMIT", kEngine);
}

// The old file keeps its contents under the first free name "<file>.bak", "<file>.bak2", ...
void keep_backup(const std::string& file, std::string_view name) {
    for (int n = 1; n < 1000; ++n) {
        std::string backup = file + ".bak" + (n == 1 ? std::string() : std::to_string(n));
        if (::link(file.c_str(), backup.c_str()) == 0) return;
        if (errno == EEXIST) continue;
        // No hard links here: copy.
        std::error_code ec;
        if (fs::exists(backup, ec)) continue;
        if (fs::copy_file(file, backup, ec)) return;
        break;
    }
    raise(err::CannotOpenFile, kEngine, name);
}

}  // namespace

void Engine::repair(std::string_view path) {
    FileLock lock;
    const fs::path file = take_alone(path, lock);
    const std::string name(path);
    std::string fresh = file.string() + ".repair-XXXXXX";
    {
        Connection c;
        open_file(c, file, SQLITE_OPEN_READWRITE, name);
        if (intact(c.db)) return;
        int fd = ::mkstemp(fresh.data());
        if (fd < 0) raise(err::CannotOpenFile, kEngine, name);
        ::close(fd);
        try {
            Stmt vacuum(c.db, "VACUUM INTO ?1", kEngine);
            vacuum.bind_text(1, fresh);
            // VACUUM copies pages as they stand, so its copy is checked in turn.
            bool copied = sqlite3_step(vacuum.get()) == SQLITE_DONE;
            if (copied) {
                Connection check;
                open_file(check, fresh, SQLITE_OPEN_READONLY, name);
                copied = intact(check.db) && same_rows(c.db, check.db);
            }
            if (!copied) {
                ::unlink(fresh.c_str());
                ::close(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
                salvage(c.db, fresh, name);
            }
        } catch (...) {
            ::unlink(fresh.c_str());
            throw;
        }
    }
    try {
        keep_backup(file.string(), name);
    } catch (...) {
        ::unlink(fresh.c_str());
        throw;
    }
    ::unlink((file.string() + "-journal").c_str());
    if (::rename(fresh.c_str(), file.c_str()) != 0) {
        ::unlink(fresh.c_str());
        raise(err::CannotOpenFile, kEngine, name);
    }
}

void Engine::compact(std::string_view from, std::string_view to) {
    FileLock lock;
    const fs::path file = take_alone(from, lock);
    if (to.empty()) raise(err::InvalidArgument, kEngine);
    const fs::path target = resolve(to);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) raise(err::DatabaseExists, kEngine);
    Connection c;
    open_file(c, file, SQLITE_OPEN_READONLY, from);
    Stmt vacuum(c.db, "VACUUM INTO ?1", kEngine);
    vacuum.bind_text(1, target.string());
    vacuum.step();
}

// ---------------------------------------------------------------------------------------
// Options

void Engine::set_option(int option, const VARIANT& value) {
    if (option != 1) raise(err::InvalidArgument, kEngine);
    Variant text(value);
    if (text.change_type(VT_BSTR) != S_OK) raise(err::InvalidArgument, kEngine);
    engine_state().ini_path = com::bstr_to_utf8(text.bstrVal);
}

const std::string& Engine::ini_path() const { return engine_state().ini_path; }

}  // namespace platform::dao
