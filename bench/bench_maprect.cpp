// Rectangles made and dropped one after another, as bounds queries and view extents hand
// them out, in one run:
// - NewMapRectangle and the last Release, which parks the object on the recycling stack and
//   takes it back at the next creation, against making and destroying a fresh object of the
//   same shape (a COM object over a core Rectangle: allocation, constructor, the interface
//   query for the caller's reference, destructor) each time;
// - the same with 64 rectangles alive at once before they are all dropped.
// The references run first; each recycled case reports its ratio to its reference
// (x_fresh).
#include <benchmark/benchmark.h>

#include <new>
#include <vector>

#include "bench/loop_clock.h"
#include "core/automation/OABASE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/tests/points_testing.h"
#include "platform/com/object.h"

namespace com = platform::com;

namespace {

constexpr int kBurst = 64;

double g_freshSeconds = 0.0;  // per iteration, left by the reference cases
double g_freshBurstSeconds = 0.0;

// A rectangle object that is destroyed by its last release: the class's shape without the
// stack. Its members and its destructor run in the member frame, as ours do.
class FreshRectangle final : public com::ObjectBase<FreshRectangle, pointstest::RectangleFace> {
public:
    explicit FreshRectangle(const Rectangle& rectangle) : m_Rect(rectangle) {}
    ~FreshRectangle() override { clsMemberFrame frame; }

    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry entries[] = {
            com::own<FreshRectangle, IMapRectangle>(IID_IMapRectangle),
            com::own<FreshRectangle, com::IDispatch>(com::IID_IDispatch),
            com::raw_identity<FreshRectangle, &FreshRectangle::Identity>(CLSID_MapRectangle)};
        return entries;
    }
    static void* Identity(FreshRectangle& self) { return &self; }
    HRESULT get_Width(double* value) override {
        clsMemberFrame frame;
        *value = ToInterfaceUnits(m_Rect.Width());
        return S_OK;
    }

    static IMapRectangle* Make(const Rectangle& rectangle) {
        auto* made = new (std::nothrow) FreshRectangle(rectangle);
        if (!made) return nullptr;
        void* face = nullptr;
        if (FAILED(made->QueryInterface(IID_IMapRectangle, &face))) {
            delete made;
            return nullptr;
        }
        return static_cast<IMapRectangle*>(face);
    }

private:
    Rectangle m_Rect;
};

Rectangle Nth(int i) { return Rectangle(1000.0 * i, 2000.0, 3000.0, 4000.0); }

template <class Make>
// `leaves` receives the time per iteration (a reference); `against`, when given, is the
// reference's time to report the ratio to.
void OneAtATime(benchmark::State& state, Make&& make, double* leaves, const double* against) {
    double sum = 0.0;
    int i = 0;
    bool failed = false;
    const LoopClock clock;
    for (auto _ : state) {
        IMapRectangle* rectangle = make(Nth(++i & 1023));
        if (!rectangle) {
            failed = true;
            break;
        }
        double width = 0.0;
        rectangle->get_Width(&width);
        sum += width;
        rectangle->Release();
    }
    if (failed) state.SkipWithError("no rectangle");
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
    if (leaves) *leaves = clock.PerIteration(state);
    if (against && *against > 0.0) state.counters["x_fresh"] = clock.PerIteration(state) / *against;
}

template <class Make>
void Bursts(benchmark::State& state, Make&& make, double* leaves, const double* against) {
    std::vector<IMapRectangle*> alive(kBurst, nullptr);
    double sum = 0.0;
    bool failed = false;
    const LoopClock clock;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            alive[i] = make(Nth(i));
            failed |= !alive[i];
        }
        for (IMapRectangle* rectangle : alive) {
            if (!rectangle) continue;
            double width = 0.0;
            rectangle->get_Width(&width);
            sum += width;
            rectangle->Release();
        }
        if (failed) break;
    }
    if (failed) state.SkipWithError("no rectangle");
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kBurst);
    if (leaves) *leaves = clock.PerIteration(state);
    if (against && *against > 0.0) state.counters["x_fresh"] = clock.PerIteration(state) / *against;
}

void BM_Fresh_MakeAndDestroy(benchmark::State& state) {
    OneAtATime(state, &FreshRectangle::Make, &g_freshSeconds, nullptr);
}
void BM_NewMapRectangle_Recycled(benchmark::State& state) {
    OneAtATime(state, &NewMapRectangle, nullptr, &g_freshSeconds);
}
void BM_Fresh_Burst64(benchmark::State& state) { Bursts(state, &FreshRectangle::Make, &g_freshBurstSeconds, nullptr); }
void BM_NewMapRectangle_Burst64(benchmark::State& state) {
    Bursts(state, &NewMapRectangle, nullptr, &g_freshBurstSeconds);
}

}  // namespace

BENCHMARK(BM_Fresh_MakeAndDestroy);
BENCHMARK(BM_NewMapRectangle_Recycled);
BENCHMARK(BM_Fresh_Burst64);
BENCHMARK(BM_NewMapRectangle_Burst64);
