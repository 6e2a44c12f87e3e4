// A client of the newer host interface built as an in-process server of its own
// ("HostTest.HostClient"): Drive(host, area) calls the host through IOrbelGIS's slots and again
// by name, as an outside component would, and answers what each road gave, one line each.
#include <string>

#include "ifaces/HOSTOBJLIB.h"
#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "vanilla/host/tests/test_client_class.h"

namespace {

using namespace platform::com;

std::string Drive(IDispatch* host, std::int32_t area) {
    std::string log;
    const auto face = Ptr<IOrbelGIS>::query(host, IID_IOrbelGIS);
    if (!face) return "no IOrbelGIS\n";
    std::int32_t slotArea = area;
    BSTR name = nullptr;
    log += "slot AreaTableName: " + (face->AreaTableName(slotArea, &name) == S_OK ? bstr_to_utf8(name) : "failed") + "\n";
    SysFreeString(name);
    IDispatch* document = nullptr;
    const bool hasDocument = face->get_Document(&document) == S_OK && document;
    const Late late(host);
    Variant byRef;
    byRef.vt = VT_BYREF | VT_I4;
    std::int32_t lateArea = area;
    byRef.plVal = &lateArea;
    const Variant table = late.call("AreaTableName", {byRef});
    log += "name AreaTableName: " + (table.vt == VT_BSTR ? bstr_to_utf8(table.bstrVal) : std::string("?")) + "\n";
    const Variant aliased = late.get("IOrbelGIS_Document");
    const bool same = aliased.vt == VT_DISPATCH && aliased.pdispVal == document;
    log += std::string("document: ") + (hasDocument ? "given" : "none") + (same ? ", the same by name" : ", another by name") +
           "\n";
    if (document) document->Release();
    // A member the host lacks fails as a call by name does.
    log += "missing: " + std::to_string(failure_of([&] { late.call("NoSuchMember"); }) == DISP_E_UNKNOWNNAME) + "\n";
    return log;
}

constexpr ParamDesc kDrive[] = {{"host", VT_DISPATCH}, {"area", VT_I4}, {"result", VT_BSTR, PARAM_RETVAL}};

HRESULT drive(void*, const Call& c) {
    c.return_text(utf16_from_utf8(Drive(c.dispatch(0), c.i4(1))));
    return S_OK;
}

using HostClient = host_test_modules::DriveClient<kDrive, &drive>;

constexpr CLSID kClientClass{0x5D0E4C21, 0x7F3A, 0x4B19, {0x8C, 0x62, 0x2E, 0x91, 0xA4, 0x0B, 0x6D, 0x33}};

constexpr const char* kScript = HOST_TEST_CLIENT_SCRIPT("HostTest.HostClient", "Host Test Host Client", "{5D0E4C21-7F3A-4B19-8C62-2E91A40B6D33}");

const ModuleClass classes[] = {{kClientClass, &host_test_modules::MakeClient<HostClient>, false, kScript}};

}  // namespace

ORB_COM_MODULE(classes)
