/*
 * Runs a Windows list box inside an OLE control: the control window is the parent, and the list
 * box is an owner-drawn child made when that window gets WM_CREATE. Items are ItemRecord pointers
 * that the list box holds as item data, so the parent measures, draws, compares and frees them
 * through the messages in main_map. Mouse and key messages of the child pass through list_map,
 * which turns them into control events around the list box's own handling. Font, icons, colours
 * and grid lines are kept both as properties and in m_Painter, and the setters keep the two in
 * step. List box styles are read from the fields when the window is created.
 */
#include "obctrls/OBLIST.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "orbel/COMUTIL.h"
#include "platform/com/bstr.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"
#include "platform/ole/picture.h"
#include "platform/win/keystate.h"
#include "platform/win/resources.h"
#include "platform/window/window.h"

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {

// A property-set value as a number (the 16- and 32-bit fields the names take).
bool Number(const com::VARIANT& v, std::int32_t* out) {
    // VT_BOOL shares the 16-bit field with VT_I2, so a true value arrives as -1; callers therefore
    // test for nonzero and not for 1.
    switch (v.vt) {
    case com::VT_I2:
    case com::VT_BOOL: *out = v.iVal; return true;
    case com::VT_I4: *out = v.lVal; return true;
    // The casts drop the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2.
    case com::VT_R4: *out = static_cast<std::int32_t>(v.fltVal); return true;
    case com::VT_R8: *out = static_cast<std::int32_t>(v.dblVal); return true;
    // A currency value is an integer scaled by 10000: a stored 27500 means 2.75 and gives 2 here.
    case com::VT_CY: *out = static_cast<std::int32_t>(v.cyVal.int64 / 10000); return true;
    default: return false;
    }
}

// Plain byte order of two item texts, as unsigned bytes; 0 when either is missing.
int CompareTexts(const char* a, const char* b) {
    if (!a || !b) return 0;
    // Byte order is case-sensitive: "B" (66) sorts before "a" (97), giving -1. The result is cut
    // to -1, 0 or 1, the answers WM_COMPAREITEM expects.
    const int c = std::strcmp(a, b);  // strcmp compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

// ---- construction and life ----

ObList::ObList(com::ModuleState& module, com::IUnknown* outer)
    : clsOrbelControl(module, outer, {DIID__ObListEvents}),
      m_clrFore(gdi::GetSysColor(gdi::COLOR_WINDOWTEXT)),
      m_clrBack(gdi::GetSysColor(gdi::COLOR_WINDOW)) {
    // GetSysColor already gives a real RGB colour, so this first brush needs no OleColour step;
    // SetBackColor does, because a property value may name a system colour.
    m_hBackBrush = gdi::CreateSolidBrush(m_clrBack);
    // The painter keeps a pointer to the strip in this same object, so a later change to
    // m_IconStrip, as in PutIcons, reaches it without being set again.
    m_Painter.m_pIconStrip = &m_IconStrip;
    UseDefaultIcons(m_IconStrip, m_Icons.put_void());
}

ObList::~ObList() {
    // The list box has to go first: destroying it sends WM_DELETEITEM for its items, and the
    // handler for that needs this object and its window alive.
    InPlaceDeactivate();
    if (m_hBackBrush) gdi::DeleteObject(m_hBackBrush);
    m_IconStrip.m_hBitmap = 0;  // the Icons picture's
    // The handle belongs to the font object, so the painter gives up its borrowed copy before the
    // members are destroyed.
    m_Painter.m_hFont = 0;
}

const com::CoClassDesc& ObList::coclass_desc() {
    return *com::find_coclass(FormWidgetsLibrary, CLSID_ObList);
}

std::span<const com::PropertyMapEntry> ObList::property_map() {
    // The negative numbers are OLE's stock dispatch ids, and the positive ones are this control's
    // own. The table is static because the returned span only points at it.
    static constexpr com::PropertyMapEntry map[] = {
        {"ForeColor", -513},
        {"BackColor", -501},
        {"Font", -512},
        {"BorderStyle", -504},
        {"Enabled", -514},
        {"Sorted", 6},
        {"Icons", 7},
        {"IconWidth", 8},
        {"IconHeight", 9},
        {"IconTransparentColor", 10},
        {"FixedHeight", 13},
        {"IntegralHeight", 15},
        {"MultiSelect", 16},
        {"ScrollBars", 17},
        {"HGridLineStyle", 20},
        {"VGridLineStyle", 21},
        {"HGridLineColor", 22},
        {"VGridLineColor", 23},
        {"HighlightSelection", 29},
        {"TabWidth", 32},
    };
    return map;
}

HRESULT ObList::InPlaceDeactivate() {
    if (m_hList) {
        const win::HWND list = m_hList;
        // The member is cleared before the window is destroyed, so code that runs during the
        // destruction finds no list box: Send answers LB_ERR and Count answers 0. The base class's
        // part follows, so the parent is still there to take WM_DELETEITEM.
        m_hList = 0;
        win::DestroyWindow(list);
    }
    return clsOrbelControl::InPlaceDeactivate();
}

// ---- the list box window ----

void ObList::CreateList() {
    // The font must be with the painter before the window exists: a fixed-height owner-drawn list
    // box sends WM_MEASUREITEM while it is being created, and OnMeasureItem measures with this
    // font. m_hList is still 0 then, so Measure uses the control window's device context.
    ApplyFont();  // the ambient font's clone when none is set; without one, no font
    // LBS_NOTIFY makes the list box send LBN_SELCHANGE, which OnCommand turns into a click event.
    // LBS_HASSTRINGS is left out, so the list box stores the pointer it is given as item data and
    // not a copy of a string.
    std::uint32_t style = win::WS_CHILD | win::WS_VISIBLE | win::LBS_NOTIFY;
    if (m_nBorderStyle == ocBorderSingle) style |= win::WS_BORDER;
    if (m_bSorted) style |= win::LBS_SORT;
    style |= m_bFixedHeight ? win::LBS_OWNERDRAWFIXED : win::LBS_OWNERDRAWVARIABLE;
    if (!m_bIntegralHeight) style |= win::LBS_NOINTEGRALHEIGHT;
    if (m_nMultiSelect >= ocMultiSelectSimple) style |= win::LBS_MULTIPLESEL;
    // Extended selection gets both style bits, since the test above also holds for it.
    if (m_nMultiSelect == ocMultiSelectExtended) style |= win::LBS_EXTENDEDSEL;
    switch (m_nScrollBars) {
    case ocScrollBarAutomatic: style |= win::WS_VSCROLL; break;
    // LBS_DISABLENOSCROLL keeps the bar visible but disabled when the items fit; the automatic
    // setting leaves the flag out, so there the bar hides.
    case ocScrollBarVertical: style |= win::WS_VSCROLL | win::LBS_DISABLENOSCROLL; break;
    case ocScrollBarBoth: style |= win::WS_HSCROLL | win::WS_VSCROLL | win::LBS_DISABLENOSCROLL; break;
    default: break;
    }
    win::RECT client{};
    win::GetClientRect(window(), &client);
    m_hList = win::CreateWindowEx(0, win::LISTBOX_CLASS, style, 0, 0, client.right, client.bottom, window());
    // Routing starts only once the handle is known, so messages sent during the creation itself do
    // not pass through list_map.
    if (m_hList) RouteContainedWindow(m_hList, list_map());
    // This second call has a window to work on and repaints it with the font.
    ApplyFont();
}

// Styles such as sorting, selection mode and owner drawing are fixed when a list box is created,
// so a change to them needs a new window. The new list box starts without items.
void ObList::Rebuild() {
    if (!m_hList) return;
    const win::HWND old = m_hList;
    m_hList = 0;
    win::DestroyWindow(old);  // its records come back as WM_DELETEITEM
    CreateList();
}

// The painter takes the font's handle; the list box keeps its own font and item height.
HRESULT ObList::ApplyFont() {
    com::IFont* font = CurrentFont();
    // Both failure paths leave m_hFont as it was, which is why PutFont and SetData clear it before
    // they change the font.
    if (!font) return com::E_FAIL;
    com::HFONT handle = 0;
    if (FAILED(font->get_hFont(&handle)) || !handle) return com::E_FAIL;
    m_Painter.m_hFont = handle;
    if (m_hList) win::InvalidateRect(m_hList, nullptr, true);
    return com::S_OK;
}

HRESULT ObList::PutFont(com::IDispatch* given, bool byReference) {
    auto font = com::Ptr<com::IFont>::query(given, com::IID_IFont);
    if (!font) return com::E_FAIL;
    // By value, the control takes a clone, so later changes to the caller's font object do not
    // reach it; by reference, it shares the caller's object.
    if (!byReference) {
        com::Ptr<com::IFont> copy;
        if (FAILED(font->Clone(copy.put()))) return com::E_FAIL;
        font = copy;
    }
    // The old handle belongs to the font about to be replaced, so the painter drops it first. If
    // ApplyFont then fails, the painter is left with no font instead of a stale handle.
    m_Painter.m_hFont = 0;
    SetFont(font);
    set_dirty(true);
    ApplyFont();
    return com::S_OK;
}

HRESULT ObList::PutIcons(com::IDispatch* given, bool byReference) {
    auto picture = com::Ptr<com::IPicture>::query(given, com::IID_IPicture);
    com::SHORT type = com::PICTYPE_NONE;
    com::OLE_HANDLE handle = 0;
    // Only a bitmap picture with a real handle is accepted, and nothing in the control has changed
    // yet when a check here or below fails.
    if (!picture || FAILED(picture->get_Type(&type)) || type != com::PICTYPE_BITMAP ||
        FAILED(picture->get_Handle(&handle)) || !handle)
        return com::E_FAIL;
    gdi::Handle bitmap = static_cast<gdi::Handle>(handle);
    if (!byReference) {
        // A private copy in a picture of its own.
        const gdi::Handle copy = CopyBitmap(bitmap);
        if (!copy) return com::E_FAIL;
        com::PICTDESC desc;
        desc.picType = com::PICTYPE_BITMAP;
        desc.bmp.hbitmap = copy;
        com::Ptr<com::IPicture> own;
        // The true argument hands the copied bitmap to the new picture, which deletes it when
        // released. If the call fails no picture owns the copy, so it is deleted by hand.
        if (FAILED(com::OleCreatePictureIndirect(&desc, com::IID_IPicture, true, own.put_void()))) {
            gdi::DeleteObject(copy);
            return com::E_FAIL;
        }
        picture = own;
        bitmap = copy;
    }
    // m_Icons keeps the picture alive, and with it the bitmap whose handle the strip only borrows.
    // The mask is derived from the bitmap, so it is rebuilt after the handle changes.
    m_Icons = picture;
    m_IconStrip.m_hBitmap = bitmap;
    m_IconStrip.RebuildMask();
    set_dirty(true);
    if (m_hList) win::InvalidateRect(m_hList, nullptr, true);
    return com::S_OK;
}

void ObList::SetBackColor(gdi::Colour colour) {
    // The colour is kept as given, and OleColour converts it at each use, here and in the drawing
    // handlers. The old brush is deleted before its handle is overwritten, as this class owns it.
    m_clrBack = colour;
    if (m_hBackBrush) gdi::DeleteObject(m_hBackBrush);
    m_hBackBrush = gdi::CreateSolidBrush(OleColour(colour));
}

// The property values are stored unchanged, and the painter gets them translated by
// PainterLineStyle. Both go through here so that the two pairs cannot drift apart; a caller
// changing one direction passes the current value for the other.
void ObList::SetGridStyles(std::int32_t horizontal, std::int32_t vertical) {
    m_nHGridLineStyle = horizontal;
    m_nVGridLineStyle = vertical;
    m_Painter.m_nHLineStyle = PainterLineStyle(horizontal);
    m_Painter.m_nVLineStyle = PainterLineStyle(vertical);
}

std::intptr_t ObList::Send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) const {
    // Without a window the answer is LB_ERR (-1), the same as a refusal by the list box, so
    // callers handle both cases with one test for a negative result.
    return m_hList ? win::SendMessage(m_hList, message, wParam, lParam) : win::LB_ERR;
}

std::int32_t ObList::Count() const {
    return m_hList ? static_cast<std::int32_t>(Send(win::LB_GETCOUNT)) : 0;
}

const char* ObList::ItemText(std::int32_t i, std::int32_t* itemData) const {
    // The output is zeroed first, so the caller reads 0 when the index is out of range or the item
    // has no record.
    if (itemData) *itemData = 0;
    if (i < 0 || i >= Count()) return nullptr;
    // The item data is the record pointer itself, passed as the "string" when the item was added.
    const std::intptr_t record = Send(win::LB_GETITEMDATA, static_cast<std::uintptr_t>(i));
    if (record == win::LB_ERR || !record) return nullptr;
    return ItemRecordText(reinterpret_cast<ItemRecord>(record), itemData);
}

// Delete and insert at the same place (no sorting), keeping the selection and top index.
void ObList::ReplaceItem(std::int32_t i, const char* text, std::int32_t itemData) {
    // Selection and top index are read before the delete, because deleting the item loses both. An
    // i of -1 is excluded, as LB_GETCURSEL also answers -1 when nothing is selected.
    const bool wasSelected = i >= 0 && Send(win::LB_GETCURSEL) == i;
    const bool wasTop = i >= 0 && Send(win::LB_GETTOPINDEX) == i;
    // The new record is made before the old item is deleted, since the delete frees the old record
    // through WM_DELETEITEM and text may have come from that item.
    ItemRecord record = MakeItemRecord(text ? text : "", itemData);
    if (i >= 0 && i < Count()) Send(win::LB_DELETESTRING, static_cast<std::uintptr_t>(i));
    // LB_INSERTSTRING ignores LBS_SORT, so the item stays at i. With i = -1 nothing was deleted
    // above, and the list box appends the item.
    const std::intptr_t at = Send(win::LB_INSERTSTRING, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(i)),
                                  reinterpret_cast<std::intptr_t>(record));
    if (at < 0) {
        FreeItemRecord(record);  // refused: an index without an item
        return;
    }
    if (wasSelected) Send(win::LB_SETCURSEL, static_cast<std::uintptr_t>(i));
    if (wasTop) Send(win::LB_SETTOPINDEX, static_cast<std::uintptr_t>(i));
}

