// The database layer on real SQLite files in the test's own folder.
#include "platform/dao/dao.h"
#include "platform/sys/faults.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/dao/tests/dao_testing.h"
#include "platform/testing/testing.h"

namespace dao = platform::dao;
using dao::Compare;
using dao::FieldType;
using platform::com::Variant;

using namespace dao_testing;

// make_error fills the given name into the text of its number and keeps the source beside it,
// while error_text gives the same kind of text without an Error object, with or without a name.
TEST(DaoErrors, NumbersTextsAndStatus) {
    auto e = dao::make_error(3024, "C:\\X.MDB", "DAO.DBEngine");
    EXPECT_EQ(e.number(), 3024);
    EXPECT_EQ(e.source(), "DAO.DBEngine");
    EXPECT_EQ(e.description(), "Couldn't find file 'C:\\X.MDB'.");
    EXPECT_EQ(dao::error_text(3021), "No current record.");
    EXPECT_EQ(dao::error_text(3015, "NameIDX"), "'NameIDX' isn't an index in this table.");
    // The HRESULT holds the engine number in its low 16 bits under 0x800A: 3024 is 0xBD0, which
    // gives 0x800A0BD0, and 3021 is 0xBCD. An HRESULT is signed and these values are negative,
    // hence the cast before the comparison. Both overloads, from an Error and from a bare number,
    // must build it alike.
    EXPECT_EQ(static_cast<std::uint32_t>(dao::to_hresult(e)), 0x800A0BD0u);
    EXPECT_EQ(static_cast<std::uint32_t>(dao::to_hresult(3021)), 0x800A0BCDu);
}

// Sets up one file for each way an open can fail, then runs a table of opens over them. The number
// must tell a file that is not there (3024) from one that is no database (3049) and one that may
// not be opened as asked (3051).
TEST(DaoOpen, FailuresCarryTheEngineNumbers) {
    make_items("good.mdb", {})->close();
    { std::ofstream(path_of("notes.mdb")) << "this is no database, only some text of a file\n"; }
    { std::ofstream(path_of("empty.mdb")); }
    std::filesystem::create_directory(path_of("folder.mdb"));
    // The tables are written and the handle closed before chmod takes the rights away; in the
    // other order make_items could not fill the file.
    make_items("locked.mdb", {})->close();
    ::chmod(path_of("locked.mdb").c_str(), 0444);
    make_items("hidden.mdb", {})->close();
    ::chmod(path_of("hidden.mdb").c_str(), 0);
    // Root passes the permission checks, so the mode bits change nothing for it and the rows that
    // expect 3051 expect a plain open (0) instead.
    bool root = ::geteuid() == 0;

    // A missing file is 3024 even when opened for reading only, so such an open must not create
    // it. A folder counts as no database, 3049. The last two rows ask for good.mdb in other cases
    // and must reach it, also where the file system tells cases apart.
    struct Case {
        const char* file;
        bool read_only;
        int expected;
    } cases[] = {
        {"missing.mdb", false, 3024}, {"missing.mdb", true, 3024}, {"notes.mdb", false, 3049},
        {"notes.mdb", true, 3049},    {"empty.mdb", true, 3049},   {"folder.mdb", false, 3049},
        {"locked.mdb", false, root ? 0 : 3051}, {"locked.mdb", true, 0}, {"hidden.mdb", true, root ? 0 : 3051},
        {"GOOD.MDB", false, 0},       {"Good.mdb", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Stays null when open throws, so the checks inside the if run just for the rows whose
        // open succeeds.
        std::shared_ptr<dao::Database> db;
        EXPECT_EQ(error_of([&] { db = dao::Engine::instance().open(path_of(c.file), {.read_only = c.read_only}); }), c.expected);
        if (db) {
            EXPECT_EQ(db->name(), path_of(c.file));  // the name as asked
            EXPECT_TRUE(db->tables().contains("items"));
            // Closed within the pass, since the count of open databases after the loop must come
            // to 0.
            db->close();
        }
    }
    // error_of hands back just the number, so the text is checked with a plain try. FAIL makes an
    // open that throws nothing a failure of the test.
    try {
        dao::Engine::instance().open(path_of("missing.mdb"));
        FAIL();
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.description(), "Couldn't find file '" + path_of("missing.mdb") + "'.");
    }
    // Failed opens must leave nothing behind in the workspace either: an entry registered before
    // the error was thrown would show up here.
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), 0);
}

// A file the fault seam lists as read-only opens for reading only, whoever runs the test.
TEST(DaoOpen, AFileListedReadOnlyOpensOnlyForReading) {
    make_items("listed.mdb", {})->close();
    // The plan goes in after listed.mdb has been made and closed, because make_items has to write
    // to that very file.
    platform::sys::FaultPlan plan;
    plan.readOnly = {path_of("listed.mdb")};
    platform::sys::ScopedFaults faults(plan);
    EXPECT_EQ(error_of([] { dao::Engine::instance().open(path_of("listed.mdb")); }), 3051);
    EXPECT_EQ(error_of([] { dao::Engine::instance().open(path_of("LISTED.MDB")); }), 3051);  // the same file
    std::shared_ptr<dao::Database> db;
    // With read_only set the same listed file opens without error (0), so the listing takes away
    // writing and not the file as a whole.
    EXPECT_EQ(error_of([&] { db = dao::Engine::instance().open(path_of("listed.mdb"), {.read_only = true}); }), 0);
    if (db) db->close();
}

// create never opens or overwrites what is there: it answers 3204 and leaves the choice to the
// caller. A file without tables must still carry enough to be known as a database later, unlike
// the zero-length file of the open test, which is 3049.
TEST(DaoOpen, CreateRefusesAnExistingFileAndMakesADatabase) {
    auto db = dao::Engine::instance().create(path_of("new.mdb"));
    db->close();
    EXPECT_EQ(error_of([] { dao::Engine::instance().create(path_of("new.mdb")); }), 3204);
    EXPECT_EQ(error_of([] { dao::Engine::instance().create(path_of("NEW.MDB")); }), 3204);  // found whatever the case
    // An empty new database is still a database when opened again.
    auto again = dao::Engine::instance().open(path_of("new.mdb"), {.read_only = true});
    EXPECT_EQ(again->tables().count(), 0);
    // A folder that does not exist is 3051, and create does not make it on the way, as the next
    // check shows.
    EXPECT_EQ(error_of([] { dao::Engine::instance().create(path_of("nofolder/x.mdb")); }), 3051);
    EXPECT_FALSE(std::filesystem::exists(path_of("nofolder")));
}

