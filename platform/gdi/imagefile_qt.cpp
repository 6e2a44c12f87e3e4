#include "platform/gdi/imagefile_reader.h"
// (imagefile_qt: to be built)
