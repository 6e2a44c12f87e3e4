#include "vanilla/host/Trevast.h"

#include <string>

#include "phrasebook/DISPATCH.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;

namespace {

namespace m = TREVAST_MODULE;

constexpr ParamDesc retText[] = {{"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc retShort[] = {{"pVal", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc inMessage[] = {{"Message", VT_BSTR}};
constexpr ParamDesc inProperty[] = {{"Section", VT_BSTR}, {"Key", VT_BSTR}, {"Value", VT_BSTR}};
constexpr ParamDesc retObject[] = {{"pVal", VT_DISPATCH, PARAM_RETVAL}};
constexpr ParamDesc inMessageBox[] = {{"Prompt", VT_BSTR}, {"Buttons", VT_I2, PARAM_BYREF}};
constexpr ParamDesc getProperty[] = {
    {"Section", VT_BSTR}, {"Key", VT_BSTR}, {"Default", VT_BSTR}, {"pVal", VT_VARIANT, PARAM_RETVAL}};

constexpr FuncDesc funcs[] = {
    {"ExeDir", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"tmpDir", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"HomeDir", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"TrevastDir", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"StatePath", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"Separator", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"OpMode", DISPID_AUTO, INVOKE_PROPERTYGET, retShort},
    {"Broadcast", DISPID_AUTO, INVOKE_FUNC, inMessage},
    {"SetDocumentProperty", DISPID_AUTO, INVOKE_FUNC, inProperty},
    {"SetupClassProperties", DISPID_AUTO, INVOKE_FUNC, {}},
    {"GetDocumentProperty", DISPID_AUTO, INVOKE_FUNC, getProperty},
    {"MainView", DISPID_AUTO, INVOKE_PROPERTYGET, retObject},
    {"tvxView", DISPID_AUTO, INVOKE_PROPERTYGET, retObject},
    {"GetBitmap", DISPID_AUTO, INVOKE_PROPERTYGET, retObject},
    {"MsgBoxSub", DISPID_AUTO, INVOKE_FUNC, inMessageBox},
};
constexpr InterfaceDesc trevastInterface{"_Trevast", IID__Trevast, InterfaceKind::Dual, funcs};

template <class F>
HRESULT run(F&& body) {
    return phrasebook::guarded("Trevast", std::forward<F>(body));
}

// A getter of one of the main module's texts.
template <const std::string* Text>
HRESULT giveText(void*, const Call& c) {
    return run([&] { phrasebook::returnText(c, *Text); });
}

using phrasebook::textArg;

// A getter of one of the main window's objects (none when it is not there).
template <Late (*Object)()>
HRESULT giveObject(void*, const Call& c) {
    return run([&] { c.return_dispatch(Object().object()); });
}

constexpr Member members[] = {
    {"ExeDir", DISPID_AUTO, INVOKE_PROPERTYGET, retText, &giveText<&m::ExeDir>},
    {"tmpDir", DISPID_AUTO, INVOKE_PROPERTYGET, retText, &giveText<&m::tmpDir>},
    {"HomeDir", DISPID_AUTO, INVOKE_PROPERTYGET, retText, &giveText<&m::HomeDir>},
    {"TrevastDir", DISPID_AUTO, INVOKE_PROPERTYGET, retText, &giveText<&m::TrevastDir>},
    {"StatePath", DISPID_AUTO, INVOKE_PROPERTYGET, retText, &giveText<&m::StatePath>},
    {"Separator", DISPID_AUTO, INVOKE_PROPERTYGET, retText, &giveText<&m::Separator>},
    {"OpMode", DISPID_AUTO, INVOKE_PROPERTYGET, retShort,
     [](void*, const Call& c) {
         return run([&] {
             c.result->vt = VT_I2;
             c.result->iVal = m::OpMode;
         });
     }},
    {"Broadcast", DISPID_AUTO, INVOKE_FUNC, inMessage,
     [](void*, const Call& c) { return run([&] { m::Broadcast(textArg(c.arg(0))); }); }},
    {"SetDocumentProperty", DISPID_AUTO, INVOKE_FUNC, inProperty,
     [](void*, const Call& c) {
         return run([&] { m::SetDocumentProperty(textArg(c.arg(0)), textArg(c.arg(1)), textArg(c.arg(2))); });
     }},
    {"SetupClassProperties", DISPID_AUTO, INVOKE_FUNC, {},
     [](void*, const Call&) { return run([] { m::SetupClassProperties(); }); }},
    {"GetDocumentProperty", DISPID_AUTO, INVOKE_FUNC, getProperty,
     [](void*, const Call& c) {
         return run([&] {
             m::GetDocumentProperty(textArg(c.arg(0)), textArg(c.arg(1)), textArg(c.arg(2))).detach(c.result);
         });
     }},
    {"MainView", DISPID_AUTO, INVOKE_PROPERTYGET, retObject, &giveObject<&m::MainMapView>},
    {"tvxView", DISPID_AUTO, INVOKE_PROPERTYGET, retObject, &giveObject<&m::MainMapControl>},
    {"GetBitmap", DISPID_AUTO, INVOKE_PROPERTYGET, retObject,
     [](void*, const Call& c) { return run([&] { m::SymbolPaletteEditPicture().detach(c.result); }); }},
    {"MsgBoxSub", DISPID_AUTO, INVOKE_FUNC, inMessageBox,
     [](void*, const Call& c) {
         return run([&] { m::MsgBoxSub(textArg(c.arg(0)), phrasebook::i2Arg(c.arg(1))); });
     }},
};

}  // namespace

InterfaceMap Trevast::interface_map() {
    static const InterfaceEntry map[] = {own<Trevast, IDispatch>(IID__Trevast), own<Trevast, IDispatch>(IID_IDispatch)};
    return map;
}

const MemberTable& Trevast::member_table() {
    static const MemberTable table(members, &trevastInterface);
    return table;
}

const InterfaceDesc& Trevast::interface_desc() { return trevastInterface; }
