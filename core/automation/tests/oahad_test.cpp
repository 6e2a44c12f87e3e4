#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/automation/OAHAD.h"
#include "platform/sys/library.h"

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

// What a script does with its array: it hands it to the engine's export, looked up by name,
// and passes the number it gets back to the member, which takes it as the handle again.
SAFEARRAY* HandedOver(SAFEARRAY* array) {
    static platform::sys::NativeLibrary engine(ORBEL_LIBRARY);
    using Export = std::intptr_t (*)(std::intptr_t);
    auto convert = engine.function<Export>("hADToLong");
    if (!convert) return nullptr;
    return reinterpret_cast<SAFEARRAY*>(convert(reinterpret_cast<std::intptr_t>(array)));
}

}  // namespace

TEST(HADToLong, IsExportedByNameAndGivesItsArgumentBack) {
    platform::sys::NativeLibrary engine(ORBEL_LIBRARY);
    ASSERT_TRUE(engine.isOpen()) << engine.error();
    using Export = std::intptr_t (*)(std::intptr_t);
    const auto convert = engine.function<Export>("hADToLong");
    ASSERT_NE(convert, nullptr) << engine.error();
    EXPECT_EQ(convert, &hADToLong);
    const std::intptr_t wide = static_cast<std::intptr_t>(0x7EDCBA9876543210LL & INTPTR_MAX);
    for (const std::intptr_t value : {std::intptr_t{7}, std::intptr_t{-1}, std::intptr_t{0}, wide})
        EXPECT_EQ(convert(value), value) << value;
}

// Client arrays handed over as a script hands them; the bounds read back as the checks let
// them out.
TEST(ValidateHAD, ChecksAClientArrayInOrder) {
    Guard pairs{Records(16, 0, 4)}, oneToThree{Records(8, 1, 3)}, past{Records(8, 32000, 8001)},
        pastWrongSize{Records(16, 32000, 8001)}, negative{Records(8, -2, 5)}, empty{Records(8, 0, 0)},
        emptyAtFive{Records(8, 5, 0)}, edge{Records(8, 32760, 8)};
    const struct {
        const char* what;
        SAFEARRAY* array;
        std::int32_t dimension, minimum;
        std::size_t size;
        std::int32_t result, lower, upper;
    } cases[] = {
        {"usable", pairs.array, 1, 1, 16, HAD_OK, 0, 3},
        {"exactly the minimum", oneToThree.array, 1, 3, 8, HAD_OK, 1, 3},
        {"16-byte records checked at 8", pairs.array, 1, 1, 8, HAD_WRONG_SIZE, -1, -1},
        {"the size is checked before the bounds", pastWrongSize.array, 1, 1, 8, HAD_WRONG_SIZE, -1, -1},
        {"1 to 3 with a minimum of 4", oneToThree.array, 1, 4, 8, HAD_TOO_FEW, -1, -1},
        {"upper bound 40000", past.array, 1, 1, 8, HAD_BAD_HANDLE, -1, -1},
        {"upper bound 32767", edge.array, 1, 1, 8, HAD_OK, 32760, 32767},
        {"negative lower bound", negative.array, 1, 1, 8, HAD_BAD_HANDLE, -1, -1},
        {"dimension 0", pairs.array, 0, 1, 16, HAD_BAD_HANDLE, -1, -1},
        {"dimension 2 of a vector", pairs.array, 2, 1, 16, HAD_BAD_HANDLE, -1, -1},
        {"negative dimension", pairs.array, -1, 1, 16, HAD_BAD_HANDLE, -1, -1},
        {"null handle", nullptr, 1, 0, 8, HAD_BAD_HANDLE, -1, -1},
        {"empty from 0: its upper bound is -1", empty.array, 1, 0, 8, HAD_BAD_HANDLE, -1, -1},
        {"empty from 5, nothing asked", emptyAtFive.array, 1, 0, 8, HAD_OK, 5, 4},
        {"empty from 5, one asked", emptyAtFive.array, 1, 1, 8, HAD_TOO_FEW, -1, -1},
    };
    for (const auto& c : cases) {
        SAFEARRAY* handle = c.array ? HandedOver(c.array) : nullptr;
        ASSERT_EQ(handle, c.array) << c.what;
        std::int32_t lower = 99, upper = 99;
        EXPECT_EQ(ValidateHAD(handle, c.dimension, c.minimum, c.size, &lower, &upper), c.result) << c.what;
        EXPECT_EQ(lower, c.lower) << c.what;
        EXPECT_EQ(upper, c.upper) << c.what;
        if (c.dimension == 1) {
            EXPECT_EQ(ValidateHAD(handle, c.size, c.minimum, nullptr, nullptr), c.result) << c.what << " (first dimension)";
        }
    }
}

TEST(HADElementPtr, ReachesOnlyElementsInsideTheBounds) {
    Guard g{Records(8, 3, 2)}, bare{nullptr};
    ASSERT_EQ(SafeArrayAllocDescriptor(1, &bare.array), S_OK);
    bare.array->cbElements = 8;
    bare.array->rgsabound[0].cElements = 2;  // elements claimed, no data behind them
    EXPECT_EQ(HADElementPtr(g.array, 3), g.array->pvData);
    EXPECT_EQ(HADElementPtr(g.array, 4), static_cast<char*>(g.array->pvData) + 8);
    EXPECT_EQ(HADElementPtr(g.array, 2), nullptr);
    EXPECT_EQ(HADElementPtr(g.array, 5), nullptr);
    EXPECT_EQ(HADElementPtr(nullptr, 0), nullptr);
    EXPECT_EQ(HADElementPtr(bare.array, 0), nullptr);
}

TEST(CopyBstrToBuffer, FitsOrGivesTheEmptyText) {
    const struct {
        const char* text;  // null: no text
        std::size_t size;
        const char* copied;
    } cases[] = {
        {"Pin", 4, "Pin"},
        {"Pins", 4, ""},       // longer than size - 1: nothing, never a cut text
        {"Pin", 3, ""},
        {"\xC3\xA9t\xC3\xA9", 5, ""},  // three characters, five bytes
        {"\xC3\xA9t\xC3\xA9", 6, "\xC3\xA9t\xC3\xA9"},
        {nullptr, 8, ""},
    };
    for (const auto& c : cases) {
        platform::com::BStr text;
        if (c.text) text = platform::com::BStr::from_utf8(c.text);
        char buffer[8];
        std::memset(buffer, 'x', sizeof buffer);
        CopyBstrToBuffer(c.text ? text.get() : nullptr, buffer, c.size);
        EXPECT_STREQ(buffer, c.copied) << (c.text ? c.text : "null") << " in " << c.size;
    }
}
