/*
 * Copies a recordset's records into text cells and shows them in a table view. Refresh on a data
 * control reopens its source and then calls rebind on the grids bound to it; rebind reads fields
 * and records, sorts them and resets the model. The model stores no cells of its own but reads the
 * grid's, so a change to cells_ or columns_ must be followed by a reset or a heading notice.
 * Control and grid point at each other, and each destructor undoes the link. Two fields hold back
 * notifications: shownColumns_ is -1 while columns are replaced, and showing_ is true while code
 * moves the current cell.
 */
#include "platform/forms/datagrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

#include "platform/forms/forms_internal.h"
#include "platform/vb/convert.h"

namespace platform::forms {

namespace {
QString gridText(const std::string& s) { return QString::fromStdString(s); }

// A cell as the grid shows it: Null and Empty as nothing.
std::string cellTextOf(const Variant& v) {
    if (v.vt == VT_NULL || v.vt == VT_EMPTY) return {};
    return vb::CStr(v);
}

// The sort's order of two cells: numbers by value before texts, texts without regard to
// case; -1, 0 or 1.
int compareCells(const std::string& a, const std::string& b) {
    const Variant va = Variant::from_utf8(a), vb_ = Variant::from_utf8(b);
    // An empty cell counts as a text, so it sorts after the numbers and ahead of other texts. "9"
    // against "10" compares 9 with 10 and gives -1, where a text comparison would give 1; ""
    // against "5" gives 1.
    const bool na = !a.empty() && vb::IsNumeric(va), nb = !b.empty() && vb::IsNumeric(vb_);
    if (na && nb) {
        const double x = vb::CDbl(va), y = vb::CDbl(vb_);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (na != nb) return na ? -1 : 1;
    const int c = QString::compare(gridText(a), gridText(b), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}  // namespace

// --- the grid's rows for the view ---

// Reads the grid's cells and column captions as they stand; the grid resets it after every
// change of shape, so the view never asks for a cell that is not there.
class DataGridModel : public QAbstractTableModel {
public:
    explicit DataGridModel(DataGrid& grid) : grid_(grid) {}
    int rowCount(const QModelIndex& parent) const override {
        // A valid parent is a cell, and cells of a table have no children.
        return parent.isValid() ? 0 : static_cast<int>(grid_.cells_.size());
    }
    // The lower bound of 0 covers the -1 that shownColumns_ holds during rebind.
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : std::max(0, grid_.shownColumns_); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        const auto& row = grid_.cells_[static_cast<std::size_t>(index.row())];
        const auto c = static_cast<std::size_t>(index.column());
        // A row has one cell per field read by rebind, so a column that code adds afterwards has
        // no cell here and shows blank.
        return c < row.size() ? QVariant(gridText(row[c])) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // The section is checked against the collection itself, since shownColumns_ differs from
        // its count while columns are being replaced.
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
            section >= grid_.columns_.Count())
            return {};
        return gridText(grid_.columns_.items()[static_cast<std::size_t>(section)]->Text());
    }
    // The grid has already changed its cells when it calls this; the pair of calls only makes the
    // view start again. That drops the view's current cell without a signal, which is why rebind
    // and setSort call showCurrent afterwards.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void headingsChanged() { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, grid_.shownColumns_ - 1)); }

private:
    DataGrid& grid_;
};

// --- data control ---

DataControl::DataControl(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), container), caption_(Name()), source_(std::make_unique<dao::DataSource>()) {
    label_ = new QLabel(gridText(caption_));
    label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setWidget(label_);
}

DataControl::~DataControl() {
    // Clears the pointer directly: setDataSource(nullptr) would erase from bound_ while this loop
    // walks it.
    for (DataGrid* g : bound_) g->source_ = nullptr;
}

void DataControl::setCaption(const std::string& c) {
    caption_ = c;
    label_->setText(gridText(c));
}

std::int16_t DataControl::RecordsetType() const {
    switch (source_->kind) {
    case dao::Database::Kind::Table: return 0;
    case dao::Database::Kind::Snapshot: return 2;
    default: return 1;
    }
}

void DataControl::setRecordsetType(std::int16_t t) {
    // The position in the array is the property's value, so the order must match the numbers
    // RecordsetType returns.
    static constexpr dao::Database::Kind kinds[] = {dao::Database::Kind::Table, dao::Database::Kind::Dynaset,
                                                    dao::Database::Kind::Snapshot};
    if (t < 0 || t > 2) vb::raise(vb::err::InvalidProperty);
    source_->kind = kinds[t];
}

void DataControl::Refresh() {
    source_->refresh();
    // A grid may be unbound (and so leave the list) while another is filled.
    const auto grids = bound_;
    // A destroyed grid leaves bound_ too, through its destructor, so a pointer from the copy is
    // followed only while the list still holds it. A grid bound during the loop is not in the
    // copy; setDataSource fills it.
    for (DataGrid* g : grids)
        if (std::find(bound_.begin(), bound_.end(), g) != bound_.end()) g->rebind();
}

dao::Recordset& DataControl::Recordset() {
    dao::Recordset* rs = source_->recordset();
    if (!rs) vb::raise(vb::err::ObjectNotSet);
    return *rs;
}

// Copies the settings only. The open recordset and the bound grids stay with this control, and the
// new element works on a source of its own.
std::unique_ptr<Control> DataControl::cloneElement(std::int16_t index) const {
    auto c = cloneAs<DataControl>(index);
    auto& d = static_cast<DataControl&>(*c);
    d.setCaption(caption_);
    d.source_->database_name = source_->database_name;
    d.source_->record_source = source_->record_source;
    d.source_->exclusive = source_->exclusive;
    d.source_->read_only = source_->read_only;
    d.source_->kind = source_->kind;
    return c;
}

const MemberMap& DataControl::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Caption", getter<&DataControl::Caption>, putter<&DataControl::setCaption>},
        {"DatabaseName", getter<&DataControl::DatabaseName>, putter<&DataControl::setDatabaseName>},
        {"RecordSource", getter<&DataControl::RecordSource>, putter<&DataControl::setRecordSource>},
        {"Exclusive", getter<&DataControl::Exclusive>, putter<&DataControl::setExclusive>},
        {"ReadOnly", getter<&DataControl::ReadOnly>, putter<&DataControl::setReadOnly>},
        {"RecordsetType", getter<&DataControl::RecordsetType>, putter<&DataControl::setRecordsetType>},
        {.name = "Refresh", .call = method<&DataControl::Refresh>},
    });
    return table;
}

