/*
 * Fills a modal list from the server's area text and writes the ticked identifiers back to one
 * view frame. Popup drives it: it reads both texts, builds Entries and the list rows in step, then
 * waits in Show until the form is closed. A row number doubles as an index into Entries, so the
 * two must grow and be cleared together. frame_ is borrowed and set only while Popup runs.
 */
#include "plot/frmAreaPicker.h"

#include <algorithm>

#include "platform/com/bstr.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmMainView.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;

namespace {
constexpr const char* kTicked = "[x] ";
constexpr const char* kUnticked = "[ ] ";
}  // namespace

frmAreaPicker::frmAreaPicker(forms::Module& module) : Form("frmAreaPicker", module) {}

forms::ListBox& frmAreaPicker::lstAreas() { return touch(), *lstAreas_; }
forms::CommandButton& frmAreaPicker::cmdOK() { return touch(), *cmdOK_; }
forms::CommandButton& frmAreaPicker::cmdCancel() { return touch(), *cmdCancel_; }

void frmAreaPicker::createControls() {
    setCaption("Areas");
    Move(forms::kOmitted, forms::kOmitted, 3600, 4200);
    lstAreas_ = &add<forms::ListBox>("lstAreas");
    lstAreas_->Move(120, 120, 3240, 3000);
    lstAreas_->DblClick = [this] { Toggle(lstAreas_->ListIndex()); };
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("OK");
    cmdOK_->setDefault(true);
    cmdOK_->Move(1080, 3240, 1080, 375);
    cmdOK_->Click = [this] { cmdOK_Click(); };
    cmdCancel_ = &add<forms::CommandButton>("cmdCancel");
    cmdCancel_->setCaption("Cancel");
    cmdCancel_->setCancel(true);
    cmdCancel_->Move(2280, 3240, 1080, 375);
    cmdCancel_->Click = [this] { Hide(); };
}

// Builds the row text afresh from Entries, where the tick is kept; the prefix in the list is never
// read back. The index must be valid in both.
void frmAreaPicker::ShowEntry(std::int16_t index) {
    const Entry& entry = Entries[static_cast<std::size_t>(index)];
    lstAreas_->setList(index, (entry.ticked ? kTicked : kUnticked) + entry.name);
}

void frmAreaPicker::Toggle(std::int16_t index) {
    touch();
    if (index < 0 || static_cast<std::size_t>(index) >= Entries.size()) return;
    Entries[static_cast<std::size_t>(index)].ticked = !Entries[static_cast<std::size_t>(index)].ticked;
    ShowEntry(index);
}

bool frmAreaPicker::Popup(IPlotServer* server, IPlotGraphic* frame, double x, double y) {
    touch();
    frame_ = frame;
    Entries.clear();
    lstAreas_->Clear();
    std::string selected;
    if (frame) {
        com::BStr areas;
        if (SUCCEEDED(frame->get_SelectedAreas(areas.receive()))) selected = areas.utf8();
    }
    std::vector<std::int32_t> chosen;
    // NextToken shortens rest on each pass, which ends the loop: "3;7" gives 3, then 7, then an
    // empty rest. Unreadable parts are dropped.
    for (std::string rest = selected; !rest.empty();) {
        std::int32_t id = 0;
        if (SHELL_MODULE::ReadAreaId(SHELL_MODULE::NextToken(rest, ";"), id)) chosen.push_back(id);
    }
    std::string available;
    if (server) {
        com::BStr areas;
        if (SUCCEEDED(server->GetAvailableAreas(areas.receive()))) available = areas.utf8();
    }
    for (std::string rest = available; !rest.empty();) {
        std::string entry = SHELL_MODULE::NextToken(rest, "|");
        Entry area;
        area.name = SHELL_MODULE::NextToken(entry, ";");
        // From "Roads;7;1" the name and 7 are taken and the type is left unread. A skipped entry
        // gets neither an element nor a row, which keeps the indexes equal.
        if (area.name.empty() || !SHELL_MODULE::ReadAreaId(SHELL_MODULE::NextToken(entry, ";"), area.id)) continue;
        area.ticked = std::find(chosen.begin(), chosen.end(), area.id) != chosen.end();
        Entries.push_back(area);
        lstAreas_->AddItem("");
        ShowEntry(lstAreas_->NewIndex());
    }
    // Kept on the screen: moved left or up as far as it would stick out.
    const double right = forms::Screen().Width(), bottom = forms::Screen().Height();
    // On a screen 15360 wide, a form 3600 wide asked for at 14000 lands at 11760. The outer max
    // wins if the form is larger than the screen.
    Move(std::max(0.0, std::min(x, right - Width())), std::max(0.0, std::min(y, bottom - Height())));
    Show(forms::ShowMode::Modal, SHELL_MODULE::MainView());
    frame_ = nullptr;
    // The buttons only hide the form, so it is unloaded here if it is still loaded.
    if (loaded()) Unload();
    return true;
}

void frmAreaPicker::cmdOK_Click() {
    if (frame_) {
        std::string ids;
        // Ticked entries 3 and 9 give "3;9"; no tick gives an empty text, which is still written.
        // Only listed areas can appear in it.
        for (const Entry& entry : Entries)
            if (entry.ticked) ids += (ids.empty() ? "" : ";") + std::to_string(entry.id);
        const com::BStr text = com::BStr::from_utf8(ids);
        frame_->put_SelectedAreas(text.get());
    }
    Hide();
}

}  // namespace plot
