// Transactions over several files, exclusive and read-only opens (also against another
// process), repair and compaction, and the engine's options and error set.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dao/tests/dao_testing.h"

using namespace dao_testing;
namespace fs = std::filesystem;

namespace {

// Depth belongs to the engine and not to a Database handle, so a begin, commit or rollback made
// here covers every file open at that moment.
dao::Workspace& ws() { return dao::Engine::instance().workspace(); }

// A database with a table "T" (ID Long, indexed), left closed.
void make_file(const std::string& file, std::initializer_list<int> ids = {}) {
    auto db = dao::Engine::instance().create(path_of(file));
    dao::TableDef t("T");
    t.add_field("ID", FieldType::Long).add_index(dao::IndexDef::make("IDX", "ID"));
    db->tables().append(t);
    auto rs = db->open_recordset("T");
    for (int id : ids) {
        rs->add_new();
        (*rs)["ID"].set_value(Variant(id));
        rs->update();
    }
    rs->close();
    db->close();
}

// Leaves the transaction to the caller: each call in these tests is made inside begin, so the row
// stays uncommitted until the outermost level ends. The recordset is its own and goes away on
// return.
void add(dao::Database& db, int id) {
    auto rs = db.open_recordset("T");
    rs->add_new();
    (*rs)["ID"].set_value(Variant(id));
    rs->update();
}

// Asks the file by its path, outside the engine's connection, so only committed rows are counted.
// std::stol throws when the answer does not start with a number.
long rows(const std::string& file) { return std::stol(sqlite3_cli(path_of(file), "SELECT count(*) FROM T")); }

// Waits for a child process and answers its exit code (-1 when it did not exit).
int wait_for(pid_t child) {
    int status = 0;
    // A child ended by a signal has no exit code. Answering -1 keeps it apart from real codes,
    // which are 0 to 255, so a crash cannot pass for an expected exit.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

// First round: rows 1 and 3 go to a.mdb and 2 to b.mdb, and the outer rollback removes all three.
// Second round: 4 is added at level 1 and 5 at level 2, and only level 2 is undone. What remains
// is row 4 in a.mdb and nothing in b.mdb.
TEST(DaoTransactions, OuterRollbackUndoesACommittedInnerLevelOverTwoFiles) {
    make_file("a.mdb");
    make_file("b.mdb");
    {
        auto a = dao::Engine::instance().open(path_of("a.mdb"));
        auto b = dao::Engine::instance().open(path_of("b.mdb"));
        ws().begin();
        add(*a, 1);
        ws().begin();
        add(*b, 2);
        add(*a, 3);
        // At depth 2 this runs RELEASE on a savepoint, which merges rows 2 and 3 into the outer
        // transaction and makes nothing permanent. That is why the rollback at depth 1 can still
        // undo them.
        ws().commit();
        EXPECT_EQ(ws().depth(), 1);
        EXPECT_EQ(a->tables().find("T").record_count(), 2);
        ws().rollback();
        EXPECT_EQ(ws().depth(), 0);
        // An inner rollback keeps what the outer level did before it.
        ws().begin();
        add(*a, 4);
        ws().begin();
        add(*b, 5);
        // Runs ROLLBACK TO the savepoint and then RELEASE, so the depth drops from 2 to 1 and the
        // commit that follows ends the real transaction.
        ws().rollback();
        ws().commit();
    }
    EXPECT_EQ(rows("a.mdb"), 1);
    EXPECT_EQ(rows("b.mdb"), 0);
    auto a = dao::Engine::instance().open(path_of("a.mdb"));
    auto rs = a->open_recordset("T");
    EXPECT_EQ(as_long(rs->fields().find("ID").value()), 4);
}

TEST(DaoTransactions, LevelsAreCountedAndCheckedBeforeTheyChange) {
    // With the depth at 0 both calls raise before any SQL is run.
    EXPECT_EQ(error_of([] { ws().commit(); }), 3034);
    EXPECT_EQ(error_of([] { ws().rollback(); }), 3034);
    for (int i = 1; i <= 5; ++i) {
        ws().begin();
        EXPECT_EQ(ws().depth(), i);
    }
    // The fifth begin was accepted at depth 4. The sixth finds depth 5, the limit, and raises
    // before it opens a savepoint or counts, so exactly five rollbacks unwind what was begun.
    EXPECT_EQ(error_of([] { ws().begin(); }), 3003);
    EXPECT_EQ(ws().depth(), 5);
    EXPECT_EQ(dao::error_text(3003), "Couldn't start transaction; too many transactions already nested.");
    for (int i = 0; i < 5; ++i) ws().rollback();
    EXPECT_EQ(ws().depth(), 0);
    EXPECT_EQ(error_of([] { ws().rollback(); }), 3034);
}

// While a level is open, settle() returns at once, so an attachment without handles stays attached
// with its uncommitted rows. Ending the last level runs settle() again, which then detaches every
// idle file.
TEST(DaoTransactions, AFileClosedInsideWaitsForTheEndAndIsTakenBackWhenReopened) {
    make_file("a.mdb", {1});
    make_file("c.mdb");
    ws().begin();
    auto a = dao::Engine::instance().open(path_of("a.mdb"));
    auto rs = a->open_recordset("T");
    add(*a, 2);
    rs->close();  // allowed inside a transaction
    a->close();   // never commits it
    EXPECT_FALSE(a->is_open());
    // The closed handle is refused even though the attachment behind it is still alive.
    EXPECT_EQ(error_of([&] { a->tables(); }), 3420);
    EXPECT_EQ(ws().depth(), 1);
    // Reopened before the end: the same attachment, with the uncommitted row.
    auto again = dao::Engine::instance().open(path_of("a.mdb"));
    EXPECT_EQ(again->tables().find("T").record_count(), 2);
    again->close();
    auto c = dao::Engine::instance().open(path_of("c.mdb"));
    add(*c, 7);
    c->close();
    ws().rollback();
    EXPECT_EQ(rows("a.mdb"), 1);
    EXPECT_EQ(rows("c.mdb"), 0);
    // The rollback brought the depth to 0 and no handle was left on either file, so both were
    // detached.
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), 0);

