#include "core/automation/OAHAD.h"

#include <string>

namespace {

constexpr std::int32_t HAD_MAX_INDEX = 32767;

}  // namespace

std::int32_t ValidateHAD(SAFEARRAY* array, std::size_t elementSize, std::int32_t minimum, std::int32_t* lower,
                         std::int32_t* upper) {
    if (!array || SafeArrayGetDim(array) != 1 || !array->pvData) return HAD_BAD_HANDLE;
    platform::com::LONG lo = 0, hi = 0;
    if (SafeArrayGetLBound(array, 1, &lo) != S_OK || SafeArrayGetUBound(array, 1, &hi) != S_OK) return HAD_BAD_HANDLE;
    // An empty array's upper bound lies one below its lower bound.
    if (lo < 0 || lo > HAD_MAX_INDEX || hi < lo - 1 || hi > HAD_MAX_INDEX) return HAD_BAD_HANDLE;
    if (lower) *lower = lo;
    if (upper) *upper = hi;
    if (static_cast<std::int64_t>(hi) - lo + 1 < minimum) return HAD_TOO_FEW;
    if (SafeArrayGetElemsize(array) != elementSize) return HAD_WRONG_SIZE;
    return HAD_OK;
}

void* HADElementPtr(SAFEARRAY* array, std::int32_t index) {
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
    if (utf8.size() > n - 1) return;
    utf8.copy(buffer, utf8.size());
    buffer[utf8.size()] = '\0';
}
