/*
 * Holds a grid's cell text, row and column records and selection, and keeps them in step when the
 * grid is resized, rows are removed or saved values are loaded. The cells of a row share one
 * string with separators, which the cell store splits on reading and rebuilds on writing. Errors
 * are thrown, and GridFailure turns a clsException into an HRESULT with error information. Sizes
 * come from the records or, in the virtual modes, from fixed values. While the suspend count is
 * above zero, text and size changes are stored without screen work, and DisableAutoUpdate(false)
 * then catches up.
 */
#include "obctrls/OBGRID.h"

#include <algorithm>

#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/win/resources.h"
#include "platform/window/window.h"

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {


// Where the cell starting at pos ends: the next 0x19, or 0x81 that is not part of a UTF-8
// character (so that text in any language keeps its cells), or the end.
std::size_t CellEnd(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        const char b = text[pos];
        if (b == GRID_CELL_SEPARATOR) return pos;
        // A byte of 0xC0 or more may begin a multi-byte character, which is stepped over whole.
        // U+00C1 is C3 81 in UTF-8: without this step its second byte would pass for a separator
        // and cut the cell in two. When the length comes back as zero, the byte counts as plain
        // text and the scan moves on by one.
        if (static_cast<unsigned char>(b) >= 0xC0) {
            if (const int n = itempaint::Utf8SequenceLength(text.data() + pos, text.data() + text.size())) {
                pos += n;
                continue;
            }
        }
        if (static_cast<unsigned char>(b) == 0x81) return pos;
        ++pos;
    }
    return pos;
}

RowColSettings NewRecord(std::int32_t size) {
    RowColSettings r;
    r.m_nSize = size;
    return r;
}

}  // namespace

// Puts the exception's message where an automation caller can fetch it and hands back the
// exception's own code, which a caller may replace, as AutoSize does.
HRESULT GridFailure(const clsException& e) {
    com::ErrorRecord record;
    record.source = "ObGrid";
    record.description = e.message;
    com::set_error_info(com::make_error_info(record));
    return e.hr;
}

// ---- the cell store ----

std::vector<std::string_view> SplitGridCells(std::string_view row) {
    // The views point into row, so they hold only while that text is unchanged. A separator ends a
    // cell and does not start another: "a", 0x19, "b", 0x19 gives two cells. Two separators
    // together give an empty cell, and an empty row gives none.
    std::vector<std::string_view> cells;
    std::size_t pos = 0;
    while (pos < row.size()) {
        const std::size_t end = CellEnd(row, pos);
        cells.push_back(row.substr(pos, end - pos));
        pos = end + 1;
    }
    return cells;
}

// Both counts are checked before anything changes. Dropped rows lose their text, but a smaller
// column count leaves the row strings as they are.
void clsCellStore::Resize(std::int32_t rows, std::int32_t cols) {
    if (rows < 0 || cols < 0) throw kGridBadCount;
    m_Rows.resize(static_cast<std::size_t>(rows));
    m_nCols = cols;
}

