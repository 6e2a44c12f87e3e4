#include "modules/imagelib/IMAGELIB.h"
// (IMAGELIB: to be built)
