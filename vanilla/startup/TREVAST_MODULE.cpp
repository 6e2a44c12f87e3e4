#include "vanilla/startup/TREVAST_MODULE.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/forms/app.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/com/late.h"
#include "vanilla/startup/ENGINECALL.h"
#include "lib/string/STRING_MODULE.h"
#include "platform/vb/convert.h"
#include "platform/sys/disk.h"
#include "platform/sys/faults.h"
#include "platform/sys/sys.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/frmMsgBox.h"
#include "vanilla/services/frmStdErr.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/services/frmResourcesFree.h"
#include "platform/win/metrics.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/host/INew.h"
#include "vanilla/host/STATIONS_MODULE.h"
#include "vanilla/host/Trevast.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/frmSplash.h"
#include "vanilla/startup/LOGIN_MODULE.h"
#include "vanilla/startup/SAVE_MODULE.h"
#include "lib/units/UNITS.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "platform/window/window.h"

namespace TREVAST_MODULE {

std::string HomeDir;
std::string ExeDir;
std::string tmpDir;
std::string TrevastDir;
std::string StatePath;
std::string MainIniPath;
bool ProgramDirReadOnly = false;
std::shared_ptr<phrasebook::Translator> AppTranslator;
std::string MsgBoxText;
std::string MsgBoxTitle;
double MsgBoxStyle = 0;
double MsgBoxAnswer = -1;
bool InMsgBox = false;

platform::com::Ptr<platform::com::IDispatch> MapDocument;
std::string DocumentFilePath;
bool DocumentRestoring = false;
bool ImportRunning = false;
bool ImportReadOnly = false;
bool DemandLoadRunning = false;
bool DemandLoadOK = false;
std::string WorkingMode = "VIEW";
bool NoChkDupLayer = false;
std::int16_t AllowReimportLayerInfo = 0;
bool DocumentReadOnly = false;
bool TracerOpen = false;
std::string Separator = "\x01";
platform::forms::Form* CurrentMainForm = nullptr;
platform::com::Late TargetDimension;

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

namespace {

std::string& programFolderSetting() {
    static std::string folder;
    return folder;
}

// The folder the text names, as the system takes it (either separator, no trailing one).
std::string SystemFolder(const std::string& folder) {
    std::string text = platform::sys::normalizeSeparators(folder);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::string ProgramFolder() {
    const std::string& set = programFolderSetting();
    return withSeparator(set.empty() ? platform::sys::programFolder().string() : set);
}

void SetProgramFolder(std::string folder) { programFolderSetting() = std::move(folder); }

std::string WindowsDir;
bool PenWindows = false;
std::int32_t WindowsVersion = 0;
bool CleanLastExit = true;
std::int16_t OpMode = 0;
bool ClosingDown = false;
bool AddTextOnUpdate = true;
std::int32_t MaxDLDImportScale = 10000;
std::int16_t DLDImportSwitches[2] = {0, 0};
std::int16_t CreateFrammeLayers = 0;
std::int16_t LogTagsets = 0;
std::string AssociatedExtensions;
platform::com::Ptr<platform::com::IDispatch> TrevastApp;
platform::com::Ptr<platform::com::IDispatch> INewApp;

void InitFolders() {
    namespace sys = platform::sys;
    const std::string program = ProgramFolder();
    // The probe creates and removes a file: a folder the user may not write fails it.
    ProgramDirReadOnly = !FILEPATH_MODULE::DirIsWritable(program);
    // The program folder, current from here on.
    ExeDir = program;
    platform::vb::ChDir(SystemFolder(ExeDir));
    // TMP, else TEMP, else the system's temporary folder (standing in for the root of drive C).
    std::optional<std::string> tmp = sys::getEnv("TMP");
    if (!tmp || tmp->empty()) tmp = sys::getEnv("TEMP");
    if (!tmp || tmp->empty()) tmp = sys::tempFolder().string();
    tmpDir = withSeparator(*tmp);
    // A folder named like a program file stands for the folder that holds it.
    std::string home = SystemFolder(program);
    if (home.size() >= 4 && platform::vb::UCase(home.substr(home.size() - 4)) == ".EXE") {
        const std::size_t cut = home.find_last_of("/\\");
        home = cut == std::string::npos ? std::string() : home.substr(0, cut);
    }
    HomeDir = home.empty() ? std::string("/") : withSeparator(home);
    // The data folder stands in for the Windows folder; set first, as the main INI path may
    // name a file in it.
    WindowsDir = withSeparator(sys::dataFolder().string());
    // A read-only installation keeps its settings in the Windows folder; a home without
    // ORBELGIS.INI runs on the defaults.
    MainIniPath.clear();
    if (ProgramDirReadOnly) {
        MainIniPath = WindowsDir + "ORBELGIS.INI";
    } else if (HomeDir != "/") {
        const sys::fs::path found = sys::findPath(sys::fromText(HomeDir + "ORBELGIS.INI"));
        if (FILEPATH_MODULE::FileExists(found.string())) MainIniPath = found.string();
    }
}

double MsgBoxSub(std::string_view prompt, std::int16_t style) {
    if (CurrentMainForm && CurrentMainForm->loaded()) {
        MsgBoxTitle.clear();
        ShowAppMsgBox(prompt, style);
        return MsgBoxAnswer;
    }
    std::string text(prompt);
    if (AppTranslator) text = AppTranslator->Translate(text, 0);
    MsgBoxAnswer = platform::vb::MsgBox(text, static_cast<std::uint16_t>(style));
    return MsgBoxAnswer;
}

std::int16_t MsgBoxFn(std::string_view prompt, std::int16_t style) {
    MsgBoxSub(prompt, style);
    return static_cast<std::int16_t>(MsgBoxAnswer);
}

void MsgBoxTitleSub(std::string_view prompt, std::int16_t style, std::string_view title) {
    ShowAppMsgBoxTitled(prompt, style, title);
}

double MsgBoxTitleFn(std::string_view prompt, std::int16_t style, std::string_view title) {
    ShowAppMsgBoxTitled(prompt, style, title);
    return MsgBoxAnswer;
}

void ShowAppMsgBoxTitled(std::string_view prompt, std::int16_t style, std::string_view title) {
    MsgBoxTitle = std::string(title);
    ShowAppMsgBox(prompt, style);
}

void ShowAppMsgBox(std::string_view prompt, std::int16_t style) {
    namespace forms = platform::forms;
    // Without a translator (a titled box before start-up made one) the text shows as given.
    MsgBoxText = AppTranslator ? AppTranslator->Translate(std::string(prompt), 0) : std::string(prompt);
    MsgBoxStyle = style;
    InMsgBox = true;
    const std::int16_t pointer = forms::Screen().MousePointer();
    // The flag and the pointer come back also when the dialog fails: a flag left set would
    // hold the scheduled jobs back for good.
    struct Restore {
        std::int16_t pointer;
        ~Restore() {
            forms::Screen().setMousePointer(pointer);
            InMsgBox = false;
        }
    } restore{pointer};
    // A box closed without a button or key (its close box) answers "no answer", never the
    // last message's answer.
    MsgBoxAnswer = -1;
    frmMsgBox& dialog = forms::ThisModule().instance<frmMsgBox>();
    dialog.Signal().setText("Refresh");
    forms::Screen().setMousePointer(forms::vbDefault);
    TOPMOST_MODULE::ShowTopmostModal(dialog);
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
    if (letter == "D") return "&Debug";
    return nullptr;
}

}  // namespace

std::string ShowStdErr(std::string_view moduleName, std::string_view routineName, std::string_view text,
                       std::string_view letters) {
    namespace forms = platform::forms;
    frmStdErr& dialog = forms::ThisModule().instance<frmStdErr>();
    if (dialog.loaded()) dialog.Unload();
    const platform::vb::ErrObject& err = platform::vb::Err();
    // Setting the description loads the dialog and re-flows the text.
    dialog.lblDescription().setCaption(err.Description + " (" + std::to_string(err.Number()) + ") " +
                                       std::string(text));
    dialog.lblModule().setCaption(std::string(moduleName));
    dialog.lblRoutine().setCaption(std::string(routineName));
    auto& cmd = dialog.cmd();
    std::int16_t index = 0;
    for (const std::string& letter : lettersOf(letters)) {
        forms::CommandButton* button = &cmd(0);
        if (index > 0) {
            button = &cmd.Load(index);
            // A new element copies element 0 as it stands: it starts from the design caption.
            button->setCaption(frmStdErr::kDesignCaption);
            button->setVisible(true);
        }
        button->setTag(letter);
        if (const char* caption = captionOf(letter)) button->setCaption(STDFMT_MODULE::StdFmtMsg(caption));
        ++index;
    }
    // One row from the strip's left edge, the first letter rightmost, all of it in view.
    dialog.ArrangeButtons();
    TOPMOST_MODULE::ShowTopmostModal(dialog);
    const std::string choice = dialog.Choice;
    if (dialog.loaded()) {
        TOPMOST_MODULE::HideTopmost(dialog);
        dialog.Unload();
    }
    return choice;
}

std::int32_t StandardErrorHandler(std::int32_t& code) {
    namespace com = platform::com;
    SCREEN_MODULE::OrbelDoEvents();
    std::string text = STDFMT_MODULE::StdFmtMsg("Unidentified error! (^1)", {com::Variant(code)});
    if (DBMGR_MODULE::ErrorsTable) {
        platform::dao::Recordset& errors = *DBMGR_MODULE::ErrorsTable;
        errors.set_index("PrimaryKey");
        if (errors.seek("=", com::Variant(code)) || errors.seek("=", com::Variant(std::int32_t{-1})))
            text = VALUE_MODULE::ChangeNul(errors["ErrorMessage"].value());
    }
    // Warning icon, system-modal.
    if (!text.empty()) MsgBoxSub(text, 4144);
    if (code == 0 && MapDocument) ENGINECALL::Engine([] { platform::com::Late(MapDocument).call("TapsClear"); });
    return code;
}

std::string LastFatalError;

void ErrorFatal(std::string_view message) {
    LastFatalError = std::string(message);
    MsgBoxSub(message, 48);
    throw platform::vb::VbError(static_cast<std::int32_t>(0x80040000u), {}, std::string(message));
}

void SetEndProgramHook(std::function<void()> hook) { endHook() = std::move(hook); }

void EndProgram() {
    if (endHook()) endHook()();
    std::exit(0);
}

}  // namespace TREVAST_MODULE

namespace TREVAST_MODULE {

namespace {

std::int16_t transactionLevel = 0;
std::int16_t readOnlyReasons = 0;
// True while SetReadOnlyFlag commits the configuration set, which applies it again.
bool committingReadOnly = false;

// One traced call, when [Debug] DebugLevel is above 1.
void Trace(std::string_view operation, std::string_view tag) {
    if (platform::vb::Val(INIFILE_MODULE::GetINIFileString("Debug", "DebugLevel", "1")) <= 1) return;
    std::string name = "TRANS.TXT";
    std::string line = std::string(operation) + " in " + std::string(tag) +
                       ";TransactionLevel = " + std::to_string(transactionLevel);
    WriteTraceLine(name, line);
}

// The level after one more or one fewer: 6 (overflow) beyond 16 bits, as the language's Integer.
std::int16_t Stepped(int by) {
    const int next = transactionLevel + by;
    if (next > 32767 || next < -32768) platform::vb::raise(6);
    return static_cast<std::int16_t>(next);
}

}  // namespace

void ObBeginTrans(std::string_view tag) {
    const std::int16_t next = Stepped(1);
    platform::dao::Engine::instance().workspace().begin();
    transactionLevel = next;
    Trace("BeginTrans", tag);
}

void ObCommitTrans(std::string_view tag) {
    const std::int16_t next = Stepped(-1);
    platform::dao::Engine::instance().workspace().commit();
    transactionLevel = next;
    Trace("CommitTrans", tag);
}

void ObRollback(std::string_view tag) {
    const std::int16_t next = Stepped(-1);
    platform::dao::Engine::instance().workspace().rollback();
    transactionLevel = next;
    Trace("Rollback", tag);
}

std::int16_t TransactionLevel() { return transactionLevel; }

void ResetTransactionLevel() { transactionLevel = 0; }

void WriteTraceLine(std::string& fileName, const std::string& line) {
    namespace vb = platform::vb;
    std::string folder = HomeDir;
    if (!folder.empty() && !FILEPATH_MODULE::IsSeparator(folder.back())) folder += '/';
    fileName = folder + fileName;
    try {
        // A file the process may not write (or a folder, for a new file) loses the line.
        const std::string file = platform::sys::fromText(fileName).string();
        const bool there = FILEPATH_MODULE::FileExists(fileName);
        if (!platform::sys::canWrite(there ? file : platform::sys::fromText(folder).string())) return;
        const std::int16_t number = vb::FreeFile();
        vb::Open(fileName, vb::OpenMode::Append, number);
        struct Closing {
            std::int16_t number;
            ~Closing() { vb::Close(number); }
        } closing{number};
        vb::Print(number, "\"" + line + "\"");
    } catch (const std::exception&) {
        // Tracing never disturbs the transaction it traces.
    }
}

void Broadcast(std::string_view word) {
    namespace forms = platform::forms;
    const std::string text(word);
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    // A form a signal unloads moves the later ones down: walk by what is left.
    std::vector<forms::Form*> targets;
    for (std::int16_t i = 0; i < loaded.Count(); ++i) targets.push_back(&loaded.Item(i));
    for (forms::Form* form : targets) {
        bool stillLoaded = false;
        for (std::int16_t i = 0; i < loaded.Count(); ++i) stillLoaded = stillLoaded || &loaded.Item(i) == form;
        if (!stillLoaded) continue;
        if (platform::vb::resumeNext([&] { form->Signal().setText(text); })) continue;
        // The walk goes on: the later windows and the extensions are still told.
        platform::vb::resumeNext([&] {
            MsgBoxSub(STDFMT_MODULE::StdFmtMsg("^1 Has No signal box", {platform::com::Variant::from_utf8(form->Caption())}),
                      0);
        });
    }
    platform::vb::resumeNext([&] { ShellExtensionManager().Broadcast(word); });
}

void SetDocumentProperty(std::string_view section, std::string_view key, std::string_view value) {
    INIFILE_MODULE::QuilSetINIFileValue(StatePath + "DOCPROP.INI", section, key,
                                        platform::com::Variant::from_utf8(value));
}

void SetReadOnlyFlag(std::int32_t reasons, std::int16_t on) {
    // The set being committed holds the state just stored: applied back now it would undo a
    // clearing of the user's reason at once; it counts from the next load of a set.
    if (committingReadOnly) return;
    const std::int16_t old = readOnlyReasons;
    const auto mask = static_cast<std::int16_t>(reasons);
    readOnlyReasons = static_cast<std::int16_t>(on ? (old | mask) : (old & ~mask));
    // Every change of the reasons brings the rest into line, also when the state stays.
    if (readOnlyReasons == old) return;
    DocumentReadOnly = readOnlyReasons != 0;
    // The user may switch it only while no other reason holds.
    if (auto* window = dynamic_cast<frmTrevast*>(CurrentMainForm); window && window->loaded()) {
        window->mnuFileReadonly().setChecked(DocumentReadOnly);
        window->mnuFileReadonly().setEnabled((readOnlyReasons & ~ReadOnlyReasonConfig) == 0);
    }
    if ((mask & ReadOnlyReasonConfig) != 0) {
        const bool stored = (readOnlyReasons & ~ReadOnlyReasonTracer) != 0;
        CONFIG_MODULE::SetConfigProperty("ReadOnly", platform::com::Variant(stored));
        committingReadOnly = true;
        try {
            CONFIG_MODULE::CommitConfig();
        } catch (...) {
            committingReadOnly = false;
            throw;
        }
        committingReadOnly = false;
    }
    if (GPSEnabled) {
        if (DocumentReadOnly) {
            UseGPSState = false;
            if (ObctrlsLibrary)
                platform::com::Late(ObctrlsLibrary)
                    .call("ObSetFunctionState", {platform::com::Variant::adopt(static_cast<platform::com::IDispatch*>(nullptr)),
                                                 platform::com::Variant::from_utf8("USEGPS"), platform::com::Variant(false)});
            GPSMessage("STOP");
        } else {
            GPSMessage("START");
        }
    }
    Broadcast("ReadOnly");
    if (DocumentReadOnly && MapDocument) {
        ENGINECALL::Engine([] {
            const platform::com::Late document(MapDocument);
            document.call("SelectionClear");
            document.call("TapsClear");
        });
    }
    REFPROPS_MODULE::UpdatePropertiesForReadOnly();
    HOOKS_MODULE::SetWritableRegion();
}

std::int16_t ReadOnlyReasons() { return readOnlyReasons; }

void SetDatabasesOpen(bool open) {
    if (open)
        CONFIG_MODULE::SetConfigLoaded();
    else
        CONFIG_MODULE::ClearConfigLoaded();
}

void CopyLayersTable() { DBMGR_MODULE::AppendRowsFrom("Layers", DBMGR_MODULE::StartupConfigPath); }

bool HookLayerIsActive(std::int32_t) { return true; }
bool HookLayerIsActive(std::string_view) { return true; }


bool InDoEvents = false;
platform::forms::Form* ActiveViewForm = nullptr;
bool SaveLayout = false;

void UnhandledSignal(std::string_view, platform::forms::Form& form) { (void)form.Signal().Text(); }

namespace {

bool isNumber(const std::string& text) { return platform::vb::IsNumeric(platform::com::Variant::from_utf8(text)); }
float single(const std::string& text) { return platform::vb::CSng(platform::com::Variant::from_utf8(text)); }

}  // namespace

void Position(platform::forms::Form& form, std::string_view key, std::string& further) {
    const std::string value = INIFILE_MODULE::GetINIFileString("Dialogs", key, "");
    const std::size_t bar = value.find('|');
    const std::string placement = value.substr(0, bar);
    further = bar == std::string::npos ? std::string() : value.substr(bar + 1);
    if (placement.empty()) return;
    const std::size_t comma = placement.find(',');
    if (comma == std::string::npos) return;
    const std::string top = placement.substr(0, comma), left = placement.substr(comma + 1);
    if (!isNumber(top) || !isNumber(left)) return;
    form.setTop(single(top));
    form.setLeft(single(left));
}

void SavePosition(platform::forms::Form& form, std::string_view key, std::string_view further) {
    if (!SaveLayout) return;
    const phrasebook::TypeConversion conversion;
    std::string value = conversion.XFormat(platform::com::Variant(static_cast<float>(form.Top()))) + "," +
                        conversion.XFormat(platform::com::Variant(static_cast<float>(form.Left())));
    if (!further.empty()) value += "|" + std::string(further);
    INIFILE_MODULE::SetINIFileString("Dialogs", key, value);
}

void KeepFormOnScreen(platform::forms::Form& form) {
    namespace forms = platform::forms;
    const std::int16_t state = form.WindowState();
    if (state == forms::vbMaximized) return;
    if (state == forms::vbMinimized) form.setWindowState(forms::vbNormal);
    const double screenWidth = forms::Screen().Width(), screenHeight = forms::Screen().Height();
    if (form.Top() < 0) form.setTop(0);
    if (form.Top() + form.Height() > screenHeight) form.setTop(screenHeight - form.Height());
    if (form.Left() < 0) form.setLeft(0);
    if (form.Left() + form.Width() > screenWidth) form.setLeft(screenWidth - form.Width());
}

// ---- single features ----

std::int32_t ImportNextFeatureID = 0;
bool AddPureNumerics = true;
bool GPSEnabled = false;
bool UseGPSState = false;
bool GPSInput = false;
platform::com::Ptr<platform::com::IDispatch> ObctrlsLibrary;

platform::com::Late ToolbarLibrary() {
    // The first main window to load sets the library up.
    if (!ObctrlsLibrary) platform::forms::ThisModule().instance<frmTrevast>().Load();
    if (!ObctrlsLibrary) platform::vb::raise(platform::vb::err::ObjectNotSet);
    return platform::com::Late(ObctrlsLibrary);
}

std::string aString;
platform::com::Variant aValue;
std::int32_t anAreaID = 2147483647;
std::int32_t anID = 2147483647;

platform::forms::Form* aForm = nullptr;

namespace {

namespace com = platform::com;
namespace vb = platform::vb;

// A 32-bit value as 8 upper-case hexadecimal digits (a negative one as its two's complement),
// as the area tables are named.
std::string Hex8(std::int32_t value) { return stringlib::Pad(vb::Hex(com::Variant(value)), 8, "0"); }

}  // namespace

std::string EnquiryTag(std::int32_t& areaID, std::int32_t& featureID) {
    com::Variant ids[2] = {com::Variant(areaID), com::Variant(featureID)};
    if (ShellExtensionManager().Fire("GeomSink", "EnquiryTag", ids, 2) >= 0)
        return vb::CStr(ShellExtensionManager().GetResult("GeomSink"));
    return "Enq0x" + Hex8(areaID) + ":" + Hex8(featureID);
}

void CloseEnquiryForms() {
    namespace forms = platform::forms;
    // False again however the walk ends, not what it was before.
    struct Closing {
        Closing() { ClosingDown = true; }
        ~Closing() { ClosingDown = false; }
    } closing;
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (;;) {
        forms::Form* enquiry = nullptr;
        for (std::int16_t i = 0; i < loaded.Count() && !enquiry; ++i)
            if (loaded.Item(i).Tag().rfind("Enq0x", 0) == 0) enquiry = &loaded.Item(i);
        if (!enquiry || !enquiry->Unload()) return;
    }
}

std::string GetLayerAttribTable(const com::Late& feature, std::int32_t areaID, std::int32_t featureID) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    const std::string form = FORMMGR_MODULE::LayerFormName(FEATURES_MODULE::GetFeatureLayerName(feature, featureID, areaID));
    return form.empty() ? std::string() : FORMMGR_MODULE::GetTableForForm(form);
}

void RefreshCalcArea() {
    // Looked for among the loaded forms: asking for the window would load it.
    platform::forms::FormsCollection& loaded = platform::forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i)
        if (loaded.Item(i).Name() == "frmCalcArea") return loaded.Item(i).Signal().setText("Refresh");
}

