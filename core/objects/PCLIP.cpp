#include "core/objects/PCLIP.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "orbel/BASEKITS.h"

namespace {

constexpr double kEpsilon = DBL_EPSILON;
constexpr double kMax = DBL_MAX;

PolygonClipAllocFunc g_Allocator = nullptr;

enum : int { CLIP = 0, SUBJ = 1 };
enum : int { ABOVE = 0, BELOW = 1 };
enum : int { SINGLE = 0, BUNDLE_HEAD = 1, BUNDLE_TAIL = 2 };
enum : int { H_NONE = 0, H_BOTTOM = 1, H_TOP = 2 };

// Horizontal state of one input, advanced at each edge by [state][2 * (exists - 1) + parity].
constexpr int kNextHorizontal[3][6] = {
    {H_BOTTOM, H_TOP, H_TOP, H_BOTTOM, H_NONE, H_NONE},
    {H_NONE, H_NONE, H_NONE, H_NONE, H_TOP, H_TOP},
    {H_NONE, H_NONE, H_NONE, H_NONE, H_BOTTOM, H_BOTTOM},
};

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

struct OutVertex {
    double x;
    double y;
    OutVertex* next;
};

// An output contour while it grows. proxy leads to the record that holds the merged vertex
// list (itself at first); records merged away point on to the survivor and so read inactive.
struct OutPolygon {
    int active;
    int hole;
    std::int32_t count;
    OutVertex* head;
    OutVertex* tail;
    OutPolygon* next;
    OutPolygon* proxy;
};

struct Edge {
    gpc_point vertex;
    gpc_point bot;
    gpc_point top;
    double xb;
    double xt;
    double dx;
    int type;
    int bundle[2][2];
    int bside[2];
    int bstate[2];
    OutPolygon* outp[2];
    Edge* prev;
    Edge* next;
    Edge* pred;
    Edge* succ;
    Edge* nextBound;
};

struct LmtNode {
    double y;
    Edge* firstBound;
};

struct StNode {
    Edge* edge;
    double xb;
    double xt;
    double dx;
    StNode* prev;
};

struct ItNode {
    Edge* e0;
    Edge* e1;
    double x;
    double y;
    ItNode* next;
};

// Chunks of records of one kind, each chunk one allocation, all freed together.
template <typename T, std::size_t kChunk>
class Pool {
public:
    explicit Pool(const char* what) : m_what(what) {}
    ~Pool() {
        Reset();
        std::free(m_chunks);
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    T* Take() {
        if (m_used == kChunk || m_chunks == nullptr) {
            auto* chunk = static_cast<Chunk*>(Allocate(sizeof(Chunk)));
            if (chunk == nullptr) throw AllocFailure{m_what};
            chunk->next = m_chunks;
            m_chunks = chunk;
            m_used = 0;
        }
        return &m_chunks->items[m_used++];
    }
    // Everything taken is given back; one chunk stays for the next round.
    void Reset() {
        while (m_chunks != nullptr && m_chunks->next != nullptr) {
            Chunk* next = m_chunks->next;
            std::free(m_chunks);
            m_chunks = next;
        }
        m_used = 0;
    }

private:
    struct Chunk {
        Chunk* next;
        T items[kChunk];
    };
    const char* m_what;
    Chunk* m_chunks = nullptr;
    std::size_t m_used = 0;
};

bool Equal(double a, double b) { return std::fabs(a - b) <= kEpsilon; }

struct Box {
    double xmin, ymin, xmax, ymax;
};

// Everything one call builds; the destructor frees it on every way out.
class Clipper {
public:
    Clipper() = default;
    ~Clipper() {
        std::free(m_edges[0]);
        std::free(m_edges[1]);
        std::free(m_scratch);
        std::free(m_bounds);
        std::free(m_boundScratch);
        std::free(m_lmt);
        std::free(m_sbt);
        std::free(m_st);
        std::free(m_skip[0]);
        std::free(m_skip[1]);
        std::free(m_boxes[0]);
        std::free(m_boxes[1]);
    }
    Clipper(const Clipper&) = delete;
    Clipper& operator=(const Clipper&) = delete;

    void Run(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip, gpc_polygon* out);

private:
    void Prefilter(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip);
    void BuildEdges(const gpc_polygon* p, int type, gpc_op op);
    void AddBound(Edge* first);
    gpc_point* GrowScratch(std::size_t n);
    void AddY(double y);
    void BuildLmt();
    void Sweep(gpc_op op);
    void BuildIntersections(Edge* aet, double dy);
    void Output(gpc_polygon* out);

