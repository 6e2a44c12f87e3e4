// The vertices of a 100,000-vertex polyline read as a script reads them through the feature
// face, against the same vertices read directly from the polyline, in one run:
// - PointX(i) late-bound, its DISPID looked up once (by DISPID) or by name at every call;
// - Points(i).X late-bound, a point object bound to the vertex made at every call, then X
//   read from it, by DISPID and by name;
// against clsDrawnObject::GetPoint on the same polyline, divided by the unit factor as the
// members do. The reference runs first; each late-bound case reports its ratio to it
// (x_direct).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/loop_clock.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/objects/POLYLINE.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace com = platform::com;

namespace {

constexpr int kVertices = 100000;

double g_directSeconds = 0.0;  // per iteration, left by the reference case

// The polyline every case reads and its feature face, made once.
struct Fixture {
    Fixture() {
        std::vector<clsDPoint> points;
        points.reserve(kVertices);
        for (int i = 0; i < kVertices; ++i)
            points.emplace_back(1000.0 * (i % 1000), 1000.0 * (i / 1000), UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
        line = new clsPolyline(0, kVertices, points.data(), false);
        void* out = nullptr;
        if (SUCCEEDED(line->GetInterface(IID_IMapFeature, &out)))
            face = com::Ptr<com::IDispatch>::adopt(static_cast<IMapFeature*>(out));
    }
    // Kept for the whole run: the face and its wrapper go with the process.
    clsPolyline* line = nullptr;
    com::Ptr<com::IDispatch> face;
};
Fixture& Shared() {
    static Fixture* fixture = new Fixture;
    return *fixture;
}

// The one index argument of the calls, set before each.
struct IndexArgument {
    IndexArgument() {
        com::VariantInit(&index);
        index.vt = com::VT_I4;
        index.lVal = 0;
    }
    IndexArgument(const IndexArgument&) = delete;
    IndexArgument& operator=(const IndexArgument&) = delete;
    com::VARIANT index;
    com::DISPPARAMS args{&index, nullptr, 1, 0};
};

bool IdOf(com::IDispatch* object, const char16_t* name, com::DISPID* id) {
    std::u16string text(name);
    com::LPOLESTR names[] = {text.data()};
    return SUCCEEDED(object->GetIDsOfNames(com::IID_NULL, names, 1, 0, id));
}

void BM_Direct_GetPoint(benchmark::State& state) {
    const clsPolyline* line = Shared().line;
    const double factor = GetUnitFactor();
    double sum = 0.0;
    const LoopClock clock;
    for (auto _ : state) {
        for (int i = 0; i < kVertices; ++i) {
            clsDPoint p(0.0, 0.0, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
            line->GetPoint(i, &p);
            sum += p.x / factor;
        }
    }
    g_directSeconds = clock.PerIteration(state);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// The end of a late-bound case: its reads checked and kept, and its ratio to the reference.
void Finish(benchmark::State& state, const LoopClock& clock, double sum, bool failed) {
    if (failed) state.SkipWithError("a read failed");
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kVertices);
    if (g_directSeconds > 0.0) state.counters["x_direct"] = clock.PerIteration(state) / g_directSeconds;
}

// PointX(i) through Invoke; byName looks the name up at every call, as a script host without
// a cache does.
void PointX(benchmark::State& state, bool byName) {
    com::IDispatch* face = Shared().face.get();
    com::DISPID pointX = 0;
    if (!face || !IdOf(face, u"PointX", &pointX)) {
        state.SkipWithError("no feature face");
        return;
    }
    IndexArgument call;
    double sum = 0.0;
    bool failed = false;
    const LoopClock clock;
    for (auto _ : state) {
        for (int i = 0; i < kVertices; ++i) {
            call.index.lVal = i;
            com::DISPID id = pointX;
            if (byName) IdOf(face, u"PointX", &id);
            com::Variant x;
            failed |=
                FAILED(face->Invoke(id, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, &call.args, &x, nullptr, nullptr));
            sum += x.dblVal;
        }
    }
    Finish(state, clock, sum, failed);
}

// Points(i).X: the point comes out as an object, which the script asks for its dual face
// before it reads X.
void PointsX(benchmark::State& state, bool byName) {
    com::IDispatch* face = Shared().face.get();
    com::DISPID points = 0, xId = 0;
    IndexArgument call;
    {
        com::Variant first;
        com::Ptr<com::IDispatch> dual;
        if (!face || !IdOf(face, u"Points", &points) ||
            FAILED(
                face->Invoke(points, com::IID_NULL, 0, com::DISPATCH_METHOD, &call.args, &first, nullptr, nullptr)) ||
            first.vt != com::VT_UNKNOWN || !first.punkVal ||
            FAILED(first.punkVal->QueryInterface(com::IID_IDispatch, dual.put_void())) ||
            !IdOf(dual.get(), u"X", &xId)) {
            state.SkipWithError("Points gives no dual point");
            return;
        }
    }
    com::DISPPARAMS none{nullptr, nullptr, 0, 0};
    double sum = 0.0;
    bool failed = false;
    const LoopClock clock;
    for (auto _ : state) {
        for (int i = 0; i < kVertices; ++i) {
            call.index.lVal = i;
            com::DISPID method = points, x = xId;
            if (byName) IdOf(face, u"Points", &method);
            com::Variant point;
            face->Invoke(method, com::IID_NULL, 0, com::DISPATCH_METHOD, &call.args, &point, nullptr, nullptr);
            com::Ptr<com::IDispatch> dual;
            if (point.vt == com::VT_UNKNOWN && point.punkVal)
                point.punkVal->QueryInterface(com::IID_IDispatch, dual.put_void());
            if (!dual) {
                failed = true;
                continue;
            }
            if (byName) IdOf(dual.get(), u"X", &x);
            com::Variant value;
            failed |= FAILED(dual->Invoke(x, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, &none, &value, nullptr,
                                          nullptr));
            sum += value.dblVal;
        }
    }
    Finish(state, clock, sum, failed);
}

void BM_Late_PointX_ByDispid(benchmark::State& state) { PointX(state, false); }
void BM_Late_PointX_ByName(benchmark::State& state) { PointX(state, true); }
void BM_Late_PointsX_ByDispid(benchmark::State& state) { PointsX(state, false); }
void BM_Late_PointsX_ByName(benchmark::State& state) { PointsX(state, true); }

}  // namespace

BENCHMARK(BM_Direct_GetPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Late_PointX_ByDispid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Late_PointX_ByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Late_PointsX_ByDispid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Late_PointsX_ByName)->Unit(benchmark::kMillisecond);