bool FindEnquiry(std::int32_t areaID, std::int32_t featureID) {
    return FindFormTagged(EnquiryTag(areaID, featureID), "FindEnquiry");
}

bool FindFormTagged(const std::string& tag, std::string_view event) {
    namespace forms = platform::forms;
    aForm = nullptr;
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i) {
        forms::Form& form = loaded.Item(i);
        if (form.Tag() == tag) {
            aForm = &form;
            return true;
        }
    }
    com::Variant tagValue = com::Variant::from_utf8(tag);
    return ShellExtensionManager().Fire("AttribSink", event, &tagValue, 1) == 0 && aForm != nullptr;
}

void AddFeatureToDB(const com::Late& feature, const com::Late& parent) {
    constexpr std::int32_t kText = 0x3E0000, kSymbol = 0xB0000;
    std::int32_t areaID = 0, featureID = 0, classID = 0;
    bool isText = false;
    std::string shapeName;
    ENGINECALL::Engine([&] {
        areaID = vb::CLng(feature.get("AreaID"));
        // An import that ignores the file's ids numbers its features 1, 2, 3 ... as they come.
        if (ImportNextFeatureID != 0) {
            feature.put("ID", com::Variant(ImportNextFeatureID));
            ++ImportNextFeatureID;
        }
        featureID = vb::CLng(feature.get("ID"));
        classID = vb::CLng(feature.get("ClassID"));
        // Annotations are texts too.
        isText = vb::CBool(feature.call("IsKindOf", {com::Variant(kText)}));
        if (!isText && classID == kSymbol) shapeName = vb::CStr(feature.get("ShapeName"));
    });
    // The row first: a clashing id is moved there, and the text and station rows must name
    // the feature by the id it keeps.
    FEATURES_MODULE::AddFeatureRecord(feature, parent, areaID, featureID, classID);
    if (isText) {
        if (ImportRunning ? AddTextOnImport : AddTextOnUpdate) AddMapTextRecord(areaID, featureID, feature);
    } else if (shapeName == "Station") {
        STATIONS_MODULE::AddToStations(areaID, featureID);
    }
}

