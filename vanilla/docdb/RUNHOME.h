// The home `make run` starts the program in, written into the program's folder by the program
// make_runhome at each run: ORBELGIS.INI, LANGUAGE.INI, USERKEEPER.INI, DSENROL.INI, the
// translator's databases ORBELGIS.LRT and UNITS.LRT and the empty component record COMPNTS.MDB
// beside the program, and under run/ the template databases with the default toolbars (BARS.INI
// and its bitmaps), the user database with one sample user, the gazetteer database and
// a fresh working copy of the sample document, with the sample's NTF files of place names,
// whose own data source may be edited and which carries a document database as the program's
// own documents do: a layer for each of the sample's styles, a row for each feature and the
// program's colouring references on them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/view/maphost/SAMPLE.h"

namespace RUNHOME {

// The one user of the generated user database (its password is kept as a hash).
inline constexpr const char* SampleUserName = "sample";
inline constexpr const char* SamplePassword = "orbel-sample";

// The sample's own data source in the working copy, and the one DSENROL.INI registers, take
// this Attributes value: areas of a source with another value are read-only.
inline constexpr std::int16_t EditableAttributes = 3;
// The section of the data source DSENROL.INI registers.
inline constexpr const char* RegisteredSourceName = "Sample";

// The PerClass rows of the run's FORMS.MDB: the engine's polylines, polygons, texts and
// annotations, symbols, circular arcs and the three dimension kinds each in its built-in form.
inline constexpr std::pair<std::int32_t, const char*> SampleClassForms[] = {
    {0xA0000, "PolylineEnquiry"}, {0x940000, "PolygonEnquiry"}, {0x3E0000, "TextEnquiry"},
    {0x510000, "TextEnquiry"},    {0xB0000, "SymbolEnquiry"},   {0x520000, "CircleArcEnquiry"},
    {0x290000, "Dimension"},      {0x410000, "NetDimension"},   {0x900000, "NetDimension"}};

// Where the generated files lie, for a program folder ending with a separator.
inline std::string RunFolder(const std::string& programFolder) { return programFolder + "run/"; }
// [Paths] Databases.
inline std::string DatabasesFolder(const std::string& programFolder) { return RunFolder(programFolder) + "databases/"; }
// The sample's working copy, [General] DocumentName in it and [Paths] State inside it.
inline std::string WorkingCopyFolder(const std::string& programFolder) { return RunFolder(programFolder) + "sample/"; }
inline std::string DocumentPath(const std::string& programFolder) {
    return WorkingCopyFolder(programFolder) + maphost::SAMPLE_DOCUMENT;
}
inline std::string StateFolder(const std::string& programFolder) { return WorkingCopyFolder(programFolder) + "state/"; }
// The document database the working copy carries (its layers and feature rows), kept beside
// it as packed into it; opening the document brings it into the state folder.
inline std::string CarriedDatabasePath(const std::string& programFolder) {
    return WorkingCopyFolder(programFolder) + "TREVAST.MDB";
}
// The sample's NTF files of place names in the working copy, and the gazetteer database
// [Gazetteer] names, with its table and fields, for File > Build Gazetteer to fill from them.
inline constexpr const char* SamplePlacesFolder = "places";
inline std::string PlacesFolder(const std::string& programFolder) {
    return WorkingCopyFolder(programFolder) + SamplePlacesFolder + "/";
}
inline std::string GazetteerPath(const std::string& programFolder) { return RunFolder(programFolder) + "GAZETTEER.MDB"; }
inline constexpr const char* GazetteerTable = "Gazetteer";
// The database USERKEEPER.INI names.
inline std::string UserDatabasePath(const std::string& programFolder) { return RunFolder(programFolder) + "USERS.MDB"; }

// Writes the whole home for the sample folder (never changed): the working copy made afresh
// (its earlier working state goes), the settings and databases replaced. Needs the Qt
// application: the engine's map control opens the copy, the engine registered first (in the
// data folder's registry). False, with the reason, when a step failed.
bool MakeRunHome(const std::string& programFolder, const std::string& sampleFolder, std::string* error = nullptr);

}  // namespace RUNHOME
