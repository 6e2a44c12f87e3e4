// The row journal: what is recorded in which state and with which text, how values are
// written and read back for every field type, how the journalled row is found again, and
// what undoing each of the program's tags does.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/safearray.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/shapefile/DGNINFO_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Variant;
using dao::FieldType;
using docdb_testing::sqlite3_cli;

// The byte that parts one Name=Value pair from the next. A text value that holds this byte is
// journalled in escaped form, so a bare one ends the pair.
const std::string S = "\x01";

// Arguments passed by reference arrive wrapped as VT_BYREF with VT_VARIANT, so one level is
// unwrapped first. Automation passes VT_ERROR for an optional argument that was left out, hence
// its marker is shared with VT_EMPTY. An empty string is neither: it comes back as "", and the
// tests rely on that difference.
std::string TextOf(const VARIANT& v) {
    const VARIANT* p = (v.vt == (com::VT_BYREF | com::VT_VARIANT)) ? v.pvarVal : &v;
    if (p->vt == com::VT_ERROR || p->vt == com::VT_EMPTY) return "<missing>";
    if (p->vt == com::VT_NULL) return "<null>";
    if (p->vt == com::VT_DISPATCH) return "<object>";
    return vb::CStr(*p);
}

// One fake for every outside party the journal talks to: the engine's undo manager
// (AddAsTransaction) and a shell extension (Fire, GetResult, Signal, IsActive, Deactivate,
// Terminate). It records every call.
class Recorder final : public com::ObjectBase<Recorder, com::DispatchImpl<Recorder>> {
public:
    // Kept in the order of arrival. Undoing has to run through the entries backwards, so the order
    // matters as much as the content.
    struct Entry {
        std::int32_t tag;
        std::string text;
    };
    std::vector<Entry> entries;
    std::vector<std::vector<std::string>> fired;  // the event, then its five values
    std::vector<std::string> messages;
    // Copied while Signal runs, because the program puts both globals back to NoID once the
    // broadcast is over and a later look would find nothing.
    std::vector<std::pair<std::int32_t, std::int32_t>> idsAtSignal;  // anAreaID, anID
    std::vector<std::string> lifecycle;
    // What "UndoTagToText" writes into the text (nothing when empty).
    std::string tagText;

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<Recorder, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table();
};

// The handlers in the member table are lambdas without captures and get their object as a bare
// pointer, which this turns back into the recorder.
Recorder& self(void* p) { return *static_cast<Recorder*>(p); }

constexpr com::ParamDesc kAddParams[] = {{"Tag", com::VT_I4}, {"UndoInformation", com::VT_BSTR}};
// By reference, so that a handler can write an answer into the caller's variable; optional, so
// that a caller may leave values out, which TextOf then shows as "<missing>".
constexpr unsigned kByRefOptional = com::PARAM_BYREF | com::PARAM_OPTIONAL;
constexpr com::ParamDesc kFireParams[] = {{"EventName", com::VT_BSTR},
                                         {"V1", com::VT_VARIANT, kByRefOptional},
                                         {"V2", com::VT_VARIANT, kByRefOptional},
                                         {"V3", com::VT_VARIANT, kByRefOptional},
                                         {"V4", com::VT_VARIANT, kByRefOptional},
                                         {"V5", com::VT_VARIANT, kByRefOptional},
                                         {"Answer", com::VT_I4, com::PARAM_RETVAL}};
