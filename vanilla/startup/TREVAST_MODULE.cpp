#include "vanilla/startup/TREVAST_MODULE.h"

#include <cstdlib>
#include <utility>

#include "phrasebook/TRANSLATOR.h"

namespace TREVAST_MODULE {

std::string HomeDir;
std::string ExeDir;
std::string tmpDir;
std::string TrevastDir;
std::string StatePath;
std::string MainIniPath;
bool ProgramDirReadOnly = false;
std::shared_ptr<phrasebook::Translator> AppTranslator;

namespace {
std::function<void()>& endHook() {
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void SetEndProgramHook(std::function<void()> hook) { endHook() = std::move(hook); }

void EndProgram() {
    if (endHook()) endHook()();
    std::exit(0);
}

}  // namespace TREVAST_MODULE
