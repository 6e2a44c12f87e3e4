#include "core/objects/PCLIP.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "orbel/BASEKITS.h"

// How a call runs:
//  1. The vertices go onto an integer grid as fine as the doubles allow at the inputs' largest
//     coordinate (its unit in the last place), so every grid point is a double again and no
//     exact answer below needs more than 128 bits.
//  2. Every edge is tested against every other edge whose cells it shares, the edges of one
//     input among themselves as well, exactly. Crossing points are rounded to the grid.
//  3. Snap rounding: every edge is bent through each grid point (hot pixel: an input vertex or
//     a rounded crossing) whose unit square it passes; the input vertices are found with the
//     edge pairs, the crossings after. The bent edges meet only at grid points, so what follows
//     works on a true plane graph and cannot be misled by rounding.
//  4. Pieces that coincide are merged, each input counting how many of its edges run along
//     the piece: an even count cancels (even-odd rule).
//  5. The faces of the graph are traced; each face's inside-ness for each input comes from the
//     face beside it, across an edge, and for each separate part of the graph from a ray cast
//     down from its lowest vertex.
//  6. Edges with the result on one side only are the output. They are joined into rings with
//     the result on their left, taking at each vertex the next such edge clockwise, and a ring
//     that comes back to a vertex is cut there into two, so that no ring touches itself. Outer
//     rings run counter-clockwise, holes clockwise; the hole flags say which are which.
namespace {

PolygonClipAllocFunc g_Allocator = nullptr;

// Thrown inside one call only, caught at its top: a working allocation failed.
struct AllocFailure {
    const char* what;
};

void* Allocate(std::size_t bytes) {
    return g_Allocator != nullptr ? g_Allocator(bytes) : std::malloc(bytes);
}

void ReportAllocFailure(const char* what) {
    CORE_REPORT(CORE_ERROR, "gpc malloc failure: %s", what);
}

// Zero bytes yield no array; a failure unwinds the call.
template <typename T>
T* AllocArray(std::size_t n, const char* what) {
    if (n == 0) return nullptr;
    void* p = Allocate(n * sizeof(T));
    if (p == nullptr) throw AllocFailure{what};
    return static_cast<T*>(p);
}

// Every working array of one call comes from that call's arena: chunks from the clipper's
// allocator, freed together when the call ends, so that a call makes few allocations
// whatever its size.
class Arena {
public:
    Arena() = default;
    ~Arena() {
        while (m_chunks != nullptr) {
            Chunk* next = m_chunks->next;
            std::free(m_chunks);
            m_chunks = next;
        }
    }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // Room for `bytes`. A large array has a chunk of its own (`own` set), which Release gives
    // back at once, so that arrays outgrown or done with do not pile up.
    void* Take(std::size_t bytes, const char* what, bool* own) {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        *own = bytes > m_nextSize / 4;
        if (*own) return NewChunk(bytes, what) + 1;
        if (bytes > m_left) {
            m_at = reinterpret_cast<char*>(NewChunk(m_nextSize, what) + 1);
            m_left = m_nextSize;
            m_nextSize = std::min<std::size_t>(m_nextSize * 2, std::size_t{1} << 22);
        }
        void* p = m_at;
        m_at += bytes;
        m_left -= bytes;
        return p;
    }
    // Frees a large array's own chunk (see Take).
    void Release(void* p) {
        Chunk* chunk = static_cast<Chunk*>(p) - 1;
        if (chunk->prev != nullptr)
            chunk->prev->next = chunk->next;
        else
            m_chunks = chunk->next;
        if (chunk->next != nullptr) chunk->next->prev = chunk->prev;
        std::free(chunk);
    }

private:
    static constexpr std::size_t kAlign = 16;
    struct alignas(16) Chunk {
        Chunk* prev;
        Chunk* next;
    };
    Chunk* NewChunk(std::size_t bytes, const char* what) {
        void* p = Allocate(sizeof(Chunk) + bytes);
        if (p == nullptr) throw AllocFailure{what};
        auto* chunk = static_cast<Chunk*>(p);
        chunk->prev = nullptr;
        chunk->next = m_chunks;
        if (m_chunks != nullptr) m_chunks->prev = chunk;
        m_chunks = chunk;
        return chunk;
    }