void NotifyFeatureDeleted(const com::Late& feature, std::int32_t areaID, std::int32_t featureID) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    // The instruments' own features: their extensions let go of them instead. Layer 0 is no
    // layer, also when a system layer was not found.
    const std::int32_t layer = feature ? FEATURES_MODULE::GetFeatureOldLayer(feature, featureID, areaID) : 0;
    if (layer != 0) {
        if (layer == LAYERS_MODULE::StationsLayerID) return ShellExtensionManager().Unload("TotalStation");
        if (layer == LAYERS_MODULE::LasersLayerID) return ShellExtensionManager().Unload("Laser");
        if (layer == LAYERS_MODULE::CameraImageLayerID) return ShellExtensionManager().sendMsg("PHOTO", "Photo.Close");
    }
    if (FindEnquiry(areaID, featureID)) aForm->Unload();
}

void NotifyFeatureChanged(const com::Late& feature, std::int32_t areaID, std::int32_t featureID) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    if (FindEnquiry(areaID, featureID)) return aForm->Signal().setText("Refresh");
    const std::int32_t layer = FEATURES_MODULE::GetFeatureLayer(feature, featureID, areaID);
    if (layer == 0) return;
    if (layer == LAYERS_MODULE::LasersLayerID)
        ShellExtensionManager().sendMsg("Laser", "REFRESHPOSITION");
    else if (layer == LAYERS_MODULE::StationsLayerID)
        ShellExtensionManager().sendMsg("TotalStation", "REFRESHPOSITION");
}

