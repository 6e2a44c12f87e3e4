#include "core/objects/USEROBJ.h"

#include <gtest/gtest.h>
