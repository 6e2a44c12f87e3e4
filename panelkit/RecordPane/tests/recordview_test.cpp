// The record view on databases the tests make in their own folder: fields listed and
// hidden, look-ups through a mapping table and through a template, sorting, layout,
// persistence, events, and the control made by its ProgID.
#include "panelkit/RecordPane/RECORDVIEW.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "panelkit/RecordPane/RECORDVIEW_MEMBERS.h"
#include "platform/com/connpt.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/forms/tests/forms_testing.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
using com::Variant;
using dao::FieldType;
using recordpane::RecordView;
using Rows = std::vector<std::vector<std::string>>;

std::string pathOf(const std::string& name) { return (platform::testing::testHome() / name).string(); }
Variant text(const std::string& s) { return Variant::from_utf8(s); }

// A table made with its fields and filled with rows of values in field order.
void makeTable(dao::Database& db, const std::string& name, const std::vector<dao::FieldDef>& fields,
               const std::vector<std::vector<Variant>>& rows) {
    dao::TableDef t(name);
    for (const auto& f : fields) t.add_field(f);
    // The table has to be in the database before a recordset can be opened on it by name.
    db.tables().append(t);
    auto rs = db.open_recordset(name);
    for (const auto& row : rows) {
        rs->add_new();
        // Values go in by position, so a row may be shorter than the field list but not longer.
        for (std::size_t i = 0; i < row.size(); ++i) rs->fields().at(static_cast<int>(i)).set_value(row[i]);
        rs->update();
    }
}

// Only Text fields are given a size in these tests; the others leave it at 0.
dao::FieldDef field(const char* name, FieldType type, int size = 0) { return dao::FieldDef{name, type, size, 0, {}, false}; }

// Asks the database and not the view, so a test can show that a refresh added or removed no rows.
int rowCount(dao::Database& db, const std::string& table) {
    return static_cast<int>(db.tables().find(table).record_count());
}

class RecordViewTest : public formstest::FormsTest {
protected:
    // The form is loaded before the control is put on it. initNew() takes the path of a newly
    // placed control; the persistence test uses load() with a bag for the other one.
    void SetUp() override {
        FormsTest::SetUp();
        form.Load();
        view = &form.add<RecordView>("rv");
        view->initNew();
    }
    void TearDown() override {
        form.Unload();
        FormsTest::TearDown();
    }

    // The record database: "Parcels" (Owner, Area, Code, Note) and "Roads" (Owner, Area).
    std::shared_ptr<dao::Database> records() {
        // Made on first use and then kept, so every recordset of a test comes from the same
        // database and sees rows the test adds.
        if (!records_) {
            records_ = dao::Engine::instance().create(pathOf("records.mdb"));
            // Code 2 has a row in LandUse ("Pasture"), and Note is Null, which the view shows
            // differently with and without a lookup database.
            makeTable(*records_, "Parcels",
                      {field("Owner", FieldType::Text, 40), field("Area", FieldType::Double),
                       field("Code", FieldType::Long), field("Note", FieldType::Text, 40)},
                      {{text("Smith"), Variant(12.5), Variant(2), Variant::null()}});
            // Owner and Area also exist in Parcels, so a hide entry or mapping row bound to one
            // table can be told from one that is not.
            makeTable(*records_, "Roads", {field("Owner", FieldType::Text, 40), field("Area", FieldType::Double)},
                      {{text("County"), Variant(3.0)}});
        }
        return records_;
    }
    // Each call opens a new recordset on the first record; moving one does not move another.
    std::shared_ptr<dao::Recordset> recordOf(const std::string& table) {
        return std::shared_ptr<dao::Recordset>(records()->open_recordset(table));
    }

    // The lookup database: the mapping table and a code table.
    void makeLookups(const std::vector<std::vector<Variant>>& mappings = {
                         {text("Parcels"), text("Code"), text("LandUse"), text("Label")}}) {
        // The column names are the defaults of the control's LookupMap properties, so a test sets
        // nothing but the path. Parcels.Code = 2 finds the mapping row (LandUse, Label), and the
        // LandUse row with CodeNum 2 gives "Pasture".
        auto db = dao::Engine::instance().create(pathOf("lookup.mdb"));
        makeTable(*db, "ListMappings",
                  {field("TableName", FieldType::Text, 64), field("FieldName", FieldType::Text, 64),
                   field("CodeTable", FieldType::Text, 64), field("CodeField", FieldType::Text, 64)},
                  mappings);
        makeTable(*db, "LandUse", {field("CodeNum", FieldType::Long), field("Label", FieldType::Text, 40)},
                  {{Variant(1), text("Wood")}, {Variant(2), text("Pasture")}});
        // Closed before the view gets the path, since the control opens the file through its own
        // connection.
        db->close();
        view->LookupDatabase(pathOf("lookup.mdb"));
    }

