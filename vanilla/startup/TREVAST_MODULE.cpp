#include "vanilla/startup/TREVAST_MODULE.h"

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "phrasebook/TRANSLATOR.h"
#include "platform/forms/form.h"
#include "platform/sys/sys.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/frmStdErr.h"

namespace TREVAST_MODULE {

std::string HomeDir;
std::string ExeDir;
std::string tmpDir;
std::string TrevastDir;
std::string StatePath;
std::string MainIniPath;
bool ProgramDirReadOnly = false;
std::shared_ptr<phrasebook::Translator> AppTranslator;
std::string MsgBoxPromptText;
std::string MsgBoxTitleText;
double MsgBoxStyle = 0;
double MsgBoxAnswer = -1;
bool InMsgBox = false;

namespace {
std::function<void()>& endHook() {
    static std::function<void()> hook;
    return hook;
}
}  // namespace

namespace {

// A folder as the globals hold it: ending with a separator (the one the text uses already).
std::string withSeparator(std::string folder) {
    if (!folder.empty() && FILEPATH_MODULE::IsSeparator(folder.back())) return folder;
    return folder + (folder.find('\\') != std::string::npos ? '\\' : '/');
}

}  // namespace

void InitFolders(std::string_view mainIniPath) {
    namespace sys = platform::sys;
    MainIniPath = std::string(mainIniPath);
    HomeDir = FILEPATH_MODULE::ParentDirectory(MainIniPath);
    if (HomeDir.empty()) HomeDir = withSeparator(sys::currentFolder().string());
    ExeDir = withSeparator(sys::programFolder().string());
    std::optional<std::string> tmp = sys::getEnv("TMP");
    if (!tmp || tmp->empty()) tmp = sys::getEnv("TEMP");
    if (!tmp || tmp->empty()) tmp = sys::tempFolder().string();
    tmpDir = withSeparator(*tmp);
    TrevastDir = withSeparator(INIFILE_MODULE::GetINIFileString("Paths", "Databases", HomeDir));
    StatePath = withSeparator(INIFILE_MODULE::GetINIFileString("Paths", "State", TrevastDir + "TVXSTATE"));
    FILEPATH_MODULE::MakePath(StatePath);
    ProgramDirReadOnly = !FILEPATH_MODULE::DirIsWritable(ExeDir);
}

double MsgBoxSub(std::string_view prompt, std::int16_t style) {
    // The application message box takes over once the main window is loaded; until then
    // the system box, titled with the program's title.
    std::string text(prompt);
    if (AppTranslator) text = AppTranslator->Translate(text, 0);
    MsgBoxAnswer = platform::vb::MsgBox(text, static_cast<std::uint16_t>(style));
    return MsgBoxAnswer;
}

std::int16_t MsgBoxFn(std::string_view prompt, std::int16_t style) {
    MsgBoxSub(prompt, style);
    return static_cast<std::int16_t>(MsgBoxAnswer);
}

namespace {

// The letters one by one (a letter may take several bytes).
std::vector<std::string> lettersOf(std::string_view letters) {
    std::vector<std::string> out;
    for (char ch : letters) {
        if (out.empty() || (static_cast<unsigned char>(ch) & 0xC0) != 0x80) out.emplace_back();
        out.back() += ch;
    }
    return out;
}

const char* captionOf(const std::string& letter) {
    if (letter == "R") return "&Retry";
    if (letter == "I") return "&Ignore";
    if (letter == "C") return "&Cancel";
    if (letter == "X") return "E&xit";
    return nullptr;
}

// Space between buttons, 8 pixels.
constexpr double kButtonGap = 8 * platform::forms::kTwipsPerPixel;

}  // namespace

std::string ShowStdErr(std::string_view moduleName, std::string_view routineName, std::string_view text,
                       std::string_view letters) {
    namespace forms = platform::forms;
    frmStdErr& dialog = forms::ThisModule().instance<frmStdErr>();
    if (dialog.loaded()) dialog.Unload();
    const platform::vb::ErrObject& err = platform::vb::Err();
    dialog.lblDescription().setCaption(err.Description + " (" + std::to_string(err.Number()) + ") " +
                                       std::string(text));
    dialog.lblModule().setCaption(std::string(moduleName));
    dialog.lblRoutine().setCaption(std::string(routineName));
    auto& cmd = dialog.cmd();
    std::int16_t index = 0;
    for (const std::string& letter : lettersOf(letters)) {
        forms::CommandButton* button = &cmd(0);
        if (index > 0) {
            const forms::CommandButton& previous = cmd(static_cast<std::int16_t>(index - 1));
            button = &cmd.Load(index);
            // A new element copies element 0 as it stands: it starts from the design caption.
            button->setCaption(frmStdErr::kDesignCaption);
            button->setLeft(previous.Left() - previous.Width() - kButtonGap);
            button->setVisible(true);
        }
        button->setTag(letter);
        if (const char* caption = captionOf(letter)) button->setCaption(STDFMT_MODULE::StdFmtMsg(caption));
        ++index;
    }
    dialog.Show(forms::ShowMode::Modal);
    const std::string choice = dialog.Choice;
    if (dialog.loaded()) {
        dialog.Hide();
        dialog.Unload();
    }
    return choice;
}

void SetEndProgramHook(std::function<void()> hook) { endHook() = std::move(hook); }

void EndProgram() {
    if (endHook()) endHook()();
    std::exit(0);
}

}  // namespace TREVAST_MODULE
