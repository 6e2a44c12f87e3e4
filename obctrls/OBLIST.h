// The list box control ObList: a contained "ListBox" window that keeps no strings of its
// own; every item is an item record (item data and item text) drawn and measured by the
// control's item painter, with grid lines between rows and at the column stops, single,
// simple or extended selection, scroll bars, a horizontal extent from the items, and mouse
// events in the container's coordinates.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "obctrls/CTLFRAME.h"
#include "obctrls/ITEMPAINT.h"
#include "platform/ole/picture.h"

// IObList: dual; its members are the library's (the FormWidgets table), dispatched by name.
class IObList : public platform::com::IDispatch {
protected:
    ~IObList() = default;
};

// The library's enumerations as the list uses them.
inline constexpr std::int32_t ocBorderNone = 0, ocBorderSingle = 1;
inline constexpr std::int32_t ocMultiSelectNone = 0, ocMultiSelectSimple = 1, ocMultiSelectExtended = 2;
inline constexpr std::int32_t ocScrollBarNone = 0, ocScrollBarAutomatic = 1, ocScrollBarVertical = 2,
                              ocScrollBarBoth = 3;

// The events' DISPIDs.
enum ObListEvent : platform::com::DISPID {
    OBLIST_CLICK = 1,
    OBLIST_DBLCLICK,
    OBLIST_KEYDOWN,
    OBLIST_KEYPRESS,
    OBLIST_KEYUP,
    OBLIST_MOUSEDOWN,
    OBLIST_MOUSEMOVE,
    OBLIST_MOUSEUP,
    OBLIST_USERDRAW,
};

class ObList final : public clsOrbelControl<ObList, IObList> {
public:
    ObList(platform::com::ModuleState& module, platform::com::IUnknown* outer);
    ~ObList() override;

    static const platform::com::CoClassDesc& coclass_desc();
    static const platform::com::CLSID& class_id() { return CLSID_ObList; }
    static const platform::com::IID& default_iid() { return IID_IObList; }
    static const platform::com::MemberTable& member_table();
    static std::span<const platform::com::PropertyMapEntry> property_map();
    static std::span<const MessageRoute<ObList>> main_map();
    // The contained list box's messages (its alternate table).
    static std::span<const MessageRoute<ObList>> list_map();

    // No drawing of its own: the list box draws.
    void onDraw(platform::win::HDC, const platform::win::RECT&) override {}
    // The list box follows the control; with IntegralHeight the control then follows the
    // list box's whole-item height.
    HRESULT SetObjectRects(const platform::com::RECTL* position, const platform::com::RECTL* clip) override;
    // The list box goes first, so that its records reach this window while it lives.
    HRESULT InPlaceDeactivate() override;
    // A property set: the names of the list's table; a fresh font description per set.
    HRESULT SetData(const platform::com::FORMATETC* format, platform::com::STGMEDIUM* medium,
                    platform::com::BOOL release) override;
    void ApplyPropertySetValue(const std::string& name, const platform::com::VARIANT& value);

    platform::win::HWND ListWindow() const { return m_hList; }
    clsItemPainter& Painter() { return m_Painter; }

    // ---- state (the members read and write it; see the type library for each) ----
    platform::gdi::Colour m_clrFore;
    platform::gdi::Colour m_clrBack;
    platform::gdi::Handle m_hBackBrush = 0;
    bool m_bSorted = false;
    bool m_bFixedHeight = true;
    bool m_bIntegralHeight = true;
    std::int32_t m_nBorderStyle = ocBorderSingle;
    std::int32_t m_nMultiSelect = ocMultiSelectNone;
    std::int32_t m_nScrollBars = ocScrollBarNone;
    bool m_bAutoRedraw = true;
    bool m_bHighlightSelection = true;
    // The grid-line styles as the properties hold them (the library's names).
    std::int32_t m_nHGridLineStyle = ocGridLineNone;
    std::int32_t m_nVGridLineStyle = ocGridLineNone;
    std::int16_t m_nNewIndex = -1;
    platform::com::Ptr<platform::com::IPicture> m_Icons;
    clsIconStrip m_IconStrip;

    // ---- what the members do ----
    void CreateList();
    void Rebuild();
    HRESULT ApplyFont();
    HRESULT PutFont(platform::com::IDispatch* font, bool byReference);
    HRESULT PutIcons(platform::com::IDispatch* picture, bool byReference);
    void SetBackColor(platform::gdi::Colour colour);
    void SetGridStyles(std::int32_t horizontal, std::int32_t vertical);
    std::intptr_t Send(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) const;
    std::int32_t Count() const;
    // Text and item data of item i; null text for an index without an item.
    const char* ItemText(std::int32_t i, std::int32_t* itemData) const;
    void ReplaceItem(std::int32_t i, const char* text, std::int32_t itemData);
    HRESULT AddItem(const std::string& text, platform::com::VARIANT* index);
    // The checked range of ItemWidth and ItemHeights: S_FALSE for an empty list (the
    // horizontal extent is then 0), else S_OK and first..last, or the argument's failure.
    HRESULT ItemRange(platform::com::VARIANT* first, platform::com::VARIANT* last, std::int32_t* from,
                      std::int32_t* to);
    HRESULT ItemWidth(platform::com::VARIANT* first, platform::com::VARIANT* last, std::int32_t* width);
    HRESULT ItemHeights(platform::com::VARIANT* first, platform::com::VARIANT* last, std::int32_t* height);
    HRESULT UpdateListExtent(platform::com::VARIANT* first, platform::com::VARIANT* last);
    bool Selected(std::int32_t i) const;
    HRESULT PutSelected(std::int32_t i, bool value);
    std::int32_t SelCount() const;
    // Draws or measures an item text on a device context of the list box.
    platform::gdi::RectL Measure(const char* text);

    // ---- the handlers of the routing tables ----
    std::intptr_t OnCreate();
    std::intptr_t OnMeasureItem(const platform::win::Message& m);
    std::intptr_t OnDrawItem(const platform::win::Message& m);
    std::intptr_t OnCtlColor(const platform::win::Message& m);
    std::intptr_t OnCommand(const platform::win::Message& m, bool& handled);
    std::intptr_t OnButtonDown(const platform::win::Message& m, bool& handled);
    std::intptr_t OnMouseMove(const platform::win::Message& m, bool& handled);
    std::intptr_t OnButtonUp(const platform::win::Message& m, bool& handled);
    void FireMouse(ObListEvent event, std::int16_t button, const platform::win::Message& m);
    void FireKey(ObListEvent event, const platform::win::Message& m);

private:
    // The painter's user-draw hook: fires UserDraw for the item being drawn.
    struct UserDrawHook final : IUserDrawCallback {
        explicit UserDrawHook(ObList& o) : owner(o) {}
        void Draw(platform::gdi::DeviceContext* dc, const platform::gdi::RectL& rect, const char* text) override;
        ObList& owner;
    };
    // The list box's own procedure for a message its table already took.
    void OwnProcedure(const platform::win::Message& m);

    platform::win::HWND m_hList = 0;
    clsItemPainter m_Painter;
    std::int32_t m_nDrawnItem = -1;      // the item WM_DRAWITEM is drawing, for UserDraw
    bool m_bSizing = false;              // while the site is told the list box's height
    bool m_bOwnProcedure = false;        // while the list box handles a message the table took
    platform::com::FONTDESC m_LoadFont;  // a property set's font description
    std::u16string m_strLoadFace;
    UserDrawHook m_UserDraw{*this};
};
