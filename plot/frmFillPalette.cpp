/*
 * Shows the fill styles as two rows of cells, marks the current one with a thick border and writes
 * the picked one back. Each cell's tag holds its fill value as text, which Form_Activate compares
 * with the current style and Apply turns back into a value. HitAt, Choose and Apply are the
 * overrides through which the base class works the palette. chosen_ is the index of the marked
 * cell, or -1.
 */
#include "plot/frmFillPalette.h"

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
// With a pitch of 480 this leaves gaps of 105 between cells. The fourth column ends at 120 + 1440
// + 375 = 1935, which is 120 short of the form's width.
constexpr double kFillCellSize = 375;
constexpr std::int32_t kWhite = 0xFFFFFF;
}  // namespace

frmFillPalette::frmFillPalette(forms::Module& module) : clsPaletteForm("frmFillPalette", module, -1) {}

void frmFillPalette::Register() {
    SHELL_MODULE::RegisterDesignerForm("frmFillPalette", [](forms::Module& module) {
        return std::make_unique<frmFillPalette>(module);
    });
}

forms::ControlArray<forms::Shape>& frmFillPalette::shpFill() { return touch(), *shpFill_; }

void frmFillPalette::createControls() {
    setCaption("Fill Style");
    Move(forms::kOmitted, forms::kOmitted, 2055, 1095);
    auto& frame = add<forms::Shape>("shpFrame");
    frame.Move(0, 0, 2055, 1095);
    shpFill_ = &addArray<forms::Shape>("shpFill");
    for (std::int16_t i = 0; i < kCells; ++i) {
        // Element 0 comes with the array; the others have to be loaded before use. Cell 5, for
        // example, lands in column 1 of row 1, at 600, 600.
        forms::Shape& cell = i == 0 ? (*shpFill_)(0) : shpFill_->Load(i);
        cell.Move(120 + 480 * (i % 4), 120 + 480 * (i / 4), kFillCellSize, kFillCellSize);
        cell.setBorderColor(0);
        cell.setBorderWidth(1);
        const std::int32_t fill = kFills[i];
        cell.setTag(std::to_string(fill));
        // None and solid have their own fill style numbers in the control, so their values are not
        // passed on as the hatches' are.
        if (fill == fsTransparent) {
            cell.setFillStyle(1);
        } else if (fill == fsSolid) {
            cell.setFillStyle(0);
            cell.setFillColor(kWhite);
        } else {
            // The control's hatch styles are the plot page's fill values.
            cell.setFillStyle(static_cast<std::int16_t>(fill));
            cell.setFillColor(0);
            cell.setBackStyle(1);
            cell.setBackColor(kWhite);
        }
        cell.setVisible(true);
    }
    // The empty cell's cross.
    auto& cross = addArray<forms::LineShape>("lnCross");
    // The two diagonals cover cell 0, which spans 120 to 495 both ways.
    cross.Load(1);
    for (std::int16_t i = 0; i < 2; ++i) {
        cross(i).setBorderColor(0);
        cross(i).setX1(120);
        cross(i).setX2(480);
        cross(i).setY1(i == 0 ? 120 : 480);
        cross(i).setY2(i == 0 ? 480 : 120);
        cross(i).setVisible(true);
    }
    chosen_ = -1;
    tracking_ = false;
}

// Edges and gaps belong to no cell: x = 495 is the right edge of cell 0 and gives -1, as does 550.
std::int16_t frmFillPalette::HitTest(double x, double y) {
    for (std::int16_t i = 0; i < kCells; ++i) {
        const forms::Shape& cell = shpFill()(i);
        if (cell.Left() < x && x < cell.Left() + cell.Width() && cell.Top() < y && y < cell.Top() + cell.Height())
            return i;
    }
    return -1;
}

// The old mark is removed before the new one is set, so choosing the marked cell again leaves it
// marked.
void frmFillPalette::Choose(std::int16_t cell) {
    if (chosen_ >= 0) (*shpFill_)(chosen_).setBorderWidth(1);
    chosen_ = cell;
    (*shpFill_)(cell).setBorderWidth(3);
}

void frmFillPalette::Form_Activate() {
    frmMainView* main = SHELL_MODULE::MainView();
    com::Ptr<IPlotTemplate> tpl = main ? main->Template() : com::Ptr<IPlotTemplate>();
    FillStyleConstants current = fsTransparent;
    bool known = false;
    if (SHELL_MODULE::SingleSelectedGraphic()) {
        known = SUCCEEDED(main->SharedGraphic->get_FillStyle(&current));
        main->SharedGraphic.reset();  // read once; no later opener finds it there
    } else if (tpl && SHELL_MODULE::SelectionCount() == 0) {
        known = SUCCEEDED(tpl->get_DefaultFillStyle(&current));
    }
    // With several graphics selected, no template to ask or a failed read, borders and chosen_
    // stay as they are.
    if (!known) return;
    for (std::int16_t i = 0; i < kCells; ++i)
        if (vb::Val((*shpFill_)(i).Tag()) == static_cast<double>(current)) {
            (*shpFill_)(i).setBorderWidth(3);
            chosen_ = i;
        }
}

// Needs chosen_ to be a cell index. The tag is read before Unload, and the template's default is
// written only when ForSelection returns false.
void frmFillPalette::Apply() {
    const auto value = static_cast<FillStyleConstants>(std::lround(vb::Val((*shpFill_)(chosen_).Tag())));
    frmMainView* main = SHELL_MODULE::MainView();
    com::Ptr<IPlotTemplate> tpl = main ? main->Template() : com::Ptr<IPlotTemplate>();
    if (!ForSelection(tpl.get(), [&](const com::Ptr<IPlotGraphic>& g) { g->put_FillStyle(value); }) && tpl)
        tpl->put_DefaultFillStyle(value);
    Unload();
}

}  // namespace plot
