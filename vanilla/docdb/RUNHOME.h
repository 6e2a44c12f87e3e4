// The home `make run` starts the program in, written into the program's folder by the program
// make_runhome at each run: ORBELGIS.INI, LANGUAGE.INI, USERKEEPER.INI and DSENROL.INI beside
// the program, and under run/ the template databases, the user database with one sample user
// and a fresh working copy of the sample document, whose own data source may be edited.
#pragma once

#include <cstdint>
#include <string>

namespace RUNHOME {

// The one user of the generated user database (its password is kept as a hash).
inline constexpr const char* SampleUserName = "sample";
inline constexpr const char* SamplePassword = "orbel-sample";

// The sample's own data source in the working copy, and the one DSENROL.INI registers, take
// this Attributes value: areas of a source with another value are read-only.
inline constexpr std::int16_t EditableAttributes = 3;
// The section of the data source DSENROL.INI registers.
inline constexpr const char* RegisteredSourceName = "Sample";

// Where the generated files lie, for a program folder ending with a separator.
std::string RunFolder(const std::string& programFolder);          // <program>run/
std::string DatabasesFolder(const std::string& programFolder);    // [Paths] Databases
std::string WorkingCopyFolder(const std::string& programFolder);  // the sample's working copy
std::string StateFolder(const std::string& programFolder);        // [Paths] State, inside the copy
std::string DocumentPath(const std::string& programFolder);       // [General] DocumentName
std::string UserDatabasePath(const std::string& programFolder);   // USERKEEPER.INI's database

// Writes the whole home for the sample folder (never changed): the working copy made afresh
// (its earlier working state goes), the settings and databases replaced. Needs the Qt
// application (the engine's map control opens the copy). False, with the reason, when a step
// failed.
bool MakeRunHome(const std::string& programFolder, const std::string& sampleFolder, std::string* error = nullptr);

}  // namespace RUNHOME
