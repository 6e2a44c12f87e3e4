// The host shell object the layer control dialog's library calls back into the program
// through (IOrbelShell). One is made for each library object the program makes; it has no
// members of its own yet.
#pragma once

#include "ifaces/LAYERDLG.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"

class OrbelShellInterface final
    : public platform::com::ObjectBase<OrbelShellInterface,
                                       platform::com::DispatchImpl<OrbelShellInterface, IOrbelShell>> {
public:
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();
};
