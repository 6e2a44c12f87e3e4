/*
 * Offers sixteen fixed colours and the common colour dialog, and writes the choice to the
 * BackColor of an object that another form named beforehand. That form must set ColourTarget
 * before the palette loads or is activated, when TakeTarget copies it and starts a watch on it.
 * Both click handlers ask LiveTarget for the object at the moment of use, then unload the palette.
 */
#include "vanilla/mainwin/frmColorPalette.h"

#include "phrasebook/TRANSLATOR.h"
#include "platform/com/variant.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
using platform::com::Variant;

namespace {

// All measures are twips. Columns and rows lie 480 apart, a box of 375 and a gap of 105; the
// buttons start 120 past the last box, at 3480 + 375 + 120 = 3975.
constexpr double kPaletteBoxSize = 375;
constexpr double kPaletteTopRow = 120, kPaletteBottomRow = 600;
constexpr double kPaletteColumns[] = {120, 600, 1080, 1560, 2040, 2520, 3000, 3480};
constexpr double kPaletteButtonLeft = 3975, kPaletteButtonWidth = 855;

}  // namespace

// The index names a colour, not a place: 0 to 11 fill the third to eighth columns in pairs, bright
// above dark, while 12 to 15 take the first two columns. Red is the low byte, so 0x0000FF is pure
// red.
const frmColorPalette::ColourBox frmColorPalette::kBoxes[kBoxCount] = {
    {0, kPaletteColumns[2], kPaletteTopRow, 0x0000FF},     {1, kPaletteColumns[2], kPaletteBottomRow, 0x000080},
    {2, kPaletteColumns[3], kPaletteTopRow, 0x00FFFF},     {3, kPaletteColumns[3], kPaletteBottomRow, 0x008080},
    {4, kPaletteColumns[4], kPaletteTopRow, 0x00FF00},     {5, kPaletteColumns[4], kPaletteBottomRow, 0x008000},
    {6, kPaletteColumns[5], kPaletteTopRow, 0xFFFF00},     {7, kPaletteColumns[5], kPaletteBottomRow, 0x808000},
    {8, kPaletteColumns[6], kPaletteTopRow, 0xFF0000},     {9, kPaletteColumns[6], kPaletteBottomRow, 0x800000},
    {10, kPaletteColumns[7], kPaletteTopRow, 0xFF00FF},    {11, kPaletteColumns[7], kPaletteBottomRow, 0x800080},
    {12, kPaletteColumns[0], kPaletteTopRow, 0xFFFFFF},    {13, kPaletteColumns[0], kPaletteBottomRow, 0xC0C0C0},
    {14, kPaletteColumns[1], kPaletteTopRow, 0x808080},    {15, kPaletteColumns[1], kPaletteBottomRow, 0x000000},
};

frmColorPalette::frmColorPalette(forms::Module& module) : Form("frmColorPalette", module) {}

// The pointers in c_ are null until createControls has run, so each accessor touches the form
// before it follows one.
forms::ControlArray<forms::Label>& frmColorPalette::lblColorBox() { return touch(), *c_.lblColorBox; }
forms::CommandButton& frmColorPalette::cmdCustom() { return touch(), *c_.cmdCustom; }
forms::CommandButton& frmColorPalette::cmdClose() { return touch(), *c_.cmdClose; }
forms::CommonDialog& frmColorPalette::comColor() { return touch(), *c_.comColor; }

void frmColorPalette::createControls() {
    setCaption("Colours");
    c_.lblColorBox = &addArray<forms::Label>("lblColorBox");
    for (const ColourBox& box : kBoxes) {
        // Element 0 comes with the array; only 1 to 15 have to be loaded.
        forms::Label& label = box.index == 0 ? (*c_.lblColorBox)(0) : c_.lblColorBox->Load(box.index);
        // Style 1 is opaque; a transparent label would not show its back colour.
        label.setBackStyle(1);
        label.setBackColor(box.colour);
        label.Move(box.left, box.top, kPaletteBoxSize, kPaletteBoxSize);
        // Loaded elements of a control array start hidden, so each is shown once it has its colour
        // and place.
        label.setVisible(true);
    }
    c_.lblColorBox->handle(&forms::Label::Click, [this](std::int16_t index) { lblColorBox_Click(index); });
    c_.cmdClose = &add<forms::CommandButton>("cmdClose");
    c_.cmdClose->setCaption("&Close");
    c_.cmdClose->Move(kPaletteButtonLeft, kPaletteTopRow, kPaletteButtonWidth, kPaletteBoxSize);
    // Makes the Esc key work as a click on Close.
    c_.cmdClose->setCancel(true);
    c_.cmdCustom = &add<forms::CommandButton>("cmdCustom");
    c_.cmdCustom->setCaption(" . . .");
    c_.cmdCustom->Move(kPaletteButtonLeft, kPaletteBottomRow, kPaletteButtonWidth, kPaletteBoxSize);
    c_.comColor = &add<forms::CommonDialog>("comColor");
    c_.cmdClose->Click = [this] { Unload(); };
    c_.cmdCustom->Click = [this] { cmdCustom_Click(); };
    // Outer size less scale size is the share of the frame. The client area thus becomes 3975 +
    // 855 + 120 = 4950 twips wide and, below, 600 + 375 + 120 = 1095 high.
    setWidth(Width() - ScaleWidth() + kPaletteButtonLeft + kPaletteButtonWidth + 120);
    setHeight(Height() - ScaleHeight() + kPaletteBottomRow + kPaletteBoxSize + 120);
}

void frmColorPalette::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    TakeTarget();
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
}

// An open palette can be turned to another control by setting ColourTarget and activating it
// again.
void frmColorPalette::Form_Activate() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    TakeTarget();
}

void frmColorPalette::TakeTarget() {
    Target = TREVAST_MODULE::ColourTarget;
    // The old watch goes first, since it would otherwise answer for the new target when that one
    // is null or no control.
    targetWatch_.reset();
    if (const auto* control = dynamic_cast<const forms::Control*>(Target)) targetWatch_.emplace(*control);
}

forms::Object* frmColorPalette::LiveTarget() const {
    // Only controls are watched. Any other target is returned as held, so it must outlive its use
    // here.
    if (targetWatch_ && !*targetWatch_) return nullptr;
    return Target;
}

void frmColorPalette::Form_Unload(std::int16_t&) { TOPMOST_MODULE::HideTopmost(*this); }

void frmColorPalette::lblColorBox_Click(std::int16_t index) {
    if (forms::Object* target = LiveTarget()) target->put("BackColor", Variant((*c_.lblColorBox)(index).BackColor()));
    Unload();
}

void frmColorPalette::cmdCustom_Click() {
    forms::CommonDialog& dialog = *c_.comColor;
    if (forms::Object* target = LiveTarget()) dialog.setColor(vb::CLng(target->get("BackColor")));
    dialog.setDialogTitle(STDFMT_MODULE::StdFmtMsg("Extended Colours"));
    // The first flag makes the dialog start from the colour set above; the second opens it with
    // its custom colours showing.
    dialog.setFlags(forms::CommonDialog::cdlCCRGBInit | forms::CommonDialog::cdlCCFullOpen);
    // A cancel gives the colour back as it was given.
    dialog.setAction(3);
    // The target is looked up afresh, as its form may have closed while the dialog was up; the
    // chosen colour then goes nowhere.
    if (forms::Object* target = LiveTarget()) target->put("BackColor", Variant(dialog.Color()));
    Unload();
}
