#include "panelkit/barkit/OBCTRLSWORKSPACE.h"

#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "phrasebook/TRANSLATOR.h"

namespace barkit {

ObctrlsWorkspace::ObctrlsWorkspace() = default;
ObctrlsWorkspace::~ObctrlsWorkspace() = default;

ObctrlsLibrary& globalLibrary() {
    // Never destroyed: its palettes are forms, which must not go after the application has.
    static ObctrlsLibrary* const library = new ObctrlsLibrary;
    return *library;
}

WorkspaceScope::WorkspaceScope(ObctrlsLibrary& library, WorkspacePtr ws) {
    if (!ws) return;
    library.PushWorkspace(std::move(ws));
    library_ = &library;
}

WorkspaceScope::~WorkspaceScope() {
    if (library_) library_->PopWorkspace();
}

}  // namespace barkit