    // Rows come in displayed order, which the sorting test depends on.
    Rows shown() { return view->list().shownRows(); }

    formstest::frmBare form{module, "frmRecords"};
    // Owned by the form; the pointer is only borrowed.
    RecordView* view = nullptr;
    std::shared_ptr<dao::Database> records_;
};

TEST_F(RecordViewTest, NewControlHasTwoColumnsAndRefreshWithoutRecordSetOnlyEmpties) {
    auto& columns = view->ColumnHeaders();
    ASSERT_EQ(columns.Count(), 2);
    EXPECT_EQ(columns.Item(std::int16_t{1}).Key(), "Name");
    EXPECT_EQ(columns.Item(std::int16_t{2}).Text(), "Value");
    EXPECT_EQ(view->LookupMapTable(), "ListMappings");
    EXPECT_EQ(view->LookupMapTargetField(), "CodeNum");
    EXPECT_TRUE(view->AutoColumnWidth());
    // A stray row shows that Refresh clears the list even when there is no record to fill it from.
    view->list().ListItems().Add(0, "", "left over");
    view->Refresh();
    EXPECT_EQ(view->list().ListItems().Count(), 0);

    view->RecordSet(recordOf("Parcels"));
    EXPECT_EQ(view->list().ListItems().Count(), 0) << "setting the record set does not refresh";
    view->Refresh();
    // Without a lookup database a Null reads "<not set>"; the lookup tests expect "<Null>" for the
    // same field.
    EXPECT_EQ(shown(), (Rows{{"Owner", "Smith"}, {"Area", "12.5"}, {"Code", "2"}, {"Note", "<not set>"}}));
}

TEST_F(RecordViewTest, HideFieldsByNameOrByTableAndName) {
    struct Case {
        const char* hide;
        const char* table;
        std::vector<std::string> names;
    };
    // The part before the first dot is the table, and an entry without a dot applies to any table.
    // Matching is exact: " Area" with its space and "owner" in lower case hide nothing, and
    // "Note." means a field with an empty name in a table Note.
    const Case cases[] = {
        {"Parcels.Owner,Area", "Parcels", {"Code", "Note"}},
        {"Parcels.Owner,Area", "Roads", {"Owner"}},
        {" Area,Roads.Owner", "Parcels", {"Owner", "Area", "Code", "Note"}},
        {" Area,Roads.Owner", "Roads", {"Area"}},
        {"Note.", "Parcels", {"Owner", "Area", "Code", "Note"}},
        {"owner", "Parcels", {"Owner", "Area", "Code", "Note"}},
        {"", "Parcels", {"Owner", "Area", "Code", "Note"}},
    };
    // One view runs through all cases, so each new HideFields has to replace the parsed entries of
    // the one before.
    for (const auto& c : cases) {
        view->HideFields(c.hide);
        view->RecordSet(recordOf(c.table));
        view->Refresh();
        std::vector<std::string> names;
        for (const auto& row : shown()) names.push_back(row[0]);
        EXPECT_EQ(names, c.names) << c.hide << " on " << c.table;
    }
    // Four entries: "Parcels.Owner", " Area", an empty one and "x.y.z". The empty one still
    // counts, and only the first dot splits, giving table "x" and field "y.z". Index 0 is a
    // filler, so the vectors hold five elements while hiddenCount() is 4.
    view->HideFields("Parcels.Owner, Area,,x.y.z");
    EXPECT_EQ(view->hiddenCount(), 4);
    EXPECT_EQ(view->hiddenNames(), (std::vector<std::string>{"", "Owner", " Area", "", "y.z"}));
    EXPECT_EQ(view->hiddenTables(), (std::vector<std::string>{"", "Parcels", "", "", "x"}));
}