HRESULT ObList::AddItem(const std::string& text, com::VARIANT* index) {
    std::intptr_t answer = win::LB_ERR;
    ItemRecord record = nullptr;
    // A missing optional argument arrives as VT_ERROR, and then LB_ADDSTRING places the item, in
    // sorted order if LBS_SORT is set. A given index uses LB_INSERTSTRING, which does not sort and
    // takes -1 as the end.
    if (index && index->vt != com::VT_ERROR) {
        std::int32_t at = -1;
        if (!VariantToLong(index, -1, &at)) return com::DISP_E_TYPEMISMATCH;
        record = MakeItemRecord(text.c_str(), 0);
        answer = Send(win::LB_INSERTSTRING, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(at)),
                      reinterpret_cast<std::intptr_t>(record));
    } else {
        record = MakeItemRecord(text.c_str(), 0);
        answer = Send(win::LB_ADDSTRING, 0, reinterpret_cast<std::intptr_t>(record));
    }
    // An accepted record belongs to the list box until WM_DELETEITEM frees it; a refused one is
    // still owned here. LB_ERR and LB_ERRSPACE are both negative. The method still returns S_OK,
    // and m_nNewIndex carries the negative answer.
    if (answer < 0) FreeItemRecord(record);  // refused, or no list box to take it
    m_nNewIndex = static_cast<std::int16_t>(answer);
    return com::S_OK;
}

