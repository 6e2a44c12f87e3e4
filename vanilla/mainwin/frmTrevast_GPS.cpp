// The GPS menu of the main window: each entry a word for the GPS extension, the GPS input
// written to a file, the sky plot's mark, the time line and the GPS help.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dao/dao.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmStartupOptions.h"

namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;

// A namespace of its own: the units of a library share unity batches.
namespace gps_menu {
namespace {

constexpr std::int16_t kExclamation = 48, kInformation = 64;
constexpr char kGpsFilter[] = "*.gps";
constexpr char kGpsExtension[] = ".gps";
// Save As asks before a file that exists is replaced.
constexpr std::int32_t kOverwritePrompt = 2;

void SendWord(const char* word) {
    if (TREVAST_MODULE::GPSEnabled) TREVAST_MODULE::GPSMessage(word);
}

}  // namespace
}  // namespace gps_menu

void frmTrevast::createGpsControls() {
    const auto wire = [this](const char* name, void (frmTrevast::*handler)()) {
        MenuEntry(name).Click = [this, handler] { (this->*handler)(); };
    };
    wire("mnuGPSCalibrate", &frmTrevast::mnuGPSCalibrate_Click);
    wire("mnuGPSCommTest", &frmTrevast::mnuGPSCommTest_Click);
    wire("mnuGPSCreate", &frmTrevast::mnuGPSCreate_Click);
    wire("mnuGPSFind", &frmTrevast::mnuGPSFind_Click);
    wire("mnuGPSIgnorWarn", &frmTrevast::mnuGPSIgnorWarn_Click);
    wire("mnuGPSInput", &frmTrevast::mnuGPSInput_Click);
    wire("mnuGPSMarker", &frmTrevast::mnuGPSMarker_Click);
    wire("mnuGPSOptions", &frmTrevast::mnuGPSOptions_Click);
    wire("mnuGPSTransform", &frmTrevast::mnuGPSTransform_Click);
    wire("mnuGPSSkyPlot", &frmTrevast::mnuGPSSkyPlot_Click);
    wire("mnuGPSSave", &frmTrevast::mnuGPSSave_Click);
    wire("mnuGPSTimeLine", &frmTrevast::mnuGPSTimeLine_Click);
    wire("mnuGPSHelp", &frmTrevast::mnuGPSHelp_Click);
}

void frmTrevast::mnuGPSCalibrate_Click() { gps_menu::SendWord("CALIBRATE"); }
void frmTrevast::mnuGPSCommTest_Click() { gps_menu::SendWord("COMMTEST"); }
void frmTrevast::mnuGPSCreate_Click() { gps_menu::SendWord("CREATE"); }
void frmTrevast::mnuGPSFind_Click() { gps_menu::SendWord("FIND"); }
void frmTrevast::mnuGPSIgnorWarn_Click() { gps_menu::SendWord("WARNINGS"); }
void frmTrevast::mnuGPSInput_Click() { gps_menu::SendWord("NMEA"); }
void frmTrevast::mnuGPSMarker_Click() { gps_menu::SendWord("MARKER"); }
void frmTrevast::mnuGPSOptions_Click() { gps_menu::SendWord("SHOW"); }
void frmTrevast::mnuGPSTransform_Click() { gps_menu::SendWord("TRANSFORM"); }

void frmTrevast::mnuGPSSkyPlot_Click() {
    if (!TREVAST_MODULE::GPSEnabled) return;
    forms::Menu& entry = MenuEntry("mnuGPSSkyPlot");
    entry.setChecked(!entry.Checked());
}

void frmTrevast::mnuGPSSave_Click() {
    namespace m = TREVAST_MODULE;
    if (!m::GPSEnabled) return;
    forms::Menu& entry = MenuEntry("mnuGPSSave");
    if (entry.Checked()) {
        entry.setChecked(false);
        m::GPSMessage("CLOSESCRIPT");
        return;
    }
    forms::CommonDialog& dialog = com();
    dialog.setFileName(gps_menu::kGpsFilter);
    dialog.setFilter(gps_menu::kGpsFilter);
    dialog.setFilterIndex(0);
    dialog.setFlags(gps_menu::kOverwritePrompt);
    dialog.setCancelError(true);
    dialog.setDialogTitle(STDFMT_MODULE::StdFmtMsg("Save GPS Input As"));
    // The dialog's own completion would give a name an extension another command left.
    dialog.setDefaultExt("");
    if (!ShowFileDialog(dialog, 2)) return;
    // The document's Save As rule: only the file's own dots count, so a dotted folder keeps
    // the script in the folder chosen.
    const std::string name = frmStartupOptions::CompleteDocumentName(dialog.FileName(), gps_menu::kGpsFilter);
    if (InStateFolder(name, dialog.FileTitle())) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Files cannot be saved to the current state directory! Please enter "
                                              "another file path and name"),
                     gps_menu::kExclamation);
        return;
    }
    if (vb::LCase(vb::Right(name, 4)) != gps_menu::kGpsExtension) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Illegal file extension."), gps_menu::kExclamation);
        return;
    }
    entry.setChecked(true);
    m::GPSMessage("OPENSCRIPT;" + name);
}

void frmTrevast::mnuGPSTimeLine_Click() {
    namespace m = TREVAST_MODULE;
    if (!m::GPSEnabled) return;
    if (!ATTRMGR_MODULE::AttribsDB) vb::raise(vb::err::ObjectNotSet);
    const std::unique_ptr<dao::Recordset> actions = ATTRMGR_MODULE::AttribsDB->open_recordset("GPSActions");
    const bool empty = actions->bof() && actions->eof();
    actions->close();
    if (empty)
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("There have been no features created to display in the Timeline."),
                     gps_menu::kInformation);
    else
        m::GPSMessage("TIMELINE");
}

void frmTrevast::mnuGPSHelp_Click() { ShowHelpFile("GPS.HLP", kHelpContents); }
