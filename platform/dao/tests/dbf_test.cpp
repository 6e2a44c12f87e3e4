// Folders of dBASE tables opened as databases: tables written by GDAL and by shapelib itself
// in the test's folder, read and written through the layer, judged by shapelib's dbfdump.
#include <shapefil.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dao_testing.h"
#include "platform/sys/faults.h"

namespace {

using namespace dao_testing;
namespace fs = std::filesystem;

// The text before the semicolon picks the kind of table. Case does not matter and further options
// may follow, since one test opens with "DBASE IV;HDR=NO", while "Paradox 3.X;" is refused with
// 3170.
dao::OpenFlags dbase() { return dao::OpenFlags{false, false, "dBase IV;"}; }

// A folder that already exists is accepted along with what it holds, so every test asks for a name
// of its own.
std::string folder_of(const std::string& name) {
    std::string f = path_of(name);
    fs::create_directories(f);
    return f;
}

// The exit status is dropped and the error output is joined to the normal output. A failing tool
// therefore shows up in the returned text, which is why callers append that text to their
// assertion messages. In a chain joined by && the redirection covers the last command alone.
// Callers quote paths themselves.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// A table of shapelib's own: NAME C(12), N N(6,0), X N(24,15), with the rows given; the
// row numbers in `deleted` are marked deleted.
void write_plain(const std::string& file, const std::vector<std::pair<const char*, int>>& rows,
                 const std::vector<int>& deleted = {}) {
    // A code page name without the "LDID/" prefix makes shapelib put it in a .cpg file beside the
    // table.
    DBFHandle h = DBFCreateEx(file.c_str(), "UTF-8");
    // A fatal assertion returns from this helper and not from the test that called it; it also
    // requires the helper to return void.
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "NAME", FTString, 12, 0);
    DBFAddField(h, "N", FTInteger, 6, 0);
    // Of the 24 characters, 15 decimals and the point leave 8 for the sign and integer digits. 1e9
    // needs 10 digits, so it fits with at most 13 decimals; the tests of wide numbers depend on
    // this.
    DBFAddField(h, "X", FTDouble, 24, 15);
    int r = 0;
    for (const auto& [name, n] : rows) {
        DBFWriteStringAttribute(h, r, 0, name);
        DBFWriteIntegerAttribute(h, r, 1, n);
        // X starts out Null, so a test can tell whether editing another field disturbed it.
        DBFWriteNULLAttribute(h, r, 2);
        ++r;
    }
    // Marking sets a flag and leaves the record in place, so the later records keep their numbers
    // and shapelib still counts the marked one. The numbers start at 0.
    for (int d : deleted) DBFMarkRecordDeleted(h, d, 1);
    DBFClose(h);
}

// Rewinds first, so it can be called wherever the recordset stands, and leaves it at the end. A
// Null name would fail the check inside utf8.
std::vector<std::string> names_of(dao::Recordset& rs) {
    std::vector<std::string> out;
    for (rs.move_first(); !rs.eof(); rs.move_next()) out.push_back(utf8(rs["NAME"].value()));
    return out;
}

