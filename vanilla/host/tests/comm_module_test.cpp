// The serial port table in the document's CONFIG.MDB, the ports in use, and the choice of a
// port, with COM1 to COM9 on pseudo-terminals, on paths that do not exist, and held by other
// processes; the selection window driven through the modal hook.
#include "vanilla/host/COMM_MODULE.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/forms/app.h"
#include "platform/forms/hosted.h"
#include "platform/registry/registry.h"
#include "platform/serial/ports.h"
#include "platform/serial/testing/instrument.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/host/frmCommPortSelect.h"
#include "vanilla/host/frmSDRLogExport.h"
#include "vanilla/host/tests/host_testing.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace reg = platform::registry;
namespace serial = platform::serial;
namespace vb = platform::vb;
namespace cm = COMM_MODULE;
using com::Variant;

// The tests compare two views of one table: what the module's functions answer, and what Rows()
// reads from the database file. A value that never reached the file therefore shows up as a
// difference between the two.
class CommPorts : public docdb_testing::DocDbTest {
protected:
    // The document's configuration database with an empty CommPorts table.
    void OpenPortTable() {
        // The order matters: CreateCommPortTable works on the configuration database that this
        // call opens, and a new document has no CommPorts table until it runs.
        OpenNewDocumentTables();
        cm::CreateCommPortTable();
    }
    // The rows in stored order, "port:settings:owner" ("-" for Null), by the sqlite3 program.
    static std::string Rows() {
        // Null and empty text stay apart in the result: port 2 with Null settings and owner 1
        // gives "2:-:1", port 3 with empty settings and owner 0 gives "3::0". Without ifnull a
        // single Null would make its whole row Null, and group_concat would leave the row out. An
        // empty table gives an empty string.
        return docdb_testing::sqlite3_cli(DBMGR_MODULE::ConfigPath,
                                          "SELECT group_concat(CommPort || ':' || ifnull(Settings, '-') || ':' || "
                                          "ifnull(Owner, '-'), ' ') FROM (SELECT * FROM CommPorts ORDER BY rowid);");
    }
    // Removes the rows but keeps the table, so the cases of one test can share it.
    static void Clear() { DBMGR_MODULE::ConfigDB->execute("DELETE FROM CommPorts"); }
};

// Takes the table through three states: absent, newly made, and asked for a second time while it
// holds a row.
TEST_F(CommPorts, TheTableIsMadeInTheConfigurationDatabaseOnce) {
    OpenNewDocumentTables();
    // Without the table the operations fail with the database's error.
    try {
        cm::GetCommPortSettings(1);
        // Reached only when the call returns; without it a call that raised nothing would pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), 3011);
    }
    cm::CreateCommPortTable();
    const dao::TableDef table = DBMGR_MODULE::ConfigDB->tables().find("CommPorts");
    // An ASSERT, not an EXPECT, because the lines below index the list and would read past its end
    // if it were shorter.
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
    // The plus sign is the DAO notation for an ascending field.
    EXPECT_EQ(table.indexes[0].fields_text(), "+CommPort");
    // The index accepts two rows for one port, so keeping a single row per port is up to the
    // module's functions and not to the database.
    EXPECT_FALSE(table.indexes[0].unique);
    EXPECT_FALSE(table.indexes[0].primary);
    // Rows go in as the settings routines write them; the file holds the table.
    cm::SetCommPortSettings(2, "4800,N,8,1", cm::OwnerGPS);
    EXPECT_EQ(Rows(), "2:4800,N,8,1:1");
    // A second creation is an error the user is told of; it goes no further.
    answerNextMessage(1, "Error (3010) creating Comm Port Table: ");
    cm::CreateCommPortTable();
    // An answer is queued before the call that shows the box, and nothing left pending proves that
    // the box did come up.
    EXPECT_EQ(boxes().pending(), 0u);
    ASSERT_FALSE(boxes().boxes().empty());
    EXPECT_EQ(boxes().boxes().back().icon, platform::ui::Icon::Exclamation);
    EXPECT_EQ(Rows(), "2:4800,N,8,1:1");
}

