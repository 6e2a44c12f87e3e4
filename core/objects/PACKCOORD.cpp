#include "core/objects/PACKCOORD.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/objects/GENPLIST.h"
#include "platform/sys/bytes.h"

namespace {

// ---- Stream blocks: the byte size sits in front of the bytes ----

struct alignas(16) BlockPrefix {
    std::size_t size;
};

BlockPrefix* PrefixOf(const std::uint8_t* stream) {
    return reinterpret_cast<BlockPrefix*>(const_cast<std::uint8_t*>(stream)) - 1;
}


// A word between native and big-endian order (the same swap either way).
template <class Word>
Word BigEndian(Word v) {
    if constexpr (std::endian::native == std::endian::little) {
        if constexpr (sizeof v == 2) return __builtin_bswap16(v);
        else if constexpr (sizeof v == 4) return __builtin_bswap32(v);
        else return __builtin_bswap64(v);
    }
    return v;
}

// Unaligned big-endian loads and stores of whole words.
template <class Word>
Word LoadBE(const std::uint8_t* p) {
    Word v;
    std::memcpy(&v, p, sizeof v);
    return BigEndian(v);
}

template <class Word>
void StoreBE(std::uint8_t* p, Word v) {
    v = BigEndian(v);
    std::memcpy(p, &v, sizeof v);
}

// A big-endian two's-complement integer of Width bytes (1-4).
template <int Width>
std::int32_t ReadBE(const std::uint8_t* p) {
    if constexpr (Width == 1) {
        return static_cast<std::int8_t>(p[0]);
    } else if constexpr (Width == 2) {
        return static_cast<std::int16_t>(LoadBE<std::uint16_t>(p));
    } else if constexpr (Width == 3) {
        const std::uint32_t v = std::uint32_t(LoadBE<std::uint16_t>(p)) << 16 | std::uint32_t(p[2]) << 8;
        return static_cast<std::int32_t>(v) >> 8;
    } else {
        return static_cast<std::int32_t>(LoadBE<std::uint32_t>(p));
    }
}

double ReadBEDouble(const std::uint8_t* p) { return std::bit_cast<double>(LoadBE<std::uint64_t>(p)); }

// The low Width bytes of value, big-endian.
template <int Width>
std::uint8_t* WriteBE(std::uint8_t* w, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    if constexpr (Width == 1) {
        *w = static_cast<std::uint8_t>(v);
    } else if constexpr (Width == 2) {
        StoreBE(w, static_cast<std::uint16_t>(v));
    } else if constexpr (Width == 3) {
        StoreBE(w, static_cast<std::uint16_t>(v >> 8));
        w[2] = static_cast<std::uint8_t>(v);
    } else {
        StoreBE(w, v);
    }
    return w + Width;
}

std::uint8_t* WriteBEDouble(std::uint8_t* w, double value) {
    StoreBE(w, std::bit_cast<std::uint64_t>(value));
    return w + 8;
}

bool InInt32(double v) { return v >= -2147483648.0 && v <= 2147483647.0; }

bool ValidPrecision(int p) { return p >= 0 && p < PRECISION_COUNT; }

// ---- Layout ----

struct Layout {
    const std::uint8_t* base = nullptr;
    std::size_t size = 0;
    std::size_t yOffset = 0;
    std::size_t zOffset = 0;

