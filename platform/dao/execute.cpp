// Statements that return no rows, queries with parameters, and the statements that reach
// other files (IN 'path'): inserts matched by field name and make-table copies.
#include "platform/dao/dao.h"
#include "platform/dao/internal.h"

namespace platform::dao {

using namespace detail;

namespace detail {

struct QueryState {
    std::shared_ptr<DatabaseState> db;
    std::string sql;
    long affected = 0;
};

}  // namespace detail

void Database::execute(std::string_view sql) {
    state_->check_open();
    (void)sql;
    raise(err::InvalidOperation, kDatabase);
}

long Database::records_affected() const { return state_->affected; }

std::unique_ptr<Query> Database::query(std::string_view sql) {
    state_->check_open();
    auto q = std::make_unique<QueryState>();
    q->db = state_;
    q->sql = std::string(sql);
    return std::unique_ptr<Query>(new Query(std::move(q)));
}

Query::Query(std::unique_ptr<detail::QueryState> state) : state_(std::move(state)) {}
Query::~Query() = default;

const std::string& Query::sql() const { return state_->sql; }
std::vector<std::string> Query::parameters() const { return {}; }
void Query::set_param(std::string_view, const VARIANT&) { raise(err::ItemNotFound, kDatabase); }
std::unique_ptr<Recordset> Query::open(Database::Kind, int) { raise(err::InvalidOperation, kDatabase); }
void Query::execute() { raise(err::InvalidOperation, kDatabase); }
long Query::records_affected() const { return state_->affected; }

std::string quote_name(std::string_view name) {
    if (!valid_name(name)) raise(err::InvalidName, kDatabase, name);
    return bracketed(name);
}

}  // namespace platform::dao