// --- data-bound grid ---

DataGrid::DataGrid(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), container), columns_("Column", 0, [this] { redraw(); }) {
    // The callback given to columns_ ends in redraw, which uses model_ and view_, so both must
    // exist before a column is added or changed.
    view_ = new QTableView;
    model_ = std::make_unique<DataGridModel>(*this);
    view_->setModel(model_.get());
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The two minimums replace the style's own, which could otherwise keep rows and columns larger
    // than RowHeight and Width ask for.
    view_->verticalHeader()->setMinimumSectionSize(1);
    view_->horizontalHeader()->setMinimumSectionSize(0);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->setWordWrap(false);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(view_, &QTableView::clicked, view_, [this] { Click.raise(indexOrNone()); });
    QObject::connect(view_, &QTableView::doubleClicked, view_, [this] { DblClick.raise(indexOrNone()); });
    // setModel gives the view a new selection model, so this connection must come after it.
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, view_,
                     [this](const QModelIndex& current) {
                         // Moves made by showCurrent are not the user's and raise no event.
                         if (showing_ || !current.isValid()) return;
                         // The view counts records from 0 and Row counts from the heading, so view
                         // row 0 becomes 1. Both fields are set before the event, so a handler
                         // reads the new position.
                         row_ = current.row() + 1;
                         col_ = static_cast<std::int16_t>(current.column());
                         SelChange.raise(indexOrNone());
                     });
    setWidget(view_);
    useWindowColours();
    // The default row: the font's line with three pixels above and below.
    rowHeight_ = (QFontMetrics(view_->font()).height() + 6) * double(kTwipsPerPixel);
    applyRowHeight();
}