// Lets the painter run its drawing code in measuring mode, so sizes follow the same rules as the
// output. No hook is passed, so measuring fires no user-draw event. Without a device context the
// rectangle stays empty.
gdi::RectL ObList::Measure(const char* text) {
    gdi::RectL r{};
    const win::HWND on = m_hList ? m_hList : window();
    const win::HDC dc = win::GetDC(on);
    if (gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(dc))
        m_Painter.DrawItemText(IPF_MEASURE, d, &r, text ? text : "", nullptr);
    win::ReleaseDC(on, dc);
    return r;
}

// Turns two optional bounds into an inclusive range. Omitted or -1 means the first or last item:
// with 5 items, an omitted first and a last of 2 give 0 to 2. A range such as 3 to 1, or one
// ending at 5, gives E_FAIL. An empty list gives S_FALSE, which callers must tell apart from S_OK
// because the bounds are then unusable.
HRESULT ObList::ItemRange(com::VARIANT* first, com::VARIANT* last, std::int32_t* from, std::int32_t* to) {
    const std::int32_t count = Count();
    if (count == 0) {
        Send(win::LB_SETHORIZONTALEXTENT, 0);
        return com::S_FALSE;
    }
    com::VARIANT none{};
    none.vt = com::VT_ERROR;
    if (!VariantToLong(first ? first : &none, -1, from)) return com::DISP_E_TYPEMISMATCH;
    none.vt = com::VT_ERROR;
    if (!VariantToLong(last ? last : &none, -1, to)) return com::DISP_E_TYPEMISMATCH;
    if (*from == -1) *from = 0;
    if (*to == -1) *to = count - 1;
    if (*from < 0 || *from > *to || *to >= count) return com::E_FAIL;
    return com::S_OK;
}