void RefreshFeature(const com::Late& feature, std::int32_t areaID, std::int32_t featureID, std::int32_t changeCode) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    // A map feature at hand is told directly; a compound object tells the features below it.
    if (feature && featureID >= 0)
        ENGINECALL::Engine([&] { feature.call("PropertyChanged", {com::Variant(changeCode)}); });
    else
        COMPOUND_MODULE::RefreshCompoundChildren(areaID, featureID, changeCode);
    COMPOUND_MODULE::MarkObjectChanged(areaID, featureID);
}

void RebuildEnquiry(const com::Late& feature, std::int32_t areaID, std::int32_t featureID) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    if (FindEnquiry(areaID, featureID)) aForm->Signal().setText("Rebuild");
}

void GPSMessage(std::string_view message) {
    if (!GPSEnabled) return;
    if (MapDocument)
        ENGINECALL::Engine([] { com::Late(MapDocument).call("Busy", {com::Variant(true)}); });
    com::Ptr<com::IDispatch> gps = ShellExtensionManager().GetInstance("Gps");
    if (!gps) {
        // The first message loads it; one that cannot be loaded takes no message.
        gps = ShellExtensionManager().Load("Gps");
        if (!gps) return;
        ENGINECALL::Engine([&] { com::Late(gps).call("Initialize"); });
    }
    ENGINECALL::Engine([&] { com::Late(gps).call("Activate", {com::Variant::from_utf8(message)}); });
}

