/*
 * Builds a small modal form that lists the serial ports, marks the entries with a number for their
 * state, and answers the port picked. SelectCommPort drives it: it fills the list, shows the form,
 * reads the choice once cmdOK_Click has hidden the form, then unloads it. The item data ties the
 * two methods together: a number above 0 is a port that can be chosen.
 */
#include "vanilla/host/frmCommPortSelect.h"

#include <string>

#include "phrasebook/TRANSLATOR.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "vanilla/host/COMM_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
using platform::com::Variant;

frmCommPortSelect::frmCommPortSelect(forms::Module& module) : Form("frmCommPortSelect", module) {}

// touch() stands before the comma so that it runs before the pointer is read; the pointers in c_
// are null until createControls has set them.
forms::Label& frmCommPortSelect::lblCaption() { return touch(), *c_.lblCaption; }
forms::HostedControl& frmCommPortSelect::cboPort() { return touch(), *c_.cboPort; }
forms::CommandButton& frmCommPortSelect::cmdOK() { return touch(), *c_.cmdOK; }

void frmCommPortSelect::createControls() {
    setCaption("Select Comm Port");
    Move(forms::kOmitted, forms::kOmitted, 4185, 1560);
    c_.lblCaption = &add<forms::Label>("lblCaption");
    c_.lblCaption->setCaption("Select Comm Port for:");
    c_.lblCaption->Move(120, 120, 3855, 255);
    c_.cboPort = &add<forms::HostedControl>("cboPort", nullptr,
                                             [] { return TREVAST_MODULE::MakeFormControl("ObCombo.ObCombo"); });
    c_.cboPort->setTypeName("ObCombo");
    c_.cboPort->Move(120, 480, 2535, 315);
    // A drop-down list: only the listed ports can be chosen.
    if (c_.cboPort->object()) c_.cboPort->put("Style", Variant(std::int32_t{2}));
    c_.cmdOK = &add<forms::CommandButton>("cmdOK");
    c_.cmdOK->setCaption("OK");
    c_.cmdOK->Move(2880, 450, 1095, 375);
    c_.cmdOK->setDefault(true);
    c_.cmdOK->Click = [this] { cmdOK_Click(); };
}

void frmCommPortSelect::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
}

std::int16_t frmCommPortSelect::SelectCommPort(std::int16_t owner) {
    namespace cm = COMM_MODULE;
    forms::HostedControl& list = cboPort();
    list.call("Clear");
    // One entry a port and none left out, so an index tells the port: with COM1 first, index 4 is
    // COM5 and 8 is COM9. The trimming loop further down relies on this, and runs downwards
    // because a removal moves the later entries up by one.
    for (std::int16_t port = cm::FirstPort; port <= cm::LastPort; ++port) {
        const Variant number(port);
        std::string text;
        std::int32_t data = -1;
        if (cm::IsCommPortAvailable(port)) {
            text = STDFMT_MODULE::StdFmtMsg("COM^1", {number});
            data = port;
        } else if (const std::int32_t user = cm::CommPortInUseByOrbelGIS(port); user != 0) {
            text = STDFMT_MODULE::StdFmtMsg("COM^1 - Being used by ^2",
                                            {number, Variant::from_utf8(cm::PortOwnerToString(user))});
            data = 0;
        } else {
            text = STDFMT_MODULE::StdFmtMsg("COM^1 - Unavailable", {number});
        }
        list.call("AddItem", {Variant::from_utf8(text)});
        // NewIndex is the entry just added, so text and data stay on the same row.
        list.put("ItemData", Variant(data), {list.get("NewIndex")});
    }
    // Of the ports past COM4 only those that open or that the program has are offered.
    for (std::int32_t index = 8; index >= 4; --index)
        if (vb::CLng(list.get("ItemData", {Variant(index)})) == -1) list.call("RemoveItem", {Variant(index)});
    lblCaption().setCaption(
        STDFMT_MODULE::StdFmtMsg("Select Comm Port for ^1:", {Variant::from_utf8(cm::PortOwnerToString(owner))}));
    std::int32_t chosen = 0;
    if (vb::CLng(list.get("ListCount")) > 0) {
        TOPMOST_MODULE::ShowTopmostModal(*this);
        // Closed by its close box the form is gone, and with it the choice.
        if (loaded()) {
            const std::int32_t index = vb::CLng(list.get("ListIndex"));
            if (index >= 0) chosen = vb::CLng(list.get("ItemData", {Variant(index)}));
        }
    }
    // Comes after the choice is read, as the list goes with the form.
    Unload();
    // Only a port that opened can be the answer: an entry in use or unavailable is none.
    return chosen > 0 ? static_cast<std::int16_t>(chosen) : std::int16_t{0};
}

// Hides rather than unloads, which ends the modal wait with the list still there for
// SelectCommPort to read. With COM3 picked and free the data is 3, the form hides and 3 is
// answered; an entry with 0 or -1 leaves the form open.
void frmCommPortSelect::cmdOK_Click() {
    forms::HostedControl& list = cboPort();
    const std::int32_t index = vb::CLng(list.get("ListIndex"));
    if (index < 0) return;
    if (vb::CLng(list.get("ItemData", {Variant(index)})) > 0) Hide();
}
