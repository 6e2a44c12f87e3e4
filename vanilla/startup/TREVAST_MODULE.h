// The main module: the program's global state that start-up sets up (folders, the main INI
// path, the translator) and the procedures every subsystem calls. Tests set the globals
// themselves and replace EndProgram.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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

// Start-up's first step, before any other setting is read: MainIniPath, the home folder (of
// that file), the program folder, the temporary folder (TMP, else TEMP, else the system's),
// the databases folder ([Paths] Databases, default the home folder) and the state folder
// ([Paths] State, default the databases folder and "TVXSTATE", made when missing), and
// whether the program folder takes no new file.
void InitFolders(std::string_view mainIniPath);

// The translator; empty when no language database is loaded.
extern std::shared_ptr<phrasebook::Translator> AppTranslator;

// Carried between the message-box procedures and the application message box: the prompt,
// the title, the style and the last answer (-1 before any).
extern std::string MsgBoxPromptText;
extern std::string MsgBoxTitleText;
extern double MsgBoxStyle;
extern double MsgBoxAnswer;
// True while the application message box is shown.
extern bool InMsgBox;

// Shows a finished message (style: buttons in the low four bits, icon in the next four) and
// returns the answer, also left in MsgBoxAnswer. Until the main window exists this is the
// system box, the text translated once a translator exists.
double MsgBoxSub(std::string_view prompt, std::int16_t style);
// MsgBoxSub's answer as a 16-bit integer (1 OK, 2 Cancel, 6 Yes, 7 No ...).
std::int16_t MsgBoxFn(std::string_view prompt, std::int16_t style);

// The standard error dialog: module and routine, the current error's text and number with
// `text`, one button per letter of `letters` (R Retry, I Ignore, C Cancel, X Exit; other
// letters keep the design caption). Returns the letter of the button chosen ("" when the
// dialog was closed without one).
std::string ShowStdErr(std::string_view moduleName, std::string_view routineName, std::string_view text,
                       std::string_view letters);

// Ends the process in order. A test installs a hook that throws instead; a hook that returns
// lets the process end as usual.
[[noreturn]] void EndProgram();
void SetEndProgramHook(std::function<void()> hook);

}  // namespace TREVAST_MODULE