// The defaults make a missing table; a creation that fails is told once, not again as a
// table that cannot be opened.
TEST_F(CommPorts, TheDefaultsTellAFailedCreationOnce) {
    OpenNewDocumentTables();
    // The writable connection is kept aside because the test puts a read-only one in its place and
    // needs the first one again further down.
    const DBMGR_MODULE::DatabasePtr kept = DBMGR_MODULE::ConfigDB;
    // The same file opened read-only makes the creation fail while the rest of the database can
    // still be read.
    DBMGR_MODULE::ConfigDB = dao::Engine::instance().open(DBMGR_MODULE::ConfigPath, {.read_only = true});
    // The list of boxes may already hold some from the set-up, so the test counts the difference
    // and not the total.
    const std::size_t before = boxes().boxes().size();
    answerNextMessage(1, "creating Comm Port Table: ");
    CONFIG_MODULE::DefaultConfig();
    DBMGR_MODULE::ConfigDB->close();
    // Put back before the checks: the lines below, and whatever runs after them, need an open and
    // writable database.
    DBMGR_MODULE::ConfigDB = kept;
    EXPECT_EQ(boxes().pending(), 0u);
    // A second box, saying that the table cannot be opened, would make this 2.
    EXPECT_EQ(boxes().boxes().size() - before, 1u);
    EXPECT_FALSE(DBMGR_MODULE::ConfigDB->tables().contains("CommPorts"));
    // The failed table does not stop the other defaults: the collection is filled all the same.
    EXPECT_EQ(CONFIG_MODULE::ConfigCollection->Count(), 48u);
    // Writable, the defaults make it.
    CONFIG_MODULE::DefaultConfig();
    EXPECT_TRUE(DBMGR_MODULE::ConfigDB->tables().contains("CommPorts"));
}

