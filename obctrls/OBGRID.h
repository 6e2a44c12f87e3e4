// The grid control: a table of item-text cells with a band of row labels and a band of
// column labels, per-row and per-column settings (or one shared "virtual" record), the
// list-box-like members that treat rows as items, automatic sizing, suspended updates and
// the legacy property-set load. OBGRIDVW gives its drawing, geometry, scrolling, selection
// and input; both are halves of the one class ObGrid.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "obctrls/CTLFRAME.h"
#include "obctrls/ITEMPAINT.h"
#include "obctrls/OBGRIDVW.h"
#include "platform/ole/picture.h"

// Cells of a row are stored in column order, each followed by this byte; 0x81 outside a
// UTF-8 sequence also ends a cell when reading.
inline constexpr char GRID_CELL_SEPARATOR = 0x19;

// The largest row height, column width or label band size the geometry uses.
inline constexpr std::int32_t GRID_MAX_SIZE = 1 << 20;

// RowColumnFormatFlags.
inline constexpr std::uint32_t rcfHidden = 1;
inline constexpr std::uint32_t rcfReadOnly = 2;
inline constexpr std::uint32_t rcfFixedSize = 4;
inline constexpr std::uint32_t rcfCentre = 8;
inline constexpr std::uint32_t rcfRight = 16;
inline constexpr std::uint32_t rcfVCentre = 8;
inline constexpr std::uint32_t rcfBottom = 16;

// AutoSizeGridFlagConstants.
inline constexpr std::int32_t asgWidth = 1;
inline constexpr std::int32_t asgHeight = 2;
inline constexpr std::int32_t asgOnlyIncreaseWidth = 4;
inline constexpr std::int32_t asgOnlyIncreaseHeight = 8;
inline constexpr std::int32_t asgRowLabels = 16;
inline constexpr std::int32_t asgColLabels = 32;

// The grid's internal failure: the member that meets it answers hr.
class clsException {
public:
    HRESULT hr;
    const char* message;
};

inline constexpr clsException kGridBadIndex{platform::com::E_INVALIDARG, "Bad row or column index"};
inline constexpr clsException kGridBadCount{platform::com::E_INVALIDARG, "Bad row or column count"};
inline constexpr clsException kGridBadCellIndex{platform::com::E_INVALIDARG, "Bad row/column index"};
inline constexpr clsException kGridVirtualRow{platform::com::E_FAIL, "Virtual row parameters cannot be modified"};
inline constexpr clsException kGridVirtualCol{platform::com::E_FAIL, "Virtual column parameters cannot be modified"};
inline constexpr clsException kGridBadScheme{platform::com::E_INVALIDARG, "Bad color scheme setting"};
inline constexpr clsException kGridBadRow{platform::com::E_INVALIDARG, "Bad row index"};
inline constexpr clsException kGridBadCol{platform::com::E_INVALIDARG, "Bad column index"};

struct RowColSettings {
    std::string m_strLabel;
    std::int32_t m_nSize = 20;
    std::uint32_t m_nFlags = 0;
};

// The cells: one byte string per row plus the row's item data.
class clsCellStore {
public:
    struct Row {
        std::uint32_t itemData = 0;
        std::string cells;
    };

    virtual ~clsCellStore() = default;

    // "Bad row or column count" for a negative count; row strings are not touched.
    void Resize(std::int32_t rows, std::int32_t cols);
    // Writes the text's cells from column col on; the number written into count.
    void SetCells(std::int32_t row, std::int32_t col, std::string_view text, std::int32_t* count);
    // No index check; empty past the end of the row string.
    std::string GetCell(std::int32_t row, std::int32_t col) const;
    const std::string& GetRowText(std::int32_t row) const { return m_Rows[row].cells; }
    void EraseRows(std::int32_t first, std::int32_t count);
    void SetItemData(std::int32_t row, std::uint32_t value) { m_Rows[row].itemData = value; }
    std::uint32_t GetItemData(std::int32_t row) const { return m_Rows[row].itemData; }

    std::int32_t Rows() const { return static_cast<std::int32_t>(m_Rows.size()); }
    std::int32_t Cols() const { return m_nCols; }

private:
    std::vector<Row> m_Rows;
    std::int32_t m_nCols = 0;
};

// The cells of a row string, split at the separators; a last piece without one counts when
// it is not empty.
std::vector<std::string_view> SplitGridCells(std::string_view row);

