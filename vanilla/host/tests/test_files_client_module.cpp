// An extension calling the application object's file, settings, form and port members, built
// as an in-process server of its own ("HostTest.FilesClient"): Drive(host, tag) calls each
// through IOrbelGISAPI's slots and again by name, as an outside component would, and answers
// what each road gave, one line each.
#include <cstdint>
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

std::string TextOf(const VARIANT& v) {
    return v.vt == VT_BSTR ? bstr_to_utf8(v.bstrVal) : v.vt == VT_BOOL ? std::to_string(v.boolVal) : "?";
}

// A text the call owns.
struct Owned {
    BSTR b;
    explicit Owned(const std::string& s = {}) : b(bstr_from_utf8(s)) {}
    ~Owned() { SysFreeString(b); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    std::string str() const { return bstr_to_utf8(b); }
};

Variant ByRef(BSTR* value) {
    Variant v;
    v.vt = VT_BYREF | VT_BSTR;
    v.pbstrVal = value;
    return v;
}
Variant ByRef(std::int16_t* value) {
    Variant v;
    v.vt = VT_BYREF | VT_I2;
    v.piVal = value;
    return v;
}

std::string Drive(IDispatch* host, const std::string& tag) {
    std::string log;
    const auto face = Ptr<IOrbelGISAPI>::query(host, IID_IOrbelGISAPI);
    if (!face) return "no IOrbelGISAPI\n";
    const Late late(host);

    {
        Owned section("Client"), key("Slot"), value("by the slot"), fallback("none");
        VARIANT_BOOL stored = 0;
        BSTR read = nullptr;
        const bool ok = face->SetINIFileString(section.b, key.b, value.b, &stored) == S_OK &&
                        face->GetINIFileString(section.b, key.b, fallback.b, &read) == S_OK;
        log += "slot settings: " + (ok ? std::to_string(stored) + " " + bstr_to_utf8(read) : "failed") + "\n";
        SysFreeString(read);
        const Variant byName = late.call("SetINIFileString", {Variant::from_utf8("Client"), Variant::from_utf8("Name"),
                                                              Variant::from_utf8("by name")});
        log += "name settings: " + TextOf(byName) + " " +
               TextOf(late.call("GetINIFileString", {Variant::from_utf8("Client"), Variant::from_utf8("Name"),
                                                     Variant::from_utf8("none")})) +
               "\n";
    }
    {
        Owned full("C:\\d.x\\a.txt"), path, name, extension;
        const bool ok = face->GetFilenamePathAndExtension(full.b, &path.b, &name.b, &extension.b) == S_OK;
        log += "slot split: " + (ok ? path.str() + "|" + name.str() + "|" + extension.str() : "failed") + "\n";
        Owned p, n, e;
        late.call("GetFilenamePathAndExtension", {Variant::from_utf8("D:\\maps\\roads.ntf"), ByRef(&p.b), ByRef(&n.b), ByRef(&e.b)});
        log += "name split: " + p.str() + "|" + n.str() + "|" + e.str() + "\n";
    }
    {
        std::int16_t owner = 2;
        BSTR text = nullptr;
        log += "slot owner: " + (face->PortOwnerToString(&owner, &text) == S_OK ? bstr_to_utf8(text) : "failed") + "\n";
        SysFreeString(text);
        std::int16_t station = 3;
        log += "name owner: " + TextOf(late.call("PortOwnerToString", {ByRef(&station)})) + "\n";
    }
    {
        Owned wanted(tag), other(tag + "?");
        VARIANT_BOOL found = 0;
        log += "slot form: " + (face->QuilFindFormTagged(&wanted.b, &found) == S_OK ? std::to_string(found) : "failed") +
               "\n";
        log += "name form: " + TextOf(late.call("QuilFindFormTagged", {ByRef(&other.b)})) + "\n";
    }
    // A member that fails reaches the caller as a failed call, through either road.
    const HRESULT slotFailure = face->ShowTopmost(nullptr);
    Variant nothing;
    nothing.vt = VT_DISPATCH;
    nothing.pdispVal = nullptr;
    const HRESULT nameFailure = failure_of([&] { late.call("ShowTopmost", {nothing}); });
    log += "failures: " + std::to_string(slotFailure & 0xFFFF) + " " + std::to_string(nameFailure & 0xFFFF) + "\n";
    return log;
}

constexpr ParamDesc kDrive[] = {{"host", VT_DISPATCH}, {"tag", VT_BSTR}, {"result", VT_BSTR, PARAM_RETVAL}};

HRESULT drive(void*, const Call& c) {
    c.return_text(utf16_from_utf8(Drive(c.dispatch(0), bstr_to_utf8(c.arg(1).bstrVal))));
    return S_OK;
}

using FilesClient = host_test_modules::DriveClient<kDrive, &drive>;

constexpr CLSID kClientClass{0x5D0E4C22, 0x7F3A, 0x4B19, {0x8C, 0x62, 0x2E, 0x91, 0xA4, 0x0B, 0x6D, 0x34}};

constexpr const char* kScript = HOST_TEST_CLIENT_SCRIPT("HostTest.FilesClient", "Host Test Files Client", "{5D0E4C22-7F3A-4B19-8C62-2E91A40B6D34}");

const ModuleClass classes[] = {{kClientClass, &host_test_modules::MakeClient<FilesClient>, false, kScript}};

}  // namespace

ORB_COM_MODULE(classes)
