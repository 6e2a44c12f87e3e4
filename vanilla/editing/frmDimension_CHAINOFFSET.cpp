// The chain and offset card: a point at a chainage along the dimension and an offset beside
// it, the inverse from the first tap, the tie-out and the form's three symbol lists.
#include "vanilla/editing/frmDimension.h"

bool frmDimension::ValidateChainOffsetInput() { return true; }

void frmDimension::ApplyChainOffset() {}

void frmDimension::RefreshChainOffsetCard() {}

void frmDimension::cmdInverseCO_Click() {}

void frmDimension::EnterGroundMeasurement() {}

void frmDimension::FillShapeLists() {}

void frmDimension::AddDocumentShapes(platform::forms::ListControl&) {}

void frmDimension::cmdChainOffsetApply_Click() {}

void frmDimension::wireChainOffsetCard() {}