TEST_F(RecordViewTest, TokenCutsAtTheFirstSeparator) {
    struct Case {
        const char* a;
        const char* t;
        const char* head;
        const char* rest;
    };
    // The cases cover a separator of two characters, one at the very start (empty head), one that
    // does not occur, and an empty text.
    const Case cases[] = {
        {"a,b,c", ",", "a", "b,c"}, {"abc", ",", "abc", ""}, {"a::b", "::", "a", "b"}, {",x", ",", "", "x"},
        {"", ",", "", ""},
    };
    for (const auto& c : cases) {
        std::string a = c.a;
        // The rest can only be checked after this call, because Token shortens a in place.
        EXPECT_EQ(recordpane::Token(a, c.t), c.head) << c.a;
        EXPECT_EQ(a, c.rest) << c.a;
    }
}

TEST_F(RecordViewTest, MappingTableLooksUpCodesAndMarksWhatItCannotFind) {
    // LandUse knows the codes 1 and 2 only, so the mapped Roads.Area = 3 finds a code table but no
    // row in it.
    makeLookups({{text("Parcels"), text("Code"), text("LandUse"), text("Label")},
                 {text("Parcels"), text("Note"), text("LandUse"), text("Label")},
                 {text("Roads"), text("Area"), text("LandUse"), text("Label")}});
    view->RecordSet(recordOf("Parcels"));
    view->Refresh();
    // Owner and Area have no mapping row: their own values, unmarked. Note is Null and has one.
    EXPECT_EQ(shown(),
              (Rows{{"Owner", "Smith"}, {"Area", "12.5"}, {"Code", "Pasture"}, {"Note", "<Null>  <No Match>"}}));
    // The value 3.0 is shown as "3", followed by two spaces and the mark.
    view->RecordSet(recordOf("Roads"));
    view->Refresh();
    EXPECT_EQ(shown(), (Rows{{"Owner", "County"}, {"Area", "3  <No Match>"}}));
}

TEST_F(RecordViewTest, NullWithTheLookupDatabaseButNoQueryShowsNullMark) {
    // The default mapping covers only Parcels.Code, which is hidden below. Note has no mapping
    // row, so its Null gets no "<No Match>": that mark needs a query that ran and found nothing.
    makeLookups();
    view->HideFields("Owner,Area,Code");
    view->RecordSet(recordOf("Parcels"));
    view->Refresh();
    EXPECT_EQ(shown(), (Rows{{"Note", "<Null>"}}));
    // A blank mapping table and no template: lookups are on, but there is no query.
    view->LookupMapTable("   ");
    view->Refresh();
    EXPECT_EQ(shown(), (Rows{{"Note", "<Null>"}}));
}

TEST_F(RecordViewTest, TemplateReplacesEveryMarkerEachTime) {
    auto db = dao::Engine::instance().create(pathOf("lookup.mdb"));
    // A table named like the record set's, keyed by field name and value.
    makeTable(*db, "Parcels",
              {field("Field", FieldType::Text, 20), field("Code", FieldType::Text, 40),
               field("Label", FieldType::Text, 40)},
              {{text("Owner"), text("O'Brien"), text("the O'Briens")},
               {text("Code"), text("2"), text("two")},
               {text("Note"), text(""), text("blank")}});
    db->close();
    // Called only to create records_, which the lines below use directly.
    records();
    {
        // The second record leaves Area unset, so it stays Null, and gives Note an empty text, so
        // the two kinds of "nothing" can be compared.
        auto rs = records_->open_recordset("Parcels");
        rs->add_new();
        rs->fields().find("Owner").set_value(text("O'Brien"));
        rs->fields().find("Code").set_value(Variant(7));
        rs->fields().find("Note").set_value(text(""));
        rs->update();
    }
    view->LookupDatabase(pathOf("lookup.mdb"));
    // The default name "ListMappings" has no table in this lookup file; with the name blank, the
    // template is used.
    view->LookupMapTable("");
    // The markers stand both bare and in quotes, and %Table% both as a name and as a text, where
    // it gives the bracketed "[Parcels]". For Code = 2 the query looks in [Parcels] for Field
    // "Code" and Code "2" and returns "two". The closing semicolon does not make it a second
    // statement.
    view->LookupSQL(
        "SELECT Label FROM %Table% WHERE %Table%.Field = %Field% AND Code = '%Value%' AND "
        "(Field = %Field% OR Code = %Value%) AND '%Table%' = '[Parcels]';");
    // This recordset has its own position, so it can stand on the second record while the view
    // shows the first.
    auto second = std::shared_ptr<dao::Recordset>(records_->open_recordset("Parcels"));
    second->move_next();
    view->RecordSet(recordOf("Parcels"));
    view->Refresh();
    // Note is Null here and does not match the lookup row whose Code is an empty text.
    EXPECT_EQ(shown(), (Rows{{"Owner", "Smith  <No Match>"},
                             {"Area", "12.5  <No Match>"},
                             {"Code", "two"},
                             {"Note", "<Null>  <No Match>"}}));
    // The row for Note exists with an empty Code, yet the empty value is expected to miss it,
    // which leaves just the two spaces and the mark.
    view->RecordSet(second);
    view->Refresh();
    // The quote in the value reaches the query as data; an empty text finds no row.
    EXPECT_EQ(shown(), (Rows{{"Owner", "the O'Briens"},
                             {"Area", "<Null>  <No Match>"},
                             {"Code", "7  <No Match>"},
                             {"Note", "  <No Match>"}}));
}

