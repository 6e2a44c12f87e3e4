// A process killed at every write of a commit, with and without the temporary folder emptied
// before the reopen (as a reboot does): every file reopens at its old or its new state, the
// files of one commit all at the same one, and sound. Also what the workspace's scratch folder
// keeps of a crashed process, and a scratch folder that cannot be made.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dao/tests/dao_testing.h"
#include "platform/sys/sys.h"

using namespace dao_testing;
namespace fs = std::filesystem;

namespace commit_cuts {

// A VFS over the default one that counts the changes made to files once armed (writes,
// truncations, syncs and deletions) and kills the process at the one numbered `cut`.
sqlite3_vfs* real_vfs = nullptr;
// Set by the operation itself after it has opened its files, so that opening is neither counted
// nor cut.
bool armed = false;
int steps = 0;
// 0 never matches, because steps is raised before it is compared and so starts at 1. That is how a
// run without a kill is asked for.
int cut = 0;

// Runs before the change is handed on, so a cut at 3 leaves changes 1 and 2 made and the third not
// begun. SIGKILL cannot be caught: no destructor, rollback or clean-up runs. What was already
// written stays with the system, as it does when a process dies.
void step() {
    if (!armed) return;
    if (++steps == cut) ::kill(::getpid(), SIGKILL);
}

// SQLite sees only the sqlite3_file at the front, so base must stay the first member. The default
// VFS's own file object lies directly behind this struct, in the same block of memory, whose size
// install_cut_vfs asks for.
struct CutFile {
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<CutFile*>(f)->real(); }

// The functions that do not call step() only pass the call on with the inner file; handing over f
// itself would make the default VFS read this struct as its own.
int cut_close(sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); }
int cut_read(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return inner(f)->pMethods->xRead(inner(f), p, n, o); }
int cut_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    step();
    return inner(f)->pMethods->xWrite(inner(f), p, n, o);
}
int cut_truncate(sqlite3_file* f, sqlite3_int64 n) {
    step();
    return inner(f)->pMethods->xTruncate(inner(f), n);
}
// A sync alters no content, but counting it gives a cut between the last write and the sync as
// well as one after it.
int cut_sync(sqlite3_file* f, int flags) {
    step();
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int cut_size(sqlite3_file* f, sqlite3_int64* n) { return inner(f)->pMethods->xFileSize(inner(f), n); }
int cut_lock(sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); }
int cut_unlock(sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); }
int cut_check(sqlite3_file* f, int* out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); }
int cut_control(sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); }
int cut_sector(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int cut_device(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }

// Version 1 tells SQLite that the shared-memory and memory-map entries do not exist, so the null
// slots are not called. Changes therefore cannot go round cut_write through mapped memory.
const sqlite3_io_methods kCutMethods = {1, cut_close, cut_read, cut_write, cut_truncate, cut_sync,
                                        cut_size, cut_lock, cut_unlock, cut_check, cut_control,
                                        cut_sector, cut_device, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr};

// SQLite calls xClose on a failed open whenever pMethods is set, so the outer pointer follows the
// inner one and not the result code. With an inner file that has no methods, cut_close would call
// through null.
int cut_open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
    auto* c = reinterpret_cast<CutFile*>(f);
    int rc = real_vfs->xOpen(real_vfs, name, c->real(), flags, out_flags);
    c->base.pMethods = c->real()->pMethods ? &kCutMethods : nullptr;
    return rc;
}

// In SQLite's rollback mode the deletion of the journal is what completes a commit, so a cut just
// before it and one just after it fall on the two sides of that moment.
int cut_delete(sqlite3_vfs*, const char* name, int sync_folder) {
    step();
    return real_vfs->xDelete(real_vfs, name, sync_folder);
}

