// The services of the current area's window and of the current-layer combos: the data sources
// that allow a capability, the data-source combo and its selected name, the creation-date
// word to the extensions, and the current-layer combos kept in step with the layers.
#include <string>
#include <string_view>
#include <vector>

#include "lib/string/STRING_MODULE.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

constexpr std::int16_t kInformation = 64;

// The combos that stand for the toolbar's "CurrentLayer" function: until the main window has
// toolbars, the combo of that name on every loaded main window.
std::vector<forms::ListControl*> CurrentLayerCombos() {
    std::vector<forms::ListControl*> combos;
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i) {
        forms::Form& form = loaded.Item(i);
        if (vb::StrComp(form.Name(), "frmTrevast", vb::CompareMethod::Text) != 0 || !form.loaded()) continue;
        forms::ControlsCollection& controls = form.Controls();
        for (std::int16_t c = 0; c < controls.Count(); ++c) {
            forms::Control& control = controls.Item(c);
            if (vb::StrComp(control.Name(), "CurrentLayer", vb::CompareMethod::Text) != 0) continue;
            if (auto* combo = dynamic_cast<forms::ListControl*>(&control)) combos.push_back(combo);
        }
    }
    return combos;
}

}  // namespace

com::Ptr<com::IUnknown> MakeFormControl(const char* progID) {
    com::Ptr<com::IUnknown> control;
    if (com::Runtime::create_by_progid(progID, nullptr, com::IID_IUnknown,
                                       reinterpret_cast<void**>(control.put())) != com::S_OK)
        control = {};
    return control;
}

std::string GetSourcesSupporting(std::int16_t capability) {
    std::string sources;
    if (!MapDocument) return sources;
    const com::Late document(MapDocument);
    ENGINECALL::Engine([&] {
        const com::Late ids(document.get("Datasources"));
        ids.call("First");
        for (std::int32_t id = vb::CLng(ids.call("Next")); id != -1; id = vb::CLng(ids.call("Next"))) {
            const com::Late source(document.call("Datasource", {Variant(id)}));
            if ((vb::CLng(source.get("Capabilities")) & capability) == 0) continue;
            sources += vb::CStr(source.get("SourceName")) + "|" + vb::CStr(source.get("Description")) + "|";
        }
    });
    return sources;
}

void FillDatasourceCombo(forms::Object& combo, std::int16_t capability) {
    combo.call("Clear");
    std::string sources = GetSourcesSupporting(capability);
    for (;;) {
        const std::string name = stringlib::Token2(sources, "|");
        if (name.empty()) break;
        const std::string description = stringlib::Token2(sources, "|");
        std::string text = name;
        if (!description.empty()) text += " (" + description + ")";
        combo.call("AddItem", {Variant::from_utf8(text)});
        const Variant newIndex = combo.get("NewIndex");
        combo.put("ItemData", Variant(static_cast<std::int32_t>(vb::Len(name))), {newIndex});
    }
    if (vb::CLng(combo.get("ListCount")) > 0) combo.put("ListIndex", Variant(std::int16_t{0}));
}

std::string SelectedDatasourceName(forms::Object& combo) {
    const Variant index = combo.get("ListIndex");
    if (vb::CLng(index) == -1) return "Default";
    const std::string text = vb::CStr(combo.get("List", {index}));
    return vb::Left(text, vb::CLng(combo.get("ItemData", {index})));
}

void BroadcastRefreshCreationDate() { ShellExtensionManager().Broadcast("REFRESHCREATIONDATE", ""); }

void RefreshLayerCombo(std::int32_t layerID) {
    for (forms::ListControl* combo : CurrentLayerCombos()) {
        const std::int32_t entry = VALUE_MODULE::FindListItemData(*combo, layerID);
        if (entry < 0) continue;
        combo->setList(static_cast<std::int16_t>(entry), LAYERS_MODULE::GetLayerDescription(layerID, LAYERS_MODULE::LayerDescSample));
    }
}

void SelectCurrentLayer(forms::Object& combo) {
    const Variant index = combo.get("ListIndex");
    if (vb::CLng(index) == -1 || !DBMGR_MODULE::TrevastDB) return;
    std::int32_t layerID = vb::CLng(combo.get("ItemData", {index}));
    if (LAYERS_MODULE::LayerIsLocked(layerID)) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg(
                      "Layer '^1' is locked and cannot be selected.^nTap OK to revert to the previously selected layer",
                      {Variant::from_utf8(LAYERS_MODULE::GetLayerName(layerID))}),
                  kInformation);
        const std::int32_t current = VALUE_MODULE::FindListItemData(combo, LAYERS_MODULE::GetCurrentLayer());
        if (current >= 0) {
            combo.put("ListIndex", Variant(static_cast<std::int16_t>(current)));
            return;
        }
    }
    LAYERS_MODULE::SetDefaultLayer(layerID);
    LAYERS_MODULE::NextUnlockedLayer();
}

}  // namespace TREVAST_MODULE