TEST(DbfFolder, OutsideTableReadsWithTheMappedTypes) {
    // The inner block closes both streams before ogr2ogr runs, otherwise their text could still be
    // sitting in a buffer.
    const std::string dir = folder_of("gdal");
    {
        std::ofstream csv(dir + "/in.csv");
        csv << "NAME,CODE,BIG,LEN,BUILT\n"
               "Main street,12,12345678901,2.5,2001/02/03\n"
               ",,,,\n";
        // GDAL's CSV reader takes the column types from this companion file; without it the
        // columns would come through as strings and the mapping of numbers and dates would go
        // untested.
        std::ofstream csvt(dir + "/in.csvt");
        csvt << "String,Integer,Integer64,Real,Date\n";
    }
    const std::string out = run("cd '" + dir + "' && ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=UTF-8 roads_out in.csv");
    ASSERT_TRUE(fs::exists(dir + "/roads_out/in.dbf")) << out;
    // The capital extension and base name make the later lookup of "roads" prove that case is
    // ignored, both in the table name and in the extension. The .cpg file must be renamed too, to
    // stay paired with its table.
    fs::rename(dir + "/roads_out/in.dbf", dir + "/roads_out/ROADS.DBF");
    fs::rename(dir + "/roads_out/in.cpg", dir + "/roads_out/ROADS.cpg");

    auto db = dao::Engine::instance().open(dir + "/roads_out", dao::OpenFlags{false, false, "DBASE IV;HDR=NO"});
    auto tables = db->tables();
    ASSERT_EQ(tables.count(), 1);
    EXPECT_EQ(tables.at(0).name, "ROADS");
    EXPECT_TRUE(tables.contains("roads"));

    auto rs = db->open_recordset("roads");
    EXPECT_EQ(rs->name(), "ROADS");
    EXPECT_EQ(rs->record_count(), 2);
    // BIG is an integer column in GDAL's terms but is expected as a Double, because 12345678901 is
    // beyond the range of a Long. A Double holds it exactly.
    struct Expect {
        const char* name;
        FieldType type;
    } expected[] = {{"NAME", FieldType::Text},
                    {"CODE", FieldType::Long},
                    {"BIG", FieldType::Double},
                    {"LEN", FieldType::Double},
                    {"BUILT", FieldType::Date}};
    ASSERT_EQ(rs->fields().count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rs->fields().at(i).name(), expected[i].name);
        EXPECT_EQ(rs->fields().at(i).type(), expected[i].type) << expected[i].name;
    }
    EXPECT_EQ(utf8((*rs)["name"].value()), "Main street");
    EXPECT_EQ(as_long((*rs)["CODE"].value()), 12);
    EXPECT_DOUBLE_EQ((*rs)["BIG"].value().dblVal, 12345678901.0);
    EXPECT_DOUBLE_EQ((*rs)["LEN"].value().dblVal, 2.5);
    Variant built = (*rs)["BUILT"].value();
    ASSERT_EQ(built.vt, VT_DATE);
    // Dates count days from 30 December 1899: 1 January 2001 is 36892, and 31 days of January plus
    // 2 more give 36925.
    EXPECT_DOUBLE_EQ(built.date, 36925.0);  // 2001-02-03
    rs->move_next();
    // The CSV line of bare commas becomes a row of blanks, and a blank reads as Null even in the
    // text column, not as an empty string.
    for (const char* f : {"NAME", "CODE", "BIG", "LEN", "BUILT"}) EXPECT_EQ((*rs)[f].value().vt, VT_NULL) << f;
    rs->move_next();
    EXPECT_TRUE(rs->eof());
    // From the end, the first step back lands on the second row and the next on the first; one
    // more passes the beginning and sets bof.
    rs->move_previous();
    rs->move_previous();
    EXPECT_EQ(utf8((*rs)["NAME"].value()), "Main street");
    rs->move_previous();
    EXPECT_TRUE(rs->bof());
}

