/*
 * Vets a client's SAFEARRAY by its size and bounds, finds single elements and copies texts out;
 * the shorter ValidateHAD is the longer one asked about dimension 1, and no state is kept between
 * calls.
 */
#include "core/automation/OAHAD.h"

#include <string>

namespace {

constexpr std::int32_t HAD_MAX_INDEX = 32767;

bool InIndexRange(platform::com::LONG bound) { return bound >= 0 && bound <= HAD_MAX_INDEX; }

}  // namespace

std::intptr_t hADToLong(std::intptr_t value) { return value; }

std::int32_t ValidateHAD(SAFEARRAY* array, std::int32_t dimension, std::int32_t minimum, std::size_t elementSize,
                         std::int32_t* lower, std::int32_t* upper) {
    if (lower) *lower = -1;
    if (upper) *upper = -1;
    if (!array) return HAD_BAD_HANDLE;
    if (SafeArrayGetElemsize(array) != elementSize) return HAD_WRONG_SIZE;
    if (dimension < 0 || static_cast<UINT>(dimension) > SafeArrayGetDim(array)) return HAD_BAD_HANDLE;
    // Dimensions count from 1: asking for dimension 0 fails here.
    platform::com::LONG lo = 0, hi = 0;
    const auto d = static_cast<UINT>(dimension);
    if (SafeArrayGetLBound(array, d, &lo) != S_OK || SafeArrayGetUBound(array, d, &hi) != S_OK) return HAD_BAD_HANDLE;
    // An empty array with lower bound 0 has upper bound -1, so it ends here as HAD_BAD_HANDLE, not
    // as HAD_TOO_FEW.
    if (!InIndexRange(lo) || !InIndexRange(hi)) return HAD_BAD_HANDLE;
    // Both bounds are inclusive: 0 and 4 make 4 - 0 + 1 = 5 elements, enough for a minimum of 5
    // but not of 6.
    if (static_cast<std::int64_t>(hi) - lo + 1 < minimum) return HAD_TOO_FEW;
    if (lower) *lower = lo;
    if (upper) *upper = hi;
    return HAD_OK;
}

std::int32_t ValidateHAD(SAFEARRAY* array, std::size_t elementSize, std::int32_t minimum, std::int32_t* lower,
                         std::int32_t* upper) {
    return ValidateHAD(array, 1, minimum, elementSize, lower, upper);
}

void* HADElementPtr(SAFEARRAY* array, std::int32_t index) {
    // One index is passed below, so an array of more dimensions is refused first.
    if (!array || SafeArrayGetDim(array) != 1) return nullptr;
    platform::com::LONG at = index;
    void* element = nullptr;
    if (SafeArrayPtrOfIndex(array, &at, &element) != S_OK) return nullptr;
    return element;
}

void CopyBstrToBuffer(BSTR text, char* buffer, std::size_t n) {
    if (!buffer || n == 0) return;
    buffer[0] = '\0';
    if (!text) return;
    const std::string utf8 = platform::com::bstr_to_utf8(text);
    // A text is never cut: with n = 8, 7 bytes fit, while 8 bytes leave the empty text set above.
    if (utf8.size() > n - 1) return;
    utf8.copy(buffer, utf8.size());
    buffer[utf8.size()] = '\0';
}