    const std::uint8_t* Begin(int axis) const {
        return base + (axis == 0 ? PACKED_HEADER_SIZE : axis == 1 ? yOffset : zOffset);
    }
    const std::uint8_t* End(int axis) const { return base + (axis == 0 ? yOffset : axis == 1 ? zOffset : size); }
};

bool ReadLayout(const std::uint8_t* data, std::size_t size, std::int32_t n, Layout* layout) {
    if (data == nullptr || size < PACKED_HEADER_SIZE || n < 0) return false;
    const auto y = static_cast<std::int32_t>(platform::sys::getLE32(data));
    const auto z = static_cast<std::int32_t>(platform::sys::getLE32(data + 4));
    if (y < static_cast<std::int32_t>(PACKED_HEADER_SIZE) || z < y || static_cast<std::size_t>(z) > size)
        return false;
    layout->base = data;
    layout->size = size;
    layout->yOffset = static_cast<std::size_t>(y);
    layout->zOffset = static_cast<std::size_t>(z);
    return true;
}

// One run header, checked against the end of its stream.
struct RunHeader {
    std::int32_t count = 0;
    int type = 0;
    int itemSize = 0;       // bytes per payload item
    bool hasAbsolute = false;
    bool absoluteIsDouble = false;
    double absolute = 0.0;
    const std::uint8_t* payload = nullptr;
    const std::uint8_t* next = nullptr;  // the header after this run
};

bool ParseHeader(const std::uint8_t* p, const std::uint8_t* end, RunHeader* h) {
    if (end - p < 2) return false;
    h->count = p[0];
    const std::uint8_t flags = p[1];
    p += 2;
    h->type = (flags >> 2) & 3;
    const int width = flags >> 4;
    h->hasAbsolute = (flags & (PACKED_ABS_INT | PACKED_ABS_DOUBLE)) != 0;
    h->absoluteIsDouble = false;
    if (flags & PACKED_ABS_INT) {  // the integer wins when both bits are set
        if (end - p < 4) return false;
        h->absolute = ReadBE<4>(p);
        p += 4;
    } else if (flags & PACKED_ABS_DOUBLE) {
        if (end - p < 8) return false;
        h->absolute = ReadBEDouble(p);
        h->absoluteIsDouble = true;
        p += 8;
    }
    switch (h->type) {
    case PACKED_DELTA_RUN:
        if (h->count > 0 && (width < 1 || width > 4)) return false;
        h->itemSize = width;
        break;
    case PACKED_BRUN:
        if (h->count > 0 && width != 8) return false;
        h->itemSize = 8;
        break;
    default:  // ZRun, UARun: no payload
        if (width != 0) return false;
        h->itemSize = 0;
        break;
    }
    const std::size_t payload = static_cast<std::size_t>(h->count) * static_cast<std::size_t>(h->itemSize);
    if (static_cast<std::size_t>(end - p) < payload) return false;
    h->payload = p;
    h->next = p + payload;
    return true;
}

// ---- Sinks: where a reader hands its values ----

// Walks over the values; only the stream's soundness and end matter.
struct DiscardSink {
    static constexpr bool SKIPS = true;
    static constexpr bool BULK = false;
    void Value(double) {}
    void Null() {}
};

struct LastSink {
    static constexpr bool SKIPS = false;
    static constexpr bool BULK = false;
    double q = 0.0;
    bool assigned = false;
    void Value(double v) { q = v; assigned = true; }
    void Null() { assigned = false; }
};

// Each value scaled by the stream's quantum into an array of doubles (a quantum of one
// gives the stored integers themselves); delta runs of narrow items go in bulk (BulkDeltas).
struct ScaledSink {
    static constexpr bool SKIPS = false;
    static constexpr bool BULK = true;
    double* out;
    double step;
    void Value(double v) { *out++ = v * step; }
    void Null() { *out++ = UNASSIGNED_DOUBLE; }
    // Values already scaled, from BulkDeltas.
    void Put(double v) { *out++ = v; }
#if defined(__SSE2__)
    void Put4(__m128d lo, __m128d hi) {
        _mm_storeu_pd(out, lo);
        _mm_storeu_pd(out + 2, hi);
        out += 4;
    }
#endif
};

// Whole points, each written once into the caller's array as its y value arrives: x (and
// z, unless the chunk has no heights) come from arrays already decoded. Streamed stores go
// past the caches for outputs larger than they are; with SSE2 the padding after the
// precision index is written as zeros.
template <bool Streamed, bool FlatZ>
struct PointSink {
    static constexpr bool SKIPS = false;
    static constexpr bool BULK = true;
    clsDPoint* out;
    const double* x;
    const double* z;  // not read when FlatZ
    double step;
    std::int8_t precision;
    void Value(double v) { Put(v * step); }
    void Null() { Put(UNASSIGNED_DOUBLE); }
#if defined(__SSE2__)
    static void Store(clsDPoint* to, __m128d xy, __m128i zp) {
        static_assert(sizeof(clsDPoint) == 32 && offsetof(clsDPoint, z) == 16 && offsetof(clsDPoint, precision) == 24);
        auto* bytes = reinterpret_cast<unsigned char*>(to);
        if constexpr (Streamed) {
            _mm_stream_pd(reinterpret_cast<double*>(bytes), xy);
            _mm_stream_si128(reinterpret_cast<__m128i*>(bytes + 16), zp);
        } else {
            _mm_storeu_pd(reinterpret_cast<double*>(bytes), xy);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 16), zp);
        }
    }
    // z and the precision index of the next point.
    __m128i NextZ() {
        const double height = FlatZ ? UNASSIGNED_DOUBLE : *z++;
        return _mm_set_epi64x(precision, std::bit_cast<std::int64_t>(height));
    }
    void Put(double y) {
        const __m128i zp = NextZ();
        Store(out++, _mm_set_pd(y, *x++), zp);
    }
    void Put4(__m128d lo, __m128d hi) {
        const __m128d x01 = _mm_loadu_pd(x), x23 = _mm_loadu_pd(x + 2);
        __m128i zp[4];
        if constexpr (FlatZ) {
            zp[0] = zp[1] = zp[2] = zp[3] = _mm_set_epi64x(precision, std::bit_cast<std::int64_t>(UNASSIGNED_DOUBLE));
        } else {
            const __m128i p = _mm_set1_epi64x(precision);
            const __m128i z01 = _mm_castpd_si128(_mm_loadu_pd(z)), z23 = _mm_castpd_si128(_mm_loadu_pd(z + 2));
            zp[0] = _mm_unpacklo_epi64(z01, p);
            zp[1] = _mm_unpackhi_epi64(z01, p);
            zp[2] = _mm_unpacklo_epi64(z23, p);
            zp[3] = _mm_unpackhi_epi64(z23, p);
            z += 4;
        }
        Store(out, _mm_unpacklo_pd(x01, lo), zp[0]);
        Store(out + 1, _mm_unpackhi_pd(x01, lo), zp[1]);
        Store(out + 2, _mm_unpacklo_pd(x23, hi), zp[2]);
        Store(out + 3, _mm_unpackhi_pd(x23, hi), zp[3]);
        x += 4;
        out += 4;
    }
#else
    void Put(double y) {
        out->x = *x++;
        out->y = y;
        out->z = FlatZ ? UNASSIGNED_DOUBLE : *z++;
        out->precision = precision;
        ++out;
    }
#endif
};

// Doubles into storage that holds other objects.
struct ByteSink {
    static constexpr bool SKIPS = false;
    static constexpr bool BULK = false;
    unsigned char* out;
    void Value(double v) {
        std::memcpy(out, &v, 8);
        out += 8;
    }
    void Null() { Value(UNASSIGNED_DOUBLE); }
};

// Below 2^52 in size an integral running value plus up to 255 deltas of 32 bits stays an
// integer below 2^53, which a double holds exactly: 64-bit integer sums give the very
// doubles that adding in doubles would.
bool SumsExactlyAsInteger(double r) {
    return std::fabs(r) <= 4503599627370496.0 && static_cast<double>(static_cast<std::int64_t>(r)) == r;
}

#if defined(__SSE2__)
// Four items of Width bytes (1-3) as signed 32-bit lanes.
template <int Width>
__m128i LoadFourItems(const std::uint8_t* p) {
    if constexpr (Width == 1) {
        std::int32_t four;
        std::memcpy(&four, p, 4);
        const __m128i b = _mm_cvtsi32_si128(four);
        const __m128i doubled = _mm_unpacklo_epi8(b, b);
        return _mm_srai_epi32(_mm_unpacklo_epi16(doubled, doubled), 24);
    } else if constexpr (Width == 2) {
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        const __m128i swapped = _mm_or_si128(_mm_slli_epi16(b, 8), _mm_srli_epi16(b, 8));
        return _mm_srai_epi32(_mm_unpacklo_epi16(swapped, swapped), 16);
    } else {
        return _mm_setr_epi32(ReadBE<3>(p), ReadBE<3>(p + 3), ReadBE<3>(p + 6), ReadBE<3>(p + 9));
    }
}
#endif