// Writing can be barred by the database handle or by an option of one recordset. In each case 3027
// comes from add_new or append itself, before a field is set, so a caller learns of it before
// gathering values.
TEST(DaoOpen, ReadOnlyHandlesRefuseWrites) {
    make_items("data.mdb", {{1, 1, "a"}})->close();
    auto ro = dao::Engine::instance().open(path_of("data.mdb"), {.read_only = true});
    EXPECT_TRUE(ro->read_only());
    auto rs = ro->open_recordset("Items");
    EXPECT_TRUE(rs->read_only());
    EXPECT_EQ(error_of([&] { rs->add_new(); }), 3027);
    EXPECT_EQ(error_of([&] { ro->tables().append(dao::TableDef("T").add_field("A", FieldType::Long)); }), 3027);
    // A writable handle on the same file, and a read-only one sharing its attachment.
    auto rw = dao::Engine::instance().open(path_of("data.mdb"));
    // The name differs in case but means the same file. Being read-only belongs to the handle and
    // not to the attachment: rw writes through the attachment that refuses shared_ro.
    auto shared_ro = dao::Engine::instance().open(path_of("DATA.mdb"), {.read_only = true});
    EXPECT_EQ(error_of([&] { shared_ro->open_recordset("items")->add_new(); }), 3027);
    // The option binds this recordset alone; writer, opened from the same handle without it, adds
    // a record below.
    auto rw_rs = rw->open_recordset("items", dao::Database::Kind::Table, dao::Database::ReadOnlyOption);
    EXPECT_EQ(error_of([&] { rw_rs->add_new(); }), 3027);
    auto writer = rw->open_recordset("items");
    writer->add_new();
    writer->fields().find("id").set_value(Variant(2));
    writer->update();
    // Each handle sees what the other wrote.
    ro->open_recordset("Items");
    // ro was opened before record 2 was written and still finds it, so a read-only handle must not
    // keep an old picture of the file. walk reads on from the current record to the end, which is
    // why each check opens a new recordset.
    EXPECT_EQ(walk(*ro->open_recordset("Items")), (std::vector<int>{1, 2}));
    EXPECT_EQ(walk(*shared_ro->open_recordset("Items")), (std::vector<int>{1, 2}));
}

// Two handles on one file count as two databases. Closing one must end its own recordsets with
// 3420 but leave the file attached for the other.
TEST(DaoOpen, HandlesCloseOneByOne) {
    make_items("data.mdb", {{1, 1, "a"}})->close();
    auto a = dao::Engine::instance().open(path_of("data.mdb"));
    auto b = dao::Engine::instance().open(path_of("data.mdb"));
    auto rs = a->open_recordset("Items");
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), 2);
    a->close();
    // The recordset outlives its database as an object, yet its next call must fail with 3420 and
    // not touch the connection that b still uses.
    EXPECT_EQ(error_of([&] { rs->move_first(); }), 3420);
    EXPECT_EQ(error_of([&] { a->tables(); }), 3420);
    EXPECT_EQ(walk(*b->open_recordset("Items")), (std::vector<int>{1}));
    // Letting go of the last reference closes the handle as close would; rs, still in scope from
    // the closed handle, must not keep the count above 0.
    b.reset();
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), 0);
}

// Writable databases share the workspace's one connection, which holds only so many files;
// read-only opens of files not attached take a connection of their own and are not counted.
TEST(DaoOpen, PastTheAttachmentLimitIs3048) {
    make_items("reader.mdb", {})->close();
    // Holds the handles so that the files stay attached; a handle dropped at the end of its pass
    // would close and the limit would never be met.
    std::vector<std::shared_ptr<dao::Database>> open;
    int error = 0;
    std::string last;
    // The bound of 64 ends the loop should no limit show; error is then still 0 and the check
    // after the loop fails.
    for (int i = 0; i < 64 && error == 0; ++i) {
        last = path_of(std::to_string(i) + ".mdb");
        // When create throws, push_back is not reached: last then names the file that was refused,
        // and open.back() is the last one that was made.
        error = error_of([&] { open.push_back(dao::Engine::instance().create(last)); });
    }
    EXPECT_EQ(error, 3048);
    EXPECT_FALSE(std::filesystem::exists(last));  // the file made for it goes again
    // The limit holds for existing files opened for writing as well as for new ones, while the
    // read-only open of the same file just below goes through.
    EXPECT_EQ(error_of([&] { dao::Engine::instance().open(path_of("reader.mdb")); }), 3048);
    auto reader = dao::Engine::instance().open(path_of("reader.mdb"), {.read_only = true});
    EXPECT_TRUE(reader->tables().contains("Items"));
    // One handle closed frees one place, and that is enough for the open refused above. The new
    // handle is closed again at once.
    open.back()->close();
    EXPECT_EQ(error_of([&] { dao::Engine::instance().open(path_of("reader.mdb"))->close(); }), 0);
}

