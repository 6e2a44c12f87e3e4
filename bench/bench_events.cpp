// An event fired through a connection point (snapshot, Invoke, by-reference cells) against
// the same handler called directly, in the same run: one sink, four arguments (by reference
// a short, a boolean and a text, by value a long).
#include <cstdint>

#include <benchmark/benchmark.h>

#include "platform/com/connpt.h"
#include "platform/testing/com_testing.h"

using namespace platform::com;

namespace {

inline constexpr IID DIID_BenchEvents{0x7D1E2F30, 0x4A5B, 0x4C6D, {0x9E, 0x8F, 0x70, 0x61, 0x52, 0x43, 0x34, 0x25}};

// The handler a sink runs for the event.
struct Handler {
    virtual ~Handler() = default;
    virtual void on_event(std::int16_t& button, VARIANT_BOOL& accept, BSTR& text, std::int32_t code) = 0;
};

// Both benchmarks end in the same on_event, so their difference is the cost of the event's route
// to it.
struct Sink final : fakes::StackDispatch, Handler {
    std::int64_t seen = 0;

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id != 23 || p->cArgs != 4) return DISP_E_MEMBERNOTFOUND;
        // DISPPARAMS holds arguments in reverse: the first one, button, is at index 3 and the code
        // at index 0. The first three are pointers to the caller's own variables, so what the
        // handler writes reaches the caller.
        on_event(*p->rgvarg[3].piVal, *p->rgvarg[2].pboolVal, *p->rgvarg[1].pbstrVal, p->rgvarg[0].lVal);
        return S_OK;
    }
    void on_event(std::int16_t& button, VARIANT_BOOL& accept, BSTR& text, std::int32_t code) override {
        // Button is read before it is raised, so each call adds 1 + 7 + 7 = 15: button, code and
        // the length of "Area 12".
        seen += button + code + static_cast<std::int64_t>(SysStringLen(text));
        accept = VARIANT_FALSE;
        ++button;
    }
};

// A minimal event source with a single connection point, reached as points[0].
class Source final : public ObjectBase<Source, IConnectionPointContainer> {
public:
    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry map[] = {
            own<Source, IConnectionPointContainer>(IID_IConnectionPointContainer)};
        return map;
    }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override { return points.enumerate(out); }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override { return points.find(iid, out); }
    ConnectionPoints points{*this, {DIID_BenchEvents}};
};

void BM_FiredEvent(benchmark::State& state) {
    Sink sink;
    {
        // The inner scope releases the source before the sink on the stack is read for the last
        // time and destroyed.
        Ptr<Source> source = make_object<Source>();
        DWORD cookie = 0;
        source->points[0].Advise(&sink, &cookie);
        BSTR text = SysAllocString(u"Area 12");
        for (auto _ : state) {
            // The handler changes both values, to 2 and VARIANT_FALSE, so they are set afresh for
            // every event.
            std::int16_t button = 1;
            VARIANT_BOOL accept = VARIANT_TRUE;
            // Building the arguments is part of firing an event, so it is timed too.
            EventArgs args;
            args.i2(&button).boolean(&accept).bstr(&text).value(7);
            source->points[0].fire(23, args);
            benchmark::DoNotOptimize(button);
            benchmark::DoNotOptimize(accept);
        }
        // The text is lent by address to every event, so it is freed only after the loop.
        SysFreeString(text);
        source->points[0].Unadvise(cookie);
    }
    benchmark::DoNotOptimize(sink.seen);
}
BENCHMARK(BM_FiredEvent);

void BM_DirectCall(benchmark::State& state) {
    Sink sink;
    Handler* handler = &sink;
    // Hiding the pointer from the optimizer keeps the call below a real virtual call instead of
    // one inlined from the known type.
    benchmark::DoNotOptimize(handler);
    BSTR text = SysAllocString(u"Area 12");
    for (auto _ : state) {
        std::int16_t button = 1;
        VARIANT_BOOL accept = VARIANT_TRUE;
        handler->on_event(button, accept, text, 7);
        benchmark::DoNotOptimize(button);
        benchmark::DoNotOptimize(accept);
    }
    SysFreeString(text);
    benchmark::DoNotOptimize(sink.seen);
}
BENCHMARK(BM_DirectCall);

}  // namespace