class IObGrid : public platform::com::IDispatch {
protected:
    ~IObGrid() = default;
};

// The members of IObGrid and _ObGridEvents in type-library order.
inline constexpr std::size_t OBGRID_MEMBER_COUNT = 114;
extern const platform::com::FuncDesc ObGridFuncs[OBGRID_MEMBER_COUNT];
inline constexpr std::size_t OBGRID_EVENT_COUNT = 9;
extern const platform::com::FuncDesc ObGridEventFuncs[OBGRID_EVENT_COUNT];

class ObGrid final : public clsOrbelControl<ObGrid, IObGrid> {
public:
    ObGrid(platform::com::ModuleState& module, platform::com::IUnknown* outer);
    ~ObGrid() override;

    static const platform::com::CoClassDesc& coclass_desc();
    static const platform::com::CLSID& class_id() { return CLSID_ObGrid; }
    static const platform::com::IID& default_iid() { return IID_IObGrid; }
    static const platform::com::MemberTable& member_table();
    static std::span<const platform::com::PropertyMapEntry> property_map();
    static std::span<const MessageRoute<ObGrid>> main_map();

    void onDraw(platform::win::HDC dc, const platform::win::RECT& bounds) override;
    void ApplyPropertySetValue(const std::string& name, const platform::com::VARIANT& value);
    // The legacy property set; its font description becomes the Font at the end.
    HRESULT SetData(const platform::com::FORMATETC* format, platform::com::STGMEDIUM* medium,
                    platform::com::BOOL release) override;

    // ---- data operations (OBGRID) ----
    std::int32_t Rows() const { return m_pCells->Rows(); }
    std::int32_t Cols() const { return m_pCells->Cols(); }
    void SetSize(std::int32_t rows, std::int32_t cols);
    void SetCellText(std::int32_t row, std::int32_t col, std::string_view text);
    std::string GetCellText(std::int32_t row, std::int32_t col) const;
    // The shared record in virtual mode (its label the number), else the index's own.
    RowColSettings RowSettings(std::int32_t i) const;
    RowColSettings ColSettings(std::int32_t i) const;
    RowColSettings& WritableRowSettings(std::int32_t i);
    RowColSettings& WritableColSettings(std::int32_t i);
    // Sizes as they count on screen: 0 when hidden, within 0..GRID_MAX_SIZE whatever was
    // stored, so that sums of them stay in range.
    std::int32_t RowHeight(std::int32_t row) const;
    std::int32_t ColWidth(std::int32_t col) const;
    std::uint32_t RowFlags(std::int32_t row) const;
    std::uint32_t ColFlags(std::int32_t col) const;
    void SetRowHeight(std::int32_t row, std::int32_t height);
    void SetColWidth(std::int32_t col, std::int32_t width);
    void SetRowFlags(std::int32_t row, std::uint32_t flags);
    void SetColFlags(std::int32_t col, std::uint32_t flags);
    void RemoveRows(std::int32_t first, std::int32_t count);
    void SetVirtualRowSettings(bool on);
    void SetVirtualColSettings(bool on);
    void DisableAutoUpdate(bool disable);
    HRESULT AutoSize(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right, std::int32_t flags);
    HRESULT UpdateFont();
    HRESULT UpdateIcons();
    bool Suspended() const { return m_nSuspend > 0; }
    // An index inside the rows, else "Bad row or column index".
    void CheckRow(std::int32_t row) const;
    platform::com::IFont* GridFont();