// Writes text from col onwards, and one call can fill several cells. In a three-column row holding
// a, b, c, the text "x", 0x19, "y" at column 1 gives a, x, y and a count of 2.
void clsCellStore::SetCells(std::int32_t row, std::int32_t col, std::string_view text, std::int32_t* count) {
    if (row < 0 || row >= Rows() || col < 0 || col >= m_nCols) throw kGridBadIndex;
    std::string& cells = m_Rows[row].cells;
    // An empty row filled from column 0 takes the text as given, neither padded nor cut to the
    // column count. This path needs a null count, because the number of cells is not worked out
    // here.
    if (cells.empty() && col == 0 && !count) {
        cells.assign(text);
        return;
    }
    // The old cells are read in step with the columns.
    const std::string_view old = cells;
    // After the last cell op can stand one past the end of old, hence the >= test. From then on
    // nextOld gives empty cells, which pads a short row to the full column count.
    std::size_t op = 0;
    const auto nextOld = [&]() -> std::string_view {
        if (op >= old.size()) return {};
        const std::size_t end = CellEnd(old, op);
        const std::string_view cell = old.substr(op, end - op);
        op = end + 1;
        return cell;
    };
    std::string out;
    out.reserve(cells.size() + text.size() + static_cast<std::size_t>(m_nCols));
    std::int32_t target = col, written = 0;
    std::size_t pos = 0;
    bool textDone = false;
    for (std::int32_t c = 0; c < m_nCols; ++c) {
        // The old cell is read even where new text replaces it, so that op stays on the same
        // column as c.
        const std::string_view previous = nextOld();
        if (c == target && !textDone) {
            const std::size_t end = CellEnd(text, pos);
            out.append(text.substr(pos, end - pos));
            // A separator here means another cell follows, even if it is empty: "x", 0x19 writes x
            // and then empties the next column, if there is one.
            if (end < text.size()) {
                pos = end + 1;
                target = c + 1;
            } else {
                textDone = true;
            }
            ++written;
        } else {
            out.append(previous);
        }
        out.push_back(GRID_CELL_SEPARATOR);
    }
    // Cells past a reduced column count stay for when it grows again.
    while (op < old.size()) {
        out.append(nextOld());
        out.push_back(GRID_CELL_SEPARATOR);
    }
    // old is a view into cells, so the result is built apart and moved in only once old is no
    // longer read.
    cells = std::move(out);
    if (count) *count = written;
}

// The row is not checked here; GetCellText does that first. The whole row is split on each call,
// and a column the string does not reach reads as empty.
std::string clsCellStore::GetCell(std::int32_t row, std::int32_t col) const {
    const std::vector<std::string_view> cells = SplitGridCells(m_Rows[row].cells);
    return col >= 0 && static_cast<std::size_t>(col) < cells.size() ? std::string(cells[col]) : std::string();
}

// Expects a range inside the store, which RemoveRows has checked. The row records are separate,
// and the caller erases them itself.
void clsCellStore::EraseRows(std::int32_t first, std::int32_t count) {
    m_Rows.erase(m_Rows.begin() + first, m_Rows.begin() + first + count);
}

// ---- creation ----

ObGrid::ObGrid(com::ModuleState& module, com::IUnknown* outer)
    : clsOrbelControl(module, outer, {DIID__ObGridEvents}),
      m_pCells(std::make_unique<clsCellStore>()),
      m_pPainter(std::make_unique<clsItemPainter>()),
      m_pIconStrip(std::make_unique<clsIconStrip>()) {
    m_pIconStrip->RebuildMask();
    // Needs the cell store made in the initialiser list. It also gives the first three rows and
    // columns their records.
    SetSize(3, 3);
    // The painter borrows the strip through a plain pointer; the grid owns both.
    m_pPainter->m_pIconStrip = m_pIconStrip.get();
    LoadDefaultIcons(com::IID_IPictureDisp, m_Icons.put_void());
    // Must follow LoadDefaultIcons, since it takes the bitmap from m_Icons. The result is ignored,
    // so a failure here does not stop the grid from being made.
    UpdateIcons();
}

ObGrid::~ObGrid() {
    m_pCells.reset();
    m_pIconStrip.reset();
    m_pPainter.reset();
}

const win::WindowClass& ObGrid::windowClass() const {
    // Built on the first call and shared by all grids, so the returned reference stays valid.
    static const win::WindowClass c{"OrbelObGrid", 3 | 8, win::LoadCursor(win::IDC_ARROW), 6};
    return c;
}

// ---- data operations ----

void ObGrid::CheckRow(std::int32_t row) const {
    if (row < 0 || row >= Rows()) throw kGridBadIndex;
}

