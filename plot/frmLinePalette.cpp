/*
 * Shows the line styles as drawn samples under one another, frames the current one and writes the
 * picked one back. kDrawn gives each entry's look and the tag its style value, both by the same
 * index. A focus rectangle moved by Choose marks the entry in chosen_, and Form_Activate and Apply
 * use the tags to get from entry to style and back.
 */
#include "plot/frmLinePalette.h"

#include <cmath>

#include "platform/com/object.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmMainView.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using namespace pagecomposer;

namespace {
// The focus frame is 15 wider than the 1320 of a line, so it stands out 7.5 at each end.
constexpr double kLineLeft = 120, kLineRight = 1440;
constexpr double kFocusWidth = 1335, kFocusHeight = 255;
// Each entry's border style and width: none, solid, dot, dash, dash-dot, dash-dot-dot, then
// solid lines of 2 to 12 pixels.
constexpr struct {
    std::int16_t style, width;
} kDrawn[frmLinePalette::kLines] = {{0, 1}, {1, 1}, {3, 1}, {2, 1}, {4, 1}, {5, 1},
                                    {1, 2}, {1, 4}, {1, 6}, {1, 8}, {1, 12}};

// Entries are 240 apart, from 240 for entry 0 to 2400 for entry 9. Entry 10, the widest line, sits
// at 2655 and not 2640, which gives it 15 more room above.
double LineY(int entry) { return entry == 10 ? 2655 : 240 + 240 * entry; }

double TwipsPerPixelY() {
    frmMainView* main = SHELL_MODULE::MainView();
    // 15 twips to the pixel is the value at 96 dots per inch, used while there is no main window.
    return main ? main->TwipsPerPixelY : 15;
}
}  // namespace

frmLinePalette::frmLinePalette(forms::Module& module) : clsPaletteForm("frmLinePalette", module, 0) {}

void frmLinePalette::Register() {
    SHELL_MODULE::RegisterDesignerForm("frmLinePalette", [](forms::Module& module) {
        return std::make_unique<frmLinePalette>(module);
    });
}

forms::ControlArray<forms::LineShape>& frmLinePalette::lnLine() { return touch(), *lnLine_; }
forms::Shape& frmLinePalette::shpFocus() { return touch(), *shpFocus_; }

void frmLinePalette::createControls() {
    setCaption("Line Style");
    Move(forms::kOmitted, forms::kOmitted, 1560, 2910);
    auto& frame = add<forms::Shape>("shpFrame");
    frame.Move(0, 0, 1560, 2910);
    lnLine_ = &addArray<forms::LineShape>("lnLine");
    for (std::int16_t i = 0; i < kLines; ++i) {
        forms::LineShape& line = i == 0 ? (*lnLine_)(0) : lnLine_->Load(i);
        line.setBorderColor(0);
        line.setBorderStyle(kDrawn[i].style);
        line.setBorderWidth(kDrawn[i].width);
        line.setX1(kLineLeft);
        line.setX2(kLineRight);
        line.setY1(LineY(i));
        line.setY2(LineY(i));
        // The style value travels as text in the tag; Form_Activate and Apply read it back with
        // Val.
        line.setTag(std::to_string(kStyles[i]));
        line.setVisible(true);
    }
    shpFocus_ = &add<forms::Shape>("shpFocus");
    shpFocus_->setBorderWidth(2);
    shpFocus_->Move(kLineLeft - (kFocusWidth - (kLineRight - kLineLeft)) / 2, 0, kFocusWidth, kFocusHeight);
    chosen_ = -1;
    tracking_ = false;
    // Puts the frame on entry 0, so chosen_ is a valid entry as soon as the controls exist. It has
    // to come last, because Choose reads both the lines and shpFocus_.
    Choose(0);
}

// Only the height counts. Calling shpFocus() first runs touch() before lnLine_ is used directly.
// Each band reaches 127.5 either way, so neighbours 240 apart overlap and the upper one wins: y =
// 365 gives entry 0, though entry 1 at 480 is nearer.
std::int16_t frmLinePalette::HitTest(double y) {
    const double half = shpFocus().Height() / 2;
    for (std::int16_t i = 0; i < kLines; ++i)
        if (std::abs(y - (*lnLine_)(i).Y1()) <= half) return i;
    return -1;
}

void frmLinePalette::Choose(std::int16_t entry) {
    chosen_ = entry;
    // Centred on the line: its top half the frame's height above it, one pixel lower.
    const double y = (*lnLine_)(entry).Y1();
    // For entry 0 at 15 twips to the pixel, the top becomes 240 - 127.5 + 15 = 127.5.
    shpFocus_->setTop(y - shpFocus_->Height() / 2 + TwipsPerPixelY());
}

void frmLinePalette::Form_Activate() {
    frmMainView* main = SHELL_MODULE::MainView();
    com::Ptr<IPlotTemplate> tpl = main ? main->Template() : com::Ptr<IPlotTemplate>();
    LineStyleConstants current = lsTransparent;
    bool known = false;
    if (SHELL_MODULE::SingleSelectedGraphic()) {
        known = SUCCEEDED(main->SharedGraphic->get_LineStyle(&current));
        main->SharedGraphic.reset();  // read once; no later opener finds it there
    } else if (tpl && SHELL_MODULE::SelectionCount() == 0) {
        known = SUCCEEDED(tpl->get_DefaultLineStyle(&current));
    }
    // With several graphics selected, or after a failed read, the frame stays where it is. A style
    // that matches no tag below has the same effect.
    if (!known) return;
    for (std::int16_t i = 0; i < kLines; ++i)
        if (vb::Val((*lnLine_)(i).Tag()) == static_cast<double>(current)) Choose(i);
}

// The tag is read into value before Unload. The template's default is written only when
// ForSelection returns false and there is a template.
void frmLinePalette::Apply() {
    const auto value = static_cast<LineStyleConstants>(std::lround(vb::Val((*lnLine_)(chosen_).Tag())));
    frmMainView* main = SHELL_MODULE::MainView();
    com::Ptr<IPlotTemplate> tpl = main ? main->Template() : com::Ptr<IPlotTemplate>();
    if (!ForSelection(tpl.get(), [&](const com::Ptr<IPlotGraphic>& g) { g->put_LineStyle(value); }) && tpl)
        tpl->put_DefaultLineStyle(value);
    Unload();
}

}  // namespace plot