HRESULT ObList::ItemWidth(com::VARIANT* first, com::VARIANT* last, std::int32_t* width) {
    std::int32_t from = 0, to = 0;
    const HRESULT hr = ItemRange(first, last, &from, &to);
    // S_FALSE for an empty list becomes S_OK here and width is left unwritten, so a caller has to
    // set it beforehand.
    if (hr != com::S_OK) return FAILED(hr) ? hr : com::S_OK;
    std::int32_t widest =
        (from == 0 && to == Count() - 1) ? 0 : static_cast<std::int32_t>(Send(win::LB_GETHORIZONTALEXTENT));
    for (std::int32_t i = from; i <= to; ++i) widest = std::max(widest, Measure(ItemText(i, nullptr)).right);
    *width = widest;
    return com::S_OK;
}

HRESULT ObList::ItemHeights(com::VARIANT* first, com::VARIANT* last, std::int32_t* height) {
    std::int32_t from = 0, to = 0;
    const HRESULT hr = ItemRange(first, last, &from, &to);
    // As in ItemWidth, an empty list succeeds without writing the result.
    if (hr != com::S_OK) return FAILED(hr) ? hr : com::S_OK;
    std::int32_t sum = 0;
    for (std::int32_t i = from; i <= to; ++i) {
        const gdi::RectL r = Measure(ItemText(i, nullptr));
        sum += r.bottom - r.top;
    }
    *height = sum;
    return com::S_OK;
}

