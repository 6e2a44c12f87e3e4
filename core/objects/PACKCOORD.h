// The packed coordinate stream: the byte format in which compressed point lists keep their
// points and in which documents store geometries of two or more points.
//
// Layout (n, the point count, is kept by the owner, not in the stream):
//   0  int32 little-endian  y_offset: start of the Y value stream
//   4  int32 little-endian  z_offset: start of the Z value stream
//   8  X value stream, then Y at y_offset, then Z at z_offset to the end.
// A value stream is a sequence of runs, each with a 2-byte header (count; flags: bit 0
// absolute double follows, bit 1 absolute int32 follows, bits 2-3 run type, bits 4-7 item
// width), an optional absolute value and count payload items. Everything inside a value
// stream is big-endian. Values are counts of 10^p microns (p = 3: millimetres).
//
// Stored streams come from outside: every decoder here checks each offset, header, count
// and payload against the byte length it is given and answers false for a damaged stream
// instead of reading outside it. None of them reports; the owner decides how to complain.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "orbel/BASEKITS.h"
#include "orbel/DPOINT.h"

class clsPointList;

// Run types (bits 2-3 of the flag byte).
inline constexpr int PACKED_DELTA_RUN = 0;
inline constexpr int PACKED_ZRUN = 1;   // repeats the running value
inline constexpr int PACKED_UARUN = 2;  // unassigned values
inline constexpr int PACKED_BRUN = 3;   // raw doubles
inline constexpr std::uint8_t PACKED_ABS_DOUBLE = 0x01;
inline constexpr std::uint8_t PACKED_ABS_INT = 0x02;

// Size of the two offsets in front of the value streams.
inline constexpr std::size_t PACKED_HEADER_SIZE = 8;
// Values per encoder block, and the longest delta run a header carries.
inline constexpr std::int32_t PACKED_BLOCK_VALUES = 500;
inline constexpr std::int32_t PACKED_MAX_DELTA_RUN = 30;

// ---- Stream blocks ----
// A stream that a list owns is a block from AllocPackedStream, freed with FreePackedStream;
// null when the block cannot be had. Stored bytes from outside always travel with their
// byte size, which is checked before they are used.
ORBEL_API std::uint8_t* AllocPackedStream(std::size_t size);
ORBEL_API void FreePackedStream(std::uint8_t* stream);
// The size asked of AllocPackedStream, for blocks made here (encoder output, copies); 0 for
// null. The size sits in front of the block: never ask it of a block of unknown origin.
ORBEL_API std::size_t PackedStreamBlockSize(const std::uint8_t* stream);
// A new block holding a copy of size bytes (null when it cannot be had).
ORBEL_API std::uint8_t* CopyPackedStream(const std::uint8_t* data, std::size_t size);

// ---- Encoding ----
// The module's work table and staging buffer, made when the module loads and freed when it
// goes; encoding makes them again when they are not there. Encoding is not reentrant: one
// stream at a time on the engine thread.
ORBEL_API void InitCoordinateCodecBuffers();
ORBEL_API void FreeCoordinateCodecBuffers();

// Packs n points at precision index p (always 3 for point lists). Returns a new block
// (AllocPackedStream) owned by the caller, null when memory is short or n < 0.
ORBEL_API std::uint8_t* EncodeCoordinateStream(const clsDPoint* points, std::int32_t n,
                                     int precision = DEFAULT_PRECISION);
// The same for the points of a list, read in order through its iterator; a negative
// precision means the list's own.
ORBEL_API std::uint8_t* EncodeCoordinateStreamFromList(const clsPointList* list, int precision = DEFAULT_PRECISION);

// The class the encoder gives the difference between a quantised value and the one before
// it: PACKED_CLASS_UNASSIGNED for no value, 1-4 the bytes of the smallest big-endian item
// holding it, PACKED_CLASS_BIG outside the signed 32-bit range or not a number (such a
// value is stored as a raw double).
inline constexpr int PACKED_CLASS_UNASSIGNED = 0;
inline constexpr int PACKED_CLASS_BIG = 8;
ORBEL_API int ClassifyDelta(double delta);
// v as the stream keeps it: rounded half away from zero to a count of 10^p microns (as a
// double, so that values beyond any integer type keep their size); UNASSIGNED_DOUBLE stays
// as it is.
ORBEL_API double QuantiseOrdinate(double v, int precision);

