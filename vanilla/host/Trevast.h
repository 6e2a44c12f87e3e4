// Trevast: the application object that start-up makes once and the extensions and libraries
// are handed (IOrbelGISAPI with IConfigurationAPI). So far it holds the start-up folders,
// the separator and the working mode, and the members that forward to the main module:
// Broadcast (the units library reports a change of units through it), GetDocumentProperty,
// SetDocumentProperty and SetupClassProperties; and what the toolbar library draws the symbol
// palette with: MainView, tvxView, GetBitmap and MsgBoxSub.
#pragma once

#include <string_view>

#include "platform/com/automation.h"
#include "platform/com/object.h"

inline constexpr platform::com::IID IID__Trevast{
    0x5C2E8A41, 0x3B7D, 0x4F19, {0x9A, 0x62, 0x1E, 0x84, 0xD0, 0x37, 0xB5, 0xC8}};

class Trevast final
    : public platform::com::ObjectBase<Trevast, platform::com::DispatchImpl<Trevast, platform::com::IDispatch>> {
public:
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();
    static const platform::com::InterfaceDesc& interface_desc();
};
