#include "core/view/IMPORTDLG.h"
// (import dialog: to be built)