HRESULT ObList::UpdateListExtent(com::VARIANT* first, com::VARIANT* last) {
    // The -1 stays when the list is empty, as ItemWidth then succeeds without writing; the extent
    // is left alone in that case, ItemRange having already set it to 0.
    std::int32_t width = -1;
    const HRESULT hr = ItemWidth(first, last, &width);
    if (hr == com::S_OK && width >= 0) Send(win::LB_SETHORIZONTALEXTENT, static_cast<std::uintptr_t>(width + 6));
    return hr;
}

bool ObList::Selected(std::int32_t i) const {
    if (i < 0 || i >= Count()) return false;
    // In a multiple-selection list box LB_GETCURSEL tells which item has the focus, not which are
    // selected, so each item is asked. LB_ERR is negative and counts as not selected.
    if (m_nMultiSelect != ocMultiSelectNone) return Send(win::LB_GETSEL, static_cast<std::uintptr_t>(i)) > 0;
    return Send(win::LB_GETCURSEL) == i;
}

HRESULT ObList::PutSelected(std::int32_t i, bool value) {
    if (i < 0 || i >= Count()) return com::E_FAIL;
    if (m_nMultiSelect != ocMultiSelectNone)
        Send(win::LB_SETSEL, value ? 1 : 0, i);
    else
        Send(win::LB_SETCURSEL, value ? static_cast<std::uintptr_t>(i) : static_cast<std::uintptr_t>(-1));
    return com::S_OK;
}

std::int32_t ObList::SelCount() const {
    // LB_GETSELCOUNT works only for multiple selection; a negative answer, also the one for no
    // window, becomes 0.
    if (m_nMultiSelect != ocMultiSelectNone)
        return std::max<std::int32_t>(0, static_cast<std::int32_t>(Send(win::LB_GETSELCOUNT)));
    return m_hList && Send(win::LB_GETCURSEL) >= 0 ? 1 : 0;
}

// ---- sizing ----

