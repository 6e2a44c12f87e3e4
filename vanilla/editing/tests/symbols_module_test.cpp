#include "vanilla/editing/SYMBOLS_MODULE.h"

#include <gtest/gtest.h>

#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

// The parts of an entry, with the layer taken from the name when symbols map to layers. Only
// an entry without a separator is trimmed as a whole: blanks before the first pair stay in
// the name.
TEST(SymbolDetails, AnEntrySplitsAtItsPairsOfBackslashes) {
    struct Case {
        const char* entry;
        const char* name;
        const char* layer;
        const char* form;
    } const cases[] = {
        {"  Tree  ", "Tree", "", ""},
        {"Tree\\\\Trees\\\\Tree Form", "Tree", "Trees", "Tree Form"},
        {" Tree \\\\ Trees \\\\ Tree Form ", " Tree ", "Trees", "Tree Form"},
        {"Tree\\\\ Trees \\\\ TreeForm", "Tree", "Trees", "TreeForm"},
        {"Tree \\\\Trees", "Tree ", "Trees", ""},
        {"Tree\\\\Trees", "Tree", "Trees", ""},
        {"Tree\\\\Trees\\\\\\", "Tree", "Trees", ""},
        {"Tree\\\\Trees\\\\ \\ ", "Tree", "Trees", ""},
        {"Tree\\\\\\\\Form", "Tree", "", "Form"},
        {"Tree\\\\\\\\\\", "Tree", "", ""},
        // A single backslash is no separator.
        {"Oak\\Tree\\\\Trees", "Oak\\Tree", "Trees", ""},
        {"Tree\\\\Trees\\\\Form\\\\Extra", "Tree", "Trees", "Form\\\\Extra"},
        {"", "", "", ""},
        {"   ", "", "", ""},
        // A leading separator leaves no name, so no layer even when mapped.
        {"\\\\Trees\\\\TreeForm", "", "Trees", "TreeForm"},
        {"\\\\", "", "", ""},
    };
    const bool kept = TREVAST_MODULE::MapSymbolsToLayers;
    for (const bool mapped : {false, true}) {
        TREVAST_MODULE::MapSymbolsToLayers = mapped;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.entry) + (mapped ? " mapped" : ""));
            const SYMBOLS_MODULE::SymbolDetails d = SYMBOLS_MODULE::ExtractSymbolDetails(c.entry);
            EXPECT_EQ(d.name, c.name);
            EXPECT_EQ(d.layer, mapped ? c.name : c.layer);
            EXPECT_EQ(d.form, c.form);
        }
    }
    TREVAST_MODULE::MapSymbolsToLayers = kept;
}

}  // namespace
