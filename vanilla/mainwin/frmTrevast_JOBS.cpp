// The main window's scheduled jobs, the paging picture and the layer mapping files of a
// demand-load set-up.

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/frmConfigGaz.h"
#include "vanilla/startup/AUTOSAVE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;

constexpr std::int16_t kJobsExclamation = 48, kJobsInformation = 64;
// How long the paging picture stays after the last report.
constexpr std::int32_t kPagingShownMs = 500;
// DAO's number for "no current record". WriteMappingFiles accepts this one error from move_first
// and passes the others on.
constexpr std::int32_t kNoCurrentRecord = 3021;

// The main window's "Msg" goes to the registered main window, to this one before there is one.
forms::Form* MsgWindow(forms::Form* self) {
    // Status texts can be reported before a main window is registered; the caller's own window
    // then takes them.
    return TREVAST_MODULE::CurrentMainForm ? TREVAST_MODULE::CurrentMainForm : self;
}

// A field as the language's "&" joins it: Null and Empty give nothing.
std::string MappingText(const com::Variant& value) {
    // The by-reference bit is masked off first, so a reference to a Null (0x4001) is still seen as
    // VT_NULL (1).
    const com::VARTYPE vt = static_cast<com::VARTYPE>(value.vt & ~com::VT_BYREF);
    // CStr raises an error on Null, so a layer with an empty field would otherwise end the whole
    // export.
    if (vt == com::VT_NULL || vt == com::VT_EMPTY) return {};
    return vb::CStr(value);
}

// Plain hexadecimal digits without a prefix or padding: 26 gives "1A".
std::string MappingHex(std::int32_t ref) { return vb::Hex(com::Variant(ref)); }

// The result holds Windows-1252 bytes and is no longer UTF-8: "é" goes in as two bytes and comes
// out as the single byte E9. Use it only for bytes on their way to a file.
std::string Ansi(const std::string& utf8) { return com::bstr_to_1252(com::BStr::from_utf8(utf8).get()); }

}  // namespace

// Has to run before ActivityPanel() is used, as it sets the pointer that method dereferences.
void frmTrevast::createJobControls() {
    ActivityPanel_ = &add<forms::Label>("Activity");
    ActivityPanel_->Move(9180, 6630, 360, 255);
}

forms::Label& frmTrevast::ActivityPanel() {
    touch();
    return *ActivityPanel_;
}

// The scheduler hands over a job's kind and this picks the work. A kind not listed is ignored
// without an error.
void frmTrevast::RunScheduledJob(std::int16_t kind) {
    namespace m = TREVAST_MODULE;
    namespace sj = SCHEDULER_MODULE;
    switch (kind) {
        case sj::SJCLEARBKGNDPANEL:
            // Blanks the same two panels that ShowPagingActivity fills, and is scheduled by it.
            m::StatusMsg(this, "Activity", "", false);
            m::StatusMsg(MsgWindow(this), "Msg", "", false);
            break;
        case sj::SJGAZETTEERCONFIG: RunGazetteerConfiguration(); break;
        case sj::SJAUTOSAVECHECK:
            // A drag on the map skips this period's check, as a delicate operation does.
            if (DragMode == 0) AUTOSAVE_MODULE::RunAutoSaveCheck();
            break;
        case sj::SJAUTOSAVEQUICK:
        // Both kinds share one routine, which gets the kind to tell a quick save from a full one.
        case sj::SJAUTOSAVEFULL: AUTOSAVE_MODULE::RunAutoSaveJob(kind); break;
        case sj::SJIMPORTFILES: IMPORT_MODULE::ImportFiles(false); break;
        case sj::SJDEMANDLOADSETUP: RunDemandLoadSetup(); break;
        default: break;
    }
}

void frmTrevast::RunGazetteerConfiguration() {
    frmConfigGaz& form = forms::ThisModule().instance<frmConfigGaz>();
    // The word must be in place before the modal call below, which does not return until the form
    // is closed.
    form.Signal().setText("CONFIG");
    TOPMOST_MODULE::ShowTopmostModal(form);
    // Runs after the dialog has closed, so the extension connects with the settings chosen there.
    // When there is no instance of the extension, nothing is called.
    if (com::Ptr<com::IDispatch> gazetteer = ShellExtensionManager().GetInstance(frmConfigGaz::kExtensionName))
        ENGINECALL::Engine([&] { com::Late(std::move(gazetteer)).call("ConnectToDB"); });
}

void frmTrevast::ShowPagingActivity(const std::string& text) {
    namespace m = TREVAST_MODULE;
    // Upper case makes the tests below ignore case. "FREEING" is tested first and wins: "Freeing
    // layout" gives 5.3 although it contains "OUT", "Paging out" gives 5.1 and "Loading" gives
    // 5.2.
    const std::string upper = vb::UCase(text);
    const char* image = vb::Left(upper, 7) == "FREEING"             ? "5.3"
                        : upper.find("OUT") != std::string::npos ? "5.1"
                                                                 : "5.2";
    // Character 128 is the ANSI code page's "€", as the texts here are held.
    m::StatusMsg(this, "Activity", vb::Chr(128) + image + std::string(1, '\0'), false);
    m::StatusMsg(MsgWindow(this), "Msg", "Working...", false);
    // The clearing is left to a scheduled job, so this method returns without waiting out the 500
    // ms.
    SCHEDULER_MODULE::SJAdd(com::Variant(kPagingShownMs), SCHEDULER_MODULE::SJCLEARBKGNDPANEL);
}

