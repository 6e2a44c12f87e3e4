// The flex grid: a table of texts with fixed (heading) rows and columns, read only to the
// user (a form edits a cell through its own text box). Rows and Cols count every row and
// column, fixed ones included; Row and Col, from 0, name the current cell, whose text is
// Text. A user's click on a cell that is not fixed makes it current; RowColChange follows
// every change of the current cell (once for a move), Click each click on the cells. Rows,
// columns and cells outside the grid raise 381.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/control.h"

class QTableWidget;

namespace platform::forms {

class PLATFORM_FORMS_API FlexGrid : public Control {
public:
    FlexGrid(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "MSFlexGrid"; }

    std::int32_t Rows() const { return rows_; }
    // At least the fixed rows (380 otherwise); new rows are empty, the current cell stays
    // inside.
    void setRows(std::int32_t n);
    std::int32_t Cols() const { return cols_; }
    void setCols(std::int32_t n);
    std::int32_t FixedRows() const { return fixedRows_; }
    // Fewer than the rows (380 otherwise).
    void setFixedRows(std::int32_t n);
    std::int32_t FixedCols() const { return fixedCols_; }
    void setFixedCols(std::int32_t n);
    std::int32_t Row() const { return row_; }
    void setRow(std::int32_t r);
    std::int32_t Col() const { return col_; }
    void setCol(std::int32_t c);
    std::string Text() const { return TextMatrix(row_, col_); }
    void setText(const std::string& t) { setTextMatrix(row_, col_, t); }
    std::string TextMatrix(std::int32_t row, std::int32_t col) const;
    void setTextMatrix(std::int32_t row, std::int32_t col, const std::string& t);
    // In twips, kept as set; the column shows it in whole pixels.
    std::int32_t ColWidth(std::int32_t col) const;
    void setColWidth(std::int32_t col, std::int32_t twips);
    // A row whose cells, from column 0, are the tab-separated parts of `text`; at `index`
    // (0 to Rows) or, with -1, at the end.
    void AddItem(const std::string& text, std::int32_t index = -1);
    QTableWidget* tableWidget() const { return table_; }

    Event<> Click, RowColChange;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<FlexGrid>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    void checkCell(std::int32_t row, std::int32_t col) const;
    void applyShape();
    void styleRow(int r);
    void moveTo(std::int32_t row, std::int32_t col);
    void userMoved(int row, int col);
    QTableWidget* table_;
    std::int32_t rows_ = 2, cols_ = 2, fixedRows_ = 1, fixedCols_ = 1, row_ = 1, col_ = 1;
    std::vector<std::int32_t> widths_;  // twips, -1 for the default
};

}  // namespace platform::forms