DataGrid::~DataGrid() {
    // Takes the grid off the control's list, or a later Refresh would call a grid that is gone.
    setDataSource(nullptr);
    // The view goes with the widget later; it must not read a model that is gone.
    if (view_) view_->setModel(nullptr);
}

void DataGrid::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& g = static_cast<const DataGrid&>(from);
    // Goes through the setter so that the view's headers are resized as well. The binding, columns
    // and records are not copied here.
    setRowHeight(g.rowHeight_);
    // An array's handlers are the indexed ones.
    Click.setIndexed(g.Click.indexed());
    DblClick.setIndexed(g.DblClick.indexed());
    SelChange.setIndexed(g.SelChange.indexed());
}

void DataGrid::setDataSource(DataControl* source) {
    // The early return also keeps a grid from being listed twice in bound_. Unbinding leaves the
    // cells on show as they are.
    if (source_ == source) return;
    if (source_) std::erase(source_->bound_, this);
    source_ = source;
    if (!source_) return;
    source_->bound_.push_back(this);
    if (source_->hasRecordset()) rebind();
}

void DataGrid::setRowHeight(double twips) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(twips > 0)) vb::raise(vb::err::InvalidProperty);
    rowHeight_ = twips;
    applyRowHeight();
}

void DataGrid::applyRowHeight() {
    // A height that rounds down to no pixels still gives a visible row; rowHeight_ keeps the twips
    // as set.
    const int px = std::max(1, detail::pixels(rowHeight_));
    view_->verticalHeader()->setDefaultSectionSize(px);
    view_->horizontalHeader()->setFixedHeight(px);
}

std::string DataGrid::CellText(std::int32_t row, std::int16_t column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= cells_.size() || column < 0 || column >= columns_.Count())
        vb::raise(vb::err::InvalidProperty);
    const auto& r = cells_[static_cast<std::size_t>(row)];
    // The column is valid for the grid but may lie beyond this row's cells when code added it
    // after the fill; it then reads as empty.
    return static_cast<std::size_t>(column) < r.size() ? r[static_cast<std::size_t>(column)] : std::string();
}

// Everything is read into local lists first, so an error raised while reading leaves the grid as
// it was. Without a recordset the lists stay empty and the grid loses its columns and rows.
void DataGrid::rebind() {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
    if (source_ && source_->hasRecordset()) {
        dao::Recordset& rs = source_->Recordset();
        dao::FieldList fields = rs.fields();
        const int n = fields.count();
        names.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) names.push_back(fields.at(i).name());
        // Both ends at once mean there are no records, and then there is no first one to move to.
        if (!(rs.eof() && rs.bof())) {
            rs.move_first();
            for (; !rs.eof(); rs.move_next()) {
                std::vector<std::string> row;
                row.reserve(static_cast<std::size_t>(n));
                for (int i = 0; i < n; ++i) row.push_back(cellTextOf(fields.at(i).value()));
                rows.push_back(std::move(row));
            }
            // The loop ends past the last record, where no current record can be read.
            rs.move_first();
        }
    }
    // The columns are replaced in one go: redrawn once at the end, not once per column.
    shownColumns_ = -1;
    columns_.Clear();
    for (const auto& name : names) columns_.Add(0, {}, name);
    cells_ = std::move(rows);
    // The unsorted copy must be taken before applySort; setSort starts from it.
    records_ = cells_;
    applySort();
    // The count has to be right before the reset, because the view then asks for it, and
    // applyColumns has to follow, because widths and hiding apply to sections the view already
    // has.
    shownColumns_ = columns_.Count();
    model_->reset();
    applyColumns();
    row_ = cells_.empty() ? 0 : 1;
    // The current column survives a refill if it still exists: with three fields, 2 stays and 4
    // becomes 0.
    if (col_ >= columns_.Count()) col_ = 0;
    showCurrent();
}

void DataGrid::setRow(std::int32_t row) {
    // Row 0, the heading, is accepted and leaves no record selected in the view.
    if (row < 0 || row >= Rows()) vb::raise(vb::err::InvalidProperty);
    row_ = row;
    showCurrent();
}