// Names and values holding quotes, brackets and semicolons find their rows and change
// nothing in either database.
TEST_F(RecordViewTest, HostileNamesAndValuesAreDataNotQueryText) {
    // A single "]" would end a bracketed name early, so each name holds one: "La]bel'" has to be
    // written [La]]bel'] in a query.
    const std::string table = "Odd]Name;'x", codeTable = "Co]des; DROP TABLE ListMappings;'", codeColumn = "La]bel'";
    auto rec = dao::Engine::instance().create(pathOf("odd.mdb"));
    makeTable(*rec, table, {field("Ke]y'", FieldType::Text, 40), field("Num", FieldType::Long)},
              {{text("a'b]; DELETE FROM x"), Variant(3)}});
    auto db = dao::Engine::instance().create(pathOf("lookup.mdb"));
    makeTable(*db, "ListMappings",
              {field("TableName", FieldType::Text, 64), field("FieldName", FieldType::Text, 64),
               field("CodeTable", FieldType::Text, 64), field("CodeField", FieldType::Text, 64)},
              {{text(table), text("Ke]y'"), text(codeTable), text(codeColumn)},
               {text(table), text("Num"), text(codeTable), text(codeColumn)}});
    // CodeNum is a text column here, so the number 3 has to be compared as "3", and one column
    // serves both fields.
    makeTable(*db, codeTable, {field("CodeNum", FieldType::Text, 40), field(codeColumn.c_str(), FieldType::Text, 40)},
              {{text("a'b]; DELETE FROM x"), text("found by text")}, {text("3"), text("found by number")}});
    view->LookupDatabase(pathOf("lookup.mdb"));
    view->RecordSet(std::shared_ptr<dao::Recordset>(rec->open_recordset(table)));
    view->Refresh();
    EXPECT_EQ(shown(), (Rows{{"Ke]y'", "found by text"}, {"Num", "found by number"}}));

    // The same through the template, the names in brackets and the value bound. Where
    // %Table% stands for a value it is a name, of no column: the lookups fail quietly.
    view->LookupMapTable("");
    // %Table% stands outside quotes on the right of the comparison, so it becomes a column name
    // the table does not have. A query that fails leaves the field's own value without a mark,
    // unlike one that runs and finds no row.
    view->LookupSQL("SELECT [La]]bel'] FROM [Co]]des; DROP TABLE ListMappings;'] "
                    "WHERE CodeNum = '%Value%' AND %Field% <> %Table%");
    view->Refresh();
    EXPECT_EQ(shown(), (Rows{{"Ke]y'", "a'b]; DELETE FROM x"}, {"Num", "3"}}));
    // Here %Field% is a bound text compared with an empty one. That holds for both fields, so the
    // value alone decides the row.
    view->LookupSQL("SELECT [La]]bel'] FROM [Co]]des; DROP TABLE ListMappings;'] "
                    "WHERE CodeNum = '%Value%' AND %Field% <> ''");
    view->Refresh();
    EXPECT_EQ(shown(), (Rows{{"Ke]y'", "found by text"}, {"Num", "found by number"}}));

    // Counted on the handles the test made itself: two mappings, two codes and one record, as
    // before the refreshes.
    EXPECT_EQ(rowCount(*db, "ListMappings"), 2);
    EXPECT_EQ(rowCount(*db, codeTable), 2);
    EXPECT_EQ(rowCount(*rec, table), 1);
}