// Two tables each have an index called NameIDX. SQLite wants index names unique in the whole
// database, so the layer must store them under longer names and still show the short ones.
TEST(DaoSchema, IndexNamesArePerTable) {
    auto db = dao::Engine::instance().create(path_of("s.mdb"));
    for (const char* name : {"Layers", "LayerScheme: roads"}) {
        db->tables().append(dao::TableDef(name)
                                .add_field("Name", FieldType::Text, 50)
                                .add_field("N", FieldType::Long)
                                .add_index(dao::IndexDef::make("NameIDX", "Name", true)));
    }
    // Looks past the layer at the stored names: table name, dollar sign, index name. Files already
    // written hold names of this form, so changing it would part them from the code that reads
    // them.
    EXPECT_EQ(raw_count(path_of("s.mdb"),
                        "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                        "('Layers$NameIDX', 'LayerScheme: roads$NameIDX')"),
              2);
    // Lookup ignores case, but the definition comes back in the spelling it was made with.
    auto def = db->tables().find("LAYERS");
    EXPECT_EQ(def.name, "Layers");
    // An ASSERT, since indexes[0] is read next and must not be touched on an empty vector.
    ASSERT_EQ(def.indexes.size(), 1u);
    EXPECT_EQ(def.indexes[0].name, "NameIDX");
    // fields_text always writes the direction: the index was made from plain Name and reads back
    // as +Name.
    EXPECT_EQ(def.indexes[0].fields_text(), "+Name");
    EXPECT_TRUE(def.indexes[0].unique);
    EXPECT_EQ(db->tables().at(1).name, "LayerScheme: roads");
    auto rs = db->open_recordset("layerscheme: ROADS");
    rs->set_index("nameidx");
    EXPECT_EQ(rs->index(), "NameIDX");
    EXPECT_EQ(error_of([&] { rs->set_index("AreaIDX"); }), 3015);
    // From here on come definitions that must be refused, each with its own number: a table name
    // already taken in another case (3010), no fields (3264), two fields that differ in case alone
    // (3191), two such indexes (3284), and an index on a field the table lacks (3265).
    EXPECT_EQ(error_of([&] { db->tables().append(dao::TableDef("layers").add_field("A", FieldType::Long)); }), 3010);
    EXPECT_EQ(error_of([&] { db->tables().append(dao::TableDef("Empty")); }), 3264);
    EXPECT_EQ(error_of([&] {
                  db->tables().append(dao::TableDef("Twice").add_field("A", FieldType::Long).add_field("a", FieldType::Byte));
              }),
              3191);
    EXPECT_EQ(error_of([&] {
                  db->tables().append(dao::TableDef("Two")
                                          .add_field("A", FieldType::Long)
                                          .add_index(dao::IndexDef::make("X", "A"))
                                          .add_index(dao::IndexDef::make("x", "A")));
              }),
              3284);
    EXPECT_EQ(error_of([&] {
                  db->tables().append(dao::TableDef("Bad").add_field("A", FieldType::Long).add_index(
                      dao::IndexDef::make("X", "B")));
              }),
              3265);
    // Still the two tables from the start: a refused append, even one refused for its index, must
    // not leave a table half made.
    EXPECT_EQ(db->tables().count(), 2);
    // Primary and unique marks read back.
    db->tables().append(dao::TableDef("Keys")
                            .add_field("A", FieldType::Long)
                            .add_field("B", FieldType::Long)
                            .add_index(dao::IndexDef::make("PrimaryKey", "A;-B", false, true))
                            .add_index(dao::IndexDef::make("BIDX", "B")));
    auto keys = db->tables().find("keys");
    ASSERT_EQ(keys.indexes.size(), 2u);
    EXPECT_TRUE(keys.indexes[0].primary);
    // The key was made with unique false and primary true, yet reads back as unique: a primary key
    // implies it.
    EXPECT_TRUE(keys.indexes[0].unique);
    EXPECT_EQ(keys.indexes[0].fields_text(), "+A;-B");
    EXPECT_FALSE(keys.indexes[1].primary);
    EXPECT_FALSE(keys.indexes[1].unique);
    EXPECT_EQ(db->tables().count(), 3);  // the hidden catalogue is not listed
}

// Writes one field of each type, some from text or from another number type, and reads them back
// in the type of the field. set_value converts and checks at once, so a bad value fails there and
// not at update.
TEST(DaoSchema, FieldTypesRoundTrip) {
    auto db = dao::Engine::instance().create(path_of("t.mdb"));
    db->tables().append(dao::TableDef("All")
                            .add_field("B", FieldType::Boolean)
                            .add_field("Y", FieldType::Byte)
                            .add_field("I", FieldType::Integer)
                            .add_field("L", FieldType::Long)
                            .add_field("S", FieldType::Single)
                            .add_field("D", FieldType::Double)
                            .add_field("T", FieldType::Text, 5)
                            .add_field("M", FieldType::Memo)
                            .add_field("W", FieldType::Date));
    auto rs = db->open_recordset("All");
    rs->add_new();
    rs->fields().find("B").set_value(text("1"));
    rs->fields().find("Y").set_value(Variant(200));
    rs->fields().find("I").set_value(text("-1234"));
    rs->fields().find("L").set_value(Variant(2000000000));
    rs->fields().find("S").set_value(Variant(1.5));
    rs->fields().find("D").set_value(Variant(-2.25));
    rs->fields().find("T").set_value(text("abcde"));
    rs->fields().find("M").set_value(Variant::from_utf8(std::string(1000, 'm')));
    // A date is a count of days with the time as its fraction, so .5 is noon; the later exact
    // comparison would show a lost time of day.
    rs->fields().find("W").set_value(Variant::from_date(45000.5));
    // Refusals with a record pending: six characters for a field of five is 3163, while 256, one
    // past the largest Byte, and a word for a number are 3421. None of them may harm the values
    // already set, which update stores next.
    EXPECT_EQ(error_of([&] { rs->fields().find("T").set_value(text("abcdef")); }), 3163);
    EXPECT_EQ(error_of([&] { rs->fields().find("Y").set_value(Variant(256)); }), 3421);
    EXPECT_EQ(error_of([&] { rs->fields().find("L").set_value(text("twelve")); }), 3421);
    EXPECT_EQ(error_of([&] { rs->fields().find("X"); }), 3265);
    // Before update a field reads from the pending record, here the 200 that the refused 256 did
    // not replace.
    EXPECT_EQ(as_long(rs->fields().find("Y").value()), 200);  // the pending value
    rs->update();
    // Moves onto the stored record, so that the checks below read what the file gave back and not
    // the values as they were set.
    rs->move_first();
    struct Expect {
        const char* field;
        VARTYPE vt;
    } expects[] = {{"b", VT_BOOL}, {"y", VT_UI1}, {"i", VT_I2}, {"l", VT_I4}, {"s", VT_R4},
                   {"d", VT_R8},   {"t", VT_BSTR}, {"m", VT_BSTR}, {"w", VT_DATE}};
    // SQLite itself stores few kinds of value, so the exact VARTYPE, such as VT_UI1 for Byte
    // against VT_I2 for Integer, has to come from the field's declared type.
    for (const auto& e : expects) EXPECT_EQ(rs->fields().find(e.field).value().vt, e.vt) << e.field;
    EXPECT_EQ(rs->fields().find("B").value().boolVal, VARIANT_TRUE);
    EXPECT_EQ(rs->fields().find("I").value().iVal, -1234);
    EXPECT_EQ(rs->fields().find("L").value().lVal, 2000000000);
    EXPECT_EQ(rs->fields().find("S").value().fltVal, 1.5f);
    EXPECT_EQ(rs->fields().find("D").value().dblVal, -2.25);
    EXPECT_EQ(utf8(rs->fields().find("T").value()), "abcde");
    EXPECT_EQ(utf8(rs->fields().find("M").value()).size(), 1000u);
    EXPECT_EQ(rs->fields().find("W").value().date, 45000.5);
    EXPECT_EQ(rs->fields().find("T").size(), 5);
    EXPECT_EQ(rs->fields().find("w").type(), FieldType::Date);
    // A row stored with nothing set: Null everywhere but the Yes/No field, which is False.
    rs->add_new();
    rs->update();
    rs->move_first();
    rs->move_next();
    EXPECT_EQ(rs->fields().find("B").value().boolVal, VARIANT_FALSE);
    EXPECT_EQ(rs->fields().find("T").value().vt, VT_NULL);
    EXPECT_EQ(rs->fields().count(), 9);
    EXPECT_EQ(rs->fields().at(8).name(), "W");
}

// Without an index a recordset goes in the order the records were stored, here 3, 1, 4, 2, 5; with
// one it goes by the index. The test also covers what happens at and past the end.
TEST(DaoRecordset, WalksInStoredOrderOrInIndexOrder) {
    auto db = make_items("w.mdb", kRows);
    auto rs = db->open_recordset("Items");
    EXPECT_FALSE(rs->bof());
    EXPECT_EQ(walk(*rs), (std::vector<int>{3, 1, 4, 2, 5}));
    EXPECT_TRUE(rs->eof());
    // walk has left the recordset at its end. That is a valid place to stand, but moving further
    // or reading a value there is 3021.
    EXPECT_EQ(error_of([&] { rs->move_next(); }), 3021);
    EXPECT_EQ(error_of([&] { rs->fields().find("ID").value(); }), 3021);
    struct Case {
        const char* index;
        std::vector<int> ids;
    } cases[] = {{"PrimaryKey", {1, 2, 3, 4, 5}}, {"AreaIDX", {2, 3, 1, 4, 5}}, {"NameIDX", {1, 2, 4, 3, 5}}};
    for (const auto& c : cases) {
        rs->set_index(c.index);
        // Needed in each pass: setting an index keeps the place, and the walk before has left that
        // at the end.
        rs->move_first();
        EXPECT_EQ(walk(*rs), c.ids) << c.index;
    }
    // Setting the index keeps the current record.
    rs->set_index("PrimaryKey");
    ASSERT_TRUE(rs->seek("=", Variant(4)));
    rs->set_index("NameIDX");
    EXPECT_EQ(as_long(rs->fields().find("ID").value()), 4);
    rs->move_next();
    EXPECT_EQ(as_long(rs->fields().find("ID").value()), 3);  // birch, then cedar
}

// Reading a field again after its table went, or was made again under its name, reads what
// the file holds then.
TEST(DaoRecordset, AFieldReadAgainSeesItsTableGoneOrMadeAgain) {
    // The two reads that follow come first on purpose, so that rs has its record and fields in
    // hand when the table goes.
    auto db = make_items("r.mdb", kRows);
    auto rs = db->open_recordset("Items");
    EXPECT_EQ(as_long((*rs)["ID"].value()), 3);
    EXPECT_EQ(utf8((*rs)["Name"].value()), "cedar");
    db->tables().remove("Items");
    EXPECT_EQ(error_of([&] { (void)(*rs)["ID"].value(); }), 3001);
    // Asked a second time, because the first failure must not leave rs in a state where the next
    // read gives the old value.
    EXPECT_EQ(error_of([&] { (void)(*rs)["ID"].value(); }), 3001);

    dao::TableDef t("Items");
    // The fields come in the opposite order to the one rs has read them in. A column position kept
    // from the old table would now give the name for ID.
    t.add_field("Name", FieldType::Text, 10).add_field("ID", FieldType::Long);
    db->tables().append(t);
    // The table is there again but holds no record, so the error changes from 3001, table gone, to
    // 3167, record gone.
    EXPECT_EQ(error_of([&] { (void)(*rs)["ID"].value(); }), 3167);
    auto again = db->open_recordset("Items");
    again->add_new();
    (*again)["ID"].set_value(Variant(7));
    (*again)["Name"].set_value(text("new"));
    again->update();
    // rs has not moved or been opened again; it reads the new record in the place where it stood,
    // with each field found by name.
    EXPECT_EQ(as_long((*rs)["ID"].value()), 7);
    EXPECT_EQ(utf8((*rs)["Name"].value()), "new");
}

// With no records bof and eof are both true, and every move or read tried here is 3021. A seek
// fails earlier, with 3019, since no index has been chosen.
TEST(DaoRecordset, EmptyTableIsAtBothEnds) {
    auto db = make_items("e.mdb", {});
    auto rs = db->open_recordset("Items");
    EXPECT_TRUE(rs->bof());
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(error_of([&] { rs->move_first(); }), 3021);
    EXPECT_EQ(error_of([&] { rs->move_next(); }), 3021);
    EXPECT_EQ(error_of([&] { rs->fields().find("Name").value(); }), 3021);
    EXPECT_EQ(error_of([&] { rs->seek("=", Variant(1)); }), 3019);  // no index yet
}

// Seeks each key with each operator on the keys 10, 20 and 30, stored out of order so that a
// search in stored order would show. Forward operators take the nearest key above, so >= 21 gives
// 30; backward ones the nearest below, so <= 19 gives 10.
TEST(DaoRecordset, SeekWithOneKey) {
    auto db = make_items("k.mdb", {{10, 1, "a"}, {30, 1, "c"}, {20, 1, "b"}});
    auto rs = db->open_recordset("Items");
    rs->set_index("PrimaryKey");
    struct Case {
        const char* op;
        int key;
        int found;  // 0: no match
    } cases[] = {
        {"=", 20, 20}, {"=", 25, 0},  {">=", 20, 20}, {">=", 21, 30}, {">=", 31, 0}, {">", 20, 30},
        {">", 30, 0},  {"<=", 20, 20}, {"<=", 19, 10}, {"<=", 9, 0},  {"<", 20, 10}, {"<", 10, 0},
        {" = ", 30, 30},
    };
    for (const auto& c : cases) {
        // Names the operator and key in a failure message, as the cases share the same checks.
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.key));
        bool found = rs->seek(c.op, Variant(c.key));
        EXPECT_EQ(found, c.found != 0);
        EXPECT_EQ(rs->no_match(), c.found == 0);
        // A seek without a match sets no_match and also leaves no current record: eof is true and
        // reading a field is 3021. Code that goes on after a failed seek must therefore look at
        // no_match first.
        EXPECT_EQ(rs->eof(), c.found == 0);
        if (c.found)
            EXPECT_EQ(as_long(rs->fields().find("ID").value()), c.found);
        else
            EXPECT_EQ(error_of([&] { rs->fields().find("ID").value(); }), 3021);
    }
    // An operator spelled wrongly is an error and not a failed match, though blanks around a right
    // one are allowed, as the last case above shows.
    EXPECT_EQ(error_of([&] { rs->seek("=>", Variant(1)); }), 3001);
    EXPECT_EQ(error_of([&] { rs->seek("=", Variant(1), Variant(2)); }), 3001);  // more keys than fields
    // After a failed seek there is nothing to move from.
    EXPECT_FALSE(rs->seek("=", Variant(99)));
    EXPECT_EQ(error_of([&] { rs->move_next(); }), 3021);
    // A failed seek does not spoil the recordset: move_first puts it back on a record.
    rs->move_first();
    EXPECT_FALSE(rs->eof());
}

