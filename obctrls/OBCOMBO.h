// The combo box control: a "ComboBox" window inside the control's window, owner drawn without
// strings, each item an item record (ItemData and the item text) drawn and measured by the
// item painter; the combo's own edit child routed as well. Its members, events, property-set
// names and the rebuild that Style, Sorted and FixedHeight changes cause.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "obctrls/CTLFRAME.h"
#include "obctrls/ITEMPAINT.h"
#include "platform/ole/picture.h"

class IObCombo : public platform::com::IDispatch {
protected:
    ~IObCombo() = default;
};

// ComboBoxConstants.
inline constexpr std::int32_t ocComboDropDown = 0;
inline constexpr std::int32_t ocComboSimple = 1;
inline constexpr std::int32_t ocComboDropDownList = 2;

// _ObComboEvents.
inline constexpr platform::com::DISPID DISPID_COMBO_DROPDOWN = 1;
inline constexpr platform::com::DISPID DISPID_COMBO_CHANGE = 2;
inline constexpr platform::com::DISPID DISPID_COMBO_CLICK = 3;
inline constexpr platform::com::DISPID DISPID_COMBO_KEYDOWN = 4;
inline constexpr platform::com::DISPID DISPID_COMBO_KEYPRESS = 5;
inline constexpr platform::com::DISPID DISPID_COMBO_KEYUP = 6;
inline constexpr platform::com::DISPID DISPID_COMBO_USERDRAW = 7;

class ObCombo final : public clsOrbelControl<ObCombo, IObCombo> {
public:
    ObCombo(platform::com::ModuleState& module, platform::com::IUnknown* outer);
    ~ObCombo() override;

    static const platform::com::CoClassDesc& coclass_desc();
    static const platform::com::CLSID& class_id() { return CLSID_ObCombo; }
    static const platform::com::IID& default_iid() { return IID_IObCombo; }
    static const platform::com::MemberTable& member_table();
    static std::span<const platform::com::PropertyMapEntry> property_map();
    static std::span<const MessageRoute<ObCombo>> main_map();
    static std::span<const MessageRoute<ObCombo>> combo_map();  // the contained combo box
    static std::span<const MessageRoute<ObCombo>> edit_map();   // the combo box's edit child

    // The contained window draws.
    void onDraw(platform::win::HDC, const platform::win::RECT&) override {}

    // The combo box follows the control window; a drop-down one keeps the extent as high as
    // its selection field.
    HRESULT SetObjectRects(const platform::com::RECTL* position, const platform::com::RECTL* clip) override;
    HRESULT SetExtent(platform::com::DWORD aspect, const platform::com::SIZEL* size) override;
    // Each load starts a font description of its own and ends with a font made from it.
    HRESULT SetData(const platform::com::FORMATETC* format, platform::com::STGMEDIUM* medium,
                    platform::com::BOOL release) override;
    void ApplyPropertySetValue(const std::string& name, const platform::com::VARIANT& value);

    platform::win::HWND ComboWindow() const { return m_hCombo; }
    platform::win::HWND EditWindow() const { return m_hEdit; }
    std::int32_t ItemHeight() const { return m_nItemHeight; }

private:
    struct FontLoad;

    // The painter's user-draw hook: the UserDraw event for the item being drawn.
    struct UserDrawHook final : IUserDrawCallback {
        explicit UserDrawHook(ObCombo& c) : owner(c) {}
        void Draw(platform::gdi::DeviceContext* dc, const platform::gdi::RectL& rect, const char* text) override;
        ObCombo& owner;
    };

    std::intptr_t Send(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) const;
    std::int32_t ListCount() const;
    bool EditStyle() const { return m_nStyle != ocComboDropDownList; }
    // The record of item i, null when there is none; its text, null likewise.
    ItemRecord Record(std::int32_t i) const;
    const char* ItemText(std::int32_t i) const;
    // Deletes item i and inserts at i a record with the new text or the new ItemData and the
    // other part kept, keeping the selection and the top index on it.
    void ReplaceItem(std::int32_t i, const std::string* text, const std::int32_t* itemData);
    HRESULT AddItem(const std::string& text, platform::com::VARIANT* index);
    HRESULT ItemWidth(platform::com::VARIANT* first, platform::com::VARIANT* last, std::int32_t* width);
    std::string Text() const;
    void PutText(const std::string& text);

    void CreateCombo();
    void Rebuild();
    HRESULT ApplyFont();
    HRESULT PutFont(platform::com::IDispatch* font, bool byReference);
    HRESULT PutIcons(platform::com::IDispatch* picture, bool byReference);
    // Style, Sorted, FixedHeight: a new value makes the combo box again.
    template <class T>
    HRESULT PutRebuilding(T& field, T value);
    void SetBackColor(std::uint32_t colour);
    void Invalidate() const;

    // The painter measuring a text on a device context of the combo box (or of the control
    // window while the combo box is being made).
    platform::gdi::RectL Measure(const char* text);

    std::intptr_t OnMeasureItem(const platform::win::Message& m);
    std::intptr_t OnDrawItem(const platform::win::Message& m);
    std::intptr_t OnCommand(const platform::win::Message& m);
    std::intptr_t OnControlColour(const platform::win::Message& m);
    // The edit field's keys; a click in either contained window gives the control the focus.
    template <platform::com::DISPID id, bool withShift>
    static std::intptr_t OnKey(ObCombo& c, const platform::win::Message& m, bool& handled);
    static std::intptr_t OnButtonDown(ObCombo& c, const platform::win::Message& m, bool& handled);

    platform::win::HWND m_hCombo = 0;
    platform::win::HWND m_hEdit = 0;
    std::uint32_t m_clrForeColor;
    std::uint32_t m_clrBackColor;
    platform::gdi::Handle m_hBackBrush = 0;
    std::int32_t m_nStyle = ocComboDropDown;
    bool m_bSorted = false;
    bool m_bFixedHeight = true;
    std::int16_t m_nDropDownRows = 5;
    platform::com::Ptr<platform::com::IPicture> m_Icons;
    std::uint32_t m_clrIconTransparent = 0xFF00FF;
    clsIconStrip m_IconStrip;
    clsItemPainter m_Painter;
    // The font handle the painter draws with, kept alive on the font object that made it.
    platform::com::Ptr<platform::com::IFont> m_HeldFont;
    platform::gdi::Handle m_hHeldFont = 0;
    std::int32_t m_nItemHeight = 16;
    std::int16_t m_nNewIndex = -1;
    // The item WM_DRAWITEM is drawing, for UserDraw.
    std::int32_t m_nDrawingItem = -1;
    UserDrawHook m_UserDraw{*this};
    std::unique_ptr<FontLoad> m_pFontLoad;  // while SetData runs
};
