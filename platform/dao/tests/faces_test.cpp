// The automation faces of databases and recordsets, called late-bound and natively in turns
// on real SQLite files in the test's own folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/errorinfo.h"
#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/dao/faces.h"
#include "platform/dao/tests/dao_testing.h"
#include "platform/testing/com_testing.h"
#include "platform/vb/error.h"

namespace dao = platform::dao;
namespace com = platform::com;
using com::ComError;
using com::Late;
using com::Ptr;
using com::Variant;
using Kind = dao::Database::Kind;

using namespace dao_testing;

namespace {

// A face's member (a property of the face itself, or a field's value) as a late-bound
// caller reads it.
Late face_field(const Late& rs, const char* name) {
    return Late(Late(rs.get("Fields")).get("Item", {text(name)}));
}
int face_id(const Late& rs) { return as_long(face_field(rs, "ID").get("Value")); }
bool face_flag(const Late& rs, const char* name) {
    const Variant v = rs.get(name);
    EXPECT_EQ(v.vt, VT_BOOL);
    return v.boolVal != 0;
}

// The status, source and text a late-bound call failed with (S_OK when it did not).
struct FaceFailure {
    com::HRESULT hr = com::S_OK;
    std::string source;
    std::string description;
};
template <class F>
FaceFailure face_failure(F&& call) {
    try {
        call();
    } catch (const ComError& e) {
        return {e.hr(), e.source(), e.description()};
    }
    return {};
}

// Invokes a member with no arguments, no EXCEPINFO given: the error information is left for
// the caller to take.
com::HRESULT invoke_bare(com::IDispatch* face, const char* name, com::WORD flags) {
    const DISPID id = Late(face).id_of(name);
    DISPPARAMS none{};
    return face->Invoke(id, com::IID_NULL, 0, flags, &none, nullptr, nullptr, nullptr);
}

Ptr<com::IDispatch> items_face(const std::shared_ptr<dao::Database>& db, const char* index = "PrimaryKey") {
    auto rs = db->open_recordset("Items");
    if (index) {
        rs->set_index(index);
        rs->move_first();  // setting the index keeps the first stored row current
    }
    return dao::RecordsetObject::make(std::move(rs));
}

}  // namespace

TEST(DaoFaces, LateAndNativeCallsWalkOnePosition) {
    auto db = make_items("items.mdb", kRows);
    auto face = items_face(db);
    Late late(face);
    dao::Recordset* rs = dao::recordsetBehind(face.get());
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->index(), "PrimaryKey");

    // Turn about: each move is seen by the other side, never a copy of the place.
    std::vector<int> seen;
    for (int turn = 0; !rs->eof(); ++turn) {
        seen.push_back(turn % 2 ? as_long((*rs)["ID"].value()) : face_id(late));
        EXPECT_EQ(face_id(late), as_long((*rs)["ID"].value()));
        if (turn % 2) late.call("MoveNext");
        else rs->move_next();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(face_flag(late, "EOF"));

    late.call("MovePrevious");
    EXPECT_EQ(as_long((*rs)["ID"].value()), 5);
    rs->move_first();
    EXPECT_FALSE(face_flag(late, "BOF"));
    late.call("MovePrevious");
    EXPECT_TRUE(rs->bof());
    late.call("MoveLast");
    EXPECT_EQ(as_long((*rs)["ID"].value()), 5);
    late.call("MoveFirst");
    EXPECT_EQ(as_long((*rs)["ID"].value()), 1);

    // The index set on either side is the one both walk by; names come back as UTF-8 texts.
    late.put("Index", text("NameIDX"));
    EXPECT_EQ(rs->index(), "NameIDX");
    rs->set_index("AreaIDX");
    EXPECT_EQ(utf8(late.get("Index")), "AreaIDX");
    EXPECT_EQ(face_id(late), 1);  // the current record stays
    EXPECT_EQ(utf8(late.get("Name")), "Items");
    EXPECT_EQ(as_long(late.get("RecordCount")), 5);

    // The fields' faces: count, by place or name (any case), name, type code, size, value.
    Late fields(late.get("Fields"));
    EXPECT_EQ(as_long(fields.get("Count")), 3);
    Late name(fields.get("Item", {Variant(2)}));
    EXPECT_EQ(utf8(name.get("Name")), "Name");
    const Variant type = name.get("Type");
    EXPECT_EQ(type.vt, VT_I2);
    EXPECT_EQ(type.iVal, 10);
    EXPECT_EQ(as_long(name.get("Size")), 20);
    EXPECT_EQ(utf8(Late(fields.get("Item", {text("aREAid")})).get("Name")), "AreaID");
    EXPECT_EQ(utf8(name.get("Value")), "Alder");
}

