// Schema objects: every field type with attributes, defaults and required fields; counters;
// indexes built on live tables; hidden and system tables; linked tables; deleting tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/com/safearray.h"
#include "platform/dao/tests/dao_testing.h"

using namespace dao_testing;
using dao::FieldDef;
using dao::IndexDef;
using dao::TableDef;

namespace {

// Sets the first four members and leaves default_value and required alone, so a test that needs
// those writes them into the TableDef afterwards. A size of 0 suits the types that take none; Text
// and Binary are given one.
FieldDef field(const char* name, FieldType type, int size = 0, int attributes = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.attributes = attributes;
    return f;
}

// The array gets lower bound 0 and one element per byte, so embedded zero bytes survive. An empty
// string gives an array of no elements and skips the copy, as there is nothing to lock or move.
Variant bytes(const std::string& data) {
    Variant v;
    v.parray = platform::com::SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(data.size()));
    v.vt = VT_ARRAY | VT_UI1;
    void* p = nullptr;
    if (!data.empty() && platform::com::SafeArrayAccessData(v.parray, &p) == S_OK) {
        std::memcpy(p, data.data(), data.size());
        platform::com::SafeArrayUnaccessData(v.parray);
    }
    return v;
}

// The inverse of bytes(). The type is tested twice on purpose: EXPECT_EQ reports a mismatch but
// lets the test go on, and the return then keeps parray from being read out of a union that holds
// some other member.
std::string bytes_of(const Variant& v) {
    EXPECT_EQ(v.vt, VT_ARRAY | VT_UI1);
    if (v.vt != (VT_ARRAY | VT_UI1)) return {};
    void* p = nullptr;
    // The length comes from the first bound alone, which is the whole length because bytes() makes
    // arrays of one dimension.
    std::string out(v.parray->rgsabound[0].cElements, '\0');
    if (!out.empty() && platform::com::SafeArrayAccessData(v.parray, &p) == S_OK) {
        std::memcpy(out.data(), p, out.size());
        platform::com::SafeArrayUnaccessData(v.parray);
    }
    return out;
}

// VT_CY is an integer scaled by 10,000, so 12345678 means 1234.5678. Passing the scaled count
// keeps floating point, and its rounding, out of the comparison.
Variant currency(std::int64_t ten_thousandths) {
    Variant v;
    v.vt = VT_CY;
    v.cyVal.int64 = ten_thousandths;
    return v;
}

}  // namespace

