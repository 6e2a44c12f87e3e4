// The cost of automation calls: one member called directly through its dual vtable, through
// Invoke by DISPID, by name (GetIDsOfNames, then Invoke) and through Late. Each case makes
// the same call, so the ratios to BM_Dispatch_Direct are the price of late binding. More
// dispatch cases (fired events) belong here too.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/com/automation.h"
#include "platform/com/late.h"
#include "platform/com/object.h"

using namespace platform::com;

namespace {

struct ICounter : IDispatch {
    virtual HRESULT Add(std::int32_t n, std::int32_t* total) = 0;
};

constexpr ParamDesc addParams[] = {{"n", VT_I4}, {"total", VT_I4, PARAM_RETVAL}};

class Counter final : public ObjectBase<Counter, DispatchImpl<Counter, ICounter>> {
public:
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<Counter, ICounter>(IID_IDispatch)};
        return map;
    }
    static const MemberTable& member_table();

    // Out of line, as a call into another module would be, so the direct case stays a call.
    [[gnu::noinline]] HRESULT Add(std::int32_t n, std::int32_t* total) override {
        sum_ += n;
        *total = sum_;
        return S_OK;
    }

private:
    std::int32_t sum_ = 0;
};

constexpr Member counterMembers[] = {
    {"Add", DISPID_AUTO, INVOKE_FUNC, addParams, [](void* self, const Call& call) {
         call.result->vt = VT_I4;
         return static_cast<Counter*>(self)->Add(call.i4(0), &call.result->lVal);
     }},
};

const MemberTable& Counter::member_table() {
    static const MemberTable table(counterMembers);
    return table;
}

void BM_Dispatch_Direct(benchmark::State& state) {
    Ptr<Counter> counter = make_object<Counter>();
    ICounter* face = counter.get();
    benchmark::DoNotOptimize(face);
    std::int32_t total = 0;
    for (auto _ : state) {
        face->Add(1, &total);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_Dispatch_Direct);

void BM_Dispatch_InvokeById(benchmark::State& state) {
    Ptr<Counter> counter = make_object<Counter>();
    IDispatch* dispatch = counter.get();
    VARIANT arg;
    arg.vt = VT_I4;
    arg.lVal = 1;
    DISPPARAMS params{&arg, nullptr, 1, 0};
    for (auto _ : state) {
        Variant result;
        dispatch->Invoke(DISPID_FIRST_AUTO, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.lVal);
    }
}
BENCHMARK(BM_Dispatch_InvokeById);

void BM_Dispatch_InvokeByName(benchmark::State& state) {
    Ptr<Counter> counter = make_object<Counter>();
    IDispatch* dispatch = counter.get();
    std::u16string name = u"add";
    LPOLESTR names[] = {name.data()};
    VARIANT arg;
    arg.vt = VT_I4;
    arg.lVal = 1;
    DISPPARAMS params{&arg, nullptr, 1, 0};
    for (auto _ : state) {
        DISPID id;
        dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        Variant result;
        dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.lVal);
    }
}
BENCHMARK(BM_Dispatch_InvokeByName);

void BM_Dispatch_Late(benchmark::State& state) {
    Ptr<Counter> counter = make_object<Counter>();
    Late late(static_cast<IDispatch*>(counter.get()));
    for (auto _ : state) {
        Variant result = late.call("Add", {Variant(std::int32_t{1})});
        benchmark::DoNotOptimize(result.lVal);
    }
}
BENCHMARK(BM_Dispatch_Late);

}  // namespace