constexpr com::ParamDesc kSignalParams[] = {{"Message", com::VT_BSTR}, {"Parameters", com::VT_BSTR}};
constexpr com::ParamDesc kRetVariant[] = {{"Result", com::VT_VARIANT, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRetBool[] = {{"Result", com::VT_BOOL, com::PARAM_RETVAL}};

std::string Utf8(std::u16string_view text) { return vb::CStr(Variant(text)); }

constexpr com::Member kRecorderMembers[] = {
    {"AddAsTransaction", com::DISPID_AUTO, com::INVOKE_FUNC, kAddParams,
     [](void* s, const com::Call& c) {
         // The text arrives as UTF-16 and is kept as UTF-8, so the tests can compare it with
         // ordinary string literals.
         self(s).entries.push_back({c.i4(0), Utf8(c.text(1))});
         return com::S_OK;
     }},
    {"Fire", com::DISPID_AUTO, com::INVOKE_FUNC, kFireParams,
     [](void* s, const com::Call& c) {
         Recorder& r = self(s);
         std::vector<std::string> call{Utf8(c.text(0))};
         // Argument 0 is the event name and 1 to 5 are V1 to V5, so positions in the recorded call
         // equal argument positions: call[2] is V2.
         for (com::UINT i = 1; i < 6; ++i) call.push_back(TextOf(c.arg(i)));
         // Stored before the answer below is written, so the record shows what the caller passed
         // in and not what the fake made of it.
         r.fired.push_back(call);
         // Plays a sink that names a tag: V1 is the tag and V2 the text to replace. With tagText
         // "Sink says" and tag -76 the caller reads "Sink says -76". An empty tagText leaves the
         // caller's text as it was.
         if (call[0] == "UndoTagToText" && !r.tagText.empty()) {
             VARIANT* text = c.arg(2).pvarVal;
             // The old string is released before the variant is overwritten, or it would leak.
             // After detach the caller's variant owns the new string and the local one no longer
             // frees it.
             VariantClear(text);
             Variant replaced = Variant::from_utf8(r.tagText + " " + call[1]);
             replaced.detach(text);
         }
         c.return_i4(0);
         return com::S_OK;
     }},
    {"GetResult", com::DISPID_AUTO, com::INVOKE_FUNC, kRetVariant, [](void*, const com::Call&) { return com::S_OK; }},
    {"Signal", com::DISPID_AUTO, com::INVOKE_FUNC, kSignalParams,
     [](void* s, const com::Call& c) {
         self(s).messages.push_back(Utf8(c.text(0)));
         self(s).idsAtSignal.emplace_back(TREVAST_MODULE::anAreaID, TREVAST_MODULE::anID);
         return com::S_OK;
     }},
    {"IsActive", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetBool,
     [](void*, const com::Call& c) {
         c.return_bool(true);
         return com::S_OK;
     }},
    {"Deactivate", com::DISPID_AUTO, com::INVOKE_FUNC, {},
     [](void* s, const com::Call&) {
         self(s).lifecycle.push_back("Deactivate");
         return com::S_OK;
     }},
    {"Terminate", com::DISPID_AUTO, com::INVOKE_FUNC, {},
     [](void* s, const com::Call&) {
         self(s).lifecycle.push_back("Terminate");
         return com::S_OK;
     }},
};

const com::MemberTable& Recorder::member_table() {
    // Built once, at the first call, and shared by the recorders; the reference stays valid
    // because the table is static.
    static const com::MemberTable table(kRecorderMembers);
    return table;
}

com::Ptr<com::IDispatch> AsDispatch(const com::Ptr<Recorder>& r) { return com::Ptr<com::IDispatch>::retain_raw(r.get()); }

class UndoJournal : public docdb_testing::DocDbTest {
protected:
    // The base class goes first, and the path is built from HomeDir after it. AttribsDB and db are
    // the same open database, so what a test does through db is what the journal sees. Since the
    // file is called ATTRIBS.MDB, journal texts made here start with "DB=ATTRIBS.MDB".
    void SetUp() override {
        DocDbTest::SetUp();
        file = TREVAST_MODULE::HomeDir + "ATTRIBS.MDB";
        // The templates' own attribute database lies there: the journal's tables start afresh.
        std::filesystem::remove(file);
        ATTRMGR_MODULE::AttribsDB = dao::Engine::instance().create(file);
        db = ATTRMGR_MODULE::AttribsDB;
        manager = com::make_object<Recorder>();
    }
    void TearDown() override {
        // Attaching an empty pointer takes the fake off again, so a recorder of one test can't
        // receive calls during the next. A test that attaches under a further name has to add that
        // name here.
        for (const char* name : {"DocSink", "Laser", "TotalStation", "Gps"}) ShellExtensionManager().Attach(name, {});
        for (auto* handle : {&ATTRMGR_MODULE::AttribsDB, &FORMMGR_MODULE::FormsDB, &DGNINFO_MODULE::ExtAttrDB}) {
            // A test may have closed its database already, as the one on file names does with
            // ExtAttrDB. An error from closing twice must not stop the remaining clean-up.
            if (*handle) vb::resumeNext([&] { (*handle)->close(); });
            handle->reset();
        }
        db.reset();
        // These are globals of the program, not members of the fixture, so a value left behind
        // would leak into whichever test runs next.
        TREVAST_MODULE::GPSEnabled = false;
        TREVAST_MODULE::aString.clear();
        TREVAST_MODULE::aValue = Variant();
        DocDbTest::TearDown();
    }

    // The journal's state as the engine's notification sets it, with the fake manager.
    void State(std::int16_t code) {
        // Code 1 means an open transaction, in which row changes are recorded; 2 means that an
        // undo is running; 0 means neither, and lets the manager go. A call with the code already
        // in force changes nothing.
        com::Ptr<com::IDispatch> m = AsDispatch(manager);
        UNDO_MODULE::HookNewUndo(code, m);
    }
    // Replays as the engine does, in state 2.
    void Replay(std::int32_t tag, std::string text) {
        // In state 2 the row changes made by the undo are not recorded themselves; in state 1 they
        // would add new entries to the manager while it is being read. The text is a copy, so the
        // entry it came from stays as it was whatever DoUndoAction does with its argument.
        State(2);
        UNDO_MODULE::DoUndoAction(com::Late(), tag, text);
        State(0);
    }
    // Returns the recorder itself, so the test can read what it noted after the extension manager
    // has handed calls to it.
    com::Ptr<Recorder> Attach(const char* name) {
        auto r = com::make_object<Recorder>();
        ShellExtensionManager().Attach(name, AsDispatch(r));
        return r;
    }

    // Items: AreaID, ID (primary key PrimaryKey on both), Name Text(30), Note Memo.
    void MakeItems() {
        dao::TableDef t("Items");
        // Field order matters: a journalled row lists its fields as the table has them. The
        // expected texts in the tests therefore run AreaID, ID, Name, Note.
        t.add_field("AreaID", FieldType::Long)
            .add_field("ID", FieldType::Long)
            .add_field("Name", FieldType::Text, 30)
            .add_field("Note", FieldType::Memo)
            .add_index(dao::IndexDef::make("NameIDX", "Name"))
            .add_index(dao::IndexDef::make("PrimaryKey", "AreaID;ID", true, true));
        db->tables().append(t);
    }
    // A fresh recordset for each call, with the index already chosen, because seek works on the
    // current index and takes its values in the order of that index's fields, here AreaID and then
    // ID.
    std::unique_ptr<dao::Recordset> Items() {
        auto rs = db->open_recordset("Items");
        rs->set_index("PrimaryKey");
        return rs;
    }
    // Note is left unset on purpose of the expected texts, which show it as Null. No update() is
    // called here.
    void AddItem(std::int32_t area, std::int32_t id, const char* name) {
        auto rs = Items();
        rs->add_new();
        (*rs)["AreaID"].set_value(Variant(area));
        (*rs)["ID"].set_value(Variant(id));
        (*rs)["Name"].set_value(Variant::from_utf8(name));
        // Takes a recordset that is between add_new and update: it stores the row itself, and
        // journals it when a transaction is open. Calling update() beforehand would end the add
        // too early.
        UNDO_MODULE::AddNewRecordUpdate(*db, *rs);
    }
    // Every stored value with its storage type, exactly (reals to the last bit), read by the
    // sqlite3 program.
    std::string Stored(const std::string& table, const std::vector<std::string>& columns,
                       const std::string& order) {
        // Joins type and value of the columns with bars, so an item reads like
        // integer:1|integer:7|text:'one'|null:NULL. quote() turns a NULL into the word NULL;
        // without it a single NULL column would make the whole joined line NULL. Reals are printed
        // with 18 significant digits, one more than is needed to tell two doubles apart, so a
        // change in the last bit shows.
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string& c = columns[i];
            sql += (i ? " || '|' || " : "") + std::string("typeof(\"") + c + "\") || ':' || CASE WHEN typeof(\"" + c +
                   "\") = 'real' THEN printf('%.17e', \"" + c + "\") ELSE quote(\"" + c + "\") END";
        }
        sql += " FROM \"" + table + "\" ORDER BY " + order;
        return sqlite3_cli(file, sql);
    }

    std::string file;
    std::shared_ptr<dao::Database> db;
    com::Ptr<Recorder> manager;
};

// ---- recording ----

TEST_F(UndoJournal, OnlyAnOpenTransactionRecordsAndTheRowChangesInEveryState) {
    // The same four changes run once for each state: add 7, add 8, edit 7, delete 8. The state
    // number doubles as AreaID, so the rounds don't collide on the primary key and each can be
    // queried alone. The table must end up the same in the three states; only the number of
    // entries differs.
    MakeItems();
    for (std::int16_t state : {0, 1, 2}) {
        SCOPED_TRACE(state);
        manager->entries.clear();
        State(state);
        AddItem(state, 7, "added");
        // Opened before row 8 exists. The seek for 8 further down thus also needs this recordset
        // to see a row added through another one.
        auto rs = Items();
        // The added row is the current one.
        {
            auto added = Items();
            added->add_new();
            (*added)["AreaID"].set_value(Variant(std::int32_t{state}));
            (*added)["ID"].set_value(Variant(8));
            (*added)["Name"].set_value(Variant::from_utf8("second"));
            UNDO_MODULE::AddNewRecordUpdate(*db, *added);
            // Reads from the same recordset after the add. Plain DAO goes back to the row that was
            // current before, so code that needs the new row's values depends on
            // AddNewRecordUpdate moving to it.
            EXPECT_EQ(vb::CLng((*added)["ID"].value()), 8);
        }
        ASSERT_TRUE(rs->seek("=", Variant(std::int32_t{state}), Variant(7)));
        // Must come before the fields are changed, since it journals the values as they are now.
        // It also opens the edit, which is why no separate edit call stands here and update()
        // follows.
        UNDO_MODULE::EditRecord(*db, *rs);
        (*rs)["Name"].set_value(Variant::from_utf8("edited"));
        rs->update();
        ASSERT_TRUE(rs->seek("=", Variant(std::int32_t{state}), Variant(8)));
        // Journals the full row and then removes it; afterwards the text is the sole place its
        // values remain.
        UNDO_MODULE::DeleteRecord(*db, *rs);
        EXPECT_EQ(sqlite3_cli(file, "SELECT AreaID, ID, Name FROM Items WHERE AreaID = " + std::to_string(state)),
                  std::to_string(state) + "|7|edited");
        // The opening of a journalled row: file name without its folder, table, and the index by
        // which the row is found again.
        const std::string head = "DB=ATTRIBS.MDB" + S + "Table=Items" + S + "Index=PrimaryKey" + S;
        const std::string area = "AreaID=" + std::to_string(state);
        if (state != 1) {
            EXPECT_TRUE(manager->entries.empty());
        } else {
            ASSERT_EQ(manager->entries.size(), 4u);
            EXPECT_EQ(manager->entries[0].tag, -6);
            // An added row needs just its key in the text, because undoing the add means finding
            // the row and deleting it.
            EXPECT_EQ(manager->entries[0].text, head + area + S + "ID=7");
            EXPECT_EQ(manager->entries[1].tag, -6);
            EXPECT_EQ(manager->entries[2].tag, -4);
            // An edit carries the whole old row: Name is still "added", though the table already
            // says "edited". A Null is written as the marker __#NULL#__, which keeps it apart from
            // an empty string.
            EXPECT_EQ(manager->entries[2].text, head + area + S + "ID=7" + S + "Name=added" + S + "Note=__#NULL#__");
            EXPECT_EQ(manager->entries[3].tag, -5);
            EXPECT_EQ(manager->entries[3].text, head + area + S + "ID=8" + S + "Name=second" + S + "Note=__#NULL#__");
        }
        State(0);
    }
}

TEST_F(UndoJournal, TheManagerIsKeptUntilTheStateReturnsToZero) {
    auto other = com::make_object<Recorder>();
    std::int16_t code = 1;
    com::Ptr<com::IDispatch> first = AsDispatch(manager), second = AsDispatch(other);
    // The first call goes from 0 to 1 and stores the manager. The later calls pass another manager
    // on purpose, to show in which cases it replaces the stored one.
    UNDO_MODULE::HookNewUndo(code, first);
    EXPECT_EQ(UNDO_MODULE::GetUndoState(), 1);
    EXPECT_EQ(UNDO_MODULE::UndoManager.get(), first.get());
    // The same code again changes nothing, the kept manager included.
    UNDO_MODULE::HookNewUndo(code, second);
    EXPECT_EQ(UNDO_MODULE::UndoManager.get(), first.get());
    code = 2;
    // A change from 1 to 2 does take over the manager that comes with it.
    UNDO_MODULE::HookNewUndo(code, second);
    EXPECT_EQ(UNDO_MODULE::GetUndoState(), 2);
    EXPECT_EQ(UNDO_MODULE::UndoManager.get(), second.get());
    code = 0;
    // A manager is handed in here too, yet state 0 drops the stored one instead of taking it.
    UNDO_MODULE::HookNewUndo(code, second);
    EXPECT_EQ(UNDO_MODULE::GetUndoState(), 0);
    EXPECT_FALSE(UNDO_MODULE::UndoManager);
}

TEST_F(UndoJournal, ARowIsJournalledByThePrimaryIndexElseTheLastUniqueOne) {
    // The value in chosen is a position in indexes. A primary index wins wherever it stands: last
    // in PrimaryLast (2), first in PrimaryFirst (0) although another unique one follows. Without a
    // primary the last unique one counts, so TwoUnique gives 1 and UniqueThenPlain gives 0. A
    // plain index can't identify a row, so -1 stands for none.
    const struct {
        const char* name;
        std::vector<dao::IndexDef> indexes;
        std::int16_t chosen;
    } cases[] = {
        {"PrimaryLast",
         {dao::IndexDef::make("U1", "A", true), dao::IndexDef::make("Plain", "B"),
          dao::IndexDef::make("P", "B;A", true, true)},
         2},
        {"PrimaryFirst", {dao::IndexDef::make("P", "A", true, true), dao::IndexDef::make("U2", "B", true)}, 0},
        {"TwoUnique", {dao::IndexDef::make("U1", "A", true), dao::IndexDef::make("U2", "B", true)}, 1},
        {"UniqueThenPlain", {dao::IndexDef::make("U1", "A", true), dao::IndexDef::make("Plain", "B")}, 0},
        {"NoUnique", {dao::IndexDef::make("Plain", "A")}, -1},
        {"NoIndex", {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dao::TableDef t(c.name);
        t.add_field("A", FieldType::Long).add_field("B", FieldType::Long);
        for (const auto& index : c.indexes) t.add_index(index);
        db->tables().append(t);
        auto rs = db->open_recordset(c.name);
        EXPECT_EQ(UNDO_MODULE::UndoFindUniqueIndex(*rs), c.chosen);
        rs->add_new();
        (*rs)["A"].set_value(Variant(1));
        (*rs)["B"].set_value(Variant(2));
        rs->update();
        // After an add, the recordset is not on the new row, so it is moved there before the row
        // is read.
        rs->move_first();
        if (c.chosen >= 0) {
            const std::string name = c.indexes[static_cast<std::size_t>(c.chosen)].name;
            // The fields follow the table, not the index: PrimaryLast has the key B;A, and its
            // text still says A=1 before B=2.
            EXPECT_EQ(UNDO_MODULE::SerialiseRecord(*db, *rs),
                      "DB=ATTRIBS.MDB" + S + "Table=" + c.name + S + "Index=" + name + S + "A=1" + S + "B=2");
        } else {
            // Still journalled, with the empty text, after the message.
            State(1);
            // Queued before the call, because the message box is answered while EditRecord is
            // still running.
            answerNextMessage(1, "Can't serialise record - no unique index found!");
            UNDO_MODULE::EditRecord(*db, *rs);
            // EditRecord has opened the edit even though the row could not be written out, so it
            // is given up here.
            rs->cancel_update();
            ASSERT_EQ(manager->entries.size(), 1u);
            // An empty text is still an entry of the transaction. Replaying one does nothing, as
            // the test on entries that can't be carried out shows.
            EXPECT_EQ(manager->entries[0].text, "");
            manager->entries.clear();
            State(0);
        }
    }
}

TEST_F(UndoJournal, ThePairsOfATextAreTakenOffInOrder) {
    const struct {
        std::string text;
        std::string name;
        std::string value;  // "<null>" for Null
        std::string rest;
    } cases[] = {
        {"A=1" + S + "B=2", "A", "1", "B=2"},
        {"Expr=x=y" + S + "B=2", "Expr", "x=y", "B=2"},
        {"NoEquals" + S + "B=2", "NoEquals", "", "B=2"},
        {"N=__#NULL#__", "N", "<null>", ""},
        {"N=__#NULL#__x", "N", "__#NULL#__x", ""},
        {"Last=", "Last", "", ""},
        {"", "", "", ""},
    };
    // A call takes one pair off the front: up to the first separator, then split at the first
    // equals sign. "Expr=x=y" therefore gives Expr and x=y. Without an equals sign the whole piece
    // is the name. The value is Null only when it equals the marker exactly; one character more
    // and it is ordinary text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The name starts as "old" to show that it is overwritten even when the text is empty. The
        // value must come back as an empty string in that case, since a Variant left untouched
        // would read "<missing>".
        std::string text = c.text, name = "old";
        Variant value;
        UNDO_MODULE::UndoExtractField(text, name, value, S);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(TextOf(value), c.value);
        EXPECT_EQ(text, c.rest);
    }
}

TEST_F(UndoJournal, EachFileNameFindsItsDatabase) {
    OpenNewDocumentTables();
    auto dgn = dao::Engine::instance().create(TREVAST_MODULE::HomeDir + "ExtAttr.mdb");
    DGNINFO_MODULE::ExtAttrDB = dgn;
    // The home's templates hold a forms database: this one is the test's own.
    std::filesystem::remove(TREVAST_MODULE::HomeDir + "FORMS.MDB");
    FORMMGR_MODULE::FormsDB = dao::Engine::instance().create(TREVAST_MODULE::HomeDir + "FORMS.MDB");
    // The name keeps the spelling it was created with; the lookup in the other direction ignores
    // case, as the mixed spellings below show.
    EXPECT_EQ(UNDO_MODULE::UndoDatabaseName(*dgn), "ExtAttr.mdb");
    const struct {
        const char* name;
        std::shared_ptr<dao::Database> expected;
    } cases[] = {
        {"Trevast.mdb", DBMGR_MODULE::TrevastDB},
        {"attribs.mdb", ATTRMGR_MODULE::AttribsDB},
        {"Forms.MDB", FORMMGR_MODULE::FormsDB},
        {"EXTATTR.MDB", dgn},
        {"OTHER.MDB", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        // Set beforehand, so that an unknown or empty name has to clear it. A stale database left
        // here would send the undo into the wrong file.
        UNDO_MODULE::UndoDatabase = ATTRMGR_MODULE::AttribsDB;
        UNDO_MODULE::UndoDatabaseFromName(name);
        EXPECT_EQ(UNDO_MODULE::UndoDatabase, c.expected);
    }
    // ExtAttrDB still points to the database object after this, but a closed database counts as
    // none, so the lookup gives an empty pointer.
    dgn->close();
    std::string name = "EXTATTR.MDB";
    UNDO_MODULE::UndoDatabaseFromName(name);
    EXPECT_FALSE(UNDO_MODULE::UndoDatabase);
}

// ---- values written and read back ----

Variant Bytes(std::vector<unsigned char> bytes) {
    // Wraps the bytes in a one-dimensional array of VT_UI1 with lower bound 0, the form in which
    // binary fields take their value.
    com::SAFEARRAY* a = com::SafeArrayCreateVector(com::VT_UI1, 0, static_cast<com::ULONG>(bytes.size()));
    void* data = nullptr;
    com::SafeArrayAccessData(a, &data);
    // An empty vector may give a null data pointer, which memcpy must not get even for a length of
    // zero.
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    // The lock has to be released before the Variant takes the array over, since a locked safe
    // array can't be destroyed.
    com::SafeArrayUnaccessData(a);
    Variant v;
    v.vt = com::VT_ARRAY | com::VT_UI1;
    // From here on the Variant owns the array and frees it; the raw pointer must not be destroyed
    // as well.
    v.parray = a;
    return v;
}

class UndoValues : public UndoJournal {
protected:
    // Every field type, a counter as the key.
    void SetUp() override {
        UndoJournal::SetUp();
        // Num is a counter, so the tests never set it and rows get 1, 2, 3 in the order they are
        // added. That is also how Journal finds them. Uid is the last field, so its pair ends the
        // text without a separator after it.
        dao::TableDef t("AllTypes");
        t.add_field(dao::FieldDef{"Num", FieldType::Long, 0, dao::FieldDef::AutoIncrement, {}, false})
            .add_field("Flag", FieldType::Boolean)
            .add_field("Small", FieldType::Byte)
            .add_field("Short", FieldType::Integer)
            .add_field("Whole", FieldType::Long)
            .add_field("Money", FieldType::Currency)
            .add_field("Single", FieldType::Single)
            .add_field("Real", FieldType::Double)
            .add_field("When", FieldType::Date)
            .add_field("Bin", FieldType::Binary, 16)
            .add_field("Name", FieldType::Text, 60)
            .add_field("Blob", FieldType::LongBinary)
            .add_field("Note", FieldType::Memo)
            .add_field("Uid", FieldType::Guid)
            .add_index(dao::IndexDef::make("PrimaryKey", "Num", true, true));
        db->tables().append(t);
    }
    struct Values {
        const char* label;
        std::vector<std::pair<const char*, Variant>> fields;
    };
    void Add(const Values& v) {
        auto rs = db->open_recordset("AllTypes");
        rs->add_new();
        // Fields that are not listed stay unset, which stores Null, except for Flag: a Yes/No
        // field holds false instead.
        for (const auto& [name, value] : v.fields) (*rs)[name].set_value(value);
        rs->update();
    }
    std::string All() {
        return Stored("AllTypes", {"Num", "Flag", "Small", "Short", "Whole", "Money", "Single", "Real", "When", "Bin",
                                   "Name", "Blob", "Note", "Uid"},
                      "Num");
    }
    // The row's text as journalled; the row is found by its counter.
    std::string Journal(std::int32_t num) {
        auto rs = db->open_recordset("AllTypes");
        rs->set_index("PrimaryKey");
        EXPECT_TRUE(rs->seek("=", Variant(num)));
        return UNDO_MODULE::SerialiseRecord(*db, *rs);
    }
};

// Values at the edge of their types. The smallest Long is written as -2147483647 - 1 because
// 2147483648 doesn't fit an int literal. Name holds both the separator \x01 and the escape
// character \x02, the latter followed by the digit 1 that an escaped separator would have. Its
// literal is split because a hex escape swallows hex digits: "\x01b" would be one character. Blob
// starts with the bytes 02 31, the same pair as an escape.
const std::vector<std::pair<const char*, Variant>> kRowA = {
    {"Flag", Variant(true)},
    {"Small", Variant(std::int32_t{255})},
    {"Short", Variant(std::int16_t{-32768})},
    {"Whole", Variant(std::int32_t{-2147483647 - 1})},
    {"Money", Variant::from_utf8("-92233720368.5477")},
    {"Single", Variant(0.1)},
    {"Real", Variant(0.1)},
    {"When", Variant::from_date(45287.999988425923)},
    {"Bin", Bytes({0x00, 0x01, 0xFF, 0x7F})},
    {"Name", Variant::from_utf8("a\x01" "b\x02" "1c=d\x02")},
    {"Blob", Bytes({0x02, 0x31, 0x00, 0x01, 0xAB})},
    {"Note", Variant::from_utf8("line\r\nnext " "\xC3\xA9")},
    {"Uid", Variant::from_utf8("{12345678-9ABC-DEF0-1234-56789ABCDEF0}")},
};
const std::vector<std::pair<const char*, Variant>> kRowB = {
    {"Flag", Variant(false)},
    {"Small", Variant(std::int32_t{0})},
    {"Real", Variant(1.0 / 3.0)},
    {"Single", Variant(static_cast<double>(3.4028234e38f))},
    {"When", Variant::from_date(-657434.5)},
    {"Bin", Bytes({})},
    {"Name", Variant::from_utf8("__#NULL#")},
    {"Note", Variant::from_utf8("=" "\x02" "3")},
};
// Small magnitudes: the Single is the smallest normal one, and 0.0001 is the smallest step of a
// Currency, which has four decimals.
const std::vector<std::pair<const char*, Variant>> kRowC = {
    {"Real", Variant(1e-300)},
    {"Single", Variant(static_cast<double>(1.17549435e-38f))},
    {"Money", Variant(0.0001)},
};
// Large magnitudes. 16777217 is 2 to the 24th plus 1, the first whole number a 32-bit float can't
// hold, so any extra rounding between table, text and table would show.
const std::vector<std::pair<const char*, Variant>> kRowD = {
    {"Real", Variant(1.2345678901234567e308)},
    {"Whole", Variant(std::int32_t{2147483647})},
    {"Single", Variant(-16777217.0)},
};
// The smallest positive double, which has a single significant bit, and an empty Name, which must
// not come back as Null.
const std::vector<std::pair<const char*, Variant>> kRowE = {
    {"Real", Variant(std::numeric_limits<double>::denorm_min())},
    {"Name", Variant::from_utf8("")},
};

// Rows are numbered as they are added: A is 1, the row of Nulls 2 and B 3.
TEST_F(UndoValues, EveryTypeIsWrittenAsTheJournalWritesIt) {
    Add({"A", kRowA});
    Add({"nulls", {}});
    Add({"B", kRowB});
    const std::string a = Journal(1);
    // Pairs are searched with separators on both sides, so "Small=255" can't match inside a longer
    // value. In Name the separator \x01 becomes \x02 followed by 1, and \x02 becomes \x02 followed
    // by 2; the equals sign stays, since a pair is split at its first one. Binary fields are
    // written as two hex digits for a byte and need no escape.
    for (const std::string pair :
         {"Flag=1", "Small=255", "Short=-32768", "Whole=-2147483648", "Money=-92233720368.5477", "Real=0.1",
          "Single=0.1", "When=45287.99998842592", "Bin=0001FF7F", "Name=a\x02" "1b\x02" "21c=d\x02" "2",
          "Blob=02310001AB", "Uid={12345678-9ABC-DEF0-1234-56789ABCDEF0}"})
        EXPECT_NE(a.find(S + pair + (pair.rfind("Uid", 0) == 0 ? "" : S)), std::string::npos) << pair << " in " << a;
    // Null of every type but Yes/No, which is never Null.
    const std::string nulls = Journal(2);
    EXPECT_NE(nulls.find(S + "Flag=0" + S), std::string::npos) << nulls;
    for (const char* name : {"Small", "Short", "Whole", "Money", "Single", "Real", "When", "Bin", "Name", "Blob", "Note", "Uid"})
        EXPECT_NE(nulls.find(S + std::string(name) + "=__#NULL#__"), std::string::npos) << name;
    const std::string b = Journal(3);
    // Reals get as many digits as they need: 16 are enough for a third, while the largest Single
    // below takes 17. Cutting both to 15 would make the restored values differ in their last bits.
    EXPECT_NE(b.find(S + "Real=0.3333333333333333" + S), std::string::npos) << b;
    EXPECT_NE(b.find(S + "Single=3.4028234663852886E+38" + S), std::string::npos) << b;
    EXPECT_NE(b.find(S + "When=-657434.5" + S), std::string::npos) << b;
    EXPECT_NE(b.find(S + "Flag=0" + S), std::string::npos) << b;
}

TEST_F(UndoValues, DeletedAndEditedRowsComeBackExactly) {
    // Replacement values for the edit. They differ in kind as well as size, with Nulls among them,
    // so the undo has to turn Null back into a value and the other way round.
    const std::vector<std::pair<const char*, Variant>> other = {
        {"Flag", Variant(false)}, {"Small", Variant(std::int32_t{1})}, {"Real", Variant(2.5)},
        {"Name", Variant::from_utf8("changed")}, {"Blob", Bytes({9})}, {"Bin", Variant::null()},
        {"When", Variant::from_date(1.0)}, {"Note", Variant::null()}, {"Money", Variant(1.5)},
        {"Single", Variant(7.0)}, {"Uid", Variant::null()}, {"Whole", Variant(std::int32_t{3})},
        {"Short", Variant(std::int16_t{4})},
    };
    // Five rows of values plus the row of Nulls give the numbers 1 to 6 used below. The rounds
    // build on each other: a row not fully restored in one round would make the next ones fail
    // too.
    for (const auto* row : {&kRowA, &kRowB, &kRowC, &kRowD, &kRowE}) Add({"", *row});
    Add({"nulls", {}});
    const std::string before = All();
    for (std::int32_t num = 1; num <= 6; ++num) {
        SCOPED_TRACE(num);
        // Deleted, then put back.
        manager->entries.clear();
        State(1);
        auto rs = db->open_recordset("AllTypes");
        rs->set_index("PrimaryKey");
        ASSERT_TRUE(rs->seek("=", Variant(num)));
        // Takes the row out and leaves its full text as the first entry, tag -5.
        UNDO_MODULE::DeleteRecord(*db, *rs);
        // Edited (a row of its own, added meanwhile, shows the counter is taken back).
        ASSERT_TRUE(rs->seek("=", Variant(num % 6 + 1)));
        // The row edited is num % 6 + 1, the next one in a circle: 2 when 1 was deleted, 1 when 6
        // was. It is never the deleted row, so both undo paths run in each round.
        UNDO_MODULE::EditRecord(*db, *rs);
        for (const auto& [name, value] : other) (*rs)[name].set_value(value);
        rs->update();
        // Closed before the replay, which works on the table through its own access.
        rs->close();
        State(0);
        ASSERT_EQ(manager->entries.size(), 2u);
        // Makes sure that the changes reached the file; otherwise the comparison after the replay
        // would prove nothing.
        EXPECT_NE(before, All());
        // Newest entry first, as an undo must run: the edit is taken back, then the deleted row is
        // added with its old Num instead of the next counter value.
        for (auto it = manager->entries.rbegin(); it != manager->entries.rend(); ++it) Replay(it->tag, it->text);
        EXPECT_EQ(All(), before);
    }
}

TEST_F(UndoValues, AnEditWhoseRowWentIsAddedAgainUnderItsOwnNumber) {
    Add({"A", kRowA});
    Add({"B", kRowB});
    const std::string before = All();
    State(1);
    auto rs = db->open_recordset("AllTypes");
    rs->set_index("PrimaryKey");
    ASSERT_TRUE(rs->seek("=", Variant(1)));
    // Journals row 1 with its original Name; this text is what the replay has to rebuild the whole
    // row from.
    UNDO_MODULE::EditRecord(*db, *rs);
    (*rs)["Name"].set_value(Variant::from_utf8("edited"));
    rs->update();
    State(0);
    // Deleted outside the journal, and the counter has moved on.
    db->execute("DELETE FROM AllTypes WHERE Num = 1");
    // Uses up counter number 3. If the replay let the counter choose, the row would come back as 4
    // and not as 1.
    Add({"C", kRowC});
    ASSERT_EQ(manager->entries.size(), 1u);
    // The entry is an edit, tag -4, but seeking Num 1 finds no row, so the old values are added as
    // a new row under that number.
    Replay(manager->entries[0].tag, manager->entries[0].text);
    // The helper row goes, so that what remains can be compared with the state before.
    db->execute("DELETE FROM AllTypes WHERE Num = 3");
    EXPECT_EQ(All(), before);
}

TEST_F(UndoValues, OldLongBinaryTextsReadAsNull) {
    Add({"A", kRowA});
    // Takes a current text and swaps only the Blob pair, from its name up to the next separator,
    // for the older form "Blob=0". A lone 0 is half a hex byte, so it can't be mistaken for
    // content written today.
    std::string text = Journal(1);
    const std::size_t at = text.find("Blob=");
    text.replace(at, text.find(S, at) - at, "Blob=0");
    db->execute("DELETE FROM AllTypes");
    Replay(-5, text);
    // Blob comes back as Null while Bin, written in hex, keeps its four bytes: the odd value
    // spoils neither the row nor its neighbours.
    EXPECT_EQ(sqlite3_cli(file, "SELECT Num, quote(Blob), hex(Bin) FROM AllTypes"), "1|NULL|0001FF7F");
}

// ---- finding the journalled row ----

TEST_F(UndoJournal, AKeyNameMatchesAtTheStartOrBehindASeparatorWhateverItsCase) {
    dao::TableDef t("Keys");
    t.add_field("AreaID", FieldType::Long).add_field("ID", FieldType::Long).add_field("XID", FieldType::Long);
    t.add_index(dao::IndexDef::make("IDIDX", "ID", true, true));
    db->tables().append(t);
    // The names are deliberately spelled in another case than the database, table and index have,
    // so the lookup of all three must ignore case.
    const std::string head = "DB=attribs.mdb" + S + "Table=keys" + S + "Index=ididx" + S;
    const struct {
        std::string pairs;
        const char* left;
    } cases[] = {
        {"AreaID=5" + S + "XID=7" + S + "ID=9", "5\n7"},
        {"id=7" + S + "AreaID=9", "5\n9"},
        {"XID=5" + S + "iD=5", "7\n9"},
    };
    // Tag -6 deletes the row whose key the text names, so the IDs left over tell which value was
    // taken as ID. In the first case "ID=" also occurs inside AreaID=5 and XID=7, and taking
    // either would delete the wrong row; the right one is 9, which leaves 5 and 7. In the second
    // case the key stands first in the remaining text, with no separator in front once the head
    // has been taken off.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pairs);
        db->execute("DELETE FROM Keys");
        db->execute("INSERT INTO Keys VALUES (1, 5, 1)");
        db->execute("INSERT INTO Keys VALUES (2, 9, 2)");
        db->execute("INSERT INTO Keys VALUES (3, 7, 3)");
        Replay(-6, head + c.pairs);
        EXPECT_EQ(sqlite3_cli(file, "SELECT ID FROM Keys ORDER BY ID"), c.left);
    }
}

TEST_F(UndoJournal, AKeyTheTextLacksLeavesTheRowsAsTheyAre) {
    MakeItems();
    AddItem(1, 1, "one");
    AddItem(1, 2, "two");
    const std::string before = Stored("Items", {"AreaID", "ID", "Name", "Note"}, "ID");
    // The texts below hold AreaID but not ID. IDX=2 begins with the same letters and must not
    // serve as the missing key.
    const std::string head = "DB=ATTRIBS.MDB" + S + "Table=Items" + S + "Index=PrimaryKey" + S;
    for (std::int32_t tag : {-4, -5, -6}) {
        SCOPED_TRACE(tag);
        // The message names the field that was not found. It appears for each of the three tags,
        // so an answer is queued in every round.
        answerNextMessage(1, "Error - can't find index field! ID");
        Replay(tag, head + "AreaID=1" + S + "IDX=2" + S + "Name=again");
        // Nothing pending means the message was really shown; without this check a silent return
        // would pass as well.
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(Stored("Items", {"AreaID", "ID", "Name", "Note"}, "ID"), before);
    }
}

TEST_F(UndoJournal, ThirteenKeysSeekAndFourteenAreTooMany) {
    // Seek takes at most 13 key values in DAO. Two unique indexes over the same table, one with 13
    // fields and one with 14, mark the two sides of that limit.
    dao::TableDef t("Wide");
    std::string fields13, fields14;
    for (int i = 1; i <= 14; ++i) {
        t.add_field("F" + std::to_string(i), FieldType::Long);
        if (i <= 13) fields13 += (i > 1 ? ";F" : "F") + std::to_string(i);
    }
    fields14 = fields13 + ";F14";
    t.add_index(dao::IndexDef::make("K13", fields13, true));
    t.add_index(dao::IndexDef::make("K14", fields14, true));
    db->tables().append(t);
    // The row holds 1 to 14 in F1 to F14 and the text names the same values, so both indexes
    // describe the one existing row and only the field count differs.
    std::string values = "1", pairs = "F1=1";
    for (int i = 2; i <= 14; ++i) {
        values += "," + std::to_string(i);
        pairs += S + "F" + std::to_string(i) + "=" + std::to_string(i);
    }
    db->execute("INSERT INTO Wide VALUES (" + values + ")");
    const std::string head = "DB=ATTRIBS.MDB" + S + "Table=Wide" + S;
    answerNextMessage(1, "Too many fields in index!");
    // Past the limit the entry is given up after the message, and the row stays.
    Replay(-6, head + "Index=K14" + S + pairs);
    EXPECT_EQ(sqlite3_cli(file, "SELECT count(*) FROM Wide"), "1");
    // With 13 fields the same pairs find the row, and undoing the add deletes it.
    Replay(-6, head + "Index=K13" + S + pairs);
    EXPECT_EQ(sqlite3_cli(file, "SELECT count(*) FROM Wide"), "0");
}

TEST_F(UndoJournal, AnEntryThatCannotBeCarriedOutIsSkipped) {
    MakeItems();
    AddItem(1, 1, "one");
    const std::string before = Stored("Items", {"AreaID", "ID", "Name", "Note"}, "ID");
    // A complete and valid rest, whose Name and Note differ from the stored ones. If an entry were
    // carried out in spite of its head, the row would change or vanish.
    const std::string rest = S + "AreaID=1" + S + "ID=1" + S + "Name=x" + S + "Note=y";
    // Each text breaks off at another step: no text, unknown database, unknown table, unknown
    // index, blank index name, nothing after the database. No answer to a message is queued for
    // them.
    const std::string texts[] = {
        "",
        "DB=NOWHERE.MDB" + S + "Table=Items" + S + "Index=PrimaryKey" + rest,
        "DB=ATTRIBS.MDB" + S + "Table=Gone" + S + "Index=PrimaryKey" + rest,
        "DB=ATTRIBS.MDB" + S + "Table=Items" + S + "Index=NoSuchIDX" + rest,
        "DB=ATTRIBS.MDB" + S + "Table=Items" + S + "Index=" + rest,
        "DB=ATTRIBS.MDB",
    };
    for (const auto& text : texts) {
        for (std::int32_t tag : {-4, -5, -6}) {
            SCOPED_TRACE(text + " " + std::to_string(tag));
            Replay(tag, text);
            EXPECT_EQ(Stored("Items", {"AreaID", "ID", "Name", "Note"}, "ID"), before);
        }
    }
}

// ---- the tags ----

TEST_F(UndoJournal, TheProgramsTagsHaveTheirMenuTexts) {
    // The doubled ampersand in "Chain && Offset" is the menu spelling of a single one; one alone
    // would underline the next letter instead.
    const struct {
        std::int32_t tag;
        const char* text;
    } cases[] = {
        {-75, "Undo Layer change"}, {-74, "Delete Point of Interest"}, {-73, "Add Polygon Hole/Island"},
        {-70, "Create Polygon"},    {-67, "Delete object."},           {-66, "Update object."},
        {-65, "Create object."},    {-63, "Create Point of Interest"}, {-58, "Convert features to polygon"},
        {-56, "Set laser position"}, {-36, "Set Laser Coordinates"},  {-30, "Position Laser"},
        {-29, "Position Laser"},    {-28, "Create Object"},            {-20, "Edit Attributes"},
        {-19, "Create Attributes"}, {-17, "Edit Attributes"},          {-16, "Create Station"},
        {-10, "Chain && Offset"},   {-7, "Change Symbol"},             {-6, "Add Record"},
        {-5, "Delete Record"},      {-4, "Edit Record"},               {-3, "Recode Feature"},
        {-2, "Restore Feature"},    {-1, "Delete Features"},
    };
    // Attached only to show that it isn't asked: these texts come from the program itself, and the
    // sink's list must still be empty after the loop.
    auto sink = Attach("DocSink");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        std::int32_t tag = c.tag;
        EXPECT_EQ(UNDO_MODULE::UndoTagToText(tag), c.text);
    }
    EXPECT_TRUE(sink->fired.empty());
    // This tag has a text only while GPS is enabled. TearDown sets the flag back, so it doesn't
    // carry over.
    std::int32_t gps = -64;
    EXPECT_EQ(UNDO_MODULE::UndoTagToText(gps), "");
    TREVAST_MODULE::GPSEnabled = true;
    EXPECT_EQ(UNDO_MODULE::UndoTagToText(gps), "Create GPS Feature");
}

TEST_F(UndoJournal, OtherTagsAreNamedByTheDocumentSink) {
    // Gaps between the known tags, numbers below the lowest one, zero and a positive number. They
    // take the same road: a default text is offered to the sink, which may replace it.
    const std::int32_t tags[] = {-76, -69, -68, -57, -54, -40, -37, -34, -31, -77, -1000, 0, 5};
    for (std::int32_t t : tags) {
        SCOPED_TRACE(t);
        std::int32_t tag = t;
        // Without a sink the default text stays.
        EXPECT_EQ(UNDO_MODULE::UndoTagToText(tag), "<<Error>>");
    }
    auto sink = Attach("DocSink");
    sink->tagText = "Sink says";
    for (std::int32_t t : tags) {
        SCOPED_TRACE(t);
        std::int32_t tag = t;
        EXPECT_EQ(UNDO_MODULE::UndoTagToText(tag), "Sink says " + std::to_string(t));
        ASSERT_FALSE(sink->fired.empty());
        EXPECT_EQ(sink->fired.back()[0], "UndoTagToText");
        // The sink gets the default text as V2 and overwrites it in place. The record was made
        // before that, so it still shows "<<Error>>".
        EXPECT_EQ(sink->fired.back()[2], "<<Error>>");
        EXPECT_EQ(sink->fired.back()[3], "<missing>");
    }
}

TEST_F(UndoJournal, UndoingATagDoesItsAction) {
    // What an undo leads to: the event goes to the document sink, neither sink nor laser is told
    // to undo, or the laser extension gets the entry.
    enum Outcome { Sink, Nothing, Laser };
    const struct {
        std::int32_t tag;
        Outcome outcome;
    } cases[] = {
        {-73, Sink}, {-72, Sink}, {-71, Sink}, {-70, Sink}, {-69, Sink}, {-68, Sink}, {-62, Sink}, {-61, Sink},
        {-60, Sink}, {-59, Sink}, {-58, Sink}, {-54, Sink}, {-37, Sink}, {-36, Sink}, {-34, Sink}, {-33, Sink},
        {-31, Sink}, {-29, Sink}, {-27, Sink}, {-24, Sink}, {-23, Sink}, {-22, Sink}, {-21, Sink}, {-18, Sink},
        {-17, Sink}, {-10, Sink}, {-77, Sink}, {-500, Sink}, {0, Sink}, {12, Sink},
        {-28, Nothing}, {-13, Nothing}, {-12, Nothing}, {-11, Nothing}, {-9, Nothing}, {-8, Nothing}, {-7, Nothing},
        {-74, Nothing}, {-63, Nothing}, {-64, Nothing}, {-26, Nothing}, {-25, Nothing}, {-20, Nothing},
        {-57, Laser}, {-55, Laser}, {-35, Laser}, {-32, Laser}, {-30, Laser},
    };
    OpenNewDocumentTables();
    auto sink = Attach("DocSink");
    auto laser = Attach("Laser");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        sink->fired.clear();
        laser->messages.clear();
        // The laser's tags leave their values in these two globals, so they are cleared for each
        // round; otherwise a later round would see those of an earlier one.
        TREVAST_MODULE::aString.clear();
        TREVAST_MODULE::aValue = Variant();
        // The id differs from tag to tag, for instance FeatureID=57 for tag -57, so a text left
        // over from another round can't pass for the right one.
        const std::string text = "AreaID=1" + S + "FeatureID=" + std::to_string(-c.tag);
        Replay(c.tag, text);
        if (c.outcome == Sink) {
            ASSERT_EQ(sink->fired.size(), 1u);
            // The event's name is followed by V1 to V5. V1 is the object given to DoUndoAction,
            // here an empty one and so "<missing>", then come the tag and the unchanged text; V4
            // and V5 are left out.
            const std::vector<std::string> expected{"UndoAction", "<missing>", std::to_string(c.tag), text,
                                                    "<missing>", "<missing>"};
            EXPECT_EQ(sink->fired[0], expected);
        } else {
            EXPECT_TRUE(sink->fired.empty());
        }
        if (c.outcome == Laser) {
            // Signal has no place for a tag, so the message goes out with the text in aString and
            // the tag as a Long in aValue. The receiver reads them from there.
            EXPECT_EQ(laser->messages, std::vector<std::string>{"UNDOACTION"});
            EXPECT_EQ(TREVAST_MODULE::aString, text);
            EXPECT_EQ(TREVAST_MODULE::aValue.vt, com::VT_I4);
            EXPECT_EQ(vb::CLng(TREVAST_MODULE::aValue), c.tag);
        } else {
            // (A feature that changed may tell the laser to refresh its position; no more.)
            for (const auto& m : laser->messages) EXPECT_NE(m, "UNDOACTION");
            EXPECT_TRUE(TREVAST_MODULE::aString.empty());
        }
    }
    // With no sink nothing happens.
    ShellExtensionManager().Attach("DocSink", {});
    // Passes if it returns: a tag meant for the sink must not raise an error when no sink is
    // attached.
    Replay(-73, "x");
}