// take (at most 255) items of Width bytes (1-3) added one by one to the integer running
// value w (|w| <= 2^52), each sum times the sink's step handed to it (Put4, four at a
// time, and Put); w becomes the last sum. The sums from w stay below 255 x 2^23 < 2^31 in
// size, so they are had four at a time in 32-bit lanes and added to w in doubles,
// exactly: the very values of adding them one by one.
template <int Width, class Sink>
void BulkDeltas(const std::uint8_t* p, std::int32_t take, std::int64_t* w, Sink& sink) {
    const double step = sink.step;
    std::int32_t sum = 0;
    std::int32_t j = 0;
#if defined(__SSE2__)
    const __m128d base = _mm_set1_pd(static_cast<double>(*w));
    const __m128d scale = _mm_set1_pd(step);
    __m128i carry = _mm_setzero_si128();
    for (; j + 4 <= take; j += 4) {
        __m128i v = LoadFourItems<Width>(p + static_cast<std::ptrdiff_t>(j) * Width);
        v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi32(v, _mm_slli_si128(v, 8));
        v = _mm_add_epi32(v, carry);
        carry = _mm_shuffle_epi32(v, 0xFF);
        const __m128d lo = _mm_add_pd(base, _mm_cvtepi32_pd(v));
        const __m128d hi = _mm_add_pd(base, _mm_cvtepi32_pd(_mm_shuffle_epi32(v, 0xEE)));
        sink.Put4(_mm_mul_pd(lo, scale), _mm_mul_pd(hi, scale));
    }
    sum = _mm_cvtsi128_si32(carry);
#endif
    for (; j < take; ++j) {
        sum += ReadBE<Width>(p + static_cast<std::ptrdiff_t>(j) * Width);
        sink.Put(static_cast<double>(*w + sum) * step);
    }
    *w += sum;
}

}  // namespace

// ---- The stream reader ----

struct PackedValueReaderAccess {
    static void Start(clsPackedValueReader& reader, const std::uint8_t* begin, const std::uint8_t* end) {
        reader = clsPackedValueReader();
        reader.m_p = begin;
        reader.m_end = end;
        reader.m_bFailed = false;
    }
    template <class Sink>
    static bool Pull(clsPackedValueReader& reader, std::int64_t k, Sink& sink) {
        return reader.Pull(k, sink);
    }
    static const std::uint8_t* Position(const clsPackedValueReader& reader) { return reader.m_p; }
    // Takes as many of the next m values as are unassigned, from unassigned runs without
    // an absolute value, and answers how many; the rest are left to Pull, which also
    // reports a header that does not parse.
    static std::int32_t TakeUnassigned(clsPackedValueReader& reader, std::int32_t m) {
        std::int32_t taken = 0;
        while (taken < m && !reader.m_bFailed && !reader.m_bAbsolutePending) {
            if (reader.m_nLeft == 0) {
                if (!reader.NextHeader()) reader.m_bFailed = true;
                continue;
            }
            if (reader.m_nType != PACKED_UARUN) break;
            const std::int32_t take = std::min(m - taken, reader.m_nLeft);
            reader.m_nLeft -= take;
            taken += take;
        }
        return taken;
    }
};

template <class Sink>
bool clsPackedValueReader::Pull(std::int64_t k, Sink& sink) {
    if (m_bFailed) return false;
    while (k > 0) {
        if (m_bAbsolutePending) {
            m_bAbsolutePending = false;
            sink.Value(m_dRunning);
            --k;
            continue;
        }
        if (m_nLeft == 0) {
            if (!NextHeader()) {
                m_bFailed = true;
                return false;
            }
            continue;
        }
        const std::int32_t take = static_cast<std::int32_t>(std::min<std::int64_t>(k, m_nLeft));
        switch (m_nType) {
        case PACKED_DELTA_RUN:
            switch (m_nItemSize) {
            case 1: Deltas<1>(take, sink); break;
            case 2: Deltas<2>(take, sink); break;
            case 3: Deltas<3>(take, sink); break;
            default: Deltas<4>(take, sink); break;
            }
            break;
        case PACKED_ZRUN:
            for (std::int32_t j = 0; j < take; ++j) sink.Value(m_dRunning);
            break;
        case PACKED_UARUN:
            for (std::int32_t j = 0; j < take; ++j) sink.Null();
            break;
        default:
            if constexpr (Sink::SKIPS) {
                m_p += static_cast<std::ptrdiff_t>(take) * 8;
            } else {
                for (std::int32_t j = 0; j < take; ++j, m_p += 8) {
                    m_dRunning = ReadBEDouble(m_p);
                    sink.Value(m_dRunning);
                }
            }
            break;
        }
        m_nLeft -= take;
        k -= take;
    }
    return true;
}

template <int Width, class Sink>
void clsPackedValueReader::Deltas(std::int32_t take, Sink& sink) {
    const std::uint8_t* p = m_p;
    m_p = p + static_cast<std::ptrdiff_t>(take) * Width;
    // A reader that only skips never hands out a value, so its running value is never read.
    if constexpr (Sink::SKIPS) return;
    const double r = m_dRunning;
    if (SumsExactlyAsInteger(r)) {
        auto w = static_cast<std::int64_t>(r);
        if constexpr (Sink::BULK && Width < 4) {
            BulkDeltas<Width>(p, take, &w, sink);
            m_dRunning = static_cast<double>(w);
            return;
        }
        for (std::int32_t j = 0; j < take; ++j) {
            w += ReadBE<Width>(p + static_cast<std::ptrdiff_t>(j) * Width);
            sink.Value(static_cast<double>(w));
        }
        m_dRunning = static_cast<double>(w);
        return;
    }
    double v = r;
    for (std::int32_t j = 0; j < take; ++j) {
        v += ReadBE<Width>(p + static_cast<std::ptrdiff_t>(j) * Width);
        sink.Value(v);
    }
    m_dRunning = v;
}

bool clsPackedValueReader::NextHeader() {
    RunHeader h;
    if (!ParseHeader(m_p, m_end, &h)) return false;
    if (h.hasAbsolute) {
        m_dRunning = h.absolute;
        m_bAbsolutePending = true;
        m_bRawSeen |= h.absoluteIsDouble;
    }
    if (h.type == PACKED_BRUN && h.count > 0) m_bRawSeen = true;
    m_nType = h.type;
    m_nItemSize = h.itemSize;
    m_nLeft = h.count;
    m_p = h.payload;
    return true;
}

bool clsPackedValueReader::Open(const std::uint8_t* data, std::size_t size, std::int32_t n, int axis) {
    *this = clsPackedValueReader();
    Layout layout;
    if (axis < 0 || axis > 2 || !ReadLayout(data, size, n, &layout)) return false;
    PackedValueReaderAccess::Start(*this, layout.Begin(axis), layout.End(axis));
    return true;
}

bool clsPackedValueReader::Read(std::int32_t m, double* q) {
    ScaledSink sink{q, 1.0};
    return Pull(m, sink);
}

bool clsPackedValueReader::ReadScaled(std::int32_t m, double step, double* out) {
    ScaledSink sink{out, step};
    return Pull(m, sink);
}