// Each definition makes a round trip through the catalogue first; then one record is written and
// read back through a recordset, and finally looked at in the file itself, so a fault can be
// placed in one of the three.
TEST(DaoFields, EveryTypeWithSizesAttributesDefaultsAndRequired) {
    const std::string file = path_of("types.mdb");
    auto db = dao::Engine::instance().create(file);
    // ALL is an SQL keyword, so the table can only be made and read if its name is quoted in the
    // statements, as the check of the stored form below does itself.
    TableDef t("All");
    t.add_field(field("Yes", FieldType::Boolean))
        .add_field(field("B", FieldType::Byte))
        .add_field(field("I", FieldType::Integer))
        .add_field(field("L", FieldType::Long, 0, FieldDef::Updatable))
        .add_field(field("Money", FieldType::Currency))
        .add_field(field("S", FieldType::Single))
        .add_field(field("D", FieldType::Double))
        .add_field(field("When", FieldType::Date))
        .add_field(field("Bin", FieldType::Binary, 4))
        .add_field(field("Name", FieldType::Text, 50))
        .add_field(field("Blob", FieldType::LongBinary))
        .add_field(field("Note", FieldType::Memo))
        .add_field(field("Id", FieldType::Guid));
    // Set by position in the list above: 2 is I, 0 is Yes and 9 is Name. The apostrophe in "it's"
    // would end an SQL literal early if it were written into a statement without being doubled.
    t.fields[2].default_value = Variant(std::int32_t{7});
    t.fields[0].default_value = Variant(true);
    t.fields[9].default_value = text("it's");
    t.fields[9].required = true;
    db->tables().append(t);

    // Found as "all" although it was appended as "All": table names match without regard to case.
    const auto back = db->tables().find("all");
    ASSERT_EQ(back.fields.size(), t.fields.size());
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
        EXPECT_EQ(back.fields[i].name, t.fields[i].name);
        EXPECT_EQ(back.fields[i].type, t.fields[i].type) << t.fields[i].name;
        EXPECT_EQ(back.fields[i].attributes, t.fields[i].attributes) << t.fields[i].name;
        EXPECT_EQ(back.fields[i].required, t.fields[i].required) << t.fields[i].name;
    }
    // The loop does not compare sizes; they are checked here for the two fields that were declared
    // with one.
    EXPECT_EQ(back.fields[8].size, 4);
    EXPECT_EQ(back.fields[9].size, 50);
    EXPECT_EQ(as_long(back.fields[2].default_value), 7);
    EXPECT_EQ(utf8(back.fields[9].default_value), "it's");
    // A Boolean default must come back as VT_BOOL and not as a number, and a field without a
    // default gives VT_EMPTY.
    EXPECT_EQ(back.fields[0].default_value.vt, VT_BOOL);
    EXPECT_EQ(back.fields[1].default_value.vt, VT_EMPTY);

    auto rs = db->open_recordset("All");
    rs->add_new();
    // Defaults are there from AddNew on.
    EXPECT_EQ(as_long((*rs)["I"].value()), 7);
    EXPECT_EQ(utf8((*rs)["Name"].value()), "it's");
    (*rs)["Money"].set_value(currency(12345678));
    (*rs)["Bin"].set_value(bytes(std::string("\x00\x01\xFE", 3)));
    (*rs)["Blob"].set_value(bytes(std::string(10000, 'x')));
    (*rs)["Id"].set_value(text("{0B3B9C1A-57C0-4F0E-9C11-0123456789AB}"));
    // Bin was declared with 4 bytes, so 5 are refused when assigned, before any update. The three
    // refused assignments must also leave the earlier good values in the record, which the reads
    // after update() rely on.
    EXPECT_EQ(error_of([&] { (*rs)["Bin"].set_value(bytes("12345")); }), 3163);
    EXPECT_EQ(error_of([&] { (*rs)["Id"].set_value(text("{not a guid}")); }), 3421);
    EXPECT_EQ(error_of([&] { (*rs)["Blob"].set_value(Variant(3.5)); }), 3421);
    rs->update();
    rs->move_first();
    // The type is checked beside the amount, since a value that came back as a plain number would
    // have lost its scale.
    EXPECT_EQ((*rs)["Money"].value().vt, VT_CY);
    EXPECT_EQ((*rs)["Money"].value().cyVal.int64, 12345678);
    EXPECT_EQ(bytes_of((*rs)["Bin"].value()), std::string("\x00\x01\xFE", 3));
    EXPECT_EQ(bytes_of((*rs)["Blob"].value()).size(), 10000u);
    EXPECT_EQ(utf8((*rs)["Id"].value()), "{0B3B9C1A-57C0-4F0E-9C11-0123456789AB}");
    EXPECT_EQ((*rs)["Yes"].value().boolVal, VARIANT_TRUE);
    // The stored form: True is -1, currency a count of ten-thousandths.
    EXPECT_EQ(sqlite3_cli(file, "SELECT Yes, Money, typeof(Blob), I FROM \"All\""), "-1|12345678|blob|7");

    // A required field refuses Null, named in the text.
    rs->add_new();
    (*rs)["Name"].set_value(Variant::null());
    // Written out instead of using error_of because the description is checked as well as the
    // number. ADD_FAILURE is needed for the case where nothing is thrown, which would otherwise
    // pass silently.
    try {
        rs->update();
        ADD_FAILURE() << "Null stored in a required field";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), 3314);
        EXPECT_EQ(e.description(), "Field 'Name' can't contain a null value.");
    }
}