// Starts from a copy of the default VFS, so what is not replaced keeps working as before. The
// object is static because SQLite keeps the pointer, and it is registered as the default so that
// connections which name no VFS go through it. run_child calls it only in the child.
void install_cut_vfs() {
    static sqlite3_vfs vfs;
    real_vfs = sqlite3_vfs_find(nullptr);
    vfs = *real_vfs;
    vfs.iVersion = 1;
    // SQLite allocates this many bytes for each file: the wrapper and, behind it, the real file
    // object.
    vfs.szOsFile = static_cast<int>(sizeof(CutFile)) + real_vfs->szOsFile;
    vfs.zName = "dao-cut";
    vfs.xOpen = cut_open;
    vfs.xDelete = cut_delete;
    sqlite3_vfs_register(&vfs, 1);
}

dao::Workspace& workspace() { return dao::Engine::instance().workspace(); }

// "map.mdb": Features (ID primary, AreaID and Name indexed); "undo.mdb": Journal (Seq
// primary, FeatureID indexed). Four rows each; the operations add or change a fifth.
void make_fixture() {
    auto map = dao::Engine::instance().create(path_of("map.mdb"));
    dao::TableDef features("Features");
    features.add_field("ID", FieldType::Long)
        .add_field("AreaID", FieldType::Long)
        .add_field("Name", FieldType::Text, 40)
        .add_index(dao::IndexDef::make("PrimaryKey", "ID", true, true))
        .add_index(dao::IndexDef::make("AreaIDX", "AreaID"))
        .add_index(dao::IndexDef::make("NameIDX", "Name"));
    map->tables().append(features);
    auto undo = dao::Engine::instance().create(path_of("undo.mdb"));
    dao::TableDef journal("Journal");
    journal.add_field("Seq", FieldType::Long)
        .add_field("FeatureID", FieldType::Long)
        .add_field("Action", FieldType::Text, 10)
        .add_index(dao::IndexDef::make("PrimaryKey", "Seq", true, true))
        .add_index(dao::IndexDef::make("FeatureIDX", "FeatureID"));
    undo->tables().append(journal);
    auto f = map->open_recordset("Features");
    auto j = undo->open_recordset("Journal");
    // AreaID is 1, 0, 1, 0 for the four rows, so the index on it holds repeated values.
    for (int id = 1; id <= 4; ++id) {
        f->add_new();
        (*f)["ID"].set_value(Variant(id));
        (*f)["AreaID"].set_value(Variant(id % 2));
        (*f)["Name"].set_value(text(("feature " + std::to_string(id)).c_str()));
        f->update();
        j->add_new();
        (*j)["Seq"].set_value(Variant(id));
        (*j)["FeatureID"].set_value(Variant(id));
        (*j)["Action"].set_value(text("add"));
        j->update();
    }
    // Everything is closed so that the files can be copied as they stand and opened by the child.
    f->close();
    j->close();
    map->close();
    undo->close();
}

// ID 5 is free, as the fixture ends at 4. The journal row added by add_journal carries the same
// number.
void add_feature(dao::Database& map) {
    auto rs = map.open_recordset("Features");
    rs->add_new();
    (*rs)["ID"].set_value(Variant(5));
    (*rs)["AreaID"].set_value(Variant(1));
    (*rs)["Name"].set_value(text("feature 5"));
    rs->update();
}

void add_journal(dao::Database& undo) {
    auto rs = undo.open_recordset("Journal");
    rs->add_new();
    (*rs)["Seq"].set_value(Variant(5));
    (*rs)["FeatureID"].set_value(Variant(5));
    (*rs)["Action"].set_value(text("add"));
    rs->update();
}

// What a file holds: its integrity check's answer and every row of its tables.
struct Contents {
    // "ok" and a line break for a sound file, since every row read is ended with one.
    std::string integrity;
    std::string rows;
};