TEST_F(RecordViewTest, ATemplateThatIsNoSelectIsRefusedAndChangesNothing) {
    makeLookups();
    view->LookupMapTable("");
    view->RecordSet(recordOf("Parcels"));
    // A DELETE, a SELECT followed by a second statement, and an UPDATE. The second begins like a
    // permitted query, so looking at the first word would not be enough.
    for (const char* sql : {"DELETE FROM LandUse WHERE CodeNum = %Value%",
                            "SELECT Label FROM LandUse; DROP TABLE LandUse", "UPDATE LandUse SET Label = %Field%"}) {
        view->LookupSQL(sql);
        view->Refresh();
        // After a refusal the list looks as if lookups were off: values have no mark, and Note
        // reads "<not set>" instead of "<Null>".
        EXPECT_EQ(shown(), (Rows{{"Owner", "Smith"}, {"Area", "12.5"}, {"Code", "2"}, {"Note", "<not set>"}})) << sql;
    }
    // Opened anew, so the count comes from the file and not from anything the view still holds.
    auto db = dao::Engine::instance().open(pathOf("lookup.mdb"), dao::OpenFlags{.read_only = true});
    EXPECT_EQ(rowCount(*db, "LandUse"), 2);
    // Through the database layer the refusal carries the engine's error.
    try {
        // The same kind of statement goes straight to the database layer here, because the view
        // swallows the error and shows only its effect.
        db->open_recordset("DELETE FROM LandUse", dao::Database::Kind::Snapshot, 0, {});
        ADD_FAILURE() << "refused";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), 3219);
        EXPECT_EQ(e.description(), "Invalid operation.");
    }
}

// The lookup database's own failure reaches the caller; a failure before the first lookup
// is shown and ends the refresh.
TEST_F(RecordViewTest, FailuresBeforeTheFirstLookupAndOfTheLookupDatabase) {
    view->RecordSet(recordOf("Parcels"));
    view->LookupDatabase(pathOf("missing.mdb"));
    // The error leaves Refresh as an exception; no message box is scripted for it.
    EXPECT_EQ(formstest::errorOf([&] { view->Refresh(); }), 3024);

    // Without this the missing file would end the next refresh before a field is read.
    view->LookupDatabase("");
    auto rs = recordOf("Roads");
    // Roads holds a single record, so one step is enough.
    rs->move_next();  // past the last record
    view->RecordSet(rs);
    auto& prompter = platform::testing::scriptedPrompter();
    // The answer has to be scripted before Refresh, which shows the box while it runs.
    prompter.expect(1, "No current record.");
    view->Refresh();
    EXPECT_EQ(prompter.pending(), 0u);
    // The row for Owner was already added when reading its value failed. It stays with an empty
    // value, and Area is never reached.
    EXPECT_EQ(shown(), (Rows{{"Owner", ""}}));
    ASSERT_FALSE(prompter.boxes().empty());
    // The low four bits of a message box style select its buttons; 0 is a lone OK.
    EXPECT_EQ(prompter.boxes().back().style() & 0xF, 0u) << "OK only";
}

TEST_F(RecordViewTest, ColumnClicksSortThenToggle) {
    view->RecordSet(recordOf("Parcels"));
    view->Refresh();
    // The tests emit the header's own signal in place of a mouse click; its sections count from 0,
    // as SortKey does.
    auto* header = view->list().treeWidget()->header();
    const auto values = [&] {
        std::vector<std::string> out;
        for (const auto& row : shown()) out.push_back(row[1]);
        return out;
    };
    // The first click sorts ascending, comparing texts and not numbers: "12.5" comes before "2"
    // because "1" is less than "2", and "<" sorts before letters.
    emit header->sectionClicked(1);
    EXPECT_EQ(values(), (std::vector<std::string>{"12.5", "2", "<not set>", "Smith"}));
    EXPECT_TRUE(view->Sorted());
    EXPECT_EQ(view->SortKey(), 1);
    // A second click on the same column keeps the key and reverses the order.
    emit header->sectionClicked(1);
    EXPECT_EQ(values(), (std::vector<std::string>{"Smith", "<not set>", "2", "12.5"}));
    EXPECT_EQ(view->SortOrder(), 1);
    // Another column starts ascending again, although the last order was descending.
    emit header->sectionClicked(0);
    EXPECT_EQ(shown().front()[0], "Area");
    EXPECT_EQ(view->SortKey(), 0);
    EXPECT_EQ(view->SortOrder(), 0);
}

