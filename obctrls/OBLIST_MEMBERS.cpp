// The members of IObList: each signature is the library's (the FormWidgets table); here
// each gets what it does.
#include <string>
#include <string_view>
#include <vector>

#include "obctrls/OBLIST.h"
#include "platform/com/bstr.h"
#include "platform/ole/picture.h"
#include "platform/window/window.h"

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {

ObList& L(void* self) {
    return *static_cast<ObList*>(self);
}

std::string Narrow(std::u16string_view text) {
    return com::utf8_from_utf16(text);
}

void ReturnI2(const com::Call& c, std::int32_t v) {
    c.result->vt = com::VT_I2;
    c.result->iVal = static_cast<std::int16_t>(v);
}

void ReturnText(const com::Call& c, const char* text) {
    c.return_text(com::utf16_from_utf8(text ? text : ""));
}

void Invalidate(const ObList& l) {
    if (l.ListWindow()) win::InvalidateRect(l.ListWindow(), nullptr, true);
}

// List-type reads fail while the container is in design mode.
bool DesignMode(ObList& l) {
    return !l.IsUserMode();
}

// A property whose change rebuilds the list box (and so empties it); the same value keeps it.
template <class T>
void PutRebuilding(ObList& l, T& field, T value) {
    if (field == value) return;
    field = value;
    l.set_dirty(true);
    l.Rebuild();
}

struct Handler {
    const char* name;
    com::WORD kind;
    com::Invoker invoke;
};

constexpr com::WORD G = com::INVOKE_PROPERTYGET, P = com::INVOKE_PROPERTYPUT, R = com::INVOKE_PROPERTYPUTREF,
                    F = com::INVOKE_FUNC;

const Handler kHandlers[] = {
    {"ForeColor", G,
     [](void* s, const com::Call& c) {
         c.return_i4(static_cast<std::int32_t>(L(s).m_clrFore));
         return com::S_OK;
     }},
    {"ForeColor", P,
     [](void* s, const com::Call& c) {
         ObList& l = L(s);
         const auto v = static_cast<gdi::Colour>(c.i4(0));
         if (v == l.m_clrFore) return com::S_OK;
         l.m_clrFore = v;
         Invalidate(l);
         l.set_dirty(true);
         return com::S_OK;
     }},
    {"BackColor", G,
     [](void* s, const com::Call& c) {
         c.return_i4(static_cast<std::int32_t>(L(s).m_clrBack));
         return com::S_OK;
     }},
    {"BackColor", P,
     [](void* s, const com::Call& c) {
         ObList& l = L(s);
         const auto v = static_cast<gdi::Colour>(c.i4(0));
         if (v == l.m_clrBack) return com::S_OK;
         l.SetBackColor(v);
         Invalidate(l);
         l.set_dirty(true);
         return com::S_OK;
     }},
    {"Font", G,
     [](void* s, const com::Call& c) {
         com::IFont* font = L(s).CurrentFont();
         auto disp = com::Ptr<com::IDispatch>::query(font, com::IID_IDispatch);
         if (!disp) return com::E_FAIL;
         c.return_dispatch(disp.get());
         return com::S_OK;
     }},
    {"Font", P, [](void* s, const com::Call& c) { return L(s).PutFont(c.dispatch(0), false); }},
    {"Font", R, [](void* s, const com::Call& c) { return L(s).PutFont(c.dispatch(0), true); }},
    {"BorderStyle", G, [](void* s, const com::Call& c) { c.return_i4(L(s).m_nBorderStyle); return com::S_OK; }},
    {"BorderStyle", P,
     [](void* s, const com::Call& c) {
         PutRebuilding(L(s), L(s).m_nBorderStyle, c.i4(0));
         return com::S_OK;
     }},
    {"Enabled", G,
     [](void* s, const com::Call& c) {
         const win::HWND list = L(s).ListWindow();
         c.return_bool(list && win::IsWindowEnabled(list));
         return com::S_OK;
     }},
    {"Enabled", P,
     [](void* s, const com::Call& c) {
         ObList& l = L(s);
         if (!l.ListWindow()) return com::S_OK;  // not kept for a later window
         win::EnableWindow(l.ListWindow(), c.boolean(0));
         l.set_dirty(true);
         return com::S_OK;
     }},
    {"List", G,
     [](void* s, const com::Call& c) {
         if (DesignMode(L(s))) return com::CTL_E_GETNOTSUPPORTED;
         ReturnText(c, L(s).ItemText(c.i2(0), nullptr));
         return com::S_OK;
     }},
    {"List", P,
     [](void* s, const com::Call& c) {
         ObList& l = L(s);
         std::int32_t data = 0;
         l.ItemText(c.i2(0), &data);
         l.ReplaceItem(c.i2(0), Narrow(c.text(1)).c_str(), data);
         return com::S_OK;
     }},
    {"ItemData", G,
     [](void* s, const com::Call& c) {
         if (DesignMode(L(s))) return com::CTL_E_GETNOTSUPPORTED;
         std::int32_t data = 0;
         if (L(s).ItemText(c.i2(0), &data)) c.return_i4(data);  // nothing written for no item
         return com::S_OK;
     }},
    {"ItemData", P,
     [](void* s, const com::Call& c) {
         ObList& l = L(s);
         const char* text = l.ItemText(c.i2(0), nullptr);
         const std::string kept = text ? text : "";
         l.ReplaceItem(c.i2(0), kept.c_str(), c.i4(1));
         return com::S_OK;
     }},
    {"NewIndex", G,
     [](void* s, const com::Call& c) {
         if (DesignMode(L(s))) return com::CTL_E_GETNOTSUPPORTED;
         ReturnI2(c, L(s).m_nNewIndex);
         return com::S_OK;
     }},
    {"ListCount", G,
     [](void* s, const com::Call& c) {
         if (DesignMode(L(s))) return com::CTL_E_GETNOTSUPPORTED;
         ReturnI2(c, L(s).Count());
         return com::S_OK;
     }},
    {"ListIndex", G,
     [](void* s, const com::Call& c) {
         if (DesignMode(L(s))) return com::CTL_E_GETNOTSUPPORTED;
         ReturnI2(c, static_cast<std::int32_t>(L(s).Send(win::LB_GETCURSEL)));
         return com::S_OK;
     }},
    {"ListIndex", P,
     [](void* s, const com::Call& c) {
         L(s).Send(win::LB_SETCURSEL, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(c.i2(0))));
         return com::S_OK;
     }},
    {"Sorted", G, [](void* s, const com::Call& c) { c.return_bool(L(s).m_bSorted); return com::S_OK; }},
    {"Sorted", P,
     [](void* s, const com::Call& c) {
         PutRebuilding(L(s), L(s).m_bSorted, c.boolean(0));
         return com::S_OK;
     }},
    {"Icons", G,
     [](void* s, const com::Call& c) {
         auto disp = com::Ptr<com::IDispatch>::query(L(s).m_Icons.get(), com::IID_IDispatch);
         if (disp) c.return_dispatch(disp.get());
         return com::S_OK;
     }},
    {"Icons", P, [](void* s, const com::Call& c) { return L(s).PutIcons(c.dispatch(0), false); }},
    {"Icons", R, [](void* s, const com::Call& c) { return L(s).PutIcons(c.dispatch(0), true); }},
    {"IconWidth", G, [](void* s, const com::Call& c) { ReturnI2(c, L(s).m_IconStrip.m_nIconWidth); return com::S_OK; }},
    {"IconWidth", P,
     [](void* s, const com::Call& c) {
         L(s).m_IconStrip.m_nIconWidth = c.i2(0);
         L(s).set_dirty(true);
         return com::S_OK;
     }},
    {"IconHeight", G,
     [](void* s, const com::Call& c) {
         ReturnI2(c, L(s).m_IconStrip.m_nIconHeight);
         return com::S_OK;
     }},
    {"IconHeight", P,
     [](void* s, const com::Call& c) {
         L(s).m_IconStrip.m_nIconHeight = c.i2(0);
         L(s).set_dirty(true);
         return com::S_OK;
     }},
    {"IconTransparentColor", G,
     [](void* s, const com::Call& c) {
         c.return_i4(static_cast<std::int32_t>(L(s).m_IconStrip.m_crTransparent));
         return com::S_OK;
     }},
    {"IconTransparentColor", P,
     [](void* s, const com::Call& c) {
         L(s).m_IconStrip.m_crTransparent = static_cast<gdi::Colour>(c.i4(0));
         L(s).m_IconStrip.RebuildMask();
         L(s).set_dirty(true);
         return com::S_OK;
     }},
    {"ColumnCount", G,
     [](void* s, const com::Call& c) {
         if (DesignMode(L(s))) return com::CTL_E_GETNOTSUPPORTED;
         ReturnI2(c, L(s).Painter().m_nColumnCount);
         return com::S_OK;
     }},
    {"ColumnCount", P, [](void* s, const com::Call& c) { L(s).Painter().SetColumnCount(c.i2(0)); return com::S_OK; }},
    {"ColumnWidth", G,
     [](void* s, const com::Call& c) {
         if (DesignMode(L(s))) return com::CTL_E_GETNOTSUPPORTED;
         ReturnI2(c, L(s).Painter().GetColumnWidth(c.i2(0)));
         return com::S_OK;
     }},
    {"ColumnWidth", P,
     [](void* s, const com::Call& c) { L(s).Painter().SetColumnWidth(c.i2(0), c.i2(1)); return com::S_OK; }},
    {"FixedHeight", G, [](void* s, const com::Call& c) { c.return_bool(L(s).m_bFixedHeight); return com::S_OK; }},
    {"FixedHeight", P,
     [](void* s, const com::Call& c) { PutRebuilding(L(s), L(s).m_bFixedHeight, c.boolean(0)); return com::S_OK; }},
    {"AddItem", F, [](void* s, const com::Call& c) { return L(s).AddItem(Narrow(c.text(0)), &c.arg(1)); }},
    {"IntegralHeight", G, [](void* s, const com::Call& c) { c.return_bool(L(s).m_bIntegralHeight); return com::S_OK; }},
    {"IntegralHeight", P,
     [](void* s, const com::Call& c) { PutRebuilding(L(s), L(s).m_bIntegralHeight, c.boolean(0)); return com::S_OK; }},
    {"MultiSelect", G, [](void* s, const com::Call& c) { c.return_i4(L(s).m_nMultiSelect); return com::S_OK; }},
    {"MultiSelect", P,
     [](void* s, const com::Call& c) {
         PutRebuilding(L(s), L(s).m_nMultiSelect, c.i4(0));
         return com::S_OK;
     }},
    {"ScrollBars", G, [](void* s, const com::Call& c) { c.return_i4(L(s).m_nScrollBars); return com::S_OK; }},
    {"ScrollBars", P,
     [](void* s, const com::Call& c) {
         PutRebuilding(L(s), L(s).m_nScrollBars, c.i4(0));
         return com::S_OK;
     }},
    {"Clear", F, [](void* s, const com::Call&) { L(s).Send(win::LB_RESETCONTENT); return com::S_OK; }},
    {"RemoveItem", F,
     [](void* s, const com::Call& c) {
         const auto index = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(c.i2(0)));
         const std::intptr_t r = L(s).Send(win::LB_DELETESTRING, index);
         return r == win::LB_ERR ? com::E_FAIL : com::S_OK;
     }},
    {"HGridLineStyle", G, [](void* s, const com::Call& c) { c.return_i4(L(s).m_nHGridLineStyle); return com::S_OK; }},
    {"HGridLineStyle", P,
     [](void* s, const com::Call& c) {
         L(s).SetGridStyles(c.i4(0), L(s).m_nVGridLineStyle);
         L(s).set_dirty(true);
         Invalidate(L(s));
         return com::S_OK;
     }},
    {"VGridLineStyle", G, [](void* s, const com::Call& c) { c.return_i4(L(s).m_nVGridLineStyle); return com::S_OK; }},
    {"VGridLineStyle", P,
     [](void* s, const com::Call& c) {
         L(s).SetGridStyles(L(s).m_nHGridLineStyle, c.i4(0));
         L(s).set_dirty(true);
         Invalidate(L(s));
         return com::S_OK;
     }},
    {"HGridLineColor", G,
     [](void* s, const com::Call& c) {
         c.return_i4(static_cast<std::int32_t>(L(s).Painter().m_crHLine));
         return com::S_OK;
     }},
    {"HGridLineColor", P,
     [](void* s, const com::Call& c) {
         L(s).Painter().m_crHLine = static_cast<gdi::Colour>(c.i4(0));
         L(s).set_dirty(true);
         Invalidate(L(s));
         return com::S_OK;
     }},
    {"VGridLineColor", G,
     [](void* s, const com::Call& c) {
         c.return_i4(static_cast<std::int32_t>(L(s).Painter().m_crVLine));
         return com::S_OK;
     }},
    {"VGridLineColor", P,
     [](void* s, const com::Call& c) {
         L(s).Painter().m_crVLine = static_cast<gdi::Colour>(c.i4(0));
         L(s).set_dirty(true);
         Invalidate(L(s));
         return com::S_OK;
     }},
    {"UpdateListExtent", F, [](void* s, const com::Call& c) { return L(s).UpdateListExtent(&c.arg(0), &c.arg(1)); }},
    {"AutoRedraw", G,
     [](void* s, const com::Call& c) {
         if (DesignMode(L(s))) return com::CTL_E_GETNOTSUPPORTED;
         c.return_bool(L(s).m_bAutoRedraw);
         return com::S_OK;
     }},
    {"AutoRedraw", P,
     [](void* s, const com::Call& c) {
         L(s).Send(win::WM_SETREDRAW, c.boolean(0) ? 1 : 0);
         L(s).m_bAutoRedraw = c.boolean(0);
         return com::S_OK;
     }},
    {"hWnd", G,
     [](void* s, const com::Call& c) {
         c.return_i4(static_cast<std::int32_t>(L(s).ListWindow()));
         return com::S_OK;
     }},
    {"Selected", G, [](void* s, const com::Call& c) { c.return_bool(L(s).Selected(c.i4(0))); return com::S_OK; }},
    {"Selected", P, [](void* s, const com::Call& c) { return L(s).PutSelected(c.i4(0), c.boolean(1)); }},
    {"SelCount", G, [](void* s, const com::Call& c) { c.return_i4(L(s).SelCount()); return com::S_OK; }},
    {"Text", G,
     [](void* s, const com::Call& c) {
         if (DesignMode(L(s))) return com::CTL_E_GETNOTSUPPORTED;  // through ListIndex
         ReturnText(c, L(s).ItemText(static_cast<std::int32_t>(L(s).Send(win::LB_GETCURSEL)), nullptr));
         return com::S_OK;
     }},
    {"Text", P,
     [](void* s, const com::Call& c) {
         ObList& l = L(s);
         if (DesignMode(l)) return com::CTL_E_GETNOTSUPPORTED;
         // List(ListIndex) = value: with nothing selected that appends an item.
         const auto index = static_cast<std::int32_t>(l.Send(win::LB_GETCURSEL));
         std::int32_t data = 0;
         l.ItemText(index, &data);
         l.ReplaceItem(index, Narrow(c.text(0)).c_str(), data);
         return com::S_OK;
     }},
    {"HighlightSelection", G,
     [](void* s, const com::Call& c) { c.return_bool(L(s).m_bHighlightSelection); return com::S_OK; }},
    {"HighlightSelection", P,
     [](void* s, const com::Call& c) { L(s).m_bHighlightSelection = c.boolean(0); return com::S_OK; }},
    {"ItemWidth", G,
     [](void* s, const com::Call& c) {
         std::int32_t width = -1;
         const HRESULT hr = L(s).ItemWidth(&c.arg(0), &c.arg(1), &width);
         if (hr == com::S_OK && width >= 0) c.return_i4(width);
         return hr;
     }},
    {"ItemHeights", G,
     [](void* s, const com::Call& c) {
         std::int32_t height = -1;
         const HRESULT hr = L(s).ItemHeights(&c.arg(0), &c.arg(1), &height);
         if (hr == com::S_OK && height >= 0) c.return_i4(height);
         return hr;
     }},
    {"TabWidth", G, [](void* s, const com::Call& c) { ReturnI2(c, L(s).Painter().m_nTabWidth); return com::S_OK; }},
    {"TabWidth", P,
     [](void* s, const com::Call& c) {
         L(s).Painter().m_nTabWidth = c.i2(0);
         L(s).set_dirty(true);
         return com::S_OK;
     }},
    {"TopIndex", G,
     [](void* s, const com::Call& c) {
         c.return_i4(static_cast<std::int32_t>(L(s).Send(win::LB_GETTOPINDEX)));
         return com::S_OK;
     }},
    {"TopIndex", P,
     [](void* s, const com::Call& c) {
         L(s).Send(win::LB_SETTOPINDEX, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(c.i4(0))));
         return com::S_OK;
     }},
    {"AddItemAndData", F,
     [](void* s, const com::Call& c) {
         ObList& l = L(s);
         const std::string text = Narrow(c.text(0));
         // The data goes to the new item only: after a refused or failed add, NewIndex
         // names no new item and no other item's data may change.
         if (l.AddItem(text, &c.arg(2)) == com::S_OK && l.m_nNewIndex >= 0)
             l.ReplaceItem(l.m_nNewIndex, text.c_str(), c.i4(1));
         return com::S_OK;
     }},
};

const com::InterfaceDesc& ListInterface() {
    return *FormWidgetsInterface(IID_IObList);  // the library always describes IObList
}

// The library's members in its order, each with its handler.
std::vector<com::Member> MakeMembers() {
    std::vector<com::Member> members;
    for (const com::FuncDesc& f : ListInterface().members) {
        com::Invoker invoke = nullptr;
        for (const Handler& h : kHandlers)
            if (h.kind == f.kind && std::string_view(h.name) == f.name) invoke = h.invoke;
        members.push_back({f.name, f.id, f.kind, f.params, invoke});
    }
    return members;
}

}  // namespace

const com::MemberTable& ObList::member_table() {
    static const std::vector<com::Member> members = MakeMembers();
    static const com::MemberTable table(members, &ListInterface());
    return table;
}
