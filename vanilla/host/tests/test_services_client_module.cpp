// A client of the application object built as an in-process server of its own
// ("HostTest.ServicesClient"): Drive(host) calls some of its services through IOrbelGISAPI's
// slots and again by name, as an outside extension would, and answers what each road gave,
// one line each.
#include <cstdio>
#include <string>

#include "ifaces/OGISSHLL.h"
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

Variant I2Ref(std::int16_t* value) {
    Variant v;
    v.vt = VT_BYREF | VT_I2;
    v.piVal = value;
    return v;
}

std::string Drive(IDispatch* host) {
    std::string log;
    const auto face = Ptr<IOrbelGISAPI>::query(host, IID_IOrbelGISAPI);
    if (!face) return "no IOrbelGISAPI\n";
    const Late late(host);

    BSTR text = nullptr;
    const HRESULT nul = face->ChangeNul(Variant::null(), &text);
    log += "slot ChangeNul: " + Hex(nul) + " [" + bstr_to_utf8(text) + "]\n";
    SysFreeString(text);
    const Variant byName = late.call("ChangeNull", {Variant::null()});
    log += "name ChangeNull: type " + std::to_string(byName.vt) + " value " + std::to_string(byName.iVal) + "\n";

    // Two delicate operations opened, one each way; the host's level shows them.
    log += "slot StartDelicateOperation: " + Hex(face->StartDelicateOperation()) + "\n";
    late.call("StartDelicateOperation");

    std::int16_t job = 5;
    log += "name SJAdd text: " + Hex(failure_of([&] {
               late.call("SJAdd", {Variant::from_utf8("soon"), I2Ref(&job)});
           })) +
           "\n";
    log += "slot SJAdd: " + Hex(face->SJAdd(Variant(std::int32_t{250}), &job)) + "\n";

    BSTR message = bstr_from_utf8("Fatal from the client.");
    log += "slot ErrorFatal: " + Hex(face->ErrorFatal(&message)) + "\n";
    SysFreeString(message);
    Variant again = Variant::from_utf8("Fatal by name.");
    log += "name ErrorFatal: " + Hex(failure_of([&] { late.call("ErrorFatal", {again}); })) + "\n";
    return log;
}

constexpr ParamDesc kDrive[] = {{"host", VT_DISPATCH}, {"result", VT_BSTR, PARAM_RETVAL}};

HRESULT drive(void*, const Call& c) {
    c.return_text(utf16_from_utf8(Drive(c.dispatch(0))));
    return S_OK;
}

using ServicesClient = host_test_modules::DriveClient<kDrive, &drive>;

constexpr CLSID kClientClass{0x5D0E4C31, 0x7F3A, 0x4B19, {0x8C, 0x62, 0x2E, 0x91, 0xA4, 0x0B, 0x6D, 0x34}};

constexpr const char* kScript = HOST_TEST_CLIENT_SCRIPT("HostTest.ServicesClient", "Host Test Services Client", "{5D0E4C31-7F3A-4B19-8C62-2E91A40B6D34}");

const ModuleClass classes[] = {{kClientClass, &host_test_modules::MakeClient<ServicesClient>, false, kScript}};

}  // namespace

ORB_COM_MODULE(classes)
