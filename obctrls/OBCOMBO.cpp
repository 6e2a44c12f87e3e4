/*
 * Hosts a native combo box inside a COM control and draws its items with the shared item painter.
 * The control's WM_CREATE builds the combo box, whose notifications and owner-draw requests come
 * back through main_map, while combo_map and edit_map look at messages sent to the inner windows.
 * The combo box stores pointers to item records instead of strings: a record is made for an
 * insertion and freed when WM_DELETEITEM arrives, or by the inserting code when the insertion is
 * refused. The member table turns automation calls into messages to that window or changes to the
 * fields CreateCombo reads. Changing the style, sorting or fixed height recreates the window and
 * so empties the list.
 */
#include "obctrls/OBCOMBO.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "orbel/COMUTIL.h"
#include "platform/com/bstr.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"
#include "platform/sys/sys.h"
#include "platform/win/display.h"
#include "platform/win/resources.h"
#include "platform/window/window.h"

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;

namespace obcombo {

// The item number Windows passes when there is no item, as for the selection field of an empty
// list.
constexpr std::uint32_t kNoItem = static_cast<std::uint32_t>(-1);

// In WM_COMMAND the notification code sits in the upper half of wParam: 0x00010005 gives 1.
std::int16_t HighWord(std::uintptr_t v) {
    return static_cast<std::int16_t>((v >> 16) & 0xFFFF);
}

std::string Utf8(std::u16string_view text) {
    return com::utf8_from_utf16(text);
}

// The 16-bit and 32-bit readings of a property-set value; nothing for a text.
std::optional<std::int32_t> Number(const com::VARIANT& v) {
    // A true VT_BOOL reads as -1, so flags are tested against 0 and not against 1.
    switch (v.vt) {
    case com::VT_I2: return v.iVal;
    case com::VT_BOOL: return v.boolVal;
    case com::VT_I4: return v.lVal;
    default: return std::nullopt;
    }
}
std::optional<std::int16_t> Short(const com::VARIANT& v) {
    // Keeps the low 16 bits: a 32-bit 70000 becomes 4464.
    if (auto n = Number(v)) return static_cast<std::int16_t>(*n);
    return std::nullopt;
}

}  // namespace obcombo

// The font description a property-set load builds.
struct ObCombo::FontLoad {
    // These defaults stand for values the property set does not name. The size is in whole points.
    std::u16string face = u"Helv";
    std::int64_t size = 12;
    std::int16_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

// ---- life ----

ObCombo::ObCombo(com::ModuleState& module, com::IUnknown* outer)
    : clsOrbelControl(module, outer, {DIID__ObComboEvents}),
      m_clrForeColor(gdi::GetSysColor(gdi::COLOR_WINDOWTEXT)),
      m_clrBackColor(gdi::GetSysColor(gdi::COLOR_WINDOW)) {
    // Made from the colour just initialised, because OnControlColour answers with this brush.
    m_hBackBrush = gdi::CreateSolidBrush(OleColour(m_clrBackColor));
    // The painter keeps a plain pointer to the strip; both are members of the control, so they
    // live equally long.
    m_Painter.m_pIconStrip = &m_IconStrip;
    UseDefaultIcons(m_IconStrip, m_Icons.put_void());
}

ObCombo::~ObCombo() {
    // The windows go first, while the handlers that free the items are still whole.
    InPlaceDeactivate();
    // Deleted after the windows are gone, since they paint their background with it.
    if (m_hBackBrush) gdi::DeleteObject(m_hBackBrush);
    // The strip and the painter hold borrowed handles: the bitmap belongs to m_Icons and the font
    // to the font object.
    m_IconStrip.m_hBitmap = 0;
    m_Painter.m_hFont = 0;
    // Balances the AddRefHfont made in ApplyFont.
    if (m_HeldFont && m_hHeldFont) m_HeldFont->ReleaseHfont(m_hHeldFont);
}

// ---- helpers ----

std::intptr_t ObCombo::Send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) const {
    // Without a window the answer is the same CB_ERR a failed message gives, so callers need one
    // check for both.
    return m_hCombo ? win::SendMessage(m_hCombo, message, wParam, lParam) : win::CB_ERR;
}

std::int32_t ObCombo::ListCount() const {
    return m_hCombo ? static_cast<std::int32_t>(Send(win::CB_GETCOUNT)) : 0;
}

ItemRecord ObCombo::Record(std::int32_t i) const {
    // Widening through a signed type keeps -1 as all ones in wParam; the combo box answers CB_ERR
    // for an index without an item, which becomes a null record here.
    const std::intptr_t data = Send(win::CB_GETITEMDATA, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(i)));
    return data == win::CB_ERR ? nullptr : reinterpret_cast<ItemRecord>(data);
}

const char* ObCombo::ItemText(std::int32_t i) const {
    // The text lives inside the record, so it is valid until the item is deleted or replaced.
    return ItemRecordText(Record(i), nullptr);
}

void ObCombo::Invalidate() const {
    if (m_hCombo) win::InvalidateRect(m_hCombo, nullptr, true);
}

// Runs the painter in measuring mode and returns the rectangle it leaves. The fallback to the
// control's window matters during creation, when Windows can ask for item sizes before
// CreateWindowEx has returned and m_hCombo is set.
gdi::RectL ObCombo::Measure(const char* text) {
    gdi::RectL r;
    const win::HWND on = m_hCombo ? m_hCombo : window();
    const win::HDC dc = win::GetDC(on);
    m_Painter.DrawItemText(IPF_MEASURE, gdi::DeviceContext::fromHandle(dc), &r, text ? text : "", nullptr);
    win::ReleaseDC(on, dc);
    return r;
}