// Imports, writes the mapping files, goes back to the area that was current and then unloads the
// area the import left in LoadedArea.
void frmTrevast::RunDemandLoadSetup() {
    namespace m = TREVAST_MODULE;
    // Read before the import, which may make another area current.
    const std::int32_t current = AREAS_MODULE::GetCurrentArea();
    m::aCmdFlag = -1;
    m::DemandLoadOK = true;
    m::DemandLoadRunning = true;
    // Whatever fails, the set-up is over when the job is: a flag left set would refuse every
    // later area of a name in use.
    struct Over {
        ~Over() { TREVAST_MODULE::DemandLoadRunning = false; }
    } over;
    IMPORT_MODULE::ImportFiles(true);
    WriteMappingFiles();
    AREAS_MODULE::SetCurrentArea(current);
    std::int32_t area = IMPORT_MODULE::LoadedArea;
    bool mappingFiles = true;
    const bool ok = m::UnloadArea(area, mappingFiles);
    m::aCmdFlag = ok ? -1 : 0;
    m::DemandLoadOK = ok;
    // Cleared before the message box, so the flag is already off while the user has the box open.
    // The guard's second clearing on return changes nothing.
    m::DemandLoadRunning = false;
    m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(ok ? "Demand Load Setup is now complete."
                                             : "Demand Load Setup could not be completed."),
                 ok ? kJobsInformation : kJobsExclamation);
}

// All three texts are built in memory before a file is touched, so an error while reading the
// layers leaves the existing files as they were.
void frmTrevast::WriteMappingFiles() {
    namespace m = TREVAST_MODULE;
    namespace fs = std::filesystem;
    forms::ScreenObject& screen = forms::Screen();
    const std::int16_t pointer = screen.MousePointer();
    screen.setMousePointer(forms::vbHourglass);
    struct Restore {
        forms::ScreenObject& screen;
        std::int16_t pointer;
        // A destructor puts the pointer back on the raised errors below as well as on a normal
        // return.
        ~Restore() { screen.setMousePointer(pointer); }
    } restore{screen, pointer};

    if (!DBMGR_MODULE::LayersTable) vb::raise(vb::err::ObjectNotSet);
    dao::Recordset& layers = *DBMGR_MODULE::LayersTable;
    constexpr const char* kEnd = "\r\n";
    std::string fcodes = std::string("Layers") + kEnd + "Code" + kEnd;
    std::string lnames = std::string("Layers") + kEnd + "Name" + kEnd;
    std::string plists;
    // The same for every layer: the deletions' property of id 0.
    const std::string deletions = MappingHex(REFPROPS_MODULE::MakeRef(REFPROPS_MODULE::RefDeletion, 0));
    try {
        // The table is shared and may stand on any row, so the pass starts by going to the first.
        // It leaves the table past its last row.
        layers.move_first();
    } catch (const vb::VbError& e) {
        // An empty table has no first row: the files hold their headers alone.
        if (e.number() != kNoCurrentRecord) throw;
    }
    // One pass numbers the rows from 1 for all three files, and plists.map refers to layers by
    // that number. If row 2 has Code "RD", fcodes.map maps RD to 2 and plists.map maps 2 to that
    // layer's references.
    for (std::int32_t n = 1; !layers.eof(); ++n) {
        const std::string number = std::to_string(n);
        const std::string arrow = "\t->\t";
        fcodes += Ansi("\t" + MappingText(layers["Code"].value()) + arrow + number) + kEnd;
        lnames += Ansi("\t" + MappingText(layers["Name"].value()) + arrow + number) + kEnd;
        const std::string layer =
            MappingHex(REFPROPS_MODULE::MakeRef(REFPROPS_MODULE::RefLayer, vb::CLng(layers["LayerID"].value())));
        // Digits, hexadecimal and punctuation are plain ASCII, so this line needs no Ansi
        // conversion.
        plists += "\t" + number + arrow + layer + "," + deletions + "," + layer + "," + deletions + kEnd;
        layers.move_next();
    }

    const fs::path home = platform::sys::fromText(m::HomeDir);
    for (const auto& [name, bytes] : {std::pair<const char*, const std::string&>{"fcodes.map", fcodes},
                                      {"lnames.map", lnames},
                                      {"plists.map", plists}}) {
        // Each file is replaced whole or not at all, but one after the other: if lnames.map fails,
        // fcodes.map is already new and plists.map is still the old one.
        const int error = platform::sys::replaceFileAtomically(home / name, bytes);
        // A full disk and an exhausted quota are both reported as DiskFull, other failures as a
        // path or file access error. The raise also leaves RunDemandLoadSetup before its closing
        // message.
        if (error != 0) vb::raise(error == ENOSPC || error == EDQUOT ? vb::err::DiskFull : vb::err::PathFileAccess);
    }
}
