// The main window's marquee modes, the copy of the view and the pan, magnifier and marquee
// drags on its map.

#include <cstdint>
#include <string>

#include "platform/forms/controls.h"
#include "vanilla/mainwin/frmTrevast.h"

namespace forms = platform::forms;

void frmTrevast::createDragControls() {
    tmrDrag_ = &add<forms::Timer>("tmrDrag");
    tmrDrag_->setInterval(kDragTickMs);
    tmrDrag_->setEnabled(false);
    tmrDrag_->Tick = [this] { tmrDrag_Timer(); };
}

forms::Timer& frmTrevast::tmrDrag() {
    touch();
    return *tmrDrag_;
}

void frmTrevast::tmrDrag_Timer() {}
void frmTrevast::SetMarqueeMode(const std::string&, bool) {}
void frmTrevast::BeginMarqueeDrag() {}
void frmTrevast::CopyViewToClipboard(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void frmTrevast::EnquireAtViewPoint(std::int32_t, std::int32_t, std::int16_t&) {}
void frmTrevast::BeginPanDrag() {}
void frmTrevast::PanDrag() {}
void frmTrevast::MagnifierDrag() {}
void frmTrevast::TrackMarqueeBox() {}
void frmTrevast::EndMarquee() {}
