// Helpers for the arrays and texts that automation clients hand the engine: checking an
// array handle before its elements are read, reaching an element, copying a text out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "platform/com/bstr.h"
#include "platform/com/safearray.h"

inline constexpr std::int32_t HAD_OK = 0;
inline constexpr std::int32_t HAD_BAD_HANDLE = -2;
inline constexpr std::int32_t HAD_TOO_FEW = -3;
inline constexpr std::int32_t HAD_WRONG_SIZE = -4;

// 0 when the array is one-dimensional, of elements of that size, with bounds within
// 0..32767 and at least minimum elements; -2 for a bad handle or bounds, -3 for too few
// elements, -4 for the wrong element size. The bounds go out when given (also on -3, -4).
ORBEL_API std::int32_t ValidateHAD(SAFEARRAY* array, std::size_t elementSize, std::int32_t minimum,
                                   std::int32_t* lower, std::int32_t* upper);

// The address of the element, or null when the handle or the index cannot be reached.
ORBEL_API void* HADElementPtr(SAFEARRAY* array, std::int32_t index);

// The UTF-8 form of the text into the buffer, zero-terminated; the empty text when the
// handle is null or the text does not fit in n - 1 bytes. Nothing is written when n is 0.
ORBEL_API void CopyBstrToBuffer(BSTR text, char* buffer, std::size_t n);