TEST(DbfFolder, RowsAddedAndEditedAreOnDiskAtUpdate) {
    const std::string dir = folder_of("rows");
    // Rows 1 and 3, "Gone" and "Last", are marked deleted. One lies between live rows and one at
    // the very end, where a new row might wrongly overwrite it.
    write_plain(dir + "/towns.dbf", {{"Ash", 1}, {"Gone", 2}, {"Birch", 3}, {"Last", 4}}, {1, 3});
    auto db = dao::Engine::instance().open(dir, dbase());
    auto rs = db->open_recordset("TOWNS");
    EXPECT_EQ(names_of(*rs), (std::vector<std::string>{"Ash", "Birch"}));

    rs->add_new();
    rs->fields().find("NAME").set_value(text("Cedar"));
    rs->fields().find("N").set_value(Variant(7));
    rs->fields().find("X").set_value(Variant(1e9));
    rs->update();
    // The edit is meant for "Ash", so the position is set explicitly after the append.
    rs->move_first();
    rs->edit();
    rs->fields().find("NAME").set_value(text("Alder"));
    rs->update();

    // What shapelib reads now: the new row after the deleted last one, the number at fewer
    // decimals with its integer digits whole.
    DBFHandle h = DBFOpen((dir + "/towns.dbf").c_str(), "rb");
    ASSERT_NE(h, nullptr);
    // Four records were written and one appended; the two deleted ones still count. The recordset
    // and database are still open here, so what shapelib sees was written by update itself and not
    // by a close.
    ASSERT_EQ(DBFGetRecordCount(h), 5);
    EXPECT_STREQ(DBFReadStringAttribute(h, 0, 0), "Alder");
    EXPECT_STREQ(DBFReadStringAttribute(h, 4, 0), "Cedar");
    EXPECT_EQ(DBFReadIntegerAttribute(h, 4, 1), 7);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, 4, 2), 1e9);
    // The edit set NAME alone, and the X of that row must stay Null.
    EXPECT_TRUE(DBFIsAttributeNULL(h, 0, 2));
    DBFClose(h);
    EXPECT_NE(run("dbfdump '" + dir + "/towns.dbf'").find("Cedar"), std::string::npos);

    // Too wide for the field: refused, and the file keeps its rows.
    rs->add_new();
    // 1e30 has 31 integer digits, so giving up all the decimals still does not fit it into 24
    // characters.
    rs->fields().find("X").set_value(Variant(1e30));
    EXPECT_EQ(error_of([&] { rs->update(); }), 3163);
    // The refused row stays pending after the error and has to be dropped before going on.
    rs->cancel_update();
    db->close();

    auto again = dao::Engine::instance().open(dir, dbase());
    auto rs2 = again->open_recordset("towns");
    EXPECT_EQ(names_of(*rs2), (std::vector<std::string>{"Alder", "Birch", "Cedar"}));
    // A rollback of the workspace leaves the rows written.
    dao::Engine::instance().workspace().begin();
    rs2->add_new();
    rs2->fields().find("NAME").set_value(text("Éloïse"));
    rs2->update();
    dao::Engine::instance().workspace().rollback();
    // The accented name is 6 characters but 8 bytes in UTF-8, within the 12 bytes of NAME.
    EXPECT_EQ(names_of(*rs2), (std::vector<std::string>{"Alder", "Birch", "Cedar", "Éloïse"}));
}

TEST(DbfFolder, ErrorsOfTheDriver) {
    const std::string dir = folder_of("errors");
    write_plain(dir + "/t.dbf", {{"a", 1}});
    auto& engine = dao::Engine::instance();
    EXPECT_EQ(error_of([&] { engine.open(dir + "/none", dbase()); }), 3044);
    EXPECT_EQ(error_of([&] { engine.open(dir, dao::OpenFlags{false, false, "Paradox 3.X;"}); }), 3170);
    auto db = engine.open(dir, dbase());
    EXPECT_EQ(error_of([&] { db->open_recordset("missing"); }), 3011);
    auto rs = db->open_recordset("t");
    // Indexes, seeks, action statements, dynasets and stored queries all answer 3251 on a dBASE
    // folder. Snapshots and forward-only recordsets of a SELECT do work, as a later test shows.
    EXPECT_EQ(error_of([&] { rs->set_index("x"); }), 3251);
    EXPECT_EQ(error_of([&] { rs->seek("=", Variant(1)); }), 3251);
    EXPECT_EQ(error_of([&] { db->execute("DELETE FROM t"); }), 3251);
    EXPECT_EQ(error_of([&] { db->open_recordset("t", dao::Database::Kind::Dynaset); }), 3251);
    EXPECT_EQ(error_of([&] { db->query("SELECT * FROM t"); }), 3251);
}

