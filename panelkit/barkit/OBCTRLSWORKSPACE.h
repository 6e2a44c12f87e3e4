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

namespace phrasebook {
class Translator;
}
namespace platform::forms {
class Form;
}

namespace barkit {

using DispatchPtr = platform::com::Ptr<platform::com::IDispatch>;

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
    bool IsFloating = false;     // the scan's current bar lives on a palette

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

// The one library object that serves every workspace (and is the library's application
// object): made at the first use, kept until barkit leaves the process.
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

}  // namespace barkit
