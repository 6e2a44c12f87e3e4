// A symbol button's entry: the shape, the layer and the attribute form it names, each part
// from the next by two backslashes in a row.
#pragma once

#include <string>
#include <string_view>

namespace SYMBOLS_MODULE {

struct SymbolDetails {
    std::string name;
    std::string layer;
    std::string form;
};

// The name (the whole entry, trimmed, without a pair of backslashes; else all before the
// first pair, as it stands), the layer and the form (none when that part is a single
// backslash), each trimmed; the layer is the name when MapSymbolsToLayers.
SymbolDetails ExtractSymbolDetails(std::string_view entry);

}  // namespace SYMBOLS_MODULE
