// The data control: a database and a record source opened as a recordset, closed and
// opened again at the same place.
#include "platform/dao/dao.h"
#include "platform/dao/internal.h"

namespace platform::dao {

using namespace detail;

namespace detail {

struct DataSourceState {
    std::shared_ptr<Database> db;
    std::unique_ptr<Recordset> rs;
};

}  // namespace detail

DataSource::DataSource() : state_(std::make_unique<DataSourceState>()) {}
DataSource::~DataSource() = default;

void DataSource::refresh() { raise(err::InvalidOperation, kDatabase); }
Recordset* DataSource::recordset() { return state_->rs.get(); }
std::shared_ptr<Database> DataSource::database() { return state_->db; }
void DataSource::close_database() {
    state_->rs.reset();
    if (state_->db) state_->db->close();
    state_->db.reset();
}

}  // namespace platform::dao
