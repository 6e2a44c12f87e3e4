// The control PageComposer: its dual interface IPageComposer, answered through its
// member table. The control's window, view, events and painting come with the control's
// own work; until then its members answer E_NOTIMPL.
#pragma once

#include "pagecomposer/PCLIB.h"
#include "pagecomposer/PCLINK.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"

namespace pagecomposer {

class PageComposer final
    : public platform::com::ObjectBase<PageComposer, platform::com::DispatchImpl<PageComposer, IPageComposer>> {
public:
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();

    HRESULT get_View(IPageshow** out) override { return Pending(out); }
    HRESULT get_ScrollBars(VARIANT_BOOL* out) override { return Pending(out); }
    HRESULT put_ScrollBars(VARIANT_BOOL) override { return Live(); }
    HRESULT get_hWnd(std::int32_t* out) override { return Pending(out); }
    HRESULT get_BackColor(OLE_COLOR* out) override { return Pending(out); }
    HRESULT put_BackColor(OLE_COLOR) override { return Live(); }
    HRESULT get_Enabled(VARIANT_BOOL* out) override { return Pending(out); }
    HRESULT put_Enabled(VARIANT_BOOL) override { return Live(); }
    HRESULT get_BorderStyle(std::int32_t* out) override { return Pending(out); }
    HRESULT put_BorderStyle(std::int32_t) override { return Live(); }
    HRESULT get_Appearance(std::int32_t* out) override { return Pending(out); }
    HRESULT put_Appearance(std::int32_t) override { return Live(); }
    HRESULT Refresh() override { return Live(); }

private:
    HRESULT Live() const { return E_NOTIMPL; }
    template <class T>
    HRESULT Pending(T* out) const {
        if (!out) return E_POINTER;
        *out = T{};
        return E_NOTIMPL;
    }

    clsModuleHold m_Hold;
};

}  // namespace pagecomposer