void UndoDatasourceVisibility(const com::Late& view, std::int32_t, const std::string& text) {
    const std::size_t semicolon = text.find(';');
    const std::string name = text.substr(0, semicolon);
    const std::string visible = semicolon == std::string::npos ? std::string() : text.substr(semicolon + 1);
    const bool show = vb::CBool(com::Variant::from_utf8(visible));
    ENGINECALL::Engine([&] {
        const com::Late property(view.get("DatasourceProperty", {com::Variant::from_utf8(name)}));
        if (!property) return;
        property.put("OverrideMask", com::Variant(std::int32_t{512}));
        property.put("Visible", com::Variant(show));
    });
    if (!show) return;
    std::string group = name.substr(0, name.find(':'));
    PressGroupButton(group);
}

void UndoLastDatasource(const com::Late&, std::int32_t, const std::string& text) { LastDatasource = text; }

}  // namespace TREVAST_MODULE

namespace TREVAST_MODULE {

std::int32_t SelectionColour = 0;
std::int32_t FocusColour = 0;
platform::com::Variant DimensionColour;
platform::com::Variant ActiveDimensionColour;
std::int32_t TapDistanceCount = 0;

void SetupClassProperties() {
    namespace com = platform::com;
    if (!MapDocument) return;
    ENGINECALL::Engine([] {
        const com::Late document(MapDocument);
        const auto colour = static_cast<std::int32_t>(platform::vb::CLng(DimensionColour));
        auto classProperty = [&](std::int32_t set, std::int32_t classID) {
            return ENGINECALL::ObjectOf(document.call("GetClassProperty", {com::Variant(set), com::Variant(classID)}));
        };
        for (const std::int32_t classID : {0x290000, 0x410000, 0x900000}) {
            for (const std::int32_t set : {100, 102, 3}) {
                const com::Late property = classProperty(set, classID);
                property.put("Color", com::Variant(colour));
                property.put("Priority", com::Variant(std::int16_t{0}));
            }
            // Hit-tested but never selected.
            const com::Late property = classProperty(2, classID);
            property.call("SetFlags",
                          {com::Variant(false), com::Variant(true), com::Variant(false), com::Variant(false)});
            property.put("Priority", com::Variant(std::int16_t{0}));
        }
    });
}

namespace {
bool resourceMonitorOn = false;
std::function<double()>& freeSpaceSource() {
    static std::function<double()> source;
    return source;
}
constexpr double kLowDiskBytes = 2000000;
}  // namespace

void MonitorResources(bool on) {
    if (on == resourceMonitorOn) return;
    resourceMonitorOn = on;
    platform::forms::Timer& timer = platform::forms::ThisModule().instance<frmResourcesFree>().resourceTimer();
    timer.setEnabled(on);
    timer.setInterval(on ? ResourceMonitorIntervalMs : 0);
}

bool ResourceMonitorOn() { return resourceMonitorOn; }

void SetFreeSpaceSource(std::function<double()> source) { freeSpaceSource() = std::move(source); }

double CurrentDriveFreeSpace() {
    if (freeSpaceSource()) return freeSpaceSource()();
    return FILEPATH_MODULE::DiskFreeSpace(FILEPATH_MODULE::StateFolderDrive());
}

void CheckDiskSpace() {
    if (InMsgBox || InDoEvents) return;
    if (CurrentDriveFreeSpace() >= kLowDiskBytes) return;
    platform::win::MessageBeep(0);
    MsgBoxSub(STDFMT_MODULE::StdFmtMsg("You are running low on disk space! There may not be enough to save your "
                                       "work. You should attempt to free some disk space before exiting OrbelGIS"),
              48);
    SCREEN_MODULE::UpdateAllWindows();
}

double DocumentFolderFreeSpace() {
    namespace sys = platform::sys;
    if (freeSpaceSource()) return freeSpaceSource()();
    std::uint64_t bytes = 0;
    if (sys::freeSpace(sys::findPath(sys::fromText(DBMGR_MODULE::DocDBPath)), bytes) != 0) return -1;
    return static_cast<double>(bytes);
}

bool CheckDiskSpaceFor(std::string_view fileList, std::string_view operation) {
    namespace sys = platform::sys;
    double needed = 0;
    std::size_t start = 0;
    while (start <= fileList.size()) {
        const std::size_t end = std::min(fileList.find(';', start), fileList.size());
        if (end > start) {
            sys::FileStatus status;
            const std::string path = sys::findPath(sys::fromText(fileList.substr(start, end - start))).string();
            if (sys::fileStatus(path, status) == 0 && !status.isDirectory) needed += static_cast<double>(status.size);
        }
        start = end + 1;
    }
    needed = needed * 1.2 + 1000000;
    // The listed files lie in the document database folder, not in the current one.
    const double available = DocumentFolderFreeSpace();
    if (available < 0 || available >= needed) return true;
    platform::win::MessageBeep(0);
    constexpr std::int16_t kYesNoWarning = 4 + 48;
    constexpr std::int16_t kNo = 7;
    return MsgBoxFn(STDFMT_MODULE::StdFmtMsg(
                        "You are running low on disk space. There may be insufficient space to complete operation: "
                        "^1.^nYou are ADVISED TO CANCEL the operation, free some disk space and try again. Do you "
                        "wish to CANCEL?",
                        {platform::com::Variant::from_utf8(operation)}),
                    kYesNoWarning) == kNo;
}

void EmptyHook2(const platform::com::Variant&, const platform::com::Variant&) {}

bool KeepFormHook(platform::forms::Form&) { return false; }

std::string GazBuildPath;
std::string GazBuildFiles;
double GazBuildFileCount = 0;

}  // namespace TREVAST_MODULE

