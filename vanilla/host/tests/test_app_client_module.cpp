// An extension of its own module ("HostTest.AppClient"): it keeps the application object the
// extension manager hands it as ShellApplicationObject, and Drive(way) calls a set of the
// object's state members through its IOrbelGISAPI slots ("pointer") or by name (any other
// way), answering what each gave, one line each; RenameArea(way, area, name) renames an area
// through the document database it asks for.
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

// Any success code gives the text in done. A failure prints its HRESULT as an unsigned decimal, so
// E_FAIL (0x80004005) reads "failed 2147500037" and not a negative number.
std::string Answer(HRESULT hr, const std::string& done) {
    return SUCCEEDED(hr) ? done : "failed " + std::to_string(static_cast<std::uint32_t>(hr));
}
// Writes each byte as a decimal number so that control characters show in the log: "\r\n" becomes
// "13,10", and empty text stays empty. The unsigned char keeps bytes above 127 from turning
// negative.
std::string Codes(const std::string& text) {
    std::string out;
    for (unsigned char ch : text) out += (out.empty() ? "" : ",") + std::to_string(ch);
    return out;
}
// Takes over the caller's BSTR: copies it, frees it and nulls the variable, so the same variable
// can serve as the next call's out parameter without a leak or a double free.
std::string Taken(BSTR& text) {
    std::string out = bstr_to_utf8(text);
    SysFreeString(text);
    text = nullptr;
    return out;
}

// Logs the same steps in the same order as ByName, so a change to one needs its match in the
// other. Most HRESULTs are dropped; the locals start at known values, which is what a getter that
// writes nothing leaves in the log.
std::string ThroughPointer(IOrbelGISAPI* app) {
    std::string log;
    std::int16_t mode = 0;
    app->put_OpMode(2);
    app->get_OpMode(&mode);
    log += "OpMode " + std::to_string(mode) + "\n";
    std::int16_t a = 3, b = 1, index = 1;
    app->ReDimVerifyID(&a, &b);
    app->put_VerifyID(&index, 77);
    index = 3;
    app->put_VerifyAreaID(&index, 5);
    app->put_VerifyNum(2);
    std::int32_t id = 0, area = 0;
    std::int16_t count = 0;
    index = 1;
    app->get_VerifyID(&index, &id);
    index = 3;
    app->get_VerifyAreaID(&index, &area);
    app->get_VerifyNum(&count);
    log += "Verify " + std::to_string(id) + " " + std::to_string(area) + " " + std::to_string(count) + "\n";
    // Index 4 lies one past the 3 given to ReDimVerifyID; the log takes the call's outcome, not
    // the value read.
    index = 4;
    log += "Verify 4 " + Answer(app->get_VerifyID(&index, &id), "read") + "\n";
    BSTR text = nullptr;
    app->HOSTCSI(&text);
    log += "Markers " + Codes(Taken(text));
    app->HOSTTAB(&text);
    log += " " + Codes(Taken(text));
    app->Separator(&text);
    log += " " + Codes(Taken(text)) + "\n";
    std::int32_t constructions = 0, current = 0;
    app->theConstructionsLayer(&constructions);
    app->GetCurrentLayer(&current);
    log += "Layers " + std::to_string(constructions) + " " + std::to_string(current) + "\n";
    BSTR given = bstr_from_utf8("left by pointer");
    app->put_aString(given);
    // An in-parameter BSTR stays the caller's, so it is freed here once the call is over.
    SysFreeString(given);
    app->get_aString(&text);
    log += "aString " + Taken(text) + "\n";
    // Starts as True (-1), so a getter that answers False shows as 0 and can be told from one that
    // wrote nothing.
    VARIANT_BOOL debug = VARIANT_TRUE, inBox = VARIANT_TRUE;
    app->DebugState(&debug);
    log += "DebugState " + std::to_string(debug) + "\n";
    log += "InMsgBox " + Answer(app->InMsgBox(&inBox), "set") + "\n";
    return log;
}

// Results are read straight from the variant's fields with no conversion, so each field must match
// the type the member returns: iVal for 16-bit, lVal for 32-bit.
std::string ByName(const Late& app) {
    std::string log;
    app.put("OpMode", Variant(std::int16_t{2}));
    log += "OpMode " + std::to_string(app.get("OpMode").iVal) + "\n";
    app.call("ReDimVerifyID", {Variant(std::int16_t{3}), Variant(std::int16_t{1})});
    // The indexes of the property puts travel apart from the new value, as put's third argument.
    const Variant first[] = {Variant(std::int16_t{1})}, last[] = {Variant(std::int16_t{3})};
    app.put("VerifyID", Variant(std::int32_t{77}), first);
    app.put("VerifyAreaID", Variant(std::int32_t{5}), last);
    app.put("VerifyNum", Variant(std::int16_t{2}));
    log += "Verify " + std::to_string(app.get("VerifyID", {Variant(std::int16_t{1})}).lVal) + " " +
           std::to_string(app.get("VerifyAreaID", {Variant(std::int16_t{3})}).lVal) + " " +
           std::to_string(app.get("VerifyNum").iVal) + "\n";
    log += "Verify 4 " + Answer(failure_of([&] { app.get("VerifyID", {Variant(std::int16_t{4})}); }), "read") + "\n";
    log += "Markers " + Codes(bstr_to_utf8(app.get("HOSTCSI").bstrVal)) + " " +
           Codes(bstr_to_utf8(app.get("HOSTTAB").bstrVal)) + " " + Codes(bstr_to_utf8(app.get("Separator").bstrVal)) +
           "\n";
    log += "Layers " + std::to_string(app.get("theConstructionsLayer").lVal) + " " +
           std::to_string(app.call("GetCurrentLayer").lVal) + "\n";
    app.put("aString", Variant(std::u16string_view(u"left by name")));
    log += "aString " + bstr_to_utf8(app.get("aString").bstrVal) + "\n";
    log += "DebugState " + std::to_string(app.get("DebugState").boolVal) + "\n";
    // VARIANT_BOOL is itself a 16-bit integer type, so the tag is set by hand to mark the value as
    // a Boolean and not a number.
    Variant on;
    on.vt = VT_BOOL;
    on.boolVal = VARIANT_TRUE;
    log += "InMsgBox " + Answer(failure_of([&] { app.put("InMsgBox", on); }), "set") + "\n";
    return log;
}

