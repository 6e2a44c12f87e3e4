/*
 * Turns the mouse and key events of a palette into a pick. Press and tracked moves go through
 * Track to the derived palette's HitAt and Choose, and the release calls its Apply.
 */
#include "plot/PALETTEFORM.h"

namespace plot {

namespace com = platform::com;
using namespace pagecomposer;

void clsPaletteForm::Form_KeyDown(std::int16_t& keyCode, std::int16_t) {
    if (keyCode == 27) Unload();
}

void clsPaletteForm::Track(double x, double y) {
    // A point outside the cells gives -1 and leaves the earlier choice standing.
    const std::int16_t hit = HitAt(x, y);
    if (hit >= 0) Choose(hit);
}

void clsPaletteForm::Form_MouseDown(std::int16_t, std::int16_t, float x, float y) {
    Track(x, y);
    tracking_ = true;
}

void clsPaletteForm::Form_MouseMove(std::int16_t, std::int16_t, float x, float y) {
    if (tracking_) Track(x, y);
}

void clsPaletteForm::Form_MouseUp(std::int16_t, std::int16_t, float, float) {
    // Taken before tracking_ is cleared, so a release without a press applies nothing.
    const bool pick = tracking_ && chosen_ >= 0;
    tracking_ = false;
    if (pick) Apply();
}

bool clsPaletteForm::ForSelection(IPlotTemplate* tpl, const std::function<void(const com::Ptr<IPlotGraphic>&)>& each) {
    if (!tpl) return false;
    com::Ptr<IPlotGraphics> selection;
    tpl->get_Selection(selection.put());
    std::int32_t count = 0;
    if (!selection || FAILED(selection->get_Count(&count)) || count == 0) return false;
    selection->First();
    for (com::Ptr<IPlotGraphic> g; SUCCEEDED(selection->Next(g.put())) && g;) each(g);
    return true;
}

}  // namespace plot