TEST(DaoFields, ACounterNumbersRecordsAndNeverReusesANumber) {
    const std::string file = path_of("counter.mdb");
    {
        // The inner block lets go of the recordset and the database before the file is changed
        // from outside and opened again, so the next number has to come from the file and not from
        // memory.
        auto db = dao::Engine::instance().create(file);
        TableDef t("Features");
        t.add_field(field("FeatureID", FieldType::Long, 0, FieldDef::AutoIncrement))
            .add_field(field("Name", FieldType::Text, 20))
            .add_index(IndexDef::make("PrimaryKey", "FeatureID", true, true));
        db->tables().append(t);
        EXPECT_EQ(db->tables().find("Features").fields[0].attributes, FieldDef::AutoIncrement);
        auto rs = db->open_recordset("Features");
        for (int expected : {1, 2, 3}) {
            rs->add_new();
            // The number is there from add_new on, before the record is stored. Trying to
            // overwrite it gives 3164 and does not spoil the record, which update() then stores.
            EXPECT_EQ(as_long((*rs)["FeatureID"].value()), expected);
            EXPECT_EQ(error_of([&] { (*rs)["FeatureID"].set_value(Variant(99)); }), 3164);
            rs->update();
        }
        // Two Long fields with attribute 16 in one table are refused with 3001. The error comes
        // from append, which sees the whole definition; add_field accepts both.
        TableDef two("Two");
        two.add_field(field("A", FieldType::Long, 0, 16)).add_field(field("B", FieldType::Long, 0, 16));
        EXPECT_EQ(error_of([&] { db->tables().append(two); }), 3001);
    }
    // Takes away 2 and 3 and leaves 1. A counter worked out as the largest number present plus one
    // would now give 2; the test wants 4.
    sqlite3_cli(file, "DELETE FROM Features WHERE FeatureID >= 2");
    auto db = dao::Engine::instance().open(file);
    auto rs = db->open_recordset("Features");
    rs->add_new();
    EXPECT_EQ(as_long((*rs)["FeatureID"].value()), 4);
    rs->update();
    EXPECT_EQ(sqlite3_cli(file, "SELECT group_concat(FeatureID) FROM Features"), "1,4");
}

TEST(DaoIndexes, BuiltOnALiveTableListedInOrderAndPrimaryRefusesNull) {
    // The table already has PrimaryKey, AreaIDX and NameIDX, as the list compared below shows, and
    // its rows are in place before the new indexes are built.
    auto db = make_items("items.mdb", kRows);
    auto items = db->tables().find("Items");
    items.append_index(IndexDef::make("AreaFeature", "AreaID;ID"));
    // A minus before a field name makes it descending. The third argument of make asks for a
    // unique index and the fourth for a primary one.
    items.append_index(IndexDef::make("Down", "-Name", true));
    // Duplicates under a unique index: nothing is left behind.
    EXPECT_EQ(error_of([&] { items.append_index(IndexDef::make("AreaOnly", "AreaID", true)); }), 3022);
    // The refusals differ by cause: a second primary index gives 3283, a name already taken 3284,
    // and a field the table does not have 3265.
    EXPECT_EQ(error_of([&] { items.append_index(IndexDef::make("Second", "Name", false, true)); }), 3283);
    EXPECT_EQ(error_of([&] { items.append_index(IndexDef::make("NameIDX", "Name")); }), 3284);
    EXPECT_EQ(error_of([&] { items.append_index(IndexDef::make("Bad", "Nothing")); }), 3265);

    // The definition is looked up afresh, so the list shows what the database holds and not merely
    // what was added to the items object.
    const auto back = db->tables().find("Items");
    std::vector<std::string> seen;
    // Writes each index as one string, such as "Down -Name unique". fields_text gives every field
    // its sign, so "AreaID;ID" reads back as "+AreaID;+ID".
    for (const auto& x : back.indexes)
        seen.push_back(x.name + " " + x.fields_text() + (x.unique ? " unique" : "") + (x.primary ? " primary" : ""));
    EXPECT_EQ(seen, (std::vector<std::string>{"PrimaryKey +ID unique primary", "AreaIDX +AreaID;+ID",
                                              "NameIDX +Name", "AreaFeature +AreaID;+ID", "Down -Name unique"}));
    // The schema table is asked directly, because a half-built index could be missing from the
    // list above and still be in the file. The wildcards find it whatever is put around its name.
    EXPECT_EQ(sqlite3_cli(path_of("items.mdb"), "SELECT count(*) FROM sqlite_master WHERE name LIKE '%AreaOnly%'"), "0");

    auto rs = db->open_recordset("Items");
    rs->set_index("AreaFeature");
    // One value for each field of the index in its order: AreaID 2, then ID 4.
    EXPECT_TRUE(rs->seek("=", Variant(2), Variant(4)));
    rs->set_index("Down");
    rs->move_first();
    // Down sorts by Name from high to low, so the first record is the one with the greatest name.
    EXPECT_EQ(utf8(rs->fields().find("Name").value()), "elm");

    // The primary key holds no Null, whether the index is new or the table is.
    rs->add_new();
    (*rs)["Name"].set_value(text("fir"));
    // ID was never set, so the new record reaches update() with a Null key.
    EXPECT_EQ(error_of([&] { rs->update(); }), 3058);
    // The other way round: the Null is stored while the table has no index, and building the
    // primary key over it must then fail with the same 3058 and leave the table without indexes.
    TableDef loose("Loose");
    loose.add_field(field("K", FieldType::Long));
    db->tables().append(loose);
    auto l = db->open_recordset("Loose");
    l->add_new();
    l->update();
    auto def = db->tables().find("Loose");
    EXPECT_EQ(error_of([&] { def.append_index(IndexDef::make("PrimaryKey", "K", true, true)); }), 3058);
    EXPECT_TRUE(db->tables().find("Loose").indexes.empty());
}

