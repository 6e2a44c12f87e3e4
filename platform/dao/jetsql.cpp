// The engine's SQL as SQLite reads it.
#include "platform/dao/jetsql.h"

#include "platform/dao/internal.h"

namespace platform::dao::detail {

JetStatement translate(std::string_view jet, const TranslateContext&) {
    JetStatement out;
    int marks = 0;
    out.sql = sqlite_text(jet, marks);
    out.parameters.assign(static_cast<std::size_t>(marks), std::string());
    return out;
}

std::string translate_expression(std::string_view criteria, const TranslateContext& context) {
    return translate(criteria, context).sql;
}

const JetStatement* JetCache::find(std::string_view, std::string_view) { return nullptr; }
void JetCache::keep(std::string_view, std::string_view, JetStatement) {}
void JetCache::clear() noexcept {}

PreparedJet prepare_jet(sqlite3* db, std::string_view jet, const TranslateContext& context, std::string_view source,
                        JetCache*) {
    PreparedJet out;
    out.statement = translate(jet, context);
    Stmt s(db, out.statement.sql, source);
    out.stmt = s.release();
    return out;
}

void check_bound(const JetStatement& statement, std::size_t bound, std::string_view source) {
    if (bound < statement.parameters.size())
        raise(err::TooFewParameters, source, std::to_string(statement.parameters.size() - bound));
}

void register_jet_functions(sqlite3*) {}

}  // namespace platform::dao::detail
