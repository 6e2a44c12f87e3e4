#include "panelkit/barkit/OBCTRLSWORKSPACE.h"

#include "phrasebook/TRANSLATOR.h"

namespace barkit {

ObctrlsWorkspace::ObctrlsWorkspace() = default;
ObctrlsWorkspace::~ObctrlsWorkspace() = default;

}  // namespace barkit
