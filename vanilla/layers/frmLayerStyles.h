// A style editor of the layer control dialog: the window frmLayerStyles with its layer list,
// and the editor object LayerStyleEditor the main program holds through IStyleEditor. The
// library makes one per id ("BYLAYER" for the layer control); it is set up on its first
// filter or its first showing, and leaves the library's register when it closes.
#pragma once

#include <memory>
#include <string>

#include "ifaces/LAYERDLG.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/forms/form.h"

namespace platform::forms {
class ListBox;
}

class StyleEditorLib;
class LayerStyleEditor;

// The editor's window: its caption and its list of layers. The layers' rows and their
// styles come with the dialog's own work.
class frmLayerStyles : public platform::forms::Form {
public:
    frmLayerStyles(platform::forms::Module& module, LayerStyleEditor& editor);

    platform::forms::ListBox& lstLayers();

protected:
    void createControls() override;
    // The user's close hides the window and ends the editor, as Visible = False does.
    void Form_Unload(std::int16_t& cancel) override;

private:
    LayerStyleEditor& editor_;
    platform::forms::ListBox* lstLayers_ = nullptr;
};

inline constexpr CLSID CLSID_LayerStyleEditor{0x1BA5BA0D, 0xE629, 0x373F, {0x48, 0x30, 0x0A, 0x6F, 0x45, 0x98, 0x22, 0x28}};

class LayerStyleEditor final
    : public platform::com::ObjectBase<LayerStyleEditor, platform::com::DispatchImpl<LayerStyleEditor, IStyleEditor>> {
public:
    LayerStyleEditor(StyleEditorLib& library, std::string id);
    ~LayerStyleEditor();
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();

    // The filter kept (none clears it); the editor is set up first when it is not yet.
    HRESULT putref_StyleFilter(IStyleFilter* filter) override;
    HRESULT get_Visible(VARIANT_BOOL* visible) override;
    // True shows the window (set up first); False on a shown window hides it and ends the
    // editor; False on a hidden one does nothing.
    HRESULT put_Visible(VARIANT_BOOL visible) override;

    const std::string& EditorID() const { return id_; }
    IStyleFilter* filter() const { return filter_.get(); }
    bool SetUp() const { return setUp_; }
    // The window, made on first use.
    frmLayerStyles& Window();
    // Ends the editor without asking about changes: the window goes, the register lets it go.
    void UnloadWithoutApply();
    // The library has gone: nothing is left to tell.
    void Orphan() { library_ = nullptr; }

private:
    friend class frmLayerStyles;
    void SetUpEditor();
    // The window closed (by the user or by the editor): the editor leaves the register.
    void Closed();
    StyleEditorLib* library_;
    std::string id_;
    platform::com::Ptr<IStyleFilter> filter_;
    std::unique_ptr<frmLayerStyles> window_;
    bool setUp_ = false;
    bool closing_ = false;
};