TEST(DbfFolder, ReadOnlyTableOrFolderOpensForReading) {
    for (const bool wholeFolder : {false, true}) {
        SCOPED_TRACE(wholeFolder ? "folder" : "file");
        const std::string dir = folder_of(wholeFolder ? "readonly_folder" : "readonly");
        // The table has to be written before the faults are in force, since the helper needs a
        // writable folder.
        write_plain(dir + "/t.dbf", {{"a", 1}});
        platform::sys::FaultPlan plan;
        plan.readOnly = {wholeFolder ? dir : dir + "/t.dbf"};
        // Declared before the database and recordset, so it is destroyed after them and the plan
        // still stands while they close.
        platform::sys::ScopedFaults faults(plan);
        auto db = dao::Engine::instance().open(dir, dbase());
        auto rs = db->open_recordset("T");
        EXPECT_EQ(utf8((*rs)["NAME"].value()), "a");
        // Opening and reading succeed; the refusal comes as soon as a change is begun, not at
        // update.
        EXPECT_EQ(error_of([&] { rs->add_new(); }), 3027);
        EXPECT_EQ(error_of([&] { rs->edit(); }), 3027);
    }
}

// An outside table's logical column: yes in either letter and case; anything else, a blank
// or '?' included, is No, since a Boolean is never Null.
TEST(DbfFolder, OutsideLogicalsReadAsYesOrNo) {
    const std::string dir = folder_of("logicals");
    DBFHandle h = DBFCreateEx((dir + "/flags.dbf").c_str(), "UTF-8");
    DBFAddField(h, "OK", FTLogical, 1, 0);
    const char* written[] = {"T", "y", "F", "n", " ", "?"};
    // The direct write stores the characters as given, which lets lower-case letters, a blank and
    // '?' reach the file.
    for (int r = 0; r < 6; ++r) DBFWriteAttributeDirectly(h, r, 0, const_cast<char*>(written[r]));
    DBFClose(h);
    auto db = dao::Engine::instance().open(dir, dbase());
    auto rs = db->open_recordset("flags");
    const VARIANT_BOOL expected[] = {VARIANT_TRUE, VARIANT_TRUE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE,
                                     VARIANT_FALSE};
    for (int r = 0; r < 6; ++r, rs->move_next()) {
        const Variant v = (*rs)["OK"].value();
        EXPECT_EQ(v.vt, VT_BOOL) << "row " << r;
        EXPECT_EQ(v.boolVal, expected[r]) << "row " << r;
    }
}

