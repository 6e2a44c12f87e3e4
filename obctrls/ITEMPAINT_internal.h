// What the item painter's own files share: the byte classes of item texts and the number
// reading of its sub-formats.
#pragma once

#include <cstdint>

namespace itempaint {

// Values read from outside texts stop growing here, so figures and colours stay in range
// and no arithmetic on them overflows.
inline constexpr std::int64_t kNumberLimit = 1000000;

// The length of a well-formed multi-byte UTF-8 sequence at p (bounded by end), else 0.
int Utf8SequenceLength(const char* p, const char* end);

// A decimal number with an optional sign from its leading digits (0 when there are none),
// at most kNumberLimit in size; p ends after the digits. hadSign tells whether a sign came.
std::int32_t ReadLeadingNumber(const char*& p, const char* end, bool* hadSign);

}  // namespace itempaint
