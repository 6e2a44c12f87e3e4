#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/automation/OAHAD.h"

namespace {

SAFEARRAY* Records(std::size_t elementSize, std::int32_t lower, std::uint32_t count) {
    SAFEARRAY* array = nullptr;
    if (SafeArrayAllocDescriptor(1, &array) != S_OK) return nullptr;
    array->cbElements = static_cast<ULONG>(elementSize);
    array->rgsabound[0].lLbound = lower;
    array->rgsabound[0].cElements = count;
    if (count > 0) SafeArrayAllocData(array);
    return array;
}

struct Guard {
    SAFEARRAY* array;
    ~Guard() { SafeArrayDestroy(array); }
};

}  // namespace

TEST(ValidateHAD, CasesAndBounds) {
    Guard good{Records(24, 3, 5)}, high{Records(24, 32760, 10)}, negative{Records(24, -2, 5)}, empty{Records(24, 0, 0)};
    const struct {
        const char* what;
        SAFEARRAY* array;
        std::size_t size;
        std::int32_t minimum;
        std::int32_t result;
    } cases[] = {
        {"good", good.array, 24, 1, HAD_OK},
        {"exactly the minimum", good.array, 24, 5, HAD_OK},
        {"too few", good.array, 24, 6, HAD_TOO_FEW},
        {"wrong size", good.array, 28, 1, HAD_WRONG_SIZE},
        {"null", nullptr, 24, 1, HAD_BAD_HANDLE},
        {"upper bound past 32767", high.array, 24, 1, HAD_BAD_HANDLE},
        {"negative lower bound", negative.array, 24, 1, HAD_BAD_HANDLE},
        {"no data", empty.array, 24, 1, HAD_BAD_HANDLE},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidateHAD(c.array, c.size, c.minimum, nullptr, nullptr), c.result) << c.what;
    std::int32_t lower = 0, upper = 0;
    ASSERT_EQ(ValidateHAD(good.array, 24, 1, &lower, &upper), HAD_OK);
    EXPECT_EQ(lower, 3);
    EXPECT_EQ(upper, 7);
}

TEST(HADElementPtr, ReachesOnlyElementsInsideTheBounds) {
    Guard g{Records(8, 3, 2)};
    EXPECT_EQ(HADElementPtr(g.array, 3), g.array->pvData);
    EXPECT_EQ(HADElementPtr(g.array, 4), static_cast<char*>(g.array->pvData) + 8);
    EXPECT_EQ(HADElementPtr(g.array, 2), nullptr);
    EXPECT_EQ(HADElementPtr(g.array, 5), nullptr);
    EXPECT_EQ(HADElementPtr(nullptr, 0), nullptr);
}

TEST(CopyBstrToBuffer, FitsOrGivesTheEmptyText) {
    platform::com::BStr text = platform::com::BStr::from_utf8("Pin");
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    CopyBstrToBuffer(text.get(), buffer, 4);
    EXPECT_STREQ(buffer, "Pin");
    std::memset(buffer, 'x', sizeof buffer);
    CopyBstrToBuffer(text.get(), buffer, 3);
    EXPECT_STREQ(buffer, "") << "longer than n - 1";
    std::memset(buffer, 'x', sizeof buffer);
    CopyBstrToBuffer(nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
}
