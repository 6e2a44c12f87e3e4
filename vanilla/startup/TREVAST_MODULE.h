// The main module: the program's global state that start-up sets up (folders, the main INI
// path, the translator) and the procedures every subsystem calls. Tests set the globals
// themselves and replace EndProgram.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace phrasebook {
class Translator;
}

namespace TREVAST_MODULE {

// Folders, each ending with a separator: the home folder (of ORBELGIS.INI, $home), the program
// folder ($app), the temporary folder ($tmp), the databases folder and the state folder.
extern std::string HomeDir;
extern std::string ExeDir;
extern std::string tmpDir;
extern std::string TrevastDir;
extern std::string StatePath;

// The full path of ORBELGIS.INI, set before any setting is read.
extern std::string MainIniPath;
// No file can be created in the program folder.
extern bool ProgramDirReadOnly;

// The translator; empty when no language database is loaded.
extern std::shared_ptr<phrasebook::Translator> AppTranslator;

// Ends the process in order. A test installs a hook that throws instead; a hook that returns
// lets the process end as usual.
[[noreturn]] void EndProgram();
void SetEndProgramHook(std::function<void()> hook);

}  // namespace TREVAST_MODULE
