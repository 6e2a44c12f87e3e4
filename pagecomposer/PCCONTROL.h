// The control PageComposer: its window with buffered painting and two scroll bars, the
// stock properties with request-edit and persistence, the events of _PageComposerEvents
// (every argument by reference) and the view it hands out through View.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "pagecomposer/PAGESHOW.h"
#include "pagecomposer/PCLIB.h"
#include "pagecomposer/PCLINK.h"
#include "platform/com/automation.h"
#include "platform/com/connpt.h"
#include "platform/com/object.h"
#include "platform/com/persist.h"
#include "platform/window/control.h"

namespace platform::gdi {
class DeviceContext;
}

namespace pagecomposer {

class PageComposer;

// The module's state shared by every control: the control whose window was made last
// (cleared when any control goes) and the printing flag, while which a paint only
// validates.
PageComposer* CurrentControl();
bool IsPrinting();
void SetPrinting(bool printing);

class PageComposer final
    : public platform::win::ControlObject<PageComposer, platform::com::DispatchImpl<PageComposer, IPageComposer>,
                                          platform::com::PersistImpl<PageComposer>,
                                          platform::com::IConnectionPointContainer>,
      public clsViewHost {
public:
    PageComposer();
    ~PageComposer() override;
    PageComposer(const PageComposer&) = delete;
    PageComposer& operator=(const PageComposer&) = delete;

    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();
    static std::span<const platform::com::PropertyMapEntry> property_map();
    static const platform::com::CLSID& class_id() { return CLSID_PageComposer; }

    HRESULT get_View(IPageshow** out) override;
    HRESULT get_ScrollBars(VARIANT_BOOL* out) override;
    HRESULT put_ScrollBars(VARIANT_BOOL value) override;
    HRESULT get_hWnd(std::int32_t* out) override;
    HRESULT get_BackColor(OLE_COLOR* out) override;
    HRESULT put_BackColor(OLE_COLOR value) override;
    HRESULT get_Enabled(VARIANT_BOOL* out) override;
    HRESULT put_Enabled(VARIANT_BOOL value) override;
    HRESULT get_BorderStyle(std::int32_t* out) override;
    HRESULT put_BorderStyle(std::int32_t value) override;
    HRESULT get_Appearance(std::int32_t* out) override;
    HRESULT put_Appearance(std::int32_t value) override;
    HRESULT Refresh() override;

    HRESULT FindConnectionPoint(platform::com::REFIID iid, platform::com::IConnectionPoint** out) override;
    HRESULT EnumConnectionPoints(platform::com::IEnumConnectionPoints** out) override;
    HRESULT GetViewStatus(platform::com::DWORD* status) override;

    // clsViewHost
    platform::win::HWND GetViewWindow() const override { return window(); }
    std::uint32_t GetViewBackColour() const override;
    void FireViewEvent(platform::com::DISPID id, platform::com::EventArgs& args) override;

    // The window's messages and the framework's paint.
    std::intptr_t onMessage(const platform::win::Message& m, bool& handled) override;
    void onDraw(platform::win::HDC dc, const platform::win::RECT& bounds) override;

    clsPlotView* GetPlotView() const { return m_pView.get(); }
    bool HasBuffer() const { return m_pBuffer != nullptr; }
    clsNotifier& GetNotifier() { return m_Notifier; }

protected:
    void windowStyles(std::uint32_t& style, std::uint32_t& exStyle) const override;

private:
    // Asks the property sinks; false when one refuses.
    bool RequestEdit(platform::com::DISPID id);
    void Changed(platform::com::DISPID id);
    void SetScrollRanges();
    void MakeBuffer(platform::gdi::DeviceContext& target);
    void DropBuffer();
    void Fire(platform::com::DISPID id, platform::com::EventArgs& args);
    void FireMouse(platform::com::DISPID id, std::int16_t button, std::intptr_t lParam);

    OLE_COLOR m_nBackColor = 0x00DCFFFF;
    bool m_bEnabled = true;
    std::int32_t m_nBorderStyle = 1;
    std::int32_t m_nAppearance = 1;
    bool m_bScrollBars = true;
    platform::com::Ptr<clsPlotView> m_pView;
    std::unique_ptr<platform::gdi::DeviceContext> m_pBuffer;
    platform::gdi::Handle m_hBufferBitmap = 0;
    platform::gdi::Handle m_hPreviousBitmap = 0;
    platform::com::ConnectionPoints m_Points;
    clsNotifier m_Notifier;
    bool m_bBusy = false;
    clsModuleHold m_Hold;
};

}  // namespace pagecomposer
