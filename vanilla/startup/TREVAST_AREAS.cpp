// The services of the current area's window and of the current-layer lists: the data sources
// that allow a capability, the data-source combo and its selected name, the creation-date
// word to the extensions, and the toolbars' current-layer lists kept in step with the layers.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/string/STRING_MODULE.h"
#include "panelkit/FACES.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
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

// The lists of the toolbars' "CurrentLayer" entries on every loaded main window and
// floating view.
std::vector<forms::Object*> CurrentLayerLists() {
    // The pointers are borrowed from the forms that own the controls, so the result is for
    // immediate use and must not be kept beyond a form's unloading.
    std::vector<forms::Object*> lists;
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i) {
        forms::Form& form = loaded.Item(i);
        // Main windows and floating views share this form name, which is compared without regard
        // to case. Forms that are not loaded are passed over before their toolbars are touched.
        if (vb::StrComp(form.Name(), "frmTrevast", vb::CompareMethod::Text) != 0 || !form.loaded()) continue;
        for (forms::Object* list : ToolbarFunctionLists(form, "CurrentLayer")) lists.push_back(list);
    }
    return lists;
}

}  // namespace

// A failed creation gives an empty pointer instead of an error, so callers must test the result.
com::Ptr<com::IUnknown> MakeFormControl(const char* progID) {
    com::Ptr<com::IUnknown> control;
    if (com::Runtime::create_by_progid(progID, nullptr, com::IID_IUnknown,
                                       reinterpret_cast<void**>(control.put())) != com::S_OK)
        control = {};
    return control;
}