namespace {

using Access = PackedValueReaderAccess;

clsPackedValueReader ReaderOf(const Layout& layout, int axis) {
    clsPackedValueReader reader;
    Access::Start(reader, layout.Begin(axis), layout.End(axis));
    return reader;
}

// The run of one stream that holds value i, with the last header at or before it that
// sets the running value (its anchor): headers are walked, payloads skipped by count and
// width.
struct RunOfValue {
    RunHeader header;
    std::int64_t before = 0;  // values before the header
    const std::uint8_t* anchor = nullptr;
    std::int64_t anchorIndex = 0;  // values before the anchor
};

bool FindRunOf(const std::uint8_t* begin, const std::uint8_t* end, std::int32_t i, RunOfValue* run) {
    const std::uint8_t* p = begin;
    run->anchor = begin;
    run->anchorIndex = 0;
    for (std::int64_t k = 0;;) {
        RunHeader& h = run->header;
        if (!ParseHeader(p, end, &h)) return false;
        const int absolute = h.hasAbsolute ? 1 : 0;
        if (h.hasAbsolute || (h.type == PACKED_BRUN && h.count > 0)) {
            run->anchor = p;
            run->anchorIndex = k;
        }
        if (k + h.count + absolute > i) {
            run->before = k;
            return true;
        }
        k += h.count + absolute;
        p = h.next;
    }
}

// Value i of one stream: read in its run where it stands alone, else decoded forward from
// the anchor.
bool ValueAt(const std::uint8_t* begin, const std::uint8_t* end, std::int32_t i, double* q, bool* assigned) {
    RunOfValue run;
    if (!FindRunOf(begin, end, i, &run)) return false;
    const RunHeader& h = run.header;
    const std::int64_t within = i - run.before - (h.hasAbsolute ? 1 : 0);  // -1: the absolute value
    *assigned = true;
    if (within < 0) {
        *q = h.absolute;
        return true;
    }
    if (h.type == PACKED_UARUN) {
        *assigned = false;
        return true;
    }
    if (h.type == PACKED_BRUN) {
        *q = ReadBEDouble(h.payload + 8 * within);
        return true;
    }
    clsPackedValueReader reader;
    Access::Start(reader, run.anchor, end);
    LastSink last;
    if (!Access::Pull(reader, i - run.anchorIndex + 1, last)) return false;
    *q = last.q;
    *assigned = last.assigned;
    return true;
}

// ---- Encoding ----

// One value of a block as the encoder sees it.
struct WorkEntry {
    double scaled;       // the value in units of 10^p microns, before rounding to a whole
    std::int32_t delta;  // from the value before (from 0 for the first); width classes only
};

// The quantised value (the rounding is finished only where a value is written whole).
double QuantisedOf(const WorkEntry& e) { return std::trunc(e.scaled); }

// The delta of a width class is exact (a whole number of 32 bits), so it equals the
// quantised value exactly when the value before was 0 or there was none.
bool CountsFromZero(const WorkEntry& e) { return static_cast<double>(e.delta) == QuantisedOf(e); }

// A stretch of values of one class.
struct Run {
    std::int32_t cls;
    std::int32_t start;
    std::int32_t length;
};

bool IsWidthClass(std::int32_t c) { return c >= 1 && c <= 4; }

// The module's work area: one block's table, its runs, and the staging buffer.
WorkEntry* g_pWorkTable = nullptr;
Run* g_pRuns = nullptr;
std::uint8_t* g_pStaging = nullptr;
std::size_t g_nStagingSize = 0;

constexpr std::size_t INITIAL_STAGING_POINTS = 2000;
constexpr std::size_t STAGING_BYTES_PER_POINT = 32;
// Every value costs at most 10 bytes in its stream: 8 for a raw double or an absolute,
// 2 for the header it may need alone.
constexpr std::size_t WORST_BYTES_PER_VALUE = 10;
constexpr std::size_t WORST_BYTES_PER_POINT = 3 * WORST_BYTES_PER_VALUE;

bool EnsureStaging(std::size_t bytes) {
    if (g_pWorkTable == nullptr) InitCoordinateCodecBuffers();
    if (g_pWorkTable == nullptr || g_pRuns == nullptr) return false;
    if (bytes <= g_nStagingSize) return g_pStaging != nullptr;
    auto* grown = static_cast<std::uint8_t*>(std::malloc(bytes));
    if (grown == nullptr) return false;
    std::free(g_pStaging);
    g_pStaging = grown;
    g_nStagingSize = bytes;
    return true;
}

// The exported QuantiseOrdinate and ClassifyDelta, in a form the block loop can inline.
double Quantise(double v, int precision) {
    if (IsNullOrdinate(v)) return v;
    const double half = PrecisionStep[precision] / 2;
    return std::trunc((v > 0 ? v + half : v - half) * InversePrecisionStep[precision]);
}

// Bytes of the smallest big-endian two's-complement item holding d.
int WidthOf(std::int32_t d) {
    // The magnitude (of -d - 1 for a negative d) against the largest of each width;
    // comparisons rather than a bit scan, which is slow on some processors.
    const auto magnitude = static_cast<std::uint32_t>(d ^ (d >> 31));
    return 1 + (magnitude > 0x7F) + (magnitude > 0x7FFF) + (magnitude > 0x7FFFFF);
}

int DeltaClass(double delta) {
    if (IsNullOrdinate(delta)) return PACKED_CLASS_UNASSIGNED;
    if (!InInt32(delta)) return PACKED_CLASS_BIG;  // also not a number
    return WidthOf(static_cast<std::int32_t>(delta));
}

// Writes runs with the absolute value waiting for the next header.
class RunWriter {
public:
    explicit RunWriter(std::uint8_t* w) : m_w(w) {}

    std::uint8_t* Position() const { return m_w; }

    // Every header carries the waiting absolute value and clears it.
    void Header(std::int32_t count, int type, int width) {
        std::uint8_t flags = static_cast<std::uint8_t>(type << 2 | width << 4);
        if (m_bPending) flags |= m_bPendingDouble ? PACKED_ABS_DOUBLE : PACKED_ABS_INT;
        m_w[0] = static_cast<std::uint8_t>(count);
        m_w[1] = flags;
        m_w += 2;
        if (m_bPending) {
            m_w = m_bPendingDouble ? WriteBEDouble(m_w, m_dPending)
                                   : WriteBE<4>(m_w, static_cast<std::int32_t>(m_dPending));
            m_bPending = false;
        }
    }

