#include <gtest/gtest.h>

#include "orbel/BASEKITS_AUTOLINK.h"

TEST(GetObjectInterface, NullObjectGivesNullAndFalse) {
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(GetObjectInterface(nullptr, IID_IUnknown, &out), S_FALSE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(GetObjectInterface(nullptr, IID_IUnknown, nullptr), S_FALSE);
}