TEST(DaoFaces, SeekThroughTheFaceSetsNoMatchAsNatively) {
    auto db = make_items("items.mdb", kRows);
    auto face = items_face(db, nullptr);
    Late late(face);
    auto native = db->open_recordset("Items");

    struct Case {
        const char* index;
        const char* compare;
        std::vector<Variant> keys;
        std::optional<int> id;  // the record found, none for no match
    };
    const std::vector<Case> cases = {
        {"PrimaryKey", "=", {Variant(3)}, 3},
        {"PrimaryKey", "=", {Variant(9)}, std::nullopt},
        {"PrimaryKey", ">=", {Variant(0)}, 1},
        {"PrimaryKey", ">=", {Variant(6)}, std::nullopt},
        {"PrimaryKey", "<", {Variant(3)}, 2},
        {"PrimaryKey", "<", {Variant(1)}, std::nullopt},
        {"AreaIDX", "=", {Variant(2), Variant(4)}, 4},
        {"AreaIDX", "=", {Variant(2), Variant(3)}, std::nullopt},
        {"AreaIDX", ">=", {Variant(1), Variant(3)}, 3},
        {"AreaIDX", "<", {Variant(2), Variant(1)}, 3},
        {"AreaIDX", "=", {Variant(3)}, 5},  // a leading key alone
        {"AreaIDX", ">=", {Variant(4)}, std::nullopt},
        {"NameIDX", "=", {text("ALDER")}, 1},
        {"NameIDX", "<", {text("b")}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " " + c.compare);
        late.put("Index", text(c.index));
        native->set_index(c.index);
        std::vector<Variant> args{text(c.compare)};
        args.insert(args.end(), c.keys.begin(), c.keys.end());
        late.call("Seek", args);
        const bool found = native->seek(dao::parse_compare(c.compare), c.keys);

        EXPECT_EQ(face_flag(late, "NoMatch"), !found);
        EXPECT_EQ(found, c.id.has_value());
        EXPECT_EQ(face_flag(late, "EOF"), native->eof());
        if (c.id) {
            EXPECT_EQ(face_id(late), *c.id);
            EXPECT_EQ(as_long((*native)["ID"].value()), *c.id);
        } else {
            // No current record after a failed seek, on either side.
            EXPECT_EQ(face_failure([&] { face_id(late); }).hr, dao::to_hresult(3021));
        }
    }

    // More keys than the index has is refused as natively; more than 13 never reaches it.
    late.put("Index", text("PrimaryKey"));
    EXPECT_EQ(face_failure([&] { late.call("Seek", {text("="), Variant(1), Variant(2)}); }).hr, dao::to_hresult(3001));
    std::vector<Variant> fourteen{text("=")};
    for (int i = 0; i < 14; ++i) fourteen.emplace_back(i);
    EXPECT_EQ(face_failure([&] { late.call("Seek", fourteen); }).hr, com::DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(face_failure([&] { late.call("Seek", {text("=~"), Variant(1)}); }).hr, dao::to_hresult(3001));
}

TEST(DaoFaces, EditRefusedReadOnlyAndRowsAddedThroughTheFace) {
    make_items("items.mdb", kRows)->close();
    auto dbFace = dao::DatabaseObject::make(dao::Engine::instance().open(path_of("items.mdb")));
    Late db(dbFace);
    EXPECT_EQ(utf8(db.get("Name")), path_of("items.mdb"));

    // Table type with the read-only option, as a table is handed to the map engine.
    Late locked(db.call("OpenRecordset", {text("Items"), Variant(1), Variant(4)}));
    const FaceFailure refused = face_failure([&] { locked.call("Edit"); });
    EXPECT_EQ(refused.hr, dao::to_hresult(3027));
    EXPECT_EQ(refused.source, "DAO.Recordset");
    EXPECT_EQ(refused.description, dao::error_text(3027));
    EXPECT_EQ(face_failure([&] { locked.call("AddNew"); }).hr, dao::to_hresult(3027));

    Late rs(db.call("OpenRecordset", {text("Items")}));
    rs.call("AddNew");
    face_field(rs, "ID").put("Value", Variant(7));
    face_field(rs, "AreaID").put("Value", Variant(9));
    face_field(rs, "Name").put("Value", text("fir \xC3\xA9"));
    rs.call("Update");
    EXPECT_EQ(sqlite3_cli(path_of("items.mdb"), "SELECT ID, AreaID, Name FROM Items WHERE ID = 7"),
              "7|9|fir \xC3\xA9");
    EXPECT_EQ(as_long(locked.get("RecordCount")), 6);

    // A value the field cannot take, and Update with nothing pending.
    rs.call("AddNew");
    EXPECT_EQ(face_failure([&] { face_field(rs, "ID").put("Value", text("seven")); }).hr, dao::to_hresult(3421));
    rs.call("MoveFirst");  // drops the pending record
    EXPECT_EQ(face_failure([&] { rs.call("Update"); }).hr, dao::to_hresult(3020));

    // Edit through the face, then statements and the other kinds through the database face.
    rs.call("Edit");
    face_field(rs, "Name").put("Value", text("ALDER"));
    rs.call("Update");
    db.call("Execute", {text("UPDATE Items SET AreaID = 5 WHERE ID = 2")});
    EXPECT_EQ(sqlite3_cli(path_of("items.mdb"), "SELECT Name FROM Items WHERE ID = 3; SELECT AreaID FROM Items WHERE ID = 2"),
              "ALDER\n5");
    Late copy(db.call("OpenRecordset", {text("SELECT ID FROM Items WHERE AreaID = 5"), Variant(4)}));
    EXPECT_EQ(face_id(copy), 2);
    EXPECT_EQ(face_failure([&] { copy.call("Edit"); }).hr, dao::to_hresult(3027));
    EXPECT_EQ(face_failure([&] { db.call("OpenRecordset", {text("Items"), Variant(3)}); }).hr, dao::to_hresult(3001));
}

TEST(DaoFaces, NativeObjectsBehindOnlyOurFaces) {
    auto db = make_items("items.mdb", kRows);
    auto native = db->open_recordset("Items");
    dao::Recordset* raw = native.get();
    auto face = dao::RecordsetObject::make(std::move(native));
    auto dbFace = dao::DatabaseObject::make(db);

    EXPECT_EQ(dao::recordsetBehind(face.get()), raw);
    void* asked = nullptr;
    ASSERT_EQ(face->QueryInterface(dao::IID_DaoRecordset, &asked), com::S_OK);
    EXPECT_EQ(asked, raw);
    EXPECT_EQ(dao::databaseBehind(dbFace.get()), db.get());

    // A foreign object, even one that answers the identifier with anything, gives nothing;
    // so do null, the other kind of face, and a field's face.
    struct Pretender : com::fakes::StackDispatch {
        int dummy = 0;
        com::HRESULT QueryInterface(com::REFIID iid, void** out) override {
            if (iid == dao::IID_DaoRecordset || iid == dao::IID_DaoDatabase) {
                *out = &dummy;
                return com::S_OK;
            }
            return StackDispatch::QueryInterface(iid, out);
        }
    } pretender;
    com::fakes::StackDispatch plain;
    EXPECT_EQ(dao::recordsetBehind(&pretender), nullptr);
    EXPECT_EQ(dao::databaseBehind(&pretender), nullptr);
    EXPECT_EQ(dao::recordsetBehind(&plain), nullptr);
    EXPECT_EQ(dao::recordsetBehind(nullptr), nullptr);
    EXPECT_EQ(dao::recordsetBehind(dbFace.get()), nullptr);
    EXPECT_EQ(dao::databaseBehind(face.get()), nullptr);
    Variant fields = Late(face).get("Fields");
    EXPECT_EQ(dao::recordsetBehind(fields.pdispVal), nullptr);
    EXPECT_EQ(pretender.refs, 1u);
    EXPECT_EQ(plain.refs, 1u);

    // The face travels as a VARIANT and comes back as the same recordset.
    Variant carried = Variant::adopt(Ptr<com::IDispatch>(face).detach());
    EXPECT_EQ(dao::recordsetBehind(Late(carried).object()), raw);
}

TEST(DaoFaces, ErrorsReachTheCallerAsErrorInformation) {
    auto db = make_items("items.mdb", kRows);
    auto dbFace = dao::DatabaseObject::make(db);
    auto face = items_face(db);
    Late late(face);
    late.call("MoveLast");
    late.call("MoveNext");  // EOF

    // A bare Invoke leaves the error information for its caller to take; a late-bound call
    // carries it in its ComError.
    auto bare = [&](const char* member) {
        com::set_error_info(nullptr);
        FaceFailure f;
        f.hr = invoke_bare(face.get(), member, DISPATCH_METHOD);
        if (auto info = com::take_error_info_for(face.get(), com::IID_IDispatch)) {
            const com::ErrorRecord record = com::read_error_info(info.get());
            f.source = record.source;
            f.description = record.description;
        }
        return f;
    };
    struct Case {
        const char* what;
        std::function<FaceFailure()> call;
        int number;
        const char* source;
        const char* name;  // what the text names
    };
    const std::vector<Case> cases = {
        {"move past the end", [&] { return bare("MoveNext"); }, 3021, "DAO.Recordset", ""},
        {"edit without a record", [&] { return bare("Edit"); }, 3021, "DAO.Recordset", ""},
        {"no such index", [&] { return face_failure([&] { late.put("Index", text("Nope")); }); }, 3015,
         "DAO.Recordset", "Nope"},
        {"no such field", [&] { return face_failure([&] { Late(late.get("Fields")).get("Item", {text("Nope")}); }); },
         3265, "DAO.Fields", ""},
        {"field out of range", [&] { return face_failure([&] { Late(late.get("Fields")).get("Item", {Variant(3)}); }); },
         3265, "DAO.Fields", ""},
        {"a field asked by Null", [&] { return face_failure([&] { Late(late.get("Fields")).get("Item", {Variant::null()}); }); },
         3265, "DAO.Fields", ""},
        {"no such table", [&] { return face_failure([&] { Late(dbFace).call("OpenRecordset", {text("Gone")}); }); },
         3011, "DAO.Database", "Gone"},
        {"a select executed",
         [&] { return face_failure([&] { Late(dbFace).call("Execute", {text("SELECT * FROM Items")}); }); }, 3065,
         "DAO.Database", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FaceFailure f = c.call();
        EXPECT_EQ(f.hr, dao::to_hresult(c.number));
        EXPECT_EQ(platform::vb::numberOf(f.hr), c.number);
        EXPECT_EQ(f.source, c.source);
        EXPECT_EQ(f.description, dao::error_text(c.number, c.name));
    }
}

TEST(DaoFaces, ClosedObjectsAnswerNotSet) {
    auto db = make_items("items.mdb", kRows);
    auto face = items_face(db);
    auto dbFace = dao::DatabaseObject::make(db);
    Late late(face);
    Late fields(late.get("Fields"));
    Late id(fields.get("Item", {text("ID")}));
    Late otherRs(Late(dbFace).call("OpenRecordset", {text("Items")}));

    // Closed natively: every member of the face and of its fields answers 91; Close again is
    // harmless; the face still leads to the (closed) recordset.
    dao::Recordset* rs = dao::recordsetBehind(face.get());
    rs->close();
    for (const char* member : {"EOF", "Name", "RecordCount", "NoMatch", "Index"}) {
        SCOPED_TRACE(member);
        const FaceFailure f = face_failure([&] { late.get(member); });
        EXPECT_EQ(f.hr, com::E_NO_OBJECT);
        EXPECT_EQ(f.source, "DAO.Recordset");
        EXPECT_EQ(f.description, "Object variable or With block variable not set");
    }
    EXPECT_EQ(face_failure([&] { late.call("MoveNext"); }).hr, com::E_NO_OBJECT);
    EXPECT_EQ(face_failure([&] { fields.get("Count"); }).hr, com::E_NO_OBJECT);
    EXPECT_EQ(face_failure([&] { id.get("Value"); }).hr, com::E_NO_OBJECT);
    EXPECT_EQ(face_failure([&] { late.call("Close"); }).hr, com::S_OK);
    EXPECT_EQ(dao::recordsetBehind(face.get()), rs);
    EXPECT_FALSE(rs->is_open());

    // Closed through the face, the same.
    Late(otherRs).call("MoveLast");
    otherRs.call("Close");
    EXPECT_EQ(face_failure([&] { otherRs.call("MoveFirst"); }).hr, com::E_NO_OBJECT);

    // The database closed natively: its face answers 91, and a recordset opened through it
    // answers the engine's own 3420, as natively.
    Late third(Late(dbFace).call("OpenRecordset", {text("Items")}));
    db->close();
    const FaceFailure dbGone = face_failure([&] { Late(dbFace).get("Name"); });
    EXPECT_EQ(dbGone.hr, com::E_NO_OBJECT);
    EXPECT_EQ(dbGone.source, "DAO.Database");
    EXPECT_EQ(face_failure([&] { third.call("MoveNext"); }).hr, dao::to_hresult(3420));
    EXPECT_EQ(face_failure([&] { Late(dbFace).call("Close"); }).hr, com::S_OK);
}

TEST(DaoFaces, FacesReleasedBeforeAndAfterTheirDatabase) {
    // The database face let go first: the recordset's face keeps reading the file.
    {
        make_items("a.mdb", kRows)->close();
        auto dbFace = dao::DatabaseObject::make(dao::Engine::instance().open(path_of("a.mdb")));
        Late rs(Late(dbFace).call("OpenRecordset", {text("Items")}));
        rs.put("Index", text("PrimaryKey"));
        dbFace.reset();
        rs.call("MoveLast");
        EXPECT_EQ(face_id(rs), 5);
    }
    // A field's face outlives the recordset's face and the database handle it came from.
    {
        auto db = make_items("b.mdb", kRows);
        auto face = items_face(db);
        Late id(Late(Late(face).get("Fields")).get("Item", {text("ID")}));
        face.reset();
        db.reset();
        EXPECT_EQ(as_long(id.get("Value")), 1);
    }
    // The recordset's face let go before its database is closed, and after.
    {
        auto db = make_items("c.mdb", kRows);
        auto first = items_face(db);
        auto second = items_face(db);
        Late(first).call("MoveNext");
        first.reset();
        db->close();
        EXPECT_EQ(face_failure([&] { Late(second).call("MoveNext"); }).hr, dao::to_hresult(3420));
        db.reset();
        second.reset();
    }
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), 0);
    // Each file is free again: another process could take it whole.
    for (const char* file : {"a.mdb", "b.mdb", "c.mdb"})
        EXPECT_NO_THROW(dao::Engine::instance().open(path_of(file), dao::OpenFlags{true})->close());
}

// A face that the program still holds when it ends, let go after every other static object.
namespace {
Ptr<com::IDispatch> g_faceKeptToTheEnd;
}

TEST(DaoFaces, FaceHeldToTheProcessEndClosesCleanly) {
    if (std::getenv("DAO_FACE_AT_EXIT")) {
        auto db = make_items("kept.mdb", kRows);
        g_faceKeptToTheEnd = items_face(db);
        Late(g_faceKeptToTheEnd).call("MoveNext");
        return;
    }
    const auto child = platform::testing::runThisProgram("DAO_FACE_AT_EXIT", "DaoFaces.FaceHeldToTheProcessEndClosesCleanly");
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}