TEST_F(UndoJournal, UndoingAStationOrALaserPositionUnloadsItsExtension) {
    auto laser = Attach("Laser");
    auto station = Attach("TotalStation");
    // Unloads the station and must leave the laser alone; the next replay then does the same for
    // the laser.
    Replay(-16, "");
    EXPECT_FALSE(ShellExtensionManager().isLoaded("TotalStation"));
    EXPECT_TRUE(ShellExtensionManager().isLoaded("Laser"));
    Replay(-56, "");
    EXPECT_FALSE(ShellExtensionManager().isLoaded("Laser"));
}

TEST_F(UndoJournal, MeasurementsRefreshTheDimensionFormOnlyWhileItIsLoaded) {
    // The form shows its values in the user's units from its load on, and lists the
    // document's layers at its load.
    makeUnitsLibraryOnce();
    OpenNewDocumentTables();
    auto& form = platform::forms::ThisModule().instance<frmDimension>();
    // The form is not loaded at this point, and the replay must not load it just to refresh it.
    Replay(-14, "");
    EXPECT_FALSE(form.loaded());
    form.Load();
    const int before = form.Refreshes;
    Replay(-14, "");
    Replay(-15, "");
    // One refresh for each of the two tags, counted from after the load, which may refresh by
    // itself.
    EXPECT_EQ(form.Refreshes, before + 2);
    // The instance belongs to the module and outlives this test, so it is unloaded here instead of
    // being left loaded for others.
    form.Unload();
}