    ws().begin();
    c = dao::Engine::instance().open(path_of("c.mdb"));
    add(*c, 8);
    c->close();
    // The commit also covers a file whose handle was closed before it: row 8 must reach c.mdb.
    ws().commit();
    EXPECT_EQ(rows("c.mdb"), 1);
}

TEST(DaoTransactions, ARowARollbackRemovedReadsDeletedAndTheWalkGoesOn) {
    make_file("a.mdb", {1, 2});
    auto a = dao::Engine::instance().open(path_of("a.mdb"));
    auto rs = a->open_recordset("T");
    rs->set_index("IDX");
    ws().begin();
    add(*a, 0);
    // Key 0 sorts before 1 and 2 in IDX, so the recordset stands on the first entry, and that is
    // the row the rollback takes away.
    ASSERT_TRUE(rs->seek("=", Variant(0)));
    ws().rollback();
    EXPECT_EQ(error_of([&] { rs->fields().find("ID").value(); }), 3167);
    // The move continues from the key of the vanished row: the next one after 0 is 1. A walk that
    // lost its place could skip to 2 or start over.
    rs->move_next();
    EXPECT_EQ(as_long((*rs)["ID"].value()), 1);
}

// A process that dies while its commit writes the files: the journals put both back.
namespace {

// A VFS over the default one that ends the process at the first write of a second database
// file once a commit over several files has begun.
sqlite3_vfs* g_real = nullptr;
// These globals change only in the forked child, which has its own copy of memory; the parent's
// stay false and null.
bool g_committing = false;
const void* g_first = nullptr;

// SQLite allocates one block per open file and treats its start as a sqlite3_file, so base must be
// the first member. The default VFS's own file object follows directly after this struct, which is
// where real() points.
struct ShimFile {
    sqlite3_file base;
    int flags;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
ShimFile* shim(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }

// This and the wrappers below pass the inner file object to the default VFS, never the shim
// itself, whose layout that VFS does not know.
int shim_close(sqlite3_file* f) { return shim(f)->real()->pMethods->xClose(shim(f)->real()); }
int shim_read(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    return shim(f)->real()->pMethods->xRead(shim(f)->real(), p, n, o);
}
int shim_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    // Journals and the super-journal are opened without the main-database flag, so their writes
    // always go through. If a.mdb is written first, all its pages pass, and the first page meant
    // for b.mdb ends the process with code 3.
    if (g_committing && (shim(f)->flags & SQLITE_OPEN_MAIN_DB)) {
        if (!g_first) g_first = f;
        // _exit runs no destructors and no rollback, so the journals stay on disk as they would
        // after a crash.
        if (g_first != f) ::_exit(3);
    }
    return shim(f)->real()->pMethods->xWrite(shim(f)->real(), p, n, o);
}
int shim_truncate(sqlite3_file* f, sqlite3_int64 n) { return shim(f)->real()->pMethods->xTruncate(shim(f)->real(), n); }
int shim_sync(sqlite3_file* f, int flags) { return shim(f)->real()->pMethods->xSync(shim(f)->real(), flags); }
int shim_size(sqlite3_file* f, sqlite3_int64* n) { return shim(f)->real()->pMethods->xFileSize(shim(f)->real(), n); }
int shim_lock(sqlite3_file* f, int l) { return shim(f)->real()->pMethods->xLock(shim(f)->real(), l); }
int shim_unlock(sqlite3_file* f, int l) { return shim(f)->real()->pMethods->xUnlock(shim(f)->real(), l); }
int shim_check(sqlite3_file* f, int* out) {
    return shim(f)->real()->pMethods->xCheckReservedLock(shim(f)->real(), out);
}
int shim_control(sqlite3_file* f, int op, void* arg) {
    return shim(f)->real()->pMethods->xFileControl(shim(f)->real(), op, arg);
}
int shim_sector(sqlite3_file* f) { return shim(f)->real()->pMethods->xSectorSize(shim(f)->real()); }
int shim_device(sqlite3_file* f) { return shim(f)->real()->pMethods->xDeviceCharacteristics(shim(f)->real()); }

// Version 1 tells SQLite that the shared-memory and memory-mapping entries do not exist, so the
// null pointers at the end are never called.
const sqlite3_io_methods kShimMethods = {1, shim_close, shim_read, shim_write, shim_truncate, shim_sync,
                                         shim_size, shim_lock, shim_unlock, shim_check, shim_control,
                                         shim_sector, shim_device, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr};

int shim_open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
    auto* s = shim(f);
    // Kept for shim_write, which has no other way to tell a database from a journal.
    s->flags = flags;
    int rc = g_real->xOpen(g_real, name, s->real(), flags, out_flags);
    // SQLite calls xClose after a failed open if pMethods is set, so the shim shows its methods
    // only when the inner file has some to forward to.
    s->base.pMethods = s->real()->pMethods ? &kShimMethods : nullptr;
    // The super journal is made when a commit over several files begins.
    if (flags & SQLITE_OPEN_SUPER_JOURNAL) g_committing = true;
    return rc;
}

}  // namespace

