/*
 * Walks a list of one drawing area, one that does not draw and a null entry once per skip flag,
 * and compares what comes out with the areas expected.
 */
#include "core/storage/AREAITER.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/objects/AREA.h"

TEST(AreaIterator, SkipFlagsLeaveOutTheAreasNamed) {
    clsArea drawing("a", 2, false);
    clsArea plain("b", 3, false);
    plain.SetDrawsOutlineAndGrid(false);
    // The null entry appears in no expected list: the iterator has to pass over it.
    const std::vector<clsArea*> all{&drawing, nullptr, &plain};
    struct Case {
        std::int32_t flags;
        std::vector<clsArea*> expected;
    };
    const Case cases[] = {
        {0, {&drawing, &plain}},
        {AREA_SKIP_DRAWING, {&plain}},
        {AREA_SKIP_NOT_DRAWING, {&drawing}},
        {AREA_SKIP_WRITABLE, {}},  // both are writable
        {AREA_SKIP_READ_ONLY, {&drawing, &plain}},
    };
    for (const Case& c : cases) {
        clsAreaIterator it(all, c.flags);
        std::vector<clsArea*> got;
        clsArea* a = nullptr;
        while (it.Next(&a) == 0) got.push_back(a);
        EXPECT_EQ(got, c.expected) << c.flags;
        // The loop above has already met the end, so this asks once more after it.
        EXPECT_EQ(it.Next(&a), AREA_ITERATION_END);
        EXPECT_EQ(a, nullptr);
    }
}
