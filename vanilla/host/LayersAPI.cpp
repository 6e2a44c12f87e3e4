#include "vanilla/host/LayersAPI.h"

#include <limits>
#include <span>
#include <string>

#include "panelkit/FACES.h"
#include "phrasebook/DISPATCH.h"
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

inline constexpr CLSID CLSID_LayersAPI{0x7A3D5E22, 0x52C4, 0x4B8E, {0x9F, 0x21, 0x6C, 0x0D, 0x83, 0xA4, 0x15, 0x01}};
inline constexpr GUID LIBID_LayersAPI{0x7A3D5E23, 0x52C4, 0x4B8E, {0x9F, 0x21, 0x6C, 0x0D, 0x83, 0xA4, 0x15, 0x01}};

template <class F>
HRESULT run(F&& body) {
    return phrasebook::guarded("LayersAPI", std::forward<F>(body));
}

LayersAPI* self(void* s) { return static_cast<LayersAPI*>(s); }

// What an untyped by-reference argument stands for (a caller may pass it typed, by reference).
const VARIANT& valueArg(const VARIANT* v) { return phrasebook::valueOf(*v); }
std::int32_t longArg(const VARIANT* v) { return vb::CLng(valueArg(v)); }
Late objectArg(const VARIANT* v) {
    const VARIANT& value = valueArg(v);
    if (value.vt == (VT_BYREF | VT_DISPATCH)) return Late(value.ppdispVal ? *value.ppdispVal : nullptr);
    return Late(value);
}
// The argument as the member takes an untyped by-reference one.
VARIANT* varArg(const Call& c, UINT i) {
    return c.args[i].vt == (VT_BYREF | VT_VARIANT) ? c.args[i].pvarVal : &c.args[i];
}

