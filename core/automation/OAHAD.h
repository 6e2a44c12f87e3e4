// Helpers for the arrays and texts that automation clients hand the engine: the export that
// turns a client's array into a number a member can take, checking such an array handle
// before its elements are read, reaching an element, copying a text out.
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

extern "C" {
// A client declares it to take its array by reference and passes what it answers to the
// member that wants the array: the handle, unchanged, as a pointer-sized number.
ORBEL_API std::intptr_t hADToLong(std::intptr_t value);
}  // extern "C"

// Checks, in this order: a null handle -2; elements of another size than elementSize -4;
// a dimension the array does not have -2; either bound of that dimension outside 0..32767
// -2; fewer than minimum elements -3. Both bounds go out as -1 first and are written only
// when the array is usable (0).
ORBEL_API std::int32_t ValidateHAD(SAFEARRAY* array, std::int32_t dimension, std::int32_t minimum,
                                   std::size_t elementSize, std::int32_t* lower, std::int32_t* upper);
// The same for the first dimension, the one every caller reads.
ORBEL_API std::int32_t ValidateHAD(SAFEARRAY* array, std::size_t elementSize, std::int32_t minimum,
                                   std::int32_t* lower, std::int32_t* upper);

// The address of the element, or null when the handle or the index cannot be reached.
ORBEL_API void* HADElementPtr(SAFEARRAY* array, std::int32_t index);

// The UTF-8 form of the text into the buffer, zero-terminated; the empty text when the
// handle is null or the text does not fit in n - 1 bytes. Nothing is written when n is 0.
ORBEL_API void CopyBstrToBuffer(BSTR text, char* buffer, std::size_t n);