// Reads with SQLite directly, so the layer under test does not judge itself. The file is opened
// for writing because playing back a leftover journal needs that, and without the create flag so
// that a missing file is reported and not made.
Contents contents_of(const std::string& file) {
    Contents out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still hand back a connection, which has to be closed; closing a null
        // one does nothing.
        sqlite3_close(db);
        return {"cannot open", ""};
    }
    auto run = [&](const std::string& sql, std::string& into) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            // An error becomes part of the text, so a table that cannot be read shows up as a
            // difference and is not taken for an empty one.
            into += "error: " + std::string(sqlite3_errmsg(db)) + "\n";
            return;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                // SQLite answers a null pointer for a Null column, and building a std::string from
                // that would be undefined.
                const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                into += (i ? "|" : "") + std::string(v ? v : "Null");
            }
            into += "\n";
        }
        sqlite3_finalize(s);
    };
    run("PRAGMA integrity_check", out.integrity);
    std::string tables;
    // SQLite's own tables are left out; the rest are taken in name order so that two readings can
    // be compared as text.
    run("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name", tables);
    std::size_t from = 0;
    // run() ends every name with a line break, the last one too, so stopping when no further break
    // is found loses nothing.
    for (std::size_t end; (end = tables.find('\n', from)) != std::string::npos; from = end + 1) {
        std::string table = tables.substr(from, end - from);
        out.rows += table + ":\n";
        // Sorted by the first column, so that a different physical order of the rows does not
        // count as a change.
        run("SELECT * FROM \"" + table + "\" ORDER BY 1", out.rows);
    }
    sqlite3_close(db);
    return out;
}

const std::vector<std::string> kFiles = {"map.mdb", "undo.mdb"};

// Puts the fixture's files back as they were before any operation.
void restore(const fs::path& pristine) {
    for (const auto& name : kFiles) {
        // Journals and lock files must go as well: a journal left by the previous killed run would
        // otherwise be played back into the fresh copy. The file itself is removed first because
        // copy_file refuses an existing target.
        for (const char* suffix : {"", "-journal", "-lock"}) fs::remove(path_of(name) + suffix);
        fs::copy_file(pristine / name, path_of(name));
    }
}

void empty_folder(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
}