void ObGrid::SetSize(std::int32_t rows, std::int32_t cols) {
    // Counts first, so that a bad one changes nothing.
    if (rows < 0 || cols < 0) throw kGridBadCount;
    // An index of -1 stands for none and stays so; one past the end moves to the last. With 3
    // rows, 5 becomes 2; with 0 rows it becomes -1.
    const auto clamp = [](std::int32_t v, std::int32_t count) { return v == -1 ? -1 : std::min(v, count - 1); };
    const std::int32_t row = clamp(m_nCurRow, rows), col = clamp(m_nCurCol, cols);
    // The current cell, scroll position and anchor move before the store is resized, so the
    // methods that move them still find the old rows and columns in place.
    if (row != m_nCurRow || col != m_nCurCol) SetCurrentCell(row, col);
    // The scroll position has no -1: an empty grid gives 0.
    const std::int32_t top = std::max(0, std::min(rows - 1, m_nTopRow));
    const std::int32_t left = std::max(0, std::min(cols - 1, m_nLeftCol));
    if (top != m_nTopRow || left != m_nLeftCol) ScrollTo(top, left);
    const std::int32_t anchorRow = clamp(m_nAnchorRow, rows), anchorCol = clamp(m_nAnchorCol, cols);
    if (anchorRow != m_nAnchorRow || anchorCol != m_nAnchorCol) SetAnchor(anchorRow, anchorCol);
    // The set is ordered, so everything from the first index that no longer exists can go at once.
    // With 3 rows, a selection of 1, 3 and 7 keeps 1.
    m_SelRows.erase(m_SelRows.lower_bound(rows), m_SelRows.end());
    m_SelCols.erase(m_SelCols.lower_bound(cols), m_SelCols.end());
    m_pCells->Resize(rows, cols);
    // Records that already exist keep their size and label; 20 and 50 apply just to added rows and
    // columns.
    m_RowSettings.resize(static_cast<std::size_t>(rows), NewRecord(20));
    m_ColSettings.resize(static_cast<std::size_t>(cols), NewRecord(50));
    UpdateScrollBars();
    if (!Suspended()) Invalidate(nullptr, false);
}

void ObGrid::SetCellText(std::int32_t row, std::int32_t col, std::string_view text) {
    // With no repaint to work out, no count is needed, and the null lets the store use its
    // shortcut for an empty row.
    if (Suspended()) {
        m_pCells->SetCells(row, col, text, nullptr);
        return;
    }
    std::int32_t count = 0;
    m_pCells->SetCells(row, col, text, &count);
    const win::RECT first = CellRect(row, col);
    // The text may have filled several cells, so the repaint runs to the last one written: column
    // 2 and a count of 3 give columns 2 to 4.
    const win::RECT last = CellRect(row, std::max(col, col + count - 1));
    const win::RECT both{first.left, first.top, last.right, last.bottom};
    Invalidate(&both, true);
}

std::string ObGrid::GetCellText(std::int32_t row, std::int32_t col) const {
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) throw kGridBadCellIndex;
    return m_pCells->GetCell(row, col);
}

RowColSettings ObGrid::RowSettings(std::int32_t i) const {
    // The shared record is made on request and its label counts from one, so index 0 gets "1". The
    // index is not checked, and the 20 must agree with RowHeight.
    if (m_bVirtualRows) return {std::to_string(i + 1), 20, rcfFixedSize};
    if (i < 0 || static_cast<std::size_t>(i) >= m_RowSettings.size()) throw kGridBadIndex;
    return m_RowSettings[i];
}

RowColSettings ObGrid::ColSettings(std::int32_t i) const {
    // The 100 must agree with ColWidth. It differs from the 50 that a column's own record starts
    // with.
    if (m_bVirtualCols) return {std::to_string(i + 1), 100, rcfFixedSize};
    if (i < 0 || static_cast<std::size_t>(i) >= m_ColSettings.size()) throw kGridBadIndex;
    return m_ColSettings[i];
}

// The reference points into the vector, so it must not be kept across SetSize, RemoveRows or
// SetVirtualRowSettings, which can move or erase the records. In the virtual mode there is no
// record to change, so the call throws.
RowColSettings& ObGrid::WritableRowSettings(std::int32_t i) {
    if (i < 0 || static_cast<std::size_t>(i) >= m_RowSettings.size()) throw kGridBadIndex;
    if (m_bVirtualRows) throw kGridVirtualRow;
    return m_RowSettings[i];
}

