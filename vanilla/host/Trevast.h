// Trevast: the application object that start-up makes once and hands to every extension
// (IOrbelGISAPI, whose members sit in the vtable in the interface library's order). It holds
// its six sub-objects; every other member reads or writes the program's own state or forwards
// to the unit that owns the work, so a value set through it is seen by the program at once.
// Late-bound callers reach the same members by name, and the start-up folders (ExeDir, tmpDir,
// HomeDir, TrevastDir, StatePath) besides, which the program's libraries read by name.
//
// The members live in Trevast.cpp (the sub-objects, the table) and by subject in
// Trevast_STATE.cpp (program state, databases, views), Trevast_FEATURES.cpp (areas, features,
// layers), Trevast_FILES.cpp (documents, files, windows, settings files, serial ports, pop-ups)
// and Trevast_SERVICES.cpp (messages, progress, configuration sets, the toolbar library, the
// scheduler).
#pragma once

#include <cstdint>
#include <span>

#include "ifaces/OGISSHLL.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"

inline constexpr platform::com::IID IID__Trevast{
    0x5C2E8A41, 0x3B7D, 0x4F19, {0x9A, 0x62, 0x1E, 0x84, 0xD0, 0x37, 0xB5, 0xC8}};

class Trevast final
    : public platform::com::ObjectBase<Trevast, platform::com::DispatchImpl<Trevast, IOrbelGISAPI>> {
public:
    // Makes the configuration, layers, undo and GPS sub-objects, then the objects and the
    // import dialog ones.
    Trevast();

    static platform::com::InterfaceMap interface_map();
    // Everything IDispatch answers: IOrbelGISAPI's members, then the start-up folders.
    static const platform::com::MemberTable& member_table();
    // IOrbelGISAPI's members alone, in slot order, and the interface's type-library entry.
    static const platform::com::MemberTable& api_members();
    static const platform::com::InterfaceDesc& interface_desc();
    static const platform::com::TypeLibDesc& type_library();

#define ORBELGISAPI_OVERRIDE(kind, cpp, name, params) HRESULT cpp params override;
    ORBELGISAPI_MEMBERS(ORBELGISAPI_OVERRIDE)
#undef ORBELGISAPI_OVERRIDE

private:
    platform::com::Ptr<IConfigurationAPI> configuration_;
    platform::com::Ptr<ILayersAPI> layers_;
    platform::com::Ptr<IUndoAPI> undo_;
    platform::com::Ptr<IGpsAPI> gps_;
    platform::com::Ptr<platform::com::IDispatch> objects_;
    platform::com::Ptr<platform::com::IDispatch> importDialog_;
};