// Swaps an item's record by deleting the item and inserting a new one at the same index. A null
// text or itemData keeps the old value.
void ObCombo::ReplaceItem(std::int32_t i, const std::string* text, const std::int32_t* itemData) {
    const auto at = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(i));
    // Both are read before the deletion, because deleting the item loses the selection and may
    // scroll the list.
    const bool selected = Send(win::CB_GETCURSEL) == i;
    const bool top = Send(win::CB_GETTOPINDEX) == i;
    // A copy is needed: the deletion below frees the old record through WM_DELETEITEM, and the
    // text pointer with it.
    std::string oldText;
    std::int32_t oldData = 0;
    if (const char* t = ItemRecordText(Record(i), &oldData)) oldText = t;
    Send(win::CB_DELETESTRING, at);
    ItemRecord record = MakeItemRecord(text ? text->c_str() : oldText.c_str(), itemData ? *itemData : oldData);
    // In place even when sorted; -1 and the count append; any other missing index is refused.
    if (Send(win::CB_INSERTSTRING, at, reinterpret_cast<std::intptr_t>(record)) < 0) FreeItemRecord(record);
    if (selected) Send(win::CB_SETCURSEL, at);
    if (top) Send(win::CB_SETTOPINDEX, at);
}

// Inserts at a given index or, without one, lets the combo box choose the place, which is the
// sorted one under CBS_SORT. A refused insertion still returns S_OK; NewIndex then holds the
// negative answer.
HRESULT ObCombo::AddItem(const std::string& text, com::VARIANT* index) {
    std::int32_t at = -1;
    // An omitted optional argument arrives as VT_ERROR, which is why that type counts as no index.
    const bool placed = index && index->vt != com::VT_ERROR;
    // Checked before the record is made, so there is nothing to free on this way out.
    if (placed && !VariantToLong(index, -1, &at)) return com::DISP_E_TYPEMISMATCH;
    ItemRecord record = MakeItemRecord(text.c_str(), 0);
    const auto word = reinterpret_cast<std::intptr_t>(record);
    const std::intptr_t r = placed ? Send(win::CB_INSERTSTRING, static_cast<std::uintptr_t>(std::intptr_t{at}), word)
                                   : Send(win::CB_ADDSTRING, 0, word);
    m_nNewIndex = static_cast<std::int16_t>(r);
    // The combo box did not take the record, so no WM_DELETEITEM will come for it.
    if (r < 0) FreeItemRecord(record);
    return com::S_OK;
}

// Finds the widest item from first to last, both included; a missing bound stands for that end of
// the list. An empty list also resets the horizontal extent to 0.
HRESULT ObCombo::ItemWidth(com::VARIANT* first, com::VARIANT* last, std::int32_t* width) {
    const std::int32_t count = ListCount();
    if (count <= 0) {
        Send(win::CB_SETHORIZONTALEXTENT, 0);
        return com::S_FALSE;  // no result written
    }
    std::int32_t from = -1, to = -1;
    if (!VariantToLong(first, -1, &from) || !VariantToLong(last, -1, &to)) return com::DISP_E_TYPEMISMATCH;
    if (from == -1) from = 0;
    if (to == -1) to = count - 1;
    if (from < 0 || from > to || to >= count) return com::E_FAIL;
    // The whole list is measured afresh, but a partial range starts from the current extent and
    // cannot fall below it. With an extent of 120, items measuring 80 and 90 still give 120.
    std::int32_t widest =
        from == 0 && to == count - 1 ? 0 : static_cast<std::int32_t>(Send(win::CB_GETHORIZONTALEXTENT));
    for (std::int32_t i = from; i <= to; ++i) widest = std::max(widest, Measure(ItemText(i)).right);
    *width = widest;
    return com::S_OK;
}

// With an edit field the text is what the user typed; otherwise it is the selected item's text, or
// empty when nothing is selected.
std::string ObCombo::Text() const {
    if (EditStyle()) {
        if (!m_hCombo) return {};
        const auto length = static_cast<int>(win::SendMessage(m_hCombo, win::WM_GETTEXTLENGTH, 0, 0));
        // One more byte than the text length, for the terminating zero. The clamp keeps a negative
        // answer from becoming a huge size.
        std::vector<char> buffer(static_cast<std::size_t>(std::max(0, length)) + 1, 0);
        win::GetWindowText(m_hCombo, buffer.data(), static_cast<int>(buffer.size()));
        return buffer.data();
    }
    const char* t = ItemText(static_cast<std::int32_t>(Send(win::CB_GETCURSEL)));
    return t ? t : "";
}

// Without an edit field this changes the text of the selected item and does not search the list
// for a match. With nothing selected it changes nothing and leaves the dirty flag alone.
void ObCombo::PutText(const std::string& text) {
    if (EditStyle()) {
        if (m_hCombo) win::SetWindowText(m_hCombo, text.c_str());
        set_dirty(true);
        return;
    }
    const auto selected = static_cast<std::int32_t>(Send(win::CB_GETCURSEL));
    if (selected < 0) return;
    ReplaceItem(selected, &text, nullptr);
    set_dirty(true);
}

void ObCombo::SetBackColor(std::uint32_t colour) {
    m_clrBackColor = colour;
    const gdi::Handle old = m_hBackBrush;
    // The new brush is in place before the old one is deleted, so m_hBackBrush does not name a
    // deleted brush in between.
    m_hBackBrush = gdi::CreateSolidBrush(OleColour(colour));
    if (old) gdi::DeleteObject(old);
}

// ---- creation, rebuild, font ----

void ObCombo::CreateCombo() {
    // Builds the combo box from the current fields. ApplyFont runs up to three times: first so the
    // painter has a font if sizes are asked for during creation, then to set the heights on the
    // new window, and last to give the edit field its font.
    CurrentFont();  // the ambient font's clone when none is set
    ApplyFont();
    // CBS_HASSTRINGS is left out on purpose: with owner drawing, the combo box then keeps the
    // record pointer given to it as the item's data.
    std::uint32_t style = win::WS_CHILD | win::WS_VISIBLE | win::WS_VSCROLL | win::CBS_AUTOHSCROLL;
    switch (m_nStyle) {
    case ocComboDropDown: style |= win::CBS_DROPDOWN; break;
    case ocComboSimple: style |= win::CBS_SIMPLE; break;
    case ocComboDropDownList: style |= win::CBS_DROPDOWNLIST; break;
    default: break;
    }
    // Sorting without strings makes Windows ask for the order through WM_COMPAREITEM, which
    // main_map answers.
    if (m_bSorted) style |= win::CBS_SORT;
    style |= m_bFixedHeight ? win::CBS_OWNERDRAWFIXED : win::CBS_OWNERDRAWVARIABLE;
    win::RECT client{};
    win::GetClientRect(window(), &client);
    m_hCombo = win::CreateWindowEx(win::WS_EX_CLIENTEDGE, win::COMBOBOX_CLASS, style, 0, 0, client.right, client.bottom,
                                   window());
    if (!m_hCombo) return;
    // The routing needs the handle, so messages sent during creation do not pass through
    // combo_map.
    RouteContainedWindow(m_hCombo, combo_map());
    ApplyFont();
    // The edit field is a child the combo box makes for itself. A drop-down list has none, and
    // m_hEdit then stays 0.
    for (win::HWND child = win::GetWindow(m_hCombo, win::GW_CHILD); child;
         child = win::GetWindow(child, win::GW_HWNDNEXT)) {
        char name[16];
        win::GetClassName(child, name, sizeof name);
        if (platform::sys::equalsNoCase(name, "EDIT")) {
            m_hEdit = child;
            RouteContainedWindow(m_hEdit, edit_map());
            ApplyFont();
            break;
        }
    }
}

