// The symbol palette's entry from the menus: the palette set-up window told to renew itself
// and shown.
#pragma once

namespace SYMBAR_MODULE {

// "REFRESH" into the symbol palette set-up window's Signal box (loading it), then the window
// shown above the main window, not modal.
void ShowSymbolBar();

}  // namespace SYMBAR_MODULE
