#include "platform/gdi/imagefile_reader.h"
// (imagefile_tiff: to be built)