TEST_F(UndoJournal, ObjectValidationBroadcastsTheObjectAndClearsItAfter) {
    OpenNewDocumentTables();
    auto listener = Attach("Gps");
    // Tags -67 and -66 broadcast the ids read from the text, and -65 broadcasts NoID although its
    // text holds ids as well. 65537 doesn't fit 16 bits and -4 is negative, so both ids must be
    // read as signed 32-bit numbers.
    const struct {
        std::int32_t tag;
        std::string text;
        std::pair<std::int32_t, std::int32_t> ids;
    } cases[] = {
        {-67, "AreaID=65537" + S + "FeatureID=-4", {65537, -4}},
        {-66, "AreaID=3" + S + "FeatureID=12", {3, 12}},
        {-65, "AreaID=3" + S + "FeatureID=12", {DBMGR_MODULE::NoID, DBMGR_MODULE::NoID}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        listener->messages.clear();
        listener->idsAtSignal.clear();
        Replay(c.tag, c.text);
        EXPECT_EQ(listener->messages, std::vector<std::string>{"VALIDATE_OBJECT"});
        ASSERT_EQ(listener->idsAtSignal.size(), 1u);
        // Compares the ids as they stood during the signal. The two checks below then show that
        // they are cleared, so no later reader takes them for a current object.
        EXPECT_EQ(listener->idsAtSignal[0], c.ids);
        EXPECT_EQ(TREVAST_MODULE::anAreaID, DBMGR_MODULE::NoID);
        EXPECT_EQ(TREVAST_MODULE::anID, DBMGR_MODULE::NoID);
    }
}

// The main window's map is redrawn through its control; without the window nothing is.
TEST_F(UndoJournal, UndoingObjectsRedrawsTheMainWindowsMap) {
    OpenNewDocumentTables();
    // Without a main window the replay has nothing to redraw and must simply return.
    Replay(-65, "");
    com::CoInitialize(nullptr);
    ASSERT_EQ(OrbelRegisterEngine(), com::S_OK);
    {
        // The window lives in an inner block, so it and its control are destroyed before COM is
        // shut down below.
        frmTrevast window(platform::forms::ThisModule());
        window.Load();
        ASSERT_EQ(TREVAST_MODULE::CurrentMainForm, &window);
        // Without a live control the replays below would pass without redrawing anything.
        ASSERT_NE(window.tvxView().object(), nullptr);
        Replay(-65, "");
        Replay(-67, "AreaID=1" + S + "FeatureID=3");
        window.Unload();
    }
    com::CoUninitialize();
}

TEST_F(UndoJournal, UndoingCreatedAttributesDeletesOnlyThatFeaturesRows) {
    // One name has a space and so works in SQL only when quoted. Both tables get the same three
    // rows, which makes a deletion in the wrong table visible.
    for (const char* name : {"Pipe Attr", "Other"}) {
        dao::TableDef t(name);
        t.add_field("AreaID", FieldType::Long).add_field("FeatureID", FieldType::Long);
        db->tables().append(t);
        for (const char* row : {"1, 10", "1, 11", "2, 10"})
            db->execute("INSERT INTO [" + std::string(name) + "] VALUES (" + row + ")");
    }
    const std::string rows = "1|10\n1|11\n2|10";
    // AreaID and FeatureID must both match: of the rows 1|10, 1|11 and 2|10 only the first goes.
    // The table is found although its name is in lower case.
    Replay(-19, "AreaID=1" + S + "FeatureID=10" + S + "Table=pipe attr");
    EXPECT_EQ(sqlite3_cli(file, "SELECT AreaID, FeatureID FROM \"Pipe Attr\" ORDER BY 1, 2"), "1|11\n2|10");
    EXPECT_EQ(sqlite3_cli(file, "SELECT AreaID, FeatureID FROM Other ORDER BY 1, 2"), rows);
    // Only a table of the attribute database, and a name is never more than a name.
    for (const std::string table : {"Missing", "Other] WHERE 1=1; --", "Other WHERE AreaID = 2"}) {
        SCOPED_TRACE(table);
        Replay(-19, "AreaID=2" + S + "FeatureID=10" + S + "Table=" + table);
        EXPECT_EQ(sqlite3_cli(file, "SELECT AreaID, FeatureID FROM Other ORDER BY 1, 2"), rows);
    }
    // The ids are values, whatever the text holds.
    EXPECT_THROW(Replay(-19, "AreaID=1 OR 1=1" + S + "FeatureID=10" + S + "Table=Other"), vb::VbError);
    EXPECT_EQ(sqlite3_cli(file, "SELECT AreaID, FeatureID FROM Other ORDER BY 1, 2"), rows);
}

TEST_F(UndoJournal, UndoingAFeatureEntryPutsItsOldTimeBack) {
    OpenNewDocumentTables();
    std::int32_t area = 1, id = COMPOUND_MODULE::CompoundCreate(1, -1);
    ASSERT_EQ(id, -1);
    COMPOUND_MODULE::FeatureSetTimeStamp(area, id, 45000.25);
    // Read back instead of using 45000.25 directly, so the comparison is with what the program
    // really stores.
    const double old = COMPOUND_MODULE::FeatureGetTimestamp(area, id);
    const std::string text = UNDO_MODULE::SerialiseFeature(area, id);
    const std::string head = "AreaID=1" + S + "FeatureID=-1" + S + "OldTime=";
    // The text starts with the two ids, and the rest after "OldTime=" is the number alone, which
    // the next check parses. It must read back to the same double, or an undo would shift the time
    // slightly.
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    EXPECT_EQ(std::stod(text.substr(head.size())), old);
    for (std::int32_t tag : {-1, -2, -3}) {
        SCOPED_TRACE(tag);
        // Moved away again in each round, so each of the three tags has to restore the time by
        // itself.
        COMPOUND_MODULE::FeatureSetTimeStamp(area, id, 46000.5);
        Replay(tag, text);
        EXPECT_EQ(COMPOUND_MODULE::FeatureGetTimestamp(area, id), old);
    }
    // A feature that is gone is left alone.
    Replay(-1, "AreaID=1" + S + "FeatureID=-7" + S + "OldTime=45000");
    EXPECT_FALSE(COMPOUND_MODULE::FeatureExists(1, -7));
}

// ---- the engine's own undo manager ----

TEST_F(UndoJournal, TheEnginesManagerTakesTheEntryAsItsLastTransaction) {
    WithMapDocument();
    docdb_testing::CreateMapDocument(map->Document());
    MakeItems();
    const Variant undo = com::Late(TREVAST_MODULE::MapDocument).get("Undo");
    // The pointer inside the Variant is only borrowed, so a reference of its own is taken for the
    // journal to hold.
    com::Ptr<com::IDispatch> engine = com::Ptr<com::IDispatch>::retain_raw(undo.pdispVal);
    std::int16_t code = 1;
    UNDO_MODULE::HookNewUndo(code, engine);
    AddItem(4, 2, "engine");
    const com::Late um(engine);
    // The engine reports the tag of its latest transaction, and -6 is the tag of an added record,
    // so the entry reached the real manager with its number intact.
    EXPECT_EQ(vb::CLng(um.get("Tag")), -6);
    code = 0;
    UNDO_MODULE::HookNewUndo(code, engine);
}

// The whole road through the real engine and the main window's relays: the engine's
// transaction opens (state 1), rows are added, edited and deleted through the journal, the
// transaction closes; undoing it in the engine puts every row back as it was.
TEST_F(UndoJournal, UndoingTheEnginesTransactionPutsTheRowsBack) {
    OpenNewDocumentTables();
    MakeItems();
    // Added before any transaction is open, so these three rows leave no entries and form the
    // state the undo must return to.
    AddItem(1, 1, "kept");
    AddItem(1, 2, "edited");
    AddItem(1, 3, "deleted");
    const std::vector<std::string> columns{"AreaID", "ID", "Name", "Note"};
    const std::string before = Stored("Items", columns, "AreaID, ID");
    com::CoInitialize(nullptr);
    ASSERT_EQ(OrbelRegisterEngine(), com::S_OK);
    {
        frmTrevast window(platform::forms::ThisModule());
        window.Load();
        docdb_testing::CreateMapDocument(com::Late(TREVAST_MODULE::MapDocument));
        const com::Late undo(com::Late(TREVAST_MODULE::MapDocument).get("Undo"));
        // The test never calls HookNewUndo here. The engine announces the open transaction, the
        // window passes that on, and the check below proves it by the state.
        undo.call("Begin", {Variant(std::int32_t{7})});
        ASSERT_EQ(UNDO_MODULE::GetUndoState(), 1);
        AddItem(1, 4, "added");
        auto rs = Items();
        ASSERT_TRUE(rs->seek("=", Variant(1), Variant(2)));
        UNDO_MODULE::EditRecord(*db, *rs);
        (*rs)["Name"].set_value(Variant::from_utf8("changed"));
        (*rs)["Note"].set_value(Variant::from_utf8("a note"));
        rs->update();
        ASSERT_TRUE(rs->seek("=", Variant(1), Variant(3)));
        UNDO_MODULE::DeleteRecord(*db, *rs);
        // Closed before the undo, which changes the same table from inside the engine's call.
        rs->close();
        undo.call("End");
        EXPECT_EQ(UNDO_MODULE::GetUndoState(), 0);
        // Shows that the three changes are really in the file before they are taken back.
        EXPECT_EQ(sqlite3_cli(file, "SELECT ID, Name FROM Items ORDER BY ID"), "1|kept\n2|changed\n4|added");

        // The engine plays the entries back through the window, and the state must be 0 again
        // afterwards, or the next transaction would not start from rest.
        undo.call("Undo");
        EXPECT_EQ(UNDO_MODULE::GetUndoState(), 0);
        EXPECT_EQ(Stored("Items", columns, "AreaID, ID"), before);
        // No redo: a new edit after the undo is journalled afresh.
        undo.call("Begin", {Variant(std::int32_t{8})});
        // Uses ID 4 again. The primary key would refuse it if the undo had left the first added
        // row in place.
        AddItem(1, 4, "again");
        undo.call("End");
        EXPECT_EQ(sqlite3_cli(file, "SELECT count(*) FROM Items"), "4");
        // Takes back only the second transaction; the three original rows must come out exactly as
        // before.
        undo.call("Undo");
        EXPECT_EQ(Stored("Items", columns, "AreaID, ID"), before);
        window.Unload();
    }
    com::CoUninitialize();
}

}  // namespace
