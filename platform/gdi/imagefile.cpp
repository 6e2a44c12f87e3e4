#include "platform/gdi/imagefile.h"

#include "platform/gdi/imagefile_reader.h"
// (imagefile: to be built)