    // ---- view operations (OBGRIDVW) ----
    platform::win::RECT ClientRect() const;
    platform::win::RECT CellRect(std::int32_t row, std::int32_t col) const;
    platform::win::RECT RowLabelRect(std::int32_t row) const;
    platform::win::RECT ColLabelRect(std::int32_t col) const;
    void Invalidate(const platform::win::RECT* rect, bool erase) const;
    void InvalidateRow(std::int32_t row) const;
    void InvalidateCol(std::int32_t col) const;
    void InvalidateChange(const platform::win::RECT& a, const platform::win::RECT& b) const;
    GridHit HitTest(std::int32_t x, std::int32_t y) const;
    void ScrollTo(std::int32_t top, std::int32_t left);
    void UpdateScrollBars();
    void UpdateScrollPositions();
    GridSelKind SelectionKind() const;
    void ClearSelection();
    void SetCurrentCell(std::int32_t row, std::int32_t col);
    void SetAnchor(std::int32_t row, std::int32_t col);
    void SetSelection(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right);
    // False when there is no cell range.
    bool SelectionRange(std::int32_t* top, std::int32_t* left, std::int32_t* bottom, std::int32_t* right) const;
    platform::win::RECT SelectionRect() const;
    platform::win::RECT FocusRect() const;
    bool IsCellSelected(std::int32_t row, std::int32_t col) const;
    bool IsFocusCell(std::int32_t row, std::int32_t col) const;
    void SelectRow(std::int32_t row, bool on);
    void SelectCol(std::int32_t col, bool on);
    void ClickLabel(GridDragKind kind, std::int32_t index);
    void RequestSelChanged();
    void SizeRowOnScreen(std::int32_t row, std::int32_t oldShown);
    void SizeColOnScreen(std::int32_t col, std::int32_t oldShown);
    void FireMouse(platform::com::DISPID id, std::int16_t button, const platform::win::Message& m);
    void OnScroll(bool vertical, std::uintptr_t wParam);
    void SetColorScheme(std::int32_t scheme);

    // ---- state, in the order of the data model ----
    std::unique_ptr<clsCellStore> m_pCells;
    std::vector<RowColSettings> m_RowSettings;
    std::vector<RowColSettings> m_ColSettings;
    std::uint32_t m_clrFore = 0x80000008;
    std::uint32_t m_clrBack = 0x80000005;
    std::uint32_t m_clrDeadArea = 0x8000000F;
    std::int32_t m_nBorderStyle = 1;
    std::int32_t m_nScrollBars = ocGridScrollBarAutomatic;
    platform::com::Ptr<platform::com::IPictureDisp> m_Icons;
    std::int32_t m_nRowLabelWidth = 80;
    std::int32_t m_nColLabelHeight = 18;
    std::int32_t m_nColorScheme = ocGridColorSchemePlain;
    platform::gdi::Colour m_clrAlternateBack = 0xC0C0C0;
    platform::gdi::Colour m_clrAlternateFore = 0;
    platform::gdi::Handle m_hBackPicture = 0;  // nothing sets it
    LineStylePair m_HGridLines{ocGridLineSolid, 0};  // style as the interface names it
    LineStylePair m_VGridLines{ocGridLineSolid, 0};
    std::int32_t m_nFitWidth = 10;
    std::int32_t m_nFitHeight = 2;
    std::int32_t m_nTextInset = 2;
    bool m_bSorted = false;
    bool m_bEnabled = true;
    bool m_bVirtualRows = true;
    bool m_bVirtualCols = false;
    std::int32_t m_nSelMode = ocGridSelModeCell;
    std::int32_t m_nFocusMode = ocGridFocusModeCell;
    std::int32_t m_nMultiSelect = 1;
    std::int32_t m_nColZone = 8;
    std::int32_t m_nRowZone = 6;
    std::int32_t m_nAnchorRow = -1, m_nAnchorCol = -1;
    std::int32_t m_nCurRow = -1, m_nCurCol = -1;
    std::set<std::int32_t> m_SelRows;
    std::set<std::int32_t> m_SelCols;
    std::int32_t m_nTopRow = 0, m_nLeftCol = 0;
    std::unique_ptr<clsItemPainter> m_pPainter;
    std::unique_ptr<clsIconStrip> m_pIconStrip;
    std::int32_t m_nMouseState = GRID_MOUSE_IDLE;
    std::int32_t m_nSuspend = 0;
    bool m_bIntegralHeight = false;
    std::int32_t m_nNewIndex = -1;
    // The view's own fields.
    GridDragKind m_nDragKind = GridDragKind::rows;
    std::int32_t m_nDragStart = 0, m_nDragEnd = 0;
    bool m_bSelChangedPending = false;
    std::int32_t m_nResizeIndex = 0;
    bool m_bHBar = false, m_bVBar = false;
    // The font description of a property-set load while it runs.
    struct LoadFont {
        std::u16string face = u"Helv";
        std::int64_t size = 120000;  // currency: 12 points
        bool bold = false, italic = false, underline = false, strike = false;
    };
    std::unique_ptr<LoadFont> m_pLoadFont;

protected:
    // Double clicks come as messages.
    const platform::win::WindowClass& windowClass() const override;
};

// The thread's error record for a failed member: its message, with the grid as source.
HRESULT GridFailure(const clsException& e);
