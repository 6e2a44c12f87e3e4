// The symbol palette: its entry from the menus, which tells the palette set-up window to renew
// itself and shows it, and the writer of the palette's bar definition in BARS.INI.
#pragma once

#include <string>
#include <vector>

namespace SYMBAR_MODULE {

// "REFRESH" into the symbol palette set-up window's Signal box (loading it), then the window
// shown above the main window, not modal.
void ShowSymbolBar();

// The set-up window's state that the palette's definition is written from. The lists run in
// the window's list order, one item per list entry; a layer or form list shorter than the
// names reads as empty for the rest. An empty layer is the current layer, an empty form the
// layer's own attribute form.
struct SymbolPaletteSetup {
    std::string barName;                   // the palette bar's Name: section "Toolbar." + barName
    std::vector<std::string> symbolNames;  // the symbol of each list entry
    std::vector<bool> symbolChecked;       // on the palette
    std::vector<std::string> symbolLayer;
    std::vector<std::string> symbolForm;
    bool hasEditButton = false;  // the definition held "EditSymbolPalette" when last read
    float buttonSize = 20;
};

// Rewrites the palette's section of BARS.INI and its [Functions] entries from the set-up
// state, then rebuilds every bar of that name. With MapSymbolsToLayers on, the layer and form
// of every checked symbol are emptied in `setup` once its button is written. A count of icon
// sets that is no 16-bit number raises the library's error before anything is written; no
// library or an empty bar name writes nothing.
void WriteSymbolPalette(SymbolPaletteSetup& setup);

}  // namespace SYMBAR_MODULE