RowColSettings& ObGrid::WritableColSettings(std::int32_t i) {
    if (i < 0 || static_cast<std::size_t>(i) >= m_ColSettings.size()) throw kGridBadIndex;
    if (m_bVirtualCols) throw kGridVirtualCol;
    return m_ColSettings[i];
}

// Sizes and flags without making the shared record's label: geometry asks for them a lot.
std::int32_t ObGrid::RowHeight(std::int32_t row) const {
    if (m_bVirtualRows) return 20;
    if (row < 0 || static_cast<std::size_t>(row) >= m_RowSettings.size()) throw kGridBadIndex;
    const RowColSettings& s = m_RowSettings[row];
    // A hidden row measures 0 but keeps its stored size, which returns when the flag is cleared.
    // The limits apply on reading: a stored -5 counts as 0.
    return (s.m_nFlags & rcfHidden) ? 0 : std::clamp(s.m_nSize, 0, GRID_MAX_SIZE);
}

std::int32_t ObGrid::ColWidth(std::int32_t col) const {
    if (m_bVirtualCols) return 100;
    if (col < 0 || static_cast<std::size_t>(col) >= m_ColSettings.size()) throw kGridBadIndex;
    const RowColSettings& s = m_ColSettings[col];
    return (s.m_nFlags & rcfHidden) ? 0 : std::clamp(s.m_nSize, 0, GRID_MAX_SIZE);
}

std::uint32_t ObGrid::RowFlags(std::int32_t row) const {
    if (m_bVirtualRows) return rcfFixedSize;
    if (row < 0 || static_cast<std::size_t>(row) >= m_RowSettings.size()) throw kGridBadIndex;
    return m_RowSettings[row].m_nFlags;
}

std::uint32_t ObGrid::ColFlags(std::int32_t col) const {
    if (m_bVirtualCols) return rcfFixedSize;
    if (col < 0 || static_cast<std::size_t>(col) >= m_ColSettings.size()) throw kGridBadIndex;
    return m_ColSettings[col].m_nFlags;
}

void ObGrid::SetRowHeight(std::int32_t row, std::int32_t height) {
    RowColSettings& record = WritableRowSettings(row);
    // The height on screen must be read before the record changes, because SizeRowOnScreen is
    // given the old one.
    const std::int32_t shown = RowHeight(row);
    record.m_nSize = height;
    if (Suspended()) return;
    SizeRowOnScreen(row, shown);
    UpdateScrollBars();
}

void ObGrid::SetColWidth(std::int32_t col, std::int32_t width) {
    RowColSettings& record = WritableColSettings(col);
    const std::int32_t shown = ColWidth(col);
    record.m_nSize = width;
    if (Suspended()) return;
    SizeColOnScreen(col, shown);
    UpdateScrollBars();
}

void ObGrid::SetRowFlags(std::int32_t row, std::uint32_t flags) {
    RowColSettings& record = WritableRowSettings(row);
    // The exclusive-or leaves the bits that differ, so setting the same flags again repaints
    // nothing.
    const std::uint32_t changed = record.m_nFlags ^ flags;
    record.m_nFlags = flags;
    if (changed & (rcfCentre | rcfRight))
        InvalidateRow(row);
    else if (changed & rcfHidden)
        Invalidate(nullptr, true);
}

void ObGrid::SetColFlags(std::int32_t col, std::uint32_t flags) {
    RowColSettings& record = WritableColSettings(col);
    const std::uint32_t changed = record.m_nFlags ^ flags;
    record.m_nFlags = flags;
    if (changed & (rcfCentre | rcfRight))
        InvalidateCol(col);
    else if (changed & rcfHidden)
        Invalidate(nullptr, true);
}

