/*
 * Joins an editor object to the window it owns. The window is created on demand and loaded when a
 * filter is set or the editor is made visible. Its unload reports through Form_Unload to Closed,
 * which takes the editor out of the library's register.
 */
#include "vanilla/layers/frmLayerStyles.h"

#include <utility>

#include "platform/forms/controls.h"
#include "vanilla/layers/StyleEditorLib.h"

namespace forms = platform::forms;
using namespace platform::com;

frmLayerStyles::frmLayerStyles(forms::Module& module, LayerStyleEditor& editor)
    : Form("frmLayerStyles", module), editor_(editor) {}

forms::ListBox& frmLayerStyles::lstLayers() { return touch(), *lstLayers_; }

void frmLayerStyles::createControls() {
    // The layer control's caption; a theme's comes with the filter's theme mode.
    setCaption("Layer Control");
    Move(forms::kOmitted, forms::kOmitted, 4800, 5400);
    lstLayers_ = &add<forms::ListBox>("lstLayers");
    // The width is the form's 4800 less a margin of 120 on each side, 4440, so the two change
    // together.
    lstLayers_->Move(120, 120, 4440, 4680);
}

void frmLayerStyles::Form_Unload(std::int16_t&) { editor_.Closed(); }

LayerStyleEditor::LayerStyleEditor(StyleEditorLib& library, std::string id) : library_(&library), id_(std::move(id)) {}

LayerStyleEditor::~LayerStyleEditor() {
    // Set before unloading, because Form_Unload calls Closed, which must then return early and not
    // deregister an object already being destroyed.
    closing_ = true;
    if (window_ && window_->loaded()) window_->Unload();
}

InterfaceMap LayerStyleEditor::interface_map() {
    static const InterfaceEntry map[] = {own<LayerStyleEditor, IStyleEditor>(IID_IStyleEditor),
                                         own<LayerStyleEditor, IStyleEditor>(IID_IDispatch)};
    return map;
}

const MemberTable& LayerStyleEditor::member_table() {
    static const MemberTable table({});
    return table;
}

frmLayerStyles& LayerStyleEditor::Window() {
    if (!window_) window_ = std::make_unique<frmLayerStyles>(forms::ThisModule(), *this);
    return *window_;
}

void LayerStyleEditor::SetUpEditor() {
    // A later filter replaces the stored one without loading the window again; Closed resets the
    // flag.
    if (setUp_) return;
    Window().Load();
    setUp_ = true;
}

HRESULT LayerStyleEditor::putref_StyleFilter(IStyleFilter* filter) {
    filter_ = Ptr<IStyleFilter>::retain_raw(filter);
    SetUpEditor();
    return S_OK;
}

// Asking creates and loads nothing: without a loaded window the answer is simply false.
HRESULT LayerStyleEditor::get_Visible(VARIANT_BOOL* visible) {
    if (!visible) return E_POINTER;
    *visible = variant_bool(window_ && window_->loaded() && window_->Visible());
    return S_OK;
}

HRESULT LayerStyleEditor::put_Visible(VARIANT_BOOL visible) {
    const bool shown = window_ && window_->loaded() && window_->Visible();
    if (visible != VARIANT_FALSE) {
        if (shown) return S_OK;
        SetUpEditor();
        Window().Show(forms::ShowMode::Modeless);
        return S_OK;
    }
    // A window loaded but not shown is left alone, and its editor stays registered.
    if (shown) UnloadWithoutApply();
    return S_OK;
}

void LayerStyleEditor::UnloadWithoutApply() {
    if (window_ && window_->loaded()) {
        window_->Hide();
        window_->Unload();  // Closed follows through the window's unload
    } else {
        // Without a loaded window no unload will report back, so the editor leaves the register
        // directly.
        Closed();
    }
}

void LayerStyleEditor::Closed() {
    // Lets the deregistering run once, however many paths lead here.
    if (closing_) return;
    closing_ = true;
    setUp_ = false;
    StyleEditorLib* library = std::exchange(library_, nullptr);
    // The register's reference may be the last one: this object may go within the call.
    if (library) library->Deregister(this);
}
