/*
 * Draws a percentage as a red bar with the number centred over it. A put of Value limits the
 * number and refreshes a child picture, whose Paint handler does the drawing. The picture is
 * created on first need and is sized to fill the control.
 */
#include "panelkit/OBPROGRESSBAR.h"

#include <algorithm>

#include "panelkit/OBTOOLBAR_LAYOUT.h"
#include "platform/forms/form.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"

namespace panelkit {

namespace forms = platform::forms;
namespace gdi = platform::gdi;

ObProgressBar::ObProgressBar(forms::Form& form, std::string name, forms::Control* container)
    : UserControl(form, std::move(name), container), form_(form) {}

// pic_ is assigned before resize() runs, since resize() returns early while it is null.
forms::PictureBox& ObProgressBar::picProgress() {
    if (!pic_) {
        pic_ = &form_.add<forms::PictureBox>(Name() + "_picProgress", this);
        pic_->setScaleMode(forms::vbPixels);
        pic_->canvas().setBackColor(static_cast<std::int32_t>(gdi::GetSysColor(gdi::COLOR_WINDOW)));
        pic_->Paint = [this] { paint(); };
        resize();
    }
    return *pic_;
}

void ObProgressBar::resize() {
    if (!pic_) return;
    // The control's size in twips; the surface fills it.
    pic_->Move(0, 0, Width() * scale(), Height() * scale());
}

void ObProgressBar::Value(std::int16_t v) {
    // Limiting comes before the comparison, so a put of 150 on a bar already at 100 changes
    // nothing and causes no repaint.
    v = std::clamp<std::int16_t>(v, 0, 100);
    if (v == value_) return;
    value_ = v;
    ++repaints;
    picProgress().Refresh();
}

void ObProgressBar::paint() {
    auto& pic = picProgress();
    auto* dc = gdi::DeviceContext::fromHandle(pic.hDC());
    if (!dc) return;
    const int W = static_cast<int>(pic.ScaleWidth()), H = static_cast<int>(pic.ScaleHeight());
    // The boundary between the fills: 25 percent of 200 pixels is 50. Red covers 0 up to the split
    // and the window colour the rest, so at 0 or 100 one of them is empty.
    const int split = toInteger(value_ / 100.0 * W);
    const auto red = gdi::CreateSolidBrush(0x0000FF);
    dc->FillRect(gdi::RectL{0, 0, split, H}, red);
    gdi::DeleteObject(red);
    const auto window = gdi::CreateSolidBrush(gdi::GetSysColor(gdi::COLOR_WINDOW));
    dc->FillRect(gdi::RectL{split, 0, W, H}, window);
    gdi::DeleteObject(window);

    gdi::LogFont lf;
    lf.lfHeight = -12;  // Arial 9 points at 96 pixels an inch
    lf.lfFaceName = "Arial";
    const auto font = gdi::CreateFontIndirect(lf);
    const auto oldFont = dc->SelectObject(font);
    const std::string text = std::to_string(value_) + "%";
    const auto size = dc->GetTextExtentPoint(text);
    // Centres the measured text, then lifts it by 2 pixels. Text 30 by 14 in a 200 by 20 area
    // starts at 85, 1.
    const gdi::RectL box{(W - size.cx) / 2, (H - size.cy) / 2 - 2, (W - size.cx) / 2 + size.cx,
                         (H - size.cy) / 2 - 2 + size.cy};
    // Transparent mode lets the bar show behind the digits.
    const auto mode = dc->SetBkMode(gdi::TRANSPARENT);
    dc->DrawText(text, &box, gdi::DT_VCENTER | gdi::DT_CENTER);
    dc->SetBkMode(mode);
    // The old font goes back first, because a font still selected into a device context must not
    // be deleted.
    dc->SelectObject(oldFont);
    gdi::DeleteObject(font);
}

}  // namespace panelkit
