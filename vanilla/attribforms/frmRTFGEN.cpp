/*
 * Copies the requested id and name at load, so later requests leave them alone.
 */
#include "vanilla/attribforms/frmRTFGEN.h"

#include "vanilla/attribforms/FORMMGR_MODULE.h"

frmRTFGEN::frmRTFGEN(platform::forms::Module& module) : Form("frmRTFGEN", module) {}

void frmRTFGEN::Form_Load() {
    formID_ = FORMMGR_MODULE::RTFormID;
    tableName_ = FORMMGR_MODULE::RTFormName;
}