void ObCombo::Rebuild() {
    // Without a window there is nothing to rebuild; CreateCombo reads the changed fields when it
    // runs.
    if (!m_hCombo) return;
    win::DestroyWindow(m_hCombo);  // its items go with it
    m_hCombo = m_hEdit = 0;
    CreateCombo();
}

// Passes the current font to the painter, the edit field and the item heights, and tells the
// container if the control's size has to follow. It can run before the windows exist and does the
// parts that are possible then. Fails when there is no font or no font handle.
HRESULT ObCombo::ApplyFont() {
    com::IFont* font = CurrentFont();
    if (!font) return com::E_FAIL;
    gdi::Handle handle = 0;
    font->get_hFont(&handle);
    // The painter keeps drawing with this handle after the font object changes.
    if (handle != m_hHeldFont || font != m_HeldFont.get()) {
        // The new handle is held before the old one is released, so a handle shared by both is not
        // dropped in between. The test above keeps repeated calls from piling up references.
        if (handle) font->AddRefHfont(handle);
        if (m_HeldFont && m_hHeldFont) m_HeldFont->ReleaseHfont(m_hHeldFont);
        m_HeldFont = com::Ptr<com::IFont>::retain_raw(font);
        m_hHeldFont = handle;
    }
    m_Painter.m_hFont = handle;
    if (m_hEdit) win::SendMessage(m_hEdit, win::WM_SETFONT, static_cast<std::uintptr_t>(handle), 1);
    if (m_hCombo) {
        // An empty text measures the height of a plain line. The result also sizes the open list
        // in OnCommand.
        const win::HDC dc = win::GetDC(m_hCombo);
        gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(dc);
        gdi::RectL r;
        m_Painter.DrawItemText(IPF_MEASURE, d, &r, "", nullptr);
        m_nItemHeight = r.bottom - r.top;
        // With variable heights the items are sized one by one through WM_MEASUREITEM instead.
        if (m_bFixedHeight) Send(win::CB_SETITEMHEIGHT, 0, m_nItemHeight);
        gdi::TextMetric tm;
        if (d) {
            // The metrics are those of the selected font, so it is selected for the query and the
            // previous one put back.
            const gdi::Handle old = d->SelectObject(handle);
            d->GetTextMetrics(tm);
            d->SelectObject(old);
        }
        win::ReleaseDC(m_hCombo, dc);
        // Index -1 addresses the selection field instead of a list item. A font 16 high with no
        // external leading gives 16 + 0 + 2 = 18.
        Send(win::CB_SETITEMHEIGHT, static_cast<std::uintptr_t>(-1), tm.tmHeight + tm.tmExternalLeading + 2);
        // The new field height changes the combo box's own height, so the container is asked to
        // make the control match. A simple combo box is left out because its list is permanently
        // open and takes the height it is given.
        auto site = com::Ptr<com::IOleInPlaceSite>::query(clientSite(), com::IID_IOleInPlaceSite);
        if (site && window() && m_nStyle != ocComboSimple) {
            win::RECT own{}, combo{};
            win::GetWindowRect(window(), &own);
            win::GetWindowRect(m_hCombo, &combo);
            // The container expects coordinates in the parent's client area, so the corner is
            // converted from the screen. Position is kept; width and height come from the combo
            // box.
            win::POINT at{own.left, own.top};
            win::ScreenToClient(win::GetParent(window()), &at);
            const com::RECTL position{at.x, at.y, at.x + (combo.right - combo.left), at.y + (combo.bottom - combo.top)};
            site->OnPosRectChange(&position);
        }
    }
    return handle ? com::S_OK : com::E_FAIL;
}

// Assignment by value takes a clone, so later changes to the caller's font do not reach the
// control. By reference the caller's object itself is kept.
HRESULT ObCombo::PutFont(com::IDispatch* given, bool byReference) {
    auto font = com::Ptr<com::IFont>::query(given, com::IID_IFont);
    if (!font) return com::E_FAIL;
    if (!byReference) {
        com::Ptr<com::IFont> clone;
        if (FAILED(font->Clone(clone.put()))) return com::E_FAIL;
        font = std::move(clone);
    }
    SetFont(std::move(font));
    set_dirty(true);
    ApplyFont();
    return com::S_OK;
}