// Runs the operation in a child process through the counting VFS, killed at change `at` (0:
// never). Answers the number of changes the whole operation made, or -1 when the child was
// killed; -2 when it failed otherwise.
int run_child(const std::function<void()>& operation, int at) {
    // The count is made in the child's memory, which the parent cannot see, so it comes back
    // through a pipe.
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return -2;
    const pid_t child = ::fork();
    if (child < 0) return -2;
    if (child == 0) {
        ::close(pipe_ends[0]);
        // Done after the fork, so the parent keeps the default VFS for its own checks, and before
        // the operation opens anything, because a connection keeps the VFS it was opened with.
        install_cut_vfs();
        cut = at;
        int status = 0;
        try {
            operation();
        } catch (...) {
            // An exception must not leave the child's branch, or the child would go on running the
            // parent's tests. It ends as exit status 2, which the parent reports as -2.
            status = 2;
        }
        // The operation's databases were closed when run returned, with counting still on, so
        // changes made by closing are cut as well.
        armed = false;
        if (::write(pipe_ends[1], &steps, sizeof steps) != sizeof steps) status = 2;
        ::_exit(status);
    }
    ::close(pipe_ends[1]);
    int counted = -2;
    // A killed child sends nothing, and the read then ends at once with 0 bytes because the parent
    // has closed its own writing end. Left open, it would make this wait for ever.
    if (::read(pipe_ends[0], &counted, sizeof counted) != sizeof counted) counted = -2;
    ::close(pipe_ends[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -2;
    // Only SIGKILL counts as the planned cut. A child that died of another signal, such as a
    // segmentation fault, gives -2 and fails the test.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? counted : -2;
}

// Reopens every file through the layer for writing, as the program does after a crash: the
// open plays back what a hot journal holds.
void reopen_all() {
    std::vector<std::shared_ptr<dao::Database>> open;
    for (const auto& name : kFiles) open.push_back(dao::Engine::instance().open(path_of(name)));
    for (auto& db : open) db->close();
}

// run has to open its files itself and then set armed; if it never did, the uncut run would count
// 0 changes and the test would stop there.
struct Operation {
    const char* name;
    std::vector<std::string> written;  // the files it changes
    std::function<void()> run;         // in the child, from opening the files on
};

// Cuts the operation at each of its changes in turn and checks every reopen.
void cut_at_every_change(const Operation& op, bool empty_temporary) {
    SCOPED_TRACE(std::string(op.name) + (empty_temporary ? ", temporary folder emptied" : ""));
    const fs::path pristine = platform::testing::testHome() / "pristine";
    make_fixture();
    fs::create_directories(pristine);
    for (const auto& name : kFiles) fs::copy_file(path_of(name), pristine / name);
    std::map<std::string, Contents> before, after;
    for (const auto& name : kFiles) before[name] = contents_of(path_of(name));

    // The uncut run serves twice: it tells how many places there are to cut, and it leaves the
    // files in the state that a finished operation gives.
    const int changes = run_child(op.run, 0);
    ASSERT_GT(changes, 0);
    for (const auto& name : kFiles) after[name] = contents_of(path_of(name));
    // If old and new rows were the same, every check below would pass without proving anything.
    for (const auto& name : op.written) ASSERT_NE(after[name].rows, before[name].rows) << name;

    const fs::path temporary = platform::sys::tempFolder();
    // The temporary folder is going to be emptied, so it must not be the folder that holds the
    // test's own files.
    ASSERT_NE(fs::weakly_canonical(temporary), fs::weakly_canonical(platform::testing::testHome()));
    bool committed = false;
    for (int at = 1; at <= changes; ++at) {
        SCOPED_TRACE("killed at change " + std::to_string(at) + " of " + std::to_string(changes));
        restore(pristine);
        // Anything but a kill stops the test. The operation therefore has to make at least as many
        // changes on each run as it did on the uncut one.
        ASSERT_EQ(run_child(op.run, at), -1);
        if (empty_temporary) empty_folder(temporary);
        // 0 means that no file gave an error on being opened and closed.
        ASSERT_EQ(error_of(reopen_all), 0);
        int news = 0;
        for (const auto& name : kFiles) {
            const Contents now = contents_of(path_of(name));
            EXPECT_EQ(now.integrity, "ok\n") << name;
            // The second condition keeps a file that the operation does not write from counting as
            // new: its rows before and after are equal, so it always counts as old.
            const bool is_new = now.rows == after[name].rows && now.rows != before[name].rows;
            EXPECT_TRUE(is_new || now.rows == before[name].rows) << name << " holds\n" << now.rows;
            news += is_new;
        }
        // All of the commit or none of it, and once it is in, every later cut keeps it.
        EXPECT_TRUE(news == 0 || news == static_cast<int>(op.written.size())) << news << " files changed";
        // Cuts only move later, so once one of them leaves the new state, the rest must too. If
        // cut 20 gives both files new and cut 21 gives them old, a finished commit has been lost.
        if (committed) {
            EXPECT_EQ(news, static_cast<int>(op.written.size())) << "lost after it was committed";
        }
        committed = committed || news > 0;
    }
    // Every super-journal was used up by the reopens, and a clean close leaves no scratch file.
    dao::Engine::instance().open(path_of("map.mdb"))->close();
    EXPECT_TRUE(fs::is_empty(platform::sys::dataFolder() / "dao"));
    // The next run copies into this folder again, and copy_file would fail on files left in it.
    fs::remove_all(pristine);
}

// A feature row and its journal row in one workspace transaction.
const Operation kTransaction = {"a feature and its journal row in one transaction",
                                {"map.mdb", "undo.mdb"},
                                [] {
                                    auto map = dao::Engine::instance().open(path_of("map.mdb"));
                                    auto undo = dao::Engine::instance().open(path_of("undo.mdb"));
                                    // Armed before begin(), so changes made by starting the
                                    // transaction are cut as well as those of the two stores and
                                    // the commit.
                                    armed = true;
                                    workspace().begin();
                                    add_feature(*map);
                                    add_journal(*undo);
                                    workspace().commit();
                                }};

// Single stores outside a transaction: each commits one file by itself.
const std::vector<Operation> kPlainStores = {
    {"a change of indexed fields through SQL, with another file open",
     {"map.mdb"},
     [] {
         auto map = dao::Engine::instance().open(path_of("map.mdb"));
         // Open but never written. It is missing from the list of written files, and every cut
         // must leave its rows as they were.
         auto undo = dao::Engine::instance().open(path_of("undo.mdb"));
         armed = true;
         // AreaID and Name each have an index, so one statement changes the table and two indexes.
         // The integrity check would show an index that no longer agrees with its table.
         map->execute("UPDATE Features SET Name = 'renamed', AreaID = 7 WHERE ID = 2");
     }},
    {"a new record through a recordset",
     {"undo.mdb"},
     [] {
         auto undo = dao::Engine::instance().open(path_of("undo.mdb"));
         armed = true;
         add_journal(*undo);
     }},
};

void cut_with_and_without_reboot(const Operation& op) {
    for (bool empty_temporary : {false, true}) {
        cut_at_every_change(op, empty_temporary);
        // The second round makes its fixture from nothing, so the first one's files have to be out
        // of the way.
        for (const auto& name : kFiles) fs::remove(path_of(name));
    }
}

}  // namespace commit_cuts

TEST(DaoCommitCuts, ATransactionOverTwoFilesIsAllOrNothingAfterACrashAndAReboot) {
    commit_cuts::cut_with_and_without_reboot(commit_cuts::kTransaction);
}

TEST(DaoCommitCuts, APlainStoreIsWholeOrAbsentAfterACrashAndAReboot) {
    for (const auto& op : commit_cuts::kPlainStores) commit_cuts::cut_with_and_without_reboot(op);
}

// ---------------------------------------------------------------------------------------
// The scratch folder

namespace scratch_files {

fs::path folder() { return platform::testing::testHome() / "dao"; }

// A folder that does not exist gives an empty list, the same as an empty one. Sorting matters to
// the callers, as a directory is listed in no fixed order.
std::vector<std::string> names_in(const fs::path& where) {
    std::vector<std::string> names;
    if (fs::is_directory(where))
        for (const auto& entry : fs::directory_iterator(where)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Leaves one row and closes the file, so a test starts with no database of its own open.
void make_database(const std::string& name) {
    auto db = dao::Engine::instance().create(path_of(name));
    dao::TableDef t("T");
    t.add_field("ID", FieldType::Long);
    db->tables().append(t);
    db->execute("INSERT INTO T (ID) VALUES (1)");
    db->close();
}

// Binary, and written by the string's own length, so the zero bytes in a super-journal's list
// reach the file. The stream is closed on return, before anything looks at the file.
void write_file(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

}  // namespace scratch_files

TEST(DaoScratchFolder, IsInTheDataFolderWhileInUseAndGoesWithTheLastClose) {
    scratch_files::make_database("a.mdb");
    auto db = dao::Engine::instance().open(path_of("a.mdb"));
    // The files are looked at inside an open transaction with a change in it, while the workspace
    // is certainly in use.
    dao::Engine::instance().workspace().begin();
    db->execute("INSERT INTO T (ID) VALUES (2)");
    // The scratch file and the lock that tells other processes it is in use.
    const auto names = scratch_files::names_in(scratch_files::folder());
    EXPECT_EQ(names.size(), 2u);
    // The size check above does not stop the test, so an empty list has to be kept away from
    // names[0]. In sorted order the ".db" name comes before the same name with "-lock".
    if (!names.empty()) {
        EXPECT_TRUE(names[0].starts_with("dao-workspace-" + std::to_string(::getpid()) + "-")) << names[0];
        EXPECT_TRUE(names[0].ends_with(".db")) << names[0];
        EXPECT_EQ(names.back(), names[0] + "-lock");
    }
    // Exactly the owner's three rights: a bit for the group or for others would make the
    // comparison fail.
    EXPECT_EQ(fs::status(scratch_files::folder()).permissions() & fs::perms::all, fs::perms::owner_all);
    // Nothing of the layer's may be in the temporary folder, whose contents can vanish on a reboot
    // while a journal still needs them.
    for (const auto& name : scratch_files::names_in(platform::sys::tempFolder()))
        EXPECT_FALSE(name.starts_with("dao-")) << name;
    dao::Engine::instance().workspace().commit();
    db->close();
    EXPECT_EQ(scratch_files::names_in(scratch_files::folder()), std::vector<std::string>{});
    EXPECT_EQ(sqlite3_cli(path_of("a.mdb"), "SELECT count(*) FROM T"), "2");
}

TEST(DaoScratchFolder, OneThatCannotBeUsedIs3051NamingItAndReadingGoesOn) {
    scratch_files::make_database("a.mdb");
    // The message names the folder that failed, not the database that was being opened.
    const std::string shown = "Couldn't open file '" + scratch_files::folder().string() + "'.";
    struct Case {
        const char* what;
        std::function<void()> block, unblock;
    };
    const Case cases[] = {
        {"a file in its place", [] { scratch_files::write_file(scratch_files::folder(), "x"); },
         [] { fs::remove(scratch_files::folder()); }},
        {"a folder the user may not write",
         [] {
             fs::create_directory(scratch_files::folder());
             // The owner may list and enter the folder but not create files in it.
             fs::permissions(scratch_files::folder(), fs::perms::owner_read | fs::perms::owner_exec);
         },
         [] { fs::permissions(scratch_files::folder(), fs::perms::owner_all); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.block();
        // Permissions do not hold for the superuser; the folder is then writable after all.
        const bool blocked = ::access(scratch_files::folder().c_str(), W_OK) != 0 ||
                             !fs::is_directory(scratch_files::folder());
        // Where the obstacle has no effect the refusals are not tested, but the block and unblock
        // steps and the stores after them still run.
        if (blocked) {
            // Stays empty if open() throws nothing, and the comparison after the try then fails,
            // so no separate failure line is needed.
            std::string description;
            try {
                dao::Engine::instance().open(path_of("a.mdb"));
            } catch (const dao::Error& e) {
                EXPECT_EQ(e.number(), 3051);
                description = e.description();
            }
            EXPECT_EQ(description, shown);
            EXPECT_EQ(error_of([] { dao::Engine::instance().workspace().begin(); }), 3051);
            // A refused begin() must not count as a level, or a later commit or rollback would
            // have one too many to close.
            EXPECT_EQ(dao::Engine::instance().workspace().depth(), 0);
            // Opening for reading only must succeed while the scratch folder is still blocked.
            auto reader = dao::Engine::instance().open(path_of("a.mdb"), {.read_only = true});
            EXPECT_EQ(reader->tables().find("T").record_count(), 1);
            reader->close();
        }
        c.unblock();
        // The same process must be able to write again as soon as the obstacle is gone; the
        // earlier failure may not stick. The added row is deleted so that the next case finds one
        // record again.
        auto db = dao::Engine::instance().open(path_of("a.mdb"));
        db->execute("INSERT INTO T (ID) VALUES (2)");
        db->execute("DELETE FROM T WHERE ID = 2");
        db->close();
    }
}

TEST(DaoScratchFolder, WhatACrashedProcessLeftGoesOnlyWhenNoJournalCanNeedIt) {
    scratch_files::make_database("a.mdb");
    const fs::path dir = scratch_files::folder();
    const std::string journal_left = path_of("left.mdb-journal");
    // Only the journal is made, not a left.mdb, and gone.mdb-journal is never made at all. The
    // lists below name one that exists and one that does not.
    scratch_files::write_file(journal_left, "hot");
    const std::string journal_gone = path_of("gone.mdb-journal");
    // A super-journal lists its commit's journals, each ending with a zero.
    const std::string needed = journal_gone + '\0' + journal_left + '\0';
    // The list that is still needed puts the missing journal first, so a check that stopped at the
    // first entry would wrongly let it go. This list names only the missing one.
    const std::string unneeded = journal_gone + '\0';
    struct Case {
        const char* scratch;
        bool main_file;
        const char* super_journal;  // its name's tail, or none
        std::string lists;
        bool held;  // its process still holds its lock
        // What is expected of the main file and of its super-journal alike; the lock file is
        // checked by a rule of its own.
        bool kept;
    };
    // Two things keep a file: a lock still held, or a super-journal that names an existing
    // journal. 900002 and 900006 stay for the journal, with and without a main file; 900007 and
    // 900008 stay for the lock, the latter although its list is used up. An empty list, as in
    // 900004, keeps nothing.
    const Case cases[] = {
        {"dao-workspace-900001-1.db", true, nullptr, "", false, false},
        {"dao-workspace-900002-1.db", true, "-mj0A1B2C3D4", needed, false, true},
        {"dao-workspace-900003-1.db", true, "-mj0A1B2C3D4", unneeded, false, false},
        {"dao-workspace-900004-1.db", true, "-mj0A1B2C3D4", "", false, false},
        {"dao-workspace-900005-1.db", false, "-mj0A1B2C3D4", unneeded, false, false},
        {"dao-workspace-900006-1.db", false, "-mj0A1B2C3D4", needed, false, true},
        {"dao-workspace-900007-1.db", true, nullptr, "", true, true},
        {"dao-workspace-900008-1.db", true, "-mj0A1B2C3D4", unneeded, true, true},
        {"dao-workspace-900009-1.db", false, nullptr, "", false, false},
    };
    fs::create_directories(dir);
    std::vector<int> holders;
    for (const auto& c : cases) {
        if (c.main_file) scratch_files::write_file(dir / c.scratch, "");
        if (c.super_journal) scratch_files::write_file(dir / (std::string(c.scratch) + c.super_journal), c.lists);
        if (c.held) {
            const int fd = ::open((dir / (std::string(c.scratch) + "-lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            // A flock belongs to the open file, not to the process, so this one blocks an
            // exclusive lock taken through another descriptor even in the same process. That lets
            // the test play the part of a process still running; it holds until the descriptor is
            // closed.
            ASSERT_EQ(::flock(fd, LOCK_SH), 0);
            holders.push_back(fd);
        } else {
            // The system drops a dead process's lock but leaves its file, so an unlocked lock file
            // is what a crash leaves behind.
            scratch_files::write_file(dir / (std::string(c.scratch) + "-lock"), "");  // a killed process's
        }
    }
    // A new workspace connection looks over the folder.
    dao::Engine::instance().open(path_of("a.mdb"))->close();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scratch);
        // A file the case never made is not asked about, since its absence would say nothing.
        if (c.main_file) {
            EXPECT_EQ(fs::exists(dir / c.scratch), c.kept);
        }
        if (c.super_journal) {
            EXPECT_EQ(fs::exists(dir / (std::string(c.scratch) + c.super_journal)), c.kept);
        }
        // An unheld lock file goes in every case, also where the scratch files beside it are kept
        // for a journal, as with 900002 and 900006.
        if (!c.held) {
            EXPECT_FALSE(fs::exists(dir / (std::string(c.scratch) + "-lock")));
        }
    }
    // Gives up the two held locks, so the next look over the folder may take those files as well.
    for (int fd : holders) ::close(fd);
    // Once the journal is gone (its file opened and played back), so is what waited for it.
    fs::remove(journal_left);
    // With the journal and the locks gone nothing is needed any more, and one further open and
    // close must leave the folder empty.
    dao::Engine::instance().open(path_of("a.mdb"))->close();
    EXPECT_EQ(scratch_files::names_in(dir), std::vector<std::string>{});
}
