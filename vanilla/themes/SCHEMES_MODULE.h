// Layer schemes: the LayerSchemes table of the document's configuration database and one
// table per scheme ("LayerScheme: " and its name) holding each layer's settings.
#pragma once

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

}  // namespace SCHEMES_MODULE
