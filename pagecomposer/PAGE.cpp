// The page, the paper tables and the PlotPage automation object over a template's page.
#include "pagecomposer/PAGE.h"

#include <cstdio>
#include <map>
#include <memory>

#include "orbel/STRUTIL.h"
#include "pagecomposer/PLOTGRID.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/ini/ini.h"
#include "platform/sys/sys.h"

using namespace platform::com;
namespace gdi = platform::gdi;

namespace pagecomposer {
namespace {

// One row of the paper table. Width and height are as listed, and a few rows, such as Ledger at
// 431.8 by 279.4, are wider than high.
struct StandardPaper {
    const char* name;
    double width, height;  // portrait, millimetres; 0 x 0 for rows without dimensions
};

// Paper numbers 1 to 68, the printer driver's paper numbers.
constexpr StandardPaper kStandardPapers[kStandardPaperCount] = {
    {"Letter", 215.9, 279.4},
    {"Letter Small", 215.9, 279.4},
    {"Tabloid", 279.4, 431.8},
    {"Ledger", 431.8, 279.4},
    {"Legal", 215.9, 355.6},
    {"Statement", 139.7, 215.9},
    {"Executive", 184.1, 266.7},
    {"A3", 297, 420},
    {"A4", 210, 297},
    {"A4 Small", 210, 297},
    {"A5", 148, 210},
    {"B4 (JIS)", 250, 354},
    {"B5 (JIS)", 182, 257},
    {"Folio", 215.9, 330.2},
    {"Quarto", 215, 275},
    {"10x14 in", 254, 355.6},
    {"11x17 in", 279.4, 431.8},
    {"Note", 215.9, 279.4},
    {"Envelope #9", 98.4, 225.4},
    {"Envelope #10", 104.7, 241.3},
    {"Envelope #11", 114.3, 263.5},
    {"Envelope #12", 120.6, 279.4},
    {"Envelope #14", 127, 292.1},
    {"", 0, 0},
    {"", 0, 0},
    {"", 0, 0},
    {"Envelope DL", 110, 220},
    {"Envelope C5", 162, 229},
    {"Envelope C3", 324, 458},
    {"Envelope C4", 229, 324},
    {"Envelope C6", 114, 162},
    {"Envelope C65", 114, 229},
    {"Envelope B4", 250, 353},
    {"Envelope B5", 176, 250},
    {"Envelope B6", 176, 125},
    {"Envelope", 110, 230},
    {"Envelope Monarch", 98.4, 190.5},
    {"6 3/4 Envelope", 92, 165.1},
    {"US Std Fanfold", 377.8, 279.4},
    {"German Std Fanfold", 215.9, 304.8},
    {"German Legal Fanfold", 215.9, 330.2},
    {"B4 (ISO)", 250, 353},
    {"Japanese Postcard", 100, 148},
    {"", 0, 0},
    {"", 0, 0},
    {"", 0, 0},
    {"Envelope Invite", 220, 220},
    {"", 0, 0},
    {"", 0, 0},
    {"Letter Extra", 241.2, 304.7},
    {"Legal Extra", 241.2, 380.9},
    {"Tabloid Extra", 304.7, 457.1},
    {"A4 Extra", 235.3, 322.4},
    {"Letter Transverse", 215.8, 279.3},
    {"A4 Transverse", 210, 297},
    {"Letter Extra Transverse", 241.2, 304.7},
    {"SuperA/SuperA/A4", 227, 356},
    {"SuperB/SuperB/A3", 305, 487},
    {"Letter Plus", 0, 0},
    {"A4 Plus", 210, 330},
    {"A5 Transverse", 148.2, 209.9},
    {"B5 (JIS) Transverse", 182, 257},
    {"A3 Extra", 322.4, 445.5},
    {"A5 Extra", 173.5, 235.3},
    {"B5 (ISO) Extra", 201, 276},
    {"A2", 420, 594},
    {"A3 Transverse", 297, 420},
    {"A3 Extra Transverse", 322, 445},
};

// Paper numbers start at 1 and the array at 0, so paper 9 reads index 8, A4. A number outside the
// table, kUserPaper handling aside, gives null, which the callers test.
const StandardPaper* PaperRow(int paper) {
    return paper >= 1 && paper <= kStandardPaperCount ? &kStandardPapers[paper - 1] : nullptr;
}

// The list every page of the process shares; none until the first SetPaperSizes. Names
// are kept in byte order, the first size of a name read wins.
std::unique_ptr<std::map<std::string, clsDSize>>& PaperSizeList() {
    // A null pointer means no list was ever set or it was dropped; an empty map means one was
    // asked for and nothing was read. The reference returned lets SetPaperSizes replace the list
    // itself.
    static std::unique_ptr<std::map<std::string, clsDSize>> list;
    return list;
}

// Measures first, then writes, so a name of any length fits. The format must take one string and
// two doubles, in that order. The extra byte in the second call is the string's own terminator.
std::string Format(const char* format, const std::string& name, double a, double b) {
    const int n = std::snprintf(nullptr, 0, format, name.c_str(), a, b);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(out.data(), out.size() + 1, format, name.c_str(), a, b);
    return out;
}

// Device units per millimetre across and up.
double UnitsAcross(const clsTransform& t) { return std::hypot(t.A(), t.B()); }
// The length of the transform's second axis, so it stays positive when the page is flipped: C = 0
// and D = -4 give 4. A rotation does not change it either.
double UnitsUp(const clsTransform& t) { return std::hypot(t.C(), t.D()); }

// Drops the fraction toward zero, so -2.7 becomes -2. Values at or beyond a thousand million are
// pinned there, because casting a double that does not fit an int is undefined; not-a-number fails
// the range test and takes the negative limit.
int Truncate(double v) {
    if (!(v > -1e9 && v < 1e9)) return v > 0 ? 1000000000 : -1000000000;
    return static_cast<int>(v);
}

}  // namespace

// 0 by 0 stands both for a number outside the table and for a row without dimensions, so a caller
// cannot tell the two apart from the size.
clsDSize StandardPaperSize(int paper) {
    const StandardPaper* row = PaperRow(paper);
    return row ? clsDSize(row->width, row->height) : clsDSize(0.0, 0.0);
}

std::string StandardPaperName(int paper) {
    const StandardPaper* row = PaperRow(paper);
    return row ? row->name : "";
}

// Entries are joined by semicolons with none at the end, for example
// A4=210.0,297.0;Letter=215.9,279.4. No list and an empty list both give the empty text.
std::string AvailablePaperSizes() {
    std::string out;
    if (!PaperSizeList()) return out;
    for (const auto& [name, size] : *PaperSizeList()) {
        if (!out.empty()) out += ';';
        out += Format("%s=%.1f,%.1f", name, size.Width(), size.Height());
    }
    return out;
}

// Replaces the list for the whole process. An empty folder drops it; any other folder starts a new
// one from the Paper section of paper.txt.
void SetPaperSizes(std::string_view folder) {
    auto& list = PaperSizeList();
    if (folder.empty()) {
        list.reset();
        return;
    }
    // The old list goes before the file is looked for, so a missing file leaves an empty list and
    // not the previous sizes.
    list = std::make_unique<std::map<std::string, clsDSize>>();
    const std::string file = platform::sys::findPath(platform::sys::fromText(folder) / "paper.txt").string();
    platform::sys::FileStatus status;
    if (platform::sys::fileStatus(file, status) != 0) return;
    for (const std::string& name : platform::ini::keyNames(file, "Paper")) {
        const std::string value = platform::ini::readString(file, "Paper", name);
        const std::size_t comma = value.find(',');
        // A value without a comma has no second dimension, and the entry is skipped without
        // stopping the rest.
        if (value.empty() || comma == std::string::npos) continue;
        // The text before the comma is the width and the text after it the height: 210,297 gives
        // 210 by 297.
        const clsDSize size(ParseLeadingDouble(std::string_view(value).substr(0, comma)),
                            ParseLeadingDouble(std::string_view(value).substr(comma + 1)));
        // emplace leaves an existing entry alone, which is what makes the first size of a repeated
        // name win.
        list->emplace(name, size);
    }
}

// Each entry carries its paper number and ends with a bar, the last one too: Letter:1=215.9,279.4|
// comes first.
std::string StandardPaperSizes() {
    std::string out;
    for (int paper = 1; paper <= kStandardPaperCount; ++paper) {
        const StandardPaper& row = kStandardPapers[paper - 1];
        // Leaves out rows without dimensions. This drops Letter Plus as well, which has a name but
        // no size.
        if (!(row.width > 0)) continue;
        char tail[64];
        std::snprintf(tail, sizeof tail, ":%i=%.1f,%.1f|", paper, row.width, row.height);
        out += row.name;
        out += tail;
    }
    return out;
}

// ---- clsPage ----

double clsPage::GetLeftMargin() const {
    // The stored margin is limited only when read, so one too wide for a small sheet comes back in
    // full when the sheet grows.
    const double m = m_dMargins[kLeft];
    return m_dWidth >= m ? m : m_dWidth;
}

// The left margin has first claim on the width and the right one gets what remains. On a 210 wide
// sheet with 150 and 100 stored, the left reads 150 and the right 60.
double clsPage::GetRightMargin() const {
    const double room = m_dWidth - GetLeftMargin(), m = m_dMargins[kRight];
    return m <= room ? m : room;
}

double clsPage::GetBottomMargin() const {
    const double m = m_dMargins[kBottom];
    return m_dHeight >= m ? m : m_dHeight;
}

// As across the sheet, the bottom margin is served first and the top is limited to the height left
// over.
double clsPage::GetTopMargin() const {
    const double room = m_dHeight - GetBottomMargin(), m = m_dMargins[kTop];
    return m <= room ? m : room;
}

// Stores the value as given, leaving the limits to the getters, and notifies even when the value
// is unchanged.
void clsPage::SetMargin(int which, double value) {
    m_dMargins[which] = value;
    Notify(ntPageChanged);
}

void clsPage::SetShowMargins(bool show) {
    if (show == m_bShowMargins) return;
    m_bShowMargins = show;
    Notify(ntPageChanged);
}

// Finds the paper number from the size. 297 by 210 matches A4 turned, so the type becomes 9 and
// portrait false; without a match the type stays kUserPaper and the longer side decides the
// orientation.
void clsPage::SetPaperExtent(double width, double height) {
    m_nPaperType = kUserPaper;
    m_dWidth = width;
    m_dHeight = height;
    m_bPortrait = height >= width;
    for (int paper = 1; paper <= kStandardPaperCount; ++paper) {
        const StandardPaper& row = kStandardPapers[paper - 1];
        // The comparison is exact, so 210.01 by 297 is a user size. The first row that fits wins:
        // 215.9 by 279.4 is Letter, never Note, and 431.8 by 279.4 is Tabloid turned because that
        // row precedes Ledger.
        if (row.width == width && row.height == height) {
            m_nPaperType = static_cast<std::uint16_t>(paper);
            m_bPortrait = true;
            break;
        }
        if (row.width == height && row.height == width) {
            m_nPaperType = static_cast<std::uint16_t>(paper);
            m_bPortrait = false;
            break;
        }
    }
    Notify(ntPaperChanged);
}

void clsPage::SetPortrait(bool portrait) {
    // Without this return a repeated call would swap the sides back while the flag stayed the
    // same.
    if (portrait == m_bPortrait) return;
    m_bPortrait = portrait;
    std::swap(m_dWidth, m_dHeight);
    Notify(ntPaperChanged);
}

// Sends no notice, unlike SetPaperExtent and SetPortrait. A number outside the table leaves the
// page as it was.
void clsPage::SetPaperType(int paper) {
    if (paper == kUserPaper) {
        m_nPaperType = kUserPaper;
        // A user paper has no size of its own: the extent is zero until SetPaperExtent gives one.
        // The orientation flag is kept.
        m_dWidth = m_dHeight = 0.0;
        return;
    }
    const StandardPaper* row = PaperRow(paper);
    if (!row) return;
    m_nPaperType = static_cast<std::uint16_t>(paper);
    // Turned to the page's orientation, so that the extent and the flag agree.
    m_dWidth = m_bPortrait ? row->width : row->height;
    // With the page in landscape, paper 9 becomes 297 wide and 210 high.
    m_dHeight = m_bPortrait ? row->height : row->width;
}

// Paints from the back forward: paper, hatched margins, grid, border, shadow. Later steps cover
// earlier ones, so the order matters. Nothing is drawn in print mode or without a device context.
void clsPage::DrawPage(DrawContext& context, clsPlotGrid* grid) {
    if (context.mode == vmPrint || !context.dc) return;
    gdi::DeviceContext& dc = *context.dc;
    const Rectangle sheet(0.0, 0.0, m_dWidth, m_dHeight);
    const Rectangle device = context.paperToDevice.TransformRect(sheet);
    const int left = Truncate(device.MinX()), top = Truncate(device.MinY());
    const int right = Truncate(device.MaxX()), bottom = Truncate(device.MaxY());

    gdi::Handle paper = gdi::CreateSolidBrush(m_nPaperColour);
    dc.FillRect(gdi::RectL{left, top, right, bottom}, paper);
    // FillRect takes the brush as an argument and does not leave it selected, so it can be deleted
    // at once.
    gdi::DeleteObject(paper);

    gdi::Handle hatch = gdi::CreateHatchBrush(gdi::HS_BDIAGONAL, 0x808080);
    // GDI applies a new brush origin to the next brush selected, so this has to come before the
    // hatch is selected.
    dc.SetBrushOrgEx(context.brushOriginX, context.brushOriginY);
    // In opaque mode the gaps between the hatch lines are filled with the background colour, here
    // the paper's.
    dc.SetBkMode(gdi::OPAQUE);
    dc.SetBkColor(m_nPaperColour);
    gdi::Handle oldBrush = dc.SelectObject(hatch);
    gdi::Handle oldPen = dc.SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
    if (m_bShowMargins && context.mode == vmDesign) {
        const double sx = UnitsAcross(context.paperToDevice), sy = UnitsUp(context.paperToDevice);
        // Millimetres become device units through the scale: at 4 units per millimetre a margin of
        // 10 moves the inner edge by 40.
        const int innerLeft = left + Truncate(sx * m_dMargins[kLeft]);
        const int innerRight = right - Truncate(sx * m_dMargins[kRight]);
        // The null pen's rectangle leaves its right and bottom edge out: one more each way.
        dc.Rectangle(left, top, innerLeft + 1, bottom + 1);
        dc.Rectangle(innerRight, top, right + 1, bottom + 1);
        // The bottom and top strips run only between the inner edges, since the side strips
        // already cover the corners.
        dc.Rectangle(innerLeft, bottom - Truncate(sy * m_dMargins[kBottom]), innerRight + 1, bottom + 1);
        dc.Rectangle(innerLeft, top, innerRight + 1, top + Truncate(sy * m_dMargins[kTop]) + 1);
    }
    if (grid) grid->Draw(context, &sheet);

    // An inside-frame pen keeps its whole width of 2 within the rectangle, so the border does not
    // spill over the sheet's edge.
    gdi::Handle border = gdi::CreatePen(gdi::PS_INSIDEFRAME, 2, 0x000000);
    dc.SelectObject(border);
    // The null brush replaces the hatch; otherwise the border's rectangle would paint over the
    // page and the grid.
    dc.SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
    dc.Rectangle(left, top, right, bottom);

    const std::uint32_t back = context.backColour;
    // Halves red, green and blue separately, with masks so that no bit slips into the next
    // channel: 0xC0C0C0 becomes 0x606060.
    const std::uint32_t halved = ((back & 0xFF) >> 1) | ((((back >> 8) & 0xFF) >> 1) << 8) |
                                 ((((back >> 16) & 0xFF) >> 1) << 16);
    gdi::Handle shadow = gdi::CreatePen(gdi::PS_SOLID, 3, halved);
    dc.SelectObject(shadow);
    // An open line along the bottom and right edges, starting 3 units in from the far corners so
    // that it looks like a shadow cast down and to the right.
    const gdi::PointL drop[3] = {{left + 3, bottom + 1}, {right + 1, bottom + 1}, {right + 1, top + 3}};
    dc.Polyline(drop, 3);

    // The saved brush and pen go back first, because GDI does not delete an object properly while
    // it is selected. Only the first selections were saved, as those returned the caller's
    // objects.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    gdi::DeleteObject(hatch);
    gdi::DeleteObject(border);
    gdi::DeleteObject(shadow);
}

// ---- PlotPage ----

namespace {

// The automation face of a page it does not own. Members go through Read or Write, which look the
// page up on each call and fail with E_FAIL once it is gone.
class PlotPage final : public ObjectBase<PlotPage, IPlotPage> {
public:
    explicit PlotPage(clsPage* page) : m_Page(page) {}

    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<PlotPage, IPlotPage>(IID_IPlotPage)};
        return map;
    }

