// The text editor's style controls: the alignment picker, the rotation dial and the height box.
#include "lib/units/UNITS.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "vanilla/editing/frmTextCreateEdit.h"
#include "vanilla/services/CONFIG_MODULE.h"

namespace forms = platform::forms;

void frmTextCreateEdit::InitStyleControls() {
    Angle = 0;
    AlignIndex = 1;
    c_.lblUnits->setCaption(platform::vb::CStr(CONFIG_MODULE::UnitsLibrary().GetDistanceUnitsTxtShort()));
}

void frmTextCreateEdit::SetAlignIndex(std::int16_t index) {
    AlignIndex = index;
    c_.picAlign->Refresh();
}

void frmTextCreateEdit::DrawDial() { c_.picRotate->Refresh(); }

void frmTextCreateEdit::RefreshStyleUnits() {
    c_.txtHeight->setText(CONFIG_MODULE::UnitsLibrary().FromMillimetersTxt(HeightMM));
    c_.lblUnits->setCaption(platform::vb::CStr(CONFIG_MODULE::UnitsLibrary().GetDistanceUnitsTxtShort()));
    DrawDial();
}
