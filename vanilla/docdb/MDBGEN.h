// The template databases the program starts from, made through the database engine: EMPTY.MDB
// (no tables), TREVAST.MDB (the document tables, no rows but area 1's empty table),
// CONFIG.MDB (the configuration tables, with the nine system layers as the start-up layers
// and the default configuration set "Default" as the current one), ATTRIBS.MDB (the
// attribute tables, no rows), FORMS.MDB (the form look-up tables, no rows); and the program's
// component record COMPNTS.MDB. Kept here so the stored layouts have one source; the
// program make_docdbs writes them.
#pragma once

#include <string>

namespace MDBGEN {

// The nine system layers, in the order the program looks them up; ids 1 to 9.
inline constexpr const char* SystemLayerNames[9] = {"Constructions", "Deletions",   "Stations",
                                                    "BackSights",    "Rasters",     "Annotations",
                                                    "Camera Image",  "Reference Lines", "Lasers"};

// The defined size of the Layers table's Name field.
inline constexpr int LayerNameSize = 50;
// The forms database's text fields (names of forms, layers and tables): as wide as a text
// field may be.
inline constexpr int FormNameSize = 255;

// Each writes its file at `path` (raises 3204 when it exists).
void MakeEmptyDatabase(const std::string& path);
void MakeTrevastDatabase(const std::string& path);
void MakeConfigDatabase(const std::string& path);
// The document's attribute database: tables Sketches and LaserBilat, no rows.
void MakeAttribsDatabase(const std::string& path);
// The document's forms database: the look-ups PerClass (ClassID, FormName), PerLayer
// (LayerName, FormName; LayerNameIDX), PerFeature (AreaID, FeatureID, FormName; unique
// FeatureUIDIDX) and FormNames (FormName, TableName; FormNameIDX, TableNameIDX), no rows.
void MakeFormsDatabase(const std::string& path);
// The component check's record COMPNTS.MDB: table Components, index ModuleNameIDX, no rows.
void MakeComponentsDatabase(const std::string& path);
// The five templates into `folder` (ending with a separator).
void MakeTemplateDatabases(const std::string& folder);

}  // namespace MDBGEN