// Accepts bitmap pictures alone. By reference it shares the caller's picture; by value it copies
// the bitmap and wraps the copy in a new picture. The old icons stay in use if a step before the
// switch fails.
HRESULT ObCombo::PutIcons(com::IDispatch* given, bool byReference) {
    auto picture = com::Ptr<com::IPicture>::query(given, com::IID_IPicture);
    com::SHORT type = com::PICTYPE_NONE;
    if (!picture || FAILED(picture->get_Type(&type)) || type != com::PICTYPE_BITMAP) return com::E_FAIL;
    com::OLE_HANDLE handle = 0;
    picture->get_Handle(&handle);
    com::Ptr<com::IPicture> kept;
    if (byReference) {
        kept = picture;
    } else {
        const gdi::Handle copy = CopyBitmap(static_cast<gdi::Handle>(handle));
        if (!copy) return com::E_FAIL;
        com::PICTDESC desc;
        desc.picType = com::PICTYPE_BITMAP;
        desc.bmp.hbitmap = copy;
        // The 1 makes the new picture own the copied bitmap. If no picture was made, nobody owns
        // the copy, so it is deleted here.
        if (FAILED(com::OleCreatePictureIndirect(&desc, com::IID_IPicture, 1, kept.put_void()))) {
            gdi::DeleteObject(copy);
            return com::E_FAIL;
        }
        kept->get_Handle(&handle);
    }
    // The strip borrows the handle, so kept has to move into m_Icons to hold the bitmap alive.
    m_IconStrip.m_hBitmap = static_cast<gdi::Handle>(handle);
    m_IconStrip.RebuildMask();
    m_Icons = std::move(kept);  // the old picture (and its bitmap) go after the strip let go
    set_dirty(true);
    Invalidate();
    return com::S_OK;
}

// ---- the in-place object ----

HRESULT ObCombo::SetObjectRects(const com::RECTL* position, const com::RECTL* clip) {
    // The base class places the control's window; the combo box is then stretched over it from its
    // top left corner.
    const HRESULT hr = clsOrbelControl::SetObjectRects(position, clip);
    if (m_hCombo && position)
        win::SetWindowPos(m_hCombo, 0, 0, 0, position->right - position->left, position->bottom - position->top,
                          win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    return hr;
}

// A closed combo box sets its own height, so the requested height is replaced by the actual one
// and just the width is taken from the caller. A height of 24 pixels at 96 dots per inch becomes
// 635 hundredths of a millimetre.
HRESULT ObCombo::SetExtent(com::DWORD aspect, const com::SIZEL* size) {
    if (!size || !m_hCombo || m_nStyle == ocComboSimple) return clsOrbelControl::SetExtent(aspect, size);
    win::RECT r{};
    win::GetWindowRect(m_hCombo, &r);
    const com::SIZEL fitted{size->cx, com::pixels_to_himetric(r.bottom - r.top, win::displayProfile().dpiY)};
    return clsOrbelControl::SetExtent(aspect, &fitted);
}

// ---- property sets ----

HRESULT ObCombo::SetData(const com::FORMATETC* format, com::STGMEDIUM* medium, com::BOOL release) {
    // ApplyPropertySetValue collects font values in this object while it exists, so a single font
    // can be made from them at the end.
    m_pFontLoad = std::make_unique<FontLoad>();
    const HRESULT hr = clsOrbelControl::SetData(format, medium, release);
    // Moved out before the result is tested, so a failed load leaves no description behind either.
    const std::unique_ptr<FontLoad> load = std::move(m_pFontLoad);
    if (hr != com::S_OK) return hr;
    // Made from the description whether or not the set named any font value.
    com::FONTDESC desc;
    desc.lpstrName = load->face.c_str();
    // A currency value counts ten-thousandths, so 12 points are stored as 120000.
    desc.cySize.int64 = load->size * 10000;
    desc.sWeight = load->weight;
    desc.sCharset = 1;
    desc.fItalic = load->italic;
    desc.fUnderline = load->underline;
    desc.fStrikethrough = load->strike;
    com::Ptr<com::IFontDisp> made;
    // If the font cannot be made, the current one stays.
    if (SUCCEEDED(com::OleCreateFontIndirect(&desc, com::IID_IFontDisp, made.put_void()))) {
        SetFont(com::Ptr<com::IFont>::query(made.get(), com::IID_IFont));
        ApplyFont();
    }
    return hr;
}

void ObCombo::ApplyPropertySetValue(const std::string& name, const com::VARIANT& value) {
    using namespace obcombo;
    // Null outside SetData, in which case font names and attributes are ignored.
    FontLoad* font = m_pFontLoad.get();
    if (name == "FontName") {
        if (!font) return;
        // Accepts a wide or a narrow string; another type leaves the face as it was.
        if (value.vt == com::VT_BSTR) font->face = std::u16string(com::bstr_view(value.bstrVal));
        else if (value.vt == com::VT_LPSTR && value.pszVal) font->face = com::utf16_from_utf8(value.pszVal);
        return;
    }
    const auto n = Number(value);
    // The names below need a number, so a text or other type is skipped without an error.
    if (!n) return;
    const auto s = Short(value);
    // Style, Sorted and FixedHeight are just stored here; they reach the window when CreateCombo
    // next runs.
    if (name == "DropDownRows") m_nDropDownRows = *s;
    else if (name == "FixedHeight") m_bFixedHeight = *s != 0;
    else if (name == "Sorted") m_bSorted = *s != 0;
    else if (name == "Style") m_nStyle = *s;
    else if (name == "ForeColor") m_clrForeColor = static_cast<std::uint32_t>(*n);
    else if (name == "BackColor") SetBackColor(static_cast<std::uint32_t>(*n));
    else if (!font) return;
    else if (name == "FontBold") font->weight = *s ? 700 : 400;
    else if (name == "FontItalic") font->italic = *s != 0;
    else if (name == "FontUnderline") font->underline = *s != 0;
    else if (name == "FontStrikethru") font->strike = *s != 0;
    else if (name == "FontSize") font->size = *s;
}

// ---- messages ----

void ObCombo::UserDrawHook::Draw(gdi::DeviceContext* dc, const gdi::RectL& rect, const char*) {
    // Lets the container draw part of an item. The item number comes from m_nDrawingItem, which
    // OnDrawItem sets before it starts the painter.
    com::EventArgs args;
    args.value(static_cast<std::int32_t>(dc ? dc->handle() : 0))
        .value(owner.m_nDrawingItem)
        .value(rect.left)
        .value(rect.top)
        .value(rect.right)
        .value(rect.bottom);
    owner.FireEvent(DISPID_COMBO_USERDRAW, args);
}

std::intptr_t ObCombo::OnMeasureItem(const win::Message& m) {
    using namespace obcombo;
    auto* mi = reinterpret_cast<win::MEASUREITEMSTRUCT*>(m.lParam);
    if (!mi) return 0;
    // The record comes from the message itself, so no lookup by index is needed. With a fixed
    // height one size serves the whole list, and an empty text is measured.
    const char* text = !m_bFixedHeight && mi->itemID != kNoItem
                           ? ItemRecordText(reinterpret_cast<ItemRecord>(mi->itemData), nullptr)
                           : "";
    const gdi::RectL r = Measure(text);
    // One is added to the measured extent and the result kept from going negative, because the
    // fields are unsigned: a rectangle from 0 to 16 gives 17.
    mi->itemHeight = static_cast<std::uint32_t>(std::max(0, r.bottom - r.top + 1));
    mi->itemWidth = static_cast<std::uint32_t>(std::max(0, r.right - r.left + 1));
    return 1;
}

// Chooses the colours, then hands the item to the painter. Both the painter's fields and the
// device context get them.
std::intptr_t ObCombo::OnDrawItem(const win::Message& m) {
    using namespace obcombo;
    auto* di = reinterpret_cast<win::DRAWITEMSTRUCT*>(m.lParam);
    gdi::DeviceContext* d = di ? gdi::DeviceContext::fromHandle(di->hDC) : nullptr;
    if (!d) return 0;
    const char* text = di->itemID == kNoItem ? "" : ItemRecordText(reinterpret_cast<ItemRecord>(di->itemData), nullptr);
    gdi::Colour fore = OleColour(m_clrForeColor), back = OleColour(m_clrBackColor);
    // The disabled colour is chosen after this and replaces just the text colour, so a selected
    // item in a disabled control keeps the highlight background.
    if (di->itemState & win::ODS_SELECTED) {
        back = gdi::GetSysColor(gdi::COLOR_HIGHLIGHT);
        fore = gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT);
    }
    // The library's own choice for a disabled control: the inactive caption colour.
    if (win::GetWindowLong(window(), win::GWL_STYLE) & win::WS_DISABLED)
        fore = gdi::GetSysColor(gdi::COLOR_INACTIVECAPTION);
    m_Painter.m_crDrawing = fore;
    m_Painter.m_crSecond = back;
    d->SetTextColor(fore);
    d->SetBkColor(back);
    // A copy, because the painter takes the rectangle by pointer.
    gdi::RectL r = di->rcItem;
    // Set before the painter runs, since UserDrawHook::Draw reports this number to the container;
    // it is -1 when there is no item.
    m_nDrawingItem = static_cast<std::int32_t>(di->itemID);
    m_Painter.DrawItemText(IPF_INDENT | (di->itemState & win::ODS_FOCUS ? IPF_FOCUS : 0), d, &r, text ? text : "",
                           &m_UserDraw);
    return 1;
}