TEST(DbfFolder, DamagedHeadersAreRefused) {
    const std::string dir = folder_of("damaged");
    write_plain(dir + "/good.dbf", {{"a", 1}, {"b", 2}, {"c", 3}});
    std::string bytes;
    {
        std::ifstream in(dir + "/good.dbf", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Guards the byte offsets used below. The header takes 32 bytes, 32 for each of three fields
    // and 1 to end them, 129 in all; a record takes 1 + 12 + 6 + 24 = 43, so three rows bring the
    // file to at least 258.
    ASSERT_GT(bytes.size(), 200u);
    const std::size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    // The damage follows the dBASE layout: row count from byte 4, header length at 8, record
    // length at 10, field descriptors from 32 with the width at their byte 16. A header that
    // contradicts itself is refused. A count too high for the file, or a cut last row, is
    // tolerated and the whole rows present are served: 5 bytes less leaves 2 of 3. The rows figure
    // is compared only where no error is expected.
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        int error;
        long rows;
    } cases[] = {
        {"short", [](std::string& b) { b.resize(20); }, 3049, 0},
        {"headerlen", [](std::string& b) { b[8] = 40; b[9] = 0; }, 3049, 0},
        {"reclen", [](std::string& b) { b[10] = static_cast<char>(b[10] + 1); }, 3049, 0},
        {"width0", [](std::string& b) { b[32 + 16] = 0; }, 3049, 0},
        {"count", [](std::string& b) { b[4] = static_cast<char>(0xFF); b[5] = static_cast<char>(0xFF); }, 0, 3},
        {"lastrow", [&](std::string& b) { b.resize(b.size() - 5); }, 0, 2},
    };
    (void)header;
    for (const auto& c : cases) {
        std::string b = bytes;
        c.damage(b);
        // The temporary stream closes at the end of the statement, so the copy is complete on disk
        // before the folder is opened.
        std::ofstream(dir + "/" + c.name + ".dbf", std::ios::binary) << b;
    }
    // Opening the folder succeeds with damaged tables in it; the error belongs to the opening of
    // the table concerned.
    auto db = dao::Engine::instance().open(dir, dbase());
    for (const auto& c : cases) {
        long rows = -1;
        int error = error_of([&] {
            auto rs = db->open_recordset(c.name);
            rows = rs->record_count();
        });
        EXPECT_EQ(error, c.error) << c.name;
        if (c.error == 0) {
            EXPECT_EQ(rows, c.rows) << c.name;
        }
    }
}

TEST(DbfFolder, TableMadeWithEveryTypeReadsBackAndOgrinfoAgrees) {
    const std::string dir = folder_of("made");
    auto db = dao::Engine::instance().open(dir, dbase());
    dao::TableDef t("Parcels");
    t.add_field("Name", FieldType::Text, 20)
        .add_field("Ok", FieldType::Boolean)
        .add_field("Small", FieldType::Byte)
        .add_field("Mid", FieldType::Integer)
        .add_field("Count", FieldType::Long)
        .add_field("Area", FieldType::Double)
        .add_field("Cost", FieldType::Currency)
        .add_field("Seen", FieldType::Date)
        .add_field("Notes", FieldType::Memo);
    db->tables().append(t);
    // Appending the definition creates the file at once, before any row exists.
    EXPECT_TRUE(fs::exists(dir + "/Parcels.DBF"));
    EXPECT_EQ(error_of([&] { db->tables().append(t); }), 3010);

    auto rs = db->open_recordset("parcels");
    rs->add_new();
    rs->fields().find("Name").set_value(text("Été"));
    rs->fields().find("Ok").set_value(Variant(true));
    rs->fields().find("Small").set_value(Variant(200));
    rs->fields().find("Mid").set_value(Variant(-1234));
    rs->fields().find("Count").set_value(Variant(123456789));
    rs->fields().find("Area").set_value(Variant(2.25));
    rs->fields().find("Cost").set_value(Variant(12.5));
    Variant seen;
    // The type tag is set by hand so that the number is taken as a date and not as a plain Double.
    seen.vt = VT_DATE;
    seen.date = 36925.0;
    rs->fields().find("Seen").set_value(seen);
    rs->fields().find("Notes").set_value(text("a note"));
    rs->update();
    rs->add_new();
    rs->update();  // a row of Nulls
    rs->close();

    // A dBASE column keeps little more than a type letter and a width, so the declared types do
    // not all survive. Byte and Integer return as Long, Long and Currency as Double, and Memo as a
    // Text of 254. A size of 0 means the size is not checked.
    struct Expect {
        const char* name;
        FieldType type;
        int size;
    } expected[] = {{"Name", FieldType::Text, 20}, {"Ok", FieldType::Boolean, 0},  {"Small", FieldType::Long, 0},
                    {"Mid", FieldType::Long, 0},   {"Count", FieldType::Double, 0}, {"Area", FieldType::Double, 0},
                    {"Cost", FieldType::Double, 0}, {"Seen", FieldType::Date, 0},  {"Notes", FieldType::Text, 254}};
    auto back = db->open_recordset("Parcels");
    ASSERT_EQ(back->fields().count(), 9);
    for (int i = 0; i < 9; ++i) {
        auto f = back->fields().at(i);
        EXPECT_EQ(f.name(), expected[i].name);
        EXPECT_EQ(f.type(), expected[i].type) << expected[i].name;
        if (expected[i].size) {
            EXPECT_EQ(f.size(), expected[i].size) << expected[i].name;
        }
    }
    EXPECT_EQ(utf8((*back)["Name"].value()), "Été");
    EXPECT_EQ((*back)["Ok"].value().boolVal, VARIANT_TRUE);
    EXPECT_EQ(as_long((*back)["Small"].value()), 200);
    EXPECT_EQ(as_long((*back)["Mid"].value()), -1234);
    EXPECT_DOUBLE_EQ((*back)["Count"].value().dblVal, 123456789.0);
    EXPECT_DOUBLE_EQ((*back)["Area"].value().dblVal, 2.25);
    EXPECT_DOUBLE_EQ((*back)["Cost"].value().dblVal, 12.5);
    EXPECT_DOUBLE_EQ((*back)["Seen"].value().date, 36925.0);
    EXPECT_EQ(utf8((*back)["Notes"].value()), "a note");
    back->move_next();
    for (const char* f : {"Name", "Small", "Count", "Area", "Seen", "Notes"})
        EXPECT_EQ((*back)[f].value().vt, VT_NULL) << f;
    EXPECT_EQ((*back)["Ok"].value().boolVal, VARIANT_FALSE) << "a Boolean is never Null";

    const std::string dump = run("dbfdump '" + dir + "/Parcels.DBF'");
    EXPECT_NE(dump.find("123456789"), std::string::npos) << dump;
    const std::string info = run("ogrinfo -ro -al '" + dir + "/Parcels.DBF'");
    // Warnings reach this text because the error output is joined in, so their absence shows that
    // GDAL accepts the header and values without complaint.
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    EXPECT_NE(info.find("Notes: String (254.0)"), std::string::npos) << info;
    EXPECT_NE(info.find("Area: Real (24.15)"), std::string::npos) << info;
    EXPECT_NE(info.find("Name (String) = Été"), std::string::npos) << info;
    EXPECT_NE(info.find("Count (Integer64) = 123456789"), std::string::npos) << info;
    EXPECT_NE(info.find("Seen (Date) = 2001/02/03"), std::string::npos) << info;
    EXPECT_NE(info.find("Cost (Real) = 12.5"), std::string::npos) << info;
}

TEST(DbfFolder, FieldNameRules) {
    // A name holds 10 bytes and is cut at a whole UTF-8 character. If the cut name is taken, its
    // last character gives way to a digit counted from 0: SURVEYDATE2 becomes SURVEYDATE, then
    // SURVEYDAT0, and a third becomes SURVEYDAT1. The comparison ignores case, as the lower-case
    // example shows.
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> written;
    } cases[] = {
        {{"LONGFIELDNAME"}, {"LONGFIELDN"}},
        {{"Désignatio"}, {"Désignati"}},  // 11 bytes: the last character goes
        {{"ABCDEFGHIé"}, {"ABCDEFGHI"}},  // a cut at byte 10 would split "é"
        {{"SURVEYDATE1", "SURVEYDATE2"}, {"SURVEYDATE", "SURVEYDAT0"}},
        {{"SURVEYDATE1", "SURVEYDATE2", "SURVEYDATE3"}, {"SURVEYDATE", "SURVEYDAT0", "SURVEYDAT1"}},
        {{"surveydate1", "SURVEYDATE2"}, {"surveydate", "SURVEYDAT0"}},
    };
    const std::string dir = folder_of("names");
    auto db = dao::Engine::instance().open(dir, dbase());
    int n = 0;
    for (const auto& c : cases) {
        dao::TableDef t("T" + std::to_string(++n));
        for (const auto& name : c.given) t.add_field(name, FieldType::Long);
        db->tables().append(t);
        auto rs = db->open_recordset(t.name);
        // The names are read back from the table, since the definition passed in may still hold
        // the long ones.
        std::vector<std::string> written;
        for (int i = 0; i < rs->fields().count(); ++i) written.push_back(rs->fields().at(i).name());
        EXPECT_EQ(written, c.written) << c.given[0];
    }
    dao::TableDef twice("Twice");
    // Names that are equal before any cutting are an error and get no digit; "A" and "a" count as
    // equal.
    twice.add_field("A", FieldType::Long).add_field("a", FieldType::Long);
    EXPECT_EQ(error_of([&] { db->tables().append(twice); }), 3191);
    dao::TableDef binary("Bin");
    binary.add_field("B", FieldType::Binary, 10);
    EXPECT_EQ(error_of([&] { db->tables().append(binary); }), 3251);
    // A refused definition must leave no file behind, or the folder would list a table that was
    // never made.
    EXPECT_FALSE(fs::exists(dir + "/Bin.DBF"));
}

