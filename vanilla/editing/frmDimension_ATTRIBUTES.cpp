// The attributes card (the dimension's length and bearing, and the effect of changing them)
// and the checks card (a ground measurement against the dimension, and the check shots).
#include "vanilla/editing/frmDimension.h"

void frmDimension::RefreshAttributeCard() { setCardCaption("Dimension - Attributes"); }
void frmDimension::RefreshChecksCard() { setCardCaption("Dimension - Checks"); }
void frmDimension::ApplyAttributes() {}