// A port counts when its name from COM1 to COM9 leads to a terminal device that can be opened at
// that moment. The test starts from none and then changes four names.
TEST_F(CommPorts, TheCountIsThePortsAmongOneToNineWhoseDeviceOpensNow) {
    const std::string plain = TREVAST_MODULE::HomeDir + "plain-file";
    std::ofstream(plain) << "x";
    auto key = reg::Key::create(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Serial");
    ASSERT_TRUE(key);
    // COM10 is set as well, so that the ten names start out alike and the zero below is a true
    // starting point.
    for (int port = 1; port <= 10; ++port) key->setString("COM" + std::to_string(port), TREVAST_MODULE::HomeDir + "gone");
    EXPECT_EQ(COMM_MODULE::GetCommPortCount(), 0);
    // A terminal device that opens at once (the pseudo-terminal multiplexer), twice; a plain
    // file is no port; COM10 is beyond the count.
    key->setString("COM2", "/dev/ptmx");
    key->setString("COM9", "/dev/ptmx");
    // This file exists and can be opened, so only a check that the path is a terminal keeps COM5
    // out. COM2 and COM9 remain, which gives 2.
    key->setString("COM5", plain);
    key->setString("COM10", "/dev/ptmx");
    EXPECT_EQ(COMM_MODULE::GetCommPortCount(), 2);
}


// Each case starts from an empty table, acts, has the stored rows compared as text, and then asks
// the module the same questions.
TEST_F(CommPorts, OwnersSettingsAndDefaultsAsStoredInTheFile) {
    OpenPortTable();
    // Rows put in by SQL can hold what the setters would not leave behind, such as two ports with
    // the same owner.
    auto insert = [](std::initializer_list<const char*> rows) {
        for (const char* values : rows)
            DBMGR_MODULE::ConfigDB->execute(std::string("INSERT INTO CommPorts (CommPort, Settings, Owner) VALUES ") +
                                            values);
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* rows;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a port never configured has no owner and the default settings", [] {}, "",
         [] {
             EXPECT_EQ(cm::GetCommPortSettings(3), "9600,N,8,1");
             EXPECT_EQ(cm::GetCommPortOwner(3), 0);
             // Port 0 means that the owner has no port; real ports start at 1.
             EXPECT_EQ(cm::GetCommPortFor(cm::OwnerGPS), 0);
         }},
        {"Null or empty settings and a Null owner read as the defaults",
         [&] { insert({"(2, NULL, 1)", "(3, '', 0)", "(4, '4800,E,7,1', NULL)"}); }, "2:-:1 3::0 4:4800,E,7,1:-",
         [] {
             // The file keeps Null and empty text as they were written; the default appears only
             // when the settings are read.
             EXPECT_EQ(cm::GetCommPortSettings(2), "9600,N,8,1");
             EXPECT_EQ(cm::GetCommPortSettings(3), "9600,N,8,1");
             EXPECT_EQ(cm::GetCommPortSettings(4), "4800,E,7,1");
             EXPECT_EQ(cm::GetCommPortOwner(2), cm::OwnerGPS);
             EXPECT_EQ(cm::GetCommPortOwner(4), 0);
         }},
        {"GPS moving from port 2 to port 4 releases port 2",
         [] {
             // The first call makes row 2 with owner 1. The second finds port 2 as the GPS port,
             // sets its owner to 0 and adds row 4. The old row is kept, so any settings in it
             // would outlast the move.
             cm::SetCommPortOwner(2, cm::OwnerGPS);
             cm::SetCommPortOwner(4, cm::OwnerGPS);
         },
         "2:-:0 4:-:1",
         [] {
             EXPECT_EQ(cm::GetCommPortFor(cm::OwnerGPS), 4);
             EXPECT_EQ(cm::GetCommPortOwner(2), 0);
             EXPECT_EQ(cm::GetCommPortSettings(4), "9600,N,8,1");
         }},
        {"owner None may have many ports and leaves the others alone",
         [] {
             cm::SetCommPortOwner(2, cm::OwnerGPS);
             cm::SetCommPortOwner(3, cm::OwnerLaser);
             cm::SetCommPortOwner(5, cm::OwnerNone);
             cm::SetCommPortOwner(6, cm::OwnerNone);
             // Port 3 already has a row, which is changed in place: it stays second in stored
             // order, ahead of 5 and 6. A release for owner None would be wrong here, as ports 5
             // and 6 both carry owner 0 rightly.
             cm::SetCommPortOwner(3, cm::OwnerNone);
         },
         "2:-:1 3:-:0 5:-:0 6:-:0", [] { EXPECT_EQ(cm::GetCommPortFor(cm::OwnerGPS), 2); }},
        {"settings go only into a row; with an owner the row is made first",
         [] {
             // With no owner given and no row for port 7, nothing is stored and nothing is raised.
             // The next call makes the row with owner 3, and the last one changes the settings and
             // leaves that owner alone.
             cm::SetCommPortSettings(7, "4800,N,8,1");
             EXPECT_EQ(Rows(), "");
             cm::SetCommPortSettings(7, "4800,N,8,1", cm::OwnerStation);
             cm::SetCommPortSettings(7, "19200,E,7,2");
         },
         "7:19200,E,7,2:3",
         [] {
             EXPECT_EQ(cm::GetCommPortSettings(7), "19200,E,7,2");
             EXPECT_EQ(cm::GetCommPortFor(cm::OwnerStation), 7);
         }},
        {"the first row in stored order answers for an owner, and only it is released",
         [&] {
             // Port 8 is inserted first, so it answers for GPS although 1 is the lower number.
             // Giving GPS port 5 releases 8 alone; row 1 still has owner 1 and comes before row 5,
             // so the answer afterwards is 1 and not 5.
             insert({"(8, '', 1)", "(1, '', 1)"});
             EXPECT_EQ(cm::GetCommPortFor(cm::OwnerGPS), 8);
             cm::SetCommPortOwner(5, cm::OwnerGPS);
         },
         "8::0 1::1 5:-:1", [] { EXPECT_EQ(cm::GetCommPortFor(cm::OwnerGPS), 1); }},
        {"an owner given its own port again keeps it",
         [] {
             cm::SetCommPortSettings(4, "2400,O,8,2", cm::OwnerLaser);
             // The port found for the owner is the one being given, so a release that ran after
             // the new owner was written would leave 0 here. The settings must survive too.
             cm::SetCommPortOwner(4, cm::OwnerLaser);
         },
         "4:2400,O,8,2:2", [] { EXPECT_EQ(cm::GetCommPortFor(cm::OwnerLaser), 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        c.act();
        // The stored rows are compared before check() runs, so they show what act() alone left
        // behind.
        EXPECT_EQ(Rows(), c.rows);
        c.check();
    }
}

// Codes outside 1 to 3 read as "None", here 7 and -1, so an odd number in the Owner column still
// has a text to show.
TEST_F(CommPorts, OwnerCodesReadAsTheirTexts) {
    const std::pair<std::int32_t, const char*> cases[] = {{0, "None"},  {1, "GPS"},  {2, "Laser"},
                                                          {3, "Station"}, {7, "None"}, {-1, "None"}};
    for (const auto& [code, text] : cases) EXPECT_EQ(cm::PortOwnerToString(code), text) << code;
}

// The table holds the owner's code for each of ports 1 to 9 and 0 for a free one. A change is
// announced to a loaded extension and to an open window alike, and the test listens at both ends.
TEST_F(CommPorts, TheInUseTableChangesAndEveryWindowAndExtensionHears) {
    const auto listener = host_testing::LoadFake("Gps");
    frmSDRLogExport& window = forms::ThisModule().instance<frmSDRLogExport>();
    window.Load();
    struct Case {
        std::int32_t owner;
        std::int16_t port;
        bool inUse;
        std::int32_t entry;  // -1: error 9, nothing changes and nobody hears
    };
    // The second case frees port 2 while still naming owner 3, and the entry becomes 0: when a
    // port is freed the owner passed in does not count. The last three lie just outside 1 to 9.
    const Case cases[] = {{3, 2, true, 3},  {3, 2, false, 0}, {2, 9, true, 2}, {1, 1, true, 1},
                          {3, 0, true, -1}, {3, 10, true, -1}, {3, -1, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.port) + (c.inUse ? " in use" : " free"));
        listener->calls.clear();
        // Cleared for each case, so that an old word in the box cannot be taken for a new
        // announcement.
        window.Signal().setText("");
        if (c.entry < 0) {
            // Reading the table and writing to it must both refuse the port number, so both calls
            // are tried in turn.
            for (auto call : {std::function<void()>([&] { cm::NotifyPortBeingUsed(c.owner, c.port, c.inUse); }),
                              std::function<void()>([&] { cm::CommPortInUseByOrbelGIS(c.port); })}) {
                try {
                    call();
                    ADD_FAILURE() << "no error";
                } catch (const vb::VbError& e) {
                    // Error 9 is Visual Basic's "Subscript out of range".
                    EXPECT_EQ(e.number(), 9);
                }
            }
            EXPECT_TRUE(listener->calls.empty());
            EXPECT_EQ(window.Signal().Text(), "");
        } else {
            cm::NotifyPortBeingUsed(c.owner, c.port, c.inUse);
            EXPECT_EQ(cm::CommPortInUseByOrbelGIS(c.port), c.entry);
            const std::string word = "COMMPORTCHANGED:" + std::to_string(c.port);
            // The fake logs the word and its parameter with a bar between them; nothing follows
            // the bar because the announcement has no parameter.
            EXPECT_EQ(listener->calls, (std::vector<std::string>{"Signal " + word + "|"}));
            EXPECT_EQ(window.Signal().Text(), word);
        }
    }
    // The other ports were not touched by the failing calls.
    EXPECT_EQ(cm::CommPortInUseByOrbelGIS(2), 0);
    EXPECT_EQ(cm::CommPortInUseByOrbelGIS(9), 2);
    EXPECT_EQ(cm::CommPortInUseByOrbelGIS(1), 1);
    // The table belongs to the module and not to the fixture, so the ports are freed for the tests
    // that follow.
    for (std::int16_t port = 1; port <= 9; ++port) cm::NotifyPortBeingUsed(0, port, false);
    host_testing::UnloadAll({"Gps"});
}

// The number of a process that has ended.
pid_t DeadProcess() {
    const pid_t pid = ::fork();
    // _exit ends the child at once, without running the exit handlers and buffered output it
    // copied from the test program.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    // The child has been waited for, so its number no longer names even a zombie, which a look for
    // a live process would still find.
    return pid;
}

// COM1 to COM9 as the edge cases need them: 1, 4 and 8 free lines; 2 held with flock by
// another process; 3 named by the lock file of a live process and 4 by that of a dead one;
// 6 opened by the program for the total station; 5, 7 and 9 on paths that do not exist.
class CommPortsOnLines : public CommPorts {
protected:
    // The order follows from what each step needs: the home folder before the lock folder, the
    // lines before the processes and lock files that refer to their devices, and the table last.
    void SetUp() override {
        CommPorts::SetUp();
        lockFolder_ = TREVAST_MODULE::HomeDir + "locks";
        std::filesystem::create_directories(lockFolder_);
        ::setenv("ORBEL_SERIAL_LOCK_DIR", lockFolder_.c_str(), 1);
        // Port 3 gets a working line too, so the lock file alone is what makes it unavailable.
        for (int port : {1, 2, 3, 4, 6, 8}) {
            lines_.push_back(std::make_unique<serial::testing::PtyPort>(port));
            ASSERT_TRUE(lines_.back()->ok());
        }
        for (const char* name : {"COM5", "COM7", "COM9"}) Ports()->setString(name, TREVAST_MODULE::HomeDir + "gone");
        // Given a device, the other process holds its flock; the one made below without a device
        // only has to be alive, to lend its number to a lock file.
        holder_ = std::make_unique<serial::testing::OtherProcess>(Device(2));
        ASSERT_GT(holder_->pid(), 0);
        live_ = std::make_unique<serial::testing::OtherProcess>();
        ASSERT_GT(live_->pid(), 0);
        WriteLockFile(3, live_->pid());
        WriteLockFile(4, DeadProcess());
        // Opening the line and noting it in the in-use table are separate steps. The first makes
        // the port unavailable, the second lets it be shown as the station's.
        station_ = serial::holdPort(6, true);
        ASSERT_GE(station_.fd, 0);
        cm::NotifyPortBeingUsed(cm::OwnerStation, 6, true);
        // The form controls' classes, for the selection window's combo box.
        com::CoInitialize(nullptr);
        std::string error;
        auto* library = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
        ASSERT_NE(library, nullptr) << error;
        ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
        OpenPortTable();
    }
    // Port 6 is freed in both places, the in-use table and the hold itself. COM is closed after
    // the base fixture's teardown, so it is still there while that runs.
    void TearDown() override {
        cm::NotifyPortBeingUsed(0, 6, false);
        serial::releasePort(station_);
        holder_.reset();
        live_.reset();
        lines_.clear();
        ::unsetenv("ORBEL_SERIAL_LOCK_DIR");
        CommPorts::TearDown();
        com::CoUninitialize();
    }
    static std::optional<reg::Key> Ports() { return reg::Key::create(reg::HKEY_LOCAL_MACHINE, serial::kPortsKey); }
    // Answers an empty string for a port without a line, such as 5, 7 or 9.
    std::string Device(int port) const {
        for (const auto& line : lines_)
            if (line->port() == port) return line->device();
        return {};
    }
    std::string LockFile(int port) const {
        // The name is built from the last part of the device path: /dev/pts/7 gives LCK..7.
        return lockFolder_ + "/LCK.." + std::filesystem::path(Device(port)).filename().string();
    }
    void WriteLockFile(int port, pid_t pid) const {
        // The number is padded on the left to ten characters, the usual form of such lock files:
        // 4321 is written as six spaces and four digits, then a line feed.
        std::ofstream(LockFile(port)) << std::string(10 - std::to_string(pid).size(), ' ') << pid << "\n";
    }
    // Every port unavailable: the free lines' ports moved to paths that do not exist.
    void NoFreePorts() {
        // Ports 2, 3 and 6 are already taken and 5, 7 and 9 lead nowhere, so moving these three
        // leaves none. That holds only while holder_ lives; without it port 2 opens.
        for (const char* name : {"COM1", "COM4", "COM8"}) Ports()->setString(name, TREVAST_MODULE::HomeDir + "gone");
    }
    // The selection window's entries, "text=item data".
    static std::vector<std::string> Entries(frmCommPortSelect& form) {
        std::vector<std::string> entries;
        forms::HostedControl& list = form.cboPort();
        for (std::int32_t i = 0, n = vb::CLng(list.get("ListCount")); i < n; ++i)
            entries.push_back(vb::CStr(list.get("List", {Variant(i)})) + "=" +
                              vb::CStr(list.get("ItemData", {Variant(i)})));
        return entries;
    }
    // Answers the selection window: each entry of `tries` chosen in turn and OK pressed
    // (the window must stay up for all but the last); a last entry of -1 closes the window
    // by its close box instead. The entries and the caption it showed are kept.
    void AnswerSelection(std::vector<std::int16_t> tries, const std::string& golden = {}) {
        // The values are captured by copy because the hook runs later, when the window comes up,
        // and by then the arguments of this call are gone.
        answerModal<frmCommPortSelect>([this, tries, golden](frmCommPortSelect& form) {
            ++shown_;
            shownEntries_ = Entries(form);
            shownCaption_ = form.lblCaption().Caption();
            for (std::size_t i = 0; i < tries.size(); ++i) {
                if (tries[i] < 0) {
                    form.closeFromControlMenu();
                    return;
                }
                // The tries are positions in the list, counted from 0, not port numbers. With COM5
                // and COM7 left out, position 4 is COM6 and position 5 is COM8.
                form.cboPort().put("ListIndex", Variant(tries[i]));
                if (i == 0 && !golden.empty()) {
                    // Focus is set and pending events are run before the picture is taken, so it
                    // shows a settled window.
                    form.cmdOK().SetFocus();
                    forms::doEvents();
                    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(form.widget()),
                                                                 golden));
                }
                form.cmdOK().setValue(true);
                // A refused entry must leave the window up, and only the last one may close it.
                EXPECT_EQ(form.Visible(), i + 1 < tries.size() ? true : false) << "entry " << tries[i];
            }
            // Hides a window that is still up, after a failed check or an empty list of tries, so
            // that the modal call returns and the test does not hang.
            if (form.Visible()) form.Hide();
        });
    }
    std::string lockFolder_;
    std::vector<std::unique_ptr<serial::testing::PtyPort>> lines_;
    std::unique_ptr<serial::testing::OtherProcess> holder_, live_;
    serial::PortHold station_;
    // Counts the windows shown and is not reset by AnswerSelection, so a test that reuses it
    // either expects a running total or sets it to 0 itself.
    int shown_ = 0;
    std::vector<std::string> shownEntries_;
    std::string shownCaption_;
};