HRESULT ObList::SetObjectRects(const com::RECTL* position, const com::RECTL* clip) {
    const HRESULT hr = clsOrbelControl::SetObjectRects(position, clip);
    if (FAILED(hr) || !m_hList) return hr;
    const int width = position->right - position->left, height = position->bottom - position->top;
    win::SetWindowPos(m_hList, 0, 0, 0, width, height, win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    // m_bSizing is set while the site is being told of the new size. A container usually answers
    // by calling this method again, and without the flag the two could go on calling each other.
    if (!m_bIntegralHeight || m_bSizing) return hr;
    win::RECT shown{};
    win::GetWindowRect(m_hList, &shown);
    if (shown.bottom - shown.top == height) return hr;
    // The list box cut itself to whole items: the control follows it.
    auto site = com::Ptr<com::IOleInPlaceSite>::query(clientSite(), com::IID_IOleInPlaceSite);
    if (!site) return hr;
    m_bSizing = true;
    // The top left corner stays and only the size follows. If the position runs from 20 to 120 and
    // the list box cuts its height from 100 to 91, the site is told 20 to 111.
    const com::RECTL follow{position->left, position->top, position->left + (shown.right - shown.left),
                            position->top + (shown.bottom - shown.top)};
    site->OnPosRectChange(&follow);
    m_bSizing = false;
    return hr;
}

// ---- property sets ----

HRESULT ObList::SetData(const com::FORMATETC* format, com::STGMEDIUM* medium, com::BOOL release) {
    // Each set starts from its own description: 12-point "Helv", weight 400, default set.
    m_strLoadFace = u"Helv";
    m_LoadFont = com::FONTDESC{};
    // Font sizes are currency values, so 12 points are stored as 120000.
    m_LoadFont.cySize.int64 = 12 * 10000;
    m_LoadFont.sCharset = 1;
    const HRESULT hr = clsOrbelControl::SetData(format, medium, release);
    if (FAILED(hr)) return hr;
    // The pointer is taken only after the values are in, because a FontName value assigns
    // m_strLoadFace anew and could move its characters.
    m_LoadFont.lpstrName = m_strLoadFace.c_str();
    com::Ptr<com::IFont> font;
    // If no font can be made, the control keeps its current one and the result of the load is
    // unaffected.
    if (SUCCEEDED(com::OleCreateFontIndirect(&m_LoadFont, com::IID_IFont, font.put_void()))) {
        m_Painter.m_hFont = 0;
        SetFont(font);
        ApplyFont();
    }
    return hr;
}

// Stores one named value in the matching field. Font parts only collect in m_LoadFont and
// m_strLoadFace until SetData builds a font from them. Names not listed here are ignored. Fields
// that decide list box styles, such as Sorted or MultiSelect, take effect when CreateList next
// runs.
void ObList::ApplyPropertySetValue(const std::string& name, const com::VARIANT& value) {
    // The face name is text, so it is handled before Number, which would reject it.
    if (name == "FontName") {
        if (value.vt == com::VT_LPSTR && value.pszVal)
            m_strLoadFace = com::utf16_from_utf8(value.pszVal);
        else if (value.vt == com::VT_BSTR)
            m_strLoadFace = std::u16string(com::bstr_view(value.bstrVal));
        return;
    }
    std::int32_t v = 0;
    if (!Number(value, &v)) return;  // a name without a value, or a text where a number goes
    // Flags, styles and sizes use the low 16 bits, while colours below use the full 32-bit v.
    const auto v16 = static_cast<std::int16_t>(v);
    if (name == "FixedHeight")
        m_bFixedHeight = v16 != 0;
    else if (name == "Sorted")
        m_bSorted = v16 != 0;
    else if (name == "ForeColor")
        m_clrFore = static_cast<gdi::Colour>(v);
    else if (name == "BackColor")
        SetBackColor(static_cast<gdi::Colour>(v));
    else if (name == "FontBold")
        m_LoadFont.sWeight = v16 ? 700 : 400;
    else if (name == "FontItalic")
        m_LoadFont.fItalic = v16;
    else if (name == "FontUnderline")
        m_LoadFont.fUnderline = v16;
    else if (name == "FontStrikethru")
        m_LoadFont.fStrikethrough = v16;
    else if (name == "FontSize")
        m_LoadFont.cySize.int64 = static_cast<std::int64_t>(v16) * 10000;
    else if (name == "HGridLineColor")
        m_Painter.m_crHLine = static_cast<gdi::Colour>(v);
    else if (name == "VGridLineColor")
        m_Painter.m_crVLine = static_cast<gdi::Colour>(v);
    else if (name == "HGridLineStyle")
        SetGridStyles(v16, m_nVGridLineStyle);
    else if (name == "VGridLineStyle")
        SetGridStyles(m_nHGridLineStyle, v16);
    else if (name == "ScrollBar")
        m_nScrollBars = v16;
    else if (name == "HorizontalScrollBar")
        m_nScrollBars = ocScrollBarBoth;  // whatever the value
    else if (name == "NoIntegralHeight")
        m_bIntegralHeight = v16 == 0;
    else if (name == "MultiSelect")
        m_nMultiSelect = v16;
}

// ---- owner drawing ----

std::intptr_t ObList::OnCreate() {
    CreateList();
    return 0;
}

// Reports an item's size to the list box, one pixel larger each way than the painter measured: a
// text 13 high gives 14. With fixed height one answer serves all items, so an empty text is
// measured and the height does not depend on any item.
std::intptr_t ObList::OnMeasureItem(const win::Message& m) {
    auto* mi = reinterpret_cast<win::MEASUREITEMSTRUCT*>(m.lParam);
    if (!mi) return 0;
    const char* text = "";
    if (!m_bFixedHeight && mi->itemID != static_cast<std::uint32_t>(-1) && mi->itemData)
        text = ItemRecordText(reinterpret_cast<ItemRecord>(mi->itemData), nullptr);
    const gdi::RectL r = Measure(text);
    mi->itemHeight = static_cast<std::uint32_t>(std::max(0, r.bottom - r.top + 1));
    mi->itemWidth = static_cast<std::uint32_t>(std::max(0, r.right - r.left + 1));
    return 1;
}

std::intptr_t ObList::OnDrawItem(const win::Message& m) {
    auto* di = reinterpret_cast<win::DRAWITEMSTRUCT*>(m.lParam);
    if (!di) return 0;
    gdi::DeviceContext* dc = gdi::DeviceContext::fromHandle(di->hDC);
    if (!dc) return 0;
    const char* text = "";
    // An itemID of -1 means there is no item, as when an empty list box draws its focus; an empty
    // text is drawn then.
    if (di->itemID != static_cast<std::uint32_t>(-1) && di->itemData)
        text = ItemRecordText(reinterpret_cast<ItemRecord>(di->itemData), nullptr);
    gdi::Colour back = OleColour(m_clrBack), fore = OleColour(m_clrFore);
    if ((di->itemState & win::ODS_SELECTED) && m_bHighlightSelection) {
        back = gdi::GetSysColor(gdi::COLOR_HIGHLIGHT);
        fore = gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT);
    }
    // This comes after the selection colours on purpose: a disabled control greys the text of a
    // selected item too, while the background keeps its highlight.
    if (win::GetWindowLong(window(), win::GWL_STYLE) & win::WS_DISABLED)
        fore = gdi::GetSysColor(gdi::COLOR_INACTIVECAPTION);
    m_Painter.m_crDrawing = fore;
    m_Painter.m_crSecond = back;
    dc->SetTextColor(fore);
    dc->SetBkColor(back);
    // The hook gets no item index from the painter, so the index is left here before DrawItemText,
    // during which UserDrawHook::Draw may read it.
    m_nDrawnItem = static_cast<std::int32_t>(di->itemID);
    gdi::RectL r = di->rcItem;
    std::uint32_t flags = IPF_INDENT;
    if (di->itemState & win::ODS_FOCUS) flags |= IPF_FOCUS;
    m_Painter.DrawItemText(flags, dc, &r, text, &m_UserDraw);
    return 1;
}