TEST(DaoTransactions, AProcessKilledInTheMiddleOfACommitLeavesBothFilesAsTheyWere) {
    make_file("a.mdb", {1});
    make_file("b.mdb", {1});
    // Both files are closed before the fork, because an SQLite connection must not be carried into
    // a child process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Static because SQLite keeps the pointer it is given at registration.
        static sqlite3_vfs vfs;
        g_real = sqlite3_vfs_find(nullptr);
        // Entries that are not replaced, such as delete and access, stay those of the default VFS.
        vfs = *g_real;
        vfs.iVersion = 1;
        // Room for the shim's header and the default VFS's file object behind it; with less, the
        // inner open would write past the block.
        vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
        vfs.zName = "dao-shim";
        vfs.xOpen = shim_open;
        // Registered as the default, since the engine opens its connection without naming a VFS.
        sqlite3_vfs_register(&vfs, 1);
        try {
            auto a = dao::Engine::instance().open(path_of("a.mdb"));
            auto b = dao::Engine::instance().open(path_of("b.mdb"));
            ws().begin();
            add(*a, 2);
            add(*b, 2);
            ws().commit();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);  // the commit never reached the second file
    }
    // 3 means the shim stopped the second file's write, 2 an exception, and 0 a commit that ran to
    // its end.
    ASSERT_EQ(wait_for(child), 3);
    // One file was written: its journal is hot and names the commit's super journal.
    EXPECT_TRUE(fs::exists(path_of("a.mdb") + "-journal") || fs::exists(path_of("b.mdb") + "-journal"));
    // Opening starts a new workspace, which first clears scratch files of dead processes. The
    // child's super-journal must survive that while a journal it lists exists, or SQLite would
    // take the hot journal as committed and keep half the transaction.
    auto a = dao::Engine::instance().open(path_of("a.mdb"));
    auto b = dao::Engine::instance().open(path_of("b.mdb"));
    EXPECT_EQ(a->tables().find("T").record_count(), 1);
    EXPECT_EQ(b->tables().find("T").record_count(), 1);
}

