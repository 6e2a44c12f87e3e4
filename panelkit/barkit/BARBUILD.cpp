// The two builders: a bar's entries from its "Toolbar." section.
#include "panelkit/barkit/BARCONFIG.h"

namespace barkit {

void BuildBarFromProperties(platform::com::IDispatch*, const BuildContext&) {}

void BuildBarDirect(platform::com::IDispatch*, std::string_view, const BuildContext&) {}

}  // namespace barkit