void ObGrid::RemoveRows(std::int32_t first, std::int32_t count) {
    if (count <= 0) return;
    // Subtracting from Rows() avoids the overflow that first + count could cause. With 10 rows and
    // a count of 3, first may be at most 7.
    if (first < 0 || first > Rows() - count) throw kGridBadIndex;
    const std::int32_t last = first + count - 1;
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    // The selection is read before the rows go, while its numbers still match the grid.
    const bool range = SelectionRange(&top, &left, &bottom, &right);
    m_pCells->EraseRows(first, count);
    if (static_cast<std::size_t>(first) < m_RowSettings.size()) {
        // The records can be fewer than the rows, as SetVirtualRowSettings empties them, so the
        // end is cut to what exists.
        const std::size_t end = std::min(m_RowSettings.size(), static_cast<std::size_t>(last) + 1);
        m_RowSettings.erase(m_RowSettings.begin() + first, m_RowSettings.begin() + end);
    }
    Invalidate(nullptr, true);
    if (range) {
        if (first > bottom) return;
        // Removing rows 1 to 3 from under a selection of 2 to 6 gives top 1 and bottom 3, since
        // the old rows 4 to 6 are now 1 to 3. A block that lies wholly above the selection just
        // shifts top by count.
        if (first < top) top = last >= top ? first : top - count;
        bottom -= count;
        if (bottom < top)
            ClearSelection();
        else
            SetSelection(top, left, bottom, right);
    } else if (!m_SelRows.empty()) {
        // Keys of a set cannot be changed in place, so a new one is built. With rows 3 to 5
        // removed, a selection of 1, 4 and 7 becomes 1 and 4: the old 4 is gone and 7 moves up by
        // three.
        std::set<std::int32_t> rows;
        for (std::int32_t r : m_SelRows)
            if (r < first)
                rows.insert(r);
            else if (r > last)
                rows.insert(r - count);
        m_SelRows = std::move(rows);
        Invalidate(nullptr, true);
    }
}

void ObGrid::SetVirtualRowSettings(bool on) {
    if (on == m_bVirtualRows) return;
    m_bVirtualRows = on;
    Invalidate(nullptr, true);
    // Switching on discards the individual heights, labels and flags. Switching off does not bring
    // them back; missing rows get default records.
    m_RowSettings.resize(on ? 0 : static_cast<std::size_t>(Rows()), NewRecord(20));
}

void ObGrid::SetVirtualColSettings(bool on) {
    if (on == m_bVirtualCols) return;
    m_bVirtualCols = on;
    Invalidate(nullptr, true);
    m_ColSettings.resize(on ? 0 : static_cast<std::size_t>(Cols()), NewRecord(50));
}

void ObGrid::DisableAutoUpdate(bool disable) {
    if (disable) {
        ++m_nSuspend;
        return;
    }
    // One False ends any number of Trues, and then the grid catches up.
    const bool wasSuspended = m_nSuspend > 0;
    m_nSuspend = 0;
    if (wasSuspended) {
        Invalidate(nullptr, true);
        UpdateScrollBars();
    }
}