// Answers one flat text of name and description pairs, each part ended by a bar, such as
// "Default|Main data|Roads||". FillDatasourceCombo takes it apart in the same order. Without a
// document the text is empty.
std::string GetSourcesSupporting(std::int16_t capability) {
    std::string sources;
    if (!MapDocument) return sources;
    const com::Late document(MapDocument);
    ENGINECALL::Engine([&] {
        const com::Late ids(document.get("Datasources"));
        // First puts the enumeration at its start; Next then hands out the ids, with -1 marking
        // the end.
        ids.call("First");
        for (std::int32_t id = vb::CLng(ids.call("Next")); id != -1; id = vb::CLng(ids.call("Next"))) {
            const com::Late source(document.call("Datasource", {Variant(id)}));
            // One common bit is enough: capabilities 6 pass a request for 2 (6 & 2 = 2) but not
            // one for 8.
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
        // An empty name marks the end of the text. An empty description does not, as it is read
        // separately and only leaves out the brackets.
        if (name.empty()) break;
        const std::string description = stringlib::Token2(sources, "|");
        std::string text = name;
        if (!description.empty()) text += " (" + description + ")";
        combo.call("AddItem", {Variant::from_utf8(text)});
        const Variant newIndex = combo.get("NewIndex");
        // Keeps the length of the bare name, so that SelectedDatasourceName can cut it from the
        // shown text: "Roads (City streets)" carries 5, and its first 5 characters are "Roads".
        // NewIndex is used because a sorted list may not put the entry last.
        combo.put("ItemData", Variant(static_cast<std::int32_t>(vb::Len(name))), {newIndex});
    }
    // An empty list has no entry 0 to select, so its index is left alone.
    if (vb::CLng(combo.get("ListCount")) > 0) combo.put("ListIndex", Variant(std::int16_t{0}));
}

std::string SelectedDatasourceName(forms::Object& combo) {
    const Variant index = combo.get("ListIndex");
    if (vb::CLng(index) == -1) return "Default";
    const std::string text = vb::CStr(combo.get("List", {index}));
    // Depends on the item data FillDatasourceCombo stored; a combo filled in another way would be
    // cut at the wrong place.
    return vb::Left(text, vb::CLng(combo.get("ItemData", {index})));
}

void BroadcastRefreshCreationDate() { ShellExtensionManager().Broadcast("REFRESHCREATIONDATE", ""); }

void RefreshLayerCombo(std::int32_t layerID) {
    for (forms::Object* list : CurrentLayerLists()) {
        // Entries are found by the layer id in their item data, not by text, so a renamed layer is
        // still found. Only the text is replaced; the selection and order stay.
        const std::int32_t entry = VALUE_MODULE::FindListItemData(*list, layerID);
        if (entry < 0) continue;
        list->put("List", Variant::from_utf8(LAYERS_MODULE::GetLayerDescription(layerID, LAYERS_MODULE::LayerDescSample)),
                  {Variant(static_cast<std::int16_t>(entry))});
    }
}

namespace {

// The window's hosted control whose object is that object (the same identity); none.
forms::Object* HostedControlOf(forms::Form& window, com::IUnknown* object) {
    // COM promises a stable pointer only for IUnknown, so both sides are queried for it before
    // comparing; two other interface pointers of one object may differ.
    const auto identity = com::Ptr<com::IUnknown>::query(object, com::IID_IUnknown);
    forms::ControlsCollection& controls = window.Controls();
    for (std::int16_t c = 0; c < controls.Count(); ++c) {
        auto* hosted = dynamic_cast<forms::HostedControl*>(&controls.Item(c));
        if (!hosted || !hosted->object()) continue;
        if (com::Ptr<com::IUnknown>::query(hosted->object(), com::IID_IUnknown).get() == identity.get()) return hosted;
    }
    return nullptr;
}

}  // namespace

Variant ToolbarWindow(forms::Form& window) {
    // The shared pointer is built on an empty owner and so never deletes the window. The face must
    // therefore not be used after the window is gone.
    const auto face = panelkit::formsObjectFace(std::shared_ptr<forms::Object>(std::shared_ptr<void>(), &window));
    return Variant::adopt(com::Ptr<com::IDispatch>(face).detach());
}

forms::Object* ToolbarEntryList(forms::Form& window, const com::Late& bar, std::string_view function) {
    if (!bar) return nullptr;
    const com::Late button(com::Late(bar.get("buttons")).get("item", {Variant::from_utf8(function)}));
    // A bar without a button for the function gives an empty Variant, which the type test below
    // turns into null.
    const Variant placeholder = button ? button.get("PlaceholderFor") : Variant();
    if (placeholder.vt != com::VT_DISPATCH || !placeholder.pdispVal) return nullptr;
    // Lists made by the forms layer are recognised directly behind their dispatch pointer; the
    // search through the hosted controls is needed only when that finds nothing.
    if (forms::Object* list = panelkit::formsObjectBehind(placeholder.pdispVal)) return list;
    // A list the bar hosts by its program name answers with its own object: the window's
    // control that carries it is the list.
    return HostedControlOf(window, placeholder.pdispVal);
}

std::vector<forms::Object*> ToolbarFunctionLists(forms::Form& window, std::string_view function) {
    std::vector<forms::Object*> lists;
    if (!ObctrlsLibrary) return lists;
    const com::Late library(ObctrlsLibrary);
    const Variant form = ToolbarWindow(window);
    const Variant name = Variant::from_utf8(function);
    ENGINECALL::Engine([&] {
        // The scan's position lives in the library: Begin sets the window and function, each Next
        // moves on, and aBar is then the bar just found. Starting another scan inside the loop
        // would disturb this one.
        library.call("ObTBeginScanFunction", {form, name});
        while (vb::CBool(library.call("ObTNextScanFunction")))
            if (forms::Object* list = ToolbarEntryList(window, com::Late(library.get("aBar")), function))
                lists.push_back(list);
    });
    return lists;
}

void SelectCurrentLayer(forms::Object& combo) {
    const Variant index = combo.get("ListIndex");
    // Nothing is selected, or there is no database to look the layer up in.
    if (vb::CLng(index) == -1 || !DBMGR_MODULE::TrevastDB) return;
    std::int32_t layerID = vb::CLng(combo.get("ItemData", {index}));
    if (LAYERS_MODULE::LayerIsLocked(layerID)) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg(
                      "Layer '^1' is locked and cannot be selected.^nTap OK to revert to the previously selected layer",
                      {Variant::from_utf8(LAYERS_MODULE::GetLayerName(layerID))}),
                  kInformation);
        // The combo already shows the locked layer, so the selection is put back to the current
        // one. If that layer has no entry here, control goes on below with the locked layer.
        const std::int32_t current = VALUE_MODULE::FindListItemData(combo, LAYERS_MODULE::GetCurrentLayer());
        if (current >= 0) {
            combo.put("ListIndex", Variant(static_cast<std::int16_t>(current)));
            return;
        }
    }
    // The chosen layer is set first and NextUnlockedLayer runs after it, for an unlocked choice
    // too; that order lets the second call start from the new default.
    LAYERS_MODULE::SetDefaultLayer(layerID);
    LAYERS_MODULE::NextUnlockedLayer();
}

}  // namespace TREVAST_MODULE
