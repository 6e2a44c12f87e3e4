/*
 * Checks GUID parsing, printing, hashing and comparison, and the sign rule that separates
 * successful HRESULTs from failures. Text is read in either letter case and printed in upper case,
 * so round trips are compared by value.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "platform/com/com.h"

TEST(Guid, TextRoundTripAndRefusals) {
    auto g = GUID::parse("{00000000-0000-0000-C000-000000000046}");
    ASSERT_TRUE(g);
    EXPECT_EQ(*g, IID_IUnknown);
    auto lower = GUID::parse("{4c7303bc-1a2b-3c4d-8e9f-a0b1c2d3e4f5}");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->to_string(), "{4C7303BC-1A2B-3C4D-8E9F-A0B1C2D3E4F5}");
    EXPECT_EQ(GUID::parse(lower->to_string()), lower);
    EXPECT_EQ(lower->Data1, 0x4C7303BCu);
    EXPECT_EQ(lower->Data2, 0x1A2B);
    // The fourth text group fills the first two bytes of Data4 in reading order, so 8E comes
    // first.
    EXPECT_EQ(lower->Data4[0], 0x8E);
    EXPECT_EQ(GUID_NULL.to_string(), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_TRUE(GUID_NULL.is_null());

    // In turn: empty, no braces, a digit short, a digit too many, a non-hex digit, a wrong
    // separator, wrong brackets.
    for (const char* bad : {"", "00000000-0000-0000-C000-000000000046", "{00000000-0000-0000-C000-00000000004}",
                            "{00000000-0000-0000-C000-0000000000046}", "{0000000G-0000-0000-C000-000000000046}",
                            "{00000000+0000-0000-C000-000000000046}", "(00000000-0000-0000-C000-000000000046)"})
        EXPECT_FALSE(GUID::parse(bad)) << bad;
}

TEST(Guid, HashAndCompare) {
    std::unordered_set<GUID> set{IID_IUnknown, GUID_NULL, *GUID::parse("{4C7303BC-0000-0000-0000-000000000001}")};
    EXPECT_EQ(set.size(), 3u);
    // The lower-case c still finds the entry, because hashing works on the parsed value.
    EXPECT_TRUE(set.count(*GUID::parse("{00000000-0000-0000-c000-000000000046}")));
    EXPECT_TRUE(IsEqualGUID(IID_IUnknown, IID_IUnknown));
    EXPECT_FALSE(IsEqualGUID(IID_IUnknown, GUID_NULL));
}

TEST(HResult, CodesAndTests) {
    EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_NOINTERFACE), 0x80004002u);
    EXPECT_EQ(static_cast<std::uint32_t>(platform::com::DISP_E_MEMBERNOTFOUND), 0x80020003u);
    EXPECT_TRUE(SUCCEEDED(S_OK));
    // S_FALSE is 1, and only negative codes are failures.
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_FALSE(FAILED(S_FALSE));
}