// Several keys are compared as one tuple, the first field deciding and the second breaking ties.
// Comparing each field by itself would lose matches that lie in the next area.
TEST(DaoRecordset, SeekWithTwoKeysAndPrefix) {
    auto db = make_items("k2.mdb", {{1, 2, "a"}, {5, 1, "b"}, {3, 2, "c"}, {2, 1, "d"}, {4, 3, "e"}});
    auto rs = db->open_recordset("Items");
    rs->set_index("AreaIDX");  // order: (1,2) (1,5) (2,1) (2,3) (3,4)
    // For >= (1,6) no record of area 1 is left, so the answer is (2,1), ID 1, although its second
    // key is smaller than 6. For <= (2,2) the nearest below is again (2,1).
    struct Case {
        const char* op;
        int area;
        int id;
        int found;
    } cases[] = {
        {"=", 2, 3, 3},  {"=", 2, 2, 0},  {">=", 2, 2, 3}, {">=", 1, 6, 1}, {">", 2, 3, 4}, {">", 3, 4, 0},
        {"<=", 2, 2, 1}, {"<=", 1, 1, 0}, {"<", 2, 1, 5},  {"<", 9, 9, 4}, {">=", 3, 5, 0}, {"<", 1, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.area) + "," + std::to_string(c.id));
        bool found = rs->seek(c.op, Variant(c.area), Variant(c.id));
        EXPECT_EQ(found, c.found != 0);
        EXPECT_EQ(rs->no_match(), c.found == 0);
        EXPECT_EQ(rs->eof(), c.found == 0);
        if (c.found)
            EXPECT_EQ(as_long(rs->fields().find("ID").value()), c.found);
        else
            EXPECT_EQ(error_of([&] { rs->fields().find("ID").value(); }), 3021);
    }
    // One key on a two-field index: the first (or, backwards, the last) of the area.
    EXPECT_TRUE(rs->seek("=", Variant(2)));
    EXPECT_EQ(as_long(rs->fields().find("ID").value()), 1);
    // A seek sets a position and filters nothing: starting at (2,1), the walk runs out of area 2
    // and on to (3,4).
    EXPECT_EQ(walk(*rs), (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(rs->seek("<=", Variant(1)));
    EXPECT_EQ(as_long(rs->fields().find("ID").value()), 5);
    // Keys are converted to the field's type.
    EXPECT_TRUE(rs->seek("=", text("2"), text("3")));
    // A key that cannot be converted to the field's type is 3421, unlike one that converts and
    // finds nothing.
    EXPECT_EQ(error_of([&] { rs->seek("=", text("two")); }), 3421);
}

// Text keys ignore case in equality and in order. Null counts as a key value of its own, below any
// text, so it can be sought and has a fixed place in the index.
TEST(DaoRecordset, TextKeysCompareCaseBlindAndNullsMatchNull) {
    auto db = make_items("t.mdb", {{1, 1, "Oak"}, {2, 1, "pine"}, {3, 1, "Yew"}});
    auto rs = db->open_recordset("Items");
    rs->add_new();
    rs->fields().find("ID").set_value(Variant(4));
    rs->update();  // Name stays Null
    rs->set_index("NameIDX");
    // The key PINEs is longer than pine and sorts after it, so >= goes on to Yew, record 3. The
    // key yew equals Yew without regard to case, so < must step over it to pine, record 2.
    struct Case {
        const char* op;
        const char* key;
        int found;
    } cases[] = {{"=", "OAK", 1}, {"=", "PINE", 2}, {">", "oak", 2}, {">=", "PINEs", 3}, {"<", "yew", 2}, {"=", "elm", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.key);
        EXPECT_EQ(rs->seek(c.op, text(c.key)), c.found != 0);
        if (c.found) { EXPECT_EQ(as_long(rs->fields().find("ID").value()), c.found); }
    }
    // In SQL a comparison with = to Null is never true, so the seek has to treat a Null key apart
    // to find record 4.
    EXPECT_TRUE(rs->seek("=", Variant::null()));
    EXPECT_EQ(as_long(rs->fields().find("ID").value()), 4);
    EXPECT_EQ(walk(*rs), (std::vector<int>{4, 1, 2, 3}));  // Null sorts first
    EXPECT_TRUE(rs->seek("<", text("a")));
    // No text lies below a, but the Null does, and a backward seek has to count it.
    EXPECT_EQ(as_long(rs->fields().find("ID").value()), 4);
    // A key longer than the field matches nothing rather than failing.
    EXPECT_FALSE(rs->seek("=", Variant::from_utf8(std::string(30, 'o'))));
}

// On a descending index the operators follow the order of the index and not the size of the keys:
// > means later in the walk, which is a smaller number here.
TEST(DaoRecordset, DescendingIndexWalksAndSeeksBackwards) {
    auto db = dao::Engine::instance().create(path_of("d.mdb"));
    db->tables().append(dao::TableDef("T").add_field("K", FieldType::Long).add_index(dao::IndexDef::make("KDesc", "-K")));
    auto rs = db->open_recordset("T");
    // The value 5 is stored twice, to show that equal keys are neither lost nor visited twice.
    for (int k : {5, 2, 9, 5}) {
        rs->add_new();
        rs->fields().find("K").set_value(Variant(k));
        rs->update();
    }
    rs->set_index("KDesc");
    EXPECT_EQ(db->tables().find("T").indexes[0].fields_text(), "-K");
    rs->move_first();
    std::vector<int> ks;
    while (!rs->eof()) {
        ks.push_back(as_long(rs->fields().find("K").value()));
        rs->move_next();
    }
    EXPECT_EQ(ks, (std::vector<int>{9, 5, 5, 2}));  // equal keys in stored order
    ASSERT_TRUE(rs->seek(">", Variant(5)));         // after 5 in index order
    EXPECT_EQ(as_long(rs->fields().find("K").value()), 2);
    ASSERT_TRUE(rs->seek("<", Variant(5)));
    // The index runs 9, 5, 5, 2. Before the fives stands 9, just as 2 was what came after them.
    EXPECT_EQ(as_long(rs->fields().find("K").value()), 9);
    ASSERT_TRUE(rs->seek("=", Variant(5)));
    // = lands on the first of the two fives, so one move reaches the second and another reaches 2.
    // Landing on the second would make this first move give 2.
    rs->move_next();
    EXPECT_EQ(as_long(rs->fields().find("K").value()), 5);
    rs->move_next();
    EXPECT_EQ(as_long(rs->fields().find("K").value()), 2);
}

// A new record lives apart from the current one until update stores it. Follows it through a
// refusal, a correction, a store and a discard.
TEST(DaoRecordset, AddNewKeepsThePositionAndADuplicateStaysPending) {
    auto db = make_items("a.mdb", {{1, 1, "a"}, {2, 1, "b"}});
    auto rs = db->open_recordset("Items");
    rs->set_index("PrimaryKey");
    ASSERT_TRUE(rs->seek("=", Variant(2)));
    // Neither update nor set_value works on a record that is just being read; add_new or edit has
    // to come first, otherwise 3020.
    EXPECT_EQ(error_of([&] { rs->update(); }), 3020);
    EXPECT_EQ(error_of([&] { rs->fields().find("ID").set_value(Variant(7)); }), 3020);
    rs->add_new();
    rs->fields().find("ID").set_value(Variant(1));
    rs->fields().find("Name").set_value(text("dup"));
    // ID 1 is taken and PrimaryKey is unique, so update is 3022. The pending values survive that,
    // so a caller can change the one at fault and call update again, as happens next with ID 3.
    EXPECT_EQ(error_of([&] { rs->update(); }), 3022);
    EXPECT_EQ(utf8(rs->fields().find("Name").value()), "dup");  // still pending
    rs->fields().find("ID").set_value(Variant(3));
    rs->update();
    EXPECT_EQ(as_long(rs->fields().find("ID").value()), 2);  // back on the record current before
    rs->move_first();
    EXPECT_EQ(walk(*rs), (std::vector<int>{1, 2, 3}));
    // Moving away discards a pending new record.
    rs->add_new();
    rs->fields().find("ID").set_value(Variant(9));
    // No update was called, so ID 9 must not appear in the walk that follows.
    rs->move_first();
    EXPECT_EQ(walk(*rs), (std::vector<int>{1, 2, 3}));
    rs->close();
    EXPECT_FALSE(rs->is_open());
    EXPECT_EQ(error_of([&] { rs->move_first(); }), 3420);
}

// Appends, edits and seeks keep the statement they built for as long as its shape holds (the
// fields written, the keys sought as Null, the index): each change of shape is stored and
// sought as asked, and a run inside a transaction goes with it.
TEST(DaoRecordset, AppendsEditsAndSeeksOfChangingShapesInATransaction) {
    auto db = dao::Engine::instance().create(path_of("shapes.mdb"));
    dao::TableDef t("T");
    // The default for Name, stored when a new record leaves that field alone.
    Variant unnamed = text("none");
    // Num is numbered by the database and never set by the test, so the checks can name records by
    // the order they were added in.
    t.add_field(dao::FieldDef{"Num", FieldType::Long, 0, dao::FieldDef::AutoIncrement, {}, false})
        .add_field("K", FieldType::Long)
        .add_field(dao::FieldDef{"Name", FieldType::Text, 10, 0, unnamed, false})
        .add_field("Size", FieldType::Long)
        .add_index(dao::IndexDef::make("KName", "K;Name"))
        .add_index(dao::IndexDef::make("SizeIDX", "-Size"));
    db->tables().append(t);
    auto rs = db->open_recordset("T");
    auto& ws = dao::Engine::instance().workspace();
    // K, Name, Size for each new record; nullptr / -1 leave the field alone, "Null" stores Null.
    const struct {
        int k;
        const char* name;
        int size;
    } adds[] = {{1, "a", 10}, {1, nullptr, 20}, {2, "b", -1}, {2, "Null", 30}, {1, "c", 40}, {3, nullptr, -1}};
    // Fields that are left alone are not set at all, which makes the set of written fields differ
    // from record to record. Left alone and set to Null are two things: the second record gets the
    // default none, the fourth a real Null.
    const auto append = [&](int k, const char* name, int size) {
        rs->add_new();
        rs->fields().find("K").set_value(Variant(k));
        if (name) rs->fields().find("Name").set_value(std::string(name) == "Null" ? Variant::null() : text(name));
        if (size >= 0) rs->fields().find("Size").set_value(Variant(size));
        rs->update();
    };
    // The appends and the edits after them share one transaction, so the seeks in between must see
    // records that are not yet committed.
    ws.begin();
    for (const auto& a : adds) append(a.k, a.name, a.size);
    // An edit writes only what it changes.
    rs->set_index("KName");
    ASSERT_TRUE(rs->seek("=", Variant(2), text("B")));
    rs->edit();
    rs->fields().find("Size").set_value(Variant(50));
    rs->update();
    ASSERT_TRUE(rs->seek("=", Variant(1), text("none")));
    rs->edit();
    rs->fields().find("Name").set_value(text("d"));
    rs->fields().find("Size").set_value(Variant::null());
    rs->update();
    rs->edit();
    // An edit with no field changed has nothing to write; update must accept that without an error
    // and leave the record as it was.
    rs->update();  // nothing changed
    ws.commit();
    // An empty name goes back to stored order, which here is the order of Num that the expected
    // rows are listed in.
    rs->set_index("");
    rs->move_first();
    EXPECT_EQ(rows_of(*rs), (std::vector<std::string>{"1|1|a|10", "2|1|d|Null", "3|2|b|50", "4|2|Null|30",
                                                      "5|1|c|40", "6|3|none|Null"}));

    // Seeks of one index with Null and plain keys in turn, then of another index.
    rs->set_index("KName");
    // After the edits the index runs (1,a) (1,c) (1,d) (2,Null) (2,b) (3,none), which is Num 1, 5,
    // 2, 4, 3, 6. Going from Null to b and back catches a statement kept from the seek before. 3
    // with Null finds nothing, because record 6 holds the default.
    const struct {
        const char* op;
        int k;
        const char* name;  // "Null": sought as Null; nullptr: the first key alone
        int num;           // 0: no match
    } seeks[] = {{"=", 2, "Null", 4}, {"=", 2, "b", 3},    {"=", 2, "Null", 4},  {">", 2, "Null", 3},
                 {"<", 1, "d", 5},     {"=", 3, "Null", 0}, {"=", 3, "NONE", 6},  {">=", 4, nullptr, 0},
                 {"<=", 1, nullptr, 2}, {"=", 1, nullptr, 1}};
    for (const auto& c : seeks) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.k) + "," + (c.name ? c.name : "-"));
        const bool found = !c.name ? rs->seek(c.op, Variant(c.k))
                                   : rs->seek(c.op, Variant(c.k),
                                              std::string(c.name) == "Null" ? Variant::null() : text(c.name));
        ASSERT_EQ(found, c.num != 0);
        if (found) {
            EXPECT_EQ(as_long(rs->fields().find("Num").value()), c.num);
        }
    }
    rs->set_index("SizeIDX");  // a seek of the same shape as the last one, on other keys
    ASSERT_TRUE(rs->seek("=", Variant(50)));
    // In descending order the sizes run 50, 40, 30, 10 and then the Nulls, so 50 is first and is
    // also what stands before 40.
    EXPECT_EQ(as_long(rs->fields().find("Num").value()), 3);
    ASSERT_TRUE(rs->seek("<", Variant(40)));  // before 40 in descending order
    EXPECT_EQ(as_long(rs->fields().find("Num").value()), 3);

    // Appends rolled back leave nothing; the counter still never gives a number twice.
    ws.begin();
    append(9, "x", 1);
    append(9, nullptr, -1);
    ws.rollback();
    // SizeIDX is still set, so this looks for the size 1 of the first append that was rolled back.
    EXPECT_FALSE(rs->seek("=", Variant(1)));
    append(7, "y", 2);
    EXPECT_EQ(raw_count(path_of("shapes.mdb"), "SELECT count(*) FROM T WHERE K = 9"), 0);
    // Six records were committed before, and the one kept after the rollback has Num 7.
    EXPECT_EQ(raw_count(path_of("shapes.mdb"), "SELECT Num FROM T WHERE K = 7"), 7);
}