// Goes through the nine ports once, then checks that looking at them left no lock behind.
TEST_F(CommPortsOnLines, EachPortIsAvailableWhenItOpensNowAndNothingStaysHeld) {
    struct Case {
        std::int16_t port;
        const char* what;
        bool available;
    };
    const Case cases[] = {
        {1, "a free line", true},
        {2, "held with flock by another process", false},
        {3, "named by the lock file of a live process", false},
        {4, "named by the lock file of a dead process", true},
        {5, "a path that does not exist", false},
        {6, "opened by the program", false},
        {7, "a path that does not exist", false},
        {8, "a free line", true},
        {9, "a path that does not exist", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.port) + ": " + c.what);
        EXPECT_EQ(cm::IsCommPortAvailable(c.port), c.available);
        EXPECT_EQ(cm::CommPortInUse(c.port), !c.available);
        // Only port 6 was noted as the program's own. Port 2 is just as unavailable but has no
        // entry, because another process holds it.
        EXPECT_EQ(cm::CommPortInUseByOrbelGIS(c.port), c.port == 6 ? cm::OwnerStation : 0);
    }
    EXPECT_EQ(cm::GetCommPortCount(), 3);
    // The dead process's lock file was stale and is gone; the live one's stays.
    EXPECT_FALSE(std::filesystem::exists(LockFile(4)));
    EXPECT_TRUE(std::filesystem::exists(LockFile(3)));
    // The looks hold nothing: another descriptor takes the free lines' flock at once.
    for (int port : {1, 4, 8}) {
        // O_NOCTTY keeps the line from becoming the test's controlling terminal, and O_NONBLOCK
        // keeps the open from waiting for a carrier.
        const int fd = ::open(Device(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        // A flock belongs to the open file and not to the process, so one left behind by this same
        // program would make the call fail.
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << port;
        ::close(fd);
    }
    // The flock's process gone, its port opens.
    holder_.reset();
    EXPECT_TRUE(cm::IsCommPortAvailable(2));
    NoFreePorts();
    // The one left is port 2, freed a few lines above.
    EXPECT_EQ(cm::GetCommPortCount(), 1);
}

TEST_F(CommPortsOnLines, TheSelectionWindowOffersOnlyPortsThatOpen) {
    // COM3 is listed unavailable and refused, COM6 (the station's) refused, COM7 not listed;
    // COM8 is taken.
    AnswerSelection({2, 4, 5}, "comm_port_select");
    frmCommPortSelect& form = forms::ThisModule().instance<frmCommPortSelect>();
    EXPECT_EQ(form.SelectCommPort(cm::OwnerLaser), 8);
    EXPECT_EQ(shown_, 1);
    // Item data is the port number for an entry that can be taken, -1 for one that does not open
    // and 0 for one the program itself uses. COM5, COM7 and COM9 lead nowhere and have no entry.
    EXPECT_EQ(shownEntries_, (std::vector<std::string>{"COM1=1", "COM2 - Unavailable=-1", "COM3 - Unavailable=-1",
                                                        "COM4=4", "COM6 - Being used by Station=0", "COM8=8"}));
    EXPECT_EQ(shownCaption_, "Select Comm Port for Laser:");
    // The form is unloaded by the time the choice is returned, so the next call starts with a
    // newly filled list.
    EXPECT_FALSE(form.loaded());
    // The window itself records nothing.
    EXPECT_EQ(Rows(), "");

    // Closed by its close box with an unavailable entry chosen, it answers no port.
    AnswerSelection({2, -1});
    // The entry chosen had item data -1; closing the window must turn that into 0, the answer for
    // no port.
    EXPECT_EQ(forms::ThisModule().instance<frmCommPortSelect>().SelectCommPort(cm::OwnerGPS), 0);
    EXPECT_EQ(shown_, 2);
    EXPECT_EQ(shownCaption_, "Select Comm Port for GPS:");
}

// Covers the paths through the choice: the owner's port is still good, it is lost and another is
// free, it is lost and none is free, and the owner had none to begin with.
TEST_F(CommPortsOnLines, SelectingAPortTellsWhyAndRecordsTheChoice) {
    const std::string notAvailable =
        "is not available (another device may be using it, or it may not be physically connected to this PC).";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::int16_t owner;
        std::vector<std::int16_t> picks;  // the window's answers; empty: no window
        std::vector<std::string> messages;
        std::int16_t port;
        const char* rows;
    };
    // Picks are list positions again: 3 is COM4 and 5 is COM8. When GPS moves from 2 to 4 the
    // settings "4800,N,8,1" stay with row 2 and row 4 starts with Null, since settings belong to
    // the port and not to the owner.
    const Case cases[] = {
        {"its own port, free, with no question", [] { cm::SetCommPortOwner(1, cm::OwnerGPS); }, cm::OwnerGPS, {}, {},
         1, "1:-:1"},
        {"its port held, another picked",
         [] { cm::SetCommPortSettings(2, "4800,N,8,1", cm::OwnerGPS); },
         cm::OwnerGPS,
         {3},
         {"The port selected for 'GPS' " + notAvailable + " Please select another COM port for this device."},
         4,
         "2:4800,N,8,1:0 4:-:1"},
        {"its port gone and none free: kept",
         [this] {
             cm::SetCommPortOwner(5, cm::OwnerLaser);
             // With nothing to offer, the window is not shown and the owner keeps port 5, so the
             // device has its port again once it is plugged back in.
             NoFreePorts();
         },
         cm::OwnerLaser,
         {},
         {"The port selected for 'Laser' " + notAvailable + " OrbelGIS cannot detect any free COM ports."},
         5,
         "5:-:2"},
        {"no port and none free", [this] { NoFreePorts(); }, cm::OwnerStation, {},
         {"OrbelGIS cannot detect any free COM ports to attach this device to."}, 0, ""},
        {"no port, one picked", [] {}, cm::OwnerStation, {5}, {}, 8, "8:-:3"},
        {"no port, the window closed without one", [] {}, cm::OwnerStation, {-1}, {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        for (const char* name : {"COM1", "COM4", "COM8"}) {
            const int port = name[3] - '0';
            // An earlier case may have moved these ports to paths that do not exist, so each case
            // points them back at their lines.
            Ports()->setString(name, Device(port));
        }
        c.arrange();
        shown_ = 0;
        // Set even when no window is expected: one that came up by mistake would then be counted
        // and hidden instead of blocking the test.
        AnswerSelection(c.picks);
        for (const std::string& message : c.messages) answerNextMessage(1, message);
        const std::size_t before = boxes().boxes().size();
        EXPECT_EQ(cm::SelectCommPort(c.owner), c.port);
        EXPECT_EQ(shown_, c.picks.empty() ? 0 : 1);
        EXPECT_EQ(boxes().pending(), 0u);
        // The number of boxes must match exactly, so a box the case does not list fails here even
        // if its text would be acceptable.
        ASSERT_EQ(boxes().boxes().size() - before, c.messages.size());
        for (std::size_t i = before; i < boxes().boxes().size(); ++i) {
            EXPECT_EQ(boxes().boxes()[i].icon, platform::ui::Icon::Exclamation);
            EXPECT_EQ(boxes().boxes()[i].buttons, platform::ui::Buttons::OK);
        }
        EXPECT_EQ(Rows(), c.rows);
    }
}

}  // namespace
