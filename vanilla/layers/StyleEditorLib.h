// The layer control dialog's library object (ObLayerDialog.StyleEditorLib): the one object the
// main program makes of the library, hands its host shell (Initialise) and keeps for the run.
// It keeps the shell for the dialog's calls back into the program and the editors it made,
// one per id, until each closes.
#pragma once

#include <string>
#include <vector>

#include "ifaces/LAYERDLG.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "vanilla/layers/frmLayerStyles.h"

inline constexpr CLSID CLSID_StyleEditorLib{0x1BA5BA09, 0xE629, 0x373F, {0x48, 0x30, 0x0A, 0x6F, 0x45, 0x98, 0x22, 0x28}};

class StyleEditorLib final
    : public platform::com::ObjectBase<StyleEditorLib, platform::com::DispatchImpl<StyleEditorLib, IStyleEditorLibrary>> {
public:
    StyleEditorLib() = default;
    // The editors still registered close without applying anything.
    ~StyleEditorLib();
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();

    // Keeps the shell in place of any earlier one; E_POINTER for none.
    HRESULT Initialise(IOrbelShell* shell) override;
    // The editor of the id (letter case ignored); a null editor when there is none.
    HRESULT GetStyleEditor(BSTR id, IStyleEditor** editor) override;
    // A new editor under the id, not yet shown; error 1234 when the id has one already.
    HRESULT NewStyleEditor(BSTR id, IStyleEditor** editor) override;

    // The editor closed: it leaves the register (a later request makes a new one).
    void Deregister(LayerStyleEditor* editor);
    // The number of editors registered.
    std::size_t EditorCount() const { return editors_.size(); }

private:
    LayerStyleEditor* Find(const std::string& id) const;
    platform::com::Ptr<IOrbelShell> shell_;
    std::vector<platform::com::Ptr<LayerStyleEditor>> editors_;
    // Editors closed since the last call, kept until their windows have finished unloading.
    std::vector<platform::com::Ptr<LayerStyleEditor>> closed_;
};