// Names reach the database as looked-up or quoted names, so quotes and semicolons in them have no
// effect as SQL. An unknown name gives the plain not-found number of its kind: 3011 for a table,
// 3015 for an index, 3265 for a field.
TEST(DaoRecordset, NamesFromOutsideAreNeverSql) {
    auto db = make_items("q.mdb", {{1, 1, "a"}});
    const char* hostile[] = {"Items\"; DROP TABLE \"Items\"; --", "Items; DELETE FROM Items", "\"Items\"", "Items'"};
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        EXPECT_EQ(error_of([&] { db->open_recordset(name); }), 3011);
        // Opened anew in each pass, which also shows that the table outlived the name just tried.
        auto rs = db->open_recordset("Items");
        EXPECT_EQ(error_of([&] { rs->set_index(name); }), 3015);
        EXPECT_EQ(error_of([&] { rs->fields().find(name); }), 3265);
    }
    EXPECT_EQ(walk(*db->open_recordset("Items")), (std::vector<int>{1}));
    // Such a name is a name like any other.
    const std::string odd = "Odd \"quoted\"; name";
    db->tables().append(dao::TableDef(odd)
                            .add_field("Field \"x\"", FieldType::Long)
                            .add_index(dao::IndexDef::make("Idx \"y\";", "Field \"x\"")));
    auto rs = db->open_recordset(odd);
    rs->add_new();
    // The name is given in another case than it was made with: ignoring case must work for quoted
    // names too.
    rs->fields().find("field \"X\"").set_value(Variant(42));
    rs->update();
    rs->set_index("idx \"Y\";");
    EXPECT_TRUE(rs->seek("=", Variant(42)));
    // Items and the odd table, no more: nothing in the odd name was run as a statement of its own.
    // The count below finds the one record of Items still there.
    EXPECT_EQ(db->tables().count(), 2);
    EXPECT_EQ(raw_count(path_of("q.mdb"), "SELECT count(*) FROM Items"), 1);
}