    // A header holds one absolute value: one already waiting gets a header of its own
    // (count 0) before the next takes its place.
    void SetPending(double q, bool asDouble) {
        if (m_bPending) Header(0, PACKED_DELTA_RUN, 0);
        m_bPending = true;
        m_bPendingDouble = asDouble;
        m_dPending = q;
    }

    void Deltas(const WorkEntry* entries, std::int32_t count, int width) {
        switch (width) {
        case 1: Deltas<1>(entries, count); break;
        case 2: Deltas<2>(entries, count); break;
        case 3: Deltas<3>(entries, count); break;
        default: Deltas<4>(entries, count); break;
        }
    }

    void Doubles(const WorkEntry* entries, std::int32_t count) {
        for (std::int32_t j = 0; j < count; ++j) m_w = WriteBEDouble(m_w, QuantisedOf(entries[j]));
    }

private:
    template <int Width>
    void Deltas(const WorkEntry* entries, std::int32_t count) {
        std::uint8_t* w = m_w;
        for (std::int32_t j = 0; j < count; ++j) w = WriteBE<Width>(w, entries[j].delta);
        m_w = w;
    }

    std::uint8_t* m_w;
    bool m_bPending = false;
    bool m_bPendingDouble = false;
    double m_dPending = 0.0;
};

// The maximal stretches of one class in classes[0..m-1]; returns their number. Classes
// change too irregularly for branches to predict: the changes are marked a byte each,
// gathered eight at a time into bits, and visited bit by bit.
std::int32_t FindRuns(const std::uint8_t* classes, std::int32_t m, Run* runs) {
    std::uint8_t changes[PACKED_BLOCK_VALUES + 8];
    changes[0] = 1;
    for (std::int32_t j = 1; j < m; ++j) changes[j] = classes[j] != classes[j - 1];
    std::memset(changes + m, 0, 8);
    std::int32_t count = 0;
    for (std::int32_t base = 0; base < m; base += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, changes + base, 8);
        if (eight == 0) continue;
        if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
        // Byte i's low bit to bit 56 + i (the partial products never overlap).
        unsigned bits = static_cast<unsigned>((eight * 0x0102040810204080u) >> 56);
        while (bits != 0) {
            const std::int32_t j = base + std::countr_zero(bits);
            bits &= bits - 1;
            runs[count++] = Run{classes[j], j, 0};
        }
    }
    for (std::int32_t r = 0; r < count; ++r) runs[r].length = (r + 1 < count ? runs[r + 1].start : m) - runs[r].start;
    return count;
}

// Quantises a block into the work table with each value's delta and class, and finds the
// maximal stretches of one class; returns their number. The first assigned value of a
// block counts from 0 and takes 4 bytes, so that the block decodes on its own; a value
// whose delta leaves the 32-bit range (or is not a number) is kept whole.
//
// Values whose quantised value and the one before lie within 2^62 of 0 (all real
// coordinates) are worked in 64-bit integers, which give exactly the classes and deltas
// of the double arithmetic; unassigned values, the first assigned value and values
// beyond that range go the general way.
std::int32_t ClassifyBlock(const double* v, std::int32_t m, int p, WorkEntry* table, Run* runs) {
    constexpr double INTEGER_RANGE = 4611686018427387904.0;  // 2^62
    // Kept in registers: the stores below could otherwise alias the tables.
    const double half = PrecisionStep[p] / 2;
    const double inverse = InversePrecisionStep[p];
    bool first = true;
    bool prevIsInteger = true;  // the value before is prevInteger, else prevDouble
    std::int64_t prevInteger = 0;
    double prevDouble = 0.0;
    std::uint8_t classes[PACKED_BLOCK_VALUES];

    const auto put = [&](std::int32_t j, double scaled, std::int32_t delta, std::int32_t cls) {
        table[j] = WorkEntry{scaled, delta};
        classes[j] = static_cast<std::uint8_t>(cls);
    };
    // As QuantiseOrdinate up to the last rounding: half a step away from zero (towards
    // minus for 0 and not-a-number).
    const auto scale = [half, inverse](double x) { return (x > 0 ? x + half : x - half) * inverse; };
    const auto general = [&](std::int32_t j, double x, double scaled) {
        if (IsNullOrdinate(x)) {
            put(j, UNASSIGNED_DOUBLE, 0, PACKED_CLASS_UNASSIGNED);
            return;
        }
        const double q = std::trunc(scaled);
        const double delta = q - (prevIsInteger ? static_cast<double>(prevInteger) : prevDouble);
        std::int32_t d = 0, cls = PACKED_CLASS_BIG;
        if (InInt32(delta)) {
            d = static_cast<std::int32_t>(delta);
            cls = first ? 4 : WidthOf(d);
        }
        first = false;
        prevIsInteger = std::fabs(q) < INTEGER_RANGE;
        if (prevIsInteger) prevInteger = static_cast<std::int64_t>(q);
        else prevDouble = q;
        put(j, scaled, d, cls);
    };

    std::int32_t j = 0;
    for (; j < m && first; ++j) general(j, v[j], scale(v[j]));
    while (j < m) {
        for (; prevIsInteger && j < m; ++j) {
            const double scaled = scale(v[j]);
            if (!(std::fabs(scaled) < INTEGER_RANGE)) break;  // also unassigned
            const auto q = static_cast<std::int64_t>(scaled);
            const std::int64_t delta = q - prevInteger;
            prevInteger = q;
            const auto d = static_cast<std::int32_t>(delta);
            put(j, scaled, d, d == delta ? WidthOf(d) : PACKED_CLASS_BIG);
        }
        // The value that left the range, and those after it until the value before is an
        // integer again.
        while (j < m) {
            general(j, v[j], scale(v[j]));
            ++j;
            if (prevIsInteger) break;
        }
    }
    return FindRuns(classes, m, runs);
}

// Merges neighbouring delta runs where the wider items cost less than the header they
// save; returns the number of runs left.
std::int32_t MergeRuns(Run* runs, std::int32_t runCount) {
    if (runCount == 0) return 0;
    std::int32_t kept = 0;
    for (std::int32_t cur = 1; cur < runCount; ++cur) {
        Run& a = runs[kept];
        const Run b = runs[cur];
        if (IsWidthClass(a.cls) && IsWidthClass(b.cls)) {
            const std::int32_t cost = a.cls < b.cls ? (b.cls - a.cls) * a.length : (a.cls - b.cls) * b.length;
            const bool between = cur + 1 < runCount && a.cls > b.cls && runs[cur + 1].cls == a.cls;
            if (cost <= (between ? 4 : 2)) {
                a.cls = std::max(a.cls, b.cls);
                a.length += b.length;
                continue;
            }
        }
        runs[++kept] = b;
    }
    return kept + 1;
}

