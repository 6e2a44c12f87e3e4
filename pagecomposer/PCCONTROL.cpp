// The control's member table.
#include "pagecomposer/PCCONTROL.h"

using namespace platform::com;

namespace pagecomposer {
namespace {

PageComposer& composer(void* self) { return *static_cast<PageComposer*>(self); }

constexpr ParamDesc ctlRetI4[] = {{"pVal", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc ctlRetBool[] = {{"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc ctlRetItf[] = {{"pVal", VT_UNKNOWN, PARAM_RETVAL}};
constexpr ParamDesc ctlInI4[] = {{"newVal", VT_I4}};
constexpr ParamDesc ctlInBool[] = {{"newVal", VT_BOOL}};

template <class T, HRESULT (PageComposer::*Get)(T*)>
HRESULT GetI4(void* self, const Call& c) {
    T value{};
    HRESULT hr = (composer(self).*Get)(&value);
    c.return_i4(static_cast<std::int32_t>(value));
    return hr;
}
template <HRESULT (PageComposer::*Get)(VARIANT_BOOL*)>
HRESULT GetBool(void* self, const Call& c) {
    VARIANT_BOOL value = 0;
    HRESULT hr = (composer(self).*Get)(&value);
    c.return_bool(value != 0);
    return hr;
}

constexpr Member composerMembers[] = {
    {"View", 1, INVOKE_PROPERTYGET, ctlRetItf,
     [](void* s, const Call& c) {
         IPageshow* view = nullptr;
         HRESULT hr = composer(s).get_View(&view);
         if (view) {
             c.result->vt = VT_UNKNOWN;
             c.result->punkVal = view;
         }
         return hr;
     }},
    {"ScrollBars", 2, INVOKE_PROPERTYGET, ctlRetBool, &GetBool<&PageComposer::get_ScrollBars>},
    {"ScrollBars", 2, INVOKE_PROPERTYPUT, ctlInBool,
     [](void* s, const Call& c) { return composer(s).put_ScrollBars(c.arg(0).boolVal); }},
    {"hWnd", -515, INVOKE_PROPERTYGET, ctlRetI4, &GetI4<std::int32_t, &PageComposer::get_hWnd>},
    {"BackColor", -501, INVOKE_PROPERTYGET, ctlRetI4, &GetI4<OLE_COLOR, &PageComposer::get_BackColor>},
    {"BackColor", -501, INVOKE_PROPERTYPUT, ctlInI4,
     [](void* s, const Call& c) { return composer(s).put_BackColor(static_cast<OLE_COLOR>(c.i4(0))); }},
    {"Enabled", -514, INVOKE_PROPERTYGET, ctlRetBool, &GetBool<&PageComposer::get_Enabled>},
    {"Enabled", -514, INVOKE_PROPERTYPUT, ctlInBool,
     [](void* s, const Call& c) { return composer(s).put_Enabled(c.arg(0).boolVal); }},
    {"BorderStyle", -504, INVOKE_PROPERTYGET, ctlRetI4, &GetI4<std::int32_t, &PageComposer::get_BorderStyle>},
    {"BorderStyle", -504, INVOKE_PROPERTYPUT, ctlInI4,
     [](void* s, const Call& c) { return composer(s).put_BorderStyle(c.i4(0)); }},
    {"Appearance", -520, INVOKE_PROPERTYGET, ctlRetI4, &GetI4<std::int32_t, &PageComposer::get_Appearance>},
    {"Appearance", -520, INVOKE_PROPERTYPUT, ctlInI4,
     [](void* s, const Call& c) { return composer(s).put_Appearance(c.i4(0)); }},
    {"Refresh", 3, INVOKE_FUNC, {}, [](void* s, const Call&) { return composer(s).Refresh(); }},
};

}  // namespace

InterfaceMap PageComposer::interface_map() {
    static const InterfaceEntry map[] = {
        own<PageComposer, IPageComposer>(IID_IPageComposer),
        own<PageComposer, IPageComposer>(IID_IDispatch),
    };
    return map;
}

const MemberTable& PageComposer::member_table() {
    static const MemberTable table(composerMembers, FindLibraryInterface("IPageComposer"));
    return table;
}


}  // namespace pagecomposer