void ObList::UserDrawHook::Draw(gdi::DeviceContext* dc, const gdi::RectL& rect, const char*) {
    com::EventArgs args;
    args.value(static_cast<std::int32_t>(dc ? dc->handle() : 0))
        .value(owner.m_nDrawnItem)
        .value(rect.left)
        .value(rect.top)
        .value(rect.right)
        .value(rect.bottom);
    // The event fires in the middle of painting the item, so the device context passed along is
    // good only until the handler returns.
    owner.FireEvent(OBLIST_USERDRAW, args);
}

std::intptr_t ObList::OnCtlColor(const win::Message& m) {
    if (gdi::DeviceContext* dc = gdi::DeviceContext::fromHandle(static_cast<gdi::Handle>(m.wParam))) {
        dc->SetTextColor(OleColour(m_clrFore));
        dc->SetBkColor(OleColour(m_clrBack));
    }
    // Windows fills the list box background with this brush but does not take ownership, so it
    // must stay alive as long as the member holds it.
    return static_cast<std::intptr_t>(m_hBackBrush);
}

std::intptr_t ObList::OnCommand(const win::Message& m, bool& handled) {
    if (m_hList && static_cast<win::HWND>(m.lParam) == m_hList && win::HIWORD(m.wParam) == win::LBN_SELCHANGE)
        FireEvent(OBLIST_CLICK);
    else
        handled = false;
    return 0;
}

// ---- mouse and keys of the list box ----

void ObList::OwnProcedure(const win::Message& m) {
    m_bOwnProcedure = true;
    win::SendMessage(m_hList, m.id, m.wParam, m.lParam);
    m_bOwnProcedure = false;
}

void ObList::FireMouse(ObListEvent event, std::int16_t button, const win::Message& m) {
    com::POINTF at{};
    // If the point cannot be converted to container coordinates, no event is fired at all.
    if (!TransformCoordsToContainer(clientSite(), static_cast<std::uint32_t>(m.lParam), &at)) return;
    std::int16_t shift = GetShiftState();
    float x = at.x, y = at.y;
    com::EventArgs args;
    // The arguments hold the addresses of these locals, so they must live until FireEvent returns.
    args.i2(&button).i2(&shift).r4(&x).r4(&y);
    FireEvent(event, args);
}

void ObList::FireKey(ObListEvent event, const win::Message& m) {
    std::int16_t key = static_cast<std::int16_t>(m.wParam);
    std::int16_t shift = GetShiftState();
    com::EventArgs args;
    args.i2(&key);
    // The key press event carries the key alone; key down and key up also carry the shift state.
    if (event != OBLIST_KEYPRESS) args.i2(&shift);
    FireEvent(event, args);
}

namespace {
std::int16_t ButtonOf(std::uint32_t message) {
    switch (message) {
    case win::WM_RBUTTONDOWN:
    case win::WM_RBUTTONUP: return 2;
    case win::WM_MBUTTONDOWN:
    case win::WM_MBUTTONUP: return 4;
    // Left-button messages, and any other, count as button 1. The values 1, 2 and 4 are separate
    // bits, so OnMouseMove can combine them.
    default: return 1;
    }
}
}  // namespace

std::intptr_t ObList::OnButtonDown(const win::Message& m, bool& handled) {
    if (m_bOwnProcedure) {
        handled = false;
        return 0;
    }
    // Focus goes to the control window, not straight to the list box, so the control's own focus
    // handling in main_map sees it.
    win::SetFocus(window());
    win::SetCapture(m_hList);
    // The list box handles the press first, so a handler of the mouse-down event already sees the
    // new selection. handled is not cleared here, as the list box has had the message.
    OwnProcedure(m);
    FireMouse(OBLIST_MOUSEDOWN, ButtonOf(m.id), m);
    return 0;
}

std::intptr_t ObList::OnMouseMove(const win::Message& m, bool& handled) {
    if (m_bOwnProcedure) {
        handled = false;
        return 0;
    }
    OwnProcedure(m);
    std::int16_t button = 0;
    // Moves report all held buttons together: left and right give 1 + 2 = 3.
    if (m.wParam & win::MK_LBUTTON) button |= 1;
    if (m.wParam & win::MK_RBUTTON) button |= 2;
    if (m.wParam & win::MK_MBUTTON) button |= 4;
    FireMouse(OBLIST_MOUSEMOVE, button, m);
    return 0;
}

std::intptr_t ObList::OnButtonUp(const win::Message& m, bool& handled) {
    // Ends the capture taken in OnButtonDown. Unlike a press, the release fires its events first
    // and reaches the list box afterwards, because handled is cleared.
    win::ReleaseCapture();
    FireMouse(OBLIST_MOUSEUP, ButtonOf(m.id), m);
    FireEvent(OBLIST_CLICK);
    handled = false;
    return 0;
}