void WriteUnassignedRun(const Run& run, RunWriter& out) {
    for (std::int32_t left = run.length; left > 0;) {
        const std::int32_t c = std::min<std::int32_t>(255, left);
        out.Header(c, PACKED_UARUN, 0);
        left -= c;
    }
}

// A lone raw value followed by another run becomes that run's absolute double.
void WriteRawRun(const WorkEntry* table, const Run& run, bool followed, RunWriter& out) {
    if (run.length == 1 && followed) {
        out.SetPending(QuantisedOf(table[run.start]), true);
        return;
    }
    for (std::int32_t i = run.start, end = run.start + run.length; i < end;) {
        const std::int32_t c = std::min<std::int32_t>(255, end - i);
        out.Header(c, PACKED_BRUN, 8);
        out.Doubles(table + i, c);
        i += c;
    }
}

// Delta runs of at most PACKED_MAX_DELTA_RUN items; the value after each (unless it is
// the run's last) goes into the next header as an absolute, so that random access finds
// an anchor every few dozen values. nextClass: the class of the run after this one, or -1.
void WriteDeltaRun(const WorkEntry* table, const Run& run, std::int32_t nextClass, RunWriter& out) {
    const int width = run.cls;
    std::int32_t i = run.start;
    const std::int32_t end = run.start + run.length;
    // A class-4 run that starts from 0 (the block's first assigned value among them)
    // opens with its value as an absolute integer.
    if (width == 4 && CountsFromZero(table[i])) {
        const double q = QuantisedOf(table[i]);
        ++i;
        out.SetPending(q, false);
        if (!(i < end || (nextClass >= 0 && nextClass != PACKED_CLASS_BIG))) out.Header(0, PACKED_DELTA_RUN, 0);
    }
    while (i < end) {
        const std::int32_t c = std::min<std::int32_t>(PACKED_MAX_DELTA_RUN, end - i);
        out.Header(c, PACKED_DELTA_RUN, width);
        out.Deltas(table + i, c, width);
        i += c;
        if (end - i > 1) {
            const double q = QuantisedOf(table[i]);
            out.SetPending(q, !InInt32(q));
            ++i;
        }
    }
}

void WriteValueRuns(const WorkEntry* table, const Run* runs, std::int32_t runCount, RunWriter& out) {
    for (std::int32_t r = 0; r < runCount; ++r) {
        const Run& run = runs[r];
        const bool followed = r + 1 < runCount;
        if (run.cls == PACKED_CLASS_UNASSIGNED) WriteUnassignedRun(run, out);
        else if (run.cls == PACKED_CLASS_BIG) WriteRawRun(table, run, followed, out);
        else WriteDeltaRun(table, run, followed ? runs[r + 1].cls : -1, out);
    }
}

// Encodes values v[0] to v[m - 1] (m <= PACKED_BLOCK_VALUES) at precision p.
void EncodeValueBlock(const double* v, std::int32_t m, int p, RunWriter& out) {
    // The z values of flat data: no value anywhere, one stretch.
    std::int32_t j = 0;
    while (j < m && IsNullOrdinate(v[j])) ++j;
    if (j == m) {
        WriteUnassignedRun(Run{PACKED_CLASS_UNASSIGNED, 0, m}, out);
        return;
    }
    const std::int32_t runCount = MergeRuns(g_pRuns, ClassifyBlock(v, m, p, g_pWorkTable, g_pRuns));
    WriteValueRuns(g_pWorkTable, g_pRuns, runCount, out);
}

// Where the encoder takes its points from, a block at a time: Fetch(start, m) makes
// points start to start + m - 1 ready (false when they cannot be had), Axis(axis)[j]
// gives an ordinate of point start + j. The ordinates are gathered a block at a time, so
// that the points are read once, in order.

class PointArraySource {
public:
    explicit PointArraySource(const clsDPoint* points) : m_pPoints(points) {}
    bool Fetch(std::int32_t start, std::int32_t m) {
        const clsDPoint* from = m_pPoints + start;
        for (std::int32_t j = 0; j < m; ++j) {
            m_Values[0][j] = from[j].x;
            m_Values[1][j] = from[j].y;
            m_Values[2][j] = from[j].z;
        }
        return true;
    }
    const double* Axis(int axis) const { return m_Values[axis]; }

private:
    const clsDPoint* m_pPoints;
    double m_Values[3][PACKED_BLOCK_VALUES];
};

// Through the list's iterator.
class PointListSource {
public:
    explicit PointListSource(const clsPointList* list) : m_Iterator(list->GetIterator()) {}
    bool Fetch(std::int32_t, std::int32_t m) {
        clsDPoint point;
        for (std::int32_t j = 0; j < m; ++j) {
            if (m_Iterator.Next(&point) != PL_DONE) return false;
            m_Values[0][j] = point.x;
            m_Values[1][j] = point.y;
            m_Values[2][j] = point.z;
        }
        return true;
    }
    const double* Axis(int axis) const { return m_Values[axis]; }

private:
    clsPointIterator m_Iterator;
    double m_Values[3][PACKED_BLOCK_VALUES];
};

// The offsets and the three streams, written in staging, joined into a block of exactly
// their size.
std::uint8_t* JoinStreams(std::uint8_t* const parts[3], const RunWriter out[3]) {
    std::size_t length[3];
    for (int axis = 0; axis < 3; ++axis) length[axis] = static_cast<std::size_t>(out[axis].Position() - parts[axis]);
    const std::size_t yOffset = PACKED_HEADER_SIZE + length[0], zOffset = yOffset + length[1];
    const std::size_t size = zOffset + length[2];
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return nullptr;
    std::uint8_t* block = AllocPackedStream(size);
    if (block == nullptr) return nullptr;
    platform::sys::putLE32(block, static_cast<std::uint32_t>(yOffset));
    platform::sys::putLE32(block + 4, static_cast<std::uint32_t>(zOffset));
    const std::size_t at[3] = {PACKED_HEADER_SIZE, yOffset, zOffset};
    for (int axis = 0; axis < 3; ++axis) {
        if (length[axis] > 0) std::memcpy(block + at[axis], parts[axis], length[axis]);
    }
    return block;
}

