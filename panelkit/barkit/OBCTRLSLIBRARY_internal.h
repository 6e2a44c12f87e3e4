// What the library object's unit files share: the names they reach the platform and the
// toolbar family by.
#pragma once

#include "panelkit/OBTOOLBAR.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "platform/com/automation.h"

namespace barkit {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using panelkit::ObToolbar;

// The members of `_ObctrlsLibrary` in slot order, and one of them run on library's face, so
// that another face can hand its calls on unchanged.
std::span<const com::Member> libraryMembers();
HRESULT invokeLibraryMember(ObctrlsLibrary& library, const com::Member& member, const com::Call& call);

}  // namespace barkit