HRESULT ObGrid::AutoSize(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right,
                         std::int32_t flags) {
    // An edge of -1 means the grid's own edge. The max keeps bottom and right at 0 in an empty
    // grid, so the range test below still passes.
    if (top == -1) top = 0;
    if (left == -1) left = 0;
    if (bottom == -1) bottom = std::max(0, Rows() - 1);
    if (right == -1) right = std::max(0, Cols() - 1);
    if (top > bottom || left > right) return com::E_INVALIDARG;
    // Shared sizes cannot be written, and the setters would throw, so those directions are dropped
    // from the request.
    if (m_bVirtualRows) flags &= ~asgHeight;
    if (m_bVirtualCols) flags &= ~asgWidth;
    // Sizes change many times below; while suspended the setters just store them.
    ++m_nSuspend;
    HRESULT hr = com::S_OK;
    const win::HWND window = this->window();
    const win::HDC hdc = window ? win::GetDC(window) : 0;
    std::unique_ptr<gdi::DeviceContext> memory;
    gdi::DeviceContext* dc = gdi::DeviceContext::fromHandle(hdc);
    // Without a window there is no screen context to measure with, so a memory one is made. The
    // unique_ptr keeps it alive until the method returns.
    if (!dc) {
        memory = gdi::DeviceContext::memory();
        dc = memory.get();
    }
    const auto need = [&](const std::string& text) {
        gdi::RectL r{};
        m_pPainter->DrawItemText(IPF_MEASURE, dc, &r, text.c_str(), nullptr);
        return gdi::Size{r.right - r.left + m_nFitWidth, r.bottom - r.top + m_nFitHeight};
    };
    // Sizes only grow here, so a column ends at its widest text: needs of 30, 45 and 20 give 45.
    const auto widen = [&](std::int32_t col, std::int32_t w) {
        if ((flags & asgWidth) && ColWidth(col) < w) SetColWidth(col, w);
    };
    const auto heighten = [&](std::int32_t row, std::int32_t h) {
        if ((flags & asgHeight) && RowHeight(row) < h) SetRowHeight(row, h);
    };
    try {
        // Starting from zero lets a row or column end up smaller than before. With the
        // only-increase flags the present size stays as the lower limit.
        if ((flags & asgHeight) && !(flags & asgOnlyIncreaseHeight))
            for (std::int32_t r = top; r <= bottom; ++r) SetRowHeight(r, 0);
        if ((flags & asgWidth) && !(flags & asgOnlyIncreaseWidth))
            for (std::int32_t c = left; c <= right; ++c) SetColWidth(c, 0);
        if (Rows() > 0 && Cols() > 0)
            for (std::int32_t r = top; r <= bottom; ++r)
                for (std::int32_t c = left; c <= right; ++c) {
                    const gdi::Size n = need(GetCellText(r, c));
                    widen(c, n.cx);
                    heighten(r, n.cy);
                }
        // Shared labels exist for any index: the range must still lie in the grid.
        if ((flags & asgRowLabels) && Rows() > 0)
            for (std::int32_t r = top; r <= bottom; ++r) {
                CheckRow(r);
                // A row label can raise just the height, and a column label below just the width.
                heighten(r, need(RowSettings(r).m_strLabel).cy);
            }
        if ((flags & asgColLabels) && Cols() > 0)
            for (std::int32_t c = left; c <= right; ++c) {
                if (c < 0 || c >= Cols()) throw kGridBadIndex;
                widen(c, need(ColSettings(c).m_strLabel).cx);
            }
    } catch (const clsException& e) {
        // The message is recorded but the caller gets a plain E_FAIL. Sizes set before the
        // exception stay.
        GridFailure(e);
        hr = com::E_FAIL;
    }
    if (hdc) win::ReleaseDC(window, hdc);
    // Reached after a caught clsException too, so the repaint and scroll-bar update come once at
    // the end.
    DisableAutoUpdate(false);
    return hr;
}

com::IFont* ObGrid::GridFont() {
    return CurrentFont();
}

HRESULT ObGrid::UpdateFont() {
    com::IFont* font = GridFont();
    if (!font) return com::E_FAIL;
    gdi::Handle handle = 0;
    if (FAILED(font->get_hFont(&handle))) return com::E_FAIL;
    // The painter holds just the handle, which belongs to the font object, so this must run again
    // whenever the font changes, as SetData does.
    m_pPainter->m_hFont = handle;
    return com::S_OK;
}

HRESULT ObGrid::UpdateIcons() {
    auto picture = com::Ptr<com::IPicture>::query(m_Icons.get(), com::IID_IPicture);
    com::OLE_HANDLE handle = 0;
    if (!picture || FAILED(picture->get_Handle(&handle))) return com::E_FAIL;
    // The strip takes the picture's handle while m_Icons keeps the picture itself alive. The mask
    // must then be rebuilt to match the new bitmap.
    m_pIconStrip->m_hBitmap = handle;
    m_pIconStrip->RebuildMask();
    return com::S_OK;
}

// ---- the legacy property set ----

