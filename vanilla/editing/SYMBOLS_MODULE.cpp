/*
 * Cuts the entry into views at its separators and copies the parts out, so the result does not
 * depend on the caller's text.
 */
#include "vanilla/editing/SYMBOLS_MODULE.h"

#include "platform/vb/strings.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace SYMBOLS_MODULE {

SymbolDetails ExtractSymbolDetails(std::string_view entry) {
    constexpr std::string_view pair = "\\\\";
    SymbolDetails details;
    const std::size_t first = entry.find(pair);
    if (first == std::string_view::npos) {
        details.name = platform::vb::Trim(entry);
    } else {
        // Only an entry without a separator is trimmed: blanks before one belong to the name.
        details.name = std::string(entry.substr(0, first));
        const std::string_view rest = entry.substr(first + pair.size());
        const std::size_t second = rest.find(pair);
        // Without a second pair, second is npos and substr takes everything left: Oak\\Trees gives
        // the layer Trees and an empty form.
        details.layer = platform::vb::Trim(rest.substr(0, second));
        if (second != std::string_view::npos) {
            details.form = platform::vb::Trim(rest.substr(second + pair.size()));
            if (details.form == "\\") details.form.clear();
        }
    }
    // Done last so that it overrides a layer read from the entry.
    if (TREVAST_MODULE::MapSymbolsToLayers) details.layer = details.name;
    return details;
}

}  // namespace SYMBOLS_MODULE
