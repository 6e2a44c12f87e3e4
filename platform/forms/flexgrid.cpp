/*
 * Runs the grid on a QTableWidget while the object's own fields hold the shape, the current cell
 * and the column widths. Changes made in code are written to the table under a signal blocker, so
 * they do not come back as moves of the user. The table's own moves arrive in userMoved, which
 * either accepts the new cell or puts the old one back. Accepted moves and those made in code meet
 * in moveTo, which raises RowColChange.
 */
#include "platform/forms/flexgrid.h"

#include <algorithm>
#include <cmath>

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

#include "platform/forms/form.h"
#include "platform/vb/error.h"

namespace platform::forms {

namespace {

constexpr std::int32_t kBadIndex = 381;
constexpr std::int32_t kDefaultColWidth = 960;  // twips

QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

FlexGrid::FlexGrid(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {
    table_ = new QTableWidget;
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table is also the context object, so the connection ends with it.
    QObject::connect(table_, &QTableWidget::currentCellChanged, table_,
                     [this](int r, int c, int, int) { userMoved(r, c); });
    QObject::connect(table_, &QTableWidget::cellClicked, table_, [this](int, int) { Click.raise(indexOrNone()); });
    setWidget(table_);
    setWidth(2415 / scale());
    setHeight(1455 / scale());
    applyShape();
}

void FlexGrid::applyShape() {
    // Changing the counts can move Qt's current cell; unblocked, that would reach userMoved while
    // the shape is half applied.
    QSignalBlocker block(table_);
    table_->setRowCount(rows_);
    table_->setColumnCount(cols_);
    // New columns start at -1, the default width. A column that is dropped loses its width, so it
    // returns at the default.
    widths_.resize(static_cast<std::size_t>(cols_), -1);
    for (int c = 0; c < cols_; ++c) {
        const std::int32_t tw = widths_[static_cast<std::size_t>(c)] < 0 ? kDefaultColWidth : widths_[static_cast<std::size_t>(c)];
        table_->setColumnWidth(c, static_cast<int>(std::lround(tw / double(kTwipsPerPixel))));
    }
    // Every row is styled again, since a change of the fixed counts also turns headings back into
    // plain cells.
    for (int r = 0; r < rows_; ++r) styleRow(r);
    table_->setCurrentCell(row_, col_);
}

// Fixed cells look like headings and cannot be selected.
void FlexGrid::styleRow(int r) {
    const QBrush heading = table_->palette().button();
    const QBrush plain = table_->palette().base();
    for (int c = 0; c < cols_; ++c) {
        const bool fixed = r < fixedRows_ || c < fixedCols_;
        QTableWidgetItem* item = table_->item(r, c);
        // A plain cell without an item stays without one and reads as empty; a heading needs an
        // item to carry its colour and flags.
        if (!item && !fixed) continue;
        if (!item) table_->setItem(r, c, item = new QTableWidgetItem);
        item->setBackground(fixed ? heading : plain);
        item->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
}

// The check comes before any change, so a refused count leaves the grid as it was. With 5 rows and
// row 4 current, 3 rows make row 2 current, and the event follows once the table has its new
// shape.
void FlexGrid::setRows(std::int32_t n) {
    if (n < fixedRows_ || n < 0) vb::raise(vb::err::InvalidProperty);
    rows_ = n;
    const bool moved = row_ >= rows_;
    if (moved) row_ = std::max(rows_ - 1, 0);
    applyShape();
    if (moved) RowColChange.raise(indexOrNone());
}

void FlexGrid::setCols(std::int32_t n) {
    if (n < fixedCols_ || n < 0) vb::raise(vb::err::InvalidProperty);
    cols_ = n;
    const bool moved = col_ >= cols_;
    if (moved) col_ = std::max(cols_ - 1, 0);
    applyShape();
    if (moved) RowColChange.raise(indexOrNone());
}

void FlexGrid::setFixedRows(std::int32_t n) {
    // At least one row stays free: with 2 rows, only 0 and 1 are accepted.
    if (n < 0 || n >= rows_) vb::raise(vb::err::InvalidProperty);
    fixedRows_ = n;
    // The current cell is pushed out of the headings: fixing 3 rows while row 1 is current makes
    // it row 3.
    if (row_ < fixedRows_) row_ = fixedRows_;
    applyShape();
}

void FlexGrid::setFixedCols(std::int32_t n) {
    if (n < 0 || n >= cols_) vb::raise(vb::err::InvalidProperty);
    fixedCols_ = n;
    if (col_ < fixedCols_) col_ = fixedCols_;
    applyShape();
}

void FlexGrid::checkCell(std::int32_t row, std::int32_t col) const {
    // Row and column are checked together, so a grid without columns refuses every row too.
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) vb::raise(kBadIndex);
}

// Code may make a fixed cell current (to write a heading through Text); the user may not.
void FlexGrid::setRow(std::int32_t r) {
    checkCell(r, col_);
    moveTo(r, col_);
}

void FlexGrid::setCol(std::int32_t c) {
    checkCell(row_, c);
    moveTo(row_, c);
}

void FlexGrid::moveTo(std::int32_t row, std::int32_t col) {
    // Naming the cell that is already current raises nothing.
    if (row == row_ && col == col_) return;
    row_ = row;
    col_ = col;
    {
        QSignalBlocker block(table_);
        table_->setCurrentCell(row, col);
    }
    // Raised last, with fields and table agreeing, so a handler reads the new cell and may move
    // again.
    RowColChange.raise(indexOrNone());
}

void FlexGrid::userMoved(int row, int col) {
    if (row < 0 || col < 0) return;
    // With one fixed row and (2, 1) current, a move to (0, 1) sets the table back to (2, 1), and
    // RowColChange stays silent.
    if (row < fixedRows_ || col < fixedCols_) {
        QSignalBlocker block(table_);
        table_->setCurrentCell(row_, col_);
        return;
    }
    moveTo(row, col);
}

std::string FlexGrid::TextMatrix(std::int32_t row, std::int32_t col) const {
    checkCell(row, col);
    const QTableWidgetItem* item = table_->item(row, col);
    return item ? item->text().toStdString() : std::string();
}

void FlexGrid::setTextMatrix(std::int32_t row, std::int32_t col, const std::string& t) {
    checkCell(row, col);
    QTableWidgetItem* item = table_->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        // Without the editable flag. The table owns the item from setItem on.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table_->setItem(row, col, item);
    }
    item->setText(q(t));
}

std::int32_t FlexGrid::ColWidth(std::int32_t col) const {
    checkCell(0, col);
    const std::int32_t tw = widths_[static_cast<std::size_t>(col)];
    return tw < 0 ? kDefaultColWidth : tw;
}

void FlexGrid::setColWidth(std::int32_t col, std::int32_t twips) {
    checkCell(0, col);
    if (twips < 0) vb::raise(vb::err::InvalidProperty);
    widths_[static_cast<std::size_t>(col)] = twips;
    table_->setColumnWidth(col, static_cast<int>(std::lround(twips / double(kTwipsPerPixel))));
}

void FlexGrid::AddItem(const std::string& text, std::int32_t index) {
    if (index < -1 || index > rows_) vb::raise(kBadIndex);
    const std::int32_t at = index < 0 ? rows_ : index;
    {
        QSignalBlocker block(table_);
        // Qt moves its current cell along with the shifted rows; the numbers in row_ and col_
        // stay, and the end of this method puts them back. With row 2 current, an insertion at 1
        // leaves row 2 current, now holding the former row 1.
        table_->insertRow(at);
    }
    // Counted before the texts are written, because setTextMatrix would refuse the new last row.
    ++rows_;
    std::size_t start = 0;
    // In a grid of 2 columns, "a", tab, tab, "b" fills column 0 with "a", leaves column 1 empty
    // and drops "b". A text with fewer parts leaves the remaining cells empty.
    for (std::int32_t c = 0; c < cols_; ++c) {
        const std::size_t tab = text.find('\t', start);
        const std::string part = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        if (!part.empty()) setTextMatrix(at, c, part);
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    // Comes after the texts, since setTextMatrix gives a new item plain flags even in a fixed
    // column.
    styleRow(at);
    QSignalBlocker block(table_);
    table_->setCurrentCell(row_, col_);
}

// An array's new element takes element 0's handlers.
void FlexGrid::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& o = static_cast<const FlexGrid&>(from);
    Click.setIndexed(o.Click.indexed());
    RowColChange.setIndexed(o.RowColChange.indexed());
}

const MemberMap& FlexGrid::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Rows", getter<&FlexGrid::Rows>, putter<&FlexGrid::setRows>},
        {"Cols", getter<&FlexGrid::Cols>, putter<&FlexGrid::setCols>},
        {"FixedRows", getter<&FlexGrid::FixedRows>, putter<&FlexGrid::setFixedRows>},
        {"FixedCols", getter<&FlexGrid::FixedCols>, putter<&FlexGrid::setFixedCols>},
        {"Row", getter<&FlexGrid::Row>, putter<&FlexGrid::setRow>},
        {"Col", getter<&FlexGrid::Col>, putter<&FlexGrid::setCol>},
        {"Text", getter<&FlexGrid::Text>, putter<&FlexGrid::setText>},
        {"TextMatrix",
         [](Object& o, Args a) {
             return toVariant(static_cast<FlexGrid&>(o).TextMatrix(fromVariant<std::int32_t>(argument(a, 0)),
                                                                  fromVariant<std::int32_t>(argument(a, 1))));
         },
         [](Object& o, Args a, const Variant& v) {
             static_cast<FlexGrid&>(o).setTextMatrix(fromVariant<std::int32_t>(argument(a, 0)),
                                                     fromVariant<std::int32_t>(argument(a, 1)),
                                                     fromVariant<std::string>(v));
         }},
        {"ColWidth", indexedGetter<&FlexGrid::ColWidth>, indexedPutter<&FlexGrid::setColWidth>},
        {"AddItem", nullptr, nullptr,
         [](Object& o, Args a) {
             // An omitted index becomes -1, which appends the row.
             static_cast<FlexGrid&>(o).AddItem(fromVariant<std::string>(argument(a, 0)),
                                               hasArgument(a, 1) ? fromVariant<std::int32_t>(a[1]) : -1);
             return Variant();
         }},
    });
    return table;
}

}  // namespace platform::forms
