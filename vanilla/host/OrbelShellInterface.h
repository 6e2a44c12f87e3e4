// The host shell object the layer control dialog's library calls back into the program
// through (IOrbelShell). One is made for each library object the program makes. It keeps
// nothing: each member reads the open document, its databases, the current view and the main
// window, or forwards to the program's operation of the same name.
#pragma once

#include <string>

#include "ifaces/LAYERDLG.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"

class OrbelShellInterface final
    : public platform::com::ObjectBase<OrbelShellInterface,
                                       platform::com::DispatchImpl<OrbelShellInterface, IOrbelShell>> {
public:
    static platform::com::InterfaceMap interface_map();
    // IOrbelShell's members in slot order, by their own names.
    static const platform::com::MemberTable& member_table();

#define IORBELSHELL_OVERRIDE(cpp, params) HRESULT cpp params override;
    IORBELSHELL_MEMBERS(IORBELSHELL_OVERRIDE)
#undef IORBELSHELL_OVERRIDE

private:
    // The home folder's CONFIG.MDB; kept with the class though nothing asks for it.
    static std::string ConfigDatabasePath();
};