TEST(DbfFolder, SnapshotsOfASelect) {
    const std::string dir = folder_of("select");
    write_plain(dir + "/ROADS.DBF", {{"Ash", 1}, {"Birch", 2}, {"Ash", 3}, {"Cedar", 2}});
    auto db = dao::Engine::instance().open(dir, dbase());
    // The brackets and the lower-case table name show that a SELECT resolves names as loosely as
    // opening a table does. "Ash" occurs twice in the data so that DISTINCT has something to
    // remove.
    auto distinct = db->open_recordset("SELECT DISTINCT " + dao::quote_name("NAME") + " FROM [roads] ORDER BY NAME",
                                       dao::Database::Kind::Snapshot);
    EXPECT_EQ(names_of(*distinct), (std::vector<std::string>{"Ash", "Birch", "Cedar"}));
    auto count = db->open_recordset("SELECT COUNT(*) AS C FROM ROADS WHERE N = 2", dao::Database::Kind::ForwardOnly);
    EXPECT_EQ(as_long(count->fields().at(0).value()), 2);

    auto before = db->open_recordset("SELECT * FROM ROADS", dao::Database::Kind::Snapshot);
    auto table = db->open_recordset("roads");
    table->add_new();
    table->fields().find("NAME").set_value(text("Dogwood"));
    table->update();
    // The snapshot was taken before the append and keeps its 4 rows, while one opened afterwards
    // sees 5.
    EXPECT_EQ(before->record_count(), 4);
    auto after = db->open_recordset("SELECT * FROM ROADS", dao::Database::Kind::Snapshot);
    EXPECT_EQ(after->record_count(), 5);
    // A statement that returns no rows is refused here with 3219, unlike the 3251 that execute
    // answers.
    EXPECT_EQ(error_of([&] { db->open_recordset("UPDATE ROADS SET N = 1", dao::Database::Kind::Snapshot); }), 3219);
}

