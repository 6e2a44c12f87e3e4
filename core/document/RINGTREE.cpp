#include "core/document/RINGTREE.h"
