#include <gtest/gtest.h>

#include "core/storage/BLKFILE.h"
