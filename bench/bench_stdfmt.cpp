// The message formatter against fmt::format: 1,000,000 messages from three templates (plain
// placeholders, a choice, a number pattern) in one run, the same texts from both (checked
// once before timing).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/string/STDFMT_MODULE.h"
#include "platform/vb/locale.h"

using platform::com::Variant;

namespace {

constexpr int kMessages = 1000000;
const std::array<const char*, 3> kNames = {"roads", "rivers", "parcels"};

// The remainder by 3 picks the template. The choice takes i % 4 as its value, counted from 0: i =
// 4 gives 0 and "feature?", i = 7 gives 3 and "all?".
std::string ours(stringlib::StandardFormat& f, int i) {
    switch (i % 3) {
        case 0: {
            const std::array<Variant, 3> a = {Variant::from_utf8(kNames[i % 3]), Variant::from_utf8("map"),
                                              Variant(static_cast<std::int32_t>(i))};
            return f.StdFmt("Open '^1' in ^2 from sheet ^3", a);
        }
        case 1: {
            const std::array<Variant, 1> a = {Variant(static_cast<std::int32_t>(i % 4))};
            return f.StdFmt("Delete selected ^1{feature?|features?|both?|all?}", a);
        }
        default: {
            const std::array<Variant, 1> a = {Variant(1234.5 + i)};
            return f.StdFmt("^1{0.00} Kb", a);
        }
    }
}

std::string reference(int i) {
    static const std::array<const char*, 4> options = {"feature?", "features?", "both?", "all?"};
    switch (i % 3) {
        case 0: return fmt::format("Open '{}' in {} from sheet {}", kNames[i % 3], "map", i);
        case 1: return fmt::format("Delete selected {}", options[static_cast<std::size_t>(i % 4)]);
        default: return fmt::format("{:.2f} Kb", 1234.5 + i);
    }
}

// The reference writes a decimal point whatever the user's locale, so the separators are fixed
// before any texts are compared. The setting stays in force for the timed loop as well.
void pinLocale() {
    platform::vb::Locale l = platform::vb::userLocale();
    l.decimalSeparator = l.currencyDecimalSeparator = ".";
    l.thousandSeparator = l.currencyThousandSeparator = ",";
    platform::vb::setUserLocale(l);
}

void checkSame() {
    pinLocale();
    stringlib::StandardFormat f;
    // Template and choice repeat together every 12 messages, so 300 cover each combination 25
    // times.
    for (int i = 0; i < 300; ++i)
        if (ours(f, i) != reference(i)) {
            // Stops the whole process, so no figures come out for formatters that disagree.
            std::fprintf(stderr, "different texts for %d: [%s] [%s]\n", i, ours(f, i).c_str(), reference(i).c_str());
            std::abort();
        }
}

void BM_StdFmt_Million(benchmark::State& state) {
    checkSame();
    // One formatter serves all the messages; making it is not part of the time.
    stringlib::StandardFormat f;
    for (auto _ : state) {
        std::size_t total = 0;
        // Adding up the lengths makes every text count towards a result that the compiler must
        // keep.
        for (int i = 0; i < kMessages; ++i) total += ours(f, i).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_StdFmt_Million)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FmtFormat_Million(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t total = 0;
        for (int i = 0; i < kMessages; ++i) total += reference(i).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_FmtFormat_Million)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
