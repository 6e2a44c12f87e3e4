/*
 * Answers an extension's calls about the document's layers by converting the arguments and passing
 * them on to the layer, feature, reference-property and screen services. Untyped by-reference
 * arguments are unwrapped by valueArg and turned into a number, a text or an object before the
 * service sees them. Work that can raise an error goes through run, so the caller gets an HRESULT,
 * while the getters of the fixed layer ids go through giveId. One macro list yields both the
 * interface description and the table for calls by name, and face joins the two with the class's
 * ids.
 */
#include "vanilla/host/LayersAPI.h"

#include <array>
#include <limits>
#include <span>
#include <string>

#include "panelkit/FACES.h"
#include "phrasebook/DISPATCH.h"
#include "platform/com/method_invoker.h"
#include "platform/dao/faces.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/object.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/host/TrevastSupport.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;
namespace vb = platform::vb;

namespace {

namespace layers = LAYERS_MODULE;

// The class and library ids differ from IID__LayersAPI only in the first field, which ends in 22
// and 23 where the interface's ends in 21, so they are easy to mix up when copied.
inline constexpr CLSID CLSID_LayersAPI{0x7A3D5E22, 0x52C4, 0x4B8E, {0x9F, 0x21, 0x6C, 0x0D, 0x83, 0xA4, 0x15, 0x01}};
inline constexpr GUID LIBID_LayersAPI{0x7A3D5E23, 0x52C4, 0x4B8E, {0x9F, 0x21, 0x6C, 0x0D, 0x83, 0xA4, 0x15, 0x01}};

// The callers are COM clients, so no C++ exception may leave a method. A body that raises, as
// MakeRef does on overflow, therefore has to do so inside this wrapper.
template <class F>
HRESULT run(F&& body) {
    return phrasebook::guarded("LayersAPI", std::forward<F>(body));
}


// What an untyped by-reference argument stands for (a caller may pass it typed, by reference).
const VARIANT& valueArg(const VARIANT* v) { return phrasebook::valueOf(*v); }
// The pointer is dereferenced at once and must not be null. The result is a converted copy, so
// whatever a service does with the number, the caller's variant stays as it was.
std::int32_t longArg(const VARIANT* v) { return vb::CLng(valueArg(v)); }
Late objectArg(const VARIANT* v) {
    const VARIANT& value = valueArg(v);
    // A reference to an object variable is followed here, and a null pointer or an empty variable
    // both give a Late holding nothing. Any other kind of variant is left to Late's own
    // constructor.
    if (value.vt == (VT_BYREF | VT_DISPATCH)) return Late(value.ppdispVal ? *value.ppdispVal : nullptr);
    return Late(value);
}

// A std::array, because C++ has no built-in array of length zero and the members without
// parameters still need something to name in the list below.
constexpr std::array<ParamDesc, 0> none{};
constexpr ParamDesc inLayer[] = {{"LayerID", VT_VARIANT, PARAM_BYREF}};
constexpr ParamDesc retLong[] = {{"result", VT_I4, PARAM_RETVAL}};
// The only arguments here declared as typed integers by reference. MakeRef can thus read them
// straight through its pointers, where the variant arguments need longArg first.
constexpr ParamDesc inMakeRef[] = {
    {"Group", VT_I4, PARAM_BYREF}, {"ref", VT_I4, PARAM_BYREF}, {"result", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc inFeatureName[] = {{"Ftr", VT_VARIANT, PARAM_BYREF},
                                       {"fid", VT_VARIANT, PARAM_BYREF},
                                       {"aid", VT_VARIANT, PARAM_BYREF},
                                       {"result", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc inLayerName[] = {{"LayerID", VT_VARIANT, PARAM_BYREF}, {"result", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc retObject[] = {{"result", VT_DISPATCH, PARAM_RETVAL}};
constexpr ParamDesc inFeatureLayer[] = {{"Ftr", VT_VARIANT, PARAM_BYREF},
                                        {"FtrID", VT_VARIANT, PARAM_BYREF},
                                        {"AreaID", VT_VARIANT, PARAM_BYREF},
                                        {"result", VT_VARIANT, PARAM_RETVAL}};
constexpr ParamDesc inFeatureOldLayer[] = {{"Ftr", VT_VARIANT, PARAM_BYREF},
                                           {"FtrID", VT_VARIANT, PARAM_BYREF},
                                           {"AreaID", VT_VARIANT, PARAM_BYREF},
                                           {"result", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc inByName[] = {{"lName", VT_VARIANT, PARAM_BYREF}, {"result", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc inLayerCode[] = {{"LayerID", VT_VARIANT, PARAM_BYREF}, {"result", VT_I4, PARAM_RETVAL}};
// ListBox is by reference but Flags is by value, matching the signature of LoadLayers. A flag that
// disagrees with the C++ parameter would make the description promise callers another calling
// form.
constexpr ParamDesc inLoadLayers[] = {{"ListBox", VT_VARIANT, PARAM_BYREF}, {"Flags", VT_VARIANT}};
constexpr ParamDesc inFields[] = {{"attFields", VT_VARIANT, PARAM_BYREF}};
constexpr ParamDesc inIsActive[] = {{"LayerID", VT_VARIANT}, {"result", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc inDesc[] = {
    {"ds", VT_DISPATCH, PARAM_BYREF}, {"Flags", VT_VARIANT, PARAM_BYREF}, {"result", VT_BSTR, PARAM_RETVAL}};

// The single list of the interface's members, expanded twice below. A new method gets one row
// here, with the exact C++ name, since that name becomes both the text callers use and the method
// pointer. The parameter array in the row must match the method's signature in order, type and
// by-reference flag.
#define LAYER_MEMBERS(X) \
    X(OrbelDoEvents, INVOKE_FUNC, none) \
    X(SetDefaultLayer, INVOKE_FUNC, inLayer) \
    X(NewCurrentLayer, INVOKE_FUNC, none) \
    X(RefreshLayerCombo, INVOKE_FUNC, inLayer) \
    X(CreateLayerReferencePropertyFor, INVOKE_FUNC, inLayer) \
    X(UpdateDeletionsReferenceProperty, INVOKE_FUNC, none) \
    X(UpdateLayerReferenceProperty, INVOKE_FUNC, inLayer) \
    X(OverrideDefaultLayer, INVOKE_FUNC, inLayer) \
    X(RestoreDefaultLayer, INVOKE_FUNC, none) \
    X(MakeRef, INVOKE_FUNC, inMakeRef) \
    X(GetFeatureLayerName, INVOKE_FUNC, inFeatureName) \
    X(GetLayerName, INVOKE_FUNC, inLayerName) \
    X(LayersTable, INVOKE_FUNC, retObject) \
    X(LayerConfigTable, INVOKE_FUNC, retObject) \
    X(CreateLayer, INVOKE_FUNC, retLong) \
    X(GetFeatureLayer, INVOKE_FUNC, inFeatureLayer) \
    X(GetLayerByName, INVOKE_FUNC, inByName) \
    X(GetLayerCode, INVOKE_FUNC, inLayerCode) \
    X(LoadLayers, INVOKE_FUNC, inLoadLayers) \
    X(GetTheConstructionsLayer, INVOKE_FUNC, retLong) \
    X(theDeletionsLayer, INVOKE_FUNC, retLong) \
    X(GetTheStationsLayer, INVOKE_FUNC, retLong) \
    X(GetTheBacksightsLayer, INVOKE_FUNC, retLong) \
    X(GetTheRastersLayer, INVOKE_FUNC, retLong) \
    X(GetTheAnnotationsLayer, INVOKE_FUNC, retLong) \
    X(GetTheSketchesLayer, INVOKE_FUNC, retLong) \
    X(GetTheCameraLayer, INVOKE_FUNC, retLong) \
    X(GetTheRefLinesLayer, INVOKE_FUNC, retLong) \
    X(GetTheLasersLayer, INVOKE_FUNC, retLong) \
    X(GetFeatureOldLayer, INVOKE_FUNC, inFeatureOldLayer) \
    X(RefreshLayers, INVOKE_FUNC, none) \
    X(AddToLayersTable, INVOKE_FUNC, inFields) \
    X(CreateLayerReferenceProperty, INVOKE_FUNC, none) \
    X(LayerListOverflowWarning, INVOKE_FUNC, none) \
    X(HookLayerIsActive, INVOKE_FUNC, inIsActive) \
    X(MakeLayerDescFromDS, INVOKE_FUNC, inDesc)

// The first expansion gives the bare description, the second adds the invoker generated by
// call_method for the same row. As both come from one list, the two arrays cannot differ in order
// or length.
#define LAYER_FUNC(name, kind, params) {#name, DISPID_AUTO, kind, params},
#define LAYER_MEMBER(name, kind, params) {#name, DISPID_AUTO, kind, params, &call_method<&LayersAPI::name, params>},
constexpr FuncDesc funcs[] = {LAYER_MEMBERS(LAYER_FUNC)};
constexpr Member members[] = {LAYER_MEMBERS(LAYER_MEMBER)};
#undef LAYER_FUNC
#undef LAYER_MEMBER
#undef LAYER_MEMBERS
constexpr InterfaceDesc layersInterface{"ILayersAPI", IID_ILayersAPI, InterfaceKind::Dual, funcs};

// The id is passed as a function and called only after the pointer check, so its value is read at
// the time of each call. There is no run around it, as the bodies passed in only return a value.
template <class F>
HRESULT giveId(std::int32_t* result, F&& id) {
    if (!result) return E_POINTER;
    *result = id();
    return S_OK;
}

}  // namespace

const host_faces::SubObjectFace& LayersAPI::face() {
    // Built on the first call and kept until the program ends, so the reference returned stays
    // good and later calls get the same object. The arrays it is given are constants of this
    // source with the same lifetime.
    static const host_faces::SubObjectFace f(members, layersInterface, "LayersAPI", IID__LayersAPI, CLSID_LayersAPI,
                                             LIBID_LayersAPI);
    return f;
}

InterfaceMap LayersAPI::interface_map() {
    // Three ids lead to the same ILayersAPI vtable: the interface's own id, the class interface's
    // id and IDispatch. A client asking for one of them can use the pointer as any of the three,
    // because ILayersAPI is a dual interface.
    static const InterfaceEntry map[] = {own<LayersAPI, ILayersAPI>(IID_ILayersAPI),
                                         own<LayersAPI, ILayersAPI>(IID__LayersAPI),
                                         own<LayersAPI, ILayersAPI>(IID_IDispatch)};
    return map;
}

// Takes the table from the shared face rather than from members directly, so callers by name also
// find the prefixed member names that the face adds.
const MemberTable& LayersAPI::member_table() { return face().all(); }

HRESULT LayersAPI::OrbelDoEvents() {
    return run([] { SCREEN_MODULE::OrbelDoEvents(); });
}

HRESULT LayersAPI::SetDefaultLayer(VARIANT* LayerID) {
    return run([&] {
        std::int32_t id = longArg(LayerID);
        layers::SetDefaultLayer(id);
    });
}

HRESULT LayersAPI::NewCurrentLayer() {
    return run([] {
        // The form pointer is tested first because the next statement goes through it. Without a
        // main window the caller gets an ordinary error it can trap.
        if (!TREVAST_MODULE::CurrentMainForm) vb::raise(vb::err::ObjectNotSet);
        TREVAST_MODULE::CurrentMainForm->Signal().setText("NEWCURRENTLAYER");
    });
}

HRESULT LayersAPI::RefreshLayerCombo(VARIANT* LayerID) {
    return run([&] { TREVAST_MODULE::RefreshLayerCombo(longArg(LayerID)); });
}

HRESULT LayersAPI::CreateLayerReferencePropertyFor(VARIANT* LayerID) {
    return run([&] {
        std::int32_t id = longArg(LayerID);
        REFPROPS_MODULE::CreateLayerReferencePropertyFor(id);
    });
}

HRESULT LayersAPI::UpdateDeletionsReferenceProperty() {
    return run([] { REFPROPS_MODULE::UpdateDeletionsReferenceProperty(); });
}

HRESULT LayersAPI::UpdateLayerReferenceProperty(VARIANT* LayerID) {
    return run([&] {
        std::int32_t id = longArg(LayerID);
        REFPROPS_MODULE::UpdateLayerReferenceProperty(id);
    });
}

HRESULT LayersAPI::OverrideDefaultLayer(VARIANT* LayerID) {
    return run([&] {
        std::int32_t id = longArg(LayerID);
        layers::OverrideDefaultLayer(id);
    });
}

HRESULT LayersAPI::RestoreDefaultLayer() {
    return run([] { layers::RestoreDefaultLayer(); });
}

HRESULT LayersAPI::MakeRef(std::int32_t* Group, std::int32_t* ref, std::int32_t* result) {
    return run([&] {
        // Worked in 64 bits so that the range test below sees the true value. With Group 2 and ref
        // -1, low is 65535 and value is 2 * 65536 + 65535 = 196607.
        const std::int64_t low = *ref < 0 ? std::int64_t{*ref} + 65536 : *ref;
        const std::int64_t value = std::int64_t{*Group} * 65536 + low;
        // The test must come before the cast, which would otherwise drop the high bits. Group
        // 32767 with ref -1 gives 2147483647 and just fits; Group 32768 with ref 0 gives
        // 2147483648 and raises, leaving result unwritten.
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
            vb::raise(vb::err::Overflow);
        *result = static_cast<std::int32_t>(value);
    });
}

HRESULT LayersAPI::GetFeatureLayerName(VARIANT* Ftr, VARIANT* fid, VARIANT* aid, BSTR* result) {
    return run([&] {
        *result = bstr_from_utf8(FEATURES_MODULE::GetFeatureLayerName(objectArg(Ftr), longArg(fid), longArg(aid)));
    });
}

HRESULT LayersAPI::GetLayerName(VARIANT* LayerID, BSTR* result) {
    return run([&] { *result = bstr_from_utf8(layers::GetLayerName(longArg(LayerID))); });
}

// The program's own open table, shared: what the extension moves or changes is the program's.
HRESULT LayersAPI::LayersTable(IDispatch** result) {
    // detach gives the new face's reference to the caller, who has to release it. The face is new
    // on each call, but the recordset behind it is the shared one.
    return run([&] { *result = platform::dao::RecordsetObject::make(DBMGR_MODULE::LayersTable).detach(); });
}

HRESULT LayersAPI::LayerConfigTable(IDispatch** result) {
    return run([&] { *result = platform::dao::RecordsetObject::make(DBMGR_MODULE::LayerConfigTable).detach(); });
}

HRESULT LayersAPI::CreateLayer(std::int32_t* result) {
    return run([&] { *result = layers::CreateLayer(); });
}

HRESULT LayersAPI::GetFeatureLayer(VARIANT* Ftr, VARIANT* FtrID, VARIANT* AreaID, VARIANT* result) {
    return run([&] {
        // The lookup runs before the result is touched, so if it raises, the caller's variant
        // keeps its old content.
        const std::int32_t layer = FEATURES_MODULE::GetFeatureLayer(objectArg(Ftr), longArg(FtrID), longArg(AreaID));
        // Frees whatever the variant held, such as a string, before the type and value are
        // overwritten. VariantClear reads the old type, so the caller has to pass an initialised
        // variant; an empty one will do.
        VariantClear(result);
        result->vt = VT_I4;
        result->lVal = layer;
    });
}

HRESULT LayersAPI::GetLayerByName(VARIANT* lName, std::int32_t* result) {
    return run([&] { *result = layers::GetLayerByName(vb::CStr(valueArg(lName))); });
}

HRESULT LayersAPI::GetLayerCode(VARIANT* LayerID, std::int32_t* result) {
    return run([&] { *result = layers::GetLayerCode(longArg(LayerID)); });
}

HRESULT LayersAPI::LoadLayers(VARIANT* ListBox, VARIANT Flags) {
    return run([&] {
        // The flags are converted before the list is approached, so flags that cannot be converted
        // raise an error while the list still has its old entries.
        std::int16_t options = vb::CInt(Flags);
        // The callback holds options by reference, which is valid only while this body is running.
        // It must not be stored for later use.
        trevast_support::withList(*ListBox, [&](platform::forms::Object& list) { layers::LoadLayers(list, options); });
    });
}

HRESULT LayersAPI::GetTheConstructionsLayer(std::int32_t* r) {
    return giveId(r, [] { return layers::ConstructionsLayerID; });
}
HRESULT LayersAPI::theDeletionsLayer(std::int32_t* r) {
    return giveId(r, [] { return layers::DeletionsLayerID; });
}
HRESULT LayersAPI::GetTheStationsLayer(std::int32_t* r) {
    return giveId(r, [] { return layers::StationsLayerID; });
}
HRESULT LayersAPI::GetTheBacksightsLayer(std::int32_t* r) {
    return giveId(r, [] { return layers::BackSightsLayerID; });
}
HRESULT LayersAPI::GetTheRastersLayer(std::int32_t* r) {
    return giveId(r, [] { return layers::RastersLayerID; });
}
HRESULT LayersAPI::GetTheAnnotationsLayer(std::int32_t* r) {
    return giveId(r, [] { return layers::AnnotationsLayerID; });
}
HRESULT LayersAPI::GetTheSketchesLayer(std::int32_t* r) {
    return giveId(r, [] { return layers::SketchesLayerID; });
}
HRESULT LayersAPI::GetTheCameraLayer(std::int32_t* r) {
    return giveId(r, [] { return layers::CameraImageLayerID; });
}
HRESULT LayersAPI::GetTheRefLinesLayer(std::int32_t* r) {
    return giveId(r, [] { return layers::ReferenceLinesLayerID; });
}
HRESULT LayersAPI::GetTheLasersLayer(std::int32_t* r) {
    return giveId(r, [] { return layers::LasersLayerID; });
}

HRESULT LayersAPI::GetFeatureOldLayer(VARIANT* Ftr, VARIANT* FtrID, VARIANT* AreaID, std::int32_t* result) {
    return run(
        [&] { *result = FEATURES_MODULE::GetFeatureOldLayer(objectArg(Ftr), longArg(FtrID), longArg(AreaID)); });
}

HRESULT LayersAPI::RefreshLayers() {
    return run([] { layers::RefreshLayers(); });
}

HRESULT LayersAPI::AddToLayersTable(VARIANT* attFields) {
    return run([&] {
        std::string definition = vb::CStr(valueArg(attFields));
        layers::AddToLayersTable(definition);
    });
}

HRESULT LayersAPI::CreateLayerReferenceProperty() {
    return run([] { REFPROPS_MODULE::CreateLayerReferenceProperty(); });
}

HRESULT LayersAPI::LayerListOverflowWarning() {
    return run([] { layers::LayerListOverflowWarning(); });
}

// The layer argument has no name because it is not read. With nothing here that could raise, the
// method does without run and checks its pointer itself.
HRESULT LayersAPI::HookLayerIsActive(VARIANT, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT LayersAPI::MakeLayerDescFromDS(IDispatch** ds, VARIANT* Flags, BSTR* result) {
    return run([&] {
        // A null ds and an object with no recordset behind it both end as a null pointer here, and
        // so share one error. The recordset is borrowed from the caller's object and is not
        // released here.
        platform::dao::Recordset* records = ds ? platform::dao::recordsetBehind(*ds) : nullptr;
        if (!records) vb::raise(vb::err::TypeMismatch);
        *result = bstr_from_utf8(layers::MakeLayerDescFromDS(*records, vb::CInt(valueArg(Flags))));
    });
}
