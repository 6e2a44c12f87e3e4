// A 100,000-point MapPoints read as a script reads it, against the same points read
// directly, in one run:
// - Item(i).X late-bound, the two DISPIDs looked up once (by DISPID) or by name at every
//   call (by name), against GetPoint on the collection's own list, divided by the unit
//   factor as the member does;
// - a _NewEnum walk (Next one at a time, as For Each does, and X of each element by DISPID)
//   against a plain std::vector copy of the points.
// The references run first; each late-bound case reports its ratio to its reference
// (x_direct, x_vector).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/loop_clock.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "core/objects/PLHOLDER.h"
#include "platform/com/dispatch.h"
#include "platform/com/enumvariant.h"
#include "platform/com/variant.h"

namespace com = platform::com;

namespace {

constexpr int kPoints = 100000;

double g_directSeconds = 0.0;  // per iteration, left by the reference cases
double g_vectorSeconds = 0.0;

std::vector<clsDPoint> MakePoints() {
    std::vector<clsDPoint> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i)
        points.emplace_back(1000.0 * (i % 1000), 1000.0 * (i / 1000), UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    return points;
}

// The collection every case reads, made once.
struct Fixture {
    std::vector<clsDPoint> points = MakePoints();
    com::Ptr<IMapPoints> collection = com::Ptr<IMapPoints>::adopt(NewOwnedMapPoints(points));
    const clsPointList* List() const {
        clsPointListHolder* holder = nullptr;
        return collection && GetPointListOfMapPoints(collection.get(), &holder) && holder ? holder->GetList()
                                                                                             : nullptr;
    }
};
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

bool IdOf(com::IDispatch* object, const char16_t* name, com::DISPID* id) {
    std::u16string text(name);
    com::LPOLESTR names[] = {text.data()};
    return SUCCEEDED(object->GetIDsOfNames(com::IID_NULL, names, 1, 0, id));
}

// X of a point handed out late-bound; false when it is no dual object.
bool ReadX(const VARIANT& point, com::DISPID xId, double* x) {
    if (point.vt != com::VT_DISPATCH || !point.pdispVal) return false;
    com::DISPPARAMS none{nullptr, nullptr, 0, 0};
    com::Variant value;
    if (FAILED(point.pdispVal->Invoke(xId, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, &none, &value, nullptr,
                                      nullptr)))
        return false;
    *x = value.dblVal;
    return true;
}

void BM_Direct_GetPoint(benchmark::State& state) {
    const clsPointList* list = Shared().List();
    if (!list) {
        state.SkipWithError("no collection");
        return;
    }
    const double factor = GetUnitFactor();
    double sum = 0.0;
    const LoopClock clock;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            clsDPoint p;
            list->GetPoint(i, &p);
            sum += p.x / factor;
        }
    }
    g_directSeconds = clock.PerIteration(state);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// Item(i).X through Invoke; byName looks both names up at every call, as a script host
// without a cache does.
void ItemX(benchmark::State& state, bool byName) {
    com::IDispatch* face = Shared().collection.get();
    if (!face) {
        state.SkipWithError("no collection");
        return;
    }
    com::DISPID itemId = 0, xId = 0;
    com::Variant first;
    {
        com::Variant index(std::int32_t{0});
        com::DISPPARAMS args{&index, nullptr, 1, 0};
        if (!IdOf(face, u"Item", &itemId) ||
            FAILED(face->Invoke(itemId, com::IID_NULL, 0, com::DISPATCH_METHOD, &args, &first, nullptr, nullptr)) ||
            first.vt != com::VT_DISPATCH || !IdOf(first.pdispVal, u"X", &xId)) {
            state.SkipWithError("Item gives no dual point");
            return;
        }
    }
    com::VARIANT index;
    com::VariantInit(&index);
    index.vt = com::VT_I4;
    com::DISPPARAMS args{&index, nullptr, 1, 0};
    double sum = 0.0;
    bool failed = false;
    const LoopClock clock;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            index.lVal = i;
            com::DISPID item = itemId, x = xId;
            if (byName) IdOf(face, u"Item", &item);
            com::Variant point;
            face->Invoke(item, com::IID_NULL, 0, com::DISPATCH_METHOD, &args, &point, nullptr, nullptr);
            if (byName && point.vt == com::VT_DISPATCH) IdOf(point.pdispVal, u"X", &x);
            double value = 0.0;
            failed |= !ReadX(point, x, &value);
            sum += value;
        }
    }
    if (failed) state.SkipWithError("a read failed");
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPoints);
    if (g_directSeconds > 0.0) state.counters["x_direct"] = clock.PerIteration(state) / g_directSeconds;
}

void BM_Late_ItemX_ByDispid(benchmark::State& state) { ItemX(state, false); }
void BM_Late_ItemX_ByName(benchmark::State& state) { ItemX(state, true); }

void BM_Vector_Walk(benchmark::State& state) {
    const std::vector<clsDPoint> copy = Shared().points;
    const double factor = GetUnitFactor();
    double sum = 0.0;
    const LoopClock clock;
    for (auto _ : state) {
        for (const clsDPoint& p : copy) sum += p.x / factor;
    }
    g_vectorSeconds = clock.PerIteration(state);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_Late_NewEnumWalk(benchmark::State& state) {
    IMapPoints* face = Shared().collection.get();
    if (!face) {
        state.SkipWithError("no collection");
        return;
    }
    com::DISPID xId = 0;
    {
        com::Ptr<IMapPoint> point;
        com::Ptr<com::IDispatch> dual;
        if (FAILED(face->Item(0, point.put())) || !point ||
            FAILED(point->QueryInterface(com::IID_IDispatch, dual.put_void())) || !IdOf(dual.get(), u"X", &xId)) {
            state.SkipWithError("no dual point");
            return;
        }
    }
    com::DISPPARAMS none{nullptr, nullptr, 0, 0};
    double sum = 0.0;
    std::int64_t walked = 0;
    const LoopClock clock;
    for (auto _ : state) {
        com::Variant made;
        face->Invoke(com::DISPID_NEWENUM, com::IID_NULL, 0, com::DISPATCH_METHOD, &none, &made, nullptr, nullptr);
        com::Ptr<IEnumVARIANT> walk;
        if (made.vt == com::VT_UNKNOWN && made.punkVal)
            made.punkVal->QueryInterface(IID_IEnumVARIANT, walk.put_void());
        if (!walk) {
            state.SkipWithError("no enumerator");
            return;
        }
        com::Variant element;
        ULONG fetched = 0;
        while (walk->Next(1, &element, &fetched) == S_OK) {
            double x = 0.0;
            ReadX(element, xId, &x);
            sum += x;
            ++walked;
            element.clear();
        }
    }
    if (walked != static_cast<std::int64_t>(state.iterations()) * kPoints) state.SkipWithError("a point went missing");
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPoints);
    if (g_vectorSeconds > 0.0) state.counters["x_vector"] = clock.PerIteration(state) / g_vectorSeconds;
}

}  // namespace

BENCHMARK(BM_Direct_GetPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Late_ItemX_ByDispid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Late_ItemX_ByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vector_Walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Late_NewEnumWalk)->Unit(benchmark::kMillisecond);
