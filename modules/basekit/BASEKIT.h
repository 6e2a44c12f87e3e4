// The basekit exports, under the names the application side's programs declare: one
// process-wide binary buffer for reading a file sequentially with little- and big-endian
// numbers, the orientation of a closed chain of points, byte swapping, rectangle records,
// dates from a text and a picture, a file's checksum, and the programmatic identifiers and
// user type names of registered classes. Texts are UTF-8 "ANSI" pointers; by-reference
// arguments are pointers. Nothing here shows a box; a null pointer is bad input, never a
// crash.
#pragma once

#include <cstdint>

#include "platform/com/safearray.h"
#include "platform/com/variant.h"
#include "platform/sys/library.h"

// The Windows rectangle record.
struct BASEKIT_RECT {
    std::int32_t left, top, right, bottom;
};

// ---- the binary buffer (one file at a time, for one thread) ----
// 1 when the file was opened and its first block read; 0 when one is open already or the
// file cannot be opened (a folder cannot).
PLATFORM_MODULE_ENTRY std::int32_t OpenBinaryBuffer(const char* fileName);
// 0 only when closing failed (which sets the error flag); 1 also when nothing was open.
PLATFORM_MODULE_ENTRY std::int32_t CloseBinaryBuffer();
// 1 once a read ran past the end of the file or closing failed, until the next open.
PLATFORM_MODULE_ENTRY std::int32_t BinaryBufferError();
// The file offset of the next byte the reads return.
PLATFORM_MODULE_ENTRY std::int32_t GetFilePos();
// The next bytes as a number; 0 and the error flag when fewer are left.
PLATFORM_MODULE_ENTRY std::int16_t GetI2LE();
PLATFORM_MODULE_ENTRY std::int16_t GetI2BE();
PLATFORM_MODULE_ENTRY std::int32_t GetI4LE();
PLATFORM_MODULE_ENTRY std::int32_t GetI4BE();
PLATFORM_MODULE_ENTRY double GetR8LE();
PLATFORM_MODULE_ENTRY double GetR8BE();

// ---- the rest keep no state ----
PLATFORM_MODULE_ENTRY std::int32_t FlipMe(std::int32_t value);
// Over an array of 24-byte records (x, y, z doubles), elements first to first + count - 1
// counted from the start of the data: 1 counter-clockwise or degenerate, 0 clockwise; -2 no
// array, -1 elements not of 24 bytes, -3 data that cannot be accessed (also a range that
// leaves the array).
PLATFORM_MODULE_ENTRY std::int16_t ClassifyChain(platform::com::SAFEARRAY** array, std::int32_t first,
                                                 std::int32_t count);
PLATFORM_MODULE_ENTRY std::int32_t GetRECT(const BASEKIT_RECT* rect, std::int32_t* left, std::int32_t* top,
                                           std::int32_t* right, std::int32_t* bottom);
PLATFORM_MODULE_ENTRY std::int32_t SetRECT(BASEKIT_RECT* rect, std::int32_t left, std::int32_t top,
                                           std::int32_t right, std::int32_t bottom);
// An automation date at midnight from an 8-character value and picture (yyyy, mm, dd in any
// case); 0 when either is not valid.
PLATFORM_MODULE_ENTRY double MkDate(const char* value, const char* picture);
// CRC-8 (polynomial 0x9B, initial 0) of the file's bytes; -1 when it cannot be opened.
PLATFORM_MODULE_ENTRY std::int32_t CalcXSum(const char* fileName);
// A string variant: "a,b," for the ProgIDs of the classes implementing the category.
PLATFORM_MODULE_ENTRY platform::com::VARIANT GetProgIDsImplementing(const char* categoryId);
// A string variant: the user type name (1 full, 2 short, 3 application) or "".
PLATFORM_MODULE_ENTRY platform::com::VARIANT GetProgIDUserType(const char* progId, std::int32_t form);