TEST(DaoRecordset, TablesMadeElsewhereReadAsWhatTheyHold) {
    const std::string file = path_of("other.mdb");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    // Made without the layer, so there is no catalogue to read types from. Width has no type at
    // all, and a text column called rowid hides SQLite's own row number of that name.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE Tiles (X INTEGER, Width, FileName VARCHAR(20), rowid TEXT);"
                           "INSERT INTO Tiles VALUES (5000000000, 2.5, 'b.tif', 'first');"
                           "INSERT INTO Tiles VALUES (7, 'wide', NULL, 'second');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    auto db = dao::Engine::instance().open(file, {.read_only = true});
    auto rs = db->open_recordset("TILES");
    // Types are worked out from the SQL declaration: INTEGER shows as Long, and VARCHAR(20) as
    // Memo.
    EXPECT_EQ(rs->fields().find("x").type(), FieldType::Long);
    EXPECT_EQ(rs->fields().find("FileName").type(), FieldType::Memo);
    auto x = rs->fields().find("X").value();
    // SQLite lets each row hold its own kind of value, so the type of the Variant follows the
    // value: 5000000000 is above 2147483647 and comes as a double, which holds it exactly, while
    // the 7 in the next row comes as a Long.
    EXPECT_EQ(x.vt, VT_R8);  // too wide for a Long: not cut to 32 bits
    EXPECT_EQ(x.dblVal, 5000000000.0);
    EXPECT_EQ(rs->fields().find("Width").value().dblVal, 2.5);
    EXPECT_EQ(utf8(rs->fields().find("filename").value()), "b.tif");
    EXPECT_EQ(utf8(rs->fields().find("rowid").value()), "first");  // a column, not the row number
    rs->move_next();
    EXPECT_EQ(rs->fields().find("X").value().lVal, 7);
    // The column that gave 2.5 in the first row gives text here, since no type was declared to
    // convert it to.
    EXPECT_EQ(utf8(rs->fields().find("Width").value()), "wide");
    EXPECT_EQ(rs->fields().find("FileName").value().vt, VT_NULL);
    EXPECT_EQ(utf8(rs->fields().find("rowid").value()), "second");
    rs->move_next();
    EXPECT_TRUE(rs->eof());
}

