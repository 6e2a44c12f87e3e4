// The plus card (right-angled offsets chained from the dimension), the rectangle card (a
// rectangle on the dimension as base line) and the square card.
#include "vanilla/editing/frmDimension.h"

void frmDimension::RefreshSquareCard() { setCardCaption("Dimension - Square"); }
void frmDimension::RefreshPlusCard() { setCardCaption("Dimension - Plus"); }
void frmDimension::RefreshRectangleCard() { setCardCaption("Dimension - Rectangle"); }
void frmDimension::ApplySquare() {}
void frmDimension::ApplyPlus() {}
void frmDimension::ApplyRectangle() {}
bool frmDimension::ValidatePlusInput() { return true; }
bool frmDimension::ValidateRectangleInput() { return true; }
