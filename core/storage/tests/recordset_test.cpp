// The recordset access object over real database files in the test's own folder.
#include "core/storage/RECORDSET.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/dao/dao.h"
#include "platform/testing/testing.h"

namespace {

namespace dao = platform::dao;
using platform::com::Ptr;
using platform::com::Variant;

// Turns an engine error number into the HRESULT that Seek hands back, so the tables below can name
// the error they expect.
constexpr HRESULT DaoStatus(int number) { return dao::to_hresult(number); }

Variant Text(const char* s) { return Variant::from_utf8(s); }

// A variant that is not VT_BSTR yields a marker, so a wrong type fails as a readable mismatch
// instead of bstrVal being read from another union member.
std::string Utf8(const VARIANT& v) { return v.vt == VT_BSTR ? platform::com::bstr_to_utf8(v.bstrVal) : "<not text>"; }

// "Parcels": ID Long, Owner Text(20), Zone Long; indexes on ID (primary), on Owner and on
// (Owner, Zone); rows in this order.
struct Row {
    int id;
    const char* owner;
    int zone;
};
// The order matters: it follows neither ID nor Owner, so a walk shows whether an index is in use.
// Adams appears twice, with zones 1 and 3, which gives the seeks a duplicate key and a gap at zone
// 2.
const std::vector<Row> kRows = {{3, "Carter", 2}, {1, "Adams", 1}, {4, "Adams", 3}, {2, "Baker", 1}};

// gtest builds a new fixture for each test, so a test may add records, close the recordset or drop
// the reference without affecting the next one.
class RecordsetAccess : public ::testing::Test {
protected:
    void SetUp() override {
        auto db = dao::Engine::instance().create((platform::testing::testHome() / "attrib.mdb").string());
        dao::TableDef t("Parcels");
        t.add_field("ID", dao::FieldType::Long)
            .add_field("Owner", dao::FieldType::Text, 20)
            .add_field("Zone", dao::FieldType::Long)
            .add_index(dao::IndexDef::make("PrimaryKey", "ID", true, true))
            .add_index(dao::IndexDef::make("OwnerIDX", "Owner"))
            .add_index(dao::IndexDef::make("OwnerZoneIDX", "Owner;Zone"));
        db->tables().append(t);
        auto rs = db->open_recordset("Parcels");
        for (const Row& r : kRows) {
            rs->add_new();
            (*rs)["ID"].set_value(Variant(r.id));
            (*rs)["Owner"].set_value(Text(r.owner));
            (*rs)["Zone"].set_value(Variant(r.zone));
            rs->update();
        }
        // The handle goes without closing: the recordset keeps the file open, owned alone.
        access = Ptr<IMapRecordset>::adopt(CreateRecordsetAccess(db->open_recordset("Parcels")));
        // A fatal failure here keeps the test body from running, so the tests can use the pointer
        // unchecked.
        ASSERT_TRUE(access);
    }

    // Needs a current record. The value is converted to VT_I4 before lVal is read, so the result
    // does not depend on the integer type GetField delivers.
    std::int32_t ID() {
        Variant v;
        EXPECT_EQ(access->GetField("ID", &v), S_OK);
        EXPECT_EQ(v.change_type(VT_I4), S_OK);
        return v.lVal;
    }
    std::int16_t Eof() {
        // Starts at a value that is neither 0 nor 1, so a call that leaves its output unwritten
        // cannot pass for an answer.
        std::int16_t eof = -7;
        EXPECT_EQ(access->GetEOF(&eof), S_OK);
        return eof;
    }

    Ptr<IMapRecordset> access;
};

TEST_F(RecordsetAccess, SeekWithOneKey) {
    struct Case {
        const char* index;
        const char* comparison;
        const char* owner;
        HRESULT status;
        std::int32_t id;  // of the record found
    };
    // Text keys match without regard to case. With two Adams rows, "=" lands on ID 1, while ">"
    // passes both and lands on Baker, ID 2. "<" and "<=" take the nearest key from below: "<=" Zed
    // gives Carter, ID 3.
    const Case cases[] = {
        {"OwnerIDX", "=", "adams", S_OK, 1},
        {"OwnerIDX", ">", "Adams", S_OK, 2},
        {"OwnerIDX", "<", "Carter", S_OK, 2},
        {"OwnerIDX", ">=", "Baker", S_OK, 2},
        {"OwnerIDX", "<=", "Zed", S_OK, 3},
        {"OwnerIDX", "=", "Nobody", S_FALSE, 0},
        {"OwnerIDX", ">", "Carter", S_FALSE, 0},
        {"OwnerIDX", "<", "Adams", S_FALSE, 0},
        {"OwnerIDX", "<>", "Adams", DaoStatus(dao::err::InvalidArgument), 0},
        {"", "=", "Adams", DaoStatus(dao::err::NoCurrentIndex), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.comparison) + " " + c.owner);
        ASSERT_EQ(access->SetIndex(c.index), S_OK);
        // S_FALSE is a success code, so a miss shows only in an exact comparison. Unlike Seek2,
        // this call passes on the engine's own error status.
        EXPECT_EQ(access->Seek(c.comparison, Text(c.owner)), c.status);
        if (c.status == S_OK) {
            EXPECT_EQ(ID(), c.id);
            EXPECT_EQ(Eof(), 0);
        }
        if (c.status == S_FALSE) {
            // No match is no record: the end of the set, and a field read fails.
            EXPECT_EQ(Eof(), 1);
            Variant v;
            EXPECT_EQ(access->GetField("ID", &v), E_FAIL);
            EXPECT_EQ(v.vt, VT_EMPTY);
        }
    }
    // The last case left no current index, yet the status is the one for a bad comparison: that
    // argument is checked first.
    EXPECT_EQ(access->Seek(nullptr, Text("Adams")), DaoStatus(dao::err::InvalidArgument));
}

