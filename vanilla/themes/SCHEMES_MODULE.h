// Layer schemes: the LayerSchemes table of the document's configuration database and one
// table per scheme ("LayerScheme: " and its name) holding each layer's settings, a copy of
// the Layers table's rows. One scheme is current (IsCurrent) and may be locked (IsLocked).
#pragma once

#include <cstdint>
#include <string>

namespace SCHEMES_MODULE {

// In every LayerSchemes row IsCurrent becomes IsDefault.
void ResetCurrentLayerScheme();
// Every scheme name followed by the character of code 1; "" when there is none.
std::string GetLayerSchemes();
// "LayerScheme: " + name, bracketed for SQL when asked.
std::string LayerSchemeTableName(const std::string& name, bool bracketed);
// In every scheme's table: the row of the new name goes, the old name's row takes it.
void RenameLayerInSchemes(const std::string& oldName, const std::string& newName);
// The document's layer schemes into the start-up database (StartupConfigPath), in place of
// the schemes it held: the LayerSchemes rows and each scheme's table. Failures pass on.
void SaveColourSchemesToStartupDB();
// The name of the scheme marked IsCurrent ("" when none is); `locked` receives its IsLocked,
// -1 or 0.
std::string GetCurrentLayerScheme(std::int16_t& locked);
// The scheme of that name becomes the only current one and takes `locked` as its IsLocked.
void SetLayerScheme(const std::string& name, bool locked);
// A new scheme, not current, holding the current layer settings. A name in use is refused:
// "Layer scheme '<name>' already exists." is shown and the answer is False.
bool NewLayerScheme(const std::string& name);
// The scheme's table holds the current layer settings (the Layers table's rows) from now on,
// all of it or, on a failure, nothing new.
void SaveLayerScheme(const std::string& name);
// The scheme's row and table go. The current scheme is refused: "Cannot delete the current
// layer scheme" is shown and the answer is False.
bool DeleteLayerScheme(const std::string& name);

}  // namespace SCHEMES_MODULE
