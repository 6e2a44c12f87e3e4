// INew: the newer host object (IOrbelGIS) that start-up makes once beside the application
// object. None of its members is called yet.
#pragma once

#include "platform/com/automation.h"
#include "platform/com/object.h"

inline constexpr platform::com::IID IID__INew{
    0x8E41B6D2, 0x74C0, 0x4A3E, {0xB1, 0x9F, 0x26, 0x5D, 0xE8, 0x0C, 0x43, 0x7A}};

class INew final
    : public platform::com::ObjectBase<INew, platform::com::DispatchImpl<INew, platform::com::IDispatch>> {
public:
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();
    static const platform::com::InterfaceDesc& interface_desc();
};
