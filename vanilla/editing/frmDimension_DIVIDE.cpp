// The divide card (equal units marked by points or division lines) and the parallel card
// (a feature parallel to the dimension at an offset).
#include "vanilla/editing/frmDimension.h"

void frmDimension::RefreshParallelCard() { setCardCaption("Dimension - Parallel"); }
void frmDimension::RefreshDivideCard() { setCardCaption("Dimension - Divide"); }
void frmDimension::ApplyParallel() {}
void frmDimension::ApplyDivide() {}
bool frmDimension::ValidateDivideInput() { return true; }
bool frmDimension::ValidateParallelInput() { return true; }
void frmDimension::FillDivideLineLayers() {}