// ---- start-up ----

namespace TREVAST_MODULE {

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace sys = platform::sys;
namespace vb = platform::vb;

// The copy when the target is missing or older than the home folder's file.
void CopyIfNewer(std::string_view name, const std::string& targetFolder) {
    const std::string source = HomeDir + std::string(name);
    const std::string target = targetFolder + std::string(name);
    sys::FileStatus from, to;
    const bool targetThere = sys::fileStatus(sys::findPath(sys::fromText(target)).string(), to) == 0;
    if (targetThere && sys::fileStatus(sys::findPath(sys::fromText(source)).string(), from) == 0 &&
        from.modified <= to.modified)
        return;
    vb::FileCopy(source, target);
}

// The text as a whole number of the given kind: a text that is no number raises 13.
std::int32_t WholeNumber(const std::string& text) { return vb::CLng(com::Variant::from_utf8(text)); }
std::int16_t ShortNumber(const std::string& text) { return vb::CInt(com::Variant::from_utf8(text)); }

// The working mode's number and name; any other value is VIEW.
void ReadWorkingMode() {
    static constexpr const char* kModes[] = {"VIEW", "REDLINE", "QUERY", "CAPTURE"};
    const std::string mode = vb::UCase(INIFILE_MODULE::GetINIFileString("Functionality", "Mode", "VIEW"));
    OpMode = 0;
    for (std::int16_t i = 0; i < 4; ++i)
        if (mode == kModes[i]) OpMode = i;
    WorkingMode = kModes[OpMode];
}

// Two folder texts name the same folder: whatever their case, separators and trailing one.
bool SameFolder(const std::string& a, const std::string& b) {
    return vb::UCase(SystemFolder(a)) == vb::UCase(SystemFolder(b));
}

void ReportMainError(const char* text, const vb::VbError& e) {
    MsgBoxSub(STDFMT_MODULE::StdFmtMsg(
                  text, {com::Variant::from_utf8(e.description()), com::Variant(static_cast<std::int32_t>(e.number()))}),
              16);
}

// The folders, the installation's copies, the language, the translator, the splash window
// and the databases folder; a failure here goes to Main's first error report.
void StartFoldersAndLanguage() {
    InitFolders();
    // No pen services; the version word of the NT family.
    PenWindows = platform::win::GetSystemMetrics(platform::win::SM_PENWINDOWS) != 0;
    WindowsVersion = static_cast<std::int32_t>(platform::win::GetVersion());
    Separator = "\x01";
    if (!CheckSystemSetup()) EndProgram();
    // A read-only installation works on copies: the settings in the Windows folder, the
    // data-source registry and the component list in the temporary folder.
    if (ProgramDirReadOnly) {
        CopyIfNewerToWindows("ORBELGIS.INI");
        CopyIfNewerToTemp("DSENROL.INI");
        CopyIfNewerToTemp("COMPNTS.MDB");
        INIFILE_MODULE::SetINIFileString("Connections", "Registry", tmpDir + "DSENROL.INI");
    }
    SetActiveLanguage();
    AppTranslator = std::make_shared<phrasebook::Translator>();
    AppTranslator->setDatabaseName(ProgramFolder() + "ORBELGIS.LRT");
    // Its loading refuses a second copy of the program.
    forms::ThisModule().instance<frmSplash>().Show(forms::ShowMode::Modeless);
    // The databases folder; a home that is no folder takes it, or else the program folder.
    TrevastDir = withSeparator(INIFILE_MODULE::GetINIFileString("Paths", "Databases", HomeDir));
    if (HomeDir == "/") HomeDir = TrevastDir;
    if (HomeDir == "/") HomeDir = TrevastDir = ExeDir;
}

// The settings that must be whole numbers, then the main window; a failure here goes to
// Main's second error report.
void StartMainWindow() {
    DemandLoadRunning = false;
    MaxDLDImportScale = WholeNumber(INIFILE_MODULE::GetINIFileString("General", "maxDLDimportscale", "10000"));
    const std::string imports = INIFILE_MODULE::GetINIFileString("General", "DLDimports", "0,0,0");
    DLDImportSwitches[0] = ShortNumber(imports.substr(0, 1));
    DLDImportSwitches[1] = ShortNumber(imports.empty() ? imports : imports.substr(imports.size() - 1));
    CreateFrammeLayers = ShortNumber(INIFILE_MODULE::GetINIFileString("DGN", "CreateFrammeLayers", "0"));
    LogTagsets = ShortNumber(INIFILE_MODULE::GetINIFileString("DGN", "LogTagsets", "0"));
    AssociatedExtensions = vb::UCase(INIFILE_MODULE::GetINIFileString("General", "AssociatedExtensions", ""));
    // The start's load of the main window opens the document; no other load does.
    frmTrevast::OpensAtLoad = frmTrevast::OpensAtStart;
    struct Reset {
        ~Reset() { frmTrevast::OpensAtLoad = false; }
    } reset;
    forms::ThisModule().instance<frmTrevast>().Show(forms::ShowMode::Modeless);
}

}  // namespace