// ---- Decoding (data, size: the whole byte string) ----
// True when the string holds three value streams of at least n values each, every header,
// absolute value and payload lying inside its stream's part of the string.
ORBEL_API bool CheckPackedStream(const std::uint8_t* data, std::size_t size, std::int32_t n);
// All n points into out (precision index p on each point).
ORBEL_API bool DecodeCoordinateStream(const std::uint8_t* data, std::size_t size, std::int32_t n, int precision,
                            clsDPoint* out);
// Only x and y of the n points, straight into x[0..n-1] and y[0..n-1] (microns at
// precision index p, UNASSIGNED_DOUBLE for unassigned); the Z stream is checked, not read.
ORBEL_API bool DecodeCoordinateXY(const std::uint8_t* data, std::size_t size, std::int32_t n, int precision,
                                  double* x, double* y);
// Point i alone, decoded from the last absolute anchor before it in each stream.
ORBEL_API bool DecodeCoordinatePoint(const std::uint8_t* data, std::size_t size, std::int32_t n, std::int32_t i,
                           int precision, clsDPoint* out);
// The bytes the encoded points take: z_offset plus the Z stream walked over n values.
ORBEL_API bool PackedStreamSize(const std::uint8_t* data, std::size_t size, std::int32_t n, std::size_t* used);
// Whether the Z stream holds anything but unassigned runs.
ORBEL_API bool StreamHas3D(const std::uint8_t* data, std::size_t size, std::int32_t n, bool* has3D);
// Index of the first point at or after start (POINT_INDEX_START or a negative start mean
// 0) whose quantised x and y (and z, when compareZ and the probe's z is assigned) equal
// the probe's; -1 when there is none. False for a damaged stream.
ORBEL_API bool FindPackedPoint(const std::uint8_t* data, std::size_t size, std::int32_t n, const clsDPoint& probe,
                     bool compareZ, std::int32_t start, std::int32_t* found);
// Number of points whose quantised x and y equal the probe's (one pass).
ORBEL_API bool CountPackedPoint(const std::uint8_t* data, std::size_t size, std::int32_t n, const clsDPoint& probe,
                      std::int32_t* count);

// The quantised values of one stream (0 X, 1 Y, 2 Z) as n doubles written byte-wise from
// q on (UNASSIGNED_DOUBLE for unassigned; q need not be aligned, nor hold doubles), with
// rawSeen set when any value came from an absolute double or a raw run.
ORBEL_API bool DecodeValueStream(const std::uint8_t* data, std::size_t size, std::int32_t n, int axis, void* q,
                       bool* rawSeen);

// ---- Reading one value stream piece by piece ----
// For callers that walk a stream in chunks alongside others (drawing decodes x and y a
// chunk at a time). Checks every header and payload against the end of its stream as the
// decoders above do; once it has answered false it stays unusable.
class ORBEL_API clsPackedValueReader {
public:
    // Stream axis (0 X, 1 Y, 2 Z) of the string; false when the offsets are damaged.
    bool Open(const std::uint8_t* data, std::size_t size, std::int32_t n, int axis);
    // The next m quantised values into q (UNASSIGNED_DOUBLE for unassigned); false when
    // the stream is damaged or ends first.
    bool Read(std::int32_t m, double* q);
    // The same, each assigned value times step (PrecisionStep[p] gives microns).
    bool ReadScaled(std::int32_t m, double step, double* out);
    // Whether a value read so far came from an absolute double or a raw run.
    bool RawSeen() const { return m_bRawSeen; }

private:
    // The decoders of PACKCOORD.cpp read through Pull with sinks of their own.
    friend struct PackedValueReaderAccess;
    // Hands the next k values to sink.Value(q) or sink.Null().
    template <class Sink>
    bool Pull(std::int64_t k, Sink& sink);
    template <int Width, class Sink>
    void Deltas(std::int32_t take, Sink& sink);
    bool NextHeader();

    const std::uint8_t* m_p = nullptr;
    const std::uint8_t* m_end = nullptr;
    // A double: raw values may lie beyond every integer type, and deltas added to them
    // stay exact.
    double m_dRunning = 0.0;
    std::int32_t m_nLeft = 0;  // values left in the current run
    int m_nType = 0;
    int m_nItemSize = 0;
    bool m_bAbsolutePending = false;  // the header's absolute value is the next value
    bool m_bRawSeen = false;
    bool m_bFailed = true;  // not open yet, or refused
};