// ---- routing ----

std::span<const MessageRoute<ObList>> ObList::main_map() {
    static constexpr MessageRoute<ObList> map[] = {
        {win::WM_PAINT,
         [](ObList& c, const win::Message&, bool&) -> std::intptr_t {
             win::PAINTSTRUCT ps;
             const win::HDC dc = win::BeginPaint(c.window(), &ps);
             win::RECT client{};
             win::GetClientRect(c.window(), &client);
             c.onDraw(dc, client);
             win::EndPaint(c.window(), &ps);
             return 0;
         }},
        {win::WM_SETFOCUS, &ObList::OnFocusMessage},
        {win::WM_KILLFOCUS, &ObList::OnFocusMessage},
        {win::WM_CREATE,
         [](ObList& c, const win::Message&, bool&) {
             return c.OnCreate();
         }},
        {win::WM_MEASUREITEM,
         [](ObList& c, const win::Message& m, bool&) {
             return c.OnMeasureItem(m);
         }},
        {win::WM_DRAWITEM,
         [](ObList& c, const win::Message& m, bool&) {
             return c.OnDrawItem(m);
         }},
        {win::WM_COMPAREITEM,
         [](ObList&, const win::Message& m, bool&) -> std::intptr_t {
             const auto* ci = reinterpret_cast<const win::COMPAREITEMSTRUCT*>(m.lParam);
             // A sorted owner-drawn list box without strings cannot compare items itself and asks
             // here; a missing record counts as equal.
             if (!ci || !ci->itemData1 || !ci->itemData2) return 0;
             return CompareTexts(ItemRecordText(reinterpret_cast<ItemRecord>(ci->itemData1), nullptr),
                                 ItemRecordText(reinterpret_cast<ItemRecord>(ci->itemData2), nullptr));
         }},
        {win::WM_DELETEITEM,
         [](ObList&, const win::Message& m, bool&) -> std::intptr_t {
             if (const auto* di = reinterpret_cast<const win::DELETEITEMSTRUCT*>(m.lParam))
                 FreeItemRecord(reinterpret_cast<ItemRecord>(di->itemData));
             return 1;
         }},
        {win::WM_CTLCOLORLISTBOX,
         [](ObList& c, const win::Message& m, bool&) {
             return c.OnCtlColor(m);
         }},
        {win::WM_COMMAND,
         [](ObList& c, const win::Message& m, bool& handled) {
             return c.OnCommand(m, handled);
         }},
    };
    return map;
}

std::span<const MessageRoute<ObList>> ObList::list_map() {
    constexpr auto down = [](ObList& c, const win::Message& m, bool& handled) {
        return c.OnButtonDown(m, handled);
    };
    constexpr auto dbl = [](ObList& c, const win::Message&, bool& handled) -> std::intptr_t {
        // Windows sends the double-click message in place of the second button-down, so that press
        // fires this event and no mouse-down. Clearing handled lets the list box do its own part.
        c.FireEvent(OBLIST_DBLCLICK);
        handled = false;
        return 0;
    };
    constexpr auto up = [](ObList& c, const win::Message& m, bool& handled) {
        return c.OnButtonUp(m, handled);
    };
    static constexpr MessageRoute<ObList> map[] = {
        {win::WM_LBUTTONDOWN, down},
        {win::WM_MBUTTONDOWN, down},
        {win::WM_RBUTTONDOWN, down},
        {win::WM_LBUTTONDBLCLK, dbl},
        {win::WM_MBUTTONDBLCLK, dbl},
        {win::WM_RBUTTONDBLCLK, dbl},
        {win::WM_LBUTTONUP, up},
        {win::WM_MBUTTONUP, up},
        {win::WM_RBUTTONUP, up},
        {win::WM_MOUSEMOVE,
         [](ObList& c, const win::Message& m, bool& handled) {
             return c.OnMouseMove(m, handled);
         }},
        {win::WM_KEYDOWN,
         [](ObList& c, const win::Message& m, bool& handled) -> std::intptr_t {
             c.FireKey(OBLIST_KEYDOWN, m);
             handled = false;  // the key goes on to the list box as it came
             return 0;
         }},
        {win::WM_CHAR,
         [](ObList& c, const win::Message& m, bool& handled) -> std::intptr_t {
             // WM_CHAR carries the translated character, while key down and key up carry virtual
             // key codes, so the key argument differs in meaning between the events.
             c.FireKey(OBLIST_KEYPRESS, m);
             handled = false;
             return 0;
         }},
        {win::WM_KEYUP,
         [](ObList& c, const win::Message& m, bool& handled) -> std::intptr_t {
             c.FireKey(OBLIST_KEYUP, m);
             handled = false;
             return 0;
         }},
    };
    return map;
}