    HRESULT SetPaperExtent(double w, double h) override {
        return Write([=](clsPage& p) { p.SetPaperExtent(w, h); });
    }
    HRESULT get_PaperWidth(double* out) override {
        return Read(out, [](const clsPage& p) { return p.GetPaperWidth(); });
    }
    HRESULT get_PaperHeight(double* out) override {
        return Read(out, [](const clsPage& p) { return p.GetPaperHeight(); });
    }
    HRESULT get_IsPortrait(VARIANT_BOOL* out) override {
        return Read(out, [](const clsPage& p) { return variant_bool(p.IsPortrait()); });
    }
    HRESULT put_IsPortrait(VARIANT_BOOL value) override {
        // Any nonzero value counts as true, not just the automation value -1.
        return Write([=](clsPage& p) { p.SetPortrait(value != 0); });
    }
    HRESULT get_AvailablePaperSizes(BSTR* out) override {
        // The list belongs to the process, but the call still goes through Read and so fails when
        // this object's page is gone.
        return Read(out, [](const clsPage&) { return bstr_from_utf8(AvailablePaperSizes()); });
    }
    HRESULT get_PaperColour(std::int32_t* out) override {
        return Read(out, [](const clsPage& p) { return static_cast<std::int32_t>(p.GetPaperColour()); });
    }
    HRESULT put_PaperColour(std::int32_t value) override {
        return Write([=](clsPage& p) { p.SetPaperColour(static_cast<std::uint32_t>(value)); });
    }
    HRESULT get_ShowMargins(VARIANT_BOOL* out) override {
        return Read(out, [](const clsPage& p) { return variant_bool(p.GetShowMargins()); });
    }
    HRESULT put_ShowMargins(VARIANT_BOOL value) override {
        return Write([=](clsPage& p) { p.SetShowMargins(value != 0); });
    }
    HRESULT get_LeftMargin(double* out) override {
        return Read(out, [](const clsPage& p) { return p.GetLeftMargin(); });
    }
    HRESULT put_LeftMargin(double v) override {
        return Write([=](clsPage& p) { p.SetLeftMargin(v); });
    }
    HRESULT get_RightMargin(double* out) override {
        return Read(out, [](const clsPage& p) { return p.GetRightMargin(); });
    }
    HRESULT put_RightMargin(double v) override {
        return Write([=](clsPage& p) { p.SetRightMargin(v); });
    }
    HRESULT get_TopMargin(double* out) override {
        return Read(out, [](const clsPage& p) { return p.GetTopMargin(); });
    }
    HRESULT put_TopMargin(double v) override {
        return Write([=](clsPage& p) { p.SetTopMargin(v); });
    }
    HRESULT get_BottomMargin(double* out) override {
        return Read(out, [](const clsPage& p) { return p.GetBottomMargin(); });
    }
    HRESULT put_BottomMargin(double v) override {
        return Write([=](clsPage& p) { p.SetBottomMargin(v); });
    }
    HRESULT SetPaperSizes(BSTR folder) override {
        // The qualified name is needed because this member hides the free function. Capturing by
        // reference is fine here, as Write runs the function before it returns.
        return Write([&](clsPage&) { pagecomposer::SetPaperSizes(bstr_to_utf8(folder)); });
    }
    HRESULT get_StandardPaperSizes(BSTR* out) override {
        return Read(out, [](const clsPage&) { return bstr_from_1252(StandardPaperSizes()); });
    }
    HRESULT get_PaperType(std::int16_t* out) override {
        return Read(out, [](const clsPage& p) { return static_cast<std::int16_t>(p.GetPaperType()); });
    }
    HRESULT put_PaperType(std::int16_t value) override {
        return Write([=](clsPage& p) { p.SetPaperType(value); });
    }

private:
    // S_OK means the page was alive and the setter ran, not that the value was accepted: an
    // unknown paper number also returns S_OK.
    template <class F>
    HRESULT Write(F write) {
        clsPage* page = m_Page.Get();
        if (!page) return E_FAIL;
        write(*page);
        return S_OK;
    }
    template <class T, class F>
    HRESULT Read(T* out, F read) const {
        // The result is cleared before the page is looked up, so a call that fails with E_FAIL
        // leaves zero or a null string and no stale value.
        if (!out) return E_POINTER;
        *out = T{};
        const clsPage* page = m_Page.Get();
        if (!page) return E_FAIL;
        *out = read(*page);
        return S_OK;
    }

    clsModuleHold m_Hold;
    // Weak, so a script holding this object neither keeps the page alive nor reaches a deleted
    // one.
    clsWeakLink<clsPage> m_Page;
};

}  // namespace

// detach hands the new object's reference to the caller, who has to release it.
IPlotPage* MakePlotPage(clsPage* page) { return make_object<PlotPage>(page).detach(); }

}  // namespace pagecomposer
