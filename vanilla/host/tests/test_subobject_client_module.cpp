// An extension built as an in-process server of its own ("HostTest.SubObjectClient") that
// drives the application object's sub-objects as an extension compiled against the shell
// interface library does: Drive(object, way) runs a fixed sequence of members either through
// the interface pointer the object answers ("pointer") or by member name ("name") and answers
// what each step gave, one line each.
#include <string>

#include "ifaces/OGISSHLL.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "vanilla/host/tests/test_client_class.h"

namespace {

using namespace platform::com;

// A failure replaces the value with the HRESULT as an unsigned decimal: E_FAIL (0x80004005) gives
// "failed 2147500037". The value's text is built by the caller even when the call failed, so
// callers start their out variables at 0.
std::string Answer(HRESULT hr, const std::string& value) {
    return SUCCEEDED(hr) ? value : "failed " + std::to_string(static_cast<std::uint32_t>(hr));
}

// The layers: the reference numbers (the last beyond 32 bits), a special layer, an active layer.
std::string LayersThroughPointer(ILayersAPI* layers) {
    std::string log;
    const std::int32_t refs[][2] = {{1, -1}, {0, 5}, {40000, 0}};
    for (const auto& r : refs) {
        // MakeRef takes addresses, so each round passes copies: the table is const, and whatever
        // the callee writes back cannot reach the next round.
        std::int32_t group = r[0], ref = r[1], result = 0;
        const HRESULT hr = layers->MakeRef(&group, &ref, &result);
        log += "MakeRef " + Answer(hr, std::to_string(result)) + "\n";
    }
    std::int32_t id = 0;
    const HRESULT hr = layers->GetTheConstructionsLayer(&id);
    log += "Constructions " + Answer(hr, std::to_string(id)) + "\n";
    Variant any(std::int32_t{3});
    // A VARIANT_BOOL prints as a number, so true is logged as "-1" and false as "0".
    VARIANT_BOOL active = 0;
    const HRESULT asked = layers->HookLayerIsActive(any, &active);
    log += "Active " + Answer(asked, std::to_string(active)) + "\n";
    return log;
}

// Runs the same steps with the same labels as LayersThroughPointer, so the two logs can be
// compared line by line. Arguments go by value here, where the interface takes addresses.
std::string LayersByName(const Late& layers) {
    std::string log;
    const std::int32_t refs[][2] = {{1, -1}, {0, 5}, {40000, 0}};
    for (const auto& r : refs) {
        Variant result;
        const HRESULT hr = failure_of([&] { result = layers.call("MakeRef", {Variant(r[0]), Variant(r[1])}); });
        // The result is read as a Long only when the call succeeded; after a failure it was never
        // assigned.
        log += "MakeRef " + Answer(hr, SUCCEEDED(hr) ? std::to_string(result.lVal) : "") + "\n";
    }
    // Uses the spelling with the interface's name in front, so this road covers the qualified name
    // too; the label in the log stays the plain one.
    const Variant id = layers.call("ILayersAPI_GetTheConstructionsLayer");
    log += "Constructions " + std::to_string(id.lVal) + "\n";
    const Variant active = layers.call("HookLayerIsActive", {Variant(std::int32_t{3})});
    log += "Active " + std::to_string(active.boolVal) + "\n";
    return log;
}

// A GPS session: input on, a mark set twice, input read, GPS turned off, input read again.
std::string GpsThroughPointer(IGpsAPI* gps) {
    std::string log;
    std::int16_t on = 1;
    // Adds no line of its own; its effect shows in the first "Input" line below.
    gps->put_SetGPSInput(&on);
    const struct {
        double x, y;
        const char* mark;
    } marks[] = {{100, 200, "Marker1"}, {500, 600, "Marker2"}};
    for (const auto& m : marks) {
        double x = m.x, y = m.y;
        // The string is allocated here and stays ours: it is passed by address and freed after the
        // call, whether or not the mark was taken.
        BSTR name = bstr_from_utf8(m.mark);
        log += "SetGPSMark " + Answer(gps->SetGPSMark(&x, &y, &name), "done") + "\n";
        SysFreeString(name);
    }
    std::int16_t input = 0, usingGps = 0;
    gps->get_GPSInput(&input);
    gps->get_UsingGPS(&usingGps);
    log += "Input " + std::to_string(input) + " " + std::to_string(usingGps) + "\n";
    log += "TurnGPSoff " + Answer(gps->TurnGPSoff(), "done") + "\n";
    gps->get_GPSInput(&input);
    log += "Input " + std::to_string(input) + "\n";
    return log;
}

// Mirrors GpsThroughPointer step for step, with the values typed as the interface has them: a
// 16-bit integer for the input, doubles for the coordinates.
std::string GpsByName(const Late& gps) {
    std::string log;
    gps.put("SetGPSInput", Variant(std::int16_t{1}));
    log += "SetGPSMark " +
           Answer(failure_of([&] { gps.call("SetGPSMark", {Variant(100.0), Variant(200.0), Variant(u"Marker1")}); }),
                  "done") +
           "\n";
    // The second mark goes through the qualified name and the first through the plain one, yet
    // both log "SetGPSMark" to match the pointer road. The last GPSInput read below does the same.
    log += "SetGPSMark " +
           Answer(failure_of(
                      [&] { gps.call("IGpsAPI_SetGPSMark", {Variant(500.0), Variant(600.0), Variant(u"Marker2")}); }),
                  "done") +
           "\n";
    log += "Input " + std::to_string(gps.get("GPSInput").iVal) + " " + std::to_string(gps.get("UsingGPS").iVal) + "\n";
    log += "TurnGPSoff " + Answer(failure_of([&] { gps.call("TurnGPSoff"); }), "done") + "\n";
    log += "Input " + std::to_string(gps.get("IGpsAPI_GPSInput").iVal) + "\n";
    return log;
}

// The order counts: drive reads the object at position 0 and the way at position 1, and its
// returned text fills the result.
constexpr ParamDesc kDrive[] = {{"object", VT_DISPATCH}, {"way", VT_BSTR}, {"result", VT_BSTR, PARAM_RETVAL}};

HRESULT drive(void*, const Call& c) {
    IDispatch* object = c.dispatch(0);
    // The match is exact, so any other text, "Pointer" included, takes the road by name.
    const bool pointer = c.text(1) == u"pointer";
    std::string log;
    if (!object) return E_POINTER;
    // The interface an object answers picks the sequence on both roads, even when the calls then
    // go by name. Layers are asked for first, so an object answering both interfaces would be
    // driven as layers.
    if (const auto layers = Ptr<ILayersAPI>::query(object, IID_ILayersAPI))
        log = pointer ? LayersThroughPointer(layers.get()) : LayersByName(Late(object));
    else if (const auto gps = Ptr<IGpsAPI>::query(object, IID_IGpsAPI))
        log = pointer ? GpsThroughPointer(gps.get()) : GpsByName(Late(object));
    else
        log = "unknown object\n";
    // Widening char by char is enough because the log holds just ASCII labels and numbers; other
    // text in it would need a real UTF-8 conversion.
    c.return_text(std::u16string(log.begin(), log.end()));
    return S_OK;
}

using SubObjectClient = host_test_modules::DriveClient<kDrive, &drive>;

// Must stay equal to the id text in kScript. It differs from the HostTest.Raising class's id in
// the first field alone, ending in 71 instead of 70.
constexpr CLSID kClientClass{0x7A3C1E71, 0x4B8D, 0x4F60, {0x9E, 0x21, 0x5C, 0x0D, 0x8A, 0x7B, 0x3F, 0x14}};

constexpr const char* kScript = HOST_TEST_CLIENT_SCRIPT("HostTest.SubObjectClient", "Host Test Sub-object Client", "{7A3C1E71-4B8D-4F60-9E21-5C0D8A7B3F14}");

const ModuleClass classes[] = {{kClientClass, &host_test_modules::MakeClient<SubObjectClient>, false, kScript}};

}  // namespace

ORB_COM_MODULE(classes)
