// What the library object's unit files share: the names they reach the platform and the
// toolbar family by.
#pragma once

#include "panelkit/OBTOOLBAR.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"

namespace barkit {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using panelkit::ObToolbar;

}  // namespace barkit
