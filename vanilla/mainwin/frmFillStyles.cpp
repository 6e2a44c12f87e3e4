#include "vanilla/mainwin/frmFillStyles.h"

frmFillStyles::frmFillStyles(platform::forms::Module& module) : Form("frmFillStyles", module) {}

void frmFillStyles::createControls() { setCaption("Fill Styles"); }