// The three streams block by block in one pass over the points, each into its own part
// of the staging buffer (a stream takes at most 10 bytes a value).
template <class Source>
std::uint8_t* EncodeStreams(std::int32_t n, int p, Source& source) {
    if (n < 0 || !ValidPrecision(p)) return nullptr;
    const std::size_t perStream = WORST_BYTES_PER_VALUE * static_cast<std::size_t>(n);
    const std::size_t worst = PACKED_HEADER_SIZE + WORST_BYTES_PER_POINT * static_cast<std::size_t>(n);
    const std::size_t wanted =
        std::max(worst, STAGING_BYTES_PER_POINT * std::max<std::size_t>(INITIAL_STAGING_POINTS, n));
    if (!EnsureStaging(wanted)) return nullptr;
    std::uint8_t* const parts[3] = {g_pStaging + PACKED_HEADER_SIZE, g_pStaging + PACKED_HEADER_SIZE + perStream,
                                    g_pStaging + PACKED_HEADER_SIZE + 2 * perStream};
    RunWriter out[3] = {RunWriter(parts[0]), RunWriter(parts[1]), RunWriter(parts[2])};
    for (std::int32_t start = 0; start < n; start += PACKED_BLOCK_VALUES) {
        const std::int32_t m = std::min<std::int32_t>(PACKED_BLOCK_VALUES, n - start);
        if (!source.Fetch(start, m)) return nullptr;
        for (int axis = 0; axis < 3; ++axis) EncodeValueBlock(source.Axis(axis), m, p, out[axis]);
    }
    return JoinStreams(parts, out);
}

// ---- Decoding ----

// Decoders that walk several streams side by side take this many values of each at a time:
// fewer turns of the readers per value, while three chunks of doubles (12 KiB) stay in the
// first-level cache.
constexpr std::int32_t CHUNK = 512;

// Walks the points from 0 and calls visit(index) for each whose quantised x and y (and z
// when wanted) equal the probe's; visit returns false to stop.
template <class Visit>
bool ScanForPoint(const std::uint8_t* data, std::size_t size, std::int32_t n, const clsDPoint& probe,
                  bool compareZ, Visit visit) {
    Layout layout;
    if (!ReadLayout(data, size, n, &layout)) return false;
    const double px = Quantise(probe.x, DEFAULT_PRECISION);
    const double py = Quantise(probe.y, DEFAULT_PRECISION);
    const bool withZ = compareZ && !IsNullOrdinate(probe.z);
    const double pz = withZ ? Quantise(probe.z, DEFAULT_PRECISION) : 0.0;
    clsPackedValueReader rx = ReaderOf(layout, 0), ry = ReaderOf(layout, 1), rz = ReaderOf(layout, 2);
    double qx[CHUNK], qy[CHUNK], qz[CHUNK];
    for (std::int32_t base = 0; base < n; base += CHUNK) {
        const std::int32_t m = std::min(CHUNK, n - base);
        if (!rx.Read(m, qx) || !ry.Read(m, qy)) return false;
        if (withZ && !rz.Read(m, qz)) return false;
        for (std::int32_t j = 0; j < m; ++j) {
            if (qx[j] == px && qy[j] == py && (!withZ || qz[j] == pz)) {
                if (!visit(base + j)) return true;
            }
        }
    }
    return true;
}

// Beyond this many points the decoded points outgrow the caches: they are streamed to
// memory rather than read in line by line before each write.
constexpr std::int32_t STREAMED_POINTS = 1 << 18;

// Walks n values of one stream; sets *end to where they end.
bool SkipValues(const Layout& layout, int axis, std::int32_t n, const std::uint8_t** end) {
    clsPackedValueReader reader = ReaderOf(layout, axis);
    DiscardSink sink;
    if (!Access::Pull(reader, n, sink)) return false;
    if (end != nullptr) *end = Access::Position(reader);
    return true;
}

}  // namespace

// ---- Stream blocks ----

std::uint8_t* AllocPackedStream(std::size_t size) {
    if (size > std::numeric_limits<std::size_t>::max() - sizeof(BlockPrefix)) return nullptr;
    auto* prefix = static_cast<BlockPrefix*>(std::malloc(sizeof(BlockPrefix) + std::max<std::size_t>(size, 1)));
    if (prefix == nullptr) return nullptr;
    prefix->size = size;
    return reinterpret_cast<std::uint8_t*>(prefix + 1);
}

void FreePackedStream(std::uint8_t* stream) {
    if (stream != nullptr) std::free(PrefixOf(stream));
}

std::size_t PackedStreamBlockSize(const std::uint8_t* stream) {
    return stream != nullptr ? PrefixOf(stream)->size : 0;
}

std::uint8_t* CopyPackedStream(const std::uint8_t* data, std::size_t size) {
    std::uint8_t* block = AllocPackedStream(size);
    if (block != nullptr && size > 0) std::memcpy(block, data, size);
    return block;
}

// ---- Encoding ----

void InitCoordinateCodecBuffers() {
    if (g_pWorkTable == nullptr) g_pWorkTable = new (std::nothrow) WorkEntry[PACKED_BLOCK_VALUES];
    if (g_pRuns == nullptr) g_pRuns = new (std::nothrow) Run[PACKED_BLOCK_VALUES];
    if (g_pStaging == nullptr) {
        g_nStagingSize = INITIAL_STAGING_POINTS * STAGING_BYTES_PER_POINT;
        g_pStaging = static_cast<std::uint8_t*>(std::malloc(g_nStagingSize));
        if (g_pStaging == nullptr) g_nStagingSize = 0;
    }
}

void FreeCoordinateCodecBuffers() {
    delete[] g_pWorkTable;
    g_pWorkTable = nullptr;
    delete[] g_pRuns;
    g_pRuns = nullptr;
    std::free(g_pStaging);
    g_pStaging = nullptr;
    g_nStagingSize = 0;
}

namespace {
// The work area comes and goes with the module.
struct CodecBuffersForTheModule {
    CodecBuffersForTheModule() { InitCoordinateCodecBuffers(); }
    ~CodecBuffersForTheModule() { FreeCoordinateCodecBuffers(); }
} g_CodecBuffersForTheModule;
}  // namespace

double QuantiseOrdinate(double v, int precision) { return Quantise(v, precision); }

int ClassifyDelta(double delta) { return DeltaClass(delta); }

std::uint8_t* EncodeCoordinateStream(const clsDPoint* points, std::int32_t n, int precision) {
    if (n > 0 && points == nullptr) return nullptr;
    PointArraySource source(points);
    return EncodeStreams(n, precision, source);
}