constexpr std::span<const ParamDesc> none{};
constexpr ParamDesc inLayer[] = {{"LayerID", VT_VARIANT, PARAM_BYREF}};
constexpr ParamDesc retLong[] = {{"result", VT_I4, PARAM_RETVAL}};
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
constexpr ParamDesc inLoadLayers[] = {{"ListBox", VT_VARIANT, PARAM_BYREF}, {"Flags", VT_VARIANT}};
constexpr ParamDesc inFields[] = {{"attFields", VT_VARIANT, PARAM_BYREF}};
constexpr ParamDesc inIsActive[] = {{"LayerID", VT_VARIANT}, {"result", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc inDesc[] = {
    {"ds", VT_DISPATCH, PARAM_BYREF}, {"Flags", VT_VARIANT, PARAM_BYREF}, {"result", VT_BSTR, PARAM_RETVAL}};

template <HRESULT (LayersAPI::*F)()>
HRESULT noArgs(void* s, const Call&) {
    return (self(s)->*F)();
}
template <HRESULT (LayersAPI::*F)(VARIANT*)>
HRESULT oneArg(void* s, const Call& c) {
    return (self(s)->*F)(varArg(c, 0));
}
template <HRESULT (LayersAPI::*F)(std::int32_t*)>
HRESULT giveLong(void* s, const Call& c) {
    std::int32_t v = 0;
    const HRESULT hr = (self(s)->*F)(&v);
    if (SUCCEEDED(hr)) c.return_i4(v);
    return hr;
}
template <HRESULT (LayersAPI::*F)(VARIANT*, std::int32_t*)>
HRESULT argGiveLong(void* s, const Call& c) {
    std::int32_t v = 0;
    const HRESULT hr = (self(s)->*F)(varArg(c, 0), &v);
    if (SUCCEEDED(hr)) c.return_i4(v);
    return hr;
}
// A text result handed on as the call's result.
HRESULT giveText(HRESULT hr, BSTR& text, const Call& c) {
    if (SUCCEEDED(hr)) {
        c.result->vt = VT_BSTR;
        c.result->bstrVal = text;
    } else {
        SysFreeString(text);
    }
    return hr;
}

#define LAYER_MEMBERS(X)                                                                                       \
    X("OrbelDoEvents", INVOKE_FUNC, none, &noArgs<&LayersAPI::OrbelDoEvents>)                                  \
    X("SetDefaultLayer", INVOKE_FUNC, inLayer, &oneArg<&LayersAPI::SetDefaultLayer>)                           \
    X("NewCurrentLayer", INVOKE_FUNC, none, &noArgs<&LayersAPI::NewCurrentLayer>)                              \
    X("RefreshLayerCombo", INVOKE_FUNC, inLayer, &oneArg<&LayersAPI::RefreshLayerCombo>)                       \
    X("CreateLayerReferencePropertyFor", INVOKE_FUNC, inLayer,                                                 \
      &oneArg<&LayersAPI::CreateLayerReferencePropertyFor>)                                                    \
    X("UpdateDeletionsReferenceProperty", INVOKE_FUNC, none, &noArgs<&LayersAPI::UpdateDeletionsReferenceProperty>) \
    X("UpdateLayerReferenceProperty", INVOKE_FUNC, inLayer, &oneArg<&LayersAPI::UpdateLayerReferenceProperty>) \
    X("OverrideDefaultLayer", INVOKE_FUNC, inLayer, &oneArg<&LayersAPI::OverrideDefaultLayer>)                 \
    X("RestoreDefaultLayer", INVOKE_FUNC, none, &noArgs<&LayersAPI::RestoreDefaultLayer>)                      \
    X("MakeRef", INVOKE_FUNC, inMakeRef, &makeRef)                                                             \
    X("GetFeatureLayerName", INVOKE_FUNC, inFeatureName, &featureLayerName)                                    \
    X("GetLayerName", INVOKE_FUNC, inLayerName, &layerName)                                                    \
    X("LayersTable", INVOKE_FUNC, retObject, &layersTable)                                                     \
    X("LayerConfigTable", INVOKE_FUNC, retObject, &layerConfigTable)                                           \
    X("CreateLayer", INVOKE_FUNC, retLong, &giveLong<&LayersAPI::CreateLayer>)                                 \
    X("GetFeatureLayer", INVOKE_FUNC, inFeatureLayer, &featureLayer)                                           \
    X("GetLayerByName", INVOKE_FUNC, inByName, &argGiveLong<&LayersAPI::GetLayerByName>)                       \
    X("GetLayerCode", INVOKE_FUNC, inLayerCode, &argGiveLong<&LayersAPI::GetLayerCode>)                        \
    X("LoadLayers", INVOKE_FUNC, inLoadLayers, &loadLayers)                                                    \
    X("GetTheConstructionsLayer", INVOKE_FUNC, retLong, &giveLong<&LayersAPI::GetTheConstructionsLayer>)       \
    X("theDeletionsLayer", INVOKE_FUNC, retLong, &giveLong<&LayersAPI::theDeletionsLayer>)                     \
    X("GetTheStationsLayer", INVOKE_FUNC, retLong, &giveLong<&LayersAPI::GetTheStationsLayer>)                 \
    X("GetTheBacksightsLayer", INVOKE_FUNC, retLong, &giveLong<&LayersAPI::GetTheBacksightsLayer>)             \
    X("GetTheRastersLayer", INVOKE_FUNC, retLong, &giveLong<&LayersAPI::GetTheRastersLayer>)                   \
    X("GetTheAnnotationsLayer", INVOKE_FUNC, retLong, &giveLong<&LayersAPI::GetTheAnnotationsLayer>)           \
    X("GetTheSketchesLayer", INVOKE_FUNC, retLong, &giveLong<&LayersAPI::GetTheSketchesLayer>)                 \
    X("GetTheCameraLayer", INVOKE_FUNC, retLong, &giveLong<&LayersAPI::GetTheCameraLayer>)                     \
    X("GetTheRefLinesLayer", INVOKE_FUNC, retLong, &giveLong<&LayersAPI::GetTheRefLinesLayer>)                 \
    X("GetTheLasersLayer", INVOKE_FUNC, retLong, &giveLong<&LayersAPI::GetTheLasersLayer>)                     \
    X("GetFeatureOldLayer", INVOKE_FUNC, inFeatureOldLayer, &featureOldLayer)                                  \
    X("RefreshLayers", INVOKE_FUNC, none, &noArgs<&LayersAPI::RefreshLayers>)                                  \
    X("AddToLayersTable", INVOKE_FUNC, inFields, &oneArg<&LayersAPI::AddToLayersTable>)                        \
    X("CreateLayerReferenceProperty", INVOKE_FUNC, none, &noArgs<&LayersAPI::CreateLayerReferenceProperty>)    \
    X("LayerListOverflowWarning", INVOKE_FUNC, none, &noArgs<&LayersAPI::LayerListOverflowWarning>)            \
    X("HookLayerIsActive", INVOKE_FUNC, inIsActive, &isActive)                                                 \
    X("MakeLayerDescFromDS", INVOKE_FUNC, inDesc, &layerDesc)

HRESULT makeRef(void* s, const Call& c) {
    std::int32_t v = 0;
    const HRESULT hr = self(s)->MakeRef(c.args[0].plVal, c.args[1].plVal, &v);
    if (SUCCEEDED(hr)) c.return_i4(v);
    return hr;
}
HRESULT featureLayerName(void* s, const Call& c) {
    BSTR text = nullptr;
    const HRESULT hr = self(s)->GetFeatureLayerName(varArg(c, 0), varArg(c, 1), varArg(c, 2), &text);
    return giveText(hr, text, c);
}
HRESULT layerName(void* s, const Call& c) {
    BSTR text = nullptr;
    const HRESULT hr = self(s)->GetLayerName(varArg(c, 0), &text);
    return giveText(hr, text, c);
}
HRESULT layersTable(void* s, const Call& c) {
    IDispatch* table = nullptr;
    const HRESULT hr = self(s)->LayersTable(&table);
    if (SUCCEEDED(hr)) c.return_dispatch(table);
    if (table) table->Release();
    return hr;
}
HRESULT layerConfigTable(void* s, const Call& c) {
    IDispatch* table = nullptr;
    const HRESULT hr = self(s)->LayerConfigTable(&table);
    if (SUCCEEDED(hr)) c.return_dispatch(table);
    if (table) table->Release();
    return hr;
}
HRESULT featureLayer(void* s, const Call& c) {
    return self(s)->GetFeatureLayer(varArg(c, 0), varArg(c, 1), varArg(c, 2), c.result);
}
HRESULT featureOldLayer(void* s, const Call& c) {
    std::int32_t v = 0;
    const HRESULT hr = self(s)->GetFeatureOldLayer(varArg(c, 0), varArg(c, 1), varArg(c, 2), &v);
    if (SUCCEEDED(hr)) c.return_i4(v);
    return hr;
}
HRESULT loadLayers(void* s, const Call& c) { return self(s)->LoadLayers(varArg(c, 0), c.args[1]); }
HRESULT isActive(void* s, const Call& c) {
    VARIANT_BOOL v = VARIANT_FALSE;
    const HRESULT hr = self(s)->HookLayerIsActive(c.args[0], &v);
    if (SUCCEEDED(hr)) c.return_bool(v != 0);
    return hr;
}
HRESULT layerDesc(void* s, const Call& c) {
    BSTR text = nullptr;
    const HRESULT hr = self(s)->MakeLayerDescFromDS(c.args[0].ppdispVal, varArg(c, 1), &text);
    return giveText(hr, text, c);
}

#define LAYER_FUNC(name, kind, params, invoker) {name, DISPID_AUTO, kind, params},
#define LAYER_MEMBER(name, kind, params, invoker) {name, DISPID_AUTO, kind, params, invoker},
constexpr FuncDesc funcs[] = {LAYER_MEMBERS(LAYER_FUNC)};
constexpr Member members[] = {LAYER_MEMBERS(LAYER_MEMBER)};
#undef LAYER_FUNC
#undef LAYER_MEMBER
#undef LAYER_MEMBERS
constexpr InterfaceDesc layersInterface{"ILayersAPI", IID_ILayersAPI, InterfaceKind::Dual, funcs};

template <class F>
HRESULT giveId(std::int32_t* result, F&& id) {
    if (!result) return E_POINTER;
    *result = id();
    return S_OK;
}

}  // namespace

const host_faces::SubObjectFace& LayersAPI::face() {
    static const host_faces::SubObjectFace f(members, layersInterface, "LayersAPI", IID__LayersAPI, CLSID_LayersAPI,
                                             LIBID_LayersAPI);
    return f;
}

InterfaceMap LayersAPI::interface_map() {
    static const InterfaceEntry map[] = {own<LayersAPI, ILayersAPI>(IID_ILayersAPI),
                                         own<LayersAPI, ILayersAPI>(IID__LayersAPI),
                                         own<LayersAPI, ILayersAPI>(IID_IDispatch)};
    return map;
}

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
        const std::int64_t low = *ref < 0 ? std::int64_t{*ref} + 65536 : *ref;
        const std::int64_t value = std::int64_t{*Group} * 65536 + low;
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
        const std::int32_t layer = FEATURES_MODULE::GetFeatureLayer(objectArg(Ftr), longArg(FtrID), longArg(AreaID));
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
        std::int16_t options = vb::CInt(Flags);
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

HRESULT LayersAPI::HookLayerIsActive(VARIANT, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT LayersAPI::MakeLayerDescFromDS(IDispatch** ds, VARIANT* Flags, BSTR* result) {
    return run([&] {
        platform::dao::Recordset* records = ds ? platform::dao::recordsetBehind(*ds) : nullptr;
        if (!records) vb::raise(vb::err::TypeMismatch);
        *result = bstr_from_utf8(layers::MakeLayerDescFromDS(*records, vb::CInt(valueArg(Flags))));
    });
}
