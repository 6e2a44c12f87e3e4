// The bilateration card: the shared point of two dimensions fixed from a length or a bearing
// of each, through the dimension's constrainer.
#include "vanilla/editing/frmDimension.h"

bool frmDimension::ValidateBilaterationInput() { return true; }

void frmDimension::ApplyBilateration() {}

void frmDimension::RefreshBilaterationCard() {}

void frmDimension::optTargetKnown_Click(std::int16_t) {}

void frmDimension::optOtherKnown_Click(std::int16_t) {}

void frmDimension::wireBilaterationCard() {}
