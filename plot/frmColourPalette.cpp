/*
 * Shows a grid of colour cells and applies the chosen one to whatever the main window's ColourMode
 * names. Form_Activate copies the mode and marks the cell of the current colour, HitTest turns a
 * point into a cell, Choose moves the mark, and Apply writes the colour and unloads the form. The
 * target is the dialog's ColourValue, the selected graphics or, with nothing selected, the
 * template's defaults. SharedGraphic on the main window is borrowed on the way and emptied after
 * use.
 */
#include "plot/frmColourPalette.h"

#include "platform/com/object.h"
#include "platform/forms/controls.h"
#include "platform/vb/interaction.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmMainView.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using namespace pagecomposer;

namespace {
// Cells lie 480 apart, which leaves gaps of 105. The last column ends at 120 + 2 * 480 + 375 =
// 1455 and the last row at 2895; a margin of 120 gives the form's 1575 by 3015.
constexpr double kColourCellSize = 375;
// Each cell's column, row and colour (00BBGGRR); cell 0 is the crossed no-colour cell.
constexpr struct {
    // The position in this table is the cell's index in shpFill, not its place on the grid: black
    // is cell 3 but sits in column 1 of row 0. With red in the low byte, 0x0000FF is red and
    // 0xFF0000 blue.
    int column, row;
    std::int32_t colour;
} kCellsAt[frmColourPalette::kCells] = {
    {0, 0, 0},        {0, 1, 0xC0C0C0}, {1, 1, 0x808080}, {1, 0, 0x000000}, {2, 0, 0xFFFFFF}, {2, 1, 0xFFFFFF},
    {0, 2, 0x0000FF}, {1, 2, 0x00FFFF}, {2, 2, 0x00FF00}, {0, 3, 0x000080}, {1, 3, 0x008080}, {2, 3, 0x008000},
    {0, 4, 0xFFFF00}, {1, 4, 0xFF0000}, {2, 4, 0xFF00FF}, {0, 5, 0x808000}, {1, 5, 0x800000}, {2, 5, 0x800080},
};

void BadMode() { vb::MsgBox("Bad colour property value", 0); }
}  // namespace

frmColourPalette::frmColourPalette(forms::Module& module) : clsPaletteForm("frmColourPalette", module, -1) {}

void frmColourPalette::Register() {
    SHELL_MODULE::RegisterDesignerForm("frmColourPalette", [](forms::Module& module) {
        return std::make_unique<frmColourPalette>(module);
    });
}

forms::ControlArray<forms::Shape>& frmColourPalette::shpFill() { return touch(), *shpFill_; }

void frmColourPalette::createControls() {
    setCaption("Colour");
    Move(forms::kOmitted, forms::kOmitted, 1575, 3015);
    auto& frame = add<forms::Shape>("shpFrame");
    frame.Move(0, 0, 1575, 3015);
    shpFill_ = &addArray<forms::Shape>("shpFill");
    for (std::int16_t i = 0; i < kCells; ++i) {
        // Element 0 exists as soon as the control array is added; the others have to be loaded
        // before they can be used.
        forms::Shape& cell = i == 0 ? (*shpFill_)(0) : shpFill_->Load(i);
        cell.Move(120 + 480 * kCellsAt[i].column, 120 + 480 * kCellsAt[i].row, kColourCellSize, kColourCellSize);
        cell.setBorderColor(0);
        cell.setBorderWidth(1);
        cell.setFillStyle(i == 0 ? 1 : 0);
        cell.setFillColor(kCellsAt[i].colour);
        cell.setVisible(true);
    }
    // The no-colour cell's cross.
    auto& cross = addArray<forms::LineShape>("lnCross");
    cross.Load(1);
    const double x0 = 120, y0 = 120, x1 = 480, y1 = 480;
    for (std::int16_t i = 0; i < 2; ++i) {
        cross(i).setBorderColor(0);
        cross(i).setX1(x0);
        cross(i).setX2(x1);
        cross(i).setY1(i == 0 ? y0 : y1);
        cross(i).setY2(i == 0 ? y1 : y0);
        cross(i).setVisible(true);
    }
    mode_ = 0;
    // -1 means that no cell is chosen, so Choose has no earlier border to thin.
    chosen_ = -1;
    tracking_ = false;
}

// Gives the cell strictly inside whose bounds the point lies, or -1 on an edge or in a gap. The
// point (610, 610) is in cell 2, which starts at (600, 600); x = 500 falls between two columns.
std::int16_t frmColourPalette::HitTest(double x, double y) {
    for (std::int16_t i = 0; i < kCells; ++i) {
        const forms::Shape& cell = shpFill()(i);
        if (cell.Left() < x && x < cell.Left() + cell.Width() && cell.Top() < y && y < cell.Top() + cell.Height())
            return i;
    }
    return -1;
}

