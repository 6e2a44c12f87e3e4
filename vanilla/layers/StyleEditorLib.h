// The layer control dialog's library object (ObLayerDialog.StyleEditorLib): the one object the
// main program makes of the library, hands its host shell (Initialise) and keeps for the run.
// It keeps the shell for the dialog's calls back into the program; the editors come later.
#pragma once

#include "ifaces/LAYERDLG.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"

inline constexpr CLSID CLSID_StyleEditorLib{0x1BA5BA09, 0xE629, 0x373F, {0x48, 0x30, 0x0A, 0x6F, 0x45, 0x98, 0x22, 0x28}};

class StyleEditorLib final
    : public platform::com::ObjectBase<StyleEditorLib, platform::com::DispatchImpl<StyleEditorLib, IStyleEditorLibrary>> {
public:
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();

    // Keeps the shell in place of any earlier one; E_POINTER for none.
    HRESULT Initialise(IOrbelShell* shell) override;

private:
    platform::com::Ptr<IOrbelShell> shell_;
};
