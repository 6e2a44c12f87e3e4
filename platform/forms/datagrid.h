// The data control and the data-bound grid. The data control holds a database's name and a
// record source, opened by Refresh as a recordset of the database object model; a grid bound
// to it shows, after each Refresh, one heading row with the field names and one row per
// record, every cell the field's value as text (Null as nothing). Its columns count from 0
// (Caption, Width in twips, Visible), as the translation walk expects of a "DBGrid". The
// grid also answers as a bound flex grid does: rows count from the heading row (0), the
// records from 1, with a current row and column, a sort and the click events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/forms/control.h"
#include "platform/forms/packages.h"

class QLabel;
class QTableView;

namespace platform::forms {

class DataGrid;
class DataGridModel;

// The data control. RecordsetType: 0 table, 1 dynaset (the default), 2 snapshot.
class PLATFORM_FORMS_API DataControl : public Control {
public:
    DataControl(Form& form, std::string name, Control* container);
    ~DataControl() override;
    std::string typeName() const override { return "Data"; }

    std::string Caption() const { return caption_; }
    void setCaption(const std::string& c);
    std::string DatabaseName() const { return source_->database_name; }
    void setDatabaseName(const std::string& n) { source_->database_name = n; }
    std::string RecordSource() const { return source_->record_source; }
    void setRecordSource(const std::string& s) { source_->record_source = s; }
    bool Exclusive() const { return source_->exclusive; }
    void setExclusive(bool e) { source_->exclusive = e; }
    bool ReadOnly() const { return source_->read_only; }
    void setReadOnly(bool r) { source_->read_only = r; }
    std::int16_t RecordsetType() const;
    void setRecordsetType(std::int16_t t);  // 380 outside 0-2

    // Opens the database and the record source afresh, then fills the bound grids; the
    // database's errors reach the caller (the grids keep what they showed).
    void Refresh();
    // The recordset of the last Refresh; 91 before it or once its database is closed.
    dao::Recordset& Recordset();
    bool hasRecordset() { return source_->recordset() != nullptr; }
    // Lets the file go (keeping the current record's place for the next Refresh).
    void closeDatabase() { source_->close_database(); }
    dao::DataSource& source() { return *source_; }

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override;
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }

private:
    friend class DataGrid;
    QLabel* label_;
    std::string caption_;
    std::unique_ptr<dao::DataSource> source_;
    std::vector<DataGrid*> bound_;
};

// The data-bound grid. Without a data control its columns are whatever code adds.
class PLATFORM_FORMS_API DataGrid : public Control {
public:
    DataGrid(Form& form, std::string name, Control* container);
    ~DataGrid() override;
    std::string typeName() const override { return "DBGrid"; }
    PackageCollection& Columns() { return columns_; }

    // The bound data control (null none). Binding takes the control's records at once when
    // it has a recordset, else at its next Refresh.
    DataControl* DataSource() const { return source_; }
    void setDataSource(DataControl* source);

    // The height of every row, the heading row's included, in twips; by default what the
    // grid's font needs with a little room.
    double RowHeight() const { return rowHeight_; }
    void setRowHeight(double twips);  // 380 for zero or less
    // The records shown.
    std::int32_t ApproxCount() const { return static_cast<std::int32_t>(cells_.size()); }
    // A record's cell as shown: row from 0, column from 0 (380 outside the grid).
    std::string CellText(std::int32_t row, std::int16_t column) const;
    // Reads the bound control's recordset again: the columns become its fields (captions
    // the field names), the rows its records; the recordset is left on its first record.
    void rebind();

    // The flex grid's face: the heading row and the records (at least 1).
    std::int32_t Rows() const { return static_cast<std::int32_t>(cells_.size()) + 1; }
    // The current row: 1 after a fill with records, 0 (the heading) without; setting it
    // outside the rows raises 380. The user's moves change it too.
    std::int32_t Row() const { return row_; }
    void setRow(std::int32_t row);
    // The current column (from 0); 380 outside the columns.
    std::int16_t Col() const { return col_; }
    void setCol(std::int16_t col);
    // A cell by flex-grid row: row 0 gives the column's caption (380 outside the grid).
    std::string TextMatrix(std::int32_t row, std::int16_t column) const;
    // The sort action: 1 ascending, 2 descending by the current column, numbers as numbers
    // and texts without regard to case, equal rows kept in order. The grid keeps the order
    // for its later fills from the data control; 0 goes back to the records' own order, and
    // another value raises 380.
    void setSort(std::int16_t how);

    // A click on a cell, a double click, and a move of the current row or column by the user.
    Event<> Click;
    Event<> DblClick;
    Event<> SelChange;

    QTableView* tableView() const { return view_; }

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<DataGrid>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    friend class DataGridModel;
    friend class DataControl;
    void redraw();
    void applyRowHeight();
    void applyColumns();
    void applySort();
    // The view's current cell from Row and Col, without the user's event.
    void showCurrent();
    QTableView* view_;
    std::unique_ptr<DataGridModel> model_;
    PackageCollection columns_;
    std::vector<std::vector<std::string>> cells_;
    // The records in the data control's order; cells_ holds them sorted.
    std::vector<std::vector<std::string>> records_;
    DataControl* source_ = nullptr;
    double rowHeight_ = 0;
    int shownColumns_ = 0;
    std::int32_t row_ = 0;
    std::int16_t col_ = 0;
    std::int16_t sort_ = 0;
    std::int16_t sortColumn_ = 0;
    bool showing_ = false;
};

}  // namespace platform::forms