// The indexes SQLite makes for the UNIQUE and PRIMARY KEY clauses of a table made elsewhere
// are the table's indexes too: an append that one of them refuses is told beforehand. An
// integer primary key is the row number, no index.
TEST(DaoRecordset, ClauseIndexesOfTablesMadeElsewhereAreShown) {
    const std::string file = path_of("clauses.mdb");
    // Empty output from the command stands for success, as none of these statements prints
    // anything.
    ASSERT_EQ(sqlite3_cli(file, "CREATE TABLE Places (Code TEXT PRIMARY KEY, Name TEXT UNIQUE, East REAL);"
                                "CREATE INDEX ByEast ON Places (East);"
                                "CREATE TABLE Plain (ID INTEGER PRIMARY KEY, Name TEXT);"
                                "INSERT INTO Places VALUES ('a', 'Mill', 1), ('b', 'Church', 2)"),
              "");
    auto db = dao::Engine::instance().open(file);
    auto rs = db->open_recordset("Places");
    const auto indexes = rs->indexes();
    // The key comes first, then the UNIQUE clause, then the index made by name. The checks below
    // go by these positions.
    ASSERT_EQ(indexes.size(), 3u);
    EXPECT_TRUE(indexes[0].primary && indexes[0].unique);
    EXPECT_EQ(indexes[0].fields_text(), "+Code");
    EXPECT_TRUE(!indexes[1].primary && indexes[1].unique);
    EXPECT_EQ(indexes[1].fields_text(), "+Name");
    EXPECT_EQ(indexes[2].name, "ByEast");
    EXPECT_FALSE(indexes[2].unique);
    // The name is taken from the definition because SQLite makes up the names of clause indexes
    // itself; whatever it is, set_index must accept it.
    rs->set_index(indexes[1].name);
    ASSERT_TRUE(rs->seek("=", text("Church")));
    EXPECT_EQ(utf8((*rs)["Code"].value()), "b");
    EXPECT_TRUE(db->open_recordset("Plain")->indexes().empty());
}