TEST_F(RecordsetAccess, SeekWithTwoKeys) {
    struct Case {
        const char* index;
        const char* comparison;
        const char* owner;
        int zone;
        HRESULT status;
        std::int32_t id;
    };
    // Keys compare by owner, then zone. Adams has zones 1 and 3, so ">=" 2 moves up to zone 3, ID
    // 4, "<" 3 moves down to zone 1, ID 1, and "=" 2 finds nothing. Carter 2 is the highest key,
    // so nothing lies above it.
    const Case cases[] = {
        {"OwnerZoneIDX", "=", "Adams", 3, S_OK, 4},
        {"OwnerZoneIDX", ">=", "Adams", 2, S_OK, 4},
        {"OwnerZoneIDX", "<", "Adams", 3, S_OK, 1},
        {"OwnerZoneIDX", "=", "Adams", 2, S_FALSE, 0},
        {"OwnerZoneIDX", ">", "Carter", 2, S_FALSE, 0},
        // Every error is E_FAIL here: a bad comparison, no index, more keys than the index.
        {"OwnerZoneIDX", "!", "Adams", 3, E_FAIL, 0},
        {"", "=", "Adams", 3, E_FAIL, 0},
        {"OwnerIDX", "=", "Adams", 3, E_FAIL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " " + c.comparison + " " + c.owner + std::to_string(c.zone));
        ASSERT_EQ(access->SetIndex(c.index), S_OK);
        EXPECT_EQ(access->Seek2(c.comparison, Text(c.owner), Variant(c.zone)), c.status);
        if (c.status == S_OK) {
            EXPECT_EQ(ID(), c.id);
        }
        if (c.status == S_FALSE) {
            EXPECT_EQ(Eof(), 1);
        }
    }
}

TEST_F(RecordsetAccess, WalksAddsAndReads) {
    ASSERT_EQ(access->SetIndex("PrimaryKey"), S_OK);
    std::vector<std::int32_t> ids;
    // Eof is checked before ID because a move past the last record leaves nothing to read.
    for (HRESULT hr = access->MoveFirst(); hr == S_OK && Eof() == 0; hr = access->MoveNext()) ids.push_back(ID());
    // Index order; the stored order would give 3, 1, 4, 2.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(access->MoveNext(), E_FAIL);  // already past the end

    ASSERT_EQ(access->AddNew(), S_OK);
    const Variant id(7), owner = Text("Dixon"), zone(5);
    EXPECT_EQ(access->SetField("ID", &id), S_OK);
    // Field names match without regard to case: the table calls this one "Owner".
    EXPECT_EQ(access->SetField("owner", &owner), S_OK);
    EXPECT_EQ(access->SetField("Zone", &zone), S_OK);
    EXPECT_EQ(access->Update(), S_OK);

    ASSERT_EQ(access->SetIndex("OwnerIDX"), S_OK);
    ASSERT_EQ(access->Seek("=", Text("DIXON")), S_OK);
    EXPECT_EQ(ID(), 7);

    // The text handed out is the caller's: it outlives moves, the close and the object.
    VARIANT name;
    // The VARIANT is passed uninitialized, so GetField must treat it as output only; clearing it
    // first would free a garbage pointer.
    ASSERT_EQ(access->GetField("Owner", &name), S_OK);
    EXPECT_EQ(access->MoveFirst(), S_OK);
    EXPECT_EQ(access->Close(), S_OK);
    access.reset();
    EXPECT_EQ(Utf8(name), "Dixon");
    // A plain VARIANT has no destructor, so the caller frees the string here.
    EXPECT_EQ(VariantClear(&name), S_OK);
}

