// The verify picker and the active dimension's marking.
#include <gtest/gtest.h>

#include "platform/vb/error.h"
#include "vanilla/editing/VERIFY_MODULE.h"

namespace {

namespace vb = platform::vb;
namespace v = VERIFY_MODULE;

// The range runs from the smaller bound to the larger whichever comes first; entries outside
// it fail as a subscript does, and a new range loses the old entries.
TEST(VerifySelection, RangeFromTheSmallerBoundAndSubscriptErrorOutsideIt) {
    v::ReDimVerifyID(3, 1);
    for (std::int16_t i = 1; i <= 3; ++i) {
        v::SetVerifyAreaID(i, 10 + i);
        v::SetVerifyID(i, 20 + i);
    }
    EXPECT_EQ(v::VerifyAreaID(1), 11);
    EXPECT_EQ(v::VerifyID(3), 23);
    for (const std::int16_t outside : {std::int16_t{0}, std::int16_t{4}}) {
        try {
            v::VerifyID(outside);
            ADD_FAILURE() << "index " << outside << " read";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), vb::err::Subscript);
        }
        EXPECT_THROW(v::SetVerifyAreaID(outside, 1), vb::VbError);
    }
    v::ReDimVerifyID(0, 0);
    EXPECT_EQ(v::VerifyAreaID(0), 0);
    EXPECT_THROW(v::VerifyID(1), vb::VbError);
    v::SetVerifyNum(1);
    EXPECT_EQ(v::VerifyNum(), 1);
}

}  // namespace
