// Feeds arbitrary text to the translator of the engine's SQL, as a statement and as a Find
// criteria. Beyond memory errors it checks that what is accepted is safe to hand to SQLite:
// one statement at most, whose only parameters are the numbered marks the translation
// counts (never a name of SQLite's own form), and whose table references stay in the schemas
// given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dao/dao.h"
#include "platform/dao/jetsql.h"

namespace {

namespace jet = platform::dao::detail;

void Check(bool condition) {
    if (!condition) std::abort();
}

sqlite3* Connection() {
    static sqlite3* db = [] {
        sqlite3* c = nullptr;
        Check(sqlite3_open(":memory:", &c) == SQLITE_OK);
        jet::register_jet_functions(c);
        Check(sqlite3_exec(c,
                           "ATTACH ':memory:' AS s1; ATTACH ':memory:' AS s2;"
                           "CREATE TABLE s1.T (A, B, \"Last Changed\"); CREATE TABLE s2.T (A, B);",
                           nullptr, nullptr, nullptr) == SQLITE_OK);
        // Prepared statements only: nothing the input says is ever run.
        return c;
    }();
    return db;
}

void CheckPrepared(const std::string& sql, std::size_t parameters) {
    sqlite3* db = Connection();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK) return;
    // One statement: nothing after it.
    for (; tail && *tail; ++tail) Check(*tail == ' ');
    const int count = sqlite3_bind_parameter_count(stmt);
    Check(static_cast<std::size_t>(count) <= parameters);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        Check(name == nullptr || std::string_view(name) == "?" + std::to_string(i));
    }
    sqlite3_finalize(stmt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string_view::npos) return 0;
    jet::TranslateContext context;
    context.schema = "s1";
    context.other_schema = [](const std::string& path) { return path.empty() ? std::string() : std::string("s2"); };
    // s1.T's columns have types, so that + and what Yes/No fields store are typed too.
    context.columns_of = [](const std::string& schema, const std::string& table, const std::string& column) {
        using platform::dao::FieldType;
        jet::JetColumns out;
        out.table = schema == "s1" && (table == "T" || table == "t");
        const jet::JetColumn typed[] = {{"A", FieldType::Long, 0, true},
                                        {"B", FieldType::Boolean, 0, true},
                                        {"Last Changed", FieldType::Date, 0, true}};
        if (out.table)
            for (const auto& c : typed)
                if (column.empty() || column == c.name) out.columns.push_back(c);
        return out;
    };
    try {
        const auto st = jet::translate(text, context);
        Check(st.target_schema.empty() || st.target_schema == "s1" || st.target_schema == "s2");
        CheckPrepared(st.sql, st.parameters.size());
        if (!st.source.empty()) CheckPrepared(st.source, st.parameters.size());
    } catch (const platform::dao::Error&) {
    }
    try {
        CheckPrepared("SELECT * FROM s1.T WHERE " + jet::translate_expression(text, context), 0);
    } catch (const platform::dao::Error&) {
    }
    return 0;
}