// Read back through the layer: the texts of every row of `field`, in order.
std::vector<std::string> texts_of(dao::Recordset& rs, const char* field) {
    std::vector<std::string> out;
    // Each value must be text: a Null would fail the check in utf8 and be listed as an empty
    // string.
    for (rs.move_first(); !rs.eof(); rs.move_next()) out.push_back(utf8(rs[field].value()));
    return out;
}

TEST(DbfFolder, MemoIsATextOf254Bytes) {
    // The leading "a" makes the byte limit fall inside a character. 1 + 126 × 2 = 253 bytes fit,
    // and the next "é" would take bytes 254 and 255, so the cut comes at 253. Without the "a", 127
    // of them would fill 254 exactly.
    std::string accents = "a";
    for (int i = 0; i < 200; ++i) accents += "é";
    // The lengths sit below, at and above the limit of 254; the one at the limit must come back
    // whole.
    const std::vector<std::string> given = {std::string(100, 'x'), std::string(254, 'y'), std::string(300, 'z'), accents};
    std::string cut = "a";
    for (int i = 0; i < 126; ++i) cut += "é";
    const std::vector<std::string> expected = {std::string(100, 'x'), std::string(254, 'y'), std::string(254, 'z'), cut};

    const std::string dir = folder_of("memo");
    auto db = dao::Engine::instance().open(dir, dbase());
    dao::TableDef t("Notes");
    // Tag follows Body in the record, so a memo running past its width would spoil it; the reading
    // of Tag below checks that.
    t.add_field("Id", FieldType::Long).add_field("Body", FieldType::Memo).add_field("Tag", FieldType::Text, 5);
    db->tables().append(t);
    auto rs = db->open_recordset("Notes");
    int id = 0;
    for (const auto& g : given) {
        rs->add_new();
        rs->fields().find("Id").set_value(Variant(++id));
        rs->fields().find("Body").set_value(Variant::from_utf8(g));
        rs->fields().find("Tag").set_value(text("t"));
        rs->update();
    }
    EXPECT_EQ(texts_of(*rs, "Body"), expected);
    EXPECT_EQ(rs->fields().find("Body").size(), 254);
    db->close();
    auto again = dao::Engine::instance().open(dir, dbase());
    auto back = again->open_recordset("notes");
    EXPECT_EQ(texts_of(*back, "Body"), expected);
    EXPECT_EQ(texts_of(*back, "Tag"), std::vector<std::string>(4, "t"));
    const std::string info = run("ogrinfo -ro -al '" + dir + "/Notes.DBF'");
    EXPECT_NE(info.find("Body: String (254.0)"), std::string::npos) << info;
    // The line break after the text rules out a match against a longer value.
    EXPECT_NE(info.find("Body (String) = " + cut + "\n"), std::string::npos);

    // GDAL's shapefile writer cuts the same texts the same way.
    {
        std::ofstream csv(dir + "/in.csv");
        csv << "Id,Body\n";
        int n = 0;
        for (const auto& g : given) csv << ++n << "," << g << "\n";
        std::ofstream(dir + "/in.csvt") << "Integer,String(254)\n";
    }
    // The output is not kept; if the conversion fails, opening the folder it should have made
    // raises the error.
    run("cd '" + dir + "' && ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=UTF-8 gdal in.csv");
    auto gdal = dao::Engine::instance().open(dir + "/gdal", dbase());
    auto g = gdal->open_recordset("in");
    EXPECT_EQ(texts_of(*g, "Body"), expected);
}