void Main() {
    // The login has said why when it refuses.
    if (!LOGIN_MODULE::Login()) EndProgram();
    try {
        StartFoldersAndLanguage();
    } catch (const vb::VbError& e) {
        ReportMainError("An error has occurred in Main: ^1 (Error #^2). OrbelGIS cannot initialise until this problem "
                        "is rectified.",
                        e);
        EndProgram();
    }
    // The database layer reads no settings file itself: the path is only recorded.
    try {
        platform::dao::Engine::instance().set_option(1, com::Variant::from_utf8(MainIniPath));
    } catch (const vb::VbError& e) {
        vb::MsgBox(STDFMT_MODULE::StdFmtMsg("An error occurred during call to SetDataAccessOption: ^1",
                                            {com::Variant::from_utf8(e.description())}),
                   16);
        EndProgram();
    }
    // From the clean-exit marker to the state folder a failure goes to the caller's report.
    CleanLastExit = INIFILE_MODULE::GetINIFileString("General", "LastExitOK", "1") == "1";
    INIFILE_MODULE::SetINIFileString("General", "LastExitOK", "0");
    if (!CleanLastExit)
        vb::MsgBox(STDFMT_MODULE::StdFmtMsg("WARNING^n^nOrbelGIS did not exit cleanly the last time^nit was used. "
                                            "Restarting in safe mode - you^nmay be asked to confirm some "
                                            "operations^nduring startup"),
                   48);
    ReadWorkingMode();
    TrevastApp = com::Ptr<com::IDispatch>::query(com::make_object<Trevast>().get(), com::IID_IDispatch);
    INewApp = com::Ptr<com::IDispatch>::query(com::make_object<INew>().get(), com::IID_IDispatch);
    NewShellExtensionManager();
    StatePath = INIFILE_MODULE::GetINIFileString("Paths", "State", TrevastDir + "TVXSTATE");
    if (!FILEPATH_MODULE::MakePath(StatePath)) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Unable to create state directory^n^1", {com::Variant::from_utf8(StatePath)}),
                  48);
        EndProgram();
    }
    StatePath = withSeparator(StatePath);
    if (SameFolder(StatePath, TrevastDir)) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg(
                      "The State entry in the [PATHS] section of the INI file is set as the same directory that "
                      "OrbelGIS is running from - this is not permitted.  Please change this setting before "
                      "attempting to re-start."),
                  16);
        // The refusal is no crash: the next start is not a safe-mode start.
        INIFILE_MODULE::SetINIFileString("General", "LastExitOK", "1");
        EndProgram();
    }
    AddTextOnUpdate = INIFILE_MODULE::GetINIFileString("Gazetteer", "AddTextOnUpdate", "1") == "1";
    AddPureNumerics = INIFILE_MODULE::GetINIFileString("Gazetteer", "AddPureNumerics", "1") == "1";
    // A marker a crash left behind; nothing to remove is no failure.
    SAVE_MODULE::ClearDatabaseInUseMarker();
    DocumentFilePath.clear();
    try {
        StartMainWindow();
    } catch (const vb::VbError& e) {
        // A main window that was loaded stays open.
        ReportMainError("An error has occured in Main: ^1 (Error #^2). OrbelGIS cannot initialise until this problem "
                        "is rectified.",
                        e);
        ClosingDown = true;
        UnloadOtherForms();
        forms::ThisModule().instance<frmSplash>().Unload();
        return;
    }
    // The splash goes and the map takes the keys.
    frmSplash& splash = forms::ThisModule().instance<frmSplash>();
    if (splash.loaded()) {
        TOPMOST_MODULE::HideTopmost(splash);
        vb::resumeNext([] { forms::ThisModule().instance<frmTrevast>().tvxView().SetFocus(); });
    }
}