std::intptr_t ObCombo::OnCommand(const win::Message& m) {
    using namespace obcombo;
    switch (HighWord(m.wParam)) {
    case win::CBN_SELCHANGE:
        // The combo box holds no strings, so it cannot fill the edit field by itself. The text is
        // put in before the event fires, so a Click handler that reads Text sees the new choice.
        if (EditStyle() && m_hEdit) {
            const char* t = ItemText(static_cast<std::int32_t>(Send(win::CB_GETCURSEL)));
            win::SetWindowText(m_hEdit, t ? t : "");
        }
        FireEvent(DISPID_COMBO_CLICK);
        break;
    case win::CBN_EDITCHANGE:
        FireEvent(DISPID_COMBO_CHANGE);
        break;
    case win::CBN_DROPDOWN: {
        if (m_hCombo) {
            win::RECT r{};
            win::GetWindowRect(m_hCombo, &r);
            // The sign of DropDownRows is a separate switch read in combo_map; the number of rows
            // is its size without the sign.
            const int rows = std::abs(static_cast<int>(m_nDropDownRows));
            // The window's height includes the open list. A closed height of 24, items of 16 and 8
            // rows give 24 + 16 * 9 + 8 = 176.
            win::SetWindowPos(m_hCombo, 0, 0, 0, r.right - r.left, (r.bottom - r.top) + m_nItemHeight * (rows + 1) + 8,
                              win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
        }
        FireEvent(DISPID_COMBO_DROPDOWN);
        break;
    }
    default: break;
    }
    return 0;
}

// Called for the edit field and for the list. The returned brush paints their background and stays
// owned by the control.
std::intptr_t ObCombo::OnControlColour(const win::Message& m) {
    if (gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(static_cast<win::HDC>(m.wParam))) {
        d->SetTextColor(OleColour(m_clrForeColor));
        d->SetBkColor(OleColour(m_clrBackColor));
    }
    return static_cast<std::intptr_t>(m_hBackBrush);
}

// One handler for three key events: id picks the event, and withShift adds the shift state as a
// second argument for KeyDown and KeyUp but not for KeyPress.
template <com::DISPID id, bool withShift>
std::intptr_t ObCombo::OnKey(ObCombo& c, const win::Message& m, bool& handled) {
    // The sink's changes are not used: the key goes on to the edit field as it came.
    auto key = static_cast<std::int16_t>(m.wParam);
    // Both values are local variables that the arguments refer to, so they must live until
    // FireEvent returns.
    std::int16_t shift = GetShiftState();
    com::EventArgs args;
    args.i2(&key);
    if (withShift) args.i2(&shift);
    c.FireEvent(id, args);
    handled = false;
    return 0;
}

std::intptr_t ObCombo::OnButtonDown(ObCombo& c, const win::Message&, bool& handled) {
    // A click inside the combo box or its edit field first gives the focus to the control's own
    // window. The click itself then goes on to the native window, because handled is false.
    win::SetFocus(c.window());
    handled = false;
    return 0;
}

std::span<const MessageRoute<ObCombo>> ObCombo::main_map() {
    using M = const win::Message&;
    // Messages to the control's own window, which is the combo box's parent and so receives its
    // notifications. The table is static because the returned span points into it.
    static constexpr MessageRoute<ObCombo> map[] = {
        {win::WM_SETFOCUS, &ObCombo::OnFocusMessage},
        {win::WM_KILLFOCUS, &ObCombo::OnFocusMessage},
        {win::WM_CREATE,
         [](ObCombo& c, M, bool&) -> std::intptr_t {
             // Returning 0 lets the window's creation go on.
             c.CreateCombo();
             return 0;
         }},
        {win::WM_COMMAND, [](ObCombo& c, M m, bool&) { return c.OnCommand(m); }},
        {win::WM_CTLCOLOREDIT, [](ObCombo& c, M m, bool&) { return c.OnControlColour(m); }},
        {win::WM_CTLCOLORLISTBOX, [](ObCombo& c, M m, bool&) { return c.OnControlColour(m); }},
        {win::WM_MEASUREITEM, [](ObCombo& c, M m, bool&) { return c.OnMeasureItem(m); }},
        {win::WM_DRAWITEM, [](ObCombo& c, M m, bool&) { return c.OnDrawItem(m); }},
        {win::WM_COMPAREITEM,
         [](ObCombo&, M m, bool&) -> std::intptr_t {
             // Orders two records for a sorted list. A missing record counts as equal.
             const auto* ci = reinterpret_cast<const win::COMPAREITEMSTRUCT*>(m.lParam);
             if (!ci) return 0;
             const char* a = ItemRecordText(reinterpret_cast<ItemRecord>(ci->itemData1), nullptr);
             const char* b = ItemRecordText(reinterpret_cast<ItemRecord>(ci->itemData2), nullptr);
             if (!a || !b) return 0;
             // Uppercase sorts before lowercase: "Z" is 0x5A and "a" is 0x61.
             const int order = std::strcmp(a, b);  // unsigned bytes, case-sensitive
             return order < 0 ? -1 : (order > 0 ? 1 : 0);
         }},
        {win::WM_DELETEITEM,
         [](ObCombo&, M m, bool&) -> std::intptr_t {
             // The one place where a stored record is freed. Deleting an item, clearing the list
             // and destroying the window lead here, so code that removes items must not free the
             // record as well.
             if (const auto* di = reinterpret_cast<const win::DELETEITEMSTRUCT*>(m.lParam))
                 FreeItemRecord(reinterpret_cast<ItemRecord>(di->itemData));
             return 1;
         }},
    };
    return map;
}

std::span<const MessageRoute<ObCombo>> ObCombo::combo_map() {
    using namespace obcombo;
    using M = const win::Message&;
    static constexpr MessageRoute<ObCombo> map[] = {
        {win::WM_NCDESTROY,
         [](ObCombo& c, M, bool& handled) -> std::intptr_t {
             // Has to come before the handle is cleared, because Send does nothing without
             // m_hCombo.
             c.Send(win::CB_RESETCONTENT);  // every record released before the window goes
             // From here on Send answers CB_ERR, so members called later behave as for an empty
             // list.
             c.m_hCombo = c.m_hEdit = 0;
             handled = false;
             return 0;
         }},
        {win::WM_GETTEXT,
         [](ObCombo&, M, bool& handled) -> std::intptr_t {
             handled = false;
             return 0;
         }},
        {win::WM_LBUTTONDOWN, &ObCombo::OnButtonDown},
        {win::WM_COMMAND,
         [](ObCombo& c, M m, bool& handled) -> std::intptr_t {
             // A negative row count on a drop-down list clicks at every move inside the list.
             if (HighWord(m.wParam) == win::LBN_SELCHANGE && c.m_nStyle == ocComboDropDownList && c.m_nDropDownRows < 0)
                 c.FireEvent(DISPID_COMBO_CLICK);
             handled = false;
             return 0;
         }},
    };
    return map;
}

std::span<const MessageRoute<ObCombo>> ObCombo::edit_map() {
    // Key events are taken from the edit field, so a drop-down list, which has none, does not
    // raise them here.
    static constexpr MessageRoute<ObCombo> map[] = {
        {win::WM_KEYUP, &ObCombo::OnKey<DISPID_COMBO_KEYUP, true>},
        {win::WM_CHAR, &ObCombo::OnKey<DISPID_COMBO_KEYPRESS, false>},
        {win::WM_KEYDOWN, &ObCombo::OnKey<DISPID_COMBO_KEYDOWN, true>},
        {win::WM_LBUTTONDOWN, &ObCombo::OnButtonDown},
    };
    return map;
}

// ---- the type library's entries ----

const com::CoClassDesc& ObCombo::coclass_desc() {
    return *com::find_coclass(FormWidgetsLibrary, CLSID_ObCombo);
}

std::span<const com::PropertyMapEntry> ObCombo::property_map() {
    // Pairs property names with dispatch numbers. The negative ones are OLE's stock properties,
    // such as -513 for ForeColor. List contents and run-time state, such as List or NewIndex, are
    // not in it.
    static constexpr com::PropertyMapEntry map[] = {
        {"ForeColor", -513}, {"BackColor", -501},    {"Text", -517},
        {"Font", -512},      {"Enabled", -514},      {"Sorted", 6},
        {"IconWidth", 8},    {"IconHeight", 9},      {"IconTransparentColor", 10},
        {"Style", 13},       {"FixedHeight", 14},    {"DropDownRows", 15},
        {"TabWidth", 16},
    };
    return map;
}

// ---- the members, in type-library order ----

namespace obcombo {

// Writes a 16-bit result and keeps the low half of the value.
HRESULT ReturnI2(const com::Call& c, std::int32_t value) {
    c.result->vt = com::VT_I2;
    c.result->iVal = static_cast<std::int16_t>(value);
    return com::S_OK;
}
HRESULT ReturnI4(const com::Call& c, std::int32_t value) {
    c.return_i4(value);
    return com::S_OK;
}
HRESULT ReturnBool(const com::Call& c, bool value) {
    c.return_bool(value);
    return com::S_OK;
}

}  // namespace obcombo

template <class T>
HRESULT ObCombo::PutRebuilding(T& field, T value) {
    // Leaving early matters because a rebuild destroys the window and its items. The field is set
    // before Rebuild since CreateCombo reads it.
    if (value == field) return com::S_OK;  // the same value keeps the list
    field = value;
    set_dirty(true);
    Rebuild();
    return com::S_OK;
}

// Builds the table once, on the first call. The entries have no names, so their order is what ties
// them to the members of the interface.
const com::MemberTable& ObCombo::member_table() {
    using namespace obcombo;
    using C = const com::Call&;
    // The helpers are static so the lambdas below can use them without a capture, which they need
    // to convert to plain function pointers.
    static ObCombo* (*const of)(void*) = [](void* s) { return static_cast<ObCombo*>(s); };
    // A list-type read in design mode fails; else the read's answer.
    static HRESULT (*const listRead)(void*, C, HRESULT (*)(ObCombo&, C)) = [](void* s, C c,
                                                                               HRESULT (*read)(ObCombo&, C)) {
        // The mode is checked first, so a refused read does not touch the list.
        return of(s)->IsUserMode() ? read(*of(s), c) : com::CTL_E_GETNOTSUPPORTED;
    };
    // Each state change of a plain property marks the control dirty.
    static HRESULT (*const dirtied)(void*) = [](void* s) {
        of(s)->set_dirty(true);
        return com::S_OK;
    };
    // Entries follow the type library, with a property's read before its write. Inserting,
    // removing or moving one shifts those after it onto other members.
    static const com::Invoker invokers[] = {
        // ForeColor
        [](void* s, C c) { return ReturnI4(c, static_cast<std::int32_t>(of(s)->m_clrForeColor)); },
        [](void* s, C c) -> HRESULT {
            ObCombo& o = *of(s);
            const auto v = static_cast<std::uint32_t>(c.i4(0));
            // Compares the raw OLE values, so a system colour and a plain colour that look alike
            // still count as different.
            if (v == o.m_clrForeColor) return com::S_OK;
            o.m_clrForeColor = v;
            o.Invalidate();
            return dirtied(s);
        },
        // BackColor
        [](void* s, C c) { return ReturnI4(c, static_cast<std::int32_t>(of(s)->m_clrBackColor)); },
        [](void* s, C c) -> HRESULT {
            ObCombo& o = *of(s);
            const auto v = static_cast<std::uint32_t>(c.i4(0));
            if (v == o.m_clrBackColor) return com::S_OK;
            // Also replaces the brush used behind the edit field and the list.
            o.SetBackColor(v);
            o.Invalidate();
            return dirtied(s);
        },
        // Text
        [](void* s, C c) -> HRESULT {
            ObCombo& o = *of(s);
            if (!o.EditStyle() && !o.IsUserMode()) c.return_text(u"(not available)");
            else c.return_text(com::utf16_from_utf8(o.Text()));
            return com::S_OK;
        },
        [](void* s, C c) -> HRESULT {
            of(s)->PutText(Utf8(c.text(0)));
            return com::S_OK;
        },
        // Font: get, put (a clone), putref (the object itself)
        [](void* s, C c) -> HRESULT {
            auto disp = com::Ptr<com::IDispatch>::query(of(s)->CurrentFont(), com::IID_IFontDisp);
            if (!disp) return com::E_FAIL;
            c.return_dispatch(disp.get());
            return com::S_OK;
        },
        [](void* s, C c) { return of(s)->PutFont(c.dispatch(0), false); },
        [](void* s, C c) { return of(s)->PutFont(c.dispatch(0), true); },
        // Enabled: the combo box window's own state, nothing kept without it
        [](void* s, C c) { return ReturnBool(c, of(s)->m_hCombo && win::IsWindowEnabled(of(s)->m_hCombo)); },
        [](void* s, C c) -> HRESULT {
            // Without a window the value is dropped, and the control is not marked dirty.
            if (!of(s)->m_hCombo) return com::S_OK;
            win::EnableWindow(of(s)->m_hCombo, c.boolean(0));
            return dirtied(s);
        },
        // List(index)
        [](void* s, C c) {
            return listRead(s, c, [](ObCombo& o, C in) {
                // An index without an item reads as an empty text rather than failing.
                const char* t = o.ItemText(in.i2(0));
                in.return_text(com::utf16_from_utf8(t ? t : ""));
                return com::S_OK;
            });
        },
        [](void* s, C c) -> HRESULT {
            const std::string text = Utf8(c.text(1));
            // The item keeps its data and its index, even in a sorted list.
            of(s)->ReplaceItem(c.i2(0), &text, nullptr);
            return com::S_OK;
        },
        // ItemData(index): nothing written for an index without an item
        [](void* s, C c) {
            return listRead(s, c, [](ObCombo& o, C in) {
                std::int32_t data = 0;
                if (ItemRecordText(o.Record(in.i2(0)), &data)) in.return_i4(data);
                return com::S_OK;
            });
        },
        [](void* s, C c) -> HRESULT {
            const std::int32_t data = c.i4(1);
            // The text stays; null tells ReplaceItem to carry it over into the new record.
            of(s)->ReplaceItem(c.i2(0), nullptr, &data);
            return com::S_OK;
        },
        // NewIndex, ListCount, ListIndex
        [](void* s, C c) {
            return listRead(s, c, [](ObCombo& o, C in) { return ReturnI2(in, o.m_nNewIndex); });
        },
        [](void* s, C c) {
            return listRead(s, c, [](ObCombo& o, C in) { return ReturnI2(in, o.ListCount()); });
        },
        [](void* s, C c) {
            return listRead(s, c, [](ObCombo& o, C in) {
                return ReturnI2(in, o.m_hCombo ? static_cast<std::int32_t>(o.Send(win::CB_GETCURSEL)) : -1);
            });
        },
        [](void* s, C c) -> HRESULT {
            ObCombo& o = *of(s);
            const std::int16_t i = c.i2(0);
            // A selection set by message raises no CBN_SELCHANGE, so no Click event follows and
            // OnCommand does not fill the edit field; that is done below. An index of -1 clears
            // the selection.
            o.Send(win::CB_SETCURSEL, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(i)));
            if (!o.EditStyle()) return com::S_OK;
            const char* t = o.ItemText(i);
            if (o.m_hEdit) win::SetWindowText(o.m_hEdit, t ? t : "");
            return dirtied(s);
        },
        // Sorted
        [](void* s, C c) { return ReturnBool(c, of(s)->m_bSorted); },
        [](void* s, C c) { return of(s)->PutRebuilding(of(s)->m_bSorted, c.boolean(0)); },
        // Icons: get, put (a private copy), putref (the picture itself)
        [](void* s, C c) -> HRESULT {
            // Without icons an empty pointer is returned, still with S_OK.
            auto disp = com::Ptr<com::IDispatch>::query(of(s)->m_Icons.get(), com::IID_IPictureDisp);
            c.return_dispatch(disp.get());
            return com::S_OK;
        },
        [](void* s, C c) { return of(s)->PutIcons(c.dispatch(0), false); },
        [](void* s, C c) { return of(s)->PutIcons(c.dispatch(0), true); },
        // IconWidth, IconHeight
        [](void* s, C c) { return ReturnI2(c, of(s)->m_IconStrip.m_nIconWidth); },
        [](void* s, C c) {
            // The mask covers the whole bitmap whatever the icon size, so it need not be rebuilt
            // here.
            of(s)->m_IconStrip.m_nIconWidth = c.i2(0);
            return dirtied(s);
        },
        [](void* s, C c) { return ReturnI2(c, of(s)->m_IconStrip.m_nIconHeight); },
        [](void* s, C c) {
            of(s)->m_IconStrip.m_nIconHeight = c.i2(0);
            return dirtied(s);
        },
        // IconTransparentColor
        [](void* s, C c) { return ReturnI4(c, static_cast<std::int32_t>(of(s)->m_clrIconTransparent)); },
        [](void* s, C c) {
            ObCombo& o = *of(s);
            // The raw value is kept for reading back, and the strip gets the resolved colour. The
            // mask comes last because it is computed from that colour.
            o.m_clrIconTransparent = static_cast<std::uint32_t>(c.i4(0));
            o.m_IconStrip.m_crTransparent = OleColour(o.m_clrIconTransparent);
            o.m_IconStrip.RebuildMask();
            return dirtied(s);
        },
        // ColumnCount, ColumnWidth(index): neither dirty nor redrawn
        [](void* s, C c) {
            return listRead(s, c, [](ObCombo& o, C in) { return ReturnI2(in, o.m_Painter.m_nColumnCount); });
        },
        [](void* s, C c) -> HRESULT {
            of(s)->m_Painter.SetColumnCount(c.i2(0));
            return com::S_OK;
        },
        [](void* s, C c) {
            return listRead(s, c, [](ObCombo& o, C in) { return ReturnI2(in, o.m_Painter.GetColumnWidth(in.i2(0))); });
        },
        [](void* s, C c) -> HRESULT {
            of(s)->m_Painter.SetColumnWidth(c.i2(0), c.i2(1));
            return com::S_OK;
        },
        // Style, FixedHeight
        [](void* s, C c) { return ReturnI4(c, of(s)->m_nStyle); },
        [](void* s, C c) { return of(s)->PutRebuilding(of(s)->m_nStyle, c.i4(0)); },
        [](void* s, C c) { return ReturnBool(c, of(s)->m_bFixedHeight); },
        [](void* s, C c) { return of(s)->PutRebuilding(of(s)->m_bFixedHeight, c.boolean(0)); },
        // DropDownRows, TabWidth
        [](void* s, C c) { return ReturnI2(c, of(s)->m_nDropDownRows); },
        [](void* s, C c) {
            // No rebuild is needed: the count is read each time the list opens.
            of(s)->m_nDropDownRows = c.i2(0);
            return dirtied(s);
        },
        [](void* s, C c) { return ReturnI2(c, of(s)->m_Painter.m_nTabWidth); },
        [](void* s, C c) {
            of(s)->m_Painter.m_nTabWidth = c.i2(0);
            return dirtied(s);
        },
        // AddItem(item, [index])
        [](void* s, C c) { return of(s)->AddItem(Utf8(c.text(0)), &c.arg(1)); },
        // Clear
        [](void* s, C) -> HRESULT {
            // The records are freed through WM_DELETEITEM.
            of(s)->Send(win::CB_RESETCONTENT);
            return com::S_OK;
        },
        // RemoveItem(index)
        [](void* s, C c) -> HRESULT {
            const std::intptr_t r =
                of(s)->Send(win::CB_DELETESTRING, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(c.i2(0))));
            // Removing an item that is not there fails, and so does a call without a window.
            return r == win::CB_ERR ? com::E_FAIL : com::S_OK;
        },
        // DropDown
        [](void* s, C c) { return ReturnBool(c, of(s)->Send(win::CB_GETDROPPEDSTATE) > 0); },
        [](void* s, C c) -> HRESULT {
            of(s)->Send(win::CB_SHOWDROPDOWN, c.boolean(0) ? 1 : 0);
            return com::S_OK;
        },
        // hWnd: the combo box's window, not the control's
        [](void* s, C c) { return ReturnI4(c, static_cast<std::int32_t>(of(s)->m_hCombo)); },
        // AddItemAndData(item, ItemData, [index]): S_OK whatever the two steps answer. The data
        // goes only to an item just added: after a refusal NewIndex names no new item (-1
        // would append an empty one, an older index another item).
        [](void* s, C c) -> HRESULT {
            ObCombo& o = *of(s);
            const std::int32_t data = c.i4(1);
            // The index the insertion reported is reused, so the item keeps its sorted place while
            // its record is replaced by one with the data.
            if (o.AddItem(Utf8(c.text(0)), &c.arg(2)) == com::S_OK && o.m_nNewIndex >= 0)
                o.ReplaceItem(o.m_nNewIndex, nullptr, &data);
            return com::S_OK;
        },
        // ItemWidth(first, last)
        [](void* s, C c) -> HRESULT {
            std::int32_t width = 0;
            const HRESULT hr = of(s)->ItemWidth(&c.arg(0), &c.arg(1), &width);
            // An empty list answers S_FALSE: the call then succeeds but leaves the result unset.
            if (hr == com::S_OK) c.return_i4(width);
            return SUCCEEDED(hr) ? com::S_OK : hr;
        },
    };
    // These three are static and in this order because the table is built from the other two and
    // outlives this call.
    static const com::InterfaceDesc& itf = *FormWidgetsInterface(IID_IObCombo);
    static const std::vector<com::Member> members = MembersOf(itf, invokers);
    static const com::MemberTable table(members, &itf);
    return table;
}
