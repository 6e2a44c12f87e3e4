#include "vanilla/attribforms/frmAttribView.h"

frmAttribView::frmAttribView(platform::forms::Module& module) : Form("frmAttribView", module) {}

void frmAttribView::createControls() { setCaption("Attributes"); }