TEST_F(RecordViewTest, ResizeStretchesTheValueColumnOnlyWhenAsked) {
    auto& columns = view->ColumnHeaders();
    columns.Item(std::int16_t{1}).setWidth(1200);
    // The value column gets what the first column and a fixed 650 leave: 6000 - 1200 - 650 = 4150.
    view->Move(0, 0, 6000, 3000);
    EXPECT_DOUBLE_EQ(columns.Item(std::int16_t{2}).Width(), 6000 - 1200 - 650);
    EXPECT_DOUBLE_EQ(view->list().Width(), 6000);
    EXPECT_DOUBLE_EQ(view->list().Height(), 3000);
    view->AutoColumnWidth(false);
    columns.Item(std::int16_t{2}).setWidth(900);
    // The list still follows the control to 9000; only the column keeps its 900.
    view->Move(0, 0, 9000, 3000);
    EXPECT_DOUBLE_EQ(columns.Item(std::int16_t{2}).Width(), 900);
    EXPECT_DOUBLE_EQ(view->list().Width(), 9000);
    view->AutoColumnWidth(true);
    // 1000 - 1200 - 650 would be -850, so the width stops at 0.
    view->Move(0, 0, 1000, 3000);
    EXPECT_DOUBLE_EQ(columns.Item(std::int16_t{2}).Width(), 0) << "narrower than the first column";
}

TEST_F(RecordViewTest, PropertyBagRoundTrip) {
    // The values differ from the defaults the class declares. Defaults are not written, so a
    // property lost in saving would otherwise come back right by chance.
    view->AutoRedraw(true);
    view->BackColor(0x123456);
    view->Sorted(true);
    view->SortKey(1);
    view->SortOrder(1);
    view->WhatsThisHelpID(77);
    view->ForeColor(0x654321);
    view->HideColumnHeaders(true);
    view->MousePointer(11);
    view->AutoColumnWidth(false);
    view->LookupSQL("SELECT x FROM [%Table%] WHERE y = %Value%");
    view->LookupDatabase(pathOf("lookup.mdb"));
    view->LookupMapSourceTable("T1");
    view->LookupMapSourceField("F1");
    view->LookupMapTargetTable("T2");
    view->LookupMapTargetField("F2");
    view->SearchMode(3);
    view->LookupMapTable("Maps");
    view->LookupMapTargetValue("V2");
    view->HideFields("A.b,c");
    EXPECT_TRUE(view->changed("HideFields"));
    forms::PropertyBag bag;
    // Saving also clears the changed marks, which the HideFields put had just set.
    view->save(bag);
    EXPECT_FALSE(view->changed());

    auto& copy = form.add<RecordView>("copy");
    copy.load(bag);
    EXPECT_TRUE(copy.AutoRedraw());
    EXPECT_EQ(copy.BackColor(), 0x123456);
    EXPECT_TRUE(copy.Sorted());
    EXPECT_EQ(copy.SortKey(), 1);
    EXPECT_EQ(copy.SortOrder(), 1);
    EXPECT_EQ(copy.WhatsThisHelpID(), 77);
    EXPECT_EQ(copy.ForeColor(), 0x654321);
    EXPECT_TRUE(copy.HideColumnHeaders());
    EXPECT_EQ(copy.MousePointer(), 11);
    EXPECT_FALSE(copy.AutoColumnWidth());
    EXPECT_EQ(copy.LookupSQL(), view->LookupSQL());
    EXPECT_EQ(copy.LookupDatabase(), view->LookupDatabase());
    EXPECT_EQ(copy.LookupMapSourceTable(), "T1");
    EXPECT_EQ(copy.LookupMapSourceField(), "F1");
    EXPECT_EQ(copy.LookupMapTargetTable(), "T2");
    EXPECT_EQ(copy.LookupMapTargetField(), "F2");
    EXPECT_EQ(copy.SearchMode(), 3);
    EXPECT_EQ(copy.LookupMapTable(), "Maps");
    EXPECT_EQ(copy.LookupMapTargetValue(), "V2");
    // The bag holds only the text "A.b,c"; two entries with table "A" first show that loading
    // parses it again.
    EXPECT_EQ(copy.hiddenCount(), 2);
    EXPECT_EQ(copy.hiddenTables()[1], "A");
    // Values that come from a bag do not count as changes, so a loaded control has nothing to
    // save.
    EXPECT_FALSE(copy.changed());

    // Defaults are not written; a value that cannot be read keeps the control's own and
    // reading goes on.
    forms::PropertyBag fresh;
    form.add<RecordView>("blank").save(fresh);
    EXPECT_FALSE(fresh.holds("LookupMapTable"));
    EXPECT_FALSE(fresh.holds("HideFields"));
    forms::PropertyBag bad;
    bad.WriteProperty("SortKey", text("not a number"));
    bad.WriteProperty("HideFields", text("x,y"));
    auto& third = form.add<RecordView>("third");
    // The bad SortKey falls back to 0, while "x,y" is still read as two entries. LookupMapTable is
    // not in the bag and keeps its default.
    third.load(bad);
    EXPECT_EQ(third.SortKey(), 0);
    EXPECT_EQ(third.hiddenCount(), 2);
    EXPECT_EQ(third.LookupMapTable(), "ListMappings");
}