// Renames the area through a recordset of its own on the document database it is handed.
std::string RenameArea(const Ptr<IDispatch>& app, bool pointer, std::int32_t area, const std::u16string& name) {
    // Only the way of getting the database depends on pointer; from here on both ways work by name
    // through this wrapper.
    Late database;
    if (pointer) {
        const auto face = Ptr<IOrbelGISAPI>::query(app.get(), IID_IOrbelGISAPI);
        IDispatch* raw = nullptr;
        // Anything but S_OK counts as no database, other success codes included.
        if (!face || face->TrevastDB(&raw) != S_OK) return "no database";
        // Adopts the reference the call handed out, without adding another.
        database = Late(Ptr<IDispatch>::adopt(raw));
    } else {
        database = Late(Late(app).get("TrevastDB"));
    }
    if (!database) return "no database";
    // The first step that fails ends the block, and its HRESULT becomes the answer.
    const HRESULT hr = failure_of([&] {
        const std::string sql = "SELECT * FROM Areas WHERE AreaID = " + std::to_string(area);
        const Late table(database.call("OpenRecordset", {Variant(utf16_from_utf8(sql)), Variant(std::int32_t{2})}));
        table.call("Edit");
        // The name goes in as a field value, not as SQL text, so quotes in it need no escaping. It
        // has to come between Edit and Update, which open the record for change and write it back.
        Late(Late(table.get("Fields")).get("Item", {Variant(std::u16string_view(u"Name"))})).put("Value", Variant(name));
        table.call("Update");
        table.call("Close");
    });
    return Answer(hr, "renamed");
}

// The host must set ShellApplicationObject before Drive or RenameArea can do any work; until then
// both answer with a text saying there is no application object.
class AppClient final : public ObjectBase<AppClient, DispatchImpl<AppClient, IDispatch>> {
public:
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<AppClient, IDispatch>(IID_IDispatch)};
        return map;
    }
    // Invokers receive the object as a void pointer and read arguments by their position in the
    // parameter arrays, so reordering an array means changing the indexes too.
    static const MemberTable& member_table() {
        static constexpr ParamDesc objectValue[] = {{"value", VT_DISPATCH}};
        static constexpr ParamDesc drive[] = {{"way", VT_BSTR}, {"result", VT_BSTR, PARAM_RETVAL}};
        static constexpr ParamDesc rename[] = {
            {"way", VT_BSTR}, {"area", VT_I4}, {"name", VT_BSTR}, {"result", VT_BSTR, PARAM_RETVAL}};
        static const Member members[] = {
            {"ShellApplicationObject", DISPID_AUTO, INVOKE_PROPERTYPUTREF, objectValue,
             [](void* s, const Call& c) {
                 IDispatch* object = c.dispatch(0);
                 // The argument is only borrowed for the call, so a reference of its own is taken;
                 // passing Nothing lets go of the one held.
                 static_cast<AppClient*>(s)->app = object ? Ptr<IDispatch>::retain_raw(object) : Ptr<IDispatch>();
                 return S_OK;
             }},
            {"Drive", DISPID_AUTO, INVOKE_FUNC, drive,
             [](void* s, const Call& c) {
                 const Ptr<IDispatch>& app = static_cast<AppClient*>(s)->app;
                 std::string log;
                 if (!app) {
                     log = "no application object\n";
                 } else if (c.text(0) == u"pointer") {
                     const auto face = Ptr<IOrbelGISAPI>::query(app.get(), IID_IOrbelGISAPI);
                     log = face ? ThroughPointer(face.get()) : "no IOrbelGISAPI\n";
                 } else {
                     log = ByName(Late(app));
                 }
                 c.return_text(utf16_from_utf8(log));
                 return S_OK;
             }},
            {"RenameArea", DISPID_AUTO, INVOKE_FUNC, rename,
             [](void* s, const Call& c) {
                 const Ptr<IDispatch>& app = static_cast<AppClient*>(s)->app;
                 const std::string answer = app ? RenameArea(app, c.text(0) == u"pointer", c.i4(1), std::u16string(c.text(2)))
                                                : "no application object";
                 // Failures travel in the returned text, while the call itself answers S_OK.
                 c.return_text(utf16_from_utf8(answer));
                 return S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }

    Ptr<IDispatch> app;
};

// Must equal the class id in the script below, where the last eight bytes read B158-739A0ED2641F;
// otherwise the registered program name leads to a class this module does not list.
constexpr CLSID kClientClass{0x2E6B9D51, 0x0C47, 0x4A3E, {0xB1, 0x58, 0x73, 0x9A, 0x0E, 0xD2, 0x64, 0x1F}};

constexpr const char* kScript = HOST_TEST_CLIENT_SCRIPT("HostTest.AppClient", "Host Test Application Client", "{2E6B9D51-0C47-4A3E-B158-739A0ED2641F}");

const ModuleClass classes[] = {{kClientClass, &host_test_modules::MakeClient<AppClient>, false, kScript}};

}  // namespace

ORB_COM_MODULE(classes)
