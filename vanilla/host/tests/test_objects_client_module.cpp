// A client of the objects class built as an in-process server of its own
// ("HostTest.ObjectsClient"): Drive(objects, form) reaches the form's controls by name, as an
// extension handed a form does, calls field routines on them by name, and answers what each
// call gave, one line each; then the same routines with what is no control of the program.
#include <cstdio>
#include <string>

#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "vanilla/host/tests/test_client_class.h"

namespace {

using namespace platform::com;

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(hr));
    return text;
}

Variant RefObject(IDispatch** object) {
    Variant v;
    v.vt = VT_BYREF | VT_DISPATCH;
    v.ppdispVal = object;
    return v;
}
Variant RefShort(std::int16_t* value) {
    Variant v;
    v.vt = VT_BYREF | VT_I2;
    v.piVal = value;
    return v;
}

std::string Drive(IDispatch* objects, IDispatch* form) {
    std::string log;
    const Late api(objects), window(form);
    // The controls by name, as faces of the program's own.
    Variant list = window.get("lstPick"), label = window.get("lblField"), text = window.get("txtField");
    IDispatch* listFace = list.pdispVal;
    IDispatch* labelFace = label.pdispVal;
    IDispatch* textFace = text.pdispVal;
    const auto step = [&](const char* what, auto&& call) { log += std::string(what) + ": " + Hex(failure_of(call)) + "\n"; };
    step("FG_LoadPicklist", [&] { api.call("FG_LoadPicklist", {RefObject(&listFace), Variant(std::int32_t{7})}); });
    log += "entries: " + std::to_string(Variant(Late(listFace).get("ListCount")).iVal) + "\n";
    step("FG_SetFont", [&] { api.call("FG_SetFont", {RefObject(&labelFace), Variant::from_utf8("Arial,1,0,0,0,255")}); });
    std::int16_t index = 0, mine = 0;
    const auto spin = [&](IDispatch** parent) {
        api.call("FG_Spin", {RefShort(&index), RefShort(&mine), RefObject(parent), Variant(std::int32_t{2}),
                             Variant(std::int32_t{0}), Variant(std::int32_t{10})});
    };
    step("FG_Spin", [&] { spin(&textFace); });
    // Nothing, an object the program did not make, a control of another kind.
    IDispatch* nothing = nullptr;
    IDispatch* foreign = objects;
    step("Nothing", [&] { spin(&nothing); });
    step("foreign", [&] { spin(&foreign); });
    step("a label", [&] { spin(&labelFace); });
    return log;
}

constexpr ParamDesc kDrive[] = {{"objects", VT_DISPATCH}, {"form", VT_DISPATCH}, {"result", VT_BSTR, PARAM_RETVAL}};

HRESULT drive(void*, const Call& c) {
    c.return_text(utf16_from_utf8(Drive(c.dispatch(0), c.dispatch(1))));
    return S_OK;
}

using ObjectsClient = host_test_modules::DriveClient<kDrive, &drive>;

constexpr CLSID kClientClass{0x25A9C2F9, 0x93FD, 0x4992, {0x85, 0x59, 0x90, 0x23, 0x28, 0xF5, 0x93, 0x7E}};

constexpr const char* kScript = HOST_TEST_CLIENT_SCRIPT("HostTest.ObjectsClient", "Host Test Objects Client", "{25A9C2F9-93FD-4992-8559-902328F5937E}");

const ModuleClass classes[] = {{kClientClass, &host_test_modules::MakeClient<ObjectsClient>, false, kScript}};

}  // namespace

ORB_COM_MODULE(classes)
