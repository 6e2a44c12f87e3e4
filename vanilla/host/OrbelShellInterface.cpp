#include "vanilla/host/OrbelShellInterface.h"

using namespace platform::com;

InterfaceMap OrbelShellInterface::interface_map() {
    static const InterfaceEntry map[] = {own<OrbelShellInterface, IOrbelShell>(IID_IOrbelShell),
                                         own<OrbelShellInterface, IOrbelShell>(IID_IDispatch)};
    return map;
}

const MemberTable& OrbelShellInterface::member_table() {
    static const MemberTable table({});
    return table;
}