void DataGrid::setCol(std::int16_t col) {
    // The minimum of 1 lets column 0 be set even when the grid has no columns.
    if (col < 0 || col >= std::max<std::int16_t>(1, columns_.Count())) vb::raise(vb::err::InvalidProperty);
    col_ = col;
    showCurrent();
}

std::string DataGrid::TextMatrix(std::int32_t row, std::int16_t column) const {
    if (row == 0) {
        if (column < 0 || column >= columns_.Count()) vb::raise(vb::err::InvalidProperty);
        return columns_.items()[static_cast<std::size_t>(column)]->Text();
    }
    // Records start one below the heading: row 3 here is row 2 of CellText.
    return CellText(row - 1, column);
}

void DataGrid::setSort(std::int16_t how) {
    if (how < 0 || how > 2) vb::raise(vb::err::InvalidProperty);
    sort_ = how;
    // The column is fixed now, so moving Col later does not change what rebind sorts by.
    sortColumn_ = col_;
    // Starting from the records' order makes equal rows follow it rather than the previous sort,
    // and lets 0 restore it.
    cells_ = records_;
    applySort();
    model_->reset();
    applyColumns();
    // Row keeps its number, so after the sort it may stand on a different record.
    showCurrent();
}

void DataGrid::applySort() {
    if (sort_ == 0) return;
    const auto c = static_cast<std::size_t>(sortColumn_);
    const bool descending = sort_ == 2;
    std::stable_sort(cells_.begin(), cells_.end(), [&](const auto& a, const auto& b) {
        // A row without this cell counts as empty text. If a later fill has fewer columns than
        // sortColumn_ needs, all rows compare equal and keep their order.
        const std::string& x = c < a.size() ? a[c] : std::string();
        const std::string& y = c < b.size() ? b[c] : std::string();
        const int order = compareCells(x, y);
        // Descending turns the test round instead of reversing the result, so equal rows give
        // false either way and stay in order.
        return descending ? order > 0 : order < 0;
    });
}

void DataGrid::showCurrent() {
    showing_ = true;
    if (row_ >= 1 && shownColumns_ > 0) {
        // Code may have removed columns since Col was set, so the index is capped: Row 3 and Col 5
        // with four columns select view cell (2, 3). col_ itself is unchanged.
        const QModelIndex at = model_->index(row_ - 1, std::min<int>(col_, shownColumns_ - 1));
        view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        view_->selectionModel()->clearSelection();
        // Clearing the selection does not clear the current cell, so that is done separately.
        view_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    showing_ = false;
}

void DataGrid::redraw() {
    if (shownColumns_ < 0) return;
    // A changed count alters the model's shape and needs a full reset; otherwise only captions,
    // widths or visibility can differ, and the view keeps its current cell.
    if (columns_.Count() != shownColumns_) {
        shownColumns_ = columns_.Count();
        model_->reset();
    } else {
        model_->headingsChanged();
    }
    applyColumns();
}

// The collection's widths, converted from twips, replace any width dragged in the view.
void DataGrid::applyColumns() {
    for (int i = 0; i < shownColumns_; ++i) {
        const auto& c = columns_.items()[static_cast<std::size_t>(i)];
        view_->setColumnHidden(i, !c->Visible());
        view_->setColumnWidth(i, detail::pixels(c->Width()));
    }
}

const MemberMap& DataGrid::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {.name = "Columns", .object = [](Object& o, Args a) -> Object* {
             return &static_cast<DataGrid&>(o).Columns().item(a);
         }},
        {"RowHeight", getter<&DataGrid::RowHeight>, putter<&DataGrid::setRowHeight>},
        {"ApproxCount", getter<&DataGrid::ApproxCount>},
        {"Rows", getter<&DataGrid::Rows>},
        {"Row", getter<&DataGrid::Row>, putter<&DataGrid::setRow>},
        {"Col", getter<&DataGrid::Col>, putter<&DataGrid::setCol>},
        {"Sort", nullptr, putter<&DataGrid::setSort>},
    });
    return table;
}

}  // namespace platform::forms
