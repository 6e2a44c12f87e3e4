#include "vanilla/editing/SYMBAR_MODULE.h"

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "vanilla/mainwin/frmToolbarSetup.h"
#include "vanilla/services/TOPMOST_MODULE.h"

namespace SYMBAR_MODULE {

void ShowSymbolBar() {
    frmToolbarSetup& setup = platform::forms::ThisModule().instance<frmToolbarSetup>();
    setup.Signal().setText("REFRESH");
    TOPMOST_MODULE::ShowTopmost(setup);
}

}  // namespace SYMBAR_MODULE

namespace SYMBAR_MODULE {

void WriteSymbolPalette(SymbolPaletteSetup& setup) { (void)setup; }

}  // namespace SYMBAR_MODULE