TEST(DbfFolder, Windows1252TextReadsAsUtf8) {
    const std::string dir = folder_of("cp1252");
    // With the "LDID/" prefix shapelib records the code page as a byte in the table's header and
    // writes no .cpg file. The assertion below confirms that, so the header is the sole hint to
    // the encoding.
    DBFHandle h = DBFCreateEx((dir + "/old.dbf").c_str(), "LDID/87");
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "NAME", FTString, 12, 0);
    // In Windows-1252 byte E9 is "é" and 80 is "€". The second tells this code page from Latin-1,
    // where 80 is a control character.
    DBFWriteStringAttribute(h, 0, 0, "Caf\xe9 \x80");
    DBFWriteStringAttribute(h, 1, 0, "Plain");
    DBFClose(h);
    ASSERT_FALSE(fs::exists(dir + "/old.cpg"));
    auto db = dao::Engine::instance().open(dir, dbase());
    auto rs = db->open_recordset("OLD");
    EXPECT_EQ(names_of(*rs), (std::vector<std::string>{"Café €", "Plain"}));
}

TEST(DbfFolder, WideNumbersTakeFewerDecimals) {
    const std::string dir = folder_of("wide");
    // The table starts without rows, so what is read back later is exactly what this test added.
    write_plain(dir + "/w.dbf", {});
    auto db = dao::Engine::instance().open(dir, dbase());
    auto rs = db->open_recordset("w");
    // X has 24 characters. 1e9 fits with 13 decimals; -5e11 takes a sign, 12 digits and a point,
    // leaving 10. The double nearest to 1e24 is 999999999999999983222784, whose 24 digits would
    // fill the field, and the minus sign makes it 25.
    struct Case {
        double value;
        int error;
    } cases[] = {{1e9, 0}, {-5e11, 0}, {0.125, 0}, {1e30, 3163}, {-1e24, 3163}};
    std::vector<double> kept;
    for (const auto& c : cases) {
        rs->add_new();
        rs->fields().find("X").set_value(Variant(c.value));
        EXPECT_EQ(error_of([&] { rs->update(); }), c.error) << c.value;
        if (c.error) {
            rs->cancel_update();
        } else {
            kept.push_back(c.value);
        }
    }
    db->close();
    auto again = dao::Engine::instance().open(dir, dbase());
    auto back = again->open_recordset("w");
    std::vector<double> read;
    for (; !back->eof(); back->move_next()) read.push_back(back->fields().find("X").value().dblVal);
    // Exact comparison is sound because the kept values, two whole numbers and 0.125, lose nothing
    // in decimal text with the places they are given.
    EXPECT_EQ(read, kept);
    const std::string info = run("ogrinfo -ro -al '" + dir + "/w.dbf'");
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    EXPECT_NE(info.find("X (Real) = 1000000000"), std::string::npos) << info;
    EXPECT_NE(info.find("X (Real) = -500000000000"), std::string::npos) << info;
}

}  // namespace
