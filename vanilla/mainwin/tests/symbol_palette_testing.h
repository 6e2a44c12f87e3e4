// The default toolbars with a palette bar, and the application object's members the toolbar
// library draws the symbol palette with, over a real main window: its map view (the shape
// picture's settings), its map control (the shape picture) and a picture for the edit entry
// (the control's last shape picture); its messages go where the library's own go without an
// application. Without a window the members give nothing, as the library is the process's
// and keeps the object once handed it.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "panelkit/barkit/BARCONFIG.h"
#include "platform/com/automation.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/BARSGEN.h"
#include "vanilla/mainwin/frmTrevast.h"

namespace symbol_palette_testing {

class PaletteApplication final
    : public platform::com::ObjectBase<PaletteApplication,
                                       platform::com::DispatchImpl<PaletteApplication, platform::com::IDispatch>> {
public:
    frmTrevast* window = nullptr;

    static platform::com::InterfaceMap interface_map() {
        static const platform::com::InterfaceEntry map[] = {
            platform::com::own<PaletteApplication, platform::com::IDispatch>(platform::com::IID_IDispatch)};
        return map;
    }
    static const platform::com::MemberTable& member_table() {
        using namespace platform::com;
        static constexpr ParamDesc object[] = {{"pVal", VT_DISPATCH, PARAM_RETVAL}};
        static constexpr ParamDesc message[] = {{"prompt", VT_BSTR}, {"buttons", VT_I2}};
        static const Member members[] = {
            {"MainView", DISPID_AUTO, INVOKE_PROPERTYGET, object,
             [](void* s, const Call& c) {
                 return give(c, self(s).window ? self(s).window->View().object() : nullptr);
             }},
            {"tvxView", DISPID_AUTO, INVOKE_PROPERTYGET, object,
             [](void* s, const Call& c) { return give(c, control(s).get()); }},
            {"GetBitmap", DISPID_AUTO, INVOKE_PROPERTYGET, object,
             [](void* s, const Call& c) {
                 if (!self(s).window) return give(c, nullptr);
                 Late(control(s)).get("ShapePicture").detach(c.result);
                 return S_OK;
             }},
            {"MsgBoxSub", DISPID_AUTO, INVOKE_FUNC, message,
             [](void*, const Call& c) {
                 barkit::SystemMessage(platform::vb::CStr(c.arg(0)));
                 return S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }

private:
    static PaletteApplication& self(void* s) { return *static_cast<PaletteApplication*>(s); }
    static platform::com::Ptr<platform::com::IDispatch> control(void* s) {
        if (!self(s).window) return {};
        return platform::com::Ptr<platform::com::IDispatch>::query(self(s).window->tvxView().object(),
                                                                   platform::com::IID_IDispatch);
    }
    static platform::com::HRESULT give(const platform::com::Call& c, platform::com::IDispatch* object) {
        if (object) object->AddRef();
        c.result->vt = platform::com::VT_DISPATCH;
        c.result->pdispVal = object;
        return platform::com::S_OK;
    }
};

}  // namespace symbol_palette_testing