std::uint8_t* EncodeCoordinateStreamFromList(const clsPointList* list, int precision) {
    if (list == nullptr) return nullptr;
    if (precision < 0) precision = list->GetPrecision();
    PointListSource source(list);
    return EncodeStreams(list->GetCount(), precision, source);
}

// ---- Decoding ----

bool CheckPackedStream(const std::uint8_t* data, std::size_t size, std::int32_t n) {
    Layout layout;
    if (!ReadLayout(data, size, n, &layout)) return false;
    for (int axis = 0; axis < 3; ++axis) {
        if (!SkipValues(layout, axis, n, nullptr)) return false;
    }
    return true;
}

bool DecodeCoordinateStream(const std::uint8_t* data, std::size_t size, std::int32_t n, int precision,
                            clsDPoint* out) {
    Layout layout;
    if (!ValidPrecision(precision) || !ReadLayout(data, size, n, &layout) || (n > 0 && out == nullptr))
        return false;
    // A chunk at a time: z (nothing to stage when the chunk has no heights, as flat data
    // has none) and x decoded first, then each point written whole as its y comes.
    const double step = PrecisionStep[precision];
    const auto p = static_cast<std::int8_t>(precision);
    clsPackedValueReader rx = ReaderOf(layout, 0), ry = ReaderOf(layout, 1), rz = ReaderOf(layout, 2);
#if defined(__SSE2__)
    const bool streamed = n >= STREAMED_POINTS && reinterpret_cast<std::uintptr_t>(out) % 16 == 0;
#else
    const bool streamed = false;
#endif
    double vx[CHUNK], vz[CHUNK];
    bool sound = true;
    for (std::int32_t base = 0; base < n && sound; base += CHUNK) {
        const std::int32_t m = std::min(CHUNK, n - base);
        const std::int32_t flat = Access::TakeUnassigned(rz, m);
        if (flat < m) {
            std::fill_n(vz, flat, UNASSIGNED_DOUBLE);
            sound = rz.ReadScaled(m - flat, step, vz + flat);
        }
        sound = sound && rx.ReadScaled(m, step, vx);
        if (!sound) break;
        auto pull = [&]<bool Streamed, bool FlatZ>() {
            PointSink<Streamed, FlatZ> sink{out + base, vx, vz, step, p};
            return Access::Pull(ry, m, sink);
        };
        if (streamed) sound = flat == m ? pull.operator()<true, true>() : pull.operator()<true, false>();
        else sound = flat == m ? pull.operator()<false, true>() : pull.operator()<false, false>();
    }
#if defined(__SSE2__)
    if (streamed) _mm_sfence();
#endif
    return sound;
}

bool DecodeCoordinateXY(const std::uint8_t* data, std::size_t size, std::int32_t n, int precision, double* x,
                        double* y) {
    Layout layout;
    if (!ValidPrecision(precision) || !ReadLayout(data, size, n, &layout) || (n > 0 && (x == nullptr || y == nullptr)))
        return false;
    // Each stream whole into its array: no staging and no pass after.
    const double step = PrecisionStep[precision];
    clsPackedValueReader rx = ReaderOf(layout, 0), ry = ReaderOf(layout, 1);
    return rx.ReadScaled(n, step, x) && ry.ReadScaled(n, step, y) && SkipValues(layout, 2, n, nullptr);
}

bool DecodeCoordinatePoint(const std::uint8_t* data, std::size_t size, std::int32_t n, std::int32_t i,
                           int precision, clsDPoint* out) {
    Layout layout;
    if (!ValidPrecision(precision) || !ReadLayout(data, size, n, &layout) || i < 0 || i >= n || out == nullptr)
        return false;
    double v[3];
    for (int axis = 0; axis < 3; ++axis) {
        double q = 0.0;
        bool assigned = false;
        if (!ValueAt(layout.Begin(axis), layout.End(axis), i, &q, &assigned)) return false;
        v[axis] = assigned ? q * PrecisionStep[precision] : UNASSIGNED_DOUBLE;
    }
    *out = clsDPoint(v[0], v[1], v[2], precision);
    return true;
}

bool DecodeValueStream(const std::uint8_t* data, std::size_t size, std::int32_t n, int axis, void* q,
                       bool* rawSeen) {
    Layout layout;
    if (axis < 0 || axis > 2 || !ReadLayout(data, size, n, &layout) || (n > 0 && q == nullptr)) return false;
    clsPackedValueReader reader = ReaderOf(layout, axis);
    ByteSink sink{static_cast<unsigned char*>(q)};
    if (!Access::Pull(reader, n, sink)) return false;
    if (rawSeen != nullptr) *rawSeen = reader.RawSeen();
    return true;
}

bool PackedStreamSize(const std::uint8_t* data, std::size_t size, std::int32_t n, std::size_t* used) {
    Layout layout;
    const std::uint8_t* end = nullptr;
    if (!ReadLayout(data, size, n, &layout) || !SkipValues(layout, 2, n, &end)) return false;
    *used = static_cast<std::size_t>(end - data);
    return true;
}

bool StreamHas3D(const std::uint8_t* data, std::size_t size, std::int32_t n, bool* has3D) {
    Layout layout;
    if (!ReadLayout(data, size, n, &layout)) return false;
    const std::uint8_t* p = layout.Begin(2);
    std::int64_t values = 0;
    while (values < n) {
        RunHeader h;
        if (!ParseHeader(p, layout.End(2), &h)) return false;
        if (h.hasAbsolute || h.type != PACKED_UARUN) {
            *has3D = true;
            return true;
        }
        values += h.count;
        p = h.next;
    }
    *has3D = false;
    return true;
}

bool FindPackedPoint(const std::uint8_t* data, std::size_t size, std::int32_t n, const clsDPoint& probe,
                     bool compareZ, std::int32_t start, std::int32_t* found) {
    if (start == POINT_INDEX_START || start < 0) start = 0;
    *found = -1;
    return ScanForPoint(data, size, n, probe, compareZ, [start, found](std::int32_t i) {
        if (i < start) return true;
        *found = i;
        return false;
    });
}

bool CountPackedPoint(const std::uint8_t* data, std::size_t size, std::int32_t n, const clsDPoint& probe,
                      std::int32_t* count) {
    std::int32_t hits = 0;
    const bool ok = ScanForPoint(data, size, n, probe, false, [&hits](std::int32_t) {
        ++hits;
        return true;
    });
    *count = hits;
    return ok;
}