    Chunk* m_chunks = nullptr;
    char* m_at = nullptr;
    std::size_t m_left = 0;
    std::size_t m_nextSize = 16384;
};

// A growable array of plain records in the call's arena. What it outgrows stays in the arena.
template <typename T>
class Buffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    Buffer(Arena& arena, const char* what) : m_arena(&arena), m_what(what) {}
    ~Buffer() {
        if (m_own) m_arena->Release(m_data);
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    void Reserve(std::size_t n) {
        if (n <= m_capacity) return;
        const std::size_t capacity = std::max(n, m_capacity * 2);
        bool own = false;
        T* grown = static_cast<T*>(m_arena->Take(capacity * sizeof(T), m_what, &own));
        if (m_size != 0) std::memcpy(static_cast<void*>(grown), m_data, m_size * sizeof(T));
        if (m_own) m_arena->Release(m_data);
        m_data = grown;
        m_capacity = capacity;
        m_own = own;
    }
    // Grows or shrinks; new records are not initialised.
    void Resize(std::size_t n) {
        Reserve(n);
        m_size = n;
    }
    void Fill(std::size_t n, const T& value) {
        Resize(n);
        std::fill(m_data, m_data + n, value);
    }
    void Push(const T& value) {
        if (m_size == m_capacity) Reserve(m_capacity == 0 ? 16 : m_capacity * 2);
        m_data[m_size++] = value;
    }
    // Empty, and a large array's room given back.
    void Free() {
        if (m_own) m_arena->Release(m_data);
        m_own = false;
        m_data = nullptr;
        m_size = m_capacity = 0;
    }
    void Swap(Buffer& other) {
        std::swap(m_arena, other.m_arena);
        std::swap(m_own, other.m_own);
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    std::size_t Size() const { return m_size; }
    T* Data() { return m_data; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }

private:
    Arena* m_arena;
    const char* m_what;
    bool m_own = false;  // the array has an arena chunk of its own
    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

using Int = std::int64_t;
using Wide = __int128;
using Id = std::uint32_t;
constexpr Id kNone = 0xFFFFFFFFu;
constexpr Id kAnyCell = 0xFFFFFFFEu;  // a pair met once only reports from wherever it is

enum : int { CLIP = 0, SUBJ = 1 };
// What a vertex is.
enum : std::uint8_t { CROSSING = 0, INPUT = 1, MERGED = 2 };
// Which inputs an edge or piece belongs to, or which a face lies inside.
enum : std::uint8_t { IN_SUBJ = 1, IN_CLIP = 2 };

struct IPoint {
    Int x;
    Int y;
};

bool operator==(const IPoint& a, const IPoint& b) { return a.x == b.x && a.y == b.y; }
bool operator!=(const IPoint& a, const IPoint& b) { return !(a == b); }

// Twice the signed area of o, a, b: positive when b lies left of o->a. Exact: the grid keeps
// coordinates within 2^53, so differences stay within 2^54 and the result within 2^109.
Wide Cross(const IPoint& o, const IPoint& a, const IPoint& b) {
    return static_cast<Wide>(a.x - o.x) * (b.y - o.y) - static_cast<Wide>(a.y - o.y) * (b.x - o.x);
}

int Sign(Wide v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The value to the floating type's precision, from the two halves (quicker than the library's
// conversion of 128 bits).
template <typename F>
F ToFloating(Wide v) {
    const auto high = static_cast<std::int64_t>(v >> 64);
    const auto low = static_cast<std::uint64_t>(v);
    return static_cast<F>(high) * static_cast<F>(18446744073709551616.0) + static_cast<F>(low);
}

// Grid coordinates often end in many zero bits (whole units scaled up): the high bits, where
// the multiplication gathers every bit, are folded into the low ones.
std::uint64_t HashOf(const IPoint& p) {
    std::uint64_t h = static_cast<std::uint64_t>(p.x) * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(p.y);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

// Hot pixels are squares of half-width 1/2 + 1/64 grid units about their grid point: the
// margin covers the error of a rounded crossing (long double), so both edges of a crossing
// always pass through the pixel it was rounded to.
constexpr Int kHalfWidthNum = 33;
constexpr Int kHalfWidthDen = 64;

struct InEdge {
    IPoint a;
    IPoint b;
    Id va;
    Id vb;
    Int xmin, xmax, ymin, ymax;
    Int reach;  // kHalfWidthNum (|dx| + |dy|): a point p is in reach when |Cross(a, b, p)| kHalfWidthDen <= reach
    Id next;    // the edge after it round its ring
    std::uint8_t mask;
};

struct EdgePair {
    Id first;
    Id second;
};

struct Split {
    Id edge;
    Id vertex;
};

struct CellEntry {
    Id cell;
    Id item;
};

// A piece of an input edge between two hot pixels, and an edge of the graph (pieces merged).
struct GraphEdge {
    Id u;
    Id v;
    std::uint8_t mask;
};
using Piece = GraphEdge;

struct Box {
    double xmin, ymin, xmax, ymax;
};

Box BoxOf(const gpc_contour& c) {
    Box b{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    if (c.vertices == nullptr) return b;
    for (std::int32_t i = 0; i < c.vertex_count; ++i) {
        b.xmin = std::min(b.xmin, c.vertices[i].x);
        b.ymin = std::min(b.ymin, c.vertices[i].y);
        b.xmax = std::max(b.xmax, c.vertices[i].x);
        b.ymax = std::max(b.ymax, c.vertices[i].y);
    }
    return b;
}

// Everything one call builds; the members free themselves on every way out.
class Clipper {
public:
    Clipper() = default;
    Clipper(const Clipper&) = delete;
    Clipper& operator=(const Clipper&) = delete;

    void Run(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip, double step, gpc_polygon* out);

private:
    bool Used(int type, const gpc_polygon* p, std::int32_t c) const;
    void Prefilter(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip);
    void ChooseGrid(const gpc_polygon* subject, const gpc_polygon* clip, double step);
    void BuildEdges(const gpc_polygon* p, int type);
    Id Intern(const IPoint& p);
    void ReserveVertices(const gpc_polygon* subject, const gpc_polygon* clip);
    void GrowTable(std::size_t size, std::size_t count);

    void BuildCells();
    Id CellOf(const IPoint& p) const;
    template <typename Visit>
    void ForEachCell(const InEdge& e, Visit visit) const;
    void FindCrossings();
    void MergeCrossings();
    void TestPair(Id i, Id j, Id cell);
    void TestAdjacent(Id i, Id j);
    void AddSplit(Id edge, Id vertex, Id cell);
    void AddSnap(Id edge, Id vertex, Id cell);
    void SnapToHotPixels();
    void BuildPieces();
    void BuildGraph();
    void MergePieces();
    void TraceFaces();
    void FindParities();
    std::uint8_t RayParity(Id vertex, Id query);
    void Output(gpc_op op, gpc_polygon* out);
    void EmitRing(const Id* ring, std::size_t n);

    Arena m_arena;  // first: the arrays below live in it

    // Grid: a coordinate v is the integer round(v * m_scale), or round(v / m_unit) for a step
    // asked for (whose inverse may not be a double); back, X * m_unit.
    double m_scale = 1;
    double m_unit = 1;
    bool m_divide = false;

    Box* m_boxes[2] = {nullptr, nullptr};
    unsigned char* m_skip[2] = {nullptr, nullptr};
    Buffer<Box> m_boxStore[2] = {Buffer<Box>(m_arena, "Bounding box creation"), Buffer<Box>(m_arena, "Bounding box creation")};
    Buffer<unsigned char> m_skipStore[2] = {Buffer<unsigned char>(m_arena, "overlap table creation"),
                                            Buffer<unsigned char>(m_arena, "overlap table creation")};

    Buffer<InEdge> m_edges{m_arena, "edge table creation"};
    Buffer<IPoint> m_vertices{m_arena, "vertex node creation"};
    Buffer<std::uint8_t> m_inputVertex{m_arena, "vertex node creation"};  // INPUT, CROSSING or MERGED
    std::size_t m_inputCount = 0;  // the input vertices come first
    Buffer<EdgePair> m_madeBy{m_arena, "vertex node creation"};  // a crossing's first two edges
    Buffer<Id> m_table{m_arena, "vertex node creation"};  // open addressing: vertex id + 1, 0 empty
    std::size_t m_tableMask = 0;

    // Cells: a uniform grid over the edges' bounds, each edge listed in every cell it passes
    // within kMargin grid units.
    double m_ox = 0, m_oy = 0, m_cellSize = 1, m_inverse = 1, m_margin = 2;
    Id m_nx = 1, m_ny = 1;
    Buffer<Id> m_cellStart{m_arena, "ST insertion"};
    Buffer<Id> m_cellEdges{m_arena, "ST insertion"};

    Buffer<Split> m_splits{m_arena, "IT insertion"};
    bool m_mayCoincide = false;  // some pieces may run along others

    // Pieces in edge order; m_pieceStart[e] .. m_pieceStart[e + 1] are edge e's.
    Buffer<Piece> m_pieces{m_arena, "edge table creation"};
    Buffer<Id> m_pieceStart{m_arena, "edge table creation"};
    Buffer<Id> m_pieceEdge{m_arena, "edge table creation"};

    // The graph: half-edge 2g runs u -> v of edge g, 2g + 1 back.
    Buffer<GraphEdge> m_graph{m_arena, "LMT insertion"};
    Buffer<Id> m_outStart{m_arena, "LMT insertion"};  // per vertex, into m_out
    Buffer<Id> m_out{m_arena, "LMT insertion"};        // half-edges leaving each vertex, counter-clockwise
    Buffer<Id> m_next{m_arena, "LMT insertion"};       // next half-edge round the face on the left
    Buffer<Id> m_face{m_arena, "polygon node creation"};
    Buffer<Id> m_faceFirst{m_arena, "polygon node creation"};
    Buffer<std::uint8_t> m_parity{m_arena, "polygon node creation"};
    Buffer<Id> m_stamp{m_arena, "polygon node creation"};

    // Output rings as vertex ids, one after another.
    Buffer<Id> m_ringVertices{m_arena, "vertex creation"};
    Buffer<Id> m_ringStart{m_arena, "contour creation"};
};

bool Clipper::Used(int type, const gpc_polygon* p, std::int32_t c) const {
    const gpc_contour& contour = p->contours[c];
    return contour.vertex_count > 0 && contour.vertices != nullptr && (m_skip[type] == nullptr || m_skip[type][c] == 0);
}

// Contours whose boxes meet nothing of the other input are skipped: a clip contour for
// difference and intersection, a subject contour for intersection. Under the even-odd rule a
// contour changes the input only inside itself, where the other input is empty.
void Clipper::Prefilter(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip) {
    const std::size_t ns = static_cast<std::size_t>(subject->contour_count);
    const std::size_t nc = static_cast<std::size_t>(clip->contour_count);
    m_boxStore[SUBJ].Resize(ns);
    m_boxStore[CLIP].Resize(nc);
    m_skipStore[SUBJ].Fill(ns, 1);
    m_skipStore[CLIP].Fill(nc, 1);
    m_boxes[SUBJ] = m_boxStore[SUBJ].Data();
    m_boxes[CLIP] = m_boxStore[CLIP].Data();
    m_skip[SUBJ] = m_skipStore[SUBJ].Data();
    m_skip[CLIP] = m_skipStore[CLIP].Data();
    for (std::size_t i = 0; i < ns; ++i) m_boxes[SUBJ][i] = BoxOf(subject->contours[i]);
    for (std::size_t i = 0; i < nc; ++i) m_boxes[CLIP][i] = BoxOf(clip->contours[i]);
    for (std::size_t s = 0; s < ns; ++s) {
        const Box& a = m_boxes[SUBJ][s];
        for (std::size_t c = 0; c < nc; ++c) {
            const Box& b = m_boxes[CLIP][c];
            const bool apart = a.xmax < b.xmin || b.xmax < a.xmin || a.ymax < b.ymin || b.ymax < a.ymin;
            if (!apart) {
                m_skip[SUBJ][s] = 0;
                m_skip[CLIP][c] = 0;
            }
        }
    }
    if (op != GPC_INT) std::memset(m_skip[SUBJ], 0, ns);
}

// The grid unit is the unit in the last place of the largest coordinate: every vertex keeps
// its value (those much nearer 0 move by less than that unit) and every grid point within
// 2^53 units is a double. A coarser step asked for is taken when it is at least that unit.
void Clipper::ChooseGrid(const gpc_polygon* subject, const gpc_polygon* clip, double step) {
    double largest = 0;
    const gpc_polygon* inputs[2] = {clip, subject};
    for (int type = 0; type < 2; ++type) {
        const gpc_polygon* p = inputs[type];
        for (std::int32_t c = 0; c < p->contour_count; ++c) {
            if (!Used(type, p, c)) continue;
            const gpc_contour& contour = p->contours[c];
            for (std::int32_t i = 0; i < contour.vertex_count; ++i) {
                largest = std::max(largest, std::fabs(contour.vertices[i].x));
                largest = std::max(largest, std::fabs(contour.vertices[i].y));
            }
        }
    }
    int exponent = 0;
    if (largest > 0) std::frexp(largest, &exponent);  // largest < 2^exponent
    m_unit = std::ldexp(1.0, exponent - 53);
    m_divide = false;
    if (step > m_unit && std::isfinite(step)) {
        m_unit = step;
        m_divide = true;
    }
    m_scale = 1 / m_unit;
}

// Room for the inputs' vertices and as many crossings again, so that most calls never rehash.
void Clipper::ReserveVertices(const gpc_polygon* subject, const gpc_polygon* clip) {
    std::size_t n = 0;
    const gpc_polygon* inputs[2] = {clip, subject};
    for (int type = 0; type < 2; ++type)
        for (std::int32_t c = 0; c < inputs[type]->contour_count; ++c)
            if (Used(type, inputs[type], c)) n += static_cast<std::size_t>(inputs[type]->contours[c].vertex_count);
    m_vertices.Reserve(2 * n);
    m_inputVertex.Reserve(2 * n);
    m_madeBy.Reserve(2 * n);
    m_edges.Reserve(n);
    std::size_t size = 64;
    while (size < 4 * n) size *= 2;
    GrowTable(size, 0);
}

// A table of `size` slots (a power of two) holding the first `count` vertices.
void Clipper::GrowTable(std::size_t size, std::size_t count) {
    Buffer<Id> grown(m_arena, "vertex node creation");
    grown.Fill(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t id = 0; id < count; ++id) {
        const IPoint& p = m_vertices[id];
        std::size_t slot = static_cast<std::size_t>(HashOf(p)) & mask;
        while (grown[slot] != 0) slot = (slot + 1) & mask;
        grown[slot] = static_cast<Id>(id + 1);
    }
    m_table.Swap(grown);
    m_tableMask = mask;
}

// The input vertex at p, made when it is new.
Id Clipper::Intern(const IPoint& p) {
    if ((m_vertices.Size() + 1) * 2 > m_tableMask + 1) GrowTable(m_tableMask == 0 ? 64 : (m_tableMask + 1) * 2, m_vertices.Size());
    std::size_t slot = static_cast<std::size_t>(HashOf(p)) & m_tableMask;
    while (m_table[slot] != 0) {
        const Id id = m_table[slot] - 1;
        if (m_vertices[id] == p) return id;
        slot = (slot + 1) & m_tableMask;
    }
    const Id id = static_cast<Id>(m_vertices.Size());
    m_vertices.Push(p);
    m_inputVertex.Push(INPUT);
    m_madeBy.Push(EdgePair{kNone, kNone});
    m_table[slot] = id + 1;
    return id;
}

void Clipper::BuildEdges(const gpc_polygon* p, int type) {
    const std::uint8_t mask = type == SUBJ ? IN_SUBJ : IN_CLIP;
    for (std::int32_t c = 0; c < p->contour_count; ++c) {
        if (!Used(type, p, c)) continue;
        const gpc_contour& contour = p->contours[c];
        const std::int32_t n = contour.vertex_count;
        auto grid = [&](std::int32_t i) {
            const double x = contour.vertices[i].x, y = contour.vertices[i].y;
            return m_divide ? IPoint{std::llrint(x / m_unit), std::llrint(y / m_unit)} : IPoint{std::llrint(x * m_scale), std::llrint(y * m_scale)};
        };
        const IPoint first = grid(0);
        const Id firstEdge = static_cast<Id>(m_edges.Size());
        IPoint a = first;
        Id va = Intern(a);
        const Id vfirst = va;
        for (std::int32_t i = 1; i <= n; ++i) {
            const IPoint b = i < n ? grid(i) : first;
            if (b == a) continue;
            const Id vb = i < n ? Intern(b) : vfirst;
            const Int reach = kHalfWidthNum * ((std::max(a.x, b.x) - std::min(a.x, b.x)) + (std::max(a.y, b.y) - std::min(a.y, b.y)));
            m_edges.Push(InEdge{a, b, va, vb, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                                std::max(a.y, b.y), reach, static_cast<Id>(m_edges.Size() + 1), mask});
            a = b;
            va = vb;
        }
        if (m_edges.Size() > firstEdge) m_edges[m_edges.Size() - 1].next = firstEdge;
    }
}

// ---- Cells ----

Id Clipper::CellOf(const IPoint& p) const {
    if (m_nx == 1 && m_ny == 1) return 0;
    const double fx = (static_cast<double>(p.x) - m_ox) * m_inverse;
    const double fy = (static_cast<double>(p.y) - m_oy) * m_inverse;
    const Id cx = fx <= 0 ? 0 : std::min(static_cast<Id>(fx), m_nx - 1);
    const Id cy = fy <= 0 ? 0 : std::min(static_cast<Id>(fy), m_ny - 1);
    return cy * m_nx + cx;
}

// Every cell that comes within m_margin grid units of the edge (a cover that may take a cell
// more, never one less).
template <typename Visit>
void Clipper::ForEachCell(const InEdge& e, Visit visit) const {
    if (m_nx == 1 && m_ny == 1) {
        visit(Id{0});
        return;
    }
    double x0 = static_cast<double>(e.a.x) - m_ox, y0 = static_cast<double>(e.a.y) - m_oy;
    double x1 = static_cast<double>(e.b.x) - m_ox, y1 = static_cast<double>(e.b.y) - m_oy;
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    auto column = [&](double x) {
        const double f = x * m_inverse;
        return f <= 0 ? Id{0} : std::min(static_cast<Id>(f), m_nx - 1);
    };
    auto row = [&](double y) {
        const double f = y * m_inverse;
        return f <= 0 ? Id{0} : std::min(static_cast<Id>(f), m_ny - 1);
    };
    const Id c0 = column(x0 - m_margin), c1 = column(x1 + m_margin);
    const double slope = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0.0;
    for (Id c = c0; c <= c1; ++c) {
        double xl = std::max(x0, c * m_cellSize - m_margin);
        double xr = std::min(x1, (c + 1) * m_cellSize + m_margin);
        if (c == c0) xl = x0;
        if (c == c1) xr = x1;
        if (xl > xr) xl = xr = std::clamp(xl, x0, x1);
        double ya = y0 + (xl - x0) * slope, yb = y0 + (xr - x0) * slope;
        if (x1 == x0) ya = y0, yb = y1;
        if (ya > yb) std::swap(ya, yb);
        const Id r0 = row(ya - m_margin), r1 = row(yb + m_margin);
        for (Id r = r0; r <= r1; ++r) visit(r * m_nx + c);
    }
}

// A uniform grid whose cells hold about two edges each, taking the edges' lengths into
// account; small inputs use one cell.
void Clipper::BuildCells() {
    const std::size_t n = m_edges.Size();
    Int xmin = m_edges[0].xmin, xmax = m_edges[0].xmax, ymin = m_edges[0].ymin, ymax = m_edges[0].ymax;
    double length = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const InEdge& e = m_edges[i];
        xmin = std::min(xmin, e.xmin);
        xmax = std::max(xmax, e.xmax);
        ymin = std::min(ymin, e.ymin);
        ymax = std::max(ymax, e.ymax);
        length += static_cast<double>(e.xmax - e.xmin) + static_cast<double>(e.ymax - e.ymin);
    }
    m_ox = static_cast<double>(xmin);
    m_oy = static_cast<double>(ymin);
    const double w = std::max(static_cast<double>(xmax - xmin), 1.0);
    const double h = std::max(static_cast<double>(ymax - ymin), 1.0);
    // Rounding in the cover is far below this margin, which also holds the bent edges.
    m_margin = 2 + (w + h) * 1e-12;
    m_nx = m_ny = 1;
    m_cellSize = std::max(w, h) + 1;
    if (n >= 48) {
        // Cells of side s take about (length / s + n) entries over w h / s^2 cells.
        const double perCell = 2.0;
        const double dn = static_cast<double>(n);
        double s = (-length + std::sqrt(length * length + 4 * dn * perCell * w * h)) / (2 * dn);
        s = std::max(s, 4 * m_margin);
        // At most 8 cells an edge: grow the cells until they fit.
        const double most = 8 * dn + 64;
        double nx = std::ceil(w / s), ny = std::ceil(h / s);
        while (nx * ny > most) {
            s *= 1.1;
            nx = std::ceil(w / s);
            ny = std::ceil(h / s);
        }
        if (nx * ny > 1) {
            m_nx = static_cast<Id>(nx);
            m_ny = static_cast<Id>(ny);
            m_cellSize = s;
        }
    }
    m_inverse = 1.0 / m_cellSize;
    const std::size_t cells = static_cast<std::size_t>(m_nx) * m_ny;
    if (cells == 1) {
        m_cellStart.Resize(2);
        m_cellStart[0] = 0;
        m_cellStart[1] = static_cast<Id>(n);
        m_cellEdges.Resize(n);
        for (std::size_t i = 0; i < n; ++i) m_cellEdges[i] = static_cast<Id>(i);
        return;
    }

    Buffer<CellEntry> entries(m_arena, "ST insertion");
    entries.Reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        ForEachCell(m_edges[i], [&](Id cell) { entries.Push(CellEntry{cell, static_cast<Id>(i)}); });
    }
    m_cellStart.Fill(cells + 1, 0);
    for (const CellEntry& entry : entries) ++m_cellStart[entry.cell + 1];
    for (std::size_t c = 0; c < cells; ++c) m_cellStart[c + 1] += m_cellStart[c];
    m_cellEdges.Resize(entries.Size());
    // Entries were made edge by edge, so each cell lists its edges in ascending order.
    Buffer<Id> fill(m_arena, "ST insertion");
    fill.Resize(cells);
    std::memcpy(fill.Data(), m_cellStart.Data(), cells * sizeof(Id));
    for (const CellEntry& entry : entries) m_cellEdges[fill[entry.cell]++] = entry.item;
}

// ---- Crossings ----

// A vertex splits an edge once: it is reported from the cell that holds the vertex.
void Clipper::AddSplit(Id edge, Id vertex, Id cell) {
    if (cell != kAnyCell && CellOf(m_vertices[vertex]) != cell) return;
    m_splits.Push(Split{edge, vertex});
}

// A split at a pixel the edge passes off its line bends it: pieces may then coincide.
void Clipper::AddSnap(Id edge, Id vertex, Id cell) {
    if (cell != kAnyCell && CellOf(m_vertices[vertex]) != cell) return;
    m_splits.Push(Split{edge, vertex});
    m_mayCoincide = true;
}

// Within the edge's extent along its line, ends excluded (p lies on the line).
bool StrictlyWithin(const InEdge& e, const IPoint& p) {
    if (e.a.x != e.b.x) return e.xmin < p.x && p.x < e.xmax;
    return e.ymin < p.y && p.y < e.ymax;
}

// p lies in e's box and the line of e passes p's pixel.
bool InReach(const InEdge& e, const IPoint& p, Wide cross) {
    if ((p.x < e.xmin) | (p.x > e.xmax) | (p.y < e.ymin) | (p.y > e.ymax)) return false;
    if (cross < 0) cross = -cross;
    return cross * kHalfWidthDen <= e.reach;
}

// Splits both edges where they cross or touch, and each where it passes the pixel of an end
// of the other (the ends' share of the hot pixels; the crossings' share comes after).
void Clipper::TestPair(Id i, Id j, Id cell) {
    const InEdge& e = m_edges[i];
    const InEdge& f = m_edges[j];
    if ((e.xmax + 1 < f.xmin) | (f.xmax + 1 < e.xmin) | (e.ymax + 1 < f.ymin) | (f.ymax + 1 < e.ymin)) return;
    const Wide o1 = Cross(e.a, e.b, f.a);
    const Wide o2 = Cross(e.a, e.b, f.b);
    const int s1 = Sign(o1), s2 = Sign(o2);
    if (s1 != 0 && f.va != e.va && f.va != e.vb && InReach(e, f.a, o1)) AddSnap(i, f.va, cell);
    if (s2 != 0 && f.vb != e.va && f.vb != e.vb && InReach(e, f.b, o2)) AddSnap(i, f.vb, cell);
    auto endsOfE = [&](Wide o3, Wide o4) {
        if (o3 != 0 && e.va != f.va && e.va != f.vb && InReach(f, e.a, o3)) AddSnap(j, e.va, cell);
        if (o4 != 0 && e.vb != f.va && e.vb != f.vb && InReach(f, e.b, o4)) AddSnap(j, e.vb, cell);
    };
    if (s1 * s2 > 0) {
        const bool aNear = e.a.x >= f.xmin && e.a.x <= f.xmax && e.a.y >= f.ymin && e.a.y <= f.ymax;
        const bool bNear = e.b.x >= f.xmin && e.b.x <= f.xmax && e.b.y >= f.ymin && e.b.y <= f.ymax;
        if (aNear || bNear) endsOfE(aNear ? Cross(f.a, f.b, e.a) : 0, bNear ? Cross(f.a, f.b, e.b) : 0);
        return;
    }
    const Wide o3 = Cross(f.a, f.b, e.a);
    const Wide o4 = Cross(f.a, f.b, e.b);
    const int s3 = Sign(o3), s4 = Sign(o4);
    endsOfE(o3, o4);
    if (s3 * s4 > 0) return;
    if (s1 == 0 && s2 == 0) {
        // Collinear: each end lying inside the other edge splits it. Edges that overlap (or
        // are the same) leave pieces that coincide.
        const bool inside[4] = {StrictlyWithin(e, f.a), StrictlyWithin(e, f.b), StrictlyWithin(f, e.a), StrictlyWithin(f, e.b)};
        if (inside[0]) AddSplit(i, f.va, cell);
        if (inside[1]) AddSplit(i, f.vb, cell);
        if (inside[2]) AddSplit(j, e.va, cell);
        if (inside[3]) AddSplit(j, e.vb, cell);
        const bool same = (e.va == f.va && e.vb == f.vb) || (e.va == f.vb && e.vb == f.va);
        if (same || inside[0] || inside[1] || inside[2] || inside[3]) m_mayCoincide = true;
        return;
    }
    if (s1 == 0 || s2 == 0 || s3 == 0 || s4 == 0) {
        // They meet at an end of one of them, which splits the other unless it is an end of
        // that one too.
        if (s1 == 0 && f.a != e.a && f.a != e.b) AddSplit(i, f.va, cell);
        if (s2 == 0 && f.b != e.a && f.b != e.b) AddSplit(i, f.vb, cell);
        if (s3 == 0 && e.a != f.a && e.a != f.b) AddSplit(j, e.va, cell);
        if (s4 == 0 && e.b != f.a && e.b != f.b) AddSplit(j, e.vb, cell);
        return;
    }
    // A proper crossing, along the shorter edge g from g.a by t (g.b - g.a), with t the ratio
    // of the other edge's sides, rounded to the grid. Doubles hold it to 1/128 of a unit while
    // the edge spans under 2^44 units, long doubles beyond.
    const bool alongE = (e.xmax - e.xmin) + (e.ymax - e.ymin) <= (f.xmax - f.xmin) + (f.ymax - f.ymin);
    const InEdge& g = alongE ? e : f;
    const Wide near = alongE ? o3 : o1, far = alongE ? o4 : o2;
    const Int dx = g.b.x - g.a.x, dy = g.b.y - g.a.y;
    IPoint p;
    if (g.xmax - g.xmin < (Int{1} << 44) && g.ymax - g.ymin < (Int{1} << 44)) {
        const double t = ToFloating<double>(near) / ToFloating<double>(near - far);
        p = IPoint{g.a.x + std::llrint(t * static_cast<double>(dx)), g.a.y + std::llrint(t * static_cast<double>(dy))};
    } else {
        const long double t = ToFloating<long double>(near) / ToFloating<long double>(near - far);
        p = IPoint{g.a.x + std::llrint(t * static_cast<long double>(dx)), g.a.y + std::llrint(t * static_cast<long double>(dy))};
    }
    if (cell != kAnyCell && CellOf(p) != cell) return;
    // One vertex per crossing for now; MergeCrossings makes those at one point one.
    const Id v = static_cast<Id>(m_vertices.Size());
    m_vertices.Push(p);
    m_inputVertex.Push(CROSSING);
    m_madeBy.Push(EdgePair{i, j});
    if (p != e.a && p != e.b) m_splits.Push(Split{i, v});
    if (p != f.a && p != f.b) m_splits.Push(Split{j, v});
}

// Edge j follows edge i round a ring, from i's end. They meet elsewhere only when they lie on
// one line; otherwise each may yet pass the pixel of the other's far end.
void Clipper::TestAdjacent(Id i, Id j) {
    const InEdge& e = m_edges[i];
    const InEdge& f = m_edges[j];
    const Wide far = Cross(e.a, e.b, f.b);
    if (far == 0) {
        TestPair(i, j, kAnyCell);
        return;
    }
    if (f.vb != e.va && InReach(e, f.b, far)) AddSnap(i, f.vb, kAnyCell);
    const Wide back = Cross(f.a, f.b, e.a);
    if (e.va != f.vb && InReach(f, e.a, back)) AddSnap(j, e.va, kAnyCell);
}

// Edge pairs of each cell; a crowded cell's edges are taken in order of their left ends, so
// that only pairs overlapping in x are tested.
void Clipper::FindCrossings() {
    struct Span {
        Int xmin, xmax, ymin, ymax;
        Id edge, next;
    };
    // Neighbours round a ring are met once, below, not in every cell they share.
    auto apart = [&](Id a, Id b) { return m_edges[a].next != b && m_edges[b].next != a; };
    Buffer<Span> spans(m_arena, "IT insertion");
    Buffer<Id> partners(m_arena, "IT insertion");
    const std::size_t cells = static_cast<std::size_t>(m_nx) * m_ny;
    for (std::size_t c = 0; c < cells; ++c) {
        const Id from = m_cellStart[c], to = m_cellStart[c + 1];
        const Id cell = static_cast<Id>(c);
        if (to - from <= 8) {
            for (Id a = from; a + 1 < to; ++a)
                for (Id b = a + 1; b < to; ++b)
                    if (apart(m_cellEdges[a], m_cellEdges[b])) TestPair(m_cellEdges[a], m_cellEdges[b], cell);
            continue;
        }
        spans.Resize(0);
        for (Id k = from; k < to; ++k) {
            const InEdge& e = m_edges[m_cellEdges[k]];
            spans.Push(Span{e.xmin, e.xmax + 1, e.ymin, e.ymax + 1, m_cellEdges[k], e.next});
        }
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.xmin < b.xmin; });
        // The partners overlapping in y, neighbours aside, are gathered without a branch.
        partners.Resize(spans.Size());
        for (std::size_t a = 0; a < spans.Size(); ++a) {
            const Span& sa = spans[a];
            std::size_t found = 0;
            for (std::size_t b = a + 1; b < spans.Size() && spans[b].xmin <= sa.xmax; ++b) {
                const Span& sb = spans[b];
                partners[found] = sb.edge;
                found += (sb.ymin <= sa.ymax) & (sa.ymin <= sb.ymax) & (sb.edge != sa.next) & (sb.next != sa.edge);
            }
            for (std::size_t k = 0; k < found; ++k) TestPair(sa.edge, partners[k], cell);
        }
    }
    // A ring of two edges has them neighbours both ways: met once.
    for (std::size_t i = 0; i < m_edges.Size(); ++i) {
        const Id j = m_edges[i].next;
        if (j != i && (m_edges[j].next != i || i < j)) TestAdjacent(static_cast<Id>(i), j);
    }
}

// Crossings that rounded to one grid point, or to an input vertex, become one vertex: the
// others are marked merged and the splits name the one kept (which keeps its first edges).
void Clipper::MergeCrossings() {
    const std::size_t nv = m_vertices.Size();
    if (nv == m_inputCount) return;
    // The input vertices are in the table already; it grows once, to hold all.
    if (2 * nv > m_tableMask + 1) {
        std::size_t size = m_tableMask + 1;
        while (size < 2 * nv) size *= 2;
        GrowTable(size, m_inputCount);
    }
    Buffer<Id> kept(m_arena, "vertex node creation");
    kept.Resize(nv);
    for (std::size_t v = 0; v < m_inputCount; ++v) kept[v] = static_cast<Id>(v);
    for (std::size_t v = m_inputCount; v < nv; ++v) {
        const IPoint& p = m_vertices[v];
        std::size_t slot = static_cast<std::size_t>(HashOf(p)) & m_tableMask;
        kept[v] = static_cast<Id>(v);
        while (m_table[slot] != 0) {
            const Id other = m_table[slot] - 1;
            if (m_vertices[other] == p) {
                kept[v] = other;
                break;
            }
            slot = (slot + 1) & m_tableMask;
        }
        if (kept[v] == v) {
            m_table[slot] = static_cast<Id>(v + 1);
        } else {
            m_inputVertex[v] = MERGED;
        }
    }
    for (Split& split : m_splits) split.vertex = kept[split.vertex];
}

// Every edge is split at every hot pixel whose square it passes, not only at its own
// crossings: that is what keeps the bent edges from crossing. The input vertices' share was
// taken with the pairs; here the rounded crossings'.
void Clipper::SnapToHotPixels() {
    struct Pixel {
        Int x, y;
        Id id;
    };
    const std::size_t cells = static_cast<std::size_t>(m_nx) * m_ny;
    const std::size_t nv = m_vertices.Size();
    Buffer<Id> start(m_arena, "IT insertion");
    Buffer<Pixel> pixels(m_arena, "IT insertion");
    Buffer<Id> cellOf(m_arena, "IT insertion");
    start.Fill(cells + 1, 0);
    cellOf.Resize(nv);
    std::size_t crossings = 0;
    for (std::size_t v = 0; v < nv; ++v) {
        if (m_inputVertex[v] != CROSSING) continue;
        cellOf[v] = CellOf(m_vertices[v]);
        ++start[cellOf[v] + 1];
        ++crossings;
    }
    if (crossings == 0) return;
    for (std::size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
    pixels.Resize(crossings);
    {
        Buffer<Id> fill(m_arena, "IT insertion");
        fill.Resize(cells);
        std::memcpy(fill.Data(), start.Data(), cells * sizeof(Id));
        for (std::size_t v = 0; v < nv; ++v)
            if (m_inputVertex[v] == CROSSING) pixels[fill[cellOf[v]]++] = Pixel{m_vertices[v].x, m_vertices[v].y, static_cast<Id>(v)};
    }
    for (std::size_t c = 0; c < cells; ++c) {
        Pixel* first = pixels.Data() + start[c];
        Pixel* last = pixels.Data() + start[c + 1];
        if (first == last) continue;
        // A crowded cell's pixels in x order: each edge looks at those within its x range.
        const bool sorted = last - first > 8;
        if (sorted) std::sort(first, last, [](const Pixel& a, const Pixel& b) { return a.x < b.x; });
        for (Id k = m_cellStart[c]; k < m_cellStart[c + 1]; ++k) {
            const Id ei = m_cellEdges[k];
            const InEdge& e = m_edges[ei];
            const Pixel* p = sorted ? std::lower_bound(first, last, e.xmin, [](const Pixel& q, Int x) { return q.x < x; }) : first;
            for (; p != last; ++p) {
                if (sorted && p->x > e.xmax) break;
                const IPoint at{p->x, p->y};
                if (m_madeBy[p->id].first == ei || m_madeBy[p->id].second == ei) continue;  // its own
                if (p->id == e.va || p->id == e.vb || !InReach(e, at, Cross(e.a, e.b, at))) continue;
                m_splits.Push(Split{ei, p->id});
                m_mayCoincide = true;
            }
        }
    }
}

// ---- The graph ----

// Each edge becomes the chain of its hot pixels in order along it.
void Clipper::BuildPieces() {
    const std::size_t n = m_edges.Size();
    Buffer<Id> start(m_arena, "IT insertion");
    Buffer<Id> sorted(m_arena, "IT insertion");
    start.Fill(n + 1, 0);
    for (const Split& s : m_splits) ++start[s.edge + 1];
    for (std::size_t e = 0; e < n; ++e) start[e + 1] += start[e];
    sorted.Resize(m_splits.Size());
    {
        Buffer<Id> fill(m_arena, "IT insertion");
        fill.Resize(n);
        std::memcpy(fill.Data(), start.Data(), n * sizeof(Id));
        for (const Split& s : m_splits) sorted[fill[s.edge]++] = s.vertex;
    }
    m_pieceStart.Resize(n + 1);
    m_pieces.Reserve(n + m_splits.Size());
    for (std::size_t ei = 0; ei < n; ++ei) {
        m_pieceStart[ei] = static_cast<Id>(m_pieces.Size());
        const InEdge& e = m_edges[ei];
        Id* first = sorted.Data() + start[ei];
        Id* last = sorted.Data() + start[ei + 1];
        if (last - first > 1) {
            const Int dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
            auto along = [&](Id v) {
                const IPoint& p = m_vertices[v];
                return static_cast<Wide>(p.x - e.a.x) * dx + static_cast<Wide>(p.y - e.a.y) * dy;
            };
            std::sort(first, last, [&](Id a, Id b) { return along(a) < along(b); });
        }
        Id from = e.va;
        for (Id* k = first; k != last; ++k) {
            if (*k == from) continue;
            m_pieces.Push(Piece{from, *k, e.mask});
            from = *k;
        }
        if (from != e.vb) m_pieces.Push(Piece{from, e.vb, e.mask});
    }
    m_pieceStart[n] = static_cast<Id>(m_pieces.Size());
}

// Pieces that coincide become one graph edge, which belongs to each input an odd number of
// times; those that cancel go.
void Clipper::MergePieces() {
    const std::size_t nv = m_vertices.Size();
    const std::size_t np = m_pieces.Size();
    Buffer<Id> start(m_arena, "LMT insertion");
    Buffer<Id> byLow(m_arena, "LMT insertion");
    start.Fill(nv + 1, 0);
    for (const Piece& p : m_pieces) ++start[std::min(p.u, p.v) + 1];
    for (std::size_t v = 0; v < nv; ++v) start[v + 1] += start[v];
    byLow.Resize(np);
    {
        Buffer<Id> fill(m_arena, "LMT insertion");
        fill.Resize(nv);
        std::memcpy(fill.Data(), start.Data(), nv * sizeof(Id));
        for (std::size_t k = 0; k < np; ++k) byLow[fill[std::min(m_pieces[k].u, m_pieces[k].v)]++] = static_cast<Id>(k);
    }
    m_pieceEdge.Fill(np, kNone);
    m_graph.Reserve(np);
    for (std::size_t u = 0; u < nv; ++u) {
        Id* first = byLow.Data() + start[u];
        Id* last = byLow.Data() + start[u + 1];
        auto high = [&](Id k) { return std::max(m_pieces[k].u, m_pieces[k].v); };
        if (last - first > 1) std::sort(first, last, [&](Id a, Id b) { return high(a) < high(b); });
        for (Id* k = first; k != last;) {
            const Id v = high(*k);
            std::uint8_t mask = 0;
            Id* group = k;
            for (; k != last && high(*k) == v; ++k) mask ^= m_pieces[*k].mask;
            if (mask == 0) continue;
            const Id g = static_cast<Id>(m_graph.Size());
            m_graph.Push(GraphEdge{static_cast<Id>(u), v, mask});
            for (; group != k; ++group) m_pieceEdge[*group] = g;
        }
    }
}

// The graph of the pieces, each vertex's edges in counter-clockwise order.
void Clipper::BuildGraph() {
    const std::size_t nv = m_vertices.Size();
    if (!m_mayCoincide) {
        // No two input edges overlap and none was bent: every piece is an edge of its own.
        m_graph.Swap(m_pieces);
    } else {
        MergePieces();
        m_pieces.Free();
    }

    const std::size_t ng = m_graph.Size();
    m_outStart.Fill(nv + 1, 0);
    for (const GraphEdge& g : m_graph) {
        ++m_outStart[g.u + 1];
        ++m_outStart[g.v + 1];
    }
    for (std::size_t v = 0; v < nv; ++v) m_outStart[v + 1] += m_outStart[v];
    m_out.Resize(2 * ng);
    {
        Buffer<Id> fill(m_arena, "LMT insertion");
        fill.Resize(nv);
        std::memcpy(fill.Data(), m_outStart.Data(), nv * sizeof(Id));
        for (std::size_t g = 0; g < ng; ++g) {
            m_out[fill[m_graph[g].u]++] = static_cast<Id>(2 * g);
            m_out[fill[m_graph[g].v]++] = static_cast<Id>(2 * g + 1);
        }
    }
    // Counter-clockwise from east: directions in [0, pi) first, then by the turn between them.
    auto head = [&](Id h) { return (h & 1) == 0 ? m_graph[h >> 1].v : m_graph[h >> 1].u; };
    for (std::size_t v = 0; v < nv; ++v) {
        Id* first = m_out.Data() + m_outStart[v];
        Id* last = m_out.Data() + m_outStart[v + 1];
        if (last - first < 3) continue;  // two edges are in order either way round
        const IPoint& o = m_vertices[v];
        auto lower = [&](Id h) {
            const IPoint& p = m_vertices[head(h)];
            return p.y < o.y || (p.y == o.y && p.x < o.x);
        };
        std::sort(first, last, [&](Id a, Id b) {
            const bool la = lower(a), lb = lower(b);
            if (la != lb) return lb;
            return Cross(o, m_vertices[head(a)], m_vertices[head(b)]) > 0;
        });
    }
    // The face on the left of a half-edge goes on, at its head, along the half-edge leaving
    // there first clockwise from the way back: round each vertex, the one before.
    m_next.Resize(2 * ng);
    for (std::size_t v = 0; v < nv; ++v) {
        const Id from = m_outStart[v], to = m_outStart[v + 1];
        for (Id k = from; k < to; ++k) m_next[m_out[k] ^ 1] = m_out[k == from ? to - 1 : k - 1];
    }
}

// The face on the left of each half-edge, traced round.
void Clipper::TraceFaces() {
    const std::size_t nh = 2 * m_graph.Size();
    m_face.Fill(nh, kNone);
    for (std::size_t h = 0; h < nh; ++h) {
        if (m_face[h] != kNone) continue;
        const Id f = static_cast<Id>(m_faceFirst.Size());
        m_faceFirst.Push(static_cast<Id>(h));
        for (Id k = static_cast<Id>(h); m_face[k] == kNone; k = m_next[k]) m_face[k] = f;
    }
}

// Which inputs hold the point just below the vertex: the ray down from it, counting the
// edges it crosses (an edge counts when its x range holds the vertex's x, the right end
// excluded, so a ray through a vertex counts once), through the cells of its column.
std::uint8_t Clipper::RayParity(Id vertex, Id query) {
    const IPoint& p = m_vertices[vertex];
    const Id cell = CellOf(p);
    const Id column = cell % m_nx;
    std::uint8_t parity = 0;
    for (Id r = cell / m_nx + 1; r-- > 0;) {
        const Id c = r * m_nx + column;
        for (Id k = m_cellStart[c]; k < m_cellStart[c + 1]; ++k) {
            const Id ei = m_cellEdges[k];
            for (Id piece = m_pieceStart[ei]; piece < m_pieceStart[ei + 1]; ++piece) {
                const Id g = m_mayCoincide ? m_pieceEdge[piece] : piece;
                if (g == kNone || m_stamp[g] == query) continue;
                m_stamp[g] = query;
                const IPoint* a = &m_vertices[m_graph[g].u];
                const IPoint* b = &m_vertices[m_graph[g].v];
                if (a->x > b->x) std::swap(a, b);
                if (!(a->x <= p.x && p.x < b->x)) continue;
                if (Cross(*a, *b, p) > 0) parity ^= m_graph[g].mask;
            }
        }
    }
    return parity;
}

// Each face's inputs. Across an edge they change by the edge's inputs. Every separate part of
// the graph starts from its outer face, which lies below its lowest vertex: outside everything
// for the part that holds the lowest vertex of all, else found by a ray.
void Clipper::FindParities() {
    const std::size_t nv = m_vertices.Size();
    const std::size_t nf = m_faceFirst.Size();
    m_parity.Fill(nf, 0xFF);
    Buffer<Id> queue(m_arena, "polygon node creation");
    queue.Reserve(nf);
    std::size_t reached = 0;
    auto lower = [&](Id a, Id b) {
        const IPoint& p = m_vertices[a];
        const IPoint& q = m_vertices[b];
        return p.y < q.y || (p.y == q.y && p.x < q.x);
    };
    // From the part's outer face, which lies below its lowest vertex: every edge there points
    // into [0, pi), and the last counter-clockwise has that face on its left.
    auto spread = [&](Id low, std::uint8_t parity) {
        Id last = m_out[m_outStart[low]];
        const auto head = [&](Id h) { return m_vertices[(h & 1) == 0 ? m_graph[h >> 1].v : m_graph[h >> 1].u]; };
        for (Id k = m_outStart[low] + 1; k < m_outStart[low + 1]; ++k)
            if (Cross(m_vertices[low], head(last), head(m_out[k])) > 0) last = m_out[k];
        const Id outer = m_face[last];
        m_parity[outer] = parity;
        queue.Resize(0);
        queue.Push(outer);
        for (std::size_t q = 0; q < queue.Size(); ++q) {
            const Id f = queue[q];
            const Id first = m_faceFirst[f];
            Id h = first;
            do {
                const Id across = m_face[h ^ 1];
                if (m_parity[across] == 0xFF) {
                    m_parity[across] = m_parity[f] ^ m_graph[h >> 1].mask;
                    queue.Push(across);
                }
                h = m_next[h];
            } while (h != first);
        }
        reached += queue.Size();
    };
    // The part holding the lowest vertex of all lies outside every other.
    Id globalLow = kNone;
    for (std::size_t v = 0; v < nv; ++v)
        if (m_outStart[v] != m_outStart[v + 1] && (globalLow == kNone || lower(static_cast<Id>(v), globalLow))) globalLow = static_cast<Id>(v);
    spread(globalLow, 0);
    if (reached == nf) return;

    // Other parts: found by a walk over their vertices, each started by a ray from its lowest.
    m_stamp.Fill(m_graph.Size(), kNone);
    Buffer<std::uint8_t> seen(m_arena, "polygon node creation");
    Buffer<Id> part(m_arena, "polygon node creation");
    seen.Fill(nv, 0);
    Id query = 0;
    for (std::size_t s = 0; s < nv; ++s) {
        if (seen[s] != 0 || m_outStart[s] == m_outStart[s + 1] || m_parity[m_face[m_out[m_outStart[s]]]] != 0xFF) continue;
        part.Resize(0);
        part.Push(static_cast<Id>(s));
        seen[s] = 1;
        Id low = static_cast<Id>(s);
        for (std::size_t q = 0; q < part.Size(); ++q) {
            const Id v = part[q];
            if (lower(v, low)) low = v;
            for (Id k = m_outStart[v]; k < m_outStart[v + 1]; ++k) {
                const Id h = m_out[k];
                const Id w = (h & 1) == 0 ? m_graph[h >> 1].v : m_graph[h >> 1].u;
                if (seen[w] == 0) {
                    seen[w] = 1;
                    part.Push(w);
                }
            }
        }
        spread(low, RayParity(low, query++));
    }
}

// ---- Output ----

void Clipper::EmitRing(const Id* ring, std::size_t n) {
    // Vertices the clipper made where the boundary runs straight on go; input vertices stay.
    const std::size_t before = m_ringVertices.Size();
    for (std::size_t i = 0; i < n; ++i) {
        const Id v = ring[i];
        if (m_inputVertex[v] == CROSSING) {
            const IPoint& prev = m_vertices[ring[i == 0 ? n - 1 : i - 1]];
            const IPoint& next = m_vertices[ring[i + 1 == n ? 0 : i + 1]];
            if (Cross(prev, m_vertices[v], next) == 0 && m_outStart[v + 1] - m_outStart[v] == 2) continue;
        }
        m_ringVertices.Push(v);
    }
    if (m_ringVertices.Size() - before < 3) {
        m_ringVertices.Resize(before);
        return;
    }
    m_ringStart.Push(static_cast<Id>(before));
}

void Clipper::Output(gpc_op op, gpc_polygon* out) {
    const std::size_t nf = m_faceFirst.Size();
    const std::size_t nh = 2 * m_graph.Size();
    const std::size_t nv = m_vertices.Size();
    Buffer<std::uint8_t> in(m_arena, "polygon node creation");
    in.Resize(nf);
    for (std::size_t f = 0; f < nf; ++f) {
        const bool s = (m_parity[f] & IN_SUBJ) != 0, c = (m_parity[f] & IN_CLIP) != 0;
        switch (op) {
        case GPC_DIFF: in[f] = s && !c; break;
        case GPC_INT: in[f] = s && c; break;
        case GPC_XOR: in[f] = s != c; break;
        default: in[f] = s || c; break;
        }
    }
    auto boundary = [&](Id h) { return in[m_face[h]] != 0 && in[m_face[h ^ 1]] == 0; };
    auto tail = [&](Id h) { return (h & 1) == 0 ? m_graph[h >> 1].u : m_graph[h >> 1].v; };

    Buffer<std::uint8_t> used(m_arena, "vertex node creation");
    Buffer<Id> ring(m_arena, "vertex node creation");
    Buffer<Id> place(m_arena, "vertex node creation");  // a vertex's position in `ring` while on it
    used.Fill(nh, 0);
    place.Fill(nv, kNone);
    for (std::size_t start = 0; start < nh; ++start) {
        if (used[start] != 0 || !boundary(static_cast<Id>(start))) continue;
        // Round the region's boundary with the region on the left: at each vertex the next
        // boundary half-edge clockwise from the way back. A vertex met again closes a loop,
        // which leaves as a ring of its own.
        ring.Resize(0);
        Id h = static_cast<Id>(start);
        do {
            used[h] = 1;
            const Id v = tail(h);
            if (place[v] != kNone) {
                const std::size_t from = place[v];
                EmitRing(ring.Data() + from, ring.Size() - from);
                for (std::size_t k = from + 1; k < ring.Size(); ++k) place[ring[k]] = kNone;
                ring.Resize(from + 1);
            } else {
                place[v] = static_cast<Id>(ring.Size());
                ring.Push(v);
            }
            Id g = m_next[h];
            while (!boundary(g)) g = m_next[g ^ 1];
            h = g;
        } while (h != start && used[h] == 0);
        EmitRing(ring.Data(), ring.Size());
        for (Id v : ring) place[v] = kNone;
    }

    const std::size_t count = m_ringStart.Size();
    m_ringStart.Push(static_cast<Id>(m_ringVertices.Size()));
    gpc_polygon result{0, nullptr, nullptr};
    try {
        result.hole = AllocArray<std::int32_t>(count, "hole flag table creation");
        result.contours = AllocArray<gpc_contour>(count, "contour creation");
        for (std::size_t c = 0; c < count; ++c) {
            const Id from = m_ringStart[c], to = m_ringStart[c + 1];
            const std::size_t n = to - from;
            gpc_contour& contour = result.contours[c];
            contour.vertex_count = 0;
            contour.vertices = nullptr;
            result.contour_count = static_cast<std::int32_t>(c + 1);
            contour.vertices = AllocArray<gpc_point>(n, "vertex creation");
            contour.vertex_count = static_cast<std::int32_t>(n);
            // The turn at the lowest vertex gives the way round: clockwise rings are holes.
            std::size_t low = 0;
            for (std::size_t k = 0; k < n; ++k) {
                const IPoint& p = m_vertices[m_ringVertices[from + k]];
                const IPoint& l = m_vertices[m_ringVertices[from + low]];
                if (p.y < l.y || (p.y == l.y && p.x < l.x)) low = k;
                contour.vertices[k] = gpc_point{static_cast<double>(p.x) * m_unit, static_cast<double>(p.y) * m_unit};
            }
            const IPoint& prev = m_vertices[m_ringVertices[from + (low == 0 ? n - 1 : low - 1)]];
            const IPoint& next = m_vertices[m_ringVertices[from + (low + 1 == n ? 0 : low + 1)]];
            result.hole[c] = Cross(prev, m_vertices[m_ringVertices[from + low]], next) < 0 ? 1 : 0;
        }
    } catch (const AllocFailure&) {
        gpc_free_polygon(&result);
        throw;
    }
    *out = result;
}

void Clipper::Run(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip, double step, gpc_polygon* out) {
    if ((op == GPC_DIFF || op == GPC_INT) && subject->contour_count > 0 && clip->contour_count > 0)
        Prefilter(op, subject, clip);
    ChooseGrid(subject, clip, step);
    ReserveVertices(subject, clip);
    BuildEdges(subject, SUBJ);
    BuildEdges(clip, CLIP);
    m_inputCount = m_vertices.Size();
    if (m_edges.Size() == 0) return;
    BuildCells();
    FindCrossings();
    MergeCrossings();
    m_table.Free();
    SnapToHotPixels();
    m_madeBy.Free();
    BuildPieces();
    m_splits.Free();
    BuildGraph();
    if (m_graph.Size() == 0) return;
    TraceFaces();
    FindParities();
    Output(op, out);
}

bool Finite(const gpc_polygon* p) {
    for (std::int32_t c = 0; c < p->contour_count; ++c) {
        const gpc_contour& contour = p->contours[c];
        if (contour.vertices == nullptr) continue;
        for (std::int32_t i = 0; i < contour.vertex_count; ++i)
            if (!std::isfinite(contour.vertices[i].x) || !std::isfinite(contour.vertices[i].y)) return false;
    }
    return true;
}

}  // namespace

bool gpc_polygon_clip_on_grid(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip, gpc_polygon* result,
                              double step) {
    const gpc_polygon none{0, nullptr, nullptr};
    if (subject == nullptr) subject = &none;
    if (clip == nullptr) clip = &none;
    const bool aliased = result == subject || result == clip;
    gpc_polygon made{0, nullptr, nullptr};
    const bool subjectEmpty = subject->contour_count <= 0;
    const bool clipEmpty = clip->contour_count <= 0;
    const bool trivial = (subjectEmpty && clipEmpty) || (subjectEmpty && (op == GPC_DIFF || op == GPC_INT)) ||
                         (clipEmpty && op == GPC_INT);
    if (!trivial) {
        if (!Finite(subject) || !Finite(clip)) {
            CORE_REPORT(CORE_ERROR, "Polygon clip refused: a coordinate is not a finite number.");
            if (!aliased) *result = made;
            return false;
        }
        try {
            Clipper clipper;
            clipper.Run(op, subject, clip, step, &made);
        } catch (const AllocFailure& failure) {
            ReportAllocFailure(failure.what);
            if (!aliased) *result = gpc_polygon{0, nullptr, nullptr};
            return false;
        }
    }
    if (aliased) gpc_free_polygon(result);
    *result = made;
    return true;
}

bool gpc_polygon_clip(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip, gpc_polygon* result) {
    return gpc_polygon_clip_on_grid(op, subject, clip, result, 0);
}

void gpc_free_polygon(gpc_polygon* polygon) {
    if (polygon == nullptr) return;
    if (polygon->contours != nullptr) {
        for (std::int32_t c = 0; c < polygon->contour_count; ++c) std::free(polygon->contours[c].vertices);
    }
    std::free(polygon->hole);
    std::free(polygon->contours);
    polygon->hole = nullptr;
    polygon->contours = nullptr;
    polygon->contour_count = 0;
}

bool gpc_append_contour(gpc_polygon* polygon, const gpc_contour* contour, std::int32_t hole) {
    const std::int32_t n = polygon->contour_count < 0 ? 0 : polygon->contour_count;
    const std::int32_t vertices = contour != nullptr && contour->vertex_count > 0 && contour->vertices != nullptr
                                      ? contour->vertex_count
                                      : 0;
    std::int32_t* holes = nullptr;
    gpc_contour* contours = nullptr;
    gpc_point* points = nullptr;
    const char* what = nullptr;
    try {
        what = "contour hole addition";
        holes = AllocArray<std::int32_t>(static_cast<std::size_t>(n) + 1, what);
        what = "contour addition";
        contours = AllocArray<gpc_contour>(static_cast<std::size_t>(n) + 1, what);
        points = AllocArray<gpc_point>(static_cast<std::size_t>(vertices), what);
    } catch (const AllocFailure& failure) {
        std::free(holes);
        std::free(contours);
        ReportAllocFailure(failure.what);
        return false;
    }
    if (n > 0) {
        std::memcpy(holes, polygon->hole, static_cast<std::size_t>(n) * sizeof(std::int32_t));
        std::memcpy(contours, polygon->contours, static_cast<std::size_t>(n) * sizeof(gpc_contour));
    }
    if (vertices > 0) std::memcpy(points, contour->vertices, static_cast<std::size_t>(vertices) * sizeof(gpc_point));
    holes[n] = hole;
    contours[n] = gpc_contour{vertices, points};
    std::free(polygon->hole);
    std::free(polygon->contours);
    polygon->hole = holes;
    polygon->contours = contours;
    polygon->contour_count = n + 1;
    return true;
}

PolygonClipAllocFunc SetPolygonClipAllocator(PolygonClipAllocFunc allocator) {
    PolygonClipAllocFunc previous = g_Allocator;
    g_Allocator = allocator;
    return previous;
}