// ---------------------------------------------------------------------------------------

TEST(DaoOpenModes, ExclusiveHandlesInThisProcess) {
    make_file("x.mdb");
    struct Case {
        dao::OpenFlags first, second;
        int expected;
    };
    // The second open decides the number: 3045 when it asks for exclusive use, 3051 when it asks
    // for shared use of a file held exclusively. 0 stands for no error, which two shared opens
    // give in either mode.
    const Case cases[] = {
        {{.exclusive = true}, {}, 3051},
        {{.exclusive = true}, {.read_only = true}, 3051},
        {{.exclusive = true}, {.exclusive = true}, 3045},
        {{.exclusive = true, .read_only = true}, {.read_only = true}, 3051},
        {{}, {.exclusive = true}, 3045},
        {{.read_only = true}, {.exclusive = true}, 3045},
        {{}, {.read_only = true}, 0},
        {{.read_only = true}, {.read_only = true}, 0},
    };
    for (const auto& c : cases) {
        auto first = dao::Engine::instance().open(path_of("x.mdb"), c.first);
        std::shared_ptr<dao::Database> second;
        EXPECT_EQ(error_of([&] { second = dao::Engine::instance().open(path_of("x.mdb"), c.second); }), c.expected)
            << c.first.exclusive << c.first.read_only << " then " << c.second.exclusive << c.second.read_only;
        // Null when the open was refused.
        if (second) second->close();
        first->close();
        // Released on close: the file can be had exclusively again.
        dao::Engine::instance().open(path_of("x.mdb"), {.exclusive = true})->close();
    }
    // The last holder to release a lock unlinks its file, so the many opens above leave nothing
    // behind.
    EXPECT_FALSE(fs::exists(path_of("x.mdb") + "-lock"));
    EXPECT_EQ(dao::error_text(3045, "x.mdb"), "Couldn't use 'x.mdb'; file already in use.");
}