void CopyIfNewerToWindows(std::string_view name) {
    WindowsDir = withSeparator(sys::dataFolder().string());
    CopyIfNewer(name, WindowsDir);
}

void CopyIfNewerToTemp(std::string_view name) { CopyIfNewer(name, tmpDir); }

bool CheckSystemSetup() {
    (void)INIFILE_MODULE::GetINIFileString("General", "CheckSystemSetup", "1");
    return true;
}

void SetActiveLanguage() {
    std::string language =
        vb::CStr(INIFILE_MODULE::QuilGetINIFileValue(ProgramFolder() + "LANGUAGE.INI", "Language", "ActiveLanguage", "English"));
    if (language.empty()) language = "English";
    phrasebook::TypeConversion().setActiveLanguage(language);
}

void InitConfiguration() {
    SCREEN_MODULE::InitMiscGlobals();
    CONFIG_MODULE::InitialiseConfig();
    InitUnits();
}

void ReinitialiseConfig() { CONFIG_MODULE::InitialiseConfig(); }

void InitUnits() {
    units::cUnitsFunctions& library = CONFIG_MODULE::UnitsLibrary();
    library.setUnitsClientInterface(com::Late(TrevastApp));
    library.setCurrentDistanceUnits(units::DISTANCE_METERS);
    library.setCurrentAngleUnits(units::ANGLE_DEGREES);
}

bool IsDocumentFile(std::string_view path, std::int32_t& version) {
    version = -1;
    if (!MapDocument) return false;
    const com::Late document(MapDocument);
    const com::Variant file = com::Variant::from_utf8(path);
    if (!vb::CBool(ENGINECALL::Engine([&] { return document.call("IsDocument", {file}); }))) return false;
    version = vb::CLng(ENGINECALL::Engine([&] { return document.call("GetDocumentVersion", {file}); }));
    return true;
}

void UnloadOtherForms() {
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    std::int16_t index = 0;
    while (index < loaded.Count()) {
        forms::Form& form = loaded.Item(index);
        // A form that refuses to go is passed over, so that the walk ends.
        if (dynamic_cast<frmSplash*>(&form) || &form == CurrentMainForm || KeepFormHook(form) || !form.Unload())
            ++index;
    }
}

void DestroyCursors() {
    namespace win = platform::win;
    auto& cursors = SCREEN_MODULE::MapCursors;
    RestoreViewClassCursor();
    for (int i = 0; i < 4; ++i) {
        if (cursors[static_cast<std::size_t>(i)]) win::DestroyCursor(cursors[static_cast<std::size_t>(i)]);
        cursors[static_cast<std::size_t>(i)] = 0;
    }
}

}  // namespace TREVAST_MODULE
