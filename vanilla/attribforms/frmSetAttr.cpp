/*
 * Sets only the window's caption and creates no controls.
 */
#include "vanilla/attribforms/frmSetAttr.h"

frmSetAttr::frmSetAttr(platform::forms::Module& module) : Form("frmSetAttr", module) {}

void frmSetAttr::createControls() { setCaption("Set Attributes"); }
