// A toolbar workspace: everything the toolbar library knows about one client's bars (the
// toolbar manager, the configuration file and bitmap folder, the translator, the host
// application object, the scan and the current bar, the last spin steps). The library
// works on its current workspace; a new one has every field empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "panelkit/barkit/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace phrasebook {
class Translator;
}
namespace platform::forms {
class Form;
}
namespace platform::com {
class MemberTable;
}

namespace barkit {

using DispatchPtr = platform::com::Ptr<platform::com::IDispatch>;

// barkit's type library and the workspace classes' identifiers (1E9A28xx-B8F1-B305-0876-
// E606697211B6, as the library class's).
constexpr platform::com::GUID barkitId(std::uint32_t first) {
    return {first, 0xB8F1, 0xB305, {0x08, 0x76, 0xE6, 0x06, 0x69, 0x72, 0x11, 0xB6}};
}
inline constexpr platform::com::GUID LIBID_BARKIT = barkitId(0x1E9A2810);
inline constexpr platform::com::IID IID__ObctrlsWorkspace = barkitId(0x1E9A2816);
inline constexpr platform::com::CLSID CLSID_ObctrlsWorkspace = barkitId(0x1E9A2817);
inline constexpr platform::com::IID IID__WorkspaceCreation = barkitId(0x1E9A281E);
inline constexpr platform::com::CLSID CLSID_WorkspaceCreation = barkitId(0x1E9A281F);

class BARKIT_API ObctrlsWorkspace {
public:
    ObctrlsWorkspace();
    ~ObctrlsWorkspace();
    ObctrlsWorkspace(const ObctrlsWorkspace&) = delete;
    ObctrlsWorkspace& operator=(const ObctrlsWorkspace&) = delete;

    // Public fields, in slot order.
    std::int16_t aBarIndex = 0;  // the client's own; the library never touches it
    DispatchPtr aBar;            // the current bar (a bar's face)
    float aSpinUp = 0;
    float aSpinDown = 0;
    std::int16_t IsFloating = 0;  // -1 while the scan's current bar lives on a palette

    // The library's own fields, in this order.
    DispatchPtr toolbarManager;
    std::string configFile;
    std::string bitmapsDir;
    std::shared_ptr<phrasebook::Translator> translator;
    DispatchPtr shellApplication;
    std::int16_t scanIndex = 0;
    std::string scanFunction;
    platform::forms::Form* scanForm = nullptr;  // borrowed; none scans every form
};

using WorkspacePtr = std::shared_ptr<ObctrlsWorkspace>;

class ObctrlsLibrary;

// The one library object that serves every workspace: made at the first use, kept until
// barkit leaves the process.
BARKIT_API ObctrlsLibrary& globalLibrary();

// Makes ws current on library for the scope's life: pushed here, popped at its end, also
// when the scope is left by an error. No workspace: nothing is pushed or popped.
class BARKIT_API WorkspaceScope {
public:
    WorkspaceScope(ObctrlsLibrary& library, WorkspacePtr ws);
    ~WorkspaceScope();
    WorkspaceScope(const WorkspaceScope&) = delete;
    WorkspaceScope& operator=(const WorkspaceScope&) = delete;

private:
    ObctrlsLibrary* library_ = nullptr;  // null when nothing was pushed
};

// `WorkspaceCreation`: no state; its one member makes workspaces.
class BARKIT_API WorkspaceCreation {
public:
    // A new, empty workspace's face `_ObctrlsWorkspace`, which holds it; the workspace behind
    // a face is implementationOf<ObctrlsWorkspace>(face, CLSID_ObctrlsWorkspace).
    static DispatchPtr NewObctrlsWorkspace();
    // A new object's face `_WorkspaceCreation` (what creating the class gives).
    static DispatchPtr create();
};

// The faces' interfaces as the type library lists them, and their member tables. Each
// member of `_ObctrlsWorkspace` after the fields is the library's member of that name, run
// on the global library with the workspace current.
BARKIT_API const platform::com::InterfaceDesc& ObctrlsWorkspaceInterface();
BARKIT_API const platform::com::MemberTable& ObctrlsWorkspaceMembers();
BARKIT_API const platform::com::InterfaceDesc& WorkspaceCreationInterface();
BARKIT_API const platform::com::MemberTable& WorkspaceCreationMembers();

// The type library BARKIT. ObctrlsLibrary and WorkspaceCreation are its application
// objects: a client calls them without creating them, through barkitApplicationObject.
BARKIT_API const platform::com::TypeLibDesc& barkitLibrary();
// The application object of a class, one for the process: for ObctrlsLibrary a library
// object apart from the global one, for WorkspaceCreation a creation object; none for any
// other class.
BARKIT_API DispatchPtr barkitApplicationObject(const platform::com::CLSID& clsid);

}  // namespace barkit