TEST_F(RecordViewTest, ListInputBecomesTheControlsEvents) {
    // Set without a refresh, so rows found in the list later can only come from the click.
    view->RecordSet(recordOf("Roads"));
    formstest::Log log;
    view->DblClick = [&] { log.push_back("DblClick"); };
    view->KeyPress = [&](std::int16_t& a) { log.push_back("KeyPress " + std::to_string(a)); };
    view->MouseMove = [&](std::int16_t, std::int16_t, float x, float) {
        log.push_back("MouseMove " + std::to_string(int(x)));
    };
    view->Hide = [&] { log.push_back("Hide"); };
    QWidget* rows = view->list().treeWidget()->viewport();
    // Qt takes the button that caused the event and the buttons still held as separate arguments:
    // a release names the left button but holds none, and a move has neither.
    const auto mouse = [&](QEvent::Type type) {
        QMouseEvent e(type, QPointF(4, 2), rows->mapToGlobal(QPointF(4, 2)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(rows, &e);
    };
    // The position is reported in twips: 4 pixels at 15 twips each give the 60 in the log.
    // MouseDown has no handler in this test, and the handlers for MouseUp and Click are set later,
    // so the press and release below leave no entry.
    mouse(QEvent::MouseMove);
    mouse(QEvent::MouseButtonPress);
    mouse(QEvent::MouseButtonRelease);
    // A click on the list refreshes it.
    EXPECT_EQ(shown(), (Rows{{"Owner", "County"}, {"Area", "3"}}));
    mouse(QEvent::MouseButtonDblClick);
    QKeyEvent k(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    // Keys go to the tree widget, whereas mouse events go to its viewport.
    QCoreApplication::sendEvent(view->list().treeWidget(), &k);
    // The control's own surface, where the list does not cover it.
    view->Click = [&] { log.push_back("Click"); };
    view->MouseUp = [&](std::int16_t b, std::int16_t, float, float) { log.push_back("MouseUp " + std::to_string(b)); };
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(1, 1), view->widget()->mapToGlobal(QPointF(1, 1)),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // One release on the control's surface raises MouseUp first and then Click, which the order of
    // the log checks.
    QCoreApplication::sendEvent(view->widget(), &up);
    view->setVisible(false);
    // 113 is the character code of "q".
    EXPECT_EQ(log, (formstest::Log{"MouseMove 60", "DblClick", "KeyPress 113", "MouseUp 1", "Click", "Hide"}));
}

// ---- the control made by its ProgID ----

class RecordingSink final : public com::ObjectBase<RecordingSink, com::InvokeOnlyDispatch> {
public:
    // The sink answers for IDispatch and not for __RecordView, and the connection point is
    // expected to accept that.
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {com::own<RecordingSink, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    std::vector<com::DISPID> heard;
    // Only the id is kept, since the test checks which events arrive and in what order, not their
    // arguments.
    com::HRESULT Invoke(com::DISPID id, com::REFIID, com::LCID, com::WORD, com::DISPPARAMS*, VARIANT*,
                        com::EXCEPINFO*, com::UINT*) override {
        heard.push_back(id);
        return com::S_OK;
    }
};

TEST_F(RecordViewTest, ByProgIdThroughItsMembersAndEvents) {
    std::string error;
    auto* module = com::ModuleLoader::load(RECORDPANE_MODULE, &error);
    ASSERT_NE(module, nullptr) << error;
    // The ProgID can be resolved only after the module has registered its class.
    ASSERT_EQ(module->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    com::Ptr<com::IDispatch> object;
    ASSERT_EQ(com::Runtime::create_by_progid("RecordPane.RecordView", nullptr, com::IID_IDispatch, object.put_void()),
              com::S_OK);
    // Late takes over the reference, so rv is what keeps the object and its control alive from
    // here on.
    const com::Late rv(std::move(object));
    EXPECT_EQ(platform::vb::CStr(rv.get("LookupMapTable")), "ListMappings");
    rv.put("HideFields", text("a.b,c"));
    EXPECT_EQ(platform::vb::CStr(rv.get("HideFields")), "a.b,c");
    EXPECT_EQ(platform::vb::CLng(com::Late(rv.get("ColumnHeaders")).get("Count")), 2);

    // Token works on its arguments by reference.
    Variant a = text("one;two;three");
    // The by-reference variants point at the strings inside a and t, so Token can replace the
    // string in a. Both have to outlive the call.
    Variant t = text(";");
    Variant byRefA, byRefT;
    byRefA.vt = com::VT_BYREF | com::VT_BSTR;
    byRefA.pbstrVal = &a.bstrVal;
    byRefT.vt = com::VT_BYREF | com::VT_BSTR;
    byRefT.pbstrVal = &t.bstrVal;
    EXPECT_EQ(platform::vb::CStr(rv.call("Token", {byRefA, byRefT})), "one");
    EXPECT_EQ(com::bstr_to_utf8(a.bstrVal), "two;three");
    byRefA.vt = byRefT.vt = com::VT_EMPTY;  // not owned

    auto* control = static_cast<RecordView*>(nullptr);
    {
        void* out = nullptr;
        // Asking for the class id instead of an interface yields the C++ control itself, which the
        // test needs to reach the Qt widgets. The pointer is no COM interface and is good only
        // while rv holds the object.
        ASSERT_EQ(rv.object()->QueryInterface(recordpane::CLSID_RecordView, &out), com::S_OK);
        control = static_cast<RecordView*>(out);
    }
    const auto container =
        com::Ptr<com::IConnectionPointContainer>::query(rv.object(), com::IID_IConnectionPointContainer);
    ASSERT_TRUE(container);
    com::Ptr<com::IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(recordpane::DIID___RecordView, point.put()), com::S_OK);
    auto sink = com::Ptr<RecordingSink>::retain_raw(new RecordingSink);
    com::DWORD cookie = 0;
    // No C++ handler is set on this control, so whatever the sink hears has come through the
    // connection point.
    ASSERT_EQ(point->Advise(sink->identity(), &cookie), com::S_OK);
    QWidget* rows = control->list().treeWidget()->viewport();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(1, 1), rows->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rows, &dbl);
    QKeyEvent k(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z");
    QCoreApplication::sendEvent(control->list().treeWidget(), &k);
    // The ids are 3 and 5, the places of DblClick and KeyPress in the event enum.
    EXPECT_EQ(sink->heard, (std::vector<com::DISPID>{recordpane::evDblClick, recordpane::evKeyPress}));
    EXPECT_EQ(point->Unadvise(cookie), com::S_OK);
    // No recordset travels late-bound yet: an object is refused, Nothing taken.
    try {
        // The sink serves as an arbitrary object. retain_raw adds a reference, detach gives it up
        // and adopt hands it to the variant, so the count stays balanced.
        rv.putref("RecordSet", Variant::adopt(com::Ptr<com::IDispatch>::retain_raw(sink.get()).detach()));
        ADD_FAILURE() << "refused";
    } catch (const com::ComError& e) {
        // 0x800A0000 plus 13, the type mismatch putRecordSet raises. The cast is needed because an
        // HRESULT is signed and the constant is not.
        EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), 0x800A000Du);
    }
}

}  // namespace