    OutPolygon* NewMinimum(Edge* edge, double x, double y);
    static OutPolygon* Find(OutPolygon* p);
    void AddLeft(OutPolygon* p, double x, double y);
    void AddRight(OutPolygon* p, double x, double y);
    static void MergeLeft(OutPolygon* p, OutPolygon* q);
    static void MergeRight(OutPolygon* p, OutPolygon* q);

    Edge* m_edges[2] = {nullptr, nullptr};
    gpc_point* m_scratch = nullptr;  // one contour's kept vertices while its edges are made
    std::size_t m_scratchCapacity = 0;
    unsigned char* m_skip[2] = {nullptr, nullptr};
    Box* m_boxes[2] = {nullptr, nullptr};

    // Bounds in the order they are made; sorted into the local minima table.
    Edge** m_bounds = nullptr;
    Edge** m_boundScratch = nullptr;
    std::size_t m_boundCount = 0;
    std::size_t m_boundCapacity = 0;
    LmtNode* m_lmt = nullptr;
    std::size_t m_lmtCount = 0;

    // The beam boundaries: every kept vertex y, then sorted and made distinct.
    double* m_sbt = nullptr;
    std::size_t m_sbtCount = 0;
    std::size_t m_sbtCapacity = 0;

    StNode* m_st = nullptr;  // one node per edge, reused every beam
    std::size_t m_edgeCount = 0;