// Every refusal of the database is E_FAIL, the object stays usable, and nothing is stored.
TEST_F(RecordsetAccess, ErrorsAreFailures) {
    // The text has 38 characters; Owner holds 20.
    const Variant one(1), text = Text("way too long for the twenty characters");
    VARIANT out;
    std::int16_t eof = 0;
    EXPECT_EQ(access->SetIndex("NoSuchIDX"), E_FAIL);
    EXPECT_EQ(access->SetIndex(nullptr), E_FAIL);
    EXPECT_EQ(access->Update(), E_FAIL);             // without AddNew
    EXPECT_EQ(access->SetField("ID", &one), E_FAIL);  // without AddNew
    ASSERT_EQ(access->AddNew(), S_OK);
    EXPECT_EQ(access->SetField("NoSuchField", &one), E_FAIL);
    EXPECT_EQ(access->SetField("Owner", &text), E_FAIL);
    EXPECT_EQ(access->SetField("ID", nullptr), E_FAIL);
    // The three refused calls above did not cancel the pending record, so it still accepts a
    // value. ID 1 already belongs to an Adams row, which makes the Update below fail.
    EXPECT_EQ(access->SetField("ID", &one), S_OK);
    EXPECT_EQ(access->Update(), E_FAIL);  // duplicate key
    EXPECT_EQ(access->GetField(nullptr, &out), E_FAIL);
    EXPECT_EQ(access->GetField("ID", nullptr), E_FAIL);
    EXPECT_EQ(access->GetEOF(nullptr), E_FAIL);
    EXPECT_EQ(access->MoveFirst(), S_OK);  // drops the pending record
    // No SetIndex succeeded in this test, so the first record is the first one stored.
    EXPECT_EQ(ID(), 3);

    EXPECT_EQ(access->Close(), S_OK);
    const HRESULT afterClose[] = {access->MoveFirst(), access->MoveNext(), access->GetEOF(&eof), access->AddNew(),
                                  access->Update(),    access->SetIndex("OwnerIDX"), access->GetField("ID", &out),
                                  access->Seek2("=", Text("Adams"), Variant(1))};
    for (HRESULT hr : afterClose) EXPECT_EQ(hr, E_FAIL);
    // Seek alone reports a specific status after the close; the calls above give E_FAIL.
    EXPECT_EQ(access->Seek("=", Text("Adams")), DaoStatus(dao::err::ObjectInvalid));
    // Closing twice is allowed.
    EXPECT_EQ(access->Close(), S_OK);

    // Counts the rows through a new handle, so a record stored by one of the refused calls would
    // show up.
    auto db = dao::Engine::instance().open((platform::testing::testHome() / "attrib.mdb").string());
    auto rs = db->open_recordset("Parcels");
    int count = 0;
    for (; !rs->eof(); rs->move_next()) ++count;
    EXPECT_EQ(count, static_cast<int>(kRows.size()));
}

// The object holds the engine's module and its recordset until its last reference goes.
TEST_F(RecordsetAccess, LastReleaseDeletesTheRecordset) {
    // Both counts are compared with these starting values, so other live objects or open databases
    // do not disturb the test.
    const long locks = EngineModule().objects();
    const int databases = dao::Engine::instance().workspace().database_count();
    ASSERT_GE(locks, 1);
    EXPECT_EQ(EngineModule().can_unload_now(), S_FALSE);
    ASSERT_GE(databases, 1);

    // Each query adds a reference of its own, so after the two resets below "again" alone keeps
    // the object alive.
    Ptr<IUnknown> unknown = Ptr<IUnknown>::query(access.get(), IID_IUnknown);
    Ptr<IMapRecordset> again = Ptr<IMapRecordset>::query(unknown.get(), IID_IMapRecordset);
    EXPECT_EQ(again, access);
    EXPECT_FALSE(Ptr<IUnknown>::query(access.get(), IID_IDispatch));
    access.reset();
    unknown.reset();
    EXPECT_EQ(EngineModule().objects(), locks);
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), databases);
    EXPECT_EQ(again->MoveFirst(), S_OK);

    // The last reference takes the recordset with it, and as nothing else holds the file, the
    // database count drops too.
    again.reset();
    EXPECT_EQ(EngineModule().objects(), locks - 1);
    // The module may unload only at zero objects: with locks at 1 the count is now 0 and the
    // answer S_OK, with 2 it is still S_FALSE.
    EXPECT_EQ(EngineModule().can_unload_now(), locks == 1 ? S_OK : S_FALSE);
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), databases - 1);

    // A null recordset yields no object and leaves the module's count unchanged.
    EXPECT_EQ(CreateRecordsetAccess(nullptr), nullptr);
    EXPECT_EQ(EngineModule().objects(), locks - 1);
}

}  // namespace