TEST(DaoTables, AttributesRemovalAndTheirErrors) {
    const std::string file = path_of("t.mdb");
    // The locale string is passed in here and must be found unchanged in the file at the end of
    // the test.
    auto db = dao::Engine::instance().create(file, ";LANGID=0x0809;CP=1252;COUNTRY=0");
    const std::pair<const char*, std::int32_t> tables[] = {
        {"Plain", 0}, {"Hidden", TableDef::Hidden}, {"Sys", TableDef::System}, {"Other", 0}};
    for (auto [name, attributes] : tables) {
        TableDef t(name);
        t.add_field("X", FieldType::Long);
        t.attributes = attributes;
        db->tables().append(t);
    }
    std::vector<std::string> listed;
    // This one object is used for the rest of the test, so it has to show its own later appends
    // and removals.
    auto list = db->tables();
    for (int i = 0; i < list.count(); ++i) {
        auto t = list.at(i);
        // Leaves out a table with either of the two bits set; Hidden and Sys must each have one,
        // as neither is expected in the list. The constant goes through unsigned because
        // 0x80000002 is beyond the largest positive 32-bit integer.
        if ((t.attributes & static_cast<std::int32_t>(0x80000002u)) == 0) listed.push_back(t.name);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"Plain", "Other"}));
    // Leaving system tables out is the loop's doing; the collection still finds one by name, in
    // any case.
    EXPECT_EQ(list.find("SYS").attributes, TableDef::System);

    TableDef again("plain");
    again.add_field("Y", FieldType::Long);
    // "plain" clashes with the existing "Plain", so the check for a taken name ignores case too.
    EXPECT_EQ(error_of([&] { list.append(again); }), 3010);
    EXPECT_EQ(error_of([&] { list.find("Missing"); }), 3265);
    EXPECT_EQ(error_of([&] { list.remove("Missing"); }), 3265);
    list.remove("hidden");
    EXPECT_FALSE(list.contains("Hidden"));
    // A table of the same name made again starts without the old one's attributes.
    TableDef fresh("Hidden");
    fresh.add_field("Z", FieldType::Long);
    list.append(fresh);
    EXPECT_EQ(list.find("Hidden").attributes, 0);
    // Read straight from the table in the file where the locale is kept, without going through the
    // layer.
    EXPECT_EQ(sqlite3_cli(file, "SELECT value FROM _dao_objects WHERE kind = 'locale'"),
              ";LANGID=0x0809;CP=1252;COUNTRY=0");
}