TEST(DaoOpenModes, AnotherProcessHoldingTheFile) {
    make_file("x.mdb", {1});
    for (bool exclusive : {true, false}) {
        // The child writes to ready once it has the file open and then blocks on done, so the
        // checks run while the file is surely held, without any sleeping.
        int ready[2], done[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(done), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char go = 0;
            try {
                auto db = dao::Engine::instance().open(path_of("x.mdb"), {.exclusive = exclusive});
                if (::write(ready[1], "r", 1) != 1) ::_exit(2);
                if (::read(done[0], &go, 1) != 1) ::_exit(2);
                db->close();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        char r = 0;
        ASSERT_EQ(::read(ready[0], &r, 1), 1);
        // An exclusive request fails against either kind of holder, and read_only does not soften
        // it. repair() takes the same exclusive lock, hence the same number.
        EXPECT_EQ(error_of([] { dao::Engine::instance().open(path_of("x.mdb"), {.exclusive = true}); }), 3045);
        EXPECT_EQ(error_of([] { dao::Engine::instance().open(path_of("x.mdb"), {.exclusive = true, .read_only = true}); }), 3045);
        EXPECT_EQ(error_of([] { dao::Engine::instance().repair(path_of("x.mdb")); }), 3045);
        const int shared = exclusive ? 3051 : 0;
        EXPECT_EQ(error_of([] { dao::Engine::instance().open(path_of("x.mdb"))->close(); }), shared);
        EXPECT_EQ(error_of([] { dao::Engine::instance().open(path_of("x.mdb"), {.read_only = true})->close(); }), shared);
        ASSERT_EQ(::write(done[1], "d", 1), 1);
        // Waiting for the child's exit guarantees that its lock is gone before the exclusive open
        // at the end of the round.
        EXPECT_EQ(wait_for(child), 0);
        for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
        dao::Engine::instance().open(path_of("x.mdb"), {.exclusive = true})->close();
    }
}

// Both handles lead to one attachment on the workspace's connection, so a row added through one is
// visible through the other before any commit, and disappears for both on rollback.
TEST(DaoOpenModes, TwoHandlesShareUncommittedRowsAndConnectionsAreChecked) {
    make_file("x.mdb");
    auto one = dao::Engine::instance().open(path_of("x.mdb"));
    auto two = dao::Engine::instance().open(path_of("x.mdb"), {.connect = ";"});
    ws().begin();
    add(*one, 5);
    EXPECT_EQ(two->tables().find("T").record_count(), 1);
    ws().rollback();
    EXPECT_EQ(two->tables().find("T").record_count(), 0);
    EXPECT_EQ(error_of([] { dao::Engine::instance().open(path_of("x.mdb"), {.connect = "Paradox 3.X;"}); }), 3170);
    // dBASE names a folder: a file is no valid path for it.
    EXPECT_EQ(error_of([] { dao::Engine::instance().open(path_of("x.mdb"), {.connect = "dBase IV;"}); }), 3044);
}

// ---------------------------------------------------------------------------------------

namespace {

// Overwrites one page of the file with noise.
void damage_page(const std::string& file, int page) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // Pages count from 1 and are taken to be 4096 bytes. Page 3 is overwritten from byte 8200 up
    // to 12199: its first 8 bytes, the b-tree header, and its last 88 stay, while the cell
    // pointers and most of the content are lost.
    f.seekp(static_cast<std::streamoff>(page - 1) * 4096 + 8);
    std::string noise(4000, '\x5A');
    f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
}

int root_page(const std::string& file, const std::string& object) {
    return std::stoi(sqlite3_cli(file, "SELECT rootpage FROM sqlite_master WHERE name = '" + object + "'"));
}

std::string bytes_of(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(DaoRepair, ADamagedPageIsRepairedAndTheOldFileKept) {
    std::vector<int> ids;
    // Enough keys to spread the index over several pages, so that losing its root page cuts off
    // all of them while the table's own pages stay whole.
    for (int i = 1; i <= 3000; ++i) ids.push_back(i);
    {
        auto db = dao::Engine::instance().create(path_of("d.mdb"));
        dao::TableDef t("T");
        t.add_field("ID", FieldType::Long).add_index(dao::IndexDef::make("IDX", "ID", true));
        db->tables().append(t);
        auto rs = db->open_recordset("T");
        ws().begin();
        for (int id : ids) {
            rs->add_new();
            (*rs)["ID"].set_value(Variant(id));
            rs->update();
        }
        ws().commit();
    }
    const std::string file = path_of("d.mdb");
    damage_page(file, root_page(file, "T$IDX"));
    const std::string damaged = bytes_of(file);
    EXPECT_NE(sqlite3_cli(file, "PRAGMA integrity_check"), "ok");

    // The damaged file is linked to its backup name before the new one is renamed over it, so the
    // backup must match the damaged bytes exactly.
    dao::Engine::instance().repair(file);
    EXPECT_EQ(bytes_of(file + ".bak"), damaged);
    EXPECT_EQ(sqlite3_cli(file, "PRAGMA integrity_check"), "ok");
    auto db = dao::Engine::instance().open(file);
    auto rs = db->open_recordset("T");
    rs->set_index("IDX");
    EXPECT_TRUE(rs->seek("=", Variant(2999)));
    EXPECT_EQ(db->tables().find("T").record_count(), 3000);
    // repair() refuses a file that is still attached here, so the handle has to be closed first.
    db->close();

    // A file that is sound is left as it is; a second repair keeps the first backup.
    dao::Engine::instance().repair(file);
    EXPECT_FALSE(fs::exists(file + ".bak2"));
    // The root page is looked up again because the rebuilt file may hold the index on another
    // page.
    damage_page(file, root_page(file, "T$IDX"));
    dao::Engine::instance().repair(file);
    EXPECT_EQ(bytes_of(file + ".bak"), damaged);
    // The name .bak was taken, so the second damaged file went to the next free one.
    EXPECT_TRUE(fs::exists(file + ".bak2"));
}

TEST(DaoRepair, ADamagedTableKeepsTheRowsThatCanBeRead) {
    {
        auto db = dao::Engine::instance().create(path_of("d.mdb"));
        dao::TableDef u("U"), t("T");
        u.add_field("ID", FieldType::Long);
        t.add_field("Note", FieldType::Memo);
        db->tables().append(u);
        db->tables().append(t);
        auto rs = db->open_recordset("T");
        ws().begin();
        // Fewer than 21 notes of 200 characters fit in a 4096-byte page, so 400 of them fill about
        // twenty pages and one lost page costs only a small part.
        for (int i = 0; i < 400; ++i) {
            rs->add_new();
            (*rs)["Note"].set_value(text(std::string(200, static_cast<char>('a' + i % 26)).c_str()));
            rs->update();
        }
        ws().commit();
    }
    const std::string file = path_of("d.mdb");
    // The last page holds the last rows of T.
    damage_page(file, static_cast<int>(fs::file_size(file) / 4096));
    dao::Engine::instance().repair(file);
    EXPECT_TRUE(fs::exists(file + ".bak"));
    EXPECT_EQ(sqlite3_cli(file, "PRAGMA integrity_check"), "ok");
    auto db = dao::Engine::instance().open(file);
    long kept = db->tables().find("T").record_count();
    EXPECT_GT(kept, 300);
    EXPECT_LE(kept, 400);
    EXPECT_TRUE(db->tables().contains("U"));
}

TEST(DaoRepair, ErrorsOfRepairAndCompact) {
    make_file("a.mdb", {1, 2});
    std::ofstream(path_of("notes.txt")) << "not a database\n";
    auto& engine = dao::Engine::instance();
    struct Case {
        std::function<void()> call;
        int expected;
    };
    // The order of the checks shows here: a missing file is 3024 before its content is looked at,
    // the source is checked before the target, and an existing target is refused with 3204
    // whatever it holds.
    const Case cases[] = {
        {[&] { engine.repair(path_of("missing.mdb")); }, 3024},
        {[&] { engine.repair(path_of("notes.txt")); }, 3049},
        {[&] { engine.compact(path_of("notes.txt"), path_of("n.mdb")); }, 3049},
        {[&] { engine.compact(path_of("a.mdb"), path_of("notes.txt")); }, 3204},
        {[&] { engine.repair(path_of("a.mdb")); }, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.call), c.expected);
    // The refused compaction must not have touched its target.
    EXPECT_EQ(bytes_of(path_of("notes.txt")), "not a database\n");
    {
        // Even a read-only handle counts as use, since repair and compaction need the file alone.
        auto open = engine.open(path_of("a.mdb"), {.read_only = true});
        EXPECT_EQ(error_of([&] { engine.repair(path_of("a.mdb")); }), 3045);
        EXPECT_EQ(error_of([&] { engine.compact(path_of("a.mdb"), path_of("c.mdb")); }), 3045);
    }
    ws().begin();
    // The depth is tested before the path, so the answer is 3246 although a.mdb is closed and
    // sound.
    EXPECT_EQ(error_of([&] { engine.repair(path_of("a.mdb")); }), 3246);
    EXPECT_EQ(error_of([&] { engine.compact(path_of("a.mdb"), path_of("c.mdb")); }), 3246);
    ws().rollback();
    // Succeeds only if the refused calls above created no c.mdb, because an existing target would
    // be 3204.
    engine.compact(path_of("a.mdb"), path_of("c.mdb"));
    EXPECT_EQ(rows("c.mdb"), 2);
    EXPECT_EQ(sqlite3_cli(path_of("c.mdb"), "SELECT name FROM sqlite_master WHERE type = 'index'"), "T$IDX");
}

TEST(DaoEngine, OptionsAndTheErrorSet) {
    auto& engine = dao::Engine::instance();
    engine.free_locks();
    engine.set_option(1, text("/home/user/ORBELGIS.INI"));
    EXPECT_EQ(engine.ini_path(), "/home/user/ORBELGIS.INI");
    // Option 1 is the only number accepted; others are refused before the value is converted or
    // stored.
    EXPECT_EQ(error_of([&] { engine.set_option(2, text("x")); }), 3001);
    for (int number : {3001, 3003, 3010, 3011, 3015, 3019, 3020, 3021, 3022, 3024, 3027, 3034, 3045, 3048, 3049,
                       3051, 3061, 3065, 3075, 3078, 3163, 3167, 3170, 3204, 3246, 3251, 3260, 3265, 3283, 3284,
                       3314, 3421})
        EXPECT_EQ(dao::error_text(number).find("Unknown"), std::string::npos) << number;
    EXPECT_EQ(dao::error_text(3246), "Operation not supported in transactions.");
    EXPECT_EQ(dao::error_text(3314, "Name"), "Field 'Name' can't contain a null value.");
}