    Pool<ItNode, 256> m_it{"IT insertion"};
    ItNode* m_itList = nullptr;
    Pool<OutPolygon, 256> m_polygons{"polygon node creation"};
    Pool<OutVertex, 1024> m_vertices{"vertex node creation"};
    OutPolygon* m_outList = nullptr;
};

OutPolygon* Clipper::Find(OutPolygon* p) {
    OutPolygon* root = p;
    while (root->proxy != root) root = root->proxy;
    while (p->proxy != root) {
        OutPolygon* next = p->proxy;
        p->proxy = root;
        p = next;
    }
    return root;
}

OutPolygon* Clipper::NewMinimum(Edge* edge, double x, double y) {
    OutPolygon* p = m_polygons.Take();
    OutVertex* v = m_vertices.Take();
    *v = OutVertex{x, y, nullptr};
    *p = OutPolygon{1, 0, 1, v, v, m_outList, nullptr};
    p->proxy = p;
    m_outList = p;
    edge->outp[ABOVE] = p;
    return p;
}

void Clipper::AddLeft(OutPolygon* p, double x, double y) {
    if (p == nullptr) return;
    OutPolygon* r = Find(p);
    OutVertex* v = m_vertices.Take();
    *v = OutVertex{x, y, r->head};
    r->head = v;
    if (r->tail == nullptr) r->tail = v;
    ++r->count;
}

void Clipper::AddRight(OutPolygon* p, double x, double y) {
    if (p == nullptr) return;
    OutPolygon* r = Find(p);
    OutVertex* v = m_vertices.Take();
    *v = OutVertex{x, y, nullptr};
    if (r->tail != nullptr)
        r->tail->next = v;
    else
        r->head = v;
    r->tail = v;
    ++r->count;
}

// p's list goes in front of q's; q's contour is a hole.
void Clipper::MergeLeft(OutPolygon* p, OutPolygon* q) {
    if (p == nullptr || q == nullptr) return;
    OutPolygon* target = Find(q);
    target->hole = 1;
    OutPolygon* source = Find(p);
    if (source == target) return;
    if (source->head != nullptr) {
        source->tail->next = target->head;
        if (target->tail == nullptr) target->tail = source->tail;
        target->head = source->head;
    }
    target->count += source->count;
    source->head = source->tail = nullptr;
    source->count = 0;
    source->active = 0;
    source->proxy = target;
}

// p's list goes behind q's; q's contour is not a hole.
void Clipper::MergeRight(OutPolygon* p, OutPolygon* q) {
    if (p == nullptr || q == nullptr) return;
    OutPolygon* target = Find(q);
    target->hole = 0;
    OutPolygon* source = Find(p);
    if (source == target) return;
    if (source->head != nullptr) {
        if (target->tail != nullptr)
            target->tail->next = source->head;
        else
            target->head = source->head;
        target->tail = source->tail;
    }
    target->count += source->count;
    source->head = source->tail = nullptr;
    source->count = 0;
    source->active = 0;
    source->proxy = target;
}

Box BoxOf(const gpc_contour& c) {
    Box b{kMax, kMax, -kMax, -kMax};
    if (c.vertices == nullptr) return b;
    for (std::int32_t i = 0; i < c.vertex_count; ++i) {
        b.xmin = std::min(b.xmin, c.vertices[i].x);
        b.ymin = std::min(b.ymin, c.vertices[i].y);
        b.xmax = std::max(b.xmax, c.vertices[i].x);
        b.ymax = std::max(b.ymax, c.vertices[i].y);
    }
    return b;
}

// Contours whose boxes meet nothing of the other input are marked to be skipped: a clip contour
// for difference and intersection, a subject contour for intersection.
void Clipper::Prefilter(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip) {
    const std::size_t ns = static_cast<std::size_t>(subject->contour_count);
    const std::size_t nc = static_cast<std::size_t>(clip->contour_count);
    m_boxes[SUBJ] = AllocArray<Box>(ns, "Bounding box creation");
    m_boxes[CLIP] = AllocArray<Box>(nc, "Bounding box creation");
    m_skip[SUBJ] = AllocArray<unsigned char>(ns, "overlap table creation");
    m_skip[CLIP] = AllocArray<unsigned char>(nc, "overlap table creation");
    for (std::size_t i = 0; i < ns; ++i) m_boxes[SUBJ][i] = BoxOf(subject->contours[i]);
    for (std::size_t i = 0; i < nc; ++i) m_boxes[CLIP][i] = BoxOf(clip->contours[i]);
    std::memset(m_skip[SUBJ], 1, ns);
    std::memset(m_skip[CLIP], 1, nc);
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

void Clipper::AddY(double y) {
    if (m_sbtCount == m_sbtCapacity) {
        const std::size_t capacity = m_sbtCapacity == 0 ? 256 : m_sbtCapacity * 2;
        double* grown = AllocArray<double>(capacity, "scanbeam tree insertion");
        if (m_sbtCount != 0) std::memcpy(grown, m_sbt, m_sbtCount * sizeof(double));
        std::free(m_sbt);
        m_sbt = grown;
        m_sbtCapacity = capacity;
    }
    m_sbt[m_sbtCount++] = y;
}

void Clipper::AddBound(Edge* first) {
    if (m_boundCount == m_boundCapacity) {
        const std::size_t capacity = m_boundCapacity == 0 ? 64 : m_boundCapacity * 2;
        Edge** grown = AllocArray<Edge*>(capacity, "LMT insertion");
        if (m_boundCount != 0) std::memcpy(grown, m_bounds, m_boundCount * sizeof(Edge*));
        std::free(m_bounds);
        m_bounds = grown;
        m_boundCapacity = capacity;
    }
    m_bounds[m_boundCount++] = first;
}

void Clipper::BuildEdges(const gpc_polygon* p, int type, gpc_op op) {
    auto used = [&](std::int32_t c) {
        const gpc_contour& contour = p->contours[c];
        return contour.vertex_count > 0 && contour.vertices != nullptr &&
               (m_skip[type] == nullptr || m_skip[type][c] == 0);
    };
    // A vertex is kept unless both its neighbours share its y.
    auto kept = [](const gpc_contour& contour, std::int32_t i) {
        const std::int32_t n = contour.vertex_count;
        const double y = contour.vertices[i].y;
        return contour.vertices[(i + n - 1) % n].y != y || contour.vertices[(i + 1) % n].y != y;
    };
    std::size_t total = 0;
    for (std::int32_t c = 0; c < p->contour_count; ++c) {
        if (!used(c)) continue;
        for (std::int32_t i = 0; i < p->contours[c].vertex_count; ++i)
            if (kept(p->contours[c], i)) ++total;
    }
    // A contour has no more edges than kept vertices.
    m_edges[type] = AllocArray<Edge>(total, "edge table creation");
    Edge* table = m_edges[type];
    m_edgeCount += total;
    std::size_t nextEdge = 0;
    for (std::int32_t c = 0; c < p->contour_count; ++c) {
        if (!used(c)) continue;
        const gpc_contour& contour = p->contours[c];
        std::size_t n = 0;
        for (std::int32_t i = 0; i < contour.vertex_count; ++i)
            if (kept(contour, i)) ++n;
        if (n == 0) continue;
        if (m_scratchCapacity < n) GrowScratch(n);
        n = 0;
        for (std::int32_t i = 0; i < contour.vertex_count; ++i) {
            if (!kept(contour, i)) continue;
            m_scratch[n++] = contour.vertices[i];
            AddY(contour.vertices[i].y);
        }
        const gpc_point* pts = m_scratch;
        auto Y = [&](std::size_t i) { return pts[i % n].y; };
        auto makeEdge = [&](std::size_t from, std::size_t to) {
            Edge* e = &table[nextEdge++];
            std::memset(static_cast<void*>(e), 0, sizeof(Edge));
            e->vertex = pts[from];
            e->bot = pts[from];
            e->top = pts[to];
            e->xb = e->bot.x;
            e->dx = (e->top.x - e->bot.x) / (e->top.y - e->bot.y);
            e->type = type;
            e->bside[CLIP] = op == GPC_DIFF ? 1 : 0;
            e->bside[SUBJ] = 0;
            return e;
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (Y(i + n - 1) >= Y(i) && Y(i + 1) > Y(i)) {
                Edge* last = nullptr;
                std::size_t k = i;
                do {
                    Edge* e = makeEdge(k % n, (k + 1) % n);
                    if (last != nullptr)
                        last->succ = e;
                    else
                        AddBound(e);
                    e->pred = last;
                    last = e;
                    ++k;
                } while (Y(k + 1) > Y(k));
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (Y(i + n - 1) > Y(i) && Y(i + 1) >= Y(i)) {
                Edge* last = nullptr;
                std::size_t k = i + n;  // kept at n or more while walking back
                do {
                    Edge* e = makeEdge(k % n, (k - 1) % n);
                    if (last != nullptr)
                        last->succ = e;
                    else
                        AddBound(e);
                    e->pred = last;
                    last = e;
                    --k;
                    if (k < n) k += n;
                } while (Y(k - 1) > Y(k));
            }
        }
    }
}

gpc_point* Clipper::GrowScratch(std::size_t n) {
    std::free(m_scratch);
    m_scratch = nullptr;
    m_scratchCapacity = 0;
    m_scratch = AllocArray<gpc_point>(n, "edge table creation");
    m_scratchCapacity = n;
    return m_scratch;
}

// The bounds sorted by minimum y, then bot.x, then dx, keeping the order of making among
// equals (the place each would be inserted at in turn), grouped into one node per y.
void Clipper::BuildLmt() {
    const std::size_t n = m_boundCount;
    if (n == 0) return;
    auto less = [](const Edge* a, const Edge* b) {
        if (a->bot.y != b->bot.y) return a->bot.y < b->bot.y;
        if (a->bot.x != b->bot.x) return a->bot.x < b->bot.x;
        return a->dx < b->dx;
    };
    m_boundScratch = AllocArray<Edge*>(n, "LMT insertion");
    // Bottom-up merge sort: stable and free of any assumption about the comparison.
    Edge** from = m_bounds;
    Edge** to = m_boundScratch;
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t a = lo, b = mid, o = lo;
            while (a < mid && b < hi) to[o++] = less(from[b], from[a]) ? from[b++] : from[a++];
            while (a < mid) to[o++] = from[a++];
            while (b < hi) to[o++] = from[b++];
        }
        std::swap(from, to);
    }
    m_lmt = AllocArray<LmtNode>(n, "LMT insertion");
    for (std::size_t i = 0; i < n; ++i) {
        Edge* e = from[i];
        e->nextBound = nullptr;
        if (m_lmtCount > 0 && m_lmt[m_lmtCount - 1].y == e->bot.y) {
            from[i - 1]->nextBound = e;
        } else {
            m_lmt[m_lmtCount++] = LmtNode{e->bot.y, e};
        }
    }
}

void Clipper::BuildIntersections(Edge* aet, double dy) {
    StNode* st = nullptr;
    std::size_t used = 0;
    for (Edge* edge = aet; edge != nullptr; edge = edge->next) {
        if (edge->bstate[ABOVE] != BUNDLE_HEAD && edge->bundle[ABOVE][CLIP] == 0 && edge->bundle[ABOVE][SUBJ] == 0)
            continue;
        StNode** slot = &st;
        while (*slot != nullptr) {
            StNode* s = *slot;
            const double den = (s->xt - s->xb) - (edge->xt - edge->xb);
            if (edge->xt >= s->xt || edge->dx == s->dx || std::fabs(den) <= kEpsilon) break;
            const double r = (edge->xb - s->xb) / den;
            ItNode* it = m_it.Take();
            *it = ItNode{s->edge, edge, s->xb + r * (s->xt - s->xb), r * dy, nullptr};
            ItNode** at = &m_itList;
            while (*at != nullptr && (*at)->y <= it->y) at = &(*at)->next;
            it->next = *at;
            *at = it;
            slot = &s->prev;
        }
        StNode* node = &m_st[used++];
        *node = StNode{edge, edge->xb, edge->xt, edge->dx, *slot};
        *slot = node;
    }
}

void Clipper::Sweep(gpc_op op) {
    int parity[2] = {op == GPC_DIFF ? 1 : 0, 0};  // [clip, subject]
    Edge* aet = nullptr;
    std::size_t nextLmt = 0;
    auto combine = [op](int c, int s) {
        switch (op) {
        case GPC_DIFF:
        case GPC_INT: return c & s;
        case GPC_XOR: return c ^ s;
        default: return c | s;
        }
    };

    for (std::size_t beam = 0; beam < m_sbtCount; ++beam) {
        const double yb = m_sbt[beam];
        const bool hasTop = beam + 1 < m_sbtCount;
        const double yt = hasTop ? m_sbt[beam + 1] : yb;
        const double dy = yt - yb;

        // New bounds join the active edges, ordered by x, then slope.
        if (nextLmt < m_lmtCount && m_lmt[nextLmt].y == yb) {
            for (Edge* bound = m_lmt[nextLmt].firstBound; bound != nullptr; bound = bound->nextBound) {
                Edge** slot = &aet;
                Edge* before = nullptr;
                while (*slot != nullptr && !(bound->xb < (*slot)->xb || (bound->xb == (*slot)->xb && bound->dx < (*slot)->dx))) {
                    before = *slot;
                    slot = &(*slot)->next;
                }
                bound->next = *slot;
                bound->prev = before;
                if (*slot != nullptr) (*slot)->prev = bound;
                *slot = bound;
            }
            ++nextLmt;
        }

        // Coincident edges going on above the beam are bundled: the last of a run is the head
        // and carries the run's flags.
        for (Edge* e = aet; e != nullptr; e = e->next) {
            e->bundle[ABOVE][e->type] = e->top.y != yb ? 1 : 0;
            e->bundle[ABOVE][!e->type] = 0;
            e->bstate[ABOVE] = SINGLE;
        }
        if (aet != nullptr) {
            Edge* e0 = aet;
            for (Edge* e = aet->next; e != nullptr; e = e->next) {
                if (e->bundle[ABOVE][e->type] == 0) continue;
                if (Equal(e0->xb, e->xb) && Equal(e0->dx, e->dx) && e0->top.y != yb) {
                    e->bundle[ABOVE][e->type] ^= e0->bundle[ABOVE][e->type];
                    e->bundle[ABOVE][!e->type] = e0->bundle[ABOVE][!e->type];
                    e->bstate[ABOVE] = BUNDLE_HEAD;
                    e0->bundle[ABOVE][CLIP] = 0;
                    e0->bundle[ABOVE][SUBJ] = 0;
                    e0->bstate[ABOVE] = BUNDLE_TAIL;
                }
                e0 = e;
            }
        }

        int horiz[2] = {H_NONE, H_NONE};
        OutPolygon* cf = nullptr;
        double px = -kMax;
        for (Edge* edge = aet; edge != nullptr; edge = edge->next) {
            int exists[2];
            exists[CLIP] = edge->bundle[ABOVE][CLIP] + (edge->bundle[BELOW][CLIP] << 1);
            exists[SUBJ] = edge->bundle[ABOVE][SUBJ] + (edge->bundle[BELOW][SUBJ] << 1);
            if (exists[CLIP] == 0 && exists[SUBJ] == 0) continue;

            edge->bside[CLIP] = parity[CLIP];
            edge->bside[SUBJ] = parity[SUBJ];
            int h[2] = {horiz[CLIP] != H_NONE ? 1 : 0, horiz[SUBJ] != H_NONE ? 1 : 0};
            bool contributing;
            switch (op) {
            case GPC_DIFF:
            case GPC_INT:
                contributing = (exists[CLIP] && (parity[SUBJ] || h[SUBJ])) ||
                               (exists[SUBJ] && (parity[CLIP] || h[CLIP])) ||
                               (exists[CLIP] && exists[SUBJ] && parity[CLIP] == parity[SUBJ]);
                break;
            case GPC_XOR: contributing = exists[CLIP] || exists[SUBJ]; break;
            default:
                contributing = (exists[CLIP] && (!parity[SUBJ] || h[SUBJ])) ||
                               (exists[SUBJ] && (!parity[CLIP] || h[CLIP])) ||
                               (exists[CLIP] && exists[SUBJ] && parity[CLIP] == parity[SUBJ]);
                break;
            }
            int P[2], B[2], T[2], L[2];
            for (int k = 0; k < 2; ++k) {
                P[k] = parity[k];
                B[k] = parity[k] ^ edge->bundle[ABOVE][k];
                T[k] = parity[k] ^ h[k];
                L[k] = parity[k] ^ h[k] ^ edge->bundle[BELOW][k];
            }
            const int br = combine(P[CLIP], P[SUBJ]);
            const int bl = combine(B[CLIP], B[SUBJ]);
            const int tr = combine(T[CLIP], T[SUBJ]);
            const int tl = combine(L[CLIP], L[SUBJ]);

            parity[CLIP] ^= edge->bundle[ABOVE][CLIP];
            parity[SUBJ] ^= edge->bundle[ABOVE][SUBJ];
            for (int k = 0; k < 2; ++k)
                if (exists[k] != 0) horiz[k] = kNextHorizontal[horiz[k]][2 * (exists[k] - 1) + parity[k]];

            if (!contributing) continue;
            const double x = edge->xb;
            const double y = yb;
            switch (tr + (tl << 1) + (br << 2) + (bl << 3)) {
            case 1:  // external maximum
                if (x != px) {
                    AddLeft(cf, x, y);
                    px = x;
                }
                MergeRight(cf, edge->outp[BELOW]);
                cf = nullptr;
                break;
            case 2:  // external left intermediate
                AddLeft(edge->outp[BELOW], x, y);
                px = x;
                cf = edge->outp[BELOW];
                break;
            case 4:  // external right intermediate
                if (x != px) {
                    AddRight(cf, x, y);
                    px = x;
                }
                edge->outp[ABOVE] = cf;
                cf = nullptr;
                break;
            case 5:  // right edge
                if (edge->bot.y == yb) AddRight(edge->outp[BELOW], x, y);
                edge->outp[ABOVE] = edge->outp[BELOW];
                px = x;
                break;
            case 6:  // internal maximum and minimum
                if (x != px) {
                    AddRight(cf, x, y);
                    px = x;
                }
                MergeLeft(cf, edge->outp[BELOW]);
                edge->outp[BELOW] = nullptr;
                cf = NewMinimum(edge, x, y);
                break;
            case 7:  // internal minimum
            case 8:  // external minimum
                cf = NewMinimum(edge, x, y);
                px = x;
                break;
            case 9:  // external maximum and minimum
                if (x != px) {
                    AddLeft(cf, x, y);
                    px = x;
                }
                MergeRight(cf, edge->outp[BELOW]);
                edge->outp[BELOW] = nullptr;
                cf = NewMinimum(edge, x, y);
                break;
            case 10:  // left edge
                if (edge->bot.y == yb) AddLeft(edge->outp[BELOW], x, y);
                edge->outp[ABOVE] = edge->outp[BELOW];
                px = x;
                break;
            case 11:  // internal left intermediate
                if (x != px) {
                    AddLeft(cf, x, y);
                    px = x;
                }
                edge->outp[ABOVE] = cf;
                cf = nullptr;
                break;
            case 13:  // internal right intermediate
                AddRight(edge->outp[BELOW], x, y);
                px = x;
                cf = edge->outp[BELOW];
                edge->outp[BELOW] = nullptr;
                break;
            case 14:  // internal maximum
                if (x != px) {
                    AddRight(cf, x, y);
                    px = x;
                }
                MergeLeft(cf, edge->outp[BELOW]);
                cf = nullptr;
                edge->outp[BELOW] = nullptr;
                break;
            default: break;
            }
        }

        // Edges ending here leave; the rest get their x at the top of the beam.
        for (Edge* edge = aet; edge != nullptr;) {
            Edge* next = edge->next;
            if (edge->top.y == yb) {
                Edge* prev = edge->prev;
                if (prev != nullptr)
                    prev->next = next;
                else
                    aet = next;
                if (next != nullptr) next->prev = prev;
                if (edge->bstate[BELOW] == BUNDLE_HEAD && prev != nullptr && prev->bstate[BELOW] == BUNDLE_TAIL) {
                    prev->outp[BELOW] = edge->outp[BELOW];
                    prev->bstate[BELOW] = SINGLE;
                    if (prev->prev != nullptr && prev->prev->bstate[BELOW] == BUNDLE_TAIL)
                        prev->bstate[BELOW] = BUNDLE_HEAD;
                }
            } else if (hasTop) {
                edge->xt = edge->top.y == yt ? edge->top.x : edge->bot.x + edge->dx * (yt - edge->bot.y);
            }
            edge = next;
        }
        if (!hasTop) continue;

        m_it.Reset();
        m_itList = nullptr;
        BuildIntersections(aet, dy);
        for (ItNode* node = m_itList; node != nullptr; node = node->next) {
            Edge* e0 = node->e0;
            Edge* e1 = node->e1;
            const bool above0 = e0->bundle[ABOVE][CLIP] || e0->bundle[ABOVE][SUBJ];
            const bool above1 = e1->bundle[ABOVE][CLIP] || e1->bundle[ABOVE][SUBJ];
            if (above0 && above1) {
                OutPolygon* p = e0->outp[ABOVE];
                OutPolygon* q = e1->outp[ABOVE];
                const double x = node->x;
                const double y = node->y + yb;
                int in[2];
                for (int k = 0; k < 2; ++k) {
                    in[k] = (e0->bundle[ABOVE][k] && !e0->bside[k]) || (e1->bundle[ABOVE][k] && e1->bside[k]) ||
                            (!e0->bundle[ABOVE][k] && !e1->bundle[ABOVE][k] && e0->bside[k] && e1->bside[k]);
                }
                const int tr = combine(in[CLIP], in[SUBJ]);
                const int tl = combine(in[CLIP] ^ e1->bundle[ABOVE][CLIP], in[SUBJ] ^ e1->bundle[ABOVE][SUBJ]);
                const int br = combine(in[CLIP] ^ e0->bundle[ABOVE][CLIP], in[SUBJ] ^ e0->bundle[ABOVE][SUBJ]);
                const int bl = combine(in[CLIP] ^ e1->bundle[ABOVE][CLIP] ^ e0->bundle[ABOVE][CLIP],
                                       in[SUBJ] ^ e1->bundle[ABOVE][SUBJ] ^ e0->bundle[ABOVE][SUBJ]);
                switch (tr + (tl << 1) + (br << 2) + (bl << 3)) {
                case 1:
                    if (p && q) {
                        AddLeft(p, x, y);
                        MergeRight(p, q);
                        e0->outp[ABOVE] = nullptr;
                        e1->outp[ABOVE] = nullptr;
                    }
                    break;
                case 2:
                    if (q) {
                        AddLeft(q, x, y);
                        e0->outp[ABOVE] = q;
                        e1->outp[ABOVE] = nullptr;
                    }
                    break;
                case 4:
                    if (p) {
                        AddRight(p, x, y);
                        e1->outp[ABOVE] = p;
                        e0->outp[ABOVE] = nullptr;
                    }
                    break;
                case 6:
                    if (p && q) {
                        AddRight(p, x, y);
                        MergeLeft(p, q);
                        NewMinimum(e0, x, y);
                        e1->outp[ABOVE] = e0->outp[ABOVE];
                    }
                    break;
                case 7:
                case 8:
                    NewMinimum(e0, x, y);
                    e1->outp[ABOVE] = e0->outp[ABOVE];
                    break;
                case 9:
                    if (p && q) {
                        AddLeft(p, x, y);
                        MergeRight(p, q);
                        NewMinimum(e0, x, y);
                        e1->outp[ABOVE] = e0->outp[ABOVE];
                    }
                    break;
                case 11:
                    if (p) {
                        AddLeft(p, x, y);
                        e1->outp[ABOVE] = p;
                        e0->outp[ABOVE] = nullptr;
                    }
                    break;
                case 13:
                    if (q) {
                        AddRight(q, x, y);
                        e0->outp[ABOVE] = q;
                        e1->outp[ABOVE] = nullptr;
                    }
                    break;
                case 14:
                    if (p && q) {
                        AddRight(p, x, y);
                        MergeLeft(p, q);
                        e0->outp[ABOVE] = nullptr;
                        e1->outp[ABOVE] = nullptr;
                    }
                    break;
                default: break;
                }
            }

            for (int k = 0; k < 2; ++k) {
                if (e0->bundle[ABOVE][k]) e1->bside[k] = !e1->bside[k];
                if (e1->bundle[ABOVE][k]) e0->bside[k] = !e0->bside[k];
            }

            // e1, with the tails of its bundle between e0 and it, goes in front of e0's bundle.
            Edge* first = e0;
            while (first->prev != nullptr && first->prev->bstate[ABOVE] == BUNDLE_TAIL) first = first->prev;
            Edge* runStart = e0->next;
            while (runStart != nullptr && runStart != e1 && runStart->bstate[ABOVE] == BUNDLE_TAIL)
                runStart = runStart->next;
            runStart = runStart == e1 ? e0->next : e1;
            if (runStart == first) continue;
            // Unlink runStart..e1.
            Edge* before = runStart->prev;
            Edge* after = e1->next;
            if (before != nullptr)
                before->next = after;
            else
                aet = after;
            if (after != nullptr) after->prev = before;
            // Link it in front of first.
            Edge* firstPrev = first->prev;
            runStart->prev = firstPrev;
            if (firstPrev != nullptr)
                firstPrev->next = runStart;
            else
                aet = runStart;
            e1->next = first;
            first->prev = e1;
        }

        // Bounds go on with their next edge where an edge ends at the top of the beam.
        for (Edge* edge = aet; edge != nullptr;) {
            Edge* next = edge->next;
            Edge* succ = edge->succ;
            if (edge->top.y == yt && succ != nullptr) {
                succ->outp[BELOW] = edge->outp[ABOVE];
                succ->bstate[BELOW] = edge->bstate[ABOVE];
                succ->bundle[BELOW][CLIP] = edge->bundle[ABOVE][CLIP];
                succ->bundle[BELOW][SUBJ] = edge->bundle[ABOVE][SUBJ];
                Edge* prev = edge->prev;
                if (prev != nullptr)
                    prev->next = succ;
                else
                    aet = succ;
                if (next != nullptr) next->prev = succ;
                succ->prev = prev;
                succ->next = next;
            } else {
                edge->outp[BELOW] = edge->outp[ABOVE];
                edge->bstate[BELOW] = edge->bstate[ABOVE];
                edge->bundle[BELOW][CLIP] = edge->bundle[ABOVE][CLIP];
                edge->bundle[BELOW][SUBJ] = edge->bundle[ABOVE][SUBJ];
                edge->xb = edge->xt;
            }
            edge->outp[ABOVE] = nullptr;
            edge = next;
        }
    }
}

void Clipper::Output(gpc_polygon* out) {
    std::size_t count = 0;
    for (OutPolygon* p = m_outList; p != nullptr; p = p->next) {
        if (p->active != 0 && p->proxy == p && p->count > 2) {
            p->active = p->count;
            ++count;
        } else {
            p->active = 0;
        }
    }
    gpc_polygon result{0, nullptr, nullptr};
    try {
        result.hole = AllocArray<std::int32_t>(count, "hole flag table creation");
        result.contours = AllocArray<gpc_contour>(count, "contour creation");
        std::size_t c = 0;
        for (OutPolygon* p = m_outList; p != nullptr; p = p->next) {
            if (p->active == 0) continue;
            gpc_contour& contour = result.contours[c];
            contour.vertex_count = 0;
            contour.vertices = AllocArray<gpc_point>(static_cast<std::size_t>(p->count), "vertex creation");
            contour.vertex_count = p->count;
            result.hole[c] = p->hole;
            std::int32_t at = p->count - 1;
            for (OutVertex* v = p->head; v != nullptr && at >= 0; v = v->next) contour.vertices[at--] = gpc_point{v->x, v->y};
            ++c;
            result.contour_count = static_cast<std::int32_t>(c);
        }
    } catch (const AllocFailure&) {
        gpc_free_polygon(&result);
        throw;
    }
    *out = result;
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

void Clipper::Run(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip, gpc_polygon* out) {
    if ((op == GPC_DIFF || op == GPC_INT) && subject->contour_count > 0 && clip->contour_count > 0)
        Prefilter(op, subject, clip);
    BuildEdges(subject, SUBJ, op);
    BuildEdges(clip, CLIP, op);
    if (m_boundCount == 0) return;
    BuildLmt();
    std::sort(m_sbt, m_sbt + m_sbtCount);
    m_sbtCount = static_cast<std::size_t>(std::unique(m_sbt, m_sbt + m_sbtCount) - m_sbt);
    m_st = AllocArray<StNode>(m_edgeCount, "ST insertion");
    Sweep(op);
    Output(out);
}

}  // namespace

bool gpc_polygon_clip(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip, gpc_polygon* result) {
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
            clipper.Run(op, subject, clip, &made);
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