TEST(DaoTables, ALinkedTableReadsAnotherFileAndCanBeMadeAgain) {
    {
        auto config = dao::Engine::instance().create(path_of("CONFIG.MDB"));
        TableDef t("LayerConfig");
        t.add_field("LayerID", FieldType::Long).add_field("Colour", FieldType::Long);
        config->tables().append(t);
        auto rs = config->open_recordset("LayerConfig");
        for (int id : {1, 2, 3}) {
            // Colour is never set; the records are stored all the same because the field is not
            // required.
            rs->add_new();
            (*rs)["LayerID"].set_value(Variant(id));
            rs->update();
        }
    }
    // File and table are spelled here in a different case from the one they were created with, so
    // the link must be resolved without regard to case.
    const std::string connect = ";database=" + path_of("config.mdb") + ";";
    // Builds a new definition each time and gives it no fields. The two found after the append
    // therefore come from the source table.
    auto link = [&] {
        TableDef l("LAYERCONFIG");
        l.connect = connect;
        l.source_table = "LAYERCONFIG";
        return l;
    };
    {
        auto doc = make_items("TREVAST.MDB", kRows);
        doc->tables().append(link());
        auto found = doc->tables().find("layerconfig");
        EXPECT_EQ(found.connect, connect);
        EXPECT_EQ(found.source_table, "LAYERCONFIG");
        ASSERT_EQ(found.fields.size(), 2u);
        EXPECT_EQ(found.fields[1].name, "Colour");
        EXPECT_EQ(found.record_count(), 3);
        // Without a kind the linked table is refused with 3251; the same name opens below as
        // Snapshot, Dynaset and ForwardOnly.
        EXPECT_EQ(error_of([&] { doc->open_recordset("LAYERCONFIG"); }), 3251);
        EXPECT_EQ(error_of([&] { doc->tables().append(link()); }), 3010);
        // Deleted and appended again, as a document renews its link on every open.
        doc->tables().remove("LAYERCONFIG");
        EXPECT_FALSE(doc->tables().contains("LayerConfig"));
        doc->tables().append(link());
        // Items and the link: renewing the link has not left a second entry behind.
        EXPECT_EQ(doc->tables().count(), 2);

        // Read by SQL, joined with the document's own tables, by every kind and by statements;
        // a rollback that took its view away leaves it readable.
        using Kind = dao::Database::Kind;
        // The source holds LayerID 1, 2 and 3, and the condition > 1 leaves 2 and 3, which both
        // match an Items row.
        const std::string join = "SELECT Items.ID, LAYERCONFIG.LayerID AS L FROM Items INNER JOIN LAYERCONFIG "
                                 "ON Items.ID = LAYERCONFIG.LayerID WHERE LAYERCONFIG.LayerID > 1 ORDER BY Items.ID";
        auto& ws = dao::Engine::instance().workspace();
        for (Kind kind : {Kind::Snapshot, Kind::Dynaset, Kind::ForwardOnly}) {
            // The join is opened inside a transaction that is then rolled back, and the whole
            // table is read straight after it, so each kind has to work again after the rollback.
            ws.begin();
            EXPECT_EQ(walk(*doc->open_recordset(join, kind)), (std::vector<int>{2, 3})) << static_cast<int>(kind);
            ws.rollback();
            auto whole = doc->open_recordset("LayerConfig", kind);
            EXPECT_EQ(whole->record_count(), 3);
            EXPECT_EQ(whole->fields().at(0).name(), "LayerID");
        }
        // A Dynaset over the link opens, but edit() is refused with 3027.
        EXPECT_EQ(error_of([&] { doc->open_recordset("LAYERCONFIG", Kind::Dynaset)->edit(); }), 3027);
        // The subquery answers 1 and 3, so two Items rows go. It also names the link in brackets
        // and through an alias, both of which must be recognised.
        doc->execute("DELETE FROM Items WHERE ID IN (SELECT LayerID FROM [LayerConfig] AS c WHERE c.LayerID <> 2)");
        EXPECT_EQ(doc->records_affected(), 2);
        auto q = doc->query("SELECT Count(*) FROM LAYERCONFIG WHERE LayerID >= [Least]");
        q->set_param("Least", Variant(2));
        EXPECT_EQ(as_long(q->open(Kind::Snapshot)->fields().at(0).value()), 2);
        // A statement that would change the linked table is refused, and the count taken from the
        // source file confirms that its three rows are still there.
        EXPECT_EQ(error_of([&] { doc->execute("DELETE FROM LAYERCONFIG"); }), 3078);
        EXPECT_EQ(sqlite3_cli(path_of("CONFIG.MDB"), "SELECT count(*) FROM LayerConfig"), "3");

        // One cause at a time: a connect string of another kind gives 3170, a file that does not
        // exist 3024, and a source table missing from a good file 3011. None of the attempts may
        // leave a table behind.
        TableDef bad = link();
        bad.name = "Elsewhere";
        bad.connect = "dBase IV;database=x";
        EXPECT_EQ(error_of([&] { doc->tables().append(bad); }), 3170);
        bad.connect = ";database=" + path_of("none.mdb") + ";";
        EXPECT_EQ(error_of([&] { doc->tables().append(bad); }), 3024);
        bad.connect = connect;
        bad.source_table = "Nothing";
        EXPECT_EQ(error_of([&] { doc->tables().append(bad); }), 3011);
        EXPECT_FALSE(doc->tables().contains("Elsewhere"));
    }
    // Kept in the file: read again after reopening, also read-only.
    for (bool read_only : {false, true}) {
        auto doc = dao::Engine::instance().open(path_of("TREVAST.MDB"), {.read_only = read_only});
        EXPECT_EQ(doc->tables().find("LAYERCONFIG").record_count(), 3) << read_only;
    }
    // Links are followed to another file on the way, yet once the documents are gone the workspace
    // counts no open database.
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), 0);
}
