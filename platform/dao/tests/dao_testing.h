// What the database layer's tests share: files in the test's own folder, the error a call
// raises, values, a small table of items and rows as text.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/dao/dao.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"

namespace dao_testing {

namespace dao = platform::dao;
using dao::FieldType;
using platform::com::Variant;

inline std::string path_of(const std::string& name) { return (platform::testing::testHome() / name).string(); }

// Runs `f` and answers the number of the database error it throws (0 when none).
inline int error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const dao::Error& e) {
        return e.number();
    }
    return 0;
}

inline Variant text(const char* s) { return Variant::from_utf8(s); }
inline std::string utf8(const Variant& v) {
    EXPECT_EQ(v.vt, VT_BSTR);
    return v.vt == VT_BSTR ? platform::com::bstr_to_utf8(v.bstrVal) : std::string();
}
inline std::int32_t as_long(const Variant& v) {
    Variant c(v);
    EXPECT_EQ(c.change_type(VT_I4), S_OK);
    return c.lVal;
}

// A table "Items": ID Long, AreaID Long, Name Text(20), with indexes on ID, on
// (AreaID, ID) and on Name, filled with `rows` (ID, AreaID, Name) in the order given.
struct Row {
    int id;
    int area;
    const char* name;
};

inline std::shared_ptr<dao::Database> make_items(const std::string& file, const std::vector<Row>& rows) {
    auto db = dao::Engine::instance().create(path_of(file));
    dao::TableDef t("Items");
    t.add_field("ID", FieldType::Long)
        .add_field("AreaID", FieldType::Long)
        .add_field("Name", FieldType::Text, 20)
        .add_index(dao::IndexDef::make("PrimaryKey", "ID", true, true))
        .add_index(dao::IndexDef::make("AreaIDX", "AreaID;ID"))
        .add_index(dao::IndexDef::make("NameIDX", "Name"));
    db->tables().append(t);
    auto rs = db->open_recordset("Items");
    for (const auto& r : rows) {
        rs->add_new();
        (*rs)["ID"].set_value(Variant(r.id));
        (*rs)["AreaID"].set_value(Variant(r.area));
        (*rs)["Name"].set_value(text(r.name));
        rs->update();
    }
    return db;
}

inline const std::vector<Row> kRows = {{3, 1, "cedar"}, {1, 2, "Alder"}, {4, 2, "birch"}, {2, 1, "Ash"}, {5, 3, "elm"}};

// The IDs met walking from the current record to the end.
inline std::vector<int> walk(dao::Recordset& rs) {
    std::vector<int> ids;
    while (!rs.eof()) {
        ids.push_back(as_long(rs["ID"].value()));
        rs.move_next();
    }
    return ids;
}

// Every row as its fields' texts (the run time's CStr) joined by "|", Null as "Null".
inline std::vector<std::string> rows_of(dao::Recordset& rs) {
    std::vector<std::string> out;
    while (!rs.eof()) {
        std::string row;
        for (int i = 0; i < rs.fields().count(); ++i) {
            const Variant v = rs.fields().at(i).value();
            row += (i ? "|" : "") + (v.vt == VT_NULL ? std::string("Null") : platform::vb::CStr(v));
        }
        out.push_back(row);
        rs.move_next();
    }
    return out;
}

// The rows of a snapshot of the statement, with `values` for its parameters.
inline std::vector<std::string> select_rows(dao::Database& db, const std::string& sql,
                                            std::vector<Variant> values = {}) {
    auto rs = db.open_recordset(sql, dao::Database::Kind::Snapshot, 0, values);
    return rows_of(*rs);
}

// The number and text of the database error a call raises (0 and "" when none).
struct JetError {
    int number = 0;
    std::string description;
};
inline JetError jet_error(const std::function<void()>& f) {
    try {
        f();
    } catch (const dao::Error& e) {
        return {e.number(), e.description()};
    }
    return {};
}

inline int raw_count(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK);
    int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
}

// What the sqlite3 program prints for the statement on the file (an independent reader).
inline std::string sqlite3_cli(const std::string& file, const std::string& sql) {
    auto quoted = [](const std::string& text) {
        std::string out = "'";
        for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    };
    std::string command = "sqlite3 " + quoted(file) + " " + quoted(sql) + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace dao_testing
