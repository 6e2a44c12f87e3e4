#include "core/objects/PACKCOORD.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "core/objects/GENPLIST.h"

namespace {

// ---- Stream blocks: the byte size sits in front of the bytes ----

struct alignas(16) BlockPrefix {
    std::size_t size;
};

BlockPrefix* PrefixOf(const std::uint8_t* stream) {
    return reinterpret_cast<BlockPrefix*>(const_cast<std::uint8_t*>(stream)) - 1;
}

// ---- Byte order ----

std::int32_t ReadLE32(const std::uint8_t* p) {
    const std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                            std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(v);
}

void WriteLE32(std::uint8_t* p, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

// A big-endian two's-complement integer of `width` bytes (1-4).
template <int Width>
std::int32_t ReadBE(const std::uint8_t* p) {
    std::uint32_t v = p[0];
    for (int k = 1; k < Width; ++k) v = v << 8 | p[k];
    constexpr int shift = 32 - 8 * Width;
    return static_cast<std::int32_t>(v << shift) >> shift;
}

double ReadBEDouble(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v = v << 8 | p[k];
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

std::uint8_t* WriteBE(std::uint8_t* w, std::int32_t value, int width) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int k = width - 1; k >= 0; --k) *w++ = std::uint8_t(v >> (8 * k));
    return w;
}

std::uint8_t* WriteBEDouble(std::uint8_t* w, double value) {
    std::uint64_t v;
    std::memcpy(&v, &value, 8);
    for (int k = 7; k >= 0; --k) *w++ = std::uint8_t(v >> (8 * k));
    return w;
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
    const std::int32_t y = ReadLE32(data), z = ReadLE32(data + 4);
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

// Sequential reader of one value stream. The running value is a double: raw values may
// lie beyond every integer type, and deltas added to them stay exact.
class ValueReader {
public:
    ValueReader(const std::uint8_t* begin, const std::uint8_t* end) : m_p(begin), m_end(end) {}

    // Hands the next k values to sink.Value(q) or sink.Null(); false when the stream is
    // damaged or ends first.
    template <class Sink>
    bool Read(std::int64_t k, Sink& sink) {
        while (k > 0) {
            if (m_bAbsolutePending) {
                m_bAbsolutePending = false;
                sink.Value(m_dRunning);
                --k;
                continue;
            }
            if (m_nLeft == 0) {
                if (!NextHeader()) return false;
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
                for (std::int32_t j = 0; j < take; ++j, m_p += 8) {
                    m_dRunning = ReadBEDouble(m_p);
                    sink.Value(m_dRunning);
                }
                break;
            }
            m_nLeft -= take;
            k -= take;
        }
        return true;
    }

    const std::uint8_t* Position() const { return m_p; }
    bool RawSeen() const { return m_bRawSeen; }

private:
    template <int Width, class Sink>
    void Deltas(std::int32_t take, Sink& sink) {
        const std::uint8_t* p = m_p;
        double r = m_dRunning;
        for (std::int32_t j = 0; j < take; ++j, p += Width) {
            r += ReadBE<Width>(p);
            sink.Value(r);
        }
        m_dRunning = r;
        m_p = p;
    }

    bool NextHeader() {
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

    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
    double m_dRunning = 0.0;
    std::int32_t m_nLeft = 0;
    int m_nType = 0;
    int m_nItemSize = 0;
    bool m_bAbsolutePending = false;
    bool m_bRawSeen = false;
};

struct DiscardSink {
    void Value(double) {}
    void Null() {}
};

struct LastSink {
    double q = 0.0;
    bool assigned = false;
    void Value(double v) { q = v; assigned = true; }
    void Null() { assigned = false; }
};

struct ArraySink {
    double* out;
    void Value(double v) { *out++ = v; }
    void Null() { *out++ = UNASSIGNED_DOUBLE; }
};

// Doubles into storage that holds other objects.
struct ByteSink {
    unsigned char* out;
    void Value(double v) {
        std::memcpy(out, &v, 8);
        out += 8;
    }
    void Null() { Value(UNASSIGNED_DOUBLE); }
};

// Writes one ordinate of consecutive points.
struct PointSink {
    clsDPoint* out;
    double clsDPoint::*field;
    double step;
    void Value(double v) { (out++)->*field = v * step; }
    void Null() { (out++)->*field = UNASSIGNED_DOUBLE; }
};

// Value i of one stream: walks the headers (payloads skipped by count and width) to the
// run holding it, then decodes forward from the last header at or before it that resets
// the running value.
bool ValueAt(const std::uint8_t* begin, const std::uint8_t* end, std::int32_t i, double* q, bool* assigned) {
    const std::uint8_t* p = begin;
    const std::uint8_t* anchor = begin;
    std::int64_t k = 0, anchorIndex = 0;  // values before the header at p / at anchor
    for (;;) {
        RunHeader h;
        if (!ParseHeader(p, end, &h)) return false;
        const int absolute = h.hasAbsolute ? 1 : 0;
        if (h.hasAbsolute || (h.type == PACKED_BRUN && h.count > 0)) {
            anchor = p;
            anchorIndex = k;
        }
        if (k + h.count + absolute > i) {
            const std::int64_t within = i - k - absolute;  // -1: the absolute value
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
            ValueReader reader(anchor, end);
            LastSink last;
            if (!reader.Read(i - anchorIndex + 1, last)) return false;
            *q = last.q;
            *assigned = last.assigned;
            return true;
        }
        k += h.count + absolute;
        p = h.next;
    }
}

// ---- Encoding ----

struct WorkEntry {
    double q;
    double delta;
    std::int32_t cls;
};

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
constexpr std::size_t WORST_BYTES_PER_POINT = 30;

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

// Writes runs with the absolute value waiting for the next header.
class RunWriter {
public:
    explicit RunWriter(std::uint8_t* w) : m_w(w) {}

    std::uint8_t* Position() const { return m_w; }

    // Every header carries the waiting absolute value and clears it.
    void Header(std::int32_t count, int type, int width) {
        std::uint8_t flags = static_cast<std::uint8_t>(type << 2 | width << 4);
        if (m_bPending) flags |= m_bPendingDouble ? PACKED_ABS_DOUBLE : PACKED_ABS_INT;
        *m_w++ = static_cast<std::uint8_t>(count);
        *m_w++ = flags;
        if (m_bPending) {
            m_w = m_bPendingDouble ? WriteBEDouble(m_w, m_dPending)
                                   : WriteBE(m_w, static_cast<std::int32_t>(m_dPending), 4);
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
        for (std::int32_t j = 0; j < count; ++j)
            m_w = WriteBE(m_w, static_cast<std::int32_t>(entries[j].delta), width);
    }

    void Doubles(const WorkEntry* entries, std::int32_t count) {
        for (std::int32_t j = 0; j < count; ++j) m_w = WriteBEDouble(m_w, entries[j].q);
    }

private:
    std::uint8_t* m_w;
    bool m_bPending = false;
    bool m_bPendingDouble = false;
    double m_dPending = 0.0;
};

void WriteValueRuns(const WorkEntry* table, const Run* runs, std::int32_t runCount, RunWriter& out) {
    for (std::int32_t r = 0; r < runCount; ++r) {
        const Run& run = runs[r];
        const bool followed = r + 1 < runCount;
        std::int32_t i = run.start;
        const std::int32_t end = run.start + run.length;
        if (run.cls == PACKED_CLASS_UNASSIGNED) {
            while (i < end) {
                const std::int32_t c = std::min<std::int32_t>(255, end - i);
                out.Header(c, PACKED_UARUN, 0);
                i += c;
            }
            continue;
        }
        if (run.cls == PACKED_CLASS_BIG) {
            if (run.length == 1 && followed) {
                out.SetPending(table[i].q, true);
                continue;
            }
            while (i < end) {
                const std::int32_t c = std::min<std::int32_t>(255, end - i);
                out.Header(c, PACKED_BRUN, 8);
                out.Doubles(table + i, c);
                i += c;
            }
            continue;
        }
        const int width = run.cls;
        // A class-4 run that starts from 0 (the block's first assigned value among them)
        // opens with its value as an absolute integer.
        if (width == 4 && table[i].q == table[i].delta) {
            const double q = table[i].q;
            ++i;
            out.SetPending(q, false);
            if (!(i < end || (followed && runs[r + 1].cls != PACKED_CLASS_BIG)))
                out.Header(0, PACKED_DELTA_RUN, 0);
        }
        while (i < end) {
            const std::int32_t c = std::min<std::int32_t>(PACKED_MAX_DELTA_RUN, end - i);
            out.Header(c, PACKED_DELTA_RUN, width);
            out.Deltas(table + i, c, width);
            i += c;
            if (end - i > 1) {
                out.SetPending(table[i].q, !InInt32(table[i].q));
                ++i;
            }
        }
    }
}

// Encodes values v[0..m-1] (m <= 500) at precision p.
void EncodeValueBlock(const double* v, std::int32_t m, int p, RunWriter& out) {
    WorkEntry* table = g_pWorkTable;
    double prev = 0.0;
    bool first = true;
    for (std::int32_t j = 0; j < m; ++j) {
        WorkEntry& e = table[j];
        if (IsNullOrdinate(v[j])) {
            e.q = e.delta = UNASSIGNED_DOUBLE;
            e.cls = PACKED_CLASS_UNASSIGNED;
            continue;
        }
        e.q = QuantiseOrdinate(v[j], p);
        e.delta = e.q - prev;
        e.cls = ClassifyDelta(e.delta);
        if (e.cls == PACKED_CLASS_BIG) e.delta = e.q;
        else if (first) e.cls = 4;
        first = false;
        prev = e.q;
    }

    // Maximal stretches of one class.
    Run* runs = g_pRuns;
    std::int32_t runCount = 0;
    for (std::int32_t j = 0; j < m; ++j) {
        if (runCount > 0 && runs[runCount - 1].cls == table[j].cls) ++runs[runCount - 1].length;
        else runs[runCount++] = Run{table[j].cls, j, 1};
    }
    if (runCount == 0) return;

    // Merge neighbours where the wider items cost less than the header they save.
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
    WriteValueRuns(table, runs, kept + 1, out);
}

// One value stream of n values, block by block; fetch(buffer, start, m) supplies values.
template <class Fetch>
bool EncodeValueStream(std::int32_t n, int p, Fetch& fetch, RunWriter& out) {
    double values[PACKED_BLOCK_VALUES];
    for (std::int32_t start = 0; start < n; start += PACKED_BLOCK_VALUES) {
        const std::int32_t m = std::min<std::int32_t>(PACKED_BLOCK_VALUES, n - start);
        if (!fetch(values, start, m)) return false;
        EncodeValueBlock(values, m, p, out);
    }
    return true;
}

// The three streams into the staging buffer, then a block of exactly their size.
// makeFetch(axis) gives the fetcher of one ordinate.
template <class MakeFetch>
std::uint8_t* EncodeStreams(std::int32_t n, int p, MakeFetch makeFetch) {
    if (n < 0 || !ValidPrecision(p)) return nullptr;
    const std::size_t worst = PACKED_HEADER_SIZE + WORST_BYTES_PER_POINT * static_cast<std::size_t>(n);
    const std::size_t wanted =
        std::max(worst, STAGING_BYTES_PER_POINT * std::max<std::size_t>(INITIAL_STAGING_POINTS, n));
    if (!EnsureStaging(wanted)) return nullptr;
    std::uint8_t* base = g_pStaging;
    RunWriter out(base + PACKED_HEADER_SIZE);
    std::size_t offsets[2] = {0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        if (axis > 0) offsets[axis - 1] = static_cast<std::size_t>(out.Position() - base);
        auto fetch = makeFetch(axis);
        if (!EncodeValueStream(n, p, fetch, out)) return nullptr;
    }
    const std::size_t size = static_cast<std::size_t>(out.Position() - base);
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return nullptr;
    WriteLE32(base, static_cast<std::int32_t>(offsets[0]));
    WriteLE32(base + 4, static_cast<std::int32_t>(offsets[1]));
    return CopyPackedStream(base, size);
}

constexpr double clsDPoint::*AXIS_FIELD[3] = {&clsDPoint::x, &clsDPoint::y, &clsDPoint::z};

// The point search decodes the streams this many values at a time.
constexpr std::int32_t SCAN_CHUNK = 256;

// Walks the points from 0 and calls visit(index) for each whose quantised x and y (and z
// when wanted) equal the probe's; visit returns false to stop.
template <class Visit>
bool ScanForPoint(const std::uint8_t* data, std::size_t size, std::int32_t n, const clsDPoint& probe,
                  bool compareZ, Visit visit) {
    Layout layout;
    if (!ReadLayout(data, size, n, &layout)) return false;
    const double px = QuantiseOrdinate(probe.x, DEFAULT_PRECISION);
    const double py = QuantiseOrdinate(probe.y, DEFAULT_PRECISION);
    const bool withZ = compareZ && !IsNullOrdinate(probe.z);
    const double pz = withZ ? QuantiseOrdinate(probe.z, DEFAULT_PRECISION) : 0.0;
    ValueReader rx(layout.Begin(0), layout.End(0)), ry(layout.Begin(1), layout.End(1)),
        rz(layout.Begin(2), layout.End(2));
    double qx[SCAN_CHUNK], qy[SCAN_CHUNK], qz[SCAN_CHUNK];
    for (std::int32_t base = 0; base < n; base += SCAN_CHUNK) {
        const std::int32_t m = std::min(SCAN_CHUNK, n - base);
        ArraySink sx{qx}, sy{qy}, sz{qz};
        if (!rx.Read(m, sx) || !ry.Read(m, sy)) return false;
        if (withZ && !rz.Read(m, sz)) return false;
        for (std::int32_t j = 0; j < m; ++j) {
            if (qx[j] == px && qy[j] == py && (!withZ || qz[j] == pz)) {
                if (!visit(base + j)) return true;
            }
        }
    }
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

double QuantiseOrdinate(double v, int precision) {
    if (IsNullOrdinate(v)) return v;
    const double half = PrecisionStep[precision] / 2;
    return std::trunc((v > 0 ? v + half : v - half) * InversePrecisionStep[precision]);
}

int ClassifyDelta(double delta) {
    if (IsNullOrdinate(delta)) return PACKED_CLASS_UNASSIGNED;
    if (!InInt32(delta)) return PACKED_CLASS_BIG;  // also not a number
    const auto d = static_cast<std::int32_t>(delta);
    if (d >= -128 && d <= 127) return 1;
    if (d >= -32768 && d <= 32767) return 2;
    if (d >= -8388608 && d <= 8388607) return 3;
    return 4;
}

std::uint8_t* EncodeCoordinateStream(const clsDPoint* points, std::int32_t n, int precision) {
    if (n > 0 && points == nullptr) return nullptr;
    return EncodeStreams(n, precision, [points](int axis) {
        const auto field = AXIS_FIELD[axis];
        return [points, field](double* values, std::int32_t start, std::int32_t m) {
            for (std::int32_t j = 0; j < m; ++j) values[j] = points[start + j].*field;
            return true;
        };
    });
}

std::uint8_t* EncodeCoordinateStreamFromList(const clsPointList* list, int precision) {
    if (list == nullptr) return nullptr;
    if (precision < 0) precision = list->GetPrecision();
    const std::int32_t n = list->GetCount();
    return EncodeStreams(n, precision, [list](int axis) {
        const auto field = AXIS_FIELD[axis];
        return [iterator = list->GetIterator(), field](double* values, std::int32_t, std::int32_t m) mutable {
            clsDPoint point;
            for (std::int32_t j = 0; j < m; ++j) {
                if (iterator.Next(&point) != PL_DONE) return false;
                values[j] = point.*field;
            }
            return true;
        };
    });
}

// ---- Decoding ----

bool CheckPackedStream(const std::uint8_t* data, std::size_t size, std::int32_t n) {
    Layout layout;
    if (!ReadLayout(data, size, n, &layout)) return false;
    for (int axis = 0; axis < 3; ++axis) {
        ValueReader reader(layout.Begin(axis), layout.End(axis));
        DiscardSink sink;
        if (!reader.Read(n, sink)) return false;
    }
    return true;
}

bool DecodeCoordinateStream(const std::uint8_t* data, std::size_t size, std::int32_t n, int precision,
                            clsDPoint* out) {
    Layout layout;
    if (!ValidPrecision(precision) || !ReadLayout(data, size, n, &layout) || (n > 0 && out == nullptr))
        return false;
    for (std::int32_t i = 0; i < n; ++i) out[i].precision = static_cast<std::int8_t>(precision);
    for (int axis = 0; axis < 3; ++axis) {
        ValueReader reader(layout.Begin(axis), layout.End(axis));
        PointSink sink{out, AXIS_FIELD[axis], PrecisionStep[precision]};
        if (!reader.Read(n, sink)) return false;
    }
    return true;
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
    ValueReader reader(layout.Begin(axis), layout.End(axis));
    ByteSink sink{static_cast<unsigned char*>(q)};
    if (!reader.Read(n, sink)) return false;
    if (rawSeen != nullptr) *rawSeen = reader.RawSeen();
    return true;
}

bool PackedStreamSize(const std::uint8_t* data, std::size_t size, std::int32_t n, std::size_t* used) {
    Layout layout;
    if (!ReadLayout(data, size, n, &layout)) return false;
    ValueReader reader(layout.Begin(2), layout.End(2));
    DiscardSink sink;
    if (!reader.Read(n, sink)) return false;
    *used = static_cast<std::size_t>(reader.Position() - data);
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
