// One configured shell extension: the key of its [Shell Extensions] line, the program name its
// object is made by, the live object while it is loaded, and whether the last UnloadAll found
// it active. An automation object too, since callers read its Name, Instance, isLoaded,
// IsActive and Unload by name.
#pragma once

#include <string>

#include "platform/com/automation.h"
#include "platform/com/object.h"

class ShellExtensionInfo final
    : public platform::com::ObjectBase<ShellExtensionInfo,
                                       platform::com::DispatchImpl<ShellExtensionInfo, platform::com::IDispatch>> {
public:
    std::string Name;
    std::string ProgID;
    // None while the extension is not loaded.
    platform::com::Ptr<platform::com::IDispatch> Instance;
    bool ReloadOnResume = false;

    // Deactivate, then Terminate (failures ignored, nothing when not loaded); the object let
    // go and ReloadOnResume cleared.
    void Unload();
    bool isLoaded() const { return static_cast<bool>(Instance); }
    // The extension's own IsActive; false when it is not loaded or the call fails.
    bool IsActive() const;
    // The object, made from ProgID first when there is none: handed the application object
    // (ShellApplicationObject, by reference) and initialised; then, new or not, activated.
    // Calls on the extension fail silently. A class that cannot be made gives none, and
    // unless quiet the message "Failed to get instance of module: '<ProgID>'. ...".
    platform::com::Ptr<platform::com::IDispatch> Load(bool quiet);

    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();
};