// Seeks and moves keep their statements prepared between calls: none holds the file (another
// program writes it meanwhile and they see what it wrote), and the table made again with its
// fields in another order is read as it is now.
TEST(DaoRecordset, SeeksAndMovesRunAgainSeeTheFileAsItIsNow) {
    auto db = make_items("s.mdb", {{10, 1, "a"}, {30, 1, "c"}, {20, 1, "b"}});
    auto rs = db->open_recordset("Items");
    rs->set_index("PrimaryKey");
    ASSERT_TRUE(rs->seek("=", Variant(20)));
    rs->move_next();
    EXPECT_EQ(as_long((*rs)["ID"].value()), 30);
    // Another program changes the file while rs stands on record 30. The write goes through only
    // if the seek and the move before left no statement with a read open.
    EXPECT_EQ(sqlite3_cli(path_of("s.mdb"), "DELETE FROM Items WHERE ID = 20; INSERT INTO Items VALUES (40, 2, 'd')"),
              "");
    EXPECT_FALSE(rs->seek("=", Variant(20)));
    // 20 is gone, so the nearest from 11 upwards is 30, and the next move reaches the 40 the other
    // program added.
    ASSERT_TRUE(rs->seek(">=", Variant(11)));
    EXPECT_EQ(as_long((*rs)["ID"].value()), 30);
    rs->move_next();
    EXPECT_EQ(as_long((*rs)["ID"].value()), 40);
    rs->move_previous();
    // Two steps back from 40 pass 30 and reach 10, with nothing left of 20 between them.
    rs->move_previous();
    EXPECT_EQ(as_long((*rs)["ID"].value()), 10);

    db->tables().remove("Items");
    // That the seek fails is what counts here; the test does not tie it to one number.
    EXPECT_NE(error_of([&] { rs->seek("=", Variant(10)); }), 0);
    dao::TableDef t("Items");
    // ID was the first column in the inserts above and is now the last. A statement kept from the
    // old table would hand back its columns under the wrong names.
    t.add_field("Name", FieldType::Text, 20)
        .add_field("AreaID", FieldType::Long)
        .add_field("ID", FieldType::Long)
        .add_index(dao::IndexDef::make("PrimaryKey", "ID", true, true));
    db->tables().append(t);
    db->execute("INSERT INTO Items (ID, AreaID, Name) VALUES (10, 5, 'new')");
    // rs is the recordset opened at the start, with PrimaryKey still chosen; it finds the index of
    // the new table by that name without being set again.
    ASSERT_TRUE(rs->seek("=", Variant(10)));
    EXPECT_EQ(utf8((*rs)["Name"].value()), "new");
    EXPECT_EQ(as_long((*rs)["AreaID"].value()), 5);
}

// Another process's view of the file, without waiting on its locks.
struct OtherConnection {
    explicit OtherConnection(const std::string& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // With no waiting time a locked file answers SQLITE_BUSY at once, so run and count show
        // the state of the lock at the moment of the call.
        sqlite3_busy_timeout(db, 0);
    }
    ~OtherConnection() { sqlite3_close(db); }
    int run(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    // Gives -1 when no row comes back, which no true count can be. If prepare fails, q stays null;
    // sqlite3_step then returns an error and sqlite3_finalize does nothing. Without finalize the
    // statement would keep its read open and get in the way of the locks under test.
    long count() {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Items", -1, &q, nullptr);
        const long n = sqlite3_step(q) == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(q, 0)) : -1;
        sqlite3_finalize(q);
        return n;
    }
    sqlite3* db = nullptr;
};

// A ReadHold keeps other connections from writing for as long as it lives, while they may still
// read. The handle it was made on goes on writing and committing as usual.
TEST(DaoReadHold, KeepsTheFileLockedWhileOwnWritesStillCommit) {
    auto db = make_items("h.mdb", kRows);
    OtherConnection other(path_of("h.mdb"));
    EXPECT_EQ(other.run("INSERT INTO Items VALUES (6, 1, 'fir')"), SQLITE_OK);
    {
        dao::ReadHold hold(*db);
        EXPECT_TRUE(hold.holding());
        {
            // A second hold on the same database ends with this block. The refused write right
            // after it shows that the outer hold was not released along with it.
            dao::ReadHold inner(*db);
            EXPECT_TRUE(inner.holding());
        }
        // The low byte is the basic result code; the mask drops any extended code SQLite may add
        // above it.
        EXPECT_EQ(other.run("INSERT INTO Items VALUES (7, 1, 'yew')") & 0xff, SQLITE_BUSY);
        // Reads and writes of the handle run as without the hold; a write is on disk at once.
        auto rs = db->open_recordset("Items");
        // Five records from kRows and the fir written before the hold; the yew was refused.
        EXPECT_EQ(rs->record_count(), 6);
        db->execute("INSERT INTO Items (ID, AreaID, Name) VALUES (8, 2, 'oak')");
        // The other connection can read during the hold and counts the oak, so the write was
        // really committed and not put off until the hold ends.
        EXPECT_EQ(other.count(), 7);
        EXPECT_EQ(rs->record_count(), 7);
        auto& ws = dao::Engine::instance().workspace();
        // One transaction rolled back and one committed under the hold. Record 8 stays and 6 goes,
        // so 7 records become 6 for both connections.
        ws.begin();
        db->execute("DELETE FROM Items WHERE ID = 8");
        ws.rollback();
        ws.begin();
        db->execute("DELETE FROM Items WHERE ID = 6");
        ws.commit();
        EXPECT_EQ(other.count(), 6);
        EXPECT_EQ(rs->record_count(), 6);
        // Asked again because ending a transaction normally frees SQLite's locks; the hold must
        // still be in force after both the rollback and the commit.
        EXPECT_EQ(other.run("INSERT INTO Items VALUES (7, 1, 'yew')") & 0xff, SQLITE_BUSY);
    }
    // The hold ended with its block, so the write refused twice before now succeeds and brings the
    // count back to 7.
    EXPECT_EQ(other.run("INSERT INTO Items VALUES (7, 1, 'yew')"), SQLITE_OK);
    EXPECT_EQ(db->open_recordset("Items")->record_count(), 7);
}

// Closing a database has to win over a hold: open reads would keep SQLite from detaching a file,
// so the hold must give way and say so through holding.
TEST(DaoReadHold, LetsGoWhenItsFileIsClosedAndHoldsNothingOnAClosedHandle) {
    auto db = make_items("c.mdb", kRows);
    auto second = make_items("d.mdb", kRows);
    OtherConnection other(path_of("c.mdb"));
    {
        dao::ReadHold hold(*db);
        // Reads the second file while the first is held, so both have been in use on the workspace
        // when the second is closed.
        EXPECT_EQ(second->open_recordset("Items")->record_count(), 5);
        // The other file is detached despite the reads held.
        second->close();
        // Another program can empty d.mdb straight away, so the close really released that file
        // while the hold on c.mdb stood.
        EXPECT_EQ(sqlite3_cli(path_of("d.mdb"), "DELETE FROM Items; SELECT count(*) FROM Items"), "0");
        db->close();
        // The hold object still exists but its file is closed. It reports false and keeps no lock,
        // as the delete from the other connection proves.
        EXPECT_FALSE(hold.holding());
        EXPECT_EQ(other.run("DELETE FROM Items WHERE ID = 1"), SQLITE_OK);
        auto again = dao::Engine::instance().open(path_of("c.mdb"));
        // Five records less the one deleted by the other connection; the file opens again normally
        // inside the block of the ended hold.
        EXPECT_EQ(again->open_recordset("Items")->record_count(), 4);
    }
    // Making a hold on a closed handle is no error. It just holds nothing, so callers who need the
    // lock have to ask holding.
    EXPECT_FALSE(dao::ReadHold(*db).holding());
}
