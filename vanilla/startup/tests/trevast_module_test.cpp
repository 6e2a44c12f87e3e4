#include "vanilla/startup/TREVAST_MODULE.h"

#include <gtest/gtest.h>

namespace {

struct Ended {};

TEST(TrevastModule, EndProgramRunsTheHookInPlaceOfTheEnd) {
    int calls = 0;
    TREVAST_MODULE::SetEndProgramHook([&] {
        ++calls;
        throw Ended{};
    });
    EXPECT_THROW(TREVAST_MODULE::EndProgram(), Ended);
    EXPECT_EQ(calls, 1);
    TREVAST_MODULE::SetEndProgramHook(nullptr);
}

}  // namespace