HRESULT ObGrid::SetData(const com::FORMATETC* format, com::STGMEDIUM* medium, com::BOOL release) {
    // The font arrives as separate values, so its parts are gathered here and one font is made
    // after the load. The object exists just for the length of this call.
    m_pLoadFont = std::make_unique<LoadFont>();
    const HRESULT hr = clsOrbelControl::SetData(format, medium, release);
    if (SUCCEEDED(hr)) {
        const LoadFont& loaded = *m_pLoadFont;
        com::FONTDESC desc;
        // The description points at the text in loaded, which must therefore outlive the font's
        // creation.
        desc.lpstrName = loaded.face.c_str();
        // Both sides hold a currency value, scaled by 10000, so no conversion is needed: 8.25
        // points is 82500.
        desc.cySize.int64 = loaded.size;
        desc.sWeight = loaded.bold ? 700 : 400;
        desc.sCharset = 1;
        desc.fItalic = loaded.italic;
        desc.fUnderline = loaded.underline;
        desc.fStrikethrough = loaded.strike;
        com::Ptr<com::IFont> font;
        if (SUCCEEDED(com::OleCreateFontIndirect(&desc, com::IID_IFont, font.put_void()))) {
            SetFont(font);
            UpdateFont();
        }
    }
    m_pLoadFont.reset();
    return hr;
}

void ObGrid::ApplyPropertySetValue(const std::string& name, const com::VARIANT& value) {
    // Outside SetData there is nowhere to gather the font parts, so the value is ignored.
    if (!m_pLoadFont) return;
    LoadFont& loaded = *m_pLoadFont;
    std::int32_t l = 0;
    bool isLong = false;
    // Two-byte and four-byte integers are both accepted for the numeric properties. A value of
    // another type, or an unknown name, is passed over without an error.
    if (value.vt == com::VT_I4) {
        l = value.lVal, isLong = true;
    } else if (value.vt == com::VT_I2) {
        l = value.iVal, isLong = true;
    }
    const auto text = [&]() -> std::u16string {
        if (value.vt == com::VT_BSTR) return std::u16string(com::bstr_view(value.bstrVal));
        // Narrow text is read as UTF-8, and a null pointer gives an empty string.
        if (value.vt == com::VT_LPSTR && value.pszVal) return com::utf16_from_utf8(value.pszVal);
        return {};
    };
    if (name == "FontName" && (value.vt == com::VT_BSTR || value.vt == com::VT_LPSTR)) {
        loaded.face = text();
    } else if (name == "FontSize" && value.vt == com::VT_CY) {
        loaded.size = value.cyVal.int64;
    } else if (name == "VirtualRowSettings" && value.vt == com::VT_BOOL) {
        m_bVirtualRows = value.boolVal != 0;
    } else if (name == "VirtualColSettings" && value.vt == com::VT_BOOL) {
        m_bVirtualCols = value.boolVal != 0;
    } else if (isLong) {
        // Changing SelMode, FocusMode or MultiSelect also clears the selection, so none made under
        // the old setting remains.
        if (name == "TranslateColor(ForeColor)") m_clrFore = static_cast<std::uint32_t>(l);
        else if (name == "TranslateColor(BackColor)") m_clrBack = static_cast<std::uint32_t>(l);
        else if (name == "FontBold") loaded.bold = l != 0;
        else if (name == "FontItalic") loaded.italic = l != 0;
        else if (name == "FontUnderline") loaded.underline = l != 0;
        else if (name == "FontStrikethru") loaded.strike = l != 0;
        else if (name == "ScrollBars") m_nScrollBars = l;
        else if (name == "ColorScheme") m_nColorScheme = l;
        else if (name == "TranslateColor(AlternateForeColor)") m_clrAlternateFore = static_cast<gdi::Colour>(l);
        else if (name == "TranslateColor(AlternateBackColor)") m_clrAlternateBack = static_cast<gdi::Colour>(l);
        else if (name == "SelMode") ClearSelection(), m_nSelMode = l;
        else if (name == "FocusMode") ClearSelection(), m_nFocusMode = l;
        else if (name == "HGridLineStyle") m_HGridLines.nStyle = l;
        else if (name == "HGridLineColor") m_HGridLines.crColour = static_cast<gdi::Colour>(l);
        else if (name == "VGridLineStyle") m_VGridLines.nStyle = l;
        else if (name == "VGridLineColor") m_VGridLines.crColour = static_cast<gdi::Colour>(l);
        else if (name == "MultiSelect") m_nMultiSelect = l, ClearSelection();
    }
}
