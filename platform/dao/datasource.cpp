// The data control: a database and a record source opened as a recordset, closed and
// opened again at the same place.
#include <optional>

#include "platform/dao/dao.h"
#include "platform/dao/internal.h"

namespace platform::dao {

using namespace detail;

namespace detail {

struct DataSourceState {
    std::shared_ptr<Database> db;
    // What the open database was opened with: another name or mode opens it again.
    std::string name;
    bool exclusive = false;
    bool read_only = false;
    std::unique_ptr<Recordset> rs;
    std::optional<long> place;  // kept by close_database for the next refresh

    void close() {
        rs.reset();
        if (db) db->close();
        db.reset();
    }
};

}  // namespace detail

DataSource::DataSource() : state_(std::make_unique<DataSourceState>()) {}
DataSource::~DataSource() {
    // The control's own handle goes with it; handles others took from database() stay open.
    state_->rs.reset();
}

void DataSource::refresh() {
    auto& s = *state_;
    s.rs.reset();
    const bool same = s.db && s.db->is_open() && s.name == database_name && s.exclusive == exclusive &&
                      s.read_only == read_only;
    if (!same) s.close();
    const auto place = std::exchange(s.place, std::nullopt);
    // No database or no source: the control shows nothing (a choice being cleared).
    if (database_name.empty()) return;
    if (!s.db) {
        s.db = Engine::instance().open(database_name, OpenFlags{exclusive, read_only});
        s.name = database_name;
        s.exclusive = exclusive;
        s.read_only = read_only;
    }
    if (record_source.empty()) return;
    s.rs = s.db->open_recordset(record_source, kind, options);
    if (place && *place > 0 && !s.rs->eof() && *place < s.rs->record_count()) s.rs->set_position(*place);
}

Recordset* DataSource::recordset() {
    if (state_->rs && !state_->rs->is_open()) state_->rs.reset();
    return state_->rs.get();
}

std::shared_ptr<Database> DataSource::database() {
    if (state_->db && !state_->db->is_open()) state_->close();
    return state_->db;
}

void DataSource::close_database() {
    auto& s = *state_;
    // A forward-only recordset has no position to keep.
    if (s.rs && s.rs->is_open() && s.rs->kind() != Database::Kind::ForwardOnly && !s.rs->eof() && !s.rs->bof())
        s.place = s.rs->position();
    s.close();
}

}  // namespace platform::dao