void frmColourPalette::Choose(std::int16_t cell) {
    if (chosen_ >= 0) (*shpFill_)(chosen_).setBorderWidth(1);
    chosen_ = cell;
    (*shpFill_)(cell).setBorderWidth(3);
}

// Reads from the graphic when there is one, else from the template, so one of the two must be
// given. The cmDialog mode has no case here and must be handled by the caller; an unknown mode
// shows the message and gives 0.
std::int32_t frmColourPalette::ReadColour(IPlotGraphic* graphic, IPlotTemplate* tpl) {
    std::int32_t value = 0;
    switch (mode_) {
        case SHELL_MODULE::cmText: graphic ? graphic->get_TextColour(&value) : tpl->get_DefaultTextColour(&value); break;
        case SHELL_MODULE::cmLine: graphic ? graphic->get_LineColour(&value) : tpl->get_DefaultLineColour(&value); break;
        case SHELL_MODULE::cmShadow:
            graphic ? graphic->get_ShadowColour(&value) : tpl->get_DefaultShadowColour(&value);
            break;
        case SHELL_MODULE::cmBack: graphic ? graphic->get_BackColour(&value) : tpl->get_DefaultBackColour(&value); break;
        case SHELL_MODULE::cmFore: graphic ? graphic->get_ForeColour(&value) : tpl->get_DefaultForeColour(&value); break;
        default: BadMode(); return 0;
    }
    return value;
}

// Chooses between graphic and template as ReadColour does, and likewise leaves cmDialog to the
// caller. An unknown mode writes nothing.
void frmColourPalette::WriteColour(IPlotGraphic* graphic, IPlotTemplate* tpl, std::int32_t value) {
    switch (mode_) {
        case SHELL_MODULE::cmText: graphic ? graphic->put_TextColour(value) : tpl->put_DefaultTextColour(value); break;
        case SHELL_MODULE::cmLine: graphic ? graphic->put_LineColour(value) : tpl->put_DefaultLineColour(value); break;
        case SHELL_MODULE::cmShadow:
            graphic ? graphic->put_ShadowColour(value) : tpl->put_DefaultShadowColour(value);
            break;
        case SHELL_MODULE::cmBack: graphic ? graphic->put_BackColour(value) : tpl->put_DefaultBackColour(value); break;
        case SHELL_MODULE::cmFore: graphic ? graphic->put_ForeColour(value) : tpl->put_DefaultForeColour(value); break;
        default: BadMode(); break;
    }
}

void frmColourPalette::Form_Activate() {
    frmMainView* main = SHELL_MODULE::MainView();
    if (!main) return;
    mode_ = main->ColourMode;
    com::Ptr<IPlotTemplate> tpl = main->Template();
    std::int32_t current = 0;
    if (mode_ == SHELL_MODULE::cmDialog) {
        current = main->ColourValue;
    } else if (SHELL_MODULE::SingleSelectedGraphic()) {
        // SingleSelectedGraphic has just put the graphic into SharedGraphic, so the pointer is set
        // here.
        current = ReadColour(main->SharedGraphic.get(), nullptr);
        main->SharedGraphic.reset();  // read once; no later opener finds it there
    } else if (tpl && SHELL_MODULE::SelectionCount() == 0) {
        current = ReadColour(nullptr, tpl.get());
    } else {
        return;  // several selected: no current value
    }
    // Every cell of the value is marked (white is in two); the last one is chosen.
    const auto mark = [this](std::int16_t cell) {
        (*shpFill_)(cell).setBorderWidth(3);
        chosen_ = cell;
    };
    // The no-colour value is tested apart and the loop starts at 1, because cell 0 carries the
    // fill colour 0 and would otherwise be marked for black as well.
    if (current == kNoColour) mark(0);
    for (std::int16_t i = 1; i < kCells; ++i)
        if ((*shpFill_)(i).FillColor() == current) mark(i);
}

void frmColourPalette::Apply() {
    // Cell 0 stands for no colour although its fill colour is 0; without this case it would be
    // written as black.
    const std::int32_t value = chosen_ == 0 ? kNoColour : (*shpFill_)(chosen_).FillColor();
    frmMainView* main = SHELL_MODULE::MainView();
    if (main && mode_ == SHELL_MODULE::cmDialog) {
        // A dialog's colour is only left on the main window, where it can be read once the modal
        // palette has closed; no graphic or template is touched.
        main->ColourValue = value;
    } else if (main) {
        com::Ptr<IPlotTemplate> tpl = main->Template();
        // The result tells whether there was a selection. If so, the last graphic is still held in
        // SharedGraphic and is let go; if not, the colour becomes the template's default for this
        // mode.
        const bool selected = ForSelection(tpl.get(), [&](const com::Ptr<IPlotGraphic>& g) {
            main->SharedGraphic = g;
            WriteColour(main->SharedGraphic.get(), nullptr, value);
        });
        if (selected)
            main->SharedGraphic.reset();
        else if (tpl)
            WriteColour(nullptr, tpl.get(), value);
    }
    Unload();
}

}  // namespace plot
